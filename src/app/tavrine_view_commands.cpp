// The board view's commands: "対局" (new game, resignation, entering-king declaration, the game server's
// login only and logout) and "操作" (resume, stop, the record cursor) with their keys, the new-game and
// login dialogs, the enabled states from the game flow, and the view's place in the main window (menus,
// toolbar, status bar).
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/command_ids.h"
#include "app/dlg_new_game.h"
#include "app/dlg_tcp_login.h"
#include "app/main_frame.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "shared/setting.h"

namespace {

struct SCommand {
    int nId;
    const char* szCaption;
    QKeyCombination key;              // no key: Qt::Key_unknown
    const char* szStatusTip = nullptr;  // null: none
};

constexpr QKeyCombination NO_KEY = QKeyCombination(Qt::Key_unknown);

// The text after the tab is the key as the menu shows it.
const SCommand COMMANDS[] = {
    {ID_NEW_GAME, "新規対局開始", NO_KEY},
    {ID_RESIGN, "投了", NO_KEY},
    {ID_DECLARE_WIN, "入玉宣言勝ち", NO_KEY},
    {ID_TCP_LOGIN_ONLY, "TCP通信 LOGINのみ", NO_KEY, "TCP通信 LOGINのみ"},
    {ID_TCP_LOGOUT, "TCP通信 LOGOUT", NO_KEY, "TCP通信 LOGOUT"},
    {ID_RESUME, "再開...\tCtrl + R", Qt::CTRL | Qt::Key_R},
    {ID_STOP, "停止...\tCtrl + P", Qt::CTRL | Qt::Key_P},
    {ID_GO_FIRST, "初めに戻る...\tShift + ←", Qt::SHIFT | Qt::Key_Left},
    {ID_BACK_10, "十手戻る...\tCtrl  + ←", Qt::CTRL | Qt::Key_Left},
    {ID_BACK_1, "一手戻る...\tAlt   + ←", Qt::ALT | Qt::Key_Left},
    {ID_FORWARD_1, "一手進む...\tAlt   + →", Qt::ALT | Qt::Key_Right},
    {ID_FORWARD_10, "十手進む...\tCtrl  + →", Qt::CTRL | Qt::Key_Right},
    {ID_GO_LAST, "最後に進む...\tShift + →", Qt::SHIFT | Qt::Key_Right},
};

}  // namespace

void CTavrineView::CreateCommands()
{
    const std::pair<int, std::function<void()>> handlers[] = {
        {ID_NEW_GAME, [this] { OnNewGame(); }},
        {ID_RESIGN, [this] { m_pFlow->OnResign(); }},
        {ID_DECLARE_WIN, [this] { m_pFlow->OnDeclareWin(); }},
        {ID_TCP_LOGIN_ONLY, [this] { OnTcpLoginOnly(); }},
        {ID_TCP_LOGOUT, [this] { OnTcpLogout(); }},
        {ID_RESUME, [this] { m_pFlow->OnResume(); }},
        {ID_STOP, [this] { m_pFlow->OnStop(); }},
        {ID_GO_FIRST, [this] { m_pFlow->GoToFirst(); }},
        {ID_BACK_10, [this] { m_pFlow->GoBack10(); }},
        {ID_BACK_1, [this] { m_pFlow->GoBack(); }},
        {ID_FORWARD_1, [this] { m_pFlow->GoForward(); }},
        {ID_FORWARD_10, [this] { m_pFlow->GoForward10(); }},
        {ID_GO_LAST, [this] { m_pFlow->GoToLast(); }},
    };
    for (const SCommand& command : COMMANDS) {
        auto* pAction = new QAction(QString::fromUtf8(command.szCaption), this);
        pAction->setData(command.nId);
        if (command.key != NO_KEY)
            pAction->setShortcut(QKeySequence(command.key));
        if (command.szStatusTip)
            pAction->setStatusTip(QString::fromUtf8(command.szStatusTip));
        for (const auto& [nId, fn] : handlers) {
            if (nId == command.nId)
                connect(pAction, &QAction::triggered, this, fn);
        }
        // The keys work wherever the view's window has the focus, with or without the menu bar.
        addAction(pAction);
        m_commands.emplace_back(command.nId, pAction);
    }
    CreateDisplayCommands();
    CreateAnalysisCommands();
    CreateToolCommands();
    CreateBookCommands();
    CreateKifuAnalysisCommands();
    CreateDebugDisplayCommands();
    CreateLearningCommands();
    UpdateCommandStates();
}

QAction* CTavrineView::GetCommandAction(int nCommandId) const
{
    for (const auto& [nId, pAction] : m_commands) {
        if (nId == nCommandId)
            return pAction;
    }
    return nullptr;
}

QMenu* CTavrineView::CreateCommandMenu(const char* szTitle, const std::vector<int>& ids)
{
    auto* pMenu = new QMenu(QString::fromUtf8(szTitle), this);
    for (int nId : ids)
        pMenu->addAction(GetCommandAction(nId));
    // The states are fresh whenever the menu opens.
    connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
    return pMenu;
}

