// KI2 files as other programs write them, malformed ones refused with the game unchanged, and a record
// read from KI2 that is never saved as KIF under its KI2 name.
#include <filesystem>
#include <fstream>

#include "records/ki2.h"
#include "records_test_util.h"

namespace {

namespace fs = std::filesystem;

struct Ki2FixtureRow {
    const char* m_szFile;
    int m_nStartIdx;
    const char* m_szUsi;  // the main line read
    const char* m_szName0;
    const char* m_szName1;
    const char* m_szGameComment;  // the "*" lines before the first move
    int m_nCommentAt;             // a move comment that is checked
    const char* m_szComment;
};

const Ki2FixtureRow kKi2Fixtures[] = {
    // CP932, CR LF and empty lines, 香落ち, ignored keys (掲載, 先手戦術), a '#' line, a game comment, several moves a line with one or more blanks or a tab between them, the "▽" mark, a
    // "まで…で中断" summary, then a variation: the main line ends there.
    {"ki2_handicap_cp932.ki2", TEAI_KYO, "3c3d 7g7f 4c4d 2g2f 2b3c 3i4h 8b4b 5i6h 5a6b 6h7h", "下手 四郎",
     "上手 三郎", "対局前の一言", 6, "上手は振り飛車へ"},
    // UTF-8 with LF, a BOD diagram with two golds in hand, "&読み込み時表示", a key after a name.
    {"ki2_diagram.ki2u", TEAI_OTHER, "G*4b 5a6a G*5b", "攻め方", "玉方", "", 3, "王手の連続"},
};

class Ki2Files : public RecordsTest {};

TEST_F(Ki2Files, RealFileQuirksLoad)
{
    for (const Ki2FixtureRow& row : kKi2Fixtures) {
        SCOPED_TRACE(row.m_szFile);
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        const std::string path = std::string(TAVRINE_FIXTURES) + "/" + row.m_szFile;
        ASSERT_EQ(doc->LoadKifFile(path.c_str()), 1) << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
        EXPECT_EQ(doc->m_strFileName, path);
        EXPECT_EQ(doc->m_nStartIdx, row.m_nStartIdx);
        std::string usi;
        for (int i = 0; i < doc->m_nLastMove; i++) {
            std::string move;
            doc->m_Kifu[i].GetUSI(move);
            usi += (i ? " " : "") + move;
        }
        EXPECT_EQ(usi, row.m_szUsi);
        EXPECT_EQ(doc->m_strName[0], row.m_szName0);
        EXPECT_EQ(doc->m_strName[1], row.m_szName1);
        EXPECT_EQ(doc->m_strComment[0], row.m_szGameComment);
        EXPECT_EQ(doc->m_strComment[row.m_nCommentAt], row.m_szComment);
        EXPECT_EQ(doc->m_nTime[0], 0);
    }
}

TEST_F(Ki2Files, SummaryGivesTheWinner)
{
    std::string bytes, text;
    ASSERT_TRUE(ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/ki2_diagram.ki2u", bytes));
    ASSERT_TRUE(DecodeExternalText(bytes, text));
    CRecordData rec;
    ASSERT_EQ(ReadKI2(text, rec), 1) << rec.m_strError;
    EXPECT_EQ(rec.m_nWinner, WINNER_SENTE);
    EXPECT_EQ(DetectKI2(text), 1);
    EXPECT_EQ(DetectKI2("先手：甲\r\n後手：乙\r\n"), 0);  // no move line
}

const std::string kKi2FilesHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n";

std::vector<MalformedRow> Ki2MalformedRows()
{
    std::string many = kKi2FilesHead;
    for (int i = 0; i < KIFU_MAX; i++) {
        static const char* const s_szCycle[4] = {"▲５八玉 ", "△５二玉 ", "▲５九玉 ", "△５一玉\r\n"};
        many += s_szCycle[i % 4];
    }
    return {
        {"rubbish after a move", kKi2FilesHead + "▲７六歩abc △３四歩\r\n", "指し手エラー [▲７六歩abc ]"},
        {"同 with nothing before", kKi2FilesHead + "▲同歩\r\n", "指し手エラー"},
        {"move after the end", kKi2FilesHead + "▲７六歩 △投了 ▲２六歩\r\n", "終局の後"},
        {"3,000 moves", many, "手数が多すぎる"},
        {"no record line at all", "* コメントだけ\r\n", "棋譜の行がない"},
        {"empty file", "", "棋譜が空"},
        {"over-long line", kKi2FilesHead + "▲７六歩" + std::string(10000, ' ') + "\r\n", "長すぎる行"},
        {"unreadable diagram", "後手の持駒：なし\r\n| ・ ・ ・|一\r\n" + kKi2FilesHead + "▲７六歩\r\n", "初期盤面エラー"},
        {"unknown handicap name", "先手：甲\r\n手合割：左七枚落ち\r\n△５二玉 ▲７六歩\r\n",
         "2行目: 未定義の手合割 [手合割：左七枚落ち]"},
        // Cut inside its first move: nothing before it to read, the line named.
        {"truncated CP932 bytes", Cp932(kKi2FilesHead + "▲７六歩\r\n").substr(0, Cp932(kKi2FilesHead).size() + 3),
         "4行目: Shift_JIS(CP932)として読めない文字がある [▲\\x82]"},
    };
}

TEST_F(Ki2Files, MalformedRefusedWithAReasonAndTheGameUnchanged)
{
    const fs::path dir = TestDir("tavrine_ki2_malformed");
    for (const MalformedRow& row : Ki2MalformedRows()) {
        SCOPED_TRACE(row.m_szName);
        ExpectFileRefused(KIF_KIND_KI2, kKi2FilesHead + "▲７六歩\r\n*一手目\r\n△３四歩\r\n", (dir / "bad.ki2").string(),
                          row.m_strBytes, row.m_szReason);
    }
}

// Saving proposes a KIF name: a record from a KI2 file never overwrites it with KIF text.
TEST_F(Ki2Files, SaveProposesTheKifName)
{
    const fs::path dir = TestDir("tavrine_ki2_save");
    struct Row {
        const char* m_szLoaded;
        const char* m_szProposed;
    };
    const Row kRows[] = {{"game.ki2", "game.kif"}, {"GAME.KI2U", "GAME.kif"}, {"a.b/game", "a.b/game.kif"},
                         {"game.kif", "game.kif"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.m_szLoaded);
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        doc->m_strFileName = (dir / row.m_szLoaded).string();
        EXPECT_EQ(doc->SaveKifFile(), 0);  // cancelled
        EXPECT_EQ(ui.m_LastSpec.m_strFileName, (dir / row.m_szProposed).string());
    }
    // Loaded from a .ki2 file and saved with the proposed name: the KI2 file keeps its bytes.
    const std::string ki2 = (dir / "game.ki2").string();
    const std::string text = kKi2FilesHead + "▲７六歩 △３四歩\r\n";
    std::ofstream(ki2, std::ios::binary) << Cp932(text);
    auto doc = MakeDoc();
    CTestFileUi ui;
    doc->m_pFileUi = &ui;
    ASSERT_EQ(doc->LoadKifFile(ki2.c_str()), 1);
    ui.m_strPath = (dir / "game.kif").string();
    ASSERT_EQ(doc->SaveKifFile(), 1);
    EXPECT_EQ(ui.m_LastSpec.m_strFileName, ui.m_strPath);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(ki2, bytes));
    EXPECT_EQ(bytes, Cp932(text));
    std::string ki2Text;
    doc->GetKi2Text(&ki2Text, 1);
    EXPECT_NE(ki2Text.find("▲７六歩    △３四歩"), std::string::npos) << ki2Text;
}

}  // namespace
