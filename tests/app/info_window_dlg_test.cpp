/*
 * Tests the output window: the conversion of COLORREF values to QColor, how the dialog first
 * appears, and that text passed to CInfoWindow::Output reaches the dialog's text control only when
 * the UI thread's event loop runs. It also checks that the control keeps the same plain text and
 * coloured runs as the output object through appends, trimming and clearing, and that closing the
 * dialog only hides it. The fixture attaches the dialog as the output object's view for the length
 * of each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "app/info_window_dlg.h"
#include "output_document.h"

TEST(ColorFromColorrefTest, ReadsBlueGreenRed)
{
    struct Case {
        COLORREF colour;
        QColor expected;
    };
    // A COLORREF holds red in its low byte and blue in its high byte, so 0x123456 gives red 0x56,
    // green 0x34 and blue 0x12.
    const Case cases[] = {
        {0x000080, QColor(0x80, 0, 0)},       // errors: dark red
        {0x808000, QColor(0, 0x80, 0x80)},    // game flow: teal
        {0x800000, QColor(0, 0, 0x80)},       // search notes: navy
        {0x006400, QColor(0, 0x64, 0)},       // time control: green
        {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorFromColorref(c.colour), c.expected) << std::hex << c.colour;
}

namespace {

// An output object at level 3 without a log file, with its window attached.
class InfoWindowDlgTest : public ::testing::Test {
protected:
    InfoWindowDlgTest() : m_infoWindow(3, false, std::string()), m_dlg(&m_infoWindow)
    {
        // Without an attached view, Output would have no dialog to queue refreshes for.
        m_infoWindow.AttachView(&m_dlg);
    }
    // Members are destroyed in reverse order, so m_dlg goes first; detaching it here keeps the
    // output object from holding a pointer to a destroyed dialog.
    ~InfoWindowDlgTest() override { m_infoWindow.AttachView(nullptr); }

    const QTextDocument* Document() const { return m_dlg.GetTextControl()->document(); }

    void ExpectControlMatchesText() const
    {
        EXPECT_EQ(m_dlg.GetTextControl()->toPlainText(), ExpectedPlainText(m_infoWindow));
        // Compares the colour of each character, not only the text, so a run that has lost or
        // changed its colour fails the test.
        EXPECT_TRUE(ColouredChars(Document()) == ColouredChars(m_infoWindow.GetRuns()));
    }

    CInfoWindow m_infoWindow;
    CInfoWindowDlg m_dlg;
};

}  // namespace

TEST_F(InfoWindowDlgTest, StartsHiddenAsAReadOnlyToolWindowOnGrey)
{
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.windowTitle(), QStringLiteral("アウトプット"));
    EXPECT_TRUE(m_dlg.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(m_dlg.pos(), QPoint(0, 0));
    EXPECT_TRUE(m_dlg.GetTextControl()->isReadOnly());
    EXPECT_EQ(m_dlg.GetTextControl()->palette().color(QPalette::Base), QColor(0xDC, 0xDC, 0xDC));
}

// Lines logged from a worker only queue a refresh; the UI thread shows them in their colours.
TEST_F(InfoWindowDlgTest, LinesFromAnyThreadAppearInTheirColoursOnTheUiThread)
{
    m_infoWindow.Output("探索開始\r\n", 0x800000, 0);
    std::thread worker([&] {
        m_infoWindow.Output("領域確保エラー\r\n", 0x000080, 2);
        m_infoWindow.Output("詳細な読み\r\n", 0x000000, 4);  // above the level: dropped
    });
    worker.join();
    // Even the line written on the UI thread before the worker started is not shown until events
    // are processed.
    EXPECT_TRUE(Document()->isEmpty()) << "the control may only change on the UI thread's event loop";

    // Delivers the queued refresh, which writes every pending line into the control.
    QCoreApplication::processEvents();

    EXPECT_EQ(FindColouredText(Document(), QStringLiteral("探索開始")), QColor(0, 0, 0x80));
    EXPECT_EQ(FindColouredText(Document(), QStringLiteral("領域確保エラー")), QColor(0x80, 0, 0));
    EXPECT_FALSE(FindColouredText(Document(), QStringLiteral("詳細な読み")));
    ExpectControlMatchesText();
}

// The control follows appends, lines written in pieces, the trim of the oldest quarter and a clear.
TEST_F(InfoWindowDlgTest, ControlFollowsAppendsTrimAndClear)
{
    const COLORREF colours[] = {0x000000, 0x808000, 0x006400};
    // Each chunk adds 101 lines (100 whole lines plus the one written in two pieces), so 45 chunks
    // give 4545 lines and push past the 4000 checked below.
    for (int nChunk = 0; nChunk < 45; nChunk++) {
        std::string text;
        for (int i = 0; i < 100; i++)
            text += "行" + std::to_string(nChunk * 100 + i) + " 　▲７六歩\r\n";
        m_infoWindow.Output(text, colours[nChunk % 3], 0);
        // A line in two pieces of different colours.
        m_infoWindow.Output("前半", 0x000080, 0);
        m_infoWindow.Output("後半\r\n", 0x800080, 0);
        // Checking only every fourth early chunk lets several outputs build up between refreshes;
        // each of the last chunks is checked as the line count nears its end.
        if (nChunk % 4 == 0 || nChunk >= 39) {
            QCoreApplication::processEvents();
            ExpectControlMatchesText();
            // Stops at the first mismatch rather than repeating it for every later chunk.
            if (HasFailure())
                return;
        }
    }
    EXPECT_LT(m_infoWindow.GetLineCount(), 4000) << "the output object should have trimmed by now";

    m_infoWindow.ClearOutput();
    m_infoWindow.Output("消去後\r\n", 0x006400, 0);
    QCoreApplication::processEvents();
    ExpectControlMatchesText();
}

TEST_F(InfoWindowDlgTest, CloseBoxOnlyHidesAndEnterEscDoNothing)
{
    m_infoWindow.Show();
    ASSERT_TRUE(m_dlg.isVisible());
    // Each key is sent to the text control, and the window must still be visible afterwards.
    for (int nKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dlg.GetTextControl(), &press);
        EXPECT_TRUE(m_dlg.isVisible()) << nKey;
    }
    // m_bVisible is 1 while the dialog is shown and 0 once it is hidden.
    EXPECT_EQ(m_infoWindow.m_bVisible, 1);

    // Closing goes through the close path, which must only hide the dialog and set m_bVisible to
    // 0.
    m_dlg.close();
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_infoWindow.m_bVisible, 0);

    // Still alive: showing it again works.
    m_infoWindow.Show();
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_infoWindow.m_bVisible, 1);
}
