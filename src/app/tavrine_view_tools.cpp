// The board view's "表示" menu: showing and hiding the output window, the evaluation graph and the chat
// window, turning the board round and the settings dialog; and whether a network game runs, which the commands that
// would interrupt a game ask.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/chat_dlg.h"
#include "app/command_ids.h"
#include "app/dlg_eval_graph.h"
#include "app/dlg_setting.h"
#include "app/main_frame.h"
#include "app/tavrine_view.h"
#include "app/window_placement.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"
#include "shared/setting.h"

namespace {

struct SDisplayCommand {
    int nId;
    const char* szCaption;
    const char* szStatusTip;  // null: none
    bool bCheckable;
    QKeyCombination key;      // none: no key
};

// The menu's order; the rotation's key is the one its caption shows.
const SDisplayCommand DISPLAY_COMMANDS[] = {
    {ID_SHOW_OUTPUT_WINDOW, "アウトプットウィンドウ表示", "アウトプット表示", true, {}},
    {ID_SHOW_EVAL_GRAPH, "評価グラフウィンドウ表示", nullptr, true, {}},
    {ID_SHOW_CHAT_WINDOW, "チャットウィンドウ表示", nullptr, true, {}},
    {ID_REVERSE_BOARD, "盤面の回転(&T)\tCtrl+T", "盤面の回転", true, QKeyCombination(Qt::CTRL, Qt::Key_T)},
    {ID_SETTING, "設定", "設定", false, {}},
};

void SetChecked(QAction* pAction, bool bChecked)
{
    if (pAction)
        pAction->setChecked(bChecked);
}

}  // namespace

void CTavrineView::CreateDisplayCommands()
{
    const std::pair<int, std::function<void()>> handlers[] = {
        {ID_SHOW_OUTPUT_WINDOW, [this] { OnShowOutputWindow(); }},
        {ID_SHOW_EVAL_GRAPH, [this] { OnShowEvalGraph(); }},
        {ID_SHOW_CHAT_WINDOW, [this] { OnShowChatWindow(); }},
        {ID_REVERSE_BOARD, [this] { OnReverseBoard(); }},
        {ID_SETTING, [this] { OnSetting(); }},
    };
    for (const SDisplayCommand& command : DISPLAY_COMMANDS) {
        auto* pAction = new QAction(QString::fromUtf8(command.szCaption), this);
        pAction->setData(command.nId);
        pAction->setCheckable(command.bCheckable);
        if (command.szStatusTip)
            pAction->setStatusTip(QString::fromUtf8(command.szStatusTip));
        if (command.key != QKeyCombination()) {
            pAction->setShortcut(QKeySequence(command.key));
            addAction(pAction);
        }
        for (const auto& [nId, fn] : handlers) {
            if (nId == command.nId)
                connect(pAction, &QAction::triggered, this, fn);
        }
        m_commands.emplace_back(command.nId, pAction);
    }
    UpdateDisplayChecks();
}

QMenu* CTavrineView::CreateDisplayMenu()
{
    auto* pMenu = new QMenu(QStringLiteral("表示"), this);
    for (const SDisplayCommand& command : DISPLAY_COMMANDS)
        pMenu->addAction(GetCommandAction(command.nId));
    // The windows' own close boxes hide them too: the marks are read when the menu opens.
    connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateDisplayChecks(); });
    return pMenu;
}

void CTavrineView::UpdateDisplayChecks()
{
    SetChecked(GetCommandAction(ID_SHOW_OUTPUT_WINDOW), g_pInfoWindow && g_pInfoWindow->m_bVisible);
    SetChecked(GetCommandAction(ID_SHOW_EVAL_GRAPH), g_pDlgEvalGraph && g_pDlgEvalGraph->m_bShown);
    SetChecked(GetCommandAction(ID_SHOW_CHAT_WINDOW), g_pDlgChat && g_pDlgChat->m_bShown);
    SetChecked(GetCommandAction(ID_REVERSE_BOARD), m_pDocument && m_pDocument->m_bReverse);
}

void CTavrineView::OnShowOutputWindow()
{
    // Showing the output window also switches window output back on.
    ToggleToolWindow(g_pInfoWindow, GetCommandAction(ID_SHOW_OUTPUT_WINDOW),
                     [this] { return CalcOutputWindowRect(AvailableArea(), window()->frameGeometry(), ToolWindowSpare(window())); });
}

void CTavrineView::OnShowEvalGraph()
{
    CDlgEvalGraph* pGraph = g_pDlgEvalGraph;
    if (!pGraph)
        return;
    if (pGraph->m_bShown) {
        pGraph->HideGraph();
        if (g_pSetting) {
            g_pSetting->m_bEvalGraphDisp = 0;
            g_pSetting->SaveEvalGraph();
        }
    } else if (!g_pSetting) {
        pGraph->ShowGraph();
    } else {
        // The saved place is read first: the shown graph saves its place as it moves. Nothing saved
        // yet: clear of the board and the status bar.
        const QRect place =
            pGraph->StartPlace(g_pSetting->m_strIniPath, window()->frameGeometry(), ToolWindowSpare(window()));
        pGraph->ShowGraph();
        g_pSetting->m_bEvalGraphDisp = 1;
        g_pSetting->SaveEvalGraph();
        pGraph->MoveGraph(place.x(), place.y());
        pGraph->ResizeGraph(place.width(), place.height());
    }
    SetChecked(GetCommandAction(ID_SHOW_EVAL_GRAPH), pGraph->m_bShown);
}

void CTavrineView::OnShowChatWindow()
{
    CDlgChat* pChat = g_pDlgChat;
    if (!pChat)
        return;
    if (pChat->m_bShown) {
        pChat->Hide();
    } else {
        pChat->Show();
        const QRect place = CalcChatWindowRect(AvailableArea(), window()->frameGeometry(), ToolWindowSpare(window()));
        pChat->MoveTo(place.x(), place.y());
        pChat->Resize(place.width(), place.height());
    }
    SetChecked(GetCommandAction(ID_SHOW_CHAT_WINDOW), pChat->m_bShown);
}

void CTavrineView::OnReverseBoard()
{
    m_pDocument->m_bReverse = m_pDocument->m_bReverse ? 0 : 1;
    SetChecked(GetCommandAction(ID_REVERSE_BOARD), m_pDocument->m_bReverse);
    Redraw();
}

void CTavrineView::OnSetting()
{
    DlgSetting dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    LoadKomaImage();
    Redraw();
}

bool CTavrineView::IsNetworkGameRunning() const
{
    return m_pFlow && m_pFlow->IsNetworkGameRunning();
}
