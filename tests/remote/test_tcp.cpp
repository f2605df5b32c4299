// The TCP link against a scripted loopback peer: the login line, line framing and hand-over, connection
// failures, Close from every state, sends to a closed or silent peer, the line cap and what reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "platform/codepage.h"
#include "remote/tcp.h"
#include "remote/tcp_text.h"
#include "shared/info_window.h"
#include "tcp_test_peer.h"

using namespace tcptest;

namespace {

// The client's note once the host is resolved and the connection attempts begin.
const std::string kConnecting = "\r\nTCPIP接続します\r\n";

class TcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        m_logPath = (std::filesystem::temp_directory_path() /
                     (std::string("tavrine_tcp_") + pInfo->name() + "_" + std::to_string(::getpid()) + ".log"))
                        .string();
        m_pLog = std::make_unique<CInfoWindow>(9, true, m_logPath);
        g_pInfoWindow = m_pLog.get();
    }

    void TearDown() override
    {
        m_pTcp.reset();  // joins the receive thread before the log goes
        g_pInfoWindow = nullptr;
        m_pLog.reset();
        std::filesystem::remove(m_logPath);
    }

    std::string Log() const { return m_pLog->GetText(); }

    std::size_t LogCount(const std::string& text) const
    {
        const std::string strLog = Log();
        std::size_t nCount = 0;
        for (std::size_t i = strLog.find(text); i != std::string::npos; i = strLog.find(text, i + 1))
            ++nCount;
        return nCount;
    }

    std::string LogFile() const
    {
        std::ifstream in(m_logPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Takes the next current line handed over; false when none came within the wait.
    bool NextLine(std::string& strLine, int nTimeoutMs = kGuardMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        for (;;) {
            bool bTaken = false;
            m_receiver.pump([&](const PostedMessage& msg) {
                if (!bTaken && msg.nMsg == WM_TCP_RECEIVED && msg.wParam == reinterpret_cast<WPARAM>(m_pTcp.get()))
                    bTaken = m_pTcp->GetReceivedLine(msg.lParam, strLine);
            });
            if (bTaken)
                return true;
            const auto nLeft =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (nLeft <= 0 || !m_receiver.waitForMessage(static_cast<int>(nLeft)))
                return false;
        }
    }

    // Starts the client against a peer listening here and returns the peer's end of the connection.
    CFd ConnectToPeer(const CFd& listen, int bExtMode = 0)
    {
        STcpClientParams params{"127.0.0.1", BoundPort(listen.Get()), "alice", "s3cret", bExtMode};
        m_pTcp->StartClient(&m_receiver, params);
        return Accept(listen.Get());
    }

    // The peer's end of a client connection whose login line arrived.
    CFd LoggedInPeer(const CFd& listen)
    {
        CFd peer = ConnectToPeer(listen);
        EXPECT_EQ(ReadLine(peer.Get()), "LOGIN alice s3cret\n");
        return peer;
    }

    // The same with a first line posted and not taken, so the receive thread holds the second and the
    // link stays in state 2 whatever the peer does next.
    CFd PeerWithLineWaiting(const CFd& listen)
    {
        CFd peer = LoggedInPeer(listen);
        SendAll(peer.Get(), "one\ntwo\n");
        EXPECT_TRUE(m_receiver.waitForMessage(kGuardMs));
        return peer;
    }

    bool WaitIdle(int nGuardMs = kGuardMs)
    {
        return WaitUntil([&] { return m_pTcp->GetConnectState() == 0; }, nGuardMs);
    }

    // Runs Close on another thread; true when it returned within the guard.
    bool CloseReturns(int nGuardMs = 2000)
    {
        auto done = std::async(std::launch::async, [&] { return m_pTcp->Close(); });
        return done.wait_for(std::chrono::milliseconds(nGuardMs)) == std::future_status::ready && done.get() == 1;
    }

    std::string m_logPath;
    std::unique_ptr<CInfoWindow> m_pLog;
    QueueReceiver m_receiver;
    std::unique_ptr<CTcp> m_pTcp = std::make_unique<CTcp>();
};

TEST_F(TcpTest, ClientSendsTheLoginLineFirstAndNeverLogsThePassword)
{
    struct SCase {
        int bExtMode;
        const char* pszWire;
        const char* pszLogged;
    };
    for (const SCase& c : {SCase{0, "LOGIN alice s3cret\n", "TCP送信:[LOGIN alice ********]\r\n"},
                           SCase{1, "LOGIN alice s3cret x1\n", "TCP送信:[LOGIN alice ******** x1]\r\n"}}) {
        SCOPED_TRACE(c.pszWire);
        CFd listen = Listen();
        CFd peer = ConnectToPeer(listen, c.bExtMode);
        ASSERT_GE(peer.Get(), 0);
        EXPECT_EQ(ReadLine(peer.Get()), c.pszWire);
        ASSERT_TRUE(WaitUntil([&] { return m_pTcp->GetConnectState() == 2; }));
        EXPECT_EQ(m_pTcp->GetExtMode(), c.bExtMode);
        EXPECT_NE(Log().find(c.pszLogged), std::string::npos);
        // An empty text succeeds and sends nothing; the next bytes on the wire are the following text.
        EXPECT_EQ(m_pTcp->Send(""), 1);
        EXPECT_EQ(m_pTcp->Send("%CHAT hello\n"), 1);
        EXPECT_EQ(ReadLine(peer.Get()), "%CHAT hello\n");
        EXPECT_NE(Log().find("TCP送信:[]\r\n"), std::string::npos);
        m_pTcp->Close();
    }
    EXPECT_EQ(Log().find("s3cret"), std::string::npos);
    EXPECT_EQ(LogFile().find("s3cret"), std::string::npos);
    EXPECT_NE(LogFile().find("LOGIN alice ********"), std::string::npos);
}

TEST_F(TcpTest, LinesAreTrimmedHandedOverOneAtATimeAndEmptyOnesDropped)
{
    CFd listen = Listen();
    CFd peer = LoggedInPeer(listen);
    SendAll(peer.Get(), "first\r\n\r\n \t\r\nsecond line \t\r\n");

    std::string strLine;
    ASSERT_TRUE(m_receiver.waitForMessage(kGuardMs));
    // The second line waits until the first was taken: nothing more is posted meanwhile.
    EXPECT_FALSE(WaitUntil([&] { return m_receiver.size() > 1; }, 100));
    ASSERT_TRUE(NextLine(strLine));
    EXPECT_EQ(strLine, "first");
    ASSERT_TRUE(NextLine(strLine));
    EXPECT_EQ(strLine, "second line");
    // Zero bytes stay in the line: it is handed over as sent, for the protocol to judge.
    using namespace std::string_literals;
    SendAll(peer.Get(), "LO\0GIN u\0ser\r\n"s);
    ASSERT_TRUE(NextLine(strLine));
    EXPECT_EQ(strLine, "LO\0GIN u\0ser"s);

    // A partial line is lost when the peer closes.
    SendAll(peer.Get(), "partial");
    peer.Reset();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(NextLine(strLine, 0));
    EXPECT_EQ(LogCount("TCP受信:空行を受信->無視\r\n"), 2u);
    EXPECT_NE(Log().find("CTcp::ReceiveLine() ソケットが閉じています\r\n"), std::string::npos);
    EXPECT_EQ(m_pTcp->Send("late\n"), 0);
    EXPECT_NE(Log().find("CTcp::Send() 接続されていません\r\n"), std::string::npos);
}

TEST_F(TcpTest, LineLengthIsCapped)
{
    for (const std::size_t nLength : {CTcp::MAX_LINE_BYTES, CTcp::MAX_LINE_BYTES + 1}) {
        SCOPED_TRACE(nLength);
        CFd listen = Listen();
        CFd peer = LoggedInPeer(listen);
        SendAll(peer.Get(), std::string(nLength, 'a') + "\n");
        std::string strLine;
        if (nLength <= CTcp::MAX_LINE_BYTES) {
            ASSERT_TRUE(NextLine(strLine));
            EXPECT_EQ(strLine.size(), nLength);
        } else {
            ASSERT_TRUE(WaitIdle());
            EXPECT_FALSE(NextLine(strLine, 0));
            EXPECT_NE(Log().find("受信した行が長すぎます"), std::string::npos);
        }
        m_pTcp->Close();
    }
}

TEST_F(TcpTest, RefusedConnectionIsRetriedThenGivenUp)
{
    // Given up after the attempts, with the refusal's text.
    m_pTcp->m_nConnectAttempts = 3;
    m_pTcp->m_nRetryIntervalMs = 1;
    m_pTcp->StartClient(&m_receiver, {"127.0.0.1", FreePort(), "alice", "s3cret", 0});
    ASSERT_TRUE(WaitIdle());
    EXPECT_NE(Log().find("CTcp::InitClient() クライアント接続エラー：接続を拒否されました(" +
                         std::to_string(ECONNREFUSED) + ")\r\n"),
              std::string::npos);
    EXPECT_EQ(Log().find("TCPIP接続しました"), std::string::npos);

    // A server that starts listening while the client retries is reached.
    CFd listen(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int nPort = FreePort();
    m_pTcp->m_nConnectAttempts = 100000;
    m_pTcp->StartClient(&m_receiver, {"127.0.0.1", nPort, "bob", "pw", 0});
    ASSERT_TRUE(WaitUntil([&] { return LogCount(kConnecting) == 2; }));
    sockaddr_in addr = Loopback(nPort);
    const int nOn = 1;
    ::setsockopt(listen.Get(), SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    ASSERT_EQ(::bind(listen.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(listen.Get(), 1);
    CFd peer = Accept(listen.Get());
    ASSERT_GE(peer.Get(), 0);
    EXPECT_EQ(ReadLine(peer.Get()), "LOGIN bob pw\n");
}

TEST_F(TcpTest, UnresolvableHostFailsAtOnce)
{
    m_pTcp->StartClient(&m_receiver, {"no-such-host.invalid", 4081, "alice", "s3cret", 0});
    ASSERT_TRUE(WaitIdle(30000));  // a resolver without a reachable name server may take its time-outs
    EXPECT_NE(Log().find("サーバのホスト名が解決できませんでした\r\n"), std::string::npos);
    EXPECT_EQ(LogCount(kConnecting), 0u);
}

TEST_F(TcpTest, ServerTakesOneClientAndRefusesASecond)
{
    m_pTcp->StartServer(&m_receiver, 0);
    ASSERT_TRUE(WaitUntil([&] { return m_pTcp->GetListenPort() != 0; }));
    CFd first;
    ASSERT_EQ(Connect(first, m_pTcp->GetListenPort()), 0);
    SendAll(first.Get(), "hello\n");
    std::string strLine;
    ASSERT_TRUE(NextLine(strLine));
    EXPECT_EQ(strLine, "hello");
    EXPECT_NE(Log().find("TCPIP接続しました:127.0.0.1\r\n"), std::string::npos);

    CFd second;
    EXPECT_EQ(Connect(second, m_pTcp->GetListenPort()), ECONNREFUSED);
    EXPECT_EQ(m_pTcp->Send("reply\n"), 1);
    EXPECT_EQ(ReadLine(first.Get()), "reply\n");
}

TEST_F(TcpTest, CloseReturnsFromAccept)
{
    m_pTcp->StartServer(&m_receiver, 0);
    ASSERT_TRUE(WaitUntil([&] { return m_pTcp->GetListenPort() != 0; }));
    EXPECT_TRUE(CloseReturns());
    EXPECT_EQ(m_pTcp->GetConnectState(), 0);
    EXPECT_NE(Log().find("TCP受信用スレッドが停止するまで待つ\r\n"), std::string::npos);
}

TEST_F(TcpTest, CloseReturnsFromConnect)
{
    // A listener whose queue is full leaves further connects pending.
    CFd listen = Listen(0);
    CFd filler;
    ASSERT_EQ(Connect(filler, BoundPort(listen.Get())), 0);
    m_pTcp->StartClient(&m_receiver, {"127.0.0.1", BoundPort(listen.Get()), "alice", "s3cret", 0});
    ASSERT_TRUE(WaitUntil([&] { return LogCount(kConnecting) == 1; }));
    EXPECT_TRUE(CloseReturns());

    // Also from the pause between refused attempts.
    m_pTcp->m_nRetryIntervalMs = 60000;
    m_pTcp->StartClient(&m_receiver, {"127.0.0.1", FreePort(), "alice", "s3cret", 0});
    ASSERT_TRUE(WaitUntil([&] { return LogCount(kConnecting) == 2; }));
    EXPECT_TRUE(CloseReturns());
    EXPECT_EQ(m_pTcp->GetConnectState(), 0);
}

TEST_F(TcpTest, CloseReturnsFromReceiveAndLinesOfTheClosedLinkAreStale)
{
    CFd listen = Listen();
    CFd peer = PeerWithLineWaiting(listen);
    LPARAM nStale = 0;
    m_receiver.pump([&](const PostedMessage& msg) { nStale = msg.lParam; });
    EXPECT_TRUE(CloseReturns());

    // A new connection with a line waiting: the message of the old one does not take it.
    CFd peer2 = LoggedInPeer(listen);
    SendAll(peer2.Get(), "three\n");
    ASSERT_TRUE(m_receiver.waitForMessage(kGuardMs));
    std::string strLine;
    EXPECT_FALSE(m_pTcp->GetReceivedLine(nStale, strLine));
    ASSERT_TRUE(NextLine(strLine));
    EXPECT_EQ(strLine, "three");

    // And from a plain blocking receive.
    EXPECT_TRUE(CloseReturns());
    EXPECT_EQ(ReadLine(peer2.Get()), "");  // the peer sees the close
}

// A connection that ends by itself is reported once, after its last line, with how it ended; one that
// Close ends is not reported at all.
TEST_F(TcpTest, TheEndOfAConnectionIsReportedAfterItsLastLine)
{
    enum Ending { PEER_CLOSES, LINE_TOO_LONG, REFUSED, CLOSED_HERE };
    const struct {
        const char* szName;
        Ending ending;
        std::vector<std::string> lines;  // taken before the report
        int nEnd;                        // -1: no report
    } cases[] = {
        {"peer closes", PEER_CLOSES, {"last"}, TCP_END_LOST},
        {"over-long line", LINE_TOO_LONG, {"first"}, TCP_END_LINE_TOO_LONG},
        {"refused", REFUSED, {}, TCP_END_CONNECT_FAILED},
        {"closed here", CLOSED_HERE, {"first"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        m_pTcp = std::make_unique<CTcp>();
        m_pTcp->m_nConnectAttempts = 1;
        CFd listen = Listen();
        if (c.ending == REFUSED)
            m_pTcp->StartClient(&m_receiver, {"127.0.0.1", FreePort(), "alice", "s3cret", 0});
        CFd peer = c.ending == REFUSED ? CFd() : LoggedInPeer(listen);
        if (c.ending != REFUSED) {
            const std::string text = c.ending == LINE_TOO_LONG ? "first\n" + std::string(CTcp::MAX_LINE_BYTES + 1, 'a')
                                     : c.ending == PEER_CLOSES ? "last\n"
                                                               : "first\n";
            SendAll(peer.Get(), text);
            if (c.ending == PEER_CLOSES)
                peer.Reset();
        }
        std::vector<std::string> lines;
        int nEnd = -1;
        int nReports = 0;
        const auto pumpAll = [&] {
            m_receiver.pump([&](const PostedMessage& msg) {
                std::string line;
                if (msg.nMsg == WM_TCP_RECEIVED && m_pTcp->GetReceivedLine(msg.lParam, line)) {
                    EXPECT_EQ(nReports, 0) << "a line after the report";
                    lines.push_back(line);
                } else if (msg.nMsg == WM_TCP_CLOSED && m_pTcp->IsCurrent(msg.lParam)) {
                    nReports++;
                    nEnd = m_pTcp->GetEndKind();
                }
            });
        };
        if (c.ending == CLOSED_HERE) {
            ASSERT_TRUE(WaitUntil([&] { pumpAll(); return !lines.empty(); }));
            m_pTcp->Close();
            WaitUntil([&] { pumpAll(); return false; }, 100);
        } else {
            ASSERT_TRUE(WaitUntil([&] { pumpAll(); return nReports > 0; }));
            WaitUntil([&] { pumpAll(); return false; }, 50);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(nEnd, c.nEnd);
        EXPECT_EQ(nReports, c.nEnd < 0 ? 0 : 1);
        m_pTcp.reset();
        m_receiver.pump([](const PostedMessage&) {});
    }
}

TEST_F(TcpTest, SendToAClosedPeerFailsWithoutSignal)
{
    CFd listen = Listen();
    CFd peer = PeerWithLineWaiting(listen);
    // The peer resets the connection.
    const linger reset{1, 0};
    ::setsockopt(peer.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    peer.Reset();
    EXPECT_TRUE(WaitUntil([&] { return m_pTcp->Send("ping\n") == 0; }));
    EXPECT_EQ(m_pTcp->Send("ping\n"), 0);
    EXPECT_NE(Log().find("CTcp::Send() 送信エラー："), std::string::npos);
}

// What Close leaves queued still goes out when the system takes it at once: a "LOGOUT" just before
// the close reaches the peer, then the connection ends in order.
TEST_F(TcpTest, CloseSendsWhatWasQueuedWithoutWaiting)
{
    CFd listen = Listen();
    CFd peer = LoggedInPeer(listen);
    ASSERT_TRUE(WaitUntil([&] { return m_pTcp->GetConnectState() == 2; }));
    EXPECT_EQ(m_pTcp->Send("%CHAT bye\n"), 1);
    EXPECT_EQ(m_pTcp->Send("LOGOUT\n"), 1);
    EXPECT_TRUE(CloseReturns());
    EXPECT_EQ(ReadLine(peer.Get()), "%CHAT bye\n");
    EXPECT_EQ(ReadLine(peer.Get()), "LOGOUT\n");
    EXPECT_EQ(ReadLine(peer.Get()), "");
}

// CloseAfterSending returns at once with the link idle to its callers; the queued lines still go out,
// then the sending side closes; what the peer answers is read and dropped, and the end is not reported.
// A peer that neither reads nor closes leaves it to Close, which does not wait for it either.
TEST_F(TcpTest, CloseAfterSendingEndsInTheBackground)
{
    CFd listen = Listen();
    CFd peer = PeerWithLineWaiting(listen);
    EXPECT_EQ(m_pTcp->Send("%CHAT bye\n"), 1);
    EXPECT_EQ(m_pTcp->Send("LOGOUT\n"), 1);
    EXPECT_EQ(m_pTcp->CloseAfterSending(60000), 1);
    EXPECT_EQ(m_pTcp->GetConnectState(), 0);
    EXPECT_EQ(m_pTcp->Send("late\n"), 0);
    EXPECT_EQ(ReadLine(peer.Get()), "%CHAT bye\n");
    EXPECT_EQ(ReadLine(peer.Get()), "LOGOUT\n");
    EXPECT_EQ(ReadLine(peer.Get()), "");  // the link closed its sending side
    SendAll(peer.Get(), "LOGOUT:completed\n");
    peer.Reset();
    ASSERT_TRUE(WaitUntil([&] { return LogCount("TCP受信停止\r\n") == 1; }));
    int nTaken = 0;
    int nReports = 0;
    m_receiver.pump([&](const PostedMessage& msg) {
        std::string line;
        if (msg.nMsg == WM_TCP_RECEIVED && m_pTcp->GetReceivedLine(msg.lParam, line))
            nTaken++;
        else if (msg.nMsg == WM_TCP_CLOSED)
            nReports++;
    });
    EXPECT_EQ(nTaken, 0);
    EXPECT_EQ(nReports, 0);

    // A silent peer: the queue cannot drain, and Close cuts the closing short.
    m_pTcp->m_nSendQueueMax = 64 * 1024 * 1024;
    CFd silent = LoggedInPeer(listen);
    ASSERT_TRUE(WaitUntil([&] { return m_pTcp->GetConnectState() == 2; }));
    const std::string block(1024 * 1024, 'x');
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(m_pTcp->Send((block + "\n").c_str()), 1);
    EXPECT_EQ(m_pTcp->CloseAfterSending(60000), 1);
    EXPECT_TRUE(CloseReturns());
}

// A peer that accepts and never reads while 10 MB of chat go out: the loop that sends keeps ticking,
// and the link ends as lost, whether the queue overflows first or a send times out first.
TEST_F(TcpTest, APeerThatStopsReadingNeverHoldsUpTheSender)
{
    const struct {
        const char* szName;
        std::size_t nQueueMax;
        int nTimeoutMs;
        const char* szWhy;
    } cases[] = {
        {"queue overflows", CTcp().m_nSendQueueMax, 60000, "バイトを超えたため切断します"},
        {"send times out", 64 * 1024 * 1024, 100, "CTcp::Send() 送信エラー：タイムアウトしました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        m_pTcp = std::make_unique<CTcp>();
        m_pTcp->m_nSendQueueMax = c.nQueueMax;
        m_pTcp->m_nSendTimeoutMs = c.nTimeoutMs;
        // A small receive buffer, inherited by the accepted socket, so that the system's buffers fill soon.
        CFd listen(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int nSmall = 4096;
        ::setsockopt(listen.Get(), SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof nSmall);
        sockaddr_in addr = Loopback(0);
        ASSERT_EQ(::bind(listen.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::listen(listen.Get(), 1);
        CFd peer = LoggedInPeer(listen);
        ASSERT_TRUE(WaitUntil([&] { return m_pTcp->GetConnectState() == 2; }));

        struct SLoop {
            double dLongestGapMs = 0;
            double dLongestSendMs = 0;  // of the gap, the part spent in Send (its log line included)
            std::size_t nQueued = 0;
            int nTicks = 0;
            int nEnd = -1;
        };
        // The event loop: every tick sends a chat line while the link takes them and delivers the link's
        // messages, until the end is reported.
        auto loop = std::async(std::launch::async, [&] {
            SLoop result;
            const std::string line = "%%CHAT " + std::string(1024, 'c') + "\n";
            bool bRefused = false;
            auto last = std::chrono::steady_clock::now();
            for (; result.nEnd < 0; result.nTicks++) {
                const auto now = std::chrono::steady_clock::now();
                result.dLongestGapMs =
                    std::max(result.dLongestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                if (!bRefused && result.nQueued < 10u * 1024 * 1024) {
                    const int nSent = m_pTcp->Send(line.c_str());
                    result.dLongestSendMs = std::max(
                        result.dLongestSendMs,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count());
                    if (nSent == 1)
                        result.nQueued += line.size();
                    else
                        bRefused = true;
                } else {
                    m_receiver.waitForMessage(10);
                }
                m_receiver.pump([&](const PostedMessage& msg) {
                    if (msg.nMsg == WM_TCP_CLOSED && m_pTcp->IsCurrent(msg.lParam))
                        result.nEnd = m_pTcp->GetEndKind();
                });
            }
            return result;
        });
        // Only a guard against a hang: the loop that went on ends with the report.
        ASSERT_EQ(loop.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "the loop hung";
        const SLoop result = loop.get();
        std::printf("[ %s ] %zu bytes queued in %d ticks, longest gap between ticks %.1f ms, longest Send %.1f ms\n",
                    c.szName, result.nQueued, result.nTicks, result.dLongestGapMs, result.dLongestSendMs);
        EXPECT_EQ(result.nEnd, TCP_END_LOST);
        EXPECT_NE(Log().find(c.szWhy), std::string::npos);
        EXPECT_EQ(m_pTcp->Send("+7776FU\n"), 0);
        m_pTcp.reset();
    }
}

// Close never waits for a resolver that does not answer: it is left to finish on its own thread, and
// the link connects again at once.
TEST_F(TcpTest, CloseDoesNotWaitForTheResolver)
{
    struct SGate {
        std::mutex mutex;
        std::condition_variable cv;
        bool bEntered = false;
        bool bOpen = false;
        bool bReturned = false;
    };
    auto pGate = std::make_shared<SGate>();
    m_pTcp->m_fnResolve = [pGate](const std::string&, sockaddr_in&) {
        std::unique_lock lock(pGate->mutex);
        pGate->bEntered = true;
        pGate->cv.notify_all();
        pGate->cv.wait(lock, [&] { return pGate->bOpen; });
        pGate->bReturned = true;
        pGate->cv.notify_all();
        return false;
    };
    m_pTcp->StartClient(&m_receiver, {"silent.example", 4081, "alice", "s3cret", 0});
    {
        std::unique_lock lock(pGate->mutex);
        ASSERT_TRUE(pGate->cv.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return pGate->bEntered; }));
    }
    EXPECT_TRUE(CloseReturns());
    EXPECT_EQ(m_pTcp->GetConnectState(), 0);

    // The next connection, its name resolved by a resolver that answers, while the first one still hangs.
    CFd listen = Listen();
    const int nPort = BoundPort(listen.Get());
    m_pTcp->m_fnResolve = [](const std::string& strHost, sockaddr_in& addr) {
        addr = Loopback(0);
        return strHost == "peer.example";
    };
    m_pTcp->StartClient(&m_receiver, {"peer.example", nPort, "alice", "s3cret", 0});
    CFd peer = Accept(listen.Get());
    ASSERT_GE(peer.Get(), 0);
    EXPECT_EQ(ReadLine(peer.Get()), "LOGIN alice s3cret\n");
    {
        std::lock_guard lock(pGate->mutex);
        EXPECT_FALSE(pGate->bReturned);
        pGate->bOpen = true;
    }
    pGate->cv.notify_all();
    {
        std::unique_lock lock(pGate->mutex);
        EXPECT_TRUE(pGate->cv.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return pGate->bReturned; }));
    }
    EXPECT_EQ(Log().find("サーバのホスト名が解決できませんでした"), std::string::npos);

    // A resolver that answers "no" fails the connection as before.
    m_pTcp->StartClient(&m_receiver, {"nowhere.example", nPort, "alice", "s3cret", 0});
    ASSERT_TRUE(WaitIdle());
    EXPECT_NE(Log().find("サーバのホスト名が解決できませんでした\r\n"), std::string::npos);
}

TEST_F(TcpTest, CloseOnAnIdleLinkLogsOneLine)
{
    EXPECT_EQ(m_pTcp->Close(), 1);
    EXPECT_EQ(Log(), "ソケットを閉じます\r\n");
}

// Every "LOGIN " line sent, the link's own or a caller's (a series' next login), hides its password.
TEST(TcpText, SentLinesAreLoggedWithLoginPasswordsMasked)
{
    const struct {
        const char* pszSent;
        const char* pszLogged;
    } cases[] = {
        {"LOGIN alice s3cret\n", "TCP送信:[LOGIN alice ********]\r\n"},
        {"LOGIN alice s3cret x1\n", "TCP送信:[LOGIN alice ******** x1]\r\n"},
        {"LOGIN alice two words\n", "TCP送信:[LOGIN alice ********]\r\n"},
        {"LOGIN alice  x1\n", "TCP送信:[LOGIN alice ******** x1]\r\n"},
        {"LOGIN alice\n", "TCP送信:[LOGIN alice]\r\n"},
        {"LOGINalice s3cret\n", "TCP送信:[LOGINalice ********]\r\n"},
        {"LOGIN  s3cret\n", "TCP送信:[LOGIN  ********]\r\n"},
        {"+7776FU\n", "TCP送信:[+7776FU]\r\n"},
        {"\n", "TCP送信:[]\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTcp::SendLogText(c.pszSent), c.pszLogged) << c.pszSent;
}

// A received line as the log shows it: a login's password is masked whatever bytes part or surround the
// words, however they are spaced or cased; the flag " x1" and a server's reply stay.
TEST(TcpText, LoginLinesAreMaskedWhateverBytesTheyHold)
{
    using namespace std::string_literals;
    const struct {
        std::string line, logged;
    } cases[] = {
        {"LOGIN alice s3cret", "LOGIN alice ********"},
        {"LOGIN alice s3cret x1", "LOGIN alice ******** x1"},
        {"LOGIN alice  s3cret", "LOGIN alice ********"},
        {"LOGIN alice s3cret  ", "LOGIN alice ********"},
        {"LOGIN  s3cret", "LOGIN  ********"},
        {"LOGIN  alice\t s3cret  x1", "LOGIN  ******** x1"},
        {"  login alice s3cret", "login alice ********"},
        {"Login\talice\ts3cret", "Login\talice ********"},
        {"LOGIN alice two words", "LOGIN alice ********"},
        {"LOGIN alice\rs3cret", "LOGIN alice ********"},
        {"LOGIN alice x1", "LOGIN alice ********"},
        {"LOGIN alice パスワード", "LOGIN alice ********"},
        {"LOGIN ali\x01" "ce s3cret", "LOGIN ali ********"},
        {"LOGINalice s3cret", "LOGINalice ********"},
        {"L O G I N alice s3cret", "L O G I N alice ********"},
        {"\xEF\xBB\xBFLOGIN alice s3cret", "LOGIN alice ********"},
        // Zero bytes anywhere: before, inside or after the word, between the words, in the password.
        {"\0LOGIN alice s3cret"s, "LOGIN alice ********"},
        {"LO\0GIN alice s3cret"s, "LO\0GIN alice ********"s},
        {"LOGIN\0alice s3cret"s, "LOGIN\0alice ********"s},
        {"LOGIN\0\0alice s3cret"s, "LOGIN\0 ********"s},
        {"LOGIN al\0ice s3cret"s, "LOGIN al ********"},
        {"LOGIN alice\0s3cret"s, "LOGIN alice ********"},
        {"LOGIN alice s3\0cret"s, "LOGIN alice ********"},
        {"LOGIN alice s3cret\0x1"s, "LOGIN alice ********"},
        // Nothing secret: no password, the server's replies, other lines.
        {"LOGIN alice", "LOGIN alice"},
        {"LOGIN alice  ", "LOGIN alice  "},
        {"LOGIN alice\0"s, "LOGIN alice\0"s},
        {"LOGIN", "LOGIN"},
        {"LOGIN:alice OK", "LOGIN:alice OK"},
        {"LOGIN:incorrect", "LOGIN:incorrect"},
        {"LOGOUT:completed", "LOGOUT:completed"},
        {"+7776FU,T5", "+7776FU,T5"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.logged, MaskLoginLine(c.line)) << EscapeForLog(c.line);
}

// The passwords this program knows (its own as the server, the one it sends as a client) are masked in a
// login line wherever they stand: as the name, glued to it, alone, before the flag, between control
// bytes, however the word is cased, however short. Other lines are the log's to mask: whatever a peer
// sends, the log holds neither password.
TEST(TcpText, KnownPasswordsAreMaskedWhereverTheyStand)
{
    using namespace std::string_literals;
    CInfoWindow window(9, false, "");
    CInfoWindow* pWas = g_pInfoWindow;
    g_pInfoWindow = &window;
    window.AddSecret("Zq7secret");  // the server's
    window.AddSecret("cl1ent-Pw");  // the client's
    window.AddSecret("pw");         // a short one
    const struct {
        std::string line, logged;
    } cases[] = {
        {"LOGIN bobZq7secret", "LOGIN bob********"},
        {"LOGIN bob.Zq7secret", "LOGIN bob.********"},
        {"LOGIN Zq7secret", "LOGIN ********"},
        {"LOGIN Zq7secret bob", "LOGIN ******** ********"},
        {"LOGIN Zq7secret x1", "LOGIN ******** ********"},
        {"LOGIN Zq7secret Zq7secret x1", "LOGIN ******** ******** x1"},
        {"LOGIN bob Zq7secretZq7secret", "LOGIN bob ********"},
        {"LOGIN Zq7secretbob Zq7secret", "LOGIN ********bob ********"},
        {"login Zq7secret", "login ********"},
        {"LoGiN\tZq7secret", "LoGiN\t********"},
        {"L O G I N Zq7secret", "L O G I N ********"},
        {"LOGIN\x01Zq7secret\x01x1", "LOGIN\x01******** ********"},
        {"\0LOGIN Zq7secret"s, "\0LOGIN ********"s},
        {"LOGIN\0Zq7secret"s, "LOGIN\0********"s},
        {"LOGIN:bobZq7secret OK", "LOGIN:bob******** OK"},
        {"LOGIN:Zq7secret OK", "LOGIN:******** OK"},
        {"LOGIN tavrine cl1ent-Pw x1", "LOGIN tavrine ******** x1"},
        {"LOGIN cl1ent-Pw", "LOGIN ********"},
        {"LOGIN pw pw x1", "LOGIN ******** ******** x1"},
        {"LOGIN bobpw", "LOGIN bob********"},
        // No login: unchanged here, masked by the log.
        {"Name+:bobZq7secret", "Name+:bobZq7secret"},
        {"%%CHAT Zq7secret", "%%CHAT Zq7secret"},
        {"##[CHAT] bob: cl1ent-Pw", "##[CHAT] bob: cl1ent-Pw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.logged, MaskLoginLine(c.line)) << EscapeForLog(c.line);
        OutputLog("TCP受信(UI):<" + EscapeForLog(MaskLoginLine(c.line)) + ">\r\n");
        OutputLog(CTcp::SendLogText(c.line + "\n"));
    }
    g_pInfoWindow = pWas;
    const std::string log = window.GetText();
    EXPECT_EQ(log.find("Zq7secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("cl1ent-Pw"), std::string::npos) << log;
    EXPECT_NE(log.find("TCP受信(UI):<Name+:bob********>"), std::string::npos) << log;
}

TEST(TcpText, ErrorTexts)
{
    EXPECT_EQ(CTcp::GetErrorText(ECONNREFUSED), "接続を拒否されました(" + std::to_string(ECONNREFUSED) + ")");
    EXPECT_EQ(CTcp::GetErrorText(12345), "未知のWSAエラーです(12345)");
}

}  // namespace
