// The best-quality colour limit as an engine: what it refuses, and that a stopped run leaves
// the picture as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "chips/BestColour.h"
#include "image/DisplayBlur.h"
#include "image/PalScreen.h"
#include "support/Hosts.h"
#include "support/TestSupport.h"

namespace {

struct StoppingHost : QuietHost {
    int calls = 0;
    bool progress(int, int) override { return ++calls < 3; }
};

class BestEngine : public testing::Test {
protected:
    ChipPalettes chips;
    CYuvImage image;
    CAnalysisData analysis;
    BestColourJob job;

    void SetUp() override
    {
        ASSERT_TRUE(chips.load(VideoChip::VIC2));
        ASSERT_TRUE(testsupport::fillNoise(image, 32, 24, 5, -50, 50));
        ASSERT_EQ(analysis.Reanalyse(image, 4, 8), 0);
        analysis.Finish(image);
        job.image = &image;
        job.analysis = &analysis;
        job.chip = &chips[VideoChip::VIC2];
        job.maxColours = 4;
        job.widen = 2;
    }

    // Every pixel of the image shows one of its 4 x 8 cell's colours, as the files need.
    void expectCellsColours(const CAnalysisData& grid, int what) const
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const CellStats& cell = grid.cell(x / 4, y / 8);
                const size_t i = size_t(y * image.width + x);
                bool listed = false;
                for (int k = 0; k < 4 && cell.colours[k] != 0xFF; ++k) {
                    const ChipColor& c = job.chip->colours[cell.colours[k]];
                    listed = listed || (image.yPlane[i] == c.y && image.uPlane[i] == c.u && image.vPlane[i] == c.v);
                }
                ASSERT_TRUE(listed) << what << " " << x << "," << y;
            }
    }
};

TEST_F(BestEngine, RefusesWhatColorRefuses)
{
    QuietHost host;
    BestColourJob ted = job;
    ted.chipIsTed = true;
    EXPECT_EQ(bestColourLimit(ted, host), ColourLimitResult::TedNotSupported);
    for (int m : {1, 5}) {
        BestColourJob bad = job;
        bad.maxColours = m;
        EXPECT_EQ(bestColourLimit(bad, host), ColourLimitResult::BadMaxColours) << m;
    }
    CYuvImage wider;   // a grid of another picture
    ASSERT_TRUE(testsupport::fillNoise(wider, 48, 24, 6, -50, 50));
    CAnalysisData other;
    ASSERT_EQ(other.Reanalyse(wider, 4, 8), 0);
    other.Finish(wider);
    BestColourJob mismatch = job;
    mismatch.analysis = &other;
    EXPECT_EQ(bestColourLimit(mismatch, host), ColourLimitResult::GridMismatch);
}

TEST_F(BestEngine, AStoppedRunLeavesThePicture)
{
    const std::vector<uint8_t> before = testsupport::planesOf(image);
    StoppingHost host;
    EXPECT_EQ(bestColourLimit(job, host), ColourLimitResult::Cancelled);
    EXPECT_EQ(testsupport::planesOf(image), before);
    EXPECT_LT(analysis.state, AnalysisColourLimited);

    QuietHost goOn;
    EXPECT_EQ(bestColourLimit(job, goOn), ColourLimitResult::Done);
    EXPECT_EQ(analysis.state, AnalysisColourLimited);
    EXPECT_NE(testsupport::planesOf(image), before);
}

// How far a low-passed pixel lies from what a dither of a and b mixes: the squared distance to
// the segment, and the share of the mix's noise the blur leaves (as the search counts it).
double mixCost(const double* p, const double* a, const double* b)
{
    constexpr double kMixNoise = 0.015;
    double ab[3], ap[3], len = 0, along = 0;
    for (int c = 0; c < 3; ++c) {
        ab[c] = b[c] - a[c];
        ap[c] = p[c] - a[c];
        len += ab[c] * ab[c];
        along += ap[c] * ab[c];
    }
    const double t = len > 0 ? std::clamp(along / len, 0.0, 1.0) : 0.0;
    double d = 0;
    for (int c = 0; c < 3; ++c)
        d += (ap[c] - t * ab[c]) * (ap[c] - t * ab[c]);
    return d + kMixNoise * t * (1 - t) * len;
}

