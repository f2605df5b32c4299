// Split points (young brothers wait): after a node's first move did not cut, its remaining moves are
// shared between the node's own thread and every idle additional thread. Each share runs the node's
// move loop on a search-node record of its own (a copy of the node's position, its own window and
// statistics) and draws from the node's one generator. The shares are merged into the node's record
// when all are done. A share that cuts off marks the split point and everything below it aborted.
#include "search/alphabeta.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdio>

namespace {

constexpr COLORREF kErrorColour = 0x000080;
constexpr int kRecordMargin = 8;  // records kept free for nested splits

// Claims up to nWanted idle thread records (never the caller's) under the idle lock; the caller has
// already zeroed the idle count. Only a worker that runs, or the search thread while it waits in its own
// loop, can be claimed: a record whose worker never started would take a share and never do it.
int ClaimIdleThreads(CSearch* pSearch, CSearchThread* pSelf, int nWanted, CSearchThread** ppSlots)
{
    int nFound = 0;
    for (int i = pSearch->m_nThreads - 1; i >= 0 && nFound < nWanted; i--) {
        CSearchThread* p = i < SEARCH_THREAD_MAX ? pSearch->m_pSearchThread[i] : nullptr;
        if (p == nullptr || p == pSelf || (i > 0 && !p->m_bRunning.load()))
            continue;
        if (p->m_bBusy.load() == 0 && p->m_bBusy.exchange(1) == 0)
            ppSlots[nFound++] = p;
    }
    return nFound;
}

// Whether a thread record other than the caller's reads idle. A plain look at the busy flags, no claim:
// a split whose look finds none is not worth the locks.
bool AnyOtherThreadIdle(CSearch* pSearch, const CSearchThread* pSelf)
{
    for (int i = 0; i < pSearch->m_nThreads && i < SEARCH_THREAD_MAX; i++) {
        const CSearchThread* p = pSearch->m_pSearchThread[i];
        if (p != nullptr && p != pSelf && p->m_bBusy.load(std::memory_order_relaxed) == 0)
            return true;
    }
    return false;
}

// Gives claimed threads back to the idle pool (a split that could not get its records).
void ReleaseThreads(CSearch* pSearch, CSearchThread** ppSlots, int nCount)
{
    SpinLock(&pSearch->m_nIdleLock);
    for (int i = 0; i < nCount; i++) {
        ppSlots[i]->m_bBusy.exchange(0);
        pSearch->m_nIdleThreads++;
    }
    SpinUnlock(&pSearch->m_nIdleLock);
}

void ReleaseRecords(CSearch* pSearch, CSearchData** ppRecords, int nCount)
{
    SpinLock(&pSearch->m_nSearchDataLock);
    for (int i = 0; i < nCount; i++) {
        ppRecords[i]->m_bInUse.exchange(0);
        pSearch->m_nSearchDataUsed--;
    }
    SpinUnlock(&pSearch->m_nSearchDataLock);
}

// Takes nCount free records (lowest index first) for the shares of pMaster and resets the master's abort
// flag, all under the record lock: an abort of the master's own split point that runs at the same time
// either is seen here (the master starts aborted) or finds the new records linked to the master.
// False, with nothing taken, when the records run out.
bool AllocateRecords(CSearch* pSearch, CSearchData* pMaster, int nCount, CSearchData** ppRecords)
{
    SpinLock(&pSearch->m_nSearchDataLock);
    int nTaken = 0;
    for (int i = 0; i < SEARCH_DATA_NUM && nTaken < nCount; i++) {
        CSearchData& data = pSearch->m_SearchData[i];
        if (data.m_bInUse.load() != 0)
            continue;
        data.m_bInUse.exchange(1);
        data.m_bBusy.exchange(1);
        data.m_pParent = pMaster;
        pSearch->m_nSearchDataUsed++;
        ppRecords[nTaken++] = &data;
    }
    const bool bOk = nTaken == nCount;
    if (bOk) {
        CSearchData* pParent = pMaster->m_pParent;
        pMaster->m_bAborted.exchange(pParent != nullptr && pParent->m_bAborted.load() ? 1 : 0);
    }
    SpinUnlock(&pSearch->m_nSearchDataLock);
    if (!bOk)
        ReleaseRecords(pSearch, ppRecords, nTaken);
    return bOk;
}

}  // namespace

