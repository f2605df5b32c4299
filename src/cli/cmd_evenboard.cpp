// tavrine-cli evenboard: the start-position list of a root that stands for the program's folder: the
// position after the 14th move of every even game in ROOT/MBL_KIF, without repeats, shuffled and written
// to ROOT/EvenBoard2.txt. The log goes to standard output, a progress line per file to standard error.
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cli/cli_log.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "search/program_objects.h"
#include "shared/info_window.h"
#include "tools/even_board_list.h"

namespace {

constexpr std::uint32_t kDefaultSeed = 4357;  // the seed the program's generator starts from

int Usage()
{
    std::fprintf(stderr, "evenboard: usage: evenboard ROOT [--seed N]\n");
    return 2;
}

int RunEvenBoard(const std::vector<std::string>& args)
{
    if (args.size() != 1 && args.size() != 3)
        return Usage();
    std::uint32_t nSeed = kDefaultSeed;
    if (args.size() == 3) {
        int nValue = 0;
        if (args[1] != "--seed")
            return Usage();
        if (!ReadWholeNumberArg("evenboard", "--seed", args[2], 0, std::numeric_limits<int>::max(), nValue))
            return 2;
        nSeed = static_cast<std::uint32_t>(nValue);
    }
    const std::string root = args[0];
    const std::string folder = root + "/MBL_KIF";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "evenboard: no such folder: %s\n", folder.c_str());
        return 1;
    }

    CProgramObjectsOptions options;
    options.nOutputLevel = 1;
    options.bTreeView = false;
    options.bEngine = false;
    options.bBooks = false;
    options.bSearch = false;
    CProgramObjects objects(options);
    g_pInfoWindow->ClearOutput();  // the start-up report is not this command's output

    CEvenBoardListHooks hooks;
    hooks.m_fnMessage = [](const std::string& text) { std::fprintf(stderr, "evenboard: %s\n", text.c_str()); };
    CToolRun run;
    run.fnProgress = [](int nDone, int nTotal, const std::string& text) {
        PrintLogSoFar();
        std::fprintf(stderr, "[%d/%d] %s\n", nDone, nTotal, text.c_str());
    };
    const std::string outPath = root + "/EvenBoard2.txt";
    const CEvenBoardListResult result = MakeEvenBoardList(folder, outPath, nSeed, hooks, run);
    PrintLogSoFar();
    if (!result.m_bWritten) {
        std::printf("%d entries read; nothing written\n", result.m_nEntries);
        std::fprintf(stderr, "evenboard: %s was not changed: %s\n", outPath.c_str(),
                     result.m_bStopped ? "the run was stopped" : result.m_strError.c_str());
        return 1;
    }
    std::printf("%d entries, %d positions written to %s\n", result.m_nEntries, result.m_nPositions, outPath.c_str());
    if (result.m_nPositions == 0)
        std::fprintf(stderr, "evenboard: no position after move 14 was found in %s; the list is empty\n",
                     folder.c_str());
    return 0;
}

const CliCommandRegistrar kRegistrar({"evenboard",
                                      "ROOT [--seed N]  lists the positions after move 14 of the even games in "
                                      "ROOT/MBL_KIF, shuffled, in ROOT/EvenBoard2.txt. Exit 0: the list written "
                                      "(only its header when no position was found); 1: not written, an earlier "
                                      "list kept; 2: usage",
                                      RunEvenBoard});

}  // namespace
