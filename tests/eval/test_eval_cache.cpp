/*
 * Tests the evaluation cache, a table of cells that each hold one score under a key made of a
 * position's hash, hand pack and side to move. MakeKey builds keys directly instead of playing
 * real positions. The tests rely on keys whose hash XOR hand pack differ by N sharing a cell,
 * which is how they force collisions. They cover a table before Init, sizing, store and probe
 * round trips, collisions, replacement and counting, and four threads racing over a few cells.
 */
#include "eval/eval_cache.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Only the hash, hand pack and side are set and every other board field stays zeroed, so these
// three arguments fully describe the key.
CBoard MakeKey(std::uint64_t hash, std::uint32_t pack, int side)
{
    CBoard board{};
    board.m_nHash = hash;
    board.MochigomaPack = pack;
    board.m_nSide = static_cast<std::uint8_t>(side);
    return board;
}

class EvalCacheTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test if Init fails, so every fixture test starts from a fresh,
    // empty table.
    void SetUp() override { ASSERT_EQ(m_pCache->Init(), 1); }
    std::unique_ptr<CEvalTPT> m_pCache = std::make_unique<CEvalTPT>();
};

// Adding a multiple of N to a hash keeps its cell; the collision tests below build on this.
constexpr std::uint64_t N = CEvalTPT::CELL_NUM;

}  // namespace

TEST(EvalCache, WithoutTableEveryProbeMisses)
{
    CLogCapture log;
    CEvalTPT cache;
    EXPECT_EQ(cache.m_nCellNum, 0xFFFFFFFFu);
    EXPECT_EQ(cache.GetCells(), nullptr);
    const CBoard board = MakeKey(42, 0, 0);
    // Storing into a table that was never initialised changes nothing; the probe that follows
    // still misses.
    cache.Store(board, 100);
    EXPECT_EQ(cache.Probe(board), CEvalTPT::NOT_FOUND);
    cache.Clear();
    EXPECT_TRUE(log.Contains("CEvalTPT::Clear() 初期化を行う前にクリアしようとした\r\n"));
}

TEST(EvalCache, InitSizesAndLogs)
{
    CLogCapture log;
    auto cache = std::make_unique<CEvalTPT>();
    ASSERT_EQ(cache->Init(), 1);
    EXPECT_EQ(cache->m_nCellNum, 1835009u);
    EXPECT_EQ(cache->m_nUsed, 0u);
    EXPECT_TRUE(log.Contains("   ハッシュサイズ: 28MB セル数:1835009\r\n"));
    EXPECT_FALSE(cache->GetCells()[0].IsUsed());
    EXPECT_FALSE(cache->GetCells()[N - 1].IsUsed());
}

TEST_F(EvalCacheTest, StoredScoresComeBack)
{
    // Zero and both ends of the stored score range. Each score gets its own hash (score + 30000
    // keeps the offset positive), with side 1 and high bits set in the hand pack.
    for (int score : {-29899, -1, 0, 1, 29899}) {
        const CBoard board = MakeKey(0x123456789abcdefULL + static_cast<std::uint64_t>(score + 30000), 7u << 24, 1);
        m_pCache->Store(board, score);
        EXPECT_EQ(m_pCache->Probe(board), score);
    }
}

// Positions that share the cell of a stored one but differ in hash, hand pack or side never match it.
TEST_F(EvalCacheTest, KeyComparesHashHandAndSide)
{
    const CBoard stored = MakeKey(5, 1, 0);
    const struct {
        const char* szWhat;
        CBoard board;
    } others[] = {
        // hash ^ hand = 4 + N, the same cell as 5 ^ 1 = 4.
        {"hash", MakeKey(1 ^ (4 + N), 1, 0)},
        {"hand", MakeKey(5, static_cast<std::uint32_t>(5 ^ (4 + N)), 0)},
        {"side", MakeKey(5, 1, 1)},
    };
    m_pCache->Store(stored, 77);
    for (const auto& other : others) {
        // Checking the shared cell first shows that the miss comes from the key comparison and not
        // from a different cell.
        EXPECT_EQ(m_pCache->GetCell(other.board), m_pCache->GetCell(stored)) << other.szWhat;
        EXPECT_EQ(m_pCache->Probe(other.board), CEvalTPT::NOT_FOUND) << other.szWhat;
    }
    EXPECT_EQ(m_pCache->Probe(stored), 77);
}

