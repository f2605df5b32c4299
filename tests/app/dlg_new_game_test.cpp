// The new-game dialog: its lists, what it shows of a document, the states of its controls, its refusals,
// and what OK hands back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../platform/temp_dir.h"
#include "app/dlg_new_game.h"
#include "platform/secret_store.h"
#include "records/tavrine_doc.h"
#include "search/search.h"
#include "shared/setting.h"
#include "widget_find.h"

namespace {

// The dialog with its message boxes caught instead of shown.
class CTestDlgNewGame : public CDlgNewGame {
public:
    // Messages in the order ShowMessage was called; tests compare the whole vector, so both count
    // and order count.
    std::vector<std::string> m_messages;

protected:
    // Collecting the text instead of opening a box keeps OK from waiting on a modal message;
    // toStdString gives UTF-8, matching the literals compared against.
    void ShowMessage(const QString& strText) override { m_messages.push_back(strText.toStdString()); }
};

// List indexes of the player lists used below.
constexpr int HUMAN = 0;
// Index 5 is the engine at level 5: the round-trip table maps indexes 1 to 40 straight to levels 1
// to 40.
constexpr int LV5 = 5;
// COM entries start at 46: the round-trip table maps 46 to port 1 and 48 to port 3.
constexpr int COM1 = 46;
constexpr int COM2 = 47;
// Taken from the dialog's own constant; the round-trip table puts it at 49.
constexpr int TCP = CDlgNewGame::PLAYER_INDEX_TCP;

// Find looks a child up by object name; these wrappers only fix the widget type.
QComboBox* Combo(const QWidget& dlg, const char* pszName) { return Find<QComboBox>(dlg, pszName); }
QLineEdit* Edit(const QWidget& dlg, const char* pszName) { return Find<QLineEdit>(dlg, pszName); }
QAbstractButton* Button(const QWidget& dlg, const char* pszName) { return Find<QAbstractButton>(dlg, pszName); }

// Entry texts in list order, as UTF-8, so whole lists can be compared to literal vectors.
std::vector<std::string> Items(const QComboBox* pCombo)
{
    std::vector<std::string> items;
    for (int i = 0; i < pCombo->count(); i++)
        items.push_back(pCombo->itemText(i).toStdString());
    return items;
}

// A dialog as the new-game command opens it: a person against the engine, network fields filled.
class CDialogRun {
public:
    // The second player is the engine at level 5, so the second list opens on LV5; "s3cret-word"
    // is also the marker the password test searches every widget for.
    CDialogRun()
    {
        m_dlg.m_nPlayerKind[0] = PLAYER_HUMAN;
        m_dlg.m_nPlayerKind[1] = PLAYER_ENGINE;
        m_dlg.m_nLevel[1] = 5;
        m_dlg.m_strTcpUserName = "taro";
        m_dlg.m_strTcpPassword = "s3cret-word";
    }
    // Hides a dialog still shown, such as one whose OK was refused, before it is destroyed.
    ~CDialogRun() { m_dlg.hide(); }

    void Show() { m_dlg.show(); }
    // Chooses list entries as the user does; the selection handlers run.
    void Choose(const char* pszCombo, int nIndex) { Combo(m_dlg, pszCombo)->setCurrentIndex(nIndex); }
    // click() runs the OK handler synchronously, so any refusal is already in m_messages when this
    // returns.
    void ClickOk() { Button(m_dlg, "okButton")->click(); }
    // Both must hold: a refused OK leaves the dialog visible.
    bool Accepted() const { return !m_dlg.isVisible() && m_dlg.result() == QDialog::Accepted; }

    CTestDlgNewGame m_dlg;
};

}  // namespace

TEST(DlgNewGamePlayers, ListIndexesAndPlayersConvertBothWays)
{
    struct Row {
        int m_nIndex;
        int m_nKind, m_nLevel, m_nComPort;
    };
    // Index -> player, and the player back to the same index.
    const Row kRoundTrip[] = {
        {0, PLAYER_HUMAN, 0, 0},
        {1, PLAYER_ENGINE, 1, 0},
        {40, PLAYER_ENGINE, 40, 0},
        {41, PLAYER_ENGINE, LEVEL_15MIN, 0},
        {42, PLAYER_ENGINE, LEVEL_15MIN_10SEC, 0},
        {43, PLAYER_ENGINE, LEVEL_25MIN, 0},
        {44, PLAYER_ENGINE, LEVEL_2HOUR, 0},
        {45, PLAYER_ENGINE, LEVEL_30SEC, 0},
        {46, PLAYER_COM, 0, 1},
        {48, PLAYER_COM, 0, 3},
        {49, PLAYER_TCP, 0, 0},
        {50, PLAYER_SIKOU_DLL, 0, 0},
    };
    // Each row converts index to player and the player back, so both directions must agree entry
    // by entry.
    for (const Row& row : kRoundTrip) {
        const CNewGamePlayer player = CDlgNewGame::PlayerFromIndex(row.m_nIndex);
        EXPECT_EQ(player.m_nKind, row.m_nKind) << row.m_nIndex;
        EXPECT_EQ(player.m_nLevel, row.m_nLevel) << row.m_nIndex;
        EXPECT_EQ(player.m_nComPort, row.m_nComPort) << row.m_nIndex;
        EXPECT_EQ(CDlgNewGame::IndexFromPlayer(row.m_nKind, row.m_nLevel, row.m_nComPort), row.m_nIndex);
    }
    // Players that have no entry of their own.
    const Row kOneWay[] = {
        {0, PLAYER_ENGINE, LEVEL_SECONDS, 0},
        {0, PLAYER_ENGINE, LEVEL_BASE, 0},
        {0, PLAYER_ENGINE, 0, 0},
        {49, PLAYER_TCP_SERVER, 0, 0},
        {49, PLAYER_TCP_CLIENT, 0, 0},
        {0, 9, 0, 0},
        {0, -1, 0, 0},
    };
    // Engine levels with no entry fall back to index 0, the person; both network kinds share 49;
    // kinds 9 and -1 also give 0.
    for (const Row& row : kOneWay)
        EXPECT_EQ(CDlgNewGame::IndexFromPlayer(row.m_nKind, row.m_nLevel, row.m_nComPort), row.m_nIndex)
            << row.m_nKind << "/" << row.m_nLevel;
    // Outside the list: the person, never an index read past the table.
    for (int nIndex : {-1, 51, 1000})
        EXPECT_EQ(CDlgNewGame::PlayerFromIndex(nIndex).m_nKind, PLAYER_HUMAN) << nIndex;
}

