// The network link's ends as the person meets them: a connection lost during a game or before it, an
// exchange that ended without a game, and the one-to-one server that listens again for its next client.
#include "game/game_flow.h"
#include "game/game_view.h"
#include "game/net_host.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "remote/tcp.h"

namespace {

const char* EndText(int nEnd, bool bClient)
{
    switch (nEnd) {
    case TCP_END_CONNECT_FAILED:
        return bClient ? "TCP:サーバに接続できませんでした" : "TCP:接続を待ち受けできませんでした";
    case TCP_END_LINE_TOO_LONG:
        return "TCP:受信した行が長すぎるため接続が切れました";
    default:
        return "TCP:接続が切れました";
    }
}

}  // namespace

void CGameFlow::MarkRecordAccepted()
{
    m_nTcpAcceptedMoves = m_Doc.m_nLastMove;
}

bool CGameFlow::IsOneToOneServer() const
{
    return m_Doc.m_nTcpMode == 1 &&
           (m_Doc.m_nPlayerKind[0] == PLAYER_TCP_SERVER || m_Doc.m_nPlayerKind[1] == PLAYER_TCP_SERVER);
}

void CGameFlow::OnTcpClosed(WPARAM wParam, LPARAM lParam)
{
    CTcp* pTcp = m_Links.pTcp;
    if (pTcp == nullptr || reinterpret_cast<CTcp*>(wParam) != pTcp || !pTcp->IsCurrent(lParam))
        return;  // a connection closed or restarted since
    const int nEnd = pTcp->GetEndKind();
    const std::string reason = EndText(nEnd, pTcp->IsClient() != 0);
    Log(reason + "\r\n", 0x000080, 0);
    const int nState = m_Doc.m_nTcpState;
    if (nState == TCP_STATE_GAME && m_Doc.m_nGameStatus != GAME_STATUS_NO_GAME) {
        StopNetworkGame(reason, true);
    } else if (IsOneToOneServer() && (nState == TCP_STATE_WAIT_LOGIN || nState == TCP_STATE_WAIT_AGREE) &&
               nEnd != TCP_END_CONNECT_FAILED) {
        ListenAgain(reason);
    } else if (nState != TCP_STATE_CLOSED && nState != TCP_STATE_GAME && nState != TCP_STATE_CHAT) {
        EndNetworkStart(reason);  // a game or a login that was still to come
    } else {
        // After the game, or the chat of a login only: nothing runs that could wait for the peer.
        m_Doc.m_nTcpState = TCP_STATE_CLOSED;
        m_View.SetStatusText(0, reason);
        m_View.SetChatUser("");
        m_View.ChatAppend(reason + "\r\n", 0x000080);
    }
}

void CGameFlow::OnNetworkGameSuspended(const std::string& reason)
{
    if (m_Doc.m_nGameStatus != GAME_STATUS_NO_GAME)
        StopNetworkGame(reason, false);
}

void CGameFlow::OnNetworkExchangeEnded(const std::string& reason)
{
    if (IsOneToOneServer())
        ListenAgain(reason.empty() ? "TCP:対局にならなかった" : reason);
    else
        EndNetworkStart(reason);
}

// The one-to-one server's connection did not become a game: it is closed and the next client awaited,
// until the person stops the server or starts another game.
void CGameFlow::ListenAgain(const std::string& why)
{
    Log("TCP:対局にならなかった接続を閉じて次の接続を待つ\r\n", 0x000000, 0);
    m_nLoginWaitTicks = 0;
    CTcp* pTcp = m_Links.pTcp;
    if (pTcp == nullptr || !pTcp->StartServer(m_pReceiver, m_Doc.m_nTcpServerPort)) {
        EndNetworkStart("TCP初期化失敗");
        return;
    }
    m_Doc.m_nTcpState = TCP_STATE_WAIT_LOGIN;
    m_View.SetStatusText(0, why + " -> 次の接続を待っています");
}

