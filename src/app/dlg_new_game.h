// The new-game dialog: both players (person, engine level or time setting, serial port, network, the
// thinking library), their names and strategies, the start position, a series of games, the engine
// options and the network connection. The dialog only shows, checks and converts its members; the
// new-game command fills them (LoadFromDoc), runs the dialog modally and on OK takes them back
// (StoreToDoc) and starts the game itself.
#pragma once
#include <array>
#include <string>
#include <utility>

#include <QDialog>

class CSetting;
class CTavrineDoc;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QShowEvent;

// One entry of the player lists turned into what the document keeps.
struct CNewGamePlayer {
    int m_nKind;
    int m_nLevel;
    int m_nComPort;
};

class CDlgNewGame : public QDialog {
    Q_OBJECT
public:
    // Entries of the player lists: 0 the person, 1-40 the engine levels, 41-45 the time settings, 46-48
    // the serial ports, 49 the network, 50 the thinking library (listed only with m_bSikouDll).
    static constexpr int PLAYER_INDEX_TCP = 49;
    static constexpr int PLAYER_INDEX_SIKOU_DLL = 50;
    static constexpr int RENZOKU_TOTAL_MAX = 999999999;

    explicit CDlgNewGame(QWidget* pParent = nullptr);

    // List index -> kind, level and serial port; an index outside the list is the person.
    static CNewGamePlayer PlayerFromIndex(int nIndex);
    // Kind, level and serial port -> list index (network kinds give "TCP/IP"; anything unknown 0).
    static int IndexFromPlayer(int nKind, int nLevel, int nComPort);

    // The game conditions the dialog shows, from the document (the start index stays the dialog's own),
    // and back into it. The command's own rules on OK (book search off, series counters, record prefix,
    // pondering between programs) are not applied here.
    void LoadFromDoc(const CTavrineDoc& doc);
    void StoreToDoc(CTavrineDoc& doc) const;
    // The players (kind, name, level, strategy, serial port) and the pondering choice of the person's
    // last game, as the settings keep them: a loaded record's names, or the pondering a game between
    // programs did without, do not replace them.
    void LoadLastGame(const CSetting& setting);

    std::string m_strName[2];
    int m_bRenzoku = 0;
    int m_nRenzokuTotal = 0;
    int m_bUseBook = 1;
    int m_bRandom = 0;
    int m_bKifCommentDisp = 0;
    int m_bExpectThink = 0;
    std::string m_strTcpClientIp = "127.0.0.1";
    int m_nTcpClientPort = 7777;
    int m_nTcpServerPort = 7777;
    std::string m_strTcpUserName;
    std::string m_strTcpPassword;
    int m_bEvenBoard = 0;
    int m_bNyuugyoku = 0;
    int m_bBookSearch = 0;
    int m_bTcpExtMode = 0;
    int m_bTcpKeepPasswd = 0;
    std::string m_strTcpGameName;
    int m_bTcpGameNameNoSpecifi = 0;
    int m_bTcpChangeSide = 0;
    int m_bSennichiteSel = 0;
    int m_nPlayerKind[2] = {0, 0};
    int m_nLevel[2] = {3, 3};
    std::string m_strForm[2] = {"全戦型", "全戦型"};
    int m_nComPort[2] = {1, 1};
    int m_nStartIdx = 0;  // 0 the even game, 1-10 a handicap, -1 the position on the board
    int m_nTcpMode = 0;   // 0 connect to a game server, 1 one-to-one
    int m_nTcpGameNameMode = 0;
    int m_bDebug;         // the DEBUG setting: shows the start-position list check
    int m_bSikouDll = 0;  // set by the caller when the thinking library is loaded

protected:
    // A refusal or a bad number: a message box with OK and the program's title. Tests catch it here.
    virtual void ShowMessage(const QString& strText);
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateControls();
    QGroupBox* CreatePlayerBox(int nSide);
    QWidget* CreateStartBox();
    QWidget* CreateOptionChecks();
    QGroupBox* CreateTcpBox();
    QCheckBox* AddCheck(const char* pszObjectName, const QString& strCaption);
    QLineEdit* AddIntEdit(const char* pszObjectName, int nMin, int nMax);
    void ConnectHandlers();
    void FillLists();

