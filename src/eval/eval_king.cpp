// King safety: the guard of the eight neighbour squares with the openness count, the 24-square guard of
// the 5 x 5 square around the king, and the king-attack term over the whole board. Values are read from
// the king owner's point of view and returned from the first player's.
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

// The second-ring squares (offsets from the king) reached from each set of free neighbours.
struct CSecondRingReach {
    std::uint8_t m_nNum[256];
    std::int8_t m_nOffset[256][24];
};
constexpr CSecondRingReach MakeSecondRingReach()
{
    CSecondRingReach t{};
    for (int mask = 0; mask < 256; mask++) {
        int n = 0;
        for (int k = 0; k < g_SecondRing.m_nNum; k++) {
            if ((g_SecondRing.m_nReach[k] & mask) != 0)
                t.m_nOffset[mask][n++] = static_cast<std::int8_t>(g_SecondRing.m_nOffset[k]);
        }
        t.m_nNum[mask] = static_cast<std::uint8_t>(n);
    }
    return t;
}
constexpr CSecondRingReach g_SecondRingReach = MakeSecondRingReach();

// Set bits of each byte, from a table: the portable build has no population-count instruction.
struct CBitCount8 {
    std::uint8_t m_nCount[256];
};
constexpr CBitCount8 MakeBitCount8()
{
    CBitCount8 t{};
    for (int x = 0; x < 256; x++)
        t.m_nCount[x] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(x)));
    return t;
}
constexpr CBitCount8 g_BitCount8 = MakeBitCount8();

// Whether a square's BoardInfo byte leaves it free for a king, by the enemy side: empty, or an enemy piece
// (the wall and the king's own pieces are not free).
struct CFreeByCode {
    std::uint8_t m_bFree[2][256];
};
constexpr CFreeByCode MakeFreeByCode()
{
    CFreeByCode t{};
    for (int enemy = 0; enemy < 2; enemy++)
        for (int code = 0; code < 256; code++)
            t.m_bFree[enemy][code] = code == SQ_EMPTY || (code < 32 && (code >> 4) == enemy) ? 1 : 0;
    return t;
}
constexpr CFreeByCode g_FreeByCode = MakeFreeByCode();

// Turn index: 0 when the king's side is to move, else 1. Tables with a turn dimension of 3 add the
// entry at that index and at 2 (turn not considered).
inline int Turn(const CBoard& b, int side) { return b.m_nSide == side ? 0 : 1; }

// The neighbour column toward the centre that counts as inner free space, for a king column 1, 2, 6 or 7.
inline int InnerColumn(int kingCol)
{
    switch (kingCol) {
    case 1: return 2;
    case 2: return 3;
    case 6: return 5;
    case 7: return 6;
    default: return -1;
    }
}

// The 5 x 5 square around each king square for the 24-square guard, clipped at the board's edges: each
// square with its cell (own-frame row from two ahead to two behind, times 3, plus the distance from the
// king's file) and its side of the king's file (-1 left, 0 on it, +1 right, in board columns).
struct CKing24Scan {
    std::uint8_t m_nNum;
    std::uint8_t m_nPos[24];
    std::uint8_t m_nCell[24];
    std::int8_t m_nSide[24];
};
struct CKing24Scans {
    CKing24Scan m_Scan[2][81];
    constexpr const CKing24Scan* operator[](int side) const { return m_Scan[side]; }
};
constexpr CKing24Scans MakeKing24Scans()
{
    CKing24Scans t{};
    for (int a = 0; a < 2; a++) {
        for (int R = 0; R < 9; R++) {
            for (int C = 0; C < 9; C++) {
                CKing24Scan& scan = t.m_Scan[a][9 * R + C];
                for (int i = 0; i < 5; i++) {
                    const int row = a == 0 ? R - 2 + i : R + 2 - i;
                    if (row < 0 || row > 8)
                        continue;
                    for (int col = C - 2; col <= C + 2; col++) {
                        if (col < 0 || col > 8 || (row == R && col == C))
                            continue;
                        const int n = scan.m_nNum++;
                        scan.m_nPos[n] = static_cast<std::uint8_t>(BOARD_ORIGIN + row * BOARD_WIDTH + col);
                        scan.m_nCell[n] = static_cast<std::uint8_t>(i * 3 + (col < C ? C - col : col - C));
                        scan.m_nSide[n] = static_cast<std::int8_t>(col < C ? -1 : (col > C ? 1 : 0));
                    }
                }
            }
        }
    }
    return t;
}
constexpr CKing24Scans g_King24Scan = MakeKing24Scans();

}  // namespace

