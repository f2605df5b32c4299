// The performance measuring: pattern files read tag by tag, the result and summary lines byte for byte
// with the clock and the date injected, the counting of solved patterns (duplicates, mate searches
// without a mate, special moves), stops, missing and broken files, and the real engine at level 1.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

#include "../eval/log_capture.h"
#include "../platform/temp_dir.h"
#include "platform/codepage.h"
#include "search/program_objects.h"
#include "search/search_request.h"
#include "tools/measure.h"

namespace {

// Positions as diagrams, written from SFEN so the fixtures stay short.
std::string Diagram(const std::string& sfen)
{
    CBoard board{};
    EXPECT_TRUE(board.InitSFEN(sfen)) << sfen;
    return board.GetBODString(0, 0);
}

const char* const kStart = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// A gold dropped on 52, backed by the pawn on 53, mates.
const char* const kMateInOne = "4k4/9/4P4/9/9/9/9/9/4K4 b G2r2b3g4s4n4l17p 1";
// The rook on 28 takes the loose rook on 23.
const char* const kFreeRook = "4k4/9/7r1/9/9/9/9/7R1/4K4 b - 1";

// The diagram without its second rank: a text that does not read.
std::string BrokenDiagram(const std::string& sfen)
{
    std::string diagram = Diagram(sfen);
    const std::size_t end = diagram.find("|二") + std::string("|二").size();
    const std::size_t begin = diagram.rfind('\n', end) + 1;
    diagram.erase(begin, diagram.find('\n', end) + 1 - begin);
    std::erase(diagram, '\r');  // as the reader keeps it
    return diagram;
}

std::string Pattern(const std::string& no, const std::string& best, const std::string& sfen,
                    const std::string& type = "")
{
    std::string text;
    if (!type.empty())
        text += "<TYPE>" + type + "\n";
    return text + "<NO>" + no + "\n<BEST>" + best + "\n<BOARD>\n" + Diagram(sfen) + "</BOARD>\n";
}

// One scripted answer: the best move as USI on the searched position (empty: no move), its score, the
// counts, the seconds the search takes on the injected clock, and whether it was stopped.
struct CScriptStep {
    std::string strUsi;
    int nScore = 0;
    long long nLeaves = 0;
    long long nNodes = 0;
    double dSeconds = 0;
    bool bStopped = false;
    int nStatus = SST_MOVE;
};

class CScriptedSearch : public IToolSearch {
public:
    CScriptedSearch(double& dClock, std::vector<CScriptStep> steps) : m_dClock(dClock), m_Steps(std::move(steps)) {}

    CSearchResult Run(const CSearchRequest& request) override
    {
        m_Requests.push_back(request);
        CSearchResult result;
        const CScriptStep step = m_Requests.size() <= m_Steps.size() ? m_Steps[m_Requests.size() - 1] : CScriptStep{};
        if (m_fnDuringRun)
            m_fnDuringRun(m_Requests.size());
        if (!step.strUsi.empty())
            EXPECT_TRUE(result.m_sstBest.SetFromUSI(step.strUsi, request.m_Board)) << step.strUsi;
        else if (step.nStatus != SST_MOVE) {
            result.m_sstBest.m_nSrcOwner = static_cast<std::uint8_t>(request.m_Board.m_nSide);
            result.m_sstBest.m_nStatus = static_cast<std::uint8_t>(step.nStatus);
        }
        result.m_sstBest.m_nScore = static_cast<std::int16_t>(step.nScore);
        result.m_nLeaves = result.m_nMateLeaves = step.nLeaves;
        result.m_nNodes = result.m_nMateNodes = step.nNodes;
        result.m_bStopped = step.bStopped;
        result.m_nResult = step.bStopped ? SCORE_STOPPED : RESULT_MOVE;
        m_dClock += step.dSeconds;
        return result;
    }
    void Stop() override {}

