// Series of games: the records saved with their numbers and result words, the sides exchanged, every
// result counted; the start-position list and its errors.
#include <filesystem>
#include <fstream>

#include "game_test_util.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "protocol/net_protocol.h"
#include "remote/tcp.h"

namespace {

using namespace gametest;
namespace fs = std::filesystem;

class SeriesTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        m_folder = fs::temp_directory_path() / ("tavrine_series_" + std::to_string(getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        CGameFiles files;
        files.strKifFolder = (m_folder / "KIF").string();  // not there yet: the flow creates it
        files.strEvenBoard = (m_folder / "EvenBoard.txt").string();
        m_pFlow->SetFiles(files);
    }
    void TearDown() override
    {
        fs::remove_all(m_folder);
        GameFlowTest::TearDown();
    }
    std::vector<std::string> SavedNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder / "KIF"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string SavedText(const std::string& name) const
    {
        std::string bytes, text;
        EXPECT_TRUE(ReadFileBytes((m_folder / "KIF" / name).string(), bytes));
        EXPECT_TRUE(DecodeExternalText(bytes, text));
        return text;
    }
    // A series against a network client from the start-position list; the server listens on any port.
    void StartListSeries(int nGames, int nTcpMode)
    {
        m_view.m_Messages.clear();
        CNewGameConditions conditions = m_pFlow->BeginNewGame();
        conditions.nPlayerKind[0] = PLAYER_TCP_SERVER;
        conditions.nPlayerKind[1] = PLAYER_ENGINE;
        conditions.nTcpMode = nTcpMode;
        conditions.bRenzoku = 1;
        conditions.nRenzokuTotal = nGames;
        conditions.bEvenBoard = 1;
        conditions.nTcpServerPort = 0;
        conditions.strTcpPassword = "pw";  // the server is not started without one
        m_pFlow->NewGame(conditions);
    }
    void WriteList(const std::string& text)
    {
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "EvenBoard.txt", std::ios::binary) << text;
    }

    fs::path m_folder;
};

TEST_F(SeriesTest, ThreeEngineGamesAreSavedNumberedWithSidesSwapped)
{
    m_search.m_Script = {"7g7f", "resign"};  // game 1: the second player resigns
    StartGame(PLAYER_ENGINE, PLAYER_ENGINE, 3);
    const std::string prefix = m_pDoc->m_strKifPrefix;
    ASSERT_EQ(m_pDoc->m_nRenzokuRest, 2);
    while (m_search.Finish())
        m_pFlow->OnSearchFinish(RESULT_MOVE);
    // Game 2: kings walk to a fourfold repetition with the engine to move, a draw.
    for (int i = 0; i < 3; i++)
        for (const char* usi : {"5i4h", "5a4b", "4h5i", "4b5a"})
            m_search.m_Script.push_back(usi);
    while (m_search.Finish())
        m_pFlow->OnSearchFinish(RESULT_MOVE);
    m_search.m_Script = {"resign"};  // game 3: the first player resigns at once
    while (m_search.Finish())
        m_pFlow->OnSearchFinish(RESULT_MOVE);

    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nRenzokuRest, 0);
    EXPECT_FALSE(m_search.m_bRunning);
    EXPECT_TRUE(m_view.m_Results.empty());  // a series counts its results and shows none
    // The panel is drawn anew with the series' end, and the title counts the last game too.
    EXPECT_GT(m_view.m_nInfoRedraws, 0);
    EXPECT_NE(m_view.m_strTitle.find("2勝 0敗 1分"), std::string::npos) << m_view.m_strTitle;
    EXPECT_EQ(m_pDoc->m_nResultCount[0], 2);
    EXPECT_EQ(m_pDoc->m_nResultCount[2], 1);
    const std::vector<std::string> expected = {prefix + "_001_勝.kif", prefix + "_002_分.kif", prefix + "_003_勝.kif"};
    ASSERT_EQ(SavedNames(), expected);
    // The first player of game 1 is the second of game 2 and the first again of game 3.
    const char* const szFirst[] = {"先手：Sente", "先手：Gote", "先手：Sente"};
    for (int i = 0; i < 3; i++) {
        const std::string text = SavedText(expected[i]);
        EXPECT_NE(text.find(szFirst[i]), std::string::npos) << expected[i] << "\n" << text;
    }
    EXPECT_NE(SavedText(expected[1]).find("千日手"), std::string::npos);
}

