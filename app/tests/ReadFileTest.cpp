// The read-file form offscreen from the start-up form's second button on sample company
// folders: a pay-history file written for the test loads into the rows worked out by hand,
// loads again without doubling, leaves other years alone, stops on Esc, and reports bad input.
#include "app/readfile/FormReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollSettings.h"
#include "app/start/FormSH.h"
#include "app/tests/CommitSteps.h"
#include "app/tests/KilledChild.h"
#include "app/tests/PayHistoryLines.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/ServerCompanies.h"
#include "app/tests/StartupFormSuite.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using payhistory::Line;
using Rows = std::vector<std::string>;

// One press of "Process": the year, the file and "Clear Transaction?".
struct Press {
  std::string year;
  std::string file;
  bool clear = false;
};

// A money or float field as "-120.50"; empty when null.
std::string Amount(const TField* field) {
  if (field->IsNull()) return "";
  const Int64 cents = field->AsCurrency().Units() / 100;
  const Int64 whole = (cents < 0 ? -cents : cents);
  std::string fraction = std::to_string(whole % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return (cents < 0 ? "-" : "") + std::to_string(whole / 100) + "." + fraction;
}

// The rows of a table whose PERIOD (or YEAR) starts with `year` (every row when empty), as
// the listed fields joined by spaces, in the order of `order`.
Rows ReadRows(const std::string& folder, const char* table, const char* order, const std::vector<const char*>& fields,
              const std::string& year, bool encrypted = false) {
  TAdsConnection connection(nullptr);
  // As the program's own connection: a folder, or a server's address.
  connection.SetAdsServerTypes(TAdsServerTypes{stADS_REMOTE, stADS_LOCAL});
  connection.SetConnectPath(folder);
  connection.Connect();
  TAdsTable reader(nullptr);
  reader.SetAdsConnection(&connection);
  reader.SetTableName(table);
  reader.SetIndexFieldNames(order);
  reader.Open();
  if (encrypted) EnableTableEncryption(&reader, kPayrollTablePassword);
  TField* yearField = reader.FindField("PERIOD") ? reader.FieldByName("PERIOD") : reader.FindField("YEAR");
  Rows rows;
  for (reader.First(); !reader.Eof(); reader.Next()) {
    if (yearField && yearField->AsString().rfind(year, 0) != 0) continue;
    std::string row;
    for (const char* name : fields) {
      const TField* field = reader.FieldByName(name);
      const bool money = field->DataType() == ftCurrency || field->DataType() == ftFloat;
      row += (row.empty() ? "" : " ") + (money ? Amount(field) : std::string(field->AsString()));
    }
    rows.push_back(row);
  }
  reader.Close();
  connection.Disconnect();
  return rows;
}

Rows Headers(const std::string& folder, const std::string& year) {
  return ReadRows(folder, "P_HTRX", "EMPCODE;PERIOD;CYCLE;PAYDAY",
                  {"EMPCODE", "PERIOD", "CYCLE", "BASIC", "CPFEMPEE", "CPFEMPER", "TOTAL_ALLOWANCE", "TOTAL_DEDUCTION",
                   "TOTAL_CPF", "CPF_WAGE", "GROSS_WAGE"},
                  year, true);
}
Rows Items(const std::string& folder, const std::string& year) {
  return ReadRows(folder, "P_DTRXAW", "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE",
                  {"EMPCODE", "PERIOD", "CYCLE", "ALLW_DED_CODE", "AMOUNT"}, year, true);
}
Rows YearToDate(const std::string& folder, const std::string& year) {
  return ReadRows(folder, "YTDEMPL", "EMPCODE;PERIOD;CYCLE",
                  {"EMPCODE", "PERIOD", "CYCLE", "CPFOWWAGE", "CPFAWWAGE", "EMPLOYEECPF", "EMPLOYERCPF", "ACTUAL_AW_PAID"},
                  year);
}
Rows PayCodes(const std::string& folder, const std::string& year) {
  return ReadRows(folder, "ALLOWNCE", "ALLOW_CODE;YEAR", {"ALLOW_CODE", "YEAR", "PAYCODE", "IS_FUND", "DESC"}, year);
}

struct Tables {
  Rows headers, items, yearToDate, payCodes;
  bool operator==(const Tables&) const = default;
};
Tables AllRows(const std::string& folder, const std::string& year) {
  return {Headers(folder, year), Items(folder, year), YearToDate(folder, year), PayCodes(folder, year)};
}

// The file of the main case (year 2005): a short line, a "0" and a "0.00" month, the two
// renamed codes, CPFEE, new codes (one starting with "D", one with the fund flag "A" in column
// 49), known codes and an employee the company does not know.
const std::vector<std::string> kTestFile = {
    Line("SGPS001", "BASIC", "Basic pay", ' ', {"3000.00", "3000.00"}),
    Line("SGPS001", "CPFEE", "Employee CPF", ' ', {"120.50", "600.00"}),
    Line("SGPS001", "CPFER", "Employer CPF", ' ', {"510.00", "510.00"}),
    Line("SGPS001", "MBMF", "Mosque fund", ' ', {"2.50", "2.50"}),
    Line("SGPS001", "TRANSP", "Transport", 'O', {"0", "0.00"}),
    Line("SGPS001", "DS99", "Self-help fund", ' ', {"1.00", "1.00"}),
    Line("SGPS001", "DLOAN", "Dental loan", ' ', {"50.00", "50.00"}),
    Line("SGPS001", "XMAS", "Year-end gift", 'A', {"400.00"}),
    Line("SGPS001", "MEAL", "Meals", 'O', {"80.00"}),
    Line("SGPS099", "BASIC", "Basic pay", ' ', {"1000.00"}),
    Line("SGPS099", "TRANSP", "Transport", 'O', {"100.00"}),
};

// Worked by hand from kTestFile. SGPS001 (CLASS1), January: allowances XMAS 400 + MEAL 80,
// deductions MOSQ -2.50, NSP -1.00, DLOAN -50.00; ordinary wages MEAL 80 + BASIC 3000, additional
// XMAS 400; total CPF 510 + 120.50. February: TRANSP 0.00 counts as a deduction of nothing and
// as ordinary wages. SGPS099 has no fund levy and no CPF: its CPF wage is 0.
const Tables kTestFileRows = {
    {"SGPS001 200501 E 3000.00 -120.50 510.00 480.00 -53.50 630.50 3480.00 0.00",
     "SGPS001 200502 E 3000.00 -600.00 510.00 0.00 -53.50 1110.00 3000.00 0.00",
     "SGPS099 200501 E 1000.00 0.00 0.00 100.00 0.00 0.00 0.00 0.00"},
    {"SGPS001 200501 E DLOAN -50.00", "SGPS001 200501 E MEAL 80.00", "SGPS001 200501 E MOSQ -2.50",
     "SGPS001 200501 E NSP -1.00", "SGPS001 200501 E XMAS 400.00", "SGPS001 200502 E DLOAN -50.00",
     "SGPS001 200502 E MOSQ -2.50", "SGPS001 200502 E NSP -1.00", "SGPS001 200502 E TRANSP 0.00",
     "SGPS099 200501 E TRANSP 100.00"},
    {"SGPS001 200501 E 3080.00 400.00 -120.50 510.00 400.00", "SGPS001 200502 E 3000.00 0.00 -600.00 510.00 0.00",
     "SGPS099 200501 E   0.00 0.00 0.00"},
    // The sample's own rows of 2005, and the new codes under the form's year; the description
    // is columns 28-57 as they stand, so XMAS's takes in its fund flag.
    {"CDAC 2005 D N Community fund", "DLOAN 2005 D N Dental loan", "LOAN 2005 D N Staff loan repayment",
     "MEAL 2005 A O Meal allowance", "MOSQ 2005 M N Mosque fund", "NSP 2005 N N Self-help fund",
     "TRANSP 2005 A O Transport allowance", "XMAS 2005 X A Year-end gift        A"},
};

class ReadFileTest : public StartupFormSuite {
 protected:
  // A fresh copy of the sample company.
  std::string Company(const std::string& name) { return folders->WithTables(name, {}); }

  static std::string WriteFile(const std::string& folder, const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << payhistory::FileText(lines);
    return path;
  }

  // Button2 on the folder; the read-file form gets the presses in turn, then is closed.
  // Message boxes are answered (Yes to stopping) and kept; `onMessage` sees each.
  std::vector<String> Process(const std::string& folder, const std::vector<Press>& presses,
                              const std::function<void(const String&)>& onMessage = nullptr) {
    std::vector<String> messages;
    bool formShown = false;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        if (r.Text == "Terminate processing ?") r.Result = mrYes;
        if (onMessage) onMessage(r.Text);
      }
      if (r.Kind == mkForm && r.Subject == FormReadFile) {
        formShown = true;
        EXPECT_EQ(FormReadFile->Caption(), "FormReadFile");
        for (const Press& press : presses) {
          FormReadFile->Edit2->SetText(press.year);
          FormReadFile->Edit1->SetText(press.file);
          FormReadFile->CheckBox1->SetChecked(press.clear);
          TestKit::Click(FormReadFile->Button1);
          TestKit::ProcessMessages();
        }
        FormReadFile->SetModalResult(mrOk);
      }
    });
    PressOnFolder(folder, form->Button2);
    EXPECT_TRUE(formShown);
    EXPECT_EQ(FormReadFile, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);
    return messages;
  }

};

