// Moves and end-of-game words from remote players: the serial-port and thinking-library handlers and the
// shared receiver that the network handler uses too.
#include <cstdio>

#include "game/game_flow.h"
#include "game/game_view.h"
#include "game/net_host.h"
#include "platform/codepage.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"

namespace {

bool StartsWith(const std::string& line, const char* szWord)
{
    return line.rfind(szWord, 0) == 0;
}

// The closing entry of a game server's result by the reason line before it; 0 none.
int CodeOfReason(int nReason)
{
    switch (nReason) {
    case 1: case 2: return SST_SENNICHITE;
    case 3: return SST_FOUL_LOSS;
    case 4: return SST_TIME_LOSS;
    case 5: return SST_RESIGN;
    case 7: return SST_DRAW;
    default: return 0;
    }
}


}  // namespace

void CGameFlow::OnSerialReceived(WPARAM wParam, LPARAM lParam)
{
    CComPort* pPort = reinterpret_cast<CComPort*>(wParam);
    const bool bKnown = pPort != nullptr && (pPort == m_Links.pComPort[0] || pPort == m_Links.pComPort[1]);
    if (!bKnown || !pPort->IsCurrent(lParam))
        return;  // a line of a receive that was stopped or replaced
    if (m_Doc.m_nGameStatus != GAME_STATUS_WAIT_COM) {
        Log("予期しないOnSerialReceived STATUS:[" + std::to_string(m_Doc.m_nGameStatus) + "]\r\n", 0x000000, 0);
        return;
    }
    std::string line;
    pPort->GetLine(&line);
    Log("COMポートから受信:[" + EscapeForLog(line) + "]\r\n", 0x000000, 0);
    ProcessReceivedMove(line, 0);
}

void CGameFlow::OnSikouFinish(LPARAM lParam)
{
    CSikouDll* pLink = m_Links.pSikouDll;
    if (pLink == nullptr)
        return;
    const SikouFinish finish = pLink->OnFinish(lParam);
    if (finish == SIKOU_FINISH_STALE)
        return;
    if (m_Doc.m_nGameStatus != GAME_STATUS_WAIT_SIKOU) {
        Log("予期しないOnSikouDllFinish STATUS:[" + std::to_string(m_Doc.m_nGameStatus) + "]\r\n", 0x000000, 0);
        return;
    }
    if (finish == SIKOU_FINISH_ERROR) {
        Log("【SIKOU.DLL】 " + pLink->GetError() + "\r\n", 0x000080, 0);
        Interrupt();
        m_View.UpdateStatusText();
        return;
    }
    std::string move;
    pLink->GetMove(&move);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "] 評価値[%d]\r\n", pLink->GetEval());
    Log("【SIKOU.DLL】 UI受信[" + move + buffer, 0x005050, 0);
    ProcessReceivedMove(move, pLink->GetEval());
}

void CGameFlow::CloseByWord(const std::string& text, int nCode)
{
    ReportResult(text);
    m_View.UpdateStatusText();
    if (nCode != 0)
        SpecialMove(nCode);
    GameEnd();
}

// "%MATTA": one move taken back and the side to move then served. Only the remote player whose turn it
// is may ask; at the start of the record there is nothing to take back and the game waits on.
void CGameFlow::TakeBackOne()
{
    const int nStatus = m_Doc.m_nGameStatus;
    if (nStatus != GAME_STATUS_WAIT_COM && nStatus != GAME_STATUS_WAIT_TCP && nStatus != GAME_STATUS_WAIT_SIKOU) {
        Log("待った：相手の手番ではないので受け付けません\r\n", 0x000080, 0);
        return;
    }
    if (m_Doc.m_nCurrentMove <= 0) {
        Log("待った：戻す手がありません\r\n", 0x000080, 0);
        return;  // nothing to take back: the game waits on as it was
    }
    m_Doc.SetCurrentMove(m_Doc.m_nCurrentMove - 1);
    m_Doc.UpdateGameStatus();
    m_Doc.m_Predicted.Clear();
    m_View.RebuildKifuList();
    m_View.SetEvalData(m_Doc.m_nEval, m_Doc.m_nLastMove + 1);
    m_View.Redraw();
    m_View.UpdateStatusText();
    m_TurnClock.Restart();
    StartMover();
}