// Without the thinking library there are 50 entries: 1 person, 40 levels, 5 timed settings, 3 COM
// ports and TCP/IP.
TEST(DlgNewGame, ListsHoldThePlayersStrategiesAndStartPositions)
{
    CDialogRun t;
    const CTestDlgNewGame& dlg = t.m_dlg;
    t.Show();
    const std::vector<std::string> players = Items(Combo(dlg, "playerCombo0"));
    ASSERT_EQ(players.size(), 50u) << "no thinking library: the list ends at TCP/IP";
    EXPECT_EQ(players[0], "あなた");
    EXPECT_EQ(players[1], "Tavrine Lv1");
    EXPECT_EQ(players[40], "Tavrine Lv40");
    // Entries from 41 on are the timed settings, the COM ports and TCP/IP, compared as one tail.
    EXPECT_EQ(std::vector<std::string>(players.begin() + 41, players.end()),
              (std::vector<std::string>{"Tavrine 15分切れ負け", "Tavrine 15分持ち+10秒", "Tavrine 25分切れ負け",
                                        "Tavrine 2時間切れ負け", "Tavrine 30秒持ち", "COM1", "COM2", "COM3",
                                        "TCP/IP"}));
    // Both sides offer exactly the same players.
    EXPECT_EQ(Items(Combo(dlg, "playerCombo1")), players);
    const std::vector<std::string> forms{"全戦型", "居飛車", "振り飛車", "矢倉", "美濃囲い",
                                         "穴熊",   "船囲い", "居飛車穴熊", "左美濃"};
    EXPECT_EQ(Items(Combo(dlg, "formCombo0")), forms);
    EXPECT_EQ(Items(Combo(dlg, "formCombo1")), forms);
    EXPECT_EQ(Items(Combo(dlg, "startCombo")),
              (std::vector<std::string>{"平手", "香落ち", "右香落ち", "角落ち", "飛車落ち", "飛香落ち", "二枚落ち",
                                        "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち"}));
    EXPECT_EQ(dlg.windowTitle().toStdString(), "新規対局");
    EXPECT_EQ(Button(dlg, "okButton")->text().toStdString(), "対局開始");
    EXPECT_EQ(Button(dlg, "cancelButton")->text().toStdString(), "キャンセル");
}

TEST(DlgNewGame, ThinkingLibraryIsOfferedOnlyWhenLoaded)
{
    struct Row {
        int m_bSikouDll;
        int m_nCount;
        int m_nKindAfterOk;  // of a second player that was the library
    };
    // Loaded, the library is entry 50 and the lists hold 51; unloaded, a second player that was
    // the library has no entry and OK hands it back as the person.
    const Row kRows[] = {{1, 51, PLAYER_SIKOU_DLL}, {0, 50, PLAYER_HUMAN}};
    for (const Row& row : kRows) {
        CTestDlgNewGame dlg;
        dlg.m_nPlayerKind[1] = PLAYER_SIKOU_DLL;
        dlg.m_bSikouDll = row.m_bSikouDll;
        dlg.show();
        for (const char* pszCombo : {"playerCombo0", "playerCombo1"}) {
            const QComboBox* pCombo = Combo(dlg, pszCombo);
            ASSERT_EQ(pCombo->count(), row.m_nCount) << row.m_bSikouDll;
            // findText returns -1 when absent, so a non-negative result means the entry is listed.
            EXPECT_EQ(pCombo->findText(QStringLiteral("SIKOU.DLL")) >= 0, row.m_bSikouDll != 0);
        }
        Button(dlg, "okButton")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nPlayerKind[1], row.m_nKindAfterOk) << row.m_bSikouDll;
    }
}

