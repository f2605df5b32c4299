// The analysis searches of the view through the game flow, the book moves of the position, the hash
// clear and a node of the search tree put on the board.
#include <cinttypes>
#include <cstdio>

#include "../platform/temp_dir.h"
#include "game/analysis.h"
#include "game_test_util.h"
#include "opening/book.h"
#include "search/cache.h"
#include "search/search.h"
#include "shared/setting.h"

namespace {

using namespace gametest;

class AnalysisTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        m_dir.Write("Tavrine.ini", "[ANALYSIS]\nTIME=25\n");
        m_pSetting = std::make_unique<CSetting>(m_dir.Path("Tavrine.ini"));
        g_pSetting = m_pSetting.get();
    }
    void TearDown() override
    {
        g_pSetting = nullptr;
        GameFlowTest::TearDown();
    }
    void Analyse(EAnalysisCommand command, int nLevel = 0)
    {
        const SAnalysisSettings s = GetAnalysisSettings(command, nLevel);
        m_pFlow->StartAnalysisSearch(s.nKind, s.nLevel, s.dSeconds);
    }
    // A record of three moves with no game, the cursor after the first.
    void LoadRecordWithNoGame()
    {
        StartGame(PLAYER_HUMAN, PLAYER_HUMAN);
        for (const char* usi : {"7g7f", "3c3d", "2g2f"})
            Human(usi);
        m_pFlow->OnStop();
        m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
        m_pFlow->GoToMove(1001, 0);
    }
    // The tree's text of a move of the position: its notation up to the first blank.
    static std::string TreeText(const std::string& usi, const CBoard& board)
    {
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(usi, board)) << usi;
        std::string text;
        sst.GetString(text);
        return text.substr(0, text.find(' '));
    }
    static CBoard After(CBoard board, const std::string& usi)
    {
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(usi, board)) << usi;
        Play(board, sst);
        return board;
    }
    static std::string HashLine(const CBoard& board)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "HASH:%" PRIX64 " PACK:%x\r\n", board.m_nHash,
                      static_cast<unsigned>(board.MochigomaPack));
        return line;
    }

    CTempDir m_dir;
    std::unique_ptr<CSetting> m_pSetting;
};

// Each command sets the document's analysis level and time and searches the position on the board with
// them, on cleared tables, with no used times or random play; a level search leaves the time at 0, and
// the next problem answer takes the ANALYSIS TIME setting again.
TEST_F(AnalysisTest, EachCommandSetsTheDocumentAndSearchesWithIt)
{
    struct SCase {
        EAnalysisCommand command;
        int nLevel;
        int nKind;
        int nDocLevel;
        double dSeconds;
    };
    const SCase cases[] = {
        {ANALYSIS_LEVEL, 7, SEARCH_NORMAL, 7, 0.0},
        {ANALYSIS_NEXT_MOVE, 0, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 25.0},
        {ANALYSIS_LEVEL, 20, SEARCH_NORMAL, 20, 0.0},
        {ANALYSIS_TSUME, 0, SEARCH_TSUME, LEVEL_SECONDS, 25.0},
        {ANALYSIS_NORMAL, 0, SEARCH_NORMAL, LEVEL_SECONDS, 0.0},
        {ANALYSIS_TSUME_DEFENCE, 0, SEARCH_TSUME_UKE, LEVEL_SECONDS, 25.0},
    };
    m_pDoc->m_bRandom = 1;
    m_pDoc->m_nTotalTime[0] = 100;
    m_pDoc->m_nTotalTime[1] = 200;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        const int nClears = m_search.m_nClears;
        Analyse(c.command, c.nLevel);
        EXPECT_EQ(m_pDoc->m_nAnalysisLevel, c.nDocLevel);
        EXPECT_EQ(m_pDoc->m_dAnalysisTime, c.dSeconds);
        EXPECT_EQ(m_pDoc->m_bAnalysis, 1);
        EXPECT_EQ(m_search.m_nClears, nClears + 1);
        EXPECT_EQ(m_search.m_nClearsUnderSearch, 0) << "the search before was not stopped first";
        ASSERT_TRUE(m_search.IsRunning());
        const CSearchRequest& r = m_search.m_Requests.back();
        EXPECT_EQ(r.m_nKind, c.nKind);
        EXPECT_EQ(r.m_nLevel, c.nDocLevel);
        EXPECT_EQ(r.m_dSeconds, c.dSeconds);
        EXPECT_EQ(r.m_bRandom, 0);
        EXPECT_EQ(r.m_nOwnTime, 0);
        EXPECT_EQ(r.m_nEnemyTime, 0);
        EXPECT_EQ(r.m_bPredicted, 0);
        EXPECT_EQ(r.m_Board.m_nHash, m_pDoc->m_CurrentBoard.m_nHash);
    }
}

