// The settings dialog: its memory and core checks, OK storing and writing only values that pass every
// check, Cancel changing nothing, the list of piece-image sets, and the association asked for first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "../platform/temp_dir.h"
#include "pump_events.h"
#include "app/dlg_setting.h"
#include "platform/system_info.h"
#include "shared/setting.h"

namespace {

namespace fs = std::filesystem;

TEST(DlgSettingChecks, MemoryAndCoreLimits)
{
    // Each case gives CheckLimits a hash size and a thread count, checked against a machine's
    // memory in MB and its processor count. It expects the refusal text back (empty when both
    // pass) and, through the out pointer, the offending field: 0 for the hash size, 1 for the
    // threads, -1 for none.
    struct CCase {
        int nHash;
        int nThreads;
        unsigned long long nMemoryMB;
        unsigned nProcessors;
        const char* pszRefusal;
        int nField;
    };
    // 8191 MB of hash on an 8192 MB machine passes but 8192 is refused, so the hash must stay
    // strictly below the memory; threads equal to the processor count pass, one more is refused,
    // and zero threads pass.
    const CCase cases[] = {
        {8191, 4, 8192, 4, "", -1},
        {8192, 4, 8192, 4, "搭載メモリ(8192MB)を超えています。", 0},
        {-1, 4, 8192, 4, "搭載メモリ(8192MB)を超えています。", 0},  // unsigned: very large
        {256, 5, 8192, 4, "実CPU数(4)を超えています。", 1},
        {256, -1, 8192, 4, "実CPU数(4)を超えています。", 1},
        {256, 0, 8192, 4, "", -1},
        {9000, 9, 8192, 4, "搭載メモリ(8192MB)を超えています。", 0},  // memory is checked first
    };
    for (const CCase& c : cases) {
        // Preset to -1, so a passing case matches the expected -1 whether or not CheckLimits
        // writes the field.
        int nField = -1;
        EXPECT_EQ(DlgSetting::CheckLimits(c.nHash, c.nThreads, c.nMemoryMB, c.nProcessors, &nField), c.pszRefusal)
            << c.nHash << " " << c.nThreads;
        EXPECT_EQ(nField, c.nField) << c.nHash << " " << c.nThreads;
    }
}

// The dialog with its message boxes caught and the answer to its question given.
class CTestDlgSetting : public DlgSetting {
public:
    using DlgSetting::DlgSetting;
    // Holds the text of every message box the dialog would have shown, in order; tests compare the
    // whole vector, so an extra message fails them.
    std::vector<std::string> m_messages;
    // Counts the questions asked; each one gets m_bAnswerYes as its answer, and that is false
    // unless a test sets it, so an untouched test declines.
    int m_nQuestions = 0;
    bool m_bAnswerYes = false;

protected:
    // Records the text instead of opening a box, so no modal window blocks the test; the second
    // argument is ignored.
    void ShowMessage(const QString& strText, bool) override { m_messages.push_back(strText.toStdString()); }
    bool AskYesNo(const QString&) override
    {
        m_nQuestions++;
        return m_bAnswerYes;
    }
};

// Every fixture starts from this settings file, and refused or cancelled edits are checked against
// these exact bytes; KOMA_IMG_FILE names Koma_二, one of the sheets SetUp writes.
constexpr const char* INI =
    "[SETTING]\nHASH_SIZE=256\nTHREAD_NUM=2\nKOMAOTO_VOLUME=2\nKOMA_IMG_FILE=Koma_二\n[ANALYSIS]\nTIME=10\n";

// A settings file and a data folder with three piece sheets, on a machine of 2,048 MB and 4 processors.
class DlgSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Board.png is written beside the three piece sheets and, as the four-entry list in a
        // later test shows, is not listed.
        for (const char* pszName : {"Koma_一.png", "Koma_二.png", "Koma_三.png", "Board.png"})
            m_dir.Write(pszName, "png");
        m_pSetting = std::make_unique<CSetting>(m_dir.Write("Tavrine.ini", INI));
        // The dialog is given no settings object and works on the one g_pSetting points at, so
        // this must be set before any dialog is built; TearDown clears it before the fixture
        // destroys m_pSetting.
        g_pSetting = m_pSetting.get();
        SystemFacts facts;
        facts.nLogicalProcessors = 4;
        facts.nPhysicalMemoryMB = 2048;
        // Fixes the machine at 2048 MB and 4 processors, which is why the refusal texts below
        // quote those numbers; TearDown removes the override so other tests see the real machine.
        SetSystemFactsOverride(facts);
    }
    void TearDown() override
    {
        SetSystemFactsOverride(std::nullopt);
        g_pSetting = nullptr;
    }

    // Widgets are found by object name, and findChild yields null for a name the dialog lacks.
    static void Type(CTestDlgSetting& dlg, const char* pszEdit, const char* pszText)
    {
        dlg.findChild<QLineEdit*>(QString::fromLatin1(pszEdit))->setText(QString::fromUtf8(pszText));
    }
    static QComboBox* Combo(CTestDlgSetting& dlg, const char* pszName)
    {
        return dlg.findChild<QComboBox*>(QString::fromLatin1(pszName));
    }
    static void Click(CTestDlgSetting& dlg, const char* pszButton)
    {
        dlg.findChild<QPushButton*>(QString::fromLatin1(pszButton))->click();
    }
    // Returns the settings file as raw bytes, for a byte-for-byte comparison with INI.
    std::string IniBytes() const { return m_dir.Read("Tavrine.ini"); }

    CTempDir m_dir;
    std::unique_ptr<CSetting> m_pSetting;
};

