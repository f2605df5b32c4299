// A window that receives posted messages: post() may be called from any thread and never waits;
// the message is delivered to the handler on the receiver's own (UI) thread by Qt's event loop,
// in the order of posting.
#pragma once
#include <functional>

#include <QObject>

#include "platform/message.h"

class CQtMessageReceiver : public QObject, public MessageReceiver {
    Q_OBJECT
public:
    using Handler = std::function<void(UINT nMsg, WPARAM wParam, LPARAM lParam)>;

    explicit CQtMessageReceiver(Handler handler, QObject* pParent = nullptr);

    void post(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* pEvent) override;

private:
    Handler m_handler;
};
