// The search-tree feed: the tree operations the searches write through, the notes of the mode
// "探索中に更新", and the depth points of the hash mode's expansion.
#include "search/tree_feed.h"

#include <algorithm>
#include <cstdio>

#include "board/sst.h"
#include "search/cache.h"

namespace {

template <typename... TArgs>
std::string Format(const char* pFormat, TArgs... args)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, pFormat, args...);
    return buf;
}

int BoundBits(const CCacheCell& cell)
{
    return cell.m_nFlags & (CACHE_LOWER | CACHE_UPPER);
}

}  // namespace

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

bool IsTreeFeedOn(int bTreeRecord, int bNoTree)
{
    return IsTreeShown() && bTreeRecord != 0 && bNoTree == 0;
}

void TreeNoteNodeEntry(HTREEITEM hItem, int nRestPoint, int nExtPoint)
{
    TreeAppendText(hItem, Format(" R:%d E:%d ", nRestPoint, nExtPoint));
}

void TreeNoteMateTable(HTREEITEM hItem)
{
    TreeAppendText(hItem, " [詰ハ]");
}

void TreeNoteHashCell(HTREEITEM hItem, const CCacheCell& cell, int nScoreFromRoot)
{
    TreeAppendText(hItem, Format(" [R:%d L:%d F:%d S:%d]", cell.m_nDepth, cell.m_nRepLevel, BoundBits(cell),
                                 nScoreFromRoot));
}

void TreeNoteMate(HTREEITEM hItem, int nScore, double dLikelihood, double dThreshold, int nDepthLimit,
                  const std::string& lineText)
{
    TreeAppendText(hItem, Format(" [詰:%d TS:%.0f TH:%.0f CN:%d] ", nScore, dLikelihood, dThreshold, nDepthLimit) +
                              lineText);
}

void TreeNoteNoMate(HTREEITEM hItem, double dLikelihood, double dThreshold, int nDepthLimit)
{
    TreeAppendText(hItem, Format(" [不詰 TS:%.0f TH:%.0f CN:%d] ", dLikelihood, dThreshold, nDepthLimit));
}

void TreeNoteMateNotRun(HTREEITEM hItem, double dLikelihood, double dThreshold)
{
    TreeAppendText(hItem, Format(" [不呼詰 TS:%.0f TH:%.0f] ", dLikelihood, dThreshold));
}

void TreeNoteThreat(HTREEITEM hItem)
{
    TreeAppendText(hItem, " [詰めろ] ");
}

void TreeNoteEvasionList(HTREEITEM hItem, int nMoves)
{
    TreeAppendText(hItem, Format(" [指リ(%d)] ", nMoves));
}

void TreeNoteSplit(HTREEITEM hItem)
{
    TreeAppendText(hItem, " [MT] ");
}

void TreeMarkBest(HTREEITEM hItem, const CSST& best)
{
    // The padded move text, so that a move is not taken for its promoting twin.
    std::string text;
    best.GetString(text);
    TreeAppendText(TreeFindChild(text, hItem), " ★");
}

HTREEITEM TreeAddMove(HTREEITEM hItem, const CSST& sst, int nDataIndex)
{
    std::string text;
    sst.GetString(text, 1, 1);
    text += sst.m_nSrcOwner == 0 ? " ▲" : " ▽";
    text += Format(" 指フェ:%2d MT:%d ", sst.m_nGenPhase, nDataIndex);
    return TreeInsertItem(text, hItem);
}

void TreeNoteMade(HTREEITEM hMove, int nEval, int nAlpha, int nBeta)
{
    TreeAppendText(hMove, Format(" S:%d α:%d β:%d", nEval, nAlpha, nBeta));
}

void TreeNoteReSearch(HTREEITEM hMove, int nDeductPoint, int nScore)
{
    TreeDeleteChildren(hMove);
    TreeAppendText(hMove, Format(" 再[%3d]%3d", nDeductPoint, nScore));
}

void TreeNoteScore(HTREEITEM hMove, int nScore)
{
    TreeAppendText(hMove, Format(" S:%3d", nScore));
}

void TreeNoteCut(HTREEITEM hMove)
{
    TreeAppendText(hMove, " CUT");
}
