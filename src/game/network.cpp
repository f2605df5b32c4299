// The network game between the link and the protocol session, and the login-only and logout commands.
#include "game/game_flow.h"
#include "game/game_view.h"
#include "game/net_host.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "remote/tcp.h"
#include "shared/setting.h"

void CGameFlow::OnTcpReceived(WPARAM wParam, LPARAM lParam)
{
    CTcp* pTcp = m_Links.pTcp;
    if (pTcp == nullptr || reinterpret_cast<CTcp*>(wParam) != pTcp)
        return;
    std::string line;
    if (!pTcp->GetReceivedLine(lParam, line))
        return;  // a line of a connection closed or restarted since it was posted
    m_pProtocol->OnLine(line);
}

// A game server connection is left politely: "LOGOUT", then the close once it went out (not waited for).
void CGameFlow::LogoutAndClose()
{
    Log("[TCP] 接続中のためLOGOUT送信して切断\r\n", 0x000000, 0);
    m_pNetHost->SendLine("LOGOUT\n");
    m_pNetHost->CloseLink(m_pProtocol->m_nLogoutWaitMs);
    m_View.SetChatUser("");
}

void CGameFlow::TcpLoginOnly(const CTcpLoginValues& values)
{
    CTavrineDoc& d = m_Doc;
    d.m_bTcpKeepPasswd = values.bKeepPasswd;
    d.m_strTcpPassword = values.strPassword;
    d.m_strTcpClientIp = values.strAddress;
    d.m_nTcpClientPort = values.nPort;
    d.m_strTcpUserName = values.strUser;
    d.m_bTcpExtMode = 1;  // login only is for the server's chat and lists
    if (g_pSetting != nullptr) {
        CSetting& s = *g_pSetting;
        s.m_strTcpClientIp = d.m_strTcpClientIp;
        s.m_nTcpClientPort = d.m_nTcpClientPort;
        s.m_strTcpUserName = d.m_strTcpUserName;
        s.m_strTcpPassword = d.m_strTcpPassword;
        s.m_bTcpKeepPasswd = d.m_bTcpKeepPasswd;
        s.m_bTcpExtMode = 1;
        s.SaveTcp();
    }
    CTcp* pTcp = m_Links.pTcp;
    if (pTcp != nullptr && pTcp->GetConnectState() == 2 && d.m_nTcpMode == 0)
        LogoutAndClose();

    STcpClientParams params;
    params.strHost = d.m_strTcpClientIp;
    params.nPort = d.m_nTcpClientPort;
    params.strUser = d.m_strTcpUserName;
    params.strPassword = d.m_strTcpPassword;
    params.bExtMode = 1;
    if (pTcp != nullptr && pTcp->StartClient(m_pReceiver, params)) {
        d.m_nTcpState = TCP_STATE_LOGIN_ONLY;
        return;
    }
    Log("TCP初期化失敗\r\n", 0x000080, 0);
    m_View.ShowMessage("TCP初期化失敗");
}

void CGameFlow::TcpLogout()
{
    if (CanTcpLogout())
        LogoutAndClose();
}

CTcpLoginValues CGameFlow::LoginValuesFromDoc() const
{
    CTcpLoginValues values;
    values.bKeepPasswd = m_Doc.m_bTcpKeepPasswd;
    values.strPassword = m_Doc.m_strTcpPassword;
    values.strAddress = m_Doc.m_strTcpClientIp;
    values.nPort = m_Doc.m_nTcpClientPort;
    values.strUser = m_Doc.m_strTcpUserName;
    return values;
}

bool CGameFlow::CanTcpLoginOnly() const
{
    // Not while a game's start uses the link.
    return m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME && NetworkStartStage() == ENetStart::NONE;
}

bool CGameFlow::CanTcpLogout() const
{
    return m_Links.pTcp != nullptr && m_Links.pTcp->GetConnectState() == 2 && m_Doc.m_nTcpMode == 0;
}
