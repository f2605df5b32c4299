// The network game's ends as the person meets them, on loopback: a link lost during the game or before
// it, a start that fails, the one-to-one server that listens until a game begins, and the engine's time
// bounded by the server's clock, with a whole game the server times out and its record saved and read back.
#include "flow_network_fixture.h"

#include "board/board_text.h"
#include "platform/codepage.h"
#include "game/net_host.h"
#include "records/record_data.h"
#include "records/record_file_ui.h"

namespace {

using namespace nettest;

using Steps = std::vector<SStep>;

// The pre-game lines a game server sends this client, up to the summary (START left to the case).
Steps LoginAndSummary(const SSummary& summary)
{
    return {Expect("LOGIN " + kUser), Send("LOGIN:" + kUser + " OK\n" + SummaryText(summary)), Expect("AGREE")};
}

// The link goes while the game waits for the opponent: the game stops with every move in its record,
// nothing waits or runs a clock, and the box, the status bar and the chat say why.
TEST_F(FlowNetworkTest, ALostLinkStopsTheGameWithItsRecord)
{
    const struct {
        const char* szName;
        bool bLongLine;  // the server sends a line longer than the link takes, else it closes
        const char* szReason;
    } cases[] = {
        {"the server closes", false, "TCP:接続が切れました"},
        {"an over-long line", true, "TCP:受信した行が長すぎるため接続が切れました"},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        Steps tail = {Expect("+7776FU"), Send("+7776FU,T1\n-3334FU,T1\n"), Expect("+2726FU")};
        if (c.bLongLine)
            tail.push_back(Send(std::string(CTcp::MAX_LINE_BYTES + 10, 'x') + "\n"));
        CScriptPeer server(Join(GameServerOpening("+"), tail));
        s.search.m_Script = {"7g7f", "2g2f"};
        s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nLastMove >= 3; })) << c.szName;
        if (!c.bLongLine)
            server.Close();
        ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; })) << c.szName;
        EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED) << c.szName;
        EXPECT_FALSE(s.search.m_bRunning) << c.szName;
        ASSERT_EQ(s.doc.m_nLastMove, 4) << c.szName;  // the three moves and the interruption
        EXPECT_EQ(s.LastStatus(), SST_SUSPEND) << c.szName;
        std::string kif;
        s.doc.GetKifText(&kif);
        EXPECT_NE(kif.find("   3 ２六歩(27)"), std::string::npos) << c.szName << kif;
        EXPECT_NE(kif.find("まで3手で中断"), std::string::npos) << c.szName << kif;
        EXPECT_TRUE(Contains(s.view.m_Messages, c.szReason)) << c.szName;
        EXPECT_EQ(s.view.m_strStatus[0], c.szReason) << c.szName;
        EXPECT_TRUE(Contains(s.view.m_Chat, c.szReason)) << c.szName;
        EXPECT_TRUE(s.view.m_Results.empty()) << c.szName;
        EXPECT_TRUE(s.flow.CanTcpLoginOnly()) << c.szName;
    }
}

