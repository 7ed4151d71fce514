// Allocation counting and failure for the colour limit and Copy. This file replaces the global
// operator new of the test program (support/CountingNew.h); it only counts, or fails, while a
// test asks it to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "chips/ColourLimit.h"
#include "chips/SubsetCache.h"
#include "support/CountingNew.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

using testsupport::Counting;

void paintPicture(CYuvImage& image, int width, int height)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = image.index(x, y);
            const double fx = double(x) / width, fy = double(y) / height;
            image.yPlane[i] = uint8_t(std::clamp(int(128 + 100 * std::sin(fx * 7) * std::cos(fy * 5)), 0, 255));
            image.uPlane[i] = int8_t(int(40 * std::cos(fx * 4 + fy * 3)));
            image.vPlane[i] = int8_t(int(35 * std::sin(fy * 6 - fx * 2)));
        }
}

// What the cache allocates: growth steps of its three arrays and table buffers.
long cacheAllocations(const SubsetCache& c)
{
    return c.recordCapacity / 1024 + c.signatureCapacity / 256 + c.subsetCapacity / 256 + c.subsetCount +
           (c.spare ? 1 : 0);
}

class ColourAllocation : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override { ws.initialise({510, 287, 1920, 1080}); }

    void makeWork(int width, int height)
    {
        CYuvImage picture;
        paintPicture(picture, width, height);
        ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
        ws.press(ctl::Copy);
        ASSERT_EQ(ws.document().workAnalysis().state, 2);
        ws.chooseItem(ctl::Chip, 3);
        ws.typeText(ctl::PerCell, "3");
    }
    void restoreWork()
    {
        ASSERT_EQ(ws.document().replaceWorkImage(ws.document().sourceImage()), DocumentError::None);
        ASSERT_EQ(ws.document().realignWork(8, 8), DocumentError::None);
    }

    // Allocations of a second Color run on the same picture that are not the cache's growth.
    long secondRunOverhead(int width, int height, int& records)
    {
        makeWork(width, height);
        ws.press(ctl::Color);
        restoreWork();
        const long cacheBefore = cacheAllocations(ws.document().currentCache());
        // The recording interface starts empty, so its own growth is the same for both.
        ui.messages = {};
        ui.viewsShown = {};
        ui.changed = {};
        long total;
        {
            Counting counting;
            ws.press(ctl::Color);
            total = counting.count();
        }
        EXPECT_EQ(ws.document().workAnalysis().state, 4);
        records = ws.document().currentCache().recordCount;
        return total - (cacheAllocations(ws.document().currentCache()) - cacheBefore);
    }
};

TEST_F(ColourAllocation, SecondRunAllocatesNothingPerCellOrTrial)
{
    int recordsSmall = 0, recordsLarge = 0;
    const long small = secondRunOverhead(48, 32, recordsSmall);   // 24 cells
    ws.document().editCurrentCache().clear();
    const long large = secondRunOverhead(160, 96, recordsLarge);   // 240 cells
    EXPECT_GT(recordsLarge, recordsSmall);
    // The same fixed cost per command, whatever the number of cells and trials.
    EXPECT_EQ(large, small);
    EXPECT_LT(small, 64);
}

TEST_F(ColourAllocation, CacheGrowthFailureIsAResult)
{
    ChipPalette chip = ws.document().chips()[VideoChip::VIC2];
    SubsetCache cache;
    const uint8_t pair[2] = {3, 4};
    Ditherer::sortSubset(chip.subset, 4, pair, 2);
    for (uint32_t s = 0; s < 256; ++s)
        ASSERT_EQ(cache.add(nullptr, chip, s, -1), int(s) + 1);
    ASSERT_EQ(cache.signatureCapacity, 256);
    {
        Counting failing(0);
        EXPECT_EQ(cache.add(nullptr, chip, 1000, -1), 0);
    }
    EXPECT_EQ(cache.recordCount, 256);
    EXPECT_EQ(cache.signatureCount, 256);
    EXPECT_EQ(cache.lowerBoundBySignature(1000, -1), 256);
    EXPECT_EQ(cache.add(nullptr, chip, 1000, -1), 257);   // memory back: it grows

    // The records: newSlot refuses when they cannot grow.
    for (uint32_t s = 2000; cache.recordCount < cache.recordCapacity; ++s)
        ASSERT_GT(cache.add(nullptr, chip, s, -1), 0);
    {
        Counting failing(0);
        EXPECT_EQ(cache.newSlot(chip), nullptr);
        EXPECT_EQ(cache.add(nullptr, chip, 99999, -1), 0);
    }
    EXPECT_EQ(cache.recordCount, 1024);
    EXPECT_NE(cache.newSlot(chip), nullptr);

    // A table that cannot be allocated: the build fails, nothing is added.
    SubsetCache empty;
    const uint8_t three[3] = {1, 7, 9};
    Ditherer::sortSubset(chip.subset, 4, three, 3);
    {
        Counting failing(3);   // the record array and both indexes, but no table buffer
        EXPECT_EQ(empty.add(nullptr, chip, 5, -1), 0);
    }
    EXPECT_EQ(empty.recordCount, 0);
    EXPECT_EQ(empty.subsetCount, 0);
    EXPECT_GT(empty.add(nullptr, chip, 5, -1), 0);
}

