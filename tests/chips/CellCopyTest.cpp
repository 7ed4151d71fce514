#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "chips/CellCopy.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

struct Pixel {
    int y, u, v;
    bool operator==(const Pixel&) const = default;
};

void PrintTo(const Pixel& p, std::ostream* os) { *os << "{" << p.y << ", " << p.u << ", " << p.v << "}"; }

Pixel at(const CYuvImage& image, int x, int y)
{
    const int i = image.index(x, y);
    return Pixel{int8_t(image.yPlane[i]), image.uPlane[i], image.vPlane[i]};
}

void put(CYuvImage& image, int x, int y, Pixel p)
{
    const int i = image.index(x, y);
    image.yPlane[i] = uint8_t(int8_t(p.y));
    image.uPlane[i] = int8_t(p.u);
    image.vPlane[i] = int8_t(p.v);
}

// A 2 x 2 cell at (1, 1) of a 3 x 3 cell image, with error left in its border.
void cellWithBorder(CYuvImage& cell)
{
    testsupport::fillImage(cell, 3, 3, 0, 0, 0);
    put(cell, 0, 0, {-16, 8, -8});
    put(cell, 1, 0, {20, 12, -12});
    put(cell, 2, 0, {-7, -12, 12});
    put(cell, 0, 1, {40, 30, -30});
    put(cell, 0, 2, {-9, -31, 31});
    put(cell, 1, 1, {10, 1, -1});
    put(cell, 2, 1, {20, 2, -2});
    put(cell, 1, 2, {30, 3, -3});
    put(cell, 2, 2, {40, 4, -4});
}

TEST(CopyCell, CopiesTheCellAndAddsItsBorderErrorShifted)
{
    CYuvImage cell, picture;
    cellWithBorder(cell);
    testsupport::fillImage(picture, 5, 5, 50, 100, -100);
    EXPECT_EQ(copyCell(picture, cell, PixelRect{1, 1, 3, 3}, 2, 2, 1, 2, 0, -1), 4);
    EXPECT_EQ(at(picture, 2, 2), (Pixel{10, 1, -1}));
    EXPECT_EQ(at(picture, 3, 3), (Pixel{40, 4, -4}));
    // Left column: Y error halved, U and V whole and saturated.
    EXPECT_EQ(at(picture, 1, 2), (Pixel{70, 127, -128}));
    EXPECT_EQ(at(picture, 1, 3), (Pixel{45, 69, -69}));
    // Row above with the corner: Y error quartered (arithmetic shift), no U or V.
    EXPECT_EQ(at(picture, 1, 1), (Pixel{46, 100, -100}));
    EXPECT_EQ(at(picture, 2, 1), (Pixel{55, 100, -100}));
    EXPECT_EQ(at(picture, 3, 1), (Pixel{48, 100, -100}));
    // Nothing else moves.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (y == 0 || x == 0 || x == 4 || y == 4) {
                EXPECT_EQ(at(picture, x, y), (Pixel{50, 100, -100})) << x << "," << y;
            }
}

TEST(CopyCell, AtTheLeftEdgeTheRowAboveHasNoCorner)
{
    CYuvImage cell, picture;
    cellWithBorder(cell);
    testsupport::fillImage(picture, 4, 4, 50, 0, 0);
    EXPECT_EQ(copyCell(picture, cell, PixelRect{1, 1, 3, 3}, 0, 1, 1, 2, 3, 3), 4);
    EXPECT_EQ(at(picture, 0, 0), (Pixel{55, 1, -2}));
    EXPECT_EQ(at(picture, 1, 0), (Pixel{48, -2, 1}));
    EXPECT_EQ(at(picture, 2, 0), (Pixel{50, 0, 0}));
    EXPECT_EQ(at(picture, 0, 1), (Pixel{10, 1, -1}));

    // At the top edge nothing is added above.
    CYuvImage top;
    testsupport::fillImage(top, 4, 4, 50, 0, 0);
    EXPECT_EQ(copyCell(top, cell, PixelRect{1, 1, 3, 3}, 1, 0, 0, 0, 0, 0), 4);
    EXPECT_EQ(at(top, 0, 0), (Pixel{90, 30, -30}));
    EXPECT_EQ(at(top, 0, 1), (Pixel{41, -31, 31}));
    EXPECT_EQ(at(top, 0, 2), (Pixel{50, 0, 0}));
}

// A rectangle at the source's left edge has no corner pixel above-left of it: only the row
// above the rectangle itself reaches the destination, even when the point has a column to
// its left. (The pixel before the row above is the end of the row before it.)
TEST(CopyCell, WithoutASourceColumnLeftTheCornerIsNotAdded)
{
    CYuvImage source, picture;
    testsupport::fillImage(source, 3, 3, 0, 0, 0);
    put(source, 2, 0, {33, 22, -22});   // what a corner read one pixel early would find
    put(source, 0, 1, {8, 4, -4});
    put(source, 1, 1, {12, 6, -6});
    testsupport::fillImage(picture, 4, 4, 50, 0, 0);
    EXPECT_EQ(copyCell(picture, source, PixelRect{0, 2, 2, 3}, 1, 1, -1, 2, -1, 1), 2);
    EXPECT_EQ(at(picture, 0, 0), (Pixel{50, 0, 0}));
    EXPECT_EQ(at(picture, 1, 0), (Pixel{52, 2, -2}));
    EXPECT_EQ(at(picture, 2, 0), (Pixel{53, 3, -3}));
    EXPECT_EQ(at(picture, 0, 1), (Pixel{50, 0, 0}));
}

