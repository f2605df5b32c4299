// The predicted search adopted by the Start of its position: Start returns at once whatever the search is
// doing, and the search's finish comes exactly once, also when the search ends at the very moment it is
// adopted. The moments are forced by holding the search thread in its report, never by timing.
#include "report_gate.h"
#include "threads_fixture.h"

#include "board/movegen.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// The small position has one best move (the free rook), found in the one iteration of level 1: a
// predicted search there ends by itself long before its time (the level's 0.06 seconds and the 120 a
// predicted search is given more), however slow the machine.
constexpr int kSmallLevel = 1;
const char* const kSmall = "4k4/9/9/9/4r4/9/9/1B7/3K5 b - 1";
const char* const kSmallBest = "8h5e";
const char* const kAdoptionMiddleGame = "ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1";

class PredictedAdoption : public CThreadsFixture {
protected:
    void TearDown() override
    {
        // A gate left shut would hold a search the fixture stops.
        if (m_pGate)
            m_pGate->Open();
        CThreadsFixture::TearDown();
    }

    void StartPredicted(const CBoard& board, int nLevel = kSmallLevel, double dSeconds = 0)
    {
        m_pDoor->Start(Request(board, SEARCH_NORMAL, nLevel, dSeconds, 1));
    }
    // The game's Start of the position it predicted: other arguments, which the adopted search ignores.
    void StartAdopting(const CBoard& board) { StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0); }

    // The one finish of the adopted search: a legal move, the best one of the small position.
    void ExpectOneFinishWithTheMove(const CBoard& board, const char* what)
    {
        ASSERT_TRUE(WaitUntilEnded()) << what;
        const auto messages = Pump();
        ASSERT_EQ(messages.size(), 1u) << what;
        EXPECT_EQ(messages[0].nMsg, WM_SEARCH_FINISH) << what;
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE) << what;
        CSearchResult result;
        ASSERT_TRUE(m_pDoor->TakeResult(result)) << what;
        CSST store[SST_LIST_MAX];
        CSSTBase legal(store, SST_LIST_MAX);
        CBoard copy = board;
        GenLegalMoves(copy, legal);
        EXPECT_GE(legal.Find(result.m_sstBest), 0) << what;
        std::string usi;
        result.m_sstBest.GetUSI(usi);
        EXPECT_EQ(usi, kSmallBest) << what;
        // The adopted search was this Start's: no second search began with its arguments.
        EXPECT_EQ(Engine().m_nLevel, kSmallLevel) << what;
        EXPECT_EQ(m_pController->Search()->m_bPredicted.load(), 0) << what;
    }

    // A search controller with a fresh gate (the gate outlives the controller's searches).
    CSearch& MakeGatedSearch()
    {
        CSearch& search = MakeSearch(2);
        m_pGate = std::make_unique<CReportGate>();
        return search;
    }

    std::unique_ptr<CReportGate> m_pGate;
};

}  // namespace

// Every moment the adopting Start can meet the predicted search at: still searching (held before its
// report: Start returns while it runs, and it posts when it ends), just ended with its result held but
// its thread not yet gone (Start posts it, the thread posts nothing), fully ended (Start posts it), and
// the search deciding its report at the same moment as Start adopts it (either of them posts, once).
TEST_F(PredictedAdoption, StartReturnsAtOnceAndTheFinishComesOnceAtEveryMoment)
{
    enum EMoment { SEARCHING, ENDING_WITH_ITS_RESULT_HELD, ENDED, ENDING_AS_IT_IS_ADOPTED };
    struct Case {
        EMoment moment;
        const char* what;
    } const cases[] = {
        {SEARCHING, "adopted while it searches"},
        {ENDING_WITH_ITS_RESULT_HELD, "adopted as its thread ends, its result held"},
        {ENDED, "adopted after it ended"},
        {ENDING_AS_IT_IS_ADOPTED, "adopted at the moment it decides its report"},
    };
    const CBoard board = FromSfen(kSmall);
    for (const Case& c : cases) {
        // The race is run several times, so that it comes out either way: the thread or Start first.
        const int nRounds = c.moment == ENDING_AS_IT_IS_ADOPTED ? 12 : 1;
        for (int nRound = 0; nRound < nRounds; nRound++) {
            SCOPED_TRACE(c.what);
            CSearch& search = MakeGatedSearch();
            if (c.moment != ENDED)
                m_pGate->Arm(search, c.moment == ENDING_WITH_ITS_RESULT_HELD ? CSearch::REPORT_HOOK_AFTER
                                                                         : CSearch::REPORT_HOOK_BEFORE);
            StartPredicted(board);
            if (c.moment == ENDED) {
                ASSERT_TRUE(WaitUntilEnded());
                EXPECT_EQ(m_receiver.size(), 0u) << "a predicted search posts nothing when it ends";
            } else {
                ASSERT_TRUE(m_pGate->WaitHeld());
            }

            switch (c.moment) {
            case SEARCHING:
                StartAdopting(board);
                EXPECT_TRUE(m_pDoor->IsRunning()) << "Start waited for the search";
                EXPECT_EQ(m_receiver.size(), 0u);
                m_pGate->Open();
                break;
            case ENDING_WITH_ITS_RESULT_HELD:
                StartAdopting(board);
                EXPECT_TRUE(m_pDoor->IsRunning()) << "Start waited for the search thread";
                EXPECT_EQ(m_receiver.size(), 1u) << "the held result is posted by Start";
                m_pGate->Open();
                break;
            case ENDED:
                StartAdopting(board);
                EXPECT_EQ(m_receiver.size(), 1u);
                break;
            case ENDING_AS_IT_IS_ADOPTED: {
                // The search thread and Start let go together.
                std::atomic<int> nReady{0};
                std::thread opener([&] {
                    nReady++;
                    while (nReady.load() < 2) {
                    }
                    m_pGate->Open();
                });
                nReady++;
                while (nReady.load() < 2) {
                }
                StartAdopting(board);
                opener.join();
                break;
            }
            }
            ExpectOneFinishWithTheMove(board, c.what);
        }
    }
}

