// One user of the engine at a time, through the board view over the real engine: in every state a game
// can be in, the benchmark, the kifu analysis, the move analysis and the position transforms are greyed
// (their reason the status tip) and refused by their handlers while the game is under way, and run with
// the game stopped or with none; a study search is refused only while the game's engine thinks; and a
// command that reads the books is greyed and refused while a book reload frees and rebuilds them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/dlg_kif_analysis.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"
#include "tools/benchmark.h"
#include "view_engine_fixture.h"

namespace {

// The states of a game the commands are tried in.
enum class EGame { ENGINE_THINKS, PERSON_TO_MOVE, SERIAL_TO_MOVE, SERIES_PAUSE, NETWORK_STAGE, STOPPED, NONE };

struct SOwnerCase {
    const char* szName;
    EGame game;
    bool bGameUnderWay;  // the benchmark and the kifu analysis wait
    bool bEngineThinks;  // a study search waits
};

const char* const kGameRefusal = "対局中は実行できません。対局を中断してから実行してください。";
const char* const kBookChangeRefusal = "探索中・対局中は定跡を変更できません。";
const char* const kToolRefusal = "対局中・探索中・通信対局中はツールを実行できません。";
const int kTransforms[] = {ID_MIRROR_BOARD, ID_ROTATE_POSITION, ID_CHANGE_SIDE};

// A serial-port opponent that never answers: the slave side of a pty pair for the view's link.
class CSilentSerialPeer {
public:
    CSilentSerialPeer()
    {
        char name[256] = {};
        EXPECT_EQ(openpty(&m_nMaster, &m_nSlave, name, nullptr, nullptr), 0);
        m_strPath = name;
        fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    }
    ~CSilentSerialPeer()
    {
        close(m_nSlave);
        close(m_nMaster);
    }
    CSilentSerialPeer(const CSilentSerialPeer&) = delete;
    CSilentSerialPeer& operator=(const CSilentSerialPeer&) = delete;
    const std::string& Path() const { return m_strPath; }

private:
    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_strPath;
};

class ViewEngineOwnerTest : public CViewEngineFixture, public ::testing::WithParamInterface<SOwnerCase> {
protected:
    ViewEngineOwnerTest()
    {
        // Message boxes are answered with OK and their texts kept.
        QObject::connect(&m_boxes, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr)
                return;
            m_Messages.push_back(pBox->text().toStdString());
            pBox->accept();
        });
        m_boxes.start(5);
        CGameFiles files;
        files.strKifFolder = m_dir.Path("KIF");
        files.strComDevice[0] = files.strComDevice[1] = m_peer.Path();
        m_pView->GetFlow().SetFiles(files);
    }
    ~ViewEngineOwnerTest() override
    {
        m_pView->GetFlow().OnStop();
        m_pDoc->m_nTcpState = 0;
        for (CComPort& port : m_pView->m_comPort)
            port.Close();
    }

    void NewGame(int nKind0, int nKind1, int nGames = 1)
    {
        CGameFlow& flow = m_pView->GetFlow();
        CNewGameConditions c = flow.BeginNewGame();
        c.nPlayerKind[0] = nKind0;
        c.nPlayerKind[1] = nKind1;
        c.nLevel[0] = c.nLevel[1] = 1;
        c.nStartIdx = 0;
        c.bRenzoku = nGames > 1;
        c.nRenzokuTotal = nGames;
        flow.NewGame(c);
    }
    void Reach(EGame game)
    {
        CGameFlow& flow = m_pView->GetFlow();
        switch (game) {
        case EGame::ENGINE_THINKS:
            // The engine's result is played only when the event loop delivers it.
            NewGame(PLAYER_ENGINE, PLAYER_HUMAN);
            ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_THINKING);
            break;
        case EGame::PERSON_TO_MOVE:
            NewGame(PLAYER_HUMAN, PLAYER_ENGINE);
            ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
            break;
        case EGame::SERIAL_TO_MOVE:
            NewGame(PLAYER_COM, PLAYER_ENGINE);
            ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_COM);
            break;
        case EGame::SERIES_PAUSE:
            // The serial player resigns the first game; moving second in the next, it is given its pause.
            NewGame(PLAYER_COM, PLAYER_ENGINE, 2);
            ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_COM);
            flow.ProcessReceivedMove("%TORYO", 0);
            ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_NO_GAME);
            ASSERT_TRUE(flow.IsGameUnderWay());
            break;
        case EGame::NETWORK_STAGE:
            // The login and the game summary to come: the protocol starts the game at any moment.
            m_pDoc->m_nTcpState = TCP_STATE_WAIT_LOGIN;
            break;
        case EGame::STOPPED:
            NewGame(PLAYER_HUMAN, PLAYER_ENGINE);
            flow.OnStop();
            ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
            break;
        case EGame::NONE:
            break;
        }
    }
    QAction* Action(int nId) const { return m_pView->GetCommandAction(nId); }
    // The menu as it opens now.
    bool IsEnabled(int nId) const
    {
        m_pView->UpdateStudyCommandStates();
        return Action(nId)->isEnabled();
    }
    // A key, or a menu opened before the state changed: the command's handler is reached all the same.
    void TriggerStale(int nId) const
    {
        Action(nId)->setEnabled(true);
        Action(nId)->trigger();
    }
    bool Logged(const std::string& text) const { return m_log.GetText().find(text) != std::string::npos; }
    // The tool worker is free again (the book commands, greyed while it works, are offered again).
    bool WaitForWorker() const
    {
        return PumpUntil([this] { return IsEnabled(ID_BOOK_RELOAD); });
    }
    CDlgKifAnalysis* KifDialog() const { return static_cast<CDlgKifAnalysis*>(m_pView->m_pDlgKifAnalysis); }

    CSilentSerialPeer m_peer;
    QTimer m_boxes;
    std::vector<std::string> m_Messages;
};

}  // namespace