// A start that ends before the game leaves no game: no thinking, no clock, the reason in a box, the chat
// window told the link is closed, and the commands of a new game or a login open again.
TEST_F(FlowNetworkTest, AStartThatFailsLeavesNoGame)
{
    SSummary summary;
    const Steps agreed = LoginAndSummary(summary);
    const struct {
        const char* szName;
        Steps script;     // empty: nobody listens
        bool bCloses;     // the server closes after its script
        const char* szReason;
        bool bSilent = false;  // the server keeps the link and says nothing: the clock gives it up
    } cases[] = {
        {"nobody listens", {}, false, "TCP:サーバに接続できませんでした"},
        {"the login is refused", {Expect("LOGIN " + kUser), Send("LOGIN:incorrect\n")}, false, "TCP:ログインが拒否された"},
        {"the game is rejected", Join(agreed, {Send("REJECT:" + kGameId + " by opponent\n")}), false,
         "TCP:リジェクトされた"},
        {"lost before the login reply", {Expect("LOGIN " + kUser)}, true, "TCP:接続が切れました"},
        {"lost before the summary", {Expect("LOGIN " + kUser), Send("LOGIN:" + kUser + " OK\n")}, true,
         "TCP:接続が切れました"},
        {"lost before START", agreed, true, "TCP:接続が切れました"},
        {"no answer to the login", {Expect("LOGIN " + kUser)}, false, "TCP:サーバからログインの応答がありません", true},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        std::unique_ptr<CScriptPeer> pServer;
        const int nPort = c.script.empty() ? tcptest::FreePort() : (pServer = std::make_unique<CScriptPeer>(c.script))->Port();
        s.search.m_Script = {"7g7f"};
        s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, nPort, 0, 0);
        s.view.m_KifuLines = {"stale"};
        s.view.m_nRedraws = 0;
        if (pServer) {
            ASSERT_TRUE(PumpUntil([&] { return pServer->Done(); })) << c.szName;
            EXPECT_EQ(pServer->Failure(), "") << c.szName;
            if (c.bCloses)
                pServer->Close();
        }
        if (c.bSilent) {
            // The start waits through the ticks of its bound (shortened here), and is given up at the last.
            s.flow.m_nLoginTimeoutTicks = 4;
            for (int i = 0; i < s.flow.m_nLoginTimeoutTicks - 1; i++)
                s.flow.OnTimer();
            PumpUntil([&] { return false; }, 50);
            EXPECT_TRUE(s.view.m_Messages.empty()) << c.szName;
            EXPECT_EQ(s.flow.NetworkStartStage(), CGameFlow::ENetStart::CONNECTING) << c.szName;
            s.flow.OnTimer();
        }
        ASSERT_TRUE(PumpUntil([&] { return Contains(s.view.m_Messages, c.szReason); })) << c.szName;
        PumpUntil([&] { return false; }, 50);
        EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME) << c.szName;
        EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED) << c.szName;
        EXPECT_TRUE(s.search.m_Requests.empty()) << c.szName;
        EXPECT_EQ(s.view.m_Messages.size(), 1u) << c.szName;
        EXPECT_EQ(s.view.m_strStatus[0], c.szReason) << c.szName;
        EXPECT_TRUE(Contains(s.view.m_Chat, "接続を閉じました")) << c.szName;
        EXPECT_EQ(s.view.m_strChatUser, "") << c.szName;
        EXPECT_TRUE(s.flow.CanTcpLoginOnly()) << c.szName;
        EXPECT_TRUE(tcptest::WaitUntil([&] { return s.tcp.GetConnectState() == 0; })) << c.szName;
        // The board and the list show the document as it is, and nothing waits to be stopped.
        EXPECT_EQ(s.view.m_KifuLines, std::vector<std::string>{"  0 開始局面"}) << c.szName;
        EXPECT_GT(s.view.m_nRedraws, 0) << c.szName;
        EXPECT_EQ(s.flow.NetworkStartStage(), CGameFlow::ENetStart::NONE) << c.szName;
        EXPECT_FALSE(s.flow.CanStop()) << c.szName;
    }
}

