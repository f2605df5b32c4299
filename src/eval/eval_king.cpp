// King safety: the guard of the eight neighbour squares with the openness count, the 24-square guard of
// the 5 x 5 square around the king, and the king-attack term over the whole board. Values are read from
// the king owner's point of view and returned from the first player's.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "eval/evaluate.h"
#include "shared/info_window.h"

using namespace eval;

namespace {

// Neighbour directions as board offsets: up-left, up, up-right, left, right, down-left, down, down-right.
constexpr int s_nNeighbour[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

// Steps from a free first-ring square to the second ring, per neighbour direction (0-terminated).
constexpr int s_nSecondRing[8][6] = {
    {-18, -17, -16, -1, 16, 0}, {-18, -17, -16, 0}, {-18, -17, -16, 1, 18, 0}, {-18, -1, 16, 0},
    {-16, 1, 18, 0},            {-18, -1, 16, 17, 18}, {16, 17, 18, 0},        {-16, 1, 16, 17, 18},
};

// The distinct second-ring squares as offsets from the king, each with the neighbour directions that reach
// it (bit d for s_nNeighbour[d]).
struct CSecondRingSquares {
    int m_nNum;
    int m_nOffset[24];
    int m_nReach[24];
};
constexpr CSecondRingSquares MakeSecondRing()
{
    CSecondRingSquares t{};
    for (int d = 0; d < 8; d++) {
        for (int j = 0; j < 6 && s_nSecondRing[d][j] != 0; j++) {
            const int offset = s_nNeighbour[d] + s_nSecondRing[d][j];
            int k = 0;
            while (k < t.m_nNum && t.m_nOffset[k] != offset)
                k++;
            if (k == t.m_nNum)
                t.m_nOffset[t.m_nNum++] = offset;
            t.m_nReach[k] |= 1 << d;
        }
    }
    return t;
}
constexpr CSecondRingSquares g_SecondRing = MakeSecondRing();

// The second-ring squares in the order the openness count gathers them, as offsets from the king: the row
// two above, the two ends of the three middle rows, the row two below.
constexpr int s_nRing[16] = {-36, -35, -34, -33, -32, -19, -15, -2, 2, 15, 19, 32, 33, 34, 35, 36};
// The ring squares (bit k for s_nRing[k]) reached from each set of free neighbours.
struct CRingReach {
    std::uint16_t m_nMask[256];
};
constexpr CRingReach MakeRingReach()
{
    CRingReach t{};
    for (int mask = 0; mask < 256; mask++) {
        for (int j = 0; j < g_SecondRing.m_nNum; j++) {
            if ((g_SecondRing.m_nReach[j] & mask) == 0)
                continue;
            for (int k = 0; k < 16; k++) {
                if (s_nRing[k] == g_SecondRing.m_nOffset[j])
                    t.m_nMask[mask] = static_cast<std::uint16_t>(t.m_nMask[mask] | 1u << k);
            }
        }
    }
    return t;
}
constexpr CRingReach g_RingReach = MakeRingReach();
static_assert(g_SecondRing.m_nNum == 16 && g_RingReach.m_nMask[255] == 0xFFFF);

// Each byte with its bits in reverse order.
struct CReverseByte {
    std::uint8_t m_nByte[256];
};
constexpr CReverseByte MakeReverseByte()
{
    CReverseByte t{};
    for (int x = 0; x < 256; x++) {
        for (int d = 0; d < 8; d++)
            t.m_nByte[x] = static_cast<std::uint8_t>(t.m_nByte[x] | ((x >> d) & 1) << (7 - d));
    }
    return t;
}
constexpr CReverseByte g_ReverseByte = MakeReverseByte();

// Turn index: 0 when the king's side is to move, else 1. Tables with a turn dimension of 3 add the
// entry at that index and at 2 (turn not considered).
inline int Turn(const CBoard& b, int side) { return b.m_nSide == side ? 0 : 1; }

// v when c holds, else 0, without a branch.
inline int Masked(bool c, int v) { return v & -static_cast<int>(c); }
inline unsigned Masked(bool c, unsigned v) { return v & (0u - static_cast<unsigned>(c)); }

// The neighbours (bit d for s_nNeighbour[d]) in the column toward the centre that counts as inner free
// space, for a king column 1, 2, 6 or 7 (0 for the other columns).
constexpr unsigned NEIGHBOURS_RIGHT = 1u << 2 | 1u << 4 | 1u << 7, NEIGHBOURS_LEFT = 1u << 0 | 1u << 3 | 1u << 5;
constexpr unsigned s_nInnerNeighbours[9] = {
    0, NEIGHBOURS_RIGHT, NEIGHBOURS_RIGHT, 0, 0, 0, NEIGHBOURS_LEFT, NEIGHBOURS_LEFT, 0,
};
// The neighbour rows below and above the king (behind it for the first and the second player).
constexpr unsigned NEIGHBOURS_DOWN = 0xE0, NEIGHBOURS_UP = 0x07;

// The bytes of a board array at the king's neighbours (byte d for s_nNeighbour[d]), and at the ring squares
// (byte k for s_nRing[k]), low byte first.
inline std::uint64_t GatherNeighbours(const std::uint8_t* p, int king)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t up, middle, down;
        std::memcpy(&up, p + king - 18, 4);
        std::memcpy(&middle, p + king - 1, 4);
        std::memcpy(&down, p + king + 16, 4);
        return (up & 0xFFFFFFu) | static_cast<std::uint64_t>(middle & 0xFFu) << 24 |
               static_cast<std::uint64_t>(middle & 0xFF0000u) << 16 |
               static_cast<std::uint64_t>(down & 0xFFFFFFu) << 40;
    } else {
        std::uint64_t w = 0;
        for (int d = 0; d < 8; d++)
            w |= static_cast<std::uint64_t>(p[king + s_nNeighbour[d]]) << 8 * d;
        return w;
    }
}
inline void GatherRing(const std::uint8_t* p, int king, std::uint64_t* pLow, std::uint64_t* pHigh)
{
    if constexpr (std::endian::native == std::endian::little) {
        // The two five-square rows as 8-byte loads that stay inside the array (the lower one from three
        // squares early).
        std::uint64_t top, bottom;
        std::memcpy(&top, p + king - 36, 8);
        std::memcpy(&bottom, p + king + 29, 8);
        *pLow = (top & 0xFFFFFFFFFFu) | static_cast<std::uint64_t>(p[king - 19]) << 40 |
                static_cast<std::uint64_t>(p[king - 15]) << 48 | static_cast<std::uint64_t>(p[king - 2]) << 56;
        *pHigh = static_cast<std::uint64_t>(p[king + 2]) | static_cast<std::uint64_t>(p[king + 15]) << 8 |
                 static_cast<std::uint64_t>(p[king + 19]) << 16 | (bottom >> 24) << 24;
    } else {
        *pLow = *pHigh = 0;
        for (int k = 0; k < 16; k++)
            (k < 8 ? *pLow : *pHigh) |= static_cast<std::uint64_t>(p[king + s_nRing[k]]) << 8 * (k % 8);
    }
}
static_assert(BOARD_ORIGIN - 36 >= 0 && BOARD_ORIGIN + 8 * BOARD_WIDTH + 8 + 37 <= BOARD_SIZE);

