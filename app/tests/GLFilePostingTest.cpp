// The GL file mode (GLPARA DETAIL "YES"): pay items posted to their GLFILE accounts through
// intermediate rows split by cost centre, turned into numbered debit and credit rows. The
// journals below are worked out by hand from the tables each test writes.
#include "app/tests/GLPostingSupport.h"

namespace glfiletest {

// A suite of its own, so that the posting's tests spread over the test run's entries.
class GLFilePosting : public postingtest::GLPosting {};
using postingtest::Outcome;
using postingtest::RunPosting;
using postingtest::SampleTable;

const char* const kPayHeader =
    "PERIOD,EMPCODE,CYCLE,PAYDAY,BASIC,TOTAL_NPL,CPFEMPER,CPFEMPEE,FWL,SDF,OTAMT,CPF_WAGE,TOTAL_CPF,NETT_WAGE,"
    "GROSS_WAGE,TOTAL_ALLOWANCE,TOTAL_DEDUCTION,REFERENCE_NO,SHIFTAMT,RESTAMT\n";

// SGPS002 (category OPS) alone in the period: basic pay and SDF from the pay row, its
// allowances and its cost-centre split as given; GLFILE names BASIC, MEAL, SDF and TRANSP.
std::map<std::string, std::string> FileTables(const std::string& basic, const std::string& sdf,
                                              const std::string& allowances, const std::string& split,
                                              const std::string& glfile = "") {
  return {
      {"P_HTRX", std::string(kPayHeader) + "200608,SGPS002,M,31," + basic + ",0,0,0,0," + sdf +
                     ",0,0,0,0,0,0,0,,0,0\n"},
      {"P_DTRXAW", "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\n" + allowances},
      {"COSTCTR", "EMPCODE,PERIOD,COST_CENTRE,PERCENT,DEPARTMENT\n" + split},
      {"GLFILE", glfile.empty() ? std::string("ALLOW_DED_CODE,DESCR,DR_ACCOUNT,CR_ACCOUNT,TYPE,DEFAULT\n"
                                              "BASIC,Basic pay,6100,2200,A,Y\nMEAL,Meal allowance,6130,2200,A,N\n"
                                              "SDF,Skills development levy,6210,2110,A,N\n"
                                              "TRANSP,Transport allowance,6120,2200,A,N\n")
                                : glfile},
  };
}

const char* const kSixtyForty = "SGPS002,200608,CC200,60,WHS\nSGPS002,200608,CC300,40,SAL\n";
// Transport 100.00 and a meal refund of 30.00, taken back from the employee.
const char* const kAllowances = "SGPS002,200608,M,TRANSP,100.00\nSGPS002,200608,M,MEAL,-30.00\n";

// GLCOST as "LINE|side|cost centre|account|description|cents|FORMAT_AMOUNT", by line and side.
std::vector<std::string> NumberedRows(TDataSet* cost) {
  std::vector<std::pair<std::pair<Integer, std::string>, std::string>> rows;
  for (cost->First(); !cost->Eof(); cost->Next()) {
    std::string row = cost->FieldByName("LINE")->AsString() + "|";
    for (const char* name : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "GLDESC"})
      row += cost->FieldByName(name)->AsString() + "|";
    row += std::to_string(postingtest::Cents(cost->FieldByName("AMOUNT")->AsCurrency())) + "|" +
           cost->FieldByName("FORMAT_AMOUNT")->AsString();
    rows.push_back({{cost->FieldByName("LINE")->AsInteger(), cost->FieldByName("DEBIT_CREDIT")->AsString()}, row});
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& row : rows) out.push_back(row.second);
  return out;
}

struct FileRun {
  Outcome outcome;
  std::vector<std::string> rows;
};

FileRun RunFileMode(const std::string& folder, const char* company, bool typeFlag = false) {
  FileRun run;
  run.outcome = RunPosting(
      folder, company,
      [&](TQRJNDia& d) {
        d.Run.DetailText = "YES";
        d.Run.DetailFlag = true;
        DataModule1->GLTypeFlag = typeFlag;
      },
      {}, [&] { run.rows = NumberedRows(TDataGL1Probe::JournalRows(*DataGL1)); });
  return run;
}

void ExpectBalancedWithoutDetailRows(const FileRun& run) {
  postingtest::ExpectBalanced(run.outcome);
  for (const postingtest::GLRow& row : run.outcome.rows) EXPECT_NE(row.side, "X") << row;
}

