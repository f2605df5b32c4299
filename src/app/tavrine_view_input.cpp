// The mouse on the board view: presses, releases, moves and the wheel go to the move input with the
// board square or hand slot under the point; the view answers the move input's questions with message
// boxes and draws the lifted piece (its square shown empty, or its hand count one less, with the white
// frame) and the piece under the mouse with its shadow, all as state painted by paintEvent.
#include <algorithm>

#include <QColor>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include "app/board_geometry.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"

using namespace BoardGeometry;

namespace {

constexpr QRgb KEY_COLOUR = qRgb(255, 0, 255);
constexpr int SHADOW_SHIFT = 4;

SInputPoint ToInputPoint(QPoint pt)
{
    return {pt.x(), pt.y()};
}

QPoint ToQPoint(SInputPoint pt)
{
    return {pt.x, pt.y};
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// ---- Mouse events.

SInputTarget CTavrineView::InputTargetAt(QPoint pt) const
{
    const int nSquare = SquareFromPoint(pt, m_pDocument && m_pDocument->m_bReverse);
    if (nSquare >= 0)
        return SInputTarget::Square(nSquare);
    const SHandSlot slot = HandSlotFromPoint(pt);
    if (slot.nArea >= 0)
        return SInputTarget::Hand(slot.nArea, slot.nKind);
    return {};
}

void CTavrineView::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_pDocument && pEvent->button() == Qt::LeftButton) {
        const QPoint pt = ToLayout(pEvent->position().toPoint(), m_dScale);
        m_moveInput.LeftButtonDown(InputTargetAt(pt), ToInputPoint(pt));
    }
}

void CTavrineView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!m_pDocument)
        return;
    const QPoint pt = ToLayout(pEvent->position().toPoint(), m_dScale);
    if (pEvent->button() == Qt::LeftButton)
        m_moveInput.LeftButtonUp(InputTargetAt(pt), ToInputPoint(pt));
    else if (pEvent->button() == Qt::RightButton)
        m_moveInput.RightButtonUp();
}

void CTavrineView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_pDocument)
        return;
    const QPoint pt = ToLayout(pEvent->position().toPoint(), m_dScale);
    if (!m_moveInput.MouseMove(ToInputPoint(pt)))
        return;
    m_ptDragSave = pt - m_ptPickOffset;
    m_bDragDrawn = 1;
    update();
}

void CTavrineView::wheelEvent(QWheelEvent* pEvent)
{
    const int nDelta = pEvent->angleDelta().y();
    if (m_pDocument && nDelta != 0)
        m_moveInput.Wheel(nDelta);
}

// ---- The host side of the move input.

void CTavrineView::ExecuteHumanMove(const CSST& sst)
{
    m_pFlow->ExecuteHumanMove(sst);
}

bool CTavrineView::AskPromotion()
{
    return AskQuestion("成りますか？");
}

