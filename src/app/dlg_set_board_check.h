// The dialog of "探索盤面の設定": the search depth at which a search reports reaching the position on the
// board. The caller sets m_nCheckDepth, runs it modally and reads the depth back after OK; OK refuses a
// depth that is no integer from 0 to 20 and keeps the dialog open, Cancel leaves m_nCheckDepth alone.
#pragma once
#include <QDialog>

class QLineEdit;
class QShowEvent;

class CDlgSetBoardCheck : public QDialog {
    Q_OBJECT
public:
    static constexpr int DEPTH_MIN = 0;
    static constexpr int DEPTH_MAX = 20;

    explicit CDlgSetBoardCheck(QWidget* pParent = nullptr);

    int m_nCheckDepth = 0;

    QLineEdit* GetDepthEdit() const { return m_pDepthEdit; }
    void OnOK();

protected:
    void showEvent(QShowEvent* pEvent) override;
    // A refusal in a message box with OK; tests catch it.
    virtual void ShowMessage(const QString& strText);

private:
    QLineEdit* m_pDepthEdit = nullptr;
};
