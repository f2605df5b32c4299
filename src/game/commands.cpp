// The game commands: new game (after its dialog), resignation and the entering-king declaration.
#include <cstdio>
#include <ctime>

#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "remote/tcp.h"
#include "shared/info_window.h"
#include "shared/setting.h"

namespace {

bool IsNetworkKind(int nKind)
{
    return nKind == PLAYER_TCP_SERVER || nKind == PLAYER_TCP_CLIENT;
}

// Builds the record's file-name prefix from the local time as year, month, day, an underscore,
// then hour, minute and second; every field but the year is zero-padded to two digits, and tm_year
// plus 1900 and tm_mon plus 1 turn the struct's offsets into the calendar year and a month of 1 to
// 12.
std::string KifPrefixNow()
{
    const std::tm local = LocalTimeNow();
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

}  // namespace

// The conditions the dialog shows and the document holds, copied one way or the other.
template <typename Doc, typename Conditions>
void ExchangeConditions(Doc& d, Conditions& c, bool bToDoc)
{
    // The direction is fixed for the whole call: with bToDoc true the dialog's values overwrite
    // the document's, otherwise the document's values fill the dialog. The start index is not
    // among the exchanged fields and is handled by ConditionsFromDoc and NewGame.
    const auto copy = [bToDoc](auto& docField, auto& field) {
        if (bToDoc)
            docField = field;
        else
            field = docField;
    };
    // Index 0 is the first player and 1 the second, matching the way LogConditions and
    // SaveConditions label the same arrays.
    for (int i = 0; i < 2; i++) {
        copy(d.m_nPlayerKind[i], c.nPlayerKind[i]);
        copy(d.m_strName[i], c.strName[i]);
        copy(d.m_nLevel[i], c.nLevel[i]);
        copy(d.m_strForm[i], c.strForm[i]);
        copy(d.m_nComPort[i], c.nComPort[i]);
    }
    copy(d.m_bUseBook, c.bUseBook);
    copy(d.m_bBookSearch, c.bBookSearch);
    copy(d.m_bRandom, c.bRandom);
    copy(d.m_bExpectThink, c.bExpectThink);
    copy(d.m_bNyuugyoku, c.bNyuugyoku);
    copy(d.m_bSennichiteSel, c.bSennichiteSel);
    copy(d.m_bKifCommentDisp, c.bKifCommentDisp);
    copy(d.m_nTcpMode, c.nTcpMode);
    copy(d.m_strTcpClientIp, c.strTcpClientIp);
    copy(d.m_nTcpClientPort, c.nTcpClientPort);
    copy(d.m_nTcpServerPort, c.nTcpServerPort);
    copy(d.m_strTcpUserName, c.strTcpUserName);
    copy(d.m_strTcpPassword, c.strTcpPassword);
    copy(d.m_bTcpKeepPasswd, c.bTcpKeepPasswd);
    copy(d.m_bTcpExtMode, c.bTcpExtMode);
    copy(d.m_nTcpGameNameMode, c.nTcpGameNameMode);
    copy(d.m_strTcpGameName, c.strTcpGameName);
    copy(d.m_bTcpGameNameNoSpecifi, c.bTcpGameNameNoSpecifi);
    copy(d.m_bTcpChangeSide, c.bTcpChangeSide);
    copy(d.m_bRenzoku, c.bRenzoku);
    copy(d.m_nRenzokuTotal, c.nRenzokuTotal);
    copy(d.m_bEvenBoard, c.bEvenBoard);
}

// Switches the info window's output on when that window exists, moves the record to its start, and
// hands back the document's current conditions to fill the new-game dialog.
CNewGameConditions CGameFlow::BeginNewGame()
{
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->m_bWindowOutput = 1;
    GoToMove(0, 1);
    return ConditionsFromDoc();
}

// The start index is copied one way only, because NewGame takes it from the conditions instead of
// the document.
CNewGameConditions CGameFlow::ConditionsFromDoc() const
{
    CNewGameConditions c;
    ExchangeConditions(m_Doc, c, false);
    c.nStartIdx = m_Doc.m_nStartIdx;
    return c;
}

// The start index comes in as a parameter because NewGame logs before d.Init, so the document may
// still hold the previous game's index.
void CGameFlow::LogConditions(int nStartIdx) const
{
    const CTavrineDoc& d = m_Doc;
    // The if constexpr branch is chosen at compile time: string values need c_str() for %s and
    // everything else is passed as it is. A line longer than the 512-byte buffer is cut short by
    // snprintf.
    auto line = [this](const char* szFormat, auto value) {
        char buffer[512];
        if constexpr (std::is_same_v<decltype(value), std::string>)
            std::snprintf(buffer, sizeof(buffer), szFormat, value.c_str());
        else
            std::snprintf(buffer, sizeof(buffer), szFormat, value);
        Log(buffer, 0x000000, 0);
    };
    Log("対局条件 ---------------------------------\r\n", 0x000000, 0);
    line("                先手ID：%d\r\n", d.m_nPlayerKind[0]);
    line("                後手ID：%d\r\n", d.m_nPlayerKind[1]);
    line("            先手レベル：%d\r\n", d.m_nLevel[0]);
    line("            後手レベル：%d\r\n", d.m_nLevel[1]);
    line("  開始局面インデックス：%d\r\n", nStartIdx);
    line("              定跡使用：%d\r\n", d.m_bUseBook);
    line("  複数定跡の選択に読み：%d\r\n", d.m_bBookSearch);
    line("              乱数使用：%d\r\n", d.m_bRandom);
    line("              予測読み：%d\r\n", d.m_bExpectThink);
    line("    入玉宣言勝ちルール：%d\r\n", d.m_bNyuugyoku);
    line("                  先手：%s\r\n", d.m_strName[0]);
    line("                  後手：%s\r\n", d.m_strName[1]);
    line("              先手戦型：%s\r\n", d.m_strForm[0]);
    line("              後手戦型：%s\r\n", d.m_strForm[1]);
    line("         先手COMポート：%d\r\n", d.m_nComPort[0]);
    line("         後手COMポート：%d\r\n", d.m_nComPort[1]);
    line("             TCPモード：%d\r\n", d.m_nTcpMode);
    line("        クライアントIP：%s\r\n", d.m_strTcpClientIp);
    line("    クライアントポート：%d\r\n", d.m_nTcpClientPort);
    line("          サーバポート：%d\r\n", d.m_nTcpServerPort);
    line("              ユーザID：%s\r\n", d.m_strTcpUserName);
    // The password itself never reaches the log.
    line("            パスワード：%s\r\n", std::string(d.m_strTcpPassword.empty() ? "" : "********"));
    line("      パスワードを保存：%d\r\n", d.m_bTcpKeepPasswd);
    line("         TCP拡張モード：%d\r\n", d.m_bTcpExtMode);
    line("        GameNameモード：%d\r\n", d.m_nTcpGameNameMode);
    line("              GameName：%s\r\n", d.m_strTcpGameName);
    line("              連続対局：%d\r\n", d.m_bRenzoku);
    line("            連続対局数：%d\r\n", d.m_nRenzokuTotal);
    line("          開始局面指定：%d\r\n", d.m_bEvenBoard);
    line("      棋譜コメント出力：%d\r\n", d.m_bKifCommentDisp);
    Log("------------------------------------------\r\n", 0x000000, 0);
}

// Copies the document into the settings and then writes the game and TCP sections. The series,
// start-position and start-index choices are not copied here.
void CGameFlow::SaveConditions(int bExpectThinkChosen) const
{
    if (g_pSetting == nullptr)
        return;
    CSetting& s = *g_pSetting;
    const CTavrineDoc& d = m_Doc;
    s.m_nSentePlayer = d.m_nPlayerKind[0];
    s.m_nGotePlayer = d.m_nPlayerKind[1];
    s.m_strSenteName = d.m_strName[0];
    s.m_strGoteName = d.m_strName[1];
    s.m_nSenteLevel = d.m_nLevel[0];
    s.m_nGoteLevel = d.m_nLevel[1];
    s.m_strFormSente = d.m_strForm[0];
    s.m_strFormGote = d.m_strForm[1];
    s.m_nSenteComPort = d.m_nComPort[0];
    s.m_nGoteComPort = d.m_nComPort[1];
    s.m_bUseBook = d.m_bUseBook;
    s.m_bBookSearch = d.m_bBookSearch;
    s.m_bRandom = d.m_bRandom;
    s.m_bExpectThink = bExpectThinkChosen;  // as ticked, also when this game has no use for it
    s.m_bNyuugyoku = d.m_bNyuugyoku;
    s.m_bSennichiteSel = d.m_bSennichiteSel;
    s.m_bKifCommentDisp = d.m_bKifCommentDisp;
    s.m_nTcpMode = d.m_nTcpMode;
    s.m_strTcpClientIp = d.m_strTcpClientIp;
    s.m_nTcpClientPort = d.m_nTcpClientPort;
    s.m_nTcpServerPort = d.m_nTcpServerPort;
    s.m_strTcpUserName = d.m_strTcpUserName;
    s.m_strTcpPassword = d.m_strTcpPassword;
    s.m_bTcpKeepPasswd = d.m_bTcpKeepPasswd;
    s.m_bTcpExtMode = d.m_bTcpExtMode;
    s.m_nTcpGameNameMode = d.m_nTcpGameNameMode;
    s.m_strTcpGameName = d.m_strTcpGameName;
    s.m_bTcpGameNameNoSpecifi = d.m_bTcpGameNameNoSpecifi;
    s.m_bTcpChangeSide = d.m_bTcpChangeSide;
    // The game starts all the same; the person learns that the conditions were not kept.
    if (!s.SaveGame() || !s.SaveTcp()) {
        // The settings' own error text is appended, so the person sees why the file could not be
        // written.
        const std::string text = "対局条件を設定ファイルに保存できませんでした。\n" + s.m_strFileError;
        Log(text + "\r\n", 0x000080, 0);
        m_View.ShowMessage(text);
    }
}

// The order matters: the conditions go into the document before they are logged and saved, and the
// board is set up before GameStart.
void CGameFlow::NewGame(const CNewGameConditions& conditions)
{
    if (RefuseGameEntry())
        return;
    CTavrineDoc& d = m_Doc;
    CNewGameConditions c = conditions;
    ExchangeConditions(d, c, true);
    // The document's book-search flag is set to 0 whatever the dialog held, so it is also logged
    // and saved as 0.
    d.m_bBookSearch = 0;
    // The series count includes the game now starting. For example, a total of 5 leaves 4 games
    // still to play.
    d.m_nRenzokuRest = c.nRenzokuTotal - 1;
    for (int& n : d.m_nResultCount)
        n = 0;
    d.m_strKifPrefix = KifPrefixNow();
    const int bExpectThinkChosen = d.m_bExpectThink;
    // Pondering is switched off only when both sides are engine or DLL players. The ticked value
    // was kept above so the settings still record it.
    const auto noPonder = [](int nKind) { return nKind == PLAYER_ENGINE || nKind == PLAYER_SIKOU_DLL; };
    if (noPonder(d.m_nPlayerKind[0]) && noPonder(d.m_nPlayerKind[1]))
        d.m_bExpectThink = 0;

    LogConditions(c.nStartIdx);
    SaveConditions(bExpectThinkChosen);
    // A start index of -2 logs an error and skips Init, yet the view update and GameStart below
    // still run.
    if (c.nStartIdx == -2) {
        Log("エラー ::: CTavrineDoc::Init  nStartIdxが不正\r\n", 0x000080, 0);
    } else {
        if (c.nStartIdx == TEAI_CURRENT)
            ReopenAtCursor();  // the record goes on from the board, not from after its end
        d.Init(c.nStartIdx);
    }
    // Any start index of 1 or more sets the view's handicap flag, and an index below 1 clears it.
    m_View.SetEvalHandicap(c.nStartIdx >= 1 ? 1 : 0);
    GameStart();
}

void CGameFlow::OnResign()
{
    if (!CanResign())
        return;  // in a network game only this program's own turn can be resigned
    MoveCursor(0, 1, false);  // the opponent hears "%TORYO" only
    // The side to move is the side that resigns, so the winner is the other side, 1 - s.
    const int s = m_Doc.m_CurrentBoard.m_nSide & 1;
    const int nOther = m_Doc.m_nPlayerKind[1 - s];
    if (nOther == PLAYER_COM)
        Log("COM PORT 投了送信\r\n", 0x000000, 0);
    else if (IsNetworkKind(nOther))
        Log("TCP投了送信\r\n", 0x000000, 0);
    m_Doc.m_nWinner = 1 - s;
    // Counted in a series like every result, without the result window.
    if (m_Doc.m_bRenzoku)
        m_Doc.AddResult();
    SpecialMove(SST_RESIGN);
    GameEnd();
}

void CGameFlow::OnDeclareWin()
{
    if (!CanDeclareWin())
        return;
    // The mark is taken before the modal message so that any change made while the box was open
    // can be detected afterwards.
    const int s = m_Doc.m_CurrentBoard.m_nSide & 1;
    const std::string label = s == 0 ? "先手" : "後手";
    const SGameMark mark = MarkGame();
    m_View.ShowMessage(label + " 入玉で勝ちを宣言します");
    // The peer, the server or the clock may have ended the game while the box was open: it has had its
    // end, and the declaration is no longer to be made.
    if (!IsSameGame(mark) || !CanDeclareWin()) {
        Log(label + " 入玉宣言：確認の間に対局が終わったため取り消し\r\n", 0x000080, 0);
        return;
    }
    Log(label + " 入玉宣言勝ち\r\n", 0x000000, 0);
    m_Doc.m_nWinner = s;
    MoveCursor(0, 1, false);  // the opponent hears "%KACHI" only
    const int nOther = m_Doc.m_nPlayerKind[1 - s];
    if (nOther == PLAYER_COM)
        Log("COM PORT 勝ち送信\r\n", 0x000000, 0);
    else if (IsNetworkKind(nOther))
        Log("TCP勝ち送信\r\n", 0x000000, 0);
    // When the declaration goes to the server, the flow returns here without recording a result or
    // ending the game.
    if (DeclareToServer())
        return;
    if (m_Doc.m_bRenzoku)
        m_Doc.AddResult();
    SpecialMove(SST_NYUGYOKU_WIN);
    GameEnd();
}

// The game is marked before the modal box; only if nothing changed while it was open does the game
// end with a suspend move.
void CGameFlow::EndAtMoveLimit()
{
    char text[128];
    std::snprintf(text, sizeof(text), "%d手までしか対応していません。対局を終了します。", KIFU_MAX);
    const SGameMark mark = MarkGame();
    m_View.ShowMessage(text);
    // The peer, the server or a series may have ended this game or begun the next while the box was
    // open: that end was the game's own.
    if (!IsSameGame(mark)) {
        Log("最大手数の終局：確認の間に対局が終わったため取り消し\r\n", 0x000080, 0);
        return;
    }
    SpecialMove(SST_SUSPEND);
    GameEnd();
}

// The generation, the last move and the game status together identify a game's state. A change in
// any one of them makes IsSameGame false.
CGameFlow::SGameMark CGameFlow::MarkGame() const
{
    return {m_nGeneration, m_Doc.m_nLastMove, m_Doc.m_nGameStatus};
}

bool CGameFlow::IsSameGame(const SGameMark& mark) const
{
    return m_nGeneration == mark.nGeneration && m_Doc.m_nLastMove == mark.nLastMove &&
           m_Doc.m_nGameStatus == mark.nStatus;
}

// The checks run in order, and the first refusal wins: a pending verdict, a held resignation from
// the peer, or the network side to move all block resignation before the status is looked at.
bool CGameFlow::CanResign() const
{
    if (m_bVerdictPending)
        return false;  // this program's declaration is the server's to judge now
    if (m_bPeerResignHeld)
        return false;  // the peer has resigned: its turn ends the game
    const int nNetworkSide = NetworkSide();
    // A negative NetworkSide means there is no network player, so this check is skipped.
    if (nNetworkSide >= 0 && (m_Doc.m_CurrentBoard.m_nSide & 1) == nNetworkSide)
        return false;  // the network player is to move: resigning is its word, not ours
    if (m_Doc.m_nGameStatus == GAME_STATUS_WAIT_INPUT)
        return true;
    // Outside waiting for input, resignation is allowed only while a network game is in progress.
    return IsNetworkGameRunning();
}

// All four conditions must hold: the game waits for input, a person is to move, the entering-king
// rule is on and the board allows the declaration.
bool CGameFlow::CanDeclareWin() const
{
    const int s = m_Doc.m_CurrentBoard.m_nSide & 1;
    return m_Doc.m_nGameStatus == GAME_STATUS_WAIT_INPUT && m_Doc.m_nPlayerKind[s] == PLAYER_HUMAN &&
           m_Doc.m_bNyuugyoku == 1 && m_Doc.m_CurrentBoard.CanDeclareNyuugyoku() == 1;
}

// A connect state of 2 together with the document's game state counts as a running network game.
bool CGameFlow::IsNetworkGameRunning() const
{
    return m_Links.pTcp != nullptr && m_Links.pTcp->GetConnectState() == 2 && m_Doc.m_nTcpState == TCP_STATE_GAME;
}

// A running network game can never be stopped here. A pending network start, an active game or a
// running search can be stopped.
bool CGameFlow::CanStop() const
{
    if (IsNetworkGameRunning())
        return false;
    if (NetworkStartStage() != ENetStart::NONE)
        return true;  // "停止" gives the start up
    const int nStatus = m_Doc.m_nGameStatus;
    if (nStatus != GAME_STATUS_STOPPED && nStatus != GAME_STATUS_NO_GAME)
        return true;
    return m_pSearch != nullptr && m_pSearch->IsRunning();
}
