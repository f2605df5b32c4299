/*
 * Resets the engine's shared tables and measures one fixed search. ClearEngineTables empties the
 * caches, the evaluation table, both reply tables and the best-move history held in g_pEngineData.
 * BenchSignature sets up the request, stops any running search, clears the tables, and then runs
 * one synchronous search through CSearchDoor.
 */
#include "cli/bench_signature.h"

#include "search/engine_data.h"
#include "search/search.h"
#include "search/search_request.h"

void ClearEngineTables()
{
    CEngineData& engine = *g_pEngineData;
    for (CCache& cache : engine.m_CacheNormal)
        cache.Clear();
    engine.m_CacheTsumeOute.Clear();
    engine.m_CacheTsumeUke.Clear();
    engine.m_CacheSennichite.Clear();
    engine.m_EvalTPT.Clear();
    engine.ClearReplyTable(0);
    engine.ClearReplyTable(1);
    engine.ClearBestMoveHistory();
}

std::int64_t BenchSignature()
{
    CSearchRequest request;
    // The function gives -1 when the benchmark position cannot be set up; nothing is stopped or
    // cleared in that case.
    if (!InitBenchPosition(request.m_Board))
        return -1;
    request.m_nKind = SEARCH_NORMAL;
    request.m_nLevel = LEVEL_BASE;
    request.m_nThreads = 1;
    CSearch& search = *g_pSearch;
    // A search still running would have its tables cleared under it.
    search.Stop();
    ClearEngineTables();
    g_pEngineData->m_bRandomBook = 0;

    const CSearchResult result = CSearchDoor(search, nullptr).Run(request);
    const int nResult = result.m_nResult;
    // A result with no move or where all moves lose still counts as a finished search, so its node
    // count is returned.
    if (nResult != RESULT_MOVE && nResult != RESULT_NO_MOVE && nResult != RESULT_ALL_LOSE)
        return -1;
    return result.m_nNodes;
}
