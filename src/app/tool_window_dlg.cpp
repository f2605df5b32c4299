#include "app/tool_window_dlg.h"

#include <QCloseEvent>
#include <QThread>

#include "app/window_placement.h"

// A title bar with its close box and nothing else: the window manager's minimize would take the main
// window and all its tool windows away with it.
CToolWindowDlg::CToolWindowDlg(const QString& strTitle)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(strTitle);
    // The window never keeps the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CToolWindowDlg::~CToolWindowDlg() = default;

void CToolWindowDlg::PlaceAcrossScreen(int nHeight)
{
    const QRect area = AvailableArea();
    PlaceWindow(this, KeepInArea(QRect(area.topLeft(), QSize(area.width(), nHeight)), area));
}

void CToolWindowDlg::RunOnUiThread(std::function<void()> fn)
{
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CToolWindowDlg::ShowOnUiThread(bool bShow)
{
    RunOnUiThread([this, bShow] { setVisible(bShow); });
}

void CToolWindowDlg::MoveOnUiThread(int x, int nBelowAreaTop)
{
    RunOnUiThread([this, x, nBelowAreaTop] {
        PlaceWindow(this, QRect(QPoint(x, AvailableArea().y() + nBelowAreaTop), frameGeometry().size()));
    });
}

void CToolWindowDlg::MoveToOnUiThread(int x, int y)
{
    RunOnUiThread([this, x, y] { PlaceWindow(this, QRect(QPoint(x, y), frameGeometry().size())); });
}

void CToolWindowDlg::ResizeOuterOnUiThread(int nWidth, int nHeight)
{
    RunOnUiThread([this, nWidth, nHeight] { ResizeWindowOuter(this, nWidth, nHeight); });
}

void CToolWindowDlg::closeEvent(QCloseEvent* pEvent)
{
    OnCloseBox();
    pEvent->accept();
}
