// The import utility's import of an EMPLOYEE workbook of N rows in "Append Mode", through the
// sample company's mapping rows (twelve columns, one with a code description), against the
// plainest way to the same work: the same cells read through the spreadsheet component's range
// item and the same rows appended through the engine, per employee its EMPLOYEE, EMP_BNK,
// EMPLOYMT and EMPMISC rows, its weekly pattern (EMP_OTH) and its 365 calendar days (EMP_CLD),
// which are most of the rows written. The year is the run's as the import reads it: the data
// module's record, which the session defaults set to 2003 whatever year the button passed.
// Each runs on its own fresh copy of the sample company; both results are checked (row counts,
// and the calendar's work codes tallied alike) before the times are reported. Ratios are taken
// on the thread's processor time; each reports its peak memory.
#include <benchmark/benchmark.h>

// Before the window layer's headers, whose application object would hide the server's class.
#include "office/Excel.h"
#include "office/ExcelItems.h"
#include "office/ExcelRange.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/base/DataModule1.h"
#include "app/base/PayrollPasswords.h"
#include "app/benchmarks/SampleCopies.h"
#include "app/import/FormImport.h"
#include "app/start/StartupSetUp.h"
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBComboBox.h"
#include "controls/foundation/FileNameEdit.h"
#include "platform/engine/Ace.h"
#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/TestKit.h"
#include "tools/samplegen/SampleWorkbooks.h"

namespace importbench {

namespace fs = std::filesystem;

constexpr int kColumns = 12;
constexpr int kSampleEmployees = 9;
constexpr int kCalendarDays = 365;
// 1 January 2003, a Wednesday, as a Julian day number.
constexpr SIGNED32 kFirstDayOf2003 = 2452641;
// The sample's OFFICE pay group of 2003: two weeks, Monday to Sunday, alternating; each Sunday
// ends a week, and the first starts on the first day walked.
const char* const kOfficeWeeks[2] = {"WWWWWHO", "WWWWWOO"};
const char* const kWeekdayFields[7] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

std::string Number(const char* prefix, int n) { return std::string(prefix).append(std::to_string(100000 + n)); }

// One workbook row as the sample's EMPLOYEE mapping reads it (columns A to L).
std::string CsvRow(int e) {
  return Number("'IM", e) + ",Employee " + std::to_string(e) + "," + Number("S", e) + ",2006-01-09,OFFICE,FIN,CLK," +
         "Payroll clerk,NBK,'001," + Number("'11", e) + ",\n";
}

// The sample company's copies, and the workbook of each size written once by the sample
// generator's writer.
class Folders : public SampleCopies {
 public:
  Folders() : SampleCopies("/tmp/import-bench-XXXXXX") {}
  const std::string& Workbook(int rows) {
    std::string& path = books_[rows];
    if (!path.empty()) return path;
    const fs::path source = Root() + "/book-" + std::to_string(rows);
    fs::create_directories(source / "workbooks");
    std::ofstream out(source / "workbooks" / "IMPORT.csv", std::ios::binary);
    out << "EMP_NO,NAME,NEW_IC,HIRED,PAY GROUP,DEPARTMENT,OCCUPATION,OCCUPATION NAME,BANK,BRANCH,ACCOUNT,BANK NAME\n";
    for (int e = 0; e < rows; ++e) out << CsvRow(e);
    out.close();
    WriteSampleWorkbooks(source, source);
    path = (source / "IMPORT.xlsx").string();
    return path;
  }

