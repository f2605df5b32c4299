#include "game/move_input.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/movegen.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF LOG_INPUT = 0x808000;
constexpr const char* const TEXT_CANNOT_MOVE = "その駒は動かせません。";
constexpr const char* const TEXT_CANNOT_PLACE = "そこには置けません。移動先を指定してください";
constexpr const char* const TEXT_DROP_MOVES_AFTER_CURSOR =
    "この局面から再開すると、これより後の指し手は消去されます。再開しますか？";

bool IsHandicapSides(const CTavrineDoc& doc)
{
    return doc.m_nStartIdx > 0 || doc.m_nStartIdx == TEAI_OTHER;
}

// Row of a square counted from the mover's far side: 0 is the last row for the piece's owner.
int RowFromOwner(int nSquare, int nOwner)
{
    return nOwner == 0 ? PosRow(nSquare) : 8 - PosRow(nSquare);
}

// A pawn or lance on the last row, or a knight on the last two, can only stand there promoted.
bool IsForcedPromotion(int nKind, int nOwner, int nTo)
{
    const int nRow = RowFromOwner(nTo, nOwner);
    if (nKind == KIND_FU || nKind == KIND_KYO)
        return nRow == 0;
    if (nKind == KIND_KEI)
        return nRow <= 1;
    return false;
}

}  // namespace

// ---- Mouse events.

void CMoveInput::LeftButtonDown(const SInputTarget& target, SInputPoint pt)
{
    m_ptLButtonDown = pt;
    m_targetLButtonDown = target;
    m_bLButtonDown = 1;
}

void CMoveInput::LeftButtonUp(const SInputTarget& target, SInputPoint pt)
{
    LeftButtonClick(target, pt);
    m_bLButtonDown = 0;
}

bool CMoveInput::MouseMove(SInputPoint pt)
{
    const CTavrineDoc& doc = m_host.GetDoc();
    const bool bHumanStopped =
        doc.m_nGameStatus == GAME_STATUS_STOPPED && doc.GetKindToMove() == PLAYER_HUMAN;
    const bool bFar = std::abs(pt.x - m_ptLButtonDown.x) > DRAG_THRESHOLD ||
                      std::abs(pt.y - m_ptLButtonDown.y) > DRAG_THRESHOLD;
    // A drag picks the piece under the press point, not the one the mouse has reached since.
    if (m_bLButtonDown && (doc.m_nGameStatus == GAME_STATUS_WAIT_INPUT || bHumanStopped) && bFar)
        LeftButtonClick(m_targetLButtonDown, m_ptLButtonDown);
    return m_host.GetDoc().m_nGameStatus == GAME_STATUS_PICKED;
}

void CMoveInput::Wheel(int nDelta)
{
    const int nStatus = m_host.GetDoc().m_nGameStatus;
    if (nStatus == GAME_STATUS_STOPPED || nStatus == GAME_STATUS_NO_GAME)
        m_host.GoToMove(nDelta > 0 ? -1 : 1);
}

// ---- A click.

void CMoveInput::LeftButtonClick(const SInputTarget& target, SInputPoint pt)
{
    OutputLog("LeftButtonClick()\r\n", LOG_INPUT, 9);
    m_strRefusal.clear();
    if ((target.IsSquare() || target.IsHand()) && !ResumeIfInterrupted())
        return;
    const int nStatus = m_host.GetDoc().m_nGameStatus;
    if (target.IsSquare()) {
        if (nStatus == GAME_STATUS_WAIT_INPUT) {
            OutputLog("   ... WAITING\r\n", LOG_INPUT, 9);
            if (!CanPickOnBoard(target.nSquare)) {
                ShowRefusalText(TEXT_CANNOT_MOVE);
                m_bLButtonDown = 0;
                return;
            }
            PickOnBoard(target.nSquare, pt);
        } else if (nStatus == GAME_STATUS_PICKED) {
            OutputLog("   ... WAITING2\r\n", LOG_INPUT, 9);
            if (!DropOnBoard(target.nSquare))
                return;
        }
    } else if (target.IsHand()) {
        if (nStatus == GAME_STATUS_WAIT_INPUT)
            PickFromHand(target, pt);
        else if (nStatus == GAME_STATUS_PICKED)
            CancelPick();
    }
    UpdateStatusText();
}

