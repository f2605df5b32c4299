// The move-ordering analysis: for every position of the game records in a folder, where the move-ordering
// score puts the move that was played. The statistics by phase and the positions whose played move was
// scored badly go to a report; everything but those positions also goes to the shared log. It needs the
// board and ordering code only, no search.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "board/sst.h"
#include "platform/file_io.h"
#include "tools/move_order_stats.h"
#include "tools/tool_search.h"

class CBoard;

// Where the run reads and writes, and what it takes from outside (tests inject the date and the clock).
struct CSSTAnalysisOptions {
    std::string strInputFolder;  // the records: every "*.KI?" file of it
    std::string strReportPath;   // the report; earlier ones are kept beside it as <name>00..04<ext>
    std::function<std::string()> fnDateTime;  // the date line; GetDateTimeText when empty
    std::function<double()> fnClock;          // seconds on a steady clock; the program's stopwatch when empty
};

// What a run did.
struct CSSTAnalysisTally {
    bool m_bReportOpened = false;   // the report's place was usable: the analysis ran
    bool m_bReportWritten = false;  // the report was written whole and the earlier ones rotated
    std::string m_strError;         // why the report was not opened or written
    // Not written, and an earlier report already moved could not be put back: which, and where it is.
    std::string m_strNotRestored;
    int m_nFiles = 0;
    int m_nFilesDone = 0;    // analysed (the rest failed or were left by a stop)
    int m_nFilesFailed = 0;
    int m_nMissed = 0;       // missed positions written to the report
};

// The report beside the working directory's name, and the name of an earlier run's report n (0 newest).
constexpr const char* SST_ANALYSIS_REPORT = "読みもれ局面.txt";
constexpr const char* SST_ANALYSIS_FOLDER = "SSTAnalysis";
std::string SSTAnalysisOldReport(const std::string& reportPath, int n);
// Keeps the last five reports as steps of the change set that also puts the new report in place: 04
// deleted, 03 to 04, ..., 00 to 01, the report to 00. Missing ones skipped. False at the step that failed.
bool RotateSSTAnalysisReports(const std::string& reportPath, CFileChangeSet& changes);
// Empty when the report and its earlier copies may be rotated and written: each name is free or a regular
// file, and none is one of the record files the run reads (inputs). Otherwise the name and why not.
std::string SSTAnalysisReportProblem(const std::string& reportPath, const std::vector<std::string>& inputs = {});

// The moves of the side to move as the analysis orders them: every move (in check only those that leave
// the king safe), scored by the move ordering without previous moves or formations, the best first (of
// equal scores the first found, taken by selection). The list must hold SST_LIST_MAX moves.
void GenOrderedMoves(CBoard& board, CSSTBase& list);
// Highest score first: from each place on, the first of the remaining moves with the highest score is
// swapped into it.
void SelectionOrder(CSSTBase& list);

class CSSTAnalysis {
public:
    explicit CSSTAnalysis(CSSTAnalysisOptions options);
    ~CSSTAnalysis();
    CSSTAnalysis(const CSSTAnalysis&) = delete;
    CSSTAnalysis& operator=(const CSSTAnalysis&) = delete;

    // The whole run: report, every file (until a stop), summary, then rotation and the new report in
    // place. The report is written beside its place first, so a place that cannot take it is known before
    // any file is analysed, and a report that cannot be written whole rotates nothing. Progress after each
    // file's log line (the program repaints its log there).
    CSSTAnalysisTally Run(const CToolRun& run = {});
    // One record file, KIF or KI2 by its extension. 1 on success, 0 (logged) when it cannot be read.
    int AnalyzeFile(const std::string& path);
    // Every move of a game from its start position. 1.
    int AnalyzeGame(const CBoard& start, const std::vector<CSST>& moves);

    const CMoveOrderStats& Stats() const { return m_Stats; }

private:
    void AnalyzePosition(CBoard& board, const CSST& played);
    void WriteMissed(const CBoard& board, const CSST& played, int nPlace);
    void Write(const std::string& text);
    double Now() const;

    CSSTAnalysisOptions m_Options;
    CMoveOrderStats m_Stats;
    CReplacementFile m_Report;
    int m_nMissed = 0;
    std::vector<CSST> m_List;      // the ordered moves of the position
    std::vector<int> m_nScores;    // their ordering scores
};
