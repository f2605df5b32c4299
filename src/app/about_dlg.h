// The About box: version, notice line and home page of the product.
#pragma once
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    QString m_strVersion;
    QString m_strNotice;
    QString m_strAddress;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QLabel* m_pVersion;
    QLabel* m_pNotice;
    QLabel* m_pAddress;
};

// The "バージョン情報(&A)..." command: the About box, modal.
void ShowAboutBox(QWidget* pParent);
