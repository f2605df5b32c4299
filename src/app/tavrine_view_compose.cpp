// The board and hand pictures, composed in the work buffers from the board picture and the piece sheet
// whenever the position, the turn of the board or the images change, and copied to the screen as they
// are otherwise.
#include <algorithm>

#include <QFont>
#include <QPainter>
#include <QString>

#include "app/board_geometry.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"

using namespace BoardGeometry;

namespace {

// The star points at the grid crossings (3, 3), (6, 3), (3, 6), (6, 6).
void DrawStarPoints(QPainter& painter)
{
    // The black brush fills each star point as a dot of radius 3.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    for (int i = 1; i <= 2; i++)
        for (int j = 1; j <= 2; j++)
            painter.drawEllipse(QPoint(180 * i, 192 * j), 3, 3);
}

// Ten lines in each direction bound the nine squares; the last ones sit one pixel inside the
// board's pixel size, so they stay in the buffer.
void DrawGrid(QPainter& painter)
{
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i <= 9; i++) {
        painter.drawLine(SQUARE_WIDTH * i, 0, SQUARE_WIDTH * i, BOARD_PIXEL_HEIGHT - 1);
        painter.drawLine(0, SQUARE_HEIGHT * i, BOARD_PIXEL_WIDTH - 1, SQUARE_HEIGHT * i);
    }
}

}  // namespace

// Owner 0 is shown at the bottom and any other owner at the top, and a reversed view swaps them:
// owner 1 unreversed gives true, reversed gives false. A view without a document counts as
// unreversed.
bool CTavrineView::IsShownAtTop(int nOwner) const
{
    const bool bReverse = m_pDocument && m_pDocument->m_bReverse;
    return (nOwner != 0) != bReverse;
}

void CTavrineView::DrawBoard(const CBoard& board)
{
    // The board picture, grid and star points are painted first so that the pieces copied after
    // them lie on top.
    m_dibBoardBuf.Paint([this](QPainter& painter) {
        m_dibBoard.Draw(&painter);
        DrawGrid(painter);
        DrawStarPoints(painter);
    });
    for (int nRow = 0; nRow < 9; nRow++) {
        for (int nCol = 0; nCol < 9; nCol++) {
            const int nIndex = board.Board[SquareFromBoard(nCol, nRow)];
            // Only an index below KOMA_MAX names a piece; any other entry leaves the square as
            // drawn.
            if (nIndex < KOMA_MAX)
                DrawKoma(board.m_Koma[nIndex]);
        }
    }
}

void CTavrineView::DrawKoma(const CKoma& koma)
{
    int nCol = 0, nRow = 0;
    // A piece whose position is not a board square draws nothing here.
    if (!BoardFromSquare(koma.m_nPos, &nCol, &nRow))
        return;
    const bool bReverse = m_pDocument && m_pDocument->m_bReverse;
    const bool bTop = IsShownAtTop(koma.m_nOwner);
    // A reversed view turns both column and row; a piece shown at the bottom sits two pixels lower
    // in its square.
    const QPoint dest(SQUARE_WIDTH * TurnIndex(nCol, bReverse),
                      SQUARE_HEIGHT * TurnIndex(nRow, bReverse) + (bTop ? 0 : 2));
    const int nCell = KomaCell(koma.m_nKind, koma.m_bNari, koma.m_nOwner, bTop);
    // The bottom row's pieces reach one pixel below the buffer; the copy cuts them there.
    m_dibKoma.CopyTransparent(m_dibBoardBuf, dest, CellOrigin(nCell), QSize(SQUARE_WIDTH, SQUARE_HEIGHT));
}

void CTavrineView::DrawMochigoma(const CBoard& board, int nArea)
{
    CDib& dib = m_dibHand[nArea];
    dib.Paint([this](QPainter& painter) {
        m_dibBoard.Draw(&painter);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, HAND_WIDTH - 1, HAND_HEIGHT - 1);
    });
    // Area 1 always holds the hand of the player shown at the top: unreversed, IsShownAtTop(0) is
    // false, so area 1 gives side 1; reversed, it is true, so area 1 gives side 0.
    const int nSide = IsShownAtTop(0) == (nArea == 1) ? 0 : 1;
    bool bCounts = false;
    for (int nKind = 1; nKind < KIND_NUM; nKind++) {
        const int nCount = board.m_nMochigomaNum[nSide][nKind];
        if (nCount < 1)
            continue;
        m_dibKoma.CopyTransparent(dib, QPoint(0, HandSlotTop(nArea, nKind)), CellOrigin(HandCell(nKind, nArea)),
                                  QSize(SQUARE_WIDTH, SQUARE_HEIGHT));
        // A second paint pass is needed only when some kind is held more than once.
        bCounts = bCounts || nCount > 1;
    }
    if (!bCounts)
        return;
    dib.Paint([&](QPainter& painter) {
        for (int nKind = 1; nKind < KIND_NUM; nKind++) {
            const int nCount = board.m_nMochigomaNum[nSide][nKind];
            if (nCount > 1)
                DrawMochigomaCount(painter, nCount < 10 ? 60 : 56, HandSlotTop(nArea, nKind) + 16, nCount);
        }
    });
}

void CTavrineView::DrawMochigomaCount(QPainter& painter, int x, int y, int nCount)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(24);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    const QString text = QString::number(nCount);
    // The ascent turns y, the text's top, into the baseline drawText expects.
    const int nBaseline = y + painter.fontMetrics().ascent();
    painter.setPen(Qt::white);
    // Four white copies one pixel off in each direction outline the black digits drawn last,
    // keeping them readable over any piece.
    painter.drawText(x - 1, nBaseline, text);
    painter.drawText(x + 1, nBaseline, text);
    painter.drawText(x, nBaseline - 1, text);
    painter.drawText(x, nBaseline + 1, text);
    painter.setPen(Qt::black);
    painter.drawText(x, nBaseline, text);
}

void CTavrineView::BlitBuffers(QPainter& painter) const
{
    m_dibBoardBuf.DrawPart(&painter, m_ptBoard, QPoint(0, 0), QSize(m_nBoardWidth + 1, m_nBoardHeight + 1));
    for (int nArea = 0; nArea < 2; nArea++)
        m_dibHand[nArea].DrawPart(&painter, m_ptHand[nArea], QPoint(0, 0), QSize(HAND_WIDTH, HAND_HEIGHT));
}

void CTavrineView::ComposeIfChanged(const CBoard& board)
{
    SComposeKey key;
    std::copy(std::begin(board.BoardInfo), std::end(board.BoardInfo), key.boardInfo.begin());
    for (int nSide = 0; nSide < 2; nSide++)
        std::copy(std::begin(board.m_nMochigomaNum[nSide]), std::end(board.m_nMochigomaNum[nSide]),
                  key.hands.begin() + nSide * KIND_NUM);
    key.bReverse = m_pDocument && m_pDocument->m_bReverse ? 1 : 0;
    key.nImageGeneration = m_nImageGeneration;
    // An unchanged position, orientation and image set leave the buffers as they are, so repaints
    // just copy them.
    if (key == m_composed)
        return;
    DrawBoard(board);
    DrawMochigoma(board, 0);
    DrawMochigoma(board, 1);
    // The key is stored only after the board and both hands are redrawn.
    m_composed = key;
}
