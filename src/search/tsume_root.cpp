// The root of the dedicated mate search, SearchTsume: the root moves (checks when the root side attacks,
// every legal move when it defends), ordered, then AlphaBetaTsume deepened iteration by iteration until
// the outcome is settled, the level's iteration limit is reached, the deadline passes or a stop is
// requested. The result goes to the controller's mate fields and to the thread's search record.
#include "search/engine_data.h"
#include "search/search.h"
#include "search/tree_feed.h"
#include "shared/info_window.h"

#include <cstdio>
#include <string>

namespace {

constexpr int PATH_BASE = 49;  // path entry of the mate search's ply 0

void LogMove(const CSST& sst, const char* szSuffix, COLORREF colour, int nLevel)
{
    std::string text;
    sst.GetString(text);
    OutputLog(text + szSuffix, colour, nLevel);
}

// The root side's outcome and its window, by search kind and side.
struct CRootWindow {
    int m_nAlpha;
    int m_nBeta;
    int m_nStart;  // the best value before the first move of an iteration
};

CRootWindow GetRootWindow(bool bDefence, int nRootSide)
{
    if (!bDefence)
        return nRootSide == 0 ? CRootWindow{-1, SCORE_MATE, -1} : CRootWindow{-SCORE_MATE, 1, 1};
    return nRootSide == 0 ? CRootWindow{-SCORE_MATE, 1, -SCORE_MATE} : CRootWindow{-1, SCORE_MATE, SCORE_MATE};
}

// The root side mates (first player: +, second player: -).
bool IsRootMate(int t, int nRootSide)
{
    return nRootSide == 0 ? t >= SCORE_DECISIVE : t <= -SCORE_DECISIVE;
}

// The root side is mated.
bool IsRootMated(int t, int nRootSide)
{
    return IsRootMate(t, nRootSide ^ 1);
}

// The value an unfinished iteration may keep: a mate found by the attacker, or an escape proven by the
// defender. Anything else depends on the root moves not searched yet.
bool IsProvenForRoot(int t, bool bDefence, int nRootSide)
{
    if (!bDefence)
        return IsRootMate(t, nRootSide);
    return t == (nRootSide == 0 ? 1 : -1);
}

// Orders the root moves by score, highest first: each place takes the first move of the highest
// remaining score, which swaps places with the move that stood there.
void SortBySelection(CSSTBase& list)
{
    for (int i = 0; i < list.m_nSize; i++) {
        int nMax = i;
        for (int j = i + 1; j < list.m_nSize; j++)
            if (list[j].m_nScore > list[nMax].m_nScore)
                nMax = j;
        if (nMax != i) {
            const CSST moved = list[i];
            list[i] = list[nMax];
            list[nMax] = moved;
        }
    }
}

int FindMove(const CSSTBase& list, const CSST& sst)
{
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& m = list[i];
        if (m.m_nSrcKind == sst.m_nSrcKind && m.m_nSrcOwner == sst.m_nSrcOwner && m.m_nSrcPos == sst.m_nSrcPos &&
            m.m_nAfterPos == sst.m_nAfterPos && m.m_bAfterNari == sst.m_bAfterNari && m.m_nStatus == sst.m_nStatus)
            return i;
    }
    return -1;
}

}  // namespace

