// The performance measuring: the engine solves the test positions of a pattern file one search at a
// time, the solved ones are counted, and one result line per file is appended to its result file so
// that engine versions and levels can be compared. A run over all files (Analysis00 to Analysis12 of a
// folder) ends with a summary line in "AnalysisResult.txt". Both files are CP932 text with CR LF; the
// log goes to the shared log, progress and the caller's stop through CToolRun.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "search/search.h"
#include "tools/measure_pattern.h"
#include "tools/tool_search.h"

struct CMeasureDate {
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
};

struct CMeasureSettings {
    int m_nLevel = LEVEL_BASE;   // 1..40, or LEVEL_BASE
    int m_nTestCount = 150;      // the most patterns searched in one file
    std::string m_strComment;    // ends every result line
};

// What the caller lets the measuring do besides logging. Every hook may be left empty.
struct CMeasureHooks {
    std::function<double()> m_fnSeconds;                   // a steady clock in seconds; empty: the system's
    std::function<CMeasureDate()> m_fnToday;               // the local date; empty: the system's
    std::function<void(const std::string&)> m_fnMessage;   // a message the user confirms (OK)
    std::function<bool(const std::string&)> m_fnAskRetry;  // a Yes/No question; empty: No
    std::function<void()> m_fnBeforeSearch;                // before each search (the program: ClearMeasureTables)
    std::function<void(const std::string&)> m_fnFileStart; // a file's measuring starts (its name, as "Analysis00")
};

// One file. Only patterns searched to their end are counted: a search that was stopped is not.
struct CMeasureFileTally {
    int m_nPatterns = 0;
    int m_nCorrect = 0;
    double m_dSeconds = 0;
    bool m_bMeasured = false;  // the file was read and held a pattern
    bool m_bStopped = false;
    bool m_bWritten = false;   // its result line was appended
};

// A run: the files measured so far, added up.
struct CMeasureTotals {
    unsigned m_nPatterns = 0;
    unsigned m_nCorrect = 0;
    double m_dSeconds = 0;
    int m_nFiles = 0;
    bool m_bSummaryWritten = false;
    std::vector<std::string> m_Appended;     // the files a line was appended to, in order
    std::vector<std::string> m_NotAppended;  // the files whose line could not be written
};

class CMeasure {
public:
    static constexpr int FILE_COUNT = 13;  // Analysis00 .. Analysis12

    // The caller stops a run by raising the stop flag of run and calling search.Stop(); the file being
    // measured then gets its result line with the patterns done so far.
    CMeasure(IToolSearch& search, const CMeasureSettings& settings, const CMeasureHooks& hooks = {},
             const CToolRun& run = {});

    // Measures one pattern file and appends its result line (when at least one pattern was searched)
    // to resultPath; "計測終了" when the file ran to its end. strName is the file name the log shows,
    // as "Analysis00".
    CMeasureFileTally MeasureFile(const std::string& strName, const std::string& patternPath,
                                  const std::string& resultPath);
    // The files "AnalysisNN_pat.txt" of the folder in order, each result line beside them in
    // "AnalysisNN_rst.txt", then the summary line in "AnalysisResult.txt". The run ends, without a
    // summary, at a file that cannot be measured or at a stop; "計測終了" once the summary is written.
    const CMeasureTotals& MeasureAll(const std::string& folder);
    // Before a run over all files that must write all or nothing: every pattern file reads and holds a
    // pattern, every result file and the summary file can take a line. False, with the message of the
    // first that fails, otherwise; nothing is searched or written.
    bool CheckAll(const std::string& folder);
    const CMeasureTotals& Totals() const { return m_Totals; }

private:
    CMeasureFileTally MeasureOneFile(const std::string& strName, const std::string& patternPath,
                                     const std::string& resultPath);
    bool ReadPatternText(const std::string& patternPath, std::string& text);
    bool CheckFiles(const std::string& patternPath, const std::string& resultPath);
    bool ReadPattern(CMeasurePatternReader& reader, CMeasurePattern& pattern);
    CSearchRequest MakeRequest(const CMeasurePattern& pattern) const;
    std::string MeasureItem(const CMeasurePattern& pattern, const CSearchResult& result, double dSeconds,
                            bool& bSolved) const;
    bool AppendLine(const std::string& path, const std::string& line);
    void Message(const std::string& text) const;
    double Seconds() const;
    CMeasureDate Today() const;

    IToolSearch& m_Search;
    CMeasureSettings m_Settings;
    CMeasureHooks m_Hooks;
    CToolRun m_Run;
    CMeasureTotals m_Totals;
};

// The head of a result or summary line: version, level and date.
std::string MeasureHeader(int nLevel, const CMeasureDate& date);
// " m:ss.s": whole minutes and the seconds left, to a tenth.
std::string MeasureTimeText(double dSeconds);
// The program's tables a measured search starts without: the two normal hash tables and the
// evaluation cache of the engine state, when there is one.
void ClearMeasureTables();
