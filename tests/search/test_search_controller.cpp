#include "search_fixture.h"

#include "../platform/temp_dir.h"
#include "platform/message.h"
#include "shared/setting.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

class SearchController : public CSearchFixture {
protected:
    void TearDown() override
    {
        Search().Stop();
        CSearchFixture::TearDown();
    }

    // Starts a search thread as Start does: the running flag first, then the thread.
    void StartDummy(CSearch::SearchBody body)
    {
        Search().m_hNotifyWnd = &m_receiver;
        Search().m_bRunning.exchange(1);
        Search().StartSearchThread(std::move(body));
    }

    // A search body that runs until the stop request, as the node searches do, and then answers stopped.
    CSearch::SearchBody UntilStopped()
    {
        return [this](CSearch& search) {
            m_bBodyStarted = 1;
            while (!search.m_bStopRequest.load())
                std::this_thread::yield();
            return SCORE_STOPPED;
        };
    }
    void WaitUntilBodyRuns()
    {
        while (!m_bBodyStarted.load())
            std::this_thread::yield();
    }

    std::vector<PostedMessage> Pump()
    {
        std::vector<PostedMessage> messages;
        m_receiver.pump([&](const PostedMessage& m) { messages.push_back(m); });
        return messages;
    }

    static CSST SomeMove()
    {
        CSST sst;
        sst.Clear();
        sst.m_nSrcOwner = 0;
        sst.m_nSrcKind = KIND_FU;
        sst.m_nSrcPos = static_cast<std::uint8_t>(MakePos(7, 7));
        sst.m_nAfterPos = static_cast<std::uint8_t>(MakePos(7, 6));
        return sst;
    }

    QueueReceiver m_receiver;
    std::atomic<int> m_bBodyStarted{0};
};

}  // namespace

// Construction: one thread record per effective thread (at most eight), the others null; the idle
// count is the additional threads; every search-node record knows its number.
TEST_F(SearchController, ConstructionFollowsTheThreadCount)
{
    CTempDir dir;
    CSetting setting(dir.Path("none.ini"));
    struct Case {
        int nSetting;
        int nRecords;
    } const cases[] = {{1, 1}, {4, 4}, {8, 8}, {12, 8}, {0, 1}};
    for (const Case& c : cases) {
        setting.m_nSearchThreads = c.nSetting;
        g_pSetting = &setting;
        auto pSearch = std::make_unique<CSearch>();
        g_pSetting = nullptr;
        EXPECT_EQ(pSearch->m_nMaxThreads, c.nRecords);
        EXPECT_EQ(pSearch->m_nThreads, c.nRecords);
        EXPECT_EQ(pSearch->m_nIdleThreads, c.nRecords - 1);
        for (int i = 0; i < SEARCH_THREAD_MAX; i++) {
            ASSERT_EQ(pSearch->m_pSearchThread[i] != nullptr, i < c.nRecords) << c.nSetting << " " << i;
            if (i < c.nRecords) {
                EXPECT_EQ(pSearch->m_pSearchThread[i]->m_nThreadID, i);
                EXPECT_EQ(pSearch->m_pSearchThread[i]->m_pSearch, pSearch.get());
            }
        }
    }
    for (int i = 0; i < SEARCH_DATA_NUM; i++)
        EXPECT_EQ(Search().m_SearchData[i].m_nIndex, i);
    EXPECT_EQ(Search().m_nPercent, -1);
    EXPECT_EQ(Search().m_nTsumi, -1);
    EXPECT_FALSE(Search().m_sstBest.IsMove());
    EXPECT_EQ(Search().m_PV.m_nMaxSize, SEARCH_PV_MAX);
    EXPECT_EQ(Search().m_PV.m_nSize, 0);
    EXPECT_TRUE(m_log.Contains("最大スレッド数:8\r\n"));
    EXPECT_TRUE(m_log.Contains("CSearchDataサイズ:" + std::to_string(sizeof(CSearchData)) + "B\r\n"));
}

