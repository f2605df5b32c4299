#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "search/tree_feed.h"
#include "search_fixture.h"

namespace {

// The controller fixture with a shown search-tree window in hash mode ("ハッシュから更新") and empty
// normal tables, into which the tests write the cells they need.
class TreeFeedTest : public CSearchFixture {
protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        for (CCache& cache : Engine().m_CacheNormal)
            cache.Clear();
        Engine().m_nLevel = 20;
        Engine().m_pForm[0] = Engine().m_pForm[1] = nullptr;
        g_pDlgTreeView = &m_tree;
        m_tree.Show();
        m_tree.OnUpdateMode(1);
    }
    void TearDown() override
    {
        g_pDlgTreeView = nullptr;
        CSearchFixture::TearDown();
    }

    // A move of the board from its text as the tree shows it.
    static CSST MoveOn(const CBoard& board, const char* pText)
    {
        CSST sst;
        EXPECT_EQ(sst.SetFromString(pText, board), 1) << pText;
        return sst;
    }
    // The root position after the moves.
    static CBoard After(std::initializer_list<const char*> moves)
    {
        CBoard board = Engine().m_Board;
        for (const char* pText : moves) {
            CBoardUndo undo;
            board.SaveUndo(undo);
            board.Move(MoveOn(board, pText), undo);
            EXPECT_FALSE(undo.m_bRejected) << pText;
        }
        return board;
    }
    // A normal-table cell for the position, with its best move when one is named.
    static void StoreCell(const CBoard& board, int nDepth, int nScore, const char* pMove = nullptr)
    {
        CCacheCell cell{};
        cell.m_nHash = board.m_nHash;
        cell.MochigomaPack = board.MochigomaPack;
        cell.m_nScore = static_cast<std::int16_t>(nScore);
        cell.m_nDepth = static_cast<std::uint8_t>(nDepth);
        const CSST sst = pMove ? MoveOn(board, pMove) : CSST{};
        cell.SetMove(pMove ? &sst : nullptr);
        cell.m_nFlags |= CACHE_USED | CACHE_LOWER | (board.m_nSide ? CACHE_SIDE : 0);
        Engine().m_CacheNormal[board.m_nSide & 1].Set(board, cell);
    }
    // The move part of an item's text: up to its first blank.
    static std::string MovePart(const std::string& text) { return text.substr(0, text.find(' ')); }
    HTREEITEM RootItem(const char* pMove) const
    {
        for (const CTreeItemInfo& item : m_tree.GetChildItems(TVI_ROOT))
            if (MovePart(item.strText) == pMove)
                return item.hItem;
        return nullptr;
    }
    int CountStars(HTREEITEM hParent) const
    {
        int n = 0;
        for (const CTreeItemInfo& item : m_tree.GetChildItems(hParent))
            n += item.strText.find("★") != std::string::npos;
        return n;
    }

    DlgTreeView m_tree;
};

}  // namespace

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
    EXPECT_FALSE(IsTreeFeedOn(1, 0));
    EXPECT_EQ(TreeInsertItem("歩26-27", TVI_ROOT), nullptr);
    EXPECT_EQ(TreeFindChild("歩76-77", TVI_ROOT), nullptr);
    TreeAppendText(hShown, " S:1");
    TreeNoteCut(hShown);
    TreeDeleteChildren(TVI_ROOT);
    TreeDeleteItem(hShown);
    TreeUnlockRedraw();
    EXPECT_EQ(tree.GetItemCount(), 1);
    EXPECT_EQ(tree.GetItemText(hShown), "歩76-77");

    tree.Show();
    EXPECT_TRUE(IsTreeFeedOn(1, 0));
    EXPECT_FALSE(IsTreeFeedOn(0, 0)) << "not the recorded iteration";
    EXPECT_FALSE(IsTreeFeedOn(1, 1)) << "inside a null-move search";

    g_pDlgTreeView = nullptr;
    EXPECT_FALSE(IsTreeShown());
    EXPECT_EQ(TreeInsertItem("歩26-27", TVI_ROOT), nullptr);
}

