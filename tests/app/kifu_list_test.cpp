// The record list's lines: move, own and cumulative times, and what each position's comment yields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/kifu_list.h"
#include "board/board.h"
#include "records/record_data.h"
#include "records/tavrine_doc.h"

namespace {

// The fixture builds documents from USI move lists. Its tests compare the record list's lines and
// the evaluations read from comments.
class KifuListTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, ahead of any board that MakeDoc builds.
    static void SetUpTestSuite() { InitHashKeyTable(); }

    // A document holding the USI moves from the even start, entry i with cumulative time times[i].
    static std::unique_ptr<CTavrineDoc> MakeDoc(const std::vector<std::string>& usi, const std::vector<int>& times)
    {
        CRecordData record;
        record.Reset();
        CBoard board = record.m_StartBoard;
        for (std::size_t i = 0; i < usi.size(); i++) {
            CSST sst;
            // Each move is parsed and checked against the board it is played on, so the board must
            // advance after every move. The times vector must be at least as long as usi.
            EXPECT_TRUE(sst.SetFromUSI(usi[i], board)) << usi[i];
            EXPECT_TRUE(sst.IsValid(board)) << usi[i];
            record.m_Moves.push_back(sst);
            record.m_nTime.push_back(times[i]);
            // A fresh undo log is used for each move, and its contents are never read.
            CBoardUndo undo;
            undo.ClearLog();
            board.Move(sst, undo);
        }
        // There is one comment slot per position, the start included, so n moves need n + 1
        // entries.
        record.m_strComment.resize(usi.size() + 1);
        auto doc = std::make_unique<CTavrineDoc>();
        doc->SetRecordData(record);
        return doc;
    }
};

TEST_F(KifuListTest, EmptyRecordIsTheStartLineAlone)
{
    // With no moves, index 0 names no move, so the move line is empty.
    auto doc = MakeDoc({}, {});
    EXPECT_EQ(BuildKifuList(*doc), std::vector<std::string>{"  0 開始局面"});
    EXPECT_EQ(FormatKifuListMoveLine(*doc, 0), "");
}

TEST_F(KifuListTest, LinesCarryTheMoveItsOwnSecondsAndTheMoversCumulativeTime)
{
    // Cumulative times alternate between the sides: own seconds 10, 20, 25, 30.
    auto doc = MakeDoc({"7g7f", "3c3d", "2g2f", "8c8d"}, {10, 20, 35, 50});
    // Own seconds are the mover's cumulative time minus that side's previous cumulative time: 35 -
    // 10 = 25 and 50 - 20 = 30. The cumulative time is printed as minutes and seconds.
    const std::vector<std::string> expected = {
        "  0 開始局面",
        "  1 ▲７六歩(77)    10 00:10",
        "  2 △３四歩(33)    20 00:20",
        "  3 ▲２六歩(27)    25 00:35",
        "  4 △８四歩(83)    30 00:50",
    };
    EXPECT_EQ(BuildKifuList(*doc), expected);
    // Index i gives the line for move i + 1. The index past the last move and -1 both give an
    // empty string.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(FormatKifuListMoveLine(*doc, i), expected[i + 1]) << i;
    EXPECT_EQ(FormatKifuListMoveLine(*doc, 4), "");
    EXPECT_EQ(FormatKifuListMoveLine(*doc, -1), "");
}

TEST_F(KifuListTest, CommentGivesTheEvaluationAndTheMarks)
{
    struct Row {
        const char* m_szComment;
        const char* m_szSuffix;  // what follows the time part of the line
        int m_nEval;
    };
    // An evaluation is right-aligned in 7 columns, so 120 gives "    120". "評価値:55" fills the 7
    // columns with blanks and leaves the evaluation at 0.
    const Row kRows[] = {
        {"", "", 0},
        {"### 指し手: 数値なし\r\n", "", 0},
        {"### 指し手:[ 120 ] ▲２六歩\r\n", "    120", 120},
        // The first form found gives the value; the later "#指し手" line adds no mark.
        {"### 指し手:[-35]\r\n#指し手[99] 好手 疑問\r\n", "    -35", -35},
        {"進行度:12 評価値:-1234 時間:0.50", "  -1234", -1234},
        {"評価値:詰み 時間", "   詰み", 0},
        {"評価値:+87点 ", "  +87点", 87},
        {"評価値:55", "       ", 0},
        {"#指し手[300] 悪手 ▲７六歩\r\n疑問", "    300 悪", 300},
        {"#指し手[-10] ▲７六歩\r\n疑問 好手", "    -10 疑", -10},
        {"#指し手[5] 好手 ▲７六歩", "      5 好", 5},
        {"#指し手 なし 好手", " 好", 0},
        {"#形勢[-50] △３四歩\r\n#第1手", "    -50", -50},
        {"### 悪手\r\n#定跡手 [定跡2]:▲７六歩\r\n", " 悪        定", 0},
        {"### 疑問手\r\n", " 疑", 0},
        {"###[定跡候補] ▲７六歩", "        定", 0},
    };
    auto doc = MakeDoc({"7g7f"}, {3});
    const std::string head = "  1 ▲７六歩(77)     3 00:03";
    for (const Row& row : kRows) {
        doc->m_strComment[1] = row.m_szComment;
        // The stale value shows that every parse overwrites the evaluation, with 0 when no value
        // is found.
        doc->m_nEval[1] = 4321;  // a value left from before is replaced
        const std::vector<std::string> lines = BuildKifuList(*doc);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], head + row.m_szSuffix) << row.m_szComment;
        EXPECT_EQ(doc->m_nEval[1], row.m_nEval) << row.m_szComment;
        // The move line never carries the comment's evaluation or marks.
        EXPECT_EQ(FormatKifuListMoveLine(*doc, 0), head) << row.m_szComment;
    }
}

TEST_F(KifuListTest, FullRecordFillsEveryLineAndEvaluation)
{
    // The kings step out and back, so every move stays legal and the walk repeats every 4 moves.
    static const char* const s_szWalk[4] = {"5i4h", "5a4b", "4h5i", "4b5a"};
    std::vector<std::string> usi;
    std::vector<int> times;
    for (int i = 0; i < KIFU_MOVE_MAX; i++) {
        usi.push_back(s_szWalk[i % 4]);
        // For i = 0 and 1 the time is 3, for i = 2 and 3 it is 6, so each side's own time is
        // always 3.
        times.push_back((i / 2 + 1) * 3);  // 3 seconds a move for each side
    }
    auto doc = MakeDoc(usi, times);
    ASSERT_EQ(doc->m_Kifu.m_nSize, KIFU_MOVE_MAX);
    doc->m_strComment[KIFU_MOVE_MAX] = "#形勢[777] ▲５九玉";

    const std::vector<std::string> lines = BuildKifuList(*doc);
    // The start line plus one line per move must come to KIFU_MAX lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(KIFU_MAX));
    // The last move is left out of the loop because its list line carries the 777 evaluation,
    // which its move line does not.
    for (int i = 0; i < KIFU_MOVE_MAX - 1; i++)
        ASSERT_EQ(FormatKifuListMoveLine(*doc, i), lines[i + 1]) << i;
    // Move 2999 is the first player's 1,500th: 4,500 seconds in all.
    EXPECT_EQ(lines.back(), "2999 ▲５九玉(48)     3 75:00    777");
    EXPECT_EQ(doc->m_nEval[KIFU_MOVE_MAX], 777);
    EXPECT_EQ(FormatKifuListMoveLine(*doc, KIFU_MOVE_MAX), "");
}

}  // namespace
