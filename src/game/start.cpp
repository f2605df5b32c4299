// The start of a game: the start-position list, the reports, the links, the turn clock and the first mover.
#include <cstdio>

#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "game/net_host.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"
#include "remote/tcp.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

double Rate(int nWins, int nLosses)
{
    return nWins + nLosses == 0 ? 0.0 : nWins * 100.0 / (nWins + nLosses);
}

bool HasPlayer(const CTavrineDoc& doc, int nKind)
{
    return doc.m_nPlayerKind[0] == nKind || doc.m_nPlayerKind[1] == nKind;
}

bool HasNetworkPlayer(const CTavrineDoc& doc)
{
    return HasPlayer(doc, PLAYER_TCP_SERVER) || HasPlayer(doc, PLAYER_TCP_CLIENT);
}

}  // namespace

void CGameFlow::LogSeriesLine() const
{
    const int* n = m_Doc.m_nResultCount;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer),
                  "【連続通信対局】 残り回数[%d]  %d勝 %d敗 %d分 勝率:%.2f%% (先手勝率:%.2f%% 後手勝率:%.2f%%)\r\n",
                  m_Doc.m_nRenzokuRest, n[0], n[1], n[2], Rate(n[0], n[1]), Rate(n[3], n[4]), Rate(n[6], n[7]));
    Log(buffer, 0x000000, 0);
}

// The first game of a series against a network client starts from the list's positions.
bool CGameFlow::PrepareEvenBoard()
{
    const int* n = m_Doc.m_nResultCount;
    const bool bFirstOfSeries = m_Doc.m_bRenzoku && n[0] == 0 && n[1] == 0 && n[2] == 0;
    if (!HasPlayer(m_Doc, PLAYER_TCP_SERVER) || !bFirstOfSeries || !m_Doc.m_bEvenBoard)
        return true;
    std::string error;
    std::vector<std::string> boards;
    if (!ReadEvenBoardList(m_Files.strEvenBoard, &boards, &error)) {
        Log(error + "\r\n", 0x000080, 0);
        m_View.ShowMessage(error);
        return false;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "開始局面数 : %d\r\n", static_cast<int>(boards.size()));
    Log(buffer, 0x000000, 0);
    // Slots whose text does not read as a position stay empty.
    for (std::string& text : boards) {
        CBoard scratch{};
        if (!scratch.Init(text)) {
            Log("[" + text + "]はうまく読みこめませんでした。\r\n", 0x000080, 0);
            text.clear();
        }
    }
    // Each slot keeps the number of its block in the file, so that a failure can name it.
    const int nCount = static_cast<int>(boards.size());
    std::vector<int> entries(boards.size());
    for (int j = 0; j < nCount; j++)
        entries[j] = j + 1;
    for (int j = 0; j < nCount; j++) {
        const int d = RandLcg() % nCount;
        if (d != j) {
            std::swap(boards[j], boards[d]);
            std::swap(entries[j], entries[d]);
        }
    }
    m_EvenBoards = std::move(boards);
    m_EvenBoardEntries = std::move(entries);
    m_nEvenBoardIdx = 0;
    TakeNextEvenBoard();
    return SetUpEvenBoard(false);
}

void CGameFlow::TakeNextEvenBoard()
{
    m_nEvenBoardEntry = m_EvenBoardEntries[m_nEvenBoardIdx];
    m_strEvenBoard = m_EvenBoards[m_nEvenBoardIdx++];
}

bool CGameFlow::SetUpEvenBoard(bool bSeries)
{
    if (m_Doc.Init(m_strEvenBoard.c_str()))
        return true;
    char entry[32];
    std::snprintf(entry, sizeof(entry), "%d", m_nEvenBoardEntry);
    std::string text = "開始局面ファイル[" + m_Files.strEvenBoard + "]の" + entry + "番目の局面を設定できません。";
    if (bSeries)
        text += "連続対局を終了します。";
    Log(text + "\r\n", 0x000080, 0);
    m_View.ShowMessage(text);
    return false;
}

std::string CGameFlow::SeriesTitle() const
{
    std::string title;
    m_Doc.GetTitleText(&title);
    if (m_Doc.m_bRenzoku) {
        const int* n = m_Doc.m_nResultCount;
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "       ＊＊＊ %d勝 %d敗 %d分 勝率:%.2f (残:%d) ＊＊＊", n[0], n[1], n[2],
                      Rate(n[0], n[1]), m_Doc.m_nRenzokuRest);
        title += buffer;
    }
    return title;
}

