// Setting up a TCP connection in the receive thread: the client's resolve, connect and login, the
// server's listen and one accept.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "remote/tcp.h"

#include "platform/codepage.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF kErrorColour = 0x000080;

// One resolution, shared by the receive thread that waits for it and the thread that runs it; whichever
// lets go last frees it, so a Close that leaves the resolver behind frees nothing it still uses.
struct SResolveJob {
    std::mutex mutex;
    bool bDone = false;
    bool bResolved = false;
    sockaddr_in addr{};
    int fdDone = -1;  // eventfd, readable once done

    SResolveJob() : fdDone(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~SResolveJob()
    {
        if (fdDone >= 0)
            ::close(fdDone);
    }
    SResolveJob(const SResolveJob&) = delete;
    SResolveJob& operator=(const SResolveJob&) = delete;
};

}  // namespace

// A dotted address or a host name, IPv4, the first address found.
bool CTcp::ResolveByName(const std::string& strHost, sockaddr_in& addr)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pResult = nullptr;
    if (::getaddrinfo(strHost.c_str(), nullptr, &hints, &pResult) != 0 || pResult == nullptr)
        return false;
    std::memcpy(&addr, pResult->ai_addr, sizeof addr);
    ::freeaddrinfo(pResult);
    return true;
}

// The resolver may take a name server's whole time-out and cannot be interrupted: it runs on a detached
// thread, and this waits for it or for Close, which leaves it to finish on its own.
bool CTcp::Resolve(sockaddr_in& addr)
{
    auto pJob = std::make_shared<SResolveJob>();
    bool bStarted = pJob->fdDone >= 0 && m_fnResolve;
    if (bStarted) {
        try {
            std::thread([pJob, fnResolve = m_fnResolve, strHost = m_strHost] {
                sockaddr_in found{};
                const bool bResolved = fnResolve(strHost, found);
                {
                    std::lock_guard lock(pJob->mutex);
                    pJob->bResolved = bResolved;
                    pJob->addr = found;
                    pJob->bDone = true;
                }
                const std::uint64_t nOne = 1;
                [[maybe_unused]] const ssize_t n = ::write(pJob->fdDone, &nOne, sizeof nOne);
            }).detach();
        } catch (const std::system_error&) {
            bStarted = false;
        }
    }
    if (bStarted && WaitFor(pJob->fdDone, POLLIN, -1) < 0)
        return false;  // closed meanwhile
    {
        std::lock_guard lock(pJob->mutex);
        if (bStarted && pJob->bDone && pJob->bResolved) {
            addr = pJob->addr;
            addr.sin_port = htons(static_cast<std::uint16_t>(m_nPort));
            return true;
        }
    }
    OutputLog("サーバのホスト名が解決できませんでした\r\n", kErrorColour, 0);
    return false;
}

// One attempt on a fresh socket, waiting for the connection or Close; a failed socket is closed here.
bool CTcp::ConnectOnce(const sockaddr_in& addr, int& nError)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        nError = errno;
        return false;
    }
    if (!SetSocket(m_sock, fd)) {
        nError = ECONNABORTED;
        return false;
    }
    nError = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        nError = errno;
        if (nError == EINPROGRESS) {
            if (WaitFor(fd, POLLOUT, -1) < 0) {
                nError = ECONNABORTED;
            } else {
                socklen_t nLength = sizeof nError;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0)
                    nError = errno;
            }
        }
    }
    if (nError != 0) {
        DropSocket(m_sock);
        return false;
    }
    return true;  // left non-blocking: the link's threads wait in poll, where Close can wake them
}

