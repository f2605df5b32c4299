/*
 * Checks the time control that SetTimeLimit and SetTsumeTimeLimit derive from the engine's level,
 * the root position's progress, both players' used times, the analysis and hint flags and the
 * caller's clock cap. Prepare writes those inputs into the fixture's engine and search; each test
 * then sets the elapsed time where it matters, calls SetTimeLimit, and for mate limits
 * SetTsumeTimeLimit after it. The tests read back the thinking limit, its maximum, the iteration
 * counts, the leaf minimum, the window output flag and the logged time-control lines. A
 * parameterised table drives the main limits; separate tests cover the leaf minimum, mate
 * deadlines, level clamping, clock maxima and the caller's clock.
 */
#include "search_fixture.h"

#include <algorithm>
#include <string>

namespace {

class TimeControl : public CSearchFixture {
protected:
    // Puts the root position's progress and both used times in place for a search at a level.
    void Prepare(int nLevel, int nProgress, int nOwn, int nEnemy, double dSeconds = 0)
    {
        Engine().m_nLevel = nLevel;
        Engine().m_Board.m_nProgress = static_cast<std::int16_t>(nProgress);
        Engine().m_dSeconds = dSeconds;
        // Every Prepare resets the kind to the game search with mate search; MateLimitsAndDeadline
        // overwrites it after Prepare.
        Engine().m_nSearchKind = SEARCH_NORMAL_TSUME;
        // Times are in seconds, as the table shows: 800 used against 500 is 300 seconds, which
        // counts as four minutes or more behind.
        Search().m_nOwnTime = nOwn;
        Search().m_nEnemyTime = nEnemy;
    }
};

// One row per expectation: dLimit is the expected m_dTimeLimit, nIteration the expected
// m_nMaxIteration, and bOutputOff says whether SetTimeLimit must turn the window output off.
struct TimeCase {
    const char* name;
    int nLevel;
    int nProgress;
    int nOwn;        // u
    int nEnemy;      // e
    int bAnalyze;
    int bHint;
    double dSeconds;  // LEVEL_SECONDS only
    double dLimit;
    int nIteration;
    int bOutputOff;
    const char* pLine;  // a time-control line that must be logged, or null for none
};

// The fixed-level rows scale one base limit, for example 3.61 at level 37: ×1.3 at progress 0,
// ×1.15 at 60, ×1 at 120, ×0.85 at 150 and ×0.7 at 200. Analysis and hint keep 3.61 at progress
// 200 but the longer 4.1515 at 60. Level 20 follows 0.096 × (1.3 − progress/120 × 0.3): progress
// 10 gives 0.1224.
const TimeCase kTimeCases[] = {
    // Fixed levels: longer early, shorter late, full time while analysing.
    {"L37 progress 0", 37, 0, 0, 0, 0, 0, 0, 4.693, 10, 0, nullptr},
    {"L37 progress 60", 37, 60, 0, 0, 0, 0, 0, 4.1515, 9, 0, nullptr},
    {"L37 progress 120", 37, 120, 0, 0, 0, 0, 0, 3.61, 9, 0, nullptr},
    {"L37 progress 150", 37, 150, 0, 0, 0, 0, 0, 3.0685, 9, 0, nullptr},
    {"L37 progress 200", 37, 200, 0, 0, 0, 0, 0, 2.527, 9, 0, nullptr},
    {"L37 progress 200 analysed", 37, 200, 0, 0, 1, 0, 0, 3.61, 9, 0, nullptr},
    {"L37 progress 200 hint", 37, 200, 0, 0, 0, 1, 0, 3.61, 9, 0, nullptr},
    {"L37 progress 60 analysed still longer", 37, 60, 0, 0, 1, 0, 0, 4.1515, 9, 0, nullptr},
    {"L38 progress 0", 38, 0, 0, 0, 0, 0, 0, 5.0, 11, 0, nullptr},
    {"L38 progress 200", 38, 200, 0, 0, 0, 0, 0, 5.0, 10, 0, nullptr},
    {"L20 progress 10", 20, 10, 0, 0, 0, 0, 0, 0.1224, 5, 0, nullptr},
    {"L20 progress 20 keeps the extra iteration", 20, 20, 0, 0, 0, 0, 0, 0.12, 5, 0, nullptr},
    {"L20 progress 21", 20, 21, 0, 0, 0, 0, 0, 0.096 * (1.3 - 21 / 120.0 * 0.3), 4, 0, nullptr},
    {"L1 progress 0", 1, 0, 0, 0, 0, 0, 0, 0.078, 2, 0, nullptr},
    {"30 seconds unscaled", LEVEL_30SEC, 0, 0, 0, 0, 0, 0, 25.7, 11, 0, nullptr},
    {"base has no limit", LEVEL_BASE, 10, 0, 0, 0, 0, 0, 0, 7, 0, nullptr},
    {"base late", LEVEL_BASE, 200, 0, 0, 0, 0, 0, 0, 6, 0, nullptr},
    {"given seconds", LEVEL_SECONDS, 150, 5000, 0, 0, 0, 3, 3, 9, 0, nullptr},

    // 15 minutes.
    {"15min opening", LEVEL_15MIN, 30, 0, 0, 0, 0, 0, 13.7, 8, 0, nullptr},
    {"15min early middle", LEVEL_15MIN, 60, 0, 0, 0, 0, 0, 15.7, 8, 0, nullptr},
    {"15min 800 used", LEVEL_15MIN, 100, 800, 700, 0, 0, 0, 2.7, 6, 1, nullptr},
    {"15min 800 used, 4 min behind", LEVEL_15MIN, 100, 800, 500, 0, 0, 0, 1.7, 6, 1,
     "[時間制御]相手よりも4分以上時間を消費している場合は-2秒\r\n"},
    {"15min 840 used", LEVEL_15MIN, 100, 840, 840, 0, 0, 0, 1.7, 5, 0, nullptr},
    {"15min 600 used", LEVEL_15MIN, 100, 600, 600, 0, 0, 0, 9.7, 8, 0, nullptr},
    {"15min 540 used", LEVEL_15MIN, 100, 540, 540, 0, 0, 0, 11.7, 8, 0, nullptr},
    {"15min late, little used", LEVEL_15MIN, 350, 200, 0, 0, 0, 0, 24.7, 8, 0,
     "[時間制御]進行度が340を超えてかつ消費時間5分以内なら+7秒\r\n"},
    {"15min late, 300 used", LEVEL_15MIN, 350, 300, 300, 0, 0, 0, 17.7, 8, 0, nullptr},
    {"15min endgame", LEVEL_15MIN, 300, 200, 200, 0, 0, 0, 22.7, 8, 0,
     "[時間制御]進行度が260を超えてかつ消費時間5分以内なら+5秒\r\n"},
    {"15min behind late in the game", LEVEL_15MIN, 180, 500, 200, 0, 0, 0, 17.7, 8, 0, nullptr},

    // 15 minutes plus 10 seconds: no opponent rule, no lower bound.
    {"15+10 opening 900 used", LEVEL_15MIN_10SEC, 30, 900, 0, 0, 0, 0, 8.7, 8, 0, nullptr},
    {"15+10 opening 600 used", LEVEL_15MIN_10SEC, 30, 600, 0, 0, 0, 0, 5.7, 8, 0, nullptr},
    {"15+10 early middle", LEVEL_15MIN_10SEC, 60, 0, 900, 0, 0, 0, 15.7, 8, 0, nullptr},
    {"15+10 late", LEVEL_15MIN_10SEC, 350, 100, 0, 0, 0, 0, 27.7, 8, 0,
     "[時間制御]進行度が340を超えてかつ消費時間5分以内なら+7秒\r\n"},

    // 25 minutes.
    {"25min 200-rule and 12-minute rule", LEVEL_25MIN, 150, 1000, 100, 0, 0, 0, 13.7, 9, 0,
     "[時間制御]相手よりも12分以上時間を消費している場合は-16秒\r\n"},
    {"25min late, little used", LEVEL_25MIN, 350, 300, 300, 0, 0, 0, 50.7, 9, 0,
     "[時間制御]進行度が340を超えてかつ消費時間8分以内なら+15秒\r\n"},
    {"25min endgame, little used", LEVEL_25MIN, 300, 300, 300, 0, 0, 0, 45.7, 9, 0,
     "[時間制御]進行度が260を超えてかつ消費時間8分以内なら+10秒\r\n"},
    {"25min late, 500 used", LEVEL_25MIN, 350, 500, 500, 0, 0, 0, 41.7, 9, 0,
     "[時間制御]進行度が200を超えてかつ消費時間10分以内なら+6秒\r\n"},
    {"25min opening, much used", LEVEL_25MIN, 50, 700, 700, 0, 0, 0, 18.7, 9, 0,
     "[時間制御]進行度が80以下でかつ消費時間10分以上なら-12秒\r\n"},
    {"25min middle, 1000 used", LEVEL_25MIN, 100, 1000, 1000, 0, 0, 0, 22.7, 9, 0,
     "[時間制御]進行度が140以下でかつ消費時間15分以上なら-10秒\r\n"},
    {"25min middle, 700 used", LEVEL_25MIN, 100, 700, 700, 0, 0, 0, 26.7, 9, 0,
     "[時間制御]進行度が140以下でかつ消費時間10分以上なら-6秒\r\n"},
    {"25min at progress 200 no rule", LEVEL_25MIN, 200, 1000, 1000, 0, 0, 0, 35.7, 9, 0, nullptr},
    {"25min nearly out of time", LEVEL_25MIN, 100, 1450, 0, 0, 0, 0, 1.7, 6, 1,
     "[時間制御]相手よりも16分以上時間を消費している場合は-20秒\r\n"},
    {"25min 1080 used", LEVEL_25MIN, 150, 1080, 1080, 0, 0, 0, 17.7, 9, 0,
     "[時間制御]進行度が200以下でかつ消費時間15分以上なら-6秒\r\n"},
    {"25min 16 minutes behind", LEVEL_25MIN, 250, 1000, 0, 0, 0, 0, 15.7, 9, 0,
     "[時間制御]相手よりも16分以上時間を消費している場合は-20秒\r\n"},

    // 2 hours.
    {"2h opening", LEVEL_2HOUR, 30, 0, 0, 0, 0, 0, 160.0, 10, 0, nullptr},
    {"2h after 200, little used", LEVEL_2HOUR, 250, 300, 300, 0, 0, 0, 190.0, 10, 0,
     "[時間制御]進行度が200を超えてかつ消費時間10分以内なら+10秒\r\n"},
    {"2h after 200, 700 used", LEVEL_2HOUR, 250, 700, 700, 0, 0, 0, 180.0, 10, 0, nullptr},
    {"2h late", LEVEL_2HOUR, 350, 1000, 1000, 0, 0, 0, 210.0, 10, 0,
     "[時間制御]進行度が340を超えてかつ消費時間30分以内なら+30秒\r\n"},
    {"2h 30 minutes behind", LEVEL_2HOUR, 300, 3000, 1000, 0, 0, 0, 150.0, 10, 0,
     "[時間制御]相手よりも30分以上時間を消費している場合は-30秒\r\n"},
    {"2h nearly out of time", LEVEL_2HOUR, 10, 6950, 0, 0, 0, 0, 1.7, 8, 1,
     "[時間制御]相手よりも30分以上時間を消費している場合は-30秒\r\n"},
    {"2h 6000 used", LEVEL_2HOUR, 150, 6000, 6000, 0, 0, 0, 30.7, 8, 0, nullptr},
};

// Joins the fixture with the parameter interface so each table row runs as its own test.
class TimeTable : public TimeControl, public ::testing::WithParamInterface<TimeCase> {};

}  // namespace

