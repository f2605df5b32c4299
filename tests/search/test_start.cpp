// Starting a search through the door and hearing its end: the result codes posted with their result
// objects, a synchronous search returning its result and posting nothing, storms of restarts and stops in
// which a stopped search posts nothing and every finished one exactly once, and predicted searches
// adopted, or stopped for another position.
#include "threads_fixture.h"

#include "board/movegen.h"

#include <chrono>
#include <string>
#include <random>
#include <thread>

namespace {

class SearchStart : public CThreadsFixture {
protected:
    // Pumps until a message arrives or the search has ended and nothing more can come.
    std::vector<PostedMessage> WaitForEnd()
    {
        EXPECT_TRUE(WaitUntilEnded());
        return Pump();
    }

    // A result fit for a game: its best move is legal in the position and begins its variation.
    static void ExpectPlayable(const CSearchResult& result, const CBoard& board)
    {
        CSST list[600];
        CSSTBase legal(list, 600);
        CBoard copy = board;
        GenLegalMoves(copy, legal);
        EXPECT_GE(legal.Find(result.m_sstBest), 0);
        ASSERT_FALSE(result.m_PV.empty());
        EXPECT_EQ(legal.Find(result.m_PV[0]), legal.Find(result.m_sstBest));
        EXPECT_GT(result.m_nNodes, 0);
    }
};

const char* const kMiddleGame = "ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1";
const char* const kOtherPosition = "ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL w BSb 1";

}  // namespace

// The result reaches the door's receiver once with its code, and the door holds the result object for
// it, taken once: a legal move, no legal move (the side to move is mated); a mate search without a mate
// ends with a message too, never with a result 0 and no move.
TEST_F(SearchStart, ResultCodesArePostedWithTheirResults)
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
        SCOPED_TRACE(c.sfen);
        MakeSearch(2);
        const CBoard board = FromSfen(c.sfen);
        StartSearch(board, c.nKind, LEVEL_SECONDS, 0.3);
        const auto messages = WaitForEnd();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].nMsg, WM_SEARCH_FINISH);
        EXPECT_EQ(messages[0].wParam, 0u);
        if (c.nCode == 1) {
            EXPECT_TRUE(messages[0].lParam == RESULT_NO_MOVE || messages[0].lParam == RESULT_MOVE);
        } else {
            EXPECT_EQ(messages[0].lParam, c.nCode);
        }
        CSearchResult result;
        ASSERT_TRUE(m_pDoor->TakeResult(result));
        EXPECT_EQ(result.m_nResult, messages[0].lParam);
        if (result.m_nResult == RESULT_MOVE) {
            EXPECT_TRUE(result.m_sstBest.IsMove());
            if (c.nKind == SEARCH_NORMAL)
                ExpectPlayable(result, board);
        }
        EXPECT_FALSE(m_pDoor->TakeResult(result));
    }
}

// A synchronous search returns its result only when it is done and posts nothing.
TEST_F(SearchStart, SynchronousSearchReturnsItsResultAndPostsNothing)
{
    CSearch& search = MakeSearch(2);
    const CBoard board = FromSfen(kMiddleGame);
    const CSearchResult result = m_pDoor->Run(Request(board, SEARCH_NORMAL, LEVEL_SECONDS, 0.2));
    EXPECT_FALSE(m_pDoor->IsRunning());
    EXPECT_EQ(search.m_pThread, nullptr);
    EXPECT_EQ(result.m_nResult, RESULT_MOVE);
    ExpectPlayable(result, board);
    EXPECT_EQ(m_receiver.size(), 0u);
    CSearchResult posted;
    EXPECT_FALSE(m_pDoor->TakeResult(posted));
}

