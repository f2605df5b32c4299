// tavrine-cli threadbench: how much the additional search threads gain. Twenty middle-game positions from
// the engine's own games are searched to a fixed depth (a level without a time limit) with 1, 2, 4 and 8
// threads, no more than the cores this process may use. Every search starts from empty tables, as a
// fresh program would; the time of a round is the sum over the positions. Each thread count is run once
// per round, the counts taking turns, and the medians of the rounds give the speed-ups, printed beside the
// factor table the benchmark's estimate uses.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/bench_games.h"
#include "cli/bench_signature.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "tools/benchmark.h"
#include "platform/system_info.h"
#include "search/search_request.h"

namespace {

constexpr int kPositions = 20;
constexpr int kMaxRounds = 1000;

struct CRun {
    double dSeconds = 0;
    double dNodes = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "1,2,4": the thread counts, each 1..8; empty on a bad list.
std::vector<int> ParseThreadList(const std::string& text)
{
    std::vector<int> counts;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int n = 0;
        if (!ParseWholeNumber(item, 1, SEARCH_THREAD_MAX, n))
            return {};
        if (std::find(counts.begin(), counts.end(), n) == counts.end())
            counts.push_back(n);
    }
    std::sort(counts.begin(), counts.end());
    return counts;
}

// One search of a position with nThreads threads, from empty tables; false when it did not end normally.
bool SearchOnce(const CBoard& board, int nThreads, int nLevel, CRun& run)
{
    ClearEngineTables();
    CSearchRequest request;
    request.m_Board = board;
    request.m_nLevel = nLevel;
    request.m_nThreads = nThreads;
    const auto start = std::chrono::steady_clock::now();
    const CSearchResult result = CSearchDoor(*g_pSearch, nullptr).Run(request);
    run.dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.dNodes += static_cast<double>(result.m_nNodes);
    const int nResult = result.m_nResult;
    return nResult == RESULT_MOVE || nResult == RESULT_NO_MOVE || nResult == RESULT_ALL_LOSE;
}

int Usage()
{
    std::fprintf(stderr, "threadbench: usage: threadbench [--rounds N] [--threads 1,2,4,8] [--level N]\n");
    return 2;
}

int RunThreadBench(const std::vector<std::string>& args)
{
    int nRounds = 3;
    int nLevel = LEVEL_BASE;
    std::vector<int> counts = {1, 2, 4, 8};
    for (std::size_t i = 0; i < args.size(); i++) {
        const bool bHasValue = i + 1 < args.size();
        bool bOk = bHasValue;
        if (args[i] == "--rounds" && bHasValue)
            bOk = ReadWholeNumberArg("threadbench", "--rounds", args[++i], 1, kMaxRounds, nRounds);
        else if (args[i] == "--threads" && bHasValue)
            counts = ParseThreadList(args[++i]);
        else if (args[i] == "--level" && bHasValue)
            bOk = ReadWholeNumberArg("threadbench", "--level", args[++i], LEVEL_MIN, LEVEL_NUM - 1, nLevel);
        else
            bOk = false;
        if (!bOk)
            return Usage();
    }
    if (counts.empty())
        return Usage();
    const int nCores = GetSystemFacts().nLogicalProcessors;
    std::erase_if(counts, [&](int n) { return n > 1 && n > nCores; });
    if (counts.front() != 1)
        counts.insert(counts.begin(), 1);  // the speed-ups are against one thread

    CCliEngineSession session(counts.back(), 0);
    const std::vector<CBoard> positions = BenchGamePositions(kPositions);
    std::printf("threadbench: %d positions at level %d, %d rounds, %d cores\n", kPositions, nLevel, nRounds, nCores);
    std::vector<std::vector<CRun>> runs(counts.size());
    for (int r = 0; r < nRounds; r++) {
        for (std::size_t c = 0; c < counts.size(); c++) {
            CRun run;
            for (const CBoard& board : positions) {
                if (!SearchOnce(board, counts[c], nLevel, run)) {
                    std::fprintf(stderr, "threadbench: a search did not end normally\n");
                    return 1;
                }
            }
            runs[c].push_back(run);
            std::printf("round %d, %d thread%s: %.2f s, %.0f nodes, %.0f nodes/s\n", r + 1, counts[c],
                        counts[c] == 1 ? "" : "s", run.dSeconds, run.dNodes, run.dNodes / run.dSeconds);
            std::fflush(stdout);
        }
    }
    auto median = [&](std::size_t c, double CRun::*field) {
        std::vector<double> values;
        for (const CRun& run : runs[c])
            values.push_back(run.*field);
        return Median(values);
    };
    const double dOneSeconds = median(0, &CRun::dSeconds);
    const double dOneNodes = median(0, &CRun::dNodes);
    for (std::size_t c = 0; c < counts.size(); c++) {
        const double dSeconds = median(c, &CRun::dSeconds);
        const double dNodes = median(c, &CRun::dNodes);
        std::printf("%d thread%s: median %.2f s, speed-up %.2f (table %.1f), nodes x%.2f, nodes/s x%.2f\n",
                    counts[c], counts[c] == 1 ? "" : "s", dSeconds, dOneSeconds / dSeconds,
                    kThreadFactor[counts[c]], dNodes / dOneNodes, (dNodes / dSeconds) / (dOneNodes / dOneSeconds));
    }
    return 0;
}

const CliCommandRegistrar s_registrar(
    {"threadbench",
     "[--rounds N] [--threads 1,2,4,8] [--level N]: time to a fixed depth over 20 middle-game positions by thread "
     "count, and the speed-ups",
     RunThreadBench});

}  // namespace
