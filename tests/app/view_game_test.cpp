// Whole games in the board view against the real engine: the new game from its command and dialog, the
// person's moves by mouse clicks at pixel points, the engine's replies through the view's message
// window, the game's end from the menu, the result window and the record navigation of the toolbar.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "app/command_ids.h"
#include "app/dlg_learning.h"
#include "app/dlg_message.h"
#include "app/dlg_new_game.h"
#include "app/main_frame.h"
#include "search/program_objects.h"
#include "search/search_request.h"
#include "shared/setting.h"
#include "view_engine_fixture.h"

using namespace BoardGeometry;

namespace {

// A main window with the board view over the engine (one search thread, small tables, no books).
class ViewGameTest : public CViewEngineFixture {
protected:
    void Click(QPoint pt)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, QPointF(pt), QPointF(m_pView->mapToGlobal(pt)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(m_pView, &event);
        }
    }
    static QPoint Centre(int nFile, int nRank) { return SquareTopLeft(MakePos(nFile, nRank), false) + QPoint(30, 32); }
    // A person's move by two clicks, then the engine's reply.
    void PlayAndAwaitReply(QPoint from, QPoint to)
    {
        const int nBefore = m_pDoc->m_nLastMove;
        Click(from);
        Click(to);
        ASSERT_EQ(m_pDoc->m_nLastMove, nBefore + 1) << "the click move was not played";
        ASSERT_TRUE(PumpUntil([&] { return m_pDoc->m_nLastMove == nBefore + 2; })) << "the engine did not answer";
        EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
    }
    QAction* MenuAction(const QString& menu, int nCommandId) const
    {
        for (QAction* pMenuAction : m_frame.menuBar()->actions()) {
            if (pMenuAction->text() != menu || !pMenuAction->menu())
                continue;
            for (QAction* pAction : pMenuAction->menu()->actions())
                if (pAction->data().toInt() == nCommandId)
                    return pAction;
        }
        return nullptr;
    }
    std::vector<QString> ListLines() const
    {
        const auto* pList = m_pView->findChild<QListWidget*>(QStringLiteral("listKifu"));
        std::vector<QString> lines;
        for (int i = 0; pList && i < pList->count(); i++)
            lines.push_back(pList->item(i)->text());
        return lines;
    }
    int ListRow() const { return m_pView->findChild<QListWidget*>(QStringLiteral("listKifu"))->currentRow(); }
    QList<CDlgMessage*> ResultWindows() const { return m_pView->findChildren<CDlgMessage*>(); }
};

