/*
 * Builds the login form, copies the members into the edits each time the program shows the dialog,
 * and on the login button reads them back and checks them before accepting. Cancel rejects without
 * touching the members. ReadControls stores every member once the port parses, and only then does
 * MissingLoginField check the address, user name and password. So a refusal for a missing field
 * leaves the members already updated while the dialog stays open.
 */
#include "app/dlg_tcp_login.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The object name lets a widget be looked up by name, for example with findChild.
QLineEdit* NamedEdit(const char* pszName, QWidget* pParent)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QString::fromLatin1(pszName));
    return pEdit;
}

}  // namespace

const char* MissingLoginField(const std::string& strAddress, const std::string& strUser,
                              const std::string& strPassword)
{
    // Only emptiness is checked, so a field of spaces passes.
    if (strAddress.empty())
        return "接続先を入力してください";
    if (strUser.empty())
        return "ユーザ名を入力してください";
    if (strPassword.empty())
        return "パスワードを入力してください";
    return nullptr;
}

CDlgTCPLogin::CDlgTCPLogin(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("ログイン"));
    CreateControls();
}

void CDlgTCPLogin::CreateControls()
{
    m_pAddressEdit = NamedEdit("addressEdit", this);
    m_pPortEdit = NamedEdit("portEdit", this);
    m_pUserEdit = NamedEdit("userEdit", this);
    m_pPasswordEdit = NamedEdit("passwordEdit", this);
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pKeepPasswdCheck = new QCheckBox(QStringLiteral("パスワードを保存"), this);
    m_pKeepPasswdCheck->setObjectName(QStringLiteral("keepPasswdCheck"));
    auto* pLogin = new QPushButton(QStringLiteral("ログイン"), this);
    pLogin->setObjectName(QStringLiteral("loginButton"));
    // As the default button, it is the one Enter presses from any edit.
    pLogin->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    connect(pLogin, &QPushButton::clicked, this, &CDlgTCPLogin::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(new QLabel(QStringLiteral("接続先アドレス :"), this), 0, 0, Qt::AlignRight);
    pGrid->addWidget(m_pAddressEdit, 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("ポート :"), this), 0, 2, Qt::AlignRight);
    pGrid->addWidget(m_pPortEdit, 0, 3);
    pGrid->addWidget(new QLabel(QStringLiteral("ユーザ名 :"), this), 1, 0, Qt::AlignRight);
    pGrid->addWidget(m_pUserEdit, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("パスワード :"), this), 2, 0, Qt::AlignRight);
    pGrid->addWidget(m_pPasswordEdit, 2, 1);
    pGrid->addWidget(m_pKeepPasswdCheck, 2, 2, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("拡張モードでログインします"), this), 3, 0, 1, 4);
    // The two buttons each span two rows in the fifth column, beside the fields.
    pGrid->addWidget(pLogin, 0, 4, 2, 1);
    pGrid->addWidget(pCancel, 2, 4, 2, 1);
}

void CDlgTCPLogin::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Spontaneous show events come from the window system, for example when a minimized window
    // comes back; skipping them keeps what the person typed from being overwritten by the members.
    if (!pEvent->spontaneous())
        WriteControls();
}

void CDlgTCPLogin::WriteControls()
{
    m_pKeepPasswdCheck->setChecked(m_bKeepPasswd != 0);
    m_pPasswordEdit->setText(QString::fromStdString(m_strPassword));
    m_pAddressEdit->setText(QString::fromStdString(m_strAddress));
    m_pPortEdit->setText(QString::number(m_nPort));
    m_pUserEdit->setText(QString::fromStdString(m_strUser));
}

bool CDlgTCPLogin::ReadControls()
{
    bool bPortOk = false;
    // Spaces around the number are ignored; empty text or text with letters fails the parse.
    const int nPort = m_pPortEdit->text().trimmed().toInt(&bPortOk);
    if (!bPortOk) {
        ShowMessage(QStringLiteral("整数を入力してください。"));
        m_pPortEdit->setFocus();
        return false;
    }
    // Reached only after the port parsed, so a refused port leaves every member as it was.
    m_bKeepPasswd = m_pKeepPasswdCheck->isChecked() ? 1 : 0;
    m_strPassword = m_pPasswordEdit->text().toStdString();
    m_strAddress = m_pAddressEdit->text().toStdString();
    m_nPort = nPort;
    m_strUser = m_pUserEdit->text().toStdString();
    return true;
}

void CDlgTCPLogin::OnOK()
{
    if (!ReadControls())
        return;
    // The members already hold the read values here, so a refusal keeps them changed.
    if (const char* pszRefusal = MissingLoginField(m_strAddress, m_strUser, m_strPassword)) {
        ShowMessage(QString::fromUtf8(pszRefusal));
        return;
    }
    accept();
}

void CDlgTCPLogin::ShowMessage(const QString& strText)
{
    // A local box run modally with exec, so the call returns only after the person closes it.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tavrine"), strText, QMessageBox::Ok, this);
    box.exec();
}
