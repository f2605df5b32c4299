/*
 * Builds the two learning dialogs with a shared helper. The helper lays out read-only text boxes
 * and a three-column grid of buttons, and routes every button except close to a lambda keyed by
 * its id. The GA dialog only stops: its stop button, its closing and its destruction all call the
 * search-stop function from the host, and closing also posts WM_GA_DLG_CLOSED. The learning dialog
 * saves the engine's two parameter sets, asks its workers to stop, shows a build message for the
 * learning buttons, and posts WM_LEARN_DLG_CLOSED from done.
 */
#include "app/dlg_learning.h"

#include <chrono>
#include <initializer_list>
#include <thread>
#include <utility>

#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tool_window_dlg.h"
#include "search/engine_data.h"
#include "shared/info_window.h"

namespace {

// One button: its id, used both in the object name and as the handler's argument, and its UTF-8
// caption.
struct SButton {
    int nId;
    const char* szCaption;
};

// Sleeps the calling thread, here the GUI thread, so the window does not repaint during the pause.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(CDlgLearn::PAUSE_MS));
}

// The dialog's controls: the read-only text boxes, then its buttons in rows of three, "閉じる" (1) first
// and the default. Each button runs fn(id) when pressed; the objects are named by their ids.
void BuildControls(QDialog& dlg, std::initializer_list<int> edits, std::initializer_list<SButton> buttons,
                   const std::function<void(int)>& fn)
{
    auto* pLayout = new QVBoxLayout(&dlg);
    for (int nId : edits) {
        auto* pEdit = new QPlainTextEdit(&dlg);
        pEdit->setObjectName(QStringLiteral("edit%1").arg(nId));
        pEdit->setReadOnly(true);
        pLayout->addWidget(pEdit);
    }
    auto* pGrid = new QGridLayout;
    int n = 0;
    for (const SButton& b : buttons) {
        auto* pButton = new QPushButton(QString::fromUtf8(b.szCaption), &dlg);
        pButton->setObjectName(QStringLiteral("button%1").arg(b.nId));
        // Id 1 goes straight to accept and so ends in done; fn never sees it.
        if (b.nId == 1) {
            pButton->setDefault(true);
            QObject::connect(pButton, &QPushButton::clicked, &dlg, &QDialog::accept);
        } else {
            // fn is captured by copy, so the button keeps working after BuildControls returns and
            // the caller's function is gone.
            QObject::connect(pButton, &QPushButton::clicked, &dlg, [fn, nId = b.nId] { fn(nId); });
        }
        // The n-th button goes to row n / 3, column n % 3: the fourth button, n = 3, lands in row
        // 1, column 0.
        pGrid->addWidget(pButton, n / 3, n % 3);
        n++;
    }
    pLayout->addLayout(pGrid);
}

}  // namespace

// ---- CDialogGA

CDialogGA::CDialogGA(SLearningDialogHost host)
    : QDialog(nullptr, TOOL_DIALOG_FLAGS), m_hViewWnd(host.pViewWnd), m_fnStopSearch(std::move(host.fnStopSearch))
{
    setWindowTitle(QStringLiteral("GAによる学習"));
    setModal(false);
    // 学習開始 has nothing to start here.
    BuildControls(*this, {IDC_EDIT1, IDC_EDIT2}, {{1, "閉じる"}, {IDC_START, "学習開始"}, {IDC_STOP, "停止"}},
                  [this](int nId) {
                      // Only the stop button does anything; the start button's id reaches the
                      // lambda and is dropped.
                      if (nId == IDC_STOP)
                          OnStop();
                  });
}

CDialogGA::~CDialogGA()
{
    // Destruction stops the search too, even when done has already stopped it.
    if (m_fnStopSearch)
        m_fnStopSearch();
}

void CDialogGA::OnStop()
{
    m_bLearning = 0;
    if (m_fnStopSearch)
        m_fnStopSearch();
}