// While a network game's start waits for the peer nothing of a game shows (no mover, no clock, the
// board and list of the document as prepared, not the last game's), the window says what is waited for,
// and "停止" gives the start up without a box: the link is closed, a server that has the login hears
// LOGOUT, and what the peer sends or how it connects after the stop starts nothing.
TEST_F(FlowNetworkTest, StopGivesUpANetworkStart)
{
    enum EPeer { NOBODY_LISTENS, SILENT_SERVER, LISTENING_SERVER };
    const struct {
        const char* szName;
        EPeer peer;
        CGameFlow::ENetStart stage;
        const char* szWaiting;  // in the status bar while waiting
        const char* szStopped;  // in the status bar after the stop
    } cases[] = {
        {"nobody listens yet", NOBODY_LISTENS, CGameFlow::ENetStart::CONNECTING, "に接続しています",
         "TCP:接続を中止しました"},
        {"the server never answers, then answers after the stop", SILENT_SERVER, CGameFlow::ENetStart::CONNECTING,
         "に接続しています", "TCP:接続を中止しました"},
        {"the one-to-one server listens", LISTENING_SERVER, CGameFlow::ENetStart::LISTENING,
         "でクライアントの接続を待っています", "TCP:接続待ちを中止しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        m_Sessions.clear();
        CSession& s = NewSession();
        s.tcp.m_nConnectAttempts = 20;  // about 20 s of retries, as the program has them
        const tcptest::CFd listen(c.peer == SILENT_SERVER ? tcptest::Listen() : tcptest::CFd());
        const int nPort = c.peer == SILENT_SERVER ? tcptest::BoundPort(listen.Get()) : tcptest::FreePort();
        s.view.m_KifuLines = {"  0 開始局面", "  1 ７六歩(77)", "  2 ３四歩(33)"};  // the last game's
        if (c.peer == LISTENING_SERVER) {
            CNewGameConditions conditions = s.Conditions(PLAYER_TCP_SERVER, PLAYER_ENGINE, 1);
            conditions.nTcpMode = 1;
            conditions.nTcpServerPort = nPort;
            s.flow.NewGame(conditions);
            ASSERT_TRUE(tcptest::WaitUntil([&] { return s.tcp.GetListenPort() == nPort; }));
        } else {
            s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, nPort, 0, 0);
        }
        const tcptest::CFd peer(c.peer == SILENT_SERVER ? tcptest::Accept(listen.Get()) : tcptest::CFd());
        if (c.peer == SILENT_SERVER)
            ASSERT_EQ(tcptest::ReadLine(peer.Get()).rfind("LOGIN " + kUser, 0), 0u);
        PumpUntil([&] { return false; }, 50);
        EXPECT_EQ(s.flow.NetworkStartStage(), c.stage);
        EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME) << "the engine as first player does not think yet";
        EXPECT_TRUE(s.search.m_Requests.empty());
        EXPECT_EQ(s.view.m_KifuLines, std::vector<std::string>{"  0 開始局面"});
        EXPECT_GT(s.view.m_nRedraws, 0);
        EXPECT_NE(s.view.m_strStatus[0].find(c.szWaiting), std::string::npos) << s.view.m_strStatus[0];
        EXPECT_NE(s.view.m_strStatus[0].find(std::to_string(nPort)), std::string::npos) << s.view.m_strStatus[0];
        EXPECT_TRUE(s.flow.CanStop());
        EXPECT_FALSE(s.flow.CanTcpLoginOnly()) << "the link is the start's";

        s.flow.OnStop();
        EXPECT_EQ(s.flow.NetworkStartStage(), CGameFlow::ENetStart::NONE);
        EXPECT_EQ(s.tcp.GetConnectState(), 0);
        EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED);
        EXPECT_FALSE(s.flow.CanStop());
        EXPECT_TRUE(s.flow.CanTcpLoginOnly());
        EXPECT_EQ(s.view.m_strStatus[0], c.szStopped);

        // Whatever the peer does now starts nothing.
        if (c.peer == SILENT_SERVER) {
            EXPECT_EQ(tcptest::ReadLine(peer.Get()), "LOGOUT\n");
            SSummary summary;
            tcptest::SendAll(peer.Get(), "LOGIN:" + kUser + " OK\n" + SummaryText(summary) + "START:late\n");
            EXPECT_EQ(tcptest::ReadLine(peer.Get()), "") << "closed, no AGREE";
        } else if (c.peer == NOBODY_LISTENS) {
            // A server that comes up on the port after the stop: the link tries no more (it retries
            // every second while it connects).
            tcptest::CFd late(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in addr = tcptest::Loopback(nPort);
            const int nOn = 1;
            ::setsockopt(late.Get(), SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
            if (::bind(late.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(late.Get(), 1) == 0)
                EXPECT_FALSE(tcptest::Readable(late.Get(), 1500)) << "nobody connects after the stop";
        } else {
            tcptest::CFd client;
            EXPECT_NE(tcptest::Connect(client, nPort), 0) << "the port listens no more";
        }
        PumpUntil([&] { return false; }, 100);
        EXPECT_TRUE(s.view.m_Messages.empty()) << s.view.m_Messages.front();
        EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED);
        EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME);
        EXPECT_TRUE(s.search.m_Requests.empty());
    }
}

// A login-only connection that the server ends: the chat window can no longer send and says why.
TEST_F(FlowNetworkTest, ALostLoginOnlyLinkIsShownInTheChat)
{
    CSession& s = NewSession();
    CScriptPeer server({Expect("LOGIN " + kUser + " " + kPassword + " x1"), Send("LOGIN:" + kUser + " OK\n##[LOGIN] +OK x1\n")});
    s.flow.TcpLoginOnly(CTcpLoginValues{0, kPassword, "127.0.0.1", server.Port(), kUser});
    ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nTcpState == TCP_STATE_CHAT; })) << server.Failure();
    EXPECT_EQ(s.view.m_strChatUser, kUser);
    server.Close();
    ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nTcpState == TCP_STATE_CLOSED; }));
    EXPECT_EQ(s.view.m_strChatUser, "");
    EXPECT_TRUE(Contains(s.view.m_Chat, "TCP:接続が切れました"));
    EXPECT_EQ(s.view.m_strStatus[0], "TCP:接続が切れました");
    EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME);
}