int CSearchThread::SearchTsume()
{
    CSearch& search = *m_pSearch;
    CEngineData& engine = *g_pEngineData;
    CSearchData& data = *m_pSearchData;
    // The record's own copy of the root position: the engine's root stays untouched for the threads
    // that read it meanwhile.
    CBoard& board = data.m_Board;
    const int nRootSide = engine.m_nRootSide & 1;
    const bool bGameSearch = engine.m_nSearchKind == SEARCH_NORMAL_TSUME;
    const bool bDefence = engine.m_nSearchKind == SEARCH_TSUME_UKE;
    const bool bTree = IsTreeShown();

    data.m_sstBestMove.Clear();
    data.m_sstBestMove.m_nScore = 0;
    if (!bGameSearch) {
        search.m_nPercent = -1;
        search.PublishProgress(1);
    }

    CSST moveStore[SST_LIST_MAX];
    CSSTBase list(moveStore, SST_LIST_MAX);
    list.GenAll(board, nRootSide, 0, 0);

    auto takeKing = [&](const CSST& sst) {
        data.m_sstBestMove = sst;
        data.m_sstBestMove.m_nScore = static_cast<std::int16_t>(board.m_nSide == 0 ? SCORE_MATE : -SCORE_MATE);
        if (!bGameSearch) {
            search.m_nPercent = 100;
            search.PublishProgress(1);
        }
        search.m_TsumePV.Add(data.m_sstBestMove);
        return 0;
    };
    for (int i = 0; i < list.m_nSize; i++)
        if (list[i].m_nGetIndex != NO_INDEX && list[i].m_nGetKind == KIND_OU)
            return takeKing(list[i]);

    if (bDefence)
        list.MarkLegal(board, 0);
    else
        list.MarkChecks(board);
    list.RemoveByScore(0);

    if (engine.m_nHistoryCount > 0) {
        int n = 0;
        for (int i = 0; i < list.m_nSize; i++) {
            CSST& m = list[i];
            m.m_nSennnichite = static_cast<std::int8_t>(
                board.CheckSennichiteMove(m, engine.m_History, engine.m_nHistoryCount));
            if (m.m_nSennnichite == 2) {
                LogMove(m, " : 連続王手の千日手なのでとばす\r\n", 0x808000, 4);
                continue;
            }
            if (m.m_nSennnichite == 1) {
                if (!engine.m_bSennichiteSel) {
                    LogMove(m, " : 千日手になる手はとばす\r\n", 0x808000, 4);
                    continue;
                }
                LogMove(m, " : 千日手\r\n", 0x808000, 4);
            }
            list[n++] = m;
        }
        list.m_nSize = n;
    }
    if (list.m_nSize == 0) {
        OutputLog("[詰め探索] 手が無い\r\n", 0x000000, 4);
        // A defender in check without a move is mated already; else there is no mate.
        search.m_nTsumi = bDefence && board.IsOute(nRootSide ^ 1) ? 1 : 0;
        search.m_nTsumiLen = 0;
        data.m_sstBestMove.m_nScore = 0;
        return RESULT_NO_MOVE;
    }

    for (int i = 0; i < list.m_nSize; i++) {
        if (bDefence)
            list[i].CalcTsumeUkeScore(board, nullptr, nullptr);
        else
            list[i].CalcTsumeOuteScore(board);
    }
    SortBySelection(list);

    if (!bDefence) {
        // A mate the normal table already knows goes first.
        CCacheCell cell;
        engine.m_CacheNormal[board.m_nSide & 1].GetCopy(board, cell);
        CSST known;
        if (cell.IsUsed() && cell.IsMate() && CCacheCell::GetSST(&cell, known, board) && known.IsMove()) {
            const int nIndex = FindMove(list, known);
            if (nIndex >= 0) {
                list.ToFirst(nIndex);
                char head[96];
                std::snprintf(head, sizeof(head), "■【詰め将棋】通常置換表にヒット [%d] ", cell.GetScoreKindValue());
                std::string text;
                known.GetString(text);
                OutputLog(head + text + "\r\n", 0x000000, 5);
                CSST pvStore[SEARCH_PV_MAX];
                CSSTBase pv(pvStore, SEARCH_PV_MAX);
                search.GetPVFromHash(board, pv, list[0], 2);
                pv.GetPVText(text, 0);
                OutputLog(text + "\r\n", 0x000000, 3);
            }
        }
    }

    CSST best = list[0];
    int nBestDist = 0;
    if (!bGameSearch) {
        search.m_sstRootBest = best;
        search.m_sstRootMove = best;
        search.PublishProgress(1);
    }
    board.GetKey(data.m_Path[PATH_BASE]);
    CSSTKillerMoves killers;
    CSST pvStore[SEARCH_PV_MAX];
    CSSTBase pv(pvStore, SEARCH_PV_MAX);
    HTREEITEM hBestItem = nullptr;

    const CRootWindow window = GetRootWindow(bDefence, nRootSide);
    int t = window.m_nStart;
    bool bTimeOut = false;
    bool bStop = false;
    CBoardUndo undo;
    for (search.m_nTsumeIteration = 1; search.m_nTsumeIteration <= search.m_nTsumeMaxIteration;
         search.m_nTsumeIteration++) {
        if (bTree) {
            TreeDeleteChildren(TVI_ROOT);
            hBestItem = nullptr;
        }
        if (!bGameSearch) {
            search.m_nPercent = 0;
            search.PublishProgress(1);
        }
        int nAlpha = window.m_nAlpha;
        int nBeta = window.m_nBeta;
        t = window.m_nStart;
        int nDone = 0;

        for (int i = 0; i < list.m_nSize; i++) {
            CSST& m = list[i];
            if (bDefence) {
                const bool bUnsupported =
                    m.IsDrop() && m.m_nAfterPos < BOARD_SIZE && board.m_pKiki[m.m_nSrcOwner & 1][m.m_nAfterPos] == 0;
                m.m_nGenPhase = bUnsupported ? 1 : 0;
                if (bUnsupported)
                    m.m_bTsumeMudaAi = 0;
            }
            HTREEITEM hItem = nullptr;
            if (bTree) {
                std::string text;
                m.GetString(text);
                hItem = TreeInsertItem(text, TVI_ROOT);
            }
            if (!bGameSearch) {
                search.m_sstRootBest = best;
                search.m_sstRootBest.m_nResultScore = static_cast<std::int16_t>(t);
                search.m_sstRootMove = m;
                search.PublishProgress(1);
            }

            undo.ClearLog();
            board.SaveUndo(undo);
            if (board.Move(m, undo) != 0) {
                // The move captured the king.
                board.UnMove(undo, m);
                return takeKing(m);
            }
            int value;
            int nDist = 0;
            if (board.IsOute(board.m_nSide & 1)) {
                // The mover's own king is left in check.
                value = nRootSide == 1 ? SCORE_MATE : -SCORE_MATE;
                nDist = 1;
                CSearchData::AddLeaves(data.m_nTsumeLeaf, 1);
            } else {
                CSST reply;
                value = AlphaBetaTsume(1, bDefence ? 0 : 1, &board, &m, nAlpha, nBeta, search.m_nTsumeIteration + 1,
                                       1, &nDist, &killers, &reply, hItem);
            }
            board.UnMove(undo, m);
            if (search.IsStopped() || value == SCORE_STOPPED) {
                search.MarkStopped();
                return SCORE_STOPPED;
            }
            if (value == SCORE_TIMEOUT) {
                bTimeOut = true;
                bStop = true;
                break;
            }
            if (value == SCORE_ABORT) {
                // Only the dedicated search's own proof announces this; the search ends with what it has.
                OutputLog("★想定外★ SearchTsume()でTSUMI_STOP\r\n", 0x000080, 3);
                bStop = true;
                break;
            }
            nDone++;
            if (hItem != nullptr) {
                char note[48];
                std::snprintf(note, sizeof(note), " ,%d(%d)", value, nDist);
                TreeAppendText(hItem, note);
            }
            m.m_nResultScore = static_cast<std::int16_t>(value);

            if (bDefence && m.m_nGenPhase == 1 && m.m_bTsumeMudaAi && nBestDist != 0 && IsRootMated(t, nRootSide))
                continue;
            const bool bBetter = nRootSide == 0 ? value > t : value < t;
            if (bBetter) {
                t = value;
                if (nRootSide == 0)
                    nAlpha = value;
                else
                    nBeta = value;
                best = m;
                nBestDist = nDist;
                hBestItem = hItem;
                list.ToFirst(i);
            }
            if (bGameSearch) {
                if (!search.m_bAnalyze && IsRootMate(t, nRootSide)) {
                    bStop = true;
                    break;
                }
            } else {
                search.m_nPercent = 100 * (i + 1) / list.m_nSize;
                search.PublishProgress(1);
            }
            if (search.m_dTsumeTimeLimit != 0 && search.GetElapsed() > search.m_dTsumeTimeLimit) {
                bTimeOut = true;
                bStop = true;
                break;
            }
        }
        // An iteration cut short keeps only what the searched moves prove.
        if (nDone < list.m_nSize && !IsProvenForRoot(t, bDefence, nRootSide))
            t = 0;

        search.GetPVFromHash(board, pv, best, bDefence ? 3 : 2);
        if (!bGameSearch || t != 0) {
            char head[96];
            std::snprintf(head, sizeof(head), "%d/%d[%3.1f](%5d)(%d) ", search.m_nTsumeIteration,
                          search.m_nTsumeMaxIteration, search.GetElapsed(), t, nBestDist + 1);
            std::string text;
            pv.GetPVText(text, search.m_nTsumeIteration + 1);
            OutputLog(head + text + "\r\n", 0x000000, 3);
        }
        const bool bFirstSettles = (!bDefence) == (nRootSide == 0);
        const bool bSettled = bFirstSettles ? (t == -1 || t >= SCORE_DECISIVE) : (t == 1 || t <= -SCORE_DECISIVE);
        if (bSettled || bStop)
            break;
    }

    // ---- Finish.
    if (!bGameSearch) {
        search.m_nPercent = 100;
        search.PublishProgress(1);
    }
    data.m_sstBestMove = best;
    data.m_sstBestMove.m_nScore = static_cast<std::int16_t>(t);
    search.m_TsumePV.AddList(pv);
    search.m_nTsumi = -1;
    search.m_nTsumiLen = 0;
    if (!bDefence && IsRootMate(t, nRootSide)) {
        search.m_nTsumi = 1;
        search.m_nTsumiLen = nBestDist + 1;
    } else if (!bDefence && t == (nRootSide == 0 ? -1 : 1)) {
        search.m_nTsumi = 0;
    } else if (bDefence && IsRootMated(t, nRootSide)) {
        // The defence: every move of the root side is mated, the longest after nBestDist + 1 plies.
        search.m_nTsumi = 1;
        search.m_nTsumiLen = nBestDist + 1;
    } else if (bDefence && IsProvenForRoot(t, bDefence, nRootSide)) {
        search.m_nTsumi = 0;
    }
    if (!bDefence && search.m_nTsumi == 1 && search.m_nTsumiLen >= 7)
        search.m_bGoodMove = 1;

    if (hBestItem != nullptr)
        TreeAppendText(hBestItem, " ,★");
    char head[64];
    std::snprintf(head, sizeof(head), "詰め 全指手数：%d  全指手：", list.m_nSize);
    std::string text;
    list.GetText(text, 1);
    OutputLog(head + text + "\r\n", 0x000000, 3);

    if (search.m_bStopRequest.load()) {
        search.MarkStopped();
        return SCORE_STOPPED;
    }
    return bTimeOut ? SCORE_TIMEOUT : RESULT_MOVE;
}
