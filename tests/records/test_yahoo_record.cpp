// Yahoo-style pasted records: names and marked moves are read; a text without a move, or with a line
// that is none of a name, a "#" line or a legal move, is refused with the line it stopped at.
#include "platform/file_io.h"
#include "records/usi_record.h"
#include "records/yahoo_record.h"
#include "records_test_util.h"

namespace {

class YahooRecord : public RecordsTest {};

// Reads a fixture from the TAVRINE_FIXTURES directory. A missing file fails the test through
// EXPECT_TRUE but still returns, with an empty string.
std::string ReadFixture(const char* szName)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/" + szName, bytes));
    return bytes;
}

// Renders the record as a USI line so the moves compare as one string. The start diagram is
// cleared only on a copy, which leaves the caller's record as read.
std::string UsiPositionText(const CRecordData& rec)
{
    CRecordData copy = rec;
    copy.m_strStartDiagram.clear();
    std::string text;
    WriteUSI(text, copy);
    return text;
}

TEST_F(YahooRecord, PastedTextGivesNamesAndMoves)
{
    const std::string text = ReadFixture("yahoo_paste.txt");
    CRecordData rec;
    ASSERT_EQ(ReadYahoo(text, rec), 1) << rec.m_strError;
    // Index 0 holds the first player's name and index 1 the second player's.
    EXPECT_EQ(rec.m_strName[0], "alpha_123");
    EXPECT_EQ(rec.m_strName[1], "ベータ");
    EXPECT_EQ(UsiPositionText(rec), "position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e 6a5b");
    EXPECT_EQ(rec.m_strComment.size(), rec.m_Moves.size() + 1);

    auto doc = MakeDoc();
    CTestFileUi ui;
    doc->m_pFileUi = &ui;
    ASSERT_EQ(doc->LoadKifText(KIF_KIND_YAHOO, text), 1);
    // The document's last move number matches the six moves of the fixture.
    EXPECT_EQ(doc->m_nLastMove, 6);
    EXPECT_EQ(doc->m_strName[1], "ベータ");
}

struct RefusedRow {
    const char* m_szName;
    std::string m_strText;
    const char* m_szReason;
};

std::vector<RefusedRow> RefusedRows()
{
    const std::string names = "先手：甲\r\n後手：乙\r\n";
    return {
        {"empty text", "", "指し手がない"},
        {"line ends only", "\r\n\r\n", "指し手がない"},
        {"comment lines only", "# 棋譜\r\n#\r\n", "指し手がない"},
        {"names only", names, "指し手がない"},
        {"a star line", names + "▲７六歩(77)\r\n*コメント\r\n", "4行目: 指し手エラー [*コメント]"},
        {"a line without a mark", "７六歩(77)\r\n", "1行目: 指し手エラー"},
        {"the other side's mark", "△７六歩(77)\r\n", "指し手エラー"},
        {"illegal move", names + "▲７六歩(77)\n\n△７五歩(76)\n", "5行目: 指し手エラー"},
        {"no source square", "▲７六歩\r\n", "指し手エラー"},
        {"an end word", "▲７六歩(77)\r\n△投了\r\n", "2行目: 指し手エラー"},
        {"a diagram", "後手の持駒：なし\r\n  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n+---------------------------+\r\n",
         "1行目: 指し手エラー"},
        {"another key", "棋戦：名人戦\r\n▲７六歩(77)\r\n", "1行目: 指し手エラー"},
        {"over-long line", "▲７六歩(77)" + std::string(YAHOO_LINE_MAX, ' ') + "\r\n", "長すぎる行"},
    };
}

TEST_F(YahooRecord, RefusedTexts)
{
    for (const RefusedRow& row : RefusedRows()) {
        SCOPED_TRACE(row.m_szName);
        CRecordData rec;
        // Reader and detector must refuse the same texts. The reason is searched for inside
        // m_strError, including the line number where the row gives one.
        EXPECT_EQ(ReadYahoo(row.m_strText, rec), 0);
        EXPECT_EQ(DetectYahoo(row.m_strText), 0);
        EXPECT_NE(rec.m_strError.find(row.m_szReason), std::string::npos) << rec.m_strError;
    }
}

TEST_F(YahooRecord, CommentLinesAndCapacity)
{
    // Lines starting with "#" are skipped, even one that holds a move, so only the first move is
    // read.
    std::string text = "# 先頭\r\n▲７六歩(77)\r\n#△３四歩(33)\r\n";
    CRecordData rec;
    ASSERT_EQ(ReadYahoo(text, rec), 1) << rec.m_strError;
    EXPECT_EQ(rec.m_Moves.size(), 1u);

    static const char* const s_szCycle[4] = {"▲５八玉(59)", "△５二玉(51)", "▲５九玉(58)", "△５一玉(52)"};
    text.clear();
    for (int i = 0; i < KIFU_MOVE_MAX; i++)
        text += std::string(s_szCycle[i % 4]) + "\n";
    // The same record is read into again. Exactly KIFU_MOVE_MAX moves fill it, and one more line
    // is refused with a reason naming that line, number KIFU_MOVE_MAX + 1.
    ASSERT_EQ(ReadYahoo(text, rec), 1) << rec.m_strError;
    EXPECT_EQ(static_cast<int>(rec.m_Moves.size()), KIFU_MOVE_MAX);
    text += std::string(s_szCycle[KIFU_MOVE_MAX % 4]) + "\n";
    EXPECT_EQ(ReadYahoo(text, rec), 0);
    EXPECT_NE(rec.m_strError.find("3000行目: 手数が多すぎる"), std::string::npos) << rec.m_strError;
}

}  // namespace
