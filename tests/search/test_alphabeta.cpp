// The node search on prepared positions: stop sentinels, repetition of the game history and of the
// search path, the hash-cell rules, a mated node, a first move that leaves the king en prise (never the
// best move, never stored), the horizon decision and the leaf evaluation, and a subtree abandoned after
// another thread's cut-off leaving the shared tables and killers untouched.
#include "node_search_fixture.h"

#include "search/sst_gen.h"

#include <cstring>

namespace {

class AlphaBetaTest : public CNodeSearchFixture {
protected:
    // One node search of the position as a child of the root (ply 1 unless given) with an empty last move.
    int Node(CBoard& board, int nAlpha, int nBeta, int nRestPoint, int nPly = 1, int bPvNode = 0,
             int nEvalOffset = 0)
    {
        CSST last;
        last.Clear();
        m_best.Clear();
        return AlphaBeta(Thread(), &board, &last, nullptr, nAlpha, nBeta, nRestPoint, 0, nPly, &m_killers, &m_best,
                         nullptr, 0, 0, 0, 0, nullptr, 0, 0, bPvNode, bPvNode, nEvalOffset);
    }

    CSST m_best;
    CSSTKillerMoves m_killers;
};

constexpr const char* kMiddle = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

TEST_F(AlphaBetaTest, StopFlagsGiveTheirSentinels)
{
    CBoard board = BoardFromSfen(kMiddle);
    Prepare(board, 30, 4);
    Search().m_bStopRequest.exchange(1);
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 32), SCORE_STOPPED);
    EXPECT_EQ(Search().m_bStopped, 1);
    Search().m_bStopRequest.exchange(0);
    Search().m_bAbort.exchange(1);
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 32), SCORE_ABORT);
    Search().m_bTimeOut.exchange(1);
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 32), SCORE_TIMEOUT) << "the time-out is tested first";
    EXPECT_FALSE(m_best.IsMove());
    EXPECT_EQ(Engine().m_CacheNormal[0].m_nUsed + Engine().m_CacheNormal[1].m_nUsed, 0u);
}

TEST_F(AlphaBetaTest, RepetitionOfTheGameHistory)
{
    // A draw: the kings stepped out and back, the position after the first step is in the history.
    const CTestGame walk(BoardFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"), {"5i5h", "5a5b", "5h5i", "5b5a"});
    Prepare(walk.m_End, 30, 4, &walk);
    CBoard repeated = walk.m_Start;
    CBoardUndo undo;
    MakeMove(repeated, walk.m_Moves[0], undo);
    EXPECT_EQ(Node(repeated, -SCORE_MATE, SCORE_MATE, 32, 3), 0);

    // The second player is in check in the repeated position: the checking first player loses.
    const CTestGame check(BoardFromSfen("9/9/9/4k4/9/9/9/9/4K4 b P 1"), {"P*5e", "5d5e"});
    Prepare(check.m_End, 30, 4, &check);
    CBoard checked = check.m_Start;
    MakeMove(checked, check.m_Moves[0], undo);
    EXPECT_EQ(Node(checked, -SCORE_MATE, SCORE_MATE, 32, 3), 3 - SCORE_MATE);
}

TEST_F(AlphaBetaTest, RepetitionWithinThePathScoresTheStaticEvaluation)
{
    CBoard board = BoardFromSfen(kMiddle);
    Prepare(board, 30, 4);
    CBoardKey& key = Search().m_SearchData[0].m_Path[1];
    key.m_nHash = board.m_nHash;
    key.MochigomaPack = board.MochigomaPack;
    key.m_nSide = board.m_nSide;
    const int nEval = board.Evaluate(nullptr, nullptr, 0);
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 32, 3, 0, 7), nEval + 7);
    // Entry 0 (the root) is not compared, nor an entry of the other parity.
    Search().m_SearchData[0].m_Path[1] = {};
    Search().m_SearchData[0].m_Path[0] = key;
    const std::int64_t nLeaves = Search().m_SearchData[0].m_nLeaf;
    Node(board, -SCORE_MATE, SCORE_MATE, 16, 2);
    EXPECT_GT(Search().m_SearchData[0].m_nLeaf, nLeaves + 1) << "searched, not scored at entry";
}

