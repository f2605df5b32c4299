// Piece-square and relation terms: pieces against both kings (KP, KKP), the two kings (KK), the kings
// against the hands (KM), pairs of pieces near a king (KPP), each piece's square and attack situation
// and neighbouring pieces. Every table is read in the frame of the piece's (or king's) owner, so a
// position and its colour-flipped twin read the same entries with opposite signs.
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "eval/evaluate.h"
#include "shared/info_window.h"

using namespace eval;

namespace {

// One pass over the pieces on the board other than kings.
template <class Fn>
inline void ForEachBoardPiece(const CBoard& b, Fn fn)
{
    for (int i = 0; i < b.m_nKomaNum; i++) {
        const CKoma& k = b.m_Koma[i];
        if (k.m_nPos != POS_HAND && k.m_nKind != KIND_OU)
            fn(i, k);
    }
}

// A piece's kind index, kind x 2 + promoted (the order of KOMA_VAL), and its code without owner.
constexpr int CodeOfKindIndex(int index) { return (index & 1) << 3 | index >> 1; }
// kind13 and kind9 by kind index.
struct CKindIndexClasses {
    std::int8_t m_nKind13[16];
    std::int8_t m_nKind9[16];
};
constexpr CKindIndexClasses MakeKindIndexClasses()
{
    CKindIndexClasses t{};
    for (int i = 0; i < 16; i++) {
        t.m_nKind13[i] = g_nKind13[CodeOfKindIndex(i)];
        t.m_nKind9[i] = g_nKind9[CodeOfKindIndex(i)];
    }
    return t;
}
constexpr CKindIndexClasses g_KindIndexClasses = MakeKindIndexClasses();

// The square part of KP's relative index by own-frame king square and piece square:
// (|piece column - king column| x 17 + piece row - king row + 8) x 4.
struct CKpRelCells {
    std::int16_t m_nCell[81][81];
};
constexpr CKpRelCells MakeKpRelCells()
{
    CKpRelCells t{};
    for (int k = 0; k < 81; k++) {
        for (int q = 0; q < 81; q++) {
            const int dc = q % 9 - k % 9;
            t.m_nCell[k][q] = static_cast<std::int16_t>(((dc < 0 ? -dc : dc) * 17 + q / 9 - k / 9 + 8) * 4);
        }
    }
    return t;
}
constexpr CKpRelCells g_KpRelCells = MakeKpRelCells();

// The KP table rows each owner's pieces read, fixed once per evaluation by the two kings and the side to
// move. KP_REL_ENEMY is read from its derived copy, where a piece's words of the turn block and of the
// block without turn are side by side. The absolute-enemy and KKP sums are only read when wanted (they
// count above level 8).
struct CKpRows {
    int m_nKingRow[2], m_nKingCol[2];  // own-frame squares of the two kings
    bool m_bKkp;
    const std::int16_t* m_pRelOwn;
    const std::int16_t (*m_pRelEnemy)[3];
    int m_nTurn[2];  // the KP_REL_ENEMY turn block a side's pieces read
    const std::int16_t* m_pAbsOwn[2];
    const std::int16_t* m_pAbsEnemy[2];
    const std::int16_t* m_pKkp[2];
    const std::int16_t* m_pRelCellOwn[2];    // by the owner's king
    const std::int16_t* m_pRelCellEnemy[2];  // by the enemy king, for the square in the enemy's frame

    CKpRows(const CBoard& b, bool bKkp) : m_bKkp(bKkp)
    {
        const PM& pm = g_pEvalValues->m_ParamManager;
        const std::int16_t* pc = pm.PC;
        KingOwnRC(b, 0, &m_nKingRow[0], &m_nKingCol[0]);
        KingOwnRC(b, 1, &m_nKingRow[1], &m_nKingCol[1]);
        const int* kr = m_nKingRow;
        const int* kc = m_nKingCol;
        m_pRelOwn = pc + PM::KP_REL_OWN;
        m_pRelEnemy = pm.m_KpRelEnemy;
        for (int s = 0; s < 2; s++) {
            const int e = s ^ 1;
            m_nTurn[s] = b.m_nSide == s ? 0 : 1;
            m_pAbsOwn[s] = pc + PM::KP_ABS_OWN + (9 * kr[s] + kc[s]) * 13 * 81;
            m_pAbsEnemy[s] = pc + PM::KP_ABS_ENEMY + (9 * kr[e] + kc[e]) * 13 * 81;
            m_pKkp[s] = pc + PM::KKP_ABS + (((kr[s] * 9 + kc[s]) * 9 + kr[e]) * 9 + kc[e]) * 9 * 81;
            m_pRelCellOwn[s] = g_KpRelCells.m_nCell[9 * kr[s] + kc[s]];
            m_pRelCellEnemy[s] = g_KpRelCells.m_nCell[9 * kr[e] + kc[e]];
        }
    }

