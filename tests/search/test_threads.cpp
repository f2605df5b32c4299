// The additional search threads and split points: the merge of a share, the abort of a split point and
// everything below it, the wait of a split point's own thread, the split's refusals (no idle thread, too
// few free records, a promised thread or record that is not there), and real searches on several threads.
#include "threads_fixture.h"

#include "board/movegen.h"
#include "search/alphabeta.h"

#include <algorithm>
#include <string>

namespace {

class SearchThreads : public CThreadsFixture {
protected:
    static CSST MoveTo(int nAfterPos)
    {
        CSST sst;
        sst.Clear();
        sst.m_nSrcOwner = 0;
        sst.m_nSrcKind = KIND_FU;
        sst.m_nSrcPos = static_cast<std::uint8_t>(nAfterPos + 17);
        sst.m_nAfterPos = static_cast<std::uint8_t>(nAfterPos);
        return sst;
    }

    static std::string Usi(const CSST& sst)
    {
        std::string text;
        sst.GetUSI(text);
        return text;
    }
};

}  // namespace

// Sentinels win over any score, stop over time-out over abort; otherwise the counters add up and the
// share's move replaces the master's only when it is better for the side to move at the split node.
TEST_F(SearchThreads, MergeTakesSentinelsCountersAndTheBetterMove)
{
    CSearch& search = MakeSearch(1);
    struct Case {
        int nSide;
        int nMaster;
        int nShare;
        int nExpected;
        bool bShareMove;
    } const cases[] = {
        {0, 10, 20, 20, true},                              // first player: higher is better
        {0, 20, 10, 20, false},
        {1, 10, 20, 10, false},                             // second player: lower is better
        {1, 20, -5, -5, true},
        {0, 20, 20, 20, false},                             // a tie keeps the master's move
        {0, SCORE_TIMEOUT, SCORE_STOPPED, SCORE_STOPPED, false},
        {0, SCORE_ABORT, SCORE_TIMEOUT, SCORE_TIMEOUT, false},
        {1, 500, SCORE_ABORT, SCORE_ABORT, false},
        {0, SCORE_STOPPED, 29000, SCORE_STOPPED, false},
    };
    for (const Case& c : cases) {
        CSearchData& master = search.m_SearchData[2];
        CSearchData& share = search.m_SearchData[3];
        master.Reset();
        share.Reset();
        master.m_Board.m_nSide = static_cast<std::uint8_t>(c.nSide);
        master.m_nBestScore = c.nMaster;
        master.m_sstBestMove = MoveTo(100);
        share.m_nBestScore = c.nShare;
        share.m_sstBestMove = MoveTo(120);
        master.m_nLeaf = 5;
        share.m_nLeaf = 7;
        share.m_nNode = 11;
        share.m_nSplit = 2;
        share.m_nNoHashNodeCount = 3;
        master.m_nMaxPly = 9;
        share.m_nMaxPly = 12;
        master.m_nTsumeNodeTotal = 1000;
        share.m_nTsumeNodeBase = 1000;
        share.m_nTsumeNodeTotal = 1400;
        share.m_bThreat = 1;
        share.m_dTsumeSeconds = 0.5;

        MergeSearchResult(&master, &share);
        const std::string what = std::to_string(c.nMaster) + " / " + std::to_string(c.nShare);
        EXPECT_EQ(master.m_nBestScore, c.nExpected) << what;
        EXPECT_EQ(master.m_sstBestMove.m_nAfterPos, c.bShareMove ? 120 : 100) << what;
        const bool bSentinel = c.nExpected <= SCORE_STOPPED;
        // A sentinel ends the merge: nothing of a share that did not finish is counted.
        EXPECT_EQ(master.m_nLeaf, bSentinel ? 5 : 12) << what;
        if (!bSentinel) {
            EXPECT_EQ(master.m_nNode, 11);
            EXPECT_EQ(master.m_nSplit, 2);
            EXPECT_EQ(master.m_nNoHashNodeCount, 3);
            EXPECT_EQ(master.m_nMaxPly, 12);
            EXPECT_EQ(master.m_nTsumeNodeTotal, 1400);
            EXPECT_EQ(master.m_bThreat, 1);
            EXPECT_DOUBLE_EQ(master.m_dTsumeSeconds, 0.5);
        }
    }
}