// The set each cell gets is the best of all sets of the palette, found by trying every one on
// the blurred picture: a palette of five colours, so that every set is tried by hand too.
TEST(BestSets, EachCellHasTheBestOfAllSets)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    const int picked[] = {0, 1, 2, 5, 6};
    ChipColor colours[5];
    for (int i = 0; i < 5; ++i)
        colours[i] = chips[VideoChip::VIC2].colours[picked[i]];
    ChipPalette five{colours, nullptr, 5};
    CYuvImage swatches;
    testsupport::fillImage(swatches, 5, 1, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        swatches.yPlane[i] = colours[i].y;
        swatches.uPlane[i] = colours[i].u;
        swatches.vPlane[i] = colours[i].v;
    }
    RgbPlanes swatchRgb;
    ASSERT_TRUE(displayRgb(swatches, 1, swatchRgb));
    double rgb[5][3];
    for (int i = 0; i < 5; ++i) {
        rgb[i][0] = swatchRgb.r[size_t(i)];
        rgb[i][1] = swatchRgb.g[size_t(i)];
        rgb[i][2] = swatchRgb.b[size_t(i)];
    }

    struct Case {
        int maxColours, background;
    };
    int cellsTried = 0;
    for (const Case& c : {Case{2, kNoBackground}, Case{3, kNoBackground}, Case{4, 2}})
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << c.maxColours << " colours, seed " << seed);
            CYuvImage image;
            ASSERT_TRUE(testsupport::fillNoise(image, 24, 24, seed, -60, 60));
            RgbPlanes low;
            ASSERT_TRUE(displayRgb(image, 1, low));
            gaussianBlur(low, 1.0);
            CAnalysisData analysis;
            ASSERT_EQ(analysis.Reanalyse(image, 8, 8), 0);
            analysis.Finish(image);
            BestColourJob job;
            job.image = &image;
            job.analysis = &analysis;
            job.chip = &five;
            job.maxColours = c.maxColours;
            job.background = c.background;
            BestColourEffort effort;
            effort.alternatives = 0;   // the set search's choice stays the cell's
            effort.rounds = 0;
            effort.passes = 1;
            QuietHost host;
            ASSERT_EQ(bestColourLimit(job, host, effort), ColourLimitResult::Done);

            for (int k = 0; k < analysis.cellCount(); ++k) {
                // The cost of a set (bits of the palette's colours) over the cell's pixels.
                auto cost = [&](unsigned set) {
                    double total = 0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x) {
                            const size_t i = size_t(((k / 3) * 8 + y) * 24 + (k % 3) * 8 + x);
                            const double p[3] = {low.r[i], low.g[i], low.b[i]};
                            double best = std::numeric_limits<double>::infinity();
                            for (int a = 0; a < 5; ++a)
                                for (int b = a; b < 5; ++b)
                                    if ((set >> a & 1) && (set >> b & 1))
                                        best = std::min(best, mixCost(p, rgb[a], rgb[b]));
                            total += best;
                        }
                    return total;
                };
                double best = std::numeric_limits<double>::infinity();
                for (unsigned set = 0; set < 32; ++set)
                    if (__builtin_popcount(set) == c.maxColours &&
                        (c.background == kNoBackground || (set >> c.background & 1)))
                        best = std::min(best, cost(set));
                const uint8_t* list = analysis.cell(k).colours;
                unsigned chosen = 0;
                for (int i = 0; i < c.maxColours; ++i) {
                    ASSERT_LT(list[i], 5) << "cell " << k;
                    chosen |= 1u << list[i];
                }
                ASSERT_EQ(__builtin_popcount(chosen), c.maxColours) << "cell " << k;
                if (c.background != kNoBackground) {
                    EXPECT_EQ(list[0], c.background) << "cell " << k;
                }
                EXPECT_LE(cost(chosen), best * (1 + 1e-4) + 1e-3) << "cell " << k << ": set " << chosen;
                ++cellsTried;
            }
        }
    EXPECT_EQ(cellsTried, 3 * 4 * 9);
}

// The run reports every row of cells of every step, the search for the shared background's
// candidates included, on one scale that only grows; a stop asked for at any report ends it
// there and leaves the picture as it was.
struct CountingHost : QuietHost {
    std::vector<std::pair<int, int>> reports;
    int stopAt = -1;   // the report whose answer is "stop"; -1 for none
    bool progress(int done, int total) override
    {
        reports.emplace_back(done, total);
        return int(reports.size()) != stopAt;
    }
};

