/*
 * Runs the new-game dialog. It copies game conditions between the document, the last-game settings
 * and its own members, and keeps those members and the widgets in step. A non-spontaneous show
 * refills the lists, writes the members into the controls and sets which controls are enabled.
 * Each relevant change reads the controls back and updates enablement again. The player combos
 * turn an index into a kind, level and port, and back, through a fixed order of entries: human,
 * engine levels, time settings, serial ports, TCP and, optionally, SIKOU.DLL. OK reads and checks
 * everything, and accepts only when every check passes.
 */
#include "app/dlg_new_game.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/dialog_body.h"
#include "app/dlg_tcp_login.h"
#include "eval/form.h"
#include "platform/secret_store.h"
#include "records/tavrine_doc.h"
#include "search/search.h"
#include "shared/setting.h"

namespace {

// The first form entry, and the value stored for any non-engine player or an empty form.
const char* const ALL_FORMS = "全戦型";
constexpr int ENGINE_LEVEL_NUM = 40;
constexpr int COM_PORT_NUM = 3;
constexpr int PORT_MAX = 65535;

// The time settings after the engine levels, in list order: caption and level.
struct CTimeSetting {
    const char* m_pszCaption;
    int m_nLevel;
};
// The order here is the order of the combo entries and of the index arithmetic in PlayerFromIndex
// and IndexFromPlayer.
const CTimeSetting s_timeSetting[] = {
    {"Tavrine 15分切れ負け", LEVEL_15MIN},   {"Tavrine 15分持ち+10秒", LEVEL_15MIN_10SEC},
    {"Tavrine 25分切れ負け", LEVEL_25MIN},   {"Tavrine 2時間切れ負け", LEVEL_2HOUR},
    {"Tavrine 30秒持ち", LEVEL_30SEC},
};
constexpr int TIME_SETTING_NUM = static_cast<int>(std::size(s_timeSetting));
constexpr int FIRST_TIME_INDEX = ENGINE_LEVEL_NUM + 1;
constexpr int FIRST_COM_INDEX = FIRST_TIME_INDEX + TIME_SETTING_NUM;
static_assert(FIRST_COM_INDEX + COM_PORT_NUM == CDlgNewGame::PLAYER_INDEX_TCP);

// Indexed by m_nStartIdx: 0 is the even game, and 1 or more is a handicap (see UpdateControls).
const char* const s_szStartPosition[] = {
    "平手", "香落ち", "右香落ち", "角落ち", "飛車落ち", "飛香落ち", "二枚落ち", "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち",
};

// PLAYER_TCP itself is not included: it is the combo's unresolved kind, which ReadPlayers turns
// into server or client.
bool IsNetworkKind(int nKind)
{
    return nKind == PLAYER_TCP_SERVER || nKind == PLAYER_TCP_CLIENT;
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

void EnableAll(std::initializer_list<QWidget*> widgets, bool bEnable)
{
    for (QWidget* pWidget : widgets)
        pWidget->setEnabled(bEnable);
}

// The object names let the widgets be found by name.
QLabel* NamedLabel(const char* pszObjectName, const QString& strCaption, QWidget* pParent)
{
    auto* pLabel = new QLabel(strCaption, pParent);
    pLabel->setObjectName(QString::fromLatin1(pszObjectName));
    return pLabel;
}

QRadioButton* NamedRadio(const char* pszObjectName, const QString& strCaption, QWidget* pParent)
{
    auto* pRadio = new QRadioButton(strCaption, pParent);
    pRadio->setObjectName(QString::fromLatin1(pszObjectName));
    return pRadio;
}

QLineEdit* NamedEdit(const char* pszObjectName, QWidget* pParent)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QString::fromLatin1(pszObjectName));
    return pEdit;
}

}  // namespace

// The debug flag is taken once, at construction; without settings it is 0.
CDlgNewGame::CDlgNewGame(QWidget* pParent)
    : QDialog(pParent), m_bDebug(g_pSetting ? g_pSetting->m_bDebug : 0)
{
    setWindowTitle(QStringLiteral("新規対局"));
    CreateControls();
    ConnectHandlers();
}

// ---- The player lists.

CNewGamePlayer CDlgNewGame::PlayerFromIndex(int nIndex)
{
    // For example, index 43 gives the engine at the third time setting's level, and index 47 gives
    // COM port 2. Anything unmatched, including -1 and 0, is the human.
    if (nIndex >= 1 && nIndex <= ENGINE_LEVEL_NUM)
        return {PLAYER_ENGINE, nIndex, 0};
    if (nIndex >= FIRST_TIME_INDEX && nIndex < FIRST_COM_INDEX)
        return {PLAYER_ENGINE, s_timeSetting[nIndex - FIRST_TIME_INDEX].m_nLevel, 0};
    if (nIndex >= FIRST_COM_INDEX && nIndex < PLAYER_INDEX_TCP)
        return {PLAYER_COM, 0, nIndex - FIRST_COM_INDEX + 1};
    if (nIndex == PLAYER_INDEX_TCP)
        return {PLAYER_TCP, 0, 0};
    // Reachable only when the list includes the SIKOU.DLL entry.
    if (nIndex == PLAYER_INDEX_SIKOU_DLL)
        return {PLAYER_SIKOU_DLL, 0, 0};
    return {PLAYER_HUMAN, 0, 0};
}

