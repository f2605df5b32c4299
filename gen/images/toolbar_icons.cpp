/*
 * Builds each toolbar picture by name on a transparent 16 x 15 canvas. MakeToolbarIcon maps each
 * known name to a drawing routine. The forward and last pictures are the backward ones mirrored
 * left to right, so only left-pointing arrows are ever drawn. An unknown name gives a null image.
 */
#include "toolbar_icons.h"

#include <QPainter>
#include <QPolygonF>

const char* const TOOLBAR_ICON_NAMES[8] = {"resume", "stop",     "first",     "back10",
                                           "back1",  "forward1", "forward10", "last"};

namespace {

const QColor ARROW_FILL(40, 56, 120);
const QColor ARROW_EDGE(16, 24, 64);

QImage EmptyIcon()
{
    QImage icon(TOOLBAR_ICON_WIDTH, TOOLBAR_ICON_HEIGHT, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    return icon;
}

// A triangle pointing left, its point at dTipX, 6 pixels wide and 10 high around the middle row;
// corners on pixel centres keep the straight edges sharp.
void DrawLeftArrow(QPainter& painter, double dTipX)
{
    // With tips at 1.5 and 7.5, back10's two arrows meet at x = 7.5 and together span 1.5 to 13.5.
    const QPolygonF triangle({QPointF(dTipX, 7.5), QPointF(dTipX + 6, 2.5), QPointF(dTipX + 6, 12.5)});
    painter.setPen(QPen(ARROW_EDGE, 1.0));
    painter.setBrush(ARROW_FILL);
    painter.drawPolygon(triangle);
}

void DrawBar(QPainter& painter, double dX)
{
    painter.setPen(QPen(ARROW_EDGE, 1.0));
    painter.setBrush(ARROW_FILL);
    painter.drawRect(QRectF(dX, 2.5, 1, 10));
}

// The backward glyphs; the forward ones are their mirror images.
QImage BackwardIcon(int nSteps, bool bToEnd)
{
    QImage icon = EmptyIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (bToEnd) {
        // The bar covers 3.5 to 4.5, and the arrow's tip starts one pixel to its right and reaches
        // to 11.5.
        DrawBar(painter, 3.5);
        DrawLeftArrow(painter, 5.5);
    } else if (nSteps == 1) {
        DrawLeftArrow(painter, 4.5);
    } else {
        DrawLeftArrow(painter, 1.5);
        DrawLeftArrow(painter, 7.5);
    }
    return icon;
}

QImage ResumeIcon()
{
    QImage icon = EmptyIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0, 90, 0), 1.0));
    painter.setBrush(QColor(24, 170, 40));
    painter.drawPolygon(QPolygonF({QPointF(4.5, 1.5), QPointF(12.5, 7.5), QPointF(4.5, 13.5)}));
    return icon;
}

QImage StopIcon()
{
    QImage icon = EmptyIcon();
    QPainter painter(&icon);
    painter.setPen(QPen(QColor(120, 0, 0), 1.0));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawRect(3, 3, 9, 9);
    return icon;
}

}  // namespace

QImage MakeToolbarIcon(const QString& strName)
{
    if (strName == "resume")
        return ResumeIcon();
    if (strName == "stop")
        return StopIcon();
    if (strName == "first")
        return BackwardIcon(0, true);
    if (strName == "back10")
        return BackwardIcon(10, false);
    if (strName == "back1")
        return BackwardIcon(1, false);
    if (strName == "forward1")
        return BackwardIcon(1, false).mirrored(true, false);
    if (strName == "forward10")
        return BackwardIcon(10, false).mirrored(true, false);
    if (strName == "last")
        return BackwardIcon(0, true).mirrored(true, false);
    return QImage();
}