    std::vector<CSearchRequest> m_Requests;
    std::function<void(std::size_t)> m_fnDuringRun;

private:
    double& m_dClock;
    std::vector<CScriptStep> m_Steps;
};

class MeasureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }

    CMeasureHooks Hooks()
    {
        CMeasureHooks hooks;
        hooks.m_fnSeconds = [this] { return m_dClock; };
        hooks.m_fnToday = [] { return CMeasureDate{2024, 5, 7}; };
        hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
        return hooks;
    }
    CMeasureFileTally MeasureFile(IToolSearch& search, const std::string& patterns, const CMeasureSettings& settings,
                                  const CToolRun& run = {})
    {
        m_Dir.Write("Analysis00_pat.txt", patterns);
        CMeasure measure(search, settings, Hooks(), run);
        return measure.MeasureFile("Analysis00", m_Dir.Path("Analysis00_pat.txt"), m_Dir.Path("Analysis00_rst.txt"));
    }
    // The result file as UTF-8 text.
    std::string Result(const std::string& name = "Analysis00_rst.txt") const
    {
        std::string text;
        EXPECT_TRUE(Cp932ToUtf8(m_Dir.Read(name), text));
        return text;
    }
    static CMeasureSettings Settings(int nTestCount = 150)
    {
        CMeasureSettings settings;
        settings.m_nLevel = 7;
        settings.m_nTestCount = nTestCount;
        settings.m_strComment = "試験";
        return settings;
    }

    CTempDir m_Dir;
    CLogCapture m_Log;
    double m_dClock = 1000;
    std::vector<std::string> m_Messages;
};

}  // namespace

TEST(MeasurePatternReader, ReadsTagsKindsAndDiagrams)
{
    InitHashKeyTable();
    const std::string text = "# a comment\r\n<TYPE>TSUME\r\n<NO>詰1  \r\n<BEST>金52-打\r\n<BOARD>\r\n" +
                             Diagram(kMateInOne) + "<NO>inside\r\n# ignored here too\r\n</BOARD>\r\nstray line\n" +
                             "<NO>2\n<BOARD>\n" + Diagram(kFreeRook) + "</BOARD>\n<TYPE>NORMAL\n" +
                             Pattern("3", "飛23-28", kStart) + "<NO>open\n<BOARD>\n";
    CMeasurePatternReader reader(text);
    EXPECT_EQ(reader.CountRemaining(), 3);
    CMeasurePattern pattern;
    ASSERT_EQ(reader.Next(pattern), CMeasurePatternReader::READ_PATTERN);
    EXPECT_EQ(pattern.m_strNo, "inside");  // the later tag wins, read inside the board block
    EXPECT_EQ(pattern.m_strBest, "金52-打");
    EXPECT_EQ(pattern.m_nKind, MEASURE_KIND_TSUME);
    CBoard expected{};
    ASSERT_TRUE(expected.InitSFEN(kMateInOne));
    EXPECT_EQ(pattern.m_Board.GetSFENString(0), expected.GetSFENString(0));
    EXPECT_EQ(pattern.m_strDiagram.find('#'), std::string::npos);

    ASSERT_EQ(reader.Next(pattern), CMeasurePatternReader::READ_PATTERN);
    EXPECT_EQ(pattern.m_strNo, "2");
    EXPECT_EQ(pattern.m_strBest, "");   // nothing carries over but the kind
    EXPECT_EQ(pattern.m_nKind, MEASURE_KIND_TSUME);
    ASSERT_EQ(reader.Next(pattern), CMeasurePatternReader::READ_PATTERN);
    EXPECT_EQ(pattern.m_nKind, MEASURE_KIND_NORMAL);
    EXPECT_EQ(reader.Next(pattern), CMeasurePatternReader::READ_END);  // an open board block is no pattern
}

TEST(MeasurePatternReader, ABrokenDiagramIsReportedWithItsText)
{
    InitHashKeyTable();
    const std::string diagram = BrokenDiagram(kFreeRook);
    CMeasurePatternReader reader("<NO>bad\n<BOARD>\n" + diagram + "</BOARD>\n");
    CMeasurePattern pattern;
    std::string error;
    EXPECT_EQ(reader.Next(pattern, &error), CMeasurePatternReader::READ_BAD_DIAGRAM);
    EXPECT_EQ(pattern.m_strDiagram, diagram);
    EXPECT_FALSE(error.empty());
}

