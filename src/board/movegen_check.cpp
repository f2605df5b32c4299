// The attacking generators: moves onto and towards the squares around the enemy king, checking drops,
// drops that reach a target square, and moves of pieces that uncover an own slider's line to the king.
#include "board/movegen.h"

using namespace movegen;

namespace {

constexpr int kKingRing[8] = {-18, -17, -16, -1, 1, 16, 17, 18};
constexpr int kRookLines[4] = {-17, -1, 1, 17};
constexpr int kBishopLines[4] = {-18, -16, 16, 18};

// Along the lines of one slider kind from the enemy king whose first square is empty: the moves of that
// kind's pieces with a direct attack onto each square from distance 2 outwards (up to and including the
// first enemy piece). Unpromoted pieces promote when the zone allows; in mate-search mode the plain move
// follows the promoting one.
void AddLineApproaches(CSSTBase& list, CBoard& b, int side, int eking, const int* pLines, int slideKind,
                       bool bSafeOnly, bool bTsume)
{
    const int enemy = side ^ 1;
    for (int l = 0; l < 4; l++) {
        const int o = pLines[l];
        if (b.BoardInfo[eking + o] != SQ_EMPTY)
            continue;
        for (int s = eking + 2 * o;; s += o) {
            const std::uint8_t c = b.BoardInfo[s];
            if (c == SQ_WALL || (c != SQ_EMPTY && (c >> 4) == side))
                break;
            const int n = b.m_pKiki[side][s];
            if (n != 0 && !(bSafeOnly && b.m_pKiki[enemy][s] != 0)) {
                for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
                    const int idx = b.m_pKikiKomaList[side][s][i];
                    const CKoma& k = b.m_Koma[idx];
                    if (k.m_nKind != slideKind || !IsDirect(b.m_pKomaKiki[idx][s]))
                        continue;
                    const bool bPromote = !k.m_bNari && (InZone(side, k.m_nPos) || InZone(side, s));
                    CSST m = MakeBoardMove(b, idx, s, bPromote);
                    list.Add(m);
                    if (bPromote && bTsume) {
                        m.m_bAfterNari = 0;
                        list.Add(m);
                    }
                }
            }
            if (c != SQ_EMPTY)
                break;
        }
    }
}

// Drops of one kind on the empty squares along a direction from the king (first square at distance 1),
// up to the first occupied square.
void AddDropsAlong(CSSTBase& list, CBoard& b, int side, int kind, int eking, int o)
{
    for (int s = eking + o; b.BoardInfo[s] == SQ_EMPTY; s += o) {
        if (CanDrop(b, side, kind, s, false))
            list.Add(MakeDrop(b, side, kind, s));
    }
}

void AddDropAt(CSSTBase& list, CBoard& b, int side, int kind, int s)
{
    if (b.BoardInfo[s] == SQ_EMPTY && CanDrop(b, side, kind, s, kind == KIND_FU))
        list.Add(MakeDrop(b, side, kind, s));
}

}  // namespace

void CSSTBase::GenNearKing(CBoard& board, int side, int bSafeOnly)
{
    if (side != 0 && side != 1)
        return;
    const int enemy = side ^ 1;
    const int eking = KingPos(board, enemy);
    if (eking < 0)
        return;
    const bool bTsume = IsTsumeSearchMode() != 0;

    // 1. The squares around the enemy king.
    for (int o : kKingRing) {
        const int s = eking + o;
        if (!IsTarget(board, side, s))
            continue;
        if (!bSafeOnly || board.m_pKiki[side][s] > board.m_pKiki[enemy][s])
            AddNonKingMovesTo(*this, board, side, s, POLICY_N, bTsume);
    }

    // 2. The knight squares that check the king.
    const int kKnightFrom[2] = {eking - Offset(side, 8), eking - Offset(side, 9)};
    for (int s : kKnightFrom) {
        if (s < 0 || s >= BOARD_SIZE || !IsTarget(board, side, s))
            continue;
        const int n = board.m_pKiki[side][s];
        for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
            const int idx = board.m_pKikiKomaList[side][s][i];
            const CKoma& k = board.m_Koma[idx];
            if (k.m_nKind == KIND_KEI && !k.m_bNari && IsDirect(board.m_pKomaKiki[idx][s]))
                Add(MakeBoardMove(board, idx, s, 0));
        }
    }

    // 3, 4. Rook and bishop lines.
    AddLineApproaches(*this, board, side, eking, kRookLines, KIND_HI, bSafeOnly, bTsume);
    AddLineApproaches(*this, board, side, eking, kBishopLines, KIND_KAKU, bSafeOnly, bTsume);

    // 5. The lance line below the king, as seen from the side.
    const int o = -Offset(side, 1);
    if (board.BoardInfo[eking + o] == SQ_EMPTY) {
        for (int s = eking + 2 * o;; s += o) {
            const std::uint8_t c = board.BoardInfo[s];
            if (c == SQ_WALL || (c != SQ_EMPTY && (c >> 4) == side))
                break;
            if (board.m_pTobiKiki[side][s] != 0) {
                const int n = board.m_pKiki[side][s];
                for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
                    const int idx = board.m_pKikiKomaList[side][s][i];
                    const CKoma& k = board.m_Koma[idx];
                    if (k.m_nKind == KIND_KYO && !k.m_bNari && IsDirect(board.m_pKomaKiki[idx][s]))
                        Add(MakeBoardMove(board, idx, s, 0));
                }
            }
            if (c != SQ_EMPTY)
                break;
        }
    }
}