// The one-to-one server gives up every connection that does not become a game and waits for the next:
// a refused login, a client that never logs in within its time, one that leaves before it agrees. The
// client that plays then cannot lose by a line that is no move; only its illegal move loses, and its
// word after the end adds nothing to the record.
TEST_F(FlowNetworkTest, TheOneToOneServerListensUntilAGameBegins)
{
    CSession& s = NewSession();
    s.search.m_Script = {"3c3d", "8c8d"};
    int nPort = s.StartServer(PLAYER_TCP_SERVER, PLAYER_ENGINE);
    const auto listeningAgain = [&] {
        EXPECT_TRUE(PumpUntil([&] {
            return s.doc.m_nTcpState == TCP_STATE_WAIT_LOGIN && s.tcp.GetConnectState() == 1 && s.tcp.GetListenPort() != 0;
        }));
        EXPECT_NE(s.view.m_strStatus[0].find("次の接続を待っています"), std::string::npos) << s.view.m_strStatus[0];
        return s.tcp.GetListenPort();
    };
    {
        CScriptPeer refused({Send("LOGIN guest wrong\n"), Expect("LOGIN:incorrect")}, nPort);
        ASSERT_TRUE(PumpUntil([&] { return refused.Done(); }));
        EXPECT_EQ(refused.Failure(), "");
        nPort = listeningAgain();
    }
    {
        // The right login with zero bytes in it is no login: the link is closed without an answer.
        using namespace std::string_literals;
        const std::string line = "LO\0GIN gu\0est "s + kPassword.substr(0, 3) + '\0' + kPassword.substr(3) + "\n";
        CScriptPeer zero({Send(line)}, nPort);
        ASSERT_TRUE(PumpUntil([&] {
            return zero.Done() && m_pLog->GetText().find("TCP:NULを含む行はログインではない") != std::string::npos;
        }));
        nPort = listeningAgain();
        EXPECT_EQ(s.doc.m_strName[0], "Sente");
        EXPECT_EQ(m_pLog->GetText().find(kPassword.substr(3)), std::string::npos);
    }
    {
        // Connected and silent: kept for the ticks of its time, given up at the last.
        CScriptPeer silent({}, nPort);
        ASSERT_TRUE(PumpUntil([&] { return s.tcp.GetConnectState() == 2; }));
        for (int i = 0; i < s.flow.m_nLoginTimeoutTicks - 1; i++)
            s.flow.OnTimer();
        PumpUntil([&] { return false; }, 50);
        EXPECT_EQ(s.tcp.GetConnectState(), 2);
        s.flow.OnTimer();
        nPort = listeningAgain();
    }
    {
        CScriptPeer leaves({Send("LOGIN guest " + kPassword + "\n"), Expect("LOGIN:guest OK"), SkipTo("END Game_Summary")},
                           nPort);
        ASSERT_TRUE(PumpUntil([&] { return leaves.Done() && s.doc.m_nTcpState == TCP_STATE_WAIT_AGREE; }));
        leaves.Close();
        nPort = listeningAgain();
    }
    EXPECT_TRUE(s.view.m_Messages.empty());
    CScriptPeer client(
        {
            Send("LOGIN guest " + kPassword + "\n"),
            Expect("LOGIN:guest OK"),
            SkipTo("END Game_Summary"),
            Send("AGREE\n"),
            Expect("START"),
            Send("+7776FU\n"),
            Expect("-3334FU"),
            Send("hello there\n+2726FU\n"),
            Expect("-8384FU"),
            Send("+7775FU\n"),
            Expect("#ILLEGAL_MOVE"),
            Expect("#LOSE"),
            Send("%TORYO\n"),  // after the end: changes nothing
        },
        nPort);
    ASSERT_TRUE(PumpUntil([&] { return client.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << client.Failure();
    PumpUntil([&] { return false; }, 100);
    EXPECT_EQ(client.Failure(), "");
    EXPECT_EQ(s.doc.m_nWinner, 1);
    ASSERT_EQ(s.doc.m_nLastMove, 5);
    EXPECT_EQ(s.LastStatus(), SST_FOUL_LOSS);
}

// With no password the one-to-one server would refuse every client: it is not started at all.
TEST_F(FlowNetworkTest, TheOneToOneServerNeedsAPassword)
{
    CSession& s = NewSession();
    CNewGameConditions c = s.Conditions(PLAYER_TCP_SERVER, PLAYER_ENGINE, 1);
    c.nTcpMode = 1;
    c.nTcpServerPort = 0;
    c.strTcpPassword.clear();
    s.flow.NewGame(c);
    EXPECT_TRUE(Contains(s.view.m_Messages, "パスワードが必要です"));
    EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME);
    EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED);
    EXPECT_EQ(s.tcp.GetConnectState(), 0);
}

// The one-to-one server's own password never reaches the log, wherever a client's login line puts it:
// glued to the name, as the name, alone, before the flag. A client that logs in with the password as
// its name plays under it: the reply, the summary, the start report and the record's text are logged
// with it masked. The log file is looked at once more when the test ends (FlowNetworkTest).
TEST_F(FlowNetworkTest, TheServersPasswordNeverReachesTheLog)
{
    using namespace std::string_literals;
    const std::string pw = kPassword;
    const struct {
        std::string line;
        bool bAccepted;
    } cases[] = {
        {"LOGIN bob" + pw, false},
        {"LOGIN bob." + pw, false},
        {"LOGIN " + pw, false},
        {"LOGIN " + pw + " bob", false},
        {"LOGIN " + pw + " x1", false},
        {"LOGIN bob " + pw + pw, false},
        {"login " + pw + " " + pw, false},
        {"LOGIN\x01" + pw + " " + pw, false},
        {"LOGIN " + pw + "\0"s + pw, false},
        {"LOGIN " + pw + " " + pw, true},
        {"LOGIN " + pw + " " + pw + " x1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EscapeForLog(c.line));
        m_Sessions.clear();
        m_pLog->ClearOutput();
        CSession& s = NewSession();
        const int nPort = s.StartServer(PLAYER_TCP_SERVER, PLAYER_ENGINE);
        Steps script = {Send(c.line + "\n")};
        if (c.bAccepted) {
            // The client plays a game under the name and resigns on its first turn.
            script.insert(script.end(), {Expect("LOGIN:" + pw + " OK"), SkipTo("END Game_Summary"), Send("AGREE\n"),
                                         Expect("START"), Send("%TORYO\n")});
        }
        CScriptPeer client(script, nPort);
        ASSERT_TRUE(PumpUntil([&] {
            return client.Done() && (c.bAccepted ? s.doc.m_nGameStatus == GAME_STATUS_NO_GAME && s.doc.m_nLastMove == 1
                                                 : m_pLog->GetText().find("次の接続を待つ") != std::string::npos);
        })) << client.Failure();
        EXPECT_EQ(client.Failure(), "");
        const std::string log = m_pLog->GetText();
        EXPECT_EQ(log.find(pw), std::string::npos) << log;
        if (c.bAccepted) {
            EXPECT_EQ(s.doc.m_strName[0], pw);  // the record keeps the name as given
            EXPECT_NE(log.find("TCP送信:[Name+:********]"), std::string::npos) << log;
        }
    }
}

// The client's password never reaches the log, whatever a server sends back: its name, a chat line, an
// error, a summary's names and clock.
TEST_F(FlowNetworkTest, TheClientsPasswordNeverReachesTheLog)
{
    const std::string pw = kPassword;
    CSession& s = NewSession();
    SSummary summary;
    summary.strSente = kUser;
    summary.strGote = "x" + pw;
    summary.strClock = "Total_Time:" + pw + "\n";
    CScriptPeer server({Expect("LOGIN " + kUser + " " + pw),
                        Send("LOGIN:" + pw + " OK\n##[CHAT] x: " + pw + "\n##[ERROR] " + pw + "\n" + SummaryText(summary))});
    s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] {
        return server.Done() && m_pLog->GetText().find("TCP受信(UI):<END Game_Summary>") != std::string::npos;
    })) << server.Failure();
    const std::string log = m_pLog->GetText();
    EXPECT_EQ(log.find(pw), std::string::npos) << log;
    EXPECT_NE(log.find("TCP送信:[LOGIN " + kUser + " ********]"), std::string::npos) << log;
    EXPECT_NE(log.find("TCP受信(UI):<LOGIN:******** OK>"), std::string::npos) << log;
}