    // One piece of side S added to the six sums, before the owner's sign: kind index, square, and
    // attack = 2 when the enemy attacks the square, plus 1 when its own side does.
    template <int S>
    [[gnu::always_inline]] void Add(int kindIndex, int pos, int attack, int* A) const
    {
        const int o = g_KindIndexClasses.m_nKind13[kindIndex];
        // The piece's square in its owner's frame (P) and in the enemy's frame (80 - P).
        const int Psq = g_OwnFrame.m_nSq[S][pos];
        const int rel = o * 9 * 17 * 4 + m_pRelCellOwn[S][Psq] + attack;
        const int relEnemy = o * 9 * 17 * 4 + m_pRelCellEnemy[S][80 - Psq] + attack;
        assert(m_pRelEnemy[relEnemy][m_nTurn[S]] ==
               PC()[PM::KP_REL_ENEMY + m_nTurn[S] * PM::KP_REL_BLOCK + relEnemy]);
        assert(m_pRelEnemy[relEnemy][2] == PC()[PM::KP_REL_ENEMY + 2 * PM::KP_REL_BLOCK + relEnemy]);
        A[0] += m_pRelOwn[rel];
        A[1] += m_pRelEnemy[relEnemy][m_nTurn[S]];
        A[2] += m_pRelEnemy[relEnemy][2];
        A[3] += m_pAbsOwn[S][o * 81 + Psq];
        if (m_bKkp) {
            A[4] += m_pAbsEnemy[S][o * 81 + 80 - Psq];
            A[5] += m_pKkp[S][g_KindIndexClasses.m_nKind9[kindIndex] * 81 + Psq];
        }
    }
};

// KOMA_POS and KOMA_KIKI_ST entries of one piece before the owner's sign; attack is the attack cell, the
// enemy's attack count capped at 3, times 4, plus the own side's capped at 3.
inline int KomaPosEntry(const std::int16_t* t, int s, int code, int pos, int attack)
{
    return t[(g_nKind13[code] * 81 + g_OwnFrame.m_nSq[s][pos]) * 16 + attack];
}
inline int KikiStateEntry(const std::int16_t* st, const std::int16_t* sty, int s, int code, int pos, int attack)
{
    const int cell = g_nKind13[code] * 16 + attack;
    return st[cell] + sty[cell * 9 + g_OwnFrame.m_nRow[s][pos]];
}

// The derived neighbouring-pair values for one side to move.
using CAdjPairs = std::int32_t[2 * 13][4][PM::ADJ_NONE + 1];

// The board's pieces other than kings by owner: squares and kind indexes.
struct CBoardPieces {
    // Side s's pieces fill slots s x KOMA_MAX onward; m_nEnd[s] is one past its last, so that adding a
    // piece takes no address arithmetic.
    std::intptr_t m_nEnd[2] = {0, KOMA_MAX};
    std::uint8_t m_nPos[2 * KOMA_MAX];
    std::uint8_t m_nKindIndex[2 * KOMA_MAX];

    int Num(int s) const { return static_cast<int>(m_nEnd[s] - s * KOMA_MAX); }
    const std::uint8_t* Pos(int s) const { return m_nPos + s * KOMA_MAX; }
    const std::uint8_t* KindIndex(int s) const { return m_nKindIndex + s * KOMA_MAX; }

    explicit CBoardPieces(const CBoard& b)
    {
        // The kings' run comes first in the piece list: the pieces start after it.
        static_assert(KIND_OU == 0);
#pragma GCC unroll 4
        for (int i = b.m_nKindTop[KIND_OU] + b.m_nKindNum[KIND_OU]; i < b.m_nKomaNum; i++) {
            const CKoma& x = b.m_Koma[i];
            if (x.m_nPos == POS_HAND)
                continue;
            const std::intptr_t n = m_nEnd[x.m_nOwner]++;
            m_nPos[n] = x.m_nPos;
            m_nKindIndex[n] = static_cast<std::uint8_t>(x.m_nKind * 2 + x.m_bNari);
        }
    }
};

// KP's attack index by attack cell: 2 when the enemy attacks the square, plus 1 when the own side does.
inline constexpr std::uint8_t g_nKpAttack[16] = {0, 1, 1, 1, 2, 3, 3, 3, 2, 3, 3, 3, 2, 3, 3, 3};

// KP's six sums of the pieces of side S added with the side's sign. The side is a constant, so every row
// by side is fixed.
template <int S>
[[gnu::always_inline]] inline void SumSideKp(const CKpRows& kp, const CBoardPieces& pieces, const CAttackCells& cells,
                                             int* pKp)
{
    const std::uint8_t* cell = cells.m_nCell[S];
    int A[6] = {0, 0, 0, 0, 0, 0};
    const std::uint8_t* posOf = pieces.Pos(S);
    const std::uint8_t* kindOf = pieces.KindIndex(S);
    for (int k = 0, num = pieces.Num(S); k < num; k++) {
        const int pos = posOf[k];
        kp.Add<S>(kindOf[k], pos, g_nKpAttack[cell[pos]], A);
    }
    constexpr int sg = S == 0 ? 1 : -1;
    for (int k = 0; k < 6; k++)
        pKp[k] += sg * A[k];
}

}  // namespace

