#include "screenshot_check.h"

#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// The view's layout at 96 DPI, in view pixels.
constexpr int BOARD_X = 92;
constexpr int BOARD_Y = 20;
constexpr int SQUARE_W = 60;
constexpr int SQUARE_H = 64;
constexpr int BOARD_W = 9 * SQUARE_W;
constexpr int BOARD_H = 9 * SQUARE_H;
constexpr QRgb BACKGROUND = qRgb(255, 240, 200);  // COLORREF 0xC8F0FF
// Inside the record list, below the information panel.
constexpr QRect LIST_SAMPLE(750, 124, 120, 276);
// Inside the comment box below the board, under its first line.
constexpr QRect COMMENT_SAMPLE(10, 628, 300, 20);
// Places where the view paints nothing but its background: left of the top hand area, between it and
// the board, above the row numbers, above the bottom hand area and left of the information panel.
constexpr QPoint BACKGROUND_POINTS[] = {{3, 10}, {3, 300}, {88, 300}, {640, 10}, {700, 100}, {740, 60}};

class CPixels {
public:
    explicit CPixels(const QImage& image) : m_image(image.convertToFormat(QImage::Format_RGB32)) {}

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    // Outside the image counts as nothing: neither dark nor wood nor background.
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
    QRgb At(int x, int y) const { return reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]; }

    bool IsDark(int x, int y) const
    {
        if (!Inside(x, y))
            return false;
        const QRgb c = At(x, y);
        return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
    }
    bool IsBackground(int x, int y) const { return Inside(x, y) && IsNear(At(x, y), BACKGROUND, 3); }
    // The wood family: a warm brown or yellow, red over green over blue, and not the view's background.
    bool IsWood(int x, int y) const
    {
        if (!Inside(x, y))
            return false;
        const QRgb c = At(x, y);
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        return r >= 120 && r >= g && g >= b && r - b >= 40 && !IsNear(c, BACKGROUND, 12);
    }
    bool IsWhite(int x, int y) const
    {
        if (!Inside(x, y))
            return false;
        const QRgb c = At(x, y);
        return qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) >= 250;
    }

private:
    static bool IsNear(QRgb a, QRgb b, int nTolerance)
    {
        return std::abs(qRed(a) - qRed(b)) <= nTolerance && std::abs(qGreen(a) - qGreen(b)) <= nTolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= nTolerance;
    }

    QImage m_image;
};

// How many of the grid's line samples are dark with the board's top-left corner at (x, y): the middle
// of every vertical and every horizontal segment between two crossings, 180 in all.
int GridScore(const CPixels& pixels, int x, int y)
{
    int nDark = 0;
    for (int i = 0; i <= 9; i++) {
        for (int j = 0; j < 9; j++) {
            nDark += pixels.IsDark(x + SQUARE_W * i, y + SQUARE_H * j + SQUARE_H / 2);
            nDark += pixels.IsDark(x + SQUARE_W * j + SQUARE_W / 2, y + SQUARE_H * i);
        }
    }
    return nDark;
}

// The board's top-left corner: the best-scoring place among those with three dark outer corners.
bool FindBoard(const CPixels& pixels, QPoint& ptBoard)
{
    constexpr int MIN_SCORE = 144;  // 80% of the samples; pieces may hide some of the lines
    int nBest = MIN_SCORE - 1;
    for (int y = 0; y + BOARD_H < pixels.Height(); y++) {
        for (int x = 0; x + BOARD_W < pixels.Width(); x++) {
            const int nCorners = pixels.IsDark(x, y) + pixels.IsDark(x + BOARD_W, y) + pixels.IsDark(x, y + BOARD_H) +
                                 pixels.IsDark(x + BOARD_W, y + BOARD_H);
            if (nCorners < 3)
                continue;
            const int nScore = GridScore(pixels, x, y);
            if (nScore > nBest) {
                nBest = nScore;
                ptBoard = QPoint(x, y);
            }
        }
    }
    return nBest >= MIN_SCORE;
}

// How many pixels of a rectangle pass the test, and which share of it.
template <typename TTest>
int Count(const QRect& rect, TTest test)
{
    int nHits = 0;
    for (int y = rect.top(); y <= rect.bottom(); y++) {
        for (int x = rect.left(); x <= rect.right(); x++)
            nHits += test(x, y);
    }
    return nHits;
}
template <typename TTest>
double Fraction(const QRect& rect, TTest test)
{
    return static_cast<double>(Count(rect, test)) / (rect.width() * rect.height());
}

// A square's inside, clear of the grid lines and the star points on its corners.
template <typename TTest>
double SquareFraction(QPoint ptOrigin, int nColumn, int nRow, TTest test)
{
    const int x = ptOrigin.x() + BOARD_X + SQUARE_W * nColumn;
    const int y = ptOrigin.y() + BOARD_Y + SQUARE_H * nRow;
    return Fraction(QRect(x + 4, y + 4, SQUARE_W - 7, SQUARE_H - 7), test);
}

}  // namespace

