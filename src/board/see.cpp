// Static exchange evaluation: what a side wins by a sequence of captures on one square, and the best
// such gain a side has against any enemy piece. Two variants share one body: fixed values from the
// material tables, and the piece and hand values of the evaluation parameters. Attackers come straight
// from the attack tables (x-rays included, so backing pieces join in the right order); an attacker is
// charged for what its departure exposes (pin loss). Results are from the first player's point of view.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "board/engine_values.h"
#include "board/see.h"

namespace {

constexpr int SEE_XRAY_KEY = 10000;  // x-ray attackers sort after every direct one

inline bool InZone(int owner, int pos) { return owner == 0 ? pos <= MakePos(1, 3) : pos >= MakePos(9, 7); }

inline int OwnerOffset(int owner, int dir) { return owner == 0 ? g_nDirOffset[dir] : -g_nDirOffset[dir]; }

// Rook, bishop, gold and silver (promoted or not): the pieces whose loss behind a pinned attacker counts.
inline bool IsMajorOrGeneral(int kind) { return kind >= KIND_HI && kind <= KIND_GIN; }

inline bool IsSlideEntry(std::uint8_t e) { return e >= KIKI_SLIDE && e < KIKI_SLIDE + DIR_NUM; }

// The step from one board square toward another on the same row, column or diagonal at least two steps
// away, by the difference of the squares (a row is 17 squares wide, so the difference tells the row and
// column offsets); 0 for squares with nothing between them on a line.
constexpr int SQUARE_DELTA_MAX = 8 * BOARD_WIDTH + 8;
struct CLineSteps {
    std::int8_t m_nStep[2 * SQUARE_DELTA_MAX + 1];
};
constexpr CLineSteps MakeLineSteps()
{
    CLineSteps t{};
    for (int dr = -8; dr <= 8; dr++) {
        for (int dc = -8; dc <= 8; dc++) {
            const int ar = dr < 0 ? -dr : dr, ac = dc < 0 ? -dc : dc;
            if ((dr != 0 && dc != 0 && ar != ac) || (ar < 2 && ac < 2))
                continue;
            const int sr = dr > 0 ? 1 : (dr < 0 ? -1 : 0), sc = dc > 0 ? 1 : (dc < 0 ? -1 : 0);
            t.m_nStep[dr * BOARD_WIDTH + dc + SQUARE_DELTA_MAX] = static_cast<std::int8_t>(sr * BOARD_WIDTH + sc);
        }
    }
    return t;
}
constexpr CLineSteps g_LineSteps = MakeLineSteps();

// The pieces of one owner that stand on the board, as bits by piece index.
inline std::uint64_t OnBoardPieces(const CKoma* koma, int owner)
{
    static_assert(KOMA_MAX == 40 && sizeof(CKoma) == 4);
    static_assert(offsetof(CKoma, m_nOwner) == 1 && offsetof(CKoma, m_nPos) == 2);
#if defined(__SSE2__)
    // Four pieces to a vector, one 32-bit lane each (owner in bits 8-15, square in bits 16-23); lanes
    // packed down to one byte a piece give sixteen pieces to a mask.
    const __m128i ownerBits = _mm_set1_epi32(0xFF00);
    const __m128i ownerWanted = _mm_set1_epi32(owner << 8);
    const __m128i posBits = _mm_set1_epi32(0xFF0000);
    const __m128i handPos = _mm_set1_epi32(POS_HAND << 16);
    const auto four = [&](int n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(koma + n));
        const __m128i own = _mm_cmpeq_epi32(_mm_and_si128(v, ownerBits), ownerWanted);
        const __m128i inHand = _mm_cmpeq_epi32(_mm_and_si128(v, posBits), handPos);
        return _mm_andnot_si128(inHand, own);
    };
    const auto sixteen = [&](int n) {
        const __m128i lo = _mm_packs_epi32(four(n), four(n + 4));
        const __m128i hi = _mm_packs_epi32(four(n + 8), four(n + 12));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi))));
    };
    const __m128i last = _mm_packs_epi32(four(32), four(36));
    const auto lastBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(last, _mm_setzero_si128())));
    return sixteen(0) | sixteen(16) << 16 | std::uint64_t{lastBits} << 32;
#else
    std::uint64_t m = 0;
    for (int i = 0; i < KOMA_MAX; i++)
        m |= std::uint64_t{koma[i].m_nOwner == owner && koma[i].m_nPos != POS_HAND} << i;
    return m;
