// The benchmark's node-count signature: a change to what the search computes moves it. A second search
// after the first, whose tables are full, gives the same count: the signature starts from empty tables.
#include <gtest/gtest.h>

#include "cli/bench_signature.h"
#include "cli/engine_session.h"

TEST(BenchSignature, FixedDepthSearchCountsTheRecordedNodes)
{
    CCliEngineSession session(1, 0);
    EXPECT_EQ(BenchSignature(), kBenchSignatureNodes);
    EXPECT_EQ(BenchSignature(), kBenchSignatureNodes);
}
