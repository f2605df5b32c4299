// Colours are kept as the window system's COLORREF values, 0x00BBGGRR, as the data and the log give
// them; this is the one place where they become Qt colours.
#pragma once
#include <QColor>

#include "shared/info_window.h"

inline QColor ColorFromColorref(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}
