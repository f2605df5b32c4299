// Static exchange evaluation: square exchanges with fixed values, pin losses, the best exchange of a side
// with its cache, and the parameter values' hand increments.
#include <gtest/gtest.h>

#include "board/engine_values.h"
#include "board/see.h"
#include "rules_test_util.h"

using namespace rulestest;

namespace {

class SeeTest : public RulesTest {};

TEST_F(SeeTest, SquareExchangeWithFixedValues)
{
    struct Case {
        const char* sfen;
        int file, rank, side;
        int expected;
        const char* why;
    } cases[] = {
        {"k8/9/9/9/4g4/9/9/4R4/8K b - 1", 5, 5, 0, 62, "rook takes an undefended gold: 28 + 34"},
        {"k8/9/4g4/9/9/9/9/4R4/8K b - 1", 5, 3, 0, 82, "the same on rank 3: the rook promotes, + 20"},
        {"k8/9/9/4g4/4s4/4P4/9/9/8K b - 1", 5, 5, 0, 38, "pawn takes a silver, the gold takes back: 50 - 12"},
        {"k8/9/9/9/4g4/9/9/4R4/8K b - 1", 5, 5, 1, 0, "no attacker of the capturing side"},
        {"k8/9/9/9/9/9/9/9/8K b - 1", 5, 5, 0, 0, "an empty square"},
        {"K8/4r4/9/9/4G4/9/9/9/8k w - 1", 5, 5, 1, -62, "the second player's gain is negative"},
        // The lance behind the rook attacks by x-ray and must wait: rook takes, pawn takes back, lance
        // takes the pawn ends at -28, so the first player does not start. Lance first would give 44.
        {"k8/9/9/4p4/4g4/9/4R4/4L4/8K b - 1", 5, 5, 0, 0, "x-ray attackers come last"},
        // Pawn takes the silver on 5七, the silver on 4六 takes back, the rook behind the pawn would
        // take again but the gold on 6六 answers. The first player stops at 38, less the promotion
        // the recapturing silver could have made on 5七: 33.
        {"k8/9/9/9/9/3g1s3/4s4/4P4/4R3K b - 1", 5, 7, 0, 33, "stopping charges the recapturer's promotion"},
        // The rook on 7七 is pinned against its king on 9九 by the bishop on 4四: it pays 70.
        {"8k/9/2g6/5b3/9/9/2R6/9/K8 b - 1", 7, 3, 0, 12, "pinned rook: 62 - 70 + 20"},
        {"8k/9/2g6/1S3b3/9/9/2R6/9/K8 b - 1", 7, 3, 0, 67, "the free silver goes first: 62 + 5"},
    };
    for (const Case& c : cases) {
        CBoard b = FromSfen(c.sfen);
        EXPECT_EQ(c.expected, b.CalcSquareExchangeOld(Sq(c.file, c.rank), c.side)) << c.why;
    }
}

TEST_F(SeeTest, PinLossAndThePinnerAlreadyUsed)
{
    CBoard b = FromSfen("8k/9/2g6/5b3/9/9/2R6/9/K8 b - 1");
    const int rook = b.Board[Sq(7, 7)];
    const int bishop = b.Board[Sq(4, 4)];
    const int gold = b.Board[Sq(7, 3)];
    int pin = -2;
    EXPECT_EQ(70, b.CalcPinLoss(rook, Sq(7, 3), 1, &pin));
    EXPECT_EQ(bishop, pin);
    EXPECT_EQ(0, b.CalcPinLoss(gold, Sq(7, 7), 0, &pin)) << "no slider of the other side passes 7三";
    EXPECT_EQ(-1, pin);

    int pinLoss[KOMA_MAX] = {};
    int pinKoma[KOMA_MAX];
    std::fill(std::begin(pinKoma), std::end(pinKoma), -1);
    pinLoss[rook] = 70;
    pinKoma[rook] = bishop;
    const int list0[] = {rook};
    const int list1[] = {bishop};
    // The bishop still on its square: the rook pays the pin; once the bishop has been used it does not.
    EXPECT_EQ(12, b.CalcExchangeSequence(0, 0, Sq(7, 3), gold, 1, 0, list0, list1, 0, 0, pinLoss, pinKoma));
    EXPECT_EQ(82, b.CalcExchangeSequence(0, 0, Sq(7, 3), gold, 1, 0, list0, list1, 0, 1, pinLoss, pinKoma));

    // A piece behind the attacker that the attacker would no longer guard from the capture square.
    CBoard guard = FromSfen("8k/9/9/4r4/9/4S4/4G4/9/K8 b - 1");
    const int silver = guard.Board[Sq(5, 6)];
    EXPECT_EQ(28 + 34, guard.CalcPinLoss(silver, Sq(6, 5), 0, &pin)) << "the gold on 5七 is left to the rook";
    EXPECT_EQ(guard.Board[Sq(5, 4)], pin);
    EXPECT_EQ(28 + 34, guard.CalcPinLoss(silver, Sq(4, 7), 0, &pin));
    EXPECT_EQ(0, guard.CalcPinLoss(silver, Sq(4, 7), 1, &pin)) << "promoted on 4七 it still guards 5七";
}

TEST_F(SeeTest, CanAttackFromTreatsTheOwnSquareAsEmpty)
{
    const CBoard b = FromSfen("k8/9/9/9/9/9/9/4R4/8K b - 1");
    const int rook = b.Board[Sq(5, 8)];
    EXPECT_EQ(1, b.CanAttackFrom(rook, 0, KIND_HI, Sq(5, 5), 0, Sq(5, 9)));
    EXPECT_EQ(0, b.CanAttackFrom(-1, 0, KIND_HI, Sq(5, 5), 0, Sq(5, 9))) << "another piece's square blocks";
    EXPECT_EQ(0, b.CanAttackFrom(rook, 0, KIND_HI, Sq(5, 5), 0, Sq(4, 4)));
    EXPECT_EQ(1, b.CanAttackFrom(rook, 0, KIND_HI, Sq(5, 5), 1, Sq(4, 4))) << "a dragon steps diagonally";
    EXPECT_EQ(1, b.CanAttackFrom(rook, 1, KIND_KEI, Sq(5, 5), 0, Sq(4, 7))) << "second player's knight";
    EXPECT_EQ(0, b.CanAttackFrom(rook, 0, KIND_KEI, Sq(5, 5), 0, Sq(4, 7)));
}

TEST_F(SeeTest, BestExchangeOfASideAndItsCache)
{
    struct Case {
        const char* sfen;
        int side;
        int expected;
        int targetFile, targetRank;  // 0: no target
    } cases[] = {
        {"K8/4r4/2p6/2S6/4G4/9/9/9/8k w - 1", 1, -62, 5, 5},  // the most negative of -62 and -50
        {"K8/4r4/2p6/2S6/4G4/9/9/9/8k w - 1", 0, 17, 7, 3},   // silver takes the pawn and promotes
        {"k8/9/9/9/8r/9/9/9/4K3L b - 1", 0, 102, 1, 5},       // lance takes the rook
        {"k8/9/9/9/8r/9/9/4g4/4K3L b - 1", 0, 62, 5, 8},      // in check: only the checking gold counts
        {"k8/9/9/9/9/9/9/9/4K4 b - 1", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CBoard b = FromSfen(c.sfen);
        int target = -2;
        EXPECT_EQ(c.expected, b.CalcExchangeValueOld(c.side, &target)) << c.sfen;
        const int expectedTarget = c.targetFile ? b.Board[Sq(c.targetFile, c.targetRank)] : -1;
        EXPECT_EQ(expectedTarget, target) << c.sfen;
        EXPECT_EQ(c.targetFile ? expectedTarget : NO_INDEX, b.m_nExchangeKomaOld[c.side]) << c.sfen;
    }

    // A cached value is returned as it stands until the next move, and comes back with the unmove.
    CBoard b = FromSfen("K8/4r4/2p6/2S6/4G4/9/9/9/8k w - 1");
    int target = 0;
    ASSERT_EQ(-62, b.CalcExchangeValueOld(1, &target));
    b.m_nExchangeValueOld[1] = -5;
    EXPECT_EQ(-5, b.CalcExchangeValueOld(1, &target));
    const CSST quiet = BoardMove(b, Sq(1, 9), Sq(2, 9));
    CBoardUndo undo;
    b.SaveUndo(undo);
    b.Move(quiet, undo);
    EXPECT_EQ(NO_INDEX, b.m_nExchangeKomaOld[1]);
    EXPECT_EQ(-62, b.CalcExchangeValueOld(1, &target));
    b.UnMove(undo, quiet);
    EXPECT_EQ(-5, b.CalcExchangeValueOld(1, &target));
}

// The parameter values: a piece is worth its piece value plus what one more of its kind adds to the
// receiving side's hand. The hand table holds the value of n pieces at column n - 1.
TEST_F(SeeTest, ParameterValuesTakeTheHandIncrementOfTheReceiver)
{
    std::int16_t pieces[8 * 2] = {};
    std::int16_t hands[1 + 8 * 18] = {};  // the word before the rows is read for a count of 0
    pieces[KIND_KIN * 2] = 100;
    pieces[KIND_HI * 2] = 300;
    pieces[KIND_HI * 2 + 1] = 380;
    const std::int16_t golds[] = {50, 90, 120, 140};
    for (int n = 0; n < 4; n++)
        hands[1 + KIND_KIN * 18 + n] = golds[n];
    const CExchangeParams params{pieces, hands + 1};
    struct Case {
        const char* sfen;
        int expected;
    } cases[] = {
        {"k8/9/9/9/4g4/9/9/4R4/8K b - 1", 150},     // no gold in hand: 100 + 50
        {"k8/9/9/9/4g4/9/9/4R4/8K b G 1", 140},     // one gold: 100 + (90 - 50)
        {"k8/9/9/9/4g4/9/9/4R4/8K b 3G 1", 120},    // three golds: 100 + (140 - 120)
        {"k8/9/9/9/4g4/9/9/4R4/8K b - 1", 150},
        {"k8/9/4g4/9/9/9/9/4R4/8K b - 1", 230},     // the rook promotes: + 80
    };
    for (const Case& c : cases) {
        CBoard b = FromSfen(c.sfen);
        const int pos = b.m_Koma[b.m_nKindTop[KIND_KIN]].m_nPos;
        EXPECT_EQ(c.expected, CalcSquareExchangeWithParams(b, pos, 0, params)) << c.sfen;
    }
}

}  // namespace