QMenu* CTavrineView::CreateGameMenu()
{
    return CreateCommandMenu("対局", {ID_NEW_GAME, ID_RESIGN, ID_DECLARE_WIN, ID_TCP_LOGIN_ONLY, ID_TCP_LOGOUT});
}

QMenu* CTavrineView::CreateOperationMenu()
{
    return CreateCommandMenu("操作", {ID_RESUME, ID_STOP, ID_GO_FIRST, ID_BACK_10, ID_BACK_1, ID_FORWARD_1,
                                      ID_FORWARD_10, ID_GO_LAST});
}

void CTavrineView::AttachToFrame(CMainFrame& frame)
{
    frame.AddBoardViewMenu(CreateFileMenu());
    frame.AddBoardViewMenu(CreateEditMenu());
    frame.AddBoardViewMenu(CreateGameMenu());
    frame.AddBoardViewMenu(CreateOperationMenu());
    frame.AddBoardViewMenu(CreateDisplayMenu());
    frame.AddBoardViewMenu(CreateStudyMenu());
    frame.AddBoardViewMenu(CreateBookMenu());
    if (QMenu* pDebugMenu = frame.GetDebugMenu())
        AddDebugCommands(pDebugMenu);
    for (int nId : {ID_RESUME, ID_STOP, ID_GO_FIRST, ID_BACK_10, ID_BACK_1, ID_FORWARD_1, ID_FORWARD_10, ID_GO_LAST})
        frame.BindToolbarAction(nId, GetCommandAction(nId));
    connect(this, &CTavrineView::StatusBarTextChanged, &frame, &CMainFrame::SetStatusText);
}

// Resume, stop, resignation, declaration and the record cursor follow the game's state, and nothing
// that would interrupt a network game is offered while one runs; the rest is always there.
void CTavrineView::UpdateCommandStates()
{
    if (!m_pFlow)
        return;
    const std::pair<int, bool> states[] = {
        {ID_RESUME, m_pFlow->CanResume()},
        {ID_STOP, m_pFlow->CanStop()},
        {ID_RESIGN, m_pFlow->CanResign()},
        {ID_DECLARE_WIN, m_pFlow->CanDeclareWin()},
        {ID_TCP_LOGIN_ONLY, m_pFlow->CanTcpLoginOnly()},
        {ID_TCP_LOGOUT, m_pFlow->CanTcpLogout()},
        {ID_NEW_GAME, !IsNetworkGameRunning()},
        {ID_GO_FIRST, m_pFlow->CanGoBack()},
        {ID_BACK_10, m_pFlow->CanGoBack()},
        {ID_BACK_1, m_pFlow->CanGoBack()},
        {ID_FORWARD_1, m_pFlow->CanGoForward()},
        {ID_FORWARD_10, m_pFlow->CanGoForward()},
        {ID_GO_LAST, m_pFlow->CanGoForward()},
        {ID_FILE_OPEN, !IsNetworkGameRunning()},
        {ID_EDIT_PASTE, CanPaste()},
    };
    for (const auto& [nId, bEnabled] : states) {
        if (QAction* pAction = GetCommandAction(nId))
            pAction->setEnabled(bEnabled);
    }
}

void CTavrineView::OnNewGame()
{
    if (m_pFlow->RefuseGameEntry() || !ConfirmDiscardRecord())
        return;
    m_pFlow->BeginNewGame();
    CDlgNewGame dlg(this);
    dlg.LoadFromDoc(*m_pDocument);
    if (g_pSetting)
        dlg.LoadLastGame(*g_pSetting);
    // The library is loaded when a game chooses it; the choice is offered when it is there.
    dlg.m_bSikouDll = m_sikouDll.IsLoaded() || CSikouDll::IsPresent() ? 1 : 0;
    if (dlg.exec() != QDialog::Accepted)
        return;
    dlg.StoreToDoc(*m_pDocument);
    // The conditions as the dialog left them in the document, with the dialog's start.
    CNewGameConditions conditions = m_pFlow->ConditionsFromDoc();
    conditions.nStartIdx = dlg.m_nStartIdx;
    m_pFlow->NewGame(conditions);
    MarkRecordUnchanged();
}

void CTavrineView::OnTcpLoginOnly()
{
    CDlgTCPLogin dlg(this);
    const CTcpLoginValues values = m_pFlow->LoginValuesFromDoc();
    dlg.m_bKeepPasswd = values.bKeepPasswd;
    dlg.m_strPassword = values.strPassword;
    dlg.m_strAddress = values.strAddress;
    dlg.m_nPort = values.nPort;
    dlg.m_strUser = values.strUser;
    if (dlg.exec() != QDialog::Accepted)
        return;
    CTcpLoginValues chosen;
    chosen.bKeepPasswd = dlg.m_bKeepPasswd;
    chosen.strPassword = dlg.m_strPassword;
    chosen.strAddress = dlg.m_strAddress;
    chosen.nPort = dlg.m_nPort;
    chosen.strUser = dlg.m_strUser;
    m_pFlow->TcpLoginOnly(chosen);
    UpdateCommandStates();
}

void CTavrineView::OnTcpLogout()
{
    m_pFlow->TcpLogout();
    UpdateCommandStates();
}
