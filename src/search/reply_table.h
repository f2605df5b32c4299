// The reply-move tables and the best-move statistics the node search keeps for move ordering.
// Each block is shared by all search threads without a lock: every search thread reads and writes them at
// nearly every node, and one lock per block would keep its cache line moving between all the cores.
// An entry is one 4-byte word, read, written and replaced atomically; a count is added to atomically.
#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "search/cache_sst.h"

// Board square (38..182) to 0..80; a drop's source is 81.
constexpr int ToIndex81(int pos) { return PosCol(pos) + PosRow(pos) * 9; }
constexpr int INDEX81_DROP = 81;

// For a key move, the reply last found best after it: the first table is keyed by the opponent's last
// move (a counter-move table), the second by the side's own previous move (a follow-up table).
struct CReplyMoveTable {
    static constexpr int CELL_NUM = 2 * 2 * 8 * 82 * 82;

    alignas(4) CCacheSSTCell m_Cell[CELL_NUM];  // an all-zero entry is empty; aligned for atomic access

    // nTable 1: the replier is the side to move after the key move; 2: the key move's own side.
    // A reply found at a smaller ply than the stored one replaces it; others leave it. A reply stored by
    // another thread meanwhile is judged again, as if the two stores had come one after the other.
    void Store(int nTable, const CSST* pKey, const CSST* pReply, int nPly);
    // The stored reply, or a cell marked no move.
    void Lookup(int nTable, const CSST* pKey, CCacheSSTCell& reply);
    void Clear();  // zero-fills the entries
};
static_assert(sizeof(CReplyMoveTable::m_Cell) == 860672);
static_assert(std::atomic_ref<CCacheSSTCell>::is_always_lock_free);
static_assert(std::is_trivially_copyable_v<CReplyMoveTable>);

// Counts of the best moves of searched nodes by ply, piece and squares.
struct CBestMoveHistory {
    static constexpr int PLY_NUM = 49;
    static constexpr int PLY_MAX = 47;  // deeper nodes are not counted

    std::uint32_t m_nByPly[PLY_NUM][16][81];
    std::uint32_t m_nPlyTotal[PLY_NUM];
    std::uint32_t m_nSideTotal[2];
    std::uint32_t m_nBySide[2][16][81];
    std::uint32_t m_nBySquares[2][82][81];

    void Update(const CSST* pSST, int nPly);
    void Clear();  // zero-fills the counts

    // The move ordering reads the counts while other threads add to them: both sides go through relaxed
    // atomic accesses; a count read between the five adds of an update only shifts an ordering value.
    static std::uint32_t Read(const std::uint32_t& nCount)
    {
        return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(nCount)).load(std::memory_order_relaxed);
    }
};
static_assert(sizeof(CBestMoveHistory) == 317724);
static_assert(std::is_trivially_copyable_v<CBestMoveHistory>);
