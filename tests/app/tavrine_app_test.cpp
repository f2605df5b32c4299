#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QWindow>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/chat_dlg.h"
#include "app/dlg_kif_analysis.h"
#include "app/dlg_eval_graph.h"
#include "app/info_window_dlg.h"
#include "app/main_frame.h"
#include "app/startup_report.h"
#include "app/tavrine_app.h"
#include "app/tavrine_view.h"
#include "app/tool_worker.h"
#include "app/tree_view_dlg.h"
#include "platform/system_info.h"
#include "platform/textwidth.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"
#include "output_document.h"

namespace {

// A program data folder of its own in /tmp, with a sub-folder and a Japanese file name.
class TempDataDir {
public:
    TempDataDir()
    {
        char pattern[] = "/tmp/tavrine_app_test_XXXXXX";
        m_strPath = std::string(mkdtemp(pattern)) + "/";
        std::filesystem::create_directory(m_strPath + "棋譜");
        std::ofstream(m_strPath + "メモ.txt") << "12345";
    }
    ~TempDataDir() { std::filesystem::remove_all(m_strPath); }

    void WriteIni(const std::string& text) const { std::ofstream(m_strPath + "Tavrine.ini") << text; }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream file(m_strPath + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// Position of the first occurrence, npos when missing: for checking the order of report lines.
std::size_t PositionOf(const std::string& text, const std::string& part)
{
    return text.find(part);
}

}  // namespace

// The listing of a folder: "*" and size 0 for folders, names padded by display width; a folder
// that cannot be opened logs its pattern in the error colour.
TEST(DumpDirectoryTest, ListsEntriesAndReportsAMissingFolder)
{
    TempDataDir dir;
    CInfoWindow infoWindow(1, false, std::string());
    g_pInfoWindow = &infoWindow;

    EXPECT_EQ(DumpDirectory(dir.Path()), 1);
    const std::string missing = dir.Path() + "Data/";
    EXPECT_EQ(DumpDirectory(missing), 0);
    g_pInfoWindow = nullptr;

    const std::string text = infoWindow.GetText();
    EXPECT_NE(PositionOf(text, "■ディレクトリのチェック [" + dir.Path() + "]\r\n"), std::string::npos) << text;
    EXPECT_NE(PositionOf(text, "* " + PadRight("棋譜", 24) + " 0\r\n"), std::string::npos) << text;
    EXPECT_NE(PositionOf(text, "  " + PadRight("メモ.txt", 24) + " 5\r\n"), std::string::npos) << text;
    EXPECT_EQ(DisplayWidth(PadRight("メモ.txt", 24)), 24);
    EXPECT_NE(PositionOf(text, "* " + PadRight(".", 24) + " 0\r\n"), std::string::npos) << text;
    EXPECT_NE(PositionOf(text, "* " + PadRight("..", 24) + " 0\r\n"), std::string::npos) << text;

    bool bFoundError = false;
    for (const OutputRun& run : infoWindow.GetRuns()) {
        if (run.text.find("ディレクトリが開けません [" + missing + "*]\r\n") != std::string::npos) {
            bFoundError = true;
            EXPECT_EQ(run.colour, 0x000080u);
        }
    }
    EXPECT_TRUE(bFoundError) << text;
}

namespace {

// The whole start-up on a data folder of its own; the UI thread's core mask is restored afterwards.
class TavrineAppTest : public ::testing::Test {
protected:
    TavrineAppTest() { sched_getaffinity(0, sizeof(m_savedMask), &m_savedMask); }
    ~TavrineAppTest() override
    {
        m_app.ExitInstance();
        sched_setaffinity(0, sizeof(m_savedMask), &m_savedMask);
    }

