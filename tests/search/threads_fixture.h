// Controllers with several thread records on the real clock, for the tests of the additional threads,
// the split points and the search start. The controller is also g_pSearch while the test runs.
#pragma once
#include "search_fixture.h"

#include "../platform/temp_dir.h"
#include "platform/message.h"
#include "shared/setting.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CThreadsFixture : public CSearchFixture {
protected:
    void TearDown() override
    {
        if (m_pMulti != nullptr)
            m_pMulti->Stop();
        m_pMulti.reset();
        g_pSearch = nullptr;
        CSearchFixture::TearDown();
    }

    // A controller with nThreads thread records (as the settings would give them) on the real clock.
    CSearch& MakeSearch(int nThreads)
    {
        if (m_pMulti != nullptr)
            m_pMulti->Stop();
        m_pMulti.reset();
        CSetting setting(m_dir.Path("none.ini"));
        setting.m_nSearchThreads = nThreads;
        g_pSetting = &setting;
        m_pMulti = std::make_unique<CSearch>();
        g_pSetting = nullptr;
        m_pMulti->SetClock(nullptr, 0);
        m_pMulti->m_hNotifyWnd = &m_receiver;
        g_pSearch = m_pMulti.get();
        Engine().m_strForm[0] = Engine().m_strForm[1] = "全戦型";
        Engine().m_bRandomBook = 0;
        return *m_pMulti;
    }

    static CBoard FromSfen(const std::string& sfen)
    {
        CBoard board{};
        EXPECT_TRUE(board.InitSFEN(sfen)) << sfen;
        board.CalcProgress();
        return board;
    }

    // Start with the arguments a tool passes: no book, no record, the given kind, level and seconds.
    static void StartSearch(CSearch& search, const CBoard& board, int nKind, int nLevel, double dSeconds,
                            int bPredicted = 0, int bSync = 0)
    {
        search.Start(nKind, &board, nLevel, dSeconds, 0, 0, 0, 0, 0, 0, 0, 0, bPredicted, nullptr, 0, nullptr, nullptr,
                     nullptr, 0, 0, bSync);
    }

    std::vector<PostedMessage> Pump()
    {
        std::vector<PostedMessage> messages;
        m_receiver.pump([&](const PostedMessage& m) { messages.push_back(m); });
        return messages;
    }

    // Waits until the search has ended; the bound only keeps a broken search from hanging the tests.
    static bool WaitUntilEnded(CSearch& search, int nSeconds = 120)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
        while (search.m_bRunning.load()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        search.WaitForEndThread();
        return true;
    }

    QueueReceiver m_receiver;
    CTempDir m_dir;
    std::unique_ptr<CSearch> m_pMulti;
};
