// Stops that land at any moment of a search, from the thread that started it or from another one, against
// searches in the calling thread (as the tools run them) and on the search thread (as the game runs them),
// with one to eight threads. A stop racing the search's own end must neither join a thread twice nor leave
// a thread running, and every stop must return.
#include "threads_fixture.h"

#include <chrono>
#include <random>
#include <thread>

namespace {

class StopStorm : public CThreadsFixture {
protected:
    // The controller after a search and its stops: nothing runs, every additional thread is stopped and
    // joined and counted idle, no stop request is left over.
    static void ExpectQuiet(const CSearch& search, const char* what, int nThreads, int nRound)
    {
        EXPECT_EQ(search.m_bRunning.load(), 0) << what << " threads " << nThreads << " round " << nRound;
        EXPECT_EQ(search.m_pThread, nullptr) << what << " threads " << nThreads << " round " << nRound;
        EXPECT_EQ(search.m_bStopRequest.load(), 0) << what << " threads " << nThreads << " round " << nRound;
        EXPECT_EQ(search.m_nIdleThreads + 1, search.m_nThreads) << what << " threads " << nThreads;
        for (int i = 1; i < SEARCH_THREAD_MAX; i++) {
            const CSearchThread* pRecord = search.m_pSearchThread[i];
            if (pRecord == nullptr)
                continue;
            EXPECT_EQ(pRecord->m_bRunning.load(), 0) << what << " threads " << nThreads << " record " << i;
            EXPECT_EQ(pRecord->m_pThread, nullptr) << what << " threads " << nThreads << " record " << i;
        }
    }

    // A stop after a random pause of up to a few milliseconds: before the search starts, while it runs,
    // or after it ended by itself (the short levels end within that time).
    static void PauseAtRandom(std::mt19937& random)
    {
        const int nMicroseconds = std::uniform_int_distribution<int>(0, 12000)(random);
        if (nMicroseconds > 10000)
            return;  // at once
        std::this_thread::sleep_for(std::chrono::microseconds(nMicroseconds));
    }
};

}  // namespace

TEST_F(StopStorm, StopsAtAnyMomentEndEverySearchAndEveryThread)
{
    const CBoard boards[] = {
        FromSfen("ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1"),
        FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"),
        FromSfen("4k4/9/4P4/9/9/9/9/9/4K4 b G 1"),
    };
    // Searches that end by themselves within a few iterations, so that the stops meet every phase:
    // book-free normal searches, a game search with the parallel mate search, a mate search.
    struct Kind {
        int nKind;
        int nLevel;
    } const kinds[] = {{SEARCH_NORMAL, 5}, {SEARCH_NORMAL_TSUME, 20}, {SEARCH_NORMAL, 24}, {SEARCH_TSUME, 10}};
    enum Mode { SYNC_STOPPED_ELSEWHERE, ASYNC_STOPPED_ELSEWHERE, ASYNC_STOPPED_BY_STARTER };
    const char* const modeNames[] = {"calling thread, stopped from another", "search thread, stopped from another",
                                     "search thread, stopped by its starter"};
    constexpr int kRounds = 12;

    for (int nThreads = 1; nThreads <= SEARCH_THREAD_MAX; nThreads++) {
        CSearch& search = MakeSearch(nThreads);
        std::mt19937 random(static_cast<unsigned>(nThreads) * 7919u);
        for (int nRound = 0; nRound < kRounds; nRound++) {
            const CBoard& board = boards[nRound % std::size(boards)];
            const Kind& kind = kinds[(nRound / 3 + nThreads) % std::size(kinds)];
            const Mode mode = static_cast<Mode>(nRound % 3);
            const CSearchRequest request = Request(board, kind.nKind, kind.nLevel, 0);
            const unsigned nSeed = random();

            if (mode == SYNC_STOPPED_ELSEWHERE) {
                std::thread stopper([this, nSeed] {
                    std::mt19937 local(nSeed);
                    PauseAtRandom(local);
                    m_pDoor->Stop();
                });
                const CSearchResult result = m_pDoor->Run(request);
                stopper.join();
                // Either the search's own answer or stopped, never a half of each.
                if (result.m_bStopped)
                    EXPECT_EQ(result.m_nResult, SCORE_STOPPED);
                else
                    EXPECT_NE(result.m_nResult, SCORE_STOPPED);
            } else if (mode == ASYNC_STOPPED_ELSEWHERE) {
                m_pDoor->Start(request);
                // The starter waits for the end while the other thread stops: one joins, the other waits.
                std::thread stopper([this, nSeed] {
                    std::mt19937 local(nSeed);
                    PauseAtRandom(local);
                    m_pDoor->Stop();
                });
                m_pDoor->Wait();
                stopper.join();
            } else {
                m_pDoor->Start(request);
                std::mt19937 local(nSeed);
                PauseAtRandom(local);
                m_pDoor->Stop();
            }
            ExpectQuiet(search, modeNames[mode], nThreads, nRound);
            Pump();
            CSearchResult stale;
            m_pDoor->TakeResult(stale);
        }
    }
}
