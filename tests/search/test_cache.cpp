/*
 * Unit tests for the search caches: table sizing and allocation fallback, the normal table's
 * sixteen-cell probe with depth-based replacement and per-cell locks, mate entries that outlive a
 * soft clear, mate tables that find entries whose stored hand covers the present one, mate stores
 * that reuse an earlier probe's stop, full and uninitialised tables, cell encoding and decoding,
 * and whole-cell reads under concurrent writers. Keys come from Key and cells from Record or
 * TsumeRecord, so each test sets the hash, hand pack and side exactly. Many tests plant cells
 * straight into m_pCell at chosen slots, call Set/Get/SetTsume/GetTsume, and then inspect the raw
 * cells. Locked probes (Get, GetTsume) return a cell with m_nLock set, and the caller must pass it
 * to CCache::Unlock; copy probes must leave every lock at 0.
 */
#include "search/cache.h"
#include "search/cache_sst.h"

#include "../eval/log_capture.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds a probe key from only the hash, hand pack and side. The Get test shows that the same hash
// with another pack or side counts as another position.
CBoard Key(std::uint64_t hash, std::uint32_t pack = 0, int side = 0)
{
    CBoard board{};
    board.m_nHash = hash;
    board.MochigomaPack = pack;
    board.m_nSide = static_cast<std::uint8_t>(side);
    return board;
}

// Builds a used normal-table cell whose m_nMoveKind of 255 means "no move", which GetSST decodes
// as owner 255 while still returning 1. The SetMate test reads kind 4 as a first-player mate and
// kind 5 as a second-player mate.
CCacheCell Record(std::uint64_t hash, int depth, int score = 0, int kind = 0, int side = 0)
{
    CCacheCell cell{};
    cell.m_nHash = hash;
    cell.m_nScore = static_cast<std::int16_t>(score);
    cell.m_nDepth = static_cast<std::uint8_t>(depth);
    cell.m_nScoreKind = static_cast<std::uint8_t>(kind);
    cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | (side ? CACHE_SIDE : 0));
    cell.m_nMoveKind = 255;
    return cell;
}

// Fills a mate-table cell through the cache's own Fill, with no move. The window of ±32000 is wide
// enough that the scores used here get no upper or lower bound flag.
CCacheTsumeCell TsumeRecord(std::uint64_t hash, std::uint32_t pack, int side, int score, int depth, int hsd = 0)
{
    CCacheTsumeCell cell{};
    CCacheTsumeCell::Fill(cell, hash, pack, score, -32000, 32000, side, depth, hsd, 0, nullptr);
    return cell;
}

// Sets only the move fields the cache encodes: owner, piece kind, source and target. Clear runs
// first, so every other field holds its cleared value.
CSST CacheMove(int owner, int kind, int from, int to)
{
    CSST sst{};
    sst.Clear();
    sst.m_nSrcOwner = static_cast<std::uint8_t>(owner);
    sst.m_nSrcKind = static_cast<std::uint8_t>(kind);
    sst.m_nSrcPos = static_cast<std::uint8_t>(from);
    sst.m_nAfterPos = static_cast<std::uint8_t>(to);
    return sst;
}

// One step of the hand-pack field at bit 24. The case names read it as one pawn, so 2 * kPawn is
// two pawns.
constexpr std::uint32_t kPawn = 1u << 24;

// A normal table of 101 cells; key k of home h has the hash h + k * 101.
class NormalTableTest : public ::testing::Test {
protected:
    // 2400 bytes at 24 bytes a cell gives 100 cells, and the table rounds this up to 101. That is
    // why N is 101 and every Hash(k) = 40 + 101k has home cell 40.
    void SetUp() override { ASSERT_EQ(m_cache.Init(24 * 100, CCache::MODE_NORMAL), 1); }
    static constexpr std::uint64_t N = 101;
    static constexpr std::uint64_t kHome = 40;
    static std::uint64_t Hash(int k) { return kHome + static_cast<std::uint64_t>(k) * N; }
    // Returns the cell a given number of steps past the home cell, wrapping at N, so tests can
    // plant and read the probe window directly.
    CCacheCell& At(int offset) { return reinterpret_cast<CCacheCell*>(m_cache.m_pCell)[(kHome + offset) % N]; }
    CLogCapture m_log;
    CCache m_cache;
};

}  // namespace

TEST(Cache, InitSizesTheCellCountOdd)
{
    CLogCapture log;
    CCache normal;
    ASSERT_EQ(normal.Init(10 * 1048576, CCache::MODE_NORMAL), 1);
    // 10 MiB / 24 bytes is 436906.67; the expected count 436907 is the next odd number.
    EXPECT_EQ(normal.m_nCellNum, 436907u);
    CCache mate;
    ASSERT_EQ(mate.Init(3 * 1048576, CCache::MODE_TSUME_OUTE), 1);
    // 3 MiB / 32 bytes is exactly 98304, so the odd count is 98305.
    EXPECT_EQ(mate.m_nCellNum, 98305u);
    EXPECT_TRUE(log.Contains("   確保予定 : ハッシュサイズ: 10MB セル数:436907\r\n"));
    EXPECT_TRUE(log.Contains("   ハッシュサイズ:  3MB セル数:98305\r\n"));
}