// A cut-off marks the split point and, through every level of nested splits, each in-use record that
// works for it, also those with a lower index than their master; others and free records stay as they were.
TEST_F(SearchThreads, AbortMarksTheSplitPointAndEverythingBelowIt)
{
    CSearch& search = MakeSearch(1);
    CSearchData* d = search.m_SearchData;
    auto link = [&](int i, int nParent, int bInUse) {
        d[i].m_pParent = nParent >= 0 ? &d[nParent] : nullptr;
        d[i].m_bInUse.exchange(bInUse);
        d[i].m_bAborted.exchange(0);
    };
    link(0, -1, 1);
    link(5, 0, 1);   // the split point
    link(2, 5, 1);   // its shares, one below it in the table
    link(7, 5, 1);
    link(3, 7, 1);   // a share of a split nested in share 7
    link(9, 3, 1);   // and one level deeper
    link(4, 6, 1);   // another split point's share
    link(6, 0, 1);
    link(8, 5, 0);   // a free record that once worked for it

    AbortSplitPoint(&d[5]);
    for (int i : {5, 2, 7, 3, 9})
        EXPECT_EQ(d[i].m_bAborted.load(), 1) << i;
    for (int i : {0, 4, 6, 8})
        EXPECT_EQ(d[i].m_bAborted.load(), 0) << i;
}

// A split point's own thread leaves its wait once it is not hired and every other share is done; it is
// busy again, no longer counted idle, and the done signals are taken.
TEST_F(SearchThreads, SplitOwnerLeavesItsWaitWhenTheSharesAreDone)
{
    CSearch& search = MakeSearch(1);
    CSearchThread* pThread = search.m_pSearchThread[0];
    CSearchData* records[2] = {&search.m_SearchData[10], &search.m_SearchData[11]};
    pThread->m_bBusy.exchange(0);
    search.m_nIdleThreads = 1;
    records[0]->m_hDoneEvent.Set();
    records[1]->m_hDoneEvent.Set();

    search.MT_Loop(pThread, records, 2);
    EXPECT_EQ(pThread->m_bBusy.load(), 1);
    EXPECT_EQ(search.m_nIdleThreads, 0);
    EXPECT_FALSE(records[0]->m_hDoneEvent.IsSet());
    EXPECT_FALSE(records[1]->m_hDoneEvent.IsSet());
}

// The split refuses and leaves the node to its own thread: no idle thread; free records not above the
// threads plus the margin of 8 (82 in use with one idle thread); an idle count that promises a thread
// whose worker is not running; and records that run out although the count said otherwise. Claimed
// threads go back to the idle pool and no record stays taken.
TEST_F(SearchThreads, SplitSearchesTheNodeAloneWhenThreadsOrRecordsAreShort)
{
    CSearch& search = MakeSearch(2);
    CSearchThread* pOwn = search.m_pSearchThread[0];
    CSearchThread* pWorker = search.m_pSearchThread[1];
    pOwn->m_pSearchData = &search.m_SearchData[0];
    pOwn->m_bBusy.exchange(1);
    CBoard board = search.m_SearchData[0].m_Board;
    CSplitWork work{};
    CSST best;
    best.Clear();

    struct Case {
        const char* name;
        int nIdle;
        int nUsed;
        bool bWorkerRuns;
        bool bAllRecordsTaken;
        int nIdleAfter;
        const char* logLine;
    } const cases[] = {
        {"no idle thread", 0, 2, true, false, 0, nullptr},
        {"records at the margin", 1, 82, true, false, 1, nullptr},
        {"worker not running", 1, 2, false, false, 0, "[MT_ERR] 空きのSearchThreadが無い m_nThreadID:0 nThreads:2 t:0\r\n"},
        {"records run out", 1, 2, true, true, 1, "[MT_ERR] 空きのSearchDataが無い\r\n"},
    };
    for (const Case& c : cases) {
        if (c.bWorkerRuns)
            pWorker->Start();
        for (int i = 0; i < SEARCH_DATA_NUM; i++)
            search.m_SearchData[i].m_bInUse.exchange(i < 2 || c.bAllRecordsTaken ? 1 : 0);
        search.m_nSearchDataUsed = c.nUsed;
        search.m_nIdleThreads = c.nIdle;
        int bThreat = 0, nScore = 0;
        CSST out;
        out.Clear();

        EXPECT_EQ(TrySplit(pOwn, &board, work, best, &bThreat, &nScore, &out), 0) << c.name;
        EXPECT_EQ(search.m_nIdleThreads, c.nIdleAfter) << c.name;
        EXPECT_EQ(search.m_nSearchDataUsed, c.nUsed) << c.name;
        EXPECT_EQ(pWorker->m_bBusy.load(), 0) << c.name;
        EXPECT_EQ(pOwn->m_pSearchData, &search.m_SearchData[0]) << c.name;
        if (!c.bAllRecordsTaken) {
            EXPECT_EQ(search.m_SearchData[2].m_bInUse.load(), 0) << c.name;
        }
        if (c.logLine != nullptr) {
            EXPECT_TRUE(m_log.Contains(c.logLine)) << c.name;
        }
        pWorker->Stop();
        EXPECT_EQ(pWorker->m_bRunning.load(), 0) << c.name;
    }
}

