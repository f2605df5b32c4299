// Controllers with several thread records on the real clock, for the tests of the additional threads,
// the split points and the search start. The controller is g_pSearch, with its settings g_pSetting,
// while the test runs; searches go through its door, which posts to the fixture's receiver.
#pragma once
#include "search_fixture.h"

#include "../platform/temp_dir.h"
#include "platform/message.h"
#include "search/search_request.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CThreadsFixture : public CSearchFixture {
protected:
    void TearDown() override
    {
        m_pDoor.reset();
        m_pController.reset();
        CSearchFixture::TearDown();
    }

    // Default settings with nThreads search threads and the controller they give (g_pSetting and
    // g_pSearch while the test runs), on the real clock; the previous one is stopped and freed first.
    CSearch& MakeSearch(int nThreads)
    {
        m_pDoor.reset();
        m_pController.reset();
        CProgramObjectsOptions options;
        options.strIniPath = m_dir.Path("none.ini");
        options.bOutput = options.bTreeView = options.bEngine = false;
        options.nSearchThreads = nThreads;
        m_pController = std::make_unique<CProgramObjects>(options);
        CSearch& search = *m_pController->Search();
        search.SetClock(nullptr, 0);
        m_pDoor = std::make_unique<CSearchDoor>(search, &m_receiver);
        Engine().m_strForm[0] = Engine().m_strForm[1] = "全戦型";
        Engine().m_bRandomBook = 0;
        return search;
    }

    static CBoard FromSfen(const std::string& sfen)
    {
        CBoard board{};
        EXPECT_TRUE(board.InitSFEN(sfen)) << sfen;
        board.CalcProgress();
        return board;
    }

    // A request as a tool makes it: no book, no history, the given kind, level and seconds.
    static CSearchRequest Request(const CBoard& board, int nKind, int nLevel, double dSeconds, int bPredicted = 0)
    {
        CSearchRequest request;
        request.m_Board = board;
        request.m_nKind = nKind;
        request.m_nLevel = nLevel;
        request.m_dSeconds = dSeconds;
        request.m_bPredicted = bPredicted;
        return request;
    }

    // Starts a search through the door of the controller MakeSearch built last.
    void StartSearch(const CBoard& board, int nKind, int nLevel, double dSeconds, int bPredicted = 0)
    {
        m_pDoor->Start(Request(board, nKind, nLevel, dSeconds, bPredicted));
    }

    std::vector<PostedMessage> Pump()
    {
        std::vector<PostedMessage> messages;
        m_receiver.pump([&](const PostedMessage& m) { messages.push_back(m); });
        return messages;
    }

    // Waits until the search has ended; the bound only keeps a broken search from hanging the tests.
    bool WaitUntilEnded(int nSeconds = 120)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
        while (m_pDoor->IsRunning()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_pDoor->Wait();
        return true;
    }

    QueueReceiver m_receiver;
    CTempDir m_dir;
    std::unique_ptr<CProgramObjects> m_pController;
    std::unique_ptr<CSearchDoor> m_pDoor;
};
