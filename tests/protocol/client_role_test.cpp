// The client role: the login reply, the game summary with its sides, names and position, and the start.
#include "protocol_test_util.h"

#include <algorithm>
#include <sstream>

#include "board/board.h"

namespace prototest {
namespace {

using rulestest::FromSfen;

// The rows, hands and side lines of a position as a summary sends them.
std::vector<std::string> PositionLines(const CBoard& board)
{
    std::vector<std::string> lines;
    std::istringstream in(board.GetCSAString(0));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

CBoard Hirate()
{
    CBoard board{};
    board.InitHirate();
    return board;
}

// A game server's summary around the position lines.
std::vector<std::string> Summary(const char* szYourTurn, const std::vector<std::string>& position)
{
    std::vector<std::string> lines = {
        "BEGIN Game_Summary", "Protocol_Version:1.2", "Protocol_Mode:Server", "Format:Shogi 1.0",
        "Declaration:Jishogi 1.1", "Game_ID:wdoor+floodgate-300-10F+bob+alice+20261213070000",
        "Name+:bob", "Name-:alice", std::string("Your_Turn:") + szYourTurn, "Rematch_On_Draw:NO",
        "To_Move:+", "BEGIN Time", "Time_Unit:1sec", "Total_Time:300", "Byoyomi:0", "Increment:10",
        "Least_Time_Per_Move:0", "END Time", "BEGIN Position"};
    lines.insert(lines.end(), position.begin(), position.end());
    lines.push_back("END Position");
    lines.push_back("END Game_Summary");
    return lines;
}

TEST_F(ProtocolTest, LoginReplyMovesTheClientOn)
{
    struct {
        int nState;
        const char* szLine;
        int nNewState;
        Calls calls;
        const char* szStatus;
    } const cases[] = {
        {TCP_STATE_WAIT_LOGIN_REPLY, "LOGIN:alice OK", TCP_STATE_WAIT_SUMMARY, {"ext:0"}, "TCP:ログイン成功 (対局条件待ち)"},
        {TCP_STATE_LOGIN_ONLY, "LOGIN:alice OK", TCP_STATE_LOGIN_ONLY_EXT, {"ext:0"}, "TCP:ログイン成功 (対局条件待ち)"},
        {TCP_STATE_WAIT_LOGIN_REPLY, "LOGIN:incorrect", TCP_STATE_CLOSED, {"ended:TCP:ログインが拒否された"},
         "TCP:ログインが拒否された"},
        {TCP_STATE_LOGIN_ONLY, "LOGIN:incorrect", TCP_STATE_CLOSED, {"ended:TCP:ログインが拒否された"},
         "TCP:ログインが拒否された"},
        {TCP_STATE_WAIT_LOGIN_REPLY, "##[LOGIN] +OK x1", TCP_STATE_WAIT_LOGIN_REPLY, {}, ""},
    };
    for (const auto& c : cases) {
        Reset();
        m_pDoc->m_nTcpState = c.nState;
        m_pDoc->m_strGameId = "old";
        m_pProtocol->OnLine(c.szLine);
        EXPECT_EQ(c.nNewState, State()) << c.szLine;
        EXPECT_EQ(c.calls, TakeCalls()) << c.szLine;
        EXPECT_EQ(c.szStatus, m_host.m_strStatus) << c.szLine;
        EXPECT_EQ(c.nNewState == TCP_STATE_CLOSED || c.nNewState == c.nState ? "old" : "", m_pDoc->m_strGameId);
        EXPECT_EQ(0, m_pProtocol->IsExtLogin());
    }
}

TEST_F(ProtocolTest, SummaryIsAgreedAndTheGameStarts)
{
    // This program was set up as side 0; the server gives it side 1, so the two sides change places and
    // the remote player's name comes from "Name+:".
    Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
    m_pDoc->m_strName[0] = "Tavrine";
    m_pDoc->m_nStartIdx = TEAI_HIRATE;
    Feed(Summary("-", PositionLines(Hirate())));
    EXPECT_EQ((Calls{"send:AGREE\n"}), TakeCalls());
    EXPECT_EQ(TCP_STATE_WAIT_START, State());
    EXPECT_EQ("TCP:対局条件の受信終了 (START待ち)", m_host.m_strStatus);
    // Agreed, but not begun: the document is still the one the person set up.
    EXPECT_EQ(PLAYER_ENGINE, m_pDoc->m_nPlayerKind[0]);
    EXPECT_EQ("Tavrine", m_pDoc->m_strName[0]);
    EXPECT_EQ("", m_pDoc->m_strGameId);
    EXPECT_EQ(TEAI_HIRATE, m_pDoc->m_nStartIdx);

    m_pProtocol->OnLine("BEGIN Game_Summary");
    EXPECT_EQ(TCP_STATE_WAIT_START, State());
    EXPECT_NE(std::string::npos, TakeLog().find("TCP:「START」で始まっていない"));
    m_pProtocol->OnLine("START:wdoor+floodgate-300-10F+bob+alice+20261213070000");
    EXPECT_EQ((Calls{"start"}), TakeCalls());
    EXPECT_EQ(TCP_STATE_GAME, State());
    // The game taken: the summary's sides, names, id and position.
    EXPECT_EQ(PLAYER_TCP_CLIENT, m_pDoc->m_nPlayerKind[0]);
    EXPECT_EQ(PLAYER_ENGINE, m_pDoc->m_nPlayerKind[1]);
    EXPECT_EQ("bob", m_pDoc->m_strName[0]);
    EXPECT_EQ("Tavrine", m_pDoc->m_strName[1]);
    EXPECT_EQ("wdoor+floodgate-300-10F+bob+alice+20261213070000", m_pDoc->m_strGameId);
    // A full set, even the even-game set-up, counts as a position of its own.
    EXPECT_EQ(TEAI_CURRENT, m_pDoc->m_nStartIdx);
    const std::string log = TakeLog();
    EXPECT_NE(std::string::npos, log.find("TCP:手番が想定と異なるため入れ替える"));
    EXPECT_NE(std::string::npos, log.find("初期盤面設定"));
}

TEST_F(ProtocolTest, SummaryNamesAreBoundedBeforeTheyBecomePlayerNames)
{
    struct {
        const char* szLine;
        const char* szName;
    } const cases[] = {
        {"Name+:bob", "bob"},
        {"N+:bob_2", "bob_2"},
        {"Name+:b o\x01" "b<script>", "bobscript"},
        {"Name+:ボブ", ""},
        {"Name+:abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
    };
    for (const auto& c : cases) {
        Reset();
        Begin(PLAYER_TCP_CLIENT, PLAYER_ENGINE, TCP_STATE_WAIT_SUMMARY);
        Feed({c.szLine, "Name-:alice", "Your_Turn:-", "END Game_Summary", "START"});
        EXPECT_EQ(PLAYER_TCP_CLIENT, m_pDoc->m_nPlayerKind[0]) << c.szLine;
        EXPECT_EQ(c.szName, m_pDoc->m_strName[0]) << c.szLine;
    }
}

// The summary's Time block in seconds, by its unit, for each side: a "Time+" or "Time-" block holds for
// its side alone (in either order), a plain block for both; what cannot be read is left out, and what
// is longer than a record can hold is played by that bound.
TEST_F(ProtocolTest, SummaryTimeRule)
{
    struct Rule {
        bool bGiven;
        double dTotal, dByoyomi, dIncrement;
    };
    const double MAX = RECORD_SECONDS_MAX;
    const struct {
        std::vector<std::string> lines;
        Rule sente, gote;
        const char* szLog;  // a text the log must hold, "" none
    } cases[] = {
        {{"BEGIN Time", "Time_Unit:1sec", "Total_Time:600", "Byoyomi:10", "END Time"},
         {true, 600, 10, 0}, {true, 600, 10, 0}, ""},
        {{"BEGIN Time", "Time_Unit:1sec", "Total_Time:300", "Byoyomi:0", "Increment:10", "END Time"},
         {true, 300, 0, 10}, {true, 300, 0, 10}, ""},
        {{"BEGIN Time", "Total_Time:900", "Time_Unit:1min", "Byoyomi:1", "END Time"},
         {true, 54000, 60, 0}, {true, 54000, 60, 0}, ""},
        {{"BEGIN Time", "Time_Unit:msec", "Total_Time:60000", "Increment:500", "END Time"},
         {true, 60, 0, 0.5}, {true, 60, 0, 0.5}, ""},
        {{"BEGIN Time", "Time_Unit:500msec", "Total_Time:120", "Byoyomi:20", "END Time"},
         {true, 60, 10, 0}, {true, 60, 10, 0}, ""},
        {{"BEGIN Time", "Time_Unit:1hour", "Total_Time:600", "END Time"},
         {true, 600, 0, 0}, {true, 600, 0, 0}, "TCP:対局条件の時間単位を読めない[1hour]"},
        {{"BEGIN Time", "Time_Unit:1sec", "Total_Time:-5", "Byoyomi:abc", "END Time"},
         {false, 0, 0, 0}, {false, 0, 0, 0}, "TCP:対局条件の時間を読めない[Byoyomi:abc]"},
        {{"BEGIN Time", "Time_Unit:1sec", "Byoyomi:30", "END Time"}, {false, 0, 30, 0}, {false, 0, 30, 0}, ""},
        // Each side its own block, whichever comes first; the unit of one is not the other's.
        {{"BEGIN Time+", "Time_Unit:1sec", "Total_Time:600", "Byoyomi:10", "END Time+", "BEGIN Time-",
          "Time_Unit:1min", "Total_Time:5", "Increment:1", "END Time-"},
         {true, 600, 10, 0}, {true, 300, 0, 60}, ""},
        {{"BEGIN Time-", "Time_Unit:1msec", "Total_Time:90000", "END Time-", "BEGIN Time+", "Total_Time:900",
          "END Time+"},
         {true, 900, 0, 0}, {true, 90, 0, 0}, ""},
        // A plain block for both, then one side's own.
        {{"BEGIN Time", "Time_Unit:1sec", "Total_Time:600", "Byoyomi:10", "END Time", "BEGIN Time-",
          "Byoyomi:30", "END Time-"},
         {true, 600, 10, 0}, {true, 600, 30, 0}, ""},
        // Past the longest time a record holds.
        {{"BEGIN Time", "Time_Unit:1min", "Total_Time:999999999999", "Byoyomi:599999", "END Time"},
         {true, MAX, 35999940, 0}, {true, MAX, 35999940, 0}, "TCP:対局条件の時間が大きすぎる (+) -> 最大9999:59:59とする"},
        {{"BEGIN Time", "Time_Unit:999999999999min", "Total_Time:10", "END Time"},
         {true, 10, 0, 0}, {true, 10, 0, 0}, "TCP:対局条件の時間単位を読めない[999999999999min]"},
    };
    for (const auto& c : cases) {
        Reset();
        Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
        Feed({"BEGIN Game_Summary"});
        Feed(c.lines);
        Feed({"END Game_Summary"});
        const std::string what = c.lines[1] + " " + c.lines[2];
        for (int nSide = 0; nSide < 2; nSide++) {
            const Rule& expected = nSide == 0 ? c.sente : c.gote;
            const SNetTimeRule rule = m_pProtocol->TimeRule(nSide);
            EXPECT_EQ(expected.bGiven, rule.bGiven) << what << " side " << nSide;
            EXPECT_DOUBLE_EQ(expected.dTotal, rule.dTotal) << what << " side " << nSide;
            EXPECT_DOUBLE_EQ(expected.dByoyomi, rule.dByoyomi) << what << " side " << nSide;
            EXPECT_DOUBLE_EQ(expected.dIncrement, rule.dIncrement) << what << " side " << nSide;
        }
        const std::string log = TakeLog();
        if (*c.szLog != '\0')
            EXPECT_NE(std::string::npos, log.find(c.szLog)) << what << "\n" << log;
        else
            EXPECT_EQ(std::string::npos, log.find("対局条件の時間")) << what << "\n" << log;
    }
    // The next summary starts from nothing.
    Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
    Feed({"BEGIN Game_Summary"});
    for (int nSide = 0; nSide < 2; nSide++) {
        EXPECT_FALSE(m_pProtocol->TimeRule(nSide).bGiven);
        EXPECT_DOUBLE_EQ(0, m_pProtocol->TimeRule(nSide).dByoyomi);
    }
}

TEST_F(ProtocolTest, RefusalsBeforeTheStart)
{
    Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_START);
    m_pProtocol->OnLine("REJECT:wdoor+floodgate-300-10F+bob+alice+20261213070000 by bob");
    EXPECT_EQ((Calls{"send:LOGOUT\n", "close:7", "ended:TCP:リジェクトされた"}), TakeCalls());
    EXPECT_EQ(TCP_STATE_CLOSED, State());
    const std::string log = TakeLog();
    EXPECT_NE(std::string::npos, log.find("TCP:リジェクトされた"));
    EXPECT_NE(std::string::npos, log.find("[TCP] LOGOUT送信して切断"));

    // "AGREE" that does not go out: the person is told and the client waits for nothing.
    Reset();
    Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
    m_host.m_nSendsLeft = 0;
    m_pProtocol->OnLine("END Game_Summary");
    EXPECT_EQ((Calls{"close:0", "ended:TCP:送信に失敗しました (AGREE)"}), TakeCalls());
    EXPECT_EQ(TCP_STATE_CLOSED, State());
}

// The summary's position: its rows and hands, "PI" lines left out, and moves played already in a game
// the server resumes (the record's own moves: see below). It becomes the start once the game begins; one
// that cannot be set up is rejected.
struct PositionCase {
    const char* szName;
    std::vector<std::string> position;
    int nStartIdx;   // after the start; TEAI_KYO (unchanged) when refused or unread
    const char* szSfen;  // the start position expected (without its move number), "" when unchanged
    bool bRefused;
};

TEST_F(ProtocolTest, SummaryPositionSetsTheStart)
{
    std::vector<std::string> hirate = PositionLines(Hirate());
    std::vector<std::string> withPi = hirate;
    withPi.insert(withPi.begin(), "PI82HI22KA");
    std::vector<std::string> resumed = hirate;
    resumed.insert(resumed.end(), {"+7776FU,T12", "-3334FU,T5", "+8822UM,T3"});
    std::vector<std::string> badMove = hirate;
    badMove.insert(badMove.end(), {"+7776FU,T12", "-3334FU,T5", "+8811KA"});
    std::vector<std::string> wrongSide = hirate;
    wrongSide.push_back("-3334FU");
    // Rows that do not read as a position: a third king.
    std::vector<std::string> threeKings = hirate;
    threeKings[4] = "P5 *  *  *  * +OU *  *  *  * ";
    // More moves than a record holds, and a position too long to keep.
    std::vector<std::string> tooManyMoves = hirate;
    tooManyMoves.insert(tooManyMoves.end(), KIFU_MOVE_MAX + 1, "+7776FU");
    std::vector<std::string> tooLong = hirate;
    tooLong.insert(tooLong.end(), CNetProtocol::SUMMARY_POSITION_MAX / 8, "N123456");
    const CBoard mate = FromSfen("8k/9/8P/9/9/9/9/9/K8 b G 1");
    const PositionCase cases[] = {
        {"even", hirate, TEAI_CURRENT, "startpos", false},
        {"PI lines left out", withPi, TEAI_CURRENT, "startpos", false},
        {"PI and side only", {"PI", "+"}, TEAI_KYO, "", false},
        {"few pieces", PositionLines(mate), TEAI_OTHER, "sfen 8k/9/8P/9/9/9/9/9/K8 b G 1", false},
        {"resumed", resumed, TEAI_CURRENT, "startpos", false},
        {"rows that do not read", threeKings, TEAI_KYO, "", true},
        {"move that does not apply", badMove, TEAI_KYO, "", true},
        {"move of the wrong side", wrongSide, TEAI_KYO, "", true},
        {"more moves than a record", tooManyMoves, TEAI_KYO, "", true},
        {"too long", tooLong, TEAI_KYO, "", true},
    };
    for (const PositionCase& c : cases) {
        Reset();
        m_pDoc->Init(TEAI_KYO);
        const std::string before = m_pDoc->m_StartBoard.GetSFENString(1);
        Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
        std::vector<std::string> lines = {"BEGIN Position"};
        lines.insert(lines.end(), c.position.begin(), c.position.end());
        lines.push_back("END Position");
        Feed(lines);
        const Calls calls = TakeCalls();
        EXPECT_EQ(c.bRefused, calls.size() == 1 && calls[0].rfind("message:TCP:対局条件の局面を設定できません", 0) == 0)
            << c.szName;
        EXPECT_EQ(TCP_STATE_WAIT_SUMMARY, State());
        // A game that would start from another position than the server's is rejected, not agreed to.
        m_pProtocol->OnLine("END Game_Summary");
        EXPECT_EQ((Calls{c.bRefused ? "send:REJECT\n" : "send:AGREE\n"}), TakeCalls()) << c.szName;
        EXPECT_EQ(TCP_STATE_WAIT_START, State()) << c.szName;
        EXPECT_EQ(before, m_pDoc->m_StartBoard.GetSFENString(1)) << c.szName << ": changed before the start";
        if (!c.bRefused) {
            m_pProtocol->OnLine("START");
            EXPECT_EQ((Calls{"start"}), TakeCalls()) << c.szName;
        }
        EXPECT_EQ(c.nStartIdx, m_pDoc->m_nStartIdx) << c.szName;
        if (*c.szSfen == '\0') {
            EXPECT_EQ(before, m_pDoc->m_StartBoard.GetSFENString(1)) << c.szName;
        } else {
            EXPECT_EQ(c.szSfen, m_pDoc->m_StartBoard.GetSFENString(0)) << c.szName;
            EXPECT_EQ(0, m_pDoc->m_StartBoard.m_nTesu) << c.szName;
        }
    }
}

// An offer this program does not take (the guard refuses it: a tool, a game of its own, a box open; or
// its position cannot be set up; or the guard refuses at "START") changes nothing of the document: not
// the start, the record, the names, the sides or the game's id. "REJECT" goes out, never "AGREE" (but
// where the refusal comes at "START"), and a login-only connection stays logged in.
TEST_F(ProtocolTest, AnOfferNotTakenLeavesTheDocumentAlone)
{
    enum ERefusal { GUARD, BAD_POSITION, GUARD_AT_START };
    const struct {
        const char* szName;
        ERefusal refusal;
    } refusals[] = {
        {"the guard refuses", GUARD},
        {"the position cannot be set up", BAD_POSITION},
        {"the guard refuses at START", GUARD_AT_START},
    };
    // A position of its own (few pieces) with the sides given the other way, without and with the moves
    // of a resumed game; a bad one has a move that does not apply.
    std::vector<std::string> mate = PositionLines(FromSfen("8k/9/8P/9/9/9/9/9/K8 b G 1"));
    std::vector<std::string> resumed = PositionLines(Hirate());
    resumed.insert(resumed.end(), {"+7776FU,T12", "-3334FU,T5"});
    const struct {
        const char* szName;
        std::vector<std::string> position;
        const char* szBadMove;
    } summaries[] = {
        {"a position", mate, "+1112OU"},
        {"a resumed game", resumed, "+8811KA"},
    };
    for (const int nState : {TCP_STATE_LOGIN_ONLY_EXT, TCP_STATE_WAIT_SUMMARY}) {
        for (const auto& refusal : refusals) {
            for (const auto& summary : summaries) {
                SCOPED_TRACE(std::string(refusal.szName) + ", " + summary.szName + ", state " + std::to_string(nState));
                Reset();
                // Four moves of the person's own on the board.
                m_pDoc->Init(TEAI_KAKU);
                m_pDoc->m_strName[0] = "Person";
                m_pDoc->m_strName[1] = "Engine";
                for (const char* szMove : {"-5142OU", "+7776FU", "-3334FU", "+2726FU"}) {
                    CSST move;
                    ASSERT_TRUE(move.SetFromCSA(szMove, m_pDoc->m_CurrentBoard, nullptr)) << szMove;
                    CBoard after = m_pDoc->m_CurrentBoard;
                    rulestest::Play(after, move);
                    ASSERT_TRUE(m_pDoc->AddMove(move, after, "", 0));
                    m_pDoc->m_CurrentBoard = after;
                }
                m_pDoc->m_nTotalTime[0] = 7;
                Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, nState);
                const std::string start = m_pDoc->m_StartBoard.GetSFENString(1);
                const std::string current = m_pDoc->m_CurrentBoard.GetSFENString(1);

                std::vector<std::string> position = summary.position;
                if (refusal.refusal == BAD_POSITION)
                    position.push_back(summary.szBadMove);
                if (refusal.refusal == GUARD)
                    m_host.m_strRefusal = "ツールが実行中";
                Feed(Summary("-", position));
                if (refusal.refusal == GUARD_AT_START) {
                    m_host.m_strRefusal = "ツールが実行中";
                    Feed({"START:wdoor+floodgate-300-10F+bob+alice+20261213070000"});
                }

                const Calls calls = TakeCalls();
                const bool bAgreed = std::find(calls.begin(), calls.end(), "send:AGREE\n") != calls.end();
                EXPECT_EQ(bAgreed, refusal.refusal == GUARD_AT_START);
                EXPECT_EQ(std::find(calls.begin(), calls.end(), "send:REJECT\n") != calls.end(), !bAgreed);
                EXPECT_EQ(std::find(calls.begin(), calls.end(), "refused:ツールが実行中") != calls.end(), bAgreed);
                EXPECT_EQ(std::find(calls.begin(), calls.end(), "start"), calls.end());
                if (!bAgreed) {
                    EXPECT_EQ(State(), nState == TCP_STATE_LOGIN_ONLY_EXT ? nState : TCP_STATE_WAIT_START);
                }
                // The document as it was.
                EXPECT_EQ(m_pDoc->m_StartBoard.GetSFENString(1), start);
                EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(1), current);
                EXPECT_EQ(m_pDoc->m_nStartIdx, TEAI_KAKU);
                EXPECT_EQ(m_pDoc->m_nLastMove, 4);
                EXPECT_EQ(m_pDoc->m_nCurrentMove, 4);
                EXPECT_EQ(m_pDoc->m_Kifu.m_nSize, 4);
                EXPECT_EQ(m_pDoc->m_nTotalTime[0], 7);
                EXPECT_EQ(m_pDoc->m_nPlayerKind[0], PLAYER_ENGINE);
                EXPECT_EQ(m_pDoc->m_nPlayerKind[1], PLAYER_TCP_CLIENT);
                EXPECT_EQ(m_pDoc->m_strName[0], "Person");
                EXPECT_EQ(m_pDoc->m_strName[1], "Engine");
                EXPECT_EQ(m_pDoc->m_strGameId, "");
                // A START that follows a refused offer takes nothing of it.
                if (!bAgreed) {
                    m_host.m_strRefusal.clear();
                    m_pDoc->m_nTcpState = TCP_STATE_WAIT_START;
                    m_pProtocol->OnLine("START");
                    EXPECT_EQ(m_pDoc->m_StartBoard.GetSFENString(1), start);
                    EXPECT_EQ(m_pDoc->m_nLastMove, 4);
                    EXPECT_EQ(m_pDoc->m_strName[1], "Engine");
                }
            }
        }
    }
}

// The box that says a position cannot be set up runs an event loop, in which the rest of the summary
// may arrive: the offer was refused before the box, so "END Game_Summary" is answered "REJECT" there.
TEST_F(ProtocolTest, AnOfferAnsweredWhileThePositionsBoxIsOpenIsRejected)
{
    Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_LOGIN_ONLY_EXT);
    const std::string start = m_pDoc->m_StartBoard.GetSFENString(1);
    std::vector<std::string> position = PositionLines(Hirate());
    position.push_back("+8811KA");
    m_host.m_fnWhileBoxOpen = [this] { m_pProtocol->OnLine("END Game_Summary"); };
    std::vector<std::string> lines = Summary("+", position);
    lines.pop_back();  // "END Game_Summary" comes while the box is open
    Feed(lines);
    const Calls calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("message:TCP:対局条件の局面を設定できません", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "send:REJECT\n");
    EXPECT_EQ(State(), TCP_STATE_LOGIN_ONLY_EXT);
    EXPECT_EQ(m_pDoc->m_StartBoard.GetSFENString(1), start);
}

}  // namespace
}  // namespace prototest

