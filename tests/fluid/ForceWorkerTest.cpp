// The second thread of the force passes: every job runs each of its two parts exactly once, also
// when the thread has been stopped and started again, as a second init of the fluid does.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "fluid/ForceWorker.h"

namespace {

struct Tally {
    std::atomic<int> parts[2] = {0, 0};
};

void countPart(void* context, unsigned part) {
    ++static_cast<Tally*>(context)->parts[part];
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
