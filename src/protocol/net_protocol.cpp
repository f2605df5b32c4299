// The protocol session's entry: the chat server's lines first, then the peer's line by the protocol state.
#include "protocol/net_protocol.h"

#include "platform/codepage.h"
#include "protocol/peer_text.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

CNetProtocol::CNetProtocol(CTavrineDoc& doc, INetProtocolHost& host) : m_Doc(doc), m_Host(host) {}

void CNetProtocol::OnLine(const std::string& line)
{
    // A line is taken as it was sent: one with a zero byte in it is no line of the protocol (read with
    // the byte left out it could pass for another, "LO\0GIN" for "LOGIN"). While the server waits for
    // the login it ends the exchange as any line that is no login does.
    if (line.find('\0') != std::string::npos) {
        Log("TCP受信(UI):<" + EscapeForLog(MaskLoginLine(line)) + ">\r\n", 0x808000, 3);
        if (m_Doc.m_nTcpState == TCP_STATE_WAIT_LOGIN)
            EndWithoutLogin("TCP:NULを含む行はログインではない");
        else
            Log("TCP:NULを含む行 -> 無視\r\n", 0x000080);
        return;
    }
    if (OnChatServerLine(line))
        return;
    // A client's password never reaches the log.
    Log("TCP受信(UI):<" + EscapeForLog(MaskLoginLine(line)) + ">\r\n", 0x808000, 3);
    switch (m_Doc.m_nTcpState) {
    case TCP_STATE_WAIT_LOGIN:
        OnWaitLogin(line);
        break;
    case TCP_STATE_WAIT_LOGIN_REPLY:
    case TCP_STATE_LOGIN_ONLY:
        OnLoginReply(line);
        break;
    case TCP_STATE_WAIT_SUMMARY:
    case TCP_STATE_LOGIN_ONLY_EXT:
        OnSummaryLine(line);
        break;
    case TCP_STATE_WAIT_AGREE:
        OnWaitAgree(line);
        break;
    case TCP_STATE_WAIT_START:
        OnWaitStart(line);
        break;
    case TCP_STATE_WHO_LIST:
        OnWhoListLine(line);
        break;
    default:
        OnGameLine(line);
        break;
    }
}

void CNetProtocol::Log(const std::string& text, unsigned nColour, int nLevel)
{
    OutputLog(text, nColour, nLevel);
}

bool CNetProtocol::Send(const std::string& text, const char* szWhat)
{
    if (m_Host.SendLine(text))
        return true;
    // Nothing may go on as if the line had arrived: the exchange ends here.
    const std::string message = std::string("TCP:送信に失敗しました (") + szWhat + ")";
    Log(message + "\r\n", 0x000080);
    m_Host.SetStatusText(message);
    m_Host.CloseLink(0);
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_Host.ExchangeEnded(message);
    return false;
}

void CNetProtocol::LogoutAndClose(int nWaitMs)
{
    m_Host.SendLine("LOGOUT\n");
    m_Host.CloseLink(nWaitMs);
}
