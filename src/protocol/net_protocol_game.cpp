// While the game runs: a game server's reason and result lines, the words answered here, the echo of this
// program's own move with the server's time, and the opponent's moves handed to the game.
#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"
#include "protocol/net_protocol.h"
#include "protocol/peer_text.h"
#include "records/record_data.h"
#include "records/tavrine_doc.h"

namespace {

// The reason lines of a game server, by the reason each gives to the result line after it.
const struct {
    const char* szWord;
    int nReason;
} s_Reasons[] = {
    {"#SENNICHITE", 1}, {"#OUTE_SENNICHITE", 2}, {"#ILLEGAL_MOVE", 3}, {"#TIME_UP", 4},
    {"#RESIGN", 5},     {"#JISHOGI", 6},         {"#MAX_MOVES", 7},
};

// The words that end the game, handed on bare while a game is set up.
const char* const s_szResults[] = {"#WIN", "#LOSE", "#DRAW", "#CENSORED"};

// The time field " %3d %02d:%02d" of a record-list line, [start, end). The total's "mm:ss" holds the
// line's last colon: the move text and the score hold none.
bool FindTimeField(const std::string& line, std::size_t* pStart, std::size_t* pEnd)
{
    auto isDigit = [&line](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos || !isDigit(colon + 1) || !isDigit(colon + 2))
        return false;
    std::size_t i = colon;
    while (i > 0 && isDigit(i - 1))
        i--;
    if (i == colon || i == 0 || line[i - 1] != ' ')
        return false;
    const std::size_t secondsEnd = i - 1;
    i = secondsEnd;
    while (i > 0 && isDigit(i - 1))
        i--;
    // One blank, then the seconds right-aligned in at least three places.
    const std::size_t width = std::max<std::size_t>(3, secondsEnd - i);
    if (i == secondsEnd || secondsEnd < width + 1)
        return false;
    const std::size_t start = secondsEnd - width - 1;
    for (std::size_t k = start; k < i; k++)
        if (line[k] != ' ')
            return false;
    *pStart = start;
    *pEnd = colon + 3;
    return true;
}

}  // namespace

void CNetProtocol::OnGameLine(const std::string& line)
{
    for (const auto& reason : s_Reasons) {
        if (LineBegins(line, reason.szWord)) {
            Log(std::string("<結果保存> ") + reason.szWord + "\r\n");
            m_Host.SetTcpResultReason(reason.nReason);
            return;
        }
    }
    if (LineBegins(line, "LOGOUT:completed")) {
        Log("LOGOUT:completed 受信 -> 無視\r\n");
        return;
    }
    if (LineBegins(line, "%TORYO")) {
        Log("%TORYO 受信\r\n");
        ChargeResignTime(line);
        // A game server ends the game with its result lines; a one-to-one peer's resignation ends it here.
        if (m_Doc.m_nTcpMode == 1)
            m_Host.ProcessReceivedMove("%TORYO", 0);
        return;
    }
    if (LineBegins(line, "%MATTA")) {
        // The protocol knows no take-back: a peer's "%MATTA" changes nothing.
        Log("%MATTA 受信 -> 待ったは受け付けない\r\n", 0x000080);
        return;
    }
    // The peer's "%CHUDAN" and a game server's "#CHUDAN" end the game as interrupted; once it has ended
    // (it has its closing entry) they change nothing.
    const bool bServerSuspends = LineBegins(line, "#CHUDAN");
    if (bServerSuspends || LineBegins(line, "%CHUDAN")) {
        const char* szWord = bServerSuspends ? "#CHUDAN" : "%CHUDAN";
        if (m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME) {
            Log(std::string(szWord) + " 受信 -> 対局中ではないので無視\r\n", 0x000080);
            return;
        }
        Log(std::string(szWord) + " 受信 -> 中断処理\r\n");
        m_Host.GameSuspended(bServerSuspends ? "TCP:サーバが対局を中断しました" : "TCP:相手が対局を中断しました");
        return;
    }
    for (const char* szWord : s_szResults) {
        if (LineBegins(line, szWord)) {
            Log(std::string(szWord) + " 受信\r\n");
            if (m_Doc.m_nGameStatus != GAME_STATUS_NO_GAME)
                m_Host.ProcessReceivedMove(szWord, 0);
            return;
        }
    }
    if (m_Doc.m_nGameStatus != GAME_STATUS_WAIT_TCP) {
        Log("TCP:予期しないOnTcpReceived STATUS:[" + std::to_string(m_Doc.m_nGameStatus) + "]\r\n", 0x000080);
        return;
    }
    // The server repeats every move it accepted: a line with the sign of the side that just moved is
    // this program's own move coming back with the server's time.
    const char cMoved = m_Doc.m_CurrentBoard.m_nSide == 0 ? '-' : '+';
    if (!line.empty() && line[0] == cMoved) {
        CorrectTimeFromEcho(line);
        return;
    }
    m_Host.ProcessReceivedMove(line, 0);
}

