// The debug displays of a position: what the engine knows about it, written into the shared log. Each
// display asks the board, evaluation, book and search services in a fixed order; the services that print
// their own reports (the evaluation report, the position analysis, the parameter listings, the progress
// log) write between the lines made here, so everything goes through the one log in call order. Lines are
// colour 0x000000 at level 0 unless a display says otherwise. The board is restored after every move tried.
#pragma once
#include <string>

#include "board/board.h"
#include "board/sst.h"

class CBook;
class CFormTable;
class CShogiParamManager;

// What the board-information report reads besides the board.
struct CBoardInfoSources {
    const CBook* m_pBook = nullptr;            // the even-game book; null: no book line
    const CFormTable* m_pFormTable = nullptr;  // null: both formation values 0
    std::string m_strForm[2];                  // the formation names of the two sides
};

namespace debug_display {

// The side to move is in check: its king is on the board and the opponent attacks its square.
bool SideToMoveInCheck(const CBoard& board);

// The attack table of one side: the heading (colour 0x006400), the side's attack dump, then each of the
// side's pieces (in hand too) with its own attacks.
void ShowKiki(const CBoard& board, int side);

// The pieces of each side that the other side can take for free: flags[0] for the first player as taker.
void FindFreeCaptures(const CBoard& board, int flags[2]);
// The book-move line of the position ("定跡手：..."), empty when the book does not hold it with a move.
std::string BookMovesText(const CBook& book, const CBoard& board);
// The board-information report.
void ShowBoardInfo(CBoard& board, const CBoardInfoSources& sources);

// The two parameter sets with their names.
void ShowEvalParams(const CShogiParamManager& params);

// The side to move's moves: in check only those that leave the king unattacked. The list is cleared first.
void GenCandidateMoves(CBoard& board, CSSTBase& list);
// Every move's depth cost from its ordering value: 16 points a ply, a pass 45, at most 60 plus a
// twentieth of the excess, never above 255.
void SetCandidateDeductions(CSSTBase& list);
// The candidate table: ordering values (bSorted 0: with a quarter of the evaluation gain), highest first,
// with the detail of every value.
void ShowMoveCandidates(CBoard& board, int bSorted);
// The staged generator's moves at depths 1 to 16 (the phase recomputed and stored in the board).
void ShowMoveCandidatesByDepth(CBoard& board);
// The staged generator's moves of one node, grouped by generator phase.
void ShowMovesByPhase(CBoard& board);

}  // namespace debug_display