TEST_F(ReadFileTest, TheFormShowsItsDefaults) {
  bool seen = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm || r.Subject != FormReadFile) return;
    seen = true;
    EXPECT_EQ(FormReadFile->Edit2->Text(), "2006");
    EXPECT_EQ(FormReadFile->Edit1->Text(), "D:\\data\\YTD2005.TXT");
    EXPECT_FALSE(FormReadFile->CheckBox1->Checked());
    EXPECT_EQ(FormReadFile->Button1->Caption(), "Process");
    FormReadFile->SetModalResult(mrCancel);
  });
  form->Edit1->SetText(Company("defaults"));
  TestKit::Click(form->Button2);
  TestKit::ProcessMessages();
  EXPECT_TRUE(seen);
  EXPECT_EQ(FormReadFile, nullptr);
  EXPECT_EQ(DataModule1, nullptr);
}

// The load on a company in a folder and on the same company moved to a database server, whose
// address the start-up form is given: the same rows.
class ReadFileOnBoth : public OnBothStorages<ReadFileTest> {};

INSTANTIATE_TEST_SUITE_P(Backends, ReadFileOnBoth, ::testing::Values(CompanyStorage::Folder, CompanyStorage::Server),
                         StorageName);

TEST_P(ReadFileOnBoth, AFileLoadsIntoTheRowsWorkedOutByHand) {
  const std::string folder = Company("main");
  const Tables before2006 = AllRows(folder, "2006");
  const std::string file = WriteFile(companies.Files(folder), "test.txt", kTestFile);

  EXPECT_EQ(Process(folder, {{"2005", file}}), std::vector<String>{"Records : 11"});

  const Tables loaded = AllRows(folder, "2005");
  EXPECT_EQ(loaded.headers, kTestFileRows.headers);
  EXPECT_EQ(loaded.items, kTestFileRows.items);
  EXPECT_EQ(loaded.yearToDate, kTestFileRows.yearToDate);
  EXPECT_EQ(loaded.payCodes, kTestFileRows.payCodes);
  EXPECT_EQ(ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME", "FUND_LEVY"}, "", true).back(), "SGPS099  ");
  EXPECT_EQ(AllRows(folder, "2006"), before2006);
}

// Loading again sets the same rows (items are found by employee, period, cycle and code),
// also from the same form, where the last totals pass left its link in place.
TEST_F(ReadFileTest, LoadingTheSameFileTwiceGivesTheRowsOfOneLoad) {
  const std::string folder = Company("twice");
  const std::string file = WriteFile(folder, "test.txt", kTestFile);
  EXPECT_EQ(Process(folder, {{"2005", file}, {"2005", file}}), (std::vector<String>{"Records : 11", "Records : 11"}));
  EXPECT_EQ(Process(folder, {{"2005", file}}), std::vector<String>{"Records : 11"});
  EXPECT_EQ(AllRows(folder, "2005"), kTestFileRows);
}

// A load reads what the tables hold of an employee once, at the employee's first line, and
// appends a row known absent without a search: lines of employees taking turns, one of them
// meeting an earlier line's row, and the same file again from the same form and from a fresh
// one, give the rows of a single load.
TEST_F(ReadFileTest, EmployeesTakingTurnsLoadedAgainGiveTheRowsOfOneLoad) {
  const std::vector<std::string> lines = {
      Line("SGPS001", "BASIC", "Basic pay", ' ', {"3000.00", "3100.00"}),
      Line("SGPS099", "BASIC", "Basic pay", ' ', {"1000.00"}),
      Line("SGPS001", "MEAL", "Meals", 'O', {"80.00", "", "90.00"}),
      Line("SGPS099", "TRANSP", "Transport", 'O', {"100.00"}),
      Line("SGPS001", "CPFER", "Employer CPF", ' ', {"510.00"}),
      Line("SGPS001", "MEAL", "Meals", 'O', {"20.00"}),
  };
  const std::string once = Company("turns-once"), again = Company("turns-again");
  EXPECT_EQ(Process(once, {{"2005", WriteFile(once, "turns.txt", lines)}}), std::vector<String>{"Records : 6"});
  const std::string file = WriteFile(again, "turns.txt", lines);
  EXPECT_EQ(Process(again, {{"2005", file}, {"2005", file}}), (std::vector<String>{"Records : 6", "Records : 6"}));
  EXPECT_EQ(Process(again, {{"2005", file}}), std::vector<String>{"Records : 6"});

  const Tables loaded = AllRows(once, "2005");
  EXPECT_EQ(AllRows(again, "2005"), loaded);
  // The two MEAL lines of January meet in one row: 80.00 + 20.00.
  EXPECT_EQ(loaded.items, (Rows{"SGPS001 200501 E MEAL 100.00", "SGPS001 200503 E MEAL 90.00",
                                "SGPS099 200501 E TRANSP 100.00"}));
  EXPECT_EQ(loaded.headers.size(), 3u);
}

TEST_F(ReadFileTest, NegativeAmountsOfNegatedCodesTurnPositive) {
  const std::string folder = Company("negative");
  const std::string file = WriteFile(folder, "negative.txt",
                                     {Line("SGPS001", "BASIC", "Basic pay", ' ', {"3000.00"}),
                                      Line("SGPS001", "CPFEE", "Employee CPF", ' ', {"-120.50"}),
                                      Line("SGPS001", "LOAN", "Staff loan", ' ', {"-120.50"})});
  EXPECT_EQ(Process(folder, {{"2005", file}}), std::vector<String>{"Records : 3"});
  EXPECT_EQ(Headers(folder, "2005"), Rows{"SGPS001 200501 E 3000.00 120.50 0.00 120.50 0.00 120.50 3000.00 0.00"});
  EXPECT_EQ(Items(folder, "2005"), Rows{"SGPS001 200501 E LOAN 120.50"});
}

// The sample's own file of 2005, then the test file with "Clear Transaction?": the year's rows
// are those of the test file alone, and the 2006 rows and totals are as they were.
TEST_F(ReadFileTest, TheSampleFileAndClearingTouchOnlyTheLoadedYear) {
  const std::string folder = Company("years");
  const Tables before2006 = AllRows(folder, "2006");
  const std::string sampleFile = folder + "/YTD2005.TXT";
  EXPECT_EQ(Process(folder, {{"2005", sampleFile}}), std::vector<String>{"Records : 11"});
  const Tables sample2005 = AllRows(folder, "2005");
  EXPECT_EQ(sample2005.headers.size(), 24u);  // two employees, twelve months
  EXPECT_EQ(sample2005.headers.front(), "SGPS001 200501 E 4000.00 -800.00 520.00 200.00 -2.00 1320.00 4200.00 0.00");
  EXPECT_EQ(sample2005.headers.back(), "SGPS002 200512 E 2000.00 -420.00 273.00 400.00 -50.00 693.00 2400.00 0.00");
  EXPECT_EQ(sample2005.yearToDate.back(), "SGPS002 200512 E 2100.00 300.00 -420.00 273.00 300.00");
  EXPECT_EQ(AllRows(folder, "2006"), before2006);

  const std::string file = WriteFile(folder, "test.txt", kTestFile);
  EXPECT_EQ(Process(folder, {{"2005", file, true}}), std::vector<String>{"Records : 11"});
  const Tables cleared = AllRows(folder, "2005");
  EXPECT_EQ(cleared.headers, kTestFileRows.headers);
  EXPECT_EQ(cleared.items, kTestFileRows.items);
  EXPECT_EQ(cleared.yearToDate, kTestFileRows.yearToDate);
  EXPECT_EQ(AllRows(folder, "2006"), before2006);
}

// Presses Esc on the progress form after the n-th post of a pay header.
struct EscAfterHeaderPosts : TObject {
  int left;
  explicit EscAfterHeaderPosts(int posts) : left(posts) {}
  void Posted(TDataSet*) {
    if (--left == 0) PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  }
};

// Esc answered Yes stops before the next line; the lines loaded so far are totalled, and the
// line skipped before is still listed once, after the load.
TEST_F(ReadFileTest, EscAnsweredYesStopsAfterTheCurrentLine) {
  const std::string folder = Company("esc");
  const std::string file = WriteFile(folder, "esc.txt",
                                     {Line("SGPS001", "BASIC", "Basic pay", ' ', {"3000.00"}),
                                      Line("SGPS001", "TRANSP", "Transport", 'O', {"12x"}),
                                      Line("SGPS001", "CPFER", "Employer CPF", ' ', {"510.00"}),
                                      Line("SGPS001", "MEAL", "Meals", 'O', {"80.00"})});
  EscAfterHeaderPosts esc(2);
  std::vector<String> messages;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      messages.push_back(r.Text);
      if (r.Text == "Terminate processing ?") r.Result = mrYes;
    }
    if (r.Kind == mkForm && r.Subject == FormReadFile) {
      FormReadFile->Edit2->SetText("2005");
      FormReadFile->Edit1->SetText(file);
      FormReadFile->AdsTableHTRX->AfterPost = TDataSetNotifyEvent(&esc, &EscAfterHeaderPosts::Posted);
      TestKit::Click(FormReadFile->Button1);
      TestKit::ProcessMessages();
      FormReadFile->SetModalResult(mrOk);
    }
  });
  PressOnFolder(folder, form->Button2);
  EXPECT_EQ(messages, (std::vector<String>{"Terminate processing ?",
                                           "ERROR\nLine 2, employee SGPS001, month 200501: '12x' is not an amount; the "
                                           "line is skipped",
                                           "Records : 3"}));
  EXPECT_EQ(Headers(folder, "2005"), Rows{"SGPS001 200501 E 3000.00 0.00 510.00 0.00 0.00 510.00 3000.00 0.00"});
  EXPECT_TRUE(Items(folder, "2005").empty());
  EXPECT_EQ(YearToDate(folder, "2005"), Rows{"SGPS001 200501 E 3000.00 0.00 0.00 510.00 0.00"});
}

