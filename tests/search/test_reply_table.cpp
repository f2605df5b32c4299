/*
 * Checks the reply-move table and the best-move history counters. The table stores a reply under a
 * key move in one of two tables, keeps the reply stored at the smallest ply, and ignores passes,
 * absent moves and owner 255. A drop's key uses a source slot of its own. The history counts best
 * moves by ply (plies past 47 are dropped), by side, by piece and by squares. A last test runs
 * four threads against the same key and the same counters.
 */
#include "search/reply_table.h"

#include "../eval/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Starts from a zero-initialised, cleared move and marks it as capturing nothing (NO_INDEX);
// srcNari 1 gives a promoted piece.
CSST Move(int owner, int kind, int from, int to, int srcNari = 0)
{
    CSST sst{};
    sst.Clear();
    sst.m_nGetIndex = NO_INDEX;
    sst.m_nSrcOwner = static_cast<std::uint8_t>(owner);
    sst.m_nSrcKind = static_cast<std::uint8_t>(kind);
    sst.m_nSrcPos = static_cast<std::uint8_t>(from);
    sst.m_nAfterPos = static_cast<std::uint8_t>(to);
    sst.m_bSrcNari = srcNari;
    return sst;
}

// The key move of most tests: a pawn of owner 0.
const CSST kKey = Move(0, KIND_FU, MakePos(7, 7), MakePos(7, 6));

class ReplyTableTest : public ::testing::Test {
protected:
    // Every test starts from a cleared table, so any entry it finds was stored by that test.
    void SetUp() override { m_pTable->Clear(); }
    // The kind is set to 0 first, so a lookup that fills nothing still returns a cell that is not
    // a move.
    CCacheSSTCell Lookup(int nTable, const CSST& key)
    {
        CCacheSSTCell reply;
        reply.m_nKind = 0;
        m_pTable->Lookup(nTable, &key, reply);
        return reply;
    }
    CLogCapture m_log;
    // The cell array, indexed by table, owner, kind and two squares, is kept on the heap.
    std::unique_ptr<CReplyMoveTable> m_pTable = std::make_unique<CReplyMoveTable>();
};

}  // namespace

TEST_F(ReplyTableTest, AReplyIsReplacedOnlyFromASmallerPly)
{
    const CSST first = Move(1, KIND_FU, MakePos(3, 3), MakePos(3, 4));
    const CSST other = Move(1, KIND_GIN, MakePos(3, 1), MakePos(3, 2));
    struct Case {
        int nPly;
        const CSST* pReply;
        int nExpectedKind;
        int nExpectedDepth;
    };
    // Traced: ply 3 stores the pawn at depth 3. Then 3 (equal) and 7 (larger) do not replace it.
    // Then 2 replaces it with the silver at depth 2.
    const Case cases[] = {
        {3, &first, KIND_FU, 3},
        {3, &other, KIND_FU, 3},
        {7, &other, KIND_FU, 3},
        {2, &other, KIND_GIN, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPly);
        m_pTable->Store(1, &kKey, c.pReply, c.nPly);
        const CCacheSSTCell reply = Lookup(1, kKey);
        EXPECT_EQ(reply.m_nKind, c.nExpectedKind);
        EXPECT_EQ(reply.GetDepth(), c.nExpectedDepth);
    }
    // Another owner or promoted state of the key is another key. In the first table the replier is
    // the other side, in the second the key move's own: the entry of a first-player key lies where
    // the first table keeps the second player's keys.
    const CSST theirs = Move(1, KIND_FU, MakePos(7, 7), MakePos(7, 6));
    EXPECT_FALSE(Lookup(1, theirs).IsMove());
    EXPECT_FALSE(Lookup(1, Move(0, KIND_FU, MakePos(7, 7), MakePos(7, 6), 1)).IsMove());
    EXPECT_EQ(Lookup(2, theirs).m_nKind, KIND_GIN);

    m_pTable->Clear();
    EXPECT_FALSE(Lookup(1, kKey).IsMove());
}

TEST_F(ReplyTableTest, PassesAndMissingMovesAreNeitherStoredNorLookedUp)
{
    CSST pass = kKey;
    pass.m_nStatus = SST_PASS;
    CSST none = kKey;
    none.m_nSrcOwner = 255;
    const CSST reply = Move(1, KIND_FU, MakePos(3, 3), MakePos(3, 4));
    // Each store has a pass, a missing move or a null pointer as key or reply, so none of them may
    // leave an entry.
    m_pTable->Store(1, &pass, &reply, 1);
    m_pTable->Store(1, &kKey, &pass, 1);
    m_pTable->Store(1, &none, &reply, 1);
    m_pTable->Store(1, nullptr, &reply, 1);
    m_pTable->Store(1, &kKey, nullptr, 1);
    EXPECT_FALSE(Lookup(1, kKey).IsMove());
    EXPECT_FALSE(Lookup(1, pass).IsMove());
    EXPECT_FALSE(Lookup(1, none).IsMove());
    CCacheSSTCell cell;
    cell.m_nKind = 0;
    m_pTable->Lookup(1, nullptr, cell);
    EXPECT_FALSE(cell.IsMove());
}

