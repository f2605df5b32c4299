// The window's side of the game server: "TCP通信 LOGINのみ" through the login dialog to a scripted
// server, the server's lines reaching the chat window through the view's messages, chat sent through the
// view's link, "TCP通信 LOGOUT"; and the game-name choice as the protocol asks it of the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../game/csa_script_server.h"
#include "../records/records_test_util.h"
#include "../remote/tcp_test_peer.h"
#include "app/command_ids.h"
#include "app/dlg_game_name_sel.h"
#include "app/dlg_tcp_login.h"
#include "protocol/net_protocol.h"
#include "view_test_fixture.h"

namespace {

// A board view at its first showing with the program's chat window, no engine.
class ViewNetworkTest : public CViewFixture {
protected:
    ViewNetworkTest()
    {
        m_pView->OnInitialUpdate({nullptr, QString()});
        m_pDoc->m_nTcpMode = 0;
    }
    ~ViewNetworkTest() override { m_pDoc->m_nTcpMode = 1; }

    // Runs the command while fn handles the modal dialog it opens; false when none opened.
    template <class TDialog>
    bool RunWithDialog(const std::function<void()>& command, const std::function<void(TDialog&)>& fn)
    {
        bool bSeen = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            if (!pDialog)
                return;
            bSeen = true;
            fn(*pDialog);
        });
        command();
        return bSeen;
    }
    // Lets the view's messages through until the condition holds.
    static bool PumpUntil(const std::function<bool()>& pred, int nTimeoutMs = tcptest::kGuardMs)
    {
        return tcptest::WaitUntil(
            [&] {
                QApplication::processEvents();
                return pred();
            },
            nTimeoutMs);
    }
    void TriggerLoginOnly(const char* pszButton, const std::function<void(QWidget&)>& check = {})
    {
        const bool bSeen = RunWithDialog<CDlgTCPLogin>(
            [this] { m_pView->GetCommandAction(ID_TCP_LOGIN_ONLY)->trigger(); },
            [&](CDlgTCPLogin& dlg) {
                if (check)
                    check(dlg);
                dlg.findChild<QPushButton*>(QString::fromLatin1(pszButton))->click();
            });
        EXPECT_TRUE(bSeen);
    }

    CTestChatWindow m_chat;  // made before the view, gone after it
    std::unique_ptr<CTavrineView> m_pView = MakeView();
    tcptest::CFd m_listen = tcptest::Listen();
};

QString EditText(QWidget& dlg, const char* pszName)
{
    return dlg.findChild<QLineEdit*>(QString::fromLatin1(pszName))->text();
}

}  // namespace

