// The game document: construction, new records, the record cursor and the players.
#include "records/tavrine_doc.h"

#include <cstdio>

#include "board/board_text.h"
#include "opening/strategy.h"
#include "records/record_version.h"
#include "search/engine_data.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

namespace {

// Copies the player settings and options of each side from the settings object into the document,
// with index 0 for the first player (sente) and 1 for the second (gote); the other network and
// series fields keep what the constructor gives them.
void CopySettings(CTavrineDoc& doc, const CSetting& s)
{
    doc.m_nPlayerKind[0] = s.m_nSentePlayer;
    doc.m_nPlayerKind[1] = s.m_nGotePlayer;
    doc.m_strName[0] = s.m_strSenteName;
    doc.m_strName[1] = s.m_strGoteName;
    doc.m_nLevel[0] = s.m_nSenteLevel;
    doc.m_nLevel[1] = s.m_nGoteLevel;
    doc.m_bRandom = s.m_bRandom;
    doc.m_bUseBook = s.m_bUseBook;
    doc.m_bExpectThink = s.m_bExpectThink;
    doc.m_bNyuugyoku = s.m_bNyuugyoku;
    doc.m_bSennichiteSel = s.m_bSennichiteSel;
    doc.m_bKifCommentDisp = s.m_bKifCommentDisp;
    doc.m_strForm[0] = s.m_strFormSente;
    doc.m_strForm[1] = s.m_strFormGote;
    doc.m_nComPort[0] = s.m_nSenteComPort;
    doc.m_nComPort[1] = s.m_nGoteComPort;
    doc.m_nTcpMode = s.m_nTcpMode;
    doc.m_strTcpClientIp = s.m_strTcpClientIp;
    doc.m_nTcpClientPort = s.m_nTcpClientPort;
    doc.m_nTcpServerPort = s.m_nTcpServerPort;
    doc.m_strTcpUserName = s.m_strTcpUserName;
    doc.m_strTcpPassword = s.m_strTcpPassword;
    doc.m_bTcpKeepPasswd = s.m_bTcpKeepPasswd;
    doc.m_bTcpExtMode = s.m_bTcpExtMode;
    doc.m_nTcpGameNameMode = s.m_nTcpGameNameMode;
    doc.m_strTcpGameName = s.m_strTcpGameName;
    doc.m_bTcpGameNameNoSpecifi = s.m_bTcpGameNameNoSpecifi;
    doc.m_bTcpChangeSide = s.m_bTcpChangeSide;
}

// Without a settings object (tests, tools): a human against the engine, every option off.
void CopyBuiltInDefaults(CTavrineDoc& doc)
{
    // The names stay empty, so GetPlayerName builds them from these kinds.
    doc.m_nPlayerKind[0] = PLAYER_HUMAN;
    doc.m_nPlayerKind[1] = PLAYER_ENGINE;
    doc.m_nLevel[0] = doc.m_nLevel[1] = 1;
    doc.m_bRandom = doc.m_bUseBook = doc.m_bExpectThink = doc.m_bNyuugyoku = 0;
    doc.m_bSennichiteSel = doc.m_bKifCommentDisp = 0;
    doc.m_strForm[0] = doc.m_strForm[1] = "全戦型";
    doc.m_nComPort[0] = doc.m_nComPort[1] = 1;
    doc.m_nTcpMode = doc.m_nTcpClientPort = doc.m_nTcpServerPort = 0;
    doc.m_bTcpKeepPasswd = doc.m_bTcpExtMode = doc.m_nTcpGameNameMode = 0;
    doc.m_bTcpGameNameNoSpecifi = doc.m_bTcpChangeSide = 0;
}

// The status that waits on a player of the given kind. Any other kind, PLAYER_TCP included, gives
// -1: UpdateGameStatus then falls back to GAME_STATUS_WAIT_INPUT, and SetStatusToMove leaves the
// status as it was.
int StatusOfKind(int nKind)
{
    switch (nKind) {
    case PLAYER_HUMAN:
        return GAME_STATUS_WAIT_INPUT;
    case PLAYER_ENGINE:
        return GAME_STATUS_THINKING;
    case PLAYER_COM:
        return GAME_STATUS_WAIT_COM;
    case PLAYER_TCP_SERVER:
    case PLAYER_TCP_CLIENT:
        return GAME_STATUS_WAIT_TCP;
    case PLAYER_SIKOU_DLL:
        return GAME_STATUS_WAIT_SIKOU;
    default:
        return -1;
    }
}

// 1 only for PLAYER_ENGINE; AddResult counts results from that side's view.
int IsEngine(const CTavrineDoc& doc, int side) { return doc.m_nPlayerKind[side] == PLAYER_ENGINE; }

// The level digits after a prefix: one digit when followed by cEnd, else two; 0 when they are no digits.
int ReadLevel(const std::string& name, std::size_t pos, char cEnd)
{
    auto digit = [&](std::size_t i) { return i < name.size() && name[i] >= '0' && name[i] <= '9'; };
    if (!digit(pos))
        return 0;
    // A third digit is never read. For example, "Tavrine_LV5_Ver" read from pos 10 gives 5,
    // "Tavrine_LV12_" gives 12, and "Lv123" read from 2 gives 12.
    if (pos + 1 >= name.size() || name[pos + 1] == cEnd || !digit(pos + 1))
        return name[pos] - '0';
    return (name[pos] - '0') * 10 + (name[pos + 1] - '0');
}

}  // namespace