void CGameFlow::ProcessReceivedMove(const std::string& line, int nEval)
{
    const int s = m_Doc.m_CurrentBoard.m_nSide & 1;
    const int nReasonCode = CodeOfReason(m_nTcpResultReason);
    const int nNetworkSide = NetworkSide();
    if (StartsWith(line, "%TORYO")) {
        Log("投了受信 ---------------\r\n", 0x000000, 0);
        Interrupt();
        // A network peer's resignation is its own whenever it comes; a serial opponent resigns its turn.
        m_Doc.m_nWinner = nNetworkSide >= 0 ? 1 - nNetworkSide : 1 - s;
        CloseByWord(WinText("", m_Doc.m_nWinner), SST_RESIGN);
    } else if (StartsWith(line, "#WIN") || StartsWith(line, "#LOSE")) {
        // The server's verdict is about this program, whoever is to move when it comes.
        const bool bWin = StartsWith(line, "#WIN");
        Log(bWin ? "#WIN受信 ---------------\r\n" : "#LOSE受信 ---------------\r\n", 0x000000, 0);
        Interrupt();
        const int nRemote = nNetworkSide >= 0 ? nNetworkSide : s;
        m_Doc.m_nWinner = bWin ? 1 - nRemote : nRemote;
        CloseByWord(WinText("", m_Doc.m_nWinner), nReasonCode);
    } else if (StartsWith(line, "#DRAW")) {
        Log("#DRAW受信 ---------------\r\n", 0x000000, 0);
        Interrupt();
        m_Doc.m_nWinner = -1;
        CloseByWord("引き分け", nReasonCode);
    } else if (StartsWith(line, "%MATTA")) {
        Log("待った ---------------\r\n", 0x000000, 0);
        TakeBackOne();
    } else if (StartsWith(line, "%CHUDAN")) {
        Log("中断 ---------------\r\n", 0x000000, 0);
        Interrupt();
        m_View.UpdateStatusText();
    } else if (StartsWith(line, "%KACHI")) {
        Log("入玉宣言勝ち受信 ---------------\r\n", 0x800000, 0);
        Interrupt();
        if (m_Doc.m_CurrentBoard.CanDeclareNyuugyoku() == 1) {
            Log("入玉宣言勝ちチェック完了\r\n", 0x000000, 0);
            m_Doc.m_nWinner = s;
            CloseByWord(WinText("入玉宣言 ", s), SST_NYUGYOKU_WIN);
        } else {
            Log("入玉宣言勝ちの条件を満たしていないようです。確認してください\r\n", 0x000080, 0);
            m_View.UpdateStatusText();
        }
    } else if (StartsWith(line, "%JISHOGI") || StartsWith(line, "%HIKIWAKE")) {
        const bool bJishogi = StartsWith(line, "%JISHOGI");
        Log(bJishogi ? "持将棋受信 ---------------\r\n" : "(入玉で)引き分けの宣言受信 ---------------\r\n", 0x800000, 0);
        Log("※ 処理未実装\r\n", bJishogi ? 0x000000 : 0x000080, 0);
        Interrupt();
        m_View.UpdateStatusText();
    } else if (StartsWith(line, "%SENNICHITE")) {
        Log("千日手受信 ---------------\r\n", 0x800000, 0);
        Interrupt();
        const int nResult = m_Doc.m_CurrentBoard.CheckSennichite(m_Doc.m_History, m_Doc.m_nLastMove + 1, 0);
        if (nResult >= 1) {
            Log("千日手チェック完了\r\n", 0x000000, 0);
            Log(nResult == 1 ? "千日手\r\n" : "千日手（連続王手）\r\n", 0x000000, 0);
            m_Doc.m_nWinner = nResult == 1 ? -1 : s;
            CloseByWord(SennichiteText(), SST_SENNICHITE);
        } else {
            Log("千日手ではない？？？確認してください\r\n", 0x000080, 0);
            m_View.UpdateStatusText();
        }
    } else if (StartsWith(line, "#CENSORED")) {
        Log("最大手数到達で対局打ち切り ---------------\r\n", 0x800000, 0);
        Interrupt();
        m_Doc.m_nWinner = -1;
        CloseByWord("引き分け", nReasonCode);
    } else if (StartsWith(line, "%")) {
        Log("サポートしないコマンドを受信しました\r\n", 0x000080, 0);
    } else {
        ReceiveMoveLine(line, nEval);
    }
}

int CGameFlow::NetworkSide() const
{
    for (int nSide = 0; nSide < 2; nSide++) {
        const int nKind = m_Doc.m_nPlayerKind[nSide];
        if (nKind == PLAYER_TCP_SERVER || nKind == PLAYER_TCP_CLIENT)
            return nSide;
    }
    return -1;
}

// A game server judges illegal moves itself; as the one-to-one server this program judges and tells the
// peer; as a one-to-one client it stops the game for the person to see, rather than wait for ever.
void CGameFlow::RefuseNetworkMove()
{
    const int nMover = m_Doc.m_CurrentBoard.m_nSide & 1;
    if (m_Doc.m_nGameStatus != GAME_STATUS_WAIT_TCP || NetworkSide() != nMover || m_Doc.m_nTcpMode != 1)
        return;
    if (m_Doc.m_nPlayerKind[nMover] == PLAYER_TCP_SERVER) {
        m_pNetHost->SendLine("#ILLEGAL_MOVE\n");
        m_pNetHost->SendLine("#LOSE\n");
        Interrupt();
        m_Doc.m_nWinner = 1 - nMover;
        CloseByWord(WinText("反則 ", 1 - nMover), SST_FOUL_LOSS);
        return;
    }
    Interrupt();
    m_View.UpdateStatusText();
    m_View.ShowMessage("相手の指し手が反則のため対局を中断しました");
}

void CGameFlow::ReceiveMoveLine(const std::string& line, int nEval)
{
    CBoard& board = m_Doc.m_CurrentBoard;
    CSST move;
    int nSeconds = 0;
    if (!move.SetFromCSA(line, board, &nSeconds)) {
        Log("★★★ 受信した指し手は無効(指し手評価時にエラー) ★★★\r\n", 0x000080, 0);
        RefuseNetworkMove();
        return;
    }
    std::string text;
    move.GetString(text);
    Log("受信した指し手：", 0x000000, 5);
    Log(nSeconds != 0 ? text + " [" + std::to_string(nSeconds) + "秒]\r\n" : text, 0x000000, 5);
    move.m_nResultScore = static_cast<std::int16_t>(nEval);
    if (!move.IsValid(board)) {
        Log("★★★ 受信した指し手は無効(指し手の有効性チェックでエラー) ★★★\r\n", 0x000080, 0);
        RefuseNetworkMove();
        return;
    }
    if (move.IsUchiFuZume(board)) {
        Log("★★★ 受信した指し手は打ち歩詰めです。★★★\r\n", 0x000080, 0);
        RefuseNetworkMove();
        return;
    }
    Log("++ 受信した手を実行する\r\n", 0x800000, 5);
    m_nTcpResultReason = 0;
    ExecuteMove(move, nSeconds);
}
