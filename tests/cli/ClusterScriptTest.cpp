// The script forms of the cluster list, the cluster window and the click on the work picture.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ConsoleUi.h"
#include "cli/ScriptRunner.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

// A copied work image of 32 x 24 pixels in 4 x 3 cells of 8 x 8, shown as a 32 x 24 view, with
// cluster 0 of cells 0..4 and cluster 1 of cell 11, listed in that order.
class ClusterScript : public testing::Test {
protected:
    std::ostringstream out, err;
    ConsoleUi ui{out, err};
    Workspace ws{ui, nullptr};

    void SetUp() override
    {
        ui.attach(&ws);
        ws.initialise(kConsoleMonitor);
        CYuvImage source;
        testsupport::fillImage(source, 32, 24, 0, 0, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                source.yPlane[source.index(x, y)] = uint8_t(x * 7 + y);
        ASSERT_EQ(ws.document().takeSourcePicture(source, 8, 8), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ASSERT_EQ(ws.window().workView().width(), 32);
        CClusterSet& set = ws.document().editClusterSet();
        ASSERT_EQ(set.NewCluster(ClusterVector{}, 0), 0);
        for (int cell = 1; cell < 5; ++cell)
            set.AddCell(cell, 0, nullptr);
        ASSERT_EQ(set.NewCluster(ClusterVector{}, 11), 1);
        ws.clusters().AddListItem(0);
        ws.clusters().AddListItem(1);
        out.str("");
    }

    int run(const std::string& script)
    {
        ScriptRunner runner(ws, ui, out, err);
        if (!runner.load(script, "clusters"))
            return 2;
        return runner.run();
    }
};

TEST_F(ClusterScript, PrintListsTheRowsClusterTabMatches)
{
    ASSERT_EQ(run("print 1031\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "0\t5\n1\t1\n");
    ws.clusters().clearClusterList();
    out.str("");
    ASSERT_EQ(run("print 1031\n"), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(ClusterScript, SelectingARowShowsItsClusterAndTheWindowPrintsIt)
{
    ASSERT_EQ(run("print \"Cluster Analysis\"\nchoose \"Item shows\" Nearest\nselect-cluster 1 on\n"
                  "print \"Cluster Analysis\"\n"),
              0)
        << err.str();
    const std::string text = ws.window().clusterWindowText();
    ASSERT_EQ(text.rfind("Nearest Cell [3,2] Size: 1x1(mb) = 8x8(pix) = 64 pixels\r\n Luma ", 0), 0u) << text;
    // Nothing while hidden; then the trace, the caption and the text, line by line.
    EXPECT_EQ(out.str(), "[Trace] Show cluster 1.\nCluster 1 Analysis\n" + ConsoleUi::consoleText(text) + "\n");
    EXPECT_TRUE(ws.window().clusterListRows()[1].selected);

    out.str("");
    ASSERT_EQ(run("select-cluster 1 on\nselect-cluster 1 off\n"), 0);
    EXPECT_EQ(out.str(), "[Trace] Erase cluster 1\n");   // selecting a selected row changes nothing
    EXPECT_EQ(ws.document().clusterSet().clusters[1].flags & clusterflag::Shown, 0u);
}

TEST_F(ClusterScript, SelectingARowThatIsNotThereIsAnError)
{
    EXPECT_EQ(run("select-cluster 7 on\nprint 1031\n"), 1);
    EXPECT_NE(err.str().find("clusters:1: select-cluster 7 on: the cluster list has no row 7"), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "0\t5\n1\t1\n");   // the script went on
}

struct ClickCase {
    const char* script;
    const char* report;   // what the output starts with; "" for nothing
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.script; }

class ScriptClick : public ClusterScript, public testing::WithParamInterface<ClickCase> {};

// The 32 x 24 picture is a 30 x 22 area one pixel down: 7.5 x 7.33 pixels a cell.
TEST_P(ScriptClick, ReportsTheCellUnderThePoint)
{
    ASSERT_EQ(run(GetParam().script), 0) << err.str();
    EXPECT_EQ(out.str().rfind(GetParam().report, 0), 0u) << out.str();
    if (GetParam().report[0] == '\0') {
        EXPECT_EQ(out.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Points, ScriptClick,
                         testing::Values(ClickCase{"click work 0 1\n", "[Analysis data] Cell [0,0] Size: 1x1(mb)"},
                                         ClickCase{"click work 29 22\n", "[Analysis data] Cell [3,2] "},
                                         ClickCase{"click work 8 9\n", "[Analysis data] Cell [1,1] "},
                                         ClickCase{"click work 30 5\n", ""}, ClickCase{"click work 5 0\n", ""},
                                         ClickCase{"choose \"Select Area\" Row\nclick work 8 9\n",
                                                   "[Analysis data] Row 1 Size: 4x1(mb) = 32x8(pix)"},
                                         ClickCase{"choose \"Select Area\" Cluster\nclick work 16 20\n",
                                                   "[Analysis data] Cell is not a member of any cluster.\n"},
                                         ClickCase{"choose \"Select Area\" Cluster\nclick work 1 1\nprint "
                                                   "\"Cluster Analysis\"\n",
                                                   "Cluster 0 Analysis\n5 cells; Each Size: 1x1(mb)"}));

TEST_F(ClusterScript, AClickDeselectsTheRows)
{
    ASSERT_EQ(run("select-cluster 0 on\nclick work 100 100\n"), 0);
    EXPECT_FALSE(ws.window().clusterListRows()[0].selected);
    EXPECT_EQ(ws.document().clusterSet().clusters[0].flags & clusterflag::Shown, 0u);
}

TEST_F(ClusterScript, NewTakesMinusOneBackAndTheClusterCommandsReadItAsNoLimit)
{
    // "New" 0 leaves no room to split; typed back to -1 it is no limit at all.
    EXPECT_EQ(run("set \"New (clusters)\" 0\npress Split\n"), 1);
    EXPECT_NE(err.str().find("Can't split anymore (new cluster limit)."), std::string::npos) << err.str();
    out.str("");
    err.str("");
    const int clusters = ws.document().clusterSet().clusterCount;
    EXPECT_EQ(run("set \"New (clusters)\" -1\nprint \"New (clusters)\"\npress Split\n"), 0) << err.str() << out.str();
    EXPECT_EQ(out.str().rfind("-1\n", 0), 0u) << out.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_GT(ws.document().clusterSet().clusterCount, clusters);
    EXPECT_EQ(ws.controlInt(ctl::NewClusters, 0), -1);

    // "Max" takes a sign as typed, and refuses a limit below 8 itself.
    EXPECT_EQ(run("set Max -8\nprint Max\n"), 1);
    EXPECT_NE(err.str().find("set Max -8: [Pictavorn] Need at least 8 clusters!"), std::string::npos) << err.str();
    EXPECT_EQ(out.str().substr(out.str().size() - 4), "256\n");
}

struct WordsCase {
    const char* script;
    const char* message;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.script; }

class ClusterScriptMistakes : public testing::TestWithParam<WordsCase> {};

TEST_P(ClusterScriptMistakes, StopTheScriptBeforeItRuns)
{
    std::ostringstream out, err;
    EXPECT_EQ(runScript(GetParam().script, "test.pvs", out, err, nullptr), 2);
    EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Words, ClusterScriptMistakes,
    testing::Values(WordsCase{"click source 1 2\n", ":1: click takes work, not \"source\""},
                    WordsCase{"click work 1 y\n", ":1: click work takes two whole numbers"},
                    WordsCase{"click work 1\n", ":1: too few words: click work X Y"},
                    WordsCase{"select-cluster -1 on\n", ":1: select-cluster takes a cluster number"},
                    WordsCase{"select-cluster 2 yes\n", ":1: select-cluster takes on or off, not \"yes\""},
                    WordsCase{"select-cluster 2\n", ":1: too few words: select-cluster K on|off"}));

} // namespace
