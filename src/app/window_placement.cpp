#include "app/window_placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// The frame the window manager gave the last window it framed.
QMargins s_lastFrame;

QMargins MarginsOf(const QWidget* pWindow)
{
    const QRect outer = pWindow->frameGeometry();
    const QRect inner = pWindow->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Watches a placed window until the window manager has framed it where it was asked to be. A window
// placed while shown but not yet framed keeps its inside where the outer corner was meant to be, so its
// title bar would end up above that place; a window placed before it was framed at all has the frame
// added to its size. The window manager answers requests a while after they were sent, and a window
// framed where its inside already stands gets no move event, so the watcher looks every tenth of a
// second, sets the window again while it is not in place, and goes once it has found it in place a few
// times running (or after five seconds); from then on the window is the person's to move.
class CFrameWatcher : public QObject {
public:
    CFrameWatcher(QWidget* pWindow, const QRect& outer) : QObject(pWindow), m_pWindow(pWindow), m_outer(outer)
    {
        setObjectName(QStringLiteral("frameWatcher"));
        m_poll.setInterval(POLL_MS);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

    void Want(const QRect& outer)
    {
        m_outer = outer;
        m_nPolls = 0;
        m_nInPlace = 0;
        m_poll.start();
    }

private:
    static constexpr int POLL_MS = 100;
    static constexpr int MAX_POLLS = 50;
    static constexpr int IN_PLACE_POLLS = 3;

    void Poll()
    {
        if (++m_nPolls >= MAX_POLLS) {
            Finish();
            return;
        }
        if (!m_pWindow->isVisible())
            return;
        const QMargins frame = MarginsOf(m_pWindow);
        if (frame.isNull())
            return;
        s_lastFrame = frame;
        if (m_pWindow->frameGeometry() == m_outer) {
            if (++m_nInPlace >= IN_PLACE_POLLS)
                Finish();
            return;
        }
        m_nInPlace = 0;
        m_pWindow->resize(InnerRect(m_outer, frame).size());
        m_pWindow->move(m_outer.topLeft());
    }

    // Gone: a later placement makes a new watcher.
    void Finish()
    {
        m_poll.stop();
        setObjectName(QString());
        deleteLater();
    }

    QWidget* m_pWindow;
    QRect m_outer;
    QTimer m_poll;
    int m_nPolls = 0;
    int m_nInPlace = 0;
};

}  // namespace

QRect AvailableArea()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect InnerRect(const QRect& outer, const QMargins& frame)
{
    const int nWidth = std::max(1, outer.width() - frame.left() - frame.right());
    const int nHeight = std::max(1, outer.height() - frame.top() - frame.bottom());
    return QRect(outer.x() + frame.left(), outer.y() + frame.top(), nWidth, nHeight);
}

QRect KeepInArea(const QRect& outer, const QRect& area)
{
    const int nWidth = std::min(outer.width(), area.width());
    const int nHeight = std::min(outer.height(), area.height());
    const int x = std::clamp(outer.x(), area.x(), area.x() + area.width() - nWidth);
    const int y = std::clamp(outer.y(), area.y(), area.y() + area.height() - nHeight);
    return QRect(x, y, nWidth, nHeight);
}

QMargins FrameMarginsOf(const QWidget* pWindow)
{
    if (pWindow && pWindow->isVisible()) {
        const QMargins frame = MarginsOf(pWindow);
        if (!frame.isNull()) {
            s_lastFrame = frame;
            return frame;
        }
    }
    return s_lastFrame;
}

void PlaceWindow(QWidget* pWindow, const QRect& outer)
{
    if (!pWindow)
        return;
    const QMargins frame = FrameMarginsOf(pWindow);
    pWindow->resize(InnerRect(outer, frame).size());
    pWindow->move(outer.topLeft());
    // A shown window with its own frame needs no watching; any other is set again once it is framed.
    if (pWindow->isVisible() && !MarginsOf(pWindow).isNull())
        return;
    if (auto* pWatcher = pWindow->findChild<CFrameWatcher*>(QStringLiteral("frameWatcher"), Qt::FindDirectChildrenOnly))
        pWatcher->Want(outer);
    else
        new CFrameWatcher(pWindow, outer);
}

void ResizeWindowOuter(QWidget* pWindow, int nWidth, int nHeight)
{
    if (pWindow)
        PlaceWindow(pWindow, QRect(pWindow->frameGeometry().topLeft(), QSize(nWidth, nHeight)));
}
