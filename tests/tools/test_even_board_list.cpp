// The start-position list: which records give their position after move 14 (even games and full
// diagrams, KIF and CSA, long enough), repeats dropped, the numbered blocks byte for byte in CP932, the
// order fixed by the seed, and the ends of a run: an empty folder, an output that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <set>
#include <vector>

#include "../eval/log_capture.h"
#include "../platform/temp_dir.h"
#include "record_fixture.h"
#include "tools/even_board_list.h"

namespace {

const std::string kHeader = "# 対局用初期盤面リスト\r\n\r\n";

// The diagram the list holds for the position after move 14 of a record.
std::string Diagram14(const CRecordFixture& game) { return game.m_Positions[14].GetBODString(TEAI_HIRATE, 1); }

class EvenBoardListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }
    void SetUp() override { std::filesystem::create_directories(m_Dir.Path("MBL_KIF")); }

    // The records of the folder; the diagrams after move 14 that the list must hold.
    std::set<std::string> WriteRecords()
    {
        const CRecordFixture a = MakeRecord(QuietMoves(21));
        const CRecordFixture b = MakeRecord(QuietMoves(19, {"5g5f", "5c5d"}));
        const CRecordFixture c = MakeRecord(QuietMoves(19, {"6g6f", "4c4d"}));
        std::vector<std::string> other = QuietMoves(14);
        other.insert(other.end(), {"1g1f", "9c9d"});
        std::vector<std::string> transposed = QuietMoves(16);
        std::swap(transposed[0], transposed[2]);
        m_Dir.Write("MBL_KIF/a.kif", Cp932(KifText(a.m_Record)));
        // The same first 14 moves, another continuation; the same position by another order.
        m_Dir.Write("MBL_KIF/a_other.kif", Cp932(KifText(MakeRecord(other).m_Record)));
        m_Dir.Write("MBL_KIF/a_transposed.KIF", KifText(MakeRecord(transposed).m_Record));
        m_Dir.Write("MBL_KIF/b.csa", CsaText(b.m_Record));
        m_Dir.Write("MBL_KIF/c.kif", KifText(c.m_Record));
        // Resigned at move 11, a handicap game, and a text of another kind: nothing.
        m_Dir.Write("MBL_KIF/short.kif", Cp932(KifText(MakeRecord(QuietMoves(10)).m_Record)));
        const std::vector<std::string> handicap = {"3c3d", "7g7f", "8c8d", "2g2f", "8d8e", "2f2e", "4a3b", "6i7h",
                                                   "7a7b", "3i3h", "5a4b", "5i6h", "6a5b", "4i5h", "9c9d", "9g9f"};
        m_Dir.Write("MBL_KIF/handicap.kif", Cp932(KifText(MakeRecord(handicap, TEAI_KYO).m_Record)));
        m_Dir.Write("MBL_KIF/notes.txt", KifText(a.m_Record));
        return {Diagram14(a), Diagram14(b), Diagram14(c)};
    }
    CEvenBoardListResult Make(std::uint32_t nSeed, const std::string& outName = "EvenBoard2.txt")
    {
        CEvenBoardListHooks hooks;
        hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
        return MakeEvenBoardList(m_Dir.Path("MBL_KIF"), m_Dir.Path(outName), nSeed, hooks);
    }
    std::string ListText(const std::string& name = "EvenBoard2.txt") const
    {
        std::string text;
        EXPECT_TRUE(Cp932ToUtf8(m_Dir.Read(name), text));
        return text;
    }

    CTempDir m_Dir;
    CLogCapture m_Log;
    std::vector<std::string> m_Messages;
};

