// tavrine-cli eval: the static evaluation of a position with its printed report, and the value the given
// level returns.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/info_window.h"

namespace {

bool ParseLevel(const std::string& text, int* pLevel)
{
    char* pEnd = nullptr;
    const long n = std::strtol(text.c_str(), &pEnd, 10);
    if (pEnd == text.c_str() || *pEnd != '\0' || n < 1 || n > 47)
        return false;
    *pLevel = static_cast<int>(n);
    return true;
}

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

int RunEval(const std::vector<std::string>& args)
{
    // SFEN as one argument ("startpos" for the even game) or as its separate fields; LEVEL follows.
    std::string sfen;
    std::size_t next = 1;
    if (args.empty()) {
        std::fprintf(stderr, "eval: usage: eval SFEN|startpos [LEVEL]\n");
        return 2;
    }
    if (args[0] == "startpos" || args[0].find(' ') != std::string::npos) {
        sfen = args[0];
    } else {
        next = args.size() >= 5 ? 4 : args.size();
        for (std::size_t i = 0; i < next; i++)
            sfen += (i > 0 ? " " : "") + args[i];
    }
    int level = 12;
    if (next < args.size() && (next + 1 != args.size() || !ParseLevel(args[next], &level))) {
        std::fprintf(stderr, "eval: LEVEL must be a whole number from 1 to 47\n");
        return 2;
    }

    const CProgramObjects objects(CProgramObjectsOptions::EngineStateOnly());
    CEngineData& engine = *objects.Engine();
    CCliEngineSession::PrintDataWarnings(engine);
    CBoard board{};
    const int ok = sfen == "startpos" ? board.InitHirate() : board.InitSFEN(sfen);
    if (ok != 1) {
        std::fprintf(stderr, "eval: not a valid SFEN position: %s\n", sfen.c_str());
        return 2;
    }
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

const CliCommandRegistrar s_registrar({"eval", "SFEN|startpos [LEVEL]: static evaluation with its report", RunEval});

}  // namespace
