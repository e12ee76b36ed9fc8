/*
 * Sets up generated company folders and posts one period's journal in them. Company hands out a
 * folder per size and rule set, building it when it is first needed; PostOnce takes such a folder,
 * runs the posting and adds up the GLCOST rows it leaves. The rule set decides both the edits to
 * the source and the company code and options of the run, so the two calls need the same one.
 */
#include "app/benchmarks/PostingRuns.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/posting/DataGL1.h"
#include "app/start/StartupSetUp.h"
#include "platform/data/Fields.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Strings.h"
#include "tools/samplegen/SampleCompany.h"

namespace postingruns {
namespace {

// The sample's source with the changes a company code's measure needs.
void AdaptSource(const std::string& source, Rules rules) {
  auto edit = [&](const char* table, const std::function<void(std::string&)>& change) {
    const std::string path = source + "/data/" + table + ".csv";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    change(text);
    std::ofstream(path, std::ios::trunc) << text;
  };
  if (rules == Rules::CPFAndClaims) {
    // The employer CPF's line becomes line "BO": the bonus runs' CPF goes by the CPF bands.
    for (const char* table : {"GLLINE", "GLBODY"})
      edit(table, [&](std::string& text) {
        // The match begins at the line break, so the code itself starts 3 characters on: D,05,
        // turns into D,BO, and the rest of the line stays.
        const std::size_t at = text.find("\nD,05,");
        if (at == std::string::npos) throw std::runtime_error(std::string("no line D,05 in ") + table);
        text.replace(at + 3, 2, "BO");
      });
  }
  if (rules == Rules::FileAccounts)
    edit("GLFILE", [](std::string& text) {
      for (int item = 1; item <= kItems; ++item) {
        // Three digits with leading zeros: item 7 makes 1007, and dropping the first digit gives
        // GI007.
        const std::string number = std::to_string(1000 + item).substr(1);
        text += "GI" + number + ",Generated allowance " + std::to_string(item) + ",6120,2200,A,N\n";
      }
    });
}

}  // namespace

// The generated company of each size, built once per process in a temporary folder; or, when
// PAYROLL_BENCH_COMPANIES names a folder, built there once and kept for later runs (a run
// posts into GLCOST alone, which every run empties first).
const std::string& Company(int employees, Rules rules) {
  static std::map<std::pair<int, Rules>, std::string> folders;
  static const char* kept = std::getenv("PAYROLL_BENCH_COMPANIES");
  static std::string root = [] {
    if (kept) {
      std::filesystem::create_directories(kept);
      return std::string(kept);
    }
    char pattern[] = "/tmp/payroll-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  // Declared after root and so destroyed before it: the path is still there when the folder is
  // removed at exit.
  static struct Cleanup {
    ~Cleanup() {
      if (!kept) std::filesystem::remove_all(root);
    }
  } cleanup;
  if (rules == Rules::Weekly) rules = Rules::General;  // the same company, its own week columns
  auto found = folders.find({employees, rules});
  if (found != folders.end()) return found->second;
  // Indexed by the rule set's value, so the order must follow the enumerators; Weekly has become
  // General by now and needs no entry.
  const char* const suffixes[] = {"", "-bo", "-file"};
  const std::string folder =
      root + "/company-" + std::to_string(employees) + suffixes[static_cast<int>(rules)];
  if (!kept || !std::filesystem::exists(folder)) {
    // Built under a .part name and renamed when whole, so that a build broken off is not taken for
    // a finished company by a later run; what it left is cleared first.
    std::filesystem::remove_all(folder + ".part");
    std::string source = KOVAR_SAMPLE_SOURCE;
    if (rules != Rules::General) {
      source = folder + ".source";
      std::filesystem::remove_all(source);
      std::filesystem::copy(KOVAR_SAMPLE_SOURCE, source, std::filesystem::copy_options::recursive);
      AdaptSource(source, rules);
    }
    BuildSampleCompany(source, folder + ".part", SampleSize{employees, kItems});
    if (rules != Rules::General) std::filesystem::remove_all(source);
    std::filesystem::rename(folder + ".part", folder);
  }
  return folders[{employees, rules}] = folder;
}

// With an empty user the rows of the whole journal are counted; otherwise both sessions take that
// user's code before the run is made, and other users' rows are passed over.
Journal PostOnce(const std::string& company, Rules rules, const std::string& user) {
  Journal journal;
  TPayrollSession formSession;
  const bool cpfAndClaims = rules == Rules::CPFAndClaims;
  const char* const companies[] = {"KESTREL", "MERLE", "HALDEN", "BRAXEL"};
  RunWithSetUp(formSession, company, TStartupSetUp{200608, 2006, 8, companies[static_cast<int>(rules)]}, [&] {
    if (!user.empty()) {
      formSession.UserCode = user;
      DataModule1->Session.UserCode = user;
    }
    TJournalRun run{.Period = "200608",
                    .CompanyCode = companies[static_cast<int>(rules)],
                    .LayoutCode = "PLAIN",
                    .Session = formSession,
                    .DetailFlag = rules == Rules::FileAccounts,
                    .DetailText = rules == Rules::FileAccounts ? "YES" : "NO",
                    .CpfDistFlag = cpfAndClaims,
                    .GSTAccount = cpfAndClaims ? "6290" : "",
                    .MedicalFlag = cpfAndClaims};
    if (rules == Rules::Weekly) {
      run.LayoutCode = "BRAXEL";
      run.GSTAccount = "6290";
      run.PayRun = 0;  // week 1
    }
    // The global points at the module while the posting runs and is cleared before the module is
    // destroyed at the end of the block.
    std::unique_ptr<TDataGL1> module(NewDataGL1(run));
    DataGL1 = module.get();
    module->ComputeGLCost();
    TAdsTable cost(nullptr);
    cost.SetAdsConnection(DataModule1->AdsConnection1);
    cost.SetTableName("GLCOST.ADT");
    cost.Open();
    for (cost.First(); !cost.Eof(); cost.Next()) {
      if (!user.empty() && TrimRight(cost.FieldByName("USERID")->AsString()) != String(user)) continue;
      // Counted after the user filter; below, anything but D in DEBIT_CREDIT is added to the
      // credits.
      ++journal.rows;
      (cost.FieldByName("DEBIT_CREDIT")->AsString() == "D" ? journal.debits : journal.credits) +=
          cost.FieldByName("AMOUNT")->AsCurrency().Units();
    }
    DataGL1 = nullptr;
  });
  TestKit::ProcessMessages();
  return journal;
}

}  // namespace postingruns
