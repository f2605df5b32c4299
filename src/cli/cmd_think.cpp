// tavrine-cli think: one search as the program runs it. The engine is built as at start-up, the position
// (USI "position" text) and its moves become the game record, Start runs the search on its own thread,
// and the command waits for WM_SEARCH_FINISH like the game view before it reads the result.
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
    std::vector<CSST> store(moves.size() + 1);
    CSSTBase record(store.data(), static_cast<int>(store.size()));
    for (const CSST& sst : moves)
        record.Add(sst);

    CSearch& search = *g_pSearch;
    QueueReceiver receiver;
    search.m_hNotifyWnd = &receiver;
    search.Start(o.nKind, &current, o.nLevel, o.dSeconds, 0, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, 0, nullptr, &start,
                 &record, record.m_nSize, 1, 0);
    // The search ends by its own time control. Only the results 0, -1 and -2 are posted; a mate search
    // ending with another code posts nothing, so the running flag ends the wait as well.
    int nResult = SCORE_STOPPED;
    while (receiver.size() == 0 && search.m_bRunning.load())
        receiver.waitForMessage(100);
    receiver.pump([&](const PostedMessage& msg) {
        if (msg.nMsg == WM_SEARCH_FINISH)
            nResult = static_cast<int>(msg.lParam);
    });
    search.WaitForEndThread();
    if (nResult == SCORE_STOPPED)
        nResult = search.m_nResult;

    if (o.nLogLevel > 0)
        std::fputs(CCliEngineSession::TakeLog().c_str(), stderr);
    if (nResult == RESULT_MOVE && search.m_sstBest.IsMove()) {
        std::printf("bestmove %s\n", UsiText(search.m_sstBest).c_str());
    } else {
        std::printf("bestmove resign\n");
    }
    std::string pv;
    for (int i = 0; i < search.m_PV.m_nSize; i++) {
        pv += ' ';
        pv += UsiText(search.m_PV[i]);
    }
    std::printf("result %d score %d%s\n", nResult, static_cast<int>(search.m_sstBest.m_nResultScore),
                search.m_bBookMove ? " book" : "");
    std::printf("pv%s\n", pv.c_str());
    std::printf("nodes/s %lld  seconds %.2f\n", static_cast<long long>(search.m_nNps), search.m_dSearchTime);
    return 0;
}

const CliCommandRegistrar s_registrar(
    {"think",
     "[--level N] [--seconds S] [--threads N] [--kind normal|tsume|tsume_uke] [--log L] \"position ...\": one "
     "search as the program runs it; bestmove, score and principal variation",
     RunThink});

}  // namespace
