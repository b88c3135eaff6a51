// The second thread of the force passes: every job runs each of its two parts exactly once, also
// when the thread has been stopped and started again, as a second init of the fluid does, and
// whether the jobs come back to back or after pauses, with either side waiting for the other.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "fluid/ForceWorker.h"

namespace {

struct Tally {
    std::atomic<int> parts[2] = {0, 0};
};

void countPart(void* context, unsigned part) {
    ++static_cast<Tally*>(context)->parts[part];
}

// A job whose worker part takes long enough that the caller gives up watching and sleeps.
void countPartSlowly(void* context, unsigned part) {
    if (part == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    countPart(context, part);
}

}  // namespace

// A restarted thread once took the post that had woken the old one to stop for a job and ran
// the last job again, on a context long gone; here that would show as an extra part counted in
// the previous round's tally.
TEST(ForceWorker, EachPartRunsOnceAcrossRestarts) {
    constexpr int kRounds = 4, kJobs = 50;
    std::array<Tally, kRounds> tallies;
    ForceWorker worker;
    for (int round = 0; round < kRounds; ++round) {
        worker.start();
        // The thread gets time to come up before the first job, as in the fluid, where laying
        // out the block comes between the start and the first force pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int job = 0; job < kJobs; ++job)
            worker.runSplit(countPart, &tallies[round]);
        worker.stop();
        EXPECT_FALSE(worker.running());
    }
    // Starting once more and running nothing must not touch any tally either.
    worker.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker.stop();
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(tallies[round].parts[0].load(), kJobs) << "round " << round;
        EXPECT_EQ(tallies[round].parts[1].load(), kJobs) << "round " << round;
    }
}

TEST(ForceWorker, EachPartRunsOnceWhateverTheTiming) {
    struct Case {
        const char* name;
        ForceWorker::Job job;
        std::chrono::microseconds pause;  // between jobs
    };
    const Case cases[] = {
        {"back to back", countPart, std::chrono::microseconds(0)},
        {"short pauses", countPart, std::chrono::microseconds(30)},
        {"worker asleep between jobs", countPart, std::chrono::microseconds(3000)},
        {"caller asleep during a job", countPartSlowly, std::chrono::microseconds(0)},
    };
    constexpr int kJobs = 20;
    ForceWorker worker;
    worker.start();
    if (!worker.running())
        GTEST_SKIP() << "no second thread in this build or environment";
    for (const Case& c : cases) {
        Tally tally;
        for (int job = 0; job < kJobs; ++job) {
            worker.runSplit(c.job, &tally);
            // Both parts are done when runSplit returns.
            ASSERT_EQ(tally.parts[0].load(), job + 1) << c.name;
            ASSERT_EQ(tally.parts[1].load(), job + 1) << c.name;
            std::this_thread::sleep_for(c.pause);
        }
    }
    worker.stop();
}

// A lost wake-up leaves both threads asleep for good; in the step it showed about once in tens of
// thousands of jobs. A watchdog ends the test with a message instead of letting it hang.
TEST(ForceWorker, ManyJobsBackToBackNeverStall) {
    constexpr int kJobs = 200000;
    ForceWorker worker;
    worker.start();
    if (!worker.running())
        GTEST_SKIP() << "no second thread in this build or environment";
    Tally tally;
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        int last = -1, stillPolls = 0;
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int now = tally.parts[0].load();
            stillPolls = now == last ? stillPolls + 1 : 0;
            last = now;
            if (stillPolls == 100 && !done.load()) {
                std::fprintf(stderr, "force worker stalled after %d jobs\n", now);
                std::abort();
            }
        }
    });
    for (int job = 0; job < kJobs; ++job)
        worker.runSplit(countPart, &tally);
    done = true;
    watchdog.join();
    worker.stop();
    EXPECT_EQ(tally.parts[0].load(), kJobs);
    EXPECT_EQ(tally.parts[1].load(), kJobs);
}
