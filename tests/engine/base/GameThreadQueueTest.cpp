/*
 * Posts closures from several threads while the test's own thread runs them, then checks that none
 * is lost, repeated or out of order within its thread. A second test covers posting from inside a
 * running closure, null work and clearing.
 */
#include "engine/base/GameThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using engine::GameThreadQueue;

TEST(GameThreadQueueTest, WorkFromManyThreadsRunsOnceEachInPostingOrderPerThread) {
    GameThreadQueue q;
    constexpr int kThreads = 8, kEach = 500;
    // Needs no lock: the closures that write here run only inside runPending, on this thread.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&q, &seen, t] {
            for (int i = 0; i < kEach; ++i) q.post([&seen, t, i] { seen[t].push_back(i); });
        });
    // The game thread drains while the others post.
    for (int round = 0; round < 100; ++round) q.runPending();
    for (auto& th : threads) th.join();
    // Picks up whatever was posted after the last of the 100 rounds.
    q.runPending();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
    }
    EXPECT_EQ(q.pendingCount(), 0u);
}

TEST(GameThreadQueueTest, WorkPostedWhileRunningWaitsAndClearDrops) {
    GameThreadQueue q;
    int runs = 0;
    q.post([&] {
        ++runs;
        q.post([&] { ++runs; });
    });
    q.post(nullptr);  // ignored
    EXPECT_EQ(q.pendingCount(), 1u);
    q.runPending();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.pendingCount(), 1u);
    q.clear();
    q.runPending();
    EXPECT_EQ(runs, 1);
}

}  // namespace