namespace eval {

int WeighKP(int p, int bPrint, const int* A)
{
    const double u = p / 450.0 + 0.6, v = p / 900.0 + 0.8;
    const int W1 = static_cast<int>(A[0] * u), W2 = static_cast<int>(A[1] * u);
    const int W3 = static_cast<int>(A[2] * (p / 300.0 + 0.6));
    const int W4 = static_cast<int>(A[3] * v), W5 = static_cast<int>(A[4] * v), W6 = static_cast<int>(A[5] * u);
    const int result = g_pEvalValues->m_nLevel > 8 ? W1 + W2 + W3 + W4 + W5 + W6 : W1 + W2 + W3 + W4;
    if (bPrint) {
        char line[320];
        std::snprintf(line, sizeof(line),
                      "KP[%d] 相対(自駒):%d 相対(相手駒.手番考慮):%d 相対(相手駒.手番考慮なし):%d 絶対(自駒):%d "
                      "絶対(相手駒):%d KKP絶対:%d\r\n",
                      result, W1, W2, W3, W4, W5, W6);
        OutputLog(line, 0x000000, 0);
    }
    return result;
}

}  // namespace eval

int CBoard::EvalKP(int p, int bPrint) const
{
    const CKpRows kp(*this, bPrint || g_pEvalValues->m_nLevel > 8);
    const CBoardPieces pieces(*this);
    const CAttackCells cells(*this);
    CPieceTermSums sums{};
    SumSideKp<0>(kp, pieces, cells, sums.m_nKp);
    SumSideKp<1>(kp, pieces, cells, sums.m_nKp);
    return WeighKP(p, bPrint, sums.m_nKp);
}

int CBoard::EvalKM() const
{
    // The hand index is own (0) / other (1) from the king's side, so both kings read the table alike.
    const std::int16_t* km = PC() + PM::KM;
    // Each side's word offset in a hand row of a king block by kind: (kind - 1) x 5 plus the count capped at
    // 4 (the king's entry is not read).
    static_assert(KIND_NUM == 8 && KIND_HI == 1);
    alignas(16) std::uint8_t handIdx[2][16];
#if defined(__SSE2__)
    const __m128i kindBase = _mm_setr_epi8(0, 0, 5, 10, 15, 20, 25, 30, 0, 0, 5, 10, 15, 20, 25, 30);
    const __m128i counts = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_nMochigomaNum[0])),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_nMochigomaNum[1])));
    const __m128i idx = _mm_add_epi8(_mm_min_epu8(counts, _mm_set1_epi8(4)), kindBase);
    _mm_store_si128(reinterpret_cast<__m128i*>(handIdx[0]), idx);
    _mm_store_si128(reinterpret_cast<__m128i*>(handIdx[1]), _mm_srli_si128(idx, 8));
#else
    for (int s = 0; s < 2; s++)
        for (int kind = KIND_HI; kind <= KIND_FU; kind++)
            handIdx[s][kind] = static_cast<std::uint8_t>((kind - 1) * 5 + Min(Hand(*this, s, kind), 4));
#endif
    int value[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(*this, s);
        if (king < 0)
            continue;
        const int K = 9 * OwnCol(s, king) + OwnRow(s, king);
        const std::int16_t* ownHand = km + (K * 2 + 0) * 7 * 5;
        const std::int16_t* otherHand = km + (K * 2 + 1) * 7 * 5;
        const std::uint8_t* own = handIdx[s];
        const std::uint8_t* other = handIdx[s ^ 1];
#pragma GCC unroll 7
        for (int kind = KIND_HI; kind <= KIND_FU; kind++)
            value[s] += ownHand[own[kind]] + otherHand[other[kind]];
    }
    return value[0] - value[1];
}

