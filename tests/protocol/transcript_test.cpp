// Whole exchanges line by line, as a game server and a one-to-one client run them: each line with what the
// session does and the state it leaves.
#include "protocol_test_util.h"

namespace prototest {
namespace {

struct Step {
    std::string line;
    Calls calls;
    int nState;
};

class TranscriptTest : public ProtocolTest {
protected:
    void Play(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            m_pProtocol->OnLine(step.line);
            EXPECT_EQ(step.calls, TakeCalls()) << step.line;
            EXPECT_EQ(step.nState, State()) << step.line;
        }
    }
};

// Client against a game server in the extended mode, the game name given: login, confirmation, the game
// name, the summary, the start, the opponent's move, chat during the game, and a resignation result.
TEST_F(TranscriptTest, ExtendedClientGameToItsResult)
{
    Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_LOGIN_REPLY);
    m_pDoc->m_strTcpUserName = "alice";
    m_pDoc->m_strTcpGameName = "g600";
    const int S = TCP_STATE_WAIT_SUMMARY;
    Play({
        {"LOGIN:alice OK", {"ext:0"}, S},
        {"##[LOGIN] +OK x1", {"ext:1", "showchat", "user:alice", "send:%%GAME g600 +\n"}, S},
        {"##[CHAT][bob]: hi", {"chat:[bob]: hi\r\n"}, S},
        {"BEGIN Game_Summary", {}, S},
        {"Protocol_Version:1.2", {}, S},
        {"Game_ID:20261213-g600-1", {}, S},
        {"Name+:alice", {}, S},
        {"Name-:bob", {}, S},
        {"Your_Turn:+", {}, S},
        {"To_Move:+", {}, S},
        {"BEGIN Time", {}, S},
        {"Total_Time:600", {}, S},
        {"END Time", {}, S},
        {"BEGIN Position", {}, S},
        {"P1-KY-KE-GI-KI-OU-KI-GI-KE-KY", {}, S},
        {"P2 * -HI *  *  *  *  * -KA * ", {}, S},
        {"P3-FU-FU-FU-FU-FU-FU-FU-FU-FU", {}, S},
        {"P4 *  *  *  *  *  *  *  *  * ", {}, S},
        {"P5 *  *  *  *  *  *  *  *  * ", {}, S},
        {"P6 *  *  *  *  *  *  *  *  * ", {}, S},
        {"P7+FU+FU+FU+FU+FU+FU+FU+FU+FU", {}, S},
        {"P8 * +KA *  *  *  *  * +HI * ", {}, S},
        {"P9+KY+KE+GI+KI+OU+KI+GI+KE+KY", {}, S},
        {"P+", {}, S},
        {"P-", {}, S},
        {"+", {}, S},
        {"END Position", {}, S},
        {"END Game_Summary", {"send:AGREE\n"}, TCP_STATE_WAIT_START},
        {"START:20261213-g600-1", {"start"}, TCP_STATE_GAME},
    });
    EXPECT_EQ("bob", m_pDoc->m_strName[1]);
    EXPECT_EQ("20261213-g600-1", m_pDoc->m_strGameId);
    // The game: this program (side 0) has moved, the opponent's reply comes, then its own resignation.
    m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_TCP;
    m_pDoc->m_CurrentBoard.m_nSide = 1;
    Play({
        {"-3334FU,T2", {"move:-3334FU,T2"}, TCP_STATE_GAME},
        {"##[WHO] carol x1 connected", {"append:808000:##[WHO] carol x1 connected\r\n"}, TCP_STATE_GAME},
        {"%TORYO,T4", {}, TCP_STATE_GAME},
        {"#RESIGN", {"reason:5"}, TCP_STATE_GAME},
        {"#LOSE", {"move:#LOSE"}, TCP_STATE_GAME},
    });
}

// The one-to-one server: a client logs in, agrees, plays, and resigns (its "%TORYO" ends the game).
TEST_F(TranscriptTest, OneToOneServerGameToTheClientsResignation)
{
    Begin(PLAYER_TCP_SERVER, PLAYER_HUMAN, TCP_STATE_WAIT_LOGIN);
    m_pDoc->m_nTcpMode = 1;
    m_pDoc->m_strTcpPassword = "pw";
    m_pProtocol->OnLine("CHALLENGE");
    m_pProtocol->OnLine("LOGIN bob pw x1");
    const Calls calls = TakeCalls();
    ASSERT_EQ(21u, calls.size());
    EXPECT_EQ("send:LOGIN:bob OK\n", calls.front());
    EXPECT_EQ("send:Name+:bob\n", calls[7]);
    EXPECT_EQ("send:Name-:あなた\n", calls[8]);
    EXPECT_EQ("send:END Game_Summary\n", calls.back());
    EXPECT_EQ(TCP_STATE_WAIT_AGREE, State());
    Play({
        {"CHALLENGE", {"send:CHALLENGE ACCEPTED\n"}, TCP_STATE_WAIT_AGREE},
        {"AGREE", {"send:START\n", "start"}, TCP_STATE_GAME},
    });
    m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_TCP;
    Play({
        {"+7776FU", {"move:+7776FU"}, TCP_STATE_GAME},
        {"%TORYO", {"move:%TORYO"}, TCP_STATE_GAME},
    });
    EXPECT_EQ(std::string::npos, TakeLog().find(" pw"));
}

}  // namespace
}  // namespace prototest