// The result of an analysis is not played: the record and the board stay, and the flag goes back to 0.
TEST_F(AnalysisTest, TheResultIsNotPlayed)
{
    const CBoard before = m_pDoc->m_CurrentBoard;
    Analyse(ANALYSIS_NEXT_MOVE);
    EngineAnswers("7g7f");
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nHash, before.m_nHash);
    EXPECT_EQ(m_pDoc->m_bAnalysis, 0);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
}

// The answer of a command the person asked for is shown with the log turned off (output level 0): in the
// output window and in the status bar; the mate answers tell a proven "no mate" from an undecided search.
TEST_F(AnalysisTest, TheAnswerIsShownWhateverTheOutputLevel)
{
    struct SCase {
        EAnalysisCommand command;
        const char* szBest;  // USI, or "" for no move
        int nScore;
        int nTsumi;
        int nTsumiLen;
        const char* szLog;
        const char* szStatus;
    };
    const SCase cases[] = {
        {ANALYSIS_NEXT_MOVE, "7g7f", 35, -1, 0,
         "【次の一手回答】▲７六歩 [互角(35)]\r\n読み筋：▲７六歩 △３四歩\r\n", "▲７六歩 [互角(35)]"},
        {ANALYSIS_LEVEL, "2g2f", -700, -1, 0,
         "【探索結果】▲２六歩 [劣勢(-700)]\r\n読み筋：▲２六歩 △３四歩\r\n", "▲２六歩 [劣勢(-700)]"},
        {ANALYSIS_LEVEL, "", -30000, -1, 0, "【探索結果】指せる手がありません\r\n", "指せる手がありません"},
        {ANALYSIS_TSUME, "7g7f", 29999, 1, 3, "【詰め将棋回答】3手詰め ▲７六歩 △３四歩\r\n", "▲７六歩 (3手詰め)"},
        {ANALYSIS_TSUME, "", 0, 0, 0, "【詰め将棋回答】詰みなし\r\n", "詰みなし"},
        {ANALYSIS_TSUME, "", 0, -1, 0, "【詰め将棋回答】時間内に詰みを読み切れませんでした\r\n", "詰み不明（読み切れず）"},
        {ANALYSIS_TSUME_DEFENCE, "", 0, 1, 4, "【詰め受け】受けなし (4手で詰み)\r\n", "受けなし"},
        {ANALYSIS_TSUME_DEFENCE, "7g7f", 0, 0, 0, "【詰め受け】▲７六歩 で詰まない ▲７六歩 △３四歩\r\n", "▲７六歩"},
        {ANALYSIS_TSUME_DEFENCE, "", 0, -1, 0, "【詰め受け】時間内に受けを読み切れませんでした\r\n",
         "受け不明（読み切れず）"},
    };
    g_pInfoWindow->m_nOutputLevel = 0;
    const CBoard& board = m_pDoc->m_CurrentBoard;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szLog);
        TakeLog();
        Analyse(c.command, 3);
        CSearchResult result;
        result.m_sstBest.Clear();
        if (*c.szBest != '\0') {
            ASSERT_TRUE(result.m_sstBest.SetFromUSI(c.szBest, board));
            CBoard after = After(board, c.szBest);
            CSST reply;
            ASSERT_TRUE(reply.SetFromUSI("3c3d", after));
            (c.command == ANALYSIS_NEXT_MOVE || c.command == ANALYSIS_LEVEL ? result.m_PV : result.m_TsumePV) =
                {result.m_sstBest, reply};
        }
        result.m_sstBest.m_nScore = static_cast<std::int16_t>(c.nScore);
        result.m_nTsumi = c.nTsumi;
        result.m_nTsumiLen = c.nTsumiLen;
        m_search.m_Result = result;
        m_search.m_nResultTag = m_search.m_nTag;
        m_search.m_bRunning = false;
        m_pFlow->OnSearchFinish(RESULT_MOVE);
        EXPECT_EQ(TakeLog(), c.szLog);
        EXPECT_EQ(m_view.m_strStatus[1], c.szStatus);
    }
    // The log stays off for everything else.
    OutputLog("other\r\n", 0x000000, 0);
    EXPECT_EQ(TakeLog(), "");
}

