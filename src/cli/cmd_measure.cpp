// tavrine-cli measure: the performance measuring on a pattern file (its result line appended to the
// result file), or with --all on the pattern files Analysis00 to Analysis12 of a folder (result lines
// beside them, the summary in its AnalysisResult.txt). A progress line per pattern on standard error;
// the result on standard output.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "search/search_request.h"
#include "tools/measure.h"

namespace {

constexpr int kMaxTestCount = 1000;
constexpr int kMaxFixedLevel = 40;

struct CMeasureArgs {
    std::string strPattern;
    std::string strResult;
    std::string strAll;
    CMeasureSettings settings;
    bool bLevelGiven = false;
};

int Usage()
{
    std::fprintf(stderr, "measure: usage: measure --pattern FILE --result FILE --level N [--count N] "
                         "[--comment TEXT]\n"
                         "         or:    measure --all ROOT --level N [--count N] [--comment TEXT]\n");
    return 2;
}

// The levels the measuring dialog offers: 1 to 40, and the base level.
bool ReadLevel(const std::string& text, int& nLevel)
{
    if (ParseWholeNumber(text, LEVEL_MIN, LEVEL_BASE, nLevel) && (nLevel <= kMaxFixedLevel || nLevel == LEVEL_BASE))
        return true;
    std::fprintf(stderr, "measure: --level must be 1 to %d, or %d for the base level (not '%s')\n", kMaxFixedLevel,
                 LEVEL_BASE, text.c_str());
    return false;
}

bool ParseArgs(const std::vector<std::string>& args, CMeasureArgs& a)
{
    for (std::size_t i = 0; i < args.size(); i++) {
        const std::string& name = args[i];
        if (i + 1 >= args.size())
            return false;
        const std::string& value = args[++i];
        if (name == "--pattern") {
            a.strPattern = value;
        } else if (name == "--result") {
            a.strResult = value;
        } else if (name == "--all") {
            a.strAll = value;
        } else if (name == "--level") {
            if (!ReadLevel(value, a.settings.m_nLevel))
                return false;
            a.bLevelGiven = true;
        } else if (name == "--count") {
            if (!ReadWholeNumberArg("measure", "--count", value, 1, kMaxTestCount, a.settings.m_nTestCount))
                return false;
        } else if (name == "--comment") {
            a.settings.m_strComment = value;
        } else {
            return false;
        }
    }
    const bool bOneFile = !a.strPattern.empty() && !a.strResult.empty();
    const bool bAll = !a.strAll.empty() && a.strPattern.empty() && a.strResult.empty();
    return a.bLevelGiven && (bOneFile || bAll);
}

// What the measuring shows as the file's name: the pattern file's name without "_pat.txt".
std::string NameOf(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    const std::string suffix = "_pat.txt";
    if (name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    return name;
}

std::string PercentText(unsigned nCorrect, unsigned nPatterns)
{
    return nPatterns == 0 ? "-" : std::to_string(nCorrect * 100ULL / nPatterns) + "%";
}

int RunMeasure(const std::vector<std::string>& args)
{
    CMeasureArgs a;
    if (!ParseArgs(args, a))
        return Usage();
    std::string cp932;
    if (!Utf8ToCp932(a.settings.m_strComment, cp932)) {
        std::fprintf(stderr, "measure: the comment holds a character the result file (CP932) cannot hold\n");
        return 2;
    }
    std::error_code ec;
    if (!a.strAll.empty() && !std::filesystem::is_directory(a.strAll, ec)) {
        std::fprintf(stderr, "measure: no such folder: %s\n", a.strAll.c_str());
        return 1;
    }
    if (!a.strPattern.empty()) {
        std::string problem = InputFileProblem(a.strPattern);
        if (problem.empty())
            problem = AppendPlaceProblem(a.strResult);
        if (!problem.empty()) {
            std::fprintf(stderr, "measure: %s\n", problem.c_str());
            return 1;
        }
    }

    CCliEngineSession session(0, 0);
    CSearchDoor door(*g_pSearch, nullptr);
    CDoorToolSearch search(door);
    CMeasureHooks hooks;
    hooks.m_fnMessage = [](const std::string& text) { std::fprintf(stderr, "measure: %s\n", text.c_str()); };
    // No one to answer the question: the line is given up, the reason told.
    hooks.m_fnAskRetry = [](const std::string& question) {
        std::fprintf(stderr, "measure: %s\n", question.substr(question.find('\n') + 1).c_str());
        return false;
    };
    hooks.m_fnBeforeSearch = [] {
        ClearMeasureTables();
        g_pInfoWindow->ClearOutput();  // the engine's log is not kept: the result file is the output
    };
    CToolRun run;
    run.fnProgress = [](int nDone, int nTotal, const std::string& text) {
        std::fprintf(stderr, "[%d/%d] %s\n", nDone, nTotal, text.c_str());
    };
    CMeasure measure(search, a.settings, hooks, run);

    if (!a.strAll.empty()) {
        // Every file is checked before the first search: a later file that cannot be measured or written
        // ends the run before anything is written.
        if (!measure.CheckAll(a.strAll)) {
            std::fprintf(stderr, "measure: nothing was written\n");
            return 1;
        }
        const CMeasureTotals& totals = measure.MeasureAll(a.strAll);
        std::printf("level %d: %u of %u patterns solved (%s) in %d files,%s\n", a.settings.m_nLevel, totals.m_nCorrect,
                    totals.m_nPatterns, PercentText(totals.m_nCorrect, totals.m_nPatterns).c_str(), totals.m_nFiles,
                    MeasureTimeText(totals.m_dSeconds).c_str());
        if (totals.m_bSummaryWritten && totals.m_NotAppended.empty())
            return 0;
        // Exactly what was written: the lines appended before the run ended or a line was lost.
        std::fprintf(stderr, "measure: %s\n",
                     totals.m_bSummaryWritten ? "not every result line was written"
                                              : "the run did not complete; no summary line was written");
        for (const std::string& path : totals.m_NotAppended)
            std::fprintf(stderr, "measure: no line was written to %s\n", path.c_str());
        if (totals.m_Appended.empty())
            std::fprintf(stderr, "measure: nothing was written\n");
        for (const std::string& path : totals.m_Appended)
            std::fprintf(stderr, "measure: a line was appended to %s\n", path.c_str());
        return 1;
    }
    const CMeasureFileTally tally = measure.MeasureFile(NameOf(a.strPattern), a.strPattern, a.strResult);
    std::printf("level %d: %d of %d patterns solved (%s),%s\n", a.settings.m_nLevel, tally.m_nCorrect,
                tally.m_nPatterns,
                PercentText(static_cast<unsigned>(tally.m_nCorrect), static_cast<unsigned>(tally.m_nPatterns)).c_str(),
                MeasureTimeText(tally.m_dSeconds).c_str());
    if (!tally.m_bWritten) {
        std::fprintf(stderr, "measure: no result line was written to %s\n", a.strResult.c_str());
        return 1;
    }
    return 0;
}

const CliCommandRegistrar kRegistrar(
    {"measure",
     "--pattern FILE --result FILE --level N [--count N] [--comment TEXT] | --all ROOT --level N ...  "
     "solves the test positions of pattern files and appends the result lines. Exit 0: every result line "
     "written; 1: a file could not be read or written (every pattern file and result file is checked first: "
     "then nothing is written), or a line was lost later or the run ended early (standard error names each "
     "file a line was appended to); 2: usage",
     RunMeasure});

}  // namespace
