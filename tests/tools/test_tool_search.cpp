// The tools' search over the program's door: a job's stop raised between two of its searches, when the
// window's Stop found nothing running, still ends the next search at once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/search.h"
#include "search/search_request.h"
#include "tools/tool_search.h"

TEST(DoorToolSearch, AJobStopRaisedBeforeASearchBeginsEndsItAtOnce)
{
    CProgramObjectsOptions options;
    options.strIniPath = (std::filesystem::temp_directory_path() / "tavrine_tool_search_no_such.ini").string();
    options.bOutput = options.bTreeView = options.bBooks = false;
    options.nSearchThreads = 2;
    CProgramObjects objects(options);
    CSearchDoor door(*g_pSearch, nullptr);
    CDoorToolSearch search(door);

    CSearchRequest request;
    request.m_Board.InitHirate();
    request.m_Board.CalcProgress();
    request.m_nKind = SEARCH_NORMAL;
    request.m_nThreads = 2;

    std::atomic<bool> bStop{false};
    search.SetJobStop(&bStop);
    // Not raised: a short search runs to its move.
    request.m_nLevel = 1;
    CSearchResult result = search.Run(request);
    EXPECT_FALSE(result.m_bStopped);
    EXPECT_TRUE(result.m_sstBest.IsMove());

    // Raised, and the window's Stop came while nothing ran: a search of ten minutes ends at once.
    bStop = true;
    search.Stop();
    request.m_nLevel = LEVEL_SECONDS;
    request.m_dSeconds = 600;
    result = search.Run(request);
    EXPECT_TRUE(result.m_bStopped);
    EXPECT_FALSE(g_pSearch->m_bRunning.load());
    EXPECT_EQ(g_pSearch->m_bStopRequest.load(), 0);

    // The job over: the flag no longer reaches the search.
    search.SetJobStop(nullptr);
    request.m_nLevel = 1;
    result = search.Run(request);
    EXPECT_FALSE(result.m_bStopped);
}
