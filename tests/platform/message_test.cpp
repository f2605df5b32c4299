/*
 * Tests posting to a QueueReceiver with PostMessage and draining it with pump, which returns how
 * many messages it handed to its callback. The first test has eight threads post at once and
 * checks that none is lost or reordered within a thread. The second checks that posting to nullptr
 * fails, and that a message posted from inside a pump waits for the next pump.
 */
#include "platform/message.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Message, PostsFromManyThreadsArriveCompleteAndInOrder)
{
    QueueReceiver receiver;
    constexpr int nThreads = 8;
    constexpr int nPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < nPerThread; ++i)
                EXPECT_TRUE(PostMessage(&receiver, WM_TCP_RECEIVED, static_cast<WPARAM>(t), i));
        });
    }
    std::vector<int> next(nThreads, 0);
    int nTotal = 0;
    bool bInOrder = true;
    const auto check = [&](const PostedMessage& msg) {
        // Each thread posts lParam 0, 1, 2 in turn, so thread 3's fourth message must carry 3; any
        // gap or swap within a thread clears bInOrder.
        bInOrder = bInOrder && msg.nMsg == WM_TCP_RECEIVED && msg.lParam == next[msg.wParam];
        ++next[msg.wParam];
    };
    // The bounded wait ends the loop if a message never comes, instead of hanging the test.
    while (nTotal < nThreads * nPerThread && receiver.waitForMessage(5000))
        nTotal += receiver.pump(check);
    for (auto& th : threads)
        th.join();
    // Messages posted after the last wait returned are still queued, so one more pump after the
    // joins collects them.
    nTotal += receiver.pump(check);
    EXPECT_TRUE(bInOrder);
    EXPECT_EQ(nTotal, nThreads * nPerThread);
    for (int t = 0; t < nThreads; ++t)
        EXPECT_EQ(next[t], nPerThread);
    EXPECT_EQ(receiver.size(), 0u);
}

TEST(Message, NullReceiverDropsAndHandlerMayPostAgain)
{
    EXPECT_FALSE(PostMessage(nullptr, WM_SEARCH_FINISH, 0, 0));
    QueueReceiver receiver;
    PostMessage(&receiver, WM_SEARCH_FINISH, 0, -1);
    // A message posted while pumping waits for the next pump rather than looping forever.
    EXPECT_EQ(receiver.pump([&](const PostedMessage& msg) {
        EXPECT_EQ(msg.lParam, -1);
        PostMessage(&receiver, WM_TREE_SELECT, 0, 0);
    }), 1);
    EXPECT_EQ(receiver.size(), 1u);
    // The message posted by the handler is still queued, so a zero wait reports it at once.
    EXPECT_TRUE(receiver.waitForMessage(0));
}
