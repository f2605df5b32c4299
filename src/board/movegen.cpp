// The complete move generator and the plain generators of CSSTBase: all moves of a side, the moves of
// one piece, drops, moves onto one square, promotions and formation steps. Every generator appends to
// the caller's fixed list; a full list simply stops growing.
#include "board/movegen.h"

#include <array>

#include "board/engine_values.h"

using namespace movegen;

namespace {

// Bits of a promotion choice: ADD_PLAIN keeps the move without promotion and ADD_PROMO keeps the
// promoting one. PROMO_FIRST makes AddMoveVariants add both, promoted first, whatever the other
// bits say.
enum { ADD_PLAIN = 1, ADD_PROMO = 2, PROMO_FIRST = 4 };
constexpr int ADD_BOTH = ADD_PLAIN | ADD_PROMO;

// Which of the plain and the promoting move of an unpromoted piece a policy keeps, and in which order.
int PromotionChoice(int policy, bool bTsume, int side, int kind, int from, int to)
{
    // A piece may promote when either end of the move is in the zone, so a rook leaving the zone
    // backwards still gets a promoting choice.
    const bool bZone = InZone(side, from) || InZone(side, to);
    // Rows are counted from the far side starting at 0, so r 0 is the last row and r 0..2 is the
    // zone. The knight's and lance's r <= 1 and the pawn's r <= 2 below are the rows where the
    // unpromoted piece would have no further move.
    const int r = RowFromFar(side, to);
    // Lance and pawn under F, under B, and near the king in mate-search mode keep every legal choice.
    const bool bFull = policy == POLICY_F || policy == POLICY_B || (policy == POLICY_N && bTsume);
    // Worked cases: a knight landing on r 2 gives both moves, except under POLICY_N, which drops
    // the plain one. A pawn landing on r 1 gets only the promotion unless the policy is full,
    // where it gets both.
    switch (kind) {
    case KIND_HI:
    case KIND_KAKU:
        if (!bZone)
            return ADD_PLAIN;
        // Rook and bishop in the zone: F keeps both; B in mate-search puts the promotion first and
        // otherwise keeps only the promotion. N keeps both only in mate-search; every other policy
        // keeps the promotion alone.
        switch (policy) {
        case POLICY_F:
            return ADD_BOTH;
        case POLICY_B:
            return bTsume ? (ADD_BOTH | PROMO_FIRST) : ADD_PROMO;
        case POLICY_N:
            return bTsume ? ADD_BOTH : ADD_PROMO;
        default:
            return ADD_PROMO;
        }
    case KIND_GIN:
        // Silver keeps both moves whenever the zone is touched, under every policy.
        return bZone ? ADD_BOTH : ADD_PLAIN;
    case KIND_KEI:
        if (policy == POLICY_N)
            return r <= 2 ? ADD_PROMO : ADD_PLAIN;
        return r <= 1 ? ADD_PROMO : (r == 2 ? ADD_BOTH : ADD_PLAIN);
    case KIND_KYO:
        if (bFull)
            return r == 0 ? ADD_PROMO : (r <= 2 ? ADD_BOTH : ADD_PLAIN);
        return r <= 1 ? ADD_PROMO : (r == 2 ? ADD_BOTH : ADD_PLAIN);
    case KIND_FU:
        if (bFull)
            return r == 0 ? ADD_PROMO : (r <= 2 ? ADD_BOTH : ADD_PLAIN);
        // Outside the full policies a pawn entering the zone is only ever generated promoted.
        return r <= 2 ? ADD_PROMO : ADD_PLAIN;
    default:
        return ADD_PLAIN;  // king and gold
    }
}

// All drops of one kind for the side in ascending square order.
void AddDropsOfKind(CSSTBase& list, CBoard& b, int side, int kind, bool bFilter)
{
    // Rows from 0 and files from 0, so drops come out in ascending square index.
    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) {
            const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
            if (!CanDrop(b, side, kind, pos, true))
                continue;
            CSST s = MakeDrop(b, side, kind, pos);
            // In check, a drop is kept only when IsLineEvasion accepts it for this position.
            if (bFilter && !s.IsLineEvasion(b))
                continue;
            list.Add(s);
        }
    }
}

// Rejects any owner value other than 0 and 1, so the later side ^ 1 and [side] indexes stay in
// range.
bool ValidSide(int side) { return side == 0 || side == 1; }