TEST_F(NormalTableTest, SetFollowsTheReplacementRules)
{
    struct Cell {
        int nOffset;
        int nKey;
        int nDepth;
        int nScore;
        int nKind;
    };
    // Sixteen cells of other positions with the given depths (kind 4 where the depth is 255).
    auto window = [](std::vector<int> depths) {
        std::vector<Cell> cells;
        for (int i = 0; i < 16; i++)
            cells.push_back({i, 2 + i, depths[i], 0, depths[i] == 255 ? 4 : 0});
        return cells;
    };
    // Window depths: 10 at offset 0, 3 at offsets 1 and 3, and 20 elsewhere. A depth-4 store
    // evicts offset 1, the first of the two shallowest cells. A depth-2 store evicts nothing,
    // because that victim's depth of 3 is greater.
    std::vector<int> mixed(16, 20);
    mixed[0] = 10;
    mixed[1] = 3;
    mixed[3] = 3;
    // The depth-255 mate entry at offset 0 cannot be a victim, so a depth-25 store takes offset 1,
    // the first of the depth-20 cells.
    std::vector<int> mateFirst(16, 20);
    mateFirst[0] = 255;
    struct Case {
        const char* name;
        std::vector<Cell> before;
        Cell store;  // nOffset unused
        std::vector<Cell> changed;  // cells that differ from before afterwards
    };
    // Each Cell reads {offset, key, depth, score, kind}. An empty changed list means Set must
    // leave the table exactly as planted.
    const Case cases[] = {
        {"an empty window takes the entry at home", {}, {0, 1, 5, 1, 0}, {{0, 1, 5, 1, 0}}},
        {"a shallower entry leaves a deeper one of its position", {{0, 1, 9, 0, 0}}, {0, 1, 5, 1, 0}, {}},
        {"an equally deep entry replaces its position", {{0, 1, 9, 0, 0}}, {0, 1, 9, 1, 0}, {{0, 1, 9, 1, 0}}},
        {"the position is found behind another", {{0, 2, 3, 0, 0}, {1, 1, 9, 0, 0}}, {0, 1, 10, 1, 0}, {{1, 1, 10, 1, 0}}},
        {"an empty cell stops the probe", {{0, 2, 1, 0, 0}, {2, 1, 9, 0, 0}}, {0, 1, 5, 1, 0}, {{1, 1, 5, 1, 0}}},
        {"a full window loses its first shallowest cell", window(mixed), {0, 1, 4, 1, 0}, {{1, 1, 4, 1, 0}}},
        {"a victim deeper than the entry stays", window(mixed), {0, 1, 2, 1, 0}, {}},
        {"mate entries are never victims", window(mateFirst), {0, 1, 25, 1, 0}, {{1, 1, 25, 1, 0}}},
        {"a window of mate entries stores nothing", window(std::vector<int>(16, 255)), {0, 1, 255, 1, 0}, {}},
        {"a mate entry of the same position stays", {{0, 1, 255, 30000, 4}}, {0, 1, 255, 1, 0}, {}},
    };
    // In the empty-cell case, key 1 already sits at offset 2 behind an empty offset 1. The store
    // lands at offset 1, and the older key-1 cell stays untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_cache.Clear();
        for (const Cell& b : c.before)
            At(b.nOffset) = Record(Hash(b.nKey), b.nDepth, b.nScore, b.nKind);
        m_cache.Set(Key(Hash(c.store.nKey)), Record(Hash(c.store.nKey), c.store.nDepth, c.store.nScore));
        // Seventeen slots, one past the sixteen-cell window, so a store that spilled beyond it
        // shows as an unexpected used cell at offset 16. A key of -1 means the cell must still be
        // empty.
        std::vector<Cell> expected(17, Cell{0, -1, 0, 0, 0});
        for (const Cell& b : c.before)
            expected[b.nOffset] = b;
        for (const Cell& a : c.changed)
            expected[a.nOffset] = a;
        for (int i = 0; i < 17; i++) {
            const CCacheCell& cell = At(i);
            if (expected[i].nKey < 0) {
                EXPECT_FALSE(cell.IsUsed()) << "offset " << i;
                continue;
            }
            EXPECT_EQ(cell.m_nHash, Hash(expected[i].nKey)) << "offset " << i;
            EXPECT_EQ(cell.m_nDepth, expected[i].nDepth) << "offset " << i;
            EXPECT_EQ(cell.m_nScore, expected[i].nScore) << "offset " << i;
            // Set must release every lock it took, whether or not it wrote.
            EXPECT_EQ(cell.m_nLock, 0) << "offset " << i;
        }
    }
}

TEST_F(NormalTableTest, GetLooksAtSixteenCellsAndStopsAtAnEmptyOne)
{
    // Offsets 0..16 hold keys 2..18. Key 18 is present at offset 16, one past the window, yet Get
    // must miss it.
    for (int i = 0; i < 17; i++)
        At(i) = Record(Hash(2 + i), 10);
    EXPECT_EQ(m_cache.Get(Key(Hash(2 + 16))), nullptr);
    CCacheCell* pCell = m_cache.Get(Key(Hash(2 + 15)));
    ASSERT_NE(pCell, nullptr);
    // A hit comes back locked and is released through CCache::Unlock before the next probe.
    EXPECT_EQ(pCell->m_nLock, 1);
    CCache::Unlock(pCell);
    // Other hand or other side: another position.
    EXPECT_EQ(m_cache.Get(Key(Hash(2), 1)), nullptr);
    EXPECT_EQ(m_cache.Get(Key(Hash(2), 0, 1)), nullptr);

    // Emptying offset 1 ends the walk there, so key 4 at offset 2 is still stored but can no
    // longer be reached.
    At(1) = CCacheCell{};
    EXPECT_EQ(m_cache.Get(Key(Hash(2 + 2))), nullptr);
    // GetCopy leaves no lock on the copy or on the table cell; on a miss it clears the whole copy,
    // score kind included.
    CCacheCell copy{};
    m_cache.GetCopy(Key(Hash(2)), copy);
    EXPECT_TRUE(copy.IsUsed());
    EXPECT_EQ(copy.m_nLock, 0);
    EXPECT_EQ(At(0).m_nLock, 0);
    m_cache.GetCopy(Key(Hash(99)), copy);
    EXPECT_FALSE(copy.IsUsed());
    EXPECT_EQ(copy.m_nScoreKind, 0);
}

