// The view's "表示" menu in the main window and the states of its commands: the record cursor's commands
// and the game commands as the cursor and a network game allow them, in the menus and on the toolbar;
// the game server's login and logout commands; the chat window below the main window; the turned board;
// the evaluation graph's place kept in the settings; the settings dialog's OK.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../remote/tcp_test_peer.h"
#include "app/chat_dlg.h"
#include "app/command_ids.h"
#include "app/dlg_eval_graph.h"
#include "app/main_frame.h"
#include "app/window_placement.h"
#include "platform/message.h"
#include "protocol/net_protocol.h"
#include "shared/setting.h"
#include "view_test_fixture.h"

using namespace BoardGeometry;

namespace {

// A main window with the board view of a five-move record, no engine.
class ViewToolsTest : public CViewFixture {
protected:
    ViewToolsTest()
    {
        WriteSheet();
        m_pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path(""));
        m_frame.SetBoardView(m_pView);
        m_pView->AttachToFrame(m_frame);
        m_pView->OnInitialUpdate({nullptr, QString()});
        // Larger than the test screen, so that the view draws at scale 1 and layout points are its pixels.
        m_frame.resize(1032, 780);
        m_pDoc->m_nTcpMode = 1;  // the link just closes at the end, with no goodbye to the peer
    }
    ~ViewToolsTest() override { m_frame.SetBoardView(nullptr); }

    void LoadRecord()
    {
        ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_USI, "position startpos moves 7g7f 3c3d 2g2f 8c8d 2f2e"), 1);
        m_pView->RefreshAfterLoad();
        ASSERT_EQ(m_pDoc->m_nLastMove, 5);
    }
    // The view's TCP link connected as a client to a peer of the test's own.
    void Connect()
    {
        m_listen.emplace(tcptest::Listen());
        m_pView->m_tcp.StartClient(&m_receiver, {"127.0.0.1", tcptest::BoundPort(m_listen->Get()), "alice", "pw", 0});
        m_peer.emplace(tcptest::Accept(m_listen->Get()));
        ASSERT_EQ(tcptest::ReadLine(m_peer->Get()), "LOGIN alice pw\n");
        ASSERT_TRUE(tcptest::WaitUntil([&] { return m_pView->m_tcp.GetConnectState() == 2; }));
    }
    QMenu* Menu(const QString& title) const
    {
        for (QAction* pMenuAction : m_frame.menuBar()->actions())
            if (pMenuAction->text() == title)
                return pMenuAction->menu();
        return nullptr;
    }
    QAction* MenuAction(const QString& title, int nCommandId) const
    {
        QMenu* pMenu = Menu(title);
        for (QAction* pAction : pMenu ? pMenu->actions() : QList<QAction*>()) {
            if (pAction->data().toInt() == nCommandId)
                return pAction;
        }
        return nullptr;
    }
    QRgb PixelAt(QPoint pt) { return Grab(*m_pView).pixel(pt); }

    CMainFrame m_frame;
    CTavrineView* m_pView = nullptr;
    QueueReceiver m_receiver;
    std::optional<tcptest::CFd> m_listen;
    std::optional<tcptest::CFd> m_peer;
};

}  // namespace

