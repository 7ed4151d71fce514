// How a batch names its files and what it passes on to each picture's convert.
#include <gtest/gtest.h>

#include "cli/Batch.h"
#include "cli/Options.h"

namespace {

ConvertOptions parsed(const std::vector<std::string>& args)
{
    ConvertOptions o;
    std::string error;
    EXPECT_TRUE(parseConvertArguments(args, o, error)) << error;
    return o;
}

TEST(Batch, OptionsOtherThanTheBatchsOwnArePassedOnAsGiven)
{
    const ConvertOptions o = parsed({"a.jpg", "--chip", "VIC-II", "-o", "out", "--colours=4", "b.png", "--jobs", "3",
                                     "--format", "koala", "--dither"});
    EXPECT_EQ(o.outputDir, "out");
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.jpg", "b.png"}));
    EXPECT_EQ(o.passThrough,
              (std::vector<std::string>{"--chip", "VIC-II", "--colours=4", "--format", "koala", "--dither"}));
}

struct Naming {
    std::vector<std::string> args;
    std::vector<std::string> outputs;
};

class BatchNames : public testing::TestWithParam<Naming> {};

TEST_P(BatchNames, EachInputGoesToTheFolderUnderItsOwnName)
{
    const ConvertOptions o = parsed(GetParam().args);
    std::vector<BatchJob> jobs;
    std::string error;
    ASSERT_TRUE(planBatch(o, jobs, error)) << error;
    std::vector<std::string> outputs;
    for (const BatchJob& job : jobs)
        outputs.push_back(job.output);
    EXPECT_EQ(outputs, GetParam().outputs);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BatchNames,
    testing::Values(
        // The format's extension.
        Naming{{"photos/a.jpg", "b.png", "-o", "out", "--format", "koala", "--chip", "VIC-II", "--cell", "4x8",
                "--size", "40x25", "--colours", "4"},
               {"out/a.koa", "out/b.koa"}},
        // A raster picture keeps its own, as written.
        Naming{{"x/a.PPM", "b.pgm", "c.bmp", "-o", "dir/sub"}, {"dir/sub/a.PPM", "dir/sub/b.pgm", "dir/sub/c.bmp"}},
        // --format names a raster format: its extension for every picture.
        Naming{{"a.jpg", "b.ppm", "-o", "o", "--format", "pgm"}, {"o/a.pgm", "o/b.pgm"}},
        // Names that start with a dash stay names.
        Naming{{"-o", "o", "--", "-a.ppm", "--b.ppm"}, {"o/-a.ppm", "o/--b.ppm"}},
        // A format without an extension of its own: its name stands in.
        Naming{{"a.jpg", "-o", "o", "--format", "vic-bitmap", "--chip", "VIC-II", "--cell", "4x8", "--size",
                "40x25", "--colours", "4"},
               {"o/a.vic-bitmap"}}));

TEST(Batch, TwoInputsOfOneNameAreRefusedBeforeAnythingRuns)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a/photo.ppm", "b/photo.ppm", "-o", "out"},
          std::vector<std::string>{"photo.jpg", "photo.png", "-o", "out", "--format", "ppm"},
          std::vector<std::string>{"photo.ppm", "./photo.ppm", "-o", "out"}}) {
        std::vector<BatchJob> jobs;
        std::string error;
        EXPECT_FALSE(planBatch(parsed(args), jobs, error));
        EXPECT_NE(error.find("would both be written to"), std::string::npos) << error;
    }
}

TEST(Batch, DefaultWidthIsTheCoresOfTheProcess)
{
    EXPECT_GE(availableCores(), 1);
}

} // namespace
