// tavrine-cli movebench: Move plus UnMove pairs per second on random middle-game positions.
// The positions come from a fixed seed, so runs are comparable; the timed loop allocates nothing.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/cli_number.h"
#include "cli/command.h"

namespace {

// The most moves one position can hold; Add drops any move beyond this.
constexpr int kMaxMoves = 1024;
// A position with its move set takes about 35 kB: 4096 of them about 140 MB.
constexpr int kMaxPositions = 4096;
// The upper bound for the ROUNDS argument.
constexpr int kMaxRounds = 1000000;

// A fixed-size array, so filling and replaying a set never allocates; the set is rebuilt from
// scratch on every CollectMoves call.
struct MoveSet {
    CSST m_Moves[kMaxMoves];
    int m_nNum = 0;
    void Add(const CSST& m)
    {
        if (m_nNum < kMaxMoves)
            m_Moves[m_nNum++] = m;
    }
};

// The move starts cleared, with m_nGetIndex set to NO_INDEX, so it captures nothing unless a
// capture fills that field in.
CSST BlankMove()
{
    CSST m;
    m.Clear();
    m.m_nGetIndex = NO_INDEX;
    return m;
}

// Board moves and drops of the side to move by the movement table; king captures are left out.
void CollectMoves(const CBoard& b, MoveSet& out)
{
    out.m_nNum = 0;
    const int side = b.m_nSide;
    for (int from = 0; from < BOARD_SIZE; from++) {
        const int idx = b.Board[from];
        // Skips any square whose value is not a piece index below KOMA_MAX, and any piece of the
        // other side.
        if (idx >= KOMA_MAX || b.m_Koma[idx].m_nOwner != side)
            continue;
        const CKoma& k = b.m_Koma[idx];
        // The promoted flag sits in bit 3 above the kind, so a promoted piece has its own row in
        // g_nMoveType: kind 2 unpromoted gives 2, promoted gives 10.
        const int code = k.m_bNari << 3 | k.m_nKind;
        for (int d = 0; d < DIR_NUM; d++) {
            const int type = g_nMoveType[code][d];
            // The direction offsets are negated for side 1, so both sides read the same table.
            const int off = side == 0 ? g_nDirOffset[d] : -g_nDirOffset[d];
            // The loop walks along direction d until the wall; a MOVE_NONE type skips the
            // direction.
            for (int to = from + off; type != MOVE_NONE && b.Board[to] != SQ_WALL; to += off) {
                const int target = b.Board[to];
                // A square holding the mover's own piece or either king ends the ray, so king
                // captures are never generated.
                if (target != SQ_EMPTY && (b.m_Koma[target].m_nOwner == side || b.m_Koma[target].m_nKind == KIND_OU))
                    break;
                CSST m = BlankMove();
                m.m_nSrcIndex = static_cast<std::uint8_t>(idx);
                m.m_nSrcKind = k.m_nKind;
                m.m_nSrcOwner = static_cast<std::uint8_t>(side);
                m.m_nSrcPos = static_cast<std::uint8_t>(from);
                m.m_nAfterPos = static_cast<std::uint8_t>(to);
                m.m_bSrcNari = k.m_bNari;
                if (target != SQ_EMPTY) {
                    m.m_nGetIndex = static_cast<std::uint8_t>(target);
                    m.m_nGetKind = b.m_Koma[target].m_nKind;
                    m.m_bGetNari = b.m_Koma[target].m_bNari;
                }
                out.Add(m);
                // The promotion zone is ranks 1 to 3 for side 0 and ranks 7 to 9 for side 1;
                // leaving or entering it is enough.
                const bool bZone = side == 0 ? (PosRank(from) <= 3 || PosRank(to) <= 3) : (PosRank(from) >= 7 || PosRank(to) >= 7);
                // Gold, king and pieces already promoted get only one move. Any other piece gets a
                // second move with m_bAfterNari set, added after the plain one.
                if (bZone && !k.m_bNari && k.m_nKind != KIND_OU && k.m_nKind != KIND_KIN) {
                    m.m_bAfterNari = 1;
                    out.Add(m);
                }
                // Step moves stop after one square; slides go on over empty squares and stop at a
                // capture.
                if (target != SQ_EMPTY || type == MOVE_STEP)
                    break;
            }
        }
    }
    // Drops are made for kinds from KIND_HI upward; a negative index means no piece of that kind
    // is in hand.
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        const int idx = b.GetMochigomaIndex(kind, side);
        if (idx < 0)
            continue;
        for (int to = 0; to < BOARD_SIZE; to++) {
            if (b.Board[to] != SQ_EMPTY)
                continue;
            // ahead counts the ranks in front of the square for the mover: side 0 on rank 1 gives
            // 0, side 1 on rank 8 gives 1. A knight needs 2, a kind at or above KIND_KYO needs 1,
            // and a pawn is not dropped on a file where m_bFu is set.
            const int ahead = side == 0 ? PosRank(to) - 1 : 9 - PosRank(to);
            if ((kind >= KIND_KYO && ahead == 0) || (kind == KIND_KEI && ahead < 2) ||
                (kind == KIND_FU && b.m_bFu[side][PosCol(to)]))
                continue;
            CSST m = BlankMove();
            m.m_nSrcIndex = static_cast<std::uint8_t>(idx);
            m.m_nSrcKind = static_cast<std::uint8_t>(kind);
            m.m_nSrcOwner = static_cast<std::uint8_t>(side);
            m.m_nAfterPos = static_cast<std::uint8_t>(to);
            out.Add(m);
        }
    }
}

