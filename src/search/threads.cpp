// The additional search threads: their start, the worker loop that takes split-point shares and the
// parallel root mate search, and the wait of a split point's own thread for its other shares.
#include "platform/system_info.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

#include <cstdio>
#include <system_error>
#include <thread>

void RunSplitShare(CSearchThread* pThread, CSearchData* pData);  // split.cpp

namespace {

// One turn of an idle loop. The loop polls and never blocks: a short spin answers a hand-out at once,
// after it each turn gives the core up, so that on a machine with other work (or fewer cores than search
// threads) a thread holding a share is not kept waiting for the core by the idle ones.
inline void PauseTurn(unsigned& nTurns)
{
    if (++nTurns < 64) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        return;
    }
    std::this_thread::yield();
}

bool AllSharesDone(CSearchData* const* ppWait, int nWaitCount)
{
    for (int i = 0; i < nWaitCount; i++)
        if (!ppWait[i]->m_hDoneEvent.IsSet())
            return false;
    return true;
}

}  // namespace

void CSearchThread::Start()
{
    if (m_nThreadID == 0 || m_bRunning.load())
        return;
    WaitForEndThread();  // a worker that ended on its own is joined before the pointer is reused
    m_bExit.exchange(0);
    m_hWorkEvent.Reset();
    const int nProcessors = g_pSetting != nullptr ? g_pSetting->m_nProcessors : GetSystemFacts().nLogicalProcessors;
    const int nStartCore = g_pSetting != nullptr ? g_pSetting->m_nStartCore : 0;
    const int nCore = GetSearchThreadCore(m_nThreadID, nProcessors, nStartCore);
    // Busy until the worker runs: a split must not hand a share to a thread that is not there yet.
    m_bBusy.exchange(1);
    try {
        m_pThread = new std::thread([this, nCore] {
            LowerCurrentThreadPriority();
            PinCurrentThreadToCore(nCore);
            SearchThreadProc(this);
        });
    } catch (const std::system_error&) {
        m_pThread = nullptr;
        char line[128];
        std::snprintf(line, sizeof(line), "[MT_ERR] スレッドを開始できない ThreadID:%d\r\n", m_nThreadID);
        OutputLog(line, 0x000080, 0);
        return;  // stays stopped and busy: no split can claim it
    }
    m_bRunning.exchange(1);
    m_bBusy.exchange(0);
}

int SearchThreadProc(CSearchThread* pThread)
{
    pThread->m_pSearch->MT_Loop(pThread, nullptr, 0);
    return 0;
}

void StartTsumeThread(CSearchThread* pThread)
{
    pThread->m_pSearchData->m_bTsume = 1;
    pThread->m_hWorkEvent.Set();
}

void CSearch::MT_Loop(CSearchThread* pThread, CSearchData* const* ppWait, int nWaitCount)
{
    unsigned nTurns = 0;
    for (;;) {
        if (pThread->m_hWorkEvent.TryWait()) {
            CSearchData* pData = pThread->m_pSearchData;
            if (pData == nullptr) {
                char line[128];
                std::snprintf(line, sizeof(line), "[MT_ERR] ■CSearch::MT_Loop() ThreadID:%d m_pSearchData is NULL\r\n",
                              pThread->m_nThreadID);
                OutputLog(line, 0x000080, 0);
            } else if (pData->m_bTsume) {
                m_nTsumeResult = pThread->SearchTsume();
                SpinLock(&m_nTsumeLock);
                m_bTsumeThreadDone.exchange(1);
                SpinUnlock(&m_nTsumeLock);
            } else {
                RunSplitShare(pThread, pData);
                // The share is reported done before the thread counts as idle: once idle it can be hired
                // by another split point, which points m_pSearchData elsewhere, and the master may then
                // take its results.
                pData->m_hDoneEvent.Set();
                SpinLock(&m_nIdleLock);
                pThread->m_bBusy.exchange(0);
                m_nIdleThreads++;
                SpinUnlock(&m_nIdleLock);
            }
            nTurns = 0;
            continue;
        }
        // Only the outermost loop of a worker ends on request: a split point's thread waiting for its
        // shares must not leave before they are done.
        if (nWaitCount == 0 && pThread->m_bExit.load()) {
            pThread->m_bExit.exchange(0);
            return;
        }
        // The test is made on plain reads first and under the idle lock only once it looks done: a lock
        // taken at every turn would keep the lock's line moving between this core and the working ones.
        if (nWaitCount > 0 && pThread->m_bBusy.load(std::memory_order_relaxed) == 0 &&
            AllSharesDone(ppWait, nWaitCount)) {
            bool bDone = false;
            SpinLock(&m_nIdleLock);
            if (pThread->m_bBusy.load() == 0) {
                bDone = AllSharesDone(ppWait, nWaitCount);
                if (bDone) {
                    for (int i = 0; i < nWaitCount; i++)
                        ppWait[i]->m_hDoneEvent.Reset();
                    pThread->m_bBusy.exchange(1);
                    m_nIdleThreads--;
                }
            }
            SpinUnlock(&m_nIdleLock);
            if (bDone)
                return;
        }
        PauseTurn(nTurns);
    }
}