TEST(DlgNewGame, ShowsTheDocumentsConditions)
{
    CDialogRun t;
    CTestDlgNewGame& dlg = t.m_dlg;
    CTavrineDoc doc;
    doc.m_nPlayerKind[0] = PLAYER_ENGINE;
    doc.m_nLevel[0] = LEVEL_15MIN_10SEC;
    doc.m_strForm[0] = "矢倉";
    doc.m_nPlayerKind[1] = PLAYER_COM;
    doc.m_nComPort[1] = 2;
    doc.m_strName[0] = "先手さん";
    doc.m_strName[1] = "後手さん";
    doc.m_bUseBook = 0;
    doc.m_bRandom = doc.m_bExpectThink = doc.m_bNyuugyoku = doc.m_bSennichiteSel = doc.m_bKifCommentDisp = 1;
    doc.m_bRenzoku = 1;
    doc.m_nRenzokuTotal = 10;
    doc.m_nTcpMode = 1;
    doc.m_strTcpClientIp = "192.0.2.7";
    doc.m_nTcpClientPort = 4081;
    doc.m_nTcpServerPort = 4082;
    doc.m_strTcpUserName = "hanako";
    doc.m_strTcpPassword = "pw";
    doc.m_bTcpKeepPasswd = 1;
    doc.m_nTcpGameNameMode = 1;
    doc.m_strTcpGameName = "gameA";
    doc.m_bTcpGameNameNoSpecifi = 1;
    // LoadFromDoc only copies the document into the dialog's members; the controls take these
    // values when the dialog is shown.
    dlg.LoadFromDoc(doc);
    // Set after loading, to check that showing resets it to the even game whatever it held.
    dlg.m_nStartIdx = 3;  // the dialog's own, left by the document
    t.Show();

    // LEVEL_15MIN_10SEC is index 42, and port 2 shows as "COM2".
    EXPECT_EQ(Combo(dlg, "playerCombo0")->currentText().toStdString(), "Tavrine 15分持ち+10秒");
    EXPECT_EQ(Combo(dlg, "playerCombo1")->currentText().toStdString(), "COM2");
    EXPECT_EQ(Combo(dlg, "formCombo0")->currentText().toStdString(), "矢倉");
    EXPECT_EQ(Edit(dlg, "nameEdit0")->text().toStdString(), "先手さん");
    EXPECT_EQ(Edit(dlg, "nameEdit1")->text().toStdString(), "後手さん");
    EXPECT_EQ(Edit(dlg, "renzokuTotalEdit")->text().toStdString(), "10");
    EXPECT_EQ(Edit(dlg, "tcpClientIpEdit")->text().toStdString(), "192.0.2.7");
    EXPECT_EQ(Edit(dlg, "tcpClientPortEdit")->text().toStdString(), "4081");
    EXPECT_EQ(Edit(dlg, "tcpServerPortEdit")->text().toStdString(), "4082");
    EXPECT_EQ(Edit(dlg, "tcpUserNameEdit")->text().toStdString(), "hanako");
    EXPECT_EQ(Edit(dlg, "tcpGameNameEdit")->text().toStdString(), "gameA");
    // m_nTcpMode 1 checks the one-to-one radio and m_nTcpGameNameMode 1 checks the list radio;
    // every other check follows its document flag.
    const std::pair<const char*, bool> kButtons[] = {
        {"useBookCheck", false},        {"randomCheck", true},         {"expectThinkCheck", true},
        {"nyuugyokuCheck", true},       {"sennichiteSelCheck", true},  {"kifCommentDispCheck", true},
        {"renzokuCheck", true},         {"tcpKeepPasswdCheck", true},  {"tcpGameNameNoSpecifiCheck", true},
        {"tcpChangeSideCheck", false},  {"tcpExtModeCheck", false},    {"evenBoardCheck", false},
        {"tcpServerRadio", false},      {"tcpDirectRadio", true},      {"gameNameGivenRadio", false},
        {"gameNameListRadio", true},    {"startListRadio", true},      {"startBoardRadio", false},
    };
    for (const auto& [pszName, bChecked] : kButtons)
        EXPECT_EQ(Button(dlg, pszName)->isChecked(), bChecked) << pszName;
    EXPECT_EQ(Combo(dlg, "startCombo")->currentText().toStdString(), "平手") << "each showing starts even";
    EXPECT_EQ(Find<QGroupBox>(dlg, "playerBox0")->title().toStdString(), "下手");

    // OK without a change hands the same conditions back.
    t.ClickOk();
    // On failure the first refusal message is printed, as it says why OK was refused.
    ASSERT_TRUE(t.Accepted()) << (dlg.m_messages.empty() ? "" : dlg.m_messages[0]);
    CTavrineDoc back;
    // StoreToDoc writes into a fresh document, so every compared field comes from the dialog and
    // none is left over from the source.
    dlg.StoreToDoc(back);
    EXPECT_EQ(back.m_nPlayerKind[0], PLAYER_ENGINE);
    EXPECT_EQ(back.m_nLevel[0], LEVEL_15MIN_10SEC);
    EXPECT_EQ(back.m_strForm[0], "矢倉");
    EXPECT_EQ(back.m_nPlayerKind[1], PLAYER_COM);
    EXPECT_EQ(back.m_nComPort[1], 2);
    // The document left the second strategy empty, and an empty strategy comes back as "全戦型", the
    // any-strategy entry.
    EXPECT_EQ(back.m_strForm[1], "全戦型");
    EXPECT_EQ(back.m_strTcpPassword, "pw");
    EXPECT_EQ(back.m_nRenzokuTotal, 10);
    EXPECT_EQ(back.m_nTcpGameNameMode, 1);
    EXPECT_EQ(dlg.m_nStartIdx, 0);
}