// An analysis stopped before its end never sends its result; the engine's move in the game started next
// is still played.
TEST_F(AnalysisTest, AStoppedAnalysisDoesNotSwallowTheNextGameMove)
{
    Analyse(ANALYSIS_NORMAL);
    m_pFlow->OnStop();
    EXPECT_FALSE(m_search.IsRunning());
    StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
    ASSERT_EQ(Status(), GAME_STATUS_THINKING);
    EngineAnswers("7g7f");
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
}

// The book of the record's start position lists the moves; a start that is none of the set-ups uses the
// even-game book 0.
TEST_F(AnalysisTest, BookDisplayUsesTheStartPositionsBook)
{
    struct SCase {
        int nStart;  // a set-up index, or -1 for the even start with one move made
        const char* szBookLine;
    };
    const SCase cases[] = {{TEAI_HIRATE, "定跡ファイル：0\r\n"},
                           {TEAI_KAKU, "定跡ファイル：3\r\n"},
                           {-1, "定跡ファイル：0\r\n"}};
    static CBook books[CBook::BOOK_NUM];
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nStart);
        if (c.nStart >= 0) {
            m_pDoc->Init(c.nStart);
        } else {
            CBoard board;
            board.InitHirate();
            const CBoard start = After(board, "7g7f");
            m_pDoc->Init(TEAI_OTHER, &start);
        }
        ASSERT_EQ(m_pDoc->m_StartBoard.GetTeaiIndex(), c.nStart);
        TakeLog();
        ShowBookMoves(*m_pDoc, books);
        EXPECT_EQ(FirstColour(), 0x808000u);
        const std::string log = TakeLog();
        const std::string head = std::string("+++ 定跡の探索\r\n") + c.szBookLine + "■■■定跡なし\r\n処理時間：";
        EXPECT_EQ(log.substr(0, head.size()), head) << log;
        EXPECT_EQ(log.substr(log.size() - 5), "秒\r\n");
    }
}

// Every table is zeroed; a table without cells is skipped with its one line, and nothing else is logged.
TEST_F(AnalysisTest, HashClearZeroesTheTablesAndReportsOnesWithoutCells)
{
    CCache tables[5];
    ASSERT_EQ(tables[0].Init(1u << 20, CCache::MODE_NORMAL), 1);
    ASSERT_EQ(tables[2].Init(1u << 20, CCache::MODE_TSUME_OUTE), 1);
    ASSERT_EQ(tables[4].Init(1u << 20, CCache::MODE_SENNICHITE), 1);
    CBoard board;
    board.InitHirate();
    CCacheCell cell{};
    cell.m_nFlags = CACHE_USED;
    cell.m_nScore = 123;
    tables[0].Set(board, cell);
    tables[0].m_nCollision = 3;
    tables[2].m_pCell[5] = 0xAB;
    tables[2].m_nUsed = 1;
    ASSERT_NE(tables[0].m_nUsed, 0u);
    TakeLog();

    ClearHashTables({&tables[0], &tables[1], &tables[2], &tables[3], &tables[4]});
    const std::string line = "CCache::Clear() 初期化を行う前にクリアしようとした\r\n";
    EXPECT_EQ(TakeLog(), line + line);
    for (int i : {0, 2, 4}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tables[i].m_nUsed, 0u);
        EXPECT_EQ(tables[i].m_nCollision, 0u);
    }
    CCacheCell after{};
    tables[0].GetCopy(board, after);
    EXPECT_FALSE(after.IsUsed());
    EXPECT_EQ(tables[2].m_pCell[5], 0);
}

