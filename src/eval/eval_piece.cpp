// Piece terms: bishop and rook mobility, the bishop's head, lances, silvers, knights, promotion threats,
// pawn advance and pawn files, the defenders near the king, entering-king material and drop threats
// against the king. Each returns its raw value from the first player's point of view; the evaluation
// weighs it.
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "eval/evaluate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace eval;

namespace {

// The squares a rook (kind 0) or bishop (kind 1) on a board square could reach on an empty board, ray by
// ray, with one bit per place in the list for the first and the last square of each ray and for the
// places of each line group (up the board, down it, sideways). A bishop's list is filled up with one-square
// rays on square 0, a wall square, which never counts.
constexpr int RAY_SQUARES = 16;
struct alignas(32) CRayList {
    std::uint8_t m_nPos[RAY_SQUARES];
    std::uint16_t m_nFirst, m_nLast;
    std::uint16_t m_nGroup[3];  // up, down, sideways
};
struct CSliderRays {
    CRayList m_List[2][81];
};
constexpr CSliderRays MakeSliderRays()
{
    CSliderRays t{};
    constexpr int s_nOffset[2][4] = {{-BOARD_WIDTH, BOARD_WIDTH, -1, 1},
                                     {-BOARD_WIDTH - 1, -BOARD_WIDTH + 1, BOARD_WIDTH - 1, BOARD_WIDTH + 1}};
    constexpr int s_nDRow[2][4] = {{-1, 1, 0, 0}, {-1, -1, 1, 1}};
    constexpr int s_nDCol[2][4] = {{0, 0, -1, 1}, {-1, 1, -1, 1}};
    constexpr int s_nGroup[2][4] = {{0, 1, 2, 2}, {0, 0, 1, 1}};
    for (int kind = 0; kind < 2; kind++) {
        for (int row = 0; row < 9; row++) {
            for (int col = 0; col < 9; col++) {
                CRayList& list = t.m_List[kind][row * 9 + col];
                int n = 0;
                for (int d = 0; d < 4; d++) {
                    int r = row + s_nDRow[kind][d], c = col + s_nDCol[kind][d];
                    int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col + s_nOffset[kind][d];
                    const int first = n;
                    for (; r >= 0 && r < 9 && c >= 0 && c < 9; n++) {
                        list.m_nPos[n] = static_cast<std::uint8_t>(pos);
                        list.m_nGroup[s_nGroup[kind][d]] |= static_cast<std::uint16_t>(1 << n);
                        r += s_nDRow[kind][d];
                        c += s_nDCol[kind][d];
                        pos += s_nOffset[kind][d];
                    }
                    if (n > first) {
                        list.m_nFirst |= static_cast<std::uint16_t>(1 << first);
                        list.m_nLast |= static_cast<std::uint16_t>(1 << (n - 1));
                    }
                }
                for (; n < RAY_SQUARES; n++) {
                    list.m_nPos[n] = 0;
                    list.m_nFirst |= static_cast<std::uint16_t>(1 << n);
                    list.m_nLast |= static_cast<std::uint16_t>(1 << n);
                }
            }
        }
    }
    return t;
}
constexpr CSliderRays g_SliderRays = MakeSliderRays();

inline unsigned BitCount16(unsigned v)
{
    return eval::g_ByteBitCount.m_nCount[v & 0xFF] + eval::g_ByteBitCount.m_nCount[v >> 8];
}

#if defined(__SSE2__)
// The bytes of a table at sixteen squares, in their order, two squares to each 16-bit word inserted.
template <int... kWord>
inline __m128i GatherBytes(const std::uint8_t* table, const std::uint8_t* squares, std::integer_sequence<int, kWord...>)
{
    __m128i v = _mm_setzero_si128();
    ((v = _mm_insert_epi16(v, table[squares[2 * kWord]] | table[squares[2 * kWord + 1]] << 8, kWord)), ...);
    return v;
}
#endif

// Free squares of a slider of the side on pos, by line group (bytes 0, 1, 2 of the result: up the board,
// down it, sideways): empty squares the enemy does not attack, and a blocking enemy piece whose square the
// enemy does not attack. An own piece or the edge ends a ray. kKind 0 reads the rook's lines, 1 the
// bishop's. The squares of the list are read into bit masks without a branch, and the squares a ray
// reaches (its first square and on while the squares before it are empty) come from one addition: a ray's
// first bit added to its run of empty squares carries up to the first square that is not empty, and the
// bits that change are the squares reached. The last square of each ray is left out of the run, so that
// no carry leaves a ray.
template <int kKind>
unsigned CountFree(const CBoard& b, int side, int pos)
{
    const CRayList& list = g_SliderRays.m_List[kKind][g_OwnFrame.m_nSq[0][pos]];
    const std::uint8_t* opp = b.m_pKiki[side ^ 1];
    unsigned empty = 0, blocked = 0;
#if defined(__SSE2__)
    const auto words = std::make_integer_sequence<int, RAY_SQUARES / 2>{};
    const __m128i vInfo = GatherBytes(b.BoardInfo, list.m_nPos, words);
    const __m128i vKiki = GatherBytes(opp, list.m_nPos, words);
    empty = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(vInfo, _mm_set1_epi8(static_cast<char>(SQ_EMPTY)))));
    // Not counted: an own piece (the owner in the high nibble), the wall, or a square the enemy attacks.
    const __m128i vOwn = _mm_cmpeq_epi8(_mm_and_si128(vInfo, _mm_set1_epi8(static_cast<char>(0xF0))),
                                        _mm_set1_epi8(static_cast<char>(side << 4)));
    const __m128i vWall = _mm_cmpeq_epi8(vInfo, _mm_set1_epi8(static_cast<char>(SQ_WALL)));
    const __m128i vAttacked = _mm_xor_si128(_mm_cmpeq_epi8(vKiki, _mm_setzero_si128()), _mm_set1_epi8(-1));
    blocked = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(vOwn, vWall), vAttacked)));
#else
    for (int k = 0; k < RAY_SQUARES; k++) {
        const int q = list.m_nPos[k], code = b.BoardInfo[q];
        empty |= static_cast<unsigned>(code == SQ_EMPTY) << k;
        blocked |= static_cast<unsigned>((code >> 4) == side || code == SQ_WALL || opp[q] != 0) << k;
    }
