#include "board_image.h"

#include <QPainter>

#include "wood_texture.h"

namespace {

constexpr int SQUARE_WIDTH = 60;
constexpr int SQUARE_HEIGHT = 64;
constexpr int HAND_AREA_WIDTH = 76;
constexpr int HAND_AREA_HEIGHT = 449;
const QColor GRID_COLOUR(40, 26, 12);

// The grid, except inside the top-left corner that also serves as the background of the
// pieces-in-hand areas: there the wood stays plain (the board's own drawing puts the grid back).
void DrawGrid(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(GRID_COLOUR, 1));
    for (int i = 0; i <= 9; i++) {
        const int x = SQUARE_WIDTH * i;
        const int y = SQUARE_HEIGHT * i;
        painter.drawLine(x, x < HAND_AREA_WIDTH ? HAND_AREA_HEIGHT : 0, x, SQUARE_HEIGHT * 9);
        painter.drawLine(y < HAND_AREA_HEIGHT ? HAND_AREA_WIDTH : 0, y, SQUARE_WIDTH * 9, y);
    }
}

void DrawStarPoints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(GRID_COLOUR);
    for (int nCol : {3, 6}) {
        for (int nRow : {3, 6})
            painter.drawEllipse(QPointF(SQUARE_WIDTH * nCol + 0.5, SQUARE_HEIGHT * nRow + 0.5), 3.0, 3.0);
    }
}

}  // namespace

QImage MakeBoardImage()
{
    SWoodStyle style;
    style.colBase = QColor(235, 196, 138);
    style.dGrainDepth = 0.13;
    style.dLineSpacing = 6.5;
    style.dScale = 1.0;
    style.bExactMean = true;
    style.nSeed = 19;
    QImage image = MakeWoodTexture(BOARD_IMAGE_WIDTH, BOARD_IMAGE_HEIGHT, style);

    QPainter painter(&image);
    DrawGrid(painter);
    DrawStarPoints(painter);
    return image;
}