#endif
}

inline std::int16_t ClampToShort(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Fixed values: board value plus the value of a single piece of the kind in hand.
struct CFixedValues {
    int Value(const CBoard&, int kind, int nari, int /*receiver*/) const
    {
        return g_nKomaValue[(nari << 3 | kind) & 15] + (kind == KIND_OU ? 70 : g_nMochiValue[kind][1]);
    }
    int PromotionGain(int kind) const { return g_nKomaValue[8 | kind] - g_nKomaValue[kind]; }
    int KingPinValue() const { return 70; }
};

// Parameter values: P[kind][promoted] plus the hand increment H[kind][n + 1] - H[kind][n] of the side that
// would receive the piece. H[kind][count] is stored at column count - 1 of the kind's hand row (holding one
// piece is column 0) and H[kind][0] is 0.
struct CParamValues {
    const std::int16_t* m_pPiece;
    const std::int16_t* m_pHand;

    explicit CParamValues(const CExchangeParams& params)
        : m_pPiece(params.m_pPieceValue), m_pHand(params.m_pHandValue)
    {
    }
    int P(int kind, int nari) const { return m_pPiece[kind * 2 + nari]; }
    // For a count of 0 to 18, without a branch on it: a count of 0 reads the word before the kind's row (the
    // previous row's last word, or the word before the rows) and keeps none of it.
    int H(int kind, int count) const { return m_pHand[kind * 18 + (count - 1)] & -static_cast<int>(count > 0); }
    int HandIncrement(int kind, int held) const
    {
        // The table ends at 18 pieces of a kind; a side can never receive more than that.
        if (held < 0 || held >= 18)
            return 0;
        return H(kind, held + 1) - H(kind, held);
    }
    int Value(const CBoard& board, int kind, int nari, int receiver) const
    {
        return P(kind, nari) + HandIncrement(kind, board.m_nMochigomaNum[receiver & 1][kind]);
    }
    int PromotionGain(int kind) const { return P(kind, 1) - P(kind, 0); }
    int KingPinValue() const { return P(KIND_OU, 0); }
};

CParamValues EngineParamValues()
{
    // Before the engine state exists there are no parameters: every value is 0, as with missing files.
    return CParamValues(g_pEngineValues != nullptr ? g_pEngineValues->m_ExchangeParams : CExchangeParams{});
}

template <class TValues>
class CExchange {
public:
    CExchange(CBoard& board, const TValues& values) : m_board(board), m_values(values) {}

    bool CanPromoteByCapture(int nIndex, int pos) const
    {
        const CKoma& k = m_board.m_Koma[nIndex];
        return !k.m_bNari && k.m_nKind != KIND_OU && k.m_nKind != KIND_KIN &&
               (InZone(k.m_nOwner, k.m_nPos) || InZone(k.m_nOwner, pos));
    }

    // Value of the piece for the side that would capture it.
    int PieceValue(int nIndex, int receiver) const
    {
        const CKoma& k = m_board.m_Koma[nIndex];
        return m_values.Value(m_board, k.m_nKind, k.m_bNari, receiver);
    }

    // PinLoss of an attacker of the square, with whether the capture can promote worked out only when
    // the pin search runs.
    int AttackerPinLoss(int nAttacker, int capturePos, int* pPinKoma) const
    {
        if (OffSliderLines(nAttacker)) {
            *pPinKoma = -1;
            return 0;
        }
        return PinLoss(nAttacker, capturePos, CanPromoteByCapture(nAttacker, capturePos), pPinKoma);
    }

    int PinLoss(int nAttacker, int capturePos, int bCanPromote, int* pPinKoma) const
    {
        // Most attackers stand on no enemy slider's line: they are answered here, without the call.
        if (OffSliderLines(nAttacker)) {
            if (pPinKoma != nullptr)
                *pPinKoma = -1;
            return 0;
        }
        int nPin = -1;
        const int result = FindPinLoss(nAttacker, capturePos, bCanPromote, &nPin);
        if (pPinKoma != nullptr)
            *pPinKoma = nPin;
        return result;
    }

    int Sequence(int side, int value, int pos, int nTarget, int nRest0, int nRest1, const int* pList0,
                 const int* pList1, int j0, int j1, const int* pPinLoss, const int* pPinKoma) const
    {
        const CKoma& target = m_board.m_Koma[nTarget];
        int v = PieceValue(nTarget, side);
        // The opponent's last capturer could have promoted on this square: stopping is worth that less.
        const bool bTargetCouldPromote = !target.m_bNari && target.m_nPos != POS_HAND &&
                                         target.m_nKind != KIND_OU && target.m_nKind != KIND_KIN && j0 + j1 != 0;
        if (side == 0) {
            const int x = pList0[j0];
            if (pPinLoss[x] != 0 && !Contains(pList1, j1, pPinKoma[x]))
                v -= pPinLoss[x];
            int f = value + v;
            if (nRest1 <= 0) {
                if (CanPromoteByCapture(x, pos))
                    f += m_values.PromotionGain(m_board.m_Koma[x].m_nKind);
                return std::max(f, value);
            }
            const int r = Sequence(1, f, pos, x, nRest0 - 1, nRest1, pList0, pList1, j0 + 1, j1, pPinLoss, pPinKoma);
            if (r > value)
                return r;
            if (InZone(1, pos) && bTargetCouldPromote)
                return std::max(r, value - m_values.PromotionGain(target.m_nKind));
            return value;
        }
        const int x = pList1[j1];
        if (pPinLoss[x] != 0 && !Contains(pList0, j0, pPinKoma[x]))
            v -= pPinLoss[x];
        int g = value - v;
        if (nRest0 <= 0) {
            if (CanPromoteByCapture(x, pos))
                g -= m_values.PromotionGain(m_board.m_Koma[x].m_nKind);
            return std::min(g, value);
        }
        const int r = Sequence(0, g, pos, x, nRest0, nRest1 - 1, pList0, pList1, j0, j1 + 1, pPinLoss, pPinKoma);
        if (r < value)
            return r;
        if (InZone(0, pos) && bTargetCouldPromote)
            return std::min(r, value + m_values.PromotionGain(target.m_nKind));
        return value;
    }

    // The side's gain on the square. Given a gain to beat (in the side's own sign, 0 or more), an exchange
    // that cannot beat it may be answered with 0 once the side's first capturer is known, before the
    // other side's attackers are read.
    int SquareExchange(int pos, int side, int toBeat = INT_MIN) const
    {
        if (!IsBoardSquare(pos) || m_board.Board[pos] >= KOMA_MAX || side < 0 || side > 1)
            return 0;
        int nList[2][KIKI_LIST_MAX];
        int nKey[2][KIKI_LIST_MAX];
        // Pin losses and pinning pieces by piece index: only the attackers' entries are written and read.
        int nPinLoss[KOMA_MAX];
        int nPinKoma[KOMA_MAX];
        int nNum[2];
        nNum[side] = ListAttackers(side, pos, nList[side], nKey[side], nPinLoss, nPinKoma);
        if (nNum[side] == 0)
            return 0;
        SortByKey(nList[side], nKey[side], nNum[side]);
        const int nTarget = m_board.Board[pos];
        if (toBeat != INT_MIN) {
            // The first capture gains the target less the capturer's pin loss; the capturer's promotion,
            // made or given up by stopping, is the most the rest of the sequence can add.
            const int x = nList[side][0];
            const int gain = PieceValue(nTarget, side) - nPinLoss[x] + FirstCapturerPromotion(x, pos, side);
            if (gain <= toBeat)
                return 0;
        }
        nNum[1 - side] = ListAttackers(1 - side, pos, nList[1 - side], nKey[1 - side], nPinLoss, nPinKoma);
        SortByKey(nList[1 - side], nKey[1 - side], nNum[1 - side]);
        return Sequence(side, 0, pos, nTarget, nNum[0], nNum[1], nList[0], nList[1], 0, 0, nPinLoss, nPinKoma);
    }

    // The side's best gain over the enemy pieces it attacks; when its king is attacked, only over the
    // pieces that attack the king. nTarget receives the piece or -1.
    int BestExchange(int side, int* pTarget) const
    {
        int best = 0;
        int nTarget = -1;
        const int nOu = m_board.m_nOuIndex[side];
        int kingPos = -1;
        if (nOu != NO_INDEX) {
            const int p = m_board.m_Koma[nOu].m_nPos;
            if (p != POS_HAND && m_board.m_pKiki[1 - side][p] != 0)
                kingPos = p;
        }
        // The targets first, without a branch on each piece (which piece qualifies is too random to
        // predict): enemy pieces on the board other than the king that the side attacks.
        std::uint8_t nCandidate[KOMA_MAX + 1];
        int nNum = 0;
        // The kings' run comes first in the piece list: the scan starts after it.
        static_assert(KIND_OU == 0);
        const int first = m_board.m_nKindTop[KIND_OU] + m_board.m_nKindNum[KIND_OU];
        const std::uint64_t inRange =
            ((std::uint64_t{1} << m_board.m_nKomaNum) - 1) & ~((std::uint64_t{1} << first) - 1);
        // Locals for the tables: the byte stores to the target list may alias the record.
        const std::uint8_t* kiki = m_board.m_pKiki[side];
        const CKoma* koma = m_board.m_Koma;
        for (std::uint64_t m = OnBoardPieces(koma, 1 - side) & inRange; m != 0; m &= m - 1) {
            const int i = std::countr_zero(m);
            nCandidate[nNum] = static_cast<std::uint8_t>(i);
            nNum += kiki[koma[i].m_nPos] != 0;
        }
        // The attacker lists of the targets' squares are a cold part of the position record: asked for all
        // at once here, they arrive while the first exchanges are worked out.
        for (int c = 0; c < nNum; c++) {
            const int pos = koma[nCandidate[c]].m_nPos;
            __builtin_prefetch(m_board.m_pKikiKomaList[side][pos]);
            __builtin_prefetch(m_board.m_pKikiKomaList[1 - side][pos]);
        }
        // No exchange on a square gains more than the target's value plus GainSlack: once there is a gain,
        // a target that cannot beat it is passed over without reading its attackers.
        int slack = INT_MIN;
        for (int c = 0; c < nNum; c++) {
            const int i = nCandidate[c];
            if (kingPos >= 0 && m_board.m_pKomaKiki[i][kingPos] == 0)
                continue;
            if (best != 0) {
                if (slack == INT_MIN)
                    slack = GainSlack(side);
                if (PieceValue(i, side) + slack <= (side == 0 ? best : -best))
                    continue;
            }
            const int g = SquareExchange(m_board.m_Koma[i].m_nPos, side, side == 0 ? best : -best);
            if (g != 0 && (side == 0 ? g > best : g < best)) {
                best = g;
                nTarget = i;
            }
        }
        if (pTarget != nullptr)
            *pTarget = nTarget;
        return best;
    }

private:
    // What an exchange on a square can gain beyond the value of its target, at most: the first capturer
    // is charged its pin loss (at least the smallest value it can take, or 0) and may add a promotion,
    // either its own or the one its capturer could have made that stopping gives up.
    int GainSlack(int side) const
    {
        int minPin = std::min(0, m_values.KingPinValue());
        for (int kind = KIND_HI; kind <= KIND_GIN; kind++)
            for (int nari = 0; nari <= 1; nari++)
                minPin = std::min(minPin, m_values.Value(m_board, kind, nari, 1 - side));
        int maxGain = 0;
        for (int kind = KIND_HI; kind <= KIND_FU; kind++)
            if (kind != KIND_KIN)
                maxGain = std::max(maxGain, m_values.PromotionGain(kind));
        return maxGain - minPin;
    }

    // One side's attackers of a square with their pin losses and sort keys; returns their number.
    int ListAttackers(int s, int pos, int* pList, int* pKey, int* pPinLoss, int* pPinKoma) const
    {
        const int n = std::min<int>(m_board.m_pKiki[s][pos], KIKI_LIST_MAX);
        for (int i = 0; i < n; i++) {
            const int a = m_board.m_pKikiKomaList[s][pos][i];
            const CKoma& k = m_board.m_Koma[a];
            pPinLoss[a] = AttackerPinLoss(a, pos, &pPinKoma[a]);
            int own = PieceValue(a, 1 - s);
            if (k.m_nKind == KIND_OU)
                own /= 2;
            pList[i] = a;
            pKey[i] = pPinLoss[a] + own + (IsXRay(k.m_nPos, pos) ? SEE_XRAY_KEY : 0);
        }
        return n;
    }

    // The promotion gain the side's first capturer on a square can bring into the sequence (0 if none):
    // its own on the capture, or the one its capturer gives up by stopping on the side's promotion ranks.
    int FirstCapturerPromotion(int x, int pos, int side) const
    {
        const CKoma& k = m_board.m_Koma[x];
        if (k.m_bNari || k.m_nKind == KIND_OU || k.m_nKind == KIND_KIN)
            return 0;
        if (!InZone(side, k.m_nPos) && !InZone(side, pos))
            return 0;
        return std::max(0, m_values.PromotionGain(k.m_nKind));
    }

    // Whether an attacker of a square reaches it through another piece (an x-ray in the attack tables):
    // told from the squares between the two on the board, which an evaluation has read already, rather
    // than from the attacker's own attack row, a cold part of the position record.
    bool IsXRay(int from, int to) const
    {
        const int step = g_LineSteps.m_nStep[to - from + SQUARE_DELTA_MAX];
        if (step == 0)
            return false;
        for (int q = from + step; q != to; q += step)
            if (m_board.Board[q] != SQ_EMPTY)
                return true;
        return false;
    }

    // A piece in hand or on no enemy slider's line has no pin loss. The enemy's attack count, read all
    // through an evaluation, answers first for a square the enemy does not attack at all; the slider
    // counts are a colder table.
    bool OffSliderLines(int nAttacker) const
    {
        const CKoma& x = m_board.m_Koma[nAttacker];
        return x.m_nPos == POS_HAND || m_board.m_pKiki[1 - x.m_nOwner][x.m_nPos] == 0 ||
               m_board.m_pTobiKiki[1 - x.m_nOwner][x.m_nPos] == 0;
    }

    static bool Contains(const int* pList, int n, int nIndex)
    {
        for (int i = 0; i < n; i++)
            if (pList[i] == nIndex)
                return true;
        return false;
    }

    int FindPinLoss(int nAttacker, int capturePos, int bCanPromote, int* pPin) const
    {
        const CBoard& b = m_board;
        const CKoma& x = b.m_Koma[nAttacker];
        const int o = x.m_nOwner;
        const int q = x.m_nPos;
        if (q == POS_HAND || b.m_pTobiKiki[1 - o][q] == 0)
            return 0;
        int candidate = 0;
        const int n = std::min<int>(b.m_pKiki[1 - o][q], KIKI_LIST_MAX);
        for (int i = 0; i < n; i++) {
            const int nSlider = b.m_pKikiKomaList[1 - o][q][i];
            const std::uint8_t e = b.m_pKomaKiki[nSlider][q];
            if (!IsSlideEntry(e))
                continue;
            const CKoma& slider = b.m_Koma[nSlider];
            if (b.m_pKomaKiki[nSlider][capturePos] == e || slider.m_nPos == capturePos)
                continue;
            const int off = OwnerOffset(slider.m_nOwner, e - KIKI_SLIDE);
            for (int s = q + off; b.Board[s] != SQ_WALL; s += off) {
                if (s == capturePos) {
                    if (IsMajorOrGeneral(x.m_nKind) && b.m_pKiki[o][capturePos] <= 1) {
                        *pPin = nSlider;
                        return PieceValue(nAttacker, 1 - o);
                    }
                    break;
                }
                if (b.Board[s] == SQ_EMPTY) {
                    if (!slider.m_bNari && b.m_pKiki[o][s] == 0 && InZone(slider.m_nOwner, s))
                        candidate = std::max(candidate, m_values.PromotionGain(slider.m_nKind));
                    continue;
                }
                const int nBehind = b.Board[s];
                const CKoma& behind = b.m_Koma[nBehind];
                if (behind.m_nOwner != o)
                    break;
                if (behind.m_nKind == KIND_OU) {
                    *pPin = nSlider;
                    return m_values.KingPinValue();
                }
                if (!IsMajorOrGeneral(behind.m_nKind) || b.m_pKiki[o][s] != 0)
                    break;
                const int nari = x.m_bNari || bCanPromote ? 1 : 0;
                if (b.CanAttackFrom(nAttacker, o, x.m_nKind, capturePos, nari, s))
                    break;
                *pPin = nSlider;
                return PieceValue(nBehind, 1 - o);
            }
        }
        return candidate;
    }

    CBoard& m_board;
    const TValues& m_values;
};

template <class TValues>
int CachedBestExchange(CBoard& board, const TValues& values, int side, int* pTarget, std::int16_t* pValueCache,
                       std::uint8_t* pTargetCache)
{
    if (side < 0 || side > 1) {
        if (pTarget != nullptr)
            *pTarget = -1;
        return 0;
    }
    if (pTargetCache[side] != NO_INDEX) {
        if (pTarget != nullptr)
            *pTarget = pTargetCache[side];
        return pValueCache[side];
    }
    int nTarget = -1;
    const int best = CExchange<TValues>(board, values).BestExchange(side, &nTarget);
    pValueCache[side] = ClampToShort(best);
    // Without a gain the target stays 255, so the side is computed again next time.
    pTargetCache[side] = nTarget < 0 ? NO_INDEX : static_cast<std::uint8_t>(nTarget);
    if (pTarget != nullptr)
        *pTarget = nTarget;
    return best;
}

}  // namespace

