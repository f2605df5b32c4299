/*
 * Turns a search result into the comment, record-list suffix and graph point of one analysed move,
 * and runs the analysis over a record. CKifuAnalysis::Run replays the record to the start
 * position, then, for each real move, asks the search service about the position before it and
 * composes a step with ComposeKifuAnalysisStep. It writes the step's comment back into the record
 * and hands the step to the hook before playing the move. Comment index n belongs to move n, that
 * is, index i + 1 for move i.
 */
#include "tools/kifu_analysis.h"

#include <algorithm>
#include <cstdio>

#include "opening/strategy.h"
#include "platform/textwidth.h"
#include "records/record_version.h"
#include "shared/info_window.h"
#include "shared/utility.h"
#include "tools/measure.h"

namespace {

constexpr COLORREF kNoteColour = 0x800000;
constexpr int kListMoveWidth = 28;  // the move number, the move and its times

// The status test makes special entries count as non-moves, so Run ends the analysis before the
// first one.
bool IsRealMove(const CSST& sst) { return sst.IsMove() && sst.m_nStatus == SST_MOVE; }

// The moves are copied into a local buffer that CSSTBase wraps, and the size is set to the full
// buffer so every move is written, read from board.
std::string Ki2Line(const std::vector<CSST>& moves, const CBoard& board)
{
    std::vector<CSST> store = moves;
    CSSTBase list(store.data(), static_cast<int>(store.size()));
    list.m_nSize = list.m_nMaxSize;
    std::string text;
    list.GetKI2String(text, board);
    return text;
}

std::string Bracketed(const char* szHead, int nValue)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s[%d] ", szHead, nValue);
    return text;
}

// The value is right-aligned in six columns after a space: -35 gives "    -35".
std::string ValueSuffix(int nValue)
{
    char text[24];
    std::snprintf(text, sizeof(text), " %6d", nValue);
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The person's part of an old comment: its lines that do not begin with '#', ended by one line break.
std::string OwnLines(const std::string& oldComment)
{
    std::string text = RemoveCommentLines(oldComment);
    // An empty remainder returns at once, so a comment without the person's lines adds no lone
    // line break.
    if (text.empty())
        return text;
    while (!text.empty() && IsBlank(text.back()))
        text.pop_back();
    return text + "\r\n";
}

}  // namespace

bool IsSameAnalysisMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcPos == b.m_nSrcPos && a.m_nAfterPos == b.m_nAfterPos && a.m_bAfterNari == b.m_bAfterNari &&
           a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nStatus == b.m_nStatus;
}

CKifuAnalysisMarks KifuAnalysisMarks(int nLoss, int nProgress, bool bSameAsBest, bool bGoodMove)
{
    // Example: progress 200 gives a margin of 240, so a loss of 700 is above 540 but not 840 and
    // marks dubious. From progress 334 on, the margin stays at 400.
    const int nMargin = std::min(static_cast<int>(nProgress * 1.2), 400);
    CKifuAnalysisMarks marks;
    if (nLoss > 600 + nMargin) {
        marks.m_strText = "悪手 ";
        marks.m_strList = " 悪";
    } else if (nLoss > 300 + nMargin) {
        marks.m_strText = "疑問 ";
        marks.m_strList = " 疑";
    }
    // The good mark is appended, so it can follow a bad or dubious mark.
    if (bSameAsBest && bGoodMove) {
        marks.m_strText += "好手 ";
        marks.m_strList += " 好";
    }
    return marks;
}

