/*
 * Keeps two move statistics that search threads share through relaxed std::atomic_ref reads and
 * writes. CReplyMoveTable holds one reply cell per key move. Store keeps the reply given at the
 * smallest ply, and Lookup returns that cell or an empty one. CBestMoveHistory counts best moves
 * by ply, by side and by source and destination squares, with per-ply and per-side totals. Clear
 * zeroes either table with memset, not atomically.
 */
#include "search/reply_table.h"

#include <cstring>

namespace {

bool IsUsableMove(const CSST* pSST)
{
    return pSST != nullptr && pSST->m_nSrcOwner <= 1 && pSST->m_nStatus != SST_PASS;
}

// The entry of a key move, or -1 for a key that names no square of the board.
int EntryIndex(int nTable, const CSST& key)
{
    // A source of 255 marks a drop; any other source, and every destination, must be a board
    // square.
    if (key.m_nSrcKind >= KIND_NUM || !IsBoardSquare(key.m_nAfterPos) ||
        (key.m_nSrcPos != 255 && !IsBoardSquare(key.m_nSrcPos)))
        return -1;
    const int side = nTable == 1 ? key.m_nSrcOwner ^ 1 : key.m_nSrcOwner;
    const int from = key.m_nSrcPos == 255 ? INDEX81_DROP : ToIndex81(key.m_nSrcPos);
    // Mixed radix 2, 2, 8, 82, 82: side 1, unpromoted, kind 3 gives ((2 * 8 + 3) * 82 + from) * 82
    // + to.
    return (((side * 2 + key.m_bSrcNari) * 8 + key.m_nSrcKind) * 82 + from) * 82 + ToIndex81(key.m_nAfterPos);
}

}  // namespace

void CReplyMoveTable::Store(int nTable, const CSST* pKey, const CSST* pReply, int nPly)
{
    if (!IsUsableMove(pKey) || !IsUsableMove(pReply))
        return;
    const int index = EntryIndex(nTable, *pKey);
    if (index < 0)
        return;
    std::atomic_ref<CCacheSSTCell> entry(m_Cell[index]);
    CCacheSSTCell old = entry.load(std::memory_order_relaxed);
    // The reply goes in only when the entry is empty or nPly is below its stored ply; an equal ply
    // keeps the old reply.
    if (old.ToWord() != 0 && nPly >= old.GetDepth())
        return;
    CCacheSSTCell cell;
    CCacheSSTCell::Init(&cell, pReply, nPly);
    // A failed exchange reloads the entry: the reply goes in only while the entry still wants it.
    while (!entry.compare_exchange_weak(old, cell, std::memory_order_relaxed))
        if (old.ToWord() != 0 && nPly >= old.GetDepth())
            return;
}

void CReplyMoveTable::Lookup(int nTable, const CSST* pKey, CCacheSSTCell& reply)
{
    reply.MakeEmpty();
    if (!IsUsableMove(pKey))
        return;
    const int index = EntryIndex(nTable, *pKey);
    if (index < 0)
        return;
    const CCacheSSTCell entry = std::atomic_ref<CCacheSSTCell>(m_Cell[index]).load(std::memory_order_relaxed);
    if (entry.ToWord() != 0)
        reply = entry;
}

void CReplyMoveTable::Clear()
{
    std::memset(m_Cell, 0, sizeof(m_Cell));
}

void CBestMoveHistory::Update(const CSST* pSST, int nPly)
{
    if (pSST == nullptr || nPly < 0 || nPly > PLY_MAX || pSST->m_nSrcOwner > 1 || pSST->m_nSrcKind >= KIND_NUM)
        return;
    // A pass or a record without a board square has no place in the counts.
    if (!IsBoardSquare(pSST->m_nAfterPos) || (pSST->m_nSrcPos != 255 && !IsBoardSquare(pSST->m_nSrcPos)))
        return;
    const int c = pSST->m_bSrcNari * 8 + pSST->m_nSrcKind;
    const int s = pSST->m_nSrcOwner;
    const int d = ToIndex81(pSST->m_nAfterPos);
    // Drops count in their own INDEX81_DROP row, which is why the squares table has 82 source
    // rows.
    const int f = pSST->m_nSrcPos == 255 ? INDEX81_DROP : ToIndex81(pSST->m_nSrcPos);
    auto add = [](std::uint32_t& nCount) {
        std::atomic_ref<std::uint32_t>(nCount).fetch_add(1, std::memory_order_relaxed);
    };
    // Each counter is bumped on its own, so a reader may see a row and its total from different
    // moments.
    add(m_nByPly[nPly][c][d]);
    add(m_nPlyTotal[nPly]);
    add(m_nBySide[s][c][d]);
    add(m_nSideTotal[s]);
    add(m_nBySquares[s][f][d]);
}

void CBestMoveHistory::Clear()
{
    std::memset(m_nByPly, 0, sizeof(m_nByPly));
    std::memset(m_nPlyTotal, 0, sizeof(m_nPlyTotal));
    std::memset(m_nSideTotal, 0, sizeof(m_nSideTotal));
    std::memset(m_nBySide, 0, sizeof(m_nBySide));
    std::memset(m_nBySquares, 0, sizeof(m_nBySquares));
}