int CDlgNewGame::IndexFromPlayer(int nKind, int nLevel, int nComPort)
{
    switch (nKind) {
    case PLAYER_ENGINE:
        // A level in 1..40 is its own index. Another level is looked up among the time settings,
        // and an unknown one gives 0, the human entry.
        if (nLevel >= 1 && nLevel <= ENGINE_LEVEL_NUM)
            return nLevel;
        for (int i = 0; i < TIME_SETTING_NUM; i++) {
            if (s_timeSetting[i].m_nLevel == nLevel)
                return FIRST_TIME_INDEX + i;
        }
        return 0;
    case PLAYER_COM:
        // Port p maps to 45 + p, so port 1 is index 46.
        return FIRST_COM_INDEX - 1 + nComPort;
    case PLAYER_TCP_SERVER:
    case PLAYER_TCP_CLIENT:
    // All three TCP kinds share one entry; ReadPlayers splits them again from the mode.
    case PLAYER_TCP:
        return PLAYER_INDEX_TCP;
    case PLAYER_SIKOU_DLL:
        return PLAYER_INDEX_SIKOU_DLL;
    default:
        return 0;
    }
}

// ---- The document's conditions.

namespace {

// The game conditions the document and the dialog share, under the same names in both.
template <class From, class To>
void CopyConditions(const From& from, To& to)
{
    // Index 0 is the first player and 1 the second.
    for (int i = 0; i < 2; i++) {
        to.m_nPlayerKind[i] = from.m_nPlayerKind[i];
        to.m_strName[i] = from.m_strName[i];
        to.m_nLevel[i] = from.m_nLevel[i];
        to.m_strForm[i] = from.m_strForm[i];
        to.m_nComPort[i] = from.m_nComPort[i];
    }
    to.m_bUseBook = from.m_bUseBook;
    to.m_bBookSearch = from.m_bBookSearch;
    to.m_bRandom = from.m_bRandom;
    to.m_bExpectThink = from.m_bExpectThink;
    to.m_bNyuugyoku = from.m_bNyuugyoku;
    to.m_bSennichiteSel = from.m_bSennichiteSel;
    to.m_bKifCommentDisp = from.m_bKifCommentDisp;
    to.m_nTcpMode = from.m_nTcpMode;
    to.m_strTcpClientIp = from.m_strTcpClientIp;
    to.m_nTcpClientPort = from.m_nTcpClientPort;
    to.m_nTcpServerPort = from.m_nTcpServerPort;
    to.m_strTcpUserName = from.m_strTcpUserName;
    to.m_strTcpPassword = from.m_strTcpPassword;
    to.m_bTcpKeepPasswd = from.m_bTcpKeepPasswd;
    to.m_bTcpExtMode = from.m_bTcpExtMode;
    to.m_nTcpGameNameMode = from.m_nTcpGameNameMode;
    to.m_strTcpGameName = from.m_strTcpGameName;
    to.m_bTcpGameNameNoSpecifi = from.m_bTcpGameNameNoSpecifi;
    to.m_bTcpChangeSide = from.m_bTcpChangeSide;
    to.m_bRenzoku = from.m_bRenzoku;
    to.m_nRenzokuTotal = from.m_nRenzokuTotal;
    to.m_bEvenBoard = from.m_bEvenBoard;
}

}  // namespace

void CDlgNewGame::LoadFromDoc(const CTavrineDoc& doc)
{
    // One template serves both directions, so a newly shared field is added in a single place.
    CopyConditions(doc, *this);
}

void CDlgNewGame::StoreToDoc(CTavrineDoc& doc) const
{
    CopyConditions(*this, doc);
}

// Only the players and expect-think come from the last game; every other condition keeps its
// current value.
void CDlgNewGame::LoadLastGame(const CSetting& setting)
{
    m_nPlayerKind[0] = setting.m_nSentePlayer;
    m_nPlayerKind[1] = setting.m_nGotePlayer;
    m_strName[0] = setting.m_strSenteName;
    m_strName[1] = setting.m_strGoteName;
    m_nLevel[0] = setting.m_nSenteLevel;
    m_nLevel[1] = setting.m_nGoteLevel;
    m_strForm[0] = setting.m_strFormSente;
    m_strForm[1] = setting.m_strFormGote;
    m_nComPort[0] = setting.m_nSenteComPort;
    m_nComPort[1] = setting.m_nGoteComPort;
    m_bExpectThink = setting.m_bExpectThink;
}

// ---- Building the controls: the player boxes at the top, the start position, series and options in
// the middle, the network box at the bottom.

