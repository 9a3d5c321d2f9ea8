#include "platform/work_progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

#include "platform/parallel.h"

namespace platform {
namespace {

// Each call: a stage begun with its units, then units done (no Step when `done` is -1); or, by its
// units, an estimate refined (of `stage` to `done`), a Step or a CountUnit on worker `done` alone, the end.
enum : int64_t { kEstimate = -1, kFinish = -2, kStep = -3, kCount = -4 };
struct Call {
  size_t stage;
  int64_t units;
  int64_t done;
};
using Heard = std::vector<std::tuple<size_t, uint64_t, uint64_t>>;  // a watch's reports: stage, done, units

TEST(WorkProgress, StagesShareTheBarByTheirEstimatesAndItOnlyRises) {
  const struct {
    const char* name;
    std::vector<double> estimates;
    std::vector<Call> calls;
    std::vector<int> told;
    Heard heard = {};  // empty: nothing watches
  } cases[] = {
      {"shares by estimate", {1, 3}, {{0, 4, 0}, {0, 4, 2}, {0, 4, 4}, {1, 10, 5}, {1, 10, 10}, {0, kFinish, 0}},
       {0, 12, 25, 62, 100}},
      // A stage left out (no Begin) takes nothing; those begun share the whole bar.
      {"skipped stage", {1, 2, 1}, {{0, 1, 1}, {2, 2, 1}, {2, 2, 2}}, {0, 25, 62, 100}},
      // A measured cost replaces the guess before its stage begins; the running stage keeps its share.
      {"refined estimate", {1, 1, 2}, {{0, 1, 0}, {1, kEstimate, 5}, {0, kEstimate, 9}, {0, 1, 1}, {1, 1, 1}},
       {0, 25, 78}},
      // Fewer units done than told before, a stage before the running one, more than the units, or a
      // stage past the end take the bar no way back nor past its stage.
      {"never back", {1, 1}, {{0, 2, 2}, {0, 2, 1}, {1, 2, 9}, {0, 2, 2}, {5, 2, 2}, {0, kFinish, 0}}, {0, 50, 100}},
      {"no estimate at all", {0, 0}, {{0, 3, 3}, {1, 3, 3}, {0, kFinish, 0}}, {0, 100}},
      // The watch hears each stage as it told the bar, the calls the bar ignores too (a step back, a stage
      // before the running one), and units counted on other threads only as the calling thread counts.
      {"the watch hears what the bar ignores", {1, 1},
       {{1, 4, 3}, {0, kStep, 1}, {0, 2, -1}, {0, kCount, 1}, {0, kCount, 0}}, {0, 75},
       {{1, 0, 4}, {1, 3, 4}, {1, 1, 4}, {0, 0, 2}, {1, 2, 4}}},
  };
  for (const auto& c : cases) {
    std::vector<int> told;
    WorkProgress progress(c.estimates.size(), [&](int percent) { told.push_back(percent); });
    for (size_t s = 0; s < c.estimates.size(); ++s) progress.Estimate(s, c.estimates[s]);
    Heard heard;
    if (!c.heard.empty()) progress.Watch([&](const auto& r) { heard.emplace_back(r.stage, r.done, r.units); });
    for (const Call& call : c.calls) {
      switch (call.units) {
        case kFinish: progress.Finish(); break;
        case kEstimate: progress.Estimate(call.stage, static_cast<double>(call.done)); break;
        case kStep: progress.Step(static_cast<uint64_t>(call.done)); break;
        case kCount: progress.CountUnit(static_cast<int>(call.done)); break;
        default:
          progress.Begin(call.stage, static_cast<uint64_t>(call.units));
          if (call.done >= 0) progress.Step(static_cast<uint64_t>(call.done));
      }
    }
    EXPECT_EQ(heard, c.heard) << c.name;
    EXPECT_EQ(told, c.told) << c.name;
    EXPECT_EQ(progress.Position(), told.empty() ? -1 : told.back()) << c.name;
  }
}

TEST(WorkProgress, UnitsCountedOnEveryThreadAreToldOnTheCallingOne) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> told;
  WorkProgress progress(1, [&](int percent) {
    told.push_back(percent);
    EXPECT_EQ(std::this_thread::get_id(), caller) << "only the calling thread tells the bar";
  });
  progress.Estimate(0, 1);
  progress.Begin(0, 1000);
  ParallelFor(1000, [&](int64_t, int worker) { progress.CountUnit(worker); });
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), 0);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i], told[i - 1]);
  progress.Finish();
  EXPECT_EQ(told.back(), 100);
}

}  // namespace
}  // namespace platform