TEST(MeasurePatternReader, ExpectedMovesAreComparedWithoutBlanks)
{
    const struct {
        const char* szList;
        const char* szMove;
        bool bExpected;
    } rows[] = {
        {" 歩76-77 ,飛28-26", "歩76-77", true},
        {"飛28-26,\t歩76-77\t", "歩76-77", true},
        {"歩76-77成", "歩76-77", false},
        {"", "歩76-77", false},
        {"歩76-77,,", "", true},  // an empty entry matches only an empty text
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsExpectedMove(row.szList, row.szMove), row.bExpected) << row.szList;
}

TEST_F(MeasureTest, TheResultLineIsWrittenByteForByte)
{
    // Two patterns in 65.3 seconds, one solved: blanks around the expected entry do not matter.
    CScriptedSearch search(m_dClock, {{"7g7f", 35, 1234, 56789, 20.5}, {"2g2f", -12, 7, 99, 44.8}});
    const std::string patterns = Pattern("1", " 歩76-77 ,飛28-26", kStart, "NORMAL") +
                                 Pattern("No.2", "歩76-77", kStart);
    const CMeasureFileTally tally = MeasureFile(search, patterns, Settings());
    EXPECT_TRUE(tally.m_bWritten);
    EXPECT_EQ(tally.m_nPatterns, 2);
    EXPECT_EQ(tally.m_nCorrect, 1);
    const std::string line = "3.9.0, 7, 2024/05/07,"
                             "   1,    35:歩76-77○, 20.5,   1234,  56789,"
                             "No.2,   -12:歩26-27×, 44.8,      7,     99,"
                             " 1:05.3 正解1(50%) 試験\r\n";
    std::string bytes;
    ASSERT_TRUE(Utf8ToCp932(line, bytes));
    EXPECT_EQ(m_Dir.Read("Analysis00_rst.txt"), bytes);
    EXPECT_EQ(m_Messages, std::vector<std::string>{"計測終了"});

    // Each search was a normal one at the level, from the pattern's position, without a book.
    ASSERT_EQ(search.m_Requests.size(), 2u);
    EXPECT_EQ(search.m_Requests[0].m_nKind, SEARCH_NORMAL);
    EXPECT_EQ(search.m_Requests[0].m_nLevel, 7);
    EXPECT_EQ(search.m_Requests[0].m_bUseBook, 0);
    EXPECT_EQ(search.m_Requests[0].m_bNyuugyoku, 1);

    // A second run appends.
    CScriptedSearch again(m_dClock, {{"7g7f", 1, 1, 1, 0.0}});
    MeasureFile(again, Pattern("1", "歩76-77", kStart), Settings());
    EXPECT_EQ(CountOccurrences(Result(), "3.9.0, 7, 2024/05/07,"), 2);
}

TEST_F(MeasureTest, EveryPatternCountsOnceInTheSameDenominator)
{
    // Solved with its move listed twice; a mate search that found no mate (score 0) though its move is
    // listed; a resignation, listed by its word; a move missing from the list.
    CScriptedSearch search(m_dClock, {{"7g7f", 50}, {"7g7f", 0}, {"", 0, 0, 0, 0, false, SST_RESIGN}, {"2g2f", 3}});
    const std::string patterns = Pattern("dup", "歩76-77,歩76-77", kStart) +
                                 Pattern("m0", "歩76-77", kStart, "TSUME") +
                                 Pattern("rs", "投了", kStart, "NORMAL") + Pattern("miss", "歩76-77", kStart);
    const CMeasureFileTally tally = MeasureFile(search, patterns, Settings());
    EXPECT_EQ(tally.m_nPatterns, 4);
    EXPECT_EQ(tally.m_nCorrect, 1);
    const std::string result = Result();
    EXPECT_EQ(CountOccurrences(result, "○"), 1);
    EXPECT_EQ(CountOccurrences(result, "×"), 3);
    EXPECT_NE(result.find(" 正解1(25%) 試験\r\n"), std::string::npos);
    EXPECT_EQ(search.m_Requests[1].m_nKind, SEARCH_TSUME);
}