// The server accepted this program's last move; its measure of the move replaces the own one, in the
// record, the mover's total and the record list.
void CNetProtocol::CorrectTimeFromEcho(const std::string& line)
{
    m_Host.OwnMoveEchoed();
    CorrectRecordedTime(m_Doc.m_CurrentBoard.m_nSide == 0 ? 1 : 0, line);
}

// "%TORYO" from the server or the peer: the side to move resigned. This program's own resignation is
// already the record's last entry and takes the line's time as an echoed move does; an opponent's keeps
// it for the entry the game records when it ends the game.
void CNetProtocol::ChargeResignTime(const std::string& line)
{
    const int nSide = m_Doc.m_CurrentBoard.m_nSide & 1;
    const int nLast = m_Doc.m_nLastMove - 1;
    if (nLast >= 0 && nLast < m_Doc.m_Kifu.m_nSize && m_Doc.m_Kifu[nLast].m_nStatus == SST_RESIGN &&
        m_Doc.m_Kifu[nLast].m_nSrcOwner == nSide) {
        CorrectRecordedTime(nSide, line);
        return;
    }
    // A resignation off the opponent's turn (a one-to-one peer may send one any time) waits in the game
    // for the peer's turn and is timed there: the time it came with is not kept.
    const int nKind = m_Doc.m_nPlayerKind[nSide];
    if (m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME || (nKind != PLAYER_TCP_SERVER && nKind != PLAYER_TCP_CLIENT))
        return;
    m_Time[nSide].resign = ChargeMoveTime(nSide, line);
}

SNetMoveTime CNetProtocol::TakeResignTime(int nSide)
{
    const SNetMoveTime time = m_Time[nSide & 1].resign;
    m_Time[nSide & 1].resign = SNetMoveTime{};
    return time;
}

// The server's measure of the record's last entry, a move or a resignation of nMover, replaces the own
// one in the record, the mover's total and the record list.
void CNetProtocol::CorrectRecordedTime(int nMover, const std::string& line)
{
    // The server's clock counts the move whatever the record holds. A move it timed "T0" took no time
    // by that clock: charged 0, not the own measure.
    const SNetMoveTime time = ChargeMoveTime(nMover, line);
    if (!time.bTimed)
        return;
    const int nServer = time.nSeconds;
    // The entry just made is the record's last, whatever move number the start position had.
    const int nIndex = m_Doc.m_nLastMove - 1;
    if (nIndex < 0 || nIndex >= KIFU_MAX) {
        Log("TCP:エコーに対応する指し手が棋譜にない\r\n", 0x000080);
        return;
    }
    const int nPrevious = nIndex >= 2 ? m_Doc.m_nTime[nIndex - 2] : 0;
    const int nLocal = m_Doc.m_nTime[nIndex] - nPrevious;
    if (nLocal == nServer)
        return;
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "計測時間:%d サーバ計測時間:%d\r\n", nLocal, nServer);
    Log(buffer);
    const int nTotal =
        static_cast<int>(std::min<long long>(static_cast<long long>(nPrevious) + nServer, RECORD_SECONDS_MAX));
    m_Doc.m_nTime[nIndex] = nTotal;
    m_Doc.m_nTotalTime[nMover] = nTotal;
    RewriteKifuTime(m_Doc.m_nLastMove, nServer, nTotal);
}

// The record-list line "%3d " + move + " %3d %02d:%02d"[ + score]: its time field becomes
// " %3d*%02d:%02d" (the same width), the move text and the score stay.
void CNetProtocol::RewriteKifuTime(int nLine, int nSeconds, int nTotal)
{
    const std::string old = m_Host.GetKifuLine(nLine);
    std::size_t start = 0, end = 0;
    if (!FindTimeField(old, &start, &end)) {
        Log("TCP:棋譜の行の時間を書き換えられない\r\n", 0x000080);
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), " %3d*%02d:%02d", nSeconds, nTotal / 60, nTotal % 60);
    m_Host.ReplaceKifuLine(nLine, old.substr(0, start) + buffer + old.substr(end));
}
