// How an import keeps the picture's shape on an output size of other proportions.
#include <gtest/gtest.h>

#include "image/PictureFit.h"

namespace {

struct FitCase {
    const char* what;
    PictureFit fit;
    int width, height;      // the picture
    int cellW, cellH;
    double outPixel;
    int cols, rows;         // the output size in cells
    int cropL, cropR, cropT, cropB;   // the user's crop
    // The plan.
    int wantL, wantR, wantT, wantB;
    int importCols, importRows, padLeft, padTop;
};

TEST(PictureFit, CropCutsEvenlyPadLetterboxesStretchLeavesAlone)
{
    const FitCase cases[] = {
        // A square on the 320 x 200 screen of Koala pixels (4 x 8 cells, each pixel twice as wide).
        {"crop square", PictureFit::Crop, 400, 400, 4, 8, 2.0, 40, 25, 0, 0, 0, 0, 0, 0, 75, 75, 40, 25, 0, 0},
        // A wide picture loses its sides; the user's crop is kept and added to.
        {"crop wide", PictureFit::Crop, 1000, 400, 8, 8, 1.0, 40, 25, 0, 0, 0, 0, 180, 180, 0, 0, 40, 25, 0, 0},
        {"crop after the user's", PictureFit::Crop, 1010, 400, 8, 8, 1.0, 40, 25, 10, 0, 0, 0, 190, 180, 0, 0, 40, 25,
         0, 0},
        // An odd excess: the extra pixel goes from the far side.
        {"crop odd", PictureFit::Crop, 400, 401, 4, 8, 2.0, 40, 25, 0, 0, 0, 0, 0, 0, 75, 76, 40, 25, 0, 0},
        // The VDC's half-wide pixels on its 80 columns: 640 x 200 pixels show 320 x 200.
        {"crop vdc", PictureFit::Crop, 400, 400, 8, 8, 0.5, 80, 25, 0, 0, 0, 0, 0, 0, 75, 75, 80, 25, 0, 0},
        // Pad: a square fills 25 rows and 25 columns of hires cells, centred.
        {"pad square", PictureFit::Pad, 400, 400, 8, 8, 1.0, 40, 25, 0, 0, 0, 0, 0, 0, 0, 0, 25, 25, 7, 0},
        {"pad wide", PictureFit::Pad, 1600, 400, 4, 8, 2.0, 40, 25, 0, 0, 0, 0, 0, 0, 0, 0, 40, 10, 0, 7},
        // Already of the output's proportions: nothing to cut or pad.
        {"crop exact", PictureFit::Crop, 320, 200, 8, 8, 1.0, 40, 25, 0, 0, 0, 0, 0, 0, 0, 0, 40, 25, 0, 0},
        {"pad exact", PictureFit::Pad, 320, 200, 8, 8, 1.0, 40, 25, 0, 0, 0, 0, 0, 0, 0, 0, 40, 25, 0, 0},
        {"stretch", PictureFit::Stretch, 400, 400, 4, 8, 2.0, 40, 25, 0, 0, 0, 0, 0, 0, 0, 0, 40, 25, 0, 0},
        // An output that follows the picture keeps its shape by itself.
        {"follows", PictureFit::Crop, 400, 400, 4, 8, 2.0, 0, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0, 0},
    };
    for (const FitCase& c : cases) {
        ImportSettings s;
        s.fit = c.fit;
        s.cellWidth = c.cellW;
        s.cellHeight = c.cellH;
        s.outPixel = c.outPixel;
        s.outCols = c.cols;
        s.outRows = c.rows;
        s.cropLeft = c.cropL;
        s.cropRight = c.cropR;
        s.cropTop = c.cropT;
        s.cropBottom = c.cropB;
        const FitPlan plan = planFit(s, c.width, c.height);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plan.settings.cropLeft, c.wantL);
        EXPECT_EQ(plan.settings.cropRight, c.wantR);
        EXPECT_EQ(plan.settings.cropTop, c.wantT);
        EXPECT_EQ(plan.settings.cropBottom, c.wantB);
        EXPECT_EQ(plan.settings.outCols, c.importCols);
        EXPECT_EQ(plan.settings.outRows, c.importRows);
        EXPECT_EQ(plan.padLeft, c.padLeft);
        EXPECT_EQ(plan.padTop, c.padTop);
        const bool padded = c.fit == PictureFit::Pad && c.cols > 0;
        EXPECT_EQ(plan.outCols, padded ? c.cols : 0);
        EXPECT_EQ(plan.outRows, padded ? c.rows : 0);
    }
}

} // namespace
