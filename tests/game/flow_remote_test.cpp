// Remote players through the game flow: the transitions of a game with a serial opponent on a pty pair,
// the table of received words, the time a received move brings, a live serial game and a game against
// the stand-in thinking library.
#include <dlfcn.h>

#include <functional>

#include "game_test_util.h"
#include "records/record_data.h"
#include "remote/sikou_dll.h"

namespace {

using namespace gametest;

class RemoteTest : public GameFlowTest {
public:  // the cases of a table reach them
    void SetUp() override
    {
        GameFlowTest::SetUp();
        UsePorts();
    }
    void TearDown() override
    {
        for (CComPort& port : m_ports)
            port.Close();
        GameFlowTest::TearDown();
    }
    void UsePorts()
    {
        MakeFlow(CGameLinks{{&m_ports[0], &m_ports[1]}, nullptr, nullptr});
        CGameFiles files;
        files.strComDevice[0] = files.strComDevice[1] = m_peer.Path();
        m_pFlow->SetFiles(files);
    }
    void Fresh()
    {
        for (CComPort& port : m_ports)
            port.Close();
        m_peer.Read(0, 100);  // what an earlier case left on the line
        m_pDoc = std::make_unique<CTavrineDoc>();
        m_search = CScriptedSearch();
        m_view = CFakeView();
        UsePorts();
    }
    // Everything the serial opponent received: lines as counted in the expected text, then a short
    // look for more.
    std::string Sent(const std::string& expected)
    {
        const int nLines = static_cast<int>(std::count(expected.begin(), expected.end(), '\n'));
        std::string got = m_peer.Read(nLines);
        return got + m_peer.Read(nLines + 1, 100);
    }

