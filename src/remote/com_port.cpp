// The serial-port line link over termios: non-blocking descriptor, poll() with an eventfd so that a stop
// wakes a waiting read at once, and writes bounded by a time limit so XOFF cannot hang the caller.
#include "remote/com_port.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "shared/info_window.h"
#include "platform/codepage.h"
#include "platform/system_info.h"

namespace {

constexpr COLORREF kLogColour = 0x000000;
constexpr COLORREF kSendColour = 0x800080;
constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the descriptor to take more output; false when the deadline passed first.
bool WaitWritable(int nFd, Clock::time_point deadline)
{
    for (;;) {
        const int nLeft = MillisecondsLeft(deadline);
        if (nLeft == 0) {
            return false;
        }
        pollfd pfd{nFd, POLLOUT, 0};
        const int n = poll(&pfd, 1, nLeft);
        if (n > 0) {
            return (pfd.revents & POLLOUT) != 0;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Waits until the driver's output queue is empty (the bytes left the port); false at the deadline.
bool WaitDrained(int nFd, Clock::time_point deadline)
{
    for (;;) {
        int nQueued = 0;
        if (ioctl(nFd, TIOCOUTQ, &nQueued) != 0 || nQueued <= 0) {
            return true;  // nothing queued, or a device that keeps no queue of its own
        }
        const int nLeft = MillisecondsLeft(deadline);
        if (nLeft == 0) {
            return false;
        }
        // The driver signals no event when its queue empties: look again shortly.
        poll(nullptr, 0, nLeft < 10 ? nLeft : 10);
    }
}

}  // namespace

std::string ComPortDevicePath(const std::string& strPort)
{
    if (!strPort.empty() && strPort[0] == '/') {
        return strPort;
    }
    if (strPort.size() < 4 || strPort.compare(0, 3, "COM") != 0 || strPort.size() > 6) {
        return {};
    }
    int nNumber = 0;
    for (std::size_t i = 3; i < strPort.size(); ++i) {
        if (strPort[i] < '0' || strPort[i] > '9') {
            return {};
        }
        nNumber = nNumber * 10 + (strPort[i] - '0');
    }
    if (nNumber < 1) {
        return {};
    }
    return "/dev/ttyS" + std::to_string(nNumber - 1);
}

CComPort::CComPort() = default;

CComPort::~CComPort()
{
    Close();
}

int CComPort::Open(MessageReceiver* pNotify, const char* pszPort)
{
    Close();
    m_pNotify = pNotify;
    m_strPort = pszPort != nullptr ? pszPort : "";
    m_nBaudRate = BAUD_RATE;

    const std::string path = ComPortDevicePath(m_strPort);
    if (!path.empty()) {
        m_nFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (m_nFd < 0) {
        const std::string text = "無効なＣＯＭポートです。[" + m_strPort + "]";
        if (m_fnMessageBox) {
            m_fnMessageBox(text);
        } else {
            OutputLog(text + "\r\n", CInfoWindow::ERROR_COLOUR, 0);
        }
        return 0;
    }
    m_nWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_nWakeFd < 0 || !ConfigurePort()) {
        // A port that refuses the settings is not kept: nothing may be written to an unknown device.
        Close();
        return 0;
    }
    tcflush(m_nFd, TCIOFLUSH);
    SetLine({});
    return 1;
}

// Exclusive use; 1200 baud, 8N1, raw bytes; XON/XOFF both ways; no hardware flow control; DTR and RTS on.
bool CComPort::ConfigurePort()
{
    if (ioctl(m_nFd, TIOCEXCL) != 0) {
        return false;
    }
    termios tio{};
    if (tcgetattr(m_nFd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~IXANY;
    tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = kXon;
    tio.c_cc[VSTOP] = kXoff;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B1200) != 0 || cfsetospeed(&tio, B1200) != 0 || tcsetattr(m_nFd, TCSANOW, &tio) != 0) {
        return false;
    }
    // A device without modem lines (a pseudo-terminal) answers ENOTTY or EINVAL; that is no refusal.
    int nBits = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(m_nFd, TIOCMBIS, &nBits) != 0 && errno != ENOTTY && errno != EINVAL) {
        return false;
    }
    return true;
}

void CComPort::Close()
{
    StopReceive();
    if (m_nFd >= 0) {
        close(m_nFd);
        m_nFd = -1;
    }
    if (m_nWakeFd >= 0) {
        close(m_nWakeFd);
        m_nWakeFd = -1;
    }
}

int CComPort::Send(const char* pszText)
{
    const std::string text = pszText != nullptr ? pszText : "";
    OutputLog("COM PORT送信:[" + text + "]\r\n", kSendColour, 0);
    if (m_nFd < 0) {
        OutputLog("COM PORTが接続されていません", CInfoWindow::ERROR_COLOUR, 0);
        return 0;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(WRITE_TIME_LIMIT_MS);
    std::size_t nDone = 0;
    bool bOk = true;
    while (bOk && nDone < text.size()) {
        const ssize_t n = write(m_nFd, text.data() + nDone, text.size() - nDone);
        if (n > 0) {
            nDone += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno != EAGAIN) {
            bOk = false;
        } else {
            bOk = WaitWritable(m_nFd, deadline);
        }
    }
    if (bOk) {
        bOk = WaitDrained(m_nFd, deadline);
    }
    if (!bOk) {
        // What is still queued is dropped, so the opponent never gets the rest of a failed text later.
        tcflush(m_nFd, TCOFLUSH);
        OutputLog("COM PORT送信失敗[" + m_strPort + "]\r\n", CInfoWindow::ERROR_COLOUR, 0);
    }
    return bOk ? 1 : 0;
}

int CComPort::StartReceive()
{
    if (m_nFd < 0) {
        return 0;
    }
    StopReceive();
    m_bStop = 0;
    const unsigned nGeneration = ++m_nGeneration;
    m_bReceiving.exchange(1);
    m_thread = std::thread(&CComPort::ReceiveThreadProc, this, nGeneration);
    return 1;
}

int CComPort::StopReceive()
{
    // Whatever happens next, a line of the receive that ends here is stale.
    ++m_nGeneration;
    if (m_bReceiving.load() == 0) {
        JoinThread();
        return 0;
    }
    OutputLog("COM受信停止\r\n", kLogColour, 0);
    m_bStop = 1;
    if (m_nWakeFd >= 0) {
        const std::uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t n = write(m_nWakeFd, &nOne, sizeof nOne);
    }
    JoinThread();
    m_bStop = 0;
    ClearWake();
    return 1;
}

int CComPort::ReadLine()
{
    // The receive thread owns the reading side while it runs.
    if (m_nFd < 0 || m_bReceiving.load() != 0) {
        return 0;
    }
    return ReceiveLine() == ReadResult::Line ? 1 : 0;
}

void CComPort::GetLine(std::string* pOut) const
{
    std::lock_guard<std::mutex> lock(m_lineMutex);
    *pOut = m_strLine;
}

bool CComPort::IsCurrent(LPARAM lParam) const
{
    return static_cast<unsigned>(lParam) == m_nGeneration.load();
}

void CComPort::ReceiveThreadProc(CComPort* pThis, unsigned nGeneration)
{
    UnpinCurrentThread();
    LowerCurrentThreadPriority();
    pThis->m_bReceiving.exchange(1);
    if (pThis->ReceiveLine() == ReadResult::Stopped) {
        pThis->m_bReceiving.exchange(0);
        OutputLog("COM受信停止\r\n", kLogColour, 0);
        return;
    }
    pThis->m_bReceiving.exchange(0);
    if (pThis->m_nGeneration.load() == nGeneration) {
        PostMessage(pThis->m_pNotify, WM_SERIAL_RECEIVED, reinterpret_cast<WPARAM>(pThis),
            static_cast<LPARAM>(nGeneration));
    }
    OutputLog("COM受信終了メッセージ送信終了\r\n", kLogColour, 0);
}

// Reads byte by byte up to LF, so bytes after the line stay in the driver for the next receive. CR is
// dropped; a line past MAX_LINE_LENGTH is refused and skipped up to its LF.
CComPort::ReadResult CComPort::ReceiveLine()
{
    std::string line;
    bool bOverlong = false;
    SetLine({});
    for (;;) {
        bool bStopped = false;
        if (WaitReadable(bStopped)) {
            unsigned char c = 0;
            ssize_t n = 0;
            while ((n = read(m_nFd, &c, 1)) == 1) {
                if (c == '\r') {
                    continue;
                }
                if (c == '\n') {
                    if (bOverlong) {
                        bOverlong = false;
                        continue;
                    }
                    SetLine(line);
                    OutputLog("COM受信[" + EscapeForLog(line) + "]\r\n", kLogColour, 0);
                    return ReadResult::Line;
                }
                if (bOverlong) {
                    continue;
                }
                if (line.size() >= MAX_LINE_LENGTH) {
                    OutputLog("COM受信行が長すぎます[" + EscapeForLog(line.substr(0, 32)) + "...]\r\n",
                        CInfoWindow::ERROR_COLOUR, 0);
                    line.clear();
                    bOverlong = true;
                    continue;
                }
                line += static_cast<char>(c);
            }
            // The line so far stays readable (GetLine) while the rest is awaited.
            SetLine(line);
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                PauseAfterError(bStopped);
            }
        }
        if (bStopped || m_bStop.load() != 0) {
            return ReadResult::Stopped;
        }
    }
}

// Waits up to READ_WAIT_MS for input; true when the port has bytes. A stop request sets bStopped.
bool CComPort::WaitReadable(bool& bStopped)
{
    pollfd pfds[2] = {{m_nFd, POLLIN, 0}, {m_nWakeFd, POLLIN, 0}};
    const int n = poll(pfds, 2, READ_WAIT_MS);
    if (n <= 0) {
        return false;
    }
    if (pfds[1].revents != 0) {
        bStopped = true;
        return false;
    }
    if ((pfds[0].revents & POLLIN) != 0) {
        return true;
    }
    PauseAfterError(bStopped);
    return false;
}

// After a port error (a hang-up, a removed device) the next attempt comes RETRY_WAIT_MS later; a stop
// request still ends the pause at once.
void CComPort::PauseAfterError(bool& bStopped)
{
    pollfd pfd{m_nWakeFd, POLLIN, 0};
    if (poll(&pfd, 1, RETRY_WAIT_MS) > 0) {
        bStopped = true;
    }
}

void CComPort::JoinThread()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void CComPort::ClearWake()
{
    std::uint64_t nCount = 0;
    if (m_nWakeFd >= 0) {
        [[maybe_unused]] const ssize_t n = read(m_nWakeFd, &nCount, sizeof nCount);
    }
}

void CComPort::SetLine(std::string line)
{
    std::lock_guard<std::mutex> lock(m_lineMutex);
    m_strLine = std::move(line);
}
