// Shared set-up of the controller tests: one engine state for the whole test program, a controller per
// test on a clock that only moves when the test moves it, and the log caught in a file.
#pragma once
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/search.h"

#include "../eval/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

// The injected counter: milliseconds set by the test.
inline std::atomic<std::int64_t> g_nTestClockMs{0};
inline std::int64_t TestClockCounter()
{
    return g_nTestClockMs.load();
}

class CSearchFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pObjects = std::make_unique<CProgramObjects>(CProgramObjectsOptions::EngineStateOnly());
    }
    static void TearDownTestSuite() { s_pObjects.reset(); }

    void SetUp() override
    {
        g_pEngineData = s_pObjects->Engine();
        Engine().m_Board.InitHirate();
        Engine().m_nRootSide = Engine().m_Board.m_nSide;
        m_pSearch = std::make_unique<CSearch>();
        g_nTestClockMs = 0;
        m_pSearch->SetClock(&TestClockCounter, 1000);
    }
    void TearDown() override
    {
        m_pSearch.reset();
        g_pEngineData = nullptr;
    }

    static CEngineData& Engine() { return *s_pObjects->Engine(); }
    CSearch& Search() { return *m_pSearch; }
    // Moves the injected clock to the given seconds after the search start.
    static void SetElapsed(double seconds) { g_nTestClockMs = static_cast<std::int64_t>(seconds * 1000 + 0.5); }

    CLogCapture m_log;
    std::unique_ptr<CSearch> m_pSearch;

private:
    static inline std::unique_ptr<CProgramObjects> s_pObjects;
};
