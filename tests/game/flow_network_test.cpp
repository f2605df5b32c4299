// The network game through the game flow on loopback: whole games against a scripted public-protocol game
// server (every reason and result word, the time echo, the extended mode with chat), the
// one-to-one server role against a scripted client, a game between two flows of this program, a
// peer's fouls, resignation only on this program's turn, login only, logout and the keep-alive, the
// series' failed sends; and no password in any log line.
#include "flow_network_fixture.h"

namespace {

using namespace nettest;

// A whole game against a game server: the engine plays the first side, the server's echoes correct its
// times, the opponent resigns with the server's time for it and the server's "#RESIGN" and "#WIN" end
// the game won by this program.
TEST_F(FlowNetworkTest, AWholeGameAgainstAGameServerWonByThisProgram)
{
    CSession& s = NewSession();
    CScriptPeer server(Join(GameServerOpening("+"), {
                                                        Expect("+7776FU"),
                                                        Send("+7776FU,T3\n-3334FU,T2\n"),
                                                        Expect("+2726FU"),
                                                        Send("+2726FU,T4\n%TORYO,T9\n#RESIGN\n#WIN\n"),
                                                    }));
    s.search.m_Script = {"7g7f", "2g2f"};
    s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << server.Failure();
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(server.Received(), (std::vector<std::string>{"LOGIN " + kUser + " " + kPassword, "AGREE", "+7776FU", "+2726FU"}));
    EXPECT_EQ(s.doc.m_nWinner, 0);
    EXPECT_EQ(s.doc.m_strName[1], "opponent");
    ASSERT_EQ(s.doc.m_nLastMove, 4);  // three moves and the opponent's resignation
    EXPECT_EQ(s.LastStatus(), SST_RESIGN);
    EXPECT_EQ(s.view.m_Results, std::vector<std::string>{"先手[Sente]の勝ち!"});
    // The server's seconds replace this program's own measure: 3, then 3 + 4.
    EXPECT_EQ(s.doc.m_nTime[0], 3);
    EXPECT_EQ(s.doc.m_nTime[2], 7);
    EXPECT_EQ(s.doc.m_nTotalTime[0], 7);
    ASSERT_GE(s.view.m_KifuLines.size(), 4u);
    EXPECT_NE(s.view.m_KifuLines[1].find("  3*00:03"), std::string::npos) << s.view.m_KifuLines[1];
    EXPECT_NE(s.view.m_KifuLines[3].find("  4*00:07"), std::string::npos) << s.view.m_KifuLines[3];
    // The resignation is recorded with the 9 seconds the server charged it: 2 + 9.
    EXPECT_EQ(s.doc.m_nTime[3], 11);
    EXPECT_EQ(s.doc.m_nTotalTime[1], 11);
    ASSERT_GE(s.view.m_KifuLines.size(), 5u);
    EXPECT_NE(s.view.m_KifuLines[4].find("   9 00:11"), std::string::npos) << s.view.m_KifuLines[4];
}

// Every reason word of a game server with each result word, this program playing either side and being
// the loser or the winner: the record keeps what the server accepted (a move it never repeated is
// dropped), its closing entry names the loser, and the result box says who won and why. Each game runs
// two moves of this program; the tail is what the server sends after this program's second move.
TEST_F(FlowNetworkTest, TheRecordOfAGameServersResult)
{
    const struct {
        bool bSente;          // this program's side
        const char* szTail;
        int nMoves;           // moves in the record
        int nClosing;         // the closing entry
        const char* szEntry;  // the closing entry's line in the saved record
        const char* szSummary;
        const char* szBox;
    } cases[] = {
        // This program's move came after its time: the server never accepted it.
        {true, "#TIME_UP\n#LOSE\n", 2, SST_TIME_LOSS, "   3 切れ負け", "まで2手で時間切れにより後手の勝ち",
         "時間切れ 後手[opponent]の勝ち!"},
        {false, "#TIME_UP\n#LOSE\n", 3, SST_TIME_LOSS, "   4 切れ負け", "まで3手で時間切れにより先手の勝ち",
         "時間切れ 先手[opponent]の勝ち!"},
        {true, "+2726FU,T1\n#TIME_UP\n#WIN\n", 3, SST_TIME_LOSS, "   4 切れ負け", "まで3手で時間切れにより先手の勝ち",
         "時間切れ 先手[Sente]の勝ち!"},
        {false, "-8384FU,T1\n#TIME_UP\n#WIN\n", 4, SST_TIME_LOSS, "   5 切れ負け", "まで4手で時間切れにより後手の勝ち",
         "時間切れ 後手[Gote]の勝ち!"},
        // An illegal move is not accepted either, whoever made it.
        {true, "#ILLEGAL_MOVE\n#LOSE\n", 2, SST_FOUL_LOSS, "   3 反則負け", "まで2手で後手の反則勝ち",
         "反則 後手[opponent]の勝ち!"},
        {false, "#ILLEGAL_MOVE\n#LOSE\n", 3, SST_FOUL_LOSS, "   4 反則負け", "まで3手で先手の反則勝ち",
         "反則 先手[opponent]の勝ち!"},
        {true, "+2726FU,T1\n#ILLEGAL_MOVE\n#WIN\n", 3, SST_FOUL_LOSS, "   4 反則負け", "まで3手で先手の反則勝ち",
         "反則 先手[Sente]の勝ち!"},
        {false, "-8384FU,T1\n#ILLEGAL_MOVE\n#WIN\n", 4, SST_FOUL_LOSS, "   5 反則負け", "まで4手で後手の反則勝ち",
         "反則 後手[Gote]の勝ち!"},
        // A perpetual check is played: the checked side, to move, wins.
        {true, "+2726FU,T1\n#OUTE_SENNICHITE\n#LOSE\n", 3, SST_FOUL_WIN, "   4 反則勝ち", "まで3手で後手の反則勝ち",
         "反則 後手[opponent]の勝ち!"},
        {false, "-8384FU,T1\n+2625FU,T1\n#OUTE_SENNICHITE\n#WIN\n", 5, SST_FOUL_WIN, "   6 反則勝ち",
         "まで5手で後手の反則勝ち", "反則 後手[Gote]の勝ち!"},
        // The opponent declares and the server upholds it; the declaration by points can be a draw.
        {true, "+2726FU,T1\n%KACHI\n#JISHOGI\n#LOSE\n", 3, SST_NYUGYOKU_WIN, "   4 入玉勝ち", "まで3手で入玉宣言勝ち",
         "入玉宣言 後手[opponent]の勝ち!"},
        {false, "-8384FU,T1\n%KACHI\n#JISHOGI\n#LOSE\n", 4, SST_NYUGYOKU_WIN, "   5 入玉勝ち", "まで4手で入玉宣言勝ち",
         "入玉宣言 先手[opponent]の勝ち!"},
        {true, "+2726FU,T1\n#JISHOGI\n#DRAW\n", 3, SST_JISHOGI, "   4 持将棋", "まで3手で持将棋", "持将棋 引き分け"},
        {false, "-8384FU,T1\n#SENNICHITE\n#DRAW\n", 4, SST_SENNICHITE, "   5 千日手", "まで4手で千日手", "千日手 引き分け"},
        {true, "+2726FU,T1\n#MAX_MOVES\n#CENSORED\n", 3, SST_DRAW, "   4 引き分け", "まで3手で引き分け",
         "最大手数到達 引き分け"},
        {false, "-8384FU,T1\n%TORYO,T1\n#RESIGN\n#WIN\n", 4, SST_RESIGN, "   5 投了", "まで4手で後手の勝ち",
         "後手[Gote]の勝ち!"},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        std::vector<SStep> moves;
        if (c.bSente)
            moves = {Expect("+7776FU"), Send("+7776FU,T1\n-3334FU,T1\n"), Expect("+2726FU")};
        else
            moves = {Send("+7776FU,T1\n"), Expect("-3334FU"), Send("-3334FU,T1\n+2726FU,T1\n"), Expect("-8384FU")};
        moves.push_back(Send(c.szTail));
        CScriptPeer server(Join(GameServerOpening(c.bSente ? "+" : "-"), moves));
        if (c.bSente)
            s.search.m_Script = {"7g7f", "2g2f"};
        else
            s.search.m_Script = {"3c3d", "8c8d"};
        s.StartClient(c.bSente ? PLAYER_ENGINE : PLAYER_TCP_CLIENT, c.bSente ? PLAYER_TCP_CLIENT : PLAYER_ENGINE,
                      server.Port(), 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
            << c.szTail << server.Failure();
        PumpUntil([&] { return false; }, 50);  // lines after the end change nothing
        EXPECT_EQ(server.Failure(), "") << c.szTail;
        ASSERT_EQ(s.doc.m_nLastMove, c.nMoves + 1) << c.szTail;
        EXPECT_EQ(s.LastStatus(), c.nClosing) << c.szTail;
        EXPECT_EQ(s.view.m_Results, std::vector<std::string>{c.szBox}) << c.szTail;
        std::string kif;
        s.doc.GetKifText(&kif);
        EXPECT_NE(kif.find(std::string(c.szEntry) + " "), std::string::npos) << c.szTail << kif;
        EXPECT_NE(kif.find(std::string(c.szSummary) + "\r\n"), std::string::npos) << c.szTail << kif;
        // Nothing went back to the server once it had ended the game.
        EXPECT_EQ(server.Received().back(), c.bSente ? "+2726FU" : "-8384FU") << c.szTail;
    }
}

// The extended mode with a person's moves: the game name, the server's chat and error lines during the
// game, resignation refused while the opponent is to move and sent as "%TORYO" on the person's turn.
TEST_F(FlowNetworkTest, AnExtendedModeGameThePersonResigns)
{
    CSession& s = NewSession();
    CScriptPeer server(Join(GameServerOpening("+", true),
                            {
                                Expect("+7776FU"),
                                Send("+7776FU,T5\n##[CHAT][opponent] yoroshiku\n-3334FU,T2\n##[ERROR] no such game\n"),
                                Expect("%TORYO"),
                                Send("%TORYO,T3\n#RESIGN\n#LOSE\n"),
                            }));
    s.StartClient(PLAYER_HUMAN, PLAYER_TCP_CLIENT, server.Port(), 0, 1);
    ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nGameStatus == GAME_STATUS_WAIT_INPUT; })) << server.Failure();
    EXPECT_TRUE(s.view.m_bChatShown);
    EXPECT_EQ(s.view.m_strChatUser, kUser);
    CSST move;
    ASSERT_TRUE(move.SetFromUSI("7g7f", s.doc.m_CurrentBoard));
    s.flow.ExecuteHumanMove(move);
    EXPECT_FALSE(s.flow.CanResign()) << "the opponent is to move";
    s.flow.OnResign();
    EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_WAIT_TCP);
    ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nLastMove == 2 && s.doc.m_nGameStatus == GAME_STATUS_WAIT_INPUT; }));
    ASSERT_TRUE(PumpUntil([&] { return Contains(s.view.m_Messages, "no such game"); })) << "##[ERROR] not shown";
    EXPECT_TRUE(Contains(s.view.m_Chat, "yoroshiku"));
    EXPECT_TRUE(s.flow.CanResign());
    s.flow.OnResign();
    ASSERT_TRUE(PumpUntil([&] { return server.Done(); })) << server.Failure();
    EXPECT_EQ(server.Failure(), "");
    PumpUntil([&] { return false; }, 200);  // the server's closing lines meet the ended game
    EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME);
    EXPECT_EQ(s.doc.m_nWinner, 1);
    ASSERT_EQ(s.doc.m_nLastMove, 3);
    EXPECT_EQ(s.LastStatus(), SST_RESIGN);
    const std::vector<std::string> received = server.Received();
    EXPECT_EQ(received.back(), "%TORYO");
    EXPECT_EQ(std::count(received.begin(), received.end(), "%TORYO"), 1);
}

