// Mate problems from the ends of won games: the positions of the last 16 moves of every game in a folder of
// KIF records won by the first player, with the first player to move, are tried by the engine's mate
// search, and every mate of 1 to 15 moves is written as an SFEN line into "tsume_N.txt" of its length.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "tools/tool_search.h"

struct CTsumeMakerHooks {
    std::function<double()> m_fnSeconds;                   // a steady clock in seconds; empty: the system's
    std::function<void(const std::string&)> m_fnMessage;   // a message the person confirms (OK)
    std::function<bool(const std::string&)> m_fnAskRetry;  // a Yes/No question; empty: No
    std::function<void(const std::string&)> m_fnStatus;   // the progress line for a status line
};

struct CTsumeMakerResult {
    unsigned m_nFiles = 0;      // KIF files found
    unsigned m_nStored = 0;     // candidate positions collected
    unsigned m_nSearched = 0;   // distinct positions searched
    std::array<unsigned, 8> m_nFound{};  // mates of 1, 3, ..., 15 moves
    bool m_bStopped = false;    // stopped before the end: no file written
    bool m_bOverflow = false;   // a length found more mates than its room: no file written
    bool m_bWritten = false;    // the eight files were replaced, together
    std::string m_strError;     // why they were not written, when a file could not be
    // Not written, and an earlier file that had already been replaced could not get its old text back:
    // which, and where that text is. Empty: the files of an earlier run are as they were.
    std::string m_strNotRestored;
};

// Reads the records of kifFolder and writes outFolder/tsume_N.txt (the program: its KIF folder and Data).
// The eight files are replaced only by a complete run, all eight or none: a stop, a full result store or
// a file that cannot be written or put in place leaves the files of an earlier run as they were.
CTsumeMakerResult MakeTsumeProblems(const std::string& kifFolder, const std::string& outFolder, IToolSearch& search,
                                    const CTsumeMakerHooks& hooks = {}, const CToolRun& run = {});
