#include "palette/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t skipBlanks(std::string_view t, size_t i)
{
    while (i < t.size() && isBlank(t[i]))
        ++i;
    return i;
}

size_t skipDigits(std::string_view t, size_t i)
{
    while (i < t.size() && isDigit(t[i]))
        ++i;
    return i;
}

} // namespace

double numberFromText(std::string_view text)
{
    const size_t start = skipBlanks(text, 0);
    size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digits = i;
    i = skipDigits(text, i);
    bool any = i > digits;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = i + 1;
        const size_t end = skipDigits(text, fraction);
        if (end > fraction || any)
            i = end;
        any = any || end > fraction;
    }
    if (!any)
        return 0.0;
    // An exponent counts only when a digit follows its letter (and sign).
    bool smallExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        const bool minus = e < text.size() && text[e] == '-';
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && isDigit(text[e])) {
            i = skipDigits(text, e);
            smallExponent = minus;
        }
    }
    // from_chars takes no '+' and reads only what was measured above: no hex, inf or nan.
    const size_t unsignedStart = digits;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + unsignedStart, text.data() + i, value,
                                           std::chars_format::general);
    (void)end;
    // Beyond a double: too small is 0, too large is beyond every range.
    if (ec == std::errc::result_out_of_range)
        value = smallExponent ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

long long integerFromText(std::string_view text)
{
    size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int d = text[i] - '0';
        if (negative) {
            if (value < (LLONG_MIN + d) / 10)
                return LLONG_MIN;
            value = value * 10 - d;
        } else {
            if (value > (LLONG_MAX - d) / 10)
                return LLONG_MAX;
            value = value * 10 + d;
        }
    }
    return value;
}
