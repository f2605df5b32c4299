#include "app/window_placement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// The frame the window manager gave the last window it framed.
QMargins s_lastFrame;

// Set on a window the program has placed, and on a dialog once it was first shown.
const char* const PLACED_PROPERTY = "tavrinePlaced";
const char* const SHOWN_PROPERTY = "tavrineShown";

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
// second, sets the window again while it stands where framing leaves it, and goes once it has found it
// in place a few times running (or five seconds after it was framed). A busy machine's window manager
// frames a window late: the watcher waits for the frame up to two minutes (with no window manager there
// is none). A window anywhere else, or of another size, was moved or sized by the person: the watcher
// goes at once and leaves it there.
class CFrameWatcher : public QObject {
public:
    CFrameWatcher(QWidget* pWindow, const QRect& outer, const QMargins& assumed)
        : QObject(pWindow), m_pWindow(pWindow), m_outer(outer), m_assumed(assumed),
          m_insideSet(InnerRect(outer, assumed).size())
    {
        setObjectName(QStringLiteral("frameWatcher"));
        m_poll.setInterval(POLL_MS);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

    void Want(const QRect& outer, const QMargins& assumed)
    {
        m_earlier.push_back({m_outer, m_assumed, m_insideSet});
        m_outer = outer;
        m_assumed = assumed;
        m_insideSet = InnerRect(outer, assumed).size();
        m_nPolls = 0;
        m_nFramedAt = -1;
        m_nInPlace = 0;
        m_poll.start();
    }

private:
    static constexpr int POLL_MS = 100;
    static constexpr int MAX_POLLS = 50;            // once framed
    static constexpr int MAX_UNFRAMED_POLLS = 1200;  // waiting for the frame
    static constexpr int IN_PLACE_POLLS = 3;

    void Poll()
    {
        ++m_nPolls;
        if (m_nFramedAt < 0 ? m_nPolls >= MAX_UNFRAMED_POLLS : m_nPolls - m_nFramedAt >= MAX_POLLS) {
            Finish();
            return;
        }
        if (!m_pWindow->isVisible())
            return;
        const QMargins frame = MarginsOf(m_pWindow);
        if (frame.isNull())
            return;
        if (m_nFramedAt < 0)
            m_nFramedAt = m_nPolls;
        s_lastFrame = frame;
        if (m_pWindow->frameGeometry() == m_outer) {
            if (++m_nInPlace >= IN_PLACE_POLLS)
                Finish();
            return;
        }
        if (!LeftByFraming(frame, {m_outer, m_assumed, m_insideSet})) {
            // A busy window system may still report a place or size the program asked for before:
            // not the person's hand, the window is set again.
            const bool bEarlier = std::any_of(m_earlier.begin(), m_earlier.end(),
                                              [&](const SPlace& place) { return LeftByFraming(frame, place); });
            if (!bEarlier) {
                Finish();
                return;
            }
        }
        m_nInPlace = 0;
        m_assumed = frame;
        m_insideSet = InnerRect(m_outer, frame).size();
        m_pWindow->resize(m_insideSet);
        m_pWindow->move(m_outer.topLeft());
    }

    // Where framing leaves a window meant for m_outer: the inside as it was set, as large as the outer
    // rectangle (the frame added to the size) or as the frame leaves it, and the corner within twice the
    // frame's thickness of the place (the inside where the outer corner belongs, or the frame put around
    // an inside that stood there). The person's hand gives any other size, or a place further off.
    // A place the window was set for: the outer rectangle, the frame assumed and the inside size given.
    struct SPlace {
        QRect outer;
        QMargins assumed;
        QSize insideSet;
    };

    bool LeftByFraming(const QMargins& frame, const SPlace& place) const
    {
        const QSize inside = m_pWindow->geometry().size();
        const bool bFramedSize = inside == place.insideSet || inside == place.outer.size() ||
                                 inside == InnerRect(place.outer, frame).size();
        // The frame may differ from the one assumed when the window was set: both count.
        const int nSlackX = 2 * (frame.left() + frame.right()) + place.assumed.left() + place.assumed.right();
        const int nSlackY = 2 * (frame.top() + frame.bottom()) + place.assumed.top() + place.assumed.bottom();
        const QPoint offset = m_pWindow->frameGeometry().topLeft() - place.outer.topLeft();
        return bFramedSize && std::abs(offset.x()) <= nSlackX && std::abs(offset.y()) <= nSlackY;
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
    // The frame the window was last set for, and the inside size it was given.
    QMargins m_assumed;
    QSize m_insideSet;
    std::vector<SPlace> m_earlier;  // the places set before, while this watcher was at work
    QTimer m_poll;
    int m_nPolls = 0;
    int m_nFramedAt = -1;  // the poll that first found the frame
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
    pWindow->setProperty(PLACED_PROPERTY, true);
    const QMargins frame = FrameMarginsOf(pWindow);
    // A window that cannot be as small as the place grows from it, moved back where that would take it
    // past the area's right or bottom edge.
    const QSize least = pWindow->minimumSize().grownBy(frame);
    QRect place = outer;
    if (place.width() < least.width() || place.height() < least.height()) {
        const QRect area = AvailableArea();
        place.setSize(place.size().expandedTo(least));
        place.moveLeft(std::max(area.x(), std::min(place.x(), area.x() + area.width() - place.width())));
        place.moveTop(std::max(area.y(), std::min(place.y(), area.y() + area.height() - place.height())));
    }
    pWindow->resize(InnerRect(place, frame).size());
    pWindow->move(place.topLeft());
    // A watcher still at work takes the new place, so that it never sets the window back to an older
    // one. Otherwise a shown window with its own frame needs no watching; any other is set again once
    // it is framed.
    if (auto* pWatcher = pWindow->findChild<CFrameWatcher*>(QStringLiteral("frameWatcher"), Qt::FindDirectChildrenOnly))
        pWatcher->Want(place, frame);
    else if (!pWindow->isVisible() || MarginsOf(pWindow).isNull())
        new CFrameWatcher(pWindow, place, frame);
}

void ResizeWindowOuter(QWidget* pWindow, int nWidth, int nHeight)
{
    if (pWindow)
        PlaceWindow(pWindow, QRect(pWindow->frameGeometry().topLeft(), QSize(nWidth, nHeight)));
}

QRect CalcDialogRect(const QSize& outerSize, const QRect& ownerOuter, const QRect& area)
{
    const QRect over = ownerOuter.isValid() ? ownerOuter : area;
    const QSize size = outerSize.boundedTo(area.size());
    const QPoint corner(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
    return KeepInArea(QRect(corner, size), area);
}

void FitDialogToScreen(QDialog* pDialog)
{
    if (!pDialog || !pDialog->isWindow())
        return;
    const QRect area = AvailableArea();
    const QMargins frame = FrameMarginsOf(pDialog);
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // At its first showing a window was cut to two thirds of the screen: as large as it wants where the
    // screen has room.
    QSize wanted = pDialog->size();
    if (!pDialog->property(SHOWN_PROPERTY).toBool())
        wanted = wanted.expandedTo(pDialog->sizeHint());
    const QSize inside = wanted.boundedTo(room).expandedTo(pDialog->minimumSize());
    const QSize outer(inside.width() + frame.left() + frame.right(), inside.height() + frame.top() + frame.bottom());
    QRect place;
    if (pDialog->property(SHOWN_PROPERTY).toBool() || pDialog->property(PLACED_PROPERTY).toBool()) {
        // Placed by the program or by the person before: there, kept inside.
        place = KeepInArea(QRect(pDialog->frameGeometry().topLeft(), outer), area);
    } else {
        const QWidget* pOwner = pDialog->parentWidget() ? pDialog->parentWidget()->window() : nullptr;
        if (!pOwner)
            pOwner = QApplication::activeWindow();
        const QRect ownerOuter = pOwner && pOwner != pDialog && pOwner->isVisible() ? pOwner->frameGeometry() : QRect();
        place = CalcDialogRect(outer, ownerOuter, area);
    }
    pDialog->setProperty(SHOWN_PROPERTY, true);
    PlaceWindow(pDialog, place);
}

namespace {

// Fits every dialog as it shows; the tool windows place themselves.
class CDialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show && !pEvent->spontaneous() && pObject->isWidgetType()) {
            auto* pDialog = qobject_cast<QDialog*>(pObject);
            if (pDialog && pDialog->isWindow() && pDialog->windowType() != Qt::Tool)
                FitDialogToScreen(pDialog);
        }
        return QObject::eventFilter(pObject, pEvent);
    }
};

}  // namespace

void FitDialogsToScreen()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || pApp->findChild<QObject*>(QStringLiteral("dialogFitter"), Qt::FindDirectChildrenOnly))
        return;
    auto* pFitter = new CDialogFitter(pApp);
    pFitter->setObjectName(QStringLiteral("dialogFitter"));
    pApp->installEventFilter(pFitter);
}