TEST(DlgNewGame, MembersWithoutAnEntryShowAsTheListsAllow)
{
    struct Row {
        int m_nLevel;
        const char* m_pszForm;
        const char* m_pszPlayerShown;
        int m_nFormIndex;
    };
    // Levels without an entry show the person, as IndexFromPlayer maps them; an unlisted strategy
    // leaves the strategy list at -1, nothing chosen.
    const Row kRows[] = {
        {LEVEL_15MIN_10SEC, "", "Tavrine 15分持ち+10秒", 0},  // an empty strategy is any strategy
        {LEVEL_SECONDS, "穴熊", "あなた", 5},
        {LEVEL_BASE, "PRE矢倉", "あなた", -1},  // not in the list: nothing chosen
    };
    for (const Row& row : kRows) {
        CTestDlgNewGame dlg;
        dlg.m_nPlayerKind[1] = PLAYER_ENGINE;
        dlg.m_nLevel[1] = row.m_nLevel;
        dlg.m_strForm[1] = row.m_pszForm;
        dlg.show();
        EXPECT_EQ(Combo(dlg, "playerCombo1")->currentText().toStdString(), row.m_pszPlayerShown) << row.m_nLevel;
        EXPECT_EQ(Combo(dlg, "formCombo1")->currentIndex(), row.m_nFormIndex) << row.m_nLevel;
    }
}

TEST(DlgNewGame, ControlsFollowThePlayersAndTheNetworkMode)
{
    struct Row {
        const char* m_pszCase;
        int m_nFirst, m_nSecond;
        bool m_bDirect;  // "1対1接続"
        bool m_bExtMode;
        // Enabled: series check, series count, strategies 0 and 1, server port, client address, password,
        // keep-password check, extended-mode check, game name, network box.
        const char* m_pszEnabled;
    };
    // One character per control in kControls order. "person v engine" enables only formCombo1, the
    // engine's strategy; a connecting TCP first player enables the client address, password,
    // keep-password and extended-mode checks; the game name needs extended mode as well.
    const Row kRows[] = {
        {"person v engine", HUMAN, LV5, false, false, "00010000000"},
        {"engine v engine", LV5, LV5, false, false, "11110000000"},
        {"person v COM1", HUMAN, COM1, false, false, "11000000000"},
        {"listening first player", TCP, HUMAN, true, false, "11001010001"},
        {"connecting first player", TCP, HUMAN, false, false, "11000111101"},
        {"connecting, extended", TCP, LV5, false, true, "11010111111"},
        {"second player in one-to-one mode", HUMAN, TCP, true, true, "11000111001"},
    };
    const char* const kControls[] = {"renzokuCheck",      "renzokuTotalEdit", "formCombo0",      "formCombo1",
                                     "tcpServerPortEdit", "tcpClientIpEdit",  "tcpPasswordEdit", "tcpKeepPasswdCheck",
                                     "tcpExtModeCheck",   "tcpGameNameEdit",  "tcpBox"};
    for (const Row& row : kRows) {
        CTestDlgNewGame dlg;
        dlg.m_bRenzoku = 1;
        // Set before show so the check is already ticked when the controls' states are first
        // worked out.
        dlg.m_bTcpExtMode = row.m_bExtMode;
        dlg.show();
        Combo(dlg, "playerCombo0")->setCurrentIndex(row.m_nFirst);
        Combo(dlg, "playerCombo1")->setCurrentIndex(row.m_nSecond);
        // The radio is clicked after both players are chosen, so the enabling reflects the final
        // pair.
        Button(dlg, row.m_bDirect ? "tcpDirectRadio" : "tcpServerRadio")->click();
        std::string enabled;
        for (const char* pszName : kControls)
            enabled += Find<QWidget>(dlg, pszName)->isEnabled() ? '1' : '0';
        EXPECT_EQ(enabled, row.m_pszEnabled) << row.m_pszCase;
    }
}

TEST(DlgNewGame, StartListCheckIsForDevelopmentOnly)
{
    CTempDir dir;
    for (const char* pszDebug : {"YES", "NO"}) {
        // Write returns the file's path, which CSetting reads DEBUG from.
        CSetting setting(dir.Write("Tavrine.ini", std::string("[SETTING]\nDEBUG=") + pszDebug + "\n"));
        g_pSetting = &setting;
        CTestDlgNewGame dlg;
        // The global points at the local setting only while the dialog is constructed, so it is
        // never left pointing at a setting that has gone out of scope; the check's visibility is
        // decided in that constructor.
        g_pSetting = nullptr;
        // A listening first player in a series is the case this test expects the check to be
        // enabled for.
        dlg.m_nPlayerKind[0] = PLAYER_TCP_SERVER;
        dlg.m_nTcpMode = 1;
        dlg.m_bRenzoku = 1;
        dlg.show();
        const QWidget* pCheck = Find<QWidget>(dlg, "evenBoardCheck");
        EXPECT_EQ(pCheck->isVisible(), std::string(pszDebug) == "YES") << pszDebug;
        EXPECT_TRUE(pCheck->isEnabled()) << "a listening first player in a series";
    }
}

