// The serial-port line link to an opponent program or device: fixed line settings (1200 baud, 8 data bits,
// no parity, one stop bit, XON/XOFF both ways, DTR and RTS on), one text sent at a time, one line received
// per receive thread, handed to the notify receiver with WM_SERIAL_RECEIVED (wParam the link, lParam the
// receive's generation; see IsCurrent).
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/message.h"

class CComPort {
public:
    static constexpr int BAUD_RATE = 1200;
    static constexpr int WRITE_TIME_LIMIT_MS = 1000;   // a write (and its drain) not done by then fails
    static constexpr int READ_WAIT_MS = 1000;          // one read attempt waits at most this long
    static constexpr int RETRY_WAIT_MS = 100;          // pause after a read error before the next attempt
    static constexpr std::size_t MAX_LINE_LENGTH = 1024;  // longer input is refused, up to its LF

    CComPort();
    ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // "COM<n>" opens /dev/ttyS<n-1>; a name starting with '/' is opened as the device path itself.
    // 1 when the port is open and configured, else 0.
    int Open(MessageReceiver* pNotify, const char* pszPort);
    // Stops a running receive and closes the port.
    void Close();
    // Writes the whole text and waits for it to leave; 0 without a port, on an error or when the
    // write time limit passes (XOFF in force, a stalled line).
    int Send(const char* pszText);
    // 1 when a receive thread was started (for one line), 0 without an open port.
    int StartReceive();
    // Stops the receive thread and joins it; returns at once whatever the thread is waiting for.
    // 1 when a receive was running.
    int StopReceive();
    // Reads one line in the calling thread: 1 with the line in the link, 0 when stopped or without a port.
    int ReadLine();
    // The complete line after WM_SERIAL_RECEIVED (without CR and LF); while a line comes in, its bytes so far.
    void GetLine(std::string* pOut) const;
    // True when a WM_SERIAL_RECEIVED with this lParam comes from the link's current receive: a line
    // posted before a stop, a restart, an Open or a Close is stale and is to be dropped.
    bool IsCurrent(LPARAM lParam) const;

    // Shows the refusal of a port that cannot be opened; without one it goes to the log.
    std::function<void(const std::string&)> m_fnMessageBox;

    int m_nBaudRate = 0;
    std::string m_strPort;

private:
    enum class ReadResult { Line, Stopped };
    static void ReceiveThreadProc(CComPort* pThis, unsigned nGeneration);
    ReadResult ReceiveLine();
    bool WaitReadable(bool& bStopped);
    void PauseAfterError(bool& bStopped);
    bool ConfigurePort();
    void JoinThread();
    void ClearWake();
    void SetLine(std::string line);

    int m_nFd = -1;      // the port; owned by the link, closed only after the receive thread ended
    int m_nWakeFd = -1;  // eventfd that wakes a waiting read when a stop is asked for
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bReceiving{0};
    std::atomic<unsigned> m_nGeneration{0};
    std::thread m_thread;
    MessageReceiver* m_pNotify = nullptr;
    mutable std::mutex m_lineMutex;
    std::string m_strLine;
};


// The device path of a port name: "COM<n>" (n from 1) is /dev/ttyS<n-1>, a path starting with '/' is
// itself; empty for anything else.
std::string ComPortDevicePath(const std::string& strPort);
