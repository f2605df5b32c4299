// The About box: version, notice line and home page of the product, whose "Go" button opens the
// shown address; and the opening of the product's web pages.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    QString m_strVersion;
    QString m_strNotice;
    QString m_strAddress;

    QPushButton* GetGoButton() const { return m_pGo; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QLabel* m_pVersion;
    QLabel* m_pNotice;
    QLabel* m_pAddress;
    QPushButton* m_pGo;
};

// The "バージョン情報(&A)..." command: the About box, modal.
void ShowAboutBox(QWidget* pParent);

// Opens one of the product's fixed web addresses in the browser; what the browser does is not followed.
void OpenWebPage(const char* szAddress);
