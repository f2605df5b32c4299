#include "cli/bench_signature.h"

#include "search/engine_data.h"
#include "search/search.h"
#include "search/search_request.h"

const char* const kBenchPosition =
    "後手の持駒：\r\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n"
    "+---------------------------+\r\n"
    "| ・ ・v歩v金 ・ ・ ・v桂v香|一\r\n"
    "| ・ 龍 ・ ・ ・v角v金v玉 ・|二\r\n"
    "|v歩 ・ と ・ ・v歩v銀v歩v歩|三\r\n"
    "| ・v歩 ・ ・ ・v銀v歩 ・ ・|四\r\n"
    "| ・v桂 ・ 歩 ・v香 ・ 桂 ・|五\r\n"
    "| ・ 銀 ・ ・ 歩 銀 歩 歩 ・|六\r\n"
    "| 歩 歩 桂 金 角 歩 ・ ・ 歩|七\r\n"
    "| ・ 王 金 ・v龍 ・ ・ ・ ・|八\r\n"
    "| 香 ・ 歩 ・ ・ ・ ・ ・ ・|九\r\n"
    "+---------------------------+\r\n"
    "先手の持駒：香　歩　\r\n"
    "手数＝74 まで";

bool InitBenchPosition(CBoard& board)
{
    board = CBoard{};
    return board.Init(kBenchPosition) != 0;
}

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
    if (nResult != RESULT_MOVE && nResult != RESULT_NO_MOVE && nResult != RESULT_ALL_LOSE)
        return -1;
    return result.m_nNodes;
}
