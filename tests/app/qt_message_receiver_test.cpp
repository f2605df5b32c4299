/*
 * Tests for CQtMessageReceiver, which takes Windows-style messages posted from any thread. It
 * hands them to its handler later, on the application's thread, through the Qt event queue. The
 * first test posts from a worker both through post() and through PostMessage, then checks the
 * order and the thread of each delivery. The second test deletes the receiver before the queue is
 * processed and checks that nothing is delivered.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include "app/qt_message_receiver.h"

namespace {

// Records one delivery, including the thread the handler ran on.
struct DeliveredMessage {
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
    QThread* pThread;
};

}  // namespace

// A worker posts; the view's handler runs later, on the UI thread, in the order of posting.
TEST(QtMessageReceiverTest, MessagesFromAWorkerArriveOnTheUiThreadInOrder)
{
    std::vector<DeliveredMessage> delivered;
    CQtMessageReceiver receiver([&](UINT nMsg, WPARAM wParam, LPARAM lParam) {
        delivered.push_back({nMsg, wParam, lParam, QThread::currentThread()});
    });
    int nLink = 0;
    std::thread worker([&] {
        // The three messages take both posting routes, so their order is checked across the two.
        receiver.post(WM_SEARCH_FINISH, 0, -2);
        EXPECT_TRUE(PostMessage(&receiver, WM_TCP_RECEIVED, reinterpret_cast<WPARAM>(&nLink), 0));
        receiver.post(WM_KIF_ANALYSIS, 9, 1);
    });
    worker.join();
    // The worker has finished, but nothing has been delivered yet: delivery waits for the event
    // loop.
    EXPECT_TRUE(delivered.empty()) << "post() must not run the handler on the posting thread";

    // This is the call that delivers the queued messages.
    QCoreApplication::processEvents();

    ASSERT_EQ(delivered.size(), 3u);
    // The thread field of the expected rows is not compared. Each delivery's thread is checked
    // against the application's thread instead.
    const DeliveredMessage expected[] = {
        {WM_SEARCH_FINISH, 0, -2, nullptr},
        {WM_TCP_RECEIVED, reinterpret_cast<WPARAM>(&nLink), 0, nullptr},
        {WM_KIF_ANALYSIS, 9, 1, nullptr},
    };
    for (std::size_t i = 0; i < 3; i++) {
        EXPECT_EQ(delivered[i].nMsg, expected[i].nMsg) << i;
        EXPECT_EQ(delivered[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(delivered[i].lParam, expected[i].lParam) << i;
        EXPECT_EQ(delivered[i].pThread, QCoreApplication::instance()->thread()) << i;
    }
}

// A window that goes away before its messages are delivered takes them with it.
TEST(QtMessageReceiverTest, MessagesToADeletedReceiverAreDropped)
{
    int nDelivered = 0;
    auto* pReceiver = new CQtMessageReceiver([&](UINT, WPARAM, LPARAM) { nDelivered++; });
    std::thread worker([&] { pReceiver->post(WM_SERIAL_RECEIVED, 0, 0); });
    worker.join();
    // The receiver is deleted while its message is still queued, before processEvents runs.
    delete pReceiver;
    QCoreApplication::processEvents();
    EXPECT_EQ(nDelivered, 0);
}
