// The client role: the server's login reply, the game summary, and the start of the game.
#include <algorithm>
#include <cstdlib>

#include "platform/codepage.h"
#include "protocol/net_protocol.h"
#include "protocol/peer_text.h"
#include "records/record_data.h"
#include "records/tavrine_doc.h"

void CNetProtocol::OnLoginReply(const std::string& line)
{
    if (!LineBegins(line, "LOGIN:")) {
        Log("TCP:「LOGIN:」で始まっていない\r\n", 0x000080);
        return;
    }
    if (LineBegins(line, "LOGIN:incorrect")) {
        Log("TCP:ログインが拒否された\r\n", 0x000080);
        m_Host.SetStatusText("TCP:ログインが拒否された");
        m_Doc.m_nTcpState = TCP_STATE_CLOSED;
        m_Host.ExchangeEnded("TCP:ログインが拒否された");
        return;
    }
    Log("TCP:ログイン成功\r\n");
    m_Host.SetStatusText("TCP:ログイン成功 (対局条件待ち)");
    m_Doc.m_nTcpState =
        m_Doc.m_nTcpState == TCP_STATE_LOGIN_ONLY ? TCP_STATE_LOGIN_ONLY_EXT : TCP_STATE_WAIT_SUMMARY;
    // The extended mode counts only once the server confirms it.
    m_bTcpExtLogin = 0;
    m_Host.SetLinkExtMode(0);
    m_Doc.m_strGameId.clear();
    m_Offer = SOffer{};
}

void CNetProtocol::OnSummaryLine(const std::string& line)
{
    if (LineBegins(line, "##[LOGIN] +OK")) {
        OnExtLogin();
        return;
    }
    if (LineBegins(line, "END Game_Summary")) {
        OnSummaryEnd();
        return;
    }
    // A line may meet several of the tests below ("Name+:" is also an "N" line). What the summary says
    // is kept aside until the game is taken.
    if (LineBegins(line, "BEGIN Game_Summary")) {
        m_Offer = SOffer{};
        ResetTimes();
    }
    if (LineBegins(line, "Name+:"))
        m_Offer.strName[0] = line.substr(6);
    else if (LineBegins(line, "N+:"))
        m_Offer.strName[0] = line.substr(3);
    if (LineBegins(line, "Name-:"))
        m_Offer.strName[1] = line.substr(6);
    else if (LineBegins(line, "N-:"))
        m_Offer.strName[1] = line.substr(3);
    if (LineBegins(line, "Your_Turn:"))
        m_Offer.cYourTurn = line.size() > 10 ? line[10] : '\0';
    if (LineBegins(line, "Game_ID:")) {
        m_Offer.bGameId = true;
        m_Offer.strGameId = line.substr(8);
        Log("TCP:GameID[" + EscapeForLog(m_Offer.strGameId) + "]\r\n", 0x006400);
    }
    OnTimeLine(line);
    if (LineBegins(line, "BEGIN Position"))
        m_Offer.strPositionLines.clear();
    // The position's lines: rows and hands, the side, moves played already, a move number. "PI" and
    // other "P" lines stay out.
    const bool bPositionRow = line.size() >= 2 && line[0] == 'P' &&
                              ((line[1] >= '1' && line[1] <= '9') || line[1] == '+' || line[1] == '-');
    const bool bPositionLine = bPositionRow || LineBegins(line, "+") || LineBegins(line, "-") || LineBegins(line, "N");
    if (bPositionLine && m_Offer.strPositionLines.size() < SUMMARY_POSITION_MAX)
        m_Offer.strPositionLines += line + "\r\n";
    if (LineBegins(line, "END Position") && !m_Offer.strPositionLines.empty())
        OnSummaryPosition();
}

// The offer is answered: "REJECT" when this program does not take it (its position cannot be set up, or
// no game may begin now), else "AGREE". Nothing here opens a box, so an answer never comes from inside
// one; the guard refuses while a box of the person's is open.
void CNetProtocol::OnSummaryEnd()
{
    Log("TCP:対局条件の受信終了 (START待ち)\r\n");
    LogTimeRuleBounds();
    if (m_Offer.bRefused) {
        RejectOffer("TCP:対局条件の局面を設定できないため REJECT 送信");
        return;
    }
    // No game may begin now: the offer is declined. A login-only connection stays logged in and waits
    // for the next offer; the server's "REJECT:" answer is then only logged.
    const std::string refusal = m_Host.GameRefusal();
    if (!refusal.empty()) {
        Log("TCP:対局を開始できないため REJECT 送信 (" + refusal + ")\r\n", 0x000080);
        RejectOffer("TCP:対局を開始できないため REJECT 送信");
        return;
    }
    m_Host.SetStatusText("TCP:対局条件の受信終了 (START待ち)");
    if (!Send("AGREE\n", "AGREE"))
        return;
    m_Doc.m_nTcpState = TCP_STATE_WAIT_START;
}