TEST_F(MeasureTest, TheTestCountLimitsThePatternsSearched)
{
    std::string patterns;
    for (int i = 1; i <= 5; i++)
        patterns += Pattern(std::to_string(i), "歩76-77", kStart);
    CScriptedSearch search(m_dClock, std::vector<CScriptStep>(5, {"7g7f", 1}));
    const CMeasureFileTally tally = MeasureFile(search, patterns, Settings(3));
    EXPECT_EQ(search.m_Requests.size(), 3u);
    EXPECT_EQ(CountOccurrences(Result(), "○"), 3);
    EXPECT_EQ(tally.m_nPatterns, 3);
}

TEST_F(MeasureTest, AStopKeepsWhatWasDoneAndNeverDividesByZero)
{
    const std::string patterns = Pattern("1", "歩76-77", kStart) + Pattern("2", "歩76-77", kStart);
    std::atomic<bool> bStop{true};
    CToolRun run;
    run.pStop = &bStop;
    {
        // Stopped before the first search: nothing measured, nothing written, no "計測終了".
        CScriptedSearch search(m_dClock, {});
        const CMeasureFileTally tally = MeasureFile(search, patterns, Settings(), run);
        EXPECT_TRUE(tally.m_bStopped);
        EXPECT_FALSE(tally.m_bWritten);
        EXPECT_TRUE(search.m_Requests.empty());
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("Analysis00_rst.txt")));
        EXPECT_TRUE(m_Messages.empty());
    }
    {
        // Stopped during the second search: the first one's item is kept, the stopped one not counted.
        bStop = false;
        CScriptedSearch search(m_dClock, {{"7g7f", 1, 1, 1, 1.0}, {"7g7f", 1, 1, 1, 1.0, true}});
        search.m_fnDuringRun = [&](std::size_t n) { bStop = n == 2; };
        const CMeasureFileTally tally = MeasureFile(search, patterns, Settings(), run);
        EXPECT_TRUE(tally.m_bStopped);
        EXPECT_TRUE(tally.m_bWritten);
        EXPECT_EQ(tally.m_nPatterns, 1);
        const std::string result = Result();
        EXPECT_EQ(CountOccurrences(result, "○"), 1);
        EXPECT_NE(result.find(" 0:02.0 正解1(100%) 試験\r\n"), std::string::npos);
    }
}

TEST_F(MeasureTest, MissingEmptyAndBrokenFilesAreReported)
{
    CScriptedSearch search(m_dClock, std::vector<CScriptStep>(3, {"7g7f", 1}));
    CMeasure measure(search, Settings(), Hooks());
    const std::string missing = m_Dir.Path("none_pat.txt");
    EXPECT_FALSE(measure.MeasureFile("none", missing, m_Dir.Path("none_rst.txt")).m_bMeasured);
    m_Dir.Write("empty_pat.txt", "# only a comment\n<NO>1\n<BEST>歩76-77\n");
    EXPECT_FALSE(measure.MeasureFile("empty", m_Dir.Path("empty_pat.txt"), m_Dir.Path("empty_rst.txt")).m_bMeasured);
    EXPECT_EQ(m_Messages, (std::vector<std::string>{missing + "が開けません。\n" + missing + ": " + std::strerror(ENOENT),
                                                    "パターンが１件もありません"}));
    EXPECT_TRUE(search.m_Requests.empty());
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("empty_rst.txt")));

    // A broken diagram after a good pattern ends the file as if it were exhausted.
    m_Messages.clear();
    const std::string broken = BrokenDiagram(kStart);
    const std::string patterns = Pattern("1", "歩76-77", kStart) + "<NO>2\n<BOARD>\n" + broken + "</BOARD>\n" +
                                 Pattern("3", "歩76-77", kStart);
    const CMeasureFileTally tally = MeasureFile(search, patterns, Settings());
    EXPECT_TRUE(tally.m_bWritten);
    EXPECT_EQ(tally.m_nPatterns, 1);
    ASSERT_EQ(m_Messages.size(), 2u);
    EXPECT_TRUE(m_Messages[0].starts_with("[" + broken + "]はうまく読みこめませんでした。\n")) << m_Messages[0];
    EXPECT_GT(m_Messages[0].size(), ("[" + broken + "]はうまく読みこめませんでした。\n").size());
    EXPECT_EQ(m_Messages[1], "計測終了");

    // A board block of megabytes is not echoed: the message shows its start and the reason.
    m_Messages.clear();
    std::string huge;
    for (int i = 0; i < 200000; i++)
        huge += "|v香v桂v銀v金v玉v金v銀v桂v香|一\n";
    MeasureFile(search, "<NO>1\n<BOARD>\n" + huge + "</BOARD>\n", Settings());
    ASSERT_FALSE(m_Messages.empty());
    EXPECT_LT(m_Messages[0].size(), 3000u);
    EXPECT_NE(m_Messages[0].find("…]はうまく読みこめませんでした。\n"), std::string::npos);
}

