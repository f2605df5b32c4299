/*
 * Checks that the settings object reads an ini file into its members with defaults, normalised
 * values and a report of damaged lines, that its Save writers rewrite only their own keys, and
 * that the network password goes to a secret store and never to the file or the log. The
 * SettingTest fixture fixes the machine facts and swaps in an in-memory store for each test, then
 * undoes both overrides in TearDown. CLogCapture points the global log at a window of its own
 * while it lives. CFileSizeLimit makes file writes fail, so the tests can check that a failed save
 * leaves the old file in place.
 */
#include "shared/setting.h"

#include "platform/codepage.h"
#include "platform/secret_store.h"
#include "platform/system_info.h"
#include "shared/info_window.h"
#include "../platform/fifo_trap.h"
#include "../platform/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A secret store in memory, keyed by (server, user); it can be told to refuse to store.
class CFakeSecretStore : public ISecretStore {
public:
    using Key = std::pair<std::string, std::string>;

    // Refusal reports "refused" only when pError is given, and returns false without touching
    // m_kept; otherwise it overwrites any password already kept for the same (server, user) pair,
    // so the latest Store wins.
    bool Store(const SSecretAccount& account, const std::string& password, std::string* pError) override
    {
        if (m_bRefuse) {
            if (pError)
                *pError = "refused";
            return false;
        }
        m_kept[{account.strServer, account.strUser}] = password;
        return true;
    }
    // Never writes its error out-parameter, so a lookup here only hits or misses; a miss gives
    // nullopt.
    std::optional<std::string> Lookup(const SSecretAccount& account, std::string*) override
    {
        const auto it = m_kept.find({account.strServer, account.strUser});
        return it == m_kept.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // Erasing a pair that is not there is a no-op and still returns true, so forgetting a password
    // never kept counts as success.
    bool Clear(const SSecretAccount& account, std::string*) override
    {
        m_kept.erase({account.strServer, account.strUser});
        return true;
    }

    // The same user on two servers makes two entries, which lets
    // KeptPasswordGoesToTheSecretStoreOnly check that other accounts are left alone.
    std::map<Key, std::string> m_kept;
    // Only Store reads this flag; Lookup and Clear work whatever it says.
    bool m_bRefuse = false;
};

// A machine of 6 physical cores and 12 logical processors, a folder for the settings file, and a secret
// store of the test's own in place of the desktop's.
class SettingTest : public ::testing::Test {
protected:
    // The defaults test expects 12 processors and 6 search threads from these facts, and the
    // THREAD_NUM cases below assume this machine.
    void SetUp() override
    {
        SetSystemFactsOverride(SystemFacts{12, 6, 16384});
        SetSecretStoreOverride(&m_store);
    }
    // Undoes both overrides; the store override was given the address of m_store, a member that
    // ends with the fixture.
    void TearDown() override
    {
        SetSystemFactsOverride(std::nullopt);
        SetSecretStoreOverride(nullptr);
    }

    // Each call replaces Tavrine.ini, so looped cases never see each other's keys.
    CSetting Read(const std::string& iniText) { return CSetting(m_dir.Write("Tavrine.ini", iniText)); }

    CTempDir m_dir;
    CFakeSecretStore m_store;
};

}  // namespace

// No file at the path, so every member must hold its default. Search threads come out at 6, the
// physical cores of the SetUp machine, while m_nProcessors takes the 12 logical ones.
TEST_F(SettingTest, MissingFileGivesTheDefaults)
{
    const CSetting s(m_dir.Path("none.ini"));
    EXPECT_EQ(s.m_strIniPath, m_dir.Path("none.ini"));
    EXPECT_EQ(s.m_strFileError, "");  // no file is no error
    EXPECT_EQ(s.m_nOutputLevel, 0);
    EXPECT_EQ(s.m_bOutputFile, 0);
    EXPECT_EQ(s.m_bDebug, 0);
    EXPECT_EQ(s.m_nHashSize, 40);
    EXPECT_EQ(s.m_nBookSize, 4);
    EXPECT_EQ(s.m_nKomaotoVolume, 2);
    EXPECT_EQ(s.m_strKomaImgFile, "駒_１文字");
    EXPECT_EQ(s.m_bEvalGraphDisp, 1);
    EXPECT_EQ(s.m_nEvalGraphPosW, 300);
    EXPECT_EQ(s.m_nEvalGraphPosH, 100);
    EXPECT_EQ(s.m_strSenteName, "");
    EXPECT_EQ(s.m_bUseBook, 1);
    EXPECT_EQ(s.m_bBookSearch, 0);
    EXPECT_EQ(s.m_nSentePlayer, 0);
    EXPECT_EQ(s.m_nGotePlayer, 1);
    EXPECT_EQ(s.m_nSenteLevel, 3);
    EXPECT_EQ(s.m_strFormSente, "全戦型");
    EXPECT_EQ(s.m_strFormGote, "全戦型");
    EXPECT_EQ(s.m_nSenteComPort, 1);
    EXPECT_EQ(s.m_strTcpClientIp, "127.0.0.1");
    EXPECT_EQ(s.m_nTcpClientPort, 4081);
    EXPECT_EQ(s.m_nTcpServerPort, 4081);
    EXPECT_EQ(s.m_strTcpUserName, "Tavrine");
    EXPECT_EQ(s.m_strTcpPassword, "");  // no built-in password
    EXPECT_EQ(s.m_bTcpKeepPasswd, 1);
    EXPECT_EQ(s.m_bTcpChangeSide, 0);
    EXPECT_EQ(s.m_strTcpGameName, "Tavrine");
    EXPECT_EQ(s.m_nKifAnalysisLevel, 37);
    EXPECT_EQ(s.m_nAnalysisTime, 10);
    EXPECT_EQ(s.m_nProcessors, 12);
    EXPECT_EQ(s.m_nSearchThreads, 6);
}

