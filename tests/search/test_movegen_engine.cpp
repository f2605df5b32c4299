// The move generators and predicates that read the engine state: the plain moves kept in mate-search
// mode, and the quiet-move and loose-check tests against the engine's root position.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "../board/naive_rules.h"
#include "board/movegen.h"
#include "search/engine_data.h"
#include "search/program_objects.h"

using namespace rulestest;

namespace {

class MoveGenEngineTest : public RulesTest {
protected:
    static void SetUpTestSuite()
    {
        s_pObjects = std::make_unique<CProgramObjects>(CProgramObjectsOptions::EngineStateOnly());
        s_pEngine = s_pObjects->Engine();
    }
    static void TearDownTestSuite() { s_pObjects.reset(); }
    void SetUp() override
    {
        RulesTest::SetUp();
        g_pEngineData = s_pEngine;
        s_pEngine->m_bTsumeSearch = 0;
    }
    void TearDown() override
    {
        g_pEngineData = nullptr;
        RulesTest::TearDown();
    }
    static inline std::unique_ptr<CProgramObjects> s_pObjects;
    static inline CEngineData* s_pEngine = nullptr;
};

TEST_F(MoveGenEngineTest, MateSearchKeepsThePlainMoves)
{
    // The rook on 8c reaches the king's file on 5c; the pawn on 4c steps next to the king on 5a.
    CBoard near = FromSfen("4k4/9/1R3P3/9/9/9/9/9/4K4 b - 1");
    // The bishop on 9e aims at the king through the rook on 7c.
    CBoard blocker = FromSfen("4k4/9/2R6/9/B8/9/9/9/K8 b - 1");
    const struct {
        int bTsume;
        std::vector<std::pair<int, int>> rookToFile;
        std::vector<std::pair<int, int>> pawn;
        std::vector<std::pair<int, int>> blockerToRow2;
    } cases[] = {
        {0, {{Sq(5, 3), 1}}, {{Sq(4, 2), 1}}, {{Sq(7, 2), 1}}},
        {1, {{Sq(5, 3), 1}, {Sq(5, 3), 0}}, {{Sq(4, 2), 0}, {Sq(4, 2), 1}}, {{Sq(7, 2), 1}, {Sq(7, 2), 0}}},
    };
    for (const auto& c : cases) {
        s_pEngine->m_bTsumeSearch = c.bTsume;
        CSST buf[SST_LIST_MAX];
        CSSTBase list(buf, SST_LIST_MAX);
        list.GenNearKing(near, 0, 0);
        std::vector<std::pair<int, int>> rook;
        for (const auto& m : naive::MovesFrom(list, Sq(8, 3)))
            if (m.first == Sq(5, 3))
                rook.push_back(m);
        EXPECT_EQ(c.rookToFile, rook) << "mate search " << c.bTsume;
        EXPECT_EQ(c.pawn, naive::MovesFrom(list, Sq(4, 3))) << "mate search " << c.bTsume;

        list.m_nSize = 0;
        list.GenDiscoveredChecks(blocker, 0);
        std::vector<std::pair<int, int>> row2;
        for (const auto& m : naive::MovesFrom(list, Sq(7, 3)))
            if (m.first == Sq(7, 2))
                row2.push_back(m);
        EXPECT_EQ(c.blockerToRow2, row2) << "mate search " << c.bTsume;
    }
}

TEST_F(MoveGenEngineTest, QuietAndLooseMovesAreJudgedInTheRootPosition)
{
    // The gold on 4c guards 4b, 3c, 5c, 3d, 4d and 5d; the silver on 7c covers 6b; gold and pawn in hand.
    s_pEngine->m_Board = FromSfen("4k4/9/2S2g3/9/4P4/9/9/9/4K4 b GP 1");
    CBoard& root = s_pEngine->m_Board;
    const CBoard before = root;
    const struct {
        const char* move;
        int bSafeQuiet;
        int bLoose;
    } cases[] = {
        {"7c6d", 1, 0},  // quiet onto a square nobody attacks; no check
        {"5e5d", 0, 0},  // onto a square the gold attacks; no check
        {"7c6b", 0, 1},  // checks; the king attacks 6b and only the moving silver covers it
        {"G*5b", 0, 1},  // checks; nothing covers 5b
        {"G*6b", 0, 0},  // checks, but the silver covers 6b
        {"P*5b", 0, 1},  // a pawn check the king may take: no pawn-drop mate, a loose check
    };
    for (const auto& c : cases) {
        CSST m = naive::UsiMove(root, c.move);
        EXPECT_EQ(c.bSafeQuiet, m.IsSafeQuietMove()) << c.move;
        EXPECT_EQ(c.bLoose, m.IsLooseCheck()) << c.move;
    }
    EXPECT_EQ(0, std::memcmp(&root, &before, sizeof root));

    g_pEngineData = nullptr;
    EXPECT_EQ(0, naive::UsiMove(root, "7c6d").IsSafeQuietMove());
    EXPECT_EQ(0, naive::UsiMove(root, "G*5b").IsLooseCheck());
}

}  // namespace
