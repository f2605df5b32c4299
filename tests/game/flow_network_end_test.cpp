// A network game has one end: whatever a game server sends after the first ending (a suspension, a
// verdict, a resignation, a time-up) and the link lost after it add nothing, and the record left behind
// reads back as KIF and as CSA. The server's "#CHUDAN" ends the game; this program's declaration waits
// for the server's verdict; a peer's declaration is judged once by the one-to-one server.
#include "flow_network_fixture.h"

#include <algorithm>

#include "records/record_file_ui.h"

namespace {

using namespace nettest;

using Steps = std::vector<SStep>;

// The first player (this program) has entered with 28 points and ten pieces in the camp; the second
// player is to move and has nothing but its king.
const char* const kEnteringKingCsa =
    "P1+HI+KA+KI+KI+GI+GI *  *  * \n"
    "P2 *  *  *  * +OU *  *  *  * \n"
    "P3+FU+FU+FU+FU *  *  *  *  * \n"
    "P4 *  *  *  *  *  *  *  *  * \n"
    "P5 *  *  *  *  *  *  *  *  * \n"
    "P6 *  *  *  *  *  *  *  *  * \n"
    "P7 *  *  *  *  *  *  *  *  * \n"
    "P8 *  *  *  *  *  *  *  *  * \n"
    "P9 *  *  *  *  *  *  *  * -OU\n"
    "P+00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU\n"
    "-\n";

// The login and the summary of a game server, this program the first player, then "START".
Steps ServerOpening(bool bEnteringKing)
{
    SSummary summary;
    summary.strId = kGameId;
    summary.strSente = kUser;
    summary.strGote = "opponent";
    if (bEnteringKing) {
        summary.strToMove = "-";
        summary.strPosition = kEnteringKingCsa;
    }
    return {Expect("LOGIN " + kUser), Send("LOGIN:" + kUser + " OK\n" + SummaryText(summary)), Expect("AGREE"),
            Send("START:" + kGameId + "\n")};
}

// Three moves from the even start, the opponent to move.
const Steps kThreeMoves = {Expect("+7776FU"), Send("+7776FU,T1\n-3334FU,T1\n"), Expect("+2726FU"),
                           Send("+2726FU,T1\n")};
// The opponent's king steps aside: this program may declare.
const Steps kKingSteps = {Send("-1918OU,T1\n"), Expect("%KACHI")};

struct SFirstEnding {
    const char* szName;
    bool bEnteringKing;
    const char* szTail;      // what the server sends to end the game
    int nMoves;              // moves before the closing entry
    int nClosing;            // the closing entry and the side it is written for
    int nOwner;
    const char* szShown;     // the result box, or the message box of a suspension
    const char* szLastSent;  // the last line this program sent the server
};

// The record saved as KIF and written as CSA reads back with nMoves moves and the closing entry for the
// side nOwner last.
void ExpectRecordReadsBack(CTavrineDoc& doc, const std::string& path, int nMoves, int nClosing, int nOwner,
                           const std::string& name)
{
    CSavePathUi ui(path);
    doc.m_pFileUi = &ui;
    ASSERT_EQ(doc.SaveKifFile(), 1) << name;
    doc.m_pFileUi = nullptr;
    CTavrineDoc kif;
    kif.m_pFileUi = &ui;
    ASSERT_EQ(kif.LoadKifFile(path.c_str()), 1) << name << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
    std::filesystem::remove(path);
    std::string csaText;
    doc.GetCsaText(&csaText);
    CTavrineDoc csa;
    ASSERT_EQ(csa.LoadKifText(KIF_KIND_CSA, csaText), 1) << name << "\n" << csaText;
    for (const CTavrineDoc* pRead : {&kif, &csa}) {
        ASSERT_EQ(pRead->m_nLastMove, nMoves + 1) << name;
        EXPECT_EQ(pRead->m_Kifu[nMoves].m_nStatus, nClosing) << name;
        EXPECT_EQ(pRead->m_Kifu[nMoves].m_nSrcOwner, nOwner) << name;
    }
}

// Every first ending followed by every second one, then the link lost: the record has the one closing
// entry of the first ending, the person saw one result, nothing went back to the server after the end,
// and the saved KIF and the CSA text read back with that entry last.
TEST_F(FlowNetworkTest, AGameHasOneEndWhateverFollows)
{
    const SFirstEnding firsts[] = {
        {"%CHUDAN", false, "%CHUDAN\n", 3, SST_SUSPEND, 1, "TCP:相手が対局を中断しました", "+2726FU"},
        {"#CHUDAN", false, "#CHUDAN\n", 3, SST_SUSPEND, 1, "TCP:サーバが対局を中断しました", "+2726FU"},
        {"#TIME_UP", false, "#TIME_UP\n#WIN\n", 3, SST_TIME_LOSS, 1, "時間切れ 先手[Sente]の勝ち!", "+2726FU"},
        {"%TORYO", false, "%TORYO,T1\n#RESIGN\n#WIN\n", 3, SST_RESIGN, 1, "先手[Sente]の勝ち!", "+2726FU"},
        {"the opponent's %KACHI upheld", false, "%KACHI\n#JISHOGI\n#LOSE\n", 3, SST_NYUGYOKU_WIN, 1,
         "入玉宣言 後手[opponent]の勝ち!", "+2726FU"},
        {"own %KACHI upheld", true, "#JISHOGI\n#WIN\n", 1, SST_NYUGYOKU_WIN, 0, "入玉宣言 下手[Sente]の勝ち!", "%KACHI"},
        {"own %KACHI too late", true, "#TIME_UP\n#LOSE\n", 1, SST_TIME_LOSS, 0, "時間切れ 上手[opponent]の勝ち!",
         "%KACHI"},
    };
    const struct {
        const char* szName;
        const char* szLines;
    } seconds[] = {
        {"the lost link alone", ""},
        {"%CHUDAN", "%CHUDAN\n"},
        {"#CHUDAN", "#CHUDAN\n"},
        {"#TIME_UP", "#TIME_UP\n#LOSE\n"},
        {"%TORYO", "%TORYO,T1\n#RESIGN\n#WIN\n"},
        {"a %KACHI verdict", "%KACHI\n#JISHOGI\n#LOSE\n"},
        {"a verdict alone", "#JISHOGI\n#WIN\n"},
    };
    for (const SFirstEnding& first : firsts) {
        for (const auto& second : seconds) {
            const std::string name = std::string(first.szName) + ", then " + second.szName;
            m_Sessions.clear();
            CSession& s = NewSession();
            Steps script = Join(ServerOpening(first.bEnteringKing), first.bEnteringKing ? kKingSteps : kThreeMoves);
            script.push_back(Send(std::string(first.szTail) + second.szLines));
            CScriptPeer server(script);
            if (!first.bEnteringKing)
                s.search.m_Script = {"7g7f", "2g2f"};
            CNewGameConditions c = s.Conditions(PLAYER_ENGINE, PLAYER_TCP_CLIENT, 1);
            c.bNyuugyoku = 1;
            c.strTcpClientIp = "127.0.0.1";
            c.nTcpClientPort = server.Port();
            s.flow.NewGame(c);
            ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
                << name << ": " << server.Failure();
            server.Close();
            // The link's end comes after every line the server sent.
            ASSERT_TRUE(PumpUntil([&] { return s.view.m_strStatus[0] == "TCP:接続が切れました"; })) << name;

            EXPECT_EQ(server.Failure(), "") << name;
            EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED) << name;
            ASSERT_EQ(s.doc.m_nLastMove, first.nMoves + 1) << name;
            EXPECT_EQ(ClosingEntries(s.doc), 1) << name;
            EXPECT_EQ(s.LastStatus(), first.nClosing) << name;
            EXPECT_EQ(s.doc.m_Kifu[first.nMoves].m_nSrcOwner, first.nOwner) << name;
            EXPECT_EQ(s.view.m_KifuLines.size(), static_cast<std::size_t>(first.nMoves + 2)) << name;
            const std::vector<std::string>& shown = first.nClosing == SST_SUSPEND ? s.view.m_Messages : s.view.m_Results;
            EXPECT_EQ(s.view.m_Messages.size() + s.view.m_Results.size(), 1u) << name;
            EXPECT_TRUE(Contains(shown, first.szShown)) << name;
            EXPECT_EQ(server.Received().back(), first.szLastSent) << name;

            ExpectRecordReadsBack(s.doc, m_logPath + ".kif", first.nMoves, first.nClosing, first.nOwner, name);
        }
    }
}