// A stopped search posts nothing and leaves no result to take; waiting on it tells it was stopped. A door
// that goes away stops the search it started.
TEST_F(SearchStart, StoppedSearchHasNoResult)
{
    CSearch& search = MakeSearch(2);
    const CBoard board = FromSfen(kMiddleGame);
    StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_pDoor->Stop();
    EXPECT_FALSE(m_pDoor->IsRunning());
    const CSearchResult waited = m_pDoor->Wait();
    EXPECT_EQ(waited.m_nResult, SCORE_STOPPED);
    EXPECT_EQ(waited.m_bStopped, 1);
    CSearchResult result;
    EXPECT_FALSE(m_pDoor->TakeResult(result));
    EXPECT_EQ(m_receiver.size(), 0u);

    StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
    m_pDoor.reset();
    EXPECT_EQ(search.m_bRunning.load(), 0);
    EXPECT_EQ(search.m_hNotifyWnd, nullptr);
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
            StartSearch(i % 2 ? board : other, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 15));
            if (i % 3 == 2)
                m_pDoor->Stop();
        }
        m_pDoor->Stop();
        EXPECT_EQ(search.m_bRunning.load(), 0);
        EXPECT_EQ(search.m_bStopRequest.load(), 0);
        EXPECT_EQ(m_receiver.size(), 0u) << nThreads;

        StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.2);
        const auto messages = WaitForEnd();
        ASSERT_EQ(messages.size(), 1u) << nThreads;
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
    }
}

// Predicted searches: adopted while running (Start returns at once, one message when it ends, and no
// second search), adopted after it ended (the message at once), or stopped for another position (no
// message from it; the new search posts once).
TEST_F(SearchStart, PredictedSearchIsAdoptedOrStopped)
{
    const CBoard board = FromSfen(kMiddleGame);
    const CBoard other = FromSfen(kOtherPosition);
    const CBoard small = FromSfen("4k4/9/9/9/4r4/9/9/1B7/3K5 b - 1");
    CSearch& search = MakeSearch(2);
    for (int nRound = 0; nRound < 3; nRound++) {
        // Running, same position: it ends at its own limit and posts its result. The predicted move, kept
        // by the door, names the search in the log.
        CSearchRequest predicted = Request(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.3, 1);
        predicted.m_PredictedMove.emplace();
        ASSERT_TRUE(predicted.m_PredictedMove->SetFromUSI("1c1d", other));
        m_pDoor->Start(predicted);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
        EXPECT_EQ(search.m_bPredicted, 0);
        auto messages = WaitForEnd();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);

        // Ended, same position: the message at once, no new search. A predicted search runs 120 seconds
        // past its limit, so this one has none: a fixed depth on a small position.
        StartSearch(small, SEARCH_NORMAL, LEVEL_BASE, 0, 1);
        ASSERT_TRUE(WaitUntilEnded());
        EXPECT_EQ(m_receiver.size(), 0u);
        StartSearch(small, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0);
        EXPECT_EQ(search.m_bRunning.load(), 0);
        messages = Pump();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
        CSearchResult result;
        ASSERT_TRUE(m_pDoor->TakeResult(result));
        std::string usi;
        result.m_sstBest.GetUSI(usi);
        EXPECT_EQ(usi, "8h5e");  // the free rook, found by the adopted search

        // Running, another position: stopped without a message; the new search posts once.
        StartSearch(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 30.0, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        StartSearch(other, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 0.2);
        EXPECT_EQ(search.m_bPredicted, 0);
        messages = WaitForEnd();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].lParam, RESULT_MOVE);
        EXPECT_EQ(g_pEngineData->m_Board.m_nSide, 1);
    }
}

// The position under investigation: a search that meets it at the iteration it names writes it to the log.
// The window sets it whenever the person asks, also while a search reads it at every node (run under
// ThreadSanitizer); set again to the same position meanwhile, it is still reported.
TEST_F(SearchStart, ThePositionUnderInvestigationIsReportedAlsoWhenSetDuringTheSearch)
{
    MakeSearch(2);
    const CBoard board = FromSfen(kMiddleGame);
    CBoard child = board;
    CSST move;
    ASSERT_TRUE(move.SetFromUSI("2e2d", child));
    CBoardUndo undo;
    undo.ClearLog();
    ASSERT_EQ(child.Move(move, undo), 0);
    CCheckBoard& check = Engine().m_CheckBoard;
    const auto set = [&] { check.Set(child.m_nHash, child.MochigomaPack, child.m_nSide, 1); };
    set();
    StartSearch(board, SEARCH_NORMAL, 4, 0);
    while (m_pDoor->IsRunning())
        set();
    const auto messages = WaitForEnd();
    check = CCheckBoard{};
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(m_log.Contains("★ 調査盤面(AlphaBeta)")) << "the position was not reported";
}
