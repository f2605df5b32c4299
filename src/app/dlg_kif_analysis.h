// The kifu analysis dialog (dialog 150): the level, the start and stop buttons, the choice to start at
// the position on the board, and the time of the position under analysis and of the whole analysis. It
// holds no search: its buttons post WM_KIF_ANALYSIS to the view, which runs the analysis and tells the
// dialog when a position starts and when the analysis ends. Made once by the view, then only hidden and
// shown.
#pragma once
#include <QDialog>
#include <string>

#include "platform/message.h"
#include "shared/utility.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CDlgKifAnalysis : public QDialog {
public:
    // pOwner, when given, deletes the dialog with itself; the dialog is a window of its own either way.
    explicit CDlgKifAnalysis(MessageReceiver* pViewWnd, QWidget* pOwner = nullptr);
    ~CDlgKifAnalysis() override;
    CDlgKifAnalysis(const CDlgKifAnalysis&) = delete;
    CDlgKifAnalysis& operator=(const CDlgKifAnalysis&) = delete;

    // Button 1096: the level stored in the settings, the clock started, WM_KIF_ANALYSIS(0, from current).
    void OnStart();
    // Button 1015: WM_KIF_ANALYSIS(2).
    void OnStop();
    // The close box and button 1098: hidden, WM_KIF_ANALYSIS(9).
    void OnClose();
    // The 500 ms display of the status and the two times.
    void OnTimer();
    // The view starts the search of a position.
    void AnalyzeMoveStarted();
    // The view ends the analysis: no status, the clock stopped.
    void FinishAnalysis();

    int m_bShown = 0;
    MessageReceiver* m_hViewWnd = nullptr;
    int m_bAnalyzing = 0;
    Stopwatch m_swMove;
    Stopwatch m_swTotal;
    int m_nTimerID = 0;
    int m_nLevel = 37;
    std::string m_strStatus;
    std::string m_strElapsed;
    int m_bFromCurrent = 0;

    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pClose = nullptr;
    QComboBox* m_pLevel = nullptr;
    QLabel* m_pStatus = nullptr;
    QLabel* m_pElapsed = nullptr;
    QCheckBox* m_pFromCurrent = nullptr;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    // Enter and Escape do nothing.
    void accept() override {}
    void reject() override {}

private:
    // Data exchange: the members into the controls, or the controls into the members.
    void UpdateData(bool bSave);
    void KillDisplayTimer();
};
