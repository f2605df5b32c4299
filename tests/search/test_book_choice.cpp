#include "search_fixture.h"

#include "opening/book.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

class BookChoice : public CSearchFixture {
public:
    // Node contents of the refusal cases.
    void FillBad()
    {
        AddPawn76(3, 1, 0);
        AddPawn26(2, 2, 0);
    }
    void FillBroken() { AddBroken(5, 1, 1); }
    void FillGood() { AddPawn76(3, 1, 1); }
    void FillNoWin() { AddPawn76(0, 4, 2); }

protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        Engine().m_strForm[0] = Engine().m_strForm[1] = "全戦型";
        Engine().m_bRandomBook = 0;
        Engine().m_bRandom = 0;
        m_node.Init();
        m_node.SetKey(Engine().m_Board);
        m_node.m_pMoves = m_moves;
        m_node.m_nCapacity = 8;
        m_node.m_nCount = 0;
    }
    void TearDown() override
    {
        Engine().m_bRandomBook = 0;
        Engine().m_bRandom = 1;
        CSearchFixture::TearDown();
    }

    // Adds a board move of the even position to the node.
    void AddMove(int nKind, int nFrom, int nTo, int nWin, int nLose, int nFlag)
    {
        CBookMove& move = m_moves[m_node.m_nCount++];
        move = CBookMove{};
        move.m_nKind = static_cast<std::uint8_t>(nKind);
        move.m_nFrom = static_cast<std::uint8_t>(nFrom);
        move.m_nTo = static_cast<std::uint8_t>(nTo);
        move.m_nWin = static_cast<std::uint16_t>(nWin);
        move.m_nLose = static_cast<std::uint16_t>(nLose);
        move.m_nFlag = static_cast<std::uint8_t>(nFlag);
        move.m_nEvalScore = CBookMove::NOT_EVALUATED;
        move.m_pChild = nullptr;
    }
    void AddPawn76(int nWin, int nLose, int nFlag) { AddMove(KIND_FU, MakePos(7, 7), MakePos(7, 6), nWin, nLose, nFlag); }
    void AddPawn26(int nWin, int nLose, int nFlag) { AddMove(KIND_FU, MakePos(2, 7), MakePos(2, 6), nWin, nLose, nFlag); }
    // A move of a piece that is not there: it never converts.
    void AddBroken(int nWin, int nLose, int nFlag) { AddMove(KIND_KIN, MakePos(5, 5), MakePos(5, 4), nWin, nLose, nFlag); }

    CBookMove m_moves[8];
    CBookNode m_node;
};

}  // namespace

// The mode follows the options; the chosen move becomes the result with value 0, as a book move, with
// its line as the comment; the progress fields show a decided search.
TEST_F(BookChoice, ChosenMoveByMode)
{
    struct Case {
        int bRandomBook;
        int bRandom;
        const char* pLine;
    } const cases[] = {
        {1, 1, "【定跡選択方式】 ランダム定跡\r\n"},
        {0, 1, "【定跡選択方式】 定跡(1)を優先してランダム\r\n"},
        {0, 0, "【定跡選択方式】 勝率優先 ※定跡(1)有利\r\n"},
    };
    AddPawn76(3, 1, 1);
    AddPawn26(9, 1, 0);  // bad move: never chosen
    for (const Case& c : cases) {
        CLogCapture log;
        Engine().m_bRandomBook = c.bRandomBook;
        Engine().m_bRandom = c.bRandom;
        Search().m_bBookMove = 0;
        Search().m_nIteration = 5;
        Search().m_nPercent = 40;
        Search().m_bTimeOut.exchange(1);
        Search().m_strComment = "old";

        ASSERT_EQ(Search().SelectBookMove(&m_node), 0) << c.pLine;

        EXPECT_TRUE(log.Contains(c.pLine));
        std::string usi;
        Search().m_sstBest.GetUSI(usi);
        EXPECT_EQ(usi, "7g7f");
        EXPECT_EQ(Search().m_sstBest.m_nScore, 0);
        EXPECT_EQ(Search().m_bBookMove, 1);
        std::string text;
        Search().m_sstBest.GetString(text);
        EXPECT_EQ(Search().m_strComment, "#定跡手 [定跡1]:" + text + "\r\n");
        EXPECT_TRUE(log.Contains(Search().m_strComment));
        EXPECT_EQ(Search().m_nIteration, 0);
        EXPECT_EQ(Search().m_nPercent, 100);
        EXPECT_EQ(Search().m_bTimeOut.load(), 0);
    }
}

