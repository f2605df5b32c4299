// The login dialog of "TCP通信 LOGINのみ": the game server's address and port, the user name and the
// password (shown hidden), and whether to keep the password. The caller fills the members, shows it
// modally and reads them back after OK; it sends nothing itself. OK refuses an empty address, user name
// or password, in that order, and keeps the dialog open.
#pragma once
#include <string>

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QShowEvent;

// The refusal of a game server login with a field missing: the address first, then the user name, then
// the password; null when all three are there.
const char* MissingLoginField(const std::string& strAddress, const std::string& strUser,
                              const std::string& strPassword);

class CDlgTCPLogin : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTCPLogin(QWidget* pParent = nullptr);

    int m_bKeepPasswd = 0;
    std::string m_strPassword;
    std::string m_strAddress;
    int m_nPort = 0;
    std::string m_strUser;

    QLineEdit* GetPasswordEdit() const { return m_pPasswordEdit; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    // A refusal in a message box with OK; tests catch it.
    virtual void ShowMessage(const QString& strText);

private:
    void CreateControls();
    void WriteControls();
    // The members from the controls; false, with the refusal shown, when the port is no integer.
    bool ReadControls();
    void OnOK();

    QCheckBox* m_pKeepPasswdCheck = nullptr;
    QLineEdit* m_pPasswordEdit = nullptr;
    QLineEdit* m_pAddressEdit = nullptr;
    QLineEdit* m_pPortEdit = nullptr;
    QLineEdit* m_pUserEdit = nullptr;
};
