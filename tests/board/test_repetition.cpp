// Repetition and perpetual check against key histories, the entering-king declaration, pins, packed
// positions and the neighbourhood hash.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rules_test_util.h"

using namespace rulestest;

namespace {

class RepetitionTest : public RulesTest {};

CBoardKey KeyOf(const CBoard& b)
{
    CBoardKey key;
    b.GetKey(key);
    return key;
}

// History entries are written as letters: 'P' the current position, 'C' another position of the same
// side to move in check, 'N' another position of that side not in check, 'O' the current hash and hand
// with the other side to move.
std::vector<CBoardKey> History(const CBoard& b, const std::string& pattern)
{
    std::vector<CBoardKey> keys;
    std::uint64_t other = 1;
    for (char c : pattern) {
        CBoardKey key = KeyOf(b);
        if (c == 'C' || c == 'N') {
            key.m_nHash ^= other++ << 20;
            key.m_bOute = c == 'C';
        } else if (c == 'O') {
            key.m_nSide ^= 1;
        }
        keys.push_back(key);
    }
    return keys;
}

TEST_F(RepetitionTest, CountsEarlierOccurrencesOfTheSameSideOnly)
{
    // Quiet position: the side to move is not in check.
    const CBoard quiet = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    // Second player to move, in check from the rook on 1九.
    const CBoard checked = FromSfen("4K4/9/9/9/9/9/9/9/k3R4 w - 1");
    ASSERT_TRUE(checked.IsOute(0));
    struct Case {
        const CBoard* board;
        const char* history;
        int expected;
    } cases[] = {
        {&quiet, "", 0},
        {&quiet, "NNN", 0},
        {&quiet, "P", -1},
        {&quiet, "PNP", -2},
        {&quiet, "PPP", 1},
        {&quiet, "PPPP", 1},
        {&quiet, "OOO", 0},        // other side to move never counts, even with the same hash
        {&quiet, "POPOP", 1},
        {&checked, "PCPCP", 2},    // in check throughout since the first occurrence: perpetual check
        {&checked, "NPCPCP", 2},   // a quiet entry before the first occurrence does not matter
        {&checked, "PCPNP", 1},    // one quiet entry after it makes it a plain repetition
        {&checked, "PP", -2},
        {&quiet, "PCPCP", 1},      // not in check now: no perpetual check
    };
    for (const Case& c : cases) {
        const auto keys = History(*c.board, c.history);
        EXPECT_EQ(c.expected, c.board->CheckSennichite(keys.data(), static_cast<int>(keys.size()), 0)) << c.history;
    }
    EXPECT_EQ(0, quiet.CheckSennichite(nullptr, 5, 0));
    EXPECT_EQ("", TakeLog());
}

TEST_F(RepetitionTest, PrintsTheFindings)
{
    const CBoard quiet = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    auto keys = History(quiet, "NPNP");
    EXPECT_EQ(-2, quiet.CheckSennichite(keys.data(), 4, 1));
    std::string log = TakeLog();
    EXPECT_NE(std::string::npos, log.find("過去に同じ局面があった:3回目\r\n同じ局面： 1 3\r\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("★★★"));

    keys = History(quiet, "PPP");
    EXPECT_EQ(1, quiet.CheckSennichite(keys.data(), 3, 1));
    log = TakeLog();
    EXPECT_NE(std::string::npos, log.find("★★★ 千日手(引き分け) ★★★\r\n")) << log;

    const CBoard checked = FromSfen("4K4/9/9/9/9/9/9/9/k3R4 w - 1");
    keys = History(checked, "PPP");
    EXPECT_EQ(2, checked.CheckSennichite(keys.data(), 3, 1));
    log = TakeLog();
    EXPECT_NE(std::string::npos, log.find("★★★ 連続王手の千日手（負け） ★★★\r\n")) << log;

    keys = History(quiet, "NN");
    EXPECT_EQ(0, quiet.CheckSennichite(keys.data(), 2, 1));
    EXPECT_EQ("", TakeLog());
}

// A rook chasing a king up and down two files: every second-player position is in check.
TEST_F(RepetitionTest, PerpetualCheckInAPlayedGame)
{
    CBoard b = FromSfen("8k/9/9/9/9/9/9/9/K6R1 b - 1");
    std::vector<CBoardKey> history;
    const int rookFiles[2] = {1, 2};
    int result = 0;
    for (int cycle = 0; cycle < 4 && result == 0; cycle++) {
        for (int half = 0; half < 2; half++) {
            const int to = rookFiles[half];
            const int from = rookFiles[1 - half];
            history.push_back(KeyOf(b));
            const CSST rookMove = BoardMove(b, Sq(from, 9), Sq(to, 9));
            const int predicted = b.CheckSennichiteMove(rookMove, history.data(), static_cast<int>(history.size()));
            const CBoard before = b;
            EXPECT_EQ(predicted, b.CheckSennichiteMove(rookMove, history.data(), static_cast<int>(history.size())));
            EXPECT_TRUE(SameBytes(before, b)) << "CheckSennichiteMove leaves the position as it was";
            Play(b, rookMove);
            EXPECT_EQ(predicted, b.CheckSennichite(history.data(), static_cast<int>(history.size()), 0));
            if (predicted > 0) {
                result = predicted;
                break;
            }
            history.push_back(KeyOf(b));
            Play(b, BoardMove(b, Sq(to, 1), Sq(from, 1)));  // the king steps off the rook's file
        }
    }
    EXPECT_EQ(2, result);
}

TEST_F(RepetitionTest, PlainRepetitionInAPlayedGame)
{
    CBoard b = FromSfen("8k/9/9/9/9/9/9/9/K8 b - 1");
    std::vector<CBoardKey> history;
    int result = 0;
    const int steps[4][2] = {{Sq(9, 9), Sq(9, 8)}, {Sq(1, 1), Sq(1, 2)}, {Sq(9, 8), Sq(9, 9)}, {Sq(1, 2), Sq(1, 1)}};
    int ply = 0;
    while (ply < 16 && result <= 0) {
        history.push_back(KeyOf(b));
        Play(b, BoardMove(b, steps[ply % 4][0], steps[ply % 4][1]));
        ply++;
        result = b.CheckSennichite(history.data(), static_cast<int>(history.size()), 0);
    }
    EXPECT_EQ(1, result);
    EXPECT_EQ(12, ply) << "the fourth occurrence of the start position";
}

TEST_F(RepetitionTest, EnteringKingDeclaration)
{
    struct Case {
        const char* sfen;
        int expected;
        const char* why;
    } cases[] = {
        {"RBGGSS3/4K4/PPPP5/9/9/9/9/9/8k b 10P 1", 1, "28 points, ten pieces in the camp"},
        {"RBGGSS3/4K4/PPPP5/9/9/9/9/9/8k b 9P 1", 0, "27 points are not enough for the first player"},
        {"K8/9/9/9/9/9/pppp5/4k4/rbggss3 w 9p 1", 1, "27 points are enough for the second player"},
        {"K8/9/9/9/9/9/pppp5/4k4/rbggss3 w 8p 1", 0, "26 points"},
        {"RBGGSS3/4K4/PPP6/9/9/9/9/9/8k b 15P 1", 0, "nine pieces in the camp, points in hand to spare"},
        {"RBGGSS3/4K4/PPPPg4/9/9/9/9/9/8k b 10P 1", 0, "king in check"},
        {"RBGGSS3/9/PPPP5/4K4/9/9/9/9/8k b 10P 1", 0, "king outside the camp"},
        {"RBGGSS3/4K4/PPPP5/9/9/9/9/9/8k w 10P 1", 0, "the other side to move"},
        {"RBGGSS3/9/PPPP5/9/9/9/9/9/8k b 10P 1", 0, "no king"},
    };
    for (const Case& c : cases) {
        const CBoard b = FromSfen(c.sfen);
        EXPECT_EQ(c.expected, b.CanDeclareNyuugyoku()) << c.why;
    }
}

TEST_F(RepetitionTest, PinnedPieces)
{
    struct Case {
        const char* sfen;
        int file, rank;
        int expected;
    } cases[] = {
        {"k3r4/9/9/9/9/9/4G4/9/4K4 b - 1", 5, 7, 1},      // rook on the file, nothing between
        {"k3r4/9/9/9/9/9/4G4/4P4/4K4 b - 1", 5, 7, 0},    // a piece between gold and king
        {"k3r4/9/9/9/9/4P4/4G4/9/4K4 b - 1", 5, 7, 0},    // a piece between rook and gold
        {"k8/9/9/5b3/9/9/2S6/9/K8 b - 1", 7, 7, 1},       // bishop on the diagonal
        {"k8/9/9/5b3/9/9/2S6/9/1K7 b - 1", 7, 7, 0},      // king off the ray
        {"k8/9/9/9/9/9/r1G1K4/9/9 b - 1", 7, 7, 1},       // sideways
        {"k8/9/9/9/9/9/R1G1K4/9/9 b - 1", 7, 7, 0},       // own rook behind
        {"k3r4/9/9/9/9/9/4G4/9/9 b - 1", 5, 7, 0},        // no king of the owner
    };
    for (const Case& c : cases) {
        const CBoard b = FromSfen(c.sfen);
        const int idx = b.Board[Sq(c.file, c.rank)];
        EXPECT_EQ(c.expected, b.IsPinned(idx)) << c.sfen;
    }
    const CBoard b = FromSfen("k3r4/9/9/9/9/9/4G4/9/4K4 b - 1");
    EXPECT_EQ(" 金(5,7) ", b.GetPinnedKomaText());
    EXPECT_EQ("", FromSfen("k3r4/9/9/9/9/9/4G4/4P4/4K4 b - 1").GetPinnedKomaText());
}

TEST_F(RepetitionTest, PackAndUnpackRoundTrip)
{
    CBoard even;
    std::memset(static_cast<void*>(&even), 0, sizeof even);
    ASSERT_EQ(1, even.InitHirate());
    std::uint8_t packed[2 + 2 * KOMA_MAX];
    ASSERT_EQ(82, even.Pack(packed));
    CBoard b = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w - 30");
    ASSERT_EQ(1, b.Unpack(packed, 0));
    EXPECT_EQ(HIRATE_HASH, b.m_nHash);
    EXPECT_EQ(0, b.m_bHirateStart);
    EXPECT_EQ(0, b.m_nTesu);
    EXPECT_EQ(1, b.IsHirate());

    const char* sfens[] = {
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
        "8k/9/9/9/9/9/9/9/K8 b RB2G3S2N2L9P2g1s2n2l9p 7",
        "3+Rk4/9/4+P4/9/9/9/9/9/K3+b4 w 2G 99",
    };
    for (const char* sfen : sfens) {
        const CBoard src = FromSfen(sfen);
        const int n = src.Pack(packed);
        EXPECT_EQ(2 + 2 * src.m_nKomaNum, n);
        CBoard dst = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
        ASSERT_EQ(1, dst.Unpack(packed, 57)) << sfen;
        EXPECT_EQ(src.m_nHash, dst.m_nHash) << sfen;
        EXPECT_EQ(src.MochigomaPack, dst.MochigomaPack) << sfen;
        EXPECT_EQ(src.m_nSide, dst.m_nSide);
        EXPECT_EQ(57, dst.m_nTesu);
        EXPECT_EQ(0, std::memcmp(src.m_nMochigomaNum, dst.m_nMochigomaNum, sizeof src.m_nMochigomaNum)) << sfen;
    }
}

TEST_F(RepetitionTest, UnpackOfBadBytesKeepsThePosition)
{
    const CBoard start = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    std::uint8_t packed[2 + 2 * KOMA_MAX];
    const int n = start.Pack(packed);
    struct Case {
        int offset;
        std::uint8_t value;
        const char* why;
    } cases[] = {
        {1, 41, "more than 40 pieces"},
        {1, 0, "no pieces"},
        {0, 2, "side 2"},
        {3, 0, "a piece on a wall square"},
        {5, static_cast<std::uint8_t>(Sq(5, 9)), "two pieces on one square"},
        {2, 0x08, "a promoted king"},
    };
    for (const Case& c : cases) {
        std::uint8_t bad[2 + 2 * KOMA_MAX];
        std::memcpy(bad, packed, static_cast<std::size_t>(n));
        bad[c.offset] = c.value;
        CBoard b = start;
        EXPECT_EQ(0, b.Unpack(bad, 5)) << c.why;
        EXPECT_TRUE(SameBytes(start, b)) << c.why;
    }
}

TEST_F(RepetitionTest, SimilarHashCoversOnlyTheKingsNeighbourhood)
{
    std::uint64_t hash = 123;
    EXPECT_EQ(0, FromSfen("9/9/9/9/9/9/9/9/4K4 b - 1").CalcSimilarHash(0, &hash));
    EXPECT_EQ(0u, hash);

    // The window around the other side's king on 5五 reaches two rows toward that king's camp and three
    // toward the asking side's camp, three files either way. A pawn on 9九 is always outside.
    struct Case {
        const char* withPiece;
        const char* without;
        int side;
        bool inside;
    } cases[] = {
        {"9/9/9/9/4k4/9/9/4P4/K8 b - 1", "9/9/9/9/4k4/9/9/9/K8 b - 1", 0, true},    // 5八: three rows below
        {"9/4P4/9/9/4k4/9/9/9/K8 b - 1", "9/9/9/9/4k4/9/9/9/K8 b - 1", 0, false},   // 5二: three rows above
        {"9/9/9/4P4/4k4/9/9/9/K8 b - 1", "9/9/9/9/4k4/9/9/9/K8 b - 1", 0, true},    // 5四: two rows above
        {"8k/4p4/9/9/4K4/9/9/9/9 b - 1", "8k/9/9/9/4K4/9/9/9/9 b - 1", 1, true},    // 5二: three rows above
        {"8k/9/9/9/4K4/9/9/4p4/9 b - 1", "8k/9/9/9/4K4/9/9/9/9 b - 1", 1, false},   // 5八: three rows below
        {"8k/9/9/9/4K4/9/9/9/1p7 b - 1", "8k/9/9/9/4K4/9/9/9/9 b - 1", 1, false},   // 8九
        {"8k/9/9/9/4K4/9/1p7/9/9 b - 1", "8k/9/9/9/4K4/9/9/9/9 b - 1", 1, true},    // 8七: three files left
    };
    for (const Case& c : cases) {
        std::uint64_t a = 0, b = 0;
        const int ra = FromSfen(c.withPiece).CalcSimilarHash(c.side, &a);
        const int rb = FromSfen(c.without).CalcSimilarHash(c.side, &b);
        ASSERT_EQ(1, ra) << c.withPiece;
        ASSERT_EQ(1, rb) << c.without;
        EXPECT_EQ(c.inside, a != b) << c.withPiece;
    }
    std::uint64_t king = 0;
    ASSERT_EQ(1, FromSfen("4k4/9/9/9/9/9/9/9/K8 b - 1").CalcSimilarHash(0, &king));
    EXPECT_EQ(g_HashKey[MakeKomaCode(1, 0, KIND_OU)][Sq(5, 1)], king);
}

}  // namespace