    CPtyPeer m_peer;
    CComPort m_ports[2];
};

TEST_F(RemoteTest, TransitionsOfAGameWithASerialOpponent)
{
    using Event = std::function<void(RemoteTest&)>;
    const struct {
        const char* szName;
        int nKind0, nKind1;
        Event event;
        int nStatus;
        std::string sent;
        int nEntries;
    } cases[] = {
        {"person's move", PLAYER_HUMAN, PLAYER_COM, [](RemoteTest& t) { t.Human("7g7f"); }, GAME_STATUS_WAIT_COM,
         "+7776FU\n", 1},
        {"received move", PLAYER_COM, PLAYER_HUMAN, [](RemoteTest& t) { t.m_pFlow->ProcessReceivedMove("+7776FU", 0); },
         GAME_STATUS_WAIT_INPUT, "", 1},
        {"received move, engine replies", PLAYER_COM, PLAYER_ENGINE,
         [](RemoteTest& t) { t.m_pFlow->ProcessReceivedMove("+2726FU", 0); }, GAME_STATUS_THINKING, "", 1},
        {"engine's move", PLAYER_ENGINE, PLAYER_COM, [](RemoteTest& t) { t.EngineAnswers("7g7f"); },
         GAME_STATUS_WAIT_COM, "+7776FU\n", 1},
        {"engine resigns", PLAYER_ENGINE, PLAYER_COM, [](RemoteTest& t) { t.EngineAnswers("resign"); },
         GAME_STATUS_NO_GAME, "%TORYO\n", 1},
        {"person resigns", PLAYER_HUMAN, PLAYER_COM, [](RemoteTest& t) { t.m_pFlow->OnResign(); },
         GAME_STATUS_NO_GAME, "%TORYO\n", 1},
        {"person stops", PLAYER_HUMAN, PLAYER_COM, [](RemoteTest& t) { t.m_pFlow->OnStop(); }, GAME_STATUS_STOPPED,
         "%CHUDAN\n", 0},
        {"opponent interrupts", PLAYER_COM, PLAYER_HUMAN, [](RemoteTest& t) { t.m_pFlow->ProcessReceivedMove("%CHUDAN", 0); },
         GAME_STATUS_STOPPED, "", 0},
        {"opponent takes back", PLAYER_HUMAN, PLAYER_COM,
         [](RemoteTest& t) {
             t.Human("7g7f");
             t.m_pFlow->ProcessReceivedMove("%MATTA", 0);
         },
         GAME_STATUS_WAIT_INPUT, "+7776FU\n", 0},
        {"take-back asked out of turn", PLAYER_COM, PLAYER_HUMAN,
         [](RemoteTest& t) {
             t.m_pFlow->ProcessReceivedMove("+7776FU", 0);
             t.m_pFlow->ProcessReceivedMove("%MATTA", 0);
         },
         GAME_STATUS_WAIT_INPUT, "", 1},
        {"search result while a person is to move", PLAYER_HUMAN, PLAYER_COM,
         [](RemoteTest& t) {
             t.m_search.m_bRunning = true;
             CSearchRequest request;
             request.m_Board = t.m_pDoc->m_CurrentBoard;
             t.m_search.m_Requests.push_back(request);
             t.m_search.m_Script.push_back("7g7f");
             t.m_search.Finish();
             t.m_pFlow->OnSearchFinish(RESULT_MOVE);
         },
         GAME_STATUS_WAIT_INPUT, "", 0},
        {"unknown word", PLAYER_COM, PLAYER_HUMAN, [](RemoteTest& t) { t.m_pFlow->ProcessReceivedMove("%PASS", 0); },
         GAME_STATUS_WAIT_COM, "", 0},
        // A move the rules refuse stops the game rather than wait for a move that will not come; a line
        // that is no move at all leaves the opponent its turn.
        {"illegal move", PLAYER_COM, PLAYER_HUMAN, [](RemoteTest& t) { t.m_pFlow->ProcessReceivedMove("+7775FU", 0); },
         GAME_STATUS_STOPPED, "", 0},
        {"unreadable move", PLAYER_COM, PLAYER_HUMAN, [](RemoteTest& t) { t.m_pFlow->ProcessReceivedMove("+77", 0); },
         GAME_STATUS_WAIT_COM, "", 0},
    };
    for (const auto& c : cases) {
        Fresh();
        StartGame(c.nKind0, c.nKind1);
        c.event(*this);
        EXPECT_EQ(Status(), c.nStatus) << c.szName;
        EXPECT_EQ(Sent(c.sent), c.sent) << c.szName;
        EXPECT_EQ(m_pDoc->m_nLastMove, c.nEntries) << c.szName;
    }
}

TEST_F(RemoteTest, ReceivedWordsInASeries)
{
    const struct {
        const char* szWord;
        int nReason;        // the game server's reason line before the word
        int nStatus;
        int nWinner;        // -2: not decided
        int nClosingCode;   // the last entry's status; -1 no entry
    } cases[] = {
        {"%TORYO", 0, GAME_STATUS_NO_GAME, 1, SST_RESIGN},
        {"%TORYO,T5", 0, GAME_STATUS_NO_GAME, 1, SST_RESIGN},
        {"#WIN", 4, GAME_STATUS_NO_GAME, 1, SST_TIME_LOSS},
        {"#WIN", 6, GAME_STATUS_NO_GAME, 1, SST_FOUL_LOSS},  // the side to move declared and lost
        // No network player: the side to move is the remote one. It won, so no resignation entry (which
        // would name the side to move the loser) is written.
        {"#LOSE", 5, GAME_STATUS_NO_GAME, 0, -1},
        {"#DRAW", 1, GAME_STATUS_NO_GAME, -1, SST_SENNICHITE},
        {"#CENSORED", 7, GAME_STATUS_NO_GAME, -1, SST_DRAW},
        {"%CHUDAN", 0, GAME_STATUS_STOPPED, -2, -1},
        {"%KACHI", 0, GAME_STATUS_STOPPED, -2, -1},       // the position does not qualify
        {"%SENNICHITE", 0, GAME_STATUS_STOPPED, -2, -1},  // no repetition
        {"%JISHOGI", 0, GAME_STATUS_STOPPED, -2, -1},
        {"%HIKIWAKE", 0, GAME_STATUS_STOPPED, -2, -1},
        {"%PASS", 0, GAME_STATUS_WAIT_COM, -2, -1},
        {"%TORY", 0, GAME_STATUS_WAIT_COM, -2, -1},       // shorter than the word: an unknown word
    };
    for (const auto& c : cases) {
        Fresh();
        StartGame(PLAYER_COM, PLAYER_HUMAN, 2);
        m_pDoc->m_nWinner = -2;
        m_pFlow->SetTcpResultReason(c.nReason);
        m_pFlow->ProcessReceivedMove(c.szWord, 0);
        const bool bClosed = c.nStatus == GAME_STATUS_NO_GAME;
        // A closed game starts the next one of the series after the pause for the serial opponent.
        EXPECT_EQ(Status(), c.nStatus) << c.szWord << " " << c.nReason;
        EXPECT_EQ(m_pDoc->m_nWinner, c.nWinner) << c.szWord << " " << c.nReason;
        EXPECT_EQ(m_pDoc->m_nLastMove, c.nClosingCode >= 0 ? 1 : 0) << c.szWord << " " << c.nReason;
        if (c.nClosingCode >= 0 && m_pDoc->m_nLastMove == 1) {
            EXPECT_EQ(m_pDoc->m_Kifu[0].m_nStatus, c.nClosingCode) << c.szWord << " " << c.nReason;
        }
        const int* n = m_pDoc->m_nResultCount;
        EXPECT_EQ(n[0] + n[1] + n[2], bClosed ? 1 : 0) << c.szWord << " " << c.nReason;
        EXPECT_TRUE(m_view.m_Results.empty()) << c.szWord;
    }
}

TEST_F(RemoteTest, TimeChargedForReceivedMoves)
{
    const struct {
        const char* szLine;
        long long nClockMs;
        int nCharged;
    } cases[] = {
        {"+7776FU,T12", 3000, 12},  // the time the move brings
        {"+7776FU,T0", 3400, 3},    // none: measured
        {"+7776FU", 200, 1},        // measured, at least 1
        // At and past the longest time a record holds: the bound.
        {"+7776FU,T35999999", 200, RECORD_SECONDS_MAX},
        {"+7776FU,T99999999999", 200, RECORD_SECONDS_MAX},
    };
    for (const auto& c : cases) {
        Fresh();
        m_nClockMs = 0;
        StartGame(PLAYER_COM, PLAYER_HUMAN);
        m_nClockMs = c.nClockMs;
        m_pFlow->ProcessReceivedMove(c.szLine, 0);
        ASSERT_EQ(m_pDoc->m_nLastMove, 1) << c.szLine;
        EXPECT_EQ(m_pDoc->m_nTime[0], c.nCharged) << c.szLine;
        EXPECT_EQ(m_pDoc->m_nTotalTime[0], c.nCharged) << c.szLine;
    }
}

TEST_F(RemoteTest, ALiveSerialGame)
{
    StartGame(PLAYER_HUMAN, PLAYER_COM);
    const auto deliver = [this] {
        ASSERT_TRUE(m_receiver.waitForMessage(5000)) << "no line from the port";
        m_receiver.pump([this](const PostedMessage& msg) {
            ASSERT_EQ(msg.nMsg, WM_SERIAL_RECEIVED);
            m_pFlow->OnSerialReceived(msg.wParam, msg.lParam);
        });
    };
    Human("7g7f");
    EXPECT_EQ(m_peer.Read(1), "+7776FU\n");
    m_peer.Write("-3334FU\n");
    deliver();
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(m_pDoc->m_nLastMove, 2);
    Human("2g2f");
    EXPECT_EQ(m_peer.Read(1), "+2726FU\n");
    m_peer.Write("%TORYO\n");
    deliver();
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nWinner, 0);
    ASSERT_EQ(m_view.m_Results.size(), 1u);
    EXPECT_EQ(m_view.m_Results[0], "先手[Sente]の勝ち!");
    EXPECT_EQ(m_pDoc->m_Kifu[3].m_nStatus, SST_RESIGN);
}

