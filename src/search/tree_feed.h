// The search-tree feed's operations on the search-tree window (g_pDlgTreeView), for the node search, the
// root search and the feed points CSearch::FillTreeRoot and CSearch::ExpandTreeItem. Each operation does
// nothing while the window is hidden or absent, and those that give an item then give none.
#pragma once
#include <string>

#include "shared/tree_view.h"

class CSST;
struct CCacheCell;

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

// ---- The notes of the mode "探索中に更新": the node search and the move loop write them on a node's item
// (the item its parent made for the move that led to it) while the feed is on.
// The feed is on: the window shown, the iteration recorded (m_bTreeRecord) and not in a null-move search.
bool IsTreeFeedOn(int bTreeRecord, int bNoTree);
void TreeNoteNodeEntry(HTREEITEM hItem, int nRestPoint, int nExtPoint);
void TreeNoteMateTable(HTREEITEM hItem);
// A normal-table cell that passed the depth test, with its score made relative to the root.
void TreeNoteHashCell(HTREEITEM hItem, const CCacheCell& cell, int nScoreFromRoot);
// The mate probe: a mate with the text of its line, no mate, or not run though considered.
void TreeNoteMate(HTREEITEM hItem, int nScore, double dLikelihood, double dThreshold, int nDepthLimit,
                  const std::string& lineText);
void TreeNoteNoMate(HTREEITEM hItem, double dLikelihood, double dThreshold, int nDepthLimit);
void TreeNoteMateNotRun(HTREEITEM hItem, double dLikelihood, double dThreshold);
void TreeNoteThreat(HTREEITEM hItem);
void TreeNoteEvasionList(HTREEITEM hItem, int nMoves);
void TreeNoteSplit(HTREEITEM hItem);
// After the move search: the star on the child whose text begins with the best move's text.
void TreeMarkBest(HTREEITEM hItem, const CSST& best);
// The move loop: a child item for the move (its text with score and deduction, the mover's mark, its
// generator phase and the index of the thread's search-node record), then the notes on that child.
HTREEITEM TreeAddMove(HTREEITEM hItem, const CSST& sst, int nDataIndex);
void TreeNoteMade(HTREEITEM hMove, int nEval, int nAlpha, int nBeta);
// Before a re-search: the move's subtree so far is dropped.
void TreeNoteReSearch(HTREEITEM hMove, int nDeductPoint, int nScore);
void TreeNoteScore(HTREEITEM hMove, int nScore);
void TreeNoteCut(HTREEITEM hMove);
