// An employee's work calendar: the pay group's weekly work pattern of the year copied to the
// employee (EMP_OTH), and one EMP_CLD row per day of each of the pay group's periods (PGRP_TRX)
// holding the day's work code, picked by weekday and week of a two-, three- or four-week
// cycle, by alternating Saturdays, or by a six-day rotation. The routines know nothing of the
// form that calls them: every table is an argument, open or opened here, and their orders are
// set here. Database errors pass on to the caller.
//
// An employee's work calendar is a set of free routines that take every table as an argument and
// know nothing of the form that stores the employee: the pay group's weekly pattern is copied to
// the employee, and each day of the pay group's periods gets its work code in the employee's
// calendar, found by its unique (employee, date) key and updated when it exists, so a second run
// adds no row.
#pragma once

#include "platform/runtime/Types.h"

class TAdsTable;
class TDataSet;

// Copies the weekly set-up of the employee row's PAY_GROUP (PGRP_HDR, the year of StartPeriod)
// to the employee's EMP_OTH row of YearText (edited, or added), weeks 3 and 4 only when the
// pay group's ADV_SETTING is "T", and sets the employee row's DAY_WORK_PERWEEK (posting the row
// when it is not being edited already). Without a set-up it shows "Weekly Setup in Misc
// Parameter not defined yet !", copies nothing and answers false.
bool CopyWeeklySetup(TDataSet* Employee, TAdsTable* PayGroupSetup, TAdsTable* EmployeeSetup, const String& YearText,
                     const String& StartPeriod);

// Writes the employee's calendar rows from the month of StartPeriod to December: each day of
// each period of the pay group gets its work code, in an existing row (EMP_NO, DATE) or a new
// one. With HolidayFlag "T" the year's public holidays become "O" afterwards. An employee
// without a weekly set-up of the year gets the message above and no rows.
void BuildEmployeeCalendar(const String& YearText, TDataSet* Employee, bool ShowProgressForm, TAdsTable* PublicHolidays,
                           const String& HolidayFlag, const String& StartPeriod, bool AlternateSaturday,
                           TAdsTable* PayGroupPeriods, TAdsTable* Calendar, TAdsTable* EmployeeSetup);

// The employee's calendar rows on the public holidays of the year (PUBLIC's FINPERIOD) get
// the work code "O"; a holiday without a row is passed over.
void MarkPublicHolidays(const String& YearText, const String& EmployeeNo, TAdsTable* PublicHolidays, TAdsTable* Calendar);
