// Position analysis: square weights and lists on small positions worked out by hand, the fields the
// analysis leaves to its caller, the castle score, king safety under a colour flip, and the report.
#include <string>

#include "eval/form.h"
#include "eval/position_analysis.h"
#include "evaluate_test_util.h"
#include "log_capture.h"

namespace {

// Weights by rank (1..9) and file (9..1), as the report prints them.
using CWeightGrid = int[9][9];

class AnalyzeTest : public CEngineFixture {
protected:
    // The analysis of a position at a given progress, every parameter zero (king safety 0).
    CPositionAnalysis Analyze(const std::string& sfen, int nProgress, CForm* pForm = nullptr)
    {
        ZeroParameters();
        m_Board = Position(sfen);
        m_Board.m_nProgress = static_cast<std::int16_t>(nProgress);
        CPositionAnalysis a;
        a.Reset();
        EXPECT_EQ(1, m_Board.Analyze(&a, pForm));
        return a;
    }
    static void ExpectWeights(const CPositionAnalysis& a, const CWeightGrid& expected)
    {
        for (int rank = 1; rank <= 9; rank++)
            for (int file = 9; file >= 1; file--)
                EXPECT_EQ(expected[rank - 1][9 - file], a.m_nSquareWeight[MakePos(file, rank)])
                    << "square " << file << rank;
    }
    int At(int file, int rank) const { return m_Board.Board[MakePos(file, rank)]; }