CKifuAnalysisStep ComposeKifuAnalysisStep(const CSearchResult& result, const CBoard& board, const CSST& played,
                                          int nProgress, int nMove, const std::string& oldComment)
{
    CKifuAnalysisStep step;
    step.m_nMove = nMove;
    const int nBest = result.m_sstBest.m_nScore;
    const int nPlayed = result.m_sstAnalyze.m_nResultScore;
    std::string text;
    // With no move, or with one only move, the text changes but the list line does not. All-lose
    // gives the played line without marks. A book move writes no '#' text, only the book suffix.
    if (result.m_nResult == RESULT_NO_MOVE) {
        text = "### 手が無い";
    } else if (result.m_nResult == RESULT_ALL_LOSE) {
        text = Bracketed("#指し手", nPlayed) + Ki2Line(result.m_AnalyzePV, board);
        step.m_bLineChanged = true;
        step.m_strListSuffix = ValueSuffix(nPlayed);
    } else if (result.m_bBookMove) {
        step.m_bLineChanged = true;
        step.m_strListSuffix = "        定";
    } else if (result.m_nResult == RESULT_MOVE) {
        if (result.m_bOnlyMove) {
            text = "#1手のみ";
        } else {
            if (result.m_nTsumi == 1)
                text = "### 詰み\r\n";
            if (result.m_pStrategy != nullptr) {
                std::string strategy;
                result.m_pStrategy->GetText(strategy, board);
                text += "#" + strategy + "\r\n";
            }
            // The difference is flipped when m_nSide is 1. Example: best 300, played 100 gives a
            // loss of 200 for side 0 and -200 for side 1.
            const int nLoss = board.m_nSide == 1 ? nPlayed - nBest : nBest - nPlayed;
            const bool bSame = IsSameAnalysisMove(played, result.m_sstBest);
            const CKifuAnalysisMarks marks = KifuAnalysisMarks(nLoss, nProgress, bSame, result.m_bGoodMove != 0);
            text += Bracketed("#指し手", nPlayed) + marks.m_strText + Ki2Line(result.m_AnalyzePV, board);
            // The recommended line is added only when the played move differs from the best.
            if (!bSame)
                text += "\r\n" + Bracketed("#推奨手", nBest) + Ki2Line(result.m_PV, board);
            step.m_bLineChanged = true;
            step.m_strListSuffix = ValueSuffix(nPlayed) + marks.m_strList;
        }
    }
    // The old '#' lines are dropped and rebuilt: the person's lines first, then the search's
    // analyse comment, then the new text.
    step.m_strComment = OwnLines(oldComment) + result.m_strAnalyzeComment + text;
    // The graph point is set in every case, book and no-move included.
    step.m_nGraphMove = board.m_nTesu + 1;
    step.m_nGraphValue = nBest;
    return step;
}

std::string KifuAnalysisHeader(int nLevel, int nThreads, int nBenchmark)
{
    char text[160];
    std::snprintf(text, sizeof(text), "#棋譜解析 Tavrine v.%s(Win) Lv.%d %dコア ベンチ:%d", TAVRINE_RECORD_VERSION,
                  nLevel, nThreads, nBenchmark);
    return text;
}

std::string KifuListLineWithSuffix(const std::string& line, const std::string& suffix)
{
    return CutToWidth(line, kListMoveWidth) + suffix;
}

CKifuAnalysis::CKifuAnalysis(IToolSearch& search, const CKifuAnalysisSettings& settings,
                             const CKifuAnalysisHooks& hooks, const CToolRun& run)
    : m_Search(search), m_Settings(settings), m_Hooks(hooks), m_Run(run)
{
}

// The request carries the moves before nIndex as the record and the move played at nIndex as the
// one to analyse. Book use is on and randomness off, so each run asks the same question of the
// same position.
CSearchRequest CKifuAnalysis::MakeRequest(const CRecordData& record, const CBoard& board, int nIndex) const
{
    CSearchRequest request;
    request.m_Board = board;
    request.m_StartBoard = record.m_StartBoard;
    request.m_Record.assign(record.m_Moves.begin(), record.m_Moves.begin() + nIndex);
    request.m_nKind = SEARCH_NORMAL_TSUME;
    request.m_nLevel = m_Settings.m_nLevel;
    request.m_dSeconds = 0;
    request.m_bUseBook = 1;
    request.m_bBookSearch = 0;
    request.m_bRandom = 0;
    request.m_bHint = 0;
    request.m_bSennichiteSel = 1;
    request.m_AnalyzeMove = record.m_Moves[static_cast<std::size_t>(nIndex)];
    request.m_bNyuugyoku = 1;
    return request;
}

