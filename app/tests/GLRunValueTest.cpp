// The posting run made on a run value alone, with no journal dialog in existence: the period,
// the "Select Period" choice, the trial check, the company code, the GLPARA flags and the run
// context all reach the journal from the value.
#include "app/tests/GLPostingSupport.h"

namespace postingtest {
namespace {

struct RunCase {
  const char* what;
  TJournalRun run;        // its session: the set-up's, with user MASTER and `employees`
  const char* employees;  // the session's employee clause
  const char* costSource;  // the data module's GL cost source, or null for the set-up's
  std::vector<std::string> rows;  // "side account/cost centre cents", sorted
};

std::vector<std::string> PostWithoutDialog(const std::string& folder, const RunCase& c) {
  std::vector<std::string> rows;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) ADD_FAILURE() << r.Text;
    r.Result = mrOk;
  });
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, c.run.CompanyCode.c_str()}, [&] {
    ASSERT_EQ(QRJNDia, nullptr);
    if (c.costSource) DataModule1->GLTypeText = c.costSource;
    TJournalRun run = c.run;
    run.Session = formSession;
    run.Session.UserCode = "MASTER";
    run.Session.EmployeeClause = c.employees;
    std::unique_ptr<TDataGL1> module(NewDataGL1(run));
    DataGL1 = module.get();
    module->ComputeGLCost();
    EXPECT_FALSE(module->ErrorRowsWritten());
    TAdsQuery* cost = TDataGL1Probe::JournalRows(*module);
    for (cost->First(); !cost->Eof(); cost->Next())
      rows.push_back(cost->FieldByName("DEBIT_CREDIT")->AsString() + cost->FieldByName("GLCODE")->AsString() + "/" +
                     cost->FieldByName("COST_CENTRE")->AsString() + " " +
                     std::to_string(Cents(cost->FieldByName("AMOUNT")->AsCurrency())));
    DataGL1 = nullptr;
  });
  TestKit::ProcessMessages();
  std::sort(rows.begin(), rows.end());
  return rows;
}

const char* const kSGPS020 = "AND EMPLOYEE.EMP_NO='SGPS020'";

}  // namespace

TEST_F(GLPosting, ARunValueAloneMakesTheJournalWithoutADialog) {
  const RunCase cases[] = {
      // SGPS001's bonus run "B" of 200608: BONUS 1000.00, 13 % employer and 20 % employee CPF
      // (130.00 + 200.00 payable), 800.00 to the bank.
      {"bonus run",
       {.Period = "200608", .PayRun = 1, .CompanyCode = "KESTREL", .LayoutCode = "PLAIN"},
       "",
       nullptr,
       {"C2100/ 33000", "C2200/ 80000", "D6150/CC100 100000", "D6200/CC100 13000"}},
      // 200609 holds no bonus run: the period is the value's, not the set-up's 200608.
      {"no bonus run in 200609",
       {.Period = "200609", .PayRun = 1, .CompanyCode = "KESTREL", .LayoutCode = "PLAIN"},
       "",
       nullptr,
       {}},
      // SGPS020's trial rows: one per line and item, unsplit, the SDF's 2.45 with its cents.
      {"trial check",
       {.Period = "200608", .Trial = true, .CompanyCode = "KESTREL", .LayoutCode = "PLAIN"},
       kSGPS020,
       nullptr,
       {"C2100/ 112200", "C2110/ 245", "C2220/ 272000", "D6100/CC300 330000", "D6120/CC300 10000",
        "D6200/CC300 44200", "D6210/ 245"}},
      // GEP takes the pay row's cost centre (COSTCTR "YES") through CTRSETUP: CC300 is "300".
      // SDF 2.45 less its 0.45 on both sides.
      {"mapped cost centre",
       {.Period = "200608", .CompanyCode = "GEP", .LayoutCode = "PLAIN", .CostCtrFlag = true},
       kSGPS020,
       "EMP",
       {"C2100/ 112200", "C2110/ 200", "C2220/ 272000", "D6100/300 330000", "D6120/300 10000", "D6200/300 44200",
        "D6210/ 200"}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PostWithoutDialog(folders->Sample(), c), c.rows);
  }
}

}  // namespace postingtest

namespace postingtest {
namespace {

// The workbook's journal date and company id are the run's, each by one rule: JNDT, or REFD
// where the company has no JNDT row; COMID, or the session's for a company code that says so.
TEST_F(GLPosting, TheRunsJournalDateAndCompanyIdFollowOneRuleEach) {
  const struct {
    const char* what;
    const char* company;
    std::vector<std::pair<const char*, const char*>> rows;  // besides ID
    const char* date;
    const char* companyId;
  } cases[] = {
      {"JNDT over REFD", "KESTREL", {{"REFD", "REF-DATE"}, {"JNDT", "31/08/2006"}, {"COMID", "CO-9"}}, "31/08/2006", "CO-9"},
      {"REFD without JNDT", "KESTREL", {{"REFD", "REF-DATE"}}, "REF-DATE", ""},
      {"an empty JNDT row", "KESTREL", {{"REFD", "REF-DATE"}, {"JNDT", ""}}, "", ""},
      {"the session's company id", "ZUB", {{"COMID", "CO-9"}}, "", "Z-77"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGLParameters parameters;
    parameters.Set("ID", "PLAIN");
    for (const auto& [key, text] : c.rows) parameters.Set(key, text);
    TJournalRun run{.CompanyCode = c.company};
    run.Session.CompanyIdText = "Z-77";
    TakeGLParameters(run, parameters);
    EXPECT_EQ(run.JournalDateText, c.date);
    EXPECT_EQ(run.CompanyIdText, c.companyId);
  }
}

}  // namespace
}  // namespace postingtest