// Facts about the king's neighbours as bit masks (bit d for s_nNeighbour[d]). Attack counts are read as
// they stand on the wall too; users mask the wall out where it matters.
struct CNeighbourMasks {
    unsigned m_nWall, m_nEmpty, m_nEnemy;  // enemy: holds an enemy piece
    unsigned m_nAttacked;                  // the enemy's attack count is not 0
    unsigned m_nLess, m_nEqual;            // the own count is below / equal to the enemy's
};
[[gnu::always_inline]] inline CNeighbourMasks NeighbourMasks(const CBoard& b, int side, int king)
{
    const int enemy = side ^ 1;
    const std::uint64_t info = GatherNeighbours(b.BoardInfo, king);
    const std::uint64_t own = GatherNeighbours(b.m_pKiki[side], king);
    const std::uint64_t opp = GatherNeighbours(b.m_pKiki[enemy], king);
    CNeighbourMasks m;
#if defined(__SSE2__)
    const __m128i vInfo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&info));
    const __m128i vOwn = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&own));
    const __m128i vOpp = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&opp));
    const __m128i zero = _mm_setzero_si128();
    auto bits = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)) & 0xFFu; };
    m.m_nWall = bits(_mm_cmpeq_epi8(vInfo, _mm_set1_epi8(static_cast<char>(SQ_WALL))));
    m.m_nEmpty = bits(_mm_cmpeq_epi8(vInfo, _mm_set1_epi8(static_cast<char>(SQ_EMPTY))));
    m.m_nEnemy = bits(_mm_cmpeq_epi8(_mm_and_si128(vInfo, _mm_set1_epi8(static_cast<char>(0xF0))),
                                     _mm_set1_epi8(static_cast<char>(enemy << 4))));
    m.m_nAttacked = ~bits(_mm_cmpeq_epi8(vOpp, zero)) & 0xFFu;
    m.m_nLess = ~bits(_mm_cmpeq_epi8(_mm_subs_epu8(vOpp, vOwn), zero)) & 0xFFu;
    m.m_nEqual = bits(_mm_cmpeq_epi8(vOwn, vOpp));