bool CTavrineView::AskQuestion(const std::string& strText)
{
    return QMessageBox::question(this, QStringLiteral("Tavrine"), Utf8(strText),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CTavrineView::ShowRefusal(const std::string& strText)
{
    QMessageBox::information(this, QStringLiteral("Tavrine"), Utf8(strText));
}

void CTavrineView::SetStatusText(const std::string& strText)
{
    SetStatusBarText(0, Utf8(strText));
}

// A new pick sets where its piece is drawn: the pick point relative to the square or hand slot, so the
// piece first shows where it stood and then keeps that grip under the mouse. A refused destination
// (the same pick drawn again) puts the lifted piece back where it came from, still lifted.
void CTavrineView::RedrawInput()
{
    if (!m_moveInput.IsPicked()) {
        m_bDragDrawn = 0;
    } else {
        const bool bReverse = m_pDocument->m_bReverse != 0;
        const int nSquare = m_moveInput.GetPickSquare();
        const int nSide = m_pDocument->m_CurrentBoard.m_nSide & 1;
        const QPoint corner = nSquare >= 0 ? SquareTopLeft(nSquare, bReverse)
                                           : HandSlotRect(IsShownAtTop(nSide) ? 1 : 0, m_moveInput.GetPickMochigoma()).topLeft();
        if (m_nDrawnPickCount != m_moveInput.GetPickCount()) {
            m_nDrawnPickCount = m_moveInput.GetPickCount();
            m_ptPickOffset = ToQPoint(m_moveInput.GetPickPoint()) - corner;
        }
        m_ptDragSave = corner;
        m_bDragDrawn = 1;
    }
    update();
}

// The wheel: the cursor one move back or forward, the comment box kept.
void CTavrineView::GoToMove(int nWhere)
{
    m_pFlow->GoToMove(nWhere, 1);
}

// The move input has already asked before the moves after the cursor are dropped.
void CTavrineView::Resume()
{
    m_pFlow->OnResume();
}

std::string CTavrineView::GameEntryRefusal()
{
    return m_pFlow->GameEntryRefusal();
}

// The record is full: the game is closed as interrupted.
void CTavrineView::EndAtMoveLimit()
{
    m_pFlow->EndAtMoveLimit();
}

// ---- Drawing.

const CBoard& CTavrineView::ShownBoard(CBoard& copy) const
{
    const CBoard& board = m_pDocument->m_CurrentBoard;
    const int nKind = m_moveInput.GetPickMochigoma();
    if (!m_moveInput.IsPicked() || nKind < KIND_HI || nKind >= KIND_NUM)
        return board;
    const int nSide = board.m_nSide & 1;
    if (board.m_nMochigomaNum[nSide][nKind] == 0)
        return board;
    copy = board;
    copy.m_nMochigomaNum[nSide][nKind]--;
    return copy;
}

// The lifted piece's square shows the bare board picture inside its frame (the back buffer keeps the
// piece), or its hand slot is marked; either way a white frame.
void CTavrineView::PaintLiftedPiece(QPainter& painter) const
{
    if (!m_moveInput.IsPicked())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    const int nSquare = m_moveInput.GetPickSquare();
    if (nSquare >= 0) {
        const QPoint corner = SquareTopLeft(nSquare, m_pDocument->m_bReverse != 0);
        const QPoint inBoard = corner - QPoint(BOARD_LEFT, BOARD_TOP);
        m_dibBoard.DrawPart(&painter, corner + QPoint(1, 1), inBoard + QPoint(1, 1),
                            QSize(SQUARE_WIDTH - 1, SQUARE_HEIGHT - 1));
        painter.drawRect(corner.x(), corner.y(), SQUARE_WIDTH, SQUARE_HEIGHT);
        return;
    }
    const int nSide = m_pDocument->m_CurrentBoard.m_nSide & 1;
    const QRect slot = HandSlotRect(IsShownAtTop(nSide) ? 1 : 0, m_moveInput.GetPickMochigoma());
    painter.drawRect(slot.x(), slot.y(), slot.width() - 1, slot.height() - 1);
}

// The piece under the mouse: its shadow (the pixels below halved under its shape) 4 pixels right and
// down, then the piece with the sheet's magenta left out.
void CTavrineView::PaintDraggedPiece(QPainter& painter) const
{
    if (!m_bDragDrawn || !m_moveInput.IsPicked())
        return;
    const int nIndex = m_moveInput.GetPickedKomaIndex();
    if (nIndex < 0)
        return;
    const CKoma& koma = m_pDocument->m_CurrentBoard.m_Koma[nIndex];
    const int nCell = KomaCell(koma.m_nKind, koma.m_bNari, koma.m_nOwner, IsShownAtTop(koma.m_nOwner));
    QImage piece = m_dibKoma.ToImage(QRect(CellOrigin(nCell), QSize(SQUARE_WIDTH, SQUARE_HEIGHT)))
                       .convertToFormat(QImage::Format_ARGB32);
    if (piece.isNull())
        return;
    QImage shadow(piece.size(), QImage::Format_ARGB32);
    for (int y = 0; y < piece.height(); y++) {
        for (int x = 0; x < piece.width(); x++) {
            const bool bKey = (piece.pixel(x, y) & 0xFFFFFF) == (KEY_COLOUR & 0xFFFFFF);
            if (bKey)
                piece.setPixel(x, y, qRgba(0, 0, 0, 0));
            shadow.setPixel(x, y, bKey ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 128));
        }
    }
    painter.drawImage(m_ptDragSave + QPoint(SHADOW_SHIFT, SHADOW_SHIFT), shadow);
    painter.drawImage(m_ptDragSave, piece);
}
