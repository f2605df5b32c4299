/*
 * Lays out the search-depth dialog with a depth edit, OK and Cancel. Each show the program asks
 * for copies m_nCheckDepth into the edit. OK parses the trimmed text and, while it is no integer
 * or lies outside DEPTH_MIN..DEPTH_MAX, shows a message, selects the text and keeps the dialog
 * open; otherwise it stores the depth and accepts.
 */
#include "app/dlg_set_board_check.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

CDlgSetBoardCheck::CDlgSetBoardCheck(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("盤面設定"));
    m_pDepthEdit = new QLineEdit(this);
    m_pDepthEdit->setObjectName(QStringLiteral("depthEdit"));
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    connect(pOk, &QPushButton::clicked, this, &CDlgSetBoardCheck::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(new QLabel(QStringLiteral("探索深度"), this), 0, 0);
    pGrid->addWidget(m_pDepthEdit, 0, 1);
    pGrid->addWidget(pOk, 0, 2);
    pGrid->addWidget(pCancel, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("※探索中、現在の盤面になった場合、詳細を表示"), this), 2, 0, 1, 3);
}

void CDlgSetBoardCheck::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // A spontaneous show, one coming from the window system such as a restore, keeps what the user
    // typed; only a show the program asks for, such as exec, reloads the member.
    if (!pEvent->spontaneous())
        m_pDepthEdit->setText(QString::number(m_nCheckDepth));
}

void CDlgSetBoardCheck::OnOK()
{
    bool bOk = false;
    // Read as long long so that an overlong entry such as 99999999999 still counts as a number and
    // gets the range message rather than the "no integer" one.
    const long long nDepth = m_pDepthEdit->text().trimmed().toLongLong(&bOk);
    if (!bOk || nDepth < DEPTH_MIN || nDepth > DEPTH_MAX) {
        ShowMessage(bOk ? QStringLiteral("%1 から %2 までの整数を入力してください。").arg(DEPTH_MIN).arg(DEPTH_MAX)
                        : QStringLiteral("整数を入力してください。"));
        m_pDepthEdit->setFocus();
        m_pDepthEdit->selectAll();
        return;
    }
    // The range check above keeps the value within 0..20, so the narrowing keeps it unchanged.
    m_nCheckDepth = static_cast<int>(nDepth);
    accept();
}

void CDlgSetBoardCheck::ShowMessage(const QString& strText)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tavrine"), strText, QMessageBox::Ok, this);
    box.exec();
}
