// The tool worker: progress and the end reach the UI thread, one job at a time, and a stop reaches both
// the job's flag and its search.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "app/tool_worker.h"
#include "pump_events.h"

namespace {

class CountingStopSearch : public IToolSearch {
public:
    CSearchResult Run(const CSearchRequest&) override { return {}; }
    void Stop() override { ++m_nStops; }
    std::atomic<int> m_nStops{0};
};

}  // namespace

TEST(ToolWorker, ProgressAndEndArriveOnTheUiThreadInOrder)
{
    CToolWorker worker;
    std::vector<int> progress;
    bool bDone = false;
    bool bAllOnUiThread = true;
    QThread* pUi = QThread::currentThread();
    ASSERT_TRUE(worker.Start(
        [](const CToolRun& run) {
            for (int i = 1; i <= 3; i++)
                run.Progress(i, 3, "step");
        },
        [&](int nDone, int, const std::string&) {
            bAllOnUiThread = bAllOnUiThread && QThread::currentThread() == pUi;
            progress.push_back(nDone);
        },
        [&] {
            bAllOnUiThread = bAllOnUiThread && QThread::currentThread() == pUi;
            bDone = true;
        }));
    ASSERT_TRUE(PumpUntil([&] { return bDone; }));
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(bAllOnUiThread);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(ToolWorker, OneJobAtATimeAndAStopEndsIt)
{
    CToolWorker worker;
    CountingStopSearch search;
    std::atomic<bool> bStarted{false};
    bool bDone = false;
    ASSERT_TRUE(worker.Start(
        [&](const CToolRun& run) {
            bStarted = true;
            while (!run.Stopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        {}, [&] { bDone = true; }, &search));
    while (!bStarted)
        std::this_thread::yield();
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start([](const CToolRun&) {}, {}, {}));
    worker.Stop();
    ASSERT_TRUE(PumpUntil([&] { return bDone; }));
    EXPECT_EQ(search.m_nStops.load(), 1);
    // Free again once the first job has ended.
    bool bSecond = false;
    ASSERT_TRUE(worker.Start([](const CToolRun& run) { EXPECT_FALSE(run.Stopped()); }, {}, [&] { bSecond = true; }));
    EXPECT_TRUE(PumpUntil([&] { return bSecond; }));
}

TEST(ToolWorker, DestroyingTheWorkerStopsAndJoinsItsJob)
{
    std::atomic<bool> bEnded{false};
    std::atomic<bool> bStarted{false};
    {
        CToolWorker worker;
        worker.Start(
            [&](const CToolRun& run) {
                bStarted = true;
                while (!run.Stopped())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                bEnded = true;
            },
            {}, {});
        while (!bStarted)
            std::this_thread::yield();
    }
    EXPECT_TRUE(bEnded.load());
}

// The exit's bounded wait: a job that ends at its stop is joined within the bound; one that does not is
// left running and the wait comes back, the worker still usable for the join once the job has ended.
TEST(ToolWorker, BoundedWaitJoinsAStoppedJobAndLeavesAStuckOne)
{
    struct Case {
        const char* szName;
        bool bHonoursStop;
    };
    for (const Case& c : {Case{"ends at its stop", true}, Case{"ignores its stop", false}}) {
        SCOPED_TRACE(c.szName);
        std::atomic<bool> bStarted{false};
        std::atomic<bool> bRelease{false};
        CToolWorker worker;
        ASSERT_TRUE(worker.Start(
            [&, c](const CToolRun& run) {
                bStarted = true;
                while (!(c.bHonoursStop ? run.Stopped() : bRelease.load()))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            {}, {}));
        while (!bStarted)
            std::this_thread::yield();
        if (c.bHonoursStop) {
            EXPECT_TRUE(worker.StopAndWait(std::chrono::minutes(2)));
            EXPECT_FALSE(worker.IsRunning());
        } else {
            EXPECT_FALSE(worker.StopAndWait(std::chrono::milliseconds(50)));
            EXPECT_TRUE(worker.IsRunning());
            EXPECT_TRUE(worker.IsStopRequested());
            bRelease = true;
            EXPECT_TRUE(worker.StopAndWait(std::chrono::minutes(2)));
        }
    }
}
