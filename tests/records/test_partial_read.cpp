// A KIF or KI2 record with a bad move line opens up to that line: the moves before it are kept, nothing
// after it is read, and the document holds a warning naming the line for the window to show. A bad line
// before any move leaves nothing to open: the text is refused with that line.
#include <filesystem>

#include "records/ki2.h"
#include "records_test_util.h"

namespace {

const std::string kPartialKifHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n";
const std::string kPartialKi2Head = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n";

// What follows the bad line in every row: it must not reach the record.
const std::string kTail = "*後のコメント\r\nまで9手で先手の勝ち\r\n";

struct PartialRow {
    const char* m_szName;
    int m_nKind;
    std::string m_strText;
    const char* m_szKept;     // the USI moves kept; null: refused, as no move came before the line
    const char* m_szWarning;  // part of the warning (or refusal): the line number, the reason and the line
};

std::vector<PartialRow> PartialRows()
{
    return {
        {"KIF: bad move at ply 1", KIF_KIND_KIF, kPartialKifHead + "   1 ７六歩(78)\r\n   2 ３四歩(33)\r\n", nullptr,
         "5行目: 指し手エラー [   1 ７六歩(78)]"},
        {"KIF: illegal move in the middle", KIF_KIND_KIF,
         kPartialKifHead + "   1 ７六歩(77)\r\n   2 ３四歩(33)\r\n   3 ７四歩(76)\r\n   4 ８四歩(83)\r\n", "7g7f 3c3d",
         "7行目: 指し手エラー [   3 ７四歩(76)]"},
        {"KIF: bad last move", KIF_KIND_KIF,
         kPartialKifHead + "   1 ７六歩(77)\r\n*一手目\r\n   2 ３四歩(33)\r\n   3 ９九王(11)\r\n", "7g7f 3c3d",
         "8行目: 指し手エラー [   3 ９九王(11)]"},
        {"KIF: 手合割 after moves", KIF_KIND_KIF,
         kPartialKifHead + "   1 ７六歩(77)\r\n手合割：香落ち\r\n   1 ３四歩(33)\r\n", "7g7f",
         "6行目: 指し手の後に手合割の行がある [手合割：香落ち]"},
        {"KI2: bad move at ply 1", KIF_KIND_KI2, kPartialKi2Head + "▲７六金 △３四歩\r\n", nullptr,
         "4行目: 指し手エラー [▲７六金"},
        {"KI2: ambiguous gold in the middle of a line", KIF_KIND_KI2,
         kPartialKi2Head + "▲７六歩 △３四歩 ▲５八金 △８四歩\r\n▲２六歩\r\n", "7g7f 3c3d", "4行目: 指し手エラー [▲５八金"},
        {"KI2: illegal move on a later line", KIF_KIND_KI2, kPartialKi2Head + "▲７六歩 △３四歩\r\n▲７四歩\r\n",
         "7g7f 3c3d", "5行目: 指し手エラー [▲７四歩]"},
        {"KI2: bad last move", KIF_KIND_KI2, kPartialKi2Head + "▲７六歩 △３四歩 ▲２六歩 △同歩\r\n", "7g7f 3c3d 2g2f",
         "4行目: 指し手エラー [△同歩]"},
        {"KI2: wrong side's mark", KIF_KIND_KI2, kPartialKi2Head + "▲７六歩 ▲２六歩\r\n", "7g7f", "指し手エラー [▲２六歩]"},
        {"KI2: line without a mark among moves", KIF_KIND_KI2, kPartialKi2Head + "▲７六歩\r\n７六歩\r\n", "7g7f",
         "5行目: 指し手エラー [７六歩]"},
        {"KI2: 手合割 after moves", KIF_KIND_KI2, kPartialKi2Head + "▲７六歩\r\n手合割：平手\r\n△３四歩\r\n", "7g7f",
         "5行目: 指し手の後に手合割の行がある"},
    };
}

std::string UsiOf(const CTavrineDoc& doc)
{
    std::string out;
    for (int i = 0; i < doc.m_Kifu.m_nSize; i++) {
        std::string usi;
        doc.m_Kifu[i].GetUSI(usi);
        out += (i ? " " : "") + usi;
    }
    return out;
}

class PartialRead : public RecordsTest {};

TEST_F(PartialRead, MovesBeforeTheBadLineAreKeptAndTheLineIsNamed)
{
    const std::filesystem::path dir = TestDir("tavrine_partial_read");
    for (const PartialRow& row : PartialRows()) {
        SCOPED_TRACE(row.m_szName);
        const std::string text = row.m_strText + kTail;
        const std::string path = (dir / (row.m_nKind == KIF_KIND_KIF ? "partial.kif" : "partial.ki2")).string();
        std::ofstream(path, std::ios::binary) << Cp932(text);
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        CRecordData rec;
        if (!row.m_szKept) {
            EXPECT_EQ(row.m_nKind == KIF_KIND_KIF ? ReadKIF(text, rec) : ReadKI2(text, rec), 0);
            EXPECT_NE(rec.m_strError.find(row.m_szWarning), std::string::npos) << rec.m_strError;
            EXPECT_EQ(doc->LoadKifFile(path.c_str()), 0);
            ASSERT_EQ(ui.m_Messages.size(), 1u);
            EXPECT_NE(ui.m_Messages[0].find(row.m_szWarning), std::string::npos) << ui.m_Messages[0];
            continue;
        }
        ASSERT_EQ(row.m_nKind == KIF_KIND_KIF ? ReadKIF(text, rec) : ReadKI2(text, rec), 1) << rec.m_strError;
        EXPECT_NE(rec.m_strWarning.find(row.m_szWarning), std::string::npos) << rec.m_strWarning;
        EXPECT_EQ(rec.m_nWinner, WINNER_UNKNOWN) << "the summary after the bad line is not read";
        for (const std::string& comment : rec.m_strComment)
            EXPECT_EQ(comment.find("後のコメント"), std::string::npos);
        EXPECT_EQ(rec.m_strName[0], "甲");

        // The file opens in the document with the warning the window shows; the names stay.
        ASSERT_EQ(doc->LoadKifFile(path.c_str()), 1);
        EXPECT_EQ(UsiOf(*doc), row.m_szKept);
        EXPECT_EQ(doc->m_nLastMove, doc->m_Kifu.m_nSize);
        EXPECT_EQ(doc->m_strName[0], "甲");
        EXPECT_EQ(doc->m_strLoadWarning.find("読めない行があったので、その手前までを読み込みました。\n"), 0u)
            << doc->m_strLoadWarning;
        EXPECT_NE(doc->m_strLoadWarning.find(row.m_szWarning), std::string::npos) << doc->m_strLoadWarning;
        EXPECT_TRUE(ui.m_Messages.empty()) << "the window shows the warning once the record is on the board";

        // A pasted text is taken as its kind, to be read as far as it goes.
        EXPECT_EQ(row.m_nKind == KIF_KIND_KIF ? DetectKIF(text) : DetectKI2(text), 1);
    }
}

TEST_F(PartialRead, WholeRecordHasNoWarning)
{
    auto doc = MakeDoc();
    ASSERT_EQ(doc->LoadKifText(KIF_KIND_KIF, kPartialKifHead + "   1 ７六歩(77)\r\n   2 ３四歩(78)\r\n"), 1);
    ASSERT_FALSE(doc->m_strLoadWarning.empty());
    ASSERT_EQ(doc->LoadKifText(KIF_KIND_KI2, kPartialKi2Head + "▲７六歩 △３四歩\r\nまで2手で後手の勝ち\r\n"), 1);
    EXPECT_TRUE(doc->m_strLoadWarning.empty()) << doc->m_strLoadWarning;
    EXPECT_EQ(doc->m_nLastMove, 2);
}

}  // namespace
