#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "palette/NumberText.h"

namespace {

struct Reading {
    const char* text;
    double value;
};

class NumberFromText : public testing::TestWithParam<Reading> {};

TEST_P(NumberFromText, ReadsThePrefixOnly)
{
    EXPECT_EQ(numberFromText(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberFromText,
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
    EXPECT_TRUE(std::isinf(numberFromText("1e999")));
    EXPECT_LT(numberFromText("-1e999"), -1e308);
}

TEST(NumberText, WholeNumbersSaturate)
{
    EXPECT_EQ(integerFromText(" 42x"), 42);
    EXPECT_EQ(integerFromText("-7"), -7);
    EXPECT_EQ(integerFromText("+"), 0);
    EXPECT_EQ(integerFromText("abc"), 0);
    EXPECT_EQ(integerFromText("3.9"), 3);
    EXPECT_EQ(integerFromText("4294967297"), 4294967297LL);
    EXPECT_EQ(integerFromText("9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(integerFromText("99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(integerFromText("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(integerFromText("-99999999999999999999999"), LLONG_MIN);
}

} // namespace
