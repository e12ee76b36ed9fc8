// Lookup fields filled by the lookup-link engine over real tables: ORDERS rows whose CUSTCODE
// names a CUSTOMER row, shown through calculated fields of a library table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/foundation/LookupTables.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/tests/DataSetEventCounter.h"
#include "platform/data/NumericFields.h"
#include "platform/data/Params.h"
#include "platform/data/StringFields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/runtime/StringList.h"

// Reads a six-row ORDERS table through a TwwTable whose calculated fields take their text from
// lookup tables that the engine opens for that dataset. The fixture writes the rows through raw
// handles, the tests set lookup lines and links, and walking a column makes the engine calculate
// the fields record by record. Where the amount of work matters, a test counts AfterScroll events
// on the lookup table. Files are also changed behind the open dataset, through a second handle or
// a spawned copy of this program, and then Refresh is called before the columns are compared
// again.
extern char** environ;

namespace {

using Texts = std::vector<String>;

// Derives from TObject so that its method can be bound as a table's filter event. The caller keeps
// the object and may change Wanted between walks.
struct NameFilter : TObject {
  String Wanted;
  // The value is asked for with GetFilterFieldValue, which answers for the record under test. The
  // comparison is exact, so an empty Wanted accepts just the orders that have no customer name.
  void OnFilter(TwwTable* table, bool& accept) { accept = table->GetFilterFieldValue("CUSTNAME")->AsString() == Wanted; }
};

// CUSTOMER holds C1, C2 and C3, while the orders also name C9. Order 5 is therefore the miss in
// the expected columns, and the repeated C1 and C2 show that a changed customer reaches each order
// that names it.
class LookupTables : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateCustomers("CUSTOMER");
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("CUSTCODE", ADS_STRING, 6);
    Create("ORDERS", d);
    ADSHANDLE raw = RawOpen("ORDERS");
    const char* codes[] = {"C1", "C2", "C1", "C3", "C9", "C2"};
    int id = 0;
    for (const char* code : codes) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      // The id is raised before it is written, so IDs run from 1 to 6 and match the position of
      // the code in the list above. The filter tests use these IDs to tell which orders passed.
      Raw(raw, "ID", detail::Le32(++id));
      Text(raw, "CUSTCODE", code);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  // Takes the table name so that a test can make the same three customers later under another
  // name, while a dataset is already open.
  void CreateCustomers(const char* name) {
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 6).AddField("NAME", ADS_STRING, 12).AddField("CITY", ADS_STRING, 12);
    // Lookup lines name this index, and the raw edits further down seek a customer through it.
    d.AddIndex("BYCODE", "CODE", true);
    Create(name, d);
    ADSHANDLE raw = RawOpen(name);
    const std::vector<std::vector<const char*>> rows = {
        {"C1", "ACME", "OSLO"}, {"C2", "BOLT", "RIGA"}, {"C3", "CORE", "LIMA"}};
    for (const auto& row : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", row[0]);
      Text(raw, "NAME", row[1]);
      Text(raw, "CITY", row[2]);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  // ORDERS with persistent ID and CUSTCODE, a calculated string field for each name given,
  // and the lookup lines.
  std::unique_ptr<TwwTable> Orders(std::initializer_list<const char*> calculated, std::initializer_list<String> fields,
                                   std::initializer_list<String> links) {
    // The table is returned closed, so a test can still add fields or a filter before it opens it.
    auto table = std::make_unique<TwwTable>();
    table->SetName("Orders");
    table->SetDatabaseName(folder);
    table->SetTableName("ORDERS");
    // The table is passed as owner and frees the field, which is why plain pointers are enough
    // here.
    auto* id = new TIntegerField(table.get());
    id->SetFieldName("ID");
    id->SetDataSet(table.get());
    auto* code = new TStringField(table.get());
    code->SetSize(6);
    code->SetFieldName("CUSTCODE");
    code->SetDataSet(table.get());
    for (const char* name : calculated) {
      auto* field = new TStringField(table.get());
      // As wide as NAME and CITY in CUSTOMER, so no customer text is cut.
      field->SetSize(12);
      field->SetFieldName(name);
      // ORDERS has no column of this name. The field holds what the lookup engine puts into it
      // while the record is calculated.
      field->SetFieldKind(fkCalculated);
      field->SetDataSet(table.get());
    }
    // Lines and links pair by position: the first link serves the first lookup line, and so on. A
    // test that gives two lookup lines must give two links, even when both are the same.
    for (const String& line : fields) table->FilterCore().LookupFields()->Add(line);
    for (const String& line : links) table->FilterCore().LookupLinks()->Add(line);
    return table;
  }
  // Puts the fixture's folder in second place, as the lookup line expects: Line("CUSTNAME",
  // "CUSTOMER;NAME;BYCODE") gives the field to fill, the folder, the table, the field to show and
  // the index.
  String Line(const char* field, const char* rest) { return String(field) + ";" + folder + ";" + rest; }
  static Texts Column(TDataSet& table, const char* field) { return WalkAll(table, field); }
};

// The customer names in order of ID: C1, C2, C1, C3, C9, C2. The fifth is empty because no
// customer has the code C9.
const Texts kNames = {"ACME", "BOLT", "ACME", "CORE", "", "BOLT"};

TEST_F(LookupTables, LookupFieldsShowTheLookupTablesDisplayFieldOnEveryRow) {
  auto orders = Orders({"CUSTNAME"}, {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE")}, {"CUSTCODE;CODE"});
  orders->Open();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  TwwLookupTables* tables = GetLookupTableList(orders.get());
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(tables->Tables().size(), 1u);
  TwwTable* customers = tables->Tables()[0];
  // The dataset owns its lookup table and opens it for reading only. The link text is kept on the
  // table, next to the field pair it came from.
  EXPECT_EQ(customers->Owner(), orders.get());
  EXPECT_FALSE(customers->CanModify());
  EXPECT_EQ(customers->LookupLinkText, "CUSTCODE;CODE");

  // Positioning the lookup table by the lookup field's key.
  orders->First();
  String key;
  TField* display = nullptr;
  // On the first order the key is C1. The call returns the key and the lookup table's own NAME
  // field, not the calculated field it was asked about.
  EXPECT_TRUE(LocateLookupRecord(orders->FieldByName("CUSTNAME"), key, display));
  EXPECT_EQ(key, "C1");
  EXPECT_EQ(display, customers->FieldByName("NAME"));
  String first;
  // The lookup field is named in lower case here and is still found. The last argument receives
  // the source field of the link, CUSTCODE.
  EXPECT_TRUE(LinkLookupTable(orders.get(), customers, "custname", first));
  EXPECT_EQ(first, "CUSTCODE");

  // The tables go when the dataset closes.
  orders->Close();
  // The list object outlives the close; just the tables in it are gone.
  EXPECT_TRUE(GetLookupTableList(orders.get())->Tables().empty());
}

TEST_F(LookupTables, TwoLookupFieldsOverOneTableAndLinkMoveItOncePerRecord) {
  // Opens a fresh dataset for each call, so that no answer kept by the first run can lower the
  // count of the second.
  auto scrollsFor = [&](std::initializer_list<const char*> calculated, std::initializer_list<String> fields,
                        std::initializer_list<String> links, Texts& cities) {
    auto orders = Orders(calculated, fields, links);
    orders->Open();
    DataSetEventCounter scrolls;
    // The handler can be attached only after Open, because the lookup table does not exist before
    // that.
    GetLookupTableList(orders.get())->Tables()[0]->AfterScroll = scrolls.Handler();
    orders->Refresh();
    Column(*orders, "CUSTNAME");
    // Taken before CUSTCITY is walked, so both runs measure the same work: one Refresh and one
    // walk over CUSTNAME.
    const int count = scrolls.Count;
    // The counter is declared after the dataset and so is destroyed before it. Detaching the
    // handler keeps the lookup table from calling a counter that is gone.
    GetLookupTableList(orders.get())->Tables()[0]->AfterScroll = nullptr;
    // The run with one lookup field has no CUSTCITY and leaves the caller's list as it was.
    if (orders->FindField("CUSTCITY")) cities = Column(*orders, "CUSTCITY");
    EXPECT_EQ(GetLookupTableList(orders.get())->Tables().size(), 1u);
    return count;
  };
  Texts cities;
  const int one = scrollsFor({"CUSTNAME"}, {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE")}, {"CUSTCODE;CODE"}, cities);
  // The second link differs from the first only in case. The engine must still treat the two as
  // one link, or it would open a second table and the size check in the lambda would fail.
  const int two = scrollsFor({"CUSTNAME", "CUSTCITY"},
                             {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE"), Line("CUSTCITY", "CUSTOMER;CITY;BYCODE")},
                             {"CUSTCODE;CODE", "custcode;code"}, cities);
  // Without this check two counts of zero would also be equal, and the test would pass without any
  // lookup having moved the table.
  EXPECT_GT(one, 0);
  EXPECT_EQ(two, one);
  EXPECT_EQ(cities, (Texts{"OSLO", "RIGA", "OSLO", "LIMA", "", "RIGA"}));
}

// A key answered once is not sought again while the lookup table's file is unchanged; an edit
// of the file through another handle (a name changed, a missing customer added) shows at once.
TEST_F(LookupTables, KeptAnswersGiveWayToAnEditOfTheLookupTable) {
  auto orders = Orders({"CUSTNAME", "CUSTCITY"},
                       {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE"), Line("CUSTCITY", "CUSTOMER;CITY;BYCODE")},
                       {"CUSTCODE;CODE", "CUSTCODE;CODE"});
  orders->Open();
  // This first walk fills the kept answers, including the one that C9 has no customer. The handler
  // is attached afterwards, so the count covers later walks alone.
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  TwwTable* customers = GetLookupTableList(orders.get())->Tables()[0];
  DataSetEventCounter scrolls;
  customers->AfterScroll = scrolls.Handler();
  orders->Refresh();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  // The names are right although the lookup table did not move, so they came from the kept
  // answers.
  EXPECT_EQ(scrolls.Count, 0);

  ADSHANDLE raw = RawOpen("CUSTOMER");
  ADSHANDLE byCode = 0;
  ASSERT_EQ(AdsGetIndexHandle(raw, "BYCODE", &byCode), AE_SUCCESS);
  UNSIGNED16 found = 0;
  ASSERT_EQ(AdsSeek(byCode, reinterpret_cast<const UNSIGNED8*>("C2"), 2, ADS_STRINGKEY, ADS_HARDSEEK, &found),
            AE_SUCCESS);
  ASSERT_TRUE(found);
  UNSIGNED32 record = 0;
  ASSERT_EQ(AdsGetRecordNum(raw, ADS_IGNOREFILTERS, &record), AE_SUCCESS);
  // The record number is read first because both the lock and the unlock need it. The edit is made
  // under the lock and written before the lock is released.
  ASSERT_EQ(AdsLockRecord(raw, record), AE_SUCCESS);
  Text(raw, "NAME", "BOLD");
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsUnlockRecord(raw, record);
  orders->Refresh();
  // Orders 2 and 6 both name C2, so one renamed customer changes two rows.
  EXPECT_EQ(Column(*orders, "CUSTNAME"), (Texts{"ACME", "BOLD", "ACME", "CORE", "", "BOLD"}));
  EXPECT_GT(scrolls.Count, 0);

  // C9 was answered as missing until now. The new customer shows that a kept miss is dropped like
  // a kept name.
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  Text(raw, "CODE", "C9");
  Text(raw, "NAME", "NINE");
  Text(raw, "CITY", "KIEV");
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);
  orders->Refresh();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), (Texts{"ACME", "BOLD", "ACME", "CORE", "NINE", "BOLD"}));
  EXPECT_EQ(Column(*orders, "CUSTCITY"), (Texts{"OSLO", "RIGA", "OSLO", "LIMA", "KIEV", "RIGA"}));
  // The counter goes out of scope before the dataset does, so the handler is taken off first.
  customers->AfterScroll = nullptr;
}

// The child of the test below, run as a program of its own: renames customer C2 in the folder.
TEST(LookupTablesOtherProgram, RenamesCustomerC2) {
  // The variable is set by the test that spawns this program. In an ordinary run it is absent and
  // the test skips itself.
  const char* folder = std::getenv("KOVAR_LOOKUP_OTHER_PROGRAM_FOLDER");
  if (!folder) GTEST_SKIP() << "run by KeptAnswersGiveWayToAnotherProgramsEditAfterTheLockFileWasMadeAgain only";
  ADSHANDLE connection = 0, table = 0, byCode = 0;
  UNSIGNED16 found = 0;
  UNSIGNED32 record = 0;
  // The chain stops at the first call that fails, so a later call never works with a handle or
  // record number that was not filled in. The found flag is tested apart from the result of the
  // seek, since a seek can succeed without a match.
  const bool renamed =
      AdsConnect(folder, &connection) == AE_SUCCESS &&
      AdsOpenTable(connection, "CUSTOMER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) == AE_SUCCESS &&
      AdsGetIndexHandle(table, "BYCODE", &byCode) == AE_SUCCESS &&
      AdsSeek(byCode, reinterpret_cast<const UNSIGNED8*>("C2"), 2, ADS_STRINGKEY, ADS_HARDSEEK, &found) == AE_SUCCESS &&
      found && AdsGetRecordNum(table, ADS_IGNOREFILTERS, &record) == AE_SUCCESS &&
      AdsLockRecord(table, record) == AE_SUCCESS && AdsSetString(table, "NAME", "BOLD", 4) == AE_SUCCESS &&
      AdsWriteRecord(table) == AE_SUCCESS;
  // Leaves at once with the exit code, without the test framework's own ending. The parent reads
  // just this code: 0 for renamed, 1 for any failed step.
  _exit(renamed ? 0 : 1);
}

// The folder's lock file deleted and made again by another program: this process's write stamp
// no longer follows that program's changes, so the answers are no longer kept and its rename of
// a customer shows at the next refresh.
TEST_F(LookupTables, KeptAnswersGiveWayToAnotherProgramsEditAfterTheLockFileWasMadeAgain) {
  auto orders = Orders({"CUSTNAME"}, {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE")}, {"CUSTCODE;CODE"});
  orders->Open();
  // The answers must already be kept before the lock file goes, otherwise the later walk would
  // read the new name anyway and prove nothing.
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  ASSERT_TRUE(std::filesystem::remove(folder + "/.ads.lock"));

  const std::string variable = "KOVAR_LOOKUP_OTHER_PROGRAM_FOLDER=" + folder;
  // The new variable stands in front of the inherited ones, so a search from the start meets this
  // test's folder first.
  std::vector<std::string> variables{variable};
  for (char** v = environ; *v; ++v) variables.emplace_back(*v);
  std::vector<char*> envp;
  // The pointers refer to the strings' own buffers, so they are taken only when the vector has its
  // final size. Growing it afterwards could move the strings and leave the pointers dangling.
  for (std::string& v : variables) envp.push_back(v.data());
  // The environment array, like argv, must end with a null pointer.
  envp.push_back(nullptr);
  // The path names the running test binary itself, and the filter limits the child to the one test
  // that does the rename.
  std::string program = "/proc/self/exe", filter = "--gtest_filter=LookupTablesOtherProgram.RenamesCustomerC2";
  char* argv[] = {program.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's test report goes to /dev/null, so it does not mix with the output of this run.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  // Waits until the child has ended, so the rename is on disk before the refresh below.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(std::filesystem::exists(folder + "/.ads.lock")) << "the other program made the lock file again";

  orders->Refresh();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), (Texts{"ACME", "BOLD", "ACME", "CORE", "", "BOLD"}));
}

// What a lookup line does with links that do not fit: (fields, links) -> the lookup field's
// visibility and values, and CUSTCITY's after it.
TEST_F(LookupTables, LinksThatDoNotFit) {
  // The links text belongs to CUSTNAME, the first lookup line. CUSTCITY comes second with a good
  // link in every case, so its column tells whether the engine went on after the first line.
  struct Case {
    const char* links;
    bool visible;
    Texts names;
    Texts cities;
  };
  const Texts empty(6, "");
  const Texts cities = {"OSLO", "RIGA", "OSLO", "LIMA", "", "RIGA"};
  const Case cases[] = {
      {"CUSTCODE;CODE", true, kNames, cities},
      // An odd number of items positions nothing.
      {"CUSTCODE;CODE;ID", true, empty, cities},
      // A missing source field hides the field and stops the record's later lookups.
      {"NOPE;CODE", false, empty, empty},
      // An empty line names no field.
      {"", false, empty, empty},
  };
  // Each case opens its own dataset, so a field hidden by one case does not stay hidden in the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links);
    auto orders = Orders({"CUSTNAME", "CUSTCITY"},
                         {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE"), Line("CUSTCITY", "CUSTOMER;CITY;BYCODE")},
                         {c.links, "CUSTCODE;CODE"});
    orders->Open();
    EXPECT_EQ(Column(*orders, "CUSTNAME"), c.names);
    EXPECT_EQ(Column(*orders, "CUSTCITY"), c.cities);
    // Checked after the walks, since it is the calculation of records that hides the field.
    EXPECT_EQ(orders->FieldByName("CUSTNAME")->Visible(), c.visible);
  }
}

// The lines are split once and kept: a line changed on the open dataset, or its link, or a line
// naming no field added, takes effect at the next record, and edits inside an update count too.
TEST_F(LookupTables, ChangedLinesOfAnOpenDataSetTakeEffectAtTheNextRecord) {
  auto orders = Orders({"CUSTNAME"}, {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE")}, {"CUSTCODE;CODE"});
  orders->Open();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  TStrings* fields = orders->FilterCore().LookupFields();
  TStrings* links = orders->FilterCore().LookupLinks();
  // From here on no Refresh is called. The walk alone has to pick up the new display field, CITY
  // in place of NAME.
  fields->SetStrings(0, Line("CUSTNAME", "CUSTOMER;CITY;BYCODE"));
  EXPECT_EQ(Column(*orders, "CUSTNAME"), (Texts{"OSLO", "RIGA", "OSLO", "LIMA", "", "RIGA"}));
  // Linked by ID, which no customer's CODE holds.
  links->SetStrings(0, "ID;CODE");
  EXPECT_EQ(Column(*orders, "CUSTNAME"), Texts(6, ""));
  // The walk below runs before EndUpdate, so the engine cannot depend on a change notice that a
  // string list holds back until the update ends.
  links->BeginUpdate();
  links->SetStrings(0, "CUSTCODE;CODE");
  EXPECT_EQ(Column(*orders, "CUSTNAME"), (Texts{"OSLO", "RIGA", "OSLO", "LIMA", "", "RIGA"}));
  links->EndUpdate();
  fields->SetStrings(0, Line("CUSTNAME", "CUSTOMER;NAME;BYCODE"));
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  // A line naming no field of the dataset goes at the next record, with its link.
  fields->Add(Line("NOSUCH", "CUSTOMER;NAME;BYCODE"));
  links->Add("CUSTCODE;CODE");
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  // The walk removed the line and the link at the same position, which keeps the two lists paired.
  EXPECT_EQ(fields->Count(), 1);
  EXPECT_EQ(links->Count(), 1);
}

TEST_F(LookupTables, TheNFlagDropsTheExtensionAndIndexFieldsChooseTheIndex) {
  // The line names an index UNUSED that the table does not have. The index field CODE after it
  // leads to BYCODE, and the closing N turns CUSTOMER.DB into CUSTOMER.
  auto orders = Orders({"CUSTNAME"}, {Line("CUSTNAME", "CUSTOMER.DB;NAME;UNUSED;CODE;N")}, {"CUSTCODE;CODE"});
  orders->Open();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
  TwwTable* customers = GetLookupTableList(orders.get())->Tables()[0];
  EXPECT_EQ(customers->TableName(), "CUSTOMER");
  EXPECT_EQ(customers->IndexName(), "BYCODE");
}

TEST_F(LookupTables, ATableThatCannotOpenIsNotTriedAgainUntilTheDataSetCloses) {
  // No table LATER exists yet. The open raises no error; the lookup field just stays empty.
  auto orders = Orders({"CUSTNAME"}, {Line("CUSTNAME", "LATER;NAME;BYCODE")}, {"CUSTCODE;CODE"});
  orders->Open();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), Texts(6, ""));
  // The table appears; the open dataset does not look again.
  CreateCustomers("LATER");
  orders->Refresh();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), Texts(6, ""));
  EXPECT_TRUE(GetLookupTableList(orders.get())->Tables().empty());
  // Closing forgets the failed attempt, so the next open finds the table made in the meantime.
  orders->Close();
  orders->Open();
  EXPECT_EQ(Column(*orders, "CUSTNAME"), kNames);
}

TEST_F(LookupTables, AFilterHandlerReadsTheLookupFieldOfTheRecordBeingFiltered) {
  auto orders = Orders({"CUSTNAME"}, {Line("CUSTNAME", "CUSTOMER;NAME;BYCODE")}, {"CUSTCODE;CODE"});
  orders->Open();
  NameFilter filter;
  filter.Wanted = "BOLT";
  orders->SetOnFilter(TwwTableFilterEvent(&filter, &NameFilter::OnFilter));
  // Orders 2 and 6 are the ones with code C2, whose name is BOLT.
  EXPECT_EQ(Column(*orders, "ID"), (Texts{"2", "6"}));
  EXPECT_EQ(Column(*orders, "CUSTNAME"), (Texts{"BOLT", "BOLT"}));
  filter.Wanted = "";
  // Changing Wanted tells the table nothing, so the refresh makes it filter again. Order 5, with
  // the unknown C9, is the one without a name.
  orders->Refresh();
  EXPECT_EQ(Column(*orders, "ID"), Texts{"5"});
}

TEST_F(LookupTables, AFilterHandlerReadsAClassLibraryLookupFieldToo) {
  // Declared before the orders, so it is destroyed after the lookup field that points to it.
  TTable customers;
  customers.SetDatabaseName(folder);
  customers.SetTableName("CUSTOMER");
  customers.Open();
  // No lookup lines are given. The field below finds its customer by its own properties: CUSTCODE
  // is matched with CODE in the customers table, and NAME is the result.
  auto orders = Orders({}, {}, {});
  auto* name = new TStringField(orders.get());
  name->SetSize(12);
  name->SetFieldName("CUSTNAME");
  name->SetFieldKind(fkLookup);
  name->SetKeyFields("CUSTCODE");
  name->SetLookupDataSet(&customers);
  name->SetLookupKeyFields("CODE");
  name->SetLookupResultField("NAME");
  name->SetDataSet(orders.get());
  NameFilter filter;
  filter.Wanted = "CORE";
  orders->SetOnFilter(TwwTableFilterEvent(&filter, &NameFilter::OnFilter));
  orders->Open();
  // Only order 4 has the code C3, which belongs to CORE.
  EXPECT_EQ(Column(*orders, "ID"), Texts{"4"});
}

}  // namespace
