// The record cursor, stopping and resuming: GoToMove is also how every command halts play first.
#include <algorithm>

#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"

void CGameFlow::GoToMove(int nWhere, int bSaveComment)
{
    MoveCursor(nWhere, bSaveComment, true);
}

// bTellOpponent: a serial-port opponent hears "%CHUDAN" of an interruption; a command that ends the game
// sends its own word instead.
void CGameFlow::MoveCursor(int nWhere, int bSaveComment, bool bTellOpponent)
{
    if (m_pSearch != nullptr)
        m_pSearch->Stop();
    m_nSearchTag = -1;
    m_bPondering = 0;
    if (m_Links.pSikouDll != nullptr)
        m_Links.pSikouDll->Stop();
    // A reading not yet stored stays with its move.
    const std::string comment = m_View.GetComment() + m_strNextComment;
    m_strNextComment.clear();
    if (bSaveComment && m_Doc.m_nCurrentMove >= 0 && m_Doc.m_nCurrentMove < KIFU_MAX)
        m_Doc.m_strComment[m_Doc.m_nCurrentMove] = comment;
    if (nWhere == 0 && m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME)
        return;

    if (m_Doc.m_nGameStatus != GAME_STATUS_STOPPED && m_Doc.m_nGameStatus != GAME_STATUS_NO_GAME) {
        m_Doc.m_nGameStatus = GAME_STATUS_STOPPED;
        const int nNotToMove = 1 - (m_Doc.m_CurrentBoard.m_nSide & 1);
        if (bTellOpponent && m_Doc.m_nPlayerKind[nNotToMove] == PLAYER_COM && m_Links.pComPort[nNotToMove] != nullptr)
            m_Links.pComPort[nNotToMove]->Send("%CHUDAN\n");
        for (CComPort* pPort : m_Links.pComPort) {
            if (pPort != nullptr)
                pPort->StopReceive();  // a line still coming in belongs to the stopped game
        }
    }

    int& nCurrent = m_Doc.m_nCurrentMove;
    if (nWhere >= 1000)
        nCurrent = nWhere - 1000;
    else if (nWhere == -10 || nWhere == -1)
        nCurrent = std::max(0, nCurrent + nWhere);
    else if (nWhere == -2)
        nCurrent = 0;
    else if (nWhere == 1 || nWhere == 10)
        nCurrent = std::min(m_Doc.m_nLastMove, nCurrent + nWhere);
    else if (nWhere == 2)
        nCurrent = m_Doc.m_nLastMove;
    if (nCurrent < 0 || nCurrent > m_Doc.m_nLastMove)
        nCurrent = std::clamp(nCurrent, 0, m_Doc.m_nLastMove);
    m_Doc.SetCurrentMove(nCurrent);
    m_Doc.m_Predicted.Clear();
    m_Doc.m_Predicted.m_nScore = 0;

    m_View.SetComment(m_Doc.m_strComment[m_Doc.m_nCurrentMove]);
    m_View.SelectKifuLine(m_Doc.m_nCurrentMove);
    m_View.SetStatusText(1, "");
    m_View.Redraw();
}

void CGameFlow::OnStop()
{
    const bool bNetworkStart = NetworkStartStage() != ENetStart::NONE;
    GoToMove(0, 1);
    if (bNetworkStart)
        CancelNetworkStart();
}

void CGameFlow::OnResume()
{
    if (RefuseGameEntry())
        return;
    if (m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME) {
        if (m_fnRunNewGameCommand)
            m_fnRunNewGameCommand();
        return;
    }
    ReopenAtCursor();
    m_Doc.UpdateGameStatus();
    m_View.RebuildKifuList();
    m_View.SetEvalData(m_Doc.m_nEval, m_Doc.m_nLastMove + 1);
    m_View.UpdateStatusText();
    m_TurnClock.Restart();
    StartMover();
}

bool CGameFlow::CanResume() const
{
    // With no game "再開" runs the new-game command, which a network game must never meet.
    if (IsNetworkGameRunning())
        return false;
    return m_Doc.m_nGameStatus == GAME_STATUS_STOPPED || m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME;
}

bool CGameFlow::CanGoBack() const
{
    return m_Doc.m_nCurrentMove > 0 && !IsNetworkGameRunning();
}

bool CGameFlow::CanGoForward() const
{
    return m_Doc.m_nCurrentMove < m_Doc.m_nLastMove && !IsNetworkGameRunning();
}

bool CGameFlow::OnResumeFromBoard()
{
    if (RefuseGameEntry())
        return false;
    const bool bCuts = m_Doc.m_nGameStatus == GAME_STATUS_STOPPED && m_Doc.m_nCurrentMove < m_Doc.m_nLastMove;
    if (bCuts) {
        const SGameMark mark = MarkGame();
        if (!m_View.AskYesNo("この局面から再開すると、これより後の指し手は削除されます。再開しますか？"))
            return false;
        // The game may have ended (a peer's word) or another begun while the question was open.
        if (!IsSameGame(mark) || RefuseGameEntry())
            return false;
    }
    OnResume();
    return true;
}
