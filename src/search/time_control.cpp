// Levels and time control: the thinking time, iteration limits and minimum leaf count of a search from
// the level, the game's progress and both sides' used times.
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"

#include <algorithm>
#include <cstdio>

// seconds, iterations, mate iterations, threat depth
const CLevelEntry g_LevelTable[LEVEL_NUM] = {
    {0.0, 0, 0, 0},
    {0.06, 1, 2, 2},    {0.06, 1, 2, 2},    {0.06, 1, 2, 2},    {0.06, 1, 2, 2},    {0.06, 1, 2, 2},
    {0.06, 1, 3, 2},    {0.06, 1, 4, 2},    {0.061, 1, 5, 3},   {0.062, 1, 6, 3},   {0.063, 1, 7, 3},
    {0.064, 1, 8, 3},   {0.065, 1, 9, 3},   {0.067, 1, 10, 3},  {0.069, 1, 11, 3},  {0.071, 1, 12, 3},
    {0.074, 2, 13, 3},  {0.078, 2, 14, 3},  {0.083, 3, 15, 4},  {0.089, 3, 16, 4},  {0.096, 4, 17, 4},
    {0.105, 4, 18, 4},  {0.116, 5, 19, 4},  {0.129, 5, 20, 4},  {0.144, 6, 21, 4},  {0.163, 6, 22, 4},
    {0.188, 7, 24, 5},  {0.22, 7, 26, 5},   {0.262, 7, 28, 5},  {0.32, 7, 30, 5},   {0.42, 8, 32, 5},
    {0.56, 8, 34, 6},   {0.75, 8, 36, 6},   {1.01, 8, 38, 6},   {1.37, 9, 40, 6},   {1.88, 9, 42, 7},
    {2.6, 9, 43, 7},    {3.61, 9, 44, 7},   {5.0, 10, 46, 8},   {7.0, 10, 48, 8},   {9.5, 10, 50, 9},
    {17.7, 8, 40, 4},   // LEVEL_15MIN
    {35.7, 9, 44, 6},   // LEVEL_25MIN
    {25.7, 10, 44, 7},  // LEVEL_30SEC
    {0.0, 9, 64, 8},    // LEVEL_SECONDS: the given seconds
    {0.0, 6, 64, 7},    // LEVEL_BASE: no time limit
    {20.7, 8, 40, 4},   // LEVEL_15MIN_10SEC
    {180.0, 10, 48, 7}, // LEVEL_2HOUR
};

