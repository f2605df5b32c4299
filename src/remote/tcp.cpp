// The TCP link's life: starting and closing connections, the receive loop, the line hand-over and sends.
#include "remote/tcp.h"

#include "platform/codepage.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "shared/info_window.h"

namespace {

constexpr COLORREF kErrorColour = 0x000080;
constexpr COLORREF kSendColour = 0x800080;
constexpr COLORREF kNoteColour = 0x005050;

std::string_view TrimRight(std::string_view text)
{
    const auto nEnd = text.find_last_not_of(" \t\r\n\v\f");
    return nEnd == std::string_view::npos ? std::string_view() : text.substr(0, nEnd + 1);
}

}  // namespace

CTcp::CTcp() : m_fnResolve(&CTcp::ResolveByName)
{
    m_fdWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fdWake < 0)
        OutputLog("CTcp::CTcp() eventfd()でエラー\r\n", kErrorColour, 0);
}

CTcp::~CTcp()
{
    if (m_thread.joinable() || m_sendThread.joinable() || m_sock >= 0 || m_sockListen >= 0)
        Close();
    if (m_fdWake >= 0)
        ::close(m_fdWake);
}

void CTcp::StartThread()
{
    if (m_fdWake >= 0) {
        std::uint64_t nCount = 0;
        while (::read(m_fdWake, &nCount, sizeof nCount) > 0) {
        }
    }
    unsigned nGeneration = 0;
    {
        std::lock_guard lock(m_mutex);
        nGeneration = ++m_nGeneration;
        m_bLineWaiting = false;
        m_strLine.clear();
    }
    {
        std::lock_guard lock(m_sendMutex);
        m_sendQueue.clear();
        m_nQueuedBytes = 0;
        m_nCloseGraceMs = 0;
    }
    m_bSendLost.store(false);
    m_bClosing.store(false);
    m_bStop.store(false);
    m_nListenPort.store(0);
    m_nConnectState.store(1);
    m_sendThread = std::thread(&CTcp::SendThread, this);
    m_thread = std::thread(&CTcp::ReceiveThread, this, nGeneration);
}

int CTcp::StartServer(MessageReceiver* pNotify, int nPort)
{
    OutputLog("サーバとしてTCPIP接続します\r\n", 0x000000, 0);
    OutputLog("待ち受けポート:" + std::to_string(nPort) + "\r\n", 0x000000, 0);
    if (m_thread.joinable() || m_sendThread.joinable() || m_sock >= 0 || m_sockListen >= 0)
        Close();
    m_pNotify = pNotify;
    m_nPort = nPort;
    m_bClient = 0;
    m_bExtMode.store(0);
    StartThread();
    return 1;
}

int CTcp::StartClient(MessageReceiver* pNotify, const STcpClientParams& params)
{
    OutputLog("クライアントとしてTCPIP接続します", 0x000000, 0);
    if (params.bExtMode)
        OutputLog("【拡張モード】", 0x006400, 0);
    OutputLog("\r\n", 0x000000, 0);
    OutputLog("接続先:" + EscapeForLog(params.strHost) + "  接続先ポート:" + std::to_string(params.nPort) + "\r\n",
              0x000000, 0);
    if (m_thread.joinable() || m_sendThread.joinable() || m_sock >= 0 || m_sockListen >= 0)
        Close();
    m_pNotify = pNotify;
    m_strHost = params.strHost;
    m_nPort = params.nPort;
    m_bClient = 1;
    m_strUser = params.strUser;
    m_strPassword = params.strPassword;
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->AddSecret(m_strPassword);  // sent with the login: never shown in the log
    m_bExtMode.store(params.bExtMode ? 1 : 0);
    StartThread();
    return 1;
}

void CTcp::ReceiveThread(unsigned nGeneration)
{
    m_nEndKind.store(TCP_END_NONE);
    const bool bReady = m_bClient ? InitClient() : InitServer();
    int nEnd = TCP_END_CONNECT_FAILED;
    if (bReady) {
        OutputLog("TCPIP受信用ループに入ります\r\n", 0x000000, 0);
        nEnd = ReceiveLoop(nGeneration);
        OutputLog("TCP受信停止\r\n", 0x000000, 0);
    }
    m_nConnectState.store(0);
    // Close or CloseAfterSending ended it: the closer knows. Otherwise the receiver hears of it after the
    // last line.
    if (m_bStop.load() || m_bClosing.load() || nEnd == TCP_END_NONE)
        return;
    m_nEndKind.store(nEnd);
    PostMessage(m_pNotify, WM_TCP_CLOSED, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(nGeneration));
}

bool CTcp::IsCurrent(LPARAM lParam) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<unsigned>(lParam) == m_nGeneration;
}

void CTcp::Wake()
{
    if (m_fdWake >= 0) {
        const std::uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fdWake, &nOne, sizeof nOne);
    }
}

int CTcp::WaitFor(int fd, short nEvents, int nTimeoutMs)
{
    pollfd fds[2] = {{m_fdWake, POLLIN, 0}, {fd, nEvents, 0}};
    const nfds_t nCount = fd >= 0 ? 2 : 1;
    for (;;) {
        if (m_bStop.load())
            return -1;
        const int n = ::poll(fds, nCount, nTimeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || m_bStop.load() || (fds[0].revents & POLLIN))
            return -1;
        return n == 0 ? 0 : 1;
    }
}

