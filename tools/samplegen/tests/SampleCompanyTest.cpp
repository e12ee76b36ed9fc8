// The sample company: every payroll table opens with the orders the payroll selects, the
// rows the start-up buttons look for are there, and two builds hold identical rows.
#include "tools/samplegen/SampleCompany.h"

#include <gtest/gtest.h>

#include "tools/samplegen/tests/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "platform/engine/Ace.h"
#include "platform/runtime/Exceptions.h"

namespace fs = std::filesystem;

namespace {

std::string SourceFolder() { return KOVAR_SAMPLE_SOURCE; }

// Reads the engine's last error, so it has to run straight after the call that failed, before
// another engine call can replace it. Streamed into an EXPECT it does so, since gtest evaluates
// the message only when the check fails.
std::string ErrorText() {
  UNSIGNED32 code = 0;
  char text[600] = {};
  UNSIGNED16 len = sizeof text;
  AdsGetLastError(&code, text, &len);
  return std::to_string(code) + " " + text;
}

// Holds one connection for the length of a scope. A failed connect is recorded as a test failure
// but does not stop the test. The tests declare it after the TempFolder it reads, so it
// disconnects before that folder object is destroyed, and they close their tables before it goes
// out of scope.
class Connected {
 public:
  explicit Connected(const std::string& folder) { EXPECT_EQ(AdsConnect(folder.c_str(), &handle), AE_SUCCESS) << ErrorText(); }
  ~Connected() { AdsDisconnect(handle); }
  ADSHANDLE handle = 0;
};

// The caller owns the handle and closes it with AdsCloseTable. Failures are non-fatal, so a test
// goes on and reports the other tables too. The password is given to each table, encrypted or not,
// and the call is expected to succeed for both.
ADSHANDLE Open(ADSHANDLE connection, const std::string& name) {
  ADSHANDLE table = 0;
  EXPECT_EQ(AdsOpenTable(connection, name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table), AE_SUCCESS)
      << name << ": " << ErrorText();
  // The payroll's password, as the payroll gives it: it opens the encrypted tables' rows.
  EXPECT_EQ(AdsEnableEncryption(table, "PLUTO7305"), AE_SUCCESS) << name << ": " << ErrorText();
  return table;
}

// Every record image of the table, in physical order.
std::vector<std::string> Records(ADSHANDLE table) {
  std::vector<std::string> records;
  UNSIGNED32 length = 0;
  EXPECT_EQ(AdsGetRecordLength(table, &length), AE_SUCCESS);
  EXPECT_EQ(AdsGotoTop(table), AE_SUCCESS);
  // The end is tested before the first read, so an empty table gives no records. An engine error
  // from AdsAtEOF ends the loop as well.
  for (UNSIGNED16 eof = 0; AdsAtEOF(table, &eof) == AE_SUCCESS && !eof; AdsSkip(table, 1)) {
    std::string image(length, '\0');
    // Set afresh for each record, because the call takes the buffer size in this variable and
    // returns the image's length in it.
    UNSIGNED32 len = length;
    EXPECT_EQ(AdsGetRecord(table, reinterpret_cast<UNSIGNED8*>(image.data()), &len), AE_SUCCESS) << ErrorText();
    image.resize(len);
    records.push_back(image);
  }
  return records;
}

// A field of the current record as text, without its trailing blanks, so that a value padded to
// its field's width compares equal to the plain text. Leading blanks are kept. The text must fit
// the 256-byte buffer, or the check on AdsGetField fails.
std::string Text(ADSHANDLE table, const char* field) {
  char buffer[256] = {};
  UNSIGNED32 len = sizeof buffer;
  EXPECT_EQ(AdsGetField(table, field, reinterpret_cast<UNSIGNED8*>(buffer), &len, 0), AE_SUCCESS) << ErrorText();
  std::string text(buffer, len);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The "FIELD;FIELD" segments of each index of an open table.
std::set<std::string> IndexSegments(ADSHANDLE table) {
  ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
  // Goes in as the room in the array and comes back as the number of indexes found.
  UNSIGNED16 count = ADS_MAX_INDEXES;
  EXPECT_EQ(AdsGetAllIndexes(table, indexes, &count), AE_SUCCESS) << ErrorText();
  std::set<std::string> result;
  for (UNSIGNED16 i = 0; i < count; ++i) {
    UNSIGNED16 segments = 0;
    AdsGetNumSegments(indexes[i], &segments);
    std::string joined;
    for (UNSIGNED16 s = 0; s < segments; ++s) {  // segments count from 0
      char name[ADS_MAX_FIELD_NAME + 1] = {};
      UNSIGNED16 len = sizeof name;
      EXPECT_EQ(AdsGetSegmentFieldname(indexes[i], s, name, &len), AE_SUCCESS) << ErrorText();
      // The separator goes before each segment but the first: EMP_NO then YEAR gives
      // "EMP_NO;YEAR". Segment order is kept, so "YEAR;EMP_NO" would be a different entry.
      joined += (s > 0 ? ";" : "") + std::string(name, len);
    }
    // Two indexes over the same fields in the same order become one entry, so the set tells which
    // orders exist and not how many indexes there are.
    result.insert(joined);
  }
  return result;
}

// A missing index is an answer here and not a test failure; the caller reports it with the table's
// name.
bool HasIndexNamed(ADSHANDLE table, const char* name) {
  ADSHANDLE index = 0;
  return AdsGetIndexHandle(table, name, &index) == AE_SUCCESS;
}

// The tables the payroll opens and the orders it selects on each, by index name where it
// names one and otherwise by fields.
struct Order {
  const char* table;
  // Written exactly as IndexSegments joins them, since the test looks this text up in its result.
  const char* fields;
  const char* name;  // nullptr: chosen by fields
};
// A table has one row for each order selected on it, so GLCOST stands here six times. The distinct
// names here and in kUnorderedTables together must equal the schema's tables: a table added to the
// schema needs an entry in one of the two lists.
const Order kOrders[] = {
    {"PAYPARA1", "YEAR", "PRIMARY"},
    {"GLPARA", "ID;KEY", "ID"},
    {"GLPARA", "CODE;KEY", "CODE2"},
    {"OUTGL_D", "CODE;FIELDTYPE", nullptr},
    {"EXCELTEMPLATE", "TABLENAME;SEQ_NO", nullptr},
    {"CODE", "CATEGORY;CODE", nullptr},
    {"PSMAPCODE", "CATEGORY;PSCODE", nullptr},
    {"GLCODE", "GLCODE", nullptr},
    {"GLLINE", "DEBIT_CREDIT;LINE", nullptr},
    {"GLBODY", "DEBIT_CREDIT;LINE;ALLOW_DED_CODE", nullptr},
    {"GLBODY", "ALLOW_DED_CODE;DEBIT_CREDIT", nullptr},
    {"GLHEADER", "DEBIT_CREDIT;CATEGORY;LINE", nullptr},
    {"GLTYPE", "ALLOW_DED_CODE;GLCODE", nullptr},
    {"GLTYPE", "COST_CENTRE_CODE;ALLOW_DED_CODE", nullptr},
    {"GLFILE", "ALLOW_DED_CODE", "ALLOW_DED_CODE"},
    {"GLSUPP", "COST_CENTRE;STD_GL", nullptr},
    {"GLMAP", "COSTCENTRE;ACCT", "PRIMARY"},
    {"CTRSETUP", "CODE", "PRIMARY"},
    {"CPF", "YEAR;CPF_CAT;CPF_AGE_TYPE", nullptr},
    {"INVOICE_TYPE_NEW", "INVOICE_TYPE_NEW_ID", "INVOICE_TYPE_NEW_ID"},
    {"DAYCOST", "EMPCODE;PERIOD;CITY;PRODUCT;SEGMENT;PROJECT", nullptr},
    {"EMPLOYEE", "EMP_NO", nullptr},
    {"EMPMISC", "EMP_NO", nullptr},
    {"EMPLOYMT", "EMP_NO", nullptr},
    {"GILBRAKE", "EMP_NO", nullptr},
    {"EMP_ALW", "EMP_NO;ALLOW_CODE;ID", nullptr},
    {"EMP_BNK", "EMP_CODE;BANK_ID;BANK_AC_NO", nullptr},
    {"EMP_BNK", "EMP_CODE;BANK_ID;BANK_AC_NO;CYCLE", nullptr},
    {"PAY_BANK", "BANK_ID;BANK_BRANCH", nullptr},
    {"COSTCTR", "EMPCODE;PERIOD;COST_CENTRE", nullptr},
    {"P_HTRX", "EMPCODE;PERIOD;CYCLE;PAYDAY", nullptr},
    {"P_DTRXAW", "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE", nullptr},
    {"YTDEMPL", "EMPCODE;PERIOD;CYCLE", nullptr},
    {"ALLOWNCE", "ALLOW_CODE;YEAR", nullptr},
    {"EMP_PROS", "EMP_CODE", nullptr},
    {"LEAV_TRX", "LEAVE_CODE;EMPCODE;DATE;ID", nullptr},
    {"PGRP_HDR", "PAY_GROUP;YEAR", nullptr},
    {"EMP_OTH", "EMP_NO;YEAR", nullptr},
    {"EMP_CLD", "EMP_NO;DATE", nullptr},
    {"GLCOST", "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE", nullptr},
    {"GLCOST", "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT", nullptr},
    {"GLCOST", "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE", nullptr},
    {"GLCOST", "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT;PROJECT", nullptr},
    {"GLCOST", "LINE", nullptr},
    {"GLCOST", "PROJECT", nullptr},
    {"P_HIST3", "USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID", nullptr},
    {"P_HIST5", "USERID;DEPT_CODE;COL_DESC1;COL_DESC2", nullptr},
};

// Tables the payroll names without selecting an order.
const char* const kUnorderedTables[] = {"REPORTS", "SETCODE", "TRNNO",    "GLBONUCPFER", "GLREPORT", "EMPSERV",
                                        "MEDICAL", "EMPLEAVE", "TRAINING", "EDUCATE",    "PGRP_TRX", "PUBLIC", "GLTRADE"};

// One build shared by the tests of the suite; a failing build fails each test (a failure in
// SetUpTestSuite would only mark them skipped).
class SampleCompany : public ::testing::Test {
 protected:
  // The first test to run does the build. folder_ is set before the build starts, so after a
  // failure the later tests do not build again: they find folder_ set and built_ still false, and
  // stop at the last check. A fatal failure in SetUp keeps gtest from running the test's body.
  void SetUp() override {
    if (!folder_) {
      folder_ = std::make_unique<TempFolder>();
      ASSERT_NO_THROW(BuildSampleCompany(SourceFolder(), folder_->Path("company")));
      built_ = true;
    }
    ASSERT_TRUE(built_) << "the sample company did not build";
  }
  // Lets the shared folder go after the suite's last test instead of leaving it to the destruction
  // of statics at program exit.
  static void TearDownTestSuite() { folder_.reset(); }
  // Usable only once SetUp has created folder_, and so from the test bodies.
  static std::string Company() { return folder_->Path("company"); }

  static inline std::unique_ptr<TempFolder> folder_;
  static inline bool built_ = false;
};

}  // namespace

TEST_F(SampleCompany, EveryTableOpensWithTheOrdersThePayrollSelects) {
  Connected db(Company());
  std::set<std::string> named;
  for (const Order& order : kOrders) {
    named.insert(order.table);
    ADSHANDLE table = Open(db.handle, order.table);
    EXPECT_TRUE(IndexSegments(table).count(order.fields)) << order.table << " lacks an index on " << order.fields;
    if (order.name) {
      EXPECT_TRUE(HasIndexNamed(table, order.name)) << order.table << " " << order.name;
    }
    AdsCloseTable(table);
  }
  for (const char* name : kUnorderedTables) {
    named.insert(name);
    AdsCloseTable(Open(db.handle, name));
  }
  // Names as the payroll writes them, in any letter case and with or without the extension.
  for (const char* name : {"PAYPARA1.ADT", "CTRSETUP.adt", "GLTYPE.adt", "p_hist3", "P_htrx", "Employee"})
    AdsCloseTable(Open(db.handle, name));
  // The schema holds the tables named above and no others.
  std::set<std::string> inSchema;
  // Compared in both directions: a schema table missing from the lists fails, and so does a listed
  // table the schema lacks. The spellings opened just above are left out of the set, as "p_hist3"
  // or "CTRSETUP.adt" would count as further tables.
  for (const SampleTable& t : ReadSampleSchema(SourceFolder())) inSchema.insert(t.name);
  EXPECT_EQ(inSchema, named);
}

TEST_F(SampleCompany, HoldsTheRowsTheStartUpButtonsLookFor) {
  Connected db(Company());
  ADSHANDLE para = Open(db.handle, "PAYPARA1");
  std::map<std::string, std::string> formats;
  for (UNSIGNED16 eof = 0; AdsAtEOF(para, &eof) == AE_SUCCESS && !eof; AdsSkip(para, 1))
    formats[Text(para, "YEAR")] = Text(para, "G_DATEFORMAT");
  AdsCloseTable(para);
  // The whole map is compared, so a third year in PAYPARA1 fails the test just as a changed date
  // format does.
  EXPECT_EQ(formats, (std::map<std::string, std::string>{{"2003", "DD/MM/YYYY"}, {"2006", "MM/DD/YYYY"}}));

  ADSHANDLE glpara = Open(db.handle, "GLPARA");
  std::map<std::string, std::string> layouts;
  AdsGotoTop(glpara);
  for (UNSIGNED16 eof = 0; AdsAtEOF(glpara, &eof) == AE_SUCCESS && !eof; AdsSkip(glpara, 1)) {
    // GLPARA holds rows under other keys as well; only those with KEY "ID" count as layouts here.
    if (Text(glpara, "KEY") == "ID") layouts[Text(glpara, "CODE")] = Text(glpara, "PARAMETER");
  }
  AdsCloseTable(glpara);
  EXPECT_TRUE(layouts.count("BRAXEL"));
  EXPECT_TRUE(layouts.count("GEP"));

  ADSHANDLE serv = Open(db.handle, "EMPSERV");
  std::set<std::string> masterEmployees, servedEmployees;
  AdsGotoTop(serv);
  for (UNSIGNED16 eof = 0; AdsAtEOF(serv, &eof) == AE_SUCCESS && !eof; AdsSkip(serv, 1)) {
    servedEmployees.insert(Text(serv, "EMP_NO"));
    // The MASTER employees are a subset of the served ones, which take in the rows of all users.
    if (Text(serv, "USERID") == "MASTER") masterEmployees.insert(Text(serv, "EMP_NO"));
  }
  AdsCloseTable(serv);
  EXPECT_TRUE(masterEmployees.count("SGPS020"));
  EXPECT_GE(masterEmployees.size(), 3u);

  ADSHANDLE pay = Open(db.handle, "P_HTRX");
  std::set<std::string> periods;
  AdsGotoTop(pay);
  for (UNSIGNED16 eof = 0; AdsAtEOF(pay, &eof) == AE_SUCCESS && !eof; AdsSkip(pay, 1)) {
    periods.insert(Text(pay, "PERIOD"));
    // MASTER serves every paid employee but the one the weekly company's second user pays
    // without a bank row.
    const std::string employee = Text(pay, "EMPCODE");
    // SGPS050 only has to be served by some user; every other paid employee needs a MASTER row.
    // The employee's number is printed on failure, since the loop checks many rows on one line of
    // code.
    EXPECT_TRUE(employee == "SGPS050" ? servedEmployees.count(employee) : masterEmployees.count(employee)) << employee;
  }
  AdsCloseTable(pay);
  // Both periods must occur and no other may, so pay rows added for a further month need a change
  // here.
  EXPECT_EQ(periods, (std::set<std::string>{"200608", "200609"}));
}

TEST_F(SampleCompany, ClaimsAndKeyedCompanyParameters) {
  // Claims approved and not, held and not, with GST and without, with a cost centre and without
  // (the last of the weekly company's form, without one).
  Connected db(Company());
  ADSHANDLE claims = Open(db.handle, "MEDICAL");
  // A vector and not a set: the claims must come in this order, and a repeated row would show.
  std::vector<std::string> rows;
  AdsGotoTop(claims);
  for (UNSIGNED16 eof = 0; AdsAtEOF(claims, &eof) == AE_SUCCESS && !eof; AdsSkip(claims, 1))
    rows.push_back(Text(claims, "EMPCODE") + " " + Text(claims, "COST_CENTRE") + " " + Text(claims, "GST_AMOUNT") + " " +
                   Text(claims, "CLAIM_APPROVED") + " " + Text(claims, "HOLD_PAYMENT"));
  AdsCloseTable(claims);
  // SGPS002 is followed by two blanks because its cost centre is empty, and the same holds for the
  // second claim of SGPS010. Money fields read back with four decimals, so 3.5 is "3.5000".
  EXPECT_EQ(rows, (std::vector<std::string>{"SGPS001 CC100 3.5000 T N", "SGPS002  0.0000 T N", "SGPS010 CC200 1.4000 F N",
                                            "SGPS020 CC300 0.0000 T Y", "SGPS010  3.5000 T N"}));

  ADSHANDLE glpara = Open(db.handle, "GLPARA");
  // A set, because GLPARA is keyed by code together with KEY: a code with rows under several keys
  // counts once.
  std::set<std::string> codes;
  AdsGotoTop(glpara);
  for (UNSIGNED16 eof = 0; AdsAtEOF(glpara, &eof) == AE_SUCCESS && !eof; AdsSkip(glpara, 1))
    codes.insert(Text(glpara, "CODE"));
  AdsCloseTable(glpara);
  EXPECT_EQ(codes, (std::set<std::string>{"BRAXEL", "DRUMLE", "FELMOR", "GEP", "HALDEN", "KESTREL", "LUNDY", "MERLE",
                                          "PELLAM", "ROWAN", "TARN", "VOSKE", "ZUB"}));
}

// The files a company keeps beside its tables (the pay-history file) come over byte for byte.
TEST_F(SampleCompany, KeepsTheSourceFilesBesideItsTables) {
  // Opened in binary so that line ends are compared as they are stored. A file that cannot be
  // opened reads as an empty string.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string source = bytes(SourceFolder() + "/files/YTD2005.TXT");
  // Without this check, a missing source file and a missing copy would both read as empty and
  // compare equal.
  EXPECT_FALSE(source.empty());
  EXPECT_EQ(bytes(Company() + "/YTD2005.TXT"), source);
}

// The workbooks are written as typed input reads their text, as an independent reader
// (openpyxl) sees them: a quoted key stays text, an amount is a number, an ISO date a date.
TEST_F(SampleCompany, WritesItsWorkbooksWithTypedCells) {
  const std::string script = Company() + "/check.py";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python is started on it.
  std::ofstream(script) << "import sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1] + '/EMPLOYEE.xlsx').active\n"
                           "print(ws['A2'].value, ws['D2'].is_date, ws['D2'].value.date(), repr(ws['I2'].value),\n"
                           "      repr(ws['J2'].value), repr(ws['K2'].value), ws.max_row)\n"
                           "ws = openpyxl.load_workbook(sys.argv[1] + '/MEDICAL.xlsx').active\n"
                           "print(repr(ws['C2'].value), repr(ws['C3'].value), ws['D3'].value)\n";
  std::string out;
  // Error output is joined to the normal output, so a Python traceback, such as one for a missing
  // openpyxl, appears in the failed comparison below. If the pipe cannot be opened, out stays
  // empty and the comparison fails too.
  if (FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + Company() + "' 2>&1").c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  // repr shows the type: '001' in quotes is a text that kept its zeros, while 45.5 and 30 are
  // numbers. The 3 is the last used row, the headings and two employees, and None is a cell
  // without a value.
  EXPECT_EQ(out, "SGPS060 True 2006-01-09 '7171' '001' '0012345678' 3\n45.5 30 None\n");
}

TEST_F(SampleCompany, TwoBuildsHoldIdenticalRows) {
  TempFolder other;
  // Built from the same source into a folder of its own, to be compared with the suite's shared
  // build.
  BuildSampleCompany(SourceFolder(), other.Path("company"));
  Connected first(Company());
  Connected second(other.Path("company"));
  std::size_t rows = 0;
  for (const SampleTable& t : ReadSampleSchema(SourceFolder())) {
    ADSHANDLE a = Open(first.handle, t.name), b = Open(second.handle, t.name);
    std::vector<std::string> recordsA = Records(a);
    // Whole record images in physical order are compared, so rows inserted in another order fail
    // even where the values agree.
    EXPECT_EQ(recordsA, Records(b)) << t.name;
    rows += recordsA.size();
    AdsCloseTable(a);
    AdsCloseTable(b);
  }
  // Keeps the test from passing on empty tables, which would be identical as well.
  EXPECT_GT(rows, 40u);
}

// A variant made from a built folder holds what a whole build of the changed text holds, and the
// folder it was copied from keeps its own rows.
TEST_F(SampleCompany, AVariantHoldsTheRowsOfAWholeBuildOfItsText) {
  TempFolder work;
  const std::string source = work.Path("source");
  // The changes below are made in a copy, as the sample source itself is read by the other tests.
  fs::copy(SourceFolder(), source, fs::copy_options::recursive);
  std::ofstream(source + "/data/EMP_BNK.csv", std::ios::trunc)
      << "EMP_CODE,BANK_ID,BANK_AC_NO,CYCLE,BANK_CODE,BANK_BRANCH,AMOUNT,PERCENT\nSGPS002,NBK,1100556677,M,NBK001,001,300,0\n";
  // Left wholly empty, without even a heading line, so the builds also have to take a data text of
  // no bytes.
  std::ofstream(source + "/data/TRNNO.csv", std::ios::trunc) << "";
  // The last argument names exactly the tables whose text was changed above. A changed table left
  // out of it would not be announced to the variant's build.
  BuildSampleVariant(Company(), source, work.Path("variant"), {"EMP_BNK", "TRNNO"});
  BuildSampleCompany(source, work.Path("whole"));
  // The working folder next to the target must be gone once the build has succeeded.
  EXPECT_FALSE(fs::exists(work.Path("variant.building")));

  Connected variant(work.Path("variant")), whole(work.Path("whole")), base(Company());
  // The original schema serves for all three folders, since only data texts were changed in the
  // copy.
  for (const SampleTable& t : ReadSampleSchema(SourceFolder())) {
    ADSHANDLE a = Open(variant.handle, t.name), b = Open(whole.handle, t.name), c = Open(base.handle, t.name);
    const std::vector<std::string> records = Records(a);
    EXPECT_EQ(records, Records(b)) << t.name;
    if (t.name == "EMP_BNK") {
      // The one row written above shows that the variant took the new text. More than one row in
      // the base shows that the folder it was made from was not altered.
      EXPECT_EQ(records.size(), 1u);
      EXPECT_GT(Records(c).size(), 1u);
    }
    EXPECT_EQ(IndexSegments(a), IndexSegments(b)) << t.name;
    AdsCloseTable(a);
    AdsCloseTable(b);
    AdsCloseTable(c);
  }
}

TEST(SampleCompanyBuild, AFailedBuildKeepsThePreviousFolderAndNamesTheFault) {
  TempFolder work;
  const std::string source = work.Path("source"), target = work.Path("company");
  fs::create_directories(source + "/data");
  std::ofstream(source + "/schema.txt") << "table ONE\n  NAME C 4\n  index NAME NAME unique\n";
  std::ofstream(source + "/data/ONE.csv") << "NAME\nAB\n";
  BuildSampleCompany(source, target);
  // The cases below check that this table outlives failing builds, so it must exist before the
  // first of them.
  ASSERT_TRUE(fs::exists(target + "/ONE.adt"));

  struct {
    const char* schema;
    const char* csv;
    const char* message;
  } cases[] = {
      {"table ONE\n  NAME X 4\n", "NAME\n", "schema.txt:2: unknown field type \"X\""},
      {"table ONE\n  NAME C\n", "NAME\n", "schema.txt:2: type C needs a length"},
      {"  NAME C 4\n", "NAME\n", "schema.txt:1: a field or index line comes before the first table"},
      {"table ONE\n  NAME C 4\n  index I OTHER\n", "NAME\n", "schema.txt:3: index I names the unknown field OTHER"},
      {"table ONE\n  NAME C 4\n", "NAME,AGE\n", "data/ONE.csv:1: ONE has no field AGE"},
      {"table ONE\n  NAME C 4\n", "NAME\nA,B\n", "data/ONE.csv:2: 2 values for 1 fields"},
      {"table ONE\n  NAME C 4\n", "NAME\n\"AB\n", "data/ONE.csv:2: a quoted field is not closed"},
      {"table ONE\n  NAME C 4\n  index N NAME unique\n", "NAME\nAB\nAB\n", "data/ONE.csv:3"},
  };
  for (const auto& c : cases) {
    // Both streams are temporaries, closed at the end of their statements, so the build reads the
    // complete texts.
    std::ofstream(source + "/schema.txt", std::ios::trunc) << c.schema;
    std::ofstream(source + "/data/ONE.csv", std::ios::trunc) << c.csv;
    try {
      BuildSampleCompany(source, target);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Exception& e) {
      // rfind from position 0 can only match at the start, so this asks whether the error begins
      // with the expected text.
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
    }
    // No case builds successfully, so the table found here is still the one from the first build.
    // The next check makes sure that the failed build left no working folder behind.
    EXPECT_TRUE(fs::exists(target + "/ONE.adt")) << c.message;
    EXPECT_FALSE(fs::exists(target + ".building")) << c.message;
  }
}

TEST(SampleCompanyBuild, ASizeAddsItsEmployeesAndItemsTheSameWayTwice) {
  TempFolder folder;
  // Three employees and two items. That gives 6 rows in P_HTRX (3 employees, 2 runs each), 9 in
  // P_DTRXAW (3 employees, each with 2 items and a bonus) and 2 in ALLOWNCE, one for each item.
  const SampleSize size{3, 2};
  BuildSampleCompany(SourceFolder(), folder.Path("a"), size);
  BuildSampleCompany(SourceFolder(), folder.Path("b"), size);
  Connected a(folder.Path("a")), b(folder.Path("b"));
  // Each employee's month and bonus run, its items and bonus, and its claim.
  const std::map<std::string, std::size_t> added{{"EMPLOYEE", 3}, {"EMPSERV", 3},  {"COSTCTR", 3},
                                                 {"EMP_BNK", 3},  {"P_HTRX", 6},   {"P_DTRXAW", 9},
                                                 {"ALLOWNCE", 2}, {"GLBODY", 2},   {"MEDICAL", 3}};
  for (const auto& [name, count] : added) {
    ADSHANDLE ta = Open(a.handle, name), tb = Open(b.handle, name);
    std::vector<std::string> rows = Records(ta);
    EXPECT_EQ(rows, Records(tb)) << name;
    std::ifstream csv(SourceFolder() + "/data/" + name + ".csv");
    std::size_t ownRows = 0;
    // Counts the lines that are not empty, headings included, so it equals the number of rows only
    // while no quoted field in these texts runs over a line end.
    for (std::string line; std::getline(csv, line);) ownRows += !line.empty();
    // The 1 taken off is the heading line: a text of headings and 5 rows counts 6, and with 3
    // added rows the table must hold 8.
    EXPECT_EQ(rows.size(), ownRows - 1 + count) << name;
    AdsCloseTable(ta);
    AdsCloseTable(tb);
  }
  // Reading one build is enough, as the loop above has already found this table identical in both.
  ADSHANDLE pay = Open(a.handle, "P_DTRXAW");
  std::set<std::string> generated;
  for (UNSIGNED16 eof = 0; AdsAtEOF(pay, &eof) == AE_SUCCESS && !eof; AdsSkip(pay, 1))
    if (Text(pay, "EMPCODE").rfind("GEN", 0) == 0) generated.insert(Text(pay, "EMPCODE") + " " + Text(pay, "ALLW_DED_CODE"));
  AdsCloseTable(pay);
  // Nine distinct pairs for the nine added rows, so no employee gets the same item twice. The
  // prefix test above keeps the sample's own employees out of the set.
  EXPECT_EQ(generated, (std::set<std::string>{"GEN000001 BONUS", "GEN000001 GI001", "GEN000001 GI002", "GEN000002 BONUS",
                                              "GEN000002 GI001", "GEN000002 GI002", "GEN000003 BONUS", "GEN000003 GI001",
                                              "GEN000003 GI002"}));
}
