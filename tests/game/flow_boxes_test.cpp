// A box never lets a game end twice: while a game handler's box or question is open the event loop runs,
// and a network peer's or a game server's end may arrive. After the box the handler leaves the ended game
// alone: no second end, no winner overwritten, nothing recorded after the end, no new-game dialog.
#include "game_test_util.h"
#include "protocol/net_protocol.h"

namespace {

using namespace gametest;

// The first player (the person, to move) has entered with 28 points and ten pieces in the camp; its
// pawn on 9c may promote on 9b.
const char* const kEnteringKingSfen = "RBGGSS3/4K4/PPPP5/9/9/9/9/9/8k b 10P 1";

enum EBox {
    DECLARATION,      // "入玉で勝ちを宣言します" before the declaration
    PROMOTION,        // "成りますか？" before the person's move
    RESUME_QUESTION,  // a click on a stopped game's board that would drop the moves after the cursor
    RESUME_FROM_BOARD,
};

enum EEnd {
    PEER_RESIGNS,    // a one-to-one peer's "%TORYO"
    SERVER_TIME_UP,  // a game server's "#TIME_UP" then "#LOSE"
    SERVER_LOSE,     // a game server's "#LOSE" with no reason line: no closing entry
};

class GameBoxTest : public GameFlowTest {
protected:
    // A network game already under way (the protocol's stage done), the person first against the peer.
    void StartNetworkGame(EEnd end, const char* szSfen)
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
        d.m_nTcpState = TCP_STATE_GAME;
        m_pFlow->GameStart();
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
    };
    const struct {
        const char* szEnd;
        EEnd end;
        int nWinner;
    } ends[] = {
        {"a one-to-one peer's %TORYO", PEER_RESIGNS, 0},
        {"a server's #TIME_UP", SERVER_TIME_UP, 1},
        {"a server's #LOSE", SERVER_LOSE, 1},
    };
    for (const auto& box : boxes) {
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(box.szBox) + " with " + end.szEnd);
            Renew();
            const bool bResume = box.box == RESUME_QUESTION || box.box == RESUME_FROM_BOARD;
            StartNetworkGame(end.end, bResume ? nullptr : kEnteringKingSfen);
            ASSERT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
            if (bResume) {
                // Two moves, then the cursor back to the start: the game stops there.
                Human("7g7f");
                m_pFlow->ProcessReceivedMove("-3334FU", 0);
                ASSERT_EQ(m_pDoc->m_nLastMove, 2);
                m_pFlow->GoToFirst();
                ASSERT_EQ(Status(), GAME_STATUS_STOPPED);
            } else {
                ASSERT_TRUE(m_pFlow->CanDeclareWin());
            }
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

            CFlowInputHost host(*m_pFlow, *m_pDoc, m_view);
            CMoveInput input(host);
            const auto click = [&input](int nFile, int nRank) {
                const SInputTarget target = SInputTarget::Square(MakePos(nFile, nRank));
                input.LeftButtonDown(target, {300, 300});
                input.LeftButtonUp(target, {300, 300});
            };
            switch (box.box) {
            case DECLARATION:
                m_pFlow->OnDeclareWin();
                break;
            case PROMOTION:
                click(9, 3);
                click(9, 2);
                break;
            case RESUME_QUESTION:
                click(7, 7);
                break;
            case RESUME_FROM_BOARD:
                m_pFlow->OnResumeFromBoard();
                break;
            }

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
    for (const int nRank : {3, 2}) {
        const SInputTarget target = SInputTarget::Square(MakePos(9, nRank));
        input.LeftButtonDown(target, {300, 300});
        input.LeftButtonUp(target, {300, 300});
    }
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
}

}  // namespace