void CDialogGA::done(int nResult)
{
    OnStop();
    PostMessage(m_hViewWnd, WM_GA_DLG_CLOSED, 0, 0);
    // The base done hides the window and sets the result.
    QDialog::done(nResult);
}

// ---- CDlgLearn

CDlgLearn::CDlgLearn(SLearningDialogHost host, std::string strDataDir)
    : QDialog(nullptr, TOOL_DIALOG_FLAGS), m_hViewWnd(host.pViewWnd), m_fnMessage(std::move(host.fnMessage)),
      m_strDataDir(std::move(strDataDir))
{
    setWindowTitle(QStringLiteral("機械学習"));
    setModal(false);
    BuildControls(*this, {IDC_EDIT1, IDC_EDIT2},
                  {{1, "閉じる"},
                   {IDC_START, "学習開始"},
                   {IDC_STOP, "停止"},
                   {IDC_PROGRESS_LEARN, "進行度学習"},
                   {IDC_SAVE, "保存"},
                   {IDC_MOVE_LEARN, "指し手学習"},
                   {IDC_NARROW_EVAL, "絞り局面評価"},
                   {IDC_NARROW_START, "絞り学習開始"},
                   {IDC_MERGE, "マージ"}},
                  [this](int nId) {
                      switch (nId) {
                      case IDC_START:
                      case IDC_NARROW_EVAL:
                      case IDC_NARROW_START:
                      case IDC_MERGE:
                          ShowBuildMessage();
                          break;
                      case IDC_SAVE:
                          OnSave();
                          break;
                      case IDC_STOP:
                          OnStop();
                          break;
                      default:  // 進行度学習 and 指し手学習 have nothing to run
                          break;
                      }
                  });
}

CDlgLearn::~CDlgLearn()
{
    // A worker still running would write into what goes now: each of the first set is told to stop and
    // given its pause.
    for (CLearnThreadData& worker : m_Workers[0]) {
        // RequestStop sets the flag only for an active worker; an inactive one is left as it is.
        worker.RequestStop();
        Pause();
    }
}

void CDlgLearn::StopWorkers()
{
    // m_nWorkerSet picks the set: with 0, each worker of the first set is told and then paused
    // for; with 4, all of the second set are told and then one pause follows; with -1, nothing
    // happens.
    if (m_nWorkerSet == 0) {
        for (CLearnThreadData& worker : m_Workers[0]) {
            worker.RequestStop();
            Pause();
        }
    } else if (m_nWorkerSet == 4) {
        for (CLearnThreadData& worker : m_Workers[1])
            worker.RequestStop();
        Pause();
    }
}

void CDlgLearn::OnStop()
{
    m_bLearning = 0;
    StopWorkers();
    // The line is logged even when no worker was running.
    OutputLog("★学習停止\r\n", 0x000000, 0);
}

void CDlgLearn::OnSave()
{
    // Without engine data nothing is saved.
    if (!g_pEngineData)
        return;
    const CShogiParamManager& params = g_pEngineData->m_ParamManager;
    // An empty folder uses the prefix-only save routines; otherwise the name is appended directly,
    // so a folder "d/" gives "d/ShogiParam_P0_.dat".
    if (m_strDataDir.empty()) {
        params.SaveP0("P0_");
        params.SavePC("PC_");
    } else {
        params.SaveP0File(m_strDataDir + "ShogiParam_P0_.dat");
        params.SavePCFile(m_strDataDir + "ShogiParam_PC_.dat");
    }
}

void CDlgLearn::done(int nResult)
{
    // The same steps as OnStop, without the log line, before the view is told.
    m_bLearning = 0;
    StopWorkers();
    PostMessage(m_hViewWnd, WM_LEARN_DLG_CLOSED, 0, 0);
    QDialog::done(nResult);
}

void CDlgLearn::ShowBuildMessage()
{
    const QString text = QStringLiteral("LEARN_MODEでビルドしてください");
    // A host-supplied function takes the place of the box.
    if (m_fnMessage) {
        m_fnMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tavrine"), text, QMessageBox::Ok, this);
    // exec blocks until OK is pressed.
    box.exec();
}
