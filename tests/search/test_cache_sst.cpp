/*
 * Tests the move-list pool and its cells. CCacheSST keeps moves as 4-byte cells in one array:
 * AddList appends a list at m_nLast and reports its start and length, GetList decodes cells back
 * into moves checked against a board, SetList rewrites a stored list of the same length, and Reset
 * empties the pool. CCacheSSTCell packs one move with a depth and decodes it for the side to move,
 * refusing moves that do not fit the board. Each test gets a fresh pool, an empty list buffer and
 * a log capture for checking messages.
 */
#include "search/cache_sst.h"

#include "../eval/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CacheSSTTest : public ::testing::Test {
protected:
    // Hash keys are set up once for the suite, before any fixture board is built.
    static void SetUpTestSuite() { InitHashKeyTable(); }
    void SetUp() override
    {
        m_board.InitHirate();
        // Init takes bytes, so 4000 bytes at 4 bytes a cell gives 1000 cells. The bounds test
        // fills 960 of them with eight lists of 120, and a ninth list is then refused.
        ASSERT_EQ(m_pool.Init(4 * 1000), 1);
    }
    CSST Usi(const CBoard& board, const char* text)
    {
        CSST sst;
        // EXPECT rather than ASSERT, so a move that fails to parse is reported with its text while
        // the test goes on with the returned move.
        EXPECT_EQ(sst.SetFromUSI(text, board), 1) << text;
        return sst;
    }
    CLogCapture m_log;
    CBoard m_board{};
    CCacheSST m_pool;
    CSST m_buf[SST_LIST_MAX];
    // The list wraps m_buf with capacity SST_LIST_MAX and starts empty; tests append to it with
    // Add.
    CSSTBase m_list{m_buf, SST_LIST_MAX};
};

}  // namespace

TEST(CacheSST, InitSizesThePool)
{
    CLogCapture log;
    CCacheSST pool;
    ASSERT_EQ(pool.Init(6 * 1048576), 1);
    // 6 * 1048576 bytes divided by 4 bytes a cell gives 1572864 cells.
    EXPECT_EQ(pool.m_nCellNum, 1572864u);
    EXPECT_EQ(pool.m_nLast, 0u);
    EXPECT_TRUE(log.Contains("  局面表用指し手リスト サイズ:6MB セル数:1572864 セルサイズ：4Bytes\r\n"));
}

TEST_F(CacheSSTTest, ListsComeBackAsMovesOfTheBoard)
{
    for (const char* m : {"7g7f", "2h5h", "5i4h", "1g1f"})
        m_list.Add(Usi(m_board, m));
    std::uint32_t nStart = 99;
    int nLength = -1;
    // nStart and nLength are preset to odd values, so the checks show that AddList overwrites
    // both.
    ASSERT_EQ(m_pool.AddList(m_list, nStart, nLength), 1);
    EXPECT_EQ(nStart, 0u);
    EXPECT_EQ(nLength, 4);
    EXPECT_EQ(m_pool.m_nLast, 4u);

    CSST outBuf[SST_LIST_MAX];
    CSSTBase out(outBuf, SST_LIST_MAX);
    ASSERT_EQ(m_pool.GetList(out, m_board, nStart, nLength), 1);
    ASSERT_EQ(out.m_nSize, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[i].m_nSrcPos, m_list[i].m_nSrcPos);
        EXPECT_EQ(out[i].m_nAfterPos, m_list[i].m_nAfterPos);
        EXPECT_EQ(out[i].m_nSrcIndex, m_list[i].m_nSrcIndex);
        EXPECT_EQ(out[i].IsValid(m_board), 1);
    }

    // Rewritten in place in another order; a list of another length is refused.
    CSST reversedBuf[4] = {m_list[3], m_list[2], m_list[1], m_list[0]};
    CSSTBase reversed(reversedBuf, 4);
    reversed.m_nSize = 4;
    // The stored list is four long, so a length of 3 is refused and nothing is written.
    EXPECT_EQ(m_pool.SetList(reversed, nStart, 3), 0);
    ASSERT_EQ(m_pool.SetList(reversed, nStart, 4), 1);
    ASSERT_EQ(m_pool.GetList(out, m_board, nStart, nLength), 1);
    EXPECT_EQ(out[0].m_nSrcPos, m_list[3].m_nSrcPos);

    // The same cells read for the other side: the first move no longer fits.
    CBoard other = m_board;
    other.ToggleSide();
    // With the other side to move, the first stored move no longer decodes. GetList returns 0,
    // leaves the output empty and counts one collision.
    EXPECT_EQ(m_pool.GetList(out, other, nStart, nLength), 0);
    EXPECT_EQ(out.m_nSize, 0);
    EXPECT_EQ(m_pool.m_nCollision, 1u);
    EXPECT_TRUE(m_log.Contains("CCacheSST::GetList() で指し手生成エラー ********************** \r\n"));
}

