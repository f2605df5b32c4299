// The analysis searches, the book moves of the position, the hash clear, and a node of the search tree
// put on the board.
#include "game/analysis.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "opening/book.h"
#include "records/tavrine_doc.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

double AnalysisTimeSetting()
{
    return static_cast<double>(g_pSetting != nullptr ? g_pSetting->m_nAnalysisTime : 10);
}

SAnalysisSettings GetAnalysisSettings(EAnalysisCommand command, int nLevel)
{
    switch (command) {
    case ANALYSIS_NEXT_MOVE:
        return {SEARCH_NORMAL_TSUME, LEVEL_SECONDS, AnalysisTimeSetting()};
    case ANALYSIS_TSUME:
        return {SEARCH_TSUME, LEVEL_SECONDS, AnalysisTimeSetting()};
    case ANALYSIS_TSUME_DEFENCE:
        return {SEARCH_TSUME_UKE, LEVEL_SECONDS, AnalysisTimeSetting()};
    case ANALYSIS_NORMAL:
        // With LEVEL_SECONDS no seconds means no time-out.
        return {SEARCH_NORMAL, LEVEL_SECONDS, 0.0};
    case ANALYSIS_LEVEL:
        break;
    }
    return {SEARCH_NORMAL, nLevel, 0.0};
}

namespace {

// The moves as KI2 from the position, separated by blanks, up to the first entry that is no move.
std::string LineText(const std::vector<CSST>& moves, const CBoard& board)
{
    CBoard copy = board;
    CBoardUndo undo;
    std::string text;
    for (std::size_t i = 0; i < moves.size() && moves[i].IsMove(); i++) {
        std::string move;
        moves[i].GetKI2String(move, copy, i > 0 ? &moves[i - 1] : nullptr, 0);
        move.erase(move.find_last_not_of(' ') + 1);
        text += (text.empty() ? "" : " ") + move;
        copy.SaveUndo(undo);
        copy.Move(moves[i], undo);
    }
    return text;
}

}  // namespace

std::string MoveAndEvaluationText(const std::string& move, int nScore, int nSide)
{
    const int nMoverScore = nSide == 0 ? nScore : -nScore;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%s [%s(%d)]", move.c_str(), EvaluationWord(nMoverScore), nScore);
    return buffer;
}

SAnalysisAnswer AnalysisAnswer(int nKind, const CSearchResult& result, const CBoard& board)
{
    SAnalysisAnswer answer;
    const CSST& best = result.m_sstBest;
    if (nKind == SEARCH_TSUME) {
        if (result.m_nTsumi == 1) {
            const std::vector<CSST>& line = result.m_TsumePV.empty() ? result.m_PV : result.m_TsumePV;
            answer.strStatus = std::to_string(result.m_nTsumiLen) + "手詰め";
            answer.strLog = "【詰め将棋回答】" + answer.strStatus + " " + LineText(line, board) + "\r\n";
            if (best.IsMove())
                answer.strStatus = LineText({best}, board) + " (" + answer.strStatus + ")";
        } else if (result.m_nTsumi == 0) {
            answer.strStatus = "詰みなし";
            answer.strLog = "【詰め将棋回答】詰みなし\r\n";
        } else {
            answer.strStatus = "詰み不明（読み切れず）";
            answer.strLog = "【詰め将棋回答】時間内に詰みを読み切れませんでした\r\n";
        }
        return answer;
    }
    if (nKind == SEARCH_TSUME_UKE) {
        if (result.m_nTsumi == 1) {
            answer.strStatus = "受けなし";
            answer.strLog = "【詰め受け】受けなし (" + std::to_string(result.m_nTsumiLen) + "手で詰み)\r\n";
        } else if (result.m_nTsumi == 0 && best.IsMove()) {
            answer.strStatus = LineText({best}, board);
            const std::vector<CSST>& line = result.m_TsumePV.empty() ? result.m_PV : result.m_TsumePV;
            answer.strLog = "【詰め受け】" + answer.strStatus + " で詰まない " + LineText(line, board) + "\r\n";
        } else {
            answer.strStatus = "受け不明（読み切れず）";
            answer.strLog = "【詰め受け】時間内に受けを読み切れませんでした\r\n";
        }
        return answer;
    }
    const char* szLabel = nKind == SEARCH_NORMAL_TSUME ? "【次の一手回答】" : "【探索結果】";
    if (!best.IsMove()) {
        answer.strStatus = "指せる手がありません";
        answer.strLog = std::string(szLabel) + answer.strStatus + "\r\n";
        return answer;
    }
    answer.strStatus = MoveAndEvaluationText(LineText({best}, board), best.m_nScore, board.m_nSide & 1);
    answer.strLog = szLabel + answer.strStatus + "\r\n";
    if (!result.m_PV.empty())
        answer.strLog += "読み筋：" + LineText(result.m_PV, board) + "\r\n";
    return answer;
}

