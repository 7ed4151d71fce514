#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/AnalysisReport.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kOutline = 0, kRemove = 2;                       // "Select Show"
constexpr int kNone = 0, kAllCells = 1, kNearest = 2, kFarthest = 3;   // "Item shows"
constexpr int kAreaCell = 0, kAreaCluster = 5;                 // "Select Area"

// A work image of 4 x 3 cells of 4 x 4 pixels, each cell one colour: grey of luma
// 20 * (1 + col + 4 * row), except cell [1,1], luma 120 with U 20 and V -10. Its view is the
// picture itself, 16 x 12.
class ClusterSelection : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override
    {
        ws.initialise({510, 287, 1920, 1080});
        ws.window().setYourPixel(1.0);
        CYuvImage source;
        testsupport::fillImage(source, 16, 12, 0, 0, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const int col = x / 4, row = y / 4, i = source.index(x, y);
                source.yPlane[i] = uint8_t(20 * (1 + col + 4 * row));
                if (col == 1 && row == 1) {
                    source.uPlane[i] = 20;
                    source.vPlane[i] = -10;
                }
            }
        ASSERT_EQ(ws.document().takeSourcePicture(source, 4, 4), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ASSERT_TRUE(ws.document().workComplete());
        ASSERT_EQ(ws.window().workView().width(), 16);
        ASSERT_EQ(ws.window().workView().height(), 12);
        ui.messages.clear();
    }

    CClusterSet& set() { return ws.document().editClusterSet(); }
    CAnalysisData& analysis() { return ws.document().editWorkAnalysis(); }
    bool shown(int k) { return (set().clusters[k].flags & clusterflag::Shown) != 0; }

    // Cluster 0: cells 0, 1 and 2 (luma 20, 40, 60) around a centre of luma 45, so that cell
    // [1,0] is the nearest member (80 below the centre's sum) and [0,0] the farthest (400).
    void makeCluster0()
    {
        ASSERT_EQ(set().NewCluster(ClusterVector{720, 0, 0, 0, 0, 0}, 0), 0);
        ASSERT_EQ(set().AddCell(1, 0, nullptr), 2);
        ASSERT_EQ(set().AddCell(2, 0, nullptr), 3);
        set().clusters[0].dcEnergy = 720;
        set().clusters[0].totalEnergy = 800;
    }
    // Cluster 1: cell [3,2] alone, as it is.
    void makeCluster1()
    {
        const CellStats& c = analysis().cell(11);
        ASSERT_EQ(set().NewCluster(ClusterVector{float(c.y.sum), 0, 0, 0, 0, 0}, 11), 1);
    }

    // A click at x, y of the 16 x 12 area of the grid, on the 18 x 14 picture as shown.
    void clickArea(int x, int y) { ws.clusters().clickWorkPicture(x, y + 1, 18, 14); }
    // A click on the centre of a cell.
    void clickCell(int col, int row) { clickArea(col * 4 + 2, row * 4 + 2); }

    // Which cells the work view shows black ("Remove" marks), row by row as 0 and 1.
    std::string blackCells()
    {
        std::string s;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                uint8_t r, g, b;
                ws.window().workView().pixel(col * 4 + 1, row * 4 + 2, r, g, b);
                s += r == 0 && g == 0 && b == 0 ? '1' : '0';
            }
            s += row < 2 ? "/" : "";
        }
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// A click with each "Select Area": the report and the marked cells.

struct AreaCase {
    int area;
    int col, row;
    const char* text;
    const char* marked;   // the cells "Remove" blackens
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << "area " << c.area << " at [" << c.col << "," << c.row << "]"; }

class AreaClick : public ClusterSelection, public testing::WithParamInterface<AreaCase> {};

TEST_P(AreaClick, ReportsTheAreaAndMarksIt)
{
    const AreaCase& c = GetParam();
    ws.chooseItem(ctl::SelectShow, kRemove);
    ws.chooseItem(ctl::SelectArea, c.area);
    clickCell(c.col, c.row);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Analysis data");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages[0].text, c.text);
    EXPECT_EQ(blackCells(), c.marked);
}