// Back is offered above move 0, forward below the last move; a running network game on the connected
// link takes all six away with the commands that would interrupt it, in the menus and on the toolbar.
TEST_F(ViewToolsTest, CommandStatesFollowTheCursorAndANetworkGame)
{
    LoadRecord();
    struct Case {
        const char* pName;
        bool bConnected;
        int nTcpState;
        int nStatus;
        int nCursor;
        bool bBack, bForward, bNewGame, bResume, bStop;
    };
    // The rows run in order: the link is connected from the first row that wants it on.
    const Case cases[] = {
        {"at the start", false, 0, GAME_STATUS_NO_GAME, 0, false, true, true, true, false},
        {"in the middle", false, 0, GAME_STATUS_NO_GAME, 2, true, true, true, true, false},
        {"at the end", false, 0, GAME_STATUS_STOPPED, 5, true, false, true, true, false},
        {"game state on a closed link", false, TCP_STATE_GAME, GAME_STATUS_WAIT_TCP, 5, true, false, true, false, true},
        // "停止" gives the start up.
        {"connected, waiting for the summary", true, TCP_STATE_WAIT_SUMMARY, GAME_STATUS_NO_GAME, 2, true, true, true,
         true, true},
        {"network game, middle", true, TCP_STATE_GAME, GAME_STATUS_WAIT_TCP, 2, false, false, false, false, false},
        {"network game, person to move", true, TCP_STATE_GAME, GAME_STATUS_WAIT_INPUT, 5, false, false, false, false,
         false},
        {"network game with no game status", true, TCP_STATE_GAME, GAME_STATUS_NO_GAME, 0, false, false, false, false,
         false},
    };
    const int backIds[] = {ID_GO_FIRST, ID_BACK_10, ID_BACK_1};
    const int forwardIds[] = {ID_FORWARD_1, ID_FORWARD_10, ID_GO_LAST};
    const QString operation = QStringLiteral("操作");
    for (const Case& c : cases) {
        if (c.bConnected && m_pView->m_tcp.GetConnectState() != 2) {
            ASSERT_NO_FATAL_FAILURE(Connect());
        }
        m_pView->GetFlow().GoToMove(1000 + c.nCursor, 0);
        m_pDoc->m_nTcpState = c.nTcpState;
        m_pDoc->m_nGameStatus = c.nStatus;
        // What the window does as a menu opens and at every tick.
        emit Menu(operation)->aboutToShow();
        ASSERT_EQ(m_pDoc->m_nCurrentMove, c.nCursor) << c.pName;
        EXPECT_EQ(m_pView->IsNetworkGameRunning(), c.bConnected && c.nTcpState == TCP_STATE_GAME) << c.pName;
        for (const int nId : backIds) {
            EXPECT_EQ(MenuAction(operation, nId)->isEnabled(), c.bBack) << c.pName << " " << nId;
            EXPECT_EQ(m_frame.GetToolbarAction(nId)->isEnabled(), c.bBack) << c.pName << " " << nId;
        }
        for (const int nId : forwardIds) {
            EXPECT_EQ(MenuAction(operation, nId)->isEnabled(), c.bForward) << c.pName << " " << nId;
            EXPECT_EQ(m_frame.GetToolbarAction(nId)->isEnabled(), c.bForward) << c.pName << " " << nId;
        }
        EXPECT_EQ(MenuAction(QStringLiteral("対局"), ID_NEW_GAME)->isEnabled(), c.bNewGame) << c.pName;
        EXPECT_EQ(MenuAction(operation, ID_RESUME)->isEnabled(), c.bResume) << c.pName;
        EXPECT_EQ(m_frame.GetToolbarAction(ID_RESUME)->isEnabled(), c.bResume) << c.pName;
        EXPECT_EQ(MenuAction(operation, ID_STOP)->isEnabled(), c.bStop) << c.pName;
        EXPECT_EQ(m_frame.GetToolbarAction(ID_STOP)->isEnabled(), c.bStop) << c.pName;
    }
    m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
}

// The toolbar follows a cursor moved by the commands themselves: stepping to either end greys that way.
TEST_F(ViewToolsTest, StepsToTheEndsGreyTheirWay)
{
    LoadRecord();
    EXPECT_FALSE(m_frame.GetToolbarAction(ID_BACK_1)->isEnabled()) << "a loaded record starts at move 0";
    EXPECT_TRUE(m_frame.GetToolbarAction(ID_FORWARD_10)->isEnabled());
    m_frame.GetToolbarAction(ID_GO_LAST)->trigger();
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 5);
    EXPECT_FALSE(m_frame.GetToolbarAction(ID_FORWARD_1)->isEnabled());
    EXPECT_TRUE(m_frame.GetToolbarAction(ID_BACK_10)->isEnabled());
    m_frame.GetToolbarAction(ID_BACK_10)->trigger();
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 0);
    EXPECT_FALSE(m_frame.GetToolbarAction(ID_GO_FIRST)->isEnabled());
}