CScreenshotFindings CheckScreenshot(const QImage& screenshot, const std::vector<SBoardSquare>& squares)
{
    CScreenshotFindings findings;
    std::ostringstream report;
    const CPixels pixels(screenshot);
    QPoint ptBoard;
    findings.bViewFound = FindBoard(pixels, ptBoard);
    if (!findings.bViewFound) {
        findings.strReport = "view: no board grid of 9 x 9 squares of 60 x 64 found\n";
        return findings;
    }
    const QPoint o = ptBoard - QPoint(BOARD_X, BOARD_Y);
    findings.ptViewOrigin = o;
    report << "view: board grid found, view at (" << o.x() << ", " << o.y() << ")\n";

    int nBackground = 0;
    for (const QPoint& pt : BACKGROUND_POINTS)
        nBackground += pixels.IsBackground(o.x() + pt.x(), o.y() + pt.y());
    findings.bBackground = nBackground == static_cast<int>(std::size(BACKGROUND_POINTS));
    report << "background: " << nBackground << " of " << std::size(BACKGROUND_POINTS) << " places RGB(255,240,200)\n";

    // Ranks four to six are empty at the start of every game, handicaps included.
    const auto isWood = [&](int x, int y) { return pixels.IsWood(x, y); };
    double dWood = 0;
    for (int nRow = 3; nRow <= 5; nRow++) {
        for (int nColumn = 0; nColumn < 9; nColumn++)
            dWood += SquareFraction(o, nColumn, nRow, isWood) / 27;
    }
    findings.bBoardWood = dWood >= 0.9;
    report << "board: " << static_cast<int>(dWood * 100) << "% wood on the empty ranks (90% needed)\n";

    // Both kings stand on the fifth file, on the first and the ninth rank.
    const auto isNotWood = [&](int x, int y) { return !pixels.IsWood(x, y); };
    const double dTopKing = SquareFraction(o, 4, 0, isNotWood);
    const double dBottomKing = SquareFraction(o, 4, 8, isNotWood);
    findings.bPieces = dTopKing >= 0.04 && dBottomKing >= 0.04;
    report << "pieces: " << static_cast<int>(dTopKing * 100) << "% and " << static_cast<int>(dBottomKing * 100)
           << "% not wood on the kings' squares (4% needed)\n";

    const QRect list(o + LIST_SAMPLE.topLeft(), LIST_SAMPLE.size());
    const double dWhite = Fraction(list, [&](int x, int y) { return pixels.IsWhite(x, y); });
    const int nTextPixels = Count(list, [&](int x, int y) { return pixels.IsDark(x, y); });
    findings.bRecordList = dWhite >= 0.7 && nTextPixels >= 20;
    report << "record list: " << static_cast<int>(dWhite * 100) << "% white, " << nTextPixels
           << " dark text pixels (70% and 20 needed)\n";

    const QRect comment(o + COMMENT_SAMPLE.topLeft(), COMMENT_SAMPLE.size());
    const double dCommentWhite = Fraction(comment, [&](int x, int y) { return pixels.IsWhite(x, y); });
    findings.bCommentBox = dCommentWhite >= 0.9;
    report << "comment box: " << static_cast<int>(dCommentWhite * 100) << "% white below the board (90% needed)\n";

    for (const SBoardSquare& square : squares) {
        const int nMarks = static_cast<int>(SquareFraction(o, 9 - square.nFile, square.nRank - 1, isNotWood) * 100);
        findings.squareMarks.push_back(nMarks);
        report << "square " << square.nFile << square.nRank << ": " << nMarks << "% not wood\n";
    }
    findings.strReport = report.str();
    return findings;
}

QRect FindColourArea(const QImage& screenshot, QRgb colour)
{
    // The largest 4-connected patch of the colour: other widgets may have a few pixels of it elsewhere.
    constexpr int MIN_PIXELS = 400;
    const QImage image = screenshot.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const auto hasColour = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    };
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    QRect best;
    long long nBest = 0;
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < h; y0++) {
        for (int x0 = 0; x0 < w; x0++) {
            if (seen[static_cast<size_t>(y0) * w + x0] || !hasColour(x0, y0))
                continue;
            long long nCount = 0;
            int nLeft = x0, nTop = y0, nRight = x0, nBottom = y0;
            seen[static_cast<size_t>(y0) * w + x0] = 1;
            stack.assign(1, QPoint(x0, y0));
            while (!stack.empty()) {
                const QPoint pt = stack.back();
                stack.pop_back();
                nCount++;
                nLeft = std::min(nLeft, pt.x());
                nRight = std::max(nRight, pt.x());
                nTop = std::min(nTop, pt.y());
                nBottom = std::max(nBottom, pt.y());
                for (const QPoint& step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = pt + step;
                    if (next.x() < 0 || next.y() < 0 || next.x() >= w || next.y() >= h)
                        continue;
                    char& rSeen = seen[static_cast<size_t>(next.y()) * w + next.x()];
                    if (!rSeen && hasColour(next.x(), next.y())) {
                        rSeen = 1;
                        stack.push_back(next);
                    }
                }
            }
            if (nCount > nBest) {
                nBest = nCount;
                best = QRect(QPoint(nLeft, nTop), QPoint(nRight, nBottom));
            }
        }
    }
    if (nBest < MIN_PIXELS || nBest * 2 < static_cast<long long>(best.width()) * best.height())
        return {};
    return best;
}
