// The root normal search driven synchronously at fixed levels and iteration limits: tactical positions
// with one clearly best move, the answers without a search, every move losing, and the repetition rules
// of the game history.
#include "node_search_fixture.h"

namespace {

class RootSearchTest : public CNodeSearchFixture {
protected:
    int Run(const std::string& sfen, int nLevel, int nIterations, const CTestGame* pHistory = nullptr)
    {
        Prepare(BoardFromSfen(sfen), nLevel, nIterations, pHistory);
        return Search().NormalSearch();
    }
};

struct CTacticCase {
    const char* szName;
    const char* szSfen;
    const char* szBest;   // the one good move, or empty
    const char* szNotBest; // the tempting move that loses, or empty
};

TEST_F(RootSearchTest, FindsTheClearlyBestMove)
{
    const CTacticCase cases[] = {
        // The rooks face each other on the second file; the side to move takes first.
        {"hanging rook", "4k4/9/9/7r1/9/9/9/7R1/4K4 b - 1", "2h2d", ""},
        // The rook takes an undefended gold and checks the king behind it.
        {"free piece with check", "4k4/9/9/9/4g4/9/9/4R4/4K4 b - 1", "5h5e", ""},
        // Taking the rook lets the gold take the silver on 5h, held by the pawn on 5g: mate.
        {"avoid mate in one", "4k4/9/9/9/4r4/9/4pg3/4S4/B3K4 b - 1", "", "9i5e"},
        // The same for the second player, the board turned round.
        {"hanging rook, second player", "4k4/1r7/9/9/9/9/9/1R7/4K4 w - 1", "8b8h+", ""},
    };
    for (const CTacticCase& c : cases) {
        SCOPED_TRACE(c.szName);
        for (int nLevel : {14, 30}) {
            SCOPED_TRACE(nLevel);
            ASSERT_EQ(Run(c.szSfen, nLevel, 4), RESULT_MOVE);
            const CSST best = Search().m_sstBest;
            ASSERT_TRUE(best.IsMove());
            if (*c.szBest != 0) {
                EXPECT_EQ(ToUsi(best), c.szBest);
            }
            if (*c.szNotBest != 0) {
                EXPECT_NE(ToUsi(best), c.szNotBest);
                CBoard after = BoardFromSfen(c.szSfen);
                CBoardUndo undo;
                MakeMove(after, best, undo);
                EXPECT_FALSE(HasMateInOne(after)) << ToUsi(best);
            }
            EXPECT_EQ(Search().m_nPercent, 100);
            EXPECT_GT(Search().m_SearchData[0].m_nNode, 0);
            EXPECT_EQ(Search().m_SearchData[0].m_Board.m_nHash, BoardFromSfen(c.szSfen).m_nHash)
                << "the root record is the root again";
        }
    }
}

TEST_F(RootSearchTest, AnswersWithoutSearchWhenThereIsNoChoice)
{
    // Mated: no legal move. The result is the lost record.
    EXPECT_EQ(Run("4k4/9/9/9/9/9/8p/8g/8K b - 1", 30, 4), RESULT_NO_MOVE);
    EXPECT_TRUE(m_log.Contains("[通常探索] 手が無い -> 負け\r\n"));
    CSST best = Search().m_sstBest;
    EXPECT_EQ(best.m_nStatus, SST_PASS);
    EXPECT_EQ(best.m_nSrcOwner, 0);
    EXPECT_EQ(best.m_nScore, -SCORE_MATE);
    EXPECT_EQ(Search().m_nPercent, 100);

    // The second player mated: the lost record scores the other way.
    EXPECT_EQ(Run("8k/8G/8P/9/9/9/9/9/4K4 w - 1", 30, 4), RESULT_NO_MOVE);
    EXPECT_EQ(Search().m_sstBest.m_nScore, SCORE_MATE);
    EXPECT_EQ(Search().m_sstBest.m_nSrcOwner, 1);

    // In check with one way out: taking the gold is played at once, without iterations.
    EXPECT_EQ(Run("4k4/9/9/9/9/9/9/7g1/8K b - 1", 30, 4), RESULT_MOVE);
    EXPECT_EQ(ToUsi(Search().m_sstBest), "1i2h");
    EXPECT_EQ(Search().m_bOnlyMove, 1);
    EXPECT_FALSE(m_log.Contains("----------------\r\n")) << "no iteration ran";
    EXPECT_TRUE(m_log.Contains("[通常探索] １手のみ : ["));
}

TEST_F(RootSearchTest, EveryMoveLosingGivesTheLostResult)
{
    // The king is boxed in by the dragon; both knight moves check without support, the king takes the
    // knight and the first player has no move left.
    EXPECT_EQ(Run("3k5/9/9/3N5/9/9/9/2+r6/K8 b g 1", 30, 4), RESULT_ALL_LOSE);
    EXPECT_TRUE(m_log.Contains(":ただ王手で負け\r\n"));
    EXPECT_TRUE(m_log.Contains("手が無くなった -> 負け\r\n"));
    const CSST best = Search().m_sstBest;
    EXPECT_EQ(best.m_nStatus, SST_PASS);
    EXPECT_EQ(best.m_nScore, -SCORE_MATE);
    EXPECT_EQ(Search().m_nPercent, 100);
}

TEST_F(RootSearchTest, RepetitionOfTheGameHistory)
{
    // The kings step out and back: the root recurs, and stepping out again repeats a position of the
    // history once.
    const CBoard start = BoardFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    const CTestGame game(start, {"5i5h", "5a5b", "5h5i", "5b5a"});
    struct {
        int bSennichiteSel;
        bool bRemoved;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bSennichiteSel);
        CLogCapture log;
        Prepare(game.m_End, 14, 2, &game);
        Engine().m_bSennichiteSel = c.bSennichiteSel;
        ASSERT_EQ(Search().NormalSearch(), RESULT_MOVE);
        EXPECT_EQ(log.Contains("千日手になる手はとばす(-1)\r\n"), c.bRemoved);
        EXPECT_EQ(log.Contains(" : 千日手(-1)\r\n"), !c.bRemoved);
        if (c.bRemoved) {
            EXPECT_NE(ToUsi(Search().m_sstBest), "5i5h");
        }
    }
}