TEST_F(CacheSSTTest, AddListAndGetListBounds)
{
    std::uint32_t nStart;
    int nLength;
    ASSERT_EQ(m_pool.AddList(m_list, nStart, nLength), 1);
    EXPECT_EQ(nStart, 0u);
    EXPECT_EQ(nLength, 0);

    const CSST move = Usi(m_board, "7g7f");
    // 121 copies are refused, with nStart set to 0xFFFFFFFF and nLength to 0, while 120 copies are
    // accepted below.
    for (int i = 0; i < 121; i++)
        m_list.Add(move);
    EXPECT_EQ(m_pool.AddList(m_list, nStart, nLength), 0);
    EXPECT_EQ(nStart, 0xFFFFFFFFu);
    EXPECT_EQ(nLength, 0);
    EXPECT_EQ(m_pool.m_nLast, 0u);

    m_list.m_nSize = 120;
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(m_pool.AddList(m_list, nStart, nLength), 1);
    EXPECT_EQ(m_pool.m_nLast, 960u);
    EXPECT_EQ(m_pool.AddList(m_list, nStart, nLength), 0);  // 40 cells left

    CSST outBuf[SST_LIST_MAX];
    CSSTBase out(outBuf, SST_LIST_MAX);
    // m_nLast is 960, so 959 is the last cell in use. Starting at 959, a length of 2 would reach
    // cell 960, which is out of range.
    EXPECT_EQ(m_pool.GetList(out, m_board, 959, 1), 1);
    EXPECT_EQ(m_pool.GetList(out, m_board, 959, 2), 0);
    EXPECT_TRUE(m_log.Contains("CCacheSST::GetList() パラメータエラー m_nLast:960 nStart:959 nSize:2 \r\n"));
    // The start of a refused list must not wrap into range.
    EXPECT_EQ(m_pool.GetList(out, m_board, 0xFFFFFFFFu, 1), 0);
    EXPECT_EQ(m_pool.SetList(m_list, 0xFFFFFFFFu, 120), 0);
    // GetCell returns null at m_nLast and beyond; after Reset even cell 0 is out of range.
    EXPECT_EQ(m_pool.GetCell(960), nullptr);
    EXPECT_NE(m_pool.GetCell(959), nullptr);

    m_pool.Reset();
    EXPECT_EQ(m_pool.m_nLast, 0u);
    EXPECT_EQ(m_pool.GetCell(0), nullptr);
}