// The position's key, with m_bOute set only when the side to move has a king and IsOute holds for
// the other side; index n of m_History is the position after n entries.
void MakeHistoryKey(const CBoard& board, CBoardKey& key)
{
    board.GetKey(key);
    const CKoma* pOu = board.GetOu(board.m_nSide);
    key.m_bOute = pOu && board.IsOute(board.m_nSide ^ 1) ? 1 : 0;
}

CTavrineDoc::CTavrineDoc()
{
    // The record is bound to the document's own storage first, since Init below sets its size.
    m_Kifu.Bind(m_KifuStorage, KIFU_MAX);
    if (g_pSetting)
        CopySettings(*this, *g_pSetting);
    else
        CopyBuiltInDefaults(*this);
    m_bBookSearch = 0;
    m_nTcpState = 0;
    m_bTcpGameSideFree = 0;
    m_bRenzoku = 0;
    m_nRenzokuTotal = 100000;
    m_nRenzokuRest = 0;
    for (int& n : m_nResultCount)
        n = 0;
    m_bEvenBoard = 0;
    m_bReverse = 0;
    m_nGameStatus = GAME_STATUS_NO_GAME;
    m_nWinner = -1;
    m_bAnalysis = 0;
    m_nAnalysisLevel = 14;
    m_dAnalysisTime = 10.0;
    m_nCurrentMove = m_nLastMove = m_nStartIdx = 0;
    m_nPredictHits = m_nPredictCount = 0;
    m_Predicted.Clear();
    m_strStartTime = GetDateTimeText();
    m_strEndTime = m_strStartTime;
    Init(TEAI_HIRATE, nullptr);
    // Init sets GAME_STATUS_THINKING when the first player is the engine, so the status is set
    // back here: a new document starts with no game.
    m_nGameStatus = GAME_STATUS_NO_GAME;
    m_strFileName.clear();
}

// Empties the comment, time and evaluation of each index from nFrom to KIFU_MAX; a negative nFrom
// counts as 0. The history keys are left as they are.
void CTavrineDoc::ClearRecordArrays(int nFrom)
{
    for (int i = nFrom < 0 ? 0 : nFrom; i < KIFU_MAX; i++) {
        m_strComment[i].clear();
        m_nTime[i] = 0;
        m_nEval[i] = 0;
    }
}

