// The move input: picks and refusals, the moves handed over, the promotion question, drops, drags, the
// turned board, the interrupted game, the wheel and the status-bar prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/move_input.h"
#include "game_test_util.h"
#include "records/tavrine_doc.h"

namespace {

// The standard even start with the "sfen " prefix; the other tests pass bare SFEN strings to the
// same InitSFEN call, and SetPosition asserts that each one is accepted.
const std::string HIRATE = "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// A board square by file and rank, as a click target.
SInputTarget InputSq(int nFile, int nRank)
{
    // Squares are given by file and rank as in shogi notation: InputSq(7, 7) then InputSq(7, 6)
    // comes out as the USI move "7g7f" in the first table.
    return SInputTarget::Square(MakePos(nFile, nRank));
}

// Records what the move input asks of its window; questions are answered as the test says.
class CFakeHost : public IMoveInputHost {
public:
    explicit CFakeHost(CTavrineDoc& doc) : m_doc(doc) {}
    CTavrineDoc& GetDoc() override { return m_doc; }
    // The move is only recorded, and the status goes back to waiting for input. The board is not
    // touched, so the first table can demand an unchanged position even in the cases that hand a
    // move over.
    void ExecuteHumanMove(const CSST& sst) override
    {
        std::string usi;
        sst.GetUSI(usi);
        m_moves.push_back(usi);
        m_doc.m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    }
    // Counts each question and answers with m_bPromote, so the promotion table can tell "not
    // asked" from "asked and refused".
    bool AskPromotion() override
    {
        m_nPromotionAsked++;
        return m_bPromote;
    }
    // The text is kept so that the repetition test can compare it word for word, and the
    // interrupted-game test can count the questions.
    bool AskQuestion(const std::string& strText) override
    {
        m_questions.push_back(strText);
        return m_bAnswerYes;
    }
    void ShowRefusal(const std::string& strText) override { m_refusals.push_back(strText); }
    void SetStatusText(const std::string& strText) override { m_strStatus = strText; }
    void RedrawInput() override { m_nRedraws++; }
    void GoToMove(int nWhere) override { m_goTo.push_back(nWhere); }
    // Lets the document work out the status again. The interrupted-game cases show that the click
    // which caused the resume then goes on to lift the piece.
    void Resume() override
    {
        m_nResumes++;
        m_doc.UpdateGameStatus();
    }
    // Setting no game here is what the full-record test reads back, in place of a handed-over
    // move.
    void EndAtMoveLimit() override
    {
        m_nLimitEnds++;
        m_doc.m_nGameStatus = GAME_STATUS_NO_GAME;
    }

    CTavrineDoc& m_doc;
    bool m_bPromote = true;
    bool m_bAnswerYes = true;
    std::vector<std::string> m_moves;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_refusals;
    std::string m_strStatus;
    std::vector<int> m_goTo;
    int m_nPromotionAsked = 0;
    int m_nRedraws = 0;
    int m_nResumes = 0;
    int m_nLimitEnds = 0;
};

class MoveInputTest : public ::testing::Test {
protected:
    // Each case calls this again. It resets the players, the even-start index, the unturned board
    // and the waiting status. The host's recorded lists are not reset here, so each test clears
    // the ones it checks.
    void SetPosition(const std::string& sfen)
    {
        ASSERT_EQ(m_pDoc->InitSFEN(sfen.c_str()), 1) << sfen;
        m_pDoc->m_nPlayerKind[0] = m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
        m_pDoc->m_nStartIdx = 0;
        m_pDoc->m_bReverse = 0;
        m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    }
    // A press and a release on one point.
    void Click(const SInputTarget& target, SInputPoint pt = {300, 300})
    {
        m_input.LeftButtonDown(target, pt);
        m_input.LeftButtonUp(target, pt);
    }
    void Clicks(const std::vector<SInputTarget>& targets)
    {
        for (const SInputTarget& target : targets)
            Click(target);
    }
    int Status() const { return m_pDoc->m_nGameStatus; }
    // Moves played into the record from the position on the board.
    void Play(const std::vector<std::string>& moves)
    {
        for (const std::string& usi : moves) {
            CSST sst;
            ASSERT_TRUE(sst.SetFromUSI(usi, m_pDoc->m_CurrentBoard)) << usi;
            gametest::RecordMove(*m_pDoc, sst);
        }
    }