TEST(CopyCell, NegativeShiftsCopyOnly)
{
    CYuvImage cell, picture;
    cellWithBorder(cell);
    testsupport::fillImage(picture, 4, 4, 50, 0, 0);
    EXPECT_EQ(copyCell(picture, cell, PixelRect{1, 1, 3, 3}, 1, 1, -1, -1, -1, -1), 4);
    EXPECT_EQ(at(picture, 0, 1), (Pixel{50, 0, 0}));
    EXPECT_EQ(at(picture, 1, 0), (Pixel{50, 0, 0}));
    EXPECT_EQ(at(picture, 0, 0), (Pixel{50, 0, 0}));
    // A rectangle at the source's own edges is fine without shifts.
    EXPECT_EQ(copyCell(picture, cell, PixelRect{0, 0, 3, 3}, 1, 1, -1, -1, -1, -1), 9);
    EXPECT_EQ(at(picture, 1, 1), (Pixel{-16, 8, -8}));
}

struct RefusedCase {
    const char* what;
    PixelRect rect;
    int destX, destY;
    int yLeft, yTop, uvLeft, uvTop;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class CopyCellRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(CopyCellRefuses, WithoutTouchingTheDestination)
{
    const RefusedCase& c = GetParam();
    CYuvImage cell, picture;
    cellWithBorder(cell);
    testsupport::fillImage(picture, 5, 5, 50, 7, -7);
    EXPECT_EQ(copyCell(picture, cell, c.rect, c.destX, c.destY, c.yLeft, c.yTop, c.uvLeft, c.uvTop), 0) << c.what;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(at(picture, x, y), (Pixel{50, 7, -7})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    CopyCell, CopyCellRefuses,
    testing::Values(RefusedCase{"empty", {1, 1, 1, 3}, 1, 1, -1, -1, -1, -1},
                    RefusedCase{"inverted", {2, 2, 1, 1}, 1, 1, -1, -1, -1, -1},
                    RefusedCase{"past the source", {1, 1, 4, 3}, 1, 1, -1, -1, -1, -1},
                    RefusedCase{"before the source", {-1, 1, 2, 3}, 1, 1, -1, -1, -1, -1},
                    RefusedCase{"past the destination", {1, 1, 3, 3}, 4, 1, -1, -1, -1, -1},
                    RefusedCase{"negative point", {1, 1, 3, 3}, -1, 1, -1, -1, -1, -1},
                    RefusedCase{"no column left of the rectangle", {0, 1, 2, 3}, 1, 1, 0, -1, -1, -1},
                    RefusedCase{"no column left for U and V", {0, 1, 2, 3}, 1, 1, -1, -1, 2, -1},
                    RefusedCase{"no row above the rectangle", {1, 0, 3, 2}, 1, 1, -1, 1, -1, -1},
                    RefusedCase{"no row above for U and V", {1, 0, 3, 2}, 1, 1, -1, -1, -1, 0}));

TEST(CopyCell, AbsentImagesAreRefused)
{
    CYuvImage cell, empty;
    cellWithBorder(cell);
    EXPECT_EQ(copyCell(empty, cell, PixelRect{1, 1, 3, 3}, 0, 0, -1, -1, -1, -1), 0);
    EXPECT_EQ(copyCell(cell, empty, PixelRect{0, 0, 1, 1}, 0, 0, -1, -1, -1, -1), 0);
}

TEST(ClearBorder, ZeroesTheRowAboveAndTheColumnLeft)
{
    CYuvImage image;
    for (int mode = 0; mode < 4; ++mode) {
        const bool top = mode & 1, left = mode & 2;
        testsupport::fillImage(image, 4, 4, 9, 9, 9);
        clearBorder(image, PixelRect{1, 1, 3, 3}, top, left);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool inTop = top && y == 0 && x >= 1 && x <= 2;
                const bool inLeft = left && x == 0 && y >= 1 && y <= 2;
                const bool corner = top && left && x == 0 && y == 0;
                const Pixel expected = inTop || inLeft || corner ? Pixel{0, 0, 0} : Pixel{9, 9, 9};
                EXPECT_EQ(at(image, x, y), expected) << mode << " at " << x << "," << y;
            }
    }
    // A rectangle at the image's top-left has no border to clear.
    testsupport::fillImage(image, 4, 4, 9, 9, 9);
    clearBorder(image, PixelRect{0, 0, 2, 2}, true, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.yPlane[i], 9);
}

} // namespace
