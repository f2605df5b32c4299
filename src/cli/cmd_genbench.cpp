// tavrine-cli genbench: moves scored and drawn per second through the staged generator, over middle-game
// positions from seeded random games (so runs are comparable). Two node kinds: a node near the root with
// nothing cut (every generated move is scored and handed out) and an interior node whose later phases
// are cut by the threshold. The timed loop allocates nothing.
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/sst_gen.h"

namespace {

// A position takes about 19 kB: 10000 of them about 190 MB.
constexpr int kMaxPositions = 10000;
constexpr int kMaxRounds = 1000000;

// Sets up the generator for one node: near the root with nothing cut, or an interior node at ply 5
// with two plies left.
void SetNode(CSSTGen& gen, CBoard& b, bool bNoCut)
{
    // The exchange caches are computed afresh, as after a move in the search.
    b.m_nExchangeKoma[0] = b.m_nExchangeKoma[1] = NO_INDEX;
    b.m_nExchangeKomaOld[0] = b.m_nExchangeKomaOld[1] = NO_INDEX;
    const int bInCheck = movegen::InCheck(b, b.m_nSide) ? 1 : 0;
    if (bNoCut)
        gen.Set(&b, bInCheck, 1, 0, 0, 16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                0, 0, 0, 1, 0, -1, 0);
    else
        gen.Set(&b, bInCheck, 5, 32, 0, 16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                0, 0, 0, 0, 0, -1, 0);
}

// Plays seeded random games from the even game, each move drawn from the staged generator and kept only
// when it is legal, and keeps the position after 30 to 89 plies.
std::vector<CBoard> MiddleGamePositions(CSSTGen& gen, int nPositions)
{
    std::mt19937 rng(4357);
    std::vector<CBoard> boards;
    std::vector<CSST> legal;
    while (static_cast<int>(boards.size()) < nPositions) {
        CBoard b{};
        b.InitHirate();
        const int nPlies = 30 + static_cast<int>(rng() % 60);
        CBoardUndo undo;
        int ply = 0;
        for (; ply < nPlies; ply++) {
            b.CalcProgress();
            SetNode(gen, b, true);
            legal.clear();
            CSST m;
            while (gen.Next(&b, m))
                if (m.m_nStatus == SST_MOVE && movegen::IsKingSafeAfter(b, m) && !m.IsUchiFuZume(b))
                    legal.push_back(m);
            if (legal.empty())
                break;
            b.SaveUndo(undo);
            b.Move(legal[rng() % legal.size()], undo);
        }
        b.CalcProgress();
        if (ply == nPlies)
            boards.push_back(b);
    }
    return boards;
}

int RunGenBench(const std::vector<std::string>& args)
{
    int nPositions = 200;
    int nRounds = 50;
    if (!ReadCountArgs("genbench", args,
                       {{"POSITIONS", 1, kMaxPositions, &nPositions}, {"ROUNDS", 1, kMaxRounds, &nRounds}})) {
        std::fprintf(stderr, "genbench: usage: genbench [POSITIONS [ROUNDS]]\n");
        return 2;
    }
    const CProgramObjects objects(CProgramObjectsOptions::EngineStateOnly());
    objects.Engine()->m_nLevel = 30;
    auto gen = std::make_unique<CSSTGen>();
    std::vector<CBoard> boards = MiddleGamePositions(*gen, nPositions);

    for (const bool bNoCut : {true, false}) {
        long long nDrawn = 0, nScoreSum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < nRounds; r++) {
            for (CBoard& b : boards) {
                SetNode(*gen, b, bNoCut);
                CSST m;
                while (gen->Next(&b, m)) {
                    nDrawn++;
                    nScoreSum += m.m_nScore;
                }
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double nNodes = static_cast<double>(nRounds) * nPositions;
        std::printf("genbench: %s: %d positions x %d rounds: %lld moves in %.3f s, %.0f moves/s, %.0f nodes/s, "
                    "%.1f moves a node (checksum %lld)\n",
                    bNoCut ? "nothing cut (every move scored and drawn)" : "interior node (ply 5, 2 plies left)",
                    nPositions, nRounds, nDrawn, seconds, seconds > 0 ? nDrawn / seconds : 0.0,
                    seconds > 0 ? nNodes / seconds : 0.0, nNodes > 0 ? nDrawn / nNodes : 0.0, nScoreSum);
    }
    return 0;
}

const CliCommandRegistrar s_registrar({"genbench", "[POSITIONS [ROUNDS]]: moves scored and drawn per second "
                                                   "through the staged generator",
                                       RunGenBench});

}  // namespace