// "#CHUDAN" while the engine thinks: the search stops, the game ends as interrupted with its moves and a
// box, and the connection to the server stays for the person to log out of.
TEST_F(FlowNetworkTest, TheServersChudanEndsTheGame)
{
    CSession& s = NewSession();
    CScriptPeer server(Join(ServerOpening(false), {Expect("+7776FU"), Send("+7776FU,T1\n-3334FU,T1\n#CHUDAN\n")}));
    s.search.m_Script = {"7g7f"};  // the second search runs on
    s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, server.Port(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return server.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
        << server.Failure();
    EXPECT_FALSE(s.search.m_bRunning);
    EXPECT_EQ(s.doc.m_nTcpState, TCP_STATE_CLOSED);
    ASSERT_EQ(s.doc.m_nLastMove, 3);
    EXPECT_EQ(s.LastStatus(), SST_SUSPEND);
    EXPECT_EQ(s.doc.m_Kifu[2].m_nSrcOwner, 0);  // written for the side to move
    ASSERT_EQ(s.view.m_Messages.size(), 1u);
    EXPECT_EQ(s.view.m_Messages[0].rfind("TCP:サーバが対局を中断しました\n", 0), 0u) << s.view.m_Messages[0];
    EXPECT_EQ(s.view.m_strStatus[0], "TCP:サーバが対局を中断しました");
    EXPECT_TRUE(s.view.m_Results.empty());
    std::string kif;
    s.doc.GetKifText(&kif);
    EXPECT_NE(kif.find("まで2手で中断"), std::string::npos) << kif;
    EXPECT_EQ(s.tcp.GetConnectState(), 2);
    EXPECT_TRUE(s.flow.CanTcpLogout());
    EXPECT_EQ(server.Received().back(), "+7776FU");
}

// A one-to-one peer resigns while this program is to move: its move and "%TORYO" in one breath, then
// maybe "%CHUDAN" or its side of the link closed. A record's closing entry is the side to move's, so the
// resignation waits for the peer's turn: the engine moves as it would (its move goes out while the link
// and the game stand), nothing else is sent, and the peer's turn closes the game with its resignation.
// The box, the record's summary line and the KIF and CSA texts read back all name the peer as the side
// that resigned. As the server and as the client.
TEST_F(FlowNetworkTest, APeersResignationOnThisProgramsTurnIsRecordedAsItsOwn)
{
    const struct {
        const char* szName;
        bool bServer;
        const char* szAfter;  // the peer's lines after its resignation
        bool bClose;          // then the peer closes the link
    } cases[] = {
        {"server", true, "", false},
        {"server, then %CHUDAN", true, "%CHUDAN\n", false},
        {"server, then the link lost", true, "", true},
        {"client", false, "", false},
        {"client, then the link lost", false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        m_Sessions.clear();
        m_pLog->ClearOutput();
        CSession& s = NewSession();
        // The peer's side, the program's moves before the resignation, and the engine's move after it.
        const int nPeer = c.bServer ? 0 : 1;
        const std::vector<std::string> before = c.bServer ? std::vector<std::string>{} : std::vector<std::string>{"7g7f"};
        const std::string reply = c.bServer ? "3c3d" : "2g2f";
        const std::string replyCsa = c.bServer ? "-3334FU" : "+2726FU";
        const std::string peerMove = c.bServer ? "+7776FU,T1\n" : "-3334FU,T1\n";
        const std::string resignation = peerMove + "%TORYO,T1\n" + c.szAfter;
        const bool bReplySent = *c.szAfter == '\0' && !c.bClose;
        std::unique_ptr<CScriptPeer> pPeer;
        if (c.bServer) {
            const int nPort = s.StartServer(PLAYER_TCP_SERVER, PLAYER_ENGINE);
            pPeer = std::make_unique<CScriptPeer>(
                Steps{Send("LOGIN guest " + kPassword + "\n"), Expect("LOGIN:guest OK"), SkipTo("END Game_Summary"),
                      Send("AGREE\n"), Expect("START"), Send(resignation)},
                nPort);
        } else {
            SSummary summary;
            summary.strSente = kUser;
            pPeer = std::make_unique<CScriptPeer>(Steps{Expect("LOGIN " + kUser + " " + kPassword),
                                                        Send("LOGIN:" + kUser + " OK\n" + SummaryText(summary)),
                                                        Expect("AGREE"), Send("START\n"), Expect("+7776FU"),
                                                        Send(resignation)});
            s.search.m_Script.assign(before.begin(), before.end());
            s.StartClient(PLAYER_ENGINE, PLAYER_TCP_CLIENT, pPeer->Port(), 1, 0);
        }
        CScriptPeer& peer = *pPeer;
        // The engine thinks on until the resignation (and what followed it) has come.
        const char* szLastSeen = *c.szAfter != '\0' || c.bClose ? "相手の投了を受信済みのため中断せず" : "相手の手番まで保留";
        if (c.bClose)
            ASSERT_TRUE(PumpUntil([&] { return peer.Done(); })) << peer.Failure();
        if (c.bClose)
            peer.Close();
        ASSERT_TRUE(PumpUntil([&] { return m_pLog->GetText().find(szLastSeen) != std::string::npos; }))
            << peer.Failure() << m_pLog->GetText();
        EXPECT_EQ(s.doc.m_nGameStatus, GAME_STATUS_THINKING);
        EXPECT_TRUE(s.view.m_Results.empty());
        EXPECT_FALSE(s.flow.CanResign());
        s.search.m_Script.push_back(reply);
        ASSERT_TRUE(PumpUntil([&] { return s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }));
        PumpUntil([&] { return false; }, 100);

        EXPECT_EQ(peer.Failure(), "");
        // After the game began the peer heard this program's moves, its reply only while the game and
        // the link stood.
        const std::vector<std::string> heard = peer.Received();
        const std::string begun = c.bServer ? "START" : "AGREE";
        const auto start =
            std::find_if(heard.begin(), heard.end(), [&](const std::string& l) { return l.rfind(begun, 0) == 0; });
        ASSERT_NE(start, heard.end());
        const std::vector<std::string> moves(start + 1, heard.end());
        std::vector<std::string> expected;
        if (!c.bServer)
            expected.push_back("+7776FU");
        if (bReplySent)
            expected.push_back(replyCsa);
        EXPECT_EQ(moves, expected);
        EXPECT_EQ(m_pLog->GetText().find("TCP送信:[%TORYO"), std::string::npos);

        const int nMoves = static_cast<int>(before.size()) + 2;
        ASSERT_EQ(s.doc.m_nLastMove, nMoves + 1);
        EXPECT_EQ(ClosingEntries(s.doc), 1);
        EXPECT_EQ(s.LastStatus(), SST_RESIGN);
        EXPECT_EQ(s.doc.m_Kifu[nMoves].m_nSrcOwner, nPeer);
        EXPECT_EQ(s.doc.m_nWinner, 1 - nPeer);
        EXPECT_TRUE(s.view.m_Messages.empty()) << s.view.m_Messages[0];
        const std::string winner = c.bServer ? "後手[Gote]の勝ち!" : "先手[Sente]の勝ち!";
        EXPECT_EQ(s.view.m_Results, std::vector<std::string>{winner});
        std::string kif;
        s.doc.GetKifText(&kif);
        const std::string summary =
            "まで" + std::to_string(nMoves) + "手で" + (c.bServer ? "後手の勝ち" : "先手の勝ち");
        EXPECT_NE(kif.find(summary), std::string::npos) << kif;
        ExpectRecordReadsBack(s.doc, m_logPath + ".kif", nMoves, SST_RESIGN, nPeer, c.szName);
    }
}

// A client of the one-to-one server declares on its first turn: from the even start it loses as an
// illegal move does, from an entering king it wins, and an impasse claim loses; either way the client hears the verdict, the record
// closes with the entry the box names, and the declaration is judged once (its repetition is dropped).
TEST_F(FlowNetworkTest, APeersDeclarationIsJudgedOnce)
{
    const struct {
        const char* szName;
        const char* szWord;
        const char* szSfen;  // the server's position; null the even start
        const char* szVerdict[2];
        int nClosing;
        int nWinner;
        const char* szBox;
    } cases[] = {
        {"no entering king", "%KACHI", nullptr, {"#ILLEGAL_MOVE", "#LOSE"}, SST_FOUL_LOSS, 1, "反則 後手[Gote]の勝ち!"},
        {"an entering king", "%KACHI", kEnteringKingSfen, {"#JISHOGI", "#WIN"}, SST_NYUGYOKU_WIN, 0,
         "入玉宣言 下手[guest]の勝ち!"},
        // An impasse claim is not judged here: it is refused as an illegal move.
        {"an impasse claim", "%JISHOGI", nullptr, {"#ILLEGAL_MOVE", "#LOSE"}, SST_FOUL_LOSS, 1, "反則 後手[Gote]の勝ち!"},
    };
    for (const auto& c : cases) {
        m_Sessions.clear();
        CSession& s = NewSession();
        CNewGameConditions conditions = s.Conditions(PLAYER_TCP_SERVER, PLAYER_ENGINE, 1);
        conditions.nTcpMode = 1;
        conditions.nTcpServerPort = 0;
        if (c.szSfen != nullptr) {
            ASSERT_EQ(s.doc.InitSFEN(c.szSfen), 1) << c.szName;
            conditions.nStartIdx = TEAI_CURRENT;
        }
        s.flow.NewGame(conditions);
        ASSERT_TRUE(tcptest::WaitUntil([&] { return s.tcp.GetListenPort() != 0; }));
        CScriptPeer client({Send("LOGIN guest " + kPassword + "\n"), Expect("LOGIN:guest OK"), SkipTo("END Game_Summary"),
                            Send("AGREE\n"), Expect("START"), Send(c.szWord + std::string("\n")),
                            Expect(c.szVerdict[0]), Expect(c.szVerdict[1]), Send(c.szWord + std::string("\n"))},
                           s.tcp.GetListenPort());
        ASSERT_TRUE(PumpUntil([&] { return client.Done() && s.doc.m_nGameStatus == GAME_STATUS_NO_GAME; }))
            << c.szName << ": " << client.Failure();
        PumpUntil([&] { return false; }, 100);
        EXPECT_EQ(client.Failure(), "") << c.szName;
        // After "START" the client heard the verdict and nothing else.
        const std::vector<std::string> heard = client.Received();
        const auto start = std::find_if(heard.begin(), heard.end(), [](const std::string& l) { return l.rfind("START", 0) == 0; });
        ASSERT_NE(start, heard.end()) << c.szName;
        EXPECT_EQ(std::vector<std::string>(start + 1, heard.end()),
                  (std::vector<std::string>{c.szVerdict[0], c.szVerdict[1]}))
            << c.szName;
        ASSERT_EQ(s.doc.m_nLastMove, 1) << c.szName;
        EXPECT_EQ(s.LastStatus(), c.nClosing) << c.szName;
        EXPECT_EQ(s.doc.m_Kifu[0].m_nSrcOwner, 0) << c.szName;
        EXPECT_EQ(s.doc.m_nWinner, c.nWinner) << c.szName;
        EXPECT_EQ(s.view.m_Results, std::vector<std::string>{c.szBox}) << c.szName;
        EXPECT_EQ(s.view.m_KifuLines.size(), 2u) << c.szName;
        // The record read back names the same winner as the box.
        std::string kif;
        s.doc.GetKifText(&kif);
        CTavrineDoc readBack;
        ASSERT_EQ(readBack.LoadKifText(KIF_KIND_KIF, kif), 1) << c.szName << kif;
        ASSERT_EQ(readBack.m_nLastMove, 1) << c.szName;
        EXPECT_EQ(readBack.m_Kifu[0].m_nStatus, c.nClosing) << c.szName;
    }
}

}  // namespace
