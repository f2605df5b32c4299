// The search-tree feed: the tree operations the searches write through, the notes of the mode
// "探索中に更新", and the two feed points of the mode "ハッシュから更新": the root level after a search and
// a level under an unfolded item.
#include "search/tree_feed.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "board/sst.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "search/sst_gen.h"

namespace {

constexpr int TREE_MODE_HASH = 1;
constexpr int EXPAND_EXT_UNIT = 50;

bool IsHashModeFeed()
{
    return IsTreeShown() && g_pDlgTreeView->m_nTreeUpdateMode == TREE_MODE_HASH && g_pEngineData != nullptr;
}

// The normal table's cell of the position into cell; false when it holds none.
bool ProbeNormal(const CBoard& board, CCacheCell& cell)
{
    cell = CCacheCell{};
    g_pEngineData->m_CacheNormal[board.m_nSide & 1].GetCopy(board, cell);
    return cell.IsUsed();
}

// Makes the move; false when the board refused it or the move took a king, which leaves no position.
bool MakeMove(CBoard& board, const CSST& sst)
{
    CBoardUndo undo;
    board.SaveUndo(undo);
    const int nKingTaken = board.Move(sst, undo);
    return !undo.m_bRejected && nKingTaken == 0;
}

// The cell of the position after the move, made on a copy of the board.
bool ProbeAfterMove(const CBoard& board, const CSST& sst, CCacheCell& cell)
{
    CBoard after = board;
    if (!MakeMove(after, sst)) {
        cell = CCacheCell{};
        return false;
    }
    return ProbeNormal(after, cell);
}

// Same kind, owner, origin, destination, status and promotion.
bool IsSameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nSrcPos == b.m_nSrcPos &&
           a.m_nAfterPos == b.m_nAfterPos && a.m_nStatus == b.m_nStatus && a.m_bAfterNari == b.m_bAfterNari;
}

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

void CSearch::FillTreeRoot(const CSST& mark)
{
    if (!IsHashModeFeed())
        return;
    CBoard board = g_pEngineData->m_Board;
    const int side = board.m_nSide & 1;

    // The root moves in ordering-value order, with their evaluation gains; in check only the evasions.
    CSST moves[SST_LIST_MAX];
    CSSTBase list(moves, SST_LIST_MAX);
    list.GenAll(board, side, 0, 0);
    COrderingAnalysis analysis;
    analysis.Reset(0, 0);
    board.Analyze(&analysis.m_Analysis, g_pEngineData->m_pForm[side ^ 1]);
    for (int i = 0; i < list.m_nSize; i++)
        list[i].CalcScore(board, nullptr, nullptr, g_pEngineData->m_pForm[side], &analysis, nullptr, 0, 1, 1000, 0);
    list.AddEvalGain(board, g_pEngineData->m_pForm[0], g_pEngineData->m_pForm[1]);
    list.Sort();
    if (board.IsOute(side ^ 1)) {
        list.MarkLegal(board, 0);
        list.RemoveByScore(0);
    }

    // A move whose reply position has a hash cell shows its score and gets the "D" child that lets it
    // be unfolded.
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& sst = list[i];
        std::string text;
        sst.GetString(text, 1);
        CCacheCell cell;
        const bool bCell = ProbeAfterMove(board, sst, cell);
        if (bCell)
            text += Format(" [%d]", cell.m_nScore);
        if (IsSameMove(sst, mark))
            text += " ★";
        const HTREEITEM hItem = TreeInsertItem(text, TVI_ROOT);
        if (bCell)
            TreeInsertItem("D", hItem);
    }
}

void CSearch::ExpandTreeItem()
{
    if (!IsHashModeFeed())
        return;
    const DlgTreeView& tree = *g_pDlgTreeView;
    const HTREEITEM hExpand = tree.m_hExpandItem;
    TreeDeleteChildren(hExpand);

    // The node's position: the path replayed from the root, never beyond the path's entries. A path
    // that does not replay names no position, and the node is left empty.
    CBoard board = g_pEngineData->m_Board;
    CSST path[TREE_PATH_SIZE];
    int n = 0;
    for (; n < TREE_PATH_SIZE && !tree.m_strNodePath[n].empty(); n++) {
        if (!path[n].SetFromString(tree.m_strNodePath[n], board) || !MakeMove(board, path[n]))
            return;
    }

    CCacheCell cell;
    const bool bCell = ProbeNormal(board, cell);
    CSST hashMove;
    hashMove.Clear();
    if (bCell)
        CCacheCell::GetSST(&cell, hashMove, board);
    int nRestPoint = 0;
    int nExtPoint = 0;
    CalcTreeExpandPoints(g_pEngineData->m_nLevel, n, bCell ? cell.m_nDepth : -1, nRestPoint, nExtPoint);

    const int side = board.m_nSide & 1;
    auto pGen = std::make_unique<CSSTGen>();
    pGen->Set(&board, board.IsOute(side ^ 1), n, nRestPoint, nExtPoint, EXPAND_EXT_UNIT,
              n > 0 ? &path[n - 1] : nullptr, nullptr, &cell, nullptr, g_pEngineData->m_pForm[0],
              g_pEngineData->m_pForm[1], nullptr, nullptr, 0, 0, 0, 0, 0, -1, 0);
    CSST sst;
    while (pGen->Next(&board, sst)) {
        std::string text;
        sst.GetString(text);
        text.erase(text.find_last_not_of(' ') + 1);
        text += Format(" [%d, %d, %d]", sst.m_nGenPhase, sst.m_nScore, sst.m_nDeductPoint);
        CCacheCell child;
        const bool bChildCell = ProbeAfterMove(board, sst, child);
        if (bChildCell)
            text += Format("[%d, %d, %d, D:%d]", child.m_nScore, child.m_nDepth, BoundBits(child), child.m_nDepth);
        if (bCell && IsSameMove(sst, hashMove))
            text += " ★";
        const HTREEITEM hItem = TreeInsertItem(text, hExpand);
        if (bChildCell)
            TreeInsertItem("D", hItem);
    }
}
