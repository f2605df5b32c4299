#include "search_fixture.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class SearchResult : public CSearchFixture {
protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        for (CCache* pTable : {&Engine().m_CacheNormal[0], &Engine().m_CacheNormal[1], &Engine().m_CacheTsumeOute,
                               &Engine().m_CacheTsumeUke, &Engine().m_CacheSennichite})
            pTable->Clear();
        Engine().m_pForm[0] = Engine().m_pForm[1] = nullptr;
        m_pv.Bind(m_pvStore, SEARCH_PV_MAX);
    }

    // The move of a USI text in a position.
    static CSST Usi(const std::string& text, const CBoard& board)
    {
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(text, board)) << text;
        return sst;
    }
    static CBoard After(CBoard board, const CSST& sst)
    {
        CBoardUndo undo;
        board.SaveUndo(undo);
        board.Move(sst, undo);
        return board;
    }
    // Stores a move as the normal table's entry of a position.
    static void StoreNormal(const CBoard& board, const CSST& sst, int nDepth, int nScoreKind = 0, int nHSD = 0)
    {
        CCacheCell cell{};
        cell.m_nHash = board.m_nHash;
        cell.MochigomaPack = board.MochigomaPack;
        cell.m_nDepth = static_cast<std::uint8_t>(nDepth);
        cell.m_nScoreKind = static_cast<std::uint8_t>(nScoreKind);
        cell.m_nHSD = static_cast<std::uint8_t>(nHSD);
        cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | (board.m_nSide ? CACHE_SIDE : 0));
        cell.SetMove(&sst);
        Engine().m_CacheNormal[board.m_nSide].Set(board, cell);
    }
    static void StoreMate(CCache& table, const CBoard& board, const CSST& sst, int nScore, int nDepth, int nHSD)
    {
        CCacheTsumeCell cell{};
        CCacheTsumeCell::Fill(cell, board.m_nHash, board.MochigomaPack, nScore, -SCORE_MATE, SCORE_MATE,
                              board.m_nSide, nDepth, nHSD, 1, &sst);
        table.SetTsume(board, cell);
    }

    // A line of USI moves from the root: the moves and the positions before each.
    struct Line {
        std::vector<CSST> moves;
        std::vector<CBoard> boards;
    };
    static Line Play(const std::vector<std::string>& texts)
    {
        Line line;
        CBoard board = Engine().m_Board;
        for (const std::string& text : texts) {
            line.boards.push_back(board);
            line.moves.push_back(Usi(text, board));
            board = After(board, line.moves.back());
        }
        line.boards.push_back(board);
        return line;
    }

    std::vector<std::string> PVTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_pv.m_nSize; i++) {
            std::string text;
            m_pv[i].GetUSI(text);
            texts.push_back(text);
        }
        return texts;
    }

    CSST m_pvStore[SEARCH_PV_MAX];
    CSSTBase m_pv;
};

using Texts = std::vector<std::string>;

}  // namespace

// The variation follows the normal table's moves from position to position; each entry carries its
// cell's depth and score kind, and the line ends where no cell holds a move.
TEST_F(SearchResult, PVFollowsTheNormalTables)
{
    const Line line = Play({"7g7f", "3c3d", "2g2f", "8c8d"});
    StoreNormal(line.boards[1], line.moves[1], 40, 2);
    StoreNormal(line.boards[2], line.moves[2], 24, 3);
    StoreNormal(line.boards[3], line.moves[3], 8, 0);

    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 1);

    EXPECT_EQ(PVTexts(), (Texts{"7g7f", "3c3d", "2g2f", "8c8d"}));
    EXPECT_EQ(m_pv[1].m_nDeductPoint, 40);
    EXPECT_EQ(m_pv[1].m_nScore, 2);
    EXPECT_EQ(m_pv[2].m_nDeductPoint, 24);
    EXPECT_EQ(m_pv[2].m_nScore, 3);
    EXPECT_EQ(m_pv[3].m_nGenPhase, 0);
}

