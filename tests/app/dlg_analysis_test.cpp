// The measuring dialog: its controls and first values, the level list, a
// measuring run in the tool worker over a scripted engine (the result line, the
// numbers shown, STOP keeping what was measured, a result file that cannot be
// written), the closing message to the view, the confirmations of the mate
// problems and the start-position list; and the view's command that opens one
// dialog at a time.
#include <gtest/gtest.h>

#include <QScreen>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "../platform/temp_dir.h"
#include "app/command_ids.h"
#include "app/dlg_analysis.h"
#include "app/main_frame.h"
#include "platform/codepage.h"
#include "pump_events.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "search/search.h"
#include "small_engine.h"
#include "view_test_fixture.h"

namespace {

// The SFEN of the usual start position with black to move; every pattern's board is this one.
const char* const kStart = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Builds one problem in the pattern-file form: its number, its accepted answers and its board as
// BOD text. Files hold such entries one after another. BEST may list several moves separated by
// commas.
std::string Pattern(const std::string& no, const std::string& best)
{
    CBoard board{};
    EXPECT_TRUE(board.InitSFEN(kStart));
    return "<NO>" + no + "\n<BEST>" + best + "\n<BOARD>\n" + board.GetBODString(0, 0) + "</BOARD>\n";
}

// Answers 7g7f to every position; the search numbered nHold waits until it is
// stopped.
class CScriptedSearch : public IToolSearch {
public:
    // Runs on the tool worker's thread. The run number is counted atomically, and the level is
    // stored under the mutex, because the test reads both from its own thread. With m_nHold 0 no
    // run ever waits, since the first run is numbered 1.
    CSearchResult Run(const CSearchRequest& request) override
    {
        const int nRun = ++m_nRuns;
        {
            std::lock_guard lock(m_mutex);
            m_nLevels.push_back(request.m_nLevel);
        }
        CSearchResult result;
        // The held run spins until Stop and reports itself stopped, which lets a test press STOP
        // or close the dialog while a search is in progress.
        if (nRun == m_nHold) {
            while (!m_bStop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result.m_bStopped = 1;
            result.m_nResult = SCORE_STOPPED;
            return result;
        }
        // 7g7f from the start position appears in the result file as 歩76-77 with the score 12.
        EXPECT_TRUE(result.m_sstBest.SetFromUSI("7g7f", request.m_Board));
        result.m_sstBest.m_nScore = 12;
        result.m_nLeaves = 34;
        result.m_nNodes = 56;
        result.m_nResult = RESULT_MOVE;
        return result;
    }
    void Stop() override { m_bStop = true; }

    std::atomic<int> m_nRuns{0};
    std::atomic<bool> m_bStop{false};
    int m_nHold = 0;
    std::mutex m_mutex;
    std::vector<int> m_nLevels;
};

// Keeps the ids of posted messages in order, so that a test can check that closing posts exactly
// one.
class CRecordingReceiver : public MessageReceiver {
public:
    void post(UINT nMsg, WPARAM, LPARAM) override { m_nMessages.push_back(nMsg); }
    std::vector<UINT> m_nMessages;
};

class DlgAnalysisTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test sets up a board.
    static void SetUpTestSuite() { InitHashKeyTable(); }
    DlgAnalysisTest() { g_pInfoWindow = &m_log; }
    ~DlgAnalysisTest() override
    {
        // The dialog goes first, while the global log still points at m_log and the worker and
        // receiver it was given still exist.
        m_pDlg.reset();
        g_pInfoWindow = nullptr;
    }

