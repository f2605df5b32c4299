// The main window: sized and placed from the screen's DPI and the saved position, with the menu
// bar, the toolbar of search control and record navigation, a warning banner at the top that stays
// hidden until there is something to warn of, the board view below it and a two-pane status bar.
#pragma once
#include <functional>
#include <string>

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QStyle>

#include "app/command_ids.h"

class QCloseEvent;
class QLabel;
class QMenu;
class QToolBar;
class QVBoxLayout;

// Command ids of the "Tavrine" menu's web-page commands.
enum { ID_HOME_PAGE = 32837, ID_PRODUCT_PAGE = 32838 };

// MulDiv of the window system: n * nNumerator / nDenominator, rounded to the nearest.
int MulDiv(int n, int nNumerator, int nDenominator);

// The frame's outer rectangle for the screen DPI, the screen's available area (where a maximised
// window goes) and the saved POS_X/POS_Y: as large as the layout needs, cut to the area, pulled back
// into it.
QRect CalcMainFrameRect(int nDpiX, int nDpiY, const QRect& area, int nPosX, int nPosY);

// The part of the main window a tool window may cover where the screen has no room beside the main
// window: the record list, on the screen (the board, the clocks, the comment box and the status bar stay
// in sight). Empty without a shown record list.
QRect ToolWindowSpare(const QWidget* pMainWindow);
// A window of the wanted size, cut to the spare part, in the spare part's given corner.
QRect PlaceInSpare(const QRect& spare, QSize wanted, Qt::Alignment corner);

// Where "アウトプットウィンドウ表示" puts the output window (outer rectangles): right of the main
// window, at least 200 wide, at the top of the area, down to 8 above the area's bottom less the main
// window's distance from the area's top; kept inside the area. Without 200 beside the main window,
// over the spare part when there is one.
QRect CalcOutputWindowRect(const QRect& area, const QRect& mainRect, const QRect& spare = QRect());

// Where "探索木表示" puts the search-tree window: at the main window's right edge (outer rectangle),
// 24 below the area's top, over the rest of the area's width less 8 and its height less 32; kept
// inside the area. Without 200 beside the main window, over the spare part when there is one.
QRect CalcTreeViewRect(const QRect& area, const QRect& mainRect, const QRect& spare = QRect());

// A tool window's show command: hides the shown window, or shows it at the given place; the menu
// item's check mark follows. The window type has m_bVisible, Show, Hide, MoveTo and SetSize.
class QWidget;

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
        pWindow->MoveTo(rect.x(), rect.y());
        pWindow->SetSize(rect.width(), rect.height());
    }
    if (pAction)
        pAction->setChecked(pWindow->m_bVisible);
}

// The picture of the file at strPath, or the style's standard icon when the file gives none.
QIcon LoadIconOr(const std::string& strPath, QStyle::StandardPixmap fallback);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Reads POS_X and POS_Y of g_pSetting (0, 0 without settings).
    CMainFrame();

    // Puts the board view into the central area below the warning banner, where it takes all the
    // height left; the frame becomes its parent. A second call replaces the first view.
    void SetBoardView(QWidget* pView);
    QWidget* GetBoardView() const { return m_pBoardView; }

    // The window title is the view's alone: no document name is ever added to it.
    void SetViewTitle(const QString& strTitle);

    // The toolbar button of a command id (ID_RESUME ... ID_GO_LAST), null for other ids. The buttons
    // start disabled: whoever connects a command's handler enables its button.
    QAction* GetToolbarAction(int nCommandId) const;
    // The toolbar button of the id runs the view's command and follows its enabled state.
    void BindToolbarAction(int nCommandId, QAction* pCommand);
    // A menu of the board view, placed after the view's earlier menus and before the frame's own
    // ("デバッグ", "Tavrine"); the frame takes it over.
    void AddBoardViewMenu(QMenu* pMenu);
    QToolBar* GetToolBar() const { return m_pToolBar; }
    // The web-page command of ID_HOME_PAGE or ID_PRODUCT_PAGE, null for other ids.
    QAction* GetWebPageAction(int nCommandId) const;

    // Text of status pane 0 (game status) or 1 (engine progress).
    void SetStatusText(int nPane, const QString& text);

    // Shows the lines in the warning banner at the top of the window (what the program lacks to play
    // well: its data, its settings), whatever the output level; no lines hide it. It blocks nothing.
    void ShowWarnings(const QStringList& lines);
    QLabel* GetWarningBanner() const { return m_pWarningBanner; }

    // Stores the window's top-left corner as POS_X/POS_Y and writes them (program exit).
    void SavePos();
    // Asked before the window closes; false keeps it open (work not saved that the person keeps).
    void SetCloseGuard(std::function<bool()> fnCanClose) { m_fnCanClose = std::move(fnCanClose); }

    // The debug menu command "探索木表示": hides the shown search-tree window, or shows it and places
    // it at this window's right edge. The menu is there only with the DEBUG setting on.
    void OnShowTreeView();

    QAction* GetShowTreeViewAction() const { return m_pShowTreeViewAction; }
    // The "デバッグ" menu, null without the DEBUG setting; the board view adds its debug commands to it.
    QMenu* GetDebugMenu() const { return m_pDebugMenu; }

signals:
    // The window has accepted its close (the close guard let it go): the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateCentralArea();

    QLabel* m_pStatusPane[2] = {nullptr, nullptr};
    QToolBar* m_pToolBar = nullptr;
    QVBoxLayout* m_pCentralLayout = nullptr;
    QLabel* m_pWarningBanner = nullptr;
    QWidget* m_pBoardView = nullptr;
    QAction* m_pFirstOwnMenu = nullptr;  // the board view's menus go before this one
    QAction* m_pHomePageAction = nullptr;
    QAction* m_pProductPageAction = nullptr;
    QAction* m_pShowTreeViewAction = nullptr;
    QMenu* m_pDebugMenu = nullptr;
    std::function<bool()> m_fnCanClose;
};
