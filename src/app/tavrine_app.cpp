#include "app/tavrine_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QWindow>
#include <QTranslator>

#include "app/chat_dlg.h"
#include "app/dlg_eval_graph.h"
#include "app/info_window_dlg.h"
#include "app/main_frame.h"
#include "app/startup_report.h"
#include "app/tavrine_view.h"
#include "app/tool_worker.h"
#include "app/tree_view_dlg.h"
#include "app/window_placement.h"
#include "board/board.h"
#include "platform/system_info.h"
#include "records/tavrine_doc.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"
#include "shared/utility.h"

#include <algorithm>
#include <cstdlib>

QTranslator* InstallJapaneseTranslations()
{
    // The program speaks Japanese whatever the desktop's language: Qt's own texts (the buttons of the
    // message boxes, the file dialogs) come from Qt's Japanese catalogue.
    // Numbers, dates and sizes that Qt's widgets write follow the Japanese locale too.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* pTranslator = new QTranslator(QCoreApplication::instance());
    if (!pTranslator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete pTranslator;
        OutputLog("Qtの日本語翻訳 (qtbase_ja.qm) が見つかりません\r\n", 0x000080, 1);
        return nullptr;
    }
    QCoreApplication::installTranslator(pTranslator);
    return pTranslator;
}

CTavrineApp::CTavrineApp(std::string strDataDir) : m_strDataDir(std::move(strDataDir))
{
    if (m_strDataDir.empty())
        m_strDataDir = GetExeDir() + "Data/";
}

CTavrineApp::~CTavrineApp()
{
    ExitInstance();
}

int CTavrineApp::InitInstance(const QStringList& args)
{
    // Settings, the output and the search-tree model, the random generators and hash keys; the windows
    // that show the output and the tree are attached at once, so that all that follows can be seen.
    // Every dialog fits the screen as it shows, however small the screen.
    FitDialogsToScreen();
    CProgramObjectsOptions options;
    options.strIniPath = m_strDataDir + "Tavrine.ini";
    options.strLogPath = m_strDataDir + "Tavrine.log";
    m_objects.CreateBasics(options);
    CreateOutputWindow();
    CreateTreeWindow();

    WriteStartupReport(m_strDataDir);
    PinUiThread();
    g_nCpuClockMHz = MeasureCpuClock();
    OutputLog(FormatText("CPUクロック:%dMHz\r\n", g_nCpuClockMHz), 0x000000, 0);
    OutputLog(FormatText("CBoardサイズ:%d\r\n", static_cast<int>(sizeof(CBoard))), 0x000000, 0);

    // The engine state (tables sized from HASH_SIZE, formations, strategies, parameters) with its twelve
    // opening books, then the search controller with its thread records; the evaluation graph and the
    // chat window, hidden on the desktop, and the document.
    m_objects.CreateEngine(options);
    m_pEvalGraph = std::make_unique<CDlgEvalGraph>();
    g_pDlgEvalGraph = m_pEvalGraph.get();
    CreateChatWindow();
    m_pDoc = std::make_unique<CTavrineDoc>();

    // The main window with the board view of the document: the view becomes the receiver of the engine's
    // results and opens the game record named on the command line (all arguments together are one path)
    // before the window is first shown.
    if (args.size() > 1)
        m_strCommandLinePath = args.mid(1).join(QLatin1Char(' '));
    m_pMainFrame = std::make_unique<CMainFrame>();
    auto* pView = new CTavrineView(m_pDoc.get(), nullptr, m_strDataDir);
    m_pMainFrame->SetBoardView(pView);
    pView->AttachToFrame(*m_pMainFrame);
    m_pMainFrame->SetCloseGuard([pView] { return pView->ConfirmDiscardRecord(); });
    // The program ends with its main window, whatever other windows are shown or shown again later.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(m_pMainFrame.get(), &CMainFrame::Closed, m_pMainFrame.get(), [this] { OnMainWindowClosed(); });
    pView->OnInitialUpdate({GetSearchDoor(), m_strCommandLinePath});
    m_pMainFrame->show();
    KeepToolWindowsAboveTheMainWindow();
    // Missing data or settings are shown in the window itself, whatever the output level: the log alone
    // may be hidden or filtered.
    QStringList warnings;
    for (const std::string& line : CollectStartupWarnings(g_pSetting, g_pEngineData))
        warnings << QString::fromStdString(line);
    m_pMainFrame->ShowWarnings(warnings);
    ShowLoaderErrors();
    ShowEvalGraphAsSaved();
    return 1;
}

// The tool windows are windows of their own, but belong to the main window: the window manager keeps
// them above it, so a click on the board does not hide them behind it.
void CTavrineApp::KeepToolWindowsAboveTheMainWindow()
{
    QWindow* pMain = m_pMainFrame->windowHandle();
    const QList<QWidget*> tools = {m_pInfoWindowDlg.get(), m_pTreeViewDlg.get(), m_pEvalGraph.get(), m_pChat.get()};
    for (QWidget* pTool : tools) {
        if (pTool == nullptr || pMain == nullptr)
            continue;
        pTool->winId();  // the native window, so that it has a handle before it is first shown
        if (QWindow* pHandle = pTool->windowHandle())
            pHandle->setTransientParent(pMain);
    }
}

