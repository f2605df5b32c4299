/*
 * Builds the main window and the placement arithmetic around it. The constructor makes the central
 * area (a hidden warning banner over a stretch slot that SetBoardView fills), the menus, the
 * toolbar and the status bar, and then places the frame from the DPI and the saved position
 * through CalcMainFrameRect. Toolbar buttons carry their command id as action data, so
 * GetToolbarAction finds them and BindToolbarAction ties them to the view's commands. The output
 * and tree windows go beside the frame when the area has room, otherwise over the record list's
 * screen rectangle from ToolWindowSpare.
 */
#include "app/main_frame.h"

#include <algorithm>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/about_dlg.h"
#include "app/product.h"
#include "app/screen_dpi.h"
#include "app/window_placement.h"
#include "shared/setting.h"
#include "shared/tree_view.h"
#include "shared/utility.h"

namespace {

// Pane 1 keeps this fixed width; pane 0 stretches over the rest of the status bar.
constexpr int STATUS_PANE1_WIDTH = 220;
constexpr int OUTPUT_WINDOW_MIN_WIDTH = 200;
constexpr int SCREEN_EDGE_GAP = 8;
constexpr int TREE_VIEW_Y = 24;
constexpr int TREE_VIEW_HEIGHT_GAP = 32;

// The toolbar, left to right; an id of 0 is the separator. The pictures are 16 x 15 files of the data
// folder's "Icons"; the style's icon stands in for a missing one.
struct ToolbarButton {
    // Command id stored in the action's data; 0 marks a separator, whose other fields are unused.
    int nId;
    const char* szText;
    const char* szIconFile;
    QStyle::StandardPixmap fallback;
};
constexpr ToolbarButton TOOLBAR_BUTTONS[] = {
    {ID_RESUME, "再開", "resume.png", QStyle::SP_MediaPlay},
    {ID_STOP, "停止", "stop.png", QStyle::SP_MediaStop},
    {0, nullptr, nullptr, QStyle::SP_CustomBase},
    {ID_GO_FIRST, "初めに戻る", "first.png", QStyle::SP_MediaSkipBackward},
    {ID_BACK_10, "十手戻る", "back10.png", QStyle::SP_MediaSeekBackward},
    {ID_BACK_1, "一手戻る", "back1.png", QStyle::SP_ArrowLeft},
    {ID_FORWARD_1, "一手進む", "forward1.png", QStyle::SP_ArrowRight},
    {ID_FORWARD_10, "十手進む", "forward10.png", QStyle::SP_MediaSeekForward},
    {ID_GO_LAST, "最後に進む", "last.png", QStyle::SP_MediaSkipForward},
};
constexpr QSize TOOLBAR_ICON_SIZE(16, 15);

}  // namespace

int MulDiv(int n, int nNumerator, int nDenominator)
{
    // A zero denominator gives -1 instead of dividing.
    if (nDenominator == 0)
        return -1;
    // Rounded half away from zero, as the window system does.
    const long long nProduct = static_cast<long long>(n) * nNumerator;
    const long long nDivisor = std::llabs(static_cast<long long>(nDenominator));
    // The magnitude is rounded and the sign applied afterwards: MulDiv(5, 1, 2) gives (5 + 1) / 2
    // = 3, and MulDiv(-5, 1, 2) gives -3. The 64-bit product keeps n * nNumerator from overflowing
    // int.
    const long long nQuotient = (std::llabs(nProduct) + nDivisor / 2) / nDivisor;
    return static_cast<int>((nProduct < 0) != (nDenominator < 0) ? -nQuotient : nQuotient);
}

QRect CalcMainFrameRect(int nDpiX, int nDpiY, const QRect& area, int nPosX, int nPosY)
{
    // The record list beside the board and the bars above scale with the DPI; the view scales its
    // drawing to the room it gets.
    const int cx = MulDiv(300, nDpiX, 96) + 732;
    // At 96 DPI this is 1032 x 780 (300 + 732, 64 + 716); at 144 DPI, 450 + 732 = 1182 by 96 + 716
    // = 812.
    const int cy = MulDiv(64, nDpiY, 96) + 716;
    return KeepInArea(QRect(nPosX, nPosY, cx, cy), area);
}