// Lines that cannot be loaded are skipped whole and listed in one box after the load, by line,
// employee and month: a code without employee, an employee without code, a bad amount in a
// later month of a line. Blank and tab lines are passed over silently. Two lines meeting under
// one code within a load add up (MBMF is MOSQ); a second load sets the same rows again.
TEST_F(ReadFileTest, LinesThatCannotLoadAreSkippedAndListedOnceAndLinesThatMeetAddUp) {
  const std::string folder = Company("odd-lines");
  const Rows employeesBefore = ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO"}, "", true);
  const Rows payCodesBefore = ReadRows(folder, "ALLOWNCE", "ALLOW_CODE;YEAR", {"ALLOW_CODE", "YEAR"}, "");
  const std::string file = WriteFile(folder, "odd.txt",
                                     {Line("", "TRANSP", "Transport", 'O', {"10.00"}),
                                      "SGPS001",
                                      Line("SGPS001", "BASIC", "Basic pay", ' ', {"3000.00"}),
                                      Line("SGPS001", "MBMF", "Mosque fund", ' ', {"2.50", "2.50"}),
                                      Line("SGPS001", "TRANSP", "Transport", 'O', {"100.00"}),
                                      "",
                                      "\t",
                                      Line("SGPS001", "MOSQ", "Mosque fund", ' ', {"2.50", "2.50"}),
                                      Line("SGPS002", "BASIC", "Basic pay", ' ', {"2000.00", "abc"}),
                                      Line("SGPS001", "TRANSPORT", "Transport", 'O', {"10.00"}),
                                      std::string("\x00\x01\x02\x03\x1b\x10\x11 \x04", 9)});
  const String box =
      "ERROR\n"
      "Line 1: pay code TRANSP without an employee number; the line is skipped\n"
      "Line 2, employee SGPS001: no pay code; the line is skipped\n"
      "Line 9, employee SGPS002, month 200502: 'abc' is not an amount; the line is skipped\n"
      "Line 10, employee SGPS001: pay code TRANSPORT is longer than 8 characters; the line is skipped\n"
      "Line 11: bytes that are not text; the line is skipped";
  EXPECT_EQ(Process(folder, {{"2005", file}, {"2005", file}}),
            (std::vector<String>{box, "Records : 11", box, "Records : 11"}));

  // SGPS001 (CLASS1): allowances TRANSP 100, deductions MOSQ 2.50 + 2.50; ordinary wages
  // BASIC 3000 + TRANSP 100. SGPS002's line wrote nothing.
  const Tables loaded = AllRows(folder, "2005");
  EXPECT_EQ(loaded.headers, Rows{"SGPS001 200501 E 3000.00 0.00 0.00 100.00 -5.00 0.00 3100.00 0.00"});
  EXPECT_EQ(loaded.items, (Rows{"SGPS001 200501 E MOSQ -5.00", "SGPS001 200501 E TRANSP 100.00",
                                "SGPS001 200502 E MOSQ -5.00"}));
  EXPECT_EQ(loaded.yearToDate, Rows{"SGPS001 200501 E 3100.00 0.00 0.00 0.00 0.00"});
  EXPECT_EQ(ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO"}, "", true), employeesBefore);
  // MBMF registers MOSQ under the year; no empty code, and no code cut to ALLOWNCE's width.
  Rows payCodes = payCodesBefore;
  payCodes.push_back("MOSQ 2005");
  std::sort(payCodes.begin(), payCodes.end());
  EXPECT_EQ(ReadRows(folder, "ALLOWNCE", "ALLOW_CODE;YEAR", {"ALLOW_CODE", "YEAR"}, ""), payCodes);
}

// SGPS001's amounts of January 2005, 5.0E14 each, fit a money field one by one but not added up:
// the transport and meals make allowances of 1,000,000,000,000,000.00, two new deductions (codes
// starting with "D") -1,000,000,000,000,000.00, two basic pay lines meet in the header's BASIC.
// The load is taken back whole, and the box names the employee, the month, the total, its amount
// and the bound of a money field it passes. Two lines of one item meeting in its row skip the
// second line, which the box lists, as any line its row refuses.
TEST_F(ReadFileTest, AmountsBeyondWhatMoneyHoldsAreNamed) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    std::vector<String> messages;
    bool takenBack;
  };
  const String beyond = "1,000,000,000,000,000.00, beyond the largest amount 922,337,203,685,477.5807";
  const Case cases[] = {
      {"allowances", "TRANSP", "MEAL",
       {"Employee SGPS001, month 200501: TOTAL_ALLOWANCE would be " + beyond + " ! Nothing of the file is loaded."},
       true},
      {"deductions", "DLOAN", "DFINE",
       {"Employee SGPS001, month 200501: TOTAL_DEDUCTION would be -1,000,000,000,000,000.00, beyond the smallest "
        "amount -922,337,203,685,477.5808 ! Nothing of the file is loaded."},
       true},
      {"basic pay lines", "BASIC", "BASIC",
       {"Line 3, employee SGPS001, month 200501: the lines of BASIC come to " + beyond +
        " ! Nothing of the file is loaded."},
       true},
      {"item lines", "TRANSP", "TRANSP",
       {"ERROR\nLine 3, employee SGPS001, month 200501: the lines of TRANSP come to " + beyond, "Records : 3"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Company(std::string("overflow-") + c.name);
    const Tables before = AllRows(folder, "");
    const std::string file = WriteFile(folder, "overflow.txt",
                                       {Line("SGPS001", "CPFEE", "Employee CPF", ' ', {"120.50"}),
                                        Line("SGPS001", c.first, "First", 'O', {"5.0E14"}),
                                        Line("SGPS001", c.second, "Second", 'O', {"5.0E14"})});
    EXPECT_EQ(Process(folder, {{"2005", file}}), c.messages);
    if (c.takenBack) {
      EXPECT_EQ(AllRows(folder, ""), before);
    } else {
      EXPECT_EQ(Items(folder, "2005"), Rows{"SGPS001 200501 E TRANSP 500000000000000.00"});
    }
  }
}

TEST_F(ReadFileTest, AFileThatCannotBeReadChangesNothing) {
  const std::string folder = Company("bad");
  const Tables before = AllRows(folder, "");
  std::vector<String> messages = Process(folder, {{"2005", folder + "/no-such-file.txt"}});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Cannot read \"" + folder + "/no-such-file.txt\": File not found.");
  EXPECT_EQ(AllRows(folder, ""), before);
}

