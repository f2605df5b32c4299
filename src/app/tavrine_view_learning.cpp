// The learning dialogs of the debug menu.
#include <QPointer>

#include "app/command_ids.h"
#include "app/dlg_learning.h"
#include "app/qt_message_receiver.h"
#include "app/tavrine_view.h"
#include "search/search_request.h"

void CTavrineView::CreateLearningCommands()
{
    AddViewCommand(ID_SHOW_GA_DLG, "GA学習ダイアログ表示", [this] { OnShowGADlg(); },
                   [this] { return m_pDialogGA != nullptr; });
    AddViewCommand(ID_SHOW_LEARN_DLG, "機械学習ダイアログ表示", [this] { OnShowLearnDlg(); },
                   [this] { return m_pDlgLearn != nullptr; });
}

SLearningDialogHost CTavrineView::LearningDialogHost()
{
    SLearningDialogHost host;
    host.pViewWnd = m_pReceiver.get();
    // A game's search is stopped as the stop command does it (the game interrupted, to be resumed), so
    // that the game never waits for a result that will not come; a tool is stopped keeping what it did.
    // The door outlives the view; a dialog left open when the view goes may still stop its search.
    host.fnStopSearch = [pView = QPointer<CTavrineView>(this), pDoor = m_pSearchDoor] {
        CTavrineView* pThis = pView.data();
        if (pThis && pThis->m_toolWorker.IsRunning())
            pThis->m_toolWorker.Stop();
        else if (pThis && pThis->m_pFlow && pThis->m_pFlow->CanStop())
            pThis->m_pFlow->OnStop();
        else if (pDoor)
            pDoor->Stop();
    };
    return host;
}

// The dialogs are top-level windows without a parent: one still open when the view goes is deleted then.
void CTavrineView::OwnLearningDialog(QWidget* pDialog)
{
    connect(this, &QObject::destroyed, pDialog, [pDialog] { delete pDialog; });
    pDialog->show();
}

void CTavrineView::OnShowGADlg()
{
    if (m_pDialogGA)
        return;
    m_pDialogGA = new CDialogGA(LearningDialogHost());
    OwnLearningDialog(m_pDialogGA);
}

void CTavrineView::OnShowLearnDlg()
{
    if (m_pDlgLearn)
        return;
    m_pDlgLearn = new CDlgLearn(LearningDialogHost(), m_strDataDir);
    OwnLearningDialog(m_pDlgLearn);
}

void CTavrineView::OnGADlgClosed()
{
    delete m_pDialogGA;
    m_pDialogGA = nullptr;
}

void CTavrineView::OnLearnDlgClosed()
{
    delete m_pDlgLearn;
    m_pDlgLearn = nullptr;
}
