#pragma once
// Splits a line of a script into words, the way a shell does: blanks separate words, double
// or single quotes group, a backslash escapes, "#" at the start of a word comments out the rest.

#include <string>
#include <vector>

// Appends the words of line to words. False (with error set) for an unterminated quote.
// A line without words (blank or a comment) gives no words and true.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Names a script gives in any case: "luma" for "Luma".
bool sameIgnoringCase(const std::string& a, const std::string& b);
