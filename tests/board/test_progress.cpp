#include "board/board.h"
#include "board/phase_param.h"

#include "../eval/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Word indexes of single weights, from the weight layout.
int KpOwn(int cls, int dx, int dy)
{
    return 49 + (cls * 9 + dx) * 17 + dy + 8;
}
int KpEnemy(int cls, int dx, int dy)
{
    return 2038 + (cls * 9 + dx) * 17 + dy + 8;
}
int Kk(int dx, int dy)
{
    return 4027 + dx * 17 + dy + 8;
}
int Psq(int cls, int col, int row)
{
    return 4180 + (cls * 9 + col) * 9 + row;
}

constexpr int PSQ_PAWN = 7;

std::string Bytes(const std::vector<std::int16_t>& words)
{
    std::string bytes;
    for (std::int16_t w : words) {
        bytes += static_cast<char>(static_cast<std::uint16_t>(w) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(w) >> 8);
    }
    return bytes;
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_Board.InitHirate(), 1); }

    int Calc(int bLog = 0) { return CalcProgressWith(m_Board, m_w.data(), bLog); }

    // Weights that make the even game's raw sum exactly S: the eighteen pawns stand on one own-frame row,
    // so each pawn-square weight on it counts twice; the king-king weight takes the rest.
    void SetEvenGameSum(int sum)
    {
        const int pawn = sum / 18;
        for (int col = 0; col < 9; col++)
            m_w[Psq(PSQ_PAWN, col, 6)] = static_cast<std::int16_t>(pawn);
        m_w[Kk(0, -8)] = static_cast<std::int16_t>(sum - 18 * pawn);
    }

    // The king-king weight alone gives the raw sum (at most 32,767).
    void SetKingKingSum(int sum) { m_w[Kk(0, -8)] = static_cast<std::int16_t>(sum); }

    // Takes the first piece of that kind and owner out of the position and sets it up again.
    void Remove(int kind, int owner)
    {
        for (int i = 0; i < m_Board.m_nKomaNum; i++) {
            if (m_Board.m_Koma[i].m_nKind == kind && m_Board.m_Koma[i].m_nOwner == owner) {
                m_Board.m_Koma[i] = m_Board.m_Koma[--m_Board.m_nKomaNum];
                ASSERT_EQ(m_Board.InitFromKoma(), 1);
                return;
            }
        }
        FAIL() << "no piece " << kind << " of side " << owner;
    }

    CBoard m_Board{};
    std::vector<std::int16_t> m_w = std::vector<std::int16_t>(PHASE_PARAM_NUM);
};

}  // namespace

// The even game by hand, one weight per term (no piece is attacked and no square is attacked by both):
//   KP own: each side's 5-file pawn two rows in front of its king (class 歩 6, dx 0, dy -2): 2 x 500;
//   KP enemy: each rook three files and seven rows from the enemy king (class 飛 0, dx 3, dy -7): 2 x 300;
//   KK: kings on one file, eight rows apart (dx 0, dy -8): 700; PSQ: both kings on own 5九 (0, 4, 8): 2 x 250.
// S = 1000 + 600 + 700 + 500 = 2800 plus 100 x |material + exchange| (0 here) -> progress 28, phase 0.
TEST_F(ProgressTest, EvenGameByHand)
{
    m_w[KpOwn(6, 0, -2)] = 500;
    m_w[KpOwn(6, 0, 2)] = 9000;  // the mirrored offset, to show a wrong sign
    m_w[KpEnemy(0, 3, -7)] = 300;
    m_w[KpEnemy(0, 3, 7)] = 9000;
    m_w[Kk(0, -8)] = 700;
    m_w[Kk(0, 8)] = 9000;
    m_w[Psq(0, 4, 8)] = 250;
    m_w[Psq(0, 4, 0)] = 9000;
    m_w[1] = 100;
    m_w[8 + 1] = m_w[24 + 1] = 9000;  // attack terms, not reached in the even game
    int nTarget;
    const int x = m_Board.CalcExchangeValueOld(0, &nTarget);
    const int m = m_Board.m_nKomaToku;
    const int p = (2800 + 100 * std::abs(m + x)) / 100;

    CLogCapture log;
    EXPECT_EQ(Calc(1), ProgressToPhase(p));
    EXPECT_EQ(m_Board.m_nProgress, p);
    char line[256];
    std::snprintf(line, sizeof(line),
                  "進行度：%d(%d) / 駒得:%d(%d,%d) 持駒:0 敵駒の利:0(0) 双方の利:0(0) KP:16 KK:7 駒位置:5 駒落:0\r\n", p,
                  p, std::abs(m + x), m, x);
    EXPECT_TRUE(log.Contains(line)) << log.Text();
}

