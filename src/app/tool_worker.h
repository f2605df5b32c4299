// One long tool run at a time off the UI thread (the measuring, the kifu analysis, the book evaluation,
// the mate problems, ...). The job gets a CToolRun whose progress reports and whose end reach the caller on
// the UI thread, through the event loop; the worker never waits on the UI. A stop raises the run's flag
// and stops the tool's search, and the job ends at its next step, keeping what it did.
#pragma once
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tools/tool_search.h"

// Told when a tool, or anything that needs the engine, is asked for while a tool runs.
constexpr const char* TOOL_BUSY_TEXT = "ほかのツールが実行中です。終わってから実行してください。";

class CToolWorker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const CToolRun& run)>;
    using Progress = std::function<void(int nDone, int nTotal, const std::string& text)>;

    explicit CToolWorker(QObject* pParent = nullptr);
    // Stops a running job and joins it.
    ~CToolWorker() override;

    // Starts the job in a worker thread; false (nothing started) while another job runs. fnProgress and
    // fnDone, either may be empty, run on the UI thread; fnDone once the job has returned.
    bool Start(Job job, Progress fnProgress, std::function<void()> fnDone, IToolSearch* pSearch = nullptr);
    // Asks the running job to end: the stop flag, then the search's Stop. Safe to call at any time.
    void Stop();
    // Stops and waits for the job to return (fnDone is still delivered later by the event loop).
    void StopAndJoin();
    // Stops and waits at most for the bound: true once the job has returned (its thread joined), false
    // while it still runs, the thread left to it.
    bool StopAndWait(std::chrono::milliseconds bound);
    bool IsRunning() const { return m_bRunning.load(); }
    bool IsStopRequested() const { return m_bStop.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    std::mutex m_endLock;  // with m_ended: the job's return, for a bounded wait
    std::condition_variable m_ended;
    std::atomic<IToolSearch*> m_pSearch{nullptr};
};
