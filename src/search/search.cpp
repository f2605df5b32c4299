// The search controller's construction and destruction, its clock, the records of the search nodes and
// threads, and the search thread's start, stop and end.
#include "search/search.h"

#include "platform/message.h"
#include "platform/system_info.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

#include <cstdio>
#include <system_error>

CSearch* g_pSearch = nullptr;

namespace {

void LogFormat(COLORREF colour, int nLevel, const char* format, long long nValue)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, nValue);
    OutputLog(line, colour, nLevel);
}

// Joins a worker and deletes its object. A thread cannot join itself: it is then let go (detached)
// so that its object can still be freed, and the failure is logged. 1 when the thread was joined.
int JoinAndDelete(std::thread*& pThread, const char* failureLine)
{
    if (pThread == nullptr)
        return 0;
    int bJoined = 0;
    try {
        if (pThread->joinable()) {
            if (pThread->get_id() == std::this_thread::get_id())
                throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
            pThread->join();
        }
        bJoined = 1;
    } catch (const std::system_error&) {
        OutputLog(failureLine, 0x000080, 0);
        if (pThread->joinable())
            pThread->detach();
    }
    delete pThread;
    pThread = nullptr;
    return bJoined;
}

int EffectiveThreadCount()
{
    const int n = g_pSetting != nullptr ? g_pSetting->m_nSearchThreads : 1;
    return n < 1 ? 1 : (n > SEARCH_THREAD_MAX ? SEARCH_THREAD_MAX : n);
}

}  // namespace

// ---- Search-node records

CSearchData::CSearchData()
    : m_Board{}, m_bInUse(0), m_bBusy(0), m_nIndex(0), m_nBestScore(0), m_sstBestMove{}, m_pParent(nullptr),
      m_bAborted(0), m_nClockStart(0), m_nClockFrequency(QueryPerformanceFrequency()), m_nClockLock(0),
      m_Path{}, m_Split{}
{
    m_sstBestMove.Clear();
    Reset();
    StartClock();
}

void CSearchData::Reset()
{
    m_bTsume = 0;
    std::atomic_ref<std::int64_t>(m_nLeaf).store(0, std::memory_order_relaxed);
    m_nNode = 0;
    std::atomic_ref<std::int64_t>(m_nTsumeLeaf).store(0, std::memory_order_relaxed);
    m_nTsumeNode = 0;
    m_nTsumeNodeTotal = 0;
    m_nLeafPlySum = 0;
    m_nMaxPly = 0;
    m_nHashHit = 0;
    m_nTsumeCall = 0;
    m_nTsumeFound = 0;
    m_nSplit = 0;
    m_nHashMoveCount = 0;
    m_nHashNodeCount = 0;
    m_nNoHashMoveCount = 0;
    m_nNoHashNodeCount = 0;
    m_nBestScore = 0;
    m_bThreat = 0;
    m_nTsumeNodeBase = 0;
    m_bAborted.exchange(0);
    m_dTsumeSeconds = 0;
}

void CSearchData::StartClock()
{
    SpinLock(&m_nClockLock);
    m_nClockStart = QueryPerformanceCounter();
    SpinUnlock(&m_nClockLock);
}

double CSearchData::GetClockSeconds()
{
    SpinLock(&m_nClockLock);
    const double seconds =
        static_cast<double>(QueryPerformanceCounter() - m_nClockStart) / static_cast<double>(m_nClockFrequency);
    SpinUnlock(&m_nClockLock);
    return seconds;
}

// ---- Thread records

CSearchThread::CSearchThread(CSearch* pSearch, int nThreadID)
    : m_pSearch(pSearch), m_pSearchData(nullptr), m_nNodeCount(0), m_nThreadID(nThreadID), m_pThread(nullptr),
      m_bBusy(0), m_bExit(0), m_bRunning(0)
{
}

CSearchThread::~CSearchThread()
{
    Stop();
    // A worker that ended on its own is still joined before its record goes.
    WaitForEndThread();
}

int CSearchThread::Stop()
{
    if (!m_bRunning.load())
        return 0;
    m_bExit.exchange(1);
    const int nResult = WaitForEndThread();
    m_bRunning.exchange(0);
    return nResult;
}

int CSearchThread::WaitForEndThread()
{
    return JoinAndDelete(m_pThread, "■■■ スレッド終了時にエラー: CSearchThread::WaitForEndThread() - 2 \r\n");
}

int GetSearchThreadCore(int nThreadID, int nProcessors, int nStartCore)
{
    const int p = nProcessors < 1 ? 1 : nProcessors;
    const int i = nThreadID;
    const int s = nStartCore < 0 ? 0 : nStartCore;
    int nCore;
    if (i == 0)
        nCore = s;  // the search thread itself runs on START_CORE
    else if (s == 0)
        nCore = 2 * i < p ? 2 * i : 2 * (i - p / 2) + 1;
    else
        nCore = s + 2 * i < p ? s + 2 * i : (s + 2 * i) % p + 1;
    // The rules can name a core past the last one (few processors, a large START_CORE): wrap it.
    return ((nCore % p) + p) % p;
}

