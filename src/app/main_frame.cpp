#include "app/main_frame.h"

#include <algorithm>
#include <cstdlib>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/about_dlg.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"

namespace {

constexpr int STATUS_PANE1_WIDTH = 220;
constexpr int OUTPUT_WINDOW_MIN_WIDTH = 200;
constexpr int SCREEN_EDGE_GAP = 8;
constexpr int TREE_VIEW_Y = 24;
constexpr int TREE_VIEW_HEIGHT_GAP = 32;

QSize MaximisedSize()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry().size() : QSize(1024, 768);
}

// A tool window's show command: hides the shown window, or shows it at the given place; the menu
// item's check mark follows. The window type has m_bVisible, Show, Hide, MoveToX and SetSize.
template <typename TWindow, typename TPlace>
void ToggleToolWindow(TWindow* pWindow, QAction* pAction, TPlace calcRect)
{
    if (!pWindow)
        return;
    if (pWindow->m_bVisible) {
        pWindow->Hide();
    } else {
        pWindow->Show();
        const QRect rect = calcRect();
        pWindow->MoveToX(rect.x());
        pWindow->SetSize(rect.width(), rect.height());
    }
    if (pAction)
        pAction->setChecked(pWindow->m_bVisible);
}

}  // namespace

int MulDiv(int n, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // Rounded half away from zero, as the window system does.
    const long long nProduct = static_cast<long long>(n) * nNumerator;
    const long long nDivisor = std::llabs(static_cast<long long>(nDenominator));
    const long long nQuotient = (std::llabs(nProduct) + nDivisor / 2) / nDivisor;
    return static_cast<int>((nProduct < 0) != (nDenominator < 0) ? -nQuotient : nQuotient);
}

QRect CalcMainFrameRect(int nDpiX, int nDpiY, QSize maxSize, int nPosX, int nPosY)
{
    // The board area is fixed in pixels; the record list beside it and the bars above scale.
    const int cx = std::min(MulDiv(300, nDpiX, 96) + 732, maxSize.width());
    const int cy = std::min(MulDiv(64, nDpiY, 96) + 716, maxSize.height());
    const int x = std::min(maxSize.width() - cx, std::max(nPosX, 0));
    const int y = std::min(maxSize.height() - cy, std::max(nPosY, 0));
    return QRect(x, y, cx, cy);
}

QRect CalcOutputWindowRect(QSize maxSize, const QRect& mainRect)
{
    const int nMainRight = mainRect.x() + mainRect.width();
    const int nWidth = std::max(maxSize.width() - mainRect.width() - SCREEN_EDGE_GAP, OUTPUT_WINDOW_MIN_WIDTH);
    int x = nMainRight;
    if (nMainRight + nWidth > maxSize.width())
        x = maxSize.width() - nWidth - SCREEN_EDGE_GAP;
    return QRect(x, 0, nWidth, maxSize.height() - SCREEN_EDGE_GAP);
}

QRect CalcTreeViewRect(QSize maxSize, const QRect& mainRect)
{
    return QRect(mainRect.x() + mainRect.width(), TREE_VIEW_Y, maxSize.width() - mainRect.width() - SCREEN_EDGE_GAP,
                 maxSize.height() - TREE_VIEW_HEIGHT_GAP);
}

CMainFrame::CMainFrame()
{
    // The title is the program's alone; a document name is never added to it.
    setWindowTitle(QStringLiteral("Tavrine"));
    CreateCentralArea();
    CreateMenus();
    CreateStatusBar();
    // The toolbar of record navigation and search control comes with the view's commands.

    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const int nDpiX = pScreen ? static_cast<int>(pScreen->logicalDotsPerInchX()) : 96;
    const int nDpiY = pScreen ? static_cast<int>(pScreen->logicalDotsPerInchY()) : 96;
    const QRect rect = CalcMainFrameRect(nDpiX, nDpiY, MaximisedSize(), g_pSetting ? g_pSetting->m_nPosX : 0,
                                         g_pSetting ? g_pSetting->m_nPosY : 0);
    resize(rect.size());
    move(rect.topLeft());
}

