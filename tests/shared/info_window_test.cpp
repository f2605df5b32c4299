#include "shared/info_window.h"

#include "platform/codepage.h"
#include "shared/setting.h"
#include "../platform/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

// Records what the output object asks of its window.
class CFakeView : public IInfoWindowView {
public:
    void TextChanged() override { ++m_nTextChanged; }
    void ShowWindow(bool bShow) override { m_calls.push_back(bShow ? "show" : "hide"); }
    void MoveToX(int x) override { m_calls.push_back("x " + std::to_string(x)); }
    void MoveTo(int x, int y) override { m_calls.push_back("xy " + std::to_string(x) + " " + std::to_string(y)); }
    void SetSize(int nWidth, int nHeight) override
    {
        m_calls.push_back("size " + std::to_string(nWidth) + " " + std::to_string(nHeight));
    }
    std::atomic<int> m_nTextChanged{0};
    std::vector<std::string> m_calls;
};

int CountLineBreaks(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The i-th log line of thread t in the many-threads test.
std::string LineOf(int t, int i)
{
    return "スレッド" + std::to_string(t) + " 行" + std::to_string(i) + " " + std::string(40 + t, static_cast<char>('a' + t)) +
           "\r\n";
}

std::size_t CountCodePoints(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

TEST(InfoWindow, LevelFilterDecidesForWindowAndFile)
{
    struct Case {
        int nOutputLevel;
        int nLevel;
        bool bShown;
    };
    const Case cases[] = {
        {0, 0, false}, {0, 9, false}, {0, -1, false},  // level 0: nothing at all
        {3, 0, true},  {3, 3, true},  {3, 4, false}, {3, 9, false}, {1, 0, true}, {9, 9, true}, {3, -5, true},
    };
    CTempDir dir;
    for (const Case& c : cases) {
        const std::string logPath = dir.Path("level.log");
        std::remove(logPath.c_str());
        {
            CInfoWindow window(c.nOutputLevel, true, logPath);
            window.Output("line\r\n", 0x000000, c.nLevel);
            window.Output(std::string("more\r\n"), 0x808000, c.nLevel);
            EXPECT_EQ(window.GetText(), c.bShown ? "line\r\nmore\r\n" : "") << c.nOutputLevel << "/" << c.nLevel;
        }
        EXPECT_EQ(dir.Read("level.log"), c.bShown ? "line\r\nmore\r\n" : "") << c.nOutputLevel << "/" << c.nLevel;
    }
}

// An answer the person asked for passes the off switch (output level 0): only its own thread's lines of
// level 0, only while the scope lives; a search thread's report and higher levels keep the filter.
TEST(InfoWindow, AnswerScopeShowsItsOwnLevelZeroLinesWhateverTheOutputLevel)
{
    CInfoWindow window(0, false, "");
    window.Output("before\r\n", 0x000000, 0);
    {
        const CAnswerOutput shown;
        window.Output("answer\r\n", 0x000000, 0);
        window.Output(std::string("detail\r\n"), 0x000000, 3);
        std::thread other([&window] { window.Output("other thread\r\n", 0x000000, 0); });
        other.join();
        {
            const CAnswerOutput nested;
        }
        window.Output(std::string("still the answer\r\n"), 0x000000, 0);
    }
    window.Output("after\r\n", 0x000000, 0);
    EXPECT_EQ(window.GetText(), "answer\r\nstill the answer\r\n");

    // With the log on, the answer's lines are written once, as any line.
    CInfoWindow on(3, false, "");
    {
        const CAnswerOutput shown;
        on.Output("answer\r\n", 0x000000, 0);
        on.Output("detail\r\n", 0x000000, 3);
        on.Output("deep\r\n", 0x000000, 4);
    }
    EXPECT_EQ(on.GetText(), "answer\r\ndetail\r\n");
}

TEST(InfoWindow, ColouredRunsAndLineCount)
{
    CInfoWindow window(5, false, "");
    CFakeView view;
    window.AttachView(&view);
    window.Output("▲７六歩", 0x000000, 0);  // a piece of a line: counts no line
    EXPECT_EQ(window.GetLineCount(), 0);
    window.Output(" 先手\r\n", 0x000000, 0);
    window.Output("error\r\n", 0x000080, 0);
    window.Output("", 0x800000, 0);
    window.Output(nullptr, 0x800000, 0);
    const std::vector<OutputRun> runs = window.GetRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "▲７六歩 先手\r\n");
    EXPECT_EQ(runs[0].colour, 0x000000u);
    EXPECT_EQ(runs[1].text, "error\r\n");
    EXPECT_EQ(runs[1].colour, 0x000080u);
    EXPECT_EQ(window.GetLineCount(), 2);
    EXPECT_GE(view.m_nTextChanged.load(), 3);

    window.ClearOutput();
    EXPECT_EQ(window.GetText(), "");
    EXPECT_EQ(window.GetLineCount(), 0);
    window.AttachView(nullptr);
    window.Output("after detach\r\n", 0, 0);  // no view to tell: fine
}

TEST(InfoWindow, TrimDropsTheOldestQuarterOfTheCharacters)
{
    CInfoWindow window(1, false, "");
    std::string all;
    for (int i = 0; i < 4000; ++i) {
        const std::string line = "行" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
        window.Output(line, i % 3 == 0 ? 0x000080 : 0x000000, 0);
        all += line;
    }
    EXPECT_EQ(window.GetLineCount(), 4000);
    EXPECT_EQ(window.GetText(), all);  // 4,000 line breaks: no trim yet

    window.Output("最後\n", 0x006400, 0);
    all += "最後\n";
    const std::string text = window.GetText();
    const std::size_t nTotal = CountCodePoints(all);
    EXPECT_EQ(CountCodePoints(text), nTotal - nTotal / 4);
    EXPECT_TRUE(IsValidUtf8(text));  // never cut inside a character
    EXPECT_EQ(all.substr(all.size() - text.size()), text);
    EXPECT_EQ(window.GetLineCount(), CountLineBreaks(text));
    EXPECT_LT(window.GetLineCount(), 4000);
    EXPECT_EQ(window.GetRuns().back().colour, 0x006400u);
}

TEST(InfoWindow, OneCallWithManyLinesTrimsOnce)
{
    CInfoWindow window(1, false, "");
    std::string all;
    for (int i = 0; i < 3000; ++i)
        all += "x\n";
    window.Output(all, 0, 0);
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "y\n";
    window.Output(big, 0, 0);
    all += big;
    const std::string text = window.GetText();
    EXPECT_EQ(text.size(), all.size() - all.size() / 4);  // one quarter went, not more
    EXPECT_EQ(window.GetLineCount(), CountLineBreaks(text));
    EXPECT_GT(window.GetLineCount(), 4000);  // still above the limit: the next line trims again
    window.Output("z\n", 0, 0);
    EXPECT_LT(window.GetLineCount(), 4600);
}

TEST(InfoWindow, FileReceivesLinesWhileTheWindowIsOffAndAcrossRuns)
{
    CTempDir dir;
    const std::string logPath = dir.Path("Tavrine.log");
    {
        CInfoWindow first(2, true, logPath);
        first.m_bWindowOutput = 0;
        first.Output("hidden\r\n", 0, 0);
        EXPECT_EQ(first.GetText(), "");
        first.Show();  // showing switches window output back on
        EXPECT_EQ(first.m_bWindowOutput.load(), 1);
        first.Output("shown\r\n", 0, 1);
        EXPECT_EQ(dir.Read("Tavrine.log"), "hidden\r\nshown\r\n");  // flushed at once
    }
    CInfoWindow second(2, true, logPath);
    second.Output("second run\r\n", 0, 0);
    EXPECT_EQ(dir.Read("Tavrine.log"), "hidden\r\nshown\r\nsecond run\r\n");
}

TEST(InfoWindow, UnwritableLogFileSaysSoOnceAndStopsFileOutput)
{
    CTempDir dir;
    for (const std::string& path : {dir.Path("no-folder/Tavrine.log"), std::string("/dev/full")}) {
        CInfoWindow window(1, true, path);
        window.Output("a\r\n", 0, 0);
        window.Output("b\r\n", 0, 0);
        EXPECT_EQ(window.m_pLogFile, nullptr) << path;
        int nErrors = 0;
        for (const OutputRun& run : window.GetRuns()) {
            if (run.colour == CInfoWindow::ERROR_COLOUR) {
                ++nErrors;
                EXPECT_NE(run.text.find(path), std::string::npos);
                EXPECT_EQ(CountLineBreaks(run.text), 1);
            }
        }
        EXPECT_EQ(nErrors, 1) << path;
        EXPECT_NE(window.GetText().find("a\r\n"), std::string::npos);
        EXPECT_NE(window.GetText().find("b\r\n"), std::string::npos);
    }
}

TEST(InfoWindow, LinesFromManyThreadsStayWhole)
{
    CTempDir dir;
    const std::string logPath = dir.Path("threads.log");
    constexpr int nThreads = 8;
    constexpr int nLines = 400;
    {
        CInfoWindow window(3, true, logPath);
        std::vector<std::thread> threads;
        for (int t = 0; t < nThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < nLines; ++i) {
                    window.Output(LineOf(t, i), 0x800000, t % 4);
                }
            });
        }
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(window.GetLineCount(), nThreads * nLines);
    }
    // Every file line is one whole call's text, and each thread's lines come in its order.
    std::istringstream in(dir.Read("threads.log"));
    const std::string prefix = "スレッド";
    std::vector<int> next(nThreads, 0);
    std::string line;
    int nRead = 0;
    while (std::getline(in, line)) {
        ASSERT_GT(line.size(), prefix.size());
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        const int t = line[prefix.size()] - '0';
        ASSERT_TRUE(t >= 0 && t < nThreads) << line;
        EXPECT_EQ(line + "\n", LineOf(t, next[t]++));
        ++nRead;
    }
    EXPECT_EQ(nRead, nThreads * nLines);
}