void ShowBookMoves(const CTavrineDoc& doc, const CBook* pBooks)
{
    OutputLog("+++ 定跡の探索\r\n", 0x808000, 3);
    Stopwatch watch;
    watch.Restart();
    int nBook = doc.m_StartBoard.GetTeaiIndex();
    if (nBook < 0 || nBook >= CBook::BOOK_NUM)
        nBook = 0;
    char line[64];
    std::snprintf(line, sizeof(line), "定跡ファイル：%d\r\n", nBook);
    OutputLog(line, 0x000000, 0);
    CSST storage[600];
    CSSTBase list(storage, 600);
    pBooks[nBook].ShowMoves(list, doc.m_CurrentBoard);
    std::snprintf(line, sizeof(line), "処理時間：%.4f秒\r\n", watch.GetElapsed());
    OutputLog(line, 0x000000, 0);
}

std::array<CCache*, 5> HashTablesInClearOrder(CEngineData& engine)
{
    return {&engine.m_CacheNormal[0], &engine.m_CacheNormal[1], &engine.m_CacheTsumeOute, &engine.m_CacheTsumeUke,
            &engine.m_CacheSennichite};
}

void ClearHashTables(const std::array<CCache*, 5>& tables)
{
    // A table without cells logs its own line and stays as it is.
    for (CCache* pTable : tables)
        pTable->Clear();
}

// ---- The game flow's side.

bool CGameFlow::StartAnalysisSearch(int nKind, int nLevel, double dSeconds)
{
    const std::string refusal = AnalysisRefusal();
    if (!refusal.empty()) {
        m_View.SetStatusText(0, refusal);
        return false;
    }
    m_Doc.m_nAnalysisLevel = nLevel;
    m_Doc.m_dAnalysisTime = dSeconds;
    m_nAnalysisKind = nKind;
    if (m_pSearch == nullptr)
        return false;
    CSearchRequest request = MakeSearchRequest(m_Doc.m_CurrentBoard, nullptr);
    // An analysis never carries the game's used times or random play, and starts on empty tables.
    request.m_nKind = nKind;
    request.m_nLevel = m_Doc.m_nAnalysisLevel;
    request.m_dSeconds = m_Doc.m_dAnalysisTime;
    request.m_bRandom = 0;
    request.m_nOwnTime = 0;
    request.m_nEnemyTime = 0;
    m_Doc.m_bAnalysis = 1;
    // A predicted-move search between the person's moves gives way: stopped and joined before its
    // tables are cleared.
    ClearTablesForNewSearch();
    m_nSearchTag = m_nGeneration;
    m_pSearch->Start(request, m_nGeneration);
    return true;
}

void CGameFlow::ClearEngineHashTables()
{
    // The tables are never cleared under a running search: it is stopped as "中断" stops it (a running
    // game is interrupted and can be resumed).
    if (m_pSearch != nullptr && m_pSearch->IsRunning())
        MoveCursor(0, 1, true);
    if (g_pEngineData != nullptr)
        ClearHashTables(HashTablesInClearOrder(*g_pEngineData));
}

void CGameFlow::StopSearch()
{
    if (m_pSearch != nullptr)
        m_pSearch->Stop();
    m_nSearchTag = -1;
    m_bPondering = 0;
}

void CGameFlow::ShowTreeNode(const std::string* pPath, int nCount)
{
    if (m_pSearch != nullptr)
        m_pSearch->Stop();
    const int nStatus = m_Doc.m_nGameStatus;
    if (nStatus != GAME_STATUS_STOPPED && nStatus != GAME_STATUS_NO_GAME) {
        // A running game is interrupted and its record ends at the position on the board. With no game
        // the record stays whole: the node is only shown.
        MoveCursor(0, 1, true);
        m_Doc.m_nLastMove = m_Doc.m_nCurrentMove;
        if (m_Doc.m_Kifu.m_nSize > m_Doc.m_nCurrentMove)
            m_Doc.m_Kifu.m_nSize = m_Doc.m_nCurrentMove;
        m_View.RebuildKifuList();
        m_View.SelectKifuLine(m_Doc.m_nCurrentMove);
    }
    m_Doc.SetCurrentMove(m_Doc.m_nCurrentMove);
    // The moves are not recorded: the board shows the node while the record cursor stays. A text that
    // does not read as a move is reported and the rest are still tried.
    CBoard& board = m_Doc.m_CurrentBoard;
    for (int i = 0; i < nCount && !pPath[i].empty(); i++) {
        CSST sst;
        if (!sst.SetFromString(pPath[i], board))
            sst.Clear();  // half read: the board refuses it rather than make a broken move
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
    }
    char line[96];
    std::snprintf(line, sizeof(line), "HASH:%" PRIX64 " PACK:%x\r\n", board.m_nHash,
                  static_cast<unsigned>(board.MochigomaPack));
    Log(line, 0x000000, 0);
    m_View.Redraw();
}
