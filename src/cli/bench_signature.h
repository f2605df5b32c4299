// The benchmark position, empty tables, and the node-count signature: the nodes of a fixed-depth search of
// that position on one thread from empty tables. The count changes with any change to what the search
// computes, so the benchmark prints it and a test holds it to the recorded figure.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "tools/benchmark.h"

// The figure the signature had when it was last changed on purpose (default settings: HASH_SIZE 40).
inline constexpr std::int64_t kBenchSignatureNodes = 507883;

// Empties every table, the evaluation cache and the move statistics: the next search runs as in a program
// just started. No search may be running.
void ClearEngineTables();

// The signature: a synchronous search of the benchmark position at LEVEL_BASE (six iterations, no time
// limit), normal search only, one thread, with every table, the evaluation cache and the move statistics
// emptied first. The nodes of the root record (normal and mate nodes); -1 when the search ends without a
// result. Needs the engine state and the search controller.
std::int64_t BenchSignature();
