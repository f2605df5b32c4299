#include <gtest/gtest.h>

#include "search/tree_feed.h"

// With the window hidden or absent the feed writes nothing; the redraw lock stays balanced whatever the
// window did meanwhile.
TEST(TreeFeedOperationsTest, NothingIsWrittenWhileHidden)
{
    DlgTreeView tree;
    g_pDlgTreeView = &tree;
    tree.Show();
    const HTREEITEM hShown = TreeInsertItem("歩76-77", TVI_ROOT);
    ASSERT_NE(hShown, nullptr);
    EXPECT_EQ(TreeFindChild("歩76", TVI_ROOT), hShown);
    TreeLockRedraw();
    tree.Hide();
    EXPECT_FALSE(IsTreeShown());
    EXPECT_EQ(TreeInsertItem("歩26-27", TVI_ROOT), nullptr);
    EXPECT_EQ(TreeFindChild("歩76-77", TVI_ROOT), nullptr);
    TreeAppendText(hShown, " S:1");
    TreeDeleteChildren(TVI_ROOT);
    TreeDeleteItem(hShown);
    TreeUnlockRedraw();
    EXPECT_EQ(tree.GetItemCount(), 1);
    EXPECT_EQ(tree.GetItemText(hShown), "歩76-77");

    g_pDlgTreeView = nullptr;
    EXPECT_FALSE(IsTreeShown());
    EXPECT_EQ(TreeInsertItem("歩26-27", TVI_ROOT), nullptr);
}

TEST(CalcTreeExpandPointsTest, RestFromTheCellOrTheLevelAndTheExtensionAccount)
{
    struct Case {
        int nLevel, nMoves, nCellDepth, nRest, nExt;
    };
    const Case cases[] = {
        {20, 3, -1, 260, 0},   // 320 - 60
        {2, 4, -1, 0, 48},     // 32 - 80 is below 0; 80 - 32
        {20, 3, 37, 37, 0},    // a valid cell gives its depth
        {2, 4, 0, 0, 48},      // also a cell of depth 0
        {45, 0, -1, 720, 0},   // LEVEL_BASE at the root
        {1, 64, 200, 200, 1264},
    };
    for (const Case& c : cases) {
        int nRest = -1;
        int nExt = -1;
        CalcTreeExpandPoints(c.nLevel, c.nMoves, c.nCellDepth, nRest, nExt);
        EXPECT_EQ(nRest, c.nRest) << c.nLevel << " " << c.nMoves << " " << c.nCellDepth;
        EXPECT_EQ(nExt, c.nExt) << c.nLevel << " " << c.nMoves << " " << c.nCellDepth;
    }
}
