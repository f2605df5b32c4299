// Starting a search: a predicted search adopted or stopped, the engine state prepared (root position,
// tables, game history, the move to avoid), the search-node records reset, and the search thread run,
// which starts the additional threads, thinks, and reports the result by WM_SEARCH_FINISH.
#include "platform/message.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "search/tree_feed.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdio>

namespace {

bool IsPostable(int nResult)
{
    return nResult == RESULT_MOVE || nResult == RESULT_NO_MOVE || nResult == RESULT_ALL_LOSE;
}

bool IsSamePosition(const CBoard& a, const CBoard& b)
{
    return a.m_nSide == b.m_nSide && a.m_nHash == b.m_nHash && a.MochigomaPack == b.MochigomaPack;
}

// The body of the search thread: the additional threads, the search-tree window held still, Think.
int ThinkBody(CSearch& search)
{
    for (int i = 1; i < search.m_nThreads && i < SEARCH_THREAD_MAX; i++)
        if (search.m_pSearchThread[i] != nullptr)
            search.m_pSearchThread[i]->Start();
    TreeLockRedraw();
    int nResult = search.Think();
    TreeUnlockRedraw();
    // A search that claims a move but has none would leave its caller waiting for a message that never
    // comes: it is reported as having no move instead.
    if (nResult == RESULT_MOVE && !search.m_sstBest.IsMove()) {
        OutputLog("■■ SearchThread()エラー : m_sstBestが無効 ■■\r\n", 0x000080, 0);
        nResult = RESULT_NO_MOVE;
    }
    return nResult;
}

}  // namespace

void CSearch::SetInitialRecord(const CBoard* pStartBoard, const CSSTBase* pRecord, int nCount)
{
    g_pEngineData->SetInitialRecord(pStartBoard, pRecord, nCount);
}

void CSearch::FindAvoidMove(CSST& out, const CSSTBase* pRecord)
{
    g_pEngineData->FindAvoidMove(out, pRecord);
}

void CSearch::Start(int nSearchKind, const CBoard* pBoard, int nLevel, double dSeconds, int /*nUnused1*/,
                    int /*nUnused2*/, int bUseBook, int bBookSearch, int bRandom, int bHint, int nOwnTime,
                    int nEnemyTime, int bPredicted, CSST* pPredictedMove, int bSennichiteSel, const CSST* pAnalyze,
                    const CBoard* pStartBoard, const CSSTBase* pRecord, int nRecordCount, int bNyuugyoku, int bSync)
{
    CEngineData& engine = *g_pEngineData;
    // Held until the search runs: a stop from another thread waits for the new search to be there and
    // then stops it, or comes before and finds nothing.
    std::unique_lock<std::mutex> stopLock(m_StopLock);

    // 1.-2.
    if (bPredicted)
        OutputLog("+++ Start::START(予測読み)\r\n", 0x800000, 5);
    m_nPonderExtra = bPredicted ? 120 : 0;
    m_dPonderElapsed = 0;
    const bool bSame = IsSamePosition(*pBoard, engine.m_Board);

    // 3.-4. A predicted search of this position is adopted: its time and result are this Start's. The
    // caller never waits for it (the window's thread would freeze until it ends), except a caller that
    // searches in its own thread and reads the result when Start returns.
    if (bSame && m_bPredicted.load()) {
        if (bSync && m_bRunning.load()) {
            LogPonderContinued();
            WaitForEndThread();
        }
        if (AdoptPredicted(bSync))
            return;
    }
    // A running search that is not adopted is stopped; a finished predicted one is dropped.
    if (m_bRunning.load()) {
        if (!m_bPredicted) {
            OutputLog("■予測読みでもなく、何らかの思考中 .... 現在の思考を停止して、思考を開始\r\n", 0x006400, 4);
        } else {
            OutputLog("■予測読み中 .... 予測読みを停止して、思考を開始\r\n", 0x006400, 4);
        }
        StopLocked();
    }
    m_bPredicted = 0;
    // The thread of the search before (ended, or just stopped) is joined before anything is reset.
    WaitForEndThread();

    // 5.-6. New search.
    m_bRunning.exchange(1);
    {
        std::lock_guard<std::mutex> reportLock(m_ReportLock);
        m_nReport = REPORT_SEARCHING;
    }
    RestartClock();
    m_bHint = bHint;
    m_sstAnalyze.Clear();
    m_sstAnalyze.m_nScore = 0;
    m_sstAnalyze.m_nResultScore = 0;
    m_bAnalyze = 0;
    if (pAnalyze != nullptr) {
        m_bAnalyze = 1;
        m_sstAnalyze = *pAnalyze;
    }

    // 7.-8. Engine state.
    engine.m_nRootSide = pBoard->m_nSide;
    engine.m_Board = *pBoard;
    engine.m_Board.CalcProgress(1);
    engine.m_nLevel = nLevel;
    engine.m_dSeconds = dSeconds;
    engine.m_bUseBook = bUseBook;
    engine.m_bBookSearch = bBookSearch;
    engine.m_bRandom = bRandom;
    engine.m_bSennichiteSel = bSennichiteSel;
    engine.m_bNyuugyoku = bNyuugyoku;
    engine.m_nSearchKind = nSearchKind;
    engine.m_bTsumeSearch = nSearchKind == SEARCH_TSUME ? 1 : 0;
    m_nOwnTime = nOwnTime;
    m_nEnemyTime = nEnemyTime;
    m_bPredicted = bPredicted;
    m_pPredictedMove = pPredictedMove;

    // 9.-12. Tables and the game history.
    engine.ClearForSearch(nLevel, nSearchKind, m_bAnalyze);
    SetInitialRecord(pStartBoard, pRecord, nRecordCount);
    m_sstAvoid.Clear();
    FindAvoidMove(m_sstAvoid, pRecord);

    // 13. Search-node records: all free, the two roots prepared.
    for (CSearchData& data : m_SearchData) {
        data.m_bInUse.exchange(0);
        data.m_bBusy.exchange(0);
        data.m_hDoneEvent.Reset();
    }
    for (int i = 0; i < 2; i++) {
        CSearchData& root = m_SearchData[i];
        root.Reset();
        root.m_pParent = nullptr;
        root.m_bInUse.exchange(1);
        root.m_Board = engine.m_Board;
    }
    SpinLock(&m_nSearchDataLock);
    m_nSearchDataUsed = 2;
    SpinUnlock(&m_nSearchDataLock);

    // 14. Run.
    m_bSync = bSync;
    if (!bSync) {
        StartSearchThread(&ThinkBody);
        return;
    }
    // In the calling thread: registered first, so that a stop from another thread, let in when the lock
    // goes, waits for this search to return.
    BeginSyncRun();
    // A caller's stop raised before this point found no search to stop: it is taken here. One raised
    // later finds this search registered.
    if (const std::atomic<bool>* pStop = m_pSyncRunStop.load(); pStop != nullptr && pStop->load())
        m_bStopRequest.exchange(1);
    stopLock.unlock();
    struct SyncRunEnd {
        CSearch* pSearch;
        ~SyncRunEnd() { pSearch->EndSyncRun(); }
    } end{this};
    SearchThread(&ThinkBody);
}

