// The new game's conditions kept in the settings file: every field the dialog shows, the pondering as the
// person ticked it (a game between programs plays without it), and a file that cannot be written told.
#include <filesystem>

#include "../platform/temp_dir.h"
#include "game_test_util.h"
#include "platform/secret_store.h"
#include "shared/setting.h"

namespace {

using namespace gametest;

// No desktop store in the tests: a password is never kept.
class CNoStore : public ISecretStore {
public:
    bool Store(const SSecretAccount&, const std::string&, std::string* pError) override
    {
        if (pError)
            *pError = "no store";
        return false;
    }
    std::optional<std::string> Lookup(const SSecretAccount&, std::string* pError) override
    {
        if (pError)
            *pError = "no store";
        return std::nullopt;
    }
    bool Clear(const SSecretAccount&, std::string*) override { return true; }
};

class ConditionsTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        SetSecretStoreOverride(&m_store);
        m_pSetting = std::make_unique<CSetting>(m_dir.Write("Tavrine.ini", ""));
        g_pSetting = m_pSetting.get();
    }
    void TearDown() override
    {
        g_pSetting = nullptr;
        SetSecretStoreOverride(nullptr);
        GameFlowTest::TearDown();
    }
    CTempDir m_dir;
    CNoStore m_store;
    std::unique_ptr<CSetting> m_pSetting;
};

TEST_F(ConditionsTest, ANewGameKeepsWhatWasChosenForTheNextOne)
{
    CNewGameConditions c = m_pFlow->BeginNewGame();
    c.nPlayerKind[0] = c.nPlayerKind[1] = PLAYER_ENGINE;
    c.nLevel[0] = c.nLevel[1] = 1;
    c.nComPort[0] = 2;
    c.nComPort[1] = 3;
    c.bExpectThink = 1;
    c.bTcpGameNameNoSpecifi = 0;  // the file's default is on
    c.bTcpChangeSide = 1;
    m_pFlow->NewGame(c);
    // Two programs play without pondering, and the condition block says so.
    EXPECT_EQ(m_pDoc->m_bExpectThink, 0);
    EXPECT_NE(TakeLog().find("              予測読み：0\r\n"), std::string::npos);

    const CSetting reread(m_dir.Path("Tavrine.ini"));
    const struct {
        const char* szKey;
        int nSaved;
        int nExpected;
    } cases[] = {
        {"EXPECT_THINK as ticked", reread.m_bExpectThink, 1},
        {"SENTE_COM_PORT untouched", reread.m_nSenteComPort, 2},
        {"GOTE_COM_PORT untouched", reread.m_nGoteComPort, 3},
        {"TCP_GAME_NAME_NO_SPECIFI", reread.m_bTcpGameNameNoSpecifi, 0},
        {"TCP_CHANGE_SIDE", reread.m_bTcpChangeSide, 1},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.nSaved, entry.nExpected) << entry.szKey;
    EXPECT_TRUE(m_view.m_Messages.empty());
}

TEST_F(ConditionsTest, ASettingsFileThatCannotBeWrittenIsToldAndTheGameStartsAllTheSame)
{
    // A folder where the settings file should be.
    std::filesystem::remove(m_dir.Path("Tavrine.ini"));
    std::filesystem::create_directories(m_dir.Path("Tavrine.ini"));
    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    ASSERT_EQ(m_view.m_Messages.size(), 1u);
    EXPECT_EQ(m_view.m_Messages[0].rfind("対局条件を設定ファイルに保存できませんでした。\n", 0), 0u) << m_view.m_Messages[0];
    EXPECT_GT(m_view.m_Messages[0].size(), std::string("対局条件を設定ファイルに保存できませんでした。\n").size());
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
}

}  // namespace
