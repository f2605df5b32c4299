// The best exchange of a side against the exchanges on each target square: the best exchange passes over
// targets that cannot beat the gain found so far and picks its targets from the piece records in bulk,
// so it is checked here against the square exchanges of every attacked enemy piece.
#include <gtest/gtest.h>

#include <random>

#include "board/random_positions.h"
#include "rules_test_util.h"

using namespace rulestest;

namespace {

class SeeBestTest : public RulesTest {};

// The best of the square exchanges over the enemy pieces the side attacks (when its king is attacked,
// only those that attack the king), the earliest piece on ties.
int BestOverSquares(CBoard& b, int side, int* pTarget)
{
    int best = 0;
    *pTarget = -1;
    const CKoma& ou = b.m_Koma[b.m_nOuIndex[side]];
    const int kingPos = ou.m_nPos != POS_HAND && b.m_pKiki[1 - side][ou.m_nPos] != 0 ? ou.m_nPos : -1;
    for (int i = 0; i < b.m_nKomaNum; i++) {
        const CKoma& k = b.m_Koma[i];
        if (k.m_nOwner == side || k.m_nPos == POS_HAND || k.m_nKind == KIND_OU || b.m_pKiki[side][k.m_nPos] == 0)
            continue;
        if (kingPos >= 0 && b.m_pKomaKiki[i][kingPos] == 0)
            continue;
        const int g = b.CalcSquareExchangeOld(k.m_nPos, side);
        if (side == 0 ? g > best : g < best) {
            best = g;
            *pTarget = i;
        }
    }
    return best;
}

// A later, cheaper target beats the first gain only through the promotion of its capturer: the silver
// hangs to a gold (50), the knight to a rook that promotes taking it (38 + 20), on the promotion ranks
// or from them.
TEST_F(SeeBestTest, ACheaperTargetWinsByThePromotionOfItsCapturer)
{
    struct Case {
        const char* sfen;
        int side;
        int expected;
        int targetFile, targetRank;
    } cases[] = {
        {"k8/9/7n1/9/4s4/4G4/9/7R1/8K b - 1", 0, 58, 2, 3},
        {"k8/1r7/9/4g4/4S4/9/1N7/9/8K w - 1", 1, -58, 8, 7},
        {"k8/9/7R1/7n1/4s4/4G4/9/9/8K b - 1", 0, 58, 2, 4},
        {"k8/9/9/4g4/4S4/1N7/1r7/9/8K w - 1", 1, -58, 8, 6},
    };
    for (const Case& c : cases) {
        CBoard b = FromSfen(c.sfen);
        int target = -2;
        EXPECT_EQ(c.expected, b.CalcExchangeValueOld(c.side, &target)) << c.sfen;
        EXPECT_EQ(b.Board[Sq(c.targetFile, c.targetRank)], target) << c.sfen;
    }
}

TEST_F(SeeBestTest, BestExchangeIsTheBestSquareExchangeInPlayedPositions)
{
    std::mt19937 rng(20261212);
    int nPositions = 0, nGains = 0;
    while (nPositions < 400) {
        CBoard b{};
        if (!RandomPlayout(rng, 10 + static_cast<int>(rng() % 130), b))
            continue;
        nPositions++;
        for (int side = 0; side < 2; side++) {
            int expectedTarget = -2;
            const int expected = BestOverSquares(b, side, &expectedTarget);
            b.m_nExchangeKomaOld[side] = NO_INDEX;
            int target = -2;
            ASSERT_EQ(expected, b.CalcExchangeValueOld(side, &target)) << b.GetSFENString(0) << " side " << side;
            ASSERT_EQ(expectedTarget, target) << b.GetSFENString(0) << " side " << side;
            nGains += expected != 0;
        }
    }
    // The positions must hold gains to compare (most played positions hang a piece to one side or the other).
    EXPECT_GT(nGains, 200);
}

}  // namespace
