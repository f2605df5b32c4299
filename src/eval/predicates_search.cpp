// Fast position tests for the node search and the mate search: how close a side is to mating, weak and
// attackable squares next to the enemy king, knight forks, promotion and capture threats, and a mate in
// one by the few patterns that mate most often (contact drops, knight checks, a pawn push, a king on its
// back rank). They read the attack tables only and allocate nothing; FindMate1Ply plays its candidates
// through CSST::IsNoEvasion, which restores the board.
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "board/movegen.h"

using namespace movegen;

namespace {

// The eight king neighbours as board offsets (not mirrored for the second player).
constexpr int s_nNeighbour[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

// Hand weights for the mate likelihood, by kind (king unused).
constexpr int s_nHandWeight[KIND_NUM] = {0, 5, 5, 7, 5, 3, 2, 1};

// Neighbours of the enemy king in the order of the drop cover masks, as offsets for a first-player
// attacker (negated for a second-player one): k0 in front of the king as the attacker sees it, ...
constexpr int s_nMaskNeighbour[8] = {17, 16, 18, -1, 1, -18, -17, -16};
constexpr int MASK_ALL = 511;  // all eight neighbours taken and the king in check
constexpr int MASK_CHECK = 256;

// For a piece dropped on neighbour k: the neighbours it takes from the king (through the king's square
// along its lines) plus MASK_CHECK when it gives check. Rows: rook, bishop, gold, silver, lance.
constexpr int s_nDropKinds[5] = {KIND_HI, KIND_KAKU, KIND_KIN, KIND_GIN, KIND_KYO};
constexpr int s_nDropMask[5][8] = {
    {326, 0, 0, 306, 396, 0, 417, 0},
    {0, 384, 288, 0, 0, 260, 0, 258},
    {286, 265, 273, 354, 452, 0, 416, 0},
    {280, 264, 272, 0, 0, 256, 0, 256},
    {320, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int MASK_PROMOTED_PAWN = 286;  // a pawn promoting in front of the king covers as a gold
constexpr int MASK_PAWN = 320;

inline int Sign(int side) { return side == 0 ? 1 : -1; }
inline bool IsWallSq(const CBoard& b, int pos) { return b.Board[pos] == SQ_WALL; }
inline bool IsEmptySq(const CBoard& b, int pos) { return b.Board[pos] == SQ_EMPTY; }
inline bool HoldsGoldOrSilver(const CBoard& b, int side)
{
    return b.m_nMochigomaNum[side][KIND_KIN] != 0 || b.m_nMochigomaNum[side][KIND_GIN] != 0;
}
inline int HandWeight(const CBoard& b, int side)
{
    int sum = 0;
    for (int kind = KIND_HI; kind < KIND_NUM; kind++)
        sum += s_nHandWeight[kind] * b.m_nMochigomaNum[side][kind];
    return sum;
}
// Rank counted from the far side of the board for that side: 1 = the enemy's back rank.
inline int FarRank(int side, int pos) { return side == 0 ? PosRank(pos) : 10 - PosRank(pos); }
// A square a piece of `side` may move to that the enemy does not attack.
inline bool IsSafeTarget(const CBoard& b, int side, int pos)
{
    return IsTarget(b, side, pos) && b.m_pKiki[side ^ 1][pos] == 0;
}
inline bool OutnumbersEnemy(const CBoard& b, int side, int pos)
{
    return b.m_pKiki[side][pos] > b.m_pKiki[side ^ 1][pos];
}

// ---- Whole-board scans: sixteen squares at a time from the first board square. Ten blocks cover every
// board square (38..182); the other squares they hold are walls, which no test below accepts.
constexpr int SCAN_BLOCK_NUM = 10;
static_assert(BOARD_ORIGIN + 16 * SCAN_BLOCK_NUM <= BOARD_SIZE &&
              MakePos(1, 9) < BOARD_ORIGIN + 16 * SCAN_BLOCK_NUM);

// Bit j set when (p[j] & mask) == value, for the sixteen bytes from p.
inline unsigned BytesMatch(const std::uint8_t* p, std::uint8_t mask, std::uint8_t value)
{
#if defined(__SSE2__)
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                    _mm_set1_epi8(static_cast<char>(mask)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value)))));
#else
    unsigned m = 0;
    for (int j = 0; j < 16; j++)
        m |= unsigned{(p[j] & mask) == value} << j;
    return m;
#endif
}
// Bit j set when p[j] is not 0.
inline unsigned BytesNonZero(const std::uint8_t* p) { return ~BytesMatch(p, 0xFF, 0) & 0xFFFF; }
// Bit j set when p[j] is a direct attack entry (1..0x7f: a step or a slide, not an x-ray).
inline unsigned BytesDirect(const std::uint8_t* p)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_setzero_si128())));
#else
    unsigned m = 0;
    for (int j = 0; j < 16; j++)
        m |= unsigned{IsDirect(p[j])} << j;
    return m;
