// The engine state for evaluation tests: one per test, with the generated parameter files loaded, or with
// every parameter and progress weight zero for tests that set single words.
#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/board_text.h"
#include "search/engine_data.h"
#include "search/program_objects.h"

#include <gtest/gtest.h>

class CEngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pObjects = std::make_unique<CProgramObjects>(CProgramObjectsOptions::EngineStateOnly());
        m_pEngine = m_pObjects->Engine();
        m_pEngine->m_nLevel = 12;
    }
    void TearDown() override { m_pObjects.reset(); }

    // Every parameter and progress weight 0: progress is 0 for any position with both kings.
    void ZeroParameters()
    {
        std::fill(std::begin(m_pEngine->m_ParamManager.P0), std::end(m_pEngine->m_ParamManager.P0), 0);
        std::fill(std::begin(m_pEngine->m_ParamManager.PC), std::end(m_pEngine->m_ParamManager.PC), 0);
        m_pEngine->m_ParamManager.RebuildDerived();
        std::fill(std::begin(m_pEngine->PhaseParam), std::end(m_pEngine->PhaseParam), 0);
        m_pEngine->m_EvalTPT.Clear();
    }

    // Also positions no game reaches: the evaluation is asked about a king that can be taken.
    CBoard Position(const std::string& sfen) const
    {
        CBoard b{};
        EXPECT_EQ(InitSFENUnchecked(b, sfen), 1) << sfen;
        return b;
    }

    // The value of a fresh copy at the given level (the copy keeps the exchange caches of the original out).
    int Eval(const CBoard& b, int level, int bPrint = 0)
    {
        m_pEngine->m_nLevel = level;
        CBoard copy = b;
        return copy.Evaluate(nullptr, nullptr, bPrint);
    }

    std::unique_ptr<CProgramObjects> m_pObjects;
    CEngineData* m_pEngine = nullptr;
};
