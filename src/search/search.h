// The search controller CSearch (one instance, g_pSearch) with its search-node records CSearchData and
// the records of the additional search threads CSearchThread. The controller holds the settings, clock,
// stop and time flags of the running search, its results and statistics; the engine state it searches
// lives in CEngineData.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "board/board.h"
#include "board/sst.h"
#include "shared/tree_view.h"  // HTREEITEM, the search-tree window's item handle

class CForm;
class CSSTGen;
class CStrategy;
class CSearch;
class MessageReceiver;
struct CBookNode;

// ---- Search kinds (CEngineData::m_nSearchKind).
enum {
    SEARCH_NORMAL = 0,        // normal search only, no book
    SEARCH_TSUME = 1,         // mate search for the side to move
    SEARCH_TSUME_UKE = 2,     // mate-defence search
    SEARCH_NORMAL_TSUME = 9,  // game search: book, a mate search when called for, the normal search
};

// ---- Levels: 1..40 fixed strengths, 41..47 settings named after time controls.
enum {
    LEVEL_MIN = 1,
    LEVEL_15MIN = 41,        // 15 minutes sudden death
    LEVEL_25MIN = 42,        // 25 minutes sudden death
    LEVEL_30SEC = 43,        // 30 seconds a move
    LEVEL_SECONDS = 44,      // the seconds given to Start
    LEVEL_BASE = 45,         // no time allowance
    LEVEL_15MIN_10SEC = 46,  // 15 minutes plus 10 seconds a move
    LEVEL_2HOUR = 47,        // 2 hours sudden death
    LEVEL_NUM = 48,          // table entries (entry 0 unused)
};

// ---- Scores passed up unchanged through every node, and the mate bounds.
constexpr int SCORE_STOPPED = -100000000;   // stop request
constexpr int SCORE_TIMEOUT = -100000001;   // the normal search ran out of time
constexpr int SCORE_ABORT = -100000002;     // the parallel mate search proved a mate
constexpr int SCORE_MATE = 30000;
constexpr int SCORE_DECISIVE = 29900;       // |score| at or above: a forced result

// Result codes of a search (m_nResult, lParam of WM_SEARCH_FINISH).
enum { RESULT_MOVE = 0, RESULT_NO_MOVE = -1, RESULT_ALL_LOSE = -2, RESULT_TSUME_ON_THREAD = -9 };

constexpr int SEARCH_DATA_NUM = 92;     // search-node records
constexpr int SEARCH_THREAD_MAX = 8;    // thread records
constexpr int SEARCH_PATH_NUM = 89;     // path entries of a record, by ply
constexpr int SEARCH_PV_MAX = 64;       // entries of a variation list

// The level tables (entry 0 unused).
struct CLevelEntry {
    double m_dSeconds;      // thinking time; 0: no limit (LEVEL_SECONDS uses the given seconds)
    int m_nIteration;       // iteration limit of the normal search
    int m_nTsumeIteration;  // iteration limit of the mate search
    int m_nThreatDepth;     // depth of the threat check at the root
};
extern const CLevelEntry g_LevelTable[LEVEL_NUM];

// An auto-reset signal that is only ever polled: Set raises it, TryWait takes it (true once per Set).
class CAutoResetEvent {
public:
    void Set() { m_bSignalled.store(1, std::memory_order_release); }
    // A plain read first: a poll of a signal that is not raised leaves the cache line shared.
    bool TryWait()
    {
        return m_bSignalled.load(std::memory_order_relaxed) != 0 &&
               m_bSignalled.exchange(0, std::memory_order_acq_rel) != 0;
    }
    bool IsSet() const { return m_bSignalled.load(std::memory_order_acquire) != 0; }
    void Reset() { m_bSignalled.store(0, std::memory_order_release); }

private:
    std::atomic<int> m_bSignalled{0};
};

// The split node's parameters for the thread that takes a share (names as the move loop's).
struct CSplitWork {
    CSSTGen* m_pGen;                 // the split node's staged generator, shared
    CSST* m_pLastSST;                // the node's pLastSST
    CSST* m_pLastSST2;               // the same again
    int m_nAlphaScore;               // the share's own window copies
    int m_nBetaScore;
    int m_nRestPoint;
    int m_nExtPoint;
    int m_nZero;                     // always 0
    int m_nPly;
    CSSTKillerMoves* m_pKillers;     // the node's killer list
    int m_bFirstRootMove;
    int m_bPvNode;
    int m_bThreatCheck;
    int m_bNoTree;
    int m_nMovesDone;                // always 1
    HTREEITEM m_hTreeItem;           // the node's search-tree item
    int m_bCheckBoard;               // the investigation flag
    int m_nFirstScore;               // the first move's score
    int m_nEvalOffset;
};

