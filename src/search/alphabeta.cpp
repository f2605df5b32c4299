// The node search of the normal search: one call searches one node on the thread's position copy and
// leaves the position as it found it. Scores are from the first player's view; the three sentinels of a
// stop, a time-out and an abort pass up unchanged and nothing is stored on their way. A node whose split
// point has been refuted by another thread unwinds the same way: its partial result would be wrong.
#include "search/alphabeta.h"

#include <cstdio>
#include <string>

#include "search/engine_data.h"
#include "search/sst_gen.h"
#include "search/tree_feed.h"
#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

// The repetition scan over the search path runs only at plies up to this one; deeper nodes rely on
// the repetition table alone.
constexpr int PATH_SCAN_PLY = 48;
// IsTimeOut reads the clock only after a thread has counted more nodes than this since its last
// reset, so most nodes skip the clock and the leaf sum.
constexpr int TIME_CHECK_NODES = 1500;

// A mate won by side, seen from the first player: side 0 gets nMate - nPly, side 1 gets nPly -
// nMate. Shorter mates therefore score further from zero; at ply 3 side 0 gets nMate - 3 and side
// 1 gets 3 - nMate.
inline int Win(int side, int nPly, int nMate = SCORE_MATE)
{
    return side == 0 ? nMate - nPly : nPly - nMate;
}

// A mate score made relative to the root (from a node-relative one) and back.
inline int ToRoot(int w, int nPly)
{
    // Only decisive scores are shifted, toward zero by nPly; all others pass unchanged. ToNode
    // undoes it at the store, so a cell holds the distance from its own node: with nPly 4, a
    // stored SCORE_DECISIVE + 10 comes back as SCORE_DECISIVE + 6.
    return w >= SCORE_DECISIVE ? w - nPly : (w <= -SCORE_DECISIVE ? w + nPly : w);
}
inline int ToNode(int w, int nPly)
{
    return w >= SCORE_DECISIVE ? w + nPly : (w <= -SCORE_DECISIVE ? w - nPly : w);
}

// The code n tells which table path failed to rebuild its move: 1 for a mate cell, 2 to 4 for the
// bound cases of the normal table.
void LogMoveError(int n)
{
    static const char* const s_szFrame = "************************************************************** \r\n";
    OutputLog(s_szFrame, 0x000080, 0);
    LogSearchf(0x000080, 0, "CSSTGen::AlphaBeta() で指し手生成エラー%d********************** \r\n", n);
    OutputLog(s_szFrame, 0x000080, 0);
}

// A cell of the normal table for the node's position.
CCacheCell MakeCell(const CBoard& board, int nIteration, int nScore, int nDepth, std::uint8_t nFlags,
                    const CSST* pMove)
{
    // The iteration goes into m_nRepLevel, which PV nodes compare when they probe. Every cell gets
    // CACHE_USED and the side bit, and a missing move is stored as a cleared CSST.
    CCacheCell cell{};
    cell.m_nHash = board.m_nHash;
    cell.MochigomaPack = board.MochigomaPack;
    cell.m_nScore = static_cast<std::int16_t>(nScore);
    cell.m_nDepth = static_cast<std::uint8_t>(nDepth);
    cell.m_nRepLevel = static_cast<std::uint8_t>(nIteration);
    cell.m_nFlags = static_cast<std::uint8_t>(nFlags | CACHE_USED | (board.m_nSide ? CACHE_SIDE : 0));
    CSST none;
    none.Clear();
    cell.SetMove(pMove != nullptr ? pMove : &none);
    return cell;
}

// Nonzero when the opponent's attack map covers the mover's king square. A side with no king
// (NO_INDEX) is never in check.
int IsInCheck(const CBoard& board)
{
    const int side = board.m_nSide;
    const int king = board.m_nOuIndex[side];
    return king != NO_INDEX && board.m_pKiki[side ^ 1][board.m_Koma[king].m_nPos] != 0;
}

// Compares hash, hand pack and side only; the check flag stored in the path key plays no part.
bool SamePosition(const CBoardKey& key, const CBoard& board)
{
    return key.m_nHash == board.m_nHash && key.MochigomaPack == board.MochigomaPack && key.m_nSide == board.m_nSide;
}

