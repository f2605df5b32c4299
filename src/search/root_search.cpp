// The root of the normal search: the legal root moves ordered and filtered by the rules and the game
// history, the answers without a search (no move, one move), the mate-threat check, and iterative
// deepening over the root moves with AlphaBeta on search-node record 0, re-searching moves that beat the
// best so far and keeping the best move in front.
#include <algorithm>
#include <cstdio>
#include <string>

#include "search/alphabeta.h"
#include "search/engine_data.h"
#include "search/ordering.h"
#include "search/tree_feed.h"
#include "shared/info_window.h"

namespace {

// Written into m_nScore of a root move found lost. RemoveLost drops such moves at the start of
// each iteration and before the result.
constexpr int ROOT_LOST = -SCORE_MATE;  // m_nScore of a root move found lost

std::string MoveText(const CSST& sst, int bScore = 0, int bDeduct = 0)
{
    std::string text;
    sst.GetString(text, bScore, bDeduct);
    return text;
}

// The same move only when all seven fields agree, including both promotion flags.
bool SameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcOwner == b.m_nSrcOwner && a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcPos == b.m_nSrcPos &&
           a.m_nAfterPos == b.m_nAfterPos && a.m_bSrcNari == b.m_bSrcNari && a.m_bAfterNari == b.m_bAfterNari &&
           a.m_nStatus == b.m_nStatus;
}

// Linear scan. Returns the index of the first match, or -1.
int FindMove(const CSSTBase& list, const CSST& sst)
{
    for (int i = 0; i < list.m_nSize; i++)
        if (SameMove(list[i], sst))
            return i;
    return -1;
}

// The record of a lost game: a pass by the side to move scored as its loss.
CSST LostRecord(int side)
{
    CSST sst;
    sst.Clear();
    sst.m_nSrcIndex = 0;
    sst.m_nSrcKind = 0;
    sst.m_nSrcOwner = static_cast<std::uint8_t>(side);
    sst.m_nSrcPos = 255;
    sst.m_nAfterPos = 254;
    sst.m_nGetIndex = NO_INDEX;
    sst.m_nGetKind = 0;
    sst.m_nStatus = SST_PASS;
    sst.m_nScore = static_cast<std::int16_t>(side == 0 ? -SCORE_MATE : SCORE_MATE);
    sst.m_nResultScore = 0;
    return sst;
}

// Deduction points of a root move from its ordering value.
int RootDeduction(const CSST& sst)
{
    // A pass gets 45. Other moves get 100 - 0.8 * score, never below 16, and above 50 only 5% of
    // the excess is kept. Examples: score 100 gives 20; score 200 gives 16; score 0 gives 100,
    // which becomes 52; score -1000 gives 900, which becomes 92. The deduction is subtracted from
    // the iteration depth, so well-ordered moves are searched deeper.
    if (sst.m_nStatus == SST_PASS)
        return 45;
    int d = static_cast<int>(100 - 0.8 * sst.m_nScore);
    if (d < 16)
        d = 16;
    if (d > 50)
        d = 50 + static_cast<int>((d - 50) * 0.05);
    // Only very low scores (below about -5060) push d past 255, and the cap keeps it within the
    // uint8_t field.
    return d > 255 ? 255 : d;
}

// Removes the moves marked lost, keeping the order.
void RemoveLost(CSSTBase& list)
{
    // Compacts in place and keeps the relative order of the remaining moves.
    int n = 0;
    for (int i = 0; i < list.m_nSize; i++)
        if (list[i].m_nScore != ROOT_LOST)
            list[n++] = list[i];
    list.m_nSize = n;
}

int IsKingAttacked(const CBoard& board, int side)
{
    // A side without a king (index NO_INDEX) is never attacked.
    const int king = board.m_nOuIndex[side];
    return king != NO_INDEX && board.m_pKiki[side ^ 1][board.m_Koma[king].m_nPos] != 0;
}

int Percent(const CCache& cache)
{
    return cache.HasCells() && cache.m_nCellNum != 0
               ? static_cast<int>(static_cast<std::uint64_t>(cache.m_nUsed) * 100 / cache.m_nCellNum)
               : 0;
}

}  // namespace

