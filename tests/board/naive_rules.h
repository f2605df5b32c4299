// A plain move generator for the move-generation tests, written without the attack tables: every piece
// in every direction over the board, every drop onto every empty square, then each move made on the
// board and tested for the own king left attacked, the pawn-drop mate, two pawns on a file and squares a
// piece could never leave. Slow and obvious on purpose; the generators are compared against it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "rules_test_util.h"

namespace naive {

inline int Off(int side, int d) { return side ? -g_nDirOffset[d] : g_nDirOffset[d]; }
inline bool InZone(int side, int pos) { return side == 0 ? PosRank(pos) <= 3 : PosRank(pos) >= 7; }
// Rows still ahead of a piece of that side on pos.
inline int Ahead(int side, int pos) { return side == 0 ? PosRank(pos) - 1 : 9 - PosRank(pos); }
inline bool Dead(int side, int kind, int pos)
{
    return ((kind == KIND_FU || kind == KIND_KYO) && Ahead(side, pos) == 0) || (kind == KIND_KEI && Ahead(side, pos) < 2);
}
inline bool IsPiece(const CBoard& b, int pos) { return b.Board[pos] < KOMA_MAX; }
inline int OwnerAt(const CBoard& b, int pos) { return b.m_Koma[b.Board[pos]].m_nOwner; }

// Calls fn(square) for every square the piece on `from` reaches: each step, and each slide square up to
// and including the first occupied one.
template <class Fn>
void ForEachReach(const CBoard& b, int from, Fn fn)
{
    const CKoma& k = b.m_Koma[b.Board[from]];
    const int code = (k.m_bNari << 3 | k.m_nKind) & 15;
    for (int d = 0; d < DIR_NUM; d++) {
        const int type = g_nMoveType[code][d];
        if (type == MOVE_NONE)
            continue;
        for (int s = from + Off(k.m_nOwner, d); b.Board[s] != SQ_WALL; s += Off(k.m_nOwner, d)) {
            fn(s);
            if (type == MOVE_STEP || b.Board[s] != SQ_EMPTY)
                break;
        }
    }
}

// The piece on `from` reaches `sq` now.
inline bool PieceAttacks(const CBoard& b, int from, int sq)
{
    bool bReaches = false;
    ForEachReach(b, from, [&](int s) { bReaches = bReaches || s == sq; });
    return bReaches;
}

inline bool Attacked(const CBoard& b, int sq, int bySide)
{
    for (int from = 0; from < BOARD_SIZE; from++)
        if (IsPiece(b, from) && OwnerAt(b, from) == bySide && PieceAttacks(b, from, sq))
            return true;
    return false;
}

inline int KingSq(const CBoard& b, int side)
{
    for (int s = 0; s < BOARD_SIZE; s++)
        if (IsPiece(b, s) && OwnerAt(b, s) == side && b.m_Koma[b.Board[s]].m_nKind == KIND_OU)
            return s;
    return -1;
}

inline bool PawnOnFile(const CBoard& b, int side, int pos)
{
    for (int r = 1; r <= 9; r++) {
        const int s = MakePos(PosFile(pos), r);
        if (IsPiece(b, s) && OwnerAt(b, s) == side && b.m_Koma[b.Board[s]].m_nKind == KIND_FU && !b.m_Koma[b.Board[s]].m_bNari)
            return true;
    }
    return false;
}

// Every move by the movement rules of the side to move. With bDeadPlain the plain moves onto squares the
// piece could never leave are included too (they are not legal).
inline std::vector<CSST> Pseudo(const CBoard& b, bool bDeadPlain = false)
{
    std::vector<CSST> out;
    const int side = b.m_nSide;
    for (int from = 0; from < BOARD_SIZE; from++) {
        if (!IsPiece(b, from) || OwnerAt(b, from) != side)
            continue;
        const CKoma& k = b.m_Koma[b.Board[from]];
        ForEachReach(b, from, [&](int s) {
            if (IsPiece(b, s) && OwnerAt(b, s) == side)
                return;
            const bool bCanPromote = !k.m_bNari && k.m_nKind != KIND_OU && k.m_nKind != KIND_KIN &&
                                     (InZone(side, from) || InZone(side, s));
            if (k.m_bNari || bDeadPlain || !Dead(side, k.m_nKind, s))
                out.push_back(rulestest::BoardMove(b, from, s, 0));
            if (bCanPromote)
                out.push_back(rulestest::BoardMove(b, from, s, 1));
        });
    }
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        if (b.m_nMochigomaNum[side][kind] == 0)
            continue;
        for (int s = 0; s < BOARD_SIZE; s++) {
            if (b.Board[s] != SQ_EMPTY || Dead(side, kind, s) || (kind == KIND_FU && PawnOnFile(b, side, s)))
                continue;
            out.push_back(rulestest::DropMove(b, kind, s));
        }
    }
    return out;
}

// A move from USI-like text ("7g7f", "8h2b+", "P*5e") for the side to move, built without any check so
// that illegal moves can be written too.
inline CSST UsiMove(const CBoard& b, const std::string& t)
{
    auto square = [](char file, char rank) { return MakePos(file - '0', rank - 'a' + 1); };
    if (t.size() >= 4 && t[1] == '*') {
        const std::string kinds = "?RBGSNLP";
        return rulestest::DropMove(b, static_cast<int>(kinds.find(t[0])), square(t[2], t[3]));
    }
    return rulestest::BoardMove(b, square(t[0], t[1]), square(t[2], t[3]), t.size() == 5 && t[4] == '+');
}