    // Builds a new dialog over the temporary folder, replacing any earlier one. The busy callback
    // returns m_strBusy, and an empty text lets a tool start. Messages and yes/no questions go to
    // m_Shown and m_Asked instead of windows, and every question is answered with m_bAnswer.
    CDlgAnalysis& MakeDialog(IToolSearch* pSearch)
    {
        SAnalysisDlgSetup setup;
        setup.strRootDir = m_dir.Path("");
        setup.pSearch = pSearch;
        setup.pWorker = &m_worker;
        setup.pNotify = &m_receiver;
        setup.fnBusyReason = [this] { return m_strBusy; };
        m_pDlg = std::make_unique<CDlgAnalysis>(std::move(setup));
        m_pDlg->m_fnShowMessage = [this](const std::string& text) { m_Shown.push_back(text); };
        m_pDlg->m_fnAskYesNo = [this](const std::string& text) {
            m_Asked.push_back(text);
            return m_bAnswer;
        };
        return *m_pDlg;
    }
    // The result file is stored in CP932. It is converted to UTF-8 so that it can be searched for
    // Japanese text, and a failed conversion fails the calling test.
    std::string Result(const std::string& name = "Analysis00_rst.txt") const
    {
        std::string text;
        EXPECT_TRUE(Cp932ToUtf8(m_dir.Read(name), text));
        return text;
    }
    // Pumps events, because the worker's progress and its end reach the dialog through the event
    // loop. False means the run did not end in time.
    bool WaitForEnd()
    {
        return PumpUntil([this] { return !m_pDlg->IsToolRunning(); });
    }

    CInfoWindow m_log{1, false, std::string()};
    CTempDir m_dir;
    CToolWorker m_worker;
    CRecordingReceiver m_receiver;
    std::unique_ptr<CDlgAnalysis> m_pDlg;
    std::vector<std::string> m_Shown;
    std::vector<std::string> m_Asked;
    bool m_bAnswer = true;
    std::string m_strBusy;
};

}  // namespace

TEST_F(DlgAnalysisTest, ControlsStartWithTheirFirstValuesAndTheLevelListEndsAtTheBase)
{
    CDlgAnalysis& dlg = MakeDialog(nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("分析"));
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.parentWidget(), nullptr);
    EXPECT_EQ(dlg.m_pTestCount->minimum(), 1);
    EXPECT_EQ(dlg.m_pTestCount->maximum(), 1000);
    EXPECT_EQ(dlg.m_pTestCount->value(), 150);
    EXPECT_EQ(dlg.m_pFileName->text(), QStringLiteral("Analysis00"));
    EXPECT_TRUE(dlg.m_pComment->text().isEmpty());
    EXPECT_TRUE(dlg.m_pStatus->text().isEmpty());
    const std::vector<std::pair<QPushButton*, const char*>> buttons = {
        {dlg.m_pButtonEvenBoard, "テスト"},
        {dlg.m_pButtonMeasureAll, "全性能計測"},
        {dlg.m_pButtonMeasure, "性能計測"},
        {dlg.m_pButtonStop, "STOP"},
        {dlg.m_pButtonEvenBoardConfirm, "序盤局面表作成"},
        {dlg.m_pButtonTsume, "詰将棋作成"},
        {dlg.m_pButtonClose, "閉じる"}};
    for (const auto& [pButton, szCaption] : buttons)
        EXPECT_EQ(pButton->text(), QString::fromUtf8(szCaption));
    for (const char* szLabel :
         {"ゲーム数 :", "経過時間 :", "総経過時間 :", "テスト個数 : ", "ファイル :", "レベル :", "コメント："}) {
        bool bFound = false;
        for (const QLabel* pLabel : dlg.findChildren<QLabel*>())
            bFound = bFound || pLabel->text() == QString::fromUtf8(szLabel);
        EXPECT_TRUE(bFound) << szLabel;
    }
    // Without an engine only the start-position list can run.
    EXPECT_FALSE(dlg.m_pButtonMeasure->isEnabled());
    EXPECT_FALSE(dlg.m_pButtonTsume->isEnabled());
    EXPECT_TRUE(dlg.m_pButtonEvenBoard->isEnabled());

    // Lv1 to Lv40 fill indexes 0 to 39, then comes the base. SelectedLevel is the index plus one,
    // except the last entry, which gives LEVEL_BASE.
    ASSERT_EQ(dlg.m_pLevel->count(), 41);
    EXPECT_EQ(dlg.m_pLevel->itemText(0), QStringLiteral("Lv1"));
    EXPECT_EQ(dlg.m_pLevel->itemText(39), QStringLiteral("Lv40"));
    EXPECT_EQ(dlg.m_pLevel->itemText(40), QStringLiteral("ベース"));
    EXPECT_EQ(dlg.m_pLevel->currentIndex(), 40);
    EXPECT_EQ(dlg.SelectedLevel(), LEVEL_BASE);
    dlg.m_pLevel->setCurrentIndex(39);
    EXPECT_EQ(dlg.SelectedLevel(), 40);
    dlg.m_pLevel->setCurrentIndex(0);
    EXPECT_EQ(dlg.SelectedLevel(), 1);
    // Shown again, the list starts at the base once more.
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.m_pLevel->currentIndex(), 40);
}

