/*
 * Runs the analysis tools one at a time on the setup's worker and shows their progress:
 * performance measuring of one file or of all files, the even board list, and tsume problem
 * making. StartJob is the only way in. It refuses while m_bJobRunning is set or while a busy
 * reason is given, and its end callback reaches JobEnded, which clears the flag and frees the
 * buttons. Hooks called from the job come back to the dialog through queued invokeMethod calls,
 * and a retry question blocks the worker until the UI thread answers. During a measurement, a
 * one-second timer rebuilds the status line from the running search's counters through
 * AnalysisSearchStatus. Closing stops and joins the job before the dialog hides.
 */
#include "app/dlg_analysis.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/tool_window_dlg.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/utility.h"
#include "tools/even_board_list.h"
#include "tools/measure.h"
#include "tools/tsume_maker.h"

namespace {

constexpr int kStatusIntervalMs = 1000;
constexpr int kInitialTestCount = 150;
constexpr const char* kInitialFileName = "Analysis00";

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Two passes of snprintf: the first only counts the characters, and the second writes them into a
// string of that size, whose end has room for the terminator. A negative count from a format error
// gives an empty string.
std::string Format(const char* szFormat, auto... values)
{
    const int n = std::snprintf(nullptr, 0, szFormat, values...);
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, szFormat, values...);
    return text;
}

// "h:mm:ss" of whole seconds.
QString ClockText(double dSeconds)
{
    // Negative seconds count as 0 and the fraction is dropped: 3725.9 s shows as 1:02:05.
    const long long n = static_cast<long long>(std::max(dSeconds, 0.0));
    return Utf8(Format("%lld:%02lld:%02lld", n / 3600, n / 60 % 60, n % 60));
}

std::string ShortMoveText(const CSST& sst)
{
    std::string text;
    sst.GetString(text);
    // Trailing spaces from GetString are cut so that the status line stays compact.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Read while the search threads write: a torn value shows for one second at
// most.
long long LoadRelaxed(std::int64_t& nValue)
{
    return static_cast<long long>(std::atomic_ref<std::int64_t>(nValue).load(std::memory_order_relaxed));
}

int LoadRelaxed(int& nValue)
{
    return std::atomic_ref<int>(nValue).load(std::memory_order_relaxed);
}

int FillPercent(std::uint32_t nUsed, std::uint32_t nEntries, bool bCells)
{
    // Gives 0 for a cache without cells, with no entries or with the all-ones count, so there is
    // no division by zero.
    if (!bCells || nEntries == 0 || nEntries == 0xFFFFFFFFu)
        return 0;
    // Computed in double so that nUsed * 100 cannot wrap: 512 used of 2048 gives 25.
    return static_cast<int>(nUsed * 100.0 / nEntries);
}

int FillPercent(const CCache& cache)
{
    const std::uint32_t nUsed =
        std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(cache.m_nUsed)).load(std::memory_order_relaxed);
    return FillPercent(nUsed, cache.m_nCellNum, cache.HasCells());
}

int FillPercent(const CCacheSST& pool)
{
    // For the SST pool, m_nLast serves as the used count.
    const std::uint32_t nUsed =
        std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(pool.m_nLast)).load(std::memory_order_relaxed);
    return FillPercent(nUsed, pool.m_nCellNum, pool.HasCells());
}

}  // namespace

