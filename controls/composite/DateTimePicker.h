// The library's date and time entry: an edit that shows one date-time value through a display
// format and is edited section by section (day, month, year, hour, minute, second, AM/PM
// marker), with the drop-down button at its right edge. It is bound to a date, time or date-time
// field through its own field data link, or unbound, keeping its own value (UnboundDataType says
// what it edits). The edit window never inserts a character itself: every change of the text is
// the picker's. This file holds the class, its value model, the data link, focus and clipboard;
// patterns and sections are DateTimePickerFormats.h, keys DateTimePickerKeyboard.h, the calendar
// DateTimePickerCalendar.h, painting and mouse DateTimePickerPainting.cpp and
// DateTimePickerMouse.cpp. The library's start-up puts the picker in the grid's date-time slot.
#pragma once

#include <memory>

#include "controls/composite/ComboButtonFamily.h"
#include "controls/composite/DateTimeCommon.h"
#include "controls/composite/DateTimePickerCalendar.h"
#include "controls/composite/DateTimePickerFormats.h"
#include "platform/data/DataLink.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/Exceptions.h"

class TBitmap;
class TDataSource;
class TEditLookLayer;
class TField;

KOVAR_ENUM_TYPE(TDTDateFormat, dfShort, dfLong)
KOVAR_ENUM_TYPE(TwwDTEditDataType, wwDTEdtDateTime, wwDTEdtDate, wwDTEdtTime)

// The minute step of the picker's Up and Down keys.
class TwwDTInterval : public TPersistent {
  KOVAR_CLASS(TwwDTInterval, TPersistent)

  TwwDTInterval() = default;
  Integer MinutesInterval = 1;
  bool RoundMinutes = false;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwDTInterval>& p);
};

class TwwDBCustomDateTimePicker : public TCustomEdit, public TComboButtonHost {
  KOVAR_CLASS(TwwDBCustomDateTimePicker, TCustomEdit)
  // The keyboard works on the editing state (DateTimePickerKeyboard.h).
  friend class TDateTimePickerKeyboard;

  explicit TwwDBCustomDateTimePicker(TComponent* AOwner);
  ~TwwDBCustomDateTimePicker() override;

  // --- binding --------------------------------------------------------------------------------
  TDataSource* DataSource() const;
  // Null makes the picker edit date and time unbound.
  void SetDataSource(TDataSource* Value);
  const String& DataField() const;
  // Empty makes the picker edit date and time unbound.
  void SetDataField(const String& Value);
  TField* Field() const;
  TFieldDataLink* DataLink() const { return dataLink_.get(); }
  bool ReadOnly() const override;
  void SetReadOnly(bool Value) override;

  // --- the value ------------------------------------------------------------------------------
  TDateTime DateTime() const { return value_; }
  // The limit-tested assignment: a value outside the limits raises EDateTimeError and the value,
  // its text and the selection stay as they were.
  void SetDateTime(TDateTime Value);
  // Commit pending digits first; 0 for a time (Date) or date (Time) picker, else the whole value.
  TDateTime Date();
  void SetDate(TDateTime Value);
  TDateTime Time();
  void SetTime(TDateTime Value);
  // 0 is no limit. A value outside MinDate/MaxDate is refused before anything changes (value,
  // text and selection stay), so no later write of the record can store it.
  TDateTime MaxDate() const { return maxDate_; }
  void SetMaxDate(TDateTime Value);
  TDateTime MinDate() const { return minDate_; }
  void SetMinDate(TDateTime Value);
  TDateTime GetEffectiveMaxDate() const;
  TDateTime GetEffectiveMinDate() const;
  Integer Epoch() const { return epoch_; }
  void SetEpoch(Integer Value) { epoch_ = Value; }

