// The evaluation cache: a direct-mapped table of full static evaluations shared by all search threads,
// one candidate cell per position at (hash XOR hand pack) mod cell count, every access under one spin lock.
#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

#include "board/board.h"

// One cached evaluation, 16 bytes. m_nSide 255 marks an empty cell.
struct CEvalTPTCell {
    static constexpr std::uint8_t EMPTY = 255;

    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    std::int16_t m_nScore;
    std::uint8_t m_nSide;
    std::uint8_t m_nReserved;

    void Set(const CBoard& board, int score)
    {
        m_nHash = board.m_nHash;
        MochigomaPack = board.MochigomaPack;
        m_nScore = static_cast<std::int16_t>(score);
        m_nSide = board.m_nSide;
        m_nReserved = 0;
    }
    bool IsUsed() const { return m_nSide != EMPTY; }
    bool IsSame(const CBoard& board) const
    {
        return m_nHash == board.m_nHash && MochigomaPack == board.MochigomaPack && m_nSide == board.m_nSide;
    }
};
static_assert(sizeof(CEvalTPTCell) == 16);
static_assert(std::is_trivially_copyable_v<CEvalTPTCell>);

class CEvalTPT {
public:
    static constexpr std::uint32_t CELL_NUM = 1835009;  // 28 MB of cells, independent of HASH_SIZE
    static constexpr int SIZE_MB = 28;
    static constexpr int NOT_FOUND = 2000000001;       // the miss value of Probe, never a score

    CEvalTPT();
    ~CEvalTPT();
    CEvalTPT(const CEvalTPT&) = delete;
    CEvalTPT& operator=(const CEvalTPT&) = delete;

    // Allocates the fixed table and clears it; 0 (logged) when the allocation fails.
    int Init();
    // Marks every cell empty; no lock (callers clear only while no search runs).
    void Clear();
    // The cached score of the position, or NOT_FOUND.
    int Probe(const CBoard& board);
    // Replaces the position's cell, whatever it held.
    void Store(const CBoard& board, int score);

    // The cell of a position (the table must exist), and the array itself (null for no table).
    CEvalTPTCell* GetCell(const CBoard& board) const
    {
        return &m_pCell[(board.m_nHash ^ std::uint64_t{board.MochigomaPack}) % m_nCellNum];
    }
    CEvalTPTCell* GetCells() const { return m_pCell.get(); }

    std::uint32_t m_nCellNum;
    std::uint32_t m_nUsed;
    std::unique_ptr<CEvalTPTCell[]> m_pCell;
    std::uint8_t m_nLock;
};
