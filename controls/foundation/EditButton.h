// The button of the combo edit: a speed button with two lines down its left edge, and the
// ellipsis glyph of an edit that opens a dialog.
#pragma once

#include <memory>

#include "controls/foundation/RxSpeedButton.h"

class TEditButton : public TRxSpeedButton {
  KOVAR_CLASS(TEditButton, TRxSpeedButton)

  explicit TEditButton(TComponent* AOwner);
  // The press only closed a popup: the next click is swallowed (and the flag cleared).
  bool NoAction() const { return noAction_; }
  void SetNoAction(bool Value) { noAction_ = Value; }
  void Click() override;

 protected:
  // A left press inside an edit's button panel gives that edit the focus first.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The speed button's face, and unless pressed a face-coloured line at x 0 and a highlight
  // line at x 1 joining it to the edit.
  void Paint() override;

 private:
  bool noAction_ = false;
};

// Three black 2 x 2 squares on a monochrome bitmap 4 high and ButtonWidth - 6 wide (at least 1).
std::unique_ptr<TBitmap> CreateEllipsisGlyph(Integer ButtonWidth);