// One search-node record: a root (record 0 normal search, record 1 mate search) or a split point's share.
// The statistics are 64-bit: long searches at many threads count more than 2^31 nodes. Records start on a
// cache line of their own, and the two signals other threads poll (abort, done) share one with nothing the
// owning thread writes while it searches.
class alignas(64) CSearchData {
public:
    CSearchData();
    CSearchData(const CSearchData&) = delete;
    CSearchData& operator=(const CSearchData&) = delete;

    // Zeroes m_bTsume, the statistics, m_bAborted, m_nBestScore, m_dTsumeSeconds, m_bThreat and
    // m_nTsumeNodeBase.
    void Reset();
    // Starts the mate-probe clock / the seconds since it was started (both under the clock lock).
    void StartClock();
    double GetClockSeconds();

    CBoard m_Board;                      // the root, or the split node's position copied at hand-out
    std::atomic<int> m_bInUse;           // 1 while allocated
    std::atomic<int> m_bBusy;            // set with m_bInUse at allocation
    int m_nIndex;                        // 0..91
    int m_bTsume;                        // the owning thread runs the mate search instead of a share
    std::int64_t m_nLeaf;                // 末端
    std::int64_t m_nNode;                // ノード
    std::int64_t m_nTsumeLeaf;           // 詰め末端
    std::int64_t m_nTsumeNode;           // 詰めノード
    std::int64_t m_nTsumeNodeTotal;      // running total of mate nodes, inherited by split records
    std::int64_t m_nLeafPlySum;
    int m_nMaxPly;                       // 最大探索深さ

    // m_nLeaf and m_nTsumeLeaf are summed over every record in use by the time checks of all threads
    // while the record's one writer counts on: both sides go through relaxed atomic accesses.
    static void AddLeaves(std::int64_t& nCount, std::int64_t nAdd)
    {
        std::atomic_ref<std::int64_t> count(nCount);
        count.store(count.load(std::memory_order_relaxed) + nAdd, std::memory_order_relaxed);
    }
    std::int64_t LeavesForTimeCheck() const
    {
        return std::atomic_ref<std::int64_t>(const_cast<std::int64_t&>(m_nLeaf)).load(std::memory_order_relaxed) +
               std::atomic_ref<std::int64_t>(const_cast<std::int64_t&>(m_nTsumeLeaf)).load(std::memory_order_relaxed);
    }
    std::int64_t m_nHashHit;
    std::int64_t m_nTsumeCall;           // 詰将棋呼出回数
    std::int64_t m_nTsumeFound;          // 詰めた回数
    std::int64_t m_nSplit;               // MT分割
    std::int64_t m_nHashMoveCount;       // moves searched at nodes with a valid hash cell
    std::int64_t m_nHashNodeCount;       // nodes with a valid hash cell
    std::int64_t m_nNoHashMoveCount;     // moves searched at nodes without one
    std::int64_t m_nNoHashNodeCount;     // nodes without one
    int m_nBestScore;                    // result score of the share, or a sentinel
    CSST m_sstBestMove;                  // result move
    int m_bThreat;                       // threat flag of the split node
    std::int64_t m_nTsumeNodeBase;       // the master's m_nTsumeNodeTotal at hand-out
    CSearchData* m_pParent;              // master record of the split point (null for records 0 and 1)
    alignas(64) std::atomic<int> m_bAborted;  // the split point is refuted
    CAutoResetEvent m_hDoneEvent;        // an additional thread finished its share
    alignas(64) std::int64_t m_nClockStart;  // counter at the start of the current mate probe
    std::int64_t m_nClockFrequency;
    std::uint8_t m_nClockLock;
    double m_dTsumeSeconds;              // 詰め将棋処理時間
    CBoardKey m_Path[SEARCH_PATH_NUM];   // positions on the path from the root, by ply
    CSplitWork m_Split;                  // the hand-out block
};