#endif
    const unsigned run = empty & ~static_cast<unsigned>(list.m_nLast);
    const unsigned reached = (run + list.m_nFirst) ^ run;
    const unsigned counted = reached & ~blocked;
    return BitCount16(counted & list.m_nGroup[0]) | BitCount16(counted & list.m_nGroup[1]) << 8 |
           BitCount16(counted & list.m_nGroup[2]) << 16;
}

inline bool IsOwnPawnOnFile(const CBoard& b, int side, int col) { return b.m_bFu[side][col] != 0; }

// Own-frame row of each square for each side, 0-8 on the board; the wall and a piece in hand (POS_HAND)
// read 15, so that one comparison passes over a piece off the board.
struct CRowOrOff {
    std::uint8_t m_nRow[2][256];
};
constexpr CRowOrOff MakeRowOrOff()
{
    CRowOrOff t{};
    for (int s = 0; s < 2; s++)
        for (int pos = 0; pos < 256; pos++)
            t.m_nRow[s][pos] = 15;
    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) {
            const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
            t.m_nRow[0][pos] = static_cast<std::uint8_t>(row);
            t.m_nRow[1][pos] = static_cast<std::uint8_t>(8 - row);
        }
    }
    return t;
}
constexpr CRowOrOff g_RowOrOff = MakeRowOrOff();

// For a square behind the zone of a side (own-frame row 3 or more), the square where its file and its two
// forward diagonals enter the zone (own-frame row 2); square 0, a wall square, where a diagonal leaves
// the board first. A rook, bishop or lance that does not reach it, which shows as no attack of its side
// there, reaches no zone square along that line.
struct CZoneEntry {
    std::uint8_t m_nPos[2][BOARD_SIZE][3];  // file, forward-left diagonal, forward-right diagonal
};
constexpr CZoneEntry MakeZoneEntry()
{
    CZoneEntry t{};
    for (int s = 0; s < 2; s++) {
        for (int row = 3; row < 9; row++) {
            for (int col = 0; col < 9; col++) {
                // Own-frame (row, col) to a square: the second player's frame is rotated.
                auto square = [&](int r, int c) {
                    return s == 0 ? BOARD_ORIGIN + r * BOARD_WIDTH + c : BOARD_ORIGIN + (8 - r) * BOARD_WIDTH + (8 - c);
                };
                const int pos = square(row, col), steps = row - 2;
                t.m_nPos[s][pos][0] = static_cast<std::uint8_t>(square(2, col));
                t.m_nPos[s][pos][1] = static_cast<std::uint8_t>(col - steps >= 0 ? square(2, col - steps) : 0);
                t.m_nPos[s][pos][2] = static_cast<std::uint8_t>(col + steps <= 8 ? square(2, col + steps) : 0);
            }
        }
    }
    return t;
}
constexpr CZoneEntry g_ZoneEntry = MakeZoneEntry();

// Whether the square holds a piece of the side: the high nibble of a piece code is its owner, and an
// empty square (0xFE) or the wall (0xFF) reads 15.
inline unsigned IsOwnAt(const CBoard& b, int side, int pos) { return (b.BoardInfo[pos] >> 4) == side; }

// The square of an unpromoted piece on the board and its owner's sign as its weight; any other piece
// weighs 0 and reads the centre square, so that a loop adds it in without a branch.
struct CCounted {
    int m_nPos;
    int m_nWeight;
};
// The square and the promotion flag of a piece read together as one number (square in the low byte):
// below POS_HAND exactly for an unpromoted piece on the board.
inline int PosNari(const CKoma& x)
{
    static_assert(offsetof(CKoma, m_bNari) == offsetof(CKoma, m_nPos) + 1);
    static_assert(std::endian::native == std::endian::little);
    std::uint16_t posNari;
    std::memcpy(&posNari, &x.m_nPos, sizeof(posNari));
    return posNari;
}

inline CCounted UnpromotedOnBoard(const CKoma& x)
{
    // Masks rather than conditions, which the compiler would turn into branches; the mask is the sign of
    // PosNari - POS_HAND.
    const int mask = (PosNari(x) - POS_HAND) >> 31;
    constexpr int CENTRE = MakePos(5, 5);
    return {CENTRE + ((x.m_nPos - CENTRE) & mask), (1 - 2 * x.m_nOwner) & mask};
}

#if defined(__SSE2__)
// The bytes of the board from piece i of the piece list on, read through the board object's bytes: a
// vector read for the last pieces of the list goes on into the fields after it (no further than
// kPastEnd pieces), inside the object.
template <int kPastEnd>
inline const unsigned char* KomaBytes(const CBoard& b, int i)
{
    static_assert(sizeof(CKoma) == 4 && offsetof(CKoma, m_nOwner) == 1 && offsetof(CKoma, m_nPos) == 2 &&
                  offsetof(CKoma, m_bNari) == 3);
    static_assert(offsetof(CBoard, m_Koma) + sizeof(CBoard::m_Koma) + kPastEnd * sizeof(CKoma) <= sizeof(CBoard));
    return reinterpret_cast<const unsigned char*>(&b) + offsetof(CBoard, m_Koma) + i * sizeof(CKoma);
}

// The pieces of the run [first, last) of the piece list that pass a test, as bits by place in the run.
// Four pieces to a vector, one 32-bit lane each (owner in bits 8-15, square in bits 16-23, promotion flag
// in bits 24-31); the test returns all ones in the lanes it passes. The lanes past the run are masked off.
template <class Test>
std::uint64_t RunBits(const CBoard& b, int first, int last, Test test)
{
    const unsigned char* koma = KomaBytes<3>(b, first);
    const int n = last - first;
    std::uint64_t mask = 0;
    for (int k = 0; k < n; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(koma + 4 * k));
        mask |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(test(v)))) << k;
    }
    static_assert(KOMA_MAX < 64);
    return mask & ((std::uint64_t{1} << n) - 1);
}

// The pieces of the run [first, last) that the second player owns.
inline std::uint64_t SecondPlayerBits(const CBoard& b, int first, int last)
{
    const __m128i ownerBits = _mm_set1_epi32(0xFF00), secondOwner = _mm_set1_epi32(1 << 8);
    return RunBits(b, first, last,
                   [&](__m128i v) { return _mm_cmpeq_epi32(_mm_and_si128(v, ownerBits), secondOwner); });
}

