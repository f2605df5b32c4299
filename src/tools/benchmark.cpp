/*
 * Sets up the fixed benchmark position, runs one timed search on it through the given search
 * interface and turns the node rate into scores. RunBenchmark first logs a start banner. It builds
 * a one-second, one-thread request, empties the measure tables and switches off the random book
 * flag. It then runs the search, puts back the controller's thread count, and logs either a stop
 * banner or the score block. BenchmarkScore does only the arithmetic, so the score line can be
 * computed without a search.
 */
#include "tools/benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "search/engine_data.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "tools/measure.h"

const char* const kBenchPosition =
    "後手の持駒：\r\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n"
    "+---------------------------+\r\n"
    "| ・ ・v歩v金 ・ ・ ・v桂v香|一\r\n"
    "| ・ 龍 ・ ・ ・v角v金v玉 ・|二\r\n"
    "|v歩 ・ と ・ ・v歩v銀v歩v歩|三\r\n"
    "| ・v歩 ・ ・ ・v銀v歩 ・ ・|四\r\n"
    "| ・v桂 ・ 歩 ・v香 ・ 桂 ・|五\r\n"
    "| ・ 銀 ・ ・ 歩 銀 歩 歩 ・|六\r\n"
    "| 歩 歩 桂 金 角 歩 ・ ・ 歩|七\r\n"
    "| ・ 王 金 ・v龍 ・ ・ ・ ・|八\r\n"
    "| 香 ・ 歩 ・ ・ ・ ・ ・ ・|九\r\n"
    "+---------------------------+\r\n"
    "先手の持駒：香　歩　\r\n"
    "手数＝74 まで";

namespace {

const std::string kRule = "=========================";  // 25
const std::string kLongRule = "==========================================";

}  // namespace

bool InitBenchPosition(CBoard& board)
{
    // The board is reset first, so nothing from an earlier position survives into Init.
    board = CBoard{};
    return board.Init(kBenchPosition) != 0;
}

CBenchmarkScore BenchmarkScore(std::int64_t nNps, int nThreads)
{
    CBenchmarkScore score;
    score.m_nThreads = std::clamp(nThreads, 1, static_cast<int>(SEARCH_THREAD_MAX));
    // Rounds to the nearest thousand: 1,234,567 nodes a second gives 1,235.
    score.m_nOneThread = static_cast<int>((nNps + 500) / 1000);
    // For 4 threads, 1,234,567 × 2.5 = 3,086,417.5; adding 500 and dividing by 1,000 gives
    // 3,086.9175, truncated to 3,086.
    score.m_nEstimate = static_cast<int>(
        std::trunc((static_cast<double>(nNps) * kThreadFactor[score.m_nThreads] + 500.0) / 1000.0));
    return score;
}

CBenchmarkResult RunBenchmark(IToolSearch& search, int nThreads, const std::function<void(const std::string&)>& fnEcho)
{
    const auto log = [&fnEcho](const std::string& text) {
        OutputLog(text, 0x000000, 0);
        if (fnEcho)
            fnEcho(text);
    };
    CBenchmarkResult result;
    log(std::string(BENCHMARK_NAME) + "開始\xe3\x80\x80" + kRule + "\r\n");
    CSearchRequest request;
    if (!InitBenchPosition(request.m_Board))
        return result;
    request.m_nKind = SEARCH_NORMAL;
    request.m_nLevel = LEVEL_SECONDS;
    request.m_dSeconds = 1.0;
    request.m_nThreads = 1;
    ClearMeasureTables();
    if (g_pEngineData != nullptr)
        g_pEngineData->m_bRandomBook = 0;

    // The search runs on one thread; the controller goes back to the count it had.
    const int nSavedThreads = g_pSearch != nullptr ? g_pSearch->m_nThreads : 0;
    const CSearchResult found = search.Run(request);
    if (g_pSearch != nullptr)
        g_pSearch->m_nThreads = nSavedThreads;

    const int nResult = found.m_nResult;
    // Any other result leaves m_nScore at -1 and m_nNps at 0.
    if (nResult != RESULT_MOVE && nResult != RESULT_NO_MOVE && nResult != RESULT_ALL_LOSE) {
        log(std::string(BENCHMARK_NAME) + " 停止\xe3\x80\x80" + kRule + "\r\n");
        return result;
    }
    result.m_nNps = found.m_nNps;
    const CBenchmarkScore score = BenchmarkScore(found.m_nNps, nThreads);
    char line[160];
    std::snprintf(line, sizeof(line), " 1スレッド:%d  %dスレッド:%d\r\n", score.m_nOneThread, score.m_nThreads,
                  score.m_nEstimate);
    log("\r\n" + kLongRule + "\r\n");
    log(std::string("【") + BENCHMARK_NAME + "】" + line);
    log(kLongRule + "\r\n");
    result.m_nScore = score.m_nEstimate;
    return result;
}
