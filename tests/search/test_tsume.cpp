// The mate search: mate problems of known length solved with the right first move and a proof that
// replays as a legal line ending in mate, positions without a mate (near misses included) that never
// report one, the defence search, and the node search's edge cases on its own. Everything runs in the test
// thread at fixed iteration limits without a deadline.
#include "search_fixture.h"

#include "board/board_text.h"
#include "search/cache.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Also a root whose king the attacker can take, which the mate search must notice.
CBoard FromSFEN(const std::string& sfen)
{
    CBoard board;
    EXPECT_EQ(InitSFENUnchecked(board, sfen), 1) << sfen;
    return board;
}

// Every legal move of the side to move.
void GenLegal(CBoard& board, CSSTBase& list)
{
    list.GenAll(board, board.m_nSide & 1, 0, 0);
    list.MarkLegal(board, 0);
    list.RemoveByScore(0);
}

bool SameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nSrcPos == b.m_nSrcPos &&
           a.m_nAfterPos == b.m_nAfterPos && a.m_bAfterNari == b.m_bAfterNari;
}

bool IsMated(CBoard& board)
{
    CSST store[SST_LIST_MAX];
    CSSTBase list(store, SST_LIST_MAX);
    GenLegal(board, list);
    return list.m_nSize == 0 && board.IsOute(board.m_nSide ^ 1);
}

std::string MoveText(const CSST& sst)
{
    std::string text;
    sst.GetString(text);
    return text;
}

// Brute force: the side to move mates within n plies by checks against every legal defence. Only for
// short problems; it is the independent answer the search is measured against.
bool MatesWithin(CBoard& board, int n)
{
    if (n < 1)
        return false;
    CSST store[SST_LIST_MAX];
    CSSTBase checks(store, SST_LIST_MAX);
    GenLegal(board, checks);
    CBoardUndo undo;
    for (int i = 0; i < checks.m_nSize; i++) {
        const CSST m = checks[i];
        undo.ClearLog();
        board.SaveUndo(undo);
        board.Move(m, undo);
        bool bMate = false;
        if (board.IsOute(board.m_nSide ^ 1)) {
            CSST replyStore[SST_LIST_MAX];
            CSSTBase replies(replyStore, SST_LIST_MAX);
            GenLegal(board, replies);
            bMate = replies.m_nSize == 0 ? m.m_nSrcKind != KIND_FU || !m.IsDrop() : n >= 3;
            CBoardUndo undo2;
            for (int j = 0; bMate && replies.m_nSize > 0 && j < replies.m_nSize; j++) {
                undo2.ClearLog();
                board.SaveUndo(undo2);
                board.Move(replies[j], undo2);
                bMate = MatesWithin(board, n - 2);
                board.UnMove(undo2, replies[j]);
            }
        }
        board.UnMove(undo, m);
        if (bMate)
            return true;
    }
    return false;
}

class TsumeSearch : public CSearchFixture {
protected:
    // Prepares the root as the search start does for a mate search and runs the mate search's root on
    // thread record 0 with search-node record 1, in this thread.
    int Solve(const std::string& sfen, int nKind, int nMaxIteration)
    {
        Prepare(sfen, nKind);
        return Run(nMaxIteration);
    }
    void Prepare(const std::string& sfen, int nKind)
    {
        m_Root = FromSFEN(sfen);
        CEngineData& engine = Engine();
        engine.m_Board = m_Root;
        engine.m_nRootSide = m_Root.m_nSide;
        engine.m_nSearchKind = nKind;
        engine.m_nLevel = 20;
        engine.SetInitialRecord(&m_Root, nullptr, 0);
        engine.ClearForSearch(engine.m_nLevel, nKind, 0);
    }
    int Run(int nMaxIteration)
    {
        CSearch& search = Search();
        search.m_SearchData[1].m_Board = m_Root;
        search.m_SearchData[1].Reset();
        search.m_nTsumeMaxIteration = nMaxIteration;
        search.m_dTsumeTimeLimit = 0;
        search.m_nTsumi = -1;
        search.m_TsumePV.m_nSize = 0;
        CSearchThread* pThread = search.m_pSearchThread[0];
        pThread->m_pSearchData = &search.m_SearchData[1];
        return pThread->SearchTsume();
    }
    const CSST& Result() { return Search().m_SearchData[1].m_sstBestMove; }

