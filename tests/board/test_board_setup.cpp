// Position set-up: the piece list turned into a position, its validation, the even game and the
// transforms.
#include <functional>

#include "board/board_text.h"
#include "board_text_test_util.h"

namespace {

class BoardSetupTest : public BoardTextTest {};

// Checks the tables the set-up derives against the piece list itself.
void ExpectDerivedFromList(const CBoard& board)
{
    // Counts gathered from the piece list, to compare with the tables the set-up derived.
    int nOnBoard = 0;
    int nHand[2][KIND_NUM] = {};
    for (int i = 0; i < board.m_nKomaNum; i++) {
        const CKoma& koma = board.m_Koma[i];
        // The list must be sorted by kind, never decreasing.
        if (i > 0) {
            EXPECT_LE(board.m_Koma[i - 1].m_nKind, koma.m_nKind) << "pieces sorted by kind at " << i;
        }
        // Each piece must lie in its kind's range, m_nKindTop up to but not including m_nKindTop +
        // m_nKindNum.
        EXPECT_GE(i, board.m_nKindTop[koma.m_nKind]);
        EXPECT_LT(i, board.m_nKindTop[koma.m_nKind] + board.m_nKindNum[koma.m_nKind]);
        if (koma.m_nPos == POS_HAND) {
            nHand[koma.m_nOwner][koma.m_nKind]++;
            continue;
        }
        nOnBoard++;
        // The square's board entry points back to the piece, and its info holds the piece's code.
        EXPECT_EQ(board.Board[koma.m_nPos], i);
        EXPECT_EQ(board.BoardInfo[koma.m_nPos], koma.GetCode());
    }
    int nOccupied = 0;
    for (int pos = 0; pos < BOARD_SIZE; pos++) {
        // Squares off the board must hold SQ_WALL.
        if (!IsBoardSquare(pos)) {
            EXPECT_EQ(board.Board[pos], SQ_WALL) << pos;
        } else if (board.Board[pos] != SQ_EMPTY) {
            nOccupied++;
        }
    }
    // The occupied squares must equal the pieces on the board, so no square holds a stray index.
    EXPECT_EQ(nOccupied, nOnBoard);
    for (int side = 0; side < 2; side++) {
        for (int kind = 0; kind < KIND_NUM; kind++) {
            EXPECT_EQ(board.m_nMochigomaNum[side][kind], nHand[side][kind]);
            // Each hand list entry must be a hand piece of that side and kind.
            for (int n = 0; n < nHand[side][kind]; n++) {
                const CKoma& koma = board.m_Koma[board.m_nMochigomaList[side][kind][n]];
                EXPECT_EQ(koma.m_nPos, POS_HAND);
                EXPECT_EQ(koma.m_nOwner, side);
                EXPECT_EQ(koma.m_nKind, kind);
            }
        }
        const int ou = board.m_nOuIndex[side];
        // NO_INDEX is allowed for a side without a king; AcceptedEdgePositions relies on it.
        if (ou != NO_INDEX) {
            EXPECT_EQ(board.m_Koma[ou].m_nKind, KIND_OU);
            EXPECT_EQ(board.m_Koma[ou].m_nOwner, side);
        }
    }
    EXPECT_EQ(board.MochigomaPack, board.CalcMochigomaPack());
}

TEST_F(BoardSetupTest, EvenGameHasItsHashAndEveryTableFilled)
{
    CBoard board{};
    ASSERT_EQ(board.InitHirate(), 1);
    EXPECT_EQ(board.m_nHash, HIRATE_HASH);
    EXPECT_EQ(board.MochigomaPack, 0u);
    EXPECT_EQ(board.m_nKomaToku, 0);
    EXPECT_EQ(board.m_bHirateStart, 1);
    EXPECT_EQ(board.m_nKomaNum, 40);
    EXPECT_EQ(board.m_nTesu, 0);
    EXPECT_EQ(board.IsHirate(), 1);
    // In the even game the first player's king is piece 0 and the second player's is piece 1.
    EXPECT_EQ(board.m_nOuIndex[0], 0);
    EXPECT_EQ(board.m_nOuIndex[1], 1);
    // MakeKomaCode takes owner, promoted flag and kind: side 0's unpromoted rook on 2八 and side
    // 1's bishop on 2二.
    EXPECT_EQ(board.BoardInfo[MakePos(2, 8)], MakeKomaCode(0, 0, KIND_HI));
    EXPECT_EQ(board.BoardInfo[MakePos(2, 2)], MakeKomaCode(1, 0, KIND_KAKU));
    for (int file = 1; file <= 9; file++)
        EXPECT_EQ(board.m_bFu[0][9 - file], 1) << file;
    ExpectDerivedFromList(board);
    EXPECT_EQ(TakeLog(), "");

    ASSERT_EQ(board.ToggleSide(), 1);
    EXPECT_EQ(board.m_nHash, ~HIRATE_HASH);
    // With side 1 to move, the position no longer counts as the even game.
    EXPECT_EQ(board.IsHirate(), 0);
}

TEST_F(BoardSetupTest, SecondKingListedFirstEndsAtIndexOneAndTheListIsSortedByKind)
{
    CBoard board{};
    board.m_nKomaNum = 0;
    auto add = [&board](int kind, int owner, int pos, int nari) { board.m_Koma[board.m_nKomaNum++].Set(kind, owner, pos, nari); };
    add(KIND_FU, 0, MakePos(5, 5), 0);
    // The second player's king is listed before the first player's.
    add(KIND_OU, 1, MakePos(5, 1), 0);
    add(KIND_KIN, 1, POS_HAND, 0);
    add(KIND_HI, 0, MakePos(1, 1), 1);
    add(KIND_OU, 0, MakePos(5, 9), 0);
    add(KIND_KIN, 0, POS_HAND, 0);
    board.m_nSide = 1;
    board.m_nTesu = 17;
    ASSERT_EQ(board.InitFromKoma(), 1);
    EXPECT_EQ(board.m_Koma[0].m_nOwner, 0);
    EXPECT_EQ(board.m_Koma[1].m_nOwner, 1);
    // After the set-up the kings are at indices 0 and 1 whatever their input order.
    EXPECT_EQ(board.m_nOuIndex[0], 0);
    EXPECT_EQ(board.m_nOuIndex[1], 1);
    // The set-up keeps the ply count it was given.
    EXPECT_EQ(board.m_nTesu, 17);
    EXPECT_EQ(board.BoardInfo[MakePos(1, 1)], MakeKomaCode(0, 1, KIND_HI));
    EXPECT_EQ(board.MochigomaPack, 1u << MochigomaShift(KIND_KIN));
    ExpectDerivedFromList(board);
}

TEST_F(BoardSetupTest, AcceptedEdgePositions)
{
    struct Case {
        const char* name;
        std::function<void(CBoard&)> edit;
        int nOuFirst;
        int nOuSecond;
    };
    const Case cases[] = {
        {"pawn and promoted pawn in one file",
         [](CBoard& b) { b.m_Koma[22].Set(KIND_FU, 0, MakePos(8, 5), 1); }, 0, 1},
        {"second player's king only (a mate problem)",
         [](CBoard& b) {
             // Removes piece 0 by moving the last piece into its slot and shrinking the count.
             // After the set-up the only king is at index 0.
             b.m_Koma[0] = b.m_Koma[--b.m_nKomaNum];
         },
         NO_INDEX, 0},
        {"first player's king only",
         [](CBoard& b) {
             // The same removal for index 1; the first player's king stays at 0 and the second
             // side has none.
             b.m_Koma[1] = b.m_Koma[--b.m_nKomaNum];
         },
         0, NO_INDEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBoard board{};
        ASSERT_EQ(board.InitHirate(), 1);
        c.edit(board);
        ASSERT_EQ(board.InitFromKoma(), 1);
        EXPECT_EQ(board.m_nOuIndex[0], c.nOuFirst);
        EXPECT_EQ(board.m_nOuIndex[1], c.nOuSecond);
        ExpectDerivedFromList(board);
        EXPECT_EQ(TakeLog(), "");
    }
}

// Every bad piece list is refused with its one line in the error colour and a reason that begins with
// it, and the position it was given keeps every derived table: nothing is written before the list has
// passed all checks.
TEST_F(BoardSetupTest, BadPieceListsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* message;
        std::function<void(CBoard&)> edit;
        // An empty where always passes the check below, since find of an empty string from a
        // position within the string returns that position.
        const char* where = "";  // what the reason names after the message
    };
    const Case cases[] = {
        {"[ERROR] 駒の数が0です\r\n", [](CBoard& b) { b.m_nKomaNum = 0; }},
        {"[ERROR] 駒の数が40を超えています\r\n", [](CBoard& b) { b.m_nKomaNum = 41; }},
        {"[ERROR] 駒の数が40を超えています\r\n", [](CBoard& b) { b.m_nKomaNum = 255; }},
        {"玉が１つも無い\r\n", [](CBoard& b) { b.m_Koma[0].Set(KIND_FU, 0, POS_HAND, 0); b.m_Koma[1].Set(KIND_FU, 1, POS_HAND, 0); }},
        {"駒数に誤りがあります\r\n", [](CBoard& b) { b.m_Koma[30].Set(KIND_HI, 0, POS_HAND, 0); }, "：飛が3枚"},
        {"駒数が合わない\r\n", [](CBoard& b) { b.m_Koma[30].Set(9, 0, POS_HAND, 0); }},
        {"駒数が合わない\r\n", [](CBoard& b) { b.m_Koma[30].Set(200, 0, MakePos(5, 5), 0); }},
        {"二歩です\r\n", [](CBoard& b) { b.m_Koma[22].Set(KIND_FU, 0, MakePos(8, 5), 0); }, "：先手の8筋"},
        // 36 or more pawns of one side in hand: refused before the hand lists are filled.
        {"駒数に誤りがあります\r\n",
         [](CBoard& b) {
             // All 38 pieces other than the kings become side 0's pawns in hand.
             for (int i = 2; i < 40; i++)
                 b.m_Koma[i].Set(KIND_FU, 0, POS_HAND, 0);
         }},
        {"[ERROR] 玉が持ち駒になっています\r\n", [](CBoard& b) { b.m_Koma[0].m_nPos = POS_HAND; }},
        {"[ERROR] 同じ側の玉が２つあります\r\n", [](CBoard& b) { b.m_Koma[1].m_nOwner = 0; }},
        {"[ERROR] 同じ升に駒が２つあります\r\n", [](CBoard& b) { b.m_Koma[30].m_nPos = MakePos(2, 8); }, "：2八"},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[30].m_nPos = 0; }},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[30].m_nPos = MakePos(1, 5) + 1; }},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[30].m_nPos = 230; }},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[30].m_nOwner = 2; }},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[0].m_bNari = 1; }},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[6].m_bNari = 1; }},
        {"[ERROR] 駒の持ち主・位置・成りが不正です\r\n", [](CBoard& b) { b.m_Koma[30].m_bNari = 2; }},
        {"[ERROR] 手番が不正です\r\n", [](CBoard& b) { b.m_nSide = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case edits a fresh even game, so the cases cannot affect one another.
        CBoard board{};
        ASSERT_EQ(board.InitHirate(), 1);
        const CBoard before = board;
        c.edit(board);
        std::string strError;
        EXPECT_EQ(board.InitFromKoma(&strError), 0);
        bool bErrorColour = false;
        // The log must hold exactly this one line, and TakeLog reports whether it was in the error
        // colour.
        EXPECT_EQ(TakeLog(&bErrorColour), c.message);
        // The message without its trailing "\r\n", for example "二歩です", must begin the reason.
        const std::string message(c.message, std::strlen(c.message) - 2);
        EXPECT_EQ(strError.substr(0, message.size()), message);
        // The named detail, for example "：先手の8筋", must follow the message directly.
        EXPECT_EQ(strError.find(c.where, message.size()), message.size()) << strError;
        EXPECT_TRUE(bErrorColour);
        // The hash, squares, hands and attack counts of the even game must all survive the refused
        // call.
        EXPECT_EQ(board.m_nHash, before.m_nHash);
        EXPECT_EQ(std::memcmp(board.Board, before.Board, sizeof(board.Board)), 0);
        EXPECT_EQ(std::memcmp(board.m_nMochigomaNum, before.m_nMochigomaNum, sizeof(board.m_nMochigomaNum)), 0);
        EXPECT_EQ(std::memcmp(board.m_pKiki, before.m_pKiki, sizeof(board.m_pKiki)), 0);
    }
}

