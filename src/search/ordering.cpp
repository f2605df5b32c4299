// Move-ordering values: CSST::CalcScore, a heuristic of how promising a move is on the position before
// it (material of the exchange, checks, promotions, formation fit, best-move statistics, attacks,
// threats around both kings and many small patterns, most scaled by the game's progress), its detail
// text, the list form, the evaluation-gain correction and the two ordering values of the mate search.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "eval/form.h"
#include "search/engine_data.h"
#include "search/ordering.h"
#include "search/ordering_util.h"

using namespace ordering;

namespace {

// Every term of CalcScore, kept for the detail text. The 40 integer terms lead the record without gaps,
// so that clearing and summing them run over one array.
constexpr int SCORE_TERM_NUM = 40;
// Holds every term of one CalcScore call. The 40 ints come first, then dNari and dForm, which keep
// the unrounded promotion and formation values so the detail text can print them. Sum adds only
// the ints, so those two doubles reach the score only through their truncated copies nari and
// form.
struct CScoreTerms {
    int h, check, nari, form, ouQuit, history, kingNear, attack, drop;
    int lastTake, lastEscape, lastPawn, pass, head, pawnStrike, pawn, escape;
    int kingMove, aim, aimMove, goldTake, guard, kingRoad, sliderStop;
    int kingNearTake, kind, goldTop, goldBottomPawn, silverDiag, bishopKing;
    int rookKing, pawnHang, pawnEnemyCamp, edge, lanceDrop, lanceMove;
    int majorMove, knightMove, back, castle;
    double dNari, dForm;

    void Clear()
    {
#if defined(__SSE2__)
        // The SSE2 clear writes whole 16-byte blocks, so the size must divide by 16. Here 40 ints
        // (160 bytes) plus two doubles (16 bytes) make 176 bytes, which is the eleven stores the
        // unroll count names.
        static_assert(sizeof(CScoreTerms) % 16 == 0);
        char* p = reinterpret_cast<char*>(this);
#pragma GCC unroll 11
        for (std::size_t i = 0; i < sizeof(CScoreTerms) / 16; i++)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * i), _mm_setzero_si128());
#else
        std::memset(static_cast<void*>(this), 0, sizeof *this);
#endif
    }
    // Adds the ints four lanes at a time. Ten 16-byte loads cover exactly the 160 bytes of ints
    // and stop before dNari.
    int Sum() const
    {
#if defined(__SSE2__)
        const char* p = reinterpret_cast<const char*>(this);
        __m128i acc = _mm_setzero_si128();
#pragma GCC unroll 10
        for (int i = 0; i < SCORE_TERM_NUM / 4; i++)
            acc = _mm_add_epi32(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)));
        // The two shuffles fold the four lane sums: first each lane adds the lane two away, then
        // its neighbour, leaving the full total in lane 0, which the last step returns.
        acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
        acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(acc);
#else
        // The copy takes only the first 160 bytes, which the offset assertion below pins to
        // exactly the 40 ints.
        int n[SCORE_TERM_NUM];
        std::memcpy(n, this, sizeof n);
        int total = 0;
        for (int v : n)
            total += v;
        return total;
#endif
    }
};
// Clear, Sum and the fallback copy treat the record as raw bytes, which these traits allow. The
// offset of castle proves the ints run from offset 0 with no gap.
static_assert(std::is_standard_layout_v<CScoreTerms> && std::is_trivially_copyable_v<CScoreTerms>);
static_assert(offsetof(CScoreTerms, castle) == (SCORE_TERM_NUM - 1) * sizeof(int));

// The cast truncates toward zero: 2.7 gives 2 and -2.7 gives -2, so negative terms also lose their
// fraction toward 0.
inline int Trunc(double x) { return static_cast<int>(x); }

// Pieces of a kind in the mover's hand, the dropped piece itself not counted.
int HandLeft(const CBoard& b, const CSST& m, int kind)
{
    // The hand count still includes the piece being dropped, so a drop of the same kind takes one
    // off. Holding 2 golds and dropping one gives 1. The n > 0 guard keeps the result from going
    // negative.
    int n = b.m_nMochigomaNum[m.m_nSrcOwner & 1][kind];
    if (m.m_nSrcPos == POS_HAND && m.m_nSrcKind == kind && n > 0)
        n--;
    return n;
}

// Linear search; a count of 0 returns false.
bool InList(const int* pList, int n, int idx)
{
    for (int i = 0; i < n; i++)
        if (pList[i] == idx)
            return true;
    return false;
}

// Each side's pieces of a kind on the board.
template <class Fn>
void ForEachOnBoard(const CBoard& b, int side, int kind, Fn fn)
{
    // Pieces of one kind use the index range from m_nKindTop[kind] for m_nKindNum[kind] entries.
    // The range is also clipped at m_nKomaNum, and pieces in hand are skipped.
    const int top = b.m_nKindTop[kind];
    for (int i = top; i < top + b.m_nKindNum[kind] && i < b.m_nKomaNum; i++)
        if (b.m_Koma[i].m_nOwner == side && b.m_Koma[i].m_nPos != POS_HAND)
            fn(i);
}

// Indexed by the 4-bit code built in CalcScoreOf (source promotion bit at 3, kind below), so
// entries 8 to 15 belong to promoted pieces.
constexpr int kKindWeight[16] = {3, 2, 2, 3, 3, 2, 1, 1, 3, 4, 4, 3, 5, 5, 6, 11};
// Term 25 by progress 0..180 and piece code: the same double operations as on the node's scale g.
struct CKindTerms {
    // The largest weight is 11, so every entry fits in a signed byte.
    std::int8_t m_nTerm[181][16];
};
// Runs at compile time. Each entry is int(weight * (1 - P/180)); weight 11 at P = 90 gives
// int(5.5) = 5, and every entry of row 180 is 0.
constexpr CKindTerms MakeKindTerms()
{
    CKindTerms t{};
    for (int P = 0; P <= 180; P++) {
        const double g = 1.0 - P / 180.0;
        for (int c = 0; c < 16; c++)
            t.m_nTerm[P][c] = static_cast<std::int8_t>(static_cast<int>(kKindWeight[c] * g));
    }
    return t;
}
constexpr CKindTerms kKindTerms = MakeKindTerms();
// Indexed by the destination row of a forward king move, counted as Row(to) for side 0 and 8 -
// Row(to) for side 1. A side 0 king stepping forward onto row 2 gets 32.
constexpr int kKingForward[9] = {2, 4, 32, 24, 12, 6, 0, 2, 0};

}  // namespace

// Scores each kNeighbour offset around pos for the mover's king. Off-board or wall squares give
// -2. An empty square, or the square vacated by the move, gives +4, or -4 when the opponent
// attacks it. An attacked occupied square gives -8 if the opponent holds it and 0 if the mover
// does. An unattacked occupied square gives +8 for the mover's piece and 0 for an enemy piece.
// Attack counts come from the current board.
int CSST::CalcKingNeighbourhood(const CBoard& board, int pos, int vacated) const
{
    const int s = m_nSrcOwner & 1;
    const int o = s ^ 1;
    int n = 0;
    for (int off : kNeighbour) {
        const int x = pos + off;
        // The range test runs before IsWall so that IsWall never reads outside the board array.
        if (x < 0 || x >= BOARD_SIZE || IsWall(board, x)) {
            n -= 2;
            continue;
        }
        const bool bAttacked = Count(board, o, x) > 0;
        if (IsEmpty(board, x) || x == vacated)
            n += bAttacked ? -4 : 4;
        else if (bAttacked)
            n += OwnerAt(board, x) == o ? -8 : 0;
        else
            n += OwnerAt(board, x) == s ? 8 : 0;
    }
    return n;
}

