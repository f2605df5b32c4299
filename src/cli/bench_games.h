// Middle-game positions from the engine's own games, for the benchmarks: positions that occur in play,
// the same ones on every run.
#pragma once
#include <vector>

#include "board/board.h"

// nPositions positions (plies 30 to 120 of the stored games, side to move not in check), spread evenly over
// the games and their plies, game by game; the set repeats when more are asked for than there are. Progress
// is computed with the engine's weights when g_pEngineData is set, so set up the engine first.
std::vector<CBoard> BenchGamePositions(int nPositions);