    TempDataDir m_dataDir;
    CTavrineApp m_app{m_dataDir.Path()};
    cpu_set_t m_savedMask{};
};

}  // namespace

TEST_F(TavrineAppTest, StartUpReportsInOrderAndTheWindowShowsColouredLines)
{
    m_dataDir.WriteIni("[SETTING]\nOUTPUT_LEVEL=1\nOUTPUT_FILE=YES\nSTART_CORE=1\nPOS_X=30\nPOS_Y=40\n");
    ASSERT_EQ(m_app.InitInstance({"tavrine", "/tmp/記録.kif"}), 1);
    ASSERT_NE(g_pSetting, nullptr);
    ASSERT_NE(g_pInfoWindow, nullptr);
    ASSERT_NE(m_app.GetMainFrame(), nullptr);
    EXPECT_TRUE(m_app.GetMainFrame()->isVisible());
    EXPECT_EQ(m_app.GetMainFrame()->windowTitle(), QStringLiteral("Tavrine Ver3.9.0 (64bit版)"));
    // POS_X/POS_Y, pulled back as far as the (test) screen needs.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m_app.GetMainFrame()->pos(), CalcMainFrameRect(96, 96, screen, 30, 40).topLeft());
    EXPECT_EQ(m_app.GetCommandLinePath(), QStringLiteral("/tmp/記録.kif"));
    EXPECT_FALSE(m_app.GetMainFrame()->GetWarningBanner()->isVisible()) << "all data was read: nothing to warn of";

    const std::string text = g_pInfoWindow->GetText();
    const std::string expectedLines[] = {
        "Tavrine Ver.3.9.0\r\n(C) Tavrine developers\r\nhttps://tavrine.example/\r\n\r\n--- 64bit版 ---\r\n起動日時 : ",
        "実行ファイル名 [" + GetExePath() + "]\r\n",
        "■ファイル構成の検査 -------------------- \r\n",
        "■ディレクトリのチェック [" + GetExeDir() + "]\r\n",
        "■ディレクトリのチェック [" + m_dataDir.Path() + "]\r\n",
        "* " + PadRight("棋譜", 24) + " 0\r\n",
        "CPUコア数:",
        "開始コア指定:1\r\n",
        "CPUクロック:",
        "CBoardサイズ:",
    };
    std::size_t nPrevious = 0;
    for (const std::string& line : expectedLines) {
        const std::size_t nAt = text.find(line, nPrevious);
        EXPECT_NE(nAt, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        if (nAt != std::string::npos)
            nPrevious = nAt;
    }
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    EXPECT_EQ(CPU_COUNT(&mask), 1) << "START_CORE binds the UI thread to one core";

    // Lines of two colours at level 1 reach the window's control once the event loop runs.
    g_pInfoWindow->Output("先手の指し手 ▲７六歩\r\n", 0x000000, 1);
    g_pInfoWindow->Output("エラー：受信できません\r\n", 0x000080, 1);
    g_pInfoWindow->Output("水準2の行\r\n", 0x000000, 2);
    QCoreApplication::processEvents();
    const QTextDocument* pDocument = m_app.GetInfoWindowDlg()->GetTextControl()->document();
    EXPECT_EQ(FindColouredText(pDocument, QStringLiteral("先手の指し手 ▲７六歩")), QColor(0, 0, 0));
    EXPECT_EQ(FindColouredText(pDocument, QStringLiteral("エラー：受信できません")), QColor(0x80, 0, 0));
    EXPECT_FALSE(FindColouredText(pDocument, QStringLiteral("水準2の行")));
    EXPECT_TRUE(FindColouredText(pDocument, QStringLiteral("CPUクロック:")));
    EXPECT_EQ(m_app.GetInfoWindowDlg()->GetTextControl()->toPlainText(), ExpectedPlainText(*g_pInfoWindow));
}

// "アウトプットウィンドウ表示" of the view's "表示" menu toggles the window and places it beside the main
// window.
TEST_F(TavrineAppTest, ShowOutputWindowCommandTogglesAndPlacesTheWindow)
{
    m_dataDir.WriteIni("[SETTING]\nOUTPUT_LEVEL=1\n");
    ASSERT_EQ(m_app.InitInstance({"tavrine"}), 1);
    CMainFrame* pFrame = m_app.GetMainFrame();
    auto* pView = qobject_cast<CTavrineView*>(pFrame->GetBoardView());
    ASSERT_NE(pView, nullptr);
    QAction* pAction = pView->GetCommandAction(ID_SHOW_OUTPUT_WINDOW);
    CInfoWindowDlg* pDlg = m_app.GetInfoWindowDlg();
    ASSERT_FALSE(pDlg->isVisible());
    g_pInfoWindow->m_bWindowOutput = 0;  // as the time control leaves it in time trouble

    pAction->trigger();
    EXPECT_TRUE(pDlg->isVisible());
    EXPECT_EQ(g_pInfoWindow->m_bVisible, 1);
    EXPECT_EQ(g_pInfoWindow->m_bWindowOutput, 1);
    EXPECT_TRUE(pAction->isChecked());
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    EXPECT_EQ(pDlg->frameGeometry(),
              CalcOutputWindowRect(pScreen->availableGeometry(), pFrame->frameGeometry(), ToolWindowSpare(pFrame)));

    pAction->trigger();
    EXPECT_FALSE(pDlg->isVisible());
    EXPECT_EQ(g_pInfoWindow->m_bVisible, 0);
    EXPECT_FALSE(pAction->isChecked());

    // The window's close box hides it too: the mark is read again as the menu opens.
    pAction->trigger();
    pDlg->close();
    ASSERT_EQ(g_pInfoWindow->m_bVisible, 0);
    pView->UpdateDisplayChecks();
    EXPECT_FALSE(pAction->isChecked());
}

// The tool windows and the kifu analysis dialog are windows of their own that belong to the main window,
// before and after they show: the window manager keeps them above it, so a click on the board does not
// hide them.
TEST_F(TavrineAppTest, ToolWindowsBelongToTheMainWindow)
{
    ASSERT_EQ(m_app.InitInstance({"tavrine"}), 1);
    const QWindow* pMain = m_app.GetMainFrame()->windowHandle();
    ASSERT_NE(pMain, nullptr);
    const auto belongs = [pMain](QWidget* pTool) {
        ASSERT_NE(pTool, nullptr);
        SCOPED_TRACE(pTool->windowTitle().toStdString());
        EXPECT_TRUE(pTool->isWindow());
        // A close box and no minimize box: the window manager would minimize the main window with it.
        EXPECT_TRUE(pTool->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(pTool->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        // Only a dialog's or a tool window's owner reaches the window manager (WM_TRANSIENT_FOR on X11);
        // a plain window's is dropped.
        EXPECT_TRUE(pTool->windowType() == Qt::Dialog || pTool->windowType() == Qt::Tool);
        ASSERT_NE(pTool->windowHandle(), nullptr);
        EXPECT_EQ(pTool->windowHandle()->transientParent(), pMain);
        pTool->show();
        EXPECT_EQ(pTool->windowHandle()->transientParent(), pMain);
    };
    for (QWidget* pTool : {static_cast<QWidget*>(m_app.GetInfoWindowDlg()), static_cast<QWidget*>(g_pDlgEvalGraph),
                           static_cast<QWidget*>(g_pDlgChat)})
        belongs(pTool);
    // The kifu analysis dialog, made when the study menu first opens it.
    auto* pView = qobject_cast<CTavrineView*>(m_app.GetMainFrame()->GetBoardView());
    ASSERT_NE(pView, nullptr);
    pView->GetCommandAction(ID_KIF_ANALYSIS)->trigger();
    QWidget* pKifAnalysis = pView->findChild<CDlgKifAnalysis*>();
    belongs(pKifAnalysis);
    EXPECT_TRUE(pKifAnalysis->isVisible());
    m_app.ExitInstance();
}

namespace {

// The board view's tool worker, which the study and tool commands run their jobs in.
CToolWorker* ViewToolWorker(const CTavrineApp& app)
{
    QWidget* pView = app.GetMainFrame()->GetBoardView();
    return pView->findChild<CToolWorker*>(QString(), Qt::FindDirectChildrenOnly);
}

// A job that runs until it is stopped, or with bIgnoreStop for ever.
CToolWorker::Job EndlessJob(std::atomic<bool>& bStarted, std::atomic<bool>& bEnded, bool bIgnoreStop = false)
{
    return [&bStarted, &bEnded, bIgnoreStop](const CToolRun& run) {
        bStarted = true;
        while (bIgnoreStop || !run.Stopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bEnded = true;
    };
}

}  // namespace

// Closing the main window ends the event loop whatever else is on the screen (the graph, the output
// window, the measuring dialog, a window of no owner) and whatever tool job runs; every other window goes
// with it, and the exit waits for the stopped job before it frees the engine.
TEST_F(TavrineAppTest, ClosingTheMainWindowEndsTheProgramWhateverIsShownOrRunning)
{
    m_dataDir.WriteIni("[SETTING]\nEVAL_GRAPH_DISP=YES\n");
    ASSERT_EQ(m_app.InitInstance({"tavrine"}), 1);
    CMainFrame* pFrame = m_app.GetMainFrame();
    auto* pView = qobject_cast<CTavrineView*>(pFrame->GetBoardView());
    ASSERT_NE(pView, nullptr);
    pView->GetCommandAction(ID_SHOW_OUTPUT_WINDOW)->trigger();
    pView->GetCommandAction(ID_SHOW_ANALYSIS_DLG)->trigger();
    QWidget ownerless;
    ownerless.setWindowTitle(QStringLiteral("no owner"));
    ownerless.show();
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bEnded{false};
    CToolWorker* pWorker = ViewToolWorker(m_app);
    ASSERT_NE(pWorker, nullptr);
    ASSERT_TRUE(pWorker->Start(EndlessJob(bStarted, bEnded), {}, {}));
    while (!bStarted)
        std::this_thread::yield();
    int nShown = 0;
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        nShown += pWindow != pFrame && pWindow->isVisible() ? 1 : 0;
    ASSERT_GE(nShown, 4) << "the graph, the output window, the measuring dialog and the ownerless window";

    QTimer::singleShot(0, pFrame, [pFrame] { pFrame->close(); });
    // Only a broken close gets here: the loop ended by this timer reports it.
    bool bLoopWentOn = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        bLoopWentOn = true;
        QCoreApplication::exit(99);
    });
    watchdog.start(60000);
    const int nExitCode = QApplication::exec();
    EXPECT_FALSE(bLoopWentOn) << "the event loop went on after the main window closed";
    EXPECT_EQ(nExitCode, 0);
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWindow->isVisible()) << pWindow->windowTitle().toStdString();
    EXPECT_TRUE(pWorker->IsStopRequested());

    EXPECT_EQ(m_app.ExitInstance(), 0);
    EXPECT_TRUE(bEnded.load()) << "the exit waited for the stopped job";
}

// A tool job that never ends after its stop (a search that does not come back) does not keep the
// process: the exit waits the bound, then ends the process with its exit code, nothing freed.
TEST(TavrineAppExit, AToolJobThatDoesNotEndDoesNotKeepTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempDataDir dir;
            CTavrineApp app(dir.Path());
            app.InitInstance({"tavrine"});
            static std::atomic<bool> s_bStarted{false};
            static std::atomic<bool> s_bEnded{false};
            ViewToolWorker(app)->Start(EndlessJob(s_bStarted, s_bEnded, true), {}, {});
            while (!s_bStarted)
                std::this_thread::yield();
            app.SetToolWait(std::chrono::milliseconds(200));
            // This process ends without its destructors: its folder goes now (the exit's writes to it fail).
            std::filesystem::remove_all(dir.Path());
            app.ExitInstance(3);
            std::exit(0);  // not reached: the exit ended the process
        },
        ::testing::ExitedWithCode(3), "");
}

// Exit frees the objects in order, leaves the globals null, keeps the window's place and
// closes the log file, which holds the run's report.
TEST_F(TavrineAppTest, ExitSavesThePlaceClosesTheLogAndClearsTheGlobals)
{
    m_dataDir.WriteIni("[SETTING]\nOUTPUT_LEVEL=1\nOUTPUT_FILE=YES\n");
    ASSERT_EQ(m_app.InitInstance({"tavrine"}), 1);
    m_app.GetMainFrame()->move(120, 90);
    const QPoint place = m_app.GetMainFrame()->frameGeometry().topLeft();
    ASSERT_EQ(place, QPoint(120, 90));

    EXPECT_EQ(m_app.ExitInstance(7), 7);
    EXPECT_EQ(g_pSetting, nullptr);
    EXPECT_EQ(g_pInfoWindow, nullptr);
    EXPECT_EQ(m_app.GetMainFrame(), nullptr);
    EXPECT_EQ(m_app.GetInfoWindowDlg(), nullptr);

    const CSetting saved(m_dataDir.Path() + "Tavrine.ini");
    EXPECT_EQ(saved.m_nPosX, 120);
    EXPECT_EQ(saved.m_nPosY, 90);
    const std::string log = m_dataDir.ReadFile("Tavrine.log");
    EXPECT_NE(log.find("Tavrine Ver.3.9.0\r\n"), std::string::npos);
    EXPECT_NE(log.find("CPUクロック:"), std::string::npos);
}

// The chat window exists hidden from the start, says in navy when it can be used, has no user (its
// input line off) and sends through the board view's link; exit frees it after the view.
TEST_F(TavrineAppTest, ChatWindowStartsHiddenWithItsNotes)
{
    ASSERT_EQ(m_app.InitInstance({"tavrine"}), 1);
    ASSERT_NE(g_pDlgChat, nullptr);
    EXPECT_FALSE(g_pDlgChat->isVisible());
    EXPECT_EQ(g_pDlgChat->m_bShown, 0);
    EXPECT_FALSE(g_pDlgChat->GetEdit()->isEnabled());
    const QTextDocument* pText = g_pDlgChat->GetText()->document();
    EXPECT_EQ(pText->toPlainText(), QStringLiteral("TCP通信（拡張モード）でサーバへ接続中のみ使用できます。（現在は利用できません）\n"
                                                   "%で始まる文字列はそのまま送信します。\n"));
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(pText->findBlockByNumber(i).begin().fragment().charFormat().foreground().color(), QColor(0, 0, 0x80));
    auto* pView = qobject_cast<CTavrineView*>(m_app.GetMainFrame()->GetBoardView());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(g_pDlgChat->m_pTcp, &pView->m_tcp);
    m_app.ExitInstance();
    EXPECT_EQ(g_pDlgChat, nullptr);
}

// Exit frees the evaluation graph with the other windows and leaves g_pDlgEvalGraph null; with
// EVAL_GRAPH_DISP the graph opens where it was left, otherwise it exists hidden. The document lives
// from start-up to exit.
TEST(TavrineAppEvalGraph, ShownAsSavedOrHidden)
{
    struct Case {
        const char* pName;
        const char* pIni;
        bool bShown;
    };
    const Case cases[] = {
        {"shown", "[SETTING]\nEVAL_GRAPH_DISP=YES\nEVAL_GRAPH_POS_X=50\nEVAL_GRAPH_POS_Y=60\n"
                  "EVAL_GRAPH_POS_W=320\nEVAL_GRAPH_POS_H=140\n",
         true},
        {"hidden", "[SETTING]\nEVAL_GRAPH_DISP=NO\nEVAL_GRAPH_POS_X=50\n", false},
    };
    for (const Case& c : cases) {
        TempDataDir dir;
        dir.WriteIni(c.pIni);
        CTavrineApp app(dir.Path());
        ASSERT_EQ(app.InitInstance({"tavrine"}), 1) << c.pName;
        ASSERT_NE(g_pDlgEvalGraph, nullptr) << c.pName;
        EXPECT_NE(app.GetDocument(), nullptr) << c.pName;
        EXPECT_EQ(g_pDlgEvalGraph->isVisible(), c.bShown) << c.pName;
        EXPECT_EQ(g_pDlgEvalGraph->m_bShown, c.bShown ? 1 : 0) << c.pName;
        if (c.bShown) {
            // Whether the size is the frame's or the inside's is the graph window's own business.
            const QSize size(320, 140);
            EXPECT_EQ(g_pDlgEvalGraph->frameGeometry().topLeft(), QPoint(50, 60)) << c.pName;
            EXPECT_TRUE(g_pDlgEvalGraph->size() == size || g_pDlgEvalGraph->frameGeometry().size() == size) << c.pName;
        }
        app.ExitInstance();
        EXPECT_EQ(g_pDlgEvalGraph, nullptr) << c.pName;
        EXPECT_EQ(app.GetDocument(), nullptr) << c.pName;
    }
}

namespace {

constexpr const char* kCopyCaseVar = "TAVRINE_APP_COPY_CASE";

// Runs one test in a copy of this program placed in a folder of its own, so that the copy's data folder
// (the program folder's "Data/") is what prepare puts there. True in the copy, which then runs the
// test's body; in the original the copy's outcome is checked and false returned.
bool RunInCopy(const char* szTestName, const std::function<void(const std::string& strProgramDir)>& prepare)
{
    const char* szCase = std::getenv(kCopyCaseVar);
    if (szCase && std::string(szCase) == szTestName)
        return true;
    TempDataDir dir;
    prepare(dir.Path());
    const std::string program = dir.Path() + "test_app";
    std::filesystem::copy_file(GetExePath(), program);
    const std::string command = std::string(kCopyCaseVar) + "=" + szTestName + " " + program +
                                " --gtest_filter=" + szTestName + " > " + dir.Path() + "out.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.ReadFile("out.txt");
    EXPECT_NE(dir.ReadFile("out.txt").find("[  PASSED  ] 1 test"), std::string::npos) << dir.ReadFile("out.txt");
    return false;
}

// In the copy, which has no data folder beside it: the start-up with a settings file that cannot be read
// shows both in the main window's banner, painted apart from the empty window.
void CheckWarningBannerInCopy()
{
    TempDataDir dataDir;
    std::filesystem::create_directory(dataDir.Path() + "Tavrine.ini");  // a folder where the file should be
    CTavrineApp app(dataDir.Path());
    ASSERT_EQ(app.InitInstance({"tavrine"}), 1);
    CMainFrame* pFrame = app.GetMainFrame();
    const QLabel* pBanner = pFrame->GetWarningBanner();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pBanner->isVisible());

