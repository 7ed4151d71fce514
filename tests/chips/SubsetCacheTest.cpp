#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "palette/ChipPalette.h"
#include "chips/Ditherer.h"
#include "chips/SubsetCache.h"

namespace {

class SubsetCacheTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(chips.load(VideoChip::VIC2)); }

    // Adds colours (any order) for a signature through the chip's subset bytes.
    int addColours(std::vector<uint8_t> colours, uint32_t signature, int hint = -1)
    {
        Ditherer::sortSubset(chip.subset, 4, colours.data(), int(colours.size()));
        return cache.add(nullptr, chip, signature, hint);
    }
    // The record an index entry names.
    const ChipPalette& recordOf(const SignatureEntry& e) const { return cache.records[e.record]; }

    // A table built independently for a list of colours.
    std::vector<uint8_t> referenceTable(std::vector<uint8_t> colours)
    {
        ChipPalette p = chip;
        std::vector<uint8_t> table(kNearestTableSize);
        p.table = table.data();
        p.ownsTable = 0;
        p.subsetCount = int8_t(colours.size());
        buildNearestTable(p, colours.data());
        return table;
    }

    ChipPalettes chips;
    ChipPalette& chip = chips[VideoChip::VIC2];
    SubsetCache cache;
};

TEST_F(SubsetCacheTest, StartsEmpty)
{
    EXPECT_EQ(cache.recordCount, 0);
    EXPECT_EQ(cache.signatureCount, 0);
    EXPECT_EQ(cache.subsetCount, 0);
    EXPECT_EQ(cache.records, nullptr);
    EXPECT_EQ(cache.spare, nullptr);
    EXPECT_EQ(cache.lowerBoundBySignature(5, -1), 0);
    EXPECT_EQ(cache.findSubset(0x09020202), -1);
    EXPECT_EQ(cache.estimatedBytes(), 0);
}

TEST_F(SubsetCacheTest, NewSlotCopiesTheChipAndIsTheSameUntilAnAdd)
{
    chip.subset[0] = 4;
    ChipPalette* slot = cache.newSlot(chip);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->colours, chip.colours);
    EXPECT_EQ(slot->count, 16);
    EXPECT_EQ(slot->built, 1);
    EXPECT_EQ(slot->subset[0], 4);
    EXPECT_EQ(slot->ownsTable, 0);
    EXPECT_EQ(slot->subsetCount, 0);
    EXPECT_NE(cache.spare, nullptr);
    EXPECT_EQ(slot->table, cache.spare);
    EXPECT_EQ(cache.recordCount, 0);
    EXPECT_EQ(cache.recordCapacity, 1024);
    EXPECT_EQ(cache.newSlot(chip), slot);
}

TEST_F(SubsetCacheTest, AddBuildsATableForTheSubset)
{
    EXPECT_EQ(addColours({9, 2}, 0x100), 1);
    ASSERT_EQ(cache.recordCount, 1);
    EXPECT_EQ(cache.signatureCount, 1);
    EXPECT_EQ(cache.subsetCount, 1);
    const ChipPalette& r = cache.records[0];
    EXPECT_EQ(std::vector<uint8_t>(r.subset, r.subset + 4), (std::vector<uint8_t>{2, 2, 2, 9}));
    EXPECT_EQ(r.subsetCount, 2);
    EXPECT_EQ(r.ownsTable, 1);
    ASSERT_NE(r.table, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(r.table, r.table + kNearestTableSize), referenceTable({2, 9}));
    // The spare went into the record; the next slot brings a new one.
    EXPECT_EQ(cache.spare, nullptr);
    EXPECT_EQ(cache.findSubset(subsetKey(r.subset)), 0);
    EXPECT_EQ(cache.estimatedBytes(), 16 + 8 + 4120);
}

TEST_F(SubsetCacheTest, SameSubsetForTheSameSignatureTwiceAddsNothing)
{
    ASSERT_EQ(addColours({9, 2}, 0x100), 1);
    EXPECT_EQ(addColours({2, 9}, 0x100), 1);
    EXPECT_EQ(cache.recordCount, 1);
    EXPECT_EQ(cache.signatureCount, 1);
    EXPECT_EQ(cache.subsetCount, 1);
}

TEST_F(SubsetCacheTest, KnownSubsetForANewSignatureSharesItsTable)
{
    ASSERT_EQ(addColours({9, 2}, 0x100), 1);
    EXPECT_EQ(addColours({9, 2}, 0x200), 2);
    EXPECT_EQ(cache.recordCount, 2);
    EXPECT_EQ(cache.signatureCount, 2);
    EXPECT_EQ(cache.subsetCount, 1);
    EXPECT_EQ(cache.records[1].table, cache.records[0].table);
    EXPECT_EQ(cache.records[1].ownsTable, 0);
    EXPECT_EQ(cache.records[0].ownsTable, 1);
    EXPECT_NE(cache.spare, nullptr);   // not used up by the shared record
}

