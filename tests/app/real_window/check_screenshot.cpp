// check_screenshot SHOT.png [SQUARE...]: 0 when the screenshot shows the program's board view as it
// should look after start-up with a record; the findings go to the standard output either way, with a
// line for each SQUARE asked for (two digits, file then rank: "76").
#include <cstdio>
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
    for (int i = 2; i < argc; i++) {
        const char* sz = argv[i];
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
    return findings.AllPassed() ? 0 : 1;
}