std::string AnalysisSearchStatus()
{
    // Empty means there is nothing to show: no search or engine, a search that is not running, or
    // a percent of -1. UpdateStatus then keeps the old text.
    if (g_pSearch == nullptr || g_pEngineData == nullptr)
        return {};
    CSearch& search = *g_pSearch;
    CEngineData& engine = *g_pEngineData;
    const int nPercent = LoadRelaxed(search.m_nPercent);
    if (!search.m_bRunning.load() || nPercent == -1)
        return {};
    const int nKind = LoadRelaxed(engine.m_nSearchKind);
    // Tsume searches count their iterations separately, so the depth shown follows the search
    // kind.
    const bool bTsume = nKind == SEARCH_TSUME || nKind == SEARCH_TSUME_UKE;
    const int nIteration = LoadRelaxed(bTsume ? search.m_nTsumeIteration : search.m_nIteration);
    const int nLimit = LoadRelaxed(bTsume ? search.m_nTsumeMaxIteration : search.m_nMaxIteration);
    // The best and current root moves are copied once, so the score and the move text come from
    // the same value.
    const CSST best = search.m_sstRootBest;
    const CSST current = search.m_sstRootMove;
    CSearchData& root = search.m_SearchData[0];
    const char* szSide = engine.m_Board.m_nSide == 0 ? "先手" : "後手";
    // The six HASH figures are the fill percentages of the two normal caches, the two tsume
    // caches, the sennichite cache and the SST pool, in that order.
    return Format("%s %3d%%(%d秒) 階層:%2d/%2d 最善:%s(%d) 探索中:%s HASH:(%d%% %d%% %d%% "
                  "%d%% %d%% %d%%) HIT:%lld "
                  "Node:%lld Leaf:%lld MaxDepth:%d",
                  szSide, nPercent, static_cast<int>(search.GetElapsed()), nIteration, nLimit,
                  ShortMoveText(best).c_str(), static_cast<int>(best.m_nScore), ShortMoveText(current).c_str(),
                  FillPercent(engine.m_CacheNormal[0]), FillPercent(engine.m_CacheNormal[1]),
                  FillPercent(engine.m_CacheTsumeOute), FillPercent(engine.m_CacheTsumeUke),
                  FillPercent(engine.m_CacheSennichite), FillPercent(engine.m_CacheSST), LoadRelaxed(root.m_nHashHit),
                  LoadRelaxed(root.m_nNode), LoadRelaxed(root.m_nLeaf), LoadRelaxed(root.m_nMaxPly));
}

