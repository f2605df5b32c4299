// The pasted text's kind over texts of every kind the program writes (and a Yahoo-style page), CP932
// bytes and garbage; the copy texts' links and their encoding.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../records/records_test_util.h"
#include "game/copy_text.h"
#include "game/paste_text.h"
#include "records/record_text.h"

namespace {

class PasteTextTest : public RecordsTest {
protected:
    // A four-move game with a comment, the cursor on move 2.
    PasteTextTest()
    {
        CRecordData record = MakeRecord(0, "7g7f 3c3d 2g2f 8c8d");
        record.m_strComment[1] = "一手目";
        record.m_strName[0] = "先手さん";
        m_pDoc->SetRecordData(record);
        m_pDoc->SetCurrentMove(2);
    }
    std::string Copy(ECopyKind kind) const { return MakeCopyText(*m_pDoc, kind); }
    static std::string ReadFixture(const char* szName)
    {
        std::ifstream in(std::string(TAVRINE_FIXTURES) + "/" + szName, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::unique_ptr<CTavrineDoc> m_pDoc = MakeDoc();
};

TEST_F(PasteTextTest, EachKindIsRecognisedInItsOrder)
{
    std::string yahoo;
    std::string strError;
    ASSERT_TRUE(DecodeRecordBytes(ReadFixture("yahoo_paste.txt"), yahoo, strError));
    const struct {
        const char* szName;
        std::string text;
        EPasteKind expected;
    } cases[] = {
        {"KIF", Copy(ECopyKind::RECORD_KIF), EPasteKind::RECORD_KIF},
        {"KI2", Copy(ECopyKind::RECORD_KI2), EPasteKind::RECORD_KI2},
        {"KI2 without comments", Copy(ECopyKind::RECORD_KI2_NO_COMMENT), EPasteKind::RECORD_KI2},
        {"CSA record", Copy(ECopyKind::RECORD_CSA), EPasteKind::RECORD_CSA},
        {"Yahoo", yahoo, EPasteKind::RECORD_YAHOO},
        {"USI move list", Copy(ECopyKind::RECORD_SFEN), EPasteKind::RECORD_USI},
        {"SFEN position", Copy(ECopyKind::POSITION_SFEN), EPasteKind::POSITION_SFEN},
        // The CSA reader takes a position with its side to move as a record without moves, before the
        // position readers are asked.
        {"CSA position", Copy(ECopyKind::POSITION_CSA), EPasteKind::RECORD_CSA},
        {"BOD position", Copy(ECopyKind::POSITION_BOD), EPasteKind::POSITION_BOD},
        // A USI text the reader refuses is no SFEN position either, though its position is good.
        {"USI with an illegal move", "position startpos moves 7g7f 7g7f", EPasteKind::NONE},
        {"empty", "", EPasteKind::NONE},
        {"prose", "こんにちは\r\nこれは棋譜ではありません\r\n", EPasteKind::NONE},
        {"a path", "/etc/passwd", EPasteKind::NONE},
        {"a KIF header alone (a record without moves)", "手数----指手---------消費時間--\r\n", EPasteKind::RECORD_KIF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyPasteText(c.text), c.expected) << c.szName << "\n" << c.text;
}

// Clipboard bytes: UTF-8 as it is, CP932 decoded as the record files are; bytes of neither are lines
// no reader takes.
TEST_F(PasteTextTest, ClipboardBytesAreDecoded)
{
    const std::string kif = Copy(ECopyKind::RECORD_KIF);
    const struct {
        const char* szName;
        std::string bytes;
        bool bDecoded;
        EPasteKind expected;
    } cases[] = {
        {"UTF-8", kif, true, EPasteKind::RECORD_KIF},
        {"CP932", Cp932(kif), true, EPasteKind::RECORD_KIF},
        {"CP932 BOD", Cp932(Copy(ECopyKind::POSITION_BOD)), true, EPasteKind::POSITION_BOD},
        {"binary", std::string("\x81\x00\xff\xfe\x80\x80", 6), true, EPasteKind::NONE},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        EXPECT_EQ(DecodePasteBytes(c.bytes, text), c.bDecoded) << c.szName;
        if (c.bDecoded && std::string(c.szName).starts_with("CP932"))
            EXPECT_EQ(text, c.expected == EPasteKind::RECORD_KIF ? kif : Copy(ECopyKind::POSITION_BOD)) << c.szName;
        EXPECT_EQ(ClassifyPasteText(text), c.expected) << c.szName;
    }
}

TEST(PasteTextLines, FirstLinesKeepsUpToTheNthLineFeed)
{
    EXPECT_EQ(FirstLines("a\nb\nc\n", 2), "a\nb\n");
    EXPECT_EQ(FirstLines("a\nb", 10), "a\nb");
    EXPECT_EQ(FirstLines("", 10), "");
    std::string twelve;
    for (int i = 0; i < 12; i++)
        twelve += std::to_string(i) + "\r\n";
    EXPECT_EQ(FirstLines(twelve, 10), twelve.substr(0, twelve.find("10\r\n")));
}

// What the failure box and the log show of a pasted text: bytes that did not decode as \xHH, never the
// decoder's marks, and every other line and line end as it came.
TEST(PasteTextLines, BytesThatDidNotDecodeAreShownAsHex)
{
    // Lines of "先" alone do not decode as CP932 (its last byte leads a pair that the line end cuts), so
    // the text is taken as UTF-8 with one damaged line.
    static const char bytes[] = "\xE5\x85\x88\r\n\xE5\x85\x88\r\n\xE5\x85\x88\xE3\x81X\r\nok\n";
    std::string text;
    ASSERT_TRUE(DecodePasteBytes(std::string(bytes, sizeof bytes - 1), text));
    const std::string shown = ShownText(text);
    EXPECT_EQ(shown, "先\r\n先\r\n先\\xE3\\x81X\r\nok\n") << shown;
    EXPECT_EQ(FirstLines(text, 3), shown.substr(0, shown.find("ok")));
}

TEST(PasteTextUrl, UrlEncodeKeepsOnlyTheUnreservedBytes)
{
    EXPECT_EQ(UrlEncode("position startpos moves 7g7f"), "position%20startpos%20moves%207g7f");
    EXPECT_EQ(UrlEncode("a/b+c~-._Z9"), "a%2fb%2bc~-._Z9");
    EXPECT_EQ(UrlEncode("歩"), "%e6%ad%a9");
    EXPECT_EQ(UrlEncode(""), "");
}

// The record link names the move: none at the start, -1 at the last move, the number in between.
TEST_F(PasteTextTest, RecordLinkNamesTheCursor)
{
    const std::string base = std::string(KIFU_VIEWER_URL) + UrlEncode(Copy(ECopyKind::RECORD_SFEN));
    for (const auto& [nCursor, suffix] : {std::pair{0, ""}, {2, "&num=2"}, {4, "&num=-1"}}) {
        m_pDoc->SetCurrentMove(nCursor);
        EXPECT_EQ(Copy(ECopyKind::RECORD_URL), base + suffix) << nCursor;
    }
    const std::string sfen = UrlEncode(m_pDoc->m_CurrentBoard.GetSFENString(1));
    EXPECT_EQ(Copy(ECopyKind::POSITION_URL_MATE), KIFU_VIEWER_URL + sfen + "&mode=mate");
    EXPECT_EQ(Copy(ECopyKind::POSITION_IMAGE_URL), BOARD_IMAGE_URL + sfen);
}

// A handicap start is copied with the 上手/下手 wording and without the move-number line.
TEST_F(PasteTextTest, HandicapBodUsesTheHandicapSides)
{
    m_pDoc->SetRecordData(MakeRecord(1, ""));
    const std::string bod = Copy(ECopyKind::POSITION_BOD);
    EXPECT_NE(bod.find("上手"), std::string::npos) << bod;
    EXPECT_NE(bod.find("下手"), std::string::npos) << bod;
    EXPECT_EQ(bod.find("手数＝"), std::string::npos) << bod;
    EXPECT_EQ(ClassifyPasteText(bod), EPasteKind::POSITION_BOD);
}

}  // namespace
