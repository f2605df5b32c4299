// Book lookup: the three ways of choosing a move of a node, with fixed generator seeds, and the book
// display of a position.
#include "opening/book.h"

#include "../eval/log_capture.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One move of the book root, a row of the cases: its USI text, flag, wins and losses.
struct BookMoveRow {
    const char* usi;
    int flag;
    int win;
    int lose;
};

// A small book whose root, the even game, is entered in the node table and holds the given moves
// (added with AddMove, then given their counts).
class LookupBook {
public:
    explicit LookupBook(const std::vector<BookMoveRow>& moves)
    {
        m_book.Reset(0);
        EXPECT_EQ(1, m_book.Init(100, 1));
        m_board.InitHirate();
        m_book.m_pRoot->SetKey(m_board);
        EXPECT_EQ(1, m_book.AddNode(m_book.m_pRoot));
        for (const BookMoveRow& entry : moves) {
            CSST sst;
            EXPECT_EQ(1, sst.SetFromUSI(entry.usi, m_board)) << entry.usi;
            sst.m_nScore = static_cast<std::int16_t>(entry.flag);
            CBookMove* pMove = m_book.m_pRoot->AddMove(m_book, m_board, sst, 0);
            EXPECT_NE(nullptr, pMove) << entry.usi;
            if (pMove != nullptr) {
                pMove->m_nWin = static_cast<std::uint16_t>(entry.win);
                pMove->m_nLose = static_cast<std::uint16_t>(entry.lose);
            }
        }
    }

    const CBookNode& Root() const { return *m_book.m_pRoot; }
    // Index of a chosen move in the root, -1 for none.
    int IndexOf(const CBookMove* pMove) const
    {
        for (int i = 0; i < Root().GetCount(); i++)
            if (Root().GetMove(i) == pMove)
                return i;
        return -1;
    }

    CBook m_book;
    CBoard m_board{};
};

std::int32_t NextSeed(std::int32_t seed)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 1103515245u + 12345u);
}

class BookLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }
    CLogCapture m_log;
};

}  // namespace

// Win-rate choice: the 5 % share filter, the cap of the rate below ten games, the preferred bonus, the
// share term, bad moves and book moves without a win, and ties.
TEST_F(BookLookupTest, SelectByWinRate)
{
    struct Case {
        const char* label;
        std::vector<BookMoveRow> moves;
        int expected;  // index in the root, -1 none
    };
    const Case cases[] = {
        {"preferred move without games is below 5 %", {{"7g7f", 1, 0, 0}, {"2g2f", 2, 10, 0}}, 1},
        {"no games at all: only the preferred move", {{"7g7f", 2, 0, 0}, {"2g2f", 1, 0, 0}, {"5g5f", 2, 0, 0}}, 1},
        {"3/3 against 6/10: the share decides", {{"7g7f", 2, 3, 0}, {"2g2f", 2, 6, 4}}, 1},
        {"9/9 is capped at an even rate", {{"7g7f", 2, 9, 0}, {"2g2f", 2, 6, 4}}, 1},
        {"a preferred 1/1 of 41 games is dropped", {{"7g7f", 1, 1, 0}, {"2g2f", 2, 1, 19}, {"5g5f", 2, 1, 19}}, 1},
        {"preferred bonus beats a better rate", {{"7g7f", 2, 8, 2}, {"2g2f", 1, 5, 5}}, 1},
        {"equal values: the earlier move", {{"7g7f", 2, 5, 5}, {"2g2f", 2, 5, 5}}, 0},
        {"a bad move never, whatever its record", {{"7g7f", 0, 50, 0}, {"2g2f", 2, 5, 5}}, 1},
        {"a book move without a win never", {{"7g7f", 2, 0, 40}, {"2g2f", 2, 3, 3}}, 1},
        {"only bad moves: none", {{"7g7f", 0, 5, 0}, {"2g2f", 0, 0, 0}}, -1},
    };
    for (const Case& c : cases) {
        LookupBook book(c.moves);
        EXPECT_EQ(c.expected, book.IndexOf(book.Root().SelectByWinRate())) << c.label;
    }
}

