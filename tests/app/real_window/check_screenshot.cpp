// check_screenshot SHOT.png [SQUARE...] [--area RRGGBB...]: 0 when the screenshot shows the program's
// board view as it should look after start-up with a record; the findings go to the standard output
// either way, with a line for each SQUARE asked for (two digits, file then rank: "76"), the screen's
// size, and for each colour after --area where a window of that flat colour shows ("area RRGGBB: x y w h",
// or "none").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QImage>

#include "screenshot_check.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_screenshot SHOT.png [SQUARE...]\n");
        return 2;
    }
    std::vector<SBoardSquare> squares;
    std::vector<QRgb> areas;
    bool bAreas = false;
    for (int i = 2; i < argc; i++) {
        const char* sz = argv[i];
        if (std::strcmp(sz, "--area") == 0) {
            bAreas = true;
            continue;
        }
        if (bAreas) {
            char* pEnd = nullptr;
            const unsigned long nColour = std::strtoul(sz, &pEnd, 16);
            if (std::strlen(sz) != 6 || *pEnd != '\0') {
                std::fprintf(stderr, "not a colour (RRGGBB): %s\n", sz);
                return 2;
            }
            areas.push_back(static_cast<QRgb>(nColour));
            continue;
        }
        if (std::strlen(sz) != 2 || sz[0] < '1' || sz[0] > '9' || sz[1] < '1' || sz[1] > '9') {
            std::fprintf(stderr, "not a square (file and rank, 11 to 99): %s\n", sz);
            return 2;
        }
        squares.push_back({sz[0] - '0', sz[1] - '0'});
    }
    const QImage screenshot(QString::fromLocal8Bit(argv[1]));
    if (screenshot.isNull()) {
        std::fprintf(stderr, "cannot read the image %s\n", argv[1]);
        return 2;
    }
    const CScreenshotFindings findings = CheckScreenshot(screenshot, squares);
    std::fputs(findings.strReport.c_str(), stdout);
    std::printf("screen: %d x %d\n", screenshot.width(), screenshot.height());
    for (const QRgb colour : areas) {
        const QRect area = FindColourArea(screenshot, colour);
        if (area.isEmpty())
            std::printf("area %06X: none\n", colour & 0xFFFFFFu);
        else
            std::printf("area %06X: %d %d %d %d\n", colour & 0xFFFFFFu, area.x(), area.y(), area.width(), area.height());
    }
    return findings.AllPassed() ? 0 : 1;
}
