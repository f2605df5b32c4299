// Reading one KI2 move: mark, destination, piece, and the relative words that pick the piece moved
// among those of its kind that reach the destination; a piece no one can move there comes from the hand.
#include <vector>

#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_lines.h"

namespace {

bool Take(std::string_view text, std::size_t& nPos, std::string_view word)
{
    if (text.substr(nPos, word.size()) != word)
        return false;
    nPos += word.size();
    return true;
}

// Only blanks (ASCII or full-width) from nPos on.
bool OnlyBlanksLeft(std::string_view text, std::size_t nPos)
{
    while (nPos < text.size()) {
        if (text[nPos] == ' ' || text[nPos] == '\t')
            nPos++;
        else if (!Take(text, nPos, "　"))
            return false;
    }
    return true;
}

// The relative words of a board move, each optional, in this order.
struct CRelative {
    bool m_bRight = false, m_bLeft = false, m_bSideways = false, m_bBack = false, m_bForward = false,
         m_bStraight = false;
    bool Any() const { return m_bRight || m_bLeft || m_bSideways || m_bBack || m_bForward || m_bStraight; }
};

CRelative TakeRelative(std::string_view text, std::size_t& nPos)
{
    CRelative rel;
    rel.m_bRight = Take(text, nPos, "右");
    rel.m_bLeft = Take(text, nPos, "左");
    rel.m_bSideways = Take(text, nPos, "寄");
    rel.m_bBack = Take(text, nPos, "引");
    rel.m_bForward = Take(text, nPos, "上") || Take(text, nPos, "行");
    rel.m_bStraight = Take(text, nPos, "直");
    return rel;
}

// The pieces of the side, kind and promotion state that reach nTo and fit every word given.
std::vector<int> Candidates(const CBoard& board, int nKind, int bNari, int nTo, const CRelative& rel)
{
    const int side = board.m_nSide;
    const int destRow = PosRow(nTo);
    std::vector<int> found;
    for (int i = 0; i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        const CKoma& k = board.m_Koma[i];
        if (k.m_nOwner != side || k.m_nKind != nKind || k.m_bNari != bNari || !IsBoardSquare(k.m_nPos))
            continue;
        const int e = board.m_pKomaKiki[i][nTo];
        if (e == 0 || e >= KIKI_SLIDE + DIR_NUM)
            continue;
        const int row = PosRow(k.m_nPos);
        // 1 forwards, 0 sideways, -1 backwards for the mover.
        const int v = row == destRow ? 0 : ((side == 0) == (row > destRow) ? 1 : -1);
        if ((rel.m_bSideways && v != 0) || (rel.m_bBack && v >= 0) || (rel.m_bForward && v <= 0) ||
            (rel.m_bStraight && (v <= 0 || PosCol(k.m_nPos) != PosCol(nTo))))
            continue;
        found.push_back(i);
    }
    return found;
}

// The candidate farthest to the mover's right (bRight) or left; the first in piece order on a tie.
int Farthest(const CBoard& board, const std::vector<int>& candidates, bool bRight)
{
    // Larger columns are the first player's right and the second player's left.
    const bool bLarger = bRight == (board.m_nSide == 0);
    int best = candidates.front();
    for (int i : candidates) {
        const int col = PosCol(board.m_Koma[i].m_nPos), bestCol = PosCol(board.m_Koma[best].m_nPos);
        if (bLarger ? col > bestCol : col < bestCol)
            best = i;
    }
    return best;
}

bool TakeFromHand(CSST& sst, const CBoard& board, int nKind)
{
    const int side = board.m_nSide;
    if (side > 1 || nKind <= KIND_OU || nKind >= KIND_NUM)
        return false;
    const int n = board.m_nMochigomaNum[side][nKind];
    if (n == 0 || n > MOCHIGOMA_LIST_MAX)
        return false;
    sst.m_nSrcIndex = board.m_nMochigomaList[side][nKind][n - 1];
    sst.m_nSrcPos = 255;
    return true;
}

// The mover: from the hand after "打", else the one candidate the words leave, else (no candidate and
// no word) from the hand. Reads "成" and "不成" after the words.
bool ReadMover(std::string_view text, std::size_t& nPos, CSST& sst, const CBoard& board, int nKind, int bNari,
               int nTo)
{
    if (Take(text, nPos, "打"))
        return !bNari && TakeFromHand(sst, board, nKind);
    const CRelative rel = TakeRelative(text, nPos);
    if (Take(text, nPos, "成"))
        sst.m_bAfterNari = 1;
    else
        Take(text, nPos, "不成");
    const std::vector<int> candidates = Candidates(board, nKind, bNari, nTo, rel);
    if (candidates.empty())
        return !rel.Any() && !bNari && !sst.m_bAfterNari && TakeFromHand(sst, board, nKind);
    int nIndex = candidates.front();
    if (rel.m_bRight && rel.m_bLeft)
        return false;
    if (rel.m_bRight || rel.m_bLeft)
        nIndex = Farthest(board, candidates, rel.m_bRight);
    else if (candidates.size() > 1)
        return false;
    sst.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
    sst.m_nSrcPos = board.m_Koma[nIndex].m_nPos;
    return true;
}

}  // namespace

int ParseKi2Move(std::string_view text, CSST& sst, const CBoard& board, const CSST* pLast)
{
    sst = CSST{};
    std::size_t nPos = 0;
    int side = -1;
    if (Take(text, nPos, "▲"))
        side = 0;
    else if (Take(text, nPos, "△") || Take(text, nPos, "▽"))
        side = 1;
    if (side < 0)
        return 1;
    // A foul may be told under the mark of the side not to move ("△反則負け" with the first player to
    // move): it is held as the side to move's result.
    if (const int nStatus = TakeSpecialWord(text, nPos)) {
        const bool bFoul = nStatus == SST_FOUL_WIN || nStatus == SST_FOUL_LOSS;
        if (side != board.m_nSide && !bFoul)
            return 1;
        MakeSpecialEntry(sst, side, nStatus);
        sst = FoulOfSideToMove(sst, board.m_nSide);
        return OnlyBlanksLeft(text, nPos) ? 2 : 1;
    }
    if (side != board.m_nSide)
        return 1;
    int nTo = 0, nKind = 0, bNari = 0;
    if (!TakeDestination(text, nPos, pLast, nTo) || !TakePieceName(text, nPos, nKind, bNari) ||
        !ReadMover(text, nPos, sst, board, nKind, bNari, nTo) || !OnlyBlanksLeft(text, nPos)) {
        sst.Clear();
        return 1;
    }
    const CKoma& mover = board.m_Koma[sst.m_nSrcIndex];
    sst.m_nSrcKind = mover.m_nKind;
    sst.m_nSrcOwner = mover.m_nOwner;
    sst.m_bSrcNari = mover.m_bNari;
    sst.m_nAfterPos = static_cast<std::uint8_t>(nTo);
    sst.m_nGetIndex = 255;
    const int nTaken = board.Board[nTo];
    if (nTaken < board.m_nKomaNum) {
        sst.m_nGetIndex = static_cast<std::uint8_t>(nTaken);
        sst.m_nGetKind = board.m_Koma[nTaken].m_nKind;
        sst.m_bGetNari = board.m_Koma[nTaken].m_bNari;
    }
    if (!sst.IsValid(board)) {
        sst.Clear();
        return 1;
    }
    return 0;
}