void CDlgNewGame::CreateControls()
{
    // The controls scroll on a screen too low for them; the two buttons stay in sight below.
    auto* pBody = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pBody);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pPlayers = new QHBoxLayout;
    pPlayers->addWidget(CreatePlayerBox(0));
    pPlayers->addWidget(CreatePlayerBox(1));
    pLayout->addLayout(pPlayers);

    auto* pMiddle = new QHBoxLayout;
    pMiddle->addWidget(CreateStartBox());
    pMiddle->addWidget(CreateOptionChecks());
    pLayout->addLayout(pMiddle);
    pLayout->addWidget(CreateTcpBox());

    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pOk = pButtons->addButton(QStringLiteral("対局開始"), QDialogButtonBox::AcceptRole);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setDefault(true);
    QPushButton* pCancel = pButtons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    // OK goes through OnOK rather than accept, so a failed check can keep the dialog open.
    connect(pOk, &QPushButton::clicked, this, &CDlgNewGame::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    LayOutScrollingBody(this, pBody, pButtons);
}

QGroupBox* CDlgNewGame::CreatePlayerBox(int nSide)
{
    const QString strSide = QString::number(nSide);
    auto* pBox = new QGroupBox(nSide == 0 ? QStringLiteral("先手") : QStringLiteral("後手"), this);
    pBox->setObjectName(QStringLiteral("playerBox") + strSide);
    // Kept so that UpdateControls can retitle the box for a handicap.
    m_pPlayerBox[nSide] = pBox;
    m_pPlayerCombo[nSide] = new QComboBox(pBox);
    m_pPlayerCombo[nSide]->setObjectName(QStringLiteral("playerCombo") + strSide);
    m_pNameEdit[nSide] = new QLineEdit(pBox);
    m_pNameEdit[nSide]->setObjectName(QStringLiteral("nameEdit") + strSide);
    m_pFormCombo[nSide] = new QComboBox(pBox);
    m_pFormCombo[nSide]->setObjectName(QStringLiteral("formCombo") + strSide);

    auto* pLayout = new QVBoxLayout(pBox);
    pLayout->addWidget(m_pPlayerCombo[nSide]);
    pLayout->addWidget(m_pNameEdit[nSide]);
    pLayout->addWidget(m_pFormCombo[nSide]);
    return pBox;
}

QWidget* CDlgNewGame::CreateStartBox()
{
    auto* pPanel = new QWidget(this);
    auto* pBox = new QGroupBox(QStringLiteral("開始局面"), pPanel);
    m_pStartListRadio = NamedRadio("startListRadio", QStringLiteral("手合割 :"), pBox);
    m_pStartCombo = new QComboBox(pBox);
    m_pStartCombo->setObjectName(QStringLiteral("startCombo"));
    m_pStartBoardRadio = NamedRadio("startBoardRadio", QStringLiteral("現在の局面から開始"), pBox);
    // The group makes the two radios exclusive.
    m_pStartGroup = new QButtonGroup(this);
    m_pStartGroup->addButton(m_pStartListRadio);
    m_pStartGroup->addButton(m_pStartBoardRadio);
    auto* pStartLayout = new QGridLayout(pBox);
    pStartLayout->addWidget(m_pStartListRadio, 0, 0);
    pStartLayout->addWidget(m_pStartCombo, 0, 1);
    pStartLayout->addWidget(m_pStartBoardRadio, 1, 0, 1, 2);

    m_pRenzokuCheck = AddCheck("renzokuCheck", QStringLiteral("連続対局"));
    m_pRenzokuTotalEdit = AddIntEdit("renzokuTotalEdit", 0, RENZOKU_TOTAL_MAX);
    m_pRenzokuLabel = NamedLabel("renzokuLabel", QStringLiteral("回"), this);
    auto* pSeries = new QHBoxLayout;
    pSeries->addWidget(m_pRenzokuCheck);
    pSeries->addWidget(m_pRenzokuTotalEdit);
    pSeries->addWidget(m_pRenzokuLabel);
    pSeries->addStretch();

    auto* pLayout = new QVBoxLayout(pPanel);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pBox);
    pLayout->addLayout(pSeries);
    pLayout->addStretch();
    return pPanel;
}

