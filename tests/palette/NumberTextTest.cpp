// Typed numbers are read as prefixes; anything that is not a plain decimal number reads as 0,
// and values beyond 32 bits stop at the limits instead of wrapping.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <clocale>

#include "palette/NumberText.h"

namespace {

// Feeds short texts to the integer, decimal and 64-bit prefix readers and checks the value that
// comes back. Reading stops at the first character that cannot continue the number, and a text
// with no leading number gives 0. Tables of cases cover the ordinary prefixes, while separate
// tests cover infinity, the locale and the conversions from double to int. The locale test changes
// process-wide state and puts it back before its check.
struct IntCase {
    const char* text;
    int value;
};

class IntPrefix : public testing::TestWithParam<IntCase> {};

TEST_P(IntPrefix, ReadsTheLeadingInteger) { EXPECT_EQ(readIntPrefix(GetParam().text), GetParam().value); }

// The two values just above 32 bits show why saturation matters: wrapped, 4294967296 would read as
// 0 and 4294967551 as 255, both of which pass a byte range test. "0x1f" stops at the x and leaves
// 0.
INSTANTIATE_TEST_SUITE_P(NumberText, IntPrefix,
                         testing::Values(IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"12", 12}, IntCase{" -7x", -7},
                                         IntCase{"+3", 3}, IntCase{"1e3", 1}, IntCase{"0x1f", 0},
                                         IntCase{"4294967296", INT_MAX}, IntCase{"4294967551", INT_MAX},
                                         IntCase{"99999999999999999999", INT_MAX},
                                         IntCase{"-99999999999999999999", INT_MIN}));

struct DecimalCase {
    const char* text;
    double value;
};

class DecimalPrefix : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalPrefix, ReadsTheLeadingDecimal)
{
    const double v = readDecimalPrefix(GetParam().text);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_DOUBLE_EQ(v, GetParam().value);
}

// An exponent counts only if it has digits, so "1e" and "1e+" read as 1 rather than failing.
// Hexadecimal forms stop after the leading 0, where the C library's strtod would give 16 for
// "0x10".
INSTANTIATE_TEST_SUITE_P(
    NumberText, DecimalPrefix,
    testing::Values(DecimalCase{"", 0}, DecimalCase{"nan", 0}, DecimalCase{"NaN(1)", 0}, DecimalCase{"inf", 0},
                    DecimalCase{"-infinity", 0}, DecimalCase{"0x1p3", 0}, DecimalCase{"0x10", 0},
                    DecimalCase{"0.5", 0.5}, DecimalCase{"-.25", -0.25}, DecimalCase{"+1.", 1.0},
                    DecimalCase{".", 0}, DecimalCase{"-", 0}, DecimalCase{"1e2", 100}, DecimalCase{"1e", 1},
                    DecimalCase{"1e+", 1}, DecimalCase{"2.5E-1x", 0.25}, DecimalCase{" 0.4863", 0.4863},
                    DecimalCase{"1e-999", 0}));

TEST(NumberText, ADecimalBeyondDoubleIsInfiniteAndStillOutOfEveryRange)
{
    // Infinity compares greater than any finite limit, so a range check still rejects such a text,
    // while NaN would make those comparisons false.
    EXPECT_EQ(readDecimalPrefix("1e999"), HUGE_VAL);
    EXPECT_EQ(readDecimalPrefix("-1e999"), -HUGE_VAL);
}

TEST(NumberText, ThePointIsAPointInEveryLocale)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the string returned by setlocale may be overwritten by the next
    // call.
    const std::string saved = before ? before : "C";
    // A failed setlocale leaves the locale unchanged, so skipping at this point needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale here";
    const double v = readDecimalPrefix("0.5");
    // Restored before the check, because the locale belongs to the whole process and later tests
    // would inherit it. With a decimal comma in force, a locale-dependent reader would stop at the
    // point and return 0.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(v, 0.5);
}

TEST(NumberText, ConversionsToIntegerStopAtTheLimits)
{
    // Truncation goes toward zero, but rounding sends halves upward: -2.5 gives -2 and 2.5 gives
    // 3. Large values and NaN need explicit results because casting an out-of-range double to int
    // is undefined in C++.
    EXPECT_EQ(truncToInt(-2.7), -2);
    EXPECT_EQ(truncToInt(1e300), INT_MAX);
    EXPECT_EQ(truncToInt(-HUGE_VAL), INT_MIN);
    EXPECT_EQ(truncToInt(std::nan("")), 0);
    EXPECT_EQ(roundToInt(-2.5), -2);
    EXPECT_EQ(roundToInt(2.5), 3);
}


struct Reading {
    const char* text;
    double value;
};

class TypedDecimal : public testing::TestWithParam<Reading> {};

TEST_P(TypedDecimal, ReadsThePrefixOnly)
{
    // The comparison is exact, so "2E-1x" must give the very double that the literal 0.2 has. A
    // negative zero compares equal to 0.0, which leaves the sign of "-" open.
    EXPECT_EQ(readDecimalPrefix(GetParam().text), GetParam().value) << GetParam().text;
}

// A mantissa needs at least one digit, so "-.e5" is 0 whatever its exponent, and "1,5" stops at
// the comma.
INSTANTIATE_TEST_SUITE_P(Texts, TypedDecimal,
                         testing::Values(Reading{"1.5", 1.5}, Reading{"  -12", -12.0}, Reading{"+3", 3.0},
                                         Reading{".25", 0.25}, Reading{"7.", 7.0}, Reading{"-", 0.0},
                                         Reading{"", 0.0}, Reading{".", 0.0}, Reading{"-.e5", 0.0},
                                         Reading{"2e3", 2000.0}, Reading{"2E-1x", 0.2}, Reading{"2e", 2.0},
                                         Reading{"2e+", 2.0}, Reading{"2e-x", 2.0}, Reading{"1.5.5", 1.5},
                                         Reading{"12abc", 12.0}, Reading{"1,5", 1.0}, Reading{"1e-999", 0.0},
                                         // Not numbers here: no value slips past a range test.
                                         Reading{"nan", 0.0}, Reading{"NaN(1)", 0.0}, Reading{"inf", 0.0},
                                         Reading{"-Infinity", 0.0}, Reading{"0x10", 0.0},
                                         Reading{"0x1p3", 0.0}));

TEST(NumberText, TooLargeAnExponentIsBeyondEveryRange)
{
    EXPECT_TRUE(std::isinf(readDecimalPrefix("1e999")));
    EXPECT_LT(readDecimalPrefix("-1e999"), -1e308);
}

TEST(NumberText, WholeNumbersSaturate)
{
    EXPECT_EQ(readLongPrefix(" 42x"), 42);
    EXPECT_EQ(readLongPrefix("-7"), -7);
    EXPECT_EQ(readLongPrefix("+"), 0);
    EXPECT_EQ(readLongPrefix("abc"), 0);
    EXPECT_EQ(readLongPrefix("3.9"), 3);
    // The range here is 64 bits: 2^32 + 1 comes back whole, where readIntPrefix would stop at
    // INT_MAX. Both extremes are also read exactly, so saturation begins only beyond them.
    EXPECT_EQ(readLongPrefix("4294967297"), 4294967297LL);
    EXPECT_EQ(readLongPrefix("9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(readLongPrefix("99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(readLongPrefix("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(readLongPrefix("-99999999999999999999999"), LLONG_MIN);
}

}  // namespace