// The directions of every piece code with its owner, offsets already turned for the second player: the
// slides and the single steps (a knight's jumps included), each in direction order.
struct CPieceDirs {
    std::int8_t m_nSlide[4];
    std::uint8_t m_nSlideNum;
    std::int8_t m_nStep[DIR_NUM];
    std::uint8_t m_nStepNum;
};
// Index code is the owner bit (16) above the 4-bit piece code (promotion bit 8 over the kind).
// Codes 16 to 31 reuse row code & 15 of g_nMoveType with every offset negated, so the second
// player needs no turning at generation time.
constexpr std::array<CPieceDirs, 32> MakePieceDirs()
{
    std::array<CPieceDirs, 32> r{};
    for (int code = 0; code < 32; code++) {
        const int sign = code >> 4 ? -1 : 1;
        for (int d = 0; d < DIR_NUM; d++) {
            const auto off = static_cast<std::int8_t>(g_nDirOffset[d] * sign);
            if (g_nMoveType[code & 15][d] == MOVE_SLIDE)
                r[code].m_nSlide[r[code].m_nSlideNum++] = off;
            else if (g_nMoveType[code & 15][d] == MOVE_STEP)
                r[code].m_nStep[r[code].m_nStepNum++] = off;
        }
    }
    return r;
}
// Built at compile time; AddAllPieceMoves reads it with the same side << 4 | code index.
constexpr std::array<CPieceDirs, 32> g_PieceDirs = MakePieceDirs();

// An unpromoted piece of a kind that promotes.
bool CanPromoteKind(const CKoma& k) { return !k.m_bNari && k.m_nKind != KIND_OU && k.m_nKind != KIND_KIN; }

// Appends the variants of a board move (the plain record m) that the policy keeps, in its order.
inline void AddMoveVariants(CSSTBase& list, CBoard& b, CSST m, bool bPromotable, int policy, bool bTsume, bool bFilter)
{
    // The evasion filter runs on the plain record before any variant is made, so a rejected move
    // adds nothing.
    if (bFilter && !m.IsLineEvasion(b))
        return;
    // Pieces that cannot promote skip the policy and give only the plain move.
    const int choice = bPromotable ? PromotionChoice(policy, bTsume, m.m_nSrcOwner, m.m_nSrcKind, m.m_nSrcPos, m.m_nAfterPos)
                                   : ADD_PLAIN;
    // When PROMO_FIRST is set, both variants are added and the function returns before the
    // ADD_PLAIN and ADD_PROMO bits are looked at.
    if (choice & PROMO_FIRST) {
        m.m_bAfterNari = 1;
        list.Add(m);
        // m is a local copy, so resetting the flag only shapes the second entry.
        m.m_bAfterNari = 0;
        list.Add(m);
        return;
    }
    if (choice & ADD_PLAIN)
        list.Add(m);
    if (choice & ADD_PROMO) {
        m.m_bAfterNari = 1;
        list.Add(m);
    }
}

}  // namespace