// The numbers, by hand: a cell holds 16 pixels. Cell [1,1]: chroma of (120, 20, -10) is
// trunc(135.42 - 85) = 50, its deviation (1.8 * sqrt(500) - 50)^2 = 9.75^2 per pixel; hue
// -20 - atan2(20, -10) = -136.57 + 360; DC 1920 + 0.75 * (320 + 160) = 2280 over 16.
// Column 1 (luma 40, 120, 200): RMS sqrt((40^2 + 120^2 + 200^2) / 3), deviation 80 two times
// in three; U 20 on a third of the pixels: mean 6.67, deviation sqrt((2 * 6.67^2 + 13.33^2) / 3).
// Novette [1,1] is cells [1,1] and [2,1] (four columns cut 1, 2, 1). A novette of one cell
// reports DC and AC as a cell does, from a region's energies, which are 0.
INSTANTIATE_TEST_SUITE_P(
    Areas, AreaClick,
    testing::Values(
        AreaCase{0, 1, 1,
                 "Cell [1,1] Size: 1x1(mb) = 4x4(pix) = 16 pixels\r\n"
                 " Luma Min 120, Max 120, Mean 120.00, RMS 120.00, Variance 0.00\r\n"
                 " Navy(U) Min 20, Max 20, Mean 20.00, RMS 20.00, Variance 0.00\r\n"
                 " Crimson(V) Min -10, Max -10, Mean -10.00, RMS 10.00, Variance 0.00\r\n"
                 " Pixels with color: 16\r\n"
                 " Chroma Min 50, Max 50, Mean 50.00, RMS 50.00, Variance 9.75\r\n"
                 " Average Hue: 223.4\t DC Value: 142.5\t AC Value: 0.0\r\n"
                 "Colors: 255[x0], 255[x0]",
                 "0000/0100/0000"},
        AreaCase{1, 1, 1,
                 "Column 1 Size: 1x3(mb) = 4x12(pix) = 48 pixels\r\n"
                 " Luma Min 40, Max 200, Mean 120.00, RMS 136.63, Variance 65.32\r\n"
                 " Navy(U) Min 0, Max 20, Mean 6.67, RMS 11.55, Variance 9.43\r\n"
                 " Crimson(V) Min -10, Max 0, Mean -3.33, RMS 5.77, Variance 4.71\r\n"
                 " Pixels with color: 16\r\n"
                 " Chroma Min 0, Max 50, Mean 16.67, RMS 28.87, Variance 19.25\r\n"
                 " Average Hue: 223.4\t\r\n",
                 "0100/0100/0100"},
        AreaCase{1, 3, 0,
                 "Column 3 Size: 1x3(mb) = 4x12(pix) = 48 pixels\r\n"
                 " Luma Min 80, Max 240, Mean 160.00, RMS 172.82, Variance 65.32\r\n"
                 " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                 " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                 " Pixels with color: 0\r\n",
                 "0001/0001/0001"},
        AreaCase{2, 0, 2,
                 "Row 2 Size: 4x1(mb) = 16x4(pix) = 64 pixels\r\n"
                 " Luma Min 180, Max 240, Mean 210.00, RMS 211.19, Variance 22.36\r\n"
                 " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                 " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                 " Pixels with color: 0\r\n",
                 "0000/0000/1111"},
        AreaCase{3, 2, 1,
                 "Novette [1,1] Size: 2x1(mb) = 8x4(pix) = 32 pixels\r\n"
                 " Luma Min 120, Max 140, Mean 130.00, RMS 130.38, Variance 10.00\r\n"
                 " Navy(U) Min 0, Max 20, Mean 10.00, RMS 14.14, Variance 10.00\r\n"
                 " Crimson(V) Min -10, Max 0, Mean -5.00, RMS 7.07, Variance 5.00\r\n"
                 " Pixels with color: 16\r\n"
                 " Chroma Min 0, Max 50, Mean 25.00, RMS 35.36, Variance 20.71\r\n"
                 " Average Hue: 223.4\t\r\n",
                 "0000/0110/0000"},
        AreaCase{3, 3, 2,
                 "Novette [2,2] Size: 1x1(mb) = 4x4(pix) = 16 pixels\r\n"
                 " Luma Min 240, Max 240, Mean 240.00, RMS 240.00, Variance 0.00\r\n"
                 " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                 " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                 " Pixels with color: 0\r\n"
                 " DC Value: 0.0\t AC Value: 0.0\r\n",
                 "0000/0000/0001"},
        AreaCase{4, 0, 0,
                 "All Size: 4x3(mb) = 16x12(pix) = 192 pixels\r\n"
                 " Luma Min 20, Max 240, Mean 130.00, RMS 147.20, Variance 69.04\r\n"
                 " Navy(U) Min 0, Max 20, Mean 1.67, RMS 5.77, Variance 5.53\r\n"
                 " Crimson(V) Min -10, Max 0, Mean -0.83, RMS 2.89, Variance 2.76\r\n"
                 " Pixels with color: 16\r\n"
                 " Chroma Min 0, Max 50, Mean 4.17, RMS 14.43, Variance 11.15\r\n"
                 " Average Hue: 223.4\t\r\n",
                 "1111/1111/1111"}));

