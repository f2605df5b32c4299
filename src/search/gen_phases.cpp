// The phases of the staged generator: what each generates, how it selects among its moves and what
// depth each move costs. Every phase reuses the generator's one move list.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "eval/form.h"
#include "search/engine_data.h"
#include "search/ordering_util.h"
#include "search/search.h"
#include "search/sst_gen.h"
#include "shared/info_window.h"

using namespace ordering;

namespace {

// The cap passed to SetDeductPoints for the kept moves of every phase and of the dump. The pass
// skips that call and takes kPassDeduct directly as its deduct point.
constexpr int kDeductCap = 60;
constexpr int kPassDeduct = 45;

// Hash-move depth adjustments by ply for PV nodes, children of PV nodes, the first root move and others.
constexpr int kHashPv[9] = {10, 10, 8, 7, 6, 5, 4, 3, 2};
// Each table is read only for plies inside its length. Outside it, a PV node subtracts 1 and the
// other three kinds subtract nothing, so GenCache leaves their a unchanged.
constexpr int kHashParentPv[5] = {4, 4, 3, 2, 1};
constexpr int kHashFirstRoot[4] = {2, 2, 1, 1};
constexpr int kHashPlain[3] = {2, 2, 1};

// Worth of a piece to choose among targets: its value as it stands plus its unpromoted value.
inline int Worth(const CBoard& b, int idx) { return PieceS(b, idx); }

// Codes from 1 up to but not including KIKI_XRAY count as direct attacks. Code 0 (no attack) and
// x-ray codes are excluded, so later phases only consider pieces hit without anything in between.
inline bool IsDirectCode(int c) { return c >= 1 && c < KIKI_XRAY; }

// The pieces of one side on the board, in m_Koma order.
template <class Fn>
void ForEachPiece(const CBoard& b, int side, Fn fn)
{
    // Every m_Koma entry is visited, including pieces in hand; the position test below skips
    // those.
    for (int i = 0; i < b.m_nKomaNum; i++) {
        const CKoma& k = b.m_Koma[i];
        if (k.m_nOwner == side && k.m_nPos != POS_HAND)
            fn(i, k);
    }
}

// The piece that made a real move, when it still stands on the board for the given side; else -1.
int MovedPiece(const CBoard& b, const CSST* pMove, int side)
{
    // Gives -1 for a move that was not given, and for an index outside the current piece count.
    if (!IsGiven(pMove) || pMove->m_nSrcIndex >= b.m_nKomaNum)
        return -1;
    const CKoma& k = b.m_Koma[pMove->m_nSrcIndex];
    // A piece captured since it moved now sits in hand or belongs to the other side, so it also
    // yields -1.
    return k.m_nPos != POS_HAND && k.m_nOwner == side ? pMove->m_nSrcIndex : -1;
}

// A drop of the side's last pawn in hand onto q, unless it is a pawn-drop mate.
void AddPawnDrop(CSSTBase& list, CBoard& b, int side, int q)
{
    // The drop uses the last index in the side's hand list of pawns.
    const int n = b.m_nMochigomaNum[side][KIND_FU];
    if (n == 0)
        return;
    CSST m{};
    m.m_nSrcIndex = b.m_nMochigomaList[side][KIND_FU][n - 1];
    m.m_nSrcKind = KIND_FU;
    m.m_nSrcOwner = static_cast<std::uint8_t>(side);
    m.m_nSrcPos = POS_HAND;
    m.m_nAfterPos = static_cast<std::uint8_t>(q);
    m.m_nGetIndex = NO_INDEX;
    // Only a drop directly in front of the enemy king gives check, so the costly pawn-drop-mate
    // test runs only then. A drop that passes the test is discarded.
    if (KingSquare(b, side ^ 1) == q + Forward(side) && m.IsUchiFuZume(b))
        return;
    list.Add(m);
}

}  // namespace

// ---- Common steps.

void CSSTGen::Score(CBoard& board)
{
    m_List.ScoreAll(board, m_pLastSST, &m_ThreatSST, m_pOwnForm, &m_Analysis, 1, m_nPly, m_nRestPoint, m_bPvNode);
}

// Compacts the list in place while keeping its order. m_Uniq.Set accepts a move only on its first
// entry, so duplicates and moves entered by earlier phases drop out. It then sets the deduct
// points and returns the surviving count.
int CSSTGen::MarkAndCost()
{
    // A move met a second time within the phase was already entered: it is kept only once.
    int n = 0;
    for (int i = 0; i < m_List.m_nSize; i++)
        if (m_Uniq.Set(m_List[i]))
            m_List[n++] = m_List[i];
    m_List.m_nSize = n;
    m_List.SetDeductPoints(kDeductCap);
    return n;
}

