// Where things stand on the board view, in layout pixels: the board at (92, 20) with squares of 60 x 64,
// the bottom side's hand area at (660, 147) and the top side's at (6, 20), 76 x 449 each, and the cells
// of the piece sheet. The view draws the layout scaled to the room it has (ViewScale): a client pixel
// is a layout pixel times the scale, and the mouse's client points go back through ToLayout. Board columns count from the left and rows from the top of the unturned
// board (column 0 is the ninth file, row 0 the first rank); with the board turned, board column c and
// row r show at screen column 8 - c and row 8 - r.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace BoardGeometry {

constexpr int BOARD_LEFT = 92;
constexpr int BOARD_TOP = 20;
constexpr int SQUARE_WIDTH = 60;
constexpr int SQUARE_HEIGHT = 64;
constexpr int BOARD_PIXEL_WIDTH = 540;
constexpr int BOARD_PIXEL_HEIGHT = 576;
constexpr int HAND_WIDTH = 76;
constexpr int HAND_HEIGHT = 449;
// Area 0 shows the side at the bottom of the board, area 1 the side at the top.
constexpr QPoint HAND_ORIGIN[2] = {QPoint(660, 147), QPoint(6, 20)};
constexpr int SHEET_COLUMNS = 8;
constexpr int HAND_SLOTS = 7;

// The room the layout takes at scale 1: the hands, the board and its row numbers, the record list at
// its narrowest beside them (746 + 236 + 4) and the comment box at its lowest below (596 + 10 + 48 + 4).
constexpr int LAYOUT_WIDTH = 986;
constexpr int LAYOUT_HEIGHT = 658;

// The scale of the drawing in a client area of this size: the layout shrunk until it fits, or grown
// in steps of a quarter while the larger layout still fits (so that the pixels stay sharp at 1).
double ViewScale(QSize client);
// A client point in layout pixels, and a layout rectangle in client pixels (covering it wholly).
QPoint ToLayout(QPoint pt, double dScale);
QRect ToClient(const QRect& rect, double dScale);

// The square index of a board column and row (38 + 17 row + column); -1 outside 0..8.
int SquareFromBoard(int nCol, int nRow);
// Column and row of a board square; false for an index that is no board square.
bool BoardFromSquare(int nSquare, int* pCol, int* pRow);
// Screen column or row of a board one (and back: the turn is its own inverse).
inline int TurnIndex(int n, bool bReverse) { return bReverse ? 8 - n : n; }
// The client top-left corner of a board square as shown; (-1, -1) for no board square.
QPoint SquareTopLeft(int nSquare, bool bReverse);
// The board square under a client point, -1 off the board (the board is (92, 20)-(632, 596)).
int SquareFromPoint(QPoint pt, bool bReverse);

// A hand area's slot under a client point: the area (0 bottom, 1 top) and the piece kind 1..7 of the
// slot, or area -1 outside both areas. The bottom area holds 飛 .. 歩 from the top, the top one from the
// bottom.
struct SHandSlot {
    int nArea;
    int nKind;
};
SHandSlot HandSlotFromPoint(QPoint pt);
// Top of a kind's slot inside its area's picture: 64 (k - 1) in area 0, 384 - 64 (k - 1) in area 1.
int HandSlotTop(int nArea, int nKind);
// The client rectangle of a kind's 60 x 64 slot.
QRect HandSlotRect(int nArea, int nKind);

// Sheet cells: 16 t + 8 p + k for a piece shown at the top (t = 1) or bottom (t = 0), promoted p, of kind
// k, plus 8 for the first player's king; a piece in hand uses cell k (bottom) or k + 16 (top).
int KomaCell(int nKind, int bNari, int nOwner, bool bTop);
int HandCell(int nKind, int nArea);
QPoint CellOrigin(int nCell);

}  // namespace BoardGeometry
