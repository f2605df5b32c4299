// The network game's test fixture: whole programs (document, window, engine, link and flow) whose link
// messages are pumped, a scripted public-protocol peer on loopback, and a log that must never hold the
// password.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "csa_script_server.h"
#include "game_test_util.h"
#include "protocol/net_protocol.h"
#include "records/record_file_ui.h"
#include "remote/tcp.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/setting.h"

namespace nettest {

using namespace gametest;
using namespace csatest;

inline const std::string kUser = "tavrine";
inline const std::string kPassword = "s3cr3t-Pw";
inline const std::string kGameId = "wdoor+floodgate-300-10F+tavrine+sente+20260101000000";

// The file dialogs of a save or an open, answered with one path; the message boxes kept.
class CSavePathUi : public IRecordFileUi {
public:
    explicit CSavePathUi(std::string path) : m_strPath(std::move(path)) {}
    bool AskOpenPath(const CFileDialogSpec&, std::string& path) override
    {
        path = m_strPath;
        return true;
    }
    bool AskSavePath(const CFileDialogSpec&, std::string& path) override
    {
        path = m_strPath;
        return true;
    }
    void MessageBox(const std::string& text) override { m_Messages.push_back(text); }
    std::string m_strPath;
    std::vector<std::string> m_Messages;
};

// One program: document, window, engine, link and flow, the link's messages delivered by Pump.
struct CSession {
    CSession() : flow(doc, &search, CGameLinks{{nullptr, nullptr}, &tcp, nullptr}, view)
    {
        flow.SetReceiver(&receiver);
        tcp.m_nConnectAttempts = 1;
    }
    // The link's lines to the flow; a running search answered from the engine's script.
    void Pump()
    {
        receiver.pump([this](const PostedMessage& msg) {
            if (msg.nMsg == WM_TCP_RECEIVED)
                flow.OnTcpReceived(msg.wParam, msg.lParam);
            else if (msg.nMsg == WM_TCP_CLOSED)
                flow.OnTcpClosed(msg.wParam, msg.lParam);
        });
        if (search.m_bRunning && !search.m_Script.empty() && search.Finish())
            flow.OnSearchFinish(RESULT_MOVE);
    }
    // A game as the client of a server on nPort (kinds by side, PLAYER_TCP_CLIENT the remote one).
    void StartClient(int nKind0, int nKind1, int nPort, int nTcpMode, int bExtMode, int nGames = 1)
    {
        CNewGameConditions c = Conditions(nKind0, nKind1, nGames);
        c.nTcpMode = nTcpMode;
        c.strTcpClientIp = "127.0.0.1";
        c.nTcpClientPort = nPort;
        c.bTcpExtMode = bExtMode;
        c.strTcpGameName = "testgame-600-10";
        flow.NewGame(c);
    }
    // A one-to-one game as the server on an ephemeral port; the port once listening.
    int StartServer(int nKind0, int nKind1)
    {
        CNewGameConditions c = Conditions(nKind0, nKind1, 1);
        c.nTcpMode = 1;
        c.nTcpServerPort = 0;
        flow.NewGame(c);
        EXPECT_TRUE(tcptest::WaitUntil([this] { return tcp.GetListenPort() != 0; }));
        return tcp.GetListenPort();
    }
    CNewGameConditions Conditions(int nKind0, int nKind1, int nGames)
    {
        CNewGameConditions c = flow.BeginNewGame();
        c.nPlayerKind[0] = nKind0;
        c.nPlayerKind[1] = nKind1;
        c.strName[0] = "Sente";
        c.strName[1] = "Gote";
        c.nStartIdx = 0;
        c.strTcpUserName = kUser;
        c.strTcpPassword = kPassword;
        c.bRenzoku = nGames > 1;
        c.nRenzokuTotal = nGames;
        return c;
    }
    int LastStatus() const { return doc.m_nLastMove > 0 ? doc.m_Kifu[doc.m_nLastMove - 1].m_nStatus : -1; }

    CTavrineDoc doc;
    CFakeView view;
    CScriptedSearch search;
    QueueReceiver receiver;
    CTcp tcp;
    CGameFlow flow;
};

inline bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

class FlowNetworkTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        m_logPath = (std::filesystem::temp_directory_path() /
                     (std::string("tavrine_flow_net_") + pInfo->name() + "_" + std::to_string(::getpid()) + ".log"))
                        .string();
        m_pLog = std::make_unique<CInfoWindow>(9, true, m_logPath);
        g_pInfoWindow = m_pLog.get();
    }
    void TearDown() override
    {
        m_Sessions.clear();  // the links' threads end before the log goes
        g_pInfoWindow = nullptr;
        m_pLog.reset();
        // Whatever the test did, its password never reached the log.
        std::ifstream in(m_logPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find(kPassword), std::string::npos) << "the password is in the log";
        std::filesystem::remove(m_logPath);
        RulesTest::TearDown();
    }
    CSession& NewSession()
    {
        m_Sessions.push_back(std::make_unique<CSession>());
        return *m_Sessions.back();
    }
    // Pumps every session until the condition holds; false after the guard (only against a hang).
    bool PumpUntil(const std::function<bool()>& pred, int nGuardMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nGuardMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            for (auto& pSession : m_Sessions) {
                pSession->receiver.waitForMessage(2);
                pSession->Pump();
            }
        }
        return true;
    }
    // The login and summary of a game server up to START, this client playing the side of Your_Turn.
    static std::vector<SStep> GameServerOpening(const std::string& yourTurn, bool bExt = false)
    {
        SSummary summary;
        summary.strId = kGameId;
        summary.strYourTurn = yourTurn;
        summary.strSente = yourTurn == "+" ? kUser : "opponent";
        summary.strGote = yourTurn == "+" ? "opponent" : kUser;
        std::vector<SStep> steps = {Expect("LOGIN " + kUser + " " + kPassword + (bExt ? " x1" : ""))};
        if (bExt) {
            steps.push_back(Send("LOGIN:" + kUser + " OK\n##[LOGIN] +OK x1\n"));
            steps.push_back(Expect("%%GAME testgame-600-10 " + yourTurn));
        } else {
            steps.push_back(Send("LOGIN:" + kUser + " OK\n"));
        }
        steps.push_back(Send(SummaryText(summary)));
        steps.push_back(Expect("AGREE"));
        steps.push_back(Send("START:" + kGameId + "\n"));
        return steps;
    }
    static std::vector<SStep> Join(std::vector<SStep> a, const std::vector<SStep>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::string m_logPath;
    std::unique_ptr<CInfoWindow> m_pLog;
    std::vector<std::unique_ptr<CSession>> m_Sessions;
};

}  // namespace nettest