// Returns RESULT_NO_MOVE, RESULT_MOVE, RESULT_ALL_LOSE or SCORE_STOPPED. m_sstBest holds the
// chosen move, or the lost record when no move survives.
int CSearch::NormalSearch()
{
    CEngineData& engine = *g_pEngineData;
    CSearchData& rootData = m_SearchData[0];
    CBoard& root = rootData.m_Board;
    CSearchThread* pThread = m_pSearchThread[0];
    const int side = engine.m_nRootSide;
    const int nLevel = engine.m_nLevel;
    const int nProgress = root.m_nProgress;

    // ---- Preparation.
    m_bTimeOut.exchange(0);
    m_sstBest.Clear();
    m_sstBest.m_nScore = 0;
    m_nPercent = -1;
    PublishProgress(0);
    m_strComment.clear();
    if (!m_bTsumeMismatch)
        m_PV.m_nSize = 0;
    m_AnalyzePV.m_nSize = 0;
    engine.ClearBestMoveHistory();

    CSST rootMoves[SST_LIST_MAX];
    CSSTBase list(rootMoves, SST_LIST_MAX);
    // bPromoteOnly is cleared only when the analyzed move is an unpromoted pawn, rook or bishop
    // move that ends on rank 3 or nearer (rank 7 or farther for side 1) without promoting.
    int bPromoteOnly = 1;
    if (m_bAnalyze && m_sstAnalyze.IsMove() && !m_sstAnalyze.IsDrop() && !m_sstAnalyze.m_bAfterNari &&
        !m_sstAnalyze.m_bSrcNari &&
        (m_sstAnalyze.m_nSrcKind == KIND_FU || m_sstAnalyze.m_nSrcKind == KIND_HI ||
         m_sstAnalyze.m_nSrcKind == KIND_KAKU)) {
        const int rank = PosRank(m_sstAnalyze.m_nAfterPos);
        if (side == 0 ? rank <= 3 : rank >= 7)
            bPromoteOnly = 0;
    }
    list.GenAll(root, side, 0, bPromoteOnly);
    // Taken before any move is made, so it describes the root position itself.
    const int bRootInCheck = IsKingAttacked(root, side);
    list.MarkLegal(root, 0);
    {
        // Moves that MarkLegal leaves with m_nScore 0 are dropped. CalcScore then overwrites
        // m_nScore with the ordering value.
        int n = 0;
        for (int i = 0; i < list.m_nSize; i++)
            if (list[i].m_nScore != 0)
                list[n++] = list[i];
        list.m_nSize = n;
    }

    CForm* pOwnForm = engine.m_pForm[side];
    CForm* pOtherForm = engine.m_pForm[side ^ 1];
    COrderingAnalysis analysis;
    analysis.Reset(0, 0);
    root.Analyze(&analysis.m_Analysis, pOtherForm);
    for (int i = 0; i < list.m_nSize; i++)
        list[i].CalcScore(root, nullptr, nullptr, pOwnForm, &analysis, nullptr, 0, 1, 1000, 0);
    // A stable sort, so moves with equal ordering values keep their generation order.
    std::stable_sort(rootMoves, rootMoves + list.m_nSize,
                     [](const CSST& a, const CSST& b) { return a.m_nScore > b.m_nScore; });
    for (int i = 0; i < list.m_nSize; i++)
        list[i].m_nDeductPoint = static_cast<std::uint8_t>(RootDeduction(list[i]));

    // Counts (side, kind) pairs with pieces in hand. At four or fewer, D gains 5 minus the count;
    // for example, two kinds add 3.
    int nHandKinds = 0;
    for (int s = 0; s < 2; s++)
        for (int kind = KIND_HI; kind < KIND_NUM; kind++)
            nHandKinds += root.m_nMochigomaNum[s][kind] != 0 ? 1 : 0;

    // Hash move first.
    int nHashBonus = 0;
    {
        // The hash move goes first with deduction 16, the smallest RootDeduction gives. At level
        // 29 and above, the length of its stored line becomes a depth bonus. The bonus is cut to
        // 80% before each iteration: 10 gives 8, 6, 4, 3, 2, 1, then 0.
        CCacheCell cell;
        engine.m_CacheNormal[side].GetCopy(root, cell);
        CSST hashMove;
        if (cell.IsUsed() && cell.m_nMoveKind != 255 && CCacheCell::GetSST(&cell, hashMove, root) &&
            hashMove.IsMove() && hashMove.m_nStatus != SST_PASS) {
            const int i = FindMove(list, hashMove);
            if (i >= 0) {
                list.ToFirst(i);
                list[0].m_nDeductPoint = 16;
                OutputLog("■置換表にヒット : " + MoveText(list[0]) + "\r\n", 0x000000, 5);
                if (nLevel >= 29) {
                    CSST pvStore[SEARCH_PV_MAX];
                    CSSTBase pv(pvStore, SEARCH_PV_MAX);
                    GetPVFromHash(root, pv, list[0], 1);
                    std::string text;
                    pv.GetText(text, 0);
                    OutputLog(text + "\r\n", 0x000000, 5);
                    LogSearchf(0x000000, 5, "置換表手順の数:%d 持ち点増加:%d\r\n", pv.m_nSize, pv.m_nSize);
                    nHashBonus = pv.m_nSize;
                }
            }
        }
    }

    // Book moves marked bad.
    if (m_pBookNode != nullptr && list.m_nSize > m_pBookNode->GetCount()) {
        std::string text = "定跡悪手登録：";
        for (int i = 0; i < m_pBookNode->GetCount(); i++) {
            const CBookMove* pMove = m_pBookNode->GetMove(i);
            CSST sst;
            if (pMove->m_nFlag == 0 && pMove->ToSST(sst, root)) {
                text += MoveText(sst) + " ";
                const int j = FindMove(list, sst);
                if (j >= 0)
                    list.RemoveAt(j);
            }
        }
        OutputLog(text + "\r\n", 0x000000, 5);
    }

    // Repetition filter.
    for (int i = 0; i < list.m_nSize;) {
        CSST& sst = list[i];
        sst.m_nSennnichite = static_cast<std::int8_t>(
            engine.m_nHistoryCount > 0 ? root.CheckSennichiteMove(sst, engine.m_History, engine.m_nHistoryCount) : 0);
        const int r = sst.m_nSennnichite;
        if (r == 2) {
            OutputLog(MoveText(sst) + " : 連続王手の千日手なのでとばす\r\n", 0x808000, 4);
            list.RemoveAt(i);
            continue;
        }
        if (r == 1 || r < 0) {
            if (!engine.m_bSennichiteSel && list.m_nSize > 1) {
                LogSearchf(0x808000, 4, "%s : 千日手になる手はとばす(%d)\r\n", MoveText(sst).c_str(), r);
                list.RemoveAt(i);
                continue;
            }
            LogSearchf(0x808000, 4, "%s : 千日手(%d)\r\n", MoveText(sst).c_str(), r);
        }
        i++;
    }

    const CSST lost = LostRecord(side);
    CBoardUndo undo;
    // No legal move left: the lost record becomes the answer.
    if (list.m_nSize == 0) {
        OutputLog("[通常探索] 手が無い -> 負け\r\n", 0x800000, 3);
        m_nPercent = 100;
        PublishProgress(0);
        m_sstBest = lost;
        return RESULT_NO_MOVE;
    }
    // A single move is still tested for leaving its own king attacked, which counts as a loss.
    // Outside analysis mode it is then played at score 0 without any search.
    if (list.m_nSize == 1) {
        MakeMove(root, list[0], undo);
        const int bSuicide = IsKingAttacked(root, side);
        root.UnMove(undo, list[0]);
        if (bSuicide) {
            LogSearchf(0x000000, 3, "[通常探索] 一手のみだが自殺手 -> 負け [%s]\r\n", MoveText(list[0]).c_str());
            m_sstBest = lost;
            m_nPercent = 100;
            PublishProgress(0);
            return RESULT_NO_MOVE;
        }
        if (!m_bAnalyze) {
            m_nPercent = 100;
            PublishProgress(0);
            m_sstBest = list[0];
            m_sstBest.m_nScore = 0;
            m_bOnlyMove = 1;
            LogSearchf(0x000000, 3, "[通常探索] １手のみ : [%s]\r\n", MoveText(list[0]).c_str());
            return RESULT_MOVE;
        }
    }

    // ---- Mate threat against the side to move.
    CSST best = list[0];
    m_sstRootBest = list[0];
    m_sstRootMove = list[0];
    m_nIteration = 0;
    PublishProgress(0);
    {
        // The root key, with its check flag, is written to path slot 0 before any AlphaBeta call
        // reads it.
        CBoardKey& key = rootData.m_Path[0];
        key.m_nHash = root.m_nHash;
        key.MochigomaPack = root.MochigomaPack;
        key.m_nSide = static_cast<std::uint8_t>(side);
        key.m_bOute = static_cast<std::uint8_t>(bRootInCheck);
    }
    CSSTKillerMoves killers;
    int bMateThreat = 0;
    // Mate-threat probe. The side to move passes, and the opponent is searched for a mate at the
    // level table's threat depth. The window is (-1, SCORE_MATE) when side 0 attacks and
    // (-SCORE_MATE, 1) when side 1 attacks. A decisive result sets bMateThreat, which is passed to
    // every root AlphaBeta call.
    if ((m_bAnalyze || nLevel >= 22) && nProgress >= 160 && !bRootInCheck) {
        CSST pass = lost;
        pass.m_nScore = 0;
        MakeMove(root, pass, undo);
        pThread->m_pSearchData = &rootData;
        pThread->m_bBusy.exchange(1);
        rootData.StartClock();
        int nHSD = 0;
        CSST mateMove;
        mateMove.Clear();
        const int attacker = root.m_nSide;
        const int w = pThread->AlphaBetaTsume(0, 0, &root, nullptr, attacker == 0 ? -1 : -SCORE_MATE,
                                    attacker == 0 ? SCORE_MATE : 1, g_LevelTable[nLevel].m_nThreatDepth, 0, &nHSD,
                                    &killers, &mateMove, nullptr);
        // The root record is given back as the root position on every exit.
        if (IsStopped() || w == SCORE_ABORT || m_bAbort.load()) {
            root.UnMove(undo, pass);
            return IsStopped() ? SCORE_STOPPED : RESULT_MOVE;
        }
        // Probe time is added to the mate-search seconds only when the probe was not stopped.
        rootData.m_dTsumeSeconds += rootData.GetClockSeconds();
        // A time-out of the probe counts as no threat.
        if (w != SCORE_TIMEOUT && (root.m_nSide == 0 ? w >= SCORE_DECISIVE : w <= -SCORE_DECISIVE)) {
            OutputLog("【詰めろ】 ", 0x800080, 4);
            bMateThreat = 1;
            m_bTsumero = 1;
            CSST pvStore[SEARCH_PV_MAX];
            CSSTBase pv(pvStore, SEARCH_PV_MAX);
            GetPVFromHash(root, pv, mateMove, 2);
            std::string text;
            pv.GetText(text, 0);
            OutputLog(text, 0x000000, 5);
            LogSearchf(0x000000, 5, " 探索深さ:%d\r\n", nHSD);
        }
        root.UnMove(undo, pass);
        LogSearchf(0x808000, 3, "+++ %.2f秒経過 (詰めろチェック)\r\n", GetElapsed());
    }
    if (IsTreeShown())
        TreeDeleteChildren(TVI_ROOT);
    // In analysis mode the analyzed move is searched first with the smallest deduction.
    if (m_bAnalyze) {
        const int i = FindMove(list, m_sstAnalyze);
        if (i >= 0) {
            list.ToFirst(i);
            list[0].m_nDeductPoint = 16;
        }
    }

    // ---- Iterations.
    int nBestValue = side == 0 ? -SCORE_MATE : SCORE_MATE;
    int bHaveFirst = 0;
    CSST firstBest;
    firstBest.Clear();
    int nFirstValue = 0;
    CSST pvStore[SEARCH_PV_MAX];
    CSSTBase pv(pvStore, SEARCH_PV_MAX);
    int D = 0;
    bool bLost = false;
    for (m_nIteration = 1; m_nIteration <= m_nMaxIteration; m_nIteration++) {
        OutputLog("----------------\r\n", 0x006400, 5);
        m_nPercent = 0;
        PublishProgress(0);
        m_bTreeRecord = 0;
        // The tree window records only iteration 4, or the last iteration when the maximum is
        // below 6, and only while its update mode is 0.
        if (g_pDlgTreeView != nullptr && g_pDlgTreeView->m_nTreeUpdateMode.load() == 0 &&
            (m_nIteration == 4 || (m_nMaxIteration < 6 && m_nIteration == m_nMaxIteration)))
            m_bTreeRecord = 1;
        // Moves marked lost in the previous iteration are dropped here. An empty list means every
        // move loses.
        RemoveLost(list);
        if (list.m_nSize == 0) {
            OutputLog("手が無くなった -> 負け\r\n", 0x800000, 3);
            bLost = true;
            break;
        }
        nHashBonus = static_cast<int>(nHashBonus * 0.8);
        // For example, iteration 3 with two kinds in hand and bonus 4 gives 48 + 3 + 4 = 55. The
        // first move, at deduction 16, is then searched at depth 39.
        D = 16 * m_nIteration + (nHandKinds <= 4 ? 5 - nHandKinds : 0) + nHashBonus;
        if (!m_bAnalyze && nLevel <= 13 && nProgress >= 120)
            D = 1;
        // Scores are from side 0's view. Each iteration starts with the full window; side 0 then
        // raises alpha and side 1 lowers beta as moves improve.
        int alpha = -SCORE_MATE;
        int beta = SCORE_MATE;
        nBestValue = side == 0 ? -SCORE_MATE : SCORE_MATE;
        rootData.m_nTsumeNodeTotal = 0;
        bool bTimedOut = false;

        for (int i = 0; i < list.m_nSize; i++) {
            CSST& move = list[i];
            const bool bAnalyzed = m_bAnalyze && SameMove(move, m_sstAnalyze);
            // The analyzed move gets the full window so that its exact value can be stored in
            // m_sstAnalyze.m_nResultScore.
            if (bAnalyzed) {
                alpha = -SCORE_MATE;
                beta = SCORE_MATE;
            }
            if (i == 0)
                move.m_nDeductPoint = 16;
            int ext = 0;
            int offset = 0;
            const char* szLabel = "";
            bool bLooseCheck = false;
            if (!m_bAnalyze && nProgress <= 160 && move.IsRookBackedPawnDrop(root)) {
                ext = nLevel <= 28 ? 64 : (nLevel <= 32 ? 48 : (nLevel <= 36 ? 32 : 16));
                offset = side == 0 ? -20 : 20;
                szLabel = "飛車先の歩打";
            }
            // The side counts as losing when its best value so far is more than 3000 against it.
            const bool bLosing = side == 0 ? nBestValue < -3000 : nBestValue > 3000;
            if (!m_bAnalyze && bLosing && move.IsOute(root)) {
                const int to = move.m_nAfterPos;
                const int nOwn = root.m_pKiki[side][to];
                // A drop no own piece attacks, or a non-capture with exactly one own attacker on
                // the target square, counts as unsupported. Only when the opponent also attacks
                // the square does it become a loose check that gets an extension and can be marked
                // lost.
                const bool bUnsupported =
                    move.IsDrop() ? nOwn == 0 : (move.m_nGetIndex == NO_INDEX && nOwn == 1);
                if (bUnsupported && root.m_pKiki[side ^ 1][to] != 0) {
                    ext = nLevel <= 28 ? 32 : (nLevel <= 35 ? 16 : 8);
                    szLabel = "ただ王手";
                    bLooseCheck = true;
                }
            }
            // Time is checked only from iteration 2. The extension flag covers the first two moves
            // at level 28 and above.
            m_bTimeCheck = m_nIteration >= 2 ? 1 : 0;
            m_bTimeExtend = i < 2 && nLevel >= 28 ? 1 : 0;
            // `continue` skips the move's search, scoring and progress update, but the move stays
            // in the list.
            if (m_sstAvoid.IsMove() && SameMove(move, m_sstAvoid)) {
                OutputLog(MoveText(move) + ":過去に持駒が減っている同局面あり、同じ指し手は飛ばす\r\n", 0x808000, 3);
                continue;
            }
            if (move.IsUchiFuZume(root))
                continue;
            HTREEITEM hItem = nullptr;
            if (IsTreeShown() && m_bTreeRecord)
                hItem = TreeInsertItem(MoveText(move, 1, 1), TVI_ROOT);

            m_sstRootBest = best;
            m_sstRootMove = move;
            PublishProgress(0);
            // A MakeMove result of 1 ends the whole search at once with this move scored as a win
            // for the side.
            if (MakeMove(root, move, undo) == 1) {
                move.m_nScore = static_cast<std::int16_t>(side == 0 ? SCORE_MATE : -SCORE_MATE);
                m_nPercent = 100;
                m_sstBest = move;
                root.UnMove(undo, move);
                return RESULT_MOVE;
            }
            int v;
            int bThreatOut = 0;
            // A move that leaves the side's own king attacked scores as a loss and counts as one
            // leaf.
            if (IsKingAttacked(root, side)) {
                CSearchData::AddLeaves(rootData.m_nLeaf, 1);
                v = side == 0 ? -SCORE_MATE : SCORE_MATE;
            } else if (move.m_nSennnichite == 1) {
                if (hItem != nullptr)
                    TreeAppendText(hItem, " [千日手] ");
                // A repetition move is not searched. It scores 0 in analysis mode, otherwise 1000
                // against the side.
                v = m_bAnalyze ? 0 : (side == 0 ? -1000 : 1000);
            } else {
                // One search of the move; returns false when the root has to stop here.
                int nExit = 0;
                // A re-search replaces the move's item in the search-tree window.
                const auto renewItem = [&] {
                    if (hItem != nullptr) {
                        TreeDeleteItem(hItem);
                        hItem = TreeInsertItem(MoveText(move, 1, 1), TVI_ROOT);
                    }
                };
                // Sets v and nExit: 1 when stopped, 2 when aborted, 3 on a time-out.
                auto search = [&](int nDepth, int bFirst) {
                    pThread->m_pSearchData = &rootData;
                    pThread->m_bBusy.exchange(1);
                    CSST childBest;
                    v = AlphaBeta(pThread, &root, &move, nullptr, alpha, beta, nDepth, 0, 1, &killers, &childBest,
                                  hItem, 0, bRootInCheck, bMateThreat, 0, &bThreatOut, 0, bFirst, bFirst, bFirst,
                                  offset);
                    if (IsStopped())
                        nExit = 1;
                    else if (m_bAbort.load() || v == SCORE_ABORT)
                        nExit = 2;
                    else if (v == SCORE_TIMEOUT)
                        nExit = 3;
                    return nExit == 0;
                };
                const int bFirst = i == 0 ? 1 : 0;
                bool bGoOn = search(D - move.m_nDeductPoint, bFirst);
                const auto beats = [&] { return side == 0 ? v > alpha : v < beta; };
                int r = 15;
                // A move that beats the bound is searched again when it has an extension, or at
                // level 21 and above for any but the first move. Example: D 55, no extension,
                // deduction 30. The first search runs at 25, the re-search at 55 + 4 - 16 = 43,
                // and the third at 55 + 8 - 15 = 48.
                if (bGoOn && (ext > 0 || (nLevel >= 21 && i > 0)) && beats()) {
                    r = move.m_nDeductPoint > 16 ? 16 : 15;
                    LogSearchf(0x808000, 5, "%s(%d, %d)[%d, %d, %d]:再探索 %s\r\n", MoveText(move).c_str(), nBestValue, v,
                         ext + D, r, move.m_nDeductPoint, szLabel);
                    m_bTimeExtend = 1;
                    renewItem();
                    bGoOn = search(D + 4 + ext - r, 1);
                    if (bGoOn && beats()) {
                        r--;
                        LogSearchf(0x808000, 5, "%s(%d, %d)[%d, %d, %d]:再々探索\r\n", MoveText(move).c_str(), nBestValue, v,
                             ext + D, r, move.m_nDeductPoint);
                        renewItem();
                        bGoOn = search(D + 8 + ext - r, 1);
                    }
                }
                if (nExit == 1) {
                    root.UnMove(undo, move);
                    return SCORE_STOPPED;
                }
                if (nExit == 2) {
                    root.UnMove(undo, move);
                    LogSearchf(0x808000, 4, "詰将棋(Root)で詰んだので停止(%d/%d)\r\n", i + 1, list.m_nSize);
                    return RESULT_MOVE;
                }
                if (nExit == 3) {
                    m_bTimeOut.exchange(1);
                    if (i == 0) {
                        // A time-out on the first move keeps its result from the previous
                        // iteration as the best value.
                        nBestValue = move.m_nResultScore;
                        LogSearchf(0x808000, 4, "1手目でタイムアウト → 前の段の評価値を使用(%d)\r\n", nBestValue);
                    } else {
                        LogSearchf(0x808000, 4, "タイムアウト(%d/%d)\r\n", i + 1, list.m_nSize);
                    }
                    root.UnMove(undo, move);
                    bTimedOut = true;
                    break;
                }
            }

            move.m_nResultScore = static_cast<std::int16_t>(v);
            if (bAnalyzed)
                m_sstAnalyze.m_nResultScore = static_cast<std::int16_t>(v);
            if (hItem != nullptr)
                TreeAppendText(hItem, " S:" + std::to_string(v));
            bool bMarkedLost = false;
            // Only an exact mate against the side, or a loose check at a decisive loss, marks the
            // move lost. A marked move never becomes the best.
            if (v == (side == 0 ? -SCORE_MATE : SCORE_MATE)) {
                OutputLog(MoveText(move) + ":負け\r\n", 0x808000, 5);
                move.m_nScore = ROOT_LOST;
                bMarkedLost = true;
            } else if (bLooseCheck && (side == 0 ? v <= -SCORE_DECISIVE : v >= SCORE_DECISIVE)) {
                OutputLog(MoveText(move) + ":ただ王手で負け\r\n", 0x808000, 5);
                move.m_nScore = ROOT_LOST;
                bMarkedLost = true;
            }
            root.UnMove(undo, move);
            // A move whose search reported a threat is searched with the smallest deduction in the
            // next iteration.
            if (bThreatOut)
                move.m_nDeductPoint = 16;
            if (!bMarkedLost && (side == 0 ? v > alpha : v < beta)) {
                if (side == 0)
                    alpha = v;
                else
                    beta = v;
                nBestValue = v;
                best = move;
                move.m_nDeductPoint = 16;
                // ToFirst moves the entry, so best is read again from list[0] afterwards.
                list.ToFirst(i);
                best = list[0];
            }

            m_nPercent = (i + 1) * 100 / list.m_nSize;
            PublishProgress(0);
            // Ponder time is excluded. The soft limit needs time checks on and enough leaves; the
            // hard maximum applies at any iteration.
            const double elapsed = GetElapsed() - m_dPonderElapsed;
            if ((m_dTimeLimit != 0 && m_bTimeCheck && elapsed > m_nPonderExtra + m_dTimeLimit &&
                 rootData.m_nLeaf + rootData.m_nTsumeLeaf > m_nMinLeaf) ||
                IsPastTimeLimitMax(elapsed)) {
                m_bTimeOut.exchange(1);
                LogSearchf(0x808000, 4, "タイムアウト2 (%d/%d)\r\n", i + 1, list.m_nSize);
                bTimedOut = true;
                break;
            }
        }

        // End of the iteration: its variation and statistics.
        const double elapsed = GetElapsed();
        // Reads the line of the current best move from the normal tables for the iteration report
        // and the final PV.
        GetPVFromHash(root, pv, list[0], 1);
        {
            std::string text;
            pv.GetPVText(text, D);
            LogSearchf(0x000000, 2, "%2d/%2d[%4.1f](%4d) ", m_nIteration, m_nMaxIteration, elapsed, nBestValue);
            OutputLog(text + "\r\n", 0x000000, 2);
            const CEvalTPT& tpt = engine.m_EvalTPT;
            LogSearchf(0x000000, 2,
                 "  末端:%5d ノード:%5d 詰め末端:%5d 詰めノード:%5d 最大探索深さ:%d 詰将棋呼出回数:%d 詰めた回数:%d "
                 "詰め将棋処理時間:%.2f MT分割:%d 置換表:(先手:%d%% 後手:%d%% 詰攻:%d%% 詰受:%d%% "
                 "評価値置換表:%.1f%% 衝突:先:%d 後:%d)\r\n",
                 static_cast<int>(rootData.m_nLeaf), static_cast<int>(rootData.m_nNode),
                 static_cast<int>(rootData.m_nTsumeLeaf), static_cast<int>(rootData.m_nTsumeNode), rootData.m_nMaxPly,
                 static_cast<int>(rootData.m_nTsumeCall), static_cast<int>(rootData.m_nTsumeFound),
                 rootData.m_dTsumeSeconds, static_cast<int>(rootData.m_nSplit), Percent(engine.m_CacheNormal[0]),
                 Percent(engine.m_CacheNormal[1]), Percent(engine.m_CacheTsumeOute), Percent(engine.m_CacheTsumeUke),
                 static_cast<double>(tpt.m_nUsed) * 100.0 / CEvalTPT::CELL_NUM,
                 static_cast<int>(engine.m_CacheNormal[0].m_nCollision),
                 static_cast<int>(engine.m_CacheNormal[1].m_nCollision));
        }
        // A forced win ends deepening only from iteration 7 on.
        if (nBestValue == (side == 0 ? SCORE_MATE : -SCORE_MATE) && m_nIteration >= 7)
            break;
        if (bTimedOut)
            break;
        // f is the fraction of the time limit after which no new iteration starts. Example: a 10 s
        // limit with f 0.8 gives 8 s. If the planned last iteration ends before that, or with too
        // few leaves, one more is granted at level 27 and above, up to iteration 24.
        double f = 0.95;
        if (nLevel == LEVEL_15MIN || nLevel == LEVEL_25MIN || nLevel == LEVEL_15MIN_10SEC || nLevel == LEVEL_2HOUR)
            f = 0.7;
        else if (nLevel >= 27 && nLevel <= 40)
            f = m_bAnalyze ? 0.6 : 0.8;
        const double e = elapsed - m_dPonderElapsed;
        const std::int64_t nLeaves = rootData.m_nLeaf + rootData.m_nTsumeLeaf;
        if (nLevel >= 27 && m_dTimeLimit != 0 && m_nIteration < 24 && m_nIteration == m_nMaxIteration &&
            (e < (m_nPonderExtra + m_dTimeLimit) * f || nLeaves < m_nMinLeaf))
            m_nMaxIteration++;
        PublishProgress(0);
        list[0].m_nDeductPoint = 16;
        if (m_dTimeLimit != 0 && m_nIteration < m_nMaxIteration && e > (m_nPonderExtra + m_dTimeLimit) * f &&
            nLeaves > m_nMinLeaf)
            break;
        // The first iteration's best move and value are kept for the good-move test.
        if (m_nIteration == 1) {
            bHaveFirst = 1;
            firstBest = list[0];
            nFirstValue = nBestValue;
        }
    }

    // ---- Result.
    if (!bLost) {
        RemoveLost(list);
        if (list.m_nSize == 0) {
            OutputLog("手が無くなった -> 負け\r\n", 0x800000, 4);
            bLost = true;
        }
    }
    if (bLost) {
        m_nPercent = 100;
        PublishProgress(0);
        m_sstBest = lost;
        if (m_bAnalyze)
            GetPVFromHash(root, m_AnalyzePV, m_sstAnalyze, 1);
        return RESULT_ALL_LOSE;
    }
    best = list[0];
    int v = nBestValue;
    // An exact SCORE_MATE, which inside the loop marks a lost move, is reported one step smaller
    // in size.
    if (v == -SCORE_MATE)
        v = -(SCORE_MATE - 1);
    else if (v == SCORE_MATE)
        v = SCORE_MATE - 1;
    m_nPercent = 100;
    PublishProgress(0);
    GetExpectedReply(m_sstExpected, best);
    LogSearchf(0x000000, 4, "相手の予想手 : [%s]\r\n", MoveText(m_sstExpected).c_str());
    // With a mate mismatch in analysis mode, m_sstBest and m_PV stay as FinishTsume set them from
    // the mate search.
    if (!(m_bAnalyze && m_bTsumeMismatch)) {
        m_sstBest = best;
        m_sstBest.m_nScore = static_cast<std::int16_t>(v);
        m_PV.AddList(pv);
    }
    if (m_bAnalyze) {
        GetPVFromHash(root, m_AnalyzePV, m_sstAnalyze, 1);
        std::string text;
        m_AnalyzePV.GetText(text, 0);
        LogSearchf(0x000000, 4, "棋譜解析手:(%d) ", m_sstAnalyze.m_nResultScore);
        OutputLog(text + "\r\n", 0x000000, 4);
    }
    // A good move: found only by the deeper iterations and not an obvious capture or check.
    if (bHaveFirst && m_nIteration >= 2 && !SameMove(best, firstBest)) {
        const int p = nProgress > 180 ? 180 : nProgress;
        const int t = 16 + static_cast<int>(0.03 * p);
        const bool bGain = side == 0 ? v - nFirstValue > t : v - nFirstValue < -t;
        CSST test = best;
        test.m_nOute = OUTE_UNKNOWN;
        const bool bNoCheck = !test.IsOute(root);
        const bool bQuiet = best.IsDrop() || best.m_nGetIndex == NO_INDEX || root.m_pKiki[side ^ 1][best.m_nAfterPos];
        if (bGain && bNoCheck && bQuiet) {
            const int nOrder = test.CalcScore(root, nullptr, nullptr, pOwnForm, &analysis, nullptr, 0, 1, 1000, 0);
            LogSearchf(0x000000, 4, "好手判定 指し手評価値:%d  浅い探索の評価値:%d  最終評価値:%d\r\n", nOrder, nFirstValue,
                 v);
            if (nOrder <= 150)
                m_bGoodMove = 1;
        }
    }
    if (IsTreeShown() && m_bTreeRecord) {
        HTREEITEM hBest = TreeFindChild(MoveText(best), TVI_ROOT);
        if (hBest != nullptr)
            TreeAppendText(hBest, " ,★");
    }
    OutputResult(0);
    // A stop requested during the search turns the result into SCORE_STOPPED, but only after the
    // report is written.
    if (m_bStopRequest.load()) {
        m_bStopRequest.exchange(0);
        MarkStopped();
        return SCORE_STOPPED;
    }
    return RESULT_MOVE;
}