TEST(InfoWindow, WindowCommandsSetTheFlagsAndReachTheView)
{
    CInfoWindow window(1, false, "");
    window.Show();  // no view yet: only the flags
    EXPECT_EQ(window.m_bVisible.load(), 1);
    CFakeView view;
    window.AttachView(&view);
    window.m_bWindowOutput = 0;
    window.Hide();
    EXPECT_EQ(window.m_bVisible.load(), 0);
    EXPECT_EQ(window.m_bWindowOutput.load(), 0);  // hiding leaves window output as it was
    window.Show();
    EXPECT_EQ(window.m_bWindowOutput.load(), 1);
    window.MoveToX(640);
    window.SetSize(300, 1016);
    EXPECT_EQ(view.m_calls, (std::vector<std::string>{"hide", "show", "x 640", "size 300 1016"}));
}

TEST(InfoWindow, LogFunctionWorksWithAndWithoutTheWindow)
{
    g_pInfoWindow = nullptr;
    OutputLog("nobody listens\r\n");  // before start-up or after exit: dropped

    CTempDir dir;
    CSetting setting(dir.Write("Tavrine.ini", "[SETTING]\r\nOUTPUT_LEVEL=4\r\nOUTPUT_FILE=NO\r\n"));
    g_pSetting = &setting;
    CInfoWindow window;
    g_pSetting = nullptr;
    EXPECT_EQ(window.m_nOutputLevel.load(), 4);
    EXPECT_EQ(window.m_pLogFile, nullptr);
    g_pInfoWindow = &window;
    OutputLog("shown\r\n");
    OutputLog("too detailed\r\n", 0x000000, 5);
    g_pInfoWindow = nullptr;
    EXPECT_EQ(window.GetText(), "shown\r\n");

    CInfoWindow silent;  // no settings object: level 0, no file
    EXPECT_EQ(silent.m_nOutputLevel.load(), 0);
    EXPECT_EQ(silent.m_pLogFile, nullptr);
}

