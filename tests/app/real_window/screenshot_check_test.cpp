#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include <QImage>
#include <QPainter>

#include "screenshot_check.h"

namespace {

constexpr QPoint VIEW_ORIGIN(37, 55);
const QColor BACKGROUND(255, 240, 200);
const QColor WOOD(235, 196, 138);

// A 1400 x 900 screen with a grey desktop and the view at VIEW_ORIGIN: background, the wooden board
// with its grid, a piece on each king's square and the record list with a few lines of "text".
QImage MakeScreen()
{
    QImage image(1400, 900, QImage::Format_RGB32);
    image.fill(QColor(90, 110, 130));
    QPainter painter(&image);
    painter.translate(VIEW_ORIGIN);
    painter.fillRect(0, 0, 1000, 700, BACKGROUND);
    painter.fillRect(92, 20, 541, 577, WOOD);
    painter.setPen(Qt::black);
    for (int i = 0; i <= 9; i++) {
        painter.drawLine(92 + 60 * i, 20, 92 + 60 * i, 596);
        painter.drawLine(92, 20 + 64 * i, 632, 20 + 64 * i);
    }
    for (const QPoint& square : {QPoint(4, 0), QPoint(4, 8)}) {
        const QRect cell(92 + 60 * square.x() + 8, 20 + 64 * square.y() + 6, 44, 52);
        painter.fillRect(cell, QColor(250, 215, 120));
        painter.fillRect(cell.adjusted(12, 10, -12, -10), Qt::black);  // the piece's letter
    }
    painter.fillRect(746, 114, 250, 480, Qt::white);
    for (int nLine = 0; nLine < 5; nLine++)
        painter.fillRect(760, 130 + 14 * nLine, 80, 2, Qt::black);
    return image;
}

}  // namespace

TEST(CheckScreenshotTest, FindsTheViewAndChecksWhatItShows)
{
    const CScreenshotFindings findings = CheckScreenshot(MakeScreen());
    EXPECT_TRUE(findings.AllPassed()) << findings.strReport;
    EXPECT_EQ(findings.ptViewOrigin, VIEW_ORIGIN);
}

// Each fault of the window fails its own check and no other.
TEST(CheckScreenshotTest, EachMissingPartFailsItsCheck)
{
    using Spoil = std::function<void(QPainter&)>;
    struct Case {
        const char* pName;
        Spoil spoil;
        bool CScreenshotFindings::*pFailing;
    };
    const Case cases[] = {
        {"background in another colour", [](QPainter& p) { p.fillRect(0, 0, 90, 700, QColor(240, 240, 240)); },
         &CScreenshotFindings::bBackground},
        {"grey board",
         [](QPainter& p) {
             for (int nRow = 3; nRow <= 5; nRow++) {
                 for (int nColumn = 0; nColumn < 9; nColumn++)
                     p.fillRect(92 + 60 * nColumn + 1, 20 + 64 * nRow + 1, 59, 63, QColor(160, 160, 160));
             }
         },
         &CScreenshotFindings::bBoardWood},
        {"no piece on the bottom king's square",
         [](QPainter& p) { p.fillRect(92 + 60 * 4 + 1, 20 + 64 * 8 + 1, 59, 63, WOOD); },
         &CScreenshotFindings::bPieces},
        {"empty record list", [](QPainter& p) { p.fillRect(746, 114, 250, 480, Qt::white); },
         &CScreenshotFindings::bRecordList},
        {"no record list", [](QPainter& p) { p.fillRect(746, 114, 250, 480, BACKGROUND); },
         &CScreenshotFindings::bRecordList},
    };
    for (const Case& c : cases) {
        QImage image = MakeScreen();
        {
            QPainter painter(&image);
            painter.translate(VIEW_ORIGIN);
            c.spoil(painter);
        }
        const CScreenshotFindings findings = CheckScreenshot(image);
        EXPECT_TRUE(findings.bViewFound) << c.pName << "\n" << findings.strReport;
        EXPECT_FALSE(findings.*c.pFailing) << c.pName << "\n" << findings.strReport;
        for (bool CScreenshotFindings::*pOther :
             {&CScreenshotFindings::bBackground, &CScreenshotFindings::bBoardWood, &CScreenshotFindings::bPieces,
              &CScreenshotFindings::bRecordList}) {
            if (pOther != c.pFailing) {
                EXPECT_TRUE(findings.*pOther) << c.pName << "\n" << findings.strReport;
            }
        }
    }
}