// A game the server resumes: the summary's position holds the moves played so far, and the game goes on
// from the position after them with the move number going on.
TEST_F(FlowNetworkTest, AResumedGameStartsAfterTheSummarysMoves)
{
    CSession& s = NewSession();
    SSummary summary;
    summary.strYourTurn = "+";
    CBoard even{};
    even.InitHirate();
    summary.strPosition = even.GetCSAString(0) + "+7776FU,T5\n-3334FU,T3\n";  // the rows, hands and side
    CScriptPeer server({
        Expect("LOGIN " + kUser),
        Send("LOGIN:" + kUser + " OK\n" + SummaryText(summary)),
        Expect("AGREE"),
        Send("START:resumed\n"),
        Expect("+2726FU"),
        Send("+2726FU,T1\n-8384FU,T1\n%TORYO\n#RESIGN\n#WIN\n"),
    });
    s.search.m_Script = {"2g2f"};
    s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << server.Failure();
    ASSERT_FALSE(s.search.m_Requests.empty());
    // The engine was asked from the position after the two moves of the summary.
    const CBoard& first = s.search.m_Requests.front().m_Board;
    EXPECT_EQ(first.m_nSide & 1, 0);
    EXPECT_NE(first.GetCSAString(1).find("P3-FU-FU-FU-FU-FU-FU * -FU-FU"), std::string::npos) << first.GetCSAString(1);
    EXPECT_NE(first.GetCSAString(1).find("P7+FU+FU * +FU"), std::string::npos) << first.GetCSAString(1);
    EXPECT_EQ(first.m_nTesu, 2);
    EXPECT_EQ(s.doc.m_nWinner, 0);
}

