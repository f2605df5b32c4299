// The benchmark: one fixed middle-game position searched for one second on a single search thread in
// the calling thread. The node rate gives the one-thread score (thousands of nodes a second) and, with
// the thread factor table, the estimate for the configured number of search threads. The program's
// command, the kifu analysis header and tavrine-cli bench all run it from here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "board/board.h"
#include "search/search.h"
#include "tools/tool_search.h"

// The benchmark's display name, as the banners, the result line and the menu show it.
inline constexpr const char* BENCHMARK_NAME = "ベンチマーク";

// The estimate of the speed of n search threads against one, indexed by the thread count (entry 0 unused).
inline constexpr double kThreadFactor[SEARCH_THREAD_MAX + 1] = {1.0, 1.0, 1.6, 2.1, 2.5, 2.7, 2.9, 3.1, 3.3};

// The benchmark's middle-game position (BOD text), first player to move at ply 74.
extern const char* const kBenchPosition;
// Sets up the benchmark position; false when the text is not read.
bool InitBenchPosition(CBoard& board);

struct CBenchmarkScore {
    int m_nOneThread = 0;  // (rate + 500) / 1000
    int m_nThreads = 1;    // the thread count of the estimate (1..SEARCH_THREAD_MAX)
    int m_nEstimate = 0;   // trunc((rate * factor + 500) / 1000)
};

// The scores of a node rate for nThreads configured threads (held within 1..SEARCH_THREAD_MAX).
CBenchmarkScore BenchmarkScore(std::int64_t nNps, int nThreads);

struct CBenchmarkResult {
    int m_nScore = -1;       // the estimate for the configured threads; -1 when the search did not finish
    std::int64_t m_nNps = 0; // the raw node rate of the search
};

// Runs the benchmark and logs its banners and result line. nThreads is the configured thread count the
// estimate is for. The engine's two normal hash tables and evaluation cache are emptied first and the
// random book choice switched off (when the engine state exists); the search controller's thread count
// is restored afterwards. No other search may be running. fnEcho, when given, gets every logged line too.
CBenchmarkResult RunBenchmark(IToolSearch& search, int nThreads,
                              const std::function<void(const std::string&)>& fnEcho = {});
