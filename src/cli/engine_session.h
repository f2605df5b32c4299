// The engine as the program builds it at start-up, for the tavrine-cli commands that search: settings,
// the log (kept in memory at the given output level), the random generators and hash keys, the engine
// state with its books, and the search controller with the given number of thread records.
#pragma once
#include <algorithm>
#include <string>

#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

class CCliEngineSession {
public:
    // nThreads 0: the count the settings give.
    CCliEngineSession(int nThreads, int nOutputLevel)
    {
        BuildEngineState(nOutputLevel);
        g_pEngineData->LoadBooks();
        if (nThreads > 0)
            g_pSetting->m_nSearchThreads = std::min(nThreads, static_cast<int>(SEARCH_THREAD_MAX));
        g_pSearch = new CSearch;
        g_pEngineData->m_strForm[0] = g_pEngineData->m_strForm[1] = "全戦型";
    }
    ~CCliEngineSession() { ReleaseAll(); }
    CCliEngineSession(const CCliEngineSession&) = delete;
    CCliEngineSession& operator=(const CCliEngineSession&) = delete;

    // The first steps of the start-up: settings, the log, the random generators and hash keys, then the
    // engine state (its books not yet loaded).
    static void BuildEngineState(int nOutputLevel)
    {
        g_pSetting = new CSetting();
        g_pInfoWindow = new CInfoWindow(nOutputLevel, false, "");
        SeedLcg();
        InitHashKeyTable();
        g_pEngineData = new CEngineData;
    }

    // Deletes whatever of the above (and the search controller) exists, last built first.
    static void ReleaseAll()
    {
        delete g_pSearch;
        g_pSearch = nullptr;
        delete g_pEngineData;
        g_pEngineData = nullptr;
        delete g_pInfoWindow;
        g_pInfoWindow = nullptr;
        delete g_pSetting;
        g_pSetting = nullptr;
    }

    // The log collected so far, with the line ends of this platform, and emptied.
    static std::string TakeLog()
    {
        std::string text = g_pInfoWindow->GetText();
        std::erase(text, '\r');
        g_pInfoWindow->ClearOutput();
        return text;
    }
};
