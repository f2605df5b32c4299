#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/main_frame.h"
#include "app/qt_message_receiver.h"
#include "app/tavrine_app.h"
#include "app/tree_view_dlg.h"
#include "app/window_placement.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"

namespace {

// The tree model with its window attached and a Qt receiver registered as the view, which keeps the
// messages it is delivered together with the path the model held at delivery.
class TreeViewDlgTest : public ::testing::Test {
protected:
    struct Delivered {
        UINT nMsg;
        std::string strFirstEntry;
        int nPathLength;
    };

    TreeViewDlgTest()
        : m_dlg(&m_tree), m_receiver([this](UINT nMsg, WPARAM, LPARAM) {
              int nLength = 0;
              while (nLength < TREE_PATH_SIZE && !m_tree.m_strNodePath[nLength].empty())
                  nLength++;
              m_vecDelivered.push_back({nMsg, m_tree.m_strNodePath[0], nLength});
          })
    {
        m_tree.AttachWindow(&m_dlg);
        m_tree.m_hViewWnd = &m_receiver;
    }
    ~TreeViewDlgTest() override { m_tree.AttachWindow(nullptr); }

    // The control's items under one of its items, as the model should have them under the same node.
    void ExpectControlMatchesModel(HTREEITEM hParent, const QTreeWidgetItem* pParent)
    {
        const std::vector<CTreeItemInfo> vecChildren = m_tree.GetChildItems(hParent);
        ASSERT_EQ(pParent->childCount(), static_cast<int>(vecChildren.size()));
        for (int i = 0; i < pParent->childCount(); i++) {
            const QTreeWidgetItem* pChild = pParent->child(i);
            ASSERT_EQ(m_dlg.FindControlItem(vecChildren[i].hItem), pChild) << vecChildren[i].strText;
            EXPECT_EQ(pChild->text(0).toStdString(), vecChildren[i].strText);
            ExpectControlMatchesModel(vecChildren[i].hItem, pChild);
        }
    }
    void ExpectControlMatchesModel()
    {
        ExpectControlMatchesModel(TVI_ROOT, m_dlg.GetTreeControl()->invisibleRootItem());
    }

    // A right click in the tree, as the window system reports it.
    void RightClickTree()
    {
        QWidget* pViewport = m_dlg.GetTreeControl()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pViewport->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(pViewport, &event);
    }

    DlgTreeView m_tree;
    CTreeViewDlg m_dlg;
    CQtMessageReceiver m_receiver;
    std::vector<Delivered> m_vecDelivered;
};

}  // namespace

TEST_F(TreeViewDlgTest, StartsHiddenInUpdateDuringSearchMode)
{
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.windowTitle(), QStringLiteral("探索木"));
    EXPECT_TRUE(m_dlg.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(m_dlg.pos(), QPoint(0, 0));
    EXPECT_EQ(m_dlg.GetModeButton(0)->text(), QStringLiteral("探索中に更新"));
    EXPECT_EQ(m_dlg.GetModeButton(1)->text(), QStringLiteral("ハッシュから更新"));
    EXPECT_EQ(m_dlg.GetStartPositionButton()->text(), QStringLiteral("初期局面"));
    EXPECT_TRUE(m_dlg.GetModeButton(0)->isChecked());
    EXPECT_EQ(m_tree.m_nTreeUpdateMode, 0);
    EXPECT_EQ(m_tree.m_bVisible, 0);
}

