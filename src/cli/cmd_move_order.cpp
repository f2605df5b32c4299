// tavrine-cli move-order: the move-ordering analysis of the records in ROOT/SSTAnalysis, its report
// written to "読みもれ局面.txt" in the working directory (or FILE), the earlier reports kept beside it. The
// log goes to standard output as it is written, a progress line per file to standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_log.h"
#include "cli/command.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/info_window.h"
#include "tools/move_order.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "move-order: usage: move-order ROOT [--report FILE]\n");
    return 2;
}

// Reads one positional ROOT and an optional --report FILE; a second ROOT, an unknown option, or
// --report with no value after it gives the usage text. When --report appears twice, the last
// value wins.
int RunMoveOrder(const std::vector<std::string>& args)
{
    CSSTAnalysisOptions options;
    // The report path is SST_ANALYSIS_REPORT in the working directory unless --report replaces it.
    options.strReportPath = SST_ANALYSIS_REPORT;
    std::string root;
    for (std::size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--report" && i + 1 < args.size())
            options.strReportPath = args[++i];
        else if (root.empty() && args[i].rfind("--", 0) != 0)
            root = args[i];
        else
            return Usage();
    }
    if (root.empty())
        return Usage();
    // The records are read from the SST_ANALYSIS_FOLDER subfolder of ROOT, never from ROOT itself.
    options.strInputFolder = (std::filesystem::path(root) / SST_ANALYSIS_FOLDER).string();
    // The error_code overload returns false instead of throwing, so an unreadable path is reported
    // as "no such folder" with exit 1.
    std::error_code ec;
    if (!std::filesystem::is_directory(options.strInputFolder, ec)) {
        std::fprintf(stderr, "move-order: no such folder: %s\n", options.strInputFolder.c_str());
        return 1;
    }

    // The engine state for the progress weights that tell the phases apart; the log kept in memory.
    CProgramObjectsOptions objectOptions = CProgramObjectsOptions::EngineStateOnly();
    // Output is turned on at level 1 so the analysis writes its log into memory, where
    // PrintLogSoFar can print it.
    objectOptions.bOutput = true;
    objectOptions.nOutputLevel = 1;
    CProgramObjects objects(objectOptions);
    // Warnings from loading the engine data go to standard error and do not end the run.
    for (const std::string& warning : g_pEngineData->m_DataWarnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    // Clears what setting up the objects wrote to the log, before the analysis starts writing to
    // it.
    g_pInfoWindow->ClearOutput();

    CToolRun run;
    // The log is printed before each progress line, so standard output is up to date when standard
    // error reports a finished file.
    run.fnProgress = [](int nDone, int nTotal, const std::string& name) {
        PrintLogSoFar();
        std::fprintf(stderr, "move-order: %d/%d %s\n", nDone, nTotal, name.c_str());
    };
    CSSTAnalysis analysis(options);
    const CSSTAnalysisTally tally = analysis.Run(run);
    // Prints the log lines written after the last progress call.
    PrintLogSoFar();
    if (!tally.m_bReportWritten) {
        // An empty m_strNotRestored means every earlier report went back; otherwise the message
        // also names the ones that did not.
        if (tally.m_strNotRestored.empty())
            std::fprintf(stderr, "move-order: the report was not written, the earlier reports were not changed: %s\n",
                         tally.m_strError.c_str());
        else
            std::fprintf(stderr, "move-order: the report was not written: %s; the earlier reports were not all put "
                                 "back: %s\n",
                         tally.m_strError.c_str(), tally.m_strNotRestored.c_str());
        return 1;
    }
    std::printf("analysed %d of %d files, %d missed positions; report %s\n", tally.m_nFilesDone, tally.m_nFiles,
                tally.m_nMissed, options.strReportPath.c_str());
    // Records that could not be read still give exit 0, because the report holds the others.
    if (tally.m_nFilesFailed > 0)
        std::fprintf(stderr, "move-order: %d files could not be read (named in the log); the report holds the rest\n",
                     tally.m_nFilesFailed);
    return 0;
}

const CliCommandRegistrar kRegistrar({"move-order",
                                      "ROOT [--report FILE]  move-ordering analysis of the records in "
                                      "ROOT/SSTAnalysis, report to FILE (default 読みもれ局面.txt; the five earlier "
                                      "reports kept as FILE00-04). Exit 0: the report written (records that could "
                                      "not be read are named in the log); 1: not written, the earlier reports "
                                      "unchanged (FILE or an earlier report not a regular file or one of the records "
                                      "read, a write or a rename failed; should an earlier report not go back, the "
                                      "message names it and where it is); 2: usage",
                                      RunMoveOrder});

}  // namespace