TEST_F(ViewGameTest, APersonPlaysTheEngineAtLevelOneAndResignsFromTheMenu)
{
    m_pDoc->m_nPlayerKind[0] = PLAYER_HUMAN;
    m_pDoc->m_nPlayerKind[1] = PLAYER_ENGINE;
    m_pDoc->m_nLevel[0] = m_pDoc->m_nLevel[1] = 1;
    g_pSetting->m_nKomaotoVolume = 1;  // the data folder has no sound files: the failure is logged once

    // The new-game command opens its dialog; its OK button starts the game it shows.
    bool bDialogSeen = false;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<CDlgNewGame*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        bDialogSeen = true;
        pDialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    MenuAction(QStringLiteral("対局"), ID_NEW_GAME)->trigger();
    ASSERT_TRUE(bDialogSeen);
    ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
    EXPECT_FALSE(m_frame.GetToolbarAction(ID_RESUME)->isEnabled());
    EXPECT_TRUE(m_frame.GetToolbarAction(ID_STOP)->isEnabled());

    PlayAndAwaitReply(Centre(7, 7), Centre(7, 6));
    PlayAndAwaitReply(Centre(2, 7), Centre(2, 6));
    std::string usi;
    m_pDoc->m_Kifu[0].GetUSI(usi);
    EXPECT_EQ(usi, "7g7f");
    m_pDoc->m_Kifu[2].GetUSI(usi);
    EXPECT_EQ(usi, "2g2f");

    QAction* pResign = MenuAction(QStringLiteral("対局"), ID_RESIGN);
    ASSERT_NE(pResign, nullptr);
    EXPECT_TRUE(pResign->isEnabled());
    pResign->trigger();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_NO_GAME);
    ASSERT_EQ(m_pDoc->m_nLastMove, 5);
    EXPECT_EQ(m_pDoc->m_Kifu[4].m_nStatus, SST_RESIGN);
    EXPECT_EQ(m_pDoc->m_nWinner, 1);
    EXPECT_FALSE(pResign->isEnabled());
    EXPECT_TRUE(m_frame.GetToolbarAction(ID_RESUME)->isEnabled());
    // The list: the start line, four moves and the resignation.
    const std::vector<QString> lines = ListLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("７六歩"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[5].contains(QStringLiteral("投了"))) << lines[5].toStdString();
    // A person's resignation is recorded, not announced.
    EXPECT_TRUE(ResultWindows().empty());

    // The piece sound failed at every move, logged once and never shown as a box.
    const std::string log = m_log.GetText();
    const std::size_t first = log.find("駒音を再生できません");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("駒音を再生できません", first + 1), std::string::npos);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The toolbar moves the cursor through the ended game, the list following.
    const struct {
        int nId;
        int nMove;
    } steps[] = {{ID_GO_FIRST, 0}, {ID_FORWARD_1, 1}, {ID_FORWARD_10, 5}, {ID_BACK_1, 4}, {ID_BACK_10, 0},
                 {ID_GO_LAST, 5}};
    for (const auto& step : steps) {
        m_frame.GetToolbarAction(step.nId)->trigger();
        EXPECT_EQ(m_pDoc->m_nCurrentMove, step.nMove) << step.nId;
        EXPECT_EQ(ListRow(), step.nMove) << step.nId;
    }
    m_frame.GetToolbarAction(ID_GO_FIRST)->trigger();
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nTesu, 0);
}

// A drop that mates the engine: the engine to move has no answer, the game ends with its result in the
// result window.
TEST_F(ViewGameTest, MatingTheEngineShowsTheResultWindow)
{
    ASSERT_EQ(m_pDoc->InitSFEN("sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1"), 1);
    m_pDoc->m_nPlayerKind[0] = PLAYER_HUMAN;
    m_pDoc->m_nPlayerKind[1] = PLAYER_ENGINE;
    m_pDoc->m_nLevel[1] = 1;
    m_pView->GetFlow().GameStart();
    ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);

    Click(HandSlotRect(0, KIND_KIN).center());
    Click(Centre(5, 2));
    ASSERT_TRUE(PumpUntil([&] { return m_pDoc->m_nGameStatus == GAME_STATUS_NO_GAME; }));
    EXPECT_EQ(m_pDoc->m_nWinner, 0);
    const QList<CDlgMessage*> windows = ResultWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_FALSE(MenuAction(QStringLiteral("対局"), ID_RESIGN)->isEnabled());
}

// The toolbar's stop during the engine's first think: nothing is played, also when its result was already
// on the way; the toolbar's resume gives the engine its turn again and its move arrives.
TEST_F(ViewGameTest, StopAndResumeFromTheToolbarDuringTheEnginesTurn)
{
    m_pDoc->Init(TEAI_HIRATE);
    m_pDoc->m_nPlayerKind[0] = PLAYER_ENGINE;
    m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
    m_pDoc->m_nLevel[0] = 1;
    m_pView->GetFlow().GameStart();
    ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_THINKING);
    EXPECT_FALSE(m_frame.GetToolbarAction(ID_RESUME)->isEnabled());

    m_frame.GetToolbarAction(ID_STOP)->trigger();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
    for (int i = 0; i < 10; i++)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
    ASSERT_TRUE(m_frame.GetToolbarAction(ID_RESUME)->isEnabled());

    m_frame.GetToolbarAction(ID_RESUME)->trigger();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_THINKING);
    ASSERT_TRUE(PumpUntil([&] { return m_pDoc->m_nLastMove == 1; })) << "the engine did not answer";
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(ListLines().size(), 2u);
}

