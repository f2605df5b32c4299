// The output window's log function. The headless part keeps the level filter, the in-memory text
// with its colours and the 4,000-line trim, and the log file; a window (Qt) attaches as a view.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using COLORREF = std::uint32_t;  // 0x00BBGGRR

// A run of text in one colour, as the window shows it.
struct OutputRun {
    std::string text;
    COLORREF colour;
};

// What a window does for the output object; called from any thread, must not block on the UI thread.
class IInfoWindowView {
public:
    virtual ~IInfoWindowView() = default;
    virtual void TextChanged() = 0;  // the text model changed; the view re-reads it on its own thread
    virtual void ShowWindow(bool bShow) = 0;
    virtual void MoveToX(int x) = 0;
    virtual void SetSize(int nWidth, int nHeight) = 0;
};

class CInfoWindow {
public:
    // Reads OUTPUT_LEVEL and OUTPUT_FILE of g_pSetting (none: level 0, no file);
    // the log file is GetDataPath("Tavrine.log") unless another path is given.
    CInfoWindow();
    explicit CInfoWindow(int nOutputLevel, bool bOutputFile, const std::string& logPath);
    ~CInfoWindow();

    void Output(const char* text, COLORREF colour, int nLevel);
    void Output(const std::string& text, COLORREF colour, int nLevel);

    void Show();
    void Hide();
    void MoveToX(int x);
    void SetSize(int nWidth, int nHeight);
    void ClearOutput();

    void AttachView(IInfoWindowView* pView);

    // The window text as coloured runs, and its line count (for the window and tests).
    std::vector<OutputRun> GetRuns() const;
    std::string GetText() const;
    int GetLineCount() const;

    std::atomic<int> m_bVisible{0};
    std::atomic<int> m_bWindowOutput{1};
    std::atomic<int> m_nOutputLevel{0};
    std::FILE* m_pLogFile = nullptr;
    int m_nLineCount = 0;

private:
    void OpenLogFile(const std::string& path);
    mutable std::mutex m_mutex;
    std::vector<OutputRun> m_runs;
    IInfoWindowView* m_pView = nullptr;
};

extern CInfoWindow* g_pInfoWindow;

// The log function for code that may run before or without the output window.
void OutputLog(const std::string& text, COLORREF colour = 0x000000, int nLevel = 0);
