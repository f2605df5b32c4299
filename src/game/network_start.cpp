// The network stage of a game's start: the connection is opened (first game) or the next game of a
// series asked for; the protocol calls GameStart again once the login and the game summary are done.
#include <algorithm>
#include <cstdio>

#include "game/game_flow.h"
#include "game/game_view.h"
#include "game/net_host.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "remote/tcp.h"
#include "shared/info_window.h"

namespace {

constexpr int LOGIN_PAUSE_MS = 1000;  // the peer needs a moment after a game before the next LOGIN

bool HasKind(const CTavrineDoc& doc, int nKind)
{
    return doc.m_nPlayerKind[0] == nKind || doc.m_nPlayerKind[1] == nKind;
}

}  // namespace

void CGameFlow::StartNetworkStage()
{
    // No game shows until the peer is ready: no mover, no clock, and the board and the record list show
    // the document as the start prepared it (not the last game's position and moves).
    m_Doc.m_nGameStatus = GAME_STATUS_NO_GAME;
    const int* n = m_Doc.m_nResultCount;
    const bool bFirstGame = !(m_Doc.m_bRenzoku && n[0] + n[1] + n[2] > 0);
    if (bFirstGame)
        StartFirstNetworkGame();
    else
        StartNextNetworkGame();
    m_View.RebuildKifuList();
    m_View.SetEvalData(m_Doc.m_nEval, m_Doc.m_nLastMove + 1);
    m_View.Redraw();
    if (bFirstGame && NetworkStartStage() != ENetStart::NONE)
        m_View.SetStatusText(0, NetworkStartText());
}

CGameFlow::ENetStart CGameFlow::NetworkStartStage() const
{
    const int nState = m_Doc.m_nTcpState;
    if (m_Doc.m_nGameStatus != GAME_STATUS_NO_GAME || nState < TCP_STATE_WAIT_LOGIN || nState > TCP_STATE_WHO_LIST)
        return ENetStart::NONE;
    if (m_Links.pTcp == nullptr || m_Links.pTcp->GetConnectState() == 0)
        return ENetStart::NONE;  // the link is gone: nothing is waited for any more
    return IsOneToOneServer() ? ENetStart::LISTENING : ENetStart::CONNECTING;
}

std::string CGameFlow::NetworkStartText() const
{
    if (IsOneToOneServer()) {
        int nPort = m_Doc.m_nTcpServerPort;
        if (nPort == 0 && m_Links.pTcp != nullptr)
            nPort = m_Links.pTcp->GetListenPort();
        return "TCP:ポート[" + std::to_string(nPort) + "]でクライアントの接続を待っています ([停止]で中止)";
    }
    return "TCP:サーバ[" + m_Doc.m_strTcpClientIp + ":" + std::to_string(m_Doc.m_nTcpClientPort) +
           "]に接続しています ([停止]で中止)";
}

void CGameFlow::CancelNetworkStart()
{
    const ENetStart stage = NetworkStartStage();
    if (stage == ENetStart::NONE)
        return;
    const std::string text = stage == ENetStart::LISTENING ? "TCP:接続待ちを中止しました" : "TCP:接続を中止しました";
    Log(text + "\r\n", 0x000000, 0);
    // A server that has this program's login is told that it goes.
    CTcp* pTcp = m_Links.pTcp;
    if (pTcp->IsClient() && pTcp->GetConnectState() == 2)
        LogoutAndClose();
    EndNetworkStart("");
    m_View.SetStatusText(0, text);
}

void CGameFlow::StartFirstNetworkGame()
{
    CTcp* pTcp = m_Links.pTcp;
    // The game's password, the one a client must give this server or the one sent to the server, is
    // never shown in the log, wherever a line of the peer or of this program carries it.
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->AddSecret(m_Doc.m_strTcpPassword);
    if (HasKind(m_Doc, PLAYER_TCP_SERVER)) {
        // Without a password every client would be refused: the server is not started at all.
        if (m_Doc.m_strTcpPassword.empty()) {
            const std::string text = "TCP:サーバとして対局するにはパスワードが必要です";
            Log(text + "\r\n", 0x000080, 0);
            m_View.ShowMessage(text);
            FailStart();
            return;
        }
        m_nLoginWaitTicks = 0;
        // The link logs that it starts as a server and its port.
        if (pTcp != nullptr && pTcp->StartServer(m_pReceiver, m_Doc.m_nTcpServerPort)) {
            m_Doc.m_nTcpState = TCP_STATE_WAIT_LOGIN;
            return;
        }
    } else {
        STcpClientParams params;
        params.strHost = m_Doc.m_strTcpClientIp;
        params.nPort = m_Doc.m_nTcpClientPort;
        params.strUser = m_Doc.m_strTcpUserName;
        params.strPassword = m_Doc.m_strTcpPassword;
        params.bExtMode = m_Doc.m_bTcpExtMode;
        if (pTcp != nullptr && pTcp->StartClient(m_pReceiver, params)) {
            m_Doc.m_nTcpState = TCP_STATE_WAIT_LOGIN_REPLY;
            return;
        }
    }
    Log("TCP初期化失敗\r\n", 0x000080, 0);
    EndNetworkStart("TCP初期化失敗");
}

void CGameFlow::StartNextNetworkGame()
{
    if (!HasKind(m_Doc, PLAYER_TCP_CLIENT)) {
        m_Doc.m_nTcpState = TCP_STATE_WAIT_LOGIN;  // the connected client logs in again
        return;
    }
    if (m_pProtocol->IsExtLogin()) {
        std::string side = m_Doc.m_strTcpGameSide;
        if (m_Doc.m_bTcpGameSideFree && m_Doc.m_bTcpChangeSide)
            side = side == "+" ? "-" : "+";
        if (!m_pNetHost->SendLine("%%GAME " + m_Doc.m_strTcpGameName + " " + side + "\n")) {
            // No summary is awaited for a game name the server never got.
            Log("TCP:【拡張モード】GameName送信エラー\r\n", 0x000080, 0);
            EndNetworkStart("TCP:【拡張モード】GameName送信エラー");
            return;
        }
        m_Doc.m_strTcpGameSide = side;
        m_Doc.m_nTcpState = TCP_STATE_WAIT_SUMMARY;
        Log("TCP:【拡張モード】GameName送信完了->対局待ち\r\n", 0x000000, 0);
        m_View.SetStatusText(0, "TCP:【拡張モード】GameName送信完了->対局待ち");
    } else if (m_Doc.m_nTcpMode == 1) {
        const int nGeneration = m_nGeneration;
        m_View.ScheduleOnce(LOGIN_PAUSE_MS, [this, nGeneration] {
            if (m_nGeneration == nGeneration && m_Doc.m_nTcpState == 0)
                SendLoginAgain();
        });
    } else {
        m_Doc.m_nTcpState = TCP_STATE_WAIT_SUMMARY;  // a game server: still logged in
    }
}

void CGameFlow::SendLoginAgain()
{
    // The link logs the line with the password masked.
    std::string line = "LOGIN " + m_Doc.m_strTcpUserName + " " + m_Doc.m_strTcpPassword + "\n";
    const bool bSent = m_pNetHost->SendLine(line);
    std::fill(line.begin(), line.end(), '\0');
    if (!bSent) {
        Log("TCP:ログイン 送信エラー\r\n", 0x000080, 0);
        EndNetworkStart("TCP:ログイン 送信エラー");
        return;
    }
    m_Doc.m_nTcpState = TCP_STATE_WAIT_LOGIN_REPLY;
}