TEST_F(CacheSSTTest, CellsDecodeForTheSideToMove)
{
    CCacheSSTCell cell;
    CSST sst;
    CSST pass{};
    pass.Clear();
    pass.m_nSrcOwner = 0;
    pass.m_nStatus = SST_PASS;
    CCacheSSTCell::Init(&cell, &pass, 0);
    // A pass is stored with destination 254 and no owner. On decoding, the owner is the side to
    // move of the board given.
    EXPECT_EQ(cell.m_nTo, 254);
    for (int side = 0; side < 2; side++) {
        CBoard board = m_board;
        if (side)
            board.ToggleSide();
        ASSERT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 1);
        EXPECT_EQ(sst.m_nStatus, SST_PASS);
        EXPECT_EQ(sst.m_nSrcOwner, side);
    }
    cell.MakeEmpty();
    EXPECT_EQ(CCacheSSTCell::Get(&cell, sst, m_board, 1), 0);

    // Pawn drops: a free file, a file that already has the side's pawn, an occupied square.
    CBoard board{};
    // The first player's pawn from file 7 is in hand, so file 7 is free. Square 5e lies on a file
    // that already holds that side's pawn, and 8g is occupied.
    ASSERT_EQ(board.InitSFEN("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b P 1"), 1);
    CSST drop = Usi(board, "P*7e");
    CCacheSSTCell::Init(&cell, &drop, 0);
    EXPECT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 1);
    EXPECT_EQ(sst.IsValid(board), 1);
    drop.m_nAfterPos = static_cast<std::uint8_t>(MakePos(5, 5));
    CCacheSSTCell::Init(&cell, &drop, 0);
    EXPECT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 0);
    EXPECT_TRUE(m_log.Contains("  ２歩\r\n"));
    drop.m_nAfterPos = static_cast<std::uint8_t>(MakePos(8, 7));
    CCacheSSTCell::Init(&cell, &drop, 0);
    EXPECT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 0);
    EXPECT_TRUE(m_log.Contains("  打つ場所に駒がある\r\n"));
    drop.m_nSrcKind = KIND_KIN;
    drop.m_nAfterPos = static_cast<std::uint8_t>(MakePos(5, 5));
    CCacheSSTCell::Init(&cell, &drop, 0);
    // The last argument of Get turns logging on or off. A gold that is not in hand is refused
    // silently with 0 and logged with 1.
    EXPECT_EQ(CCacheSSTCell::Get(&cell, sst, board, 0), 0);
    EXPECT_FALSE(m_log.Contains("持ち駒が見つからなかった"));
    EXPECT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 0);
    EXPECT_TRUE(m_log.Contains("<<<ハッシュが偶然合ってしまった？>>>"));

    // A pawn reaching the last rank is completed into a promotion; a blocked slide does not fit.
    ASSERT_EQ(board.InitSFEN("4k4/9/4P4/9/9/9/9/9/4K2R1 b - 1"), 1);
    CSST push = Usi(board, "5c5b+");
    // The push to 5b is stored without promotion and decodes the same way, since promotion on that
    // rank is optional.
    push.m_bAfterNari = 0;
    push.m_nAfterPos = static_cast<std::uint8_t>(MakePos(5, 2));
    CCacheSSTCell::Init(&cell, &push, 0);
    ASSERT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 1);
    EXPECT_EQ(sst.m_bAfterNari, 0);
    CSST rook = Usi(board, "2i2a");
    CCacheSSTCell::Init(&cell, &rook, 0);
    ASSERT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 1);
    EXPECT_EQ(sst.m_bAfterNari, 0);
    CSST last = push;
    last.m_nSrcPos = static_cast<std::uint8_t>(MakePos(5, 2));
    last.m_nAfterPos = static_cast<std::uint8_t>(MakePos(5, 1));
    CCacheSSTCell::Init(&cell, &last, 0);
    ASSERT_EQ(board.InitSFEN("3k5/4P4/9/9/9/9/9/9/4K4 b - 1"), 1);
    // The same pawn moving from 5b to 5a reaches the last rank, so Get sets the promotion flag
    // although the cell was stored without it.
    ASSERT_EQ(CCacheSSTCell::Get(&cell, sst, board, 1), 1);
    EXPECT_EQ(sst.m_bAfterNari, 1);
}

TEST_F(CacheSSTTest, InitCapsTheDepth)
{
    const CSST move = Usi(m_board, "7g7f");
    CCacheSSTCell cell;
    CCacheSSTCell::Init(&cell, &move, 63);
    EXPECT_EQ(cell.GetDepth(), 63);
    EXPECT_FALSE(m_log.Contains("nDepth >= 64"));
    // A depth over 63 is stored as 63 and logged.
    CCacheSSTCell::Init(&cell, &move, 70);
    EXPECT_EQ(cell.GetDepth(), 63);
    EXPECT_TRUE(m_log.Contains("CCacheSSTCell::Init() nDepth >= 64 nDepth:70\r\n"));
    EXPECT_EQ(cell.m_nKind, KIND_FU);
    // A null move leaves the cell holding no move and logs the null.
    CCacheSSTCell::Init(&cell, nullptr, 3);
    EXPECT_FALSE(cell.IsMove());
    EXPECT_TRUE(m_log.Contains("CCacheSSTCell::Init() pSST : NULL\r\n"));
}