int CBoard::CalcKingOpenness(int side) const
{
    const int king = KingSquare(*this, side);
    if (king < 0)
        return 0;
    const int enemy = side ^ 1;
    // A square is free when the enemy does not attack it and it is empty or holds an enemy piece.
    const std::uint8_t* freeByCode = g_FreeByCode.m_bFree[enemy];
    const std::uint8_t* enemyKiki = m_pKiki[enemy];
    auto isFree = [&](int pos) -> unsigned { return freeByCode[BoardInfo[pos]] & (enemyKiki[pos] == 0 ? 1u : 0u); };
    // A free neighbour counts 100 and each free second-ring square reached from a free neighbour 75, once
    // however many free neighbours reach it.
    unsigned freeMask = 0;
    for (int d = 0; d < 8; d++)
        freeMask |= isFree(king + s_nNeighbour[d]) << d;
    int sum = 100 * g_BitCount8.m_nCount[freeMask];
    int reached = 0;
    const std::int8_t* ring = g_SecondRingReach.m_nOffset[freeMask];
    for (int k = 0; k < g_SecondRingReach.m_nNum[freeMask]; k++)
        reached += static_cast<int>(isFree(king + ring[k]));
    sum += 75 * reached;
    return (sum + 50) / 100;
}

int CBoard::EvalKingGuard(int a, CForm* /*pFormSente*/, CForm* /*pFormGote*/, int bPrint) const
{
    const int king = KingSquare(*this, a);
    if (king < 0)
        return 0;
    const std::int16_t* pc = PC();
    const int enemy = a ^ 1;
    const int R = g_OwnFrame.m_nRow[0][king], C = g_OwnFrame.m_nCol[0][king];
    int W = 0, g = 0, h = 0, u = 0, k = 0, l = 0, m = 0, o = 0, t = 0, pattern = 0;
    bool bBlockedLeft = true, bBlockedRight = true;
    const bool bHome = a == 0 ? R >= 6 : R <= 2;
    const int inner = InnerColumn(C);
    for (int A = 0; A < 8; A++) {
        const int N = king + s_nNeighbour[A];
        const bool bBehind = bHome && (a == 0 ? A >= 5 : A <= 2);
        const bool bWall = IsWall(*this, N);
        const int own = bWall ? 0 : m_pKiki[a][N];
        const int opp = bWall ? 0 : m_pKiki[enemy][N];
        if (A != 1 && A != 6 && IsEmpty(*this, N) && opp == 0) {
            const bool bLeft = a == 0 ? (A == 0 || A == 3 || A == 5) : (A == 2 || A == 4 || A == 7);
            (bLeft ? bBlockedLeft : bBlockedRight) = false;
        }
        if (bWall) {
            if (!bBehind)
                W++;
            continue;
        }
        if (opp > 0)
            pattern |= 1 << (a == 0 ? 7 - A : A);
        if (IsEmpty(*this, N)) {
            u++;
            if (opp > 0) {
                k++;
                if (own < opp)
                    l++;
                else if (own == opp)
                    m++;
            } else if (inner >= 0 && g_OwnFrame.m_nCol[0][N] == inner) {
                g++;
            } else {
                h++;
            }
        } else if (OwnerAt(*this, N) == enemy && opp == 0) {
            u++;
        }
        if (own < opp)
            o++;
        else if (own == opp)
            t++;
    }

    const int T = Turn(*this, a);
    int wallTerm = pc[PM::OU_WALL + Min(W, 5)] + pc[PM::OU_FREE_SPACE + 6 + Min(h, 5)];
    if (inner >= 0)
        wallTerm += pc[PM::OU_FREE_SPACE + Min(g, 5)];
    const int openness = CalcKingOpenness(a);
    const bool bCorner = R == (a == 0 ? 8 : 0) && (C == 0 || C == 8);
    const int opennessTerm = pc[PM::OU_OPENNESS + (bCorner ? 16 : 0) + Min(openness, 15)];
    const int G = Hand(*this, enemy, KIND_KIN) > 0 ? 0 : (Hand(*this, enemy, KIND_GIN) > 0 ? 1 : 2);
    const int E = l > 0 ? 0 : (m > 0 ? 1 : 2);
    int attacked = 0;
    if (k >= 1) {
        const int x = Min(k, 5) - 1;
        attacked = pc[PM::OU_ATTACKED_SPACE + ((T * 3 + G) * 3 + E) * 5 + x] +
                   pc[PM::OU_ATTACKED_SPACE + ((2 * 3 + G) * 3 + E) * 5 + x];
    }
    int cannotMove = 0;
    if (u > 0 && u == k)
        cannotMove = pc[PM::OU_CANNOT_MOVE + (T * 3 + G) * 3 + E] + pc[PM::OU_CANNOT_MOVE + (2 * 3 + G) * 3 + E];
    int losing = 0;
    if (o >= 1) {
        const int c = u == k ? 0 : 1;
        losing += pc[PM::OU_KIKI_LOSE + (T * 3 + c) * 5 + Min(o, 5) - 1] +
                  pc[PM::OU_KIKI_LOSE + (2 * 3 + c) * 5 + Min(o, 5) - 1];
    }
    if (t >= 1) {
        losing += pc[PM::OU_KIKI_LOSE + (T * 3 + 2) * 5 + Min(t, 5) - 1] +
                  pc[PM::OU_KIKI_LOSE + (2 * 3 + 2) * 5 + Min(t, 5) - 1];
    }
    const int x = a == 0 ? C : 8 - C;
    const int sideways = (bBlockedLeft ? pc[PM::OU_SIDE_BLOCKED + x] : 0) +
                         (bBlockedRight ? pc[PM::OU_SIDE_BLOCKED + 9 + x] : 0);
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
    *pOwnSum = *pEnemySum = *pBothSidesAttacked = *pBothSidesLost = 0;
    const int king = KingSquare(*this, a);
    if (king < 0)
        return 0;
    const std::int16_t* pc = PC();
    const int enemy = a ^ 1;
    const int T = Turn(*this, a);
    const int ownPawn = MakeKomaCode(a, 0, KIND_FU);
    const int behind = -Ahead(a);
    const std::uint8_t* ownKiki = m_pKiki[a];
    const std::uint8_t* enemyKiki = m_pKiki[enemy];
    const std::int16_t* stateTurn = pc + PM::OU24_STATE + T * 2 * 4 * 15;
    const std::int16_t* stateAny = pc + PM::OU24_STATE + 2 * 2 * 4 * 15;
    const CKing24Scan& scan = g_King24Scan[a][g_OwnFrame.m_nSq[0][king]];
    int ownSum = 0, enemySum = 0, sumOwn = 0, sumEnemy = 0, sumBoth = 0, sumState = 0;
    bool bLeftAttacked = false, bRightAttacked = false, bLeftLost = false, bRightLost = false;
    for (int k = 0; k < scan.m_nNum; k++) {
        const int Q = scan.m_nPos[k], cell = scan.m_nCell[k];
        const int u = ownKiki[Q], v = enemyKiki[Q];
        ownSum += u;
        enemySum += v;
        const int u5 = Min(u, 5), v5 = Min(v, 5);
        sumBoth += pc[PM::OU24_BOTH + (u5 * 6 + v5) * 15 + cell];
        sumEnemy += pc[PM::OU24_ENEMY + v5 * 15 + cell];
        sumOwn += pc[PM::OU24_OWN + u5 * 15 + cell];
        if (v > 0) {
            const int side = scan.m_nSide[k];
            if (side < 0)
                bLeftAttacked = true;
            else if (side > 0)
                bRightAttacked = true;
            const int F = BoardInfo[Q + behind] == ownPawn ? 1 : 0;
            const int B = u >= v + 2 ? 0 : (u == v + 1 ? 1 : (u == v ? 2 : 3));
            if (B == 3 && side < 0)
                bLeftLost = true;
            else if (B == 3 && side > 0)
                bRightLost = true;
            const int state = (F * 4 + B) * 15 + cell;
            sumState += stateTurn[state] + stateAny[state];
        }
    }
    const int sg = Sign(a);
    const int value = sg * (sumBoth + sumEnemy + sumOwn + sumState);
    *pOwnSum = Min(ownSum, 31);
    *pEnemySum = Min(enemySum, 31);
    *pBothSidesAttacked = bLeftAttacked && bRightAttacked;
    *pBothSidesLost = bLeftLost && bRightLost;
    if (bPrint) {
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
    const std::int16_t* kkiki = PC() + PM::KKiki;
    int r0, c0, r1, c1;
    KingOwnRC(*this, 0, &r0, &c0);
    KingOwnRC(*this, 1, &r1, &c1);
    // The first player's king reads its block square by square forward, the second player's (in its own
    // rotated frame) backward from the last square. The cells (attack counts capped at 3, the reader's
    // count x 4 plus the other's) are formed 16 squares at a time, one board row per load (the row's 9
    // squares and 7 squares beyond it, which are not read).
    const std::int16_t* t0 = kkiki + (9 * r0 + c0) * 81 * 16;
    const std::int16_t* t1 = kkiki + (9 * r1 + c1) * 81 * 16 + 80 * 16;
    alignas(16) std::uint8_t cell0[9][16];
    alignas(16) std::uint8_t cell1[9][16];
    static_assert(BOARD_ORIGIN + 8 * BOARD_WIDTH + 16 <= BOARD_SIZE);
#if defined(__SSE2__)
    const __m128i three = _mm_set1_epi8(3);
    for (int row = 0; row < 9; row++) {
        const int offset = BOARD_ORIGIN + row * BOARD_WIDTH;
        const __m128i k0 =
            _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pKiki[0] + offset)), three);
        const __m128i k1 =
            _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pKiki[1] + offset)), three);
        const __m128i k0x2 = _mm_add_epi8(k0, k0), k1x2 = _mm_add_epi8(k1, k1);
        _mm_store_si128(reinterpret_cast<__m128i*>(cell0[row]), _mm_add_epi8(_mm_add_epi8(k0x2, k0x2), k1));
        _mm_store_si128(reinterpret_cast<__m128i*>(cell1[row]), _mm_add_epi8(_mm_add_epi8(k1x2, k1x2), k0));
    }
#else
    for (int row = 0; row < 9; row++) {
        const int offset = BOARD_ORIGIN + row * BOARD_WIDTH;
        for (int col = 0; col < 9; col++) {
            const int k0 = Min(m_pKiki[0][offset + col], 3), k1 = Min(m_pKiki[1][offset + col], 3);
            cell0[row][col] = static_cast<std::uint8_t>(k0 * 4 + k1);
            cell1[row][col] = static_cast<std::uint8_t>(k1 * 4 + k0);
        }
    }
#endif
    int first = 0, second = 0;
    for (int row = 0; row < 9; row++, t0 += 9 * 16, t1 -= 9 * 16) {
#pragma GCC unroll 9
        for (int col = 0; col < 9; col++) {
            first += (t0 + col * 16)[cell0[row][col]];
            second -= (t1 - col * 16)[cell1[row][col]];
        }
    }
    if (bPrint) {
        char line[96];
        std::snprintf(line, sizeof(line), "玉-利き評価 先手:%d 後手:%d\r\n", first, second);
        OutputLog(line, 0x000000, 0);
    }
    return first + second;
}
