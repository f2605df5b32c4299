// tavrine-cli analyze: the kifu analysis of a game record file (KIF, KI2 or CSA). The engine searches
// every position up to the last real move at the given level; each move's comment gets the analysis
// lines, the last one the header with the benchmark score. The analysed record is written as KIF to --out
// in the encoding its name gives, or beside the input as NAME_analyzed.kif (.kifu for a UTF-8 record); the
// output's place is checked before the analysis. A progress line per move on standard error.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_number.h"
#include "cli/cli_file_ui.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "platform/file_io.h"
#include "records/record_text.h"
#include "records/tavrine_doc.h"
#include "search/search_request.h"
#include "shared/setting.h"
#include "tools/benchmark.h"
#include "tools/kifu_analysis.h"

namespace {

constexpr int kMaxFixedLevel = 40;
constexpr int kExitReadUpToABadLine = 3;  // as record: the record was read up to a bad line
constexpr const char* kNoMoveText = "棋譜に指し手がありません";

int Usage()
{
    std::fprintf(stderr, "analyze: usage: analyze FILE [--level N (1 to 40; the KIF_ANALYSIS level of the "
                         "settings)] [--out FILE (default: FILE's folder, NAME_analyzed.kif)]\n");
    return 2;
}

// Beside the input, in its encoding family: a .kifu or .ki2u record gives a .kifu (UTF-8), any other a .kif.
std::string DefaultOutPath(const std::string& input)
{
    const std::filesystem::path path(input);
    const char* szExt = IsUtf8RecordName(input) ? ".kifu" : ".kif";
    return (path.parent_path() / (path.stem().string() + "_analyzed" + szExt)).string();
}

std::string WithLf(std::string text)
{
    std::erase(text, '\r');
    return text;
}

int RunAnalyze(const std::vector<std::string>& args)
{
    std::string strInput, strOut;
    int nLevel = 0;
    for (std::size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--level" && i + 1 < args.size()) {
            if (!ReadWholeNumberArg("analyze", "--level", args[++i], 1, kMaxFixedLevel, nLevel))
                return 2;
        } else if (args[i] == "--out" && i + 1 < args.size()) {
            strOut = args[++i];
        } else if (strInput.empty() && !args[i].starts_with("--")) {
            strInput = args[i];
        } else {
            return Usage();
        }
    }
    if (strInput.empty())
        return Usage();
    std::string problem = InputFileProblem(strInput);
    if (!problem.empty()) {
        std::fprintf(stderr, "analyze: %s\n", problem.c_str());
        return 1;
    }
    // The output's name chooses its encoding; a text that encoding cannot hold is refused below.
    if (strOut.empty())
        strOut = DefaultOutPath(strInput);
    problem = OutputFileProblem(strOut, strInput);
    if (!problem.empty()) {
        std::fprintf(stderr, "analyze: %s\n", problem.c_str());
        return 1;
    }

    CCliEngineSession session(0, 0);
    CCliFileUi ui;
    auto pDoc = std::make_unique<CTavrineDoc>();
    pDoc->m_pFileUi = &ui;
    if (!pDoc->LoadKifFile(strInput.c_str())) {
        if (ui.m_Messages.empty())
            std::fprintf(stderr, "analyze: %s: not a record file name (.kif, .kifu, .ki2, .ki2u or .csa)\n",
                         strInput.c_str());
        for (const std::string& message : ui.m_Messages)
            std::fprintf(stderr, "analyze: %s\n", WithLf(message).c_str());
        return 1;
    }
    // A record read only up to a bad line, or around characters it could not read, is analysed as it was
    // read, and said so at once.
    const std::string warning = WithLf(pDoc->m_strLoadWarning);
    if (!warning.empty())
        std::fprintf(stderr, "analyze: %s\n", warning.c_str());
    // The record as it will be written must be writable in its encoding before hours of analysis.
    {
        std::string text, bytes, error;
        pDoc->GetKifText(&text);
        if (!EncodeRecordText(strOut, text, bytes, error)) {
            std::fprintf(stderr, "analyze: cannot write %s: %s\n", strOut.c_str(), WithLf(error).c_str());
            return 1;
        }
    }
    if (nLevel == 0)
        nLevel = g_pSetting != nullptr ? g_pSetting->m_nKifAnalysisLevel : KIFU_ANALYSIS_DEFAULT_LEVEL;

    CSearchDoor door(*g_pSearch, nullptr);
    CDoorToolSearch search(door);
    CKifuAnalysisSettings settings;
    settings.m_nLevel = nLevel;
    settings.m_nThreads = g_pSearch->m_nMaxThreads;
    CKifuAnalysisHooks hooks;
    hooks.m_fnBenchmark = [&search] { return RunBenchmark(search, g_pSearch->m_nMaxThreads).m_nScore; };
    CToolRun run;
    run.fnProgress = [](int nDone, int nTotal, const std::string& text) {
        std::fprintf(stderr, "[%d/%d] %s\n", nDone, nTotal, text.c_str());
    };
    CRecordData record;
    pDoc->GetRecordData(record);
    const CKifuAnalysisOutcome outcome = CKifuAnalysis(search, settings, hooks, run).Run(record, 0);
    // The record was read: from its start, either refusal means it holds no move to analyse (none at
    // all, or only a closing entry).
    if (outcome.m_nEnd == KIFU_ANALYSIS_NO_RECORD || outcome.m_nEnd == KIFU_ANALYSIS_LAST_POSITION) {
        std::fprintf(stderr, "analyze: %s: %s\n", strInput.c_str(), kNoMoveText);
        return 1;
    }
    // Only the comments changed: they go back into the document, which writes the record.
    const int nComments = std::min(static_cast<int>(record.m_strComment.size()), KIFU_MAX);
    for (int k = 0; k < nComments; k++)
        pDoc->m_strComment[k] = record.m_strComment[static_cast<std::size_t>(k)];
    std::string text, bytes, error;
    pDoc->GetKifText(&text);
    if (!EncodeRecordText(strOut, text, bytes, error) || !WriteFileAtomically(strOut, bytes, &error)) {
        std::fprintf(stderr, "analyze: cannot write %s: %s\n", strOut.c_str(), WithLf(error).c_str());
        return 1;
    }
    std::printf("level %d: %d moves analysed, benchmark %d; written %s\n", nLevel, outcome.m_nAnalysed,
                outcome.m_nBenchmark, strOut.c_str());
    if (!warning.empty()) {
        std::fprintf(stderr, "analyze: %s holds the record as it was read: %s\n", strOut.c_str(),
                     warning.c_str());
        return kExitReadUpToABadLine;
    }
    return 0;
}

const CliCommandRegistrar kRegistrar(
    {"analyze",
     "FILE [--level N] [--out FILE]: the kifu analysis of a KIF/KI2/CSA record; the analysed record is written "
     "as KIF to --out or beside FILE as NAME_analyzed.kif (CP932, CR LF; NAME_analyzed.kifu, UTF-8, for a .kifu or "
     ".ki2u record); the output's name chooses its encoding (.kifu UTF-8, else CP932). Exit 0: analysed and "
     "written; 3: as 0, but FILE was read with a warning (named on standard error, as record does): up to a bad "
     "line, so the moves after it are neither analysed nor written, or around characters that could not be "
     "read; 1: FILE not read, or the output refused (FILE "
     "itself, not a regular file, unwritable, a character its encoding cannot hold) before any analysis, or "
     "not written; 2: usage",
     RunAnalyze});

}  // namespace