// The longest the engine may think on a move by the server's clock: the main time left (by the server's
// own measure), the seconds a move and the increment, less a margin for the link.
TEST(NetworkThinkingBound, ByTheServersClock)
{
    const struct {
        double dTotal, dByoyomi, dIncrement, dLeft;
        double dBound;
    } cases[] = {
        {600, 10, 0, 600, 598 / 20.0 + 8},   // a share of the main time and the seconds a move
        {600, 10, 0, 10, 8 / 20.0 + 8},
        {600, 10, 0, 0, 8},                  // the seconds a move only
        {600, 10, 0, -3, 8},                 // a server that counts more than it gave
        {900, 0, 0, 900, 898 / 20.0},        // sudden death: a share only
        {900, 0, 0, 10, 8 / 20.0},
        {900, 0, 0, 2, 0.1},                 // nothing left but the least
        {300, 0, 10, 300, 298 / 20.0 + 10},  // the increment comes after the move
        {300, 0, 10, 5, 3},                  // never more than the time left
        {300, 0, 10, 0, 0.1},
        {600, 1, 0, 0, 0.1},                 // seconds a move shorter than the margin
        {600, 30, 5, 100, 98 / 20.0 + 33},
        // However long the rule, a move is searched three hours at most.
        {RECORD_SECONDS_MAX, 0, 0, RECORD_SECONDS_MAX, 3 * 3600},
        {RECORD_SECONDS_MAX, RECORD_SECONDS_MAX, RECORD_SECONDS_MAX, 3000.0 * RECORD_SECONDS_MAX, 3 * 3600},
    };
    for (const auto& c : cases) {
        SNetTimeRule rule;
        rule.bGiven = true;
        rule.dTotal = c.dTotal;
        rule.dByoyomi = c.dByoyomi;
        rule.dIncrement = c.dIncrement;
        EXPECT_NEAR(NetworkThinkingBound(rule, c.dLeft), c.dBound, 1e-9)
            << c.dTotal << " " << c.dByoyomi << " " << c.dIncrement << " " << c.dLeft;
    }
}

