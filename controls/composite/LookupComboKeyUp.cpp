// The lookup combo's key releases (LookupCombo.h): the clear keys of AllowClearKey, and the
// search a typed key runs on a closed grid, which with AutoDropDown then opens the grid.
#include "controls/composite/LookupCombo.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataLink.h"
#include "platform/gui/Keyboard.h"

// Returning true means the release is used up: KeyUp then zeroes the key and runs neither the base
// handler nor the search.
bool TwwDBCustomLookupCombo::ClearByKey(Word Key) {
  if (!allowClearKey_ || (Key != VK_DELETE && Key != VK_BACK)) return false;
  const bool bound = dataLink_->Field() != nullptr;
  if (DroppedDown()) {
    if (IsLookupFieldBound() || !Text().empty()) return false;
    if (bound) {
      EnterEditMode();
      dataLink_->Modified();
    }
    // With the grid open, the first key value is emptied and the second and third stay as they
    // were.
    grid_->SetLookupValues({}, grid_->LookupValue2(), grid_->LookupValue3());
    grid_->SetDisplayValueText({});
    grid_->ForgetValueRow();
    grid_->Invalidate();
    return true;
  }
  // With the grid closed, a clear needs wholeTextAtKeyDown_; without it the key falls through to
  // KeyUp's ordinary handling.
  if (!wholeTextAtKeyDown_) return false;
  if (IsLookupFieldBound()) {
    ShowText({});
    grid_->SetLookupValues({}, {}, {});
    bool modified = false;
    WriteLinkFields(LookupTable(), modified);
    return true;
  }
  ShowText({});
  if (bound) {
    EnterEditMode();
    dataLink_->Modified();
    grid_->SetLookupValues({}, grid_->LookupValue2(), grid_->LookupValue3());
    grid_->SetDisplayValueText({});
  } else {
    grid_->SetLookupValues({}, {}, {});
    grid_->SetDisplayValueText({});
  }
  return true;
}

void TwwDBCustomLookupCombo::SearchByKey() {
  OrderLookupTable(true);
  // The flag stays set while KeyUp goes on to call DropDown, and CNKeyDown returns early as long
  // as it is set. KeyUp resets it on its normal and failing paths.
  droppingByKey_ = true;
  PerformSearch(this);
}

void TwwDBCustomLookupCombo::KeyUp(Word& Key, TShiftState Shift) {
  if (ClearByKey(Key)) {
    Key = 0;
    return;
  }
  TCustomEdit::KeyUp(Key, Shift);
  const bool takeBack = Key == VK_BACK || Key == VK_DELETE;
  // Taken before the search, because DropDown may open the grid below and the last line must still
  // know that the key arrived on a closed one.
  const bool closed = !DroppedDown();
  // A one-character text is searched even if it equals the last search text.
  if ((Text() != lastSearchText_ || lastSearchText_.size() == 1) && IsEditKey(Key)) {
    if (showMatchText_ && takeBack && Text().empty()) {
      // An emptied narrowed search shows every row again.
      if (auto* table = dynamic_cast<TwwTable*>(LookupTable()); table && !TwwTableUsesQuery(table) && table->NarrowSearch())
        table->ClearSearchRange();
    }
    if (takeBack && closed && style_ == csDropDownList && !allowClearKey_) {
      Key = 0;
      droppingByKey_ = false;
      return;
    }
    if (closed && !Text().empty()) {
      try {
        if (autoDropDown_) {
          SearchByKey();
          DropDown();
        } else if (showMatchText_ && style_ == csDropDown && !takeBack) {
          SearchByKey();
        }
      } catch (...) {
        droppingByKey_ = false;
        throw;
      }
    }
  }
  droppingByKey_ = false;
  if (closed && IsEditKey(Key) && dataLink_->Editing()) dataLink_->Modified();
}