// Basic pay 1000.00, transport 100.00 and the meal refund split 60/40 over CC200 and CC300:
// one debit and one credit row per intermediate row, each numbered, in cost-centre order; GLSUPP
// turns CC200's salary account 6100 into 6101 (CC300 keeps 6100); the refund is posted with
// its sides swapped; cost centres through CTRSETUP, none on the type "B" accounts.
TEST_F(GLFilePosting, FileModeTurnsEachShareIntoADebitAndACreditRow) {
  const FileRun run = RunFileMode(folders->WithTables("file", FileTables("1000.00", "0", kAllowances, kSixtyForty)),
                                  "KESTREL");
  ASSERT_EQ(run.outcome.error, "");
  EXPECT_EQ(run.rows, (std::vector<std::string>{
                          "1|D|200|6101|Wages - operations|60000|", "2|C||2200|Bank|60000|",
                          "3|D||2200|Bank|1800|",                   "4|C|200|6130|Meal allowances|1800|",
                          "5|D|200|6120|Allowances|6000|",          "6|C||2200|Bank|6000|",
                          "7|D|300|6100|Salaries|40000|",           "8|C||2200|Bank|40000|",
                          "9|D||2200|Bank|1200|",                   "10|C|300|6130|Meal allowances|1200|",
                          "11|D|300|6120|Allowances|4000|",         "12|C||2200|Bank|4000|",
                      }));
  ExpectBalancedWithoutDetailRows(run);
}

// With the GLTYPE flag the rows merge: type "B" accounts into one row per side without cost
// centre, type "P" accounts into one per category, cost centre and account, their account
// prefixed by the category. A merged row takes the line counter as it stands.
TEST_F(GLFilePosting, FileModeMergesByAccountTypeWithTheGLTypeFlag) {
  const FileRun run = RunFileMode(
      folders->WithTables("file-merged", FileTables("1000.00", "0", kAllowances, kSixtyForty)), "KESTREL", true);
  ASSERT_EQ(run.outcome.error, "");
  EXPECT_EQ(run.rows, (std::vector<std::string>{
                          "1|D|200|OPS6101|Wages - operations|60000|",
                          "4|C|200|OPS6130|Meal allowances|1800|",
                          "5|D|200|OPS6120|Allowances|6000|",
                          "6|D|300|OPS6100|Salaries|40000|",
                          "6|D||2200|Bank|3000|",
                          "7|C|300|OPS6130|Meal allowances|1200|",
                          "8|C||2200|Bank|110000|",
                          "8|D|300|OPS6120|Allowances|4000|",
                      }));
  ExpectBalancedWithoutDetailRows(run);
}

// The company with amount texts: 1500.00 is "1500" and 1500.50 is "1500.50"; only accounts
// beginning with "4" keep the cost centre.
TEST_F(GLFilePosting, FileModeWritesAmountTextsAndRevenueCentres) {
  const std::string glfile =
      "ALLOW_DED_CODE,DESCR,DR_ACCOUNT,CR_ACCOUNT,TYPE,DEFAULT\n"
      "BASIC,Basic pay,4100,2200,A,Y\nTRANSP,Transport allowance,6120,4200,A,N\n";
  auto tables = FileTables("1500.00", "0", "SGPS002,200608,M,TRANSP,1500.50\n", "SGPS002,200608,CC200,100,WHS\n",
                           glfile);
  tables["GLCODE"] = SampleTable("GLCODE", {}, "4100,Sales,P,200,N\n4200,Recharges,B,210,N\n");
  const FileRun run = RunFileMode(folders->WithTables("file-texts", tables), "TAVIN");
  ASSERT_EQ(run.outcome.error, "");
  EXPECT_EQ(run.rows, (std::vector<std::string>{
                          "1|D|200|4100|Sales|150000|1500",
                          "2|C||2200|Bank|150000|1500",
                          "3|D||6120|Allowances|150050|1500.50",
                          "4|C|200|4200|Recharges|150050|1500.50",
                      }));
}

