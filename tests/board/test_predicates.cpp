// Move predicates: the check test, the pawn-drop mate and the legality of moves from outside against
// make-and-test on random positions; tables of pawn-drop mates, dead squares, two pawns and malformed
// records; the evasion tests, the list marks and the duplicate filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "naive_rules.h"

using namespace rulestest;

namespace {

// Uses the RulesTest fixture, whose log capture the duplicate-filter test reads.
class PredicateTest : public RulesTest {};

// IsOute answers from m_nOute when it is set (see CheckTestAnswersFromItsCache), so it is reset to
// make the test compute afresh.
CSST Fresh(CSST m)
{
    m.m_nOute = OUTE_UNKNOWN;
    return m;
}

// IsOute must match a make-and-test check; a check is discovered when the moved piece does not
// itself attack the king afterwards.
TEST_F(PredicateTest, CheckTestEqualsMakeAndTestOnRandomPositions)
{
    int nDiscovered = 0;
    for (const naive::Sample& s : naive::Samples()) {
        CBoard b = s.m_Board;
        // Negative when the opponent has no king; then the moved piece cannot be the checker.
        const int eking = naive::KingSq(b, b.m_nSide ^ 1);
        for (const CSST& legal : s.m_Legal) {
            CSST m = Fresh(legal);
            int bDiscovered = -1;
            const int bCheck = m.IsOute(b, &bDiscovered);
            const bool bExpected = naive::ChecksAfter(b, m);
            // Plays the move on the copy and asks whether the piece on its destination attacks the
            // enemy king.
            const bool bByMover = eking >= 0 && naive::WithMove(b, m, [&](CBoard& a) { return naive::PieceAttacks(a, m.m_nAfterPos, eking); });
            ASSERT_EQ(bExpected, bCheck == 1) << b.GetSFENString(1) << " " << int(m.m_nSrcPos) << "-" << int(m.m_nAfterPos);
            ASSERT_EQ(bExpected && !bByMover, bDiscovered == 1) << b.GetSFENString(1);
            // The cached value must record the answer: OUTE_DISCOVERED, OUTE_DIRECT or OUTE_NONE.
            ASSERT_EQ(bCheck ? (bDiscovered ? OUTE_DISCOVERED : OUTE_DIRECT) : OUTE_NONE, m.m_nOute);
            nDiscovered += bDiscovered;
        }
        // IsOute must leave the board byte for byte as it found it.
        ASSERT_EQ(0, std::memcmp(&b, &s.m_Board, sizeof b));
    }
    // The samples must hold at least one discovered check, or the discovered branch goes untested.
    EXPECT_GT(nDiscovered, 0);
}

TEST_F(PredicateTest, ValidityEqualsLegalityOnRandomPositions)
{
    for (const naive::Sample& s : naive::Samples()) {
        CBoard b = s.m_Board;
        // Every move by the movement rules, the plain moves onto dead squares included.
        for (const CSST& pseudo : naive::Pseudo(b, true)) {
            // Taking a king is never a legal move.
            const bool bKingCapture = pseudo.m_nGetIndex != NO_INDEX && pseudo.m_nGetKind == KIND_OU;
            // Only a move where the piece is unpromoted and stays unpromoted can strand it on a
            // dead square; promoted pieces and promotions are exempt.
            const bool bDead = !pseudo.m_bAfterNari && !pseudo.m_bSrcNari && naive::Dead(b.m_nSide, pseudo.m_nSrcKind, pseudo.m_nAfterPos);
            // Legal means no king capture, no dead square, the own king safe afterwards and no
            // pawn-drop mate.
            const bool bLegal = !bKingCapture && !bDead && naive::KingSafeAfter(b, pseudo) && !naive::PawnDropMates(b, pseudo);
            // Read without its capture: a valid move gets it filled in.
            CSST m = pseudo;
            // The capture fields are cleared so IsValid must find the captured piece itself.
            m.m_nGetIndex = NO_INDEX;
            m.m_nGetKind = 0;
            m.m_bGetNari = 0;
            ASSERT_EQ(bLegal, m.IsValid(b) == 1) << b.GetSFENString(1) << " " << int(m.m_nSrcPos) << "-" << int(m.m_nAfterPos);
            if (bLegal) {
                // A valid move comes back with the same capture it had when generated.
                ASSERT_EQ(naive::Key(pseudo), naive::Key(m));
            }
        }
    }
}

// IsUchiFuZume must agree with a drop that is legal for the king yet leaves the opponent in check
// with no reply.
TEST_F(PredicateTest, PawnDropMateEqualsCheckWithoutReplyOnRandomPositions)
{
    int nTested = 0;
    for (const naive::Sample& s : naive::Samples()) {
        CBoard b = s.m_Board;
        // Positions with no pawn in hand offer no pawn drops.
        if (b.m_nMochigomaNum[b.m_nSide][KIND_FU] == 0)
            continue;
        for (const CSST& m : naive::Pseudo(b)) {
            if (!m.IsDrop() || m.m_nSrcKind != KIND_FU)
                continue;
            CSST drop = m;
            // A drop that exposes the own king is not counted as a pawn-drop mate.
            const bool bExpected = naive::KingSafeAfter(b, m) && naive::PawnDropMates(b, m);
            ASSERT_EQ(bExpected, drop.IsUchiFuZume(b) == 1) << b.GetSFENString(1) << " " << int(m.m_nAfterPos);
            nTested++;
        }
        ASSERT_EQ(0, std::memcmp(&b, &s.m_Board, sizeof b));
    }
    // Over 1000 pawn drops keep the comparison from passing on too few cases.
    EXPECT_GT(nTested, 1000);
}

// ---- Pawn-drop mates, dead squares and two pawns.

TEST_F(PredicateTest, DropAndDeadSquareRules)
{
    const struct {
        const char* name;
        const char* sfen;
        const char* move;
        bool bLegal;
        bool bUchiFuZume;
    } cases[] = {
        // King 1a, the gold on 2c defends 1b and covers 2b, the knight on 3c covers 2a.
        {"pawn-drop mate", "8k/9/6NG1/9/9/9/9/9/4K4 b P 1", "P*1b", false, true},
        {"pawn-drop mate, second player", "4k4/9/9/9/9/9/1gn6/9/K8 w p 1", "P*9h", false, true},
        {"the silver on 2a takes the pawn", "7sk/9/6NG1/9/9/9/9/9/4K4 b P 1", "P*1b", true, false},
        {"the king takes the undefended pawn", "8k/9/6G2/9/9/9/9/9/4K2L1 b P 1", "P*1b", true, false},
        {"a pawn push that mates is allowed", "8k/9/6NGP/9/9/9/9/9/4K4 b - 1", "1c1b", true, false},
        {"the king may step aside", "8k/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true, false},
        {"second pawn on a file", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "P*5e", false, false},
        {"a promoted pawn does not count", "4k4/9/4+P4/9/9/9/9/9/4K4 b P 1", "P*5e", true, false},
        {"pawn drop on the last row", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*1a", false, false},
        {"lance drop on the last row", "4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*1a", false, false},
        {"lance drop on the second row", "4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*1b", true, false},
        {"knight drop on the second row", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*1b", false, false},
        {"knight drop on the third row", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*1c", true, false},
        {"second player's pawn on row 9", "4k4/9/9/9/9/9/9/9/K8 w p 1", "p*1i", false, false},
        {"pawn onto row 1 unpromoted", "4k4/8P/9/9/9/9/9/9/4K4 b - 1", "1b1a", false, false},
        {"pawn onto row 1 promoted", "4k4/8P/9/9/9/9/9/9/4K4 b - 1", "1b1a+", true, false},
        {"lance onto row 2 unpromoted", "4k4/9/8L/9/9/9/9/9/4K4 b - 1", "1c1b", true, false},
        {"knight onto row 2 unpromoted", "4k4/9/9/7N1/9/9/9/9/4K4 b - 1", "2d1b", false, false},
        {"knight onto row 2 promoted", "4k4/9/9/7N1/9/9/9/9/4K4 b - 1", "2d1b+", true, false},
        {"second player's knight onto row 8", "4k4/9/9/9/9/1n7/9/9/4K4 w - 1", "8f9h", false, false},
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        std::string move = c.move;
        // The second player's drop is spelled lower-case in the table but handed to UsiMove
        // upper-case.
        if (move[0] == 'p')
            move[0] = 'P';
        CSST m = naive::UsiMove(b, move);
        CSST valid = m;
        // IsValid and IsUchiFuZume each get their own copy, since IsValid can rewrite fields of
        // the record it checks.
        EXPECT_EQ(c.bLegal, valid.IsValid(b) == 1) << c.name;
        CSST drop = m;
        EXPECT_EQ(c.bUchiFuZume, drop.IsUchiFuZume(b) == 1) << c.name;

        CSST buf[SST_LIST_MAX];
        CSSTBase list(buf, SST_LIST_MAX);
        GenLegalMoves(b, list);
        // The legal-move generator must agree with IsValid on every case.
        EXPECT_EQ(c.bLegal, list.Find(m) >= 0) << c.name;
        if (c.bUchiFuZume) {
            // Not a check either, and never generated as a checking drop.
            CSST check = m;
            EXPECT_EQ(0, check.IsOute(b));
            EXPECT_EQ(OUTE_NONE, check.m_nOute);
            // Emptied so Find sees only the checking drops generated next.
            list.m_nSize = 0;
            list.GenCheckDrops(b, b.m_nSide);
            EXPECT_EQ(-1, list.Find(m)) << c.name;
            list.GenAll(b, b.m_nSide, 0, 0);
            EXPECT_EQ(-1, list.Find(m)) << c.name;
        }
    }
}

// ---- The check test.

TEST_F(PredicateTest, CheckTestCases)
{
    const struct {
        const char* name;
        const char* sfen;
        const char* move;
        int nOute;
    } cases[] = {
        // 9a and 1i lie 144 squares apart, a multiple of both 16 and 18.
        {"bishop drop on the long diagonal", "9/9/9/9/9/9/9/9/K7k b B 1", "B*9a", OUTE_DIRECT},
        {"second player's bishop on the long diagonal", "K7k/9/9/9/9/9/9/9/9 w b 1", "B*1i", OUTE_DIRECT},
        {"horse stepping onto the long diagonal", "1+B7/9/9/9/9/9/9/9/K7k b - 1", "8a9a", OUTE_DIRECT},
        {"blocked long diagonal", "9/9/9/9/4p4/9/9/9/K7k b B 1", "B*9a", OUTE_NONE},
        // The rook on 7c blocks the bishop on 9e aimed at the king on 5a.
        {"rook leaves the diagonal along its file", "4k4/9/2R6/9/B8/9/9/9/K8 b - 1", "7c7g", OUTE_DISCOVERED},
        {"rook checks itself and uncovers the bishop", "4k4/9/2R6/9/B8/9/9/9/K8 b - 1", "7c5c", OUTE_DIRECT},
        {"silver steps back along the ray it blocks", "4k4/9/2S6/9/B8/9/9/9/K8 b - 1", "7c8d", OUTE_NONE},
        {"silver steps off the ray", "4k4/9/2S6/9/B8/9/9/9/K8 b - 1", "7c7b", OUTE_DISCOVERED},
        {"lance behind a knight on the file", "4k4/9/9/9/9/4N4/9/4L4/K8 b - 1", "5f6d", OUTE_DISCOVERED},
        {"knight between the checking squares", "4k4/9/9/9/3N5/9/9/9/K8 b - 1", "6e5c", OUTE_NONE},
        {"knight jump onto a checking square", "4k4/9/9/9/4N4/9/9/9/K8 b - 1", "5e4c", OUTE_DIRECT},
        {"rook onto the rank with a piece between", "9/9/9/9/k1p6/6R2/9/9/K8 b - 1", "3f3e", OUTE_NONE},
        {"lance drop below the king", "4k4/9/9/9/9/9/9/9/K8 b L 1", "L*5i", OUTE_DIRECT},
        {"pawn drop in front of the king", "4k4/9/9/9/9/9/9/9/K8 b P 1", "P*5b", OUTE_DIRECT},
        {"gold drop behind the king", "9/4k4/9/9/9/9/9/9/K8 b G 1", "G*5a", OUTE_DIRECT},
        {"silver drop beside the king", "9/4k4/9/9/9/9/9/9/K8 b S 1", "S*4b", OUTE_NONE},
        {"promoted silver beside the king", "9/4k4/2+S6/9/9/9/9/9/K8 b - 1", "7c6b", OUTE_DIRECT},
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        CSST m = naive::UsiMove(b, c.move);
        // IsValid works on a temporary, so m reaches IsOute with m_nOute as UsiMove built it.
        ASSERT_EQ(1, CSST(m).IsValid(b)) << c.name;
        int bDiscovered = -1;
        const int bCheck = m.IsOute(b, &bDiscovered);
        EXPECT_EQ(c.nOute, m.m_nOute) << c.name;
        EXPECT_EQ(c.nOute != OUTE_NONE, bCheck == 1) << c.name;
        EXPECT_EQ(c.nOute == OUTE_DISCOVERED, bDiscovered == 1) << c.name;
        // Confirms each expected answer against the make-and-test check, so a wrong table row is
        // caught apart from a wrong IsOute.
        EXPECT_EQ(c.nOute != OUTE_NONE, naive::ChecksAfter(b, m)) << c.name << ": the table itself is wrong";
    }
}

TEST_F(PredicateTest, CheckTestAnswersFromItsCache)
{
    CBoard even{};
    even.InitHirate();
    CSST m = naive::UsiMove(even, "7g7f");
    for (int cached : {OUTE_DIRECT, OUTE_DISCOVERED, OUTE_NONE}) {
        m.m_nOute = static_cast<std::uint8_t>(cached);
        int bDiscovered = -1;
        // 7g7f from the start is no check, yet a cached DIRECT makes IsOute answer 1: the cache is
        // trusted without looking at the board.
        EXPECT_EQ(cached != OUTE_NONE, m.IsOute(even, &bDiscovered) == 1);
        EXPECT_EQ(cached == OUTE_DISCOVERED, bDiscovered == 1);
    }
    CSST pass = StatusMove(0, SST_PASS);
    // A pass never checks, and IsOute records OUTE_NONE for it.
    EXPECT_EQ(0, pass.IsOute(even));
    EXPECT_EQ(OUTE_NONE, pass.m_nOute);
}

// ---- Moves from outside.

TEST_F(PredicateTest, ValidityOfMalformedAndIllegalRecords)
{
    const char* kEven = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    // The bishop on 7f pins the silver on 6g to the king on 5h; in the last one the rook on 5b checks
    // the king on 5i along the file.
    const char* kPinned = "4k4/9/9/9/9/2b6/3S5/4K4/9 b G 1";
    const char* kChecked = "4k4/4r4/9/9/9/9/9/3G5/4K4 b S 1";
    const struct {
        const char* name;
        const char* sfen;
        const char* move;
        // Optional: breaks one field of the otherwise legal record before testing.
        void (*corrupt)(CSST&);
        int expected;
    } cases[] = {
        {"a plain move", kEven, "7g7f", nullptr, 1},
        {"piece index beyond the pieces", kEven, "7g7f", [](CSST& m) { m.m_nSrcIndex = 40; }, 0},
        {"piece index 255", kEven, "7g7f", [](CSST& m) { m.m_nSrcIndex = 255; }, 0},
        {"destination on a wall", kEven, "7g7f", [](CSST& m) { m.m_nAfterPos = 81; }, 0},
        {"destination outside the record", kEven, "7g7f", [](CSST& m) { m.m_nAfterPos = 240; }, 0},
        {"origin that is not the piece's", kEven, "7g7f", [](CSST& m) { m.m_nSrcPos = static_cast<std::uint8_t>(m.m_nSrcPos - 1); }, 0},
        {"origin outside the record", kEven, "7g7f", [](CSST& m) { m.m_nSrcPos = 230; }, 0},
        {"kind that is not the piece's", kEven, "7g7f", [](CSST& m) { m.m_nSrcKind = KIND_KIN; }, 0},
        {"kind beyond the kinds", kEven, "7g7f", [](CSST& m) { m.m_nSrcKind = 9; }, 0},
        {"owner not the side to move", kEven, "7g7f", [](CSST& m) { m.m_nSrcOwner = 1; }, 0},
        {"capture index beyond the pieces", kEven, "7g7f", [](CSST& m) { m.m_nGetIndex = 41; }, 0},
        {"capture of a piece that is not there", kEven, "7g7f", [](CSST& m) { m.m_nGetIndex = 3; }, 0},
        {"status beyond the results", kEven, "7g7f", [](CSST& m) { m.m_nStatus = 12; }, 0},
        {"a pass", kEven, "7g7f", [](CSST& m) { m.m_nStatus = SST_PASS; }, 1},
        {"a resignation", kEven, "7g7f", [](CSST& m) { m.m_nStatus = SST_RESIGN; }, 1},
        {"a loss by foul", kEven, "7g7f", [](CSST& m) { m.m_nStatus = SST_FOUL_LOSS; }, 1},
        {"a pawn two squares ahead", kEven, "7g7e", nullptr, 0},
        {"onto an own piece", kEven, "8h7g", nullptr, 0},
        {"an x-ray square", kEven, "2h2f", nullptr, 0},
        {"gold promoting", "4k4/9/9/9/9/9/9/9/3GK4 b - 1", "6i6h", [](CSST& m) { m.m_bAfterNari = 1; }, 0},
        {"king promoting", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", [](CSST& m) { m.m_bAfterNari = 1; }, 0},
        {"promotion outside the zone", kEven, "7g7f+", nullptr, 0},
        {"promoted piece promoting", "3k5/9/9/9/9/9/9/4+R4/4K4 b - 1", "5h5b", [](CSST& m) { m.m_bAfterNari = 1; }, 0},
        {"pinned silver leaves the line", kPinned, "6g6f", nullptr, 0},
        {"pinned silver steps aside", kPinned, "6g5f", nullptr, 0},
        {"pinned silver takes the pinner", kPinned, "6g7f", nullptr, 1},
        {"a drop while pinned", kPinned, "G*4e", nullptr, 1},
        {"king onto the checked file", kChecked, "5i4h", nullptr, 1},
        {"king towards the checker", kChecked, "5i5h", nullptr, 0},
        {"an unrelated move in check", kChecked, "6h6g", nullptr, 0},
        {"interposition in check", kChecked, "6h5h", nullptr, 1},
        {"drop between the checker and the king", kChecked, "S*5e", nullptr, 1},
        {"drop beside the line in check", kChecked, "S*6e", nullptr, 0},
        {"king steps back along the checking line", "9/4r4/9/9/9/9/9/4K4/9 b - 1", "5h5i", nullptr, 0},
        {"king steps aside", "9/4r4/9/9/9/9/9/4K4/9 b - 1", "5h4i", nullptr, 1},
        {"a board piece named as a drop", kEven, "7g7f", [](CSST& m) { m.m_nSrcPos = POS_HAND; }, 0},
        {"drop onto an occupied square", kChecked, "S*6h", nullptr, 0},
        {"drop that promotes", kChecked, "S*5e", [](CSST& m) { m.m_bAfterNari = 1; }, 0},
        {"drop of a king", kChecked, "S*5e", [](CSST& m) { m.m_nSrcKind = KIND_OU; }, 0},
        {"a king is never taken", "4k4/4R4/9/9/9/9/9/9/4K4 b - 1", "5b5a", nullptr, 0},
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        CSST m = naive::UsiMove(b, c.move);
        if (c.corrupt)
            c.corrupt(m);
        // The other predicates take the same record without reading outside the position.
        const CBoard before = b;
        CSST probe = m;
        probe.IsOute(b);
        probe.IsUchiFuZume(b);
        probe.IsLineEvasion(b);
        probe.IsRookBackedPawnDrop(b);
        // None of the predicates may change the board, however broken the record.
        EXPECT_EQ(0, std::memcmp(&b, &before, sizeof b)) << c.name;
        EXPECT_EQ(c.expected, m.IsValid(b)) << c.name;
    }
}

TEST_F(PredicateTest, ValidityFillsInTheCaptureAndTheHandEntry)
{
    CBoard b = FromSfen("4k4/9/9/9/9/4p4/4P4/9/4K4 b 2G 1");
    CSST capture = naive::UsiMove(b, "5g5f");
    const CSST expected = capture;
    // Capture fields are cleared; IsValid must restore them from the board.
    capture.m_nGetIndex = NO_INDEX;
    capture.m_nGetKind = 0;
    ASSERT_EQ(1, capture.IsValid(b));
    EXPECT_EQ(naive::Key(expected), naive::Key(capture));

    // A drop names the first of two golds in hand; the move made must take the last hand entry.
    CSST drop = naive::UsiMove(b, "G*5e");
    // UsiMove names the last gold in hand; IsValid must rewrite any other hand index to that one.
    const int nLast = drop.m_nSrcIndex;
    drop.m_nSrcIndex = b.m_nMochigomaList[0][KIND_KIN][0];
    ASSERT_NE(nLast, drop.m_nSrcIndex);
    ASSERT_EQ(1, drop.IsValid(b));
    EXPECT_EQ(nLast, drop.m_nSrcIndex);

    // A drop of a kind not in hand.
    CBoard empty = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b S 1");
    CSST none = naive::UsiMove(empty, "S*5e");
    // The position holds only a silver in hand, so a gold drop must be refused.
    none.m_nSrcKind = KIND_KIN;
    EXPECT_EQ(0, none.IsValid(empty));
}

// ---- Evasion tests.

TEST_F(PredicateTest, LineEvasionCases)
{
    // King 5a checked by the rook on 5e; the gold on 4b covers 5b and 5c; a gold in hand.
    CBoard b = FromSfen("4k4/5g3/9/9/4R4/9/9/9/8K w g 1");
    // Each move is tested on the same position where the second player is in check along file 5.
    const struct {
        const char* move;
        int expected;
    } cases[] = {
        {"G*5b", 1},   // defended, on the line
        {"G*5d", 0},   // undefended
        {"G*6b", 0},   // off the line
        {"4b5b", 1},   // defended by a second piece
        {"4b5c", 0},   // only the moving gold defends it
        {"5a6a", 1},   // the king steps off the line
    };
    for (const auto& c : cases) {
        CSST m = naive::UsiMove(b, c.move);
        EXPECT_EQ(c.expected, m.IsLineEvasion(b)) << c.move;
    }
    // The gold on 5b checks: taking it answers, taking the pawn on 3b does not.
    CBoard take = FromSfen("4ks3/4G1P2/9/9/9/9/9/9/4K4 w - 1");
    // Taking the checker answers the check even though the capture is not on the line between.
    EXPECT_EQ(1, naive::UsiMove(take, "4a5b").IsLineEvasion(take));
    EXPECT_EQ(0, naive::UsiMove(take, "4a3b").IsLineEvasion(take));
}

TEST_F(PredicateTest, MarkLegalTestsOnlySuspectsWhenAsked)
{
    // The knight on 4g checks the king on 5i; the rook on 1i pins the silver on 3i.
    CBoard b = FromSfen("4k4/9/9/9/9/9/5n3/9/G3K1S1r b - 1");
    // The gold's step ignores the check, the silver's step leaves its pin and the king's step
    // escapes; scores show the verdicts.
    CSST buf[3] = {naive::UsiMove(b, "9i9h"), naive::UsiMove(b, "3i3h"), naive::UsiMove(b, "5i4h")};
    CSSTBase list(buf, 3);
    list.m_nSize = 3;
    const CBoard before = b;
    list.MarkLegal(b, 1);
    // With 1 only the suspect moves are tested: the pinned silver gets 0 but the gold's move keeps
    // 1 though it ignores the check.
    EXPECT_EQ((std::vector<int>{1, 0, 1}), (std::vector<int>{buf[0].m_nScore, buf[1].m_nScore, buf[2].m_nScore}));
    list.MarkLegal(b, 0);
    // With 0 the check is weighed too, and only the king's step scores 1.
    EXPECT_EQ((std::vector<int>{0, 0, 1}), (std::vector<int>{buf[0].m_nScore, buf[1].m_nScore, buf[2].m_nScore}));
    EXPECT_EQ(0, std::memcmp(&b, &before, sizeof b));

    list.MarkChecks(b);
    // MarkChecks overwrites the scores; none of the three gives check.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), (std::vector<int>{buf[0].m_nScore, buf[1].m_nScore, buf[2].m_nScore}));
}

TEST_F(PredicateTest, SmallOrderingTests)
{
    // The pawn drop on 5d meets one attacker and has the rook behind it (through the gold on 5e).
    CBoard b = FromSfen("4k4/9/4p4/9/4G4/9/9/4R4/4K4 b P 1");
    // The drop on 5d is attacked only by the pawn on 5c, and the rook on 5h backs it through the
    // gold on 5e.
    EXPECT_EQ(1, naive::UsiMove(b, "P*5d").IsRookBackedPawnDrop(b));
    EXPECT_EQ(0, naive::UsiMove(b, "P*6d").IsRookBackedPawnDrop(b));
    CBoard twoAttackers = FromSfen("4k4/9/4pg3/9/9/9/9/4R4/4K4 b P 1");
    // A second attacker, the gold on 4c, makes the drop not count.
    EXPECT_EQ(0, naive::UsiMove(twoAttackers, "P*5d").IsRookBackedPawnDrop(twoAttackers));

    CBoard z = FromSfen("4k4/9/9/P8/9/7B1/9/1R7/4K4 b - 1");
    // The pawn enters the zone on 9c without promoting, which counts as declined.
    EXPECT_EQ(1, naive::UsiMove(z, "9d9c").IsDeclinedPromotion());
    EXPECT_EQ(0, naive::UsiMove(z, "9d9c+").IsDeclinedPromotion());
    // 4d lies outside the zone, so the bishop had no promotion to decline.
    EXPECT_EQ(0, naive::UsiMove(z, "2f4d").IsDeclinedPromotion());
    EXPECT_EQ(1, naive::UsiMove(z, "2f5c").IsDeclinedPromotion());
    // The rook reaches 8c inside the zone unpromoted; 8d below stays outside.
    EXPECT_EQ(1, naive::UsiMove(z, "8h8c").IsDeclinedPromotion());
    EXPECT_EQ(0, naive::UsiMove(z, "8h8d").IsDeclinedPromotion());
}

// ---- The duplicate filter.

TEST_F(PredicateTest, DuplicateFilter)
{
    CBoard b{};
    b.InitHirate();
    CSST move = naive::UsiMove(b, "7g7f");
    CSST promoting = move;
    promoting.m_bAfterNari = 1;
    CSSTUniq uniq;
    EXPECT_EQ(0, uniq.isSet(move));
    // Set returns 1 only when the move was not yet recorded; the same move again returns 0.
    EXPECT_EQ(1, uniq.Set(move));
    EXPECT_EQ(0, uniq.Set(move));
    EXPECT_EQ(1, uniq.isSet(move));
    // The promotion flag is part of the key, so 7g7f+ counts as a different move.
    EXPECT_EQ(0, uniq.isSet(promoting));
    EXPECT_EQ(1, uniq.Set(promoting));

    // Status records are tracked by the filter like moves.
    CSST pass = StatusMove(0, SST_PASS);
    EXPECT_EQ(0, uniq.isSet(pass));
    EXPECT_EQ(1, uniq.Set(pass));
    EXPECT_EQ(0, uniq.Set(pass));
    EXPECT_EQ(1, uniq.isSet(pass));

    CSST overflow = move;
    // Index 40 lies outside the filter's range; both calls answer 0 and log an overflow.
    overflow.m_nSrcIndex = 40;
    // Drains any earlier log so the next finds see only this call's line.
    TakeLog();
    EXPECT_EQ(0, uniq.Set(overflow));
    EXPECT_NE(std::string::npos, TakeLog().find("CSSTUniq::Set() オーバーフロー!!"));
    EXPECT_EQ(0, uniq.isSet(overflow));
    EXPECT_NE(std::string::npos, TakeLog().find("CSSTUniq::isSet() オーバーフロー!!"));

    // Clear forgets all recorded moves, status records included.
    uniq.Clear();
    EXPECT_EQ(0, uniq.isSet(move));
    EXPECT_EQ(0, uniq.isSet(pass));
}

TEST_F(PredicateTest, ListFiltersOverTheDuplicateFilter)
{
    CBoard b{};
    b.InitHirate();
    const CSST a = naive::UsiMove(b, "7g7f");
    const CSST c = naive::UsiMove(b, "2g2f");
    const CSST d = naive::UsiMove(b, "5i5h");
    // Collects the destinations, which tell the three moves apart.
    auto texts = [](const CSSTBase& list) {
        std::vector<int> out;
        for (int i = 0; i < list.m_nSize; i++)
            out.push_back(list[i].m_nAfterPos);
        return out;
    };
    CSST buf[4] = {a, c, a, d};
    CSSTBase list(buf, 4);
    list.m_nSize = 4;
    CSSTUniq uniq;
    uniq.Set(d);
    list.AddUniqAll(&uniq);  // the second 7g7f and the known 5i5h go
    EXPECT_EQ((std::vector<int>{a.m_nAfterPos, c.m_nAfterPos}), texts(list));
    // The surviving first entry keeps a score of 0.
    EXPECT_EQ(0, list[0].m_nScore);

    CSST buf2[3] = {a, d, naive::UsiMove(b, "3g3f")};
    CSSTBase list2(buf2, 3);
    list2.m_nSize = 3;
    // RemoveGenerated drops moves the filter already holds: 7g7f, recorded by AddUniqAll, and
    // 5i5h.
    list2.RemoveGenerated(&uniq);
    EXPECT_EQ((std::vector<int>{MakePos(3, 6)}), texts(list2));

    CSSTUniq fresh;
    // MarkAllUniq records the remaining moves without removing any.
    list2.MarkAllUniq(&fresh);
    EXPECT_EQ(1, list2.m_nSize);
    EXPECT_EQ(1, fresh.isSet(list2[0]));
    // With no filter both calls leave the list as it is.
    list2.RemoveGenerated(nullptr);
    list2.AddUniqAll(nullptr);
    EXPECT_EQ(1, list2.m_nSize);
}

}  // namespace