// Whatever level the engine plays, each of its searches in a game against a server is bounded by the
// time the server's clock leaves it; the server's "T0" costs nothing.
TEST_F(FlowNetworkTest, TheEnginesTimeFollowsTheServersClock)
{
    for (const int nLevel : {1, 40, int(LEVEL_2HOUR)}) {
        m_Sessions.clear();
        CSession& s = NewSession();
        SSummary summary;
        summary.strYourTurn = "+";
        summary.strClock = "Total_Time:600\nByoyomi:10\n";
        CScriptPeer server(Join(LoginAndSummary(summary), {
                                                             Send("START:clock\n"),
                                                             Expect("+7776FU"),
                                                             Send("+7776FU,T590\n-3334FU,T0\n"),
                                                             Expect("+2726FU"),
                                                             Send("+2726FU,T0\n-8384FU,T3\n"),
                                                             Expect("+2625FU"),
                                                             Send("+2625FU,T1\n%TORYO,T1\n#RESIGN\n#WIN\n"),
                                                         }));
        s.search.m_Script = {"7g7f", "2g2f", "2f2e"};
        CNewGameConditions c = s.Conditions(PLAYER_ENGINE, PLAYER_TCP_CLIENT, 1);
        c.nLevel[0] = nLevel;
        c.strTcpClientIp = "127.0.0.1";
        c.nTcpClientPort = server.Port();
        s.flow.NewGame(c);
        ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
            << server.Failure();
        ASSERT_EQ(s.search.m_Requests.size(), 3u) << nLevel;
        EXPECT_EQ(s.search.m_Requests[0].m_nLevel, nLevel);
        // 600 left, then 10 after the server's 590 seconds, then still 10: its "T0" cost nothing.
        EXPECT_NEAR(s.search.m_Requests[0].m_dMaxSeconds, 598 / 20.0 + 8, 1e-9) << nLevel;
        EXPECT_NEAR(s.search.m_Requests[1].m_dMaxSeconds, 8 / 20.0 + 8, 1e-9) << nLevel;
        EXPECT_NEAR(s.search.m_Requests[2].m_dMaxSeconds, 8 / 20.0 + 8, 1e-9) << nLevel;
        EXPECT_EQ(s.doc.m_nTime[1], 0) << "the opponent's move timed T0";
        EXPECT_EQ(s.doc.m_nTime[2], 590) << nLevel;
        EXPECT_EQ(s.doc.m_nWinner, 0) << nLevel;
    }
}

