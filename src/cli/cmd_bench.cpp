// tavrine-cli bench: the engine's benchmark. One fixed middle-game position is searched for one second
// with a single search thread in the calling thread; the node rate gives the one-thread score and, with
// the thread factor table, the estimate for the configured number of threads. --repeat N runs it N times
// and adds the median of the raw node rates. Last comes the node-count signature of a fixed-depth search of
// the same position, which any change to what the search computes moves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/bench_signature.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "cli/thread_factor.h"
#include "search/search_request.h"

namespace {

const char* const kBenchName = "ベンチマーク";

const std::string kRule = "=========================";  // 25

constexpr int kMaxRepeat = 1000;  // runs of a second each

// A line of the benchmark: into the log, and on the terminal (the log is silent by default).
void Log(const std::string& text)
{
    OutputLog(text, 0x000000, 0);
    std::string shown = text;
    std::erase(shown, '\r');
    std::fputs(shown.c_str(), stdout);
}

// One benchmark run; the estimate for the configured threads, or -1 when the search was stopped. The raw
// node rate goes to nNps.
int RunBenchmark(std::int64_t& nNps)
{
    nNps = 0;
    Log(std::string(kBenchName) + "開始\xe3\x80\x80" + kRule + "\r\n");
    CSearchRequest request;
    if (!InitBenchPosition(request.m_Board))
        return -1;
    request.m_nKind = SEARCH_NORMAL;
    request.m_dSeconds = 1.0;
    request.m_nThreads = 1;
    CEngineData& engine = *g_pEngineData;
    CSearch& search = *g_pSearch;
    // A search still running would have its tables cleared under it.
    search.Stop();
    engine.m_CacheNormal[0].Clear();
    engine.m_CacheNormal[1].Clear();
    engine.m_EvalTPT.Clear();
    engine.m_bRandomBook = 0;

    // The estimate is for the threads the settings give.
    const int nThreads = search.m_nMaxThreads;
    const CSearchResult result = CSearchDoor(search, nullptr).Run(request);
    const int nResult = result.m_nResult;
    if (nResult != RESULT_MOVE && nResult != RESULT_NO_MOVE && nResult != RESULT_ALL_LOSE) {
        Log(std::string(kBenchName) + " 停止\xe3\x80\x80" + kRule + "\r\n");
        return -1;
    }
    nNps = result.m_nNps;
    const std::int64_t r = result.m_nNps;
    const int s1 = static_cast<int>((r + 500) / 1000);
    const int n = std::clamp(nThreads, 1, static_cast<int>(SEARCH_THREAD_MAX));
    const int sn = static_cast<int>(std::trunc((static_cast<double>(r) * kThreadFactor[n] + 500.0) / 1000.0));
    char line[160];
    std::snprintf(line, sizeof(line), " 1スレッド:%d  %dスレッド:%d\r\n", s1, n, sn);
    Log("\r\n==========================================\r\n");
    Log(std::string("【") + kBenchName + "】" + line);
    Log("==========================================\r\n");
    return sn;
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
        std::int64_t nNps = 0;
        const int nScore = RunBenchmark(nNps);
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