#else
    m = {};
    for (int d = 0; d < 8; d++) {
        const unsigned c = (info >> 8 * d) & 0xFF, u = (own >> 8 * d) & 0xFF, v = (opp >> 8 * d) & 0xFF;
        m.m_nWall |= (c == SQ_WALL ? 1u : 0u) << d;
        m.m_nEmpty |= (c == SQ_EMPTY ? 1u : 0u) << d;
        m.m_nEnemy |= ((c & 0xF0) == static_cast<unsigned>(enemy << 4) ? 1u : 0u) << d;
        m.m_nAttacked |= (v != 0 ? 1u : 0u) << d;
        m.m_nLess |= (u < v ? 1u : 0u) << d;
        m.m_nEqual |= (u == v ? 1u : 0u) << d;
    }
#endif
    return m;
}

// The openness count: a free neighbour (one the enemy does not attack that is empty or holds an enemy piece)
// counts 100 and each free second-ring square reached from a free neighbour 75, once however many free
// neighbours reach it; the sum is rounded to hundreds.
[[gnu::always_inline]] inline int KingOpenness(const CBoard& b, int enemy, int king, const CNeighbourMasks& m)
{
    const unsigned freeNeighbours = (m.m_nEmpty | m.m_nEnemy) & ~m.m_nAttacked;
    std::uint64_t infoLow, infoHigh, oppLow, oppHigh;
    GatherRing(b.BoardInfo, king, &infoLow, &infoHigh);
    GatherRing(b.m_pKiki[enemy], king, &oppLow, &oppHigh);
    unsigned freeRing;
#if defined(__SSE2__)
    const __m128i info = _mm_set_epi64x(static_cast<long long>(infoHigh), static_cast<long long>(infoLow));
    const __m128i opp = _mm_set_epi64x(static_cast<long long>(oppHigh), static_cast<long long>(oppLow));
    const __m128i empty = _mm_cmpeq_epi8(info, _mm_set1_epi8(static_cast<char>(SQ_EMPTY)));
    const __m128i enemyPiece = _mm_cmpeq_epi8(_mm_and_si128(info, _mm_set1_epi8(static_cast<char>(0xF0))),
                                              _mm_set1_epi8(static_cast<char>(enemy << 4)));
    const __m128i unattacked = _mm_cmpeq_epi8(opp, _mm_setzero_si128());
    freeRing =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_or_si128(empty, enemyPiece), unattacked)));
#else
    freeRing = 0;
    for (int k = 0; k < 16; k++) {
        const unsigned c = ((k < 8 ? infoLow : infoHigh) >> 8 * (k % 8)) & 0xFF;
        const unsigned v = ((k < 8 ? oppLow : oppHigh) >> 8 * (k % 8)) & 0xFF;
        const bool bFree = (c == SQ_EMPTY || (c & 0xF0) == static_cast<unsigned>(enemy << 4)) && v == 0;
        freeRing |= (bFree ? 1u : 0u) << k;
    }
#endif
    const unsigned reached = freeRing & g_RingReach.m_nMask[freeNeighbours];
    const int sum = 100 * eval::g_ByteBitCount.m_nCount[freeNeighbours] +
                    75 * (eval::g_ByteBitCount.m_nCount[reached & 0xFF] + eval::g_ByteBitCount.m_nCount[reached >> 8]);
    return (sum + 50) / 100;
}

