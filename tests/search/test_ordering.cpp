// Move-ordering values, the exchange estimate and the attack value on small positions: each case reads
// one term from the detail text (or the value itself), so a wrong term shows by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "../board/rules_test_util.h"
#include "search/engine_data.h"
#include "search/ordering.h"
#include "search_fixture.h"

using namespace rulestest;

namespace {

class OrderingTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        m_pSavedEngine = g_pEngineData;
        g_pEngineData = nullptr;  // no best-move statistics: the history term is 0
    }
    void TearDown() override
    {
        g_pEngineData = m_pSavedEngine;
        RulesTest::TearDown();
    }

    // The position with its progress set as given.
    static CBoard At(const std::string& sfen, int nProgress)
    {
        CBoard b = FromSfen(sfen);
        b.m_nProgress = static_cast<std::int16_t>(nProgress);
        return b;
    }

    CEngineData* m_pSavedEngine = nullptr;
};

// The value of one "label:value" field of a detail text (the first occurrence).
std::string Field(const std::string& detail, const std::string& label)
{
    // A label starts the text or follows a blank, so that 取 does not match 直前取.
    std::size_t at = detail.rfind(label + ":", 0) == 0 ? 0 : detail.find(" " + label + ":");
    if (at == std::string::npos)
        return "<missing " + label + ">";
    if (at > 0 || detail[0] == ' ')
        at++;
    std::size_t begin = at + label.size() + 1;
    while (begin < detail.size() && detail[begin] == ' ')
        begin++;
    std::size_t end = begin;
    while (end < detail.size() && detail[end] != ' ' && detail[end] != ',' && detail[end] != '(' && detail[end] != ')')
        end++;
    return detail.substr(begin, end - begin);
}

CSST Usi(const CBoard& b, const std::string& text)
{
    CSST m;
    CBoard copy = b;
    EXPECT_EQ(1, m.SetFromUSI(text, copy)) << text;
    return m;
}

std::string Detail(CBoard& b, CSST m, int nPly, int nRest, int* pScore = nullptr, int* pNoCut = nullptr)
{
    std::string detail = "untouched";
    const int score = m.CalcScore(b, nullptr, nullptr, nullptr, nullptr, &detail, 1, nPly, nRest, 0);
    if (pScore != nullptr)
        *pScore = score;
    if (pNoCut != nullptr)
        *pNoCut = m.m_bNoCut;
    EXPECT_EQ(score, m.m_nScore);
    return detail;
}

TEST_F(OrderingTest, TermsOfTheWorkedCases)
{
    const struct {
        const char* sfen;
        const char* move;
        int nProgress, nPly, nRest;
        const char* label;
        const char* expected;
    } cases[] = {
        // The drop term: a pawn with one in hand at progress 0; a rook at 180, cut at ply 1.
        {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5e", 0, 2, 0, "打", "-20"},
        {"4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*1e", 180, 2, 0, "打", "-30"},
        {"4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*1e", 180, 1, 0, "打", "-18"},
        // Piece kind: a promoted pawn 11 at progress 0 and 0 at 180, a king 3 at progress 0.
        {"4k4/9/9/9/9/4+P4/9/9/4K4 b - 1", "5f5e", 0, 2, 0, "駒種類", "11"},
        {"4k4/9/9/9/9/4+P4/9/9/4K4 b - 1", "5f5e", 180, 2, 0, "駒種類", "0"},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 0, 2, 0, "駒種類", "3"},
        // A check with an even exchange; a promoting silver check beside the king.
        {"4k4/9/9/9/9/9/9/9/R3K4 b - 1", "9i9a", 90, 2, 40, "王手", "150"},
        {"4k4/9/5SG2/9/9/9/9/9/4K4 b - 1", "4c4b+", 90, 2, 40, "王手", "250"},
        // Next to the enemy king: nothing at progress 0; a silver dropped beside it at 180 with nothing
        // left in hand.
        {"4k4/9/9/9/9/9/9/9/4KL3 b S 1", "S*4a", 0, 5, 0, "玉周", "0"},
        {"4k4/9/9/9/9/9/9/9/4KL3 b S 1", "S*4a", 180, 5, 0, "玉周", "36"},
        // An unsupported pawn under an enemy piece: 0 at progress 0, 10 at 180.
        {"4k4/9/9/9/4b4/9/4P4/9/4K4 b - 1", "5g5f", 0, 2, 0, "歩吊", "0"},
        {"4k4/9/9/9/4b4/9/4P4/9/4K4 b - 1", "5g5f", 180, 2, 0, "歩吊", "10"},
        // A knight from its back rank to the edge file.
        {"4k4/9/9/9/9/9/9/9/1N2K4 b - 1", "8i9g", 0, 2, 0, "桂移", "-18"},
        // Empty statistics give no history; the fields that always show 0.
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 90, 2, 0, "履歴", "0"},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 90, 2, 0, "成", "0"},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 90, 2, 0, "利", "0"},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 90, 2, 0, "取", "0"},
    };
    for (const auto& c : cases) {
        CBoard b = At(c.sfen, c.nProgress);
        const std::string detail = Detail(b, Usi(b, c.move), c.nPly, c.nRest);
        EXPECT_EQ(c.expected, Field(detail, c.label)) << c.sfen << " " << c.move << " progress " << c.nProgress
                                                      << "\n" << detail;
    }
}

