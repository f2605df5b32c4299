// The output window's log function. The headless part keeps the level filter, the in-memory text
// with its colours and the 4,000-line trim, and the log file; a window (Qt) attaches as a view.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using COLORREF = std::uint32_t;  // 0x00BBGGRR

// A run of text in one colour, as the window shows it.
struct OutputRun {
    std::string text;
    COLORREF colour;
};

// What a window does for the output object. TextChanged comes from any thread, with the output object's
// lock held, so it must neither block nor call back into the output object; it only queues a refresh.
// The other calls come from the thread that calls Show, Hide, MoveToX or SetSize, without a lock.
class IInfoWindowView {
public:
    virtual ~IInfoWindowView() = default;
    virtual void TextChanged() = 0;  // the text model changed; the view re-reads it on its own thread
    virtual void ShowWindow(bool bShow) = 0;
    virtual void MoveToX(int x) = 0;
    virtual void MoveTo(int x, int y) = 0;  // the outer top-left corner, on the screen
    virtual void SetSize(int nWidth, int nHeight) = 0;
};

class CInfoWindow {
public:
    // Reads OUTPUT_LEVEL and OUTPUT_FILE of g_pSetting (none: level 0, no file);
    // the log file is GetDataPath("Tavrine.log") unless another path is given.
    CInfoWindow();
    explicit CInfoWindow(int nOutputLevel, bool bOutputFile, const std::string& logPath);
    ~CInfoWindow();

    // Lines of a level above the output level are dropped; output level 0 drops everything.
    // The text is kept in the window text (while m_bWindowOutput) and appended to the log file.
    void Output(const char* text, COLORREF colour, int nLevel);
    void Output(const std::string& text, COLORREF colour, int nLevel);

    void Show();
    void Hide();
    void MoveToX(int x);
    void MoveTo(int x, int y);
    void SetSize(int nWidth, int nHeight);
    void ClearOutput();

    void AttachView(IInfoWindowView* pView);

    // The passwords this program knows (its own as the one-to-one server, the one it sends as a client)
    // never show in the log: a text given to Output has each one of at least SECRET_MIN_IN_TEXT bytes
    // masked wherever it stands, in the form given and as EscapeForLog writes it. A shorter one cannot be
    // told from ordinary text (a move number, a time): MaskSecrets masks every one, however short, in a
    // login line of the network link. An empty text is no secret; the latest SECRET_MAX_COUNT are kept.
    void AddSecret(const std::string& secret);
    // The text with every known secret masked: each run of bytes that belongs to one becomes "********".
    std::string MaskSecrets(std::string_view text) const;
    static constexpr std::size_t SECRET_MIN_IN_TEXT = 4;
    static constexpr std::size_t SECRET_MAX_COUNT = 16;

    // The window text as coloured runs (texts as given, "\r\n" included; neighbouring texts of one
    // colour share a run), and its line count (for the window and tests).
    std::vector<OutputRun> GetRuns() const;
    std::string GetText() const;
    int GetLineCount() const;

    std::atomic<int> m_bVisible{0};
    std::atomic<int> m_bWindowOutput{1};
    std::atomic<int> m_nOutputLevel{0};
    std::FILE* m_pLogFile = nullptr;
    int m_nLineCount = 0;  // line breaks in the window text since creation, the last trim or clear

    static constexpr int MAX_LINE_COUNT = 4000;
    static constexpr COLORREF ERROR_COLOUR = 0x000080;

private:
    void OpenLogFile(const std::string& path);
    void Write(std::string_view text, COLORREF colour);
    void AppendToWindow(std::string_view text, COLORREF colour);
    void TrimOldestQuarter();
    void ReportLogFileFailure();
    IInfoWindowView* View() const;
    std::string m_strLogPath;
    mutable std::mutex m_mutex;
    std::vector<OutputRun> m_runs;
    IInfoWindowView* m_pView = nullptr;
    std::vector<std::string> m_secrets;  // under m_mutex
};

extern CInfoWindow* g_pInfoWindow;

// The log function for code that may run before or without the output window.
void OutputLog(const std::string& text, COLORREF colour = 0x000000, int nLevel = 0);

// While one lives, the lines of level 0 that its own thread writes pass whatever the output level: the
// answer of a command the person asked for (a search's answer, the book moves, the benchmark) is shown
// even when the log is turned off. Lines of other threads (a search's own report) keep the filter.
class CAnswerOutput {
public:
    CAnswerOutput();
    ~CAnswerOutput();
    CAnswerOutput(const CAnswerOutput&) = delete;
    CAnswerOutput& operator=(const CAnswerOutput&) = delete;

private:
    bool m_bWasActive;
};