// A period that is no year, or a file that cannot be opened, is refused before "Clear
// Transaction?" empties anything; a drive letter's message names the drive and the drive map,
// and a mapped drive reads the file there.
TEST_F(ReadFileTest, ABadPeriodOrFileIsRefusedBeforeAnythingIsClearedAndNamesTheDriveMap) {
  const std::string folder = Company("refused");
  const std::string sampleFile = folder + "/YTD2005.TXT";
  EXPECT_EQ(Process(folder, {{"2005", sampleFile}}), std::vector<String>{"Records : 11"});
  const Tables loaded = AllRows(folder, "");

  const std::string config = folder + "/config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::string driveMap = config + "/kovar/drives.ini";
  const std::vector<std::pair<Press, String>> refusals = {
      {{"abc", sampleFile, true}, "The Payroll Period \"abc\" is not a year of four digits."},
      {{"20x5", sampleFile, true}, "The Payroll Period \"20x5\" is not a year of four digits."},
      {{"2005", folder + "/missing.txt", true}, "Cannot read \"" + folder + "/missing.txt\": File not found."},
      {{"2005", "Q:\\data\\YTD2005.TXT", true},
       "Cannot read \"Q:\\data\\YTD2005.TXT\": Invalid filename. The file looked for is \"" + config +
           "/kovar/drive_q/data/YTD2005.TXT\". Drive Q is not mapped: add key Q to section [Drives] of \"" + driveMap +
           "\"."},
      // The file looked for is named in our text, not in the file system's UTF-8 bytes.
      {{"2005", "Q:\\data\\\xE4\xF6??.TXT", true},
       "Cannot read \"Q:\\data\\\xE4\xF6??.TXT\": Invalid filename. The file looked for is \"" + config +
           "/kovar/drive_q/data/\xE4\xF6??.TXT\". Drive Q is not mapped: add key Q to section [Drives] of \"" +
           driveMap + "\"."},
  };
  for (const auto& [press, message] : refusals) {
    SCOPED_TRACE(press.year + " " + press.file);
    EXPECT_EQ(Process(folder, {press}), std::vector<String>{message});
    EXPECT_EQ(AllRows(folder, ""), loaded);
  }

  std::ofstream(driveMap) << "[Drives]\nQ=" << folder << "\n";
  EXPECT_EQ(Process(folder, {{"2005", "Q:\\YTD2005.TXT", true}}), std::vector<String>{"Records : 11"});
  EXPECT_EQ(AllRows(folder, ""), loaded);
  unsetenv("XDG_CONFIG_HOME");
}

