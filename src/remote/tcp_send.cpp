// Sending on the TCP link: callers queue whole texts and return at once; the sending thread hands them
// to the system in order. A peer that stops reading fills the queue or lets a send time out, and the
// link then ends as lost instead of holding up the caller.
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "remote/tcp.h"

#include "platform/codepage.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF kErrorColour = 0x000080;
constexpr COLORREF kSendColour = 0x800080;

}  // namespace

int CTcp::Send(const char* pszText)
{
    const int nState = m_nConnectState.load();
    if (nState != 2) {
        if (nState == 0)
            OutputLog("CTcp::Send() 接続されていません\r\n", kErrorColour, 0);
        else
            OutputLog("CTcp::Send() 接続中です\r\n", 0x000000, 0);
        return 0;
    }
    const std::string_view text = pszText != nullptr ? pszText : "";
    OutputLog(SendLogText(text), kSendColour, 5);
    if (m_bSendLost.load()) {
        OutputLog("CTcp::Send() 送信エラー：" + GetErrorText(ENOTCONN) + "\r\n", kErrorColour, 0);
        return 0;
    }
    if (text.empty())
        return 1;
    {
        std::lock_guard lock(m_sendMutex);
        if (m_nQueuedBytes + text.size() <= m_nSendQueueMax) {
            m_sendQueue.emplace_back(text);
            m_nQueuedBytes += text.size();
            m_cvSend.notify_one();
            return 1;
        }
    }
    SendLost("CTcp::Send() 送信待ちのデータが" + std::to_string(m_nSendQueueMax) +
             "バイトを超えたため切断します\r\n");
    return 0;
}

int CTcp::WriteAll(int fd, std::string_view text, std::size_t& nSent)
{
    while (nSent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + nSent, text.size() - nSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            nSent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The system's buffer is full: wait for room, but not for ever.
            const int nReady = WaitFor(fd, POLLOUT, m_nSendTimeoutMs);
            if (nReady < 0)
                return -1;
            if (nReady == 0)
                return ETIMEDOUT;
            continue;
        }
        return n < 0 ? errno : EPIPE;
    }
    return 0;
}

void CTcp::SendThread()
{
    int fd = -1;
    for (;;) {
        std::string text;
        bool bFinish = false;
        {
            std::unique_lock lock(m_sendMutex);
            m_cvSend.wait(lock, [&] {
                return m_bStop.load() || m_bSendLost.load() || !m_sendQueue.empty() || m_bClosing.load();
            });
            if (m_bStop.load() || m_bSendLost.load())
                return;
            if (m_sendQueue.empty()) {
                bFinish = true;  // closing, and everything went out
            } else {
                text = std::move(m_sendQueue.front());
                m_sendQueue.pop_front();
            }
        }
        if (fd < 0) {
            // Texts are queued only once connected, and the socket stays until Close joined this thread.
            std::lock_guard lock(m_mutex);
            fd = m_sock;
        }
        if (bFinish) {
            FinishClosing(fd);
            return;
        }
        std::size_t nSent = 0;
        const int nResult = fd >= 0 ? WriteAll(fd, text, nSent) : ENOTCONN;
        {
            std::lock_guard lock(m_sendMutex);
            if (m_bSendLost.load())
                return;  // given up meanwhile, the queue with it
            if (nResult == -1) {
                // Woken by Close or the peer's end: the rest goes back for Close's last try.
                m_nQueuedBytes -= nSent;
                m_sendQueue.emplace_front(text.substr(nSent));
                return;
            }
            m_nQueuedBytes -= text.size();
        }
        if (nResult != 0) {
            SendLost("CTcp::Send() 送信エラー：" + GetErrorText(nResult) + "\r\n");
            return;
        }
    }
}

// After CloseAfterSending, once the queue went out: the sending side is closed, and the peer gets the
// grace to close its own before both sides are shut and the receive thread ends.
void CTcp::FinishClosing(int fd)
{
    int nGraceMs = 0;
    {
        std::lock_guard lock(m_sendMutex);
        nGraceMs = m_nCloseGraceMs;
    }
    if (fd >= 0) {
        ::shutdown(fd, SHUT_WR);
        WaitFor(-1, 0, nGraceMs);
    }
    ShutdownSockets();
    m_bStop.store(true);
    Wake();
}

void CTcp::SendLost(const std::string& strWhy)
{
    if (m_bSendLost.exchange(true))
        return;  // given up already
    OutputLog(strWhy, kErrorColour, 0);
    {
        std::lock_guard lock(m_sendMutex);
        m_sendQueue.clear();
        m_nQueuedBytes = 0;
    }
    m_cvSend.notify_all();
    // The receive thread ends and reports the lost link after the line the window still has to take.
    ShutdownSockets();
    Wake();
}

int CTcp::CloseAfterSending(int nGraceMs)
{
    if (m_nConnectState.load() != 2 || m_bSendLost.load())
        return Close();
    OutputLog("送信待ちのデータを送ってからソケットを閉じます\r\n", 0x000000, 0);
    {
        std::lock_guard lock(m_mutex);
        ++m_nGeneration;  // lines and reports of this connection are stale from now on
        m_bLineWaiting = false;
        m_strLine.clear();
    }
    m_cvTaken.notify_all();
    {
        std::lock_guard lock(m_sendMutex);
        m_nCloseGraceMs = nGraceMs;
        m_bClosing.store(true);
    }
    m_cvSend.notify_all();
    m_nConnectState.store(0);
    std::fill(m_strPassword.begin(), m_strPassword.end(), '\0');
    m_strPassword.clear();
    return 1;
}

// Close's last try for what is still queued: whatever the system takes without waiting.
void CTcp::FlushQueue()
{
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        fd = m_sock;
    }
    std::lock_guard lock(m_sendMutex);
    if (fd >= 0 && !m_bSendLost.load()) {
        for (const std::string& text : m_sendQueue) {
            std::size_t nSent = 0;
            while (nSent < text.size()) {
                const ssize_t n = ::send(fd, text.data() + nSent, text.size() - nSent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                nSent += static_cast<std::size_t>(n);
            }
            if (nSent < text.size())
                break;
        }
    }
    m_sendQueue.clear();
    m_nQueuedBytes = 0;
}

// Reads without waiting what the peer sent and nobody took, so that the close ends the connection
// in order rather than with a reset that could cost the peer the last lines sent to it.
void CTcp::DiscardReceived()
{
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        fd = m_sock;
    }
    if (fd < 0)
        return;
    char buffer[4096];
    for (std::size_t nTotal = 0; nTotal < 1024 * 1024;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nTotal += static_cast<std::size_t>(n);
    }
}