// An illegal move from the peer never leaves the game waiting: a game server judges it (log only), a
// one-to-one client stops the game and tells the person.
// A peer's move or word that the rules refuse, this program the client. A game server judges it itself:
// the game waits on. A one-to-one server loses as for an illegal move, whatever it then keeps open: the
// record closes with the foul, the box names the winner, "LOGOUT" goes out and the link closes, and the
// commands of a new game and of opening a record are free again. In a series the series ends there, said
// in a box.
TEST_F(FlowNetworkTest, APeersFoulAsTheClient)
{
    const struct {
        const char* szName;
        int nTcpMode;
        const char* szLine;
        int nGames;
    } cases[] = {
        {"game server, illegal move", 0, "+7775FU\n", 1},
        {"no piece to move", 1, "+5556FU\n", 1},
        {"illegal move", 1, "+7775FU\n", 1},
        {"declaration without an entering king", 1, "%KACHI\n", 1},
        {"impasse claim", 1, "%JISHOGI\n", 1},
        {"illegal move in a series", 1, "+7775FU\n", 3},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        const bool bOneToOne = c.nTcpMode == 1;
        std::vector<SStep> script = Join(GameServerOpening("-"), {Send(c.szLine)});
        if (bOneToOne)
            script.push_back(Expect("LOGOUT"));
        CScriptPeer server(script);  // it keeps the link open after its script
        s.StartClient(PLAYER_TCP_CLIENT, PLAYER_HUMAN, server.Port(), c.nTcpMode, 0, c.nGames);
        if (!bOneToOne) {
            ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nTcpState == TCP_STATE_GAME; })) << c.szName;
            PumpUntil([&] { return s.doc.m_nGameStatus != GAME_STATUS_WAIT_TCP; }, 300);
            EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_WAIT_TCP) << c.szName;
            EXPECT_EQ(s.doc.m_nLastMove, 0) << c.szName;
            EXPECT_TRUE(s.view.m_Messages.empty()) << c.szName;
            EXPECT_TRUE(s.flow.IsNetworkGameRunning()) << c.szName;
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
            << c.szName << ": " << server.Failure();
        EXPECT_TRUE(PumpUntil([&] { return s.tcp.GetConnectState() == 0; })) << c.szName;
        PumpUntil([&] { return false; }, 100);
        EXPECT_EQ(server.Failure(), "") << c.szName;
        // After the peer's line it heard the logout and nothing else.
        EXPECT_EQ(server.Received().back(), "LOGOUT") << c.szName;
        EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED) << c.szName;
        EXPECT_EQ(s.doc.m_nWinner, 1) << c.szName;
        ASSERT_EQ(s.doc.m_nLastMove, 1) << c.szName;
        EXPECT_EQ(s.LastStatus(), SST_FOUL_LOSS) << c.szName;
        EXPECT_EQ(s.doc.m_Kifu[0].m_nSrcOwner, 0) << c.szName;  // the peer's entry
        std::string kif;
        s.doc.GetKifText(&kif);
        CTavrineDoc readBack;
        ASSERT_EQ(readBack.LoadKifText(KIF_KIND_KIF, kif), 1) << c.szName << kif;
        ASSERT_EQ(readBack.m_nLastMove, 1) << c.szName;
        EXPECT_EQ(readBack.m_Kifu[0].m_nStatus, SST_FOUL_LOSS) << c.szName;
        if (c.nGames > 1) {
            EXPECT_TRUE(s.view.m_Results.empty()) << c.szName;
            EXPECT_EQ(s.view.m_Messages, std::vector<std::string>{"相手の指し手が反則のため連続対局を終了しました"})
                << c.szName;
            EXPECT_EQ(s.doc.m_nResultCount[0] + s.doc.m_nResultCount[1] + s.doc.m_nResultCount[2], 1) << c.szName;
        } else {
            EXPECT_EQ(s.view.m_Results, std::vector<std::string>{"反則 後手[Gote]の勝ち!"}) << c.szName;
            EXPECT_TRUE(s.view.m_Messages.empty()) << c.szName;
        }
        // Nothing waits: the window's new game and open are free, and no start or login is under way.
        EXPECT_FALSE(s.flow.IsNetworkGameRunning()) << c.szName;
        EXPECT_FALSE(s.flow.IsGameUnderWay()) << c.szName;
        EXPECT_EQ(s.flow.NetworkStartStage(), CGameFlow::ENetStart::NONE) << c.szName;
        EXPECT_FALSE(s.flow.CanStop()) << c.szName;
        EXPECT_TRUE(s.flow.CanTcpLoginOnly()) << c.szName;
    }
}