TEST_F(ClusterSelection, CellOfAClusterNamesItsClusterAndItsColours)
{
    makeCluster0();
    CellStats& cell = analysis().cell(1);
    cell.colours[0] = 1;
    cell.colours[1] = 15;
    cell.colours[2] = 255;
    cell.colourCounts[1] = 10;
    cell.colourCounts[15] = 6;
    ws.setControlText(ctl::PerCell, "3");
    clickCell(1, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cell [1,0] Size: 1x1(mb) = 4x4(pix) = 16 pixels\r\n"
                                   " Luma Min 40, Max 40, Mean 40.00, RMS 40.00, Variance 0.00\r\n"
                                   " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                                   " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                                   " Pixels with color: 0\r\n"
                                   " DC Value: 40.0\t AC Value: 0.0\r\n"
                                   "Member of cluster 0 (1 of 3)\r\n"
                                   "Colors: 1[x10], 15[x6], 255[x0]");

    // A character of the old font counts the old font's members.
    cell.flags |= clusterflag::OldCharacter;
    ASSERT_EQ(ws.document().oldFont().clusterCount, 0);
    clickCell(1, 0);
    EXPECT_NE(ui.lastMessage().find("Member of old cluster 0 (1 of 0)\r\n"), std::string::npos) << ui.lastMessage();
}

// ---------------------------------------------------------------------------------------------
// The edges of the picture area and the "Cluster" area.

struct EdgeCase {
    int x, y;
    bool reported;
    const char* cell;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.x << ", " << c.y; }

class ClickEdge : public ClusterSelection, public testing::WithParamInterface<EdgeCase> {};

