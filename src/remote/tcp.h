// The line link of network play: one TCP connection at a time, as client (connect and log in) or as a
// one-client server. A receive thread cuts the peer's bytes into lines and hands them over one at a time
// with WM_TCP_RECEIVED (wParam this link, lParam the connection's generation). A connection that ends by
// itself (the peer closed it, an error, an over-long line, a client that could not connect) is reported
// once with WM_TCP_CLOSED after its last line; one ended by Close is not.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/message.h"

struct sockaddr_in;

// Where a client connects to and who it logs in as.
struct STcpClientParams {
    std::string strHost;
    int nPort = 0;
    std::string strUser;
    std::string strPassword;
    int bExtMode = 0;
};

// How the last connection ended by itself.
enum {
    TCP_END_NONE = 0,            // not ended, or ended by Close
    TCP_END_CONNECT_FAILED = 1,  // a client that could not connect (or send its login), or a server that could not listen
    TCP_END_LOST = 2,            // the peer closed the connection, or a receive error
    TCP_END_LINE_TOO_LONG = 3,   // closed for a line longer than MAX_LINE_BYTES
};

class CTcp {
public:
    CTcp();
    ~CTcp();
    CTcp(const CTcp&) = delete;
    CTcp& operator=(const CTcp&) = delete;

    // Start a connection in a new receive thread (an open one is closed first); 1 when the thread runs.
    int StartServer(MessageReceiver* pNotify, int nPort);
    int StartClient(MessageReceiver* pNotify, const STcpClientParams& params);
    // Sends the whole text (the caller supplies the "\n"); 1 when every byte went out.
    int Send(const char* pszText);
    // Ends the connection from any state and waits for the receive thread; always 1.
    int Close();
    // Takes the line of a WM_TCP_RECEIVED and lets the receive thread go on; false for a message of a
    // connection that was closed or restarted since it was posted.
    bool GetReceivedLine(LPARAM lParam, std::string& strLine);

    int GetConnectState() const { return m_nConnectState.load(); }
    // The message's connection is the link's current one (not closed or restarted since).
    bool IsCurrent(LPARAM lParam) const;
    // How the connection of the last WM_TCP_CLOSED ended (TCP_END_...).
    int GetEndKind() const { return m_nEndKind.load(); }
    // 1 when the last connection was started as a client.
    int IsClient() const { return m_bClient; }
    int GetExtMode() const { return m_bExtMode.load(); }
    void SetExtMode(int bExtMode) { m_bExtMode.store(bExtMode); }
    // The port the server listens on once listening (the one asked for, or the system's choice for 0).
    int GetListenPort() const { return m_nListenPort.load(); }

    // The text of an error code as "%s(%d)".
    static std::string GetErrorText(int nError);
    // The log line of a sent text: "TCP送信:[text]" with the text made safe and a "LOGIN " line's password
    // shown as "********".
    static std::string SendLogText(std::string_view text);

    static constexpr std::size_t MAX_LINE_BYTES = 16384;
    // Connection attempts against a refusing server and the pause between them.
    int m_nConnectAttempts = 20;
    int m_nRetryIntervalMs = 1000;

private:
    void ReceiveThread(unsigned nGeneration);
    bool InitClient();
    bool InitServer();
    bool Resolve(sockaddr_in& addr);
    bool ConnectOnce(const sockaddr_in& addr, int& nError);
    bool SendLogin();
    bool AcceptOne();
    // Waits for the events on fd (none: only the pause) or Close: 1 ready, 0 timed out, -1 stopped.
    int WaitFor(int fd, short nEvents, int nTimeoutMs);
    // TCP_END_NONE when Close ended it.
    int ReceiveLoop(unsigned nGeneration);
    bool HandOver(std::string& strLine, unsigned nGeneration);
    int SendBytes(std::string_view text, const std::string& strLogText);
    bool SetSocket(int& fdMember, int fd);
    void DropSocket(int& fdMember);
    void ShutdownSockets();
    void CloseSockets();
    void StartThread();

    int m_bClient = 0;
    std::atomic<int> m_nConnectState{0};
    std::thread m_thread;
    int m_nPort = 0;
    std::string m_strHost = "127.0.0.1";
    int m_sock = -1;        // owned by Close/the destructor; the receive thread only creates it
    int m_sockListen = -1;
    std::string m_strLine;
    std::string m_strUser;
    std::string m_strPassword;
    MessageReceiver* m_pNotify = nullptr;
    std::atomic<int> m_bExtMode{0};
    std::atomic<int> m_nListenPort{0};
    std::atomic<int> m_nEndKind{TCP_END_NONE};

    mutable std::mutex m_mutex;       // guards the sockets' values, the line hand-over and the generation
    std::mutex m_sendMutex;           // one sender at a time; closing waits for a send in progress
    std::condition_variable m_cvTaken;
    bool m_bLineWaiting = false;
    unsigned m_nGeneration = 0;
    std::atomic<bool> m_bStop{false};
    int m_fdWake = -1;                // eventfd that wakes the receive thread's waits on Close
};

