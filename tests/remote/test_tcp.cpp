// The TCP link against a scripted loopback peer: the login line, line framing and hand-over, connection
// failures, Close from every state, sends to a closed peer, the line cap and what reaches the log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "remote/tcp.h"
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
        {"LOGINalice s3cret\n", "TCP送信:[LOGINalice s3cret]\r\n"},
        {"+7776FU\n", "TCP送信:[+7776FU]\r\n"},
        {"\n", "TCP送信:[]\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTcp::SendLogText(c.pszSent), c.pszLogged) << c.pszSent;
}

TEST(TcpText, ErrorTexts)
{
    EXPECT_EQ(CTcp::GetErrorText(ECONNREFUSED), "接続を拒否されました(" + std::to_string(ECONNREFUSED) + ")");
    EXPECT_EQ(CTcp::GetErrorText(12345), "未知のWSAエラーです(12345)");
}

}  // namespace