// The main window has closed: the tool jobs are told to stop, every other window goes with it, and the
// event loop ends (a nested one too), which the exit handling follows.
void CTavrineApp::OnMainWindowClosed()
{
    for (CToolWorker* pWorker : m_pMainFrame->findChildren<CToolWorker*>())
        pWorker->Stop();
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (pWindow != m_pMainFrame.get() && pWindow->isVisible())
            pWindow->hide();
    }
    QCoreApplication::exit(0);
}

bool CTavrineApp::EndToolWork(std::chrono::milliseconds bound)
{
    if (!m_pMainFrame)
        return true;
    const QList<CToolWorker*> workers = m_pMainFrame->findChildren<CToolWorker*>();
    for (CToolWorker* pWorker : workers)
        pWorker->Stop();
    using std::chrono::milliseconds;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool bAllEnded = true;
    for (CToolWorker* pWorker : workers) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        bAllEnded = pWorker->StopAndWait(std::max(left, milliseconds(0))) && bAllEnded;
    }
    return bAllEnded;
}

void CTavrineApp::CreateChatWindow()
{
    m_pChat = std::make_unique<CDlgChat>();
    g_pDlgChat = m_pChat.get();
    g_pDlgChat->AppendText("TCP通信（拡張モード）でサーバへ接続中のみ使用できます。（現在は利用できません）\r\n", 0x800000);
    g_pDlgChat->AppendText("%で始まる文字列はそのまま送信します。\r\n", 0x800000);
}

void CTavrineApp::ShowEvalGraphAsSaved()
{
    if (!g_pSetting->m_bEvalGraphDisp)
        return;
    if (!g_pDlgEvalGraph->m_bShown)
        g_pDlgEvalGraph->PlaceAtStart(g_pSetting->m_strIniPath, m_pMainFrame->frameGeometry(),
                                       ToolWindowSpare(m_pMainFrame.get()));
    g_pDlgEvalGraph->ShowGraph();
}

void CTavrineApp::ShowLoaderErrors()
{
    // One box per file, over the main window; none waits for the others or stops the program.
    for (const std::string& error : CollectLoaderErrors()) {
        auto* pBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tavrine"), QString::fromStdString(error),
                                     QMessageBox::Ok, m_pMainFrame.get());
        pBox->setAttribute(Qt::WA_DeleteOnClose);
        pBox->open();
    }
}

void CTavrineApp::CreateOutputWindow()
{
    CInfoWindow* pInfoWindow = m_objects.InfoWindow();
    if (pInfoWindow == nullptr)
        return;
    m_pInfoWindowDlg = std::make_unique<CInfoWindowDlg>(pInfoWindow);
    pInfoWindow->AttachView(m_pInfoWindowDlg.get());
    m_pInfoWindowDlg->Refresh();
}

void CTavrineApp::CreateTreeWindow()
{
    DlgTreeView* pTreeView = m_objects.TreeView();
    if (pTreeView == nullptr)
        return;
    m_pTreeViewDlg = std::make_unique<CTreeViewDlg>(pTreeView);
    pTreeView->AttachWindow(m_pTreeViewDlg.get());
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
    // The main window's place is kept for the next start; the document goes with the window.
    if (m_pMainFrame) {
        m_pMainFrame->SavePos();
        // A tool job stuck after its stop still uses the engine and the view: nothing can be freed, and
        // the process ends here rather than wait for ever (the settings and the log are written already).
        if (!EndToolWork(m_toolWait)) {
            OutputLog("ツールの処理が終わらないため、そのまま終了します\r\n", 0x000080, 0);
            std::_Exit(nExitCode);
        }
        m_pMainFrame.reset();
    }
    m_pDoc.reset();
    // The chat window goes once the view that sends through it has gone.
    g_pDlgChat = nullptr;
    m_pChat.reset();
    // A running search is stopped; the search controller with its thread records is freed, then the
    // engine state with its tables, books, formations and strategies.
    m_objects.ReleaseEngine();

    // The windows let go of what they show and close: the evaluation graph, the output window, then
    // the search-tree window; then the output (its log file closed), the tree and the settings are freed.
    g_pDlgEvalGraph = nullptr;
    m_pEvalGraph.reset();
    if (m_objects.InfoWindow() != nullptr)
        m_objects.InfoWindow()->AttachView(nullptr);
    m_pInfoWindowDlg.reset();
    if (m_objects.TreeView() != nullptr)
        m_objects.TreeView()->AttachWindow(nullptr);
    m_pTreeViewDlg.reset();
    m_objects.ReleaseBasics();
    return nExitCode;
}