// The child of the test below: the test file into 2005 with "Clear Transaction?", killed at
// its third pay header.
TEST_F(ReadFileTest, LoadsInAChildUntilItIsKilled) {
  const char* folder = killedchild::ChildFolder();
  if (!folder) GTEST_SKIP() << "run by AKilledLoadLeavesTheTablesAsTheyWere only";
  killedchild::PartWayAfterPosts partWay(3);
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm || r.Subject != FormReadFile) return;
    FormReadFile->Edit2->SetText("2005");
    FormReadFile->Edit1->SetText(std::string(folder) + "/killed.txt");
    FormReadFile->CheckBox1->SetChecked(true);
    FormReadFile->AdsTableHTRX->AfterPost = TDataSetNotifyEvent(&partWay, &killedchild::PartWayAfterPosts::Posted);
    TestKit::Click(FormReadFile->Button1);
    FormReadFile->SetModalResult(mrOk);
  });
  PressOnFolder(folder, form->Button2);
  ADD_FAILURE() << "the load ended before its third pay header";
}

// A program killed while it loads (after clearing the year and writing part of the file) leaves
// every table as it was before the load; the next load goes through.
TEST_F(ReadFileTest, AKilledLoadLeavesTheTablesAsTheyWere) {
  const std::string folder = Company("killed");
  EXPECT_EQ(Process(folder, {{"2005", folder + "/YTD2005.TXT"}}), std::vector<String>{"Records : 11"});
  WriteFile(folder, "killed.txt", kTestFile);
  const Tables before = AllRows(folder, "");
  const Rows employeesBefore = ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO"}, "", true);
  ASSERT_FALSE(before.headers.empty());

  ASSERT_TRUE(killedchild::RunUntilPartWayThenKill("ReadFileTest.LoadsInAChildUntilItIsKilled", folder));
  EXPECT_EQ(AllRows(folder, ""), before);
  EXPECT_EQ(ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO"}, "", true), employeesBefore);

  EXPECT_EQ(Process(folder, {{"2005", folder + "/killed.txt", true}}), std::vector<String>{"Records : 11"});
  EXPECT_EQ(AllRows(folder, "2005").headers, kTestFileRows.headers);
}

// Another clerk's load, in a child held part way with its transaction open: a new employee
// (SGPS500) written, then its first pay header. Run by the import's test of a table another
// user holds (ImportUtilityTest.AnImportIntoATableAnotherUserHoldsIsRefusedWhole).
TEST_F(ReadFileTest, HoldsItsTablesInAChildUntilItIsKilled) {
  const char* folder = killedchild::ChildFolder();
  if (!folder) GTEST_SKIP() << "run by ImportUtilityTest.AnImportIntoATableAnotherUserHoldsIsRefusedWhole only";
  killedchild::PartWayAfterPosts partWay(1);
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm || r.Subject != FormReadFile) return;
    FormReadFile->Edit2->SetText("2005");
    FormReadFile->Edit1->SetText(std::string(folder) + "/history.txt");
    FormReadFile->AdsTableHTRX->AfterPost = TDataSetNotifyEvent(&partWay, &killedchild::PartWayAfterPosts::Posted);
    TestKit::Click(FormReadFile->Button1);
    FormReadFile->SetModalResult(mrOk);
  });
  PressOnFolder(folder, form->Button2);
  ADD_FAILURE() << "the load ended before its first pay header";
}