TEST_F(AlphaBetaTest, HashCellCutsByDepthBoundAndIteration)
{
    CBoard board = BoardFromSfen(kMiddle);
    const CSST move = MoveFromUsi("7g7f", board);
    constexpr int kScore = 777;
    struct {
        const char* szName;
        int nDepth;
        std::uint8_t nFlags;
        int nAlpha, nBeta;
        int bPvNode;
        int nRepLevel;
        bool bCut;
    } cases[] = {
        {"exact, depth 0", 0, 0, -SCORE_MATE, SCORE_MATE, 0, 1, false},
        {"exact, any depth", 255, CACHE_ANY_DEPTH, -SCORE_MATE, SCORE_MATE, 0, 1, true},
        {"exact, deep enough", 32, 0, -SCORE_MATE, SCORE_MATE, 0, 1, true},
        {"exact, too shallow", 8, 0, -SCORE_MATE, SCORE_MATE, 0, 1, false},
        {"upper bound at or below alpha", 32, CACHE_UPPER, 800, 900, 0, 1, true},
        {"upper bound above alpha", 32, CACHE_UPPER, 0, SCORE_MATE, 0, 1, false},
        {"lower bound at or above beta", 32, CACHE_LOWER, 600, 700, 0, 1, true},
        {"principal variation, other iteration", 32, 0, -SCORE_MATE, SCORE_MATE, 1, 0, false},
        {"principal variation, this iteration", 32, 0, -SCORE_MATE, SCORE_MATE, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Prepare(board, 14, 4);
        CCacheCell cell{};
        cell.m_nHash = board.m_nHash;
        cell.MochigomaPack = board.MochigomaPack;
        cell.m_nScore = kScore;
        cell.m_nDepth = static_cast<std::uint8_t>(c.nDepth);
        cell.m_nRepLevel = static_cast<std::uint8_t>(c.nRepLevel);
        cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | c.nFlags);
        cell.SetMove(&move);
        Engine().m_CacheNormal[0].Set(board, cell);
        const std::int64_t nLeaves = Search().m_SearchData[0].m_nLeaf;
        const int w = Node(board, c.nAlpha, c.nBeta, 16, 1, c.bPvNode);
        if (c.bCut) {
            EXPECT_EQ(w, kScore);
            EXPECT_EQ(ToUsi(m_best), "7g7f");
            EXPECT_EQ(Search().m_SearchData[0].m_nLeaf, nLeaves + 1);
            ASSERT_GE(m_killers.m_nSize, 1);
            EXPECT_EQ(ToUsi(m_killers[0]), "7g7f");
        } else {
            EXPECT_GT(Search().m_SearchData[0].m_nLeaf, nLeaves + 1) << "the node was searched";
        }
        m_killers.m_nSize = 0;
    }
}

TEST_F(AlphaBetaTest, ProvenMateEntryReturnsItsDistance)
{
    CBoard board = BoardFromSfen(kMiddle);
    Prepare(board, 14, 4);
    const CSST move = MoveFromUsi("7g7f", board);
    CCacheCell cell{};
    cell.m_nHash = board.m_nHash;
    cell.MochigomaPack = board.MochigomaPack;
    cell.m_nScore = SCORE_MATE;
    cell.m_nDepth = 255;
    cell.SetScoreKind(SCORE_MATE, 5);
    cell.m_nFlags = CACHE_USED | CACHE_ANY_DEPTH;
    cell.SetMove(&move);
    Engine().m_CacheNormal[0].Set(board, cell);
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 16, 3), SCORE_MATE - 5 - 3);
    EXPECT_EQ(ToUsi(m_best), "7g7f");
}

