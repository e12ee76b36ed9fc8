// The employee work calendar on real tables of sample company folders: the weekly set-up
// copied to the employee, calendars of the two-, three- and four-week cycles, alternating
// Saturdays and the rotation compared day by day with codes worked out by hand, runs repeated
// and overlapping periods, public holidays, a missing set-up, and the progress form.
#include "app/import/EmployeeCalendar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollPasswords.h"
#include "app/tests/SampleFolders.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Label.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/Variant.h"

namespace {

// Week 1 Monday to Sunday "ABCDEFG", week 2 "HIJKLMO", week 3 "PQRSTUV", week 4 "WXYZ12" and
// SUN_4: each day's code tells its weekday and week.
std::string SetupRow(const std::string& group, const std::string& sun1, const std::string& sun4,
                     const std::string& advSetting, const std::string& days = "5") {
  std::string codes = "A,B,C,D,E,F," + sun1 + ",H,I,J,K,L,M,O,P,Q,R,S,T,U,V,W,X,Y,Z,1,2," + sun4;
  return group + ",2006," + codes + ",F," + advSetting + "," + days + "\n";
}
const char* const kSetupHeader =
    "PAY_GROUP,YEAR,MON_1,TUE_1,WED_1,THU_1,FRI_1,SAT_1,SUN_1,MON_2,TUE_2,WED_2,THU_2,FRI_2,SAT_2,SUN_2,"
    "MON_3,TUE_3,WED_3,THU_3,FRI_3,SAT_3,SUN_3,MON_4,TUE_4,WED_4,THU_4,FRI_4,SAT_4,SUN_4,IS_ALT_WEEK_SAME,"
    "ADV_SETTING,DAY_WORKPERWEEK\n";
const char* const kPeriodHeader = "PAY_GROUP,PERIOD,START_DATE,MID_DATE,END_DATE\n";
// February 2006 starts on a Wednesday.
const char* const kFebruary = "OFFICE,200602,2006-02-01,2006-02-15,2006-02-28\n";

// The calendar tables of a company folder, opened as the import opens them.
struct CalendarTables {
  explicit CalendarTables(const std::string& folder) {
    connection.SetConnectPath(folder);
    connection.Connect();
    for (TAdsTable* table : {&employee, &groupSetup, &employeeSetup, &periods, &calendar, &holidays})
      table->SetAdsConnection(&connection);
    employee.SetTableName("EMPLOYEE.ADT");
    employee.SetIndexFieldNames("EMP_NO");
    groupSetup.SetTableName("PGRP_HDR.ADT");
    employeeSetup.SetTableName("EMP_OTH.ADT");
    periods.SetTableName("PGRP_TRX.ADT");
    calendar.SetTableName("EMP_CLD.ADT");
    holidays.SetTableName("PUBLIC.ADT");
    employee.Open();
    EnableTableEncryption(&employee, kPayrollTablePassword);
  }
  ~CalendarTables() { connection.Disconnect(); }

  void Build(const std::string& employeeNo, const String& startPeriod, bool alternateSaturday = false,
             const String& holidayFlag = "F", bool showProgress = false) {
    ASSERT_TRUE(employee.FindKey({Variant(String(employeeNo))}));
    BuildEmployeeCalendar("2006", &employee, showProgress, &holidays, holidayFlag, startPeriod, alternateSaturday,
                          &periods, &calendar, &employeeSetup);
  }
  bool CopySetup(const std::string& employeeNo) {
    EXPECT_TRUE(employee.FindKey({Variant(String(employeeNo))}));
    return CopyWeeklySetup(&employee, &groupSetup, &employeeSetup, "2006", "200601");
  }

  // The employee's codes in date order, and the dates of the first and last row.
  struct Days {
    std::string codes, first, last;
  };
  Days CalendarOf(const std::string& employeeNo) {
    TAdsTable reader(nullptr);
    reader.SetAdsConnection(&connection);
    reader.SetTableName("EMP_CLD.ADT");
    reader.SetIndexFieldNames("EMP_NO;DATE");
    reader.Open();
    Days days;
    for (reader.First(); !reader.Eof(); reader.Next()) {
      if (reader.FieldByName("EMP_NO")->AsString() != employeeNo) continue;
      days.codes += reader.FieldByName("WORKCODE")->AsString();
      Word year = 0, month = 0, day = 0;
      DecodeDate(reader.FieldByName("DATE")->AsDateTime(), year, month, day);
      days.last = std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                  (day < 10 ? "0" : "") + std::to_string(day);
      if (days.first.empty()) days.first = days.last;
    }
    return days;
  }