    const QStringList lines = pBanner->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << pBanner->text().toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("・設定ファイルを読めなかったため、初期設定で起動しました (")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromStdString(dataDir.Path() + "Tavrine.ini"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString::fromStdString("・データフォルダ[" + GetExeDir() + "Data/]がありません。"
                                               "評価関数のパラメータなどのデータなしで指すため、とても弱くなります。"));

    // On screen: a band across the top of the window's area, in a colour of its own.
    const QImage image = pFrame->grab().toImage();
    const QPoint inBanner = pBanner->mapTo(pFrame, QPoint(3, 3));
    const QPoint belowBanner = pBanner->mapTo(pFrame, QPoint(3, pBanner->height() + 40));
    EXPECT_GT(pBanner->height(), 2 * pBanner->fontMetrics().height());
    EXPECT_NE(image.pixelColor(inBanner), image.pixelColor(belowBanner));
    EXPECT_EQ(image.pixelColor(inBanner), QColor(0xff, 0xf1, 0xb8));
    app.ExitInstance();
}

}  // namespace

// The program tells, in its window and whatever the output level, what it lacks: a copy of this program
// runs without a data folder beside it.
TEST(TavrineAppWarnings, TheMainWindowShowsMissingDataAndUnreadSettings)
{
    if (RunInCopy("TavrineAppWarnings.TheMainWindowShowsMissingDataAndUnreadSettings", [](const std::string&) {}))
        CheckWarningBannerInCopy();
}

