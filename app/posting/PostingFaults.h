// Where a test plants a fault in a posting run. The posting asks PlantedPostingFaults() at each
// check of an invariant and at the write-back after a stop; the library's own definition is a
// weak one that plants nothing (PostingFaults.cpp), and the payroll tests' program defines the
// function again with faults it can plant, so the program carries neither faults nor a way to set
// them.
#pragma once

// What the posting relies on (TDataGL1::FailPosting): an amount posted alone on the other side is
// a size; a credit line's sum is a credit; the cost-centre shares make the amount, each of the
// amount's sign.
enum class TPostingInvariant { OtherSideSize, CreditLineSum, SharesMakeTheAmount, ShareSign };

class IPostingFaults {
 public:
  // Whether this check of `invariant` is to find it broken, as a fault in the rules before it
  // would leave it (no data breaks one).
  virtual bool BreaksNow(TPostingInvariant invariant) = 0;
  // Whether this write-back of GLCOST after a stopped run is to fail, as a refused write would.
  virtual bool FailsTakeBackNow() = 0;

 protected:
  ~IPostingFaults() = default;
};

// The faults planted in this program; none (null) in the program itself.
IPostingFaults* PlantedPostingFaults();