TEST_F(SubsetCacheTest, OneColourSubsetHasOneDistinctColour)
{
    ASSERT_EQ(addColours({5}, 0x300), 1);
    const ChipPalette& r = cache.records[0];
    EXPECT_EQ(std::vector<uint8_t>(r.subset, r.subset + 4), (std::vector<uint8_t>{5, 5, 5, 5}));
    EXPECT_EQ(r.subsetCount, 1);
    for (int p = 0; p < kNearestTableSize; ++p)
        ASSERT_EQ(r.table[p], 5) << p;
}

TEST_F(SubsetCacheTest, EntriesOfASignatureGoByFallingColourCount)
{
    const uint32_t sig = 0x123456;
    ASSERT_EQ(addColours({1, 2}, sig), 1);
    ASSERT_EQ(addColours({1, 2, 3, 4}, sig), 2);
    ASSERT_EQ(addColours({7}, sig), 3);
    ASSERT_EQ(addColours({5, 6, 7}, sig), 4);
    ASSERT_EQ(addColours({8, 9}, sig), 5);
    ASSERT_EQ(addColours({0, 1}, sig - 1), 6);
    ASSERT_EQ(addColours({0, 1}, sig + 1), 7);
    const int first = cache.lowerBoundBySignature(sig, -1);
    ASSERT_EQ(first, 1);
    std::vector<int> distinct;
    for (int e = first; e < cache.signatureCount && cache.bySignature[e].signature == sig; ++e)
        distinct.push_back(recordOf(cache.bySignature[e]).subsetCount);
    EXPECT_EQ(distinct, (std::vector<int>{4, 3, 2, 2, 1}));
    // Equal counts keep the order they came in.
    EXPECT_EQ(recordOf(cache.bySignature[first + 2]).subset[3], 2);
    EXPECT_EQ(recordOf(cache.bySignature[first + 3]).subset[3], 9);
}

TEST_F(SubsetCacheTest, LowerBoundsWithAndWithoutHints)
{
    for (uint32_t sig : {50u, 10u, 30u, 30u, 30u, 0xFFFFFF00u, 20u})
        addColours({uint8_t(sig % 16), uint8_t(sig % 16 + 1), uint8_t(cache.recordCount % 16)}, sig);
    // Sorted: 10, 20, 30, 30, 30, 50, 0xFFFFFF00 (unsigned).
    ASSERT_EQ(cache.signatureCount, 7);
    for (int e = 1; e < cache.signatureCount; ++e)
        EXPECT_LE(cache.bySignature[e - 1].signature, cache.bySignature[e].signature);
    EXPECT_EQ(cache.lowerBoundBySignature(0, -1), 0);
    EXPECT_EQ(cache.lowerBoundBySignature(10, -1), 0);
    EXPECT_EQ(cache.lowerBoundBySignature(11, -1), 1);
    EXPECT_EQ(cache.lowerBoundBySignature(30, -1), 2);
    EXPECT_EQ(cache.lowerBoundBySignature(31, -1), 5);
    EXPECT_EQ(cache.lowerBoundBySignature(0x80000000u, -1), 6);
    EXPECT_EQ(cache.lowerBoundBySignature(0xFFFFFFFFu, -1), 7);
    // A hint inside a run of equal keys moves back to its start; other hints are ignored.
    EXPECT_EQ(cache.lowerBoundBySignature(30, 4), 2);
    EXPECT_EQ(cache.lowerBoundBySignature(30, 3), 2);
    EXPECT_EQ(cache.lowerBoundBySignature(30, 0), 2);
    EXPECT_EQ(cache.lowerBoundBySignature(30, 99), 2);
    EXPECT_EQ(cache.lowerBoundBySignature(50, 7), 5);

    for (int e = 1; e < cache.subsetCount; ++e)
        EXPECT_LT(cache.bySubset[e - 1].key, cache.bySubset[e].key);
    for (int e = 0; e < cache.subsetCount; ++e)
        EXPECT_EQ(cache.lowerBoundBySubset(cache.bySubset[e].key, -1), e);
}

TEST_F(SubsetCacheTest, AHintThatIsNotTheLowerBoundIsNotTrusted)
{
    ASSERT_EQ(addColours({1, 2}, 10), 1);
    ASSERT_EQ(addColours({1, 3}, 30), 2);
    // Hint 0 would put signature 20 in front of 10.
    ASSERT_EQ(addColours({1, 4}, 20, 0), 3);
    EXPECT_EQ(cache.bySignature[0].signature, 10u);
    EXPECT_EQ(cache.bySignature[1].signature, 20u);
    EXPECT_EQ(cache.bySignature[2].signature, 30u);
    // The right hint is used as it stands.
    ASSERT_EQ(addColours({1, 5}, 25, 2), 4);
    EXPECT_EQ(cache.bySignature[2].signature, 25u);
}

