// tavrine-cli evalbench: full static evaluations per second on one core, with the evaluation cache off,
// over fixed middle-game positions so runs are comparable: by default positions from the engine's own games
// (as they occur in play), with --random those of seeded random playouts (far more chaotic, kept for
// comparison with earlier figures).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/random_positions.h"
#include "cli/bench_games.h"
#include "cli/cli_number.h"
#include "cli/command.h"
#include "search/engine_data.h"
#include "search/program_objects.h"

namespace {

// A position takes about 19 kB: 10000 of them about 190 MB.
constexpr int kMaxPositions = 10000;
constexpr int kMaxRounds = 1000000;

// The positions of the old set: seeded random playouts of 40 to 99 plies.
std::vector<CBoard> RandomPlayoutPositions(int nPositions)
{
    std::mt19937 rng(4357);
    std::vector<CBoard> boards;
    boards.reserve(static_cast<std::size_t>(nPositions));
    while (static_cast<int>(boards.size()) < nPositions) {
        CBoard b{};
        if (RandomPlayout(rng, 40 + static_cast<int>(rng() % 60), b) && !b.IsOute(b.m_nSide))
            boards.push_back(b);
    }
    return boards;
}

int RunEvalBench(std::vector<std::string> args)
{
    const bool bRandom = !args.empty() && args[0] == "--random";
    if (bRandom)
        args.erase(args.begin());
    int nPositions = 256;
    int nRounds = 400;
    int level = 12;
    if (!ReadCountArgs("evalbench", args,
                       {{"POSITIONS", 1, kMaxPositions, &nPositions},
                        {"ROUNDS", 1, kMaxRounds, &nRounds},
                        {"LEVEL", 12, 47, &level}})) {
        std::fprintf(stderr, "evalbench: usage: evalbench [--random] [POSITIONS [ROUNDS [LEVEL 12-47]]]\n");
        return 2;
    }
    const CProgramObjects objects(CProgramObjectsOptions::EngineStateOnly());
    CEngineData& engine = *objects.Engine();
    engine.m_nLevel = level;
    engine.m_EvalTPT.m_pCell.reset();  // cache off: every call evaluates

    // Progress is computed with the engine's weights, so the positions are made after the engine.
    std::vector<CBoard> boards = bRandom ? RandomPlayoutPositions(nPositions) : BenchGamePositions(nPositions);

    long long sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < nRounds; r++) {
        for (CBoard& b : boards) {
            // Each evaluation computes its exchange values afresh, as after a move in the search.
            b.m_nExchangeKoma[0] = b.m_nExchangeKoma[1] = NO_INDEX;
            b.m_nExchangeKomaOld[0] = b.m_nExchangeKomaOld[1] = NO_INDEX;
            sum += b.Evaluate(nullptr, nullptr, 0);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double n = static_cast<double>(nRounds) * nPositions;
    std::printf("evalbench: %d %s positions x %d rounds at level %d: %.0f evaluations in %.3f s, %.0f per second "
                "(checksum %lld)\n",
                nPositions, bRandom ? "random-playout" : "self-play", nRounds, level, n, seconds, n / seconds, sum);
    return 0;
}

const CliCommandRegistrar s_registrar(
    {"evalbench",
     "[--random] [POSITIONS [ROUNDS [LEVEL]]]: full evaluations per second over positions from self-play games "
     "(--random: from random playouts)",
     RunEvalBench});

}  // namespace
