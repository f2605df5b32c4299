// One parameter word at a time: with every other parameter and progress weight 0, setting the words a
// term should read must change the evaluation by exactly the expected amount, and the colour-flipped
// twin by the negated amount. This pins the table indexes of every term.
#include "eval/param_manager.h"
#include "evaluate_test_util.h"

namespace {

using PM = CShogiParamManager;

// Chooses the array a case writes: SET_P0 writes P0 and any other value writes PC, because the
// test compares only against SET_P0.
enum { SET_P0, SET_PC };

// 13 * 9 * 17 * 4 = 7,956 words. The cases expect block 0 to be read when the piece's side is to
// move and block 2 (starting 15,912 words past KP_REL_ENEMY) to be read whatever the turn.
constexpr int REL = 13 * 9 * 17 * 4;  // one turn block of KP_REL_ENEMY

// One parameter experiment: the position, which words to set, the level to evaluate at, and the
// exact change expected. The colour-flipped twin must change by the negated amount.
struct CTermCase {
    const char* name;
    const char* sfen;
    int set;
    int index;
    int count;     // words from index set to 1000
    // Used for the base evaluation and the changed one alike, so a case at a low level with
    // expected 0 pins that the term is left out there.
    int level;
    int expected;  // change of the evaluation
};

// Expected amounts are worked by hand. The board gold reads 1,000 weighed 1.2, giving 1,200. The
// attacked pawn's threat gives 8 * 77 * 1000 / 256 = 616,000 / 256 = 2,406 after integer division.
// Cases with count above 1 fill a run of words: the corner-king openness writes OU_OPENNESS+16 to
// +31, and the entering king writes 144 words and still expects 0.
const CTermCase s_cases[] = {
    {"board gold, weighed 1.2", "4k4/9/9/9/9/9/9/9/4K3G b - 1", SET_PC, PM::KOMA_VAL + 3 * 2, 1, 1, 1200},
    {"two golds in hand", "4k4/9/9/9/9/9/9/9/4K4 b 2G 1", SET_P0, PM::MOCHIGOMA_VAL + 3 * 18 + 1, 1, 1, 1000},
    {"KP own: silver straight ahead of its king", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC,
     PM::KP_REL_OWN + (((3 * 9 + 0) * 17 + 7) * 2 + 0) * 2 + 1, 1, 12, 600},
    {"KP enemy, piece's side to move", "4k4/9/4S4/9/9/9/9/9/4K4 b - 1", SET_PC,
     PM::KP_REL_ENEMY + 0 * REL + (((3 * 9 + 0) * 17 + 6) * 2 + 0) * 2 + 0, 1, 12, 600},
    {"KP enemy, other side to move", "4k4/9/4S4/9/9/9/9/9/4K4 w - 1", SET_PC,
     PM::KP_REL_ENEMY + 0 * REL + (((3 * 9 + 0) * 17 + 6) * 2 + 0) * 2 + 0, 1, 12, 0},
    {"KP enemy, turn not considered", "4k4/9/4S4/9/9/9/9/9/4K4 w - 1", SET_PC,
     PM::KP_REL_ENEMY + 2 * REL + (((3 * 9 + 0) * 17 + 6) * 2 + 0) * 2 + 0, 1, 12, 600},
    {"KP absolute own", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC, PM::KP_ABS_OWN + (76 * 13 + 3) * 81 + 67, 1, 12,
     800},
    {"KP absolute enemy", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC, PM::KP_ABS_ENEMY + (76 * 13 + 3) * 81 + 13, 1,
     12, 800},
    {"KKP at level 9", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC,
     PM::KKP_ABS + (((((8 * 9 + 4) * 9 + 8) * 9 + 4) * 9 + 3) * 9 + 7) * 9 + 4, 1, 9, 600},
    {"KKP left out at level 8", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC,
     PM::KKP_ABS + (((((8 * 9 + 4) * 9 + 8) * 9 + 4) * 9 + 3) * 9 + 7) * 9 + 4, 1, 8, 0},
    {"KK in board coordinates", "8k/9/9/9/9/9/9/9/K8 b - 1", SET_PC, PM::KK_ABS + 72 * 81 + 8, 1, 10, 1000},
    {"KK left out at level 9", "8k/9/9/9/9/9/9/9/K8 b - 1", SET_PC, PM::KK_ABS + 72 * 81 + 8, 1, 9, 0},
    {"KM: king on 5九 reads block 44", "4k4/9/9/9/9/9/9/9/4K4 b 2P 1", SET_PC, PM::KM + ((44 * 2 + 0) * 7 + 6) * 5 + 2,
     1, 12, 1000},
    {"KM: king on 9八 reads block 7", "4k4/9/9/9/9/9/9/K8/9 b 2P 1", SET_PC, PM::KM + ((7 * 2 + 0) * 7 + 6) * 5 + 2,
     1, 12, 1000},
    {"KM: the other side's hand", "4k4/9/9/9/9/9/9/9/4K4 b 2p 1", SET_PC, PM::KM + ((44 * 2 + 1) * 7 + 6) * 5 + 2, 1,
     12, 1000},
    {"KPP: pawn collected before the enemy gold", "4k4/9/9/9/9/9/4P4/6g2/4K4 b - 1", SET_PC,
     PM::KPP + ((((1 * 9 + 2) * 6 + 2) * 4 + 2) * 2 + 0) * 378 + (6 * 6 + 1) * 7 + 3, 1, 12, 1000},
    {"KPP: enemy gold collected before the pawn", "4k4/9/9/9/9/6g2/9/4P4/4K4 b - 1", SET_PC,
     PM::KPP + ((((1 * 9 + 2) * 6 + 0) * 4 + 2) * 2 + 0) * 378 + (6 * 6 + 2) * 7 + 3, 1, 12, 1000},
    {"adjacent golds counted from both", "4k4/9/9/9/9/9/9/4GG3/4K4 b - 1", SET_PC, PM::ADJ_OWN + (2 * 13 + 2) * 5 + 2,
     1, 12, 1600},
    {"adjacent: silver in front of the gold, from the gold", "4k4/9/9/9/9/9/4S4/4G4/4K4 b - 1", SET_PC,
     PM::ADJ_OWN + (2 * 13 + 3) * 5 + 1, 1, 12, 800},
    {"adjacent: gold behind the silver, from the silver", "4k4/9/9/9/9/9/4S4/4G4/4K4 b - 1", SET_PC,
     PM::ADJ_OWN + (3 * 13 + 2) * 5 + 3, 1, 12, 800},
    {"adjacent enemy, seen by the side to move", "4k4/9/9/4p4/4S4/9/9/9/4K4 b - 1", SET_PC,
     PM::ADJ_ENEMY + ((0 * 13 + 3) * 13 + 6) * 5 + 1, 1, 12, 800},
    {"adjacent enemy, seen by the other side", "4k4/9/9/4p4/4S4/9/9/9/4K4 b - 1", SET_PC,
     PM::ADJ_ENEMY + ((1 * 13 + 6) * 13 + 3) * 5 + 1, 1, 12, -800},
    {"KOMA_POS", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC, PM::KOMA_POS + (((3 * 9 + 7) * 9 + 4) * 4 + 0) * 4 + 1, 1,
     12, 1000},
    {"KOMA_KIKI_ST_Y", "4k4/9/9/9/9/9/9/4S4/4K4 b - 1", SET_PC, PM::KOMA_KIKI_ST_Y + ((3 * 4 + 0) * 4 + 1) * 9 + 7,
     1, 12, 800},
    {"pattern: attack straight ahead of the first king", "4k4/9/9/9/9/5n3/9/9/4K4 b - 1", SET_PC,
     PM::OU_KIKI_PATTERN + 64, 1, 12, 800},
    {"pattern: attack straight ahead of the second king", "4k4/9/9/5N3/9/9/9/9/4K4 b - 1", SET_PC,
     PM::OU_KIKI_PATTERN + 64, 1, 12, -800},
    {"openness of a corner king", "4k4/9/9/9/9/9/9/9/8K b - 1", SET_PC, PM::OU_OPENNESS + 16, 16, 12, 800},
    {"openness beside the corner", "4k4/9/9/9/9/9/9/9/7K1 b - 1", SET_PC, PM::OU_OPENNESS + 16, 16, 12, 0},
    {"two walls on 9九", "4k4/9/9/9/9/9/9/9/K8 b - 1", SET_PC, PM::OU_WALL + 2, 1, 12, 800},
    {"three walls on 9五", "4k4/9/9/9/K8/9/9/9/9 b - 1", SET_PC, PM::OU_WALL + 3, 1, 12, 800},
    {"king guard at level 5", "4k4/9/9/9/9/9/9/9/K8 b - 1", SET_PC, PM::OU_WALL + 2, 1, 5, 200},
    {"KKiki: the square ahead of the king", "8k/9/9/9/9/9/9/9/4K4 b - 1", SET_PC,
     PM::KKiki + ((76 * 81 + 67) * 4 + 1) * 4 + 0, 1, 12, 1000},
    {"check: the checker can be taken", "4k4/9/9/9/9/9/9/4g4/3GK4 b - 1", SET_P0, PM::OUTE_KOMA_CAN_GET, 1, 12,
     1000},
    {"check from a distance", "4k4/4r4/9/9/9/9/9/9/4K4 b - 1", SET_P0, PM::OUTE_TOBI_KOMA, 1, 12, 1000},
    {"check, adjacent: no distant check", "4k4/9/9/9/9/9/9/4r4/4K4 b - 1", SET_P0, PM::OUTE_TOBI_KOMA, 1, 12, 0},
    {"in check", "4k4/4r4/9/9/9/9/9/9/4K4 b - 1", SET_P0, PM::OUTE, 1, 12, 1000},
    {"check seen from level 7", "4k4/4r4/9/9/9/9/9/9/4K4 b - 1", SET_P0, PM::OUTE, 1, 7, 1000},
    {"check not seen at level 6", "4k4/4r4/9/9/9/9/9/9/4K4 b - 1", SET_P0, PM::OUTE, 1, 6, 0},
    {"promotion threat of a pawn", "4k4/9/9/8P/9/9/9/9/4K4 b - 1", SET_P0, PM::NARI_K, 1, 12, 20 * 1000},
    {"threat of an attacked pawn, other side to move", "4k4/7n1/9/8P/9/9/9/9/4K4 w - 1", SET_P0, PM::NARI_K, 1, 12,
     8 * 77 * 1000 / 256},
    {"knight-drop check threat", "4k4/9/9/9/9/9/9/9/4K4 b n 1", SET_P0, PM::KEIMA_OUTE, 1, 12, 1000},
    {"gold drop on the king's head", "4k4/9/9/8b/9/9/9/9/4K4 b g 1", SET_P0, PM::GYOKUTOU_KIN_OUTE, 1, 12, 1000},
    {"lance on an empty file", "4k4/4s4/9/9/9/9/9/9/4K3L w - 1", SET_P0, PM::KYOSHA_PIN_K, 1, 12, 0},
    {"lance pins a silver to the king", "4k4/4s4/9/9/9/9/9/9/3KL4 w - 1", SET_P0, PM::KYOSHA_PIN_K, 1, 12, 22000},
    {"lance pin cut by a pawn drop", "4k4/4s4/9/9/9/9/9/9/3KL4 w p 1", SET_P0, PM::KYOSHA_PIN_K, 1, 12, 0},
    {"pawn drops beside the enemy king", "4k4/9/9/9/9/9/9/9/4K4 b P 1", SET_P0, PM::OU_SUJI_UCHI_FU, 1, 12, 16000},
    {"golds and silvers by the king", "4k4/9/9/9/9/9/9/3GS4/4K4 b - 1", SET_P0, PM::KIN_GIN_DEFENSE_NUM + 2, 1, 12,
     1000},
    {"entering king below progress 120", "4K4/9/9/9/9/9/9/9/4k4 b R 1", SET_P0, PM::NYUUGYOKU_Y_SCORE, 16 * 9, 12, 0},
};

}  // namespace

