// Helpers shared by the static evaluation and its term files: piece classes, own-frame coordinates,
// the parameter sets and the terms that CBoard::Evaluate adds without a member function of their own.
// Everything here is read-only and allocation-free: the evaluation runs at every leaf of the search.
#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "eval/eval_values.h"
#include "eval/param_manager.h"

class CForm;

namespace eval {

using PM = CShogiParamManager;

// Largest value a static evaluation may return; beyond it a score reads as a mate.
constexpr int EVAL_MAX = 29899;
constexpr int KING_CAPTURE_SCORE = 30000;

// Piece classes by code without owner (promoted << 3 | kind): kind14 (kings 0), kind13 (no kings: -1)
// and kind9 (promoted small pieces counted as golds).
inline constexpr std::int8_t g_nKind14[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 3, 10, 11, 12, 13};
inline constexpr std::int8_t g_nKind13[16] = {-1, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 2, 9, 10, 11, 12};
inline constexpr std::int8_t g_nKind9[16] = {-1, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 2, 2, 2, 2, 2};

// Without a branch, which the compiler would otherwise make in some loops (the owner is too random to predict).
inline int Sign(int side) { return 1 | -static_cast<int>(side != 0); }
inline int Code(const CKoma& k) { return k.m_bNari << 3 | k.m_nKind; }

// Set bits of each byte value, from a table: the portable build has no population-count instruction.
struct CByteBitCount {
    std::uint8_t m_nCount[256];
};
constexpr CByteBitCount MakeByteBitCount()
{
    CByteBitCount t{};
    for (int v = 0; v < 256; v++)
        for (int bit = 0; bit < 8; bit++)
            t.m_nCount[v] += static_cast<std::uint8_t>(v >> bit & 1);
    return t;
}
inline constexpr CByteBitCount g_ByteBitCount = MakeByteBitCount();

// Row, column and 9 x row + column of a square in each side's frame, as tables, so that the per-piece
// loops neither branch on the owner nor divide by the board's width (0 for the wall squares).
struct COwnFrame {
    std::int8_t m_nRow[2][BOARD_SIZE];
    std::int8_t m_nCol[2][BOARD_SIZE];
    std::int8_t m_nSq[2][BOARD_SIZE];
};
constexpr COwnFrame MakeOwnFrame()
{
    COwnFrame t{};
    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) {
            const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
            t.m_nRow[0][pos] = static_cast<std::int8_t>(row);
            t.m_nCol[0][pos] = static_cast<std::int8_t>(col);
            t.m_nSq[0][pos] = static_cast<std::int8_t>(9 * row + col);
            t.m_nRow[1][pos] = static_cast<std::int8_t>(8 - row);
            t.m_nCol[1][pos] = static_cast<std::int8_t>(8 - col);
            t.m_nSq[1][pos] = static_cast<std::int8_t>(80 - (9 * row + col));
        }
    }
    return t;
}
inline constexpr COwnFrame g_OwnFrame = MakeOwnFrame();
// Row and column of a board square in the frame of a side (the second player's frame is rotated).
inline int OwnRow(int side, int pos) { return g_OwnFrame.m_nRow[side][pos]; }
inline int OwnCol(int side, int pos) { return g_OwnFrame.m_nCol[side][pos]; }
// One step ahead in the side's frame.
inline int Ahead(int side) { return side == 0 ? -17 : 17; }

inline bool IsWall(const CBoard& b, int pos) { return b.Board[pos] == SQ_WALL; }
inline bool IsEmpty(const CBoard& b, int pos) { return b.Board[pos] == SQ_EMPTY; }
inline bool HasPiece(const CBoard& b, int pos) { return b.Board[pos] < SQ_EMPTY; }
inline int OwnerAt(const CBoard& b, int pos) { return b.BoardInfo[pos] >> 4; }

// The side's king square, or -1.
inline int KingSquare(const CBoard& b, int side)
{
    const int idx = b.m_nOuIndex[side];
    if (idx >= KOMA_MAX)
        return -1;
    const int pos = b.m_Koma[idx].m_nPos;
    return pos == POS_HAND ? -1 : pos;
}
// The king's own-frame row and column; a missing king stands on own-frame (8, 4).
inline void KingOwnRC(const CBoard& b, int side, int* pRow, int* pCol)
{
    const int k = KingSquare(b, side);
    *pRow = k < 0 ? 8 : OwnRow(side, k);
    *pCol = k < 0 ? 4 : OwnCol(side, k);
}

inline int Min(int a, int b) { return a < b ? a : b; }

