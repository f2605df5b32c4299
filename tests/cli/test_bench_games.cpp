// The benchmark positions from the stored self-play games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "cli/bench_games.h"
#include "search/program_objects.h"

namespace {

std::vector<std::string> Sfens(const std::vector<CBoard>& boards)
{
    std::vector<std::string> sfens;
    for (const CBoard& b : boards)
        sfens.push_back(b.GetSFENString(0));
    return sfens;
}

TEST(BenchGames, PositionsAreLegalMiddleGameAndRepeatable)
{
    // Progress is computed with the engine's weights, as in evalbench.
    const CProgramObjects objects(CProgramObjectsOptions::EngineStateOnly());
    // One, about the benchmark's default, and more than the games hold (the set repeats).
    for (const int n : {1, 256, 4000}) {
        SCOPED_TRACE(n);
        std::vector<CBoard> boards = BenchGamePositions(n);
        ASSERT_EQ(static_cast<int>(boards.size()), n);
        for (const CBoard& b : boards) {
            SCOPED_TRACE(b.GetSFENString(0));
            EXPECT_GE(b.m_nTesu, 30);
            EXPECT_LE(b.m_nTesu, 120);
            EXPECT_FALSE(movegen::InCheck(b, b.m_nSide));
            EXPECT_FALSE(movegen::InCheck(b, b.m_nSide ^ 1));
            CBoard copy = b;
            CSST store[SST_LIST_MAX];
            CSSTBase legal(store, SST_LIST_MAX);
            GenLegalMoves(copy, legal);
            EXPECT_GT(legal.m_nSize, 0);
            // The played position agrees with the same position set up afresh, progress included.
            CBoard fresh{};
            ASSERT_TRUE(fresh.InitSFEN(b.GetSFENString(0)));
            fresh.CalcProgress();
            EXPECT_EQ(fresh.m_nHash, b.m_nHash);
            EXPECT_EQ(fresh.m_nProgress, b.m_nProgress);
            EXPECT_EQ(fresh.m_nPhase, b.m_nPhase);
        }
        const std::vector<std::string> sfens = Sfens(boards);
        boards.clear();
        EXPECT_EQ(sfens, Sfens(BenchGamePositions(n)));
    }
}

}  // namespace
