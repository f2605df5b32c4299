// The mouse on the board view: moves made by clicks and drags at pixel points reach the document, and a
// lifted piece is drawn where it belongs.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "view_test_fixture.h"

using namespace BoardGeometry;

namespace {

class ViewInputTest : public CViewFixture {
protected:
    void StartHirate(int bReverse)
    {
        m_pDoc->Init(TEAI_HIRATE);
        m_pDoc->m_nPlayerKind[0] = m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
        m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_INPUT;
        m_pDoc->m_bReverse = bReverse;
    }
    // The centre of a square as shown, by file and rank.
    QPoint Centre(int nFile, int nRank) const
    {
        return SquareTopLeft(MakePos(nFile, nRank), m_pDoc->m_bReverse != 0) + QPoint(30, 32);
    }
    static void Mouse(CTavrineView& view, QEvent::Type type, QPoint pt, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pt), QPointF(view.mapToGlobal(pt)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    static void Press(CTavrineView& view, QPoint pt)
    {
        Mouse(view, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
    }
    static void Release(CTavrineView& view, QPoint pt)
    {
        Mouse(view, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
    }
    static void Move(CTavrineView& view, QPoint pt, Qt::MouseButtons buttons)
    {
        Mouse(view, QEvent::MouseMove, pt, Qt::NoButton, buttons);
    }
    std::string RecordedMove(int nIndex) const
    {
        std::string usi;
        m_pDoc->m_Kifu[nIndex].GetUSI(usi);
        return usi;
    }
};

TEST_F(ViewInputTest, PawnMoveByClicksAndByDragReachesTheRecord)
{
    struct Case {
        const char* szName;
        bool bDrag;
        int bReverse;
        QSize size;  // a view smaller than the layout draws it scaled down: the clicks land on the scaled squares
    };
    const QSize full(1000, 800);
    const QSize small(700, 480);
    const Case cases[] = {{"clicks", false, 0, full},        {"drag", true, 0, full},
                          {"clicks, turned", false, 1, full}, {"drag, turned", true, 1, full},
                          {"clicks, small", false, 0, small}, {"drag, small, turned", true, 1, small}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        StartHirate(c.bReverse);
        auto pView = MakeView();
        pView->resize(c.size);
        pView->show();
        const double dScale = pView->m_dScale;
        EXPECT_EQ(dScale < 1, c.size == small);
        const auto scaled = [dScale](QPoint pt) { return QPoint(qRound(pt.x() * dScale), qRound(pt.y() * dScale)); };
        const QPoint from = scaled(Centre(7, 7));
        const QPoint to = scaled(Centre(7, 6));
        if (c.bDrag) {
            // The press lies near the square's edge; the first move event is already over 7f.
            const QPoint press = from + scaled(QPoint(0, c.bReverse ? 28 : -28));
            Press(*pView, press);
            Move(*pView, to, Qt::LeftButton);
            EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_PICKED);
            Release(*pView, to);
        } else {
            Press(*pView, from);
            Release(*pView, from);
            EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_PICKED);
            Press(*pView, to);
            Release(*pView, to);
        }
        ASSERT_EQ(m_pDoc->m_nLastMove, 1);
        EXPECT_EQ(RecordedMove(0), "7g7f");
        EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
        EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nSide & 1, 1);
    }
}

// Lifted by a click at the centre of 7g and moved over the empty 5e: 7g shows the bare board picture in
// a white frame, the pawn hangs at the mouse with the grip it was taken by, its shadow four pixels right
// and down halves the pixels below.
TEST_F(ViewInputTest, LiftedPieceIsDrawnAtExactPixels)
{
    WriteSheet();
    WriteBoardPicture();
    StartHirate(0);
    auto pView = MakeView();
    // The clock stands still, so the panel's times are the same in every picture.
    const auto now = CTurnClock::Clock::now();
    pView->GetFlow().TurnClock().SetNow([now] { return now; });
    pView->show();
    const QImage before = Grab(*pView);

    const QPoint from = Centre(7, 7) + QPoint(-10, 5);
    Press(*pView, from);
    Release(*pView, from);
    const QPoint over = Centre(5, 5);
    Move(*pView, over, Qt::NoButton);
    const QImage image = Grab(*pView);

    const QPoint corner = SquareTopLeft(MakePos(7, 7), false);
    for (const QPoint& inCell : {QPoint(30, 32), QPoint(1, 1), QPoint(59, 63)})
        EXPECT_EQ(image.pixel(corner + inCell), BoardPicturePixel(*pView, corner + inCell)) << inCell.x();
    for (const QPoint& onFrame : {QPoint(0, 0), QPoint(60, 64), QPoint(30, 0)})
        EXPECT_EQ(image.pixel(corner + onFrame), qRgb(255, 255, 255)) << onFrame.x();

    const QPoint piece = over - (from - corner);
    const QRgb pawn = CellColour(KomaCell(KIND_FU, 0, 0, false));
    EXPECT_EQ(image.pixel(piece + QPoint(1, 1)), pawn);
    EXPECT_EQ(image.pixel(piece + QPoint(58, 60)), pawn);
    EXPECT_EQ(image.pixel(piece + QPoint(0, 30)), before.pixel(piece + QPoint(0, 30)));
    const QPoint shadowOnly = piece + QPoint(61, 30);
    const QRgb below = before.pixel(shadowOnly);
    const QRgb shaded = image.pixel(shadowOnly);
    EXPECT_NEAR(qRed(shaded), qRed(below) / 2, 1);
    EXPECT_NEAR(qGreen(shaded), qGreen(below) / 2, 1);
    EXPECT_NEAR(qBlue(shaded), qBlue(below) / 2, 1);

    // A right click puts the piece back.
    Mouse(*pView, QEvent::MouseButtonRelease, over, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT);
    EXPECT_EQ(Grab(*pView), before);
}

// A pawn dragged to a square it cannot reach is refused: it stays lifted and is drawn back on its own
// square in the white frame, and the refused square shows the bare board.
TEST_F(ViewInputTest, RefusedDestinationPutsTheLiftedPieceBack)
{
    WriteSheet();
    WriteBoardPicture();
    StartHirate(0);
    auto pView = MakeView();
    pView->show();
    const QPoint from = Centre(7, 7);
    const QPoint refused = Centre(7, 5);
    Press(*pView, from);
    Move(*pView, refused, Qt::LeftButton);
    Release(*pView, refused);
    ASSERT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_PICKED);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);

    const QImage image = Grab(*pView);
    const QRgb pawn = CellColour(KomaCell(KIND_FU, 0, 0, false));
    const QPoint home = SquareTopLeft(MakePos(7, 7), false);
    EXPECT_EQ(image.pixel(home + QPoint(30, 32)), pawn);
    EXPECT_EQ(image.pixel(home), qRgb(255, 255, 255));
    const QPoint there = SquareTopLeft(MakePos(7, 5), false) + QPoint(30, 32);
    EXPECT_EQ(image.pixel(there), BoardPicturePixel(*pView, there));

    // Still lifted: a click on a square it reaches makes the move.
    Press(*pView, Centre(7, 6));
    Release(*pView, Centre(7, 6));
    ASSERT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(RecordedMove(0), "7g7f");
}