QWidget* CDlgNewGame::CreateOptionChecks()
{
    auto* pPanel = new QWidget(this);
    m_pUseBookCheck = AddCheck("useBookCheck", QStringLiteral("定跡ファイルを使用する"));
    m_pRandomCheck = AddCheck("randomCheck", QStringLiteral("思考ルーチンに乱数を加える"));
    m_pKifCommentDispCheck = AddCheck("kifCommentDispCheck", QStringLiteral("棋譜のコメントに読み筋を入れる"));
    m_pExpectThinkCheck = AddCheck("expectThinkCheck", QStringLiteral("予測読みを行う"));
    m_pNyuugyokuCheck = AddCheck("nyuugyokuCheck", QStringLiteral("入玉宣言勝ちルール"));
    m_pEvenBoardCheck = AddCheck("evenBoardCheck", QStringLiteral("固定開始局面 (開発用)"));
    m_pBookSearchCheck = AddCheck("bookSearchCheck", QStringLiteral("複数の定跡候補の選択に読みを入れる"));
    // Hidden, yet still written and read through CheckMembers.
    m_pBookSearchCheck->hide();
    m_pSennichiteSelCheck = AddCheck("sennichiteSelCheck", QStringLiteral("千日手を選ぶ事がある"));

    auto* pLayout = new QVBoxLayout(pPanel);
    pLayout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* pCheck : {m_pUseBookCheck, m_pRandomCheck, m_pKifCommentDispCheck, m_pExpectThinkCheck,
                              m_pNyuugyokuCheck, m_pEvenBoardCheck, m_pBookSearchCheck, m_pSennichiteSelCheck})
        pLayout->addWidget(pCheck);
    pLayout->addStretch();
    return pPanel;
}

QGroupBox* CDlgNewGame::CreateTcpBox()
{
    m_pTcpBox = new QGroupBox(QStringLiteral("TCP/IP通信対局"), this);
    m_pTcpBox->setObjectName(QStringLiteral("tcpBox"));
    QGroupBox* pBox = m_pTcpBox;
    m_pTcpServerRadio = NamedRadio("tcpServerRadio", QStringLiteral("サーバーへ接続"), pBox);
    m_pTcpDirectRadio = NamedRadio("tcpDirectRadio", QStringLiteral("1対1接続"), pBox);
    m_pTcpModeGroup = new QButtonGroup(this);
    m_pTcpModeGroup->addButton(m_pTcpServerRadio);
    m_pTcpModeGroup->addButton(m_pTcpDirectRadio);

    m_pServerLabel[0] = NamedLabel("serverLabel", QStringLiteral("サーバー :"), pBox);
    m_pServerLabel[1] = NamedLabel("serverPortLabel", QStringLiteral("ポート :"), pBox);
    m_pTcpServerPortEdit = AddIntEdit("tcpServerPortEdit", 0, PORT_MAX);
    m_pClientLabel[0] = NamedLabel("clientLabel", QStringLiteral("クライアント :"), pBox);
    m_pClientLabel[1] = NamedLabel("clientIpLabel", QStringLiteral("接続先アドレス :"), pBox);
    m_pClientLabel[2] = NamedLabel("clientPortLabel", QStringLiteral("ポート :"), pBox);
    m_pClientLabel[3] = NamedLabel("userNameLabel", QStringLiteral("ユーザ名 :"), pBox);
    m_pClientLabel[4] = NamedLabel("passwordLabel", QStringLiteral("パスワード :"), pBox);
    m_pTcpClientIpEdit = NamedEdit("tcpClientIpEdit", pBox);
    m_pTcpClientPortEdit = AddIntEdit("tcpClientPortEdit", 0, PORT_MAX);
    m_pTcpUserNameEdit = NamedEdit("tcpUserNameEdit", pBox);
    m_pTcpPasswordEdit = NamedEdit("tcpPasswordEdit", pBox);
    m_pTcpPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pTcpKeepPasswdCheck = AddCheck("tcpKeepPasswdCheck", QStringLiteral("パスワードを保存"));

    m_pTcpExtModeCheck = AddCheck("tcpExtModeCheck", QStringLiteral("拡張モード"));
    m_pGameNameLabel = NamedLabel("gameNameLabel", QStringLiteral("Game name :"), pBox);
    m_pGameNameGivenRadio = NamedRadio("gameNameGivenRadio", QStringLiteral("指定:"), pBox);
    m_pTcpGameNameEdit = NamedEdit("tcpGameNameEdit", pBox);
    // See eventFilter: focusing this edit selects the given-name radio.
    m_pTcpGameNameEdit->installEventFilter(this);
    m_pGameNameListRadio = NamedRadio("gameNameListRadio", QStringLiteral("現在接続中のユーザ一覧から選択"), pBox);
    m_pGameNameGroup = new QButtonGroup(this);
    m_pGameNameGroup->addButton(m_pGameNameGivenRadio);
    m_pGameNameGroup->addButton(m_pGameNameListRadio);
    m_pTcpGameNameNoSpecifiCheck = AddCheck("tcpGameNameNoSpecifiCheck", QStringLiteral("手番を指定しない (＊指定)"));
    m_pTcpChangeSideCheck = AddCheck("tcpChangeSideCheck", QStringLiteral("連続対局時に手番を入れ替える"));
    m_pChangeSideNote = NamedLabel("changeSideNote", QStringLiteral("(相手が＊指定の場合のみ)"), pBox);

    auto* pGrid = new QGridLayout(pBox);
    pGrid->addWidget(m_pTcpServerRadio, 0, 0, 1, 2);
    pGrid->addWidget(m_pTcpDirectRadio, 0, 2, 1, 2);
    pGrid->addWidget(m_pServerLabel[0], 1, 0);
    pGrid->addWidget(m_pServerLabel[1], 1, 2);
    pGrid->addWidget(m_pTcpServerPortEdit, 1, 3);
    pGrid->addWidget(m_pClientLabel[0], 2, 0);
    pGrid->addWidget(m_pClientLabel[1], 3, 0);
    pGrid->addWidget(m_pTcpClientIpEdit, 3, 1);
    pGrid->addWidget(m_pClientLabel[2], 3, 2);
    pGrid->addWidget(m_pTcpClientPortEdit, 3, 3);
    pGrid->addWidget(m_pClientLabel[3], 4, 0);
    pGrid->addWidget(m_pTcpUserNameEdit, 4, 1);
    pGrid->addWidget(m_pClientLabel[4], 4, 2);
    pGrid->addWidget(m_pTcpPasswordEdit, 4, 3);
    pGrid->addWidget(m_pTcpKeepPasswdCheck, 5, 3);
    pGrid->addWidget(m_pTcpExtModeCheck, 6, 0);
    pGrid->addWidget(m_pGameNameLabel, 7, 0);
    pGrid->addWidget(m_pGameNameGivenRadio, 7, 1);
    pGrid->addWidget(m_pTcpGameNameEdit, 7, 2, 1, 2);
    pGrid->addWidget(m_pGameNameListRadio, 8, 1, 1, 3);
    pGrid->addWidget(m_pTcpGameNameNoSpecifiCheck, 9, 1, 1, 3);
    pGrid->addWidget(m_pTcpChangeSideCheck, 10, 1, 1, 2);
    pGrid->addWidget(m_pChangeSideNote, 10, 3);
    return pBox;
}

