// The king-guard and 24-square guard terms, one parameter word at a time: with every other word 0, setting
// one word must change the term by that word times the number of squares that read it, and the
// colour-flipped twin's term by the negated amount. This pins how each square's table cell is formed: the
// attack counts, the cell's row and file distance, the edge of the board, the pawn behind, the balance of
// attacks and the side to move.
#include "eval/param_manager.h"
#include "evaluate_test_util.h"

namespace {

using PM = CShogiParamManager;

enum { KING24, GUARD };

struct CKingCase {
    const char* name;
    const char* sfen;
    int term;
    int index;     // PC word set to 1000
    int expected;  // change of the first player's term
};

// Kings on 5九 and 5一 unless stated. A gote gold on 5七 attacks 6八, 5八 and 4八, which the king
// defends once each; one on 5六 attacks 6七, 5七 and 4七, the sente pawn on 5八 defends 5七.
constexpr const char* LONE = "4k4/9/9/9/9/9/9/9/4K4 b - 1";
constexpr const char* GOLD_AHEAD = "4k4/9/9/9/9/9/4g4/9/4K4 b - 1";
constexpr const char* GOLD_AHEAD_W = "4k4/9/9/9/9/9/4g4/9/4K4 w - 1";
constexpr const char* GOLD_PAWN = "4k4/9/9/9/9/4g4/9/4P4/4K4 b - 1";

const CKingCase s_kingCases[] = {
    // 24-square guard: cell = own-frame row from two ahead (0) to two behind (4) x 3 + file distance.
    {"own count 1 straight ahead", LONE, KING24, PM::OU24_OWN + 1 * 15 + 1 * 3 + 0, 1000},
    {"own count 0 two ahead, two files aside", LONE, KING24, PM::OU24_OWN + 0 * 15 + 0 * 3 + 2, 2000},
    {"the board's edge cuts the square", "4k4/9/9/9/9/9/9/9/K8 b - 1", KING24, PM::OU24_OWN + 0 * 15 + 0 * 3 + 1,
     1000},
    {"no rows behind a king on the last rank", LONE, KING24, PM::OU24_OWN + 0 * 15 + 4 * 3 + 2, 0},
    {"enemy count 1 one ahead, one file aside", GOLD_AHEAD, KING24, PM::OU24_ENEMY + 1 * 15 + 1 * 3 + 1, 2000},
    {"both counts 1 straight ahead", GOLD_AHEAD, KING24, PM::OU24_BOTH + (1 * 6 + 1) * 15 + 1 * 3 + 0, 1000},
    {"both counts, own 3 and enemy 1, straight ahead", "4k4/9/9/9/9/9/4g4/3G1G3/4K4 b - 1", KING24,
     PM::OU24_BOTH + (3 * 6 + 1) * 15 + 1 * 3 + 0, 1000},
    {"state: even, side to move", GOLD_AHEAD, KING24, PM::OU24_STATE + 0 * 120 + (0 * 4 + 2) * 15 + 1 * 3 + 1,
     2000},
    {"state: even, side to move, read when the other moves", GOLD_AHEAD_W, KING24,
     PM::OU24_STATE + 0 * 120 + (0 * 4 + 2) * 15 + 1 * 3 + 1, 0},
    {"state: even, other side to move", GOLD_AHEAD_W, KING24,
     PM::OU24_STATE + 1 * 120 + (0 * 4 + 2) * 15 + 1 * 3 + 1, 2000},
    {"state: even, turn not considered", GOLD_AHEAD_W, KING24,
     PM::OU24_STATE + 2 * 120 + (0 * 4 + 2) * 15 + 1 * 3 + 1, 2000},
    {"state: own pawn behind", GOLD_PAWN, KING24, PM::OU24_STATE + 2 * 120 + (1 * 4 + 2) * 15 + 0 * 3 + 0, 1000},
    {"state: enemy ahead", GOLD_PAWN, KING24, PM::OU24_STATE + 2 * 120 + (0 * 4 + 3) * 15 + 0 * 3 + 1, 2000},
    {"state: not read on unattacked squares", GOLD_PAWN, KING24,
     PM::OU24_STATE + 2 * 120 + (0 * 4 + 1) * 15 + 1 * 3 + 0, 0},
    // King guard over the eight neighbours.
    {"free space in the inner file", "4k4/9/9/9/9/9/9/9/1K7 b - 1", GUARD, PM::OU_FREE_SPACE + 2, 1000},
    {"free space elsewhere", "4k4/9/9/9/9/9/9/9/1K7 b - 1", GUARD, PM::OU_FREE_SPACE + 6 + 3, 1000},
    {"no inner file for a central king", LONE, GUARD, PM::OU_FREE_SPACE + 0, 0},
    {"three attacked empty neighbours, all even", GOLD_AHEAD, GUARD,
     PM::OU_ATTACKED_SPACE + ((0 * 3 + 2) * 3 + 1) * 5 + 2, 1000},
    {"three neighbours with even counts", GOLD_AHEAD, GUARD, PM::OU_KIKI_LOSE + (0 * 3 + 2) * 5 + 2, 1000},
    {"no neighbour lost", GOLD_AHEAD, GUARD, PM::OU_KIKI_LOSE + (0 * 3 + 1) * 5 - 1, 0},
    {"blocked on the left", "4k4/9/9/9/9/9/9/3SGS3/3GKG3 b - 1", GUARD, PM::OU_SIDE_BLOCKED + 4, 1000},
    {"blocked on the right", "4k4/9/9/9/9/9/9/3SGS3/3GKG3 b - 1", GUARD, PM::OU_SIDE_BLOCKED + 9 + 4, 1000},
    {"free to both sides", LONE, GUARD, PM::OU_SIDE_BLOCKED + 4, 0},
};

int Term(CBoard& b, int term, int side)
{
    int own, enemy, bothAttacked, bothLost;
    return term == KING24 ? b.EvalKing24(side, &own, &enemy, &bothAttacked, &bothLost, 0)
                          : b.EvalKingGuard(side, nullptr, nullptr, 0);
}

}  // namespace

