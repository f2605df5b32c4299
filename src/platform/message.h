// Posted window messages: a receiver takes (message, wParam, lParam) from any thread.
// The program delivers them on Qt's event loop; tests pump a QueueReceiver.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <condition_variable>
#include <mutex>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT = unsigned int;

// User messages of the view and tool windows.
constexpr UINT WM_USER_BASE = 0x0400;
constexpr UINT WM_SEARCH_FINISH = WM_USER_BASE + 5;
constexpr UINT WM_SERIAL_RECEIVED = WM_USER_BASE + 6;
constexpr UINT WM_TCP_RECEIVED = WM_USER_BASE + 7;
constexpr UINT WM_SIKOU_FINISH = WM_USER_BASE + 8;
// The TCP link's connection ended by itself (wParam the link, lParam the connection's generation).
constexpr UINT WM_TCP_CLOSED = WM_USER_BASE + 9;
constexpr UINT WM_TREE_SELECT = WM_USER_BASE + 10;
constexpr UINT WM_TREE_EXPAND = WM_USER_BASE + 11;
constexpr UINT WM_ANALYSIS_DLG_CLOSED = WM_USER_BASE + 12;
constexpr UINT WM_GA_DLG_CLOSED = WM_USER_BASE + 13;
constexpr UINT WM_KIF_ANALYSIS = WM_USER_BASE + 14;
constexpr UINT WM_LEARN_DLG_CLOSED = WM_USER_BASE + 15;

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // Thread-safe; never blocks on the receiving thread.
    virtual void post(UINT nMsg, WPARAM wParam, LPARAM lParam) = 0;
};

// Posts to a receiver; a null receiver drops the message and answers false.
bool PostMessage(MessageReceiver* pReceiver, UINT nMsg, WPARAM wParam, LPARAM lParam);

struct PostedMessage {
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
};

// A receiver that queues messages until its owner pumps them (tests, headless tools).
class QueueReceiver : public MessageReceiver {
public:
    void post(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    // Delivers every message queued so far to the handler in posting order and returns how many;
    // messages posted meanwhile (also by the handler) wait for the next pump.
    int pump(const std::function<void(const PostedMessage&)>& handler);
    // Waits up to the given milliseconds for a message; true when one is queued.
    bool waitForMessage(int nMilliseconds);
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<PostedMessage> m_queue;
};
