/*
 * Plays seeded random legal moves from the even game into b, reusing one move buffer and one undo
 * record.
 */
#include "board/random_positions.h"

#include "board/board.h"
#include "board/movegen.h"

bool RandomPlayout(std::mt19937& rng, int nPlies, CBoard& b)
{
    b.InitHirate();
    CSST buf[SST_LIST_MAX];
    CSSTBase list(buf, SST_LIST_MAX);
    CBoardUndo undo;
    for (int ply = 0; ply < nPlies; ply++) {
        GenLegalMoves(b, list);
        if (list.m_nSize == 0)
            return false;
        b.SaveUndo(undo);
        // The move index is the generator's output modulo the number of legal moves.
        b.Move(list[static_cast<int>(rng() % static_cast<unsigned>(list.m_nSize))], undo);
    }
    b.CalcProgress();
    return true;
}
