// The read-file form's load of a pay-history file of N employees with 30 pay codes each
// (5 header codes, 25 item codes, twelve months), with its totals pass, against the plainest
// way to the same result: the same file's lines parsed by a plain loop and the same P_HTRX,
// P_DTRXAW and YTDEMPL rows appended through the engine in one pass. Each runs on its own fresh copy of the sample company; both results are
// checked (row counts and the sum of the item amounts against the file's) before the times
// are reported. Ratios are taken on the thread's processor time; each reports its peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollPasswords.h"
#include "app/benchmarks/SampleCopies.h"
#include "app/readfile/FormReadFile.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/PayHistoryLines.h"
#include "platform/data/Fields.h"
#include "platform/engine/Ace.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/ProcessUsage.h"
#include "tools/samplegen/SampleCompany.h"

namespace readfilebench {

namespace fs = std::filesystem;

constexpr int kItemCodes = 25;
const char* const kHeaderCodes[] = {"BASIC", "CPFER", "CPFEE", "GROSS", "NETT"};

// A prefix and a text appended to it (a literal put before a temporary string draws a false
// overlap warning from the compiler).
std::string Prefixed(const char* prefix, const std::string& text) { return std::string(prefix).append(text); }
std::string Employee(int e) { return Prefixed("RF", std::to_string(100000 + e)); }
std::string ItemCode(int k) { return Prefixed("A", std::to_string(10 + k)); }
// Amounts in cents, so the expected sums are exact.
long long ItemCents(int k, int month) { return 1000 + 100 * k + month; }
long long HeaderCents(int h) { return 100000 + 1000 * h; }
std::string Money(long long cents) {
  std::string fraction = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

// "-12.3400" as -1234; the engine's text of a money field.
long long CentsOf(const std::string& text) {
  long long units = 0;
  int decimals = -1;
  for (char c : text) {
    if (c == '.') decimals = 0;
    else if (c >= '0' && c <= '9' && decimals < 2) {
      units = units * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    }
  }
  for (; decimals < 2; ++decimals) units *= 10;
  return text.find('-') != std::string::npos ? -units : units;
}

struct Expected {
  long long headers = 0, items = 0, yearToDate = 0, itemCents = 0;
};

Expected ExpectedOf(int employees) {
  Expected expected;
  expected.headers = expected.yearToDate = 12LL * employees;
  expected.items = 12LL * kItemCodes * employees;
  for (int k = 0; k < kItemCodes; ++k)
    for (int m = 0; m < 12; ++m) expected.itemCents += ItemCents(k, m) * employees;
  return expected;
}

// The folder of one run: a fresh copy of the sample company built once per process.
class Folders : public SampleCopies {
 public:
  Folders() : SampleCopies("/tmp/readfile-bench-XXXXXX") {}
  // The file of `employees`, written once per size.
  const std::string& File(int employees) {
    std::string& path = files_[employees];
    if (!path.empty()) return path;
    path = Root() + "/history-" + std::to_string(employees) + ".txt";
    std::ofstream out(path, std::ios::binary);
    for (int e = 0; e < employees; ++e) {
      std::vector<std::string> lines;
      for (int h = 0; h < 5; ++h)
        lines.push_back(payhistory::Line(Employee(e), kHeaderCodes[h], "Header", ' ',
                                         std::vector<std::string>(12, Money(HeaderCents(h)))));
      for (int k = 0; k < kItemCodes; ++k) {
        std::vector<std::string> amounts;
        for (int m = 0; m < 12; ++m) amounts.push_back(Money(ItemCents(k, m)));
        lines.push_back(payhistory::Line(Employee(e), ItemCode(k), "Item", "OAN"[k % 3], amounts));
      }
      out << payhistory::FileText(lines);
    }
    return path;
  }

 private:
  std::map<int, std::string> files_;
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

// What a folder holds of 2005, read through the engine.
Expected Found(const std::string& folder) {
  Expected found;
  ADSHANDLE connection = 0;
  AdsConnect(folder.c_str(), &connection);
  auto count = [&](const char* name, bool encrypted, long long* cents) {
    ADSHANDLE table = 0;
    if (AdsOpenTable(connection, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &table) != AE_SUCCESS) return -1LL;
    if (encrypted) AdsEnableEncryption(table, kPayrollTablePassword);
    long long rows = 0;
    AdsGotoTop(table);
    for (UNSIGNED16 eof = 0; AdsAtEOF(table, &eof) == AE_SUCCESS && !eof; AdsSkip(table, 1)) {
      char period[16] = {};
      UNSIGNED32 length = sizeof period;
      AdsGetField(table, "PERIOD", reinterpret_cast<UNSIGNED8*>(period), &length, 0);
      if (std::string(period, 4) != "2005") continue;
      ++rows;
      if (cents) {
        char amount[32] = {};
        UNSIGNED32 amountLength = sizeof amount;
        AdsGetField(table, "AMOUNT", reinterpret_cast<UNSIGNED8*>(amount), &amountLength, 0);
        *cents += CentsOf(std::string(amount, amountLength));
      }
    }
    AdsCloseTable(table);
    return rows;
  };
  found.headers = count("P_HTRX", true, nullptr);
  found.items = count("P_DTRXAW", true, &found.itemCents);
  found.yearToDate = count("YTDEMPL", false, nullptr);
  AdsDisconnect(connection);
  return found;
}

void Check(benchmark::State& state, const Expected& found, const Expected& expected) {
  if (found.headers != expected.headers || found.items != expected.items || found.yearToDate != expected.yearToDate ||
      found.itemCents != expected.itemCents)
    state.SkipWithError("the rows written are not the file's");
}

// The form's load as "Process" runs it, on the run the start-up form's second button sets up.
double LoadThroughTheForm(const std::string& folder, const std::string& file, String* shown) {
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) *shown += r.Text;
  });
  double cpu = 0;
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, kReadFileSetUp, [&] {
    std::unique_ptr<TFormReadFile> form(NewFormReadFile());
    FormReadFile = form.get();
    form->Edit2->SetText("2005");
    form->Edit1->SetText(file);
    const double start = ThreadCpuSeconds();
    form->Button1Click(form->Button1);
    cpu = ThreadCpuSeconds() - start;
  });
  TestKit::ProcessMessages();
  return cpu;
}

