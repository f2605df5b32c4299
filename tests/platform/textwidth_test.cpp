#include "platform/textwidth.h"

#include <gtest/gtest.h>

TEST(TextWidth, WidthEqualsTheCp932ByteCount)
{
    struct Case {
        const char* text;
        int nWidth;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"７六歩", 6},
        {"ｶﾀｶﾅ", 4},         // half-width katakana: one byte each
        {"　", 2},           // the full-width blank
        {"▲△■∥①～－", 14},  // symbols that CP932 writes with two bytes
        {"×°±", 6},
        {"한", 2},           // not in CP932, but East Asian wide
        {"é", 1},            // not in CP932, narrow
        {"a\xFF" "b", 3},    // a stray byte counts as one column
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayWidth(c.text), c.nWidth) << c.text;
}

TEST(TextWidth, PaddingCountsColumns)
{
    EXPECT_EQ(PadRight("先手", 8), "先手    ");
    EXPECT_EQ(PadLeft("先手", 6), "  先手");
    EXPECT_EQ(PadRight("ｱｲ", 4), "ｱｲ  ");
    EXPECT_EQ(PadRight("長すぎる名前", 4), "長すぎる名前");  // longer text is left alone
    EXPECT_EQ(PadLeft("abc", -1), "abc");
}

TEST(TextWidth, CutNeverSplitsACharacter)
{
    EXPECT_EQ(CutToWidth("羽生善治", 5), "羽生");  // 5 columns hold two kanji, not two and a half
    EXPECT_EQ(CutToWidth("羽生善治", 6), "羽生善");
    EXPECT_EQ(CutToWidth("a羽", 2), "a");
    EXPECT_EQ(CutToWidth("abc", 0), "");
    EXPECT_EQ(CutToWidth("abc", -3), "");
    EXPECT_EQ(CutToWidth("abc", 10), "abc");
    EXPECT_EQ(CutToWidth("ｱｲｳ", 2), "ｱｲ");
}

TEST(TextWidth, DecodingRejectsMalformedSequences)
{
    struct Case {
        const char* bytes;
        std::size_t nLength;
    };
    const Case cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE6\xAD\xA9", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC0\xAF", 1},          // overlong
        {"\xED\xA0\x80", 1},      // surrogate
        {"\xE6\xAD", 1},          // cut short
        {"\x80", 1},              // lone continuation byte
        {"\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8CharLength(c.bytes, 0), c.nLength) << c.bytes;
    EXPECT_EQ(Utf8CharLength("a", 1), 0u);
    std::string out;
    AppendUtf8(out, U'歩');
    AppendUtf8(out, 0xD800);
    EXPECT_EQ(out, "歩\xEF\xBF\xBD");
}