// As RunBits, the pieces that pass the test split by owner in the same pass: pBits[0] the first player's,
// pBits[1] the second player's.
template <class Test>
void RunBitsBySide(const CBoard& b, int first, int last, Test test, std::uint64_t* pBits)
{
    const unsigned char* koma = KomaBytes<3>(b, first);
    const __m128i ownerBits = _mm_set1_epi32(0xFF00), secondOwner = _mm_set1_epi32(1 << 8);
    const int n = last - first;
    std::uint64_t mask[2] = {0, 0};
    for (int k = 0; k < n; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(koma + 4 * k));
        const __m128i passed = test(v), second = _mm_cmpeq_epi32(_mm_and_si128(v, ownerBits), secondOwner);
        const int first4 = _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(second, passed)));
        const int second4 = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(second, passed)));
        mask[0] |= static_cast<std::uint64_t>(first4) << k;
        mask[1] |= static_cast<std::uint64_t>(second4) << k;
    }
    const std::uint64_t run = (std::uint64_t{1} << n) - 1;
    pBits[0] = mask[0] & run;
    pBits[1] = mask[1] & run;
}
#endif

// Calls fn(pos, s, w) for the pieces of a kind's run with their square, owner and weight. With SSE2 only
// the unpromoted pieces on the board, found four at a time, are visited, the first player's and then the
// second player's, the owner and its sign as the weight passed as constants (std::integral_constant), so
// that fn is compiled once for each side with its offsets and tables fixed. Otherwise every piece is
// visited as UnpromotedOnBoard reads it.
template <class Fn>
[[gnu::always_inline]] inline void ForUnpromotedOnBoard(const CBoard& b, int kind, Fn fn)
{
    const int top = b.m_nKindTop[kind], last = top + b.m_nKindNum[kind];
#if defined(__SSE2__)
    // Unpromoted on the board: the square and the promotion flag read as one number are below POS_HAND.
    const __m128i handPos = _mm_set1_epi32(POS_HAND);
    std::uint64_t on[2];
    RunBitsBySide(b, top, last, [&](__m128i v) { return _mm_cmpgt_epi32(handPos, _mm_srli_epi32(v, 16)); }, on);
    const CKoma* run = b.m_Koma + top;
    for (std::uint64_t bits = on[0]; bits != 0; bits &= bits - 1)
        fn(static_cast<int>(run[std::countr_zero(bits)].m_nPos), std::integral_constant<int, 0>{},
           std::integral_constant<int, 1>{});
    for (std::uint64_t bits = on[1]; bits != 0; bits &= bits - 1)
        fn(static_cast<int>(run[std::countr_zero(bits)].m_nPos), std::integral_constant<int, 1>{},
           std::integral_constant<int, -1>{});
#else
    for (int i = top; i < last; i++) {
        const auto [pos, w] = UnpromotedOnBoard(b.m_Koma[i]);
        fn(pos, static_cast<int>(b.m_Koma[i].m_nOwner), w);
    }
#endif
}

// Does the unpromoted piece of kind kKind on pos have a promoting move to a square it can use? See
// EvalPromotionThreat. The wall has as many attacks of one side as of the other in m_pKiki (0xFF each
// once the tables are built), so "fewer enemy attacks than own" is false there without a test of its own.
template <int kKind>
bool HasPromotion(const CBoard& b, int s, int pos)
{
    const int enemy = s ^ 1;
    const std::uint8_t* own = b.m_pKiki[s];
    const std::uint8_t* opp = b.m_pKiki[enemy];
    const std::uint8_t* rows = g_RowOrOff.m_nRow[s];
    const bool bInZone = rows[pos] <= 2;
    auto inZone = [&](int q) { return rows[q] <= 2; };
    // Along a line: squares it attacks directly, not attacked by the enemy, empty or enemy-held; only
    // zone squares count when bZoneOnly.
    auto lineHas = [&](int offset, bool bZoneOnly) {
        for (int q = pos + offset; !IsWall(b, q); q += offset) {
            const bool bEmpty = IsEmpty(b, q);
            if (!bEmpty && OwnerAt(b, q) == s)
                return false;
            if ((!bZoneOnly || inZone(q)) && opp[q] == 0)
                return true;
            if (!bEmpty)
                return false;
        }
        return false;
    };
    const int ahead = Ahead(s);
    const std::uint8_t* entry = g_ZoneEntry.m_nPos[s][pos];
    if constexpr (kKind == KIND_HI) {
        if (bInZone)
            return lineHas(-17, false) || lineHas(17, false) || lineHas(-1, false) || lineHas(1, false);
        return own[entry[0]] != 0 && lineHas(ahead, true);
    } else if constexpr (kKind == KIND_KAKU) {
        if (bInZone)
            return lineHas(-18, false) || lineHas(-16, false) || lineHas(16, false) || lineHas(18, false);
        // For the first player ahead - 1 runs towards column 0; the second player's frame is rotated.
        return (own[entry[1]] != 0 && lineHas(ahead - 1 + 2 * s, true)) ||
               (own[entry[2]] != 0 && lineHas(ahead + 1 - 2 * s, true));
    } else if constexpr (kKind == KIND_GIN) {
        // A step to a square the enemy does not attack and no own piece holds, into or inside the zone
        // (the wall's row is 15, never in the zone).
        unsigned any = 0;
        for (int d : {ahead - 1, ahead, ahead + 1, -ahead - 1, -ahead + 1}) {
            const int q = pos + d;
            any |= static_cast<unsigned>(opp[q] == 0) & (IsOwnAt(b, s, q) ^ 1u) &
                   static_cast<unsigned>(bInZone || inZone(q)) & static_cast<unsigned>(!IsWall(b, q));
        }
        return any != 0;
    } else if constexpr (kKind == KIND_KEI) {
        unsigned any = 0;
        for (int d : {2 * ahead - 1, 2 * ahead + 1}) {
            const int q = pos + d;
            any |= static_cast<unsigned>(opp[q] < own[q]) & (IsOwnAt(b, s, q) ^ 1u);
        }
        return any != 0;
    } else if constexpr (kKind == KIND_KYO) {
        if (!bInZone && own[entry[0]] == 0)
            return false;
        for (int q = pos + ahead; !IsWall(b, q); q += ahead) {
            const bool bEmpty = IsEmpty(b, q);
            if (!bEmpty && OwnerAt(b, q) == s)
                return false;
            if (inZone(q) && opp[q] < own[q])
                return true;
            if (!bEmpty)
                return false;
        }
        return false;
    } else {
        static_assert(kKind == KIND_FU);
        const int q = pos + ahead;
        return (static_cast<unsigned>(opp[q] < own[q]) & (IsOwnAt(b, s, q) ^ 1u)) != 0;
    }
}

