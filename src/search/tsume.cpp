// The node search of the mate search, AlphaBetaTsume: a depth-first alpha-beta over checks at attacker
// nodes and evasions at defender nodes. It proves mates and reports their length; it never evaluates. A
// node returns a mate score, the attacker's no-mate value (-1 / +1), 0 when nothing was settled within its
// depth budget, or one of the stop codes, which are passed up unchanged. Proofs, refutations and the move
// lists of expanded nodes go to the mate tables and the move-list pool, which all search threads share.
#include "search/engine_data.h"
#include "search/search.h"
#include "search/sst_gen.h"
#include "search/tree_feed.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdio>
#include <string>

namespace {

constexpr int PATH_BASE = 49;       // path entry of the mate search's ply 0
constexpr int PLY_LIMIT_TSUME = 39; // deepest node of the dedicated mate search
constexpr int PLY_LIMIT_PROBE = 35; // deepest node of a probe from the normal search
constexpr int TIME_CHECK_NODES = 100;

bool IsStopCode(int v)
{
    return v == SCORE_STOPPED || v == SCORE_TIMEOUT || v == SCORE_ABORT;
}

// Mates for the first / the second player, from the first player's point of view.
bool IsMateFor(int v, int side)
{
    return side == 0 ? v >= SCORE_DECISIVE : v <= -SCORE_DECISIVE;
}

// The attacker (side) has no mate.
int NoMateValue(int side)
{
    return side == 0 ? -1 : 1;
}

// The side to move is mated in the position nPly plies from the root.
int MatedValue(int side, int nPly)
{
    return side == 1 ? SCORE_MATE - nPly : nPly - SCORE_MATE;
}

void Logf(COLORREF colour, int nLevel, const char* format, int nValue)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, nValue);
    OutputLog(line, colour, nLevel);
}

// The notes on the search-tree window; only the dedicated mate search writes them.
struct CTreeNotes {
    bool m_bOn;
    HTREEITEM m_hItem;

    void Append(const std::string& text) const
    {
        if (m_bOn)
            TreeAppendText(m_hItem, text);
    }
    void Appendf(const char* format, int a, int b = 0, int c = 0) const
    {
        if (!m_bOn)
            return;
        char text[96];
        std::snprintf(text, sizeof(text), format, a, b, c);
        TreeAppendText(m_hItem, text);
    }
    void AppendMove(const char* label, const CSST& sst) const
    {
        if (!m_bOn)
            return;
        std::string text;
        sst.GetString(text);
        TreeAppendText(m_hItem, label + text);
    }
    HTREEITEM AddChild(const CSST& sst) const
    {
        if (!m_bOn)
            return nullptr;
        std::string text;
        sst.GetString(text);
        return TreeInsertItem(text, m_hItem);
    }
};

// A move of the defender that drops a piece where none of its pieces defends it.
bool IsUnsupportedDrop(const CBoard& board, const CSST& sst)
{
    return sst.IsDrop() && sst.m_nAfterPos < BOARD_SIZE && board.m_pKiki[sst.m_nSrcOwner & 1][sst.m_nAfterPos] == 0;
}

// The attacker captures an unsupported interposed piece on its square with a long-range piece.
bool CapturesUselessInterposition(const CSST* pLastSST, const CSST& sst)
{
    if (pLastSST == nullptr || !pLastSST->IsMove() || !pLastSST->IsDrop() || pLastSST->m_nGenPhase != 1)
        return false;
    if (sst.IsDrop() || sst.m_nGetIndex == NO_INDEX || sst.m_nAfterPos != pLastSST->m_nAfterPos)
        return false;
    const int kind = sst.m_nSrcKind & 7;
    return kind == KIND_HI || kind == KIND_KAKU || (kind == KIND_KYO && !sst.m_bSrcNari && !sst.m_bAfterNari);
}

