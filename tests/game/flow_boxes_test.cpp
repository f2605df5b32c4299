// A box never lets a game end twice: while a game handler's box or question is open the event loop runs,
// and a network peer's or a game server's end may arrive. After the box the handler leaves the ended game
// alone: no second end, no winner overwritten, nothing recorded after the end, no series record saved
// twice, no new-game dialog.
#include <filesystem>

#include "../platform/temp_dir.h"
#include "game_test_util.h"
#include "protocol/net_protocol.h"

namespace {

using namespace gametest;

// The even position with the second player to move: a full record of kings going to and fro ends with
// the first player (the person) to move.
const char* const kSecondToMoveSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";

enum EBox {
    DECLARATION,      // "入玉で勝ちを宣言します" before the declaration
    PROMOTION,        // "成りますか？" before the person's move
    RESUME_QUESTION,  // a click on a stopped game's board that would drop the moves after the cursor
    RESUME_FROM_BOARD,
    MOVE_LIMIT,       // "3000手までしか対応していません。" before the game ends at a full record
};

enum EEnd {
    PEER_RESIGNS,    // a one-to-one peer's "%TORYO"
    SERVER_TIME_UP,  // a game server's "#TIME_UP" then "#LOSE"
    SERVER_LOSE,     // a game server's "#LOSE" with no reason line: no closing entry
};

class GameBoxTest : public GameFlowTest {
protected:
    // A network game already under way (the protocol's stage done), the person first against the peer.
    // With bFullRecord the record holds as many moves as it can before the game starts.
    void StartNetworkGame(EEnd end, const char* szSfen, bool bFullRecord = false)
    {
        CTavrineDoc& d = *m_pDoc;
        d.m_nPlayerKind[0] = PLAYER_HUMAN;
        d.m_nPlayerKind[1] = PLAYER_TCP_CLIENT;
        d.m_strName[0] = "Sente";
        d.m_strName[1] = "Gote";
        d.m_nTcpMode = end == PEER_RESIGNS ? 1 : 0;
        d.m_bNyuugyoku = 1;
        d.m_bRenzoku = 0;
        if (szSfen != nullptr) {
            const CBoard board = FromSfen(szSfen);
            d.Init(TEAI_OTHER, &board);
        } else {
            d.Init(0);
        }
        if (bFullRecord)
            FillRecord();
        d.m_nTcpState = TCP_STATE_GAME;
        m_pFlow->GameStart();
        if (bFullRecord)
            m_pFlow->MarkRecordAccepted();  // as a server's summary gives them
    }
    // A person's click on a board square.
    static void Click(CMoveInput& input, int nFile, int nRank)
    {
        const SInputTarget target = SInputTarget::Square(MakePos(nFile, nRank));
        input.LeftButtonDown(target, {300, 300});
        input.LeftButtonUp(target, {300, 300});
    }
    // The kings to and fro, the second player's first, until the record is full.
    void FillRecord()
    {
        static const char* const s_szCycle[4] = {"5a4b", "5i4h", "4b5a", "4h5i"};
        for (int i = 0; i < KIFU_MOVE_MAX; i++)
            RecordMove(*m_pDoc, Usi(s_szCycle[i % 4]));
    }
    void Deliver(EEnd end)
    {
        switch (end) {
        case PEER_RESIGNS:
            m_pFlow->ProcessReceivedMove("%TORYO", 0);
            break;
        case SERVER_TIME_UP:
            m_pFlow->NetProtocol().OnLine("#TIME_UP");
            m_pFlow->NetProtocol().OnLine("#LOSE");
            break;
        case SERVER_LOSE:
            m_pFlow->NetProtocol().OnLine("#LOSE");
            break;
        }
    }
    // The network game for the box: the resume boxes need two moves and the cursor back at the start
    // (the game stops there), the others the entering king with the person to move.
    void StartForBox(EEnd end, EBox box)
    {
        const bool bResume = box == RESUME_QUESTION || box == RESUME_FROM_BOARD;
        const bool bLimit = box == MOVE_LIMIT;
        StartNetworkGame(end, bResume ? nullptr : bLimit ? kSecondToMoveSfen : kEnteringKingSfen, bLimit);
        ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
        if (bLimit) {
            ASSERT_EQ(m_pDoc->m_nLastMove, KIFU_MOVE_MAX);
        } else if (bResume) {
            Human("7g7f");
            m_pFlow->ProcessReceivedMove("-3334FU", 0);
            ASSERT_EQ(m_pDoc->m_nLastMove, 2);
            m_pFlow->GoToFirst();
            ASSERT_EQ(Status(), GAME_STATUS_STOPPED);
        } else {
            ASSERT_TRUE(m_pFlow->CanDeclareWin());
        }
    }
    // The person's command or clicks that open the box.
    void OpenBox(EBox box)
    {
        CFlowInputHost host(*m_pFlow, *m_pDoc, m_view);
        CMoveInput input(host);
        switch (box) {
        case DECLARATION:
            m_pFlow->OnDeclareWin();
            break;
        case PROMOTION:
            Click(input, 9, 3);
            Click(input, 9, 2);
            break;
        case RESUME_QUESTION:
            Click(input, 7, 7);
            break;
        case RESUME_FROM_BOARD:
            m_pFlow->OnResumeFromBoard();
            break;
        case MOVE_LIMIT:
            Click(input, 7, 7);
            Click(input, 7, 6);
            break;
        }
    }
};

TEST_F(GameBoxTest, AnEndThatArrivesWhileABoxIsOpenIsTheGamesOnlyEnd)
{
    const struct {
        const char* szBox;
        EBox box;
    } boxes[] = {
        {"the declaration's box", DECLARATION},
        {"the promotion question", PROMOTION},
        {"a click's question before resuming", RESUME_QUESTION},
        {"the board's question before resuming", RESUME_FROM_BOARD},
        {"the move limit's box", MOVE_LIMIT},
    };
    // A one-to-one peer's resignation on the person's turn waits for the peer's turn (below).
    const struct {
        const char* szEnd;
        EEnd end;
        int nWinner;
    } ends[] = {
        {"a server's #TIME_UP", SERVER_TIME_UP, 1},
        {"a server's #LOSE", SERVER_LOSE, 1},
    };
    for (const auto& box : boxes) {
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(box.szBox) + " with " + end.szEnd);
            Renew();
            ASSERT_NO_FATAL_FAILURE(StartForBox(end.end, box.box));
            int nNewGameDialogs = 0;
            m_pFlow->m_fnRunNewGameCommand = [&nNewGameDialogs] { nNewGameDialogs++; };
            const int nGeneration = m_pFlow->GetGeneration();
            int nEndedWinner = -2;
            int nEndedLastMove = -1;
            m_view.m_fnWhileBoxOpen = [&] {
                Deliver(end.end);
                nEndedWinner = m_pDoc->m_nWinner;
                nEndedLastMove = m_pDoc->m_nLastMove;
            };
            OpenBox(box.box);

            ASSERT_FALSE(m_view.m_fnWhileBoxOpen) << "no box was open";
            EXPECT_EQ(nEndedWinner, end.nWinner);
            // The one end, as the peer or the server made it: nothing after it.
            EXPECT_EQ(m_pFlow->GetGeneration(), nGeneration + 1);
            EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
            EXPECT_EQ(m_pDoc->m_nWinner, nEndedWinner);
            EXPECT_EQ(m_pDoc->m_nLastMove, nEndedLastMove);
            EXPECT_LE(ClosingEntries(*m_pDoc), 1);
            EXPECT_EQ(m_view.m_Results.size(), 1u);
            EXPECT_EQ(nNewGameDialogs, 0);
            EXPECT_TRUE(m_search.m_Requests.empty());
        }
    }
}