// A piece lifted from the hand leaves its slot with one less and the slot framed.
TEST_F(ViewInputTest, PieceLiftedFromTheHandLeavesTheSlot)
{
    WriteSheet();
    WriteBoardPicture();
    ASSERT_EQ(m_pDoc->InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 b S 1"), 1);
    m_pDoc->m_nPlayerKind[0] = m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
    m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    auto pView = MakeView();
    pView->show();
    const QRect slot = HandSlotRect(0, KIND_GIN);
    const QPoint inSlot = slot.topLeft() + QPoint(30, 30);
    const QRgb silver = CellColour(HandCell(KIND_GIN, 0));
    EXPECT_EQ(Grab(*pView).pixel(inSlot), silver);

    Press(*pView, inSlot);
    Release(*pView, inSlot);
    Move(*pView, Centre(5, 5), Qt::NoButton);
    const QImage image = Grab(*pView);
    EXPECT_NE(image.pixel(inSlot), silver);
    EXPECT_EQ(image.pixel(slot.topLeft()), qRgb(255, 255, 255));

    Press(*pView, Centre(5, 5));
    Release(*pView, Centre(5, 5));
    ASSERT_EQ(m_pDoc->m_nLastMove, 1);
    EXPECT_EQ(RecordedMove(0), "S*5e");
}

TEST_F(ViewInputTest, WheelStepsThroughAStoppedGame)
{
    StartHirate(0);
    auto pView = MakeView();
    pView->show();
    Press(*pView, Centre(7, 7));
    Release(*pView, Centre(7, 7));
    Press(*pView, Centre(7, 6));
    Release(*pView, Centre(7, 6));
    ASSERT_EQ(m_pDoc->m_nLastMove, 1);
    const auto wheel = [&](int nDelta) {
        QWheelEvent event(QPointF(300, 300), QPointF(pView->mapToGlobal(QPoint(300, 300))), QPoint(),
                          QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pView.get(), &event);
    };
    wheel(120);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 1);  // a game runs
    m_pDoc->m_nGameStatus = GAME_STATUS_STOPPED;
    wheel(120);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 0);
    wheel(-120);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 1);
}

}  // namespace