// A stop right after the adoption, from the thread that adopted it or from another one while the
// adopter waits for the end, ends the search at once (it would search for an hour): like every stopped
// search it posts nothing. A predicted search stopped before its position comes is not adopted. Either
// way the next Start of the position searches anew, with its own level, and posts once.
TEST_F(PredictedAdoption, AStopEndsTheAdoptedSearchAndAStoppedOneIsNeverAdopted)
{
    enum EStop { BY_THE_ADOPTER, FROM_ANOTHER_THREAD, BEFORE_THE_ADOPTION };
    const char* const names[] = {"stopped by the adopter", "stopped from another thread",
                                 "stopped before its position came"};
    const CBoard board = FromSfen(kAdoptionMiddleGame);
    for (const EStop stop : {BY_THE_ADOPTER, FROM_ANOTHER_THREAD, BEFORE_THE_ADOPTION}) {
        SCOPED_TRACE(names[stop]);
        CSearch& search = MakeSearch(2);
        StartPredicted(board, LEVEL_SECONDS, 3600.0);
        if (stop == BEFORE_THE_ADOPTION) {
            m_pDoor->Stop();
            EXPECT_FALSE(m_pDoor->IsRunning());
        } else {
            StartAdopting(board);
            EXPECT_TRUE(m_pDoor->IsRunning()) << "Start waited for the search";
            EXPECT_EQ(search.m_bPredicted.load(), 0);
            if (stop == FROM_ANOTHER_THREAD) {
                std::thread stopper([this] { m_pDoor->Stop(); });
                const CSearchResult waited = m_pDoor->Wait();
                stopper.join();
                EXPECT_EQ(waited.m_bStopped, 1);
            } else {
                m_pDoor->Stop();
            }
            EXPECT_FALSE(m_pDoor->IsRunning());
        }
        EXPECT_EQ(search.m_pThread, nullptr);
        EXPECT_EQ(search.m_bStopRequest.load(), 0);
        EXPECT_EQ(m_receiver.size(), 0u);

        StartSearch(board, SEARCH_NORMAL, kSmallLevel, 0);
        ASSERT_TRUE(WaitUntilEnded());
        const auto messages = Pump();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
        EXPECT_EQ(Engine().m_nLevel, kSmallLevel) << "the stopped search was adopted";
    }
}

// A caller that searches in its own thread reads the result when its Start returns: it waits for the
// predicted search of its position and gets that search's move; nothing is posted.
TEST_F(PredictedAdoption, ASearchInTheCallersThreadWaitsForTheSearchItAdopts)
{
    const CBoard board = FromSfen(kSmall);
    CSearch& search = MakeGatedSearch();
    m_pGate->Arm(search, CSearch::REPORT_HOOK_BEFORE);
    StartPredicted(board);
    ASSERT_TRUE(m_pGate->WaitHeld());
    std::thread opener([this] { m_pGate->Open(); });
    const CSearchResult result = m_pDoor->Run(Request(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0));
    opener.join();
    std::string usi;
    result.m_sstBest.GetUSI(usi);
    EXPECT_EQ(result.m_nResult, RESULT_MOVE);
    EXPECT_EQ(usi, kSmallBest);
    EXPECT_EQ(Engine().m_nLevel, kSmallLevel);
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(m_receiver.size(), 0u);
}
