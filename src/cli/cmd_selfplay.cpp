// tavrine-cli selfplay: a short series between two levels of the engine, to see that the higher level wins
// and that no search ever answers with an illegal move. The colours alternate; each game starts after two
// fixed opening plies and runs as a game of the program does: the tables are cleared at its start, every
// search gets the game so far (for repetitions), and every answer is checked against the legal moves
// before it is played. A game ends when a side resigns or has no move, on a fourfold repetition or at the
// ply limit (both draws), or at an illegal answer.
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "cli/usi_moves.h"
#include "search/search_request.h"

namespace {

const char* const kOpenings[][2] = {{"7g7f", "3c3d"}, {"2g2f", "8c8d"}, {"7g7f", "8c8d"}, {"2g2f", "3c3d"},
                                    {"5g5f", "5c5d"}, {"6g6f", "3c3d"}, {"7g7f", "5c5d"}, {"2g2f", "4c4d"}};

constexpr int kMaxGames = 100000;

struct CSelfPlayOptions {
    int nHigh = 20;
    int nLow = 5;
    int nGames = 8;
    int nMaxPlies = 256;
};

enum class EGameEnd { Win, Draw, Illegal, Failed };

struct CGameResult {
    EGameEnd end = EGameEnd::Draw;
    int nWinnerSide = -1;  // 0 the first player, 1 the second
    int nPlies = 0;
    std::string text;  // the moves, for an illegal answer
};

void Play(CBoard& board, const CSST& sst)
{
    CBoardUndo undo;
    board.SaveUndo(undo);
    board.Move(sst, undo);
    board.CalcProgress();
}

CGameResult PlayGame(int nGame, const int (&levels)[2], int nMaxPlies)
{
    CGameResult result;
    CBoard start{};
    start.InitHirate();
    CBoard board = start;
    std::vector<CSST> moves;
    for (const char* text : kOpenings[nGame % (sizeof(kOpenings) / sizeof(kOpenings[0]))]) {
        CSST sst;
        if (!sst.SetFromUSI(text, board) || !IsLegalMove(board, sst)) {
            result.end = EGameEnd::Failed;
            return result;
        }
        Play(board, sst);
        moves.push_back(sst);
    }

    CEngineData& engine = *g_pEngineData;
    CSearch& search = *g_pSearch;
    for (CCache& cache : engine.m_CacheNormal)
        cache.Clear();
    engine.m_EvalTPT.Clear();
    engine.ClearReplyTable(0);
    engine.ClearReplyTable(1);
    engine.ClearBestMoveHistory();

    std::map<std::tuple<std::uint64_t, std::uint32_t, int>, int> seen;
    CSearchDoor door(search, nullptr);
    CSearchRequest request;
    request.m_StartBoard = start;
    request.m_bUseBook = 1;
    request.m_bBookSearch = 1;
    request.m_bNyuugyoku = 1;
    while (static_cast<int>(moves.size()) < nMaxPlies) {
        if (++seen[{board.m_nHash, board.MochigomaPack, board.m_nSide}] >= 4)
            break;  // fourfold repetition: a draw
        const int side = board.m_nSide;
        request.m_Board = board;
        request.m_Record = moves;
        request.m_nLevel = levels[side];
        const CSearchResult answer = door.Run(request);
        const int nResult = answer.m_nResult;
        if (nResult == RESULT_NO_MOVE || nResult == RESULT_ALL_LOSE) {
            result.end = EGameEnd::Win;
            result.nWinnerSide = side ^ 1;
            break;
        }
        const CSST best = answer.m_sstBest;
        if (nResult != RESULT_MOVE || !best.IsMove()) {
            result.end = EGameEnd::Failed;
            break;
        }
        if (!IsLegalMove(board, best)) {
            result.end = EGameEnd::Illegal;
            for (const CSST& sst : moves)
                result.text += UsiText(sst) + " ";
            result.text += "-> " + UsiText(best);
            break;
        }
        Play(board, best);
        moves.push_back(best);
    }
    result.nPlies = static_cast<int>(moves.size());
    return result;
}

int Usage()
{
    std::fprintf(stderr, "selfplay: usage: selfplay [--high LEVEL] [--low LEVEL] [--games N] [--max-plies 3..3000]\n");
    return 2;
}

int RunSelfPlay(const std::vector<std::string>& args)
{
    CSelfPlayOptions o;
    // A game longer than the engine's game record could not be given to the search whole.
    const struct {
        const char* szName;
        int nMin, nMax;
        int* pValue;
    } options[] = {{"--high", LEVEL_MIN, LEVEL_NUM - 1, &o.nHigh},
                   {"--low", LEVEL_MIN, LEVEL_NUM - 1, &o.nLow},
                   {"--games", 1, kMaxGames, &o.nGames},
                   {"--max-plies", 3, CEngineData::HISTORY_MAX, &o.nMaxPlies}};
    for (std::size_t i = 0; i < args.size(); i++) {
        bool bRead = false;
        for (const auto& option : options) {
            if (args[i] == option.szName && i + 1 < args.size()) {
                if (!ReadWholeNumberArg("selfplay", option.szName, args[++i], option.nMin, option.nMax, *option.pValue))
                    return Usage();
                bRead = true;
                break;
            }
        }
        if (!bRead)
            return Usage();
    }

    CCliEngineSession session(1, 0);
    int nHighWins = 0, nLowWins = 0, nDraws = 0, nIllegal = 0, nFailed = 0;
    for (int g = 0; g < o.nGames; g++) {
        // The higher level moves first in the even games.
        const int nFirst = g % 2 == 0 ? o.nHigh : o.nLow;
        const int levels[2] = {nFirst, nFirst == o.nHigh ? o.nLow : o.nHigh};
        const CGameResult r = PlayGame(g, levels, o.nMaxPlies);
        std::printf("game %d: level %d moves first; ", g + 1, nFirst);
        switch (r.end) {
        case EGameEnd::Win:
            (levels[r.nWinnerSide] == o.nHigh && o.nHigh != o.nLow ? nHighWins : nLowWins)++;
            std::printf("level %d wins after %d plies\n", levels[r.nWinnerSide], r.nPlies);
            break;
        case EGameEnd::Draw:
            nDraws++;
            std::printf("draw after %d plies\n", r.nPlies);
            break;
        case EGameEnd::Illegal:
            nIllegal++;
            std::printf("illegal answer after %d plies: %s\n", r.nPlies, r.text.c_str());
            break;
        case EGameEnd::Failed:
            nFailed++;
            std::printf("the search did not end normally after %d plies\n", r.nPlies);
            break;
        }
        std::fflush(stdout);
    }
    std::printf("level %d: %d wins, level %d: %d wins, %d draws, %d illegal answers\n", o.nHigh, nHighWins, o.nLow,
                nLowWins, nDraws, nIllegal);
    return nIllegal == 0 && nFailed == 0 ? 0 : 1;
}

const CliCommandRegistrar s_registrar(
    {"selfplay",
     "[--high LEVEL] [--low LEVEL] [--games N] [--max-plies N]: a series between two levels, colours alternating; "
     "wins, draws and illegal answers",
     RunSelfPlay});

}  // namespace