TEST_F(DlgSettingTest, RefusedValuesAreNeitherStoredNorWritten)
{
    struct CCase {
        const char* pszHash;
        const char* pszThreads;
        const char* pszTime;
        const char* pszMessage;
    };
    // Each row has exactly one reason to refuse: a hash outside 0 to 3000, a hash of 2048 that
    // reaches the 2048 MB of memory, 5 threads on 4 processors, a thread count that is not an
    // integer, or an analysis time of 100000 or empty, outside 0 to 99999.
    const CCase cases[] = {
        {"3001", "2", "10", "0 から 3000 までの整数を入力してください。"},
        {"-5", "2", "10", "0 から 3000 までの整数を入力してください。"},
        {"2048", "2", "10", "搭載メモリ(2048MB)を超えています。"},
        {"512", "5", "10", "実CPU数(4)を超えています。"},
        {"512", "two", "10", "整数を入力してください。"},
        {"512", "3", "100000", "0 から 99999 までの整数を入力してください。"},
        {"512", "3", "", "0 から 99999 までの整数を入力してください。"},
    };
    for (const CCase& c : cases) {
        CTestDlgSetting dlg(nullptr, m_dir.Path(""));
        dlg.show();
        Type(dlg, "hashSizeEdit", c.pszHash);
        Type(dlg, "threadNumEdit", c.pszThreads);
        Type(dlg, "analysisTimeEdit", c.pszTime);
        // A valid volume change rides along with every refused input, so the case also shows that
        // a refusal drops the valid fields with it.
        Combo(dlg, "volumeCombo")->setCurrentIndex(3);
        Click(dlg, "okButton");

        // Exactly one message per case, so only the first failed check is reported.
        EXPECT_EQ(dlg.m_messages, std::vector<std::string>{c.pszMessage}) << c.pszHash << c.pszThreads << c.pszTime;
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(m_pSetting->m_nHashSize, 256);
        EXPECT_EQ(m_pSetting->m_nThreadNum, 2);
        EXPECT_EQ(m_pSetting->m_nAnalysisTime, 10);
        EXPECT_EQ(m_pSetting->m_nKomaotoVolume, 2);
        // The file on disk is untouched, not only the setting in memory.
        EXPECT_EQ(IniBytes(), INI);
        dlg.hide();
    }
}

TEST_F(DlgSettingTest, OkStoresAndWritesAllFive)
{
    CTestDlgSetting dlg(nullptr, m_dir.Path(""));
    dlg.show();
    // Both combos start from the setting: volume 2 shows as 中, and the image set shows as Koma_二.
    EXPECT_EQ(Combo(dlg, "volumeCombo")->currentText().toStdString(), "中");
    EXPECT_EQ(Combo(dlg, "komaImgCombo")->currentText().toStdString(), "Koma_二");
    // Each value sits at the edge that still passes: 2047 is below 2048 MB, 4 threads match 4
    // processors, and 99999 is the largest time.
    Type(dlg, "hashSizeEdit", "2047");
    Type(dlg, "threadNumEdit", "4");
    Type(dlg, "analysisTimeEdit", "99999");
    Combo(dlg, "volumeCombo")->setCurrentIndex(0);
    Combo(dlg, "komaImgCombo")->setCurrentText(QStringLiteral("Koma_三"));
    Click(dlg, "okButton");

    EXPECT_TRUE(dlg.m_messages.empty());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_pSetting->m_nThreadNum, 4);
    // A fresh CSetting reads the file back, showing that OK wrote all five values and did not only
    // store them in memory.
    const CSetting reread(m_dir.Path("Tavrine.ini"));
    EXPECT_EQ(reread.m_nHashSize, 2047);
    EXPECT_EQ(reread.m_nThreadNum, 4);
    EXPECT_EQ(reread.m_nAnalysisTime, 99999);
    EXPECT_EQ(reread.m_nKomaotoVolume, 0);
    EXPECT_EQ(reread.m_strKomaImgFile, "Koma_三");
}

