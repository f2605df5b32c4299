// One engine, one user at a time: the guard on every way into a game (new game, 再開, a click on the board
// of a stopped game, a game the network protocol starts) while a tool holds the engine, the study searches
// refused while the game's engine thinks, and no tool beside a game that runs or waits for its network
// stage.
#include <algorithm>

#include "csa_script_server.h"
#include "game_test_util.h"
#include "game/analysis.h"
#include "protocol/net_protocol.h"
#include "remote/tcp.h"

namespace {

using namespace gametest;
using namespace csatest;

constexpr const char* BUSY = "ツールが実行中";
const std::string kGuardUser = "tavrine";
const std::string kGuardPassword = "pw";
const std::string kGuardGameId = "wdoor+testgame-600-10+tavrine+opponent+20260101000000";

enum ESituation {
    ENGINE_THINKS,
    PERSON_TO_MOVE,
    PERSON_TO_MOVE_WHILE_PREDICTING,
    STOPPED_PERSON_TO_MOVE,
    STOPPED_WITH_MOVES_AFTER,
    NO_GAME
};
// PROTOCOL_GAME: a game server offers a game on a login-only connection.
enum ECommand { STUDY_SEARCH, RESUME, CLICK_ON_BOARD, NEW_GAME, PROTOCOL_GAME };

class GameGuardTest : public GameFlowTest {
protected:
    // A new document, window, engine, link and flow for the next case of a table.
    void Fresh()
    {
        m_pFlow.reset();  // before the link it holds
        m_pTcp = std::make_unique<CTcp>();
        m_pTcp->m_nConnectAttempts = 1;
        Renew(CGameLinks{{nullptr, nullptr}, m_pTcp.get(), nullptr});
    }
    void TearDown() override
    {
        m_pFlow.reset();  // before the link it holds
        m_pTcp.reset();
        GameFlowTest::TearDown();
    }
    // The link's lines to the flow until the condition holds; false after the guard (only against a hang).
    bool PumpUntil(const std::function<bool()>& pred, int nGuardMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nGuardMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_receiver.waitForMessage(2);
            m_receiver.pump([this](const PostedMessage& msg) {
                if (msg.nMsg == WM_TCP_RECEIVED)
                    m_pFlow->OnTcpReceived(msg.wParam, msg.lParam);
                else if (msg.nMsg == WM_TCP_CLOSED)
                    m_pFlow->OnTcpClosed(msg.wParam, msg.lParam);
            });
        }
        return true;
    }
    // A login-only connection to a game server that then offers a game: the summary answered with
    // szAnswer, after which the server sends szReply.
    static std::vector<SStep> OfferOnLoginOnly(const char* szAnswer, const std::string& reply)
    {
        SSummary summary;
        summary.strId = kGuardGameId;
        summary.strSente = kGuardUser;
        summary.strGote = "opponent";
        return {Expect("LOGIN " + kGuardUser + " " + kGuardPassword + " x1"),
                Send("LOGIN:" + kGuardUser + " OK\n" + SummaryText(summary)), Expect(szAnswer), Send(reply)};
    }
    void LoginOnly(int nPort) { m_pFlow->TcpLoginOnly(CTcpLoginValues{0, kGuardPassword, "127.0.0.1", nPort, kGuardUser}); }

    std::unique_ptr<CTcp> m_pTcp;
    void Reach(ESituation situation)
    {
        switch (situation) {
        case ENGINE_THINKS:
            StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
            break;
        case PERSON_TO_MOVE:
            StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
            break;
        case PERSON_TO_MOVE_WHILE_PREDICTING:
            // The engine searches the person's expected reply while the person thinks.
            StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
            m_pDoc->m_bExpectThink = 1;
            Human("7g7f");
            {
                CBoard after = m_pDoc->m_CurrentBoard;
                rulestest::Play(after, Usi("3c3d"));
                ASSERT_TRUE(m_search.m_Expected.SetFromUSI("2g2f", after));
            }
            EngineAnswers("3c3d");
            ASSERT_TRUE(m_search.m_bRunning);
            ASSERT_EQ(m_search.m_Requests.back().m_bPredicted, 1);
            break;
        case STOPPED_PERSON_TO_MOVE:
            StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
            m_pFlow->OnStop();
            break;
        case STOPPED_WITH_MOVES_AFTER:
            StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
            Human("7g7f");
            EngineAnswers("3c3d");
            m_pFlow->GoToFirst();
            break;
        case NO_GAME:
            break;
        }
    }
};

