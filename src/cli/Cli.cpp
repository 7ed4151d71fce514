#include "cli/Cli.h"

#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <vector>

#include "cli/Batch.h"
#include "cli/Convert.h"
#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "cli/ScriptRunner.h"
#include "platform/QtPictureDecoder.h"
#include "workspace/UserInterface.h"

namespace {

constexpr const char* kSeeHelp = " (see pictavorn --help)\n";

// "pictavorn 1.8": the version number of the About box.
std::string versionLine()
{
    const std::string about = kVersionText;
    return "pictavorn " + about.substr(about.rfind(' ') + 1);
}

bool isOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

bool isFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

int runMain(const std::vector<std::string>& args)
{
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::cout << helpText();
        return 0;
    }
    if (args.size() != 2) {
        std::cerr << "pictavorn: usage: pictavorn run SCRIPT|-  (see pictavorn --help)\n";
        return 2;
    }
    QtPictureDecoder decoder;
    const int status = runScriptFile(args[1], std::cout, std::cerr, &decoder);
    std::cout.flush();
    return status;
}

// This program, to start again: its file as the system knows it, or as it was started.
std::string programPath(const char* argv0)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

int convertMain(const std::vector<std::string>& args, const std::string& program)
{
    ConvertOptions options;
    std::string error;
    if (!parseConvertArguments(std::vector<std::string>(args.begin() + 1, args.end()), options, error)) {
        std::cerr << "pictavorn: convert: " << error << "  (see pictavorn --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << convertHelpText();
        return 0;
    }
    if (!options.outputDir.empty()) {
        // Each picture is converted by this program started again.
        const int status = runBatch(options, program, std::cout, std::cerr);
        std::cout.flush();
        return status;
    }
    catchInterrupt(true);
    QtPictureDecoder decoder;
    const int status = runConvert(options, std::cout, std::cerr, &decoder, isatty(STDERR_FILENO) == 1);
    std::cout.flush();
    return status;
}

} // namespace

std::optional<int> frontDoor(int argc, char** argv, std::string& picture)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    picture.clear();
    if (args.empty())
        return std::nullopt;
    if (args[0] == "run")
        return runMain(args);
    if (args[0] == "convert")
        return convertMain(args, programPath(argv[0]));

    // The window's arguments: at most one picture.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << helpText();
            return 0;
        }
        if (a == "--version") {
            std::cout << versionLine() << '\n';
            return 0;
        }
    }
    for (const std::string& a : args)
        if (isOption(a)) {
            std::cerr << "pictavorn: unknown option " << a << kSeeHelp;
            return 2;
        }
    // A word that names no file is more likely a mistyped command than a missing picture.
    if (!isFile(args[0])) {
        std::cerr << "pictavorn: unknown command \"" << args[0] << '"' << kSeeHelp;
        return 2;
    }
    if (args.size() > 1) {
        std::cerr << "pictavorn: the window opens one picture, not " << args.size() << kSeeHelp;
        return 2;
    }
    picture = args[0];
    return std::nullopt;
}