// The login dialog shows the document's values; Cancel changes nothing and connects nowhere. OK logs in
// in the extended mode; the server's confirmation makes the chat window show and chat, a chat text goes
// out through the view's link, and the server's chat line shows; logout says goodbye and ends chatting.
TEST_F(ViewNetworkTest, LoginOnlyChatsWithTheServerUntilLogout)
{
    m_pDoc->m_strTcpClientIp = "127.0.0.1";
    m_pDoc->m_nTcpClientPort = tcptest::BoundPort(m_listen.Get());
    m_pDoc->m_strTcpUserName = "alice";
    m_pDoc->m_strTcpPassword = "pw";
    m_pDoc->m_bTcpExtMode = 0;

    TriggerLoginOnly("cancelButton", [&](QWidget& dlg) {
        EXPECT_EQ(EditText(dlg, "addressEdit"), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(EditText(dlg, "portEdit").toInt(), m_pDoc->m_nTcpClientPort);
        EXPECT_EQ(EditText(dlg, "userEdit"), QStringLiteral("alice"));
        EXPECT_EQ(EditText(dlg, "passwordEdit"), QStringLiteral("pw"));
    });
    EXPECT_FALSE(tcptest::Readable(m_listen.Get(), 200)) << "cancelled: nobody connects";
    EXPECT_EQ(m_pDoc->m_bTcpExtMode, 0);

    TriggerLoginOnly("loginButton");
    tcptest::CFd peer = tcptest::Accept(m_listen.Get());
    ASSERT_EQ(tcptest::ReadLine(peer.Get()), "LOGIN alice pw x1\n");
    EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_LOGIN_ONLY);
    EXPECT_EQ(m_pDoc->m_bTcpExtMode, 1);
    EXPECT_FALSE(m_chat.m_bShown);

    tcptest::SendAll(peer.Get(), "LOGIN:alice OK\n##[LOGIN] +OK x1\n");
    ASSERT_TRUE(PumpUntil([&] { return m_chat.m_strChatUser == "alice"; }));
    EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_CHAT);
    EXPECT_TRUE(m_chat.isVisible());
    EXPECT_TRUE(m_pView->GetCommandAction(ID_SHOW_CHAT_WINDOW)->isChecked());

    m_chat.GetEdit()->setText(QStringLiteral("こんにちは"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(m_chat.GetEdit(), &enter);
    EXPECT_EQ(tcptest::ReadLine(peer.Get()), "%%CHAT こんにちは\n");

    tcptest::SendAll(peer.Get(), "##[CHAT][bob] やあ\n");
    EXPECT_TRUE(PumpUntil([&] { return m_chat.GetText()->toPlainText().contains(QStringLiteral("[bob] やあ")); }));

    m_pView->UpdateCommandStates();
    ASSERT_TRUE(m_pView->GetCommandAction(ID_TCP_LOGOUT)->isEnabled());
    m_pView->GetCommandAction(ID_TCP_LOGOUT)->trigger();
    EXPECT_EQ(tcptest::ReadLine(peer.Get()), "LOGOUT\n");
    EXPECT_EQ(m_chat.m_strChatUser, "");
    EXPECT_FALSE(m_chat.GetEdit()->isEnabled());
    EXPECT_FALSE(m_pView->GetCommandAction(ID_TCP_LOGOUT)->isEnabled());
}

// A network game's start as the window shows it. While it waits the panel says so, the status bar says
// for whom (with the port), "停止" is offered and gives the start up; the board and the list show the new
// document, not the last game. A start the server rejects leaves no game and, with no move played,
// nothing to save.
TEST_F(ViewNetworkTest, ANetworkStartShowsWhatItWaitsFor)
{
    using namespace csatest;
    enum EPeer { SILENT_SERVER, REJECTING_SERVER, LISTENING };
    const struct {
        const char* szName;
        EPeer peer;
        const char* szWord;     // the panel's status line while waiting
        const char* szWaiting;  // in the status bar while waiting
        const char* szEnded;    // in the status bar after the stop or the rejection
    } cases[] = {
        {"the server never answers", SILENT_SERVER, "<接続中>", "に接続しています", "TCP:接続を中止しました"},
        {"the server rejects", REJECTING_SERVER, "<接続中>", "に接続しています", "TCP:リジェクトされた"},
        {"the one-to-one server", LISTENING, "<接続待ち>", "でクライアントの接続を待っています",
         "TCP:接続待ちを中止しました"},
    };
    InitHashKeyTable();
    QString strPane0;
    QObject::connect(m_pView.get(), &CTavrineView::StatusBarTextChanged, [&](int nPane, const QString& text) {
        if (nPane == 0)
            strPane0 = text;
    });
    // The message boxes of the code are answered and kept.
    std::vector<std::string> boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(pBox->text().toStdString());
            pBox->accept();
        }
    });
    closer.start(5);
    QAction* pStop = m_pView->GetCommandAction(ID_STOP);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        boxes.clear();
        // The last game on the board: five moves, saved.
        m_pDoc->SetRecordData(MakeRecord(0, "7g7f 3c3d 2g2f 8c8d 2f2e"));
        m_pView->RefreshAfterLoadAt(2, true);
        ASSERT_EQ(m_pView->m_listKifu->count(), 6);

        SSummary summary;
        summary.strSente = "remote-sente";
        summary.strGote = "remote-gote";
        std::unique_ptr<CScriptPeer> pServer;
        if (c.peer == SILENT_SERVER)
            pServer = std::make_unique<CScriptPeer>(std::vector<SStep>{Expect("LOGIN alice")});
        else if (c.peer == REJECTING_SERVER)
            pServer = std::make_unique<CScriptPeer>(std::vector<SStep>{
                Expect("LOGIN alice"), Send("LOGIN:alice OK\n" + SummaryText(summary)), Expect("AGREE"),
                Send("REJECT:" + summary.strId + " by remote-gote\n")});
        const int nPort = pServer ? pServer->Port() : tcptest::FreePort();
        CGameFlow& flow = m_pView->GetFlow();
        CNewGameConditions conditions = flow.BeginNewGame();
        conditions.nPlayerKind[0] = c.peer == LISTENING ? PLAYER_TCP_SERVER : PLAYER_ENGINE;
        conditions.nPlayerKind[1] = c.peer == LISTENING ? PLAYER_ENGINE : PLAYER_TCP_CLIENT;
        conditions.nStartIdx = 0;
        conditions.nTcpMode = c.peer == LISTENING ? 1 : 0;
        conditions.strTcpClientIp = "127.0.0.1";
        conditions.nTcpClientPort = conditions.nTcpServerPort = nPort;
        conditions.strTcpUserName = "alice";
        conditions.strTcpPassword = "pw";
        conditions.bTcpExtMode = 0;
        flow.NewGame(conditions);
        m_pView->MarkRecordUnchanged();  // as the new-game command does

        if (c.peer == LISTENING)
            ASSERT_TRUE(tcptest::WaitUntil([&] { return m_pView->m_tcp.GetListenPort() == nPort; }));
        else
            ASSERT_TRUE(PumpUntil([&] { return pServer->Done() || !boxes.empty(); }));
        if (c.peer != REJECTING_SERVER) {
            EXPECT_EQ(m_pView->GetInfoLines()[5], c.szWord);
            EXPECT_TRUE(pStop->isEnabled());
            EXPECT_TRUE(strPane0.contains(QString::fromUtf8(c.szWaiting))) << strPane0.toStdString();
            EXPECT_TRUE(strPane0.contains(QString::number(nPort))) << strPane0.toStdString();
            EXPECT_EQ(m_pView->m_listKifu->count(), 1) << "the new document's list";
            EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(0), m_pDoc->m_StartBoard.GetSFENString(0));
            pStop->trigger();
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
        }
        PumpUntil([&] { return false; }, 50);
        EXPECT_EQ(m_pView->m_tcp.GetConnectState(), 0);
        EXPECT_EQ(m_pView->GetInfoLines()[5], "<対局終了>");
        EXPECT_FALSE(pStop->isEnabled());
        EXPECT_EQ(strPane0.toStdString(), c.szEnded);
        EXPECT_EQ(boxes, c.peer == REJECTING_SERVER ? std::vector<std::string>{c.szEnded} : std::vector<std::string>{});
        EXPECT_EQ(m_pView->m_listKifu->count(), 1);
        EXPECT_EQ(m_pDoc->m_nLastMove, 0);
        EXPECT_FALSE(m_pView->IsRecordModified()) << "no move, nothing to save";
    }
}