// The 24-square guard reads the 5 x 5 square around the king as a grid of five board rows (two above the
// king's row to two below) of eight lanes (four columns left of the king's file to three right, so lanes 2
// to 6 are the square's columns), as the vector code loads them: lane 8 x row + column, 40 lanes. For each
// king square, the lanes on the board other than the king's own square, as a byte mask and as a list, and
// by the king's side, for each of the six rows the vector code loads (grid row 4 twice), the square behind
// the row's square in the king's file as an offset from the king. The offset is clamped so that the row's
// load stays inside the array; only rows off the board, whose lanes are not valid, need it.
struct CKing24Grid {
    alignas(16) std::uint8_t m_nValid[48];
    std::uint8_t m_nNum;
    std::uint8_t m_nLane[24];
    std::int8_t m_nBehind[2][6];
};
struct CKing24Grids {
    CKing24Grid m_Grid[81];
    // Each lane's table cell by the king's side: own-frame row from two ahead to two behind, times 3, plus
    // the distance from the king's file.
    alignas(16) std::uint8_t m_nCell[2][48];
};
constexpr CKing24Grids MakeKing24Grids()
{
    CKing24Grids t{};
    for (int R = 0; R < 9; R++) {
        for (int C = 0; C < 9; C++) {
            CKing24Grid& grid = t.m_Grid[9 * R + C];
            const int king = BOARD_ORIGIN + R * BOARD_WIDTH + C;
            for (int a = 0; a < 2; a++) {
                for (int h = 0; h < 6; h++) {
                    const int pos = king + (std::min(h, 4) - 2) * BOARD_WIDTH + (a == 0 ? BOARD_WIDTH : -BOARD_WIDTH);
                    grid.m_nBehind[a][h] = static_cast<std::int8_t>(std::clamp(pos, 4, BOARD_SIZE - 5) - king);
                }
            }
            for (int r = 0; r < 5; r++) {
                for (int lane = 2; lane <= 6; lane++) {
                    const int row = R + r - 2, col = C + lane - 4;
                    if (row < 0 || row > 8 || col < 0 || col > 8 || (row == R && col == C))
                        continue;
                    grid.m_nValid[8 * r + lane] = 0xFF;
                    grid.m_nLane[grid.m_nNum++] = static_cast<std::uint8_t>(8 * r + lane);
                }
            }
        }
    }
    for (int a = 0; a < 2; a++) {
        for (int r = 0; r < 5; r++) {
            for (int lane = 2; lane <= 6; lane++) {
                const int cell = (a == 0 ? r : 4 - r) * 3 + (lane < 4 ? 4 - lane : lane - 4);
                t.m_nCell[a][8 * r + lane] = static_cast<std::uint8_t>(cell);
            }
        }
    }
    return t;
}
constexpr CKing24Grids g_King24 = MakeKing24Grids();
// Lanes left and right of the king's file in a pair of grid rows, as movemask bits.
constexpr unsigned KING24_LEFT = 0x0C0C, KING24_RIGHT = 0x6060;

// What the 24-square guard reads for each grid lane: the OU24_BOTH word (own and enemy attacks capped at 5,
// and the cell), which also indexes the derived sum of the three count words, the OU24_STATE word (the own
// pawn behind, the balance of attacks and the cell), and the lanes the enemy attacks (bit lane), where
// alone the state term counts.
struct CKing24Lanes {
    alignas(16) std::uint16_t m_nCounts[48];
    alignas(16) std::uint8_t m_nState[48];
    std::uint64_t m_nAttackedLanes;
    int m_nOwnSum, m_nEnemySum;
    // Movemask bits (low 16) of the lanes the enemy attacks, and of those where the enemy outnumbers the
    // king's side, over all grid rows.
    unsigned m_nAttackedBits, m_nLostBits;
};

#if defined(__SSE2__)
// The eight bytes of a board array from four columns left of pos: a grid row. Every square from two rows
// above the board to two rows below loads inside the array.
inline __m128i LoadGridRow(const std::uint8_t* p, int pos)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pos - 4));
}
static_assert(BOARD_ORIGIN - 2 * BOARD_WIDTH - 4 >= 0);
static_assert(BOARD_ORIGIN + 10 * BOARD_WIDTH + 8 + 4 <= BOARD_SIZE);
inline __m128i LoadGridRows(const std::uint8_t* p, int pos0, int pos1)
{
    return _mm_unpacklo_epi64(LoadGridRow(p, pos0), LoadGridRow(p, pos1));
}
#endif