bool CGameFlow::OpenComPorts()
{
    for (int nSide = 0; nSide < 2; nSide++) {
        if (m_Doc.m_nPlayerKind[nSide] != PLAYER_COM)
            continue;
        std::string name = m_Files.strComDevice[nSide];
        if (name.empty())
            name = "COM" + std::to_string(m_Doc.m_nComPort[nSide]);
        CComPort* pPort = m_Links.pComPort[nSide];
        if (pPort == nullptr || !pPort->Open(m_pReceiver, name.c_str())) {
            Log("COM PORT初期化失敗[" + name + "]\r\n", 0x000080, 0);
            m_View.ShowMessage("COM PORT初期化失敗[" + name + "]");
            return false;
        }
    }
    return true;
}

bool CGameFlow::InitSikouDll()
{
    if (!HasPlayer(m_Doc, PLAYER_SIKOU_DLL))
        return true;
    // The library is loaded when a game first chooses it.
    if (m_Links.pSikouDll != nullptr && !m_Links.pSikouDll->IsLoaded())
        m_Links.pSikouDll->Load(m_pReceiver, m_Files.strSikouLibrary);
    if (m_Links.pSikouDll != nullptr && m_Links.pSikouDll->Init(&m_Doc.m_CurrentBoard))
        return true;
    if (m_Links.pSikouDll == nullptr) {
        Log("【SIKOU.DLL】 SIKOU.DLLが無効です\r\n", 0x000080, 0);
    }
    Log("【SIKOU.DLL】 初期化失敗\r\n", 0x000080, 0);
    m_View.ShowMessage("【SIKOU.DLL】 初期化失敗");
    return false;
}

void CGameFlow::LogStartReport()
{
    Log("■■■■■■　対局開始　■■■■■■\r\n", 0x000000, 5);
    Log("　先手：" + PlayerName(0) + "\r\n", 0x000000, 5);
    Log("　後手：" + PlayerName(1) + "\r\n", 0x000000, 5);
    Log("　開始日時：" + m_Doc.m_strStartTime + "\r\n", 0x000000, 5);
    Log("　開始盤面：\r\n" + m_Doc.m_CurrentBoard.GetBODString(m_Doc.m_nStartIdx, 0) + "\r\n", 0x000000, 5);
    if (m_Doc.m_bRenzoku)
        LogSeriesLine();
}

void CGameFlow::GameStart()
{
    Log("■ 対局開始処理 -------------------- \r\n", 0x808000, 4);
    m_bSeriesGamePending = false;
    ClearTablesForNewSearch();
    m_View.SetTitle(SeriesTitle());

    if (m_Doc.m_nTcpState == 0) {
        if (m_Doc.m_bRenzoku && g_pInfoWindow != nullptr)
            g_pInfoWindow->ClearOutput();
        if (!PrepareEvenBoard()) {
            FailStart();
            return;
        }
        // A network game goes on from the protocol once its connection stage is done.
        if (HasNetworkPlayer(m_Doc)) {
            StartNetworkStage();
            return;
        }
    }
    m_nGeneration++;
    m_nSearchTag = -1;
    m_bPondering = 0;
    if (m_pSearch != nullptr) {
        const bool bServerGame = m_Doc.m_nTcpMode == 0 && (m_Doc.m_nPlayerKind[0] == PLAYER_TCP_SERVER ||
                                                          m_Doc.m_nPlayerKind[1] == PLAYER_TCP_SERVER ||
                                                          m_Doc.m_nPlayerKind[1] == PLAYER_TCP_CLIENT);
        m_pSearch->SetRandomBook(m_Doc.m_bRenzoku && !bServerGame ? 1 : 0);
    }
    m_View.RebuildKifuList();
    m_View.SetEvalData(m_Doc.m_nEval, m_Doc.m_nLastMove + 1);
    m_sstPredicted.Clear();
    m_bVerdictPending = false;
    m_bPeerResignHeld = false;
    m_View.Redraw();
    m_Doc.m_strStartTime = GetDateTimeText();
    m_Doc.m_strEndTime.clear();  // a game has its end date once it has ended
    LogStartReport();
    if (!OpenComPorts() || !InitSikouDll()) {
        FailStart();
        return;
    }
    m_TurnClock.Restart();
    m_Doc.UpdateGameStatus();
    StartMover();
    m_View.UpdateStatusText();
    m_View.SetComment("");
    m_strNextComment.clear();
}

