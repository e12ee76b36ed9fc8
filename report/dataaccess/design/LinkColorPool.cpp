/*
 * Hands out link colours by scanning a fixed-order array in which a taken entry is overwritten by
 * a marker, so its index, not its value, tells which colour belongs there.
 */
#include "report/dataaccess/design/LinkColorPool.h"

const std::array<TColor, 4>& TdaLinkColorPool::Colors() {
  static const std::array<TColor, 4> colors = {clMaroon, clNavy, clGreen, clPurple};
  return colors;
}

void TdaLinkColorPool::Reset() {
  entries_ = Colors();
  created_ = true;
}

TColor TdaLinkColorPool::Allocate() {
  if (!created_) Reset();
  for (TColor& entry : entries_)
    if (entry != kTaken) {
      const TColor color = entry;
      entry = kTaken;
      return color;
    }
  Reset();
  // All four were taken, so the refilled pool gives its first entry away at once: a fifth Allocate
  // returns clMaroon again.
  entries_[0] = kTaken;
  return clMaroon;
}

void TdaLinkColorPool::MarkUsed(TColor aColor) {
  for (TColor& entry : entries_)
    if (created_ && entry == aColor) {
      entry = kTaken;
      return;
    }
}

void TdaLinkColorPool::Free(TColor aColor) {
  if (!created_) return;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (Colors()[i] == aColor) entries_[i] = aColor;
}

bool TdaLinkColorPool::IsFree(TColor aColor) const {
  for (TColor entry : entries_)
    if (created_ && entry == aColor) return true;
  return false;
}
