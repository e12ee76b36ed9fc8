/*
 * Turns a stored weekly work pattern into one work code per calendar day. CopyWeeklySetup puts the
 * pay group's pattern in the employee's own row, and BuildEmployeeCalendar reads only that row, so
 * the copy has to exist first. The build loads the row into a TWorkPattern and asks it for one
 * code per day, in date order, across the periods found. WriteDay stores each code. Holidays are
 * marked last because the daily writes would overwrite their codes.
 */
#include "app/import/EmployeeCalendar.h"

#include "adsdb/AdsTable.h"
#include "app/base/FormMsg.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

constexpr const char* kNoWeeklySetup = "Weekly Setup in Misc Parameter not defined yet !";

// Field-name prefixes by weekday, Sunday first (the runtime's DayOfWeek counts Sunday as 1).
const char* const kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Builds the column name from a weekday of 1 to 7 and a week number: weekday 2 of week 3 gives
// "MON_3".
String CodeField(int weekday, int week) { return String(kWeekdays[weekday - 1]) + "_" + IntToStr(week); }

// FindKey matches its values against the current index, so each routine sets the order its keys
// are written for, even on a table that is already open.
void OpenInOrder(TAdsTable* table, const char* order) {
  table->SetIndexFieldNames(order);
  if (!table->Active()) table->Open();
}

String TrimmedField(TDataSet* table, const char* field) { return Trim(table->FieldByName(field)->AsString()); }

// The employee's weekly pattern of the year and the position reached in it, carried from day
// to day and month to month.
class TWorkPattern {
 public:
  // Reads all 28 codes from the row the table stands on, so the caller must have found that row
  // first. A new pattern starts at week 1 on the first day asked for, whatever its weekday.
  TWorkPattern(TDataSet* setup, bool alternateSaturday) : alternateSaturday_(alternateSaturday) {
    for (int week = 1; week <= 4; ++week)
      for (int weekday = 1; weekday <= 7; ++weekday) codes_[week - 1][weekday - 1] = TrimmedField(setup, CodeField(weekday, week).c_str());
    fourWeekSetup_ = TrimmedField(setup, "ADV_SETTING") == "T";
    // An "N" in SUN_1 is a marker rather than a Sunday code: it selects the six-day rotation.
    rotation_ = codes_[0][0] == "N";
  }

  // The code of the next day walked.
  String NextDay(TDateTime date) {
    // The counter starts at 1 and is moved before use, so the first day takes MON_1, the sixth
    // SAT_1 and the seventh MON_1 again. The date plays no part, so each day must be asked for
    // exactly once.
    if (rotation_) {
      // A six-day cycle over Monday to Saturday of week 1, whatever the weekday.
      rotationCounter_ = rotationCounter_ == 7 ? 2 : rotationCounter_ + 1;
      return codes_[0][rotationCounter_ - 1];
    }
    const int weekday = DayOfWeek(date);
    String code;
    // Successive Saturdays take SAT_1, SAT_2, SAT_1 and so on, while the other days stay on week 1
    // because NextWeek holds it there.
    if (alternateSaturday_ && weekday == 7 && week_ == 1) {
      code = codes_[secondSaturday_ ? 1 : 0][6];
      secondSaturday_ = !secondSaturday_;
    } else {
      code = codes_[week_ - 1][weekday - 1];
    }
    // The week moves on only after Sunday's code is taken, so a week runs Monday to Sunday
    // although the array starts with Sunday.
    if (weekday == 1) week_ = NextWeek();
    return code;
  }

 private:
  int NextWeek() const {
    switch (week_) {
      case 1: return alternateSaturday_ ? 1 : 2;
      case 2: return fourWeekSetup_ ? 3 : 1;
      // An "N" in SUN_4 cuts the cycle to three weeks, so week 3 leads back to week 1.
      case 3: return codes_[3][0] == "N" ? 1 : 4;
      default: return 1;
    }
  }

  String codes_[4][7];  // [week - 1][weekday - 1], Sunday first
  bool alternateSaturday_;
  bool fourWeekSetup_ = false;
  bool rotation_ = false;
  int week_ = 1;
  int rotationCounter_ = 1;
  bool secondSaturday_ = false;
};

// The employee's row of the day, edited when it exists, else added.
void WriteDay(TAdsTable* calendar, const String& employee, TDateTime date, const String& code) {
  // Needs the calendar in EMP_NO;DATE order, which the caller sets. The key fields are filled only
  // for a new row.
  if (calendar->FindKey({Variant(employee), Variant::FromDate(date)})) {
    calendar->Edit();
  } else {
    calendar->Append();
    calendar->FieldByName("EMP_NO")->SetAsString(employee);
    calendar->FieldByName("DATE")->SetAsDateTime(date);
  }
  calendar->FieldByName("WORKCODE")->SetAsString(code);
  calendar->Post();
}

// Pads the month to two digits to form the period key: "2024" and 3 give "202403".
String PeriodOfMonth(const String& year, int month) { return year + (month < 10 ? "0" : "") + IntToStr(month); }

}  // namespace

