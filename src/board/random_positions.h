// Seeded random positions for benchmarks and tests: legal random playouts from the even game, so the same
// generator state always gives the same position.
#pragma once
#include <random>

class CBoard;

// Sets b to the even game and plays nPlies moves, each drawn by rng from the legal moves; progress is
// computed at the end. False when the game ended on the way.
bool RandomPlayout(std::mt19937& rng, int nPlies, CBoard& b);