// Pointers to members let one loop check many keys. Worked examples from the table: "7abc" gives 7
// from its leading digits, 12 falls back to 1 and -1 to 0. For switches, "yes", "Y" and "NO" give
// 0 while "YESTERDAY" gives 1. A port of 0 or 70000 falls back to 4081.
TEST_F(SettingTest, ValuesAreReadAndNormalised)
{
    struct Case {
        const char* ini;
        int CSetting::*pMember;
        int nExpected;
    };
    // On the 12/6 machine: 0 picks the 6 physical cores, 16 is held to 8, 3 stays 3, and -1 gives
    // 8 while m_nThreadNum keeps the -1 it read.
    const Case cases[] = {
        {"[SETTING]\nOUTPUT_LEVEL=7abc\n", &CSetting::m_nOutputLevel, 7},
        {"[SETTING]\nOUTPUT_LEVEL=12\n", &CSetting::m_nOutputLevel, 1},
        {"[SETTING]\nOUTPUT_LEVEL=-1\n", &CSetting::m_nOutputLevel, 0},
        {"[SETTING]\nOUTPUT_LEVEL=\n", &CSetting::m_nOutputLevel, 0},
        {"[SETTING]\nOUTPUT_LEVEL=9\n", &CSetting::m_nOutputLevel, 9},
        {"[SETTING]\nHASH_SIZE= 256 \n", &CSetting::m_nHashSize, 256},
        {"[SETTING]\nPOS_X=-120\n", &CSetting::m_nPosX, -120},
        {"[SETTING]\nEVAL_GRAPH_DISP=yes\n", &CSetting::m_bEvalGraphDisp, 0},
        {"[SETTING]\nEVAL_GRAPH_DISP=Y\n", &CSetting::m_bEvalGraphDisp, 0},
        {"[SETTING]\nEVAL_GRAPH_DISP=NO\n", &CSetting::m_bEvalGraphDisp, 0},
        {"[SETTING]\nDEBUG=YESTERDAY\n", &CSetting::m_bDebug, 1},
        {"[SETTING]\nOUTPUT_FILE=YES\n", &CSetting::m_bOutputFile, 1},
        {"[GAME]\nUSE_BOOK=\n", &CSetting::m_bUseBook, 0},               // present but empty: off
        {"[GAME]\nUSE_BOOK\n", &CSetting::m_bUseBook, 1},                // not a key line: default
        {"[TCP]\nTCP_CLIENT_PORT=0\n", &CSetting::m_nTcpClientPort, 4081},
        {"[TCP]\nTCP_CLIENT_PORT=70000\n", &CSetting::m_nTcpClientPort, 4081},
        {"[TCP]\nTCP_CLIENT_PORT=65535\n", &CSetting::m_nTcpClientPort, 65535},
        {"[TCP]\nTCP_SERVER_PORT=-1\n", &CSetting::m_nTcpServerPort, 4081},
        {"[TCP]\nTCP_SERVER_PORT=1\n", &CSetting::m_nTcpServerPort, 1},
        {"[TCP]\nTCP_MODE=5\n", &CSetting::m_nTcpMode, 1},
        {"[TCP]\nTCP_MODE=-2\n", &CSetting::m_nTcpMode, 1},
        {"[TCP]\nTCP_GAME_NAME_MODE=x\n", &CSetting::m_nTcpGameNameMode, 0},
        {"[KIF_ANALYSIS]\nLEVEL=41\n", &CSetting::m_nKifAnalysisLevel, 37},
        {"[KIF_ANALYSIS]\nLEVEL=0\n", &CSetting::m_nKifAnalysisLevel, 37},
        {"[KIF_ANALYSIS]\nLEVEL=40\n", &CSetting::m_nKifAnalysisLevel, 40},
        {"[ANALYSIS]\nTIME=0\n", &CSetting::m_nAnalysisTime, 10},
        {"[ANALYSIS]\nTIME=1\n", &CSetting::m_nAnalysisTime, 1},
        {"[GAME]\nTIME=0\n", &CSetting::m_nAnalysisTime, 10},            // wrong section: default
        // Search threads on 6 physical cores and 12 logical processors.
        {"[SETTING]\nTHREAD_NUM=0\n", &CSetting::m_nSearchThreads, 6},
        {"[SETTING]\nTHREAD_NUM=16\n", &CSetting::m_nSearchThreads, 8},
        {"[SETTING]\nTHREAD_NUM=3\n", &CSetting::m_nSearchThreads, 3},
        {"[SETTING]\nTHREAD_NUM=-1\n", &CSetting::m_nSearchThreads, 8},
        {"[SETTING]\nTHREAD_NUM=-1\n", &CSetting::m_nThreadNum, -1},     // the member keeps the value read
    };
    // Each case reads a fresh CSetting and dereferences the member pointer on it; the ini text is
    // streamed out when a case fails.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.ini).*c.pMember, c.nExpected) << c.ini;
}