QCheckBox* CDlgNewGame::AddCheck(const char* pszObjectName, const QString& strCaption)
{
    auto* pCheck = new QCheckBox(strCaption, this);
    pCheck->setObjectName(QString::fromLatin1(pszObjectName));
    return pCheck;
}

QLineEdit* CDlgNewGame::AddIntEdit(const char* pszObjectName, int nMin, int nMax)
{
    QLineEdit* pEdit = NamedEdit(pszObjectName, this);
    // The validator belongs to the edit. It still allows an empty or partial text, which
    // ReadIntEdit rejects.
    pEdit->setValidator(new QIntValidator(nMin, nMax, pEdit));
    return pEdit;
}

// ---- Control handlers.

void CDlgNewGame::ConnectHandlers()
{
    for (QComboBox* pCombo : {m_pPlayerCombo[0], m_pPlayerCombo[1]})
        connect(pCombo, &QComboBox::currentIndexChanged, this, &CDlgNewGame::OnControlChanged);
    connect(m_pStartCombo, &QComboBox::currentIndexChanged, this, [this] {
        // Picking a handicap also selects the list radio, so that the choice takes effect.
        m_pStartListRadio->setChecked(true);
        OnControlChanged();
    });
    connect(m_pStartGroup, &QButtonGroup::buttonClicked, this, &CDlgNewGame::OnControlChanged);
    connect(m_pTcpModeGroup, &QButtonGroup::buttonClicked, this, [this] {
        m_nTcpMode = m_pTcpServerRadio->isChecked() ? 0 : 1;
        OnControlChanged();
    });
    // clicked fires only on user clicks, not on setChecked, so WriteControls does not trigger
    // these handlers.
    for (QCheckBox* pCheck : {m_pRenzokuCheck, m_pTcpExtModeCheck})
        connect(pCheck, &QCheckBox::clicked, this, &CDlgNewGame::OnControlChanged);
}

bool CDlgNewGame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Typing a game name chooses the given name over the list of users.
    if (pWatched == m_pTcpGameNameEdit && pEvent->type() == QEvent::FocusIn)
        m_pGameNameGivenRadio->setChecked(true);
    // The event continues on its way; focus is not consumed.
    return QDialog::eventFilter(pWatched, pEvent);
}

void CDlgNewGame::OnControlChanged()
{
    // Reads first, because UpdateControls works from the members (kinds, mode, start index).
    ReadControls();
    UpdateControls();
}

// ---- Showing: the lists filled afresh, the members written, the controls' states set.

void CDlgNewGame::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // A spontaneous show, such as a restore after minimizing, leaves the user's edits alone.
    if (pEvent->spontaneous())
        return;
    // Filling and writing are not the user's choices: the combos' handlers stay quiet meanwhile.
    const QSignalBlocker blockFirst(m_pPlayerCombo[0]);
    const QSignalBlocker blockSecond(m_pPlayerCombo[1]);
    const QSignalBlocker blockStart(m_pStartCombo);
    FillLists();
    WriteControls();
    UpdateControls();
}

