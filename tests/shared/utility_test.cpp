/*
 * Tests for the shared helpers: a one-byte spin lock, a nanosecond stopwatch, two random
 * generators, date texts, machine facts, code page conversion and small text parsers. The random
 * tests set the globals g_nRandSeed and g_nMTIndex directly before drawing, so each test starts
 * from a known state. Machine facts are pinned with SetSystemFactsOverride and released with
 * std::nullopt, so the live system is read again afterwards.
 */
#include "shared/utility.h"

#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Utility, SpinLockKeepsAnExactCountUnderContention)
{
    struct {
        std::uint8_t nLock = 0;
        long nCounter = 0;  // plain, guarded only by the lock byte
    } shared;
    constexpr int nThreads = 8;
    constexpr int nSteps = 100000;
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < nSteps; ++i) {
                SpinLock(&shared.nLock);
                // A separate read and write, not an increment, so any overlap the lock failed to
                // prevent would lose a step and show in the total.
                shared.nCounter = shared.nCounter + 1;
                SpinUnlock(&shared.nLock);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // 8 threads of 100,000 steps each make exactly 800,000.
    EXPECT_EQ(shared.nCounter, static_cast<long>(nThreads) * nSteps);
    // Every lock was matched by an unlock, so the byte is back to zero.
    EXPECT_EQ(shared.nLock, 0);
}

TEST(Utility, StopwatchCountsNanosecondsFromItsStart)
{
    Stopwatch watch;
    // A frequency of 1,000,000,000 counts per second means the counts are nanoseconds.
    EXPECT_EQ(watch.m_nFrequency, 1000000000);
    EXPECT_EQ(watch.m_nLock, 0);
    const double first = watch.GetElapsed();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(watch.GetElapsed(), first);  // the clock never runs backwards
    // Moving the start back by two seconds' worth of counts must make the elapsed seconds at least
    // 2.0.
    watch.m_nStartCount -= 2 * watch.m_nFrequency;
    EXPECT_GE(watch.GetElapsed(), 2.0);
    watch.Restart();
    EXPECT_LT(watch.GetElapsed(), 2.0);
    EXPECT_EQ(watch.m_nLock, 0);
}

TEST(Utility, LinearCongruentialSteps)
{
    g_nRandSeed = 1;
    // 1 × 1103515245 + 12345 = 1103527590; shifted right by 16 that is 16838, which the 15-bit
    // mask keeps unchanged.
    EXPECT_EQ(RandLcg(), 16838);
    EXPECT_EQ(g_nRandSeed.load(), 1103527590);
    // Modulo 2^32: the state wraps into negative values and keeps going.
    g_nRandSeed = -1;
    // The state becomes 3191464396; shifted right by 16 it is 48697, and the mask 0x7FFF leaves
    // 15929.
    EXPECT_EQ(RandLcg(), static_cast<int>(((0xFFFFFFFFu * 1103515245u + 12345u) >> 16) & 0x7FFF));
    // SeedLcg stores the seed it returns.
    const std::int32_t nSeed = SeedLcg();
    EXPECT_EQ(g_nRandSeed.load(), nSeed);
}

TEST(Utility, LinearCongruentialStepsFromManyThreadsAreNeverLost)
{
    // Each draw is one indivisible step: after N draws from any threads the state is the N-th state.
    g_nRandSeed = 12345;
    std::uint32_t nExpected = 12345;
    constexpr int nThreads = 8;
    constexpr int nDraws = 20000;
    // The same step repeated 160,000 times serially gives the state that the threaded draws must
    // reach in any interleaving.
    for (int i = 0; i < nThreads * nDraws; ++i)
        nExpected = nExpected * 1103515245u + 12345u;
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < nDraws; ++i) {
                const int n = RandLcg();
                // The 15-bit mask bounds every draw to 0 through 32767.
                ASSERT_TRUE(n >= 0 && n <= 32767);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(static_cast<std::uint32_t>(g_nRandSeed.load()), nExpected);
}

TEST(Utility, MersenneTwisterMatchesTheReference)
{
    // An index past 624 marks the generator as unseeded.
    g_nMTIndex = 625;  // as never seeded: the first draw seeds with 5489 by itself
    EXPECT_EQ(GenrandInt32(), 3499211612u);
    // The first draw after seeding uses word 0 and leaves the index at 1.
    EXPECT_EQ(g_nMTIndex, 1);
    InitGenrand(5489);
    EXPECT_EQ(GenrandInt32(), 3499211612u);
    InitGenrand(4357);
    EXPECT_EQ(GenrandInt32(), 4293858116u);
    EXPECT_EQ(GenrandInt32(), 699692587u);
    // Past the first regeneration of the 624 words: the reference's 10,000th value for seed 5489.
    InitGenrand(5489);
    std::uint32_t n = 0;
    for (int i = 0; i < 10000; ++i)
        n = GenrandInt32();
    EXPECT_EQ(n, 4123659995u);
}

