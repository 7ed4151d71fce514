#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "output/D64Image.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes counting(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 7 + seed + i / 251);
    return b;
}

// The free sectors of a track as the map's bits say, counted again.
int freeBits(const Bytes& image, int track)
{
    int n = 0;
    for (int s = 0; s < d64::sectorsOf(track); ++s)
        n += sectorFree(image, track, s) ? 1 : 0;
    return n;
}

// The track's free count as the map's first byte holds it.
int freeCount(const Bytes& image, int track)
{
    size_t blocks = 0;
    for (int t = 1; t < d64::kDirectoryTrack; ++t)
        blocks += size_t(d64::sectorsOf(t));
    return image[blocks * 256 + 4 * size_t(track)];
}

// Written, then read back: every file whole under its name, its chain as long as its blocks and
// used in the map, every other sector free, the counts of the map agreeing with its bits.
TEST(D64Image, FilesComeBackWholeWithTheirChainsNamesAndFreeBlocks)
{
    // Ten files: two directory sectors.
    const std::vector<size_t> sizes = {0, 1, 253, 254, 255, 14145, 10003, 8193, 508, 509};
    std::vector<DiskFile> files;
    int blocks = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        files.push_back({"FILE " + std::to_string(i), counting(sizes[i], uint8_t(i)), d64::kPrg});
        blocks += d64::blocksOf(sizes[i]);
    }
    EXPECT_EQ(d64::blocksOf(254), 1);
    EXPECT_EQ(d64::blocksOf(255), 2);
    EXPECT_EQ(d64::blocksOf(14145), 56);
    const auto image = writeD64("PICTURES", "PV", files);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 174848u);
    const auto listing = readD64(*image);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->diskName, "PICTURES");
    EXPECT_EQ(listing->diskId, "PV");
    EXPECT_EQ(listing->blocksFree, 664 - blocks);
    ASSERT_EQ(listing->entries.size(), files.size());

    std::set<std::pair<int, int>> used = {{18, 0}, {18, 1}, {18, 4}};   // the map, two directory sectors
    for (size_t i = 0; i < files.size(); ++i) {
        const DiskEntry& e = listing->entries[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, files[i].name);
        EXPECT_EQ(e.type, d64::kPrg);
        EXPECT_EQ(e.blocks, d64::blocksOf(sizes[i]));
        const auto chain = chainOf(*image, e.track, e.sector);
        EXPECT_EQ(int(chain.size()), e.blocks);
        for (const auto& ts : chain) {
            EXPECT_NE(ts.first, 18);
            EXPECT_TRUE(used.insert(ts).second) << "a sector in two chains";
        }
        const auto bytes = extractD64(*image, e);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, files[i].bytes);
    }
    for (int t = 1; t <= d64::kTracks; ++t) {
        EXPECT_EQ(freeBits(*image, t), freeCount(*image, t)) << "track " << t;
        for (int s = 0; s < d64::sectorsOf(t); ++s)
            EXPECT_EQ(sectorFree(*image, t, s), !used.count({t, s})) << t << '/' << s;
    }
}

// The first file starts next to the directory; on a track its sectors are ten apart.
TEST(D64Image, FilesTakeTheTracksNextToTheDirectoryTenSectorsApart)
{
    const auto image = writeD64("D", "00", {{"A", counting(30 * 254, 1), d64::kPrg}});
    ASSERT_TRUE(image);
    const auto listing = readD64(*image);
    ASSERT_TRUE(listing);
    const auto chain = chainOf(*image, listing->entries[0].track, listing->entries[0].sector);
    ASSERT_EQ(chain.size(), 30u);
    EXPECT_EQ(chain[0], (std::pair{17, 0}));
    EXPECT_EQ(chain[1], (std::pair{17, 10}));
    EXPECT_EQ(chain[2], (std::pair{17, 20}));
    EXPECT_EQ(chain[3], (std::pair{17, 9}));   // 30 mod 21, taken: the next free one
    EXPECT_EQ(chain[21], (std::pair{19, 0}));  // track 17 full: the other side of the directory
    EXPECT_EQ(chain[22], (std::pair{19, 10}));
}

