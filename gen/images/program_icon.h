// The program's icon: a large piece bearing 将 on a transparent 256 x 256 background.
#pragma once

#include <QFont>
#include <QImage>

constexpr int PROGRAM_ICON_SIZE = 256;

QImage MakeProgramIcon(const QFont& font);