#endif
}
// The squares of the side's pieces (codes owner << 4 | ...; walls and empty squares match no owner).
inline unsigned PiecesOf(const CBoard& b, int side, int pos) { return BytesMatch(b.BoardInfo + pos, 0xF0, side << 4); }
// The squares of unpromoted pawns of either side.
inline unsigned PlainPawns(const CBoard& b, int pos) { return BytesMatch(b.BoardInfo + pos, 0x0F, KIND_FU); }

// For each side and scan block: the board squares at most four, then at most five, ranks from the far end
// of the board for that side (FarRank).
struct CNearRanks {
    std::uint16_t m_nMask[2][2][SCAN_BLOCK_NUM];
};
constexpr CNearRanks MakeNearRanks()
{
    CNearRanks t{};
    for (int side = 0; side < 2; side++) {
        for (int i = 0; i < SCAN_BLOCK_NUM; i++) {
            for (int j = 0; j < 16; j++) {
                const int pos = BOARD_ORIGIN + 16 * i + j;
                if (!IsBoardSquare(pos))
                    continue;
                const int far = side == 0 ? PosRank(pos) : 10 - PosRank(pos);
                for (int n = 0; n < 2; n++)
                    if (far <= 4 + n)
                        t.m_nMask[side][n][i] |= static_cast<std::uint16_t>(1u << j);
            }
        }
    }
    return t;
}
constexpr CNearRanks s_NearRanks = MakeNearRanks();

// Calls fn(square) for the squares whose bits block(first square of the block) sets, block by block;
// true as soon as fn is true. The tests that use it answer whether any square qualifies, so the order of
// the squares does not change their answers.
template <class BlockFn, class Fn>
bool AnyMarkedSquare(BlockFn block, Fn fn)
{
    for (int i = 0; i < SCAN_BLOCK_NUM; i++) {
        const int first = BOARD_ORIGIN + 16 * i;
        for (unsigned m = block(first); m != 0; m &= m - 1)
            if (fn(first + std::countr_zero(m)))
                return true;
    }
    return false;
}

// Whether fn(square) holds for a neighbour on the board of the king `side` attacks; false without that king.
template <class Fn>
bool AnyEnemyKingNeighbour(const CBoard& b, int side, Fn fn)
{
    const int king = KingPos(b, side ^ 1);
    if (king < 0)
        return false;
    for (int off : s_nNeighbour)
        if (!IsWallSq(b, king + off) && fn(king + off))
            return true;
    return false;
}

// Walks from `from` along offset `dir` over the squares a slide reaches (empty squares and the first
// occupied one). Returns 1 as soon as fn(square) is true.
template <class Fn>
bool AnyOnSlide(const CBoard& b, int from, int dir, Fn fn)
{
    for (int pos = from + dir; !IsWallSq(b, pos); pos += dir) {
        if (fn(pos))
            return true;
        if (!IsEmptySq(b, pos))
            break;
    }
    return false;
}

// The slide directions of the rook, then of the bishop, the forward ones (below 3) first.
constexpr int s_nSlideDirs[2][4] = {{1, 3, 4, 6}, {0, 2, 5, 7}};
static_assert([] {
    for (int kind : {KIND_HI, KIND_KAKU}) {
        for (int d = 0; d < 4; d++)
            if (g_nMoveType[kind][s_nSlideDirs[kind - KIND_HI][d]] != MOVE_SLIDE)
                return false;
    }
    return true;
}());

