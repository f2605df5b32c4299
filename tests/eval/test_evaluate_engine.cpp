// The engine state for this test program. Its real constructor lives in the search library, a layer above
// the evaluation that this program does not link; the evaluation only reads the members built here, in
// the same order and from the same data files.
#include "search/engine_data.h"

CEngineData::CEngineData()
    : m_Board{}, m_nLevel(1), m_bTsumeSearch(0), m_ParamManager(CShogiParamManager::NoLoad{}), PhaseParam{}
{
    m_EvalTPT.Init();
    m_ParamManager.LoadAll();
    PhaseParam::Load(PhaseParam);
}