// "REJECT" for an offer this program does not take; the offer is dropped with the document untouched.
void CNetProtocol::RejectOffer(const std::string& why)
{
    m_Offer = SOffer{};
    Log(why + "\r\n", 0x000080);
    m_Host.SetStatusText(why);
    if (!Send("REJECT\n", "REJECT"))
        return;
    // The server's "REJECT:" answer ends a game's start as a refusal of its own does; a login-only
    // connection stays as it was.
    if (m_Doc.m_nTcpState != TCP_STATE_LOGIN_ONLY_EXT)
        m_Doc.m_nTcpState = TCP_STATE_WAIT_START;
}

bool CNetProtocol::GameMayBegin()
{
    const std::string refusal = m_Host.GameRefusal();
    if (refusal.empty())
        return true;
    m_Offer = SOffer{};
    m_Host.GameRefused(refusal);
    return false;
}

void CNetProtocol::OnWaitStart(const std::string& line)
{
    if (LineBegins(line, "REJECT:")) {
        m_Offer = SOffer{};
        Log("TCP:リジェクトされた\r\n", 0x000080);
        Log("[TCP] LOGOUT送信して切断\r\n");
        LogoutAndClose(m_nLogoutWaitMs);
        m_Doc.m_nTcpState = TCP_STATE_CLOSED;
        m_Host.ExchangeEnded("TCP:リジェクトされた");
        return;
    }
    if (!LineBegins(line, "START")) {
        Log("TCP:「START」で始まっていない\r\n", 0x000080);
        return;
    }
    Log("TCP:対局開始\r\n");
    m_Doc.m_nTcpState = TCP_STATE_GAME;
    // The same guard as every way into a game: the summary was answered before a tool, a game or a box
    // took over, but "START" may come after. Only a game that begins takes the summary.
    if (!GameMayBegin())
        return;
    TakeOffer();
    m_Host.GameStart();
}

namespace {

// A count of the Time block: digits, at most a fraction; -1 when the text is none.
double TimeCount(const std::string& text)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos)
        return -1;
    return std::strtod(text.c_str(), nullptr);
}

// A count of a side's rule in seconds, at most the longest time a record holds.
double RuleSeconds(double dCount, long long nUnitMs)
{
    return std::min(dCount * static_cast<double>(nUnitMs) / 1000, static_cast<double>(RECORD_SECONDS_MAX));
}

}  // namespace

void CNetProtocol::ResetTimes()
{
    m_Time[0] = m_Time[1] = SSideTime{};
    m_nTimeBlock = -1;
}

// The Time block's lines this program plays by: the unit, the main time, the seconds a move and the
// increment, for the side of a "Time+" or "Time-" block or else for both. A count it cannot read is
// logged and left out.
void CNetProtocol::OnTimeLine(const std::string& line)
{
    if (LineBegins(line, "BEGIN Time+") || LineBegins(line, "BEGIN Time-")) {
        m_nTimeBlock = line[10] == '+' ? 0 : 1;
        return;
    }
    if (LineBegins(line, "BEGIN Time") || LineBegins(line, "END Time")) {
        m_nTimeBlock = -1;
        return;
    }
    if (LineBegins(line, "Time_Unit:")) {
        OnTimeUnit(line.substr(10));
        return;
    }
    const struct {
        const char* szWord;
        double SNetTimeRule::*pField;
    } fields[] = {
        {"Total_Time:", &SNetTimeRule::dTotal},
        {"Byoyomi:", &SNetTimeRule::dByoyomi},
        {"Increment:", &SNetTimeRule::dIncrement},
    };
    for (const auto& field : fields) {
        if (!LineBegins(line, field.szWord))
            continue;
        const double n = TimeCount(line.substr(std::string(field.szWord).size()));
        if (n < 0) {
            Log("TCP:対局条件の時間を読めない[" + EscapeForLog(line) + "]\r\n", 0x000080);
            return;
        }
        for (int nSide = 0; nSide < 2; nSide++) {
            if (m_nTimeBlock >= 0 && m_nTimeBlock != nSide)
                continue;
            m_Time[nSide].counts.*field.pField = n;
            if (field.pField == &SNetTimeRule::dTotal)
                m_Time[nSide].counts.bGiven = true;
        }
        return;
    }
}