TEST_F(OrderingTest, ChecksSurviveTheCutOnlyWithEnoughDepth)
{
    CBoard b = At("4k4/9/9/9/9/9/9/9/R3K4 b - 1", 90);
    const CSST check = Usi(b, "9i9a");
    for (const auto& c : {std::pair{32, 1}, std::pair{31, 0}}) {
        int nNoCut = -1;
        Detail(b, check, 2, c.first, nullptr, &nNoCut);
        EXPECT_EQ(c.second, nNoCut) << "rest " << c.first;
    }
    // The opponent under a mate threat keeps every check, whatever the depth.
    COrderingAnalysis analysis;
    analysis.Reset(0, 1);
    CSST m = check;
    m.CalcScore(b, nullptr, nullptr, nullptr, &analysis, nullptr, 1, 2, 0, 0);
    EXPECT_EQ(1, m.m_bNoCut);
}

TEST_F(OrderingTest, PassScoresZeroAndKeepsTheText)
{
    CBoard b = At("4k4/9/9/9/9/9/9/9/4K4 b - 1", 90);
    CSST pass = StatusMove(0, SST_PASS);
    pass.m_nScore = 77;
    pass.m_bNoCut = 1;
    int score = -1;
    EXPECT_EQ("untouched", Detail(b, pass, 2, 40, &score));
    EXPECT_EQ(0, score);
    std::string text;
    EXPECT_EQ(0, pass.CalcAttackScore(b, 0, nullptr, 3.2, nullptr, 0, &text));
    EXPECT_EQ("( 0" + std::string(51, ' ') + ")", text);
}

TEST_F(OrderingTest, ExchangeEstimate)
{
    const struct {
        const char* sfen;
        const char* move;
        int expected;
    } cases[] = {
        // A quiet move to a square nobody attacks.
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 0},
        // An undefended gold taken by either side.
        {"4k4/9/9/9/R3g4/9/9/9/4K4 b - 1", "9e5e", 62},
        {"4k4/9/9/9/4G3r/9/9/9/4K4 w - 1", "1e5e", -62},
        // A pawn takes a silver and a gold takes the pawn back: 50 - 12.
        {"4k4/9/9/4g4/4s4/4P4/9/9/4K4 b - 1", "5f5e", 38},
        // The gold's silver defends it, free to take back, then pinned to its king by a bishop.
        {"2k6/9/9/5s3/R3g4/9/9/9/4K4 b - 1", "9e5e", -40},
        {"2k6/9/9/5s3/R3g4/9/8B/9/4K4 b - 1", "9e5e", 30},
        // The moving silver leaves the file on which it shields the own rook from the enemy rook.
        {"8k/4r4/9/9/9/4S4/9/4R4/K8 b - 1", "5f4e", -102},
    };
    for (const auto& c : cases) {
        CBoard b = At(c.sfen, 90);
        EXPECT_EQ(c.expected, Usi(b, c.move).CalcExchange(b)) << c.sfen << " " << c.move;
    }
}

TEST_F(OrderingTest, AttackValueParts)
{
    const double k = 3.2;  // progress 0
    auto text = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%2.0f", v);
        return std::string(buf);
    };
    const struct {
        const char* sfen;
        const char* move;
        const char* label;
        std::string expected;
    } cases[] = {
        // The bishop leaves the rook's line: the rook hits an undefended gold (56), in the zone plus the
        // bishop's promotion gain.
        {"k8/9/9/9/R1B3g2/9/9/9/4K4 b - 1", "7e6d", "飛利", text(56 * k)},
        {"4k4/9/R1B3g2/9/9/9/9/9/4K4 b - 1", "7c6d", "飛利", text(76 * k)},
        // A knight forks two undefended silvers: min(0.4 x 44 + 0.7 x 44, 40).
        {"k8/9/4s1s2/9/9/9/4N4/9/4K4 b - 1", "5g4e", "敵駒", text(40 * k)},
    };
    for (const auto& c : cases) {
        CBoard b = At(c.sfen, 0);
        std::string detail;
        Usi(b, c.move).CalcAttackScore(b, 0, nullptr, k, nullptr, 0, &detail);
        EXPECT_EQ(Field(detail, c.label), c.expected.substr(c.expected.find_first_not_of(' ')))
            << c.sfen << " " << c.move << "\n" << detail;
    }
    // A losing exchange keeps 60 % of the first part; the uncovered slider's part stays whole.
    CBoard fork = At("k8/9/4s1s2/9/9/9/4N4/9/4K4 b - 1", 0);
    const CSST jump = Usi(fork, "5g4e");
    EXPECT_EQ(157, jump.CalcAttackScore(fork, 0, nullptr, k, nullptr, 0, nullptr));
    EXPECT_EQ(94, jump.CalcAttackScore(fork, -1, nullptr, k, nullptr, 0, nullptr));
    CBoard open = At("k8/9/9/9/R1B3g2/9/9/9/4K4 b - 1", 0);
    const CSST step = Usi(open, "7e6d");
    std::string detail;
    const int a0 = step.CalcAttackScore(open, 0, nullptr, k, nullptr, 0, &detail);
    const int aNeg = step.CalcAttackScore(open, -1, nullptr, k, nullptr, 0, nullptr);
    const int disc = static_cast<int>(56 * k);
    EXPECT_EQ(static_cast<int>(0.6 * (a0 - disc)) + disc, aNeg) << detail;
}

