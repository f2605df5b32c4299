/*
 * Plots one stored evaluation per move as a dot on a graph whose vertical scale is fixed at ±5,000
 * around the middle line and whose horizontal axis grows in steps of 50 moves past 150. AddPoint
 * and SetData fill m_nEval and m_nCount and recompute m_nRange. paintEvent draws the graph through
 * GetX and GetY, which scale to the client size stored by resizeEvent. While the window is shown,
 * each move and resize writes its outer geometry into g_pSetting and saves it, and the start place
 * is read back from those settings.
 */
#include "app/dlg_eval_graph.h"

#include <algorithm>

#include <QMoveEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/colorref.h"
#include "app/main_frame.h"
#include "app/screen_dpi.h"
#include "app/window_placement.h"
#include "platform/ini_file.h"
#include "shared/setting.h"

CDlgEvalGraph* g_pDlgEvalGraph = nullptr;

namespace {

constexpr COLORREF BACKGROUND_COLOUR = 0xFFF0F0;
constexpr COLORREF GRID_COLOUR = 0xFF8C8C;
constexpr COLORREF ODD_DOT_COLOUR = 0xA02828;
constexpr COLORREF EVEN_DOT_COLOUR = 0x2828A0;
constexpr int VALUE_LIMIT = 5000;  // values beyond are drawn at the edge of the scale
constexpr int DOT_RADIUS = 3;

// Text whose cell starts at (x, y) top left, not on the baseline.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

}  // namespace

CDlgEvalGraph::CDlgEvalGraph() : CToolWindowDlg(QStringLiteral("評価値グラフ"))
{
    // 186 x 117 dialog units of the dialog font.
    resize(ScaleDpiX(279), ScaleDpiY(190));
}

bool CDlgEvalGraph::UpdateRange()
{
    // Up to 150 moves the axis spans 150; beyond that it spans the next multiple of 50 above the
    // count, so there is always room: 151 moves give 200, and exactly 200 give 250.
    const int nRange = m_nCount <= 150 ? 150 : m_nCount / 50 * 50 + 50;
    const bool bChanged = nRange != m_nRange;
    m_nRange = nRange;
    return bChanged;
}

int CDlgEvalGraph::GetX(int i) const
{
    // Leaves a 16-pixel margin on each side, with the product taken in 64 bits. With a client
    // width of 300 and range 150, move 75 lands at 75 * 268 / 150 + 16 = 150.
    return static_cast<int>(static_cast<long long>(i) * (m_nWidth - 32) / m_nRange + 16);
}

int CDlgEvalGraph::GetY(int v) const
{
    // Positive values go up from the middle. With a client height of 200, value 5000 gives 100 -
    // 88 = 12 and -5000 gives 188, leaving 12 pixels at the top and bottom.
    return static_cast<int>(m_nHeight / 2 - static_cast<long long>(v) * (m_nHeight - 24) / 10000);
}

void CDlgEvalGraph::AddPoint(int nValue, int nIndex)
{
    // The record never holds more entries than the array; a larger index has nowhere to go.
    if (nIndex < 0 || nIndex >= KIFU_MAX)
        return;
    // The count follows the index given, so adding an earlier index shortens the graph.
    m_nCount = nIndex + 1;
    m_nEval[nIndex] = nValue;
    const bool bRangeChanged = UpdateRange();
    if (!m_bShown)
        return;
    // A new range moves every dot, so the whole window repaints. Otherwise only the new dot's box
    // repaints, and index 0 or a zero value draws nothing, so nothing repaints.
    if (bRangeChanged)
        update();
    else if (nIndex > 0 && nValue != 0)
        update(DotRect(nIndex));
}

void CDlgEvalGraph::SetData(const int* pValues, int nCount)
{
    // A null array gives an empty graph. The count is clamped to the array's size before copying,
    // and the repaint is requested even while hidden, when paintEvent draws nothing.
    m_nCount = pValues == nullptr ? 0 : std::clamp(nCount, 0, KIFU_MAX);
    std::copy(pValues, pValues + m_nCount, m_nEval);
    UpdateRange();
    update();
}

