// The game flow against the real engine through the search's front door: the engine's move arrives with
// the finish message and is played.
#include <filesystem>

#include "board/movegen.h"
#include "game_test_util.h"
#include "search/program_objects.h"

namespace {

using namespace gametest;

TEST_F(GameFlowTest, APersonPlaysTheEngineThroughItsDoor)
{
    CProgramObjectsOptions options;
    options.strIniPath = (std::filesystem::temp_directory_path() / "tavrine_flow_no_such.ini").string();
    options.bOutput = options.bTreeView = options.bBooks = false;
    options.nSearchThreads = 1;
    CProgramObjects objects(options);
    CSearchDoor door(*objects.Search(), &m_receiver);
    CDoorGameSearch engine(door);
    m_pFlow = std::make_unique<CGameFlow>(*m_pDoc, &engine, CGameLinks{}, m_view);

    StartGame(PLAYER_HUMAN, PLAYER_ENGINE);
    for (const char* usi : {"7g7f", "2g2f"}) {
        const CBoard before = (Human(usi), m_pDoc->m_CurrentBoard);
        ASSERT_EQ(Status(), GAME_STATUS_THINKING);
        ASSERT_TRUE(m_receiver.waitForMessage(60000)) << "the engine did not answer";
        m_receiver.pump([this](const PostedMessage& msg) {
            ASSERT_EQ(msg.nMsg, WM_SEARCH_FINISH);
            m_pFlow->OnSearchFinish(msg.lParam);
        });
        ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
        CBoard board = before;
        CSST store[SST_LIST_MAX];
        CSSTBase legal(store, SST_LIST_MAX);
        GenLegalMoves(board, legal);
        EXPECT_GE(legal.Find(m_pDoc->m_Kifu[m_pDoc->m_nLastMove - 1]), 0);
    }
    EXPECT_EQ(m_pDoc->m_nLastMove, 4);
    m_pFlow->OnStop();
    EXPECT_FALSE(engine.IsRunning());
}

}  // namespace