// A node whose only move is a book move without a win has nothing to choose in any mode, and the
// random modes leave the generator alone.
TEST_F(BookLookupTest, NoCandidateInAnyMode)
{
    LookupBook book({{"7g7f", 2, 0, 3}, {"2g2f", 0, 9, 0}});
    g_nRandSeed = 77;
    EXPECT_EQ(nullptr, book.Root().SelectByWinRate());
    EXPECT_EQ(nullptr, book.Root().SelectRandomPreferred());
    EXPECT_EQ(nullptr, book.Root().SelectRandom());
    EXPECT_EQ(77, g_nRandSeed.load());
}

// Random choice with preferred moves doubled: the list A A B, one generator step per choice, and A
// about two times in three.
TEST_F(BookLookupTest, SelectRandomPreferred)
{
    LookupBook book({{"7g7f", 1, 1, 0}, {"2g2f", 2, 1, 0}, {"5g5f", 1, 0, 0}, {"1g1f", 0, 2, 0}});
    // The preferred 5g5f has no game (share below 5 %) and 1g1f is a bad move: the list is A A B.
    const struct {
        std::int32_t seed;
        int expected;
    } seeds[] = {{0, 0}, {5, 0}, {1, 1}, {3, 1}};  // ((next seed >> 16) & 0x7FFF) % 3: 0, 1, 2, 2
    for (const auto& s : seeds) {
        g_nRandSeed = s.seed;
        EXPECT_EQ(s.expected, book.IndexOf(book.Root().SelectRandomPreferred())) << s.seed;
        EXPECT_EQ(NextSeed(s.seed), g_nRandSeed.load()) << s.seed;
    }
    g_nRandSeed = 12345;
    int nFirst = 0;
    const int nDraws = 600;
    for (int i = 0; i < nDraws; i++) {
        const int index = book.IndexOf(book.Root().SelectRandomPreferred());
        ASSERT_TRUE(index == 0 || index == 1) << index;
        nFirst += index == 0;
    }
    EXPECT_NEAR(2.0 / 3.0, static_cast<double>(nFirst) / nDraws, 0.06);
}

// Random choice among all moves: a share of 1 % or five games is enough, every candidate equally likely.
TEST_F(BookLookupTest, SelectRandom)
{
    // 1000 games: 3g3f has 5 (0.5 %, kept by its count), 5g5f 4 (dropped), 2g2f 12 (1.2 %, kept by its
    // share), 6g6f is preferred without games (dropped); 7g7f holds the rest.
    LookupBook book({{"7g7f", 2, 600, 379}, {"3g3f", 2, 3, 2}, {"5g5f", 2, 2, 2}, {"2g2f", 2, 1, 11}, {"6g6f", 1, 0, 0}});
    const struct {
        std::int32_t seed;
        int expected;
    } seeds[] = {{0, 0}, {5, 1}, {1, 3}};  // ((next seed >> 16) & 0x7FFF) % 3: 0, 1, 2
    for (const auto& s : seeds) {
        g_nRandSeed = s.seed;
        EXPECT_EQ(s.expected, book.IndexOf(book.Root().SelectRandom())) << s.seed;
        EXPECT_EQ(NextSeed(s.seed), g_nRandSeed.load()) << s.seed;
    }
    g_nRandSeed = 4242;
    int nCount[5] = {};
    const int nDraws = 900;
    for (int i = 0; i < nDraws; i++) {
        const int index = book.IndexOf(book.Root().SelectRandom());
        ASSERT_GE(index, 0);
        nCount[index]++;
    }
    EXPECT_EQ(0, nCount[2]);
    EXPECT_EQ(0, nCount[4]);
    for (int index : {0, 1, 3})
        EXPECT_NEAR(1.0 / 3.0, static_cast<double>(nCount[index]) / nDraws, 0.06) << index;

    // A move of one game in a hundred holds exactly the 1 % share it needs.
    LookupBook hundred({{"7g7f", 2, 60, 39}, {"2g2f", 2, 1, 0}});
    g_nRandSeed = 3;  // ((next seed >> 16) & 0x7FFF) % 2 = 1
    EXPECT_EQ(1, hundred.IndexOf(hundred.Root().SelectRandom()));
}

