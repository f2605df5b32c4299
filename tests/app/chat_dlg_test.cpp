// The chat window: what it sends on a real link in the extended mode and what it refuses without one,
// the user name's notices and enabling, the colours of the server's lines, closing and Esc, and the
// place below the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include <optional>
#include <string>
#include <vector>

#include "../remote/tcp_test_peer.h"
#include "app/chat_dlg.h"
#include "app/colorref.h"
#include "platform/message.h"
#include "remote/tcp.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF PURPLE = 0x800080;
constexpr COLORREF TEXT_BLACK = 0x000000;
constexpr COLORREF NOTICE = 0x800000;

class ChatDlgTest : public ::testing::Test {
protected:
    ChatDlgTest() { g_pInfoWindow = &m_log; }
    ~ChatDlgTest() override
    {
        m_tcp.Close();
        g_pInfoWindow = nullptr;
    }

    // The window's link logged in to a peer of the test's own, in the extended mode.
    void Connect()
    {
        m_listen.emplace(tcptest::Listen());
        m_tcp.StartClient(&m_receiver, {"127.0.0.1", tcptest::BoundPort(m_listen->Get()), "alice", "pw", 1});
        m_peer.emplace(tcptest::Accept(m_listen->Get()));
        ASSERT_EQ(tcptest::ReadLine(m_peer->Get()), "LOGIN alice pw x1\n");
        ASSERT_TRUE(tcptest::WaitUntil([&] { return m_tcp.GetConnectState() == 2; }));
        m_tcp.SetExtMode(1);
        m_dlg.m_pTcp = &m_tcp;
    }
    std::string PeerLine() { return tcptest::ReadLine(m_peer->Get()); }

    // A text typed into the input line and Enter pressed there.
    void TypeAndEnter(const QString& text)
    {
        m_dlg.GetEdit()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(m_dlg.GetEdit(), &press);
    }
    std::string Text() const { return m_dlg.GetText()->toPlainText().toStdString(); }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            n++;
        return n;
    }
    // The colour of the text of the window's last line.
    QColor LastLineColour() const
    {
        QTextBlock block = m_dlg.GetText()->document()->lastBlock();
        while (block.isValid() && block.text().isEmpty())
            block = block.previous();
        return block.begin().fragment().charFormat().foreground().color();
    }

    CInfoWindow m_log{1, false, std::string()};
    CDlgChat m_dlg;
    CTcp m_tcp;
    QueueReceiver m_receiver;
    std::optional<tcptest::CFd> m_listen;
    std::optional<tcptest::CFd> m_peer;
};

}  // namespace

// Enter sends a chat text as "%%CHAT " + its UTF-8 + LF and a server command unchanged, and empties the
// input line; the send button is on while there is a text. WHO and LIST send their commands.
TEST_F(ChatDlgTest, EnterSendsOnALinkInTheExtendedMode)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_dlg.SetChatUser("alice");
    struct Case {
        const char* pszTyped;
        const char* pszSent;
    };
    const Case cases[] = {
        {"こんにちは", "%%CHAT こんにちは\n"},
        {"hello world", "%%CHAT hello world\n"},
        {"%%LIST", "%%LIST\n"},
        {"%%GAME test-1500-0 +", "%%GAME test-1500-0 +\n"},
    };
    for (const Case& c : cases) {
        m_dlg.GetEdit()->setText(QString::fromUtf8(c.pszTyped));
        EXPECT_TRUE(m_dlg.GetSendButton()->isEnabled()) << c.pszTyped;
        TypeAndEnter(QString::fromUtf8(c.pszTyped));
        EXPECT_EQ(PeerLine(), c.pszSent);
        EXPECT_TRUE(m_dlg.GetEdit()->text().isEmpty()) << c.pszTyped;
        EXPECT_TRUE(m_dlg.m_strEdit.empty());
        EXPECT_FALSE(m_dlg.GetSendButton()->isEnabled()) << "no text, nothing to send";
    }
    m_dlg.GetWhoButton()->click();
    EXPECT_EQ(PeerLine(), "%%WHO\n");
    m_dlg.GetListButton()->click();
    EXPECT_EQ(PeerLine(), "%%LIST\n");
}