// Runs the node's move loop for one share on its record; the result goes to the record's best score.
void RunSplitShare(CSearchThread* pThread, CSearchData* pData)
{
    CSplitWork& w = pData->m_Split;
    pData->m_nBestScore = SearchMoves(pThread, &pData->m_Board, 1, 1, w.m_pGen, nullptr, w.m_pLastSST,
                                      &w.m_nAlphaScore, &w.m_nBetaScore, w.m_nRestPoint, w.m_nExtPoint, w.m_nPly,
                                      w.m_pKillers, w.m_bFirstRootMove, w.m_bPvNode, &pData->m_bThreat,
                                      w.m_bThreatCheck, w.m_bNoTree, w.m_nMovesDone, w.m_hTreeItem,
                                      w.m_bCheckBoard, w.m_nFirstScore, &pData->m_sstBestMove, w.m_nEvalOffset);
}

void HandOutSplit(CSearchThread* pThread, const CSplitWork& work, CSearchData* pData, CSearchData* pMaster,
                  int bInline)
{
    pThread->m_pSearchData = pData;
    pData->Reset();
    pData->m_sstBestMove = pMaster->m_sstBestMove;
    pData->m_bThreat = pMaster->m_bThreat;
    pData->m_nTsumeNodeTotal = pMaster->m_nTsumeNodeTotal;
    pData->m_nTsumeNodeBase = pMaster->m_nTsumeNodeTotal;
    if (pData->m_pParent != pMaster)  // normally linked already, under the record lock, at allocation
        pData->m_pParent = pMaster;
    for (int i = 0; i < SEARCH_PATH_NUM; i++)
        pData->m_Path[i] = pMaster->m_Path[i];
    pData->m_Split = work;
    pData->m_Split.m_nZero = 0;
    pData->m_Split.m_nMovesDone = 1;

    if (bInline)
        RunSplitShare(pThread, pData);
    else
        pThread->m_hWorkEvent.Set();  // releases everything written above to the worker
}

void MergeSearchResult(CSearchData* pMaster, CSearchData* pShare)
{
    for (const int nSentinel : {SCORE_STOPPED, SCORE_TIMEOUT, SCORE_ABORT}) {
        if (pMaster->m_nBestScore == nSentinel || pShare->m_nBestScore == nSentinel) {
            pMaster->m_nBestScore = nSentinel;
            return;
        }
    }
    CSearchData::AddLeaves(pMaster->m_nLeaf, pShare->m_nLeaf);
    pMaster->m_nNode += pShare->m_nNode;
    CSearchData::AddLeaves(pMaster->m_nTsumeLeaf, pShare->m_nTsumeLeaf);
    pMaster->m_nTsumeNode += pShare->m_nTsumeNode;
    pMaster->m_nLeafPlySum += pShare->m_nLeafPlySum;
    pMaster->m_nHashHit += pShare->m_nHashHit;
    pMaster->m_nTsumeCall += pShare->m_nTsumeCall;
    pMaster->m_nTsumeFound += pShare->m_nTsumeFound;
    pMaster->m_nSplit += pShare->m_nSplit;
    pMaster->m_nHashMoveCount += pShare->m_nHashMoveCount;
    pMaster->m_nHashNodeCount += pShare->m_nHashNodeCount;
    pMaster->m_nNoHashMoveCount += pShare->m_nNoHashMoveCount;
    pMaster->m_nNoHashNodeCount += pShare->m_nNoHashNodeCount;
    pMaster->m_nTsumeNodeTotal += pShare->m_nTsumeNodeTotal - pShare->m_nTsumeNodeBase;
    if (pShare->m_nMaxPly > pMaster->m_nMaxPly)
        pMaster->m_nMaxPly = pShare->m_nMaxPly;
    pMaster->m_dTsumeSeconds += pShare->m_dTsumeSeconds;
    pMaster->m_bThreat = pMaster->m_bThreat || pShare->m_bThreat ? 1 : 0;
    const bool bFirstPlayer = pMaster->m_Board.m_nSide == 0;
    if (bFirstPlayer ? pShare->m_nBestScore > pMaster->m_nBestScore : pShare->m_nBestScore < pMaster->m_nBestScore) {
        pMaster->m_nBestScore = pShare->m_nBestScore;
        pMaster->m_sstBestMove = pShare->m_sstBestMove;
    }
}

