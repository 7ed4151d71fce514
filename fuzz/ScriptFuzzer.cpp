// "pictavorn run": the script is read, checked and run on a fresh window whose source is a
// tiny picture already imported, as a person's script would find it after "press Import".
// Its dialog lines, save choices and palette editor actions run for real; the files it names
// live in a folder of the harness's own, emptied after every input.
//
// What a script may make expensive is capped before it runs: a few lines, a few presses, names
// without a folder, and the values typed for sizes, cells and clusters at most 16. A long command is stopped at its progress reports.
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/ConsoleUi.h"
#include "cli/ScriptRunner.h"
#include "cli/ScriptWords.h"
#include "workspace/Controls.h"
#include "workspace/Workspace.h"

namespace {

constexpr size_t kMaxScript = 1536;
constexpr int kMaxLines = 24;
constexpr int kMaxPresses = 8;
constexpr long kMaxNumber = 16;
constexpr int kProgressBudget = 64;   // progress reports a run may make before it is stopped

// The files a script finds beside it: a picture of 24 x 24 colour pixels, a VIC-II picture of
// Koala's size, and a palette file.
const char* const kPicture = "p.ppm";
const char* const kKoala = "k.koa";
const char* const kPalette = "p.vpl";

void writeFile(const char* name, const std::string& bytes)
{
    FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

void writeFixtures()
{
    std::string ppm = "P6\n24 24\n255\n";
    for (int i = 0; i < 24 * 24; ++i) {
        ppm += char(i * 37);
        ppm += char(i * 11 + 40);
        ppm += char(255 - i * 5);
    }
    writeFile(kPicture, ppm);
    std::string koala(10003, '\0');
    koala[1] = 0x60;
    for (size_t i = 2; i < koala.size(); ++i)
        koala[i] = char(i * 7 + i / 320);
    writeFile(kKoala, koala);
    std::string vpl;
    for (int i = 0; i < 16; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%02X %02X %02X 0\n", i * 16, 255 - i * 16, i * 5);
        vpl += line;
    }
    writeFile(kPalette, vpl);
}

// Everything a run left in the folder goes; the fixtures are written again, as a script may
// have replaced them.
void clearFolder()
{
    DIR* dir = opendir(".");
    if (!dir)
        std::abort();
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(dir);
    for (const std::string& n : names)
        if (::unlink(n.c_str()) != 0 && ::rmdir(n.c_str()) != 0)
            std::abort();
    writeFixtures();
}

// A console that stops long commands: after its budget, every progress report says stop.
class BoundedUi : public ConsoleUi {
public:
    using ConsoleUi::ConsoleUi;
    bool progress(int, int) override { return ++reports_ <= kProgressBudget; }

private:
    int reports_ = 0;
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A value whose digits make no number above the cap, and that as a number is 0 or between a
// quarter and the cap (an output pixel of a thousandth would make a huge picture).
bool smallNumbers(const std::string& word)
{
    long run = 0;
    for (const char c : word) {
        run = c >= '0' && c <= '9' ? run * 10 + (c - '0') : 0;
        if (run > kMaxNumber)
            return false;
    }
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str())
        return true;
    return v == 0 || (std::fabs(v) >= 0.25 && std::fabs(v) <= kMaxNumber);
}

// Whether the script stays within the caps that keep one run short and its files at home.
bool bounded(const std::string& script)
{
    if (script.size() > kMaxScript || script.find('\0') != std::string::npos)
        return false;
    int lines = 0, presses = 0;
    std::istringstream in(script);
    std::string text;
    while (std::getline(in, text)) {
        if (++lines > kMaxLines)
            return false;
        std::vector<std::string> words;
        std::string error;
        if (!splitScriptLine(text, words, error) || words.empty())
            continue;
        for (const std::string& w : words)
            if (w.find('/') != std::string::npos && w != "/Cell")
                return false;
        const bool dialog = words[0] == "dialog" && words.size() > 1;
        if (words[0] == "press" || (dialog && words.size() > 2 && words[2] == "press"))
            if (++presses > kMaxPresses)
                return false;
        // What sizes, cells and clusters are set to is kept small; addresses, colour values,
        // items and control ids cost nothing.
        const bool setsValue = words[0] == "set" || words[0] == "advanced" ||
                               (dialog && words.size() > 3 && words[2] == "set" &&
                                !startsWith(words[1], "Save ") && !startsWith(words[1], "Edit "));
        if (setsValue && !smallNumbers(words.back()))
            return false;
    }
    return true;
}

// The folder of the script's files, the working folder while it runs; the fuzzer's own files
// stay where the fuzzer was started.
std::string folder;
std::string startFolder;

// In the script's folder while it lives.
struct InFolder {
    InFolder()
    {
        if (chdir(folder.c_str()) != 0)
            std::abort();
    }
    ~InFolder()
    {
        clearFolder();
        if (chdir(startFolder.c_str()) != 0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/pictavorn-fuzz-script-XXXXXX";
    char* start = getcwd(nullptr, 0);
    if (!mkdtemp(name) || !start)
        std::abort();
    folder = name;
    startFolder = start;
    std::free(start);
    { const InFolder in; }
    std::atexit([] {
        for (const char* n : {kPicture, kKoala, kPalette})
            ::unlink((folder + "/" + n).c_str());
        ::rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    // A word is never empty unless quotes (or a backslash) made it so.
    {
        std::vector<std::string> words;
        std::string error;
        if (splitScriptLine(script, words, error))
            for (const std::string& w : words)
                FUZZ_CHECK(!w.empty() || script.find_first_of("\"'\\") != std::string::npos);
    }

    const InFolder in;
    std::ostringstream out, err;
    BoundedUi ui(out, out, true);
    Workspace ws(ui, nullptr);
    ui.attach(&ws);
    ui.setShowsViews(false);
    ws.initialise(kConsoleMonitor);
    ws.typeText(ctl::File, kPicture);
    ws.leaveControl(ctl::File);
    FUZZ_CHECK(ws.press(ctl::Import).done());

    ScriptRunner runner(ws, ui, out, err);
    const bool loaded = runner.load(script, "fuzz");
    // A script that cannot run says why, line by line; one that can says nothing.
    FUZZ_CHECK(loaded == err.str().empty());
    if (!loaded || !bounded(script))
        return 0;
    ui.setQuiet(false);
    const int status = runner.run();
    FUZZ_CHECK(status == 0 || status == 1);
    ws.close();
    return 0;
}