// An unpromoted rook, bishop, silver, knight, lance or pawn of `side` on `pos` can promote next move
// on a square where it is safe.
bool CanPromoteFrom(const CBoard& b, int side, const CKoma& k)
{
    const int pos = k.m_nPos;
    const int fwd = Offset(side, 1);
    const bool bInZone = InZone(side, pos);
    switch (k.m_nKind) {
    case KIND_HI:
    case KIND_KAKU: {
        // In the zone every square its slides reach; outside it the forward lines into the zone.
        const int* pDirs = s_nSlideDirs[k.m_nKind - KIND_HI];
        const int nDir = bInZone ? 4 : (k.m_nKind == KIND_HI ? 1 : 2);
        for (int i = 0; i < nDir; i++) {
            if (AnyOnSlide(b, pos, Offset(side, pDirs[i]), [&](int to) {
                    return (bInZone || InZone(side, to)) && IsSafeTarget(b, side, to);
                }))
                return true;
        }
        return false;
    }
    case KIND_GIN:
        if (FarRank(side, pos) > 4)
            return false;
        for (int d : {0, 1, 2, 5, 7}) {
            const int to = pos + Offset(side, d);
            if (IsSafeTarget(b, side, to) && (bInZone || InZone(side, to)))
                return true;
        }
        return false;
    case KIND_KEI:
        if (FarRank(side, pos) > 5)
            return false;
        for (int d : {8, 9}) {
            const int to = pos + Offset(side, d);
            if (IsTarget(b, side, to) && OutnumbersEnemy(b, side, to))
                return true;
        }
        return false;
    case KIND_KYO:
        return AnyOnSlide(b, pos, fwd, [&](int to) {
            return InZone(side, to) && IsTarget(b, side, to) &&
                   (b.m_pKiki[side ^ 1][to] == 0 || OutnumbersEnemy(b, side, to));
        });
    case KIND_FU: {
        if (FarRank(side, pos) > 4)
            return false;
        const int to = pos + fwd;
        return IsTarget(b, side, to) && OutnumbersEnemy(b, side, to);
    }
    default:
        return false;
    }
}

}  // namespace

double CBoard::GetTsumeLikelihood(int side) const
{
    const int enemy = side ^ 1;
    if (KingPos(*this, enemy) < 0)
        return 0.0;
    int nOwn = 0, nEnemy = 0, bBothAttacked = 0, bBothLost = 0;
    // Both terms come from the first player's point of view; read them from the enemy king's.
    double guard = EvalKingGuard(enemy, nullptr, nullptr, 0);
    double king24 = EvalKing24(enemy, &nOwn, &nEnemy, &bBothAttacked, &bBothLost, 0);
    if (enemy == 1) {
        guard = -guard;
        king24 = -king24;
    }
    return -0.1 * guard - 0.1 * king24 + HandWeight(*this, side) - 0.3 * HandWeight(*this, enemy);
}

int CBoard::HasWeakSquareNearKing() const
{
    const int side = m_nSide;
    return AnyEnemyKingNeighbour(*this, side, [&](int pos) {
        return (IsEmptySq(*this, pos) && m_pKiki[side][pos] != 0 && HoldsGoldOrSilver(*this, side)) ||
               m_pKiki[side ^ 1][pos] < m_pKiki[side][pos];
    });
}

int CBoard::IsKeimaFork(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nKomaNum)
        return 0;
    const CKoma& k = m_Koma[nIndex];
    if (k.m_nKind != KIND_KEI || k.m_bNari || !IsBoardSquare(k.m_nPos))
        return 0;
    for (int d : {8, 9}) {
        const int pos = k.m_nPos + Offset(k.m_nOwner, d);
        if (!IsEnemyPiece(*this, k.m_nOwner, pos) || m_Koma[Board[pos]].GetScore() <= 15)
            return 0;
    }
    return 1;
}

