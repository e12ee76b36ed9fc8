// The picker's drop-down calendar: a month calendar shown as a top-level tool window that never
// takes the focus (the picker keeps it), placed under the picker or above it, and the options
// (CalendarAttributes) the picker hands to it each time it opens.
#pragma once

#include <memory>

#include "controls/composite/wwMonthCalendar.h"

class TwwDBCustomDateTimePicker;

KOVAR_ENUM_TYPE(TwwDTCalAlignment, wwdtaLeft, wwdtaRight, wwdtaCenter)

class TwwCalendarOptions : public TPersistent {
  KOVAR_CLASS(TwwCalendarOptions, TPersistent)

  explicit TwwCalendarOptions(TControl* AOwner = nullptr);
  ~TwwCalendarOptions() override;

  TwwDTCalAlignment Alignment() const { return alignment_; }
  void SetAlignment(TwwDTCalAlignment Value) { alignment_ = Value; }
  TwwDateTimeColors* Colors() const { return colors_.get(); }
  void SetColors(TwwDateTimeColors* Value) { colors_->Assign(Value); }
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  TwwMonthOptions Options() const { return options_; }
  void SetOptions(TwwMonthOptions Value) { options_ = Value; }
  TwwPopupYearOptions* PopupYearOptions() const { return yearOptions_.get(); }
  void SetPopupYearOptions(TwwPopupYearOptions* Value) { yearOptions_->Assign(Value); }
  TwwCalDayOfWeek FirstDayOfWeek() const { return firstDayOfWeek_; }
  void SetFirstDayOfWeek(TwwCalDayOfWeek Value) { firstDayOfWeek_ = Value; }
  // A size larger than the calendar's minimum; 0 is the minimum.
  Integer PopupWidth = 0;
  Integer PopupHeight = 0;

  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwCalendarOptions>& p);

 private:
  TwwDTCalAlignment alignment_ = wwdtaLeft;
  std::unique_ptr<TwwDateTimeColors> colors_;
  std::unique_ptr<TFont> font_;
  TwwMonthOptions options_{mdoDayState};
  std::unique_ptr<TwwPopupYearOptions> yearOptions_;
  TwwCalDayOfWeek firstDayOfWeek_ = wwdowLocaleDefault;
};

class TwwPopupCalendar : public TwwMonthCalendar {
  KOVAR_CLASS(TwwPopupCalendar, TwwMonthCalendar)

  explicit TwwPopupCalendar(TComponent* AOwner);
  TwwDBCustomDateTimePicker* Picker() const { return picker_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void FocusIfVisible() override {}
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
  KOVAR_END_MESSAGE_MAP
  // A press outside the window closes it accepting, unless a title menu of its own is showing.
  void CMCancelMode(TMessage& Message);

 private:
  void CalendarChanged(TObject* Sender);
  TwwDBCustomDateTimePicker* picker_;
};

// Where the drop-down calendar's window goes (its top-left corner, screen coordinates): under the
// picker whose top-left corner is Corner, above it when the work area's bottom would cut it and
// there is room, and moved left by Alignment near the right screen edge.
TPoint PickerCalendarPosition(TPoint Corner, TSize Picker, TSize Calendar, TwwDTCalAlignment Alignment,
                              Integer ScreenWidth, Integer WorkAreaBottom, Integer ScrollBarWidth);
