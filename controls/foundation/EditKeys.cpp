/*
 * Helps edits deal with keys and stray mouse state. ApplyPictureMaskToKey builds the text a key
 * would give, has the picture validator judge it and writes the result back itself. The other two
 * actions work by posting window messages, so their effect comes after they return.
 */
#include "controls/foundation/EditKeys.h"

#include "controls/foundation/PictureValidator.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"

bool IsEditKey(Word VirtualKey) {
  return VirtualKey == VK_BACK || VirtualKey == VK_SPACE || VirtualKey == VK_DELETE ||
         (VirtualKey >= 0x30 && VirtualKey <= 0x6F) || VirtualKey > VK_SCROLL;
}

bool ApplyPictureMaskToKey(TCustomEdit* Edit, const String& Mask, bool AutoFill, char& Key) {
  // Through unsigned char, characters above 127 are not taken for negative values and refused as
  // control characters.
  const auto code = static_cast<unsigned char>(Key);
  if (!Edit || code < 32 || code == 255) return false;
  const String oldText = Edit->Text();
  const auto oldLength = static_cast<Integer>(oldText.size());
  const Integer selStart = Edit->SelStart();
  const Integer selLength = Edit->SelLength();
  // With four characters and nothing selected, a caret at 2 is refused because 2 is less than 4.
  if (selStart < oldLength - selLength) return false;

  String newText = oldText.substr(0, static_cast<size_t>(selStart)) + Key +
                   oldText.substr(static_cast<size_t>(std::min(oldLength, selStart + selLength)));
  TwwPictureValidator validator(Mask, AutoFill);
  const TPictureMatch match = validator.MatchPicture(newText, AutoFill);
  // The length is taken after matching because the validator may have added literals to newText.
  const auto newLength = static_cast<Integer>(newText.size());
  const bool wholeSelected = selLength > 0 && selLength == oldLength;
  const Integer growth = newLength - oldLength;
  if (match == pmComplete || match == pmIncomplete) {
    // If typing 2 after "1" is filled out to "12/", growth is 2 and the caret moves from 1 to 3,
    // past the added literal.
    Integer caret = selStart + 1;
    if (wholeSelected)
      caret = newLength;
    else if (match == pmComplete ? growth > 0 : selLength == 0)
      caret = selStart + growth;
    Edit->SetText(newText);
    Edit->SetSelStart(caret);
    Edit->SetSelLength(0);
  } else if (match == pmError) {
    MessageBeep(0);
  }
  // The text already holds an accepted key, so leaving Key set would let the caller insert it
  // again.
  Key = 0;
  return true;
}

void PostKeyWithModifier(HWND Window, Word Key, Word ModifierKey) {
  constexpr Byte kPressed = 0x81;
  constexpr LPARAM kOneRepeat = 1;
  std::array<Byte, 256> saved{};
  GetKeyboardState(saved);
  std::array<Byte, 256> held = saved;
  held[ModifierKey & 0xFF] = kPressed;
  held[Key & 0xFF] = kPressed;
  SetKeyboardState(held);
  PostMessage(Window, WM_KEYDOWN, Key, kOneRepeat);
  PostMessage(Window, WM_KEYUP, Key, kOneRepeat);
  // Without this the thread would go on seeing the modifier as held.
  SetKeyboardState(saved);
}

void ReleasePendingMouseButton() {
  TCustomForm* form = Screen->ActiveForm();
  if (!form) return;
  TWinControl* receiver = nullptr;
  if (form->ControlState().Contains(csLButtonDown)) {
    receiver = form;
  } else {
    for (int i = 0; i < form->ControlCount() && !receiver; ++i) {
      TControl* child = form->Controls(i);
      // A child that is not a window gives null here, so the search goes on to the next one.
      if (child->ControlState().Contains(csLButtonDown)) receiver = dynamic_cast<TWinControl*>(child);
    }
  }
  if (receiver) PostMessage(receiver->Handle(), WM_LBUTTONUP, 0, 0);
}
