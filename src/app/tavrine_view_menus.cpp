// The board view's "研究" and "定跡" menus and its commands in the frame's "デバッグ" menu. The commands
// themselves are made by their groups (AddViewCommand); here they are put in order, with their check
// marks and with nothing that would interrupt a network game offered while one runs.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <iterator>

#include "app/command_ids.h"
#include "app/tavrine_view.h"

namespace {

// 0 in a list: a separator.
const int STUDY_MENU[] = {ID_NEXT_MOVE_ANSWER, ID_TSUME_ANSWER, ID_SHOW_BOOK, 0, ID_KIF_ANALYSIS, 0, ID_BENCHMARK};
const int BOOK_MENU[] = {ID_BOOK_RELOAD, ID_BOOK_SAVE, 0, ID_BOOK_REGISTER, ID_BOOK_CLEAR, 0, ID_BOOK_SET_EVAL};
// Before the frame's own "探索木表示"; the level submenu comes after "通常探索".
const int DEBUG_MENU_SEARCHES[] = {ID_NORMAL_SEARCH};
const int DEBUG_MENU_REST[] = {ID_TSUME_DEFENCE,
                               ID_HASH_CLEAR,
                               0,
                               ID_MOVE_ANALYSIS,
                               ID_SHOW_ANALYSIS_DLG,
                               0,
                               ID_SHOW_KIKI_SENTE,
                               ID_SHOW_KIKI_GOTE,
                               ID_SHOW_BOARD_INFO,
                               ID_BOARD_VALUE,
                               ID_SHOW_EVAL_PARAMS,
                               ID_MOVE_CANDIDATES,
                               ID_MOVE_CANDIDATES_SORTED,
                               ID_MOVE_CANDIDATES_BY_DEPTH,
                               ID_MOVES_BY_PHASE,
                               0,
                               ID_MIRROR_BOARD,
                               ID_ROTATE_POSITION,
                               ID_CHANGE_SIDE,
                               0,
                               ID_SHOW_GA_DLG,
                               ID_SHOW_LEARN_DLG,
                               0,
                               ID_SET_CHECK_BOARD};

}  // namespace

QAction* CTavrineView::AddViewCommand(int nId, const char* szCaption, std::function<void()> fn,
                                      std::function<bool()> fnChecked, bool bInterruptsGame)
{
    auto* pAction = new QAction(QString::fromUtf8(szCaption), this);
    pAction->setData(nId);
    pAction->setCheckable(static_cast<bool>(fnChecked));
    connect(pAction, &QAction::triggered, this, [fn = std::move(fn)] {
        if (fn)
            fn();
    });
    m_commands.emplace_back(nId, pAction);
    m_viewCommandRules.push_back({nId, std::move(fnChecked), bInterruptsGame});
    return pAction;
}

void CTavrineView::UpdateStudyCommandStates()
{
    const bool bNetworkGame = IsNetworkGameRunning();
    // The books do not change under a job that reads or writes them.
    const bool bBookJob = IsBookJobRunning();
    for (const SViewCommandRule& rule : m_viewCommandRules) {
        QAction* pAction = GetCommandAction(rule.nId);
        if (!pAction)
            continue;
        if (rule.fnChecked)
            pAction->setChecked(rule.fnChecked());
        // A command that would take the engine, or read what a job changes, from its owner is greyed,
        // the reason shown when pointed at.
        const QString refusal = QString::fromStdString(CommandRefusal(rule.nId));
        const bool bBookBusy =
            bBookJob && std::find(std::begin(BOOK_MENU), std::end(BOOK_MENU), rule.nId) != std::end(BOOK_MENU);
        pAction->setEnabled(!(rule.bInterruptsGame && bNetworkGame) && refusal.isEmpty() && !bBookBusy);
        pAction->setStatusTip(refusal);
    }
}

std::string CTavrineView::CommandRefusal(int nId) const
{
    if (!m_pFlow)
        return {};
    // A study search never takes the place of the game's.
    if (IsStudySearchCommand(nId))
        return m_pFlow->AnalysisRefusal();
    // The benchmark and the kifu analysis search on their own: never beside a game. The position
    // transforms would turn the board under it.
    if (nId == ID_BENCHMARK || nId == ID_KIF_ANALYSIS || IsPositionTransformCommand(nId))
        return m_pFlow->GameToolRefusal();
    // The move analysis runs in the tool worker, refused by its handler for the same reason.
    if (nId == ID_MOVE_ANALYSIS)
        return ToolBusyReason();
    // The books are freed and rebuilt, or written, by a job in the worker.
    if (IsBookReadingCommand(nId) && IsBookJobRunning())
        return TOOL_BUSY_TEXT;
    return {};
}

bool CTavrineView::IsPositionTransformCommand(int nId)
{
    return nId == ID_MIRROR_BOARD || nId == ID_ROTATE_POSITION || nId == ID_CHANGE_SIDE;
}

bool CTavrineView::IsBookReadingCommand(int nId)
{
    return nId == ID_SHOW_BOOK || nId == ID_SHOW_BOARD_INFO;
}

namespace {

template <typename List>
void AddInOrder(QMenu* pMenu, const List& ids, const CTavrineView& view, QAction* pBefore = nullptr)
{
    bool bPendingSeparator = false;
    bool bAny = false;
    for (int nId : ids) {
        if (nId == 0) {
            bPendingSeparator = bAny;
            continue;
        }
        QAction* pAction = view.GetCommandAction(nId);
        if (!pAction)
            continue;
        if (bPendingSeparator)
            pMenu->insertSeparator(pBefore);
        bPendingSeparator = false;
        pMenu->insertAction(pBefore, pAction);
        bAny = true;
    }
}

}  // namespace

QMenu* CTavrineView::CreateStudyMenu()
{
    auto* pMenu = new QMenu(QStringLiteral("研究"), this);
    AddInOrder(pMenu, STUDY_MENU, *this);
    connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateStudyCommandStates(); });
    return pMenu;
}

QMenu* CTavrineView::CreateBookMenu()
{
    auto* pMenu = new QMenu(QStringLiteral("定跡"), this);
    AddInOrder(pMenu, BOOK_MENU, *this);
    connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateStudyCommandStates(); });
    return pMenu;
}

void CTavrineView::AddDebugCommands(QMenu* pMenu)
{
    if (!pMenu)
        return;
    // The view's commands go before whatever the frame put there.
    QAction* pBefore = pMenu->actions().isEmpty() ? nullptr : pMenu->actions().first();
    AddInOrder(pMenu, DEBUG_MENU_SEARCHES, *this, pBefore);
    bool bAnyLevel = false;
    for (int nId : ID_LEVEL_SEARCH)
        bAnyLevel = bAnyLevel || GetCommandAction(nId) != nullptr;
    if (bAnyLevel) {
        auto* pLevelMenu = new QMenu(QStringLiteral("通常探索_Lv指定"), pMenu);
        AddInOrder(pLevelMenu, ID_LEVEL_SEARCH, *this);
        pMenu->insertMenu(pBefore, pLevelMenu);
    }
    AddInOrder(pMenu, DEBUG_MENU_REST, *this, pBefore);
    if (pBefore)
        pMenu->insertSeparator(pBefore);
    connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateStudyCommandStates(); });
}