// Returns 4 or 0, and always 0 below a castle score of 30. For group 1, a rook must reach the far
// back row by a drop or from another row. For group 0, the rook must come by a drop or from far
// enough (side 0 from row 2 or higher, side 1 from row 6 or lower), or a pawn must land on column
// 7 rows 2–3 for side 0, or column 1 rows 5–6 for side 1. Any other group gives 0.
int CSST::CalcCastleAttack(int nGroupID, double dCastleScore) const
{
    if (dCastleScore < 30.0)
        return 0;
    const int s = m_nSrcOwner & 1;
    const int to = m_nAfterPos;
    const bool bDrop = m_nSrcPos == POS_HAND;
    const bool bRookToBack = m_nSrcKind == KIND_HI && Row(to) == FarBackRow(s);
    if (nGroupID == 1)
        return bRookToBack && (bDrop || Row(m_nSrcPos) != Row(to)) ? 4 : 0;
    if (nGroupID == 0) {
        const bool bFar = bDrop || (s == 0 ? Row(m_nSrcPos) >= 2 : Row(m_nSrcPos) <= 6);
        if (bRookToBack && bFar)
            return 4;
        if (m_nSrcKind == KIND_FU) {
            const int r = Row(to);
            if (s == 0 ? (Col(to) == 7 && (r == 2 || r == 3)) : (Col(to) == 1 && (r == 5 || r == 6)))
                return 4;
        }
    }
    return 0;
}

// Fills the per-list record that CalcScoreOf reads for every move, so CalcScoreOf only reads it.
// The order matters: SetForAttack writes m_dK = 0 and the progress, and the lines below then
// overwrite m_dK and derive the progress scales.
void COrderingNode::Set(const CBoard& board, const CSST* pPrev, const CSST* pThreat, const CForm* pForm,
                        const COrderingAnalysis* pAnalysis, int bHistory, int nPly, int nRest)
{
    // Progress is capped at 180, which keeps the row index into kKindTerms (181 rows) in range.
    SetForAttack(board, pPrev, 0.0, pAnalysis, std::min<int>(board.m_nProgress, 180));
    const int P = m_nProgress;
    m_pThreat = IsGiven(pThreat) ? pThreat : nullptr;
    m_pForm = pForm != nullptr && pForm->TotalWeight != 0 ? pForm : nullptr;
    m_pAnalysis = pAnalysis;
    m_nTs = pAnalysis != nullptr ? pAnalysis->m_bThreat : 0;
    m_nTo = pAnalysis != nullptr ? pAnalysis->m_bMoverThreatened : 0;
    m_nPly = nPly;
    m_nRest = nRest;
    // m_dF rises from 0 to 1 with progress and m_dG falls from 1 to 0. m_dK is 3.2 at P = 0, 2.2
    // at P = 100 and 1.4 at P = 180.
    m_dF = P / 180.0;
    m_dG = 1.0 - m_dF;
    m_dK = 3.2 - 0.01 * P;
    // A negative progress leaves the table pointer null, and term 25 then computes the same value
    // from g.
    m_pKindTerm = P >= 0 ? kKindTerms.m_nTerm[P] : nullptr;
    const double f = m_dF;
    for (int side = 0; side < 2; side++) {
        const int king = KingSquare(board, side);
        m_nKing[side] = king;
        // When KingSquare gives a negative square, column and row 5 are stored instead, so the
        // rook and edge patterns still compare against a number.
        m_nKingCol[side] = king < 0 ? 5 : Col(king);
        m_nKingRow[side] = king < 0 ? 5 : Row(king);
        m_bKingAttacked[side] = king >= 0 && Count(board, side ^ 1, king) > 0;
    }
    m_nCastleTerm = 0;
    if (pAnalysis != nullptr)
        m_nCastleTerm = Trunc(4 * f * 1.9);

    // Cleared first because ScoreAll reuses one record per thread. A list without statistics, or
    // with a zero total, must not see the pointers of an earlier list.
    m_pByPly = nullptr;
    m_pBySide[0] = m_pBySide[1] = nullptr;
    m_pBySquares[0] = m_pBySquares[1] = nullptr;
    if (bHistory && g_pEngineData != nullptr) {
        const CBestMoveHistory& hist = g_pEngineData->BestMoveHistory;
        // Each total is read once for the list, so the test and the divisions see the same value.
        if (nPly >= 0 && nPly < 48) {
            const std::uint32_t nPlyTotal = CBestMoveHistory::Read(hist.m_nPlyTotal[nPly]);
            if (nPlyTotal > 0) {
                m_pByPly = &hist.m_nByPly[nPly][0][0];
                // Set is reached only with a nonzero total, so the divisions in term 6 never
                // divide by 0.
                m_PlyTotal.Set(nPlyTotal);
            }
        }
        for (int side = 0; side < 2; side++) {
            const std::uint32_t nSideTotal = CBestMoveHistory::Read(hist.m_nSideTotal[side]);
            if (nSideTotal > 0) {
                m_pBySide[side] = &hist.m_nBySide[side][0][0];
                m_pBySquares[side] = &hist.m_nBySquares[side][0][0];
                m_SideTotal[side].Set(nSideTotal);
            }
        }
    }
}

// Fills the fields the attack value reads. Set calls it with k = 0 and replaces m_dK afterwards.
void COrderingNode::SetForAttack(const CBoard& board, const CSST* pPrev, double k,
                                 const COrderingAnalysis* pAnalysis, int nProgress)
{
    m_pPrev = IsGiven(pPrev) ? pPrev : nullptr;
    m_pA = pAnalysis != nullptr && pAnalysis->IsAnalyzed() ? &pAnalysis->m_Analysis : nullptr;
    m_dK = k;
    m_nProgress = nProgress;
    // Rises linearly with progress: 0.8 at P = 0, 1.8 at P = 90, 2.8 at P = 180.
    m_dWeightScale = nProgress * 0.011111111111111112 + 0.8;
    // At P = 100 these give int(7.11) = 7 and int(26.67) = 26.
    m_nKingAttack8 = static_cast<int>(8 * nProgress * 0.008888888888888889);
    m_nKingAttack30 = static_cast<int>(30 * nProgress * 0.008888888888888889);
    // The attack value's king: the first two pieces are the kings when both stand on the board (the later
    // of the two where both are one side's).
    m_nKingIndex[0] = m_nKingIndex[1] = -1;
    for (int i = 0; i < 2 && i < board.m_nKomaNum; i++) {
        const CKoma& kk = board.m_Koma[i];
        if (kk.m_nKind == KIND_OU && kk.m_nPos != POS_HAND)
            m_nKingIndex[kk.m_nOwner & 1] = i;
    }
    // With no previous move, or with no king on the board, the attack rows point at kNoAttackRow
    // instead. Each side's entry holds the row of the opposing king.
    m_pPrevCode = m_pPrev != nullptr ? board.m_pKomaKiki[m_pPrev->m_nSrcIndex] : kNoAttackRow;
    for (int side = 0; side < 2; side++) {
        const int king = m_nKingIndex[side ^ 1];
        m_pEnemyKingCode[side] = king >= 0 ? board.m_pKomaKiki[king] : kNoAttackRow;
    }
    m_pSquareWeight = m_pA != nullptr ? m_pA->m_nSquareWeight : kNoSquareWeight;
}