void FillKing24Lanes(const CBoard& b, int a, int king, const CKing24Grid& grid, CKing24Lanes* pL)
{
    const int enemy = a ^ 1;
    const int ownPawn = MakeKomaCode(a, 0, KIND_FU);
    const std::uint8_t* ownKiki = b.m_pKiki[a];
    const std::uint8_t* enemyKiki = b.m_pKiki[enemy];
    const std::uint8_t* cells = g_King24.m_nCell[a];
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i ownSum = zero, enemySum = zero, lostAny = zero;
    std::uint64_t attackedLanes = 0;
#pragma GCC unroll 3
    for (int pair = 0; pair < 3; pair++) {
        // Grid rows 2 x pair and 2 x pair + 1 (row 4 twice in the last pair, whose upper half is not valid).
        const int pos0 = king + (2 * pair - 2) * BOARD_WIDTH;
        const int pos1 = pair == 2 ? pos0 : pos0 + BOARD_WIDTH;
        // The squares behind the lanes.
        const int f0 = king + grid.m_nBehind[a][2 * pair], f1 = king + grid.m_nBehind[a][2 * pair + 1];
        const __m128i valid = _mm_load_si128(reinterpret_cast<const __m128i*>(grid.m_nValid + 16 * pair));
        const __m128i cell = _mm_load_si128(reinterpret_cast<const __m128i*>(cells + 16 * pair));
        const __m128i u = _mm_and_si128(LoadGridRows(ownKiki, pos0, pos1), valid);
        const __m128i v = _mm_and_si128(LoadGridRows(enemyKiki, pos0, pos1), valid);
        const __m128i info = LoadGridRows(b.BoardInfo, f0, f1);
        ownSum = _mm_add_epi64(ownSum, _mm_sad_epu8(u, zero));
        enemySum = _mm_add_epi64(enemySum, _mm_sad_epu8(v, zero));
        // Values up to 15 times 15 (the 16-bit shift moves no bits across bytes).
        const __m128i u5 = _mm_min_epu8(u, _mm_set1_epi8(5)), v5 = _mm_min_epu8(v, _mm_set1_epi8(5));
        const __m128i u15 = _mm_sub_epi8(_mm_slli_epi16(u5, 4), u5), v15 = _mm_sub_epi8(_mm_slli_epi16(v5, 4), v5);
        // The count word u5 x 90 + v5 x 15 + cell, in 16-bit lanes.
        const __m128i enemyIdx = _mm_add_epi8(v15, cell), six = _mm_set1_epi16(6);
        const __m128i countsLow =
            _mm_add_epi16(_mm_unpacklo_epi8(enemyIdx, zero), _mm_mullo_epi16(_mm_unpacklo_epi8(u15, zero), six));
        const __m128i countsHigh =
            _mm_add_epi16(_mm_unpackhi_epi8(enemyIdx, zero), _mm_mullo_epi16(_mm_unpackhi_epi8(u15, zero), six));
        _mm_store_si128(reinterpret_cast<__m128i*>(pL->m_nCounts + 16 * pair), countsLow);
        _mm_store_si128(reinterpret_cast<__m128i*>(pL->m_nCounts + 16 * pair + 8), countsHigh);
        // The balance 0 (two or more defenders ahead) to 3 (enemy ahead): 2 - min(u - v, 2) + min(v - u, 1)
        // with the differences saturated at 0.
        const __m128i ahead = _mm_subs_epu8(u, v), behindBy = _mm_subs_epu8(v, u);
        const __m128i balance = _mm_sub_epi8(_mm_add_epi8(_mm_min_epu8(behindBy, _mm_set1_epi8(1)), _mm_set1_epi8(2)),
                                             _mm_min_epu8(ahead, _mm_set1_epi8(2)));
        const __m128i pawn = _mm_and_si128(_mm_cmpeq_epi8(info, _mm_set1_epi8(static_cast<char>(ownPawn))),
                                           _mm_set1_epi8(60));
        const __m128i state = _mm_add_epi8(_mm_add_epi8(pawn, _mm_sub_epi8(_mm_slli_epi16(balance, 4), balance)), cell);
        _mm_store_si128(reinterpret_cast<__m128i*>(pL->m_nState + 16 * pair), state);
        const __m128i attacked = _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), valid);
        attackedLanes |= static_cast<std::uint64_t>(_mm_movemask_epi8(attacked)) << 16 * pair;
        lostAny = _mm_or_si128(lostAny, _mm_andnot_si128(_mm_cmpeq_epi8(behindBy, zero), valid));
    }
    ownSum = _mm_add_epi64(ownSum, _mm_srli_si128(ownSum, 8));
    enemySum = _mm_add_epi64(enemySum, _mm_srli_si128(enemySum, 8));
    pL->m_nOwnSum = _mm_cvtsi128_si32(ownSum);
    pL->m_nEnemySum = _mm_cvtsi128_si32(enemySum);
    pL->m_nAttackedLanes = attackedLanes;
    pL->m_nAttackedBits = static_cast<unsigned>(attackedLanes | attackedLanes >> 16 | attackedLanes >> 32) & 0xFFFFu;
    pL->m_nLostBits = static_cast<unsigned>(_mm_movemask_epi8(lostAny));
