// The chat texts: what a typed text sends, and what a received chat line shows.
#include <gtest/gtest.h>

#include <string>

#include "protocol/chat_text.h"

namespace {

// A count of zero or less gives an empty string.
std::string Repeat(const char* szPiece, int nCount)
{
    std::string text;
    for (int i = 0; i < nCount; i++)
        text += szPiece;
    return text;
}

// Line ends are removed before the length is counted: 1023 bytes pass even with "\r\n" after them,
// and 1024 fail. 341 three-byte "将" make 1023 bytes and pass, while 342 make 1026 and fail.
TEST(ChatText, TypedTextBecomesOneLine)
{
    struct {
        std::string typed;
        bool bOk;
        std::string line;
    } const cases[] = {
        {"hello", true, "%%CHAT hello\n"},
        {"こんにちは", true, "%%CHAT こんにちは\n"},
        {"%%LIST", true, "%%LIST\n"},
        // Line ends never reach the server: no second line can be slipped in.
        {"hi\r\n%%GAME g300 +", true, "%%CHAT hi%%GAME g300 +\n"},
        {"%%CHAT a\nLOGOUT", true, "%%CHAT aLOGOUT\n"},
        {"\r\n", false, ""},
        {"", false, ""},
        {"bad \xff", false, ""},
        {Repeat("a", 1023), true, "%%CHAT " + Repeat("a", 1023) + "\n"},
        {Repeat("a", 1024), false, ""},
        {Repeat("a", 1023) + "\r\n", true, "%%CHAT " + Repeat("a", 1023) + "\n"},
        {Repeat("将", 341), true, "%%CHAT " + Repeat("将", 341) + "\n"},
        {Repeat("将", 342), false, ""},
    };
    for (const auto& c : cases) {
        // Starting from "stale" proves that a refusal resets the output to empty rather than
        // leaving the old text.
        std::string line = "stale";
        EXPECT_EQ(c.bOk, MakeChatSendLine(c.typed, &line)) << c.typed.substr(0, 40);
        EXPECT_EQ(c.line, line) << c.typed.substr(0, 40);
    }
}

// The prefix "##[CHAT]" is dropped but the space after it is kept, and trailing blanks and tabs
// are trimmed. Lone CRs are removed, and a cut-off UTF-8 sequence refuses the line. The bound is
// not a byte count: 511 "将" (1533 bytes) pass, while 1024 "a" fail.
TEST(ChatText, ReceivedLineFitsTheWindow)
{
    struct {
        std::string line;
        bool bOk;
        std::string text;
    } const cases[] = {
        {"##[CHAT] bob: hi  \t", true, " bob: hi"},
        {"##[CHAT]", true, ""},
        {"##[CHAT] a\rb", true, " ab"},
        {"##[CHAT] \xe5\xb0", false, ""},
        {"##[CHAT]" + Repeat("a", 1023), true, Repeat("a", 1023)},
        {"##[CHAT]" + Repeat("a", 1024), false, ""},
        {"##[CHAT]" + Repeat("将", 511), true, Repeat("将", 511)},
        {"##[CHAT]" + Repeat("将", 512), false, ""},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        EXPECT_EQ(c.bOk, ChatTextOfLine(c.line, &text)) << c.line.substr(0, 40);
        EXPECT_EQ(c.text, text) << c.line.substr(0, 40);
    }
}

}  // namespace