// Builds a fresh node for a single move. ScoreAll instead sets one node for a whole list. The last
// argument is ignored.
int CSST::CalcScore(CBoard& board, const CSST* pPrev, const CSST* pThreat, const CForm* pForm,
                    const COrderingAnalysis* pAnalysis, std::string* pDetail, int bHistory, int nPly, int nRest,
                    int /*bPvNode*/)
{
    COrderingNode node;
    node.Set(board, pPrev, pThreat, pForm, pAnalysis, bHistory, nPly, nRest);
    return CalcScore(board, node, pDetail);
}

int CSST::CalcScore(CBoard& board, const COrderingNode& node, std::string* pDetail)
{
    // Splitting on the drop test makes kDrop a compile-time constant, so each instance drops the
    // branches it can never take.
    return m_nSrcPos == POS_HAND ? CalcScoreOf<true>(board, node, pDetail) : CalcScoreOf<false>(board, node, pDetail);
}

template <bool kDrop>
int CSST::CalcScoreOf(CBoard& board, const COrderingNode& node, std::string* pDetail)
{
    // Score and no-cut flag are reset before the pass test, so a pass move returns 0 without
    // keeping a flag from an earlier call.
    m_nScore = 0;
    m_bNoCut = 0;
    if (m_nStatus == SST_PASS)
        return 0;

    const CBoard& b = board;
    const int s = m_nSrcOwner & 1;
    const int o = s ^ 1;
    const int kind = m_nSrcKind;
    const int from = m_nSrcPos;
    const int to = m_nAfterPos;
    constexpr bool bDrop = kDrop;
    const bool bCapture = m_nGetIndex != NO_INDEX;
    const int P = node.m_nProgress;
    const double k = node.m_dK;
    const double g = node.m_dG;
    const int nPly = node.m_nPly;
    const int fwd = Forward(s);
    const int front = to + fwd;
    const int kingS = node.m_nKing[s];
    const int kingO = node.m_nKing[o];
    const int kingOCol = node.m_nKingCol[o];
    const int kingORow = node.m_nKingRow[o];
    const CPositionAnalysis* pA = node.m_pA;
    const bool bAnalyzed = pA != nullptr;
    const int Ts = node.m_nTs;
    const int To = node.m_nTo;
    const CSST* pPrev = node.m_pPrev;
    const bool bPrev = pPrev != nullptr;
    // The numbers of attacks each side has on the destination, read by many terms below.
    const int cntSTo = Count(b, s, to);
    const int cntOTo = Count(b, o, to);
    CScoreTerms t;
    // Zeroing every term lets the terms that never apply add nothing and print as 0.
    t.Clear();

    // The statistics' counts are scattered over large tables: their loads start here, ahead of the
    // exchange estimate, and are read by term 6.
    const int nHistTo = Index81(to);
    // Drops use INDEX81_DROP as the source row of the square-pair table.
    const int nHistFrom = bDrop ? INDEX81_DROP : Index81(from);
    // Example: a promoted source (m_bSrcNari = 1) of kind 5 gives code 13. The same code indexes
    // the statistics tables and the kind weights of term 25.
    const int nHistCode = (m_bSrcNari << 3 | kind) & 15;
    if (node.m_pByPly != nullptr)
        __builtin_prefetch(&node.m_pByPly[nHistCode * 81 + nHistTo]);
    if (node.m_pBySide[s] != nullptr) {
        __builtin_prefetch(&node.m_pBySide[s][nHistCode * 81 + nHistTo]);
        __builtin_prefetch(&node.m_pBySquares[s][nHistFrom * 81 + nHistTo]);
    }

    // 1. The exchange on the destination.
    int x = ExchangeEstimate(*this, board);
    if (s == 1)
        x = -x;
    if (x != 0)
        t.h = x > 0 ? Trunc(x * k * 1.5 * 1.3) : Trunc(x * k * 1.3);
    const int h = t.h;

    // 2. Checks.
    // A move whose piece cannot reach the enemy king from its destination and that can uncover no own
    // slider gives no check: IsOute's answer, cached as it would cache it, without the call.
    int bDiscovered = 0;
    bool bCheck = false;
    // When the shortcut applies, bCheck stays false, bDiscovered stays 0 and m_nOute records no
    // check. Otherwise IsOute decides.
    if (m_nOute == OUTE_UNKNOWN && kingO >= 0 && OnBoard(to) && (bDrop || OnBoard(from)) &&
        CannotCheck(b, s, kind, nHistCode | m_bAfterNari << 3, from, to, kingO))
        m_nOute = OUTE_NONE;
    else
        bCheck = IsOute(board, &bDiscovered) != 0;
    if (bCheck) {
        // Checks get the no-cut flag when 32 or more remain, or when To is 1.
        if (node.m_nRest >= 32 || To == 1)
            m_bNoCut = 1;
        // The base is 150. A losing check gets 50 if discovered, else 40, and 30 when it also
        // captures nothing and the enemy king safety exceeds 40. Example: losing, not discovered,
        // safety 50, no capture gives 30; with one gold and one silver left in hand and at most
        // one enemy attack on the destination, that becomes 30 + 7 + 4 = 41.
        int c = 150;
        if (h < 0) {
            c = bDiscovered ? 50 : 40;
            if (!bDiscovered && bAnalyzed && pA->m_nKingSafety[o] > 40 && !bCapture)
                c = 30;
        }
        if (cntOTo <= 1)
            c += 7 * HandLeft(b, *this, KIND_KIN) + 4 * HandLeft(b, *this, KIND_GIN);
        // A negative enemy king safety adds a fifth of its size: -100 adds 20.
        if (bAnalyzed && pA->m_nKingSafety[o] < 0)
            c += Trunc(-0.2 * pA->m_nKingSafety[o]);
        if (To == 1)
            c += 20;
        if (kind == KIND_GIN && m_bAfterNari)
            c += 100;
        t.check = c;
    }

    // 3. Promotion.
    if (m_bAfterNari) {
        // A promotion is worth G(kind) * k, weighted 1.5 unless the exchange loses. If it loses,
        // the weight is 0.2 without analysis, without an exchange target, or when this piece is
        // the target; otherwise 0.5 when h - tp is at most the exchange loss, else 0.8.
        const double tp = G(kind) * k;
        double w = 1.5;
        if (h < 0) {
            if (!bAnalyzed || pA->m_nExchangeTarget == -1 || pA->m_nExchangeTarget == m_nSrcIndex)
                w = 0.2;
            else
                w = h - tp <= pA->m_nExchangeLoss ? 0.5 : 0.8;
        }
        t.dNari = tp * w;
        t.nari = Trunc(t.dNari);
    }

    // 4. Fit to the own formation (nothing when both weights are equal).
    if (const CForm* pForm = node.m_pForm; pForm != nullptr) {
        const int wTo = pForm->Weight[s][kind][to];
        const int wFrom = bDrop ? 0 : pForm->Weight[s][kind][from];
        if (wTo != wFrom)
            t.dForm = static_cast<double>(wTo - wFrom) / pForm->TotalWeight * 0.1953125 * g * 5.0;
        t.form = Trunc(t.dForm);
    }

    // 5. Answering a check.
    if (node.m_bKingAttacked[s]) {
        // A king move out of check gets 20 and any other answer 10. A level exchange adds 10, a
        // winning one 50.
        t.ouQuit = kind == KIND_OU && !bDrop ? 20 : 10;
        if (h == 0)
            t.ouQuit += 10;
        else if (h > 0)
            t.ouQuit += 50;
    }

    // 6. Best-move statistics.
    // Each count of 0 adds nothing; the others are divided by the totals read for the list.
    if (node.m_pByPly != nullptr || node.m_pBySide[s] != nullptr) {
        // Up to three quotients are added, so the term is at most 576 when all three tables are
        // present.
        const int i = nHistTo;
        const int j = nHistFrom;
        const int c = nHistCode;
        std::int64_t v = 0;
        if (node.m_pByPly != nullptr) {
            const std::int64_t n = CBestMoveHistory::Read(node.m_pByPly[c * 81 + i]);
            if (n != 0)
                v += node.m_PlyTotal.Div(192 * n);
        }
        if (node.m_pBySide[s] != nullptr) {
            const std::int64_t n1 = CBestMoveHistory::Read(node.m_pBySide[s][c * 81 + i]);
            const std::int64_t n2 = CBestMoveHistory::Read(node.m_pBySquares[s][j * 81 + i]);
            if (n1 != 0)
                v += node.m_SideTotal[s].Div(192 * n1);
            if (n2 != 0)
                v += node.m_SideTotal[s].Div(192 * n2);
        }
        t.history = static_cast<int>(v);  // each quotient is at most 192
    }

    // 7. Next to the enemy king without check.
    if (!bCheck && kingO >= 0 && IsAdjacent(to, kingO)) {
        // The base is 16, halved to 8 when the exchange loses and the destination is undefended
        // (for a drop, no own attack; for a move, fewer than two). A silver one square to the side
        // of the king adds 20 at ply 8 or less, more when losing: h = -10 gives 23, plus the golds
        // and silvers left in hand. The result scales with progress in integers: 16 at P = 90
        // gives 8.
        int u = 16;
        if (h < 0 && (bDrop ? cntSTo == 0 : cntSTo < 2))
            u = 8;
        if ((to - kingO == 1 || kingO - to == 1) && kind == KIND_GIN) {
            if (nPly <= 8) {
                u += h >= 0 ? 20 : 20 - Trunc(0.3 * h);
                u += 4 * HandLeft(b, *this, KIND_GIN) + 6 * HandLeft(b, *this, KIND_KIN);
            } else if (h >= 0) {
                u += 20;
            }
        }
        t.kingNear = u * P / 180;
    }

    // 8. What the piece attacks.
    t.attack = g_AttackScoreByCode[AttackScoreIndex(*this)](*this, board, h, node, nullptr);
    const int A = t.attack;

    // 9. Drops.
    if (bDrop) {
        // The piece value plus the hand-value change of giving up the last piece, times 5 - P/90
        // in integer division: 5 below P = 90, 4 from 90 to 179, and 3 at 180. Only a value of 0
        // or less is kept; a positive one becomes 0.
        const int n = b.m_nMochigomaNum[s][kind];
        if (n >= 1) {
            const int v = Trunc((V(kind, 0) + g_nMochiValue[kind][n - 1] - g_nMochiValue[kind][n]) * (5 - P / 90));
            t.drop = v <= 0 ? v : 0;
            if (nPly == 1 && (kind == KIND_HI || kind == KIND_KAKU))
                t.drop = Trunc(0.6 * t.drop);
        }
    }

    // 10. The piece that made the previous move: taken, or fled from.
    if (bPrev && !bDrop) {
        // Taking the piece that just moved earns 40 on a winning exchange, else 16. Otherwise a
        // move earns 8 when that piece has an attack code on the source square.
        if (bCapture && m_nGetIndex == pPrev->m_nSrcIndex)
            t.lastTake = h > 0 ? 40 : 16;
        else if (Code(b, pPrev->m_nSrcIndex, from) != 0)
            t.lastEscape = 8;
    }

    // 11. A pawn in front of the previous move's destination.
    if (bPrev && kind == KIND_FU && front == pPrev->m_nAfterPos)
        t.lastPawn = 4;

    // 12. Answers to the threat move.
    if (node.m_pThreat != nullptr) {
        const CSST& T = *node.m_pThreat;
        if (to == T.m_nAfterPos) {
            t.pass = T.m_nSrcPos == POS_HAND ? 20 : -4;
        } else if (bCapture && m_nGetIndex == T.m_nSrcIndex) {
            t.pass = 20;
        } else if (!bDrop && from == T.m_nAfterPos) {
            t.pass = 16;
        } else if (T.m_nGetIndex != NO_INDEX && !bCheck) {
            const double mul = Count(b, s, T.m_nAfterPos) > 0 ? -0.15 : -0.3;
            int v = Trunc(S(T.m_nGetKind, T.m_bGetNari) * k * mul);
            if (h < 0)
                v = v < h ? v - h : Trunc(0.5 * v);
            t.pass = v;
        }
    }

    // The enemy piece directly in front of the destination, read by terms 13, 15 and 26.
    const bool bFrontEnemy = IsPieceOf(b, o, front);
    const CKoma* pFront = bFrontEnemy ? &b.m_Koma[b.Board[front]] : nullptr;

    // 13. Striking the head of an enemy piece.
    if ((kind == KIND_KIN || kind == KIND_GIN || kind == KIND_KYO || kind == KIND_FU) && pFront != nullptr &&
        !pFront->m_bNari) {
        if (pFront->m_nKind == KIND_KEI) {
            t.head = kind == KIND_GIN ? 10 : 4;
        } else if (pFront->m_nKind == KIND_KAKU) {
            t.head = 16;
            // For a lance hitting a bishop, the loop walks past the bishop along the file to the
            // first occupied square. An enemy piece there adds its value (80 for the king): plus
            // 13 if it is undefended and inside the zone, minus 12 (floor 0) if defended. Example:
            // w = 10, k = 2 gives 16 - int(-10) = 26.
            if (kind == KIND_KYO && !m_bSrcNari && !m_bAfterNari && h >= 0) {
                int q = front + fwd;
                while (IsEmpty(b, q))
                    q += fwd;
                if (IsPieceOf(b, o, q)) {
                    const CKoma& kq = b.m_Koma[b.Board[q]];
                    int w = kq.m_nKind == KIND_OU ? 80 : V(kq.m_nKind, kq.m_bNari);
                    if (Count(b, o, q) == 0) {
                        if (InZone(s, q))
                            w += 13;
                    } else {
                        w = std::max(0, w - 12);
                    }
                    t.head = 16 - Trunc(-0.5 * w * k);
                }
            }
        }
    }

    // 14. A pawn struck where enemy sliders meet.
    if (kind == KIND_FU) {
        if (!m_bSrcNari) {
            const int kingSCol = kingS < 0 ? 5 : Col(kingS);
            const int col = Col(to);
            int n = 0, nRook = 0;
            // Counts every enemy slider attacking the destination. A rook with code 5 or 6 is
            // counted in nRook when the pawn's column lies on the side of the own king's column
            // that the code and the mover select.
            const int na = Attackers(b, o, to);
            for (int i = 0; i < na; i++) {
                const int a = Attacker(b, o, to, i);
                const int c = Code(b, a, to);
                if (!IsSlideCode(c))
                    continue;
                n++;
                if (b.m_Koma[a].m_nKind == KIND_HI) {
                    const bool bToKing = s == 0 ? ((c == 5 && col < kingSCol) || (c == 6 && col > kingSCol))
                                                : ((c == 5 && col > kingSCol) || (c == 6 && col < kingSCol));
                    if (bToKing)
                        nRook++;
                }
            }
            if (n > 0) {
                // One slider gives 4, two or more give 10. Add 2 when the enemy has more attacks
                // there than sliders counted, and 20 for a counted rook on the own back row or 14
                // elsewhere. A losing exchange adds 4 if defended; otherwise the total doubles.
                // Example: one slider, a counted rook off the back row, h >= 0 gives (4 + 14) * 2
                // = 36.
                int v = n >= 2 ? 10 : 4;
                if (cntOTo > n)
                    v += 2;
                if (nRook > 0)
                    v += Row(to) == OwnBackRow(s) ? 20 : 14;
                if (h < 0) {
                    if (cntSTo > 0)
                        v += 4;
                } else {
                    v *= 2;
                }
                t.pawnStrike = v;
            }
        }
        // Checks that the square two ahead stays inside the board array before reading it, then
        // adds 40 when an unpromoted enemy king stands there and the exchange does not lose.
        const int two = to + 2 * fwd;
        if (h >= 0 && two >= 0 && two < BOARD_SIZE && b.BoardInfo[two] == MakeKomaCode(o, 0, KIND_OU))
            t.pawnStrike += 40;
    }

    // 15. Pawn pushes that open own sliders, and pawns in front of valuable enemy pieces.
    if (kind == KIND_FU && !m_bSrcNari) {
        // Only when an own slider passes through the source square. With at least two own attacks
        // on the destination, the walk backward finds the piece behind: a rook of either state
        // adds 28 (the mask drops the promotion bit), an unpromoted lance only 3. Then each own
        // bishop seeing the source on a slide code adds 18 (9 on an edge file), and each own rook
        // with code 5 or 6 adds 10.
        if (!bDrop && Slide(b, s, from) > 0) {
            if (cntSTo >= 2) {
                int q = from - fwd;
                while (IsEmpty(b, q))
                    q -= fwd;
                if (IsPieceOf(b, s, q)) {
                    const int c = b.BoardInfo[q] & 15;
                    if ((c & 7) == KIND_HI)
                        t.pawn += 28;
                    else if (c == KIND_KYO)
                        t.pawn += 3;
                }
            }
            const bool bEdge = Col(from) == 0 || Col(from) == 8;
            ForEachOnBoard(b, s, KIND_KAKU, [&](int i) {
                if (IsSlideCode(Code(b, i, from)))
                    t.pawn += bEdge ? 9 : 18;
            });
            ForEachOnBoard(b, s, KIND_HI, [&](int i) {
                const int c = Code(b, i, from);
                if (c == 5 || c == 6)
                    t.pawn += 10;
            });
        }
        // An enemy piece other than a pawn in front adds 22, but only when two or more pawns stay
        // in hand.
        if (pFront != nullptr && pFront->m_nKind != KIND_FU && b.m_nMochigomaNum[s][KIND_FU] >= 2)
            t.pawn += 22;
    }

    // 16. Escaping an attacked piece.
    if (!bDrop && Count(b, o, from) > 0) {
        // The moved piece's value, or 20 for the king. An undefended piece earns its full value,
        // but if the destination is attacked it earns 2 with fewer than two own attacks there,
        // else half. A defended piece moving to an unattacked square earns its value minus that of
        // its cheapest attacker, floor 0. A defended piece moving to an attacked square earns 0.
        // Example: value 10, cheapest attacker 3 gives 7 * k.
        const int v = kind == KIND_OU ? 20 : V(kind, m_bSrcNari);
        int e = 0;
        if (Count(b, s, from) == 0) {
            e = v;
            if (cntOTo > 0)
                e = cntSTo < 2 ? 2 : v / 2;
        } else if (cntOTo == 0) {
            int nMin = 1000;
            const int na = Attackers(b, o, from);
            for (int i = 0; i < na; i++)
                nMin = std::min(nMin, PieceV(b, Attacker(b, o, from, i)));
            e = std::max(0, v - nMin);
        }
        t.escape = Trunc(e * k);
    }

    // 17. King moves.
    if (kind == KIND_OU && !bDrop) {
        int v = 0;
        // A straight step back onto the mover's last two rows costs 8.
        if (to == from - fwd && (s == 0 ? Row(to) >= 7 : Row(to) <= 1))
            v -= 8;
        if (P > 60) {
            // Above progress 60, the change in neighbourhood score is scaled by P/360: +24 at P =
            // 120 adds 8. A positive result is quadrupled when the own king is weak or Ts is 1.
            v += Trunc((CalcKingNeighbourhood(b, to, from) - CalcKingNeighbourhood(b, from, -1)) * P / 360.0);
            if (v > 0 && ((bAnalyzed && pA->m_nKingSafety[s] < -40) || Ts == 1))
                v *= 4;
        }
        if (s == 0 ? Row(to) < Row(from) : Row(to) > Row(from))
            v += kKingForward[s == 0 ? Row(to) : 8 - Row(to)];
        t.kingMove = v;
    }

    if (bAnalyzed) {
        // 18. The own piece the opponent threatens to win, 19. moves that save it.
        if (pA->m_nExchangeTarget != -1 && !bCheck && t.ouQuit == 0) {
            // The term needs an exchange target, no check and no check answer. The threatened loss
            // times k is w. On a losing exchange the value is a tenth of w when h <= w, else w -
            // h; otherwise it is 0.3 * A * k + w. The result is scaled by g.
            const double w = pA->m_nExchangeLoss * k;
            int v;
            if (h < 0)
                v = h <= w ? Trunc(0.1 * w) : Trunc(w) - h;
            else
                v = Trunc(0.3 * A * k + w);
            t.aim = Trunc(v * g);
            const int T18 = t.aim;
            int u = 0;
            // Term 19 cancels term 18 when the move captures an attacker of the target or moves
            // the target itself. Otherwise, when the destination has the same code from the first
            // attacker as the target (or that code minus 126), the move earns h - T18 + 6 if T18 <
            // h, half of -T18 more when h is 0, and 8 more for an unpromoted pawn.
            if (bCapture && InList(pA->m_nTargetAttacker, pA->m_nTargetAttackerNum, m_nGetIndex))
                u = -T18;
            if (u == 0 && m_nSrcIndex == pA->m_nExchangeTarget)
                u = -T18;
            if (u == 0 && pA->m_nTargetAttackerNum > 0) {
                const int a = pA->m_nTargetAttacker[0];
                const int c = Code(b, a, b.m_Koma[pA->m_nExchangeTarget].m_nPos);
                const int cd = Code(b, a, to);
                if (c > 1 && (cd == c || cd == c - 126)) {
                    if (T18 < h) {
                        u = h - T18 + 6;
                        if (h == 0)
                            u += Trunc(-0.5 * T18);
                    }
                    if (kind == KIND_FU && !m_bSrcNari)
                        u += 8;
                }
            }
            // A negative T18 with an attack value above 40 adds a fifth of its size.
            if (T18 < 0 && A > 40)
                u += Trunc(-0.2 * T18);
            t.aimMove = u;
        }

        // 20. Taking a gold or silver from a weak enemy king.
        const int ksO = pA->m_nKingSafety[o];
        // The bonus is max(0, (-80 - ksO) * 0.3): safety -100 gives 6. On plies 0–2 with safety
        // below -80, or ply 3 below -100, a losing capture also gets half the loss back. A gold
        // earns 0 when one is already in hand, 22 + bonus when no silver is in hand either, else
        // 16. A silver earns 0, 12 + bonus or 8 in the same way.
        if (ksO < -20 && bCapture && (m_nGetKind == KIND_KIN || m_nGetKind == KIND_GIN)) {
            const int gh = b.m_nMochigomaNum[s][KIND_KIN];
            const int sh = b.m_nMochigomaNum[s][KIND_GIN];
            int bonus = std::max(0, Trunc((-80 - ksO) * 0.3));
            if (h < 0 && ((nPly < 3 && ksO < -80) || (nPly == 3 && ksO < -100)))
                bonus -= h / 2;
            if (m_nGetKind == KIND_KIN)
                t.goldTake = gh > 0 ? 0 : (sh == 0 ? 22 + bonus : 16);
            else
                t.goldTake = sh > 0 ? 0 : (gh == 0 ? 12 + bonus : 8);
        }

        // 21. Defending a weak own king, 22. clearing its escape squares.
        const int ksS = pA->m_nKingSafety[s];
        // d = max(0, (-20 - ksS) * 0.2): safety -70 gives 10. Safety above -20 with Ts = 1 still
        // gives d = 0. Drops next to the king, king moves and a horse within two columns and one
        // row of it each add d.
        if (kingS >= 0 && (ksS <= -21 || Ts == 1)) {
            const int d = std::max(0, Trunc((-20 - ksS) * 0.2));
            if (bDrop && IsAdjacent(to, kingS))
                t.guard += d;
            const bool bHorse = kind == KIND_KAKU && (m_bSrcNari || m_bAfterNari) && !bDrop &&
                                std::abs(Col(to) - Col(kingS)) <= 2 && std::abs(Row(to) - Row(kingS)) <= 1;
            if ((kind == KIND_OU && !bDrop) || bHorse)
                t.guard += d;
        }
        // Leaving a square next to the own king that the opponent does not attack earns max(0,
        // (-40 - ksS) * 0.2).
        if (kingS >= 0 && !bDrop && (ksS < -40 || Ts == 1) && Count(b, o, from) == 0 && IsAdjacent(from, kingS))
            t.kingRoad = std::max(0, Trunc((-40 - ksS) * 0.2));

        // 23. Stopping enemy sliders aimed next to the own king.
        if (cntSTo > 0) {
            // Each recorded enemy slider whose code on the destination matches its recorded code
            // adds 12 * m_dF (6 at P = 90). This runs only when the destination is defended.
            for (int i = 0; i < pA->m_nSliderNum; i++) {
                const int c = Code(b, pA->m_nSlider[i], to);
                if (c != 0 && c == pA->m_nSliderKiki[i])
                    t.sliderStop += Trunc(12 * node.m_dF);
            }
            if (Ts == 1)
                t.sliderStop += 6;
        }

        // 24. Taking an attacker of the squares next to the own king.
        if (bCapture) {
            // A capture earns 24 when the captured piece is in the list of losing attackers, and 6
            // more when Ts is 1.
            t.kingNearTake = InList(pA->m_nLosingAttacker, pA->m_nLosingAttackerNum, m_nGetIndex) ? 24 : 0;
            if (Ts == 1)
                t.kingNearTake += 6;
        }
    }

    // 25. Piece kind.
    t.kind = node.m_pKindTerm != nullptr ? node.m_pKindTerm[nHistCode] : Trunc(kKindWeight[nHistCode] * g);

    // 26. Piece patterns: the first that fits.
    if (kind == KIND_KIN && bDrop) {
        if (Row(to) == FarBackRow(s))
            t.goldTop = -8;
    } else if (kind == KIND_FU) {
        // A pawn on the own back row with an own unpromoted gold directly in front earns 4.
        if (b.BoardInfo[front] == MakeKomaCode(s, 0, KIND_KIN) && Row(to) == OwnBackRow(s))
            t.goldBottomPawn = 4;
        if (!m_bSrcNari && pFront != nullptr) {
            // v is 8 (plus 0.8 of the loss when losing), plus 10 when the front square is defended
            // with an own slider through it, else plus 4 if defended. The scale P * 0.00777… - 0.1
            // is negative below about P = 13: v = 8 gives int(-0.8) = 0 at P = 0 and int(10.4) =
            // 10 at P = 180.
            int v = h < 0 ? 8 - Trunc(0.8 * h) : 8;
            if (Slide(b, s, front) > 0 && Count(b, s, front) > 0)
                v += 10;
            else if (Count(b, s, front) > 0)
                v += 4;
            t.pawnHang = Trunc(v * (P * 0.0077777777777777776 - 0.1));
        }
        // Adding 0.5 before truncation rounds: g = 0.5 gives int(8.5) = 8.
        if (h >= 0 && !m_bSrcNari && !m_bAfterNari && (s == 0 ? Row(to) < 4 : Row(to) > 4))
            t.pawnEnemyCamp = Trunc(16 * g + 0.5);
    } else if (kind == KIND_GIN) {
        const int d = to - from;
        // Offsets of ±16 or ±18 are the two forward diagonal steps, negative for side 0. Landing
        // on row 4 earns 16g, anywhere else 10g.
        if (!bDrop && (s == 0 ? (d == -18 || d == -16) : (d == 16 || d == 18)))
            t.silverDiag = Row(to) == 4 ? Trunc(16 * g) : Trunc(10 * g);
    } else if (kind == KIND_KAKU && !bCheck && kingO >= 0) {
        // The C++ remainder keeps the sign, so -32 % 16 is 0 and squares on either side of the
        // king count. A bishop arriving on such a line from off it earns 12.
        auto onDiagonal = [&](int q) {
            const int d = q - kingO;
            return d != 0 && (d % 16 == 0 || d % 18 == 0);
        };
        if (onDiagonal(to) && (bDrop || !onDiagonal(from)))
            t.bishopKing = 12;
    } else if (kind == KIND_HI && !bCheck) {
        // Reaching the king's column earns 8, or else reaching its row does. Leaving the column or
        // the row costs 4 each, so moving from the king's row onto its column nets 4.
        if (Col(to) == kingOCol && (bDrop || Col(from) != kingOCol))
            t.rookKing += 8;
        else if (Row(to) == kingORow && (bDrop || Row(from) != kingORow))
            t.rookKing += 8;
        if (!bDrop) {
            if (Col(from) == kingOCol && Col(to) != kingOCol)
                t.rookKing -= 4;
            if (Row(from) == kingORow && Row(to) != kingORow)
                t.rookKing -= 4;
        }
    } else if (kind == KIND_KYO && bDrop) {
        int v = 0;
        // Only for a drop on the far side of the enemy king's row. v is 12 when an own rook or
        // lance attacks the square with code 3. On the king's column without check, add 10 if v is
        // set, 18 when the opponent has no pawn in hand and m_bFu for that column is false (else
        // 8), and 10 more when the mover attacks the square at kingO - fwd. Finally the row term:
        // side 0 gets 4 * Row - 16 (16 on row 8), side 1 gets 4 * (4 - Row) (16 on row 0).
        if (kingO >= 0 && (s == 0 ? Row(to) > kingORow : Row(to) < kingORow)) {
            if (Slide(b, s, to) > 0) {
                const int na = Attackers(b, s, to);
                for (int i = 0; i < na && v == 0; i++) {
                    const int a = Attacker(b, s, to, i);
                    const int ka = b.m_Koma[a].m_nKind;
                    if (Code(b, a, to) == 3 && (ka == KIND_HI || ka == KIND_KYO))
                        v = 12;
                }
            }
            if (Col(to) == kingOCol && !bCheck) {
                if (v != 0)
                    v += 10;
                v += (b.m_nMochigomaNum[o][KIND_FU] == 0 && !b.m_bFu[o][Col(to)]) ? 18 : 8;
                if (Count(b, s, kingO - fwd) > 0)
                    v += 10;
            }
            v += s == 0 ? 4 * Row(to) - 16 : 4 * (4 - Row(to));
        }
        // An enemy piece in front adds 0.6 of its value times k, unless the exchange loses.
        if (h >= 0 && pFront != nullptr)
            v += Trunc(V(pFront->m_nKind, pFront->m_bNari) * k * 0.6);
        t.lanceDrop = v;
    }

    // 27. Edge attacks on a king near the edge.
    const int col = Col(to);
    // The destination is on an edge file next to a king within two files of that edge, and in the
    // mover's forward rows (rows 0–4 for side 0, rows 4–8 for side 1). The term is 0 for king
    // moves and for quiet bishop or knight moves or drops, and for quiet lance moves (lance drops
    // still get 7). A silver on a losing exchange gets 16, everything else 7.
    if (((col == 0 && kingOCol <= 2) || (col == 8 && kingOCol >= 6)) && (s == 0 ? Row(to) < 5 : Row(to) > 3)) {
        const bool bQuiet = !bCapture && !m_bAfterNari && !m_bSrcNari;
        if (kind == KIND_OU || (kind == KIND_KYO && !bDrop && bQuiet) ||
            ((kind == KIND_KAKU || kind == KIND_KEI) && bQuiet))
            t.edge = 0;
        else
            t.edge = (kind == KIND_GIN && h < 0) ? 16 : 7;
    }

    // Quiet here means no capture, no promotion and an unattacked source square. A quiet
    // unpromoted lance costs 20. A quiet rook or bishop costs 10, promoted or not.
    if (!bDrop) {
        const bool bQuiet = !bCapture && !m_bAfterNari;
        const bool bSafeSource = Count(b, o, from) == 0;
        // 28. Lance and 29. rook or bishop moves that do nothing.
        if (kind == KIND_KYO && !m_bSrcNari && bQuiet && bSafeSource)
            t.lanceMove = -20;
        if ((kind == KIND_HI || kind == KIND_KAKU) && bQuiet && bSafeSource)
            t.majorMove = -10;
        // 30. Knight moves.
        if (kind == KIND_KEI) {
            const int rFrom = Row(from);
            // The row test is on the source and the column test on the destination.
            if (!m_bSrcNari && bQuiet && (rFrom == 0 || rFrom == 8) && (col == 0 || col == 8) && bSafeSource)
                t.knightMove = -18;
            // A defended unpromoted knight beside the enemy king, or directly behind it, earns 12
            // plus 0.8 of any loss when a gold is in hand, else 5.
            if (!m_bSrcNari && kingO >= 0 && Count(b, s, from) > 0 &&
                (kingO - from == 1 || from - kingO == 1 || kingO == from + fwd)) {
                const int gh = b.m_nMochigomaNum[s][KIND_KIN];
                if (gh > 0)
                    t.knightMove += 12 + (h < 0 ? Trunc(-0.8 * h) : 0);
                else
                    t.knightMove += 5;
            }
        }
        // 31. Backward moves.
        if (s == 0 ? Row(to) > Row(from) : Row(to) < Row(from))
            t.back = Trunc(2 * (kind == KIND_GIN ? -10 : -4) * g);
    }

    // 32. Breaking the opponent's castle.
    // The term is 0 or 4 times the progress scale: that product is the node's.
    if (node.m_nCastleTerm != 0 && CalcCastleAttack(node.m_pAnalysis->m_Analysis.m_nEnemyGroupID,
                                                    node.m_pAnalysis->m_Analysis.m_dEnemyCastleScore) != 0)
        t.castle = node.m_nCastleTerm;

    // Clamped to the 16-bit range of m_nScore, so the stored and the returned values match.
    const int total = std::clamp(t.Sum(), -32768, 32767);
    m_nScore = static_cast<std::int16_t>(total);

    if (pDetail != nullptr) {
        // The attack value's own listing: the same value worked out once more, with its text.
        std::string attackText;
        // Works out the attack value a second time only when text is requested, so scoring a list
        // never pays for the text.
        AttackScore(*this, board, h, node, &attackText);
        char buf[512];
        std::string& d = *pDetail;
        // Each part is formatted into a 512-byte buffer, and snprintf cuts off anything longer,
        // including a long attack text.
        std::snprintf(buf, sizeof buf, "駒交換:%4d 成:%2.0f 戦型:%2.0f 利:%d 利2:%d%s 王手:%2d 王手受:%d 王移:%2d 玉周:%2d 逃:%2d",
                      t.h, t.dNari, t.dForm, 0, t.attack, attackText.c_str(), t.check, t.ouQuit, t.kingMove,
                      t.kingNear, t.escape);
        d = buf;
        std::snprintf(buf, sizeof buf, " 打歩:%d 打:%3d 頭:%2d 直前取:%d 直前逃:%d 直前歩打:%d, 歩:%d 駒種類:%d", t.pawnStrike,
                      t.drop, t.head, t.lastTake, t.lastEscape, t.lastPawn, t.pawn, t.kind);
        d += buf;
        std::snprintf(buf, sizeof buf, " 最上段金打:%d 金底歩:%d 銀斜:%d 角打王:%d 飛打王:%d 歩吊:%d 歩相手陣:%d 端攻め:%d",
                      t.goldTop, t.goldBottomPawn, t.silverDiag, t.bishopKing, t.rookKing, t.pawnHang,
                      t.pawnEnemyCamp, t.edge);
        d += buf;
        std::snprintf(buf, sizeof buf, " 香打:%d 香移:%d 飛角移:%2d 桂移:%d 移動:%d 狙:%3d 狙移:%2d", t.lanceDrop, t.lanceMove,
                      t.majorMove, t.knightMove, t.back, t.aim, t.aimMove);
        d += buf;
        std::snprintf(buf, sizeof buf, " 履歴:%d パス:%d 金取:%d 飛利止:%d 守:%d 玉逃道:%d 玉周利取:%d 取:%d 囲手筋:%d",
                      t.history, t.pass, t.goldTake, t.sliderStop, t.guard, t.kingRoad, t.kingNearTake, 0, t.castle);
        d += buf;
        if (IsRookBackedPawnDrop(board))
            d += " 飛車先の歩";
    }
    return total;
}