class KingSafetyWordTest : public CEngineFixture, public ::testing::WithParamInterface<CKingCase> {};

TEST_P(KingSafetyWordTest, OneWordChangesTheTermExactly)
{
    const CKingCase& c = GetParam();
    ZeroParameters();
    CBoard b = Position(c.sfen);
    CBoard twin = b;
    ASSERT_EQ(twin.Reverse(), 1);
    const int base = Term(b, c.term, 0), twinBase = Term(twin, c.term, 1);
    m_pEngine->m_ParamManager.PC[c.index] = 1000;
    m_pEngine->m_ParamManager.RebuildDerived();
    EXPECT_EQ(Term(b, c.term, 0) - base, c.expected) << c.name;
    EXPECT_EQ(Term(twin, c.term, 1) - twinBase, -c.expected) << c.name << " (colour-flipped)";
}

INSTANTIATE_TEST_SUITE_P(Words, KingSafetyWordTest, ::testing::ValuesIn(s_kingCases));

// The attack sums over the 24 squares and the flags for attacks on both sides of the king's file.
class KingSafetySumsTest : public CEngineFixture {};

TEST_F(KingSafetySumsTest, AttackSumsAndSideFlags)
{
    struct CSums {
        const char* sfen;
        int own, enemy, bothAttacked, bothLost;
    };
    // Lone king: its five neighbours on the board. Gold on 5六: the king's five and the pawn's 5七; the
    // gold's 6七, 5七 and 4七, where 6七 and 4七 are lost. Gold on 5七 against golds on 6八 and 4八: the
    // king's five and the golds' six each; the gold's five, none lost (each square defended as often).
    const CSums cases[] = {
        {LONE, 5, 0, 0, 0},
        {GOLD_PAWN, 6, 3, 1, 1},
        {"4k4/9/9/9/9/9/4g4/3G1G3/4K4 b - 1", 17, 5, 1, 0},
    };
    for (const CSums& c : cases) {
        for (int flip = 0; flip < 2; flip++) {
            CBoard b = Position(c.sfen);
            if (flip != 0) {
                ASSERT_EQ(b.Reverse(), 1);
            }
            int own = -1, enemy = -1, bothAttacked = -1, bothLost = -1;
            b.EvalKing24(flip, &own, &enemy, &bothAttacked, &bothLost, 0);
            EXPECT_EQ(own, c.own) << c.sfen << " flip " << flip;
            EXPECT_EQ(enemy, c.enemy) << c.sfen << " flip " << flip;
            EXPECT_EQ(bothAttacked, c.bothAttacked) << c.sfen << " flip " << flip;
            EXPECT_EQ(bothLost, c.bothLost) << c.sfen << " flip " << flip;
        }
    }
}
