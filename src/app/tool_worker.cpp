/*
 * Runs one job at a time on a std::thread owned by the worker: m_bRunning gates Start, m_bStop is
 * shared with the job and its search, and progress and the end are queued to the worker's thread,
 * where a QPointer drops them once the worker is gone.
 */
#include "app/tool_worker.h"

#include <QMetaObject>
#include <QPointer>

CToolWorker::CToolWorker(QObject* pParent) : QObject(pParent) {}

CToolWorker::~CToolWorker()
{
    StopAndJoin();
}

bool CToolWorker::Start(Job job, Progress fnProgress, std::function<void()> fnDone, IToolSearch* pSearch)
{
    if (m_bRunning.load())
        return false;
    // The last job has returned but its thread may not be joined yet, and assigning to a joinable
    // std::thread calls std::terminate.
    if (m_thread.joinable())
        m_thread.join();
    m_bStop = false;
    m_pSearch = pSearch;
    if (pSearch != nullptr)
        pSearch->SetJobStop(&m_bStop);
    m_bRunning = true;
    QPointer<CToolWorker> self(this);
    m_thread = std::thread([this, self, job = std::move(job), fnProgress = std::move(fnProgress),
                            fnDone = std::move(fnDone)]() mutable {
        CToolRun run;
        run.pStop = &m_bStop;
        if (fnProgress) {
            run.fnProgress = [this, self, fnProgress](int nDone, int nTotal, const std::string& text) {
                QMetaObject::invokeMethod(
                    this,
                    [self, fnProgress, nDone, nTotal, text] {
                        if (self)
                            fnProgress(nDone, nTotal, text);
                    },
                    Qt::QueuedConnection);
            };
        }
        job(run);
        // The search drops its pointer to m_bStop before the run is marked ended.
        if (IToolSearch* pJobSearch = m_pSearch.exchange(nullptr))
            pJobSearch->SetJobStop(nullptr);
        {
            // Set under m_endLock so that StopAndWait cannot miss the notify between its check and
            // its wait.
            std::lock_guard<std::mutex> guard(m_endLock);
            m_bRunning = false;
        }
        m_ended.notify_all();
        QMetaObject::invokeMethod(
            this,
            [self, fnDone] {
                if (self && fnDone)
                    fnDone();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CToolWorker::Stop()
{
    m_bStop = true;
    if (IToolSearch* pSearch = m_pSearch.load())
        pSearch->Stop();
}

void CToolWorker::StopAndJoin()
{
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool CToolWorker::StopAndWait(std::chrono::milliseconds bound)
{
    Stop();
    {
        std::unique_lock<std::mutex> guard(m_endLock);
        // On a timeout the thread stays joinable; the next Start or the destructor joins it.
        if (!m_ended.wait_for(guard, bound, [this] { return !m_bRunning.load(); }))
            return false;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}