    // One attacker (bUke 0) or defender node of the prepared root, searched on its own with the window the
    // normal search's probe uses.
    int Node(int nMode, int bUke, int nDepth, int nPly)
    {
        CSearch& search = Search();
        CSearchThread* pThread = search.m_pSearchThread[0];
        pThread->m_pSearchData = &search.m_SearchData[1];
        m_Board = m_Root;
        CSST last;
        last.Clear();
        CSSTKillerMoves killers;
        const bool bFirst = (m_Root.m_nSide == 0) != (bUke != 0);
        return pThread->AlphaBetaTsume(nMode, bUke, &m_Board, &last, bFirst ? -1 : -SCORE_MATE, bFirst ? SCORE_MATE : 1,
                                       nDepth, nPly, &m_nHSD, &killers, &m_Best, nullptr);
    }

    // The stored line is legal move by move, as long as the mate, and ends with the side to move mated.
    void ExpectProof(int nLength)
    {
        const CSSTBase& line = Search().m_TsumePV;
        ASSERT_EQ(line.m_nSize, nLength);
        CBoard board = m_Root;
        CBoardUndo undo;
        for (int i = 0; i < line.m_nSize; i++) {
            CSST store[SST_LIST_MAX];
            CSSTBase legal(store, SST_LIST_MAX);
            GenLegal(board, legal);
            bool bLegal = false;
            for (int j = 0; j < legal.m_nSize && !bLegal; j++)
                bLegal = SameMove(legal[j], line[i]);
            ASSERT_TRUE(bLegal) << "move " << i << ": " << MoveText(line[i]);
            undo.ClearLog();
            board.SaveUndo(undo);
            board.Move(line[i], undo);
            if (i % 2 == 0) {
                EXPECT_TRUE(board.IsOute(board.m_nSide ^ 1)) << "every attacking move checks: " << i;
            }
        }
        EXPECT_TRUE(IsMated(board));
        const CSST& last = line[line.m_nSize - 1];
        EXPECT_FALSE(last.IsDrop() && last.m_nSrcKind == KIND_FU) << "no mate by a pawn drop";
    }

    CBoard m_Root;
    CBoard m_Board;  // the node's board
    int m_nHSD = -1;
    CSST m_Best;
};

struct MateProblem {
    const char* szName;
    const char* szSFEN;
    int nLength;          // plies
    const char* szKeys;   // the first moves that mate that fast, each text followed by a blank
};