// The three largest promotion gains of each side, largest first (0 where a side has fewer).
struct CTopGains {
    int m_nGain[2][3] = {};
    void Add(int side, int gain)
    {
        int* g = m_nGain[side];
        const int g0 = Max(g[0], gain), t0 = Min(g[0], gain);
        const int g1 = Max(g[1], t0), t1 = Min(g[1], t0);
        g[0] = g0;
        g[1] = g1;
        g[2] = Max(g[2], t1);
    }
};

// Adds the gains of the candidates of kind kKind (piece indexes in pCand[0..n)).
// Adds the gain of an unpromoted piece of kind kKind on the board that can promote. A gain counts 0.4 of
// itself for a piece of the side not to move that the enemy attacks and no own piece defends.
template <int kKind>
void AddIfPromotes(const CBoard& b, const CKoma& x, CTopGains* pTop)
{
    const int s = x.m_nOwner, pos = x.m_nPos;
    if (!HasPromotion<kKind>(b, s, pos))
        return;
    const int full = g_nKomaValue[8 | kKind] - g_nKomaValue[kKind];
    const bool bReduced = s != b.m_nSide && b.m_pKiki[s][pos] == 0 && b.m_pKiki[s ^ 1][pos] > 0;
    pTop->Add(s, bReduced ? static_cast<int>(full * 0.4) : full);
}

#if defined(__SSE2__)
// The pieces of the run [first, last) that stand unpromoted on the board at own-frame row kRowMax or
// nearer the enemy. The square and the promotion flag read as one number fall below a bound for the first
// player's rows (the top of the board) and within a range ending after the last square for the second
// player's, and a piece in hand (POS_HAND) or a promoted piece (256 and more) reads beyond either.
template <int kRowMax>
std::uint64_t PromotionCandidates(const CBoard& b, int first, int last)
{
    constexpr int FIRST_END = BOARD_ORIGIN + (kRowMax + 1) * BOARD_WIDTH;
    constexpr int SECOND_FROM = BOARD_ORIGIN + (8 - kRowMax) * BOARD_WIDTH, SECOND_END = BOARD_ORIGIN + 9 * BOARD_WIDTH;
    const __m128i ownerBits = _mm_set1_epi32(0xFF00), secondOwner = _mm_set1_epi32(1 << 8);
    const __m128i secondFrom = _mm_set1_epi32(SECOND_FROM - 1);
    const __m128i firstEnd = _mm_set1_epi32(FIRST_END);
    const __m128i endStep = _mm_set1_epi32(SECOND_END - FIRST_END);
    return RunBits(b, first, last, [&](__m128i v) {
        const __m128i second = _mm_cmpeq_epi32(_mm_and_si128(v, ownerBits), secondOwner);
        const __m128i posNari = _mm_srli_epi32(v, 16);
        // Above 0 (every square is) and below FIRST_END for the first player; above SECOND_FROM - 1 and
        // below SECOND_END for the second.
        const __m128i from = _mm_and_si128(second, secondFrom);
        const __m128i end = _mm_add_epi32(firstEnd, _mm_and_si128(second, endStep));
        return _mm_and_si128(_mm_cmpgt_epi32(posNari, from), _mm_cmpgt_epi32(end, posNari));
    });
}
#endif

// The gains of the pieces of kind kKind. Rooks, bishops and lances are looked at whenever they stand
// unpromoted on the board. A silver or pawn further back than own-frame row 3, or a knight further back
// than row 4, has no promoting move: their candidates are found first without a branch per piece.
template <int kKind>
void AddPromotionGains(const CBoard& b, CTopGains* pTop)
{
    const int first = b.m_nKindTop[kKind], last = first + b.m_nKindNum[kKind];
    if constexpr (kKind == KIND_HI || kKind == KIND_KAKU || kKind == KIND_KYO) {
        for (int i = first; i < last; i++) {
            const CKoma& x = b.m_Koma[i];
            if (PosNari(x) < POS_HAND)
                AddIfPromotes<kKind>(b, x, pTop);
        }
    } else {
        constexpr int ROW_MAX = kKind == KIND_KEI ? 4 : 3;
#if defined(__SSE2__)
        for (std::uint64_t cand = PromotionCandidates<ROW_MAX>(b, first, last); cand != 0; cand &= cand - 1)
            AddIfPromotes<kKind>(b, b.m_Koma[first + std::countr_zero(cand)], pTop);
#else
        // The index written at every piece and kept by advancing the count.
        std::uint8_t cand[KOMA_MAX];
        int n = 0;
        for (int i = first; i < last; i++) {
            const CKoma& x = b.m_Koma[i];
            cand[n] = static_cast<std::uint8_t>(i);
            n += (g_RowOrOff.m_nRow[x.m_nOwner][x.m_nPos] | x.m_bNari << 4) <= ROW_MAX;
        }
        for (int c = 0; c < n; c++)
            AddIfPromotes<kKind>(b, b.m_Koma[cand[c]], pTop);
#endif
    }
}

}  // namespace

