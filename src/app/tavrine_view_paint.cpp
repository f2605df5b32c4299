// The view's paint: background, the composed board and hands, shadows, the marks, coordinates and side
// labels, the information panel, the lifted and dragged piece; and the status bar.
#include <array>
#include <cstdio>
#include <string>

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include "app/board_geometry.h"
#include "app/colorref.h"
#include "app/screen_dpi.h"
#include "app/tavrine_view.h"
#include "platform/textwidth.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

using namespace BoardGeometry;

namespace {

constexpr COLORREF BACKGROUND_COLOUR = 0xC8F0FF;
constexpr COLORREF SHADOW_COLOUR = 0x50788C;
constexpr COLORREF MARK_COLOUR = 0x3C50FF;
constexpr int INFO_LEFT = 746;
constexpr int INFO_TOP = 4;
// Vertical place of each information-panel line: INFO_TOP plus this offset scaled by ScaleDpiY,
// one entry for each of GetInfoLines' six lines in order.
constexpr int INFO_LINE_OFFSETS[6] = {4, 17, 32, 45, 62, 79};
// Indexed directly by the document's game status in GetInfoLines, which first checks that the
// status lies from 0 to GAME_STATUS_NO_GAME.
const char* const STATUS_WORDS[8] = {"<コンピュータ思考中>", "<COMポート待ち>", "<TCPポート待ち>", "<SIKOU.DLL待ち>",
                                     "<入力待ち>", "<入力待ち>", "<停止中>", "<対局終了>"};
// Indexed by column in PaintCoordinates; unreversed, column 0 at the left takes entry 8, the "９",
// and reversed the order runs the other way.
const char* const FILE_NUMBERS[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
const char* const ROW_NUMBERS[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};

QFont TextFont()
{
    return QFont(QStringLiteral("IPAGothic"), 10);
}

// Text whose cell's top-left corner is at (x, y), as the window system places it.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text)
{
    // QPainter places text by its baseline, so the font's ascent is added to make y the top of the
    // text cell.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// A mark on a square: on moves it there, off removes it only from that square.
void SwitchSquareMark(int& nMark, int nSquare, bool bOn)
{
    if (bOn)
        nMark = nSquare;
    else if (nMark == nSquare)
        nMark = -1;
}

// Minutes and seconds of the total and of the current period; nTotal 125 and nElapsed 7 give "
// 2:05 (00:07)". Totals of 1000 minutes or more widen the field rather than being cut.
std::string FormatTimes(int nTotal, int nElapsed)
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), "  %3d:%02d (%02d:%02d)", nTotal / 60, nTotal % 60, nElapsed / 60, nElapsed % 60);
    return sz;
}

// Record entry i is a closing entry (投了, 中断, a verdict...): it ends the record without handing the
// turn over, as the document's replay stops before it.
bool KeepsTheTurn(const CTavrineDoc& doc, int i)
{
    // An index outside the record counts as an ordinary move, so the caller then takes the mover
    // to be the side not to move.
    if (i < 0 || i >= doc.m_Kifu.m_nSize)
        return false;
    const CSST& sst = doc.m_Kifu[i];
    return !sst.IsMove() || sst.m_nStatus >= SST_RESIGN;
}

}  // namespace

bool CTavrineView::IsHandicapSides() const
{
    // A handicap start, or any other start position, names the sides 下手 and 上手 instead of 先手 and
    // 後手.
    return m_pDocument && (m_pDocument->m_nStartIdx > 0 || m_pDocument->m_nStartIdx == TEAI_OTHER);
}

int CTavrineView::LastMoveSquare() const
{
    // Without a document the index is -1, and the check below returns before the document is read.
    const int nIndex = m_pDocument ? m_pDocument->m_nCurrentMove - 1 : -1;
    if (nIndex < 0 || nIndex >= m_pDocument->m_Kifu.m_nSize)
        return -1;
    const CSST& sst = m_pDocument->m_Kifu[nIndex];
    // Only an entry with status SST_MOVE that ends on a board square is marked; closing entries
    // and every other status give -1.
    if (!sst.IsMove() || sst.m_nStatus != SST_MOVE || !IsBoardSquare(sst.m_nAfterPos))
        return -1;
    return sst.m_nAfterPos;
}