TEST(DlgNewGame, StartPositionNamesThePlayerBoxes)
{
    struct Row {
        const char* m_pszCase;
        std::function<void(CTestDlgNewGame&)> m_fnChoose;
        int m_nStartIdx;
        const char* m_pszFirstBox;
        const char* m_pszSecondBox;
    };
    // The last choice wins: a handicap sets its list index and titles the boxes "下手"/"上手"; the
    // board sets -1 and "先手"/"後手".
    const Row kRows[] = {
        {"a handicap", [](CTestDlgNewGame& d) { Combo(d, "startCombo")->setCurrentIndex(3); }, 3, "下手", "上手"},
        {"the board", [](CTestDlgNewGame& d) { Button(d, "startBoardRadio")->click(); }, -1, "先手", "後手"},
        {"board, then a handicap",
         [](CTestDlgNewGame& d) {
             Button(d, "startBoardRadio")->click();
             Combo(d, "startCombo")->setCurrentIndex(10);
         },
         10, "下手", "上手"},
        {"a handicap, then the board",
         [](CTestDlgNewGame& d) {
             Combo(d, "startCombo")->setCurrentIndex(1);
             Button(d, "startBoardRadio")->click();
         },
         -1, "先手", "後手"},
    };
    for (const Row& row : kRows) {
        CTestDlgNewGame dlg;
        dlg.show();
        row.m_fnChoose(dlg);
        EXPECT_EQ(dlg.m_nStartIdx, row.m_nStartIdx) << row.m_pszCase;
        EXPECT_EQ(Find<QGroupBox>(dlg, "playerBox0")->title().toStdString(), row.m_pszFirstBox) << row.m_pszCase;
        EXPECT_EQ(Find<QGroupBox>(dlg, "playerBox1")->title().toStdString(), row.m_pszSecondBox) << row.m_pszCase;
        // Shown again, the dialog starts from the even game.
        dlg.hide();
        dlg.show();
        EXPECT_TRUE(Button(dlg, "startListRadio")->isChecked()) << row.m_pszCase;
        EXPECT_EQ(Combo(dlg, "startCombo")->currentIndex(), 0) << row.m_pszCase;
    }
}

TEST(DlgNewGame, ImpossibleConditionsAreRefusedAndTheDialogStaysOpen)
{
    using Setup = std::function<void(CDialogRun&)>;
    struct Row {
        const char* m_pszCase;
        Setup m_fnSetup;
        std::vector<std::string> m_messages;  // empty: accepted
    };
    const std::string kSame = "通信で同じものは選べません";
    const std::string kRange = "0 から 999999999 までの整数を入力してください。";
    // Returns a setup that picks both players and then the network radio, so the radio handler
    // sees the final pair.
    auto players = [](int nFirst, int nSecond, bool bDirect = false) {
        return [=](CDialogRun& t) {
            t.Choose("playerCombo0", nFirst);
            t.Choose("playerCombo1", nSecond);
            Button(t.m_dlg, bDirect ? "tcpDirectRadio" : "tcpServerRadio")->click();
        };
    };
    // A connecting TCP first player with one client field then overwritten.
    auto clientField = [players](const char* pszEdit, const char* pszText) {
        return [=](CDialogRun& t) {
            players(TCP, HUMAN)(t);
            Edit(t.m_dlg, pszEdit)->setText(QString::fromUtf8(pszText));
        };
    };
    const Row kRows[] = {
        {"TCP/IP for both", players(TCP, TCP), {kSame}},
        {"TCP/IP for both, one-to-one", players(TCP, TCP, true), {kSame}},
        {"COM1 for both", players(COM1, COM1), {kSame}},
        {"COM1 against COM2", players(COM1, COM2), {}},
        {"no address",
         [&](CDialogRun& t) {
             // User name, password and address are all cleared, yet only the address message is
             // expected: after the first missing client field no further one is reported.
             clientField("tcpUserNameEdit", "")(t);
             Edit(t.m_dlg, "tcpPasswordEdit")->clear();
             Edit(t.m_dlg, "tcpClientIpEdit")->clear();
         },
         {"接続先を入力してください"}},
        {"no user name", clientField("tcpUserNameEdit", ""), {"ユーザ名を入力してください"}},
        {"no password", clientField("tcpPasswordEdit", ""), {"パスワードを入力してください"}},
        {"second player connecting, no password",
         [&](CDialogRun& t) {
             players(HUMAN, TCP)(t);
             Edit(t.m_dlg, "tcpPasswordEdit")->clear();
         },
         {"パスワードを入力してください"}},
        {"one-to-one needs no address or name",
         [&](CDialogRun& t) {
             players(TCP, HUMAN, true)(t);
             for (const char* pszEdit : {"tcpClientIpEdit", "tcpUserNameEdit"})
                 Edit(t.m_dlg, pszEdit)->clear();
             // A password is given because the one-to-one server refuses to start without one.
             Edit(t.m_dlg, "tcpPasswordEdit")->setText("pw");
         },
         {}},
        {"the one-to-one server needs a password",
         [&](CDialogRun& t) {
             players(TCP, HUMAN, true)(t);
             Edit(t.m_dlg, "tcpPasswordEdit")->clear();
         },
         {"パスワードを入力してください（サーバとして対局するにはパスワードが必要です）"}},
        {"no series count", [](CDialogRun& t) { Edit(t.m_dlg, "renzokuTotalEdit")->clear(); }, {kRange}},
        {"series count too big", [](CDialogRun& t) { Edit(t.m_dlg, "renzokuTotalEdit")->setText("1000000000"); },
         {kRange}},
        {"a bad count and the same port",
         [&](CDialogRun& t) {
             // A bad count and the same port are both reported, the count first, in one OK.
             players(COM2, COM2)(t);
             Edit(t.m_dlg, "renzokuTotalEdit")->setText("-1");
         },
         {kRange, kSame}},
        {"no port", [](CDialogRun& t) { Edit(t.m_dlg, "tcpClientPortEdit")->clear(); },
         {"0 から 65535 までの整数を入力してください。"}},
    };
    for (const Row& row : kRows) {
        CDialogRun t;
        t.Show();
        row.m_fnSetup(t);
        t.ClickOk();
        EXPECT_EQ(t.m_dlg.m_messages, row.m_messages) << row.m_pszCase;
        // A refused OK keeps the dialog visible and not accepted; an accepted one hides it.
        EXPECT_EQ(t.Accepted(), row.m_messages.empty()) << row.m_pszCase;
        EXPECT_EQ(t.m_dlg.isVisible(), !row.m_messages.empty()) << row.m_pszCase;
    }
}