// The one-to-one server role against a scripted client: the login with the configured password, the
// summary, AGREE and START, moves both ways, and an illegal move answered with "#ILLEGAL_MOVE" and
// "#LOSE", the game won by this program.
TEST_F(FlowNetworkTest, TheOneToOneServerAgainstAScriptedClient)
{
    CSession& s = NewSession();
    s.search.m_Script = {"3c3d"};
    const int nPort = s.StartServer(PLAYER_TCP_SERVER, PLAYER_ENGINE);
    CScriptPeer client(
        {
            Send("LOGIN guest " + kPassword + "\n"),
            Expect("LOGIN:guest OK"),
            Expect("BEGIN Game_Summary"),
            SkipTo("Your_Turn:+"),
            SkipTo("END Game_Summary"),
            Send("AGREE\n"),
            Expect("START"),
            Send("+7776FU\n"),
            Expect("-3334FU"),
            Send("+7775FU\n"),
            Expect("#ILLEGAL_MOVE"),
            Expect("#LOSE"),
        },
        nPort);
    ASSERT_TRUE(PumpUntil([&] { return client.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << client.Failure();
    EXPECT_EQ(client.Failure(), "");
    EXPECT_EQ(s.doc.m_strName[0], "guest");
    EXPECT_EQ(s.doc.m_nWinner, 1);
    ASSERT_EQ(s.doc.m_nLastMove, 3);
    EXPECT_EQ(s.LastStatus(), SST_FOUL_LOSS);
}

// A whole game between two flows of this program on loopback, one the server and one the client: the
// moves cross, the client's engine resigns, and both records agree.
TEST_F(FlowNetworkTest, AWholeGameBetweenTwoFlows)
{
    CSession& server = NewSession();
    CSession& client = NewSession();
    server.search.m_Script = {"3c3d", "8c8d"};
    client.search.m_Script = {"7g7f", "2g2f", "resign"};
    const int nPort = server.StartServer(PLAYER_TCP_SERVER, PLAYER_ENGINE);
    client.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, nPort, 1, 0);
    ASSERT_TRUE(PumpUntil([&] {
        return server.doc.m_nGameStatus == GAME_STATUS_NO_GAME && client.doc.m_nGameStatus == GAME_STATUS_NO_GAME &&
               server.doc.m_nLastMove > 0;
    }));
    for (CSession* p : {&server, &client}) {
        EXPECT_EQ(p->doc.m_nWinner, 1);
        ASSERT_EQ(p->doc.m_nLastMove, 5);
        EXPECT_EQ(p->LastStatus(), SST_RESIGN);
    }
    for (int i = 0; i < 4; i++) {
        std::string a, b;
        server.doc.m_Kifu[i].GetCSA(a);
        client.doc.m_Kifu[i].GetCSA(b);
        EXPECT_EQ(a, b) << i;
    }
    EXPECT_EQ(server.doc.m_strName[0], kUser);
}

// Resignation in a network game is only this program's: never while the network player is to move.
TEST_F(FlowNetworkTest, ResignationOnlyOnThisProgramsTurn)
{
    const struct {
        int nKind0, nKind1;
        int nPlies;  // moves played before the command
        bool bCan;
    } cases[] = {
        {PLAYER_HUMAN, PLAYER_TCP_CLIENT, 0, true},
        {PLAYER_HUMAN, PLAYER_TCP_CLIENT, 1, false},
        {PLAYER_TCP_SERVER, PLAYER_HUMAN, 0, false},
        {PLAYER_TCP_SERVER, PLAYER_HUMAN, 1, true},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        s.doc.m_nPlayerKind[0] = c.nKind0;
        s.doc.m_nPlayerKind[1] = c.nKind1;
        s.doc.m_nTcpState = TCP_STATE_GAME;  // the protocol's stage done: the game itself starts
        s.flow.GameStart();
        if (c.nPlies > 0) {
            CSST move;
            ASSERT_TRUE(move.SetFromUSI("7g7f", s.doc.m_CurrentBoard));
            s.flow.ExecuteMove(move, 1);
        }
        EXPECT_EQ(s.flow.CanResign(), c.bCan) << c.nKind0 << " " << c.nPlies;
        s.flow.OnResign();
        EXPECT_EQ(s.doc.m_nLastMove, c.nPlies + (c.bCan ? 1 : 0)) << c.nKind0 << " " << c.nPlies;
        EXPECT_EQ(s.doc.m_nGameStatus == GAME_STATUS_NO_GAME, c.bCan) << c.nKind0 << " " << c.nPlies;
    }
}

// Login only, a second login only that logs the first server out, the keep-alive at its tick with the
// chat's time line, and logout; the settings keep the extended mode on.
TEST_F(FlowNetworkTest, LoginOnlyKeepAliveAndLogout)
{
    const std::string iniPath = m_logPath + ".ini";
    CSetting setting(iniPath);
    setting.m_bTcpExtMode = 0;
    g_pSetting = &setting;
    CSession& s = NewSession();
    const std::vector<SStep> login = {Expect("LOGIN " + kUser + " " + kPassword + " x1"),
                                      Send("LOGIN:" + kUser + " OK\n##[LOGIN] +OK x1\n"), Expect("LOGOUT")};
    CScriptPeer first(login), second(login);
    CTcpLoginValues values{0, kPassword, "127.0.0.1", first.Port(), kUser};
    EXPECT_TRUE(s.flow.CanTcpLoginOnly());
    EXPECT_FALSE(s.flow.CanTcpLogout());
    s.flow.TcpLoginOnly(values);
    EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_LOGIN_ONLY);
    ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nTcpState == TCP_STATE_CHAT; })) << first.Failure();
    EXPECT_EQ(s.view.m_strChatUser, kUser);
    EXPECT_EQ(setting.m_bTcpExtMode, 1);
    EXPECT_EQ(s.doc.m_bTcpExtMode, 1);
    EXPECT_TRUE(s.flow.CanTcpLogout());

    // The keep-alive: nothing for 1,200 ticks, an empty line and a time line in the chat at the next.
    const auto keepAlives = [](const CScriptPeer& peer) {
        const auto t = peer.Transcript();
        return std::count(t.begin(), t.end(), "> ");
    };
    const std::size_t nChat = s.view.m_Chat.size();
    for (int i = 0; i < 1200; i++)
        s.flow.OnTimer();
    PumpUntil([&] { return false; }, 100);
    EXPECT_EQ(keepAlives(first), 0);
    s.flow.OnTimer();
    ASSERT_TRUE(PumpUntil([&] { return keepAlives(first) == 1; }));
    ASSERT_EQ(s.view.m_Chat.size(), nChat + 1);
    EXPECT_EQ(s.view.m_Chat.back().size(), std::string("2026/01/01 00:00:00\r\n").size());

    values.nPort = second.Port();
    s.flow.TcpLoginOnly(values);  // the first server is logged out first
    ASSERT_TRUE(PumpUntil([&] { return first.Done() && s.doc.m_nTcpState == TCP_STATE_CHAT; })) << first.Failure();
    EXPECT_EQ(first.Failure(), "");
    s.flow.TcpLogout();
    ASSERT_TRUE(PumpUntil([&] { return second.Done(); })) << second.Failure();
    EXPECT_EQ(second.Failure(), "");
    EXPECT_EQ(s.view.m_strChatUser, "");
    EXPECT_FALSE(s.flow.CanTcpLogout());
    EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CHAT);  // until the next game is set up
    g_pSetting = nullptr;
    std::filesystem::remove(iniPath);
}

