// The view's first showing (wiring to the engine and the thinking library, the controls, the timer, a
// record named on the command line), its layout on resizing, the clock timer and the refresh after a
// record was loaded.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTimerEvent>

#include "app/board_geometry.h"
#include "app/chat_dlg.h"
#include "app/dlg_eval_graph.h"
#include "app/kifu_list.h"
#include "app/product.h"
#include "app/qt_message_receiver.h"
#include "app/screen_dpi.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "shared/tree_view.h"

namespace {

constexpr int TIMER_INTERVAL_MS = 500;
constexpr int LIST_LEFT = 746;       // 86 right of the bottom hand area's left edge
constexpr int BOARD_BOTTOM = 596;    // the board's lower edge

QString TitleText()
{
    return QStringLiteral("Tavrine Ver%1 (64bit版)").arg(QString::fromUtf8(TAVRINE_VERSION));
}

}  // namespace

void CTavrineView::OnInitialUpdate(const SViewSetup& setup)
{
    InitDpi();
    char sz[64];
    std::snprintf(sz, sizeof(sz), "dpi_x:%d dpi_y:%d\r\n", GetDpiX(), GetDpiY());
    OutputLog(sz, 0x000000, 0);

    m_pReceiver = std::make_unique<CQtMessageReceiver>(
        [this](UINT nMsg, WPARAM wParam, LPARAM lParam) { OnMessage(nMsg, wParam, lParam); });
    m_pSearchDoor = setup.pSearchDoor;
    if (m_pSearchDoor)
        m_pSearchDoor->SetReceiver(m_pReceiver.get());
    MakeFlow(m_pSearchDoor);
    // The chat window sends through the view's link.
    if (g_pDlgChat)
        g_pDlgChat->m_pTcp = &m_tcp;
    // The search-tree window's picks and unfoldings come to the view.
    if (g_pDlgTreeView)
        g_pDlgTreeView->m_hViewWnd = m_pReceiver.get();

    UpdateStatusText();
    window()->setWindowTitle(TitleText());
    setAcceptDrops(true);
    CreateControls();
    // The board takes the keys first: the window's record keys (Shift+arrows, Ctrl+V) reach the commands
    // until the person clicks into the comment box to write.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    m_nTimerId = startTimer(TIMER_INTERVAL_MS);

    if (!setup.strCommandLine.isEmpty()) {
        const std::string path = setup.strCommandLine.toStdString();
        OutputLog("コマンドラインオプション:[" + path + "]\r\n", 0x000000, 0);
        if (m_pDocument && m_pDocument->LoadKifFile(path.c_str()) == 1) {
            RefreshAfterLoad();
            return;
        }
    }
    // Without a record the list still shows its start line from the first display on.
    RebuildKifList();
    MarkRecordUnchanged();
}

void CTavrineView::CreateControls()
{
    m_fontControls = QFont(QStringLiteral("IPAGothic"), 9);
    m_editComment = new QPlainTextEdit(this);
    m_editComment->setObjectName(QStringLiteral("editComment"));
    m_editComment->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editComment->setFont(m_fontControls);
    m_listKifu = new QListWidget(this);
    m_listKifu->setObjectName(QStringLiteral("listKifu"));
    m_listKifu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listKifu->setFont(m_fontControls);
    WireKifuList();
    LayoutControls();
    m_editComment->show();
    m_listKifu->show();
}

int CTavrineView::LayoutWidth() const
{
    return static_cast<int>(width() / m_dScale);
}

// The list right of the board down to the board's lower edge, the comment box below the board over the
// whole width: their layout places scaled, each stretched to the view's edge.
void CTavrineView::LayoutControls()
{
    const int cx = width();
    const int cy = height();
    const int nPanelBottom = ScaleDpiY(108);
    const QRect list = BoardGeometry::ToClient(QRect(QPoint(LIST_LEFT, nPanelBottom + 6), QPoint(LIST_LEFT, BOARD_BOTTOM + 3)), m_dScale);
    if (m_listKifu)
        m_listKifu->setGeometry(list.left(), list.top(), std::max(0, cx - list.left() - 4), list.height());
    const int nCommentTop = BoardGeometry::ToClient(QRect(4, BOARD_BOTTOM + 10, 1, 1), m_dScale).top();
    if (m_editComment)
        m_editComment->setGeometry(4, nCommentTop, std::max(0, cx - 8), std::max(0, cy - nCommentTop - 4));
}

void CTavrineView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    m_dScale = BoardGeometry::ViewScale(size());
    LayoutControls();
}

void CTavrineView::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_nTimerId) {
        QWidget::timerEvent(pEvent);
        return;
    }
    // The running clocks, the search's progress and the network keep-alive; the toolbar's states also
    // follow what changes without a redraw, such as the TCP link's connection.
    if (m_pDocument)
        m_pFlow->OnTimer();
    UpdateCommandStates();
    const bool bToolRunning = m_toolWorker.IsRunning();
    if (m_bToolWasRunning && !bToolRunning)
        SetStatusText(1, std::string());
    m_bToolWasRunning = bToolRunning;
}

void CTavrineView::RedrawInfo()
{
    update(BoardGeometry::ToClient(QRect(QPoint(LIST_LEFT, 4), QPoint(LayoutWidth() - 8, ScaleDpiY(108))), m_dScale));
}

// The workers' messages go to the game flow, which acts on each only in the status that expects it.
void CTavrineView::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (!m_pDocument)
        return;
    if (nMsg == WM_SEARCH_FINISH)
        m_pFlow->OnSearchFinish(lParam);
    else if (nMsg == WM_SERIAL_RECEIVED)
        m_pFlow->OnSerialReceived(wParam, lParam);
    else if (nMsg == WM_TCP_RECEIVED)
        m_pFlow->OnTcpReceived(wParam, lParam);
    else if (nMsg == WM_TCP_CLOSED)
        m_pFlow->OnTcpClosed(wParam, lParam);
    else if (nMsg == WM_SIKOU_FINISH)
        m_pFlow->OnSikouFinish(lParam);
    else if (nMsg == WM_ANALYSIS_DLG_CLOSED)
        OnAnalysisDlgClosed();
    else if (nMsg == WM_TREE_SELECT)
        OnTreeSelect();
    else if (nMsg == WM_TREE_EXPAND)
        OnTreeExpand();
    else if (nMsg == WM_GA_DLG_CLOSED)
        OnGADlgClosed();
    else if (nMsg == WM_LEARN_DLG_CLOSED)
        OnLearnDlgClosed();
    else if (nMsg == WM_KIF_ANALYSIS)
        OnKifAnalysisRequest(wParam, lParam);
}

void CTavrineView::RebuildKifList()
{
    if (!m_pDocument || !m_listKifu)
        return;
    const std::vector<std::string> lines = BuildKifuList(*m_pDocument);
    m_listKifu->clear();
    for (const std::string& line : lines)
        m_listKifu->addItem(QString::fromStdString(line));
    m_listKifu->setCurrentRow(m_pDocument->m_nCurrentMove);
    if (g_pDlgEvalGraph)
        g_pDlgEvalGraph->m_bHandicap = IsHandicapSides() ? 1 : 0;
}