void CSSTBase::GenCheckDrops(CBoard& board, int side)
{
    if (side != 0 && side != 1)
        return;
    const int eking = KingPos(board, side ^ 1);
    if (eking < 0)
        return;
    // Offsets from the enemy king as the first player sees them; negated for the second player.
    const int sign = side ? -1 : 1;
    const std::uint8_t* pHand = board.m_nMochigomaNum[side];
    if (pHand[KIND_HI] > 0)
        for (int o : {17, 1, -1, -17})
            AddDropsAlong(*this, board, side, KIND_HI, eking, sign * o);
    if (pHand[KIND_KAKU] > 0)
        for (int o : {18, 16, -16, -18})
            AddDropsAlong(*this, board, side, KIND_KAKU, eking, sign * o);
    if (pHand[KIND_KIN] > 0)
        for (int o : {18, 17, 16, 1, -1, -17})
            AddDropAt(*this, board, side, KIND_KIN, eking + sign * o);
    if (pHand[KIND_GIN] > 0)
        for (int o : {18, 17, 16, -16, -18})
            AddDropAt(*this, board, side, KIND_GIN, eking + sign * o);
    if (pHand[KIND_KEI] > 0)
        for (int o : {35, 33})
            AddDropAt(*this, board, side, KIND_KEI, eking + sign * o);
    if (pHand[KIND_KYO] > 0)
        AddDropsAlong(*this, board, side, KIND_KYO, eking, sign * 17);
    if (pHand[KIND_FU] > 0)
        AddDropAt(*this, board, side, KIND_FU, eking + sign * 17);
}

void CSSTBase::GenNearDropChecks(CBoard& board, int side, int targetPos)
{
    if ((side != 0 && side != 1) || !IsBoardSquare(targetPos))
        return;
    const int enemy = side ^ 1;
    for (int d = 0; d < DIR_NUM; d++) {
        const int o = Offset(side, d);
        const int from = targetPos - o;
        if (from < 0 || from >= BOARD_SIZE || board.BoardInfo[from] != SQ_EMPTY)
            continue;
        for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
            if (board.m_nMochigomaNum[side][kind] == 0)
                continue;
            const int type = g_nMoveType[kind][d];
            if (type == MOVE_STEP) {
                if (board.m_pKiki[enemy][from] == 0)
                    AddDropAt(*this, board, side, kind, from);
            } else if (type == MOVE_SLIDE) {
                for (int s = from; s >= 0 && s < BOARD_SIZE && board.BoardInfo[s] == SQ_EMPTY; s -= o) {
                    if (board.m_pKiki[enemy][s] == 0)
                        AddDropAt(*this, board, side, kind, s);
                }
            }
        }
    }
}

void CSSTBase::GenDiscoveredChecks(CBoard& board, int side)
{
    if (side != 0 && side != 1)
        return;
    const int eking = KingPos(board, side ^ 1);
    if (eking < 0)
        return;
    const int bInCheck = InCheck(board, side);
    // Rook lines (directions 1, 3, 4, 6) and bishop lines (0, 2, 5, 7), walked outwards from the king.
    static constexpr int kLines[2][4] = {{1, 3, 4, 6}, {0, 2, 5, 7}};
    static constexpr int kKinds[2] = {KIND_HI, KIND_KAKU};
    for (int t = 0; t < 2; t++) {
        for (int d : kLines[t]) {
            const int o = Offset(side, d);
            int s = eking + o;
            while (board.BoardInfo[s] == SQ_EMPTY)
                s += o;
            if (!IsOwnPiece(board, side, s) || board.m_pTobiKiki[side][s] == 0)
                continue;
            // An own slider whose slide reaches the blocker heading for the king: direction opposite to o.
            const int n = board.m_pKiki[side][s];
            for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
                const int idx = board.m_pKikiKomaList[side][s][i];
                const std::uint8_t e = board.m_pKomaKiki[idx][s];
                if (board.m_Koma[idx].m_nKind == kKinds[t] && IsSlide(e) && Offset(side, e - KIKI_SLIDE) == -o)
                    GenBlockerMoves(board, board.Board[s], bInCheck);
            }
        }
    }
    // The lance line: from the king towards the side.
    const int o = -Offset(side, 1);
    int s = eking + o;
    while (board.BoardInfo[s] == SQ_EMPTY)
        s += o;
    if (!IsOwnPiece(board, side, s))
        return;
    const int n = board.m_pKiki[side][s];
    for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
        const int idx = board.m_pKikiKomaList[side][s][i];
        const CKoma& k = board.m_Koma[idx];
        if (k.m_nKind == KIND_KYO && !k.m_bNari && board.m_pKomaKiki[idx][s] == KIKI_SLIDE + 1)
            GenBlockerMoves(board, board.Board[s], bInCheck);
    }
}

void CSSTBase::GenBlockerMoves(CBoard& board, int nIndex, int bInCheck)
{
    if (nIndex < 0 || nIndex >= board.m_nKomaNum)
        return;
    const CKoma& k = board.m_Koma[nIndex];
    if (k.m_nPos == POS_HAND || (k.m_nOwner != 0 && k.m_nOwner != 1))
        return;
    AddAllPieceMoves(*this, board, nIndex, POLICY_B, IsTsumeSearchMode() != 0, bInCheck != 0);
}