// Stop on an idle controller only clears the request.
TEST_F(SearchController, StopWhenIdleClearsTheRequest)
{
    Search().m_bStopRequest.exchange(1);
    Search().Stop();
    EXPECT_EQ(Search().m_bStopRequest.load(), 0);
    EXPECT_EQ(Search().m_bRunning.load(), 0);
    EXPECT_EQ(Search().m_bStopped, 0);
    EXPECT_TRUE(Pump().empty());
}

// Stop on a running search returns only after the search thread has ended; the stopped search posts
// nothing and leaves the controller idle.
TEST_F(SearchController, StopEndsARunningSearchWithoutAMessage)
{
    StartDummy(UntilStopped());
    WaitUntilBodyRuns();
    EXPECT_EQ(Search().m_bRunning.load(), 1);

    Search().Stop();

    EXPECT_EQ(Search().m_pThread, nullptr);
    EXPECT_EQ(Search().m_bRunning.load(), 0);
    EXPECT_EQ(Search().m_bStopRequest.load(), 0);
    EXPECT_EQ(Search().m_bStopped, 1);
    EXPECT_EQ(Search().m_nResult, SCORE_STOPPED);
    EXPECT_TRUE(Pump().empty());
    EXPECT_TRUE(m_log.Contains("■■ 探索を停止 ■■\r\n"));
}

// A search that ends on its own posts its result once; the handler's WaitForEndThread joins the thread,
// also when the thread has already cleared its running flag.
TEST_F(SearchController, FinishedSearchPostsOnceAndIsJoined)
{
    StartDummy([](CSearch& search) {
        search.m_sstBest = SomeMove();
        return 0;
    });
    while (Search().m_bRunning.load())
        std::this_thread::yield();
    ASSERT_NE(Search().m_pThread, nullptr);

    Search().WaitForEndThread();

    EXPECT_EQ(Search().m_pThread, nullptr);
    const std::vector<PostedMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].nMsg, WM_SEARCH_FINISH);
    EXPECT_EQ(messages[0].wParam, 0u);
    EXPECT_EQ(messages[0].lParam, 0);
    EXPECT_EQ(Search().m_bStopped, 0);
}

// Stop right after a search ended by itself still joins the thread object: nothing is left running or
// leaked for the next search to trip over.
TEST_F(SearchController, StopAfterTheSearchEndedJoinsTheThread)
{
    StartDummy([](CSearch& search) {
        search.m_sstBest = SomeMove();
        return 0;
    });
    while (Search().m_bRunning.load())
        std::this_thread::yield();
    Search().Stop();
    EXPECT_EQ(Search().m_pThread, nullptr);
    EXPECT_EQ(Search().m_bStopRequest.load(), 0);

    // The next search thread starts on a clean controller, and its end is heard.
    StartDummy([](CSearch& search) {
        search.m_sstBest = SomeMove();
        return RESULT_ALL_LOSE;
    });
    Search().WaitForEndThread();
    const std::vector<PostedMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].lParam, RESULT_ALL_LOSE);
}

