// tavrine-cli eval: the static evaluation of a position with its printed report, and the value the given
// level returns.
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/cli_position.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/info_window.h"

namespace {

// The report as printed text: the log's CR LF line ends become LF.
void PrintText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    std::fputs(out.c_str(), stdout);
}

int Usage()
{
    std::fprintf(stderr, "eval: usage: eval \"position startpos|sfen ... [moves ...]\"|SFEN|startpos [LEVEL]\n");
    return 2;
}

int RunEval(const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage();
    // The engine first: the position's progress is computed with its weights.
    const CProgramObjects objects(CProgramObjectsOptions::EngineStateOnly());
    CEngineData& engine = *objects.Engine();
    CCliEngineSession::PrintDataWarnings(engine);
    // The position as one argument or spread over several; LEVEL follows.
    CCliPosition position;
    int level = 12;
    if (!ReadPositionAndNumber("eval", args, "LEVEL", 1, 47, position, level))
        return 2;
    const CBoard& board = position.m_Board;
    engine.m_nLevel = level;

    // The report goes to a log kept in memory, then to the standard output.
    CInfoWindow log(9, false, "");
    CInfoWindow* pPrevious = g_pInfoWindow;
    g_pInfoWindow = &log;
    CBoard printed = board;
    const int full = printed.Evaluate(nullptr, nullptr, 1);
    engine.m_EvalTPT.Clear();
    CBoard staged = board;
    const int value = staged.Evaluate(nullptr, nullptr, 0);
    g_pInfoWindow = pPrevious;

    PrintText(log.GetText());
    std::printf("progress %d, phase %d\nfull evaluation %d\nlevel %d evaluation %d\n", board.m_nProgress,
                board.m_nPhase, full, level, value);
    return 0;
}

const CliCommandRegistrar s_registrar(
    {"eval", "\"position startpos|sfen ... [moves ...]\"|SFEN|startpos [LEVEL]: static evaluation with its report",
     RunEval});

}  // namespace
