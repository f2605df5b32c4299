// Piece terms read from the board against the attack tables: the squares a lance's row of the tables
// marks ahead of it (through own pieces as x-rays) and the free squares of rooks and bishops along their
// lines must be what the terms count, in both colours; and promotion threats of sliders behind the zone.
#include <random>
#include <string>

#include "board/random_positions.h"
#include "eval/evaluate.h"
#include "evaluate_test_util.h"

namespace {

using PM = CShogiParamManager;

bool IsDirect(std::uint8_t entry) { return entry != 0 && entry < KIKI_XRAY; }

// Squares the lance's row of the attack tables marks straight ahead of it, with more own attacks than
// enemy ones.
int LanceCountFromTables(const CBoard& b, int i)
{
    const CKoma& x = b.m_Koma[i];
    const int s = x.m_nOwner, ahead = s == 0 ? -BOARD_WIDTH : BOARD_WIDTH;
    int n = 0;
    for (int q = x.m_nPos + ahead; b.Board[q] != SQ_WALL && b.m_pKomaKiki[i][q] != 0; q += ahead)
        n += b.m_pKiki[s ^ 1][q] < b.m_pKiki[s][q] ? 1 : 0;
    return n;
}

// EvalLanceFreedom with the table word of n set to 1 + 7n: the sum over the lances from the tables.
int LanceFreedomFromTables(const CBoard& b, const std::int16_t* t)
{
    int sum = 0;
    for (int i = b.m_nKindTop[KIND_KYO]; i < b.m_nKindTop[KIND_KYO] + b.m_nKindNum[KIND_KYO]; i++) {
        const CKoma& x = b.m_Koma[i];
        if (x.m_nPos != POS_HAND && !x.m_bNari)
            sum += (x.m_nOwner == 0 ? 1 : -1) * t[LanceCountFromTables(b, i)];
    }
    return sum;
}

// Free squares of a slider along one line from the tables: squares it attacks directly, not held by an
// own piece, not attacked by the enemy.
int LineFreeFromTables(const CBoard& b, int i, int offset)
{
    const CKoma& x = b.m_Koma[i];
    const int s = x.m_nOwner;
    int n = 0;
    for (int q = x.m_nPos + offset; b.Board[q] != SQ_WALL; q += offset) {
        const bool bOwn = b.Board[q] != SQ_EMPTY && (b.BoardInfo[q] >> 4) == s;
        n += IsDirect(b.m_pKomaKiki[i][q]) && !bOwn && b.m_pKiki[s ^ 1][q] == 0 ? 1 : 0;
    }
    return n;
}

// Forward, sideways and backward sums (first player plus, second minus) of the rooks or bishops.
struct CLineSums {
    int m_nForward = 0, m_nSideways = 0, m_nBackward = 0, m_nCantMove = 0;
};
CLineSums SlidersFromTables(const CBoard& b, int kind)
{
    CLineSums r;
    for (int i = b.m_nKindTop[kind]; i < b.m_nKindTop[kind] + b.m_nKindNum[kind]; i++) {
        const CKoma& x = b.m_Koma[i];
        if (x.m_nPos == POS_HAND)
            continue;
        const int sg = x.m_nOwner == 0 ? 1 : -1, ahead = x.m_nOwner == 0 ? -BOARD_WIDTH : BOARD_WIDTH;
        int f, side = 0, bk;
        if (kind == KIND_HI) {
            f = LineFreeFromTables(b, i, ahead);
            bk = LineFreeFromTables(b, i, -ahead);
            side = LineFreeFromTables(b, i, -1) + LineFreeFromTables(b, i, 1);
        } else {
            f = LineFreeFromTables(b, i, ahead - 1) + LineFreeFromTables(b, i, ahead + 1);
            bk = LineFreeFromTables(b, i, -ahead - 1) + LineFreeFromTables(b, i, -ahead + 1);
        }
        r.m_nForward += sg * f;
        r.m_nSideways += sg * side;
        r.m_nBackward += sg * bk;
        r.m_nCantMove += f + side + bk == 0 ? sg : 0;
    }
    return r;
}

class PieceTermsTest : public CEngineFixture {
protected:
    // Distinct lance-freedom words, so that a wrong count shows in the sum.
    const std::int16_t* LanceWords()
    {
        std::int16_t* t = m_pEngine->m_ParamManager.P0 + PM::KYOSHA_FREE;
        for (int n = 0; n < 9; n++)
            t[n] = static_cast<std::int16_t>(1 + 7 * n);
        return t;
    }