// ---- Controller

CSearch::CSearch()
    : m_nOwnTime(0), m_nEnemyTime(0), m_bPredicted(0), m_pPredictedMove(nullptr), m_nMaxIteration(0),
      m_nTsumeMaxIteration(0), m_dTimeLimit(0), m_dTimeLimitMax(0), m_dTsumeTimeLimit(0), m_bTimeCheck(0),
      m_bTimeExtend(0), m_nMinLeaf(0), m_pBookNode(nullptr), m_bTimeOut(0), m_bAbort(0), m_nResult(0), m_bBookMove(0),
      m_bOnlyMove(0), m_nTsumi(-1), m_nTsumiLen(0), m_bGoodMove(0), m_bStopped(0), m_nNps(0), m_bTsumero(0),
      m_bTsumeMismatch(0), m_pStrategy(nullptr), m_nIteration(0), m_nTsumeIteration(0), m_nPercent(-1),
      m_bTreeRecord(0), m_bHint(0), m_bAnalyze(0), m_bStopRequest(0), m_bRunning(0), m_bTsumeThread(0),
      m_bTsumeThreadDone(0), m_nTsumeResult(0), m_nTsumeLock(0), m_hNotifyWnd(nullptr), m_pThread(nullptr),
      m_bSync(0), m_pSearchThread{}, m_nMaxThreads(1), m_nThreads(1), m_nIdleThreads(0), m_nIdleLock(0),
      m_nSearchDataUsed(2), m_nSearchDataLock(0), m_nStartCount(0), m_nFrequency(1), m_nClockLock(0),
      m_dSearchTime(0), m_nPonderExtra(0), m_dPonderElapsed(0), m_pfnCounter(&QueryPerformanceCounter)
{
    m_PV.Bind(m_PVStore, SEARCH_PV_MAX);
    m_TsumePV.Bind(m_TsumePVStore, SEARCH_PV_MAX);
    m_AnalyzePV.Bind(m_AnalyzePVStore, SEARCH_PV_MAX);
    for (CSST* pSST : {&m_sstAvoid, &m_sstBest, &m_sstExpected, &m_sstRootBest, &m_sstRootMove, &m_sstAnalyze})
        pSST->Clear();

    SpinLock(&m_nClockLock);
    m_nFrequency = QueryPerformanceFrequency();
    m_nStartCount = m_pfnCounter();
    SpinUnlock(&m_nClockLock);

    LogFormat(0x000000, 5, "CSearchDataサイズ:%lldB\r\n", static_cast<long long>(sizeof(CSearchData)));
    for (int i = 0; i < SEARCH_DATA_NUM; i++)
        m_SearchData[i].m_nIndex = i;

    m_nMaxThreads = EffectiveThreadCount();
    LogFormat(0x000000, 5, "最大スレッド数:%lld\r\n", m_nMaxThreads);
    for (int i = 0; i < m_nMaxThreads; i++)
        m_pSearchThread[i] = new CSearchThread(this, i);
    m_nThreads = m_nMaxThreads;
    m_nIdleThreads = m_nThreads - 1;
}

CSearch::~CSearch()
{
    Stop();
    for (CSearchThread*& pThread : m_pSearchThread) {
        delete pThread;
        pThread = nullptr;
    }
}

void CSearch::PublishProgress(int bTsume)
{
    SProgress progress;
    progress.sstRootMove = m_sstRootMove;
    progress.nPercent = m_nPercent;
    progress.nIteration = bTsume ? m_nTsumeIteration : m_nIteration;
    progress.nMaxIteration = bTsume ? m_nTsumeMaxIteration : m_nMaxIteration;
    progress.bTsume = bTsume;
    SpinLock(&m_nProgressLock);
    m_Progress = progress;
    SpinUnlock(&m_nProgressLock);
}

CSearch::SProgress CSearch::GetProgress() const
{
    SpinLock(&m_nProgressLock);
    const SProgress progress = m_Progress;
    SpinUnlock(&m_nProgressLock);
    return progress;
}

void CSearch::Stop()
{
    // The search runs below this very call (a stop from inside it): it ends when it sees the request, and
    // its own end clears it.
    if (IsSyncRunOfThisThread()) {
        m_bStopRequest.exchange(1);
        return;
    }
    // Asked before the lock is taken: a Start that holds it while it waits for a predicted search to end
    // (or prepares a new one) sees the request, so this stop is never held up by a search that runs on.
    m_bStopRequest.exchange(1);
    std::lock_guard<std::mutex> lock(m_StopLock);
    StopLocked();
}

