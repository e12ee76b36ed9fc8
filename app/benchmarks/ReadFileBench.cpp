// The read-file form's load of a pay-history file of N employees with 30 pay codes each
// (5 header codes, 25 item codes, twelve months), with its totals pass, against two plain ways
// to the same rows: the file's lines parsed by a plain loop and the same P_HTRX, P_DTRXAW,
// YTDEMPL and EMPLOYEE rows appended through the engine in one pass and one transaction
// ("to_plain"), and the same
// rows inserted into a plain SQLite file with the same indexes in one transaction ("to_sqlite").
// Each runs on its own fresh copy of the sample company, one after the other in every
// repetition; every result is checked (row counts and the sum of the item amounts against the
// file's) before the times are reported. Ratios are taken on the thread's processor time and,
// where the kernel counts them, on the instructions run in user space (to_*_instr; a virtual
// machine without hardware counters counts none); the engine's runs report their peak memory.
// Measured (release, one core, machine at load 40-50): the engine's appends at 500 employees
// 6.7 us a row, 3.3-3.6 times plain SQLite inserts by processor time.
// The load through the form (release, core 7, machine at load 25-30), by processor time against
// plain SQLite inserts of the same rows in the same run: 11.1-11.6 times at 500 employees and 8.2
// at 5,000 while the form searched for every row before appending it and the engine's row writes
// filled a statement journal (a seek per row 26% of a line, encrypting the journal's pages 14%);
// 4.8-6.8 times at 500 since (by instructions, callgrind: the load 29.7 to 21.0 billion, 8.0
// times the baseline's whole call with its table making and checks). A line's time now (perf, 500 employees): the engine's row writes
// 38% (SQLite's insert steps and its page cache growing, the key function 2%, encryption 3%), the
// dataset layer's append and post around them 5%, the totals pass 11%, the progress form's pump
// 8%, the set of amounts a load has set 9%, the searches left (rows met twice, a row per
// employee and pay code) 7%, the commit and its flushes 5%.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <linux/perf_event.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollPasswords.h"
#include "app/benchmarks/ReadFileRuns.h"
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

#include <sqlcipher/sqlite3.h>

namespace readfilebench {

namespace fs = std::filesystem;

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

// The instructions this thread has run in user space, as the kernel counts them: a measure the
// machine's load does not move as it moves processor time. -1 where the kernel does not count.
class ThreadInstructions {
 public:
  ThreadInstructions() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~ThreadInstructions() {
    if (fd_ >= 0) close(fd_);
  }
  ThreadInstructions(const ThreadInstructions&) = delete;
  ThreadInstructions& operator=(const ThreadInstructions&) = delete;
  double Count() const {
    long long count = 0;
    return fd_ >= 0 && read(fd_, &count, sizeof count) == sizeof count ? static_cast<double>(count) : -1;
  }

 private:
  int fd_ = -1;
};

ThreadInstructions& Instructions() {
  static ThreadInstructions counter;
  return counter;
}

class CostMeter {
 public:
  CostMeter() : cpu_(ThreadCpuSeconds()), instructions_(Instructions().Count()) {}
  Cost Taken() const {
    const double instructions = Instructions().Count();
    return {ThreadCpuSeconds() - cpu_, instructions_ >= 0 && instructions >= 0 ? instructions - instructions_ : -1};
  }

 private:
  double cpu_, instructions_;
};

// Whether both costs have their instructions counted (a virtual machine may count none).
bool Counted(const Cost& a, const Cost& b) { return a.instructions > 0 && b.instructions > 0; }

Expected ExpectedOf(int employees) {
  Expected expected;
  expected.headers = expected.yearToDate = 12LL * employees;
  expected.items = 12LL * kItemCodes * employees;
  for (int k = 0; k < kItemCodes; ++k)
    for (int m = 0; m < 12; ++m) expected.itemCents += ItemCents(k, m) * employees;
  return expected;
}

Folders::Folders() : SampleCopies("/tmp/readfile-bench-XXXXXX") {}

const std::string& Folders::File(int employees) {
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

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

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

Cost LoadThroughTheForm(const std::string& company, const std::string& file, String* shown) {
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) *shown += r.Text;
  });
  Cost cost;
  TPayrollSession formSession;
  RunWithSetUp(formSession, company, kReadFileSetUp, [&] {
    std::unique_ptr<TFormReadFile> form(NewFormReadFile());
    FormReadFile = form.get();
    form->Edit2->SetText("2005");
    form->Edit1->SetText(file);
    const CostMeter meter;
    form->Button1Click(form->Button1);
    cost = meter.Taken();
  });
  TestKit::ProcessMessages();
  return cost;
}

