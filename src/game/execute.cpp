// Every move of a game, whoever made it, and the closing entries of the record.
#include <algorithm>
#include <cstdio>

#include "game/game_flow.h"
#include "game/game_view.h"
#include "protocol/net_protocol.h"
#include "records/record_data.h"
#include "records/tavrine_doc.h"
#include "opening/strategy.h"
#include "search/engine_data.h"
#include "shared/setting.h"

namespace {

std::string MoveText(const CSST& move)
{
    std::string text;
    move.GetString(text);
    return text;
}

// The record list's time part: " %3d %02d:%02d", the move's seconds and the mover's total.
std::string TimeText(int nSeconds, int nTotal)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), " %3d %02d:%02d", nSeconds, nTotal / 60, nTotal % 60);
    return buffer;
}

std::string MoveNumberText(int nNumber)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%3d ", nNumber);
    return buffer;
}

// A side's total after a move of nSeconds: never past the longest time a record holds, never wrapped.
int AddedTotal(int nTotal, long long nSeconds)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(nTotal) + nSeconds, 0, RECORD_SECONDS_MAX));
}

bool SameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcPos == b.m_nSrcPos && a.m_nAfterPos == b.m_nAfterPos && a.m_bAfterNari == b.m_bAfterNari &&
           a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nStatus == b.m_nStatus;
}

}  // namespace

void CGameFlow::ComparePrediction(const CSST& move)
{
    CSST& predicted = m_Doc.m_Predicted;
    if (predicted.IsMove()) {
        m_Doc.m_nPredictCount++;
        if (SameMove(move, predicted)) {
            Log("■予想手があたり!!!\r\n", 0x006400, 5);
            m_Doc.m_nPredictHits++;
        } else {
            Log("■予想手がはずれ  予想：", 0x006400, 5);
            Log(MoveText(predicted) + "\r\n", 0x006400, 5);
        }
    }
    // The reply the engine expected with this move is what the next move is compared with.
    predicted = m_sstPredicted;
    m_sstPredicted.Clear();
}

// The strategy this move completes, when the engine's strategy list names one.
void CGameFlow::LogStrategy(const CSST& move, const CBoard& board) const
{
    if (g_pEngineData == nullptr)
        return;
    if (const CStrategy* pStrategy = g_pEngineData->m_StrategyManager.Judge(board, &move)) {
        std::string text;
        pStrategy->GetText(text, board);
        Log(text + "\r\n", 0x000000, 5);
    }
}

void CGameFlow::SendMove(const CSST& move, int nMover)
{
    std::string csa;
    move.GetCSA(csa);
    const int nOpponentKind = m_Doc.m_nPlayerKind[1 - nMover];
    const bool bTcp = nOpponentKind == PLAYER_TCP_SERVER || nOpponentKind == PLAYER_TCP_CLIENT;
    if (bTcp && m_Doc.m_bTcpExtMode && m_Doc.m_nPlayerKind[nMover] == PLAYER_ENGINE) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), ",'* %d ", static_cast<int>(m_nLastBestScore));
        csa += buffer + m_strLastPvCsa;
    }
    SendToOpponent(nMover, csa + "\n");
}

void CGameFlow::AppendMoveLine(const CSST& move, int nSeconds, int nTotal)
{
    std::string kif;
    move.GetKIFString(kif);
    std::string line = MoveNumberText(m_Doc.m_nLastMove + 1) + kif + TimeText(nSeconds, nTotal);
    if (move.m_nResultScore != 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), " %6d", static_cast<int>(move.m_nResultScore));
        line += buffer;
    }
    m_View.AppendKifuLine(line);
}

