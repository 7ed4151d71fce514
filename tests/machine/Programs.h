#pragma once
// Hand-assembled programs for the machine tests: the BASIC line with SYS and code put in RAM.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/model/C64.h"

namespace machinetest {

// 10 SYS <address>, as LOAD finds it at $0801: link, line number, token $9E, digits, end.
inline std::vector<std::uint8_t> basicSysLine(int address)
{
    const std::string digits = std::to_string(address);
    const int next = machine::kBasicStart + 2 + 2 + 1 + static_cast<int>(digits.size()) + 1;
    std::vector<std::uint8_t> line(5 + digits.size() + 3, 0);
    line[0] = static_cast<std::uint8_t>(next);
    line[1] = static_cast<std::uint8_t>(next >> 8);
    line[2] = 10;
    line[4] = 0x9E;
    for (std::size_t i = 0; i < digits.size(); ++i)
        line[5 + i] = static_cast<std::uint8_t>(digits[i]);
    return line;
}

inline void place(machine::C64& c64, std::uint16_t at, std::initializer_list<std::uint8_t> code)
{
    for (std::uint8_t b : code)
        c64.setRam(at++, b);
}

} // namespace machinetest
