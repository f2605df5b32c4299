// The kifu analysis and the benchmark of the study menu. The analysis runs in the tool worker on a copy
// of the record; each analysed move comes back as a step that is applied here, on the UI thread: the
// move's comment, its record-list line, the graph's point and the cursor one move on.
#include <QListWidget>
#include <QPointer>
#include <mutex>
#include <vector>

#include "app/command_ids.h"
#include "app/dlg_eval_graph.h"
#include "app/dlg_kif_analysis.h"
#include "app/qt_message_receiver.h"
#include "app/tavrine_view.h"
#include "app/window_placement.h"
#include "records/tavrine_doc.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "tools/benchmark.h"
#include "tools/kifu_analysis.h"

struct SKifAnalysisRun {
    std::mutex lock;
    std::vector<CKifuAnalysisStep> steps;  // handed over, not yet applied
    CKifuAnalysisOutcome outcome;          // written by the worker before it ends
    std::vector<CSST> moves;               // the record under analysis
};

namespace {

const char* const kNoEngine = "思考エンジンがありません。";
const char* const kNetworkGame = "通信対局中は実行できません。";

int ConfiguredThreads()
{
    return g_pSearch != nullptr ? g_pSearch->m_nMaxThreads : 1;
}

}  // namespace

void CTavrineView::CreateKifuAnalysisCommands()
{
    AddViewCommand(
        ID_KIF_ANALYSIS, "棋譜解析", [this] { OnKifAnalysis(); },
        [this] {
            const auto* pDlg = static_cast<const CDlgKifAnalysis*>(m_pDlgKifAnalysis);
            return pDlg != nullptr && pDlg->m_bShown == 1;
        });
    AddViewCommand(ID_BENCHMARK, BENCHMARK_NAME, [this] { OnBenchmark(); });
}

void CTavrineView::OnKifAnalysis()
{
    // Reached also by a key or a menu opened before the game started: no analysis beside a game.
    const std::string refusal = CommandRefusal(ID_KIF_ANALYSIS);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    auto* pDlg = static_cast<CDlgKifAnalysis*>(m_pDlgKifAnalysis);
    if (pDlg == nullptr) {
        // Owned by the view for its lifetime, a window of its own.
        pDlg = new CDlgKifAnalysis(m_pReceiver.get(), this);
        m_pDlgKifAnalysis = pDlg;
        pDlg->adjustSize();
        const QMargins frame = FrameMarginsOf(pDlg);
        PlaceWindow(pDlg, CalcDialogRect(pDlg->size().grownBy(frame), window()->frameGeometry(), AvailableArea()));
    }
    pDlg->m_bShown = 1;
    pDlg->show();
    pDlg->raise();
}

int CTavrineView::OnKifAnalysisRequest(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0) {
        StartKifAnalysis(lParam != 0);
    } else if (wParam == 1) {
        ApplyKifAnalysisSteps();
    } else if (wParam == 2 || wParam == 9) {
        if (m_pKifAnalysisRun != nullptr)
            m_toolWorker.Stop();  // the end arrives when the worker has returned
        else if (auto* pDlg = static_cast<CDlgKifAnalysis*>(m_pDlgKifAnalysis))
            pDlg->FinishAnalysis();
    }
    return 0;
}

void CTavrineView::StartKifAnalysis(bool bFromCurrent)
{
    auto* pDlg = static_cast<CDlgKifAnalysis*>(m_pDlgKifAnalysis);
    if (m_pDocument == nullptr || pDlg == nullptr)
        return;
    CTavrineDoc& doc = *m_pDocument;
    // The dialog may have been open before a game started: the game keeps the engine.
    const std::string gameRefusal = m_pFlow->GameToolRefusal();
    std::string refusal;
    if (m_toolWorker.IsRunning() || m_pKifAnalysisRun != nullptr)
        refusal = TOOL_BUSY_TEXT;
    else if (IsNetworkGameRunning())
        refusal = kNetworkGame;
    else if (!gameRefusal.empty())
        refusal = gameRefusal;
    else if (m_pSearchDoor == nullptr)
        refusal = kNoEngine;
    else if (doc.m_nLastMove <= 0)
        refusal = KIFU_ANALYSIS_NO_RECORD_TEXT;
    else if (bFromCurrent && doc.m_nCurrentMove >= doc.m_nLastMove)
        refusal = KIFU_ANALYSIS_LAST_POSITION_TEXT;
    if (!refusal.empty()) {
        ShowMessage(refusal);
        pDlg->FinishAnalysis();
        return;
    }
    // A study search is stopped and joined before the worker takes the engine, the comment being written
    // kept; from the start the cursor goes to the start position.
    m_pFlow->GoToMove(bFromCurrent ? 0 : -2, 1);

    auto pRun = std::make_shared<SKifAnalysisRun>();
    CRecordData record;
    doc.GetRecordData(record);
    pRun->moves = record.m_Moves;
    const int nFrom = doc.m_nCurrentMove;
    CDoorToolSearch* pSearch = ToolSearch();
    CKifuAnalysisSettings settings;
    settings.m_nLevel = pDlg->m_nLevel;
    settings.m_nThreads = ConfiguredThreads();
    CKifuAnalysisHooks hooks;
    MessageReceiver* pReceiver = m_pReceiver.get();
    hooks.m_fnStep = [pRun, pReceiver](const CKifuAnalysisStep& step) {
        {
            std::lock_guard<std::mutex> guard(pRun->lock);
            pRun->steps.push_back(step);
        }
        PostMessage(pReceiver, WM_KIF_ANALYSIS, 1, 0);
    };
    hooks.m_fnBenchmark = [pSearch] { return RunBenchmark(*pSearch, ConfiguredThreads()).m_nScore; };
    auto job = [pRun, pSearch, settings, hooks, record, nFrom](const CToolRun& run) mutable {
        const CKifuAnalysisOutcome outcome = CKifuAnalysis(*pSearch, settings, hooks, run).Run(record, nFrom);
        std::lock_guard<std::mutex> guard(pRun->lock);
        pRun->outcome = outcome;
    };
    m_pKifAnalysisRun = pRun;
    pDlg->AnalyzeMoveStarted();
    if (!m_toolWorker.Start(std::move(job), {}, [this] { EndKifAnalysis(); }, pSearch)) {
        m_pKifAnalysisRun.reset();
        ShowMessage(TOOL_BUSY_TEXT);
        pDlg->FinishAnalysis();
    }
}