// A proved mate in the attack table takes the line over to the mate tables, which then alternate
// (defence, attack); a mate entry of the normal table is taken before the mate tables.
TEST_F(SearchResult, PVSwitchesToTheMateTables)
{
    const Line line = Play({"7g7f", "3c3d", "2g2f", "8c8d", "2f2e"});
    StoreNormal(line.boards[1], line.moves[1], 30);  // loses to the mate entry below
    StoreMate(Engine().m_CacheTsumeOute, line.boards[1], line.moves[1], -SCORE_MATE, 7, 5);
    StoreMate(Engine().m_CacheTsumeUke, line.boards[2], line.moves[2], -SCORE_MATE, 3, 4);
    StoreNormal(line.boards[3], line.moves[3], 0, 5, 3);
    StoreMate(Engine().m_CacheTsumeOute, line.boards[4], line.moves[4], -SCORE_MATE, 2, 1);  // not the defence table

    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 1);

    ASSERT_EQ(PVTexts(), (Texts{"7g7f", "3c3d", "2g2f", "8c8d"}));
    EXPECT_EQ(m_pv[1].m_nGenPhase, 105);
    EXPECT_EQ(m_pv[1].m_nDeductPoint, 7);
    EXPECT_EQ(m_pv[1].m_nScore, -SCORE_MATE);
    EXPECT_EQ(m_pv[2].m_nGenPhase, 104);
    EXPECT_EQ(m_pv[2].m_nDeductPoint, 3);
    EXPECT_EQ(m_pv[3].m_nGenPhase, 3);
    EXPECT_EQ(m_pv[3].m_nDeductPoint, 0);
}

// Types 2 and 3 start in the defence and the attack table respectively.
TEST_F(SearchResult, PVOfTheMateSearchStartsByType)
{
    const Line line = Play({"7g7f", "3c3d"});
    StoreMate(Engine().m_CacheTsumeUke, line.boards[1], line.moves[1], 100, 5, 2);

    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 2);
    EXPECT_EQ(PVTexts(), (Texts{"7g7f", "3c3d"}));
    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 3);
    EXPECT_EQ(PVTexts(), (Texts{"7g7f"}));
}

// A line that comes back to a position already reached ends with the move that returns there, even when
// the table would go round again.
TEST_F(SearchResult, PVStopsAtARepetition)
{
    const Line line = Play({"2h3h", "8b7b", "3h2h", "7b8b"});
    ASSERT_EQ(line.boards[4].m_nHash, line.boards[0].m_nHash);
    for (int i = 1; i < 4; i++)
        StoreNormal(line.boards[i], line.moves[i], 16);
    StoreNormal(line.boards[0], line.moves[0], 16);

    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 1);

    EXPECT_EQ(PVTexts(), (Texts{"2h3h", "8b7b", "3h2h", "7b8b"}));
}

// A cell whose move does not fit the position ends the line; no first move gives an empty list.
TEST_F(SearchResult, PVEndsAtAMoveThatDoesNotFitAndNeedsAFirstMove)
{
    const Line line = Play({"7g7f", "3c3d"});
    CSST wrong = line.moves[1];
    wrong.m_nSrcPos = static_cast<std::uint8_t>(MakePos(5, 5));  // nothing stands there
    StoreNormal(line.boards[1], wrong, 16);

    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 1);
    EXPECT_EQ(PVTexts(), (Texts{"7g7f"}));

    CSST none;
    none.Clear();
    m_pv.Add(line.moves[0]);
    Search().GetPVFromHash(Engine().m_Board, m_pv, none, 1);
    EXPECT_EQ(m_pv.m_nSize, 0);
}

