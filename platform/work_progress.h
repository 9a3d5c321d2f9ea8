// One progress bar over a piece of work done in stages (Calculate: the tool's heights, the passes, the
// NC text, the listing), so that it fills once over the whole of it. Each stage fills a share of the
// bar in proportion to its estimated cost; within a stage the work tells how many of its units are
// done. The bar's position (0 ... 100) only rises and is told only when it grows, so a loop may tell
// it at every unit for the price of a division. An estimate may be refined (with a measured time, say)
// until its stage begins: the stages not yet begun then share what is left of the bar.
//
//   platform::WorkProgress progress(3, bar.Callback());
//   progress.Estimate(0, rows * 40.0);  // any unit, the same for every stage
//   progress.Estimate(2, lines * 5.0);
//   progress.Begin(0, rows);
//   for (int64_t i = 0; i < rows; ++i) { ...; progress.Step(i + 1); }
//   progress.Begin(2, lines);           // stage 1 is skipped and takes no part of the bar
//   ...
//   progress.Finish();                  // 100
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class WorkProgress {
 public:
  // `stages` stages of estimated cost 0 (a stage never estimated takes no part of the bar). Without a
  // report nothing is told, and the calls cost next to nothing.
  WorkProgress(size_t stages, std::function<void(int percent)> report);

  // The estimated cost of `stage`, in a unit common to all stages. A stage already begun keeps its share.
  void Estimate(size_t stage, double cost);
  double EstimateOf(size_t stage) const { return stage < estimates_.size() ? estimates_[stage] : 0.0; }

  // Ends the stage running and begins `stage` (the stages between count as done), made of `units`
  // units of work. A stage before the one running is ignored: the bar never goes back.
  void Begin(size_t stage, uint64_t units = 1);
  // `done` of the running stage's units are done.
  void Step(uint64_t done);
  // For the loops ParallelFor spreads over threads: one unit of the running stage is done, on thread
  // `worker`; the calling thread (worker 0), the one that may paint, tells the bar.
  void CountUnit(int worker);
  // The whole work is done: 100.
  void Finish();

  // The position told last; -1 before anything was told.
  int Position() const { return position_; }

  // What a stage told, as it told it, before the bar made of it a position that only rises: a Begin
  // (done 0), a Step, or a CountUnit on the calling thread (the units counted so far).
  struct Report {
    size_t stage;
    uint64_t done;
    uint64_t units;
  };
  // `watch` hears every such report on the calling thread, those the bar ignores too, so that a check
  // can see a stage that goes back (its work would otherwise show only as a bar that stands still).
  void Watch(std::function<void(const Report&)> watch) { watch_ = std::move(watch); }

 private:
  void Tell(double fraction);

  std::function<void(int)> report_;
  std::function<void(const Report&)> watch_;
  std::vector<double> estimates_;
  size_t stage_ = 0;
  bool begun_ = false;
  double from_ = 0.0;   // the bar's fraction where the running stage began
  double share_ = 0.0;  // the running stage's part of the bar
  uint64_t units_ = 1;
  std::atomic<uint64_t> counted_{0};  // CountUnit's units of the running stage
  int position_ = -1;
};

}  // namespace platform