// Each case replaces the SetUp facts with its own. For example, {4, 2}: 0 gives the 2 physical
// cores; 6 is held to the 4 logical; with physical cores unknown (0), 0 gives 4; {32, 16} is held
// to 8; on {1, 1}, -7 gives 1.
TEST_F(SettingTest, SearchThreadsFollowTheMachine)
{
    struct Case {
        SystemFacts facts;
        int nThreadNum;
        int nExpected;
    };
    const Case cases[] = {
        {{4, 2, 0}, 0, 2},
        {{4, 2, 0}, 6, 4},     // never more than the logical processors
        {{4, 0, 0}, 0, 4},     // topology unknown: one per logical processor
        {{32, 16, 0}, 0, 8},   // never more than eight
        {{1, 1, 0}, -7, 1},
    };
    // m_nProcessors must follow the logical count of whatever facts are in force when the object
    // is built.
    for (const Case& c : cases) {
        SetSystemFactsOverride(c.facts);
        const CSetting s = Read("[SETTING]\nTHREAD_NUM=" + std::to_string(c.nThreadNum) + "\n");
        EXPECT_EQ(s.m_nSearchThreads, c.nExpected) << c.facts.nLogicalProcessors << "/" << c.nThreadNum;
        EXPECT_EQ(s.m_nProcessors, c.facts.nLogicalProcessors);
    }
}

// Byte lengths traced: 70 'n' cut to 63, 40 'g' kept whole, 300 's' cut to 254, and 130 kanji of 3
// UTF-8 bytes each cut to 127 of them, 381 bytes.
TEST_F(SettingTest, TextsAreCutToTheirBuffers)
{
    std::string kanji130;
    for (int i = 0; i < 130; ++i)
        kanji130 += "駒";
    const CSetting s = Read("[TCP]\r\nTCP_USER_NAME=" + std::string(70, 'n') + "\r\nTCP_GAME_NAME=" +
                            std::string(40, 'g') + "\r\n[GAME]\r\nSENTE_NAME=" + std::string(300, 's') +
                            "\r\n[SETTING]\r\nKOMA_IMG_FILE=" + kanji130 + "\r\n");
    EXPECT_EQ(s.m_strTcpUserName, std::string(63, 'n'));
    EXPECT_EQ(s.m_strTcpGameName, std::string(40, 'g'));
    EXPECT_EQ(s.m_strSenteName, std::string(254, 's'));
    // 254 columns hold 127 kanji; the cut never falls inside one.
    EXPECT_EQ(s.m_strKomaImgFile, kanji130.substr(0, 127 * 3));
}

// The fixture file is read from the folder TAVRINE_FIXTURES names, and every expected value is a
// UTF-8 literal, so reading must convert the file's text into UTF-8.
TEST_F(SettingTest, Cp932FileIsReadAsJapanese)
{
    const CSetting s(std::string(TAVRINE_FIXTURES) + "/shared_setting_cp932.ini");
    EXPECT_EQ(s.m_strKomaImgFile, "駒_２文字");
    EXPECT_EQ(s.m_nOutputLevel, 3);
    EXPECT_EQ(s.m_strSenteName, "羽生～善治");
    EXPECT_EQ(s.m_strFormSente, "四間飛車");
    EXPECT_EQ(s.m_strFormGote, "①－∥");
    EXPECT_EQ(s.m_strTcpUserName, "名人");
}

