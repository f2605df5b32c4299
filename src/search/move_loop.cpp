// The move loop of a node of the normal search with its principal-variation scheme: the first move with
// the full window, the rest with a null window and a re-search when one improves the bound; the best
// score and move, the window narrowed, a cut-off that also stops the other threads of a split point.
#include <atomic>
#include <cstdio>
#include <string>

#include "search/alphabeta.h"
#include "search/engine_data.h"
#include "search/sst_gen.h"
#include "search/tree_feed.h"
#include "shared/info_window.h"

namespace {

bool IsUnscoredPass(const CSST* pSST)
{
    return pSST != nullptr && pSST->m_nStatus == SST_PASS && pSST->m_nScore == SST_NO_SCORE;
}

// The same move of the same position: the fields a hash cell keeps of it.
bool IsSameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcOwner == b.m_nSrcOwner && a.m_nStatus == b.m_nStatus && a.m_nSrcKind == b.m_nSrcKind &&
           a.m_nSrcPos == b.m_nSrcPos && a.m_nAfterPos == b.m_nAfterPos && a.m_bSrcNari == b.m_bSrcNari &&
           a.m_bAfterNari == b.m_bAfterNari;
}

int IsMoverInCheck(const CBoard& board)
{
    const int side = board.m_nSide;
    const int king = board.m_nOuIndex[side];
    return king != NO_INDEX && board.m_pKiki[side ^ 1][board.m_Koma[king].m_nPos] != 0;
}

}  // namespace