TEST_F(SubsetCacheTest, AddingTheSlotKeepsTheTableBuiltInIt)
{
    ChipPalette* slot = cache.newSlot(chip);
    ASSERT_NE(slot, nullptr);
    uint8_t* spare = cache.spare;
    const uint8_t colours[3] = {11, 3, 7};
    Ditherer::sortSubset(slot->subset, 4, colours, 3);
    slot->subsetCount = 3;
    slot->count = 3;
    ASSERT_EQ(buildNearestTable(*slot, colours), spare);
    EXPECT_EQ(cache.add(slot, chip, 0x42, -1), 1);
    EXPECT_EQ(cache.records[0].table, spare);
    EXPECT_EQ(cache.records[0].ownsTable, 1);
    EXPECT_EQ(cache.spare, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(spare, spare + kNearestTableSize), referenceTable({3, 7, 11}));

    // A second slot with the same colours finds the table and does not take the new spare.
    slot = cache.newSlot(chip);
    ASSERT_NE(slot, nullptr);
    uint8_t* nextSpare = cache.spare;
    Ditherer::sortSubset(slot->subset, 4, colours, 3);
    slot->subsetCount = 3;
    slot->count = 3;
    EXPECT_EQ(cache.add(slot, chip, 0x43, -1), 2);
    EXPECT_EQ(cache.records[1].table, spare);
    EXPECT_EQ(cache.records[1].ownsTable, 0);
    EXPECT_EQ(cache.spare, nextSpare);
    EXPECT_EQ(cache.subsetCount, 1);
}

TEST_F(SubsetCacheTest, ClearKeepsOneBufferAsTheSpare)
{
    ASSERT_EQ(addColours({1, 2}, 1), 1);
    ASSERT_EQ(addColours({1, 3}, 2), 2);
    ASSERT_EQ(addColours({1, 2}, 3), 3);
    ASSERT_EQ(addColours({4, 5, 6}, 4), 4);
    ASSERT_EQ(cache.subsetCount, 3);
    uint8_t* firstTable = cache.records[0].table;
    ASSERT_EQ(cache.spare, nullptr);
    cache.clear();
    EXPECT_EQ(cache.recordCount, 0);
    EXPECT_EQ(cache.signatureCount, 0);
    EXPECT_EQ(cache.subsetCount, 0);
    EXPECT_EQ(cache.spare, firstTable);
    EXPECT_EQ(cache.recordCapacity, 1024);
    EXPECT_EQ(cache.estimatedBytes(), 0);
    // The cache works on after a clear, starting with the kept buffer.
    EXPECT_EQ(addColours({8, 9}, 1), 1);
    EXPECT_EQ(cache.records[0].table, firstTable);
    EXPECT_EQ(std::vector<uint8_t>(firstTable, firstTable + kNearestTableSize), referenceTable({8, 9}));

    // With a spare at hand, clear frees every table and keeps that spare.
    ChipPalette* slot = cache.newSlot(chip);
    ASSERT_NE(slot, nullptr);
    uint8_t* spare = cache.spare;
    cache.clear();
    EXPECT_EQ(cache.spare, spare);
}

TEST_F(SubsetCacheTest, GrowsPastItsFirstCapacities)
{
    // 1100 signatures sharing one subset: records and signature entries grow, tables do not.
    for (uint32_t s = 0; s < 1100; ++s)
        ASSERT_EQ(addColours({3, 4}, s * 7919u % 1100u), int(s) + 1);
    EXPECT_EQ(cache.recordCapacity, 2048);
    EXPECT_EQ(cache.signatureCapacity, 1280);
    EXPECT_EQ(cache.subsetCount, 1);
    for (uint32_t s = 0; s < 1100; ++s) {
        const int e = cache.lowerBoundBySignature(s, -1);
        ASSERT_LT(e, cache.signatureCount);
        ASSERT_EQ(cache.bySignature[e].signature, s);
    }
    // 300 distinct triples: the subset index grows too, and stays sorted and unique.
    std::set<uint32_t> keys;
    int added = 0;
    for (int a = 0; a < 16 && added < 300; ++a)
        for (int b = a + 1; b < 16 && added < 300; ++b)
            for (int c = b + 1; c < 16 && added < 300; ++c, ++added)
                ASSERT_GT(addColours({uint8_t(a), uint8_t(b), uint8_t(c)}, 5000), 0);
    EXPECT_EQ(cache.subsetCount, 301);
    EXPECT_EQ(cache.subsetCapacity, 512);
    for (int e = 0; e < cache.subsetCount; ++e)
        keys.insert(cache.bySubset[e].key);
    EXPECT_EQ(int(keys.size()), cache.subsetCount);
    for (int e = 1; e < cache.subsetCount; ++e)
        EXPECT_LT(cache.bySubset[e - 1].key, cache.bySubset[e].key);
    EXPECT_EQ(cache.estimatedBytes(), 16 * int64_t(cache.recordCount) + 8 * int64_t(cache.signatureCount) + 4120 * 301);
}

} // namespace
