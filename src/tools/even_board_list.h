// The start-position list: the position after the 14th move of every even game in a folder of KIF and CSA
// records, without repeats, shuffled and written as numbered BOD blocks, the form the series of network
// games reads its start positions from.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tools/tool_search.h"

struct CEvenBoardListHooks {
    std::function<void(const std::string&)> m_fnMessage;  // a message the person confirms (OK)
};

struct CEvenBoardListResult {
    int m_nEntries = 0;     // folder entries visited
    int m_nPositions = 0;   // distinct positions written
    bool m_bWritten = false;  // the list replaced the output file, whole
    bool m_bStopped = false;  // the reading was stopped: nothing written, an earlier list kept
    std::string m_strError;   // why the list was not written
};

// Reads the records of folder and writes outPath; the shuffle draws from a generator seeded with nSeed.
CEvenBoardListResult MakeEvenBoardList(const std::string& folder, const std::string& outPath, std::uint32_t nSeed,
                                       const CEvenBoardListHooks& hooks = {}, const CToolRun& run = {});
