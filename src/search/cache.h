// The hash tables of positions: the two normal transposition tables (mode 1), the mate-search tables of
// attacker and defender nodes (modes 2 and 3) and the repetition table of the game history (mode 6).
// Every cell carries its own one-byte spin lock, so the search threads share a table without a
// table-wide lock. Nothing is allocated after Init.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "board/board.h"

// Memory of a table, zero-filled, in a mapping of its own on a large-page boundary with large pages offered
// to the system (random probes over many megabytes then rarely miss the address translation cache);
// bResident: its pages are written now rather than at their first use. Null when it cannot be had.
std::uint8_t* AllocateTableMemory(std::size_t nBytes, bool bResident);
void FreeTableMemory(std::uint8_t* p, std::size_t nBytes);

// Flag bits shared by both cell layouts.
enum : std::uint8_t {
    CACHE_USED = 0x01,
    CACHE_LOWER = 0x02,      // the score was at least beta
    CACHE_UPPER = 0x04,      // the score was at most alpha
    CACHE_SRC_NARI = 0x08,   // m_bSrcNari of the stored move
    CACHE_AFTER_NARI = 0x10, // m_bAfterNari of the stored move
    CACHE_BIT5 = 0x20,       // normal: threat flag; repetition: in check; mate tables: node expanded
    CACHE_ANY_DEPTH = 0x40,  // 24-byte cells: the entry holds at any remaining depth
    CACHE_SIDE = 0x80,       // 24-byte cells: the side to move
};

// The 24-byte cell of the normal and repetition tables.
struct CCacheCell {
    // m_nScoreKind: 0 none, 1..5 the values 0, -1, +1, 30000, -30000.
    static constexpr int SCORE_KIND_VALUE[6] = {0, 0, -1, 1, 30000, -30000};

    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    std::int16_t m_nScore;
    std::uint8_t m_nDepth;      // remaining depth points when stored; 255 for a mate entry
    std::uint8_t m_nRepLevel;   // iteration of the normal search when stored
    std::uint8_t m_nScoreKind;
    std::uint8_t m_nHSD;        // kinds 4 and 5: plies to the mate
    std::uint8_t m_nFlags;
    std::uint8_t m_nMoveKind;   // 255 no move
    std::uint8_t m_nMoveFrom;   // 255 a drop
    std::uint8_t m_nMoveTo;     // 254 a pass
    std::uint8_t m_nLock;
    std::uint8_t m_nReserved;

    bool IsUsed() const { return (m_nFlags & CACHE_USED) != 0; }
    bool IsMate() const { return m_nScoreKind == 4 || m_nScoreKind == 5; }
    int GetSide() const { return m_nFlags >> 7; }
    bool IsSame(std::uint64_t hash, std::uint32_t pack, int side) const
    {
        return m_nHash == hash && MochigomaPack == pack && GetSide() == side;
    }
    // Maps a value to its kind (anything but 0, -1, 1, 30000, -30000 to kind 0) and sets the distance.
    void SetScoreKind(int value, int nHSD);
    int GetScoreKindValue() const { return SCORE_KIND_VALUE[m_nScoreKind < 6 ? m_nScoreKind : 0]; }
    // Writes the move fields and flag bits 3-4 (no move: kind 255; a pass: to-square 254).
    void SetMove(const CSST* pSST);
    // The stored move as a move of the board: 0 with the empty move when the cell is empty or the move
    // does not fit (reported); 1 otherwise, also for a cell without a move.
    static int GetSST(const CCacheCell* pCell, CSST& sst, const CBoard& board);
};
static_assert(sizeof(CCacheCell) == 24);
static_assert(offsetof(CCacheCell, m_nLock) == 22);
static_assert(std::is_trivially_copyable_v<CCacheCell>);

// The 32-byte cell of the mate-search tables.
struct CCacheTsumeCell {
    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    std::int16_t m_nScore;   // +-30000 mate, +-1 no mate, 0 not settled, else the best line's value
    std::uint8_t m_nSide;
    std::uint8_t m_nDepth;   // 255: holds at every depth
    std::uint8_t m_nHSD;
    std::uint8_t m_nFlags;
    std::uint8_t m_nMoveKind;
    std::uint8_t m_nMoveFrom;
    std::uint8_t m_nMoveTo;
    std::uint8_t m_nLock;
    std::uint8_t m_nListSize;
    std::uint8_t m_nReserved;
    std::int32_t m_nListStart;  // the node's list in the move-list pool; -1 none
    std::uint32_t m_nReserved2;

