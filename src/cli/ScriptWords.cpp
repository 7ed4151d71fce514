/*
 * Cuts one script line into words in a single left-to-right pass, and compares names without
 * regard to case. The index i only moves forward: the outer loop skips blanks and starts a word,
 * the inner loop joins bare, quoted and escaped pieces until a blank outside quotes ends it. Words
 * found before an error stay in the output, so the result has to be looked at before the words are
 * used.
 */
#include "cli/ScriptWords.h"

#include <cctype>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
} // namespace

bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n || line[i] == '#')
            break;
        std::string word;
        while (i < n && !isBlank(line[i])) {
            const char c = line[i];
            // Quotes may open and close inside a word: a"b c"d gives the one word ab cd, and "" on
            // its own gives an empty word.
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    // Inside double quotes only a quote or a backslash can be escaped.
                    if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\'))
                        ++i;
                    word += line[i++];
                }
                if (!closed) {
                    error = "missing closing \"";
                    return false;
                }
            } else if (c == '\'') {
                const size_t close = line.find('\'', i + 1);
                if (close == std::string::npos) {
                    error = "missing closing '";
                    return false;
                }
                word.append(line, i + 1, close - i - 1);
                i = close + 1;
            } else if (c == '\\') {
                // A backslash at the very end of the line adds nothing; i then lands one past n,
                // which the i < n tests still stop on.
                if (i + 1 < n)
                    word += line[i + 1];
                i += 2;
            } else {
                word += c;
                ++i;
            }
        }
        // A NUL would cut the word short wherever it is handed on as a C string.
        if (word.find('\0') != std::string::npos) {
            error = "a NUL byte in a word";
            return false;
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must go
    // through unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}
