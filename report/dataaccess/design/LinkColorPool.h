// The four colours the data page gives its linkable views, in the order they are handed out.
// A view's links and linked field rows are drawn in its colour; a freed colour goes back to its
// own place, and once all four are taken they are handed out again from the first.
#pragma once

#include <array>

#include "platform/gui/Colors.h"

class TdaLinkColorPool {
 public:
  // Creates the entries when missing; all four are free.
  void Reset();
  // The first free colour, now taken; with none free the pool starts over at maroon.
  TColor Allocate();
  // The first entry holding the colour is taken.
  void MarkUsed(TColor aColor);
  // One of the four colours goes back into its own entry; anything else is ignored, as is a
  // pool not yet created.
  void Free(TColor aColor);
  bool Created() const { return created_; }
  bool IsFree(TColor aColor) const;

  static const std::array<TColor, 4>& Colors();

 private:
  static constexpr TColor kTaken = static_cast<TColor>(-1);
  std::array<TColor, 4> entries_{};
  bool created_ = false;
};