namespace movegen {

int IsTsumeSearchMode()
{
    // Gives 0 while there is no engine state, so the generators can run before start-up or after
    // exit.
    return g_pEngineValues != nullptr ? g_pEngineValues->m_bTsumeSearch : 0;
}

bool CanDrop(CBoard& b, int side, int kind, int pos, bool bUchiFuZumeTest)
{
    if (b.BoardInfo[pos] != SQ_EMPTY || IsDeadSquare(side, kind, pos))
        return false;
    if (kind == KIND_FU) {
        // A pawn cannot be dropped on a file where m_bFu marks the side's own unpromoted pawn.
        if (b.m_bFu[side][PosCol(pos)])
            return false;
        // The drop-pawn-mate test builds the drop and asks the record. Callers pass false to skip
        // that cost.
        if (bUchiFuZumeTest) {
            CSST s = MakeDrop(b, side, kind, pos);
            if (s.IsUchiFuZume(b))
                return false;
        }
    }
    return true;
}

void AddPieceMove(CSSTBase& list, CBoard& b, int nIndex, int to, int policy, bool bTsume, bool bFilter)
{
    // The record is built unpromoted; AddMoveVariants adds the promoting variant when the policy
    // keeps one.
    AddMoveVariants(list, b, MakeBoardMove(b, nIndex, to, 0), CanPromoteKind(b.m_Koma[nIndex]), policy, bTsume, bFilter);
}

void AddAllPieceMoves(CSSTBase& list, CBoard& b, int nIndex, int policy, bool bTsume, bool bFilter)
{
    const CKoma& k = b.m_Koma[nIndex];
    const int side = k.m_nOwner & 1;
    const int from = k.m_nPos;
    // Masking to 4 bits gives the g_nMoveType row, and side << 4 on top selects the turned offsets
    // in g_PieceDirs.
    const int code = (k.m_bNari << 3 | k.m_nKind) & 15;
    const bool bKing = k.m_nKind == KIND_OU;
    const bool bPromotable = CanPromoteKind(k);
    // The piece's part of the record is the same for all its moves; only destination and capture change.
    const CSST base = PieceMoveBase(b, nIndex);
    const bool bFromZone = InZone(side, from);
    auto add = [&](int to) {
        CSST m = base;
        SetTarget(b, m, to);
        // With neither end in the promotion zone every policy keeps the plain move alone.
        if (!bFilter && (!bPromotable || !(bFromZone || InZone(side, to))))
            list.Add(m);
        else
            AddMoveVariants(list, b, m, bPromotable, policy, bTsume, bFilter);
    };
    const CPieceDirs& dirs = g_PieceDirs[side << 4 | code];
    // Slides first, each direction square by square; a promoted rook or bishop then adds its steps.
    for (int i = 0; i < dirs.m_nSlideNum; i++) {
        const int o = dirs.m_nSlide[i];
        int s = from + o;
        // Any non-empty square ends the slide, including the border squares around the board. Only
        // an enemy piece there is added as a capture.
        while (b.BoardInfo[s] == SQ_EMPTY) {
            add(s);
            s += o;
        }
        if (IsEnemyPiece(b, side, s))
            add(s);
    }
    for (int i = 0; i < dirs.m_nStepNum; i++) {
        const int s = from + dirs.m_nStep[i];
        if (!IsTarget(b, side, s))
            continue;
        // The king never steps onto a square the opponent attacks, counted from m_pKiki as it
        // stands.
        if (bKing && b.m_pKiki[side ^ 1][s] != 0)
            continue;
        add(s);
    }
}

void AddNonKingMovesTo(CSSTBase& list, CBoard& b, int side, int pos, int policy, bool bTsume)
{
    // Only direct attackers of pos move there. The king is left out, so callers that need king
    // moves handle them separately.
    ForEachAttacker(b, side, pos, [&](int idx, std::uint8_t e) {
        if (IsDirect(e) && b.m_Koma[idx].m_nKind != KIND_OU)
            AddPieceMove(list, b, idx, pos, policy, bTsume, false);
    });
}

}  // namespace movegen

namespace {

// The moves of every board piece of the side, in m_Koma order.
void AddBoardPieceMoves(CSSTBase& list, CBoard& b, int side, int bInCheck, int bEvasionFilter, int bPromoteOnly)
{
    for (int i = 0; i < b.m_nKomaNum; i++) {
        const CKoma& k = b.m_Koma[i];
        if (k.m_nOwner == side && k.m_nPos != POS_HAND)
            list.GenPieceMoves(b, i, bInCheck, bEvasionFilter, bPromoteOnly);
    }
}

}  // namespace

void CSSTBase::GenAll(CBoard& board, int side, int bEvasionFilter, int bPromoteOnly)
{
    // The list is emptied first; the hand moves below append after the board moves.
    m_nSize = 0;
    if (!ValidSide(side))
        return;
    // In-check is worked out once and passed to every piece's generation.
    const int bInCheck = InCheck(board, side);
    AddBoardPieceMoves(*this, board, side, bInCheck, bEvasionFilter, bPromoteOnly);
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        const int n = board.m_nMochigomaNum[side][kind];
        // One hand piece per kind is enough, because all pieces of a kind drop on the same
        // squares. The last index in the kind's list is the one passed.
        if (n > 0)
            GenPieceMoves(board, board.m_nMochigomaList[side][kind][n - 1], bInCheck, bEvasionFilter, 1);
    }
}

void CSSTBase::GenBoardMoves(CBoard& board, int side)
{
    m_nSize = 0;
    // Board moves only, always with the evasion filter and the promote-only policy.
    if (ValidSide(side))
        AddBoardPieceMoves(*this, board, side, InCheck(board, side), 1, 1);
}

void CSSTBase::GenPieceMoves(CBoard& board, int nIndex, int bInCheck, int bEvasionFilter, int bPromoteOnly)
{
    if (nIndex < 0 || nIndex >= board.m_nKomaNum)
        return;
    const CKoma& k = board.m_Koma[nIndex];
    if (!ValidSide(k.m_nOwner))
        return;
    // The evasion filter applies only when the side is in check and the caller asked for it.
    const bool bFilter = bInCheck && bEvasionFilter;
    if (k.m_nPos == POS_HAND) {
        if (k.m_nKind != KIND_OU && k.m_nKind < KIND_NUM && board.m_nMochigomaNum[k.m_nOwner][k.m_nKind] > 0)
            AddDropsOfKind(*this, board, k.m_nOwner, k.m_nKind, bFilter);
        return;
    }
    // bPromoteOnly selects POLICY_P, where PromotionChoice's default branches keep the promotion
    // alone; otherwise POLICY_F keeps every legal choice.
    AddAllPieceMoves(*this, board, nIndex, bPromoteOnly ? POLICY_P : POLICY_F, false, bFilter);
}

