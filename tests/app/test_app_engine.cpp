// The engine in the program's start-up and exit: the engine state created after the start-up report and
// the clock measurement with HASH_SIZE from the settings, its twelve books loaded right after it, then
// the search controller; at exit a running search is stopped and everything is freed.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../platform/temp_dir.h"
#include "app/tavrine_app.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"
#include "shared/utility.h"

namespace {

// A data folder of its own with small tables and two search threads; the UI thread's core mask is
// restored afterwards.
class TavrineAppEngine : public ::testing::Test {
protected:
    TavrineAppEngine()
    {
        sched_getaffinity(0, sizeof(m_savedMask), &m_savedMask);
        m_dir.Write("Tavrine.ini", "[SETTING]\nOUTPUT_LEVEL=1\nHASH_SIZE=10\nTHREAD_NUM=2\n");
    }
    ~TavrineAppEngine() override { sched_setaffinity(0, sizeof(m_savedMask), &m_savedMask); }

    static void ExpectAllGlobalsNull()
    {
        EXPECT_EQ(g_pSearch, nullptr);
        EXPECT_EQ(g_pEngineData, nullptr);
        EXPECT_EQ(g_pInfoWindow, nullptr);
        EXPECT_EQ(g_pDlgTreeView, nullptr);
        EXPECT_EQ(g_pSetting, nullptr);
    }

    CTempDir m_dir;
    cpu_set_t m_savedMask{};
};

}  // namespace

TEST_F(TavrineAppEngine, StartUpBuildsTheEngineStateItsBooksAndTheControllerAndExitFreesThem)
{
    CTavrineApp app(m_dir.Path(""));
    ASSERT_EQ(app.InitInstance({"tavrine"}), 1);
    ASSERT_NE(g_pEngineData, nullptr);
    EXPECT_EQ(g_pEngineData->CanSearch(), 1);
    EXPECT_GT(g_pEngineData->m_Book[0].GetNodeNum(), 1) << "the built even-game book, with our opening lines";
    ASSERT_NE(g_pSearch, nullptr);
    EXPECT_EQ(g_pSearch->m_nMaxThreads, g_pSetting->m_nSearchThreads) << "a record for each search thread";

    const std::string text = g_pInfoWindow->GetText();
    std::vector<std::string> order = {"CPUクロック:", "CBoardサイズ:", "搭載メモリ:",
                                      "確保する置換表サイズ：32MB\r\n", "PhaseParam読み込み\r\n", "----\r\n"};
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "Book%02d.dat]\r\n", i);
        order.push_back("定跡ファイルをロードします [" + GetExeDir() + "Data/" + name);
    }
    std::size_t pos = 0;
    for (const std::string& part : order) {
        const std::size_t found = text.find(part, pos);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        pos = found + part.size();
    }

    app.ExitInstance();
    ExpectAllGlobalsNull();
}

// Quitting while the engine thinks: the exit stops the search, given an hour, instead of waiting for it,
// and frees the controller before the engine state its threads read.
TEST_F(TavrineAppEngine, ExitStopsARunningSearch)
{
    CTavrineApp app(m_dir.Path(""));
    ASSERT_EQ(app.InitInstance({"tavrine"}), 1);
    CSearchRequest request;
    request.m_Board.InitHirate();
    request.m_Board.CalcProgress();
    request.m_nKind = SEARCH_NORMAL;
    request.m_dSeconds = 3600;
    ASSERT_NE(app.GetSearchDoor(), nullptr);
    app.GetSearchDoor()->Start(request);
    const auto start = std::chrono::steady_clock::now();
    while (std::atomic_ref<int>(g_pSearch->m_nIteration).load() < 3 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(g_pSearch->m_bRunning.load(), 1) << "the search is under way";

    EXPECT_EQ(app.ExitInstance(3), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(10)) << "stopped, not waited out";
    ExpectAllGlobalsNull();
}
