#include "app/tavrine_app.h"

#include "app/info_window_dlg.h"
#include "app/main_frame.h"
#include "app/startup_report.h"
#include "app/tree_view_dlg.h"
#include "board/board.h"
#include "platform/system_info.h"
#include "search/engine_data.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"
#include "shared/utility.h"

CTavrineApp::CTavrineApp(std::string strDataDir) : m_strDataDir(std::move(strDataDir))
{
    if (m_strDataDir.empty())
        m_strDataDir = GetExeDir() + "Data/";
}

CTavrineApp::~CTavrineApp()
{
    if (g_pSetting || g_pInfoWindow || m_pMainFrame)
        ExitInstance();
}

int CTavrineApp::InitInstance(const QStringList& args)
{
    // Settings first: everything after reads them. Then the output window, so that all that
    // follows can log.
    g_pSetting = new CSetting(m_strDataDir + "Tavrine.ini");
    CreateOutputWindow();
    CreateTreeWindow();

    // Random numbers: play variety from the counter; hash keys always from the same seed.
    SeedLcg();
    InitHashKeyTable();

    WriteStartupReport(m_strDataDir);
    PinUiThread();
    g_nCpuClockMHz = MeasureCpuClock();
    OutputLog(FormatText("CPUクロック:%dMHz\r\n", g_nCpuClockMHz), 0x000000, 0);
    OutputLog(FormatText("CBoardサイズ:%d\r\n", static_cast<int>(sizeof(CBoard))), 0x000000, 0);

    // The engine state (tables sized from HASH_SIZE, formations, strategies, parameters), then its
    // twelve opening books.
    g_pEngineData = new CEngineData;
    g_pEngineData->LoadBooks();
    // [later] g_pSearch.
    // [later] g_pDlgEvalGraph and g_pDlgChat, created hidden.

    // [later] the document and the board view. A game record named on the command line is
    // loaded by the view when it first shows; until then it is only kept.
    if (args.size() > 1)
        m_strCommandLinePath = args.mid(1).join(QLatin1Char(' '));
    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pMainFrame->show();

    // [later] the evaluation graph, shown at its saved place when EVAL_GRAPH_DISP is on.
    return 1;
}

void CTavrineApp::CreateOutputWindow()
{
    g_pInfoWindow = new CInfoWindow(g_pSetting->m_nOutputLevel, g_pSetting->m_bOutputFile != 0,
                                    m_strDataDir + "Tavrine.log");
    m_pInfoWindowDlg = std::make_unique<CInfoWindowDlg>(g_pInfoWindow);
    g_pInfoWindow->AttachView(m_pInfoWindowDlg.get());
    m_pInfoWindowDlg->Refresh();
}

void CTavrineApp::CreateTreeWindow()
{
    g_pDlgTreeView = new DlgTreeView;
    m_pTreeViewDlg = std::make_unique<CTreeViewDlg>(g_pDlgTreeView);
    g_pDlgTreeView->AttachWindow(m_pTreeViewDlg.get());
}

void CTavrineApp::PinUiThread()
{
    const int nStartCore = g_pSetting->m_nStartCore;
    if (nStartCore == 0)
        return;
    OutputLog(FormatText("開始コア指定:%d\r\n", nStartCore), 0x000000, 0);
    PinCurrentThreadToCore(nStartCore);
}

int CTavrineApp::ExitInstance(int nExitCode)
{
    // The main window's place is kept for the next start.
    if (m_pMainFrame) {
        m_pMainFrame->SavePos();
        m_pMainFrame.reset();
    }
    // [later] stop the search; free g_pSearch with its thread records.
    // The engine state after the search controller: its tables, books, formations and strategies.
    delete g_pEngineData;
    g_pEngineData = nullptr;
    // [later] g_pDlgEvalGraph.

    // The output window: no more notifications to the window, then the log file is closed.
    if (g_pInfoWindow)
        g_pInfoWindow->AttachView(nullptr);
    m_pInfoWindowDlg.reset();
    delete g_pInfoWindow;
    g_pInfoWindow = nullptr;

    // The search-tree window: the window first, then the tree it showed.
    if (g_pDlgTreeView)
        g_pDlgTreeView->AttachWindow(nullptr);
    m_pTreeViewDlg.reset();
    delete g_pDlgTreeView;
    g_pDlgTreeView = nullptr;

    delete g_pSetting;
    g_pSetting = nullptr;
    return nExitCode;
}