TEST_F(MeasureTest, AResultFileThatCannotBeOpenedIsOfferedAgain)
{
    std::filesystem::create_directories(m_Dir.Path("Analysis00_rst.txt"));  // a folder in its place
    CScriptedSearch search(m_dClock, {{"7g7f", 1}});
    m_Dir.Write("Analysis00_pat.txt", Pattern("1", "歩76-77", kStart));
    CMeasureHooks hooks = Hooks();
    std::vector<std::string> questions;
    hooks.m_fnAskRetry = [&](const std::string& text) {
        questions.push_back(text);
        return questions.size() < 2;  // Yes once, then No
    };
    CMeasure measure(search, Settings(), hooks);
    const std::string path = m_Dir.Path("Analysis00_rst.txt");
    const CMeasureFileTally tally = measure.MeasureFile("Analysis00", m_Dir.Path("Analysis00_pat.txt"), path);
    EXPECT_FALSE(tally.m_bWritten);
    // The question as the person answers it, with the system's reason below it.
    EXPECT_EQ(questions, std::vector<std::string>(2, path + "が開けません。再試行しますか？\n" + path + ": " + std::strerror(EISDIR)));
}

TEST_F(MeasureTest, AllFilesEndWithTheSummaryOrNotAtAll)
{
    CScriptedSearch search(m_dClock, std::vector<CScriptStep>(40, {"7g7f", 1, 1, 1, 10.0}));
    {
        // An empty folder: the first file is missing, the run ends without a summary.
        CMeasure measure(search, Settings(), Hooks());
        const CMeasureTotals& totals = measure.MeasureAll(m_Dir.Path(""));
        EXPECT_FALSE(totals.m_bSummaryWritten);
        EXPECT_EQ(totals.m_nPatterns, 0u);
        ASSERT_EQ(m_Messages.size(), 1u);
        EXPECT_TRUE(m_Messages[0].starts_with(m_Dir.Path("Analysis00_pat.txt") + "が開けません。\n"));
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("AnalysisResult.txt")));
    }
    // Thirteen files of two patterns each, one of them unsolved in the last file.
    for (int i = 0; i < CMeasure::FILE_COUNT; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "Analysis%02d_pat.txt", i);
        m_Dir.Write(name, Pattern("a", "歩76-77", kStart) + Pattern("b", i == 12 ? "飛28-26" : "歩76-77", kStart));
    }
    m_Messages.clear();
    CMeasure measure(search, Settings(), Hooks());
    const CMeasureTotals& totals = measure.MeasureAll(m_Dir.Path(""));
    EXPECT_TRUE(totals.m_bSummaryWritten);
    EXPECT_EQ(totals.m_nFiles, 13);
    std::string bytes;
    ASSERT_TRUE(Utf8ToCp932("3.9.0, 7, 2024/05/07,  25,   26, 96%, 4:20.0 試験\r\n", bytes));
    EXPECT_EQ(m_Dir.Read("AnalysisResult.txt"), bytes);
    EXPECT_NE(Result("Analysis12_rst.txt").find(" 0:20.0 正解1(50%) 試験\r\n"), std::string::npos);
    EXPECT_EQ(m_Messages, std::vector<std::string>{"計測終了"});

    EXPECT_EQ(totals.m_Appended.size(), 14u);
    EXPECT_EQ(totals.m_Appended.back(), m_Dir.Path("AnalysisResult.txt"));
    EXPECT_TRUE(totals.m_NotAppended.empty());

    // Checked first, a later file that cannot be measured or take its line is found before the first
    // search: nothing is appended anywhere.
    EXPECT_TRUE(CMeasure(search, Settings(), Hooks()).CheckAll(m_Dir.Path("")));
    const std::string pattern07 = m_Dir.Path("Analysis07_pat.txt");
    const std::string result12 = m_Dir.Path("Analysis12_rst.txt");
    const std::string summary = m_Dir.Path("AnalysisResult.txt");
    const std::string missing = m_Dir.Path("Analysis05_pat.txt");
    const struct {
        const char* szName;
        std::function<void()> fnBreak;
        std::string strMessage;
    } cases[] = {
        {"a missing pattern file", [&] { std::filesystem::rename(missing, missing + ".away"); },
         missing + "が開けません。\n" + missing + ": " + std::strerror(ENOENT)},
        {"a pattern file without a pattern", [&] { m_Dir.Write("Analysis07_pat.txt", "# none\n"); },
         "パターンが１件もありません\n" + pattern07},
        {"a folder in the place of the last result file",
         [&] {
             std::filesystem::rename(result12, result12 + ".away");
             std::filesystem::create_directory(result12);
         },
         result12 + "が開けません。\n" + result12 + ": not a regular file"},
        {"a folder in the place of the summary file",
         [&] {
             std::filesystem::rename(summary, summary + ".away");
             std::filesystem::create_directory(summary);
         },
         summary + "が開けません。\n" + summary + ": not a regular file"},
    };
    const std::string pattern07Text = m_Dir.Read("Analysis07_pat.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        c.fnBreak();
        const std::string result00 = m_Dir.Read("Analysis00_rst.txt");
        const std::size_t nSearched = search.m_Requests.size();
        m_Messages.clear();
        CMeasure refused(search, Settings(), Hooks());
        EXPECT_FALSE(refused.CheckAll(m_Dir.Path("")));
        EXPECT_EQ(search.m_Requests.size(), nSearched);
        EXPECT_EQ(m_Messages, std::vector<std::string>{c.strMessage});
        EXPECT_EQ(m_Dir.Read("Analysis00_rst.txt"), result00);
        // Mended for the next case.
        for (const std::string& path : {missing, result12, summary})
            if (std::filesystem::exists(path + ".away")) {
                std::filesystem::remove(path);
                std::filesystem::rename(path + ".away", path);
            }
        m_Dir.Write("Analysis07_pat.txt", pattern07Text);
    }

    // Unchecked, a file missing in the middle ends the run there: the files before it keep their lines.
    std::filesystem::rename(missing, missing + ".away");
    std::filesystem::remove(summary);
    CMeasure partial(search, Settings(), Hooks());
    EXPECT_FALSE(partial.MeasureAll(m_Dir.Path("")).m_bSummaryWritten);
    EXPECT_EQ(partial.Totals().m_nPatterns, 10u);
    EXPECT_EQ(partial.Totals().m_Appended.size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(summary));
    std::filesystem::rename(missing + ".away", missing);

    // A result file that stops taking lines during the run: its line is named as lost, the others written.
    const std::string result03 = m_Dir.Path("Analysis03_rst.txt");
    CToolRun run;
    run.fnProgress = [&](int, int, const std::string& text) {
        if (text.starts_with("Analysis03 ") && !std::filesystem::is_directory(result03)) {
            std::filesystem::remove(result03);
            std::filesystem::create_directory(result03);
        }
    };
    m_Messages.clear();
    CMeasure lossy(search, Settings(), Hooks(), run);
    const CMeasureTotals& lost = lossy.MeasureAll(m_Dir.Path(""));
    EXPECT_TRUE(lost.m_bSummaryWritten);
    EXPECT_EQ(lost.m_NotAppended, std::vector<std::string>{result03});
    EXPECT_EQ(lost.m_Appended.size(), 13u);
}

