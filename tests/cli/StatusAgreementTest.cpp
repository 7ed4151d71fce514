// A command's result gives one status: the same failure ends "run" and "convert" alike, and
// both say it in the command's words.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Convert.h"
#include "cli/Options.h"
#include "cli/ScriptRunner.h"
#include "support/TestSupport.h"

namespace {

struct Road {
    const char* name;
    // The convert options after INPUT OUTPUT; the script that makes the same steps of the
    // window, with INPUT and OUTPUT standing for the files.
    std::vector<std::string> options;
    std::string script;
    const char* input;    // "camera" (the sample), "tiny" (4 x 4 pixels), "junk", "missing"
    int status;           // of both
    const char* words;    // what both say on standard error ("" for nothing)
    const char* output = "out.ppm";   // in the test's folder
};

const Road kRoads[] = {
    {"Done", {}, "press Import\npress Copy\nsaveas \"24-Bit Color (BMP / PPM)\" OUTPUT\n", "camera", 0, ""},
    {"MissingPicture", {}, "press Import\n", "missing", 1, "No such file or directory"},
    {"NotAPicture", {}, "press Import\n", "junk", 1, "Error reading file header."},
    {"TooFewCells", {}, "press Import\n", "tiny", 1, "The picture gives fewer than 3 cells"},
    {"NewLimitWithoutAnOldFont",
     {"--clusters", "16", "--new", "3"},
     "press Import\npress Copy\nset Max 16\nset \"New (clusters)\" 3\npress Make\n",
     "camera",
     1,
     "Need an old font to use a New limit."},
    {"FastOnOddCells",
     {"--cell", "3x3", "--clusters", "16", "--fast"},
     "set \"Cell X\" 3\nset \"Cell Y\" 3\npress Import\npress Copy\nset Max 16\npress Fast\n",
     "camera",
     1,
     "Macroblock (cell) size must be a multiple of 2 in both X and Y"},
    {"UnwritableFile", {}, "press Import\npress Copy\nsaveas \"24-Bit Color (BMP / PPM)\" OUTPUT\n", "camera", 1,
     "No such file or directory", "missing/out.ppm"},
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class StatusAgreement : public testing::TestWithParam<Road> {
protected:
    testsupport::TempDir dir;

    std::string input() const
    {
        const std::string kind = GetParam().input;
        if (kind == "camera")
            return testsupport::sourcePath("resources/samples/camera.pgm");
        const std::string path = dir.file(kind + ".pgm");
        if (kind == "tiny")
            testsupport::writeFile(path, std::string("P5\n4 4\n255\n") + std::string(16, '\x40'));
        else if (kind == "junk")
            testsupport::writeFile(path, std::string("not a picture at all\n"));
        return path;
    }
};

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

TEST_P(StatusAgreement, RunAndConvertEndAlike)
{
    const Road& road = GetParam();
    const std::string in = input();

    std::vector<std::string> args = {in, dir.file(std::string("convert-") + road.output)};
    args.insert(args.end(), road.options.begin(), road.options.end());
    ConvertOptions o;
    std::string error;
    ASSERT_TRUE(parseConvertArguments(args, o, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(runConvert(o, out, err, nullptr), road.status) << err.str();

    std::string output = dir.file(std::string("run-") + road.output);
    output.insert(output.begin(), '"');
    output.push_back('"');
    const std::string script = "set File \"" + in + "\"\n" + replaced(road.script, "OUTPUT", output);
    std::ostringstream runOut, runErr;
    EXPECT_EQ(runScript(script, "road.pvs", runOut, runErr, nullptr), road.status) << runErr.str();

    if (*road.words) {
        EXPECT_NE(err.str().find(road.words), std::string::npos) << err.str();
        EXPECT_NE(runErr.str().find(road.words), std::string::npos) << runErr.str();
    } else {
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(runErr.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, StatusAgreement, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
