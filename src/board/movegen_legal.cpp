// The static king-safety test, the exact legal-move generator and the move-path counter (perft).
#include "board/movegen.h"

using namespace movegen;

namespace {

// The square after `from` on the line towards `to` in steps of o lies strictly before `to`.
bool Between(int from, int to, int o, int pos)
{
    for (int s = from + o; s != to; s += o) {
        if (s == pos)
            return true;
        if (s < 0 || s >= BOARD_SIZE)
            break;
    }
    return false;
}

}  // namespace

int movegen::IsKingSafeAfter(const CBoard& b, const CSST& m)
{
    const int side = m.m_nSrcOwner & 1;
    const int enemy = side ^ 1;
    const int king = KingPos(b, side);
    if (king < 0)
        return 1;
    const int to = m.m_nAfterPos;
    const bool bDrop = m.m_nSrcPos == POS_HAND;

    if (!bDrop && m.m_nSrcKind == KIND_OU) {
        return b.m_pKiki[enemy][to] == 0 && !StaysOnCheckLine(b, side, king, to);
    }

    // In check: the move must take the only checker or, against a slide, stand on its line.
    if (b.m_pKiki[enemy][king] != 0) {
        const int checker = SingleChecker(b, side, king);
        if (checker < 0)
            return 0;
        if (to != b.m_Koma[checker].m_nPos) {
            const std::uint8_t e = b.m_pKomaKiki[checker][king];
            if (!IsSlide(e) || b.m_pKomaKiki[checker][to] != e)
                return 0;
        }
    }

    // A piece on a real enemy slide that runs on to the own king must stay on that line.
    if (!bDrop && b.m_pTobiKiki[enemy][m.m_nSrcPos] != 0) {
        const int from = m.m_nSrcPos;
        const int n = b.m_pKiki[enemy][from];
        for (int i = 0; i < n && i < KIKI_LIST_MAX; i++) {
            const int idx = b.m_pKikiKomaList[enemy][from][i];
            const std::uint8_t e = b.m_pKomaKiki[idx][from];
            if (!IsSlide(e))
                continue;
            const int o = Offset(enemy, e - KIKI_SLIDE);
            int s = from + o;
            while (b.BoardInfo[s] == SQ_EMPTY)
                s += o;
            if (s != king)
                continue;
            if (to != b.m_Koma[idx].m_nPos && b.m_pKomaKiki[idx][to] != e && !Between(from, king, o, to))
                return 0;
        }
    }
    return 1;
}

void GenLegalMoves(CBoard& board, CSSTBase& list)
{
    const int side = board.m_nSide & 1;
    const int enemy = side ^ 1;
    if (!InCheck(board, side)) {
        list.GenAll(board, side, 0, 0);
        // Drops and king moves are safe here; only a piece on a real enemy slide may be pinned.
        int n = 0;
        for (int i = 0; i < list.m_nSize; i++) {
            const CSST& m = list.m_pSST[i];
            if (m.m_nSrcPos != POS_HAND && m.m_nSrcKind != KIND_OU && board.m_pTobiKiki[enemy][m.m_nSrcPos] != 0 &&
                !IsKingSafeAfter(board, m))
                continue;
            list.m_pSST[n++] = m;
        }
        list.m_nSize = n;
        return;
    }

    list.GenEvasions(board, side, 1);
    // The evasion generators prefer promotion: add the plain moves they leave out where those are legal
    // (rook and bishop in the zone, a lance onto the second last row, a pawn onto rows 2-3 of the zone).
    const int nGenerated = list.m_nSize;
    for (int i = 0; i < nGenerated; i++) {
        CSST m = list.m_pSST[i];
        if (!m.m_bAfterNari)
            continue;
        const int r = RowFromFar(side, m.m_nAfterPos);
        const bool bPlainLeftOut = m.m_nSrcKind == KIND_HI || m.m_nSrcKind == KIND_KAKU ||
                                   (m.m_nSrcKind == KIND_KYO && r == 1) || (m.m_nSrcKind == KIND_FU && r >= 1);
        if (bPlainLeftOut) {
            m.m_bAfterNari = 0;
            list.Add(m);
        }
    }
    // Interposed drops skip the pawn-drop-mate test.
    int n = 0;
    for (int i = 0; i < list.m_nSize; i++) {
        CSST m = list.m_pSST[i];
        if (m.m_nSrcPos == POS_HAND && m.m_nSrcKind == KIND_FU && m.IsUchiFuZume(board))
            continue;
        list.m_pSST[n++] = m;
    }
    list.m_nSize = n;
}

namespace {

std::uint64_t PerftInner(CBoard& board, int nDepth)
{
    CSST buf[SST_LIST_MAX];
    CSSTBase list(buf, SST_LIST_MAX);
    GenLegalMoves(board, list);
    if (nDepth <= 1)
        return static_cast<std::uint64_t>(list.m_nSize);
    CBoardUndo undo;
    std::uint64_t total = 0;
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& m = list.m_pSST[i];
        board.SaveUndo(undo);
        board.Move(m, undo);
        total += PerftInner(board, nDepth - 1);
        board.UnMove(undo, m);
    }
    return total;
}

}  // namespace

std::uint64_t Perft(CBoard& board, int nDepth)
{
    return nDepth <= 0 ? 1 : PerftInner(board, nDepth);
}