// A line longer than the list fills it with its first 64 moves.
TEST_F(SearchResult, PVLongerThanTheListKeepsItsStart)
{
    // 80 plies of seeded random legal moves that never come back to a position.
    std::mt19937 rng(7);
    Line line;
    std::set<std::uint64_t> seen{Engine().m_Board.m_nHash};
    CBoard board = Engine().m_Board;
    while (line.moves.size() < 80) {
        CSST store[SST_LIST_MAX];
        CSSTBase list(store, SST_LIST_MAX);
        list.GenAll(board, board.m_nSide, 0, 0);
        std::vector<int> order(static_cast<std::size_t>(list.m_nSize));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        bool bMoved = false;
        for (int i : order) {
            if (list[i].m_nGetIndex != NO_INDEX && list[i].m_nGetKind == KIND_OU)
                continue;
            const CBoard next = After(board, list[i]);
            if (next.IsOute(next.m_nSide) || !seen.insert(next.m_nHash).second)
                continue;
            line.boards.push_back(board);
            line.moves.push_back(list[i]);
            board = next;
            bMoved = true;
            break;
        }
        ASSERT_TRUE(bMoved);
    }
    for (std::size_t i = 1; i < line.moves.size(); i++)
        StoreNormal(line.boards[i], line.moves[i], 16);

    Search().GetPVFromHash(Engine().m_Board, m_pv, line.moves[0], 1);

    ASSERT_EQ(m_pv.m_nSize, SEARCH_PV_MAX);
    for (int i = 0; i < SEARCH_PV_MAX; i++) {
        EXPECT_EQ(m_pv[i].m_nSrcPos, line.moves[static_cast<std::size_t>(i)].m_nSrcPos) << i;
        EXPECT_EQ(m_pv[i].m_nAfterPos, line.moves[static_cast<std::size_t>(i)].m_nAfterPos) << i;
    }
}

// The expected reply is the normal table's move after the chosen move, or none.
TEST_F(SearchResult, ExpectedReplyFromTheTable)
{
    const Line line = Play({"7g7f", "3c3d"});
    CSST reply;
    Search().GetExpectedReply(reply, line.moves[0]);
    EXPECT_FALSE(reply.IsMove());
    EXPECT_EQ(reply.m_nScore, 0);

    StoreNormal(line.boards[1], line.moves[1], 16);
    Search().GetExpectedReply(reply, line.moves[0]);
    std::string text;
    reply.GetUSI(text);
    EXPECT_EQ(text, "3c3d");
}

// The report of a normal search: the comment holds the evaluation, the variation and the result line;
// counters of any size print whole; the iteration past its limit shows the limit.
TEST_F(SearchResult, NormalSearchReport)
{
    const Line line = Play({"7g7f", "3c3d"});
    Engine().m_nLevel = 30;
    Engine().m_bRandom = 0;
    Engine().m_Board.m_nProgress = 42;
    Engine().m_Board.m_nPhase = 0;
    Search().m_sstBest = line.moves[0];
    Search().m_sstBest.m_nScore = 123;
    Search().m_PV.Add(line.moves[0]);
    Search().m_PV.Add(line.moves[1]);
    Search().m_nIteration = 9;
    Search().m_nMaxIteration = 8;
    Search().m_dTimeLimit = 3.5;
    Search().m_bGoodMove = 1;
    Search().m_bTimeOut.exchange(1);
    CSearchData& root = Search().m_SearchData[0];
    root.m_nLeaf = 3000000000LL;
    root.m_nNode = 5000000000LL;
    root.m_nTsumeNode = 1000000000LL;
    root.m_nLeafPlySum = 10500000000LL;
    root.m_nMaxPly = 17;
    root.m_nHashHit = 4000000000LL;
    Search().m_SearchData[0].m_bInUse.exchange(1);
    Search().m_SearchData[1].m_bInUse.exchange(1);
    SetElapsed(2.0);

    Search().OutputResult(0);

    std::string ki2;
    Search().m_PV.GetKI2String(ki2, Engine().m_Board);
    const std::string& comment = Search().m_strComment;
    EXPECT_EQ(comment.rfind("#形勢[123] " + ki2 + "\r\n#第1手 先手 Lv:30 (通常) [序盤] 進行度:42 評価値:123 "
                            "時間:2.00/3.50/0.00 反復:8 置換表:(先手:0% 後手:0% 詰攻:0% 詰受:0% 千日手:0%) "
                            "Hit:4000000000 ",
                            0),
              0u)
        << comment;
    EXPECT_NE(comment.find(" [好手] [TIMEOUT]\r\n"), std::string::npos) << comment;
    EXPECT_EQ(Search().m_nNps, 3000000000LL);
    EXPECT_TRUE(m_log.Contains("末端:3000000000 ノード:5000000000 詰め末端:    0 詰めノード:1000000000 NPS:3000000000 "
                               "平均探索深さ:3.5 最大探索深さ:17\r\n"));
    EXPECT_TRUE(m_log.Contains("MT分割:0 SearchData使用数:2/92\r\n"));
    EXPECT_TRUE(m_log.Contains("局面あたり読んだ手数の平均:0.0(0/0)    ※内訳： ハッシュあり:0.0(0/0) ハッシュなし:0.0(0/0)\r\n"));
    EXPECT_TRUE(m_log.Contains("先手囲い:-- / 後手囲い:--\r\n"));
}