// The file's own lines read and cut by column as plainly as can be, their rows appended
// through the engine in one pass: each item line's twelve months as they come, each
// employee-month's header and year-to-date rows once its lines are all read, their totals kept
// in memory.
double ParseAndAppendPlainly(const std::string& folder, const std::string& file) {
  const double start = ThreadCpuSeconds();
  ADSHANDLE connection = 0;
  AdsConnect(folder.c_str(), &connection);
  auto open = [&](const char* name, bool encrypted) { return OpenPlainTable(connection, name, encrypted); };
  const auto set = SetPlainField;
  ADSHANDLE headers = open("P_HTRX", true), items = open("P_DTRXAW", true), ytd = open("YTDEMPL", false),
            people = open("EMPLOYEE", true);
  const char* headerFields[] = {"BASIC", "CPFEMPER", "CPFEMPEE", "GROSS_WAGE", "NETT_WAGE"};
  auto trimmed = [](const std::string& line, std::size_t from, std::size_t width) {
    if (from >= line.size()) return std::string();
    std::size_t begin = from, end = std::min(line.size(), from + width);
    while (begin < end && line[begin] == ' ') ++begin;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\r')) --end;
    return line.substr(begin, end - begin);
  };
  struct Month {
    long long header[5] = {}, allowances = 0;
  };
  std::string employee;
  Month months[12];
  auto flush = [&] {
    if (employee.empty()) return;
    AdsAppendRecord(people);
    set(people, "EMP_NO", employee);
    AdsWriteRecord(people);
    for (int m = 0; m < 12; ++m) {
      const std::string period = Prefixed(m < 9 ? "20050" : "2005", std::to_string(m + 1));
      const Month& month = months[m];
      AdsAppendRecord(headers);
      set(headers, "EMPCODE", employee);
      set(headers, "PERIOD", period);
      set(headers, "CYCLE", "E");
      for (int h = 0; h < 5; ++h) set(headers, headerFields[h], Prefixed(h == 2 ? "-" : "", Money(month.header[h])));
      set(headers, "TOTAL_ALLOWANCE", Money(month.allowances));
      set(headers, "TOTAL_CPF", Money(month.header[1] + month.header[2]));
      set(headers, "CPF_WAGE", Money(month.allowances + month.header[0]));
      AdsWriteRecord(headers);
      AdsAppendRecord(ytd);
      set(ytd, "EMPCODE", employee);
      set(ytd, "PERIOD", period);
      set(ytd, "CYCLE", "E");
      set(ytd, "EMPLOYEECPF", Prefixed("-", Money(month.header[2])));
      set(ytd, "EMPLOYERCPF", Money(month.header[1]));
      set(ytd, "ACTUAL_AW_PAID", "0");
      AdsWriteRecord(ytd);
    }
  };
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::string lineEmployee = trimmed(line, 0, 12), code = trimmed(line, 12, 14);
    if (lineEmployee.empty() || code.empty()) continue;
    if (lineEmployee != employee) {
      flush();
      employee = lineEmployee;
      for (Month& month : months) month = Month();
    }
    int header = -1;
    for (int h = 0; h < 5; ++h)
      if (code == kHeaderCodes[h]) header = h;
    for (int m = 0; m < 12; ++m) {
      const std::string amount = trimmed(line, 53 + 11 * static_cast<std::size_t>(m), 11);
      if (amount.empty()) continue;
      const long long cents = CentsOf(amount);
      if (header >= 0) {
        months[m].header[header] = cents;
        continue;
      }
      months[m].allowances += cents;
      AdsAppendRecord(items);
      set(items, "EMPCODE", employee);
      set(items, "PERIOD", Prefixed(m < 9 ? "20050" : "2005", std::to_string(m + 1)));
      set(items, "CYCLE", "E");
      set(items, "ALLW_DED_CODE", code);
      set(items, "AMOUNT", amount);
      AdsWriteRecord(items);
    }
  }
  flush();
  for (ADSHANDLE table : {headers, items, ytd, people}) AdsCloseTable(table);
  AdsDisconnect(connection);
  return ThreadCpuSeconds() - start;
}