// The record of one search thread (m_nThreadID 0 is the search thread itself). The fields other threads
// poll and write at a hand-out (busy, work signal) lie on a cache line apart from those the thread itself
// uses at every node.
class alignas(64) CSearchThread {
public:
    CSearchThread(CSearch* pSearch, int nThreadID);
    ~CSearchThread();
    CSearchThread(const CSearchThread&) = delete;
    CSearchThread& operator=(const CSearchThread&) = delete;

    // Starts the worker (not for thread 0, nor when it runs), below normal priority, pinned.
    void Start();
    // Ends a running worker and joins it; 0 when it was not running. Called only by the thread that runs
    // the search (at its end) and by the record's destructor: one joiner.
    int Stop();
    // Joins the worker; non-zero when there was one.
    int WaitForEndThread();

    // The mate search: its node search and its root (this thread's record, board and counters).
    int AlphaBetaTsume(int nTsumeMode, int bUke, CBoard* pBoard, CSST* pLastSST, int nAlphaScore, int nBetaScore,
                       int nTsumeDepth, int nPly, int* pHSD, CSSTKillerMoves* pKillers, CSST* pBest,
                       HTREEITEM hTreeItem);
    int SearchTsume();

    CSearch* m_pSearch;
    CSearchData* m_pSearchData;          // the record it works on
    int m_nNodeCount;                    // nodes since the last time check
    int m_nThreadID;
    std::thread* m_pThread;              // the worker, null when none
    alignas(64) std::atomic<int> m_bBusy;
    std::atomic<int> m_bExit;
    std::atomic<int> m_bRunning;
    CAutoResetEvent m_hWorkEvent;        // work handed out
};

// The core of search thread i (0 the search thread) for P processors and START_CORE S; the index is
// mapped onto the processors the process may use when the thread is pinned.
int GetSearchThreadCore(int nThreadID, int nProcessors, int nStartCore);

// Split points: the worker's procedure, the parallel root mate search, hand-out, merge and abort.
int SearchThreadProc(CSearchThread* pThread);
void StartTsumeThread(CSearchThread* pThread);
void HandOutSplit(CSearchThread* pThread, const CSplitWork& work, CSearchData* pData, CSearchData* pMaster,
                  int bInline);
void MergeSearchResult(CSearchData* pMaster, CSearchData* pShare);
void AbortSplitPoint(CSearchData* pData);

// Minimax over the book tree with noisy formation values at the leaves; -100000000 on an error.
int BookAlphaBeta(int nSide, const CForm* pForm, CBookNode* pNode, CBoard* pBoard, int nAlpha, int nBeta, int nDepth,
                  CSSTBase* pPV);

class CSearch {
public:
    // The body the search thread runs (Think for a real search).
    using SearchBody = std::function<int(CSearch&)>;

    CSearch();
    ~CSearch();
    CSearch(const CSearch&) = delete;
    CSearch& operator=(const CSearch&) = delete;

    // ---- Start, stop, wait.
    // Starts a search. Start of the position a predicted search is on adopts that search and returns at
    // once: it goes on as this Start's search and posts its finish once when it ends (nothing when it is
    // stopped); one that has already ended posts its result now. Only a search in the calling thread
    // (bSync) waits for the adopted one, since its caller reads the result when Start returns.
    void Start(int nSearchKind, const CBoard* pBoard, int nLevel, double dSeconds, int nUnused1, int nUnused2,
               int bUseBook, int bBookSearch, int bRandom, int bHint, int nOwnTime, int nEnemyTime, int bPredicted,
               CSST* pPredictedMove, int bSennichiteSel, const CSST* pAnalyze, const CBoard* pStartBoard,
               const CSSTBase* pRecord, int nRecordCount, int bNyuugyoku, int bSync);
    // Ends a running search from any thread: the request is set, the search thread joined or the search
    // running in another caller's thread waited for (it stops its additional threads itself); the request
    // is cleared in every case. Returns as soon as the search has answered the request. Called from
    // within a search running in the caller's own thread, it only sets the request.
    void Stop();
    // Joins the search thread when there is one, and waits for a search running in another thread's
    // Start to return; one caller joins, any other waits for it.
    void WaitForEndThread();
    // Runs the body on a new search thread (below normal priority, pinned to START_CORE).
    void StartSearchThread(SearchBody body);
    // The search thread's procedure around the body: time, stop handling, additional threads, report.
    int SearchThread(const SearchBody& body);