void CSearch::StopLocked()
{
    // A thread object left from a search that has just ended is joined too: the search thread clears
    // m_bRunning a moment before it returns. The additional threads are stopped by the search itself
    // when it ends, never from here: a worker taken away while the search runs would leave a split point
    // waiting for its share, and two threads would join it.
    m_bStopRequest.exchange(1);
    WaitForEndThread();
    m_bRunning.exchange(0);
    m_bStopRequest.exchange(0);
}

void CSearch::WaitForEndThread()
{
    std::unique_lock<std::mutex> lock(m_EndLock);
    for (;;) {
        if (m_pThread != nullptr) {
            // This caller joins; any other waits until it is done.
            std::thread* pThread = m_pThread;
            m_pThread = nullptr;
            m_bJoining = true;
            lock.unlock();
            JoinAndDelete(pThread, "■■■ スレッド終了時にエラー: CSearchThread::WaitForEndThread() \r\n");
            lock.lock();
            m_bJoining = false;
            m_EndSignal.notify_all();
        } else if (m_bJoining || (m_bSyncRun && m_SyncThreadId != std::this_thread::get_id())) {
            m_EndSignal.wait(lock);
        } else {
            return;
        }
    }
}

void CSearch::BeginSyncRun()
{
    std::lock_guard<std::mutex> lock(m_EndLock);
    m_bSyncRun = true;
    m_SyncThreadId = std::this_thread::get_id();
}

void CSearch::EndSyncRun()
{
    std::lock_guard<std::mutex> lock(m_EndLock);
    m_bSyncRun = false;
    m_SyncThreadId = std::thread::id();
    m_EndSignal.notify_all();
}

bool CSearch::IsSyncRunOfThisThread()
{
    std::lock_guard<std::mutex> lock(m_EndLock);
    return m_bSyncRun && m_SyncThreadId == std::this_thread::get_id();
}

void CSearch::StartSearchThread(SearchBody body)
{
    // The object of the previous search thread is joined before its pointer is reused.
    WaitForEndThread();
    const int nProcessors = g_pSetting != nullptr ? g_pSetting->m_nProcessors : GetSystemFacts().nLogicalProcessors;
    const int nStartCore = g_pSetting != nullptr ? g_pSetting->m_nStartCore : 0;
    const int nCore = GetSearchThreadCore(0, nProcessors, nStartCore);
    auto* pThread = new std::thread([this, nCore, body = std::move(body)] {
        LowerCurrentThreadPriority();
        PinCurrentThreadToCore(nCore);
        SearchThread(body);
    });
    std::lock_guard<std::mutex> lock(m_EndLock);
    m_pThread = pThread;
}

int CSearch::SearchThread(const SearchBody& body)
{
    OutputLog("■■■■ 探索スレッド開始 ■■■■\r\n", 0x800000, 4);
    m_nResult = body(*this);
    m_dSearchTime = GetElapsed();

    int nCode = m_nResult;
    if (m_bStopRequest.load()) {
        m_bRunning.exchange(0);
        m_bStopRequest.exchange(0);
        MarkStopped();
        nCode = SCORE_STOPPED;
    }
    // The thread that runs the search is the only one that starts and stops its additional threads.
    for (CSearchThread* pThread : m_pSearchThread)
        if (pThread != nullptr && pThread->m_bRunning.load())
            pThread->Stop();

    // The report is decided at one moment, against an adopting Start: either this thread posts, or it
    // holds the result of a predicted search for the next Start, never both and never neither.
    if (m_fnReportHook)
        m_fnReportHook(REPORT_HOOK_BEFORE);
    const bool bPost = DecideReport(nCode);
    if (m_fnReportHook)
        m_fnReportHook(REPORT_HOOK_AFTER);
    if (bPost)
        PostMessage(m_hNotifyWnd, WM_SEARCH_FINISH, 0, nCode);
    m_bRunning.exchange(0);
    return 0;
}

// ---- Clock

double CSearch::GetElapsed()
{
    SpinLock(&m_nClockLock);
    const std::int64_t nNow = m_pfnCounter();
    const double elapsed = static_cast<double>(nNow - m_nStartCount) / static_cast<double>(m_nFrequency);
    SpinUnlock(&m_nClockLock);
    return elapsed;
}

void CSearch::RestartClock()
{
    SpinLock(&m_nClockLock);
    m_nStartCount = m_pfnCounter();
    SpinUnlock(&m_nClockLock);
}

void CSearch::SetClock(std::int64_t (*pfnCounter)(), std::int64_t nFrequency)
{
    SpinLock(&m_nClockLock);
    m_pfnCounter = pfnCounter != nullptr ? pfnCounter : &QueryPerformanceCounter;
    m_nFrequency = pfnCounter != nullptr && nFrequency > 0 ? nFrequency : QueryPerformanceFrequency();
    m_nStartCount = m_pfnCounter();
    SpinUnlock(&m_nClockLock);
}
