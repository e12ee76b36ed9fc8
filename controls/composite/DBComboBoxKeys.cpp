// The combo box's keys: the keys an open list takes, completion from the lines, key cycling in a
// list-only combo, the clear key, and the messages that cut or clear.
#include <cctype>

#include "controls/composite/DBComboBox.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Keyboard.h"

namespace {

String ComboKeyUpper(String Text) {
  for (char& c : Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Text;
}

String ComboKeyDisplayPart(const String& Line) {
  Integer pos = 1;
  return GetNextToken(Line, "\t", pos);
}

// The character a virtual key types for the search of a list-only combo.
char ComboKeySearchChar(Word Key) {
  if (Key >= 96 && Key <= 105) return static_cast<char>('0' + (Key - 96));
  return static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
}

}  // namespace

bool TwwDBCustomComboBox::InGrid() const { return Parent() && InheritsFromClassName(Parent(), "TwwCustomDBGrid"); }

bool TwwDBCustomComboBox::EnsureRecordEditable() {
  if (!(DataSource() && DataSource()->DataSet())) return true;
  DataLink()->Edit();
  if (DataLink()->Editing()) return true;
  TField* field = Field();
  if (!(field && field->Calculated() && EditCanModify())) return false;
  field->DataSet()->Edit();
  return true;
}

bool TwwDBCustomComboBox::SelectItem(Integer Index) {
  if (Index < 0 || Index >= items_->Count() || !EnsureRecordEditable()) return false;
  SetItemIndex(Index);
  MarkModified(true);
  return true;
}

void TwwDBCustomComboBox::WndProc(TMessage& Message) {
  const Cardinal msg = Message.Msg;
  if ((msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_SYSKEYDOWN) && GetKeyState(VK_SHIFT) >= 0) {
    Word key = Message.CharCode();
    const bool lineKey = key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT;
    if (!GetDroppedDown() || !lineKey || msg != WM_KEYDOWN) {
      TShiftState shift = KeyDataToShiftState(Message.KeyData());
      if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
      ComboKeyDown(key, shift);
      Message.SetCharCode(key);
      if (key == 0) return;
      if (GetDroppedDown() && list_) list_->Perform(msg, Message.WParam, Message.LParam);
    }
    if (GetDroppedDown() && (key == VK_UP || key == VK_DOWN)) return;
  }
  TwwDBCustomCombo::WndProc(Message);
}

void TwwDBCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (!GetDroppedDown() && IsEditKey(Key) && autoDropDown_ && Key != VK_BACK && Key != VK_DELETE && !alt) {
    droppedByKey_ = true;
    struct ClearDroppedByKey {
      bool& flag;
      ~ClearDroppedByKey() { flag = false; }
    } clear{droppedByKey_};
    DropDown();
  }
  if (alt) Shift.Include(ssAlt);

  const bool cutKey = Key == 'X' && Shift.Contains(ssCtrl);
  if (showMatchText_ && style_ == csDropDownList && (Key == VK_DELETE || Key == VK_BACK || cutKey)) {
    const auto length = static_cast<Integer>(Text().size());
    if (allowClearKey_ && SelLength() == length) {
      if (Text().empty() || EnsureRecordEditable()) {
        SetItemIndex(-1);
        MarkModified(true);
      }
      Key = 0;
      return;
    }
    if (SelStart() > 0) {
      const Integer start = SelStart() - 1;
      SetSelStart(start);
      SetSelLength(length - start);
    }
    Key = 0;
    return;
  }