TEST_F(SeriesTest, AnUnsavableRecordIsReportedOnTheScreen)
{
    fs::create_directories(m_folder);
    std::ofstream(m_folder / "KIF") << "a file where the folder should be";
    m_search.m_Script = {"resign"};
    StartGame(PLAYER_ENGINE, PLAYER_HUMAN, 2);
    ASSERT_TRUE(m_search.Finish());
    m_pFlow->OnSearchFinish(RESULT_MOVE);
    ASSERT_EQ(m_view.m_Messages.size(), 1u);
    EXPECT_NE(m_view.m_Messages[0].find("書き込みオープンできません"), std::string::npos);
    // The series goes on: the person now moves first.
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
}

TEST_F(SeriesTest, TheListFileMustHoldUsableBlocks)
{
    CBoard board{};
    board.InitHirate();
    const std::string hirate = board.GetBODString(0, 0);
    const struct {
        const char* szName;
        std::string text;  // empty name: no file
        bool bStarts;
    } cases[] = {
        {"no file", "", false},
        {"no block", "# only a comment\n", false},
        {"a block too long for its slot", "<BOARD>\n" + std::string(1100, 'x') + "\n" + hirate + "</BOARD>\n", false},
        {"a block that is no position", "<BOARD>\nnothing\n</BOARD>\n", false},
        {"a block whose comment lines are skipped", "<BOARD>\n# note\n" + hirate + "</BOARD>\n", true},
    };
    CTcp tcp;
    MakeFlow(CGameLinks{{nullptr, nullptr}, &tcp, nullptr});
    for (const auto& c : cases) {
        fs::remove_all(m_folder);
        if (!c.text.empty())
            WriteList(c.text);
        CGameFiles files;
        files.strEvenBoard = (m_folder / "EvenBoard.txt").string();
        m_pFlow->SetFiles(files);
        StartListSeries(2, 0);
        EXPECT_EQ(m_view.m_Messages.empty(), c.bStarts) << c.szName;
        EXPECT_EQ(Status(), GAME_STATUS_NO_GAME) << c.szName;
        // The list read, the server waits for the client's login; the protocol then starts the game.
        EXPECT_EQ(m_pDoc->m_nTcpState, c.bStarts ? 1 : 0) << c.szName;
        if (c.bStarts) {
            EXPECT_EQ(m_pFlow->GetEvenBoardCount(), 1);
            m_pDoc->m_nTcpState = 10;
            m_pFlow->GameStart();
            EXPECT_EQ(Status(), GAME_STATUS_WAIT_TCP);
        }
        tcp.Close();
    }
}

