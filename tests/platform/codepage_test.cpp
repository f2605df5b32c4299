#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, Cp932RoundTrips)
{
    // The characters that differ between the Shift-JIS tables: CP932 must keep them.
    struct Case {
        const char* utf8;
        const char* cp932;
    };
    const Case cases[] = {
        {"～", "\x81\x60"},
        {"－", "\x81\x7C"},
        {"∥", "\x81\x61"},
        {"①", "\x87\x40"},
        {"▲７六歩", "\x81\xA3\x82\x56\x98\x5A\x95\xE0"},
        {"ｱ", "\xB1"},
        {"abc\r\n", "abc\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string cp932;
        std::string back;
        ASSERT_TRUE(Utf8ToCp932(c.utf8, cp932)) << c.utf8;
        EXPECT_EQ(cp932, c.cp932) << c.utf8;
        ASSERT_TRUE(Cp932ToUtf8(cp932, back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(CodePage, RefusesWhatHasNoCounterpart)
{
    std::string out = "unchanged";
    EXPECT_FALSE(Cp932ToUtf8("\x82", out));          // lead byte without its trail
    EXPECT_FALSE(Cp932ToUtf8("ab\x85\x40", out));    // unassigned row
    EXPECT_FALSE(Cp932ToUtf8("\xFF", out));
    EXPECT_FALSE(Utf8ToCp932("😀", out));            // no CP932 character
    EXPECT_FALSE(Utf8ToCp932("\xED\xA0\x80", out));  // a surrogate is not UTF-8
    EXPECT_EQ(out, "unchanged");
}

TEST(CodePage, ExternalTextIsUtf8WhenValidElseCp932)
{
    std::string text;
    ASSERT_TRUE(DecodeExternalText("\xEF\xBB\xBF先手", text));
    EXPECT_EQ(text, "先手");
    ASSERT_TRUE(DecodeExternalText("\x90\xE6\x8E\xE8", text));  // 先手 in CP932
    EXPECT_EQ(text, "先手");
    EXPECT_FALSE(DecodeExternalText("\x85\x40", text));
    EXPECT_FALSE(IsValidUtf8("\x90\xE6\x8E\xE8"));
    EXPECT_TRUE(IsValidUtf8("後手 ok"));
}

// Outside text in a log line: valid UTF-8 stays, whatever could break the line or pass for one of our
// own escapes is written as \xHH.
TEST(EscapeForLog, BytesThatCouldBreakTheLogAreEscaped)
{
    const struct {
        std::string_view in;
        const char* pszOut;
    } cases[] = {
        {"+2726FU,T3", "+2726FU,T3"},
        {"将棋", "将棋"},
        {std::string_view("a\r\nb\0c", 6), "a\\x0D\\x0Ab\\x00c"},
        {"x\x1B[2J\x7F\ty", "x\\x1B[2J\\x7F\\x09y"},  // control bytes
        {"\xE5\xB0", "\\xE5\\xB0"},                      // a cut sequence
        {"\xC0\xAF", "\\xC0\\xAF"},                      // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},            // surrogate
        {"a\xFF" "b", "a\\xFFb"},
        {"back\\slash", "back\\x5Cslash"},  // an escape in the input cannot pass for one of ours
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeForLog(c.in), c.pszOut) << c.in;
}
