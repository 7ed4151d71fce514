#pragma once
// Hand-assembled programs for the machine tests: the BASIC line with SYS and code put in RAM.

#include <gtest/gtest.h>

#include <array>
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

// All 1024 nybbles of colour RAM.
inline std::array<std::uint8_t, 1024> colourRamOf(const machine::C64& c64)
{
    std::array<std::uint8_t, 1024> ram{};
    for (int i = 0; i < 1024; ++i)
        ram[static_cast<std::size_t>(i)] = c64.colourRam(i);
    return ram;
}

// BASIC as a person may have left it before RUN: lower case, other colours, colour RAM of its own.
inline void changeBasicState(machine::C64& c64)
{
    c64.poke(0xD018, 0x17);
    c64.poke(0xD020, 3);
    c64.poke(0xD021, 7);
    for (int i = 0; i < 1024; ++i)
        c64.setColourRam(i, static_cast<std::uint8_t>(i % 7 + 1));
}

// Space down for three frames, then up: the program returns to BASIC with the machine and all of
// colour RAM as they were at the SYS.
inline void expectReturnAfterSpace(machine::C64& c64, const machine::MachineState& atSys,
                                   const std::array<std::uint8_t, 1024>& colourRamAtSys)
{
    c64.pressSpace();
    c64.runFrames(3);
    c64.releaseSpace();
    ASSERT_TRUE(c64.runUntilReturned(10)) << (c64.stopped() ? c64.stopReason() : "still showing");
    EXPECT_EQ(machine::describeDifferences(atSys, c64.state()), "");
    EXPECT_TRUE(colourRamOf(c64) == colourRamAtSys) << "colour RAM not as it was";
}

} // namespace machinetest
