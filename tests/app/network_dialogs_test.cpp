// The login dialog's refusals in their order, its hidden password and what OK and Cancel hand back; the
// game-name dialog's list in the order given and its choice by OK and by double click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "app/dlg_game_name_sel.h"
#include "app/dlg_tcp_login.h"
#include "widget_find.h"

namespace {

// The login dialog with its message boxes caught instead of shown.
class CTestDlgTCPLogin : public CDlgTCPLogin {
public:
    std::vector<std::string> m_messages;

protected:
    void ShowMessage(const QString& strText) override { m_messages.push_back(strText.toStdString()); }
};

}  // namespace

// OK refuses a missing address, then a missing user name, then a missing password, one message each
// time and the dialog open; a port that is no number is refused first. With all four it closes.
TEST(DlgTCPLoginTest, RefusalsInTheirOrder)
{
    struct Case {
        const char *pszAddress, *pszPort, *pszUser, *pszPassword;
        const char* pszRefusal;  // null: accepted
    };
    const Case cases[] = {
        {"", "4081", "", "", "接続先を入力してください"},
        {"", "4081", "alice", "pw", "接続先を入力してください"},
        {"localhost", "4081", "", "", "ユーザ名を入力してください"},
        {"localhost", "4081", "alice", "", "パスワードを入力してください"},
        {"localhost", "port", "", "", "整数を入力してください。"},
        {"localhost", "4081", "alice", "pw", nullptr},
    };
    for (const Case& c : cases) {
        CTestDlgTCPLogin dlg;
        dlg.open();
        Find<QLineEdit>(dlg, "addressEdit")->setText(QString::fromUtf8(c.pszAddress));
        Find<QLineEdit>(dlg, "portEdit")->setText(QString::fromUtf8(c.pszPort));
        Find<QLineEdit>(dlg, "userEdit")->setText(QString::fromUtf8(c.pszUser));
        Find<QLineEdit>(dlg, "passwordEdit")->setText(QString::fromUtf8(c.pszPassword));
        Find<QPushButton>(dlg, "loginButton")->click();
        if (c.pszRefusal) {
            EXPECT_EQ(dlg.m_messages, std::vector<std::string>{c.pszRefusal}) << c.pszAddress << "/" << c.pszUser;
            EXPECT_TRUE(dlg.isVisible());
        } else {
            EXPECT_TRUE(dlg.m_messages.empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.m_strAddress, "localhost");
            EXPECT_EQ(dlg.m_nPort, 4081);
            EXPECT_EQ(dlg.m_strUser, "alice");
            EXPECT_EQ(dlg.m_strPassword, "pw");
        }
    }
}

// The caller's values show in the fields, the password hidden; OK hands back an unchecked keep flag as
// 0; Cancel leaves the caller's values as they were, whatever was typed.
TEST(DlgTCPLoginTest, ShowsTheValuesAndHandsThemBackOnOkOnly)
{
    for (const bool bOk : {true, false}) {
        CTestDlgTCPLogin dlg;
        dlg.m_bKeepPasswd = 1;
        dlg.m_strPassword = "secret";
        dlg.m_strAddress = "192.168.0.5";
        dlg.m_nPort = 4081;
        dlg.m_strUser = "alice";
        dlg.open();
        QLineEdit* pPassword = Find<QLineEdit>(dlg, "passwordEdit");
        EXPECT_EQ(pPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(pPassword->text(), QStringLiteral("secret"));
        EXPECT_EQ(pPassword->displayText().contains(QStringLiteral("secret")), false);
        EXPECT_EQ(Find<QLineEdit>(dlg, "addressEdit")->text(), QStringLiteral("192.168.0.5"));
        EXPECT_EQ(Find<QLineEdit>(dlg, "portEdit")->text(), QStringLiteral("4081"));
        EXPECT_EQ(Find<QLineEdit>(dlg, "userEdit")->text(), QStringLiteral("alice"));
        QCheckBox* pKeep = Find<QCheckBox>(dlg, "keepPasswdCheck");
        EXPECT_TRUE(pKeep->isChecked());

        pKeep->setChecked(false);
        Find<QLineEdit>(dlg, "userEdit")->setText(QStringLiteral("bob"));
        Find<QPushButton>(dlg, bOk ? "loginButton" : "cancelButton")->click();
        EXPECT_EQ(dlg.result(), bOk ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dlg.m_bKeepPasswd, bOk ? 0 : 1);
        EXPECT_EQ(dlg.m_strUser, bOk ? "bob" : "alice");
        EXPECT_TRUE(dlg.m_messages.empty());
    }
}

namespace {

const std::vector<std::string> WAITING = {
    "zed_game_waiting floodgate-600-10 +",
    "amy_game_waiting test-900-0 -",
    "kim_game_waiting blitz *",
};

}  // namespace

// The entries show in the order given (not sorted); a double click on the second, or OK with the third
// selected, closes with that entry.
TEST(DlgGameNameSelTest, ListsInOrderAndChoosesByDoubleClickOrOk)
{
    for (const int nRow : {1, 2}) {
        CDlgGameNameSel dlg;
        dlg.SetList(WAITING);
        dlg.open();
        QListWidget* pList = dlg.GetList();
        ASSERT_EQ(pList->count(), 3);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(pList->item(i)->text().toStdString(), WAITING[static_cast<std::size_t>(i)]);
        pList->setCurrentRow(nRow);
        if (nRow == 1)
            emit pList->itemDoubleClicked(pList->item(nRow));
        else
            Find<QPushButton>(dlg, "okButton")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        std::string chosen;
        dlg.GetChosen(&chosen);
        EXPECT_EQ(chosen, WAITING[static_cast<std::size_t>(nRow)]);
    }
}

// A long entry (player, game name and side) is shown whole, not cut at the dialog's first width.
TEST(DlgGameNameSelTest, LongEntriesShowWhole)
{
    const std::string entry = "a_player_with_a_long_name x1 game_waiting floodgate-600-10F-a-long-game-name *";
    CDlgGameNameSel dlg;
    dlg.SetList({"kim_game_waiting blitz *", entry});
    dlg.open();
    QApplication::processEvents();
    QListWidget* pList = dlg.GetList();
    ASSERT_EQ(pList->count(), 2);
    EXPECT_EQ(pList->textElideMode(), Qt::ElideNone);
    const int nText = pList->fontMetrics().horizontalAdvance(QString::fromStdString(entry));
    EXPECT_GE(pList->viewport()->width(), nText) << "the entry is cut";
    EXPECT_GE(pList->visualItemRect(pList->item(1)).width(), nText);
}

// OK with nothing selected keeps the dialog open; Cancel closes it with no choice.
TEST(DlgGameNameSelTest, NoSelectionStaysAndCancelChoosesNothing)
{
    CDlgGameNameSel dlg;
    dlg.SetList(WAITING);
    dlg.open();
    dlg.GetList()->clearSelection();
    Find<QPushButton>(dlg, "okButton")->click();
    EXPECT_TRUE(dlg.isVisible());
    Find<QPushButton>(dlg, "cancelButton")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    std::string chosen = "unchanged";
    dlg.GetChosen(&chosen);
    EXPECT_EQ(chosen, "");
}
