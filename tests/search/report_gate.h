// A gate that holds a search thread at one moment of its report (CSearch::m_fnReportHook) until the
// test opens it: the moments where a search ends and an adopting Start meet are forced, never timed.
#pragma once
#include "search/search.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the search thread at one moment of its report until opened; once open, every search passes.
class CReportGate {
public:
    void Arm(CSearch& search, int nMoment)
    {
        search.m_fnReportHook = [this, nMoment](int nAt) {
            if (nAt == nMoment)
                Hold();
        };
    }
    // True once a search thread is held (bounded only so that a broken search cannot hang the tests).
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Signal.wait_for(lock, std::chrono::seconds(120), [this] { return m_bHeld; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Signal.notify_all();
    }

private:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_bHeld = true;
        m_Signal.notify_all();
        m_Signal.wait(lock, [this] { return m_bOpen; });
    }

    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    bool m_bHeld = false;
    bool m_bOpen = false;
};