TEST_F(BestEngine, ProgressComesRowByRowAndAStopIsTakenAtOnce)
{
    CountingHost all;
    BestColourJob searching = job;   // four colours, the shared one to search for
    CYuvImage kept;
    kept.CopyFrom(image);
    CAnalysisData keptAnalysis;
    keptAnalysis.CopyFrom(analysis);
    ASSERT_EQ(bestColourLimit(searching, all), ColourLimitResult::Done);
    const int rows = analysis.rows();
    // At least one report a row for each of the 16 candidates, before the sets are chosen.
    ASSERT_GE(int(all.reports.size()), 16 * rows);
    const int total = all.reports.front().second;
    for (size_t i = 0; i < all.reports.size(); ++i) {
        EXPECT_EQ(all.reports[i].second, total);
        EXPECT_LE(all.reports[i].first, total);
        if (i > 0) {
            EXPECT_GE(all.reports[i].first, all.reports[i - 1].first);
        }
    }
    EXPECT_EQ(all.reports.back().first, total);

    const int count = int(all.reports.size());
    for (const int stopAt : {1, rows + 1, 8 * rows, count - 1, count}) {
        SCOPED_TRACE(stopAt);
        image.CopyFrom(kept);
        analysis.CopyFrom(keptAnalysis);
        CountingHost stopping;
        stopping.stopAt = stopAt;
        EXPECT_EQ(bestColourLimit(searching, stopping), ColourLimitResult::Cancelled);
        EXPECT_EQ(int(stopping.reports.size()), stopAt);   // not one report after the stop
        EXPECT_EQ(testsupport::planesOf(image), testsupport::planesOf(kept));
    }
}

// Best spreads its candidates and rows of cells over threads: on any number of them the
// picture and the cells' colours come out as on one, for every number of colours, with the
// shared colour searched for or given, in every placement and with colours by the line.
TEST_F(BestEngine, AnyNumberOfThreadsGivesWhatOneGives)
{
    CYuvImage photo;
    ASSERT_TRUE(testsupport::fillNoise(photo, 40, 48, 11, -60, 60));
    struct Case {
        int colours;
        int background;
        DitherMode dither;
        LineMode lines = LineMode::Standard;
        int cellW = 4, cellH = 8;
    };
    for (const Case c : {Case{2, kNoBackground, DitherMode::Diffusion}, Case{3, kNoBackground, DitherMode::Diffusion},
                         Case{4, kNoBackground, DitherMode::Diffusion}, Case{4, 6, DitherMode::Diffusion},
                         Case{4, kNoBackground, DitherMode::Ordered}, Case{4, kNoBackground, DitherMode::None},
                         Case{4, kNoBackground, DitherMode::Diffusion, LineMode::Fli, 4, 1},
                         Case{4, 0, DitherMode::Diffusion, LineMode::Fli, 4, 1},
                         Case{2, kNoBackground, DitherMode::Diffusion, LineMode::Afli, 8, 1}}) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours, background " + std::to_string(c.background) + ", mode " +
                     std::to_string(int(c.dither)) + ", lines " + std::to_string(int(c.lines)));
        std::vector<uint8_t> first;
        std::vector<int> firstCells;
        for (const int threads : {1, 2, 3, 7, 64}) {
            SCOPED_TRACE(threads);
            image.CopyFrom(photo);
            ASSERT_EQ(analysis.Reanalyse(image, c.cellW, c.cellH), 0);
            analysis.Finish(image);
            BestColourJob run = job;
            run.widen = c.cellW == 4 ? 2 : 1;
            run.lineMode = c.lines;
            run.maxColours = c.colours;
            run.background = c.background;
            run.dither = c.dither;
            run.threads = threads;
            QuietHost host;
            ASSERT_EQ(bestColourLimit(run, host), ColourLimitResult::Done);
            std::vector<int> cells;
            for (int r = 0; r < analysis.rows(); ++r)
                for (int col = 0; col < analysis.cols(); ++col) {
                    const CellStats& cell = analysis.cell(col, r);
                    cells.insert(cells.end(), cell.colours, cell.colours + 4);
                    cells.insert(cells.end(), cell.colourCounts, cell.colourCounts + 16);
                }
            if (threads == 1) {
                first = testsupport::planesOf(image);
                firstCells = cells;
                continue;
            }
            EXPECT_EQ(testsupport::planesOf(image), first);
            EXPECT_EQ(cells, firstCells);
        }
    }
}

} // namespace