// The first player's 2-file pawn on 2四: it and the second player's pawn on 2三 attack each other, and the
// rook's x-ray through the pawn reaches 2三 too, so nA = 2 (on 2三) + 1 (on 2四) = 3; 2四 is the one square
// both sides attack, nB = 1.
TEST_F(ProgressTest, AttackTermsByCount)
{
    for (int i = 0; i < m_Board.m_nKomaNum; i++) {
        if (m_Board.m_Koma[i].m_nPos == MakePos(2, 7))
            m_Board.m_Koma[i].m_nPos = static_cast<std::uint8_t>(MakePos(2, 4));
    }
    ASSERT_EQ(m_Board.InitFromKoma(), 1);
    m_w[8 + 3] = 1100;
    m_w[8 + 2] = m_w[8 + 4] = 9000;
    m_w[24 + 1] = 1300;
    m_w[24 + 2] = 9000;
    int nTarget;
    const int x = m_Board.CalcExchangeValueOld(0, &nTarget);

    CLogCapture log;
    EXPECT_EQ(Calc(1), 0);
    EXPECT_EQ(m_Board.m_nProgress, 24);
    char line[256];
    std::snprintf(line, sizeof(line),
                  "進行度：24(24) / 駒得:0(%d,%d) 持駒:0 敵駒の利:11(3) 双方の利:13(1) KP:0 KK:0 駒位置:0 駒落:0\r\n",
                  m_Board.m_nKomaToku, x);
    EXPECT_TRUE(log.Contains(line)) << log.Text();
}

// Pieces in hand count for both sides together, by kind.
TEST_F(ProgressTest, HandPiecesOfBothSides)
{
    // One pawn of each side goes to the other's hand (a plain swap keeps 40 pieces and both hands at one).
    int nMoved = 0;
    for (int i = 0; i < m_Board.m_nKomaNum && nMoved < 2; i++) {
        CKoma& koma = m_Board.m_Koma[i];
        if (koma.m_nKind == KIND_FU && koma.m_nOwner == nMoved && koma.m_nPos != POS_HAND) {
            koma.m_nOwner = static_cast<std::uint8_t>(1 - koma.m_nOwner);
            koma.m_nPos = POS_HAND;
            nMoved++;
            i = -1;
        }
    }
    ASSERT_EQ(m_Board.InitFromKoma(), 1);
    m_w[1 + KIND_FU] = 3700;
    m_w[1 + KIND_KIN] = 9000;
    EXPECT_EQ(Calc(), 2);
    EXPECT_EQ(m_Board.m_nProgress, 74);
}

// Phase limits, the truncation of S / 100 and the compression above 180.
TEST_F(ProgressTest, PhaseLimitsAndStoredProgress)
{
    const struct {
        int nSum;
        int nStored;
        int nPhase;
    } cases[] = {
        {-150, 0, 0}, {199, 1, 0},     {5999, 59, 0},    {6000, 60, 2},     {11999, 119, 2}, {12000, 120, 1},
        {18000, 180, 1}, {18100, 181, 1}, {20000, 194, 1}, {28000, 238, 1}, {100000, 547, 1},
    };
    for (const auto& c : cases) {
        std::fill(m_w.begin(), m_w.end(), 0);
        SetEvenGameSum(c.nSum);
        EXPECT_EQ(Calc(), c.nPhase) << c.nSum;
        EXPECT_EQ(m_Board.m_nProgress, c.nStored) << c.nSum;
        EXPECT_EQ(m_Board.m_nPhase, c.nPhase) << c.nSum;
    }
}

