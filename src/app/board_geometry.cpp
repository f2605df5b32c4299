/*
 * Maps between client pixels, layout pixels, board squares, hand slots and piece-sheet cells. A
 * click is scaled back with ToLayout, then resolved by SquareFromPoint or HandSlotFromPoint.
 * Drawing runs the other way: SquareTopLeft, HandSlotRect and CellOrigin give layout places, which
 * ToClient scales. The turned board goes through TurnIndex in both directions.
 */
#include "app/board_geometry.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"

namespace BoardGeometry {

// E.g. a 1500 x 700 client gives min(1.52, 1.06) = 1.06, floored to the quarter 1.0. A 493 x 329
// client gives 0.5, and an empty client gives 1.
double ViewScale(QSize client)
{
    const double dFit = std::min(static_cast<double>(client.width()) / LAYOUT_WIDTH,
                                 static_cast<double>(client.height()) / LAYOUT_HEIGHT);
    if (dFit <= 0)
        return 1.0;
    if (dFit < 1)
        return dFit;
    return std::floor(dFit * 4) / 4;
}

QPoint ToLayout(QPoint pt, double dScale)
{
    // Flooring rather than truncating keeps points left of or above the origin negative, so they
    // miss the board.
    return QPoint(static_cast<int>(std::floor(pt.x() / dScale)), static_cast<int>(std::floor(pt.y() / dScale)));
}

QRect ToClient(const QRect& rect, double dScale)
{
    // E.g. left 92 and right 151 at scale 1.25 give 115 and ceil(152 * 1.25) - 1 = 189, which is
    // 75 pixels.
    const int nLeft = static_cast<int>(std::floor(rect.left() * dScale));
    const int nTop = static_cast<int>(std::floor(rect.top() * dScale));
    const int nRight = static_cast<int>(std::ceil((rect.right() + 1) * dScale));
    const int nBottom = static_cast<int>(std::ceil((rect.bottom() + 1) * dScale));
    return QRect(QPoint(nLeft, nTop), QPoint(nRight - 1, nBottom - 1));
}

int SquareFromBoard(int nCol, int nRow)
{
    if (nCol < 0 || nCol > 8 || nRow < 0 || nRow > 8)
        return -1;
    return ::BOARD_ORIGIN + ::BOARD_WIDTH * nRow + nCol;
}

bool BoardFromSquare(int nSquare, int* pCol, int* pRow)
{
    if (!IsBoardSquare(nSquare))
        return false;
    *pCol = PosCol(nSquare);
    *pRow = PosRow(nSquare);
    return true;
}

QPoint SquareTopLeft(int nSquare, bool bReverse)
{
    int nCol = 0, nRow = 0;
    if (!BoardFromSquare(nSquare, &nCol, &nRow))
        return QPoint(-1, -1);
    return QPoint(BOARD_LEFT + SQUARE_WIDTH * TurnIndex(nCol, bReverse),
                  BOARD_TOP + SQUARE_HEIGHT * TurnIndex(nRow, bReverse));
}

int SquareFromPoint(QPoint pt, bool bReverse)
{
    const int x = pt.x() - BOARD_LEFT;
    const int y = pt.y() - BOARD_TOP;
    if (x < 0 || x >= BOARD_PIXEL_WIDTH || y < 0 || y >= BOARD_PIXEL_HEIGHT)
        return -1;
    // E.g. (200, 100): 108 * 9 / 540 = 1 and 80 * 9 / 576 = 1, so column 1 and row 1, or 7 and 7
    // with the board turned.
    return SquareFromBoard(TurnIndex(x * 9 / BOARD_PIXEL_WIDTH, bReverse),
                           TurnIndex(y * 9 / BOARD_PIXEL_HEIGHT, bReverse));
}

SHandSlot HandSlotFromPoint(QPoint pt)
{
    for (int nArea = 0; nArea < 2; nArea++) {
        const QPoint local = pt - HAND_ORIGIN[nArea];
        if (local.x() < 0 || local.x() >= HAND_WIDTH || local.y() < 0 || local.y() >= HAND_HEIGHT)
            continue;
        const int nSlot = local.y() * HAND_SLOTS / HAND_HEIGHT;
        // Area 1 counts its slots from the bottom. Local y 100 is slot 1, which is kind 2 in area
        // 0 and kind 6 in area 1.
        return {nArea, nArea == 0 ? nSlot + 1 : HAND_SLOTS - nSlot};
    }
    return {-1, 0};
}

int HandSlotTop(int nArea, int nKind)
{
    return nArea == 0 ? SQUARE_HEIGHT * (nKind - 1) : 384 - SQUARE_HEIGHT * (nKind - 1);
}

QRect HandSlotRect(int nArea, int nKind)
{
    const QPoint origin = HAND_ORIGIN[nArea == 0 ? 0 : 1];
    return QRect(origin.x(), origin.y() + HandSlotTop(nArea, nKind), SQUARE_WIDTH, SQUARE_HEIGHT);
}

int KomaCell(int nKind, int bNari, int nOwner, bool bTop)
{
    int nCell = 16 * (bTop ? 1 : 0) + 8 * (bNari ? 1 : 0) + nKind;
    if (nOwner == 0 && nKind == KIND_OU)
        nCell += 8;
    return nCell;
}

int HandCell(int nKind, int nArea)
{
    return nArea == 0 ? nKind : nKind + 16;
}

QPoint CellOrigin(int nCell)
{
    return QPoint(SQUARE_WIDTH * (nCell % SHEET_COLUMNS), SQUARE_HEIGHT * (nCell / SHEET_COLUMNS));
}

}  // namespace BoardGeometry