// A start that failed: the ports are closed and no game shows; the board and the record list show the
// document as it is.
void CGameFlow::FailStart()
{
    CloseLinks();
    m_Doc.m_nGameStatus = GAME_STATUS_NO_GAME;
    m_View.RebuildKifuList();
    m_View.SetEvalData(m_Doc.m_nEval, m_Doc.m_nLastMove + 1);
    m_View.Redraw();
    m_View.UpdateStatusText();
}

void CGameFlow::ClearTablesForNewSearch()
{
    if (m_pSearch == nullptr)
        return;
    StopSearch();
    m_pSearch->ClearTables();
}

CSearchRequest CGameFlow::MakeSearchRequest(const CBoard& board, const CSST* pPonderMove) const
{
    const int nSide = board.m_nSide & 1;
    CSearchRequest request;
    request.m_Board = board;
    request.m_StartBoard = m_Doc.m_StartBoard;
    for (int i = 0; i < m_Doc.m_nCurrentMove && i < m_Doc.m_Kifu.m_nSize; i++)
        request.m_Record.push_back(m_Doc.m_Kifu[i]);
    if (pPonderMove != nullptr)
        request.m_Record.push_back(*pPonderMove);
    request.m_nKind = SEARCH_NORMAL_TSUME;
    request.m_nLevel = m_Doc.m_nLevel[nSide];
    request.m_nOwnTime = m_Doc.m_nTotalTime[nSide];
    request.m_nEnemyTime = m_Doc.m_nTotalTime[1 - nSide];
    request.m_dMaxSeconds = NetworkThinkingCap(nSide);
    request.m_bUseBook = m_Doc.m_bUseBook;
    request.m_bBookSearch = m_Doc.m_bBookSearch;
    request.m_bRandom = m_Doc.m_bRandom;
    request.m_bSennichiteSel = m_Doc.m_bSennichiteSel;
    request.m_bNyuugyoku = m_Doc.m_bNyuugyoku;
    request.m_strForm[nSide] = m_Doc.m_strForm[nSide];
    request.m_strForm[1 - nSide] = "全戦型";
    return request;
}

void CGameFlow::StartSearch(const CBoard& board, int bPonder, const CSST* pPonderMove)
{
    if (m_pSearch == nullptr)
        return;
    CSearchRequest request = MakeSearchRequest(board, pPonderMove);
    request.m_bPredicted = bPonder;
    if (pPonderMove != nullptr)
        request.m_PredictedMove = *pPonderMove;
    // An analysis that was stopped never finished: its flag must not swallow this search's result.
    m_Doc.m_bAnalysis = 0;
    m_bPondering = bPonder;
    m_nSearchTag = m_nGeneration;
    m_pSearch->Start(request, m_nGeneration);
}

void CGameFlow::StartComReceive()
{
    Log("COM PORT 受信開始\r\n", 0x000000, 0);
    CComPort* pPort = m_Links.pComPort[m_Doc.m_CurrentBoard.m_nSide & 1];
    if (pPort == nullptr)
        return;
    pPort->StopReceive();
    pPort->StartReceive();
}

std::string CGameFlow::NetworkGameRefusal() const
{
    std::string reason = GameEntryRefusal();
    if (!reason.empty())
        return reason;
    // An offer on a login-only connection while a game of this program's own runs: that game is not
    // replaced under the person.
    const int nStatus = m_Doc.m_nGameStatus;
    if (nStatus != GAME_STATUS_STOPPED && nStatus != GAME_STATUS_NO_GAME)
        return "対局中は通信対局を開始できません。";
    // A box or dialog of the person's runs its event loop under the line: a game begun there would be
    // overrun by the dialog's own action (a new game, a file opened) once it closes.
    if (m_View.IsBoxOpen())
        return "ダイアログを開いている間は通信対局を開始できません。";
    return {};
}

void CGameFlow::RefuseNetworkGame(const std::string& reason)
{
    Log("TCP:対局を開始できないため切断 (" + reason + ")\r\n", 0x000080, 0);
    if (m_Links.pTcp != nullptr && m_Links.pTcp->IsClient()) {
        LogoutAndClose();
    } else {
        m_pNetHost->CloseLink(0);
        m_View.SetChatUser("");
    }
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_View.ChatAppend("TCP:接続を閉じました\r\n", 0x000080);
    m_View.SetStatusText(0, reason);
    m_View.ShowMessage("TCP:対局を開始できません。\n" + reason);
}