// Missing pieces lower the progress by their weights; a position short of a king is at 180.
TEST_F(ProgressTest, HandicapCorrection)
{
    const struct {
        const char* szWhat;
        int nSum;
        std::vector<std::pair<int, int>> removed;  // kind, owner
        int nStored;
        int nPhase;
    } cases[] = {
        {"no weights, one pawn less", 0, {{KIND_FU, 1}}, 0, 0},
        {"one pawn less", 10000, {{KIND_FU, 1}}, 98, 2},
        {"rook and bishop less", 10000, {{KIND_HI, 1}, {KIND_KAKU, 1}}, 73, 2},
        {"second player keeps king and pawns", 10000,
         {{KIND_HI, 1}, {KIND_KAKU, 1}, {KIND_KIN, 1}, {KIND_KIN, 1}, {KIND_GIN, 1}, {KIND_GIN, 1}, {KIND_KEI, 1},
          {KIND_KEI, 1}, {KIND_KYO, 1}, {KIND_KYO, 1}},
         19, 0},  // 100 - (15 + 12 + 2 x 9 + 2 x 7 + 2 x 6 + 2 x 5)
        {"no weights, one king", 0, {{KIND_OU, 1}}, 180, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        ASSERT_EQ(m_Board.InitHirate(), 1);
        for (const auto& [kind, owner] : c.removed)
            Remove(kind, owner);
        std::fill(m_w.begin(), m_w.end(), 0);
        SetKingKingSum(c.nSum);
        EXPECT_EQ(Calc(), c.nPhase);
        EXPECT_EQ(m_Board.m_nProgress, c.nStored);
    }
}

// A missing king stands on 5一 for the king-piece terms but on 5九 for the king-king term; the progress
// itself is 180 whatever they add, so the breakdown line shows them.
TEST_F(ProgressTest, MissingKingStandIns)
{
    Remove(KIND_OU, 1);
    m_w[KpEnemy(0, 3, -7)] = 300;  // each rook against the other side's king, real or stood in on 5一
    m_w[Kk(0, 0)] = 700;           // second player's king stood in on 5九, on the first player's square
    m_w[Kk(0, -8)] = 9000;
    CLogCapture log;
    EXPECT_EQ(Calc(1), 1);
    EXPECT_EQ(m_Board.m_nProgress, 180);
    EXPECT_TRUE(log.Contains("KP:6 KK:7 駒位置:0 駒落:0\r\n")) << log.Text();
}

// Without an engine state the board computes with all weights zero.
TEST_F(ProgressTest, NoEngineMeansZeroWeights)
{
    m_Board.m_nProgress = 99;
    EXPECT_EQ(m_Board.CalcProgress(), 0);
    EXPECT_EQ(m_Board.m_nProgress, 0);
}

// The weight file is taken whole or not at all: a file of any other size is damaged, refused on its size.
TEST(PhaseParamFile, LoadsWholeBlocksOnly)
{
    CTempDir dir;
    std::vector<std::int16_t> words(PHASE_PARAM_NUM);
    for (int i = 0; i < PHASE_PARAM_NUM; i++)
        words[i] = static_cast<std::int16_t>(i * 37 - 20000);
    const std::string full = Bytes(words);
    ASSERT_EQ(full.size(), 10630u);

    const struct {
        const char* szWhat;
        std::string bytes;
        bool bExists;
        int nResult;
        const char* szMessage;
        const char* szReason;  // told to the person using the program
    } cases[] = {
        {"exact", full, true, 1, nullptr, ""},
        {"one byte longer", full + "\x01", true, 0, "★★★ファイルサイズが想定外\r\n",
         "ファイルサイズが想定外です (10631バイト、正しくは10630バイト)"},
        {"10,000 bytes", full.substr(0, 10000), true, 0, "★★★ファイルサイズが想定外\r\n",
         "ファイルサイズが想定外です (10000バイト、正しくは10630バイト)"},
        {"empty", "", true, 0, "★★★ファイルサイズが想定外\r\n", "ファイルサイズが想定外です (0バイト、正しくは10630バイト)"},
        {"missing", "", false, 0, " が開けませんでした\r\n", "ファイルがありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CLogCapture log;
        const std::string path = c.bExists ? dir.Write("PhaseParam.dat", c.bytes) : dir.Path("none.dat");
        std::vector<std::int16_t> block(PHASE_PARAM_NUM, 7);
        std::string reason;
        EXPECT_EQ(PhaseParam::LoadFile(path, block.data(), &reason), c.nResult);
        EXPECT_EQ(reason, c.szReason);
        EXPECT_TRUE(log.Contains("PhaseParam読み込み\r\n"));
        if (c.nResult == 1) {
            EXPECT_EQ(block, words);
        } else {
            EXPECT_EQ(block, std::vector<std::int16_t>(PHASE_PARAM_NUM, 7));  // the previous weights stay
            EXPECT_EQ(log.Count(c.szMessage), 1);
        }
    }
}