void CTavrineView::paintEvent(QPaintEvent* pEvent)
{
    (void)pEvent;
    QPainter painter(this);
    // The background is filled before the document check, so a view without a document still
    // clears to it.
    painter.fillRect(rect(), ColorFromColorref(BACKGROUND_COLOUR));
    if (!m_pDocument)
        return;
    // Everything below is drawn in layout pixels, scaled to the view's size.
    painter.scale(m_dScale, m_dScale);
    // Smoothing is turned on only when the scale differs from 1, where pixmaps would otherwise be
    // stretched unfiltered.
    if (m_dScale != 1.0)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CBoard liftedFromHand;
    ComposeIfChanged(ShownBoard(liftedFromHand));
    BlitBuffers(painter);
    // The order sets the layering: shadows over the blitted board, marks over the lifted piece,
    // then the text, and the dragged piece last so it lies above everything else.
    PaintShadows(painter);
    PaintLiftedPiece(painter);
    // The last-move mark is recomputed from the record at every paint, replacing whatever
    // DrawLastMoveMark last set.
    m_nMarkSquare = LastMoveSquare();
    PaintMarks(painter);
    painter.setFont(TextFont());
    painter.setPen(Qt::black);
    PaintCoordinates(painter);
    PaintSideLabels(painter);
    DrawInfo(painter);
    PaintDraggedPiece(painter);
}

void CTavrineView::PaintShadows(QPainter& painter) const
{
    const QColor shadow = ColorFromColorref(SHADOW_COLOUR);
    // Three-pixel strips along the board's right and lower edges, and along each hand area's right
    // and lower edges set 2 pixels in, make a drop shadow.
    painter.fillRect(QRect(633, 22, 3, 577), shadow);
    painter.fillRect(QRect(94, 597, 541, 3), shadow);
    for (const QPoint& pt : m_ptHand) {
        painter.fillRect(QRect(pt.x() + HAND_WIDTH, pt.y() + 2, 3, HAND_HEIGHT), shadow);
        painter.fillRect(QRect(pt.x() + 2, pt.y() + HAND_HEIGHT, HAND_WIDTH, 3), shadow);
    }
}