    // The two moments of the search thread's report that a test may hold it at: before it decides
    // whether it posts its result or holds it for an adopting Start, and after.
    enum { REPORT_HOOK_BEFORE = 0, REPORT_HOOK_AFTER = 1 };
    // Called on the search thread at those moments when set (tests only); set it while no search runs.
    std::function<void(int nMoment)> m_fnReportHook;

    // ---- One search from the top, the root searches.
    int Think();
    int NormalSearch();
    int SearchTsumeRoot();
    std::int64_t CountLeaves();

    // ---- Levels and time control.
    void SetTimeLimit();
    void SetTsumeTimeLimit();
    // The clock's maximum has passed (pondering adds its extra time); false when no clock runs.
    bool IsPastTimeLimitMax(double dElapsed) const
    {
        return m_dTimeLimitMax != 0 && dElapsed > m_nPonderExtra + m_dTimeLimitMax;
    }

    // ---- Book.
    int SelectBookMove(CBookNode* pNode);

    // ---- Result report, variations, mate hand-over.
    void OutputResult(int bTsume);
    void GetPVFromHash(const CBoard& board, CSSTBase& list, const CSST& first, int nType);
    void GetExpectedReply(CSST& out, const CSST& move);
    int FinishTsume();
    int CheckTsumeThread();

    // ---- Additional threads.
    void MT_Loop(CSearchThread* pThread, CSearchData* const* ppWait, int nWaitCount);

    // ---- Game history.
    void SetInitialRecord(const CBoard* pStartBoard, const CSSTBase* pRecord, int nCount);
    void FindAvoidMove(CSST& out, const CSSTBase* pRecord);

    // ---- Search-tree window feed.
    void FillTreeRoot(const CSST& mark);
    void ExpandTreeItem();

    // ---- Clock: elapsed seconds of the search, under the clock lock; restart at the search start.
    double GetElapsed();
    void RestartClock();
    // Replaces the counter (tests); null restores the performance counter.
    void SetClock(std::int64_t (*pfnCounter)(), std::int64_t nFrequency);

    CSST m_sstAvoid;                     // the root search skips it
    int m_nOwnTime;                      // seconds used by the side to move
    int m_nEnemyTime;                    // seconds used by the opponent
    // Predicted search (予測読み). Written by the thread that starts searches (the window's, or a tool's
    // worker) and read by the window's clock for the status bar: atomic.
    std::atomic<int> m_bPredicted;
    CSST* m_pPredictedMove;              // the caller's assumed opponent move, may be null
    int m_nMaxIteration;
    int m_nTsumeMaxIteration;
    double m_dTimeLimit;                 // seconds; 0 no limit
    double m_dTimeLimitMax;              // seconds from the start no search passes while a clock runs; 0 none
    // The caller's bound on both limits above, whatever the level; 0 none. Set by the front door while an
    // earlier search may still run (it is stopped or adopted afterwards), so atomic.
    std::atomic<double> m_dClockCap = 0;
    double m_dTsumeTimeLimit;            // deadline from the search start
    int m_bTimeCheck;
    int m_bTimeExtend;
    int m_nMinLeaf;                      // leaves needed before a time-out counts
    CBookNode* m_pBookNode;
    std::atomic<int> m_bTimeOut;
    std::atomic<int> m_bAbort;
    CSST m_sstBest;                      // the result move; no move: m_nSrcOwner 255
    CSST m_sstExpected;                  // the opponent's expected reply
    CSSTBase m_PV;
    CSSTBase m_TsumePV;
    std::string m_strComment;
    int m_nResult;
    int m_bBookMove;
    int m_bOnlyMove;
    int m_nTsumi;
    int m_nTsumiLen;
    int m_bGoodMove;                     // 好手
    int m_bStopped;                      // any search thread may set it: use MarkStopped / IsStopped
    void MarkStopped() { std::atomic_ref<int>(m_bStopped).store(1, std::memory_order_relaxed); }
    int IsStopped() { return std::atomic_ref<int>(m_bStopped).load(std::memory_order_relaxed); }
    std::int64_t m_nNps;                 // 64-bit: many nodes over a very short search
    int m_bTsumero;
    int m_bTsumeMismatch;
    const CStrategy* m_pStrategy;
    std::string m_strAnalyzeComment;
    CSSTBase m_AnalyzePV;
    CSST m_sstRootBest;
    CSST m_sstRootMove;
    int m_nIteration;
    int m_nTsumeIteration;
    int m_nPercent;                      // -1 before a search, 100 when decided

