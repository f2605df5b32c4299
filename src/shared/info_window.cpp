// The output window's headless core: level filter, coloured window text with its trim, and the log file.
#include "shared/info_window.h"

#include "platform/codepage.h"
#include "platform/textwidth.h"
#include "shared/setting.h"
#include "shared/utility.h"

#include <algorithm>

// OutputLog writes nothing while this is null.
CInfoWindow* g_pInfoWindow = nullptr;

namespace {

// Per thread, so one thread's CAnswerOutput scope lets only that thread's level-0 lines through.
thread_local bool t_bAnswerOutput = false;

// Counts UTF-8 characters by decoding until DecodeUtf8At returns false.
std::size_t CountCharacters(std::string_view text)
{
    std::size_t nChars = 0;
    char32_t ch;
    std::size_t n;
    for (std::size_t pos = 0; DecodeUtf8At(text, pos, ch, n); pos += n)
        ++nChars;
    return nChars;
}

// Byte offset after the first nChars characters of the text.
std::size_t ByteOffsetOfCharacter(std::string_view text, std::size_t nChars)
{
    std::size_t pos = 0;
    char32_t ch;
    std::size_t n;
    // Stops early where decoding fails, returning the offset reached.
    while (nChars > 0 && DecodeUtf8At(text, pos, ch, n)) {
        pos += n;
        --nChars;
    }
    return pos;
}

// The text with every occurrence of each secret of at least nMinLength bytes masked, overlapping ones
// too: each run of masked bytes becomes one "********".
std::string MaskedText(std::string_view text, const std::vector<std::string>& secrets, std::size_t nMinLength)
{
    // The mask vector is sized on the first match only, so a text with no match is returned
    // unchanged. Each search restarts one byte after the previous hit, catching overlaps. Example:
    // secrets "ab" and "bc" in "xabcx" mark bytes 1..3, giving "x********x".
    std::vector<bool> masked;
    for (const std::string& secret : secrets) {
        if (secret.size() < nMinLength)
            continue;
        for (std::size_t pos = text.find(secret); pos != std::string_view::npos; pos = text.find(secret, pos + 1)) {
            masked.resize(text.size(), false);
            std::fill(masked.begin() + static_cast<std::ptrdiff_t>(pos),
                      masked.begin() + static_cast<std::ptrdiff_t>(pos + secret.size()), true);
        }
    }
    if (masked.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    // A run of masked bytes yields one fixed "********" whatever its length, so the output does
    // not show how long the secret was.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!masked[i])
            out += text[i];
        else if (i == 0 || !masked[i - 1])
            out += "********";
    }
    return out;
}

// Output level 0 drops everything, but an answer's own lines of level 0 (see CAnswerOutput).
bool Passes(int nLevel, int nOutputLevel)
{
    // Example: at output level 3, levels up to 3 pass (including 0 and negatives). At output level
    // 0, only level-0 lines inside a CAnswerOutput pass.
    if (nOutputLevel != 0 && nLevel <= nOutputLevel)
        return true;
    return nLevel == 0 && t_bAnswerOutput;
}

}  // namespace

// Without settings it falls back to level 0, no log file, and the default log path.
CInfoWindow::CInfoWindow()
    : CInfoWindow(g_pSetting ? g_pSetting->m_nOutputLevel : 0, g_pSetting && g_pSetting->m_bOutputFile,
                  GetDataPath("Tavrine.log"))
{
}

CInfoWindow::CInfoWindow(int nOutputLevel, bool bOutputFile, const std::string& logPath)
{
    m_nOutputLevel = nOutputLevel;
    if (bOutputFile)
        OpenLogFile(logPath);
}

CInfoWindow::~CInfoWindow()
{
    // Closed under the lock, so it does not race with a Write in progress.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pLogFile != nullptr) {
        std::fclose(m_pLogFile);
        m_pLogFile = nullptr;
    }
}

void CInfoWindow::OpenLogFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strLogPath = path;
    // Appended to across runs, never truncated.
    m_pLogFile = std::fopen(path.c_str(), "ab");
    // On failure the pointer stays null, so Write skips the file and only the window gets text.
    if (m_pLogFile == nullptr)
        ReportLogFileFailure();
}

// Called with m_mutex already held, by OpenLogFile and Write. AppendToWindow takes no lock of its
// own.
void CInfoWindow::ReportLogFileFailure()
{
    // Said once in the window, whatever the output level: the log file was asked for and is not written.
    AppendToWindow("■■ ログファイル " + m_strLogPath + " に書き込めないため、ファイルへの出力を止めました\r\n",
                   ERROR_COLOUR);
}

void CInfoWindow::Output(const char* text, COLORREF colour, int nLevel)
{
    // The level is read without the lock. Lines filtered out never wait on m_mutex.
    const int nOutputLevel = m_nOutputLevel.load(std::memory_order_relaxed);
    if (text == nullptr || !Passes(nLevel, nOutputLevel))
        return;
    Write(text, colour);
}

void CInfoWindow::Output(const std::string& text, COLORREF colour, int nLevel)
{
    const int nOutputLevel = m_nOutputLevel.load(std::memory_order_relaxed);
    if (!Passes(nLevel, nOutputLevel))
        return;
    Write(text, colour);
}

