// The engine state in the program's start-up and exit: created after the start-up report and the clock
// measurement with HASH_SIZE from the settings, its twelve books loaded right after it, freed at exit.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "app/tavrine_app.h"
#include "search/engine_data.h"
#include "shared/info_window.h"
#include "shared/utility.h"

TEST(TavrineAppEngine, StartUpBuildsTheEngineStateThenItsBooksAndExitFreesIt)
{
    CTempDir dir;
    dir.Write("Tavrine.ini", "[SETTING]\nOUTPUT_LEVEL=1\nHASH_SIZE=10\n");
    cpu_set_t savedMask{};
    sched_getaffinity(0, sizeof(savedMask), &savedMask);
    {
        CTavrineApp app(dir.Path(""));
        ASSERT_EQ(app.InitInstance({"tavrine"}), 1);
        ASSERT_NE(g_pEngineData, nullptr);
        EXPECT_EQ(g_pEngineData->CanSearch(), 1);
        EXPECT_EQ(g_pEngineData->m_Book[0].GetNodeNum(), 1) << "the built even-game book, with its root only";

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
        EXPECT_EQ(g_pEngineData, nullptr);
    }
    sched_setaffinity(0, sizeof(savedMask), &savedMask);
}