// The time check of a node, every TIME_CHECK_NODES nodes per thread. The thinking time counts from the
// second iteration on; a clock's maximum counts in every iteration.
bool IsTimeOut(CSearchThread* pThread)
{
    CSearch& search = *pThread->m_pSearch;
    const bool bThinkingTime = search.m_dTimeLimit != 0 && search.m_bTimeCheck;
    // Returns false when neither the thinking time nor a clock maximum applies, or while the node
    // count is still at or under TIME_CHECK_NODES. The counter is reset only when a check really
    // runs.
    if (!(bThinkingTime || search.m_dTimeLimitMax != 0) || pThread->m_nNodeCount <= TIME_CHECK_NODES)
        return false;
    pThread->m_nNodeCount = 0;
    // Time spent pondering is taken off, so the limit counts only this search's own thinking.
    const double elapsed = search.GetElapsed() - search.m_dPonderElapsed;
    // The limit is the thinking time plus the ponder extra, 1.2 times that when extended; for
    // example 10 s plus 2 s, extended, gives 14.4 s.
    double limit = search.m_dTimeLimit + search.m_nPonderExtra;
    if (search.m_bTimeExtend)
        limit *= 1.2;
    // Leaves are summed over every search data in use, so all threads' work counts toward
    // m_nMinLeaf.
    std::int64_t nLeaves = 0;
    for (CSearchData& data : search.m_SearchData)
        if (data.m_bInUse.load(std::memory_order_relaxed) == 1)
            nLeaves += data.LeavesForTimeCheck();
    // A time-out needs the thinking time, a passed limit and more leaves than m_nMinLeaf; past the
    // clock maximum it comes regardless of leaves.
    if (!(bThinkingTime && elapsed > limit && nLeaves > search.m_nMinLeaf) && !search.IsPastTimeLimitMax(elapsed))
        return false;
    // The shared flag makes every thread return SCORE_TIMEOUT at the entry of its next node.
    search.m_bTimeOut.exchange(1);
    LogSearchf(0x808000, 4, "AlphaBetaでタイムアウト ThreadID:%d TimeOut:%.1f TimeOutMax:%.1f Time:%.1f Leaf:%d MinLeaf:%d\r\n",
         pThread->m_nThreadID, limit, search.m_dTimeLimitMax, elapsed, static_cast<int>(nLeaves), search.m_nMinLeaf);
    return true;
}

bool IsSentinel(int w)
{
    // SCORE_STOPPED is not included, so callers test it next to this.
    return w == SCORE_TIMEOUT || w == SCORE_ABORT;
}

// The mate probe's depth limit.
int MateProbeDepth(int nPly, int nRestPoint, int bPvNode, int bMoverThreatened)
{
    // Rows are plies 1 to 3, columns the factor and the addition to the base; a PV node takes its
    // row before a threatened one. Example: ply 2, PV, nRestPoint 64 gives 64 * 0.0625 * 1.4 + 5.0
    // = 10.6, truncated to 10.
    double base = bPvNode ? 3.5 : 3.0;
    double factor = 1.2;
    static const double s_dPv[3][2] = {{1.6, 3.0}, {1.4, 1.5}, {1.3, 0.7}};
    static const double s_dThreat[3][2] = {{1.4, 2.0}, {1.3, 1.0}, {1.25, 0.5}};
    if (nPly >= 1 && nPly <= 3) {
        if (bPvNode) {
            factor = s_dPv[nPly - 1][0];
            base += s_dPv[nPly - 1][1];
        } else if (bMoverThreatened) {
            factor = s_dThreat[nPly - 1][0];
            base += s_dThreat[nPly - 1][1];
        }
    }
    const int limit = static_cast<int>(nRestPoint * 0.0625 * factor + base);
    // The floor of 4: a non-PV, unthreatened node at ply 5 with nRestPoint 32 computes 32 * 0.0625
    // * 1.2 + 3.0 = 5.4, so 5; lower results become 4.
    return limit > 4 ? limit : 4;
}

}  // namespace

// Predicts the child's key without making the move. UpdateHash runs on the board's own hash, which
// is put back at once, so the board is unchanged on return.
CBoardKey ChildKey(CBoard& board, const CSST& sst)
{
    CBoardKey key{};
    key.m_nSide = static_cast<std::uint8_t>(board.m_nSide ^ 1);
    key.MochigomaPack = board.MochigomaPack;
    // The hash by the move's own update, on the board's word and back.
    const std::uint64_t hash = board.m_nHash;
    board.UpdateHash(sst);
    key.m_nHash = board.m_nHash;
    board.m_nHash = hash;
    // The pack counts the first player's hand: one less after a drop, one more after a capture (a king
    // has no field).
    if (sst.m_nStatus == SST_MOVE && sst.m_nSrcOwner == 0) {
        if (sst.m_nSrcPos == POS_HAND)
            key.MochigomaPack -= 1u << MochigomaShift(sst.m_nSrcKind);
        else if (sst.m_nGetIndex != NO_INDEX && sst.m_nGetKind != KIND_OU)
            key.MochigomaPack += 1u << MochigomaShift(sst.m_nGetKind);
    }
    return key;
}

