// The engine's search has ended: its move is played, or it resigns, or a repetition ends the game, and a
// predicted-move search may start for the opponent's expected reply.
#include <cstdio>

#include "game/analysis.h"
#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

void CGameFlow::OnSearchFinish(LPARAM lParam)
{
    m_View.SetStatusText(1, "");
    CSearchResult result;
    int nTag = -1;
    if (m_pSearch == nullptr || !m_pSearch->TakeResult(result, &nTag))
        return;  // nothing waits: the message was overtaken by a newer search or a stop
    if (lParam == RESULT_NO_MOVE)
        Log("[探索終了] 手が無い\r\n", 0x000000, 3);
    else if (lParam == RESULT_ALL_LOSE)
        Log("[探索終了] 負け\r\n", 0x000000, 3);
    if (nTag != m_nSearchTag || nTag != m_nGeneration || m_bPondering) {
        // A search of a game that has ended, or a predicted-move search: its prediction is not used.
        Log("終了した対局の探索結果を破棄\r\n", 0x000080, 0);
        return;
    }
    m_nSearchTag = -1;
    m_sstPredicted = result.m_sstExpected;
    const CSST expected = result.m_sstExpected;
    if (m_Doc.m_bAnalysis == 1) {
        m_Doc.m_bAnalysis = 0;
        ShowAnalysisAnswer(result);
        return;
    }
    if (m_Doc.m_nGameStatus != GAME_STATUS_THINKING) {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "予期しないOnSearchFinish() STATUS:[%d]\r\n", m_Doc.m_nGameStatus);
        Log(buffer, 0x000000, 0);
        return;
    }

    const CSST best = result.m_sstBest;
    const int nSide = m_Doc.m_CurrentBoard.m_nSide & 1;
    const bool bMated = (nSide == 0 && best.m_nScore == -30000) || (nSide == 1 && best.m_nScore == 30000);
    const bool bRecordLimit = m_Doc.m_CurrentBoard.m_nTesu >= 2998 || RecordIsFull();
    if (bMated || bRecordLimit || !best.IsMove()) {
        EngineResigns(nSide, bRecordLimit);
        return;
    }

    m_nLastBestScore = best.m_nScore;
    m_strLastPvCsa.clear();
    for (const CSST& sst : result.m_PV) {
        std::string csa;
        sst.GetCSA(csa);
        m_strLastPvCsa += (m_strLastPvCsa.empty() ? "" : " ") + csa;
    }
    // The reading goes with the move: ExecuteMove hands it on once the move is recorded, so that also a
    // closing entry right behind the move stores it.
    m_strEngineReading = result.m_strComment;
    const int nGeneration = m_nGeneration;
    ExecuteMove(best, 0);
    m_strEngineReading.clear();

    std::string move;
    best.GetStringWithMark(move);
    m_View.SetStatusText(1, MoveAndEvaluationText(move, best.m_nScore, nSide));

    // The move ended the game (a king taken, a declaration, a repetition), and a series may already
    // have started its next game: nothing of this game's search goes on there.
    if (m_nGeneration != nGeneration || m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME)
        return;
    if (EndByRepetitionAfterEngine())
        return;
    const int nStatus = m_Doc.m_nGameStatus;
    if (m_Doc.m_bExpectThink && expected.IsMove() &&
        (nStatus == GAME_STATUS_WAIT_COM || nStatus == GAME_STATUS_WAIT_TCP || nStatus == GAME_STATUS_WAIT_INPUT))
        StartPonder(expected);
}

void CGameFlow::EngineResigns(int nSide, bool bRecordLimit)
{
    if (bRecordLimit)
        Log("棋譜のサイズが限界を超えたので投了する\r\n", 0x000080, 0);
    SpecialMove(SST_RESIGN);
    const int nWinner = 1 - nSide;
    m_Doc.m_nWinner = nWinner;
    const bool bHandicap = m_Doc.m_nStartIdx >= 1 || m_Doc.m_nStartIdx == -2;
    const char* szLabel = nWinner == 0 ? (bHandicap ? "下手" : "先手") : (bHandicap ? "上手" : "後手");
    ReportResult(std::string("投了します ") + szLabel + "[" + PlayerName(nWinner) + "]の勝ち!", true, 3);
    GameEnd();
}

// After the engine's move with a person to move: the person is not asked to play on into a repetition.
bool CGameFlow::EndByRepetitionAfterEngine()
{
    if (m_Doc.m_nGameStatus != GAME_STATUS_WAIT_INPUT ||
        m_Doc.m_nPlayerKind[m_Doc.m_CurrentBoard.m_nSide & 1] != PLAYER_HUMAN)
        return false;
    const int nResult = m_Doc.m_CurrentBoard.CheckSennichite(m_Doc.m_History, m_Doc.m_nLastMove, 0);
    if (nResult < 1)
        return false;
    CloseByRepetition(nResult);
    return true;
}

void CGameFlow::StartPonder(const CSST& expected)
{
    Log("+++ CTavrineView::OnSearchFinish()  予測読み\r\n", 0x800000, 5);
    CBoard board = m_Doc.m_CurrentBoard;
    CBoardUndo undo;
    board.SaveUndo(undo);
    if (board.Move(expected, undo) == 1) {
        Log("★予測読みの開始時に想定しないエラー\r\n", 0x000080, 0);
        return;
    }
    board.InitKiki();
    StartSearch(board, 1, &expected);
}

void CGameFlow::ShowAnalysisAnswer(const CSearchResult& result)
{
    // The person asked for it: shown whatever the output level.
    const SAnalysisAnswer answer = AnalysisAnswer(m_nAnalysisKind, result, m_Doc.m_CurrentBoard);
    CAnswerOutput shown;
    Log(answer.strLog, 0x000000, 0);
    m_View.SetStatusText(1, answer.strStatus);
}