TEST_F(DlgAnalysisTest, MeasuringAppendsTheResultLineAndShowsTheNumbers)
{
    // The first problem accepts 7g7f and the second accepts only 飛28-26, so the scripted answer is
    // right once.
    m_dir.Write("Analysis00_pat.txt", Pattern("1", " 歩76-77 , 飛28-26") + Pattern("2", "飛28-26"));
    CScriptedSearch search;
    CDlgAnalysis& dlg = MakeDialog(&search);
    // Index 6 is Lv7, so each search receives level 7.
    dlg.m_pLevel->setCurrentIndex(6);
    dlg.m_pComment->setText(QStringLiteral("試験"));
    dlg.m_pButtonMeasure->click();
    EXPECT_FALSE(dlg.m_pButtonMeasure->isEnabled());
    EXPECT_FALSE(dlg.m_pButtonMeasureAll->isEnabled());
    EXPECT_FALSE(dlg.m_pButtonTsume->isEnabled());
    EXPECT_FALSE(dlg.m_pButtonEvenBoard->isEnabled());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(dlg.m_pButtonMeasure->isEnabled());

    EXPECT_EQ(search.m_nLevels, (std::vector<int>{7, 7}));
    const std::string result = Result();
    // The line starts with a fixed text and the level 7. Each problem adds its number, the score,
    // the move and ○ or ×. Then 1 right of 2 gives 50%, followed by the comment.
    EXPECT_TRUE(result.starts_with("3.9.0, 7, ")) << result;
    EXPECT_NE(result.find("   1,    12:歩76-77○,"), std::string::npos) << result;
    EXPECT_NE(result.find("   2,    12:歩76-77×,"), std::string::npos) << result;
    EXPECT_TRUE(result.ends_with(" 正解1(50%) 試験\r\n")) << result;
    // The pattern-number field shows the last problem measured. Both times stay 0:00:00 because
    // the scripted searches answer at once.
    EXPECT_EQ(dlg.m_pPatternNumber->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.m_pFileTime->text(), QStringLiteral("0:00:00"));
    EXPECT_EQ(dlg.m_pRunTime->text(), QStringLiteral("0:00:00"));
    EXPECT_EQ(m_Shown, (std::vector<std::string>{"計測終了"}));
}

TEST_F(DlgAnalysisTest, StopEndsTheFileWithTheLineOfWhatWasMeasured)
{
    m_dir.Write("Analysis00_pat.txt", Pattern("1", "歩76-77") + Pattern("2", "歩76-77") + Pattern("3", "歩76-77"));
    CScriptedSearch search;
    // The second of three searches waits for STOP, so problem 1 is measured, problem 2 is stopped
    // and problem 3 never starts.
    search.m_nHold = 2;
    CDlgAnalysis& dlg = MakeDialog(&search);
    dlg.m_pButtonMeasure->click();
    // Waits until the held search has begun and the dialog shows problem 2, so that STOP lands
    // during that search.
    ASSERT_TRUE(PumpUntil([&] { return search.m_nRuns.load() == 2 && dlg.m_pPatternNumber->text() == "2"; }));
    dlg.m_pButtonStop->click();
    ASSERT_TRUE(WaitForEnd());
    const std::string result = Result();
    EXPECT_NE(result.find("   1,    12:歩76-77○,"), std::string::npos) << result;
    EXPECT_EQ(result.find("   2,"), std::string::npos) << result;
    // The summary counts only problem 1, so 1 right of 1 gives 100%. A stopped run shows no end
    // message.
    EXPECT_NE(result.find(" 正解1(100%) \r\n"), std::string::npos) << result;
    EXPECT_EQ(search.m_nRuns.load(), 2);
    EXPECT_TRUE(m_Shown.empty());
}