#if defined(__SSE2__)
// The attack cells of one board row (its 9 squares and the 7 beyond them, which mean nothing), as a
// first player's and a second player's count read them: the reader's attack count capped at 3, times 4,
// plus the other side's capped at 3.
inline void AttackCellRow(const CBoard& b, int row, __m128i* pFirst, __m128i* pSecond)
{
    static_assert(BOARD_ORIGIN + 8 * BOARD_WIDTH + 16 <= BOARD_SIZE);
    const int offset = BOARD_ORIGIN + row * BOARD_WIDTH;
    const __m128i three = _mm_set1_epi8(3);
    const __m128i k0 = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m_pKiki[0] + offset)), three);
    const __m128i k1 = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m_pKiki[1] + offset)), three);
    const __m128i k0x2 = _mm_add_epi8(k0, k0), k1x2 = _mm_add_epi8(k1, k1);
    *pFirst = _mm_add_epi8(_mm_add_epi8(k0x2, k0x2), k1);
    *pSecond = _mm_add_epi8(_mm_add_epi8(k1x2, k1x2), k0);
}
#endif
// The attack cell of a square for side s: the enemy's attack count capped at 3, times 4, plus the side's
// own capped at 3.
inline int AttackCell(const CBoard& b, int s, int pos)
{
    return Min(b.m_pKiki[s ^ 1][pos], 3) * 4 + Min(b.m_pKiki[s][pos], 3);
}
// The attack cell of every board square for each side's pieces there: the enemy's attack count capped at 3,
// times 4, plus the side's own capped at 3 (KOMA_POS and KOMA_KIKI_ST read by it; a king's attack term
// reads the other side's cells). Made a board row at a time; squares off the board are left unset and
// never read.
struct CAttackCells {
    alignas(16) std::uint8_t m_nCell[2][BOARD_SIZE + 16];

    explicit CAttackCells(const CBoard& b)
    {
        // A side's pieces read the enemy's count x 4: the first player's pieces the second player's cells.
        for (int row = 0; row < 9; row++) {
            const int offset = BOARD_ORIGIN + row * BOARD_WIDTH;
#if defined(__SSE2__)
            __m128i first, second;
            AttackCellRow(b, row, &first, &second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_nCell[0] + offset), second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_nCell[1] + offset), first);
#else
            for (int pos = offset; pos < offset + 9; pos++) {
                m_nCell[0][pos] = static_cast<std::uint8_t>(AttackCell(b, 0, pos));
                m_nCell[1][pos] = static_cast<std::uint8_t>(AttackCell(b, 1, pos));
            }
#endif
        }
    }
};
inline int Max(int a, int b) { return a > b ? a : b; }
inline int Abs(int a) { return a < 0 ? -a : a; }
inline int Hand(const CBoard& b, int side, int kind) { return b.m_nMochigomaNum[side][kind]; }

inline const std::int16_t* P0() { return g_pEvalValues->m_ParamManager.P0; }
inline const std::int16_t* PC() { return g_pEvalValues->m_ParamManager.PC; }

// Terms CBoard::Evaluate computes without a member function of their own (raw values, first player's view).
int EvalKKAbs(const CBoard& b);
int EvalKomaPos(const CBoard& b);
int EvalKomaKikiState(const CBoard& b);
int EvalKnightDropCheck(const CBoard& b);
int EvalGoldDropHead(const CBoard& b);
int EvalLanceInHand(const CBoard& b);
int EvalLanceFreedom(const CBoard& b);
int EvalPawnOneSide(const CBoard& b);
// CBoard::EvalPawnRank and EvalPawnOneSide from one pass over the pawns.
void SumPawnTerms(const CBoard& b, int* pRank, int* pOneSide);
// The raw sums of the terms read piece by piece (KP's six sums, KOMA_POS, KOMA_KIKI_ST, neighbours and
// the board's material by KOMA_VAL), from one pass over the board's pieces for a full evaluation; each
// equals what its own function or loop sums (KP's absolute-enemy and KKP sums included).
struct CPieceTermSums {
    int m_nKp[6];
    int m_nKomaPos;
    int m_nKikiState;
    int m_nAdjacent;
    int m_nMaterial;
};
void SumPieceTerms(const CBoard& b, CPieceTermSums* pSums);
// The same from attack cells the caller has made.
void SumPieceTerms(const CBoard& b, const CAttackCells& cells, CPieceTermSums* pSums);
// CBoard::EvalKingKiki's value from attack cells the caller has made.
int SumKingKiki(const CBoard& b, const CAttackCells& cells, int bPrint);
// CBoard::EvalKP's value from its six raw sums, with its report line when printing.
int WeighKP(int p, int bPrint, const int* pSums);
// The entering-king term with the two table values it took (first player's and second player's).
int EvalEnteringKing(const CBoard& b, int* pFirst, int* pSecond);
// Pawn drops on and beside the enemy king's file: u for the first player, v for the second.
void EvalPawnDropNearKing(const CBoard& b, int* pU, int* pV);
int EvalPawnShortage(const CBoard& b);

// The formation term of one side (0 without a formation).
int EvalFormTerm(CBoard& b, int side, CForm* pForm);

}  // namespace eval