void CInfoWindow::Write(std::string_view given, COLORREF colour)
{
    // One lock around the whole call keeps window text and file lines whole and in one order.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Write masks only secrets of at least SECRET_MIN_IN_TEXT bytes. MaskSecrets masks every
    // length.
    const std::string masked = m_secrets.empty() ? std::string() : MaskedText(given, m_secrets, SECRET_MIN_IN_TEXT);
    const std::string_view text = m_secrets.empty() ? given : std::string_view(masked);
    bool bChanged = false;
    // Window text is kept only once Show has set this. Hide leaves it set, so text keeps
    // accumulating while hidden.
    if (m_bWindowOutput.load(std::memory_order_relaxed) != 0) {
        AppendToWindow(text, colour);
        bChanged = true;
    }
    if (m_pLogFile != nullptr) {
        // A short write or failed flush closes the file for good, until OpenLogFile is called
        // again. The failure is shown in the window even when window output is off.
        const bool bWritten = std::fwrite(text.data(), 1, text.size(), m_pLogFile) == text.size();
        if (std::fflush(m_pLogFile) != 0 || !bWritten) {
            std::fclose(m_pLogFile);
            m_pLogFile = nullptr;
            ReportLogFileFailure();
            bChanged = true;
        }
    }
    // The view is notified only when window text changed, not for file-only writes.
    if (bChanged && m_pView != nullptr)
        m_pView->TextChanged();
}

void CInfoWindow::AppendToWindow(std::string_view text, COLORREF colour)
{
    if (text.empty())
        return;
    // Consecutive text of one colour merges into the last run, so neighbouring runs always differ
    // in colour.
    if (!m_runs.empty() && m_runs.back().colour == colour)
        m_runs.back().text.append(text);
    else
        m_runs.push_back(OutputRun{std::string(text), colour});
    m_nLineCount += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (m_nLineCount > MAX_LINE_COUNT)
        TrimOldestQuarter();
}

// Example: runs of 4, 6 and 8 characters make a total of 18, so nRemove is 4. The first run drops
// whole, and 0 characters are cut from the new first run. With runs 10, 6, 8, nRemove is 6, and
// the first run keeps its last 4 characters.
void CInfoWindow::TrimOldestQuarter()
{
    // The oldest quarter of the characters goes, the cut possibly inside a line, never inside a character.
    std::size_t nTotal = 0;
    for (const OutputRun& run : m_runs)
        nTotal += CountCharacters(run.text);
    std::size_t nRemove = nTotal / 4;
    std::size_t nWholeRuns = 0;
    for (; nWholeRuns < m_runs.size(); ++nWholeRuns) {
        const std::size_t nChars = CountCharacters(m_runs[nWholeRuns].text);
        if (nChars > nRemove)
            break;
        nRemove -= nChars;
    }
    m_runs.erase(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(nWholeRuns));
    if (!m_runs.empty())
        m_runs.front().text.erase(0, ByteOffsetOfCharacter(m_runs.front().text, nRemove));
    // Lines are recounted from scratch because the cut may fall inside a line.
    m_nLineCount = 0;
    for (const OutputRun& run : m_runs)
        m_nLineCount += static_cast<int>(std::count(run.text.begin(), run.text.end(), '\n'));
}

// Only the pointer is read under the lock. Show, Hide and the move and size methods call the view
// after the lock is released.
IInfoWindowView* CInfoWindow::View() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pView;
}

void CInfoWindow::Show()
{
    m_bVisible = 1;
    m_bWindowOutput = 1;
    if (IInfoWindowView* pView = View())
        pView->ShowWindow(true);
}

// Only visibility changes; window output keeps flowing.
void CInfoWindow::Hide()
{
    m_bVisible = 0;
    if (IInfoWindowView* pView = View())
        pView->ShowWindow(false);
}

void CInfoWindow::MoveToX(int x)
{
    if (IInfoWindowView* pView = View())
        pView->MoveToX(x);
}

void CInfoWindow::MoveTo(int x, int y)
{
    if (IInfoWindowView* pView = View())
        pView->MoveTo(x, y);
}

void CInfoWindow::SetSize(int nWidth, int nHeight)
{
    if (IInfoWindowView* pView = View())
        pView->SetSize(nWidth, nHeight);
}

void CInfoWindow::ClearOutput()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_runs.clear();
    m_nLineCount = 0;
    if (m_pView != nullptr)
        m_pView->TextChanged();
}

// Null detaches the view. Write and ClearOutput check for null before notifying.
void CInfoWindow::AttachView(IInfoWindowView* pView)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pView = pView;
}

void CInfoWindow::AddSecret(const std::string& secret)
{
    if (secret.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both the raw form and its EscapeForLog form are stored. A form already present moves to the
    // end, so trimming drops the least recently added. When both forms are equal, only one entry
    // remains.
    for (const std::string& form : {secret, EscapeForLog(secret)}) {
        const auto known = std::find(m_secrets.begin(), m_secrets.end(), form);
        if (known != m_secrets.end())
            m_secrets.erase(known);  // kept as the latest
        m_secrets.push_back(form);
    }
    // Each secret gives one or two forms; past SECRET_MAX_COUNT secrets' worth the oldest forms go.
    while (m_secrets.size() > 2 * SECRET_MAX_COUNT)
        m_secrets.erase(m_secrets.begin());
}

std::string CInfoWindow::MaskSecrets(std::string_view text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Minimum length 1, so every registered form is masked here.
    return MaskedText(text, m_secrets, 1);
}

std::vector<OutputRun> CInfoWindow::GetRuns() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads write.
    return m_runs;
}

std::string CInfoWindow::GetText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const OutputRun& run : m_runs)
        text += run.text;
    return text;
}

int CInfoWindow::GetLineCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLineCount;
}

void OutputLog(const std::string& text, COLORREF colour, int nLevel)
{
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->Output(text, colour, nLevel);
}

// The previous flag is saved and restored in the destructor, so nested scopes end with the outer
// state intact.
CAnswerOutput::CAnswerOutput() : m_bWasActive(t_bAnswerOutput)
{
    t_bAnswerOutput = true;
}

CAnswerOutput::~CAnswerOutput()
{
    t_bAnswerOutput = m_bWasActive;
}
