// Whole games through the game flow against the scripted engine: the record, the time charged, the
// engine's reading, resignation, late results and the record's last entry.
#include "game_test_util.h"

namespace {

using namespace gametest;

TEST_F(GameFlowTest, PersonAgainstEngineUntilTheEngineResigns)
{
    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    m_nClockMs = 300;  // within the first second: charged 1 second
    Human("7g7f");
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    ASSERT_EQ(m_search.m_Requests.size(), 1u);
    EXPECT_EQ(m_search.m_Requests[0].m_nKind, SEARCH_NORMAL_TSUME);
    EXPECT_EQ(m_search.m_Requests[0].m_Record.size(), 1u);
    EXPECT_EQ(m_view.m_KifuLines.back().substr(0, 4), "  1 ");
    EXPECT_TRUE(m_view.m_KifuLines.back().ends_with("   1 00:01")) << m_view.m_KifuLines.back();

    m_nClockMs = 5300;  // the engine thinks 5 seconds
    m_search.m_nScore = -120;
    EngineAnswers("3c3d", "#reading one");
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_TRUE(m_view.m_strStatus[1].ends_with(" [互角(-120)]")) << m_view.m_strStatus[1];
    m_nClockMs = 7300;
    Human("2g2f");
    m_search.m_nScore = 0;
    EngineAnswers("4c4d", "#reading two");
    Human("2f2e");
    m_search.m_Script.push_back("resign");
    ASSERT_TRUE(m_search.Finish());
    m_pFlow->OnSearchFinish(RESULT_MOVE);

    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nWinner, 0);
    ASSERT_EQ(m_view.m_Results.size(), 1u);
    EXPECT_EQ(m_view.m_Results[0], "投了します 先手[Sente]の勝ち!");
    ASSERT_EQ(m_pDoc->m_nLastMove, 6);
    EXPECT_EQ(m_pDoc->m_Kifu[5].m_nStatus, SST_RESIGN);
    // Each engine move keeps its reading and evaluation; the person's moves keep none.
    EXPECT_EQ(m_pDoc->m_strComment[2], "#reading one");
    EXPECT_EQ(m_pDoc->m_strComment[4], "#reading two");
    EXPECT_EQ(m_pDoc->m_strComment[3], "");
    EXPECT_EQ(m_pDoc->m_nEval[1], -120);
    EXPECT_EQ(m_pDoc->m_nTime[1], 5);  // the engine's total after its first move
    EXPECT_EQ(m_pDoc->m_nTime[2], 3);  // 1 + 2 seconds for the person
    EXPECT_EQ(m_view.m_KifuLines.size(), 7u);  // the start line and the six entries
}

TEST_F(GameFlowTest, TheEnginesReadingIsStoredWhenItsMoveEndsTheGame)
{
    // The engine (second player) captures the first player's king: the game ends with that move.
    const CBoard board = FromSfen("8k/9/9/9/9/9/9/4r4/4K4 w - 1");
    m_pDoc->m_StartBoard = board;
    m_pDoc->m_CurrentBoard = board;
    m_pDoc->m_nPlayerKind[0] = PLAYER_HUMAN;
    m_pDoc->m_nPlayerKind[1] = PLAYER_ENGINE;
    m_pFlow->GameStart();
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    m_search.m_RawMove = BoardMove(board, Sq(5, 8), Sq(5, 9));
    EngineAnswers("raw", "#the last reading");
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nWinner, 1);
    EXPECT_EQ(m_pDoc->m_strComment[1], "#the last reading");
    EXPECT_EQ(m_pDoc->m_Kifu[1].m_nStatus, SST_FOUL_WIN);
}

TEST_F(GameFlowTest, LateResultsAreDropped)
{
    StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    // The search ends, but the person stops the game before its message is handled.
    m_search.m_Script.push_back("7g7f");
    m_search.m_bRunning = true;
    ASSERT_TRUE(m_search.Finish());
    m_pFlow->OnStop();
    m_pFlow->OnSearchFinish(RESULT_MOVE);
    EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);

    // A result of the previous game reaching the next one (engine to move again) is not played.
    m_pFlow->OnResume();
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    m_search.m_Script.push_back("2g2f");
    ASSERT_TRUE(m_search.Finish());
    const int nOldTag = m_search.m_nResultTag;
    StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    m_search.m_nResultTag = nOldTag;
    m_search.m_Result->m_sstBest.m_nSrcOwner = 0;
    m_pFlow->OnSearchFinish(RESULT_MOVE);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(Status(), GAME_STATUS_THINKING);
    // The new game's own result is played.
    EngineAnswers("7g7f");
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
}