TEST_F(OrderingTest, MateSearchValues)
{
    // The defender interposes a gold: next to its king, which defends it, or far up the file, undefended.
    CBoard check = At("4r4/9/9/9/9/9/9/9/4K4 b G 1", 90);
    const struct {
        const char* move;
        int expected;
    } defences[] = {
        {"G*5h", 0 + 0 - 16 + 4 * (5 - 1) + 18},
        {"G*5b", 2 * -62 + 0 - 16 + 4 * (5 - 7) - 2000},
    };
    for (const auto& c : defences) {
        CSST m = Usi(check, c.move);
        EXPECT_EQ(c.expected, m.CalcTsumeUkeScore(check, nullptr, nullptr)) << c.move;
    }
    // The table move gets 1000 more.
    CSST table = Usi(check, "G*5h");
    CSST m = table;
    EXPECT_EQ(1018, m.CalcTsumeUkeScore(check, nullptr, &table));

    // The attacker's gold drop straight in front of the king, backed by a pawn: 3 + 7 + 7.
    CBoard attack = At("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 90);
    CSST drop = Usi(attack, "G*5b");
    EXPECT_EQ(17, drop.CalcTsumeOuteScore(attack));
}

// The history term reads the engine's best-move statistics: nothing while they are empty, and for the
// only counted move 192 from each of its three tables.
class OrderingHistoryTest : public CSearchFixture {};

TEST_F(OrderingHistoryTest, HistoryTermFromTheBestMoveCounts)
{
    CBoard b = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    const CSST step = BoardMove(b, Sq(5, 9), Sq(5, 8));
    const CSST other = BoardMove(b, Sq(5, 9), Sq(4, 8));
    Engine().BestMoveHistory.Clear();
    std::string detail;
    CSST m = step;
    m.CalcScore(b, nullptr, nullptr, nullptr, nullptr, &detail, 1, 2, 0, 0);
    EXPECT_EQ("0", Field(detail, "履歴"));
    Engine().BestMoveHistory.Update(&step, 2);
    const struct {
        const CSST* pMove;
        int nPly, bHistory;
        const char* expected;
    } cases[] = {
        {&step, 2, 1, "576"},   // ply, side and squares
        {&step, 3, 1, "384"},   // nothing counted at ply 3
        {&step, 2, 0, "0"},     // the switch off
        {&other, 2, 1, "0"},    // another destination
    };
    for (const auto& c : cases) {
        CSST copy = *c.pMove;
        copy.CalcScore(b, nullptr, nullptr, nullptr, nullptr, &detail, c.bHistory, c.nPly, 0, 0);
        EXPECT_EQ(c.expected, Field(detail, "履歴")) << "ply " << c.nPly << " switch " << c.bHistory;
    }
    Engine().BestMoveHistory.Clear();
}

// The history quotients by a reciprocal must equal the integer division for every total, also where the
// quotient is a whole number or falls just short of one, up to the largest count times 192.
TEST(OrderingDivisorTest, QuotientsEqualIntegerDivision)
{
    const std::uint32_t divisors[] = {1, 2, 3, 7, 192, 4095, 65537, 1000000007u, 2147483647u, 4294967295u};
    const std::int64_t nMax = 192LL * 4294967295LL;
    for (const std::uint32_t d : divisors) {
        COrderingDivisor div;
        div.Set(d);
        const std::int64_t top = nMax / d;
        for (const std::int64_t k : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{191},
                                     std::int64_t{192}, std::int64_t{1000}, std::int64_t{123456789}, top - 1, top}) {
            for (const std::int64_t delta : {-1, 0, 1}) {
                const std::int64_t n = k * d + delta;
                if (n < 0 || n > nMax)
                    continue;
                EXPECT_EQ(n / d, div.Div(n)) << n << " / " << d;
            }
        }
    }
    // Whole quotients where the reciprocal's product falls just short of the quotient.
    const struct {
        std::int64_t n;
        std::uint32_t d;
    } shortfalls[] = {{823961981856LL, 3961355682u}, {752657579580LL, 3961355682u}, {812077914810LL, 3961355682u}};
    for (const auto& c : shortfalls) {
        COrderingDivisor div;
        div.Set(c.d);
        EXPECT_EQ(c.n / c.d, div.Div(c.n)) << c.n << " / " << c.d;
    }
}

}  // namespace
