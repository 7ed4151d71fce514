/*
 * Pins down an error-diffusing ditherer by checking its planes, histogram, cost and colour subset
 * against hand-worked numbers and a slow reference diffusion. A typical test fills a picture,
 * binds it to a built palette with init, halves the luma once and then dithers a rectangle. That
 * pass reads halved luma as signed bytes and writes back palette colours at full luma, so a
 * picture has to be refilled and halved again before another pass, and snapshots for comparison
 * are taken between halving and dithering. Further tests feed table queries with already halved
 * values and check how collected colours are sorted and padded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "palette/ChipPalette.h"
#include "chips/Ditherer.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

struct Vic2 {
    // chips has to stay declared before palette: members are initialised in declaration order, and
    // the reference is bound to an entry of chips before the constructor body loads the VIC-II
    // colours into it.
    ChipPalettes chips;
    ChipPalette& palette;
    Vic2() : palette(chips[VideoChip::VIC2]) { chips.load(VideoChip::VIC2); }
};

void setPixel(CYuvImage& image, int x, int y, int luma, int u, int v)
{
    const int i = image.index(x, y);
    image.yPlane[i] = uint8_t(luma);
    image.uPlane[i] = int8_t(u);
    image.vPlane[i] = int8_t(v);
}

// The same seed gives the same picture within one standard library, but distributions may draw
// differently in another, so tests compare against computed results and not stored ones. Halving
// the chroma draw keeps U and V in -64..63.
void randomImage(CYuvImage& image, int w, int h, unsigned seed)
{
    testsupport::fillImage(image, w, h, 0, 0, 0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> luma(0, 255), chroma(-128, 127);
    for (int i = 0; i < w * h; ++i) {
        image.yPlane[i] = uint8_t(luma(rng));
        image.uPlane[i] = int8_t(chroma(rng) / 2);
        image.vPlane[i] = int8_t(chroma(rng) / 2);
    }
}

// The palette colour nearest to the table corner a halved value is looked up at, found by
// search instead of through the table.
int nearestByCorner(const ChipPalette& p, int halvedY, int u, int v)
{
    // The offset of 8 turns cutting down to a multiple of 16 into rounding to the nearest corner:
    // halved 50 gives 100 + 8 = 108, corner 96. From 248 up it is left out, since 248 + 8 = 256
    // would need a seventeenth luma step.
    int yq = 2 * halvedY < 248 ? 2 * halvedY + 8 : 2 * halvedY;
    yq = yq < 0 ? 0 : yq;
    const int uq = u < 120 ? u + 8 : u, vq = v < 120 ? v + 8 : v;
    int best = 999999, colour = -1;
    // Walking down with a strict comparison lets the higher index win a tie. At corner 96, colours
    // 11 (luma 80) and 12 (luma 112) are equally far away, and 12 is kept.
    for (int c = p.count - 1; c >= 0; --c) {
        const int d = chipDistance(yq & ~15, uq & ~15, vq & ~15, p.colours[c]);
        if (d < best) {
            best = d;
            colour = c;
        }
    }
    return colour;
}

TEST(Ditherer, InitRefusesBadArgumentsAndStaysUnchanged)
{
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 4, 4, 10, 0, 0);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0.8f, 0.7f, 0.75f), 0);
    EXPECT_EQ(d.image, &image);
    EXPECT_FLOAT_EQ(d.strengthU, 0.7f);

    CYuvImage other;
    testsupport::fillImage(other, 4, 4, 10, 0, 0);
    // NaN compares false with everything, so a range check that merely looks for values below 0 or
    // above 1 would let it through. The refusal has to cover it explicitly.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(d.init(&other, &vic2.palette, -0.01f, 0.5f, 0.5f), 2);
    EXPECT_EQ(d.init(&other, &vic2.palette, 0.5f, 1.01f, 0.5f), 2);
    EXPECT_EQ(d.init(&other, &vic2.palette, 0.5f, 0.5f, nan), 2);
    ChipPalette unbuilt = vic2.palette;
    unbuilt.built = 0;
    EXPECT_EQ(d.init(&other, &unbuilt, 0.5f, 0.5f, 0.5f), 2);
    EXPECT_EQ(d.init(nullptr, &vic2.palette, 0.5f, 0.5f, 0.5f), 2);
    CYuvImage empty;
    EXPECT_EQ(d.init(&empty, &vic2.palette, 0.5f, 0.5f, 0.5f), 2);
    // The refused calls passed a different image and different strengths, so finding the first
    // image, palette and 0.8 here shows that nothing is stored before all arguments have been
    // checked.
    EXPECT_EQ(d.image, &image);
    EXPECT_EQ(d.palette, &vic2.palette);
    EXPECT_FLOAT_EQ(d.strengthY, 0.8f);

    EXPECT_EQ(d.init(&other, &vic2.palette, 0.0f, 1.0f, 0.0f), 0);   // both ends allowed
}

TEST(Ditherer, HalveLumaWholeImageAndRectangle)
{
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 6, 1, 0, 0, 0);
    const uint8_t before[6] = {0, 1, 2, 3, 254, 255};
    std::memcpy(image.yPlane, before, 6);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0, 0, 0), 0);
    // Right and bottom are exclusive, so this touches columns 4 and 5. Both 254 and 255 must
    // become 127, the largest signed byte; a rounded-up 128 would be read back as -128.
    d.halveLuma(PixelRect{4, 0, 6, 1});
    EXPECT_EQ(std::vector<uint8_t>(image.yPlane, image.yPlane + 6), (std::vector<uint8_t>{0, 1, 2, 3, 127, 127}));
    d.halveLuma(PixelRect{4, 0, 7, 1});   // reaches past the right edge: left alone
    d.halveLuma(PixelRect{-1, 0, 2, 1});
    EXPECT_EQ(image.yPlane[4], 127);
    EXPECT_EQ(image.yPlane[1], 1);
    // Halving is not idempotent: the two pixels already halved to 127 drop to 64 here, so a
    // picture must go through it once per fill. The results also show odd values rounding up, 3 to
    // 2 and 127 to 64.
    d.halveLuma();
    EXPECT_EQ(std::vector<uint8_t>(image.yPlane, image.yPlane + 6), (std::vector<uint8_t>{0, 1, 1, 2, 64, 64}));
}

TEST(Ditherer, ZeroStrengthsGiveThePlainNearestImage)
{
    Vic2 vic2;
    CYuvImage image;
    randomImage(image, 24, 10, 7);
    CYuvImage halved;
    halved.CopyFrom(image);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0, 0, 0), 0);
    d.halveLuma();
    // Taken after halving and before dithering, because ditherRect overwrites its input with
    // palette colours and the expected colour can then no longer be worked out from the image.
    halved.CopyFrom(image);
    uint8_t histogram[16];
    // After the histogram come the size of the subset to collect, the length of the allowed-colour
    // list and the list itself; 0, 0 and nullptr switch both features off. With zero strengths no
    // error moves, so the open edges make no difference.
    d.ditherRect(PixelRect{0, 0, 24, 10}, true, true, histogram, 0, 0, nullptr);
    int counted = 0;
    for (int i = 0; i < 24 * 10; ++i) {
        const int c = nearestByCorner(vic2.palette, int8_t(halved.yPlane[i]), halved.uPlane[i], halved.vPlane[i]);
        ASSERT_GE(c, 0);
        EXPECT_EQ(image.yPlane[i], vic2.palette.colours[c].y) << i;
        EXPECT_EQ(image.uPlane[i], vic2.palette.colours[c].u) << i;
        EXPECT_EQ(image.vPlane[i], vic2.palette.colours[c].v) << i;
    }
    for (int c = 0; c < 16; ++c)
        counted += histogram[c];
    // The 240 pixels stay below the 255 at which a histogram entry stops counting, so the sum is
    // exact even if one colour took them all.
    EXPECT_EQ(counted, 240);
}

// A palette whose table names the nibble a query fell into, so the query rules show.
struct NibblePalette {
    ChipColor colours[16];
    uint8_t table[kNearestTableSize];
    ChipPalette palette;
    enum Axis { Y, U, V };
    explicit NibblePalette(Axis axis)
    {
        for (int c = 0; c < 16; ++c)
            colours[c] = ChipColor{uint8_t(c), 0, 0, uint8_t(c * 16)};
        // A table position holds the luma nibble in its high bits, then V in bits 4 to 7 and U in
        // bits 0 to 3. Position 0x71F therefore yields 7 for the Y axis, 1 for V and 15 for U.
        for (int p = 0; p < kNearestTableSize; ++p)
            table[p] = uint8_t(axis == Y ? p >> 8 : (axis == U ? p & 15 : (p >> 4) & 15));
        // The palette refers to the arrays of this same object, so a NibblePalette has to outlive
        // the ditherer using it and should not be copied: the copy's palette would still use the
        // original's arrays.
        palette.colours = colours;
        palette.table = table;
        palette.count = 16;
        palette.built = 1;
    }
};

struct QueryCase {
    NibblePalette::Axis axis;
    int value;    // halved luma, or U or V
    int nibble;   // the table nibble it must be looked up in
};

void PrintTo(const QueryCase& q, std::ostream* os)
{
    *os << "axis " << int(q.axis) << " value " << q.value << " -> nibble " << q.nibble;
}

class QueryRules : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryRules, ValueIsLookedUpInTheNearestCorner)
{
    const QueryCase q = GetParam();
    NibblePalette p(q.axis);
    CYuvImage image;
    testsupport::fillImage(image, 1, 2, 0, 0, 0);
    // The value goes in as already halved, so halveLuma is not called. Negative luma is stored as
    // its two's complement byte, -5 as 251, which is how spread error leaves it in the unsigned
    // plane.
    setPixel(image, 0, 1, q.axis == NibblePalette::Y ? uint8_t(int8_t(q.value)) : 0,
             q.axis == NibblePalette::U ? q.value : 0, q.axis == NibblePalette::V ? q.value : 0);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &p.palette, 0, 0, 0), 0);
    uint8_t histogram[16];
    d.ditherRect(PixelRect{0, 1, 1, 2}, false, false, histogram, 0, 0, nullptr);
    EXPECT_EQ(histogram[q.nibble], 1) << "value " << q.value;
}

// The values sit on both sides of each cell boundary. Luma 115 queries 2 * 115 + 8 = 238, nibble
// 14, while 116 queries 240, nibble 15. U -9 becomes -1, nibble 15, while -8 becomes 0. U 120 plus
// 8 would be 128, which as a signed byte wraps to the most negative cell, hence no offset there.
INSTANTIATE_TEST_SUITE_P(
    Ditherer, QueryRules,
    testing::Values(
        // Halved luma 124..127 is looked up without the offset (248..254), 123 and below with it.
        QueryCase{NibblePalette::Y, 127, 15}, QueryCase{NibblePalette::Y, 124, 15},
        QueryCase{NibblePalette::Y, 123, 15}, QueryCase{NibblePalette::Y, 116, 15},
        QueryCase{NibblePalette::Y, 115, 14}, QueryCase{NibblePalette::Y, 4, 1}, QueryCase{NibblePalette::Y, 3, 0},
        // Driven below zero by error: -4 and below query luma 0.
        QueryCase{NibblePalette::Y, -3, 0}, QueryCase{NibblePalette::Y, -4, 0}, QueryCase{NibblePalette::Y, -5, 0},
        QueryCase{NibblePalette::Y, -128, 0},
        // U and V: +8 below 120, so 120..127 stay in the top cell.
        QueryCase{NibblePalette::U, 119, 7}, QueryCase{NibblePalette::U, 120, 7}, QueryCase{NibblePalette::U, 127, 7},
        QueryCase{NibblePalette::U, -9, 15}, QueryCase{NibblePalette::U, -8, 0}, QueryCase{NibblePalette::U, -128, 8},
        QueryCase{NibblePalette::V, 120, 7}, QueryCase{NibblePalette::V, 7, 0}, QueryCase{NibblePalette::V, 8, 1},
        QueryCase{NibblePalette::V, -9, 15}, QueryCase{NibblePalette::V, -121, 8}));

// Four grey pixels of luma 100 (50 halved), worked by hand: the bottom-right pixel goes to
// colour 12 (112; 11 and 12 tie at the corner 96 and the higher index wins) with error -6,
// which sends -3 left, -2 up-left and -1 up; and so on to the top-left pixel at 42 halved,
// which lands on colour 11 (80).
TEST(Ditherer, SpreadsErrorLeftAndUpAsWorkedByHand)
{
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 2, 2, 100, 0, 0);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 1.0f, 0.0f, 0.0f), 0);
    d.halveLuma();
    uint8_t histogram[16];
    const int cost = d.ditherRect(PixelRect{0, 0, 2, 2}, false, false, histogram, 0, 0, nullptr);
    // The bottom-left pixel is 47 when visited, takes colour 12 with error -9 and sends -2 up. The
    // top-right one is 49, takes 12 with error -7 and sends -4 left. With the -2 from the diagonal
    // this pixel is 50 - 2 - 2 - 4 = 42, which queries 92 and falls into the cell at 80.
    EXPECT_EQ(image.yPlane[image.index(0, 0)], 80);
    EXPECT_EQ(image.yPlane[image.index(1, 0)], 112);
    EXPECT_EQ(image.yPlane[image.index(0, 1)], 112);
    EXPECT_EQ(image.yPlane[image.index(1, 1)], 112);
    EXPECT_EQ(histogram[11], 1);
    EXPECT_EQ(histogram[12], 3);
    // sumY = -6 - 9 - 7 + 2 = -20, sumSqY = 36 + 81 + 49 + 4 = 170: 2 * 400 / 4 + 3 * 170.
    EXPECT_EQ(cost, 710);
}

TEST(Ditherer, ErrorLeavesTheRectangleOnlyThroughOpenEdges)
{
    Vic2 vic2;
    for (int open = 0; open < 4; ++open) {
        // Bit 0 of open opens the left edge and bit 1 the top, so the loop runs through all four
        // combinations, including the fully closed rectangle.
        const bool leftOpen = open & 1, topOpen = open & 2;
        CYuvImage image;
        testsupport::fillImage(image, 6, 5, 100, 20, -20);
        Ditherer d;
        ASSERT_EQ(d.init(&image, &vic2.palette, 1.0f, 1.0f, 1.0f), 0);
        d.halveLuma();
        CYuvImage before;
        before.CopyFrom(image);
        d.ditherRect(PixelRect{2, 2, 4, 4}, leftOpen, topOpen, nullptr, 0, 0, nullptr);
        int reachedChanged = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                if (x >= 2 && x < 4 && y >= 2 && y < 4)
                    continue;
                const int i = image.index(x, y);
                const bool leftColumn = x == 1 && y >= 2 && y < 4;
                const bool topRow = y == 1 && x >= 2 && x < 4;
                const bool corner = x == 1 && y == 1;
                // The outside corner is fed by the diagonal share of the rectangle's top-left
                // pixel alone, and that share crosses both edges, so one open edge is not enough
                // to reach it.
                const bool reachable = (leftOpen && leftColumn) || (topOpen && topRow) || (leftOpen && topOpen && corner);
                if (!reachable) {
                    EXPECT_EQ(image.yPlane[i], before.yPlane[i]) << open << " at " << x << "," << y;
                    EXPECT_EQ(image.uPlane[i], before.uPlane[i]) << open << " at " << x << "," << y;
                } else {
                    reachedChanged += image.yPlane[i] != before.yPlane[i] || image.uPlane[i] != before.uPlane[i];
                }
            }
        if (leftOpen || topOpen) {
            EXPECT_GT(reachedChanged, 0) << open;
        }
    }
}

TEST(Ditherer, ImageEdgesCloseTheRectangleEvenWhenAskedOpen)
{
    Vic2 vic2;
    CYuvImage a, b;
    randomImage(a, 7, 5, 11);
    b.CopyFrom(a);
    Ditherer da, db;
    ASSERT_EQ(da.init(&a, &vic2.palette, 1.0f, 1.0f, 1.0f), 0);
    ASSERT_EQ(db.init(&b, &vic2.palette, 1.0f, 1.0f, 1.0f), 0);
    da.halveLuma();
    db.halveLuma();
    // Error leaving through the left edge would land on the row above's last pixel.
    const int costA = da.ditherRect(PixelRect{0, 0, 7, 5}, true, true, nullptr, 0, 0, nullptr);
    const int costB = db.ditherRect(PixelRect{0, 0, 7, 5}, false, false, nullptr, 0, 0, nullptr);
    EXPECT_EQ(testsupport::planesOf(a), testsupport::planesOf(b));
    EXPECT_EQ(costA, costB);

    // A rectangle at the left edge of a wider image: nothing reaches the row above's end.
    CYuvImage c;
    randomImage(c, 8, 6, 12);
    Ditherer dc;
    ASSERT_EQ(dc.init(&c, &vic2.palette, 1.0f, 1.0f, 1.0f), 0);
    dc.halveLuma();
    CYuvImage before;
    before.CopyFrom(c);
    // Asked open on the left at column 0. The pixel at 0,2 has index 16 in this 8 wide image, so
    // an unchecked step left would write to index 15, which is 7,1; hence the check of columns 4
    // to 7.
    dc.ditherRect(PixelRect{0, 2, 4, 4}, true, false, nullptr, 0, 0, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 8; ++x)
            EXPECT_EQ(c.yPlane[c.index(x, y)], before.yPlane[before.index(x, y)]) << x << "," << y;
}

TEST(Ditherer, CollectingPassStoresTheSortedSubset)
{
    Vic2 vic2;
    const ChipColor& c9 = vic2.palette.colours[9];
    const ChipColor& c2 = vic2.palette.colours[2];
    CYuvImage image;
    testsupport::fillImage(image, 4, 2, 0, 0, 0);
    for (int x = 0; x < 4; ++x) {
        setPixel(image, x, 0, c9.y, c9.u, c9.v);
        setPixel(image, x, 1, x < 3 ? c2.y : c9.y, x < 3 ? c2.u : c9.u, x < 3 ? c2.v : c9.v);
    }
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0, 0, 0), 0);
    d.halveLuma();
    // A count of zero makes the pass start a new subset, and the 0x77 filler would show up if a
    // byte were left unwritten. The scan meets 9 first, in the bottom-right corner, and then 2;
    // sorting puts 2 first and repeats it to fill four bytes.
    vic2.palette.subsetCount = 0;
    std::memset(vic2.palette.subset, 0x77, 4);
    uint8_t histogram[16];
    d.ditherRect(PixelRect{0, 0, 4, 2}, false, false, histogram, 4, 0, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(vic2.palette.subset, vic2.palette.subset + 4), (std::vector<uint8_t>{2, 2, 2, 9}));
    EXPECT_EQ(histogram[9], 5);
    EXPECT_EQ(histogram[2], 3);

    // A palette already holding a subset keeps collecting behind it and is not re-sorted.
    testsupport::fillImage(image, 4, 2, c2.y, c2.u, c2.v);
    d.halveLuma();
    vic2.palette.subset[0] = 9;
    vic2.palette.subsetCount = 1;
    d.ditherRect(PixelRect{0, 0, 4, 2}, false, false, nullptr, 4, 0, nullptr);
    EXPECT_EQ(vic2.palette.subset[0], 9);
    EXPECT_EQ(vic2.palette.subset[1], 2);
}

TEST(Ditherer, OddPaletteLumaLeavesACost)
{
    Vic2 vic2;
    const ChipColor& c4 = vic2.palette.colours[4];   // luma 95: held as 48, compared with 47
    ASSERT_EQ(c4.y, 95);
    CYuvImage image;
    testsupport::fillImage(image, 4, 4, c4.y, c4.u, c4.v);
    Ditherer d;
    // Each pixel has error 48 - 47 = 1, and 1 * 0.8 truncates to 0, so nothing spreads. All 16
    // pixels keep the same error and the cost can be worked out directly.
    ASSERT_EQ(d.init(&image, &vic2.palette, 0.8f, 0.7f, 0.75f), 0);
    d.halveLuma();
    uint8_t histogram[16];
    // sumY = 16, sumSqY = 16: 2 * 256 / 16 + 3 * 16.
    EXPECT_EQ(d.ditherRect(PixelRect{0, 0, 4, 4}, false, false, histogram, 0, 0, nullptr), 80);
    EXPECT_EQ(histogram[4], 16);

    // An even luma leaves nothing.
    const ChipColor& c12 = vic2.palette.colours[12];
    testsupport::fillImage(image, 4, 4, c12.y, c12.u, c12.v);
    // The previous pass left full-scale luma and the picture has been refilled, so it needs
    // halving again. Luma 112 is held as 56 and compared with 112 >> 1 = 56, which gives no error.
    d.halveLuma();
    EXPECT_EQ(d.ditherRect(PixelRect{0, 0, 4, 4}, false, false, histogram, 0, 0, nullptr), 0);
}

TEST(Ditherer, ListRestrictsColoursToTheNearestAllowed)
{
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 3, 1, 0, 0, 0);
    setPixel(image, 0, 0, 100, 0, 0);    // table: 12; of black and white, black is nearer
    setPixel(image, 1, 0, 200, 0, 0);    // white
    setPixel(image, 2, 0, 95, 36, 36);   // colour 4, not allowed either: black
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0, 0, 0), 0);
    d.halveLuma();
    // The table's answer is kept if it is on this list; otherwise the list is searched by distance
    // from the table corner, not from the pixel. Luma 100 is measured from 96, nearer to 0 than to
    // 255, and luma 200 from 208, nearer to 255.
    const uint8_t list[2] = {0, 1};
    uint8_t histogram[16];
    d.ditherRect(PixelRect{0, 0, 3, 1}, false, false, histogram, 0, 2, list);
    EXPECT_EQ(image.yPlane[0], 0);
    EXPECT_EQ(image.yPlane[1], 255);
    EXPECT_EQ(image.yPlane[2], 0);
    EXPECT_EQ(histogram[0], 2);
    EXPECT_EQ(histogram[1], 1);
}

TEST(Ditherer, HistogramSaturatesInsteadOfWrapping)
{
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 16, 16, 0, 0, 0);   // 256 black pixels
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0.8f, 0.7f, 0.75f), 0);
    d.halveLuma();
    uint8_t histogram[16];
    d.ditherRect(PixelRect{0, 0, 16, 16}, false, false, histogram, 0, 0, nullptr);
    // A byte would wrap from 255 to 0 at the 256th pixel and make a colour that fills the cell
    // look unused. An entry of 255 therefore means 255 or more.
    EXPECT_EQ(histogram[0], 255);
}

TEST(Ditherer, SaturatingSpreadKeepsBytesInRange)
{
    // Pure white pixels restricted to black: every error is as large as it gets.
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 8, 8, 255, 127, 127);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 1, 1, 1), 0);
    // White is held as 127 and its error against black is 127, of which 63 goes left. The
    // neighbour would reach 190, which wraps to -66 in a signed byte unless the addition stops at
    // 127.
    d.halveLuma();
    const uint8_t black = 0;
    uint8_t histogram[16];
    const int cost = d.ditherRect(PixelRect{0, 0, 8, 8}, false, false, histogram, 0, 1, &black);
    EXPECT_EQ(histogram[0], 64);
    EXPECT_GT(cost, 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(image.yPlane[i], 0);
}

TEST(Ditherer, CostOfAWholeLargeImageDoesNotOverflow)
{
    Vic2 vic2;
    CYuvImage image;
    testsupport::fillImage(image, 1024, 1024, 255, 127, 127);
    Ditherer d;
    ASSERT_EQ(d.init(&image, &vic2.palette, 0, 0, 0), 0);
    d.halveLuma();
    const uint8_t black = 0;
    // The squared luma errors alone add 3 * 127 * 127 * 1048576, about 5.1e10, far beyond a 32-bit
    // int. A wrapped cost could turn negative and look like an excellent match, so it has to be
    // capped.
    EXPECT_GT(d.ditherRect(PixelRect{0, 0, 1024, 1024}, false, false, nullptr, 0, 1, &black), 0);
}

// The diffusion written out plainly, pixel by pixel, to hold the fast one to.
int referenceDither(CYuvImage& image, const ChipPalette& p, float sy, float su, float sv, PixelRect r, bool leftOpen,
                    bool topOpen, uint8_t* histogram, const std::vector<uint8_t>& list)
{
    // At the image edge there is no neighbour to receive error: one step left of column 0 is the
    // end of the row above, and one step above row 0 lies before the plane.
    if (r.left == 0)
        leftOpen = false;
    if (r.top == 0)
        topOpen = false;
    if (histogram)
        std::memset(histogram, 0, 16);
    auto sat = [](int v) { return v < -128 ? -128 : (v > 127 ? 127 : v); };
    auto add = [&](int8_t* plane, int x, int y, int e) {
        int8_t& q = plane[image.index(x, y)];
        q = int8_t(sat(q + e));
    };
    // Luma is stored in unsigned bytes, but spread error can push a halved value below zero, so
    // the plane has to be read and updated as signed.
    int8_t* yp = reinterpret_cast<int8_t*>(image.yPlane);
    long long sumY = 0, sumU = 0, sumV = 0, sumSqY = 0;
    // Error moves left and up, so the scan runs from bottom right to top left and each share lands
    // on a pixel still to be visited. In another order, error would be added to pixels that
    // already hold their final colour.
    for (int y = r.bottom - 1; y >= r.top; --y)
        for (int x = r.right - 1; x >= r.left; --x) {
            const int i = image.index(x, y);
            const int ly = yp[i], u = image.uPlane[i], v = image.vPlane[i];
            int yq = 2 * ly < 248 ? 2 * ly + 8 : 2 * ly;
            if (yq < 0)
                yq = 0;
            const int uq = u < 120 ? u + 8 : u, vq = v < 120 ? v + 8 : v;
            int colour = p.table[tablePosition(yq, uq, vq)];
            if (!list.empty() && std::find(list.begin(), list.end(), colour) == list.end()) {
                int best = 999999;
                for (int k = int(list.size()) - 1; k >= 0; --k) {
                    const int d = chipDistance(yq & ~15, uq & ~15, vq & ~15, p.colours[list[size_t(k)]]);
                    if (d < best) {
                        best = d;
                        colour = list[size_t(k)];
                    }
                }
            }
            if (histogram && histogram[colour & 15] < 255)
                ++histogram[colour & 15];
            const ChipColor& c = p.colours[colour];
            // Luma error is taken on the halved scale, and the colour's shift rounds down while
            // halveLuma rounds up, so an odd palette luma leaves an error of 1.
            const int eY = ly - (c.y >> 1), eU = u - c.u, eV = v - c.v;
            sumY += eY;
            sumSqY += eY * eY;
            sumU += eU;
            sumV += eV;
            // This writes full-scale luma while unvisited pixels are still halved, so the plane
            // mixes both scales during the scan. The pixel's own values must be read before this
            // point.
            image.yPlane[i] = c.y;
            image.uPlane[i] = c.u;
            image.vPlane[i] = c.v;
            const bool toLeft = x != r.left || leftOpen, toTop = y != r.top || topOpen;
            int8_t* planes[3] = {yp, image.uPlane, image.vPlane};
            // The cast truncates toward zero, so an error of -6 at strength 0.8 becomes -4, and
            // small errors vanish. The fast version has to round the same way for the planes to
            // match exactly.
            const int es[3] = {int(float(eY) * sy), int(float(eU) * su), int(float(eV) * sv)};
            for (int k = 0; k < 3; ++k) {
                const int e = es[k];
                if (toLeft) {
                    // Half the error goes left, a quarter up-left and the remainder of a
                    // three-quarter share up. The shifts round down: -6 splits into -3, -2 and -1,
                    // while 7 splits into 3, 1 and 2 and loses 1. Shares toward a closed edge are
                    // dropped, not redistributed.
                    add(planes[k], x - 1, y, (4 * e) >> 3);
                    if (toTop)
                        add(planes[k], x - 1, y - 1, e >> 2);
                }
                if (toTop)
                    add(planes[k], x, y - 1, e - ((6 * e) >> 3));
            }
        }
    const long long area = (long long)(r.right - r.left) * (r.bottom - r.top);
    // The squared sums penalise a colour shift of the whole rectangle, and sumSqY penalises luma
    // errors that cancel out in the sum. The area divides, so the rectangle must not be empty.
    const long long cost = 2 * (sumV * sumV + sumU * sumU + sumY * sumY) / area + 3 * sumSqY;
    return cost > 2147483647 ? 2147483647 : int(cost);
}

TEST(Ditherer, AgreesWithThePlainDiffusion)
{
    Vic2 vic2;
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        // At least 3 pixels each way, so the rectangle below still holds a pixel after losing up
        // to one row or column on each side.
        const int w = 3 + int(rng() % 20), h = 3 + int(rng() % 12);
        CYuvImage a, b;
        randomImage(a, w, h, unsigned(round));
        // Gives luma of -23..127, including values that error from neighbouring cells would have
        // pushed below zero. The plane is already on the halved scale, so halveLuma must not run
        // in this test.
        for (int i = 0; i < w * h; ++i)   // stored luma as it is after halving, noisy
            a.yPlane[i] = uint8_t(int8_t(int(a.yPlane[i] >> 1) - int(rng() % 24)));
        b.CopyFrom(a);
        const PixelRect r{int(rng() % 2), int(rng() % 2), w - int(rng() % 2), h - int(rng() % 2)};
        const bool leftOpen = rng() % 2, topOpen = rng() % 2;
        const float sy = float(rng() % 101) * 0.01f, su = float(rng() % 101) * 0.01f, sv = float(rng() % 101) * 0.01f;
        std::vector<uint8_t> list;
        // One round in three restricts the colours to a list of one to four entries, which may
        // repeat a colour; the other rounds use the table's answer directly.
        if (round % 3 == 1)
            for (int k = int(rng() % 4); k >= 0; --k)
                list.push_back(uint8_t(rng() % 16));
        Ditherer d;
        ASSERT_EQ(d.init(&a, &vic2.palette, sy, su, sv), 0);
        // Both histograms start uninitialised, so the byte comparison below also requires each
        // version to clear all 16 entries itself.
        uint8_t ha[16], hb[16];
        const int costA = d.ditherRect(r, leftOpen, topOpen, ha, 0, int(list.size()), list.empty() ? nullptr : list.data());
        const int costB = referenceDither(b, vic2.palette, sy, su, sv, r, leftOpen, topOpen, hb, list);
        ASSERT_EQ(costA, costB) << "round " << round;
        ASSERT_EQ(testsupport::planesOf(a), testsupport::planesOf(b)) << "round " << round;
        ASSERT_EQ(std::memcmp(ha, hb, 16), 0) << "round " << round;
    }
}

struct SortCase {
    std::vector<uint8_t> colours;
    int size;
    std::vector<uint8_t> stored;
};

void PrintTo(const SortCase& c, std::ostream* os)
{
    for (uint8_t colour : c.colours)
        *os << int(colour) << " ";
    *os << "into " << c.size;
}

class SortSubset : public testing::TestWithParam<SortCase> {};

// The cell tests build a cache key from the four sorted bytes, so one set of colours must give the
// same bytes in whatever order it was found. Spare room at the front repeats the lowest colour: 5,
// 1, 9 into four bytes gives 1, 1, 5, 9.
TEST_P(SortSubset, SortsAscendingAndRightAligns)
{
    const SortCase& c = GetParam();
    uint8_t field[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    Ditherer::sortSubset(field, c.size, c.colours.data(), int(c.colours.size()));
    EXPECT_EQ(std::vector<uint8_t>(field, field + c.size), c.stored);
    for (int i = c.size; i < 4; ++i)
        EXPECT_EQ(field[i], 0xEE);   // nothing written past the field

    // In place gives the same.
    uint8_t inPlace[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    std::memcpy(inPlace, c.colours.data(), std::min<size_t>(c.colours.size(), 4));
    // Source and destination are the same bytes here, so the colours must be read before
    // right-aligning overwrites them. For 7, 3 into four bytes, the 0xEE in the unused places must
    // not be taken for colours.
    Ditherer::sortSubset(inPlace, c.size, inPlace, int(c.colours.size()));
    EXPECT_EQ(std::vector<uint8_t>(inPlace, inPlace + c.size), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Ditherer, SortSubset,
                         testing::Values(SortCase{{7, 3}, 4, {3, 3, 3, 7}}, SortCase{{9, 2}, 4, {2, 2, 2, 9}},
                                         SortCase{{9, 2, 5, 2}, 4, {2, 2, 5, 9}}, SortCase{{5, 1, 9}, 4, {1, 1, 5, 9}},
                                         SortCase{{5}, 4, {5, 5, 5, 5}}, SortCase{{12, 4, 8, 0}, 4, {0, 4, 8, 12}},
                                         SortCase{{6, 1}, 2, {1, 6}}, SortCase{{3, 2, 1}, 3, {1, 2, 3}}));

} // namespace
