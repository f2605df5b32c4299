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

// Neither on a file, rank or diagonal through the king nor within two files and two rows of it: no
// piece arriving on pos checks that king, and none leaving pos uncovers a check on it. Both squares on
// the board.
inline bool OffKingLines(int pos, int king)
{
    const int dr = Row(pos) - Row(king);
    const int dc = Col(pos) - Col(king);
    const bool bNear = dr >= -2 && dr <= 2 && dc >= -2 && dc <= 2;
    return !bNear && dr != 0 && dc != 0 && dr != dc && dr != -dc;
}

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

// The eight neighbour offsets in the fixed order.
inline constexpr int kNeighbour[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

}  // namespace ordering
