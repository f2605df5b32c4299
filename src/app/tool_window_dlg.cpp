#include "app/tool_window_dlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

CToolWindowDlg::CToolWindowDlg(const QString& strTitle) : QDialog(nullptr, Qt::Tool)
{
    setWindowTitle(strTitle);
    // The window never keeps the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CToolWindowDlg::~CToolWindowDlg() = default;

void CToolWindowDlg::PlaceAcrossScreen(int nHeight)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const int nWidth = pScreen ? pScreen->availableGeometry().width() : 800;
    setGeometry(0, 0, nWidth, nHeight);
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

void CToolWindowDlg::MoveOnUiThread(int x, int y)
{
    RunOnUiThread([this, x, y] { move(x, y); });
}

void CToolWindowDlg::ResizeOuterOnUiThread(int nWidth, int nHeight)
{
    RunOnUiThread([this, nWidth, nHeight] {
        const QSize frame = frameGeometry().size() - size();
        resize(std::max(1, nWidth - frame.width()), std::max(1, nHeight - frame.height()));
    });
}

void CToolWindowDlg::closeEvent(QCloseEvent* pEvent)
{
    OnCloseBox();
    pEvent->accept();
}