// A click of the person to move on an interrupted game resumes it first. Resuming drops the moves after
// the cursor, so that is asked when there are any; false when the person said no.
bool CMoveInput::ResumeIfInterrupted()
{
    const CTavrineDoc& doc = m_host.GetDoc();
    if (doc.m_nGameStatus != GAME_STATUS_STOPPED || doc.GetKindToMove() != PLAYER_HUMAN)
        return true;
    // The same guard as "再開": nothing is asked when the game may not resume anyway.
    const std::string refusal = m_host.GameEntryRefusal();
    if (!refusal.empty()) {
        m_bLButtonDown = 0;
        m_host.ShowRefusal(refusal);
        return false;
    }
    if (doc.m_nCurrentMove < doc.m_nLastMove && !m_host.AskQuestion(TEXT_DROP_MOVES_AFTER_CURSOR)) {
        m_bLButtonDown = 0;
        return false;
    }
    // While the question was open the game may have ended (a peer's word) or another begun.
    if (doc.m_nGameStatus != GAME_STATUS_STOPPED) {
        m_bLButtonDown = 0;
        return false;
    }
    m_host.Resume();
    return true;
}

void CMoveInput::PickOnBoard(int nSquare, SInputPoint pt)
{
    OutputLog("   ... OK\r\n", LOG_INPUT, 9);
    m_nPickMochigoma = -1;
    m_nPickX = PosCol(nSquare);
    m_nPickY = PosRow(nSquare);
    StartPick(pt);
}

void CMoveInput::PickFromHand(const SInputTarget& target, SInputPoint pt)
{
    const CTavrineDoc& doc = m_host.GetDoc();
    const int nSide = doc.m_CurrentBoard.m_nSide & 1;
    const int nAreaSide = target.nHandArea ^ (doc.m_bReverse ? 1 : 0);
    if (nAreaSide != nSide || target.nHandKind < KIND_HI || target.nHandKind >= KIND_NUM)
        return;
    if (doc.m_CurrentBoard.m_nMochigomaNum[nSide][target.nHandKind] < 1)
        return;
    m_nPickMochigoma = target.nHandKind;
    m_nPickX = m_nPickY = -1;
    StartPick(pt);
}

void CMoveInput::StartPick(SInputPoint pt)
{
    m_ptPick = pt;
    m_nPickCount++;
    m_host.GetDoc().m_nGameStatus = GAME_STATUS_PICKED;
    m_host.RedrawInput();
}

void CMoveInput::EndPick()
{
    CTavrineDoc& doc = m_host.GetDoc();
    if (doc.m_nGameStatus == GAME_STATUS_PICKED)
        doc.m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    m_host.RedrawInput();
}

// The second click on the board: the picked square again cancels, a full record ends the game, any
// other square is the destination. False when the destination was refused (the piece stays lifted).
bool CMoveInput::DropOnBoard(int nSquare)
{
    if (nSquare == GetPickSquare()) {
        m_bLButtonDown = 0;
        EndPick();
        OutputLog("移動前と同じ場所が指定されたらキャンセル\r\n", 0x000000, 0);
        return true;
    }
    if (m_host.GetDoc().m_nLastMove >= KIFU_MOVE_MAX) {
        EndPick();
        m_host.EndAtMoveLimit();
        return true;
    }
    if (InputMove(nSquare))
        return true;
    ShowRefusalText(TEXT_CANNOT_PLACE);
    m_bLButtonDown = 0;
    m_host.RedrawInput();
    return false;
}