// The learning dialog's 停止 during the engine's turn interrupts the game as the stop command does: the
// game waits to be resumed instead of waiting for a result that never comes.
TEST_F(ViewGameTest, LearningDialogStopInterruptsTheGameResumably)
{
    m_pDoc->Init(TEAI_HIRATE);
    m_pDoc->m_nPlayerKind[0] = PLAYER_ENGINE;
    m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
    m_pDoc->m_nLevel[0] = 1;
    m_pView->GetCommandAction(ID_SHOW_GA_DLG)->trigger();
    auto* pDialog = qobject_cast<CDialogGA*>(m_pView->m_pDialogGA);
    ASSERT_NE(pDialog, nullptr);
    m_pView->GetFlow().GameStart();
    ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_THINKING);

    pDialog->OnStop();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
    ASSERT_TRUE(m_frame.GetToolbarAction(ID_RESUME)->isEnabled());
    m_frame.GetToolbarAction(ID_RESUME)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return m_pDoc->m_nLastMove == 1; })) << "the engine did not answer";
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
}

// Cancelling the new-game dialog during a game leaves the game interrupted, its record as it was, and
// resumable.
TEST_F(ViewGameTest, CancelledNewGameLeavesTheGameInterrupted)
{
    m_pDoc->Init(TEAI_HIRATE);
    m_pDoc->m_nPlayerKind[0] = PLAYER_HUMAN;
    m_pDoc->m_nPlayerKind[1] = PLAYER_ENGINE;
    m_pDoc->m_nLevel[1] = 1;
    m_pView->GetFlow().GameStart();
    PlayAndAwaitReply(Centre(7, 7), Centre(7, 6));

    QTimer::singleShot(0, [] {
        if (auto* pDialog = qobject_cast<CDlgNewGame*>(QApplication::activeModalWidget()))
            pDialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    MenuAction(QStringLiteral("対局"), ID_NEW_GAME)->trigger();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
    EXPECT_EQ(m_pDoc->m_nLastMove, 2);
    EXPECT_EQ(ListLines().size(), 3u);
    EXPECT_TRUE(MenuAction(QStringLiteral("操作"), ID_RESUME)->isEnabled());
    EXPECT_FALSE(MenuAction(QStringLiteral("対局"), ID_RESIGN)->isEnabled());
}

// After a record between two people is loaded, the new-game dialog still offers the person's last game:
// its players and names, and the pondering that a game between programs did without.
TEST_F(ViewGameTest, TheNewGameDialogOffersTheLastGameAfterARecordIsLoaded)
{
    g_pSetting->m_nSentePlayer = PLAYER_HUMAN;
    g_pSetting->m_nGotePlayer = PLAYER_ENGINE;
    g_pSetting->m_strSenteName = "あなた";
    g_pSetting->m_strGoteName = "Lv5";
    g_pSetting->m_nGoteLevel = 5;
    g_pSetting->m_bExpectThink = 1;
    m_pDoc->m_bExpectThink = 0;  // as a game between programs left it
    ASSERT_TRUE(m_pView->PasteText("先手：羽生\r\n後手：谷川\r\n手数----指手---------消費時間--\r\n   1 ７六歩(77)\r\n"));
    ASSERT_EQ(m_pDoc->m_nPlayerKind[1], PLAYER_HUMAN);  // the record's players, for resuming it

    struct {
        int nIndex[2] = {-1, -1};
        std::string strName[2];
        bool bPondering = false;
    } shown;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<CDlgNewGame*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        for (int i = 0; i < 2; i++) {
            const std::string suffix = std::to_string(i);
            shown.nIndex[i] = pDialog->findChild<QComboBox*>(QString::fromStdString("playerCombo" + suffix))->currentIndex();
            shown.strName[i] = pDialog->findChild<QLineEdit*>(QString::fromStdString("nameEdit" + suffix))->text().toStdString();
        }
        shown.bPondering = pDialog->findChild<QCheckBox*>(QStringLiteral("expectThinkCheck"))->isChecked();
        pDialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    MenuAction(QStringLiteral("対局"), ID_NEW_GAME)->trigger();
    EXPECT_EQ(shown.nIndex[0], 0);  // あなた
    EXPECT_EQ(shown.nIndex[1], 5);  // Tavrine Lv5
    EXPECT_EQ(shown.strName[0], "あなた");
    EXPECT_EQ(shown.strName[1], "Lv5");
    EXPECT_TRUE(shown.bPondering);
}

}  // namespace
