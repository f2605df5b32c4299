// The two learning dialogs of the debug menu: "GAによる学習" (CDialogGA) and "機械学習" (CDlgLearn). The
// learning runs themselves are not part of this program: their buttons do nothing or say so. The dialogs
// stop the engine's search, save the engine's current parameter sets, and tell the view by a posted
// message when they close; the view then deletes them. Both are modeless top-level windows.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include <QDialog>
#include <QString>

#include "platform/message.h"

class QPushButton;

// What a dialog needs from the program: where its closed message goes, how the engine's search is
// stopped (the GA dialog) and how a message box is shown (the learning dialog; tests replace it).
struct SLearningDialogHost {
    MessageReceiver* pViewWnd = nullptr;
    std::function<void()> fnStopSearch;
    std::function<void(const QString&)> fnMessage;  // empty: an information box with an OK button
};

// "GAによる学習", dialog 167.
class CDialogGA : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 167, IDC_START = 1096, IDC_STOP = 1015, IDC_EDIT1 = 1117, IDC_EDIT2 = 1118 };

    explicit CDialogGA(SLearningDialogHost host);
    ~CDialogGA() override;

    // 停止: no learning runs any more, and the engine's search stops.
    void OnStop();
    // OK, Escape and the close box end here: stop, tell the view, hide.
    void done(int nResult) override;

    MessageReceiver* m_hViewWnd;
    int m_bLearning = 0;

private:
    std::function<void()> m_fnStopSearch;
};

// One learning worker's shared flags. No worker ever runs here, so nothing else of a worker is kept.
struct CLearnThreadData {
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bActive{0};

    CLearnThreadData() = default;
    CLearnThreadData(const CLearnThreadData&) = delete;
    CLearnThreadData& operator=(const CLearnThreadData&) = delete;
    ~CLearnThreadData()
    {
        if (m_bActive.load())
            m_bStop.exchange(1);
    }
    // Sets the stop flag of an active worker; true when it was active.
    bool RequestStop()
    {
        if (!m_bActive.load())
            return false;
        m_bStop.exchange(1);
        return true;
    }
};

// "機械学習", dialog 168.
class CDlgLearn : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 168,
        IDC_START = 1096,
        IDC_STOP = 1015,
        IDC_PROGRESS_LEARN = 1097,
        IDC_SAVE = 1098,
        IDC_MOVE_LEARN = 1099,
        IDC_NARROW_EVAL = 1101,
        IDC_NARROW_START = 1102,
        IDC_MERGE = 1103,
        IDC_EDIT1 = 1120,
        IDC_EDIT2 = 1119,
    };
    static constexpr int WORKER_NUM = 6;
    static constexpr int PAUSE_MS = 100;

    // strDataDir: the folder the parameter files are saved in, ending in "/"; empty: the program's data
    // folder.
    CDlgLearn(SLearningDialogHost host, std::string strDataDir);
    ~CDlgLearn() override;

    // 保存: the engine's two parameter sets as "P0_" and "PC_".
    void OnSave();
    // 停止: no learning, the workers told to stop, and a log line.
    void OnStop();
    void done(int nResult) override;

    MessageReceiver* m_hViewWnd;
    int m_nWorkerSet = -1;  // 0 the first set, 4 the second, -1 none
    int m_bLearning = 0;
    CLearnThreadData m_Workers[2][WORKER_NUM];
    // The message box of the buttons whose learning is not built in; empty: an information box.
    std::function<void(const QString&)> m_fnMessage;

private:
    void StopWorkers();
    void ShowBuildMessage();

    std::string m_strDataDir;
};
