// While the game runs: reason and result lines, the words answered by the session, the opponent's moves,
// and the echo of this program's own move with the server's time.
#include "protocol_test_util.h"

#include <cstdio>

#include "platform/codepage.h"
#include "records/record_data.h"

namespace prototest {
namespace {

class GameLinesTest : public ProtocolTest {
protected:
    void Reset() override
    {
        ProtocolTest::Reset();
        Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_GAME);
        m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_TCP;
        m_pDoc->m_nTcpMode = 0;
    }
    // The unit comes with the summary before the game.
    void SetTimeUnit(const char* szUnit)
    {
        m_pDoc->m_nTcpState = TCP_STATE_WAIT_SUMMARY;
        Feed({"BEGIN Game_Summary", "BEGIN Time", std::string("Time_Unit:") + szUnit, "Total_Time:600", "END Time"});
        m_pDoc->m_nTcpState = TCP_STATE_GAME;
    }
};

struct GameCase {
    const char* szLine;
    int nGameStatus;
    int nTcpMode;
    Calls calls;
    const char* szLog;
};

TEST_F(GameLinesTest, ResultAndWordLines)
{
    const GameCase cases[] = {
        {"#SENNICHITE", GAME_STATUS_WAIT_TCP, 0, {"reason:1"}, "<結果保存> #SENNICHITE"},
        {"#OUTE_SENNICHITE", GAME_STATUS_WAIT_TCP, 0, {"reason:2"}, "<結果保存> #OUTE_SENNICHITE"},
        {"#ILLEGAL_MOVE", GAME_STATUS_WAIT_TCP, 0, {"reason:3"}, "<結果保存> #ILLEGAL_MOVE"},
        {"#TIME_UP", GAME_STATUS_THINKING, 0, {"reason:4"}, "<結果保存> #TIME_UP"},
        {"#RESIGN", GAME_STATUS_WAIT_TCP, 0, {"reason:5"}, "<結果保存> #RESIGN"},
        {"#JISHOGI", GAME_STATUS_WAIT_TCP, 0, {"reason:6"}, "<結果保存> #JISHOGI"},
        {"#MAX_MOVES", GAME_STATUS_WAIT_TCP, 0, {"reason:7"}, "<結果保存> #MAX_MOVES"},
        {"#WIN", GAME_STATUS_WAIT_TCP, 0, {"move:#WIN"}, "#WIN 受信"},
        {"#WIN(alice)", GAME_STATUS_THINKING, 0, {"move:#WIN"}, "#WIN 受信"},
        {"#LOSE", GAME_STATUS_WAIT_TCP, 0, {"move:#LOSE"}, "#LOSE 受信"},
        {"#DRAW", GAME_STATUS_WAIT_TCP, 0, {"move:#DRAW"}, "#DRAW 受信"},
        {"#DRAW", GAME_STATUS_NO_GAME, 0, {}, "#DRAW 受信"},
        {"#WIN", GAME_STATUS_NO_GAME, 0, {}, "#WIN 受信"},
        {"#CENSORED", GAME_STATUS_WAIT_TCP, 0, {"move:#CENSORED"}, "#CENSORED 受信"},
        {"%TORYO", GAME_STATUS_WAIT_TCP, 0, {}, "%TORYO 受信"},
        {"%TORYO", GAME_STATUS_WAIT_TCP, 1, {"move:%TORYO"}, "%TORYO 受信"},
        // The peer's and the server's suspension end the game, whoever is to move; after the end they
        // change nothing.
        {"%CHUDAN", GAME_STATUS_WAIT_TCP, 0, {"suspended:TCP:相手が対局を中断しました"}, "%CHUDAN 受信 -> 中断処理"},
        {"%CHUDAN", GAME_STATUS_NO_GAME, 1, {}, "%CHUDAN 受信 -> 対局中ではないので無視"},
        {"#CHUDAN", GAME_STATUS_THINKING, 0, {"suspended:TCP:サーバが対局を中断しました"}, "#CHUDAN 受信 -> 中断処理"},
        {"#CHUDAN", GAME_STATUS_NO_GAME, 0, {}, "#CHUDAN 受信 -> 対局中ではないので無視"},
        // The protocol has no take-back, whoever sends it.
        {"%MATTA", GAME_STATUS_WAIT_TCP, 0, {}, "%MATTA 受信 -> 待ったは受け付けない"},
        {"%MATTA", GAME_STATUS_WAIT_TCP, 1, {}, "%MATTA 受信 -> 待ったは受け付けない"},
        {"LOGOUT:completed", GAME_STATUS_WAIT_TCP, 0, {}, "LOGOUT:completed 受信 -> 無視"},
        // The opponent's move (side 0 to move, so a "+" line is the opponent's), and one that arrives
        // while the game does not wait for it.
        {"+7776FU,T5", GAME_STATUS_WAIT_TCP, 0, {"move:+7776FU,T5"}, "TCP受信(UI):<+7776FU,T5>"},
        {"+7776FU,T5", GAME_STATUS_WAIT_INPUT, 0, {}, "TCP:予期しないOnTcpReceived STATUS:[4]"},
    };
    for (const GameCase& c : cases) {
        Reset();
        m_pDoc->m_nGameStatus = c.nGameStatus;
        m_pDoc->m_nTcpMode = c.nTcpMode;
        m_pProtocol->OnLine(c.szLine);
        EXPECT_EQ(c.calls, TakeCalls()) << c.szLine;
        EXPECT_NE(std::string::npos, TakeLog().find(c.szLog)) << c.szLine;
        EXPECT_EQ(TCP_STATE_GAME, State());
    }
}

// A line with a zero byte is no line of the protocol, whatever it reads without it.
TEST_F(GameLinesTest, LinesWithAZeroByteAreDropped)
{
    using namespace std::string_literals;
    for (const std::string& line : {"#WIN\0"s, "%TO\0RYO"s, "+7776FU\0,T5"s, "##[CHAT]\0alice: hi"s}) {
        Reset();
        m_pProtocol->OnLine(line);
        EXPECT_EQ(Calls{}, TakeCalls()) << EscapeForLog(line);
        EXPECT_NE(std::string::npos, TakeLog().find("TCP:NULを含む行 -> 無視")) << EscapeForLog(line);
        EXPECT_EQ(TCP_STATE_GAME, State());
    }
}

TEST_F(GameLinesTest, ReasonLineGoesBeforeTheResult)
{
    Feed({"%TORYO", "#RESIGN", "#WIN"});
    EXPECT_EQ((Calls{"reason:5", "move:#WIN"}), TakeCalls());
}

// An opponent's "%TORYO,T<n>" is charged in the server's unit as its moves are, and given once to the
// entry the game records; a resignation without a time, or on this program's turn, leaves it to the
// game's own clock.
TEST_F(GameLinesTest, OpponentsResignationTimeInTheServersUnit)
{
    const struct {
        const char* szUnit;
        const char* szLine;
        int nSideToMove;
        bool bTimed;
        int nSeconds;
    } cases[] = {
        {"1sec", "%TORYO,T12", 1, true, 12},
        {"1min", "%TORYO,T2", 1, true, 120},
        {"500msec", "%TORYO,T5", 1, true, 2},
        {"1msec", "%TORYO,T61999", 1, true, 61},
        {"1sec", "%TORYO,T0", 1, true, 0},
        {"1sec", "%TORYO,T99999999999", 1, true, RECORD_SECONDS_MAX},
        {"1sec", "%TORYO", 1, false, 0},
        {"1sec", "%TORYO,Tx", 1, false, 0},
        {"1sec", "%TORYO,T12", 0, false, 0},
    };
    for (const auto& c : cases) {
        for (int nMode : {0, 1}) {
            Reset();
            SetTimeUnit(c.szUnit);
            m_pDoc->m_nTcpMode = nMode;
            m_pDoc->m_CurrentBoard.m_nSide = c.nSideToMove;
            m_pProtocol->OnLine(c.szLine);
            const std::string what = std::string(c.szUnit) + " " + c.szLine + " mode " + std::to_string(nMode);
            const SNetMoveTime time = m_pProtocol->TakeResignTime(1);
            EXPECT_EQ(c.bTimed, time.bTimed) << what;
            EXPECT_EQ(c.nSeconds, time.nSeconds) << what;
            EXPECT_EQ(c.nSeconds, static_cast<int>(m_pProtocol->ServerSeconds(1))) << what;
            EXPECT_FALSE(m_pProtocol->TakeResignTime(1).bTimed) << what;
            EXPECT_FALSE(m_pProtocol->TakeResignTime(0).bTimed) << what;
        }
    }
}

// The echo example: side 0 is this program and has just made the third move, 8 seconds by its own clock
// after 15 on its first; the server measured 10.
class EchoTest : public GameLinesTest {
protected:
    void Reset() override
    {
        GameLinesTest::Reset();
        m_pDoc->m_nLastMove = 3;
        m_pDoc->m_CurrentBoard.m_nSide = 1;
        m_pDoc->m_nTime[0] = 15;
        m_pDoc->m_nTime[1] = 4;
        m_pDoc->m_nTime[2] = 23;
        m_pDoc->m_nTotalTime[0] = 23;
        m_pDoc->m_nTotalTime[1] = 4;
        m_host.m_KifuLines = {"開始局面", Line(1, "７六歩(77)", 15, 15, ""), Line(2, "３四歩(33)", 4, 4, ""),
                              Line(3, "２二角成(88)", 8, 23, " -123")};
    }
    // The line the move execution writes: "%3d " + move + " %3d %02d:%02d" + the optional score.
    static std::string Line(int nMove, const char* szMove, int nSeconds, int nTotal, const char* szScore)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "%3d %s %3d %02d:%02d%s", nMove, szMove, nSeconds, nTotal / 60,
                      nTotal % 60, szScore);
        return buffer;
    }
};

