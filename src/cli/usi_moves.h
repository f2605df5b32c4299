// Small move helpers of the commands that play moves given in USI: legality against the generated legal
// moves, and the USI text of a move.
#pragma once
#include <string>

#include "board/board.h"
#include "board/movegen.h"

inline bool IsLegalMove(CBoard& board, const CSST& sst)
{
    CSST store[SST_LIST_MAX];
    CSSTBase legal(store, SST_LIST_MAX);
    GenLegalMoves(board, legal);
    return legal.Find(sst) >= 0;
}

inline std::string UsiText(const CSST& sst)
{
    std::string text;
    sst.GetUSI(text);
    return text;
}
