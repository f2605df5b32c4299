#include "search/search_request.h"

#include <algorithm>

#include "search/engine_data.h"

namespace {

std::vector<CSST> ToVector(const CSSTBase& list)
{
    return std::vector<CSST>(list.m_pSST, list.m_pSST + std::max(list.m_nSize, 0));
}

// The controller's result fields; read only while no search thread writes them (on the search thread
// before it posts, or after it was joined).
CSearchResult ReadResult(CSearch& search, int nCode)
{
    CSearchResult r;
    r.m_nResult = nCode;
    r.m_sstBest = search.m_sstBest;
    r.m_sstExpected = search.m_sstExpected;
    r.m_PV = ToVector(search.m_PV);
    r.m_TsumePV = ToVector(search.m_TsumePV);
    r.m_strComment = search.m_strComment;
    r.m_bBookMove = search.m_bBookMove;
    r.m_bOnlyMove = search.m_bOnlyMove;
    r.m_nTsumi = search.m_nTsumi;
    r.m_nTsumiLen = search.m_nTsumiLen;
    r.m_bGoodMove = search.m_bGoodMove;
    r.m_bStopped = search.IsStopped();
    r.m_bTsumero = search.m_bTsumero;
    r.m_bTsumeMismatch = search.m_bTsumeMismatch;
    r.m_pStrategy = search.m_pStrategy;
    r.m_sstAnalyze = search.m_sstAnalyze;
    r.m_AnalyzePV = ToVector(search.m_AnalyzePV);
    r.m_strAnalyzeComment = search.m_strAnalyzeComment;
    r.m_nIteration = search.m_nIteration;
    r.m_nTsumeIteration = search.m_nTsumeIteration;
    // Every share's counters are merged into its root record when its split point ends.
    const CSearchData& normal = search.m_SearchData[0];
    const CSearchData& mate = search.m_SearchData[1];
    r.m_nNodes = normal.m_nNode + normal.m_nTsumeNode;
    r.m_nMateNodes = mate.m_nNode + mate.m_nTsumeNode;
    r.m_nLeaves = normal.m_nLeaf + normal.m_nTsumeLeaf;
    r.m_nMateLeaves = mate.m_nLeaf + mate.m_nTsumeLeaf;
    r.m_nNps = search.m_nNps;
    r.m_dSeconds = search.m_dSearchTime;
    return r;
}

// The code a search ended with, as the search thread reports it: a stopped search has none.
int EndCode(CSearch& search)
{
    return search.IsStopped() ? SCORE_STOPPED : search.m_nResult;
}

}  // namespace

CSearchResult::CSearchResult()
    : m_nResult(SCORE_STOPPED), m_sstBest{}, m_sstExpected{}, m_bBookMove(0), m_bOnlyMove(0), m_nTsumi(-1),
      m_nTsumiLen(0), m_bGoodMove(0), m_bStopped(0), m_bTsumero(0), m_bTsumeMismatch(0), m_pStrategy(nullptr),
      m_sstAnalyze{}, m_nIteration(0), m_nTsumeIteration(0), m_nNodes(0), m_nMateNodes(0), m_nLeaves(0), m_nMateLeaves(0), m_nNps(0), m_dSeconds(0)
{
    m_sstBest.Clear();
    m_sstExpected.Clear();
    m_sstAnalyze.Clear();
}

CSearchDoor::CSearchDoor(CSearch& search, MessageReceiver* pReceiver) : m_Search(search), m_pReceiver(pReceiver)
{
    for (CSST& sst : m_PredictedStore)
        sst.Clear();
}

CSearchDoor::~CSearchDoor()
{
    if (m_Search.m_hNotifyWnd == this) {
        m_Search.Stop();
        m_Search.m_hNotifyWnd = nullptr;
    }
    for (const CSST& sst : m_PredictedStore)
        if (m_Search.m_pPredictedMove == &sst)
            m_Search.m_pPredictedMove = nullptr;
}