// More blocks than the disk's 664, or more files than the directory's 144, are refused and
// told; a full disk of 664 blocks fits.
TEST(D64Image, AFullDiskIsRefusedWithTheBlocksNeededAndFree)
{
    std::vector<DiskFile> twelve(12, DiskFile{"P", Bytes(14145), d64::kPrg});
    DiskFull full;
    EXPECT_FALSE(writeD64("D", "00", twelve, &full));
    EXPECT_EQ(full.blocksNeeded, 12 * 56);
    EXPECT_EQ(full.blocksFree, 664);
    const auto exact = writeD64("D", "00", {{"ALL", Bytes(664 * 254), d64::kPrg}});
    ASSERT_TRUE(exact);
    EXPECT_EQ(readD64(*exact)->blocksFree, 0);
    EXPECT_EQ(*extractD64(*exact, readD64(*exact)->entries[0]), Bytes(664 * 254));
    EXPECT_FALSE(writeD64("D", "00", {{"ALL", Bytes(664 * 254 + 1), d64::kPrg}}, &full));
    EXPECT_EQ(full.blocksNeeded, 665);
    std::vector<DiskFile> many(145, DiskFile{"F", Bytes(1), d64::kPrg});
    EXPECT_FALSE(writeD64("D", "00", many, &full));
    EXPECT_EQ(full.files, 145);
    many.pop_back();
    EXPECT_EQ(readD64(*writeD64("D", "00", many))->entries.size(), 144u);
}

// Names in PETSCII capitals, at most 16, unique on the disk.
TEST(D64Image, NamesAreUpperCaseShortAndUnique)
{
    const std::vector<std::string> names =
        d64::petsciiNames({"photo", "Photo", "PHOTO", "a very long picture name", "a very long picture nameX",
                           "x_y,z:*?", "", "été"});
    const std::vector<std::string> expected = {"PHOTO",   "PHOTO-2", "PHOTO-3", "A VERY LONG PICT", "A VERY LONG PI-2",
                                               "X-Y-Z---", "PICTURE", "--T--"};
    EXPECT_EQ(names, expected);
}

// Broken images are refused: the wrong size, a directory chain that loops.
TEST(D64Image, BrokenImagesAreRefused)
{
    EXPECT_FALSE(readD64(Bytes(1000)));
    auto image = *writeD64("D", "00", {{"A", Bytes(600), d64::kPrg}});
    const auto entry = readD64(image)->entries[0];
    const size_t bam = 357 * 256;   // 18/0 follows the 357 sectors of tracks 1..17
    Bytes looped = image;
    looped[bam + 256] = 18;         // 18/1 names itself as the next directory sector
    looped[bam + 257] = 1;
    EXPECT_FALSE(readD64(looped));
    Bytes offDisk = image;
    const size_t first = size_t(entry.sector) * 256 + 256 * size_t(21 * (entry.track - 1));
    offDisk[first] = 36;            // a link to a track the disk has not
    EXPECT_FALSE(extractD64(offDisk, entry));
}

// The listing of a Debian tool agrees, when it is installed.
TEST(D64Image, Cc1541ListsTheImage)
{
    if (std::system("command -v cc1541 > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "cc1541 is not installed";
    testsupport::TempDir dir;
    const auto image =
        writeD64("PICTURES", "PV", {{"HORSE", Bytes(14145, 1), d64::kPrg}, {"CAMERA", Bytes(10003, 2), d64::kPrg}});
    ASSERT_TRUE(image);
    testsupport::writeFile(dir.file("p.d64"), *image);
    const std::string command = "cc1541 -V '" + dir.file("p.d64") + "' > '" + dir.file("list.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes text = testsupport::readFile(dir.file("list.txt"));
    const std::string listing(text.begin(), text.end());
    EXPECT_NE(listing.find("56   \"horse\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("40   \"camera\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("568 blocks free."), std::string::npos) << listing;
    EXPECT_NE(listing.find("validation passed"), std::string::npos) << listing;
    EXPECT_EQ(testsupport::readFile(dir.file("p.d64")), *image);   // listed, not changed
}

} // namespace