// A text too long for the chat is logged in red with the conversion notice, not sent, and the input
// line is still emptied: the next line the peer sees is the one after it.
TEST_F(ChatDlgTest, ATextTooLongIsLoggedAndNotSent)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_dlg.SetChatUser("alice");
    const QString longText(400, QChar(0x3042));  // 1,200 bytes of UTF-8
    TypeAndEnter(longText);
    EXPECT_TRUE(m_dlg.GetEdit()->text().isEmpty());
    m_dlg.GetWhoButton()->click();
    EXPECT_EQ(PeerLine(), "%%WHO\n");
    // Both lines in red, one after the other.
    const std::string logged = "チャット送信文字列のUTF8変換に失敗しました\r\n" + longText.toStdString() + "\r\n";
    bool bLogged = false;
    for (const OutputRun& run : m_log.GetRuns())
        bLogged |= run.colour == 0x000080 && run.text.find(logged) != std::string::npos;
    EXPECT_TRUE(bLogged) << m_log.GetText();
}

// Without a link in the extended mode nothing is sent: the send button stays off while typing, Enter
// keeps the text, WHO and LIST say that they cannot be used, in black. A connected link in the plain
// mode counts as not connected.
TEST_F(ChatDlgTest, WithoutAnExtendedLinkNothingIsSent)
{
    for (const bool bPlainLink : {false, true}) {
        if (bPlainLink) {
            ASSERT_NO_FATAL_FAILURE(Connect());
            m_tcp.SetExtMode(0);
        }
        m_dlg.SetChatUser("alice");
        TypeAndEnter(QStringLiteral("hello"));
        EXPECT_FALSE(m_dlg.GetSendButton()->isEnabled()) << bPlainLink;
        EXPECT_EQ(m_dlg.GetEdit()->text(), QStringLiteral("hello")) << "the text stays";
        m_dlg.GetWhoButton()->click();
        EXPECT_EQ(m_dlg.GetText()->document()->lastBlock().previous().text(), QStringLiteral("現在WHOコマンドは使用できません"));
        EXPECT_EQ(LastLineColour(), ColorFromColorref(TEXT_BLACK));
        m_dlg.GetListButton()->click();
        EXPECT_NE(Text().find("現在LISTコマンドは使用できません\n"), std::string::npos);
    }
    EXPECT_FALSE(tcptest::Readable(m_peer->Get(), 200)) << "the peer saw nothing";
}

// The user name: from empty to a name announces chatting once, the same name again says nothing, empty
// announces the end and disables the input line and the three buttons.
TEST_F(ChatDlgTest, UserNameAnnouncesItsChangesOnce)
{
    const std::vector<QWidget*> controls = {m_dlg.GetEdit(), m_dlg.GetSendButton(), m_dlg.GetWhoButton(),
                                            m_dlg.GetListButton()};
    for (QWidget* pControl : controls)
        EXPECT_FALSE(pControl->isEnabled()) << "nobody logged in at first";
    EXPECT_EQ(Text(), "");

    m_dlg.SetChatUser("alice");
    EXPECT_EQ(LastLineColour(), ColorFromColorref(NOTICE));
    m_dlg.SetChatUser("alice");
    EXPECT_EQ(Count(Text(), "チャットが利用可能です\n"), 1);
    EXPECT_TRUE(m_dlg.GetEdit()->isEnabled());
    EXPECT_TRUE(m_dlg.GetWhoButton()->isEnabled());
    EXPECT_TRUE(m_dlg.GetListButton()->isEnabled());

    m_dlg.SetChatUser("");
    m_dlg.SetChatUser("");
    EXPECT_EQ(Count(Text(), "チャットは利用できません\n"), 1);
    EXPECT_EQ(LastLineColour(), ColorFromColorref(NOTICE));
    for (QWidget* pControl : controls)
        EXPECT_FALSE(pControl->isEnabled());
    EXPECT_EQ(m_dlg.m_strChatUser, "");
}

