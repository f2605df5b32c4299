// The static evaluation as a whole: colour and mirror symmetry at every level, the level staging, the
// clamp, king capture and mate, the cache (printed, full and staged values, formations, threads) and the
// soundness of the generated parameters and progress weights.
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "board/random_positions.h"
#include "eval/form.h"
#include "eval/param_manager.h"
#include "evaluate_test_util.h"
#include "log_capture.h"

namespace {

using PM = CShogiParamManager;

// Positions with checks, hands, promotions, kings on edges and corners, and a missing king.
const char* const s_symmetryPositions[] = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
    "l6nl/3+R2gk1/p2p1g1pp/2p1pSp2/1p5P1/2P1P1P2/PP1G1P2P/1KS1+b4/LN1G4L b RSNPbsnp 81",
    "l6nl/3+R2gk1/p2p1g1pp/2p1pSp2/1p5P1/2P1P1P2/PP1G1P2P/1KS1+b4/LN1G4L w RSNPbsnp 82",
    "4k4/9/9/9/9/9/9/4r4/4K4 b G 1",                     // in check, the checker can be taken
    "4k4/4r4/9/9/9/9/9/9/4K4 b 2P 1",                    // a distant check
    "k8/9/9/9/9/9/9/9/8K b RB2G2S2N2L9Prb2g2s2n2l9p 1",  // kings in opposite corners, full hands
    "8k/9/7+P1/9/9/9/9/9/K8 w N 1",                      // a promoted pawn beside a corner king
    "4k4/9/4P4/9/9/9/9/9/9 b G 1",                       // no first-player king
    "ln1gkg1nl/6+B2/p1pppp1pp/6p2/1p7/2P6/PP1PPPP+rP/9/LNSGKGSNL w BSPsr 40",
    "K8/9/9/9/9/9/9/9/8k b 18p 1",
};

}  // namespace

class EvaluateTest : public CEngineFixture {};

// A position and its colour-flipped twin evaluate to exact negatives, and its left-right mirror image to
// the same value, at every level and printed, over a table of positions and seeded random games.
TEST_F(EvaluateTest, ColourFlipNegatesAndMirrorKeepsAtEveryLevel)
{
    std::vector<CBoard> positions;
    for (const char* sfen : s_symmetryPositions)
        positions.push_back(Position(sfen));
    std::mt19937 rng(2024);
    while (positions.size() < 150) {
        CBoard b{};
        if (RandomPlayout(rng, 20 + static_cast<int>(rng() % 120), b))
            positions.push_back(b);
    }
    CLogCapture log;  // the printed reports
    for (const CBoard& b : positions) {
        CBoard flipped = b;
        ASSERT_EQ(flipped.Reverse(), 1);
        CBoard mirrored = b;
        ASSERT_EQ(mirrored.MirrorLR(), 1);
        for (int level = 1; level <= 12; level++) {
            const int v = Eval(b, level);
            EXPECT_EQ(Eval(flipped, level), -v) << b.GetSFENString(1) << " level " << level;
            EXPECT_EQ(Eval(mirrored, level), v) << b.GetSFENString(1) << " level " << level;
            EXPECT_LE(std::abs(v), 30000);
        }
        EXPECT_EQ(Eval(flipped, 3, 1), -Eval(b, 3, 1)) << b.GetSFENString(1);
    }
}

// What each level returns: one position where every stage adds a known amount. Material -1,200 (the
// second player's rook of 1,000, weighed 1.2), the exchange ex = 1,000 (the rook taken for free), the
// guard g = 80 (two walls beside the first player's king), the promotion threat n = 20, then 7 (kinds in
// hand), 11 (KK), -13 (rook freedom) and 16 (pawn drops near the king).
TEST_F(EvaluateTest, EachLevelReturnsItsStagedSum)
{
    ZeroParameters();
    std::int16_t* p0 = m_pEngine->m_ParamManager.P0;
    std::int16_t* pc = m_pEngine->m_ParamManager.PC;
    pc[PM::KOMA_VAL + KIND_HI * 2] = 1000;
    p0[PM::KOMA_KOKAN_K] = 1000;
    pc[PM::OU_WALL + 2] = 100;
    p0[PM::NARI_K] = 1;
    p0[PM::MOCHIGOMA_TYPE_COUNT + 8] = 7;  // a pawn and no other kind in hand
    pc[PM::KK_ABS + (9 * 8 + 0) * 81 + 4] = 11;
    p0[PM::HISHA_FREE_FORW] = 13;
    p0[PM::OU_SUJI_UCHI_FU] = 1;
    m_pEngine->m_ParamManager.RebuildDerived();
    const CBoard b = Position("4k4/9/9/8P/4r4/4G4/9/9/K8 b P 1");
    CBoard probe = b;
    int target;
    ASSERT_EQ(probe.CalcExchangeValue(0, &target), 1000);

    const int expected[13] = {0, -1200, -900, -592, -384, -270, -100, -93, -93, -93, -82, -95, -79};
    for (int level = 1; level <= 12; level++) {
        m_pEngine->m_EvalTPT.Clear();
        EXPECT_EQ(Eval(b, level), expected[level]) << "level " << level;
    }
    for (int level : {15, 41, 45, 47})
        EXPECT_EQ(Eval(b, level), -79) << "level " << level;
    CLogCapture log;
    m_pEngine->m_EvalTPT.Clear();
    EXPECT_EQ(Eval(b, 1, 1), -79);  // printed: every term, whatever the level
    EXPECT_TRUE(log.Contains("■■■ 盤面評価値 : -79 ■■■\r\n"));
    EXPECT_TRUE(log.Contains("盤面駒交換値:1000(1000), "));
    EXPECT_TRUE(log.Contains("対象の駒:v飛(5,5)\r\n"));
}