void CDlgEvalGraph::ShowGraph()
{
    // Geometry changes made while hidden reach the window as it shows; they are not saved.
    show();
    // m_bShown stays 0 until show() returns; this is what keeps moveEvent and resizeEvent from
    // saving while the window shows.
    m_bShown = 1;
    update();
}

void CDlgEvalGraph::HideGraph()
{
    m_bShown = 0;
    hide();
}

void CDlgEvalGraph::MoveGraph(int x, int y)
{
    // Keeps the current outer size and moves only the top left corner, within the available area.
    PlaceWindow(this, KeepInArea(QRect(QPoint(x, y), frameGeometry().size()), AvailableArea()));
    update();
}

void CDlgEvalGraph::ResizeGraph(int nWidth, int nHeight)
{
    PlaceWindow(this, KeepInArea(QRect(frameGeometry().topLeft(), QSize(nWidth, nHeight)), AvailableArea()));
    update();
}

QRect CalcEvalGraphStartRect(const QRect& saved, bool bPlaceSaved, const QRect& area, const QRect& mainRect,
                             const QRect& spare)
{
    if (bPlaceSaved)
        return KeepInArea(saved, area);
    // Nothing saved yet: in the lower right corner of the screen, clear of the main window's menus at the
    // top, where that is beside the main window; over the record list where the main window leaves no
    // room, so that the board and the status bar stay in sight.
    const QSize size = KeepInArea(saved, area).size();
    const QRect corner(QPoint(area.x() + area.width() - size.width(), area.y() + area.height() - size.height()), size);
    if (spare.isValid() && corner.intersects(mainRect))
        return PlaceInSpare(spare, size, Qt::AlignRight | Qt::AlignBottom);
    return corner;
}

QRect CDlgEvalGraph::StartPlace(const std::string& strIniPath, const QRect& mainRect, const QRect& spare) const
{
    CIniFile ini;
    // The saved position counts only when the file loads and holds both position keys; the size
    // comes from the settings either way.
    const bool bPlaceSaved = ini.Load(strIniPath) && ini.Has("SETTING", "EVAL_GRAPH_POS_X") &&
                             ini.Has("SETTING", "EVAL_GRAPH_POS_Y");
    const QRect saved(g_pSetting->m_nEvalGraphPosX, g_pSetting->m_nEvalGraphPosY, g_pSetting->m_nEvalGraphPosW,
                      g_pSetting->m_nEvalGraphPosH);
    return CalcEvalGraphStartRect(saved, bPlaceSaved, AvailableArea(), mainRect, spare);
}

void CDlgEvalGraph::PlaceAtStart(const std::string& strIniPath, const QRect& mainRect, const QRect& spare)
{
    // Without settings the window stays where it was created.
    if (g_pSetting == nullptr)
        return;
    PlaceWindow(this, StartPlace(strIniPath, mainRect, spare));
}

void CDlgEvalGraph::OnCloseBox()
{
    HideGraph();
}

void CDlgEvalGraph::resizeEvent(QResizeEvent* pEvent)
{
    // Stores the client size, which GetX and GetY scale to; the settings get the frame size
    // instead, the same outer size that ResizeGraph takes.
    m_nWidth = pEvent->size().width();
    m_nHeight = pEvent->size().height();
    if (m_bShown && g_pSetting != nullptr) {
        g_pSetting->m_nEvalGraphPosW = frameGeometry().width();
        g_pSetting->m_nEvalGraphPosH = frameGeometry().height();
        g_pSetting->SaveEvalGraph();
    }
    update();
}

void CDlgEvalGraph::moveEvent(QMoveEvent* pEvent)
{
    (void)pEvent;
    if (m_bShown && g_pSetting != nullptr) {
        // Saves the frame's top left corner, the same outer position that MoveGraph takes.
        g_pSetting->m_nEvalGraphPosX = frameGeometry().x();
        g_pSetting->m_nEvalGraphPosY = frameGeometry().y();
        g_pSetting->SaveEvalGraph();
    }
}

