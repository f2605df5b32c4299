// The output window on screen: a tool window with one read-only text control that shows the
// coloured runs of CInfoWindow. The log function runs in any thread; it only tells this window
// that the text changed, and the window re-reads the text later on the UI thread.
#pragma once
#include <atomic>
#include <vector>

#include "app/colorref.h"
#include "app/tool_window_dlg.h"
#include "shared/info_window.h"

class QPlainTextEdit;

class CInfoWindowDlg : public CToolWindowDlg, public IInfoWindowView {
    Q_OBJECT
public:
    // Created hidden at (0, 0) with the width of the available screen; the caller attaches it to
    // the output object (CInfoWindow::AttachView) and detaches it before deleting it.
    explicit CInfoWindowDlg(CInfoWindow* pInfoWindow);
    ~CInfoWindowDlg() override;

    // IInfoWindowView: any thread, never waits for the UI thread.
    void TextChanged() override;
    void ShowWindow(bool bShow) override;
    void MoveToX(int x) override;
    void MoveTo(int x, int y) override;
    void SetSize(int nWidth, int nHeight) override;

    // Brings the control up to the output object's text (UI thread).
    void Refresh();
    QPlainTextEdit* GetTextControl() const { return m_pTextCtrl; }

protected:
    void OnCloseBox() override;

private:
    void AppendRuns(const std::vector<OutputRun>& runs, std::size_t nFirstRun, std::size_t nFirstByte);

    CInfoWindow* m_pInfoWindow;
    QPlainTextEdit* m_pTextCtrl;
    std::atomic<bool> m_bRefreshQueued{false};
    std::vector<OutputRun> m_vecShownRuns;  // what the control shows, as the output object gave it
};