    void ExpectTermsFollowTables(const CBoard& b, const std::int16_t* t, const std::string& name)
    {
        EXPECT_EQ(eval::EvalLanceFreedom(b), LanceFreedomFromTables(b, t)) << name;
        int forward, sideways, backward, cant, oneSide, head;
        const CLineSums rook = SlidersFromTables(b, KIND_HI);
        b.EvalRook(&forward, &sideways, &backward, &cant, &oneSide);
        EXPECT_EQ(forward, rook.m_nForward) << name << " (rook forward)";
        EXPECT_EQ(sideways, rook.m_nSideways) << name << " (rook sideways)";
        EXPECT_EQ(backward, rook.m_nBackward) << name << " (rook backward)";
        EXPECT_EQ(cant, rook.m_nCantMove) << name << " (rook cannot move)";
        const CLineSums bishop = SlidersFromTables(b, KIND_KAKU);
        b.EvalBishop(&forward, &backward, &cant, &oneSide, &head);
        EXPECT_EQ(forward, bishop.m_nForward) << name << " (bishop forward)";
        EXPECT_EQ(backward, bishop.m_nBackward) << name << " (bishop backward)";
        EXPECT_EQ(cant, bishop.m_nCantMove) << name << " (bishop cannot move)";
    }
};

// Lances behind own pieces of every way of moving ahead, behind enemy pieces, and sliders in corners and
// on edges, with promoted sliders among them.
const char* const s_sfens[] = {
    "k8/9/9/9/9/9/4R4/9/4L3K b - 1",          // through a rook to the edge
    "k8/9/4p4/9/9/9/4R4/9/4L3K b - 1",        // through a rook to an enemy pawn
    "k8/9/9/4R4/9/9/4L4/9/4L3K b - 1",        // through a lance and a rook
    "k8/9/9/9/9/9/4G4/9/4L3K b - 1",          // one square past a gold
    "k8/9/9/9/9/9/4+P4/9/4L3K b - 1",         // one square past a promoted pawn
    "k8/9/9/9/9/9/4+R4/9/4L3K b - 1",         // through a dragon
    "k8/9/9/9/9/9/4B4/9/4L3K b - 1",          // not through a bishop
    "k8/9/9/9/9/9/4N4/9/4L3K b - 1",          // not through a knight
    "9/9/9/9/k8/9/4K4/9/4L4 b - 1",           // not through the king
    "k8/9/9/9/9/9/4p4/9/4L3K b - 1",          // stopped by an enemy pawn
    "k7B/9/9/9/9/9/9/9/R7K b - 1",            // rook and bishop in corners
    "k8/9/9/9/4+B4/9/9/1r7/B7K b - 1",        // a horse, an enemy rook on the bishop's line
    "k8/9/9/3s5/4+R4/3p5/9/9/8K b - 1",       // a dragon between pieces
    "4k4/9/4p4/9/9/9/9/4R4/4K4 b - 1",        // a rook up to an attacked pawn
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
};

}  // namespace

TEST_F(PieceTermsTest, LanceAndSliderCountsFollowTheAttackTables)
{
    const std::int16_t* t = LanceWords();
    for (const char* sfen : s_sfens) {
        const CBoard b = Position(sfen);
        ExpectTermsFollowTables(b, t, sfen);
        CBoard twin = b;
        ASSERT_EQ(twin.Reverse(), 1);
        ExpectTermsFollowTables(twin, t, std::string(sfen) + " (colour-flipped)");
    }
    std::mt19937 rng(20261212);
    for (int k = 0; k < 400; k++) {
        CBoard b{};
        if (!RandomPlayout(rng, 20 + static_cast<int>(rng() % 160), b))
            continue;
        ExpectTermsFollowTables(b, t, "random position " + std::to_string(k));
    }
}

// A slider or lance of one side alone with a promoting move: the side to move's largest gain weighs 256,
// the other side's 77 (rook and bishop gain 20, lance 13). One diagonal of each bishop is blocked by its own
// pawn, so that each case finds its promotion along one named diagonal only.
TEST_F(PieceTermsTest, PromotionThreatsOfSlidersBehindTheZone)
{
    struct CCase {
        const char* name;
        const char* sfen;
        int expected;
    } const cases[] = {
        {"bishop, diagonal towards the first file", "4k4/9/9/9/9/3P5/4B4/9/4K4 b - 1", 20 * 256},
        {"bishop, diagonal towards the ninth file", "4k4/9/9/9/9/5P3/4B4/9/4K4 b - 1", 20 * 256},
        {"bishop, other side to move", "4k4/9/9/9/9/5P3/4B4/9/4K4 w - 1", 20 * 77},
        {"bishop whose open diagonal leaves the board first", "4k4/9/9/9/9/9/6P2/7B1/4K4 b - 1", 0},
        {"rook on an open file", "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", 20 * 256},
        {"rook stopped by an enemy piece before the zone", "4k4/9/7p1/7s1/9/9/9/7R1/4K4 b - 1", 0},
        {"lance on an open file", "4k4/9/9/9/9/9/9/9/4K3L b - 1", 13 * 256},
        {"lance behind an own pawn", "4k4/9/9/9/9/9/8P/9/4K3L b - 1", 0},
    };
    for (const CCase& c : cases) {
        const CBoard b = Position(c.sfen);
        EXPECT_EQ(b.EvalPromotionThreat(), c.expected) << c.name;
        CBoard twin = b;
        ASSERT_EQ(twin.Reverse(), 1);
        EXPECT_EQ(twin.EvalPromotionThreat(), -c.expected) << c.name << " (colour-flipped)";
    }
}
