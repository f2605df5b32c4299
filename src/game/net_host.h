// The game flow's side of the network protocol session: the link, the game and the window the protocol
// reaches, forwarded to the flow's TCP link, the flow itself and its view.
#pragma once
#include <string>
#include <vector>

#include "protocol/net_protocol.h"

class CGameFlow;
class CTcp;
class IGameView;

class CNetHost : public INetProtocolHost {
public:
    CNetHost(CGameFlow& flow, IGameView& view, CTcp* pTcp) : m_Flow(flow), m_View(view), m_pTcp(pTcp) {}

    bool SendLine(const std::string& text) override;
    void CloseLink(int nWaitMs) override;
    void SetLinkExtMode(int bExtMode) override;

    void GameStart() override;
    std::string GameRefusal() override;
    void GameRefused(const std::string& reason) override;
    void ExchangeEnded(const std::string& reason) override;
    void OwnMoveEchoed() override;
    void ProcessReceivedMove(const std::string& line, int nEval) override;
    void SetTcpResultReason(int nReason) override;
    void GameSuspended(const std::string& reason) override;

    void SetStatusText(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    std::string GetKifuLine(int nLine) override;
    void ReplaceKifuLine(int nLine, const std::string& line) override;

    bool IsChatWindowShown() override;
    void ShowChatWindow() override;
    void ChatLine(const std::string& text) override;
    void ChatAppend(const std::string& text, unsigned nColour) override;
    void SetChatUser(const std::string& user) override;
    bool ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen) override;

private:
    CGameFlow& m_Flow;
    IGameView& m_View;
    CTcp* m_pTcp;
};

// The longest an engine may think on a network game's move: the time the server's clock leaves it
// (dTimeLeft, the main time left in seconds) under the rule, with a margin for the link.
double NetworkThinkingBound(const SNetTimeRule& rule, double dTimeLeft);