int CBoard::CanPromoteNext() const
{
    // The side's unpromoted pieces on the board other than the king and golds, less the silvers and pawns
    // more than four ranks and the knights more than five from the far end (CanPromoteFrom turns those
    // down first).
    const int side = m_nSide;
    return AnyMarkedSquare(
        [&](int pos) {
            const std::uint8_t* p = BoardInfo + pos;
            const int block = (pos - BOARD_ORIGIN) / 16;
            const unsigned far4 = ~s_NearRanks.m_nMask[side][0][block];
            const unsigned far5 = ~s_NearRanks.m_nMask[side][1][block];
            return BytesMatch(p, 0xF8, side << 4) & ~BytesMatch(p, 0x07, KIND_OU) & ~BytesMatch(p, 0x07, KIND_KIN) &
                   ~((BytesMatch(p, 0x07, KIND_GIN) | BytesMatch(p, 0x07, KIND_FU)) & far4) &
                   ~(BytesMatch(p, 0x07, KIND_KEI) & far5);
        },
        [&](int pos) { return CanPromoteFrom(*this, side, m_Koma[Board[pos]]); });
}

int CBoard::HasCaptureThreat(int side, int bSkipPawns) const
{
    // The enemy pieces on the board the side attacks (unpromoted pawns left out when asked).
    const int enemy = side ^ 1;
    return AnyMarkedSquare(
        [&](int pos) {
            const unsigned m = PiecesOf(*this, enemy, pos) & BytesNonZero(m_pKiki[side] + pos);
            return bSkipPawns ? m & ~PlainPawns(*this, pos) : m;
        },
        [&](int pos) {
            if (m_pKiki[enemy][pos] == 0)
                return true;
            const int code = BoardInfo[pos];
            if ((code & 15) == KIND_FU)
                return false;
            // A cheaper attacker (higher kind number) wins the defended piece too. X-ray entries are pieces
            // behind the real attacker and do not attack the piece themselves.
            bool bCheaper = false;
            ForEachAttacker(*this, side, pos, [&](int idx, std::uint8_t e) {
                bCheaper = bCheaper || (IsDirect(e) && m_Koma[idx].m_nKind > (code & 7));
            });
            return bCheaper;
        });
}

int CBoard::HasThreatOnBetterPiece(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nKomaNum || !IsBoardSquare(m_Koma[nIndex].m_nPos))
        return 0;
    const CKoma& attacker = m_Koma[nIndex];
    const int nValue = g_nKomaValue[(attacker.m_bNari << 3 | attacker.m_nKind) & 15];
    const std::uint8_t* pKiki = m_pKomaKiki[nIndex];
    // The enemy pieces other than unpromoted pawns that the piece attacks directly, worth at least as much.
    return AnyMarkedSquare(
        [&](int pos) {
            return PiecesOf(*this, attacker.m_nOwner ^ 1, pos) & ~PlainPawns(*this, pos) & BytesDirect(pKiki + pos);
        },
        [&](int pos) { return g_nKomaValue[BoardInfo[pos] & 15] >= nValue; });
}

int CBoard::HasKingAttackSquare() const
{
    const int side = m_nSide;
    const int enemy = side ^ 1;
    if (AnyEnemyKingNeighbour(*this, side, [&](int pos) {
            return (OutnumbersEnemy(*this, side, pos) && IsTarget(*this, side, pos)) ||
                   (m_pKiki[side][pos] == m_pKiki[enemy][pos] && IsEmptySq(*this, pos) &&
                    HoldsGoldOrSilver(*this, side));
        }))
        return 1;
    const int king = KingPos(*this, enemy);
    if (king < 0 || m_nMochigomaNum[side][KIND_KEI] == 0)
        return 0;
    for (int off : {35, 33}) {
        const int pos = king + Sign(side) * off;
        if (IsEmptySq(*this, pos) && m_pKiki[side][pos] >= m_pKiki[enemy][pos])
            return 1;
    }
    return 0;
}