TEST_F(DlgSettingTest, CancelChangesNothing)
{
    CTestDlgSetting dlg(nullptr, m_dir.Path(""));
    dlg.show();
    Type(dlg, "hashSizeEdit", "1024");
    Type(dlg, "analysisTimeEdit", "30");
    Combo(dlg, "volumeCombo")->setCurrentIndex(3);
    Combo(dlg, "komaImgCombo")->setCurrentIndex(0);
    Click(dlg, "cancelButton");

    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(m_pSetting->m_nHashSize, 256);
    EXPECT_EQ(m_pSetting->m_nAnalysisTime, 10);
    EXPECT_EQ(m_pSetting->m_nKomaotoVolume, 2);
    EXPECT_EQ(m_pSetting->m_strKomaImgFile, "Koma_二");
    EXPECT_EQ(IniBytes(), INI);
}

TEST_F(DlgSettingTest, UnlistedImageSetStaysAsItWas)
{
    // This name has no sheet in the folder; the dialog must keep it rather than replace it with a
    // listed one.
    m_pSetting->m_strKomaImgFile = "駒_１文字";
    CTestDlgSetting dlg(nullptr, m_dir.Path(""));
    dlg.show();
    // No entry matches the name, so nothing is selected, and OK with no selection writes the name
    // back unchanged.
    EXPECT_EQ(Combo(dlg, "komaImgCombo")->currentIndex(), -1);
    Click(dlg, "okButton");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CSetting(m_dir.Path("Tavrine.ini")).m_strKomaImgFile, "駒_１文字");
}

// On its first showing the image list selects the sheet the board shows: the one the settings name (added
// to the list when its name is no "Koma*" one, as the default's is), or, when no such file is there, the
// stand-in sheet the board falls back to.
TEST_F(DlgSettingTest, ImageListShowsTheSheetInUse)
{
    struct Case {
        const char* pszSetting;
        bool bSettingFileThere;
        int nSelected;  // in the sorted list Koma_一, Koma_一文字, Koma_三, Koma_二 (+ the one in use); -1 none
        int nCount;
    };
    m_dir.Write("Koma_一文字.png", "png");
    // The cases share one folder and run in order. The first runs before 駒_１文字.png exists and
    // selects Koma_一文字 at index 1. The second finds Koma_二 at index 3. The third runs after the
    // loop has written the file, so that file is appended as a fifth entry at index 4.
    const Case cases[] = {{"駒_１文字", false, 1, 4}, {"Koma_二", true, 3, 4}, {"駒_１文字", true, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSetting);
        if (c.bSettingFileThere)
            m_dir.Write(std::string(c.pszSetting) + ".png", "png");
        m_pSetting->m_strKomaImgFile = c.pszSetting;
        CTestDlgSetting dlg(nullptr, m_dir.Path(""));
        dlg.show();
        EXPECT_EQ(Combo(dlg, "komaImgCombo")->currentIndex(), c.nSelected);
        EXPECT_EQ(Combo(dlg, "komaImgCombo")->count(), c.nCount);
        dlg.hide();
    }
}

