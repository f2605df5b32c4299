// tavrine-cli think: one search as the program runs it. The engine is built as at start-up, the position
// (USI "position" text) and its moves become the game record, the search door runs the search on its own
// thread, and the command waits for WM_SEARCH_FINISH like the game view before it takes the result.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_number.h"
#include "cli/cli_position.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "cli/usi_moves.h"
#include "platform/message.h"
#include "search/search_request.h"

namespace {

struct CThinkOptions {
    int nLevel = LEVEL_SECONDS;
    double dSeconds = 1.0;
    int nThreads = 0;
    int nKind = SEARCH_NORMAL_TSUME;
    int nLogLevel = 0;
    std::string position;
};

constexpr double kMinSeconds = 0.01;
constexpr double kMaxSeconds = 86400;  // a day
constexpr int kMaxLogLevel = 9;

int Usage()
{
    std::fprintf(stderr, "think: usage: think [--level N] [--seconds S] [--threads N] [--kind normal|tsume|tsume_uke] "
                         "[--log LEVEL] \"position startpos|sfen ... [moves ...]\"|startpos|SFEN\n");
    return 2;
}

bool ParseOptions(const std::vector<std::string>& args, CThinkOptions& o)
{
    bool bLevelGiven = false;
    for (std::size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (a == "--level" && bHasValue) {
            if (!ReadWholeNumberArg("think", "--level", args[++i], LEVEL_MIN, LEVEL_NUM - 1, o.nLevel))
                return false;
            bLevelGiven = true;
        } else if (a == "--seconds" && bHasValue) {
            if (!ReadDecimalArg("think", "--seconds", args[++i], kMinSeconds, kMaxSeconds, o.dSeconds))
                return false;
            if (!bLevelGiven)
                o.nLevel = LEVEL_SECONDS;
        } else if (a == "--threads" && bHasValue) {
            if (!ReadWholeNumberArg("think", "--threads", args[++i], 0, SEARCH_THREAD_MAX, o.nThreads))
                return false;
        } else if (a == "--log" && bHasValue) {
            if (!ReadWholeNumberArg("think", "--log", args[++i], 0, kMaxLogLevel, o.nLogLevel))
                return false;
        } else if (a == "--kind" && bHasValue) {
            const std::string kind = args[++i];
            if (kind == "normal")
                o.nKind = SEARCH_NORMAL_TSUME;
            else if (kind == "tsume")
                o.nKind = SEARCH_TSUME;
            else if (kind == "tsume_uke")
                o.nKind = SEARCH_TSUME_UKE;
            else
                return false;
        } else if (o.position.empty() && !a.starts_with("--")) {
            o.position = a;  // "position ...", "startpos [moves ...]", "sfen ..." or an SFEN
        } else {
            return false;
        }
    }
    return !o.position.empty();
}

std::string LineText(const std::vector<CSST>& line)
{
    std::string text;
    for (const CSST& sst : line)
        text += " " + UsiText(sst);
    return text;
}

// A game search: the move, its score and line.
void PrintGameResult(const CSearchResult& result)
{
    const int nResult = result.m_nResult;
    if (nResult == RESULT_MOVE && result.m_sstBest.IsMove())
        std::printf("bestmove %s\n", UsiText(result.m_sstBest).c_str());
    else
        std::printf("bestmove resign\n");
    std::printf("result %d score %d%s\n", nResult, static_cast<int>(result.m_sstBest.m_nResultScore),
                result.m_bBookMove ? " book" : "");
    std::printf("pv%s\n", LineText(result.m_PV).c_str());
}

// A mate search: whether the mate was found and its length, "no mate" only when the search proved there
// is none, "mate unknown" when its time or iterations ran out first. The attack shows its move and line
// only for a mate; the defence also for a proven escape (its move is the longest defence, or the escape).
void PrintMateResult(const CSearchResult& result, int nKind)
{
    const bool bMate = result.m_nTsumi == 1;
    if (bMate)
        std::printf("mate found %d\n", result.m_nTsumiLen);
    else if (result.m_nTsumi == 0)
        std::printf("no mate\n");
    else
        std::printf("mate unknown\n");
    const bool bShowMove = bMate || (nKind == SEARCH_TSUME_UKE && result.m_nTsumi == 0);
    if (bShowMove && result.m_nResult == RESULT_MOVE && result.m_sstBest.IsMove()) {
        std::printf("bestmove %s\n", UsiText(result.m_sstBest).c_str());
        std::printf("pv%s\n", LineText(result.m_TsumePV).c_str());
    }
}

int RunThink(const std::vector<std::string>& args)
{
    CThinkOptions o;
    if (!ParseOptions(args, o))
        return Usage();
    CCliEngineSession session(o.nThreads, o.nLogLevel);
    CCliPosition position;
    std::string error;
    if (!ParseCliPosition({o.position}, position, error)) {
        std::fprintf(stderr, "think: %s\n", error.c_str());
        return 2;
    }
    CSearchRequest request;
    request.m_Board = position.m_Board;
    request.m_StartBoard = position.m_Start;
    request.m_Record = position.m_Moves;
    request.m_nKind = o.nKind;
    request.m_nLevel = o.nLevel;
    request.m_dSeconds = o.dSeconds;
    request.m_bUseBook = 1;
    request.m_bBookSearch = 1;
    request.m_bNyuugyoku = 1;

    QueueReceiver receiver;
    CSearchDoor door(*g_pSearch, &receiver);
    door.Start(request);
    // The search ends by its own time control.
    while (receiver.size() == 0 && door.IsRunning())
        receiver.waitForMessage(100);
    CSearchResult result;
    bool bTaken = false;
    receiver.pump([&](const PostedMessage& msg) {
        if (msg.nMsg == WM_SEARCH_FINISH)
            bTaken = door.TakeResult(result);
    });
    // Only the results 0, -1 and -2 are posted; a mate search ending with another code posts nothing,
    // and its result is read once its thread has ended.
    const CSearchResult ended = door.Wait();
    if (!bTaken)
        result = ended;

    if (o.nLogLevel > 0)
        std::fputs(CCliEngineSession::TakeLog().c_str(), stderr);
    if (o.nKind == SEARCH_NORMAL_TSUME)
        PrintGameResult(result);
    else
        PrintMateResult(result, o.nKind);
    std::printf("nodes/s %lld  seconds %.2f\n", static_cast<long long>(result.m_nNps), result.m_dSeconds);
    return 0;
}

const CliCommandRegistrar s_registrar(
    {"think",
     "[--level N] [--seconds S] [--threads N] [--kind normal|tsume|tsume_uke] [--log L] \"position ...\"|startpos|"
     "SFEN: one "
     "search as the program runs it; bestmove, score and principal variation (a mate search: \"mate found N\", "
     "\"no mate\" when proven, or \"mate unknown\" when the time or iterations ran out, first). Exit 0: "
     "answered; 2: usage or a refused position",
     RunThink});

}  // namespace