TEST_F(GameFlowTest, APonderingSearchDoesNotReplaceThePrediction)
{
    StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
    m_pDoc->m_bExpectThink = 1;
    m_search.m_Expected = Usi("7g7f");  // any move record: only its fields are compared
    m_search.m_Expected.m_nSrcOwner = 1;
    m_search.m_Expected.m_nSrcPos = MakePos(3, 3);
    m_search.m_Expected.m_nAfterPos = MakePos(3, 4);
    EngineAnswers("7g7f");
    ASSERT_EQ(m_search.m_Requests.size(), 2u);
    EXPECT_EQ(m_search.m_Requests[1].m_bPredicted, 1);
    // The predicted search ends early: its message changes nothing.
    m_search.m_Expected.Clear();
    m_search.m_Script.push_back("7a6b");
    m_search.m_bRunning = true;
    ASSERT_TRUE(m_search.Finish());
    m_pFlow->OnSearchFinish(RESULT_MOVE);
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    // The person plays the expected reply: a hit.
    Human("3c3d");
    EXPECT_EQ(m_pDoc->m_nPredictCount, 1);
    EXPECT_EQ(m_pDoc->m_nPredictHits, 1);
    EXPECT_EQ(m_search.m_Requests.back().m_bPredicted, 0);
}

TEST_F(GameFlowTest, ARemoteMoveAtTheLastEntryEndsTheGameAsADraw)
{
    // A record one entry short of full, the serial-port player (first player) to move.
    static const char* const s_szCycle[4] = {"5i4h", "5a4b", "4h5i", "4b5a"};
    for (int i = 0; i < KIFU_MOVE_MAX - 1; i++)
        RecordMove(*m_pDoc, Usi(s_szCycle[i % 4]));
    m_pDoc->m_nPlayerKind[0] = PLAYER_COM;
    m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
    m_pDoc->UpdateGameStatus();
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_COM);

    m_pFlow->ProcessReceivedMove("+4859OU", 0);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nLastMove, KIFU_MOVE_MAX);
    EXPECT_EQ(m_pDoc->m_Kifu[KIFU_MOVE_MAX - 1].m_nStatus, SST_DRAW);
    EXPECT_EQ(m_pDoc->m_nWinner, -1);
    ASSERT_EQ(m_view.m_Results.size(), 1u);
    EXPECT_EQ(m_view.m_Results[0], "最大手数に達したため引き分け");
}

TEST_F(GameFlowTest, TheEngineResignsBeforeTheRecordIsFull)
{
    m_pDoc->m_nPlayerKind[0] = PLAYER_ENGINE;
    m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
    m_pFlow->GameStart();
    m_pDoc->m_CurrentBoard.m_nTesu = 2998;
    EngineAnswers("7g7f");
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nWinner, 1);
    EXPECT_EQ(m_pDoc->m_Kifu[0].m_nStatus, SST_RESIGN);
    EXPECT_NE(TakeLog().find("棋譜のサイズが限界を超えたので投了する"), std::string::npos);
}

TEST_F(GameFlowTest, NavigationStopsAtTheEndsAndResumeCutsTheRecord)
{
    StartGame(PLAYER_HUMAN, PLAYER_HUMAN);
    for (const char* usi : {"7g7f", "3c3d", "8h2b+", "3a2b", "2g2f", "4a3b", "2f2e"})
        Human(usi);
    ASSERT_EQ(m_pDoc->m_nLastMove, 7);
    const struct {
        void (CGameFlow::*pfnStep)();
        int nExpected;
    } steps[] = {{&CGameFlow::GoBack, 6},    {&CGameFlow::GoBack10, 0},    {&CGameFlow::GoBack, 0},
                 {&CGameFlow::GoForward, 1}, {&CGameFlow::GoForward10, 7}, {&CGameFlow::GoToFirst, 0},
                 {&CGameFlow::GoToLast, 7},  {&CGameFlow::GoBack10, 0}};
    for (const auto& step : steps) {
        (m_pFlow.get()->*step.pfnStep)();
        EXPECT_EQ(m_pDoc->m_nCurrentMove, step.nExpected);
        EXPECT_EQ(m_view.m_nSelected, step.nExpected);
        EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
    }
    m_pFlow->GoToMove(1000 + 2, 1);
    m_view.SetComment("note at 2");
    m_pFlow->GoToMove(1000 + 5, 1);
    EXPECT_EQ(m_pDoc->m_strComment[2], "note at 2");
    m_pFlow->OnResume();
    EXPECT_EQ(m_pDoc->m_nLastMove, 5);
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    // The graph gets the value of every move that is left: entry n is move n, the last one included.
    EXPECT_EQ(m_view.m_nEvalCount, 6);
}

}  // namespace

