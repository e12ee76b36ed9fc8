// The company- and layout-code variants of the general rows and the account override of
// GLTYPE.adt, on the sample company and small variants of it, each worked out by hand.
#include <set>

#include "adsdb/AdsTable.h"
#include "app/tests/GLPostingSupport.h"

namespace variantstest {

using postingtest::ExpectBalanced;
// A suite of its own, so that the posting's tests spread over the test run's entries.
class GLCompanyVariants : public postingtest::GLPosting {};
using postingtest::Outcome;
using postingtest::RunPosting;
using postingtest::SampleTable;
using postingtest::ClaimTables;
using postingtest::kClaims;

// GLCOST's rows as their `fields` joined by "|", then the amount in cents; only the rows of
// `accounts` when given; sorted. Read while the run's module exists.
std::vector<std::string> RowsWith(const std::vector<const char*>& fields, const std::set<std::string>& accounts = {}) {
  std::vector<std::string> rows;
  TAdsQuery* cost = TDataGL1Probe::JournalRows(*DataGL1);
  cost->SetIndexFieldNames("");
  for (cost->First(); !cost->Eof(); cost->Next()) {
    if (!accounts.empty() && !accounts.count(cost->FieldByName("GLCODE")->AsString())) continue;
    std::string row;
    for (const char* name : fields) row += cost->FieldByName(name)->AsString() + "|";
    rows.push_back(row + std::to_string(postingtest::Cents(cost->FieldByName("AMOUNT")->AsCurrency())));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The dialog's options of the run as the company's GLPARA rows give them.
void TakeLayoutParameters(TQRJNDia& d) {
  const TGLParameters parameters = ReadGLParameters(DataModule1->AdsConnection1, d.Run.CompanyCode);
  ASSERT_TRUE(parameters.Find("ID")) << d.Run.CompanyCode;
  d.Run.LayoutCode = parameters.Text("ID");
  if (const auto detail = parameters.Find("DETAIL")) d.Run.DetailText = *detail;
  if (parameters.Find("COSTCTR")) d.Run.CostCtrFlag = parameters.Yes("COSTCTR");
}

const std::vector<const char*> kSideCentreAccount{"DEBIT_CREDIT", "COST_CENTRE", "GLCODE"};

// The journals of 200608 of the company codes whose parameters the sample holds for their own
// rules; their rows as side|cost centre|account|EMPCODE|DEPARTMENT|GLDESC|cents.
TEST_F(GLCompanyVariants, TheSampleJournalsOfVoskeAndZub) {
  // The category is the cost-centre row's department: FIN and WHS take the "NONE" accounts,
  // SAL its own (the same 6120). Cost centres through CTRSETUP (CC100 -> 100 ...); the
  // department stays (CTRSETUP has none of them). Rows are sought with the department in the
  // EMPCODE field, so every share with a department is a row of its own; only the rows without
  // (type "B" accounts, credit lines other than type "P") merge.
  const std::vector<std::string> voske = Sorted({
      "D|100|6100||FIN|Salaries|420000",  // SGPS001, its one cost centre
      "D|200|6100||WHS|Salaries|105000",  // SGPS002 2100.00 halved
      "D|300|6100||SAL|Salaries|105000",
      "D|100|6100||FIN|Salaries|61661",  // SGPS010 1850.00: 33.33 %, 33.33 %, the rest
      "D|200|6100||WHS|Salaries|61661",
      "D|300|6100||SAL|Salaries|61678",
      "D|300|6100||SAL|Salaries|330000",  // SGPS020
      "D|200|6110||WHS|Overtime|7763",    // SGPS002 155.25: 77.625 -> 77.63 and the rest
      "D|300|6110||SAL|Overtime|7762",
      "D|100|6120||FIN|Allowances|20000",  // TRANSP
      "D|200|6120||WHS|Allowances|5000",
      "D|300|6120||SAL|Allowances|5000",
      "D|300|6120||SAL|Allowances|10000",
      "D|200|6130||WHS|Meal allowances|2500",  // MEAL
      "D|300|6130||SAL|Meal allowances|2500",
      "D|100|6130||FIN|Meal allowances|3333",
      "D|200|6130||WHS|Meal allowances|3333",
      "D|300|6130||SAL|Meal allowances|3334",
      "D|100|6150||FIN|Bonus|100000",
      "D|100|6200||FIN|Employer CPF|70200",  // SGPS001 572.00 + 130.00 of its bonus run
      "D|200|6200||WHS|Employer CPF|15634",
      "D|300|6200||SAL|Employer CPF|15634",
      "D|100|6200||FIN|Employer CPF|5849",  // SGPS010 175.50 x 33.33 % = 58.49
      "D|200|6200||WHS|Employer CPF|5849",
      "D|300|6200||SAL|Employer CPF|5852",
      "D|300|6200||SAL|Employer CPF|44200",
      "D||6210|||Skills development levy|800",  // type "B": one row, 8.45 less its cents
      "C||2100|||CPF payable|416573",
      "C||2110|||SDF payable|800",
      "C||2200|||Bank|624220",
      "C||2210|||Cash wages|160750",
      "C||2220|||Cheques payable|272000",
      "C|100|2300||FIN|Staff loans|1667",  // type "P" keeps cost centre and department on credit
      "C|200|2300||WHS|Staff loans|1667",
      "C|300|2300||SAL|Staff loans|1666",
      "C||2310|||Community funds payable|200",
  });

  // DETAIL "PAYITEM": the amounts of the general journal item by item, the item the sub-key
  // (EMPCODE); described by ZUB's fixed texts, then by the item's ALLOWNCE description; BASIC
  // and NETT_WAGE have neither and keep their accounts' descriptions.
  const std::vector<std::string> zub = Sorted({
      "D|CC100|6100|BASIC||Salaries|420000",
      "D|CC300|6100|BASIC||Salaries|330000",
      "D|CC100|6101|BASIC||Wages - operations|61661",
      "D|CC200|6101|BASIC||Wages - operations|166661",
      "D|CC300|6101|BASIC||Wages - operations|166678",
      "D|CC200|6110|OTAMT||Total Overtime|7763",
      "D|CC300|6110|OTAMT||Total Overtime|7762",
      "D|CC100|6120|TRANSP||Transport allowance|20000",
      "D|CC200|6120|TRANSP||Transport allowance|5000",
      "D|CC300|6120|TRANSP||Transport allowance|15000",
      "D|CC200|6130|MEAL||Meal allowance|2500",  // controlled: a row per share
      "D|CC300|6130|MEAL||Meal allowance|2500",
      "D|CC100|6130|MEAL||Meal allowance|3333",
      "D|CC200|6130|MEAL||Meal allowance|3333",
      "D|CC300|6130|MEAL||Meal allowance|3334",
      "D|CC100|6150|BONUS||Annual bonus|100000",
      "D|CC100|6200|CPFEMPER||Employer CPF|76049",
      "D|CC200|6200|CPFEMPER||Employer CPF|21483",
      "D|CC300|6200|CPFEMPER||Employer CPF|65686",
      "D||6210|SDF||SDF|800",  // the cents off the row whose EMPCODE is SDF
      "C||2100|TOTAL_CPF||CPF Contribution|416573",
      "C||2110|SDF||SDF|800",
      "C||2200|NETT_WAGE||Bank|624220",
      "C||2210|NETT_CASH||Cash Payment|160750",
      "C||2220|NETT_CHEQ||Cheque Payment|272000",
      "C|CC100|2300|LOAN||Staff loan repayment|1667",
      "C|CC200|2300|LOAN||Staff loan repayment|1667",
      "C|CC300|2300|LOAN||Staff loan repayment|1666",
      "C||2310|CDAC||Community fund|200",
  });

  for (const auto& [company, expected] : {std::pair{"VOSKE", &voske}, std::pair{"ZUB", &zub}}) {
    SCOPED_TRACE(company);
    std::vector<std::string> rows;
    Outcome outcome = RunPosting(folders->Sample(), company, TakeLayoutParameters, {}, [&] {
      rows = RowsWith({"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "DEPARTMENT", "GLDESC"});
    });
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(rows, *expected);
    ExpectBalanced(outcome);
  }
}

// The sample's employees with location, division and section.
std::string EmployeesWithPlaces() {
  std::string text = SampleTable("EMPLOYEE", {});
  const std::map<std::string, std::string> places{{"SGPS001", "L1,D10,S1"},
                                                  {"SGPS002", "L2,D20,S2"},
                                                  {"SGPS010", "L2,D20,S2"},
                                                  {"SGPS020", "L3,D30,S3"}};
  std::string out;
  std::size_t at = 0;
  bool header = true;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.empty()) continue;
    auto place = places.find(line.substr(0, line.find(',')));
    out += line + (header ? ",LOCATION_CODE,DIVISION_CODE,SECTION_CODE" : place != places.end() ? "," + place->second : ",,,") +
           "\n";
    header = false;
  }
  return out;
}

// VANSTOCK's ledger takes the credits from the debit lines' contra account alone: the tweak
// keeps the debit lines' items (without SDF) and the positive items only.
std::map<std::string, std::string> ContraTables() {
  std::string headers = "CATEGORY,DEBIT_CREDIT,GLCODE,LINE,IOCODE,CR_GLCODE\n";
  for (const char* row : {"ADM,D,6100,01", "OPS,D,6101,01", "NONE,D,6100,01", "NONE,D,6110,02", "NONE,D,6120,03",
                          "NONE,D,6130,04", "NONE,D,6200,05", "NONE,D,6150,07", "NONE,D,6111,08", "NONE,D,6220,09"})
    headers += std::string(row) + ",,2400\n";
  return {{"GLHEADER", headers},
          {"GLBODY", "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,01,BASIC\nD,02,OTAMT\nD,03,TRANSP\nD,04,MEAL\nD,05,CPFEMPER\n"
                     "D,07,BONUS\nD,08,SHIFTAMT\nD,08,RESTAMT\nD,09,FWL\n"},
          {"GLCODE", SampleTable("GLCODE", {}, "2400,Accrued payroll,B,140,N\n")},
          {"P_DTRXAW", SampleTable("P_DTRXAW", {{"SGPS002,200608,M,CDAC,-2.00", ""}, {"SGPS010,200608,M,LOAN,-50.00", ""}})}};
}

TEST_F(GLCompanyVariants, CompanyAndLayoutCodesShapeTheGeneralRows) {
  const std::string places = folders->WithTables("variants-places", {{"EMPLOYEE", EmployeesWithPlaces()}});
  const std::string contra = folders->WithTables("variants-contra", ContraTables());
  struct Case {
    const char* name;
    const std::string* folder;
    const char* company;
    const char* layout;
    const char* detail;
    std::vector<const char*> fields;  // then the amount
    std::set<std::string> accounts;   // all when empty
    std::vector<std::string> rows;
    bool balanced = true;
  };
  const std::string& sample = folders->Sample();
  const std::vector<Case> cases{
      // Each amount of the debit lines also to the credit row of its header's CR_GLCODE, by
      // cost centre: the general journal's debit rows (without the levy) in three sums.
      {"VANSTOCK",
       &contra,
       "VANSTOCK",
       "PLAIN",
       "NO",
       kSideCentreAccount,
       {"2400", "6100", "6200"},
       {"C|CC100|2400|681043", "C|CC200|2400|206740", "C|CC300|2400|590960", "D|CC100|6100|420000",
        "D|CC300|6100|330000", "D|CC100|6200|76049", "D|CC200|6200|21483", "D|CC300|6200|65686"}},
      // Type "P" rows keep their cost centre and merge; a row without one is stored under
      // "000", is not found by its empty key and so never merges (SGPS010's cash by share).
      // LOCATION and DIVISION from EMPLOYEE, the division "0000" on type "B".
      {"VUNT",
       &places,
       "VUNT",
       "PLAIN",
       "NO",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "LOCATION", "DIVISION"},
       {"6100", "2210", "2220"},
       {"D|CC100|6100|L1|D10|420000", "D|CC300|6100|L3|D30|330000", "C|000|2210|L2|0000|53578",
        "C|000|2210|L2|0000|53578", "C|000|2210|L2|0000|53594", "C|000|2220|L3|0000|272000"}},
      // EMPCODE the employee, CHAR1 the section (none on type "B"); sought with an empty
      // sub-key, so a row per posting.
      {"QELB",
       &places,
       "QELB",
       "PLAIN",
       "NO",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "CHAR1"},
       {"6100", "6120", "2220"},
       {"D|CC100|6100|SGPS001|S1|420000", "D|CC300|6100|SGPS020|S3|330000", "D|CC100|6120|SGPS001|S1|20000",
        "D|CC200|6120|SGPS002|S2|5000", "D|CC300|6120|SGPS002|S2|5000", "D|CC300|6120|SGPS020|S3|10000",
        "C||2220|SGPS020||272000"}},
      // Company QY with the item as sub-key: DEPARTMENT holds it, EMPCODE stays empty (so
      // rows are sought in vain: a row per posting), PROJECT "000". DEPARTMENT is 8 wide.
      {"QY company",
       &sample,
       "QY",
       "PLAIN",
       "PAYITEM",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "DEPARTMENT", "PROJECT"},
       {"6100", "6110", "2220"},
       {"D|CC100|6100||BASIC|000|420000", "D|CC300|6100||BASIC|000|330000", "D|CC200|6110||OTAMT|000|7763",
        "D|CC300|6110||OTAMT|000|7762", "C||2220||NETT_CHE|000|272000"}},
      // Layout QY, COSTCTR with its DEPARTMENT column: the sub-key "0000", or the cost-centre
      // row's department on type "P" accounts.
      {"QY layout",
       &sample,
       "KESTREL",
       "QY",
       "NO",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE"},
       {"6101", "2200", "2300"},
       {"D|CC100|6101|FIN|61661", "D|CC200|6101|WHS|166661", "D|CC300|6101|SAL|166678", "C||2200|0000|624220",
        "C|CC100|2300|FIN|1667", "C|CC200|2300|WHS|1667", "C|CC300|2300|SAL|1666"}},
      // Company KUZ: the GL line's description; the SDF rows marked.
      {"KUZ company",
       &sample,
       "KUZ",
       "PLAIN",
       "NO",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "GLDESC", "SDFITEM"},
       {"6100", "6210", "2110", "2200"},
       {"D|CC100|6100|Basic pay||420000", "D|CC300|6100|Basic pay||330000", "D||6210|Skills development levy|Y|800",
        "C||2110|SDF payable|Y|800", "C||2200|Nett pay by bank||624220"}},
      // Layout KUZ: no sub-key on debits, the line code on credits. The credit SDF cents come
      // off the row marked as the SDF item's, which only company KUZ marks: here none, so the
      // credit keeps 8.45 against the debit's 8.00.
      {"KUZ layout",
       &sample,
       "KESTREL",
       "KUZ",
       "NO",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE"},
       {"6100", "6210", "2100", "2110", "2300"},
       {"D|CC100|6100||420000", "D|CC300|6100||330000", "D||6210||800", "C||2100|01|416573", "C||2110|02|845",
        "C|CC100|2300|06|1667", "C|CC200|2300|06|1667", "C|CC300|2300|06|1666"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows;
    Outcome outcome = RunPosting(
        *c.folder, c.company,
        [&](TQRJNDia& d) {
          d.Run.LayoutCode = c.layout;
          d.Run.DetailText = c.detail;
        },
        {}, [&] { rows = RowsWith(c.fields, c.accounts); });
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(rows, Sorted(c.rows));
    if (c.balanced) ExpectBalanced(outcome);
  }
}

const char* const kGLTypeHeader = "ALLOW_DED_CODE,COST_CENTRE_CODE,USE_COSTCENTRE,GLCODE,BREAKITEM\n";

// The sample with these GLTYPE rows and the override accounts; with the employee's CPF on the
// CPF credit line too, and SGPS020's employee CPF a refund.
std::map<std::string, std::string> OverrideTables(const std::string& glType, bool employeeCPF = false) {
  std::map<std::string, std::string> tables{
      {"GLTYPE", kGLTypeHeader + glType},
      {"GLCODE", SampleTable("GLCODE", {},
                             "6125,Transport claims,P,31,N\n6126,Sales transport,P,32,N\n6127,Meal claims,P,41,N\n"
                             "2105,Employee CPF,B,71,N\n")}};
  if (!employeeCPF) return tables;
  tables["GLBODY"] = SampleTable("GLBODY", {{"C,01,TOTAL_CPF", "C,01,CPFEMPER"}}, "C,01,CPFEMPEE\n");
  tables["P_HTRX"] = SampleTable(
      "P_HTRX",
      {{"200608,SGPS020,M,31,3300.00,0,442.00,-680.00,0,2.45,0,3400.00,1122.00,2720.00,3400.00,100.00,0,CHQ000117,0,0",
        "200608,SGPS020,M,31,3300.00,0,442.00,680.00,0,2.45,0,3400.00,1122.00,2720.00,3400.00,100.00,0,CHQ000117,0,0"}});
  return tables;
}

// Layouts KUZ and QY with their company codes, whole journals.
TEST_F(GLCompanyVariants, TheJournalsOfKuzAndQy) {
  // KUZ: rows described by their GL line; debits without sub-key, credits keyed by their
  // line; the SDF rows marked, and the credit cents off the marked row, so it balances.
  const std::vector<std::string> kuz = Sorted({
      "D|CC100|6100||Basic pay||420000",         "D|CC300|6100||Basic pay||330000",
      "D|CC100|6101||Basic pay||61661",          "D|CC200|6101||Basic pay||166661",
      "D|CC300|6101||Basic pay||166678",         "D|CC200|6110||Overtime||7763",
      "D|CC300|6110||Overtime||7762",            "D|CC100|6120||Allowances||20000",
      "D|CC200|6120||Allowances||5000",          "D|CC300|6120||Allowances||15000",
      "D|CC200|6130||Meals||2500",               "D|CC300|6130||Meals||2500",
      "D|CC100|6130||Meals||3333",               "D|CC200|6130||Meals||3333",
      "D|CC300|6130||Meals||3334",               "D|CC100|6150||Bonus||100000",
      "D|CC100|6200||Employer CPF||76049",       "D|CC200|6200||Employer CPF||21483",
      "D|CC300|6200||Employer CPF||65686",       "D||6210||Skills development levy|Y|800",
      "C||2100|01|CPF payable||416573",          "C||2110|02|SDF payable|Y|800",
      "C||2200|03|Nett pay by bank||624220",     "C||2210|04|Nett pay in cash||160750",
      "C||2220|05|Nett pay by cheque||272000",   "C|CC100|2300|06|Staff loans||1667",
      "C|CC200|2300|06|Staff loans||1667",       "C|CC300|2300|06|Staff loans||1666",
      "C||2310|07|Community funds||200",
  });
  std::vector<std::string> rows;
  Outcome outcome = RunPosting(folders->Sample(), "KUZ", [](TQRJNDia& d) { d.Run.LayoutCode = "KUZ"; }, {}, [&] {
    rows = RowsWith({"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "GLDESC", "SDFITEM"});
  });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(rows, kuz);
  ExpectBalanced(outcome);

  // QY, with TRANSP routed by GLTYPE.adt and the claims with GST (MEDICAL on, GST account
  // 6290): the department (or "0000") is the sub-key, kept in DEPARTMENT; the override row
  // switches GLCOST's order to the department, so every later row merges by it (SGPS001's basic
  // pay, posted before, was the first of its key). The claims' allowance MEDCLM shares line 03:
  // SGPS002's 40.00 stays on it (its claim has no GST, so QY's form leaves it out); the others'
  // allowances are all claimed. Each claim with GST: ERAMT less GST under the employee's cost
  // centre, department "0000", project the claim's cost centre; the GST to 6290. SGPS020's
  // claim has no allowance, so the debits exceed the credits by its 30.00.
  const std::vector<std::string> qy = Sorted({
      "D|CC100|6100||FIN|000|420000",  "D|CC300|6100||SAL|000|330000",   "D|CC100|6101||FIN|000|61661",
      "D|CC200|6101||WHS|000|166661",  "D|CC300|6101||SAL|000|166678",   "D|CC200|6110||WHS|000|7763",
      "D|CC300|6110||SAL|000|7762",    "D|CC200|6120||WHS|000|2000",     "D|CC300|6120||SAL|000|2000",
      "D|CC100|6120||0000|CC100|2800", "D|CC100|6120||0000|CC300|2200",  "D|CC200|6120||0000|CC200|2000",
      "D|CC300|6120||0000||2700",      "D||6290||0000|000|790",          "D|CC900|6125||0000|000|40000",
      "D|CC200|6130||WHS|000|2500",    "D|CC300|6130||SAL|000|2500",     "D|CC100|6130||FIN|000|3333",
      "D|CC200|6130||WHS|000|3333",    "D|CC300|6130||SAL|000|3334",     "D|CC100|6150||FIN|000|100000",
      "D|CC100|6200||FIN|000|76049",   "D|CC200|6200||WHS|000|21483",    "D|CC300|6200||SAL|000|65686",
      "D||6210||0000|000|800",         "C||2100||0000|000|416573",       "C||2110||0000|000|800",
      "C||2200||0000|000|633570",  // the bank nett pay with SGPS001's 53.50 and SGPS002's 40.00
      "C||2210||0000|000|162890",  // SGPS010's cash with its 21.40
      "C||2220||0000|000|272000",      "C|CC100|2300||FIN|000|1667",     "C|CC200|2300||WHS|000|1667",
      "C|CC300|2300||SAL|000|1666",    "C||2310||0000|000|200",
  });
  auto tables = ClaimTables(kClaims);
  for (auto& [table, text] : OverrideTables("TRANSP,,CC900,6125,F\n")) tables[table] = text;
  const std::string folder = folders->WithTables("override-qy", tables);
  outcome = RunPosting(
      folder, "QY",
      [](TQRJNDia& d) {
        d.Run.LayoutCode = "QY";
        d.Run.GSTAccount = "6290";
        d.Run.MedicalFlag = true;
      },
      {},
      [&] { rows = RowsWith({"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "DEPARTMENT", "PROJECT"}); });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(rows, qy);
  long long debits = 0, credits = 0;
  for (const postingtest::GLRow& row : outcome.rows) (row.side == "D" ? debits : credits) += row.cents;
  EXPECT_EQ(debits - credits, 3000);
}

TEST_F(GLCompanyVariants, GLTypeRoutesAnItemToItsOwnAccount) {
  struct Case {
    const char* name;
    const char* company;
    const char* glType;  // GLTYPE rows: item, cost centre, cost centre to use, account, break
    const char* allowCt;
    std::set<std::string> accounts;
    std::vector<std::string> rows;  // side|cost centre|account|EMPCODE|CHAR1|cents
    bool employeeCPF = false;       // CPFEMPEE on the CPF credit line (the route adds it as a credit)
  };
  const std::vector<Case> cases{
      // TRANSP's 400.00 to 6125 in CC900, one row without sub-key; nothing left on its line.
      {"found", "KESTREL", "TRANSP,,CC900,6125,F\n", "", {"6120", "6125"}, {"D|CC900|6125|||40000"}},
      // A row per employee, with the employee's EMPMISC CHAR1.
      {"by employee",
       "KESTREL",
       "TRANSP,,CC900,6125,T\n",
       "",
       {"6120", "6125"},
       {"D|CC900|6125|SGPS001|IO-1000|20000", "D|CC900|6125|SGPS002|IO-2000|10000",
        "D|CC900|6125|SGPS020|IO-3000|10000"}},
      // "DEFAULT": the employee's own cost centre, unsplit, stored through CTRSETUP (and so
      // sought in vain next time). No sub-key: no CHAR1, whatever EMPMISC row the meals left
      // the cursor on.
      {"default cost centre",
       "KESTREL",
       "TRANSP,,DEFAULT,6125,F\n",
       "",
       {"6120", "6125"},
       {"D|100|6125|||20000", "D|200|6125|||10000", "D|300|6125|||10000"}},
      // An item GLTYPE.adt does not hold takes the GL lines.
      {"not found",
       "KESTREL",
       "BONUSX,,CC900,6125,F\n",
       "",
       {"6120", "6125"},
       {"D|CC100|6120|||20000", "D|CC200|6120|||5000", "D|CC300|6120|||15000"}},
      // A pay-header code by the GL lines' sign rule, here on the CPF line of both shares: the
      // employee's CPF withheld credits 880.00 + 200.00 + 481.05 + 292.50 = 1,853.55; SGPS020's
      // refund of 680.00 is a debit, as on the line.
      {"pay-header code",
       "KESTREL",
       "CPFEMPEE,,CC900,2105,F\n",
       "",
       {"2105"},
       {"C|CC900|2105|||185355", "D|CC900|2105|||68000"},
       true},
      // ALLOW_CT "YES": by the employee's first cost centre of the period and the item.
      // SGPS002's first is CC200, which has no row: its TRANSP takes its line.
      {"by cost centre",
       "KESTREL",
       "TRANSP,CC100,CC900,6125,F\nTRANSP,CC300,CC300,6126,F\n",
       "YES",
       {"6120", "6125", "6126"},
       {"D|CC900|6125|||20000", "D|300|6126|||10000", "D|CC200|6120|||5000", "D|CC300|6120|||5000"}},
      // ROF seeks the item alone on (cost centre, item): only a row whose cost centre holds the
      // item routes it; MEAL's own row does not.
      {"ROF",
       "ROF",
       "MEAL,CC100,CC900,6127,F\nBONUS,TRANSP,CC900,6125,F\n",
       "",
       {"6120", "6125", "6127", "6130"},
       {"D|CC900|6125|||40000", "D|CC200|6130||IO-2000|2500", "D|CC300|6130||IO-2000|2500",
        "D|CC100|6130||IO-2010|3333", "D|CC200|6130||IO-2010|3333", "D|CC300|6130||IO-2010|3334"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder =
        folders->WithTables(std::string("override-") + c.name, OverrideTables(c.glType, c.employeeCPF));
    std::vector<std::string> rows;
    Outcome outcome = RunPosting(
        folder, c.company, [&](TQRJNDia& d) { d.Run.AllowCtText = c.allowCt; }, {},
        [&] { rows = RowsWith({"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "CHAR1"}, c.accounts); });
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(rows, Sorted(c.rows));
    if (!c.employeeCPF) ExpectBalanced(outcome);
  }

  // The rows of an item GLTYPE.adt does not hold are the journal without GLTYPE rows.
  Outcome plain = RunPosting(folders->WithTables("override-none", OverrideTables("")), "KESTREL");
  Outcome notFound =
      RunPosting(folders->WithTables("override-not found", OverrideTables("BONUSX,,CC900,6125,F\n")), "KESTREL");
  EXPECT_EQ(notFound.rows, plain.rows);

  // ALLOW_CT "YES" and an employee without a cost centre of the period.
  const std::string unallocated = folders->WithTables(
      "override-unallocated", [] {
        auto tables = OverrideTables("TRANSP,CC100,CC900,6125,F\n");
        tables["COSTCTR"] = SampleTable("COSTCTR", {{"SGPS020,200608,CC300,100,SAL", ""}});
        return tables;
      }());
  Outcome stopped = RunPosting(unallocated, "KESTREL", [](TQRJNDia& d) { d.Run.AllowCtText = "YES"; });
  EXPECT_EQ(stopped.error, "SGPS020 Unable to locate Costctr Allocation!");
}

TEST_F(GLCompanyVariants, ClaimsAndTheOverrideRoute) {
  struct Case {
    const char* name;
    const char* glType;
    bool alwDtl;
    std::vector<std::string> rows;  // side|cost centre|account|EMPCODE|cents of 6120, 6125, 2310
  };
  const std::vector<Case> cases{
      // GLTYPE.adt empty, ALWDTL and MEDICAL on: the route is tried and finds nothing; the claims
      // post as without it. ALWDTL gives the recurring CDAC its cost centres on the credit line.
      {"empty",
       "",
       true,
       {"D|CC100|6120||23000", "D|CC200|6120||11140", "D|CC300|6120||17350", "C|CC200|2310||100",
        "C|CC300|2310||100"}},
      // A row of cost centre CC100 without item: the claims of CC100 go to its account and cost
      // centre, the item as sub-key; the others as ever.
      {"claims of a cost centre",
       ",CC100,CC900,6125,T\n",
       false,
       {"D|CC100|6120||20000", "D|CC200|6120||11140", "D|CC300|6120||17350", "D|CC900|6125|MEDCLM|3000",
        "C||2310||200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tables = ClaimTables(kClaims);
    tables["GLTYPE"] = std::string(kGLTypeHeader) + c.glType;
    tables["GLCODE"] = SampleTable("GLCODE", {}, "6125,Transport claims,P,31,N\n");
    const std::string folder = folders->WithTables(std::string("override-claims-") + c.name, tables);
    std::vector<std::string> rows;
    Outcome outcome = RunPosting(
        folder, "KESTREL",
        [&](TQRJNDia& d) {
          d.Run.MedicalFlag = true;
          d.Run.AlwDtlFlag = c.alwDtl;
        },
        {},
        [&] { rows = RowsWith({"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE"}, {"6120", "6125", "2310"}); });
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(rows, Sorted(c.rows));
    ExpectBalanced(outcome);
  }
}

}  // namespace variantstest