// A series in the extended mode with the game picked from the waiting players: the pick's open side is
// asked for by the remote player's side, and the next game of the series asks for the other side.
TEST_F(FlowNetworkTest, AnExtendedSeriesPickedFromTheWaitingPlayers)
{
    CSession& s = NewSession();
    const std::filesystem::path kifFolder = m_logPath + ".kif";
    CGameFiles files;
    files.strKifFolder = kifFolder.string();
    s.flow.SetFiles(files);
    s.view.m_nGameNameChoice = 0;
    SSummary first, second;
    first.strYourTurn = "+";
    second.strYourTurn = "-";
    CScriptPeer server({
        Expect("LOGIN " + kUser + " " + kPassword + " x1"),
        Send("LOGIN:" + kUser + " OK\n##[LOGIN] +OK x1\n"),
        Expect("%%WHO"),
        Send("##[WHO] opponent x1 game_waiting testgame-600-10 *\n##[WHO] other x1 connected\n##[WHO] +OK\n"),
        Expect("%%GAME testgame-600-10 +"),
        Send(SummaryText(first)),
        Expect("AGREE"),
        Send("START:first\n"),
        Expect("+7776FU"),
        Send("+7776FU,T1\n%TORYO,T1\n#RESIGN\n#WIN\n"),
        Expect("%%GAME testgame-600-10 -"),
        Send(SummaryText(second)),
        Expect("AGREE"),
        Send("START:second\n+7776FU,T1\n"),
        Expect("-3334FU"),
        Send("-3334FU,T1\n%TORYO,T1\n#RESIGN\n#WIN\n"),
    });
    s.search.m_Script = {"7g7f", "3c3d"};
    CNewGameConditions c = s.Conditions(PLAYER_ENGINE, PLAYER_TCP_CLIENT, 2);
    c.strTcpClientIp = "127.0.0.1";
    c.nTcpClientPort = server.Port();
    c.bTcpExtMode = 1;
    c.nTcpGameNameMode = 1;
    c.bTcpChangeSide = 1;
    s.flow.NewGame(c);
    ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nRenzokuRest == 0 && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << server.Failure();
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(s.view.m_GameNameEntries, std::vector<std::string>{"opponent x1 game_waiting testgame-600-10 *"});
    EXPECT_EQ(s.doc.m_nResultCount[0], 2);  // the engine won both
    EXPECT_EQ(s.doc.m_strTcpGameSide, "-");
    std::filesystem::remove_all(kifFolder);
}

