// The protocol session's calls, handed to the link, the flow and the window.
#include "game/net_host.h"

#include "game/game_flow.h"
#include "game/game_view.h"
#include "remote/tcp.h"

bool CNetHost::SendLine(const std::string& text)
{
    // True only when a link exists and its Send returns 1; with no link nothing is sent and the
    // call reports failure.
    return m_pTcp != nullptr && m_pTcp->Send(text.c_str()) == 1;
}

void CNetHost::CloseLink(int nWaitMs)
{
    // With no link, closing does nothing; a wait above zero closes only after queued output has
    // gone, zero or less closes at once.
    if (m_pTcp == nullptr)
        return;
    // After a "LOGOUT" the link ends in the background once it went out, the peer given a moment to
    // close its side; nothing here waits for it.
    if (nWaitMs > 0)
        m_pTcp->CloseAfterSending(nWaitMs);
    else
        m_pTcp->Close();
}

void CNetHost::SetLinkExtMode(int bExtMode)
{
    // With no link the mode change is dropped without notice.
    if (m_pTcp != nullptr)
        m_pTcp->SetExtMode(bExtMode);
}

void CNetHost::GameStart()
{
    // The accepted count is set to the record's last move before the game starts, so the start
    // begins from the record as it stands.
    m_Flow.MarkRecordAccepted();
    m_Flow.GameStart();
}

std::string CNetHost::GameRefusal()
{
    return m_Flow.NetworkGameRefusal();
}

void CNetHost::GameRefused(const std::string& reason)
{
    m_Flow.RefuseNetworkGame(reason);
}

void CNetHost::ExchangeEnded(const std::string& reason)
{
    m_Flow.OnNetworkExchangeEnded(reason);
}

void CNetHost::OwnMoveEchoed()
{
    // The peer's echo of this side's move raises the accepted count to the record's last move, the
    // same mark the game start sets.
    m_Flow.MarkRecordAccepted();
}

void CNetHost::ProcessReceivedMove(const std::string& line, int nEval)
{
    m_Flow.ProcessReceivedMove(line, nEval);
}

void CNetHost::SetTcpResultReason(int nReason)
{
    m_Flow.SetTcpResultReason(nReason);
}

void CNetHost::GameSuspended(const std::string& reason)
{
    m_Flow.OnNetworkGameSuspended(reason);
}

void CNetHost::SetStatusText(const std::string& text)
{
    // Protocol text always goes to pane 0 of the status bar.
    m_View.SetStatusText(0, text);
}

void CNetHost::ShowMessage(const std::string& text)
{
    m_View.ShowMessage(text);
}

std::string CNetHost::GetKifuLine(int nLine)
{
    return m_View.GetKifuLine(nLine);
}

void CNetHost::ReplaceKifuLine(int nLine, const std::string& line)
{
    m_View.ReplaceKifuLine(nLine, line);
}

bool CNetHost::IsChatWindowShown()
{
    return m_View.IsChatWindowShown();
}

void CNetHost::ShowChatWindow()
{
    m_View.ShowChatWindow();
}

void CNetHost::ChatLine(const std::string& text)
{
    m_View.ChatLine(text);
}

void CNetHost::ChatAppend(const std::string& text, unsigned nColour)
{
    m_View.ChatAppend(text, nColour);
}

void CNetHost::SetChatUser(const std::string& user)
{
    m_View.SetChatUser(user);
}

bool CNetHost::ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen)
{
    return m_View.ChooseGameName(entries, pChosen);
}