// The report of a mate search: its limit and iteration, the winner and the mate length, no per-node
// lines; a report at no measurable time shows 0 positions a second.
TEST_F(SearchResult, MateSearchReport)
{
    const Line line = Play({"7g7f"});
    Engine().m_nLevel = LEVEL_SECONDS;
    Engine().m_bRandom = 1;
    Engine().m_Board.m_nPhase = 3;
    Search().m_sstBest = line.moves[0];
    Search().m_sstBest.m_nScore = 29993;
    Search().m_nTsumiLen = 7;
    Search().m_nTsumeIteration = 7;
    Search().m_nTsumeMaxIteration = 64;
    Search().m_dTsumeTimeLimit = 1.25;
    Search().m_SearchData[1].m_nTsumeNode = 777;
    Search().m_SearchData[1].m_nTsumeLeaf = 10;
    Search().m_SearchData[1].m_nLeafPlySum = 45;

    Search().OutputResult(1);

    const std::string& comment = Search().m_strComment;
    EXPECT_NE(comment.find("Lv:44 ランダム (詰め) [終盤] "), std::string::npos) << comment;
    EXPECT_NE(comment.find("時間:0.00/1.25/0.00 反復:7 "), std::string::npos) << comment;
    EXPECT_NE(comment.find(" [先手勝] 7手詰め\r\n"), std::string::npos) << comment;
    EXPECT_TRUE(m_log.Contains("詰めノード:  777 NPS:0 平均探索深さ:4.5 最大探索深さ:0\r\n"));
    EXPECT_FALSE(m_log.Contains("詰将棋呼出回数"));
    EXPECT_EQ(Search().m_nNps, 0);
}

// The answer of a mate problem or mate defence: mated already, no mate proven, or undecided, so that
// an undecided search is never read as "no mate". A normal search's line carries none of them.
TEST_F(SearchResult, MateProblemAnswerTellsProvenFromUndecided)
{
    const struct {
        int nKind;
        int nTsumi;
        const char* szAnswer;  // "" for none
    } cases[] = {
        {SEARCH_TSUME, 0, " 詰みなし"},
        {SEARCH_TSUME, -1, " 詰み不明(探索打ち切り)"},
        {SEARCH_TSUME_UKE, 1, " 詰み"},
        {SEARCH_TSUME_UKE, 0, " 詰みなし"},
        {SEARCH_TSUME_UKE, -1, " 詰み不明(探索打ち切り)"},
        {SEARCH_NORMAL_TSUME, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nKind) + " " + std::to_string(c.nTsumi));
        Play({"7g7f"});
        Engine().m_nSearchKind = c.nKind;
        Search().m_nTsumi = c.nTsumi;
        Search().m_nTsumiLen = 0;
        Search().m_strComment.clear();
        Search().OutputResult(1);
        const std::string& comment = Search().m_strComment;
        std::string answer;
        for (const char* szWord : {" 詰みなし", " 詰み不明(探索打ち切り)", " 詰み"}) {
            if (comment.find(szWord) != std::string::npos) {
                answer = szWord;
                break;
            }
        }
        EXPECT_EQ(answer, c.szAnswer) << comment;
    }
}