// The notes of the mode "探索中に更新", each appended to the item it is written on.
TEST_F(TreeFeedTest, SearchNotesAreAppendedToTheirItems)
{
    CCacheCell cell{};
    cell.m_nDepth = 48;
    cell.m_nRepLevel = 3;
    cell.m_nFlags = CACHE_USED | CACHE_UPPER | CACHE_SIDE;
    struct Case {
        const char* pExpected;
        std::function<void(HTREEITEM)> write;
    };
    const Case cases[] = {
        {" R:64 E:20 ", [](HTREEITEM h) { TreeNoteNodeEntry(h, 64, 20); }},
        {" [詰ハ]", [](HTREEITEM h) { TreeNoteMateTable(h); }},
        {" [R:48 L:3 F:4 S:-120]", [&](HTREEITEM h) { TreeNoteHashCell(h, cell, -120); }},
        {" [詰:29995 TS:41 TH:30 CN:7] 金52-53 ", [](HTREEITEM h) { TreeNoteMate(h, 29995, 40.6, 30.2, 7, "金52-53 "); }},
        {" [不詰 TS:12 TH:30 CN:5] ", [](HTREEITEM h) { TreeNoteNoMate(h, 12.4, 30, 5); }},
        {" [不呼詰 TS:3 TH:30] ", [](HTREEITEM h) { TreeNoteMateNotRun(h, 2.6, 30); }},
        {" [詰めろ] ", [](HTREEITEM h) { TreeNoteThreat(h); }},
        {" [指リ(4)] ", [](HTREEITEM h) { TreeNoteEvasionList(h, 4); }},
        {" [MT] ", [](HTREEITEM h) { TreeNoteSplit(h); }},
        {" S:-35 α:-100 β:-99", [](HTREEITEM h) { TreeNoteMade(h, -35, -100, -99); }},
        {" S:  7", [](HTREEITEM h) { TreeNoteScore(h, 7); }},
        {" CUT", [](HTREEITEM h) { TreeNoteCut(h); }},
    };
    for (const Case& c : cases) {
        const HTREEITEM hItem = m_tree.InsertItem("歩76-77", TVI_ROOT);
        c.write(hItem);
        EXPECT_EQ(m_tree.GetItemText(hItem), std::string("歩76-77") + c.pExpected);
    }

    // The move loop's child items, the star on the best move (not on its promoting twin) and the re-search
    // that drops what the first search of a move wrote under it.
    CBoard board;
    ASSERT_EQ(board.InitSFEN("sfen 4k4/9/9/2P6/9/9/9/9/4K4 b - 1"), 1);
    const HTREEITEM hNode = m_tree.InsertItem("歩73-74", TVI_ROOT);
    CSST promote = MoveOn(board, "歩73-74成");
    promote.m_nScore = 120;
    promote.m_nDeductPoint = 16;
    promote.m_nGenPhase = 3;
    CSST plain = MoveOn(board, "歩73-74");
    plain.m_nScore = -5;
    plain.m_nDeductPoint = 40;
    plain.m_nGenPhase = 12;
    const HTREEITEM hPromote = TreeAddMove(hNode, promote, 2);
    const HTREEITEM hPlain = TreeAddMove(hNode, plain, 0);
    std::string text;
    plain.GetString(text, 1, 1);
    EXPECT_EQ(m_tree.GetItemText(hPlain), text + " ▲ 指フェ:12 MT:0 ");
    promote.GetString(text, 1, 1);
    EXPECT_EQ(m_tree.GetItemText(hPromote), text + " ▲ 指フェ: 3 MT:2 ");
    TreeMarkBest(hNode, plain);
    EXPECT_EQ(m_tree.GetItemText(hPlain).find("★"), m_tree.GetItemText(hPlain).size() - std::string("★").size());
    EXPECT_EQ(m_tree.GetItemText(hPromote).find("★"), std::string::npos);

    m_tree.InsertItem("D", hPlain);
    TreeNoteReSearch(hPlain, 24, -31);
    EXPECT_TRUE(m_tree.GetChildItems(hPlain).empty());
    EXPECT_NE(m_tree.GetItemText(hPlain).find(" ★ 再[ 24]-31"), std::string::npos);
    const CSST reply = MoveOn(After({"歩76-77"}), "歩34-33");
    reply.GetString(text, 1, 1);
    EXPECT_EQ(m_tree.GetItemText(TreeAddMove(hNode, reply, 1)), text + " ▽ 指フェ: 0 MT:1 ");
}

