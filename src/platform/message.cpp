// Posting messages and the queue receiver that tests and headless tools pump.
#include "platform/message.h"

#include <chrono>

bool PostMessage(MessageReceiver* pReceiver, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (pReceiver == nullptr)
        return false;
    pReceiver->post(nMsg, wParam, lParam);
    return true;
}

void QueueReceiver::post(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(PostedMessage{nMsg, wParam, lParam});
    }
    m_cv.notify_all();
}

int QueueReceiver::pump(const std::function<void(const PostedMessage&)>& handler)
{
    // Takes the queue as it is now; a handler may post again, which waits for the next pump.
    std::deque<PostedMessage> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_queue);
    }
    for (const PostedMessage& msg : batch)
        handler(msg);
    return static_cast<int>(batch.size());
}

bool QueueReceiver::waitForMessage(int nMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(nMilliseconds), [this] { return !m_queue.empty(); });
}

std::size_t QueueReceiver::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}
