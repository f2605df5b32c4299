// The answers to a check: captures of the checker, interpositions by board pieces and by drops, king
// escapes, and their sequence in CSSTBase::GenEvasions.
#include "board/movegen.h"

using namespace movegen;

// Reads the enemy's attack list on the king square and skips x-ray entries. It returns -1 as soon
// as a second direct attacker turns up, so a double check gives -1, and so does an empty list.
int movegen::SingleChecker(const CBoard& b, int side, int king)
{
    const int enemy = side ^ 1;
    const int n = b.m_pKiki[enemy][king];
    int checker = -1;
    for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
        const int idx = b.m_pKikiKomaList[enemy][king][i];
        if (!IsDirect(b.m_pKomaKiki[idx][king]))
            continue;
        if (checker >= 0)
            return -1;
        checker = idx;
    }
    return checker;
}

namespace {

// The direction (offset from the king towards the checker) of a check by exactly one real slide and no
// other piece, or 0.
int SlidingCheckLine(const CBoard& b, int side, int king, int* pChecker)
{
    const int enemy = side ^ 1;
    // The enemy's slide count on the king square must be exactly 1. SingleChecker then rules out
    // any second direct attacker, such as a step check alongside the slide.
    if (b.m_pTobiKiki[enemy][king] != 1)
        return 0;
    const int checker = SingleChecker(b, side, king);
    if (checker < 0)
        return 0;
    const std::uint8_t e = b.m_pKomaKiki[checker][king];
    if (!IsSlide(e))
        return 0;
    *pChecker = checker;
    // The entry stores the slide's direction as the enemy sees it, from the checker onwards.
    // Negating that offset gives the step from the king back towards the checker.
    return -Offset(enemy, e - KIKI_SLIDE);
}

}  // namespace

void CSSTBase::GenCaptureChecker(CBoard& board, int side)
{
    if (side != 0 && side != 1)
        return;
    const int king = KingPos(board, side);
    // With no check there is no checker, so nothing is generated.
    if (king < 0 || board.m_pKiki[side ^ 1][king] == 0)
        return;
    const int checker = SingleChecker(board, side, king);
    if (checker < 0)
        return;
    const int pos = board.m_Koma[checker].m_nPos;
    // Only non-king pieces are added here. A king taking the checker comes from GenKingEscapes,
    // because IsTarget accepts enemy-held squares.
    AddNonKingMovesTo(*this, board, side, pos, POLICY_P, false);
}

void CSSTBase::GenInterposeMoves(CBoard& board, int side, int bAll)
{
    if (side != 0 && side != 1)
        return;
    const int king = KingPos(board, side);
    if (king < 0)
        return;
    int checker = -1;
    const int o = SlidingCheckLine(board, side, king, &checker);
    if (o == 0)
        return;
    // Walks from the king towards the checker over the empty squares the checker attacks. The walk
    // ends on the checker's own square, since that square is not empty.
    for (int s = king + o; board.BoardInfo[s] == SQ_EMPTY && board.m_pKomaKiki[checker][s] != 0; s += o) {
        // Without bAll, a square is used only when the side has at least two attackers listed on
        // it.
        if (bAll || board.m_pKiki[side][s] >= 2)
            AddNonKingMovesTo(*this, board, side, s, POLICY_P, false);
    }
}

void CSSTBase::GenInterposeDrops(CBoard& board, int side, int bAll)
{
    if (side != 0 && side != 1)
        return;
    const int king = KingPos(board, side);
    if (king < 0)
        return;
    bool bHand = false;
    for (int kind = KIND_HI; kind < KIND_NUM; kind++)
        bHand = bHand || board.m_nMochigomaNum[side][kind] > 0;
    if (!bHand)
        return;
    int checker = -1;
    const int o = SlidingCheckLine(board, side, king, &checker);
    if (o == 0)
        return;
    static constexpr int kOrder[7] = {KIND_FU, KIND_KYO, KIND_KEI, KIND_GIN, KIND_KIN, KIND_KAKU, KIND_HI};
    for (int s = king + o; board.BoardInfo[s] == SQ_EMPTY && board.m_pKomaKiki[checker][s] != 0; s += o) {
        // Without bAll, drops go only onto squares the side already attacks.
        if (!bAll && board.m_pKiki[side][s] == 0)
            continue;
        for (int kind : kOrder) {
            if (board.m_nMochigomaNum[side][kind] > 0 && CanDrop(board, side, kind, s, false))
                Add(MakeDrop(board, side, kind, s));
        }
    }
}

void CSSTBase::GenKingEscapes(CBoard& board, int side)
{
    if (side != 0 && side != 1)
        return;
    const int king = KingPos(board, side);
    if (king < 0)
        return;
    const bool bInCheck = board.m_pKiki[side ^ 1][king] != 0;
    const int idx = board.m_nOuIndex[side];
    for (int d = 0; d < 8; d++) {
        const int s = king + Offset(side, d);
        if (!IsTarget(board, side, s) || board.m_pKiki[side ^ 1][s] != 0)
            continue;
        CSST m = MakeBoardMove(board, idx, s, 0);
        // During check, a king step to a square the enemy does not attack is still kept only when
        // CSST::IsLineEvasion accepts it.
        if (bInCheck && !m.IsLineEvasion(board))
            continue;
        Add(m);
    }
}

void CSSTBase::GenEvasions(CBoard& board, int side, int bAll)
{
    // Clears the list. Captures and interpositions are then filtered by MarkLegal and
    // RemoveByScore(0); king escapes and drops are appended afterwards and bypass that filter.
    m_nSize = 0;
    GenCaptureChecker(board, side);
    GenInterposeMoves(board, side, bAll);
    MarkLegal(board, 1);
    RemoveByScore(0);
    GenKingEscapes(board, side);
    GenInterposeDrops(board, side, bAll);
}
