// Sends the program's log to a temporary file for the life of a test and gives its text back.
// The window text is switched off so that long dumps are kept whole (the window trims old lines).
#pragma once
#include <string>

#include "../platform/temp_dir.h"
#include "shared/info_window.h"

// Occurrences of a text in a log text, not overlapping.
inline int CountOccurrences(const std::string& log, const std::string& text)
{
    int n = 0;
    for (std::size_t pos = log.find(text); pos != std::string::npos; pos = log.find(text, pos + text.size()))
        n++;
    return n;
}

class CLogCapture {
public:
    CLogCapture() : m_window(9, true, m_dir.Path("test.log")), m_pPrevious(g_pInfoWindow)
    {
        m_window.m_bWindowOutput = 0;
        g_pInfoWindow = &m_window;
    }
    ~CLogCapture() { g_pInfoWindow = m_pPrevious; }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    std::string Text() const { return m_dir.Read("test.log"); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // Occurrences of a text in the log.
    int Count(const std::string& text) const { return CountOccurrences(Text(), text); }

private:
    CTempDir m_dir;
    CInfoWindow m_window;
    CInfoWindow* m_pPrevious;
};
