// The study and debug searches of the view and the engine data they show or maintain: what each search
// command asks of the engine, the book moves of the position, and the hash tables cleared in their order.
// The game flow starts the searches and shows the search tree's nodes (CGameFlow, analysis.cpp).
#pragma once
#include <array>
#include <string>

class CBoard;
class CBook;
class CCache;
struct CSearchResult;
class CEngineData;
class CTavrineDoc;

// The search commands of the study and debug menus.
enum EAnalysisCommand {
    ANALYSIS_NEXT_MOVE,      // "次の一手回答"
    ANALYSIS_TSUME,          // "詰め将棋回答"
    ANALYSIS_TSUME_DEFENCE,  // "詰め受け"
    ANALYSIS_NORMAL,         // "通常探索"
    ANALYSIS_LEVEL,          // "Lv1" .. "Lv20" and any fixed level
};

// What a search command asks: the search kind and the document's analysis level and time.
struct SAnalysisSettings {
    int nKind;
    int nLevel;
    double dSeconds;
};

// The setting ANALYSIS TIME in seconds (10 without the settings).
double AnalysisTimeSetting();
// nLevel is read by ANALYSIS_LEVEL only. The problem answers search for the ANALYSIS TIME; the normal
// search runs with no time-out, the levels take their time from the level.
SAnalysisSettings GetAnalysisSettings(EAnalysisCommand command, int nLevel = 0);

// The answer of a finished analysis search as the person sees it: the lines of the output window and the
// text of the status bar. The problem answers name the mate (its length and line), "詰みなし" when the
// search proved there is none, and say so when it could not decide; the other searches name the move
// with its evaluation word and score, and the line read.
struct SAnalysisAnswer {
    std::string strLog;
    std::string strStatus;
};
SAnalysisAnswer AnalysisAnswer(int nKind, const CSearchResult& result, const CBoard& board);
// "<move> [互角(35)]": the move's text, the evaluation word from the mover's side (nSide), and the score
// as the search gives it (the first player's point of view).
std::string MoveAndEvaluationText(const std::string& move, int nScore, int nSide);

// "定跡表示": the book of the record's start position (the even-game book for a position that is none of
// the set-ups) lists its moves of the position on the board in the log, with the time taken.
// pBooks: CBook::BOOK_NUM books.
void ShowBookMoves(const CTavrineDoc& doc, const CBook* pBooks);

// The engine's five hash tables in the order they are cleared: normal search with the first player to
// move, with the second player to move, mate attack, mate defence, repetition.
std::array<CCache*, 5> HashTablesInClearOrder(CEngineData& engine);
// Every table zeroed; a table without cells is skipped with its log line. No search may run.
void ClearHashTables(const std::array<CCache*, 5>& tables);
