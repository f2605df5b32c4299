// check_screenshot SHOT.png: 0 when the screenshot shows the program's board view as it should look
// after start-up with a record; the findings go to the standard output either way.
#include <cstdio>

#include <QImage>

#include "screenshot_check.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_screenshot SHOT.png\n");
        return 2;
    }
    const QImage screenshot(QString::fromLocal8Bit(argv[1]));
    if (screenshot.isNull()) {
        std::fprintf(stderr, "cannot read the image %s\n", argv[1]);
        return 2;
    }
    const CScreenshotFindings findings = CheckScreenshot(screenshot);
    std::fputs(findings.strReport.c_str(), stdout);
    return findings.AllPassed() ? 0 : 1;
}
