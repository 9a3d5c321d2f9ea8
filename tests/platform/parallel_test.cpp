#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "limited_child.h"

namespace platform {
namespace {

TEST(Parallel, EveryIterationOnceOnAKnownThreadAndTheFirstErrorRaised) {
  for (int64_t perThread : {int64_t{1}, int64_t{50}, int64_t{10000}}) {
    std::vector<std::atomic<int>> runs(1000);
    std::atomic<int> badWorker{0};
    ParallelFor(
        1000,
        [&](int64_t i, int worker) {
          runs[static_cast<size_t>(i)]++;
          if (worker < 0 || worker >= ParallelThreads()) badWorker++;
          // With 10000 iterations asked per thread, the calling thread does them all.
          if (perThread == 10000 && worker != 0) badWorker++;
        },
        perThread);
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << "per thread " << perThread;
    EXPECT_EQ(badWorker.load(), 0) << "per thread " << perThread;
  }
  ParallelFor(0, [](int64_t) { FAIL() << "no iteration for an empty range"; });

  std::atomic<int> done{0};
  EXPECT_THROW(ParallelFor(100,
                           [&](int64_t i) {
                             if (i == 10) throw std::runtime_error("row 10");
                             done++;
                           }),
               std::runtime_error);
  EXPECT_LT(done.load(), 100);
}

// The blocks below are read into it, so that no allocation of theirs is left out.
volatile char blockRead = 0;

// In a child process, as the program runs: workers that take a little memory each and then ask for
// more than there is (a Calculate too large for the memory) leave the room as it was for the next
// work, but for the stacks glibc keeps for the next threads (40 MB at most). Left to themselves,
// glibc's helpers would each keep a heap of their own with 64 MB of address space.
TEST(Parallel, WorkersThatRunOutOfMemoryGiveItBack) {
  EXPECT_CHILD_PASSES([] {
    UseOneHeapForAllThreads();
    constexpr uint64_t kMB = uint64_t(1) << 20;
    const uint64_t room = 256 * kMB;
    const uint64_t before = AddressSpaceUsedBytes();
    if (!testing_support::LimitAddressSpace(room)) testing_support::EndChild("no limit could be set");
    std::string failures;
    try {
      ParallelFor(ParallelThreads() * 4, [room](int64_t, int) {
        std::vector<char> working(16 * 1024, 1);
        std::vector<char> tooLarge(room + working.size());
        blockRead = char(working.back() + tooLarge.back());
      });
      failures += "the memory did not run out\n";
    } catch (const std::bad_alloc&) {
    }
    const uint64_t kept = AddressSpaceUsedBytes() - before;
    if (kept > 48 * kMB) failures += std::to_string(kept / kMB) + " MB were kept\n";
    try {
      std::vector<char> block(room - 64 * kMB);
      blockRead = block.back();
    } catch (const std::bad_alloc&) {
      failures += "the room did not come back\n";
    }
    testing_support::EndChild(failures);
  }());
}

}  // namespace
}  // namespace platform
