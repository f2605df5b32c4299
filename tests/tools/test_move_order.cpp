// The move-ordering analysis: the counters and the summary layout on hand-made lists, and whole runs on
// folders of records that each test writes (the report read back byte for byte where the date and the
// clock are injected), with the missed positions, refused files, a stop and the kept earlier reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include <atomic>
#include <filesystem>
#include <memory>
#include <numeric>

#include "../eval/log_capture.h"
#include "../platform/temp_dir.h"
#include "record_fixture.h"
#include "platform/codepage.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "search/program_objects.h"
#include "tools/move_order.h"

namespace {

using Stats = CMoveOrderStats;

// A place row with no share in any phase.
std::string EmptyRow(int r)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%3d   0.0%%    0.0%%    0.0%%\r\n", r);
    return text;
}

std::string Joined(const std::vector<std::string>& lines)
{
    return std::accumulate(lines.begin(), lines.end(), std::string());
}

}  // namespace

TEST(MoveOrderStats, PositionsAreCountedByPlaceAndClampedScore)
{
    struct Case {
        const char* szName;
        int nPhase;
        std::vector<int> scores;
        int nPlayed;
        bool bMissed;
        int nRow;        // the place row counted, -1 none
        bool bCounted;   // the position and its list count in the sums of its phase
    } const cases[] = {
        {"first place", Stats::PHASE_MIDDLE, {40, 3, -2}, 0, false, 0, true},
        {"clamped -21 is missed", Stats::PHASE_MIDDLE, {40, -21}, 1, true, 1, true},
        {"clamped -20 is not", Stats::PHASE_MIDDLE, {40, -20}, 1, false, 1, true},
        {"below the limit clamps to -50", Stats::PHASE_MIDDLE, {-300}, 0, true, 0, true},
        {"place 81", Stats::PHASE_MIDDLE, std::vector<int>(90, 1), 80, false, 80, true},
        {"place 82", Stats::PHASE_MIDDLE, std::vector<int>(90, 1), 81, false, 80, true},
        {"last of a long list", Stats::PHASE_MIDDLE, std::vector<int>(90, 1), 89, false, 80, true},
        // Not in the list (a resignation, say): in the totals, and in the last row of a long list.
        {"played move not listed", Stats::PHASE_MIDDLE, {5, 4}, -1, false, -1, true},
        {"not listed in 81 moves", Stats::PHASE_MIDDLE, std::vector<int>(81, -30), -1, false, -1, true},
        {"not listed in 82 moves", Stats::PHASE_MIDDLE, std::vector<int>(82, -30), -1, false, 80, true},
        {"place past the list", Stats::PHASE_MIDDLE, {5, 4}, 2, false, -1, true},
        {"empty list", Stats::PHASE_MIDDLE, {}, 0, false, -1, true},
        {"unknown phase", 3, {5, 4}, 0, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        Stats stats;
        EXPECT_EQ(stats.AddPosition(c.nPhase, c.scores, c.nPlayed), c.bMissed);
        const CMoveOrderPhase& phase = stats.Phase(Stats::PHASE_MIDDLE);
        ASSERT_EQ(phase.m_nPlace.size(), 81u);
        for (int r = 0; r < 81; r++)
            EXPECT_EQ(phase.m_nPlace[r], r == c.nRow ? 1 : 0) << r;
        EXPECT_EQ(phase.m_nPositions, c.bCounted ? 1 : 0);
        EXPECT_EQ(phase.m_nAllCount, c.bCounted ? static_cast<int>(c.scores.size()) : 0);
        EXPECT_EQ(phase.m_nTopCount, c.bCounted ? std::min<int>(c.scores.size(), 20) : 0);
        std::int64_t nAll = 0, nTop = 0;
        for (std::size_t i = 0; c.bCounted && i < c.scores.size(); i++) {
            nAll += Stats::Clamp(c.scores[i]);
            nTop += i < 20 ? Stats::Clamp(c.scores[i]) : 0;
        }
        EXPECT_EQ(phase.m_nAllSum, nAll);
        EXPECT_EQ(phase.m_nTopSum, nTop);
        // Only a listed played move adds its own score.
        EXPECT_EQ(phase.m_nPlayedSum, c.nRow >= 0 && c.nPlayed >= 0 && c.nPlayed < static_cast<int>(c.scores.size())
                                          ? Stats::Clamp(c.scores[c.nPlayed])
                                          : 0);
    }
}

TEST(MoveOrderStats, SummaryGivesSharesAndAveragesByPhase)
{
    Stats stats;
    // Opening: the played move first of three, then third of five (60 clamps to 50, -100 to -50).
    EXPECT_FALSE(stats.AddPosition(Stats::PHASE_OPENING, std::vector<int>{30, 10, -4}, 0));
    EXPECT_FALSE(stats.AddPosition(Stats::PHASE_OPENING, std::vector<int>{60, 40, 20, 0, -100}, 2));
    // Endgame: 25 moves, only the first 20 make the top average; the played move is first.
    std::vector<int> endgame(25, 10);
    std::fill(endgame.begin() + 20, endgame.end(), -30);
    EXPECT_FALSE(stats.AddPosition(Stats::PHASE_ENDGAME, endgame, 0));

    std::string expected = "順位\t序盤\t中盤\t終盤\r\n"
                           "  1  50.0%    0.0%   100.0%\r\n" +
                           EmptyRow(2) + "  3  50.0%    0.0%    0.0%\r\n";
    for (int r = 4; r <= 81; r++)
        expected += EmptyRow(r);
    // The middle game has no positions: no average can be given for it.
    expected += "平均順位    2.000          -      1.000\r\n"
                "評価平均    12.00          -       2.00\r\n"
                "上位平均    12.00          -      10.00\r\n"
                "最善手平均  25.00          -      10.00\r\n"
                "総合評価   135.60          -     135.00\r\n"
                "処理時間 : 3.5秒\r\n";
    EXPECT_EQ(Joined(stats.SummaryLines(3.5)), expected);
}

namespace {

const char* const kDate = "2024/01/02(火) 03:04:05";

class MoveOrderTest : public ::testing::Test {
protected:
    // The engine state for the progress weights that give the phases.
    static void SetUpTestSuite()
    {
        s_pObjects = std::make_unique<CProgramObjects>(CProgramObjectsOptions::EngineStateOnly());
    }
    static void TearDownTestSuite() { s_pObjects.reset(); }

    CSSTAnalysisOptions Options(const std::string& date = kDate)
    {
        CSSTAnalysisOptions options;
        options.strInputFolder = m_Dir.Path("SSTAnalysis");
        options.strReportPath = m_Dir.Path(SST_ANALYSIS_REPORT);
        options.fnDateTime = [date] { return date; };
        // The run reads the clock at its start and at its end.
        options.fnClock = [n = 0]() mutable { return n++ == 0 ? 100.0 : 102.5; };
        return options;
    }
    void WriteRecord(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(m_Dir.Path("SSTAnalysis"));
        m_Dir.Write("SSTAnalysis/" + name, text);
    }
    // The report as UTF-8 text.
    std::string Report(const std::string& name = SST_ANALYSIS_REPORT) const
    {
        std::string text;
        EXPECT_TRUE(Cp932ToUtf8(m_Dir.Read(name), text)) << name;
        return text;
    }

    static std::unique_ptr<CProgramObjects> s_pObjects;
    CTempDir m_Dir;
    CLogCapture m_Log;
};

std::unique_ptr<CProgramObjects> MoveOrderTest::s_pObjects;

// A missed position as the report gives it.
struct CMissed {
    std::string strBoard;
    std::string strMove;
    int nPlace;
    int nScore;
};

// A game from the even start where each move stands first in the analysis' ordering or, with bAlternate,
// the second player's moves stand last; closed by a resignation. The positions whose played move is scored
// below -20 go into pMissed.
CRecordData OrderedGame(int nMoves, bool bAlternate, std::vector<CMissed>* pMissed = nullptr)
{
    CRecordData record;
    record.Reset();
    CBoard board = record.m_StartBoard;
    CSST storage[SST_LIST_MAX];
    for (int n = 0; n < nMoves; n++) {
        CSSTBase list(storage, SST_LIST_MAX);
        board.CalcProgress(0);
        GenOrderedMoves(board, list);
        const int nPlace = bAlternate && n % 2 == 1 ? list.m_nSize - 1 : 0;
        const CSST move = list[nPlace];
        if (pMissed != nullptr && move.m_nScore < -20) {
            std::string text;
            move.GetString(text);
            pMissed->push_back({board.GetBODString(0, 0), text, nPlace, move.m_nScore});
        }
        record.m_Moves.push_back(move);
        CBoardUndo undo;
        board.SaveUndo(undo);
        board.Move(move, undo);
    }
    CSST resign;
    MakeSpecialEntry(resign, board.m_nSide & 1, SST_RESIGN);
    record.m_Moves.push_back(resign);
    return record;
}

}  // namespace

TEST_F(MoveOrderTest, EmptyFolderGivesTheReportWithoutAverages)
{
    std::filesystem::create_directories(m_Dir.Path("SSTAnalysis"));
    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run();
    EXPECT_TRUE(tally.m_bReportOpened);
    EXPECT_EQ(tally.m_nFiles, 0);

    std::string expected = std::string(kDate) + "\r\n対象ファイル数：0\r\n\r\n順位\t序盤\t中盤\t終盤\r\n";
    for (int r = 1; r <= 81; r++)
        expected += EmptyRow(r);
    for (const char* szLabel : {"平均順位   ", "評価平均   ", "上位平均   ", "最善手平均 ", "総合評価   "})
        expected += std::string(szLabel) + "     -          -          -\r\n";
    expected += "処理時間 : 2.5秒\r\n";
    std::string bytes;
    ASSERT_TRUE(Utf8ToCp932(expected, bytes));
    EXPECT_EQ(m_Dir.Read(SST_ANALYSIS_REPORT), bytes);

    // The log has everything but the date line.
    const std::string log = m_Log.Text();
    EXPECT_EQ(log.find(kDate), std::string::npos);
    for (const char* szLine : {"指し手解析を開始します", "対象ファイル数：0", "指し手解析が終了しました",
                               "最善手平均      -", "処理時間 : 2.5秒"})
        EXPECT_NE(log.find(szLine), std::string::npos) << szLine;
}

TEST_F(MoveOrderTest, PlayedMovesFirstInTheOrderingFillPlaceOne)
{
    const CRecordData game = OrderedGame(12, false);
    WriteRecord("game.kif", KifText(game));  // a lower-case extension
    std::string ki2;
    WriteKI2(ki2, game, 0);
    WriteRecord("game.KI2", ki2);

    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run();
    EXPECT_EQ(tally.m_nFiles, 2);
    EXPECT_EQ(tally.m_nFilesDone, 2);
    EXPECT_EQ(tally.m_nMissed, 0);

    // Twelve positions from each file, in every phase (the first moves capture early), all at place 1;
    // the resignation's position counts too (in the middle game here): not in its list of more than 81
    // moves, it counts in row 81.
    int nPositions = 0;
    int nFirst = 0;
    for (int nPhase = 0; nPhase < CMoveOrderStats::PHASE_NUM; nPhase++) {
        const CMoveOrderPhase& phase = analysis.Stats().Phase(nPhase);
        ASSERT_GT(phase.m_nPositions, 0) << nPhase;
        nPositions += static_cast<int>(phase.m_nPositions);
        nFirst += static_cast<int>(phase.m_nPlace[0]);
    }
    EXPECT_EQ(nFirst, 24);
    EXPECT_EQ(nPositions, 26);
    EXPECT_EQ(analysis.Stats().Phase(CMoveOrderStats::PHASE_MIDDLE).m_nPlace[80], 2);
    const std::string report = Report();
    EXPECT_EQ(report.find(std::string(kDate) + "\r\n対象ファイル数：2\r\n\r\n順位\t序盤\t中盤\t終盤\r\n"
                                               "  1  100.0%   66.7%   100.0%\r\n  2   0.0%    0.0%    0.0%\r\n"),
              0u)
        << report;
    EXPECT_NE(report.find("\r\n 81   0.0%   33.3%    0.0%\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n平均順位    1.000     27.667      1.000\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("NO."), std::string::npos);
}

TEST_F(MoveOrderTest, BadlyScoredPlayedMovesAreWrittenAsMissedPositions)
{
    std::vector<CMissed> missed;
    WriteRecord("worst.KIF", KifText(OrderedGame(12, true, &missed)));
    ASSERT_GE(missed.size(), 2u) << "the fixture needs played moves scored below -20";

    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run();
    EXPECT_EQ(tally.m_nMissed, static_cast<int>(missed.size()));
    std::string entries;
    for (std::size_t i = 0; i < missed.size(); i++) {
        const CMissed& m = missed[i];
        entries += m.strBoard + "\r\nNO." + std::to_string(i + 1) + "\r\n最善手：" + m.strMove + "\r\n順位：" +
                   std::to_string(m.nPlace) + "\r\nスコア：" + std::to_string(m.nScore) +
                   "\r\n---------------------------------------------\r\n\r\n";
    }
    const std::string head = std::string(kDate) + "\r\n対象ファイル数：1\r\n\r\n";
    const std::string report = Report();
    EXPECT_EQ(report.substr(0, head.size() + entries.size()), head + entries);
    EXPECT_EQ(report.find("順位\t序盤\t中盤\t終盤\r\n"), head.size() + entries.size());
    // The positions stay out of the log.
    EXPECT_EQ(m_Log.Text().find("NO.1"), std::string::npos);
}

TEST_F(MoveOrderTest, RefusedFilesAddNothing)
{
    const std::string good = KifText(OrderedGame(4, false));
    struct Case {
        const char* szName;
        const char* szText;
        const char* szLine;  // the reason logged before the failure line
    } const cases[] = {
        {"a.KIX", "手合割：平手\n", "      ... 不明な拡張子:[KIX]\r\n"},
        {"b.KIF", "手合割：平手\n手数----指手---------消費時間--\n   1 ７五歩(77)\n",
         "      ... 読み込みに失敗しました。棋譜ファイル内容に問題があります。\r\n"},
        {"c.KI2", "\xff\xfe\x80", "      ... 読み込みに失敗しました。棋譜ファイル内容に問題があります。\r\n"},
    };
    for (const Case& c : cases)
        WriteRecord(c.szName, c.szText);
    WriteRecord("d.KIF", good);
    WriteRecord("notes.txt", "not a record");

    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run();
    EXPECT_EQ(tally.m_nFiles, 4);
    EXPECT_EQ(tally.m_nFilesFailed, 3);
    EXPECT_EQ(tally.m_nFilesDone, 1);
    // The four moves and the resignation of the one good file.
    EXPECT_EQ(analysis.Stats().Phase(CMoveOrderStats::PHASE_OPENING).m_nPositions, 5);
    const std::string log = m_Log.Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Between the file's progress line and its failure line.
        const std::size_t nAt = log.find(std::string("/   4  ") + c.szName + "\r\n");
        ASSERT_NE(nAt, std::string::npos) << log;
        const std::size_t nFailed = log.find("      ... 読み込み失敗\r\n", nAt);
        ASSERT_NE(nFailed, std::string::npos);
        const std::size_t nReason = log.find(c.szLine, nAt);
        EXPECT_LT(nReason, nFailed) << log.substr(nAt, 300);
    }
    EXPECT_EQ(m_Log.Count("      ... 読み込み失敗\r\n"), 3);
}

TEST_F(MoveOrderTest, StopKeepsWhatWasDoneAndWritesTheSummary)
{
    const std::string good = KifText(OrderedGame(3, false));
    WriteRecord("a.KIF", good);
    WriteRecord("b.KIF", good);
    std::atomic<bool> bStop{false};
    std::vector<std::string> progress;
    CToolRun run;
    run.pStop = &bStop;
    run.fnProgress = [&](int nDone, int nTotal, const std::string& text) {
        progress.push_back(std::to_string(nDone) + "/" + std::to_string(nTotal) + " " + text);
        bStop = true;
    };
    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run(run);
    EXPECT_EQ(progress, std::vector<std::string>{"1/2 a.KIF"});
    EXPECT_EQ(tally.m_nFilesDone, 1);
    EXPECT_EQ(analysis.Stats().Phase(CMoveOrderStats::PHASE_OPENING).m_nPositions, 4);  // with the resignation
    EXPECT_NE(Report().find("処理時間 : 2.5秒\r\n"), std::string::npos);
}

TEST_F(MoveOrderTest, SixRunsKeepTheFiveEarlierReports)
{
    std::filesystem::create_directories(m_Dir.Path("SSTAnalysis"));
    for (int n = 1; n <= 6; n++) {
        CSSTAnalysis analysis(Options("run " + std::to_string(n)));
        ASSERT_TRUE(analysis.Run().m_bReportOpened);
    }
    const struct {
        const char* szName;
        const char* szDate;
    } kept[] = {
        {"読みもれ局面.txt", "run 6"},   {"読みもれ局面00.txt", "run 5"}, {"読みもれ局面01.txt", "run 4"},
        {"読みもれ局面02.txt", "run 3"}, {"読みもれ局面03.txt", "run 2"}, {"読みもれ局面04.txt", "run 1"},
    };
    for (const auto& k : kept)
        EXPECT_EQ(Report(k.szName).rfind(std::string(k.szDate) + "\r\n", 0), 0u) << k.szName;
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("読みもれ局面05.txt")));
}