#ifdef FAKE_SIKOU_COMPLETE_PATH
TEST_F(RemoteTest, AGameAgainstTheThinkingLibrary)
{
    CSikouDll link;
    ASSERT_EQ(link.Load(&m_receiver, FAKE_SIKOU_COMPLETE_PATH), 1);
    void* hModule = dlopen(FAKE_SIKOU_COMPLETE_PATH, RTLD_NOW);
    ASSERT_NE(hModule, nullptr);
    const auto setAnswer = reinterpret_cast<void (*)(int, int, int, int)>(dlsym(hModule, "fake_set_answer"));
    const auto journal = reinterpret_cast<const char* (*)()>(dlsym(hModule, "fake_journal"));
    MakeFlow(CGameLinks{{nullptr, nullptr}, nullptr, &link});
    const auto deliver = [&] {
        ASSERT_TRUE(m_receiver.waitForMessage(5000)) << "no answer from the library";
        m_receiver.pump([this](const PostedMessage& msg) {
            ASSERT_EQ(msg.nMsg, WM_SIKOU_FINISH);
            m_pFlow->OnSikouFinish(msg.lParam);
        });
    };
    StartGame(PLAYER_HUMAN, PLAYER_SIKOU_DLL);
    setAnswer(32601 + 50, 21, 30, 0);  // 3c3d with the evaluation 50
    Human("7g7f");
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_SIKOU);
    deliver();
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    ASSERT_EQ(m_pDoc->m_nLastMove, 2);
    EXPECT_EQ(m_pDoc->m_nEval[1], 50);
    setAnswer(0, 0, 0, 0);  // resigns
    Human("2g2f");
    deliver();
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nWinner, 0);
    EXPECT_NE(std::string(journal()).find("end;"), std::string::npos);
    dlclose(hModule);
}

