// tavrine-cli perft: counts the legal move sequences of a given length from a position, with the count
// below every first move (USI notation), the total, the time taken and the rate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "cli/command.h"

namespace {

constexpr int kMaxDepth = 12;

int RunPerft(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "perft: usage: perft DEPTH [SFEN]\n");
        return 2;
    }
    char* pEnd = nullptr;
    const long nDepth = std::strtol(args[0].c_str(), &pEnd, 10);
    if (pEnd == args[0].c_str() || *pEnd != '\0' || nDepth < 1 || nDepth > kMaxDepth) {
        std::fprintf(stderr, "perft: DEPTH must be a whole number from 1 to %d\n", kMaxDepth);
        return 2;
    }
    InitHashKeyTable();

    CBoard board{};
    if (args.size() == 1) {
        board.InitHirate();
    } else {
        std::string sfen;
        for (std::size_t i = 1; i < args.size(); i++)
            sfen += (i > 1 ? " " : "") + args[i];
        if (board.InitSFEN(sfen) != 1) {
            std::fprintf(stderr, "perft: not a valid SFEN position: %s\n", sfen.c_str());
            return 2;
        }
    }
    // With the opponent's king attacked, the side to move could take it: no game position.
    if (board.IsOute(board.m_nSide)) {
        std::fprintf(stderr, "perft: the side not to move is in check\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    CSST buf[SST_LIST_MAX];
    CSSTBase list(buf, SST_LIST_MAX);
    GenLegalMoves(board, list);
    CBoardUndo undo;
    std::uint64_t total = 0;
    std::string usi;
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& m = list[i];
        board.SaveUndo(undo);
        board.Move(m, undo);
        const std::uint64_t n = Perft(board, static_cast<int>(nDepth) - 1);
        board.UnMove(undo, m);
        m.GetUSI(usi);
        std::printf("%s: %llu\n", usi.c_str(), static_cast<unsigned long long>(n));
        total += n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("moves: %d\n", list.m_nSize);
    std::printf("total: %llu\n", static_cast<unsigned long long>(total));
    std::printf("time: %.3f s\n", seconds);
    std::printf("nodes per second: %.0f\n", seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    return 0;
}

const CliCommandRegistrar s_Perft({"perft", "DEPTH [SFEN]  count the legal move sequences (even game by default)", RunPerft});

}  // namespace