void CSearchDoor::Start(const CSearchRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(m_ResultLock);
        m_Result.reset();
    }
    Prepare(request);
    // The running search posts to the receiver it was started with: another one is set only between
    // searches.
    if (m_Search.m_hNotifyWnd != this) {
        m_Search.Stop();
        m_Search.m_hNotifyWnd = this;
    }
    CallStart(request, 0);
}

CSearchResult CSearchDoor::Run(const CSearchRequest& request, const std::atomic<bool>* pStop)
{
    Prepare(request);
    m_Search.m_pSyncRunStop = pStop;
    CallStart(request, 1);
    m_Search.m_pSyncRunStop = nullptr;
    return ReadResult(m_Search, EndCode(m_Search));
}

void CSearchDoor::Stop()
{
    m_Search.Stop();
}

bool CSearchDoor::IsRunning() const
{
    return m_Search.m_bRunning.load() != 0;
}

bool CSearchDoor::TakeResult(CSearchResult& out)
{
    std::lock_guard<std::mutex> lock(m_ResultLock);
    if (!m_Result)
        return false;
    out = std::move(*m_Result);
    m_Result.reset();
    return true;
}

CSearchResult CSearchDoor::Wait()
{
    m_Search.WaitForEndThread();
    return ReadResult(m_Search, EndCode(m_Search));
}

void CSearchDoor::post(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_SEARCH_FINISH) {
        CSearchResult result = ReadResult(m_Search, static_cast<int>(lParam));
        std::lock_guard<std::mutex> lock(m_ResultLock);
        m_Result = std::move(result);
    }
    PostMessage(m_pReceiver.load(), nMsg, wParam, lParam);
}

// The settings Start does not take: the thread count and the strategy names. A running search reads
// them, so it is stopped first when they change; a predicted search with the same ones may be adopted.
void CSearchDoor::Prepare(const CSearchRequest& request)
{
    CEngineData& engine = *g_pEngineData;
    const int nThreads =
        request.m_nThreads > 0 ? std::min(request.m_nThreads, m_Search.m_nMaxThreads) : m_Search.m_nMaxThreads;
    if (nThreads == m_Search.m_nThreads && request.m_strForm[0] == engine.m_strForm[0] &&
        request.m_strForm[1] == engine.m_strForm[1])
        return;
    if (m_Search.m_bRunning.load())
        m_Search.Stop();
    m_Search.m_nThreads = nThreads;
    engine.m_strForm[0] = request.m_strForm[0];
    engine.m_strForm[1] = request.m_strForm[1];
}

void CSearchDoor::CallStart(const CSearchRequest& request, int bSync)
{
    CSST* pPredicted = nullptr;
    if (request.m_PredictedMove) {
        m_nPredictedSlot ^= 1;
        pPredicted = &m_PredictedStore[m_nPredictedSlot];
        *pPredicted = *request.m_PredictedMove;
    }
    // Start reads the history before it returns; the search keeps copies of what it needs.
    std::vector<CSST> store = request.m_Record;
    CSSTBase record(store.data(), static_cast<int>(store.size()));
    record.m_nSize = record.m_nMaxSize;
    const CBoard* pStart = request.m_StartBoard ? &*request.m_StartBoard : nullptr;
    const CSST* pAnalyze = request.m_AnalyzeMove ? &*request.m_AnalyzeMove : nullptr;
    m_Search.m_dClockCap = request.m_dMaxSeconds;
    m_Search.Start(request.m_nKind, &request.m_Board, request.m_nLevel, request.m_dSeconds, 0, 0,
                   request.m_bUseBook, request.m_bBookSearch, request.m_bRandom, request.m_bHint, request.m_nOwnTime,
                   request.m_nEnemyTime, request.m_bPredicted, pPredicted, request.m_bSennichiteSel, pAnalyze,
                   pStart, pStart != nullptr ? &record : nullptr, record.m_nSize, request.m_bNyuugyoku, bSync);
}