// The library is loaded when a game chooses it, not before; an answer the rules refuse stops the game
// with a message rather than leave it waiting for an answer that will not come.
TEST_F(RemoteTest, TheThinkingLibraryIsLoadedByItsGameAndItsIllegalMoveStopsIt)
{
    CSikouDll link;
    MakeFlow(CGameLinks{{nullptr, nullptr}, nullptr, &link});
    CGameFiles files;
    files.strSikouLibrary = FAKE_SIKOU_COMPLETE_PATH;
    m_pFlow->SetFiles(files);
    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    EXPECT_FALSE(link.IsLoaded());
    StartGame(PLAYER_HUMAN, PLAYER_SIKOU_DLL);
    ASSERT_TRUE(link.IsLoaded());
    void* hModule = dlopen(FAKE_SIKOU_COMPLETE_PATH, RTLD_NOW);
    ASSERT_NE(hModule, nullptr);
    const auto setAnswer = reinterpret_cast<void (*)(int, int, int, int)>(dlsym(hModule, "fake_set_answer"));
    setAnswer(32601, 21, 39, 0);  // the pawn of 3c two squares on
    Human("7g7f");
    ASSERT_TRUE(m_receiver.waitForMessage(5000)) << "no answer from the library";
    m_receiver.pump([this](const PostedMessage& msg) {
        if (msg.nMsg == WM_SIKOU_FINISH)
            m_pFlow->OnSikouFinish(msg.lParam);
    });
    EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
    ASSERT_EQ(m_view.m_Messages.size(), 1u);
    EXPECT_EQ(m_view.m_Messages[0], "相手の指し手が反則のため対局を中断しました");
    dlclose(hModule);
}
#endif

}  // namespace