void CTavrineView::PaintMarks(QPainter& painter) const
{
    const bool bReverse = m_pDocument->m_bReverse != 0;
    if (m_nMarkSquare >= 0) {
        const QPoint corner = SquareTopLeft(m_nMarkSquare, bReverse) + QPoint(2, 2);
        QPolygon triangle;
        // A right triangle with 12-pixel legs in the square's top-left corner, 2 pixels in from
        // its edges.
        triangle << corner << corner + QPoint(0, 12) << corner + QPoint(12, 0);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(ColorFromColorref(MARK_COLOUR));
        painter.drawPolygon(triangle);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    if (m_nCursorSquare >= 0) {
        const QPoint corner = SquareTopLeft(m_nCursorSquare, bReverse);
        painter.drawRect(corner.x(), corner.y(), SQUARE_WIDTH, SQUARE_HEIGHT);
    }
    if (m_nHandCursorArea >= 0) {
        const QRect slot = HandSlotRect(m_nHandCursorArea, m_nHandCursorKind);
        // One pixel is taken off width and height because a one-pixel pen's rectangle covers one
        // pixel more than its size, so the outline stays inside the slot.
        painter.drawRect(slot.x(), slot.y(), slot.width() - 1, slot.height() - 1);
    }
}

void CTavrineView::PaintCoordinates(QPainter& painter) const
{
    const bool bReverse = m_pDocument->m_bReverse != 0;
    for (int i = 0; i < 9; i++) {
        // File numbers go 16 above the board near each column's middle and row numbers 5 right of
        // it; reversed, the files read 1 to 9 from the left and the rows 九 to 一 from the top.
        DrawTextAt(painter, BOARD_LEFT + SQUARE_WIDTH * i + 30 - 4, BOARD_TOP - 16,
                   Utf8(FILE_NUMBERS[bReverse ? i : 8 - i]));
        DrawTextAt(painter, BOARD_LEFT + BOARD_PIXEL_WIDTH + 5, BOARD_TOP + SQUARE_HEIGHT * i + 32 - 8,
                   Utf8(ROW_NUMBERS[bReverse ? 8 - i : i]));
    }
}

void CTavrineView::PaintSideLabels(QPainter& painter) const
{
    const bool bReverse = m_pDocument->m_bReverse != 0;
    const std::string first = IsHandicapSides() ? "下手" : "先手";
    const std::string second = IsHandicapSides() ? "上手" : "後手";
    // The bottom hand, m_ptHand[0], carries the bottom side's label: unreversed ▲ with the first
    // side, reversed △ with the second; the top label sits 452 below the top hand's corner.
    const std::string bottom = bReverse ? "△" + second : "▲" + first;
    const std::string top = bReverse ? "▼" + first : "▽" + second;
    DrawTextAt(painter, m_ptHand[0].x() + 20, m_ptHand[0].y() - ScaleDpiY(16), Utf8(bottom));
    DrawTextAt(painter, m_ptHand[1].x() + 20, m_ptHand[1].y() + 452, Utf8(top));
}

void CTavrineView::DrawInfo(QPainter& painter)
{
    if (!m_pDocument)
        return;
    // The panel runs from INFO_LEFT to 8 pixels short of the layout's right edge, and down to the
    // DPI-scaled 108, the height below which LayoutControls starts the list.
    const QRect panel(QPoint(INFO_LEFT, INFO_TOP), QPoint(LayoutWidth() - 8 - 1, ScaleDpiY(108) - 1));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(panel.adjusted(0, 0, -1, -1));
    painter.setFont(TextFont());
    painter.setPen(Qt::black);
    const std::array<std::string, 6> lines = GetInfoLines();
    for (int i = 0; i < 6; i++)
        DrawTextAt(painter, panel.left() + 3, INFO_TOP + ScaleDpiY(INFO_LINE_OFFSETS[i]), Utf8(lines[i]));
}

std::array<std::string, 6> CTavrineView::GetInfoLines()
{
    const CTavrineDoc& doc = *m_pDocument;
    const CBoard& board = doc.m_CurrentBoard;
    const int nSide = board.m_nSide & 1;
    int nTotal[2] = {doc.m_nTotalTime[0], doc.m_nTotalTime[1]};
    int nElapsed[2] = {0, 0};
    // While the game runs, and only in TCP states 0 or 10, the side to move's clock runs: its
    // elapsed seconds are shown and also added to its total.
    if (doc.m_nGameStatus <= GAME_STATUS_PICKED) {
        if (doc.m_nTcpState == 0 || doc.m_nTcpState == 10) {
            nElapsed[nSide] = m_pFlow->TurnClock().ElapsedSeconds();
            nTotal[nSide] += nElapsed[nSide];
        }
    } else if (doc.m_nCurrentMove >= 3 && doc.m_nCurrentMove <= KIFU_MAX) {
        // A stopped game shows the time of the last entry for the side that made it. A closing entry
        // (投了, 中断...) is the side to move's own and leaves the turn with it.
        const int p = doc.m_nCurrentMove;
        // With p = 5, entries 4 and 2 are two apart, so their time difference is what one side
        // spent; p ≥ 3 keeps p − 3 a valid index.
        const int nMover = KeepsTheTurn(doc, p - 1) ? nSide : nSide ^ 1;
        nElapsed[nMover] = doc.m_nTime[p - 1] - doc.m_nTime[p - 3];
    }

    const bool bHandicap = IsHandicapSides();
    const char* const szSideLabel[2] = {bHandicap ? "下手：" : "先手：", bHandicap ? "上手：" : "後手："};
    std::array<std::string, 6> lines;
    for (int s = 0; s < 2; s++) {
        std::string strName;
        doc.GetPlayerName(&strName, s);
        std::string strPrefix;
        if (doc.m_nPlayerKind[s] == PLAYER_TCP_SERVER)
            strPrefix = "TCP_S/";
        else if (doc.m_nPlayerKind[s] == PLAYER_TCP_CLIENT)
            strPrefix = "TCP_C/";
        // Names are cut to 26 width units, or to 20 when the six-character TCP prefix takes room,
        // so every name line stays within the same width.
        lines[2 * s] = szSideLabel[s] + strPrefix + CutToWidth(strName, strPrefix.empty() ? 26 : 20);
        lines[2 * s + 1] = FormatTimes(nTotal[s], nElapsed[s]);
    }
    char sz[32];
    std::snprintf(sz, sizeof(sz), "第%d手", board.m_nTesu + 1);
    const char* const szTurn[2] = {bHandicap ? " 下手番" : " 先手番", bHandicap ? " 上手番" : " 後手番"};
    lines[4] = std::string(sz) + szTurn[nSide];
    if (board.IsOute(nSide ^ 1))
        lines[4] += " [王手]";
    const int nStatus = doc.m_nGameStatus;
    // A status outside the word table leaves the line empty.
    lines[5] = nStatus >= 0 && nStatus <= GAME_STATUS_NO_GAME ? STATUS_WORDS[nStatus] : "";
    // Before a network game: what its start waits for.
    const CGameFlow::ENetStart netStart = m_pFlow ? m_pFlow->NetworkStartStage() : CGameFlow::ENetStart::NONE;
    if (netStart == CGameFlow::ENetStart::CONNECTING)
        lines[5] = "<接続中>";
    else if (netStart == CGameFlow::ENetStart::LISTENING)
        lines[5] = "<接続待ち>";
    return lines;
}

void CTavrineView::SetStatusBarText(int nPane, const QString& text)
{
    emit StatusBarTextChanged(nPane, text);
}

void CTavrineView::UpdateStatusText()
{
    // While a network game's start waits, pane 0 keeps what the start and the protocol say.
    const bool bNetStart = m_pFlow && m_pFlow->NetworkStartStage() != CGameFlow::ENetStart::NONE;
    // This is skipped while a network start waits, so m_nStatusShownFor keeps its older status;
    // command states are refreshed either way.
    if (m_pDocument && !bNetStart) {
        m_moveInput.UpdateStatusText();
        m_nStatusShownFor = m_pDocument->m_nGameStatus;
    }
    UpdateCommandStates();
}

void CTavrineView::DrawLastMoveMark(int nSquare, bool bOn)
{
    SwitchSquareMark(m_nMarkSquare, nSquare, bOn);
    update();
}

void CTavrineView::DrawCursor(int nSquare, bool bOn)
{
    SwitchSquareMark(m_nCursorSquare, nSquare, bOn);
    update();
}

void CTavrineView::MochigomaCursorDraw(int nSide, int nKind, bool bOn)
{
    OutputLog("MochigomaCursorDraw()\r\n", 0x808000, 9);
    // Turning on with a kind outside 1 to KIND_NUM − 1 leaves the hand cursor as it was, and the
    // view is still repainted in every case.
    if (bOn && nKind >= 1 && nKind < KIND_NUM) {
        // Area 1 is the hand drawn at the top and 0 the bottom one; PaintMarks hands this area to
        // HandSlotRect to find the slot.
        m_nHandCursorArea = IsShownAtTop(nSide) ? 1 : 0;
        m_nHandCursorKind = nKind;
    } else if (!bOn) {
        m_nHandCursorArea = -1;
    }
    update();
}