CDlgAnalysis::CDlgAnalysis(SAnalysisDlgSetup setup) : QDialog(nullptr, TOOL_DIALOG_FLAGS), m_Setup(std::move(setup))
{
    m_pWorker = m_Setup.pWorker;
    setWindowTitle(QStringLiteral("分析"));
    setModal(false);
    // Every message box of the dialog goes through these two functions, including the questions
    // the worker asks.
    m_fnShowMessage = [this](const std::string& text) {
        QMessageBox::information(this, QStringLiteral("分析"), Utf8(text));
    };
    m_fnAskYesNo = [this](const std::string& text) {
        return QMessageBox::question(this, QStringLiteral("分析"), Utf8(text), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    CreateControls();
    // The timer is created stopped; only StartMeasuring starts it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kStatusIntervalMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] { UpdateStatus(); });
    UpdateButtons();
    show();
}

CDlgAnalysis::~CDlgAnalysis()
{
    // The job's reports name this dialog: it ends before the dialog goes.
    if (m_bJobRunning && m_pWorker)
        m_pWorker->StopAndJoin();
}

void CDlgAnalysis::CreateControls()
{
    setFont(QFont(QStringLiteral("IPAGothic"), 9));
    auto* pGrid = new QGridLayout;
    int nRow = 0;
    // Each row is a right-aligned label in column 0 and the control in column 1; the object names
    // let the controls be found by name.
    auto addRow = [&](const char* szLabel, QWidget* pControl, const char* szName) {
        pControl->setObjectName(QString::fromUtf8(szName));
        auto* pLabel = new QLabel(QString::fromUtf8(szLabel), this);
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pGrid->addWidget(pLabel, nRow, 0);
        pGrid->addWidget(pControl, nRow, 1);
        nRow++;
    };
    auto rightText = [this] {
        auto* pLabel = new QLabel(this);
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return pLabel;
    };
    m_pPatternNumber = rightText();
    m_pFileTime = rightText();
    m_pRunTime = rightText();
    addRow("ゲーム数 :", m_pPatternNumber, "textPatternNumber");
    addRow("経過時間 :", m_pFileTime, "textFileTime");
    addRow("総経過時間 :", m_pRunTime, "textRunTime");

    m_pTestCount = new QSpinBox(this);
    m_pTestCount->setRange(TEST_COUNT_MIN, TEST_COUNT_MAX);
    m_pTestCount->setValue(kInitialTestCount);
    addRow("テスト個数 : ", m_pTestCount, "editTestCount");
    m_pFileName = new QLineEdit(QString::fromUtf8(kInitialFileName), this);
    addRow("ファイル :", m_pFileName, "editFileName");
    m_pLevel = new QComboBox(this);
    addRow("レベル :", m_pLevel, "listLevel");
    m_pComment = new QLineEdit(this);
    addRow("コメント：", m_pComment, "editComment");
    FillLevelList();

    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("textStatus"));
    m_pStatus->setMinimumWidth(480);
    m_pStatus->setWordWrap(true);
    m_pStatus->setMinimumHeight(2 * m_pStatus->fontMetrics().lineSpacing());

    auto button = [this](const char* szCaption, const char* szName, void (CDlgAnalysis::*pfn)()) {
        auto* pButton = new QPushButton(QString::fromUtf8(szCaption), this);
        pButton->setObjectName(QString::fromUtf8(szName));
        // Not auto-default, so Enter in a text field does not press one of these buttons.
        pButton->setAutoDefault(false);
        connect(pButton, &QPushButton::clicked, this, [this, pfn] { (this->*pfn)(); });
        return pButton;
    };
    m_pButtonEvenBoard = button("テスト", "buttonEvenBoard", &CDlgAnalysis::OnMakeEvenBoardList);
    m_pButtonMeasureAll = button("全性能計測", "buttonMeasureAll", &CDlgAnalysis::OnMeasureAll);
    m_pButtonMeasure = button("性能計測", "buttonMeasure", &CDlgAnalysis::OnMeasure);
    m_pButtonStop = button("STOP", "buttonStop", &CDlgAnalysis::OnStop);
    m_pButtonEvenBoardConfirm = button("序盤局面表作成", "buttonEvenBoardConfirm", &CDlgAnalysis::OnEvenBoardConfirm);
    m_pButtonTsume = button("詰将棋作成", "buttonTsume", &CDlgAnalysis::OnMakeTsume);
    m_pButtonClose = new QPushButton(QStringLiteral("閉じる"), this);
    m_pButtonClose->setObjectName(QStringLiteral("buttonClose"));
    m_pButtonClose->setAutoDefault(false);
    // This button and Esc both end in reject, which stops a running job.
    connect(m_pButtonClose, &QPushButton::clicked, this, &CDlgAnalysis::reject);

    auto* pMeasureButtons = new QHBoxLayout;
    for (QPushButton* pButton : {m_pButtonEvenBoard, m_pButtonMeasureAll, m_pButtonMeasure, m_pButtonStop})
        pMeasureButtons->addWidget(pButton);
    auto* pToolButtons = new QHBoxLayout;
    for (QPushButton* pButton : {m_pButtonEvenBoardConfirm, m_pButtonTsume})
        pToolButtons->addWidget(pButton);
    pToolButtons->addStretch();
    pToolButtons->addWidget(m_pButtonClose);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addWidget(m_pStatus);
    pLayout->addLayout(pMeasureButtons);
    pLayout->addLayout(pToolButtons);
}

void CDlgAnalysis::FillLevelList()
{
    if (!m_pLevel)
        return;
    m_pLevel->clear();
    // Entries Lv1 .. Lv(LEVEL_ENTRIES - 1) come first, then ベース, which is selected: LEVEL_ENTRIES
    // items in all.
    for (int i = 1; i < LEVEL_ENTRIES; i++)
        m_pLevel->addItem(QStringLiteral("Lv%1").arg(i));
    m_pLevel->addItem(QStringLiteral("ベース"));
    m_pLevel->setCurrentIndex(LEVEL_ENTRIES - 1);
}

int CDlgAnalysis::SelectedLevel() const
{
    const int nEntry = m_pLevel->currentIndex();
    // Entry i stands for level i + 1, so entry 0 is Lv1; the last entry, or no selection, gives
    // LEVEL_BASE.
    return nEntry < 0 || nEntry >= LEVEL_ENTRIES - 1 ? LEVEL_BASE : nEntry + 1;
}

void CDlgAnalysis::showEvent(QShowEvent* pEvent)
{
    // Filling the list again on show and on hide puts the choice back to ベース each time.
    FillLevelList();
    QDialog::showEvent(pEvent);
}

void CDlgAnalysis::hideEvent(QHideEvent* pEvent)
{
    FillLevelList();
    QDialog::hideEvent(pEvent);
}

double CDlgAnalysis::Now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CDlgAnalysis::UpdateButtons()
{
    // STOP, close and the confirm button always stay enabled. The tests button needs only a free
    // worker; the search tools also need a search.
    const bool bFree = !m_bJobRunning;
    const bool bEngine = m_Setup.pSearch != nullptr;
    m_pButtonMeasure->setEnabled(bFree && bEngine);
    m_pButtonMeasureAll->setEnabled(bFree && bEngine);
    m_pButtonTsume->setEnabled(bFree && bEngine);
    m_pButtonEvenBoard->setEnabled(bFree);
}

bool CDlgAnalysis::StartJob(CToolWorker::Job job, std::function<void()> fnDone)
{
    // One job at a time: a second start is refused while a job is running.
    if (m_bJobRunning || !m_pWorker)
        return false;
    if (m_Setup.fnBusyReason) {
        // A non-empty reason from the setup is shown and nothing starts.
        const std::string reason = m_Setup.fnBusyReason();
        if (!reason.empty()) {
            m_fnShowMessage(reason);
            return false;
        }
    }
    // The end callback may run after the dialog is gone; the guarded pointer makes it do nothing
    // then.
    QPointer<CDlgAnalysis> self(this);
    const bool bStarted = m_pWorker->Start(
        std::move(job), {},
        [self, fnDone = std::move(fnDone)] {
            // Closing the dialog has ended the job already.
            if (!self || !self->m_bJobRunning)
                return;
            // fnDone runs after JobEnded, so the buttons are free again before its closing message
            // appears.
            self->JobEnded();
            if (fnDone)
                fnDone();
        },
        m_Setup.pSearch);
    if (!bStarted) {
        m_fnShowMessage(TOOL_BUSY_TEXT);
        return false;
    }
    m_bJobRunning = true;
    // Messages are collected per job for ShowClosingMessage.
    m_ToolMessages.clear();
    UpdateButtons();
    return true;
}

void CDlgAnalysis::JobEnded()
{
    m_bJobRunning = false;
    // Only a measurement has the timer running; it is stopped, and the status gets one last
    // refresh.
    if (m_bMeasuring) {
        m_bMeasuring = false;
        m_pTimer->stop();
        UpdateStatus();
    }
    UpdateButtons();
}

void CDlgAnalysis::PostMessageText(const std::string& text)
{
    // Queued onto the dialog's thread. The text is recorded before it is shown, so a closing
    // message with the same text is not shown a second time.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            m_ToolMessages.push_back(text);
            m_fnShowMessage(text);
        },
        Qt::QueuedConnection);
}

