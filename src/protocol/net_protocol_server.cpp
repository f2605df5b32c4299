// The one-to-one server role: the client's login, the game summary this program offers, and the answer.
#include "platform/codepage.h"
#include "protocol/net_protocol.h"
#include "protocol/peer_text.h"
#include "records/tavrine_doc.h"

namespace {

constexpr int OFFERED_TOTAL_SECONDS = 1500;  // the main time the one-to-one server offers, 25 minutes

}  // namespace

// Handles one line while the login is awaited. A "CHALLENGE" line is only logged and the state is
// left as it is. Any other line not starting with "LOGIN " closes the link without an answer. A
// good login is answered, the name is stored, the summary is sent, and the state moves to waiting
// for AGREE.
void CNetProtocol::OnWaitLogin(const std::string& line)
{
    if (LineBegins(line, "CHALLENGE")) {
        Log("TCP:「CHALLENGE」は無視\r\n");
        return;
    }
    if (!LineBegins(line, "LOGIN ")) {
        EndWithoutLogin("TCP:「LOGIN 」で始まっていない");
        return;
    }
    // "LOGIN name password[ x1]": the password is the word after the name.
    const std::size_t nameEnd = line.find(' ', 6);
    // With "LOGIN abc pw x1", the space found from index 6 is at 9, so name is "abc". The next
    // space is at 12, so password is substr(10, 12-9-1) = "pw". Without a space after the name,
    // the name runs to the end of the line and the password stays empty.
    const std::string name = line.substr(6, nameEnd == std::string::npos ? std::string::npos : nameEnd - 6);
    std::string password;
    if (nameEnd != std::string::npos) {
        const std::size_t passwordEnd = line.find(' ', nameEnd + 1);
        password = line.substr(nameEnd + 1,
                               passwordEnd == std::string::npos ? std::string::npos : passwordEnd - nameEnd - 1);
    }
    if (!IsValidPeerName(name)) {
        RefuseLogin("TCP:ユーザ名が不正");
        return;
    }
    if (password != m_Doc.m_strTcpPassword) {
        RefuseLogin("TCP:パスワードが違います");
        return;
    }
    // If a send fails, the method returns with the state still waiting for login.
    if (!Send("LOGIN:" + name + " OK\n", "LOGIN:"))
        return;
    // The login name goes to the first seat, seat 0 before seat 1, whose kind is the TCP server.
    // When neither seat is, no name is stored.
    if (m_Doc.m_nPlayerKind[0] == PLAYER_TCP_SERVER)
        m_Doc.m_strName[0] = name;
    else if (m_Doc.m_nPlayerKind[1] == PLAYER_TCP_SERVER)
        m_Doc.m_strName[1] = name;
    // The state becomes WAIT_AGREE only after every summary line has gone out.
    if (!SendSummary())
        return;
    Log("TCP:対局条件送信終了 -> AGREE待ち\r\n");
    m_Host.SetStatusText("TCP:対局条件送信終了 -> AGREE待ち");
    m_Doc.m_nTcpState = TCP_STATE_WAIT_AGREE;
}

// A line that is no login: the link is closed without an answer.
void CNetProtocol::EndWithoutLogin(const std::string& reason)
{
    Log(reason + "\r\n", 0x000080);
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_Host.CloseLink(0);
    m_Host.ExchangeEnded(reason);
}

// Unlike EndWithoutLogin, this method answers "LOGIN:incorrect" before closing the link.
void CNetProtocol::RefuseLogin(const std::string& reason)
{
    Log(reason + "\r\n", 0x000080);
    m_Host.SendLine("LOGIN:incorrect\n");
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_Host.CloseLink(0);
    m_Host.ExchangeEnded(reason);
}

bool CNetProtocol::SendSummary()
{
    std::string name[2];
    m_Doc.GetPlayerName(&name[0], 0);
    m_Doc.GetPlayerName(&name[1], 1);
    // Your_Turn is "-" only when seat 1, and not seat 0, is the TCP server. Otherwise it is "+",
    // including when neither seat is the server.
    const char* szYourTurn = m_Doc.m_nPlayerKind[0] == PLAYER_TCP_SERVER   ? "+"
                             : m_Doc.m_nPlayerKind[1] == PLAYER_TCP_SERVER ? "-"
                                                                           : "+";
    const char* szToMove = m_Doc.m_CurrentBoard.m_nSide == 0 ? "+" : "-";
    // The move number goes with the position only when a series takes its starts from the list.
    const int bTesu = m_Doc.m_bRenzoku && m_Doc.m_bEvenBoard;
    const std::string lines[] = {
        "BEGIN Game_Summary\n",
        "Protocol_Version:1.1\n",
        "Protocol_Mode:Direct\n",
        "Format:Shogi 1.0\n",
        "Declaration:Jishogi 1.1\n",
        "Game_ID:1\n",
        "Name+:" + name[0] + "\n",
        "Name-:" + name[1] + "\n",
        std::string("Your_Turn:") + szYourTurn + "\n",
        "Rematch_On_Draw:NO\n",
        std::string("To_Move:") + szToMove + "\n",
        "BEGIN Time\n",
        "Time_Unit:1sec\n",
        "Total_Time:" + std::to_string(OFFERED_TOTAL_SECONDS) + "\n",
        "Least_Time_Per_Move:1\n",
        "END Time\n",
        "BEGIN Position\n",
        m_Doc.m_CurrentBoard.GetCSAString(bTesu),
        "END Position\n",
        "END Game_Summary\n",
    };
    // The clocks of this game go by what was offered, for both sides.
    ResetTimes();
    // The clocks are reset and given the offered total before any line is sent, so they already
    // hold it even if a send fails partway.
    for (SSideTime& time : m_Time) {
        time.counts.bGiven = true;
        time.counts.dTotal = OFFERED_TOTAL_SECONDS;
    }
    for (const std::string& text : lines)
        if (!Send(text, "対局条件"))
            return false;
    return true;
}

// REJECT closes the link. CHALLENGE is answered and the waiting goes on. AGREE is answered with
// START and starts the game. Any other line logs out, waiting m_nLogoutWaitMs, and closes.
void CNetProtocol::OnWaitAgree(const std::string& line)
{
    if (LineBegins(line, "REJECT")) {
        Log("TCP:対局条件を拒否された\r\n", 0x000080);
        m_Host.SetStatusText("TCP:対局条件を拒否された");
        m_Host.CloseLink(0);
        m_Doc.m_nTcpState = TCP_STATE_CLOSED;
        m_Host.ExchangeEnded("TCP:対局条件を拒否された");
    } else if (LineBegins(line, "CHALLENGE")) {
        Log("TCP:CHALLENGEコマンド 受信\r\n");
        Send("CHALLENGE ACCEPTED\n", "CHALLENGE ACCEPTED");
    } else if (LineBegins(line, "AGREE")) {
        Log("TCP:AGREE受信 -> START送信\r\n");
        if (!Send("START\n", "START"))
            return;
        // The state becomes GAME only after START was sent. The game itself starts only when
        // GameMayBegin allows it.
        m_Doc.m_nTcpState = TCP_STATE_GAME;
        if (GameMayBegin())
            m_Host.GameStart();
    } else {
        Log("TCP:AGREE待ちでAGREE以外を受信 → クローズする\r\n", 0x000080);
        LogoutAndClose(m_nLogoutWaitMs);
        m_Doc.m_nTcpState = TCP_STATE_CLOSED;
        m_Host.ExchangeEnded("TCP:AGREE待ちでAGREE以外を受信");
    }
}