namespace {

constexpr int KPP_Q_SIZE = 2 * 9 * 6 * 7;  // the inner [enemy][kind9][dy + 3][dx + 3] block of KPP
constexpr int KPP_ITEM_MAX = 6 * 7;        // squares around a king that hold members of a pair
constexpr int KPP_BUCKET_NUM = 9 * 2;      // kind9 x (own, other)

// The squares around each king square for KPP, from three rows ahead of the king to two behind and three
// columns either side, in the order the pair order needs: rows from ahead to behind, and in each row the
// columns by distance from the king's file, the smaller column first at the same distance. Each square has
// its cell: own-frame row offset + 3, times 8, plus own-frame column offset + 3.
struct CKppScan {
    std::uint8_t m_nNum[2][81];
    std::uint8_t m_nPos[2][81][KPP_ITEM_MAX];
    std::uint8_t m_nCell[2][81][KPP_ITEM_MAX];
};

// One member of a pair by bucket (kind9 x 2 + other) and cell: its word offset as first member (P), its
// three word offsets as second member (Q) and which of them a first member at this cell picks (Q's
// column offset kept when P is right of the file, negated when left, made absolute on it).
struct CKppItem {
    std::int32_t m_nP;
    std::int16_t m_nQ[4];  // the fourth is not read
    std::int32_t m_nSign;
};
static_assert(sizeof(CKppItem) == 16);
struct CKppItems {
    CKppItem m_Item[KPP_BUCKET_NUM][6 * 8];
};

constexpr CKppScan MakeKppScan()
{
    constexpr int s_nColumnStep[7] = {0, -1, 1, -2, 2, -3, 3};
    CKppScan t{};
    for (int s = 0; s < 2; s++) {
        for (int R = 0; R < 9; R++) {
            for (int C = 0; C < 9; C++) {
                const int k = 9 * R + C;
                int n = 0;
                for (int i = 0; i < 6; i++) {
                    const int row = s == 0 ? R - 3 + i : R + 3 - i;
                    if (row < 0 || row > 8)
                        continue;
                    for (int step : s_nColumnStep) {
                        const int col = C + step;
                        if (col < 0 || col > 8)
                            continue;
                        const int dx = s == 0 ? step : -step;
                        t.m_nPos[s][k][n] = static_cast<std::uint8_t>(BOARD_ORIGIN + row * BOARD_WIDTH + col);
                        t.m_nCell[s][k][n] = static_cast<std::uint8_t>(i * 8 + dx + 3);
                        n++;
                    }
                }
                t.m_nNum[s][k] = static_cast<std::uint8_t>(n);
            }
        }
    }
    return t;
}

constexpr CKppItems MakeKppItems()
{
    CKppItems t{};
    for (int b = 0; b < KPP_BUCKET_NUM; b++) {
        const int k9 = b >> 1, e = b & 1;
        for (int dy3 = 0; dy3 < 6; dy3++) {
            for (int dx = -3; dx <= 3; dx++) {
                const int adx = dx < 0 ? -dx : dx;
                CKppItem& it = t.m_Item[b][dy3 * 8 + dx + 3];
                it.m_nP = (((e * 9 + k9) * 6 + dy3) * 4 + adx) * KPP_Q_SIZE;
                const int q = ((e * 9 + k9) * 6 + dy3) * 7 + 3;
                it.m_nQ[0] = static_cast<std::int16_t>(q + dx);
                it.m_nQ[1] = static_cast<std::int16_t>(q - dx);
                it.m_nQ[2] = static_cast<std::int16_t>(q + adx);
                it.m_nSign = dx > 0 ? 0 : (dx < 0 ? 1 : 2);
            }
        }
    }
    return t;
}

// Turns the member counts of the buckets into each bucket's first slot (the counts before it).
inline void KppBucketStarts(std::uint8_t* count)
{
#if defined(__SSE2__)
    // A prefix sum over the first 16 counts, then the last ones with the first 16's total added.
    const __m128i c0 = _mm_load_si128(reinterpret_cast<const __m128i*>(count));
    const __m128i c1 = _mm_load_si128(reinterpret_cast<const __m128i*>(count + 16));
    __m128i s0 = _mm_add_epi8(c0, _mm_slli_si128(c0, 1));
    s0 = _mm_add_epi8(s0, _mm_slli_si128(s0, 2));
    s0 = _mm_add_epi8(s0, _mm_slli_si128(s0, 4));
    s0 = _mm_add_epi8(s0, _mm_slli_si128(s0, 8));
    __m128i total = _mm_srli_si128(s0, 15);
    total = _mm_unpacklo_epi8(total, total);
    total = _mm_shuffle_epi32(_mm_shufflelo_epi16(total, 0), 0);
    static_assert(KPP_BUCKET_NUM - 16 <= 2);  // one step sums the last two
    const __m128i s1 = _mm_add_epi8(_mm_add_epi8(c1, _mm_slli_si128(c1, 1)), total);
    _mm_store_si128(reinterpret_cast<__m128i*>(count), _mm_sub_epi8(s0, c0));
    _mm_store_si128(reinterpret_cast<__m128i*>(count + 16), _mm_sub_epi8(s1, c1));
#else
    int first = 0;
    for (int b = 0; b < KPP_BUCKET_NUM; b++) {
        const int c = count[b];
        count[b] = static_cast<std::uint8_t>(first);
        first += c;
    }
#endif
}

constexpr CKppScan g_KppScan = MakeKppScan();
constexpr CKppItems g_KppItems = MakeKppItems();

// The bucket of a square's BoardInfo byte seen from a king's side: for a piece code (owner << 4 |
// promoted << 3 | kind) kind9 x 2, plus 1 for the other side's pieces; -1 for kings, which are no members
// of a pair, and for empty squares and the wall.
constexpr std::int8_t MakeKppBucket(int side, int code)
{
    const int k9 = code < 32 ? g_nKind9[code & 15] : -1;
    return static_cast<std::int8_t>(k9 < 0 ? -1 : k9 * 2 + ((code >> 4) != side ? 1 : 0));
}
struct CKppBuckets {
    std::int8_t m_nBucket[2][256];
};
constexpr CKppBuckets MakeKppBuckets()
{
    CKppBuckets t{};
    for (int s = 0; s < 2; s++)
        for (int code = 0; code < 256; code++)
            t.m_nBucket[s][code] = MakeKppBucket(s, code);
    return t;
}
constexpr CKppBuckets g_KppBuckets = MakeKppBuckets();

}  // namespace