// Asked from the worker: the person answers on the UI thread while the worker waits. A stop (STOP, the
// dialog closing) ends the wait with No, so a join never waits for an answer.
bool CDlgAnalysis::AskRetryFromWorker(const std::string& question)
{
    struct SAnswer {
        std::mutex mutex;
        std::condition_variable cv;
        int nAnswer = -1;  // -1 not yet, 0 No, 1 Yes
    };
    // Shared so that the answer stays alive whichever side finishes last, because the worker may
    // give up before the UI side answers.
    auto pAnswer = std::make_shared<SAnswer>();
    QPointer<CDlgAnalysis> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, pAnswer, question] {
            // Without the dialog, or after the job has ended, the answer is No and no question is
            // asked.
            const bool bYes = self && self->m_bJobRunning && self->m_fnAskYesNo(question);
            {
                std::lock_guard<std::mutex> lock(pAnswer->mutex);
                pAnswer->nAnswer = bYes ? 1 : 0;
            }
            pAnswer->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(pAnswer->mutex);
    // The wait wakes every 50 ms to check for a stop request, so Stop or StopAndJoin ends it with
    // No.
    while (pAnswer->nAnswer < 0) {
        if (m_pWorker == nullptr || m_pWorker->IsStopRequested())
            return false;
        pAnswer->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    return pAnswer->nAnswer == 1;
}

void CDlgAnalysis::OnMeasure()
{
    StartMeasuring(false);
}

void CDlgAnalysis::OnMeasureAll()
{
    StartMeasuring(true);
}

void CDlgAnalysis::StartMeasuring(bool bAll)
{
    if (m_Setup.pSearch == nullptr)
        return;
    CMeasureSettings settings;
    settings.m_nLevel = SelectedLevel();
    settings.m_nTestCount = m_pTestCount->value();
    settings.m_strComment = m_pComment->text().toStdString();
    const std::string root = m_Setup.strRootDir;
    const std::string name = m_pFileName->text().toStdString();

    // The patterns searched in the file being measured, counted in the worker.
    auto pInFile = std::make_shared<int>(0);
    CMeasureHooks hooks;
    hooks.m_fnMessage = [this](const std::string& text) { PostMessageText(text); };
    hooks.m_fnAskRetry = [this](const std::string& question) { return AskRetryFromWorker(question); };
    // Each new file resets the per-file pattern count and sends its name to the UI thread.
    hooks.m_fnFileStart = [this, pInFile](const std::string& strName) {
        *pInFile = 0;
        const QString qName = Utf8(strName);
        QMetaObject::invokeMethod(
            this, [this, qName] { OnFileStart(qName); }, Qt::QueuedConnection);
    };
    hooks.m_fnBeforeSearch = [this, pInFile] {
        ClearMeasureTables();
        // The log shows the pattern being searched: the one before goes.
        if (++*pInFile > 1 && g_pInfoWindow)
            g_pInfoWindow->ClearOutput();
        // The count is copied before posting, because the shared counter moves on in the worker.
        const int nPattern = *pInFile;
        QMetaObject::invokeMethod(
            this, [this, nPattern] { OnPatternStart(nPattern); }, Qt::QueuedConnection);
    };
    IToolSearch* pSearch = m_Setup.pSearch;
    // The job carries its own copies of the settings, hooks, root and name, so it does not read
    // the dialog's controls from the worker.
    auto job = [pSearch, settings, hooks, bAll, root, name](const CToolRun& run) {
        CMeasure measure(*pSearch, settings, hooks, run);
        // One file reads <root><name>_pat.txt and writes <root><name>_rst.txt; for example, the
        // name Analysis00 gives Analysis00_pat.txt and Analysis00_rst.txt in the root directory.
        if (bAll)
            measure.MeasureAll(root);
        else
            measure.MeasureFile(name, root + name + "_pat.txt", root + name + "_rst.txt");
    };
    // The time and pattern counters start over before the job, because its first file report can
    // arrive at any time after the start.
    m_dRunSecondsBefore = 0;
    m_bFileStarted = false;
    m_nPatternNumber = 0;
    if (!StartJob(job, {}))
        return;
    // Set only after a successful start, so a refused start leaves the timer off.
    m_bMeasuring = true;
    m_pTimer->start();
}

void CDlgAnalysis::OnFileStart(const QString& strName)
{
    const double dNow = Now();
    // The whole seconds of the finished file are added to the total: a previous file of 65.7 s
    // adds 65.
    if (m_bFileStarted)
        m_dRunSecondsBefore += std::floor(dNow - m_dFileStart);
    m_dFileStart = dNow;
    m_bFileStarted = true;
    m_nPatternNumber = 0;
    m_pFileName->setText(strName);
    UpdateStatus();
}

void CDlgAnalysis::OnPatternStart(int nPattern)
{
    m_nPatternNumber = nPattern;
    UpdateStatus();
}

void CDlgAnalysis::UpdateStatus()
{
    const std::string status = AnalysisSearchStatus();
    if (!status.empty())
        m_pStatus->setText(Utf8(status));
    const double dFile = m_bFileStarted ? Now() - m_dFileStart : 0.0;
    m_pPatternNumber->setText(QString::number(m_nPatternNumber));
    m_pFileTime->setText(ClockText(dFile));
    // The total is the finished files' seconds plus the whole seconds of the current file.
    m_pRunTime->setText(ClockText(std::floor(dFile) + m_dRunSecondsBefore));
}

void CDlgAnalysis::OnStop()
{
    if (!m_bJobRunning || !m_pWorker)
        return;
    // The job ends at its next step; what it measured is written and the end
    // arrives as usual.
    m_pWorker->Stop();
    // The timer stops at once and the status is frozen. m_bMeasuring and the buttons change later,
    // in JobEnded, when the job actually ends.
    if (m_bMeasuring) {
        m_pTimer->stop();
        UpdateStatus();
    }
}

void CDlgAnalysis::OnMakeEvenBoardList()
{
    const std::string root = m_Setup.strRootDir;
    // The seed is drawn here on the UI thread and passed into the job.
    const std::uint32_t nSeed = GenrandInt32();
    CEvenBoardListHooks hooks;
    hooks.m_fnMessage = [this](const std::string& text) { PostMessageText(text); };
    // The worker fills the result, and the end callback reads it once the job is over.
    auto pResult = std::make_shared<CEvenBoardListResult>();
    auto job = [root, nSeed, hooks, pResult](const CToolRun& run) {
        *pResult = MakeEvenBoardList(root + "MBL_KIF", root + "EvenBoard2.txt", nSeed, hooks, run);
    };
    StartJob(job, [this, pResult] {
        // The closing message appears only when the list was written and the job has not already
        // posted the same text.
        if (pResult->m_bWritten)
            ShowClosingMessage("終了しました");
    });
}

void CDlgAnalysis::OnEvenBoardConfirm()
{
    if (m_fnAskYesNo("序盤局面表を作成してよろしいですか？"))
        m_fnShowMessage("序盤局面表の作成が完了しました");
}

void CDlgAnalysis::OnMakeTsume()
{
    if (m_Setup.pSearch == nullptr || m_bJobRunning)
        return;
    // Asked before StartJob, so answering No starts nothing.
    if (!m_fnAskYesNo("詰将棋問題を作成してよろしいですか？"))
        return;
    const std::string root = m_Setup.strRootDir;
    CTsumeMakerHooks hooks;
    hooks.m_fnMessage = [this](const std::string& text) { PostMessageText(text); };
    hooks.m_fnAskRetry = [this](const std::string& question) { return AskRetryFromWorker(question); };
    // Status text from the worker replaces the status label on the UI thread; this job has no
    // timer.
    hooks.m_fnStatus = [this](const std::string& text) {
        const QString qText = Utf8(text);
        QMetaObject::invokeMethod(
            this, [this, qText] { m_pStatus->setText(qText); }, Qt::QueuedConnection);
    };
    IToolSearch* pSearch = m_Setup.pSearch;
    auto pResult = std::make_shared<CTsumeMakerResult>();
    auto job = [root, pSearch, hooks, pResult](const CToolRun& run) {
        *pResult = MakeTsumeProblems(root + "KIF", root + "Data", *pSearch, hooks, run);
    };
    StartJob(job, [this, pResult] {
        if (pResult->m_bWritten)
            ShowClosingMessage("詰将棋問題の作成が完了しました");
    });
}

void CDlgAnalysis::ShowClosingMessage(const std::string& text)
{
    // Skips a text that the job has already posted through PostMessageText during this run.
    if (std::find(m_ToolMessages.begin(), m_ToolMessages.end(), text) == m_ToolMessages.end())
        m_fnShowMessage(text);
}

void CDlgAnalysis::reject()
{
    if (m_bJobRunning && m_pWorker) {
        // Stops and waits for the job, then ends it here; an end callback arriving afterwards
        // finds m_bJobRunning false and returns.
        m_pWorker->StopAndJoin();
        JobEnded();
    }
    // The owning window learns of the close through a posted message.
    if (m_Setup.pNotify)
        PostMessage(m_Setup.pNotify, WM_ANALYSIS_DLG_CLOSED, 0, 0);
    QDialog::reject();
}