// A store replaces whatever the cell held; only a store into an empty cell counts as a new entry.
TEST_F(EvalCacheTest, StoreReplacesAndCounts)
{
    const CBoard a = MakeKey(1000, 0, 0);
    // With pack 0 the cell follows the hash alone, so 1000 + N lands where 1000 does.
    const CBoard b = MakeKey(1000 + N, 0, 0);  // same cell as a
    const CBoard c = MakeKey(2000, 0, 0);

    m_pCache->Store(a, 10);
    EXPECT_EQ(m_pCache->m_nUsed, 1u);
    m_pCache->Store(b, 20);
    // Overwriting a used cell leaves the count at 1.
    EXPECT_EQ(m_pCache->m_nUsed, 1u);
    EXPECT_EQ(m_pCache->Probe(a), CEvalTPT::NOT_FOUND);
    EXPECT_EQ(m_pCache->Probe(b), 20);
    m_pCache->Store(b, -20);
    EXPECT_EQ(m_pCache->Probe(b), -20);
    m_pCache->Store(c, 30);
    EXPECT_EQ(m_pCache->m_nUsed, 2u);

    m_pCache->Clear();
    EXPECT_EQ(m_pCache->m_nUsed, 0u);
    for (const CBoard* board : {&a, &b, &c})
        EXPECT_EQ(m_pCache->Probe(*board), CEvalTPT::NOT_FOUND);
}

// Threads storing and probing positions that fight over a few cells: every hit carries the score that
// belongs to its own key, so no cell is ever seen half written, and each filled cell is counted once.
TEST_F(EvalCacheTest, ConcurrentStoresLeaveNoTornEntries)
{
    auto scoreOf = [](const CBoard& board) {
        // The score is fixed by the key, so any thread can check a hit. mix >> 40 is below 2^24,
        // and % 29899 keeps it in 0..29898, inside the stored range.
        const std::uint64_t mix = (board.m_nHash ^ std::uint64_t{board.MochigomaPack} << 17 ^ board.m_nSide) *
                                  0x9E3779B97F4A7C15ULL;
        return static_cast<int>(mix >> 40) % 29899;
    };
    std::atomic<int> nTorn{0};
    std::atomic<int> nHits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            std::uint32_t seed = 12345u + static_cast<std::uint32_t>(t) * 7919u;
            for (int i = 0; i < 200000; i++) {
                seed = seed * 1664525u + 1013904223u;
                const std::uint32_t r = seed >> 8;
                // With pack 0 only hashes 0..7 plus multiples of N occur, so just eight cells are
                // hit, each fought over by 64 hashes and two sides.
                const std::uint64_t cell = r % 8;
                const std::uint64_t j = (r >> 3) % 64;
                const CBoard board = MakeKey(cell + j * N, 0, static_cast<int>((r >> 11) & 1));
                // Bit 16 splits the iterations roughly evenly between stores and probes.
                if (r & 0x10000) {
                    m_pCache->Store(board, scoreOf(board));
                } else {
                    const int score = m_pCache->Probe(board);
                    if (score != CEvalTPT::NOT_FOUND) {
                        nHits++;
                        if (score != scoreOf(board))
                            nTorn++;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nTorn.load(), 0);
    // Without any hits, the torn check would prove nothing.
    EXPECT_GT(nHits.load(), 0);
    // Eight cells are filled, each counted once despite the many racing stores into it.
    EXPECT_EQ(m_pCache->m_nUsed, 8u);
}
