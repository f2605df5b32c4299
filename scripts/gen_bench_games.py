#!/usr/bin/env python3
"""Self-play games for the evaluation benchmark (src/cli/bench_games.cpp).

Each game opens with a few seeded pawn moves drawn from a short list of common first moves, then the
engine plays both sides through `tavrine-cli think` (one thread, a fast time-limited level; even seeds use
the first level, odd seeds the second) until the ply limit, a resignation or mate, or a position that
occurred before. Games shorter than the minimum are dropped. The searches run on the clock, so a second
run gives other games: the output is generated once and kept in the source.

Prints the games as C++ string literals, one game per entry, ready for the table in bench_games.cpp;
progress goes to stderr.

    python3 scripts/gen_bench_games.py --cli build/bin/tavrine-cli > games.inc
"""

import argparse
import concurrent.futures
import random
import subprocess
import sys

START_SFEN_BOARD = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL"

# Common first moves: first player, second player.
OPENING_MOVES = (("7g7f", "2g2f", "5g5f", "6g6f"), ("3c3d", "8c8d", "5c5d", "4c4d"))


class Position:
    """Just enough of a position to play USI moves and spot a repetition: no legality."""

    def __init__(self):
        self.board = {}  # (file 1-9, rank 1-9) -> piece, upper case first player, '+' prefix promoted
        self.hands = ({}, {})
        self.side = 0
        for rank, row in enumerate(START_SFEN_BOARD.split("/"), start=1):
            file = 9
            for ch in row:
                if ch.isdigit():
                    file -= int(ch)
                else:
                    self.board[(file, rank)] = ch
                    file -= 1

    @staticmethod
    def square(text):
        return int(text[0]), ord(text[1]) - ord("a") + 1

    def own(self, piece):
        return piece[-1].isupper() == (self.side == 0)

    def play(self, move):
        if move[1] == "*":
            kind = move[0]
            self.hands[self.side][kind] -= 1
            self.board[self.square(move[2:4])] = kind if self.side == 0 else kind.lower()
        else:
            src, dst = self.square(move[0:2]), self.square(move[2:4])
            piece = self.board.pop(src)
            captured = self.board.get(dst)
            if captured is not None:
                kind = captured[-1].upper()
                self.hands[self.side][kind] = self.hands[self.side].get(kind, 0) + 1
            if move.endswith("+"):
                piece = "+" + piece
            self.board[dst] = piece
        self.side ^= 1

    def key(self):
        hands = tuple(tuple(sorted((k, n) for k, n in h.items() if n)) for h in self.hands)
        return tuple(sorted(self.board.items())), hands, self.side

    def pawn_push_possible(self, move):
        """A one-step pawn move from the opening list: own pawn on the source, destination empty."""
        piece = self.board.get(self.square(move[0:2]))
        return piece is not None and piece.upper() == "P" and self.own(piece) and \
            self.square(move[2:4]) not in self.board


def think(cli, level, moves):
    position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
    out = subprocess.run([cli, "think", "--level", str(level), "--threads", "1", position],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("bestmove "):
            return line.split()[1]
    raise RuntimeError("no bestmove from think: " + out)


def play_game(cli, seed, level, max_plies):
    rng = random.Random(seed)
    opening_plies = rng.randint(2, 6)
    pos = Position()
    seen = {pos.key()}
    moves = []
    end = "ply limit"
    while len(moves) < max_plies:
        if len(moves) < opening_plies:
            candidates = [m for m in OPENING_MOVES[pos.side] if pos.pawn_push_possible(m)]
            move = rng.choice(candidates)
        else:
            move = think(cli, level, moves)
        if move == "resign":
            end = "resign"
            break
        pos.play(move)
        moves.append(move)
        if pos.key() in seen:
            end = "repetition"
            break
        seen.add(pos.key())
    return seed, level, moves, end


def cpp_literal(moves, per_line=16):
    lines = [" ".join(moves[i:i + per_line]) for i in range(0, len(moves), per_line)]
    return "\n".join('    "%s%s"' % (text, " " if i + 1 < len(lines) else "") for i, text in enumerate(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default="build/bin/tavrine-cli")
    parser.add_argument("--games", type=int, default=40, help="games to keep")
    parser.add_argument("--levels", type=int, nargs=2, default=(22, 28), help="think levels, by seed parity")
    parser.add_argument("--max-plies", type=int, default=130)
    parser.add_argument("--min-plies", type=int, default=50, help="shorter games are dropped")
    parser.add_argument("--jobs", type=int, default=4, help="games played at once")
    args = parser.parse_args()

    kept = []
    seed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        while len(kept) < args.games:
            # A batch of seeds in order; the first games (by seed) long enough are kept.
            batch = range(seed, seed + args.games - len(kept) + args.jobs)
            seed = batch.stop
            futures = [pool.submit(play_game, args.cli, s, args.levels[s % 2], args.max_plies) for s in batch]
            for f in futures:
                s, level, moves, end = f.result()
                ok = len(moves) >= args.min_plies
                print("seed %d level %d: %d plies, %s%s" % (s, level, len(moves), end, "" if ok else " (dropped)"),
                      file=sys.stderr)
                if ok and len(kept) < args.games:
                    kept.append((s, level, moves, end))

    for s, level, moves, end in kept:
        print("    // seed %d, level %d, %d plies, %s" % (s, level, len(moves), end))
        print(cpp_literal(moves) + ",")


if __name__ == "__main__":
    main()