// Every allocation of a first Color run failing in turn: the command stops, says at most
// that memory ran out, and leaves the work image as it was.
TEST_F(ColourAllocation, AnAllocationFailureLeavesTheWorkImageAsItWas)
{
    makeWork(48, 32);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    long nothrowAllocations;
    {
        // A dry run on a copy of the cache state (empty) to learn how many there are.
        FakeUi probeUi;
        Workspace probe{probeUi, nullptr};
        probe.initialise({510, 287, 1920, 1080});
        CYuvImage picture;
        paintPicture(picture, 48, 32);
        ASSERT_EQ(probe.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
        probe.press(ctl::Copy);
        probe.chooseItem(ctl::Chip, 3);
        probe.typeText(ctl::PerCell, "3");
        Counting counting(1000000);
        probe.press(ctl::Color);
        nothrowAllocations = 1000000 - testsupport::counting::nothrowLeft;
        ASSERT_EQ(probe.document().workAnalysis().state, 4);
    }
    ASSERT_GT(nothrowAllocations, 5);
    for (long allowed = 0; allowed < nothrowAllocations; ++allowed) {
        ws.document().editCurrentCache().clear();
        restoreWork();
        ui.messages.clear();
        {
            Counting failing(allowed);
            ws.press(ctl::Color);
        }
        if (ws.document().workAnalysis().state == 4)
            continue;   // the failing allocation was one the run could do without
        EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before) << "failing allocation " << allowed;
        for (const FakeUi::Message& m : ui.messages)
            EXPECT_TRUE(m.text == "Out of memory?" || m.text == "Out of memory for color indexing" ||
                        m.caption == "Pass 2 color")
                << m.text;
    }
    // The cache is still sound: a run with memory works.
    ws.document().editCurrentCache().clear();
    restoreWork();
    ws.press(ctl::Color);
    EXPECT_EQ(ws.document().workAnalysis().state, 4);
}

} // namespace

namespace {

// Copy when memory runs out at any of its allocations: it never ends as done without a whole
// work image and analysis, and it tells the first thing that went wrong.
TEST(CopyAllocation, RunningOutIsNeverReportedAsDone)
{
    for (long allowed = 0; allowed < 64; ++allowed) {
        FakeUi ui;
        Workspace ws(ui, nullptr);
        ws.initialise({});
        CYuvImage picture;
        paintPicture(picture, 48, 32);
        ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
        CommandResult result;
        {
            Counting counting(allowed);
            result = ws.press(ctl::Copy);
        }
        if (result.done()) {
            EXPECT_TRUE(ws.document().workImage().valid && ws.document().workComplete()) << "allowed " << allowed;
            break;
        }
        // The result tells it, the first failure first, after what the view could not show on
        // the way.
        const std::vector<std::string> words = result.words();
        ASSERT_FALSE(words.empty()) << "allowed " << allowed;
        EXPECT_EQ(words.front(), result.message);
        ASSERT_GE(ui.messages.size(), words.size()) << "allowed " << allowed;
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(ui.messages[ui.messages.size() - words.size() + i].text, words[i]) << "allowed " << allowed;
    }
}

// The pixels alone cannot be copied (the planes are the one large block): said, not done.
TEST(CopyAllocation, APixelCopyThatFailsAloneIsTold)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    CYuvImage picture;
    paintPicture(picture, 256, 256);
    ASSERT_EQ(ws.document().takeSourcePicture(picture, 16, 16), DocumentError::None);
    CommandResult result;
    {
        Counting counting;
        testsupport::counting::nothrowLargest = 60000;   // below a 64 KiB plane, above the analysis' arrays
        result = ws.press(ctl::Copy);
    }
    ASSERT_FALSE(ws.document().workImage().valid);
    ASSERT_TRUE(ws.document().workComplete());
    EXPECT_EQ(result.status, CommandStatus::Failed);
    EXPECT_EQ(result.message, "Not enough memory.");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Not enough memory.");
}

// Loading the four chips allocates nothing; a chip's table comes when the chip is first used,
// once, so a run with one chip never builds the other three.
TEST(ChipTables, AreBuiltOnFirstUseOnly)
{
    ChipPalettes chips;
    Counting counting;
    for (const VideoChip chip : {VideoChip::TED, VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2})
        chips.loadColours(chip);
    EXPECT_EQ(counting.count(), 0);
    const ChipPalette& vic2 = chips[VideoChip::VIC2];
    EXPECT_EQ(counting.count(), 1);
    EXPECT_EQ(vic2.built, 1);
    ASSERT_NE(vic2.table, nullptr);
    (void)chips[VideoChip::VIC2];
    EXPECT_EQ(counting.count(), 1);
}

} // namespace