  // --- formats and sections -------------------------------------------------------------------
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& Value);
  TDTDateFormat DateFormat() const { return dateFormat_; }
  void SetDateFormat(TDTDateFormat Value);
  TwwDTEditDataType UnboundDataType() const { return unboundDataType_; }
  void SetUnboundDataType(TwwDTEditDataType Value);

  bool IsDateTimeKind() const;
  bool IsDateKind() const;
  bool IsTimeKind() const;
  bool ShowsDateOnly() const;
  String GetDisplayFormat(bool UseDefault = true) const;
  String GetFullFormat() const;
  static bool FormatHasDate(const String& Format) { return PickerFormatHasDate(Format); }
  static bool FormatHasTime(const String& Format) { return PickerFormatHasTime(Format); }
  // The sections of Format that count for the picker's kind.
  Integer GetSectionCount(const String& Format) const;
  TPickerSectionInfo GetSectionInfo(Integer N, TDateTime Value) const;
  bool UsesCFormat() const;
  bool AllSectionsShown() const;
  Integer GetShownSectionCount() const;

  // --- text -----------------------------------------------------------------------------------
  String FormatValue(TDateTime Value) const;
  String GetDisplayText(TDateTime Value) const;
  void RefreshText();
  // Selects the current section in the text of Value (all text when the picker cannot be
  // modified, nothing while the calendar is open).
  void SelectSection(TDateTime Value);

  // --- editing state --------------------------------------------------------------------------
  bool CanModify();
  void SetModifiedFlag(bool Value);
  void SetFocused(bool Value);
  bool PickerFocused() const { return focused_; }
  // 1-based.
  Integer CurrentSection() const { return currentSection_; }
  void SetCurrentSection(Integer Value) { currentSection_ = Value; }
  bool Blank() const { return blank_; }
  bool DigitsPending() const { return digitsPending_; }
  // The digits typed into the current section (the text from the section's start up to the
  // caret) become its part of the value, and the pending candidate goes. Every read of Date or
  // Time, a move and the focus exit run it first.
  void CommitTypedDigits();
  // Puts the value together from parts; a date outside the effective limits keeps the value.
  void SetValueFromParts(Integer Year, Integer Month, Integer MSec, Integer Sec, Integer Min, Integer Hour,
                         Integer Day);
  // Esc: the bound field's value or the value at focus entry comes back.
  void ResetValue();

  // --- the button -----------------------------------------------------------------------------
  TwwComboButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TwwComboButtonStyle Value);
  TBitmap* ButtonGlyph() const { return buttonGlyph_.get(); }
  void SetButtonGlyph(TBitmap* Value);
  // 0 is the system width.
  Integer ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(Integer Value);
  TwwComboButtonEffects* ButtonEffects() const { return buttonEffects_.get(); }
  void SetButtonEffects(TwwButtonEffects* Value);
  bool ShowButton() const;
  TwwEditFrame* Frame() const { return frame_.get(); }
  void SetFrame(TwwEditFrame* Value);
  TwwDTInterval* Interval() const { return interval_.get(); }
  void SetInterval(TwwDTInterval* Value) { interval_->Assign(Value); }
  // Places panel and button for the size, border and frame, then the text rectangle.
  void LayoutButton();

  TCalcBoldDayEvent OnCalcBoldDay;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDropDown;

  // --- the virtual operations, in slot order ---------------------------------------------------
  virtual void RefreshButtonGlyph();
  virtual bool IsButtonGlyphStored() const { return buttonStyle_ == cbsCustom; }
  void DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState ButtonState, const TControlState& ControlState,
                  bool& DefaultPaint) override;
  // Accept takes the calendar's date; otherwise the value before the drop-down comes back.
  virtual void CloseUp(bool Accept);
  virtual bool GetCalendarVisible() const;
  virtual bool EditCanModify();
  virtual void SetShowButton(bool Value);
  virtual void GetTextRect(TRect& Rect);
  virtual void SetEditRect();
  virtual bool HasCaret() { return true; }
  TBitmap* GetButtonGlyphHandle() override;
  virtual void DrawFrame(TCanvas* Canvas);
  // Opens the calendar under (or above) the picker; the picker keeps the focus.
  virtual void DropDown();

  TwwCalendarOptions* CalendarAttributes() const { return calendarAttributes_.get(); }
  void SetCalendarAttributes(TwwCalendarOptions* Value);
  // The drop-down calendar; null until the first drop-down and again after leaving the picker.
  TwwPopupCalendar* Calendar() const { return calendar_; }
  // The message the picker posts to itself on leaving: its calendar is freed when it arrives.
  static Cardinal DestroyCalendarMessage();

  // The record goes into edit mode when it can.
  bool EditField();
  Integer GetButtonPanelWidth() const;
  Integer GetButtonPanelLeft() const;

  // The family's view of the picker.
  TWinControl* ButtonHostControl() override { return this; }
  TwwButtonEffects* HostButtonEffects() const override { return buttonEffects_.get(); }
  bool ButtonHostFocused() override { return focused_; }
  bool ButtonHostTransparent() override { return IsPickerTransparent(); }
  bool ButtonHostSingleBorder() override { return BorderStyle() == bsSingle; }
  TwwComboButtonStyle ButtonHostStyle() const override { return buttonStyle_; }
  bool ButtonHostDroppedDown() override { return GetCalendarVisible(); }
  void ButtonHostDropDown() override { DropDown(); }
  void ButtonHostCloseUp(bool Accept) override { CloseUp(Accept); }

  // The edit actions act on the picker itself (its own cut and paste); what no action does for
  // it is offered to its data source.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  // The frame is Transparent and active, outside a designed form.
  bool IsPickerTransparent();
  // Bound, in a focused grid of the library (whose selection colours the picker then paints in).
  bool IsInFocusedGrid() const;
  void Invalidate() override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Single-line even without a border: the single-line window honours the formatting rectangle,
  // and a multi-line one would take Enter as a line break.
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void Change() override;
  // The keyboard (DateTimePickerKeyboard.cpp): every key acts on the current section; the edit
  // window never inserts or deletes text by itself (Shift+Delete still cuts).
  void KeyPress(char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  // A key while the calendar is open goes on to it; true when the key was used up.
  bool CalendarKeyDown(TMessage& Message);
  // The data link's UpdateRecord; a failure selects the section again, takes the focus back,
  // restores Modified and is passed on.
  void CommitRecord();
  // The button's click: focuses the picker, then opens the calendar.
  void ButtonClick(TObject* Sender);
  void RepaintButton() { RepaintComboButton(); }

  // For the keyboard: a partial entry of the current section and what it would give.
  void SetDigitsPending(bool Value) { digitsPending_ = Value; }
  TDateTime CandidateValue() const { return candidateValue_; }
  void SetCandidateValue(TDateTime Value) { candidateValue_ = Value; }
  TDateTime ValueAtFocusEntry() const { return valueAtFocusEntry_; }
  TDateTime ValueBeforeDropDown() const { return valueBeforeDropDown_; }
  void SetValueBeforeDropDown(TDateTime Value) { valueBeforeDropDown_ = Value; }
  bool OpenedFromButton() const { return openedFromButton_; }
  bool ClosedByEsc() const { return closedByEsc_; }
  void SetClosedByEsc(bool Value) { closedByEsc_ = Value; }
  bool AutoAdvance() const { return true; }
  // The bound field's alignment as last seen (left when unbound).
  TAlignment FieldAlignment() const { return fieldAlignment_; }

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_SIZE, WMSize)
    KOVAR_MESSAGE(WM_SETFOCUS, WMSetFocus)
    KOVAR_MESSAGE(WM_KILLFOCUS, WMKillFocus)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
    KOVAR_MESSAGE(CM_GETDATALINK, CMGetDataLink)
    KOVAR_MESSAGE(WM_PAINT, WMPaint)
    KOVAR_MESSAGE(WM_ERASEBKGND, WMEraseBkgnd)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDown)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDblClk)
    KOVAR_MESSAGE(WM_LBUTTONUP, WMLButtonUp)
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
  KOVAR_END_MESSAGE_MAP
  void WMSize(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMPaste(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  // A press outside the open calendar (from the window layer, in place of a mouse hook) closes it
  // accepting, unless one of its title menus is showing.
  void CMCancelMode(TMessage& Message);
  void CMGetDataLink(TMessage& Message);
  // A paint copy (a grid cell's image) arrives with a canvas in WParam.
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  // A press selects the section under the pointer; the edit window places no caret.
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  // While the calendar is open, keys go on to it.
  void WndProc(TMessage& Message) override;

 private:
  void FreeCalendar();
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  // Raises EDateTimeError when Value breaks a limit.
  void CheckLimits(TDateTime Value) const;
  bool FieldIsNull() const;
  TPickerSectionKinds SectionKinds() const;
  void ShowText(const String& Text);
  // The picker draws its own look unless it is being edited outside a focused grid.
  bool PaintsOwnLook();
  // An unfocused see-through picker and an inspector's paint copy leave the background alone.
  bool LeavesBackground();
  void PaintLook(TCanvas* Canvas);
  void PaintOwnLook(TCanvas* Canvas);
  // The layer over the edit window shows the look of the picker's present state.
  void UpdateLookLayer();
  // A time-kind picker hides the panel; otherwise it follows ShowButton.
  void SyncButtonPanel();

  std::unique_ptr<TFieldDataLink> dataLink_;
  // The source this picker asked to hear the removal of (a reference, not owned).
  TComponent* notifiedSource_ = nullptr;
  std::unique_ptr<TwwEditFrame> frame_;
  std::unique_ptr<TwwComboButtonEffects> buttonEffects_;
  std::unique_ptr<TwwDTInterval> interval_;
  std::unique_ptr<TBitmap> buttonGlyph_;
  std::unique_ptr<TwwCalendarOptions> calendarAttributes_;
  TwwPopupCalendar* calendar_ = nullptr;  // owned as a component
  std::unique_ptr<TEditLookLayer> lookLayer_;

  TDateTime value_ = 0;
  TDateTime maxDate_ = 0;
  TDateTime minDate_ = 0;
  TDateTime candidateValue_ = 0;
  TDateTime valueAtFocusEntry_ = 0;
  TDateTime valueBeforeDropDown_ = 0;
  Integer epoch_ = 1950;
  Integer currentSection_ = 1;
  Integer buttonWidth_ = 0;
  String displayFormat_;
  TDTDateFormat dateFormat_ = dfShort;
  TwwDTEditDataType unboundDataType_ = wwDTEdtDateTime;
  TwwComboButtonStyle buttonStyle_ = cbsDownArrow;
  TAlignment fieldAlignment_ = taLeftJustify;
  bool showButton_ = true;
  bool blank_ = true;
  bool digitsPending_ = false;
  bool focused_ = false;
  bool openedFromButton_ = false;
  bool closedByEsc_ = false;
  bool closingUp_ = false;
  bool savedShowHint_ = false;
};

class TwwDBDateTimePicker : public TwwDBCustomDateTimePicker {
  KOVAR_CLASS(TwwDBDateTimePicker, TwwDBCustomDateTimePicker)
  explicit TwwDBDateTimePicker(TComponent* AOwner) : TwwDBCustomDateTimePicker(AOwner) {}
  static void Publish(TPublisher<TwwDBDateTimePicker>& p);
};
