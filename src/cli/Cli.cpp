// Placeholder until the command line lands.
#include "cli/Cli.h"

#include <cstdio>
#include <cstring>

bool isCommandLine(int argc, char** argv)
{
    return argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0 ||
                        std::strcmp(argv[1], "run") == 0 || std::strcmp(argv[1], "convert") == 0);
}

int cliMain(int, char**)
{
    std::puts("Pictavorn Version 1.8");
    return 0;
}
