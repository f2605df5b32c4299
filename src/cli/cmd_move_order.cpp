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

int RunMoveOrder(const std::vector<std::string>& args)
{
    CSSTAnalysisOptions options;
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
    options.strInputFolder = (std::filesystem::path(root) / SST_ANALYSIS_FOLDER).string();
    std::error_code ec;
    if (!std::filesystem::is_directory(options.strInputFolder, ec)) {
        std::fprintf(stderr, "move-order: no such folder: %s\n", options.strInputFolder.c_str());
        return 1;
    }

    // The engine state for the progress weights that tell the phases apart; the log kept in memory.
    CProgramObjectsOptions objectOptions = CProgramObjectsOptions::EngineStateOnly();
    objectOptions.bOutput = true;
    objectOptions.nOutputLevel = 1;
    CProgramObjects objects(objectOptions);
    for (const std::string& warning : g_pEngineData->m_DataWarnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    g_pInfoWindow->ClearOutput();

    CToolRun run;
    run.fnProgress = [](int nDone, int nTotal, const std::string& name) {
        PrintLogSoFar();
        std::fprintf(stderr, "move-order: %d/%d %s\n", nDone, nTotal, name.c_str());
    };
    CSSTAnalysis analysis(options);
    const CSSTAnalysisTally tally = analysis.Run(run);
    PrintLogSoFar();
    if (!tally.m_bReportOpened) {
        std::fprintf(stderr, "move-order: cannot write the report %s\n", options.strReportPath.c_str());
        return 1;
    }
    std::printf("analysed %d of %d files, %d missed positions; report %s\n", tally.m_nFilesDone, tally.m_nFiles,
                tally.m_nMissed, options.strReportPath.c_str());
    if (tally.m_nFilesFailed > 0) {
        std::fprintf(stderr, "move-order: %d files could not be read\n", tally.m_nFilesFailed);
        return 1;
    }
    return 0;
}

const CliCommandRegistrar kRegistrar({"move-order",
                                      "ROOT [--report FILE]  move-ordering analysis of the records in "
                                      "ROOT/SSTAnalysis, report to FILE (default 読みもれ局面.txt)",
                                      RunMoveOrder});

}  // namespace