// The server's seconds replace the own measure; a move it timed "T0" is charged nothing.
TEST_F(EchoTest, ServerTimeReplacesTheOwnMeasure)
{
    const struct {
        const char* szLine;
        int nServer;
        int nTotal;
        const char* szListLine;
    } cases[] = {
        {"+8822UM,T10", 10, 25, "  3 ２二角成(88)  10*00:25 -123"},
        {"+8822UM,T0", 0, 15, "  3 ２二角成(88)   0*00:15 -123"},
    };
    for (const auto& c : cases) {
        Reset();
        m_pProtocol->OnLine(c.szLine);
        EXPECT_EQ((Calls{"echoed"}), TakeCalls()) << c.szLine;
        EXPECT_NE(std::string::npos, TakeLog().find("計測時間:8 サーバ計測時間:" + std::to_string(c.nServer) + "\r\n"))
            << c.szLine;
        EXPECT_EQ(c.nTotal, m_pDoc->m_nTime[2]) << c.szLine;
        EXPECT_EQ(c.nTotal, m_pDoc->m_nTotalTime[0]) << c.szLine;
        EXPECT_EQ(4, m_pDoc->m_nTotalTime[1]) << c.szLine;
        EXPECT_EQ(c.szListLine, m_host.m_KifuLines[3]) << c.szLine;
        EXPECT_EQ(Line(1, "７六歩(77)", 15, 15, ""), m_host.m_KifuLines[1]) << c.szLine;
    }
}