  if (!GetDroppedDown()) {
    if (InGrid() || (Key != VK_UP && Key != VK_DOWN)) {
      if (!showMatchText_ && !HasCaret() && IsEditKey(Key) && !alt && items_->Count() > 0) {
        const Integer count = items_->Count();
        const Integer from = ItemIndex();
        const char wanted = ComboKeySearchChar(Key);
        for (Integer i = 1; i <= count; ++i) {
          const Integer index = ((from + i) % count + count) % count;
          const String display = ComboKeyUpper(ComboKeyDisplayPart(items_->Strings(index)));
          if (!display.empty() && display[0] == wanted) {
            if (SelectItem(index)) SelectAllIfCaret();
            break;
          }
        }
      }
    } else {
      if (SelectItem(ItemIndex() + (Key == VK_UP ? -1 : 1))) SelectAllIfCaret();
      Key = 0;
      return;
    }
  } else if ((style_ != csDropDown || autoDropDown_) && IsEditKey(Key) && firstKey_) {
    BeginFieldEdit();
    SetText("");
    firstKey_ = false;
  }
  TwwDBCustomCombo::KeyDown(Key, Shift);
}

void TwwDBCustomComboBox::KeyPress(char& Key) {
  const String newText = TextAfterKey(Key);
  const auto code = static_cast<unsigned char>(Key);
  if ((Key == '\b' || Key == 24) && style_ == csDropDownList && showMatchText_) {
    Key = 0;
    return;
  }
  if (showMatchText_ && code >= 32 && code <= 254 && newText != Text()) {
    if (SelStart() >= static_cast<Integer>(newText.size()) - 1 && items_->Count() > 0) {
      const Integer count = items_->Count();
      const Integer from = std::max<Integer>(ItemIndex(), 0);
      const String wanted = ComboKeyUpper(newText);
      for (Integer i = 0; i < count; ++i) {
        const Integer index = (from + i) % count;
        const String display = ComboKeyDisplayPart(items_->Strings(index));
        if (ComboKeyUpper(display).compare(0, wanted.size(), wanted) != 0) continue;
        SelectItem(index);
        SetSelStart(static_cast<Integer>(newText.size()));
        SetSelLength(static_cast<Integer>(display.size() - newText.size()));
        Key = 0;
        return;
      }
    }
    if (style_ == csDropDownList || GetDroppedDown()) {
      Key = 0;
      return;
    }
  }

  const bool savedAutoFill = AutoFillDate();
  if (mapList_) SetAutoFillDate(false);
  struct RestoreAutoFill {
    TwwDBCustomComboBox* combo;
    bool value;
    ~RestoreAutoFill() { combo->SetAutoFillDate(value); }
  } restore{this, savedAutoFill};

  const bool enter = Key == '\r';
  TField* field = Field();
  TDataSet* dataSet = field ? field->DataSet() : nullptr;
  if (!mapList_ && dataSet && dataSet->State() == dsBrowse && field->AsString() != field->DisplayText()) {
    const Integer start = SelStart(), length = SelLength();
    TwwDBCustomCombo::KeyPress(Key);
    if (SelStart() == 0) {
      SetSelStart(start);
      SetSelLength(length);
    }
  } else {
    TwwDBCustomCombo::KeyPress(Key);
  }
  if (enter) Key = 0;
}

void TwwDBCustomComboBox::KeyUp(Word& Key, TShiftState Shift) {
  const bool clearKey = Key == VK_DELETE || Key == VK_BACK;
  if (allowClearKey_ && clearKey) {
    if (GetDroppedDown()) {
      if (Text().empty()) SetItemIndex(-1);
    } else if (style_ == csDropDownList && !showMatchText_) {
      BeginFieldEdit();
      SetText("");
      SetItemIndex(-1);
      MarkModified(true);
    }
  }
  TwwDBCustomCombo::KeyUp(Key, Shift);
}

bool TwwDBCustomComboBox::ClearsByKey() const { return !(style_ == csDropDownList && showMatchText_ && !allowClearKey_); }

void TwwDBCustomComboBox::CNKeyDown(TMessage& Message) {
  if (!ComponentState().Contains(csDesigning) && GetDroppedDown()) {
    const Word key = Message.CharCode();
    if (key == VK_TAB) {
      CloseUp(true);
    } else if (key == VK_RETURN || key == VK_ESCAPE) {
      Message.Result = 0;
      return;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBCustomComboBox::WMCut(TMessage& Message) {
  if (!ClearsByKey()) {
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBCustomComboBox::WMClear(TMessage& Message) {
  if (!ClearsByKey()) {
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}