// "表示" follows the view's "対局" and "操作" and comes before the frame's own "Tavrine"; its items in order,
// the rotation showing Ctrl+T with no key bound.
TEST_F(ViewToolsTest, DisplayMenuAfterTheViewsMenus)
{
    QStringList titles;
    for (QAction* pMenuAction : m_frame.menuBar()->actions())
        titles << pMenuAction->text();
    const QStringList expected = {QStringLiteral("ファイル"), QStringLiteral("棋譜(&E)"), QStringLiteral("対局"),
                                  QStringLiteral("操作"),   QStringLiteral("表示"),      QStringLiteral("研究"),
                                  QStringLiteral("定跡"),   QStringLiteral("Tavrine")};
    EXPECT_EQ(titles, expected);
    QStringList items;
    for (QAction* pAction : Menu(QStringLiteral("表示"))->actions())
        items << pAction->text();
    const QStringList expectedItems = {QStringLiteral("アウトプットウィンドウ表示"), QStringLiteral("評価グラフウィンドウ表示"),
                                       QStringLiteral("チャットウィンドウ表示"), QStringLiteral("盤面の回転(&T)\tCtrl+T"),
                                       QStringLiteral("設定")};
    EXPECT_EQ(items, expectedItems);
    EXPECT_EQ(m_pView->GetCommandAction(ID_REVERSE_BOARD)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
}

// "チャットウィンドウ表示" shows the chat window below the main window and as wide, with its check mark;
// closed by its close box it shows again from the menu with the text it had. The window's own call shows
// a hidden window and leaves a shown one.
TEST_F(ViewToolsTest, ChatWindowCommandShowsItBelowTheMainWindow)
{
    CTestChatWindow chat;
    chat.AppendText("earlier text\r\n", 0x000000);
    QAction* pShow = MenuAction(QStringLiteral("表示"), ID_SHOW_CHAT_WINDOW);
    ASSERT_NE(pShow, nullptr);
    EXPECT_FALSE(pShow->isChecked());

    pShow->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(chat.isVisible());
    EXPECT_EQ(chat.m_bShown, 1);
    EXPECT_TRUE(pShow->isChecked());
    EXPECT_EQ(chat.frameGeometry(), CalcChatWindowRect(AvailableArea(), m_frame.frameGeometry(), ToolWindowSpare(&m_frame)));

    chat.close();
    emit Menu(QStringLiteral("表示"))->aboutToShow();
    EXPECT_FALSE(pShow->isChecked());
    EXPECT_FALSE(m_pView->IsChatWindowShown());
    m_pView->ShowChatWindow();
    EXPECT_TRUE(chat.isVisible());
    EXPECT_TRUE(pShow->isChecked());
    m_pView->ShowChatWindow();
    EXPECT_TRUE(chat.isVisible()) << "shown stays shown";
    EXPECT_EQ(chat.GetText()->toPlainText(), QStringLiteral("earlier text\n"));

    pShow->trigger();
    EXPECT_FALSE(chat.isVisible());
    EXPECT_FALSE(pShow->isChecked());
}

// "TCP通信 LOGINのみ" is there while no game runs; "TCP通信 LOGOUT" while the link is connected to a game
// server. Both prompt with their captions.
TEST_F(ViewToolsTest, TcpCommandsFollowTheGameAndTheLink)
{
    struct Case {
        bool bConnected;
        int nTcpMode;
        int nStatus;
        bool bLoginOnly, bLogout;
    };
    // The rows run in order: the link is connected from the first row that wants it on.
    const Case cases[] = {
        {false, 0, GAME_STATUS_NO_GAME, true, false},
        {false, 0, GAME_STATUS_WAIT_INPUT, false, false},
        {true, 0, GAME_STATUS_NO_GAME, true, true},
        {true, 1, GAME_STATUS_NO_GAME, true, false},
        {true, 0, GAME_STATUS_WAIT_TCP, false, true},
    };
    const QString game = QStringLiteral("対局");
    for (const Case& c : cases) {
        if (c.bConnected && m_pView->m_tcp.GetConnectState() != 2) {
            ASSERT_NO_FATAL_FAILURE(Connect());
        }
        m_pDoc->m_nTcpMode = c.nTcpMode;
        m_pDoc->m_nGameStatus = c.nStatus;
        emit Menu(game)->aboutToShow();
        const std::string row = std::to_string(c.bConnected) + "/" + std::to_string(c.nTcpMode) + "/" +
                                std::to_string(c.nStatus);
        EXPECT_EQ(MenuAction(game, ID_TCP_LOGIN_ONLY)->isEnabled(), c.bLoginOnly) << row;
        EXPECT_EQ(MenuAction(game, ID_TCP_LOGOUT)->isEnabled(), c.bLogout) << row;
    }
    EXPECT_EQ(MenuAction(game, ID_TCP_LOGIN_ONLY)->statusTip(), QStringLiteral("TCP通信 LOGINのみ"));
    EXPECT_EQ(MenuAction(game, ID_TCP_LOGOUT)->statusTip(), QStringLiteral("TCP通信 LOGOUT"));
    m_pDoc->m_nTcpMode = 1;
    m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
}

// Turning the board twice gives the first picture back; the check mark follows the document's flag.
TEST_F(ViewToolsTest, RotatingTwiceReturns)
{
    QAction* pRotate = MenuAction(QStringLiteral("表示"), ID_REVERSE_BOARD);
    ASSERT_NE(pRotate, nullptr);
    // The first player's king's square unturned; the second player's king stands there turned.
    const QPoint pt = SquareTopLeft(MakePos(5, 9), false) + QPoint(30, 3);
    ASSERT_EQ(PixelAt(pt), CellColour(8));
    EXPECT_FALSE(pRotate->isChecked());

    pRotate->trigger();
    EXPECT_EQ(m_pDoc->m_bReverse, 1);
    EXPECT_TRUE(pRotate->isChecked());
    EXPECT_EQ(PixelAt(pt), CellColour(0));

    pRotate->trigger();
    EXPECT_EQ(m_pDoc->m_bReverse, 0);
    EXPECT_FALSE(pRotate->isChecked());
    EXPECT_EQ(PixelAt(pt), CellColour(8));

    // A flag set elsewhere shows as the menu opens.
    m_pDoc->m_bReverse = 1;
    emit Menu(QStringLiteral("表示"))->aboutToShow();
    EXPECT_TRUE(pRotate->isChecked());
}

// Hiding the graph from the menu writes EVAL_GRAPH_DISP off; showing it again puts it back at the place
// and size the settings keep, and writes it on.
TEST_F(ViewToolsTest, EvalGraphCommandKeepsItsPlaceInTheSettings)
{
    m_dir.Write("Tavrine.ini", "[SETTING]\nEVAL_GRAPH_DISP=YES\nEVAL_GRAPH_POS_X=40\nEVAL_GRAPH_POS_Y=30\n"
                               "EVAL_GRAPH_POS_W=360\nEVAL_GRAPH_POS_H=150\n");
    CSetting setting(m_dir.Path("Tavrine.ini"));
    g_pSetting = &setting;
    {
        CDlgEvalGraph graph;
        g_pDlgEvalGraph = &graph;
        graph.ShowGraph();
        QAction* pShow = m_pView->GetCommandAction(ID_SHOW_EVAL_GRAPH);
        m_pView->UpdateDisplayChecks();
        EXPECT_TRUE(pShow->isChecked());

        pShow->trigger();
        EXPECT_FALSE(graph.isVisible());
        EXPECT_FALSE(pShow->isChecked());
        EXPECT_EQ(CSetting(m_dir.Path("Tavrine.ini")).m_bEvalGraphDisp, 0);

        // Moved while hidden: the shown graph goes back to the kept place.
        graph.MoveGraph(500, 400);
        pShow->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(graph.isVisible());
        EXPECT_EQ(graph.m_bShown, 1);
        EXPECT_TRUE(pShow->isChecked());
        EXPECT_EQ(graph.frameGeometry(), QRect(40, 30, 360, 150));
        const CSetting saved(m_dir.Path("Tavrine.ini"));
        EXPECT_EQ(saved.m_bEvalGraphDisp, 1);
        EXPECT_EQ(QRect(saved.m_nEvalGraphPosX, saved.m_nEvalGraphPosY, saved.m_nEvalGraphPosW, saved.m_nEvalGraphPosH),
                  QRect(40, 30, 360, 150));
        g_pDlgEvalGraph = nullptr;
    }
    g_pSetting = nullptr;
}

// "設定" with OK loads the piece sheet again and the board shows it; Cancel changes nothing.
TEST_F(ViewToolsTest, SettingOkReloadsThePieceImages)
{
    const QPoint pt = SquareTopLeft(MakePos(5, 9), false) + QPoint(30, 3);
    ASSERT_EQ(PixelAt(pt), CellColour(8));
    // A new sheet in the folder, another colour for the king's cell.
    QImage sheet(480, 256, QImage::Format_RGB32);
    sheet.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(sheet.save(QString::fromStdString(m_dir.Path("駒_１文字.png"))));
    // The dialog shows and stores the program's settings.
    CSetting setting(m_dir.Path("Tavrine.ini"));
    g_pSetting = &setting;

    for (const bool bOk : {false, true}) {
        bool bSeen = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            bSeen = true;
            if (bOk)
                pDialog->accept();
            else
                pDialog->reject();
        });
        m_pView->GetCommandAction(ID_SETTING)->trigger();
        ASSERT_TRUE(bSeen);
        EXPECT_EQ(PixelAt(pt), bOk ? qRgb(10, 200, 30) : CellColour(8)) << (bOk ? "OK" : "Cancel");
    }
    g_pSetting = nullptr;
}