void CBoard::EvalBishop(int* pForward, int* pBackward, int* pCantMove, int* pOneSideHorse, int* pHeadDefence) const
{
    const std::int16_t* p0 = P0();
    int forward = 0, backward = 0, cantMove = 0, head = 0;
    bool bHorse[2] = {false, false}, bHomeBishop[2] = {false, false};
    const int top = m_nKindTop[KIND_KAKU];
    for (int i = top; i < top + m_nKindNum[KIND_KAKU]; i++) {
        const CKoma& x = m_Koma[i];
        if (x.m_nPos == POS_HAND)
            continue;
        const int s = x.m_nOwner, enemy = s ^ 1, sg = Sign(s), pos = x.m_nPos;
        const int ahead = Ahead(s);
        const unsigned counts = CountFree<1>(*this, s, pos);
        const int up = static_cast<int>(counts & 0xFF), down = static_cast<int>(counts >> 8 & 0xFF);
        forward += sg * (s == 0 ? up : down);
        backward += sg * (s == 0 ? down : up);
        const int total = up + down;
        if (total == 0)
            cantMove += sg;
        if (x.m_bNari) {
            bHorse[s] = true;
            continue;
        }
        const int row = OwnRow(s, pos);
        if (row >= 6)
            bHomeBishop[s] = true;
        const int h = pos + ahead;
        if (IsWall(*this, h))
            continue;
        const int own = Min(m_pKiki[s][h], 3), opp = Min(m_pKiki[enemy][h], 3);
        const int F = IsEmpty(*this, h) ? 0 : (OwnerAt(*this, h) == s ? 1 : 2);
        const bool bEnemyLance = Hand(*this, enemy, KIND_KYO) > 0;
        const int G = bEnemyLance ? 2
                      : (Hand(*this, enemy, KIND_FU) > 0 && !IsOwnPawnOnFile(*this, enemy, PosCol(pos))) ? 1
                                                                                                           : 0;
        int I = 0, lanceAttack = 0;
        if (m_pTobiKiki[enemy][pos] > 0) {
            for (int j = 0; j < m_pKiki[enemy][pos] && j < KIKI_LIST_MAX; j++) {
                const int a = m_pKikiKomaList[enemy][pos][j];
                const std::uint8_t e = m_pKomaKiki[a][pos];
                const int kind = m_Koma[a].m_nKind;
                if (e == 0 || e >= KIKI_XRAY || (kind != KIND_HI && kind != KIND_KYO))
                    continue;
                I = 1;
                if (kind == KIND_KYO)
                    lanceAttack = 1;
            }
        }
        head += sg * p0[PM::KAKU_HEAD_DEFENCE +
                        (((((own * 4 + opp) * 6 + Min(total, 5)) * 3 + F) * 3 + G) * 2 + I) * 9 + row];
        if (F == 1 && own > 0)
            continue;
        // The piece straight behind the bishop, over empty squares.
        int q = pos - ahead;
        while (IsEmpty(*this, q))
            q -= ahead;
        if (HasPiece(*this, q) && OwnerAt(*this, q) == s) {
            const int kind = BoardInfo[q] & 7;
            if (kind <= KIND_GIN)
                head += sg * p0[PM::KAKU_BACK_KOMA + (kind * 2 + (bEnemyLance ? 1 : 0)) * 2 + lanceAttack];
        }
    }
    *pForward = forward;
    *pBackward = backward;
    *pCantMove = cantMove;
    *pOneSideHorse = (bHorse[0] && bHomeBishop[1]) ? 1 : ((bHorse[1] && bHomeBishop[0]) ? -1 : 0);
    *pHeadDefence = head;
}

void CBoard::EvalRook(int* pForward, int* pSideways, int* pBackward, int* pCantMove, int* pOneSideDragon) const
{
    int forward = 0, sideways = 0, backward = 0, cantMove = 0;
    bool bDragon[2] = {false, false}, bHomeRook[2] = {false, false};
    const int top = m_nKindTop[KIND_HI];
    for (int i = top; i < top + m_nKindNum[KIND_HI]; i++) {
        const CKoma& x = m_Koma[i];
        if (x.m_nPos == POS_HAND)
            continue;
        const int s = x.m_nOwner, sg = Sign(s), pos = x.m_nPos;
        const unsigned counts = CountFree<0>(*this, s, pos);
        const int up = static_cast<int>(counts & 0xFF), down = static_cast<int>(counts >> 8 & 0xFF);
        const int f = s == 0 ? up : down, bk = s == 0 ? down : up, lr = static_cast<int>(counts >> 16);
        forward += sg * f;
        sideways += sg * lr;
        backward += sg * bk;
        if (f + bk + lr == 0)
            cantMove += sg;
        if (x.m_bNari)
            bDragon[s] = true;
        else if (OwnRow(s, pos) >= 6)
            bHomeRook[s] = true;
    }
    *pForward = forward;
    *pSideways = sideways;
    *pBackward = backward;
    *pCantMove = cantMove;
    *pOneSideDragon = (bDragon[0] && bHomeRook[1]) ? 1 : ((bDragon[1] && bHomeRook[0]) ? -1 : 0);
}

int CBoard::EvalPromotionThreat() const
{
    // Gains per side, at most one per piece that can promote (kings and golds cannot); only each side's
    // three largest are weighed.
    CTopGains top;
    AddPromotionGains<KIND_HI>(*this, &top);
    AddPromotionGains<KIND_KAKU>(*this, &top);
    AddPromotionGains<KIND_GIN>(*this, &top);
    AddPromotionGains<KIND_KEI>(*this, &top);
    AddPromotionGains<KIND_KYO>(*this, &top);
    AddPromotionGains<KIND_FU>(*this, &top);
    // The largest gains alternate between the sides, the side to move first, with falling weights.
    const int S = m_nSide;
    const int* g = top.m_nGain[S];
    const int* h = top.m_nGain[S ^ 1];
    return Sign(S) * (g[0] * 256 + g[1] * 26 + g[2] * 8) - Sign(S) * (h[0] * 77 + h[1] * 13 + h[2] * 5);
}

int CBoard::EvalLancePin() const
{
    int sum = 0;
    ForUnpromotedOnBoard(*this, KIND_KYO, [&](int pos, auto s, auto w) {
        const int enemy = s ^ 1;
        // A lance of the side not to move that the enemy does not attack, in one test (each condition too
        // random to predict).
        if (((s == m_nSide ? 1 : 0) | (m_pKiki[enemy][pos] != 0 ? 1 : 0)) != 0)
            return;
        const int ahead = Ahead(s);
        int q = pos + ahead;
        while (IsEmpty(*this, q))
            q += ahead;
        if (!HasPiece(*this, q) || OwnerAt(*this, q) == s)
            return;
        const int codeP = BoardInfo[q] & 15;
        if (codeP == KIND_FU)
            return;
        if (codeP == KIND_KAKU) {
            sum += w * 6;
        } else if (Hand(*this, enemy, KIND_KYO) > 0 || Hand(*this, enemy, KIND_KEI) > 0 ||
                   (Hand(*this, enemy, KIND_FU) > 0 && !IsOwnPawnOnFile(*this, enemy, PosCol(pos)))) {
            return;  // the enemy can put a cheap piece in between
        }
        const int e = g_nKomaValue[codeP];
        if (g_nKomaValue[KIND_KYO] >= e)
            return;
        // The piece the front piece shields: only an enemy piece makes a pin.
        int r = q + ahead;
        while (IsEmpty(*this, r))
            r += ahead;
        if (!HasPiece(*this, r) || OwnerAt(*this, r) == s)
            return;
        const int codeQ = BoardInfo[r] & 15;
        const int valueQ = (codeQ & 7) == KIND_OU ? 80 : g_nKomaValue[codeQ];
        sum += w * Min(e, valueQ);
    });
    return sum;
}

