#include "search/engine_data.h"

#include "shared/info_window.h"

#include <cstdio>
#include <cstring>

CEngineData::CEngineData()
    : m_Board{}, m_nLevel(1), m_bTsumeSearch(0), m_ParamManager(CShogiParamManager::NoLoad{}), PhaseParam{}
{
    // Evaluation cache: a fixed size, whatever HASH_SIZE says.
    char line[160];
    std::snprintf(line, sizeof(line), "評価値置換表　セルサイズ：%dBytes 置換表サイズ:%dMB\r\n",
                  static_cast<int>(sizeof(CEvalTPTCell)), CEvalTPT::SIZE_MB);
    OutputLog(line, 0x000000, 0);
    if (!m_EvalTPT.Init())
        OutputLog("評価値置換表 メモリー確保失敗\r\n", 0x000000, 0);

    m_ParamManager.LoadAll();
    PhaseParam::Load(PhaseParam);
}