TEST_F(BoardSetupTest, TransformsKeepThePlyAndUndoThemselves)
{
    CBoard even{};
    ASSERT_EQ(even.InitHirate(), 1);
    CBoard board = even;
    ASSERT_EQ(board.Reverse(), 1);
    EXPECT_EQ(board.m_nHash, ~HIRATE_HASH) << "the even game reversed is itself with the other side to move";
    // Mirrored, the even game has its rook and bishop on each other's files.
    board = even;
    // Mirroring moves side 0's rook from 2八 to 8八 and side 1's rook from 8二 to 2二.
    ASSERT_EQ(board.MirrorLR(), 1);
    EXPECT_EQ(board.BoardInfo[MakePos(8, 8)], MakeKomaCode(0, 0, KIND_HI));
    EXPECT_EQ(board.BoardInfo[MakePos(2, 2)], MakeKomaCode(1, 0, KIND_HI));
    ASSERT_EQ(board.MirrorLR(), 1);
    EXPECT_EQ(board.m_nHash, HIRATE_HASH);

    // Fifty seeded random positions are reversed and mirrored; each transform is applied twice to
    // show it undoes itself.
    std::mt19937 rng(20240611);
    for (int n = 0; n < 50; n++) {
        SCOPED_TRACE(n);
        CBoard start{};
        ASSERT_EQ(MakeRandomPosition(start, rng), 1);
        board = start;
        ASSERT_EQ(board.Reverse(), 1);
        EXPECT_EQ(board.m_nSide, start.m_nSide ^ 1);
        EXPECT_EQ(board.m_nTesu, start.m_nTesu);
        // The material balance changes sign, and side 0's hand becomes the old side 1 hand.
        EXPECT_EQ(board.m_nKomaToku, -start.m_nKomaToku);
        for (int kind = 0; kind < KIND_NUM; kind++)
            EXPECT_EQ(board.m_nMochigomaNum[0][kind], start.m_nMochigomaNum[1][kind]);
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            if (IsBoardSquare(pos) && start.BoardInfo[pos] != SQ_EMPTY) {
                // Each piece lands on square BOARD_SIZE - 1 - pos, with its code differing only in
                // bit 0x10.
                EXPECT_EQ(board.BoardInfo[BOARD_SIZE - 1 - pos], start.BoardInfo[pos] ^ 0x10);
            }
        }
        ASSERT_EQ(board.Reverse(), 1);
        EXPECT_EQ(board.m_nHash, start.m_nHash);

        ASSERT_EQ(board.MirrorLR(), 1);
        EXPECT_EQ(board.m_nTesu, start.m_nTesu);
        for (int file = 1; file <= 9; file++) {
            for (int rank = 1; rank <= 9; rank++)
                EXPECT_EQ(board.BoardInfo[MakePos(10 - file, rank)], start.BoardInfo[MakePos(file, rank)]);
        }
        ASSERT_EQ(board.MirrorLR(), 1);
        EXPECT_EQ(board.m_nHash, start.m_nHash);
        // The twice-mirrored position must still have every derived table consistent with its
        // list.
        ExpectDerivedFromList(board);
    }
}