namespace {

constexpr COLORREF TIME_COLOUR = 0x006400;

// A level outside 1..47 reads the nearest table entry instead of memory beyond the tables.
const CLevelEntry& LevelEntry(int nLevel)
{
    return g_LevelTable[std::clamp(nLevel, 1, LEVEL_NUM - 1)];
}

void LogTime(const char* line)
{
    OutputLog(line, TIME_COLOUR, 4);
}

// The output window's display goes off in time trouble (the log file goes on).
void OutputOff()
{
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->m_bWindowOutput = 0;
}

// One step of a used-time ladder: from u = m_nFrom on, the time becomes m_dSeconds and the iteration
// limit falls by m_nIterationCut.
struct CTimeStep {
    int m_nFrom;
    int m_nIterationCut;
    double m_dSeconds;
    int m_bOutputOff;
};

template <std::size_t N>
void ApplyUsedTime(const CTimeStep (&steps)[N], int u, double& t, int& nIteration)
{
    for (const CTimeStep& step : steps) {
        if (u >= step.m_nFrom) {
            nIteration -= step.m_nIterationCut;
            t = step.m_dSeconds;
            if (step.m_bOutputOff)
                OutputOff();
            return;
        }
    }
}

// One step of an opponent ladder: u >= e + m_nMargin takes m_dCut seconds off.
struct COpponentStep {
    int m_nMargin;
    double m_dCut;
    const char* m_pLine;
};

template <std::size_t N>
void ApplyOpponent(const COpponentStep (&steps)[N], int u, int e, double& t)
{
    for (const COpponentStep& step : steps) {
        if (u >= e + step.m_nMargin) {
            t -= step.m_dCut;
            LogTime(step.m_pLine);
            return;
        }
    }
}

// The +7 / +5 seconds of the 15-minute settings late in the game while little time is used.
void ApplyLateBonus15(int p, int u, double& t)
{
    if (p > 340) {
        if (u < 300) {
            t += 7;
            LogTime("[時間制御]進行度が340を超えてかつ消費時間5分以内なら+7秒\r\n");
        }
    } else if (p > 260 && u < 300) {
        t += 5;
        LogTime("[時間制御]進行度が260を超えてかつ消費時間5分以内なら+5秒\r\n");
    }
}

void Adjust15Min(int p, int u, int e, double& t, int& nIteration)
{
    if (p < 40)
        t -= 4;
    else if (p < 80)
        t -= 2;
    static const CTimeStep steps[] = {
        {840, 3, 1.7, 0}, {780, 2, 2.7, 1}, {720, 2, 4.7, 0}, {660, 2, 7.7, 0}, {600, 0, 9.7, 0}, {540, 0, 11.7, 0},
    };
    ApplyUsedTime(steps, u, t, nIteration);
    ApplyLateBonus15(p, u, t);
    if (u >= e + 240 && p < 180) {
        t -= 2;
        LogTime("[時間制御]相手よりも4分以上時間を消費している場合は-2秒\r\n");
    }
    t = std::max(t, 1.7);
}

void Adjust15Min10Sec(int p, int u, double& t)
{
    if (p < 40)
        t -= 10;
    else if (p < 80)
        t -= 5;
    if (u >= 840)
        t = 8.7;
    else if (u >= 600)
        t -= 5;
    ApplyLateBonus15(p, u, t);
}

void Adjust25Min(int p, int u, int e, double& t, int& nIteration)
{
    if (p < 40)
        t -= 8;
    else if (p < 80)
        t -= 5;
    else if (p < 120)
        t -= 3;
    static const CTimeStep steps[] = {
        {1440, 3, 1.7, 1}, {1380, 2, 2.7, 1}, {1320, 2, 8.7, 0}, {1260, 2, 14.7, 0},
        {1200, 0, 19.7, 0}, {1140, 0, 22.7, 0}, {1080, 0, 23.7, 0},
    };
    ApplyUsedTime(steps, u, t, nIteration);

    if (p > 340 && u < 480) {
        t += 15;
        LogTime("[時間制御]進行度が340を超えてかつ消費時間8分以内なら+15秒\r\n");
    } else if (p > 260 && p <= 340 && u < 480) {
        t += 10;
        LogTime("[時間制御]進行度が260を超えてかつ消費時間8分以内なら+10秒\r\n");
    } else if (p > 200) {
        if (u < 600) {
            t += 6;
            LogTime("[時間制御]進行度が200を超えてかつ消費時間10分以内なら+6秒\r\n");
        }
    } else if (p < 80) {
        if (u > 600) {
            t -= 12;
            LogTime("[時間制御]進行度が80以下でかつ消費時間10分以上なら-12秒\r\n");
        }
    } else if (p < 140) {
        if (u > 900) {
            t -= 10;
            LogTime("[時間制御]進行度が140以下でかつ消費時間15分以上なら-10秒\r\n");
        } else if (u > 600) {
            t -= 6;
            LogTime("[時間制御]進行度が140以下でかつ消費時間10分以上なら-6秒\r\n");
        }
    } else if (p < 200 && u > 900) {
        t -= 6;
        LogTime("[時間制御]進行度が200以下でかつ消費時間15分以上なら-6秒\r\n");
    }

    static const COpponentStep opponent[] = {
        {960, 20, "[時間制御]相手よりも16分以上時間を消費している場合は-20秒\r\n"},
        {720, 16, "[時間制御]相手よりも12分以上時間を消費している場合は-16秒\r\n"},
        {480, 12, "[時間制御]相手よりも8分以上時間を消費している場合は-12秒\r\n"},
        {240, 6, "[時間制御]相手よりも4分以上時間を消費している場合は-6秒\r\n"},
    };
    ApplyOpponent(opponent, u, e, t);
    t = std::max(t, 1.7);
}

// The +10 seconds above progress 200 hold while less than ten minutes are used, as the line says.
constexpr int TWO_HOUR_PLUS10_LIMIT = 600;

void Adjust2Hour(int p, int u, int e, double& t, int& nIteration)
{
    if (p < 40)
        t -= 20;
    else if (p < 80)
        t -= 10;
    static const CTimeStep steps[] = {
        {6900, 3, 1.7, 1}, {6780, 2, 2.7, 1}, {6600, 2, 10.7, 0}, {6000, 2, 30.7, 0}, {5400, 2, 40.7, 0},
        {4800, 0, 50.7, 0},
    };
    ApplyUsedTime(steps, u, t, nIteration);

    if (p > 340 && u < 1800) {
        t += 30;
        LogTime("[時間制御]進行度が340を超えてかつ消費時間30分以内なら+30秒\r\n");
    } else if (p > 260 && p <= 340 && u < 1800) {
        t += 15;
        LogTime("[時間制御]進行度が260を超えてかつ消費時間30分以内なら+15秒\r\n");
    } else if (p > 200 && u < TWO_HOUR_PLUS10_LIMIT) {
        t += 10;
        LogTime("[時間制御]進行度が200を超えてかつ消費時間10分以内なら+10秒\r\n");
    }

    static const COpponentStep opponent[] = {
        {1800, 30, "[時間制御]相手よりも30分以上時間を消費している場合は-30秒\r\n"},
        {1200, 20, "[時間制御]相手よりも20分以上時間を消費している場合は-20秒\r\n"},
        {600, 10, "[時間制御]相手よりも10分以上時間を消費している場合は-10秒\r\n"},
        {300, 5, "[時間制御]相手よりも5分以上時間を消費している場合は-5秒\r\n"},
    };
    ApplyOpponent(opponent, u, e, t);
    t = std::max(t, 1.7);
}

// The most a search may think while a clock runs, counted from the search start: the thinking time with
// the 1.2 stretch the root gives its first moves, and never more than a move's own seconds (the given
// seconds, 30 seconds a move). Every iteration, the first one too, ends there. The fixed levels and
// LEVEL_BASE run no clock: 0, no maximum.
double ClockMaximum(int nLevel, double t, double dSeconds)
{
    switch (nLevel) {
    case LEVEL_SECONDS:
        return std::min(t * 1.2, dSeconds);
    case LEVEL_30SEC:
        return std::min(t * 1.2, 30.0);
    case LEVEL_15MIN:
    case LEVEL_25MIN:
    case LEVEL_15MIN_10SEC:
    case LEVEL_2HOUR:
        return t * 1.2;
    default:
        return 0;
    }
}

}  // namespace

