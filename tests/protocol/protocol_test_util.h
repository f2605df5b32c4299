// The protocol session's tests: a host that writes down every call in one transcript, a fresh document
// per case, and the log captured.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../board/rules_test_util.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"

namespace prototest {

// Each call of the session as one entry: "send:<text>", "close:<ms>", "ext:<0|1>", "start",
// "refused:<reason>", "move:<line>", "reason:<n>", "suspended:<reason>", "message:<text>", "showchat",
// "chat:<text>", "append:<colour>:<text>", "user:<name>", "choose:<count>", "ended:<reason>", "echoed".
class CFakeHost : public INetProtocolHost {
public:
    bool SendLine(const std::string& text) override
    {
        if (m_nSendsLeft == 0)
            return false;
        if (m_nSendsLeft > 0)
            m_nSendsLeft--;
        m_Calls.push_back("send:" + text);
        return true;
    }
    void CloseLink(int nWaitMs) override { m_Calls.push_back("close:" + std::to_string(nWaitMs)); }
    void SetLinkExtMode(int bExtMode) override { m_Calls.push_back("ext:" + std::to_string(bExtMode)); }
    void GameStart() override { m_Calls.push_back("start"); }
    std::string GameRefusal() override { return m_strRefusal; }
    void GameRefused(const std::string& reason) override { m_Calls.push_back("refused:" + reason); }
    void ExchangeEnded(const std::string& reason) override { m_Calls.push_back("ended:" + reason); }
    void OwnMoveEchoed() override { m_Calls.push_back("echoed"); }
    void ProcessReceivedMove(const std::string& line, int) override { m_Calls.push_back("move:" + line); }
    void SetTcpResultReason(int nReason) override { m_Calls.push_back("reason:" + std::to_string(nReason)); }
    void GameSuspended(const std::string& reason) override { m_Calls.push_back("suspended:" + reason); }
    void SetStatusText(const std::string& text) override { m_strStatus = text; }
    void ShowMessage(const std::string& text) override
    {
        m_Calls.push_back("message:" + text);
        // The box's event loop: what the test set to arrive while it is open, once.
        if (m_fnWhileBoxOpen) {
            const std::function<void()> fn = std::move(m_fnWhileBoxOpen);
            m_fnWhileBoxOpen = nullptr;
            fn();
        }
    }
    std::string GetKifuLine(int nLine) override
    {
        return nLine >= 0 && nLine < static_cast<int>(m_KifuLines.size()) ? m_KifuLines[nLine] : std::string();
    }
    void ReplaceKifuLine(int nLine, const std::string& line) override
    {
        ASSERT_TRUE(nLine >= 0 && nLine < static_cast<int>(m_KifuLines.size())) << nLine;
        m_KifuLines[nLine] = line;
    }
    bool IsChatWindowShown() override { return m_bChatShown; }
    void ShowChatWindow() override
    {
        m_bChatShown = true;
        m_Calls.push_back("showchat");
    }
    void ChatLine(const std::string& text) override { m_Calls.push_back("chat:" + text); }
    void ChatAppend(const std::string& text, unsigned nColour) override
    {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%06X", nColour);
        m_Calls.push_back(std::string("append:") + buffer + ":" + text);
    }
    void SetChatUser(const std::string& user) override { m_Calls.push_back("user:" + user); }
    bool ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen) override
    {
        m_Calls.push_back("choose:" + std::to_string(entries.size()));
        m_Entries = entries;
        if (m_nChoice < 0 || m_nChoice >= static_cast<int>(entries.size()))
            return false;
        *pChosen = entries[m_nChoice];
        return true;
    }

    std::vector<std::string> m_Calls;
    std::vector<std::string> m_KifuLines;
    std::vector<std::string> m_Entries;
    std::string m_strStatus;
    std::string m_strRefusal;  // what the guard answers; empty: a game may begin
    bool m_bChatShown = false;
    int m_nChoice = -1;      // the entry the game-name dialog picks; -1 cancels
    int m_nSendsLeft = -1;   // sends that still go out; -1 all
    std::function<void()> m_fnWhileBoxOpen;
};

class ProtocolTest : public rulestest::RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        Reset();
    }
    // A fresh document, session and host, and an empty log: the start of every case of a table.
    virtual void Reset()
    {
        TakeLog();
        m_host = CFakeHost{};
        m_pProtocol.reset();
        m_pDoc = std::make_unique<CTavrineDoc>();
        m_pDoc->Init(0);
        m_pProtocol = std::make_unique<CNetProtocol>(*m_pDoc, m_host);
        m_pProtocol->m_nLogoutWaitMs = 7;
    }
    // Sets the kinds of both sides and the protocol state, as the game start leaves them.
    void Begin(int nKind0, int nKind1, int nState)
    {
        m_pDoc->m_nPlayerKind[0] = nKind0;
        m_pDoc->m_nPlayerKind[1] = nKind1;
        m_pDoc->m_nTcpState = nState;
    }
    void Feed(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            m_pProtocol->OnLine(line);
    }
    // The calls since the last time.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(m_host.m_Calls);
        return calls;
    }
    int State() const { return m_pDoc->m_nTcpState; }

    CFakeHost m_host;
    std::unique_ptr<CTavrineDoc> m_pDoc;
    std::unique_ptr<CNetProtocol> m_pProtocol;
};

using Calls = std::vector<std::string>;

}  // namespace prototest