bool CTcp::InitClient()
{
    sockaddr_in addr{};
    if (!Resolve(addr))
        return false;
    OutputLog("TCPIP接続します\r\n", 0x000000, 0);
    int nError = 0;
    bool bConnected = false;
    for (int nAttempt = 1; nAttempt <= m_nConnectAttempts && !bConnected; ++nAttempt) {
        bConnected = ConnectOnce(addr, nError);
        if (bConnected || nError != ECONNREFUSED)
            break;
        // A refusing server may not be listening yet: pause, then try again.
        if (WaitFor(-1, 0, m_nRetryIntervalMs) < 0) {
            nError = ECONNABORTED;
            break;
        }
    }
    if (!bConnected) {
        OutputLog("CTcp::InitClient() クライアント接続エラー：" + GetErrorText(nError) + "\r\n", kErrorColour, 0);
        return false;
    }
    OutputLog("TCPIP接続しました\r\n", 0x000000, 0);
    // The login goes first, before the state lets callers queue their texts.
    if (!SendLogin()) {
        OutputLog("TCPログイン 送信エラー\r\n", kErrorColour, 0);
        ShutdownSockets();
        return false;
    }
    m_nConnectState.store(2);
    return true;
}

// The login line; it is logged with the password masked, and the password is dropped once sent.
bool CTcp::SendLogin()
{
    const std::string strExt = m_bExtMode.load() ? " x1" : "";
    std::string strLine = "LOGIN " + m_strUser + " " + m_strPassword + strExt + "\n";
    OutputLog(SendLogText(strLine), 0x800080, 5);
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        fd = m_sock;
    }
    std::size_t nSent = 0;
    const int nResult = fd >= 0 ? WriteAll(fd, strLine, nSent) : ENOTCONN;
    if (nResult > 0)
        OutputLog("CTcp::Send() 送信エラー：" + GetErrorText(nResult) + "\r\n", kErrorColour, 0);
    const bool bSent = nResult == 0;
    std::fill(strLine.begin(), strLine.end(), '\0');
    std::fill(m_strPassword.begin(), m_strPassword.end(), '\0');
    m_strPassword.clear();
    return bSent;
}

bool CTcp::InitServer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        OutputLog("CTcp::InitServer() socketで失敗しました:" + GetErrorText(errno) + "\r\n", kErrorColour, 0);
        return false;
    }
    if (!SetSocket(m_sockListen, fd))
        return false;
    const int nOn = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<std::uint16_t>(m_nPort));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        OutputLog("CTcp::InitServer() bindで失敗しました:" + GetErrorText(errno) + "\r\n", kErrorColour, 0);
        return false;
    }
    if (::listen(fd, 1) != 0) {
        OutputLog("CTcp::InitServer() listenで失敗しました:" + GetErrorText(errno) + "\r\n", kErrorColour, 0);
        return false;
    }
    socklen_t nLength = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLength) == 0)
        m_nListenPort.store(ntohs(addr.sin_port));
    OutputLog("TCPIP接続待ち\r\n", 0x000000, 0);
    return AcceptOne();
}

// Accepts the one client, then closes the listening socket so that a second client is refused.
bool CTcp::AcceptOne()
{
    sockaddr_in peer{};
    int fd = -1;
    for (;;) {
        if (WaitFor(m_sockListen, POLLIN, -1) < 0) {
            OutputLog("CTcp::InitServer() acceptで失敗しました:" + GetErrorText(ECONNABORTED) + "\r\n", kErrorColour, 0);
            return false;
        }
        socklen_t nLength = sizeof peer;
        fd = ::accept4(m_sockListen, reinterpret_cast<sockaddr*>(&peer), &nLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            break;
        if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
            OutputLog("CTcp::InitServer() acceptで失敗しました:" + GetErrorText(errno) + "\r\n", kErrorColour, 0);
            return false;
        }
    }
    if (!SetSocket(m_sock, fd))
        return false;
    DropSocket(m_sockListen);
    char szAddress[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &peer.sin_addr, szAddress, sizeof szAddress);
    OutputLog("TCPIP接続しました:", 0x000000, 0);
    OutputLog(szAddress, 0x000000, 0);
    OutputLog("\r\n", 0x000000, 0);
    m_nConnectState.store(2);
    return true;
}