TEST_F(AlphaBetaTest, MatedNodeStoresAMateForAnyDepth)
{
    // The first player to move is mated: the gold on 1h is held by the pawn.
    CBoard board = BoardFromSfen("4k4/9/9/9/9/9/8p/8g/8K b - 1");
    Prepare(board, 30, 4);
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 32, 4), 4 - SCORE_MATE);
    CCacheCell cell{};
    Engine().m_CacheNormal[0].GetCopy(board, cell);
    ASSERT_TRUE(cell.IsUsed());
    EXPECT_EQ(cell.m_nScore, -SCORE_MATE);
    EXPECT_EQ(cell.m_nDepth, 255);
    EXPECT_EQ(cell.m_nFlags & (CACHE_ANY_DEPTH | CACHE_LOWER | CACHE_UPPER), CACHE_ANY_DEPTH);
    // Probed again at another ply, it gives the mate at that distance.
    EXPECT_EQ(Node(board, -SCORE_MATE, SCORE_MATE, 32, 2), 2 - SCORE_MATE);
}

TEST_F(AlphaBetaTest, SearchedNodeStoresItsBoundAgainstTheEntryWindow)
{
    CBoard board = BoardFromSfen(kMiddle);
    struct {
        const char* szName;
        int nAlpha, nBeta;
        std::uint8_t nBound;
    } cases[] = {
        {"fails low", 20000, 20001, CACHE_UPPER},
        {"fails high", -20001, -20000, CACHE_LOWER},
        {"exact", -SCORE_MATE, SCORE_MATE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Prepare(board, 14, 4);
        // A principal-variation node: no null move, whose cut-off would return before the store.
        const int w = Node(board, c.nAlpha, c.nBeta, 32, 1, 1);
        CCacheCell cell{};
        Engine().m_CacheNormal[0].GetCopy(board, cell);
        ASSERT_TRUE(cell.IsUsed());
        EXPECT_EQ(cell.m_nScore, w);
        EXPECT_EQ(cell.m_nDepth, 32);
        EXPECT_EQ(cell.m_nFlags & (CACHE_LOWER | CACHE_UPPER | CACHE_ANY_DEPTH), c.nBound);
        EXPECT_EQ(cell.m_nRepLevel, 1);
    }
}

TEST_F(AlphaBetaTest, FullDepthStoreKeepsItsBound)
{
    // Every child (and the pass) is settled at -500 for any depth, so a node with more than 255 points
    // to go is searched at once; it fails low against (0, 10).
    CBoard board = BoardFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    Prepare(board, 14, 4);
    CSST store[SST_LIST_MAX];
    CSSTBase moves(store, SST_LIST_MAX);
    moves.GenAll(board, 0, 0, 0);
    CSST pass;
    pass.Clear();
    pass.m_nStatus = SST_PASS;
    pass.m_nSrcOwner = 0;
    moves.Add(pass);
    for (int i = 0; i < moves.m_nSize; i++) {
        CBoard child = board;
        CBoardUndo undo;
        MakeMove(child, moves[i], undo);
        CCacheCell cell{};
        cell.m_nHash = child.m_nHash;
        cell.MochigomaPack = child.MochigomaPack;
        cell.m_nScore = -500;
        cell.m_nDepth = 255;
        cell.m_nFlags = CACHE_USED | CACHE_ANY_DEPTH | CACHE_SIDE;
        cell.SetMove(nullptr);
        Engine().m_CacheNormal[1].Set(child, cell);
    }
    EXPECT_EQ(Node(board, 0, 10, 300, 1, 1), -500);
    CCacheCell cell{};
    Engine().m_CacheNormal[0].GetCopy(board, cell);
    ASSERT_TRUE(cell.IsUsed());
    EXPECT_EQ(cell.m_nDepth, 255);
    EXPECT_EQ(cell.m_nFlags & (CACHE_LOWER | CACHE_UPPER | CACHE_ANY_DEPTH), CACHE_UPPER | CACHE_ANY_DEPTH)
        << "an upper bound stays one";
}

// ---- Move loop

class MoveLoopTest : public CNodeSearchFixture {
protected:
    // The move loop over the position's generator with the window (alpha, beta) for the side to move.
    // A first move given is searched first and is the starting best move, as a node hands it over.
    int Loop(CBoard& board, int nAlpha, int nBeta, int bSplitWork, CSST& best, int bAllMoves = 1,
             const CSST* pFirst = nullptr)
    {
        CSST last;
        last.Clear();
        CSSTKillerMoves killers;
        CSSTGen gen;
        gen.Set(&board, 0, 1, 32, 0, 16, &last, nullptr, nullptr, &killers, nullptr, nullptr, nullptr, nullptr, 0, 0,
                0, 0, 0, -1, 0);
        int nThreat = 0;
        m_nAlpha = nAlpha;
        m_nBeta = nBeta;
        CSST first;
        if (pFirst != nullptr)
            first = best = *pFirst;
        else
            best.Clear();
        const int nBest = board.m_nSide == 0 ? nAlpha : nBeta;
        return SearchMoves(Thread(), &board, bSplitWork, bAllMoves, &gen, pFirst != nullptr ? &first : nullptr, &last,
                           &m_nAlpha, &m_nBeta, 32, 0, 1, &killers, 0, 0, &nThreat, 0, 0, 0, nullptr, 0, nBest, &best,
                           0);
    }
    int m_nAlpha = 0;
    int m_nBeta = 0;
};

TEST_F(MoveLoopTest, CutOffReturnsTheBoundAndRefutesTheSplitPoint)
{
    // Taking the rook beats beta by far: the loop returns beta itself, with the capture as its best move.
    CBoard board = BoardFromSfen("4k4/9/9/7r1/9/9/9/7R1/4K4 b - 1");
    const std::uint64_t nHash = board.m_nHash;
    Prepare(board, 14, 4);
    CSST best;
    EXPECT_EQ(Loop(board, -100, 0, 0, best), 0);
    EXPECT_EQ(ToUsi(best), "2h2d");
    EXPECT_GE(best.m_nResultScore, 0);
    EXPECT_EQ(m_nAlpha, best.m_nResultScore) << "alpha raised to the score before the cut";
    EXPECT_EQ(m_nBeta, 0);
    EXPECT_EQ(board.m_nHash, nHash);

    // The same loop working for a split point: its cut-off marks the split point refuted, and a loop
    // for a refuted split point takes no move at all.
    CSearchData& share = Search().m_SearchData[2];
    CSearchData& master = Search().m_SearchData[3];
    share.m_pParent = &master;
    share.m_bInUse.exchange(1);
    master.m_bInUse.exchange(1);
    Thread()->m_pSearchData = &share;
    EXPECT_EQ(Loop(board, -100, 0, 1, best), 0);
    EXPECT_EQ(master.m_bAborted.load(), 1);
    const std::int64_t nNodes = share.m_nNode;
    EXPECT_EQ(Loop(board, -100, 0, 1, best), -100);
    EXPECT_FALSE(best.IsMove());
    EXPECT_EQ(share.m_nNode, nNodes);
    share.m_pParent = nullptr;
    master.m_bAborted.exchange(0);
}

// ---- A first move that leaves the king en prise

// The second player's gold on 4b shields its king on 2b from the dragon on 8b, and the silver on 4a is
// free for it to take: a capture of the biggest loose piece that the generator hands out first, though it
// leaves the king en prise. The second player cannot get below -20000 here, so a window at -20000 makes
// every move fail low and the node's first move its best.
constexpr const char* kPinnedGold = "2pg1S1nl/1+R3g1k1/p1+P2pbpp/1p3sp2/1N1P1l3/1S2PSPP1/PP1GBP2P/1KG1+r4/L1P6 w NLPn 1";
constexpr const char* kPinnedCapture = "4b4a";

// A move of the position that does not leave the mover's king en prise.
bool IsLegalMove(const CBoard& board, const CSST& move)
{
    CSST copy = move;
    return move.IsMove() && copy.IsValid(board) != 0;
}

// The pinned capture as the generator makes it (the notation readers refuse an illegal move).
CSST PinnedCapture(CBoard& board)
{
    CSST store[SST_LIST_MAX];
    CSSTBase list(store, SST_LIST_MAX);
    list.GenAll(board, board.m_nSide, 0, 0);
    for (int i = 0; i < list.m_nSize; i++)
        if (ToUsi(list[i]) == kPinnedCapture)
            return list[i];
    CSST none;
    none.Clear();
    return none;
}

TEST_F(MoveLoopTest, IllegalFirstMoveNeverComesBackAsTheBest)
{
    CBoard board = BoardFromSfen(kPinnedGold);
    const std::uint64_t nHash = board.m_nHash;
    const CSST pinned = PinnedCapture(board);
    ASSERT_TRUE(pinned.IsMove());
    ASSERT_FALSE(IsLegalMove(board, pinned));
    struct {
        const char* szName;
        int bAllMoves;
        bool bBestExpected;  // a legal move comes back; else the dropped first move leaves none
    } cases[] = {
        {"all moves", 1, true},
        // The first move alone, as a node searches it before it offers a split.
        {"first move only", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Prepare(board, 14, 4);
        CSST best;
        const int w = Loop(board, -20001, -20000, 0, best, c.bAllMoves, &pinned);
        EXPECT_EQ(w, -20000) << "every move fails low";
        EXPECT_EQ(board.m_nHash, nHash);
        EXPECT_NE(ToUsi(best), kPinnedCapture);
        EXPECT_EQ(best.IsMove(), c.bBestExpected);
        if (c.bBestExpected) {
            EXPECT_TRUE(IsLegalMove(board, best)) << ToUsi(best);
        }
    }
}

TEST_F(AlphaBetaTest, FailedLowNodeStoresALegalMove)
{
    // The node fails low with the pinned capture as its first move: the cell it leaves must give back a
    // move of the position, and a second visit reads it without a report of an invalid hash move.
    CBoard board = BoardFromSfen(kPinnedGold);
    Prepare(board, 14, 4);
    EXPECT_EQ(Node(board, -20001, -20000, 32), -20000);
    EXPECT_NE(ToUsi(m_best), kPinnedCapture);
    CCacheCell cell{};
    Engine().m_CacheNormal[1].GetCopy(board, cell);
    ASSERT_TRUE(cell.IsUsed());
    CSST stored;
    EXPECT_EQ(CCacheCell::GetSST(&cell, stored, board), 1) << "the stored move is a move of the position";
    EXPECT_TRUE(!stored.IsMove() || IsLegalMove(board, stored)) << ToUsi(stored);
    Node(board, -20001, -20000, 32);
    EXPECT_EQ(m_log.Count("ハッシュに無効な指し手"), 0);
}

// ---- Horizon

TEST(Horizon, ModesUnitsAndMargins)
{
    EXPECT_EQ(GetHorizonMode(30, 95), 9);
    EXPECT_EQ(GetHorizonMode(3, 100), 0);
    EXPECT_EQ(GetHorizonMode(5, 100), 1);
    EXPECT_EQ(GetHorizonMode(13, 100), 3);
    EXPECT_EQ(GetHorizonMode(16, 100), 0);
    EXPECT_EQ(GetHorizonMode(25, 100), 8);
    EXPECT_EQ(GetHorizonMode(13, 90), 9) << "levels of 7 and up go to mode 9 early in the game";
    EXPECT_EQ(GetHorizonMode(5, 50), 1);
    // Progress 95 at ply 5: 16 + 3.
    EXPECT_EQ(CalcExtensionUnit(95, 5, 0, 0, 0, 9), 19);
    EXPECT_EQ(CalcExtensionUnit(95, 5, 1, 0, 0, 9), 114);
    EXPECT_EQ(CalcExtensionUnit(95, 5, 0, 0, 0, 4), 1);
    EXPECT_EQ(CalcExtensionUnit(40, 1, 0, 0, 1, 9), static_cast<int>((16 + 4 + 5) * 1.2));
    EXPECT_EQ(CalcNullMoveMargin(128, 90), 1120);
    EXPECT_EQ(CalcMateProbeDepth(1, 64, 1, 0), 12);
    EXPECT_EQ(CalcMateProbeDepth(5, 0, 0, 0), 4);
}

class HorizonTest : public CNodeSearchFixture {};

TEST_F(HorizonTest, DeficitMovedOrLeaf)
{
    struct {
        const char* szName;
        const char* szSfen;
        const char* szLast;
        int nLevel, nProgress, nRest, nPly, bPassPass;
        bool bLeaf;
        int nRestAfter, nExtAfter;
    } cases[] = {
        // Mode 9: a capture as the last move is within twice the unit (E = 8 < 38).
        {"capture, mode 9", "4k4/9/9/9/4p4/4S4/9/9/4K4 b - 1", "5f5e", 30, 95, -8, 5, 0, false, 0, 8},
        // Mode 0: a rook taking a pawn on the fourth rank, though defended by the lance.
        {"rook takes pawn, mode 0", "4k4/4g4/9/R3p4/9/9/4L4/9/4K4 b - 1", "9d5d", 3, 100, -8, 3, 0, false, 0, 8},
        // A knight left hanging: mode 0 extends rooks and bishops only, mode 1 any piece.
        {"hanging knight, mode 0", "4k4/9/9/3p5/9/9/2N6/9/4K4 b - 1", "7g6e", 3, 100, -8, 3, 0, true, -8, 0},
        {"hanging knight, mode 1", "4k4/9/9/3p5/9/9/2N6/9/4K4 b - 1", "7g6e", 5, 100, -8, 3, 0, false, 0, 8},
        // Early in the game every deficit at ply 1 becomes extension.
        {"opening start", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 3, 20, -8, 1, 0, false, 0, 8},
        // The deepest ply and two passes are leaves whatever the depth.
        {"ply 48", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 30, 100, 16, 48, 0, true, 16, 0},
        {"two passes", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 30, 100, 16, 3, 1, true, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CBoard board = BoardFromSfen(c.szSfen);
        Prepare(board, c.nLevel, 4);
        const CSST last = MoveFromUsi(c.szLast, board);
        CBoardUndo undo;
        MakeMove(board, last, undo);
        board.m_nProgress = static_cast<std::int16_t>(c.nProgress);
        int nRest = c.nRest, nExt = 0, nUnit = 0;
        const int bLeaf = CheckHorizon(&board, &last, nRest, nExt, nUnit, c.nPly, 0, 0, 0, c.bPassPass, 0, 0, 0, 0, 0);
        EXPECT_EQ(bLeaf != 0, c.bLeaf);
        if (!c.bLeaf) {
            EXPECT_EQ(nRest, c.nRestAfter);
            EXPECT_EQ(nExt, c.nExtAfter);
        }
    }
}

TEST_F(HorizonTest, LeafEvaluationThreatAndNoise)
{
    CBoard board = BoardFromSfen(kMiddle);
    Prepare(board, 27, 4);
    const int nEval = board.Evaluate(nullptr, nullptr, 0);
    // The threat flag costs the side to move 80; no noise without m_bRandom.
    EXPECT_EQ(EvaluateLeaf(Thread(), &board, 3, 5, 0), nEval + 5);
    EXPECT_EQ(EvaluateLeaf(Thread(), &board, 3, 5, 1), nEval + 5 - 80);
    EXPECT_EQ(Search().m_SearchData[0].m_nLeaf, 2);
    EXPECT_EQ(Search().m_SearchData[0].m_nLeafPlySum, 6);
    EXPECT_EQ(Search().m_SearchData[0].m_nMaxPly, 3);
    // Level 27 without formations: noise below progress 90 only, and less than 60.
    Engine().m_bRandom = 1;
    board.m_nProgress = 100;
    EXPECT_EQ(EvaluateLeaf(Thread(), &board, 3, 0, 0), board.Evaluate(nullptr, nullptr, 0));
    board.m_nProgress = 50;
    const int nBase = board.Evaluate(nullptr, nullptr, 0);
    bool bAnyNoise = false;
    for (int i = 0; i < 50; i++) {
        const int w = EvaluateLeaf(Thread(), &board, 3, 0, 0);
        EXPECT_LT(std::abs(w - nBase), 60);
        bAnyNoise = bAnyNoise || w != nBase;
    }
    EXPECT_TRUE(bAnyNoise);
    Engine().m_bRandom = 0;
}

// ---- A subtree abandoned after another thread's cut-off

// The clock the time check reads: the first read marks the split point refuted and takes a fingerprint
// of everything the node search shares.
struct CAbortProbe {
    static inline CSearchData* s_pParent = nullptr;
    static inline bool s_bAbort = false;
    static inline int s_nReads = 0;
    static inline std::uint64_t s_nFingerprint = 0;
    static inline CSSTKillerMoves* s_pKillers = nullptr;

    static std::uint64_t Fingerprint()
    {
        CEngineData& engine = *g_pEngineData;
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, std::size_t n) {
            const auto* b = static_cast<const std::uint8_t*>(p);
            for (std::size_t i = 0; i < n; i++)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        for (const CCache& cache : engine.m_CacheNormal)
            mix(cache.m_pCell, static_cast<std::size_t>(cache.m_nCellNum) * sizeof(CCacheCell));
        mix(engine.ReplyMoveTable[0].m_Cell, sizeof(engine.ReplyMoveTable[0].m_Cell));
        mix(engine.ReplyMoveTable[1].m_Cell, sizeof(engine.ReplyMoveTable[1].m_Cell));
        mix(engine.BestMoveHistory.m_nByPly, sizeof(engine.BestMoveHistory.m_nByPly));
        mix(&s_pKillers->m_nSize, sizeof(s_pKillers->m_nSize));
        mix(s_pKillers->m_Killer, sizeof(s_pKillers->m_Killer));
        return h;
    }
    static std::int64_t Counter()
    {
        if (s_nReads++ == 0) {
            if (s_bAbort)
                s_pParent->m_bAborted.exchange(1);
            s_nFingerprint = Fingerprint();
        }
        return 0;
    }
};

TEST_F(AlphaBetaTest, AbandonedSubtreeStoresNothing)
{
    CBoard board = BoardFromSfen(kMiddle);
    for (bool bAbort : {true, false}) {
        SCOPED_TRACE(bAbort ? "refuted" : "not refuted");
        Prepare(board, 14, 4);
        // The thread works on a share of a split point (record 2 under record 3).
        CSearchData& share = Search().m_SearchData[2];
        CSearchData& master = Search().m_SearchData[3];
        share.Reset();
        share.m_Board = board;
        share.m_pParent = &master;
        master.m_bAborted.exchange(0);
        Thread()->m_pSearchData = &share;
        Thread()->m_nNodeCount = 0;
        // The time check reads the clock after 1500 nodes; the limit is never reached.
        Search().m_dTimeLimit = 1e9;
        Search().m_bTimeCheck = 1;
        CAbortProbe::s_pParent = &master;
        CAbortProbe::s_bAbort = bAbort;
        CAbortProbe::s_pKillers = &m_killers;
        // SetClock reads the counter once itself.
        CAbortProbe::s_nReads = -1;
        Search().SetClock(&CAbortProbe::Counter, 1000);
        Node(board, -SCORE_MATE, SCORE_MATE, 64, 1, 1);
        Search().SetClock(&TestClockCounter, 1000);
        ASSERT_GE(CAbortProbe::s_nReads, 1) << "the search ran past the first time check";
        EXPECT_EQ(CAbortProbe::Fingerprint() == CAbortProbe::s_nFingerprint, bAbort);
        share.m_pParent = nullptr;
        master.m_bAborted.exchange(0);
        m_killers.m_nSize = 0;
    }
}

}  // namespace
