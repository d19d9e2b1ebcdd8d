#include "components/video/BackgroundWorker.h"

#include <algorithm>
#include <condition_variable>
#include <gmock/gmock.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A worker that gets no processor time (here: held by a job that does not
// end) never lets more than a few jobs wait: the rest run at once on the
// posting thread, and every job runs exactly once.
TEST(BackgroundWorker, AWorkerThatGetsNoTimeNeverLetsJobsPileUp) {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, release = false;
    std::vector<int> ran;
    std::vector<std::thread::id> where;
    {
        BackgroundWorker worker;
        worker.Post([&] {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return held; });
        }
        constexpr int kJobs = 20;
        for (int i = 0; i < kJobs; ++i)
            worker.Post([&, i] {
                std::lock_guard lock(mutex);
                ran.push_back(i);
                where.push_back(std::this_thread::get_id());
            });
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(ran.size(), kJobs - BackgroundWorker::kMaxWaiting)
                << "only a few jobs may wait for the worker";
            EXPECT_THAT(where, ::testing::Each(std::this_thread::get_id()));
            release = true;
        }
        changed.notify_all();
    } // joins after the jobs that waited
    EXPECT_EQ(ran.size(), 20u);
    std::vector<int> sorted = ran;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[i], i);
}

} // namespace