void CDlgEvalGraph::paintEvent(QPaintEvent* pEvent)
{
    (void)pEvent;
    if (!m_bShown)
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.fillRect(rect(), ColorFromColorref(BACKGROUND_COLOUR));
    DrawGrid(painter);
    DrawAxesAndLabels(painter);
    // Starts at index 1, because index 0 is the start position and gets no dot.
    for (int i = 1; i < m_nCount; i++)
        DrawDot(painter, i);
}

void CDlgEvalGraph::DrawGrid(QPainter& painter) const
{
    painter.setPen(QPen(ColorFromColorref(GRID_COLOUR), 1, Qt::DotLine));
    const int xEnd = GetX(m_nRange);
    // Draws dotted lines every 1000 above and below the middle, five on each side, and every 10
    // moves up to the range.
    for (int v = 1000; v <= VALUE_LIMIT; v += 1000) {
        painter.drawLine(16, GetY(v), xEnd, GetY(v));
        painter.drawLine(16, GetY(-v), xEnd, GetY(-v));
    }
    for (int i = 10; i <= m_nRange; i += 10)
        painter.drawLine(GetX(i), GetY(VALUE_LIMIT), GetX(i), GetY(-VALUE_LIMIT));
}

void CDlgEvalGraph::DrawAxesAndLabels(QPainter& painter) const
{
    painter.setPen(QPen(Qt::black, 1));
    const int yMiddle = m_nHeight / 2;
    painter.drawLine(16, GetY(VALUE_LIMIT), 16, GetY(-VALUE_LIMIT));
    painter.drawLine(16, yMiddle, GetX(m_nRange), yMiddle);
    // Draws a tick and a number every 50 moves; the number is shifted 10 pixels left so it sits
    // roughly under its tick.
    for (int i = 50; i <= m_nRange; i += 50) {
        painter.drawLine(GetX(i), yMiddle, GetX(i), yMiddle + 8);
        DrawTextAt(painter, GetX(i) - 10, yMiddle + 10, QString::number(i));
    }
    // The labels at the top and bottom of the scale name the side that is ahead; m_bHandicap
    // switches them to the handicap sides' names.
    DrawTextAt(painter, 20, GetY(VALUE_LIMIT), m_bHandicap ? QStringLiteral("下手有利") : QStringLiteral("先手有利"));
    DrawTextAt(painter, 20, GetY(-VALUE_LIMIT) - 14,
               m_bHandicap ? QStringLiteral("上手有利") : QStringLiteral("後手有利"));
    DrawTextAt(painter, m_nWidth - 36, yMiddle - 16, QStringLiteral("手数"));
}

QRect CDlgEvalGraph::DotRect(int i) const
{
    const int x = GetX(i);
    const int y = GetY(std::clamp(m_nEval[i], -VALUE_LIMIT, VALUE_LIMIT));
    // Uses the same clamped position as DrawDot. The box is 9 pixels wide, from x - 4 to x + 4,
    // one pixel beyond the ellipse's box on each side.
    return QRect(x - DOT_RADIUS - 1, y - DOT_RADIUS - 1, 2 * DOT_RADIUS + 3, 2 * DOT_RADIUS + 3);
}

void CDlgEvalGraph::DrawDot(QPainter& painter, int i) const
{
    // An evaluation of exactly 0 counts as no value and gets no dot.
    if (m_nEval[i] == 0)
        return;
    // Odd and even moves get different colours, so consecutive moves alternate.
    const QColor colour = ColorFromColorref(i % 2 == 1 ? ODD_DOT_COLOUR : EVEN_DOT_COLOUR);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    const int x = GetX(i);
    const int y = GetY(std::clamp(m_nEval[i], -VALUE_LIMIT, VALUE_LIMIT));
    // The ellipse fills the cells from x - 3 to x + 2, as a box whose far corner is (x + 3, y + 3).
    painter.drawEllipse(QRect(x - DOT_RADIUS, y - DOT_RADIUS, 2 * DOT_RADIUS - 1, 2 * DOT_RADIUS - 1));
}