    // The check boxes and the flags they show.
    static constexpr int CHECK_NUM = 13;
    std::array<std::pair<QCheckBox*, int*>, CHECK_NUM> CheckMembers();
    // Members -> controls, and controls -> members. Reading returns the first number it could not take
    // (its message text), or an empty text; the member of such an edit keeps its value.
    void WriteControls();
    QString ReadControls();
    QString ReadIntEdit(QLineEdit* pEdit, int nMin, int nMax, int* pValue) const;
    void ReadPlayers();
    void UpdateControls();
    // A control handler: the members from the controls, then the controls' states.
    void OnControlChanged();
    // The OK button: every check in turn, the dialog closed only when all pass.
    void OnOK();
    bool CheckPlayers();
    bool CheckServerFields();
    void TellWhenPasswordCannotBeKept();

    QGroupBox* m_pPlayerBox[2] = {};
    QComboBox* m_pPlayerCombo[2] = {};
    QLineEdit* m_pNameEdit[2] = {};
    QComboBox* m_pFormCombo[2] = {};
    QButtonGroup* m_pStartGroup = nullptr;
    QAbstractButton* m_pStartListRadio = nullptr;
    QAbstractButton* m_pStartBoardRadio = nullptr;
    QComboBox* m_pStartCombo = nullptr;
    QCheckBox* m_pRenzokuCheck = nullptr;
    QLineEdit* m_pRenzokuTotalEdit = nullptr;
    QLabel* m_pRenzokuLabel = nullptr;
    QCheckBox* m_pUseBookCheck = nullptr;
    QCheckBox* m_pRandomCheck = nullptr;
    QCheckBox* m_pKifCommentDispCheck = nullptr;
    QCheckBox* m_pExpectThinkCheck = nullptr;
    QCheckBox* m_pNyuugyokuCheck = nullptr;
    QCheckBox* m_pSennichiteSelCheck = nullptr;
    QCheckBox* m_pBookSearchCheck = nullptr;
    QCheckBox* m_pEvenBoardCheck = nullptr;
    QGroupBox* m_pTcpBox = nullptr;
    QButtonGroup* m_pTcpModeGroup = nullptr;
    QAbstractButton* m_pTcpServerRadio = nullptr;
    QAbstractButton* m_pTcpDirectRadio = nullptr;
    QLabel* m_pServerLabel[2] = {};  // "サーバー :", "ポート :"
    QLineEdit* m_pTcpServerPortEdit = nullptr;
    QLabel* m_pClientLabel[5] = {};  // "クライアント :" .. "パスワード :"
    QLineEdit* m_pTcpClientIpEdit = nullptr;
    QLineEdit* m_pTcpClientPortEdit = nullptr;
    QLineEdit* m_pTcpUserNameEdit = nullptr;
    QLineEdit* m_pTcpPasswordEdit = nullptr;
    QCheckBox* m_pTcpKeepPasswdCheck = nullptr;
    QCheckBox* m_pTcpExtModeCheck = nullptr;
    QLabel* m_pGameNameLabel = nullptr;
    QButtonGroup* m_pGameNameGroup = nullptr;
    QAbstractButton* m_pGameNameGivenRadio = nullptr;
    QAbstractButton* m_pGameNameListRadio = nullptr;
    QLineEdit* m_pTcpGameNameEdit = nullptr;
    QCheckBox* m_pTcpGameNameNoSpecifiCheck = nullptr;
    QCheckBox* m_pTcpChangeSideCheck = nullptr;
    QLabel* m_pChangeSideNote = nullptr;
};