// The move's text without its padding.
std::string KeyText(const CSST& sst)
{
    std::string text = MoveText(sst);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

// Mate problems from one to eleven plies, for both attackers: the mate and its length are found, the
// first move is a key, the score counts the plies from the root, and the stored line replays to mate.
// The short ones are checked against the brute force here: a mate of that length and none shorter (the
// seven-ply sacrifice was checked the same way once: its key is the only first move that mates in seven).
TEST_F(TsumeSearch, SolvesMateProblems)
{
    const MateProblem problems[] = {
        {"head gold", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 1, "金52-打 "},
        {"knight drop", "7nk/7bp/9/9/9/9/9/9/4K4 b N 1", 1, "桂23-打 "},
        {"second player mates", "4k4/9/9/9/9/9/4p4/9/4K4 w g 1", 1, "金58-打 "},
        {"rook sacrifice", "5pk2/4s4/9/5N3/9/9/9/9/4K4 b RLB 1", 5, "飛32-打 "},
        {"rook drop from afar", "5lk2/5pp2/9/5G3/9/9/9/9/4K4 b LRG 1", 5, "飛11-打 "},
        {"bishop sacrifice", "7lk/6S2/9/9/9/9/9/9/4K4 b BG 1", 5, "角33-打 "},
        {"rook sacrifice under the lance", "7kr/6n1p/9/9/9/9/9/9/4K4 b BRG 1", 5, "飛23-打 "},
        {"promoting bishop", "6k2/6n2/7B1/6G2/9/9/9/9/4K4 b GLG 1", 5, "角32-23成 "},
        {"bishop sacrifice in seven", "4s4/6k2/5R3/9/4R4/9/9/9/4K4 b BNS 1", 7, "角21-打 "},
        {"ladder of seven", "7p1/7l1/7l1/7lk/7l1/8G/9/9/4K4 b 3GS 1", 7, "金15-打 銀15-打 "},
        {"ladder of eleven", "7p1/7l1/7l1/7l1/7l1/7nk/7n1/8G/4K4 b 3G3S 1", 11, "金17-打 銀17-打 "},
    };
    for (const MateProblem& p : problems) {
        SCOPED_TRACE(p.szName);
        EXPECT_EQ(Solve(p.szSFEN, SEARCH_TSUME, 20), 0);
        EXPECT_EQ(Search().m_nTsumi, 1);
        EXPECT_EQ(Search().m_nTsumiLen, p.nLength);
        EXPECT_EQ(Search().m_bGoodMove, p.nLength >= 7 ? 1 : 0);
        const int nMate = SCORE_MATE - p.nLength;
        EXPECT_EQ(Result().m_nScore, m_Root.m_nSide == 0 ? nMate : -nMate);
        EXPECT_NE(std::string(p.szKeys).find(KeyText(Result()) + " "), std::string::npos) << KeyText(Result());
        ExpectProof(p.nLength);
        if (p.nLength <= 5) {
            CBoard board = m_Root;
            EXPECT_TRUE(MatesWithin(board, p.nLength));
            EXPECT_FALSE(MatesWithin(board, p.nLength - 2));
        }
    }
}


// Positions without a mate, near misses among them: a pawn-drop mate that the rules forbid, a check the
// king walks out of, no check at all, and attacks that run out of force. None is ever reported as a mate
// (the brute force agrees within five plies); the proven ones say so.
TEST_F(TsumeSearch, NeverReportsAFalseMate)
{
    struct Case {
        const char* szName;
        const char* szSFEN;
        int nResult;
        int nTsumi;  // 0 proven no mate, -1 not settled
    } const cases[] = {
        {"pawn-drop mate", "3nkn3/9/4G4/9/9/9/9/9/4K4 b P 1", 0, 0},
        {"king escapes the silver", "4k4/9/4P4/9/9/9/9/9/4K4 b S 1", 0, 0},
        {"no check", "7nk/7bp/9/9/9/9/9/9/4K4 b L 1", RESULT_NO_MOVE, 0},
        {"rook and gold run out", "7nl/7k1/9/7PP/9/9/9/9/4K4 b RG 1", 0, -1},
        {"second player without mate", "4k4/9/9/9/9/9/4p4/9/4K4 w s 1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(Solve(c.szSFEN, SEARCH_TSUME, 20), c.nResult);
        EXPECT_EQ(Search().m_nTsumi, c.nTsumi);
        EXPECT_LT(Result().m_nScore, SCORE_DECISIVE);
        EXPECT_GT(Result().m_nScore, -SCORE_DECISIVE);
        CBoard board = m_Root;
        EXPECT_FALSE(MatesWithin(board, 5));
    }
    // The forbidden pawn drop is never the answer.
    Solve("3nkn3/9/4G4/9/9/9/9/9/4K4 b P 1", SEARCH_TSUME, 20);
    EXPECT_NE(KeyText(Result()), "歩52-打");
}

// The defence search: the side to move finds the move after which the opponent has no mate, or learns
// that every move is mated and how fast.
TEST_F(TsumeSearch, DefenceFindsTheEscapeOrReportsTheMate)
{
    EXPECT_EQ(Solve("4k4/9/4P4/9/9/9/9/9/4K4 w G 1", SEARCH_TSUME_UKE, 20), 0);
    EXPECT_EQ(Result().m_nScore, -1) << "the first player has no mate after the escape";
    CBoard board = m_Root;
    CBoardUndo undo;
    board.SaveUndo(undo);
    CSST escape = Result();
    board.Move(escape, undo);
    EXPECT_FALSE(MatesWithin(board, 5)) << KeyText(escape);

    // Every move of the second player is mated at once: the only move, mated two plies from the root.
    EXPECT_EQ(Solve("8k/6G2/p7P/9/9/9/9/9/4K4 w G 1", SEARCH_TSUME_UKE, 20), 0);
    EXPECT_EQ(KeyText(Result()), "歩94-93");
    EXPECT_EQ(Result().m_nScore, SCORE_MATE - 2);
}

// The ply limits of the two modes: a node past its limit is a leaf that stores nothing; at the limit the
// mate in one is still found and counted from the root.
TEST_F(TsumeSearch, PlyLimitsOfTheTwoModes)
{
    struct Case {
        int nMode;
        int nPly;
        int nValue;
    } const cases[] = {{1, 39, SCORE_MATE - 1 - 39}, {1, 40, 0}, {0, 35, SCORE_MATE - 1 - 35}, {0, 36, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << " ply " << c.nPly);
        Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", SEARCH_TSUME);
        EXPECT_EQ(Node(c.nMode, 0, 5, c.nPly), c.nValue);
        EXPECT_EQ(Engine().m_CacheTsumeOute.m_nUsed, c.nValue != 0 ? 1u : 0u);
    }
}

// A mate in one at an attacker node: distance 1, the move out, a depth-255 attack cell of distance 1 and
// the mate entry of the normal table.
TEST_F(TsumeSearch, MateInOneIsStoredWithItsDistance)
{
    Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", SEARCH_TSUME);
    EXPECT_EQ(Node(1, 0, 3, 4), SCORE_MATE - 1 - 4);
    EXPECT_EQ(m_nHSD, 1);
    EXPECT_EQ(KeyText(m_Best), "金52-打");
    CCacheTsumeCell cell;
    Engine().m_CacheTsumeOute.GetTsumeCopy(m_Root, cell);
    ASSERT_TRUE(cell.IsUsed());
    EXPECT_EQ(cell.m_nScore, SCORE_MATE);
    EXPECT_EQ(cell.m_nDepth, 255);
    EXPECT_EQ(cell.m_nHSD, 1);
    CCacheCell normal;
    Engine().m_CacheNormal[0].GetCopy(m_Root, normal);
    ASSERT_TRUE(normal.IsUsed());
    EXPECT_TRUE(normal.IsMate());
    EXPECT_EQ(normal.m_nHSD, 1);
}

// An attacker node whose position occurred in the game before the root has no mate, before any probe;
// a defender node that is not in check gives the attacker's no-mate value.
TEST_F(TsumeSearch, RepetitionAndUncheckedDefenderEndAsNoMate)
{
    for (const char* sfen : {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "4k4/9/9/9/9/9/4p4/9/4K4 w g 1"}) {
        SCOPED_TRACE(sfen);
        Prepare(sfen, SEARCH_TSUME);
        CSST record[1];
        record[0].Clear();
        CSSTBase list(record, 1);
        list.Add(record[0]);
        Engine().SetInitialRecord(&m_Root, &list, 1);
        const int nNoMate = m_Root.m_nSide == 0 ? -1 : 1;
        EXPECT_EQ(Node(1, 0, 5, 2), nNoMate);
        EXPECT_FALSE(m_Best.IsMove());
        // The same side to move as a defender: not in check, so the opponent's attack has failed.
        EXPECT_EQ(Node(1, 1, 5, 2), -nNoMate);
    }
}

// Stop, time-out and abort: every node answers with the code at once; only the stop marks the
// controller as stopped. The deadlines are looked at after 100 nodes of the thread.
TEST_F(TsumeSearch, StopCodesAndDeadlines)
{
    Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", SEARCH_TSUME);
    CSearch& search = Search();
    search.m_bStopRequest.exchange(1);
    EXPECT_EQ(Node(1, 0, 5, 0), SCORE_STOPPED);
    EXPECT_EQ(search.m_bStopped, 1);
    search.m_bStopRequest.exchange(0);
    search.m_bStopped = 0;
    search.m_bTimeOut.exchange(1);
    EXPECT_EQ(Node(1, 0, 5, 0), SCORE_TIMEOUT);
    search.m_bTimeOut.exchange(0);
    search.m_bAbort.exchange(1);
    EXPECT_EQ(Node(1, 0, 5, 0), SCORE_ABORT);
    search.m_bAbort.exchange(0);
    EXPECT_EQ(search.m_bStopped, 0);

    // The mate search's deadline: a time-out without the normal search's flag.
    SetElapsed(10);
    search.m_dTsumeTimeLimit = 5;
    search.m_pSearchThread[0]->m_nNodeCount = 100;
    EXPECT_EQ(Node(1, 0, 5, 0), SCORE_TIMEOUT);
    EXPECT_EQ(search.m_bTimeOut.load(), 0);
    EXPECT_EQ(search.m_pSearchThread[0]->m_nNodeCount, 0);

    // The probe of the normal search: the time is up only once some leaves have been searched; then the
    // normal search's flag is raised for every thread.
    search.m_dTimeLimit = 5;
    search.m_bTimeCheck = 1;
    search.m_nMinLeaf = 0;
    search.m_pSearchThread[0]->m_nNodeCount = 100;
    EXPECT_EQ(Node(0, 0, 5, 0), SCORE_MATE - 1);
    search.m_SearchData[0].m_bInUse.exchange(1);
    search.m_SearchData[0].m_nLeaf = 1;
    search.m_pSearchThread[0]->m_nNodeCount = 100;
    EXPECT_EQ(Node(0, 0, 5, 0), SCORE_TIMEOUT);
    EXPECT_EQ(search.m_bTimeOut.load(), 1);
    search.m_SearchData[0].m_bInUse.exchange(0);
}

// The parallel mate search: a node takes the controller's mate lock only once the mate thread has
// finished (here the lock is held meanwhile, and the node must not wait for it); a proven mate then ends
// the node.
TEST_F(TsumeSearch, ParallelMateSearchIsAskedOnlyWhenFinished)
{
    Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", SEARCH_NORMAL_TSUME);
    CSearch& search = Search();
    search.m_bTsumeThread.exchange(1);
    search.m_bTsumeThreadDone.exchange(0);
    SpinLock(&search.m_nTsumeLock);
    EXPECT_EQ(Node(0, 0, 5, 0), SCORE_MATE - 1);
    SpinUnlock(&search.m_nTsumeLock);

    search.m_nTsumeResult = 0;
    search.m_SearchData[1].m_sstBestMove = m_Best;
    search.m_SearchData[1].m_sstBestMove.m_nScore = SCORE_MATE - 1;
    search.m_bTsumeThreadDone.exchange(1);
    CSearchThread* pThread = search.m_pSearchThread[0];
    pThread->m_pSearchData = &search.m_SearchData[0];
    CBoard board = m_Root;
    CSST last, best;
    last.Clear();
    CSSTKillerMoves killers;
    int nHSD = 0;
    EXPECT_EQ(pThread->AlphaBetaTsume(0, 0, &board, &last, -1, SCORE_MATE, 5, 0, &nHSD, &killers, &best, nullptr),
              SCORE_ABORT);
    EXPECT_EQ(search.m_bAbort.load(), 1);
    EXPECT_NE(m_log.Text().find("詰将棋ルーチンで詰んだので通常スレッドは停止(詰AB) ThreadID:0"), std::string::npos);
}

// The root: a king that can be taken is taken at once; a stop request ends the search as stopped; a
// deadline that falls inside an iteration leaves the outcome open, however the searched moves ended.
TEST_F(TsumeSearch, RootKingCaptureStopAndDeadline)
{
    CSearch& search = Search();
    Prepare("4k4/9/9/9/9/9/9/9/4R3K b - 1", SEARCH_TSUME);
    search.m_nTsumeIteration = 77;
    EXPECT_EQ(Run(20), 0);
    EXPECT_EQ(Result().m_nScore, SCORE_MATE);
    EXPECT_EQ(Result().m_nGetKind, KIND_OU);
    EXPECT_EQ(search.m_TsumePV.m_nSize, 1);
    EXPECT_EQ(search.m_nTsumeIteration, 77) << "no iteration ran";

    Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b S 1", SEARCH_TSUME);
    search.m_bStopRequest.exchange(1);
    EXPECT_EQ(Run(20), SCORE_STOPPED);
    EXPECT_EQ(search.m_bStopped, 1);
    search.m_bStopRequest.exchange(0);
    search.m_bStopped = 0;

    // Several checks, each refuted: the deadline after the first leaves the iteration unfinished.
    Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b S 1", SEARCH_TSUME);
    SetElapsed(10);
    search.m_nTsumeMaxIteration = 20;
    CSearchThread* pThread = search.m_pSearchThread[0];
    search.m_SearchData[1].m_Board = m_Root;
    search.m_nTsumi = -1;
    search.m_dTsumeTimeLimit = 5;
    pThread->m_pSearchData = &search.m_SearchData[1];
    EXPECT_EQ(pThread->SearchTsume(), SCORE_TIMEOUT);
    EXPECT_EQ(search.m_nTsumi, -1);
    EXPECT_EQ(Result().m_nScore, 0);
}

// A useless interposition: an unsupported pawn that the rook simply takes does not lengthen the mate.
// With it the defence would last five plies (the brute force counts them); the mate search marks the
// drops useless and reports the three-ply mate through the supported interposition.
TEST_F(TsumeSearch, UselessInterpositionDoesNotLengthenTheMate)
{
    EXPECT_EQ(Solve("7lk/7l1/9/7N1/9/9/9/9/4K1R2 b 2p 1", SEARCH_TSUME, 20), 0);
    EXPECT_EQ(Search().m_nTsumi, 1);
    EXPECT_EQ(Search().m_nTsumiLen, 3);
    EXPECT_EQ(Result().m_nScore, SCORE_MATE - 3);
    EXPECT_EQ(KeyText(Result()), "飛19-39");
    CBoard board = m_Root;
    EXPECT_TRUE(MatesWithin(board, 5));
    EXPECT_FALSE(MatesWithin(board, 3));
}

// The node's own mate-table entry: an unsettled value is used only when it was searched at least as
// deep; a settled one at any depth, ahead of the mate in one that the position holds.
TEST_F(TsumeSearch, MateTableEntryUseDependsOnDepthAndValue)
{
    struct Case {
        int nScore;
        int nDepth;
        int nValue;
    } const cases[] = {{0, 3, SCORE_MATE - 1}, {0, 5, 0}, {-1, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nScore << " at depth " << c.nDepth);
        Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", SEARCH_TSUME);
        CCacheTsumeCell cell;
        CCacheTsumeCell::Fill(cell, m_Root.m_nHash, m_Root.MochigomaPack, c.nScore, -SCORE_MATE, SCORE_MATE, 0,
                              c.nDepth, 1, 1, nullptr);
        cell.m_nDepth = static_cast<std::uint8_t>(c.nDepth);
        Engine().m_CacheTsumeOute.SetTsume(m_Root, cell);
        EXPECT_EQ(Node(1, 0, 5, 0), c.nValue);
    }
}