int CBoard::FindMate1Ply(int side, CSST& mate)
{
    mate.Clear();
    const int enemy = side ^ 1;
    const int king = KingPos(*this, enemy);
    if (king < 0)
        return 0;
    const int sign = Sign(side);
    // A candidate whose check cannot be answered by the covers alone still needs the full test: when a
    // sliding attack of the side passes the square (the piece would block it) or when the side's own king
    // is in check (the candidate must answer that check first).
    const bool bOwnCheck = InCheck(*this, side);
    auto accept = [&](const CSST& sst, bool bTrustCovers) {
        CSST test = sst;
        if (!(bTrustCovers && !bOwnCheck) && !test.IsNoEvasion(*this))
            return false;
        mate = sst;
        return true;
    };

    // Cover mask: neighbours off the board, blocked by the king's own pieces or attacked by the side.
    int cover = 0;
    for (int k = 0; k < 8; k++) {
        const int pos = king + sign * s_nMaskNeighbour[k];
        if (IsWallSq(*this, pos) || IsOwnPiece(*this, enemy, pos) || m_pKiki[side][pos] != 0)
            cover |= 1 << k;
    }

    // Contact drops on a protected neighbour that only the king defends.
    for (int k = 0; k < 8; k++) {
        const int pos = king + sign * s_nMaskNeighbour[k];
        if (!IsEmptySq(*this, pos) || m_pKiki[side][pos] == 0 || m_pKiki[enemy][pos] != 1)
            continue;
        for (int j = 0; j < 5; j++) {
            const int kind = s_nDropKinds[j];
            if (m_nMochigomaNum[side][kind] == 0 || (cover | s_nDropMask[j][k]) != MASK_ALL)
                continue;
            if (accept(MakeDrop(*this, side, kind, pos), m_pTobiKiki[side][pos] == 0))
                return 1;
        }
    }

    // Knight checks against a king whose eight neighbours are all taken.
    if (cover == (MASK_ALL & ~MASK_CHECK)) {
        const int nKnightSq[2] = {king + sign * 33, king + sign * 35};
        if (m_nMochigomaNum[side][KIND_KEI] != 0) {
            for (int pos : nKnightSq) {
                if (IsEmptySq(*this, pos) && m_pKiki[enemy][pos] == 0 &&
                    accept(MakeDrop(*this, side, KIND_KEI, pos), m_pTobiKiki[side][pos] == 0))
                    return 1;
            }
        }
        for (int pos : nKnightSq) {
            if (IsWallSq(*this, pos) || !IsTarget(*this, side, pos) || m_pKiki[enemy][pos] != 0 ||
                m_pKiki[side][pos] == 0)
                continue;
            bool bFound = false;
            ForEachAttacker(*this, side, pos, [&](int idx, std::uint8_t e) {
                const CKoma& k = m_Koma[idx];
                if (!bFound && IsDirect(e) && k.m_nKind == KIND_KEI && !k.m_bNari)
                    bFound = accept(MakeBoardMove(*this, idx, pos, 0), false);
            });
            if (bFound)
                return 1;
        }
    }

    // A supported pawn pushed to the square in front of the king.
    const int front = king + sign * 17;
    const int pawnPos = king + sign * 34;
    if (!IsWallSq(*this, front) && !IsWallSq(*this, pawnPos) && IsTarget(*this, side, front) &&
        m_pKiki[side][front] >= 2 && m_pKiki[enemy][front] == 1 && IsOwnPiece(*this, side, pawnPos)) {
        const int idx = Board[pawnPos];
        const CKoma& k = m_Koma[idx];
        const int bPromote = InZone(side, front) ? 1 : 0;
        if (k.m_nKind == KIND_FU && !k.m_bNari &&
            (cover | (bPromote ? MASK_PROMOTED_PAWN : MASK_PAWN)) == MASK_ALL &&
            accept(MakeBoardMove(*this, idx, front, bPromote), false))
            return 1;
    }

    // A king on its own back rank: a piece moved to the square in front of it, supported by the other.
    const bool bBackRank = enemy == 0 ? PosRank(king) == 9 : PosRank(king) == 1;
    if (bBackRank && !IsWallSq(*this, front) && IsTarget(*this, side, front) && m_pKiki[side][front] == 2 &&
        m_pKiki[enemy][front] == 1) {
        for (int i = 0; i < 2; i++) {
            const int idx = m_pKikiKomaList[side][front][i];
            const CKoma& k = m_Koma[idx];
            if (k.m_nKind == KIND_OU || !IsDirect(m_pKomaKiki[idx][front]))
                continue;
            const int bPromote = k.m_nKind != KIND_KIN && !k.m_bNari;
            if (accept(MakeBoardMove(*this, idx, front, bPromote), false))
                return 1;
        }
    }
    return 0;
}