// A game that was to start does not: nothing waits, no clock runs, the person is told why, the chat
// window says the link is closed, and a new game or a login can be started.
void CGameFlow::EndNetworkStart(const std::string& reason)
{
    if (m_Links.pTcp != nullptr && m_Links.pTcp->GetConnectState() != 0)
        m_pNetHost->CloseLink(0);
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_View.SetChatUser("");
    m_View.ChatAppend("TCP:接続を閉じました\r\n", 0x000080);
    m_nGeneration++;  // a pause before a series' next login is dropped
    // The window shows that no game runs before the box tells why.
    FailStart();
    m_View.SetStatusText(0, reason.empty() ? "対局停止" : reason);
    if (!reason.empty())
        m_View.ShowMessage(reason);
}

// The game stops where it stands with its record whole, an interruption closing it (unless it has its
// closing entry already), and the person is told. Nothing more goes to the peer: a game server that
// suspended the game keeps the connection, which the person may log out of.
void CGameFlow::StopNetworkGame(const std::string& reason, bool bLinkLost)
{
    if (m_bPeerResignHeld && m_Doc.m_nGameStatus != GAME_STATUS_NO_GAME) {
        KeepGameForHeldResignation(reason, bLinkLost);
        return;
    }
    Interrupt();
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_bVerdictPending = false;
    SpecialMove(SST_SUSPEND);
    m_Doc.m_nGameStatus = GAME_STATUS_NO_GAME;
    m_nGeneration++;
    m_nSearchTag = -1;
    LogEndReport();
    if (bLinkLost)
        m_View.SetChatUser("");
    m_View.ChatAppend(reason + "\r\n", 0x000080);
    m_View.UpdateStatusText();
    m_View.SetStatusText(0, reason);
    m_View.Redraw();
    m_View.ShowMessage(reason + "\n対局を中断しました。ここまでの棋譜は保存できます。");
}

// The peer resigned off its turn and then suspended the game or left: the game is decided, and no
// interruption on this side's turn replaces the resignation. Nothing more goes to the peer; this side
// plays its move as it would, and the peer's turn closes the game with the resignation.
void CGameFlow::KeepGameForHeldResignation(const std::string& reason, bool bLinkLost)
{
    Log("相手の投了を受信済みのため中断せず、相手の手番で投了として終局する\r\n", 0x000080, 0);
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    if (bLinkLost)
        m_View.SetChatUser("");
    m_View.ChatAppend(reason + "\r\n", 0x000080);
    m_View.SetStatusText(0, reason + " (相手の投了を受信済み: 相手の手番で終局します)");
}

// A peer that keeps the start waiting is given up, once its time (the same for both roles) has passed: a
// client of the one-to-one server that has not logged in and agreed, so that it cannot keep the real
// opponent out; a server that has not answered this program's "LOGIN", so that the start fails with a box
// rather than stand connecting. Called at every clock tick.
void CGameFlow::WatchServerLogin()
{
    const int nState = m_Doc.m_nTcpState;
    const bool bConnected = m_Links.pTcp != nullptr && m_Links.pTcp->GetConnectState() == 2;
    const bool bServerWaits =
        IsOneToOneServer() && (nState == TCP_STATE_WAIT_LOGIN || nState == TCP_STATE_WAIT_AGREE);
    const bool bClientWaits = nState == TCP_STATE_WAIT_LOGIN_REPLY && m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME;
    if (!bConnected || (!bServerWaits && !bClientWaits)) {
        m_nLoginWaitTicks = 0;
        return;
    }
    if (++m_nLoginWaitTicks < m_nLoginTimeoutTicks)
        return;
    m_nLoginWaitTicks = 0;  // the next wait counts from nothing
    if (bServerWaits) {
        Log("TCP:接続したクライアントがログインしないまま時間切れ\r\n", 0x000080, 0);
        ListenAgain("TCP:ログインされないまま時間切れ");
        return;
    }
    const std::string text = "TCP:サーバからログインの応答がありません";
    Log(text + "\r\n", 0x000080, 0);
    EndNetworkStart(text);
}
