// What the program's tool windows (the output window, the search-tree window) have in common: an
// ownerless tool dialog without a minimize box that never keeps the program running, that Enter and Esc
// leave alone and whose close box only asks the object behind the window to hide it. The placement calls
// run on the UI thread and, called from any other thread, never wait for it.
#pragma once
#include <functional>

#include <QDialog>
#include <QString>

// The program's modeless tool dialogs: a title bar with a close box only. A minimize box on a dialog
// that belongs to the main window would minimize the whole program.
inline constexpr Qt::WindowFlags TOOL_DIALOG_FLAGS =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

class CToolWindowDlg : public QDialog {
    Q_OBJECT
public:
    explicit CToolWindowDlg(const QString& strTitle);
    ~CToolWindowDlg() override;

public slots:
    // Enter and Esc neither close nor hide the window.
    void accept() override {}
    void reject() override {}

protected:
    // At the top left of the screen's available area, as wide as the area, with the given outer height.
    void PlaceAcrossScreen(int nHeight);

    // Any thread: runs fn now on the UI thread, or queues it there.
    void RunOnUiThread(std::function<void()> fn);
    void ShowOnUiThread(bool bShow);
    // The outer top-left corner to x and nBelowAreaTop below the top of the screen's available area.
    void MoveOnUiThread(int x, int nBelowAreaTop);
    // The outer top-left corner to (x, y) on the screen.
    void MoveToOnUiThread(int x, int y);
    // The size is meant as the outer size, frame included.
    void ResizeOuterOnUiThread(int nWidth, int nHeight);

    // The close box only hides the window: the object behind it is told and hides it.
    void closeEvent(QCloseEvent* pEvent) override;
    virtual void OnCloseBox() = 0;
};
