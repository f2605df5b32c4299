// The benchmark: its arithmetic (one-thread score, the estimate with the thread factor), the search it
// asks for and its log lines over a scripted search, the stopped case, and with the real engine that the
// controller's thread count and the tables are as the benchmark leaves them.
#include <gtest/gtest.h>

#include <filesystem>

#include "../eval/log_capture.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/search_request.h"
#include "tools/benchmark.h"

TEST(Benchmark, ScoresFromTheRateAndTheThreadCount)
{
    const struct {
        long long nNps;
        int nThreads;
        int nOne, nShownThreads, nEstimate;
    } rows[] = {
        {1234567, 4, 1235, 4, 3086},  // trunc((1,234,567 * 2.5 + 500) / 1000)
        {1234567, 1, 1235, 1, 1235},  // one thread: both the same
        {499, 1, 0, 1, 0},
        {500, 1, 1, 1, 1},
        {1000000, 8, 1000, 8, 3300},
        {1000000, 2, 1000, 2, 1600},
        {1000000, 0, 1000, 1, 1000},  // outside the table: held to it
        {1000000, 9, 1000, 8, 3300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nNps);
        const CBenchmarkScore score = BenchmarkScore(row.nNps, row.nThreads);
        EXPECT_EQ(score.m_nOneThread, row.nOne);
        EXPECT_EQ(score.m_nThreads, row.nShownThreads);
        EXPECT_EQ(score.m_nEstimate, row.nEstimate);
    }
}

namespace {

class CRateSearch : public IToolSearch {
public:
    CSearchResult Run(const CSearchRequest& request) override
    {
        m_Requests.push_back(request);
        CSearchResult result;
        result.m_nResult = m_nResult;
        result.m_nNps = 1234567;
        return result;
    }
    void Stop() override {}
    int m_nResult = RESULT_MOVE;
    std::vector<CSearchRequest> m_Requests;
};

}  // namespace

TEST(Benchmark, SearchesTheFixedPositionForOneSecondOnOneThread)
{
    InitHashKeyTable();
    CLogCapture log;
    CRateSearch search;
    std::string echoed;
    const CBenchmarkResult result = RunBenchmark(search, 4, [&echoed](const std::string& t) { echoed += t; });
    EXPECT_EQ(result.m_nScore, 3086);
    EXPECT_EQ(result.m_nNps, 1234567);
    ASSERT_EQ(search.m_Requests.size(), 1u);
    const CSearchRequest& request = search.m_Requests[0];
    EXPECT_EQ(request.m_nKind, SEARCH_NORMAL);
    EXPECT_EQ(request.m_nLevel, LEVEL_SECONDS);
    EXPECT_EQ(request.m_dSeconds, 1.0);
    EXPECT_EQ(request.m_nThreads, 1);
    EXPECT_FALSE(request.m_bUseBook || request.m_bBookSearch || request.m_bRandom || request.m_bSennichiteSel ||
                 request.m_bNyuugyoku);
    EXPECT_FALSE(request.m_StartBoard.has_value() || request.m_AnalyzeMove.has_value());
    EXPECT_EQ(request.m_Board.m_nTesu, 74);
    EXPECT_EQ(request.m_Board.m_nSide, 0);
    const std::string expected = "ベンチマーク開始\u3000=========================\r\n"
                                 "\r\n==========================================\r\n"
                                 "【ベンチマーク】 1スレッド:1235  4スレッド:3086\r\n"
                                 "==========================================\r\n";
    EXPECT_EQ(echoed, expected);
    EXPECT_TRUE(log.Contains(expected));

    // A search that did not end normally: the stop banner and -1.
    search.m_nResult = SCORE_STOPPED;
    echoed.clear();
    EXPECT_EQ(RunBenchmark(search, 4, [&echoed](const std::string& t) { echoed += t; }).m_nScore, -1);
    EXPECT_EQ(echoed, "ベンチマーク開始\u3000=========================\r\nベンチマーク 停止\u3000=========================\r\n");
}

TEST(Benchmark, TheRealSearchLeavesTheThreadCountAndRandomBookAsTheBenchmarkSays)
{
    CProgramObjectsOptions options;
    options.strIniPath = (std::filesystem::temp_directory_path() / "tavrine_benchmark_no_such.ini").string();
    options.bOutput = options.bTreeView = options.bBooks = false;
    options.nSearchThreads = 2;
    CProgramObjects objects(options);
    g_pSearch->m_nThreads = 2;
    g_pEngineData->m_bRandomBook = 1;
    CSearchDoor door(*g_pSearch, nullptr);
    CDoorToolSearch search(door);
    const CBenchmarkResult result = RunBenchmark(search, g_pSearch->m_nMaxThreads);
    EXPECT_GT(result.m_nNps, 0);
    EXPECT_EQ(result.m_nScore, BenchmarkScore(result.m_nNps, 2).m_nEstimate);
    EXPECT_EQ(g_pSearch->m_nThreads, 2);  // one thread for the benchmark only
    EXPECT_EQ(g_pEngineData->m_bRandomBook, 0);
}
