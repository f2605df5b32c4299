#include "piece_drawing.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainterPath>

#include "wood_texture.h"

namespace {

const QColor PIECE_WOOD(246, 218, 162);
const QColor PIECE_EDGE(205, 160, 96);
const QColor PIECE_OUTLINE(92, 58, 26);

// The outline of a piece of the given size; the shoulders sit at a fifth of the height from the point.
QPainterPath PieceOutline(const QPointF& ptBottomCentre, double dWidth, double dHeight)
{
    const double x = ptBottomCentre.x();
    const double y = ptBottomCentre.y();
    const double dShoulderY = y - dHeight * 0.78;
    QPainterPath path;
    path.moveTo(x - dWidth / 2, y);
    path.lineTo(x + dWidth / 2, y);
    path.lineTo(x + dWidth * 0.42, dShoulderY);
    path.lineTo(x, y - dHeight);
    path.lineTo(x - dWidth * 0.42, dShoulderY);
    path.closeSubpath();
    return path;
}

// The piece's body: the darker edge all round, the face inset from it in grained wood with a soft
// light from the top left, and the thin outline.
void DrawBody(QPainter& painter, const SPieceLook& look)
{
    const double dScale = look.dWidth / 54.0;
    const double dBevel = 1.6 * dScale;
    const QPainterPath outer = PieceOutline(look.ptBottomCentre, look.dWidth, look.dHeight);
    const QPainterPath face = PieceOutline(look.ptBottomCentre - QPointF(0, dBevel * 0.8),
                                           look.dWidth - 2 * dBevel, look.dHeight - 2.2 * dBevel);

    painter.setPen(Qt::NoPen);
    painter.fillPath(outer, PIECE_EDGE);

    SWoodStyle style;
    style.colBase = PIECE_WOOD;
    style.dGrainDepth = 0.07;
    style.dLineSpacing = 5.5 * dScale;
    style.dScale = dScale;
    style.nSeed = look.nSeed;
    const QRectF rect = outer.boundingRect();
    const QImage wood = MakeWoodTexture(static_cast<int>(std::ceil(rect.width())) + 2,
                                        static_cast<int>(std::ceil(rect.height())) + 2, style);
    QBrush woodBrush(wood);
    woodBrush.setTransform(QTransform::fromTranslate(std::floor(rect.left()), std::floor(rect.top())));
    painter.fillPath(face, woodBrush);

    QLinearGradient light(rect.topLeft(), rect.bottomRight());
    light.setColorAt(0.0, QColor(255, 255, 240, 60));
    light.setColorAt(0.5, QColor(255, 255, 240, 0));
    light.setColorAt(1.0, QColor(90, 50, 10, 40));
    painter.fillPath(face, light);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(PIECE_OUTLINE, std::max(1.0, dScale * 0.7), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPath(outer);
}

// The character, its ink box centred on the face a little below the middle, sized by the piece.
void DrawKanji(QPainter& painter, const SPieceLook& look)
{
    QFont font = look.font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(look.dWidth * 0.68))));
    QPainterPath text;
    text.addText(0, 0, font, look.strKanji);
    const QRectF ink = text.boundingRect();
    if (ink.isEmpty())
        return;
    const double dMaxWidth = look.dWidth * 0.66;
    const double dMaxHeight = look.dHeight * 0.58;
    const double dFit = std::min({1.0, dMaxWidth / ink.width(), dMaxHeight / ink.height()});
    const QPointF ptCentre(look.ptBottomCentre.x(), look.ptBottomCentre.y() - look.dHeight * 0.44);

    QTransform transform;
    transform.translate(ptCentre.x(), ptCentre.y());
    transform.scale(dFit, dFit);
    transform.translate(-ink.center().x(), -ink.center().y());
    const QPainterPath placed = transform.map(text);
    painter.fillPath(placed, look.colInk);
    // A hair of stroke gives the thin strokes of the character the weight of carved lettering.
    painter.setPen(QPen(look.colInk, 0.7 * look.dWidth / 54.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(placed);
}

}  // namespace

void DrawPiece(QPainter& painter, const SPieceLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawBody(painter, look);
    DrawKanji(painter, look);
    painter.restore();
}