namespace {

// The open message boxes over the main window, by text.
QList<QMessageBox*> OpenMessageBoxes(const CMainFrame* pFrame)
{
    QList<QMessageBox*> boxes;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pWidget); pBox && pBox->isVisible() && pBox->parentWidget() == pFrame)
            boxes << pBox;
    }
    std::sort(boxes.begin(), boxes.end(), [](QMessageBox* a, QMessageBox* b) { return a->text() < b->text(); });
    return boxes;
}

// In the copy, whose data folder holds only a formation file with a record that has no name: each
// loader's error (the formations' broken record, the missing strategy file) gets a message box over the
// main window, which keeps running; OK closes a box and frees it.
void CheckLoaderErrorBoxesInCopy()
{
    TempDataDir dataDir;
    CTavrineApp app(dataDir.Path());
    ASSERT_EQ(app.InitInstance({"tavrine"}), 1);
    CMainFrame* pFrame = app.GetMainFrame();
    QCoreApplication::processEvents();

    const QList<QMessageBox*> boxes = OpenMessageBoxes(pFrame);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->text(), QString::fromStdString("戦型ファイル[" + GetExeDir() + "Data/Form.dat]: 1件目が途中で切れているか"
                                                       "内容が不正なため、それ以降を読み込めませんでした"));
    EXPECT_TRUE(boxes[1]->text().startsWith(QString::fromStdString("戦型判定ファイル[" + GetExeDir() + "Data/Strategy.dat]: ")))
        << boxes[1]->text().toStdString();
    for (QMessageBox* pBox : boxes) {
        EXPECT_EQ(pBox->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(pBox->windowModality(), Qt::WindowModal) << "open(), not exec(): start-up went on";
    }
    EXPECT_TRUE(pFrame->isVisible());
    EXPECT_TRUE(pFrame->GetWarningBanner()->isVisible()) << "the banner stays beside the boxes";

    QPointer<QMessageBox> pFirst(boxes[0]);
    pFirst->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pFirst.isNull());
    EXPECT_EQ(OpenMessageBoxes(pFrame).size(), 1);
    EXPECT_TRUE(pFrame->isVisible());
    app.ExitInstance();
}

}  // namespace

