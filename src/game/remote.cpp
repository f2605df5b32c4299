// Moves and end-of-game words from remote players: the serial-port and thinking-library handlers and the
// shared receiver that the network handler uses too.
#include <cstdio>

#include "game/game_flow.h"
#include "game/game_view.h"
#include "game/net_host.h"
#include "platform/codepage.h"
#include "protocol/net_protocol.h"
#include "protocol/peer_text.h"
#include "records/record_data.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"
#include "shared/info_window.h"

namespace {

bool StartsWith(const std::string& line, const char* szWord)
{
    return line.rfind(szWord, 0) == 0;
}

// A game server's result: the reason of its reason line, the closing entry for it and the prefix of the
// result text. The entry is written where the side to move is the loser (the server never accepted the
// loser's last move), or the winner for a foul of the move before.
struct SServerEnding {
    int nCode;               // the closing entry; 0 none
    const char* szPrefix;    // before the winner's text
    const char* szDrawText;  // the text of a draw
};

SServerEnding ServerEnding(int nReason, int nWinner, int nToMove)
{
    const bool bDraw = nWinner < 0;
    const bool bLoserToMove = !bDraw && nWinner != nToMove;
    switch (nReason) {
    case 1:
        return {SST_SENNICHITE, "", "千日手 引き分け"};
    case 2:
    case 3:
        // A foul: an illegal move is not accepted (its mover is to move); a perpetual check is, and
        // the checked side is to move.
        return {bDraw ? SST_DRAW : bLoserToMove ? SST_FOUL_LOSS : SST_FOUL_WIN, "反則 ", "引き分け"};
    case 4:
        return {bLoserToMove ? SST_TIME_LOSS : 0, "時間切れ ", "引き分け"};
    case 5:
        return {bLoserToMove ? SST_RESIGN : 0, "", "引き分け"};
    case 6:
        // The declaring side is to move.
        return {bDraw ? SST_JISHOGI : bLoserToMove ? SST_FOUL_LOSS : SST_NYUGYOKU_WIN,
                bDraw || bLoserToMove ? "" : "入玉宣言 ", "持将棋 引き分け"};
    case 7:
        return {SST_DRAW, "", "最大手数到達 引き分け"};
    default:
        return {0, "", "引き分け"};
    }
}

// The seconds a serial-port opponent or the thinking library gave its move (",T<n>"), at most the longest
// time a record holds; 0 none.
int PeerMoveSeconds(const std::string& line)
{
    long long nSeconds = 0;
    if (ReadCsaMoveTime(line, RECORD_SECONDS_MAX, &nSeconds) == CSA_TIME_TOO_LARGE)
        OutputLog(std::string("指し手の消費時間が大きすぎる (最大") + RECORD_SECONDS_MAX_TEXT + ") -> 最大とする[" +
                      EscapeForLog(line.substr(0, 40)) + "]\r\n",
                  0x000080, 0);
    return static_cast<int>(nSeconds);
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

// The record goes back to what the game server accepted: a move of this program that it never repeated
// (sent after the time was up, or refused) is no part of the game.
void CGameFlow::DropUnacceptedMoves()
{
    const int nAccepted = m_nTcpAcceptedMoves;
    if (m_Doc.m_nTcpMode != 0 || nAccepted < 0 || nAccepted >= m_Doc.m_nLastMove)
        return;
    Log("サーバが受理していない指し手を棋譜から除く (第" + std::to_string(nAccepted + 1) + "手以降)\r\n", 0x000080, 0);
    m_Doc.SetCurrentMove(nAccepted);
    m_Doc.m_nLastMove = nAccepted;
    if (m_Doc.m_Kifu.m_nSize > nAccepted)
        m_Doc.m_Kifu.m_nSize = nAccepted;
    m_View.RebuildKifuList();
    m_View.SetEvalData(m_Doc.m_nEval, m_Doc.m_nLastMove + 1);
    m_View.Redraw();
}

// "#WIN", "#LOSE", "#DRAW" or "#CENSORED": about this program. A network peer's verdict holds whoever is
// to move; a serial-port opponent's is given on its own turn.
void CGameFlow::EndByServerResult(const std::string& word)
{
    const int nNetworkSide = NetworkSide();
    const int nRemote = nNetworkSide >= 0 ? nNetworkSide : m_Doc.m_CurrentBoard.m_nSide & 1;
    Log(word + "受信 ---------------\r\n", 0x000000, 0);
    Interrupt();
    DropUnacceptedMoves();
    const int nWinner = word == "#WIN" ? 1 - nRemote : word == "#LOSE" ? nRemote : -1;
    const SServerEnding ending = ServerEnding(m_nTcpResultReason, nWinner, m_Doc.m_CurrentBoard.m_nSide & 1);
    if (ending.nCode == 0 && m_nTcpResultReason != 0)
        Log("結果の理由と手番が合わないため終局の記録を省く\r\n", 0x000080, 0);
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;  // the server ended the game: nothing more goes to it
    m_bVerdictPending = false;
    m_Doc.m_nWinner = nWinner;
    CloseByWord(nWinner < 0 ? ending.szDrawText : WinText(ending.szPrefix, nWinner), ending.nCode);
}

void CGameFlow::ProcessReceivedMove(const std::string& line, int nEval)
{
    // A word after the end changes nothing: the record has its closing entry.
    if (m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME) {
        Log("対局終了後の受信 -> 無視:[" + EscapeForLog(MaskLoginLine(line)) + "]\r\n", 0x000080, 0);
        return;
    }
    const int s = m_Doc.m_CurrentBoard.m_nSide & 1;
    const int nNetworkSide = NetworkSide();
    if (StartsWith(line, "#WIN") || StartsWith(line, "#LOSE") || StartsWith(line, "#DRAW") ||
        StartsWith(line, "#CENSORED")) {
        EndByServerResult(line.substr(0, line.find_first_of(" ,(")));
        return;
    }
    // This program declared: only the server's verdict ends the game now.
    if (m_bVerdictPending) {
        Log("入玉宣言の判定待ちのため無視:[" + EscapeForLog(MaskLoginLine(line)) + "]\r\n", 0x000080, 0);
        return;
    }
    if (StartsWith(line, "%TORYO")) {
        if (HoldPeerResignation())
            return;
        Log("投了受信 ---------------\r\n", 0x000000, 0);
        Interrupt();
        // A network peer's resignation is its own; a serial opponent resigns its turn.
        m_Doc.m_nWinner = nNetworkSide >= 0 ? 1 - nNetworkSide : 1 - s;
        CloseByWord(WinText("", m_Doc.m_nWinner), SST_RESIGN);
    } else if (StartsWith(line, "%MATTA")) {
        Log("待った ---------------\r\n", 0x000000, 0);
        TakeBackOne();
    } else if (StartsWith(line, "%CHUDAN")) {
        Log("中断 ---------------\r\n", 0x000000, 0);
        Interrupt();
        m_View.UpdateStatusText();
    } else if (StartsWith(line, "%KACHI") && nNetworkSide >= 0 && m_Doc.m_nTcpMode == 0) {
        // A game server judges the declaration and ends the game with its result lines.
        Log("入玉宣言受信 -> サーバの判定を待つ\r\n", 0x800000, 0);
    } else if (StartsWith(line, "%KACHI")) {
        JudgeReceivedDeclaration();
    } else if (StartsWith(line, "%JISHOGI") && nNetworkSide >= 0 && m_Doc.m_nTcpMode == 1) {
        // No impasse rule is judged here: a one-to-one peer's claim on its turn is refused as its illegal
        // move would be, so that the game cannot stand stopped with the link held open.
        Log("持将棋受信 ---------------\r\n", 0x800000, 0);
        Log("持将棋の宣言は受け付けない -> 反則\r\n", 0x000080, 0);
        RefuseRemoteMove();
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
    } else if (StartsWith(line, "%")) {
        Log("サポートしないコマンドを受信しました\r\n", 0x000080, 0);
    } else {
        ReceiveMoveLine(line, nEval);
    }
}

// A network peer may resign while this side is to move (a one-to-one peer's "%TORYO" is handed on
// whenever it comes). A closing entry is the side to move's, in this record as in every KIF or CSA text,
// so the resignation waits for the peer's turn, as a game server holds a word sent out of turn: this
// side plays on as it would (its move goes to the peer as usual), and once the peer is to move the
// resignation closes the game (EndByHeldResignation). Nothing is sent back for it. True when held.
bool CGameFlow::HoldPeerResignation()
{
    const int nNetworkSide = NetworkSide();
    if (nNetworkSide < 0 || (m_Doc.m_CurrentBoard.m_nSide & 1) == nNetworkSide)
        return false;
    Log("投了受信 (相手の手番ではない) -> 相手の手番まで保留 ---------------\r\n", 0x000000, 0);
    m_bPeerResignHeld = true;
    m_View.SetStatusText(0, "相手が投了しました (相手の手番で終局します)");
    return true;
}

// The peer's held resignation, now that the peer is to move: the game ends as if it had come now.
bool CGameFlow::EndByHeldResignation()
{
    const int nNetworkSide = NetworkSide();
    if (!m_bPeerResignHeld || m_Doc.m_nGameStatus != GAME_STATUS_WAIT_TCP || nNetworkSide < 0 ||
        (m_Doc.m_CurrentBoard.m_nSide & 1) != nNetworkSide)
        return false;
    m_bPeerResignHeld = false;
    Log("投了受信 (保留していた投了) ---------------\r\n", 0x000000, 0);
    Interrupt();
    m_Doc.m_nWinner = 1 - nNetworkSide;
    CloseByWord(WinText("", m_Doc.m_nWinner), SST_RESIGN);
    return true;
}

// The declaring side is to move. A valid declaration wins with its entry; a network peer's invalid one
// loses as its illegal move would, and the one-to-one server tells the peer either verdict. A serial-port
// opponent's or the thinking library's invalid declaration leaves the game interrupted.
void CGameFlow::JudgeReceivedDeclaration()
{
    const int s = m_Doc.m_CurrentBoard.m_nSide & 1;
    const bool bNetwork = m_Doc.m_nGameStatus == GAME_STATUS_WAIT_TCP && NetworkSide() == s;
    Log("入玉宣言勝ち受信 ---------------\r\n", 0x800000, 0);
    if (m_Doc.m_CurrentBoard.CanDeclareNyuugyoku() != 1) {
        Log("入玉宣言勝ちの条件を満たしていないようです。確認してください\r\n", 0x000080, 0);
        if (bNetwork) {
            RefuseRemoteMove();
            return;
        }
        Interrupt();
        m_View.UpdateStatusText();
        return;
    }
    Log("入玉宣言勝ちチェック完了\r\n", 0x000000, 0);
    if (bNetwork && m_Doc.m_nPlayerKind[s] == PLAYER_TCP_SERVER) {
        m_pNetHost->SendLine("#JISHOGI\n");
        m_pNetHost->SendLine("#WIN\n");
    }
    Interrupt();
    m_Doc.m_nWinner = s;
    CloseByWord(WinText("入玉宣言 ", s), SST_NYUGYOKU_WIN);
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

// A move the rules refuse. A game server judges illegal moves itself. In the one-to-one mode the peer
// loses as for an illegal move: as the server this program tells the client; as the client it has no word
// for that and leaves the connection (LOGOUT, close), which also ends a series. A serial-port opponent or
// a thinking library that cannot answer with a legal move stops the game for the person to see, rather
// than wait for ever.
void CGameFlow::RefuseRemoteMove()
{
    const int nMover = m_Doc.m_CurrentBoard.m_nSide & 1;
    const int nStatus = m_Doc.m_nGameStatus;
    const bool bNetwork = nStatus == GAME_STATUS_WAIT_TCP && NetworkSide() == nMover;
    if (!bNetwork && nStatus != GAME_STATUS_WAIT_COM && nStatus != GAME_STATUS_WAIT_SIKOU)
        return;
    if (bNetwork && m_Doc.m_nTcpMode != 1)
        return;
    if (bNetwork && m_Doc.m_nPlayerKind[nMover] == PLAYER_TCP_SERVER) {
        m_pNetHost->SendLine("#ILLEGAL_MOVE\n");
        m_pNetHost->SendLine("#LOSE\n");
        Interrupt();
        m_Doc.m_nWinner = 1 - nMover;
        CloseByWord(WinText("反則 ", 1 - nMover), SST_FOUL_LOSS);
        return;
    }
    if (bNetwork) {
        Log("相手の指し手が反則のため相手の負けとして接続を閉じる\r\n", 0x000080, 0);
        Interrupt();
        m_Doc.m_nTcpState = TCP_STATE_CLOSED;  // nothing more of this game goes to the peer
        LogoutAndClose();
        const bool bSeriesCut = m_Doc.m_bRenzoku && m_Doc.m_nRenzokuRest > 0;
        if (bSeriesCut)
            m_Doc.m_nRenzokuRest = 0;  // the next game would need the connection just left
        m_Doc.m_nWinner = 1 - nMover;
        CloseByWord(WinText("反則 ", 1 - nMover), SST_FOUL_LOSS);
        // A series shows no result box: the person is told why it ends here.
        if (bSeriesCut)
            m_View.ShowMessage("相手の指し手が反則のため連続対局を終了しました");
        return;
    }
    Interrupt();
    m_View.UpdateStatusText();
    m_View.ShowMessage("相手の指し手が反則のため対局を中断しました");
}

void CGameFlow::ReceiveMoveLine(const std::string& line, int nEval)
{
    CBoard& board = m_Doc.m_CurrentBoard;
    const bool bNetwork = m_Doc.m_nGameStatus == GAME_STATUS_WAIT_TCP;
    // A line of a network peer or a serial port that is neither a move nor a word known here is only
    // logged: the peer may still send its move. A move written as one is judged. A thinking library
    // answers once: whatever it answered is judged.
    if (m_Doc.m_nGameStatus != GAME_STATUS_WAIT_SIKOU && !IsCsaMoveText(line)) {
        Log("指し手でも既知の語でもない行を受信 -> 無視:[" + EscapeForLog(MaskLoginLine(line)) + "]\r\n", 0x000080, 0);
        return;
    }
    // The time the move came with. A network move's counts on the server's clock in the mover's unit,
    // whether this program takes the move or not: the server passed it on.
    int nSeconds = 0;
    bool bNoTime = false;
    if (bNetwork) {
        const SNetMoveTime time = m_pProtocol->ChargeMoveTime(board.m_nSide & 1, line);
        nSeconds = time.nSeconds;
        bNoTime = time.bTimed && time.nSeconds == 0;
    } else {
        nSeconds = PeerMoveSeconds(line);
    }
    CSST move;
    if (!move.SetFromCSA(line, board, nullptr)) {
        Log("★★★ 受信した指し手は無効(指し手評価時にエラー) ★★★\r\n", 0x000080, 0);
        RefuseRemoteMove();
        return;
    }
    std::string text;
    move.GetString(text);
    Log("受信した指し手：", 0x000000, 5);
    Log(nSeconds != 0 ? text + " [" + std::to_string(nSeconds) + "秒]\r\n" : text, 0x000000, 5);
    move.m_nResultScore = static_cast<std::int16_t>(nEval);
    if (!move.IsValid(board)) {
        Log("★★★ 受信した指し手は無効(指し手の有効性チェックでエラー) ★★★\r\n", 0x000080, 0);
        RefuseRemoteMove();
        return;
    }
    if (move.IsUchiFuZume(board)) {
        Log("★★★ 受信した指し手は打ち歩詰めです。★★★\r\n", 0x000080, 0);
        RefuseRemoteMove();
        return;
    }
    Log("++ 受信した手を実行する\r\n", 0x800000, 5);
    m_nTcpResultReason = 0;
    if (bNetwork) {
        m_nTcpAcceptedMoves = m_Doc.m_nLastMove + 1;  // the peer's move, as the server passed it on
        // A move the server timed "T0" took no time by its clock.
        if (bNoTime)
            nSeconds = EXECUTE_NO_SECONDS;
    }
    ExecuteMove(move, nSeconds);
}