namespace {

// Room right of the main window for a window at least nMinWidth wide, a gap left at the screen's edge.
bool RoomRightOf(const QRect& area, const QRect& mainRect, int nMinWidth)
{
    // The free width is the area's right edge minus the main window's right edge. With an area
    // 1920 wide and a main window from 0 to 1032, 888 is free, so 200 + 8 fits.
    return area.x() + area.width() - (mainRect.x() + mainRect.width()) >= nMinWidth + SCREEN_EDGE_GAP;
}

}  // namespace

QRect ToolWindowSpare(const QWidget* pMainWindow)
{
    // The record list is found by its object name; mapToGlobal turns its top-left into screen
    // coordinates, matching the area and frame rectangles.
    const QWidget* pList = pMainWindow ? pMainWindow->findChild<QWidget*>(QStringLiteral("listKifu")) : nullptr;
    if (!pList || !pList->isVisibleTo(pMainWindow) || pList->width() <= 0 || pList->height() <= 0)
        return {};
    return QRect(pList->mapToGlobal(QPoint(0, 0)), pList->size());
}

QRect PlaceInSpare(const QRect& spare, QSize wanted, Qt::Alignment corner)
{
    // A wanted size larger than the spare part is cut to it in each direction on its own.
    const QSize size = wanted.boundedTo(spare.size());
    const int x = (corner & Qt::AlignRight) ? spare.x() + spare.width() - size.width() : spare.x();
    const int y = (corner & Qt::AlignBottom) ? spare.y() + spare.height() - size.height() : spare.y();
    return QRect(QPoint(x, y), size);
}

QRect CalcOutputWindowRect(const QRect& area, const QRect& mainRect, const QRect& spare)
{
    // No room beside the main window: over the record list, whole.
    if (spare.isValid() && !RoomRightOf(area, mainRect, OUTPUT_WINDOW_MIN_WIDTH))
        return KeepInArea(spare, area);
    const int nAreaRight = area.x() + area.width();
    const int nMainRight = mainRect.x() + mainRect.width();
    // Example: area 1920 x 1040 at the origin and main window 1032 wide at x 0: width 1920 - 1032
    // - 8 = 880, x 1032, height 1040 - 0 - 8 = 1032.
    const int nWidth = std::max(area.width() - mainRect.width() - SCREEN_EDGE_GAP, OUTPUT_WINDOW_MIN_WIDTH);
    int x = nMainRight;
    // Only when the 200 minimum pushes the window past the area's right edge is it moved left,
    // overlapping the main window.
    if (nMainRight + nWidth > nAreaRight)
        x = nAreaRight - nWidth - SCREEN_EDGE_GAP;
    const int nMainTop = std::max(mainRect.y(), area.y());
    return KeepInArea(QRect(x, area.y(), nWidth, area.y() + area.height() - nMainTop - SCREEN_EDGE_GAP), area);
}

QRect CalcTreeViewRect(const QRect& area, const QRect& mainRect, const QRect& spare)
{
    // Same test as the output window: the tree view also falls back to the spare part when 200
    // plus the gap is not free to the right.
    if (spare.isValid() && !RoomRightOf(area, mainRect, OUTPUT_WINDOW_MIN_WIDTH))
        return KeepInArea(spare, area);
    return KeepInArea(QRect(mainRect.x() + mainRect.width(), area.y() + TREE_VIEW_Y,
                            area.width() - mainRect.width() - SCREEN_EDGE_GAP, area.height() - TREE_VIEW_HEIGHT_GAP),
                      area);
}

QIcon LoadIconOr(const std::string& strPath, QStyle::StandardPixmap fallback)
{
    const QString path = QString::fromStdString(strPath);
    if (QFileInfo(path).isFile()) {
        QIcon icon(path);
        // A file that exists but yields no sizes is not a readable picture, so the style's icon is
        // used instead.
        if (!icon.availableSizes().isEmpty())
            return icon;
    }
    return QApplication::style()->standardIcon(fallback);
}