// The file carries a comment line, an unknown key CUSTOM and a foreign section [OTHER]; all three
// must survive the six writers.
TEST_F(SettingTest, WritersRoundTripAndKeepTheRest)
{
    const std::string path = m_dir.Write("Tavrine.ini",
        "; user notes\r\n[SETTING]\r\nOUTPUT_LEVEL=5\r\nPOS_X=1\r\nCUSTOM=keep\r\n[OTHER]\r\nA=b\r\n");
    CSetting s(path);
    s.m_nPosX = -30;
    s.m_nPosY = 44;
    s.m_bEvalGraphDisp = 0;
    s.m_nEvalGraphPosW = 512;
    s.m_nHashSize = 256;
    s.m_nThreadNum = -1;
    s.m_nKomaotoVolume = 0;
    s.m_strKomaImgFile = "駒_２文字";
    s.m_nAnalysisTime = 30;
    s.m_strSenteName = "先手　名人";
    s.m_strGoteName = "後手～";
    s.m_bUseBook = 0;
    s.m_nGoteLevel = 40;
    s.m_strFormSente = "四間飛車";
    s.m_nTcpMode = 1;
    s.m_strTcpUserName = "名人";
    s.m_nTcpClientPort = 5000;
    s.m_bTcpChangeSide = 1;
    s.m_nKifAnalysisLevel = 12;
    // Each writer returns 1 on success; a fresh object built from the same path must then read
    // back every value set above.
    EXPECT_EQ(s.SavePos(), 1);
    EXPECT_EQ(s.SaveEvalGraph(), 1);
    EXPECT_EQ(s.SaveSetting(), 1);
    EXPECT_EQ(s.SaveGame(), 1);
    EXPECT_EQ(s.SaveTcp(), 1);
    EXPECT_EQ(s.SaveKifAnalysis(), 1);

    const CSetting r(path);
    EXPECT_EQ(r.m_nPosX, -30);
    EXPECT_EQ(r.m_nPosY, 44);
    EXPECT_EQ(r.m_bEvalGraphDisp, 0);
    EXPECT_EQ(r.m_nEvalGraphPosW, 512);
    EXPECT_EQ(r.m_nHashSize, 256);
    EXPECT_EQ(r.m_nThreadNum, -1);
    // THREAD_NUM=-1 read back gives 8 search threads on the 12/6 machine, as in the normalisation
    // cases.
    EXPECT_EQ(r.m_nSearchThreads, 8);
    EXPECT_EQ(r.m_nKomaotoVolume, 0);
    EXPECT_EQ(r.m_strKomaImgFile, "駒_２文字");
    EXPECT_EQ(r.m_nAnalysisTime, 30);
    EXPECT_EQ(r.m_strSenteName, "先手　名人");
    EXPECT_EQ(r.m_strGoteName, "後手～");
    EXPECT_EQ(r.m_bUseBook, 0);
    // m_bRandom was never set here, so SaveGame wrote its default and reading it back gives 1.
    EXPECT_EQ(r.m_bRandom, 1);
    EXPECT_EQ(r.m_nGoteLevel, 40);
    EXPECT_EQ(r.m_strFormSente, "四間飛車");
    EXPECT_EQ(r.m_nTcpMode, 1);
    EXPECT_EQ(r.m_strTcpUserName, "名人");
    EXPECT_EQ(r.m_nTcpClientPort, 5000);
    EXPECT_EQ(r.m_bTcpChangeSide, 1);
    EXPECT_EQ(r.m_nKifAnalysisLevel, 12);
    EXPECT_EQ(r.m_nOutputLevel, 5);  // never written, still there

    const std::string text = m_dir.Read("Tavrine.ini");
    EXPECT_NE(text.find("; user notes\r\n"), std::string::npos);
    EXPECT_NE(text.find("CUSTOM=keep\r\n"), std::string::npos);
    EXPECT_NE(text.find("[OTHER]\r\nA=b\r\n"), std::string::npos);
    EXPECT_TRUE(IsValidUtf8(text));
}

// With no file at first, each writer appends its own section with its keys in a fixed order. The
// sections follow the order of the calls, and SaveSetting also writes [ANALYSIS]. No TCP_PASSWORD
// line appears.
TEST_F(SettingTest, WritersKeepTheirKeyOrder)
{
    CSetting s(m_dir.Path("Tavrine.ini"));
    ASSERT_EQ(s.SaveGame(), 1);
    ASSERT_EQ(s.SaveTcp(), 1);
    ASSERT_EQ(s.SaveSetting(), 1);
    EXPECT_EQ(m_dir.Read("Tavrine.ini"),
              "[GAME]\r\nSENTE_NAME=\r\nGOTE_NAME=\r\nUSE_BOOK=YES\r\nBOOK_SEARCH=NO\r\nRANDOM=YES\r\n"
              "EXPECT_THINK=YES\r\nKIF_COMMENT_DISP=YES\r\nNYUUGYOKU=YES\r\nSENNICHITE_SEL=YES\r\n"
              "SENTE_PLAYER=0\r\nGOTE_PLAYER=1\r\nSENTE_LEVEL=3\r\nGOTE_LEVEL=3\r\nFORM_SENTE=全戦型\r\n"
              "FORM_GOTE=全戦型\r\nSENTE_COM_PORT=1\r\nGOTE_COM_PORT=1\r\n"
              "[TCP]\r\nTCP_MODE=0\r\nTCP_CLIENT_IP=127.0.0.1\r\nTCP_CLIENT_PORT=4081\r\nTCP_SERVER_PORT=4081\r\n"
              "TCP_USER_NAME=Tavrine\r\nTCP_KEEP_PASSWD=YES\r\nTCP_EXT_MODE=YES\r\n"
              "TCP_GAME_NAME_MODE=0\r\nTCP_GAME_NAME=Tavrine\r\nTCP_GAME_NAME_NO_SPECIFI=YES\r\n"
              "TCP_CHANGE_SIDE=NO\r\n"
              "[SETTING]\r\nHASH_SIZE=40\r\nTHREAD_NUM=0\r\nKOMAOTO_VOLUME=2\r\nKOMA_IMG_FILE=駒_１文字\r\n"
              "[ANALYSIS]\r\nTIME=10\r\n");
}

