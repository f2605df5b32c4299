#include "app/qt_message_receiver.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// One posted message travelling through Qt's event queue.
class CPostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const QEvent::Type s_type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return s_type;
    }

    CPostedMessageEvent(UINT nMsg, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), m_message{nMsg, wParam, lParam}
    {
    }

    PostedMessage m_message;
};

}  // namespace

CQtMessageReceiver::CQtMessageReceiver(Handler handler, QObject* pParent)
    : QObject(pParent), m_handler(std::move(handler))
{
}

void CQtMessageReceiver::post(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // postEvent is thread-safe and takes ownership of the event; Qt drops it with the receiver.
    QCoreApplication::postEvent(this, new CPostedMessageEvent(nMsg, wParam, lParam));
}

bool CQtMessageReceiver::event(QEvent* pEvent)
{
    if (pEvent->type() != CPostedMessageEvent::EventType())
        return QObject::event(pEvent);
    const PostedMessage& message = static_cast<CPostedMessageEvent*>(pEvent)->m_message;
    if (m_handler)
        m_handler(message.nMsg, message.wParam, message.lParam);
    return true;
}
