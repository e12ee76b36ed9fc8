// The lookup combo's input beyond typing into the text (LookupCombo.h): a press toggles the grid
// of a combo that cannot take typing, and a drag from the pressed button into the open grid
// becomes a press there; a press outside combo and open grid closes it taking its
// row, losing the focus closes it too; Escape and Tab as the edit window first sees them; the
// clipboard; and on key release the clear keys of AllowClearKey and the search a typed key runs
// on a closed grid, which with AutoDropDown then opens it.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "controls/composite/LookupCombo.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataLink.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Timer.h"

namespace {
// A grid's key handler, which the combo calls for a Tab or Enter it hands over.
struct LookupComboInputGridKeys : TWinControl {
  using TWinControl::KeyDown;
};
}  // namespace

void TwwDBCustomLookupCombo::ToggleFromClick(TMessage& Message) {
  if (!Focused() && CanFocus()) SetFocus();
  if (!Focused()) return;
  SetCaretHidden(true);
  if (DroppedDown()) CloseUp(true);
  else DropDown();
  if (ControlStyle().Contains(csClickEvents)) {
    TControlState state = ControlState();
    state.Include(csClicked);
    SetControlState(state);
  }
  TShiftState shift = KeysToShiftState(static_cast<Integer>(Message.WParam));
  shift.Include(ssLeft);
  MouseDown(mbLeft, shift, Message.XPos(), Message.YPos());
}

void TwwDBCustomLookupCombo::WMLButtonDown(TMessage& Message) {
  if (CanTypeNow()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  ToggleFromClick(Message);
}

void TwwDBCustomLookupCombo::WMLButtonUp(TMessage& Message) {
  if (!CanTypeNow() && MouseCapture()) SetMouseCapture(false);
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBCustomLookupCombo::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomEdit::MouseMove(Shift, X, Y);
  if (Shift.Contains(ssLeft) && !CanTypeNow() && MouseCapture()) TransferMouseToList(this, X, Y);
}

void TwwDBCustomLookupCombo::ButtonHostMouseDragged(TShiftState, Integer X, Integer Y) {
  TransferMouseToList(button_, X, Y);
}

bool TwwDBCustomLookupCombo::TransferMouseToList(TControl* Control, Integer X, Integer Y) {
  if (!DroppedDown()) return false;
  const TPoint at = grid_->ScreenToClient(Control->ClientToScreen(Point(X, Y)));
  if (!grid_->ClientRect().Contains(at)) return false;
  // The press ends where it began and starts again in the grid, which then holds the mouse: the
  // release over a row takes that row and closes the grid.
  Control->Perform(WM_LBUTTONUP, 0, MakeLParam(X, Y));
  grid_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  return true;
}

void TwwDBCustomLookupCombo::CMCancelMode(TMessage& Message) {
  if (Modified() && !searchFound_) {
    EnterEditMode();
    if (dataLink_->Editing()) dataLink_->Modified();
  }
  // A press on the combo, its button or its grid is theirs to handle.
  const TControl* pressed = reinterpret_cast<const TControl*>(Message.LParam);
  for (const TControl* c = pressed; c; c = c->Parent())
    if (c == this || c == grid_) return;
  if (!DroppedDown()) return;
  TakeCurrentRow();
  if (searchFound_) AcceptListSelection(this);
  CloseUp(true);
}

void TwwDBCustomLookupCombo::WMKillFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Showing the grid's own window may take the window system's activation: no loss of focus.
  if (!DroppedDown() || QApplication::activeWindow() == grid_->WidgetIfAllocated()) return;
  if (Modified() && !allowClearKey_ && Text().empty()) TakeCurrentRow();
  CloseUp(true);
}

void TwwDBCustomLookupCombo::WMSetFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!CanType()) {
    SetCaretHidden(true);
    Invalidate();
  }
}

// --- keys the edit window sees first, and the clipboard --------------------------------------

void TwwDBCustomLookupCombo::CNKeyDown(TMessage& Message) {
  if (ComponentState().Contains(csDesigning)) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  const Word key = Message.CharCode();
  const bool inLibraryGrid = dynamic_cast<TwwCustomDBGrid*>(Parent()) != nullptr;
  if (key == VK_ESCAPE && !inLibraryGrid) {
    if (DroppedDown()) return;
    if (Modified()) {
      TakeBackTyping(true);
      return;
    }
  }
  if (droppingByKey_) return;
  auto* libraryGrid = dynamic_cast<TwwCustomDBGrid*>(Parent());
  const bool enterToTab = libraryGrid && libraryGrid->KeyOptions().Contains(dgEnterToTab);
  if ((key == VK_TAB || (key == VK_RETURN && enterToTab)) && DroppedDown()) {
    TakeCurrentRow();
    if (searchFound_) AcceptListSelection(this);
    CloseUp(true);
    SelectAll();
  }
  if (key == VK_TAB || key == VK_RETURN) {
    // Enter in the open grid is KeyPress's to take the row.
    if (DroppedDown()) return;
    if (HandTabOrEnterToGrid(key, Message, enterToTab)) return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

bool TwwDBCustomLookupCombo::HandTabOrEnterToGrid(Word Key, TMessage& Message, bool EnterToTab) {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  if (!grid || (Key == VK_TAB && !grid->Options().Contains(goTabs))) return false;
  // A surrounding grid moves to its next cell as its own editor would; Enter only where the
  // grid turns it into Tab (or in an inspector, whose rows take Enter themselves).
  grid->SetFocus();
  if (grid->Focused() && (IsInDataInspector(this) || Key == VK_TAB || EnterToTab)) {
    Word gridKey = Key;
    (grid->*(&LookupComboInputGridKeys::KeyDown))(gridKey, KeyDataToShiftState(Message.KeyData()));
  }
  Message.Result = 1;
  return true;
}

void TwwDBCustomLookupCombo::WMPaste(TMessage& Message) {
  if (CanType()) EnterEditMode();
  if (!CanEdit() || (autoDropDown_ && !DroppedDown())) return;
  KOVAR_INHERITED_MESSAGE(Message);
  if (dataLink_->Editing()) dataLink_->Modified();
  if (DroppedDown()) {
    searchTimer_->SetEnabled(false);
    PerformSearch(this);
  }
}

void TwwDBCustomLookupCombo::WMCut(TMessage& Message) {
  if (CanType()) EnterEditMode();
  if (CanEdit()) KOVAR_INHERITED_MESSAGE(Message);
}

// --- key release --------------------------------------------------------------------------

bool TwwDBCustomLookupCombo::ClearByKey(Word Key) {
  if (!allowClearKey_ || (Key != VK_DELETE && Key != VK_BACK)) return false;
  const bool bound = dataLink_->Field() != nullptr;
  if (DroppedDown()) {
    if (IsLookupFieldBound() || !Text().empty()) return false;
    if (bound) {
      EnterEditMode();
      dataLink_->Modified();
    }
    grid_->SetLookupValues({}, grid_->LookupValue2(), grid_->LookupValue3());
    grid_->SetDisplayValueText({});
    grid_->ForgetValueRow();
    grid_->Invalidate();
    return true;
  }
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
  const bool closed = !DroppedDown();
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
