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
    if (m_thread.joinable())
        m_thread.join();
    m_bStop = false;
    m_pSearch = pSearch;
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
        m_pSearch = nullptr;
        m_bRunning = false;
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