// Search threads fill the model; the control changes only on the UI thread's event loop and then
// shows the model's tree, also after deletions, appended notes and nodes added under shown ones.
TEST_F(TreeViewDlgTest, ControlMirrorsWhatSearchThreadsWrite)
{
    m_tree.Show();
    const HTREEITEM hKept = m_tree.InsertItem("角88-22成 ,40", TVI_ROOT);
    QCoreApplication::processEvents();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; t++) {
        workers.emplace_back([&, t] {
            for (int m = 0; m < 25; m++) {
                const std::string text = "歩" + std::to_string(t) + "-" + std::to_string(m);
                const HTREEITEM hMove = m_tree.InsertItem(text, m % 3 == 0 ? hKept : TVI_ROOT);
                const HTREEITEM hReply = m_tree.InsertItem(text + "r", hMove);
                m_tree.InsertItem("D", hReply);
                m_tree.AppendItemText(hMove, " S:" + std::to_string(m));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(m_dlg.GetTreeControl()->topLevelItemCount(), 1) << "the control may only change on the UI thread";

    QCoreApplication::processEvents();
    ExpectControlMatchesModel();

    // Deletions, notes on shown items and new items under shown ones.
    const std::vector<CTreeItemInfo> vecRoot = m_tree.GetChildItems(TVI_ROOT);
    m_tree.DeleteItem(vecRoot[3].hItem);
    m_tree.DeleteChildren(vecRoot[5].hItem);
    m_tree.AppendItemText(hKept, " ★");
    m_tree.InsertItem("飛28-26", m_tree.GetChildItems(hKept)[2].hItem);
    QCoreApplication::processEvents();
    ExpectControlMatchesModel();

    m_tree.ClearTree();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dlg.GetTreeControl()->topLevelItemCount(), 0);
}

// Picking a node three levels deep: the right click takes the selected node's path (move texts only,
// root first) and the view's receiver gets one WM_TREE_SELECT; "初期局面" then sends the root.
TEST_F(TreeViewDlgTest, PickingANodeSendsTreeSelectWithItsPath)
{
    const HTREEITEM h1 = m_tree.InsertItem("歩77-76 ,30 [12]", TVI_ROOT);
    const HTREEITEM h2 = m_tree.InsertItem("歩33-34 ,5", h1);
    const HTREEITEM h3 = m_tree.InsertItem("角88-22成 S:120", h2);
    m_tree.InsertItem("銀31-22", h2);
    m_tree.Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_dlg.isVisible());

    m_dlg.GetTreeControl()->setCurrentItem(m_dlg.FindControlItem(h3));
    RightClickTree();
    EXPECT_TRUE(m_vecDelivered.empty()) << "posted, not sent";
    QCoreApplication::processEvents();

    ASSERT_EQ(m_vecDelivered.size(), 1u);
    EXPECT_EQ(m_vecDelivered[0].nMsg, WM_TREE_SELECT);
    EXPECT_EQ(m_vecDelivered[0].nPathLength, 3);
    EXPECT_EQ(m_tree.m_strNodePath[0], "歩77-76");
    EXPECT_EQ(m_tree.m_strNodePath[1], "歩33-34");
    EXPECT_EQ(m_tree.m_strNodePath[2], "角88-22成");

    m_dlg.GetStartPositionButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_vecDelivered.size(), 2u);
    EXPECT_EQ(m_vecDelivered[1].nMsg, WM_TREE_SELECT);
    EXPECT_EQ(m_vecDelivered[1].nPathLength, 0);
}

// In mode "ハッシュから更新" unfolding an item sends WM_TREE_EXPAND; the view's handler trades the
// placeholder for the moves, and the item stays unfolded with them. In the other mode nothing is sent.
TEST_F(TreeViewDlgTest, UnfoldingInHashModeAsksTheViewToFillTheNode)
{
    const HTREEITEM hMove = m_tree.InsertItem("歩77-76 ,30 [12]", TVI_ROOT);
    m_tree.InsertItem("D", hMove);
    m_tree.Show();
    QCoreApplication::processEvents();
    QTreeWidgetItem* pItem = m_dlg.FindControlItem(hMove);
    ASSERT_NE(pItem, nullptr);

    pItem->setExpanded(true);
    pItem->setExpanded(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_vecDelivered.empty()) << "mode 0 posts nothing";

    m_dlg.GetModeButton(1)->click();
    EXPECT_EQ(m_tree.m_nTreeUpdateMode, 1);
    pItem->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_vecDelivered.size(), 1u);
    EXPECT_EQ(m_vecDelivered[0].nMsg, WM_TREE_EXPAND);
    EXPECT_EQ(m_vecDelivered[0].strFirstEntry, "歩77-76");
    EXPECT_EQ(m_tree.m_hExpandItem, hMove);

    // What the search's expansion does with the item, on the UI thread.
    m_tree.DeleteChildren(m_tree.m_hExpandItem);
    for (const char* pText : {"歩33-34 [1, 300, 16]", "銀31-22 [2, 100, 16]"})
        m_tree.InsertItem("D", m_tree.InsertItem(pText, m_tree.m_hExpandItem));
    QCoreApplication::processEvents();
    ExpectControlMatchesModel();
    EXPECT_TRUE(pItem->isExpanded());

    m_dlg.GetModeButton(0)->click();
    EXPECT_EQ(m_tree.m_nTreeUpdateMode, 0);
}