// A result file that cannot be written: the person is asked whether to try again. No gives the line up;
// Yes, after the person has cleared the way, writes it.
TEST_F(DlgAnalysisTest, AResultFileThatCannotBeWrittenAsksWhetherToTryAgain)
{
    for (const bool bAnswer : {false, true}) {
        SCOPED_TRACE(bAnswer);
        m_Asked.clear();
        m_Shown.clear();
        m_dir.Write("Analysis00_pat.txt", Pattern("1", "歩76-77"));
        // A folder at the result file's path makes the open fail with EISDIR, which the question
        // quotes after the path.
        std::filesystem::create_directory(m_dir.Path("Analysis00_rst.txt"));
        CScriptedSearch search;
        CDlgAnalysis& dlg = MakeDialog(&search);
        // A Yes answer removes the folder before returning, so the retry opens the file and the
        // question is asked only once.
        dlg.m_fnAskYesNo = [this, bAnswer](const std::string& text) {
            m_Asked.push_back(text);
            if (bAnswer)
                std::filesystem::remove(m_dir.Path("Analysis00_rst.txt"));
            return bAnswer;
        };
        dlg.m_pButtonMeasure->click();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(m_Asked, (std::vector<std::string>{m_dir.Path("Analysis00_rst.txt") + "が開けません。再試行しますか？\n" +
                                                     m_dir.Path("Analysis00_rst.txt") + ": " +
                                                     std::strerror(EISDIR)}));
        EXPECT_EQ(m_Shown, std::vector<std::string>{"計測終了"});
        EXPECT_EQ(std::filesystem::is_regular_file(m_dir.Path("Analysis00_rst.txt")), bAnswer);
        if (bAnswer)
            EXPECT_NE(Result().find(" 正解1(100%) "), std::string::npos);
        // Clears the path for the next round.
        std::filesystem::remove_all(m_dir.Path("Analysis00_rst.txt"));
    }
}

TEST_F(DlgAnalysisTest, AllFilesShowEachFileNameAndAMissingFileEndsTheRun)
{
    m_dir.Write("Analysis00_pat.txt", Pattern("1", "歩76-77"));
    m_dir.Write("Analysis01_pat.txt", Pattern("1", "歩76-77") + Pattern("2", "歩76-77"));
    CScriptedSearch search;
    CDlgAnalysis& dlg = MakeDialog(&search);
    // Analysis00 has one problem and Analysis01 has two, so three searches run. Analysis02 does
    // not exist, which ends the run with a message quoting ENOENT and leaves that name in the file
    // field.
    dlg.m_pButtonMeasureAll->click();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(search.m_nRuns.load(), 3);
    EXPECT_EQ(dlg.m_pFileName->text(), QStringLiteral("Analysis02"));
    EXPECT_NE(Result("Analysis01_rst.txt").find(" 正解2(100%) "), std::string::npos);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0], m_dir.Path("Analysis02_pat.txt") + "が開けません。\n" + m_dir.Path("Analysis02_pat.txt") +
                              ": " + std::strerror(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("AnalysisResult.txt")));
}