void SortByKey(int* pIds, int* pKeys, int nCount)
{
    for (int i = 0; i + 1 < nCount; i++) {
        int nMin = i;
        for (int j = i + 1; j < nCount; j++)
            if (pKeys[j] < pKeys[nMin])
                nMin = j;
        if (nMin != i) {
            std::swap(pIds[i], pIds[nMin]);
            std::swap(pKeys[i], pKeys[nMin]);
        }
    }
}

int CBoard::CanAttackFrom(int nIndex, int side, int kind, int pos, int nari, int targetPos) const
{
    if (!IsBoardSquare(pos) || kind < 0 || kind >= KIND_NUM)
        return 0;
    const int code = (nari ? 8 : 0) | kind;
    for (int d = 0; d < DIR_NUM; d++) {
        const int type = g_nMoveType[code][d];
        if (type == MOVE_NONE)
            continue;
        const int off = OwnerOffset(side, d);
        if (type == MOVE_STEP) {
            if (pos + off == targetPos)
                return 1;
            continue;
        }
        for (int s = pos + off; Board[s] != SQ_WALL; s += off) {
            if (s == targetPos)
                return 1;
            if (Board[s] != SQ_EMPTY && Board[s] != nIndex)
                break;
        }
    }
    return 0;
}

int CBoard::CalcPinLoss(int nAttacker, int capturePos, int bCanPromote, int* pPinKoma)
{
    return CExchange<CFixedValues>(*this, CFixedValues{}).PinLoss(nAttacker, capturePos, bCanPromote, pPinKoma);
}

