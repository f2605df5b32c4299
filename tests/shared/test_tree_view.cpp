#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "shared/tree_view.h"

namespace {

// The tree window's model with a receiver registered, as after the view's first display.
class TreeViewTest : public ::testing::Test {
protected:
    TreeViewTest() { m_tree.m_hViewWnd = &m_receiver; }

    // A line of nodes, one under the other: "歩7-%d <notes>" so that each path entry is distinct.
    HTREEITEM InsertLine(int nDepth)
    {
        HTREEITEM hItem = TVI_ROOT;
        for (int i = 0; i < nDepth; i++)
            hItem = m_tree.InsertItem(MoveText(i) + " ,12 S:" + std::to_string(i), hItem);
        return hItem;
    }
    static std::string MoveText(int i) { return "歩" + std::to_string(i) + "-77"; }

    std::vector<UINT> PumpMessages()
    {
        std::vector<UINT> vecMessages;
        m_receiver.pump([&](const PostedMessage& message) {
            EXPECT_EQ(message.wParam, 0u);
            EXPECT_EQ(message.lParam, 0);
            vecMessages.push_back(message.nMsg);
        });
        return vecMessages;
    }

    DlgTreeView m_tree;
    QueueReceiver m_receiver;
};

// Counts the notices and the show/place calls it gets.
class CFakeWindow : public ITreeViewWindow {
public:
    void TreeChanged() override { m_nNotices++; }
    void ShowWindow(bool bShow) override { m_vecCalls.push_back(bShow ? "show" : "hide"); }
    void MoveToX(int x) override { m_vecCalls.push_back("x " + std::to_string(x)); }
    void MoveTo(int x, int y) override { m_vecCalls.push_back("xy " + std::to_string(x) + " " + std::to_string(y)); }
    void SetSize(int nWidth, int nHeight) override
    {
        m_vecCalls.push_back("size " + std::to_string(nWidth) + " " + std::to_string(nHeight));
    }

    std::atomic<int> m_nNotices{0};
    std::vector<std::string> m_vecCalls;
};

}  // namespace

