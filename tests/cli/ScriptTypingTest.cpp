// How much work typing a long "set" costs: each text is typed once, not once per character.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "cli/ConsoleUi.h"
#include "cli/ScriptRunner.h"
#include "support/CountingNew.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

struct LongCase {
    const char* control;
    char filler;
    size_t length;
};

TEST(ScriptTyping, ALongValueIsTypedInOneGoAfterItsFirstCharacters)
{
    for (const LongCase& c : {LongCase{"File", 'a', 1 << 20}, LongCase{"Cell X", '9', 100000},
                              LongCase{"Cell Y", '0', 100000}}) {
        SCOPED_TRACE(c.control);
        std::ostringstream out, err;
        ConsoleUi ui(out, out);
        Workspace ws(ui, nullptr);
        ui.attach(&ws);
        ws.initialise(kConsoleMonitor);
        ScriptRunner runner(ws, ui, out, err);
        const std::string text(c.length, c.filler);
        ASSERT_TRUE(runner.load(std::string("set \"") + c.control + "\" " + text + "\nprint File\n", "t"));
        long allocations = 0;
        {
            testsupport::Counting counting;
            ASSERT_EQ(runner.run(), 0) << err.str();
            allocations = counting.count();
        }
        // One copy per character typed would be a million allocations for the first line.
        EXPECT_LT(allocations, 2000);
        const int id = c.control[0] == 'F' ? ctl::File : c.control[5] == 'X' ? ctl::CellX : ctl::CellY;
        EXPECT_EQ(ws.text(id), text);
    }
}

TEST(ScriptTyping, DigitsPastTheRangeOfIntSaturate)
{
    // 2^32 + 1 and 2^32 + 2 typed into the cell and colour edits never wrap to 1 or 2.
    std::ostringstream out, err;
    const int status = runScript("set \"Cell X\" 4294967297\nset /Cell 4294967298\nset Y 2147483648\n"
                                 "print \"Cell X\"\nprint /Cell\nprint Y\n",
                                 "t", out, err, nullptr);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), "4294967297\n4294967298\n100\n");
}

} // namespace
