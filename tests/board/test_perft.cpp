// Move-path counts: the even game to four plies, and two plies from random positions against the plain
// generator; the board comes back unchanged.
#include <gtest/gtest.h>

#include <cstring>

#include "board/movegen.h"
#include "naive_rules.h"

using namespace rulestest;

namespace {

class PerftTest : public RulesTest {};

TEST_F(PerftTest, EvenGame)
{
    CBoard b{};
    b.InitHirate();
    const CBoard before = b;
    const std::uint64_t expected[] = {1, 30, 900, 25470, 719731};
    for (int depth = 0; depth <= 4; depth++)
        EXPECT_EQ(expected[depth], Perft(b, depth)) << "depth " << depth;
    EXPECT_EQ(0, std::memcmp(&b, &before, sizeof b));
}

TEST_F(PerftTest, TwoPliesFromRandomPositionsMatchThePlainGenerator)
{
    const auto& samples = naive::Samples();
    int nTested = 0;
    for (std::size_t i = 0; i < samples.size(); i += 29) {
        CBoard b = samples[i].m_Board;
        std::uint64_t expected = 0;
        for (const CSST& m : samples[i].m_Legal)
            expected += naive::WithMove(b, m, [](CBoard& a) { return naive::Legal(a).size(); });
        ASSERT_EQ(expected, Perft(b, 2)) << b.GetSFENString(1);
        ASSERT_EQ(0, std::memcmp(&b, &samples[i].m_Board, sizeof b));
        nTested++;
    }
    EXPECT_GT(nTested, 40);
}

}  // namespace
