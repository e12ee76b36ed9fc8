// The date-time picker's mouse (DateTimePicker.h): a press selects the section under the pointer,
// found by measuring the text's prefixes section by section in the picker's font; a double click
// selects the whole text. The edit window's own click handling (a caret, a word selection) never
// runs on a picker that shows a value.
#include "controls/composite/DateTimePicker.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

void TwwDBCustomDateTimePicker::WMLButtonDown(TMessage& Message) {
  if (Text().empty()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  SendCancelMode(this);
  if (ControlStyle().Contains(csCaptureMouse)) SetMouseCapture(true);
  if (!ControlStyle().Contains(csNoStdEvents)) MouseDown(mbLeft, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
  if (!Focused() && CanFocus()) SetFocus();
  if (candidateValue_ != 0) {
    value_ = candidateValue_;
    RefreshText();
    candidateValue_ = 0;
    digitsPending_ = false;
  }
  CommitTypedDigits();
  const TDateTime value = GetCalendarVisible() ? calendar_->Date() : value_;
  const String& text = Text();
  const bool cFormat = UsesCFormat();
  TBitmap measure(1, 1);
  measure.Canvas()->SetFont(Font());
  for (Integer n = 1;; ++n) {
    const TPickerSectionInfo info = GetSectionInfo(n, value);
    if (info.Prefix.empty()) break;
    const bool reachesEnd = info.Start + info.Length >= static_cast<Integer>(text.size());
    const bool pastPointer = measure.Canvas()->TextWidth(info.Prefix) > Message.XPos();
    const bool shortText = cFormat && info.Prefix.size() >= text.size();
    if (reachesEnd || pastPointer || shortText) {
      currentSection_ = n;
      break;
    }
  }
  SelectSection(value);
}

void TwwDBCustomDateTimePicker::WMLButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  if (ControlStyle().Contains(csCaptureMouse)) SetMouseCapture(true);
  if (ControlStyle().Contains(csClickEvents)) DblClick();
  MouseDown(mbLeft, KeysToShiftState(Message.Keys()) + TShiftState{ssDouble}, Message.XPos(), Message.YPos());
  SelectAll();
}

void TwwDBCustomDateTimePicker::WMLButtonUp(TMessage& Message) {
  SetMouseCapture(false);
  KOVAR_INHERITED_MESSAGE(Message);
}
