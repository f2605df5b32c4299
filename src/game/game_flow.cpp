// The game flow's shared steps: logging, result texts, sending to the remote opponent, the status of the
// side to move and the start of the next mover.
#include "game/game_flow.h"

#include <cstdio>

#include "game/game_search.h"
#include "game/net_host.h"
#include "game/game_view.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"
#include "remote/tcp.h"
#include "shared/info_window.h"

CGameFlow::CGameFlow(CTavrineDoc& doc, IGameSearch* pSearch, const CGameLinks& links, IGameView& view)
    : m_Doc(doc), m_pSearch(pSearch), m_Links(links), m_View(view),
      m_pNetHost(std::make_unique<CNetHost>(*this, view, links.pTcp)),
      m_pProtocol(std::make_unique<CNetProtocol>(doc, *m_pNetHost))
{
    m_sstPredicted.Clear();
}

CGameFlow::~CGameFlow() = default;

void CGameFlow::Log(const std::string& text, unsigned nColour, int nLevel) const
{
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->Output(text, nColour, nLevel);
}

std::string CGameFlow::PlayerName(int nSide) const
{
    std::string name;
    m_Doc.GetPlayerName(&name, nSide);
    return name;
}

std::string CGameFlow::WinText(const char* szPrefix, int nWinner) const
{
    // A handicap game (or another given position) names the sides by the handicap: the giver, the second
    // player, is 上手.
    const bool bHandicap = m_Doc.m_nStartIdx >= 1 || m_Doc.m_nStartIdx == TEAI_OTHER;
    const char* szSide = nWinner == 0 ? (bHandicap ? "下手[" : "先手[") : (bHandicap ? "上手[" : "後手[");
    return std::string(szPrefix) + szSide + PlayerName(nWinner) + "]の勝ち!";
}

std::string CGameFlow::SennichiteText() const
{
    if (m_Doc.m_nWinner < 0)
        return "千日手 引き分け";
    return WinText("千日手（連続王手） ", m_Doc.m_nWinner);
}

void CGameFlow::ReportResult(const std::string& text, bool bShow, int nLogLevel)
{
    if (m_Doc.m_bRenzoku)
        m_Doc.AddResult();
    else if (bShow)
        m_View.ShowResult(text);
    Log(text + "\r\n", 0x000000, nLogLevel);
}

void CGameFlow::SendToOpponent(int nMover, const std::string& text)
{
    const int nOpponent = 1 - nMover;
    const int nKind = m_Doc.m_nPlayerKind[nOpponent];
    if (nKind == PLAYER_COM) {
        if (CComPort* pPort = m_Links.pComPort[nOpponent])
            pPort->Send(text.c_str());
    } else if (nKind == PLAYER_TCP_SERVER || nKind == PLAYER_TCP_CLIENT) {
        // Once the exchange is over (the server ended the game, the link went) nothing goes to the peer.
        if (m_Links.pTcp != nullptr && m_Doc.m_nTcpState == 10)
            m_Links.pTcp->Send(text.c_str());
    }
}

void CGameFlow::SetStatusFromSideToMove()
{
    switch (m_Doc.m_nPlayerKind[m_Doc.m_CurrentBoard.m_nSide & 1]) {
    case PLAYER_HUMAN:
        m_Doc.m_nGameStatus = GAME_STATUS_WAIT_INPUT;
        break;
    case PLAYER_ENGINE:
        m_Doc.m_nGameStatus = GAME_STATUS_THINKING;
        break;
    case PLAYER_COM:
        m_Doc.m_nGameStatus = GAME_STATUS_WAIT_COM;
        break;
    case PLAYER_TCP_SERVER:
    case PLAYER_TCP_CLIENT:
        m_Doc.m_nGameStatus = GAME_STATUS_WAIT_TCP;
        break;
    case PLAYER_SIKOU_DLL:
        m_Doc.m_nGameStatus = GAME_STATUS_WAIT_SIKOU;
        break;
    default:
        break;
    }
}

void CGameFlow::StartMover()
{
    switch (m_Doc.m_nGameStatus) {
    case GAME_STATUS_THINKING:
        StartSearch(m_Doc.m_CurrentBoard, 0);
        break;
    case GAME_STATUS_WAIT_COM:
        StartComReceive();
        break;
    case GAME_STATUS_WAIT_SIKOU:
        if (m_Links.pSikouDll != nullptr)
            m_Links.pSikouDll->Start(&m_Doc.m_CurrentBoard, &m_Doc.m_Kifu, m_Doc.m_nTime);
        break;
    case GAME_STATUS_WAIT_TCP:
        EndByHeldResignation();  // else the network receiver delivers the next move
        break;
    default:
        break;  // the mouse delivers the next move
    }
}

// One entry is kept for the closing entry of the game.
bool CGameFlow::RecordIsFull() const
{
    return m_Doc.m_nLastMove >= KIFU_MOVE_MAX - 1;
}

void CGameFlow::EndAtRecordLimit()
{
    Log("棋譜が最大手数に達したので対局を終了します\r\n", 0x000080, 0);
    m_Doc.m_nWinner = -1;
    ReportResult("最大手数に達したため引き分け");
    SpecialMove(SST_DRAW);
    GameEnd();
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

const char* EvaluationWord(int v)
{
    if (v == 30000)
        return "勝ち";
    if (v >= 2000)
        return "勝勢";
    if (v >= 600)
        return "優勢";
    if (v == -30000)
        return "負け";
    if (v <= -2000)
        return "敗勢";
    if (v <= -600)
        return "劣勢";
    return "互角";
}

std::string CGameFlow::GameEntryRefusal() const
{
    return m_fnGameEntryBlocker ? m_fnGameEntryBlocker() : std::string();
}

bool CGameFlow::RefuseGameEntry()
{
    const std::string reason = GameEntryRefusal();
    if (reason.empty())
        return false;
    m_View.SetStatusText(0, reason);
    m_View.ShowMessage(reason);
    return true;
}

bool CGameFlow::IsGameUnderWay() const
{
    const int nStatus = m_Doc.m_nGameStatus;
    if (nStatus != GAME_STATUS_STOPPED && nStatus != GAME_STATUS_NO_GAME)
        return true;
    if (m_bSeriesGamePending)
        return true;
    // Between the games of a network series, and before the first: the connection stage runs and the
    // protocol starts the game when the peer is ready.
    const int nTcpState = m_Doc.m_nTcpState;
    return nStatus == GAME_STATUS_NO_GAME && nTcpState >= TCP_STATE_WAIT_LOGIN && nTcpState <= TCP_STATE_WHO_LIST;
}

std::string CGameFlow::AnalysisRefusal() const
{
    // The engine is to move in a running game: a study search would take its place. Between the moves
    // of a person, or of a remote player, it may run (a predicted-move search gives way to it).
    if (m_Doc.m_nGameStatus == GAME_STATUS_THINKING)
        return "コンピュータの思考中は検討の探索を開始できません。";
    return {};
}

std::string CGameFlow::GameToolRefusal() const
{
    // The game searches at any move (and the person's next move starts one): a tool's searches would
    // drive the same engine beside it. Stopped, the game leaves the engine free.
    if (IsGameUnderWay())
        return "対局中は実行できません。対局を中断してから実行してください。";
    return {};
}
