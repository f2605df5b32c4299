// tavrine-cli tsume: the mate problems of a root that stands for the program's folder: the won games of
// ROOT/KIF are searched for mates and the problems written to ROOT/Data/tsume_N.txt. The log goes to
// standard output, a progress line per search to standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_log.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "search/search_request.h"
#include "tools/tsume_maker.h"

namespace {

// The root must hold a KIF folder, and a Data folder is made under it if it is missing. The
// searches then run through MakeTsumeProblems, and the counts are printed. The exit code is 0 when
// the problem files were written, 1 when a folder fails or nothing was written, and 2 on a wrong
// argument count.
int RunTsume(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "tsume: usage: tsume ROOT\n");
        return 2;
    }
    const std::string root = args[0];
    const std::string kifFolder = root + "/KIF";
    const std::string dataFolder = root + "/Data";
    // The error_code overloads report failures without throwing. A create_directories that fails
    // is caught by the is_directory check right after it.
    std::error_code ec;
    if (!std::filesystem::is_directory(kifFolder, ec)) {
        std::fprintf(stderr, "tsume: no such folder: %s\n", kifFolder.c_str());
        return 1;
    }
    std::filesystem::create_directories(dataFolder, ec);
    if (!std::filesystem::is_directory(dataFolder, ec)) {
        std::fprintf(stderr, "tsume: cannot make the folder %s\n", dataFolder.c_str());
        return 1;
    }

    // A thread count of 0 takes the count from the settings. Output level 1 keeps the log in
    // memory, and PrintLogSoFar passes it on to standard output.
    CCliEngineSession session(0, 1);
    g_pInfoWindow->ClearOutput();  // the engine's start-up report is not this command's output
    CSearchDoor door(*g_pSearch, nullptr);
    CDoorToolSearch search(door);
    CTsumeMakerHooks hooks;
    hooks.m_fnMessage = [](const std::string& text) { std::fprintf(stderr, "tsume: %s\n", text.c_str()); };
    CToolRun run;
    // The log collected so far is printed before each progress line, so the log on standard output
    // keeps step with the progress on standard error.
    run.fnProgress = [](int nDone, int nTotal, const std::string& text) {
        PrintLogSoFar();
        std::fprintf(stderr, "[%d/%d] %s\n", nDone, nTotal, text.c_str());
    };
    const CTsumeMakerResult result = MakeTsumeProblems(kifFolder, dataFolder, search, hooks, run);
    PrintLogSoFar();
    // m_nFound holds the problems counted per file, and their sum is the total reported and tested
    // below.
    unsigned nFound = 0;
    for (unsigned n : result.m_nFound)
        nFound += n;
    std::printf("%u files, %u positions, %u searched, %u problems\n", result.m_nFiles, result.m_nStored,
                result.m_nSearched, nFound);
    if (!result.m_bWritten) {
        // Only one reason is named. A stopped run comes first, then a full result store, then
        // whatever error text the maker returned.
        const std::string why = result.m_bStopped    ? "the run was stopped"
                                : result.m_bOverflow ? "more mates of one length were found than the files may hold"
                                                     : result.m_strError;
        // An empty m_strNotRestored means the earlier files are all as they were. Otherwise it
        // names what could not be put back.
        if (result.m_strNotRestored.empty())
            std::fprintf(stderr, "tsume: %s; the problem files in %s were not changed\n", why.c_str(),
                         dataFolder.c_str());
        else
            std::fprintf(stderr, "tsume: %s; the problem files in %s were not all put back: %s\n", why.c_str(),
                         dataFolder.c_str(), result.m_strNotRestored.c_str());
        return 1;
    }
    // Finding no mate still counts as success: the files are written, only empty.
    if (nFound == 0)
        std::fprintf(stderr, "tsume: no mate problem was found in %s; the problem files are empty\n", kifFolder.c_str());
    return 0;
}

const CliCommandRegistrar kRegistrar({"tsume",
                                      "ROOT  searches the last moves of the games won by the first player in "
                                      "ROOT/KIF for mates, writing ROOT/Data/tsume_N.txt. Exit 0: the eight files "
                                      "written (empty when no mate was found); 1: none written, the earlier files "
                                      "kept (an unwritable file, a full result store; should an earlier file "
                                      "replaced before the failure not go back, the message names it and where its "
                                      "old text is); 2: usage",
                                      RunTsume});

}  // namespace