// A one-to-one server set up as a person does it: "TCP/IP", "1対1接続", the password typed into its
// field and the port; OK takes them.
TEST(DlgNewGame, TheOneToOneServerIsSetUpByTyping)
{
    CDialogRun t;
    // Cleared so the only password OK can take is the typed one.
    t.m_dlg.m_strTcpPassword.clear();
    t.Show();
    t.Choose("playerCombo0", TCP);
    Button(t.m_dlg, "tcpDirectRadio")->click();
    // Keys reach only an enabled field.
    const auto type = [](QLineEdit* pEdit, const QString& text) {
        for (const QChar ch : text) {
            // Each key carries its character as text, which is what a QLineEdit inserts.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(pEdit, &key);
        }
    };
    QLineEdit* pPassword = Edit(t.m_dlg, "tcpPasswordEdit");
    EXPECT_TRUE(pPassword->isEnabled());
    EXPECT_TRUE(Find<QLabel>(t.m_dlg, "passwordLabel")->isEnabled());
    type(pPassword, QStringLiteral("pw-1"));
    QLineEdit* pPort = Edit(t.m_dlg, "tcpServerPortEdit");
    // Selected first so the typed digits replace the default port instead of being appended.
    pPort->selectAll();
    type(pPort, QStringLiteral("4090"));
    t.ClickOk();
    // gtest builds the streamed text only when the expectation fails, so front() is read only when
    // a message exists.
    EXPECT_TRUE(t.m_dlg.m_messages.empty()) << t.m_dlg.m_messages.front();
    ASSERT_TRUE(t.Accepted());
    // A first TCP player in one-to-one mode is written as the listening server kind with network
    // mode 1.
    EXPECT_EQ(t.m_dlg.m_nPlayerKind[0], PLAYER_TCP_SERVER);
    EXPECT_EQ(t.m_dlg.m_nTcpMode, 1);
    EXPECT_EQ(t.m_dlg.m_strTcpPassword, "pw-1");
    EXPECT_EQ(t.m_dlg.m_nTcpServerPort, 4090);
}

