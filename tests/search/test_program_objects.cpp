// The program-wide objects built whole or in part, and freed again: every global shows what was built
// and nothing else, and is null after the release, also when a search still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "../platform/temp_dir.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/search.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"

namespace {

void ExpectAllGlobalsNull()
{
    EXPECT_EQ(g_pSearch, nullptr);
    EXPECT_EQ(g_pEngineData, nullptr);
    EXPECT_EQ(g_pDlgTreeView, nullptr);
    EXPECT_EQ(g_pInfoWindow, nullptr);
    EXPECT_EQ(g_pSetting, nullptr);
}

class ProgramObjectsTest : public ::testing::Test {
protected:
    void TearDown() override { ExpectAllGlobalsNull(); }

    // Settings from a file of this test: small tables, output level 3.
    CProgramObjectsOptions Options() const
    {
        CProgramObjectsOptions options;
        options.strIniPath = m_dir.Write("Tavrine.ini", "[SETTING]\nHASH_SIZE=10\nOUTPUT_LEVEL=3\n");
        return options;
    }

    CTempDir m_dir;
};

}  // namespace

TEST_F(ProgramObjectsTest, BuildsWhatIsAskedForAndReleasesItAll)
{
    CProgramObjectsOptions program = Options();
    program.nSearchThreads = 2;
    CProgramObjectsOptions engineTool = Options();  // tavrine-cli engine: log in memory, no controller
    engineTool.nOutputLevel = 9;
    engineTool.bTreeView = engineTool.bSearch = false;
    const struct {
        const char* name;
        CProgramObjectsOptions options;
        int nOutputLevel;  // -1: no output
        bool bTreeView, bEngine, bBooks, bSearch;
    } cases[] = {
        {"the program", program, 3, true, true, true, true},
        {"settings, log and engine state", engineTool, 9, false, true, true, false},
        {"engine state alone", CProgramObjectsOptions::EngineStateOnly(), -1, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CProgramObjects objects(c.options);
            EXPECT_EQ(g_pSetting, objects.Setting());
            EXPECT_EQ(g_pSetting != nullptr, c.options.bSetting);
            EXPECT_EQ(g_pInfoWindow, objects.InfoWindow());
            ASSERT_EQ(g_pInfoWindow != nullptr, c.nOutputLevel >= 0);
            if (g_pInfoWindow != nullptr) {
                EXPECT_EQ(g_pInfoWindow->m_nOutputLevel, c.nOutputLevel);
            }
            EXPECT_EQ(g_pDlgTreeView, objects.TreeView());
            EXPECT_EQ(g_pDlgTreeView != nullptr, c.bTreeView);
            EXPECT_EQ(g_pEngineData, objects.Engine());
            ASSERT_EQ(g_pEngineData != nullptr, c.bEngine);
            EXPECT_EQ(g_pEngineData->CanSearch(), 1);
            EXPECT_EQ(g_pEngineData->m_Book[0].GetNodeNum() > 0, c.bBooks);
            EXPECT_EQ(g_pSearch, objects.Search());
            ASSERT_EQ(g_pSearch != nullptr, c.bSearch);
            if (g_pSearch != nullptr) {
                EXPECT_EQ(g_pSearch->m_nMaxThreads, 2) << "the thread count of the options";
            }
        }
        ExpectAllGlobalsNull();
    }
}

// A global that someone else set is neither replaced nor freed; the rest is built around it.
TEST_F(ProgramObjectsTest, LeavesAGlobalSetElsewhereAlone)
{
    CSetting own(m_dir.Write("own.ini", "[SETTING]\nOUTPUT_LEVEL=5\n"));
    g_pSetting = &own;
    CProgramObjectsOptions options = Options();
    options.bEngine = options.bSearch = false;
    {
        const CProgramObjects objects(options);
        EXPECT_EQ(objects.Setting(), nullptr);
        EXPECT_EQ(g_pSetting, &own);
        ASSERT_NE(g_pInfoWindow, nullptr);
        EXPECT_EQ(g_pInfoWindow->m_nOutputLevel, 5) << "the output reads the settings in place";
    }
    EXPECT_EQ(g_pSetting, &own);
    g_pSetting = nullptr;
}

// The release while a search runs on two threads: the search is stopped and its threads joined before the
// controller and then the engine state they read are freed.
TEST_F(ProgramObjectsTest, ReleaseStopsARunningSearchFirst)
{
    CProgramObjectsOptions options = Options();
    options.nOutputLevel = 0;
    options.bTreeView = options.bBooks = false;
    options.nSearchThreads = 2;
    CProgramObjects objects(options);
    // An hour's search through the program's door: it ends only when stopped.
    CSearchRequest request;
    request.m_Board.InitHirate();
    request.m_Board.CalcProgress();
    request.m_nKind = SEARCH_NORMAL;
    request.m_dSeconds = 3600;
    ASSERT_NE(objects.Door(), nullptr);
    objects.Door()->Start(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::atomic_ref<int>(g_pSearch->m_nIteration).load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(g_pSearch->m_bRunning.load(), 1) << "the search is under way";

    objects.Release();
    EXPECT_EQ(objects.Search(), nullptr);
    EXPECT_EQ(objects.Engine(), nullptr);
}