// Between the games of a series the next game is asked for on the open link; when that line cannot go
// out the person is told and nothing waits for an answer that cannot come.
TEST_F(FlowNetworkTest, AFailedSendBetweenSeriesGamesIsShown)
{
    const struct {
        int nTcpMode, bExtMode;
        const char* szMessage;
    } cases[] = {
        {0, 1, "GameName送信エラー"},
        {1, 0, "ログイン 送信エラー"},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        CScriptPeer server(GameServerOpening("+", c.bExtMode != 0));
        s.StartClient(PLAYER_HUMAN, PLAYER_TCP_CLIENT, server.Port(), c.nTcpMode, c.bExtMode, 2);
        ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_WAIT_INPUT; }))
            << server.Failure();
        // The link has seen the end, the flow not yet (its message is still to come): the game ends
        // and the next one is asked for on a link that is gone.
        server.Close();
        ASSERT_TRUE(tcptest::WaitUntil([&] { return s.tcp.GetConnectState() == 0; }));
        s.flow.OnResign();
        s.view.Advance(1000);  // the one-to-one client's pause before its LOGIN
        EXPECT_TRUE(Contains(s.view.m_Messages, c.szMessage)) << c.szMessage;
        EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED) << c.szMessage;
        EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME) << c.szMessage;
    }
}