bool CMoveInput::CanPickOnBoard(int nSquare) const
{
    const CBoard& board = m_host.GetDoc().m_CurrentBoard;
    if (!IsBoardSquare(nSquare))
        return false;
    const int nSide = board.m_nSide & 1;
    const int nIndex = board.Board[nSquare];
    if (nIndex >= KOMA_MAX || board.m_Koma[nIndex].m_nOwner != nSide)
        return false;
    // Not the full legality test: the piece must reach a square that is empty or holds an enemy piece.
    for (int nPos = 0; nPos < BOARD_SIZE; nPos++) {
        const int nKiki = board.m_pKomaKiki[nIndex][nPos];
        if (nKiki == 0 || (nKiki & KIKI_XRAY) != 0)
            continue;
        const int nInfo = board.BoardInfo[nPos];
        if (nInfo == SQ_EMPTY || (nInfo != SQ_WALL && (nInfo >> 4) != nSide))
            return true;
    }
    return false;
}

// ---- The checks of a move.

int CMoveInput::InputMove(int nSquare)
{
    CTavrineDoc& doc = m_host.GetDoc();
    CBoard& board = doc.m_CurrentBoard;
    CSST storage[SST_LIST_MAX];
    CSSTBase list(storage, SST_LIST_MAX);
    list.GenAll(board, board.m_nSide & 1, 0, 0);
    const int nIndex = GetPickedKomaIndex();
    if (nIndex < 0 || !IsBoardSquare(nSquare))
        return 0;
    // The generator leaves a drop-pawn mate out; it is named rather than refused without a word.
    if (IsDropPawnMate(nSquare)) {
        OutputLog("打ち歩詰めです。\r\n", 0x000000, 0);
        m_host.ShowRefusal("打ち歩詰めです。その手は指せません。");
        return 0;
    }
    CSST* pFound = list.FindByPieceAndTo(nIndex, nSquare);
    if (pFound == nullptr)
        return 0;
    CSST sst = *pFound;
    const CKoma& koma = board.m_Koma[nIndex];
    const bool bPromotable = !sst.IsDrop() && !koma.m_bNari && koma.m_nKind != KIND_OU && koma.m_nKind != KIND_KIN;
    sst.m_bAfterNari = bPromotable && IsForcedPromotion(koma.m_nKind, koma.m_nOwner, nSquare) ? 1 : 0;
    if (LeavesKingInCheck(sst)) {
        OutputLog("玉が取られます。\r\n", 0x000000, 0);
        m_host.ShowRefusal("玉が取られます。その手は指せません。");
        return 0;
    }
    // Asked only now, for a move known to be legal either way.
    if (bPromotable && !sst.m_bAfterNari && DecidePromotion(sst))
        sst.m_bAfterNari = 1;
    if (!PassesRepetition(sst))
        return 0;
    // The questions let the event loop run: the game may have ended meanwhile (a server's time-up).
    if (m_host.GetDoc().m_nGameStatus != GAME_STATUS_PICKED)
        return 0;
    m_host.ExecuteHumanMove(sst);
    return 1;
}

bool CMoveInput::IsDropPawnMate(int nSquare)
{
    CBoard& board = m_host.GetDoc().m_CurrentBoard;
    const int nSide = board.m_nSide & 1;
    if (m_nPickMochigoma != KIND_FU || board.m_nMochigomaNum[nSide][KIND_FU] == 0 || board.BoardInfo[nSquare] != SQ_EMPTY)
        return false;
    CSST drop = movegen::MakeDrop(board, nSide, KIND_FU, nSquare);
    return drop.IsUchiFuZume(board) != 0;
}

bool CMoveInput::LeavesKingInCheck(const CSST& sst)
{
    CBoard& board = m_host.GetDoc().m_CurrentBoard;
    const int nMover = board.m_nSide & 1;
    CBoardUndo undo;
    board.SaveUndo(undo);
    board.Move(sst, undo);
    const CKoma* pOu = board.GetOu(nMover);
    const bool bInCheck = pOu != nullptr && pOu->m_nPos != POS_HAND && board.m_pKiki[nMover ^ 1][pOu->m_nPos] != 0;
    board.UnMove(undo, sst);
    return bInCheck;
}

// The question for a move that starts or ends in the mover's promotion zone; true to promote.
bool CMoveInput::DecidePromotion(CSST& sst)
{
    const int nOwner = sst.m_nSrcOwner;
    if (RowFromOwner(sst.m_nSrcPos, nOwner) > 2 && RowFromOwner(sst.m_nAfterPos, nOwner) > 2)
        return false;
    return m_host.AskPromotion();
}

