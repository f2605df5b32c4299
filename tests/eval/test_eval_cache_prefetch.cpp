// The evaluation-cache cell the node search loads ahead (CEvalTPT::CellFor with the formations' key) is
// the cell a full evaluation with those formations probes and writes, and the cell index of the
// constant cell count is the remainder by the table's cell count.
#include <cstdint>
#include <random>

#include "board/random_positions.h"
#include "eval/form.h"
#include "evaluate_test_util.h"

class EvalCachePrefetchTest : public CEngineFixture {};  // level 12: a full evaluation, through the cache

TEST(EvalCacheIndex, CellIndexIsTheRemainderByTheTablesCellCount)
{
    CEvalTPT cache;
    ASSERT_EQ(cache.Init(), 1);
    const std::uint64_t n = cache.m_nCellNum;
    const std::uint64_t top = ~std::uint64_t{0};
    const std::uint64_t keys[] = {0,           1,           n - 1,       n,           n + 1,
                                  2 * n - 1,   0xFFFFFFFFu, 1ULL << 32,  top,         top - n,
                                  top / n * n, top / n * n - 1, 0x9e3779b97f4a7c15ULL};
    for (std::uint64_t key : keys)
        EXPECT_EQ(CEvalTPT::CellIndex(key), key % n) << key;
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; i++) {
        const std::uint64_t key = rng();
        ASSERT_EQ(CEvalTPT::CellIndex(key), key % n) << key;
    }
}

// Each pair of formations (none, one side's, both, swapped) stores its evaluation into the cell the
// search loads for that pair, and into no other cell.
TEST_F(EvalCachePrefetchTest, FullEvaluationWritesTheCellLoadedAhead)
{
    CForm a, b;
    const struct {
        CForm* pSente;
        CForm* pGote;
    } pairs[] = {{nullptr, nullptr}, {&a, nullptr}, {nullptr, &b}, {&a, &b}, {&b, &a}};
    std::mt19937 rng(5);
    int nPositions = 0;
    while (nPositions < 40) {
        CBoard position{};
        if (!RandomPlayout(rng, 20 + static_cast<int>(rng() % 100), position))
            continue;
        nPositions++;
        for (const auto& pair : pairs) {
            CEvalTPT& tpt = m_pEngine->m_EvalTPT;
            tpt.Clear();
            const CEvalTPTCell* pCell = tpt.CellFor(position, CEvalTPT::FormKey(pair.pSente, pair.pGote));
            ASSERT_NE(pCell, nullptr);
            ASSERT_FALSE(pCell->IsUsed());
            CBoard copy = position;
            const int value = copy.Evaluate(pair.pSente, pair.pGote, 0);
            ASSERT_EQ(tpt.m_nUsed, 1u) << position.GetSFENString(1);
            EXPECT_TRUE(pCell->IsUsed()) << position.GetSFENString(1);
            EXPECT_EQ(pCell->m_nScore, value) << position.GetSFENString(1);
        }
    }
}