// Reads until the peer closes, an error, an over-long line, a lost send or Close. After
// CloseAfterSending the lines are read and dropped until the peer closes.
int CTcp::ReceiveLoop(unsigned nGeneration)
{
    std::string strLine;
    char buffer[4096];
    for (;;) {
        if (WaitFor(m_sock, POLLIN, -1) < 0)
            return m_bSendLost.load() && !m_bStop.load() && !m_bClosing.load() ? TCP_END_LOST : TCP_END_NONE;
        const ssize_t n = ::recv(m_sock, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0 && m_bClosing.load()) {
            Wake();  // the peer has closed its side: the sending thread need not give it longer
            return TCP_END_NONE;
        }
        if (n <= 0) {
            if (n == 0)
                OutputLog("CTcp::ReceiveLine() ソケットが閉じています\r\n", kErrorColour, 0);
            else
                OutputLog("CTcp::ReceiveLine() 受信時にエラー：" + GetErrorText(errno) + "\r\n", kErrorColour, 0);
            ShutdownSockets();
            return TCP_END_LOST;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                strLine.resize(TrimRight(strLine).size());
                if (strLine.empty()) {
                    OutputLog("TCP受信:空行を受信->無視\r\n", kNoteColour, 0);
                    continue;
                }
                if (m_bClosing.load()) {
                    strLine.clear();
                    continue;
                }
                if (!HandOver(strLine, nGeneration))
                    return TCP_END_NONE;
                strLine.clear();
            } else {  // a zero byte too: the line is handed over as sent
                if (strLine.size() >= MAX_LINE_BYTES) {
                    OutputLog("CTcp::ReceiveLine() 受信した行が長すぎます(" + std::to_string(MAX_LINE_BYTES) +
                                  "バイト超)\r\n",
                              kErrorColour, 0);
                    ShutdownSockets();
                    return TCP_END_LINE_TOO_LONG;
                }
                strLine += c;
            }
        }
    }
}

// Waits until the previous line was taken (or Close), stores the line and posts its message.
bool CTcp::HandOver(std::string& strLine, unsigned nGeneration)
{
    {
        std::unique_lock lock(m_mutex);
        m_cvTaken.wait(lock, [&] { return !m_bLineWaiting || m_bStop.load(); });
        if (m_bStop.load())
            return false;
        if (nGeneration != m_nGeneration)
            return true;  // CloseAfterSending: dropped, and the reading goes on until the peer closes
        m_strLine = std::move(strLine);
        m_bLineWaiting = true;
    }
    // Posted outside the lock: a receiver may take the line at once. A Close in between makes it stale.
    PostMessage(m_pNotify, WM_TCP_RECEIVED, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(nGeneration));
    return true;
}

bool CTcp::GetReceivedLine(LPARAM lParam, std::string& strLine)
{
    {
        std::lock_guard lock(m_mutex);
        if (static_cast<unsigned>(lParam) != m_nGeneration || !m_bLineWaiting)
            return false;
        strLine = std::move(m_strLine);
        m_strLine.clear();
        m_bLineWaiting = false;
    }
    m_cvTaken.notify_all();
    return true;
}

// Records a descriptor the receive thread created, so Close can shut it down; refused after Close began.
bool CTcp::SetSocket(int& fdMember, int fd)
{
    std::lock_guard lock(m_mutex);
    if (m_bStop.load()) {
        ::close(fd);
        return false;
    }
    fdMember = fd;
    return true;
}

// Closes a descriptor of the receive thread's set-up that no other thread uses (a failed attempt, the
// listening socket after the one accept).
void CTcp::DropSocket(int& fdMember)
{
    std::lock_guard lock(m_mutex);
    if (fdMember >= 0) {
        ::shutdown(fdMember, SHUT_RDWR);
        ::close(fdMember);
        fdMember = -1;
    }
}

// Wakes every blocked call on the sockets (receive, accept, send) without closing them.
void CTcp::ShutdownSockets()
{
    std::lock_guard lock(m_mutex);
    if (m_sockListen >= 0)
        ::shutdown(m_sockListen, SHUT_RDWR);
    if (m_sock >= 0)
        ::shutdown(m_sock, SHUT_RDWR);
}

// Only after the link's threads ended.
void CTcp::CloseSockets()
{
    std::lock_guard lock(m_mutex);
    for (int* pfd : {&m_sockListen, &m_sock}) {
        if (*pfd >= 0 && ::close(*pfd) != 0)
            OutputLog("CTcp::Close() ソケットクローズ時にエラー：" + GetErrorText(errno) + "\r\n", kErrorColour, 0);
        *pfd = -1;
    }
}

int CTcp::Close()
{
    OutputLog("ソケットを閉じます\r\n", 0x000000, 0);
    const bool bThreadRunning = m_nConnectState.load() != 0;
    {
        std::lock_guard lock(m_mutex);
        m_bStop.store(true);
        ++m_nGeneration;  // lines posted before now are stale
        m_bLineWaiting = false;
        m_strLine.clear();
    }
    m_cvTaken.notify_all();
    {
        std::lock_guard lock(m_sendMutex);  // the sending thread sees the stop before it waits again
    }
    m_cvSend.notify_all();
    Wake();
    if (m_thread.joinable()) {
        if (bThreadRunning)
            OutputLog("TCP受信用スレッドが停止するまで待つ\r\n", 0x000000, 0);
        m_thread.join();
    }
    if (m_sendThread.joinable())
        m_sendThread.join();
    // A last line such as "LOGOUT" still goes out when the system takes it; what the peer sent is read
    // first, so that closing does not reset the connection under it.
    FlushQueue();
    DiscardReceived();
    ShutdownSockets();
    CloseSockets();
    std::fill(m_strPassword.begin(), m_strPassword.end(), '\0');
    m_strPassword.clear();
    m_nConnectState.store(0);
    return 1;
}