TEST(TavrineAppWarnings, LoaderErrorsOpenMessageBoxes)
{
    const auto prepare = [](const std::string& strProgramDir) {
        std::filesystem::create_directory(strProgramDir + "Data");
        std::ofstream(strProgramDir + "Data/Form.dat") << "<FORM>\r\n<GROUP>名前のない囲い\r\n</FORM>\r\n";
    };
    if (RunInCopy("TavrineAppWarnings.LoaderErrorsOpenMessageBoxes", prepare))
        CheckLoaderErrorBoxesInCopy();
}

// Qt's own texts read in Japanese whatever the desktop's language: the buttons of a question such as
// 成りますか？ and of the file dialogs.
TEST(TavrineAppTranslations, StandardButtonsReadInJapanese)
{
    QTranslator* pTranslator = InstallJapaneseTranslations();
    ASSERT_NE(pTranslator, nullptr) << "qtbase_ja.qm (qt6-translations-l10n) is missing";
    QMessageBox box(QMessageBox::Question, "Tavrine", "成りますか？",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "はい(&Y)");
    EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), "いいえ(&N)");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* pButtons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(pButtons, nullptr);
    EXPECT_EQ(pButtons->button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    QCoreApplication::removeTranslator(pTranslator);
    delete pTranslator;
}