// "<n>sec", "<n>min" or "<n>msec"; the number may be left out. A unit longer than the longest time a
// record holds is none.
void CNetProtocol::OnTimeUnit(const std::string& text)
{
    const std::size_t nDigits = text.find_first_not_of("0123456789");
    const std::string unit = nDigits == std::string::npos ? std::string() : text.substr(nDigits);
    const double n = nDigits == 0 ? 1 : TimeCount(text.substr(0, nDigits));
    const long long nScaleMs = unit == "sec" ? 1000 : unit == "min" ? 60000 : unit == "msec" ? 1 : -1;
    if (n <= 0 || nScaleMs < 0 || n * static_cast<double>(nScaleMs) > RECORD_SECONDS_MAX * 1000.0) {
        Log("TCP:対局条件の時間単位を読めない[" + EscapeForLog(text) + "] -> 1秒とみなす\r\n", 0x000080);
        return;
    }
    for (int nSide = 0; nSide < 2; nSide++)
        if (m_nTimeBlock < 0 || m_nTimeBlock == nSide)
            m_Time[nSide].nUnitMs = static_cast<long long>(n) * nScaleMs;
}

// A rule longer than a record can hold is played by that bound: said once the summary is complete.
void CNetProtocol::LogTimeRuleBounds()
{
    for (int nSide = 0; nSide < 2; nSide++) {
        const SNetTimeRule& counts = m_Time[nSide].counts;
        const double dUnit = static_cast<double>(m_Time[nSide].nUnitMs) / 1000;
        if (std::max({counts.dTotal, counts.dByoyomi, counts.dIncrement}) * dUnit > RECORD_SECONDS_MAX)
            Log(std::string("TCP:対局条件の時間が大きすぎる (") + (nSide == 0 ? "+" : "-") + ") -> 最大" +
                    RECORD_SECONDS_MAX_TEXT + "とする\r\n",
                0x000080);
    }
}

SNetTimeRule CNetProtocol::TimeRule(int nSide) const
{
    const SSideTime& time = m_Time[nSide & 1];
    SNetTimeRule rule = time.counts;
    rule.dTotal = RuleSeconds(rule.dTotal, time.nUnitMs);
    rule.dByoyomi = RuleSeconds(rule.dByoyomi, time.nUnitMs);
    rule.dIncrement = RuleSeconds(rule.dIncrement, time.nUnitMs);
    return rule;
}

double CNetProtocol::ServerSeconds(int nSide) const
{
    const SSideTime& time = m_Time[nSide & 1];
    return static_cast<double>(time.nUsedUnits) * static_cast<double>(time.nUnitMs) / 1000;
}

SNetMoveTime CNetProtocol::ChargeMoveTime(int nSide, const std::string& line)
{
    SSideTime& time = m_Time[nSide & 1];
    // The most units a side may be charged: RECORD_SECONDS_MAX in whole units.
    const long long nMaxUnits = RECORD_SECONDS_MAX * 1000LL / time.nUnitMs;
    long long nUnits = 0;
    const CsaTimeRead read = ReadCsaMoveTime(line, nMaxUnits, &nUnits);
    if (read == CSA_TIME_NONE)
        return SNetMoveTime{};
    if (read == CSA_TIME_TOO_LARGE)
        Log(std::string("TCP:指し手の消費時間が大きすぎる (最大") + RECORD_SECONDS_MAX_TEXT + ") -> 最大とする[" +
                EscapeForLog(line.substr(0, 40)) + "]\r\n",
            0x000080);
    // The side's total is the server's clock cut to whole seconds: what a move adds is the change of
    // that cut, so a fine unit loses no time over the game.
    const long long nBefore = time.nUsedUnits * time.nUnitMs / 1000;
    time.nUsedUnits = std::min(time.nUsedUnits + nUnits, nMaxUnits);
    const long long nAfter = time.nUsedUnits * time.nUnitMs / 1000;
    return SNetMoveTime{true, static_cast<int>(nAfter - nBefore)};
}
