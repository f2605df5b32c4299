// The engine values the evaluation reads on top of the board's: the evaluation parameters and the
// evaluation cache. The search's CEngineData derives from this struct and loads both; the evaluation
// reads them through g_pEvalValues, the engine state's one pointer at this type.
#pragma once
#include "board/engine_values.h"
#include "eval/eval_cache.h"
#include "eval/param_manager.h"

struct CEvalEngineValues : CBoardEngineValues {
    CShogiParamManager m_ParamManager{CShogiParamManager::NoLoad{}};  // evaluation parameters P0 and PC
    CEvalTPT m_EvalTPT;                                                 // evaluation cache, under its own spin lock

    // The exchange evaluation reads the piece and hand values of these parameters in place.
    CEvalEngineValues()
    {
        m_ExchangeParams = {&m_ParamManager.PC[CShogiParamManager::KOMA_VAL],
                            &m_ParamManager.P0[CShogiParamManager::MOCHIGOMA_VAL]};
    }
};

inline constexpr CEngineValuesRef<CEvalEngineValues> g_pEvalValues{};
