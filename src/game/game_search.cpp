/*
 * Hands the flow's calls to the search door and keeps the tag of the latest Start, so that
 * TakeResult returns it with that search's result. Clearing the tables and the random-book mode
 * act on the global engine state g_pEngineData, and the progress line reads the global controller
 * g_pSearch; each of these does nothing while its global is null.
 */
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
    // Never under a running search, whoever forgot to stop it: its threads are joined first.
    m_Door.Stop();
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
    if (g_pSearch == nullptr)
        return false;
    const CSearch& search = *g_pSearch;
    // A running predicted-move search also shows no progress line.
    if (!search.m_bRunning.load() || search.m_bPredicted)
        return false;
    // One consistent copy of what the search thread publishes: never a half-written move.
    const CSearch::SProgress progress = search.GetProgress();
    if (progress.nPercent == -1)
        return false;
    std::string move;
    progress.sstRootMove.GetString(move);
    // Trailing spaces of the move text are trimmed so the score bracket follows the move after one
    // space.
    while (!move.empty() && move.back() == ' ')
        move.pop_back();
    char buffer[512];
    // Example: a mate search at 42 percent, iteration 3 of 8, score 120 gives "詰: 42% (3/8) <move>
    // [120]"; %3d pads the percent to three places.
    std::snprintf(buffer, sizeof(buffer), "%s%3d%% (%d/%d) %s [%d]", progress.bTsume ? "詰:" : "", progress.nPercent,
                  progress.nIteration, progress.nMaxIteration, move.c_str(),
                  static_cast<int>(progress.sstRootMove.m_nScore));
    *pOut = buffer;
    return true;
}
