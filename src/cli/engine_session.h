// The engine as the program builds it at start-up, for the tavrine-cli commands that search: settings,
// the log (kept in memory at the given output level), the random generators and hash keys, the engine
// state with its books, and the search controller with the given number of thread records. What the
// engine lacks of its data is told on standard error.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>

#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/setting.h"

class CCliEngineSession {
public:
    // nThreads 0: the count the settings give.
    CCliEngineSession(int nThreads, int nOutputLevel) : m_objects(Options(nOutputLevel, nThreads))
    {
        g_pEngineData->m_strForm[0] = g_pEngineData->m_strForm[1] = "全戦型";
        PrintDataWarnings(*g_pEngineData);
    }
    CCliEngineSession(const CCliEngineSession&) = delete;
    CCliEngineSession& operator=(const CCliEngineSession&) = delete;

    // The program's start-up without its windows: the log in memory at the given level.
    static CProgramObjectsOptions Options(int nOutputLevel, int nThreads = 0)
    {
        CProgramObjectsOptions options;
        options.nOutputLevel = nOutputLevel;
        options.bTreeView = false;
        options.nSearchThreads = nThreads;
        return options;
    }

    // The start-up warnings of the settings and the engine state, one "warning: " line each on standard
    // error, whatever the output level: a person must see that the engine plays without its data.
    static void PrintDataWarnings(const CEngineData& engine)
    {
        for (const std::string& warning : CollectStartupWarnings(g_pSetting, &engine))
            std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }

    // The log collected so far, with the line ends of this platform, and emptied.
    static std::string TakeLog()
    {
        std::string text = g_pInfoWindow->GetText();
        std::erase(text, '\r');
        g_pInfoWindow->ClearOutput();
        return text;
    }

private:
    CProgramObjects m_objects;
};
