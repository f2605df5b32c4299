// The serial-port link on a pseudo-terminal pair: the link opens the slave side by its path, the test
// drives the master side as the opponent.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "remote/com_port.h"
#include "shared/info_window.h"
#include "platform/message.h"

namespace {

constexpr int kComGuardMs = 5000;  // only against a hang; nothing waits this long when all is well

// Each test gets a fresh pseudo-terminal pair and a fresh info window in place of the global one,
// so log counts start from zero. Message boxes from the port are collected instead of shown.
class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        ASSERT_EQ(openpty(&m_nMaster, &m_nSlave, name, nullptr, nullptr), 0);
        m_strSlavePath = name;
        // The master side is non-blocking, so ReadAvailable drains it and stops when nothing is
        // left instead of blocking.
        fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
        m_pSavedWindow = g_pInfoWindow;
        m_pWindow = std::make_unique<CInfoWindow>(9, false, "");
        g_pInfoWindow = m_pWindow.get();
        m_port.m_fnMessageBox = [this](const std::string& text) { m_boxes.push_back(text); };
    }
    void TearDown() override
    {
        // The port is closed first because closing logs stop notes when a receive runs. Those
        // notes must still reach the test's window before the global is restored and the
        // descriptors are closed.
        m_port.Close();
        g_pInfoWindow = m_pSavedWindow;
        close(m_nSlave);
        close(m_nMaster);
    }

    void OpenSlave() { ASSERT_EQ(m_port.Open(&m_receiver, m_strSlavePath.c_str()), 1); }

    void PeerWrites(const std::string& bytes)
    {
        ASSERT_EQ(write(m_nMaster, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the link sent, read until nCount bytes came or the guard ran out, then whatever else is there.
    std::string PeerReads(std::size_t nCount)
    {
        std::string got;
        // Each round waits up to 100 ms for data. The deadline only ends a test whose bytes never
        // come.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComGuardMs);
        while (got.size() < nCount && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{m_nMaster, POLLIN, 0};
            poll(&pfd, 1, 100);
            ReadAvailable(got);
        }
        // One more drain after the count is reached catches extra bytes, so a send that wrote too
        // much shows up in the comparison.
        ReadAvailable(got);
        return got;
    }
    void ReadAvailable(std::string& got)
    {
        char buf[256];
        ssize_t n = 0;
        // read returns -1 once the non-blocking master is empty, which ends the loop.
        while ((n = read(m_nMaster, buf, sizeof buf)) > 0) {
            got.append(buf, static_cast<std::size_t>(n));
        }
    }

    // One line read in the test's thread, or "<stopped>".
    std::string ReadOneLine()
    {
        // ReadLine works in the caller's thread and returns 1 for a line. Any other result is
        // reported as "<stopped>".
        if (m_port.ReadLine() != 1) {
            return "<stopped>";
        }
        std::string line;
        m_port.GetLine(&line);
        return line;
    }

    std::vector<PostedMessage> Pump()
    {
        std::vector<PostedMessage> got;
        // Takes every queued message at once, in posting order.
        m_receiver.pump([&](const PostedMessage& msg) { got.push_back(msg); });
        return got;
    }

    // Waits (bounded) until the link shows the given partial line.
    bool LineSoFarIs(const std::string& expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComGuardMs);
        std::string line;
        do {
            m_port.GetLine(&line);
            if (line == expected) {
                return true;
            }
            // poll with no descriptors only sleeps for 1 ms between looks at the partial line.
            poll(nullptr, 0, 1);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    int CountInLog(const std::string& text) const
    {
        const std::string log = m_pWindow->GetText();
        int nCount = 0;
        // The search restarts one byte after each hit, so overlapping occurrences are counted too.
        for (auto pos = log.find(text); pos != std::string::npos; pos = log.find(text, pos + 1)) {
            ++nCount;
        }
        return nCount;
    }

    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_strSlavePath;
    QueueReceiver m_receiver;
    CComPort m_port;
    std::vector<std::string> m_boxes;
    std::unique_ptr<CInfoWindow> m_pWindow;
    CInfoWindow* m_pSavedWindow = nullptr;
};

// COMn maps to /dev/ttyS(n-1), so COM12 gives /dev/ttyS11. A device path passes unchanged. A zero,
// missing or trailing-letter number, lower case, or COM9999 gives an empty path.
TEST(ComPortPath, PortNamesMapToDevicePaths)
{
    const struct {
        const char* port;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyS11"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", ""}, {"COM", ""}, {"COM1x", ""}, {"com1", ""}, {"COM9999", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComPortDevicePath(c.port), c.path) << c.port;
    }
}

TEST_F(ComPortTest, AMissingPortIsRefusedWithItsNameOnce)
{
    for (const char* port : {"/dev/tavrine-no-such-port", "COM0", "LPT1"}) {
        m_boxes.clear();
        // Each refused open shows exactly one box naming the port. Afterwards both ways of
        // receiving are refused on the unopened port.
        EXPECT_EQ(m_port.Open(&m_receiver, port), 0);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], std::string("無効なＣＯＭポートです。[") + port + "]");
        EXPECT_EQ(m_port.StartReceive(), 0);
        EXPECT_EQ(m_port.ReadLine(), 0);
    }
}