int CBoard::EvalKPP() const
{
    const std::int16_t* kpp = PC() + PM::KPP;
    int sum = 0;
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(*this, s);
        if (king < 0)
            continue;
        // The members of the pairs in pair order: kind9, then own before other, then rows, then distance
        // from the file, and for two squares at the same distance the smaller column first. The first
        // member of every pair is the earlier item, so mirror images and colour-flipped twins read the same
        // entry. The scan visits the squares in that order of rows and columns, so a stable sort of its
        // members by bucket (kind9 x 2 + other) gives the whole order. Scan and sort take no branch on the
        // squares' contents: occupancy is random, and a mispredicted branch costs more than the work.
        const int k81 = g_OwnFrame.m_nSq[0][king];
        const std::uint8_t* scanPos = g_KppScan.m_nPos[s][k81];
        const std::uint8_t* scanCell = g_KppScan.m_nCell[s][k81];
        const std::int8_t* bucketOf = g_KppBuckets.m_nBucket[s];
        // Members in scan order (bucket and cell); a square without one is written and not kept.
        std::uint8_t memberBucket[KPP_ITEM_MAX + 1], memberCell[KPP_ITEM_MAX + 1];
        int n = 0;
#pragma GCC unroll 6
        for (int k = 0, num = g_KppScan.m_nNum[s][k81]; k < num; k++) {
            const int b = bucketOf[BoardInfo[scanPos[k]]];
            memberBucket[n] = static_cast<std::uint8_t>(b);
            memberCell[n] = scanCell[k];
            n += b >= 0 ? 1 : 0;
        }
        // Counting sort by bucket: each bucket's first slot, then the members in scan order.
        alignas(16) std::uint8_t start[32] = {};
#pragma GCC unroll 4
        for (int i = 0; i < n; i++)
            start[memberBucket[i]]++;
        KppBucketStarts(start);
        // Each member's row as first member, and its three word offsets as second member; a first member
        // reads the offsets of its pick (qSorted[sign]) of each later member.
        const std::int16_t* pRow[KPP_ITEM_MAX];
        const std::int16_t* pQ[KPP_ITEM_MAX];
        std::int16_t qSorted[3][KPP_ITEM_MAX];
#pragma GCC unroll 2
        for (int i = 0; i < n; i++) {
            const int b = memberBucket[i];
            const int r = start[b]++;
            const CKppItem& it = g_KppItems.m_Item[b][memberCell[i]];
            pRow[r] = kpp + it.m_nP;
            pQ[r] = qSorted[it.m_nSign];
            qSorted[0][r] = it.m_nQ[0];
            qSorted[1][r] = it.m_nQ[1];
            qSorted[2][r] = it.m_nQ[2];
        }
        // Four first members at a time, so that the inner loop's overhead and its ends are shared.
        int side = 0;
        int i = 0;
        for (; i + 3 < n; i += 4) {
            const std::int16_t *row0 = pRow[i], *row1 = pRow[i + 1], *row2 = pRow[i + 2], *row3 = pRow[i + 3];
            const std::int16_t *q0 = pQ[i], *q1 = pQ[i + 1], *q2 = pQ[i + 2], *q3 = pQ[i + 3];
            side += row0[q0[i + 1]] + row0[q0[i + 2]] + row0[q0[i + 3]] + row1[q1[i + 2]] + row1[q1[i + 3]] +
                    row2[q2[i + 3]];
#pragma GCC unroll 2
            for (int j = i + 4; j < n; j++)
                side += row0[q0[j]] + row1[q1[j]] + row2[q2[j]] + row3[q3[j]];
        }
        for (; i + 1 < n; i++) {
            const std::int16_t* row = pRow[i];
            const std::int16_t* q0 = pQ[i];
            for (int j = i + 1; j < n; j++)
                side += row[q0[j]];
        }
        sum += Sign(s) * side;
    }
    return sum;
}

