// The payroll tests' faults in a posting run: each planted fault is met once, then gone.
#include "app/tests/PlantedPostingFaults.h"

namespace {

class TPlantedFaults final : public IPostingFaults {
 public:
  bool BreaksNow(TPostingInvariant invariant) override {
    if (breakNext_ != invariant) return false;
    breakNext_.reset();
    return true;
  }
  bool FailsTakeBackNow() override {
    const bool fails = failTakeBack_;
    failTakeBack_ = false;
    return fails;
  }
  std::optional<TPostingInvariant> breakNext_;
  bool failTakeBack_ = false;
};

TPlantedFaults& Planted() {
  static TPlantedFaults faults;
  return faults;
}

}  // namespace

IPostingFaults* PlantedPostingFaults() { return &Planted(); }

void PlantPostingBreak(std::optional<TPostingInvariant> invariant) { Planted().breakNext_ = invariant; }

void PlantFailedTakeBack() { Planted().failTakeBack_ = true; }