CKifuAnalysisOutcome CKifuAnalysis::Run(CRecordData& record, int nFrom)
{
    CKifuAnalysisOutcome outcome;
    // Entries past KIFU_MOVE_MAX are never looked at.
    const int nEntries = std::min(static_cast<int>(record.m_Moves.size()), KIFU_MOVE_MAX);
    // The clamp keeps the cursor within the record even for the refusals returned below.
    outcome.m_nLastPosition = std::clamp(nFrom, 0, std::max(nEntries, 0));
    if (nEntries <= 0) {
        outcome.m_nEnd = KIFU_ANALYSIS_NO_RECORD;
        return outcome;
    }
    // The position to start from must be reached by real moves and have a real move to analyse.
    int nReal = 0;
    while (nReal < nEntries && IsRealMove(record.m_Moves[static_cast<std::size_t>(nReal)]))
        nReal++;
    // Starting at or past the first special entry, or before 0, is refused. Example: 80 real moves
    // then a resignation: nFrom 80 has nothing to analyse.
    if (nFrom < 0 || nFrom >= nReal) {
        outcome.m_nEnd = KIFU_ANALYSIS_LAST_POSITION;
        return outcome;
    }
    OutputLog("棋譜解析開始:::::::::::::::::::::::::\r\n", kNoteColour, 0);
    ClearMeasureTables();
    // The comment vector is grown to reach index nReal, the comment after the last real move.
    if (record.m_strComment.size() < static_cast<std::size_t>(nReal) + 1)
        record.m_strComment.resize(static_cast<std::size_t>(nReal) + 1);

    CBoard board = record.m_StartBoard;
    // The moves before nFrom are replayed without analysis.
    for (int i = 0; i < nFrom; i++) {
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(record.m_Moves[static_cast<std::size_t>(i)], undo);
    }
    outcome.m_nEnd = KIFU_ANALYSIS_DONE;
    for (int i = nFrom; i < nReal; i++) {
        // Progress is reported before the stop test, so it shows the move about to be searched.
        m_Run.Progress(i - nFrom, nReal - nFrom, "棋譜解析中");
        if (m_Run.Stopped()) {
            outcome.m_nEnd = KIFU_ANALYSIS_STOPPED;
            break;
        }
        const CSST played = record.m_Moves[static_cast<std::size_t>(i)];
        std::string moveText;
        played.GetString(moveText, 0, 0, 0);
        OutputLog(moveText + "\r\n", 0x000000, 0);
        const CSearchResult result = m_Search.Run(MakeRequest(record, board, i));
        // A stopped search leaves the move as it was.
        if (result.m_bStopped || result.m_nResult == SCORE_STOPPED || m_Run.Stopped()) {
            outcome.m_nEnd = KIFU_ANALYSIS_STOPPED;
            break;
        }
        // Progress is computed on a copy so the board passed on stays as the record left it.
        CBoard progressBoard = board;
        progressBoard.CalcProgress(0);
        const int n = i + 1;
        const CKifuAnalysisStep step = ComposeKifuAnalysisStep(result, board, played, progressBoard.m_nProgress, n,
                                                               record.m_strComment[static_cast<std::size_t>(n)]);
        record.m_strComment[static_cast<std::size_t>(n)] = step.m_strComment;
        outcome.m_nAnalysed++;
        outcome.m_nLastPosition = n;
        if (m_Hooks.m_fnStep)
            m_Hooks.m_fnStep(step);
        CBoardUndo undo;
        undo.ClearLog();
        // The move is played only after its step, so the next search sees the position after it.
        board.Move(played, undo);
    }
    // The benchmark and header appear only when every real move was analysed. A stopped run leaves
    // no header.
    if (outcome.m_nEnd == KIFU_ANALYSIS_DONE) {
        m_Run.Progress(nReal - nFrom, nReal - nFrom, "ベンチマーク");
        outcome.m_nBenchmark = m_Hooks.m_fnBenchmark ? m_Hooks.m_fnBenchmark() : -1;
        outcome.m_strHeader = KifuAnalysisHeader(m_Settings.m_nLevel, m_Settings.m_nThreads, outcome.m_nBenchmark);
        // The header goes after a line break, closing the comment of the last analysed move.
        record.m_strComment[static_cast<std::size_t>(outcome.m_nLastPosition)] += "\r\n" + outcome.m_strHeader;
    }
    OutputLog("棋譜解析終了:::::::::::::::::::::::::\r\n", kNoteColour, 0);
    return outcome;
}