bool CopyWeeklySetup(TDataSet* Employee, TAdsTable* PayGroupSetup, TAdsTable* EmployeeSetup, const String& YearText,
                     const String& StartPeriod) {
  OpenInOrder(PayGroupSetup, "PAY_GROUP;YEAR");
  OpenInOrder(EmployeeSetup, "EMP_NO;YEAR");
  const String group = TrimmedField(Employee, "PAY_GROUP");
  // The pattern is looked up by the year in StartPeriod ("202405" gives 2024), but the employee's
  // row is keyed by YearText.
  if (!PayGroupSetup->FindKey({Variant(group), Variant(StrToInt(Copy(StartPeriod, 1, 4)))})) {
    ShowMessage(kNoWeeklySetup);
    return false;
  }
  const String employee = TrimmedField(Employee, "EMP_NO");
  if (EmployeeSetup->FindKey({Variant(employee), Variant(YearText)})) {
    EmployeeSetup->Edit();
  } else {
    EmployeeSetup->Append();
    EmployeeSetup->FieldByName("EMP_NO")->SetAsString(employee);
    EmployeeSetup->FieldByName("YEAR")->SetAsString(YearText);
  }
  const bool fourWeeks = TrimmedField(PayGroupSetup, "ADV_SETTING") == "T";
  // Weeks 3 and 4 of an existing row keep their old codes in a two-week setup. They do no harm
  // there, since ADV_SETTING is copied too and the pattern then never goes past week 2.
  for (int week = 1; week <= (fourWeeks ? 4 : 2); ++week)
    for (int weekday = 1; weekday <= 7; ++weekday) {
      const String field = CodeField(weekday, week);
      EmployeeSetup->FieldByName(field)->SetAsString(PayGroupSetup->FieldByName(field)->AsString());
    }
  for (const char* field : {"ADV_SETTING", "IS_ALT_WEEK_SAME"})
    EmployeeSetup->FieldByName(field)->SetAsString(PayGroupSetup->FieldByName(field)->AsString());
  EmployeeSetup->Post();

  // The caller stores a row it is editing; a row at rest is stored here.
  const bool atRest = Employee->State() == dsBrowse;
  if (atRest) Employee->Edit();
  Employee->FieldByName("DAY_WORK_PERWEEK")->SetAsFloat(PayGroupSetup->FieldByName("DAY_WORKPERWEEK")->AsFloat());
  if (atRest) Employee->Post();
  return true;
}

void BuildEmployeeCalendar(const String& YearText, TDataSet* Employee, bool ShowProgressForm, TAdsTable* PublicHolidays,
                           const String& HolidayFlag, const String& StartPeriod, bool AlternateSaturday,
                           TAdsTable* PayGroupPeriods, TAdsTable* Calendar, TAdsTable* EmployeeSetup) {
  const String employee = TrimmedField(Employee, "EMP_NO");
  const String group = TrimmedField(Employee, "PAY_GROUP");
  OpenInOrder(EmployeeSetup, "EMP_NO;YEAR");
  if (!EmployeeSetup->FindKey({Variant(employee), Variant(YearText)})) {
    ShowMessage(kNoWeeklySetup);
    return;
  }
  TWorkPattern pattern(EmployeeSetup, AlternateSaturday);

  const int startMonth = StrToIntDef(Copy(StartPeriod, 5, 2), 1);
  // Counts the start month itself: a start in May gives 8 steps, May to December.
  const Integer months = startMonth <= 12 ? 13 - startMonth : 0;
  if (ShowProgressForm) ShowProgress(months, "Calendar Setup in progress");
  // The destructor closes the progress form on every way out, including an exception from a table.
  struct TProgressClosed {
    bool shown;
    ~TProgressClosed() {
      if (shown) CloseProgress();
    }
  } progressClosed{ShowProgressForm};

  OpenInOrder(PayGroupPeriods, "PAY_GROUP;PERIOD");
  // A range left on the table by earlier use could hide periods from FindKey.
  PayGroupPeriods->CancelRange();
  OpenInOrder(Calendar, "EMP_NO;DATE");
  Calendar->DisableControls();
  struct TControlsEnabled {
    TAdsTable* calendar;
    ~TControlsEnabled() { calendar->EnableControls(); }
  } controlsEnabled{Calendar};

  for (int month = startMonth; month <= 12; ++month) {
    if (ShowProgressForm) {
      StepProgress();
      ShowProgress(months, "Process Employee Calendar : " + employee);
    }
    // A month without a period is skipped and does not advance the pattern, which resumes where it
    // stopped.
    if (!PayGroupPeriods->FindKey({Variant(group), Variant(PeriodOfMonth(YearText, month))})) continue;
    // The cast to a whole number drops any time of day, so stepping by 1 reaches the last day,
    // which is included.
    const TDateTime first = static_cast<Integer>(PayGroupPeriods->FieldByName("START_DATE")->AsDateTime());
    const TDateTime last = static_cast<Integer>(PayGroupPeriods->FieldByName("END_DATE")->AsDateTime());
    for (TDateTime day = first; day <= last; day += 1) WriteDay(Calendar, employee, day, pattern.NextDay(day));
  }

  // Runs while the calendar's controls are still disabled, as the guard lives to the end of the
  // function.
  if (HolidayFlag == "T") MarkPublicHolidays(YearText, employee, PublicHolidays, Calendar);
}

void MarkPublicHolidays(const String& YearText, const String& EmployeeNo, TAdsTable* PublicHolidays, TAdsTable* Calendar) {
  OpenInOrder(PublicHolidays, "FINPERIOD;DATE");
  OpenInOrder(Calendar, "EMP_NO;DATE");
  for (PublicHolidays->First(); !PublicHolidays->Eof(); PublicHolidays->Next()) {
    // The whole holiday table is walked and other years are passed over, so no range is needed.
    if (TrimmedField(PublicHolidays, "FINPERIOD") != YearText) continue;
    const TDateTime date = PublicHolidays->FieldByName("DATE")->AsDateTime();
    if (!Calendar->FindKey({Variant(EmployeeNo), Variant::FromDate(date)})) continue;
    Calendar->Edit();
    Calendar->FieldByName("WORKCODE")->SetAsString("O");
    Calendar->Post();
  }
}
