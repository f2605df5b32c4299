// A scripted peer for the TCP link's tests: plain loopback sockets on ephemeral ports, every wait bounded.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tcptest {

constexpr int kGuardMs = 5000;  // only a guard against hangs

inline sockaddr_in Loopback(int nPort)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    return addr;
}

inline int BoundPort(int fd)
{
    sockaddr_in addr{};
    socklen_t nLength = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLength);
    return ntohs(addr.sin_port);
}

// A descriptor closed with its owner.
class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    CFd(CFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    int Get() const { return m_fd; }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A listening socket on 127.0.0.1 and an ephemeral port.
inline CFd Listen(int nBacklog = 4)
{
    CFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr = Loopback(0);
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd.Get(), nBacklog);
    return fd;
}

// A port with nobody listening (bound once, then released).
inline int FreePort()
{
    CFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr = Loopback(0);
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return BoundPort(fd.Get());
}

inline bool Readable(int fd, int nTimeoutMs = kGuardMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, nTimeoutMs) == 1;
}

inline CFd Accept(int fdListen)
{
    if (!Readable(fdListen))
        return CFd();
    return CFd(::accept(fdListen, nullptr, nullptr));
}

// Connects to 127.0.0.1:nPort; the error code, 0 on success.
inline int Connect(CFd& fd, int nPort)
{
    fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr = Loopback(nPort);
    return ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
}

// Bytes up to and including the first LF (or what came before the peer closed).
inline std::string ReadLine(int fd)
{
    std::string text;
    char c = 0;
    while (Readable(fd) && ::recv(fd, &c, 1, 0) == 1) {
        text += c;
        if (c == '\n')
            break;
    }
    return text;
}

inline void SendAll(int fd, const std::string& text)
{
    std::size_t nSent = 0;
    while (nSent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + nSent, text.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        nSent += static_cast<std::size_t>(n);
    }
}

// Polls a condition until it holds or the guard runs out.
inline bool WaitUntil(const std::function<bool()>& pred, int nTimeoutMs = kGuardMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tcptest