#else
    const int behind = -Ahead(a);
    pL->m_nOwnSum = pL->m_nEnemySum = 0;
    pL->m_nAttackedLanes = 0;
    pL->m_nAttackedBits = pL->m_nLostBits = 0;
    for (int k = 0; k < grid.m_nNum; k++) {
        const int lane = grid.m_nLane[k];
        const int Q = king + (lane / 8 - 2) * BOARD_WIDTH + lane % 8 - 4, cell = cells[lane];
        const int u = ownKiki[Q], v = enemyKiki[Q];
        pL->m_nOwnSum += u;
        pL->m_nEnemySum += v;
        const int u5 = Min(u, 5), v5 = Min(v, 5);
        pL->m_nCounts[lane] = static_cast<std::uint16_t>(u5 * 90 + v5 * 15 + cell);
        const int F = b.BoardInfo[Q + behind] == ownPawn ? 1 : 0;
        const int B = u >= v + 2 ? 0 : (u == v + 1 ? 1 : (u == v ? 2 : 3));
        pL->m_nState[lane] = static_cast<std::uint8_t>((F * 4 + B) * 15 + cell);
        pL->m_nAttackedLanes |= static_cast<std::uint64_t>(v > 0 ? 1 : 0) << lane;
        pL->m_nAttackedBits |= (v > 0 ? 1u : 0u) << (lane % 16);
        pL->m_nLostBits |= (u < v ? 1u : 0u) << (lane % 16);
    }
#endif
}

}  // namespace

int CBoard::CalcKingOpenness(int side) const
{
    const int king = KingSquare(*this, side);
    if (king < 0)
        return 0;
    return KingOpenness(*this, side ^ 1, king, NeighbourMasks(*this, side, king));
}

