// Questions about one move in a position: does it fit the position (IsValid, for every move from
// outside), does it give check (IsOute, cached in the record), is it a forbidden pawn-drop mate, does it
// answer a check usefully, and the list operations that test king safety and checks over a whole list.
#include "board/movegen.h"
#include "board/engine_values.h"

using namespace movegen;

namespace {

constexpr int kKingRing[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// For two board squares by their difference b - a (a row apart counts 17, so the difference names the row
// and column steps): the offset from a towards b when both lie on one file, rank or diagonal (else 0),
// and the direction index whose one-step offset it is (else -1).
constexpr int LINE_DIFF_MAX = 8 * BOARD_WIDTH + 8;
struct CLineTables {
    std::int8_t m_nStep[2 * LINE_DIFF_MAX + 1];
    std::int8_t m_nDir[2 * LINE_DIFF_MAX + 1];  // -1 when no direction has that offset
};
constexpr CLineTables MakeLineTables()
{
    CLineTables t{};
    for (int i = 0; i <= 2 * LINE_DIFF_MAX; i++)
        t.m_nDir[i] = -1;
    for (int dr = -8; dr <= 8; dr++) {
        for (int dc = -8; dc <= 8; dc++) {
            const bool bLine = !(dr == 0 && dc == 0) && (dr == 0 || dc == 0 || dr == dc || dr == -dc);
            t.m_nStep[dr * BOARD_WIDTH + dc + LINE_DIFF_MAX] =
                static_cast<std::int8_t>(bLine ? Sign(dr) * BOARD_WIDTH + Sign(dc) : 0);
        }
    }
    for (int d = 0; d < DIR_NUM; d++)
        t.m_nDir[g_nDirOffset[d] + LINE_DIFF_MAX] = static_cast<std::int8_t>(d);
    return t;
}
constexpr CLineTables kLine = MakeLineTables();

inline int BoardLineStep(int a, int b) { return kLine.m_nStep[b - a + LINE_DIFF_MAX]; }

// IsBoardSquare of every byte value, for the check test of each scored move.
struct COnBoardTable {
    bool m_bOn[256];
};
constexpr COnBoardTable MakeOnBoardTable()
{
    COnBoardTable t{};
    for (int pos = 0; pos < 256; pos++)
        t.m_bOn[pos] = IsBoardSquare(pos);
    return t;
}
constexpr COnBoardTable kOnBoard = MakeOnBoardTable();

// Walks from `from` in steps of `step` over empty squares (the square `vacated` counts as empty) and
// reports whether the first occupied square is `target`.
bool ReachesOver(const CBoard& b, int from, int step, int target, int vacated)
{
    int s = from + step;
    while (s != target && (b.BoardInfo[s] == SQ_EMPTY || s == vacated))
        s += step;
    return s == target;
}

// Some enemy slider attacks `pos` along the same line on which it attacks the king.
bool OnCheckLine(const CBoard& b, int side, int king, int pos)
{
    const int enemy = side ^ 1;
    const int n = b.m_pKiki[enemy][pos];
    for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
        const int idx = b.m_pKikiKomaList[enemy][pos][i];
        const std::uint8_t e = b.m_pKomaKiki[idx][pos];
        if (IsSlide(e) && b.m_pKomaKiki[idx][king] == e)
            return true;
    }
    return false;
}

}  // namespace

