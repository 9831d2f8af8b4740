// The main-thread queue: order across threads, what a drain runs, and the engine's drain
// point in the frame.
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::MainThreadQueue;

TEST(MainThreadQueue, KeepsEachThreadsOrderAndRunsEverythingOnTheDrainingThread) {
    MainThreadQueue queue;
    constexpr int kThreads = 4, kTasks = 2000;
    // Has no lock: the tasks that append to it run on the draining thread alone, which is the very
    // thing under test.
    std::vector<std::pair<int, int>> ran;  // (producer, sequence), appended by the drain only
    bool allOnMain = true;
    const auto mainId = std::this_thread::get_id();

    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i)
                queue.post([&, t, i] {
                    ran.emplace_back(t, i);
                    allOnMain &= std::this_thread::get_id() == mainId;
                });
        });
    // Drain while they post, so batches interleave with posting.
    size_t total = 0;
    // Ends once drain() has reported all 8000 tasks. A drain may return 0 while the producers are
    // still getting started, and the loop then just tries again.
    while (total < size_t{kThreads * kTasks})
        total += queue.drain();
    for (auto& p : producers)
        p.join();

    EXPECT_TRUE(allOnMain);
    ASSERT_EQ(ran.size(), size_t{kThreads * kTasks});
    std::vector<int> next(kThreads, 0);
    // next[t] is the sequence number due from producer t. Tasks of different producers may mix
    // freely, but a gap, a repeat or a swap within one producer fails here.
    for (auto [t, i] : ran) {
        ASSERT_EQ(i, next[static_cast<size_t>(t)]) << "producer " << t;
        ++next[static_cast<size_t>(t)];
    }
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainThreadQueue, ArrivalOrderHoldsAcrossThreadsThatHandOverToEachOther) {
    MainThreadQueue queue;
    std::string order;
    // Joining before the next post fixes the order of arrival, so "abc" is the one correct result
    // although two of the tasks come from other threads.
    std::thread([&] { queue.post([&] { order += 'a'; }); }).join();
    queue.post([&] { order += 'b'; });
    std::thread([&] { queue.post([&] { order += 'c'; }); }).join();
    EXPECT_EQ(queue.pending(), 3u);
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(order, "abc");
}

TEST(MainThreadQueue, TasksPostedWhileDrainingWaitForTheNextDrain) {
    MainThreadQueue queue;
    int runs = 0;
    // A named std::function, so that the task can refer to itself and post itself again.
    std::function<void()> again = [&] {
        ++runs;
        if (runs < 3) queue.post(again);
        // Returns 0 even though the task may just have posted a new one: that one waits for the
        // next outer drain.
        EXPECT_EQ(queue.drain(), 0u) << "a drain inside a task runs nothing";
    };
    queue.post(again);
    queue.post(nullptr);  // ignored
    // The null task is not counted. The three runs take three drains, since each run posts at most
    // one successor, and the fourth drain finds nothing.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(queue.drain(), 0u);
    EXPECT_EQ(runs, 3);
}

TEST(MainThreadQueue, ATaskThatThrowsIsLoggedAndTheRestStillRun) {
    MainThreadQueue queue;
    eng::LogCapture log;
    std::string order;
    queue.post([&] { order += '1'; });
    queue.post([] { throw std::runtime_error("boom"); });
    queue.post([&] { order += '3'; });
    // The task that threw counts as run.
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(order, "13");
    EXPECT_EQ(log.count("boom", eng::LogLevel::Error), 1);
}

// The engine drains its queue once per frame, before the frame's component callbacks.
class EngineQueue : public hr::test::SceneTest {};

TEST_F(EngineQueue, PostedTasksRunOnTheMainLoopBeforeTheFramesUpdate) {
    struct Marks : eng::Component {
        std::string* log = nullptr;
        void Update() override { *log += 'U'; }
    };
    std::string log;
    engine.createObject("marks").addComponent<Marks>().log = &log;
    const auto mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    // The thread is joined before the frame begins, so the task is surely waiting in the queue by
    // the time of step().
    std::thread([&] {
        engine.mainThreadQueue().post([&] {
            log += 'T';
            ranOn = std::this_thread::get_id();
        });
    }).join();
    EXPECT_EQ(log, "") << "nothing runs before a frame";
    step();
    // T comes before U: the queue is emptied ahead of the component's Update in the same frame.
    EXPECT_EQ(log, "TU");
    EXPECT_EQ(ranOn, mainId);
    step();
    EXPECT_EQ(log, "TUU") << "a task runs once";
}

}  // namespace