// Sets the thread's node once and scores every one of the m_nSize moves with it, without detail
// text.
void CSSTBase::ScoreAll(CBoard& board, const CSST* pPrev, const CSST* pThreat, const CForm* pForm,
                        const COrderingAnalysis* pAnalysis, int bHistory, int nPly, int nRest, int /*bPvNode*/)
{
    // One record a thread, set afresh for each list: the divisors of the best-move statistics keep their
    // multipliers from list to list while the totals stay the same (they mostly do).
    static thread_local COrderingNode node;
    node.Set(board, pPrev, pThreat, pForm, pAnalysis, bHistory, nPly, nRest);
    for (int i = 0; i < m_nSize; i++)
        m_pSST[i].CalcScore(board, node, nullptr);
}

// Evaluates the position once, then makes, evaluates and unmakes each move. A quarter of the
// evaluation change, seen from the side to move, is added onto the score already stored, so a
// second call adds it again. Example: e0 = 100, e1 = 140 gives +10 for side 0 and -10 for side 1.
// Integer division truncates toward zero, so a change of -3 adds 0.
void CSSTBase::AddEvalGain(CBoard& board, CForm* pForm0, CForm* pForm1)
{
    const int e0 = board.Evaluate(pForm0, pForm1, 0);
    CBoardUndo undo;
    for (int i = 0; i < m_nSize; i++) {
        CSST& m = m_pSST[i];
        // The undo record is saved afresh before each move because one record is reused for the
        // whole list.
        board.SaveUndo(undo);
        board.Move(m, undo);
        const int e1 = board.Evaluate(pForm0, pForm1, 0);
        board.UnMove(undo, m);
        const int gain = board.m_nSide == 0 ? (e1 - e0) / 4 : (e0 - e1) / 4;
        m.m_nScore = static_cast<std::int16_t>(std::clamp(m.m_nScore + gain, -32768, 32767));
    }
}