int CBoard::EvalSilver() const
{
    const std::int16_t* pc = PC();
    int sum = 0;
    ForUnpromotedOnBoard(*this, KIND_GIN, [&](int pos, auto s, auto w) {
        const int ahead = Ahead(s);
        const std::uint8_t* own = m_pKiki[s];
        const std::uint8_t* opp = m_pKiki[s ^ 1];
        // A square the silver would win: more own attacks than enemy ones (never the wall, which has as
        // many of one as of the other).
        auto winning = [&](int q) { return static_cast<unsigned>(opp[q] < own[q]); };
        const int y = Max(OwnRow(s, pos), 2);
        const int front = static_cast<int>(winning(pos + ahead - 1) | winning(pos + ahead) | winning(pos + ahead + 1));
        const int back = static_cast<int>(winning(pos - ahead - 1) | winning(pos - ahead + 1));
        sum += w * (pc[PM::GIN_FORWARD + front * 9 + y] + pc[PM::GIN_BACK + back * 9 + y]);
    });
    return sum;
}

int CBoard::EvalKnight() const
{
    const std::int16_t* p0 = P0();
    int sum = 0, count = 0;
    ForUnpromotedOnBoard(*this, KIND_KEI, [&](int pos, auto s, auto w) {
        const int enemy = s ^ 1, ahead = Ahead(s);
        // The table rows for a knight of the side to move or of the other side, by the enemy's attack.
        const std::int16_t* opKoma = p0 + PM::KEIMA_KIKI_OP_KOMA + (m_nSide == s ? 0 : 2) * 14;
        const std::uint8_t* own = m_pKiki[s];
        const std::uint8_t* opp = m_pKiki[enemy];
        // One of the two squares the knight reaches: adds its enemy piece's term and tells whether it is
        // a square to go to (the two squares written out: a loop over them keeps its offsets in memory).
        auto reach = [&](int q) {
            const int info = BoardInfo[q];
            // An enemy piece there (an empty square and the wall read 15 in the high nibble).
            const int bEnemy = (info >> 4) == enemy ? 1 : 0;
            const int c = opp[q] > 0 ? 1 : 0;
            sum += w * bEnemy * opKoma[c * 14 + g_nKind14[info & 15]];
            // Not an own piece, fewer enemy attacks than own (never the wall).
            return static_cast<unsigned>(opp[q] < own[q]) & (IsOwnAt(*this, s, q) ^ 1u);
        };
        const unsigned safe = reach(pos + 2 * ahead - 1) | reach(pos + 2 * ahead + 1);
        const int stuck = w * static_cast<int>(safe ^ 1u);
        sum += stuck * p0[PM::KEIMA_NOT_MOVABLE_Y + OwnRow(s, pos)];
        count += stuck;
    });
    return sum + count * p0[PM::KEIMA_NOT_MOVABLE];
}

namespace {

// Per side and square, what the pawn terms read of a pawn standing there: the rank table's cell without
// the support and clear-ahead classes (file class x 9 + own-frame row, the file class 0 on the edge files,
// 1 on the centre file and 2 on the others) and the enemy's entry of the file in m_bFu.
struct CPawnFrame {
    std::uint8_t m_nCell[2][BOARD_SIZE];
    std::uint8_t m_nEnemyFile[2][BOARD_SIZE];
};
constexpr CPawnFrame MakePawnFrame()
{
    CPawnFrame t{};
    for (int s = 0; s < 2; s++) {
        for (int row = 0; row < 9; row++) {
            for (int col = 0; col < 9; col++) {
                const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
                const int fileClass = col == 0 || col == 8 ? 0 : (col == 4 ? 1 : 2);
                t.m_nCell[s][pos] = static_cast<std::uint8_t>(fileClass * 9 + (s == 0 ? row : 8 - row));
                t.m_nEnemyFile[s][pos] = static_cast<std::uint8_t>((s ^ 1) * 9 + col);
            }
        }
    }
    return t;
}
constexpr CPawnFrame g_PawnFrame = MakePawnFrame();

}  // namespace

namespace eval {

void SumPawnTerms(const CBoard& b, int* pRank, int* pOneSide)
{
    const std::int16_t* rankTable = PC() + PM::FU_RANK;
    const std::int16_t* oneSideTable = P0() + PM::FU_RANK_ONE_SIDE;
    const std::uint8_t* pawnFiles = &b.m_bFu[0][0];
    int rank = 0, oneSide = 0;
    ForUnpromotedOnBoard(b, KIND_FU, [&](int pos, auto s, auto w) {
        const int ahead = Ahead(s);
        const int row = g_OwnFrame.m_nRow[s][pos];
        // Unsigned from here on, which spares the compiler widening each index.
        const unsigned support = b.m_pKiki[s][pos] > 0 ? 1 : 0;
        // Clear: the square ahead is empty and the one beyond it empty or the wall (the two highest bytes).
        static_assert(SQ_WALL == SQ_EMPTY + 1 && SQ_WALL == 0xFF);
        const std::uint8_t* info = b.BoardInfo + pos;
        const unsigned clear = (info[ahead] == SQ_EMPTY ? 1 : 0) & (info[2 * ahead] >= SQ_EMPTY ? 1 : 0);
        rank += w * rankTable[(support * 2 + clear) * 27 + g_PawnFrame.m_nCell[s][pos]];
        // A file without an enemy pawn.
        oneSide += w * (oneSideTable[row] & -static_cast<int>(pawnFiles[g_PawnFrame.m_nEnemyFile[s][pos]] == 0));
    });
    *pRank = rank;
    *pOneSide = oneSide;
}

}  // namespace eval

int CBoard::EvalPawnRank() const
{
    int rank, oneSide;
    SumPawnTerms(*this, &rank, &oneSide);
    return rank;
}

int CBoard::EvalPawnDropFiles() const
{
    const int k0 = KingSquare(*this, 0), k1 = KingSquare(*this, 1);
    if (k0 < 0 || k1 < 0)
        return 0;
    const std::int16_t* t = PC() + PM::FU_DROP_FILE;
    const int kc[2] = {PosCol(k0), PosCol(k1)};
    int sum = 0;
    for (int s = 0; s < 2; s++) {
        if (Hand(*this, s, KIND_FU) == 0)
            continue;
        // The files without an own pawn as bits, visited one by one (most files hold one).
        const std::uint8_t* files = m_bFu[s];
        unsigned open = static_cast<unsigned>(files[8] == 0) << 8;
#if defined(__SSE2__)
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(files));
        open |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(eight, _mm_setzero_si128()))) & 0xFF;