TEST(DlgNewGame, OkWritesEachControlBack)
{
    struct Row {
        const char* m_pszCase;
        std::function<void(CDialogRun&)> m_fnSetup;
        std::function<std::string(const CTavrineDoc&)> m_fnField;
        std::string m_strExpected;
    };
    // Each helper returns a setup closure; check() sets the box directly, so the row checks only
    // what OK writes back.
    auto text = [](const char* pszEdit, const char* pszText) {
        return [=](CDialogRun& t) { Edit(t.m_dlg, pszEdit)->setText(QString::fromUtf8(pszText)); };
    };
    auto check = [](const char* pszCheck, bool bOn) {
        return [=](CDialogRun& t) { Find<QCheckBox>(t.m_dlg, pszCheck)->setChecked(bOn); };
    };
    // Formats kind/level/port/strategy of one side so one string compares all four fields.
    auto player = [](int nSide) {
        return [=](const CTavrineDoc& d) {
            return std::to_string(d.m_nPlayerKind[nSide]) + "/" + std::to_string(d.m_nLevel[nSide]) + "/" +
                   std::to_string(d.m_nComPort[nSide]) + "/" + d.m_strForm[nSide];
        };
    };
    // A member pointer picks the one integer field to print.
    auto num = [](int CTavrineDoc::*pField) {
        return [=](const CTavrineDoc& d) { return std::to_string(d.*pField); };
    };
    auto str = [](std::string CTavrineDoc::*pField) { return [=](const CTavrineDoc& d) { return d.*pField; }; };
    const Row kRows[] = {
        {"first name", text("nameEdit0", "名人"), [](const CTavrineDoc& d) { return d.m_strName[0]; }, "名人"},
        {"second name", text("nameEdit1", "竜王"), [](const CTavrineDoc& d) { return d.m_strName[1]; }, "竜王"},
        {"time setting and strategy",
         [](CDialogRun& t) {
             // Index 44 is LEVEL_2HOUR in the round-trip table; strategy index 7 is "居飛車穴熊".
             t.Choose("playerCombo0", 44);
             t.Choose("formCombo0", 7);
         },
         player(0), "1/47/1/居飛車穴熊"},
        {"serial port", [](CDialogRun& t) { t.Choose("playerCombo1", 48); }, player(1), "2/0/3/全戦型"},
        {"strategy of a person", [](CDialogRun& t) { t.Choose("formCombo0", 3); }, player(0), "0/0/1/全戦型"},
        {"strategy of the engine", [](CDialogRun& t) { t.Choose("formCombo1", 3); }, player(1), "1/5/1/矢倉"},
        {"first TCP/IP, connecting", [](CDialogRun& t) { t.Choose("playerCombo0", TCP); }, player(0),
         "4/0/1/全戦型"},
        {"first TCP/IP, one-to-one",
         [](CDialogRun& t) {
             t.Choose("playerCombo0", TCP);
             Button(t.m_dlg, "tcpDirectRadio")->click();
         },
         player(0), "3/0/1/全戦型"},
        {"second TCP/IP, one-to-one",
         [](CDialogRun& t) {
             t.Choose("playerCombo1", TCP);
             Button(t.m_dlg, "tcpDirectRadio")->click();
         },
         player(1), "4/0/1/全戦型"},
        {"series", check("renzokuCheck", true), num(&CTavrineDoc::m_bRenzoku), "1"},
        {"series count", text("renzokuTotalEdit", "999999999"), num(&CTavrineDoc::m_nRenzokuTotal), "999999999"},
        {"book", check("useBookCheck", false), num(&CTavrineDoc::m_bUseBook), "0"},
        {"randomness", check("randomCheck", true), num(&CTavrineDoc::m_bRandom), "1"},
        {"reading in comments", check("kifCommentDispCheck", true), num(&CTavrineDoc::m_bKifCommentDisp), "1"},
        {"pondering", check("expectThinkCheck", true), num(&CTavrineDoc::m_bExpectThink), "1"},
        {"entering king", check("nyuugyokuCheck", true), num(&CTavrineDoc::m_bNyuugyoku), "1"},
        {"repetition", check("sennichiteSelCheck", true), num(&CTavrineDoc::m_bSennichiteSel), "1"},
        {"start list", check("evenBoardCheck", true), num(&CTavrineDoc::m_bEvenBoard), "1"},
        {"book search", check("bookSearchCheck", true), num(&CTavrineDoc::m_bBookSearch), "1"},
        {"keep password", check("tcpKeepPasswdCheck", true), num(&CTavrineDoc::m_bTcpKeepPasswd), "1"},
        {"extended mode", check("tcpExtModeCheck", true), num(&CTavrineDoc::m_bTcpExtMode), "1"},
        {"extended mode, one-to-one",
         [](CDialogRun& t) {
             t.Choose("playerCombo0", TCP);
             Find<QCheckBox>(t.m_dlg, "tcpExtModeCheck")->setChecked(true);
             // Ticked first, then one-to-one chosen: the extended mode is written back as 0.
             Button(t.m_dlg, "tcpDirectRadio")->click();
         },
         num(&CTavrineDoc::m_bTcpExtMode), "0"},
        {"network mode",
         [](CDialogRun& t) {
             t.Choose("playerCombo1", TCP);
             Button(t.m_dlg, "tcpDirectRadio")->click();
         },
         num(&CTavrineDoc::m_nTcpMode), "1"},
        {"no side asked", check("tcpGameNameNoSpecifiCheck", true), num(&CTavrineDoc::m_bTcpGameNameNoSpecifi), "1"},
        {"change sides", check("tcpChangeSideCheck", true), num(&CTavrineDoc::m_bTcpChangeSide), "1"},
        {"address", text("tcpClientIpEdit", "host.example"), str(&CTavrineDoc::m_strTcpClientIp), "host.example"},
        {"client port", text("tcpClientPortEdit", "4081"), num(&CTavrineDoc::m_nTcpClientPort), "4081"},
        {"server port", text("tcpServerPortEdit", "65535"), num(&CTavrineDoc::m_nTcpServerPort), "65535"},
        {"user name", text("tcpUserNameEdit", "jiro"), str(&CTavrineDoc::m_strTcpUserName), "jiro"},
        {"password", text("tcpPasswordEdit", "n3w pass"), str(&CTavrineDoc::m_strTcpPassword), "n3w pass"},
        {"game name", text("tcpGameNameEdit", "room1"), str(&CTavrineDoc::m_strTcpGameName), "room1"},
        {"game name from the user list", [](CDialogRun& t) { Button(t.m_dlg, "gameNameListRadio")->setChecked(true); },
         num(&CTavrineDoc::m_nTcpGameNameMode), "1"},
        {"typing a game name",
         [](CDialogRun& t) {
             Button(t.m_dlg, "gameNameListRadio")->setChecked(true);
             // A focus event sent straight to the game name field is enough to switch the mode
             // back to a typed name, 0.
             QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
             QCoreApplication::sendEvent(Edit(t.m_dlg, "tcpGameNameEdit"), &focus);
         },
         num(&CTavrineDoc::m_nTcpGameNameMode), "0"},
    };
    for (const Row& row : kRows) {
        CDialogRun t;
        t.Show();
        row.m_fnSetup(t);
        t.ClickOk();
        // ASSERT returns from the whole test, so a refused row ends the loop there.
        ASSERT_TRUE(t.Accepted()) << row.m_pszCase;
        CTavrineDoc doc;
        t.m_dlg.StoreToDoc(doc);
        EXPECT_EQ(row.m_fnField(doc), row.m_strExpected) << row.m_pszCase;
    }
}