TEST_F(MoveOrderTest, UnwritableReportEndsTheRunBeforeAnalysing)
{
    WriteRecord("a.KIF", KifText(OrderedGame(2, false)));
    CSSTAnalysisOptions options = Options();
    options.strReportPath = m_Dir.Path("no_such_folder/" + std::string(SST_ANALYSIS_REPORT));
    CSSTAnalysis analysis(options);
    const CSSTAnalysisTally tally = analysis.Run();
    EXPECT_FALSE(tally.m_bReportOpened);
    EXPECT_EQ(tally.m_nFilesDone, 0);
    EXPECT_TRUE(m_Log.Contains("      ... 出力ファイルが開けません\r\n"));
    EXPECT_FALSE(m_Log.Contains("指し手解析を開始します"));
}

// Only regular files are rotated: anything else in the place of the report or of an earlier report stops
// the run before it analyses, and nothing is renamed or written.
TEST_F(MoveOrderTest, AReportPlaceThatIsNoRegularFileIsRefused)
{
    WriteRecord("a.KIF", KifText(OrderedGame(2, false)));
    const std::string report = m_Dir.Path(SST_ANALYSIS_REPORT);
    const std::string old0 = SSTAnalysisOldReport(report, 0);
    const struct {
        const char* szName;
        std::function<void()> fnSetUp;
        std::string strBlocked;  // the name the refusal gives
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(report); }, report},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", report); }, report},
        {"a link to a file", [&] { std::filesystem::create_symlink(m_Dir.Write("elsewhere.txt", "x"), report); },
         report},
        {"a folder as report 00", [&] {
             m_Dir.Write(SST_ANALYSIS_REPORT, "earlier\r\n");
             std::filesystem::create_directory(old0);
         }, old0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path("")))
            if (entry.path().filename() != "SSTAnalysis")
                std::filesystem::remove_all(entry.path());
        c.fnSetUp();
        std::vector<std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path("")))
            before.push_back(entry.path().filename().string());
        CSSTAnalysis analysis(Options());
        const CSSTAnalysisTally tally = analysis.Run();
        EXPECT_FALSE(tally.m_bReportOpened);
        EXPECT_FALSE(tally.m_bReportWritten);
        EXPECT_EQ(tally.m_strError, c.strBlocked + ": not a regular file");
        EXPECT_EQ(tally.m_nFilesDone, 0);
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path("")))
            after.push_back(entry.path().filename().string());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(std::filesystem::exists("/dev/null"));
    }
}

