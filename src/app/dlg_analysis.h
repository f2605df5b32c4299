// The performance-measuring dialog "分析": the measuring of pattern files (one
// named file, or Analysis00 to Analysis12), the mate-problem creation and the
// start-position list, each run as one job of a tool worker over the engine the
// view gives, so that the window stays live; STOP ends the job and keeps what
// was measured. A second timer shows the running search, the pattern number and
// the times. The dialog is modeless on the desktop; closing it stops its job
// and posts WM_ANALYSIS_DLG_CLOSED to the view, which deletes it.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "app/tool_worker.h"
#include "platform/message.h"
#include "tools/tool_search.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

struct SAnalysisDlgSetup {
    std::string strRootDir;              // the program folder (ending in "/"): pattern, result
                                         // and record files
    IToolSearch* pSearch = nullptr;      // the engine as the tools see it; null: no
                                         // measuring, no mate problems
    CToolWorker* pWorker = nullptr;      // runs the jobs, one at a time (the view's)
    MessageReceiver* pNotify = nullptr;  // gets WM_ANALYSIS_DLG_CLOSED
    // Why no tool may start now (a game's search, a network game), or empty.
    std::function<std::string()> fnBusyReason;
};


// The search's state for the status line, read without a lock from the engine's
// progress fields; empty when no search runs or it has not reported yet.
std::string AnalysisSearchStatus();

class CDlgAnalysis : public QDialog {
    Q_OBJECT
public:
    static constexpr int TEST_COUNT_MIN = 1;
    static constexpr int TEST_COUNT_MAX = 1000;
    static constexpr int LEVEL_ENTRIES = 41;  // Lv1 .. Lv40 and ベース

    explicit CDlgAnalysis(SAnalysisDlgSetup setup);
    ~CDlgAnalysis() override;

    // The engine level of the level list: entry + 1, or LEVEL_BASE for ベース.
    int SelectedLevel() const;
    bool IsToolRunning() const { return m_bJobRunning; }

    // The buttons.
    void OnMeasure();
    void OnMeasureAll();
    void OnStop();
    void OnMakeEvenBoardList();
    void OnEvenBoardConfirm();
    void OnMakeTsume();

    // What the person sees and answers; tests replace them.
    std::function<void(const std::string&)> m_fnShowMessage;
    std::function<bool(const std::string&)> m_fnAskYesNo;

    // Controls (children), named for tests.
    QLabel* m_pPatternNumber = nullptr;  // ゲーム数
    QLabel* m_pFileTime = nullptr;       // 経過時間
    QLabel* m_pRunTime = nullptr;        // 総経過時間
    QSpinBox* m_pTestCount = nullptr;
    QLineEdit* m_pFileName = nullptr;
    QComboBox* m_pLevel = nullptr;
    QLineEdit* m_pComment = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pButtonEvenBoard = nullptr;  // テスト
    QPushButton* m_pButtonMeasureAll = nullptr;
    QPushButton* m_pButtonMeasure = nullptr;
    QPushButton* m_pButtonStop = nullptr;
    QPushButton* m_pButtonEvenBoardConfirm = nullptr;
    QPushButton* m_pButtonTsume = nullptr;
    QPushButton* m_pButtonClose = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    void CreateControls();
    void FillLevelList();
    // Starts a job in the worker; false (the person told why) when none may start
    // now.
    bool StartJob(CToolWorker::Job job, std::function<void()> fnDone);
    void JobEnded();
    void UpdateButtons();
    void StartMeasuring(bool bAll);
    // The tool's message, shown on the UI thread; a question the worker cannot
    // wait for is answered No there and its failure shown here.
    void PostMessageText(const std::string& text);
    bool AskRetryFromWorker(const std::string& question);
    // A tool's closing message, unless the tool gave it itself.
    void ShowClosingMessage(const std::string& text);
    // The file start, the pattern start and the per-second update of the
    // measuring.
    void OnFileStart(const QString& strName);
    void OnPatternStart(int nPattern);
    void UpdateStatus();
    double Now() const;

    SAnalysisDlgSetup m_Setup;
    QPointer<CToolWorker> m_pWorker;
    bool m_bJobRunning = false;
    bool m_bMeasuring = false;
    QTimer* m_pTimer = nullptr;
    // The stopwatches of the file and of the pattern, and the seconds of the
    // files measured before.
    double m_dFileStart = 0;
    double m_dRunSecondsBefore = 0;
    bool m_bFileStarted = false;
    int m_nPatternNumber = 0;
    // Messages the running tool gave, so that the dialog's own closing message is
    // not shown twice.
    std::vector<std::string> m_ToolMessages;
};