namespace {

// The neighbour class of a square's piece code for the neighbour term: owner x 13 + kind13, or
// ADJ_NONE for an empty square, the wall and a king (no member of a neighbouring pair).
constexpr int ADJ_NONE = PM::ADJ_NONE;
struct CAdjNeighbours {
    std::uint8_t m_nClass[256];
};
constexpr CAdjNeighbours MakeAdjNeighbours()
{
    CAdjNeighbours t{};
    for (int code = 0; code < 256; code++) {
        const int k13 = code < 32 ? g_nKind13[code & 15] : -1;
        t.m_nClass[code] = static_cast<std::uint8_t>(k13 < 0 ? ADJ_NONE : (code >> 4) * 13 + k13);
    }
    return t;
}
constexpr CAdjNeighbours g_AdjNeighbours = MakeAdjNeighbours();

}  // namespace

namespace {

// What the neighbouring pairs met from one piece add before the owner's sign (owner s, code without owner,
// square), from the derived pair values for the side to move: one word per pair, no branch on the
// neighbour.
[[gnu::always_inline]] inline int AdjacentOfPiece(const CBoard& b, const CAdjPairs& pairs, int s, int code, int pos)
{
    const int piece = s * 13 + g_nKind13[code];
    const std::uint8_t* nb = b.BoardInfo + pos;
    auto pair = [&](int d, int offset) {
        const int cls = g_AdjNeighbours.m_nClass[nb[offset]];
        assert(pairs[piece][d][cls] == g_pEvalValues->m_ParamManager.AdjPairFromSets(b.m_nSide, piece, d, cls));
        return pairs[piece][d][cls];
    };
    return pair(0, 1) + pair(1, 16) + pair(2, 17) + pair(3, 18);
}

}  // namespace

int CBoard::EvalAdjacent() const
{
    // Every neighbouring pair is counted from both pieces. Each pair is met once, from the piece with the
    // smaller square, through the four offsets toward larger squares; the table gives what it adds without
    // a branch on the neighbour.
    const CAdjPairs& pairs = g_pEvalValues->m_ParamManager.m_AdjPair[m_nSide];
    int sum = 0;
    ForEachBoardPiece(*this, [&](int, const CKoma& x) {
        sum += Sign(x.m_nOwner) * AdjacentOfPiece(*this, pairs, x.m_nOwner, Code(x), x.m_nPos);
    });
    return sum;
}

namespace eval {

int EvalKKAbs(const CBoard& b)
{
    const int k0 = KingSquare(b, 0), k1 = KingSquare(b, 1);
    const int i0 = k0 < 0 ? 9 * 8 + 4 : g_OwnFrame.m_nSq[0][k0];
    const int i1 = k1 < 0 ? 4 : g_OwnFrame.m_nSq[0][k1];
    return PC()[PM::KK_ABS + i0 * 81 + i1];
}

int EvalKomaPos(const CBoard& b)
{
    const std::int16_t* t = PC() + PM::KOMA_POS;
    int sum = 0;
    ForEachBoardPiece(b, [&](int, const CKoma& x) {
        const int s = x.m_nOwner, pos = x.m_nPos;
        sum += Sign(s) * KomaPosEntry(t, s, Code(x), pos, AttackCell(b, s, pos));
    });
    return sum;
}

int EvalKomaKikiState(const CBoard& b)
{
    const std::int16_t* st = PC() + PM::KOMA_KIKI_ST;
    const std::int16_t* sty = PC() + PM::KOMA_KIKI_ST_Y;
    int sum = 0;
    ForEachBoardPiece(b, [&](int, const CKoma& x) {
        const int s = x.m_nOwner, pos = x.m_nPos;
        sum += Sign(s) * KikiStateEntry(st, sty, s, Code(x), pos, AttackCell(b, s, pos));
    });
    return sum;
}

}  // namespace eval

