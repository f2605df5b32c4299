// Starting a search and hearing its end: the result codes posted, a synchronous search posting nothing,
// storms of restarts and stops in which a stopped search posts nothing and every finished one exactly
// once, and predicted searches adopted, or stopped for another position.
#include "threads_fixture.h"

#include <chrono>
#include <random>
#include <thread>

namespace {

class SearchStart : public CThreadsFixture {
protected:
    // Pumps until a message arrives or the search has ended and nothing more can come.
    std::vector<PostedMessage> WaitForEnd(CSearch& search)
    {
        EXPECT_TRUE(WaitUntilEnded(search));
        return Pump();
    }
};

const char* const kMiddleGame = "ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1";
const char* const kOtherPosition = "ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL w BSb 1";

}  // namespace

// The result reaches the registered receiver once with its code: a move, no legal move (the side to move
// is mated); a mate search without a mate ends with a message too, never with a result 0 and no move.
TEST_F(SearchStart, ResultCodesArePosted)
{
    struct Case {
        const char* sfen;
        int nKind;
        int nCode;  // 1: 0 or -1, whichever the mate search answers
    } const cases[] = {
        {kMiddleGame, SEARCH_NORMAL, RESULT_MOVE},
        {"4k4/9/9/9/9/9/4s4/4g4/4K4 b - 1", SEARCH_NORMAL, RESULT_NO_MOVE},
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", SEARCH_TSUME, 1},
    };
    for (const Case& c : cases) {
        CSearch& search = MakeSearch(2);
        StartSearch(search, FromSfen(c.sfen), c.nKind, LEVEL_SECONDS, 0.3);
        const auto messages = WaitForEnd(search);
        ASSERT_EQ(messages.size(), 1u) << c.sfen;
        EXPECT_EQ(messages[0].nMsg, WM_SEARCH_FINISH);
        EXPECT_EQ(messages[0].wParam, 0u);
        if (c.nCode == 1) {
            EXPECT_TRUE(messages[0].lParam == RESULT_NO_MOVE || messages[0].lParam == RESULT_MOVE) << c.sfen;
        } else {
            EXPECT_EQ(messages[0].lParam, c.nCode) << c.sfen;
        }
        if (messages[0].lParam == RESULT_MOVE) {
            EXPECT_TRUE(search.m_sstBest.IsMove()) << c.sfen;
        }
        EXPECT_EQ(search.m_nResult, messages[0].lParam) << c.sfen;
    }
}

// A synchronous search returns only when it is done and posts nothing.
TEST_F(SearchStart, SynchronousSearchPostsNothing)
{
    CSearch& search = MakeSearch(2);
    StartSearch(search, FromSfen(kMiddleGame), SEARCH_NORMAL, LEVEL_SECONDS, 0.2, 0, 1);
    EXPECT_EQ(search.m_bRunning.load(), 0);
    EXPECT_EQ(search.m_pThread, nullptr);
    EXPECT_EQ(search.m_nResult, RESULT_MOVE);
    EXPECT_TRUE(search.m_sstBest.IsMove());
    EXPECT_EQ(m_receiver.size(), 0u);
}

// Restarts while searching stop the running search (it posts nothing), and so does Stop; the search that
// is finally left to end posts exactly once. Nothing waits forever on the way.
TEST_F(SearchStart, RestartAndStopStormsPostOnlyForFinishedSearches)
{
    std::mt19937 rng(4357);
    const CBoard board = FromSfen(kMiddleGame);
    const CBoard other = FromSfen(kOtherPosition);
    for (int nThreads : {1, 3}) {
        CSearch& search = MakeSearch(nThreads);
        for (int i = 0; i < 12; i++) {
            // Thirty seconds: only a stop ends these searches.
            StartSearch(search, i % 2 ? board : other, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 15));
            if (i % 3 == 2)
                search.Stop();
        }
        search.Stop();
        EXPECT_EQ(search.m_bRunning.load(), 0);
        EXPECT_EQ(search.m_bStopRequest.load(), 0);
        EXPECT_EQ(m_receiver.size(), 0u) << nThreads;

        StartSearch(search, board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.2);
        const auto messages = WaitForEnd(search);
        ASSERT_EQ(messages.size(), 1u) << nThreads;
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
    }
}

// Predicted searches: adopted while running (one message, after it ends, and no second search), adopted
// after it ended (the message at once), or stopped for another position (no message from it; the new
// search posts once).
TEST_F(SearchStart, PredictedSearchIsAdoptedOrStopped)
{
    const CBoard board = FromSfen(kMiddleGame);
    const CBoard other = FromSfen(kOtherPosition);
    const CBoard small = FromSfen("4k4/9/9/9/4r4/9/9/1B7/3K5 b - 1");
    CSearch& search = MakeSearch(2);
    for (int nRound = 0; nRound < 3; nRound++) {
        // Running, same position: Start waits for it to end at its own limit and posts its result.
        StartSearch(search, board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.3, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        StartSearch(search, board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
        EXPECT_EQ(search.m_bRunning.load(), 0);
        EXPECT_EQ(search.m_bPredicted, 0);
        auto messages = Pump();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);

        // Ended, same position: the message at once, no new search. A predicted search runs 120 seconds
        // past its limit, so this one has none: a fixed depth on a small position.
        StartSearch(search, small, SEARCH_NORMAL, LEVEL_BASE, 0, 1);
        ASSERT_TRUE(WaitUntilEnded(search));
        EXPECT_EQ(m_receiver.size(), 0u);
        StartSearch(search, small, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
        EXPECT_EQ(search.m_bRunning.load(), 0);
        messages = Pump();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);

        // Running, another position: stopped without a message; the new search posts once.
        StartSearch(search, board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        StartSearch(search, other, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.2);
        EXPECT_EQ(search.m_bPredicted, 0);
        messages = WaitForEnd(search);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
        EXPECT_EQ(g_pEngineData->m_Board.m_nSide, 1);
    }
}
