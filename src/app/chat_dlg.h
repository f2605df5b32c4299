// The chat window of a game server in the extended mode: an input line with "送信", "WHO" and "LIST",
// and a read-only coloured text of what was said and listed. One instance, g_pDlgChat, made hidden at
// start-up; closing it only hides it. It sends through the view's TCP link and only while that link is
// connected in the extended mode.
#pragma once
#include <string>

#include <QRect>
#include <QSize>

#include "app/tool_window_dlg.h"
#include "shared/info_window.h"

class CTcp;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Where "チャットウィンドウ表示" puts the chat window (outer rectangle): below the main window (outer
// rectangle) and as wide, at least 120 high, pulled up so that it ends 8 above the available area's
// bottom; kept inside the area. Where the area leaves less than that below the main window: 240 high at
// the area's bottom right of the main window when at least 260 is free there, else over the main
// window's spare part (ToolWindowSpare) when one is given.
QRect CalcChatWindowRect(const QRect& area, const QRect& mainRect, const QRect& spare = QRect());

class CDlgChat : public CToolWindowDlg {
    Q_OBJECT
public:
    // Hidden, owned by nobody; chatting not available until a user name is set.
    CDlgChat();

    void Show();
    void Hide();
    // The outer position, keeping the size; the outer size, keeping the position.
    void MoveTo(int x, int y);
    void Resize(int cx, int cy);
    // Appends a text (UTF-8, CR LF line ends) in a colour at the end and scrolls it into view.
    void AppendText(const std::string& text, COLORREF colour);
    // Own user name on the server; empty disables the input line and the buttons. The change between
    // empty and a name is announced in the text.
    void SetChatUser(const std::string& user);
    // A server chat line ("\r\n" ended): purple when the text after its first character begins with
    // own name (a line this user sent), black otherwise.
    void OnChatLine(const std::string& line);
    void OnSend();
    void OnWho();
    void OnList();
    // The link is set, connected and in the extended mode.
    bool IsExtConnected() const;

    int m_bShown = 0;
    CTcp* m_pTcp = nullptr;
    std::string m_strChatUser;
    std::string m_strEdit;

    QLineEdit* GetEdit() const { return m_pEdit; }
    QPushButton* GetSendButton() const { return m_pSendButton; }
    QPushButton* GetWhoButton() const { return m_pWhoButton; }
    QPushButton* GetListButton() const { return m_pListButton; }
    QTextEdit* GetText() const { return m_pText; }

protected:
    void OnCloseBox() override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateControls();
    // The send button follows the typed text and the link.
    void UpdateSendButton();
    // Sends a line when the link is connected in the extended mode, else appends the refusal.
    void SendCommand(const char* pszLine, const char* pszRefusal);

    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pSendButton = nullptr;
    QPushButton* m_pWhoButton = nullptr;
    QPushButton* m_pListButton = nullptr;
    QTextEdit* m_pText = nullptr;
};

extern CDlgChat* g_pDlgChat;
