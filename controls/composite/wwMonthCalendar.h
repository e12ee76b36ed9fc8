// TwwMonthCalendar: the library's month calendar over the platform calendar window. It keeps its
// own Date (with a time of day), Min/Max limits, an optional multi-day selection, colours, the
// first day of the week and bold days from an event, and takes over the title: a click on the month
// or the year pops up a menu of months or years, the title buttons and the paging keys move the
// date by whole months within the limits, and days outside the limits cannot be picked. The
// date-time picker's drop-down calendar descends from it.
#pragma once

#include <array>
#include <memory>

#include "controls/composite/DateTimeCommon.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Menus.h"
#include "platform/gui/MonthCalendar.h"

KOVAR_ENUM_TYPE(TwwCalDayOfWeek, wwdowMonday, wwdowTuesday, wwdowWednesday, wwdowThursday, wwdowFriday,
                wwdowSaturday, wwdowSunday, wwdowLocaleDefault)
KOVAR_ENUM_TYPE(TwwMonthOption, mdoDayState, mdoWeekNumbers, mdoNoToday, mdoNoTodayCircle, mdoMultiSelect)
using TwwMonthOptions = TSet<TwwMonthOption>;

using TmcMouseUPDownEvent = TMethodRef<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                            Integer Y, Integer Month, Integer Day, Integer Year)>;
using TmcMouseMoveEvent = TMethodRef<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y, Integer Month,
                                          Integer Day, Integer Year)>;

class TwwMonthCalendar;

// The calendar's six colours, indexed in the platform calendar's colour order (background,
// text, title background, title text, month background, trailing text).
class TwwDateTimeColors : public TPersistent {
  KOVAR_CLASS(TwwDateTimeColors, TPersistent)

  explicit TwwDateTimeColors(TControl* AOwner = nullptr);
  // From another colours object: the five published colours, nothing sent to the window.
  void Assign(TPersistent* Source) override;
  // Sends all six colours to the owner calendar.
  void ApplyColors();

  TColor ColorByIndex(Integer Index) const { return colors_.at(static_cast<size_t>(Index)); }
  void SetColorByIndex(Integer Index, TColor Value);
  TColor BackColor() const { return colors_[0]; }
  void SetBackColor(TColor v) { SetColorByIndex(0, v); }
  TColor TextColor() const { return colors_[1]; }
  void SetTextColor(TColor v) { SetColorByIndex(1, v); }
  TColor TitleBackColor() const { return colors_[2]; }
  void SetTitleBackColor(TColor v) { SetColorByIndex(2, v); }
  TColor TitleTextColor() const { return colors_[3]; }
  void SetTitleTextColor(TColor v) { SetColorByIndex(3, v); }
  TColor MonthBackColor() const { return colors_[4]; }
  void SetMonthBackColor(TColor v) { SetColorByIndex(4, v); }
  TColor TrailingTextColor() const { return colors_[5]; }
  void SetTrailingTextColor(TColor v) { SetColorByIndex(5, v); }

  static void Publish(TPublisher<TwwDateTimeColors>& p);

 private:
  TControl* owner_;
  std::array<TColor, 6> colors_;
};

// The year menu's layout.
class TwwPopupYearOptions : public TPersistent {
  KOVAR_CLASS(TwwPopupYearOptions, TPersistent)

  void Assign(TPersistent* Source) override;
  Integer YearsPerColumn = 10;
  Integer NumberColumns = 2;
  Integer StartYear = 1990;
  bool ShowEditYear = false;

  static void Publish(TPublisher<TwwPopupYearOptions>& p);
};

// A popup menu that tells whether its Popup is running.
class TCalendarPopupMenu : public TPopupMenu {
  KOVAR_CLASS(TCalendarPopupMenu, TPopupMenu)

  explicit TCalendarPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}
  void Popup(Integer X, Integer Y) override;
  bool IsPoppedUp() const { return poppedUp_; }

 private:
  bool poppedUp_ = false;
};

// Descends from the platform calendar rather than wrapping a second window: the platform calendar
// is the "native" control, and this one takes its mouse, keys and notifications in the overridden
// handlers. It talks to the platform calendar through the calendar messages only
// (`Perform(MCM_…)`), which answer with or without a window, so dates, limits and colours set
// before the window exists still hold. The limit error and the bold-day event the picker and the
// calendar share are declared once (`controls/composite/DateTimeCommon.h`).
class TwwMonthCalendar : public TMonthCalendar {
  KOVAR_CLASS(TwwMonthCalendar, TMonthCalendar)

  explicit TwwMonthCalendar(TComponent* AOwner);
  ~TwwMonthCalendar() override;

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TwwDateTimeColors* CalColors() const { return calColors_.get(); }
  void SetCalColors(TwwDateTimeColors* Value) { calColors_->Assign(Value); }
  TwwPopupYearOptions* PopupYearOptions() const { return yearOptions_.get(); }
  void SetPopupYearOptions(TwwPopupYearOptions* Value) { yearOptions_->Assign(Value); }