TEST_F(ReplyTableTest, DropsUseTheirOwnSourceIndex)
{
    const CSST dropKey = Move(0, KIND_KIN, 255, MakePos(5, 5));
    const CSST dropReply = Move(1, KIND_FU, 255, MakePos(5, 4));
    m_pTable->Store(1, &dropKey, &dropReply, 4);
    const CCacheSSTCell reply = Lookup(1, dropKey);
    EXPECT_EQ(reply.m_nKind, KIND_FU);
    EXPECT_EQ(reply.m_nFrom, 255);
    EXPECT_EQ(reply.m_nTo, MakePos(5, 4));
    EXPECT_EQ(reply.GetDepth(), 4);
    // With 82 slots on each square axis, the drop slot sits beside the 81 board squares. Table 1
    // and owner 0 give the leading factor 1*2+0.
    const int index = (((1 * 2 + 0) * 8 + KIND_KIN) * 82 + INDEX81_DROP) * 82 + ToIndex81(MakePos(5, 5));
    EXPECT_EQ(m_pTable->m_Cell[index].ToWord(), reply.ToWord());
    // A gold moving onto the same square is another key.
    EXPECT_FALSE(Lookup(1, Move(0, KIND_KIN, MakePos(5, 6), MakePos(5, 5))).IsMove());
}

TEST(BestMoveHistory, CountsByPlyPieceAndSquaresUpToPly47)
{
    auto pHistory = std::make_unique<CBestMoveHistory>();
    pHistory->Clear();
    const CSST horse = Move(1, KIND_KAKU, MakePos(2, 2), MakePos(5, 5), 1);
    const CSST drop = Move(0, KIND_FU, 255, MakePos(5, 5));
    // Ply 47 is counted and ply 48 is not, so the limit is inclusive at 47.
    pHistory->Update(&horse, 47);
    pHistory->Update(&horse, 48);
    pHistory->Update(&drop, 0);
    CSST pass = drop;
    pass.m_nStatus = SST_PASS;
    pass.m_nAfterPos = 254;
    // The pass and the null pointer below add nothing: ply 1 stays at 0.
    pHistory->Update(&pass, 1);
    pHistory->Update(nullptr, 1);
    const int d = ToIndex81(MakePos(5, 5));
    EXPECT_EQ(d, 40);
    // The promoted bishop (srcNari 1) is counted under kind 8 + KIND_KAKU. The unpromoted pawn
    // drop is counted under plain KIND_FU, with INDEX81_DROP as its source square.
    EXPECT_EQ(pHistory->m_nByPly[47][8 + KIND_KAKU][d], 1u);
    EXPECT_EQ(pHistory->m_nByPly[48][8 + KIND_KAKU][d], 0u);
    EXPECT_EQ(pHistory->m_nPlyTotal[47], 1u);
    EXPECT_EQ(pHistory->m_nPlyTotal[48], 0u);
    EXPECT_EQ(pHistory->m_nPlyTotal[1], 0u);
    EXPECT_EQ(pHistory->m_nSideTotal[0], 1u);
    EXPECT_EQ(pHistory->m_nSideTotal[1], 1u);
    EXPECT_EQ(pHistory->m_nBySide[1][8 + KIND_KAKU][d], 1u);
    EXPECT_EQ(pHistory->m_nBySquares[1][ToIndex81(MakePos(2, 2))][d], 1u);
    EXPECT_EQ(pHistory->m_nBySquares[0][INDEX81_DROP][d], 1u);
    EXPECT_EQ(pHistory->m_nByPly[0][KIND_FU][d], 1u);
}

// Several threads at once: a reply still ends at the smallest ply any thread stored, and no count is lost.
TEST_F(ReplyTableTest, ConcurrentStoresAndCountsAreNotLost)
{
    auto pHistory = std::make_unique<CBestMoveHistory>();
    pHistory->Clear();
    const CSST replies[4] = {Move(1, KIND_FU, MakePos(3, 3), MakePos(3, 4)),
                             Move(1, KIND_GIN, MakePos(3, 1), MakePos(3, 2)),
                             Move(1, KIND_KIN, MakePos(4, 1), MakePos(4, 2)),
                             Move(1, KIND_KEI, MakePos(2, 1), MakePos(3, 3))};
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // Thread t stores only its own reply and counts it at ply 3, so each thread's counts can
        // be checked apart.
        threads.emplace_back([&, t] {
            CCacheSSTCell reply;
            for (int i = 0; i < kRounds; i++) {
                // Thread t stores at plies 60 - t down to 2 + t; thread 0 reaches the smallest, ply 2.
                m_pTable->Store(1, &kKey, &replies[t], 60 - t - (i % (59 - 2 * t)));
                m_pTable->Lookup(1, &kKey, reply);
                pHistory->Update(&replies[t], 3);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Only thread 0 stores the pawn at ply 2, the smallest ply of any thread. The pawn at depth 2
    // must win whatever the order of the stores.
    const CCacheSSTCell reply = Lookup(1, kKey);
    EXPECT_EQ(reply.m_nKind, KIND_FU);
    EXPECT_EQ(reply.GetDepth(), 2);
    // Four threads times 20000 rounds give 80000 updates at ply 3, all by side 1. Only thread 1
    // plays the silver to 3,2, so that cell holds exactly kRounds.
    EXPECT_EQ(pHistory->m_nPlyTotal[3], 4u * kRounds);
    EXPECT_EQ(pHistory->m_nSideTotal[1], 4u * kRounds);
    EXPECT_EQ(pHistory->m_nBySide[1][KIND_GIN][ToIndex81(MakePos(3, 2))], static_cast<std::uint32_t>(kRounds));
}