// A report that cannot be written whole (here: its place refuses the new file at the end) rotates nothing.
TEST_F(MoveOrderTest, AReportThatCannotBeWrittenKeepsTheEarlierOnes)
{
    WriteRecord("a.KIF", KifText(OrderedGame(2, false)));
    m_Dir.Write(SST_ANALYSIS_REPORT, "earlier\r\n");
    CToolRun run;
    // While the analysis runs, the folder becomes one the report cannot be renamed into.
    run.fnProgress = [this](int, int, const std::string&) {
        std::filesystem::permissions(m_Dir.Path(""), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    };
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run(run);
    std::filesystem::permissions(m_Dir.Path(""), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(tally.m_bReportOpened);
    EXPECT_FALSE(tally.m_bReportWritten);
    EXPECT_EQ(m_Dir.Read(SST_ANALYSIS_REPORT), "earlier\r\n");
    EXPECT_FALSE(std::filesystem::exists(SSTAnalysisOldReport(m_Dir.Path(SST_ANALYSIS_REPORT), 0)));
}


namespace {

// The names of a folder and what each file holds.
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(folder)";
    }
    return files;
}

}  // namespace

// The earlier reports move aside together with the new report's commit: when the new report cannot take
// its place (here its complete temporary file is gone before the rename), every earlier report is back
// under its own name, the oldest one not deleted.
TEST_F(MoveOrderTest, AReportThatCannotTakeItsPlaceMovesTheEarlierOnesBack)
{
    WriteRecord("a.KIF", KifText(OrderedGame(2, false)));
    const std::string report = m_Dir.Path(SST_ANALYSIS_REPORT);
    m_Dir.Write(SST_ANALYSIS_REPORT, "earlier\r\n");
    for (int n = 0; n < 5; n++)
        m_Dir.Write(std::filesystem::path(SSTAnalysisOldReport(report, n)).filename().string(),
                    "earlier " + std::to_string(n) + "\r\n");
    std::map<std::string, std::string> before = FolderFiles(m_Dir.Path(""));
    CToolRun run;
    run.fnProgress = [this](int, int, const std::string&) {
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path("")))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                std::filesystem::remove(entry.path());
    };
    CSSTAnalysis analysis(Options());
    const CSSTAnalysisTally tally = analysis.Run(run);
    EXPECT_TRUE(tally.m_bReportOpened);
    EXPECT_FALSE(tally.m_bReportWritten);
    EXPECT_EQ(tally.m_strError, report + ": " + std::strerror(ENOENT));
    EXPECT_EQ(tally.m_strNotRestored, "");
    EXPECT_EQ(FolderFiles(m_Dir.Path("")), before);
}

