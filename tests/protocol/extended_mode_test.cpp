// The extended server mode: the confirmed login, the game name given or picked from the waiting players,
// and the chat server's lines in every state.
#include "protocol_test_util.h"

namespace prototest {
namespace {

class ExtendedModeTest : public ProtocolTest {
protected:
    // Reset puts a TCP-client game in the summary wait, with user "alice", game name mode 0 and
    // the fixed name "g300". Looping tests call it at each case's start so nothing carries over
    // from the case before.
    void Reset() override
    {
        ProtocolTest::Reset();
        Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
        m_pDoc->m_strTcpUserName = "alice";
        m_pDoc->m_nTcpGameNameMode = 0;
        m_pDoc->m_strTcpGameName = "g300";
        m_pDoc->m_bTcpGameNameNoSpecifi = 0;
    }
    // These are the calls every confirmed extended login makes first, in this order. ExtOnAnd
    // appends a case's own calls after them, so each expectation lists only what differs.
    const Calls m_ExtOn = {"ext:1", "showchat", "user:alice"};
    Calls ExtOnAnd(const Calls& more) const
    {
        Calls calls = m_ExtOn;
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    }
};

// The side sent after the name follows the TCP client's seat: "+" when it is kind1, "-" when it is
// kind0, and "*" when bTcpGameNameNoSpecifi is set. With no TCP client, nothing is sent, the side
// stays empty and an error is logged. The extended login is still recorded, and the state does not
// move.
TEST_F(ExtendedModeTest, ConfirmedLoginSendsTheGivenGameName)
{
    struct {
        int nKind0, nKind1, bNoSide;
        Calls calls;
        const char* szSide;
    } const cases[] = {
        {PLAYER_ENGINE, PLAYER_TCP_CLIENT, 0, {"send:%%GAME g300 +\n"}, "+"},
        {PLAYER_TCP_CLIENT, PLAYER_HUMAN, 0, {"send:%%GAME g300 -\n"}, "-"},
        {PLAYER_TCP_CLIENT, PLAYER_HUMAN, 1, {"send:%%GAME g300 *\n"}, "*"},
        {PLAYER_ENGINE, PLAYER_HUMAN, 0, {}, ""},
    };
    for (const auto& c : cases) {
        Reset();
        // Begin runs again after Reset so the case's kinds replace the ones Reset set; the next
        // line likewise overrides Reset's zero.
        Begin(c.nKind0, c.nKind1, TCP_STATE_WAIT_SUMMARY);
        m_pDoc->m_bTcpGameNameNoSpecifi = c.bNoSide;
        m_pProtocol->OnLine("##[LOGIN] +OK x1");
        EXPECT_EQ(ExtOnAnd(c.calls), TakeCalls()) << c.szSide;
        EXPECT_EQ(TCP_STATE_WAIT_SUMMARY, State());
        EXPECT_EQ(1, m_pProtocol->IsExtLogin());
        EXPECT_EQ(c.szSide, m_pDoc->m_strTcpGameSide);
        if (c.calls.empty()) {
            EXPECT_NE(std::string::npos, TakeLog().find("【エラー】TCP:予期しない状態"));
        }
    }
    // Login only: chatting, nothing sent; a shown chat window is not shown again.
    Reset();
    // In the login-only state no game name is sent and the state moves to chat; "showchat" is
    // missing because m_bChatShown is already true.
    m_pDoc->m_nTcpState = TCP_STATE_LOGIN_ONLY_EXT;
    m_host.m_bChatShown = true;
    m_pProtocol->OnLine("##[LOGIN] +OK x1");
    EXPECT_EQ((Calls{"ext:1", "user:alice"}), TakeCalls());
    EXPECT_EQ(TCP_STATE_CHAT, State());
    EXPECT_EQ("TCP:【拡張モード】接続ＯＫ", m_host.m_strStatus);
}

TEST_F(ExtendedModeTest, WaitingPlayerIsPickedFromTheList)
{
    struct {
        const char* szEntry;
        int nKind0, nKind1;
        const char* szSent;  // "" when the entry gives no side
        int bSideFree;
    } const cases[] = {
        {"bob x1 game_waiting g300 +", PLAYER_ENGINE, PLAYER_TCP_CLIENT, "%%GAME g300 -\n", 0},
        {"bob x1 game_waiting g300 -", PLAYER_ENGINE, PLAYER_TCP_CLIENT, "%%GAME g300 +\n", 0},
        {"bob x1 game_waiting g300 *", PLAYER_TCP_CLIENT, PLAYER_ENGINE, "%%GAME g300 -\n", 1},
        {"bob x1 game_waiting g300 *", PLAYER_ENGINE, PLAYER_TCP_CLIENT, "%%GAME g300 +\n", 1},
        {"game_waiting +", PLAYER_ENGINE, PLAYER_TCP_CLIENT, "%%GAME game_waiting -\n", 0},
        {"game_waiting+", PLAYER_ENGINE, PLAYER_TCP_CLIENT, "%%GAME game_waiting+ -\n", 0},
        {"bob x1 game_waiting g300 *", PLAYER_ENGINE, PLAYER_HUMAN, "", 0},
        {"bob x1 game_waiting g300 ?", PLAYER_ENGINE, PLAYER_TCP_CLIENT, "", 0},
    };
    for (const auto& c : cases) {
        Reset();
        Begin(c.nKind0, c.nKind1, TCP_STATE_WAIT_SUMMARY);
        // Mode 1 asks for the player list with "%%WHO" and moves to the list state instead of
        // naming a game.
        m_pDoc->m_nTcpGameNameMode = 1;
        m_host.m_nChoice = 1;
        m_pProtocol->OnLine("##[LOGIN] +OK x1");
        EXPECT_EQ(ExtOnAnd({"send:%%WHO\n"}), TakeCalls());
        EXPECT_EQ(TCP_STATE_WHO_LIST, State());
        // The "connected" entry is not offered, and trailing spaces are cut, so only two entries
        // reach the host. m_nChoice 1 picks the second, and "choose:2" reports that two were
        // offered.
        Feed({"##[WHO] carol x1 connected", "##[WHO] dave x1 game_waiting g10 +  ", std::string("##[WHO] ") + c.szEntry,
              "##[WHO] +OK"});
        Calls expected = {"choose:2"};
        // The side sent is the opposite of the waiting player's; a "*" entry takes this program's
        // seat and sets bTcpGameSideFree. An entry without a space goes out whole as the name with
        // "-". With no TCP client seat or an unknown side "?", nothing is sent, the state stays
        // and an error is logged.
        if (*c.szSent != '\0')
            expected.push_back(std::string("send:") + c.szSent);
        EXPECT_EQ(expected, TakeCalls()) << c.szEntry;
        EXPECT_EQ((std::vector<std::string>{"dave x1 game_waiting g10 +", c.szEntry}), m_host.m_Entries);
        EXPECT_EQ(*c.szSent != '\0' ? TCP_STATE_WAIT_SUMMARY : TCP_STATE_WHO_LIST, State()) << c.szEntry;
        if (*c.szSent != '\0') {
            EXPECT_EQ(c.bSideFree, m_pDoc->m_bTcpGameSideFree) << c.szEntry;
        } else {
            EXPECT_NE(std::string::npos, TakeLog().find("【エラー】TCP:予期しない状態")) << c.szEntry;
        }
    }
}

TEST_F(ExtendedModeTest, NoGameWhenNobodyWaitsOrTheChoiceIsCancelled)
{
    for (bool bAnyone : {false, true}) {
        Reset();
        m_pDoc->m_nTcpState = TCP_STATE_WHO_LIST;
        // A line that is not "##[WHO]" is logged as unexpected, and the collection goes on.
        Feed({"##[WHO] carol x1 connected", "unexpected"});
        EXPECT_NE(std::string::npos, TakeLog().find("想定外の文字列を受信"));
        if (bAnyone)
            m_pProtocol->OnLine("##[WHO] bob x1 game_waiting g300 +");
        m_pProtocol->OnLine("##[WHO] +OK");
        // Whether or not someone waits, no game is named. The session logs out, closes, clears the
        // user and ends, reaching the closed state; the only difference is the message shown when
        // the list is empty.
        const Calls expected =
            bAnyone ? Calls{"choose:1", "send:LOGOUT\n", "close:0", "user:", "ended:"}
                    : Calls{"message:待ち状態のユーザが誰もいません", "send:LOGOUT\n", "close:0", "user:", "ended:"};
        EXPECT_EQ(expected, TakeCalls());
        EXPECT_EQ(TCP_STATE_CLOSED, State());
        EXPECT_EQ("対局停止", m_host.m_strStatus);
    }
}

TEST_F(ExtendedModeTest, PlayerListKeepsAtMostItsLimit)
{
    m_pDoc->m_nTcpState = TCP_STATE_WHO_LIST;
    // All WHO_LIST_MAX + 5 entries wait, but only the first WHO_LIST_MAX are kept. The expected
    // "p255" and "choose:256" hold only if WHO_LIST_MAX is 256. The choice WHO_LIST_MAX - 1 takes
    // the last kept entry, whose "+" is answered with "-".
    m_host.m_nChoice = CNetProtocol::WHO_LIST_MAX - 1;
    for (int i = 0; i < CNetProtocol::WHO_LIST_MAX + 5; i++)
        m_pProtocol->OnLine("##[WHO] p" + std::to_string(i) + " x1 game_waiting g" + std::to_string(i) + " +");
    m_pProtocol->OnLine("##[WHO] +OK");
    ASSERT_EQ(static_cast<std::size_t>(CNetProtocol::WHO_LIST_MAX), m_host.m_Entries.size());
    EXPECT_EQ("p255 x1 game_waiting g255 +", m_host.m_Entries.back());
    EXPECT_EQ((Calls{"choose:256", "send:%%GAME g255 -\n"}), TakeCalls());
}

// "%%GAME" or "%%WHO" that does not go out: the person is told, and no summary is waited for.
TEST_F(ExtendedModeTest, FailedSendOfTheGameNameEndsTheExchange)
{
    for (int nMode : {0, 1}) {
        Reset();
        m_pDoc->m_nTcpGameNameMode = nMode;
        // With no sends left, the first send fails: "%%GAME" in mode 0, "%%WHO" in mode 1. The
        // connection then closes, and the end message names the command that failed.
        m_host.m_nSendsLeft = 0;
        m_pProtocol->OnLine("##[LOGIN] +OK x1");
        const char* szEnded = nMode == 0 ? "ended:TCP:送信に失敗しました (%%GAME)"
                                         : "ended:TCP:送信に失敗しました (%%WHO)";
        EXPECT_EQ(ExtOnAnd({"close:0", szEnded}), TakeCalls());
        EXPECT_EQ(TCP_STATE_CLOSED, State());
    }
}

// The chat server's lines act in any state and never move it; "##[WHO]" collects the list in state 6 only.
TEST_F(ExtendedModeTest, ChatServerLines)
{
    // Error lines become messages. Chat text loses its trailing whitespace, gains CRLF and keeps
    // the space after the tag. A chat line with an invalid byte shows nothing and is logged
    // escaped as "\xFF". "##[LIST]" and "##[WHO]" are appended to the window in their own colours,
    // except that in the list state "##[WHO]" is collected instead, and a "connected" entry only
    // reaches the log.
    struct {
        int nState;
        const char* szLine;
        Calls calls;
        const char* szLog;
    } const cases[] = {
        {TCP_STATE_WAIT_SUMMARY, "##[ERROR] game name in use", {"message:##[ERROR] game name in use"},
         "##[ERROR] game name in use\r\n"},
        {TCP_STATE_WHO_LIST, "##[ERROR] bad command", {"message:##[ERROR] bad command"}, "##[ERROR] bad command"},
        {TCP_STATE_GAME, "##[CHAT][bob]: hello \t", {"chat:[bob]: hello\r\n"}, "##[CHAT][[bob]: hello\r\n"},
        {TCP_STATE_CHAT, "##[CHAT] alice: こんにちは", {"chat: alice: こんにちは\r\n"}, "##[CHAT]  alice: こんにちは\r\n"},
        {TCP_STATE_CHAT, "##[CHAT] bad \xff", {}, "##[CHAT] bad \\xFF\r\n"},
        {TCP_STATE_GAME, "##[LIST] g300 bob alice", {"append:006400:##[LIST] g300 bob alice\r\n"}, "##[LIST] g300"},
        {TCP_STATE_GAME, "##[WHO] bob x1 game", {"append:808000:##[WHO] bob x1 game\r\n"}, "##[WHO] bob"},
        {TCP_STATE_WHO_LIST, "##[WHO] bob x1 connected", {}, "TCP受信(UI):<##[WHO] bob x1 connected>"},
    };
    for (const auto& c : cases) {
        Reset();
        m_pDoc->m_nTcpState = c.nState;
        m_pProtocol->OnLine(c.szLine);
        EXPECT_EQ(c.calls, TakeCalls()) << c.szLine;
        EXPECT_EQ(c.nState, State()) << c.szLine;
        const std::string log = TakeLog();
        EXPECT_NE(std::string::npos, log.find(c.szLog)) << c.szLine << "\n" << log;
    }
    // A chat text too wide for the window is logged raw only.
    Reset();
    // 512 copies of one wide character make a text that reaches no window: no call is made, and
    // the line is only logged as received, with CRLF.
    std::string wide = "##[CHAT] ";
    for (int i = 0; i < 512; i++)
        wide += "将";
    m_pProtocol->OnLine(wide);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_NE(std::string::npos, TakeLog().find(wide + "\r\n"));
}

}  // namespace
}  // namespace prototest