// A server line is purple when the text after its first character begins with own name, else black.
TEST_F(ChatDlgTest, OwnLinesArePurple)
{
    struct Case {
        const char* pszUser;
        const char* pszLine;
        COLORREF colour;
    };
    const Case cases[] = {
        {"alice", "[alice] こんにちは\r\n", PURPLE},
        {"alice", "<alice>hi\r\n", PURPLE},
        {"alice", "[bob] alice?\r\n", TEXT_BLACK},
        {"alice", "alice: no mark before the name\r\n", TEXT_BLACK},
        {"alice", "[ali] short\r\n", TEXT_BLACK},
        {"alice", "[\r\n", TEXT_BLACK},
        {"", "[alice] nobody logged in\r\n", TEXT_BLACK},
    };
    for (const Case& c : cases) {
        m_dlg.SetChatUser(c.pszUser);
        m_dlg.OnChatLine(c.pszLine);
        std::string shown = c.pszLine;
        shown.erase(shown.size() - 2);
        EXPECT_EQ(m_dlg.GetText()->document()->lastBlock().previous().text().toStdString(), shown);
        EXPECT_EQ(LastLineColour(), ColorFromColorref(c.colour)) << c.pszLine;
    }
}

// The close box hides the window and clears its flag; Esc leaves it open; the text stays through both.
TEST_F(ChatDlgTest, CloseBoxHidesAndEscKeeps)
{
    m_dlg.AppendText("earlier text\r\n", TEXT_BLACK);
    m_dlg.Show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&m_dlg, &esc);
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_bShown, 1);
    m_dlg.close();
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_bShown, 0);
    m_dlg.Show();
    EXPECT_EQ(Text(), "earlier text\n");
}

// The text area of the real window is drawn on its grey background.
TEST_F(ChatDlgTest, TextAreaIsGrey)
{
    m_dlg.Show();
    m_dlg.Resize(600, 240);
    QApplication::processEvents();
    const QImage image = m_dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = m_dlg.GetText()->geometry();
    ASSERT_GT(area.width(), 40);
    ASSERT_GT(area.height(), 40);
    EXPECT_EQ(image.pixel(area.center()), qRgb(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(area.topLeft(), QPoint(12, 36)) << "the text fills the window below the input row";
    EXPECT_EQ(area.width(), m_dlg.width() - 28);
}

// Below the main window and as wide; at least 120 high; pulled up to end 8 above the area's bottom, and
// never with its title bar above the area. Without 128 below the main window: 240 high at the bottom
// right of it, where 260 is free there, else over the spare part (the record list), at its bottom.
TEST(ChatWindowPlaceTest, BelowTheMainWindow)
{
    struct Case {
        QRect area;
        QRect main;
        QRect expected;
    };
    const QRect screen(0, 0, 1920, 1040);
    const QRect belowPanel(0, 40, 1920, 1000);
    const Case cases[] = {
        {screen, QRect(0, 0, 1200, 780), QRect(0, 780, 1200, 252)},
        {screen, QRect(0, 100, 1200, 800), QRect(0, 900, 1200, 132)},
        {screen, QRect(50, 200, 1200, 780), QRect(1250, 792, 662, 240)},
        {screen, QRect(0, 100, 1200, 1000), QRect(1200, 792, 712, 240)},
        {belowPanel, QRect(0, 40, 1200, 780), QRect(0, 820, 1200, 212)},
        {QRect(0, 0, 1366, 768), QRect(0, 0, 1032, 768), QRect(1032, 520, 326, 240)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcChatWindowRect(c.area, c.main), c.expected) << c.main.y() << " " << c.main.height();
    // A main window as wide as the screen: over its record list, as wide as the list, at its bottom.
    const QRect spare(600, 90, 420, 390);
    EXPECT_EQ(CalcChatWindowRect(QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600), spare), QRect(600, 240, 420, 240));
    EXPECT_EQ(CalcChatWindowRect(QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600)), QRect(0, 472, 1024, 120))
        << "no spare part given: as before";
}