namespace prototest {
namespace {

// A resumed game's moves become the record's first moves with the server's times, in each side's unit
// and bounded, so that the game goes on with their numbers after them.
TEST_F(ProtocolTest, ResumedGameKeepsTheSummarysMoves)
{
    const int MAX = RECORD_SECONDS_MAX;
    const struct {
        std::vector<std::string> time;   // the Time part of the summary
        std::vector<std::string> moves;
        std::vector<int> times;          // m_nTime of the three moves
        const char* szLog;               // a text the log must hold, "" none
    } cases[] = {
        {{"BEGIN Time", "Time_Unit:1sec", "Total_Time:600", "END Time"},
         {"+7776FU,T12", "-3334FU,T5", "+8822UM,T3"}, {12, 5, 15}, ""},
        {{"BEGIN Time", "Time_Unit:1min", "Total_Time:10", "END Time"},
         {"+7776FU,T12", "-3334FU,T5", "+8822UM,T3"}, {720, 300, 900}, ""},
        {{"BEGIN Time+", "Time_Unit:1sec", "Total_Time:600", "END Time+", "BEGIN Time-", "Time_Unit:1min",
          "Total_Time:10", "END Time-"},
         {"+7776FU,T12", "-3334FU,T5", "+8822UM,T3"}, {12, 300, 15}, ""},
        {{"BEGIN Time", "Time_Unit:1msec", "Total_Time:600000", "END Time"},
         {"+7776FU,T1500", "-3334FU,T999", "+8822UM,T1500"}, {1, 0, 3}, ""},
        {{"BEGIN Time", "Time_Unit:1sec", "Total_Time:600", "END Time"},
         {"+7776FU,T99999999999", "-3334FU,T35999999", "+8822UM,T1"}, {MAX, MAX, MAX},
         "TCP:指し手の消費時間が大きすぎる (最大9999:59:59) -> 最大とする[+7776FU,T99999999999]"},
    };
    for (const auto& c : cases) {
        Reset();
        Begin(PLAYER_ENGINE, PLAYER_TCP_CLIENT, TCP_STATE_WAIT_SUMMARY);
        std::vector<std::string> lines = {"BEGIN Game_Summary"};
        lines.insert(lines.end(), c.time.begin(), c.time.end());
        lines.push_back("BEGIN Position");
        for (const std::string& line : PositionLines(Hirate()))
            lines.push_back(line);
        lines.insert(lines.end(), c.moves.begin(), c.moves.end());
        lines.insert(lines.end(), {"END Position", "END Game_Summary", "START"});
        Feed(lines);
        const std::string what = c.moves[0] + " " + c.time[1];
        ASSERT_EQ(3, m_pDoc->m_nLastMove) << what;
        EXPECT_EQ(3, m_pDoc->m_nCurrentMove) << what;
        EXPECT_EQ("startpos", m_pDoc->m_StartBoard.GetSFENString(0)) << what;
        EXPECT_EQ("sfen lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 4",
                  m_pDoc->m_CurrentBoard.GetSFENString(1))
            << what;
        std::string csa;
        m_pDoc->m_Kifu[2].GetCSA(csa);
        EXPECT_EQ("+8822UM", csa) << what;
        EXPECT_EQ(c.times, (std::vector<int>{m_pDoc->m_nTime[0], m_pDoc->m_nTime[1], m_pDoc->m_nTime[2]})) << what;
        EXPECT_EQ(c.times[2], m_pDoc->m_nTotalTime[0]) << what;
        EXPECT_EQ(c.times[1], m_pDoc->m_nTotalTime[1]) << what;
        const std::string log = TakeLog();
        if (*c.szLog != '\0')
            EXPECT_NE(std::string::npos, log.find(c.szLog)) << what << "\n" << log;
        else
            EXPECT_EQ(std::string::npos, log.find("大きすぎる")) << what << "\n" << log;
    }
}

}  // namespace
}  // namespace prototest