bool CMoveInput::PassesRepetition(const CSST& sst)
{
    CTavrineDoc& doc = m_host.GetDoc();
    const int nCount = doc.m_nLastMove + 1 < KIFU_MAX ? doc.m_nLastMove + 1 : KIFU_MAX;
    const int nResult = doc.m_CurrentBoard.CheckSennichiteMove(sst, doc.m_History, nCount);
    if (nResult == 1)
        return m_host.AskQuestion("千日手（引き分け）です。続行しますか？");
    if (nResult == 2) {
        m_host.ShowRefusal("千日手（連続王手）です。その手は指せません。");
        return false;
    }
    return true;
}

void CMoveInput::CancelPick()
{
    m_strRefusal.clear();
    if (m_host.GetDoc().m_nGameStatus == GAME_STATUS_PICKED)
        EndPick();
    UpdateStatusText();
}

// ---- State and texts.

bool CMoveInput::IsPicked() const
{
    return m_host.GetDoc().m_nGameStatus == GAME_STATUS_PICKED;
}

int CMoveInput::GetPickSquare() const
{
    return m_nPickMochigoma == -1 && m_nPickX >= 0 ? MakePos(9 - m_nPickX, m_nPickY + 1) : -1;
}

int CMoveInput::GetPickedKomaIndex() const
{
    const CBoard& board = m_host.GetDoc().m_CurrentBoard;
    if (m_nPickMochigoma == -1) {
        const int nSquare = GetPickSquare();
        return IsBoardSquare(nSquare) && board.Board[nSquare] < KOMA_MAX ? board.Board[nSquare] : -1;
    }
    if (m_nPickMochigoma < KIND_HI || m_nPickMochigoma >= KIND_NUM)
        return -1;
    const int nSide = board.m_nSide & 1;
    const int nCount = board.m_nMochigomaNum[nSide][m_nPickMochigoma];
    return nCount > 0 ? board.m_nMochigomaList[nSide][m_nPickMochigoma][nCount - 1] : -1;
}

// A refusal stays in the status bar through repaints until the next click or a change of the game.
void CMoveInput::ShowRefusalText(const char* szText)
{
    const CTavrineDoc& doc = m_host.GetDoc();
    m_strRefusal = szText;
    m_nRefusalStatus = doc.m_nGameStatus;
    m_nRefusalMove = doc.m_nCurrentMove;
    m_host.SetStatusText(m_strRefusal);
}

void CMoveInput::UpdateStatusText()
{
    m_host.SetStatusText(StatusText());
}

std::string CMoveInput::StatusText() const
{
    const CTavrineDoc& doc = m_host.GetDoc();
    if (!m_strRefusal.empty() && doc.m_nGameStatus == m_nRefusalStatus && doc.m_nCurrentMove == m_nRefusalMove)
        return m_strRefusal;
    const bool bHandicap = IsHandicapSides(doc);
    const std::string strSideName[2] = {bHandicap ? "下手" : "先手", bHandicap ? "上手" : "後手"};
    const int nSide = doc.m_CurrentBoard.m_nSide & 1;
    switch (doc.m_nGameStatus) {
    case GAME_STATUS_THINKING: {
        char sz[64];
        std::snprintf(sz, sizeof(sz), "(Tavrine LV%d) 思考中", doc.m_nLevel[nSide]);
        return strSideName[nSide] + sz;
    }
    case GAME_STATUS_WAIT_INPUT:
        return strSideName[nSide] + "  動かす駒を指定してください";
    case GAME_STATUS_PICKED:
        return m_nPickMochigoma == -1 ? "移動先を指定してください(右クリックでキャンセル)" : "置き先を指定してください";
    case GAME_STATUS_STOPPED:
        return "停止中 再開を選択してください";
    case GAME_STATUS_NO_GAME:
        return doc.m_nWinner == 0 || doc.m_nWinner == 1 ? "対局終了 " + strSideName[doc.m_nWinner] + "の勝ち!"
                                                        : std::string("新規対局は[対局]-[新規対局開始]です");
    default:
        return {};
    }
}