// Ordering value for moves in the mate search: the exchange from the mover's side, plus G(kind)
// for a promotion that does not lose, 4 for a capture, a per-kind value from the table matching
// the promotion state, 7 or 5 for landing at offset 17, or at 16 or 18, from the enemy king (sign
// flipped for side 1), and 7 for a drop. Example: side 0 drop at kingO + 17 with table value 3 and
// x = 0 gives 3 + 7 + 7 = 17.
int CSST::CalcTsumeOuteScore(CBoard& board)
{
    static constexpr int kPlain[8] = {0, 2, 2, 3, 3, 3, 3, 6};
    static constexpr int kPromoted[8] = {0, 3, 3, 3, 4, 5, 6, 7};
    const int s = m_nSrcOwner & 1;
    const int kind = m_nSrcKind & 7;
    int x = CalcExchange(board);
    if (s == 1)
        x = -x;
    int v = x;
    if (m_bAfterNari && x >= 0)
        v += G(kind);
    if (m_nGetIndex != NO_INDEX)
        v += 4;
    v += (m_bSrcNari || m_bAfterNari) ? kPromoted[kind] : kPlain[kind];
    const int kingO = KingSquare(board, s ^ 1);
    if (kingO >= 0) {
        const int d = (m_nAfterPos - kingO) * (s == 0 ? 1 : -1);
        if (d == 17)
            v += 7;
        else if (d == 16 || d == 18)
            v += 5;
    }
    if (m_nSrcPos == POS_HAND)
        v += 7;
    m_nScore = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    return m_nScore;
}