 private:
  std::map<int, std::string> books_;
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

const char* const kTablesWritten[] = {"EMPLOYEE", "EMP_BNK", "EMPLOYMT", "EMPMISC", "EMP_OTH", "EMP_CLD"};
bool Encrypted(const std::string& table) { return table == "EMPLOYEE" || table == "EMP_BNK" || table == "EMPMISC"; }
// The rows an employee adds to a table.
int RowsPerEmployee(const std::string& table) { return table == "EMP_CLD" ? kCalendarDays : 1; }

// The table's rows; for EMP_CLD also each work code's days among the imported employees ("IM...").
long long RowCount(ADSHANDLE connection, const char* name, std::map<char, long long>* codes = nullptr) {
  ADSHANDLE table = 0;
  if (AdsOpenTable(connection, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &table) != AE_SUCCESS) return -1;
  if (Encrypted(name)) AdsEnableEncryption(table, kPayrollTablePassword);
  long long rows = 0;
  AdsGotoTop(table);
  for (UNSIGNED16 eof = 0; AdsAtEOF(table, &eof) == AE_SUCCESS && !eof; AdsSkip(table, 1)) {
    ++rows;
    if (!codes) continue;
    char employee[16] = {}, code[4] = {};
    UNSIGNED32 employeeLength = sizeof employee, codeLength = sizeof code;
    AdsGetField(table, "EMP_NO", reinterpret_cast<UNSIGNED8*>(employee), &employeeLength, 0);
    AdsGetField(table, "WORKCODE", reinterpret_cast<UNSIGNED8*>(code), &codeLength, 0);
    if (std::string(employee, 2) == "IM") ++(*codes)[code[0]];
  }
  AdsCloseTable(table);
  return rows;
}

// The rows added to each table written, as many as `rows` employees add; the imported
// employees' work codes tallied into codes.
bool RowsAdded(const std::string& folder, const std::map<std::string, long long>& before, int rows,
               std::map<char, long long>& codes) {
  ADSHANDLE connection = 0;
  AdsConnect(folder.c_str(), &connection);
  bool right = true;
  for (const auto& [name, count] : before)
    right = right && RowCount(connection, name.c_str(), name == "EMP_CLD" ? &codes : nullptr) ==
                         count + static_cast<long long>(rows) * RowsPerEmployee(name);
  AdsDisconnect(connection);
  return right;
}

std::map<std::string, long long> SampleCounts(const std::string& folder) {
  ADSHANDLE connection = 0;
  AdsConnect(folder.c_str(), &connection);
  std::map<std::string, long long> counts;
  for (const char* name : kTablesWritten) counts[name] = RowCount(connection, name);
  AdsDisconnect(connection);
  return counts;
}

// IMPORT as the form runs it, on the run the start-up form's first button sets up.
double ImportThroughTheForm(const std::string& folder, const std::string& book, String* count) {
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage && r.Text.rfind("Total Record Count", 0) == 0) *count = r.Text;
  });
  double cpu = 0;
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, kImportSetUp, [&] {
    std::unique_ptr<TFormIMPORT> form(NewFormIMPORT());
    FormIMPORT = form.get();
    form->TargetFile->SetText("EMPLOYEE");
    form->wwDBComboBox1->SetItemIndex(0);
    form->FilenameEdit1->SetText(book);
    const double start = ThreadCpuSeconds();
    form->BitBtn1Click(form->BitBtn1);
    cpu = ThreadCpuSeconds() - start;
  });
  TestKit::ProcessMessages();
  return cpu;
}