namespace {

// The small constant tables the full pass reads per piece, in one block so that one base register serves
// them all, with the piece classes by kind index already scaled to their tables' strides.
struct CPieceLookup {
    // Unsigned, so that they widen to an index for free.
    std::uint16_t m_nRel[16];   // kind13 x 9 x 17 x 4: KP relative block
    std::uint16_t m_nAbs[16];   // kind13 x 81: KP absolute and KOMA_POS row
    std::uint16_t m_nKkp[16];   // kind9 x 81: KKP row
    std::uint16_t m_nCell[16];  // kind13 x 16: KOMA_KIKI_ST cell
    std::uint16_t m_nAdj[16];   // kind13 x 4 x (ADJ_NONE + 1): a side's neighbouring-pair rows
    std::uint8_t m_nKpAttack[16];
    std::uint8_t m_nSq[2][BOARD_SIZE];       // P: square in the owner's frame
    std::uint8_t m_nSqEnemy[2][BOARD_SIZE];  // 80 - P: square in the enemy's frame
    std::uint8_t m_nRow[2][BOARD_SIZE];
    std::uint8_t m_nAdjClass[256];
};
constexpr CPieceLookup MakePieceLookup()
{
    CPieceLookup t{};
    for (int kind = 0; kind < 16; kind++) {
        // Kind indexes without a kind13 (kings, the unused promoted king) never reach the pass.
        const int k13 = g_KindIndexClasses.m_nKind13[kind], k9 = g_KindIndexClasses.m_nKind9[kind];
        const int o = k13 < 0 ? 0 : k13;
        t.m_nRel[kind] = static_cast<std::uint16_t>(o * 9 * 17 * 4);
        t.m_nAbs[kind] = static_cast<std::uint16_t>(o * 81);
        t.m_nKkp[kind] = static_cast<std::uint16_t>(k9 < 0 ? 0 : k9 * 81);
        t.m_nCell[kind] = static_cast<std::uint16_t>(o * 16);
        t.m_nAdj[kind] = static_cast<std::uint16_t>(o * 4 * (ADJ_NONE + 1));
    }
    for (int c = 0; c < 16; c++)
        t.m_nKpAttack[c] = g_nKpAttack[c];
    for (int s = 0; s < 2; s++) {
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            t.m_nSq[s][pos] = static_cast<std::uint8_t>(g_OwnFrame.m_nSq[s][pos]);
            t.m_nSqEnemy[s][pos] = static_cast<std::uint8_t>(80 - g_OwnFrame.m_nSq[s][pos]);
            t.m_nRow[s][pos] = static_cast<std::uint8_t>(g_OwnFrame.m_nRow[s][pos]);
        }
    }
    for (int code = 0; code < 256; code++)
        t.m_nAdjClass[code] = g_AdjNeighbours.m_nClass[code];
    return t;
}
constexpr CPieceLookup g_PieceLookup = MakePieceLookup();