namespace {

using namespace gametest;

// A game that has ended adds nothing more: an interruption after the resignation (as the window records
// one at the record's limit) and a stop are refused. A new game from the board goes on from the position
// without the old closing entry (and without its time), and its record reads back.
TEST_F(GameFlowTest, AnEndedGameAddsNothingAndANewGameFromTheBoardDropsItsEnd)
{
    StartGame(PLAYER_HUMAN, PLAYER_HUMAN);
    Human("7g7f");
    m_pFlow->OnResign();
    ASSERT_EQ(Status(), GAME_STATUS_NO_GAME);
    ASSERT_EQ(m_pDoc->m_nLastMove, 2);
    m_pFlow->SpecialMove(SST_SUSPEND);
    m_pFlow->OnStop();
    EXPECT_EQ(m_pDoc->m_nLastMove, 2);
    EXPECT_EQ(m_pDoc->m_Kifu[1].m_nStatus, SST_RESIGN);
    EXPECT_EQ(m_view.m_KifuLines.size(), 3u);

    CNewGameConditions c = m_pFlow->BeginNewGame();
    c.nStartIdx = TEAI_CURRENT;
    m_pFlow->NewGame(c);
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
    Human("3c3d");
    ASSERT_EQ(m_pDoc->m_nLastMove, 2);
    EXPECT_EQ(m_pDoc->m_Kifu[1].m_nStatus, SST_MOVE);
    EXPECT_EQ(m_pDoc->m_nTime[1], 1);
    std::string kif;
    m_pDoc->GetKifText(&kif);
    CTavrineDoc readBack;
    ASSERT_EQ(readBack.LoadKifText(KIF_KIND_KIF, kif), 1) << kif;
    EXPECT_EQ(readBack.m_nLastMove, 2);
}

TEST_F(GameFlowTest, AClickOnAnInterruptedGameAsksBeforeDroppingMoves)
{
    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    Human("7g7f");
    EngineAnswers("3c3d");
    m_pFlow->GoBack();
    m_view.m_bAnswerYes = false;
    EXPECT_FALSE(m_pFlow->OnResumeFromBoard());
    EXPECT_EQ(m_pDoc->m_nLastMove, 2);
    EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
    m_view.m_bAnswerYes = true;
    EXPECT_TRUE(m_pFlow->OnResumeFromBoard());
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(Status(), GAME_STATUS_THINKING);
}

TEST_F(GameFlowTest, AStartThatCannotOpenItsPortSaysSoAndShowsNoGame)
{
    CComPort ports[2];
    MakeFlow(CGameLinks{{&ports[0], &ports[1]}, nullptr, nullptr});
    CGameFiles files;
    files.strComDevice[1] = "/nonexistent/tty";
    m_pFlow->SetFiles(files);
    StartGame(PLAYER_ENGINE, PLAYER_COM);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_TRUE(m_search.m_Requests.empty());
    ASSERT_EQ(m_view.m_Messages.size(), 1u);
    EXPECT_EQ(m_view.m_Messages[0], "COM PORT初期化失敗[/nonexistent/tty]");
}

TEST_F(GameFlowTest, TheTimerRedrawsTheClocksOnlyDuringAGame)
{
    const struct {
        int nStatus;
        int nRedraws;
    } cases[] = {{GAME_STATUS_THINKING, 1}, {GAME_STATUS_PICKED, 1}, {GAME_STATUS_STOPPED, 0}, {GAME_STATUS_NO_GAME, 0}};
    for (const auto& c : cases) {
        m_pDoc->m_nGameStatus = c.nStatus;
        m_view.m_nInfoRedraws = 0;
        m_pFlow->OnTimer();
        EXPECT_EQ(m_view.m_nInfoRedraws, c.nRedraws) << c.nStatus;
    }
}

}  // namespace