TEST_F(EvenBoardListTest, EachDistinctPositionAfterMove14IsANumberedBlock)
{
    const std::set<std::string> expected = WriteRecords();
    const CEvenBoardListResult result = Make(7);
    EXPECT_EQ(result.m_nEntries, 8);
    EXPECT_EQ(result.m_nPositions, 3);
    EXPECT_TRUE(result.m_bWritten);

    // The file holds the header and the blocks, nothing else; each diagram once.
    const std::string text = ListText();
    ASSERT_EQ(text.substr(0, kHeader.size()), kHeader);
    std::size_t nPos = kHeader.size();
    std::set<std::string> diagrams;
    for (int k = 1; k <= 3; k++) {
        const std::string head = "# NO." + std::to_string(k) + "\r\n<BOARD>\r\n";
        ASSERT_EQ(text.substr(nPos, head.size()), head) << k;
        nPos += head.size();
        const std::size_t nEnd = text.find("</BOARD>\r\n\r\n", nPos);
        ASSERT_NE(nEnd, std::string::npos);
        const std::string diagram = text.substr(nPos, nEnd - nPos);
        EXPECT_NE(diagram.find("手数＝14 まで\r\n"), std::string::npos) << diagram;
        diagrams.insert(diagram);
        nPos = nEnd + std::string("</BOARD>\r\n\r\n").size();
    }
    EXPECT_EQ(nPos, text.size());
    EXPECT_EQ(diagrams, expected);

    for (const char* szLine : {"■局面作成 開始\r\n", "CSA/KIFファイルの読み込みを開始\r\n",
                               "棋譜ファイルの読み込み終了 ファイル数:8\r\n", "■局面をランダムに並び替え 完了\r\n",
                               "■ファイル 完了\r\n"})
        EXPECT_TRUE(m_Log.Contains(szLine)) << szLine;
    EXPECT_EQ(m_Messages, std::vector<std::string>{"終了しました"});
}

// The order is the seed's: the same seed, the same file.
TEST_F(EvenBoardListTest, TheSameSeedGivesTheSameOrder)
{
    WriteRecords();
    Make(11, "first.txt");
    Make(11, "second.txt");
    EXPECT_EQ(m_Dir.Read("first.txt"), m_Dir.Read("second.txt"));
    // Over a few seeds every position comes first at least once: the order really is shuffled.
    std::set<std::string> firsts;
    for (std::uint32_t nSeed = 0; nSeed < 12; nSeed++) {
        Make(nSeed);
        const std::string text = ListText();
        firsts.insert(text.substr(0, text.find("</BOARD>")));
    }
    EXPECT_EQ(firsts.size(), 3u);
}

TEST_F(EvenBoardListTest, AnEmptyFolderWritesTheHeaderOnly)
{
    const CEvenBoardListResult result = Make(1);
    EXPECT_EQ(result.m_nPositions, 0);
    EXPECT_TRUE(result.m_bWritten);
    EXPECT_EQ(m_Dir.Read("EvenBoard2.txt"), Cp932(kHeader));
    EXPECT_EQ(m_Messages, std::vector<std::string>{"終了しました"});
}

TEST_F(EvenBoardListTest, AnOutputThatCannotBeOpenedReadsNothing)
{
    WriteRecords();
    const CEvenBoardListResult result = Make(1, "missing/EvenBoard2.txt");
    EXPECT_FALSE(result.m_bWritten);
    EXPECT_EQ(result.m_nEntries, 0);
    // The message, and the system's reason below it.
    EXPECT_EQ(m_Messages, std::vector<std::string>{"結果ファイル[EvenBoard2.txt]が書き込みオープンできませんでした\n" +
                                                   m_Dir.Path("missing/EvenBoard2.txt") + ": " + std::strerror(ENOENT)});
}

// A stop while the records are read: the list of an earlier run stays whole and no temporary file is
// left beside it.
TEST_F(EvenBoardListTest, AStopLeavesTheEarlierList)
{
    WriteRecords();
    m_Dir.Write("EvenBoard2.txt", "earlier list\r\n");
    std::atomic<bool> bStop{false};
    CToolRun run;
    run.pStop = &bStop;
    run.fnProgress = [&bStop](int nDone, int, const std::string&) { bStop = nDone >= 2; };
    CEvenBoardListHooks hooks;
    hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
    const CEvenBoardListResult result = MakeEvenBoardList(m_Dir.Path("MBL_KIF"), m_Dir.Path("EvenBoard2.txt"), 1, hooks, run);
    EXPECT_TRUE(result.m_bStopped);
    EXPECT_FALSE(result.m_bWritten);
    EXPECT_EQ(result.m_nEntries, 2);
    EXPECT_EQ(m_Dir.Read("EvenBoard2.txt"), "earlier list\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path("")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_TRUE(m_Messages.empty());
}

}  // namespace