// The hash-mode points write nothing while the window is hidden, in either mode, nor in mode 0.
TEST_F(TreeFeedTest, HashModePointsWriteNothingWhileHiddenOrInMode0)
{
    const HTREEITEM hShown = m_tree.InsertItem("歩76-77", TVI_ROOT);
    m_tree.InsertItem("D", hShown);
    m_tree.m_hExpandItem = hShown;
    m_tree.m_strNodePath[0] = "歩76-77";
    m_tree.m_strNodePath[1].clear();
    StoreCell(After({"歩76-77"}), 40, 35, "歩34-33");
    for (const bool bShown : {false, true}) {
        for (const int nMode : {0, 1}) {
            if (bShown && nMode == 1)
                continue;
            bShown ? m_tree.Show() : m_tree.Hide();
            m_tree.OnUpdateMode(nMode);
            m_pSearch->FillTreeRoot(CSST{});
            m_pSearch->ExpandTreeItem();
            EXPECT_EQ(m_tree.GetItemCount(), 2) << bShown << nMode;
        }
    }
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

// The root level: every move of the even game, best ordering value first; a move whose reply position
// has a cell shows the cell's score and can be unfolded ("D"), the others neither; the marked move
// carries the star.
TEST_F(TreeFeedTest, RootLevelListsTheMovesInOrderWithTheirCells)
{
    StoreCell(After({"歩76-77"}), 40, 35);
    StoreCell(After({"歩26-27"}), 40, -12);
    const CBoard& root = Engine().m_Board;
    m_pSearch->FillTreeRoot(MoveOn(root, "歩26-27"));

    const std::vector<CTreeItemInfo> vecItems = m_tree.GetChildItems(TVI_ROOT);
    ASSERT_EQ(vecItems.size(), 30u);
    int nPrevScore = 30000;
    for (const CTreeItemInfo& item : vecItems) {
        SCOPED_TRACE(item.strText);
        const std::string move = MovePart(item.strText);
        CSST sst = MoveOn(root, move.c_str());
        std::string expected;
        sst.m_nScore = static_cast<std::int16_t>(std::stoi(item.strText.substr(item.strText.find(" ,") + 2)));
        sst.GetString(expected, 1);
        EXPECT_EQ(item.strText.compare(0, expected.size(), expected), 0) << "the move text with its score first";
        EXPECT_LE(sst.m_nScore, nPrevScore) << "highest ordering value first";
        nPrevScore = sst.m_nScore;

        const std::vector<CTreeItemInfo> vecChildren = m_tree.GetChildItems(item.hItem);
        if (move == "歩76-77" || move == "歩26-27") {
            EXPECT_NE(item.strText.find(move == "歩76-77" ? " [35]" : " [-12]"), std::string::npos);
            ASSERT_EQ(vecChildren.size(), 1u);
            EXPECT_EQ(vecChildren[0].strText, "D");
        } else {
            EXPECT_EQ(item.strText.find(" ["), std::string::npos);
            EXPECT_TRUE(vecChildren.empty());
        }
        EXPECT_EQ(item.strText.find("★") != std::string::npos, move == "歩26-27");
    }
}

// In check only the evasions are listed.
TEST_F(TreeFeedTest, RootLevelInCheckKeepsOnlyTheEvasions)
{
    ASSERT_EQ(Engine().m_Board.InitSFEN("sfen 4k4/9/9/9/9/9/9/4r4/4K4 b - 1"), 1);
    m_pSearch->FillTreeRoot(CSST{});
    std::set<std::string> moves;
    for (const CTreeItemInfo& item : m_tree.GetChildItems(TVI_ROOT))
        moves.insert(MovePart(item.strText));
    EXPECT_EQ(moves, (std::set<std::string>{"玉58-59", "玉49-59", "玉69-59"}));
}

// Unfolding a root move: the placeholder gives way to the node's moves from the generator, each with
// its phase, ordering value and depth cost; the node's hash move first and starred; a reply whose
// position has a cell shows the cell and gets its own placeholder.
TEST_F(TreeFeedTest, ExpansionListsTheNodesMovesWithTheHashMoveStarred)
{
    StoreCell(After({"歩76-77"}), 100, 20, "歩34-33");
    StoreCell(After({"歩76-77", "歩34-33"}), 60, -7);
    m_pSearch->FillTreeRoot(CSST{});
    const HTREEITEM hNode = RootItem("歩76-77");
    ASSERT_NE(hNode, nullptr);
    m_tree.OnItemExpanding(hNode);
    ASSERT_EQ(m_tree.m_hExpandItem, hNode);

    m_pSearch->ExpandTreeItem();

    const std::vector<CTreeItemInfo> vecChildren = m_tree.GetChildItems(hNode);
    ASSERT_GT(vecChildren.size(), 1u);
    const CBoard node = After({"歩76-77"});
    for (const CTreeItemInfo& child : vecChildren) {
        SCOPED_TRACE(child.strText);
        MoveOn(node, MovePart(child.strText).c_str());  // a move of the node, its padding removed
        int nPhase = -1, nScore = 0, nDeduct = -1;
        ASSERT_EQ(std::sscanf(child.strText.c_str() + MovePart(child.strText).size(), " [%d, %d, %d]", &nPhase,
                              &nScore, &nDeduct),
                  3);
    }
    const CTreeItemInfo& first = vecChildren[0];
    EXPECT_EQ(MovePart(first.strText), "歩34-33");
    EXPECT_NE(first.strText.find("][-7, 60, 2, D:60] ★"), std::string::npos);
    ASSERT_EQ(m_tree.GetChildItems(first.hItem).size(), 1u);
    EXPECT_EQ(CountStars(hNode), 1);
    for (std::size_t i = 1; i < vecChildren.size(); i++)
        EXPECT_TRUE(m_tree.GetChildItems(vecChildren[i].hItem).empty());
}

// A path of all 64 entries is replayed in full and no further: after 64 king moves the even position is
// back with the first player to move, whose cell names the hash move.
TEST_F(TreeFeedTest, ExpansionReplaysAFullPathAndNoFurther)
{
    StoreCell(Engine().m_Board, 200, 0, "歩76-77");
    const char* const cycle[4] = {"玉58-59", "玉52-51", "玉59-58", "玉51-52"};
    for (int i = 0; i < TREE_PATH_SIZE; i++)
        m_tree.m_strNodePath[i] = cycle[i % 4];
    const HTREEITEM hNode = m_tree.InsertItem("玉51-52", TVI_ROOT);
    m_tree.m_hExpandItem = hNode;

    m_pSearch->ExpandTreeItem();

    const std::vector<CTreeItemInfo> vecChildren = m_tree.GetChildItems(hNode);
    ASSERT_FALSE(vecChildren.empty());
    EXPECT_EQ(MovePart(vecChildren[0].strText), "歩76-77");
    EXPECT_EQ(CountStars(hNode), 1);
}

// A path that does not replay names no position: the node loses its placeholder and gets nothing.
TEST_F(TreeFeedTest, ExpansionOfAPathThatDoesNotReplayLeavesTheNodeEmpty)
{
    const HTREEITEM hNode = m_tree.InsertItem("歩76-77", TVI_ROOT);
    m_tree.InsertItem("D", hNode);
    m_tree.m_strNodePath[0] = "歩76-77";
    m_tree.m_strNodePath[1] = "飛28-88";
    m_tree.m_strNodePath[2].clear();
    m_tree.m_hExpandItem = hNode;

    m_pSearch->ExpandTreeItem();

    EXPECT_TRUE(m_tree.GetChildItems(hNode).empty());
}