void CTavrineView::ApplyKifAnalysisSteps()
{
    const std::shared_ptr<SKifAnalysisRun> pRun = m_pKifAnalysisRun;
    if (pRun == nullptr || m_pDocument == nullptr)
        return;
    std::vector<CKifuAnalysisStep> steps;
    {
        std::lock_guard<std::mutex> guard(pRun->lock);
        steps.swap(pRun->steps);
    }
    CTavrineDoc& doc = *m_pDocument;
    auto* pDlg = static_cast<CDlgKifAnalysis*>(m_pDlgKifAnalysis);
    for (const CKifuAnalysisStep& step : steps) {
        const int n = step.m_nMove;
        // The record may have been replaced meanwhile: a step of another record is not applied.
        const bool bSameRecord = n >= 1 && n <= doc.m_nLastMove && n <= doc.m_Kifu.m_nSize &&
                                 n <= static_cast<int>(pRun->moves.size()) &&
                                 IsSameAnalysisMove(doc.m_Kifu[n - 1], pRun->moves[static_cast<std::size_t>(n - 1)]);
        if (!bSameRecord) {
            m_toolWorker.Stop();
            return;
        }
        doc.m_strComment[n] = step.m_strComment;
        if (step.m_bLineChanged)
            ReplaceKifuLine(n, KifuListLineWithSuffix(GetKifuLine(n), step.m_strListSuffix));
        AddEvalPoint(step.m_nGraphValue, step.m_nGraphMove);
        // One move on, as the navigation shows it.
        doc.SetCurrentMove(n);
        doc.m_Predicted.Clear();
        doc.m_Predicted.m_nScore = 0;
        SetComment(doc.m_strComment[n]);
        SelectKifuLine(n);
        SetStatusText(1, "");
        Redraw();
        if (g_pSetting != nullptr && g_pSetting->m_bDebug)
            doc.m_CurrentBoard.CalcProgress(1);
        if (pDlg != nullptr)
            pDlg->AnalyzeMoveStarted();
    }
}

void CTavrineView::EndKifAnalysis()
{
    ApplyKifAnalysisSteps();
    const std::shared_ptr<SKifAnalysisRun> pRun = m_pKifAnalysisRun;
    m_pKifAnalysisRun.reset();
    auto* pDlg = static_cast<CDlgKifAnalysis*>(m_pDlgKifAnalysis);
    if (pDlg != nullptr)
        pDlg->FinishAnalysis();
    if (pRun == nullptr || m_pDocument == nullptr)
        return;
    CKifuAnalysisOutcome outcome;
    {
        std::lock_guard<std::mutex> guard(pRun->lock);
        outcome = pRun->outcome;
    }
    CTavrineDoc& doc = *m_pDocument;
    if (outcome.m_nEnd == KIFU_ANALYSIS_NO_RECORD || outcome.m_nEnd == KIFU_ANALYSIS_LAST_POSITION) {
        ShowMessage(outcome.m_nEnd == KIFU_ANALYSIS_NO_RECORD ? KIFU_ANALYSIS_NO_RECORD_TEXT
                                                              : KIFU_ANALYSIS_LAST_POSITION_TEXT);
        return;
    }
    if (outcome.m_nEnd != KIFU_ANALYSIS_DONE || doc.m_nCurrentMove != outcome.m_nLastPosition)
        return;
    doc.m_strComment[doc.m_nCurrentMove] += "\r\n" + outcome.m_strHeader;
    SetComment(doc.m_strComment[doc.m_nCurrentMove]);
    if (g_pDlgEvalGraph != nullptr)
        g_pDlgEvalGraph->update();
    ShowMessage(KIFU_ANALYSIS_DONE_TEXT);
}

void CTavrineView::OnBenchmark()
{
    if (g_pInfoWindow != nullptr && !g_pInfoWindow->m_bVisible)
        OnShowOutputWindow();
    if (m_pSearchDoor == nullptr) {
        ShowMessage(kNoEngine);
        return;
    }
    if (m_toolWorker.IsRunning()) {
        ShowMessage(TOOL_BUSY_TEXT);
        return;
    }
    // Reached also by a key or a menu opened before the game started: never beside a game, whose next
    // move would start a search on the engine the benchmark drives.
    const std::string refusal = CommandRefusal(ID_BENCHMARK);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // The benchmark clears the tables in the worker: a study search still running is stopped and
    // joined here first.
    m_pFlow->StopSearch();
    CDoorToolSearch* pSearch = ToolSearch();
    m_toolWorker.Start(
        [pSearch](const CToolRun&) {
            const CAnswerOutput shown;  // the score is the answer: shown whatever the output level
            RunBenchmark(*pSearch, ConfiguredThreads());
        },
        {}, {}, pSearch);
}