// RemoveGenerated runs before scoring so no move is scored or kept twice across phases. With
// bDropRule, the whole phase is emptied when the first entry after SelectBest is both below the
// cut score and negative.
int CSSTGen::FinishPhase(CBoard& board, int nKeep, bool bDropRule)
{
    m_List.RemoveGenerated(&m_Uniq);
    if (m_List.m_nSize == 0)
        return 0;
    Score(board);
    m_List.SelectBest(m_nCutScore, nKeep);
    if (bDropRule && m_List.m_nSize > 0 && m_List[0].m_nScore < m_nCutScore && m_List[0].m_nScore < 0) {
        m_List.m_nSize = 0;
        return 0;
    }
    return MarkAndCost();
}

// MarkChecks must run before RemoveByScore(0); the removal filters on what the marking wrote.
void CSSTGen::KeepChecks(CBoard& board)
{
    m_List.MarkChecks(board);
    m_List.RemoveByScore(0);
}

// ---- Phase 0: the hash move.

int CSSTGen::GenCache(CBoard& board)
{
    // An unused hash cell gives no hash move, and the phase reports 0.
    m_List.m_nSize = 0;
    if (!m_HashCell.IsUsed())
        return 0;
    CSST m;
    // A cell that cannot be turned back into a move on this board is logged inside a framed banner
    // and yields nothing.
    if (!CCacheCell::GetSST(&m_HashCell, m, board)) {
        const char* line = "************************************************************** \r\n";
        OutputLog(line, 0x000080, 0);
        OutputLog("CSSTGen::GenCache() で指し手生成エラー *********************** \r\n", 0x000080, 0);
        OutputLog(line, 0x000080, 0);
        return 0;
    }
    // A move with owner 255 is rejected. A hash pass is rejected at PV nodes.
    if (m.m_nSrcOwner == 255 || (m_bPvNode && m.m_nStatus == SST_PASS))
        return 0;

    const int to = m.m_nAfterPos;
    const bool bBoardMove = m.m_nStatus == SST_MOVE && m.m_nSrcPos != POS_HAND;
    // e counts opponent attackers and o own attackers on the destination. A destination off the
    // board, such as the pass square, counts 0 for both.
    const int e = to < BOARD_SIZE ? Count(board, m_nSide ^ 1, to) : 0;
    const int o = to < BOARD_SIZE ? Count(board, m_nSide, to) : 0;
    // A recapture takes the very piece that made the last move.
    const bool bRecapture = IsGiven(m_pLastSST) && bBoardMove && m.m_nGetIndex != NO_INDEX &&
                            m.m_nGetIndex == m_pLastSST->m_nSrcIndex;
    const bool bSafeRecapture = bRecapture && e == 0;
    const bool bCapture = bBoardMove && m.m_nGetIndex != NO_INDEX;
    const bool bFreeCapture = bCapture && e == 0;

    // a is the depth adjustment; the first matching case wins. Example: not in check, no check
    // given, no threat, and a recapture of the last mover with e == 0 gives -3.
    int a;
    if (m_bInCheck) {
        a = bSafeRecapture ? -7 : -3;
    } else if (m.m_nStatus == SST_MOVE && m.IsOute(board)) {
        if (m_bThreat)
            a = -4;
        else if (!bBoardMove)
            a = o >= e ? -5 : -3;
        else
            a = o > e ? -5 : -3;
    } else if (m_bThreat) {
        a = -1;
    } else if (bSafeRecapture) {
        a = -3;
    } else if (bRecapture || bFreeCapture) {
        a = -2;
    } else {
        a = bCapture ? -1 : 0;
    }
    const int p = m_nPly;
    if (m_bPvNode) {
        // At PV nodes a first grows by a quarter, with integer division truncating toward zero,
        // then subtracts the ply entry. Example: a = -5 at ply 2 becomes -6, then -14, so d = 2.
        a += a / 4;
        a -= (p >= 0 && p <= 8) ? kHashPv[p] : 1;
    } else if (m_bParentPv) {
        if (p >= 0 && p <= 4)
            a -= kHashParentPv[p];
    } else if (m_bFirstRootMove) {
        if (p >= 0 && p <= 3)
            a -= kHashFirstRoot[p];
    } else if (p >= 0 && p <= 2) {
        a -= kHashPlain[p];
    }
    // At engine level 18 or below, outside analysis, every adjustment is dropped and d stays 16.
    int d = a + 16;
    const bool bAnalyzing = g_pSearch != nullptr && g_pSearch->m_bAnalyze;
    if (g_pEngineData != nullptr && g_pEngineData->m_nLevel <= 18 && !bAnalyzing)
        d = 16;

    m.m_nScore = SST_NO_SCORE;
    // The deduct point is a byte, hence the clamp to 0..255.
    m.m_nDeductPoint = static_cast<std::uint8_t>(std::clamp(d, 0, 255));
    m_List.Add(m);
    // Registering the hash move lets every later phase's RemoveGenerated or MarkAndCost skip it.
    m_Uniq.Set(m);
    return m_List.m_nSize;
}

