// What the stages of Calculate tell their progress bar, heard through WorkProgress::Watch, and the check
// that none of them goes back. The bar itself only ever rises, so it cannot show a stage that does.
#pragma once

#include <string>
#include <vector>

#include "platform/work_progress.h"

namespace machining {

class StageReports {
 public:
  explicit StageReports(platform::WorkProgress& progress) {
    progress.Watch([this](const platform::WorkProgress::Report& report) { reports_.push_back(report); });
  }

  size_t Count() const { return reports_.size(); }

  // Empty when each report is of the stage before's or a later one, and within a stage the units done
  // never fall nor pass the stage's units; else the first report that does, for the failure message.
  std::string WhereAStageGoesBack() const {
    for (size_t i = 0; i < reports_.size(); ++i) {
      const platform::WorkProgress::Report& r = reports_[i];
      auto told = [&] {
        return "report " + std::to_string(i) + ": stage " + std::to_string(r.stage) + ", " + std::to_string(r.done) +
               " of " + std::to_string(r.units);
      };
      if (r.done > r.units) return told() + ": more than the stage's units";
      if (i == 0) continue;
      const platform::WorkProgress::Report& before = reports_[i - 1];
      if (r.stage < before.stage) return told() + ": a stage before stage " + std::to_string(before.stage);
      if (r.stage == before.stage && r.done < before.done)
        return told() + ": fewer done than the " + std::to_string(before.done) + " before";
    }
    return {};
  }

 private:
  std::vector<platform::WorkProgress::Report> reports_;
};

}  // namespace machining
