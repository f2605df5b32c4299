// Kifu analysis: the engine searches every position of a game record from the start (or from a given
// position) up to the last real move, compares the move played with its best move and writes the result
// as '#' lines into that move's comment: the played move's value and line, the marks of a bad, dubious or
// good move, the recommended move when it differs, the book text of a book position. A second analysis
// replaces its own '#' lines and keeps the person's. At the end of the record the benchmark runs and a
// header line naming the version, the level, the threads and the benchmark score closes the last comment.
// The analysis works on a copy of the record; each analysed move is handed to the caller as a step
// (comment, record-list suffix, graph point), so the program applies it to its document on its own thread.
#pragma once
#include <functional>
#include <string>

#include "records/record_data.h"
#include "search/search_request.h"
#include "tools/tool_search.h"

inline constexpr int KIFU_ANALYSIS_DEFAULT_LEVEL = 37;

struct CKifuAnalysisSettings {
    int m_nLevel = KIFU_ANALYSIS_DEFAULT_LEVEL;  // 1..40
    int m_nThreads = 1;                          // the configured search threads, named in the header
};

// What one analysed move changes: move n's comment, its record-list line and a point of the graph.
struct CKifuAnalysisStep {
    int m_nMove = 0;               // n: the move's number, its comment's index and its record-list line
    std::string m_strComment;      // the new comment of move n
    bool m_bLineChanged = false;   // record-list line n is rebuilt with m_strListSuffix
    std::string m_strListSuffix;   // " %6d" of the played move's value and the marks, or the book mark
    int m_nGraphMove = 0;          // the graph's point: the position's ply + 1
    int m_nGraphValue = 0;         //   and the best move's value
};

struct CKifuAnalysisHooks {
    // After each analysed move, in the analysing thread.
    std::function<void(const CKifuAnalysisStep&)> m_fnStep;
    // The benchmark score of the header (the program and tavrine-cli: RunBenchmark); empty: -1.
    std::function<int()> m_fnBenchmark;
};

enum EKifuAnalysisEnd {
    KIFU_ANALYSIS_DONE = 0,           // the record's last real move was analysed; the header is written
    KIFU_ANALYSIS_STOPPED = 1,        // stopped; the moves analysed before keep their comments
    KIFU_ANALYSIS_NO_RECORD = 2,      // the record holds no entry: nothing done
    KIFU_ANALYSIS_LAST_POSITION = 3,  // nothing to analyse from the given position: nothing done
};

struct CKifuAnalysisOutcome {
    int m_nEnd = KIFU_ANALYSIS_NO_RECORD;
    int m_nAnalysed = 0;        // moves whose comments were written
    int m_nLastPosition = 0;    // the position the analysis reached (the cursor after it)
    int m_nBenchmark = -1;      // the header's score (done only)
    std::string m_strHeader;    // the header line (done only); appended to comment m_nLastPosition
};

// The texts of the two refusals, as message boxes show them.
inline constexpr const char* KIFU_ANALYSIS_NO_RECORD_TEXT = "棋譜が読み込まれていません";
inline constexpr const char* KIFU_ANALYSIS_LAST_POSITION_TEXT = "最終局面です。解析対象がありません。";
inline constexpr const char* KIFU_ANALYSIS_DONE_TEXT = "棋譜解析が終了しました";

class CKifuAnalysis {
public:
    // The caller stops a run by raising the stop flag of run and calling search.Stop(); the move under
    // analysis then gets no comment.
    CKifuAnalysis(IToolSearch& search, const CKifuAnalysisSettings& settings, const CKifuAnalysisHooks& hooks = {},
                  const CToolRun& run = {});

    // Analyses record from position nFrom (0: the start) and writes the comments into
    // record.m_strComment. Special entries (resignation and the like) are never searched: the analysis
    // ends before the first one.
    CKifuAnalysisOutcome Run(CRecordData& record, int nFrom);

private:
    CSearchRequest MakeRequest(const CRecordData& record, const CBoard& board, int nIndex) const;

    IToolSearch& m_Search;
    CKifuAnalysisSettings m_Settings;
    CKifuAnalysisHooks m_Hooks;
    CToolRun m_Run;
};

// Two moves are the same move for the analysis when source, destination, promotion, piece kind, owner
// and status agree (the piece index is not compared).
bool IsSameAnalysisMove(const CSST& a, const CSST& b);

// The marks of a played move: loss is how much worse than the best move it is for the side that played
// it, progress the position's progress. Bad above 600 + margin, else dubious above 300 + margin (margin:
// progress * 1.2, at most 400), strictly; good when it is the best move and the search judged it good.
struct CKifuAnalysisMarks {
    std::string m_strText;  // "悪手 " / "疑問 ", then "好手 "
    std::string m_strList;  // " 悪" / " 疑", then " 好"
};
CKifuAnalysisMarks KifuAnalysisMarks(int nLoss, int nProgress, bool bSameAsBest, bool bGoodMove);

// The step of one analysed move n from the search's result on board (the position before the move),
// the played move, the position's progress and move n's old comment.
CKifuAnalysisStep ComposeKifuAnalysisStep(const CSearchResult& result, const CBoard& board, const CSST& played,
                                          int nProgress, int nMove, const std::string& oldComment);

// The header line of an analysed record.
std::string KifuAnalysisHeader(int nLevel, int nThreads, int nBenchmark);

// A record-list line rebuilt with a suffix: the move number, the move and its times (the first 28
// columns, never cut inside a character), then the suffix.
std::string KifuListLineWithSuffix(const std::string& line, const std::string& suffix);