// The echo's time is in the server's unit, and bounded: at the bound it is taken, past it the bound is
// taken and logged; the side's total never passes the bound either.
TEST_F(EchoTest, EchoTimeInTheServersUnitAndBounded)
{
    const int MAX = RECORD_SECONDS_MAX;
    const struct {
        const char* szUnit;
        std::string line;
        int nServer;  // the move's seconds
        int nTotal;
        bool bBounded;
    } cases[] = {
        {"1sec", "+8822UM,T10", 10, 25, false},
        {"1min", "+8822UM,T2", 120, 135, false},
        {"1msec", "+8822UM,T10999", 10, 25, false},
        {"500msec", "+8822UM,T5", 2, 17, false},
        {"1sec", "+8822UM,T35999984", 35999984, MAX, false},
        {"1sec", "+8822UM,T35999999", MAX, MAX, false},
        {"1sec", "+8822UM,T36000000", MAX, MAX, true},
        {"1sec", "+8822UM,T99999999999", MAX, MAX, true},
        {"1sec", "+8822UM,T" + std::string(40, '9'), MAX, MAX, true},
        // In minutes the bound is its whole minutes (the 15 seconds before are the record's own).
        {"1min", "+8822UM,T599999", 35999940, 35999955, false},
        {"1min", "+8822UM,T600000", 35999940, 35999955, true},
        {"1msec", "+8822UM,T35999999000", MAX, MAX, false},
        {"1msec", "+8822UM,T35999999001", MAX, MAX, true},
    };
    for (const auto& c : cases) {
        Reset();
        // The unit comes with the summary before the game.
        SetTimeUnit(c.szUnit);
        TakeLog();
        m_pProtocol->OnLine(c.line);
        const std::string what = c.szUnit + std::string(" ") + c.line.substr(0, 24);
        EXPECT_EQ((Calls{"echoed"}), TakeCalls()) << what;
        const std::string log = TakeLog();
        EXPECT_NE(std::string::npos, log.find("計測時間:8 サーバ計測時間:" + std::to_string(c.nServer) + "\r\n"))
            << what << "\n" << log;
        EXPECT_EQ(c.bBounded, log.find("TCP:指し手の消費時間が大きすぎる (最大9999:59:59) -> 最大とする") !=
                                  std::string::npos)
            << what << "\n" << log;
        EXPECT_EQ(c.nTotal, m_pDoc->m_nTime[2]) << what;
        EXPECT_EQ(c.nTotal, m_pDoc->m_nTotalTime[0]) << what;
        EXPECT_EQ(4, m_pDoc->m_nTotalTime[1]) << what;
        char field[64];
        std::snprintf(field, sizeof(field), " %3d*%02d:%02d -123", c.nServer, c.nTotal / 60, c.nTotal % 60);
        EXPECT_EQ(std::string("  3 ２二角成(88)") + field, m_host.m_KifuLines[3]) << what;
    }
}

