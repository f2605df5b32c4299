// One shogi piece: the five-sided wooden shape (pointed top, slanted shoulders, sides narrowing a
// little toward the top) with a light bevel, a thin dark outline and one character on its face.
#pragma once

#include <cstdint>

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

struct SPieceLook {
    QPointF ptBottomCentre;  // middle of the piece's lower edge
    double dWidth = 54;      // across the lower edge
    double dHeight = 60;     // from the lower edge to the point
    QString strKanji;
    QFont font;              // its family; the size follows the piece
    QColor colInk;
    uint32_t nSeed = 1;      // the wood's grain
};

void DrawPiece(QPainter& painter, const SPieceLook& look);