int SearchMoves(CSearchThread* pThread, CBoard* pBoard, int bSplitWork, int bAllMoves, CSSTGen* pGen, CSST* pFirst,
                CSST* pLastSST, int* pAlpha, int* pBeta, int nRestPoint, int nExtPoint, int nPly,
                CSSTKillerMoves* pKillers, int bFirstRootMove, int bPvNode, int* pThreat, int bThreatCheck,
                int bNoTree, int nMovesDone, HTREEITEM hTreeItem, int bDebug, int nBest, CSST* pBestMove,
                int nEvalOffset)
{
    CSearch& search = *pThread->m_pSearch;
    CSearchData* pData = pThread->m_pSearchData;
    CBoard& board = *pBoard;
    const int side = board.m_nSide;
    const int bInCheck = IsMoverInCheck(board);
    const bool bFeed = IsTreeFeedOn(search.m_bTreeRecord, bNoTree);
    int alpha = *pAlpha;
    int beta = *pBeta;

    CSST move;
    if (pFirst != nullptr)
        move = *pFirst;
    else if (!pGen->Next(pBoard, move))
        move.Clear();
    // The best move starts as the node's first move (the caller's). The generator's moves are only
    // pseudo-legal: when that first move turns out to leave the mover's king en prise it is dropped, and
    // the next legal move searched takes its place, so the node never stores or reports an illegal move.
    CSST best = *pBestMove;
    bool bBestDropped = false;
    CSST childBest;
    CBoardUndo undo;
    int nMade = 0;
    bool bCut = false;

    while (move.IsMove() && !IsSplitAborted(pData)) {
        const int bPassPass = IsUnscoredPass(&move) && IsUnscoredPass(pLastSST) ? 1 : 0;
        const int bChildPv = bPvNode && move.m_nScore == SST_NO_SCORE ? 1 : 0;
        childBest.Clear();
        HTREEITEM hMove = bFeed ? TreeAddMove(hTreeItem, move, pData->m_nIndex) : nullptr;
        if (bDebug) {
            char line[64];
            std::snprintf(line, sizeof(line), " 指し手フェーズ：[%2d] ", move.m_nGenPhase);
            std::string text;
            move.GetString(text, 1);
            OutputLog(line + text + "    ", 0x000000, 0);
        }

        MakeMove(board, move, undo);
        // The child's normal-table cell starts loading now, before the legality test and the call.
        g_pEngineData->m_CacheNormal[board.m_nSide].Prefetch(board);
        nMade++;
        int score;
        const bool bLegal = !board.IsOute(board.m_nSide);
        if (!bLegal) {
            // The mover left its king en prise: lost, not searched.
            CSearchData::AddLeaves(pData->m_nLeaf, 1);
            pData->m_nLeafPlySum += nPly + 1;
            score = side == 0 ? -SCORE_MATE : SCORE_MATE;
            if (best.IsMove() && IsSameMove(best, move)) {
                best.Clear();
                bBestDropped = true;
            }
        } else {
            int a, b, bNoReSearch;
            if (nMovesDone > 0 && nRestPoint > 0) {
                a = side == 0 ? alpha : beta - 1;
                b = side == 0 ? alpha + 1 : beta;
                bNoReSearch = 0;
            } else {
                a = alpha;
                b = beta;
                const bool bNotDeeper = move.m_nDeductPoint <= best.m_nDeductPoint;
                if (bChildPv)
                    bNoReSearch = bNotDeeper && move.m_nDeductPoint <= 16;
                else
                    bNoReSearch = bNotDeeper && !(bPvNode && nMovesDone == 0 && nExtPoint < 16);
            }
            int nThreatScratch = 0;
            score = AlphaBeta(pThread, pBoard, &move, pLastSST, a, b, nRestPoint - move.m_nDeductPoint, nExtPoint,
                              nPly + 1, pKillers, &childBest, hMove, bPassPass, bInCheck, *pThreat, bThreatCheck,
                              &nThreatScratch, bNoTree, bFirstRootMove, bChildPv, bPvNode, nEvalOffset);
            bool bExit = search.IsStopped() || score == SCORE_TIMEOUT || score == SCORE_ABORT;
            const bool bImproves = side == 0 ? score > alpha : score < beta;
            if (!bExit && !IsSplitAborted(pData) && bImproves && !bNoReSearch) {
                int nDeduct = best.m_nDeductPoint;
                if (bPvNode && nDeduct > 16 && (nRestPoint > 0 || nMovesDone == 0))
                    nDeduct = 16;
                move.m_nDeductPoint = static_cast<std::uint8_t>(nDeduct);
                const int bReSearchPv = nRestPoint < 30 && nPly > 1 && nMovesDone > 0 ? bChildPv : bPvNode;
                if (bFeed)
                    TreeNoteReSearch(hMove, nDeduct, score);
                nThreatScratch = 0;
                childBest.Clear();
                score = AlphaBeta(pThread, pBoard, &move, pLastSST, alpha, beta, nRestPoint - nDeduct, nExtPoint,
                                  nPly + 1, pKillers, &childBest, hMove, bPassPass, bInCheck, *pThreat, bThreatCheck,
                                  &nThreatScratch, bNoTree, bFirstRootMove, bReSearchPv, bPvNode, nEvalOffset);
                bExit = search.IsStopped() || score == SCORE_TIMEOUT || score == SCORE_ABORT;
            }
            if (bExit) {
                board.UnMove(undo, move);
                return search.IsStopped() ? SCORE_STOPPED : score;
            }
            if (IsSplitAborted(pData)) {
                // Another thread refuted the split point while this move was searched: its score is
                // partial, so it is dropped with everything the loop would learn from it.
                board.UnMove(undo, move);
                break;
            }
            if (move.m_nStatus == SST_PASS && (side == 0 ? score <= -SCORE_DECISIVE : score >= SCORE_DECISIVE)) {
                *pThreat = 1;
                pGen->SwitchThreat();
            }
            if (score == SCORE_MATE)
                score = SCORE_MATE - nPly;
            else if (score == -SCORE_MATE)
                score = nPly - SCORE_MATE;
        }
        if (bDebug) {
            char line[64];
            std::snprintf(line, sizeof(line), "  Best:[%3d] Cur:[%3d] \r\n", nBest, score);
            OutputLog(line, 0x000000, 0);
        }
        if (bFeed)
            TreeNoteScore(hMove, score);

        // An illegal move never becomes the best; a legal one takes the place of a dropped first move
        // even when it does not improve the score.
        const bool bBetter = side == 0 ? score > nBest : score < nBest;
        if (bBetter)
            nBest = score;
        if (bLegal && (bBetter || !best.IsMove())) {
            best = move;
            best.m_nResultScore = static_cast<std::int16_t>(score);
        }
        if (side == 0) {
            if (score > alpha)
                alpha = score;
            bCut = alpha >= beta;
        } else {
            if (score < beta)
                beta = score;
            bCut = beta <= alpha;
        }
        board.UnMove(undo, move);
        if (bCut) {
            if (bDebug)
                OutputLog("CUT -----------\r\n", 0x000000, 0);
            if (bFeed)
                TreeNoteCut(hMove);
            if (bSplitWork && pData->m_pParent != nullptr)
                AbortSplitPoint(pData->m_pParent);
            break;
        }
        if (move.m_nStatus == SST_PASS)
            pGen->SetThreatMove(childBest);
        // At a split point every sharing thread stores here without the generator's lock.
        std::atomic_ref<int>(pGen->m_nBestScore).store(nBest, std::memory_order_relaxed);
        if (!bAllMoves)
            break;
        if (!pGen->Next(pBoard, move))
            move.Clear();
        nMovesDone++;
    }

    if (pGen->m_HashCell.IsUsed())
        pData->m_nHashMoveCount += nMade;
    else
        pData->m_nNoHashMoveCount += nMade;
    if (best.IsMove() || bBestDropped)
        *pBestMove = best;
    *pAlpha = alpha;
    *pBeta = beta;
    if (bCut)
        return side == 0 ? beta : alpha;
    return nBest;
}