void CTavrineDoc::Init(int nStartIdx, const CBoard* pBoard)
{
    // TEAI_CURRENT keeps the start index, the start position and the record up to the cursor; any
    // other index starts a new record.
    if (nStartIdx != TEAI_CURRENT)
        m_nStartIdx = nStartIdx;
    m_nWinner = -1;
    m_nTcpState = 0;
    m_bReverse = 0;
    m_nGameStatus = GAME_STATUS_NO_GAME;
    if (m_nPlayerKind[0] == PLAYER_ENGINE)
        m_nGameStatus = GAME_STATUS_THINKING;
    // The board is shown reversed when the engine or a COM player has the first move against a
    // human.
    if ((m_nPlayerKind[0] == PLAYER_ENGINE || m_nPlayerKind[0] == PLAYER_COM) && m_nPlayerKind[1] == PLAYER_HUMAN)
        m_bReverse = 1;
    m_Predicted.m_nSrcOwner = 255;
    m_Predicted.m_nScore = 0;
    m_nPredictHits = m_nPredictCount = 0;

    if (nStartIdx == TEAI_CURRENT) {
        // The cursor becomes the end: entries after it are dropped, and their data are cleared
        // from the cursor's index on, which includes the current position's comment.
        m_nLastMove = m_nCurrentMove;
        if (m_Kifu.m_nSize > m_nCurrentMove)
            m_Kifu.m_nSize = m_nCurrentMove;
        ClearRecordArrays(m_nCurrentMove);
    } else {
        m_nTotalTime[0] = m_nTotalTime[1] = 0;
        m_nCurrentMove = m_nLastMove = 0;
        m_Kifu.m_nSize = 0;
        ClearRecordArrays(0);
        // Nothing of the record before stays with the new one: its texts go, and its dates become
        // those of now, as for a new document.
        m_strEvent.clear();
        m_strOpening.clear();
        m_strLoadWarning.clear();
        m_strStartTime = GetDateTimeText();
        m_strEndTime = m_strStartTime;
        if (nStartIdx == TEAI_OTHER && pBoard) {
            SetStartBoard(pBoard);
            // A board holding all KOMA_MAX pieces counts as TEAI_CURRENT and one with fewer as
            // TEAI_OTHER, unless GetTeaiIndex names a handicap, which then wins.
            m_nStartIdx = pBoard->m_nKomaNum < KOMA_MAX ? TEAI_OTHER : TEAI_CURRENT;
            const int nTeai = pBoard->GetTeaiIndex();
            if (nTeai > 0)
                m_nStartIdx = nTeai;
        } else if (nStartIdx >= TEAI_KYO && nStartIdx <= TEAI_KYUMAI) {
            SetStartBoard(GetTeaiBOD(nStartIdx).c_str());
            m_nStartIdx = nStartIdx;
        } else {
            CBoard board{};
            board.InitHirate();
            SetStartBoard(&board);
            m_nStartIdx = TEAI_HIRATE;
        }
    }
    m_strFileName.clear();
}

void CTavrineDoc::Init(int nStartIdx)
{
    // Without a board, TEAI_OTHER has no start position, so it is refused with a log line and the
    // document stays unchanged.
    if (nStartIdx == TEAI_OTHER) {
        OutputLog("エラー ::: CTavrineDoc::Init  nStartIdxが不正\r\n", 0x000080);
        return;
    }
    Init(nStartIdx, nullptr);
}

namespace {

// Reads a position text with one of the board's readers; a refused text is logged with its reason
// (pszWho's line first, in its colour) and leaves the board unused.
template <typename Reader>
bool ReadPositionText(CBoard& board, const char* pszText, const std::string& who, COLORREF colour, Reader read)
{
    // A null text counts as refused. The log names the caller, then gives the text and the
    // reader's reason.
    std::string strError;
    if (pszText && read(board, std::string(pszText), &strError))
        return true;
    OutputLog(who + "盤面文字列が不正\r\n", colour);
    OutputLog(std::string(pszText ? pszText : "") + "\r\n" + strError);
    return false;
}

// The text is read into a local board, so a refused text leaves the document untouched. An
// accepted one starts a new record from that position, and the result is 1; a refused one gives 0.
template <typename Reader>
int InitFromText(CTavrineDoc& doc, const char* pszText, const char* pszWho, Reader read)
{
    CBoard board{};
    if (!ReadPositionText(board, pszText, std::string(pszWho) + " : ", 0x000080, read))
        return 0;
    doc.Init(TEAI_OTHER, &board);
    return 1;
}

// Like InitFromText, except that only the start and current positions are replaced; the moves and
// the arrays stay.
template <typename Reader>
int SetStartFromText(CTavrineDoc& doc, const char* pszText, Reader read)
{
    CBoard board{};
    if (!ReadPositionText(board, pszText, "SetStartBoard:", 0x000000, read))
        return 0;
    doc.SetStartBoard(&board);
    return 1;
}

}  // namespace

// Each reader takes the text of its format: BOD diagram, CSA or SFEN.
int CTavrineDoc::Init(const char* pszBOD)
{
    return InitFromText(*this, pszBOD, "CTavrineDoc::Init",
                        [](CBoard& b, const std::string& t, std::string* e) { return b.Init(t, e); });
}

int CTavrineDoc::InitCSA(const char* pszCSA)
{
    return InitFromText(*this, pszCSA, "CTavrineDoc::InitCSA",
                        [](CBoard& b, const std::string& t, std::string* e) { return b.InitCSA(t, e); });
}

int CTavrineDoc::InitSFEN(const char* pszSFEN)
{
    return InitFromText(*this, pszSFEN, "CTavrineDoc::InitSFEN",
                        [](CBoard& b, const std::string& t, std::string* e) { return b.InitSFEN(t, e); });
}