// The node has been reached before on its own line by the same side to move with at least as much in
// the attacker's hand: the attacker cannot profit from going round.
bool RepeatsOnPath(const CSearchData& data, const CBoard& board, int nPly)
{
    const int side = board.m_nSide & 1;
    for (int p = nPly % 2; p < nPly; p += 2) {
        const CBoardKey& key = data.m_Path[PATH_BASE + p];
        if (key.m_nSide != side || key.m_nHash != board.m_nHash)
            continue;
        if (key.MochigomaPack == board.MochigomaPack)
            return true;
        // The first player's pack is the hand of the first player; its guard bits compare kind by kind.
        if (side == 0 ? MochigomaCovers(key.MochigomaPack, board.MochigomaPack)
                      : MochigomaCovers(board.MochigomaPack, key.MochigomaPack))
            return true;
    }
    return false;
}

bool InGameHistory(CEngineData& engine, const CBoard& board)
{
    CCacheCell* pCell = engine.m_CacheSennichite.Get(board);
    if (pCell == nullptr)
        return false;
    const bool bFound = pCell->IsUsed() && pCell->IsSame(board.m_nHash, board.MochigomaPack, board.m_nSide & 1);
    CCache::Unlock(pCell);
    return bFound;
}

// The normal-table entry of a mated or mating position: any depth, the side bit, the move when given.
CCacheCell MakeNormalMateCell(const CBoard& board, int score, int kind, const CSST* pMove)
{
    CCacheCell cell{};
    cell.m_nHash = board.m_nHash;
    cell.MochigomaPack = board.MochigomaPack;
    cell.m_nScore = static_cast<std::int16_t>(score);
    cell.m_nDepth = 255;
    cell.m_nScoreKind = static_cast<std::uint8_t>(kind);
    cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | CACHE_ANY_DEPTH | ((board.m_nSide & 1) ? CACHE_SIDE : 0));
    cell.SetMove(pMove);
    return cell;
}

}  // namespace

