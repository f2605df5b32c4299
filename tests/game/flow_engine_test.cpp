// The game flow against the real engine through the search's front door: the engine's move arrives with
// the finish message and is played.
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "../search/report_gate.h"
#include "board/movegen.h"
#include "game_test_util.h"
#include "search/program_objects.h"

namespace {

using namespace gametest;

// The program's engine without books or windows, with the given search threads, through its door.
struct CRealEngine {
    static CProgramObjectsOptions Options(int nThreads)
    {
        CProgramObjectsOptions options;
        options.strIniPath = (std::filesystem::temp_directory_path() / "tavrine_flow_no_such.ini").string();
        options.bOutput = options.bTreeView = options.bBooks = false;
        options.nSearchThreads = nThreads;
        return options;
    }
    CRealEngine(int nThreads, MessageReceiver* pReceiver)
        : objects(Options(nThreads)), door(*objects.Search(), pReceiver), engine(door)
    {
    }
    CProgramObjects objects;
    CSearchDoor door;
    CDoorGameSearch engine;
};

TEST_F(GameFlowTest, APersonPlaysTheEngineThroughItsDoor)
{
    CRealEngine real(1, &m_receiver);
    CDoorGameSearch& engine = real.engine;
    m_pFlow = std::make_unique<CGameFlow>(*m_pDoc, &engine, CGameLinks{}, m_view);

    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    for (const char* usi : {"7g7f", "2g2f"}) {
        const CBoard before = (Human(usi), m_pDoc->m_CurrentBoard);
        ASSERT_EQ(Status(), GAME_STATUS_THINKING);
        ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the engine did not answer";
        m_receiver.pump([this](const PostedMessage& msg) {
            ASSERT_EQ(msg.nMsg, WM_SEARCH_FINISH);
            m_pFlow->OnSearchFinish(msg.lParam);
        });
        ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
        CBoard board = before;
        CSST store[SST_LIST_MAX];
        CSSTBase legal(store, SST_LIST_MAX);
        GenLegalMoves(board, legal);
        EXPECT_GE(legal.Find(m_pDoc->m_Kifu[m_pDoc->m_nLastMove - 1]), 0);
    }
    EXPECT_EQ(m_pDoc->m_nLastMove, 4);
    m_pFlow->OnStop();
    EXPECT_FALSE(engine.IsRunning());
}

// The status bar reads the search's progress while eight threads write it: every text read shows one
// of the root position's legal moves, never a half-written one. The search has a fixed depth.
TEST_F(GameFlowTest, TheProgressTextShowsOnlyLegalRootMovesWhileEightThreadsSearch)
{
    CRealEngine real(8, &m_receiver);
    CDoorGameSearch& engine = real.engine;

    const CBoard board = FromSfen("ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1");
    std::set<std::string> legalTexts;
    {
        CBoard copy = board;
        CSST store[SST_LIST_MAX];
        CSSTBase legal(store, SST_LIST_MAX);
        GenLegalMoves(copy, legal);
        for (int i = 0; i < legal.m_nSize; i++) {
            std::string text;
            legal[i].GetString(text);
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            legalTexts.insert(text);
        }
    }
    CSearchRequest request;
    request.m_Board = board;
    request.m_nKind = SEARCH_NORMAL;
    request.m_nLevel = LEVEL_BASE;
    engine.Start(request, 0);
    int nTexts = 0;
    std::set<std::string> shown;
    while (engine.IsRunning()) {
        std::string text;
        if (!engine.GetProgressText(&text))
            continue;
        nTexts++;
        // "%3d%% (%d/%d) <move> [<score>]"
        const std::size_t nFrom = text.find(") ");
        const std::size_t nTo = text.rfind(" [");
        ASSERT_TRUE(nFrom != std::string::npos && nTo != std::string::npos && nTo >= nFrom + 2) << text;
        const std::string move = text.substr(nFrom + 2, nTo - nFrom - 2);
        ASSERT_TRUE(legalTexts.count(move)) << text;
        shown.insert(move);
    }
    ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the search did not end";
    EXPECT_GT(nTexts, 0);
    EXPECT_GT(shown.size(), 1u);  // the root moves went by while the text was read
}

// A person plays the engine, which searches the person's expected reply between the moves (pondering
// on): the person's first move is made, and the engine is thinking of its reply.
class GameFlowPonderTest : public GameFlowTest {
protected:
    void OpenAgainstThePonderingEngine(CRealEngine& real)
    {
        m_pFlow = std::make_unique<CGameFlow>(*m_pDoc, &real.engine, CGameLinks{}, m_view);
        StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
        m_pDoc->m_bExpectThink = 1;
        Human("7g7f");
        ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    }
};

// Between the person's moves the engine searches the person's expected reply; a study search then takes
// its place: the predicted-move search is stopped and its threads joined before the tables it reads are
// cleared (run under ThreadSanitizer to see the threads meet nowhere). Its answer is shown, not played.
TEST_F(GameFlowPonderTest, AStudySearchStopsThePredictedMoveSearchBeforeClearingItsTables)
{
    CRealEngine real(2, &m_receiver);
    CSearch& search = *real.objects.Search();
    ASSERT_NO_FATAL_FAILURE(OpenAgainstThePonderingEngine(real));
    // The engine's reply at level 1; the predicted-move search after it has no time limit, only its depth,
    // so that it is still searching when the study search comes.
    m_pDoc->m_nLevel[1] = LEVEL_BASE;
    ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the engine did not answer";
    m_receiver.pump([this](const PostedMessage& msg) { m_pFlow->OnSearchFinish(msg.lParam); });
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    ASSERT_EQ(search.m_bPredicted.load(), 1) << "no predicted-move search started";

    ASSERT_TRUE(m_pFlow->StartAnalysisSearch(SEARCH_NORMAL, 1, 0.0));
    ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the study search did not end";
    m_receiver.pump([this](const PostedMessage& msg) {
        ASSERT_EQ(msg.nMsg, WM_SEARCH_FINISH);
        m_pFlow->OnSearchFinish(msg.lParam);
    });
    EXPECT_EQ(search.m_bPredicted.load(), 0);
    EXPECT_EQ(m_pDoc->m_bAnalysis, 0);
    EXPECT_FALSE(m_view.m_strStatus[1].empty()) << "the answer is shown";
    EXPECT_EQ(m_pDoc->m_nLastMove, 2);
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    m_pFlow->OnStop();
}

// The person plays the very move the engine predicted: the engine's search of it is adopted, and the
// person's move returns at once with that search still running (held at its end by the test), so the
// window's thread never waits for it. Its finish then comes once, and its move is played.
TEST_F(GameFlowPonderTest, ThePredictedMoveReturnsAtOnceAndTheRunningSearchAnswersIt)
{
    CReportGate gate;  // outlives the engine, whose searches it may hold
    CRealEngine real(2, &m_receiver);
    CSearch& search = *real.objects.Search();
    ASSERT_NO_FATAL_FAILURE(OpenAgainstThePonderingEngine(real));
    ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the engine did not answer";
    // The reply's search has passed its report: the next search to end is the predicted one.
    gate.Arm(search, CSearch::REPORT_HOOK_BEFORE);
    m_receiver.pump([this](const PostedMessage& msg) { m_pFlow->OnSearchFinish(msg.lParam); });
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    ASSERT_EQ(search.m_bPredicted.load(), 1) << "no predicted-move search started";
    ASSERT_NE(search.m_pPredictedMove, nullptr);

    m_pFlow->ExecuteHumanMove(*search.m_pPredictedMove);
    EXPECT_EQ(Status(), GAME_STATUS_THINKING);
    EXPECT_TRUE(real.engine.IsRunning()) << "the person's move waited for the search";
    EXPECT_EQ(search.m_bPredicted.load(), 0);
    EXPECT_EQ(m_receiver.size(), 0u);

    gate.Open();
    int nFinishes = 0;
    ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the adopted search did not answer";
    m_receiver.pump([&](const PostedMessage& msg) {
        nFinishes += msg.nMsg == WM_SEARCH_FINISH;
        m_pFlow->OnSearchFinish(msg.lParam);
    });
    EXPECT_EQ(nFinishes, 1);
    EXPECT_EQ(m_pDoc->m_nLastMove, 4) << "the adopted search's move was not played";
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    // The next predicted-move search has joined the adopted one: a second finish of it would be here.
    EXPECT_EQ(m_receiver.size(), 0u);
    m_pFlow->OnStop();
}

// The status bar's clock reads whether the running search is a predicted one while a tool's worker
// starts search after search on the same engine (run under ThreadSanitizer).
TEST_F(GameFlowTest, TheProgressTextIsReadWhileAToolStartsSearchesInItsWorker)
{
    CRealEngine real(1, &m_receiver);
    const CBoard board = FromSfen("ln1g3nl/1r2gks2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G2S1R1/LN2KG1NL b BSb 1");
    std::atomic<bool> bDone{false};
    std::atomic<int> nMoves{0};
    std::thread worker([&] {
        for (int i = 0; i < 4; i++) {
            CSearchRequest request;
            request.m_Board = board;
            request.m_nKind = SEARCH_NORMAL;
            request.m_nLevel = 1;
            if (real.door.Run(request).m_nResult == RESULT_MOVE)
                nMoves++;
        }
        bDone = true;
    });
    while (!bDone) {
        std::string text;
        real.engine.GetProgressText(&text);
    }
    worker.join();
    EXPECT_EQ(nMoves.load(), 4);
}

}  // namespace
