// The search-tree feed's operations on the search-tree window (g_pDlgTreeView), for the node search, the
// root search and the feed points CSearch::FillTreeRoot and CSearch::ExpandTreeItem. Each operation does
// nothing while the window is hidden or absent, and those that give an item then give none.
#pragma once
#include <string>

#include "shared/tree_view.h"

bool IsTreeShown();
// A child with the text as the last child of the parent (TVI_ROOT: the root level).
HTREEITEM TreeInsertItem(const std::string& text, HTREEITEM hParent);
// The item's text followed by the given text.
void TreeAppendText(HTREEITEM hItem, const std::string& text);
void TreeDeleteItem(HTREEITEM hItem);
void TreeDeleteChildren(HTREEITEM hItem);
// The first child of the parent whose text begins with the given text.
HTREEITEM TreeFindChild(const std::string& text, HTREEITEM hParent);
// The window's redrawing locked and unlocked (the search thread holds it for a whole search). These two
// work while the window is hidden as well, so that a window shown or hidden in between is never left
// locked.
void TreeLockRedraw();
void TreeUnlockRedraw();

// The depth points with which the hash-mode expansion prepares the generator of a node nMoves moves below
// the root at the level: the rest points are the node's hash cell's depth (nCellDepth, -1 without a valid
// cell), else max(0, 16 nLevel - 20 nMoves); the extension account is 20 nMoves - 16 nLevel, at least 0.
void CalcTreeExpandPoints(int nLevel, int nMoves, int nCellDepth, int& nRestPoint, int& nExtPoint);