// What the search thread reports for each ending: only 0 with a move, -1 and -2 are posted, and not by a
// predicted or synchronous search.
TEST_F(SearchController, ReportByResultCode)
{
    struct Case {
        int nCode;
        int bMove;
        int bPredicted;
        int bSync;
        int bPosted;
        const char* pLine;
    } const cases[] = {
        {RESULT_MOVE, 1, 0, 0, 1, nullptr},
        {RESULT_MOVE, 0, 0, 0, 0, "■■ SearchThread()エラー : m_sstBestが無効 ■■\r\n"},
        {RESULT_MOVE, 1, 1, 0, 0, "■予測読み終了 -> 保存して終了\r\n"},
        {RESULT_MOVE, 1, 0, 1, 0, nullptr},
        {RESULT_NO_MOVE, 0, 0, 0, 1, nullptr},
        {RESULT_ALL_LOSE, 0, 0, 0, 1, nullptr},
        {RESULT_NO_MOVE, 0, 1, 0, 0, "■予測読み終了(手がないので負け) -> 保存して終了\r\n"},
        {RESULT_ALL_LOSE, 0, 0, 1, 0, nullptr},
        {SCORE_STOPPED, 1, 0, 0, 0, "■■ 探索を停止 ■■\r\n"},
        {SCORE_TIMEOUT, 1, 0, 0, 0, "■■ 探索を停止 ■■\r\n"},
    };
    Search().m_hNotifyWnd = &m_receiver;
    for (const Case& c : cases) {
        CLogCapture log;
        Search().m_bPredicted = c.bPredicted;
        Search().m_bSync = c.bSync;
        Search().m_bRunning.exchange(1);
        Search().SearchThread([&](CSearch& search) {
            if (c.bMove)
                search.m_sstBest = SomeMove();
            else
                search.m_sstBest.Clear();
            return c.nCode;
        });
        const std::vector<PostedMessage> messages = Pump();
        ASSERT_EQ(messages.size(), c.bPosted ? 1u : 0u) << c.nCode;
        if (c.bPosted) {
            EXPECT_EQ(messages[0].nMsg, WM_SEARCH_FINISH);
            EXPECT_EQ(messages[0].lParam, c.nCode);
        }
        if (c.pLine != nullptr) {
            EXPECT_TRUE(log.Contains(c.pLine)) << c.nCode;
        }
        EXPECT_EQ(Search().m_nResult, c.nCode);
        EXPECT_EQ(Search().m_bRunning.load(), 0);
    }
}

// The additional thread records: Stop ends a running worker and joins it; a record that is not running
// answers 0.
TEST_F(SearchController, ThreadRecordStopJoinsItsWorker)
{
    CSearchThread record(&Search(), 1);
    EXPECT_EQ(record.Stop(), 0);

    std::atomic<int> bLoopEnded{0};
    record.m_pThread = new std::thread([&] {
        while (!record.m_bExit.load())
            std::this_thread::yield();
        record.m_bExit.exchange(0);
        bLoopEnded = 1;
    });
    record.m_bRunning.exchange(1);

    EXPECT_NE(record.Stop(), 0);
    EXPECT_EQ(bLoopEnded.load(), 1);
    EXPECT_EQ(record.m_pThread, nullptr);
    EXPECT_EQ(record.m_bRunning.load(), 0);
}

// Destroying the controller while a search runs stops it first; nothing is posted.
TEST_F(SearchController, DestructionStopsARunningSearch)
{
    StartDummy(UntilStopped());
    WaitUntilBodyRuns();
    m_pSearch.reset();
    EXPECT_TRUE(Pump().empty());
    m_pSearch = std::make_unique<CSearch>();
}

// The core of each search thread, as START_CORE and the processor count give it; a core past the last
// processor wraps onto the ones there are.
TEST(SearchThreadCore, CoresByStartCoreAndProcessors)
{
    struct Case {
        int nThreadID;
        int nProcessors;
        int nStartCore;
        int nCore;
    } const cases[] = {
        {0, 8, 0, 0}, {1, 8, 0, 2}, {3, 8, 0, 6}, {4, 8, 0, 1}, {7, 8, 0, 7},
        {0, 8, 2, 2}, {1, 8, 2, 4}, {2, 8, 2, 6}, {3, 8, 2, 1}, {5, 8, 2, 5},
        {1, 1, 0, 0},   // 2(1 - 0) + 1 = 3 on one processor
        {1, 2, 1, 0},   // (1 + 2) mod 2 + 1 = 2 on two processors
        {0, 4, 9, 1},   // START_CORE beyond the processors
        {7, 4, 0, 3},   // 2(7 - 2) + 1 = 11
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSearchThreadCore(c.nThreadID, c.nProcessors, c.nStartCore), c.nCore)
            << c.nThreadID << " " << c.nProcessors << " " << c.nStartCore;
}