// Strengths of 0 diffuse nothing: the picture is the one of no dithering, every pixel the
// nearest of its cell's colours; the full strengths give another.
TEST_F(BestEngine, StrengthsOfZeroPlaceAsNoDithering)
{
    QuietHost host;
    auto limited = [&](float strength, DitherMode mode) {
        EXPECT_TRUE(testsupport::fillNoise(image, 32, 24, 5, -50, 50));
        BestColourJob run = job;
        run.strengthY = run.strengthU = run.strengthV = strength;
        run.dither = mode;
        EXPECT_EQ(bestColourLimit(run, host), ColourLimitResult::Done);
        return testsupport::planesOf(image);
    };
    const std::vector<uint8_t> none = limited(1.0f, DitherMode::None);
    EXPECT_EQ(limited(0.0f, DitherMode::Diffusion), none);
    EXPECT_NE(limited(1.0f, DitherMode::Diffusion), none);
}

// Ordered and none keep every pixel to its cell's colours, as the files need.
TEST_F(BestEngine, OrderedAndNoneKeepToEachCellsColours)
{
    QuietHost host;
    for (DitherMode mode : {DitherMode::Ordered, DitherMode::None}) {
        ASSERT_TRUE(testsupport::fillNoise(image, 32, 24, 9, -50, 50));
        BestColourJob run = job;
        run.dither = mode;
        ASSERT_EQ(bestColourLimit(run, host), ColourLimitResult::Done);
        expectCellsColours(analysis, int(mode));
    }
}

// Judged as a PAL screen shows it, Best comes closer to the picture on that screen than when
// judged by its pixels, and still keeps every pixel to its cell's colours.
TEST_F(BestEngine, ThePalTargetComesCloserOnThePalScreen)
{
    QuietHost host;
    CYuvImage source;
    ASSERT_TRUE(testsupport::fillNoise(source, 64, 32, 11, -60, 60));
    RgbPlanes wanted;
    ASSERT_TRUE(displayRgb(source, 2, wanted));
    gaussianBlur(wanted, 1.0);
    auto palError = [&](bool pal) {
        image.CopyFrom(source);
        CAnalysisData grid;
        EXPECT_EQ(grid.Reanalyse(image, 4, 8), 0);
        grid.Finish(image);
        BestColourJob run = job;
        run.analysis = &grid;
        run.palScreen = pal;
        EXPECT_EQ(bestColourLimit(run, host), ColourLimitResult::Done);
        expectCellsColours(grid, pal);
        CYuvImage screen;
        EXPECT_TRUE(palScreen(image, 2, image.width * 2, screen));
        RgbPlanes shown;
        EXPECT_TRUE(displayRgb(screen, 1, shown));
        gaussianBlur(shown, 1.0);
        double squares = 0;
        for (size_t d = 0; d < shown.r.size(); ++d) {
            const double r = shown.r[d] - wanted.r[d], g = shown.g[d] - wanted.g[d], b = shown.b[d] - wanted.b[d];
            squares += r * r + g * g + b * b;
        }
        return squares;
    };
    const double pixels = palError(false), pal = palError(true);
    EXPECT_LT(pal, pixels * 0.95) << "pixels " << pixels << ", PAL " << pal;
}

// Lower strengths keep each pixel nearer its own colour: the plain squared difference from the
// picture falls step by step down to that of no dithering.
TEST_F(BestEngine, LowerStrengthsKeepPixelsNearerTheirOwnColour)
{
    QuietHost host;
    ASSERT_TRUE(testsupport::fillNoise(image, 32, 24, 5, -50, 50));
    CYuvImage source;
    source.CopyFrom(image);
    double last = 1e300;
    for (float strength : {1.0f, 0.6f, 0.3f, 0.0f}) {
        ASSERT_TRUE(testsupport::fillNoise(image, 32, 24, 5, -50, 50));
        BestColourJob run = job;
        run.strengthY = run.strengthU = run.strengthV = strength;
        ASSERT_EQ(bestColourLimit(run, host), ColourLimitResult::Done);
        double squares = 0;
        for (int i = 0; i < image.width * image.height; ++i) {
            const double dy = image.yPlane[i] - source.yPlane[i], du = image.uPlane[i] - source.uPlane[i],
                         dv = image.vPlane[i] - source.vPlane[i];
            squares += dy * dy + du * du + dv * dv;
        }
        EXPECT_LT(squares, last) << strength;
        last = squares;
    }
}