TEST_F(DlgAnalysisTest, NoToolStartsWhileTheGameSearchesOrAnotherToolRuns)
{
    m_dir.Write("Analysis00_pat.txt", Pattern("1", "歩76-77"));
    CScriptedSearch search;
    CDlgAnalysis& dlg = MakeDialog(&search);
    // A non-empty busy reason is shown as the message, and no tool starts.
    m_strBusy = "busy";
    dlg.m_pButtonMeasure->click();
    EXPECT_FALSE(dlg.IsToolRunning());
    EXPECT_EQ(m_Shown, (std::vector<std::string>{"busy"}));

    m_strBusy.clear();
    std::atomic<bool> bRelease{false};
    // Another job holds the worker until bRelease, so the dialog's start is refused with
    // TOOL_BUSY_TEXT. The job is then released and joined before the search count is checked.
    ASSERT_TRUE(m_worker.Start(
        [&](const CToolRun&) {
            while (!bRelease)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        {}, {}));
    dlg.m_pButtonMeasure->click();
    EXPECT_FALSE(dlg.IsToolRunning());
    EXPECT_EQ(m_Shown.back(), TOOL_BUSY_TEXT);
    bRelease = true;
    m_worker.StopAndJoin();
    EXPECT_EQ(search.m_nRuns.load(), 0);
}

TEST_F(DlgAnalysisTest, ClosingStopsTheRunningMeasuringAndTellsTheView)
{
    m_dir.Write("Analysis00_pat.txt", Pattern("1", "歩76-77") + Pattern("2", "歩76-77"));
    CScriptedSearch search;
    // Closes during the held second search. By the time the click returns, the worker has stopped,
    // the view has one WM_ANALYSIS_DLG_CLOSED and the result file holds problem 1's summary.
    search.m_nHold = 2;
    CDlgAnalysis& dlg = MakeDialog(&search);
    dlg.m_pButtonMeasure->click();
    ASSERT_TRUE(PumpUntil([&] { return search.m_nRuns.load() == 2; }));
    dlg.m_pButtonClose->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(m_worker.IsRunning());
    EXPECT_EQ(m_receiver.m_nMessages, (std::vector<UINT>{WM_ANALYSIS_DLG_CLOSED}));
    EXPECT_NE(Result().find(" 正解1(100%) "), std::string::npos);
}

TEST_F(DlgAnalysisTest, TheConfirmationsAskFirstAndNoChangesNothing)
{
    // The program folder's Data, where the mate problems go; no records, so the tools find nothing to do.
    std::filesystem::create_directories(m_dir.Path("Data"));
    CScriptedSearch search;
    CDlgAnalysis& dlg = MakeDialog(&search);
    struct SCase {
        QPushButton* pButton;
        bool bAnswer;
        std::vector<std::string> asked;
        std::vector<std::string> shown;
        bool bToolStarts;
    };
    // The start-position table leaves no tool running right after the click, yet a Yes still ends
    // with its completion message. The mate-problem button starts a tool only on Yes, and the
    // start-position list starts one without asking.
    const std::vector<SCase> cases = {
        {dlg.m_pButtonEvenBoardConfirm, false, {"序盤局面表を作成してよろしいですか？"}, {}, false},
        {dlg.m_pButtonEvenBoardConfirm,
         true,
         {"序盤局面表を作成してよろしいですか？"},
         {"序盤局面表の作成が完了しました"},
         false},
        {dlg.m_pButtonTsume, false, {"詰将棋問題を作成してよろしいですか？"}, {}, false},
        {dlg.m_pButtonTsume, true, {"詰将棋問題を作成してよろしいですか？"}, {"詰将棋問題の作成が完了しました"}, true},
        {dlg.m_pButtonEvenBoard, true, {}, {"終了しました"}, true},
    };
    for (const SCase& c : cases) {
        m_Asked.clear();
        m_Shown.clear();
        m_bAnswer = c.bAnswer;
        // IsToolRunning is read right after the click, before WaitForEnd lets the tool finish.
        c.pButton->click();
        EXPECT_EQ(dlg.IsToolRunning(), c.bToolStarts) << c.pButton->text().toStdString();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(m_Asked, c.asked) << c.pButton->text().toStdString();
        EXPECT_EQ(m_Shown, c.shown) << c.pButton->text().toStdString();
    }
    EXPECT_EQ(search.m_nRuns.load(), 0);
}

namespace {

// The board view in a main window, no engine.
class ViewAnalysisDlgTest : public CViewFixture {
protected:
    ViewAnalysisDlgTest()
    {
        // The view is built over the fixture's document, with the temporary folder as its folder,
        // and is attached to the frame before its first update.
        WriteSheet();
        m_pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path(""));
        m_frame.SetBoardView(m_pView);
        m_pView->AttachToFrame(m_frame);
        m_pView->OnInitialUpdate({nullptr, QString()});
    }
    // Takes the view off the frame before the frame member is destroyed.
    ~ViewAnalysisDlgTest() override { m_frame.SetBoardView(nullptr); }

    // Only UpdateStudyCommandStates sets the check mark, so it is refreshed before it is read.
    bool Checked()
    {
        m_pView->UpdateStudyCommandStates();
        return m_pView->GetCommandAction(ID_SHOW_ANALYSIS_DLG)->isChecked();
    }

    CMainFrame m_frame;
    CTavrineView* m_pView = nullptr;
};

}  // namespace