int CBoard::EvalKingGuard(int a, CForm* /*pFormSente*/, CForm* /*pFormGote*/, int bPrint) const
{
    const int king = KingSquare(*this, a);
    if (king < 0)
        return 0;
    const std::int16_t* pc = PC();
    const int enemy = a ^ 1;
    const int C = g_OwnFrame.m_nCol[0][king];
    const CNeighbourMasks nb = NeighbourMasks(*this, a, king);
    const unsigned onBoard = ~nb.m_nWall & 0xFFu;
    const unsigned attackedNb = nb.m_nAttacked & onBoard;
    // Walls behind the king do not count when it stands in its own camp (own-frame rows 6 to 8).
    const int ownSq = g_OwnFrame.m_nSq[a][king];
    const unsigned behindRow = Masked(ownSq >= 54, a == 0 ? NEIGHBOURS_DOWN : NEIGHBOURS_UP);
    // Empty neighbours the enemy does not attack, and those it does.
    const unsigned freeEmpty = nb.m_nEmpty & ~attackedNb, attackedEmpty = nb.m_nEmpty & attackedNb;
    const unsigned innerColumn = s_nInnerNeighbours[C];
    auto count = [](unsigned mask) { return static_cast<int>(eval::g_ByteBitCount.m_nCount[mask]); };
    const int W = count(nb.m_nWall & ~behindRow);
    const int g = count(freeEmpty & innerColumn), h = count(freeEmpty & ~innerColumn);
    // Squares the king could step to: empty ones and enemy pieces the enemy does not defend.
    const int u = count(nb.m_nEmpty) + count(nb.m_nEnemy & ~attackedNb);
    const int k = count(attackedEmpty);
    const int l = count(attackedEmpty & nb.m_nLess), m = count(attackedEmpty & nb.m_nEqual);
    const int o = count(nb.m_nLess & onBoard), t = count(nb.m_nEqual & onBoard);
    // The attacked neighbours with bit 7 - d for the first player (its frame) and bit d for the second.
    const int pattern = static_cast<int>(a == 0 ? g_ReverseByte.m_nByte[attackedNb] : attackedNb);
    // The king cannot step sideways: no free empty neighbour on that side (the squares straight ahead and
    // behind do not count), left and right in the king's own frame.
    const unsigned ownLeft = a == 0 ? NEIGHBOURS_LEFT : NEIGHBOURS_RIGHT;
    const unsigned ownRight = a == 0 ? NEIGHBOURS_RIGHT : NEIGHBOURS_LEFT;
    const bool bBlockedLeft = (freeEmpty & ownLeft) == 0, bBlockedRight = (freeEmpty & ownRight) == 0;

    const int T = Turn(*this, a);
    int wallTerm = pc[PM::OU_WALL + Min(W, 5)] + pc[PM::OU_FREE_SPACE + 6 + Min(h, 5)];
    wallTerm += Masked(innerColumn != 0, pc[PM::OU_FREE_SPACE + Min(g, 5)]);
    const int openness = KingOpenness(*this, enemy, king, nb);
    const bool bCorner = (ownSq == 72) | (ownSq == 80);
    const int opennessTerm = pc[PM::OU_OPENNESS + Masked(bCorner, 16) + Min(openness, 15)];
    const int G = Hand(*this, enemy, KIND_KIN) > 0 ? 0 : (Hand(*this, enemy, KIND_GIN) > 0 ? 1 : 2);
    const int E = Masked(l == 0, 2 - static_cast<int>(m > 0));  // 0 when l > 0, else 1 when m > 0, else 2
    // The derived tables hold each turn's word plus the turnless one, and 0 for a count of 0.
    const PM& pm = g_pEvalValues->m_ParamManager;
    const int attacked = pm.m_KingAttackedSpace[T][G][E][Min(k, 5)];
    const int cannotMove = Masked(u > 0 && u == k, pm.m_KingCannotMove[T][G][E]);
    const int c = u == k ? 0 : 1;
    const int losing = pm.m_KingKikiLose[T][c][Min(o, 5)] + pm.m_KingKikiLose[T][2][Min(t, 5)];
    const int x = a == 0 ? C : 8 - C;
    const int sideways =
        Masked(bBlockedLeft, pc[PM::OU_SIDE_BLOCKED + x]) + Masked(bBlockedRight, pc[PM::OU_SIDE_BLOCKED + 9 + x]);
    const int patternTerm = pc[PM::OU_KIKI_PATTERN + pattern];

    const int sg = Sign(a);
    const int result = sg * (wallTerm + opennessTerm + attacked + cannotMove + losing + sideways + patternTerm);
    if (bPrint) {
        char line[512];
        std::snprintf(line, sizeof(line),
                      "玉守評価 %s[%d] 玉開放度:%d(%d) 玉周:%d 相手利き空:%d 移動できない空:%d 利き負け:%d "
                      "玉が左右に動けない:%d 玉8近傍の相手の利きパターン:%d(IDX:%d)\r\n",
                      a == 0 ? "先手 " : "後手 ", result, sg * opennessTerm, openness, sg * wallTerm,
                      sg * attacked, sg * cannotMove, sg * losing, sg * sideways, sg * patternTerm, pattern);
        OutputLog(line, 0x000000, 0);
    }
    return result;
}