int CBoard::CalcPinLossParam(int nAttacker, int capturePos, int bCanPromote, int* pPinKoma)
{
    const CParamValues values = EngineParamValues();
    return CExchange<CParamValues>(*this, values).PinLoss(nAttacker, capturePos, bCanPromote, pPinKoma);
}

int CBoard::CalcExchangeSequence(int side, int value, int pos, int nTarget, int nRest0, int nRest1,
                                 const int* pList0, const int* pList1, int j0, int j1, const int* pPinLoss,
                                 const int* pPinKoma)
{
    return CExchange<CFixedValues>(*this, CFixedValues{})
        .Sequence(side, value, pos, nTarget, nRest0, nRest1, pList0, pList1, j0, j1, pPinLoss, pPinKoma);
}

int CBoard::CalcExchangeSequenceParam(int side, int value, int pos, int nTarget, int nRest0, int nRest1,
                                      const int* pList0, const int* pList1, int j0, int j1, const int* pPinLoss,
                                      const int* pPinKoma)
{
    const CParamValues values = EngineParamValues();
    return CExchange<CParamValues>(*this, values)
        .Sequence(side, value, pos, nTarget, nRest0, nRest1, pList0, pList1, j0, j1, pPinLoss, pPinKoma);
}

int CBoard::CalcSquareExchangeOld(int pos, int side)
{
    return CExchange<CFixedValues>(*this, CFixedValues{}).SquareExchange(pos, side);
}

int CBoard::CalcSquareExchange(int pos, int side)
{
    const CParamValues values = EngineParamValues();
    return CExchange<CParamValues>(*this, values).SquareExchange(pos, side);
}

int CalcSquareExchangeWithParams(CBoard& board, int pos, int side, const CExchangeParams& params)
{
    const CParamValues values(params);
    return CExchange<CParamValues>(board, values).SquareExchange(pos, side);
}

int CBoard::CalcExchangeValueOld(int side, int* pTarget)
{
    return CachedBestExchange(*this, CFixedValues{}, side, pTarget, m_nExchangeValueOld, m_nExchangeKomaOld);
}

int CBoard::CalcExchangeValue(int side, int* pTarget)
{
    const CParamValues values = EngineParamValues();
    return CachedBestExchange(*this, values, side, pTarget, m_nExchangeValue, m_nExchangeKoma);
}