  // The employee's weekly set-up rows: the 28 codes, ADV_SETTING and IS_ALT_WEEK_SAME each.
  std::vector<std::string> SetupsOf(const std::string& employeeNo) {
    TAdsTable reader(nullptr);
    reader.SetAdsConnection(&connection);
    reader.SetTableName("EMP_OTH.ADT");
    reader.Open();
    std::vector<std::string> rows;
    static const char* const days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    for (reader.First(); !reader.Eof(); reader.Next()) {
      if (reader.FieldByName("EMP_NO")->AsString() != employeeNo) continue;
      std::string row = reader.FieldByName("YEAR")->AsString() + " ";
      for (int week = 1; week <= 4; ++week)
        for (const char* day : days) {
          const String code = reader.FieldByName(String(day) + "_" + std::to_string(week))->AsString();
          row += code.empty() ? "." : code;
        }
      rows.push_back(row + " " + reader.FieldByName("ADV_SETTING")->AsString() + reader.FieldByName("IS_ALT_WEEK_SAME")->AsString());
    }
    return rows;
  }

  TAdsConnection connection{nullptr};
  TAdsTable employee{nullptr}, groupSetup{nullptr}, employeeSetup{nullptr}, periods{nullptr}, calendar{nullptr},
      holidays{nullptr};
};

class EmployeeCalendarTest : public SampleFoldersSuite {
 protected:
  // Message boxes are answered and kept.
  std::vector<String> messages;
  TModalResponderScope responder{[this](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
  }};
  FormatSettingsScope formats;
};

TEST_F(EmployeeCalendarTest, WeeklyPatternsAlternateSaturdaysAndTheRotationDayByDay) {
  struct Case {
    const char* name;
    std::string setup;
    bool alternateSaturday;
    std::string codes;  // 1 to 28 February 2006, Wednesday first
  } cases[] = {
      {"two weeks", SetupRow("OFFICE", "G", "2", "F"), false, "CDEFG" "HIJKLMO" "ABCDEFG" "HIJKLMO" "AB"},
      {"three weeks", SetupRow("OFFICE", "G", "N", "T"), false, "CDEFG" "HIJKLMO" "PQRSTUV" "ABCDEFG" "HI"},
      {"four weeks", SetupRow("OFFICE", "G", "2", "T"), false, "CDEFG" "HIJKLMO" "PQRSTUV" "WXYZ122" "AB"},
      {"alternate Saturdays", SetupRow("OFFICE", "G", "2", "F"), true, "CDEFG" "ABCDEMG" "ABCDEFG" "ABCDEMG" "AB"},
      {"rotation", SetupRow("OFFICE", "N", "2", "T"), false, "ABCDEFA" "BCDEFAB" "CDEFABC" "DEFABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(
        std::string("pattern-") + c.name,
        {{"PGRP_HDR", kSetupHeader + c.setup}, {"PGRP_TRX", std::string(kPeriodHeader) + kFebruary}});
    CalendarTables tables(folder);
    ASSERT_TRUE(tables.CopySetup("SGPS001"));
    // From January, which has no period of the pay group: its month writes no rows.
    tables.Build("SGPS001", "200601", c.alternateSaturday);
    const CalendarTables::Days days = tables.CalendarOf("SGPS001");
    EXPECT_EQ(days.codes, c.codes);
    EXPECT_EQ(days.first, "2006-02-01");
    EXPECT_EQ(days.last, "2006-02-28");
  }
  EXPECT_TRUE(messages.empty());
}

// The sample company's own OFFICE set-up and periods of 2003, the year the import builds: 1
// January 2003 is a Wednesday, so week 1 runs to Sunday the 5th and the 52 Saturdays fall
// alternately in week 1 (H, from the 4th) and week 2 (O). Worked out by hand: 52 weeks of five
// working days and Wednesday 1 January's, 261 W; 26 H; 52 Sundays and 26 Saturdays, 78 O.
TEST_F(EmployeeCalendarTest, AWholeYearOfTheSamplePayGroup) {
  const std::string folder = folders->WithTables("whole-year", {});
  CalendarTables tables(folder);
  ASSERT_TRUE(tables.employee.FindKey({Variant(String("SGPS001"))}));
  ASSERT_EQ(Trim(tables.employee.FieldByName("PAY_GROUP")->AsString()), "OFFICE");
  ASSERT_TRUE(CopyWeeklySetup(&tables.employee, &tables.groupSetup, &tables.employeeSetup, "2003", "200301"));
  BuildEmployeeCalendar("2003", &tables.employee, false, &tables.holidays, "F", "200301", false, &tables.periods,
                        &tables.calendar, &tables.employeeSetup);
  const CalendarTables::Days days = tables.CalendarOf("SGPS001");
  ASSERT_EQ(days.codes.size(), 365u);
  EXPECT_EQ(days.first, "2003-01-01");
  EXPECT_EQ(days.last, "2003-12-31");
  EXPECT_EQ(std::count(days.codes.begin(), days.codes.end(), 'W'), 261);
  EXPECT_EQ(std::count(days.codes.begin(), days.codes.end(), 'H'), 26);
  EXPECT_EQ(std::count(days.codes.begin(), days.codes.end(), 'O'), 78);
  // Wednesday 1 to Sunday 12 January; Saturday 20 and Sunday 21 December (week 1), Monday 29 to
  // Wednesday 31 December.
  EXPECT_EQ(days.codes.substr(0, 12), "WWWHO" "WWWWWOO");
  EXPECT_EQ(days.codes.substr(353), "HO" "WWWWWOO" "WWW");
  EXPECT_TRUE(messages.empty());
}

TEST_F(EmployeeCalendarTest, TheWeekCarriesOnAcrossMonths) {
  const std::string folder = folders->WithTables(
      "across-months", {{"PGRP_HDR", kSetupHeader + SetupRow("OFFICE", "G", "2", "F")},
                        {"PGRP_TRX", std::string(kPeriodHeader) + kFebruary + "OFFICE,200603,2006-03-01,2006-03-15,2006-03-07\n"}});
  CalendarTables tables(folder);
  ASSERT_TRUE(tables.CopySetup("SGPS001"));
  tables.Build("SGPS001", "200602");
  // Monday 27 and Tuesday 28 February are week 1, so Wednesday 1 March goes on in week 1.
  EXPECT_EQ(tables.CalendarOf("SGPS001").codes, "CDEFG" "HIJKLMO" "ABCDEFG" "HIJKLMO" "AB" "CDEFG" "HI");
}

// January's period runs Monday 30 January to Sunday 5 February, February's from Wednesday 1 to
// Friday 3 February: the common days are written again in week 2.
TEST_F(EmployeeCalendarTest, OverlapsRepeatedRunsTheStartMonthAndPublicHolidays) {
  const std::string folder = folders->WithTables(
      "overlap", {{"PGRP_HDR", kSetupHeader + SetupRow("OFFICE", "G", "2", "F")},
                  {"PGRP_TRX", std::string(kPeriodHeader) + "OFFICE,200601,2006-01-30,2006-02-01,2006-02-05\n" +
                                   "OFFICE,200602,2006-02-01,2006-02-02,2006-02-03\n"},
                  {"PUBLIC", "FINPERIOD,DATE,DESC\n2006,2006-02-04,A holiday\n2005,2006-02-05,Another year's\n"
                             "2006,2006-12-25,No calendar row\n"}});
  CalendarTables tables(folder);
  ASSERT_TRUE(tables.CopySetup("SGPS001"));
  tables.Build("SGPS001", "200601");
  EXPECT_EQ(tables.CalendarOf("SGPS001").codes, "ABJKLFG");
  tables.Build("SGPS001", "200601");
  EXPECT_EQ(tables.CalendarOf("SGPS001").codes, "ABJKLFG");  // updated, no second row of a day
  // From February the walk starts in week 1 on February's first day; January's rows stay.
  tables.Build("SGPS001", "200602");
  EXPECT_EQ(tables.CalendarOf("SGPS001").codes, "ABCDEFG");
  tables.Build("SGPS001", "200602", false, "T");
  EXPECT_EQ(tables.CalendarOf("SGPS001").codes, "ABCDEOG");
  EXPECT_TRUE(tables.CalendarOf("SGPS002").codes.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(EmployeeCalendarTest, TheWeeklySetupIsCopiedOnceAndSetsTheDaysWorkedPerWeek) {
  const std::string folder = folders->WithTables(
      "setup", {{"PGRP_HDR", kSetupHeader + SetupRow("OFFICE", "G", "2", "F", "4.5") + SetupRow("YARD", "G", "N", "T", "6")}});
  CalendarTables tables(folder);
  ASSERT_TRUE(tables.CopySetup("SGPS001"));
  ASSERT_TRUE(tables.CopySetup("SGPS002"));
  // Weeks 3 and 4 only with ADV_SETTING "T".
  EXPECT_EQ(tables.SetupsOf("SGPS001"), std::vector<std::string>{"2006 ABCDEFGHIJKLMO.............. FF"});
  EXPECT_EQ(tables.SetupsOf("SGPS002"), std::vector<std::string>{"2006 ABCDEFGHIJKLMOPQRSTUVWXYZ12N TF"});
  ASSERT_TRUE(tables.employee.FindKey({Variant(String("SGPS001"))}));
  EXPECT_EQ(tables.employee.FieldByName("DAY_WORK_PERWEEK")->AsFloat(), 4.5);

  // Run again after the pay group changed: the employee's row is updated, not added.
  ASSERT_TRUE(tables.groupSetup.FindKey({Variant(String("OFFICE")), Variant(2006)}));
  tables.groupSetup.Edit();
  tables.groupSetup.FieldByName("MON_1")->SetAsString("Z");
  tables.groupSetup.Post();
  ASSERT_TRUE(tables.CopySetup("SGPS001"));
  EXPECT_EQ(tables.SetupsOf("SGPS001"), std::vector<std::string>{"2006 ZBCDEFGHIJKLMO.............. FF"});
  EXPECT_TRUE(messages.empty());
}

TEST_F(EmployeeCalendarTest, APayGroupWithoutWeeklySetupBuildsNothing) {
  const std::string folder = folders->WithTables(
      "no-setup", {{"PGRP_HDR", kSetupHeader + SetupRow("OFFICE", "G", "2", "F")},
                   {"PGRP_TRX", std::string(kPeriodHeader) + "YARD,200602,2006-02-01,2006-02-15,2006-02-28\n"}});
  CalendarTables tables(folder);
  EXPECT_FALSE(tables.CopySetup("SGPS002"));  // YARD
  tables.Build("SGPS002", "200601");
  EXPECT_EQ(messages, (std::vector<String>{"Weekly Setup in Misc Parameter not defined yet !",
                                           "Weekly Setup in Misc Parameter not defined yet !"}));
  EXPECT_TRUE(tables.SetupsOf("SGPS002").empty());
  EXPECT_TRUE(tables.CalendarOf("SGPS002").codes.empty());
}

TEST_F(EmployeeCalendarTest, TheProgressFormShowsTheStepsAndIsClosed) {
  const std::string folder = folders->WithTables(
      "progress", {{"PGRP_HDR", kSetupHeader + SetupRow("OFFICE", "G", "2", "F")},
                   {"PGRP_TRX", std::string(kPeriodHeader) + kFebruary}});
  CalendarTables tables(folder);
  ASSERT_TRUE(tables.CopySetup("SGPS001"));
  FormMsg = NewFormMsg();
  String firstMessage;
  bool shownAtFirstStep = false;
  // Runs in the first step's message handling.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        firstMessage = FormMsg->StaticText1->Caption();
        shownAtFirstStep = FormMsg->Visible();
      },
      Qt::QueuedConnection);
  tables.Build("SGPS001", "200601", false, "F", true);
  EXPECT_EQ(firstMessage, "Calendar Setup in progress");
  EXPECT_TRUE(shownAtFirstStep);
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Process Employee Calendar : SGPS001");
  EXPECT_FALSE(FormMsg->Visible());
  EXPECT_EQ(tables.CalendarOf("SGPS001").codes.size(), 28u);
  delete FormMsg;
  FormMsg = nullptr;
}

}  // namespace