// The parallel mate search's result: a proved mate becomes the result and ends the normal search, the
// thread goes back to the idle ones, and the hand-over happens once.
TEST_F(SearchResult, MateHandOverFromTheParallelSearch)
{
    struct Case {
        int nResult;
        int nScore;
        int nAnswer;
    } const cases[] = {
        {0, 29991, 1},
        {SCORE_TIMEOUT, 29991, 1},
        {0, 500, 0},       // not a mate
        {-1, 29991, 0},    // no root move
    };
    const Line line = Play({"7g7f"});
    Engine().m_nSearchKind = SEARCH_NORMAL_TSUME;
    for (const Case& c : cases) {
        CLogCapture log;
        Search().m_sstBest.Clear();
        Search().m_bAbort.exchange(0);
        Search().m_nIdleThreads = 0;
        Search().m_SearchData[1].m_sstBestMove = line.moves[0];
        Search().m_SearchData[1].m_sstBestMove.m_nScore = static_cast<std::int16_t>(c.nScore);
        Search().m_TsumePV.m_nSize = 0;
        Search().m_TsumePV.Add(line.moves[0]);
        Search().m_nTsumeResult = c.nResult;

        EXPECT_EQ(Search().CheckTsumeThread(), 0) << "not finished yet";
        Search().m_bTsumeThread.exchange(1);
        Search().m_bTsumeThreadDone.exchange(1);
        EXPECT_EQ(Search().CheckTsumeThread(), c.nAnswer) << c.nResult << " " << c.nScore;
        EXPECT_EQ(Search().CheckTsumeThread(), 0) << "taken over once";

        EXPECT_EQ(Search().m_bAbort.load(), c.nAnswer);
        EXPECT_EQ(Search().m_sstBest.IsMove(), c.nAnswer == 1);
        EXPECT_EQ(Search().m_PV.m_nSize, c.nAnswer == 1 ? 1 : 0);
        EXPECT_EQ(Search().m_nIdleThreads, 1);
        EXPECT_EQ(Search().m_bTsumeThread.load(), 0);
        EXPECT_EQ(log.Contains("詰将棋で詰まなかった\r\n"), c.nAnswer == 0);
        EXPECT_EQ(log.Count("(詰め) "), 1);
        Search().m_PV.m_nSize = 0;
    }
}

// In the kifu analysis a mate by another move than the analysed one is a mismatch and does not end the
// normal search; the analysed move's variation is read.
TEST_F(SearchResult, MateHandOverInAnalysis)
{
    const Line line = Play({"7g7f", "3c3d"});
    const CSST other = Usi("2g2f", Engine().m_Board);
    Engine().m_nSearchKind = SEARCH_NORMAL_TSUME;
    StoreMate(Engine().m_CacheTsumeUke, line.boards[1], line.moves[1], -SCORE_MATE, 3, 2);
    Search().m_bAnalyze = 1;
    Search().m_sstAnalyze = line.moves[0];
    Search().m_SearchData[1].m_sstBestMove = other;
    Search().m_SearchData[1].m_sstBestMove.m_nScore = 29995;
    Search().m_nTsumeResult = 0;
    Search().m_bTsumeThread.exchange(1);
    Search().m_bTsumeThreadDone.exchange(1);

    EXPECT_EQ(Search().CheckTsumeThread(), 0);
    EXPECT_EQ(Search().m_bTsumeMismatch, 1);
    EXPECT_EQ(Search().m_bAbort.load(), 0);
    ASSERT_EQ(Search().m_AnalyzePV.m_nSize, 2);

    // The analysed move itself mating: its value is taken and the normal search ends.
    Search().m_bTsumeMismatch = 0;
    Search().m_SearchData[1].m_sstBestMove = line.moves[0];
    Search().m_SearchData[1].m_sstBestMove.m_nScore = 29995;
    Search().m_bTsumeThread.exchange(1);
    Search().m_bTsumeThreadDone.exchange(1);
    EXPECT_EQ(Search().CheckTsumeThread(), 1);
    EXPECT_EQ(Search().m_sstAnalyze.m_nResultScore, 29995);
    EXPECT_EQ(Search().m_bAbort.load(), 1);
}
