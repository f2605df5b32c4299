// The toolbar's 16 x 15 button pictures on a transparent background: resume (green triangle),
// stop (red square) and the six record-navigation arrows.
#pragma once

#include <QImage>
#include <QString>

constexpr int TOOLBAR_ICON_WIDTH = 16;
constexpr int TOOLBAR_ICON_HEIGHT = 15;

// The names, also the file names without ".png": "resume", "stop", "first", "back10", "back1",
// "forward1", "forward10", "last".
extern const char* const TOOLBAR_ICON_NAMES[8];

// A null image for an unknown name.
QImage MakeToolbarIcon(const QString& strName);