void CSearch::SetTimeLimit()
{
    CEngineData& engine = *g_pEngineData;
    const int nLevel = engine.m_nLevel;
    const int p = engine.m_Board.m_nProgress;
    const int u = m_nOwnTime;
    const int e = m_nEnemyTime;

    int nIteration = LevelEntry(nLevel).m_nIteration + (p <= 20 ? 1 : 0);
    double t = nLevel == LEVEL_SECONDS ? engine.m_dSeconds : LevelEntry(nLevel).m_dSeconds;

    // The fixed levels think longer early in the game and shorter late, unless analysing.
    if (nLevel <= 37) {
        if (p >= 120 && !m_bAnalyze && !m_bHint)
            t *= 1.0 - (std::min(p, 180) - 120) / 60.0 * 0.3;
        else if (p < 120)
            t *= 1.3 - p / 120.0 * 0.3;
    }

    switch (nLevel) {
    case LEVEL_15MIN:
        Adjust15Min(p, u, e, t, nIteration);
        break;
    case LEVEL_15MIN_10SEC:
        Adjust15Min10Sec(p, u, t);
        break;
    case LEVEL_25MIN:
        Adjust25Min(p, u, e, t, nIteration);
        break;
    case LEVEL_2HOUR:
        Adjust2Hour(p, u, e, t, nIteration);
        break;
    default:
        break;
    }
    m_nMaxIteration = nIteration;
    m_dTimeLimitMax = ClockMaximum(nLevel, t, engine.m_dSeconds);
    // A game clock of the caller bounds every level, those that run no clock of their own too.
    if (const double dCap = m_dClockCap.load(); dCap > 0) {
        t = t == 0 ? dCap : std::min(t, dCap);
        m_dTimeLimitMax = m_dTimeLimitMax == 0 ? dCap : std::min(m_dTimeLimitMax, dCap);
    }
    m_dTimeLimit = t;

    // Leaves that must have been searched before a time-out counts, from the time left.
    m_nMinLeaf = 0;
    const double r = t - GetElapsed();
    if (r > 0.067) {
        m_nMinLeaf = static_cast<int>((r - 0.067) * 50000);
        if (engine.m_CacheNormal[0].m_nUsed == 0)
            m_nMinLeaf /= 30;
        if (m_bHint)
            m_nMinLeaf = static_cast<int>(m_nMinLeaf * 1.5);
    }
    char line[200];
    std::snprintf(line, sizeof(line), "制限時間:%.2f秒(最大:%.2f秒) 経過時間:%d秒 最低探索末端数:%d(%.3f秒)\r\n", t,
                  m_dTimeLimitMax, u, m_nMinLeaf, r - 0.067);
    OutputLog(line, 0x000000, 3);
}

void CSearch::SetTsumeTimeLimit()
{
    const CEngineData& engine = *g_pEngineData;
    const int nLevel = engine.m_nLevel;
    m_nTsumeMaxIteration = LevelEntry(nLevel).m_nTsumeIteration;

    const double f = m_nThreads == 1 ? 0.2 : 0.4;
    double m;
    if (nLevel == LEVEL_BASE)
        m = 10;
    else if (nLevel == LEVEL_SECONDS)
        m = engine.m_nSearchKind == SEARCH_NORMAL_TSUME ? engine.m_dSeconds * f : engine.m_dSeconds;
    else
        m = f * m_dTimeLimit;
    if (const double dCap = m_dClockCap.load(); dCap > 0)
        m = std::min(m, dCap);
    m_dTsumeTimeLimit = GetElapsed() + m;
    // The normal search runs without a leaf minimum: its time-outs count as soon as the time is up.
    m_nMinLeaf = 0;

    char line[200];
    std::snprintf(line, sizeof(line), "詰め将棋の制限時間:%.2f秒 (ここまでの経過時間含む:%.2f秒) 最大:%.2f秒\r\n", m,
                  m_dTsumeTimeLimit, 0.0);
    OutputLog(line, 0x000000, 4);
}