// The tables are never cleared under a running search: a thinking engine is stopped first and its game
// is interrupted as "中断" interrupts it, ready to be resumed.
TEST_F(AnalysisTest, HashClearStopsARunningSearchFirst)
{
    StartGame(PLAYER_ENGINE, PLAYER_HUMAN);
    ASSERT_TRUE(m_search.IsRunning());
    m_pFlow->ClearEngineHashTables();
    EXPECT_FALSE(m_search.IsRunning());
    EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
    EXPECT_TRUE(m_pFlow->CanResume());
}

// With no game a picked node is only shown: the record and its cursor stay, the board shows the node's
// position and its hash is logged; the root puts the cursor's position back.
TEST_F(AnalysisTest, TreePickWithNoGameKeepsTheRecord)
{
    LoadRecordWithNoGame();
    const CBoard atCursor = m_pDoc->m_CurrentBoard;
    std::string kept;
    m_pDoc->m_Kifu[2].GetString(kept);
    std::string path[TREE_PATH_SIZE];
    path[0] = TreeText("8c8d", atCursor);
    path[1] = TreeText("2g2f", After(atCursor, "8c8d"));
    TakeLog();

    m_pFlow->ShowTreeNode(path, TREE_PATH_SIZE);
    const CBoard node = After(After(atCursor, "8c8d"), "2g2f");
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nHash, node.m_nHash);
    EXPECT_EQ(TakeLog(), HashLine(node));
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 1);
    EXPECT_EQ(m_pDoc->m_nLastMove, 3);
    EXPECT_EQ(m_pDoc->m_Kifu.m_nSize, 3);
    std::string last;
    m_pDoc->m_Kifu[2].GetString(last);
    EXPECT_EQ(last, kept);

    std::string root[TREE_PATH_SIZE];
    m_pFlow->ShowTreeNode(root, TREE_PATH_SIZE);
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nHash, atCursor.m_nHash);
    EXPECT_EQ(TakeLog(), HashLine(atCursor));
}

// During a game a pick stops the engine and interrupts the game with the record ending at the board's
// position; a second pick with the game already interrupted keeps the record.
TEST_F(AnalysisTest, TreePickInterruptsARunningGame)
{
    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    Human("7g7f");
    ASSERT_TRUE(m_search.IsRunning());
    std::string path[TREE_PATH_SIZE];
    path[0] = TreeText("3c3d", m_pDoc->m_CurrentBoard);
    m_pFlow->ShowTreeNode(path, TREE_PATH_SIZE);
    EXPECT_FALSE(m_search.IsRunning());
    EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);

    m_pFlow->GoToMove(-1, 0);
    std::string root[TREE_PATH_SIZE];
    m_pFlow->ShowTreeNode(root, TREE_PATH_SIZE);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 0);
    EXPECT_EQ(m_pDoc->m_nLastMove, 1);
}

// A text that does not read as a move against the board is refused and the rest are still tried.
TEST_F(AnalysisTest, TreePickSkipsATextThatIsNoMove)
{
    LoadRecordWithNoGame();
    const CBoard atCursor = m_pDoc->m_CurrentBoard;
    std::string path[TREE_PATH_SIZE];
    path[0] = "銀55-44";
    path[1] = TreeText("8c8d", atCursor);
    TakeLog();
    m_pFlow->ShowTreeNode(path, TREE_PATH_SIZE);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("CBoard::Move()  指し手が無効\r\n"), std::string::npos) << log;
    const CBoard node = After(atCursor, "8c8d");
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nHash, node.m_nHash);
    EXPECT_NE(log.find(HashLine(node)), std::string::npos) << log;
}

}  // namespace
