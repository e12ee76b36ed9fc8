// TSizeConstraints: the smallest and largest size a control may take. 0 leaves that bound free;
// a minimum above its maximum wins. The control keeps its bounds within them (SetBounds), and a
// form keeps the user's resizing within them too.
#pragma once

#include <functional>

#include "platform/runtime/ObjectBase.h"

class TSizeConstraints : public TPersistent {
  KOVAR_CLASS(TSizeConstraints, TPersistent)

  TSizeConstraints() = default;

  Integer MinWidth() const { return minWidth_; }
  void SetMinWidth(Integer value) { Set(minWidth_, value); }
  Integer MinHeight() const { return minHeight_; }
  void SetMinHeight(Integer value) { Set(minHeight_, value); }
  Integer MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(Integer value) { Set(maxWidth_, value); }
  Integer MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(Integer value) { Set(maxHeight_, value); }

  // The size brought within the bounds.
  void Constrain(Integer& aWidth, Integer& aHeight) const {
    if (maxWidth_ > 0 && aWidth > maxWidth_) aWidth = maxWidth_;
    if (minWidth_ > 0 && aWidth < minWidth_) aWidth = minWidth_;
    if (maxHeight_ > 0 && aHeight > maxHeight_) aHeight = maxHeight_;
    if (minHeight_ > 0 && aHeight < minHeight_) aHeight = minHeight_;
  }

  void Assign(TPersistent* Source) override {
    auto* other = dynamic_cast<TSizeConstraints*>(Source);
    if (!other) {
      TPersistent::Assign(Source);
      return;
    }
    minWidth_ = other->minWidth_;
    minHeight_ = other->minHeight_;
    maxWidth_ = other->maxWidth_;
    maxHeight_ = other->maxHeight_;
    if (OnChange) OnChange();
  }

  // The owning control's reaction to a change.
  std::function<void()> OnChange;

 private:
  void Set(Integer& aBound, Integer aValue) {
    if (aValue < 0) aValue = 0;
    if (aBound == aValue) return;
    aBound = aValue;
    if (OnChange) OnChange();
  }

  Integer minWidth_ = 0;
  Integer minHeight_ = 0;
  Integer maxWidth_ = 0;
  Integer maxHeight_ = 0;
};