// Each entry of s_cases runs as its own test with a freshly built engine from CEngineFixture.
class EvaluateTermTest : public CEngineFixture,
                         public ::testing::WithParamInterface<CTermCase> {};

TEST_P(EvaluateTermTest, OneWordChangesTheValueExactly)
{
    const CTermCase& c = GetParam();
    // Every word starts at 0, so the base values carry nothing a set word could overlap with.
    ZeroParameters();
    const CBoard b = Position(c.sfen);
    CBoard twin = b;
    // Reverse returns 1 on success. The twin is taken before any word changes, so both base values
    // use the same zeroed parameters.
    ASSERT_EQ(twin.Reverse(), 1);
    // The expected amounts hold at progress 0. A position that parses with another progress fails
    // here instead of giving a scaled difference.
    ASSERT_EQ(b.m_nProgress, 0);
    // Both bases are computed before the write, because later evaluations see the new words.
    const int base = Eval(b, c.level), twinBase = Eval(twin, c.level);
    std::int16_t* words = c.set == SET_P0 ? m_pEngine->m_ParamManager.P0 : m_pEngine->m_ParamManager.PC;
    // Every word in the run gets the same 1,000, so the expected value is a multiple or a weighted
    // share of 1,000.
    for (int i = 0; i < c.count; i++)
        words[c.index + i] = 1000;
    // RebuildDerived makes the derived tables follow the written words. The cache is cleared
    // because a level-12 base evaluation was stored there and would otherwise be returned
    // unchanged.
    m_pEngine->m_ParamManager.RebuildDerived();
    m_pEngine->m_EvalTPT.Clear();
    // The difference isolates the words set, since everything else is zero on both sides.
    EXPECT_EQ(Eval(b, c.level) - base, c.expected) << c.name;
    // KK is read in board coordinates: the twin reads another word, which the data keeps antisymmetric.
    const bool bBoardFrame = c.set == SET_PC && c.index >= PM::KK_ABS && c.index < PM::KM;
    // The range test treats every PC index from KK_ABS up to, but not including, KM as KK. Both KK
    // cases fall in it and skip only the twin check.
    if (!bBoardFrame) {
        EXPECT_EQ(Eval(twin, c.level) - twinBase, -c.expected) << c.name << " (colour-flipped)";
    }
}

// ValuesIn copies each CTermCase, so the cases are instantiated as
// Terms/EvaluateTermTest.OneWordChangesTheValueExactly/N with N the entry's position.
INSTANTIATE_TEST_SUITE_P(Terms, EvaluateTermTest, ::testing::ValuesIn(s_cases));