  TDateTime Date() const { return date_; }
  void SetDate(TDateTime Value);
  TDateTime Time() const { return date_; }
  void SetTime(TDateTime Value);
  TDateTime MaxDate() const { return maxDate_; }
  void SetMaxDate(TDateTime Value);
  TDateTime MinDate() const { return minDate_; }
  void SetMinDate(TDateTime Value);
  Integer MaxSelectCount() const { return maxSelectCount_; }
  void SetMaxSelectCount(Integer Value);
  TwwCalDayOfWeek FirstDayOfWeek() const { return firstDayOfWeek_; }
  void SetFirstDayOfWeek(TwwCalDayOfWeek Value);
  TwwMonthOptions Options() const { return options_; }
  // Stores the options and recreates the window.
  virtual void SetOptions(TwwMonthOptions Value);

  TDateTime SelectionStart() const { return selectionStart_; }
  void SetSelectionStart(TDateTime Value);
  TDateTime SelectionEnd() const { return selectionEnd_; }
  void SetSelectionEnd(TDateTime Value);

  // Never below the calendar's minimum size.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  // Clearing both limits sends an empty range, so a limit taken back frees its days.
  void SetDateRange(TDateTime Max, TDateTime Min);
  bool SetCurrentSelection(TDateTime Value);
  void SetSelectionRange(TDateTime A, TDateTime B);
  // Clamps to the limits and selects; true when the calendar accepted it.
  bool SetCalendarDate(TDateTime Value);
  void AdjustToMinSize();
  // Read by the picker's drop-down calendar, which also overrides `FocusIfVisible`.
  bool IsPopupMenuShowing() const;

  // The menus, for tests and descendants (the year menu exists after its first use).
  // The title menus are owned components.
  TCalendarPopupMenu* YearMenu() const { return yearMenu_; }
  TCalendarPopupMenu* MonthMenu() const { return monthMenu_; }
  // Fills the year menu for a title showing TitleYear, as a click on the title year would.
  void BuildYearMenu(Integer TitleYear);
  // Checks and enables the month items for a title showing TitleYear/TitleMonth.
  void BuildMonthMenu(Integer TitleYear, Integer TitleMonth);

  TCalcBoldDayEvent OnCalcBoldDay;
  TNotifyEvent OnChange;
  TmcMouseUPDownEvent OnMouseDown;
  TmcMouseUPDownEvent OnMouseUp;
  TmcMouseMoveEvent OnMouseMove;

  static void Publish(TPublisher<TwwMonthCalendar>& p);

 protected:
  // Takes the focus when visible; the picker's drop-down calendar does nothing here.
  virtual void FocusIfVisible();
  // The styles come from `Options` alone: the platform's style bits are replaced.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  // Calls the platform's own `MouseDown` only for the presses it leaves to it (days within the
  // limits, the today line).
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MonthMenuClick(TObject* Sender);
  void YearMenuClick(TObject* Sender);
  void DoChange();

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CN_NOTIFY, CNNotify)
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(CM_COLORCHANGED, CMColorChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_SHOWINGCHANGED, CMShowingChanged)
  KOVAR_END_MESSAGE_MAP
  // The day-state answer writes every month the platform asks for into the platform's own buffer,
  // however many months are shown.
  void CNNotify(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);

 private:
  UINT HitAt(Integer X, Integer Y, SYSTEMTIME& St);
  // Days beyond `MinDate`/`MaxDate` cannot be clicked, dragged to or paged to
  // (`wwMonthCalendarInput.cpp`); the title buttons stop there with a beep.
  bool OutsideLimits(TDateTime Day) const;
  void TitleButton(bool Next);
  void PopupTitleMenu(bool YearMenu, Integer X, Integer Y, const SYSTEMTIME& Title);
  void VisibleMonths(SYSTEMTIME& First, SYSTEMTIME& Last);
  // A typed year (`TwwPopupYearOptions`) is asked for until it is within the limits.
  Integer AskYear(Integer Ymin, Integer Ymax, bool HasMin, bool HasMax);
  void AnswerDayStates(NMDAYSTATE& Request);
  void SelectionChanged(const NMSELCHANGE& Change);
  // Stores a selection end within the limits; beyond them stores the bound and raises. False
  // for no date.
  bool StoreSelectionBound(TDateTime& Slot, TDateTime Value);

  TBorderStyle borderStyle_ = bsNone;
  std::unique_ptr<TwwDateTimeColors> calColors_;
  std::unique_ptr<TwwPopupYearOptions> yearOptions_;
  TDateTime date_ = 0;
  TDateTime maxDate_ = 0, minDate_ = 0;
  TDateTime selectionStart_ = 0, selectionEnd_ = 0;
  Integer maxSelectCount_ = 31;
  TwwCalDayOfWeek firstDayOfWeek_ = wwdowLocaleDefault;
  TwwMonthOptions options_{mdoDayState};
  TCalendarPopupMenu* yearMenu_ = nullptr;  // owned as a component
  TCalendarPopupMenu* monthMenu_ = nullptr;
  bool yearMenuShown_ = false, monthMenuShown_ = false;
  bool yearMenuUpAtPress_ = false, monthMenuUpAtPress_ = false;
  Integer titleYear_ = 0, titleMonth_ = 0;
  bool selectionChangedInPress_ = false;
  std::vector<MONTHDAYSTATE> dayStates_;
};