int CSST::IsValid(const CBoard& board)
{
    if (m_nStatus != SST_MOVE)
        return m_nStatus <= SST_FOUL_LOSS ? 1 : 0;
    const int side = board.m_nSide;
    if (side > 1 || m_nSrcOwner != side || m_nSrcIndex >= board.m_nKomaNum || m_nSrcKind >= KIND_NUM)
        return 0;
    if (!IsBoardSquare(m_nAfterPos))
        return 0;
    const int enemy = side ^ 1;
    const int to = m_nAfterPos;
    const int kind = m_nSrcKind;
    const CKoma& k = board.m_Koma[m_nSrcIndex];
    if (k.m_nKind != kind || k.m_nOwner != side || k.m_nPos != m_nSrcPos || k.m_bNari != m_bSrcNari)
        return 0;
    if (m_nGetIndex != NO_INDEX) {
        if (m_nGetIndex >= board.m_nKomaNum || board.Board[to] != m_nGetIndex)
            return 0;
        const CKoma& g = board.m_Koma[m_nGetIndex];
        if (g.m_nKind != m_nGetKind || g.m_bNari != m_bGetNari || g.m_nOwner != enemy)
            return 0;
    }

    if (m_nSrcPos == POS_HAND) {
        if (kind == KIND_OU || m_bSrcNari || m_bAfterNari || board.BoardInfo[to] != SQ_EMPTY)
            return 0;
        if (IsDeadSquare(side, kind, to) || (kind == KIND_FU && board.m_bFu[side][PosCol(to)]))
            return 0;
        const int nHand = board.m_nMochigomaNum[side][kind];
        if (nHand == 0 || nHand > MOCHIGOMA_LIST_MAX)
            return 0;
        if (!IsKingSafeAfter(board, *this))
            return 0;
        // A drop takes the last hand entry of its kind: making it with another index would leave the
        // hand list pointing at the dropped piece.
        const int nDropIndex = board.m_nMochigomaList[side][kind][nHand - 1];
        // A pawn dropped defended in front of the enemy king may be a forbidden mate; that test makes and
        // unmakes moves, so it runs on a copy (rarely needed: the square must be right in front of it).
        const int eking = KingPos(board, enemy);
        if (kind == KIND_FU && eking >= 0 && eking == to + Offset(side, 1) && board.m_pKiki[side][to] != 0) {
            CBoard copy = board;
            CSST drop = *this;
            drop.m_nSrcIndex = static_cast<std::uint8_t>(nDropIndex);
            if (drop.IsUchiFuZume(copy))
                return 0;
        }
        m_nSrcIndex = static_cast<std::uint8_t>(nDropIndex);
        return 1;
    }

    if (!IsBoardSquare(m_nSrcPos) || !IsDirect(board.m_pKomaKiki[m_nSrcIndex][to]) || IsOwnPiece(board, side, to))
        return 0;
    if (kind == KIND_OU && board.m_pKiki[enemy][to] != 0)
        return 0;
    if (m_bAfterNari) {
        if (m_bSrcNari || kind == KIND_OU || kind == KIND_KIN || (!InZone(side, m_nSrcPos) && !InZone(side, to)))
            return 0;
    } else if (!m_bSrcNari && IsDeadSquare(side, kind, to)) {
        return 0;
    }
    // A king is never captured: a position where that is possible is already lost.
    if (board.Board[to] < SQ_EMPTY && (board.BoardInfo[to] & 7) == KIND_OU)
        return 0;
    if (!IsKingSafeAfter(board, *this))
        return 0;
    if (m_nGetIndex == NO_INDEX && board.Board[to] < SQ_EMPTY) {
        const std::uint8_t code = board.BoardInfo[to];
        m_nGetIndex = board.Board[to];
        m_nGetKind = code & 7;
        m_bGetNari = (code >> 3) & 1;
    }
    return 1;
}