void CGameFlow::ExecuteMove(CSST move, int nSeconds)
{
    if (move.m_nSrcOwner == 255) {
        const std::string text = "指し手が無効 ： " + MoveText(move);
        Log(text + "\r\n", 0x000000, 0);
        m_View.ShowMessage(text);
        return;
    }
    if (move.m_nStatus >= SST_RESIGN) {
        Log("指し手が無効(特別な指し手)\r\n", 0x000000, 0);
        return;
    }
    if (RecordIsClosed()) {
        Log("指し手が無効(終局の後)\r\n", 0x000080, 0);
        return;
    }
    // The last entry of the record is kept for the closing entry: the game ends there.
    if (RecordIsFull()) {
        EndAtRecordLimit();
        return;
    }
    ComparePrediction(move);

    CBoard& board = m_Doc.m_CurrentBoard;
    const int nMover = board.m_nSide & 1;
    if (nSeconds == EXECUTE_NO_SECONDS)
        nSeconds = 0;
    else if (nSeconds <= 0)
        nSeconds = m_TurnClock.ChargedSeconds();
    nSeconds = std::min(nSeconds, RECORD_SECONDS_MAX);
    m_Doc.m_nTotalTime[nMover] = AddedTotal(m_Doc.m_nTotalTime[nMover], nSeconds);
    m_Doc.m_nTime[m_Doc.m_nLastMove] = m_Doc.m_nTotalTime[nMover];

    SendMove(move, nMover);
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "第%d手  指手:%s  指手駒交換値:%d\r\n", m_Doc.m_nLastMove + 1,
                  MoveText(move).c_str(), move.CalcExchange(board));
    Log(buffer, 0x000000, 4);
    LogStrategy(move, board);

    AppendMoveLine(move, nSeconds, m_Doc.m_nTotalTime[nMover]);
    m_View.AddEvalPoint(move.m_nResultScore, m_Doc.m_nLastMove + 1);

    CBoard after = board;
    CBoardUndo undo;
    after.SaveUndo(undo);
    const int bKingCaptured = after.Move(move, undo);
    after.InitKiki();
    after.CalcProgress(0);

    const std::string comment = m_View.GetComment() + m_strNextComment;
    m_View.SetComment("");
    m_strNextComment.clear();
    m_Doc.AddMove(move, after, comment, move.m_nResultScore);
    board = after;
    // The engine's reading belongs to this move: the next entry stores it (shown first in the comment
    // box when the reading is to be seen).
    if (!m_strEngineReading.empty()) {
        if (m_Doc.m_bKifCommentDisp)
            m_View.SetComment(m_strEngineReading);
        else
            m_strNextComment = m_strEngineReading;
        m_strEngineReading.clear();
    }
    m_View.Redraw();

    if (bKingCaptured) {
        m_Doc.m_nWinner = nMover;
        ReportResult(WinText("対局終了 ", nMover));
        SpecialMove(SST_FOUL_WIN);
        GameEnd();
        return;
    }
    m_View.PlayPieceSound(g_pSetting != nullptr ? g_pSetting->m_nKomaotoVolume : 0);
    SetStatusFromSideToMove();
    if (EndByDeclaration() || EndByRepetition())
        return;
    m_TurnClock.Restart();
    StartMover();
    m_View.UpdateStatusText();
    m_View.RedrawInfo();
}

// The engine to move declares an entering-king win when the rule is on and the position qualifies.
bool CGameFlow::EndByDeclaration()
{
    const CBoard& board = m_Doc.m_CurrentBoard;
    if (m_Doc.m_nGameStatus != GAME_STATUS_THINKING || m_Doc.m_bNyuugyoku != 1 || board.CanDeclareNyuugyoku() != 1)
        return false;
    Log("入玉宣言勝ち\r\n", 0x000000, 0);
    if (DeclareToServer())
        return true;
    m_Doc.m_nWinner = board.m_nSide & 1;
    ReportResult(WinText("入玉宣言 ", m_Doc.m_nWinner));
    SpecialMove(SST_NYUGYOKU_WIN);
    GameEnd();
    return true;
}

// With the engine to move a repetition ends the game here; a person's turn is left to the search-finished
// handler and a remote player's to its own word.
bool CGameFlow::EndByRepetition()
{
    const CBoard& board = m_Doc.m_CurrentBoard;
    const int nResult = board.CheckSennichite(m_Doc.m_History, m_Doc.m_nLastMove, 1);
    if (m_Doc.m_nGameStatus != GAME_STATUS_THINKING || nResult < 1)
        return false;
    CloseByRepetition(nResult);
    return true;
}

// nResult 1 a draw, 2 perpetual check: the side to move, checked at each of its turns, wins.
void CGameFlow::CloseByRepetition(int nResult)
{
    if (nResult == 1) {
        Log("千日手\r\n", 0x000000, 0);
        m_Doc.m_nWinner = -1;
    } else {
        Log("千日手（連続王手）\r\n", 0x000000, 0);
        m_Doc.m_nWinner = m_Doc.m_CurrentBoard.m_nSide & 1;
    }
    ReportResult(SennichiteText());
    SpecialMove(SST_SENNICHITE);
    GameEnd();
}