void CMainFrame::CreateMenus()
{
    // More menus of the board view come before these two; "Tavrine" stays the last entry.
    QMenu* pViewMenu = menuBar()->addMenu(QStringLiteral("表示"));
    m_pShowOutputWindowAction = pViewMenu->addAction(QStringLiteral("アウトプットウィンドウ表示"));
    m_pShowOutputWindowAction->setCheckable(true);
    m_pShowOutputWindowAction->setStatusTip(QStringLiteral("アウトプット表示"));
    connect(m_pShowOutputWindowAction, &QAction::triggered, this, [this] { OnShowOutputWindow(); });
    // The check mark follows the window, which its own close box can also hide.
    connect(pViewMenu, &QMenu::aboutToShow, this, [this] {
        m_pShowOutputWindowAction->setChecked(g_pInfoWindow && g_pInfoWindow->m_bVisible);
    });

    if (g_pSetting && g_pSetting->m_bDebug) {
        QMenu* pDebugMenu = menuBar()->addMenu(QStringLiteral("デバッグ"));
        m_pShowTreeViewAction = pDebugMenu->addAction(QStringLiteral("探索木表示"));
        m_pShowTreeViewAction->setCheckable(true);
        connect(m_pShowTreeViewAction, &QAction::triggered, this, [this] { OnShowTreeView(); });
        connect(pDebugMenu, &QMenu::aboutToShow, this, [this] {
            m_pShowTreeViewAction->setChecked(g_pDlgTreeView && g_pDlgTreeView->m_bVisible);
        });
    }

    QMenu* pAppMenu = menuBar()->addMenu(QStringLiteral("Tavrine"));
    // The two web-page commands of this menu come later.
    pAppMenu->addAction(QStringLiteral("バージョン情報(&A)..."), this, [this] { ShowAboutBox(this); });
}

void CMainFrame::CreateCentralArea()
{
    QWidget* pCentral = new QWidget(this);
    QVBoxLayout* pLayout = new QVBoxLayout(pCentral);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    // Plain text: the lines carry paths and system messages, never markup.
    m_pWarningBanner = new QLabel(pCentral);
    m_pWarningBanner->setTextFormat(Qt::PlainText);
    m_pWarningBanner->setWordWrap(true);
    m_pWarningBanner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pWarningBanner->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #fff1b8; color: #800000; border-bottom: 2px solid #d08000; padding: 8px; }"));
    m_pWarningBanner->hide();
    pLayout->addWidget(m_pWarningBanner);
    pLayout->addStretch(1);  // the board view takes this place
    setCentralWidget(pCentral);
}

void CMainFrame::ShowWarnings(const QStringList& lines)
{
    if (lines.isEmpty()) {
        m_pWarningBanner->clear();
        m_pWarningBanner->hide();
        return;
    }
    QStringList text{QStringLiteral("【警告】 起動時に読み込めなかったものがあります")};
    for (const QString& line : lines)
        text << QStringLiteral("・") + line;
    m_pWarningBanner->setText(text.join(QLatin1Char('\n')));
    m_pWarningBanner->show();
}

void CMainFrame::CreateStatusBar()
{
    m_pStatusPane[0] = new QLabel(this);
    m_pStatusPane[1] = new QLabel(this);
    m_pStatusPane[1]->setFixedWidth(STATUS_PANE1_WIDTH);
    statusBar()->addWidget(m_pStatusPane[0], 1);
    statusBar()->addPermanentWidget(m_pStatusPane[1]);
}

void CMainFrame::SetStatusText(int nPane, const QString& text)
{
    if (nPane == 0 || nPane == 1)
        m_pStatusPane[nPane]->setText(text);
}

void CMainFrame::SavePos()
{
    if (!g_pSetting)
        return;
    const QPoint pos = frameGeometry().topLeft();
    g_pSetting->m_nPosX = pos.x();
    g_pSetting->m_nPosY = pos.y();
    g_pSetting->SavePos();
}

void CMainFrame::OnShowOutputWindow()
{
    // Showing the output window also switches window output back on.
    ToggleToolWindow(g_pInfoWindow, m_pShowOutputWindowAction,
                     [this] { return CalcOutputWindowRect(MaximisedSize(), frameGeometry()); });
}

void CMainFrame::OnShowTreeView()
{
    ToggleToolWindow(g_pDlgTreeView, m_pShowTreeViewAction,
                     [this] { return CalcTreeViewRect(MaximisedSize(), frameGeometry()); });
}