void ParsePlainly(const std::string& file, PlainRows& rows) {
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
  PlainRows::Fields fields;
  auto period = [](int m) { return Prefixed(m < 9 ? "20050" : "2005", std::to_string(m + 1)); };
  auto flush = [&] {
    if (employee.empty()) return;
    rows.Employee(employee);
    for (int m = 0; m < 12; ++m) {
      const Month& month = months[m];
      fields = {{"EMPCODE", employee}, {"PERIOD", period(m)}, {"CYCLE", "E"}};
      for (int h = 0; h < 5; ++h) fields.emplace_back(headerFields[h], Prefixed(h == 2 ? "-" : "", Money(month.header[h])));
      fields.emplace_back("TOTAL_ALLOWANCE", Money(month.allowances));
      fields.emplace_back("TOTAL_CPF", Money(month.header[1] + month.header[2]));
      fields.emplace_back("CPF_WAGE", Money(month.allowances + month.header[0]));
      rows.Header(fields);
      fields = {{"EMPCODE", employee},
                {"PERIOD", period(m)},
                {"CYCLE", "E"},
                {"EMPLOYEECPF", Prefixed("-", Money(month.header[2]))},
                {"EMPLOYERCPF", Money(month.header[1])},
                {"ACTUAL_AW_PAID", "0"}};
      rows.YearToDate(fields);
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
      fields = {{"EMPCODE", employee}, {"PERIOD", period(m)}, {"CYCLE", "E"}, {"ALLW_DED_CODE", code}, {"AMOUNT", amount}};
      rows.Item(fields);
    }
  }
  flush();
}

// The rows appended through the engine's own calls, in one transaction as the form's load.
class EngineRows : public PlainRows {
 public:
  explicit EngineRows(const std::string& folder) {
    AdsConnect(folder.c_str(), &connection_);
    headers_ = OpenPlainTable(connection_, "P_HTRX", true);
    items_ = OpenPlainTable(connection_, "P_DTRXAW", true);
    ytd_ = OpenPlainTable(connection_, "YTDEMPL", false);
    people_ = OpenPlainTable(connection_, "EMPLOYEE", true);
    AdsBeginTransaction(connection_);
  }
  ~EngineRows() override {
    AdsCommitTransaction(connection_);
    for (ADSHANDLE table : {headers_, items_, ytd_, people_}) AdsCloseTable(table);
    AdsDisconnect(connection_);
  }
  void Employee(const std::string& employee) override { Append(people_, {{"EMP_NO", employee}}); }
  void Header(const Fields& fields) override { Append(headers_, fields); }
  void YearToDate(const Fields& fields) override { Append(ytd_, fields); }
  void Item(const Fields& fields) override { Append(items_, fields); }

 private:
  static void Append(ADSHANDLE table, const Fields& fields) {
    AdsAppendRecord(table);
    for (const auto& [field, value] : fields) SetPlainField(table, field, value);
    AdsWriteRecord(table);
  }
  ADSHANDLE connection_ = 0, headers_ = 0, items_ = 0, ytd_ = 0, people_ = 0;
};

Cost ParseAndAppendPlainly(const std::string& folder, const std::string& file) {
  const CostMeter meter;
  {
    EngineRows rows(folder);
    ParsePlainly(file, rows);
  }
  return meter.Taken();
}