TEST_F(RootSearchTest, PerpetualCheckIsAlwaysRemoved)
{
    // The rook checks up the first file and up the second in turn; three cycles are in the history, so
    // the next check repeats the checked position a fourth time.
    const CBoard start = BoardFromSfen("9/9/9/9/8k/9/9/9/4K2R1 b - 1");
    std::vector<std::string> usi;
    for (int i = 0; i < 3; i++)
        usi.insert(usi.end(), {"2i1i", "1e2e", "1i2i", "2e1e"});
    const CTestGame game(start, usi);
    for (int bSel : {0, 1}) {
        SCOPED_TRACE(bSel);
        CLogCapture log;
        Prepare(game.m_End, 14, 2, &game);
        Engine().m_bSennichiteSel = bSel;
        ASSERT_EQ(Search().NormalSearch(), RESULT_MOVE);
        EXPECT_TRUE(log.Contains(" : 連続王手の千日手なのでとばす\r\n"));
        EXPECT_NE(ToUsi(Search().m_sstBest), "2i1i");
    }
}

TEST_F(RootSearchTest, StopRequestEndsTheSearchWithoutResult)
{
    Prepare(BoardFromSfen("4k4/9/9/7r1/9/9/9/7R1/4K4 b - 1"), 30, 4);
    Search().m_bStopRequest.exchange(1);
    EXPECT_EQ(Search().NormalSearch(), SCORE_STOPPED);
    EXPECT_EQ(Search().m_bStopped, 1);
    EXPECT_FALSE(Search().m_sstBest.IsMove());
    EXPECT_EQ(Search().m_SearchData[0].m_Board.m_nHash, BoardFromSfen("4k4/9/9/7r1/9/9/9/7R1/4K4 b - 1").m_nHash);
    Search().m_bStopRequest.exchange(0);
}

}  // namespace