// A password the program knows never reaches the window or the file, wherever a line carries it, also
// in the form the log's escaping gives it; one too short to be told from ordinary text is masked only
// where MaskSecrets is asked (the login lines of the link).
TEST(InfoWindow, KnownSecretsAreMaskedInEveryLine)
{
    CTempDir dir;
    CInfoWindow window(9, true, dir.Path("Tavrine.log"));
    window.AddSecret("");  // no secret: nothing masked
    window.AddSecret("Zq7secret");
    window.AddSecret("a\\b\x01");
    window.AddSecret("pw1");
    const struct {
        const char* szGiven;
        const char* szShown;
    } cases[] = {
        {"TCP受信(UI):<LOGIN Zq7secret bob>\r\n", "TCP受信(UI):<LOGIN ******** bob>\r\n"},
        {"Name+:bobZq7secret\r\n", "Name+:bob********\r\n"},
        {"Zq7secretZq7secret.Zq7secret\r\n", "********.********\r\n"},
        {"Zq7Zq7secretsecret\r\n", "Zq7********secret\r\n"},
        {"Zq7secre Zq7SECRET\r\n", "Zq7secre Zq7SECRET\r\n"},  // not the password
        {"　先手：Zq7secret\r\n", "　先手：********\r\n"},
        {"x a\\b\x01 y\r\n", "x ******** y\r\n"},
        {"x a\\x5Cb\\x01 y\r\n", "x ******** y\r\n"},  // as EscapeForLog writes it
        {"第1手 pw1 pw12\r\n", "第1手 pw1 pw12\r\n"},   // short: left to the login lines
    };
    std::string expected;
    for (const auto& c : cases) {
        window.Output(c.szGiven, 0, 0);
        expected += c.szShown;
    }
    EXPECT_EQ(window.GetText(), expected);
    EXPECT_EQ(dir.Read("Tavrine.log"), expected);
    EXPECT_EQ(window.MaskSecrets("LOGIN pw1 pw1x"), "LOGIN ******** ********x");
    EXPECT_EQ(window.MaskSecrets("LOGIN bob x1"), "LOGIN bob x1");
}