TEST_F(SeriesTest, AnUnreadableListEntryEndsTheSeriesNamingTheEntry)
{
    CBoard board{};
    board.InitHirate();
    WriteList("<BOARD>\n" + board.GetBODString(0, 0) + "</BOARD>\n<BOARD>\nnothing\n</BOARD>\n");
    CTcp tcp;
    MakeFlow(CGameLinks{{nullptr, nullptr}, &tcp, nullptr});
    CGameFiles files;
    files.strKifFolder = (m_folder / "KIF").string();
    files.strEvenBoard = (m_folder / "EvenBoard.txt").string();
    m_pFlow->SetFiles(files);
    const auto start = [&] { StartListSeries(6, 1); };
    // The list is shuffled: while the unreadable entry comes first, the first game does not start.
    start();
    for (int i = 0; i < 30 && !m_view.m_Messages.empty(); i++) {
        ASSERT_EQ(m_view.m_Messages.size(), 1u);
        EXPECT_NE(m_view.m_Messages[0].find("の2番目の局面を設定できません"), std::string::npos) << m_view.m_Messages[0];
        EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
        EXPECT_FALSE(m_pFlow->IsGameUnderWay());
        tcp.Close();
        start();
    }
    ASSERT_TRUE(m_view.m_Messages.empty());
    // Two games from the readable entry (each position is played with both sides), both ending at once.
    for (int nGame = 0; nGame < 2; nGame++) {
        ASSERT_EQ(m_pDoc->m_nTcpState, 1) << nGame;  // the client logs in
        m_pDoc->m_nTcpState = 10;
        m_pFlow->GameStart();
        ASSERT_NE(Status(), GAME_STATUS_NO_GAME);
        m_pFlow->GoToMove(0, 1);
        m_pDoc->m_nWinner = m_pDoc->m_nPlayerKind[0] == PLAYER_ENGINE ? 0 : 1;  // the engine wins
        m_pDoc->AddResult();
        m_pFlow->GameEnd();
    }
    // The third game would start from the unreadable entry: the series ends there, saying which entry,
    // instead of going on from the last game's final position.
    ASSERT_EQ(m_view.m_Messages.size(), 1u);
    EXPECT_NE(m_view.m_Messages[0].find("の2番目の局面を設定できません"), std::string::npos) << m_view.m_Messages[0];
    EXPECT_NE(m_view.m_Messages[0].find("連続対局を終了します"), std::string::npos);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nTcpState, 0);
    EXPECT_EQ(m_pDoc->m_nRenzokuRest, 0);
    EXPECT_FALSE(m_pFlow->IsGameUnderWay());
    EXPECT_EQ(tcp.GetConnectState(), 0);
    // The title counts both games.
    EXPECT_NE(m_view.m_strTitle.find("2勝 0敗 0分"), std::string::npos) << m_view.m_strTitle;
}

TEST_F(SeriesTest, NoPredictedSearchOfTheOldGameStartsOnTheNextGame)
{
    // Game 1: the engine (first player) takes the king; with sides exchanged the person opens game 2.
    const CBoard board = FromSfen("4k4/4R4/9/9/9/9/9/9/K8 b - 1");
    m_pDoc->m_StartBoard = board;
    m_pDoc->m_CurrentBoard = board;
    m_pDoc->m_nPlayerKind[0] = PLAYER_ENGINE;
    m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
    m_pDoc->m_bRenzoku = 1;
    m_pDoc->m_nRenzokuTotal = 2;
    m_pDoc->m_nRenzokuRest = 1;
    m_pDoc->m_bExpectThink = 1;
    m_pFlow->GameStart();
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    m_search.m_RawMove = BoardMove(board, Sq(5, 2), Sq(5, 1));
    m_search.m_Expected = BoardMove(board, Sq(9, 9), Sq(9, 8));  // the old game's expected reply
    EngineAnswers("raw");
    EXPECT_EQ(m_pDoc->m_nResultCount[0], 1);
    // Game 2 waits for the person at the even start; the engine does not search.
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(m_search.m_Requests.size(), 1u);
    EXPECT_FALSE(m_search.m_bRunning);
}

