// tavrine-cli evalbench: full static evaluations per second on one core, with the evaluation cache off,
// over middle-game positions from seeded random playouts (so runs are comparable).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/random_positions.h"
#include "cli/command.h"
#include "search/engine_data.h"

namespace {

int RunEvalBench(const std::vector<std::string>& args)
{
    const int nPositions = args.size() > 0 ? std::atoi(args[0].c_str()) : 256;
    const int nRounds = args.size() > 1 ? std::atoi(args[1].c_str()) : 400;
    const int level = args.size() > 2 ? std::atoi(args[2].c_str()) : 12;
    if (nPositions <= 0 || nRounds <= 0 || level < 12 || level > 47) {
        std::fprintf(stderr, "evalbench: usage: evalbench [POSITIONS [ROUNDS [LEVEL 12-47]]]\n");
        return 2;
    }
    InitHashKeyTable();
    auto engine = std::make_unique<CEngineData>();
    g_pEngineData = engine.get();
    engine->m_nLevel = level;
    engine->m_EvalTPT.m_pCell.reset();  // cache off: every call evaluates

    std::mt19937 rng(4357);
    std::vector<CBoard> boards;
    boards.reserve(static_cast<std::size_t>(nPositions));
    while (static_cast<int>(boards.size()) < nPositions) {
        CBoard b{};
        // 40 to 99 random legal plies from the even game.
        if (RandomPlayout(rng, 40 + static_cast<int>(rng() % 60), b) && !b.IsOute(b.m_nSide))
            boards.push_back(b);
    }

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
    std::printf("evalbench: %d positions x %d rounds at level %d: %.0f evaluations in %.3f s, %.0f per second "
                "(checksum %lld)\n",
                nPositions, nRounds, level, n, seconds, n / seconds, sum);
    g_pEngineData = nullptr;
    return 0;
}

const CliCommandRegistrar s_registrar({"evalbench", "[POSITIONS [ROUNDS [LEVEL]]]: full evaluations per second",
                                       RunEvalBench});

}  // namespace