// A screen without the board (an empty desktop, a window without the view) is no view.
TEST(CheckScreenshotTest, NoBoardNoView)
{
    QImage desktop(1400, 900, QImage::Format_RGB32);
    desktop.fill(QColor(90, 110, 130));
    QImage withoutBoard = MakeScreen();
    {
        QPainter painter(&withoutBoard);
        painter.fillRect(QRect(VIEW_ORIGIN + QPoint(92, 20), QSize(541, 577)), BACKGROUND);
    }
    for (const QImage& image : {desktop, withoutBoard}) {
        const CScreenshotFindings findings = CheckScreenshot(image);
        EXPECT_FALSE(findings.bViewFound) << findings.strReport;
        EXPECT_FALSE(findings.AllPassed());
    }
}

// A square is named as the notation does, file 9 on the left: only the squares with a piece show marks.
TEST(CheckScreenshotTest, ReportsTheSquaresAskedFor)
{
    QImage image = MakeScreen();
    {
        QPainter painter(&image);
        painter.translate(VIEW_ORIGIN);
        painter.fillRect(92 + 20, 20 + 64 * 6 + 20, 20, 24, Qt::black);  // a letter on file 9, rank 7
    }
    struct Case {
        SBoardSquare square;
        bool bPiece;
    };
    const Case cases[] = {{{5, 1}, true}, {{5, 9}, true}, {{9, 7}, true}, {{1, 7}, false}, {{9, 3}, false},
                          {{5, 5}, false}};
    std::vector<SBoardSquare> squares;
    for (const Case& c : cases)
        squares.push_back(c.square);
    const CScreenshotFindings findings = CheckScreenshot(image, squares);
    ASSERT_EQ(findings.squareMarks.size(), std::size(cases)) << findings.strReport;
    for (std::size_t i = 0; i < std::size(cases); i++) {
        const SBoardSquare& square = cases[i].square;
        if (cases[i].bPiece)
            EXPECT_GE(findings.squareMarks[i], 4) << square.nFile << square.nRank << "\n" << findings.strReport;
        else
            EXPECT_EQ(findings.squareMarks[i], 0) << square.nFile << square.nRank << "\n" << findings.strReport;
    }
}

// A tool window's flat background is found by its colour, with the window's text on it and a smaller
// patch of the colour elsewhere; a colour that only a few scattered pixels have is no window.
TEST(CheckScreenshotTest, FindsAWindowByItsFlatColour)
{
    QImage image = MakeScreen();
    QPainter painter(&image);
    const QColor graph(240, 240, 255);
    painter.fillRect(1066, 688, 298, 75, graph);
    painter.setPen(Qt::black);
    painter.drawLine(1080, 720, 1300, 720);  // the graph's axis over its background
    painter.fillRect(10, 10, 30, 30, graph);  // a widget elsewhere with a patch of the same colour
    painter.fillRect(10, 100, 3, 3, QColor(220, 220, 220));
    painter.fillRect(1390, 890, 3, 3, QColor(220, 220, 220));
    painter.end();
    EXPECT_EQ(FindColourArea(image, graph.rgb()), QRect(1066, 688, 298, 75));
    EXPECT_TRUE(FindColourArea(image, qRgb(220, 220, 220)).isEmpty()) << "scattered";
    EXPECT_TRUE(FindColourArea(image, qRgb(1, 2, 3)).isEmpty());
}
