/*
 * Turns stage estimates and unit counts into a percentage that only rises. Begin starts the
 * running stage where the previous one ended and gives it its part of what is left of the bar;
 * Step and CountUnit move within that part. Tell rounds to a whole percent and reports only
 * growth.
 */
#include "platform/work_progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

WorkProgress::WorkProgress(size_t stages, std::function<void(int)> report)
    : report_(std::move(report)), estimates_(stages, 0.0) {}

void WorkProgress::Estimate(size_t stage, double cost) {
  if (stage >= estimates_.size() || (begun_ && stage <= stage_)) return;
  estimates_[stage] = std::isfinite(cost) && cost > 0.0 ? cost : 0.0;
}

void WorkProgress::Begin(size_t stage, uint64_t units) {
  if (watch_) watch_({stage, 0, units});
  if (stage >= estimates_.size() || (begun_ && stage <= stage_)) return;
  from_ = begun_ ? from_ + share_ : 0.0;
  double rest = 0.0;
  for (size_t s = stage; s < estimates_.size(); ++s) rest += estimates_[s];
  // With estimates 40, 0, 10, Begin(0) gives share 40/50 = 0.8. Begin(2) then starts at 0.8 with
  // share 0.2·10/10 = 0.2, so it ends exactly at 1.0.
  share_ = rest > 0.0 ? (1.0 - from_) * estimates_[stage] / rest : 0.0;
  stage_ = stage;
  begun_ = true;
  units_ = std::max<uint64_t>(1, units);
  counted_ = 0;
  Tell(from_);
}

void WorkProgress::Step(uint64_t done) {
  if (watch_) watch_({stage_, done, units_});
  if (!begun_) return;
  Tell(from_ + share_ * static_cast<double>(std::min(done, units_)) / static_cast<double>(units_));
}

void WorkProgress::CountUnit(int worker) {
  const uint64_t done = ++counted_;
  if (worker == 0) Step(done);
}

void WorkProgress::Finish() { Tell(1.0); }

void WorkProgress::Tell(double fraction) {
  // A hair above the true value, so that a stage ending exactly on a whole percent shows it.
  const int percent = std::clamp(static_cast<int>(std::floor(fraction * 100.0 + 1e-9)), 0, 100);
  // The start at -1 lets a first 0 be told; an equal or lower percent is dropped.
  if (percent <= position_) return;
  position_ = percent;
  if (report_) report_(percent);
}

}  // namespace platform
