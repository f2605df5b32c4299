// The evaluation cache: a direct-mapped table of full static evaluations shared by all search threads,
// one candidate cell per position at (hash XOR hand pack) mod cell count, every access under the cell's
// own spin lock. Every search thread evaluates at nearly every node: one lock for the whole table would
// keep its cache line moving between all the cores, while a lock in the cell shares the line that the
// access loads anyway, and two threads wait for each other only on the same cell.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "board/board.h"

// One cached evaluation, 16 bytes. m_nSide 255 marks an empty cell; m_nLock is the cell's spin lock,
// which filling a cell leaves alone.
struct CEvalTPTCell {
    static constexpr std::uint8_t EMPTY = 255;

    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    std::int16_t m_nScore;
    std::uint8_t m_nSide;
    std::uint8_t m_nLock;

    void Set(const CBoard& board, int score) { Set(board.m_nHash, board, score); }
    // The same with the hash given (the search folds the formation key into it).
    void Set(std::uint64_t hash, const CBoard& board, int score)
    {
        m_nHash = hash;
        MochigomaPack = board.MochigomaPack;
        m_nScore = static_cast<std::int16_t>(score);
        m_nSide = board.m_nSide;
    }
    bool IsUsed() const { return m_nSide != EMPTY; }
    bool IsSame(const CBoard& board) const
    {
        return m_nHash == board.m_nHash && MochigomaPack == board.MochigomaPack && m_nSide == board.m_nSide;
    }
};
static_assert(sizeof(CEvalTPTCell) == 16);
static_assert(std::is_trivially_copyable_v<CEvalTPTCell>);

// Frees cells allocated by CEvalTPT::Init (aligned to a large page).
struct CEvalTPTCellFree {
    void operator()(CEvalTPTCell* p) const;
};

class CEvalTPT {
public:
    static constexpr std::uint32_t CELL_NUM = 1835009;  // 28 MB of cells, independent of HASH_SIZE
    static constexpr int SIZE_MB = 28;
    static constexpr int NOT_FOUND = 2000000001;       // the miss value of Probe, never a score

    CEvalTPT();
    ~CEvalTPT();
    CEvalTPT(const CEvalTPT&) = delete;
    CEvalTPT& operator=(const CEvalTPT&) = delete;

    // Allocates the fixed table on a large-page boundary, offered to the system for large pages (the
    // probes land at random over 28 MB; with small pages nearly each would also miss the address
    // translation cache), and clears it; 0 (logged) when the allocation fails.
    int Init();
    // Marks every cell empty and frees its lock; no lock taken (callers clear only while no search runs).
    void Clear();
    // The cached score of the position, or NOT_FOUND. A formation key (FormKey) is folded into the
    // position hash; 0 for the plain position.
    int Probe(const CBoard& board, std::uint64_t formKey = 0);
    // Replaces the position's cell, whatever it held.
    void Store(const CBoard& board, int score, std::uint64_t formKey = 0);

    // The key of a pair of formations, folded into the position hash of every full evaluation's cell:
    // 0 without formations, so the view's evaluations (no formations) share the plain position key with
    // every other reader of the cache.
    static std::uint64_t FormKey(const CForm* pSente, const CForm* pGote)
    {
        auto mix = [](std::uint64_t x) {
            x += 0x9e3779b97f4a7c15ULL;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
            return x ^ (x >> 31);
        };
        std::uint64_t key = 0;
        if (pSente != nullptr)
            key ^= mix(reinterpret_cast<std::uintptr_t>(pSente));
        if (pGote != nullptr)
            key ^= mix(reinterpret_cast<std::uintptr_t>(pGote) ^ 0x5555555555555555ULL);
        return key;
    }
    // The cell index of a key (hash XOR hand pack). Init is the only allocation and always makes
    // CELL_NUM cells, so the remainder is taken by the constant (a multiply, not a division).
    static std::uint32_t CellIndex(std::uint64_t key) { return static_cast<std::uint32_t>(key % CELL_NUM); }
    // The cell that a full evaluation of the position with the formations of formKey probes (and, on a
    // miss, writes); null without a table.
    CEvalTPTCell* CellFor(const CBoard& board, std::uint64_t formKey) const
    {
        return CellFor(board.m_nHash, board.MochigomaPack, formKey);
    }
    // The same for a position given by its hash and hand pack (a child before its move is made).
    CEvalTPTCell* CellFor(std::uint64_t hash, std::uint32_t pack, std::uint64_t formKey) const
    {
        CEvalTPTCell* pCells = m_pCell.get();
        return pCells == nullptr ? nullptr : pCells + CellIndex(hash ^ formKey ^ std::uint64_t{pack});
    }
    // Starts loading that cell, so that the evaluation's probe does not wait for memory. Changes nothing.
    void Prefetch(std::uint64_t hash, std::uint32_t pack, std::uint64_t formKey) const
    {
        if (const CEvalTPTCell* pCell = CellFor(hash, pack, formKey))
            __builtin_prefetch(pCell, 1);
    }
    void Prefetch(const CBoard& board, std::uint64_t formKey) const
    {
        Prefetch(board.m_nHash, board.MochigomaPack, formKey);
    }
    // The cell of a position without formations (the table must exist), and the array itself (null for
    // no table).
    CEvalTPTCell* GetCell(const CBoard& board) const { return CellFor(board, 0); }
    CEvalTPTCell* GetCells() const { return m_pCell.get(); }

    std::uint32_t m_nCellNum;
    std::uint32_t m_nUsed;
    std::unique_ptr<CEvalTPTCell[], CEvalTPTCellFree> m_pCell;

    // Counts a fill of an empty cell; the threads count under different cell locks.
    void CountFill() { std::atomic_ref<std::uint32_t>(m_nUsed).fetch_add(1, std::memory_order_relaxed); }
};
