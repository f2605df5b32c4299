// What the analysis and book tools need of the engine and of their caller: a search that answers in the
// calling thread (the program runs a tool in a worker thread, tavrine-cli in its own), a stop the caller
// can raise from another thread, and progress reports. Tests give a scripted search.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "search/search_request.h"

class IToolSearch {
public:
    virtual ~IToolSearch() = default;
    // Searches and returns the result; a stopped search returns what it had (m_bStopped set).
    virtual CSearchResult Run(const CSearchRequest& request) = 0;
    // Ends a running Run early; safe from any thread.
    virtual void Stop() = 0;
    // The stop flag of the job that runs its searches through this object (null: none). A Run that
    // begins after the flag was raised ends at once, so a stop that falls between two searches of the
    // job, when Stop finds nothing running, is not lost.
    virtual void SetJobStop(const std::atomic<bool>* pStop) { (void)pStop; }
};

// Over the program's search door.
class CDoorToolSearch : public IToolSearch {
public:
    explicit CDoorToolSearch(CSearchDoor& door) : m_Door(door) {}
    CSearchResult Run(const CSearchRequest& request) override { return m_Door.Run(request, m_pJobStop.load()); }
    void Stop() override { m_Door.Stop(); }
    void SetJobStop(const std::atomic<bool>* pStop) override { m_pJobStop = pStop; }

private:
    CSearchDoor& m_Door;
    std::atomic<const std::atomic<bool>*> m_pJobStop{nullptr};
};

// The caller's side of a long run: a stop flag it may raise at any time (the tool ends at the next step and
// keeps what it did), and a progress report (done of total, with a short text for a status line).
struct CToolRun {
    const std::atomic<bool>* pStop = nullptr;
    std::function<void(int nDone, int nTotal, const std::string& text)> fnProgress;

    bool Stopped() const { return pStop != nullptr && pStop->load(); }
    void Progress(int nDone, int nTotal, const std::string& text) const
    {
        if (fnProgress)
            fnProgress(nDone, nTotal, text);
    }
};
