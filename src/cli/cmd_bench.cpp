// tavrine-cli bench: the engine's benchmark. One fixed middle-game position is searched for one second
// with a single search thread in the calling thread; the node rate gives the one-thread score and, with
// the thread factor table, the estimate for the configured number of threads. --repeat N runs it N times
// and adds the median of the raw node rates. Last comes the node-count signature of a fixed-depth search of
// the same position, which any change to what the search computes moves.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/bench_signature.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "search/search_request.h"
#include "tools/benchmark.h"

namespace {

constexpr int kMaxRepeat = 1000;  // runs of a second each

// The benchmark's lines go on the terminal as well as into the log (the log is silent by default).
void Echo(const std::string& text)
{
    std::string shown = text;
    std::erase(shown, '\r');
    std::fputs(shown.c_str(), stdout);
}

int RunBench(const std::vector<std::string>& args)
{
    int nRepeat = 1;
    int nThreads = 0;
    bool bOk = true;
    for (std::size_t i = 0; i < args.size() && bOk; i++) {
        if (args[i] == "--repeat" && i + 1 < args.size())
            bOk = ReadWholeNumberArg("bench", "--repeat", args[++i], 1, kMaxRepeat, nRepeat);
        else if (args[i] == "--threads" && i + 1 < args.size())
            bOk = ReadWholeNumberArg("bench", "--threads", args[++i], 0, SEARCH_THREAD_MAX, nThreads);
        else
            bOk = false;
    }
    if (!bOk) {
        std::fprintf(stderr, "bench: usage: bench [--repeat N] [--threads N (the configured count)]\n");
        return 2;
    }
    CCliEngineSession session(nThreads, 0);
    std::vector<std::int64_t> rates;
    int nExit = 0;
    for (int i = 0; i < nRepeat; i++) {
        // A search still running would have its tables cleared under it.
        g_pSearch->Stop();
        CSearchDoor door(*g_pSearch, nullptr);
        CDoorToolSearch toolSearch(door);
        const CBenchmarkResult bench = RunBenchmark(toolSearch, g_pSearch->m_nMaxThreads, Echo);
        const std::int64_t nNps = bench.m_nNps;
        const int nScore = bench.m_nScore;
        std::printf("run %d: %lld nodes/s (score %d)\n", i + 1, static_cast<long long>(nNps), nScore);
        if (nScore < 0)
            nExit = 1;
        else
            rates.push_back(nNps);
    }
    if (nRepeat > 1 && !rates.empty()) {
        std::sort(rates.begin(), rates.end());
        const std::size_t m = rates.size();
        const double median = m % 2 ? static_cast<double>(rates[m / 2])
                                    : (static_cast<double>(rates[m / 2 - 1]) + static_cast<double>(rates[m / 2])) / 2;
        std::printf("median of %zu runs: %.0f nodes/s\n", m, median);
    }
    // After the timed runs, so that their figures stay those of a search on the tables as they are.
    const std::int64_t nSignature = BenchSignature();
    std::printf("signature: %lld nodes (level %d, one thread, empty tables)\n", static_cast<long long>(nSignature),
                static_cast<int>(LEVEL_BASE));
    if (nSignature < 0)
        nExit = 1;
    return nExit;
}

const CliCommandRegistrar s_registrar(
    {"bench", "[--repeat N] [--threads N]: the benchmark position, one thread for 1.0 s; scores and raw nodes/s, "
     "and the node-count signature of a fixed-depth search",
     RunBench});

}  // namespace
