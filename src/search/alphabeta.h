// The node search of the normal search: AlphaBeta (one node: stop and time tests, repetition, hash
// probes, mate in one, horizon, mate probe, null move, generator set-up, move search, store), the move
// loop SearchMoves with its principal-variation scheme, the horizon decision and the leaf evaluation,
// and the split hook the node calls after its first move. The root normal search is
// CSearch::NormalSearch (search.h).
#pragma once
#include <cstdio>

#include "board/board.h"
#include "board/sst.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/tree_view.h"

class CSSTGen;

// A formatted log line of the normal search.
template <typename... Args>
void LogSearchf(COLORREF colour, int nLevel, const char* pFormat, Args... args)
{
    char line[512];
    std::snprintf(line, sizeof(line), pFormat, args...);
    OutputLog(line, colour, nLevel);
}

// The key of the position after a move (hash, hand pack and side to move; m_bOute 0), worked out before
// the move is made. The board is left as it was.
CBoardKey ChildKey(CBoard& board, const CSST& sst);
// Starts loading the normal-table and evaluation-cache cells of the position after a move, so that
// they arrive while the move is made. Changes nothing.
void PrefetchChild(CBoard& board, const CSST& sst);

// Makes a move with a fresh undo record; 1 when it captured a king (the board is then only fit for
// UnMove).
inline int MakeMove(CBoard& board, const CSST& sst, CBoardUndo& undo)
{
    PrefetchChild(board, sst);
    undo.ClearLog();
    board.SaveUndo(undo);
    return board.Move(sst, undo);
}

// One node of the normal search; the score from the first player's view, or one of the sentinels
// SCORE_STOPPED, SCORE_TIMEOUT, SCORE_ABORT, which every caller passes up unchanged. An aborted split
// point unwinds the same way: nothing partial is stored.
int AlphaBeta(CSearchThread* pThread, CBoard* pBoard, CSST* pLastSST, CSST* pPrevSST, int nAlphaScore, int nBetaScore,
              int nRestPoint, int nExtPoint, int nPly, CSSTKillerMoves* pKillers, CSST* pBest, HTREEITEM hTreeItem,
              int bPassPass, int bParentInCheck, int bMoverThreatened, int bThreat, int* pThreatOut, int bNoTree,
              int bFirstRootMove, int bPvNode, int bParentPv, int nEvalOffset);

// The move loop of a node: moves from the node's generator (pFirst first when given), full window for
// the first, null window for the rest with a re-search on improvement. Writes the best move and the
// window back on a normal exit; returns the best score, the bound at a cut-off, or a sentinel.
int SearchMoves(CSearchThread* pThread, CBoard* pBoard, int bSplitWork, int bAllMoves, CSSTGen* pGen, CSST* pFirst,
                CSST* pLastSST, int* pAlpha, int* pBeta, int nRestPoint, int nExtPoint, int nPly,
                CSSTKillerMoves* pKillers, int bFirstRootMove, int bPvNode, int* pThreat, int bThreatCheck,
                int bNoTree, int nMovesDone, HTREEITEM hTreeItem, int bDebug, int nBest, CSST* pBestMove,
                int nEvalOffset);

// The split hook (young brothers wait): called by AlphaBeta after its first move did not cut, with the
// hand-out block filled from the node (m_nFirstScore the first move's score, sstBest the best move so
// far, *pThreat the node's threat flag). It claims idle threads under the idle lock; when it gets none
// beyond the caller it returns 0 and the node searches the remaining moves itself. Otherwise it runs the
// split, merges the shares and returns 1 with the merged score (or a sentinel) in *pScore, the best move
// in *pBestMove and the threat flag in *pThreat (split-point code).
int TrySplit(CSearchThread* pThread, CBoard* pBoard, const CSplitWork& work, const CSST& sstBest, int* pThreat,
             int* pScore, CSST* pBestMove);

// The thread's record works for a split point that another thread has refuted: what it searches now is
// abandoned and stores nothing.
bool IsSplitAborted(const CSearchData* pData);
// The mate probe's depth limit and the static null-move margin (progress capped at 180).
int CalcMateProbeDepth(int nPly, int nRestPoint, int bPvNode, int bMoverThreatened);
int CalcNullMoveMargin(int nRestPoint, int nProgress);

// ---- Horizon and leaves (used by AlphaBeta; open for the tests).

// The horizon mode 0..9 of a level at a progress (levels 7 and up use 9 at progress 90 or less).
int GetHorizonMode(int nLevel, int nProgress);
// The extension unit v of a node (points), with the mode's cap for nodes below ply 1.
int CalcExtensionUnit(int nProgress, int nPly, int bPvNode, int bParentPv, int bFirstRootMove, int nMode);

// The horizon decision of a node: returns 1 when the node is a leaf; else 0 with nRestPoint and nExtPoint
// possibly moved (deficit into the account) and nExtUnit the unit for the generator (16 when none).
// bAnalyze: a move to analyse was given, which opens the extension budget at every level.
int CheckHorizon(CBoard* pBoard, const CSST* pLastSST, int& nRestPoint, int& nExtPoint, int& nExtUnit, int nPly,
                 int bInCheck, int bThreat, int bHashValid, int bPassPass, int bMoverThreatened, int bFirstRootMove,
                 int bPvNode, int bParentPv, int bAnalyze);

// The leaf evaluation (counts a leaf in the record) and the evaluation of a node whose moves were all cut.
int EvaluateLeaf(CSearchThread* pThread, CBoard* pBoard, int nPly, int nEvalOffset, int bThreat);
int EvaluateNoMove(CBoard* pBoard, int nEvalOffset, int bThreat);

// Counts a leaf at the ply in the thread's current record.
void CountLeaf(CSearchData* pData, int nPly);