// Search threads fill the tree at once: under shared root-level nodes and under their own; every node
// arrives with its parent and text, and each thread's children keep their order among the others'.
TEST_F(TreeViewTest, ConcurrentInsertionKeepsEveryNodeAndItsParent)
{
    constexpr int THREADS = 8;
    constexpr int MOVES = 60;
    constexpr int REPLIES = 5;
    const HTREEITEM hShared[2] = {m_tree.InsertItem("角88-22成", TVI_ROOT), m_tree.InsertItem("飛28-26", TVI_ROOT)};
    struct Inserted {
        HTREEITEM hItem;
        HTREEITEM hParent;
        std::string text;
    };
    std::vector<std::vector<Inserted>> vecByThread(THREADS);

    // A reader like the window: takes the changes and reads what they name while the tree grows.
    std::atomic<bool> bDone{false};
    std::thread reader([&] {
        while (!bDone) {
            const CTreeChanges changes = m_tree.TakeChanges();
            for (const HTREEITEM hItem : changes.vecChildLists)
                for (const CTreeItemInfo& child : m_tree.GetChildItems(hItem))
                    EXPECT_FALSE(child.strText.empty());
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; t++) {
        workers.emplace_back([&, t] {
            for (int m = 0; m < MOVES; m++) {
                const HTREEITEM hParent = hShared[m % 2];
                const std::string text = "t" + std::to_string(t) + "m" + std::to_string(m);
                const HTREEITEM hMove = m_tree.InsertItem(text, hParent);
                vecByThread[t].push_back({hMove, hParent, text});
                m_tree.AppendItemText(hMove, " S:1");
                vecByThread[t].back().text += " S:1";
                for (int r = 0; r < REPLIES; r++) {
                    const std::string reply = text + "r" + std::to_string(r);
                    vecByThread[t].push_back({m_tree.InsertItem(reply, hMove), hMove, reply});
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    bDone = true;
    reader.join();

    EXPECT_EQ(m_tree.GetItemCount(), 2 + THREADS * MOVES * (1 + REPLIES));
    std::vector<HTREEITEM> vecHandles;
    for (const std::vector<Inserted>& vecInserted : vecByThread) {
        for (const Inserted& node : vecInserted) {
            ASSERT_NE(node.hItem, nullptr) << node.text;
            EXPECT_EQ(m_tree.GetParentItem(node.hItem), node.hParent) << node.text;
            EXPECT_EQ(m_tree.GetItemText(node.hItem), node.text);
            vecHandles.push_back(node.hItem);
        }
    }
    std::sort(vecHandles.begin(), vecHandles.end());
    EXPECT_EQ(std::adjacent_find(vecHandles.begin(), vecHandles.end()), vecHandles.end()) << "a handle given twice";

    // Under a shared node, one thread's moves appear in the order it inserted them.
    for (int t = 0; t < THREADS; t++) {
        const std::string prefix = "t" + std::to_string(t) + "m";
        std::vector<std::string> vecOwn;
        for (const CTreeItemInfo& child : m_tree.GetChildItems(hShared[0]))
            if (child.strText.compare(0, prefix.size(), prefix) == 0)
                vecOwn.push_back(child.strText);
        ASSERT_EQ(vecOwn.size(), static_cast<std::size_t>(MOVES / 2));
        for (int i = 0; i < MOVES / 2; i++)
            EXPECT_EQ(vecOwn[i], prefix + std::to_string(2 * i) + " S:1");
    }
}

// Finding by the beginning of the text, appending, and deleting whole subtrees; a handle whose item
// is gone finds and changes nothing and is never given to another item.
TEST_F(TreeViewTest, FindAppendAndDeleteWorkOnLiveItemsOnly)
{
    const HTREEITEM hRoot = m_tree.InsertItem("歩77-76 ,30", TVI_ROOT);
    const HTREEITEM hFirst = m_tree.InsertItem("歩33-34 ,5", hRoot);
    const HTREEITEM hSecond = m_tree.InsertItem("歩33-34成 ,9", hRoot);
    const HTREEITEM hGrandchild = m_tree.InsertItem("D", hFirst);

    struct FindCase {
        const char* pText;
        HTREEITEM hParent;
        HTREEITEM hExpected;
    };
    const FindCase cases[] = {
        {"歩33-34", hRoot, hFirst},        // the first in order of two that begin alike
        {"歩33-34成", hRoot, hSecond},
        {"", hRoot, hFirst},               // the empty text begins every text
        {"歩33-34 ,5 and more", hRoot, nullptr}, // longer than any child's text
        {"歩77-76", TVI_ROOT, hRoot},
        {"歩33-34", TVI_ROOT, nullptr},         // only the parent's own children
        {"D", hFirst, hGrandchild},
        {"D", nullptr, nullptr},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(m_tree.FindChild(c.pText, c.hParent), c.hExpected) << c.pText;
    EXPECT_EQ(m_tree.GetItemCount(), 4) << "finding never inserts";

    m_tree.AppendItemText(hFirst, " ★");
    EXPECT_EQ(m_tree.GetItemText(hFirst), "歩33-34 ,5 ★");

    m_tree.DeleteChildren(hRoot);
    EXPECT_TRUE(m_tree.ItemExists(hRoot));
    for (const HTREEITEM hGone : {hFirst, hSecond, hGrandchild})
        EXPECT_FALSE(m_tree.ItemExists(hGone));
    EXPECT_TRUE(m_tree.GetChildItems(hRoot).empty());

    // Stale handles: nothing is inserted under them, appended to or deleted.
    EXPECT_EQ(m_tree.InsertItem("歩1-1", hFirst), nullptr);
    EXPECT_EQ(m_tree.InsertItem("歩1-1", nullptr), nullptr);
    m_tree.AppendItemText(hFirst, "x");
    m_tree.DeleteItem(hFirst);
    EXPECT_EQ(m_tree.GetItemCount(), 1);
    const HTREEITEM hNew = m_tree.InsertItem("歩33-34", hRoot);
    EXPECT_TRUE(hNew != hFirst && hNew != hSecond && hNew != hGrandchild);

    m_tree.DeleteItem(hRoot);
    EXPECT_EQ(m_tree.GetItemCount(), 0);
    EXPECT_TRUE(m_tree.GetChildItems(TVI_ROOT).empty());
}

TEST_F(TreeViewTest, ClearTreeDeletesEveryNodeOnlyWhileShown)
{
    InsertLine(3);
    m_tree.InsertItem("飛28-26", TVI_ROOT);
    m_tree.ClearTree();
    EXPECT_EQ(m_tree.GetItemCount(), 4) << "hidden: the tree stays";
    m_tree.Show();
    m_tree.ClearTree();
    EXPECT_EQ(m_tree.GetItemCount(), 0);
}

// The path of a picked node: each level's text up to its first blank, root-level move first, then an
// empty text; a line deeper than 63 moves keeps its 63 moves nearest the root and the terminator.
TEST_F(TreeViewTest, PathOfAPickedNodeIsOrderedFromTheRootAndEndedWithinItsEntries)
{
    const int depths[] = {0, 1, 3, 62, 63, 64, 100};
    for (const int nDepth : depths) {
        SCOPED_TRACE("depth " + std::to_string(nDepth));
        m_tree.DeleteChildren(TVI_ROOT);
        m_tree.m_strNodePath.fill("歩9-99");  // what an earlier pick may have left
        const HTREEITEM hItem = InsertLine(nDepth);

        EXPECT_EQ(m_tree.OnRClick(nDepth == 0 ? nullptr : hItem), 0);

        const int nKept = std::min(nDepth, TREE_PATH_SIZE - 1);
        for (int i = 0; i < nKept; i++)
            ASSERT_EQ(m_tree.m_strNodePath[i], MoveText(i)) << "entry " << i;
        EXPECT_EQ(m_tree.m_strNodePath[nKept], "");
        EXPECT_EQ(PumpMessages(), std::vector<UINT>{WM_TREE_SELECT});
        EXPECT_EQ(m_tree.SetNodePath(hItem), nDepth < TREE_PATH_SIZE);
    }
}

TEST_F(TreeViewTest, StartPositionLeavesOnlyAnEmptyFirstEntry)
{
    m_tree.OnRClick(InsertLine(40));
    PumpMessages();
    m_tree.OnStartPosition();
    EXPECT_EQ(m_tree.m_strNodePath[0], "");
    EXPECT_EQ(PumpMessages(), std::vector<UINT>{WM_TREE_SELECT});
}

// Unfolding posts only in mode 1 ("ハッシュから更新"), with the node and its path stored; a node too
// deep for the path is not offered for filling.
TEST_F(TreeViewTest, UnfoldingAsksForTheNodeOnlyInHashMode)
{
    const HTREEITEM hNode = InsertLine(2);
    EXPECT_EQ(m_tree.OnItemExpanding(hNode), 0);
    EXPECT_TRUE(PumpMessages().empty()) << "mode 0 posts nothing";
    EXPECT_EQ(m_tree.m_hExpandItem, nullptr);

    m_tree.OnUpdateMode(1);
    EXPECT_EQ(m_tree.m_nTreeUpdateMode, 1);
    EXPECT_EQ(m_tree.OnItemExpanding(hNode), 0);
    EXPECT_EQ(PumpMessages(), std::vector<UINT>{WM_TREE_EXPAND});
    EXPECT_EQ(m_tree.m_hExpandItem, hNode);
    EXPECT_EQ(m_tree.m_strNodePath[0], MoveText(0));
    EXPECT_EQ(m_tree.m_strNodePath[1], MoveText(1));
    EXPECT_EQ(m_tree.m_strNodePath[2], "");

    m_tree.OnItemExpanding(InsertLine(TREE_PATH_SIZE));
    EXPECT_TRUE(PumpMessages().empty());

    m_tree.OnUpdateMode(0);
    EXPECT_EQ(m_tree.m_nTreeUpdateMode, 0);
}

TEST_F(TreeViewTest, NothingIsPostedBeforeTheViewRegisters)
{
    m_tree.m_hViewWnd = nullptr;
    m_tree.OnUpdateMode(1);
    const HTREEITEM hNode = InsertLine(2);
    m_tree.OnRClick(hNode);
    m_tree.OnStartPosition();
    m_tree.OnItemExpanding(hNode);
    EXPECT_EQ(m_receiver.size(), 0u);
}

// The window hears of a batch of changes once, takes them, and hears nothing while redrawing is locked
// until the last unlock; show, hide and placing go to it, and the close box only hides.
TEST_F(TreeViewTest, WindowIsToldOncePerBatchAndNotWhileRedrawIsLocked)
{
    CFakeWindow window;
    m_tree.AttachWindow(&window);
    EXPECT_EQ(window.m_nNotices, 1) << "a new window reads the whole tree";
    CTreeChanges changes = m_tree.TakeChanges();
    EXPECT_EQ(changes.vecChildLists, std::vector<HTREEITEM>{TVI_ROOT});

    const HTREEITEM hItem = m_tree.InsertItem("歩77-76", TVI_ROOT);
    const HTREEITEM hChild = m_tree.InsertItem("D", hItem);
    m_tree.AppendItemText(hItem, " [12]");
    EXPECT_EQ(window.m_nNotices, 2);
    changes = m_tree.TakeChanges();
    std::sort(changes.vecChildLists.begin(), changes.vecChildLists.end());
    EXPECT_EQ(changes.vecChildLists, (std::vector<HTREEITEM>{hItem, TVI_ROOT}));
    EXPECT_EQ(changes.vecTexts, std::vector<HTREEITEM>{hItem});

    m_tree.LockRedraw();
    m_tree.LockRedraw();
    m_tree.AppendItemText(hChild, "x");
    m_tree.UnlockRedraw();
    EXPECT_EQ(window.m_nNotices, 2);
    m_tree.UnlockRedraw();
    EXPECT_EQ(window.m_nNotices, 3);
    m_tree.UnlockRedraw();  // one unlock too many does no harm
    changes = m_tree.TakeChanges();
    EXPECT_EQ(changes.vecTexts, std::vector<HTREEITEM>{hChild});
    m_tree.UnlockRedraw();
    EXPECT_EQ(window.m_nNotices, 3) << "nothing new to tell";

    m_tree.Show();
    EXPECT_EQ(m_tree.m_bVisible, 1);
    m_tree.MoveToX(1032);
    m_tree.SetSize(560, 968);
    m_tree.OnClose();
    EXPECT_EQ(m_tree.m_bVisible, 0);
    EXPECT_EQ(window.m_vecCalls, (std::vector<std::string>{"show", "x 1032", "size 560 968", "hide"}));

    m_tree.AttachWindow(nullptr);
    m_tree.InsertItem("飛28-26", TVI_ROOT);
    EXPECT_EQ(window.m_nNotices, 3);
}