void CDlgNewGame::FillLists()
{
    QStringList players;
    players << QStringLiteral("あなた");
    for (int nLevel = 1; nLevel <= ENGINE_LEVEL_NUM; nLevel++)
        players << QStringLiteral("Tavrine Lv%1").arg(nLevel);
    for (const CTimeSetting& setting : s_timeSetting)
        players << QString::fromUtf8(setting.m_pszCaption);
    for (int nPort = 1; nPort <= COM_PORT_NUM; nPort++)
        players << QStringLiteral("COM%1").arg(nPort);
    players << QStringLiteral("TCP/IP");
    if (m_bSikouDll)
        players << QStringLiteral("SIKOU.DLL");

    // The strategies the engine can be asked for: any, the two big groups, then the castle groups.
    QStringList forms;
    forms << QString::fromUtf8(ALL_FORMS);
    for (const char* pszName : g_szFormBigGroupName)
        forms << QString::fromUtf8(pszName);
    for (const char* pszName : g_szFormGroupName)
        forms << QString::fromUtf8(pszName);

    // Both sides get identical lists, cleared first so that showing twice does not duplicate
    // entries.
    for (int i = 0; i < 2; i++) {
        m_pPlayerCombo[i]->clear();
        m_pPlayerCombo[i]->addItems(players);
        m_pFormCombo[i]->clear();
        m_pFormCombo[i]->addItems(forms);
    }
    m_pStartCombo->clear();
    for (const char* pszName : s_szStartPosition)
        m_pStartCombo->addItem(QString::fromUtf8(pszName));
}

// ---- Members and controls.

std::array<std::pair<QCheckBox*, int*>, CDlgNewGame::CHECK_NUM> CDlgNewGame::CheckMembers()
{
    // Pairs each checkbox with its int member, so reading and writing loop over one table.
    // CHECK_NUM must equal the entry count, 13.
    return {{
        {m_pRenzokuCheck, &m_bRenzoku},
        {m_pUseBookCheck, &m_bUseBook},
        {m_pRandomCheck, &m_bRandom},
        {m_pKifCommentDispCheck, &m_bKifCommentDisp},
        {m_pExpectThinkCheck, &m_bExpectThink},
        {m_pEvenBoardCheck, &m_bEvenBoard},
        {m_pNyuugyokuCheck, &m_bNyuugyoku},
        {m_pBookSearchCheck, &m_bBookSearch},
        {m_pTcpExtModeCheck, &m_bTcpExtMode},
        {m_pTcpKeepPasswdCheck, &m_bTcpKeepPasswd},
        {m_pTcpGameNameNoSpecifiCheck, &m_bTcpGameNameNoSpecifi},
        {m_pTcpChangeSideCheck, &m_bTcpChangeSide},
        {m_pSennichiteSelCheck, &m_bSennichiteSel},
    }};
}

void CDlgNewGame::WriteControls()
{
    for (const auto& [pCheck, pbValue] : CheckMembers())
        pCheck->setChecked(*pbValue != 0);

    m_pRenzokuTotalEdit->setText(QString::number(m_nRenzokuTotal));
    m_pTcpClientIpEdit->setText(FromStd(m_strTcpClientIp));
    m_pTcpClientPortEdit->setText(QString::number(m_nTcpClientPort));
    m_pTcpServerPortEdit->setText(QString::number(m_nTcpServerPort));
    m_pTcpUserNameEdit->setText(FromStd(m_strTcpUserName));
    m_pTcpPasswordEdit->setText(FromStd(m_strTcpPassword));
    m_pTcpGameNameEdit->setText(FromStd(m_strTcpGameName));

    for (int i = 0; i < 2; i++) {
        m_pNameEdit[i]->setText(FromStd(m_strName[i]));
        const int nIndex = IndexFromPlayer(m_nPlayerKind[i], m_nLevel[i], m_nComPort[i]);
        // An index at or past the end of the list, such as SIKOU.DLL when that entry was not
        // added, shows as no selection.
        m_pPlayerCombo[i]->setCurrentIndex(nIndex < m_pPlayerCombo[i]->count() ? nIndex : -1);
        // An empty form is normalised in the member as well as in the combo.
        if (m_strForm[i].empty())
            m_strForm[i] = ALL_FORMS;
        // Text that is not found gives -1, no selection; ReadPlayers then keeps the stored form.
        m_pFormCombo[i]->setCurrentIndex(m_pFormCombo[i]->findText(FromStd(m_strForm[i]), Qt::MatchExactly));
    }
    // Each showing starts from the even game.
    m_pStartListRadio->setChecked(true);
    // The start position is not remembered between showings.
    m_pStartCombo->setCurrentIndex(0);
    (m_nTcpMode == 0 ? m_pTcpServerRadio : m_pTcpDirectRadio)->setChecked(true);
    (m_nTcpGameNameMode == 0 ? m_pGameNameGivenRadio : m_pGameNameListRadio)->setChecked(true);
}