    // The progress as the status bar shows it: copied as one piece under its lock, so that a reader on
    // another thread never sees a half-written root move. The thread that searches the root (the normal
    // search, or the mate search of a mate problem) publishes it after each change.
    struct SProgress {
        CSST sstRootMove{};
        int nPercent = -1;
        int nIteration = 0;
        int nMaxIteration = 0;
        int bTsume = 0;                  // the mate search's iteration and limit
    };
    void PublishProgress(int bTsume);
    SProgress GetProgress() const;
    int m_bTreeRecord;
    int m_bHint;
    int m_bAnalyze;
    CSST m_sstAnalyze;
    std::atomic<int> m_bStopRequest;
    std::atomic<int> m_bRunning;
    std::atomic<int> m_bTsumeThread;
    std::atomic<int> m_bTsumeThreadDone;
    int m_nTsumeResult;
    std::uint8_t m_nTsumeLock;           // the three fields above while a node takes the mate result over
    mutable std::uint8_t m_nProgressLock = 0;
    SProgress m_Progress;                // under m_nProgressLock
    MessageReceiver* m_hNotifyWnd;       // receives WM_SEARCH_FINISH
    std::thread* m_pThread;              // the search thread, null when none; under m_EndLock
    int m_bSync;
    CSearchThread* m_pSearchThread[SEARCH_THREAD_MAX];
    int m_nMaxThreads;
    int m_nThreads;
    // The split bookkeeping lies on cache lines of its own: the fields above are read at every node.
    alignas(64) int m_nIdleThreads;
    std::uint8_t m_nIdleLock;
    CSearchData m_SearchData[SEARCH_DATA_NUM];
    int m_nSearchDataUsed;               // records in use (split-point allocation)
    std::uint8_t m_nSearchDataLock;
    alignas(64) std::int64_t m_nStartCount;
    std::int64_t m_nFrequency;
    std::uint8_t m_nClockLock;
    double m_dSearchTime;
    // 120 while a predicted search runs; both are set by Start while the predicted search may run on, so
    // that an adopted one keeps to the real clock from then on.
    std::atomic<int> m_nPonderExtra;
    std::atomic<double> m_dPonderElapsed;
    // The stop flag of the caller of a search in its own thread (Start with bSync), set by that caller
    // around its Start; null otherwise.
    std::atomic<const std::atomic<bool>*> m_pSyncRunStop{nullptr};

private:
    void StopLocked();
    // The end of a search as it will be reported, under m_ReportLock: still searching, adopted by a Start
    // while searching (it posts when it ends), ended as a predicted search holding its result for the next
    // Start, or reported (posted, or nothing to post).
    enum EReport { REPORT_SEARCHING, REPORT_ADOPTED, REPORT_HELD, REPORT_DONE };
    // Start of the position a predicted search is on: adopts it without waiting. True when Start is done
    // (the search posts when it ends, or its held result was posted now); false when it ended without one.
    bool AdoptPredicted(int bSync);
    void LogPonderContinued();
    // On the search thread at its end: whether it posts its code; a predicted search holds it instead.
    bool DecideReport(int nCode);
    // A search in the calling thread (Start with bSync) is registered while it runs, so that Stop and
    // WaitForEndThread from other threads can wait for it.
    void BeginSyncRun();
    void EndSyncRun();
    bool IsSyncRunOfThisThread();

    // Serialises Stop with Start's preparation: a stop never clears the request of a search started while
    // it waits, and a search is never started half-way through a stop.
    std::mutex m_StopLock;
    // The end of a search: the search thread's object, who joins it, the search in a caller's thread.
    std::mutex m_EndLock;
    std::condition_variable m_EndSignal;
    std::mutex m_ReportLock;
    EReport m_nReport = REPORT_DONE;
    bool m_bJoining = false;
    bool m_bSyncRun = false;
    std::thread::id m_SyncThreadId;

    CSST m_PVStore[SEARCH_PV_MAX];
    CSST m_TsumePVStore[SEARCH_PV_MAX];
    CSST m_AnalyzePVStore[SEARCH_PV_MAX];
    std::int64_t (*m_pfnCounter)();
};

extern CSearch* g_pSearch;