// A one-to-one peer's "%TORYO" while the person's box is open comes on the person's turn: it waits for
// the peer's. The box goes on as the person answered: the declaration wins by itself; the promotion's
// move hands the turn to the peer, and the resignation closes the game there; a resumed game waits for
// the person's move, after which it does. The record names the peer as the side that resigned. Meanwhile
// the person may not resign the decided game.
TEST_F(GameBoxTest, APeersResignationWhileABoxIsOpenWaitsForThePeersTurn)
{
    const struct {
        const char* szBox;
        EBox box;
        int nEntries;  // the record's entries, the closing one last
        int nClosing;
        int nOwner;    // the closing entry's side
        std::size_t nResults;  // the declaration's own box said it: no result box follows
    } cases[] = {
        {"the declaration's box", DECLARATION, 1, SST_NYUGYOKU_WIN, 0, 0},
        {"the promotion question", PROMOTION, 2, SST_RESIGN, 1, 1},
        {"a click's question before resuming", RESUME_QUESTION, 2, SST_RESIGN, 1, 1},
        {"the board's question before resuming", RESUME_FROM_BOARD, 2, SST_RESIGN, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szBox);
        Renew();
        ASSERT_NO_FATAL_FAILURE(StartForBox(PEER_RESIGNS, c.box));
        const int nLastMove = m_pDoc->m_nLastMove;
        bool bEndedInBox = true;
        bool bCanResignInBox = true;
        m_view.m_fnWhileBoxOpen = [&] {
            Deliver(PEER_RESIGNS);
            bEndedInBox = Status() == GAME_STATUS_NO_GAME || !m_view.m_Results.empty() ||
                          m_pDoc->m_nLastMove != nLastMove;
            bCanResignInBox = m_pFlow->CanResign();
        };
        OpenBox(c.box);
        ASSERT_FALSE(m_view.m_fnWhileBoxOpen) << "no box was open";
        EXPECT_FALSE(bEndedInBox);
        EXPECT_FALSE(bCanResignInBox);
        if (Status() != GAME_STATUS_NO_GAME) {
            // A resumed game: the person is to move, and moves.
            ASSERT_EQ(m_pDoc->m_CurrentBoard.m_nSide, 0);
            Human("7g7f");
        }
        EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
        EXPECT_EQ(m_pDoc->m_nWinner, 0);
        ASSERT_EQ(m_pDoc->m_nLastMove, c.nEntries);
        EXPECT_EQ(ClosingEntries(*m_pDoc), 1);
        EXPECT_EQ(m_pDoc->m_Kifu[c.nEntries - 1].m_nStatus, c.nClosing);
        EXPECT_EQ(m_pDoc->m_Kifu[c.nEntries - 1].m_nSrcOwner, c.nOwner);
        ASSERT_EQ(m_view.m_Results.size(), c.nResults);
        if (c.nResults > 0)  // 先手, or 下手 from the entering-king position
            EXPECT_NE(m_view.m_Results[0].find("手[Sente]の勝ち!"), std::string::npos) << m_view.m_Results[0];
        EXPECT_TRUE(m_search.m_Requests.empty());
    }
}