QString CDlgNewGame::ReadControls()
{
    for (const auto& [pCheck, pbValue] : CheckMembers())
        *pbValue = pCheck->isChecked() ? 1 : 0;

    // Every edit is read; a valid value is stored, and an invalid one leaves its member unchanged.
    // The first error message is the one returned.
    QString strBad = ReadIntEdit(m_pRenzokuTotalEdit, 0, RENZOKU_TOTAL_MAX, &m_nRenzokuTotal);
    for (const auto& [pEdit, pnValue] : {std::pair{m_pTcpClientPortEdit, &m_nTcpClientPort},
                                         std::pair{m_pTcpServerPortEdit, &m_nTcpServerPort}}) {
        const QString strPort = ReadIntEdit(pEdit, 0, PORT_MAX, pnValue);
        if (strBad.isEmpty())
            strBad = strPort;
    }
    m_strTcpClientIp = ToStd(m_pTcpClientIpEdit->text());
    m_strTcpUserName = ToStd(m_pTcpUserNameEdit->text());
    m_strTcpPassword = ToStd(m_pTcpPasswordEdit->text());
    m_strTcpGameName = ToStd(m_pTcpGameNameEdit->text());
    for (int i = 0; i < 2; i++)
        m_strName[i] = ToStd(m_pNameEdit[i]->text());

    // The mode must be read before ReadPlayers, which uses it.
    m_nTcpMode = m_pTcpServerRadio->isChecked() ? 0 : 1;
    ReadPlayers();
    // -1 means the game starts from the current board.
    m_nStartIdx = m_pStartListRadio->isChecked() ? m_pStartCombo->currentIndex() : -1;
    m_nTcpGameNameMode = m_pGameNameGivenRadio->isChecked() ? 0 : 1;
    // In one-to-one mode the member is forced off while the checkbox may stay ticked.
    if (m_nTcpMode == 1)
        m_bTcpExtMode = 0;
    return strBad;
}

QString CDlgNewGame::ReadIntEdit(QLineEdit* pEdit, int nMin, int nMax, int* pValue) const
{
    bool bOk = false;
    // Parsed as 64-bit after trimming: " 8080 " gives 8080, "99999999999" fails the range check
    // instead of overflowing, and "" fails parsing.
    const qlonglong nValue = pEdit->text().trimmed().toLongLong(&bOk);
    if (bOk && nValue >= nMin && nValue <= nMax) {
        *pValue = static_cast<int>(nValue);
        return {};
    }
    // For example "0 から 65535 までの整数を入力してください。" for a port.
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(nMin).arg(nMax);
}

void CDlgNewGame::ReadPlayers()
{
    for (int i = 0; i < 2; i++) {
        const CNewGamePlayer player = PlayerFromIndex(m_pPlayerCombo[i]->currentIndex());
        m_nPlayerKind[i] = player.m_nKind;
        m_nLevel[i] = player.m_nLevel;
        // Only a serial-port player has a port; the others leave the last one chosen as it was.
        if (player.m_nKind == PLAYER_COM)
            m_nComPort[i] = player.m_nComPort;
        // The first player either connects or listens; the second player always connects.
        if (m_nPlayerKind[i] == PLAYER_TCP)
            m_nPlayerKind[i] = i == 0 && m_nTcpMode == 1 ? PLAYER_TCP_SERVER : PLAYER_TCP_CLIENT;
        // A non-engine player gets the all-forms value; an engine with no form selected keeps its
        // stored form.
        if (m_nPlayerKind[i] != PLAYER_ENGINE)
            m_strForm[i] = ALL_FORMS;
        else if (m_pFormCombo[i]->currentIndex() >= 0)
            m_strForm[i] = ToStd(m_pFormCombo[i]->currentText());
    }
}

