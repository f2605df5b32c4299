// The start-position list the tool writes is read by the series' start: every block comes back as a
// diagram of the position that was listed, in the file's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "../platform/temp_dir.h"
#include "../tools/record_fixture.h"
#include "game/game_flow.h"
#include "tools/even_board_list.h"

TEST(EvenBoardList, TheGameStartReadsTheListBack)
{
    InitHashKeyTable();
    CTempDir dir;
    std::filesystem::create_directories(dir.Path("MBL_KIF"));
    std::vector<std::string> expected;
    for (const std::vector<std::string>& before :
         std::vector<std::vector<std::string>>{{}, {"5g5f", "5c5d"}, {"6g6f", "4c4d"}, {"5g5f", "4c4d"}}) {
        const CRecordFixture game = MakeRecord(QuietMoves(19, before));
        dir.Write("MBL_KIF/game" + std::to_string(expected.size()) + ".kif", Cp932(KifText(game.m_Record)));
        expected.push_back(game.m_Positions[14].GetSFENString(1));
    }
    CEvenBoardListHooks hooks;
    hooks.m_fnMessage = [](const std::string&) {};
    const CEvenBoardListResult result = MakeEvenBoardList(dir.Path("MBL_KIF"), dir.Path("EvenBoard.txt"), 3, hooks);
    ASSERT_EQ(result.m_nPositions, 4);

    std::vector<std::string> boards;
    std::string error;
    ASSERT_TRUE(ReadEvenBoardList(dir.Path("EvenBoard.txt"), &boards, &error)) << error;
    std::vector<std::string> read;
    for (const std::string& bod : boards) {
        CBoard board{};
        ASSERT_TRUE(board.Init(bod, &error)) << error << "\n" << bod;
        EXPECT_EQ(board.m_nTesu, 14);
        read.push_back(board.GetSFENString(1));
    }
    // The order is the shuffle's; the positions are the games'.
    std::vector<std::string> sorted = read;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}