TEST_F(ComPortTest, SendingWithoutAPortFails)
{
    // Without an open port the send fails and logs its note once.
    EXPECT_EQ(m_port.Send("%TORYO\n"), 0);
    EXPECT_EQ(CountInLog("COM PORTが接続されていません"), 1);
}

TEST_F(ComPortTest, SendWritesExactlyTheText)
{
    OpenSlave();
    EXPECT_EQ(m_port.Send("%TORYO\n"), 1);
    // Asking for 7 bytes and getting exactly "%TORYO\n" shows nothing was added, since extra bytes
    // would be drained too.
    EXPECT_EQ(PeerReads(7), "%TORYO\n");
    EXPECT_EQ(CountInLog("COM PORT送信:[%TORYO\n]\r\n"), 1);
}

TEST_F(ComPortTest, ALineSplitAcrossBurstsIsDeliveredOnce)
{
    OpenSlave();
    ASSERT_EQ(m_port.StartReceive(), 1);
    PeerWrites("+77");
    // The receive thread has taken the first burst but posts nothing until a line end arrives.
    ASSERT_TRUE(LineSoFarIs("+77"));  // the receiver has taken the first burst
    EXPECT_EQ(m_receiver.size(), 0u);
    PeerWrites("76FU\r");
    // The CR is already left out of the partial line; only the LF completes it.
    ASSERT_TRUE(LineSoFarIs("+7776FU"));
    PeerWrites("\n");
    ASSERT_TRUE(m_receiver.waitForMessage(kComGuardMs));
    const auto got = Pump();
    ASSERT_EQ(got.size(), 1u);
    // The message carries the port as wParam and a token in lParam, which IsCurrent checks against
    // the receive it came from.
    EXPECT_EQ(got[0].nMsg, WM_SERIAL_RECEIVED);
    EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(&m_port));
    EXPECT_TRUE(m_port.IsCurrent(got[0].lParam));
    std::string line;
    m_port.GetLine(&line);
    EXPECT_EQ(line, "+7776FU");
    EXPECT_EQ(CountInLog("COM受信[+7776FU]\r\n"), 1);
}

TEST_F(ComPortTest, TwoLinesInOneBurstNeedTwoReceives)
{
    OpenSlave();
    PeerWrites("+7776FU\r\n-3334FU\n");
    std::vector<std::string> lines;
    for (int i = 0; i < 2; ++i) {
        // One StartReceive delivers one line. The second line of the same burst is kept for the
        // next receive.
        ASSERT_EQ(m_port.StartReceive(), 1);
        ASSERT_TRUE(m_receiver.waitForMessage(kComGuardMs));
        const auto got = Pump();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(m_port.IsCurrent(got[0].lParam));
        m_port.GetLine(&lines.emplace_back());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"+7776FU", "-3334FU"}));
    // Nothing more came: a third receive waits until it is stopped, and posts nothing.
    ASSERT_EQ(m_port.StartReceive(), 1);
    EXPECT_EQ(m_port.StopReceive(), 1);
    EXPECT_EQ(m_receiver.size(), 0u);
}