void CSearch::LogPonderContinued()
{
    OutputLog("■予測読み中 .... 予測読みを継続\r\n", 0x006400, 4);
    const double dElapsed = GetElapsed();
    char line[96];
    std::snprintf(line, sizeof(line), "ここまでの処理時間：%.2f秒\r\n", dElapsed);
    OutputLog(line, 0x808000, 4);
    // At 30 seconds a move the adopted search's limit counts from now; elsewhere from its own start.
    if (g_pEngineData->m_nLevel == LEVEL_30SEC)
        m_dPonderElapsed = dElapsed;
}

bool CSearch::AdoptPredicted(int bSync)
{
    std::unique_lock<std::mutex> lock(m_ReportLock);
    if (m_nReport == REPORT_SEARCHING) {
        // Still searching: it goes on as this Start's search and posts when it ends.
        LogPonderContinued();
        m_bPredicted = 0;
        m_nReport = REPORT_ADOPTED;
        return true;
    }
    if (m_nReport != REPORT_HELD)
        return false;  // it ended without a result (stopped): searched again
    // It has ended (or is just ending) holding its result: posted here, once.
    m_bPredicted = 0;
    m_nReport = REPORT_DONE;
    const int nResult = m_nResult;
    lock.unlock();
    OutputLog("■予測読み結果を採用\r\n", 0x006400, 4);
    if (!bSync) {
        OutputLog("+++ Start::PostMessage START\r\n", 0x800000, 5);
        PostMessage(m_hNotifyWnd, WM_SEARCH_FINISH, 0, nResult);
        OutputLog("+++ Start::PostMessage END\r\n", 0x800000, 5);
    }
    return true;
}

bool CSearch::DecideReport(int nCode)
{
    std::lock_guard<std::mutex> lock(m_ReportLock);
    const bool bAdopted = m_nReport == REPORT_ADOPTED;
    m_nReport = REPORT_DONE;
    if (!IsPostable(nCode)) {
        OutputLog("■■ 探索を停止 ■■\r\n", 0x000080, 0);
        return false;
    }
    if (nCode == RESULT_MOVE && !m_sstBest.IsMove()) {
        OutputLog("■■ SearchThread()エラー : m_sstBestが無効 ■■\r\n", 0x000080, 0);
        return false;
    }
    if (m_bPredicted) {
        OutputLog(nCode == RESULT_MOVE ? "■予測読み終了 -> 保存して終了\r\n"
                                       : "■予測読み終了(手がないので負け) -> 保存して終了\r\n",
                  0x006400, 4);
        m_nReport = REPORT_HELD;
        return false;
    }
    if (bAdopted)
        OutputLog("■予測読み結果を採用\r\n", 0x006400, 4);
    return !m_bSync;
}
