// Board view geometry: squares and screen places with and without the board turned, clicks on the
// board's and hand areas' edges, and the piece sheet's cells.
#include <gtest/gtest.h>

#include <vector>

#include "app/board_geometry.h"
#include "board/board.h"

using namespace BoardGeometry;

TEST(BoardGeometryTest, SquaresMatchTheBoardsNumbering)
{
    struct Case {
        int nCol, nRow, nSquare;
    };
    for (const Case& c : {Case{0, 0, MakePos(9, 1)}, Case{8, 0, MakePos(1, 1)}, Case{0, 8, MakePos(9, 9)},
                          Case{8, 8, MakePos(1, 9)}, Case{2, 6, MakePos(7, 7)}, Case{-1, 0, -1}, Case{9, 0, -1},
                          Case{0, 9, -1}}) {
        EXPECT_EQ(SquareFromBoard(c.nCol, c.nRow), c.nSquare) << c.nCol << "," << c.nRow;
        int nCol = -5, nRow = -5;
        if (c.nSquare >= 0) {
            ASSERT_TRUE(BoardFromSquare(c.nSquare, &nCol, &nRow));
            EXPECT_EQ(nCol, c.nCol);
            EXPECT_EQ(nRow, c.nRow);
        }
    }
    int nCol = 0, nRow = 0;
    for (const int nNoSquare : {0, MakePos(9, 1) - 1, MakePos(1, 1) + 1, MakePos(1, 9) + 1, 220})
        EXPECT_FALSE(BoardFromSquare(nNoSquare, &nCol, &nRow)) << nNoSquare;
}

