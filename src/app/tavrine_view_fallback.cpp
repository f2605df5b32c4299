#include "app/tavrine_view_fallback.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include "app/board_geometry.h"
#include "app/colorref.h"
#include "app/dib.h"

namespace {

// One kanji per cell 0-15: the unpromoted kinds (cell 0 the second player's king), then the promoted
// kinds with cell 8 the first player's king and cell 11 the gold, which never promotes.
const char* const CELL_KANJI[16] = {"玉", "飛", "角", "金", "銀", "桂", "香", "歩",
                                    "王", "龍", "馬", "金", "全", "圭", "杏", "と"};

constexpr std::uint32_t PIECE_FACE = 0x9CDCF8;  // light wood
constexpr std::uint32_t PROMOTED_INK = 0x0000C0;

// The pentagon of an upright piece in a 60 x 64 cell.
QPolygon PiecePentagon(QPoint origin)
{
    QPolygon pentagon;
    pentagon << QPoint(30, 3) << QPoint(49, 11) << QPoint(55, 61) << QPoint(5, 61) << QPoint(11, 11);
    pentagon.translate(origin);
    return pentagon;
}

void DrawUprightCell(QPainter& painter, int nCell, const QFont& font)
{
    const QPoint origin = BoardGeometry::CellOrigin(nCell);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ColorFromColorref(PIECE_FACE));
    painter.drawPolygon(PiecePentagon(origin));
    painter.setFont(font);
    painter.setPen(ColorFromColorref(nCell >= 9 && nCell != 11 ? PROMOTED_INK : 0x000000));
    painter.drawText(QRect(origin.x(), origin.y() + 14, BoardGeometry::SQUARE_WIDTH, 44), Qt::AlignCenter,
                     QString::fromUtf8(CELL_KANJI[nCell]));
}

}  // namespace

void MakeFallbackBoard(CDib& dib)
{
    dib.Create(541, 577, 24);
    dib.CreateSection();
    dib.Fill(BOARD_COLOUR);
}

void MakeFallbackKomaSheet(CDib& dib)
{
    dib.Create(480, 256, 24);
    dib.CreateSection();
    dib.Fill(0xFF00FF);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(30);
    font.setBold(true);
    // Text is smoothed inside the face only; the outline stays hard so that no edge pixel blends with
    // the colour key.
    dib.Paint([&](QPainter& painter) {
        for (int nCell = 0; nCell < 16; nCell++)
            DrawUprightCell(painter, nCell, font);
    });
    // The bottom half: every cell of the top half turned by 180 degrees.
    for (int nCell = 0; nCell < 16; nCell++) {
        const QPoint from = BoardGeometry::CellOrigin(nCell);
        const QPoint to = BoardGeometry::CellOrigin(nCell + 16);
        for (int y = 0; y < BoardGeometry::SQUARE_HEIGHT; y++) {
            for (int x = 0; x < BoardGeometry::SQUARE_WIDTH; x++) {
                const std::uint8_t* s = dib.GetPixelAddress(from.x() + x, from.y() + y);
                std::uint8_t* d = dib.GetPixelAddress(to.x() + BoardGeometry::SQUARE_WIDTH - 1 - x,
                                                      to.y() + BoardGeometry::SQUARE_HEIGHT - 1 - y);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}