// The display of a position in the book: one line per move with its flag, evaluation and record, the
// playable ones collected, a move that no longer fits the position skipped with its own report.
TEST_F(BookLookupTest, ShowMovesListsAndCollects)
{
    LookupBook book({{"7g7f", 1, 3, 1}, {"2g2f", 2, 20, 16}, {"5g5f", 0, 40, 0}, {"1g1f", 2, 1, 0}, {"6g6f", 2, 1, 0}});
    CBookNode& root = *book.m_book.m_pRoot;
    root.GetMove(0)->m_nEvalScore = 12;
    root.GetMove(3)->m_nEvalScore = -5;
    root.GetMove(4)->m_nFrom = static_cast<std::uint8_t>(MakePos(5, 5));  // empty square

    CSST storage[SST_LIST_MAX];
    CSSTBase list(storage, SST_LIST_MAX);
    list.m_nSize = 3;
    EXPECT_EQ(2, book.m_book.ShowMoves(list, book.m_board));
    const std::string expected =
        "■■■定跡あり\r\n"
        "0:▲７六歩(77)  [優先定跡](12, 3/4)\r\n"
        "1:▲２六歩(27)  [定跡](-, 20/36)\r\n"
        "2:▲５六歩(57)  [悪手](-, 40/40)\r\n"
        "3:▲１六歩(17)  [定跡](-5, 1/1)\r\n";
    const std::string text = m_log.Text();
    EXPECT_NE(std::string::npos, text.find(expected)) << text;
    EXPECT_NE(std::string::npos, text.find("  指定場所に駒が無い\r\n"));
    EXPECT_EQ(std::string::npos, text.find("4:"));
    const std::string tail = "----------------------------------------------------------\r\n\r\n\r\n";
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    // 7g7f is preferred; 2g2f has 36 of 82 games; 5g5f is bad; 1g1f has 1 game (1.2 %).
    ASSERT_EQ(2, list.m_nSize);
    EXPECT_EQ(MakePos(7, 6), list[0].m_nAfterPos);
    EXPECT_EQ(MakePos(2, 6), list[1].m_nAfterPos);
    EXPECT_EQ(1, list[0].m_nScore);
    EXPECT_EQ(2, list[1].m_nScore);

    // A full list keeps what fits; every move is still shown.
    CSSTBase small(storage, 1);
    EXPECT_EQ(2, book.m_book.ShowMoves(small, book.m_board));
    EXPECT_EQ(1, small.m_nSize);
    EXPECT_EQ(2, m_log.Count("3:▲１六歩(17)"));
}

// Without any recorded game only the preferred moves are collected: a book move needs a share above 5 %.
TEST_F(BookLookupTest, ShowMovesWithoutGames)
{
    LookupBook book({{"7g7f", 2, 0, 0}, {"2g2f", 1, 0, 0}, {"5g5f", 0, 0, 0}});
    CSST storage[SST_LIST_MAX];
    CSSTBase list(storage, SST_LIST_MAX);
    EXPECT_EQ(2, book.m_book.ShowMoves(list, book.m_board));
    ASSERT_EQ(1, list.m_nSize);
    EXPECT_EQ(MakePos(2, 6), list[0].m_nAfterPos);
    EXPECT_TRUE(m_log.Contains("0:▲７六歩(77)  [定跡](-, 0/0)\r\n"));
}

// Positions outside the book, a node without moves and a book without a node table.
TEST_F(BookLookupTest, ShowMovesOutsideTheBook)
{
    LookupBook book({{"7g7f", 2, 1, 0}});
    CSST storage[SST_LIST_MAX];
    CSSTBase list(storage, SST_LIST_MAX);

    CBoard elsewhere{};
    elsewhere.InitHirate();
    CSST sst;
    ASSERT_EQ(1, sst.SetFromUSI("2g2f", elsewhere));
    CBoardUndo undo;
    elsewhere.SaveUndo(undo);
    elsewhere.Move(sst, undo);
    list.m_nSize = 5;
    EXPECT_EQ(0, book.m_book.ShowMoves(list, elsewhere));
    EXPECT_EQ(0, list.m_nSize);
    EXPECT_EQ("■■■定跡なし\r\n", m_log.Text());

    // After 7g7f the child node is in the table but holds no move yet.
    CBoard after = book.m_board;
    ASSERT_EQ(1, sst.SetFromUSI("7g7f", after));
    after.SaveUndo(undo);
    after.Move(sst, undo);
    EXPECT_EQ(1, book.m_book.ShowMoves(list, after));
    EXPECT_TRUE(m_log.Contains("■■■定跡手なし\r\n"));

    CBook empty;
    empty.Reset(0);
    EXPECT_EQ(nullptr, empty.FindNode(book.m_board));
    EXPECT_EQ(0, empty.ShowMoves(list, book.m_board));
}