void ReadFileLoad(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const int employees = static_cast<int>(state.range(0));
  const std::string& file = TheFolders().File(employees);
  const Expected expected = ExpectedOf(employees);
  for (auto _ : state) {
    const std::string loaded = TheFolders().FreshCopy("loaded"), plain = TheFolders().FreshCopy("plain");
    PeakMegabytesSinceLastCall();
    const auto wallStart = std::chrono::steady_clock::now();
    String shown;
    const double loadCpu = LoadThroughTheForm(loaded, file, &shown);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    const double loadPeak = PeakMegabytesSinceLastCall();
    const double plainCpu = ParseAndAppendPlainly(plain, file);
    const double plainPeak = PeakMegabytesSinceLastCall();
    Check(state, Found(loaded), expected);
    Check(state, Found(plain), expected);
    if (shown != Prefixed("Records : ", std::to_string(30LL * employees)))
      state.SkipWithError(Prefixed("shown: ", shown).c_str());
    state.counters["lines"] = 30.0 * employees;
    state.counters["cpu_s"] = loadCpu;
    state.counters["plain_cpu_s"] = plainCpu;
    state.counters["to_plain"] = loadCpu / plainCpu;
    state.counters["us_per_line"] = loadCpu * 1e6 / (30.0 * employees);
    state.counters["peak_MB"] = loadPeak;
    state.counters["plain_peak_MB"] = plainPeak;
  }
}

// Another clerk's program reading while a load runs and commits: a process of its own that opens
// the employees the load writes (the history tables it holds exclusively) and counts them and
// reads the first and last, over and over, from once the load has its tables open until told to
// stop; the longest of those reads, and how many it made, come back through a pipe.
void ReaderWaitDuringLoad(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const int employees = static_cast<int>(state.range(0));
  const std::string& file = TheFolders().File(employees);
  for (auto _ : state) {
    const std::string loaded = TheFolders().FreshCopy("loaded");
    int stop[2], result[2];
    if (pipe(stop) != 0 || pipe(result) != 0) state.SkipWithError("no pipe");
    const pid_t reader = fork();
    if (reader == 0) {
      close(stop[1]);
      close(result[0]);
      double longest = 0;
      long reads = 0;
      usleep(2000000);
      for (;;) {
        pollfd wait{stop[0], POLLIN, 0};
        if (poll(&wait, 1, 0) > 0) break;
        const auto start = std::chrono::steady_clock::now();
        ADSHANDLE connection = 0, table = 0;
        UNSIGNED32 rows = 0;
        if (AdsConnect(loaded.c_str(), &connection) == AE_SUCCESS) {
          if (AdsOpenTable(connection, "EMPLOYEE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) == AE_SUCCESS) {
            AdsEnableEncryption(table, kPayrollTablePassword);
            AdsGetRecordCount(table, ADS_IGNOREFILTERS, &rows);
            AdsGotoTop(table);
            AdsGotoBottom(table);
            AdsCloseTable(table);
          }
          AdsDisconnect(connection);
        }
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++reads;
      }
      const double answer[2] = {longest, static_cast<double>(reads)};
      if (write(result[1], answer, sizeof answer) != sizeof answer) _exit(1);
      _exit(0);
    }
    close(stop[0]);
    close(result[1]);
    const auto wallStart = std::chrono::steady_clock::now();
    String shown;
    LoadThroughTheForm(loaded, file, &shown);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    close(stop[1]);
    double answer[2] = {-1, 0};
    if (read(result[0], answer, sizeof answer) != sizeof answer) state.SkipWithError("the reader gave no answer");
    close(result[0]);
    waitpid(reader, nullptr, 0);
    if (shown != Prefixed("Records : ", std::to_string(30LL * employees)))
      state.SkipWithError(Prefixed("shown: ", shown).c_str());
    state.counters["reader_longest_ms"] = answer[0] * 1000;
    state.counters["reads"] = answer[1];
  }
}

}  // namespace readfilebench

BENCHMARK(readfilebench::ReaderWaitDuringLoad)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(readfilebench::ReadFileLoad)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