TEST_P(ClickEdge, OnlyPointsOfTheGridAreReported)
{
    const EdgeCase& c = GetParam();
    clickArea(c.x, c.y);
    ASSERT_EQ(ui.messages.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_EQ(ui.lastMessage().rfind(c.cell, 0), 0u) << ui.lastMessage();
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ClickEdge,
                         testing::Values(EdgeCase{0, 0, true, "Cell [0,0] "}, EdgeCase{15, 11, true, "Cell [3,2] "},
                                         EdgeCase{16, 5, false, ""}, EdgeCase{5, 12, false, ""},
                                         EdgeCase{-1, 5, false, ""}, EdgeCase{5, 13, false, ""}));

TEST_F(ClusterSelection, ThePictureAsShownLosesItsFrameBeforeTheGrid)
{
    // An 18 x 14 picture is a 16 x 12 area one pixel down: its row 12 is the area's last row,
    // its column 16 the area's right edge.
    ws.clusters().clickWorkPicture(15, 12, 18, 14);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.lastMessage().rfind("Cell [3,2] ", 0), 0u);
    ws.clusters().clickWorkPicture(16, 1, 18, 14);
    ws.clusters().clickWorkPicture(3, 0, 18, 14);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(ClusterSelection, ClusterAreaShowsTheCellsClusterOrSaysWhyNot)
{
    makeCluster0();
    ws.chooseItem(ctl::SelectArea, kAreaCluster);
    clickCell(3, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cell is not a member of any cluster.");
    EXPECT_EQ(ui.messages[0].caption, "Analysis data");
    EXPECT_FALSE(ui.clusterWindowVisible);

    clickCell(2, 0);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.clusterWindowVisible);
    EXPECT_EQ(ui.clusterCaption, "Cluster 0 Analysis");
    EXPECT_TRUE(shown(0));

    // A member mark naming no cluster of the set.
    analysis().cell(2).cluster = 7;
    clickCell(2, 0);
    EXPECT_EQ(ui.lastMessage(), "Invalid specification of cluster 7!");
    EXPECT_FALSE(shown(0));
}

// ---------------------------------------------------------------------------------------------
// The cluster window, by "Item shows".

struct ShowsCase {
    int mode;
    const char* text;
    const char* marked;
};

void PrintTo(const ShowsCase& c, std::ostream* os) { *os << "item shows " << c.mode; }

class ItemShows : public ClusterSelection, public testing::WithParamInterface<ShowsCase> {};

TEST_P(ItemShows, MarksTheMembersAndDescribesTheCluster)
{
    const ShowsCase& c = GetParam();
    makeCluster0();
    set().clusters[0].flags |= clusterflag::OldCharacter | (5u << 6);
    ws.chooseItem(ctl::SelectShow, kRemove);
    ws.chooseItem(ctl::ItemShows, c.mode);
    ws.clusters().ShowCluster(0, false);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(ui.clusterWindowVisible);
    EXPECT_TRUE(ws.window().clusterWindowVisible());
    EXPECT_EQ(ui.clusterCaption, "Cluster 0 Analysis");
    EXPECT_EQ(ws.window().clusterWindowCaption(), "Cluster 0 Analysis");
    EXPECT_EQ(ui.clusterText, c.text);
    EXPECT_EQ(ws.window().clusterWindowText(), c.text);
    EXPECT_EQ(blackCells(), c.marked);
}

// The report copies a member's record and puts a vector's DC values into its sums: the
// nearest member's difference -80 and the farthest's -400 land in the unsigned luma sum as
// 65456 and 65136 (means 4091 and 4071); "All cells" takes the centre, 720, and the cluster's
// energies (720 and 800). RANGE 400 / 16; DISTORTION 3 * |(-80 - 400) / 2|.
INSTANTIATE_TEST_SUITE_P(
    Modes, ItemShows,
    testing::Values(ShowsCase{kAllCells,
                              "3 cells; Each Size: 1x1(mb) = 4x4(pix) = 16 pixels\r\n"
                              " Luma Min 40, Max 40, Mean 45.00, RMS 40.00, Variance 0.00\r\n"
                              " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                              " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                              " Pixels with color: 0\r\n"
                              " DC Value: 45.0\t AC Value: 5.0\r\n"
                              " RANGE: 25.00, DISTORTION: 720.00\tOld Font: 5",
                              "1110/0000/0000"},
                    ShowsCase{kNearest,
                              "Nearest Cell [1,0] Size: 1x1(mb) = 4x4(pix) = 16 pixels\r\n"
                              " Luma Min 40, Max 40, Mean 4091.00, RMS 40.00, Variance 0.00\r\n"
                              " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                              " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                              " Pixels with color: 0\r\n"
                              " DC Value: 40.0\t AC Value: 0.0\r\n"
                              " RANGE: 25.00, DISTORTION: 720.00\tOld Font: 5",
                              "0100/0000/0000"},
                    ShowsCase{kFarthest,
                              "Farthest Cell [0,0] Size: 1x1(mb) = 4x4(pix) = 16 pixels\r\n"
                              " Luma Min 20, Max 20, Mean 4071.00, RMS 20.00, Variance 0.00\r\n"
                              " Navy(U) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                              " Crimson(V) Min 0, Max 0, Mean 0.00, RMS 0.00, Variance 0.00\r\n"
                              " Pixels with color: 0\r\n"
                              " DC Value: 20.0\t AC Value: 0.0\r\n"
                              " RANGE: 25.00, DISTORTION: 720.00\tOld Font: 5",
                              "1000/0000/0000"}));

TEST_F(ClusterSelection, NoneOrAnEmptyClusterMarksNothingAndHidesTheWindow)
{
    makeCluster0();
    ws.chooseItem(ctl::SelectShow, kRemove);
    ws.clusters().ShowCluster(0, false);
    ASSERT_TRUE(ui.clusterWindowVisible);
    ws.chooseItem(ctl::ItemShows, kNone);   // shows cluster 0 again: hidden, marks gone
    EXPECT_FALSE(ui.clusterWindowVisible);
    EXPECT_FALSE(ws.window().clusterWindowVisible());
    EXPECT_EQ(blackCells(), "0000/0000/0000");
    EXPECT_TRUE(shown(0));

    ws.chooseItem(ctl::ItemShows, kAllCells);
    ASSERT_TRUE(ui.clusterWindowVisible);
    ASSERT_EQ(set().NewCluster(ClusterVector{}, -1), 1);
    ws.clusters().ShowCluster(1, false);
    EXPECT_FALSE(ui.clusterWindowVisible);
}

TEST_F(ClusterSelection, ShowClusterRefusesWhatIsNoCluster)
{
    makeCluster0();
    for (int k : {-1, 1}) {
        ws.clusters().ShowCluster(k, true);
        EXPECT_FALSE(ui.clusterWindowVisible) << k;
    }
    analysis().state = AnalysisFirstPass;
    ws.clusters().ShowCluster(0, false);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(ui.clusterWindowVisible);
}

// ---------------------------------------------------------------------------------------------
// The list.

TEST_F(ClusterSelection, RowsAreFoundByTheirItemData)
{
    makeCluster0();
    makeCluster1();
    ws.window().setClusterListRows({{1, 0}, {0, 0}});
    ws.clusters().RefreshListItem(0);
    EXPECT_EQ(ws.window().clusterListRows()[1].matches, 3);
    EXPECT_EQ(ws.window().clusterListRows()[0].matches, 0);

    ws.clusters().clusterRowSelected(0, true);
    EXPECT_FALSE(ws.window().clusterListRows()[0].selected);
    EXPECT_TRUE(ws.window().clusterListRows()[1].selected);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(ui.clusterCaption, "Cluster 0 Analysis");
}

TEST_F(ClusterSelection, SelectingAndDeselectingRowsShowsAndErasesTheirClusters)
{
    makeCluster0();
    makeCluster1();
    ws.clusters().AddListItem(0);
    ws.clusters().AddListItem(1);
    ws.chooseItem(ctl::SelectShow, kRemove);
    ws.chooseItem(ctl::ItemShows, kNearest);

    ws.clusters().clusterRowSelected(1, true);
    ws.clusters().clusterRowSelected(0, true);
    EXPECT_EQ(ui.traces, (std::vector<std::string>{"Show cluster 1.\r\n", "Show cluster 0.\r\n"}));
    EXPECT_EQ(blackCells(), "0100/0000/0001");
    EXPECT_EQ(ui.clusterCaption, "Cluster 0 Analysis");

    // Erasing one shows the others again, from the last down.
    ws.clusters().clusterRowSelected(0, false);
    EXPECT_EQ(ui.traces.back(), "Erase cluster 0\r\n");
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_EQ(blackCells(), "0000/0000/0001");
    EXPECT_EQ(ui.clusterCaption, "Cluster 1 Analysis");

    // A row that did not change, or whose cluster's shown flag already agrees, says nothing.
    ws.clusters().clusterRowSelected(1, true);
    set().clusters[0].flags |= clusterflag::Shown;
    ws.clusters().clusterRowSelected(0, true);
    EXPECT_EQ(ui.traces.size(), 3u);
}

TEST_F(ClusterSelection, ListNotificationsAreIgnoredWhileTheListIsFilledOrForNoCluster)
{
    makeCluster0();
    ws.window().setClusterListRows({{0, 3}, {5, 1}});
    ws.window().setListUpdating(true);
    ws.clusters().clusterRowSelected(0, true);
    EXPECT_TRUE(ws.window().clusterListRows()[0].selected);   // the row is as the list shows it
    EXPECT_FALSE(shown(0));
    ws.window().setListUpdating(false);
    ws.clusters().clusterRowSelected(5, true);
    EXPECT_TRUE(ui.traces.empty());
    EXPECT_FALSE(ui.clusterWindowVisible);

    // Without a work view nothing is shown either.
    ws.window().releaseWorkViews();
    ws.clusters().clusterRowSelected(0, false);
    ws.clusters().clusterRowSelected(0, true);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(ui.traces.empty());
}

TEST_F(ClusterSelection, AClickClearsEveryShownFlagAndDeselectsEveryRow)
{
    makeCluster0();
    makeCluster1();
    ws.clusters().AddListItem(0);
    ws.clusters().AddListItem(1);
    ws.clusters().clusterRowSelected(0, true);
    ws.clusters().clusterRowSelected(1, true);
    const int changes = ui.clusterListChanges;
    clickArea(16, 0);   // on the edge: no report, yet the selection goes
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    for (const ClusterListRow& row : ws.window().clusterListRows())
        EXPECT_FALSE(row.selected) << row.cluster;
    EXPECT_GT(ui.clusterListChanges, changes);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ClusterSelection, SelectAllShowsAndSelectsEveryListedCluster)
{
    makeCluster0();
    makeCluster1();
    ASSERT_EQ(set().NewCluster(ClusterVector{}, 5), 2);
    ws.window().setClusterListRows({{1, 1}, {0, 3}});   // cluster 2 has no row
    ws.chooseItem(ctl::SelectShow, kRemove);
    ASSERT_TRUE(ws.press(ctl::SelectAllInList).done());
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(ws.window().clusterListRows()[0].selected);
    EXPECT_TRUE(ws.window().clusterListRows()[1].selected);
    EXPECT_EQ(blackCells(), "1110/0000/0001");
    EXPECT_EQ(ui.clusterCaption, "Cluster 0 Analysis");   // the last one shown
    EXPECT_TRUE(ui.traces.empty());

    // Without a work view it does nothing.
    clickArea(-1, -1);
    ws.window().releaseWorkViews();
    ws.press(ctl::SelectAllInList);
    EXPECT_FALSE(shown(0));
}

TEST_F(ClusterSelection, ClearDeletesTheListTheWindowTheMarksAndEveryCluster)
{
    makeCluster0();
    ws.clusters().AddListItem(0);
    ws.chooseItem(ctl::SelectShow, kRemove);
    ws.clusters().ShowCluster(0, true);
    ASSERT_EQ(blackCells(), "1110/0000/0000");
    ASSERT_TRUE(ws.press(ctl::ClearList).done());
    EXPECT_TRUE(ws.window().clusterListRows().empty());
    EXPECT_FALSE(ui.clusterWindowVisible);
    EXPECT_EQ(blackCells(), "0000/0000/0000");
    EXPECT_EQ(set().clusterCount, 0);
    for (int i = 0; i < analysis().cellCount(); ++i)
        EXPECT_EQ(analysis().cell(i).flags & clusterflag::Member, 0) << i;
}

TEST_F(ClusterSelection, ChangingSelectShowDrawsTheShownClustersAgain)
{
    makeCluster0();
    ws.clusters().ShowCluster(0, false);
    ASSERT_EQ(blackCells(), "0000/0000/0000");   // outlined
    ws.chooseItem(ctl::SelectShow, kRemove);
    EXPECT_EQ(blackCells(), "1110/0000/0000");
    ws.chooseItem(ctl::SelectShow, kOutline);
    EXPECT_EQ(blackCells(), "0000/0000/0000");
}

TEST(ChannelLine, NoPixelsGiveNoLine)
{
    EXPECT_EQ(ChannelLine(ChannelStats{1, 2, 3, 4, 5}, 0), "");
    EXPECT_EQ(ChannelLine(ChannelStats{-3, 9, 12, 64, 16}, 4), "Min -3, Max 9, Mean 3.00, RMS 4.00, Variance 2.00\r\n");
}

} // namespace