#else
        for (int k = 0; k < 8; k++)
            open |= static_cast<unsigned>(files[k] == 0) << k;
#endif
        int v = 0;
        for (; open != 0; open &= open - 1) {
            const int k = std::countr_zero(open);
            v += t[Abs(k - kc[s])] + t[9 + Abs(k - kc[s ^ 1])];
        }
        sum += Sign(s) * v;
    }
    return sum;
}

namespace {

// Whether two board squares are at most two rows and two columns apart, by their difference: with a
// board row 17 squares wide, the difference of two board squares tells their row and column offsets.
constexpr int SQUARE_DELTA_MAX = 8 * BOARD_WIDTH + 8;
struct CWithin2 {
    std::uint8_t m_bNear[2 * SQUARE_DELTA_MAX + 1];
};
constexpr CWithin2 MakeWithin2()
{
    CWithin2 t{};
    for (int dr = -2; dr <= 2; dr++)
        for (int dc = -2; dc <= 2; dc++)
            t.m_bNear[dr * BOARD_WIDTH + dc + SQUARE_DELTA_MAX] = 1;
    return t;
}
constexpr CWithin2 g_Within2 = MakeWithin2();

// How an own piece in front of a lance passes its x-ray on, by code without owner: its move straight
// ahead (none, a step or a slide), none for a king and an unpromoted knight.
struct CLanceXray {
    std::uint8_t m_nType[16];
};
constexpr CLanceXray MakeLanceXray()
{
    CLanceXray t{};
    for (int code = 0; code < 16; code++) {
        const bool bStops = (code & 7) == KIND_OU || code == KIND_KEI;
        t.m_nType[code] = bStops ? static_cast<std::uint8_t>(MOVE_NONE) : g_nMoveType[code][1];
    }
    return t;
}
constexpr CLanceXray g_LanceXray = MakeLanceXray();

}  // namespace

int CBoard::EvalGoldSilverDefence() const
{
    const int kings[2] = {KingSquare(*this, 0), KingSquare(*this, 1)};
    if (kings[0] < 0 || kings[1] < 0)
        return 0;
    // Golds and silvers in one pass (their runs follow one another).
    static_assert(KIND_GIN == KIND_KIN + 1);
    const int first = m_nKindTop[KIND_KIN], last = m_nKindTop[KIND_GIN] + m_nKindNum[KIND_GIN];
    const std::int16_t* t = P0() + PM::KIN_GIN_DEFENSE_NUM;
#if defined(__SSE2__)
    // Eight pieces at a time, a 16-bit lane each, without a table. With u = square - own king's square
    // + 2 x 17 + 2, a piece is near exactly when u is 0 to 72 and u mod 17 is 4 or less (the column
    // offset plus 2 stays within -6 to 10, so it is never confused with a row). A piece in hand
    // (POS_HAND) reads u beyond 72. u / 17 for u up to 72 is (u x 241) >> 12.
    const unsigned char* koma = KomaBytes<7>(*this, first);
    const __m128i byteBits = _mm_set1_epi32(0xFF), one = _mm_set1_epi16(1);
    const __m128i king0 = _mm_set1_epi16(static_cast<std::int16_t>(kings[0]));
    const __m128i kingFlip = _mm_set1_epi16(static_cast<std::int16_t>(kings[0] ^ kings[1]));
    const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    unsigned counts[2] = {0, 0};
    for (int k = 0; k < last - first; k += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(koma + 4 * k));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(koma + 4 * k + 16));
        const __m128i pos = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), byteBits),
                                            _mm_and_si128(_mm_srli_epi32(hi, 16), byteBits));
        const __m128i second = _mm_cmpeq_epi16(_mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), byteBits),
                                                               _mm_and_si128(_mm_srli_epi32(hi, 8), byteBits)),
                                               one);
        // The owner's king: the first player's, its bits flipped to the second player's for the second.
        const __m128i king = _mm_xor_si128(king0, _mm_and_si128(second, kingFlip));
        const __m128i u = _mm_add_epi16(_mm_sub_epi16(pos, king), _mm_set1_epi16(2 * BOARD_WIDTH + 2));
        const __m128i q = _mm_srli_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(241)), 12);
        const __m128i r = _mm_sub_epi16(u, _mm_mullo_epi16(q, _mm_set1_epi16(BOARD_WIDTH)));
        const __m128i inRun = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(last - first - k)), lane);
        const __m128i near = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi16(u, _mm_set1_epi16(-1)), _mm_cmpgt_epi16(_mm_set1_epi16(73), u)),
            _mm_and_si128(_mm_cmpgt_epi16(_mm_set1_epi16(5), r), inRun));
        const int bits0 = _mm_movemask_epi8(_mm_packs_epi16(_mm_andnot_si128(second, near), _mm_setzero_si128()));
        const int bits1 = _mm_movemask_epi8(_mm_packs_epi16(_mm_and_si128(second, near), _mm_setzero_si128()));
        counts[0] += g_ByteBitCount.m_nCount[bits0];
        counts[1] += g_ByteBitCount.m_nCount[bits1];
    }
    return t[counts[0]] - t[counts[1]];
#else
    // Each side's count in a byte of its own; a piece in hand reads the difference 0 and adds nothing.
    unsigned counts = 0;
    for (int i = first; i < last; i++) {
        const CKoma& x = m_Koma[i];
        const int onBoard = -static_cast<int>(x.m_nPos != POS_HAND);
        const unsigned near = g_Within2.m_bNear[((x.m_nPos - kings[x.m_nOwner]) & onBoard) + SQUARE_DELTA_MAX];
        counts += (near & static_cast<unsigned>(onBoard)) << (8 * x.m_nOwner);
    }
    return t[counts & 0xFF] - t[counts >> 8];
#endif
}