// A full disk for the regular files this process writes: no byte goes into any of them (EFBIG), as
// ENOSPC would refuse them, while files can still be made. Undone when it goes out of scope.
class CNoRoomForBytes {
public:
    CNoRoomForBytes()
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        m_fnOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none = {0, m_Old.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0) << std::strerror(errno);
    }
    ~CNoRoomForBytes()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_fnOldSignal);
    }

private:
    rlimit m_Old{};
    void (*m_fnOldSignal)(int) = SIG_DFL;
};

// A run on a full disk: no line is written, the result files that were there keep their lines, and none
// that was missing is left behind empty; neither is the summary file.
TEST_F(MeasureTest, AFullDiskLeavesNoFileItCouldNotWrite)
{
    CScriptedSearch search(m_dClock, std::vector<CScriptStep>(20, {"7g7f", 1, 1, 1, 10.0}));
    for (int i = 0; i < CMeasure::FILE_COUNT; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "Analysis%02d_pat.txt", i);
        m_Dir.Write(name, Pattern("a", "歩76-77", kStart));
        if (i < 7) {
            std::snprintf(name, sizeof(name), "Analysis%02d_rst.txt", i);
            m_Dir.Write(name, "an earlier line\r\n");
        }
    }
    CMeasure measure(search, Settings(), Hooks());
    CMeasureTotals totals;
    {
        CNoRoomForBytes full;
        totals = measure.MeasureAll(m_Dir.Path(""));
    }
    EXPECT_TRUE(totals.m_Appended.empty());
    EXPECT_EQ(totals.m_NotAppended.size(), 14u);
    EXPECT_FALSE(totals.m_bSummaryWritten);
    for (int i = 0; i < CMeasure::FILE_COUNT; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "Analysis%02d_rst.txt", i);
        SCOPED_TRACE(name);
        if (i < 7)
            EXPECT_EQ(m_Dir.Read(name), "an earlier line\r\n");
        else
            EXPECT_FALSE(std::filesystem::exists(m_Dir.Path(name)));
    }
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("AnalysisResult.txt")));
}

