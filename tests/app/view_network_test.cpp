// The window's side of the game server: "TCP通信 LOGINのみ" through the login dialog to a scripted
// server, the server's lines reaching the chat window through the view's messages, chat sent through the
// view's link, "TCP通信 LOGOUT"; and the game-name choice as the protocol asks it of the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    static bool PumpUntil(const std::function<bool()>& pred)
    {
        return tcptest::WaitUntil([&] {
            QApplication::processEvents();
            return pred();
        });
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
