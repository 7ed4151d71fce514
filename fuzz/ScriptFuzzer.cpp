// The script reader of "pictavorn run": every line split into words and checked against the
// window's verbs, controls, items and values. Nothing runs, so no input touches a file.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/ConsoleUi.h"
#include "cli/ScriptRunner.h"
#include "cli/ScriptWords.h"
#include "workspace/Workspace.h"

namespace {

struct Console {
    std::ostringstream out;
    ConsoleUi ui{out, out, true};
    Workspace ws{ui, nullptr};
    Console()
    {
        ui.attach(&ws);
        ws.initialise(kConsoleMonitor);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Console console;
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::ostringstream err;
    ScriptRunner runner(console.ws, console.ui, console.out, err);
    const bool loaded = runner.load(script, "fuzz");
    // A script that cannot run says why, line by line; one that can says nothing.
    FUZZ_CHECK(loaded == err.str().empty());
    console.out.str({});

    // A word is never empty unless quotes (or a backslash) made it so.
    std::vector<std::string> words;
    std::string error;
    if (splitScriptLine(script, words, error))
        for (const std::string& w : words)
            FUZZ_CHECK(!w.empty() || script.find_first_of("\"'\\") != std::string::npos);
    return 0;
}