// The result words of a network game by the player kinds, whoever is to move when they come.
TEST_F(FlowNetworkTest, ResultWordsGiveTheWinnerByWhoThisProgramIs)
{
    const struct {
        const char* szWord;
        int nKind0, nKind1;
        int nPlies;
        int nWinner;
    } cases[] = {
        {"#WIN", PLAYER_ENGINE, PLAYER_TCP_CLIENT, 0, 0},
        {"#WIN", PLAYER_ENGINE, PLAYER_TCP_CLIENT, 1, 0},
        {"#WIN", PLAYER_TCP_SERVER, PLAYER_HUMAN, 0, 1},
        {"#WIN", PLAYER_TCP_SERVER, PLAYER_HUMAN, 1, 1},
        {"#LOSE", PLAYER_ENGINE, PLAYER_TCP_CLIENT, 0, 1},
        {"#LOSE", PLAYER_TCP_CLIENT, PLAYER_HUMAN, 1, 0},
        {"%TORYO", PLAYER_HUMAN, PLAYER_TCP_SERVER, 1, 0},  // on the peer's own turn
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        s.doc.m_nPlayerKind[0] = c.nKind0;
        s.doc.m_nPlayerKind[1] = c.nKind1;
        s.doc.m_nTcpState = TCP_STATE_GAME;
        s.flow.GameStart();
        if (c.nPlies > 0) {
            CSST move;
            ASSERT_TRUE(move.SetFromUSI("7g7f", s.doc.m_CurrentBoard));
            s.flow.ExecuteMove(move, 1);
        }
        s.flow.ProcessReceivedMove(c.szWord, 0);
        EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_NO_GAME) << c.szWord << " " << c.nKind0 << " " << c.nPlies;
        EXPECT_EQ(s.doc.m_nWinner, c.nWinner) << c.szWord << " " << c.nKind0 << " " << c.nPlies;
    }
}

// The conditions block shows that a password is set, never the password.
TEST_F(FlowNetworkTest, TheConditionsLogMasksThePassword)
{
    for (const std::string& password : {kPassword, std::string()}) {
        m_Sessions.clear();
        CSession& s = NewSession();
        m_pLog->ClearOutput();
        CNewGameConditions c = s.Conditions(PLAYER_HUMAN, PLAYER_ENGINE, 1);
        c.strTcpPassword = password;
        s.flow.NewGame(c);
        const std::string expected = "            パスワード：" + std::string(password.empty() ? "" : "********") + "\r\n";
        EXPECT_NE(m_pLog->GetText().find(expected), std::string::npos) << password;
        s.flow.GoToMove(0, 1);
    }
}

}  // namespace
