#include "game/game_search.h"

#include <cstdio>

#include "search/engine_data.h"
#include "search/search.h"

void CDoorGameSearch::Start(const CSearchRequest& request, int nTag)
{
    m_nTag = nTag;
    m_Door.Start(request);
}

void CDoorGameSearch::Stop()
{
    m_Door.Stop();
}

bool CDoorGameSearch::IsRunning() const
{
    return m_Door.IsRunning();
}

bool CDoorGameSearch::TakeResult(CSearchResult& out, int* pTag)
{
    if (!m_Door.TakeResult(out))
        return false;
    if (pTag != nullptr)
        *pTag = m_nTag;
    return true;
}

void CDoorGameSearch::ClearTables()
{
    if (g_pEngineData == nullptr)
        return;
    for (CCache& cache : g_pEngineData->m_CacheNormal)
        cache.Clear();
    g_pEngineData->m_EvalTPT.Clear();
}

void CDoorGameSearch::SetRandomBook(int bOn)
{
    if (g_pEngineData != nullptr)
        g_pEngineData->m_bRandomBook = bOn;
}

bool CDoorGameSearch::GetProgressText(std::string* pOut) const
{
    if (g_pSearch == nullptr || g_pEngineData == nullptr)
        return false;
    const CSearch& search = *g_pSearch;
    // Read without a lock while the search threads write: a torn value only shows for half a second.
    if (!search.m_bRunning.load() || search.m_nPercent == -1 || search.m_bPredicted)
        return false;
    const int nKind = g_pEngineData->m_nSearchKind;
    const bool bTsume = nKind == SEARCH_TSUME || nKind == SEARCH_TSUME_UKE;
    const int nIteration = bTsume ? search.m_nTsumeIteration : search.m_nIteration;
    const int nLimit = bTsume ? search.m_nTsumeMaxIteration : search.m_nMaxIteration;
    const CSST root = search.m_sstRootMove;
    std::string move;
    root.GetString(move);
    while (!move.empty() && move.back() == ' ')
        move.pop_back();
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%s%3d%% (%d/%d) %s [%d]", bTsume ? "詰:" : "", search.m_nPercent,
                  nIteration, nLimit, move.c_str(), static_cast<int>(root.m_nScore));
    *pOut = buffer;
    return true;
}