int CSST::IsOute(CBoard& board, int* pDiscovered)
{
    if (pDiscovered)
        *pDiscovered = 0;
    switch (m_nOute) {
    case OUTE_DIRECT:
        return 1;
    case OUTE_DISCOVERED:
        if (pDiscovered)
            *pDiscovered = 1;
        return 1;
    case OUTE_NONE:
        return 0;
    default:
        break;
    }
    const int side = m_nSrcOwner;
    const int eking = side <= 1 ? KingPos(board, side ^ 1) : -1;
    if (m_nStatus != SST_MOVE || eking < 0 || !kOnBoard.m_bOn[m_nAfterPos] || m_nSrcKind >= KIND_NUM ||
        (m_nSrcPos != POS_HAND && !kOnBoard.m_bOn[m_nSrcPos])) {
        m_nOute = OUTE_NONE;
        return 0;
    }
    const int to = m_nAfterPos;
    const int from = m_nSrcPos == POS_HAND ? -1 : m_nSrcPos;
    const int code = m_nSrcKind | ((m_bSrcNari || m_bAfterNari) ? 8 : 0);
    const int f = side ? to - eking : eking - to;

    // A check by the moving piece itself: one step (a knight's jump included), or a slide. No two
    // directions share an offset, so the difference names the one direction to test.
    if (m_nSrcKind != KIND_OU) {
        const int d = kLine.m_nDir[f + LINE_DIFF_MAX];
        if (d >= 0 && g_nMoveType[code][d] != MOVE_NONE && !(code == KIND_FU && IsUchiFuZume(board))) {
            m_nOute = OUTE_DIRECT;
            return 1;
        }
        const int step = BoardLineStep(to, eking);
        if (step != 0) {
            const bool bOrthogonal = step == 1 || step == -1 || step == 17 || step == -17;
            const bool bRook = (code == KIND_HI || code == (KIND_HI | 8)) && bOrthogonal;
            const bool bBishop = (code == KIND_KAKU || code == (KIND_KAKU | 8)) && !bOrthogonal;
            const bool bLance = code == KIND_KYO && step == Offset(side, 1);
            if ((bRook || bBishop || bLance) && ReachesOver(board, to, step, eking, from)) {
                m_nOute = OUTE_DIRECT;
                return 1;
            }
        }
    }

    // A discovered check: an own slider attacking the from-square whose line runs on to the king.
    const int fromLine = from >= 0 ? BoardLineStep(from, eking) : 0;
    if (fromLine != 0) {
        const int n = board.m_pKiki[side][from];
        for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
            const int idx = board.m_pKikiKomaList[side][from][i];
            const std::uint8_t e = board.m_pKomaKiki[idx][from];
            if (!IsSlide(e) || board.m_pKomaKiki[idx][to] == e)
                continue;
            const int o = Offset(side, e - KIKI_SLIDE);
            if (fromLine != o)
                continue;
            int s = from + o;
            while (s != to && board.BoardInfo[s] == SQ_EMPTY)
                s += o;
            if (s == eking) {
                if (pDiscovered)
                    *pDiscovered = 1;
                m_nOute = OUTE_DISCOVERED;
                return 1;
            }
        }
    }
    m_nOute = OUTE_NONE;
    return 0;
}

int CSST::IsUchiFuZume(CBoard& board)
{
    if (m_nStatus != SST_MOVE || m_nSrcOwner > 1 || m_nSrcPos != POS_HAND || m_nSrcKind != KIND_FU)
        return 0;
    if (!IsBoardSquare(m_nAfterPos))
        return 0;
    const int side = m_nSrcOwner;
    const int enemy = side ^ 1;
    const int to = m_nAfterPos;
    // Undefended, the king simply takes the pawn.
    if (board.m_pKiki[side][to] == 0 || board.BoardInfo[to] != SQ_EMPTY)
        return 0;
    const int eking = KingPos(board, enemy);
    if (eking < 0 || eking != to + Offset(side, 1))
        return 0;
    for (int o : kKingRing) {
        const int s = eking + o;
        const std::uint8_t c = board.BoardInfo[s];
        if (c == SQ_WALL || (c < SQ_EMPTY && (c >> 4) == enemy) || board.m_pKiki[side][s] != 0)
            continue;
        return 0;
    }
    // The test plays the drop: it must name a pawn in the dropper's hand.
    const CKoma* pPawn = m_nSrcIndex < board.m_nKomaNum ? &board.m_Koma[m_nSrcIndex] : nullptr;
    if (pPawn == nullptr || pPawn->m_nPos != POS_HAND || pPawn->m_nOwner != side || pPawn->m_nKind != KIND_FU)
        return 0;
    return IsNoEvasion(board);
}

int CSST::IsNoEvasion(CBoard& board)
{
    if (m_nStatus != SST_MOVE || m_nSrcOwner > 1 || m_nSrcIndex >= board.m_nKomaNum)
        return 0;
    const int side = m_nSrcOwner;
    const std::uint8_t nSavedSide = board.m_nSide;
    board.m_nSide = static_cast<std::uint8_t>(side);
    CBoardUndo undo;
    board.SaveUndo(undo);
    int bNoEvasion = 0;
    if (board.Move(*this, undo) == 0 && !board.IsOute(side ^ 1)) {
        CSST buf[SST_LIST_MAX];
        CSSTBase evasions(buf, SST_LIST_MAX);
        evasions.GenEvasions(board, side ^ 1, 0);
        bNoEvasion = evasions.m_nSize == 0;
    }
    board.UnMove(undo, *this);
    board.m_nSide = nSavedSide;
    return bNoEvasion;
}