TEST_F(ComPortTest, AStopEndsAWaitingReceiveWithoutDelivery)
{
    OpenSlave();
    ASSERT_EQ(m_port.StartReceive(), 1);
    EXPECT_EQ(m_port.StopReceive(), 1);
    EXPECT_EQ(m_receiver.size(), 0u);
    // A stop logs twice, once from the caller and once from the thread. A second stop finds
    // nothing running and returns 0.
    EXPECT_EQ(CountInLog("COM受信停止\r\n"), 2);  // the caller's note and the thread's
    EXPECT_EQ(m_port.StopReceive(), 0);
    // The link still works afterwards.
    PeerWrites("+7776FU\n");
    EXPECT_EQ(ReadOneLine(), "+7776FU");
}

TEST_F(ComPortTest, OpeningAgainOrClosingStopsTheReceiveFirst)
{
    OpenSlave();
    ASSERT_EQ(m_port.StartReceive(), 1);
    // Opening again while a receive runs stops it first and adds the two notes; Close does the
    // same.
    OpenSlave();
    EXPECT_EQ(CountInLog("COM受信停止\r\n"), 2);
    ASSERT_EQ(m_port.StartReceive(), 1);
    m_port.Close();
    EXPECT_EQ(CountInLog("COM受信停止\r\n"), 4);
    EXPECT_EQ(m_receiver.size(), 0u);
}

TEST_F(ComPortTest, ALinePostedBeforeAStopOrRestartIsStale)
{
    const struct {
        const char* name;
        void (*after)(CComPort&);
    } cases[] = {
        {"stop", [](CComPort& port) { port.StopReceive(); }},
        {"restart", [](CComPort& port) { port.StartReceive(); }},
        {"close", [](CComPort& port) { port.Close(); }},
    };
    // In each case a line has already been posted. The action that follows makes its token stale,
    // so IsCurrent rejects it.
    for (const auto& c : cases) {
        OpenSlave();
        ASSERT_EQ(m_port.StartReceive(), 1);
        PeerWrites("+7776FU\n");
        ASSERT_TRUE(m_receiver.waitForMessage(kComGuardMs)) << c.name;
        c.after(m_port);
        const auto got = Pump();
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_FALSE(m_port.IsCurrent(got[0].lParam)) << c.name;
        // Ends any receive a case left running, such as the restart case's, before the next round
        // opens the port again.
        m_port.StopReceive();
    }
}

TEST_F(ComPortTest, AnOverlongLineIsRefusedAndTheNextLineStillComes)
{
    OpenSlave();
    // The over-long line is dropped with one log note, and reading resumes after its line end.
    PeerWrites(std::string(CComPort::MAX_LINE_LENGTH + 10, 'a') + "\n+7776FU\n");
    EXPECT_EQ(ReadOneLine(), "+7776FU");
    EXPECT_EQ(CountInLog("COM受信行が長すぎます"), 1);
}

TEST_F(ComPortTest, ReceivedBytesAreLoggedEscapedAndHandedOverRaw)
{
    OpenSlave();
    // The log escapes control and high bytes as \x sequences, while the caller gets the bytes
    // unchanged.
    PeerWrites("\x1B[2J\xFF\n");
    EXPECT_EQ(ReadOneLine(), "\x1B[2J\xFF");
    EXPECT_EQ(CountInLog("COM受信[\\x1B[2J\\xFF]\r\n"), 1);
}

// The opponent's XOFF holds the line: a send then fails within its time limit instead of hanging or
// claiming success; XON lets sends through again.
TEST_F(ComPortTest, XoffMakesSendFailUntilXon)
{
    OpenSlave();
    // The line after the XOFF comes in only once the XOFF has been taken, and XOFF itself is no data.
    PeerWrites("\x13" "a\n");
    EXPECT_EQ(ReadOneLine(), "a");

    // While the XOFF holds, the send fails and logs its failure once instead of blocking.
    EXPECT_EQ(m_port.Send("%TORYO\n"), 0);
    EXPECT_EQ(CountInLog("COM PORT送信失敗"), 1);

    PeerWrites("\x11" "b\n");
    ASSERT_EQ(ReadOneLine(), "b");
    EXPECT_EQ(m_port.Send("+7776FU\n"), 1);
    EXPECT_EQ(PeerReads(8), "+7776FU\n");
}

}  // namespace