TEST(DlgNewGame, PasswordIsTypedButNeverShown)
{
    CDialogRun t;
    CTestDlgNewGame& dlg = t.m_dlg;
    // A connecting client, so the password field is the one in use.
    dlg.m_nPlayerKind[0] = PLAYER_TCP_CLIENT;
    t.Show();
    const QLineEdit* pPassword = Edit(dlg, "tcpPasswordEdit");
    EXPECT_EQ(pPassword->echoMode(), QLineEdit::Password);
    // The stored password is in the field, as text but not as what the field displays.
    EXPECT_EQ(pPassword->text().toStdString(), "s3cret-word") << "kept for the login";
    for (const QWidget* pWidget : dlg.findChildren<QWidget*>()) {
        // Everything a widget can show is gathered; displayText is the masked text for a Password
        // field, so it must not contain the marker.
        QString strShown = pWidget->toolTip() + pWidget->accessibleName() + pWidget->windowTitle();
        if (auto* pEdit = qobject_cast<const QLineEdit*>(pWidget))
            strShown += pEdit->displayText();
        if (auto* pLabel = qobject_cast<const QLabel*>(pWidget))
            strShown += pLabel->text();
        if (auto* pButton = qobject_cast<const QAbstractButton*>(pWidget))
            strShown += pButton->text();
        EXPECT_FALSE(strShown.contains(QStringLiteral("s3cret"))) << pWidget->objectName().toStdString();
    }
}

TEST(DlgNewGame, KeepPasswordIsAClientFieldAndGoesBackAsTicked)
{
    struct Row {
        int m_nFirst;
        bool m_bDirect;
        bool m_bEnabled;
    };
    // The keep box is enabled only for a connecting first player; the ticked state is written back
    // unchanged either way.
    const Row kRows[] = {{TCP, false, true}, {TCP, true, false}, {HUMAN, false, false}};
    for (const Row& row : kRows) {
        for (int bKeep : {0, 1}) {
            CDialogRun t;
            t.m_dlg.m_bTcpKeepPasswd = bKeep;
            t.Show();
            t.Choose("playerCombo0", row.m_nFirst);
            Button(t.m_dlg, row.m_bDirect ? "tcpDirectRadio" : "tcpServerRadio")->click();
            const QCheckBox* pKeep = Find<QCheckBox>(t.m_dlg, "tcpKeepPasswdCheck");
            EXPECT_EQ(pKeep->isChecked(), bKeep != 0);
            EXPECT_EQ(pKeep->isEnabled(), row.m_bEnabled) << row.m_nFirst << row.m_bDirect;
            t.ClickOk();
            ASSERT_TRUE(t.Accepted());
            CTavrineDoc doc;
            t.m_dlg.StoreToDoc(doc);
            EXPECT_EQ(doc.m_bTcpKeepPasswd, bKeep);
            // The stored password comes back as it was, whether or not it is kept.
            EXPECT_EQ(doc.m_strTcpPassword, "s3cret-word");
        }
    }
}

namespace {

// A secret store that answers lookups as told: reachable (holding nothing) or not.
class CLookupStore : public ISecretStore {
public:
    // Store and Clear succeed just when reachable; Lookup never holds a value and, unreachable,
    // reports the error text.
    bool Store(const SSecretAccount&, const std::string&, std::string*) override { return m_bReachable; }
    std::optional<std::string> Lookup(const SSecretAccount&, std::string* pError) override
    {
        if (!m_bReachable && pError)
            *pError = "D-Bus のセッションがありません";
        return std::nullopt;
    }
    bool Clear(const SSecretAccount&, std::string*) override { return m_bReachable; }
    bool m_bReachable = true;
};

}  // namespace

// "パスワードを保存" ticked for a game-server login: without a store to keep it in, OK says so and the
// game still starts; with one, nothing is said.
TEST(DlgNewGame, KeepingAPasswordWithoutASecretStoreIsToldAtOk)
{
    CLookupStore store;
    // The dialog's secret store calls go to this object until the override is cleared.
    SetSecretStoreOverride(&store);
    for (const bool bReachable : {false, true}) {
        SCOPED_TRACE(bReachable);
        store.m_bReachable = bReachable;
        CDialogRun t;
        // An address is given so OK is not refused for a missing client field.
        t.m_dlg.m_strTcpClientIp = "shogi.example";
        t.Show();
        // A connecting second player, for which the keep box is used.
        t.Choose("playerCombo1", TCP);
        Find<QCheckBox>(t.m_dlg, "tcpKeepPasswdCheck")->setChecked(true);
        t.ClickOk();
        EXPECT_TRUE(t.Accepted());
        if (bReachable) {
            EXPECT_TRUE(t.m_dlg.m_messages.empty());
        } else {
            ASSERT_EQ(t.m_dlg.m_messages.size(), 1u);
            // The one message carries both the notice and the store's own error text, and the game
            // is still accepted.
            EXPECT_NE(t.m_dlg.m_messages[0].find("パスワードは保存されません"), std::string::npos);
            EXPECT_NE(t.m_dlg.m_messages[0].find("D-Bus のセッションがありません"), std::string::npos);
        }
    }
    SetSecretStoreOverride(nullptr);
}
