// A progress bar over the stages of Calculate that keeps the positions it told and what the stages told
// it, heard through WorkProgress::Watch, for the check that none of them goes back. The bar itself only
// ever rises, so it cannot show a stage that does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "machining/passes.h"
#include "platform/work_progress.h"

namespace machining {

class StageReports {
 public:
  StageReports() {
    progress.Watch([this](const platform::WorkProgress::Report& report) { reports_.push_back(report); });
  }

  std::vector<int> told;
  platform::WorkProgress progress{kCalculateStages, [this](int percent) { told.push_back(percent); }};

  // Fine when the bar told more than `least` positions from 0 on, each of them of a report, and each
  // report is of the stage before's or a later one, its units done never falling within a stage nor
  // passing the stage's units; else the first that does not, for the failure message.
  ::testing::AssertionResult WentOnlyForward(size_t least) const {
    if (told.size() <= least || told.front() != 0 || reports_.size() < told.size())
      return ::testing::AssertionFailure() << told.size() << " positions told, from "
                                           << (told.empty() ? -1 : told.front()) << ", of " << reports_.size() << " reports";
    for (size_t i = 0; i < reports_.size(); ++i) {
      const platform::WorkProgress::Report& r = reports_[i];
      auto failure = [&] {
        return ::testing::AssertionFailure() << "report " << i << ": stage " << r.stage << ", " << r.done << " of "
                                             << r.units;
      };
      if (r.done > r.units) return failure() << ": more than the stage's units";
      if (i == 0) continue;
      const platform::WorkProgress::Report& before = reports_[i - 1];
      if (r.stage < before.stage) return failure() << ": a stage before stage " << before.stage;
      if (r.stage == before.stage && r.done < before.done)
        return failure() << ": fewer done than the " << before.done << " before";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<platform::WorkProgress::Report> reports_;
};

}  // namespace machining