TEST_P(ViewEngineOwnerTest, ToolsWaitForTheGameAndBookReadersForTheBookJob)
{
    const SOwnerCase& c = GetParam();
    // The kifu analysis dialog was open before the game, as a person may leave it.
    Action(ID_KIF_ANALYSIS)->trigger();
    ASSERT_NE(KifDialog(), nullptr);
    KifDialog()->hide();
    KifDialog()->m_bShown = 0;

    Reach(c.game);
    if (HasFatalFailure())
        return;
    const int nStatus = m_pDoc->m_nGameStatus;

    // The menus as they open: greyed with the reason as the status tip, or offered.
    for (const int nId : {ID_BENCHMARK, ID_KIF_ANALYSIS}) {
        SCOPED_TRACE(nId);
        EXPECT_EQ(IsEnabled(nId), !c.bGameUnderWay);
        EXPECT_EQ(Action(nId)->statusTip().toStdString(), c.bGameUnderWay ? kGameRefusal : "");
    }
    EXPECT_EQ(IsEnabled(ID_LEVEL_SEARCH[0]), !c.bEngineThinks);
    EXPECT_EQ(IsEnabled(ID_SHOW_BOARD_INFO), true);
    // The position transforms would turn the board under the game; the move analysis is a tool.
    for (const int nId : kTransforms) {
        SCOPED_TRACE(nId);
        EXPECT_EQ(IsEnabled(nId), !c.bGameUnderWay);
        EXPECT_EQ(Action(nId)->statusTip().toStdString(), c.bGameUnderWay ? kGameRefusal : "");
    }
    EXPECT_EQ(IsEnabled(ID_MOVE_ANALYSIS), !c.bGameUnderWay);
    EXPECT_EQ(Action(ID_MOVE_ANALYSIS)->statusTip().toStdString(), c.bGameUnderWay ? kToolRefusal : "");

    if (c.bGameUnderWay) {
        // Reached anyway, each says why and leaves the game as it was: not interrupted, nothing searched
        // beside it.
        TriggerStale(ID_BENCHMARK);
        TriggerStale(ID_KIF_ANALYSIS);
        m_pView->OnKifAnalysisRequest(0, 0);  // the open dialog's start button
        EXPECT_EQ(m_Messages, std::vector<std::string>(3, kGameRefusal));
        // A transform, reached anyway, says why and leaves the game's board as it is.
        m_Messages.clear();
        const std::string position = m_pDoc->m_CurrentBoard.GetSFENString(1);
        for (const int nId : kTransforms)
            TriggerStale(nId);
        EXPECT_EQ(m_Messages, std::vector<std::string>(3, kGameRefusal));
        if (!c.bEngineThinks) {  // else the engine's move may come while a box is open
            EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(1), position);
        }
        EXPECT_NE(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
        if (!c.bEngineThinks) {
            EXPECT_EQ(m_pDoc->m_nGameStatus, nStatus);
        }
        EXPECT_FALSE(Logged(std::string(BENCHMARK_NAME) + "開始"));
        EXPECT_FALSE(Logged("棋譜解析開始"));
        EXPECT_FALSE(KifDialog()->isVisible());
        // The books are not reloaded beside the game: what reads them stays offered.
        m_Messages.clear();
        Action(ID_BOOK_RELOAD)->trigger();
        EXPECT_EQ(m_Messages, std::vector<std::string>{kBookChangeRefusal});
        EXPECT_TRUE(IsEnabled(ID_SHOW_BOARD_INFO));
    } else {
        Action(ID_BENCHMARK)->trigger();
        ASSERT_TRUE(PumpUntil([this] { return Logged(std::string("【") + BENCHMARK_NAME + "】"); }, 60000));
        ASSERT_TRUE(WaitForWorker());
        Action(ID_KIF_ANALYSIS)->trigger();
        EXPECT_TRUE(KifDialog()->isVisible());
        EXPECT_TRUE(m_Messages.empty());

        // A book reload frees and rebuilds the books in the worker: until its end has reached the window,
        // the commands that read them are greyed, and reached anyway they say why and read nothing.
        m_Messages.clear();
        Action(ID_BOOK_RELOAD)->trigger();
        for (const int nId : {int(ID_SHOW_BOARD_INFO), int(ID_SHOW_BOOK)}) {
            SCOPED_TRACE(nId);
            EXPECT_FALSE(IsEnabled(nId));
            EXPECT_EQ(Action(nId)->statusTip().toStdString(), TOOL_BUSY_TEXT);
        }
        TriggerStale(ID_SHOW_BOARD_INFO);
        EXPECT_EQ(m_Messages, std::vector<std::string>{TOOL_BUSY_TEXT});
        EXPECT_FALSE(Logged("ハッシュ Hash:"));
        ASSERT_TRUE(WaitForWorker());
        EXPECT_TRUE(IsEnabled(ID_SHOW_BOARD_INFO));
        Action(ID_SHOW_BOARD_INFO)->trigger();
        EXPECT_TRUE(Logged("ハッシュ Hash:"));
    }

    // A study search takes the engine unless the game's engine is thinking.
    if (!c.bEngineThinks) {
        m_pDoc->m_nAnalysisLevel = 0;
        Action(ID_LEVEL_SEARCH[0])->trigger();
        EXPECT_EQ(m_pDoc->m_nAnalysisLevel, 1);
        EXPECT_TRUE(PumpUntil([this] { return m_pDoc->m_bAnalysis == 0; }, 60000)) << "no answer came";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryGameState, ViewEngineOwnerTest,
    ::testing::Values(SOwnerCase{"EngineThinks", EGame::ENGINE_THINKS, true, true},
                      SOwnerCase{"PersonToMove", EGame::PERSON_TO_MOVE, true, false},
                      SOwnerCase{"SerialOpponentToMove", EGame::SERIAL_TO_MOVE, true, false},
                      SOwnerCase{"SeriesBetweenGames", EGame::SERIES_PAUSE, true, false},
                      SOwnerCase{"NetworkStage", EGame::NETWORK_STAGE, true, false},
                      SOwnerCase{"Stopped", EGame::STOPPED, false, false},
                      SOwnerCase{"NoGame", EGame::NONE, false, false}),
    [](const ::testing::TestParamInfo<SOwnerCase>& info) { return std::string(info.param.szName); });
