// Helpers shared by the move generators and the move predicates, the static king-safety test, and the
// exact legal-move generator and move-path counter behind `tavrine-cli perft`.
#pragma once
#include <cstdint>

#include "board/board.h"

namespace movegen {

// A direction offset as seen by the given side (the second player's offsets are negated).
inline int Offset(int side, int d) { return side ? -g_nDirOffset[d] : g_nDirOffset[d]; }

// The promotion zone: rows 1-3 for the first player, rows 7-9 for the second.
inline bool InZone(int side, int pos) { return side == 0 ? pos < 89 : pos >= 140; }

// Rows counted from the opponent's back row: 0 the last row, 1 the second last, 2 the third.
inline int RowFromFar(int side, int pos) { return side == 0 ? PosRow(pos) : 8 - PosRow(pos); }

// Attack entries: a direct attack is a step or a slide (1..0x7f), a slide 2..9.
inline bool IsDirect(std::uint8_t e) { return e != 0 && e < KIKI_XRAY; }
inline bool IsSlide(std::uint8_t e) { return e >= KIKI_SLIDE && e < KIKI_XRAY; }

// A square that holds a piece of the given side (walls and empty squares are nobody's).
inline bool IsOwnPiece(const CBoard& b, int side, int pos)
{
    const std::uint8_t c = b.BoardInfo[pos];
    return c < SQ_EMPTY && (c >> 4) == side;
}
inline bool IsEnemyPiece(const CBoard& b, int side, int pos)
{
    const std::uint8_t c = b.BoardInfo[pos];
    return c < SQ_EMPTY && (c >> 4) != side;
}
// Empty or held by the other side: a square a piece of `side` may move to.
inline bool IsTarget(const CBoard& b, int side, int pos)
{
    const std::uint8_t c = b.BoardInfo[pos];
    return c == SQ_EMPTY || (c != SQ_WALL && (c >> 4) != side);
}

// The side's king square, or -1 when it has no king on the board.
inline int KingPos(const CBoard& b, int side)
{
    const int idx = b.m_nOuIndex[side & 1];
    if (idx >= KOMA_MAX || idx >= b.m_nKomaNum)
        return -1;
    const int pos = b.m_Koma[idx].m_nPos;
    return pos == POS_HAND ? -1 : pos;
}
inline bool InCheck(const CBoard& b, int side)
{
    const int k = KingPos(b, side);
    return k >= 0 && b.m_pKiki[side ^ 1][k] != 0;
}

// Calls fn(piece index, attack entry) for each of the side's attackers of pos, in attack-list order
// (x-ray attackers included; IsDirect tells them apart).
template <class Fn>
inline void ForEachAttacker(const CBoard& b, int side, int pos, Fn fn)
{
    const int n = b.m_pKiki[side][pos];
    for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
        const int idx = b.m_pKikiKomaList[side][pos][i];
        fn(idx, b.m_pKomaKiki[idx][pos]);
    }
}

// The king of `side` on square king stepping to `to` would stay on the line of an enemy slide that
// checks it (the square behind the king is attacked once the king has left it).
inline bool StaysOnCheckLine(const CBoard& b, int side, int king, int to)
{
    const int enemy = side ^ 1;
    bool bOnLine = false;
    ForEachAttacker(b, enemy, king, [&](int, std::uint8_t e) {
        bOnLine = bOnLine || (IsSlide(e) && to == king + Offset(enemy, e - KIKI_SLIDE));
    });
    return bOnLine;
}

// A square a piece of that kind, dropped or left unpromoted there, could never leave.
inline bool IsDeadSquare(int side, int kind, int pos)
{
    const int r = RowFromFar(side, pos);
    return ((kind == KIND_FU || kind == KIND_KYO) && r == 0) || (kind == KIND_KEI && r <= 1);
}

