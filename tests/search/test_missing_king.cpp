// A side without a king cannot be mated: with only the side to move's king on the board (a mate problem
// seen from the defender's side), neither the game search nor the mate search announces a mate, however
// much the side to move holds. The attacker of a mate problem, who has no king, still mates as before.
#include "threads_fixture.h"

namespace {

class MissingKing : public CThreadsFixture {
protected:
    CSearchResult Search(const char* sfen, int nKind)
    {
        MakeSearch(1);
        return m_pDoor->Run(Request(FromSfen(sfen), nKind, LEVEL_BASE, 0));
    }
};

bool IsMateScore(int nScore)
{
    return nScore >= SCORE_DECISIVE || nScore <= -SCORE_DECISIVE;
}

}  // namespace

TEST_F(MissingKing, NoMateAgainstAKingThatIsNotThere)
{
    const char* const positions[] = {
        "9/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1",  // the full set in hand, the opponent has nothing
        "9/9/9/9/4p4/9/9/9/4K4 b R 1",              // the opponent's last piece can be taken
        "4k4/9/9/9/9/9/9/9/9 w 2r2b4g4s4n4l18p 1",  // the same for the second player
    };
    for (const char* sfen : positions) {
        SCOPED_TRACE(sfen);
        for (const int nKind : {SEARCH_NORMAL_TSUME, SEARCH_NORMAL}) {
            const CSearchResult result = Search(sfen, nKind);
            EXPECT_EQ(result.m_nResult, RESULT_MOVE);
            EXPECT_TRUE(result.m_sstBest.IsMove());
            EXPECT_FALSE(IsMateScore(result.m_sstBest.m_nResultScore)) << result.m_sstBest.m_nResultScore;
            EXPECT_NE(result.m_nTsumi, 1);
        }
        const CSearchResult mate = Search(sfen, SEARCH_TSUME);
        EXPECT_EQ(mate.m_nTsumi, 0);
        EXPECT_TRUE(mate.m_TsumePV.empty());
    }
}

TEST_F(MissingKing, AttackerWithoutAKingStillMates)
{
    for (const int nKind : {SEARCH_NORMAL_TSUME, SEARCH_TSUME}) {
        const CSearchResult result = Search("4k4/9/4P4/9/9/9/9/9/9 b G 1", nKind);
        EXPECT_EQ(result.m_nTsumi, 1) << nKind;
        EXPECT_EQ(result.m_nTsumiLen, 1) << nKind;
    }
}
