// The check state the ordering value leaves in a move: CalcScore answers most moves far from the enemy
// king without asking IsOute, and must leave in the record what IsOute itself would have cached (the
// staged generator hands the record out with that answer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/random_positions.h"
#include "search/engine_data.h"
#include "search/ordering.h"

namespace {

class OrderingCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitHashKeyTable();
        m_pSavedEngine = g_pEngineData;
        g_pEngineData = nullptr;
    }
    void TearDown() override { g_pEngineData = m_pSavedEngine; }

    CEngineData* m_pSavedEngine = nullptr;
};

// Over seeded random positions, every move of the side to move and of the other side (drops on every
// square included): the cached check state after CalcScore equals IsOute's answer on a fresh copy, and a
// second CalcScore on the record gives the same score.
TEST_F(OrderingCheckTest, CachedCheckStateIsTheCheckTestsAnswer)
{
    std::mt19937 rng(7741);
    std::vector<CSST> buf(SST_LIST_MAX);
    CSSTBase list(buf.data(), SST_LIST_MAX);
    int nPositions = 0, nMoves = 0, nDirect = 0, nDiscovered = 0;
    while (nPositions < 120) {
        CBoard b{};
        if (!RandomPlayout(rng, 10 + static_cast<int>(rng() % 140), b))
            continue;
        nPositions++;
        for (int side = 0; side < 2; side++) {
            list.GenAll(b, side, 0, 0);
            const int nBoardMoves = list.m_nSize;
            CSST drops[SST_LIST_MAX];
            CSSTBase dropList(drops, SST_LIST_MAX);
            dropList.GenDrops(b, side, 0, 1);
            for (int i = 0; i < dropList.m_nSize && list.m_nSize < SST_LIST_MAX; i++)
                list.Add(dropList[i]);
            for (int i = 0; i < list.m_nSize; i++) {
                CSST fresh = list[i];
                fresh.m_nOute = OUTE_UNKNOWN;
                int bDiscovered = 0;
                const int bCheck = fresh.IsOute(b, &bDiscovered);
                CSST scored = list[i];
                scored.m_nOute = OUTE_UNKNOWN;
                const int nScore = scored.CalcScore(b, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 4, 16, 0);
                std::string usi;
                list[i].GetUSI(usi);
                ASSERT_EQ(fresh.m_nOute, scored.m_nOute)
                    << b.GetSFENString(0) << " side " << side << " move " << usi << (i >= nBoardMoves ? " (drop)" : "");
                EXPECT_EQ(nScore, scored.CalcScore(b, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 4, 16, 0)) << usi;
                nMoves++;
                nDirect += bCheck && !bDiscovered;
                nDiscovered += bDiscovered;
            }
        }
    }
    // The positions hold checks of both kinds, so both answers were compared.
    EXPECT_GT(nDirect, 0);
    EXPECT_GT(nDiscovered, 0);
    EXPECT_GT(nMoves, 0);
}

}  // namespace