TEST(MeasureTime, MinutesAndTenthsNeverShowSixtySeconds)
{
    const struct {
        double dSeconds;
        const char* szText;
    } rows[] = {{0, " 0:00.0"}, {65.3, " 1:05.3"}, {59.96, " 1:00.0"}, {3600.04, " 60:00.0"}};
    for (const auto& row : rows)
        EXPECT_EQ(MeasureTimeText(row.dSeconds), row.szText) << row.dSeconds;
}

// The real engine at level 1: a mate in one as a mate search, a free rook in a normal search, and a
// broken diagram that ends the file.
TEST_F(MeasureTest, TheEngineSolvesAMateInOneAndAFreeCaptureAtLevelOne)
{
    CProgramObjectsOptions options;
    options.strIniPath = (std::filesystem::temp_directory_path() / "tavrine_measure_no_such.ini").string();
    options.bOutput = options.bTreeView = options.bBooks = false;
    options.nSearchThreads = 1;
    CProgramObjects objects(options);
    CSearchDoor door(*objects.Search(), nullptr);
    CDoorToolSearch search(door);
    const std::string broken = BrokenDiagram(kFreeRook);
    const std::string patterns = Pattern("詰1", "金52-打", kMateInOne, "TSUME") +
                                 Pattern("取1", "飛23-28成,飛23-28", kFreeRook, "NORMAL") + "<NO>bad\n<BOARD>\n" +
                                 broken + "</BOARD>\n";
    CMeasureSettings settings = Settings();
    settings.m_nLevel = 1;
    m_Dir.Write("Analysis00_pat.txt", patterns);
    CMeasureHooks hooks = Hooks();
    hooks.m_fnBeforeSearch = ClearMeasureTables;
    CMeasure measure(search, settings, hooks);
    const CMeasureFileTally tally =
        measure.MeasureFile("Analysis00", m_Dir.Path("Analysis00_pat.txt"), m_Dir.Path("Analysis00_rst.txt"));
    EXPECT_EQ(tally.m_nPatterns, 2);
    EXPECT_EQ(tally.m_nCorrect, 2);
    const std::string result = Result();
    EXPECT_EQ(result.rfind("3.9.0, 1, 2024/05/07, 詰1,", 0), 0u) << result;
    EXPECT_NE(result.find(":金52-打○,"), std::string::npos) << result;
    EXPECT_NE(result.find(" 取1,"), std::string::npos) << result;
    EXPECT_NE(result.find(" 0:00.0 正解2(100%) 試験\r\n"), std::string::npos) << result;
    ASSERT_EQ(m_Messages.size(), 2u);
    EXPECT_EQ(m_Messages[1], "計測終了");
}
