// The key a node works out for a child before making the move (ChildKey, which MakeMove uses to load the
// child's table cells ahead) is the key of the position after the move: every legal move of seeded random
// positions (drops and captures by both sides, promotions, captures of promoted pieces) and the pass.
#include <random>

#include "board/movegen.h"
#include "board/random_positions.h"
#include "search/alphabeta.h"

#include <gtest/gtest.h>

TEST(ChildKey, IsTheKeyOfThePositionAfterTheMove)
{
    InitHashKeyTable();
    std::mt19937 rng(31);
    int nPositions = 0, nMoves = 0, nDrops = 0, nCaptures = 0;
    while (nPositions < 300) {
        CBoard board{};
        if (!RandomPlayout(rng, 10 + static_cast<int>(rng() % 150), board))
            continue;
        nPositions++;
        CSST store[SST_LIST_MAX];
        CSSTBase list(store, SST_LIST_MAX);
        GenLegalMoves(board, list);
        CSST pass;
        pass.Clear();
        pass.m_nStatus = SST_PASS;
        pass.m_nSrcOwner = static_cast<std::uint8_t>(board.m_nSide);
        pass.m_nSrcPos = 255;
        pass.m_nAfterPos = 254;
        pass.m_nGetIndex = NO_INDEX;
        list.Add(pass);
        for (int i = 0; i < list.m_nSize; i++) {
            const CSST& move = list[i];
            const std::uint64_t hash = board.m_nHash;
            const CBoardKey key = ChildKey(board, move);
            ASSERT_EQ(board.m_nHash, hash);
            CBoardUndo undo;
            if (MakeMove(board, move, undo) == 1) {  // a king taken: the record is only fit for UnMove
                board.UnMove(undo, move);
                continue;
            }
            EXPECT_EQ(key.m_nHash, board.m_nHash) << board.GetSFENString(1);
            EXPECT_EQ(key.MochigomaPack, board.MochigomaPack) << board.GetSFENString(1);
            EXPECT_EQ(key.m_nSide, board.m_nSide);
            board.UnMove(undo, move);
            nMoves++;
            nDrops += move.m_nStatus == SST_MOVE && move.m_nSrcPos == POS_HAND;
            nCaptures += move.m_nStatus == SST_MOVE && move.m_nGetIndex != NO_INDEX;
        }
    }
    // The positions reach the cases that change the hand pack.
    EXPECT_GT(nDrops, 1000);
    EXPECT_GT(nCaptures, 1000);
    EXPECT_GT(nMoves, 10000);
}