TEST_F(BoardSetupTest, RestOfTheSetGoesToTheNamedHand)
{
    CBoard board{};
    board.m_nKomaNum = 3;
    board.m_Koma[0].Set(KIND_OU, 0, MakePos(5, 9), 0);
    board.m_Koma[1].Set(KIND_OU, 1, MakePos(5, 1), 0);
    board.m_Koma[2].Set(KIND_HI, 0, MakePos(5, 5), 1);
    board.m_nSide = 0;
    board.m_nTesu = 0;
    // The list is completed to 40 pieces. The board holds two kings and a promoted rook, so the
    // other 37 all go to side 1's hand: 0+1+2+4+4+4+4+18 = 37.
    ASSERT_EQ(board.SetRestToHand(1), 1);
    ASSERT_EQ(board.InitFromKoma(), 1);
    EXPECT_EQ(board.m_nKomaNum, 40);
    const int expected[KIND_NUM] = {0, 1, 2, 4, 4, 4, 4, 18};
    for (int kind = 0; kind < KIND_NUM; kind++) {
        EXPECT_EQ(board.m_nMochigomaNum[1][kind], expected[kind]) << kind;
        EXPECT_EQ(board.m_nMochigomaNum[0][kind], 0) << kind;
    }

    // A list that does not set up gets nothing appended.
    board.m_nKomaNum = 1;
    board.m_Koma[0].Set(KIND_FU, 0, MakePos(5, 5), 0);
    // A list with no king is refused; nothing is appended and the count stays 1.
    EXPECT_EQ(board.SetRestToHand(0), 0);
    EXPECT_EQ(board.m_nKomaNum, 1);
    // The refusal writes exactly the missing-king line.
    EXPECT_EQ(TakeLog(), "玉が１つも無い\r\n");
}

}  // namespace
