// The posting run of a generated company (N employees with 30 pay items each, period 200608)
// against the plainest read of the same transactions: one SQL statement per pay table through
// the engine, every field of every row of the period read. Both run on the same folder in the
// same process; the posting's result is checked (a balanced journal) and so are the rows read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "adsdb/AdsQuery.h"
#include "app/DataGL1.h"
#include "app/FormMsg.h"
#include "app/PayrollPasswords.h"
#include "app/QRJNDia.h"
#include "app/StartupRun.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/StringList.h"
#include "tools/samplegen/SampleCompany.h"

namespace {

constexpr int kItems = 30;

// The generated company of each size, built once per process in a temporary folder.
const std::string& Company(int employees) {
  static std::map<int, std::string> folders;
  static std::string root = [] {
    char pattern[] = "/tmp/payroll-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  static struct Cleanup {
    ~Cleanup() { std::filesystem::remove_all(root); }
  } cleanup;
  auto found = folders.find(employees);
  if (found != folders.end()) return found->second;
  const std::string folder = root + "/company-" + std::to_string(employees);
  BuildSampleCompany(KOVAR_SAMPLE_SOURCE, folder, SampleSize{employees, kItems});
  return folders[employees] = folder;
}

void Posting(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const std::string& folder = Company(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    long long debits = 0, credits = 0, rows = 0;
    TPayrollSession formSession;
    RunWithSetUp(formSession, folder, TStartupRun{200608, 2006, 8, "KESTREL"}, [&] {
      std::unique_ptr<TQRJNDia> dialog(NewQRJNDia());
      QRJNDia = dialog.get();
      dialog->Session = formSession;
      dialog->PeriodText = "200608";
      dialog->LayoutCode = "PLAIN";
      std::unique_ptr<TDataGL1> module(NewDataGL1());
      DataGL1 = module.get();
      module->ComputeGLCost();
      TAdsQuery* cost = module->wwTableGLCOST;
      for (cost->First(); !cost->Eof(); cost->Next()) {
        ++rows;
        (cost->FieldByName("DEBIT_CREDIT")->AsString() == "D" ? debits : credits) +=
            cost->FieldByName("AMOUNT")->AsCurrency().Units();
      }
    });
    TestKit::ProcessMessages();
    if (rows == 0 || debits != credits) state.SkipWithError("the journal does not balance");
    state.counters["journal_rows"] = static_cast<double>(rows);
  }
}

void PlainRead(benchmark::State& state) {
  const std::string& folder = Company(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    long long rows = 0, characters = 0;
    for (const char* table : {"P_HTRX", "P_DTRXAW"}) {
      TAdsQuery query(nullptr);
      query.SetDatabaseName(folder);
      query.EnableEncryption(kPayrollTablePassword);
      query.SetTablePassword(table, kPayrollTablePassword);
      query.SQL()->Add(String("SELECT * FROM ") + table + " WHERE PERIOD='200608'");
      query.Open();
      const Integer fields = query.FieldCount();
      for (query.First(); !query.Eof(); query.Next()) {
        ++rows;
        for (Integer i = 0; i < fields; ++i) characters += static_cast<long long>(query.Fields()->Fields(i)->AsString().size());
      }
    }
    // A header and kItems items per generated employee, and the sample's own 5 headers and 8
    // items of the period (the month's and a bonus run's).
    const long long expected = state.range(0) * (kItems + 1) + 5 + 8;
    if (rows != expected) state.SkipWithError("the read found other rows");
    benchmark::DoNotOptimize(characters);
    state.counters["rows"] = static_cast<double>(rows);
  }
}

}  // namespace

BENCHMARK(Posting)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlainRead)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