namespace eval {

int EvalKnightDropCheck(const CBoard& b)
{
    const int S = b.m_nSide, opp = S ^ 1;
    const int king = KingSquare(b, S);
    if (king < 0 || Hand(b, opp, KIND_KEI) == 0)
        return 0;
    // The squares from which the opponent's knight would check: two rows in front of the king.
    const int front = 2 * Ahead(S);
    for (int q : {king + front - 1, king + front + 1}) {
        if (IsEmpty(b, q) && b.m_pKiki[opp][q] >= b.m_pKiki[S][q])
            return Sign(S);
    }
    return 0;
}

int EvalGoldDropHead(const CBoard& b)
{
    const int S = b.m_nSide, opp = S ^ 1;
    const int king = KingSquare(b, S);
    if (king < 0 || Hand(b, opp, KIND_KIN) == 0 || OwnRow(S, king) != 8)
        return 0;
    const int head = king + Ahead(S);
    return b.m_pKiki[opp][head] > 0 && b.m_pKiki[S][head] == 1 ? Sign(S) : 0;
}

int EvalLanceInHand(const CBoard& b)
{
    const int first = Hand(b, 0, KIND_FU) == 0 && Hand(b, 1, KIND_KYO) > 0;
    const int second = Hand(b, 1, KIND_FU) == 0 && Hand(b, 0, KIND_KYO) > 0;
    return first - second;
}

int EvalLanceFreedom(const CBoard& b)
{
    const std::int16_t* t = P0() + PM::KYOSHA_FREE;
    int sum = 0;
    ForUnpromotedOnBoard(b, KIND_KYO, [&](int pos, auto s, auto w) {
        const int ahead = Ahead(s);
        const std::uint8_t* own = b.m_pKiki[s];
        const std::uint8_t* opp = b.m_pKiki[s ^ 1];
        // The squares ahead that the lance's row of the attack tables marks, read from the board (the
        // row itself is seldom in the cache): the empty squares and the first piece, and past an own
        // piece the x-ray squares as the tables mark them. Counted: more own attacks than enemy ones,
        // which the wall never has (as many of one as of the other); nor is it anybody's piece, so it
        // ends a walk without a test of its own.
        auto counted = [&](int q) { return opp[q] < own[q] ? 1 : 0; };
        int n = 0;
        int q = pos + ahead;
        for (; IsEmpty(b, q); q += ahead)
            n += counted(q);
        n += counted(q);
        // Through own pieces that move straight ahead: a step marks the square beyond and ends the
        // x-ray; a rook, dragon or lance runs on to the next piece and through it again when it is own.
        // A king, an unpromoted knight or bishop ends it.
        while (OwnerAt(b, q) == s) {
            const int type = g_LanceXray.m_nType[b.BoardInfo[q] & 15];
            if (type == MOVE_NONE)
                break;
            q += ahead;
            if (type == MOVE_STEP) {
                n += counted(q);
                break;
            }
            for (; IsEmpty(b, q); q += ahead)
                n += counted(q);
            n += counted(q);
        }
        sum += w * t[n];
    });
    return sum;
}

int EvalPawnOneSide(const CBoard& b)
{
    int rank, oneSide;
    SumPawnTerms(b, &rank, &oneSide);
    return oneSide;
}

int EvalEnteringKing(const CBoard& b, int* pFirst, int* pSecond)
{
    static constexpr int s_nRowWeight[9] = {16, 16, 16, 12, 8, 5, 3, 2, 1};
    int points[2] = {0, 0};
    // The kings' run comes first in the piece list: the count starts after it. A piece in hand and one on
    // the board are told apart without a branch (which it is is too random to predict): both points are
    // made, a piece in hand reading the row of a wall square for its board points.
    static_assert(KIND_OU == 0);
    for (int i = b.m_nKindTop[KIND_OU] + b.m_nKindNum[KIND_OU]; i < b.m_nKomaNum; i++) {
        const CKoma& x = b.m_Koma[i];
        const int big = x.m_nKind == KIND_HI || x.m_nKind == KIND_KAKU ? 1 : 0;
        const int inHand = -static_cast<int>(x.m_nPos == POS_HAND);
        const int pos = x.m_nPos & ~inHand;  // square 0 (a wall) for a piece in hand
        const int onBoard = (big * 4 + 1) * s_nRowWeight[OwnRow(x.m_nOwner, pos)];
        points[x.m_nOwner] += onBoard + ((big * 64 + 16 - onBoard) & inHand);
    }
    const std::int16_t* t = P0() + PM::NYUUGYOKU_Y_SCORE;
    int v[2];
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(b, s);
        const int B = king < 0 ? 0 : Min(points[s] / 32, 15);
        v[s] = t[(king < 0 ? 8 : OwnRow(s, king)) * 16 + B];
    }
    *pFirst = v[0];
    *pSecond = v[1];
    return v[0] - v[1];
}

void EvalPawnDropNearKing(const CBoard& b, int* pU, int* pV)
{
    int r[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(b, s ^ 1);
        if (Hand(b, s, KIND_FU) == 0 || king < 0)
            continue;
        const int x = PosCol(king);
        const std::uint8_t* files = b.m_bFu[s];
        // The files beside the king's, where they exist (the neighbour index stays on the king's file
        // at an edge and is masked out).
        const int bLeft = x > 0, bRight = x < 8;
        r[s] += 8 * (files[x] == 0) + 4 * (bLeft & (files[x - bLeft] == 0)) + 4 * (bRight & (files[x + bRight] == 0));
    }
    *pU = r[0];
    *pV = r[1];
}

int EvalPawnShortage(const CBoard& b)
{
    const bool bNone0 = Hand(b, 0, KIND_FU) == 0, bNone1 = Hand(b, 1, KIND_FU) == 0;
    if (!bNone0 && !bNone1)
        return 0;
    int c[2] = {0, 0};
    const int top = b.m_nKindTop[KIND_FU];
#if defined(__SSE2__)
    // The second player's pawns, four at a time.
    const std::uint64_t second = SecondPlayerBits(b, top, top + b.m_nKindNum[KIND_FU]);
    c[1] = static_cast<int>(BitCount16(second & 0xFFFF) + BitCount16(second >> 16 & 0xFFFF) + BitCount16(second >> 32));
#else
    for (int i = top; i < top + b.m_nKindNum[KIND_FU]; i++)
        c[1] += b.m_Koma[i].m_nOwner;
#endif
    c[0] = b.m_nKindNum[KIND_FU] - c[1];
    return (bNone0 && c[0] < c[1] ? 1 : 0) - (bNone1 && c[0] > c[1] ? 1 : 0);
}

}  // namespace eval