int CSearchThread::AlphaBetaTsume(int nTsumeMode, int bUke, CBoard* pBoard, CSST* pLastSST, int nAlphaScore,
                                  int nBetaScore, int nTsumeDepth, int nPly, int* pHSD, CSSTKillerMoves* pKillers,
                                  CSST* pBest, HTREEITEM hTreeItem)
{
    CSearch& search = *m_pSearch;
    CEngineData& engine = *g_pEngineData;
    CSearchData& data = *m_pSearchData;
    CBoard& board = *pBoard;
    const int side = board.m_nSide & 1;
    const CTreeNotes notes{nTsumeMode == 1 && hTreeItem != nullptr && IsTreeShown(), hTreeItem};
    // The window the node was called with: the bounds of its leaf entries are judged against it.
    const int nCalledAlpha = nAlphaScore;
    const int nCalledBeta = nBetaScore;

    // ---- Entry.
    data.m_nTsumeNode++;
    data.m_nTsumeNodeTotal++;
    m_nNodeCount++;
    pBest->Clear();
    *pHSD = 0;

    if (search.m_bTimeOut.load())
        return SCORE_TIMEOUT;
    if (search.m_bAbort.load())
        return SCORE_ABORT;
    if (search.m_bStopRequest.load()) {
        search.MarkStopped();
        return SCORE_STOPPED;
    }

    if (m_nNodeCount > TIME_CHECK_NODES) {
        m_nNodeCount = 0;
        if (nTsumeMode == 0) {
            // A probe of the normal search keeps its time: the thinking time from the second iteration
            // on, a clock's maximum always.
            const bool bThinkingTime = search.m_dTimeLimit != 0 && search.m_bTimeCheck;
            const double elapsed =
                bThinkingTime || search.m_dTimeLimitMax != 0 ? search.GetElapsed() - search.m_dPonderElapsed : 0;
            if (search.IsPastTimeLimitMax(elapsed)) {
                search.m_bTimeOut.exchange(1);
                Logf(0x808000, 4, "AlphaBetaTsume(通常)でタイムアウト ThreadID:%d\r\n", m_nThreadID);
                return SCORE_TIMEOUT;
            }
            if (bThinkingTime) {
                const double limit =
                    (search.m_nPonderExtra + search.m_dTimeLimit) * (search.m_bTimeExtend ? 1.2 : 1.0);
                if (elapsed > limit) {
                    // The leaves of every record in use together must pass the minimum first.
                    std::int64_t nLeaves = 0;
                    for (const CSearchData& record : search.m_SearchData)
                        if (record.m_bInUse.load() == 1)
                            nLeaves += record.LeavesForTimeCheck();
                    if (nLeaves > search.m_nMinLeaf) {
                        search.m_bTimeOut.exchange(1);
                        Logf(0x808000, 4, "AlphaBetaTsume(通常)でタイムアウト ThreadID:%d\r\n", m_nThreadID);
                        return SCORE_TIMEOUT;
                    }
                }
            }
        } else if (search.m_dTsumeTimeLimit != 0 &&
                   search.GetElapsed() - search.m_dPonderElapsed > search.m_dTsumeTimeLimit) {
            Logf(0x808000, 4, "AlphaBetaTsume(詰め)でタイムアウト ThreadID:%d\r\n", m_nThreadID);
            return SCORE_TIMEOUT;
        }
    }

    // The parallel mate search's result is taken over under the controller's lock; the flags are read
    // first so that a node takes that lock only once the mate thread has actually finished.
    if (search.m_bTsumeThread.load() && search.m_bTsumeThreadDone.load() && search.CheckTsumeThread()) {
        Logf(0x808000, 4, "詰将棋ルーチンで詰んだので通常スレッドは停止(詰AB) ThreadID:%d\r\n", m_nThreadID);
        return SCORE_ABORT;
    }

    auto countLeaf = [&] {
        CSearchData::AddLeaves(data.m_nTsumeLeaf, 1);
        if (nTsumeMode == 1) {
            data.m_nLeafPlySum += nPly;
            if (nPly > data.m_nMaxPly)
                data.m_nMaxPly = nPly;
        }
        notes.Append(" 末端");
    };

    if (nTsumeDepth <= 0) {
        countLeaf();
        return 0;
    }
    const CKoma* pOwnKing = board.GetOu(side);
    const int bInCheck = pOwnKing != nullptr && pOwnKing->m_nPos != POS_HAND && board.IsOute(side ^ 1);
    if (bUke && !bInCheck) {
        // The attacker's move gave no check: the attacker (the other side) has no mate along this line.
        countLeaf();
        return NoMateValue(side ^ 1);
    }
    if (nPly > (nTsumeMode == 1 ? PLY_LIMIT_TSUME : PLY_LIMIT_PROBE)) {
        countLeaf();
        return 0;
    }
    if (!bUke && (InGameHistory(engine, board) || RepeatsOnPath(data, board, nPly))) {
        countLeaf();
        return NoMateValue(side);
    }
    board.GetKey(data.m_Path[PATH_BASE + nPly]);

    if (engine.m_CheckBoard.Matches(board.m_nHash, board.MochigomaPack, side, search.m_nIteration)) {
        std::string text;
        if (pLastSST != nullptr)
            pLastSST->GetString(text);
        OutputLog("\r\n★ 調査盤面(AlphaBetaTsume) -------------------------------------------- \r\n", 0x808000, 0);
        OutputLog("直前手:" + text + "\r\n" + board.GetBODString(TEAI_CURRENT, 0), 0x808000, 0);
        OutputLog("------------------------------------------------------------------------- \r\n", 0x808000, 0);
    }

    // ---- Normal table: a mate or a proven no-mate of the position.
    {
        CCacheCell cell;
        engine.m_CacheNormal[side].GetCopy(board, cell);
        if (cell.IsUsed() && cell.m_nScoreKind >= 2 && cell.m_nScoreKind <= 5) {
            data.m_nHashHit++;
            int value = cell.GetScoreKindValue();
            if (cell.m_nScoreKind == 4) {
                value = SCORE_MATE - cell.m_nHSD - nPly;
                *pHSD = cell.m_nHSD;
            } else if (cell.m_nScoreKind == 5) {
                value = nPly - SCORE_MATE + cell.m_nHSD;
                *pHSD = cell.m_nHSD;
            }
            CSST move;
            if (CCacheCell::GetSST(&cell, move, board) && move.IsMove()) {
                *pBest = move;
                pKillers->AddUniq(&move);
                notes.AppendMove(" ,通ハ:", move);
            }
            countLeaf();
            return value;
        }
    }

    // ---- Mate table: the node's own entry, else a proven mate of the same board with less in the
    // attacker's hand.
    CCache& table = bUke ? engine.m_CacheTsumeUke : engine.m_CacheTsumeOute;
    CCacheTsumeCell found;
    CCache::CMateProbe probe;  // the node's stores into the table start where this probe stopped
    table.GetTsumeCopy(board, found, &probe);
    bool bOwnCell = false;
    if (found.IsUsed()) {
        data.m_nHashHit++;
        bOwnCell = found.IsSame(board.m_nHash, board.MochigomaPack, side);
        const bool bExact = (found.m_nFlags & (CACHE_LOWER | CACHE_UPPER)) == 0;
        CSST move;
        if ((found.m_nDepth >= nTsumeDepth || (found.m_nScore != 0 && bExact)) &&
            CCacheTsumeCell::GetSST(&found, move, board, bUke ? 3 : 2, 0)) {
            int score = found.m_nScore;
            if (score == SCORE_MATE)
                score = SCORE_MATE - found.m_nHSD - nPly;
            else if (score == -SCORE_MATE)
                score = nPly - SCORE_MATE + found.m_nHSD;
            const char* szNote = nullptr;
            if (found.m_nFlags & CACHE_UPPER) {
                if (nAlphaScore >= score)
                    szNote = " ハB[HSD:%d] ";
                else
                    nBetaScore = score;
            } else if (found.m_nFlags & CACHE_LOWER) {
                if (score >= nBetaScore)
                    szNote = " ハA[HSD:%d] ";
                else
                    nAlphaScore = score;
            } else {
                szNote = " ハ真[HSD:%d] ";
            }
            if (szNote != nullptr) {
                *pBest = move;
                if (move.IsMove())
                    pKillers->AddUniq(&move);
                *pHSD = found.m_nHSD;
                notes.Appendf(szNote, found.m_nHSD);
                countLeaf();
                return score;
            }
        }
        if (!bOwnCell)
            found.m_nFlags = 0;
    }

    // ---- Mate in one.
    if (!bUke && !bInCheck) {
        CSST mate;
        if (board.FindMate1Ply(side, mate)) {
            const int nMate = side == 0 ? SCORE_MATE - 1 : 1 - SCORE_MATE;
            CCacheTsumeCell cell;
            CCacheTsumeCell::Fill(cell, board.m_nHash, board.MochigomaPack, nMate, nCalledAlpha, nCalledBeta, side, 255,
                                  1, 0, &mate);
            // Depth 255: the entry replaces whatever the position held.
            engine.m_CacheTsumeOute.SetTsume(board, cell, &probe);
            engine.m_CacheNormal[side].Set(board, MakeNormalMateCell(board, nMate, 0, &mate));
            engine.m_CacheNormal[side].SetMate(board, cell);
            *pBest = mate;
            *pHSD = 1;
            pKillers->AddUniq(&mate);
            notes.AppendMove(" ,一手詰:", mate);
            countLeaf();
            return side == 0 ? SCORE_MATE - 1 - nPly : nPly - (SCORE_MATE - 1);
        }
    }

    // ---- Moves.
    const bool bOwnList = bOwnCell && found.m_nListStart != -1;
    if (bOwnCell)
        notes.Appendf(" 指リ(LT:%d LS:%d)", found.m_nListStart, found.m_nListSize);
    CSSTGen gen;
    gen.SetTsume(pBoard, bInCheck, nPly, pLastSST, bOwnCell ? &found : nullptr, pKillers,
                 bUke ? CSSTGen::MODE_TSUME_UKE : CSSTGen::MODE_TSUME_OUTE, bOwnList ? found.m_nListStart : -1,
                 bOwnList ? found.m_nListSize : 0);

    // The leaf of a defender without evasion, of an attacker without check, or of a defender with more
    // evasions than its budget: stored with the defender's evasions so that the next visit reuses them.
    auto leaf = [&](int value) {
        const bool bProven = value != 0;
        CCacheTsumeCell cell;
        CCacheTsumeCell::Fill(cell, board.m_nHash, board.MochigomaPack, value, nCalledAlpha, nCalledBeta, side,
                              bProven ? 255 : nTsumeDepth, 0, 0, nullptr);
        if (bOwnCell) {
            cell.m_nListStart = found.m_nListStart;
            cell.m_nListSize = found.m_nListSize;
            cell.m_nFlags = static_cast<std::uint8_t>((cell.m_nFlags & ~CACHE_BIT5) | (found.m_nFlags & CACHE_BIT5));
        }
        if (bUke && value == 0 && cell.m_nListStart == -1) {
            std::uint32_t nStart;
            int nLength;
            if (engine.m_CacheSST.AddList(gen.m_List, nStart, nLength)) {
                cell.m_nListStart = static_cast<std::int32_t>(nStart);
                cell.m_nListSize = static_cast<std::uint8_t>(nLength);
            }
        }
        table.SetTsume(board, cell, &probe);
        if (bUke && bProven) {
            const int nMated = side == 1 ? SCORE_MATE : -SCORE_MATE;
            engine.m_CacheNormal[side].Set(board, MakeNormalMateCell(board, nMated, side == 1 ? 4 : 5, nullptr));
        }
        if (value >= SCORE_DECISIVE || value <= -SCORE_DECISIVE)
            engine.m_CacheNormal[side].SetMate(board, cell);
        countLeaf();
        return value;
    };

    int nChildDepth = nTsumeDepth;
    if (bUke) {
        const int v = gen.m_List.m_nSize - gen.m_List.CountExtraWeakDrops(board);
        if (v <= 0)
            return leaf(MatedValue(side, nPly));
        if (nTsumeDepth - v <= 0)
            return leaf(0);
        nChildDepth = nTsumeDepth - v;
    }

    CSST localStore[SST_LIST_MAX];
    CSSTBase local(localStore, SST_LIST_MAX);
    CSSTKillerMoves childKillers;
    int best = side == 0 ? nAlphaScore : nBetaScore;
    int nBestAlpha = nAlphaScore;
    int nBestBeta = nBetaScore;
    CSST bestMove;
    bestMove.Clear();
    int nBestDist = 0;
    bool bAnyMove = false;

    CSST sst;
    CBoardUndo undo;
    while (gen.Next(pBoard, sst)) {
        bAnyMove = true;
        local.Add(sst);
        if (bUke) {
            const bool bUnsupported = IsUnsupportedDrop(board, sst);
            sst.m_nGenPhase = bUnsupported ? 1 : 0;
            if (bUnsupported)
                sst.m_bTsumeMudaAi = 0;
        }
        const int nAlphaBefore = nAlphaScore;
        const int nBetaBefore = nBetaScore;
        const HTREEITEM hChild = notes.AddChild(sst);

        undo.ClearLog();
        board.SaveUndo(undo);
        if (board.Move(sst, undo) != 0 || undo.m_bRejected) {
            // A record the board refuses, or one that takes a king, is no move of this search.
            board.UnMove(undo, sst);
            continue;
        }
        int value;
        int nChildDist = 0;
        CSST childBest;
        if (board.IsOute(board.m_nSide & 1)) {
            // The move leaves the mover's own king in check.
            value = side == 1 ? SCORE_MATE - nPly : nPly - SCORE_MATE;
            nChildDist = 1;
        } else {
            bool bSearched = false;
            value = 0;
            if (!bUke && CapturesUselessInterposition(pLastSST, sst)) {
                // Search on as though the interposed piece had gone back to the defender's hand: when the
                // attacker mates all the same, the interposition only lengthened the mate.
                board.ReturnGetKoma(sst);
                value = AlphaBetaTsume(nTsumeMode, 1, pBoard, &sst, nAlphaScore, nBetaScore, nChildDepth, nPly + 1,
                                       &nChildDist, &childKillers, &childBest, hChild);
                board.ReturnGetKoma(sst);
                if (!IsStopCode(value) && IsMateFor(value, side)) {
                    pLastSST->m_bTsumeMudaAi = 1;
                    bSearched = true;
                }
            }
            if (!bSearched && !IsStopCode(value) && !search.IsStopped())
                value = AlphaBetaTsume(nTsumeMode, bUke ^ 1, pBoard, &sst, nAlphaScore, nBetaScore, nChildDepth,
                                       nPly + 1, &nChildDist, &childKillers, &childBest, hChild);
        }
        if (search.IsStopped() || value == SCORE_STOPPED) {
            board.UnMove(undo, sst);
            return SCORE_STOPPED;
        }
        if (value == SCORE_TIMEOUT || value == SCORE_ABORT) {
            board.UnMove(undo, sst);
            return value;
        }
        board.UnMove(undo, sst);
        notes.Appendf(" ,CS:%3d, SD:%d, D:%d", value, nChildDist, nPly);

        if (bUke && sst.m_nGenPhase == 1 && sst.m_bTsumeMudaAi && nBestDist != 0 && IsMateFor(best, side ^ 1))
            continue;  // a useless interposition does not lengthen a mate already proven
        if (side == 0) {
            if (value > best) {
                best = value;
                bestMove = sst;
                nBestDist = nChildDist;
                nBestAlpha = nAlphaBefore;
                nBestBeta = nBetaBefore;
            }
            if (value > nAlphaScore)
                nAlphaScore = value;
            if (nAlphaScore >= nBetaScore) {
                best = nBetaScore;
                notes.Append(" CUTb");
                break;
            }
        } else {
            if (value < best) {
                best = value;
                bestMove = sst;
                nBestDist = nChildDist;
                nBestAlpha = nAlphaBefore;
                nBestBeta = nBetaBefore;
            }
            if (value < nBetaScore)
                nBetaScore = value;
            if (nAlphaScore >= nBetaScore) {
                best = nAlphaScore;
                notes.Append(" CUTa");
                break;
            }
        }
    }
    if (!bUke && !bAnyMove)
        return leaf(NoMateValue(side));

    // ---- Store the node: its value, its best move and its complete move list.
    notes.Appendf(" [★ BS:%d BSD:%d]", best, nBestDist);
    const int nStored = bestMove.IsMove() ? best : 0;
    CCacheTsumeCell cell;
    CCacheTsumeCell::Fill(cell, board.m_nHash, board.MochigomaPack, nStored, nBestAlpha, nBestBeta, side, nTsumeDepth,
                          nBestDist + 1, 1, bestMove.IsMove() ? &bestMove : nullptr);
    const bool bGenerated = gen.m_nCurPhase >= (bUke ? 1 : 2);
    auto completeList = [&] {
        CSST rest;
        while (gen.Next(pBoard, rest))
            local.Add(rest);
    };
    if (bOwnCell && (found.m_nFlags & CACHE_BIT5)) {
        cell.m_nListStart = found.m_nListStart;
        cell.m_nListSize = found.m_nListSize;
    } else if (bOwnCell && bGenerated) {
        completeList();
        if (found.m_nListStart != -1) {
            if (local.m_nSize == found.m_nListSize)
                engine.m_CacheSST.SetList(local, static_cast<std::uint32_t>(found.m_nListStart), found.m_nListSize);
            cell.m_nListStart = found.m_nListStart;
            cell.m_nListSize = found.m_nListSize;
        } else {
            std::uint32_t nStart;
            int nLength;
            if (engine.m_CacheSST.AddList(local, nStart, nLength)) {
                cell.m_nListStart = static_cast<std::int32_t>(nStart);
                cell.m_nListSize = static_cast<std::uint8_t>(nLength);
            }
        }
    } else if (bOwnCell) {
        cell.m_nListStart = found.m_nListStart;
        cell.m_nListSize = found.m_nListSize;
        cell.m_nFlags = static_cast<std::uint8_t>(cell.m_nFlags & ~CACHE_BIT5);
    } else if (bGenerated) {
        completeList();
        std::uint32_t nStart;
        int nLength;
        if (engine.m_CacheSST.AddList(local, nStart, nLength)) {
            cell.m_nListStart = static_cast<std::int32_t>(nStart);
            cell.m_nListSize = static_cast<std::uint8_t>(nLength);
        }
    } else {
        cell.m_nFlags = static_cast<std::uint8_t>(cell.m_nFlags & ~CACHE_BIT5);
    }
    table.SetTsume(board, cell, &probe);
    const bool bExact = (cell.m_nFlags & (CACHE_LOWER | CACHE_UPPER)) == 0;
    const bool bMate = best >= SCORE_DECISIVE || best <= -SCORE_DECISIVE;
    if (bExact && nStored != 0 && bMate)
        engine.m_CacheNormal[side].SetMate(board, cell);

    if (bMate)
        *pBest = bestMove;
    if (bestMove.IsMove())
        pKillers->AddUniq(&bestMove);
    *pHSD = nBestDist + 1;
    return best;
}