// The game-name choice runs the dialog over the entries: the entry picked with OK, or nothing on Cancel.
TEST_F(ViewNetworkTest, GameNameChoiceByTheDialog)
{
    const std::vector<std::string> entries = {"amy_game_waiting test-900-0 -", "kim_game_waiting blitz *"};
    for (const bool bOk : {true, false}) {
        std::string chosen = "unchanged";
        bool bResult = !bOk;
        const bool bSeen = RunWithDialog<CDlgGameNameSel>([&] { bResult = m_pView->ChooseGameName(entries, &chosen); },
                                                          [&](CDlgGameNameSel& dlg) {
                                                              dlg.GetList()->setCurrentRow(1);
                                                              if (bOk)
                                                                  emit dlg.GetList()->itemDoubleClicked(
                                                                      dlg.GetList()->item(1));
                                                              else
                                                                  dlg.reject();
                                                          });
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(bResult, bOk);
        EXPECT_EQ(chosen, bOk ? entries[1] : "unchanged");
    }
}

// A game server's offer on a login-only connection that arrives while a box or dialog of the person's is
// open (a message box, the new-game dialog) is answered REJECT from inside it, never AGREE: the board
// keeps its record and start, and nothing of the offer is left for the dialog's own action to run over.
TEST_F(ViewNetworkTest, AnOfferWhileABoxIsOpenIsRejectedAndLeavesTheRecordAlone)
{
    using namespace csatest;
    enum EBox { MESSAGE_BOX, NEW_GAME_DIALOG };
    const struct {
        const char* szName;
        EBox box;
    } cases[] = {
        {"a message box", MESSAGE_BOX},
        {"the new-game dialog", NEW_GAME_DIALOG},
    };
    InitHashKeyTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        m_pDoc->SetRecordData(MakeRecord(0, "7g7f 3c3d 2g2f 8c8d"));
        m_pView->RefreshAfterLoadAt(4, true);
        ASSERT_EQ(m_pView->m_listKifu->count(), 5);
        const std::string start = m_pDoc->m_StartBoard.GetSFENString(1);
        const std::string current = m_pDoc->m_CurrentBoard.GetSFENString(1);

        // A position of its own (a mate problem), with the moves of a game under way.
        SSummary offer;
        offer.strSente = "remote";
        offer.strGote = "alice";
        offer.strYourTurn = "-";
        offer.strPosition = "P1 *  *  *  *  *  *  *  * -OU\nP2 *  *  *  *  *  *  *  *  * \n"
                            "P3 *  *  *  *  *  *  *  * +FU\nP4 *  *  *  *  *  *  *  *  * \n"
                            "P5 *  *  *  *  *  *  *  *  * \nP6 *  *  *  *  *  *  *  *  * \n"
                            "P7 *  *  *  *  *  *  *  *  * \nP8 *  *  *  *  *  *  *  *  * \n"
                            "P9+OU *  *  *  *  *  *  *  * \nP+00KI\nP-\n+\n+0012KI,T1\n";
        CScriptPeer server({Expect("LOGIN alice pw x1"), Send("LOGIN:alice OK\n" + SummaryText(offer)),
                            Expect("REJECT"), Send("REJECT:" + offer.strId + " by alice\n")});
        // Inside the box's event loop: the login, the offer and its answer, then the box closed.
        bool bInBox = false;
        QTimer::singleShot(0, [&] {
            QWidget* pBox = QApplication::activeModalWidget();
            if (pBox == nullptr)
                return;
            bInBox = true;
            m_pView->GetFlow().TcpLoginOnly(CTcpLoginValues{0, "pw", "127.0.0.1", server.Port(), "alice"});
            EXPECT_TRUE(PumpUntil([&] { return server.Done(); })) << server.Failure();
            PumpUntil([] { return false; }, 100);  // the server's "REJECT:" handled
            pBox->close();
        });
        if (c.box == MESSAGE_BOX) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Tavrine"), QStringLiteral("box"),
                            QMessageBox::Ok, m_pView.get());
            box.exec();
        } else {
            m_pView->GetCommandAction(ID_NEW_GAME)->trigger();
        }
        EXPECT_TRUE(bInBox);
        EXPECT_EQ(server.Failure(), "");
        const std::vector<std::string> received = server.Received();
        EXPECT_EQ(std::count(received.begin(), received.end(), "AGREE"), 0);
        EXPECT_EQ(std::count(received.begin(), received.end(), "REJECT"), 1);
        EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_LOGIN_ONLY_EXT);
        EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_NO_GAME);
        EXPECT_EQ(m_pDoc->m_StartBoard.GetSFENString(1), start);
        EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(1), current);
        EXPECT_EQ(m_pDoc->m_nLastMove, 4);
        EXPECT_EQ(m_pView->m_listKifu->count(), 5);
        m_pView->m_tcp.Close();
    }
}
