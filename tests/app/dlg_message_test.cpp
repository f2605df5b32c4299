// The message window: modeless, independent of its siblings, and freed by every way of closing it.
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "app/dlg_message.h"

namespace {

// Deferred deletions happen once control is back in an event loop; the tests run them here.
void RunDeferredDeletes()
{
    // processEvents lets queued work such as a close or a click handler run first; the explicit
    // DeferredDelete dispatch then runs deleteLater requests, which processEvents called outside
    // an event loop does not deliver.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PressKey(QWidget* pWidget, int nKey)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    // sendEvent delivers at once, so the key has been handled when this returns; it does not take
    // ownership, which is why the event can live on the stack.
    QCoreApplication::sendEvent(pWidget, &press);
}

QPushButton* OkButton(QWidget* pDialog)
{
    // Buttons are matched by their visible text; when none reads "OK" the result is null.
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("OK"))
            return pButton;
    }
    return nullptr;
}

}  // namespace

TEST(DlgMessage, ShowsTheTextWithOneDefaultOkButton)
{
    QWidget parent;
    // QPointer clears itself when the dialog is deleted, so later checks can tell a freed window
    // from a hidden one; no show() is called, so the constructor shows the dialog itself.
    QPointer<CDlgMessage> pDlg = new CDlgMessage(&parent, QStringLiteral("まで81手で先手の勝ち\n次の対局へ"));
    EXPECT_TRUE(pDlg->isVisible());
    EXPECT_FALSE(pDlg->isModal());
    EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("Tavrine メッセージ"));
    const QLabel* pLabel = pDlg->findChild<QLabel*>();
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), QStringLiteral("まで81手で先手の勝ち\n次の対局へ"));
    EXPECT_TRUE(pLabel->alignment() & Qt::AlignHCenter);
    ASSERT_EQ(pDlg->findChildren<QPushButton*>().size(), 1);
    ASSERT_NE(OkButton(pDlg), nullptr);
    EXPECT_TRUE(OkButton(pDlg)->isDefault());
    // Deleted here so the dialog does not outlive the test; otherwise the parent's destructor
    // would delete it as a child.
    delete pDlg;
}

TEST(DlgMessage, EveryWayOfClosingDeletesTheWindowAndLeavesItsSiblingOpen)
{
    struct Row {
        const char* m_szWay;
        std::function<void(CDlgMessage*)> m_fnClose;
    };
    const Row kRows[] = {
        {"OK", [](CDlgMessage* p) { OkButton(p)->click(); }},
        {"Enter", [](CDlgMessage* p) { PressKey(p, Qt::Key_Return); }},
        {"Esc", [](CDlgMessage* p) { PressKey(p, Qt::Key_Escape); }},
        {"close box", [](CDlgMessage* p) { p->close(); }},
    };
    QWidget parent;
    // Each row makes two fresh dialogs under the same parent, so closing one can be checked to
    // leave the other alone.
    for (const Row& row : kRows) {
        QPointer<CDlgMessage> pFirst = new CDlgMessage(&parent, QStringLiteral("先手の勝ち"));
        QPointer<CDlgMessage> pSecond = new CDlgMessage(&parent, QStringLiteral("後手の勝ち"));
        row.m_fnClose(pFirst);
        RunDeferredDeletes();
        // Null only after the deferred deletes have run, which shows the closing way deleted the
        // window rather than only hiding it.
        EXPECT_TRUE(pFirst.isNull()) << row.m_szWay;
        ASSERT_FALSE(pSecond.isNull()) << row.m_szWay;
        EXPECT_TRUE(pSecond->isVisible()) << row.m_szWay;
        // Freed by hand so the next row starts with no earlier window under the parent.
        delete pSecond;
    }
}