// A free rook capture is invisible at level 1; a full evaluation is clamped and logged, and a staged sum
// is held in range as well (without the log) so that no level returns a mate-like score.
TEST_F(EvaluateTest, ClampKeepsEveryLevelBelowMateScores)
{
    ZeroParameters();
    std::int16_t* pc = m_pEngine->m_ParamManager.PC;
    pc[PM::KOMA_VAL + KIND_HI * 2] = 500;
    m_pEngine->m_ParamManager.P0[PM::KOMA_KOKAN_K] = 1000;
    m_pEngine->m_ParamManager.RebuildDerived();
    const int withThreat = Eval(Position("4k4/9/9/9/4r4/4G4/9/9/K8 b - 1"), 1);
    const int without = Eval(Position("4k4/9/9/9/r8/4G4/9/9/K8 b - 1"), 1);
    EXPECT_EQ(withThreat, without);

    pc[PM::KOMA_VAL + KIND_KIN * 2] = 26000;  // one extra gold weighs 31,200
    m_pEngine->m_ParamManager.RebuildDerived();
    const CBoard b = Position("4k4/9/9/9/9/9/9/9/K3G4 b - 1");
    for (int level : {11, 5, 1}) {
        CLogCapture log;
        EXPECT_EQ(Eval(b, level), 29899) << "level " << level;
        EXPECT_FALSE(log.Contains("[ERR]"));
    }
    CLogCapture log;
    EXPECT_EQ(Eval(b, 12), 29899);
    EXPECT_TRUE(log.Contains("[ERR] 評価値がオーバーフローした! 31200 ⇒ 29899\r\n"));
    CBoard flipped = b;
    ASSERT_EQ(flipped.Reverse(), 1);
    EXPECT_EQ(Eval(flipped, 12), -29899);
    EXPECT_TRUE(log.Contains("[ERR] 評価値がオーバーフローした! -31200 ⇒ -29899\r\n"));
}

// A king the side to move can take scores +-30,000 even when printing, with nothing but the header
// logged; a mated side to move scores -+30,000 from level 7 on and printed, not at level 6.
TEST_F(EvaluateTest, KingCaptureAndMateScores)
{
    const struct {
        const char* sfen;
        int value;
    } kCapture[] = {{"4k4/4G4/9/9/9/9/9/9/4K4 b - 1", 30000}, {"4k4/9/9/9/9/9/9/4g4/4K4 w - 1", -30000}};
    for (const auto& c : kCapture) {
        CLogCapture log;
        EXPECT_EQ(Eval(Position(c.sfen), 12, 1), c.value) << c.sfen;
        EXPECT_EQ(log.Text(), "\r\n＋＋＋　盤面評価情報　＋＋＋\r\n");
        EXPECT_EQ(Eval(Position(c.sfen), 1), c.value) << c.sfen;
    }
    // Head mate by a gold supported by a pawn, first and second player mated.
    const struct {
        const char* sfen;
        int value;
    } kMate[] = {{"4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1", -30000}, {"4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1", 30000}};
    for (const auto& c : kMate) {
        const CBoard b = Position(c.sfen);
        for (int level : {7, 12})
            EXPECT_EQ(Eval(b, level), c.value) << c.sfen << " level " << level;
        EXPECT_EQ(Eval(b, 3, 1), c.value);
        EXPECT_LT(std::abs(Eval(b, 6)), 29900);
    }
}