TEST_F(DlgSettingTest, ImageListTakesOnlySheetsAndAtMost32)
{
    CTempDir data;
    // Zero-padded names Koma00 to Koma39 make text order match number order; these forty sheets
    // are eight more than the limit.
    for (int i = 0; i < 40; i++)
        data.Write("Koma" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png", "png");
    data.Write("Koma.txt", "not a sheet");
    data.Write("Other.png", "not a piece sheet");
    // A text file, a png without the Koma prefix and a folder named like a sheet, none of which
    // may be listed.
    fs::create_directory(data.Path("KomaFolder.png"));

    CTestDlgSetting dlg(nullptr, data.Path(""));
    std::vector<std::string> listed;
    // The list is read right after construction, before the dialog is shown, so the constructor
    // fills it; empty slots are skipped.
    for (const std::string& strName : dlg.m_strKomaImgList)
        if (!strName.empty())
            listed.push_back(strName);
    ASSERT_EQ(listed.size(), 32u);
    EXPECT_EQ(listed.front(), "Koma00");
    EXPECT_EQ(listed.back(), "Koma31");
    // The slot after the 32nd name stays empty, marking the end of the list.
    EXPECT_TRUE(dlg.m_strKomaImgList[32].empty());
    dlg.show();
    EXPECT_EQ(Combo(dlg, "komaImgCombo")->count(), 32);

    // For a folder that does not exist, enumeration reports false and leaves the list empty from
    // its first slot.
    CTestDlgSetting missing(nullptr, data.Path("no such folder/"));
    EXPECT_FALSE(missing.EnumKomaImages());
    EXPECT_TRUE(missing.m_strKomaImgList[0].empty());
}

// The desktop's commands run off the event loop, the button greyed meanwhile; a failure says why.
TEST_F(DlgSettingTest, AssociationRunsBesideTheEventLoopAndAFailureSaysWhy)
{
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    const std::string strOld = pszOld ? pszOld : "";
    // Points the desktop data folder into the temp folder so the association writes nothing
    // outside it; the old value is restored at the end.
    setenv("XDG_DATA_HOME", m_dir.Path("share").c_str(), 1);

    CTestDlgSetting dlg(nullptr, m_dir.Path(""));
    dlg.m_bAnswerYes = true;
    // The commands wait until the event loop has ticked three times (or, were it blocked, a guard
    // passed); xdg-mime is missing.
    std::atomic<int> nTicks{0};
    std::atomic<bool> bTickedMeanwhile{false};
    // Replaces the commands the dialog runs: it receives the command and its arguments and returns
    // -1 for xdg-mime, as if that program were missing, and 0 for any other command.
    dlg.m_fnAssociationRunner = [&](const std::vector<std::string>& args) {
        // If the event loop were blocked, the wait ends after ten seconds instead of hanging, and
        // bTickedMeanwhile stays false.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (nTicks.load() < 3 && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bTickedMeanwhile = nTicks.load() >= 3;
        return args[0] == "xdg-mime" ? -1 : 0;
    };
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { nTicks++; });
    // The timer ticks every 5 ms only while the event loop runs, so three ticks prove the loop
    // kept running while the commands waited.
    ticks.start(5);
    dlg.show();
    Click(dlg, "associateButton");
    QPushButton* pButton = dlg.findChild<QPushButton*>(QStringLiteral("associateButton"));
    // Checked straight after the click, while the runner is still waiting for ticks: the button
    // stays disabled until the commands finish.
    EXPECT_FALSE(pButton->isEnabled());
    // Runs the event loop until the failure message arrives; this both lets the timer tick and
    // delivers the result back to the dialog.
    ASSERT_TRUE(PumpUntil([&] { return !dlg.m_messages.empty(); }, 30000));
    EXPECT_TRUE(bTickedMeanwhile);
    EXPECT_TRUE(pButton->isEnabled());
    ASSERT_EQ(dlg.m_messages.size(), 1u);
    // A fixed text, then a line break and the reason the command failed.
    EXPECT_EQ(dlg.m_messages[0], "KIF拡張子の関連付けに失敗しました。\nxdg-mime がありません");
    // Put back as it was.
    EXPECT_FALSE(fs::exists(m_dir.Path("share/applications/tavrine-kif.desktop")));

    // Restores the variable's old value, or removes it if it was unset before.
    pszOld ? setenv("XDG_DATA_HOME", strOld.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

TEST_F(DlgSettingTest, AssociationWritesNothingWhenDeclined)
{
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    const std::string strOld = pszOld ? pszOld : "";
    setenv("XDG_DATA_HOME", m_dir.Path("share").c_str(), 1);

    CTestDlgSetting dlg(nullptr, m_dir.Path(""));
    dlg.show();
    // m_bAnswerYes is left false, so the one question asked is declined.
    Click(dlg, "associateButton");
    EXPECT_EQ(dlg.m_nQuestions, 1);
    EXPECT_TRUE(dlg.m_messages.empty());
    // Not even the share folder is created, so the question comes before any file is written.
    EXPECT_FALSE(fs::exists(m_dir.Path("share")));

    pszOld ? setenv("XDG_DATA_HOME", strOld.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

}  // namespace