TEST_F(GameGuardTest, EveryWayIntoAGameAndEveryStudySearchPassesTheOneGuard)
{
    const struct {
        const char* szName;
        ESituation situation;
        bool bToolRuns;
        ECommand command;
        bool bRuns;
    } cases[] = {
        {"a study search while the engine thinks", ENGINE_THINKS, false, STUDY_SEARCH, false},
        {"a study search between the person's moves", PERSON_TO_MOVE, false, STUDY_SEARCH, true},
        {"a study search while the predicted-move search runs", PERSON_TO_MOVE_WHILE_PREDICTING, false, STUDY_SEARCH,
         true},
        {"a study search in a stopped game", STOPPED_PERSON_TO_MOVE, false, STUDY_SEARCH, true},
        {"a study search with no game", NO_GAME, false, STUDY_SEARCH, true},
        {"再開 of a stopped game", STOPPED_PERSON_TO_MOVE, false, RESUME, true},
        {"再開 of a stopped game while a tool runs", STOPPED_PERSON_TO_MOVE, true, RESUME, false},
        {"再開 with no game while a tool runs", NO_GAME, true, RESUME, false},
        {"a click on a stopped game's board", STOPPED_PERSON_TO_MOVE, false, CLICK_ON_BOARD, true},
        {"a click on a stopped game's board while a tool runs", STOPPED_PERSON_TO_MOVE, true, CLICK_ON_BOARD, false},
        {"a click that would drop moves while a tool runs", STOPPED_WITH_MOVES_AFTER, true, CLICK_ON_BOARD, false},
        {"a new game", NO_GAME, false, NEW_GAME, true},
        {"a new game while a tool runs", NO_GAME, true, NEW_GAME, false},
        {"a game the protocol starts", NO_GAME, false, PROTOCOL_GAME, true},
        {"a game the protocol starts while a tool runs", NO_GAME, true, PROTOCOL_GAME, false},
        {"a game the protocol starts while the person plays one", PERSON_TO_MOVE, false, PROTOCOL_GAME, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Fresh();
        Reach(c.situation);
        bool bToolRuns = false;
        m_pFlow->m_fnGameEntryBlocker = [&bToolRuns] { return std::string(bToolRuns ? BUSY : ""); };
        int nNewGameDialogs = 0;
        m_pFlow->m_fnRunNewGameCommand = [&nNewGameDialogs] { nNewGameDialogs++; };
        bToolRuns = c.bToolRuns;
        m_view.m_Messages.clear();
        m_view.m_strStatus[0].clear();
        const int nStatusBefore = Status();
        const int nLastBefore = m_pDoc->m_nLastMove;
        const std::size_t nRequestsBefore = m_search.m_Requests.size();
        const bool bSearchRan = m_search.m_bRunning;
        CFlowInputHost host(*m_pFlow, *m_pDoc, m_view);
        CMoveInput input(host);

        switch (c.command) {
        case STUDY_SEARCH: {
            const SAnalysisSettings next = GetAnalysisSettings(ANALYSIS_NEXT_MOVE);
            EXPECT_EQ(m_pFlow->StartAnalysisSearch(next.nKind, next.nLevel, next.dSeconds), c.bRuns);
            if (c.bRuns) {
                ASSERT_EQ(m_search.m_Requests.size(), nRequestsBefore + 1);
                EXPECT_EQ(m_pDoc->m_bAnalysis, 1);
                // The search that ran (the predicted one) was stopped before the tables were cleared.
                EXPECT_EQ(m_search.m_nClearsUnderSearch, 0);
            } else {
                // The game's search runs on untouched and its result is still played.
                EXPECT_EQ(m_search.m_Requests.size(), nRequestsBefore);
                EXPECT_TRUE(m_search.m_bRunning);
                EXPECT_FALSE(m_view.m_strStatus[0].empty());
                EngineAnswers("7g7f");
                EXPECT_EQ(m_pDoc->m_nLastMove, 1);
                EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
            }
            break;
        }
        case RESUME:
            m_pFlow->OnResume();
            if (nStatusBefore == GAME_STATUS_NO_GAME)
                EXPECT_EQ(nNewGameDialogs, c.bRuns ? 1 : 0);
            else
                EXPECT_EQ(Status() != GAME_STATUS_STOPPED, c.bRuns);
            EXPECT_EQ(m_view.m_Messages.empty(), c.bRuns);
            break;
        case CLICK_ON_BOARD:
            input.LeftButtonDown(SInputTarget::Square(MakePos(7, 7)), {300, 300});
            input.LeftButtonUp(SInputTarget::Square(MakePos(7, 7)), {300, 300});
            EXPECT_EQ(Status() != GAME_STATUS_STOPPED, c.bRuns);
            EXPECT_EQ(host.m_Refusals.empty(), c.bRuns);
            if (!c.bRuns) {
                // Refused before anything is asked or dropped.
                EXPECT_EQ(host.m_nQuestions, 0);
                EXPECT_EQ(m_pDoc->m_nLastMove, nLastBefore);
            }
            break;
        case NEW_GAME:
            StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
            EXPECT_EQ(Status() == GAME_STATUS_THINKING, c.bRuns);
            EXPECT_EQ(m_view.m_Messages.empty(), c.bRuns);
            break;
        case PROTOCOL_GAME: {
            // Refused, the offer is answered REJECT and the connection stays logged in for the next.
            CScriptPeer server(c.bRuns ? OfferOnLoginOnly("AGREE", "START:" + kGuardGameId + "\n")
                                       : OfferOnLoginOnly("REJECT", "REJECT:" + kGuardGameId + " by " + kGuardUser + "\n"));
            const int nClears = m_search.m_nClears;
            const int nGeneration = m_pFlow->GetGeneration();
            LoginOnly(server.Port());
            ASSERT_TRUE(PumpUntil([&] {
                return server.Done() && (!c.bRuns || m_pDoc->m_nTcpState == TCP_STATE_GAME);
            })) << server.Failure();
            PumpUntil([] { return false; }, 100);  // the server's last line, if any, handled
            EXPECT_EQ(server.Failure(), "");
            EXPECT_EQ(m_pFlow->GetGeneration() != nGeneration, c.bRuns);
            if (c.bRuns) {
                EXPECT_NE(Status(), GAME_STATUS_NO_GAME);
            } else {
                EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_LOGIN_ONLY_EXT);
                EXPECT_EQ(Status(), nStatusBefore);
                EXPECT_EQ(m_pDoc->m_nLastMove, nLastBefore);
                // The tables the tool or the game searches with were never cleared under it.
                EXPECT_EQ(m_search.m_nClears, nClears);
            }
            m_pTcp->Close();
            break;
        }
        }
        // Whatever was refused started no search on the engine the tool holds.
        if (!c.bRuns && c.command != STUDY_SEARCH) {
            EXPECT_EQ(m_search.m_Requests.size(), nRequestsBefore);
            EXPECT_EQ(m_search.m_bRunning, bSearchRan);
        }
    }
}

