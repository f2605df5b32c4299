// The debug displays of the position and the position transforms.
#include "app/command_ids.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "search/engine_data.h"
#include "shared/info_window.h"
#include "tools/debug_display.h"

void CTavrineView::CreateDebugDisplayCommands()
{
    // The displays only read the position: they stay available during a network game.
    const bool bDisplay = false;
    AddViewCommand(ID_SHOW_KIKI_SENTE, "先手利き表示", [this] { OnShowKiki(0); }, {}, bDisplay);
    AddViewCommand(ID_SHOW_KIKI_GOTE, "後手利き表示", [this] { OnShowKiki(1); }, {}, bDisplay);
    AddViewCommand(ID_SHOW_BOARD_INFO, "盤面情報表示", [this] { OnShowBoardInfo(); }, {}, bDisplay);
    AddViewCommand(ID_BOARD_VALUE, "盤面の価値", [this] { OnBoardValue(); }, {}, bDisplay);
    AddViewCommand(ID_SHOW_EVAL_PARAMS, "評価関数パラメータ表示", [this] { OnShowEvalParams(); }, {}, bDisplay);
    AddViewCommand(ID_MOVE_CANDIDATES, "指し手候補表示", [this] { ShowMoveCandidates(0); }, {}, bDisplay);
    AddViewCommand(ID_MOVE_CANDIDATES_SORTED, "指し手候補表示(指し手評価でソート)", [this] { ShowMoveCandidates(1); },
                   {}, bDisplay);
    AddViewCommand(ID_MOVE_CANDIDATES_BY_DEPTH, "深さによる指し手候補表示", [this] { OnMoveCandidatesByDepth(); }, {},
                   bDisplay);
    AddViewCommand(ID_MOVES_BY_PHASE, "指し手表示(フェーズ毎)", [this] { OnMovesByPhase(); }, {}, bDisplay);
    // The transforms change the position: refused while a game is under way (CommandRefusal).
    AddViewCommand(ID_MIRROR_BOARD, "局面の左右反転", [this] { OnTransformPosition(ID_MIRROR_BOARD, &CBoard::MirrorLR); });
    AddViewCommand(ID_ROTATE_POSITION, "局面の回転", [this] { OnTransformPosition(ID_ROTATE_POSITION, &CBoard::Reverse); });
    AddViewCommand(ID_CHANGE_SIDE, "手番変更", [this] { OnTransformPosition(ID_CHANGE_SIDE, &CBoard::ToggleSide); });
}

void CTavrineView::ShowOutputWindowForDisplay()
{
    if (g_pInfoWindow && !g_pInfoWindow->m_bVisible)
        OnShowOutputWindow();
}

void CTavrineView::OnShowKiki(int nSide)
{
    if (m_pDocument)
        debug_display::ShowKiki(m_pDocument->m_CurrentBoard, nSide);
}

void CTavrineView::OnShowBoardInfo()
{
    // It lists the moves of book 00, which a book job may be freeing.
    if (RefuseBookRead())
        return;
    ShowOutputWindowForDisplay();
    if (!m_pDocument || !g_pEngineData)
        return;
    CBoardInfoSources sources;
    sources.m_pBook = &g_pEngineData->m_Book[0];
    sources.m_pFormTable = &g_pEngineData->m_FormTable;
    sources.m_strForm[0] = m_pDocument->m_strForm[0];
    sources.m_strForm[1] = m_pDocument->m_strForm[1];
    debug_display::ShowBoardInfo(m_pDocument->m_CurrentBoard, sources);
}

void CTavrineView::OnBoardValue()
{
    ShowOutputWindowForDisplay();
    if (m_pDocument)
        m_pDocument->m_CurrentBoard.CalcProgress(0);
}

void CTavrineView::OnShowEvalParams()
{
    if (g_pEngineData)
        debug_display::ShowEvalParams(g_pEngineData->m_ParamManager);
}

void CTavrineView::ShowMoveCandidates(int bSorted)
{
    ShowOutputWindowForDisplay();
    if (m_pDocument && g_pEngineData)
        debug_display::ShowMoveCandidates(m_pDocument->m_CurrentBoard, bSorted);
}

void CTavrineView::OnMoveCandidatesByDepth()
{
    ShowOutputWindowForDisplay();
    if (m_pDocument && g_pEngineData)
        debug_display::ShowMoveCandidatesByDepth(m_pDocument->m_CurrentBoard);
}

void CTavrineView::OnMovesByPhase()
{
    if (m_pDocument && g_pEngineData)
        debug_display::ShowMovesByPhase(m_pDocument->m_CurrentBoard);
}

void CTavrineView::OnTransformPosition(int nId, int (CBoard::*pTransform)())
{
    if (!m_pDocument)
        return;
    // Reached by a key or a menu opened before the game began: the game's board stays as it is.
    const std::string refusal = CommandRefusal(nId);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // The record stays as it is; the transform rebuilds the board's derived data from its pieces. A
    // board the rebuild refuses is left as it was rather than half changed.
    CBoard board = m_pDocument->m_CurrentBoard;
    if ((board.*pTransform)() != 1)
        return;
    m_pDocument->m_CurrentBoard = board;
    Redraw();
}