TEST_F(NormalTableTest, SetMateKeepsTheShorterMate)
{
    struct Case {
        const char* name;
        bool bBefore;
        int nBeforeKind;
        int nBeforeHSD;
        int nScore;
        int nHSD;
        bool bWritten;
        int nKind;
    };
    // Fields are {name, planted?, planted kind, planted HSD, new score, new HSD, written?,
    // expected kind}. 29990 is stored as 30000, and -29950 as -30000 with kind 5. A planted mate
    // is kept when the new HSD is larger: 3 against 5.
    const Case cases[] = {
        {"into an empty cell", false, 0, 0, 30000, 5, true, 4},
        {"a second-player mate", false, 0, 0, -29950, 5, true, 5},
        {"over an ordinary entry", true, 0, 0, 29990, 7, true, 4},
        {"a longer mate leaves a shorter one", true, 4, 3, 30000, 5, false, 4},
        {"an equally long mate replaces", true, 5, 5, 30000, 5, true, 4},
        {"a shorter mate replaces", true, 4, 9, 30000, 5, true, 4},
        {"no mate score, no entry", false, 0, 0, 500, 5, false, 0},
    };
    const CSST move = CacheMove(0, KIND_KIN, MakePos(5, 8), MakePos(5, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_cache.Clear();
        if (c.bBefore) {
            // The planted cell has depth 40. m_nUsed is set by hand because the cell was written
            // directly, not through Set.
            At(0) = Record(Hash(1), 40, 0, c.nBeforeKind);
            At(0).m_nHSD = static_cast<std::uint8_t>(c.nBeforeHSD);
            m_cache.m_nUsed = 1;
        }
        CCacheTsumeCell record{};
        CCacheTsumeCell::Fill(record, Hash(1), 0, c.nScore, -32000, 32000, 1, 7, c.nHSD, 1, &move);
        // SetMate stores depth 255 with CACHE_ANY_DEPTH. The side argument of 1 given to Fill is
        // what sets CACHE_SIDE.
        m_cache.SetMate(Key(Hash(1)), record);
        const CCacheCell& cell = At(0);
        EXPECT_EQ(m_cache.m_nUsed, c.bWritten || c.bBefore ? 1u : 0u);
        if (!c.bWritten) {
            // When nothing is written, a planted cell keeps Record's move kind of 255 and an empty
            // cell stays 0.
            EXPECT_EQ(cell.m_nMoveKind, c.bBefore ? 255 : 0);
            continue;
        }
        EXPECT_EQ(cell.m_nScoreKind, c.nKind);
        EXPECT_EQ(cell.m_nScore, c.nKind == 4 ? 30000 : -30000);
        EXPECT_EQ(cell.m_nDepth, 255);
        EXPECT_EQ(cell.m_nHSD, c.nHSD);
        EXPECT_EQ(cell.m_nFlags, CACHE_USED | CACHE_ANY_DEPTH | CACHE_SIDE);
        EXPECT_EQ(cell.m_nMoveKind, KIND_KIN);
        EXPECT_EQ(cell.m_nMoveTo, MakePos(5, 7));
    }
    // A soft clear keeps mate entries usable.
    CCacheTsumeCell mate{};
    CCacheTsumeCell::Fill(mate, Hash(1), 0, 30000, -32000, 32000, 1, 7, 3, 1, &move);
    m_cache.SetMate(Key(Hash(1)), mate);
    // SetZeroDepth drops the depth to 0 but keeps the mate kind and the any-depth flag, so the
    // entry still counts as a mate.
    m_cache.SetZeroDepth();
    EXPECT_EQ(At(0).m_nDepth, 0);
    EXPECT_EQ(At(0).m_nScoreKind, 4);
    EXPECT_TRUE(At(0).m_nFlags & CACHE_ANY_DEPTH);
}

TEST(Cache, MateTablesFindDominatingProofs)
{
    CLogCapture log;
    struct Case {
        const char* name;
        int nMode;
        int nSide;
        int nStoredScore;
        std::uint32_t nStoredPack;
        std::uint32_t nNowPack;
        bool bFound;
    };
    // Modes 2 and 3 are attack and defence, as the case names say. When the first player attacks,
    // a stored attacker mate covers a present hand with at least as many pawns. When the second
    // player attacks, the present first-player hand must hold no more. A stored refutation or a
    // defender's mate covers nothing, while an equal pack is always an exact hit.
    const Case cases[] = {
        {"attack, first player, one pawn more now", 2, 0, 30000, 0, kPawn, true},
        {"attack, first player, one pawn less now", 2, 0, 30000, 2 * kPawn, kPawn, false},
        {"attack, a proven no-mate is no proof for another hand", 2, 0, -1, 0, kPawn, false},
        {"attack, second player, first player holds less", 2, 1, -30000, 2 * kPawn, kPawn, true},
        {"attack, second player, first player holds more", 2, 1, -30000, 0, kPawn, false},
        {"attack, the defender's mate is no proof", 2, 0, -30000, 0, kPawn, false},
        {"defence, first player to move, attacker second", 3, 0, -30000, 2 * kPawn, kPawn, true},
        {"defence, second player to move, attacker first", 3, 1, 30000, 0, kPawn, true},
        {"defence, attacker first holds less", 3, 1, 30000, 2 * kPawn, kPawn, false},
        {"the same hand is an exact hit whatever its score", 2, 0, 0, kPawn, kPawn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCache cache;
        ASSERT_EQ(cache.Init(32 * 1000, c.nMode), 1);
        // Another position in the chain in front of it.
        cache.SetTsume(Key(1, 0, c.nSide), TsumeRecord(1, 0, c.nSide, 0, 3));
        cache.SetTsume(Key(1 + cache.m_nCellNum, c.nStoredPack, c.nSide),
                       TsumeRecord(1 + cache.m_nCellNum, c.nStoredPack, c.nSide, c.nStoredScore, 3));
        CCacheTsumeCell* pCell = cache.GetTsume(Key(1 + cache.m_nCellNum, c.nNowPack, c.nSide));
        EXPECT_EQ(pCell != nullptr, c.bFound);
        if (pCell != nullptr) {
            EXPECT_EQ(pCell->m_nScore, c.nStoredScore);
            CCache::Unlock(pCell);
        }
        CCacheTsumeCell copy{};
        // The same hash with the side flipped is another position, so even a covering entry must
        // not be returned.
        cache.GetTsumeCopy(Key(1 + cache.m_nCellNum, c.nNowPack, c.nSide ^ 1), copy);
        EXPECT_FALSE(copy.IsUsed());
        EXPECT_EQ(cache.m_nCollision, 1u);
    }
}

TEST(Cache, MateTableCopyProbeFindsWhatTheLockedProbeFinds)
{
    // Chains of one home cell in an attack table; the first player to move holds two pawns now. Cells are
    // told apart by their distance to the mate. One walk looks for the position's own entry and the first
    // covering mate together; the own entry wins wherever it stands before the first empty cell, and
    // nothing behind that cell counts. The locked and the copy probe end on the same cell.
    CLogCapture log;
    constexpr std::uint64_t kHash = 7;
    struct Entry {
        std::uint32_t nPack;
        int nScore;
        int nHSD;
        bool bOtherPosition;
    };
    // other has a different hash on the same home cell, and notMate's score of -1 is a proven
    // no-mate.
    const Entry other{0, 0, 90, true};
    const Entry mate0{0, 30000, 1, false};         // covers the two pawns
    const Entry mate1{kPawn, 30000, 2, false};     // covers them too
    const Entry exact{2 * kPawn, 5, 3, false};     // the position itself
    const Entry notMate{0, -1, 4, false};          // a refutation covers nothing
    struct Case {
        const char* name;
        std::vector<Entry> chain;  // from the home cell on; nothing stands behind
        int nHSD;                  // of the cell found; 0 none
        bool bGap;                 // an empty cell sits in front of the last entry
    };
    const Case cases[] = {
        {"own entry behind a covering mate", {other, mate0, exact}, 3, false},
        {"first covering mate of two", {mate1, other, mate0}, 2, false},
        {"a refutation is passed over", {notMate, mate0}, 1, false},
        {"nothing behind an empty cell", {other, mate0}, 0, true},
        {"nothing in the chain", {other, notMate}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCache cache;
        ASSERT_EQ(cache.Init(32 * 1000, CCache::MODE_TSUME_OUTE), 1);
        const std::uint64_t n = cache.m_nCellNum;
        auto* pCells = reinterpret_cast<CCacheTsumeCell*>(cache.m_pCell);
        for (std::size_t i = 0; i < c.chain.size(); i++) {
            const Entry& e = c.chain[i];
            const std::uint64_t hash = e.bOtherPosition ? kHash + n * (i + 1) : kHash;
            // Entry i goes to slot kHash + i; with bGap the last entry moves one slot further,
            // leaving an empty cell just in front of it.
            const std::size_t slot = (kHash + i + (c.bGap && i + 1 == c.chain.size() ? 1 : 0)) % n;
            pCells[slot] = TsumeRecord(hash, e.nPack, 0, e.nScore, 3, e.nHSD);
        }
        // m_nUsed is set by hand because the cells were planted directly.
        cache.m_nUsed = static_cast<std::uint32_t>(c.chain.size());
        const CBoard now = Key(kHash, 2 * kPawn, 0);
        CCacheTsumeCell* pLocked = cache.GetTsume(now);
        EXPECT_EQ(pLocked != nullptr ? pLocked->m_nHSD : 0, c.nHSD);
        if (pLocked != nullptr)
            CCache::Unlock(pLocked);
        CCacheTsumeCell copy{};
        // The copy starts out marked used, so a miss must visibly clear it.
        copy.m_nFlags = CACHE_USED;
        cache.GetTsumeCopy(now, copy);
        EXPECT_EQ(copy.IsUsed() ? copy.m_nHSD : 0, c.nHSD);
        EXPECT_EQ(copy.m_nLock, 0);
        // Neither probe may leave any cell locked, including the cells it passed over.
        for (std::uint64_t i = 0; i < n; i++)
            ASSERT_EQ(pCells[i].m_nLock, 0) << "cell " << i << " left locked";
    }
}

TEST(Cache, MateStoreAfterAProbeLandsWhereAWalkFromHomeWould)
{
    // Two equal tables take the same probe, the same stores of other positions in between and the node's
    // own store, one with the probe's stop and one without: cells and collision counts must agree.
    CLogCapture log;
    constexpr std::uint64_t kHash = 11;
    struct Case {
        const char* name;
        int nInFront;        // other boards in the chain before the probe
        bool bOwnBefore;     // the position has its entry already
        int nBetween;        // other boards stored after the probe (they take the empty cell it stopped at)
        bool bOtherBoard;    // the probe record is of another board
    };
    const Case cases[] = {
        {"empty home cell", 0, false, 0, false},
        {"behind other boards", 3, false, 0, false},
        {"its empty cell taken in between", 2, false, 2, false},
        {"its own entry rewritten", 2, true, 1, false},
        {"a probe of another board is not used", 2, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables get identical contents. Only table 0 passes the earlier probe to the final
        // store, and table 1 walks again from home.
        CCache tables[2];
        for (CCache& t : tables) {
            ASSERT_EQ(t.Init(32 * 1000, CCache::MODE_TSUME_OUTE), 1);
            const std::uint64_t n = t.m_nCellNum;
            for (int i = 0; i < c.nInFront; i++) {
                // Same board, other hand (no collision), or another board on the same home cell.
                const std::uint64_t hash = i % 2 ? kHash : kHash + n * (i + 1);
                t.SetTsume(Key(hash, (i + 1) * kPawn), TsumeRecord(hash, (i + 1) * kPawn, 0, 0, 3));
            }
            if (c.bOwnBefore)
                t.SetTsume(Key(kHash), TsumeRecord(kHash, 0, 0, 0, 3));
        }
        CCache::CMateProbe probe;
        CCacheTsumeCell found{};
        // kHash + 1 has a different home cell, so the probe taken for it says nothing about
        // kHash's chain, and the store must not use it.
        tables[0].GetTsumeCopy(Key(c.bOtherBoard ? kHash + 1 : kHash), found, &probe);
        CCacheTsumeCell same{};
        tables[1].GetTsumeCopy(Key(c.bOtherBoard ? kHash + 1 : kHash), same);
        for (std::size_t t = 0; t < 2; t++) {
            const std::uint64_t n = tables[t].m_nCellNum;
            for (int i = 0; i < c.nBetween; i++) {
                // These hashes share kHash's home cell, so they fill the empty cell the probe
                // stopped at. The store that uses the probe has to notice that the cell is taken.
                const std::uint64_t hash = kHash + n * (i + 20);
                tables[t].SetTsume(Key(hash), TsumeRecord(hash, 0, 0, 0, 3));
            }
            tables[t].SetTsume(Key(kHash), TsumeRecord(kHash, 0, 0, 30000, 5, 7), t == 0 ? &probe : nullptr);
        }
        EXPECT_EQ(tables[0].m_nUsed, tables[1].m_nUsed);
        EXPECT_EQ(tables[0].m_nCollision, tables[1].m_nCollision);
        // The two tables must match byte for byte, not just agree on the stored entry.
        EXPECT_EQ(std::memcmp(tables[0].m_pCell, tables[1].m_pCell, tables[0].m_nCellNum * sizeof(CCacheTsumeCell)), 0);
        CCacheTsumeCell stored{};
        tables[0].GetTsumeCopy(Key(kHash), stored);
        EXPECT_EQ(stored.m_nScore, 30000);
    }
}

TEST(Cache, FullTablesTakeNoNewPositionsAndNeverProbeForever)
{
    CLogCapture log;
    // Repetition table of 11 cells: full at 10.
    CCache rep;
    // 24 * 9 bytes yields 11 cells here, and the hashes 7h mod 11 give each of the 11 keys its own
    // home cell. m_nUsed stops at 10, and the eleventh key, 70, is refused.
    ASSERT_EQ(rep.Init(24 * 9, CCache::MODE_SENNICHITE), 1);
    ASSERT_EQ(rep.m_nCellNum, 11u);
    for (std::uint64_t h = 0; h < 11; h++)
        rep.Set(Key(h * 7), Record(h * 7, 0, 1));
    EXPECT_EQ(rep.m_nUsed, 10u);
    EXPECT_EQ(rep.IsFull(), 1);
    CCacheCell copy{};
    rep.GetCopy(Key(70), copy);
    EXPECT_FALSE(copy.IsUsed());
    // Key 14 is already stored, so it is overwritten even though the table is full.
    rep.Set(Key(14), Record(14, 0, 2));
    rep.GetCopy(Key(14), copy);
    EXPECT_EQ(copy.m_nScore, 2);

    // Three cells fill up below the 90 % mark; a probe for a fourth position must still end.
    CCache mate;
    // All three cells hold mates. For the unstored key 9, GetForStore and GetTsume must return
    // null instead of circling the ring, and SetTsume must leave m_nUsed at 3.
    ASSERT_EQ(mate.Init(32 * 2, CCache::MODE_TSUME_UKE), 1);
    ASSERT_EQ(mate.m_nCellNum, 3u);
    for (std::uint64_t h = 0; h < 3; h++)
        mate.SetTsume(Key(h), TsumeRecord(h, 0, 0, 30000, 5));
    EXPECT_EQ(mate.m_nUsed, 3u);
    EXPECT_EQ(mate.GetForStore(Key(9)), nullptr);
    EXPECT_EQ(mate.GetTsume(Key(9)), nullptr);
    mate.SetTsume(Key(9), TsumeRecord(9, 0, 0, 30000, 5));
    EXPECT_EQ(mate.m_nUsed, 3u);
    CCache small;
    ASSERT_EQ(small.Init(24 * 2, CCache::MODE_SENNICHITE), 1);
    for (std::uint64_t h = 0; h < 3; h++)
        small.Set(Key(h), Record(h, 0, 1));
    // The small repetition table is filled the same way, and a Get for a missing key must still
    // end.
    EXPECT_EQ(small.Get(Key(9)), nullptr);
}

TEST(Cache, ATableWithoutCellsFindsNothingAndStoresNothing)
{
    CLogCapture log;
    CCache cache;
    // Before Init the cell count is all ones and HasCells is false. Every operation below must
    // then change nothing and find nothing.
    EXPECT_EQ(cache.m_nCellNum, 0xFFFFFFFFu);
    EXPECT_FALSE(cache.HasCells());
    EXPECT_EQ(cache.Get(Key(5)), nullptr);
    cache.Set(Key(5), Record(5, 3));
    cache.SetMate(Key(5), TsumeRecord(5, 0, 0, 30000, 3));
    cache.SetTsume(Key(5), TsumeRecord(5, 0, 0, 30000, 3));
    EXPECT_EQ(cache.GetTsume(Key(5)), nullptr);
    EXPECT_EQ(cache.GetForStore(Key(5)), nullptr);
    CCacheTsumeCell copy{};
    copy.m_nFlags = CACHE_USED;
    // The copy is preset to used so that GetForStoreCopy visibly clears it.
    cache.GetForStoreCopy(Key(5), copy);
    EXPECT_FALSE(copy.IsUsed());
    EXPECT_EQ(cache.IsFull(), 1);
    cache.Clear();
    cache.SetZeroDepth();
    EXPECT_TRUE(log.Contains("CCache::Clear() 初期化を行う前にクリアしようとした\r\n"));
    EXPECT_TRUE(log.Contains("CCache::SetZeroDepth() 初期化を行っていない\r\n"));

    // The operations of the other cell layout find and store nothing.
    CCache normal;
    // A normal table refuses the mate-cell operations and a mate table refuses the normal ones, so
    // neither ends up with a used cell.
    ASSERT_EQ(normal.Init(24 * 100, CCache::MODE_NORMAL), 1);
    normal.SetTsume(Key(5), TsumeRecord(5, 0, 0, 30000, 3));
    EXPECT_EQ(normal.GetForStore(Key(5)), nullptr);
    EXPECT_EQ(normal.GetTsume(Key(5)), nullptr);
    CCache mate;
    ASSERT_EQ(mate.Init(32 * 100, CCache::MODE_TSUME_OUTE), 1);
    mate.Set(Key(5), Record(5, 3));
    mate.SetMate(Key(5), TsumeRecord(5, 0, 0, 30000, 3));
    EXPECT_EQ(mate.Get(Key(5)), nullptr);
    EXPECT_EQ(normal.m_nUsed + mate.m_nUsed, 0u);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer runtimes reserve large address ranges, so the address cap cannot be applied under
// them.
#define TAVRINE_NO_ADDRESS_LIMIT 1
#endif

// Caps the address space of the process a given number of bytes above its present size.
class CAddressLimit {
public:
    // The first field of /proc/self/statm is the process size in pages. The soft RLIMIT_AS becomes
    // that size in bytes plus nHeadroom, so allocations beyond the headroom fail. m_old keeps the
    // previous limits for the destructor.
    explicit CAddressLimit(std::uint64_t nHeadroom)
    {
        getrlimit(RLIMIT_AS, &m_old);
        std::ifstream in("/proc/self/statm");
        std::uint64_t nPages = 0;
        in >> nPages;
        rlimit limit = m_old;
        limit.rlim_cur = nPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + nHeadroom;
        setrlimit(RLIMIT_AS, &limit);
    }
    // Restores the old limits, so later allocations, gtest's own included, are uncapped again.
    ~CAddressLimit() { setrlimit(RLIMIT_AS, &m_old); }

private:
    rlimit m_old{};
};

TEST(Cache, AllocationFallsBackToSmallerTables)
{
#ifdef TAVRINE_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "the sanitizers reserve the address space themselves";
#else
    CLogCapture log;
    CCache cache;
    int nResult;
    {
        // 200 MiB of headroom makes a 1 GiB table fail. Init must log the failure, fall back to a
        // smaller table, return 1, and keep between 64 MiB and 1 GiB worth of 24-byte cells. The
        // cap is lifted before the assertions run.
        CAddressLimit limit(200ull << 20);
        nResult = cache.Init(1024u << 20, CCache::MODE_NORMAL);
    }
    ASSERT_EQ(nResult, 1);
    EXPECT_TRUE(log.Contains(" CCache::Init() 領域確保エラー\r\n"));
    EXPECT_LT(cache.m_nCellNum, (1024u << 20) / 24);
    EXPECT_GE(cache.m_nCellNum, (64u << 20) / 24);
    cache.Set(Key(3), Record(3, 1));
    EXPECT_NE(cache.Get(Key(3)), nullptr);

    CCache none;
    CCacheSST pool;
    int nPool;
    {
        // 256 KiB of headroom makes 8 MiB fail at every size tried. Both the mate table and the
        // CCacheSST pool must return 0 and be left without cells.
        CAddressLimit limit(256 << 10);
        nResult = none.Init(8u << 20, CCache::MODE_TSUME_OUTE);
        nPool = pool.Init(8u << 20);
    }
    EXPECT_EQ(nResult, 0);
    EXPECT_FALSE(none.HasCells());
    EXPECT_EQ(none.GetTsume(Key(3)), nullptr);
    EXPECT_EQ(nPool, 0);
    EXPECT_FALSE(pool.HasCells());
    EXPECT_TRUE(log.Contains(" CCacheSST::Init() 領域確保エラー\r\n"));
#endif
}

TEST(Cache, SizesFollowHashSizeAndTheInstalledMemory)
{
    struct Case {
        int nHashSize;
        std::uint64_t nMemory;
        std::uint32_t nTotal, nNormal, nOute, nUke, nSST;
    };
    // Columns: hash size asked, MB installed, total, then the normal, attack, defence and
    // CCacheSST parts. In every row the parts are 25 %, 8 %, 27 % and 15 % of the total,
    // truncated; for a total of 444 that is 111, 35, 119 and 66. That 444 is 700 − 256 for 500 MB
    // asked with 700 MB installed.
    const Case cases[] = {
        {0, 8192, 400, 100, 32, 108, 60},
        {0, 600, 300, 75, 24, 81, 45},
        {500, 700, 444, 111, 35, 119, 66},
        {2000, 16384, 1200, 300, 96, 324, 180},
        {10, 16384, 32, 8, 2, 8, 4},
        {40, 16384, 40, 10, 3, 10, 6},
        // A request above the installed memory is taken as it is (the allocation then falls back).
        {2000, 1024, 1200, 300, 96, 324, 180},
        // Below 256 MB installed the difference would wrap into the largest size; the least is taken.
        {40, 200, 32, 8, 2, 8, 4},
        {0, 100, 32, 8, 2, 8, 4},
        {0, 256, 32, 8, 2, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nHashSize) + " MB asked, " + std::to_string(c.nMemory) + " MB installed");
        SystemFacts facts;
        facts.nPhysicalMemoryMB = c.nMemory;
        SetSystemFactsOverride(facts);
        // CalcSizes reads the installed memory from the override. Clearing the override right
        // after lets later tests see the real machine.
        const CCacheSizes sizes = CCache::CalcSizes(c.nHashSize);
        SetSystemFactsOverride(std::nullopt);
        EXPECT_EQ(sizes.m_nMemoryMB, c.nMemory);
        EXPECT_EQ(sizes.m_nTotalMB, c.nTotal);
        EXPECT_EQ(sizes.m_nNormalMB, c.nNormal);
        EXPECT_EQ(sizes.m_nTsumeOuteMB, c.nOute);
        EXPECT_EQ(sizes.m_nTsumeUkeMB, c.nUke);
        EXPECT_EQ(sizes.m_nSSTMB, c.nSST);
    }
}

TEST(Cache, FillEncodesBoundsMatesAndMoves)
{
    CSST move = CacheMove(1, KIND_GIN, MakePos(4, 1), MakePos(4, 2));
    move.m_bSrcNari = 1;
    CSST pass = move;
    pass.m_nStatus = SST_PASS;
    struct Case {
        int score, alpha, beta;
        const CSST* pMove;
        int nScore, nDepth, nFlags, nKind, nTo;
    };
    // -50 at alpha sets CACHE_UPPER and 50 at beta sets CACHE_LOWER. 29950 is stored as 30000 with
    // LOWER, and -29900 as -30000 with no bound flag inside a ±30000 window. A pass encodes kind 0
    // with target 254 and no move encodes kind 255. Scores of 1 and -1 are stored with depth 255
    // instead of the 9 passed in.
    const Case cases[] = {
        {-50, -50, 50, &move, -50, 9, CACHE_USED | CACHE_UPPER | CACHE_SRC_NARI, KIND_GIN, MakePos(4, 2)},
        {50, -50, 50, nullptr, 50, 9, CACHE_USED | CACHE_LOWER, 255, 0},
        {10, -50, 50, &pass, 10, 9, CACHE_USED, 0, 254},
        {29950, -50, 50, nullptr, 30000, 9, CACHE_USED | CACHE_LOWER, 255, 0},
        {-29900, -30000, 30000, nullptr, -30000, 9, CACHE_USED, 255, 0},
        {1, -50, 50, nullptr, 1, 255, CACHE_USED, 255, 0},
        {-1, -50, 50, nullptr, -1, 255, CACHE_USED, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        CCacheTsumeCell cell{};
        // The lock is preset to 1, so the test also checks that Fill resets it to 0 and sets
        // m_nListStart to -1.
        cell.m_nLock = 1;
        CCacheTsumeCell::Fill(cell, 77, 5, c.score, c.alpha, c.beta, 1, 9, 3, 0, c.pMove);
        EXPECT_EQ(cell.m_nScore, c.nScore);
        EXPECT_EQ(cell.m_nDepth, c.nDepth);
        EXPECT_EQ(cell.m_nFlags, c.nFlags);
        EXPECT_EQ(cell.m_nMoveKind, c.nKind);
        EXPECT_EQ(cell.m_nMoveTo, c.nTo);
        EXPECT_EQ(cell.m_nListStart, -1);
        EXPECT_EQ(cell.m_nLock, 0);
    }
}

TEST(Cache, CellMovesDecodeOrReport)
{
    // The hash tables are set up before InitHirate, since every cell here is keyed on that board's
    // m_nHash.
    InitHashKeyTable();
    CLogCapture log;
    CBoard board{};
    board.InitHirate();
    auto cell = [&](int kind, int from, int to, int flags) {
        CCacheCell c = Record(board.m_nHash, 5);
        c.m_nMoveKind = static_cast<std::uint8_t>(kind);
        c.m_nMoveFrom = static_cast<std::uint8_t>(from);
        c.m_nMoveTo = static_cast<std::uint8_t>(to);
        c.m_nFlags = static_cast<std::uint8_t>(c.m_nFlags | flags);
        return c;
    };
    CSST sst;
    // A pawn from 7g to 7f in the opening position decodes with owner 0 and no capture index.
    const CCacheCell good = cell(KIND_FU, MakePos(7, 7), MakePos(7, 6), 0);
    ASSERT_EQ(CCacheCell::GetSST(&good, sst, board), 1);
    EXPECT_EQ(sst.m_nSrcOwner, 0);
    EXPECT_EQ(sst.m_nSrcPos, MakePos(7, 7));
    EXPECT_EQ(sst.m_nAfterPos, MakePos(7, 6));
    EXPECT_EQ(sst.m_nGetIndex, NO_INDEX);

    // Target 254 decodes as a pass, and CACHE_SIDE makes its owner 1.
    CCacheCell pass = cell(0, 0, 254, CACHE_SIDE);
    ASSERT_EQ(CCacheCell::GetSST(&pass, sst, board), 1);
    EXPECT_EQ(sst.m_nStatus, SST_PASS);
    EXPECT_EQ(sst.m_nSrcOwner, 1);
    // Move kind 255 returns 1 with owner 255, while an unused cell returns 0.
    const CCacheCell none = cell(255, 0, 0, 0);
    EXPECT_EQ(CCacheCell::GetSST(&none, sst, board), 1);
    EXPECT_EQ(sst.m_nSrcOwner, 255);
    const CCacheCell empty{};
    EXPECT_EQ(CCacheCell::GetSST(&empty, sst, board), 0);

    struct Case {
        CCacheCell cell;
        const char* line;
    };
    // Each case fails a different check: a drop of a piece not in hand, an empty source square,
    // the wrong piece on the source square, a pawn stepping two squares, and an unexpected source
    // value. Each one must return 0, set the owner to 255 and write its report line.
    const Case cases[] = {
        {cell(KIND_FU, 255, MakePos(5, 5), 0), "  持ち駒が見つからなかった\r\n"},
        {cell(KIND_FU, MakePos(5, 5), MakePos(5, 4), 0), "  指定場所に駒が無い\r\n"},
        {cell(KIND_KIN, MakePos(7, 7), MakePos(7, 6), 0), "  指定場所に目的の駒が無い\r\n"},
        {cell(KIND_FU, MakePos(7, 7), MakePos(7, 5), 0), "  指し手："},
        {cell(KIND_FU, 250, MakePos(7, 5), 0), "  SrcKoma Kind:7 SrcX:0 SrcY:0 Nari:0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The owner is reset to 0 before each call, so the 255 written on failure is visible.
        sst.m_nSrcOwner = 0;
        EXPECT_EQ(CCacheCell::GetSST(&c.cell, sst, board), 0);
        EXPECT_EQ(sst.m_nSrcOwner, 255);
        EXPECT_TRUE(log.Contains(c.line));
    }
    // Every failure report also prints the board's hash and hand pack.
    EXPECT_TRUE(log.Contains("  BOARD HASH:4081bcf0e63282fa MochigomaPack:0\r\n"));

    // A defence-table drop read for another hand (a dominance hit) fails without a report.
    CCacheTsumeCell drop = TsumeRecord(board.m_nHash, kPawn, 0, -30000, 5);
    drop.m_nMoveKind = KIND_FU;
    drop.m_nMoveFrom = 255;
    drop.m_nMoveTo = static_cast<std::uint8_t>(MakePos(5, 5));
    const int before = log.Count("  持ち駒が見つからなかった\r\n");
    // With the last argument 1, the drop is read for another hand. The defence table fails
    // silently, while the attack table still writes the missing-piece line.
    EXPECT_EQ(CCacheTsumeCell::GetSST(&drop, sst, board, CCache::MODE_TSUME_UKE, 1), 0);
    EXPECT_EQ(log.Count("  持ち駒が見つからなかった\r\n"), before);
    EXPECT_EQ(CCacheTsumeCell::GetSST(&drop, sst, board, CCache::MODE_TSUME_OUTE, 1), 0);
    EXPECT_EQ(log.Count("  持ち駒が見つからなかった\r\n"), before + 1);
}

// Threads store cells whose every field follows from their hash, and check every cell they read back.
TEST(Cache, ConcurrentStoresAndProbesSeeWholeCells)
{
    CLogCapture log;
    CCache normal;
    ASSERT_EQ(normal.Init(24 * 40, CCache::MODE_NORMAL), 1);
    CCache mate;
    ASSERT_EQ(mate.Init(32 * 400, CCache::MODE_TSUME_OUTE), 1);
    // Every field of a stored cell is derived from this 32-bit mix of its hash. A reader
    // recomputes the mix from the cell's own m_nHash, so any mismatch means the cell mixes fields
    // from two different writes.
    auto payload = [](std::uint64_t h) { return static_cast<std::uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32); };
    std::atomic<int> nTorn{0}, nHits{0};
    auto worker = [&](unsigned seed) {
        std::mt19937_64 rng(seed);
        for (int i = 0; i < 100000; i++) {
            // 120 keys against about 40 normal and 400 mate cells force collisions and replacement
            // while other threads read.
            const std::uint64_t h = rng() % 120 + 1;
            const std::uint32_t p = payload(h);
            // The pack is masked and the side taken from the hash in the same way as in the
            // records, so each key matches exactly the cells stored for it.
            const CBoard board = Key(h, p & 0x0F0F0F0F, static_cast<int>(h & 1));
            if (rng() % 2) {
                CCacheCell rec = Record(h, static_cast<int>(p & 0x7F), static_cast<std::int16_t>(p >> 16), 0, static_cast<int>(h & 1));
                rec.MochigomaPack = p & 0x0F0F0F0F;
                rec.m_nRepLevel = static_cast<std::uint8_t>(p >> 8);
                rec.m_nMoveFrom = static_cast<std::uint8_t>(p >> 24);
                normal.Set(board, rec);
                CCacheTsumeCell t = TsumeRecord(h, p & 0x0F0F0F0F, static_cast<int>(h & 1), 100 + static_cast<int>(p >> 16) % 20000, static_cast<int>(p & 0x7F));
                t.m_nListStart = static_cast<std::int32_t>(p);
                mate.SetTsume(board, t);
                continue;
            }
            CCacheCell c{};
            normal.GetCopy(board, c);
            if (c.IsUsed()) {
                nHits++;
                const std::uint32_t q = payload(c.m_nHash);
                if (c.m_nDepth != (q & 0x7F) || c.m_nScore != static_cast<std::int16_t>(q >> 16) ||
                    c.m_nRepLevel != static_cast<std::uint8_t>(q >> 8) || c.m_nMoveFrom != static_cast<std::uint8_t>(q >> 24) ||
                    c.MochigomaPack != (q & 0x0F0F0F0F))
                    nTorn++;
            }
            CCacheTsumeCell t{};
            mate.GetForStoreCopy(board, t);
            if (t.IsUsed()) {
                const std::uint32_t q = payload(t.m_nHash);
                if (t.m_nListStart != static_cast<std::int32_t>(q) || t.m_nDepth != (q & 0x7F) || t.MochigomaPack != (q & 0x0F0F0F0F))
                    nTorn++;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; t++)
        threads.emplace_back(worker, t + 1);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(nTorn.load(), 0);
    // The hit floor makes sure the checks were run on cells that were actually read.
    EXPECT_GT(nHits.load(), 1000);
    // After all threads finish, no cell may be left locked.
    for (std::uint32_t i = 0; i < normal.m_nCellNum; i++)
        ASSERT_EQ(reinterpret_cast<CCacheCell*>(normal.m_pCell)[i].m_nLock, 0);
}

// Writers keep replacing one position's cell with one of two whole records; readers must only ever
// see one of the two, never a mixture.
TEST(Cache, ACellIsNeverSeenHalfWritten)
{
    CLogCapture log;
    CCache cache;
    ASSERT_EQ(cache.Init(24 * 100, CCache::MODE_NORMAL), 1);
    const CBoard board = Key(12345);
    // The two records differ in every field checked. m_nRepLevel, 1 or 2, tells the reader which
    // record all the other fields must match.
    CCacheCell records[2] = {Record(12345, 7, 1111), Record(12345, 7, -2222)};
    records[0].m_nRepLevel = 1;
    records[0].m_nMoveKind = 1;
    records[0].m_nMoveFrom = 1;
    records[0].m_nMoveTo = 1;
    records[1].m_nRepLevel = 2;
    records[1].m_nMoveKind = 2;
    records[1].m_nMoveFrom = 2;
    records[1].m_nMoveTo = 2;
    cache.Set(board, records[0]);
    std::atomic<int> nMixed{0};
    std::atomic<bool> bStop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; t++)
        threads.emplace_back([&, t] {
            // Each writer starts on a different record, so threads write different records at the
            // same moments.
            for (int i = 0; i < 200000; i++)
                cache.Set(board, records[(i + t) & 1]);
        });
    for (int t = 0; t < 3; t++)
        threads.emplace_back([&] {
            while (!bStop.load()) {
                CCacheCell c{};
                cache.GetCopy(board, c);
                const int v = c.m_nRepLevel;
                if (v < 1 || v > 2 || c.m_nScore != records[v - 1].m_nScore || c.m_nMoveKind != v ||
                    c.m_nMoveFrom != v || c.m_nMoveTo != v)
                    nMixed++;
            }
        });
    for (int t = 0; t < 3; t++)
        threads[t].join();
    // Readers are stopped only after every writer has joined, so they read through the whole
    // writing period.
    bStop = true;
    for (std::size_t t = 3; t < threads.size(); t++)
        threads[t].join();
    EXPECT_EQ(nMixed.load(), 0);
}
