#include "app/info_window_dlg.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr COLORREF BACKGROUND_COLOUR = 0xDCDCDC;
constexpr int INITIAL_HEIGHT = 400;  // the width is the screen's; shown, the window is placed anew

// Where the new runs continue the shown ones: true with the run and byte to append from, or false
// when the text changed otherwise (cleared or trimmed at the front) and must be shown anew.
bool FindAppendPoint(const std::vector<OutputRun>& shown, const std::vector<OutputRun>& runs,
                     std::size_t& nRun, std::size_t& nByte)
{
    nRun = 0;
    nByte = 0;
    if (shown.empty())
        return true;
    if (runs.size() < shown.size())
        return false;
    const std::size_t nLast = shown.size() - 1;
    for (std::size_t i = 0; i < nLast; i++) {
        if (runs[i].colour != shown[i].colour || runs[i].text != shown[i].text)
            return false;
    }
    const std::string& lastShown = shown[nLast].text;
    if (runs[nLast].colour != shown[nLast].colour || runs[nLast].text.compare(0, lastShown.size(), lastShown) != 0)
        return false;
    nRun = nLast;
    nByte = lastShown.size();
    return true;
}

// The control keeps plain line feeds; the log texts end their lines with "\r\n".
QString ToControlText(const std::string& text, std::size_t nFirstByte)
{
    std::string lines;
    lines.reserve(text.size() - nFirstByte);
    std::copy_if(text.begin() + static_cast<std::ptrdiff_t>(nFirstByte), text.end(), std::back_inserter(lines),
                 [](char c) { return c != '\r'; });
    return QString::fromUtf8(lines.data(), static_cast<qsizetype>(lines.size()));
}

}  // namespace

CInfoWindowDlg::CInfoWindowDlg(CInfoWindow* pInfoWindow)
    : CToolWindowDlg(QStringLiteral("アウトプット")),
      m_pInfoWindow(pInfoWindow),
      m_pTextCtrl(new QPlainTextEdit(this))
{

    m_pTextCtrl->setReadOnly(true);
    m_pTextCtrl->setUndoRedoEnabled(false);
    m_pTextCtrl->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("IPAGothic"), 9);
    font.setStyleHint(QFont::TypeWriter);
    m_pTextCtrl->setFont(font);
    QPalette palette = m_pTextCtrl->palette();
    palette.setColor(QPalette::Base, ColorFromColorref(BACKGROUND_COLOUR));
    palette.setColor(QPalette::Text, ColorFromColorref(0x000000));
    m_pTextCtrl->setPalette(palette);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTextCtrl);

    PlaceAcrossScreen(INITIAL_HEIGHT);
}

CInfoWindowDlg::~CInfoWindowDlg() = default;

void CInfoWindowDlg::TextChanged()
{
    // One queued refresh is enough however many lines arrive before it runs.
    if (!m_bRefreshQueued.exchange(true))
        QMetaObject::invokeMethod(this, &CInfoWindowDlg::Refresh, Qt::QueuedConnection);
}

void CInfoWindowDlg::ShowWindow(bool bShow)
{
    // The control follows the text also while hidden, so showing needs no refresh here
    // (which could call back into the output object while it is busy).
    ShowOnUiThread(bShow);
}

void CInfoWindowDlg::MoveToX(int x)
{
    MoveOnUiThread(x, 0);
}

void CInfoWindowDlg::MoveTo(int x, int y)
{
    MoveToOnUiThread(x, y);
}

void CInfoWindowDlg::SetSize(int nWidth, int nHeight)
{
    ResizeOuterOnUiThread(nWidth, nHeight);
}

void CInfoWindowDlg::Refresh()
{
    // Cleared before reading, so that a change made while reading queues the next refresh.
    m_bRefreshQueued.store(false);
    std::vector<OutputRun> runs = m_pInfoWindow->GetRuns();
    std::size_t nRun = 0;
    std::size_t nByte = 0;
    if (!FindAppendPoint(m_vecShownRuns, runs, nRun, nByte)) {
        m_pTextCtrl->clear();
        nRun = 0;
        nByte = 0;
    }
    AppendRuns(runs, nRun, nByte);
    m_vecShownRuns = std::move(runs);
}

void CInfoWindowDlg::AppendRuns(const std::vector<OutputRun>& runs, std::size_t nFirstRun, std::size_t nFirstByte)
{
    if (nFirstRun >= runs.size() || (nFirstRun + 1 == runs.size() && nFirstByte >= runs[nFirstRun].text.size()))
        return;
    QTextCursor cursor(m_pTextCtrl->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (std::size_t i = nFirstRun; i < runs.size(); i++) {
        QTextCharFormat format;
        format.setForeground(ColorFromColorref(runs[i].colour));
        cursor.insertText(ToControlText(runs[i].text, i == nFirstRun ? nFirstByte : 0), format);
    }
    cursor.endEditBlock();
    // Show the end, as the log always does after new text.
    m_pTextCtrl->moveCursor(QTextCursor::End);
    m_pTextCtrl->ensureCursorVisible();
}

void CInfoWindowDlg::OnCloseBox()
{
    m_pInfoWindow->Hide();
}