// No book move: only bad or unplayable moves, a side with a chosen strategy, no node, or a mode that
// finds no candidate. Only the last gets as far as the mode line.
TEST_F(BookChoice, NoBookMove)
{
    struct Case {
        const char* name;
        void (BookChoice::*pfnFill)();
        const char* pForm;
        bool bNode;
        bool bModeLine;
    } const cases[] = {
        {"all bad", &BookChoice::FillBad, "全戦型", true, false},
        {"unplayable", &BookChoice::FillBroken, "全戦型", true, false},
        {"strategy chosen", &BookChoice::FillGood, "居飛車", true, false},
        {"no node", &BookChoice::FillGood, "全戦型", false, false},
        {"book move without a win", &BookChoice::FillNoWin, "全戦型", true, true},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        m_node.m_nCount = 0;
        (this->*c.pfnFill)();
        Engine().m_strForm[0] = c.pForm;
        Search().m_bBookMove = 0;
        EXPECT_EQ(Search().SelectBookMove(c.bNode ? &m_node : nullptr), -1) << c.name;
        EXPECT_EQ(log.Contains("【定跡選択方式】"), c.bModeLine) << c.name;
        EXPECT_EQ(Search().m_bBookMove, 0) << c.name;
        EXPECT_FALSE(Search().m_sstBest.IsMove()) << c.name;
    }
}

// The leaf value of the book minimax is the formation value with noise: different from call to call,
// within 59 either way (119 in random-book mode).
TEST_F(BookChoice, BookLeafValueIsNoisy)
{
    for (int bRandomBook : {0, 1}) {
        Engine().m_bRandomBook = bRandomBook;
        const int nSpread = bRandomBook ? 119 : 59;
        CBoard board = Engine().m_Board;
        const int nBase = board.EvalForm(0, nullptr);
        std::set<int> values;
        for (int i = 0; i < 40; i++) {
            CSST store[SEARCH_PV_MAX];
            CSSTBase pv(store, SEARCH_PV_MAX);
            const int v = BookAlphaBeta(0, nullptr, &m_node, &board, -SCORE_MATE, SCORE_MATE, 0, &pv);
            EXPECT_LE(std::abs(v - nBase), nSpread);
            values.insert(v);
        }
        EXPECT_GT(values.size(), 5u);
    }
}

// The book minimax leaves out ordinary book moves played in too few of the node's games: below 8 %, or
// below 4 % in random-book mode. The move here is played in 5 % and cannot be converted, so the
// conversion line shows whether it was considered.
TEST_F(BookChoice, BookMinimaxShareThreshold)
{
    AddPawn76(95, 0, 2);
    AddBroken(5, 0, 2);
    for (int bRandomBook : {0, 1}) {
        CLogCapture log;
        Engine().m_bRandomBook = bRandomBook;
        CBoard board = Engine().m_Board;
        CSST store[SEARCH_PV_MAX];
        CSSTBase pv(store, SEARCH_PV_MAX);
        const int v = BookAlphaBeta(0, nullptr, &m_node, &board, -SCORE_MATE, SCORE_MATE, 1, &pv);

        EXPECT_EQ(log.Contains("    BookAlphaBeta(): 指し手変換エラー\r\n"), bRandomBook == 1);
        ASSERT_EQ(pv.m_nSize, 1);
        std::string usi;
        pv[0].GetUSI(usi);
        EXPECT_EQ(usi, "7g7f");
        EXPECT_EQ(pv[0].m_nResultScore, v);
        EXPECT_EQ(board.m_nHash, Engine().m_Board.m_nHash) << "the board is given back";
    }
}
