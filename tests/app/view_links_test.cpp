// The view's own marks painted over the composed picture and gone again without a trace, and the
// goodbye of a view that closes while logged in to a game server.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../remote/tcp_test_peer.h"
#include "app/board_geometry.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"
#include "view_test_fixture.h"

using namespace BoardGeometry;

namespace {

const QRgb WHITE = qRgb(255, 255, 255);

// The view exists before each case.
class ViewMarksTest : public CViewFixture {
protected:
    QImage Grab() { return CViewFixture::Grab(*m_pView); }

    std::unique_ptr<CTavrineView> m_pView = MakeView();
};

}  // namespace

// The cursor frames a square in white from its corner to the corner + (60, 64); the hand cursor frames
// the kind's slot in the area of the side's place on the board. Off, the picture is as before.
TEST_F(ViewMarksTest, CursorsFrameTheirPlacesAndLeaveNothingBehind)
{
    struct Case {
        int bReverse;
        bool bHand;
        int nSquareOrSide, nKind;
        QRect frame;  // the frame's outer pixels
    };
    const std::vector<Case> cases = {
        {0, false, MakePos(7, 6), 0, QRect(212, 340, 61, 65)},
        {1, false, MakePos(7, 6), 0, QRect(452, 212, 61, 65)},
        {0, true, 0, KIND_HI, QRect(660, 147, 60, 64)},
        {0, true, 1, KIND_HI, QRect(6, 20 + 384, 60, 64)},
        {1, true, 1, KIND_FU, QRect(660, 147 + 384, 60, 64)},
    };
    for (const Case& c : cases) {
        m_pDoc->m_bReverse = c.bReverse;
        const QImage before = Grab();
        if (c.bHand)
            m_pView->MochigomaCursorDraw(c.nSquareOrSide, c.nKind, true);
        else
            m_pView->DrawCursor(c.nSquareOrSide, true);
        const QImage on = Grab();
        for (const QPoint& pt : {c.frame.topLeft(), c.frame.bottomRight(), c.frame.topRight() + QPoint(0, 20),
                                 c.frame.bottomLeft() + QPoint(20, 0)})
            EXPECT_EQ(on.pixel(pt), WHITE) << pt.x() << "," << pt.y();
        EXPECT_EQ(on.pixel(c.frame.center()), before.pixel(c.frame.center())) << "the inside stays";
        EXPECT_EQ(on.pixel(c.frame.bottomRight() + QPoint(1, 1)), before.pixel(c.frame.bottomRight() + QPoint(1, 1)));
        if (c.bHand)
            m_pView->MochigomaCursorDraw(c.nSquareOrSide, c.nKind, false);
        else
            m_pView->DrawCursor(c.nSquareOrSide, false);
        EXPECT_EQ(Grab(), before) << "frame " << c.frame.x() << "," << c.frame.y();
    }
}

// Closing the view while logged in to a game server as a client sends LOGOUT before the link closes and
// ends chatting; in one-to-one mode the link just closes. The chat window lets go of the view's link.
TEST(ViewLinksTest, ClosingWhileLoggedInToAServerLogsOut)
{
    CTempDir dir;
    for (const int nTcpMode : {0, 1}) {
        CInfoWindow log(1, false, std::string());
        g_pInfoWindow = &log;
        auto pDoc = std::make_unique<CTavrineDoc>();
        CTestChatWindow chat;  // outlives the view, as the program's does
        auto pView = std::make_unique<CTavrineView>(pDoc.get(), nullptr, dir.Path(""));
        chat.m_pTcp = &pView->m_tcp;
        chat.SetChatUser("alice");
        tcptest::CFd listen = tcptest::Listen();
        QueueReceiver receiver;
        pView->m_tcp.StartClient(&receiver, {"127.0.0.1", tcptest::BoundPort(listen.Get()), "alice", "pw", 0});
        tcptest::CFd peer = tcptest::Accept(listen.Get());
        ASSERT_EQ(tcptest::ReadLine(peer.Get()), "LOGIN alice pw\n");
        ASSERT_TRUE(tcptest::WaitUntil([&] { return pView->m_tcp.GetConnectState() == 2; }));
        pDoc->m_nTcpMode = nTcpMode;
        pView.reset();
        EXPECT_EQ(tcptest::ReadLine(peer.Get()), nTcpMode == 0 ? "LOGOUT\n" : "") << "mode " << nTcpMode;
        EXPECT_EQ(log.GetText().find("[TCP] 接続中のためLOGOUT送信して切断\r\n") != std::string::npos,
                  nTcpMode == 0);
        EXPECT_EQ(chat.m_strChatUser, nTcpMode == 0 ? "" : "alice");
        EXPECT_EQ(chat.m_pTcp, nullptr);
        g_pInfoWindow = nullptr;
    }
}
