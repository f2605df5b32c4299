// The search-tree feed: the tree operations the searches write through, and the depth points of the
// hash mode's expansion.
#include "search/tree_feed.h"

#include <algorithm>

bool IsTreeShown()
{
    return g_pDlgTreeView != nullptr && g_pDlgTreeView->m_bVisible;
}

HTREEITEM TreeInsertItem(const std::string& text, HTREEITEM hParent)
{
    return IsTreeShown() ? g_pDlgTreeView->InsertItem(text, hParent) : nullptr;
}

void TreeAppendText(HTREEITEM hItem, const std::string& text)
{
    if (IsTreeShown())
        g_pDlgTreeView->AppendItemText(hItem, text);
}

void TreeDeleteItem(HTREEITEM hItem)
{
    if (IsTreeShown())
        g_pDlgTreeView->DeleteItem(hItem);
}

void TreeDeleteChildren(HTREEITEM hItem)
{
    if (IsTreeShown())
        g_pDlgTreeView->DeleteChildren(hItem);
}

HTREEITEM TreeFindChild(const std::string& text, HTREEITEM hParent)
{
    return IsTreeShown() ? g_pDlgTreeView->FindChild(text, hParent) : nullptr;
}

void TreeLockRedraw()
{
    if (g_pDlgTreeView != nullptr)
        g_pDlgTreeView->LockRedraw();
}

void TreeUnlockRedraw()
{
    if (g_pDlgTreeView != nullptr)
        g_pDlgTreeView->UnlockRedraw();
}

void CalcTreeExpandPoints(int nLevel, int nMoves, int nCellDepth, int& nRestPoint, int& nExtPoint)
{
    nRestPoint = nCellDepth >= 0 ? nCellDepth : std::max(0, nLevel * 16 - 20 * nMoves);
    nExtPoint = std::max(0, 20 * nMoves - 16 * nLevel);
}