// ---- Phase 1: killers.

int CSSTGen::GenKillers(CBoard& board)
{
    // Killers that are passes, not valid on this board, or pawn-drop mates are skipped.
    m_List.m_nSize = 0;
    for (int i = 0; i < m_Killers.m_nSize; i++) {
        CSST m = m_Killers[i];
        if (m.m_nStatus == SST_PASS || !m.IsValid(board) || m.IsUchiFuZume(board))
            continue;
        // The stored check status is reset so it is worked out again on this board.
        m.m_nOute = OUTE_UNKNOWN;
        m_List.Add(m);
    }
    m_List.RemoveGenerated(&m_Uniq);
    if (m_List.m_nSize == 0)
        return 0;
    Score(board);
    // Bonuses go by position after RemoveGenerated, so a killer already generated shifts the
    // others up. The first gets 40, and from the fifth on each gets 15.
    static constexpr int kBonus[4] = {40, 30, 25, 20};
    for (int i = 0; i < m_List.m_nSize; i++)
        m_List[i].m_nScore = static_cast<std::int16_t>(m_List[i].m_nScore + (i < 4 ? kBonus[i] : 15));
    return MarkAndCost();
}

// ---- Phase 2: the most valuable undefended enemy piece.

int CSSTGen::GenToruMaxKoma(CBoard* pBoard)
{
    // A missing board is logged and gives no moves.
    m_List.m_nSize = 0;
    if (pBoard == nullptr) {
        OutputLog("CSSTGen::GenToruMaxKoma() pBoard:NULL \r\n", 0x000080, 0);
        return 0;
    }
    CBoard& b = *pBoard;
    const int s = m_nSide, o = s ^ 1;
    int best = -1, bestWorth = -1;
    ForEachPiece(b, o, [&](int i, const CKoma& k) {
        // The target must be attacked by the side and not defended by the opponent. A strict >
        // keeps the first of equally worthy pieces in m_Koma order.
        if (Count(b, s, k.m_nPos) > 0 && Count(b, o, k.m_nPos) == 0 && Worth(b, i) > bestWorth) {
            best = i;
            bestWorth = Worth(b, i);
        }
    });
    if (best < 0)
        return 0;
    // All moves onto that square are generated, and only one is kept.
    m_List.GenMovesTo(b, s, b.m_Koma[best].m_nPos);
    return FinishPhase(b, 1, false);
}

// ---- Phase 3: recapture.

int CSSTGen::GenRecapture(CBoard& board)
{
    // The phase runs only when the side attacks the square the last move went to.
    m_List.m_nSize = 0;
    if (!IsGiven(m_pLastSST) || Count(board, m_nSide, m_pLastSST->m_nAfterPos) == 0)
        return 0;
    m_List.GenMovesTo(board, m_nSide, m_pLastSST->m_nAfterPos);
    const int n = FinishPhase(board, 1, false);
    // A positive best recapture gets deduct point 16 in place of the one MarkAndCost set.
    if (n > 0 && m_List[0].m_nScore > 0)
        m_List[0].m_nDeductPoint = 16;
    return n;
}

// ---- Phase 4: the pass.

int CSSTGen::GenPass(CBoard& /*board*/)
{
    // The pass carries PASS_TO as its destination. If a pass was already entered, for instance as
    // the hash move, m_Uniq.Set refuses it and the phase is empty.
    m_List.m_nSize = 0;
    CSST m{};
    m.m_nSrcOwner = static_cast<std::uint8_t>(m_nSide);
    m.m_nSrcPos = POS_HAND;
    m.m_nAfterPos = CCacheSSTCell::PASS_TO;
    m.m_nGetIndex = NO_INDEX;
    m.m_nStatus = SST_PASS;
    if (!m_Uniq.Set(m))
        return 0;
    m.m_nDeductPoint = kPassDeduct;
    m_List.Add(m);
    return 1;
}

