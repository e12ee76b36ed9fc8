// TGroupBox, a captioned frame that holds controls, and TRadioGroup, a group box whose
// Items are shown as radio buttons, one of them ItemIndex.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Button.h"

namespace detail {
class TItemStrings;
}

class TCustomGroupBox : public TCustomControl {
  KOVAR_CLASS(TCustomGroupBox, TCustomControl)
  explicit TCustomGroupBox(TComponent* AOwner);
  static void Publish(TPublisher<TCustomGroupBox>& p);

 protected:
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
};

class TGroupBox : public TCustomGroupBox {
  KOVAR_CLASS(TGroupBox, TCustomGroupBox)
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

class TCustomRadioGroup : public TCustomGroupBox {
  KOVAR_CLASS(TCustomRadioGroup, TCustomGroupBox)

  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  TStrings* Items() const;
  void SetItems(TStrings* value);
  Integer ItemIndex() const { return itemIndex_; }
  // -1 clears; an index outside the items raises the list index error.
  void SetItemIndex(Integer value);
  Integer Columns() const { return columns_; }
  void SetColumns(Integer value);
  // The radio button of an item.
  TRadioButton* Buttons(Integer index) const;
  void Loaded() override;

  static void Publish(TPublisher<TCustomRadioGroup>& p);

 protected:
  void BoundsChanged() override;

 private:
  void Rebuild();
  void ArrangeButtons();
  void ButtonClick(TObject* Sender);

  std::unique_ptr<detail::TItemStrings> items_;
  std::vector<TRadioButton*> buttons_;  // children owned by the group
  Integer itemIndex_ = -1;
  Integer columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  KOVAR_CLASS(TRadioGroup, TCustomRadioGroup)
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};
