#include "cli/Cli.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Convert.h"
#include "cli/Options.h"
#include "cli/ScriptRunner.h"
#include "platform/QtPictureDecoder.h"
#include "workspace/UserInterface.h"

bool isCommandLine(int argc, char** argv)
{
    if (argc < 2)
        return false;
    const char* a = argv[1];
    return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 || std::strcmp(a, "--version") == 0 ||
           std::strcmp(a, "run") == 0 || std::strcmp(a, "convert") == 0;
}

int cliMain(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string& command = args.at(0);
    if (command == "--help" || command == "-h") {
        std::cout << helpText();
        return 0;
    }
    if (command == "--version") {
        std::cout << kVersionText << '\n';
        return 0;
    }
    QtPictureDecoder decoder;
    if (command == "run") {
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
            std::cout << helpText();
            return 0;
        }
        if (args.size() != 2) {
            std::cerr << "pictavorn: usage: pictavorn run SCRIPT|-  (see pictavorn --help)\n";
            return 2;
        }
        const int status = runScriptFile(args[1], std::cout, std::cerr, &decoder);
        std::cout.flush();
        return status;
    }
    // convert
    ConvertOptions options;
    std::string error;
    if (!parseConvertArguments(std::vector<std::string>(args.begin() + 1, args.end()), options, error)) {
        std::cerr << "pictavorn: convert: " << error << "  (see pictavorn --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << helpText();
        return 0;
    }
    const int status = runConvert(options, std::cout, std::cerr, &decoder);
    std::cout.flush();
    return status;
}
