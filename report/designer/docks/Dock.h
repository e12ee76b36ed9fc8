// TppDock: the designer's dock. A left or right dock holding tool windows gets a 2-pixel splitter
// on its inner edge; dragging it widens the dock and its tool windows with it (toolbars keep
// their width).
#pragma once

#include "report/designer/docks/Dock97.h"

class TSplitter;

class TppDock : public TppDock97 {
  KOVAR_CLASS(TppDock, TppDock97)

  explicit TppDock(TComponent* AOwner);
  ~TppDock() override;

  TSplitter* Splitter() const { return splitter_; }

  void Loaded() override;
  void Rearrange() override;

 protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void BoundsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_PPUPDATESPLITTER, CMUpdateSplitter)
  KOVAR_END_MESSAGE_MAP
  void CMUpdateSplitter(TMessage& Message);

 private:
  // Posted by Rearrange: the splitter is made or freed outside the parent's alignment, which
  // walks the parent's children.
  static constexpr Cardinal CM_PPUPDATESPLITTER = WM_USER + 0x0D7;
  void UpdateSplitter();
  void CreateSplitter();
  void FreeSplitter();
  bool HoldsToolWindow() const;

  TSplitter* splitter_ = nullptr;
  Integer clientWidth_ = 0;
  bool loaded_ = false;
};