// A tool that takes the engine after this program agreed: the server's START does not start the game
// beside it; the connection is logged out and the person told why.
TEST_F(GameGuardTest, AToolThatStartsAfterTheAgreementKeepsTheServersGameOut)
{
    Fresh();
    m_pFlow->m_fnGameEntryBlocker = [this] { return std::string(m_pDoc->m_nTcpState == TCP_STATE_GAME ? BUSY : ""); };
    std::vector<SStep> script = OfferOnLoginOnly("AGREE", "START:" + kGuardGameId + "\n");
    script.push_back(Expect("LOGOUT"));
    CScriptPeer server(script);
    LoginOnly(server.Port());
    ASSERT_TRUE(PumpUntil([&] { return server.Done(); })) << server.Failure();
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_CLOSED);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_search.m_nClears, 0);
    EXPECT_TRUE(m_search.m_Requests.empty());
    EXPECT_EQ(m_view.m_Messages, std::vector<std::string>{std::string("TCP:対局を開始できません。\n") + BUSY});
}

// A login-only connection's offer that this program does not take (a tool holds the engine, a game of its
// own is under way, a box of the person's is open, the summary's position cannot be set up) is answered
// REJECT, never AGREE, and leaves the document as it was: its start, its record, its names and sides,
// the game going on. An offer taken becomes the document's game only once the server's START came.
TEST_F(GameGuardTest, AnOfferNotTakenLeavesTheDocumentAlone)
{
    enum EWhy { TOOL_RUNS, GAME_UNDER_WAY, BOX_OPEN, BAD_POSITION, TAKEN };
    const struct {
        const char* szName;
        EWhy why;
    } whys[] = {
        {"a tool runs", TOOL_RUNS},
        {"a game of four moves is under way", GAME_UNDER_WAY},
        {"a box of the person's is open", BOX_OPEN},
        {"the position cannot be set up", BAD_POSITION},
        {"nothing refuses it", TAKEN},
    };
    const auto csa = [](const char* szSfen) {
        std::string text = FromSfen(szSfen).GetCSAString(0);
        std::erase(text, '\r');
        return text;
    };
    const std::string even = csa("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    const std::string problem = csa("8k/9/8P/9/9/9/9/9/K8 b G 1");
    std::string threeKings = problem;
    threeKings.replace(threeKings.find("P5"), 2 + 27, "P5 *  *  *  * +OU *  *  *  * ");
    const struct {
        const char* szName;
        std::string strPosition, strBad;
        const char* szTakenStart;  // the start once taken (SFEN without its move number)
        int nTakenMoves;
    } summaries[] = {
        {"a position of its own", problem, threeKings, "sfen 8k/9/8P/9/9/9/9/9/K8 b G 1", 0},
        {"a resumed game", even + "+7776FU,T3\n-3334FU,T2\n", even + "+7776FU,T3\n-3334FU,T2\n+8811KA\n", "startpos",
         2},
    };
    for (const auto& why : whys) {
        for (const auto& summary : summaries) {
            SCOPED_TRACE(std::string(why.szName) + ", " + summary.szName);
            Fresh();
            // Four moves of a game between the person and the engine; stopped unless it is to go on.
            StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
            Human("7g7f");
            EngineAnswers("3c3d");
            Human("2g2f");
            EngineAnswers("8c8d");
            if (why.why != GAME_UNDER_WAY)
                m_pFlow->OnStop();
            m_pFlow->m_fnGameEntryBlocker = [&why] { return std::string(why.why == TOOL_RUNS ? BUSY : ""); };
            const int nStatus = Status();
            const std::string start = m_pDoc->m_StartBoard.GetSFENString(1);
            const std::string current = m_pDoc->m_CurrentBoard.GetSFENString(1);
            const std::size_t nKifuLines = m_view.m_KifuLines.size();
            const std::size_t nRequests = m_search.m_Requests.size();

            SSummary offer;
            offer.strId = kGuardGameId;
            offer.strSente = "opponent";
            offer.strGote = kGuardUser;
            offer.strYourTurn = "-";
            offer.strPosition = why.why == BAD_POSITION ? summary.strBad : summary.strPosition;
            const bool bTaken = why.why == TAKEN;
            CScriptPeer server({Expect("LOGIN " + kGuardUser + " " + kGuardPassword + " x1"),
                                Send("LOGIN:" + kGuardUser + " OK\n" + SummaryText(offer)),
                                Expect(bTaken ? "AGREE" : "REJECT"),
                                Send(bTaken ? "START:" + kGuardGameId + "\n" : "REJECT:" + kGuardGameId + " by " + kGuardUser + "\n")});
            LoginOnly(server.Port());
            const auto answered = [&] {
                return server.Done() && (!bTaken || m_pDoc->m_nTcpState == TCP_STATE_GAME);
            };
            // The summary's lines come while a box's event loop runs: the person's own box, or the one
            // that says the position cannot be set up.
            bool bInBox = false;
            if (why.why == BOX_OPEN || why.why == BAD_POSITION)
                m_view.m_fnWhileBoxOpen = [&] { bInBox = PumpUntil(answered); };
            if (why.why == BOX_OPEN)
                m_view.ShowMessage("person's box");
            ASSERT_TRUE(PumpUntil(answered)) << server.Failure();
            PumpUntil([] { return false; }, 100);  // the server's last line handled
            EXPECT_EQ(server.Failure(), "");
            EXPECT_EQ(bInBox, why.why == BOX_OPEN || why.why == BAD_POSITION);
            const std::vector<std::string> received = server.Received();
            EXPECT_EQ(std::count(received.begin(), received.end(), "AGREE"), bTaken ? 1 : 0);
            if (bTaken) {
                EXPECT_EQ(m_pDoc->m_StartBoard.GetSFENString(0), summary.szTakenStart);
                EXPECT_EQ(m_pDoc->m_nLastMove, summary.nTakenMoves);
                m_pTcp->Close();
                continue;
            }
            EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_LOGIN_ONLY_EXT);
            EXPECT_EQ(Status(), nStatus);
            EXPECT_EQ(m_pDoc->m_StartBoard.GetSFENString(1), start);
            EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(1), current);
            EXPECT_EQ(m_pDoc->m_nStartIdx, TEAI_HIRATE);
            EXPECT_EQ(m_pDoc->m_nLastMove, 4);
            EXPECT_EQ(m_pDoc->m_nCurrentMove, 4);
            EXPECT_EQ(m_view.m_KifuLines.size(), nKifuLines);
            EXPECT_EQ(m_pDoc->m_nPlayerKind[0], PLAYER_HUMAN);
            EXPECT_EQ(m_pDoc->m_nPlayerKind[1], PLAYER_ENGINE);
            EXPECT_EQ(m_pDoc->m_strName[0], "Sente");
            EXPECT_EQ(m_pDoc->m_strName[1], "Gote");
            EXPECT_EQ(m_search.m_Requests.size(), nRequests);
            if (why.why == GAME_UNDER_WAY) {
                // The person's game goes on from where it was.
                Human("2f2e");
                EXPECT_EQ(m_pDoc->m_nLastMove, 5);
                EXPECT_EQ(Status(), GAME_STATUS_THINKING);
            }
            m_pTcp->Close();
        }
    }
}

