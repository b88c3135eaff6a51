// The force passes' second thread: every job runs each of its two parts exactly once, also after
// the thread has been stopped and started again (as a release and a new init of the fluid do).
#include <gtest/gtest.h>

#include "fluid/ForceWorker.h"

namespace {

struct PartCounts {
    int runs[2] = {0, 0};
};

void countPart(void* context, unsigned part) {
    ++static_cast<PartCounts*>(context)->runs[part];
}

TEST(ForceWorker, EveryJobRunsEachPartOnceAcrossRestarts) {
    ForceWorker worker;
    PartCounts jobs[3];
    for (PartCounts& job : jobs) {
        // A restarted thread that took the previous job for a new one would run it again, with
        // a context that may be gone by then.
        worker.start();
        worker.runSplit(countPart, &job);
        worker.stop();
    }
    for (const PartCounts& job : jobs) {
        EXPECT_EQ(job.runs[0], 1);
        EXPECT_EQ(job.runs[1], 1);
    }
}

}  // namespace
