// The line link of network play: one TCP connection at a time, as client (connect and log in) or as a
// one-client server. A receive thread cuts the peer's bytes into lines and hands them over one at a time
// with WM_TCP_RECEIVED (wParam this link, lParam the connection's generation). A connection that ends by
// itself (the peer closed it, an error, an over-long line, a client that could not connect, a send that
// could not go out) is reported once with WM_TCP_CLOSED after its last line; one ended by Close is not.
// Nothing here makes the caller wait on the network: sends are queued for a sending thread, host names
// are resolved on a thread that Close leaves behind, and Close wakes every wait of the link's threads.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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
    TCP_END_LOST = 2,            // the peer closed the connection, a receive or send error, a send that timed
                                 // out or more queued than MAX_SEND_QUEUE_BYTES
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
    // Queues the whole text for the sending thread (the caller supplies the "\n") and returns at once; 1
    // when queued. 0 when not connected, when the link was lost, or when the queue would grow past
    // m_nSendQueueMax (the link then ends as lost). A queued text that later cannot go out ends the link
    // as lost too.
    int Send(const char* pszText);
    // Ends the connection from any state at once: the link's threads are woken and joined (none of them
    // waits on the network), what is still queued is handed to the system as far as it takes it without
    // waiting, and the sockets are closed; always 1.
    int Close();
    // Ends the connection without waiting for the queue (after a "LOGOUT"): from now on the state is 0 and
    // nothing more is sent, handed over or reported; in the background the sending thread sends what is
    // queued (bounded by m_nSendTimeoutMs), closes the sending side and gives the peer nGraceMs to close
    // its own, while its lines are read and dropped. Close or a new start cuts this short. Always 1.
    int CloseAfterSending(int nGraceMs);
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
    // The most bytes waiting to be sent (queued and not yet taken by the system); a send past it ends the
    // link as lost.
    std::size_t m_nSendQueueMax = 1024 * 1024;
    // The longest the system may refuse to take any byte of a queued text before the link is given up.
    int m_nSendTimeoutMs = 30000;
    // Turns a host name or dotted address into an IPv4 address (the port is set by the caller); false when
    // it cannot. It runs on a thread of its own that Close does not wait for, so it must own what it uses
    // (tests put a stub here).
    using ResolveFn = std::function<bool(const std::string& strHost, sockaddr_in& addr)>;
    ResolveFn m_fnResolve;
    static bool ResolveByName(const std::string& strHost, sockaddr_in& addr);

private:
    void ReceiveThread(unsigned nGeneration);
    bool InitClient();
    bool InitServer();
    bool Resolve(sockaddr_in& addr);
    bool ConnectOnce(const sockaddr_in& addr, int& nError);
    bool SendLogin();
    bool AcceptOne();
    // Waits for the events on fd (none: only the pause) or a wake-up (Close, a lost or finished link):
    // 1 ready, 0 timed out, -1 woken.
    int WaitFor(int fd, short nEvents, int nTimeoutMs);
    void Wake();
    // TCP_END_NONE when Close or CloseAfterSending ended it.
    int ReceiveLoop(unsigned nGeneration);
    bool HandOver(std::string& strLine, unsigned nGeneration);
    // Writes the bytes from nSent on, waiting for room (or a wake-up) at most m_nSendTimeoutMs at a time:
    // 0 all written, -1 woken, else the error code.
    int WriteAll(int fd, std::string_view text, std::size_t& nSent);
    void SendThread();
    bool SendQueued(int fd);
    void FinishClosing(int fd);
    // The link is given up for a send that could not go out: reported as lost by the receive thread.
    void SendLost(const std::string& strWhy);
    void FlushQueue();
    void DiscardReceived();
    bool SetSocket(int& fdMember, int fd);
    void DropSocket(int& fdMember);
    void ShutdownSockets();
    void CloseSockets();
    void StartThread();

    int m_bClient = 0;
    std::atomic<int> m_nConnectState{0};
    std::thread m_thread;
    std::thread m_sendThread;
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
    std::condition_variable m_cvTaken;
    bool m_bLineWaiting = false;
    unsigned m_nGeneration = 0;
    std::atomic<bool> m_bStop{false};
    int m_fdWake = -1;                // eventfd that wakes the link's threads' waits; read only at a start

    std::mutex m_sendMutex;           // guards the send queue and its count
    std::condition_variable m_cvSend;
    std::deque<std::string> m_sendQueue;
    std::size_t m_nQueuedBytes = 0;   // in the queue and in the sending thread's hands
    std::atomic<bool> m_bSendLost{false};
    std::atomic<bool> m_bClosing{false};  // CloseAfterSending: drain, then end unreported
    int m_nCloseGraceMs = 0;          // under m_sendMutex
};