    bool IsUsed() const { return (m_nFlags & CACHE_USED) != 0; }
    bool IsSame(std::uint64_t hash, std::uint32_t pack, int side) const
    {
        return m_nHash == hash && MochigomaPack == pack && m_nSide == side;
    }
    // Builds a record of a mate-search node.
    static void Fill(CCacheTsumeCell& cell, std::uint64_t hash, std::uint32_t pack, int score, int alpha, int beta,
                     int side, int depth, int nHSD, int bExpanded, const CSST* pBest);
    // The stored move as a move of the board; in mode 3 a drop missing from the hand of a cell with
    // another hand pack (a dominance hit) fails without a report; other failures are reported when bLog.
    static int GetSST(const CCacheTsumeCell* pCell, CSST& sst, const CBoard& board, int nMode, int bLog);
};
static_assert(sizeof(CCacheTsumeCell) == 32);
static_assert(offsetof(CCacheTsumeCell, m_nLock) == 21);
static_assert(std::is_trivially_copyable_v<CCacheTsumeCell>);

// The table sizes in MB from HASH_SIZE and the installed memory.
struct CCacheSizes {
    std::uint32_t m_nMemoryMB;
    std::uint32_t m_nTotalMB;
    std::uint32_t m_nNormalMB;      // each of the two normal tables
    std::uint32_t m_nTsumeOuteMB;
    std::uint32_t m_nTsumeUkeMB;
    std::uint32_t m_nSSTMB;         // the move-list pool
};

class CCache {
public:
    enum { MODE_NORMAL = 1, MODE_TSUME_OUTE = 2, MODE_TSUME_UKE = 3, MODE_SENNICHITE = 6 };
    static constexpr int WINDOW = 16;  // cells probed by the normal tables

    CCache() = default;
    ~CCache();
    CCache(const CCache&) = delete;
    CCache& operator=(const CCache&) = delete;

    // Sizes from HASH_SIZE (0: half the memory, at most 400) and GetPhysicalMemoryMB().
    static CCacheSizes CalcSizes(int nHashSize);

    // Allocates the cells. When the full size cannot be had, halves it down to one megabyte (or the
    // request, if smaller); 0 only when even that fails, and the table then has no cells: probes find
    // nothing and stores are dropped.
    int Init(std::uint32_t nBytes, int nMode);
    bool HasCells() const { return m_pCell != nullptr; }
    void Clear();
    void SetZeroDepth();
    int IsFull() const;
    // No cell has been filled since the last Clear: a probe would find nothing, and the copy probes
    // below say so without touching a cell. (A store racing with the test is seen by later probes.)
    bool IsEmpty() const
    {
        std::atomic_ref<std::uint32_t> nUsed(const_cast<std::uint32_t&>(m_nUsed));
        return nUsed.load(std::memory_order_relaxed) == 0;
    }

    // ---- 24-byte tables. A returned cell is locked; the caller releases it with Unlock.
    CCacheCell* Get(const CBoard& board);
    CCacheCell* GetByKey(const CBoardKey& key);
    void GetCopy(const CBoard& board, CCacheCell& out);
    void Set(const CBoard& board, const CCacheCell& record);
    void SetMate(const CBoard& board, const CCacheTsumeCell& record);

