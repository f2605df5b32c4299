// The measuring dialog and the move-ordering analysis.
#include <QAction>
#include <QScreen>

#include <algorithm>
#include <filesystem>

#include "app/command_ids.h"
#include "app/dlg_analysis.h"
#include "app/qt_message_receiver.h"
#include "app/tavrine_view.h"
#include "app/window_placement.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"
#include "tools/move_order.h"

namespace {

constexpr const char* kGameBusyText = "対局中・探索中・通信対局中はツールを実行できません。";

}  // namespace

CTavrineView::SAnalysisDlgOwner::~SAnalysisDlgOwner()
{
    delete m_pDlg;
    m_pDlg = nullptr;
}

void CTavrineView::CreateToolCommands()
{
    AddViewCommand(ID_MOVE_ANALYSIS, "指し手解析", [this] { OnMoveAnalysis(); });
    AddViewCommand(
        ID_SHOW_ANALYSIS_DLG, "性能測定ダイアログ表示", [this] { OnShowAnalysisDlg(); },
        [this] { return m_pDlgAnalysis != nullptr; }, false);
}

std::string CTavrineView::ToolRootDir() const
{
    std::string dataDir = m_strDataDir;
    while (!dataDir.empty() && dataDir.back() == '/')
        dataDir.pop_back();
    const std::string root = std::filesystem::path(dataDir).parent_path().string();
    return root.empty() ? std::string("./") : root + "/";
}

bool CTavrineView::IsGameOrSearchUnderWay() const
{
    // A game in progress starts a search at any move; the tools share the engine with it.
    return (m_pGameSearch && m_pGameSearch->IsRunning()) || (m_pSearchDoor && m_pSearchDoor->IsRunning()) ||
           IsNetworkGameRunning() || (m_pFlow && m_pFlow->IsGameUnderWay());
}

std::string CTavrineView::ToolBusyReason() const
{
    if (IsGameOrSearchUnderWay())
        return kGameBusyText;
    return {};
}

bool CTavrineView::RefuseWhileToolRuns()
{
    // A tool searches with the same engine in its worker: neither a second search nor a look into the
    // tables or the books may run beside it.
    if (!m_toolWorker.IsRunning())
        return false;
    ShowMessage(TOOL_BUSY_TEXT);
    return true;
}

CDoorToolSearch* CTavrineView::ToolSearch()
{
    if (!m_pToolSearch && m_pSearchDoor)
        m_pToolSearch = std::make_unique<CDoorToolSearch>(*m_pSearchDoor);
    return m_pToolSearch.get();
}

void CTavrineView::OnMoveAnalysis()
{
    if (g_pInfoWindow && !g_pInfoWindow->m_bVisible)
        OnShowOutputWindow();
    const std::string reason = ToolBusyReason();
    if (!reason.empty()) {
        ShowMessage(reason);
        return;
    }
    CSSTAnalysisOptions options;
    const std::string root = ToolRootDir();
    options.strInputFolder = root + SST_ANALYSIS_FOLDER;
    options.strReportPath = root + SST_ANALYSIS_REPORT;
    const bool bStarted = m_toolWorker.Start(
        [options](const CToolRun& run) {
            CSSTAnalysis analysis(options);
            analysis.Run(run);
        },
        {}, {});
    if (!bStarted)
        ShowMessage(TOOL_BUSY_TEXT);
}

void CTavrineView::OnShowAnalysisDlg()
{
    // A checkable entry turns its mark over when chosen: it shows again whether
    // the dialog exists.
    if (m_pDlgAnalysis) {
        if (QAction* pAction = GetCommandAction(ID_SHOW_ANALYSIS_DLG))
            pAction->setChecked(true);
        return;
    }
    SAnalysisDlgSetup setup;
    setup.strRootDir = ToolRootDir();
    setup.pSearch = ToolSearch();
    setup.pWorker = &m_toolWorker;
    setup.pNotify = m_pReceiver.get();
    setup.fnBusyReason = [this] { return ToolBusyReason(); };
    auto* pDlg = new CDlgAnalysis(std::move(setup));
    m_pDlgAnalysis = pDlg;
    // Its top-left corner on the main window's bottom-left corner, its size kept; pushed back onto the
    // screen where the main window reaches its bottom.
    const QRect frame = window()->frameGeometry();
    const QSize size = pDlg->size().grownBy(FrameMarginsOf(pDlg));
    PlaceWindow(pDlg, KeepInArea(QRect(QPoint(frame.left(), frame.top() + frame.height()), size), AvailableArea()));
    if (QAction* pAction = GetCommandAction(ID_SHOW_ANALYSIS_DLG))
        pAction->setChecked(true);
}

void CTavrineView::OnAnalysisDlgClosed()
{
    delete m_pDlgAnalysis;
    m_pDlgAnalysis = nullptr;
    if (QAction* pAction = GetCommandAction(ID_SHOW_ANALYSIS_DLG))
        pAction->setChecked(false);
}
