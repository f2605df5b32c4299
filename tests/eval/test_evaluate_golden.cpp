// The evaluation's values pinned over seeded random positions and seeded random parameters: every level
// from 1 to 12 and the printed evaluation (its value and a hash of the whole report) must reproduce the
// values stored in the fixture. Any change of a term's value, of an index into a table, of the order of
// the pairs or of the level staging shows up as a mismatch with the position and level that differ.
//
// The fixture was written by the plain evaluation before any speed work; to rewrite it (only when the
// evaluation is meant to change its values):
//   TAVRINE_WRITE_EVAL_GOLDEN=1 bin/test_eval --gtest_filter='EvaluateGoldenTest.*'
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/random_positions.h"
#include "eval/evaluate.h"
#include "evaluate_test_util.h"
#include "log_capture.h"

namespace {

const char* const GOLDEN_FILE = TAVRINE_FIXTURES "/eval_golden_random_params.txt";
constexpr int POSITION_NUM = 2400;
constexpr int LEVEL_MAX = 12;

// Small weights of both signs for every word, so that every table entry a term reads adds something of
// its own; piece values stay positive and ordered like real ones for the exchange value.
void FillRandomParameters(CShogiParamManager& pm)
{
    std::mt19937 rng(20261212);
    for (int i = 0; i < CShogiParamManager::P0_NUM; i++)
        pm.P0[i] = static_cast<std::int16_t>(static_cast<int>(rng() % 128) - 64);
    for (int i = 0; i < CShogiParamManager::PC_NUM; i++)
        pm.PC[i] = static_cast<std::int16_t>(static_cast<int>(rng() % 128) - 64);
    for (int i = 0; i < 8 * 2; i++)
        pm.PC[CShogiParamManager::KOMA_VAL + i] = static_cast<std::int16_t>(100 + rng() % 1500);
    for (int kind = 0; kind < 8; kind++) {
        int v = 0;
        for (int n = 0; n < 18; n++) {
            v += 20 + static_cast<int>(rng() % 400);
            pm.P0[CShogiParamManager::MOCHIGOMA_VAL + kind * 18 + n] = static_cast<std::int16_t>(v);
        }
    }
    pm.RebuildDerived();
}

std::uint64_t Fnv1a(const std::string& text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

struct CGoldenCase {
    std::string sfen;
    int progress = 0;
    int value[LEVEL_MAX + 1] = {};  // [0] the printed evaluation, [1..12] the levels
    std::uint64_t reportHash = 0;
};

class EvaluateGoldenTest : public CEngineFixture {
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        FillRandomParameters(m_pEngine->m_ParamManager);
        m_pEngine->m_EvalTPT.m_pCell.reset();  // every call evaluates
    }

    // Every value of one position at its stored progress.
    CGoldenCase Compute(const std::string& sfen, int progress)
    {
        CGoldenCase c;
        c.sfen = sfen;
        c.progress = progress;
        CBoard b = Position(sfen);
        b.m_nProgress = static_cast<std::int16_t>(progress);
        for (int level = 1; level <= LEVEL_MAX; level++)
            c.value[level] = Eval(b, level);
        CLogCapture log;
        c.value[0] = Eval(b, LEVEL_MAX, 1);
        c.reportHash = Fnv1a(log.Text());
        return c;
    }
};

TEST_F(EvaluateGoldenTest, EveryLevelAndTheReportMatchTheStoredValues)
{
    if (std::getenv("TAVRINE_WRITE_EVAL_GOLDEN") != nullptr) {
        // Positions 1 to 150 plies from the even game (checks and long games included), some with one king
        // taken off the board, at progress values across the whole scaling range.
        std::mt19937 rng(4321);
        std::ofstream out(GOLDEN_FILE, std::ios::binary);
        ASSERT_TRUE(out.good());
        out << "# progress, report hash, printed value, levels 1-12, position\n";
        int n = 0;
        while (n < POSITION_NUM) {
            CBoard b{};
            if (!RandomPlayout(rng, 1 + static_cast<int>(rng() % 150), b))
                continue;
            std::string sfen = b.GetSFENString(0);
            if (sfen == "startpos")
                continue;
            if (rng() % 16 == 0) {
                const std::size_t k = sfen.find(rng() % 2 == 0 ? 'K' : 'k');
                if (k != std::string::npos) {
                    sfen.replace(k, 1, "1");
                    CBoard check{};
                    if (check.InitSFEN(sfen) != 1)
                        continue;
                }
            }
            const CGoldenCase c = Compute(sfen, static_cast<int>(rng() % 201));
            out << c.progress << ' ' << std::hex << c.reportHash << std::dec;
            for (int level = 0; level <= LEVEL_MAX; level++)
                out << ' ' << c.value[level];
            out << " | " << c.sfen << '\n';
            n++;
        }
        GTEST_SKIP() << "wrote " << GOLDEN_FILE;
    }

    std::ifstream in(GOLDEN_FILE, std::ios::binary);
    ASSERT_TRUE(in.good()) << GOLDEN_FILE;
    std::string line;
    int nCases = 0, nFailures = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        std::istringstream fields(line.substr(0, bar));
        CGoldenCase expected;
        fields >> expected.progress >> std::hex >> expected.reportHash >> std::dec;
        for (int level = 0; level <= LEVEL_MAX; level++)
            fields >> expected.value[level];
        ASSERT_FALSE(fields.fail()) << line;
        const CGoldenCase actual = Compute(line.substr(bar + 3), expected.progress);
        for (int level = 0; level <= LEVEL_MAX; level++) {
            EXPECT_EQ(actual.value[level], expected.value[level])
                << (level == 0 ? "printed" : "level " + std::to_string(level)) << ", progress " << expected.progress
                << ": " << actual.sfen;
            nFailures += actual.value[level] != expected.value[level];
        }
        EXPECT_EQ(actual.reportHash, expected.reportHash) << "report, progress " << expected.progress << ": "
                                                          << actual.sfen;
        nFailures += actual.reportHash != expected.reportHash;
        nCases++;
        ASSERT_LT(nFailures, 20) << "stopped after 20 mismatches";
    }
    EXPECT_EQ(nCases, POSITION_NUM);
}

}  // namespace