// With nothing arriving, each box goes on as the person answered.
TEST_F(GameBoxTest, WithNothingArrivingTheBoxesGoOn)
{
    Renew();
    StartNetworkGame(PEER_RESIGNS, kEnteringKingSfen);
    m_pFlow->OnDeclareWin();
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pDoc->m_nWinner, 0);
    ASSERT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(m_pDoc->m_Kifu[0].m_nStatus, SST_NYUGYOKU_WIN);

    Renew();
    StartNetworkGame(PEER_RESIGNS, kEnteringKingSfen);
    CFlowInputHost host(*m_pFlow, *m_pDoc, m_view);
    CMoveInput input(host);
    Click(input, 9, 3);
    Click(input, 9, 2);
    ASSERT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(m_pDoc->m_Kifu[0].m_bAfterNari, 1);
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_TCP);

    Renew();
    StartNetworkGame(PEER_RESIGNS, nullptr);
    Human("7g7f");
    m_pFlow->ProcessReceivedMove("-3334FU", 0);
    m_pFlow->GoToFirst();
    ASSERT_EQ(Status(), GAME_STATUS_STOPPED);
    EXPECT_TRUE(m_pFlow->OnResumeFromBoard());
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);

    Renew();
    StartNetworkGame(PEER_RESIGNS, kSecondToMoveSfen, true);
    const int nGeneration = m_pFlow->GetGeneration();
    CFlowInputHost limitHost(*m_pFlow, *m_pDoc, m_view);
    CMoveInput limitInput(limitHost);
    Click(limitInput, 7, 7);
    Click(limitInput, 7, 6);
    EXPECT_EQ(m_view.m_Messages, std::vector<std::string>{"3000手までしか対応していません。対局を終了します。"});
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
    EXPECT_EQ(m_pFlow->GetGeneration(), nGeneration + 1);
    EXPECT_EQ(m_pDoc->m_nLastMove, KIFU_MOVE_MAX);
}

// A game of a series that ends while the move limit's box is open has been saved and the series' next
// game asked for: the box's close neither saves again nor ends the next game.
TEST_F(GameBoxTest, ASeriesGameEndedUnderTheMoveLimitsBoxIsSavedOnce)
{
    CTempDir dir;
    CGameFiles files;
    files.strKifFolder = dir.Path("KIF");
    m_pFlow->SetFiles(files);
    StartNetworkGame(SERVER_TIME_UP, kSecondToMoveSfen, true);
    m_pDoc->m_bRenzoku = 1;
    m_pDoc->m_nRenzokuTotal = 2;
    m_pDoc->m_nRenzokuRest = 1;
    ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    m_view.m_fnWhileBoxOpen = [this] { Deliver(SERVER_TIME_UP); };
    CFlowInputHost host(*m_pFlow, *m_pDoc, m_view);
    CMoveInput input(host);
    Click(input, 7, 7);
    Click(input, 7, 6);

    ASSERT_FALSE(m_view.m_fnWhileBoxOpen) << "no box was open";
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(files.strKifFolder))
        saved.push_back(entry.path().filename().string());
    EXPECT_EQ(saved.size(), 1u) << "a second end would save the record again, numbered as the next game";
    // The next game waits for the server's summary with an empty record.
    EXPECT_EQ(m_pDoc->m_nTcpState, TCP_STATE_WAIT_SUMMARY);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(m_pDoc->m_nRenzokuRest, 0);
}

}  // namespace
