/*
 * Chat tool window for the server connection held in m_pTcp. CalcChatWindowRect places it below
 * the main window, beside it, or over its spare part. SetChatUser enables the input row and posts
 * a notice when chat becomes available or unavailable. Incoming lines arrive through OnChatLine.
 * OnSend, OnWho and OnList send only while IsExtConnected holds, and that same check decides the
 * Send button whenever the text changes or the input line gains focus.
 */
#include "app/chat_dlg.h"

#include <algorithm>

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "app/colorref.h"
#include "app/main_frame.h"
#include "app/screen_dpi.h"
#include "app/window_placement.h"
#include "protocol/chat_text.h"
#include "remote/tcp.h"

CDlgChat* g_pDlgChat = nullptr;

namespace {

constexpr COLORREF TEXT_BACKGROUND = 0xDCDCDC;
constexpr COLORREF NOTICE_COLOUR = 0x800000;
constexpr COLORREF OWN_LINE_COLOUR = 0x800080;
constexpr COLORREF OTHER_LINE_COLOUR = 0x000000;
constexpr COLORREF LOG_ERROR = 0x000080;
constexpr int MIN_HEIGHT = 120;
constexpr int SCREEN_EDGE_GAP = 8;
// Beside the main window or over its spare part: at least this wide, this high.
constexpr int SIDE_MIN_WIDTH = 260;
constexpr int SIDE_HEIGHT = 240;
// The input line never narrower than this.
constexpr int MIN_EDIT_WIDTH = 60;

// Pixels at 96 DPI of the window's dialog units (7 x 8 of its 9-point font).
QRect DialogUnits(int x, int y, int cx, int cy)
{
    // E.g. at 96 DPI a dialog x of 7 gives 12 pixels and a y of 7 gives 10 (10.5 truncated); the
    // default width of 346 gives 593.
    return QRect(ScaleDpiX(x * 12 / 7), ScaleDpiY(y * 3 / 2), ScaleDpiX(cx * 12 / 7), ScaleDpiY(cy * 3 / 2));
}

}  // namespace

QRect CalcChatWindowRect(const QRect& area, const QRect& mainRect, const QRect& spare)
{
    const int nAreaBottom = area.y() + area.height();
    const int nMainBottom = mainRect.y() + mainRect.height();
    // This is the room below the main window, measured from the area's top if the main window's
    // bottom lies above it. E.g. with an area of 0..1080 and a main bottom of 1000 it is 80, less
    // than 128, so a side place is tried.
    const int nBelow = nAreaBottom - std::max(nMainBottom, area.y());
    if (nBelow < MIN_HEIGHT + SCREEN_EDGE_GAP) {
        // No room below the main window: right of it at the screen's bottom where that leaves room,
        // else over its spare part; the board and the status bar stay in sight.
        const int nMainRight = mainRect.x() + mainRect.width();
        const int nRight = area.x() + area.width() - nMainRight - SCREEN_EDGE_GAP;
        // E.g. a main window ending at x 1400 on a 1920-wide area leaves 512. The window then sits
        // at x 1400, 240 high, with its bottom 8 above the area's, as wide as the smaller of 512
        // and the main window.
        if (nRight >= SIDE_MIN_WIDTH) {
            const int nHeight = std::min(SIDE_HEIGHT, area.height() - SCREEN_EDGE_GAP);
            return KeepInArea(QRect(nMainRight, nAreaBottom - nHeight - SCREEN_EDGE_GAP, std::min(nRight, mainRect.width()),
                                    nHeight),
                              area);
        }
        if (spare.isValid())
            return KeepInArea(PlaceInSpare(spare, QSize(mainRect.width(), SIDE_HEIGHT), Qt::AlignLeft | Qt::AlignBottom),
                              area);
    }
    // This is also reached when no side place fits. The window is at least 120 high and is lifted
    // so its bottom stays 8 above the area's, covering the main window if it must. E.g. 80 below
    // gives 120 high at y 952 on a 1080 area.
    const int nHeight = std::max(nBelow - SCREEN_EDGE_GAP, MIN_HEIGHT);
    int y = nMainBottom;
    if (nMainBottom + nHeight > nAreaBottom)
        y = nAreaBottom - nHeight - SCREEN_EDGE_GAP;
    return KeepInArea(QRect(mainRect.x(), y, mainRect.width(), nHeight), area);
}