// The same rows inserted into a plain SQLite file in one transaction, as the engine keeps its
// files (a rollback journal, synchronous=EXTRA): four tables of the company tables' fields,
// each with the same indexes on its columns, prepared inserts with the values bound as text.
class SqliteRows : public PlainRows {
 public:
  SqliteRows(const std::string& company, const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; PRAGMA cache_spill=OFF");
    ADSHANDLE connection = 0;
    AdsConnect(company.c_str(), &connection);
    Create(connection, "P_HTRX", true, {"EMPCODE, PERIOD, CYCLE, PAYDAY", "PERIOD, CYCLE, EMPCODE"});
    Create(connection, "P_DTRXAW", true, {"EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE"});
    Create(connection, "YTDEMPL", false, {"EMPCODE, PERIOD, CYCLE"});
    Create(connection, "EMPLOYEE", true, {"EMP_NO"});
    AdsDisconnect(connection);
    Exec("BEGIN");
  }
  ~SqliteRows() override {
    for (auto& [name, statement] : inserts_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  void Commit() { Exec("COMMIT"); }
  void Employee(const std::string& employee) override { Insert("EMPLOYEE", {{"EMP_NO", employee}}); }
  void Header(const Fields& fields) override { Insert("P_HTRX", fields); }
  void YearToDate(const Fields& fields) override { Insert("YTDEMPL", fields); }
  void Item(const Fields& fields) override { Insert("P_DTRXAW", fields); }
  // A count of a table's rows of 2005, or the sum of its amounts in cents.
  long long Count(const char* table, const char* what = "COUNT(*)") {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, Prefixed("SELECT ", what).append(" FROM ").append(table).append(" WHERE PERIOD LIKE '2005%'").c_str(),
                       -1, &s, nullptr);
    const long long answer = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return answer;
  }

 private:
  void Exec(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  // The table of the company table's fields: text and money columns as the engine's, and a
  // record number as its key.
  void Create(ADSHANDLE connection, const char* name, bool encrypted, const std::vector<std::string>& indexes) {
    ADSHANDLE table = OpenPlainTable(connection, name, encrypted);
    UNSIGNED16 count = 0;
    AdsGetNumFields(table, &count);
    std::string sql = Prefixed("CREATE TABLE ", name).append("(recno INTEGER PRIMARY KEY");
    for (UNSIGNED16 i = 1; i <= count; ++i) {
      char field[64] = {};
      UNSIGNED16 length = sizeof field;
      AdsGetFieldName(table, i, field, &length);
      UNSIGNED16 type = 0;
      AdsGetFieldType(table, i, &type);
      sql.append(", ").append(field, length).append(type == ADS_STRING || type == ADS_VARCHAR ? " TEXT" : " NUMERIC");
    }
    AdsCloseTable(table);
    Exec(sql + ")");
    for (std::size_t i = 0; i < indexes.size(); ++i)
      Exec(Prefixed("CREATE INDEX ", name).append("_").append(std::to_string(i)).append(" ON ").append(name).append("(").append(indexes[i]).append(")"));
  }
  void Insert(const char* table, const Fields& fields) {
    sqlite3_stmt*& s = inserts_[table];
    if (s == nullptr) {
      std::string sql = Prefixed("INSERT INTO ", table).append("(");
      for (std::size_t i = 0; i < fields.size(); ++i) sql.append(i ? ", " : "").append(fields[i].first);
      sql += ") VALUES(";
      for (std::size_t i = 0; i < fields.size(); ++i) sql.append(i ? ", ?" : "?");
      sqlite3_prepare_v2(db_, (sql + ")").c_str(), -1, &s, nullptr);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      sqlite3_bind_text(s, static_cast<int>(i + 1), fields[i].second.data(), static_cast<int>(fields[i].second.size()),
                        SQLITE_STATIC);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> inserts_;
};

// The plain SQLite baseline's cost; its rows are checked against the file's.
Cost InsertIntoSqlite(benchmark::State& state, const std::string& company, const std::string& file,
                      const Expected& expected) {
  const std::string path = company + "/plain-sqlite.db";
  std::filesystem::remove(path);
  Cost cost;
  {
    SqliteRows rows(company, path);
    const CostMeter meter;
    ParsePlainly(file, rows);
    rows.Commit();
    cost = meter.Taken();
    Expected found;
    found.headers = rows.Count("P_HTRX");
    found.items = rows.Count("P_DTRXAW");
    found.yearToDate = rows.Count("YTDEMPL");
    found.itemCents = rows.Count("P_DTRXAW", "CAST(ROUND(SUM(AMOUNT) * 100) AS INTEGER)");
    Check(state, found, expected);
  }
  std::filesystem::remove(path);
  return cost;
}

void ReadFileLoad(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const int employees = static_cast<int>(state.range(0));
  const std::string& file = TheFolders().File(employees);
  const Expected expected = ExpectedOf(employees);
  for (auto _ : state) {
    const std::string loaded = TheFolders().FreshCopy("loaded"), plainFolder = TheFolders().FreshCopy("plain");
    PeakMegabytesSinceLastCall();
    const auto wallStart = std::chrono::steady_clock::now();
    String shown;
    const Cost load = LoadThroughTheForm(loaded, file, &shown);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    const double loadPeak = PeakMegabytesSinceLastCall();
    const Cost plain = ParseAndAppendPlainly(plainFolder, file);
    const double plainPeak = PeakMegabytesSinceLastCall();
    const Cost sqlite = InsertIntoSqlite(state, TheFolders().FreshCopy("sqlite"), file, expected);
    Check(state, Found(loaded), expected);
    Check(state, Found(plainFolder), expected);
    if (shown != Prefixed("Records : ", std::to_string(30LL * employees)))
      state.SkipWithError(Prefixed("shown: ", shown).c_str());
    state.counters["lines"] = 30.0 * employees;
    state.counters["cpu_s"] = load.cpu;
    state.counters["plain_cpu_s"] = plain.cpu;
    state.counters["to_plain"] = load.cpu / plain.cpu;
    state.counters["sqlite_cpu_s"] = sqlite.cpu;
    state.counters["to_sqlite"] = load.cpu / sqlite.cpu;
    if (Counted(load, sqlite)) state.counters["to_sqlite_instr"] = load.instructions / sqlite.instructions;
    if (Counted(load, plain)) state.counters["to_plain_instr"] = load.instructions / plain.instructions;
    state.counters["us_per_line"] = load.cpu * 1e6 / (30.0 * employees);
    state.counters["peak_MB"] = loadPeak;
    state.counters["plain_peak_MB"] = plainPeak;
  }
}

// The engine's appends alone in one transaction against plain SQLite inserts of the same rows,
// one after the other in each repetition, both checked: the engine's cost per row must not grow
// with the rows a transaction holds.
void EngineAppends(benchmark::State& state) {
  const int employees = static_cast<int>(state.range(0));
  const std::string& file = TheFolders().File(employees);
  const Expected expected = ExpectedOf(employees);
  for (auto _ : state) {
    const std::string plain = TheFolders().FreshCopy("plain");
    const Cost engine = ParseAndAppendPlainly(plain, file);
    const Cost sqlite = InsertIntoSqlite(state, TheFolders().FreshCopy("sqlite"), file, expected);
    Check(state, Found(plain), expected);
    state.SetIterationTime(engine.cpu);
    state.counters["rows"] = static_cast<double>(expected.headers + expected.items + expected.yearToDate + employees);
    state.counters["engine_cpu_s"] = engine.cpu;
    state.counters["sqlite_cpu_s"] = sqlite.cpu;
    state.counters["to_sqlite"] = engine.cpu / sqlite.cpu;
    if (Counted(engine, sqlite)) state.counters["to_sqlite_instr"] = engine.instructions / sqlite.instructions;
    state.counters["engine_us_per_row"] = engine.cpu * 1e6 / state.counters["rows"];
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
BENCHMARK(readfilebench::EngineAppends)->Arg(100)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(readfilebench::ReadFileLoad)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
