/*
 * Runs script lines through splitScriptLine and checks the words or the failure that come back.
 * Lines that must split form a table of WordsCase values, fed one at a time to a single
 * parameterised test, with PrintTo making each case readable in test output. Lines with an open
 * quote have their own test, which expects a false result and an explanatory error.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "cli/ScriptWords.h"

namespace {

struct WordsCase {
    const char* line;
    std::vector<std::string> words;
};

// The line between brackets, a tab or carriage return shown as \t or \r.
void PrintTo(const WordsCase& c, std::ostream* os)
{
    *os << '[';
    // Stops at the terminating NUL, so the line pointer must never be null.
    for (const char* p = c.line; *p; ++p)
        if (*p == '\r')
            *os << "\\r";
        else if (*p == '\t')
            *os << "\\t";
        else
            *os << *p;
    *os << ']';
}

class ScriptWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ScriptWords, SplitsLikeAShell)
{
    std::vector<std::string> words;
    std::string error;
    // A failed split ends the test here, so the words are compared only after a successful one.
    ASSERT_TRUE(splitScriptLine(GetParam().line, words, error)) << error;
    EXPECT_EQ(words, GetParam().words);
}

// An empty word list means the line still succeeds: blank and comment-only lines are not errors.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptWords,
    testing::Values(WordsCase{"", {}}, WordsCase{"   \t  ", {}}, WordsCase{"# a comment", {}},
                    WordsCase{"   # indented comment \"unclosed", {}},
                    WordsCase{"print \"Cell X\"", {"print", "Cell X"}},
                    WordsCase{"  set   \"Cell X\"   4  ", {"set", "Cell X", "4"}},
                    WordsCase{"press Import # and a comment", {"press", "Import"}},
                    WordsCase{"set File \"a # b.png\"", {"set", "File", "a # b.png"}},   // # inside quotes
                    WordsCase{"set File a#b", {"set", "File", "a#b"}},                   // # inside a word
                    WordsCase{"set File \"\"", {"set", "File", ""}},                     // empty word kept
                    WordsCase{"x\"y z\"w", {"xy zw"}},                                   // quotes join
                    WordsCase{"'Cell X' 'say \"hi\"'", {"Cell X", "say \"hi\""}},
                    WordsCase{"\"a \\\"q\\\" \\\\ \\n\"", {"a \"q\" \\ \\n"}},            // escapes in quotes
                    WordsCase{"a\\ b c", {"a b", "c"}},                                   // escaped blank
                    WordsCase{"print \"Quick Info\"\r", {"print", "Quick Info"}}));      // CRLF scripts

TEST(ScriptWordsErrors, UnterminatedQuotesAreErrors)
{
    // The third line reads x "a\" once the C++ escapes are resolved; its last quote is escaped, so
    // the string stays open.
    for (const char* line : {"print \"Cell X", "print 'Cell X", "x \"a\\\""}) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_FALSE(splitScriptLine(line, words, error)) << line;
        EXPECT_NE(error.find("missing closing"), std::string::npos);
    }
}

} // namespace