int CBoard::EvalKing24(int a, int* pOwnSum, int* pEnemySum, int* pBothSidesAttacked, int* pBothSidesLost,
                       int bPrint) const
{
    const int king = KingSquare(*this, a);
    if (king < 0) {
        *pOwnSum = *pEnemySum = *pBothSidesAttacked = *pBothSidesLost = 0;
        return 0;
    }
    const std::int16_t* pc = PC();
    const int T = Turn(*this, a);
    const CKing24Grid& grid = g_King24.m_Grid[g_OwnFrame.m_nSq[0][king]];
    CKing24Lanes lanes;
    FillKing24Lanes(*this, a, king, grid, &lanes);
    // The three count words of a lane summed in one derived word, indexed like OU24_BOTH.
    const PM& pm = g_pEvalValues->m_ParamManager;
    const std::int32_t* counts = pm.m_King24Counts;
    const std::int32_t* stateTable = pm.m_King24State[T];
    int sumCounts = 0, sumState = 0;
#pragma GCC unroll 4
    for (int k = 0; k < grid.m_nNum; k++)
        sumCounts += counts[lanes.m_nCounts[grid.m_nLane[k]]];
    // The state term over the attacked lanes only: near a king they are few.
    for (std::uint64_t bits = lanes.m_nAttackedLanes; bits != 0; bits &= bits - 1)
        sumState += stateTable[lanes.m_nState[std::countr_zero(bits)]];
    const int ownSum = lanes.m_nOwnSum, enemySum = lanes.m_nEnemySum;
    const bool bLeftAttacked = (lanes.m_nAttackedBits & KING24_LEFT) != 0;
    const bool bRightAttacked = (lanes.m_nAttackedBits & KING24_RIGHT) != 0;
    const bool bLeftLost = (lanes.m_nLostBits & KING24_LEFT) != 0, bRightLost = (lanes.m_nLostBits & KING24_RIGHT) != 0;
    const int sg = Sign(a);
    const int value = sg * (sumCounts + sumState);
    *pOwnSum = Min(ownSum, 31);
    *pEnemySum = Min(enemySum, 31);
    *pBothSidesAttacked = bLeftAttacked && bRightAttacked;
    *pBothSidesLost = bLeftLost && bRightLost;
    if (bPrint) {
        // The report shows the three count terms apart, read from the sets.
        int sumOwn = 0, sumEnemy = 0, sumBoth = 0;
        for (int k = 0; k < grid.m_nNum; k++) {
            const int both = lanes.m_nCounts[grid.m_nLane[k]], cell = both % 15;
            sumBoth += pc[PM::OU24_BOTH + both];
            sumEnemy += pc[PM::OU24_ENEMY + both / 15 % 6 * 15 + cell];
            sumOwn += pc[PM::OU24_OWN + both / 90 * 15 + cell];
        }
        char line[320];
        std::snprintf(line, sizeof(line),
                      "玉の守り(24近傍) %s[%d] 自分の利き:%d 相手の利き:%d 自分と相手の利き:%d "
                      "相手の利きがある場合の利き状態:%d \r\n",
                      a == 0 ? "先手 " : "後手 ", value, sg * sumOwn, sg * sumEnemy, sg * sumBoth, sg * sumState);
        OutputLog(line, 0x000000, 0);
    }
    return value;
}

int CBoard::EvalKingKiki(int bPrint) const
{
    return SumKingKiki(*this, CAttackCells(*this), bPrint);
}

namespace eval {

int SumKingKiki(const CBoard& b, const CAttackCells& cells, int bPrint)
{
    const std::int16_t* kkiki = PC() + PM::KKiki;
    int r0, c0, r1, c1;
    KingOwnRC(b, 0, &r0, &c0);
    KingOwnRC(b, 1, &r1, &c1);
    // The first player's king reads its block square by square forward, the second player's (in its own
    // rotated frame) backward from the last square. A king's cell is the attack cell of the other side's
    // pieces (the reader's attack count capped at 3, times 4, plus the other's).
    const std::int16_t* t0 = kkiki + (9 * r0 + c0) * 81 * 16;
    const std::int16_t* t1 = kkiki + (9 * r1 + c1) * 81 * 16 + 80 * 16;
    const std::uint8_t* cell0 = cells.m_nCell[1] + BOARD_ORIGIN;
    const std::uint8_t* cell1 = cells.m_nCell[0] + BOARD_ORIGIN;
    int first = 0, second = 0;
#pragma GCC unroll 9
    for (int row = 0; row < 9; row++, t0 += 9 * 16, t1 -= 9 * 16, cell0 += BOARD_WIDTH, cell1 += BOARD_WIDTH) {
#pragma GCC unroll 9
        for (int col = 0; col < 9; col++) {
            first += (t0 + col * 16)[cell0[col]];
            second -= (t1 - col * 16)[cell1[col]];
        }
    }
    if (bPrint) {
        char line[96];
        std::snprintf(line, sizeof(line), "玉-利き評価 先手:%d 後手:%d\r\n", first, second);
        OutputLog(line, 0x000000, 0);
    }
    return first + second;
}

}  // namespace eval