// The child of the test below: the test file into 2005 with "Clear Transaction?", killed at the
// commit step its parent names.
TEST_F(ReadFileTest, LoadsInAChildUntilItsCommitIsKilled) {
  const char* folder = killedchild::ChildFolder();
  if (!folder || !commitsteps::StopAtTheNamedStep()) GTEST_SKIP() << "run by AKilledCommitLeavesTheLoadWholeOrAbsent only";
  Process(folder, {{"2005", std::string(folder) + "/killed.txt", true}});
}

// A load killed at any step of its commit leaves every table as before the load, or every one as
// after it: never pay headers without their items, or items of employees the company lacks.
TEST_F(ReadFileTest, AKilledCommitLeavesTheLoadWholeOrAbsent) {
  const std::string folder = Company("killedcommit");
  ASSERT_EQ(Process(folder, {{"2005", folder + "/YTD2005.TXT"}}), std::vector<String>{"Records : 11"});
  WriteFile(folder, "killed.txt", kTestFile);
  const Tables before = AllRows(folder, "");
  const std::string done = Company("committed");
  ASSERT_EQ(Process(done, {{"2005", done + "/YTD2005.TXT"}}), std::vector<String>{"Records : 11"});
  ASSERT_EQ(Process(done, {{"2005", WriteFile(done, "killed.txt", kTestFile), true}}), std::vector<String>{"Records : 11"});
  const Tables after = AllRows(done, "");

  commitsteps::ExpectEveryKilledCommitWholeOrAbsent<Tables>(
      "ReadFileTest.LoadsInAChildUntilItsCommitIsKilled", folder, before, after, [&] { return AllRows(folder, ""); });
}

// A disk that fills at any step of the load's commit leaves the tables as before the load (as
// after it when nothing was left to write), and the message names the cause and the file.
TEST_F(ReadFileTest, ADiskThatFillsDuringTheCommitLeavesTheLoadWholeOrAbsent) {
  const std::string original = Company("fullcommit");
  ASSERT_EQ(Process(original, {{"2005", original + "/YTD2005.TXT"}}), std::vector<String>{"Records : 11"});
  WriteFile(original, "full.txt", kTestFile);
  const Tables before = AllRows(original, "");
  const std::string done = Company("fullcommitted");
  ASSERT_EQ(Process(done, {{"2005", done + "/YTD2005.TXT"}}), std::vector<String>{"Records : 11"});
  ASSERT_EQ(Process(done, {{"2005", WriteFile(done, "full.txt", kTestFile), true}}), std::vector<String>{"Records : 11"});
  const Tables after = AllRows(done, "");

  commitsteps::ExpectEveryFilledDiskWholeOrAbsent<Tables>(
      original, {"Records : 11"}, before, after,
      [&](const std::string& folder) { return Process(folder, {{"2005", folder + "/full.txt", true}}); },
      [&](const std::string& folder) { return AllRows(folder, ""); });
}

}  // namespace
