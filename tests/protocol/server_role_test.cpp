// The one-to-one server role: the client's login with its password and name, the summary offered, and the
// answer to it.
#include "protocol_test_util.h"

#include "board/board.h"
#include "platform/codepage.h"
#include "protocol/peer_text.h"

namespace prototest {
namespace {

class ServerRoleTest : public ProtocolTest {
protected:
    void Reset() override
    {
        ProtocolTest::Reset();
        m_pDoc->m_strTcpPassword = "s3cret";
        m_pDoc->m_strName[1] = "Tavrine";
        Begin(PLAYER_TCP_SERVER, PLAYER_ENGINE, TCP_STATE_WAIT_LOGIN);
    }
};

struct LoginCase {
    std::string line;
    int nState;           // after the line
    const char* szFirst;  // the first call, "" none
    const char* szLog;    // a text the log must hold
};

TEST_F(ServerRoleTest, LoginLineIsAnsweredByNameAndPassword)
{
    using namespace std::string_literals;
    const std::string longName(33, 'a');
    const LoginCase cases[] = {
        {"LOGIN alice s3cret", TCP_STATE_WAIT_AGREE, "send:LOGIN:alice OK\n", "AGREE待ち"},
        {"LOGIN alice s3cret x1", TCP_STATE_WAIT_AGREE, "send:LOGIN:alice OK\n", "LOGIN alice ******** x1"},
        {"LOGIN a_b-c.d@e s3cret", TCP_STATE_WAIT_AGREE, "send:LOGIN:a_b-c.d@e OK\n", ""},
        {"LOGIN alice wrong", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:パスワードが違います"},
        {"LOGIN alice s3cretx", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:パスワードが違います"},
        {"LOGIN alice", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:パスワードが違います"},
        {"LOGIN  s3cret", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:ユーザ名が不正"},
        {"LOGIN ali\x01" "ce s3cret", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:ユーザ名が不正"},
        {"LOGIN アリス s3cret", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:ユーザ名が不正"},
        {"CHALLENGE", TCP_STATE_WAIT_LOGIN, "", "TCP:「CHALLENGE」は無視"},
        {"LOGOUT", TCP_STATE_CLOSED, "close:0", "TCP:「LOGIN 」で始まっていない"},
        // The line as sent: its blanks and its case count, and the password never shows in the log.
        {"LOGIN alice  s3cret", TCP_STATE_CLOSED, "send:LOGIN:incorrect\n", "TCP:パスワードが違います"},
        {"login alice s3cret", TCP_STATE_CLOSED, "close:0", "TCP:「LOGIN 」で始まっていない"},
        {"LOGIN\talice\ts3cret", TCP_STATE_CLOSED, "close:0", "TCP:「LOGIN 」で始まっていない"},
        // Zero bytes make no login of it, however it would read without them.
        {"LO\0GIN alice s3cret"s, TCP_STATE_CLOSED, "close:0", "TCP:NULを含む行はログインではない"},
        {"LOGIN al\0ice s3cret"s, TCP_STATE_CLOSED, "close:0", "TCP:NULを含む行はログインではない"},
        {"LOGIN alice s3c\0ret"s, TCP_STATE_CLOSED, "close:0", "TCP:NULを含む行はログインではない"},
        {"LOGIN\0alice s3cret"s, TCP_STATE_CLOSED, "close:0", "TCP:NULを含む行はログインではない"},
        {"LOGIN alice\0s3cret"s, TCP_STATE_CLOSED, "close:0", "TCP:NULを含む行はログインではない"},
        {"\0LOGIN alice s3cret"s, TCP_STATE_CLOSED, "close:0", "TCP:NULを含む行はログインではない"},
    };
    for (const LoginCase& c : cases) {
        Reset();
        m_pProtocol->OnLine(c.line);
        const std::string what = EscapeForLog(c.line);
        const Calls calls = TakeCalls();
        const std::string log = TakeLog();
        EXPECT_EQ(c.nState, State()) << what;
        EXPECT_EQ(*c.szFirst == '\0', calls.empty()) << what;
        if (!calls.empty()) {
            EXPECT_EQ(c.szFirst, calls.front()) << what;
        }
        EXPECT_NE(std::string::npos, log.find(c.szLog)) << what << "\n" << log;
        // The received line is logged, its password masked.
        EXPECT_NE(std::string::npos, log.find("TCP受信(UI):<")) << what << "\n" << log;
        EXPECT_EQ(std::string::npos, log.find("s3c")) << what << "\n" << log;
        EXPECT_EQ(std::string::npos, log.find("ret")) << what << "\n" << log;
        // A refusal ends the exchange: the game flow decides what follows (the server listens again).
        if (c.nState == TCP_STATE_CLOSED) {
            ASSERT_GE(calls.size(), 2u) << what;
            EXPECT_EQ((Calls{"close:0", std::string("ended:") + c.szLog}), Calls(calls.end() - 2, calls.end()))
                << what;
            EXPECT_LE(calls.size(), 3u) << what;
        }
    }
    // The long name is refused before anything of it is used.
    Reset();
    m_pProtocol->OnLine("LOGIN " + longName + " s3cret");
    EXPECT_EQ((Calls{"send:LOGIN:incorrect\n", "close:0", "ended:TCP:ユーザ名が不正"}), TakeCalls());
    EXPECT_EQ("Tavrine", m_pDoc->m_strName[1]);
    EXPECT_TRUE(m_pDoc->m_strName[0].empty());
}

TEST_F(ServerRoleTest, SummaryOffersTheCurrentPositionAndNamesTheLoggedInPlayer)
{
    // A handicap start: the giver (side 1) moves first; the remote player is side 0.
    m_pDoc->Init(TEAI_KAKU);
    Begin(PLAYER_TCP_SERVER, PLAYER_ENGINE, TCP_STATE_WAIT_LOGIN);
    ASSERT_EQ(1, m_pDoc->m_CurrentBoard.m_nSide);
    m_pProtocol->OnLine("LOGIN alice s3cret");
    EXPECT_EQ("alice", m_pDoc->m_strName[0]);
    const Calls expected = {
        "send:LOGIN:alice OK\n",
        "send:BEGIN Game_Summary\n",
        "send:Protocol_Version:1.1\n",
        "send:Protocol_Mode:Direct\n",
        "send:Format:Shogi 1.0\n",
        "send:Declaration:Jishogi 1.1\n",
        "send:Game_ID:1\n",
        "send:Name+:alice\n",
        "send:Name-:Tavrine\n",
        "send:Your_Turn:+\n",
        "send:Rematch_On_Draw:NO\n",
        "send:To_Move:-\n",
        "send:BEGIN Time\n",
        "send:Time_Unit:1sec\n",
        "send:Total_Time:1500\n",
        "send:Least_Time_Per_Move:1\n",
        "send:END Time\n",
        "send:BEGIN Position\n",
        "send:P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"
        "P2 * -HI *  *  *  *  *  *  * \n"
        "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
        "P4 *  *  *  *  *  *  *  *  * \n"
        "P5 *  *  *  *  *  *  *  *  * \n"
        "P6 *  *  *  *  *  *  *  *  * \n"
        "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\n"
        "P8 * +KA *  *  *  *  * +HI * \n"
        "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n"
        "P+\n"
        "P-\n"
        "-\n",
        "send:END Position\n",
        "send:END Game_Summary\n",
    };
    EXPECT_EQ(expected, TakeCalls());
    EXPECT_EQ(TCP_STATE_WAIT_AGREE, State());
    EXPECT_EQ("TCP:対局条件送信終了 -> AGREE待ち", m_host.m_strStatus);
}

struct AgreeCase {
    const char* szLine;
    Calls calls;
    int nState;
    const char* szLog;
};

TEST_F(ServerRoleTest, AnswerToTheSummary)
{
    const AgreeCase cases[] = {
        {"AGREE", {"send:START\n", "start"}, TCP_STATE_GAME, "TCP:AGREE受信 -> START送信"},
        {"REJECT", {"close:0", "ended:TCP:対局条件を拒否された"}, TCP_STATE_CLOSED, "TCP:対局条件を拒否された"},
        {"CHALLENGE", {"send:CHALLENGE ACCEPTED\n"}, TCP_STATE_WAIT_AGREE, "TCP:CHALLENGEコマンド 受信"},
        {"START", {"send:LOGOUT\n", "close:7", "ended:TCP:AGREE待ちでAGREE以外を受信"}, TCP_STATE_CLOSED,
         "AGREE以外を受信"},
    };
    for (const AgreeCase& c : cases) {
        Reset();
        m_pDoc->m_nTcpState = TCP_STATE_WAIT_AGREE;
        TakeLog();
        m_pProtocol->OnLine(c.szLine);
        EXPECT_EQ(c.calls, TakeCalls()) << c.szLine;
        EXPECT_EQ(c.nState, State()) << c.szLine;
        EXPECT_NE(std::string::npos, TakeLog().find(c.szLog)) << c.szLine;
    }
}

// A line that does not go out ends the exchange where it stands: the link is closed, the game flow is
// told why, nothing further is sent and the game does not start.
TEST_F(ServerRoleTest, FailedSendEndsTheExchange)
{
    struct {
        int nState;
        const char* szLine;
        int nSendsLeft;
        const char* szMessage;
    } const cases[] = {
        {TCP_STATE_WAIT_LOGIN, "LOGIN alice s3cret", 0, "ended:TCP:送信に失敗しました (LOGIN:)"},
        {TCP_STATE_WAIT_LOGIN, "LOGIN alice s3cret", 5, "ended:TCP:送信に失敗しました (対局条件)"},
        {TCP_STATE_WAIT_AGREE, "AGREE", 0, "ended:TCP:送信に失敗しました (START)"},
    };
    for (const auto& c : cases) {
        Reset();
        m_pDoc->m_nTcpState = c.nState;
        m_host.m_nSendsLeft = c.nSendsLeft;
        m_pProtocol->OnLine(c.szLine);
        const Calls calls = TakeCalls();
        ASSERT_GE(calls.size(), 2u) << c.szMessage;
        EXPECT_EQ(static_cast<std::size_t>(c.nSendsLeft) + 2, calls.size()) << c.szMessage;
        EXPECT_EQ("close:0", calls[calls.size() - 2]);
        EXPECT_EQ(c.szMessage, calls.back());
        EXPECT_EQ(TCP_STATE_CLOSED, State());
    }
}

}  // namespace
}  // namespace prototest