void AbortSplitPoint(CSearchData* pData)
{
    // The 92 records lie side by side; a record's index leads back to the first one. Records are taken
    // lowest index first, so a share can sit below its master: every in-use record is looked at, not
    // only those after the aborted one.
    CSearchData* pRecords = pData - pData->m_nIndex;
    struct Local {
        static void Mark(CSearchData* pRecords, CSearchData* pRecord)
        {
            pRecord->m_bAborted.exchange(1);
            for (int i = 0; i < SEARCH_DATA_NUM; i++) {
                CSearchData* pChild = &pRecords[i];
                if (pChild->m_pParent == pRecord && pChild->m_bInUse.load() != 0 && pChild->m_bAborted.load() == 0)
                    Mark(pRecords, pChild);
            }
        }
    };
    CSearch* pSearch = g_pSearch;
    std::uint8_t* pLock = pSearch != nullptr && pRecords == pSearch->m_SearchData ? &pSearch->m_nSearchDataLock : nullptr;
    if (pLock != nullptr)
        SpinLock(pLock);
    Local::Mark(pRecords, pData);
    if (pLock != nullptr)
        SpinUnlock(pLock);
}

int TrySplit(CSearchThread* pThread, CBoard* pBoard, const CSplitWork& work, const CSST& sstBest, int* pThreat,
             int* pScore, CSST* pBestMove)
{
    CSearch* pSearch = pThread->m_pSearch;
    CSearchData* pMaster = pThread->m_pSearchData;

    // Most calls find every thread busy: that is seen on the threads' own flags, without the two locks.
    if (!AnyOtherThreadIdle(pSearch, pThread))
        return 0;

    SpinLock(&pSearch->m_nSearchDataLock);
    const int nUsed = pSearch->m_nSearchDataUsed;
    SpinUnlock(&pSearch->m_nSearchDataLock);

    // 1. Claim the idle threads, unless the free records run short.
    CSearchThread* slots[SEARCH_THREAD_MAX] = {};
    SpinLock(&pSearch->m_nIdleLock);
    int n = pSearch->m_nIdleThreads + 1;
    if (n <= 1 || SEARCH_DATA_NUM - nUsed <= n + kRecordMargin) {
        SpinUnlock(&pSearch->m_nIdleLock);
        return 0;
    }
    pSearch->m_nIdleThreads = 0;
    const int nFound = ClaimIdleThreads(pSearch, pThread, n - 1, slots);
    SpinUnlock(&pSearch->m_nIdleLock);
    if (nFound < n - 1) {
        char line[160];
        std::snprintf(line, sizeof(line), "[MT_ERR] 空きのSearchThreadが無い m_nThreadID:%d nThreads:%d t:%d\r\n",
                      pThread->m_nThreadID, n, nFound);
        OutputLog(line, kErrorColour, 0);
    }
    // A promised thread that was not there: the split goes on with the threads it has, or not at all.
    n = nFound + 1;
    if (n < 2) {
        char line[160];
        std::snprintf(line, sizeof(line), "[MT_ERR]空きスレッドが無い??? ThreadID:%d nThreads:%d\r\n",
                      pThread->m_nThreadID, n);
        OutputLog(line, kErrorColour, 0);
        return 0;
    }

    // 3. The caller's record becomes the master; one record for each share.
    CSearchData* records[SEARCH_THREAD_MAX] = {};
    if (!AllocateRecords(pSearch, pMaster, n, records)) {
        OutputLog("[MT_ERR] 空きのSearchDataが無い\r\n", kErrorColour, 0);
        ReleaseThreads(pSearch, slots, n - 1);
        return 0;  // the node searches its remaining moves alone
    }
    pMaster->m_nBestScore = work.m_nFirstScore;
    pMaster->m_sstBestMove = sstBest;
    pMaster->m_bThreat = *pThreat;
    pMaster->m_nSplit += n;
    for (int t = 0; t < n; t++)
        records[t]->m_Board = *pBoard;

    // 4. The other threads get their shares by event; this thread runs the last one itself.
    slots[n - 1] = pThread;
    for (int t = 0; t < n; t++)
        HandOutSplit(slots[t], work, records[t], pMaster, t == n - 1 ? 1 : 0);

    // 5. While the other shares finish, this thread is idle and may be hired by another split point.
    SpinLock(&pSearch->m_nIdleLock);
    pThread->m_bBusy.exchange(0);
    pSearch->m_nIdleThreads++;
    SpinUnlock(&pSearch->m_nIdleLock);
    pSearch->MT_Loop(pThread, records, n - 1);

    // 6. Merge and free the records.
    pThread->m_pSearchData = pMaster;
    for (int t = 0; t < n; t++)
        MergeSearchResult(pMaster, records[t]);
    ReleaseRecords(pSearch, records, n);

    // 7. The node's result.
    *pScore = pMaster->m_nBestScore;
    *pBestMove = pMaster->m_sstBestMove;
    *pThreat = pMaster->m_bThreat;
    return 1;
}