    // Declaration order matters: the document is built before the host, and the host before the
    // input, because each constructor takes a reference to the one before it.
    std::unique_ptr<CTavrineDoc> m_pDoc = std::make_unique<CTavrineDoc>();
    CFakeHost m_host{*m_pDoc};
    CMoveInput m_input{m_host};
};

// These two refusals go to the status bar, not to a message box. The cases that expect them also
// expect an empty refusal list.
constexpr const char* CANNOT_MOVE = "その駒は動かせません。";
constexpr const char* CANNOT_PLACE = "そこには置けません。移動先を指定してください";
constexpr const char* PICK_PROMPT = "先手  動かす駒を指定してください";
constexpr const char* DEST_PROMPT = "移動先を指定してください(右クリックでキャンセル)";
constexpr const char* DROP_PROMPT = "置き先を指定してください";

TEST_F(MoveInputTest, ClicksPickCancelRefuseAndHandOverMoves)
{
    struct Case {
        const char* szName;
        std::string strSfen;
        std::vector<SInputTarget> clicks;
        int nStatus;
        std::string strStatusText;
        std::string strMove;  // the move handed over, or empty
        std::string strRefusal;  // a message box, or empty
    };
    // A rook on 5a, a silver on 5d and the king on 5i pin the silver to file 5. It may move
    // straight up (5c, promoting by default) but not sideways.
    const std::string pinned = "4r3k/9/9/4S4/9/9/9/9/4K4 b - 1";
    // The knight on 3c covers 2a and the gold on 2c guards 1b and 2b. A pawn dropped on 1b
    // therefore mates the king on 1a and must be refused, while 5e is an ordinary drop.
    const std::string mateByPawn = "8k/9/6NG1/9/9/9/9/9/4K4 b P 1";
    // "hand area cancels" drops the pick, while a target outside every area leaves the piece
    // lifted. "refusal gone" shows that a good pick replaces the refusal text with the destination
    // prompt.
    const std::vector<Case> cases = {
        {"two clicks", HIRATE, {InputSq(7, 7), InputSq(7, 6)}, GAME_STATUS_WAIT_INPUT, PICK_PROMPT, "7g7f", ""},
        {"lifted", HIRATE, {InputSq(7, 7)}, GAME_STATUS_PICKED, DEST_PROMPT, "", ""},
        {"empty square", HIRATE, {InputSq(7, 6)}, GAME_STATUS_WAIT_INPUT, CANNOT_MOVE, "", ""},
        {"refusal gone at the next click", HIRATE, {InputSq(7, 6), InputSq(7, 7)}, GAME_STATUS_PICKED, DEST_PROMPT, "", ""},
        {"enemy piece", HIRATE, {InputSq(3, 3)}, GAME_STATUS_WAIT_INPUT, CANNOT_MOVE, "", ""},
        {"blocked bishop", HIRATE, {InputSq(8, 8)}, GAME_STATUS_WAIT_INPUT, CANNOT_MOVE, "", ""},
        {"same square again", HIRATE, {InputSq(7, 7), InputSq(7, 7)}, GAME_STATUS_WAIT_INPUT, PICK_PROMPT, "", ""},
        {"illegal destination", HIRATE, {InputSq(7, 7), InputSq(7, 5)}, GAME_STATUS_PICKED, CANNOT_PLACE, "", ""},
        {"own piece as destination", HIRATE, {InputSq(7, 9), InputSq(6, 9)}, GAME_STATUS_PICKED, CANNOT_PLACE, "", ""},
        {"hand area cancels", HIRATE, {InputSq(7, 7), SInputTarget::Hand(0, KIND_FU)}, GAME_STATUS_WAIT_INPUT,
         PICK_PROMPT, "", ""},
        {"outside the areas", HIRATE, {InputSq(7, 7), SInputTarget{}}, GAME_STATUS_PICKED, DEST_PROMPT, "", ""},
        {"empty hand", HIRATE, {SInputTarget::Hand(0, KIND_FU)}, GAME_STATUS_WAIT_INPUT, PICK_PROMPT, "", ""},
        {"king left in check", pinned, {InputSq(5, 4), InputSq(4, 3)}, GAME_STATUS_PICKED, CANNOT_PLACE, "",
         "玉が取られます。その手は指せません。"},
        {"pinned piece along the pin", pinned, {InputSq(5, 4), InputSq(5, 3)}, GAME_STATUS_WAIT_INPUT, PICK_PROMPT,
         "5d5c+", ""},
        {"drop", mateByPawn, {SInputTarget::Hand(0, KIND_FU), InputSq(5, 5)}, GAME_STATUS_WAIT_INPUT, PICK_PROMPT,
         "P*5e", ""},
        {"drop lifted", mateByPawn, {SInputTarget::Hand(0, KIND_FU)}, GAME_STATUS_PICKED, DROP_PROMPT, "", ""},
        {"drop on a piece", mateByPawn, {SInputTarget::Hand(0, KIND_FU), InputSq(2, 3)}, GAME_STATUS_PICKED,
         CANNOT_PLACE, "", ""},
        {"drop-pawn mate", mateByPawn, {SInputTarget::Hand(0, KIND_FU), InputSq(1, 2)}, GAME_STATUS_PICKED,
         CANNOT_PLACE, "", "打ち歩詰めです。その手は指せません。"},
        {"top hand belongs to the other side", mateByPawn, {SInputTarget::Hand(1, KIND_FU)},
         GAME_STATUS_WAIT_INPUT, PICK_PROMPT, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        SetPosition(c.strSfen);
        const CBoard before = m_pDoc->m_CurrentBoard;
        m_host.m_moves.clear();
        m_host.m_refusals.clear();
        Clicks(c.clicks);
        // As a repaint does: a refusal stays in the status bar.
        m_input.UpdateStatusText();
        EXPECT_EQ(Status(), c.nStatus);
        EXPECT_EQ(m_host.m_strStatus, c.strStatusText);
        EXPECT_EQ(m_host.m_moves, c.strMove.empty() ? std::vector<std::string>{} : std::vector{c.strMove});
        EXPECT_EQ(m_host.m_refusals, c.strRefusal.empty() ? std::vector<std::string>{} : std::vector{c.strRefusal});
        // The checks leave the position as it was.
        EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nHash, before.m_nHash);
        // Raw byte comparisons of the squares and the attack table. The legality checks for the
        // pin and the drop-pawn mate try the move and must undo it completely.
        EXPECT_EQ(0, std::memcmp(m_pDoc->m_CurrentBoard.BoardInfo, before.BoardInfo, BOARD_SIZE));
        EXPECT_EQ(0, std::memcmp(m_pDoc->m_CurrentBoard.m_pKiki, before.m_pKiki, sizeof(before.m_pKiki)));
    }
}

// The question comes for a legal move that starts or ends in the zone; forced promotions and pieces that
// never promote pass without it.
TEST_F(MoveInputTest, PromotionIsAskedOnlyWhenThereIsAChoice)
{
    struct Case {
        const char* szName;
        std::string strSfen;
        SInputTarget from, to;
        bool bAnswer;
        bool bAsked;
        std::string strMove;
    };
    // "silver leaves" starts inside the zone, so the choice still exists. In "knight forced", 9c
    // to 8a leaves no later move, so promotion happens without a question. The second player's
    // zone is ranks g to i, as the pawn 9g9h shows.
    const std::vector<Case> cases = {
        {"silver enters, yes", "4k4/9/9/4S4/9/9/9/9/4K4 b - 1", InputSq(5, 4), InputSq(5, 3), true, true, "5d5c+"},
        {"silver enters, no", "4k4/9/9/4S4/9/9/9/9/4K4 b - 1", InputSq(5, 4), InputSq(5, 3), false, true, "5d5c"},
        {"silver leaves", "4k4/9/4S4/9/9/9/9/9/4K4 b - 1", InputSq(5, 3), InputSq(4, 4), true, true, "5c4d+"},
        {"silver outside", "4k4/9/9/9/4S4/9/9/9/4K4 b - 1", InputSq(5, 5), InputSq(5, 4), true, false, "5e5d"},
        {"pawn to the last row", "4k4/P8/9/9/9/9/9/9/4K4 b - 1", InputSq(9, 2), InputSq(9, 1), false, false, "9b9a+"},
        {"knight into the zone", "4k4/9/9/9/N8/9/9/9/4K4 b - 1", InputSq(9, 5), InputSq(8, 3), true, true, "9e8c+"},
        {"knight forced", "4k4/9/N8/9/9/9/9/9/4K4 b - 1", InputSq(9, 3), InputSq(8, 1), false, false, "9c8a+"},
        {"gold", "4k4/9/9/4G4/9/9/9/9/4K4 b - 1", InputSq(5, 4), InputSq(5, 3), true, false, "5d5c"},
        {"promoted silver", "4k4/9/9/4+S4/9/9/9/9/4K4 b - 1", InputSq(5, 4), InputSq(5, 3), true, false, "5d5c"},
        {"second player's pawn", "4k4/9/9/9/9/9/p8/9/4K4 w - 1", InputSq(9, 7), InputSq(9, 8), true, true, "9g9h+"},
        {"second player's lance forced", "4k4/9/9/9/9/9/9/l8/4K4 w - 1", InputSq(9, 8), InputSq(9, 9), false, false,
         "9h9i+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        SetPosition(c.strSfen);
        m_host.m_moves.clear();
        m_host.m_nPromotionAsked = 0;
        m_host.m_bPromote = c.bAnswer;
        Clicks({c.from, c.to});
        EXPECT_EQ(m_host.m_nPromotionAsked, c.bAsked ? 1 : 0);
        EXPECT_EQ(m_host.m_moves, std::vector{c.strMove});
    }
}

// A move that would leave the king in check is refused before any question, promoting or not.
TEST_F(MoveInputTest, IllegalMoveIntoTheZoneAsksNothing)
{
    // The silver would move from 5d to 6c, which lies inside the zone, while exposing the king on
    // 5i to the rook on 5a.
    SetPosition("4r3k/9/9/4S4/9/9/9/9/4K4 b - 1");
    Clicks({InputSq(5, 4), InputSq(6, 3)});
    EXPECT_EQ(m_host.m_nPromotionAsked, 0);
    EXPECT_TRUE(m_host.m_questions.empty());
    EXPECT_TRUE(m_host.m_moves.empty());
}

// A drag lifts the piece under the press point at once, even when the first move event already lies over
// another square; moves of two pixels or less are still a click.
TEST_F(MoveInputTest, DragPicksThePieceUnderThePressPoint)
{
    SetPosition(HIRATE);
    // From the press at (300, 420), the move to (302, 418) is two pixels on each axis and stays a
    // click, while (300, 380) is forty pixels away and starts the drag.
    const SInputPoint press{300, 420};
    m_input.LeftButtonDown(InputSq(7, 7), press);
    EXPECT_FALSE(m_input.MouseMove({302, 418}));
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_TRUE(m_input.MouseMove({300, 380}));
    EXPECT_EQ(Status(), GAME_STATUS_PICKED);
    // The lifted piece and its drawing anchor come from the press, not from the pointer's current
    // square.
    EXPECT_EQ(m_input.GetPickSquare(), MakePos(7, 7));
    EXPECT_EQ(m_input.GetPickPoint().x, press.x);
    EXPECT_EQ(m_input.GetPickPoint().y, press.y);
    m_input.LeftButtonUp(InputSq(7, 6), {300, 360});
    EXPECT_EQ(m_host.m_moves, std::vector<std::string>{"7g7f"});
    EXPECT_FALSE(m_input.IsButtonDown());

    // Dropped where it started: the pick is cancelled.
    SetPosition(HIRATE);
    m_input.LeftButtonDown(InputSq(2, 7), press);
    EXPECT_TRUE(m_input.MouseMove({310, 430}));
    m_input.LeftButtonUp(InputSq(2, 7), {310, 430});
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    // Still one move: the 7g7f from the drag above. SetPosition does not clear the list, so the
    // drop back on 2g added nothing.
    EXPECT_EQ(m_host.m_moves.size(), 1u);

    // A refused pick ends the drag: later moves do not try again.
    SetPosition(HIRATE);
    m_host.m_strStatus.clear();
    // 5e is empty in the even start. The first move event refuses the pick, and the later one must
    // not show the refusal again.
    m_input.LeftButtonDown(InputSq(5, 5), press);
    m_input.MouseMove({320, 440});
    EXPECT_EQ(m_host.m_strStatus, CANNOT_MOVE);
    m_host.m_strStatus.clear();
    m_input.MouseMove({340, 460});
    EXPECT_EQ(m_host.m_strStatus, "");
}

// With the board turned, the bottom hand area belongs to the second player.
TEST_F(MoveInputTest, TurnedBoardGivesTheBottomHandToTheSecondPlayer)
{
    // The second player is to move, holding two pawns, while the first player holds one. With the
    // board turned, hand 1 is the first player's and is ignored.
    SetPosition("4k4/9/9/9/9/9/9/9/4K4 w P2p 1");
    m_pDoc->m_bReverse = 1;
    Click(SInputTarget::Hand(1, KIND_FU));
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    Click(SInputTarget::Hand(0, KIND_FU));
    ASSERT_EQ(Status(), GAME_STATUS_PICKED);
    EXPECT_EQ(m_input.GetPickMochigoma(), KIND_FU);
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_Koma[m_input.GetPickedKomaIndex()].m_nOwner, 1);
    Click(InputSq(5, 5));
    EXPECT_EQ(m_host.m_moves, std::vector<std::string>{"P*5e"});
}

// A click of the person to move on an interrupted game resumes it; the moves after the cursor go only
// when the person agrees.
TEST_F(MoveInputTest, InterruptedGameAsksBeforeDroppingTheMovesAfterTheCursor)
{
    // nCursor is where the record is viewed. With four moves played, a cursor at 2 leaves two
    // moves that a resume would drop.
    struct Case {
        const char* szName;
        int nCursor;
        bool bAnswer;
        int nQuestions, nResumes, nLastMoveAfter, nStatusAfter;
    };
    const std::vector<Case> cases = {
        {"moves after the cursor, no", 2, false, 1, 0, 4, GAME_STATUS_STOPPED},
        {"moves after the cursor, yes", 2, true, 1, 1, 2, GAME_STATUS_PICKED},
        {"cursor at the end", 4, false, 0, 1, 4, GAME_STATUS_PICKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        SetPosition(HIRATE);
        Play({"7g7f", "3c3d", "2g2f", "8c8d"});
        // Both cursor values leave the first player to move, and the rook on 2h can move in both
        // positions.
        m_pDoc->SetCurrentMove(c.nCursor);
        m_pDoc->m_nGameStatus = GAME_STATUS_STOPPED;
        m_host.m_questions.clear();
        m_host.m_nResumes = 0;
        m_host.m_bAnswerYes = c.bAnswer;
        // Move 2 and move 4 both leave the first player to move; 2h is movable in both.
        Click(InputSq(2, 8));
        EXPECT_EQ(static_cast<int>(m_host.m_questions.size()), c.nQuestions);
        EXPECT_EQ(m_host.m_nResumes, c.nResumes);
        EXPECT_EQ(m_pDoc->m_nLastMove, c.nLastMoveAfter);
        EXPECT_EQ(Status(), c.nStatusAfter);
    }
}

// An engine to move: the click changes nothing.
TEST_F(MoveInputTest, InterruptedGameWithTheEngineToMoveIgnoresClicks)
{
    // Only the first player's kind changes, and the first player is the one to move in the even
    // start.
    SetPosition(HIRATE);
    m_pDoc->m_nPlayerKind[0] = PLAYER_ENGINE;
    m_pDoc->m_nGameStatus = GAME_STATUS_STOPPED;
    Click(InputSq(7, 7));
    EXPECT_EQ(m_host.m_nResumes, 0);
    EXPECT_EQ(Status(), GAME_STATUS_STOPPED);
}

// The fourth time of a position is asked about; Yes plays the move, No keeps the piece lifted.
TEST_F(MoveInputTest, RepetitionIsAskedAndTheAnswerDecides)
{
    for (const bool bAnswer : {true, false}) {
        SCOPED_TRACE(bAnswer);
        SetPosition(HIRATE);
        // After two loops the start position has occurred three times, at moves 0, 4 and 8. Three
        // more moves, then the clicked 7b8b, would make move 12 its fourth occurrence.
        for (int i = 0; i < 2; i++)
            Play({"2h3h", "8b7b", "3h2h", "7b8b"});
        Play({"2h3h", "8b7b", "3h2h"});
        m_host.m_moves.clear();
        m_host.m_questions.clear();
        m_host.m_bAnswerYes = bAnswer;
        // The second player's rook goes back from 7b to 8b, closing the loop.
        Clicks({InputSq(7, 2), InputSq(8, 2)});
        EXPECT_EQ(m_host.m_questions, std::vector<std::string>{"千日手（引き分け）です。続行しますか？"});
        EXPECT_EQ(m_host.m_moves, bAnswer ? std::vector<std::string>{"7b8b"} : std::vector<std::string>{});
        EXPECT_EQ(Status(), bAnswer ? GAME_STATUS_WAIT_INPUT : GAME_STATUS_PICKED);
    }
}

TEST_F(MoveInputTest, FullRecordEndsTheGameInsteadOfMoving)
{
    SetPosition(HIRATE);
    // With the record at its maximum length, a legal two-click move ends the game through the host
    // instead of being handed over.
    m_pDoc->m_nLastMove = KIFU_MOVE_MAX;
    m_pDoc->m_nCurrentMove = KIFU_MOVE_MAX;
    Clicks({InputSq(7, 7), InputSq(7, 6)});
    EXPECT_TRUE(m_host.m_moves.empty());
    EXPECT_EQ(m_host.m_nLimitEnds, 1);
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
}

TEST_F(MoveInputTest, WheelStepsThroughTheRecordOnlyWithoutARunningGame)
{
    struct Case {
        int nStatus, nDelta;
        std::vector<int> goTo;
    };
    // A positive delta of 120 steps back one move and a negative one steps forward. Any status of
    // a running game, a lifted piece included, gives no step.
    const std::vector<Case> cases = {
        {GAME_STATUS_STOPPED, 120, {-1}},     {GAME_STATUS_NO_GAME, -120, {1}},
        {GAME_STATUS_WAIT_INPUT, 120, {}},    {GAME_STATUS_THINKING, -120, {}},
        {GAME_STATUS_PICKED, 120, {}},
    };
    SetPosition(HIRATE);
    for (const Case& c : cases) {
        m_pDoc->m_nGameStatus = c.nStatus;
        m_host.m_goTo.clear();
        m_input.Wheel(c.nDelta);
        EXPECT_EQ(m_host.m_goTo, c.goTo) << c.nStatus;
    }
}

TEST_F(MoveInputTest, RightButtonCancelsAPick)
{
    SetPosition(HIRATE);
    // The first player's rook on 2h can move in the even start, so this click lifts it.
    Click(InputSq(2, 8));
    ASSERT_EQ(Status(), GAME_STATUS_PICKED);
    m_input.RightButtonUp();
    EXPECT_EQ(Status(), GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(m_host.m_strStatus, PICK_PROMPT);
    // Nothing lifted: nothing changes.
    m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
    m_input.RightButtonUp();
    EXPECT_EQ(Status(), GAME_STATUS_NO_GAME);
}

TEST_F(MoveInputTest, StatusTextFollowsTheGameStatus)
{
    struct Case {
        int nStatus, nStartIdx, nWinner;
        bool bHandPick;
        std::string strText;
    };
    // The thinking text includes the level set below. A handicap start names the sides differently
    // from the even start, and the winner's name follows the start kind. A serial wait shows no
    // text at all.
    const std::vector<Case> cases = {
        {GAME_STATUS_THINKING, 0, -1, false, "先手(Tavrine LV7) 思考中"},
        {GAME_STATUS_WAIT_COM, 0, -1, false, ""},
        {GAME_STATUS_WAIT_INPUT, TEAI_KAKU, -1, false, "下手  動かす駒を指定してください"},
        {GAME_STATUS_PICKED, 0, -1, false, DEST_PROMPT},
        {GAME_STATUS_PICKED, 0, -1, true, DROP_PROMPT},
        {GAME_STATUS_STOPPED, 0, -1, false, "停止中 再開を選択してください"},
        {GAME_STATUS_NO_GAME, TEAI_OTHER, 1, false, "対局終了 上手の勝ち!"},
        {GAME_STATUS_NO_GAME, 0, 0, false, "対局終了 先手の勝ち!"},
        {GAME_STATUS_NO_GAME, 0, -1, false, "新規対局は[対局]-[新規対局開始]です"},
    };
    for (const Case& c : cases) {
        SetPosition("4k4/9/9/9/9/9/9/9/4K4 b G 1");
        // The pick is made before the status is overwritten, so the two picked cases differ only
        // in whether a hand piece or a board piece is held.
        Click(c.bHandPick ? SInputTarget::Hand(0, KIND_KIN) : InputSq(5, 9));
        m_pDoc->m_nLevel[0] = 7;
        m_pDoc->m_nGameStatus = c.nStatus;
        m_pDoc->m_nStartIdx = c.nStartIdx;
        m_pDoc->m_nWinner = c.nWinner;
        m_input.UpdateStatusText();
        EXPECT_EQ(m_host.m_strStatus, c.strText) << c.nStatus;
    }
}

}  // namespace