TEST(BoardGeometryTest, SquaresShowAtTheirCornersAndTurnWithTheBoard)
{
    struct Case {
        int nSquare;
        bool bReverse;
        QPoint corner;
    };
    const std::vector<Case> cases = {
        {MakePos(9, 1), false, {92, 20}},  {MakePos(9, 1), true, {572, 532}}, {MakePos(1, 9), false, {572, 532}},
        {MakePos(1, 9), true, {92, 20}},   {MakePos(5, 5), false, {332, 276}}, {MakePos(5, 5), true, {332, 276}},
        {MakePos(7, 6), false, {212, 340}}, {MakePos(7, 6), true, {452, 212}}, {0, false, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SquareTopLeft(c.nSquare, c.bReverse), c.corner) << c.nSquare << (c.bReverse ? " turned" : "");
}

TEST(BoardGeometryTest, PointsFindTheSquareUnderThemUpToTheBoardsEdges)
{
    struct Case {
        QPoint pt;
        bool bReverse;
        int nSquare;
    };
    const std::vector<Case> cases = {
        {{91, 20}, false, -1},           {{92, 20}, false, MakePos(9, 1)}, {{92, 19}, false, -1},
        {{151, 83}, false, MakePos(9, 1)}, {{152, 84}, false, MakePos(8, 2)}, {{631, 595}, false, MakePos(1, 9)},
        {{632, 300}, false, -1},         {{300, 596}, false, -1},           {{92, 20}, true, MakePos(1, 9)},
        {{631, 595}, true, MakePos(9, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SquareFromPoint(c.pt, c.bReverse), c.nSquare)
            << c.pt.x() << "," << c.pt.y() << (c.bReverse ? " turned" : "");

    // Every square's own corner and far corner lead back to it, turned or not.
    for (const bool bReverse : {false, true}) {
        for (int nRow = 0; nRow < 9; nRow++) {
            for (int nCol = 0; nCol < 9; nCol++) {
                const int nSquare = SquareFromBoard(nCol, nRow);
                const QPoint corner = SquareTopLeft(nSquare, bReverse);
                EXPECT_EQ(SquareFromPoint(corner, bReverse), nSquare);
                EXPECT_EQ(SquareFromPoint(corner + QPoint(59, 63), bReverse), nSquare);
            }
        }
    }
}

TEST(BoardGeometryTest, HandAreasHoldTheirKindsInOppositeOrders)
{
    struct Case {
        QPoint pt;
        int nArea, nKind;
    };
    const std::vector<Case> cases = {
        {{660, 147}, 0, KIND_HI}, {{735, 595}, 0, KIND_FU}, {{700, 147 + 64}, 0, KIND_HI},
        {{700, 147 + 65}, 0, KIND_KAKU}, {{659, 147}, -1, 0}, {{736, 300}, -1, 0}, {{700, 596}, -1, 0},
        {{6, 20}, 1, KIND_FU},    {{81, 468}, 1, KIND_HI},  {{82, 100}, -1, 0},   {{5, 100}, -1, 0},
        {{40, 469}, -1, 0},
    };
    for (const Case& c : cases) {
        const SHandSlot slot = HandSlotFromPoint(c.pt);
        EXPECT_EQ(slot.nArea, c.nArea) << c.pt.x() << "," << c.pt.y();
        if (c.nArea >= 0) {
            EXPECT_EQ(slot.nKind, c.nKind) << c.pt.x() << "," << c.pt.y();
        }
    }
    // The drawn slot of each kind is where a click finds that kind.
    for (int nArea = 0; nArea < 2; nArea++) {
        for (int nKind = KIND_HI; nKind <= KIND_FU; nKind++) {
            const SHandSlot slot = HandSlotFromPoint(HandSlotRect(nArea, nKind).center());
            EXPECT_EQ(slot.nArea, nArea);
            EXPECT_EQ(slot.nKind, nKind) << "area " << nArea;
        }
    }
    EXPECT_EQ(HandSlotRect(0, KIND_HI), QRect(660, 147, 60, 64));
    EXPECT_EQ(HandSlotRect(1, KIND_HI), QRect(6, 20 + 384, 60, 64));
    EXPECT_EQ(HandSlotRect(1, KIND_FU), QRect(6, 20, 60, 64));
}

TEST(BoardGeometryTest, SheetCellsTellBothKingsAndBothSidesApart)
{
    struct Case {
        int nKind, bNari, nOwner;
        bool bTop;
        int nCell;
    };
    const std::vector<Case> cases = {
        {KIND_OU, 0, 0, false, 8}, {KIND_OU, 0, 0, true, 24}, {KIND_OU, 0, 1, true, 16},
        {KIND_OU, 0, 1, false, 0}, {KIND_FU, 1, 0, false, 15}, {KIND_HI, 1, 1, true, 25},
        {KIND_KIN, 0, 0, false, 3}, {KIND_KEI, 0, 1, true, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KomaCell(c.nKind, c.bNari, c.nOwner, c.bTop), c.nCell) << c.nKind << " owner " << c.nOwner;
    EXPECT_EQ(HandCell(KIND_FU, 0), 7);
    EXPECT_EQ(HandCell(KIND_FU, 1), 23);
    EXPECT_EQ(CellOrigin(0), QPoint(0, 0));
    EXPECT_EQ(CellOrigin(15), QPoint(420, 64));
    EXPECT_EQ(CellOrigin(24), QPoint(0, 192));
}

// The drawing's scale follows the view's size: shrunk until board, hands, list and comment box fit,
// 1 where the layout just fits, and larger only in quarter steps while the larger layout still fits.
TEST(BoardGeometryTest, ViewScaleFitsTheLayoutIntoTheView)
{
    struct Case {
        QSize client;
        double dScale;
    };
    const Case cases[] = {
        {{LAYOUT_WIDTH, LAYOUT_HEIGHT}, 1.0},
        {{1030, 673}, 1.0},                             // 1366 x 768 under a window manager
        {{1022, 505}, 505.0 / LAYOUT_HEIGHT},           // 1024 x 600: the height decides
        {{700, 600}, 700.0 / LAYOUT_WIDTH},             // narrow: the width decides
        {{1000, 800}, 1.0},
        {{1300, 830}, 1.25},
        {{1900, 960}, 1.25},                            // 1.46 fits: the step below it
        {{2000, 1320}, 2.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ViewScale(c.client), c.dScale) << c.client.width() << " x " << c.client.height();
}

// A client point of the scaled drawing finds the square and hand slot drawn under it, at the edges of
// the board too; layout rectangles become client rectangles that cover them.
TEST(BoardGeometryTest, ScaledPointsFindWhatIsDrawnUnderThem)
{
    for (const double dScale : {1.0, 505.0 / LAYOUT_HEIGHT, 0.5, 1.25}) {
        SCOPED_TRACE(dScale);
        for (const int nSquare : {MakePos(9, 1), MakePos(5, 5), MakePos(1, 9)}) {
            const QRect square = ToClient(QRect(SquareTopLeft(nSquare, false), QSize(SQUARE_WIDTH, SQUARE_HEIGHT)), dScale);
            // A pixel in from each corner of the square as drawn.
            for (const QPoint& pt : {square.topLeft() + QPoint(1, 1), square.bottomRight() - QPoint(1, 1)})
                EXPECT_EQ(SquareFromPoint(ToLayout(pt, dScale), false), nSquare) << pt.x() << "," << pt.y();
        }
        const QRect slot = ToClient(HandSlotRect(0, KIND_KIN), dScale);
        const SHandSlot hit = HandSlotFromPoint(ToLayout(slot.center(), dScale));
        EXPECT_EQ(hit.nArea, 0);
        EXPECT_EQ(hit.nKind, KIND_KIN);
        EXPECT_EQ(SquareFromPoint(ToLayout(QPoint(2, 2), dScale), false), -1);
    }
    EXPECT_EQ(ToClient(QRect(92, 20, 540, 576), 1.0), QRect(92, 20, 540, 576));
    EXPECT_EQ(ToClient(QRect(92, 20, 540, 576), 0.5), QRect(46, 10, 270, 288));
    EXPECT_EQ(ToClient(QRect(3, 3, 3, 3), 0.5), QRect(1, 1, 2, 2)) << "partly covered pixels belong to it";
}