// Every time of the game in the server's unit, each side by its own rule: the server's times of both
// sides' moves, the records' times cut to whole seconds from the server's clock, and the engine's bound
// from its own side's rule and what that clock leaves it.
TEST_F(FlowNetworkTest, TheServersTimeUnitAndEachSidesRule)
{
    const auto bound = [](double dTotal, double dByoyomi, double dIncrement, double dLeft) {
        SNetTimeRule rule;
        rule.bGiven = true;
        rule.dTotal = dTotal;
        rule.dByoyomi = dByoyomi;
        rule.dIncrement = dIncrement;
        return NetworkThinkingBound(rule, dLeft);
    };
    const struct {
        const char* szName;
        std::string strTimeBlocks;
        const char* szT[5];            // the server's times of moves 1-5 (this program plays "+")
        double dBound[3];              // the engine's bound at its three moves
        int nTime[5];                  // the record's cumulative seconds of moves 1-5
    } cases[] = {
        {"1min",
         "BEGIN Time\nTime_Unit:1min\nTotal_Time:10\nByoyomi:1\nEND Time\n",
         {"2", "1", "3", "0", "1"},
         {bound(600, 60, 0, 600), bound(600, 60, 0, 480), bound(600, 60, 0, 300)},
         {120, 60, 300, 60, 360}},
        {"1msec with an increment",
         "BEGIN Time\nTime_Unit:1msec\nTotal_Time:60000\nIncrement:10000\nEND Time\n",
         {"1500", "2500", "1700", "0", "800"},
         {bound(60, 0, 10, 60), bound(60, 0, 10, 68.5), bound(60, 0, 10, 76.8)},
         {1, 2, 3, 2, 4}},
        {"Time+ in seconds, Time- in minutes",
         "BEGIN Time+\nTime_Unit:1sec\nTotal_Time:600\nByoyomi:10\nEND Time+\n"
         "BEGIN Time-\nTime_Unit:1min\nTotal_Time:10\nEND Time-\n",
         {"30", "2", "20", "1", "5"},
         {bound(600, 10, 0, 600), bound(600, 10, 0, 570), bound(600, 10, 0, 550)},
         {30, 120, 50, 180, 55}},
        {"Time- first, Time+ in minutes",
         "BEGIN Time-\nTime_Unit:1sec\nTotal_Time:300\nEND Time-\n"
         "BEGIN Time+\nTime_Unit:1min\nTotal_Time:10\nByoyomi:1\nEND Time+\n",
         {"1", "7", "2", "0", "1"},
         {bound(600, 60, 0, 600), bound(600, 60, 0, 540), bound(600, 60, 0, 420)},
         {60, 7, 180, 7, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        m_Sessions.clear();
        CSession& s = NewSession();
        SSummary summary;
        summary.strYourTurn = "+";
        summary.strTimeBlocks = c.strTimeBlocks;
        const auto t = [&](int i) { return std::string(",T") + c.szT[i] + "\n"; };
        CScriptPeer server(Join(LoginAndSummary(summary), {
                                                             Send("START:units\n"),
                                                             Expect("+7776FU"),
                                                             Send("+7776FU" + t(0) + "-3334FU" + t(1)),
                                                             Expect("+2726FU"),
                                                             Send("+2726FU" + t(2) + "-8384FU" + t(3)),
                                                             Expect("+2625FU"),
                                                             Send("+2625FU" + t(4) + "%TORYO,T1\n#RESIGN\n#WIN\n"),
                                                         }));
        s.search.m_Script = {"7g7f", "2g2f", "2f2e"};
        s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
            << server.Failure();
        ASSERT_EQ(s.search.m_Requests.size(), 3u);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(s.search.m_Requests[i].m_dMaxSeconds, c.dBound[i], 1e-9) << "search " << i;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(s.doc.m_nTime[i], c.nTime[i]) << "move " << i + 1;
        EXPECT_EQ(s.doc.m_nWinner, 0);
    }
}

// A one-to-one client's move times at, near and past the longest time a record holds: taken up to that
// bound, never past it, the total and the record list's line too; a time past it is logged.
TEST_F(FlowNetworkTest, APeersMoveTimesAreBounded)
{
    const int MAX = RECORD_SECONDS_MAX;
    const struct {
        const char* szT[3];
        int nTime[3];  // the client's cumulative seconds after its moves 1, 3 and 5
        bool bLogged;
    } cases[] = {
        {{"99999999999", "99999999999", "99999999999"}, {MAX, MAX, MAX}, true},
        {{"35999997", "1", "1"}, {MAX - 2, MAX - 1, MAX}, false},
        {{"35999998", "1", "36000000"}, {MAX - 1, MAX, MAX}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szT[0]);
        m_Sessions.clear();
        m_pLog->ClearOutput();
        CSession& s = NewSession();
        s.search.m_Script = {"3c3d", "8c8d", "8d8e"};
        const int nPort = s.StartServer(PLAYER_TCP_SERVER, PLAYER_ENGINE);
        CScriptPeer client(
            {
                Send("LOGIN guest " + kPassword + "\n"),
                Expect("LOGIN:guest OK"),
                SkipTo("END Game_Summary"),
                Send("AGREE\n"),
                Expect("START"),
                Send(std::string("+7776FU,T") + c.szT[0] + "\n"),
                Expect("-3334FU"),
                Send(std::string("+2726FU,T") + c.szT[1] + "\n"),
                Expect("-8384FU"),
                Send(std::string("+2625FU,T") + c.szT[2] + "\n"),
                Expect("-8485FU"),
                Send("%TORYO\n"),
            },
            nPort);
        ASSERT_TRUE(PumpUntil([&] { return client.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
            << client.Failure();
        ASSERT_GE(s.doc.m_nLastMove, 6);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(s.doc.m_nTime[2 * i], c.nTime[i]) << "move " << 2 * i + 1;
        EXPECT_EQ(s.doc.m_nTotalTime[0], c.nTime[2]);
        // The list's line of the last move: its seconds and the total, both within the bound.
        char field[64];
        std::snprintf(field, sizeof(field), " %3d %02d:%02d", c.nTime[2] - c.nTime[1], c.nTime[2] / 60, c.nTime[2] % 60);
        ASSERT_GE(s.view.m_KifuLines.size(), 6u);
        EXPECT_NE(s.view.m_KifuLines[5].find(field), std::string::npos) << s.view.m_KifuLines[5];
        for (const std::string& line : s.view.m_KifuLines)
            EXPECT_EQ(line.find("999999999"), std::string::npos) << line;
        EXPECT_EQ(m_pLog->GetText().find("指し手の消費時間が大きすぎる (最大9999:59:59) -> 最大とする") != std::string::npos,
                  c.bLogged);
        EXPECT_EQ(s.doc.m_nWinner, 1);
    }
}

// A handicap game from the server's position: the result names the sides by the handicap, the giver
// (the second player, who moves first) 上手, in the box and in the record.
TEST_F(FlowNetworkTest, AHandicapGameNamesTheSidesByTheHandicap)
{
    CSession& s = NewSession();
    SSummary summary;
    summary.strYourTurn = "+";
    summary.strToMove = "-";
    summary.strPosition = GetTeaiCSA(TEAI_KAKU) + "\n";  // the rows and the side line "-"
    CScriptPeer server(Join(LoginAndSummary(summary), {
                                                         Send("START:handicap\n-3334FU,T1\n"),
                                                         Expect("+7776FU"),
                                                         Send("+7776FU,T1\n%TORYO,T1\n#RESIGN\n#WIN\n"),
                                                     }));
    s.search.m_Script = {"7g7f"};
    s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << server.Failure();
    EXPECT_EQ(s.doc.m_nStartIdx, TEAI_OTHER);
    EXPECT_EQ(s.view.m_Results, std::vector<std::string>{"下手[Sente]の勝ち!"});
    std::string kif;
    s.doc.GetKifText(&kif);
    EXPECT_NE(kif.find("まで2手で下手の勝ち"), std::string::npos) << kif;
}

// A whole game on loopback that the server times out: this program's move after its time is no part of
// the saved record, which reads back with the time loss on this program's side.
TEST_F(FlowNetworkTest, AGameTheServerTimesOutIsSavedAsALoss)
{
    CSession& s = NewSession();
    SSummary summary;
    summary.strYourTurn = "+";
    summary.strSente = kUser;
    summary.strGote = "opponent";
    summary.strClock = "Total_Time:60\nByoyomi:0\n";
    CScriptPeer server(Join(LoginAndSummary(summary), {
                                                         Send("START:timeout\n"),
                                                         Expect("+7776FU"),
                                                         Send("+7776FU,T30\n-3334FU,T2\n"),
                                                         Expect("+2726FU"),
                                                         Send("+2726FU,T29\n-8384FU,T2\n"),
                                                         Expect("+2625FU"),
                                                         Send("#TIME_UP\n#LOSE\n"),
                                                     }));
    s.search.m_Script = {"7g7f", "2g2f", "2f2e"};
    s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << server.Failure();
    // One second was left for the last move: the engine was given the least.
    ASSERT_EQ(s.search.m_Requests.size(), 3u);
    EXPECT_NEAR(s.search.m_Requests[2].m_dMaxSeconds, 0.1, 1e-9);
    EXPECT_EQ(s.view.m_Results, std::vector<std::string>{"時間切れ 後手[opponent]の勝ち!"});

    const std::string path = m_logPath + ".kif";
    CSavePathUi ui(path);
    s.doc.m_pFileUi = &ui;
    ASSERT_EQ(s.doc.SaveKifFile(), 1);
    CTavrineDoc readBack;
    readBack.m_pFileUi = &ui;
    ASSERT_EQ(readBack.LoadKifFile(path.c_str()), 1) << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
    ASSERT_EQ(readBack.m_nLastMove, 5);  // four moves and the time loss
    EXPECT_EQ(readBack.m_Kifu[4].m_nStatus, SST_TIME_LOSS);
    EXPECT_EQ(readBack.m_Kifu[4].m_nSrcOwner, 0);  // the first side lost on time
    std::string move;
    readBack.m_Kifu[3].GetCSA(move);
    EXPECT_EQ(move, "-8384FU");
    std::string kif;
    readBack.GetKifText(&kif);
    EXPECT_NE(kif.find("まで4手で時間切れにより後手の勝ち"), std::string::npos) << kif;
    std::filesystem::remove(path);
}

}  // namespace