void CSSTBase::GenDrops(CBoard& board, int side, int /*nUnused*/, int bAllSquares)
{
    m_nSize = 0;
    if (!ValidSide(side))
        return;
    const int enemy = side ^ 1;
    const bool bFilter = InCheck(board, side);
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        if (board.m_nMochigomaNum[side][kind] == 0)
            continue;
        // From the opponent's back row towards the own; files 9 to 1.
        for (int i = 0; i < 9; i++) {
            // The first player scans rows 0 to 8 and the second 8 to 0, so drops nearest the
            // opponent come first for both.
            const int row = side == 0 ? i : 8 - i;
            for (int col = 0; col < 9; col++) {
                const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
                // Unless bAllSquares is set, squares the enemy attacks and the side does not
                // defend are skipped.
                if (!bAllSquares && board.m_pKiki[enemy][pos] != 0 && board.m_pKiki[side][pos] == 0)
                    continue;
                if (!CanDrop(board, side, kind, pos, true))
                    continue;
                CSST s = MakeDrop(board, side, kind, pos);
                if (bFilter && !s.IsLineEvasion(board))
                    continue;
                Add(s);
            }
        }
    }
}

void CSSTBase::GenDropsTo(CBoard& board, int side, int pos)
{
    // Neither this nor GenMovesTo and AddMoveTo clears the list; they append to whatever the
    // caller holds.
    if (!ValidSide(side) || !IsBoardSquare(pos))
        return;
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        if (board.m_nMochigomaNum[side][kind] > 0 && CanDrop(board, side, kind, pos, true))
            Add(MakeDrop(board, side, kind, pos));
    }
}

void CSSTBase::GenMovesTo(CBoard& board, int side, int pos)
{
    if (!ValidSide(side) || !IsBoardSquare(pos) || !IsTarget(board, side, pos))
        return;
    ForEachAttacker(board, side, pos, [&](int idx, std::uint8_t e) {
        // The king may take part only when the opponent does not attack pos.
        if (IsDirect(e) && (board.m_Koma[idx].m_nKind != KIND_OU || board.m_pKiki[side ^ 1][pos] == 0))
            AddPieceMove(*this, board, idx, pos, POLICY_P, false, false);
    });
}

void CSSTBase::AddMoveTo(CBoard& board, int nIndex, int pos)
{
    if (nIndex < 0 || nIndex >= board.m_nKomaNum || pos < 0 || pos >= BOARD_SIZE)
        return;
    const CKoma& k = board.m_Koma[nIndex];
    if (k.m_nPos == POS_HAND || !ValidSide(k.m_nOwner) || !IsTarget(board, k.m_nOwner, pos))
        return;
    // The piece must attack pos directly, per its own row of m_pKomaKiki.
    if (!IsDirect(board.m_pKomaKiki[nIndex][pos]))
        return;
    if (k.m_nKind == KIND_OU && board.m_pKiki[k.m_nOwner ^ 1][pos] != 0)
        return;
    AddPieceMove(*this, board, nIndex, pos, POLICY_P, false, false);
}

void CSSTBase::GenByTable(CBoard& board, int side, const int* pSquareValue)
{
    if (!ValidSide(side) || pSquareValue == nullptr)
        return;
    const int enemy = side ^ 1;
    for (int i = 0; i < board.m_nKomaNum; i++) {
        const CKoma& k = board.m_Koma[i];
        if (k.m_nOwner != side || k.m_nPos == POS_HAND)
            continue;
        // Only kings, golds and unpromoted silvers are moved, and only while in their own camp
        // (the check below).
        if (!(k.m_nKind == KIND_OU || k.m_nKind == KIND_KIN || (k.m_nKind == KIND_GIN && !k.m_bNari)))
            continue;
        // The own camp: rows 6-9 for the first player, 1-4 for the second.
        if (RowFromFar(side, k.m_nPos) < 5)
            continue;
        // The table is laid out [side][8 kinds][BOARD_SIZE].
        const int* pValue = pSquareValue + (side * 8 + k.m_nKind) * BOARD_SIZE;
        int best = -1;
        // The current square's value is the bar to beat. Example: current 3, neighbours 5, 5 and
        // -1 give the first 5 in direction order, because a tie does not replace it and negative
        // squares are never chosen.
        int bestValue = pValue[k.m_nPos];
        const int code = k.m_nKind;
        // Only the eight neighbour directions; the knight jumps from 8 up are not looked at.
        for (int d = 0; d < 8; d++) {
            if (g_nMoveType[code][d] != MOVE_STEP)
                continue;
            const int s = k.m_nPos + Offset(side, d);
            if (!IsTarget(board, side, s) || board.m_pKiki[enemy][s] != 0)
                continue;
            if (pValue[s] >= 0 && pValue[s] > bestValue) {
                best = s;
                bestValue = pValue[s];
            }
        }
        // At most one step per piece, and none when no neighbour scores higher.
        if (best >= 0)
            Add(MakeBoardMove(board, i, best, 0));
    }
}