TEST_F(ViewAnalysisDlgTest, OneDialogAtATimeAndANewOneAfterClosing)
{
    QAction* pShow = m_pView->GetCommandAction(ID_SHOW_ANALYSIS_DLG);
    ASSERT_NE(pShow, nullptr);
    EXPECT_EQ(pShow->text(), QStringLiteral("性能測定ダイアログ表示"));
    ASSERT_NE(m_pView->GetCommandAction(ID_MOVE_ANALYSIS), nullptr);
    EXPECT_EQ(m_pView->GetCommandAction(ID_MOVE_ANALYSIS)->text(), QStringLiteral("指し手解析"));
    EXPECT_FALSE(Checked());

    // A main window high on the screen: the dialog's top-left corner on its bottom-left corner.
    const QRect screen = m_frame.screen()->availableGeometry();
    m_frame.show();
    m_frame.move(screen.topLeft());
    m_frame.resize(m_frame.minimumSize());
    // The place is checked only when the dialog's frame fits between the main window's bottom and
    // the screen's bottom; being on the screen is checked in every case.
    pShow->trigger();
    auto* pFirst = dynamic_cast<CDlgAnalysis*>(m_pView->m_pDlgAnalysis);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->isVisible());
    const QRect frame = m_frame.frameGeometry();
    if (frame.bottom() + 1 + pFirst->frameGeometry().height() <= screen.bottom() + 1)
        EXPECT_EQ(pFirst->pos(), QPoint(frame.left(), frame.top() + frame.height()));
    EXPECT_TRUE(screen.contains(pFirst->frameGeometry())) << "on the screen";
    EXPECT_TRUE(Checked());
    // A second trigger shows the same dialog instead of making another, and only one such
    // top-level window exists.
    pShow->trigger();
    EXPECT_EQ(m_pView->m_pDlgAnalysis, pFirst);
    EXPECT_TRUE(pShow->isChecked());
    EXPECT_EQ(QApplication::topLevelWidgets().count(pFirst), 1);

    // The view learns of the close through the event loop, so its pointer is cleared only after
    // events are pumped.
    pFirst->reject();
    ASSERT_TRUE(PumpUntil([&] { return m_pView->m_pDlgAnalysis == nullptr; }));
    EXPECT_FALSE(Checked());
    // A main window down to the screen's bottom: the dialog is pushed back onto the screen.
    m_frame.move(screen.left(), screen.bottom() + 1 - m_frame.frameGeometry().height());
    pShow->trigger();
    ASSERT_NE(m_pView->m_pDlgAnalysis, nullptr);
    EXPECT_TRUE(screen.contains(m_pView->m_pDlgAnalysis->frameGeometry())) << "on the screen";
    EXPECT_TRUE(Checked());
}