CMainFrame::CMainFrame()
{
    // The title is the program's alone until the view names it; a document name is never added to it.
    setWindowTitle(QStringLiteral("Tavrine"));
    const QString iconPath = QString::fromStdString(GetDataPath("tavrine.png"));
    if (QFileInfo(iconPath).isFile())
        setWindowIcon(QIcon(iconPath));
    CreateCentralArea();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    // Without settings the saved position defaults to the area's top-left corner.
    const QRect area = AvailableArea();
    const QRect rect = CalcMainFrameRect(GetDpiX(), GetDpiY(), area, g_pSetting ? g_pSetting->m_nPosX : area.x(),
                                         g_pSetting ? g_pSetting->m_nPosY : area.y());
    PlaceWindow(this, rect);
}

void CMainFrame::CreateToolBar()
{
    // Movable and floatable, allowed on every side, docked at the top; the button text is its tool tip.
    m_pToolBar = new QToolBar(QStringLiteral("ツールバー"), this);
    m_pToolBar->setObjectName(QStringLiteral("MainToolBar"));
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setIconSize(TOOLBAR_ICON_SIZE);
    // Buttons are added in table order, so the toolbar's left-to-right order is the table's.
    for (const ToolbarButton& button : TOOLBAR_BUTTONS) {
        if (button.nId == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        const QIcon icon = LoadIconOr(GetDataPath(std::string("Icons/") + button.szIconFile), button.fallback);
        QAction* pAction = m_pToolBar->addAction(icon, QString::fromUtf8(button.szText));
        pAction->setData(button.nId);
        pAction->setToolTip(pAction->text());
        pAction->setStatusTip(pAction->text());
        // Every button starts disabled and is enabled only through BindToolbarAction copying its
        // command's state.
        pAction->setEnabled(false);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

QAction* CMainFrame::GetToolbarAction(int nCommandId) const
{
    for (QAction* pAction : m_pToolBar->actions()) {
        // Separators are skipped; any other action whose data does not match yields no result, so
        // unknown ids return null.
        if (!pAction->isSeparator() && pAction->data().toInt() == nCommandId)
            return pAction;
    }
    return nullptr;
}

void CMainFrame::BindToolbarAction(int nCommandId, QAction* pCommand)
{
    QAction* pButton = GetToolbarAction(nCommandId);
    if (!pButton || !pCommand)
        return;
    // The lambda runs in pCommand's context, so the forwarding connection ends when the command
    // object is destroyed.
    connect(pButton, &QAction::triggered, pCommand, [pCommand] { pCommand->trigger(); });
    connect(pCommand, &QAction::enabledChanged, pButton, &QAction::setEnabled);
    // The enabledChanged signal fires only on a change, so the command's current state is copied
    // once here.
    pButton->setEnabled(pCommand->isEnabled());
}

void CMainFrame::AddBoardViewMenu(QMenu* pMenu)
{
    if (!pMenu)
        return;
    // Passing the menu's own window flags keeps it a popup; setParent alone would reset its flags.
    pMenu->setParent(menuBar(), pMenu->windowFlags());
    // Each menu goes in front of the same fixed action, so successive calls keep their calling
    // order ahead of the frame's menus.
    menuBar()->insertMenu(m_pFirstOwnMenu, pMenu);
}

QAction* CMainFrame::GetWebPageAction(int nCommandId) const
{
    if (nCommandId == ID_HOME_PAGE)
        return m_pHomePageAction;
    if (nCommandId == ID_PRODUCT_PAGE)
        return m_pProductPageAction;
    return nullptr;
}

void CMainFrame::SetViewTitle(const QString& strTitle)
{
    setWindowTitle(strTitle);
}

void CMainFrame::SetBoardView(QWidget* pView)
{
    // Index 1, below the banner, holds the stretch or the view set before.
    if (QLayoutItem* pOld = m_pCentralLayout->takeAt(1)) {
        // The stretch item has no widget, so this delete is of null; a previous view is destroyed
        // along with its item.
        delete pOld->widget();
        delete pOld;
    }
    m_pBoardView = pView;
    if (pView)
        m_pCentralLayout->addWidget(pView, 1);
    else
        m_pCentralLayout->addStretch(1);
}

void CMainFrame::CreateMenus()
{
    // The board view's menus come before these; "Tavrine" stays the last entry.
    if (g_pSetting && g_pSetting->m_bDebug) {
        QMenu* pDebugMenu = menuBar()->addMenu(QStringLiteral("デバッグ"));
        // The first own menu is the debug menu when it exists, otherwise the Tavrine menu below;
        // board-view menus go before it.
        m_pFirstOwnMenu = pDebugMenu->menuAction();
        m_pDebugMenu = pDebugMenu;
        m_pShowTreeViewAction = pDebugMenu->addAction(QStringLiteral("探索木表示"));
        m_pShowTreeViewAction->setCheckable(true);
        connect(m_pShowTreeViewAction, &QAction::triggered, this, [this] { OnShowTreeView(); });
        // The check mark is refreshed on every opening because the tree window's visibility can
        // change without this action.
        connect(pDebugMenu, &QMenu::aboutToShow, this, [this] {
            m_pShowTreeViewAction->setChecked(g_pDlgTreeView && g_pDlgTreeView->m_bVisible);
        });
    }

    QMenu* pAppMenu = menuBar()->addMenu(QStringLiteral("Tavrine"));
    if (!m_pFirstOwnMenu)
        m_pFirstOwnMenu = pAppMenu->menuAction();
    pAppMenu->addAction(QStringLiteral("バージョン情報(&A)..."), this, [this] { ShowAboutBox(this); });
    // Fixed addresses of the product, never taken from outside.
    m_pHomePageAction =
        pAppMenu->addAction(QStringLiteral("LUMIVALE ホームページへ"), this, [] { OpenWebPage(TAVRINE_HOME_PAGE); });
    m_pHomePageAction->setData(ID_HOME_PAGE);
    m_pProductPageAction =
        pAppMenu->addAction(QStringLiteral("Tavrine最新版のページへ"), this, [] { OpenWebPage(TAVRINE_PRODUCT_PAGE); });
    m_pProductPageAction->setData(ID_PRODUCT_PAGE);
}

void CMainFrame::CreateCentralArea()
{
    QWidget* pCentral = new QWidget(this);
    m_pCentralLayout = new QVBoxLayout(pCentral);
    QVBoxLayout* pLayout = m_pCentralLayout;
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
    pLayout->addStretch(1);  // SetBoardView puts the view here
    setCentralWidget(pCentral);
}

void CMainFrame::ShowWarnings(const QStringList& lines)
{
    if (lines.isEmpty()) {
        m_pWarningBanner->clear();
        m_pWarningBanner->hide();
        return;
    }
    // A heading line comes first, then one bulleted line per warning, all joined with newlines.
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
    // Pane numbers other than 0 and 1 are ignored.
    if (nPane == 0 || nPane == 1)
        m_pStatusPane[nPane]->setText(text);
}

void CMainFrame::SavePos()
{
    if (!g_pSetting)
        return;
    // The outer frame's corner is stored, the same outer-rectangle kind that CalcMainFrameRect
    // receives as the saved position.
    const QPoint pos = frameGeometry().topLeft();
    g_pSetting->m_nPosX = pos.x();
    g_pSetting->m_nPosY = pos.y();
    g_pSetting->SavePos();
}

void CMainFrame::OnShowTreeView()
{
    // The rectangle is computed only when the window is being shown, from the frame's current
    // geometry and spare part.
    ToggleToolWindow(g_pDlgTreeView, m_pShowTreeViewAction,
                     [this] { return CalcTreeViewRect(AvailableArea(), frameGeometry(), ToolWindowSpare(this)); });
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // A guard that returns false ignores the event, so the window stays open and Closed is not
    // emitted.
    if (m_fnCanClose && !m_fnCanClose()) {
        pEvent->ignore();
        return;
    }
    QMainWindow::closeEvent(pEvent);
    // The base handler may leave the event ignored; Closed follows only an accepted close.
    if (pEvent->isAccepted())
        emit Closed();
}
