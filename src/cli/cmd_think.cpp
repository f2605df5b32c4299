// tavrine-cli think: one search as the program runs it. The engine is built as at start-up, the position
// (USI "position" text) and its moves become the game record, the search door runs the search on its own
// thread, and the command waits for WM_SEARCH_FINISH like the game view before it takes the result.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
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

int Usage()
{
    std::fprintf(stderr, "think: usage: think [--level N] [--seconds S] [--threads N] [--kind normal|tsume|tsume_uke] "
                         "[--log LEVEL] \"position startpos|sfen ... [moves ...]\"\n");
    return 2;
}

bool ParseOptions(const std::vector<std::string>& args, CThinkOptions& o)
{
    bool bLevelGiven = false;
    for (std::size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (a == "--level" && bHasValue) {
            o.nLevel = std::atoi(args[++i].c_str());
            bLevelGiven = true;
        } else if (a == "--seconds" && bHasValue) {
            o.dSeconds = std::atof(args[++i].c_str());
            if (!bLevelGiven)
                o.nLevel = LEVEL_SECONDS;
        } else if (a == "--threads" && bHasValue) {
            o.nThreads = std::atoi(args[++i].c_str());
        } else if (a == "--log" && bHasValue) {
            o.nLogLevel = std::atoi(args[++i].c_str());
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
        } else if (a.rfind("position", 0) == 0) {
            o.position = a;
        } else {
            return false;
        }
    }
    return !o.position.empty() && o.nLevel >= LEVEL_MIN && o.nLevel < LEVEL_NUM && o.dSeconds > 0 &&
           o.nThreads >= 0;
}

// "position startpos|sfen <4 fields> [moves m1 m2 ...]": the start position and the moves played from it.
bool ParsePosition(const std::string& text, CBoard& start, CBoard& current, std::vector<CSST>& moves)
{
    std::istringstream in(text);
    std::string word;
    in >> word;  // "position"
    in >> word;
    if (word == "startpos") {
        start.InitHirate();
    } else if (word == "sfen") {
        std::string sfen, field;
        for (int i = 0; i < 4 && in >> field; i++) {
            if (i > 0)
                sfen += ' ';
            sfen += field;
        }
        if (!start.InitSFEN(sfen))
            return false;
    } else {
        return false;
    }
    current = start;
    if (in >> word && word != "moves")
        return false;
    while (in >> word) {
        CSST sst;
        if (!sst.SetFromUSI(word, current) || !IsLegalMove(current, sst)) {
            std::fprintf(stderr, "think: move %s is not legal here\n", word.c_str());
            return false;
        }
        CBoardUndo undo;
        current.SaveUndo(undo);
        current.Move(sst, undo);
        moves.push_back(sst);
    }
    current.CalcProgress();
    return true;
}

int RunThink(const std::vector<std::string>& args)
{
    CThinkOptions o;
    if (!ParseOptions(args, o))
        return Usage();
    CCliEngineSession session(o.nThreads, o.nLogLevel);
    CBoard start{}, current{};
    std::vector<CSST> moves;
    if (!ParsePosition(o.position, start, current, moves))
        return Usage();
    CSearchRequest request;
    request.m_Board = current;
    request.m_StartBoard = start;
    request.m_Record = moves;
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
    const int nResult = result.m_nResult;
    if (nResult == RESULT_MOVE && result.m_sstBest.IsMove()) {
        std::printf("bestmove %s\n", UsiText(result.m_sstBest).c_str());
    } else {
        std::printf("bestmove resign\n");
    }
    std::string pv;
    for (const CSST& sst : result.m_PV) {
        pv += ' ';
        pv += UsiText(sst);
    }
    std::printf("result %d score %d%s\n", nResult, static_cast<int>(result.m_sstBest.m_nResultScore),
                result.m_bBookMove ? " book" : "");
    std::printf("pv%s\n", pv.c_str());
    std::printf("nodes/s %lld  seconds %.2f\n", static_cast<long long>(result.m_nNps), result.m_dSeconds);
    return 0;
}

const CliCommandRegistrar s_registrar(
    {"think",
     "[--level N] [--seconds S] [--threads N] [--kind normal|tsume|tsume_uke] [--log L] \"position ...\": one "
     "search as the program runs it; bestmove, score and principal variation",
     RunThink});

}  // namespace