    CBoard m_Board{};
};

// The opponent's king on 5一 with nothing but a gold on 4三 near it, at full progress: only the squares
// around that king are weighed. 5二: attacked once by the king and once by the gold, 10 x 1.5 x 1.2 x 1.2
// = 21.6 -> 22; 5三: the gold's alone, 4 x 1.8 x 1.2 = 8.64 -> 9; 7三: nobody's, 2 x 1.8 x 1.2 -> 4.
TEST_F(AnalyzeTest, WeightsAroundTheEnemyKing)
{
    const CPositionAnalysis a = Analyze("4k4/9/5G3/9/9/9/9/9/4K4 b - 1", 180);
    const CWeightGrid expected = {
        {0, 0, 6, 12, 0, 12, 6, 0, 0},
        {0, 0, 9, 14, 22, 19, 9, 0, 0},
        {0, 0, 4, 6, 9, 6, 4, 0, 0},
    };
    ExpectWeights(a, expected);
    EXPECT_EQ(1, a.m_bAnalyzed);
    EXPECT_EQ(0, a.m_nExchangeLoss);
    EXPECT_EQ(-1, a.m_nExchangeTarget);
    EXPECT_EQ(0, a.m_nCheckerNum);
    EXPECT_EQ(0, a.m_nSliderNum);
    EXPECT_EQ(0, a.m_nLosingAttackerNum);
    EXPECT_EQ(-1, a.m_nWeakSquare);
    EXPECT_EQ(-1, a.m_nEnemyFormID);

    // At progress 0 the same squares add (int)(0.5) = 0 each.
    const CPositionAnalysis early = Analyze("4k4/9/5G3/9/9/9/9/9/4K4 b - 1", 0);
    const CWeightGrid none = {};
    ExpectWeights(early, none);
}

// The side to move in check from a lance on 5三, its silver on 7七 hanging to a bishop and a knight, the
// opponent's king in the corner, at full progress.
// - Exchange: the knight takes the silver (50) and promotes there (+10): loss -60; the target square gets
//   min(60, 16). Attackers of the silver: the bishop (slide) before the knight.
// - Check: the lance, +5 on its square. Around the own king: 5八 is attacked once by the lance and once by
//   the king: +12, the lance is the slider (code 3, sliding toward the ninth rank) and a losing attacker.
// - Promotion squares of the opponent: 5七 by the lance (13 x 0.6 = 7), 7七 by the bishop (20 x 0.6 = 12),
//   9七 by the knight (10 x 0.6 = 6).
// - Around the opponent's king on 1一: 1二 15, 2二 14, 3二 9, 2一 12, 3一 6, 1三 9, 2三 6, 3三 4.
TEST_F(AnalyzeTest, CheckExchangeAndOwnKing)
{
    const CPositionAnalysis a = Analyze("8k/9/4l4/9/bn7/9/2S6/9/4K4 b - 1", 180);
    EXPECT_EQ(-60, a.m_nExchangeLoss);
    EXPECT_EQ(At(7, 7), a.m_nExchangeTarget);
    ASSERT_EQ(2, a.m_nTargetAttackerNum);
    EXPECT_EQ(At(9, 5), a.m_nTargetAttacker[0]);
    EXPECT_EQ(At(8, 5), a.m_nTargetAttacker[1]);
    ASSERT_EQ(1, a.m_nCheckerNum);
    EXPECT_EQ(At(5, 3), a.m_nChecker[0]);
    ASSERT_EQ(1, a.m_nSliderNum);
    EXPECT_EQ(At(5, 3), a.m_nSlider[0]);
    EXPECT_EQ(KIKI_SLIDE + 1, a.m_nSliderKiki[0]);
    ASSERT_EQ(1, a.m_nLosingAttackerNum);
    EXPECT_EQ(At(5, 3), a.m_nLosingAttacker[0]);
    const CWeightGrid expected = {
        {0, 0, 0, 0, 0, 0, 6, 12, 0},
        {0, 0, 0, 0, 0, 0, 9, 14, 15},
        {0, 0, 0, 0, 5, 0, 4, 6, 9},
        {},
        {},
        {},
        {6, 0, 28, 0, 7, 0, 0, 0, 0},
        {0, 0, 0, 0, 12, 0, 0, 0, 0},
        {},
    };
    ExpectWeights(a, expected);

    CLogCapture log;
    a.Dump(&m_Board);
    const std::string text = log.Text();
    for (const char* line : {
             "局面解析結果 ====================\r\n",
             "王手をかけている駒：v香(5,3), \r\n",
             "相手からの駒交換値：-60  対象の駒： 銀(7,7)\r\n",
             "相手玉の囲い:  相手玉の囲いグループ:  囲いスコア:0.0 \r\n",
             "駒交換の対象になっている駒に利きをつけている駒：v角(9,5), v桂(8,5), \r\n",
             "相手玉の守り評価：0\r\n",
             "　自玉の守り評価：0\r\n",
             "自玉の周辺に利いている相手の飛び駒：v香(5,3), \r\n",
             "自玉の周辺で利きが負けている位置に利いている相手駒：v香(5,3), \r\n",
             "相手からみて位置の評価がもっとも高い位置で利きが負けている場所：なし\r\n",
             "利き評価テーブル\r\n  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n+---------------------------+\r\n"
             "|  0  0  0  0  0  0  6 12  0|一\r\n",
             "|  6  0 28  0  7  0  0  0  0|七\r\n|  0  0  0  0 12  0  0  0  0|八\r\n"
             "|  0  0  0  0  0  0  0  0  0|九\r\n+---------------------------+\r\n\r\n"
             "=================================\r\n",
         })
        EXPECT_NE(std::string::npos, text.find(line)) << line;
}

// The fields the caller resets: out of check the checker count stays as the caller left it, and the
// losing attackers and the weights are added to, never cleared.
TEST_F(AnalyzeTest, LeavesCallerFieldsAlone)
{
    ZeroParameters();
    m_Board = Position("8k/9/4l4/9/9/9/9/9/3K5 b - 1");
    m_Board.m_nProgress = 180;
    CPositionAnalysis a;
    a.Reset();
    a.m_nCheckerNum = 3;
    a.m_nLosingAttackerNum = 1;
    a.m_nLosingAttacker[0] = 39;
    a.m_nSquareWeight[MakePos(5, 8)] = 4;
    m_Board.Analyze(&a, nullptr);
    EXPECT_EQ(3, a.m_nCheckerNum);
    ASSERT_EQ(2, a.m_nLosingAttackerNum);
    EXPECT_EQ(39, a.m_nLosingAttacker[0]);
    EXPECT_EQ(At(5, 3), a.m_nLosingAttacker[1]);
    // 5八 next to the king on 6九: the lance's and the king's attack, 12, on top of the 4 already there.
    EXPECT_EQ(16, a.m_nSquareWeight[MakePos(5, 8)]);
}

// Squares of the opponent's zone it attacks more often than the side to move, by the best promotion gain
// of an unpromoted attacker x 0.6 x (2 - progress / 180); a rook already in its zone counts 0.4 of its gain.
TEST_F(AnalyzeTest, OpponentPromotionSquares)
{
    struct {
        const char* name;
        const char* sfen;
        int nProgress;
        int expected;  // the weight of 5八
    } cases[] = {
        {"rook from outside the zone, end game", "8k/9/9/9/4r4/9/9/9/K8 b - 1", 180, 12},
        {"rook from outside the zone, opening", "8k/9/9/9/4r4/9/9/9/K8 b - 1", 0, 24},
        {"rook inside its zone", "8k/9/9/9/9/9/4r4/9/K8 b - 1", 180, 4},
        {"a dragon gains nothing", "8k/9/9/9/9/9/4+r4/9/K8 b - 1", 180, 0},
        {"the side holds the square as often", "8k/9/9/9/4r4/9/9/9/K3G4 b - 1", 180, 0},
        {"lance and pawn: the pawn's gain is larger", "8k/9/9/9/4l4/9/4p4/9/K8 b - 1", 180, 12},
    };
    for (const auto& c : cases) {
        const CPositionAnalysis a = Analyze(c.sfen, c.nProgress);
        EXPECT_EQ(c.expected, a.m_nSquareWeight[MakePos(5, 8)]) << c.name;
    }
}

// Opponent rooks and bishops with 0, 1 or 2 safe squares weigh 24, 14 and 8 on their own square.
TEST_F(AnalyzeTest, TrappedSliders)
{
    struct {
        const char* name;
        const char* sfen;
        int file, rank;
        int expected;
    } cases[] = {
        {"rook boxed in by its own pieces", "rs6k/p8/9/9/9/9/9/9/4K4 b - 1", 9, 1, 24},
        {"every square of its lines attacked", "r1s5k/1G7/P8/9/L8/9/9/9/4K4 b - 1", 9, 1, 24},
        {"one safe square", "r1s5k/9/P8/9/L8/9/9/9/4K4 b - 1", 9, 1, 14},
        {"two undefended pieces to take", "rS6k/9/P8/9/9/9/9/9/4K4 b - 1", 9, 1, 8},
        {"bishop in the corner behind its pawn", "b7k/1p7/9/9/9/9/9/9/4K4 b - 1", 9, 1, 24},
        {"bishop with an open diagonal", "b7k/9/9/9/9/9/9/9/4K4 b - 1", 9, 1, 0},
    };
    for (const auto& c : cases) {
        const CPositionAnalysis a = Analyze(c.sfen, 180);
        EXPECT_EQ(c.expected, a.m_nSquareWeight[MakePos(c.file, c.rank)]) << c.name;
    }
}

// Early in the game: pawn pushes of both sides and the square in front of the own bishop.
TEST_F(AnalyzeTest, PawnsAndBishopEarly)
{
    // The own pawn on 5五 and the opponent's on 5三 face each other over 5四: held evenly (one each) for the
    // own pawn, +2 (it stands on its own-frame row 4); the opponent's pawn on 3五 pushes to 3六 where the
    // side has no attack: +6 (own-frame row 4). The bishop on 8八 opens 8七: 10 - 24 / 12 = 8.
    const CPositionAnalysis a = Analyze("4k4/9/4p4/9/4P1p2/9/9/1B7/4K4 b - 1", 24);
    EXPECT_EQ(2, a.m_nSquareWeight[MakePos(5, 4)]);
    EXPECT_EQ(6, a.m_nSquareWeight[MakePos(3, 6)]);
    EXPECT_EQ(8, a.m_nSquareWeight[MakePos(8, 7)]);
    // From progress 120 on neither the opponent's pawns nor the bishop count.
    const CPositionAnalysis late = Analyze("4k4/9/4p4/9/4P1p2/9/9/1B7/4K4 b - 1", 120);
    EXPECT_EQ(2, late.m_nSquareWeight[MakePos(5, 4)]);
    EXPECT_EQ(0, late.m_nSquareWeight[MakePos(3, 6)]);
    EXPECT_EQ(0, late.m_nSquareWeight[MakePos(8, 7)]);
}

TEST_F(AnalyzeTest, EnemyCastle)
{
    CForm form;
    form.FormID = 2;
    form.GroupID = 1;
    form.TotalWeight = 200;
    form.Weight[1][KIND_OU][MakePos(5, 1)] = 60;
    form.Weight[1][KIND_KIN][MakePos(4, 1)] = 40;
    form.Weight[0][KIND_OU][MakePos(5, 9)] = 100;  // the side to move's own pieces do not count
    // (60 + 40) * 256 / 200 = 128; 128 x 0.1953125 = 25.
    const CPositionAnalysis a = Analyze("4kg3/9/9/9/9/9/9/9/4K4 b - 1", 0, &form);
    EXPECT_EQ(2, a.m_nEnemyFormID);
    EXPECT_EQ(1, a.m_nEnemyGroupID);
    EXPECT_DOUBLE_EQ(25.0, a.m_dEnemyCastleScore);

    CLogCapture log;
    a.Dump(&m_Board);
    const std::string line = "相手玉の囲い:" + GetFormName(2) + "  相手玉の囲いグループ:" + GetFormGroupName(1) +
                             "  囲いスコア:25.0 \r\n";
    EXPECT_TRUE(log.Contains(line)) << line;
}

// King safety is each side's from its own point of view: the colour-flipped position swaps the two.
TEST_F(AnalyzeTest, KingSafetyUnderColourFlip)
{
    CBoard b = Position("ln1g1g1nl/1r1sks1b1/p1pppp1pp/6p2/1p7/2P6/PP1PPPPPP/1BK1S2R1/LNSG1G1NL b - 1");
    b.CalcProgress();
    CBoard flipped = b;
    ASSERT_EQ(1, flipped.Reverse());
    flipped.CalcProgress();
    CPositionAnalysis a, f;
    a.Reset();
    f.Reset();
    b.Analyze(&a, nullptr);
    flipped.Analyze(&f, nullptr);
    EXPECT_TRUE(a.m_nKingSafety[0] != 0 || a.m_nKingSafety[1] != 0);
    EXPECT_EQ(a.m_nKingSafety[0], f.m_nKingSafety[1]);
    EXPECT_EQ(a.m_nKingSafety[1], f.m_nKingSafety[0]);
    // The weights are the side to move's view, so they flip with the board.
    for (int pos = 0; pos < BOARD_SIZE; pos++) {
        if (!IsBoardSquare(pos))
            continue;
        EXPECT_EQ(a.m_nSquareWeight[pos], f.m_nSquareWeight[BOARD_SIZE - 1 - pos]) << pos;
    }
}

TEST_F(AnalyzeTest, ReportOfAnUnanalysedRecord)
{
    CPositionAnalysis a;
    a.Reset();
    CBoard b = Position("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    CLogCapture log;
    a.Dump(&b);
    EXPECT_EQ("局面解析結果 ====================\r\n未解析\r\n", log.Text());
}

}  // namespace
