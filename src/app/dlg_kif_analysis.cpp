/*
 * Builds the kifu analysis window and keeps its display in step with an analysis that the view
 * runs. Its buttons post WM_KIF_ANALYSIS to the view with a code in wParam. Start also stores the
 * chosen level in the settings, restarts the total stopwatch and starts a 500 ms Qt timer. Each
 * tick rebuilds the status and the "move / total" text from two stopwatches and pushes both into
 * the labels through UpdateData(false). The view calls AnalyzeMoveStarted for each position, which
 * restarts the per-move stopwatch, and FinishAnalysis at the end, which stops the timer.
 */
#include "app/dlg_kif_analysis.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <cstdio>

#include "app/tool_window_dlg.h"
#include "shared/setting.h"

namespace {

// Refresh period of the status and elapsed labels, handed to startTimer in OnStart.
constexpr int kTimerMs = 500;
constexpr int kLevels = 40;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Truncates the elapsed seconds and prints minutes and two-digit seconds: 125.7 s gives "2:05".
// Minutes never roll into hours, so 3725 s gives "62:05".
std::string MinutesSeconds(Stopwatch& watch)
{
    const int nSeconds = static_cast<int>(watch.GetElapsed());
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", nSeconds / 60, nSeconds % 60);
    return text;
}

QPushButton* Button(const char* szText, QWidget* pParent)
{
    auto* pButton = new QPushButton(QString::fromUtf8(szText), pParent);
    // Not auto-default, so Enter presses none of these buttons; accept and reject are emptied as
    // well.
    pButton->setAutoDefault(false);
    return pButton;
}

}  // namespace

// A dialog of its owner's window: the window manager keeps it above the main window, so that a click on
// the board does not hide it with its stop button.
CDlgKifAnalysis::CDlgKifAnalysis(MessageReceiver* pViewWnd, QWidget* pOwner)
    : QDialog(pOwner, TOOL_DIALOG_FLAGS), m_hViewWnd(pViewWnd)
{
    setWindowTitle(QStringLiteral("棋譜解析"));
    // The default level stays unless the setting exists and lies in 1..kLevels, so setCurrentIndex
    // below always gets an index the combo has.
    if (g_pSetting != nullptr && g_pSetting->m_nKifAnalysisLevel >= 1 && g_pSetting->m_nKifAnalysisLevel <= kLevels)
        m_nLevel = g_pSetting->m_nKifAnalysisLevel;

    m_pStart = Button("棋譜解析開始", this);
    m_pStop = Button("停止", this);
    m_pClose = Button("閉じる", this);
    m_pLevel = new QComboBox(this);
    for (int i = 1; i <= kLevels; i++)
        m_pLevel->addItem(QStringLiteral("Lv%1").arg(i));
    m_pStatus = new QLabel(this);
    m_pElapsed = new QLabel(this);
    m_pStatus->setMinimumWidth(120);
    m_pElapsed->setMinimumWidth(120);
    m_pFromCurrent = new QCheckBox(QStringLiteral("現在の局面からスタート"), this);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(new QLabel(QStringLiteral("思考レベル:"), this), 0, 0);
    pGrid->addWidget(m_pLevel, 0, 1);
    pGrid->addWidget(m_pStart, 0, 2);
    pGrid->addWidget(m_pFromCurrent, 1, 0, 1, 2);
    pGrid->addWidget(m_pStop, 1, 2);
    pGrid->addWidget(m_pStatus, 2, 0, 1, 2);
    pGrid->addWidget(m_pClose, 2, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("経過時間:"), this), 3, 0);
    pGrid->addWidget(m_pElapsed, 3, 1, 1, 2);
    pGrid->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pStart, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_pStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnClose(); });

    // The combo index is the level minus one.
    m_pLevel->setCurrentIndex(m_nLevel - 1);
    // Pushes the empty status texts and the stored check state into the controls.
    UpdateData(false);
    // Starts hidden; the view shows it.
    hide();
}

CDlgKifAnalysis::~CDlgKifAnalysis()
{
    KillDisplayTimer();
}

void CDlgKifAnalysis::UpdateData(bool bSave)
{
    if (bSave) {
        // Only the checkbox flows back into a member; the two labels are display only.
        m_bFromCurrent = m_pFromCurrent->isChecked() ? 1 : 0;
        return;
    }
    m_pStatus->setText(Utf8(m_strStatus));
    m_pElapsed->setText(Utf8(m_strElapsed));
    m_pFromCurrent->setChecked(m_bFromCurrent != 0);
}

void CDlgKifAnalysis::KillDisplayTimer()
{
    // Zero marks "no timer", so calling this with no timer running does nothing.
    if (m_nTimerID != 0)
        killTimer(m_nTimerID);
    m_nTimerID = 0;
}

void CDlgKifAnalysis::OnStart()
{
    m_strStatus = "棋譜解析中";
    m_strElapsed.clear();
    // Reads the checkbox first, so the m_bFromCurrent sent as lParam below is what the user
    // ticked.
    UpdateData(true);
    m_nLevel = m_pLevel->currentIndex() + 1;
    if (g_pSetting != nullptr) {
        g_pSetting->m_nKifAnalysisLevel = m_nLevel;
        g_pSetting->SaveKifAnalysis();
    }
    // Killing any earlier timer first keeps a second start from leaving two timers, of which
    // timerEvent would only recognise the newest.
    KillDisplayTimer();
    m_nTimerID = startTimer(kTimerMs);
    m_swTotal.Restart();
    UpdateData(false);
    // Posted rather than called, so the view starts the analysis after this handler returns; code
    // 0 carries the from-current flag.
    PostMessage(m_hViewWnd, WM_KIF_ANALYSIS, 0, m_bFromCurrent);
}

void CDlgKifAnalysis::OnStop()
{
    PostMessage(m_hViewWnd, WM_KIF_ANALYSIS, 2, 0);
}

void CDlgKifAnalysis::OnClose()
{
    m_bShown = 0;
    hide();
    PostMessage(m_hViewWnd, WM_KIF_ANALYSIS, 9, 0);
}

void CDlgKifAnalysis::OnTimer()
{
    // m_bAnalyzing is set only by AnalyzeMoveStarted here, so the status text appears once the
    // first position has begun.
    m_strStatus = m_bAnalyzing ? "棋譜解析中" : "";
    // For example "0:07 / 1:32": the time on the current position, then the time since start.
    m_strElapsed = MinutesSeconds(m_swMove) + " / " + MinutesSeconds(m_swTotal);
    UpdateData(false);
}

void CDlgKifAnalysis::AnalyzeMoveStarted()
{
    m_bAnalyzing = 1;
    m_swMove.Restart();
}

void CDlgKifAnalysis::FinishAnalysis()
{
    m_strStatus.clear();
    // With the timer gone, the elapsed label keeps its last value while the status is emptied.
    KillDisplayTimer();
    UpdateData(false);
}

void CDlgKifAnalysis::closeEvent(QCloseEvent* pEvent)
{
    // The close box is refused and treated like the close button: the window is hidden, not
    // closed, and the view is told.
    pEvent->ignore();
    OnClose();
}

void CDlgKifAnalysis::timerEvent(QTimerEvent* pEvent)
{
    // Timers other than the display timer go to the base class.
    if (pEvent->timerId() == m_nTimerID)
        OnTimer();
    else
        QDialog::timerEvent(pEvent);
}