TEST_F(SeriesTest, ASerialOpponentMovingSecondGetsThirtySecondsBeforeTheNextGame)
{
    CPtyPeer peer;
    CComPort ports[2];
    MakeFlow(CGameLinks{{&ports[0], &ports[1]}, nullptr, nullptr});
    CGameFiles files;
    files.strKifFolder = (m_folder / "KIF").string();
    files.strComDevice[0] = files.strComDevice[1] = peer.Path();
    m_pFlow->SetFiles(files);
    StartGame(PLAYER_COM, PLAYER_ENGINE, 2);
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_COM);
    m_pFlow->ProcessReceivedMove("%TORYO", 0);
    EXPECT_EQ(m_pDoc->m_nResultCount[0], 1);  // the engine won
    // Sides exchanged: the serial player moves second, so the next game waits.
    EXPECT_EQ(m_pDoc->m_nPlayerKind[1], PLAYER_COM);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    const std::size_t nSearches = m_search.m_Requests.size();
    m_view.Advance(29999);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_TRUE(m_pFlow->IsGameUnderWay());  // no tool takes the engine in the pause
    m_view.Advance(1);
    EXPECT_EQ(Status(), GAME_STATUS_THINKING);
    EXPECT_EQ(m_search.m_Requests.size(), nSearches + 1);
    ports[0].Close();
    ports[1].Close();
}

}  // namespace

namespace {

using namespace gametest;

TEST_F(GameFlowTest, TheNextNetworkGameOfASeriesIsAskedForWithoutReconnecting)
{
    CTcp tcp;  // not connected: a LOGIN or a game name cannot go out
    MakeFlow(CGameLinks{{nullptr, nullptr}, &tcp, nullptr});
    const struct {
        const char* szName;
        int nTcpMode, bExtLogin;
        int nStateAtOnce;      // the protocol state GameStart leaves
        int nScheduled;        // pauses asked for
        const char* szMessage; // what the person is told once the line does not go out; "" nothing
    } cases[] = {
        {"one-to-one client: LOGIN again after a pause", 1, 0, 0, 1, "TCP:ログイン 送信エラー"},
        {"game-server client: waits for the next summary", 0, 0, 3, 0, ""},
        // The side changes only with a game name that went out (the loopback series shows it going out).
        {"extended mode: the game name again", 0, 1, 0, 0, "TCP:【拡張モード】GameName送信エラー"},
    };
    for (const auto& c : cases) {
        m_view.m_Scheduled.clear();
        m_view.m_Messages.clear();
        m_pDoc->m_nPlayerKind[0] = PLAYER_ENGINE;
        m_pDoc->m_nPlayerKind[1] = PLAYER_TCP_CLIENT;
        m_pDoc->m_bRenzoku = 1;
        m_pDoc->m_nResultCount[0] = 1;
        m_pDoc->m_nTcpMode = c.nTcpMode;
        m_pDoc->m_bTcpExtMode = c.bExtLogin;
        if (c.bExtLogin) {
            m_pDoc->m_nTcpState = TCP_STATE_LOGIN_ONLY_EXT;
            m_pFlow->NetProtocol().OnLine("##[LOGIN] +OK x1");  // the server confirmed the extended login
        }
        ASSERT_EQ(m_pFlow->NetProtocol().IsExtLogin(), c.bExtLogin) << c.szName;
        m_pDoc->m_nTcpState = 0;
        m_pDoc->m_bTcpGameSideFree = m_pDoc->m_bTcpChangeSide = 1;
        m_pDoc->m_strTcpGameSide = "+";
        m_pFlow->GameStart();
        EXPECT_EQ(m_pDoc->m_nTcpState, c.nStateAtOnce) << c.szName;
        EXPECT_EQ(static_cast<int>(m_view.m_Scheduled.size()), c.nScheduled) << c.szName;
        EXPECT_EQ(m_pDoc->m_strTcpGameSide, "+") << c.szName;
        EXPECT_TRUE(m_search.m_Requests.empty()) << c.szName;
        TakeLog();
        m_view.Advance(1000);
        const std::vector<std::string> expected =
            *c.szMessage ? std::vector<std::string>{c.szMessage} : std::vector<std::string>{};
        EXPECT_EQ(m_view.m_Messages, expected) << c.szName;
        EXPECT_EQ(m_pDoc->m_nTcpState, c.nStateAtOnce) << c.szName;
    }
}

}  // namespace
