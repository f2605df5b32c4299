// Finds the program's board view in a screenshot of the whole screen and checks what it shows: the
// view's background around the board, the wooden board with its black grid, pieces on the squares that
// hold them at the start of a game, and the record list with text in it.
#pragma once
#include <QImage>
#include <QPoint>
#include <string>

struct CScreenshotFindings {
    bool bViewFound = false;
    QPoint ptViewOrigin;       // the view's top-left corner in the screenshot
    bool bBackground = false;  // the view's own colour beside and above the board
    bool bBoardWood = false;   // the empty middle ranks show the board's wood
    bool bPieces = false;      // both kings stand on their squares
    bool bRecordList = false;  // a white list with dark text right of the board
    std::string strReport;     // one line per check, for the test's output

    bool AllPassed() const { return bViewFound && bBackground && bBoardWood && bPieces && bRecordList; }
};

CScreenshotFindings CheckScreenshot(const QImage& screenshot);
