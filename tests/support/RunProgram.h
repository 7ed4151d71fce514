#pragma once
// Runs the real program as a person at a shell would, for the tests that need its exit status
// and its two output streams. PICTAVORN_BINARY is the program's path (each test target has it).

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/TestSupport.h"

namespace testsupport {

struct ProgramResult {
    int status = -1;   // -1 when the program did not exit by itself (a signal)
    std::string out, err;
};

inline std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The program with the arguments, prefix put before it (an env command); standard input is
// input through a file in dir, or /dev/null when empty.
inline ProgramResult runProgram(const TempDir& dir, const std::string& prefix, const std::vector<std::string>& args,
                                const std::string& input)
{
    std::string command = prefix + shellQuoted(PICTAVORN_BINARY);
    for (const std::string& a : args) {
        command += ' ';
        command += shellQuoted(a);
    }
    if (!input.empty()) {
        writeFile(dir.file("stdin.txt"), input);
        command += " < " + shellQuoted(dir.file("stdin.txt"));
    } else {
        command += " < /dev/null";
    }
    command += " > " + shellQuoted(dir.file("stdout.txt")) + " 2> " + shellQuoted(dir.file("stderr.txt"));
    const int raw = std::system(command.c_str());
    ProgramResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto out = readFile(dir.file("stdout.txt"));
    const auto err = readFile(dir.file("stderr.txt"));
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

} // namespace testsupport
