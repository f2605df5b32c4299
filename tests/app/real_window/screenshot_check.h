// Finds the program's board view in a screenshot of the whole screen and checks what it shows: the
// view's background around the board, the wooden board with its black grid, pieces on the squares that
// hold them at the start of a game, and the record list with text in it.
#pragma once
#include <QImage>
#include <QPoint>
#include <string>
#include <vector>

struct CScreenshotFindings {
    bool bViewFound = false;
    QPoint ptViewOrigin;       // the view's top-left corner in the screenshot
    bool bBackground = false;  // the view's own colour beside and above the board
    bool bBoardWood = false;   // the empty middle ranks show the board's wood
    bool bPieces = false;      // both kings stand on their squares
    bool bRecordList = false;  // a white list with dark text right of the board
    bool bCommentBox = false;  // the white comment box below the board shows on the screen (not in AllPassed)
    std::vector<int> squareMarks;  // per square asked for: the per cent of its inside that is not wood
    std::string strReport;         // one line per check, for the test's output

    bool AllPassed() const { return bViewFound && bBackground && bBoardWood && bPieces && bRecordList; }
};

// A board square as the notation names it: file 9 on the left, rank 1 at the top.
struct SBoardSquare {
    int nFile;
    int nRank;
};

// SQUARES are reported besides: how much of each is not wood, which tells a piece (its letter) from
// an empty square.
CScreenshotFindings CheckScreenshot(const QImage& screenshot, const std::vector<SBoardSquare>& squares = {});

// Where a window's own flat colour shows on the screen (a tool window's background): the bounding box
// of the largest connected patch of exactly that colour, when it fills at least half of the box; an
// empty rectangle when that patch has fewer than 400 pixels.
QRect FindColourArea(const QImage& screenshot, QRgb colour);