int RunMoveBench(const std::vector<std::string>& args)
{
    int nPositions = 64;
    int nRounds = 200;
    if (!ReadCountArgs("movebench", args,
                       {{"POSITIONS", 1, kMaxPositions, &nPositions}, {"ROUNDS", 1, kMaxRounds, &nRounds}})) {
        std::fprintf(stderr, "movebench: usage: movebench [POSITIONS [ROUNDS]]\n");
        return 2;
    }
    // The hash keys are set up before any board is set up or moved.
    InitHashKeyTable();

    // Middle-game positions: 30 to 69 random moves from the even game.
    std::mt19937 rng(4357);
    std::vector<CBoard> boards(static_cast<std::size_t>(nPositions));
    std::vector<MoveSet> moves(static_cast<std::size_t>(nPositions));
    for (int i = 0; i < nPositions; i++) {
        CBoard& b = boards[static_cast<std::size_t>(i)];
        b.InitHirate();
        // Each position plays 30 + (0..39) random plies, from 30 to 69.
        const int nPlies = 30 + static_cast<int>(rng() % 40);
        CBoardUndo undo;
        for (int ply = 0; ply < nPlies; ply++) {
            // The position's own set serves as scratch during the playout; the call after the loop
            // fills it with the final position's moves.
            MoveSet& set = moves[static_cast<std::size_t>(i)];
            CollectMoves(b, set);
            if (set.m_nNum == 0)
                break;
            b.SaveUndo(undo);
            // The undo record is never used, so each random move stays on the board. The moves
            // come from the table alone and are not checked for leaving the king in check.
            b.Move(set.m_Moves[rng() % static_cast<unsigned>(set.m_nNum)], undo);
        }
        CollectMoves(b, moves[static_cast<std::size_t>(i)]);
    }

    // One undo record is reused for every pair, so the timed loop allocates nothing.
    CBoardUndo undo;
    long long nPairs = 0;
    std::uint64_t check = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < nRounds; r++) {
        for (int i = 0; i < nPositions; i++) {
            CBoard& b = boards[static_cast<std::size_t>(i)];
            const MoveSet& set = moves[static_cast<std::size_t>(i)];
            for (int j = 0; j < set.m_nNum; j++) {
                b.SaveUndo(undo);
                b.Move(set.m_Moves[j], undo);
                // The hashes are summed after each Move, so the work has a visible result and two
                // runs can be compared.
                check += b.m_nHash;
                b.UnMove(undo, set.m_Moves[j]);
            }
            nPairs += set.m_nNum;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The rate is given as 0 when the clock measured no time.
    std::printf("movebench: %d positions, %lld Move+UnMove pairs in %.3f s: %.0f pairs/s (hash sum %016llx)\n",
                nPositions, nPairs, seconds, seconds > 0 ? static_cast<double>(nPairs) / seconds : 0.0,
                static_cast<unsigned long long>(check));
    return 0;
}

CliCommandRegistrar g_registerMoveBench({"movebench", "[POSITIONS [ROUNDS]]  Move+UnMove pairs per second", RunMoveBench});

}  // namespace
