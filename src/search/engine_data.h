// The engine state object, reached through g_pEngineData. For now it holds the members the board and the
// evaluation read: the root position, the level, the mate-search flag, the progress weights, the
// evaluation parameters and the evaluation cache.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/phase_param.h"
#include "eval/eval_cache.h"
#include "eval/param_manager.h"

class CEngineData {
public:
    // Sizes the evaluation cache, then loads the parameter sets and the progress weights; every failure
    // is logged and construction goes on with that part empty or zero. Large: allocate on the heap.
    CEngineData();
    CEngineData(const CEngineData&) = delete;
    CEngineData& operator=(const CEngineData&) = delete;

    CBoard m_Board;                         // root position of the current search
    CEvalTPT m_EvalTPT;                     // evaluation cache, under its own spin lock
    int m_nLevel;                           // level of the current search, 1..47
    int m_bTsumeSearch;                     // 1 while the search kind is SEARCH_TSUME
    CShogiParamManager m_ParamManager;      // evaluation parameters P0 and PC
    std::int16_t PhaseParam[PHASE_PARAM_NUM];  // progress weights
};

// Set by the application while the engine state exists; null before and after. Defined in the board
// library (progress.cpp), its lowest reader.
extern CEngineData* g_pEngineData;