// The password is set again after each save, and the file must hold neither the new password, nor
// the one read from the file, nor the key itself.
TEST_F(SettingTest, PasswordNeverReachesTheFile)
{
    // A password found in the file is honoured for the run, but saving removes it from the file,
    // so the next run starts from the default.
    const std::string path = m_dir.Write("Tavrine.ini", "[TCP]\r\nTCP_PASSWORD=fromfile\r\n");
    CSetting s(path);
    EXPECT_EQ(s.m_strTcpPassword, "fromfile");
    // Runs with keeping on (1) and then off (0).
    for (int bKeep : {1, 0}) {
        s.m_bTcpKeepPasswd = bKeep;
        s.m_strTcpPassword = "s3cret-pw";
        ASSERT_EQ(s.SaveTcp(), 1);
        const std::string text = m_dir.Read("Tavrine.ini");
        EXPECT_EQ(text.find("s3cret-pw"), std::string::npos);
        EXPECT_EQ(text.find("fromfile"), std::string::npos);
        EXPECT_EQ(text.find("TCP_PASSWORD"), std::string::npos);
        EXPECT_EQ(s.m_strTcpPassword, "s3cret-pw");  // stays in memory for the run
    }
    // After the last save, with keeping off, a fresh object finds no password anywhere.
    EXPECT_EQ(CSetting(path).m_strTcpPassword, "");
}

namespace {

// Sends the log to a window text and a log file of its own while it lives.
class CLogCapture {
public:
    // m_window is built with output level 9 and its file on, so every line is written. The old
    // global is saved and then replaced, and the destructor puts it back, so captures nest and the
    // global never points at a window that is gone.
    explicit CLogCapture(const std::string& logPath) : m_window(9, true, logPath), m_pSaved(g_pInfoWindow)
    {
        g_pInfoWindow = &m_window;
    }
    ~CLogCapture() { g_pInfoWindow = m_pSaved; }
    // Window text only; the tests read the log file separately, through the temporary folder.
    std::string Text() const { return m_window.GetText(); }

private:
    CInfoWindow m_window;
    CInfoWindow* m_pSaved;
};

// The exact line, break included, that the log must show when keeping was asked for but the store
// refused.
const char* const KEEP_FAILED_LINE = "パスワードを保存できませんでした（パスワード保存サービスが利用できません）\r\n";

}  // namespace

// The store starts each case holding an older password for this account and one for another
// server, so the cases can show what is replaced, what is forgotten and what is left alone.
TEST_F(SettingTest, KeptPasswordGoesToTheSecretStoreOnly)
{
    struct Case {
        const char* name;
        int bKeep;
        bool bRefuse;
        bool bKeptExpected;
        const char* pReloaded;  // the password a new settings object reads
    };
    const Case cases[] = {
        {"keep", 1, false, true, "s3cret-pw"},
        {"keep off forgets the kept one", 0, false, false, ""},
        {"store refuses", 1, true, false, "older-pw"},  // the store still holds the older one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_kept = {{{"shogi.example", "名人"}, "older-pw"}, {{"other.example", "名人"}, "other-pw"}};
        m_store.m_bRefuse = c.bRefuse;
        const std::string path = m_dir.Write("Tavrine.ini", "[TCP]\r\nTCP_PASSWORD=fromfile\r\n");
        CSetting s(path);
        s.m_strTcpClientIp = "shogi.example";
        s.m_strTcpUserName = "名人";
        s.m_strTcpPassword = "s3cret-pw";
        s.m_bTcpKeepPasswd = c.bKeep;
        // Starts at the opposite of the expected value, so the check after the save proves that
        // SaveTcp wrote it.
        bool bKept = !c.bKeptExpected;
        {
            const CLogCapture log(m_dir.Path("Tavrine.log"));
            EXPECT_EQ(s.SaveTcp(&bKept), 1);  // the file is written whatever the store did
            // A line is expected only when keeping was asked for and failed; with keeping off,
            // nothing is logged.
            EXPECT_EQ(log.Text(), c.bKeptExpected || !c.bKeep ? "" : KEEP_FAILED_LINE);
        }
        EXPECT_EQ(bKept, c.bKeptExpected);

        // When the store refused, the entry still holds the older password, so it is checked only
        // through the reload below.
        const auto kept = m_store.m_kept.find({"shogi.example", "名人"});
        if (c.bKeptExpected) {
            EXPECT_EQ(kept->second, "s3cret-pw");
        } else if (!c.bRefuse) {
            EXPECT_EQ(kept, m_store.m_kept.end());
        }
        EXPECT_EQ((m_store.m_kept[{"other.example", "名人"}]), "other-pw");  // other accounts untouched

        const std::string text = m_dir.Read("Tavrine.ini");
        // No "pw" at all: neither the new password nor the older one may reach the settings file
        // or the log file.
        EXPECT_EQ(text.find("pw"), std::string::npos);
        EXPECT_EQ(text.find("TCP_PASSWORD"), std::string::npos);
        EXPECT_EQ(m_dir.Read("Tavrine.log").find("pw"), std::string::npos);
        m_store.m_bRefuse = false;
        // Worked outcomes: with keeping on, the new password comes from the store; with keeping
        // off, "" because the store forgot it and the file no longer has it; when refused, the
        // older password the store still holds.
        EXPECT_EQ(CSetting(path).m_strTcpPassword, c.pReloaded);
    }
}