// ---- Phases 5 and 6: reply moves.

int CSSTGen::GenReplyMove(CBoard& board, int nIndex)
{
    m_List.m_nSize = 0;
    // A reply move is packed into four bytes. A low byte of NO_MOVE marks an empty slot.
    const std::uint32_t w = m_nReplyMove[nIndex];
    if ((w & 0xFF) == CCacheSSTCell::NO_MOVE)
        return 0;
    // The bytes are unpacked low to high into the cell's four fields.
    CCacheSSTCell cell{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                       static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
    CSST m;
    if (!CCacheSSTCell::Get(&cell, m, board, 0) || m.m_nSrcOwner == 255 || m.IsUchiFuZume(board))
        return 0;
    m_List.Add(m);
    m_List.RemoveGenerated(&m_Uniq);
    if (m_List.m_nSize == 0)
        return 0;
    Score(board);
    // The first reply slot earns a bonus of 25 and the second 20.
    m_List[0].m_nScore = static_cast<std::int16_t>(m_List[0].m_nScore + (nIndex == 0 ? 25 : 20));
    return MarkAndCost();
}

// ---- Phases 7 and 8: close checks and checking drops.

int CSSTGen::GenCloseChecks(CBoard& board)
{
    m_List.m_nSize = 0;
    // Near-king moves are generated with flag 1, and only those marked as checks survive.
    m_List.GenNearKing(board, m_nSide, 1);
    KeepChecks(board);
    return FinishPhase(board, 0, false);
}

int CSSTGen::GenCheckDropPhase(CBoard& board)
{
    m_List.m_nSize = 0;
    m_List.GenCheckDrops(board, m_nSide);
    return FinishPhase(board, 0, false);
}

// ---- Phase 9: answers to the threat move.

int CSSTGen::GenThreatDefence(CBoard& board)
{
    m_List.m_nSize = 0;
    // Without a threat move there is nothing to answer.
    if (!IsGiven(&m_ThreatSST))
        return 0;
    const CSST& T = m_ThreatSST;
    const int s = m_nSide, o = s ^ 1;
    const int to = T.m_nAfterPos;
    const bool bDrop = T.m_nSrcPos == POS_HAND;
    // A drop threat onto an empty square is met by own drops there, when the opponent does not
    // outnumber the side on that square.
    if (bDrop && IsEmpty(board, to) && Count(board, o, to) <= Count(board, s, to))
        m_List.GenDropsTo(board, s, to);
    // Moving onto the threatened square is tried only when the side has more attackers there than
    // the opponent.
    if (IsEmpty(board, to) && Count(board, s, to) > Count(board, o, to))
        m_List.GenMovesTo(board, s, to);
    // The threatening piece's source square is attacked only when the opponent does not defend it
    // and the side attacks it.
    if (!bDrop && Count(board, o, T.m_nSrcPos) == 0 && Count(board, s, T.m_nSrcPos) > 0)
        m_List.GenMovesTo(board, s, T.m_nSrcPos);
    // An own piece on the threatened square is given its moves so it can step away.
    if (IsPieceOf(board, s, to))
        m_List.GenPieceMoves(board, board.Board[to], 0, 1, 1);
    // The drop rule applies, so a phase whose best answer scores negative and under the cut is
    // discarded.
    return FinishPhase(board, 1, true);
}

// ---- Phase 11: captures by the piece the side moved last time.

int CSSTGen::GenFollowUpCaptures(CBoard& board)
{
    m_List.m_nSize = 0;
    // P is the side's piece from its previous move, if it still stands.
    const int P = MovedPiece(board, m_pPrevSST, m_nSide);
    if (P < 0)
        return 0;
    const int nValue = PieceV(board, P);
    const int o = m_nSide ^ 1;
    ForEachPiece(board, o, [&](int i, const CKoma& k) {
        // Kings are skipped, and only direct attacks by P count.
        if (k.m_nKind == KIND_OU || !IsDirectCode(Code(board, P, k.m_nPos)))
            return;
        // A capture is added when the target is undefended or its PieceV exceeds P's.
        if (Count(board, o, k.m_nPos) == 0 || PieceV(board, i) > nValue)
            m_List.AddMoveTo(board, P, k.m_nPos);
    });
    return FinishPhase(board, 0, false);
}

// ---- Phase 12: captures of attacked enemy pieces.

int CSSTGen::GenCapturesOf(CBoard& board)
{
    m_List.m_nSize = 0;
    // Example: r = 2 is not selective at a PV node (r < 3) but is selective at an ordinary node.
    const double r = m_dExtRatio;
    const bool bSelective = !(r < 0.5 || (m_bPvNode && r < 3) || (m_bParentPv && r < 1));
    const int s = m_nSide, o = s ^ 1;
    ForEachPiece(board, o, [&](int, const CKoma& k) {
        const int pos = k.m_nPos;
        if (Count(board, s, pos) == 0)
            return;
        // When selective, a defended target other than an unpromoted pawn needs an attacker whose
        // kind number exceeds the target's. Without one, the square is skipped.
        if (bSelective && Count(board, o, pos) > 0 && !(k.m_nKind == KIND_FU && !k.m_bNari)) {
            bool bCheaper = false;
            const int n = Attackers(board, s, pos);
            for (int i = 0; i < n && !bCheaper; i++)
                bCheaper = board.m_Koma[Attacker(board, s, pos, i)].m_nKind > k.m_nKind;
            if (!bCheaper)
                return;
        }
        m_List.GenMovesTo(board, s, pos);
    });
    // The selective mode keeps one move and uses the drop rule; otherwise every move is kept.
    return bSelective ? FinishPhase(board, 1, true) : FinishPhase(board, 0, false);
}

// ---- Phase 13: promoting moves.

int CSSTGen::GenPromotionPhase(CBoard& board)
{
    const double r = m_dExtRatio;
    // Example: r = 1.5 gives 0 at a PV node but 1 at an ordinary node.
    const int bSafe = (r < 1 || (m_bPvNode && r < 2) || (m_bParentPv && r < 1.25)) ? 0 : 1;
    m_List.GenPromotions(board, bSafe);
    return FinishPhase(board, 0, false);
}

// ---- Phase 14: pawn drops in front of enemy pieces.

int CSSTGen::GenPawnDrops(CBoard& board)
{
    m_List.m_nSize = 0;
    const int s = m_nSide, o = s ^ 1;
    // Without a pawn in hand there is nothing to drop.
    if (board.m_nMochigomaNum[s][KIND_FU] == 0)
        return 0;
    ForEachPiece(board, o, [&](int, const CKoma& k) {
        // Files where m_bFu already marks a side pawn are skipped.
        if (board.m_bFu[s][PosCol(k.m_nPos)])
            return;
        // q is the square directly in front of the enemy piece as seen from the side.
        const int q = k.m_nPos - Forward(s);
        if (!IsEmpty(board, q))
            return;
        // An unpromoted bishop or knight is always a target. Other pieces are targets only where
        // the side's count is at least the opponent's.
        const bool bTarget = !k.m_bNari && (k.m_nKind == KIND_KAKU || k.m_nKind == KIND_KEI);
        if (bTarget || Count(board, s, q) >= Count(board, o, q))
            AddPawnDrop(m_List, board, s, q);
    });
    return FinishPhase(board, 0, false);
}

// ---- Phase 15: discovered checks.

int CSSTGen::GenDiscovered(CBoard& board)
{
    m_List.m_nSize = 0;
    // Discovered checks are generated, then reduced to those marked as checks.
    m_List.GenDiscoveredChecks(board, m_nSide);
    KeepChecks(board);
    return FinishPhase(board, 0, false);
}

// ---- Phase 17: escapes from the last move's attack.

int CSSTGen::GenEscapesFromLast(CBoard& board)
{
    m_List.m_nSize = 0;
    const int A = MovedPiece(board, m_pLastSST, m_nSide ^ 1);
    if (A < 0)
        return 0;
    const int a = board.m_Koma[A].GetScore();
    const int s = m_nSide;
    ForEachPiece(board, s, [&](int i, const CKoma& k) {
        if (k.m_nKind == KIND_OU || !IsDirectCode(Code(board, A, k.m_nPos)))
            return;
        if (Count(board, s, k.m_nPos) == 0 || PieceV(board, i) > a)
            m_List.GenPieceMoves(board, i, 0, 1, 1);
    });
    return FinishPhase(board, 1, true);
}

// ---- Phase 18: the most valuable hanging own piece.

int CSSTGen::GenHangingPiece(CBoard& board)
{
    m_List.m_nSize = 0;
    const int s = m_nSide, o = s ^ 1;
    int best = -1, bestWorth = -1;
    ForEachPiece(board, s, [&](int i, const CKoma& k) {
        if (k.m_nKind == KIND_OU || (k.m_nKind == KIND_FU && !k.m_bNari))
            return;
        if (Count(board, o, k.m_nPos) > 0 && Count(board, s, k.m_nPos) == 0 && Worth(board, i) > bestWorth) {
            best = i;
            bestWorth = Worth(board, i);
        }
    });
    if (best < 0)
        return 0;
    m_List.GenPieceMoves(board, best, 0, 1, 1);
    return FinishPhase(board, 1, false);
}

// ---- Phase 20: formation moves.

int CSSTGen::GenFormationMoves(CBoard& board)
{
    m_List.m_nSize = 0;
    // Without a formation for the side, the phase is empty.
    if (m_pOwnForm == nullptr)
        return 0;
    // The table of the generator is indexed by (side x 8 + kind) x 221 + square; only the side's king,
    // gold and silver rows are read.
    int values[2 * KIND_NUM * BOARD_SIZE];
    // Copies the side's king, gold and silver weight rows into the flat layout GenByTable takes.
    for (int kind : {KIND_OU, KIND_KIN, KIND_GIN}) {
        int* pRow = values + (m_nSide * KIND_NUM + kind) * BOARD_SIZE;
        for (int q = 0; q < BOARD_SIZE; q++)
            pRow[q] = m_pOwnForm->Weight[m_nSide][kind][q];
    }
    m_List.GenByTable(board, m_nSide, values);
    return FinishPhase(board, 0, false);
}

// ---- Phase 25: pawn blocks against the last-moved slider.

int CSSTGen::GenPawnBlocks(CBoard& board)
{
    m_List.m_nSize = 0;
    const int s = m_nSide, o = s ^ 1;
    // The last move must be given, and the side must hold a pawn.
    if (!IsGiven(m_pLastSST) || board.m_nMochigomaNum[s][KIND_FU] == 0)
        return 0;
    const CSST& L = *m_pLastSST;
    // A slider is a rook, a bishop, or a lance unpromoted both before and after its move.
    const bool bSlider = L.m_nSrcKind == KIND_HI || L.m_nSrcKind == KIND_KAKU ||
                         (L.m_nSrcKind == KIND_KYO && !L.m_bSrcNari && !L.m_bAfterNari);
    const int A = MovedPiece(board, m_pLastSST, o);
    if (!bSlider || A < 0)
        return 0;
    // Drops on the side's far back row are excluded.
    const int lastRow = FarBackRow(s);
    ForEachPiece(board, s, [&](int, const CKoma& k) {
        if (k.m_nKind == KIND_OU || (k.m_nKind == KIND_FU && !k.m_bNari))
            return;
        const int c = Code(board, A, k.m_nPos);
        if (!IsSlideCode(c))
            return;
        // back points from the attacked piece toward the slider. The walk continues while the
        // square is empty and still on A's attack line.
        const int back = -Off(o, c - KIKI_SLIDE);
        for (int q = k.m_nPos + back; Code(board, A, q) != 0 && IsEmpty(board, q); q += back) {
            // A block square must be defended by the side, lie off the far back row, and sit on a
            // file without a side pawn.
            if (Count(board, s, q) > 0 && PosRow(q) != lastRow && !board.m_bFu[s][PosCol(q)])
                AddPawnDrop(m_List, board, s, q);
        }
    });
    return FinishPhase(board, 0, false);
}

// ---- Phase 26: drops that cover the squares next to the own king.

int CSSTGen::GenKingDefence(CBoard& board)
{
    m_List.m_nSize = 0;
    const int s = m_nSide, o = s ^ 1;
    // A negative square means the side has no king.
    const int king = KingSquare(board, s);
    if (king < 0)
        return 0;
    for (int off : kNeighbour) {
        const int q = king + off;
        // Walls and squares the opponent does not attack are skipped.
        if (IsWall(board, q) || Count(board, o, q) == 0)
            continue;
        const int cs = Count(board, s, q), co = Count(board, o, q);
        // Example: an empty square with cs = 1 and co = 1 qualifies, while an occupied one with
        // the same counts does not.
        if ((IsEmpty(board, q) && cs <= co) || (!IsEmpty(board, q) && cs < co))
            m_List.GenNearDropChecks(board, s, q);
    }
    return FinishPhase(board, 0, false);
}

// ---- Phase 27: the own piece under exchange threat.

int CSSTGen::GenThreatenedPiece(CBoard& board)
{
    m_List.m_nSize = 0;
    // The target index comes from the analysis and is checked against the piece count and the
    // hand.
    const int target = m_Analysis.m_Analysis.m_nExchangeTarget;
    if (target < 0 || target >= board.m_nKomaNum || board.m_Koma[target].m_nPos == POS_HAND)
        return 0;
    m_List.GenPieceMoves(board, target, 0, 1, 1);
    return FinishPhase(board, 1, false);
}

// ---- Phase 28: king moves when a square next to the king is attacked.

int CSSTGen::GenKingMoves(CBoard& board)
{
    m_List.m_nSize = 0;
    const int s = m_nSide;
    const int king = KingSquare(board, s);
    if (king < 0)
        return 0;
    // The phase runs only if at least one square next to the king is attacked.
    bool bAttacked = false;
    for (int off : kNeighbour)
        bAttacked = bAttacked || Count(board, s ^ 1, king + off) > 0;
    if (!bAttacked)
        return 0;
    m_List.GenKingEscapes(board, s);
    return FinishPhase(board, 0, false);
}

// ---- Phase 29: escapes of attacked pieces.

int CSSTGen::GenEscapes(CBoard& board)
{
    m_List.m_nSize = 0;
    const int s = m_nSide, o = s ^ 1;
    ForEachPiece(board, s, [&](int i, const CKoma& k) {
        if (k.m_nKind == KIND_OU || (k.m_nKind == KIND_FU && !k.m_bNari) || Count(board, o, k.m_nPos) == 0)
            return;
        // An undefended attacked piece always escapes.
        bool bEscape = Count(board, s, k.m_nPos) == 0;
        const int v = PieceV(board, i);
        const int n = Attackers(board, o, k.m_nPos);
        for (int j = 0; j < n && !bEscape; j++) {
            const int a = Attacker(board, o, k.m_nPos, j);
            // A defended piece escapes when a direct attacker's PieceV is at least 18 below its
            // own. Example: v = 60 and an attacker of 40 gives 40 <= 42.
            bEscape = IsDirectCode(Code(board, a, k.m_nPos)) && PieceV(board, a) <= v - 18;
        }
        if (bEscape)
            m_List.GenPieceMoves(board, i, 0, 1, 1);
    });
    return FinishPhase(board, 0, false);
}

// ---- Phases 30 and 31: all board moves, all drops.

int CSSTGen::GenAllMove(CBoard& board)
{
    m_List.GenBoardMoves(board, m_nSide);
    return FinishFullPhase(board);
}

int CSSTGen::GenAllDrop(CBoard& board)
{
    const double r = m_dExtRatio;
    // m_bDump forces all drops so the dump lists every move.
    int bAll = ((m_bPvNode && r <= 3.5) || (m_bParentPv && r <= 3) || (m_bFirstRootMove && r <= 1) || r <= 0.5) ? 1 : 0;
    if (m_bDump)
        bAll = 1;
    m_List.GenDrops(board, m_nSide, 0, bAll);
    return FinishFullPhase(board);
}

// A complete generation: it counts as one when it found a move, is logged while investigating, and keeps
// more moves the more depth is left and the fewer moves the node has searched.
int CSSTGen::FinishFullPhase(CBoard& board)
{
    // m_bFullGen is set only when the generation found a move.
    if (m_List.m_nSize > 0)
        m_bFullGen = 1;
    if (m_bDump)
        DumpList(board);
    // Example: rest 60 and draw count 2 give (12 - 2) * 0.5 = 5 moves kept. The result is never
    // below 2.
    const int nKeep = std::max(2, static_cast<int>((0.2 * m_nRestPoint - m_nDrawCount) * 0.5));
    return FinishPhase(board, nKeep, false);
}

// Scores and sorts the list, logs the threat move, then logs each move with its list score, a
// rescore and its deduct point.
void CSSTGen::DumpList(CBoard& board)
{
    const char* sep = "------------------------------------------------\r\n";
    Score(board);
    m_List.SetDeductPoints(kDeductCap);
    m_List.Sort();
    OutputLog(sep, 0x000000, 0);
    OutputLog("GenAllMove() パスの最善手：", 0x000000, 0);
    m_ThreatSST.LogText();
    OutputLog(sep, 0x000000, 0);
    OutputLog(sep, 0x000000, 0);
    OutputLog("GenAllMove() 評価値の明細 \r\n", 0x000000, 0);
    OutputLog(sep, 0x000000, 0);
    for (int i = 0; i < m_List.m_nSize; i++) {
        // CalcScore runs on a copy so the list entry keeps its own score.
        CSST copy = m_List[i];
        std::string text, detail;
        copy.GetString(text);
        const int nAgain = copy.CalcScore(board, m_pLastSST, &m_ThreatSST, m_pOwnForm, &m_Analysis, &detail, 1,
                                          m_nPly, m_nRestPoint, m_bPvNode);
        char head[160];
        std::snprintf(head, sizeof head, "%3d: %s[%4d] [%3d] [%3d] ", i, text.c_str(), m_List[i].m_nScore, nAgain,
                      m_List[i].m_nDeductPoint);
        OutputLog(std::string(head) + detail + "\r\n", 0x000000, 0);
    }
    OutputLog(sep, 0x000000, 0);
}

// ---- The in-check phase and the mate-search lists.

void CSSTGen::GenEvasionList(CBoard* pBoard)
{
    m_List.m_nSize = 0;
    if (pBoard == nullptr)
        return;
    CBoard& b = *pBoard;
    // f is 1 only at plies 0 and 1, and is passed to both interposing generators.
    const int f = m_nPly <= 1 ? 1 : 0;
    m_List.GenCaptureChecker(b, m_nSide);
    m_List.GenInterposeMoves(b, m_nSide, f);
    // The legality marking and removal cover only the checker captures and interposing moves. King
    // escapes and interposing drops are added afterwards.
    m_List.MarkLegal(b, 1);
    m_List.RemoveByScore(0);
    m_List.GenKingEscapes(b, m_nSide);
    m_List.GenInterposeDrops(b, m_nSide, f);
    m_List.RemoveGenerated(&m_Uniq);
    // Resets the read position for the new phase list.
    m_nPhaseSize = m_List.m_nSize;
    m_nReadIndex = 0;
}

int CSSTGen::GenCheckEvasions(CBoard& board)
{
    GenEvasionList(&board);
    if (m_List.m_nSize == 0)
        return 0;
    m_bFullGen = 1;
    Score(board);
    // m_nBestScore is read through a relaxed atomic reference.
    const int nBestScore = std::atomic_ref<int>(m_nBestScore).load(std::memory_order_relaxed);
    // Side 0 counts as mated at -29900 or below, and side 1 at 29900 or above.
    const bool bMated = m_nSide == 0 ? nBestScore <= -29900 : nBestScore >= 29900;
    // With 15 or more points of depth left, or when mated, every evasion is sorted. Otherwise
    // SelectBest applies the cut score.
    if (m_nRestPoint >= 15 || bMated)
        m_List.Sort();
    else
        m_List.SelectBest(m_nCutScore, 0);
    return MarkAndCost();
}

int CSSTGen::GenAllTsumeOute(CBoard& board)
{
    m_List.m_nSize = 0;
    // A cached move list is loaded when a start index is set. A failed load is logged, and
    // generation falls back below.
    if (m_nCacheListStart != -1 && g_pEngineData != nullptr) {
        m_bListLoaded = g_pEngineData->m_CacheSST.GetList(m_List, board,
                                                          static_cast<std::uint32_t>(m_nCacheListStart),
                                                          m_nCacheListSize)
                            ? 1
                            : 0;
        if (!m_bListLoaded)
            OutputLog("CSSTGen::GenAllTsumeOute() で指し手生成エラー ********************** \r\n", 0x000080, 0);
    }
    if (!m_bListLoaded) {
        m_List.m_nSize = 0;
        m_List.GenCheckDrops(board, m_nSide);
        m_List.GenDiscoveredChecks(board, m_nSide);
        m_List.GenNearKing(board, m_nSide, 0);
        // Moves are registered in m_Uniq before KeepChecks filters them.
        m_List.AddUniqAll(&m_Uniq);
        KeepChecks(board);
    }
    // Unless the stored order is kept, each check is scored with CalcTsumeOuteScore and the list
    // is sorted.
    if (!KeepsStoredOrder()) {
        for (int i = 0; i < m_List.m_nSize; i++)
            m_List[i].CalcTsumeOuteScore(board);
        m_List.Sort();
    }
    return m_List.m_nSize;
}
