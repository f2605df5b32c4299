// The move-list pool of the mate search: lists of 4-byte packed moves appended once per node and read
// back on later visits, one spin lock for the whole pool. The packed move is also the entry of the
// reply-move tables.
#pragma once
#include <cstdint>
#include <type_traits>

#include "board/board.h"

// One packed move. Byte 0 kind (255 no move), 1 from-square (255 a drop), 2 to-square (254 a pass),
// 3 bit 0 m_bAfterNari, bit 1 m_bSrcNari, bits 2-7 a depth 0..63.
struct CCacheSSTCell {
    static constexpr std::uint8_t NO_MOVE = 255;
    static constexpr std::uint8_t PASS_TO = 254;
    static constexpr int DEPTH_MAX = 63;

    std::uint8_t m_nKind;
    std::uint8_t m_nFrom;
    std::uint8_t m_nTo;
    std::uint8_t m_nFlags;

    // Packs a move with a depth (logged and capped at 63); a null move packs as no move.
    static void Init(CCacheSSTCell* pCell, const CSST* pSST, int nDepth);
    // Packs a move for a list (depth 0); a null move packs as no move (logged).
    void Pack(const CSST* pSST);
    // The move for the side to move of the board: 1 with the move, 0 when there is none or it does not
    // fit the board (reported when bLog is set).
    static int Get(const CCacheSSTCell* pCell, CSST& sst, CBoard& board, int bLog);

    void MakeEmpty() { m_nKind = NO_MOVE; }
    bool IsMove() const { return m_nKind != NO_MOVE; }
    int GetDepth() const { return m_nFlags >> 2; }
    std::uint32_t ToWord() const
    {
        return std::uint32_t{m_nKind} | std::uint32_t{m_nFrom} << 8 | std::uint32_t{m_nTo} << 16 |
               std::uint32_t{m_nFlags} << 24;
    }
};
static_assert(sizeof(CCacheSSTCell) == 4);
static_assert(std::is_trivially_copyable_v<CCacheSSTCell>);

class CCacheSST {
public:
    static constexpr int LIST_MAX = 120;  // moves of one stored list

    CCacheSST() = default;
    ~CCacheSST();
    CCacheSST(const CCacheSST&) = delete;
    CCacheSST& operator=(const CCacheSST&) = delete;

    // Allocates bytes / 4 cells. When that much memory cannot be had, smaller pools are tried down to
    // one megabyte; 0 only when even that fails (the pool then has no cells and stores nothing).
    int Init(std::uint32_t nBytes);
    // Appends a list (at most 120 moves); 0 with start 0xFFFFFFFF and length 0 when it does not fit.
    int AddList(const CSSTBase& list, std::uint32_t& nStart, int& nLength);
    // Rewrites a stored list in place with the same number of moves.
    int SetList(const CSSTBase& list, std::uint32_t nStart, int nLength);
    // Decodes a stored list for the board; 0 with an empty list when a move no longer fits.
    int GetList(CSSTBase& list, CBoard& board, std::uint32_t nStart, int nLength);
    // The cell at an index in use, or null.
    CCacheSSTCell* GetCell(std::uint32_t nIndex) const { return nIndex < m_nLast ? &m_pCell[nIndex] : nullptr; }
    // Forgets every list (cells keep their bytes); only while no search runs.
    void Reset()
    {
        m_nLast = 0;
        m_nCollision = 0;
    }
    bool HasCells() const { return m_pCell != nullptr; }

    std::uint32_t m_nCellNum = 0;
    std::uint32_t m_nLast = 0;
    CCacheSSTCell* m_pCell = nullptr;
    std::uint32_t m_nCollision = 0;
    std::uint8_t m_nLock = 0;

private:
    void Release();
};