// The cases show that the store is keyed by client address and user name and is asked before the
// file. The file counts only when the store has nothing for that pair, and with TCP_KEEP_PASSWD=NO
// the store is not asked.
TEST_F(SettingTest, PasswordIsReadFromTheStoreWhenKept)
{
    struct Case {
        const char* ini;
        const char* pExpected;
    };
    m_store.m_kept = {{{"127.0.0.1", "Tavrine"}, "kept-default"}, {{"shogi.example", "名人"}, "kept-named"}};
    const Case cases[] = {
        {"", "kept-default"},
        {"[TCP]\r\nTCP_CLIENT_IP=shogi.example\r\nTCP_USER_NAME=名人\r\n", "kept-named"},
        {"[TCP]\r\nTCP_PASSWORD=fromfile\r\n", "kept-default"},               // the store comes first
        {"[TCP]\r\nTCP_USER_NAME=someone\r\n", ""},                            // nothing kept for this user
        {"[TCP]\r\nTCP_USER_NAME=someone\r\nTCP_PASSWORD=fromfile\r\n", "fromfile"},  // an older file
        {"[TCP]\r\nTCP_KEEP_PASSWD=NO\r\n", ""},                               // not kept: store not asked
        {"[TCP]\r\nTCP_KEEP_PASSWD=NO\r\nTCP_PASSWORD=fromfile\r\n", "fromfile"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.ini).m_strTcpPassword, c.pExpected) << c.ini;
}

// Keeping is on by default, so one save moves a password from an older file into the store, under
// the default client address and the user read, and removes it from the file; the next read finds
// it in the store.
TEST_F(SettingTest, PasswordOfAnOlderFileMovesToTheStore)
{
    const std::string path = m_dir.Write("Tavrine.ini", "[TCP]\r\nTCP_USER_NAME=名人\r\nTCP_PASSWORD=fromfile\r\n");
    CSetting s(path);
    ASSERT_EQ(s.m_strTcpPassword, "fromfile");
    ASSERT_EQ(s.SaveTcp(), 1);
    EXPECT_EQ((m_store.m_kept[{"127.0.0.1", "名人"}]), "fromfile");
    EXPECT_EQ(m_dir.Read("Tavrine.ini").find("fromfile"), std::string::npos);
    EXPECT_EQ(CSetting(path).m_strTcpPassword, "fromfile");
}