TEST_F(GameGuardTest, NoToolBesideAGameThatRunsOrWaitsForItsNetworkStage)
{
    const struct {
        const char* szName;
        ESituation situation;
        bool bUnderWay;
    } cases[] = {
        {"the engine thinks", ENGINE_THINKS, true},
        {"the person is to move", PERSON_TO_MOVE, true},
        {"the game is stopped", STOPPED_PERSON_TO_MOVE, false},
        {"no game", NO_GAME, false},
    };
    for (const auto& c : cases) {
        Fresh();
        Reach(c.situation);
        EXPECT_EQ(m_pFlow->IsGameUnderWay(), c.bUnderWay) << c.szName;
        // The benchmark and the kifu analysis wait for the game to be stopped.
        EXPECT_EQ(m_pFlow->GameToolRefusal().empty(), !c.bUnderWay) << c.szName;
    }
    // A network game waiting for its peer has no game status yet, but the protocol starts it at any
    // moment: it counts as a game. Its link closed, nothing waits.
    Fresh();
    CTcp tcp;
    MakeFlow(CGameLinks{{nullptr, nullptr}, &tcp, nullptr});
    CNewGameConditions conditions = m_pFlow->BeginNewGame();
    conditions.nPlayerKind[0] = PLAYER_TCP_SERVER;
    conditions.nPlayerKind[1] = PLAYER_ENGINE;
    conditions.nTcpMode = 1;
    conditions.nTcpServerPort = 0;  // any free port
    conditions.strTcpPassword = "pw";  // the server is not started without one
    m_pFlow->NewGame(conditions);
    ASSERT_EQ(Status(), GAME_STATUS_NO_GAME);
    ASSERT_NE(m_pDoc->m_nTcpState, 0);
    EXPECT_TRUE(m_pFlow->IsGameUnderWay());
    tcp.Close();
    m_pFlow->GoToMove(0, 1);
    m_pDoc->m_nTcpState = 0;
    EXPECT_FALSE(m_pFlow->IsGameUnderWay());
}

}  // namespace