CDlgChat::CDlgChat() : CToolWindowDlg(QStringLiteral("チャットウィンドウ"))
{
    setSizeGripEnabled(true);
    setFont(QFont(QStringLiteral("IPAGothic"), 9));
    CreateControls();
    resize(DialogUnits(0, 0, 346, 119).size());
    // An empty user keeps the input row disabled until a name is set.
    SetChatUser({});
}

void CDlgChat::CreateControls()
{
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("chatEdit"));
    m_pEdit->setGeometry(DialogUnits(7, 7, 235, 14));
    m_pSendButton = new QPushButton(QStringLiteral("送信"), this);
    m_pSendButton->setGeometry(DialogUnits(245, 7, 30, 14));
    m_pWhoButton = new QPushButton(QStringLiteral("WHO"), this);
    m_pWhoButton->setGeometry(DialogUnits(286, 7, 25, 14));
    m_pListButton = new QPushButton(QStringLiteral("LIST"), this);
    m_pListButton->setGeometry(DialogUnits(314, 7, 25, 14));
    // Enter in the input line sends; no button takes Enter for itself.
    for (QPushButton* pButton : {m_pSendButton, m_pWhoButton, m_pListButton})
        pButton->setAutoDefault(false);

    m_pText = new QTextEdit(this);
    m_pText->setObjectName(QStringLiteral("chatText"));
    m_pText->setReadOnly(true);
    m_pText->setUndoRedoEnabled(false);
    m_pText->setLineWrapMode(QTextEdit::NoWrap);
    m_pText->setGeometry(DialogUnits(7, 24, 332, 88));
    QPalette palette = m_pText->palette();
    palette.setColor(QPalette::Base, ColorFromColorref(TEXT_BACKGROUND));
    m_pText->setPalette(palette);

    connect(m_pEdit, &QLineEdit::returnPressed, this, &CDlgChat::OnSend);
    connect(m_pEdit, &QLineEdit::textChanged, this, &CDlgChat::UpdateSendButton);
    // Focus-in recomputes the Send button, because the connection can change while the text stays
    // the same.
    m_pEdit->installEventFilter(this);
    connect(m_pSendButton, &QPushButton::clicked, this, &CDlgChat::OnSend);
    connect(m_pWhoButton, &QPushButton::clicked, this, &CDlgChat::OnWho);
    connect(m_pListButton, &QPushButton::clicked, this, &CDlgChat::OnList);
}

bool CDlgChat::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pEdit && pEvent->type() == QEvent::FocusIn)
        UpdateSendButton();
    return CToolWindowDlg::eventFilter(pWatched, pEvent);
}

void CDlgChat::Show()
{
    m_bShown = 1;
    show();
}

void CDlgChat::Hide()
{
    m_bShown = 0;
    hide();
}

void CDlgChat::MoveTo(int x, int y)
{
    PlaceWindow(this, QRect(QPoint(x, y), frameGeometry().size()));
}

void CDlgChat::Resize(int cx, int cy)
{
    ResizeWindowOuter(this, cx, cy);
}

void CDlgChat::OnCloseBox()
{
    Hide();
}

// The text fills the window below the input row, whatever its size; the row's buttons keep to the right
// edge and the input line takes the rest, so that a narrow window still shows every button.
void CDlgChat::resizeEvent(QResizeEvent* pEvent)
{
    CToolWindowDlg::resizeEvent(pEvent);
    if (m_pEdit && m_pSendButton && m_pWhoButton && m_pListButton) {
        // E.g. at 96 DPI the row is laid out for 593 pixels. A 493-wide window shifts by -100: the
        // edit shrinks from 402 to 302 and the buttons move left 100. At 193 wide the edit stops
        // at 60 and the buttons' shift stops at -342, so they stay right of it.
        const int nShift = width() - DialogUnits(0, 0, 346, 0).width();
        const QRect edit = DialogUnits(7, 7, 235, 14);
        m_pEdit->setGeometry(edit.x(), edit.y(), std::max(MIN_EDIT_WIDTH, edit.width() + nShift), edit.height());
        const int nButtonShift = std::max(nShift, MIN_EDIT_WIDTH - edit.width());
        m_pSendButton->setGeometry(DialogUnits(245, 7, 30, 14).translated(nButtonShift, 0));
        m_pWhoButton->setGeometry(DialogUnits(286, 7, 25, 14).translated(nButtonShift, 0));
        m_pListButton->setGeometry(DialogUnits(314, 7, 25, 14).translated(nButtonShift, 0));
    }
    if (m_pText)
        m_pText->setGeometry(12, 36, std::max(0, width() - 28), std::max(0, height() - 52));
}

