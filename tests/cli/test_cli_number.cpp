// Numbers on the command line: the whole argument is the number and it lies within the command's bounds;
// anything a lax reader would wrap, truncate or read as infinite is refused.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_number.h"

TEST(CliNumber, WholeNumbersAreReadStrictlyWithinTheirBounds)
{
    struct Case {
        const char* szText;
        bool bOk;
        int nValue;
    } const cases[] = {
        {"5", true, 5},           {"1", true, 1},           {"47", true, 47},
        {"0", false, 0},          {"48", false, 0},         {"5abc", false, 0},     {"abc", false, 0},
        {"", false, 0},           {" 5", false, 0},         {"5 ", false, 0},       {"+5", false, 0},
        {"5.0", false, 0},        {"1e1", false, 0},        {"-3", false, 0},       {"0x10", false, 0},
        {"4294967297", false, 0}, {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        int value = -99;
        EXPECT_EQ(ParseWholeNumber(c.szText, 1, 47, value), c.bOk);
        EXPECT_EQ(value, c.bOk ? c.nValue : -99);  // a refused text leaves the value alone
    }
    int value = 0;
    EXPECT_TRUE(ParseWholeNumber("-7", -10, 10, value));
    EXPECT_EQ(value, -7);
}

TEST(CliNumber, DecimalsArePlainFiniteAndWithinTheirBounds)
{
    struct Case {
        const char* szText;
        bool bOk;
        double dValue;
    } const cases[] = {
        {"1", true, 1.0},     {"0.5", true, 0.5},   {".25", true, 0.25},   {"2.", true, 2.0},
        {"86400", true, 86400}, {"0", false, 0},    {"86400.5", false, 0}, {"inf", false, 0},
        {"nan", false, 0},    {"-1", false, 0},     {"1e308", false, 0},   {"1e-2", false, 0},
        {"0x1p3", false, 0},  {".", false, 0},      {"1.2.3", false, 0},   {"", false, 0},
        {" 1", false, 0},     {"1s", false, 0},     {"infinity", false, 0}, {"-nan", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        double value = -99;
        EXPECT_EQ(ParseDecimal(c.szText, 0.01, 86400, value), c.bOk);
        EXPECT_EQ(value, c.bOk ? c.dValue : -99);
    }
}
