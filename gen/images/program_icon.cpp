/*
 * Draws one large piece with the shared piece painter on a transparent square, ending the painter
 * before converting to straight alpha.
 */
#include "program_icon.h"

#include <QPainter>

#include "piece_drawing.h"

QImage MakeProgramIcon(const QFont& font)
{
    QImage icon(PROGRAM_ICON_SIZE, PROGRAM_ICON_SIZE, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    SPieceLook look;
    // 240 high on a base 8 pixels above the bottom, the piece spans y = 8 to 248; 216 wide, it
    // leaves 20 pixels on each side.
    look.ptBottomCentre = QPointF(PROGRAM_ICON_SIZE / 2.0, PROGRAM_ICON_SIZE - 8.0);
    look.dWidth = 216;
    look.dHeight = 240;
    look.strKanji = QString::fromUtf8("将");
    look.font = font;
    look.colInk = QColor(20, 14, 10);
    look.nSeed = 256;
    DrawPiece(painter, look);
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}
