// tavrine-cli perft: counts the legal move sequences of a given length from a position, with the count
// below every first move (USI notation), the total, the time taken and the rate.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "cli/cli_number.h"
#include "cli/cli_position.h"
#include "cli/command.h"

namespace {

// The most plies DEPTH may ask for.
constexpr int kMaxDepth = 12;

// DEPTH is the first argument; any further arguments are joined into a position, and "startpos" is
// used when none are given. A bad depth or position gives exit 2.
int RunPerft(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "perft: usage: perft DEPTH [\"position startpos|sfen ... [moves ...]\"|SFEN]\n");
        return 2;
    }
    int nDepth = 0;
    if (!ReadWholeNumberArg("perft", "DEPTH", args[0], 1, kMaxDepth, nDepth))
        return 2;
    InitHashKeyTable();

    // The even game by default.
    CCliPosition position;
    std::string error;
    std::vector<std::string> text(args.begin() + 1, args.end());
    if (text.empty())
        text.push_back("startpos");
    if (!ParseCliPosition(text, position, error)) {
        std::fprintf(stderr, "perft: %s\n", error.c_str());
        return 2;
    }
    CBoard& board = position.m_Board;

    // The time covers the root move generation and every subtree, but not the argument parsing.
    const auto start = std::chrono::steady_clock::now();
    CSST buf[SST_LIST_MAX];
    CSSTBase list(buf, SST_LIST_MAX);
    // The root moves are expanded here instead of in Perft, so each one gets its own count line.
    GenLegalMoves(board, list);
    CBoardUndo undo;
    std::uint64_t total = 0;
    std::string usi;
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& m = list[i];
        board.SaveUndo(undo);
        board.Move(m, undo);
        // Each root move is made, its subtree is counted one ply shallower, and the move is taken
        // back before the next one.
        const std::uint64_t n = Perft(board, nDepth - 1);
        board.UnMove(undo, m);
        // The USI text is made from the root list entry after the board is restored.
        m.GetUSI(usi);
        std::printf("%s: %llu\n", usi.c_str(), static_cast<unsigned long long>(n));
        total += n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The root move count; a position with no legal move prints 0 here and a total of 0.
    std::printf("moves: %d\n", list.m_nSize);
    std::printf("total: %llu\n", static_cast<unsigned long long>(total));
    std::printf("time: %.3f s\n", seconds);
    // The total of the counted sequences divided by the elapsed seconds, or 0 when no time was
    // measured.
    std::printf("nodes per second: %.0f\n", seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    return 0;
}

const CliCommandRegistrar s_Perft({"perft",
                                   "DEPTH [\"position startpos|sfen ... [moves ...]\"|SFEN]  count the legal move "
                                   "sequences (even game by default)",
                                   RunPerft});

}  // namespace