    // ---- 32-byte tables.
    static constexpr std::uint32_t NO_CELL = 0xFFFFFFFFu;
    // Where a probe of a mate table stopped, for a store of the same position into the same table later
    // in the node: the store's walk starts there instead of at the home cell. A cell of a mate table keeps
    // its position once it has one, so the cells in front stay what the probe saw.
    struct CMateProbe {
        const CCache* m_pTable = nullptr;
        std::uint64_t m_nHash = 0;
        std::uint32_t m_nPack = 0;
        int m_nSide = -1;
        std::uint32_t m_nStop = NO_CELL;  // the position's own cell or the first empty one
        std::uint32_t m_nPassed = 0;      // cells in front of it
        std::uint32_t m_nOtherHash = 0;   // of those, the cells of another board (collisions of a store)
    };
    CCacheTsumeCell* GetForStore(const CBoard& board);
    CCacheTsumeCell* GetForStoreByKey(const CBoardKey& key);
    void GetForStoreCopy(const CBoard& board, CCacheTsumeCell& out);
    CCacheTsumeCell* GetTsume(const CBoard& board, CMateProbe* pProbe = nullptr);
    void GetTsumeCopy(const CBoard& board, CCacheTsumeCell& out, CMateProbe* pProbe = nullptr);
    void SetTsume(const CBoard& board, const CCacheTsumeCell& record, const CMateProbe* pProbe = nullptr);

    static void Unlock(CCacheCell* pCell);
    static void Unlock(CCacheTsumeCell* pCell);

    // Starts loading the home cell of the board's position into the processor's cache, so that a probe
    // or store of the position soon after does not wait for memory at its first cell. Changes nothing.
    void Prefetch(const CBoard& board) const { Prefetch(board.m_nHash, board.MochigomaPack); }
    // The same for a position given by its hash and hand pack (a child before its move is made).
    void Prefetch(std::uint64_t hash, std::uint32_t pack) const
    {
        if (m_pCell == nullptr || IsEmpty())
            return;
        const std::uint32_t nSize = CellSize();
        const std::uint8_t* p = m_pCell + static_cast<std::size_t>(Home(Key{hash, pack, 0})) * nSize;
        // The lock byte is written first; a cell may straddle two lines.
        __builtin_prefetch(p, 1);
        __builtin_prefetch(p + nSize - 1, 1);
    }

    std::uint32_t m_nCellNum = 0xFFFFFFFFu;
    std::uint32_t m_nUsed = 0;
    std::uint8_t* m_pCell = nullptr;
    std::uint32_t m_nCollision = 0;
    std::uint8_t m_nMode = 0;

private:
    struct Key {
        std::uint64_t m_nHash;
        std::uint32_t m_nPack;
        int m_nSide;
    };
    static Key MakeKey(const CBoard& board) { return {board.m_nHash, board.MochigomaPack, board.m_nSide}; }
    static Key MakeKey(const CBoardKey& key) { return {key.m_nHash, key.MochigomaPack, key.m_nSide}; }
    std::uint32_t Home(const Key& key) const
    {
        const std::uint64_t h = m_nMode == MODE_NORMAL ? key.m_nHash ^ std::uint64_t{key.m_nPack} : key.m_nHash;
        return static_cast<std::uint32_t>(h % m_nCellNum);
    }
    std::uint32_t CellSize() const { return m_nMode == MODE_TSUME_OUTE || m_nMode == MODE_TSUME_UKE ? 32 : 24; }
    CCacheCell* Cell(std::uint32_t i) const { return reinterpret_cast<CCacheCell*>(m_pCell) + i; }
    CCacheTsumeCell* TsumeCell(std::uint32_t i) const { return reinterpret_cast<CCacheTsumeCell*>(m_pCell) + i; }
    std::uint32_t Next(std::uint32_t i) const { return i + 1 == m_nCellNum ? 0 : i + 1; }
    CCacheCell* Find(const Key& key);
    // The position's own cell or the first empty one, locked; from the probe's stop when one is given.
    CCacheTsumeCell* FindForStore(const Key& key, bool bCount, const CMateProbe* pProbe = nullptr);
    // A probe of a mate table in one walk from the home cell up to the first empty one: the position's
    // own entry, else the first proven mate that covers it (CoversAsMate); NO_CELL for none. Every cell
    // it looks at is released again. Where the walk stopped goes to the probe record when one is given.
    std::uint32_t FindMate(const Key& key, CMateProbe* pProbe);
    bool CoversAsMate(const CCacheTsumeCell& cell, const Key& key) const;
    // Writes the record into the locked target unless it holds a deeper entry; releases the target.
    template <typename TCell>
    void StoreByDepth(TCell* pTarget, const TCell& record, bool bFullCheck);
    void Release();

    std::size_t m_nTableBytes = 0;  // the bytes of m_pCell's mapping
};