// The report and its earlier copies are never one of the records the run reads: a report named as a
// record (or whose rotation would move one) is refused before anything is analysed or moved.
TEST_F(MoveOrderTest, TheReportNeverReplacesARecordItReads)
{
    const std::string game = KifText(OrderedGame(2, false));
    WriteRecord("game.kif", game);
    WriteRecord("r02.kif", game);
    const std::string folder = m_Dir.Path("SSTAnalysis");
    std::filesystem::create_hard_link(folder + "/game.kif", m_Dir.Path("linked.kif"));
    const struct {
        std::string strReport;
        std::string strName;   // the name the refusal gives
        std::string strInput;  // the record it is
    } cases[] = {
        {folder + "/game.kif", folder + "/game.kif", folder + "/game.kif"},
        {folder + "/r.kif", folder + "/r02.kif", folder + "/r02.kif"},
        {m_Dir.Path("linked.kif"), m_Dir.Path("linked.kif"), folder + "/game.kif"},
    };
    const std::map<std::string, std::string> before = FolderFiles(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strReport);
        CSSTAnalysisOptions options = Options();
        options.strReportPath = c.strReport;
        CSSTAnalysis analysis(options);
        const CSSTAnalysisTally tally = analysis.Run();
        EXPECT_FALSE(tally.m_bReportOpened);
        EXPECT_EQ(tally.m_strError, c.strName + ": is the record " + c.strInput + ", which the analysis reads");
        EXPECT_EQ(tally.m_nFilesDone, 0);
        EXPECT_EQ(FolderFiles(folder), before);
    }
}