// This program resigned (side 0, after 15 and 4 seconds of the first two moves, 8 by its own clock): the
// server's "%TORYO,T<n>" corrects the recorded resignation as an echo corrects a move.
TEST_F(EchoTest, OwnResignationTakesTheServersTime)
{
    const struct {
        const char* szUnit;
        const char* szLine;
        int nTotal;
        const char* szTimeField;  // of the list line
    } cases[] = {
        {"1sec", "%TORYO,T10", 25, "  10*00:25"},
        {"1min", "%TORYO,T1", 75, "  60*01:15"},
        {"1sec", "%TORYO,T8", 23, "   8 00:23"},
        {"1sec", "%TORYO", 23, "   8 00:23"},
    };
    for (const auto& c : cases) {
        Reset();
        SetTimeUnit(c.szUnit);
        m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
        m_pDoc->m_CurrentBoard.m_nSide = 0;
        m_pDoc->m_Kifu.m_nSize = 3;
        m_pDoc->m_Kifu[2].Clear();
        m_pDoc->m_Kifu[2].m_nSrcOwner = 0;
        m_pDoc->m_Kifu[2].m_nStatus = SST_RESIGN;
        m_host.m_KifuLines[3] = Line(3, "投了        ", 8, 23, "");
        TakeLog();
        m_pProtocol->OnLine(c.szLine);
        const std::string what = std::string(c.szUnit) + " " + c.szLine;
        EXPECT_EQ(Calls{}, TakeCalls()) << what;
        EXPECT_EQ(c.nTotal, m_pDoc->m_nTime[2]) << what;
        EXPECT_EQ(c.nTotal, m_pDoc->m_nTotalTime[0]) << what;
        EXPECT_EQ(4, m_pDoc->m_nTotalTime[1]) << what;
        EXPECT_EQ(std::string("  3 投了        ") + c.szTimeField, m_host.m_KifuLines[3]) << what;
        EXPECT_FALSE(m_pProtocol->TakeResignTime(0).bTimed) << what;
    }
}

TEST_F(EchoTest, EchoThatChangesNothing)
{
    for (const char* szLine : {"+8822UM,T8", "+8822UM", "+8822UM,Tx"}) {
        Reset();
        const std::vector<std::string> lines = m_host.m_KifuLines;
        m_pProtocol->OnLine(szLine);
        EXPECT_EQ((Calls{"echoed"}), TakeCalls()) << szLine;
        EXPECT_EQ(std::string::npos, TakeLog().find("計測時間")) << szLine;
        EXPECT_EQ(23, m_pDoc->m_nTime[2]) << szLine;
        EXPECT_EQ(23, m_pDoc->m_nTotalTime[0]) << szLine;
        EXPECT_EQ(lines, m_host.m_KifuLines) << szLine;
    }
}

TEST_F(EchoTest, EchoIndexesTheRecordNotTheMoveNumber)
{
    // A game started from a position with a move number: the first move of the record is move 32.
    m_pDoc->m_nLastMove = 1;
    m_pDoc->m_CurrentBoard.m_nTesu = 32;
    m_pDoc->m_nTime[0] = 3;
    m_pDoc->m_nTotalTime[0] = 3;
    m_host.m_KifuLines = {"開始局面", Line(32, "２二角成(88)", 3, 3, "")};
    m_pProtocol->OnLine("+8822UM,T61");
    EXPECT_EQ(61, m_pDoc->m_nTime[0]);
    EXPECT_EQ(61, m_pDoc->m_nTotalTime[0]);
    EXPECT_EQ(" 32 ２二角成(88)  61*01:01", m_host.m_KifuLines[1]);

    // No move in the record: nothing to correct, and nothing is touched outside it.
    Reset();
    m_pDoc->m_nLastMove = 0;
    m_pProtocol->OnLine("+8822UM,T61");
    EXPECT_NE(std::string::npos, TakeLog().find("TCP:エコーに対応する指し手が棋譜にない"));
    EXPECT_EQ(23, m_pDoc->m_nTotalTime[0]);

    // A list line without a time field stays as it is.
    Reset();
    m_host.m_KifuLines[3] = "  3 ２二角成(88)";
    m_pProtocol->OnLine("+8822UM,T10");
    EXPECT_EQ("  3 ２二角成(88)", m_host.m_KifuLines[3]);
    EXPECT_NE(std::string::npos, TakeLog().find("TCP:棋譜の行の時間を書き換えられない"));
    EXPECT_EQ(25, m_pDoc->m_nTime[2]);
}

}  // namespace
}  // namespace prototest