TEST_P(TimeTable, LimitIterationsAndLines)
{
    const TimeCase& c = GetParam();
    Prepare(c.nLevel, c.nProgress, c.nOwn, c.nEnemy, c.dSeconds);
    Search().m_bAnalyze = c.bAnalyze;
    Search().m_bHint = c.bHint;
    // Set on first, so a row with bOutputOff can only pass if SetTimeLimit turned it off.
    g_pInfoWindow->m_bWindowOutput = 1;

    Search().SetTimeLimit();

    // A tolerance, because expected values such as 0.096 × (1.3 − 21/120 × 0.3) are computed in
    // double and need not match bit for bit.
    EXPECT_NEAR(Search().m_dTimeLimit, c.dLimit, 1e-9);
    EXPECT_EQ(Search().m_nMaxIteration, c.nIteration);
    EXPECT_EQ(g_pInfoWindow->m_bWindowOutput.load(), c.bOutputOff ? 0 : 1);
    const std::string log = m_log.Text();
    // A row without a line fails if any time-control line at all was logged.
    if (c.pLine != nullptr)
        EXPECT_NE(log.find(c.pLine), std::string::npos) << log;
    else
        EXPECT_EQ(log.find("[時間制御]"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Levels, TimeTable, ::testing::ValuesIn(kTimeCases),
                         [](const ::testing::TestParamInfo<TimeCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "L37
                             // progress 0" becomes "L37_progress_0"; the cast keeps isalnum
                             // defined for bytes above 127.
                             for (const char* p = info.param.name; *p; p++)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The leaf minimum from the time left: 50,000 a second beyond 0.067, a thirtieth with an empty table,
// half as many again for an analysis; nothing when 0.067 seconds or less remain. The report line shows it.
TEST_F(TimeControl, MinimumLeavesFromTheTimeLeft)
{
    // Level 38 at progress 100 gives a 5.0 second limit, which the worked row 2.933 → 2 seconds →
    // 100,000 leaves relies on.
    struct Case {
        double dElapsed;
        std::uint32_t nUsed;
        int bHint;
        int nMinLeaf;
    } const cases[] = {
        {2.933, 1, 0, 100000},    // 5.0 - 2.933 - 0.067 = 2 seconds
        {2.933, 0, 0, 3333},
        {2.933, 1, 1, 150000},
        {4.933, 1, 0, 0},         // exactly 0.067 left
        {6.0, 1, 0, 0},           // past the limit
    };
    for (const Case& c : cases) {
        Prepare(38, 100, 0, 0);
        Search().m_bHint = c.bHint;
        // The used count of the first normal cache; 0 stands for an empty table and divides the
        // minimum by thirty.
        Engine().m_CacheNormal[0].m_nUsed = c.nUsed;
        SetElapsed(c.dElapsed);
        Search().SetTimeLimit();
        // A tolerance of one, since 100,000 / 30 is 3333.33 and the code may round either way.
        EXPECT_NEAR(Search().m_nMinLeaf, c.nMinLeaf, 1) << c.dElapsed << " used " << c.nUsed << " hint " << c.bHint;
    }
    Engine().m_CacheNormal[0].m_nUsed = 0;
    // The maximum shows as 0.00 because level 38 is a fixed level with no clock, as in
    // ClockMaximumByLevel.
    EXPECT_TRUE(m_log.Contains("制限時間:5.00秒(最大:0.00秒) 経過時間:0秒 最低探索末端数:"));
}

// Mate-search limits: iteration limit by level, and a deadline counted from the search start.
TEST_F(TimeControl, MateLimitsAndDeadline)
{
    // Worked rows: three given seconds allow 1.2 for the mate search on four threads, 0.6 on one,
    // and all 3.0 for a mate search alone; level 40 doubles from 1.9 to 3.8 with two threads; the
    // 15-minute level gets a fifth of its 17.7.
    struct Case {
        int nLevel;
        int nProgress;
        int nKind;
        int nThreads;
        double dSeconds;
        double dMateSeconds;
        int nMateIteration;
    } const cases[] = {
        {LEVEL_BASE, 100, SEARCH_NORMAL_TSUME, 4, 0, 10.0, 64},
        {LEVEL_SECONDS, 100, SEARCH_NORMAL_TSUME, 4, 3, 1.2, 64},
        {LEVEL_SECONDS, 100, SEARCH_NORMAL_TSUME, 1, 3, 0.6, 64},
        {LEVEL_SECONDS, 100, SEARCH_TSUME, 4, 3, 3.0, 64},
        {40, 150, SEARCH_NORMAL_TSUME, 1, 0, 1.9, 50},
        {40, 150, SEARCH_NORMAL_TSUME, 2, 0, 3.8, 50},
        {LEVEL_15MIN, 100, SEARCH_NORMAL_TSUME, 1, 0, 0.2 * 17.7, 40},
        {6, 120, SEARCH_NORMAL_TSUME, 1, 0, 0.2 * 0.06, 3},
    };
    for (const Case& c : cases) {
        Prepare(c.nLevel, c.nProgress, 0, 0, c.dSeconds);
        Engine().m_nSearchKind = c.nKind;
        Search().m_nThreads = c.nThreads;
        // Half a second already elapsed, so every expected deadline is 0.5 plus the mate seconds.
        SetElapsed(0.5);
        Search().SetTimeLimit();
        Search().SetTsumeTimeLimit();
        EXPECT_EQ(Search().m_nTsumeMaxIteration, c.nMateIteration) << c.nLevel;
        EXPECT_NEAR(Search().m_dTsumeTimeLimit, 0.5 + c.dMateSeconds, 1e-9) << c.nLevel << " kind " << c.nKind;
        EXPECT_EQ(Search().m_nMinLeaf, 0);
    }
    Search().m_nThreads = 1;
    // Logged by the second row: 1.2 mate seconds, and 1.7 once the 0.5 elapsed is added.
    EXPECT_TRUE(m_log.Contains("詰め将棋の制限時間:1.20秒 (ここまでの経過時間含む:1.70秒) 最大:0.00秒\r\n"));
}

// A level outside 1..47 reads the nearest table entry.
TEST_F(TimeControl, LevelOutsideTheTablesIsClamped)
{
    // Level 0 reads entry 1 and level 99 reads the LEVEL_2HOUR entry, the top of the table.
    Prepare(0, 150, 0, 0);
    Search().SetTimeLimit();
    Search().SetTsumeTimeLimit();
    EXPECT_EQ(Search().m_nMaxIteration, g_LevelTable[1].m_nIteration);
    EXPECT_EQ(Search().m_nTsumeMaxIteration, g_LevelTable[1].m_nTsumeIteration);
    Prepare(99, 150, 0, 0);
    Search().SetTimeLimit();
    EXPECT_EQ(Search().m_nMaxIteration, g_LevelTable[LEVEL_2HOUR].m_nIteration);
}

// A clock's maximum: the thinking time stretched by 1.2, never past a move's own seconds; the fixed
// levels and LEVEL_BASE run no clock and get none. The report line shows it.
TEST_F(TimeControl, ClockMaximumByLevel)
{
    struct Case {
        int nLevel;
        int nProgress;
        int nOwn;
        double dSeconds;
        double dMax;
    } const cases[] = {
        {LEVEL_SECONDS, 150, 0, 1.0, 1.0},
        {LEVEL_SECONDS, 150, 0, 0, 0},  // no seconds given: no limit at all
        {LEVEL_30SEC, 150, 0, 0, 30.0},
        {LEVEL_15MIN, 100, 800, 0, 2.7 * 1.2},
        {LEVEL_25MIN, 150, 1000, 0, 29.7 * 1.2},
        {LEVEL_15MIN_10SEC, 30, 900, 0, 8.7 * 1.2},
        {LEVEL_2HOUR, 30, 0, 0, 160.0 * 1.2},
        {LEVEL_BASE, 150, 0, 0, 0},
        {40, 150, 0, 0, 0},
        {5, 150, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Own and enemy time are passed as the same value, so no opponent rule moves the limit.
        Prepare(c.nLevel, c.nProgress, c.nOwn, c.nOwn, c.dSeconds);
        Search().SetTimeLimit();
        EXPECT_NEAR(Search().m_dTimeLimitMax, c.dMax, 1e-9) << c.nLevel;
    }
    // LEVEL_SECONDS at 1.0 second: the stretch to 1.2 is cut back to the move's own 1.0. Likewise
    // LEVEL_30SEC's 25.7 × 1.2 = 30.84 stops at 30.
    EXPECT_TRUE(m_log.Contains("制限時間:1.00秒(最大:1.00秒)"));
}

// A game clock of the caller (a network game) bounds the thinking time, the clock's maximum and the mate
// search of every level, those that run no clock of their own too; without one nothing changes.
TEST_F(TimeControl, TheCallersClockBoundsEveryLevel)
{
    const int levels[] = {1, 20, 37, 40, LEVEL_15MIN, LEVEL_25MIN, LEVEL_30SEC, LEVEL_SECONDS,
                          LEVEL_BASE, LEVEL_15MIN_10SEC, LEVEL_2HOUR};
    for (const int nLevel : levels) {
        for (const double dCap : {0.1, 8.0}) {
            // The 60 given seconds matter only to LEVEL_SECONDS; the other levels ignore them.
            Prepare(nLevel, 150, 600, 600, 60.0);
            // A first run without a cap records the level's own limit and maximum to compare with.
            Search().m_dClockCap = 0;
            SetElapsed(0);
            Search().SetTimeLimit();
            const double dOwn = Search().m_dTimeLimit;
            const double dOwnMax = Search().m_dTimeLimitMax;
            Search().m_dClockCap = dCap;
            Search().SetTimeLimit();
            Search().SetTsumeTimeLimit();
            // A level whose own limit is 0 takes the whole cap, as LEVEL_BASE does: 0.1 or 8.0.
            // Any other level takes the smaller of the two.
            EXPECT_NEAR(Search().m_dTimeLimit, dOwn == 0 ? dCap : std::min(dOwn, dCap), 1e-9) << nLevel << " " << dCap;
            EXPECT_NEAR(Search().m_dTimeLimitMax, dOwnMax == 0 ? dCap : std::min(dOwnMax, dCap), 1e-9)
                << nLevel << " " << dCap;
            EXPECT_LE(Search().m_dTsumeTimeLimit, dCap + 1e-9) << nLevel << " " << dCap;
        }
    }
    // The cap is put back to 0 after the loop.
    Search().m_dClockCap = 0;
}