namespace {

// A fake clock. It reads 0 when SetClock is called and 7 afterwards, which the status line shows
// as 7 seconds with the rate 1 passed to SetClock.
std::int64_t s_nCounter = 0;
std::int64_t TestCounter()
{
    return s_nCounter;
}

// The engine with small tables and no search running; the progress fields are set by hand.
class AnalysisStatusTest : public ::testing::Test {
protected:
    AnalysisStatusTest() { CreateSmallEngine(m_objects, m_dir); }
    // Puts back what the test changed on the global engine (the running flag, the clock and normal
    // table 1) before the small engine's objects are released.
    ~AnalysisStatusTest() override
    {
        g_pSearch->m_bRunning = 0;
        g_pSearch->SetClock(nullptr, 0);
        g_pEngineData->m_CacheNormal[1].Clear();
        m_objects.Release();
    }

    CTempDir m_dir;
    CProgramObjects m_objects;
};

}  // namespace

TEST_F(AnalysisStatusTest, TheStatusLineShowsTheRunningSearch)
{
    CSearch& search = *g_pSearch;
    CEngineData& engine = *g_pEngineData;
    EXPECT_EQ(AnalysisSearchStatus(), "") << "no search runs";

    // White is to move after 7g7f, so the line begins with 後手, and 3c3d shows as 歩34-33.
    ASSERT_TRUE(engine.m_Board.InitSFEN("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"));
    engine.m_nSearchKind = SEARCH_NORMAL;
    s_nCounter = 0;
    search.SetClock(&TestCounter, 1);
    s_nCounter = 7;
    search.m_nPercent = 42;
    search.m_nIteration = 3;
    search.m_nMaxIteration = 12;
    ASSERT_TRUE(search.m_sstRootBest.SetFromUSI("3c3d", engine.m_Board));
    search.m_sstRootBest.m_nScore = -25;
    ASSERT_TRUE(search.m_sstRootMove.SetFromUSI("8c8d", engine.m_Board));
    CCache& table = engine.m_CacheNormal[1];
    ASSERT_TRUE(table.HasCells());
    // A quarter of the cells plus one, used in normal table 1, shows as 25% in the second of the
    // six HASH figures; the others stay at 0%.
    table.m_nUsed = table.m_nCellNum / 4 + 1;
    CSearchData& root = search.m_SearchData[0];
    root.m_nHashHit = 11;
    root.m_nNode = 222;
    root.m_nLeaf = 3333;
    root.m_nMaxPly = 9;
    search.m_bRunning = 1;
    EXPECT_EQ(AnalysisSearchStatus(), "後手  42%(7秒) 階層: 3/12 最善:歩34-33(-25) 探索中:歩84-83 "
                                      "HASH:(0% 25% 0% 0% 0% 0%) HIT:11 Node:222 Leaf:3333 MaxDepth:9");
    // Not yet reporting.
    search.m_nPercent = -1;
    // The line is empty although m_bRunning is still 1.
    EXPECT_EQ(AnalysisSearchStatus(), "");
}

// The view in a data folder of the test's own, so that the program folder is the test's folder.
using ViewMoveAnalysisTest = CViewFixture;

TEST_F(ViewMoveAnalysisTest, ShowsTheLogAndWritesItsReportInTheProgramFolder)
{
    // The view's folder is Data/ inside the test's folder, so the program folder is the test's
    // folder, which is where the report must appear. SSTAnalysis is created there as well.
    std::filesystem::create_directories(m_dir.Path("Data"));
    std::filesystem::create_directories(m_dir.Path("SSTAnalysis"));
    CMainFrame frame;
    auto* pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path("Data/"));
    frame.SetBoardView(pView);
    pView->AttachToFrame(frame);
    pView->OnInitialUpdate({nullptr, QString()});
    ASSERT_EQ(m_log.m_bVisible.load(), 0);

    // The command shows the hidden log window. The analysis then runs until it logs its end, which
    // the test waits for by pumping events.
    pView->GetCommandAction(ID_MOVE_ANALYSIS)->trigger();
    EXPECT_EQ(m_log.m_bVisible.load(), 1);
    ASSERT_TRUE(PumpUntil([&] { return m_log.GetText().find("指し手解析が終了しました") != std::string::npos; }));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("読みもれ局面.txt")));
    // Takes the view off the frame before the local frame is destroyed.
    frame.SetBoardView(nullptr);
}