// This program's declaration against a game server: the server judges it, and its verdict (or a time-up
// that came first) ends the game with the one closing entry (EndByServerResult).
bool CGameFlow::DeclareToServer()
{
    const int nSide = m_Doc.m_CurrentBoard.m_nSide & 1;
    if (m_Doc.m_nTcpMode != 0 || NetworkSide() != 1 - nSide || m_Doc.m_nTcpState != TCP_STATE_GAME)
        return false;
    Log("入玉宣言送信 -> サーバの判定を待つ\r\n", 0x000000, 0);
    SendToOpponent(nSide, "%KACHI\n");
    m_bVerdictPending = true;
    m_Doc.m_nGameStatus = GAME_STATUS_WAIT_TCP;
    m_View.UpdateStatusText();
    m_View.SetStatusText(0, "入玉宣言 サーバの判定待ち");
    m_View.RedrawInfo();
    return true;
}

bool CGameFlow::RecordIsClosed() const
{
    const int n = m_Doc.m_nLastMove;
    return n > 0 && n <= m_Doc.m_Kifu.m_nSize && m_Doc.m_Kifu[n - 1].m_nStatus >= SST_RESIGN;
}

void CGameFlow::ReopenAtCursor()
{
    const int n = m_Doc.m_nCurrentMove;
    if (n > 0 && n <= m_Doc.m_Kifu.m_nSize && m_Doc.m_Kifu[n - 1].m_nStatus >= SST_RESIGN)
        m_Doc.SetCurrentMove(n - 1);  // the same position, the closing entry's time no longer charged
}

void CGameFlow::SpecialMove(int nCode)
{
    // A game has one end: after its closing entry nothing is recorded or sent (a lost link after a
    // resignation, a suspension after a verdict).
    if (RecordIsClosed()) {
        Log("SpecialMove:終局済みのため記録しない (" + std::to_string(nCode) + ")\r\n", 0x000080, 0);
        return;
    }
    const int nSide = m_Doc.m_CurrentBoard.m_nSide & 1;
    const int nSeconds = std::min(m_TurnClock.ChargedSeconds(), RECORD_SECONDS_MAX);
    m_Doc.m_nTotalTime[nSide] = AddedTotal(m_Doc.m_nTotalTime[nSide], nSeconds);
    if (m_Doc.m_nLastMove < KIFU_MAX)
        m_Doc.m_nTime[m_Doc.m_nLastMove] = m_Doc.m_nTotalTime[nSide];

    std::string word;
    switch (nCode) {
    case SST_RESIGN: word = "%TORYO"; break;
    case SST_SUSPEND: word = "%CHUDAN"; break;
    case SST_JISHOGI: word = "%JISHOGI"; break;
    case SST_SENNICHITE: word = m_Doc.m_nTcpMode == 1 ? "%SENNICHITE" : ""; break;
    case SST_TSUMI: case SST_TIME_LOSS: case SST_FOUL_WIN: case SST_FOUL_LOSS: break;
    case SST_NYUGYOKU_WIN: word = "%KACHI"; break;
    case SST_DRAW: word = "%HIKIWAKE"; break;
    default: Log("SpecialMove:想定していないコード\r\n", 0x000080, 0); break;
    }
    // The word goes to the side not to move: the opponent of the side to move.
    SendToOpponent(nSide, word + "\n");

    CSST special{};
    special.Clear();
    special.m_nSrcIndex = 0;
    special.m_nSrcKind = 0;
    special.m_nSrcOwner = static_cast<std::uint8_t>(nSide);
    special.m_nSrcPos = 255;
    special.m_nAfterPos = 0;
    special.m_nGetIndex = 255;
    special.m_nGetKind = 0;
    special.m_nScore = 0;
    special.m_nResultScore = 0;
    special.m_nStatus = static_cast<std::uint8_t>(nCode);
    std::string kif;
    special.GetKIFString(kif);
    m_View.AppendKifuLine(MoveNumberText(m_Doc.m_nLastMove + 1) + kif + TimeText(nSeconds, m_Doc.m_nTotalTime[nSide]));

    // The comment of the last move, the engine's reading with it.
    const std::string comment = m_View.GetComment() + m_strNextComment;
    m_View.SetComment("");
    m_strNextComment.clear();
    m_Doc.AddMove(special, m_Doc.m_CurrentBoard, comment, 0);
}
