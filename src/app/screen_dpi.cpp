/*
 * Keeps the primary screen's logical DPI in file-local values, rounded to whole numbers and filled
 * by the first getter call, and scales 96-DPI numbers by them.
 */
#include "app/screen_dpi.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "app/main_frame.h"

namespace {

bool s_bDpiFilled = false;
int s_nDpiX = 96;
int s_nDpiY = 96;

}  // namespace

void InitDpi()
{
    if (s_bDpiFilled)
        return;
    // Marked before reading, so a run without a screen keeps 96 and later calls never try again.
    s_bDpiFilled = true;
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        s_nDpiX = static_cast<int>(std::lround(pScreen->logicalDotsPerInchX()));
        s_nDpiY = static_cast<int>(std::lround(pScreen->logicalDotsPerInchY()));
    }
}

int GetDpiX()
{
    InitDpi();
    return s_nDpiX;
}

int GetDpiY()
{
    InitDpi();
    return s_nDpiY;
}

int ScaleDpiX(int n)
{
    return MulDiv(n, GetDpiX(), 96);
}

int ScaleDpiY(int n)
{
    return MulDiv(n, GetDpiY(), 96);
}

void SetDpiForTest(int nDpiX, int nDpiY)
{
    s_bDpiFilled = true;
    s_nDpiX = nDpiX;
    s_nDpiY = nDpiY;
}