int CSST::IsLineEvasion(CBoard& board)
{
    const int side = m_nSrcOwner;
    if (side > 1 || !IsBoardSquare(m_nAfterPos))
        return 0;
    const int king = KingPos(board, side);
    if (king < 0)
        return 1;
    const int enemy = side ^ 1;
    const int to = m_nAfterPos;
    if (m_nSrcPos == POS_HAND)
        return board.m_pKiki[side][to] != 0 && OnCheckLine(board, side, king, to);
    if (m_nSrcKind == KIND_OU)
        return !StaysOnCheckLine(board, side, king, to);
    if (m_nGetIndex != NO_INDEX)
        return m_nGetIndex < board.m_nKomaNum && IsDirect(board.m_pKomaKiki[m_nGetIndex][king]);
    return board.m_pKiki[enemy][to] != 0 && board.m_pKiki[side][to] >= 2 && OnCheckLine(board, side, king, to);
}

int CSST::IsRookBackedPawnDrop(const CBoard& board) const
{
    if (m_nStatus != SST_MOVE || m_nSrcOwner > 1 || m_nSrcPos != POS_HAND || m_nSrcKind != KIND_FU ||
        !IsBoardSquare(m_nAfterPos))
        return 0;
    const int side = m_nSrcOwner;
    const int to = m_nAfterPos;
    if (board.m_pKiki[side ^ 1][to] != 1)
        return 0;
    const int n = board.m_pKiki[side][to];
    for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
        const int idx = board.m_pKikiKomaList[side][to][i];
        const std::uint8_t e = board.m_pKomaKiki[idx][to];
        if (board.m_Koma[idx].m_nKind == KIND_HI && (e == KIKI_SLIDE + 1 || e == KIKI_XRAY + 1))
            return 1;
    }
    return 0;
}

int CSST::IsDeclinedPromotion() const
{
    if (m_nStatus != SST_MOVE || m_nSrcOwner > 1 || m_nSrcPos == POS_HAND || m_bSrcNari || m_bAfterNari)
        return 0;
    if (m_nSrcKind != KIND_HI && m_nSrcKind != KIND_KAKU && m_nSrcKind != KIND_FU)
        return 0;
    return InZone(m_nSrcOwner, m_nAfterPos);
}

int CSST::IsSafeQuietMove() const
{
    if (g_pEngineValues == nullptr || m_nStatus != SST_MOVE || m_nSrcOwner > 1 || m_nSrcPos == POS_HAND ||
        m_nGetIndex != NO_INDEX || !IsBoardSquare(m_nAfterPos))
        return 0;
    return g_pEngineValues->m_Board.m_pKiki[m_nSrcOwner ^ 1][m_nAfterPos] == 0;
}

int CSST::IsLooseCheck()
{
    if (g_pEngineValues == nullptr || m_nStatus != SST_MOVE || m_nSrcOwner > 1 || m_nGetIndex != NO_INDEX ||
        !IsBoardSquare(m_nAfterPos))
        return 0;
    CBoard& root = g_pEngineValues->m_Board;
    const int side = m_nSrcOwner;
    if (root.m_pKiki[side ^ 1][m_nAfterPos] == 0)
        return 0;
    // Other defenders: none at all for a drop; none besides the moving piece for a board move.
    const int nOwn = root.m_pKiki[side][m_nAfterPos];
    if (m_nSrcPos == POS_HAND ? nOwn != 0 : nOwn > 1)
        return 0;
    // Checked last: with the square undefended a pawn drop cannot be a pawn-drop mate, so the check test
    // makes no move on the root position that the search threads share.
    return IsOute(root);
}

void CSSTBase::MarkLegal(CBoard& board, int bOnlySuspects)
{
    const int side = board.m_nSide & 1;
    const int enemy = side ^ 1;
    CBoardUndo undo;
    for (int i = 0; i < m_nSize; i++) {
        CSST& m = m_pSST[i];
        // Only a drop (which must stop a check) or a piece on a real enemy slide can expose the king.
        if (!m.IsMove() || m.m_nStatus != SST_MOVE ||
            (bOnlySuspects && m.m_nSrcPos < BOARD_SIZE && board.m_pTobiKiki[enemy][m.m_nSrcPos] == 0)) {
            m.m_nScore = 1;
            continue;
        }
        board.SaveUndo(undo);
        board.Move(m, undo);
        m.m_nScore = board.IsOute(enemy) ? 0 : 1;
        board.UnMove(undo, m);
    }
}

void CSSTBase::MarkChecks(CBoard& board)
{
    for (int i = 0; i < m_nSize; i++)
        m_pSST[i].m_nScore = static_cast<std::int16_t>(m_pSST[i].IsOute(board) ? 1 : 0);
}