bool CDlgChat::IsExtConnected() const
{
    // Sending needs a connection object in state 2 with its extended mode on; a null connection
    // counts as not connected.
    return m_pTcp != nullptr && m_pTcp->GetConnectState() == 2 && m_pTcp->GetExtMode() != 0;
}

void CDlgChat::AppendText(const std::string& text, COLORREF colour)
{
    // New text is always added at the end, whatever the reader's cursor, and the box then scrolls
    // to the bottom so the newest line shows.
    QTextCursor cursor(m_pText->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ColorFromColorref(colour));
    // The text keeps its line ends as LF only; a CR would show as a character of its own.
    cursor.insertText(QString::fromStdString(text).remove(QLatin1Char('\r')), format);
    QScrollBar* pBar = m_pText->verticalScrollBar();
    pBar->setValue(pBar->maximum());
}

void CDlgChat::SetChatUser(const std::string& user)
{
    // A notice marks only a change between no user and a user; switching from one name to another
    // adds none.
    if (m_strChatUser.empty() && !user.empty())
        AppendText("チャットが利用可能です\r\n", NOTICE_COLOUR);
    else if (!m_strChatUser.empty() && user.empty())
        AppendText("チャットは利用できません\r\n", NOTICE_COLOUR);
    m_strChatUser = user;
    const bool bEnabled = !user.empty();
    for (QWidget* pControl : {static_cast<QWidget*>(m_pEdit), static_cast<QWidget*>(m_pSendButton),
                              static_cast<QWidget*>(m_pWhoButton), static_cast<QWidget*>(m_pListButton)})
        pControl->setEnabled(bEnabled);
    if (bEnabled) {
        m_pEdit->setFocus();
        UpdateSendButton();
    }
}

void CDlgChat::OnChatLine(const std::string& line)
{
    // A line is the user's own when the name follows its first character, e.g. user abc and line
    // <abc> hi match from index 1. The size check keeps that start index inside the line.
    const bool bOwn = !m_strChatUser.empty() && line.size() > 1 && line.compare(1, m_strChatUser.size(), m_strChatUser) == 0;
    AppendText(line, bOwn ? OWN_LINE_COLOUR : OTHER_LINE_COLOUR);
}

void CDlgChat::UpdateSendButton()
{
    m_strEdit = m_pEdit->text().toStdString();
    m_pSendButton->setEnabled(!m_strEdit.empty() && IsExtConnected());
}

void CDlgChat::OnSend()
{
    m_strEdit = m_pEdit->text().toStdString();
    // While unconnected nothing is sent or cleared, so the typed text stays for a later try.
    if (m_strEdit.empty() || !IsExtConnected())
        return;
    // A text that begins with "%" is a server command and goes unchanged; any other is a chat line.
    std::string line;
    if (MakeChatSendLine(m_strEdit, &line)) {
        m_pTcp->Send(line.c_str());
    } else {
        // A failed conversion logs the notice and the text, and the input is still cleared below.
        OutputLog("チャット送信文字列のUTF8変換に失敗しました\r\n", LOG_ERROR, 0);
        OutputLog(m_strEdit + "\r\n", LOG_ERROR, 0);
    }
    m_strEdit.clear();
    m_pEdit->clear();
}

void CDlgChat::SendCommand(const char* pszLine, const char* pszRefusal)
{
    // WHO and LIST go out only while connected; otherwise the refusal line shows in the window
    // itself.
    if (IsExtConnected())
        m_pTcp->Send(pszLine);
    else
        AppendText(pszRefusal, OTHER_LINE_COLOUR);
}

void CDlgChat::OnWho()
{
    SendCommand("%%WHO\n", "現在WHOコマンドは使用できません\r\n");
}

void CDlgChat::OnList()
{
    SendCommand("%%LIST\n", "現在LISTコマンドは使用できません\r\n");
}
