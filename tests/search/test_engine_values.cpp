#include "search/engine_data.h"

#include "../eval/log_capture.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Points g_pEngineData at an engine state for the life of a test.
class CEngineScope {
public:
    explicit CEngineScope(CEngineData* pEngine) { g_pEngineData = pEngine; }
    ~CEngineScope() { g_pEngineData = nullptr; }
};

}  // namespace

// Construction: defaults, the cache sized and empty, and the loads in their order (cache, P0, PC, weights),
// each taking what the data folder holds (all zero where a file is missing).
TEST(EngineValues, ConstructionSizesCacheAndLoadsInOrder)
{
    CLogCapture log;
    auto engine = std::make_unique<CEngineData>();
    EXPECT_EQ(engine->m_nLevel, 1);
    EXPECT_EQ(engine->m_bTsumeSearch, 0);
    EXPECT_EQ(engine->m_EvalTPT.m_nCellNum, 1835009u);
    EXPECT_EQ(engine->m_EvalTPT.m_nUsed, 0u);
    ASSERT_NE(engine->m_EvalTPT.GetCells(), nullptr);
    EXPECT_EQ(engine->m_EvalTPT.Probe(engine->m_Board), CEvalTPT::NOT_FOUND);

    const std::string text = log.Text();
    const char* const order[] = {
        "評価値置換表　セルサイズ：16Bytes 置換表サイズ:28MB\r\n",
        "   ハッシュサイズ: 28MB セル数:1835009\r\n",
        "局面評価パラメータ(P0)読み込み\r\n",
        "局面評価パラメータ(PC)読み込み\r\n",
        "PhaseParam読み込み\r\n",
    };
    std::size_t pos = 0;
    for (const char* line : order) {
        const std::size_t found = text.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line << " after offset " << pos << "\n" << text;
        pos = found;
    }

    std::vector<std::int16_t> weights(PHASE_PARAM_NUM, 0);
    PhaseParam::Load(weights.data());
    EXPECT_TRUE(std::equal(weights.begin(), weights.end(), engine->PhaseParam));
    const bool bHaveP0 = engine->m_ParamManager.P0[CShogiParamManager::MOCHIGOMA_VAL] != 0;
    EXPECT_EQ(bHaveP0, !log.Contains("パラメータが正常に読めませんでした[P0]"));
}

// The board reads its progress weights from the engine state.
TEST(EngineValues, ProgressReadsTheEngineWeights)
{
    auto engine = std::make_unique<CEngineData>();
    CEngineScope scope(engine.get());
    std::fill(std::begin(engine->PhaseParam), std::end(engine->PhaseParam), 0);
    engine->PhaseParam[4027] = 12345;  // king against king, eight rows apart on one file: the even game

    CBoard board{};
    ASSERT_EQ(board.InitHirate(), 1);  // the set-up computes progress
    EXPECT_EQ(board.m_nProgress, 123);
    EXPECT_EQ(board.m_nPhase, 1);

    engine->PhaseParam[4027] = 0;
    EXPECT_EQ(board.CalcProgress(), 0);
    EXPECT_EQ(board.m_nProgress, 0);
}

// One engine state behind all three views: what the search sets through g_pEngineData is what the board
// and the evaluation read, and the exchange evaluation reads its piece and hand values from the engine's
// parameters in place.
TEST(EngineValues, BoardAndEvaluationReadTheEngineThroughOnePointer)
{
    InitHashKeyTable();
    auto engine = std::make_unique<CEngineData>();
    CBoard board{};
    ASSERT_EQ(board.InitSFEN("k8/9/9/9/4g4/9/9/4R4/8K b - 1"), 1);  // the rook takes the lone gold
    const int goldPos = board.m_Koma[board.m_nKindTop[KIND_KIN]].m_nPos;
    EXPECT_EQ(board.CalcSquareExchange(goldPos, 0), 0);  // no engine state: no parameters

    CEngineScope scope(engine.get());
    EXPECT_EQ(g_pEngineValues, static_cast<CBoardEngineValues*>(engine.get()));
    EXPECT_EQ(g_pEvalValues, static_cast<CEvalEngineValues*>(engine.get()));
    EXPECT_EQ(g_pEngineData, engine.get());
    EXPECT_NE(g_pEngineData, nullptr);

    CShogiParamManager& pm = engine->m_ParamManager;
    pm.PC[CShogiParamManager::KOMA_VAL + KIND_KIN * 2] = 100;
    pm.P0[CShogiParamManager::MOCHIGOMA_VAL + KIND_KIN * 18] = 50;  // one gold in hand
    EXPECT_EQ(board.CalcSquareExchange(goldPos, 0), 150);

    g_pEngineData = nullptr;
    EXPECT_EQ(g_pEngineValues, nullptr);
    EXPECT_EQ(g_pEvalValues, nullptr);
}