// The pieces of side S added to the sums with the side's sign, in two passes (KP's six sums, then the
// piece squares, attack states and neighbours), so that each pass keeps its table rows in registers.
template <int S>
[[gnu::always_inline]] inline void SumSideAllTerms(const CBoard& b, const CKpRows& kp, const CBoardPieces& pieces,
                                                   const CAttackCells& cells, CPieceTermSums* pSums)
{
    using Index = std::intptr_t;
    const CPieceLookup& L = g_PieceLookup;
    const std::uint8_t* cell = cells.m_nCell[S];
    const std::uint8_t* posOf = pieces.Pos(S);
    const std::uint8_t* kindOf = pieces.KindIndex(S);
    const int num = pieces.Num(S);
    int A[6] = {0, 0, 0, 0, 0, 0};
    int material = 0;
    {
        // KP_REL_OWN and the turnless words of KP_REL_ENEMY sit at fixed places in the parameters.
        const PM& pm = g_pEvalValues->m_ParamManager;
        const std::int16_t* relOwn = pm.PC + PM::KP_REL_OWN;
        const std::int16_t* relEnemyWords = &pm.m_KpRelEnemy[0][0];
        const std::int16_t* cellOwn = kp.m_pRelCellOwn[S];
        const std::int16_t* cellEnemy = kp.m_pRelCellEnemy[S];
        const std::int16_t* absOwn = kp.m_pAbsOwn[S];
        const std::int16_t* absEnemy = kp.m_pAbsEnemy[S];
        const std::int16_t* kkp = kp.m_pKkp[S];
#if defined(__SSE2__)
        // A piece's words go to one vector: its three KP_REL_ENEMY words with one load (its entry and the
        // first word after it, inside the array by its spare entry, and replaced), its KOMA_VAL, then
        // KP_REL_OWN, KP_ABS_OWN, KP_ABS_ENEMY and KKP. The even and the odd words are summed in 32-bit
        // lanes, widened by a multiply-add with 1 and 0.
        const std::int16_t* value = pm.PC + PM::KOMA_VAL;  // by kind index
        const __m128i evenWords = _mm_set1_epi32(1), oddWords = _mm_set1_epi32(1 << 16);
        __m128i sumsEven = _mm_setzero_si128(), sumsOdd = _mm_setzero_si128();
#endif
#pragma GCC unroll 2
        for (Index k = num - 1; k >= 0; k--) {
            const Index pos = posOf[k], kind = kindOf[k];
            const Index P = L.m_nSq[S][pos], Pe = L.m_nSqEnemy[S][pos];
            const Index rel = Index{L.m_nRel[kind]} + L.m_nKpAttack[cell[pos]];
            const Index abs = L.m_nAbs[kind];
            const std::int16_t* enemyWords = relEnemyWords + (rel + cellEnemy[Pe]) * 3;
#if defined(__SSE2__)
            __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(enemyWords));
            words = _mm_insert_epi16(words, value[kind], 3);
            words = _mm_insert_epi16(words, relOwn[rel + cellOwn[P]], 4);
            words = _mm_insert_epi16(words, absOwn[abs + P], 5);
            words = _mm_insert_epi16(words, absEnemy[abs + Pe], 6);
            words = _mm_insert_epi16(words, kkp[L.m_nKkp[kind] + P], 7);
            sumsEven = _mm_add_epi32(sumsEven, _mm_madd_epi16(words, evenWords));
            sumsOdd = _mm_add_epi32(sumsOdd, _mm_madd_epi16(words, oddWords));
#else
            A[0] += relOwn[rel + cellOwn[P]];
            A[1] += enemyWords[kp.m_nTurn[S]];
            A[2] += enemyWords[2];
            A[3] += absOwn[abs + P];
            A[4] += absEnemy[abs + Pe];
            A[5] += kkp[L.m_nKkp[kind] + P];
            material += pm.PC[PM::KOMA_VAL + kind];
#endif
        }
#if defined(__SSE2__)
        alignas(16) int even[4], odd[4];  // words 0, 2, 4, 6 and 1, 3, 5, 7
        _mm_store_si128(reinterpret_cast<__m128i*>(even), sumsEven);
        _mm_store_si128(reinterpret_cast<__m128i*>(odd), sumsOdd);
        A[0] = even[2];
        A[1] = kp.m_nTurn[S] == 0 ? even[0] : odd[0];
        A[2] = even[1];
        A[3] = odd[2];
        A[4] = even[3];
        A[5] = odd[3];
        material = odd[1];
#endif
    }
    int sumPos = 0, sumState = 0, sumAdjacent = 0;
    {
        const std::int16_t* pc = PC();
        const std::int16_t* komaPos = pc + PM::KOMA_POS;
        const std::int16_t* st = pc + PM::KOMA_KIKI_ST;
        const std::int16_t* sty = pc + PM::KOMA_KIKI_ST_Y;
        const std::int32_t* adjPairs = &g_pEvalValues->m_ParamManager.m_AdjPair[b.m_nSide][S * 13][0][0];
        for (Index k = num - 1; k >= 0; k--) {
            const Index pos = posOf[k], kind = kindOf[k];
            const Index c = cell[pos];
            const Index stCell = Index{L.m_nCell[kind]} + c;
            sumPos += komaPos[(Index{L.m_nAbs[kind]} + L.m_nSq[S][pos]) * 16 + c];
            sumState += st[stCell] + sty[stCell * 9 + L.m_nRow[S][pos]];
            const std::int32_t* pairs = adjPairs + L.m_nAdj[kind];
            const std::uint8_t* nb = b.BoardInfo + pos;
            constexpr int D = ADJ_NONE + 1;
            sumAdjacent += pairs[L.m_nAdjClass[nb[1]]] + pairs[D + L.m_nAdjClass[nb[16]]] +
                           pairs[2 * D + L.m_nAdjClass[nb[17]]] + pairs[3 * D + L.m_nAdjClass[nb[18]]];
        }
    }
    constexpr int sg = S == 0 ? 1 : -1;
    for (int k = 0; k < 6; k++)
        pSums->m_nKp[k] += sg * A[k];
    pSums->m_nKomaPos += sg * sumPos;
    pSums->m_nKikiState += sg * sumState;
    pSums->m_nAdjacent += sg * sumAdjacent;
    pSums->m_nMaterial += sg * material;
}

}  // namespace

namespace eval {

void SumPieceTerms(const CBoard& b, CPieceTermSums* pSums)
{
    SumPieceTerms(b, CAttackCells(b), pSums);
}

void SumPieceTerms(const CBoard& b, const CAttackCells& cells, CPieceTermSums* pSums)
{
    const CKpRows kp(b, true);
    const CBoardPieces pieces(b);
    *pSums = CPieceTermSums{};
    SumSideAllTerms<0>(b, kp, pieces, cells, pSums);
    SumSideAllTerms<1>(b, kp, pieces, cells, pSums);
}

}  // namespace eval
