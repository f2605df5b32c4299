#include "piece_sheet.h"

#include <QPainter>

#include "piece_drawing.h"

namespace {

const QRgb MAGENTA = qRgb(255, 0, 255);
const QColor INK_BLACK(20, 14, 10);
const QColor INK_RED(196, 16, 16);

// Where an upright piece stands: two pixels above the cell's lower edge, because the board draws
// the pieces of the lower side two pixels down in their squares.
constexpr double PIECE_BASE_Y = PIECE_CELL_HEIGHT - 2.5;

struct SCellPiece {
    const char* pszKanji;
    bool bRed;
};

// Cells 0..15 by kind: row 0 unpromoted, row 1 promoted (cell 8 is the first player's king and cell
// 11 a gold, which never promotes).
const SCellPiece CELL_PIECES[16] = {
    {"王", false}, {"飛", false}, {"角", false}, {"金", false},
    {"銀", false}, {"桂", false}, {"香", false}, {"歩", false},
    {"玉", false}, {"龍", true},  {"馬", true},  {"金", false},
    {"全", true},  {"圭", true},  {"杏", true},  {"と", true},
};

// Piece sizes by kind (king largest, pawn smallest), as a real set grades them.
struct SPieceSize {
    double dWidth;
    double dHeight;
};
const SPieceSize KIND_SIZES[8] = {
    {54, 60}, {52, 58}, {52, 58}, {50, 56}, {50, 56}, {49, 55}, {49, 55}, {48, 54},
};

// One upright piece alone on a transparent cell, edges antialiased.
QImage DrawCell(const QFont& font, int nCell)
{
    QImage cell(PIECE_CELL_WIDTH, PIECE_CELL_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    const SPieceSize& size = KIND_SIZES[nCell % 8];
    SPieceLook look;
    look.ptBottomCentre = QPointF(PIECE_CELL_WIDTH / 2.0, PIECE_BASE_Y);
    look.dWidth = size.dWidth;
    look.dHeight = size.dHeight;
    look.strKanji = QString::fromUtf8(CELL_PIECES[nCell].pszKanji);
    look.font = font;
    look.colInk = CELL_PIECES[nCell].bRed ? INK_RED : INK_BLACK;
    look.nSeed = 1000 + static_cast<uint32_t>(nCell);
    DrawPiece(painter, look);
    return cell;
}

// Hard edges on magenta: a pixel at least half covered becomes fully the piece's colour, any other
// pixel magenta, so that no edge pixel carries a blend with the transparent colour.
QImage HardenEdges(const QImage& cell)
{
    const QImage straight = cell.convertToFormat(QImage::Format_ARGB32);
    QImage hard(straight.size(), QImage::Format_RGB32);
    for (int y = 0; y < straight.height(); y++) {
        const QRgb* pSrc = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        QRgb* pDst = reinterpret_cast<QRgb*>(hard.scanLine(y));
        for (int x = 0; x < straight.width(); x++)
            pDst[x] = qAlpha(pSrc[x]) >= 128 ? qRgb(qRed(pSrc[x]), qGreen(pSrc[x]), qBlue(pSrc[x])) : MAGENTA;
    }
    return hard;
}

}  // namespace

QImage MakePieceSheet(const QFont& font)
{
    QImage sheet(PIECE_CELL_WIDTH * PIECE_SHEET_COLUMNS, PIECE_CELL_HEIGHT * PIECE_SHEET_ROWS,
                 QImage::Format_RGB32);
    sheet.fill(MAGENTA);
    QPainter painter(&sheet);
    for (int nCell = 0; nCell < 16; nCell++) {
        const QImage upright = HardenEdges(DrawCell(font, nCell));
        const QPoint pt(PIECE_CELL_WIDTH * (nCell % 8), PIECE_CELL_HEIGHT * (nCell / 8));
        painter.drawImage(pt, upright);
        // The same piece turned half round, for the side shown at the top of the board.
        painter.drawImage(pt + QPoint(0, 2 * PIECE_CELL_HEIGHT), upright.mirrored(true, true));
    }
    return sheet;
}