void PrefetchChild(CBoard& board, const CSST& sst)
{
    // Pseudo-moves with owner 255 and a missing engine data are skipped.
    if (sst.m_nSrcOwner == 255 || g_pEngineData == nullptr)
        return;
    CEngineData& engine = *g_pEngineData;
    const CBoardKey key = ChildKey(board, sst);
    // Both the child's normal-table cell (indexed by the child's side) and its evaluation-cache
    // cell start loading while the parent is still busy.
    engine.m_CacheNormal[key.m_nSide].Prefetch(key.m_nHash, key.MochigomaPack);
    engine.m_EvalTPT.Prefetch(key.m_nHash, key.MochigomaPack, CEvalTPT::FormKey(engine.m_pForm[0], engine.m_pForm[1]));
}

bool IsSplitAborted(const CSearchData* pData)
{
    // Only a node searched under a split parent can be aborted. The acquire load pairs with the
    // store that marks the parent refuted.
    return pData->m_pParent != nullptr && pData->m_pParent->m_bAborted.load(std::memory_order_acquire) != 0;
}

// An outside entry to the same depth rule the mate probe uses.
int CalcMateProbeDepth(int nPly, int nRestPoint, int bPvNode, int bMoverThreatened)
{
    return MateProbeDepth(nPly, nRestPoint, bPvNode, bMoverThreatened);
}

// Progress is capped at 180. Example: nRestPoint 128 and progress 90 give 128 * (60 + 80) / 16 =
// 1120; at progress 180 the factor reaches 200, giving 1600.
int CalcNullMoveMargin(int nRestPoint, int nProgress)
{
    const int p = nProgress > 180 ? 180 : nProgress;
    return nRestPoint * (p * 120 / 180 + 80) / 16;
}