// Only full evaluations use the cache: a printed one is found again by an unprinted full one; a full value
// is not returned at a staged level; the key keeps formations apart.
TEST_F(EvaluateTest, CacheHoldsFullEvaluationsPerFormationPair)
{
    CLogCapture log;
    const CBoard b = Position("l6nl/3+R2gk1/p2p1g1pp/2p1pSp2/1p5P1/2P1P1P2/PP1G1P2P/1KS1+b4/LN1G4L b RSNPbsnp 81");
    m_pEngine->m_EvalTPT.Clear();
    const int printed = Eval(b, 15, 1);
    CEvalTPTCell* pCell = m_pEngine->m_EvalTPT.GetCell(b);
    ASSERT_TRUE(pCell->IsSame(b));
    pCell->m_nScore = 4321;  // a cached value shows itself
    EXPECT_EQ(Eval(b, 15), 4321);
    EXPECT_EQ(Eval(b, 12), 4321);
    for (int level = 1; level <= 11; level++)
        EXPECT_NE(Eval(b, level), 4321) << "level " << level;

    // A printed evaluation at a staged level uses that level's weights and is not cached.
    m_pEngine->m_EvalTPT.Clear();
    Eval(b, 3, 1);
    EXPECT_EQ(m_pEngine->m_EvalTPT.m_nUsed, 0u);
    EXPECT_EQ(Eval(b, 12), printed);

    CForm sente, gote;
    m_pEngine->m_nLevel = 12;
    CBoard copy = b;
    pCell->m_nScore = 4321;
    EXPECT_NE(copy.Evaluate(&sente, &gote, 0), 4321);
    EXPECT_NE(copy.Evaluate(&gote, &sente, 0), 4321);
    EXPECT_EQ(copy.Evaluate(nullptr, nullptr, 0), 4321);
    EXPECT_EQ(m_pEngine->m_EvalTPT.m_nUsed, 3u);
}

// Several threads evaluating the same positions through one cache get exactly the values of a single
// thread.
TEST_F(EvaluateTest, CacheSharedByThreadsGivesTheSingleThreadValues)
{
    std::mt19937 rng(77);
    std::vector<CBoard> positions;
    while (positions.size() < 64) {
        CBoard b{};
        if (RandomPlayout(rng, 30 + static_cast<int>(rng() % 60), b))
            positions.push_back(b);
    }
    std::vector<int> expected;
    for (const CBoard& b : positions) {
        m_pEngine->m_EvalTPT.Clear();
        expected.push_back(Eval(b, 12));
    }
    m_pEngine->m_EvalTPT.Clear();
    m_pEngine->m_nLevel = 12;
    std::atomic<int> nWrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; round++) {
                for (std::size_t i = 0; i < positions.size(); i++) {
                    const std::size_t k = (i * 7 + static_cast<std::size_t>(t) * 13 + round) % positions.size();
                    CBoard copy = positions[k];
                    if (copy.Evaluate(nullptr, nullptr, 0) != expected[k])
                        nWrong++;
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(nWrong.load(), 0);
    EXPECT_LE(m_pEngine->m_EvalTPT.m_nUsed, positions.size());
}

// The generated data: the tables both sides read at once are antisymmetric, material decides, a king
// with attackers around it is worse off, and progress runs from 0 in the even game past 180 in a late
// middle game.
TEST_F(EvaluateTest, GeneratedParametersPlaySoundly)
{
    const std::int16_t* p0 = m_pEngine->m_ParamManager.P0;
    const std::int16_t* pc = m_pEngine->m_ParamManager.PC;
    ASSERT_EQ(pc[PM::KOMA_VAL], 9999);
    for (int a = 0; a < 32; a++) {
        for (int b = 0; b < 32; b++) {
            EXPECT_EQ(p0[PM::OU_KIKI_SUM_OWN + a * 32 + b], -p0[PM::OU_KIKI_SUM_OWN + b * 32 + a]);
            EXPECT_EQ(p0[PM::OU_KIKI_SUM_ENEMY + a * 32 + b], -p0[PM::OU_KIKI_SUM_ENEMY + b * 32 + a]);
            if (a < 4 && b < 4) {
                EXPECT_EQ(p0[PM::MOCHIGOMA_FU_COUNT + a * 4 + b], -p0[PM::MOCHIGOMA_FU_COUNT + b * 4 + a]);
            }
        }
    }
    for (int i = 0; i < 81; i++)
        for (int j = 0; j < 81; j++)
            ASSERT_EQ(pc[PM::KK_ABS + i * 81 + j], -pc[PM::KK_ABS + (80 - j) * 81 + 80 - i]);

    const CBoard even = Position("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    EXPECT_LE(even.m_nProgress, 5);
    EXPECT_EQ(Eval(even, 12), 0);
    const CBoard late = Position("l6nl/3+R2gk1/p2p1g1pp/2p1pSp2/1p5P1/2P1P1P2/PP1G1P2P/1KS1+b4/LN1G4L b RSNPbsnp 81");
    EXPECT_GT(late.m_nProgress, 180);

    // A rook up; the same rook given away.
    EXPECT_GT(Eval(Position("lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"), 12), 500);
    EXPECT_LT(Eval(Position("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b - 1"), 12), -500);
    // The same silver and gold of the first player in front of the enemy king or far from it.
    const int attacking = Eval(Position("4k4/2GS5/9/9/9/9/9/9/4K4 w - 1"), 12);
    const int distant = Eval(Position("4k4/9/9/9/9/9/9/G7S/4K4 w - 1"), 12);
    EXPECT_GT(attacking, distant + 100);
    // A castled king against one left in the middle with enemy pieces close.
    const int safe = Eval(Position("4k4/3sn4/9/9/9/9/9/7GS/6GK1 b - 1"), 12);
    const int exposed = Eval(Position("4k4/9/9/9/3s1n3/9/4K4/9/GG5S1 b - 1"), 12);
    EXPECT_GT(safe, exposed + 100);
}