void CDlgNewGame::UpdateControls()
{
    const int* pKind = m_nPlayerKind;
    // True when the test holds for either player.
    auto either = [pKind](auto fnTest) { return fnTest(pKind[0]) || fnTest(pKind[1]); };
    // A series is allowed with a serial or network player, or between two engines.
    const bool bRenzokuOK = either([](int k) { return k == PLAYER_COM || IsNetworkKind(k); }) ||
                            (pKind[0] == PLAYER_ENGINE && pKind[1] == PLAYER_ENGINE);
    const bool bAnyServer = either([](int k) { return k == PLAYER_TCP_SERVER; });
    // A server kind with mode 0, as the document may supply, counts as a client connection
    // instead.
    const bool bServer = bAnyServer && m_nTcpMode == 1;
    const bool bClient = (bAnyServer && m_nTcpMode == 0) || either([](int k) { return k == PLAYER_TCP_CLIENT; });
    const bool bNetwork = bServer || bClient;
    // The extended game-name options apply only to server connections with the extended box
    // ticked.
    const bool bExtended = bNetwork && m_nTcpMode == 0 && m_bTcpExtMode;
    const bool bRenzokuOn = bRenzokuOK && m_pRenzokuCheck->isChecked();

    for (int i = 0; i < 2; i++)
        m_pFormCombo[i]->setEnabled(pKind[i] == PLAYER_ENGINE);
    m_pRenzokuCheck->setEnabled(bRenzokuOK);
    m_pRenzokuTotalEdit->setEnabled(bRenzokuOn);
    m_pRenzokuLabel->setEnabled(bRenzokuOn);
    m_pEvenBoardCheck->setVisible(m_bDebug != 0);
    // Visible only in debug mode, and enabled only for a series played as the one-to-one server.
    m_pEvenBoardCheck->setEnabled(bServer && m_pRenzokuCheck->isChecked());

    EnableAll({m_pServerLabel[0], m_pServerLabel[1], m_pTcpServerPortEdit}, bServer);
    EnableAll({m_pClientLabel[0], m_pClientLabel[1], m_pClientLabel[2], m_pClientLabel[3], m_pTcpClientIpEdit,
               m_pTcpClientPortEdit, m_pTcpUserNameEdit, m_pTcpKeepPasswdCheck},
              bClient);
    // The one-to-one server asks its client for the password, so the server has one too.
    EnableAll({m_pClientLabel[4], m_pTcpPasswordEdit}, bClient || bServer);
    // A disabled box disables everything in it; inside, each control follows its own condition.
    EnableAll({m_pTcpBox, m_pTcpServerRadio, m_pTcpDirectRadio}, bNetwork);
    m_pTcpExtModeCheck->setEnabled(bNetwork && m_nTcpMode == 0);
    EnableAll({m_pGameNameLabel, m_pGameNameGivenRadio, m_pGameNameListRadio, m_pTcpGameNameEdit,
               m_pTcpGameNameNoSpecifiCheck, m_pTcpChangeSideCheck, m_pChangeSideNote},
              bExtended);

    // Index 0 keeps 先手 and 後手; any handicap renames the two players 下手 and 上手.
    const bool bHandicap = m_nStartIdx >= 1;
    m_pPlayerBox[0]->setTitle(bHandicap ? QStringLiteral("下手") : QStringLiteral("先手"));
    m_pPlayerBox[1]->setTitle(bHandicap ? QStringLiteral("上手") : QStringLiteral("後手"));
}

// ---- OK: the checks in order; a refusal keeps the dialog open.

void CDlgNewGame::OnOK()
{
    // A number error is shown at once, yet the player and server checks below still run and may
    // each show their own box before the return.
    const QString strBadNumber = ReadControls();
    if (!strBadNumber.isEmpty())
        ShowMessage(strBadNumber);
    // Short-circuits in this order: players, then server fields, then the number error.
    if (!CheckPlayers() || !CheckServerFields() || !strBadNumber.isEmpty())
        return;
    TellWhenPasswordCannotBeKept();
    accept();
}

// "パスワードを保存" with no secret store to keep it in: the person learns it now, not at the next login.
void CDlgNewGame::TellWhenPasswordCannotBeKept()
{
    // Acts only when saving was asked for and the box was enabled, that is, for a client
    // connection.
    if (!m_bTcpKeepPasswd || !m_pTcpKeepPasswdCheck->isEnabled())
        return;
    std::string strError;
    // Only the error string matters here; the result of the lookup is discarded.
    GetSecretStore().Lookup(SSecretAccount{m_strTcpClientIp, m_strTcpUserName}, &strError);
    if (strError.empty())
        return;
    ShowMessage(QStringLiteral("パスワード保存サービスが利用できないため、パスワードは保存されません。\n") +
                QString::fromStdString(strError));
}

bool CDlgNewGame::CheckPlayers()
{
    // Refused: both players on the same serial port, or a network first player against a client
    // second player.
    const bool bSamePort =
        m_nPlayerKind[0] == PLAYER_COM && m_nPlayerKind[1] == PLAYER_COM && m_nComPort[0] == m_nComPort[1];
    const bool bBothNetwork = IsNetworkKind(m_nPlayerKind[0]) && m_nPlayerKind[1] == PLAYER_TCP_CLIENT;
    if (!bSamePort && !bBothNetwork)
        return true;
    ShowMessage(QStringLiteral("通信で同じものは選べません"));
    return false;
}

bool CDlgNewGame::CheckServerFields()
{
    // The one-to-one server would refuse every client without a password: it needs one.
    const bool bServer = m_nTcpMode == 1 && IsNetworkKind(m_nPlayerKind[0]) && !IsNetworkKind(m_nPlayerKind[1]);
    if (bServer && m_strTcpPassword.empty()) {
        ShowMessage(QStringLiteral("パスワードを入力してください（サーバとして対局するにはパスワードが必要です）"));
        return false;
    }
    // Login fields are checked only for a server connection (mode 0) that has a network player.
    if (!(IsNetworkKind(m_nPlayerKind[0]) || IsNetworkKind(m_nPlayerKind[1])) || m_nTcpMode != 0)
        return true;
    const char* pszRefusal = MissingLoginField(m_strTcpClientIp, m_strTcpUserName, m_strTcpPassword);
    if (pszRefusal)
        ShowMessage(QString::fromUtf8(pszRefusal));
    // A null refusal means all fields are present.
    return pszRefusal == nullptr;
}

void CDlgNewGame::ShowMessage(const QString& strText)
{
    // Modal: blocks until OK is pressed.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tavrine"), strText, QMessageBox::Ok, this);
    box.exec();
}