// Side 0 raises alpha and side 1 lowers beta. pBest receives the node's best move or stays
// cleared, and every path that makes a move undoes it before returning.
int AlphaBeta(CSearchThread* pThread, CBoard* pBoard, CSST* pLastSST, CSST* pPrevSST, int nAlphaScore, int nBetaScore,
              int nRestPoint, int nExtPoint, int nPly, CSSTKillerMoves* pKillers, CSST* pBest, HTREEITEM hTreeItem,
              int bPassPass, int bParentInCheck, int bMoverThreatened, int bThreat, int* pThreatOut, int bNoTree,
              int bFirstRootMove, int bPvNode, int bParentPv, int nEvalOffset)
{
    CSearch& search = *pThread->m_pSearch;
    CEngineData& engine = *g_pEngineData;
    CSearchData* pData = pThread->m_pSearchData;
    CBoard& board = *pBoard;

    // Entry. The three table probes of the prologue start loading their cells at once, so that their
    // memory latencies overlap with each other and with the tests before them.
    engine.m_CacheSennichite.Prefetch(board);
    engine.m_CacheTsumeOute.Prefetch(board);
    engine.m_CacheNormal[board.m_nSide].Prefetch(board);
    // The evaluation cache's cell too: most nodes end in a leaf evaluation (or a null-move test) after
    // the probes.
    engine.m_EvalTPT.Prefetch(board, CEvalTPT::FormKey(engine.m_pForm[0], engine.m_pForm[1]));
    // Per-data and per-thread node counts; the thread count drives IsTimeOut.
    pData->m_nNode++;
    pThread->m_nNodeCount++;
    // Cleared first, so every early return leaves no stale move for the caller.
    pBest->Clear();
    pBest->m_nScore = 0;

    // Stop tests, the time check and the parallel mate search's result.
    if (search.m_bTimeOut.load(std::memory_order_relaxed))
        return SCORE_TIMEOUT;
    if (search.m_bAbort.load(std::memory_order_relaxed))
        return SCORE_ABORT;
    // MarkStopped runs before SCORE_STOPPED goes up, so parents see IsStopped as well as the
    // score.
    if (search.m_bStopRequest.load(std::memory_order_relaxed)) {
        search.MarkStopped();
        return SCORE_STOPPED;
    }
    if (IsTimeOut(pThread))
        return SCORE_TIMEOUT;
    if (search.m_bTsumeThread.load(std::memory_order_relaxed) && search.CheckTsumeThread()) {
        LogSearchf(0x808000, 4, "詰将棋ルーチンで詰んだので通常スレッドは停止 ThreadID:%d\r\n", pThread->m_nThreadID);
        return SCORE_ABORT;
    }
    // A refuted split point: the caller discards what comes back.
    if (IsSplitAborted(pData))
        return 0;

    const int side = board.m_nSide;
    const int bInCheck = IsInCheck(board);
    // Capped at 180, the same range the null-move margin uses.
    const int nProgress = board.m_nProgress > 180 ? 180 : board.m_nProgress;
    const bool bFeed = IsTreeFeedOn(search.m_bTreeRecord, bNoTree);
    // The threat flag may still be raised by a table cell or the null move. It ends in the stored
    // cell and in *pThreatOut.
    int bThreatFlag = bThreat;
    if (bFeed)
        TreeNoteNodeEntry(hTreeItem, nRestPoint, nExtPoint);

    // Path entry.
    if (nPly < SEARCH_PATH_NUM) {
        // Later plies scan these keys for repetition, so each entry must be written before the
        // children are searched.
        CBoardKey& key = pData->m_Path[nPly];
        key.m_nHash = board.m_nHash;
        key.MochigomaPack = board.MochigomaPack;
        key.m_nSide = static_cast<std::uint8_t>(side);
        key.m_bOute = static_cast<std::uint8_t>(bInCheck);
    }

    // Repetition of the game history: a draw, unless the side to move has been checked all along.
    {
        CCacheCell rep;
        // A positive repetition entry ends the node: 0, or a win for the side to move when it is
        // in check.
        engine.m_CacheSennichite.GetCopy(board, rep);
        if (rep.IsUsed() && rep.m_nScore > 0)
            return bInCheck ? Win(side, nPly) : 0;
    }
    // Repetition within the search path scores as the static evaluation.
    if (nPly <= PATH_SCAN_PLY) {
        // Steps back two plies at a time, so only positions with the same side to move are
        // compared; entry 0 is never checked. At ply 6 that means entries 4 and 2.
        for (int i = nPly - 2; i >= 1; i -= 2) {
            if (SamePosition(pData->m_Path[i], board)) {
                CountLeaf(pData, nPly);
                // The evaluation with the offset is returned as a leaf and nothing is stored.
                return board.Evaluate(engine.m_pForm[0], engine.m_pForm[1], 0) + nEvalOffset;
            }
        }
    }
    if (engine.m_bNyuugyoku && board.CanDeclareNyuugyoku())
        return Win(side, nPly);

    // The position under investigation.
    int bDebug = 0;
    if (engine.m_CheckBoard.Matches(board.m_nHash, board.MochigomaPack, side, search.m_nIteration)) {
        bDebug = 1;
        std::string text;
        pLastSST->GetString(text);
        OutputLog("\r\n★ 調査盤面(AlphaBeta) -------------------------------------------- \r\n", 0x800080, 0);
        LogSearchf(0x000000, 0, "深さ：%d", nPly);
        OutputLog(" 直前手:" + text + "\r\n" + board.GetBODString(TEAI_CURRENT, 0), 0x000000, 0);
    }

    // Mate-attack table: a proven mate for the side to move.
    CCacheTsumeCell tsumeCell;
    // Only an exact mate (no bound flag) with a move that can be rebuilt ends the node. The score
    // counts the stored distance m_nHSD plus the ply: a distance of 5 at ply 3 gives SCORE_MATE -
    // 8.
    engine.m_CacheTsumeOute.GetTsumeCopy(board, tsumeCell);
    if (tsumeCell.IsUsed()) {
        pData->m_nHashHit++;
        if (bFeed)
            TreeNoteMateTable(hTreeItem);
        if ((tsumeCell.m_nScore == SCORE_MATE || tsumeCell.m_nScore == -SCORE_MATE) &&
            (tsumeCell.m_nFlags & (CACHE_LOWER | CACHE_UPPER)) == 0) {
            CSST move;
            if (CCacheTsumeCell::GetSST(&tsumeCell, move, board, 2, 0)) {
                *pBest = move;
                pKillers->AddUniq(&move);
                CountLeaf(pData, nPly);
                return tsumeCell.m_nScore > 0 ? SCORE_MATE - tsumeCell.m_nHSD - nPly
                                              : nPly + tsumeCell.m_nHSD - SCORE_MATE;
            }
        }
    }

    // Normal table.
    CCacheCell cell;
    engine.m_CacheNormal[side].GetCopy(board, cell);
    const int bHashValid = cell.IsUsed() ? 1 : 0;
    if (bHashValid) {
        pData->m_nHashHit++;
        // Bit 5 carries a threat found earlier into this visit.
        if (cell.m_nFlags & CACHE_BIT5)
            bThreatFlag = 1;
        // Score kind 4 returns the first player's mate, any other kind the second's. If the move
        // cannot be rebuilt, error 1 is logged and the depth test below still runs.
        if (cell.IsMate()) {
            CSST move;
            if (CCacheCell::GetSST(&cell, move, board)) {
                *pBest = move;
                pKillers->AddUniq(&move);
                CountLeaf(pData, nPly);
                return cell.m_nScoreKind == 4 ? SCORE_MATE - cell.m_nHSD - nPly : nPly + cell.m_nHSD - SCORE_MATE;
            }
            LogMoveError(1);
        }
        // Usable when marked any-depth, or when its depth is nonzero and at least nRestPoint. At a
        // PV node the cell must also come from the current iteration.
        const bool bUsable = (cell.m_nFlags & CACHE_ANY_DEPTH) != 0 ||
                             (cell.m_nDepth != 0 && cell.m_nDepth >= nRestPoint &&
                              (!bPvNode || cell.m_nRepLevel == static_cast<std::uint8_t>(search.m_nIteration)));
        if (bUsable) {
            if (bDebug)
                LogSearchf(0x000000, 0,
                     "[HASH] CacheCell.m_nDepth:[%d] CacheCell.m_nRepLevel:[%d] nRestPoint:[%d] "
                     "pLastSST->m_nDeductPoint:[%d] pLastSST->m_nScore:[%d]\r\n",
                     cell.m_nDepth, cell.m_nRepLevel, nRestPoint, pLastSST->m_nDeductPoint, pLastSST->m_nScore);
            const int w = ToRoot(cell.m_nScore, nPly);
            if (bFeed)
                TreeNoteHashCell(hTreeItem, cell, w);
            // Bits 1 and 2 hold the bound. Value 2 cuts when alpha is already at or above w, value
            // 1 when w reaches beta, and any other value cuts always.
            const int nBound = (cell.m_nFlags >> 1) & 3;
            int nError = 0;
            if (nBound == 2)
                nError = nAlphaScore >= w ? 2 : 0;
            else if (nBound == 1)
                nError = w >= nBetaScore ? 3 : 0;
            else
                nError = 4;
            bool bCut = false;
            if (nError != 0) {
                CSST move;
                // A cut also needs the move back. Without it the error is logged and the node goes
                // on with the narrowed window.
                if (CCacheCell::GetSST(&cell, move, board)) {
                    *pBest = move;
                    pKillers->AddUniq(&move);
                    CountLeaf(pData, nPly);
                    bCut = true;
                } else {
                    LogMoveError(nError);
                }
            }
            if (bCut)
                return w;
            // A bound that does not cut still narrows the window. Alpha 100, beta 300 and a
            // value-2 bound of 200 leave 100..200.
            if (nBound == 2 && nAlphaScore < w)
                nBetaScore = w;
            else if (nBound == 1 && w < nBetaScore)
                nAlphaScore = w;
        }
    }
    if (bDebug) {
        if (bHashValid)
            LogSearchf(0x000000, 0, "**** nAlphaScore:[%d] nBetaScore:[%d] CacheCell.m_nDepth:[%d] nRestPoint:[%d]\r\n",
                 nAlphaScore, nBetaScore, cell.m_nDepth, nRestPoint);
        else
            LogSearchf(0x000000, 0, "**** nAlphaScore:[%d] nBetaScore:[%d] nRestPoint:[%d]\r\n", nAlphaScore, nBetaScore,
                 nRestPoint);
    }
    // Saved after the narrowing; the store compares the final score with these to choose its bound
    // flag.
    const int nEntryAlpha = nAlphaScore;
    const int nEntryBeta = nBetaScore;

    // Mate in one.
    if (nProgress >= 160 && engine.m_nLevel >= 20 && !bInCheck) {
        CSST mate;
        // The mate is stored at depth 255, any-depth, with the ply-free score Win(side, 0,
        // SCORE_MATE - 1); the return adds the ply.
        if (board.FindMate1Ply(side, mate)) {
            CountLeaf(pData, nPly);
            const std::uint8_t nFlags = CACHE_ANY_DEPTH | (bThreatFlag ? CACHE_BIT5 : 0);
            engine.m_CacheNormal[side].Set(board, MakeCell(board, search.m_nIteration, Win(side, 0, SCORE_MATE - 1), 255, nFlags, &mate));
            return Win(side, nPly, SCORE_MATE - 1);
        }
    }

    // Horizon.
    int nExtUnit = 16;
    // At the horizon the node ends in a leaf evaluation and the moves are never generated.
    if (CheckHorizon(pBoard, pLastSST, nRestPoint, nExtPoint, nExtUnit, nPly, bInCheck, bThreatFlag, bHashValid,
                     bPassPass, bMoverThreatened, bFirstRootMove, bPvNode, bParentPv, search.m_bAnalyze))
        return EvaluateLeaf(pThread, pBoard, nPly, nEvalOffset, bThreatFlag);

    // The node's own killer list for its children.
    CSSTKillerMoves killers;

    // Mate probe.
    {
        const int nLimit = MateProbeDepth(nPly, nRestPoint, bPvNode, bMoverThreatened);
        // A mate-attack cell already searched to this limit makes the probe pointless, except at
        // PV nodes.
        const bool bWanted = bPvNode || !(tsumeCell.IsUsed() && tsumeCell.m_nDepth >= nLimit);
        bool bConsidered = bWanted && engine.m_nLevel > 24 && nProgress >= 160 && !bInCheck;
        if (bConsidered && nRestPoint <= 20)
            bConsidered = (bMoverThreatened && nRestPoint > 5) || (bPvNode && (nRestPoint > 5 || nPly == 1));
        if (bConsidered) {
            std::int64_t nBusy = pData->m_nTsumeNodeTotal - 200000;
            // Example: nRestPoint 40, no threat, parent not in check, 280000 mate nodes gives busy
            // 80000 and 120 - 50 + 100 = 170. Busier threads need a higher likelihood.
            const double threshold = 120 - 1.25 * nRestPoint - (bMoverThreatened || bParentInCheck ? 30 : 0) +
                                     static_cast<double>(nBusy > 0 ? nBusy / 800 : 0);
            // PV and threatened nodes always run the probe, so the likelihood is computed only for
            // the others.
            const double likelihood = !bPvNode && !bMoverThreatened ? board.GetTsumeLikelihood(side) : 0.0;
            if (likelihood > threshold || bPvNode || bMoverThreatened) {
                pData->m_nTsumeCall++;
                pData->StartClock();
                int nHSD = 0;
                CSST mateMove;
                mateMove.Clear();
                // The window admits only a mate for the side to move: (-1, SCORE_MATE) for side 0,
                // (-SCORE_MATE, 1) for side 1.
                const int w = pThread->AlphaBetaTsume(0, 0, pBoard, pLastSST, side == 0 ? -1 : -SCORE_MATE,
                                            side == 0 ? SCORE_MATE : 1, nLimit, 0, &nHSD, &killers, &mateMove,
                                            nullptr);
                pData->m_dTsumeSeconds += pData->GetClockSeconds();
                if (search.IsStopped())
                    return SCORE_STOPPED;
                if (IsSentinel(w) || w == SCORE_STOPPED)
                    return w;
                if (IsSplitAborted(pData))
                    return 0;
                const bool bMate = side == 0 ? w >= SCORE_DECISIVE : w <= -SCORE_DECISIVE;
                if (bMate) {
                    pData->m_nTsumeFound++;
                    if (!mateMove.IsMove()) {
                        OutputLog("[ERR] AlphaBeta():詰め手順が無効\r\n", 0x000000, 0);
                        return w;
                    }
                    pKillers->AddUniq(&mateMove);
                    *pBest = mateMove;
                    // Both reply tables learn the mating move against the last and the second-last
                    // move.
                    engine.ReplyMoveTable[0].Store(1, pLastSST, &mateMove, nPly);
                    engine.ReplyMoveTable[1].Store(2, pPrevSST, &mateMove, nPly);
                    CountLeaf(pData, nPly);
                    if (bFeed)
                        TreeNoteMate(hTreeItem, w, likelihood, threshold, nLimit, std::string());
                    return ToRoot(w, nPly);
                }
                if (bFeed)
                    TreeNoteNoMate(hTreeItem, likelihood, threshold, nLimit);
            } else if (bFeed) {
                TreeNoteMateNotRun(hTreeItem, likelihood, threshold);
            }
        }
    }

    // Best score the move loop starts from.
    const int nBestStart = side == 0 ? (bPvNode ? -SCORE_MATE : nAlphaScore) : (bPvNode ? SCORE_MATE : nBetaScore);

    // Null move.
    const bool bOwnMateBound = side == 0 ? nBetaScore >= SCORE_DECISIVE : nAlphaScore <= -SCORE_DECISIVE;
    // No null move when in check, under threat, inside a null-move subtree (bNoTree), at PV nodes,
    // when a mate bound for the mover is at stake, or at exhausted depth below ply 1.
    if (!bInCheck && !bThreatFlag && !bNoTree && !bPvNode && !bOwnMateBound && !(nRestPoint <= 0 && nPly != 1)) {
        if (nRestPoint > 112) {
            // Static cut first: with margin 1120, side 0 with evaluation 1500 and beta 300 has 380
            // >= 300 and returns beta at once.
            const int margin = CalcNullMoveMargin(nRestPoint, nProgress);
            const int e = board.Evaluate(engine.m_pForm[0], engine.m_pForm[1], 0);
            if (side == 0 && e - margin >= nBetaScore)
                return nBetaScore;
            if (side == 1 && e + margin <= nAlphaScore)
                return nAlphaScore;
        }
        CSST pass;
        pass.Clear();
        pass.m_nStatus = SST_PASS;
        pass.m_nSrcOwner = static_cast<std::uint8_t>(side);
        pass.m_nSrcPos = 255;
        pass.m_nAfterPos = 254;
        pass.m_nGetIndex = NO_INDEX;
        pass.m_nScore = 0;
        // R is 15 plus a third of the depth, kept within 15..30. nRestPoint 30 gives 25;
        // nRestPoint 60 gives 35, clamped to 30. The child loses R + 45.
        int R = 15 + (2 * nRestPoint) / 6;
        R = R < 15 ? 15 : (R > 30 ? 30 : R);
        CSST childBest;
        CBoardUndo undo;
        MakeMove(board, pass, undo);
        // A zero-width window just at the bound, with bNoTree set, so the child cannot pass again.
        const int w = AlphaBeta(pThread, pBoard, &pass, pLastSST, side == 0 ? nBetaScore - 1 : nAlphaScore,
                                side == 0 ? nBetaScore : nAlphaScore + 1, nRestPoint - R - 45, nExtPoint, nPly + 1,
                                &killers, &childBest, nullptr, 0, 0, 0, 0, nullptr, 1, bFirstRootMove, 0, bParentPv,
                                nEvalOffset);
        // Undone before any return, so the board is restored even on a sentinel.
        board.UnMove(undo, pass);
        if (search.IsStopped())
            return SCORE_STOPPED;
        if (IsSentinel(w))
            return w;
        if (IsSplitAborted(pData))
            return 0;
        // A mate for the opponent after the pass marks a threat for this node and its caller.
        if (side == 0 ? w <= -SCORE_DECISIVE : w >= SCORE_DECISIVE) {
            bThreatFlag = 1;
            if (pThreatOut != nullptr)
                *pThreatOut = 1;
            if (bFeed)
                TreeNoteThreat(hTreeItem);
        }
        if (side == 0 && w >= nBetaScore)
            return nBetaScore;
        if (side == 1 && w <= nAlphaScore)
            return nAlphaScore;
    }

    // Stored evasions.
    int nListStart = -1;
    int nListSize = 0;
    if (bInCheck) {
        CCacheTsumeCell uke;
        // In check, a stored evasion list bounds which moves the generator yields.
        engine.m_CacheTsumeUke.GetForStoreCopy(board, uke);
        if (uke.IsUsed() && uke.m_nListStart != -1) {
            nListStart = uke.m_nListStart;
            nListSize = uke.m_nListSize;
            if (bFeed)
                TreeNoteEvasionList(hTreeItem, nListSize);
        }
    }

    // Reply moves.
    CCacheSSTCell reply1, reply2;
    reply1.MakeEmpty();
    reply2.MakeEmpty();
    // Pass moves have no reply entry and are not looked up.
    if (pLastSST != nullptr && pLastSST->IsMove() && pLastSST->m_nStatus != SST_PASS)
        engine.ReplyMoveTable[0].Lookup(1, pLastSST, reply1);
    if (pPrevSST != nullptr && pPrevSST->IsMove() && pPrevSST->m_nStatus != SST_PASS)
        engine.ReplyMoveTable[1].Lookup(2, pPrevSST, reply2);

    // Generator.
    CSSTGen gen;
    gen.Set(pBoard, bInCheck, nPly, nRestPoint, nExtPoint, nExtUnit, pLastSST, pPrevSST, bHashValid ? &cell : nullptr,
            pKillers, engine.m_pForm[0], engine.m_pForm[1], &reply1, &reply2, bThreatFlag, bMoverThreatened,
            bFirstRootMove, bPvNode, bParentPv, nListStart, nListSize);
    if (bHashValid)
        pData->m_nHashNodeCount++;
    else
        pData->m_nNoHashNodeCount++;
    gen.m_bDump = bDebug;
    CSST first;
    // No first move means no legal move was found.
    if (!gen.Next(pBoard, first) || !first.IsMove()) {
        CountLeaf(pData, nPly);
        // No move is a loss only for a side with a king: the side without one (the attacker of a mate
        // problem) cannot be mated, its opponent gets no mate score for a king that is not there.
        const bool bHasKing = board.GetOu(side) != nullptr;
        // With a king, a cut score at or below -29000 or a last phase without full generation
        // counts as mate. It is stored ply-free at depth 255, any-depth.
        if (bHasKing && (gen.m_nCutScore <= -29000 || (gen.m_bLastPhase && !gen.m_bFullGen))) {
            const std::uint8_t nFlags = CACHE_ANY_DEPTH | (bThreatFlag ? CACHE_BIT5 : 0);
            engine.m_CacheNormal[side].Set(board, MakeCell(board, search.m_nIteration, side == 0 ? -SCORE_MATE : SCORE_MATE, 255, nFlags,
                                                          nullptr));
            // The opponent of the side to move wins.
            return Win(side ^ 1, nPly);
        }
        return EvaluateNoMove(pBoard, nEvalOffset, bThreatFlag);
    }

    // Move search, young brothers wait when other threads may help.
    CSST best = first;
    int alpha = nAlphaScore;
    int beta = nBetaScore;
    const int bThreatCheck = bMoverThreatened && bInCheck ? 1 : 0;
    int w;
    // One thread, or extension points above 20: a single SearchMoves call covers all moves.
    // Otherwise the first call's result decides whether helpers are offered the rest through
    // TrySplit.
    if (search.m_nThreads <= 1 || nExtPoint > 20) {
        w = SearchMoves(pThread, pBoard, 0, 1, &gen, &first, pLastSST, &alpha, &beta, nRestPoint, nExtPoint, nPly,
                        &killers, bFirstRootMove, bPvNode, &bThreatFlag, bThreatCheck, bNoTree, 0, hTreeItem, bDebug,
                        nBestStart, &best, nEvalOffset);
    } else {
        w = SearchMoves(pThread, pBoard, 0, 0, &gen, &first, pLastSST, &alpha, &beta, nRestPoint, nExtPoint, nPly,
                        &killers, bFirstRootMove, bPvNode, &bThreatFlag, bThreatCheck, bNoTree, 0, hTreeItem, bDebug,
                        nBestStart, &best, nEvalOffset);
        // A cut, a stop, a sentinel or a refuted parent makes splitting pointless.
        const bool bDone = w == SCORE_STOPPED || IsSentinel(w) || IsSplitAborted(pData) ||
                           (side == 0 ? w >= nBetaScore : w <= nAlphaScore);
        if (!bDone) {
            CSplitWork work{};
            work.m_pGen = &gen;
            work.m_pLastSST = pLastSST;
            work.m_pLastSST2 = pLastSST;
            work.m_nAlphaScore = alpha;
            work.m_nBetaScore = beta;
            work.m_nRestPoint = nRestPoint;
            work.m_nExtPoint = nExtPoint;
            work.m_nZero = 0;
            work.m_nPly = nPly;
            work.m_pKillers = &killers;
            work.m_bFirstRootMove = bFirstRootMove;
            work.m_bPvNode = bPvNode;
            work.m_bThreatCheck = bThreatCheck;
            work.m_bNoTree = bNoTree;
            work.m_nMovesDone = 1;
            work.m_hTreeItem = hTreeItem;
            work.m_bCheckBoard = bDebug;
            work.m_nFirstScore = w;
            work.m_nEvalOffset = nEvalOffset;
            int nSplitScore = w;
            // If no split is made, the same thread continues from the generator's position,
            // starting from the first result w.
            if (TrySplit(pThread, pBoard, work, best, &bThreatFlag, &nSplitScore, &best)) {
                if (bFeed)
                    TreeNoteSplit(hTreeItem);
                w = nSplitScore;
            } else {
                w = SearchMoves(pThread, pBoard, 0, 1, &gen, nullptr, pLastSST, &alpha, &beta, nRestPoint, nExtPoint,
                                nPly, &killers, bFirstRootMove, bPvNode, &bThreatFlag, bThreatCheck, bNoTree, 1,
                                hTreeItem, bDebug, w, &best, nEvalOffset);
            }
        }
    }
    if (search.IsStopped())
        return SCORE_STOPPED;
    if (w == SCORE_STOPPED || IsSentinel(w))
        return w;
    // A subtree abandoned after another thread's cut-off stores nothing.
    if (IsSplitAborted(pData))
        return 0;

    // After the search: the store, the statistics, the killers and the reply tables.
    if (bDebug) {
        std::string text;
        best.GetString(text, 1);
        OutputLog("\r\n最善手：" + text, 0x000000, 0);
        LogSearchf(0x000000, 0, " Score:%d ", w);
        OutputLog("最善手順：\r\n-----------------------------\r\n", 0x000000, 0);
    }
    if (bFeed)
        TreeMarkBest(hTreeItem, best);
    {
        // Extended nodes store depth 0; otherwise nRestPoint is clamped to 0..255. 300 becomes
        // 255, which also sets any-depth.
        const int nDepth = nExtPoint > 0 ? 0 : (nRestPoint < 0 ? 0 : (nRestPoint > 255 ? 255 : nRestPoint));
        std::uint8_t nFlags = bThreatFlag ? CACHE_BIT5 : 0;
        // At or below the entry alpha gives an upper bound, at or above the entry beta a lower
        // one, and between them an exact score.
        if (w <= nEntryAlpha)
            nFlags |= CACHE_UPPER;
        else if (w >= nEntryBeta)
            nFlags |= CACHE_LOWER;
        // A full-depth entry holds at any depth; it keeps its bound (a bound is no exact score).
        if (nDepth == 255)
            nFlags |= CACHE_ANY_DEPTH;
        engine.m_CacheNormal[side].Set(board, MakeCell(board, search.m_nIteration, ToNode(w, nPly), nDepth, nFlags, &best));
    }
    // Pass moves are kept out of the history and the killers.
    if (best.IsMove() && best.m_nStatus != SST_PASS) {
        engine.BestMoveHistory.Update(&best, nPly);
        pKillers->AddUniq(&best);
    }
    *pBest = best;
    // The reply tables learn this node's best move against the last and the second-last move.
    engine.ReplyMoveTable[0].Store(1, pLastSST, &best, nPly);
    engine.ReplyMoveTable[1].Store(2, pPrevSST, &best, nPly);
    if (pThreatOut != nullptr)
        *pThreatOut = bThreatFlag;
    return w;
}
