// The analysis searches of the study and debug menus, the book moves of the position, the hash clear, and the search-tree and position-check commands.
#include <algorithm>
#include <iterator>
#include <string>

#include "app/command_ids.h"
#include "app/dlg_set_board_check.h"
#include "app/tavrine_view.h"
#include "game/analysis.h"
#include "records/tavrine_doc.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/tree_view.h"

void CTavrineView::CreateAnalysisCommands()
{
    AddViewCommand(ID_NEXT_MOVE_ANSWER, "次の一手回答", [this] { RunAnalysisSearch(ANALYSIS_NEXT_MOVE); });
    AddViewCommand(ID_TSUME_ANSWER, "詰め将棋回答", [this] { RunAnalysisSearch(ANALYSIS_TSUME); });
    // Showing the book moves interrupts nothing.
    AddViewCommand(ID_SHOW_BOOK, "定跡表示", [this] { OnShowBook(); }, {}, false);
    AddViewCommand(ID_NORMAL_SEARCH, "通常探索", [this] { RunAnalysisSearch(ANALYSIS_NORMAL); });
    for (int i = 0; i < 20; i++) {
        const std::string caption = "Lv" + std::to_string(i + 1);
        AddViewCommand(ID_LEVEL_SEARCH[i], caption.c_str(), [this, i] { SearchWithLevel(i + 1); });
    }
    AddViewCommand(ID_TSUME_DEFENCE, "詰め受け", [this] { RunAnalysisSearch(ANALYSIS_TSUME_DEFENCE); });
    AddViewCommand(ID_HASH_CLEAR, "ハッシュクリア", [this] { OnHashClear(); });
    AddViewCommand(ID_SET_CHECK_BOARD, "探索盤面の設定", [this] { OnSetCheckBoard(); }, {}, false);
}


void CTavrineView::ShowOutputWindowIfHidden()
{
    if (g_pInfoWindow && !g_pInfoWindow->m_bVisible)
        OnShowOutputWindow();
}

void CTavrineView::RunAnalysisSearch(int nCommand, int nLevel)
{
    if (!m_pFlow || RefuseWhileToolRuns())
        return;
    // The game's engine is thinking: the refusal is in the status bar (the command is greyed meanwhile).
    if (!m_pFlow->AnalysisRefusal().empty()) {
        SetStatusText(0, m_pFlow->AnalysisRefusal());
        return;
    }
    ShowOutputWindowIfHidden();
    const SAnalysisSettings settings = GetAnalysisSettings(static_cast<EAnalysisCommand>(nCommand), nLevel);
    m_pFlow->StartAnalysisSearch(settings.nKind, settings.nLevel, settings.dSeconds);
}

bool CTavrineView::IsStudySearchCommand(int nId)
{
    if (nId == ID_NEXT_MOVE_ANSWER || nId == ID_TSUME_ANSWER || nId == ID_NORMAL_SEARCH || nId == ID_TSUME_DEFENCE)
        return true;
    return std::find(std::begin(ID_LEVEL_SEARCH), std::end(ID_LEVEL_SEARCH), nId) != std::end(ID_LEVEL_SEARCH);
}

void CTavrineView::SearchWithLevel(int nLevel)
{
    RunAnalysisSearch(ANALYSIS_LEVEL, nLevel);
}

void CTavrineView::OnShowBook()
{
    if (!m_pDocument || !g_pEngineData || RefuseBookRead())
        return;
    ShowOutputWindowIfHidden();
    const CAnswerOutput shown;  // the book moves are the answer: shown whatever the output level
    ShowBookMoves(*m_pDocument, g_pEngineData->m_Book);
}

void CTavrineView::OnHashClear()
{
    if (m_pFlow && !RefuseWhileToolRuns())
        m_pFlow->ClearEngineHashTables();
}

void CTavrineView::OnSetCheckBoard()
{
    if (!m_pDocument || !g_pEngineData)
        return;
    CCheckBoard& check = g_pEngineData->m_CheckBoard;
    CDlgSetBoardCheck dlg(this);
    dlg.m_nCheckDepth = check.Iteration();
    if (dlg.exec() != QDialog::Accepted || !m_pDocument || !g_pEngineData)
        return;
    // The game's or a tool's search may be reading it meanwhile.
    const CBoard& board = m_pDocument->m_CurrentBoard;
    check.Set(board.m_nHash, board.MochigomaPack, board.m_nSide, dlg.m_nCheckDepth);
}

void CTavrineView::OnTreeSelect()
{
    if (!m_pFlow || !g_pDlgTreeView || RefuseWhileToolRuns())
        return;
    // A pick would interrupt the game: a network game is never interrupted from here.
    if (IsNetworkGameRunning()) {
        OutputLog("通信対局中は探索木の局面を表示しません\r\n", 0x000080, 0);
        return;
    }
    m_pFlow->ShowTreeNode(g_pDlgTreeView->m_strNodePath.data(), TREE_PATH_SIZE);
    RedrawInfo();
    UpdateStatusText();
}

void CTavrineView::OnTreeExpand()
{
    if (g_pSearch && g_pDlgTreeView && !m_toolWorker.IsRunning())
        g_pSearch->ExpandTreeItem();
}