// Sets the destination of a move and its capture from the board.
inline void SetTarget(const CBoard& b, CSST& s, int to)
{
    s.m_nAfterPos = static_cast<std::uint8_t>(to);
    const std::uint8_t g = b.Board[to];
    if (g < SQ_EMPTY) {
        const std::uint8_t code = b.BoardInfo[to];
        s.m_nGetIndex = g;
        s.m_nGetKind = code & 7;
        s.m_bGetNari = (code >> 3) & 1;
    } else {
        s.m_nGetIndex = NO_INDEX;
        s.m_nGetKind = 0;
        s.m_bGetNari = 0;
    }
}

// The mover's part of a move of piece nIndex (no destination yet); all other fields 0.
inline CSST PieceMoveBase(const CBoard& b, int nIndex)
{
    CSST s{};
    const CKoma& k = b.m_Koma[nIndex];
    s.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
    s.m_nSrcKind = k.m_nKind;
    s.m_nSrcOwner = k.m_nOwner;
    s.m_nSrcPos = k.m_nPos;
    s.m_bSrcNari = k.m_bNari & 1;
    return s;
}

// The move of piece nIndex to `to` with the capture filled in from the board; all other fields 0.
inline CSST MakeBoardMove(const CBoard& b, int nIndex, int to, int bNari)
{
    CSST s = PieceMoveBase(b, nIndex);
    s.m_bAfterNari = bNari & 1;
    SetTarget(b, s, to);
    return s;
}

// A drop of the side's last hand entry of that kind (the caller knows the hand is not empty).
inline CSST MakeDrop(const CBoard& b, int side, int kind, int to)
{
    CSST s{};
    s.m_nSrcIndex = b.m_nMochigomaList[side][kind][b.m_nMochigomaNum[side][kind] - 1];
    s.m_nSrcKind = static_cast<std::uint8_t>(kind);
    s.m_nSrcOwner = static_cast<std::uint8_t>(side);
    s.m_nSrcPos = POS_HAND;
    s.m_nAfterPos = static_cast<std::uint8_t>(to);
    s.m_nGetIndex = NO_INDEX;
    return s;
}

// The mate-search flag of the engine state (0 when there is no engine state).
int IsTsumeSearchMode();

// Promotion policies of the generators: P promotion preferred, F full choice, B blocker moves,
// N moves near the enemy king. With the mate-search flag B and N also keep some plain moves.
enum { POLICY_P, POLICY_F, POLICY_B, POLICY_N };

// The drop rules: an empty square, no pawn or lance on the last row, no knight on the last two rows,
// no second unpromoted pawn on a file and, when asked, no pawn-drop mate.
bool CanDrop(CBoard& b, int side, int kind, int pos, bool bUchiFuZumeTest);

// Appends the moves of board piece nIndex onto `to` that the policy gives, in the policy's order.
// With bFilter only moves for which CSST::IsLineEvasion is 1 are kept.
void AddPieceMove(CSSTBase& list, CBoard& b, int nIndex, int to, int policy, bool bTsume, bool bFilter);

// Appends the moves onto pos of every piece of the side but the king that attacks it directly.
void AddNonKingMovesTo(CSSTBase& list, CBoard& b, int side, int pos, int policy, bool bTsume);

// Appends every move of board piece nIndex: slides in direction order square by square, then steps.
// A king goes only to squares the enemy does not attack.
void AddAllPieceMoves(CSSTBase& list, CBoard& b, int nIndex, int policy, bool bTsume, bool bFilter);

// The one piece that checks the side's king (on square king), or -1: no check, or two or more pieces
// attack the king directly.
int SingleChecker(const CBoard& b, int side, int king);

// 1 when the mover's own king is not attacked after the move. Reads the attack tables only (no move is
// made): double checks, the one checker's capture or line, pins along real slides and the square behind
// a king on a slider's line. The move must fit the board (a board move reaches its destination, a drop
// lands on an empty square).
int IsKingSafeAfter(const CBoard& board, const CSST& sst);

}  // namespace movegen

// Every legal move of the side to move, promotions and non-promotions alike (no move leaves the own king
// attacked, no pawn-drop mate, no second pawn on a file, nothing left on a square it can never leave).
void GenLegalMoves(CBoard& board, CSSTBase& list);

// The number of legal move sequences of nDepth plies from the position; the board is restored.
std::uint64_t Perft(CBoard& board, int nDepth);