// Both positions become the board, and history index 0 gets its key. The entries and the arrays
// are not touched.
void CTavrineDoc::SetStartBoard(const CBoard* pBoard)
{
    m_CurrentBoard = *pBoard;
    m_StartBoard = *pBoard;
    MakeHistoryKey(m_StartBoard, m_History[0]);
}

int CTavrineDoc::SetStartBoard(const char* pszBOD)
{
    return SetStartFromText(*this, pszBOD,
                            [](CBoard& b, const std::string& t, std::string* e) { return b.Init(t, e); });
}

int CTavrineDoc::SetStartBoardCSA(const char* pszCSA)
{
    return SetStartFromText(*this, pszCSA,
                            [](CBoard& b, const std::string& t, std::string* e) { return b.InitCSA(t, e); });
}

int CTavrineDoc::AddMove(const CSST& move, const CBoard& boardAfter, const std::string& comment, int nEval)
{
    // The record is full when either the last index or the entry count reaches KIFU_MOVE_MAX.
    if (m_nLastMove >= KIFU_MOVE_MAX || m_Kifu.m_nSize >= KIFU_MOVE_MAX) {
        OutputLog("エラー ::: 棋譜が最大手数(" + std::to_string(KIFU_MOVE_MAX) + "手)に達したため記録できません\r\n",
                  0x000080);
        return 0;
    }
    m_Kifu.Add(move);
    // A move's comment is stored at the index of the position it is played from. The next slot is
    // emptied, so that a comment left by an earlier, longer record does not show on the new last
    // position.
    m_strComment[m_nLastMove] = comment;
    m_strComment[m_nLastMove + 1].clear();
    m_nEval[m_nLastMove] = nEval;
    // The cursor and the end both advance by one, so the move is always appended as the last entry
    // and the cursor moves onto it.
    m_nCurrentMove++;
    m_nLastMove++;
    MakeHistoryKey(boardAfter, m_History[m_nLastMove]);
    return 1;
}

// Replays the record from the start position to entry n; an n below 0 or past the end is ignored.
// The replay stops early at the end of the stored entries, at an entry that is not a move or at a
// resignation or later status, yet the cursor is still set to n.
void CTavrineDoc::SetCurrentMove(int n)
{
    if (n < 0 || n > m_nLastMove)
        return;
    m_nCurrentMove = n;
    m_CurrentBoard = m_StartBoard;
    m_nTotalTime[0] = m_nTotalTime[1] = 0;
    for (int i = 0; i < n; i++) {
        if (i >= m_Kifu.m_nSize)
            break;
        const CSST& sst = m_Kifu[i];
        // Times are stored by record index, so a start position with a move count reads them alike.
        m_nTotalTime[m_CurrentBoard.m_nSide & 1] = m_nTime[i];
        if (!sst.IsMove() || sst.m_nStatus >= SST_RESIGN)
            break;
        // The opening is judged only on the position before the last replayed move, and it is
        // logged when one is found.
        if (i == n - 1 && g_pEngineData) {
            const CStrategy* pStrategy = g_pEngineData->m_StrategyManager.Judge(m_CurrentBoard, &sst);
            if (pStrategy) {
                std::string text;
                pStrategy->GetText(text, m_CurrentBoard);
                OutputLog(text + "\r\n");
            }
        }
        CBoardUndo undo;
        undo.ClearLog();
        m_CurrentBoard.Move(sst, undo);
    }
    m_CurrentBoard.CalcProgress(0);
}

void CTavrineDoc::UpdateGameStatus()
{
    // Playing on from the cursor drops every entry after it; their comments and times stay in the
    // arrays.
    const int nStatus = StatusOfKind(GetKindToMove());
    m_nGameStatus = nStatus < 0 ? GAME_STATUS_WAIT_INPUT : nStatus;
    m_nLastMove = m_nCurrentMove;
    if (m_Kifu.m_nSize > m_nCurrentMove)
        m_Kifu.m_nSize = m_nCurrentMove;
}

void CTavrineDoc::SetStatusToMove()
{
    const int nStatus = StatusOfKind(GetKindToMove());
    if (nStatus >= 0)
        m_nGameStatus = nStatus;
}

int CTavrineDoc::GetKindToMove() const { return m_nPlayerKind[m_CurrentBoard.m_nSide & 1]; }
int CTavrineDoc::GetKindNotToMove() const { return m_nPlayerKind[(m_CurrentBoard.m_nSide & 1) ^ 1]; }