// A worker starts running and idle, a second start does nothing, the search thread's own record never
// gets a worker, and Stop ends and joins the worker.
TEST_F(SearchThreads, WorkerStartAndStop)
{
    CSearch& search = MakeSearch(3);
    search.m_pSearchThread[0]->Start();
    EXPECT_EQ(search.m_pSearchThread[0]->m_pThread, nullptr);
    EXPECT_EQ(search.m_pSearchThread[0]->m_bRunning.load(), 0);

    CSearchThread* pWorker = search.m_pSearchThread[2];
    pWorker->Start();
    std::thread* pFirst = pWorker->m_pThread;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pWorker->m_bRunning.load(), 1);
    EXPECT_EQ(pWorker->m_bBusy.load(), 0);
    pWorker->Start();
    EXPECT_EQ(pWorker->m_pThread, pFirst);
    EXPECT_NE(pWorker->Stop(), 0);
    EXPECT_EQ(pWorker->m_bRunning.load(), 0);
    EXPECT_EQ(pWorker->m_pThread, nullptr);
    EXPECT_EQ(pWorker->Stop(), 0);
}

// Searches of a fixed depth (LEVEL_BASE, no time limit) on one and on several threads choose the same
// move where one move is clearly best, and the several-thread search really splits.
TEST_F(SearchThreads, OneAndSeveralThreadsAgreeWhereTheMarginIsClear)
{
    const int nThreads = std::min(4, std::max(2, static_cast<int>(std::thread::hardware_concurrency())));
    struct Case {
        const char* sfen;
        const char* best;
    } const cases[] = {
        {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"},              // the only mate in one
        {"4k4/9/9/9/4r4/9/9/1B7/3K5 b - 1", "8h5e"},            // a free rook
        {"5k3/7b1/9/9/4R4/9/9/9/4K4 w - 1", "2b5e"},            // the same for the second player
    };
    for (const Case& c : cases) {
        const CBoard board = FromSfen(c.sfen);
        std::string moves[2];
        for (int nRun = 0; nRun < 2; nRun++) {
            CSearch& search = MakeSearch(nRun == 0 ? 1 : nThreads);
            const CSearchResult result = m_pDoor->Run(Request(board, SEARCH_NORMAL, LEVEL_BASE, 0));
            EXPECT_EQ(result.m_nResult, RESULT_MOVE) << c.sfen;
            moves[nRun] = Usi(result.m_sstBest);
            if (nRun == 1) {
                EXPECT_GT(search.m_SearchData[0].m_nSplit, 0) << c.sfen;
            }
        }
        EXPECT_EQ(moves[0], moves[1]) << c.sfen;
    }
}

// A short search on several threads from a middle-game position: a legal move, work shared, the
// threads stopped after it, every record freed. Run under ThreadSanitizer to check the sharing.
TEST_F(SearchThreads, ShortMultiThreadSearch)
{
    const CBoard board = FromSfen("ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1");
    CSearch& search = MakeSearch(4);
    StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.5);
    ASSERT_TRUE(WaitUntilEnded());
    const auto messages = Pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
    CSearchResult result;
    ASSERT_TRUE(m_pDoor->TakeResult(result));
    CSST list[600];
    CSSTBase legal(list, 600);
    CBoard copy = board;
    GenLegalMoves(copy, legal);
    EXPECT_GE(legal.Find(result.m_sstBest), 0);
    for (int i = 1; i < search.m_nThreads; i++)
        EXPECT_EQ(search.m_pSearchThread[i]->m_bRunning.load(), 0);
    EXPECT_EQ(search.m_nIdleThreads + 1, search.m_nThreads);
}