// The POS_X line keeps its bare "\n" ending, and the keys the writers add come after the cut last
// line with "\r\n".
TEST_F(SettingTest, SavingKeepsEveryLineItDidNotSet)
{
    // Tavrine.ini is a link to a file with a CP932 line written by another program and a UTF-8 last line
    // cut inside its last character. Saving at exit must leave both as they were, and the link a link.
    const std::string head = "; メモ\r\n[GAME]\r\nSENTE_NAME=\x90\xE6\x8E\xE8\x81\x60\r\n[SETTING]\r\n";
    const std::string cut = "KOMA_IMG_FILE=駒_名\xE4\xBA";
    m_dir.Write("store.ini", head + "POS_X=5\n" + cut);
    // The relative target resolves beside the link, so the save must write through the link into
    // store.ini.
    ASSERT_EQ(symlink("store.ini", m_dir.Path("Tavrine.ini").c_str()), 0);
    CSetting s(m_dir.Path("Tavrine.ini"));
    EXPECT_EQ(s.m_strSenteName, "先手～");
    s.m_nPosX = -30;
    ASSERT_EQ(s.SavePos(), 1);
    ASSERT_EQ(s.SaveSetting(), 1);  // KOMA_IMG_FILE is set to the value read: its line stays
    // The added text begins with "\r\n" because the cut last line ended without a line break.
    EXPECT_EQ(m_dir.Read("store.ini"), head + "POS_X=-30\n" + cut +
                                           "\r\nPOS_Y=0\r\nHASH_SIZE=40\r\nTHREAD_NUM=0\r\nKOMAOTO_VOLUME=2\r\n"
                                           "[ANALYSIS]\r\nTIME=10\r\n");
    struct stat st;
    ASSERT_EQ(lstat(m_dir.Path("Tavrine.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(CSetting(m_dir.Path("Tavrine.ini")).m_nPosX, -30);
}

// A file with damaged lines: the keys on them keep their defaults, the good lines still count, and the
// damage is named by its lines for the start-up warning. Junk through and through is all damage.
TEST_F(SettingTest, DamagedLinesAreNamedAndTheirKeysKeepTheDefaults)
{
    using namespace std::string_literals;
    const CSetting partly = Read("[SETTING]\r\nHASH_SIZE=80\0\r\nBOOK_SIZE=8\r\nTHREAD_NUM=\x81\x01\r\n"s);
    EXPECT_EQ(partly.m_strFileError, "");
    EXPECT_EQ(partly.m_strFileDamage, m_dir.Path("Tavrine.ini") + ": 2行目など2行");
    EXPECT_EQ(partly.m_nHashSize, 40);
    EXPECT_EQ(partly.m_nBookSize, 8);
    EXPECT_EQ(partly.m_nThreadNum, 0);

    // Bytes of a fixed generator, such as a disk error may leave.
    std::string junk;
    // A fixed seed makes the 4,096 bytes the same on every run.
    std::uint32_t nSeed = 12345;
    for (int i = 0; i < 4096; i++) {
        nSeed = nSeed * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(nSeed >> 16));
    }
    const CSetting binary = Read(junk);
    // rfind with position 0 is a prefix test; only the start of the report is checked, since the
    // count depends on the junk.
    EXPECT_EQ(binary.m_strFileDamage.rfind(m_dir.Path("Tavrine.ini") + ": 1行目など", 0), 0u) << binary.m_strFileDamage;
    EXPECT_EQ(binary.m_nHashSize, 40);
    EXPECT_EQ(binary.m_nOutputLevel, 0);

    // A clean file must give no damage report at all.
    EXPECT_EQ(Read("[SETTING]\r\nHASH_SIZE=80\r\n").m_strFileDamage, "");
}

// A number the key cannot take is a damaged line: the default stands and the start-up warning names it.
TEST_F(SettingTest, NumbersOutOfTheirRangeAreDamagedLines)
{
    struct Case {
        const char* ini;
        int CSetting::*pMember;
        int nExpected;
        const char* damage;  // after the path; "" for none
    };
    // HASH_SIZE takes 0 to 3000, a leading plus included, and rejects -5, 3001, units, empty text
    // and numbers too large for int. BOOK_SIZE takes 4095 and rejects 2147483647 and anything
    // wider. Each rejected line keeps the default.
    const Case cases[] = {
        {"[SETTING]\nHASH_SIZE=0\n", &CSetting::m_nHashSize, 0, ""},  // sized from the memory
        {"[SETTING]\nHASH_SIZE=3000\n", &CSetting::m_nHashSize, 3000, ""},
        {"[SETTING]\nHASH_SIZE=+80\n", &CSetting::m_nHashSize, 80, ""},
        {"[SETTING]\nHASH_SIZE=-5\n", &CSetting::m_nHashSize, 40, "2行目"},
        {"[SETTING]\nHASH_SIZE=3001\n", &CSetting::m_nHashSize, 40, "2行目"},
        {"[SETTING]\nHASH_SIZE=abc\n", &CSetting::m_nHashSize, 40, "2行目"},
        {"[SETTING]\nHASH_SIZE=256MB\n", &CSetting::m_nHashSize, 40, "2行目"},
        {"[SETTING]\nHASH_SIZE=\n", &CSetting::m_nHashSize, 40, "2行目"},
        {"[SETTING]\nHASH_SIZE=12345678901\n", &CSetting::m_nHashSize, 40, "2行目"},
        {"[SETTING]\nBOOK_SIZE=0\n", &CSetting::m_nBookSize, 0, ""},  // the book sized from its file
        {"[SETTING]\nBOOK_SIZE=4095\n", &CSetting::m_nBookSize, 4095, ""},
        {"[SETTING]\nBOOK_SIZE=4294967300\n", &CSetting::m_nBookSize, 4, "2行目"},
        {"[SETTING]\nBOOK_SIZE=2147483647\n", &CSetting::m_nBookSize, 4, "2行目"},
        {"[SETTING]\nBOOK_SIZE=99999999999999999999999\n", &CSetting::m_nBookSize, 4, "2行目"},
        {"[SETTING]\nBOOK_SIZE=-1\n", &CSetting::m_nBookSize, 4, "2行目"},
        {"[SETTING]\nBOOK_SIZE=abc\n", &CSetting::m_nBookSize, 4, "2行目"},
        {"[TCP]\nTCP_CLIENT_PORT=0\n", &CSetting::m_nTcpClientPort, 4081, "2行目"},
        {"[TCP]\nTCP_CLIENT_PORT=70000\n", &CSetting::m_nTcpClientPort, 4081, "2行目"},
        {"[TCP]\nTCP_SERVER_PORT=4082x\n", &CSetting::m_nTcpServerPort, 4081, "2行目"},
        {"[KIF_ANALYSIS]\nLEVEL=41\n", &CSetting::m_nKifAnalysisLevel, 37, "2行目"},
        {"[ANALYSIS]\nTIME=0\n", &CSetting::m_nAnalysisTime, 10, "2行目"},
        // Damaged values and lines that are no text are counted together, in the order of the file.
        {"[SETTING]\nDEBUG=\x81\x01\nBOOK_SIZE=-1\nHASH_SIZE=x\n", &CSetting::m_nBookSize, 4, "2行目など3行"},
        {"[SETTING]\nHASH_SIZE=x\nBOOK_SIZE=8\n", &CSetting::m_nBookSize, 8, "2行目"},
    };
    // *c.damage is false only for the empty string, which stands for no damage.
    for (const Case& c : cases) {
        const CSetting setting = Read(c.ini);
        EXPECT_EQ(setting.*c.pMember, c.nExpected) << c.ini;
        EXPECT_EQ(setting.m_strFileDamage, *c.damage ? m_dir.Path("Tavrine.ini") + ": " + c.damage : "") << c.ini;
    }
}

// With a FIFO at the path, the test expects a "not a regular file" error, a save that returns 0,
// the FIFO still in place, and Waited() false.
TEST_F(SettingTest, AFifoInPlaceOfTheFileIsRefused)
{
    const CFifoTrap fifo(m_dir.Path("Tavrine.ini"));
    CSetting s(m_dir.Path("Tavrine.ini"));
    EXPECT_EQ(s.m_strFileError, m_dir.Path("Tavrine.ini") + ": not a regular file");
    EXPECT_EQ(s.SavePos(), 0);  // nor replaced by a regular file
    struct stat st;
    ASSERT_EQ(lstat(m_dir.Path("Tavrine.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(fifo.Waited());
}

namespace {

// Lets no file grow past one byte, so the writing of the temporary file fails; unlike a read-only
// folder this stops root too.
class CFileSizeLimit {
public:
    // Saves the current limit and sets the soft limit to one byte. It also ignores SIGXFSZ, so
    // going past the limit makes the write fail with an error instead of the signal ending the
    // test process. The destructor puts back both the limit and the handler.
    CFileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit tight = m_old;
        tight.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tight);
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }

private:
    rlimit m_old{};
    void (*m_pOldHandler)(int) = nullptr;
};

}  // namespace

// A path in a missing folder cannot be saved: SavePos returns 0 and m_strFileError is set.
TEST_F(SettingTest, WriteFailuresAreReportedAndLeaveTheOldFile)
{
    CSetting noFolder(m_dir.Path("missing/Tavrine.ini"));
    EXPECT_EQ(noFolder.SavePos(), 0);
    EXPECT_NE(noFolder.m_strFileError, "");

    const std::string bytes = "; メモ\r\n[SETTING]\r\nPOS_X=5\r\nKOMA_IMG_FILE=\x8B\xEE\r\n";
    CSetting s(m_dir.Write("Tavrine.ini", bytes));
    s.m_nPosX = 99;
    {
        // The limit lives only in this block, so the later saves are not held back by it.
        const CFileSizeLimit limit;
        EXPECT_EQ(s.SavePos(), 0);
    }
    EXPECT_NE(s.m_strFileError, "");
    // Root ignores folder permission bits, so the read-only folder case runs only for other users.
    if (geteuid() != 0) {
        chmod(m_dir.Path("").c_str(), 0555);
        EXPECT_EQ(s.SavePos(), 0);
        chmod(m_dir.Path("").c_str(), 0755);
    }
    // The original bytes, comment and encoded value included, must still be there after every
    // failed save.
    EXPECT_EQ(m_dir.Read("Tavrine.ini"), bytes);
    // The only entry left in the folder must be Tavrine.ini itself.
    int nFiles = 0;  // no temporary file left behind
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.Path("")))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);

    // With the limits lifted, the save succeeds and the error string is cleared, so m_strFileError
    // tells only of the last attempt.
    EXPECT_EQ(s.SavePos(), 1);
    EXPECT_EQ(s.m_strFileError, "");
}

TEST(SettingPath, LivesInTheDataFolderBesideTheProgram)
{
    const CSetting s;
    // The expected path joins GetExeDirPath's result straight onto "Data/", so that result must
    // already end with a separator.
    EXPECT_EQ(s.m_strIniPath, GetExeDirPath() + "Data/Tavrine.ini");
}