TEST(Utility, DateTextsShowTheWeekdayKanji)
{
    std::tm sunday{};
    sunday.tm_year = 2020 - 1900;
    // tm_mon counts from 0, so 4 is May; the weekday kanji follows the tm_wday set here.
    sunday.tm_mon = 4;
    sunday.tm_mday = 3;
    sunday.tm_hour = 14;
    sunday.tm_min = 5;
    sunday.tm_sec = 9;
    sunday.tm_wday = 0;
    EXPECT_EQ(FormatDateTimeText(sunday), "2020/05/03(日) 14:05:09");
    EXPECT_EQ(FormatTimeStamp(sunday), "20200503_140509");
    std::tm saturday = sunday;
    saturday.tm_mday = 9;
    saturday.tm_wday = 6;
    EXPECT_EQ(FormatDateTimeText(saturday), "2020/05/09(土) 14:05:09");
    // The live texts have the same shapes.
    EXPECT_EQ(GetDateTimeText().size(), std::string("2020/05/03(日) 14:05:09").size());
    // Eight date digits, an underscore and six time digits make 15 characters.
    EXPECT_EQ(GetTimeStamp().size(), 15u);
}

TEST(Utility, MachineFactsComeFromTheSystemFacts)
{
    SetSystemFactsOverride(SystemFacts{12, 6, 32768});
    // The core count comes from the second field and the memory from the third.
    EXPECT_EQ(GetCoreCount(), 6);
    EXPECT_EQ(GetPhysicalMemoryMB(), 32768);
    SetSystemFactsOverride(SystemFacts{4, 0, 0});
    // A zero second field gives 0 whatever the first field holds.
    EXPECT_EQ(GetCoreCount(), 0);  // unknown topology
    SetSystemFactsOverride(std::nullopt);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(GetDataPath("Tavrine.ini"), GetExeDir() + "Data/Tavrine.ini");
    // The exe directory ends in a slash, so the data path is a plain concatenation.
    EXPECT_EQ(GetExeDir().back(), '/');
}

TEST(Utility, CodePageConversionKeepsTheBufferLimits)
{
    std::string out;
    ASSERT_EQ(Utf8ToAnsi("▲７六歩～", out), 1);
    EXPECT_EQ(out, "\x81\xA3\x82\x56\x98\x5A\x95\xE0\x81\x60");
    std::string back;
    ASSERT_EQ(AnsiToUtf8(out, back), 1);
    EXPECT_EQ(back, "▲７六歩～");

    // 1,022 bytes and the terminator fit the 1,023 bytes; one more does not.
    EXPECT_EQ(ConvertCodePage(std::string(1022, 'a'), out, 1), 1);
    EXPECT_EQ(out.size(), 1022u);
    out = "kept";
    EXPECT_EQ(ConvertCodePage(std::string(1023, 'a'), out, 1), 0);
    EXPECT_EQ(ConvertCodePage(std::string(1023, 'a'), out, 0), 0);
    // 341 kanji are 1,023 UTF-8 bytes: too long in UTF-8 although only 682 in CP932.
    std::string kanji;
    for (int i = 0; i < 341; ++i)
        kanji += "\x8A\xBF";  // 漢
    // Three UTF-8 bytes per kanji make 1,023 bytes, which leaves no room for the terminator.
    EXPECT_EQ(ConvertCodePage(kanji, out, 1), 0);
    EXPECT_EQ(ConvertCodePage(kanji.substr(2), out, 1), 1);
    // 340 kanji at three bytes each are 1,020 bytes.
    EXPECT_EQ(out.size(), 1020u);
    // Not text of the source code page, or no counterpart: 0.
    out = "kept";
    EXPECT_EQ(ConvertCodePage("\x85\x40", out, 1), 0);
    EXPECT_EQ(ConvertCodePage("😀", out, 0), 0);
    // A failed conversion leaves the output untouched.
    EXPECT_EQ(out, "kept");
}

TEST(Utility, GetLineWalksTheText)
{
    struct Case {
        const char* text;
        int nStart;
        const char* line;
    };
    // A line keeps its newline, a negative start reads from 0, and a start at or past the end
    // gives an empty text.
    const Case cases[] = {
        {"ab\ncd", 0, "ab\n"}, {"ab\ncd", 3, "cd"}, {"ab", 5, ""},     {"ab", -1, "ab"},
        {"ab", 2, ""},         {"\n\n", 1, "\n"},   {"先手\n後手", 0, "先手\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLine(c.text, c.nStart), c.line) << c.text << " from " << c.nStart;
}

TEST(Utility, ParseBracketNumber)
{
    struct Case {
        const char* text;
        int nValue;
    };
    // 65536 means no number: brackets must hold an optional sign and ASCII digits, optionally
    // padded with blanks, and blank or empty brackets give 0.
    const Case cases[] = {
        {"eval [ 120 ]", 120}, {"[-35]", -35},         {"[+7]", 7},
        {"]x[", 65536},        {"no brackets", 65536}, {"[12a]", 65536},
        {"[ ]", 0},            {"[]", 0},              {"[12", 65536},
        {"[1 2]", 65536},      {"▲[５]", 65536},       {"評価値[3000]です", 3000},
        {"[99999999999]", 65536},  // does not fit: no number rather than a wrapped one
        {"[2147483647]", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBracketNumber(c.text), c.nValue) << c.text;
}

TEST(Utility, RemoveCommentLines)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // Only lines whose first character is '#' are dropped, together with their newline; a last
    // line without a newline is kept.
    const Case cases[] = {
        {"#a\nb\n#c", "b\n"}, {"", ""},        {"\n#x\n\n", "\n\n"},
        {"a # b\n", "a # b\n"}, {" #a\n", " #a\n"}, {"#only", ""}, {"last", "last"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveCommentLines(c.text), c.result) << c.text;
}