// Ordering value for replies in the mate search. A move matching pTable on source, destination,
// promotion, kind, owner and status gets 1000. Board moves start from the exchange: non-king
// pieces get 4 when the destination is defended twice. A king gets 5, minus 16 for a step of +17
// (side 0) or -17 (side 1), plus the unscaled neighbourhood change. Captures add 16, and 12 more
// when taking the previous mover.
int CSST::CalcTsumeUkeScore(CBoard& board, const CSST* pPrev, const CSST* pTable)
{
    static constexpr int kDrop[8] = {0, -12, -12, -16, -12, -6, -4, 0};
    const int s = m_nSrcOwner & 1;
    const int kind = m_nSrcKind & 7;
    const int to = m_nAfterPos;
    int b = 0;
    if (IsGiven(pTable) && pTable->m_nSrcPos == m_nSrcPos && pTable->m_nAfterPos == m_nAfterPos &&
        pTable->m_bAfterNari == m_bAfterNari && pTable->m_nSrcKind == m_nSrcKind &&
        pTable->m_nSrcOwner == m_nSrcOwner && pTable->m_nStatus == m_nStatus)
        b = 1000;
    int x = CalcExchange(board);
    if (s == 1)
        x = -x;
    int v;
    if (m_nSrcPos != POS_HAND) {
        v = x + b;
        if (kind != KIND_OU) {
            if (Count(board, s, to) >= 2)
                v += 4;
        } else {
            v += 5;
            if (to - m_nSrcPos == (s == 0 ? 17 : -17))
                v -= 16;
            v += CalcKingNeighbourhood(board, to, m_nSrcPos) - CalcKingNeighbourhood(board, m_nSrcPos, -1);
        }
        if (m_nGetIndex != NO_INDEX) {
            v += 16;
            if (IsGiven(pPrev) && m_nGetIndex == pPrev->m_nSrcIndex)
                v += 12;
        }
    } else {
        // c is the king distance from the own king (the larger of row and column gaps), and 0
        // without a king. Example: a defended drop next to the king (c = 1) with x = 0 and a table
        // value of -12 gives -12 + 16 + 18 = 22; the same drop undefended gives -12 + 16 - 2000 =
        // -1996.
        const int kingS = KingSquare(board, s);
        int c = 0;
        if (kingS >= 0)
            c = std::max(std::abs(Row(to) - Row(kingS)), std::abs(Col(to) - Col(kingS)));
        v = 2 * x + b + kDrop[kind] + 4 * (5 - c);
        v += Count(board, s, to) > 0 ? 18 : -2000;
    }
    m_nScore = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    return m_nScore;
}