void CSSTBase::GenPromotions(CBoard& board, int bSafe)
{
    m_nSize = 0;
    // The side to move comes from the board, not from a parameter.
    const int side = board.m_nSide & 1;
    const int enemy = side ^ 1;
    // A promotion square is safe when the enemy does not attack it or the mover has a second defender.
    auto safe = [&](int to) { return !bSafe || board.m_pKiki[enemy][to] == 0 || board.m_pKiki[side][to] >= 2; };
    auto add = [&](int idx, int to) { Add(MakeBoardMove(board, idx, to, 1)); };
    for (int i = 0; i < board.m_nKomaNum; i++) {
        const CKoma& k = board.m_Koma[i];
        if (k.m_nOwner != side || k.m_nPos == POS_HAND || k.m_bNari)
            continue;
        const int from = k.m_nPos;
        const bool bFromZone = InZone(side, from);
        const int rowFar = RowFromFar(side, from);
        switch (k.m_nKind) {
        case KIND_KAKU:
        case KIND_HI:
            for (int d = 0; d < 8; d++) {
                if (g_nMoveType[k.m_nKind][d] != MOVE_SLIDE)
                    continue;
                // Forward directions always, the others only from inside the zone.
                const bool bForward = d <= 2;
                if (!bForward && !bFromZone)
                    continue;
                const int o = Offset(side, d);
                for (int s = from + o;; s += o) {
                    const std::uint8_t c = board.BoardInfo[s];
                    // The high nibble of a square code is its owner, so an own piece stops the ray
                    // just as the border does.
                    if (c == SQ_WALL || (c != SQ_EMPTY && (c >> 4) == side))
                        break;
                    // A ray square is added only when the move touches the zone; a capture square
                    // ends the ray after its check.
                    if ((bFromZone || InZone(side, s)) && safe(s))
                        add(i, s);
                    if (c != SQ_EMPTY)
                        break;
                }
            }
            break;
        case KIND_GIN:
            // A silver promotes only from the zone or by stepping into it, so rows beyond 3 from
            // the far side are skipped.
            if (rowFar > 3)
                break;
            for (int d = 0; d < 8; d++) {
                if (g_nMoveType[KIND_GIN][d] != MOVE_STEP)
                    continue;
                const int s = from + Offset(side, d);
                if (IsTarget(board, side, s) && (bFromZone || InZone(side, s)) && safe(s))
                    add(i, s);
            }
            break;
        case KIND_KEI:
            // A knight jumps two rows forward, so from row 4 it reaches row 2 inside the zone.
            if (rowFar > 4)
                break;
            for (int d = 8; d < DIR_NUM; d++) {
                const int s = from + Offset(side, d);
                if (IsTarget(board, side, s) && InZone(side, s) && safe(s))
                    add(i, s);
            }
            break;
        case KIND_KYO: {
            // Direction 1, turned by Offset for the side, is the lance's one forward slide.
            const int o = Offset(side, 1);
            for (int s = from + o;; s += o) {
                const std::uint8_t c = board.BoardInfo[s];
                if (c == SQ_WALL || (c != SQ_EMPTY && (c >> 4) == side))
                    break;
                if (InZone(side, s) && safe(s))
                    add(i, s);
                if (c != SQ_EMPTY)
                    break;
            }
            break;
        }
        case KIND_FU: {
            // From row 3 or nearer, a pawn's step lands in the zone. This is the one case added
            // without the safety test.
            if (rowFar > 3)
                break;
            const int s = from + Offset(side, 1);
            if (IsTarget(board, side, s))
                add(i, s);
            break;
        }
        default:
            break;
        }
    }
}