// The same cells read through a range item, and the same rows appended through the engine.
double ImportPlainly(const std::string& folder, const std::string& book, int rows) {
  const double start = ThreadCpuSeconds();
  TOpExcel excel(nullptr);
  excel.Workbooks()->Add()->Worksheets()->Add();
  excel.SetConnected(true);
  TOpExcelWorkbook* workbook = excel.Workbooks()->GetItem(0);
  workbook->SetFilename(book);
  TOpExcelRange* range = workbook->Worksheets()->GetItem(0)->Ranges()->Add();
  ADSHANDLE connection = 0;
  AdsConnect(folder.c_str(), &connection);
  auto open = [&](const char* name, bool encrypted) { return OpenPlainTable(connection, name, encrypted); };
  const auto set = SetPlainField;
  ADSHANDLE people = open("EMPLOYEE", true), banks = open("EMP_BNK", true), employment = open("EMPLOYMT", false),
            misc = open("EMPMISC", true), setup = open("EMP_OTH", false), calendar = open("EMP_CLD", false);
  const char* fields[kColumns] = {"EMP_NO",     "EMP_NAME",        "NEW_IC",    "HIRED_DATE",
                                  "PAY_GROUP",  "DEPARTMENT_CODE", "OCCUPATION_CODE", nullptr,
                                  "BANK_ID",    "BANK_BRANCH_CODE", "BANK_AC_NO", "REMARK1"};
  for (int row = 2; row < rows + 2; ++row) {
    std::string cells[kColumns];
    for (int c = 0; c < kColumns; ++c) {
      // Appended rather than added: the sum of two temporaries draws a false overlap warning.
      std::string address(1, static_cast<char>('A' + c));
      address += std::to_string(row);
      range->SetAddress(address);
      cells[c] = range->SimpleText();
    }
    AdsAppendRecord(people);
    for (int c = 0; c < kColumns; ++c)
      if (fields[c] && c != 3) set(people, fields[c], cells[c]);
    set(people, "DAY_WORK_PERWEEK", "5");
    AdsWriteRecord(people);
    AdsAppendRecord(banks);
    set(banks, "EMP_CODE", cells[0]);
    set(banks, "BANK_CODE", cells[0]);
    set(banks, "BANK_ID", cells[8]);
    set(banks, "BANK_BRANCH", cells[9]);
    set(banks, "BANK_AC_NO", cells[10]);
    set(banks, "PERCENT", "100");
    AdsWriteRecord(banks);
    AdsAppendRecord(setup);
    set(setup, "EMP_NO", cells[0]);
    set(setup, "YEAR", "2003");
    for (int week = 0; week < 2; ++week)
      for (int day = 0; day < 7; ++day) {
        const std::string field = std::string(kWeekdayFields[day]) + "_" + std::to_string(week + 1);
        set(setup, field.c_str(), std::string(1, kOfficeWeeks[week][day]));
      }
    set(setup, "ADV_SETTING", "F");
    set(setup, "IS_ALT_WEEK_SAME", "F");
    AdsWriteRecord(setup);
    int week = 0;
    for (int day = 0; day < kCalendarDays; ++day) {
      const SIGNED32 julian = kFirstDayOf2003 + day;
      const int weekday = (julian + 1) % 7;  // Sunday 0
      AdsAppendRecord(calendar);
      set(calendar, "EMP_NO", cells[0]);
      AdsSetJulian(calendar, "DATE", julian);
      set(calendar, "WORKCODE", std::string(1, kOfficeWeeks[week][(weekday + 6) % 7]));
      AdsWriteRecord(calendar);
      if (weekday == 0) week = 1 - week;
    }
    for (ADSHANDLE companion : {employment, misc}) {
      AdsAppendRecord(companion);
      set(companion, "EMP_NO", cells[0]);
      AdsWriteRecord(companion);
    }
  }
  for (ADSHANDLE table : {people, banks, employment, misc, setup, calendar}) AdsCloseTable(table);
  AdsDisconnect(connection);
  excel.SetConnected(false);
  return ThreadCpuSeconds() - start;
}

void EmployeeImport(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  InitializeCompositeLibrary();
  const int rows = static_cast<int>(state.range(0));
  const std::string& book = TheFolders().Workbook(rows);
  for (auto _ : state) {
    const std::string imported = TheFolders().FreshCopy("imported"), plain = TheFolders().FreshCopy("plain");
    const std::map<std::string, long long> before = SampleCounts(imported);
    PeakMegabytesSinceLastCall();
    const auto wallStart = std::chrono::steady_clock::now();
    String count;
    const double importCpu = ImportThroughTheForm(imported, book, &count);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    const double importPeak = PeakMegabytesSinceLastCall();
    const double plainCpu = ImportPlainly(plain, book, rows);
    const double plainPeak = PeakMegabytesSinceLastCall();
    std::map<char, long long> importedCodes, plainCodes;
    if (before.at("EMPLOYEE") != kSampleEmployees || !RowsAdded(imported, before, rows, importedCodes) ||
        !RowsAdded(plain, before, rows, plainCodes))
      state.SkipWithError("the rows written are not the workbook's");
    if (importedCodes['W'] == 0) state.SkipWithError("the import wrote no working day");
    // The same days written with the same work codes.
    long long differing = 0;
    for (const char code : {'W', 'O', 'H'}) differing += std::llabs(importedCodes[code] - plainCodes[code]);
    if (differing != 0) state.SkipWithError("the calendars' work codes differ");
    if (count != "Total Record Count : " + std::to_string(rows)) state.SkipWithError(("shown: " + count).c_str());
    state.counters["rows"] = rows;
    state.counters["cpu_s"] = importCpu;
    state.counters["plain_cpu_s"] = plainCpu;
    state.counters["to_plain"] = importCpu / plainCpu;
    state.counters["us_per_row"] = importCpu * 1e6 / rows;
    state.counters["peak_MB"] = importPeak;
    state.counters["plain_peak_MB"] = plainPeak;
  }
}

}  // namespace importbench

BENCHMARK(importbench::EmployeeImport)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