const std::string& CTavrineDoc::GetPlayerName(std::string* pOut, int nSide) const
{
    // Any side other than 0 reads as side 1. A name that is set wins; otherwise one is built from
    // the player kind. For example, an engine at level 5 gives "Tavrine_LV5_Ver3.9.0".
    const int side = nSide == 0 ? 0 : 1;
    if (!m_strName[side].empty()) {
        *pOut = m_strName[side];
        return *pOut;
    }
    char szName[64];
    switch (m_nPlayerKind[side]) {
    case PLAYER_HUMAN:
        *pOut = "あなた";
        break;
    case PLAYER_ENGINE:
        std::snprintf(szName, sizeof(szName), "Tavrine_LV%d_Ver%s", m_nLevel[side], TAVRINE_RECORD_VERSION);
        *pOut = szName;
        break;
    case PLAYER_COM:
        std::snprintf(szName, sizeof(szName), "COM%d", m_nComPort[side]);
        *pOut = szName;
        break;
    case PLAYER_TCP_SERVER:
        *pOut = "TCP SERVER";
        break;
    case PLAYER_TCP_CLIENT:
        *pOut = "TCP CLIENT";
        break;
    case PLAYER_SIKOU_DLL:
        *pOut = "SIKOU_DLL";
        break;
    default:
        *pOut = "---";
        break;
    }
    return *pOut;
}

void ParsePlayerName(const std::string& name, int* pKind, int* pLevel)
{
    // Reads a name back into a kind and level. "Tavrine_LV12_Ver3.9.0" gives an engine at level 12
    // and "Lv3 ..." gives an engine at level 3. Any other name gives a human at level 0, including
    // COM and TCP names and "あなた".
    static const std::string s_strTavrine = "Tavrine_LV";
    *pKind = PLAYER_HUMAN;
    *pLevel = 0;
    if (name == "あなた")
        return;
    if (name.compare(0, s_strTavrine.size(), s_strTavrine) == 0) {
        *pKind = PLAYER_ENGINE;
        *pLevel = ReadLevel(name, s_strTavrine.size(), '_');
    } else if (name.compare(0, 2, "Lv") == 0) {
        *pKind = PLAYER_ENGINE;
        *pLevel = ReadLevel(name, 2, ' ');
    }
}

void CTavrineDoc::SetPlayersFromNames()
{
    // Overwrites both kinds and levels, so a player set up as COM or TCP becomes human unless its
    // name reads as an engine.
    for (int side = 0; side < 2; side++)
        ParsePlayerName(m_strName[side], &m_nPlayerKind[side], &m_nLevel[side]);
}

void CTavrineDoc::SwapSides()
{
    // Only the kinds, names, levels and COM ports change sides; the forms, times and options stay
    // with their index.
    std::swap(m_nPlayerKind[0], m_nPlayerKind[1]);
    std::swap(m_strName[0], m_strName[1]);
    std::swap(m_nLevel[0], m_nLevel[1]);
    std::swap(m_nComPort[0], m_nComPort[1]);
}

void CTavrineDoc::AddResult()
{
    // The counters are kept from the engine's view: indexes 0 to 2 are totals, 3 to 5 the first
    // player's side and 6 to 8 the second's.
    enum { WIN, LOSS, DRAW, S0_WIN, S0_LOSS, S0_DRAW, S1_WIN, S1_LOSS, S1_DRAW };
    // A side that wins without being the engine counts as a loss for the other side, even when
    // neither side is the engine.
    if (m_nWinner == 0) {
        if (IsEngine(*this, 0)) {
            m_nResultCount[WIN]++;
            m_nResultCount[S0_WIN]++;
        } else {
            m_nResultCount[LOSS]++;
            m_nResultCount[S1_LOSS]++;
        }
    } else if (m_nWinner == 1) {
        if (IsEngine(*this, 1)) {
            m_nResultCount[WIN]++;
            m_nResultCount[S1_WIN]++;
        } else {
            m_nResultCount[LOSS]++;
            m_nResultCount[S0_LOSS]++;
        }
    } else {
        // Any other winner value, -1 for instance, is a draw. It goes to the first side when that
        // side is the engine, even if both sides are.
        m_nResultCount[DRAW]++;
        if (IsEngine(*this, 0))
            m_nResultCount[S0_DRAW]++;
        else if (IsEngine(*this, 1))
            m_nResultCount[S1_DRAW]++;
    }
}

const std::string& CTavrineDoc::GetTitleText(std::string* pOut) const
{
    *pOut = "Tavrine Ver" + std::string(TAVRINE_RECORD_VERSION) + " (64bit版)";
    return *pOut;
}
