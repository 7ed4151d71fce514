// Color with "Best" ticked: the files it leads to are always legal (every cell within its
// colours, the shared background in every cell of four), and it scores above the plain Color.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "image/DisplayBlur.h"
#include "output/Vic2Writer.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "transform/BlurredPsnr.h"
#include "output/OtherCells.h"
#include "workspace/FileQuality.h"
#include "workspace/Workspace.h"

namespace {

// A picture as photographs go: a lit sphere on a dark ground, a sky of drifting hue, a
// checked patch of fine detail.
void paintScene(CYuvImage& image, int width, int height)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            double luma = fy < 0.4 ? 150 + 80 * fy : 18 + 10 * fx;
            double u = fy < 0.4 ? 40 * std::cos(fx * 3) : 4, v = fy < 0.4 ? -20 + 30 * fx : 2;
            const double dx = fx - 0.6, dy = fy - 0.6, r2 = dx * dx + dy * dy;
            if (r2 < 0.05) {
                luma = 60 + 180 * (1 - r2 / 0.05) * (0.5 - dx);
                u = -30, v = 35;
            }
            if (fx < 0.25 && fy > 0.7)
                luma = ((x / 2 + y / 2) % 2) ? 200 : 40;
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t(std::clamp(int(luma), 0, 255));
            image.uPlane[i] = int8_t(std::clamp(int(u), -128, 127));
            image.vPlane[i] = int8_t(std::clamp(int(v), -128, 127));
        }
}

struct Layout {
    const char* name;
    int cellW;
    int perCell;
    const char* background;   // the "Background" item
    SaveType saveType;
    int rows;                 // of cells; below 25 the picture does not reach the screen's top
};

class BestColour : public testing::TestWithParam<Layout> {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override { ws.initialise({510, 287, 1920, 1080}); }
    Document& doc() { return ws.document(); }
    CYuvImage picture;   // what the tests paint, taken as the source by limit

    // The source picture into the work image, VIC-II chosen, then Color as the layout asks.
    void limit(bool best)
    {
        const Layout& l = GetParam();
        ASSERT_EQ(doc().takeSourcePicture(picture, l.cellW, 8), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ws.chooseItem(ctl::Chip, 3);
        const std::vector<std::string>& items = ws.control(ctl::Background).items;
        ws.chooseItem(ctl::Background, int(std::find(items.begin(), items.end(), l.background) - items.begin()));
        ws.typeText(ctl::PerCell, std::to_string(l.perCell));
        ws.setChecked(ctl::BestColour, best);
        const CommandResult r = ws.press(ctl::Color);
        ASSERT_TRUE(r.done()) << r.message;
        ASSERT_EQ(doc().workAnalysis().state, AnalysisColourLimited);
    }

    // The file Save As writes of the work image shows it pixel for pixel, every cell in at most
    // its colours, the first of four shared by all.
    void expectLegalFile()
    {
        const Layout& l = GetParam();
        const CAnalysisData& grid = doc().workAnalysis();
        SaveSettings settings;
        settings.saveType = l.saveType;
        settings.coloursPerCell = l.perCell;
        settings.loadAddress = -1;
        const auto file = writeVic2(
            Vic2Source{doc().workImage(), grid, doc().clusterSet().fontImage, doc().currentChip()}, settings);
        ASSERT_TRUE(file);
        CYuvImage shown;
        ASSERT_TRUE(filePicture(*file, FileLayout{l.saveType}, doc().currentChip(), grid, shown));
        EXPECT_EQ(cellsShownOtherwise(shown, doc().workImage(), grid), 0);
        const CYuvImage& work = doc().workImage();
        if (std::string(l.background) == "6") {
            EXPECT_EQ(grid.cell(0).colours[0], 6);
        }
        for (int k = 0; k < grid.cellCount(); ++k) {
            const CellStats& cell = grid.cell(k);
            if (l.perCell == 4) {
                ASSERT_EQ(cell.colours[0], grid.cell(0).colours[0]) << "cell " << k;
            }
            std::set<int> used;
            for (int y = k / grid.cols() * 8; y < k / grid.cols() * 8 + 8; ++y)
                for (int x = k % grid.cols() * l.cellW; x < (k % grid.cols() + 1) * l.cellW; ++x) {
                    const int i = work.index(x, y);
                    used.insert(work.yPlane[i] << 16 | uint8_t(work.uPlane[i]) << 8 | uint8_t(work.vPlane[i]));
                }
            ASSERT_LE(int(used.size()), l.perCell) << "cell " << k;
        }
    }

    double score() const
    {
        return blurredPsnr(ws.document().sourceImage(), ws.document().workImage(), 1.0,
                           displayWidenOfCells(GetParam().cellW));
    }
};

TEST_P(BestColour, NoisePicturesGiveLegalFiles)
{
    for (uint32_t seed : {1u, 7u}) {
        ASSERT_TRUE(testsupport::fillNoise(picture, 20 * GetParam().cellW, 8 * GetParam().rows, seed, -60, 60));
        limit(true);
        expectLegalFile();
    }
}

TEST_P(BestColour, AScenePictureGivesALegalFileCloserThanColor)
{
    paintScene(picture, 24 * GetParam().cellW, 8 * GetParam().rows);
    limit(false);
    const double color = score();
    limit(true);
    expectLegalFile();
    const double best = score();
    EXPECT_GT(best, color + 0.5) << "Color " << color << " dB, Best " << best << " dB";
}

// A picture already in the chip's colours, one colour a cell, comes back as it was.
TEST_P(BestColour, APictureOfChipColoursComesBackUnchanged)
{
    const Layout& l = GetParam();
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    const ChipPalette& vic2 = chips[VideoChip::VIC2];
    CYuvImage& source = picture;
    testsupport::fillImage(source, 12 * l.cellW, 8 * l.rows, 0, 0, 0);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            // With a shared colour, a given one must be the colour of every cell that is not its own.
            const int cell = (y / 8) * 12 + x / l.cellW;
            const int c = std::string(l.background) == "6" && cell % 2 ? 6 : (cell * 7) % 16;
            const int i = source.index(x, y);
            source.yPlane[i] = vic2.colours[c].y;
            source.uPlane[i] = vic2.colours[c].u;
            source.vPlane[i] = vic2.colours[c].v;
        }
    limit(true);
    expectLegalFile();
    EXPECT_EQ(testsupport::planesOf(doc().workImage()), testsupport::planesOf(doc().sourceImage()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BestColour,
                         testing::Values(Layout{"KoalaSearchedBackground", 4, 4, "none", SaveType::Koala, 25},
                                         Layout{"KoalaBelowTheTop", 4, 4, "auto", SaveType::Koala, 12},
                                         Layout{"KoalaGivenBackground", 4, 4, "6", SaveType::Koala, 25},
                                         Layout{"KoalaThreeColours", 4, 3, "none", SaveType::Koala, 12},
                                         Layout{"Doodle", 8, 2, "none", SaveType::Doodle, 12}),
                         [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

} // namespace
