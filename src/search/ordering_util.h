// Small helpers shared by the move-ordering values, the exchange estimate and the staged generator:
// piece values, the mover's frame (forward, zone, back rank) and attack-table reads. Inline and
// allocation-free: they run for every scored move.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"

namespace ordering {

// Board value V(kind, promoted) and promotion gain G(kind).
inline int V(int kind, int nari) { return g_nKomaValue[((nari & 1) << 3 | kind) & 15]; }
inline int G(int kind) { return V(kind, 1) - V(kind, 0); }
// Swing value: the value in the given state plus the unpromoted value.
inline int S(int kind, int nari) { return V(kind, nari) + V(kind, 0); }
// Single-piece hand value (the king counts 70).
inline int V1(int kind) { return kind == KIND_OU ? 70 : g_nMochiValue[kind][1]; }
inline int PieceV(const CBoard& b, int idx) { return V(b.m_Koma[idx].m_nKind, b.m_Koma[idx].m_bNari); }
inline int PieceS(const CBoard& b, int idx) { return S(b.m_Koma[idx].m_nKind, b.m_Koma[idx].m_bNari); }

// Row, column and 81-square index of a mailbox square (PosRow, PosCol, ToIndex81) for every byte value,
// from tables instead of a division by the board's width.
struct CSquareTables {
    std::int8_t m_nRow[256];
    std::int8_t m_nCol[256];
    std::int16_t m_nIndex81[256];
    bool m_bOn[256];  // IsBoardSquare
};
constexpr CSquareTables MakeSquareTables()
{
    CSquareTables t{};
    for (int pos = 0; pos < 256; pos++) {
        t.m_nRow[pos] = static_cast<std::int8_t>(PosRow(pos));
        t.m_nCol[pos] = static_cast<std::int8_t>(PosCol(pos));
        t.m_nIndex81[pos] = static_cast<std::int16_t>(PosCol(pos) + PosRow(pos) * 9);
        t.m_bOn[pos] = IsBoardSquare(pos);
    }
    return t;
}
inline constexpr CSquareTables kSquare = MakeSquareTables();
inline int Row(int pos) { return kSquare.m_nRow[pos]; }
inline int Col(int pos) { return kSquare.m_nCol[pos]; }
inline int Index81(int pos) { return kSquare.m_nIndex81[pos]; }
inline bool OnBoard(int pos) { return kSquare.m_bOn[pos]; }

// A direction offset in a side's frame.
inline int Off(int side, int d) { return side ? -g_nDirOffset[d] : g_nDirOffset[d]; }
// One step forward in the side's frame.
inline int Forward(int side) { return side ? 17 : -17; }
// The mover's promotion zone: rows 0-2 for the first player, 6-8 for the second.
inline bool InZone(int side, int pos) { return side ? Row(pos) >= 6 : Row(pos) <= 2; }
// Row counted from the side's own back rank towards the opponent (0 the own back rank).
inline int OwnBackRow(int side) { return side ? 0 : 8; }
inline int FarBackRow(int side) { return side ? 8 : 0; }

inline int Count(const CBoard& b, int side, int pos) { return b.m_pKiki[side][pos]; }
inline int Slide(const CBoard& b, int side, int pos) { return b.m_pTobiKiki[side][pos]; }
inline int Code(const CBoard& b, int idx, int pos) { return b.m_pKomaKiki[idx][pos]; }
inline bool IsSlideCode(int c) { return c >= KIKI_SLIDE && c < KIKI_XRAY; }
inline int Attackers(const CBoard& b, int side, int pos)
{
    const int n = b.m_pKiki[side][pos];
    return n < KIKI_LIST_MAX ? n : KIKI_LIST_MAX;
}
inline int Attacker(const CBoard& b, int side, int pos, int i) { return b.m_pKikiKomaList[side][pos][i]; }

inline bool HasPiece(const CBoard& b, int pos) { return b.Board[pos] < SQ_EMPTY; }
inline bool IsEmpty(const CBoard& b, int pos) { return b.Board[pos] == SQ_EMPTY; }
inline bool IsWall(const CBoard& b, int pos) { return b.Board[pos] == SQ_WALL; }
inline int OwnerAt(const CBoard& b, int pos) { return b.BoardInfo[pos] >> 4; }
inline bool IsPieceOf(const CBoard& b, int side, int pos) { return HasPiece(b, pos) && OwnerAt(b, pos) == side; }

// The side's king square, or -1 without a king on the board.
inline int KingSquare(const CBoard& b, int side) { return movegen::KingPos(b, side); }

inline bool IsAdjacent(int a, int b)
{
    const int d = a > b ? a - b : b - a;
    return d == 1 || d == 16 || d == 17 || d == 18;
}

// Each piece code's reach on an empty board, by the offset of a square from the piece in the first
// player's frame (squares of the board differ by at most 144): bit c is set when a piece of code c
// attacks that square by a step, a knight's jump or a slide of any length.
constexpr int REACH_DIFF_MAX = 8 * BOARD_WIDTH + 8;
struct CReachTable {
    std::uint16_t m_nCodes[2 * REACH_DIFF_MAX + 1];
};
constexpr CReachTable MakeReachTable()
{
    CReachTable t{};
    for (int c = 0; c < 16; c++) {
        for (int d = 0; d < DIR_NUM; d++) {
            const int n = g_nMoveType[c][d] == MOVE_SLIDE ? 8 : g_nMoveType[c][d] == MOVE_STEP ? 1 : 0;
            for (int i = 1; i <= n; i++)
                t.m_nCodes[REACH_DIFF_MAX + i * g_nDirOffset[d]] |= static_cast<std::uint16_t>(1u << c);
        }
    }
    return t;
}
inline constexpr CReachTable kReach = MakeReachTable();

// The move (code: its kind, plus 8 when the piece stands promoted after it) cannot give check to the
// enemy king on `king`: a king moves, or the piece cannot reach that king from its destination even on
// an empty board; and no own slider can be uncovered (a drop, no own slider attacks the source, or the
// source is on no file, rank or diagonal through the king). All squares on the board.
inline bool CannotCheck(const CBoard& b, int side, int kind, int code, int from, int to, int king)
{
    const int f = side ? to - king : king - to;
    if (kind != KIND_OU && (kReach.m_nCodes[REACH_DIFF_MAX + f] >> code & 1) != 0)
        return false;
    if (from == POS_HAND || Slide(b, side, from) == 0)
        return true;
    const int dr = Row(from) - Row(king);
    const int dc = Col(from) - Col(king);
    return dr != 0 && dc != 0 && dr != dc && dr != -dc;
}

// A move or threat move that exists, has an owner and is not a pass.
inline bool IsGiven(const CSST* p) { return p != nullptr && p->m_nSrcOwner != 255 && p->m_nStatus != SST_PASS; }

// CBoard::CalcPinLoss, with its first answer made here: a piece on the board that no enemy slider
// attacks is pinned by nothing, so it loses nothing and names no pinning piece. Most pieces are such
// pieces and need no call.
inline int PinLoss(CBoard& b, int idx, int to, int bCanPromote, int* pPinKoma)
{
    const CKoma& k = b.m_Koma[idx];
    if (k.m_nPos != POS_HAND && Slide(b, 1 - k.m_nOwner, k.m_nPos) == 0) {
        if (pPinKoma != nullptr)
            *pPinKoma = -1;
        return 0;
    }
    return b.CalcPinLoss(idx, to, bCanPromote, pPinKoma);
}

// The exchange estimate of a move after its capture and its own pin loss v (first player's view), when
// the opponent attacks the destination or an enemy slider stands behind the source (exchange_estimate.cpp).
int ContestedExchange(const CSST& m, CBoard& board, int v);

// CSST::CalcExchange: a move to a square the opponent does not attack, with no enemy slider behind its
// source, is worth its capture less its pin loss; the others run the capture sequence. Inline, so that the
// many moves of the first kind make no call.
inline int ExchangeEstimate(const CSST& m, CBoard& board)
{
    const int s = m.m_nSrcOwner & 1;
    const int o = s ^ 1;
    const int to = m.m_nAfterPos;
    const bool bDrop = m.m_nSrcPos == POS_HAND;
    int v = 0;
    if (m.m_nGetIndex != NO_INDEX) {
        v = V(m.m_nGetKind, m.m_bGetNari) + V1(m.m_nGetKind);
        if (s == 1)
            v = -v;
    }
    if (!bDrop) {
        const int p = PinLoss(board, m.m_nSrcIndex, to, m.m_bAfterNari, nullptr);
        v += s == 0 ? -p : p;
    }
    const bool bSliderBehind = !bDrop && Slide(board, o, m.m_nSrcPos) > 0;
    if (Count(board, o, to) == 0 && !bSliderBehind)
        return v;
    return ContestedExchange(m, board, v);
}

// Rows of zeros that stand in for a missing attack row or for the square weights of a position not analysed.
inline constexpr std::uint8_t kNoAttackRow[BOARD_SIZE] = {};
inline constexpr int kNoSquareWeight[256] = {};

// Index of the move's attack-value function: side times 16 plus the kind, plus 8 when the piece stands
// promoted after the move.
inline int AttackScoreIndex(const CSST& m)
{
    return (m.m_nSrcOwner & 1) << 4 | (((m.m_bSrcNari | m.m_bAfterNari) << 3 | m.m_nSrcKind) & 15);
}

// The eight neighbour offsets in the fixed order.
inline constexpr int kNeighbour[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

}  // namespace ordering