// Makes the move, calls fn(board) and unmakes it.
template <class Fn>
auto WithMove(CBoard& b, const CSST& m, Fn fn)
{
    CBoardUndo undo;
    b.SaveUndo(undo);
    b.Move(m, undo);
    auto result = fn(b);
    b.UnMove(undo, m);
    return result;
}

inline bool KingSafeAfter(CBoard& b, const CSST& m)
{
    const int side = m.m_nSrcOwner;
    return WithMove(b, m, [&](CBoard& a) {
        const int k = KingSq(a, side);
        return k < 0 || !Attacked(a, k, side ^ 1);
    });
}

inline bool ChecksAfter(CBoard& b, const CSST& m)
{
    const int side = m.m_nSrcOwner;
    return WithMove(b, m, [&](CBoard& a) {
        const int k = KingSq(a, side ^ 1);
        return k >= 0 && Attacked(a, k, side);
    });
}

inline std::vector<CSST> Legal(CBoard& b, bool bPawnDropMateRule = true);

// A pawn drop that checks and leaves the opponent no legal reply.
inline bool PawnDropMates(CBoard& b, const CSST& m)
{
    if (m.m_nSrcPos != POS_HAND || m.m_nSrcKind != KIND_FU || !ChecksAfter(b, m))
        return false;
    return WithMove(b, m, [](CBoard& a) { return Legal(a, false).empty(); });
}

inline std::vector<CSST> Legal(CBoard& b, bool bPawnDropMateRule)
{
    std::vector<CSST> out;
    for (const CSST& m : Pseudo(b)) {
        if (m.m_nGetIndex != NO_INDEX && m.m_nGetKind == KIND_OU)
            continue;
        if (KingSafeAfter(b, m) && !(bPawnDropMateRule && PawnDropMates(b, m)))
            out.push_back(m);
    }
    return out;
}

// The fields that make a move, scores and search marks left out.
using MoveKey = std::array<int, 12>;
inline MoveKey Key(const CSST& m)
{
    return {m.m_nSrcIndex, m.m_nSrcKind, m.m_nSrcOwner, m.m_nSrcPos, m.m_nAfterPos, m.m_nGetIndex,
            m.m_nGetIndex == NO_INDEX ? 0 : m.m_nGetKind, m.m_nStatus, m.m_bSrcNari, m.m_bAfterNari,
            m.m_nGetIndex == NO_INDEX ? 0 : m.m_bGetNari, m.m_nGenPhase};
}
template <class Range>
std::vector<MoveKey> Keys(const Range& moves)
{
    std::vector<MoveKey> keys;
    for (const CSST& m : moves)
        keys.push_back(Key(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}
inline std::vector<CSST> ToVector(const CSSTBase& list) { return std::vector<CSST>(list.m_pSST, list.m_pSST + list.m_nSize); }
// (to, promotes) of the moves of the piece on `from`, in list order.
inline std::vector<std::pair<int, int>> MovesFrom(const CSSTBase& list, int from)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < list.m_nSize; i++)
        if (list[i].m_nSrcPos == from)
            out.emplace_back(list[i].m_nAfterPos, list[i].m_bAfterNari);
    return out;
}
inline bool HasDuplicates(std::vector<MoveKey> keys) { return std::adjacent_find(keys.begin(), keys.end()) != keys.end(); }

// Positions from seeded random games out of the start position (the even game when sfen is empty),
// each played until mate or the ply limit; every position on the way is handed to fn. Captures are
// preferred half the time so that hands fill.
template <class Fn>
void ForRandomPositions(unsigned nSeed, int nGames, int nPlies, Fn fn, const std::string& sfen = "")
{
    std::mt19937 rng(nSeed);
    for (int g = 0; g < nGames; g++) {
        CBoard b = sfen.empty() ? CBoard{} : rulestest::FromSfen(sfen);
        if (sfen.empty())
            b.InitHirate();
        for (int ply = 0; ply < nPlies; ply++) {
            std::vector<CSST> legal = Legal(b);
            fn(b, legal);
            if (legal.empty())
                break;
            std::vector<CSST> captures;
            for (const CSST& m : legal)
                if (m.m_nGetIndex != NO_INDEX)
                    captures.push_back(m);
            const std::vector<CSST>& pool = !captures.empty() && rng() % 2 ? captures : legal;
            rulestest::Play(b, pool[rng() % pool.size()]);
        }
    }
}

struct Sample {
    CBoard m_Board;
    std::vector<CSST> m_Legal;
};

// Positions of seeded random games, made once for the whole test program.
inline const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = [] {
        InitHashKeyTable();
        std::vector<Sample> out;
        auto keep = [&](const CBoard& b, const std::vector<CSST>& legal) { out.push_back({b, legal}); };
        ForRandomPositions(20240611u, 14, 70, keep);
        // Open positions with sliders behind own pieces on the kings' lines, for discovered checks,
        // pins and checks by distant pieces.
        ForRandomPositions(7u, 4, 40, keep, "3gk4/4s4/9/4N4/9/4R1B2/9/5G3/4K3L w Pp 1");
        ForRandomPositions(8u, 4, 40, keep, "k8/1s7/9/3B5/9/5L3/4r4/9/3GK4 b RSPbgn 1");
        ForRandomPositions(9u, 4, 40, keep, "l3k4/9/2n1g4/3P5/9/6b2/4S4/2R6/4K4 b P2p 1");
        return out;
    }();
    return samples;
}

}  // namespace naive
