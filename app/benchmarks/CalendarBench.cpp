// Work calendars of a year for N employees of the pay group OFFICE (365 EMP_CLD rows each) as
// the import builds them, one employee after the other (weekly set-up copied, calendar built),
// against the plainest way to the same rows: appended through the engine in one pass. A second
// run over the same employees, which updates every row, is measured the same way. Both are
// checked by row count before the times are reported; ratios are taken on the thread's
// processor time, each with its peak memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollPasswords.h"
#include "app/import/EmployeeCalendar.h"
#include "platform/engine/Ace.h"
#include "platform/gui/Application.h"
#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/Variant.h"
#include "tools/samplegen/SampleCompany.h"

namespace calendarbench {

namespace fs = std::filesystem;

// The benchmark copies one sample company into two folders: the import's calendar code runs twice
// over the first, and a bare append loop fills the second. The same employee numbers are stored in
// the company, looked up by the import path and written again by the append loop. The row counts
// come last, because they open EMP_CLD exclusively. A failed lookup or set-up copy comes back as a
// negative time and is reported like a wrong count.
constexpr long long kDaysOf2006 = 365;

// Counting from 100000 keeps the numbers eight characters long and in order as text: 0 gives
// CL100000 and 999 gives CL100999.
std::string EmployeeNo(int e) { return std::string("CL").append(std::to_string(100000 + e)); }

// Freed heap goes back to the system first, so that it does not count towards the next span. The
// mark is read before the 5 written to clear_refs sets it back to the present size; the other way
// round the peak would be lost.
double PeakMegabytesSinceLastCall() {
  malloc_trim(0);
  const double peak = PeakResidentKilobytes() / 1024.0;
  std::ofstream("/proc/self/clear_refs") << "5";
  return peak;
}

// A fresh copy of the sample company with N employees of the pay group OFFICE added.
class Company {
 public:
  explicit Company(int employees) {
    char pattern[] = "/tmp/calendar-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    BuildSampleCompany(KOVAR_SAMPLE_SOURCE, root_ + "/sample");
    ADSHANDLE connection = 0, table = 0;
    AdsConnect((root_ + "/sample").c_str(), &connection);
    AdsOpenTable(connection, "EMPLOYEE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &table);
    AdsEnableEncryption(table, kPayrollTablePassword);
    for (int e = 0; e < employees; ++e) {
      AdsAppendRecord(table);
      const std::string number = EmployeeNo(e);
      AdsSetField(table, "EMP_NO", reinterpret_cast<const UNSIGNED8*>(number.data()), static_cast<UNSIGNED32>(number.size()));
      AdsSetField(table, "PAY_GROUP", reinterpret_cast<const UNSIGNED8*>("OFFICE"), 6);
      AdsWriteRecord(table);
    }
    AdsCloseTable(table);
    AdsDisconnect(connection);
  }
  ~Company() { fs::remove_all(root_); }
  std::string FreshCopy(const std::string& name) const {
    const std::string target = root_ + "/" + name;
    // A copy left under this name goes first, so that a run starts without the calendar rows of an
    // earlier one.
    fs::remove_all(target);
    fs::copy(root_ + "/sample", target, fs::copy_options::recursive);
    return target;
  }

 private:
  std::string root_;
};

// The calendars of every employee, as the import builds each when it stores the employee.
double BuildCalendars(const std::string& folder, int employees) {
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  connection.Connect();
  TAdsTable employee(nullptr), groupSetup(nullptr), employeeSetup(nullptr), periods(nullptr), calendar(nullptr),
      holidays(nullptr);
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
  // The clock starts once EMPLOYEE is open, so connecting and opening it are not in the time; the
  // other tables have so far been given just a name and a connection.
  const double start = ThreadCpuSeconds();
  for (int e = 0; e < employees; ++e) {
    if (!employee.FindKey({Variant(String(EmployeeNo(e)))})) return -1;
    if (!CopyWeeklySetup(&employee, &groupSetup, &employeeSetup, "2006", "200601")) return -1;
    BuildEmployeeCalendar("2006", &employee, true, &holidays, "F", "200601", false, &periods, &calendar, &employeeSetup);
  }
  const double cpu = ThreadCpuSeconds() - start;
  connection.Disconnect();
  return cpu;
}

double AppendPlainly(const std::string& folder, int employees) {
  const double start = ThreadCpuSeconds();
  ADSHANDLE connection = 0, table = 0;
  AdsConnect(folder.c_str(), &connection);
  AdsOpenTable(connection, "EMP_CLD", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &table);
  for (int e = 0; e < employees; ++e) {
    const std::string number = EmployeeNo(e);
    // Day 0 is Julian day 2453737 and day 364 is 2454101, which is 31 December 2006.
    for (int day = 0; day < kDaysOf2006; ++day) {
      AdsAppendRecord(table);
      AdsSetField(table, "EMP_NO", reinterpret_cast<const UNSIGNED8*>(number.data()), static_cast<UNSIGNED32>(number.size()));
      AdsSetJulian(table, "DATE", 2453737 + day);  // 1 January 2006 onwards
      AdsSetField(table, "WORKCODE", reinterpret_cast<const UNSIGNED8*>("W"), 1);
      AdsWriteRecord(table);
    }
  }
  AdsCloseTable(table);
  AdsDisconnect(connection);
  return ThreadCpuSeconds() - start;
}

// A table that cannot be opened counts as 0 rows, which the caller's check turns into an error.
// The count takes in the whole table, so that check also relies on the sample bringing no EMP_CLD
// rows of its own.
long long CalendarRows(const std::string& folder) {
  ADSHANDLE connection = 0, table = 0;
  AdsConnect(folder.c_str(), &connection);
  UNSIGNED32 rows = 0;
  if (AdsOpenTable(connection, "EMP_CLD", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &table) == AE_SUCCESS) {
    AdsGetRecordCount(table, ADS_IGNOREFILTERS, &rows);
    AdsCloseTable(table);
  }
  AdsDisconnect(connection);
  return rows;
}

void EmployeeCalendars(benchmark::State& state) {
  // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
  // when the application is made, so this comes first.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const int employees = static_cast<int>(state.range(0));
  const Company company(employees);
  const long long expected = kDaysOf2006 * employees;
  for (auto _ : state) {
    const std::string built = company.FreshCopy("built"), plain = company.FreshCopy("plain");
    // Called for its reset: the peak of the copying is dropped and the first build starts from a
    // new mark.
    PeakMegabytesSinceLastCall();
    const double firstCpu = BuildCalendars(built, employees);
    const double firstPeak = PeakMegabytesSinceLastCall();
    const double secondCpu = BuildCalendars(built, employees);
    const double secondPeak = PeakMegabytesSinceLastCall();
    const double plainCpu = AppendPlainly(plain, employees);
    const double plainPeak = PeakMegabytesSinceLastCall();
    state.SetIterationTime(firstCpu);
    // Counted after both builds: for 100 employees 36500 rows are expected, and a second build
    // that appended instead of updating would leave 73000.
    if (firstCpu < 0 || secondCpu < 0 || CalendarRows(built) != expected || CalendarRows(plain) != expected)
      state.SkipWithError("the calendars do not hold a row per day of the year for each employee");
    state.counters["rows"] = static_cast<double>(expected);
    state.counters["cpu_s"] = firstCpu;
    state.counters["plain_cpu_s"] = plainCpu;
    state.counters["to_plain"] = firstCpu / plainCpu;
    state.counters["update_cpu_s"] = secondCpu;
    state.counters["update_to_plain"] = secondCpu / plainCpu;
    state.counters["peak_MB"] = firstPeak;
    state.counters["update_peak_MB"] = secondPeak;
    state.counters["plain_peak_MB"] = plainPeak;
  }
}

}  // namespace calendarbench

// One iteration per size, so the counters are those of a single run; the reported time is the one
// handed to SetIterationTime, without the copying and checking.
BENCHMARK(calendarbench::EmployeeCalendars)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