TEST_F(TreeViewDlgTest, CloseBoxOnlyHidesAndEnterEscDoNothing)
{
    m_tree.Show();
    ASSERT_TRUE(m_dlg.isVisible());
    for (int nKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dlg.GetTreeControl(), &press);
        EXPECT_TRUE(m_dlg.isVisible()) << nKey;
    }
    EXPECT_TRUE(m_dlg.close());
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_tree.m_bVisible, 0);
}

// Beside the main window, pulled back where it would reach past the area's right edge; below a panel at
// the top of the screen it starts 24 below the panel.
TEST(CalcTreeViewRectTest, AtTheMainWindowsRightEdgeOverTheRestOfTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    EXPECT_EQ(CalcTreeViewRect(screen, QRect(0, 0, 1032, 780)), QRect(1032, 24, 560, 968));
    EXPECT_EQ(CalcTreeViewRect(screen, QRect(300, 100, 1032, 780)), QRect(1040, 24, 560, 968));
    EXPECT_EQ(CalcTreeViewRect(QRect(0, 30, 1600, 970), QRect(0, 30, 1032, 780)), QRect(1032, 54, 560, 938));
    // A main window as wide as the screen: over the record list given as the spare part.
    const QRect spare(600, 90, 420, 390);
    EXPECT_EQ(CalcTreeViewRect(QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600), spare), spare);
}

TEST(TreeViewCommandTest, NoDebugMenuWithoutTheDebugSetting)
{
    ASSERT_EQ(g_pSetting, nullptr);
    CMainFrame frame;
    EXPECT_EQ(frame.GetShowTreeViewAction(), nullptr);
    frame.OnShowTreeView();  // without the tree window the command does nothing
}

// "探索木表示" toggles the window, places it (over the record list on a screen without room beside the
// main window) and checks its menu item;
// the application makes the window hidden after the output window and frees it at exit.
TEST(TreeViewCommandTest, DebugMenuCommandTogglesThePlacedWindow)
{
    char pattern[] = "/tmp/tavrine_tree_test_XXXXXX";
    const std::string strDataDir = std::string(mkdtemp(pattern)) + "/";
    std::ofstream(strDataDir + "Tavrine.ini") << "[SETTING]\r\nDEBUG=YES\r\n";
    {
        CTavrineApp app(strDataDir);
        ASSERT_EQ(app.InitInstance(QStringList{QStringLiteral("tavrine")}), 1);
        ASSERT_NE(g_pDlgTreeView, nullptr);
        CTreeViewDlg* pDlg = app.GetTreeViewDlg();
        ASSERT_NE(pDlg, nullptr);
        EXPECT_FALSE(pDlg->isVisible());
        EXPECT_EQ(g_pDlgTreeView->m_bVisible, 0);

        CMainFrame* pFrame = app.GetMainFrame();
        QAction* pAction = pFrame->GetShowTreeViewAction();
        ASSERT_NE(pAction, nullptr) << "the debug menu is there with DEBUG=YES";
        EXPECT_EQ(pAction->text(), QStringLiteral("探索木表示"));
        pAction->trigger();
        EXPECT_TRUE(pDlg->isVisible());
        EXPECT_TRUE(pAction->isChecked());
        const QRect frame = pFrame->frameGeometry();
        // The test screen leaves no room beside the main window: over the record list.
        const QRect spare = ToolWindowSpare(pFrame);
        ASSERT_TRUE(spare.isValid());
        EXPECT_EQ(CalcTreeViewRect(AvailableArea(), frame, spare), spare);
        // Wider than the list may be on this small screen: as wide as it must be, inside the screen.
        EXPECT_EQ(pDlg->frameGeometry().top(), spare.top());
        EXPECT_TRUE(AvailableArea().contains(pDlg->frameGeometry()));

        pAction->trigger();
        EXPECT_FALSE(pDlg->isVisible());
        EXPECT_FALSE(pAction->isChecked());
        EXPECT_EQ(g_pDlgTreeView->m_bVisible, 0);

        app.ExitInstance();
        EXPECT_EQ(g_pDlgTreeView, nullptr);
        EXPECT_EQ(app.GetTreeViewDlg(), nullptr);
    }
    std::filesystem::remove_all(strDataDir);
}
