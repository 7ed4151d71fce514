#include "palette/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

size_t skipDigits(std::string_view text, size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

}  // namespace

long long readLongPrefix(std::string_view text)
{
    size_t i = skipBlanks(text);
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

int readIntPrefix(std::string_view text) { return int(std::clamp<long long>(readLongPrefix(text), INT_MIN, INT_MAX)); }

double readDecimalPrefix(std::string_view text)
{
    const size_t from = skipBlanks(text);
    size_t i = from;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t intFrom = i;
    i = skipDigits(text, i);
    bool digits = i > intFrom;
    if (i < text.size() && text[i] == '.') {
        const size_t fracFrom = i + 1;
        const size_t fracTo = skipDigits(text, fracFrom);
        if (digits || fracTo > fracFrom) {
            digits = true;
            i = fracTo;
        }
    }
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        const size_t expTo = skipDigits(text, e);
        if (expTo > e)
            i = expTo;
    }
    // The prefix holds a plain decimal number only; from_chars reads it the same in every
    // locale and takes no leading "+".
    size_t start = from;
    const bool negative = text[start] == '-';
    if (text[start] == '+' || negative)
        ++start;
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Beyond double's range: infinite when the exponent grows the number, else zero.
        const std::string_view number(first, size_t(last - first));
        const size_t e = number.find_first_of("eE");
        const bool shrinks = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = shrinks ? 0.0 : HUGE_VAL;
    } else if (error != std::errc() || end != last) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int truncToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    return int(x);
}

int roundToInt(double x) { return truncToInt(std::floor(x + 0.5)); }