// GLTYPE.adt moves an item's shares to another cost centre: by item in general (both shares
// then make one row), by cost centre and item for the company that keys it so (only CC300's
// share moves; CC200's keeps GLSUPP's substitution).
TEST_F(GLFilePosting, FileModeTakesTheCostCentreOfGLTYPE) {
  const std::string glType = "ALLOW_DED_CODE,COST_CENTRE_CODE,USE_COSTCENTRE,GLCODE,BREAKITEM\n";
  struct Case {
    const char* company;
    std::string rows;
    std::vector<std::string> expected;
  } cases[] = {
      {"KESTREL", glType + "BASIC,,CC900,,F\n",
       {"1|D|CC900|6100|Salaries|100000|", "2|C||2200|Bank|100000|"}},
      {"ROF", glType + "BASIC,CC300,CC900,,F\n",
       {"1|D|200|6101|Wages - operations|60000|", "2|C||2200|Bank|60000|", "3|D|CC900|6100|Salaries|40000|",
        "4|C||2200|Bank|40000|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    auto tables = FileTables("1000.00", "0", "", kSixtyForty);
    tables["GLTYPE"] = c.rows;
    const FileRun run = RunFileMode(folders->WithTables(std::string("file-type-") + c.company, tables), c.company);
    ASSERT_EQ(run.outcome.error, "");
    EXPECT_EQ(run.rows, c.expected);
  }
}

// One employee's SDF of 123.45, split 50/50 into 61.73 and 61.72: the cents come off the
// first, so the journal carries the levy in whole dollars.
TEST_F(GLFilePosting, FileModeTakesTheSDFCentsOffTheFirstShare) {
  const FileRun run = RunFileMode(
      folders->WithTables("file-sdf", FileTables("0", "123.45", "", "SGPS002,200608,CC200,50,WHS\n"
                                                                    "SGPS002,200608,CC300,50,SAL\n")),
      "KESTREL");
  ASSERT_EQ(run.outcome.error, "");
  EXPECT_EQ(run.rows, (std::vector<std::string>{
                          "1|D||6210|Skills development levy|6128|",
                          "2|C||2110|SDF payable|6128|",
                          "3|D||6210|Skills development levy|6172|",
                          "4|C||2110|SDF payable|6172|",
                      }));
}

// An item without a debit account stops the run before any row is written (in the conversion
// it would leave the journal half made); an allowance item GLFILE does not name is an error row
// of the error pass.
TEST_F(GLFilePosting, FileModeStopsOnAnUndefinedAccountAndReportsItemsItLacks) {
  const std::string withoutDebit =
      "ALLOW_DED_CODE,DESCR,DR_ACCOUNT,CR_ACCOUNT,TYPE,DEFAULT\n"
      "BASIC,Basic pay,6100,2200,A,Y\nTRANSP,Transport allowance,,2200,A,N\n";
  const FileRun stopped = RunFileMode(
      folders->WithTables("file-undefined",
                          FileTables("1000.00", "0", "SGPS002,200608,M,TRANSP,100.00\n", kSixtyForty, withoutDebit)),
      "KESTREL");
  EXPECT_EQ(stopped.outcome.error,
            "Employee# SGPS002 item \"TRANSP\" amount 100.00 has no debit account in its GL file row !");
  EXPECT_EQ(stopped.outcome.rows, std::vector<postingtest::GLRow>{});

  const FileRun missing = RunFileMode(
      folders->WithTables("file-missing", FileTables("1000.00", "0", "SGPS002,200608,M,LOAN,-50.00\n", kSixtyForty)),
      "KESTREL");
  EXPECT_EQ(missing.outcome.tag, 1);
  EXPECT_EQ(missing.outcome.rows,
            (std::vector<postingtest::GLRow>{{"X", "X", "Staff loan repayment", "LOAN", -5000, "", "", 0, 0}}));
}

// The sample's company of this mode (GLPARA DETAIL "YES"), its period worked out by hand from
// the sample's tables. Items in GLFILE's key order per employee (pay-row items, then
// allowances), each split by the cost-centre rows into an intermediate row per cost centre,
// item and category (shares of one key summed). Deductions are negative, so their sides are
// swapped: employee CPF debits the bank and credits CPF payable. The run's SDF of 8.45 carries
// its 0.45 off the first SDF row. Cost centres through CTRSETUP, on debit rows but those of
// type "B" accounts, on credit rows only of type "P" accounts.
//
// Without the GLTYPE flag the category is empty: the shares of an item in a cost centre are
// summed over the employees (CC100: SGPS001 and SGPS010's third; CC300: SGPS002's half,
// SGPS010's third and SGPS020), the rows read by cost centre as they were made, each giving a
// numbered debit and credit row; the SDF cents come off CC100's 2.67.
const std::vector<std::string> kSampleFileJournalRowByRow{
      "1|D|100|6100|Salaries|481661|", "2|C||2200|Bank|481661|",
      "3|D||2200|Bank|117749|", "4|C||2100|CPF payable|117749|",
      "5|D|100|6200|Employer CPF|76049|", "6|C||2100|CPF payable|76049|",
      "7|D||6210|Skills development levy|222|", "8|C||2110|SDF payable|222|",
      "9|D|100|6150|Bonus|100000|", "10|C||2200|Bank|100000|",
      "11|D|100|6120|Allowances|20000|", "12|C||2200|Bank|20000|",
      "13|D||2200|Bank|1667|", "14|C|100|2300|Staff loans|1667|",
      "15|D|100|6130|Meal allowances|3333|", "16|C||2200|Bank|3333|",
      "17|D|200|6101|Wages - operations|166661|", "18|C||2200|Bank|166661|",
      "19|D||2200|Bank|33802|", "20|C||2100|CPF payable|33802|",
      "21|D|200|6200|Employer CPF|21483|", "22|C||2100|CPF payable|21483|",
      "23|D|200|6110|Overtime|7763|", "24|C||2200|Bank|7763|",
      "25|D||6210|Skills development levy|167|", "26|C||2110|SDF payable|167|",
      "27|D||2200|Bank|100|", "28|C||2310|Community funds payable|100|",
      "29|D|200|6130|Meal allowances|5833|", "30|C||2200|Bank|5833|",
      "31|D|200|6120|Allowances|5000|", "32|C||2200|Bank|5000|",
      "33|D||2200|Bank|1667|", "34|C|200|2300|Staff loans|1667|",
      "35|D|300|6100|Salaries|496678|", "36|C||2200|Bank|496678|",
      "37|D||2200|Bank|101804|", "38|C||2100|CPF payable|101804|",
      "39|D|300|6200|Employer CPF|65686|", "40|C||2100|CPF payable|65686|",
      "41|D|300|6101|Wages - operations|7762|", "42|C||2200|Bank|7762|",
      "43|D||6210|Skills development levy|411|", "44|C||2110|SDF payable|411|",
      "45|D||2200|Bank|100|", "46|C||2310|Community funds payable|100|",
      "47|D|300|6130|Meal allowances|5834|", "48|C||2200|Bank|5834|",
      "49|D|300|6120|Allowances|15000|", "50|C||2200|Bank|15000|",
      "51|D||2200|Bank|1666|", "52|C|300|2300|Staff loans|1666|",
};

// With the GLTYPE flag, as the start-up buttons set it: the intermediate rows read by cost
// centre alone (CC100's ADM rows, then its OPS rows; CC300's OPS rows, then SGPS020's SAL
// rows), type "P" accounts prefixed by the category and summed per cost centre, type "B"
// accounts summed into one row per side; a row met again takes the line counter as it stands.
const std::vector<std::string> kSampleFileJournal{
      "1|D|100|ADM6100|Salaries|420000|",
      "5|D|100|ADM6200|Employer CPF|70200|",
      "8|D|100|ADM6150|Bonus|100000|",
      "9|D|100|ADM6120|Allowances|20000|",
      "10|D|100|OPS6100|Salaries|61661|",
      "11|D|100|OPS6200|Employer CPF|5849|",
      "12|C|100|OPS2300|Staff loans|1667|",
      "13|D|100|OPS6130|Meal allowances|3333|",
      "14|D|200|OPS6101|Wages - operations|166661|",
      "15|D|200|OPS6200|Employer CPF|21483|",
      "16|D|200|OPS6110|Overtime|7763|",
      "18|D|200|OPS6130|Meal allowances|5833|",
      "19|D|200|OPS6120|Allowances|5000|",
      "20|C|200|OPS2300|Staff loans|1667|",
      "21|D|300|OPS6100|Salaries|166678|",
      "22|D|300|OPS6200|Employer CPF|21486|",
      "23|C||2310|Community funds payable|200|",
      "23|D|300|OPS6101|Wages - operations|7762|",
      "24|D|300|OPS6130|Meal allowances|5834|",
      "25|D|300|OPS6120|Allowances|5000|",
      "26|C|300|OPS2300|Staff loans|1666|",
      "27|D|300|SAL6100|Salaries|330000|",
      "27|D||2200|Bank|258555|",
      "28|C||2100|CPF payable|416573|",
      "28|C||2110|SDF payable|800|",
      "28|D|300|SAL6200|Employer CPF|44200|",
      "28|D||6210|Skills development levy|800|",
      "29|C||2200|Bank|1315525|",
      "29|D|300|SAL6120|Allowances|10000|",
};

// The dialog's layout code and detail mode as the company's GLPARA rows give them.
void TakeRunParameters(TQRJNDia& d) {
  const TGLParameters parameters = ReadGLParameters(DataModule1->AdsConnection1, d.Run.CompanyCode);
  ASSERT_TRUE(parameters.Find("ID"));
  d.Run.LayoutCode = parameters.Text("ID");
  ASSERT_TRUE(parameters.Find("DETAIL"));
  d.Run.DetailText = parameters.Text("DETAIL");
  d.Run.DetailFlag = d.Run.DetailText == "YES";
  EXPECT_TRUE(d.Run.DetailFlag);
}

TEST_F(GLFilePosting, FileModeJournalOfTheSample) {
  const std::string folder = folders->Sample();
  for (const bool typeFlag : {true, false}) {
    SCOPED_TRACE(typeFlag ? "GLTYPE" : "row by row");
    FileRun run;
    run.outcome = RunPosting(
        folder, "HALDEN",
        [&](TQRJNDia& d) {
          TakeRunParameters(d);
          DataModule1->GLTypeFlag = typeFlag;
        },
        {}, [&] { run.rows = NumberedRows(TDataGL1Probe::JournalRows(*DataGL1)); });
    ASSERT_EQ(run.outcome.error, "");
    EXPECT_EQ(run.outcome.tag, 0);
    EXPECT_EQ(run.rows, typeFlag ? kSampleFileJournal : kSampleFileJournalRowByRow);
    ExpectBalancedWithoutDetailRows(run);
  }
}

long long DebitTotal(const Outcome& outcome) {
  long long total = 0;
  for (const postingtest::GLRow& row : outcome.rows)
    if (row.side == "D") total += row.cents;
  return total;
}

// HALDEN's journal of the sample, every item a debit and a credit of its amount: BASIC 4200.00
// + 2100.00 + 1850.00 + 3300.00 = 11450.00, OTAMT 155.25, TRANSP 400.00, MEAL 150.00, CPFEMPER
// 1632.18, CPFEMPEE 2533.55 (stored negative, sides swapped), SDF 8.45 less its 0.45 cents,
// LOAN 50.00, CDAC 2.00, BONUS 1000.00: 17380.98. With 100.00 of SGPS001's leave encashment
// (ANLV_BAL) under a GLFILE row "ANLV_BAL" or "MSO" (the code the encashment is also known
// by): 17480.98. An allowance paid with no GLFILE row to post to stops the run: the error
// pass names the items GLFILE lacks, but passes over an empty code.
TEST_F(GLFilePosting, FileModePostsEveryAmountOrStops) {
  std::string pay = SampleTable("P_HTRX", {});
  std::string withEncashment;
  std::istringstream lines(pay);
  for (std::string line; std::getline(lines, line);)
    withEncashment += line + (withEncashment.empty() ? ",ANLV_BAL"
                              : line.rfind("200608,SGPS001,M,", 0) == 0 ? ",100.00"
                                                                        : ",0") + "\n";
  struct Case {
    const char* name;
    std::map<std::string, std::string> tables;
    long long total;
    const char* error;
  };
  const std::vector<Case> cases{
      {"sample", {}, 1738098, ""},
      {"ANLV_BAL",
       {{"P_HTRX", withEncashment}, {"GLFILE", SampleTable("GLFILE", {}, "ANLV_BAL,Leave encashment,6120,2200,A,N\n")}},
       1748098, ""},
      {"MSO",
       {{"P_HTRX", withEncashment}, {"GLFILE", SampleTable("GLFILE", {}, "MSO,Leave encashment,6120,2200,A,N\n")}},
       1748098, ""},
      {"empty code",
       {{"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS002,200608,M,,25.00\n")}},
       -1, "Employee# SGPS002 item \"\" amount 25.00 has no GL file row to post to !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.tables.empty() ? folders->Sample() : folders->WithTables(std::string("file-") + c.name, c.tables);
    Outcome outcome = RunPosting(folder, "HALDEN", TakeRunParameters);
    EXPECT_EQ(outcome.error, c.error);
    if (c.total < 0) continue;
    EXPECT_EQ(outcome.tag, 0);
    EXPECT_EQ(DebitTotal(outcome), c.total);
    postingtest::ExpectBalanced(outcome);
    for (const postingtest::GLRow& row : outcome.rows) EXPECT_NE(row.side, "X") << row;
  }
}

}  // namespace glfiletest
