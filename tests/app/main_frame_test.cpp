#include <gtest/gtest.h>

#include "app/main_frame.h"

TEST(MulDivTest, RoundsHalfAwayFromZero)
{
    struct Case {
        int n, nNumerator, nDenominator, nExpected;
    };
    const Case cases[] = {
        {300, 96, 96, 300}, {300, 144, 96, 450}, {64, 120, 96, 80}, {1, 3, 2, 2}, {-1, 3, 2, -2}, {5, 1, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.nNumerator, c.nDenominator), c.nExpected) << c.n << "*" << c.nNumerator << "/" << c.nDenominator;
}

TEST(CalcMainFrameRectTest, SizesFromDpiAndKeepsTheFrameOnTheScreen)
{
    struct Case {
        const char* pName;
        int nDpi;
        QSize maxSize;
        int nPosX, nPosY;
        QRect expected;
    };
    const Case cases[] = {
        {"96 DPI", 96, QSize(1600, 1000), 10, 20, QRect(10, 20, 1032, 780)},
        {"144 DPI", 144, QSize(1600, 1000), 0, 0, QRect(0, 0, 1182, 812)},
        {"small screen takes the whole area", 96, QSize(1000, 700), 40, 40, QRect(0, 0, 1000, 700)},
        {"negative position", 96, QSize(1600, 1000), -50, -7, QRect(0, 0, 1032, 780)},
        {"pulled back onto the screen", 96, QSize(1600, 1000), 900, 500, QRect(568, 220, 1032, 780)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcMainFrameRect(c.nDpi, c.nDpi, c.maxSize, c.nPosX, c.nPosY), c.expected) << c.pName;
}

TEST(CalcOutputWindowRectTest, RightOfTheMainWindowAtLeast200Wide)
{
    struct Case {
        const char* pName;
        QRect mainRect;
        QRect expected;
    };
    const QSize screen(1600, 1000);
    const Case cases[] = {
        {"fills the rest of the width", QRect(0, 0, 1032, 780), QRect(1032, 0, 560, 992)},
        {"main window moved right: pushed back left", QRect(300, 100, 1032, 780), QRect(1032, 0, 560, 992)},
        {"wide main window: 200 at the right edge", QRect(0, 0, 1500, 780), QRect(1392, 0, 200, 992)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcOutputWindowRect(screen, c.mainRect), c.expected) << c.pName;
}
