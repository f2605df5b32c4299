#include "app/window_placement.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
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

// Watches a placed window until the window manager has framed it, then sets its inside again for the
// real frame so that the outer rectangle stays as it was asked for.
class CFrameWatcher : public QObject {
public:
    CFrameWatcher(QWidget* pWindow, const QRect& outer) : QObject(pWindow), m_pWindow(pWindow), m_outer(outer)
    {
        setObjectName(QStringLiteral("frameWatcher"));
        pWindow->installEventFilter(this);
    }

    void Want(const QRect& outer) { m_outer = outer; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if (pWatched == m_pWindow && m_pWindow->isVisible() &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::WinIdChange))
            Check();
        return false;
    }

private:
    // A window placed while shown but not yet framed keeps its inside where the outer corner was meant
    // to be, so its title bar ends up above that place; both are set again once the frame is there.
    void Check()
    {
        const QMargins frame = MarginsOf(m_pWindow);
        if (frame.isNull())
            return;
        s_lastFrame = frame;
        if (m_pWindow->frameGeometry() != m_outer) {
            m_pWindow->resize(InnerRect(m_outer, frame).size());
            m_pWindow->move(m_outer.topLeft());
        }
        // The frame is known now: from here on the window is the person's to move and size.
        m_pWindow->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_pWindow;
    QRect m_outer;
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
