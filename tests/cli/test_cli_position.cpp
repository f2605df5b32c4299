// The position text of the commands: the forms they take (USI "position" text, a bare SFEN, "startpos",
// the text in one argument or several), the moves played, where the text ends, and what is refused with
// its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/movegen.h"
#include "cli/cli_position.h"

namespace {

// The even-game start position as an SFEN; kAfter7g7f is that position after 7g7f, with White to
// move at move 2.
const char* const kEven = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
const char* const kAfter7g7f = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";

// A failed SFEN read counts as a test failure, but the board is still returned so the comparison
// can go on.
CBoard Board(const std::string& sfen)
{
    CBoard board{};
    EXPECT_TRUE(board.InitSFEN(sfen)) << sfen;
    return board;
}

}  // namespace

TEST(CliPosition, FormsAreReadAndTheirMovesPlayed)
{
    struct Case {
        std::vector<std::string> args;
        const char* szExpected;  // the position after the moves
        std::size_t nMoves;
        // For example, the last case reads "sfen", the board, "b", "G", "moves" and "G*5b", which
        // is six words, and leaves "12" unread.
        std::size_t nUsed;  // words read; a trailing number is left to the command
    } const cases[] = {
        {{"position startpos"}, kEven, 0, 2},
        {{"startpos"}, kEven, 0, 1},
        {{"position startpos moves 7g7f"}, kAfter7g7f, 1, 4},
        {{"startpos", "moves", "7g7f", "3c3d", "8h2b+"},
         "lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 4", 3, 5},
        {{std::string("position sfen ") + kEven + " moves 7g7f"}, kAfter7g7f, 1, 8},
        {{kAfter7g7f}, kAfter7g7f, 0, 4},
        {{"lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL", "w", "-", "2", "5"}, kAfter7g7f, 0, 4},
        {{"sfen 4k4/9/9/9/9/9/9/9/4K4 b G", "moves", "G*5b", "12"}, "4k4/4G4/9/9/9/9/9/9/4K4 w - 1", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The arguments become one list of words, so text given in one argument or spread over
        // several is read the same way.
        const std::vector<std::string> words = SplitWords(c.args);
        // nNext starts at the first word, and ReadCliPosition moves it past every word it reads.
        std::size_t nNext = 0;
        CCliPosition position;
        std::string error;
        ASSERT_TRUE(ReadCliPosition(words, nNext, position, error)) << error;
        EXPECT_EQ(nNext, c.nUsed);
        EXPECT_EQ(position.m_Moves.size(), c.nMoves);
        // Only the hash, the pieces in hand and the side to move are compared, so the move number
        // in szExpected is not checked.
        const CBoard expected = Board(c.szExpected);
        EXPECT_EQ(position.m_Board.m_nHash, expected.m_nHash);
        EXPECT_EQ(position.m_Board.MochigomaPack, expected.MochigomaPack);
        EXPECT_EQ(position.m_Board.m_nSide, expected.m_nSide);
    }
}

TEST(CliPosition, RefusedTextsSayWhy)
{
    struct Case {
        const char* szText;
        const char* szReason;
    } const cases[] = {
        {"startposXYZ", "refused position 'startposXYZ'"},
        {"position startposXYZ moves 7g7f", "refused position 'startposXYZ'"},
        {"position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL x - 1", "手番の指定が不正"},
        {"position sfen 4k4/9/9/9/9/9/9/9/9/4K4 b - 1", "盤面の形が不正"},
        {"position sfen 4k4/9/9/9/9/9/9/9/4K4", "手番"},
        {"position", "盤面がない"},
        {"position startpos moves 7g7f 7g7f", "move 2 '7g7f' is not legal here"},
        {"position startpos moves 7g7x", "move 1 '7g7x' is not legal here"},
        {"position startpos moves 5a5b", "move 1 '5a5b' is not legal here"},
        {"position startpos 7g7f", "unexpected '7g7f' after the position"},
        {"position startpos moves 7g7f 12", "unexpected '12' after the position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CCliPosition position;
        std::string error;
        // ParseCliPosition takes the whole argument list and refuses words left over after the
        // position, as the last two cases show.
        EXPECT_FALSE(ParseCliPosition({c.szText}, position, error));
        // Only part of the message is matched, so the full message may carry more detail.
        EXPECT_NE(error.find(c.szReason), std::string::npos) << error;
    }
}

TEST(CliPosition, MovesBeyondTheGameRecordAreRefused)
{
    // Kings walking to and fro: a legal game as long as wanted.
    std::string text = "position sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 moves";
    // Every four moves the cycle returns both kings to their first squares, so each move stays
    // legal for as long as the game goes on.
    const char* const cycle[] = {" 5i5h", " 5a5b", " 5h5i", " 5b5a"};
    for (int i = 0; i < 3000; i++)
        text += cycle[i % 4];
    CCliPosition position;
    std::string error;
    EXPECT_TRUE(ParseCliPosition({text}, position, error)) << error;
    EXPECT_EQ(position.m_Moves.size(), 3000u);
    // One move past the 3000 that were accepted is refused, and the same position object is
    // reused.
    EXPECT_FALSE(ParseCliPosition({text + " 5i5h"}, position, error));
    EXPECT_NE(error.find("more than 3000 moves"), std::string::npos) << error;
}
