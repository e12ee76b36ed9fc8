// The database layer's components in component streams: every published property in its
// place, a module written by the component writer and read back, the conditions that keep
// Active, IsConnected and the definitions out of the stream, and settings that act as the
// stream is read.
#include <gtest/gtest.h>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsIndexFiles.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"

// Sets up small component trees in code, turns them into text with ComponentToText, loads that
// text with ComponentFromText, and compares both the text and the restored objects. The layout
// module is the root of these trees: it hands its children to the writer and supplies the named
// handlers that events refer to. Tests that change process-wide options run in a fixture that
// registers the classes and puts the options back. The event list here is expanded four ways
// (handlers, their registration, their names, their assignment), so an event added or removed in
// one place keeps the four in step.
#define KOVAR_CONNECTION_EVENTS(X)                                                                      \
  X(AfterCommit) X(BeforeCommit) X(AfterRollback) X(BeforeRollback) X(OnConnect) X(OnDisconnect) \
      X(AfterConnect) X(BeforeConnect) X(AfterDisconnect) X(BeforeDisconnect)

namespace {

// The root of the layouts: it owns the components and publishes the handlers their events name.
class TLayoutModule : public TComponent {
  KOVAR_CLASS(TLayoutModule, TComponent)
 public:
  explicit TLayoutModule(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // Reports the owned components in the order Components holds them and ignores the second
  // parameter. Each one therefore becomes a direct child of the root in the text, indented by two
  // spaces, which is the depth ObjectBlock searches at.
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
  // Looks a component up by name and casts it to T. A missing name and a component of another
  // class both come out of the cast as null, and both raise "no <name>", so a test stops there
  // instead of going on with a null pointer. The module still owns the result.
  template <class T>
  T* Find(const char* name) {
    auto* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) throw Exception(String("no ") + name);
    return found;
  }

// The handlers have empty bodies because only their identity counts: tests compare which handler
// an event holds. Pasting gives the event OnConnect the handler ConnectionOnConnect.
#define KOVAR_HANDLER(E) \
  void Connection##E(TObject*) {}
  KOVAR_CONNECTION_EVENTS(KOVAR_HANDLER)
#undef KOVAR_HANDLER
  void ConnectionLogin(TAdsConnection*, String&, String&) {}
  // The signatures of these handlers have to fit the event types they are assigned to, since each
  // is bound through a member pointer both in Publish and when the test fills the table's events.
  void TableBeforeOpen(TDataSet*) {}
  void TableFilterRecord(TDataSet*, bool&) {}
  void TableUpdateRecord(TDataSet*, TUpdateKind, TUpdateAction&) {}

  // Registers each handler under the name the text uses for it, so that a line such as "BeforeOpen
  // = TableBeforeOpen" can be turned back into a method. MethodByName relies on the same names, so
  // a handler left out here could not be found again after reading.
  static void Publish(TPublisher<TLayoutModule>& p) {
#define KOVAR_METHOD(E) p.Method("Connection" #E, &TLayoutModule::Connection##E);
    KOVAR_CONNECTION_EVENTS(KOVAR_METHOD)
#undef KOVAR_METHOD
    p.Method("ConnectionLogin", &TLayoutModule::ConnectionLogin);
    p.Method("TableBeforeOpen", &TLayoutModule::TableBeforeOpen);
    p.Method("TableFilterRecord", &TLayoutModule::TableFilterRecord);
    p.Method("TableUpdateRecord", &TLayoutModule::TableUpdateRecord);
  }
};

// The event names as strings, for the loop that checks a reread connection. Each serves twice:
// alone as the property name, and after "Connection" as the name of its handler.
const char* const ConnectionEvents[] = {
#define KOVAR_NAME(E) #E,
    KOVAR_CONNECTION_EVENTS(KOVAR_NAME)
#undef KOVAR_NAME
};

// The published names of a class after those of the component base (Name, Tag).
std::vector<String> OwnPublishedNames(TClass cls) {
  std::vector<String> names;
  // Counts the properties of the component base, which come first in the list of a descendant, so
  // that many entries are passed over. A class that does not descend from TComponent has no such
  // entries and keeps its whole list.
  const size_t skip = cls->InheritsFrom(TComponent::StaticClass()) ? GetPropList(TComponent::StaticClass()).size() : 0;
  const auto& props = GetPropList(cls);
  for (size_t i = skip; i < props.size(); ++i) names.push_back(props[i]->Name);
  return names;
}

// Takes the first list by value and appends to that copy, so the dataset's list stays intact and
// can be extended once for the table and once for the query.
std::vector<String> Joined(std::vector<String> a, const std::vector<String>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The block of one child component in a module's text, with its lines ended by "\n".
String ObjectBlock(String text, const String& name) {
  // Carriage returns go first, from the function's own copy of the text, so that the expected
  // blocks can be written with "\n" alone.
  std::erase(text, '\r');
  // The two leading spaces restrict the match to direct children of the root, and the colon keeps
  // a name from matching a longer one that begins the same way. A name that is absent gives an
  // empty string, which then fails the caller's search for a line.
  size_t start = text.find("  object " + name + ":");
  if (start == String::npos) return String();
  // A nested "end" is indented further and a collection closes with "end>", so neither matches
  // this pattern. The pattern is 7 characters long (newline, two spaces, "end", newline), which is
  // why 7 is added to take in the closing line with its newline.
  size_t end = text.find("\n  end\n", start);
  return text.substr(start, end + 7 - start);
}

// The engine's process-wide options and the class library's formats, as a test found them.
class EngineOptionsScope {
 public:
  // The formats are already copied by the member initializer when this body runs, so only the two
  // engine values are left to fetch.
  EngineOptionsScope() {
    AdsGetDecimals(&decimals_);
    AdsGetDeleted(&deleted_);
  }
  // Decimals, the deleted flag and the formats return to their saved values. The server type is
  // not saved, so it is set to a fixed pair, and the engine's date format is taken from the saved
  // short date format.
  ~EngineOptionsScope() {
    AdsSetDecimals(decimals_);
    AdsShowDeleted(deleted_);
    AdsSetServerType(ADS_REMOTE_SERVER | ADS_AIS_SERVER);
    AdsSetDateFormat(formats_.ShortDateFormat.c_str());
    FormatSettings() = formats_;
  }

 private:
  UNSIGNED16 decimals_ = 0;
  UNSIGNED16 deleted_ = 0;
  TFormatSettings formats_ = FormatSettings();
};

// Asks the engine itself, so a test sees whether a settings component really passed its value on,
// which the component's own getter would not show.
UNSIGNED16 EngineDecimals() {
  UNSIGNED16 decimals = 0;
  AdsGetDecimals(&decimals);
  return decimals;
}

UNSIGNED16 EngineDeleted() {
  UNSIGNED16 deleted = 0;
  AdsGetDeleted(&deleted);
  return deleted;
}

// Base for the tests that use the employee tables or change process-wide options. The base SetUp
// runs first, then the classes are registered, which has to happen before a text is read because
// the reader creates components from the class names it finds.
class Published : public EmployeeFixture {
 protected:
  void SetUp() override {
    EmployeeFixture::SetUp();
    RegisterDataClasses();
    RegisterClassesOf<TLayoutModule, TAdsSettings, TAdsConnection, TAdsTable, TAdsQuery>();
  }
  // A new fixture object is made for each test, so the options are saved before SetUp and restored
  // after TearDown, even when an expectation failed in between. Without this, a date format or
  // decimal count set in one test would reach the next.
  EngineOptionsScope options;
};

// Whole lists are compared, so a property that is missing, added or merely moved fails the test.
// The order matters beyond looks: properties are written in it, and on reading an earlier setting
// is in force before a later one arrives, as with DateFormat and SetPeltoDate.
TEST(PublishedOrder, EachClassPublishesItsPropertiesInTheirOrder) {
  const std::vector<String> dataSet = {
      "Active", "AutoCalcFields", "DatabaseName", "Filter", "Filtered", "InfoStructure", "IndexDefs",
      "IndexFieldNames", "IndexName", "MasterFields", "MasterSource", "Sequenced", "Scoped", "ScopeBegin",
      "ScopeEnd", "StoreActive", "Version", "BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose",
      "BeforeInsert", "AfterInsert", "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeCancel",
      "AfterCancel", "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll", "OnCalcFields", "OnNewRecord",
      "OnFilterRecord", "OnEditError", "OnPostError", "OnDeleteError", "OnUpdateRecord"};
  struct Case {
    TClass cls;
    std::vector<String> names;
  };
  const Case cases[] = {
      {TAdsSettings::StaticClass(),
       {"DateFormat", "NumDecimals", "SetPeltoDate", "ShowDeleted", "AdsServerTypes", "NumCachedTables",
        "NumCachedCursors"}},
      {TAdsConnection::StaticClass(),
       {"AliasName", "IsConnected", "ConnectPath", "ServerName", "ConnectionHandle", "AdsServerTypes", "LoginPrompt",
        "Username", "Password", "MiddleTierConnection", "StoreConnected", "StoredProcedureConnection", "ReadOnly",
        "AfterCommit", "BeforeCommit", "AfterRollback", "BeforeRollback", "OnConnect", "OnDisconnect",
        "AfterConnect", "BeforeConnect", "AfterDisconnect", "BeforeDisconnect", "OnLogin"}},
      {TAdsTableOptions::StaticClass(),
       {"AdsLockType", "AdsCharType", "AdsFilterOptions", "AdsFreshRecordCount", "AdsScopeOptions",
        "AdsAOFResolveImmediate", "AdsRightsCheck", "AdsOptimizedFilters", "AdsIndexPageSize"}},
      // The table's IndexDefs keeps the dataset's place.
      {TAdsTable::StaticClass(),
       Joined(dataSet, {"AdsConnection", "AdsTableOptions", "FieldDefs", "StoreDefs", "IndexFiles", "InfoExpression",
                        "Exclusive", "ReadOnly", "TableName", "TableType"})},
      {TAdsQuery::StaticClass(),
       Joined(dataSet, {"AdsConnection", "AdsTableOptions", "ReadAllColumns", "Constrained", "DataSource",
                        "ParamCheck", "WaitCursor", "Params", "RequestLive", "SQL", "SourceTableType"})},
  };
  // The trace adds the class name to a failure, as the comparison itself is the same line for each
  // class.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls->ClassName());
    EXPECT_EQ(OwnPublishedNames(c.cls), c.names);
  }
  // These two are published but cannot be set. Neither appears in the text expected for the Quiet
  // connection below, although that connection is open when it is written.
  EXPECT_TRUE(GetPropInfo(TAdsConnection::StaticClass(), "ServerName")->ReadOnly());
  EXPECT_TRUE(GetPropInfo(TAdsConnection::StaticClass(), "ConnectionHandle")->ReadOnly());
}

TEST(PublishedVersion, SixElevenThenTheEngineVersion) {
  struct Case {
    UNSIGNED32 major, minor;
    char letter;
    const char* text;
  };
  // The minor version is padded to two digits, so 7 and 5 give "7.05" while 7 and 10 give "7.10".
  // A letter is appended directly, as in "8.00b", and both a blank and a zero character count as
  // no letter.
  const Case cases[] = {{7, 10, ' ', "6.11 (ACE 7.10)"},
                        {7, 5, ' ', "6.11 (ACE 7.05)"},
                        {8, 0, 'b', "6.11 (ACE 8.00b)"},
                        {6, 11, '\0', "6.11 (ACE 6.11)"}};
  for (const Case& c : cases) EXPECT_EQ(AdsVersionText(c.major, c.minor, c.letter), c.text);

  TAdsTable table;
  EXPECT_EQ(table.Version(), "6.11 (ACE 1.00)");  // this engine is version 1.00
  // Setting the version has to be accepted and have no effect: a stream carries a Version line, so
  // reading one assigns the property, and the component must go on reporting the engine it runs
  // on.
  SetStrProp(&table, "Version", "9.99");
  EXPECT_EQ(GetStrProp(&table, "Version"), "6.11 (ACE 1.00)");
}

// The first module lives in an inner scope and is gone before the text is read, so whatever the
// second module holds can only come from the text. Values are mostly chosen to differ from what a
// new component would have, since an unchanged default would not show that a line was read.
TEST_F(Published, AModuleWrittenAndReadBackHasEveryProperty) {
  String text;
  {
    TLayoutModule module;
    module.SetName("Module1");

    auto* settings = new TAdsSettings(&module);
    settings->SetName("AdsSettings1");
    settings->SetDateFormat("dd.MM.ccyy");
    settings->SetNumDecimals(4);
    settings->SetShowDeleted(true);
    settings->SetAdsServerTypes({stADS_LOCAL, stADS_AIS});
    settings->SetNumCachedTables(3);
    settings->SetNumCachedCursors(30);

    // Connected, but told not to keep that.
    auto* quiet = new TAdsConnection(&module);
    quiet->SetName("Quiet");
    quiet->SetConnectPath(folder);
    quiet->SetAdsServerTypes({stADS_LOCAL});
    quiet->SetLoginPrompt(false);
    quiet->SetUsername("KOVAR");
    quiet->SetPassword("secret");
    quiet->SetMiddleTierConnection(true);
    quiet->SetStoreConnected(false);
    quiet->SetStoredProcedureConnection(true);
    quiet->SetReadOnly(true);
// The third argument repeats the name under which Publish registers the handler, and it is also
// the name expected in the text, so the two spellings have to agree.
#define KOVAR_ASSIGN(E) quiet->E = TNotifyEvent(&module, &TLayoutModule::Connection##E, "Connection" #E);
    KOVAR_CONNECTION_EVENTS(KOVAR_ASSIGN)
#undef KOVAR_ASSIGN
    quiet->OnLogin = TAdsDatabaseLoginEvent(&module, &TLayoutModule::ConnectionLogin, "ConnectionLogin");
    // Left connected: freeing the module must not call its handlers once it is half gone.
    quiet->Connect();

    // The counterpart to Quiet: connected in the same way, but with StoreConnected left alone, so
    // its state is expected in the text and the reread connection is expected to be open.
    auto* kept = new TAdsConnection(&module);
    kept->SetName("Kept");
    kept->SetConnectPath(folder);
    kept->SetAdsServerTypes({stADS_LOCAL});
    kept->SetLoginPrompt(false);
    kept->Connect();

    auto* openTable = new TAdsTable(&module);
    openTable->SetName("OpenTable");
    openTable->SetAdsConnection(kept);
    openTable->SetTableName("EMP");
    openTable->SetIndexName("NAME");
    openTable->SetSequenced(true);
    openTable->SetAutoCalcFields(false);
    openTable->Open();

    // Names its connection by component name, where OpenTable is given a pointer. It is open while
    // the module is written, yet StoreActive is off, so the state must not reach the text.
    auto* openQuery = new TAdsQuery(&module);
    openQuery->SetName("OpenQuery");
    openQuery->SetDatabaseName("Kept");
    openQuery->SQL()->SetText("SELECT * FROM EMP");
    openQuery->SetStoreActive(false);
    openQuery->Open();

    auto* master = new TDataSource(&module);
    master->SetName("MasterSource1");
    master->SetDataSet(openTable);

    // This table is never opened, so it can carry placeholder values such as 'structure' and
    // 'expression' and a mixture of index, master and scope settings that only need to survive the
    // round trip.
    auto* table = new TAdsTable(&module);
    table->SetName("ClosedTable");
    table->SetAdsConnection(quiet);
    table->SetDatabaseName("Quiet");
    table->SetFilter("DEPT = 'D1'");
    table->SetFiltered(true);
    table->SetInfoStructure("structure");
    table->SetIndexFieldNames("DEPT;EMPCODE");
    table->SetMasterFields("DEPT");
    table->SetMasterSource(master);
    table->SetScopeBegin("D1");
    table->SetScopeEnd("D2");
    table->SetScoped(true);
    table->SetStoreActive(false);
    table->BeforeOpen = TDataSetNotifyEvent(&module, &TLayoutModule::TableBeforeOpen, "TableBeforeOpen");
    table->SetOnFilterRecord(TFilterRecordEvent(&module, &TLayoutModule::TableFilterRecord, "TableFilterRecord"));
    table->OnUpdateRecord = TUpdateRecordEvent(&module, &TLayoutModule::TableUpdateRecord, "TableUpdateRecord");
    TAdsTableOptions* options = table->AdsTableOptions();
    options->SetAdsLockType(Compatible);
    options->SetAdsCharType(OEM);
    options->SetAdsFilterOptions(RESPECT_WHEN_COUNTING);
    options->SetAdsFreshRecordCount(true);
    options->SetAdsScopeOptions(RESPECT_SCOPES_WHEN_COUNTING);
    options->SetAdsAOFResolveImmediate(true);
    options->SetAdsRightsCheck(false);
    options->SetAdsOptimizedFilters(false);
    options->SetAdsIndexPageSize(4096);
    // Definitions the program gives make the table keep them.
    table->FieldDefs()->Add("EMPCODE", ftString, 8);
    table->FieldDefs()->Add("AMOUNT", ftFloat);
    table->IndexDefs()->Add("BYDEPT", "DEPT;EMPCODE", {ixUnique});
    EXPECT_TRUE(table->StoreDefs());
    table->SetInfoExpression("expression");
    table->SetExclusive(true);
    table->SetReadOnly(true);
    table->SetTableName("EMP");  // a new name empties IndexFiles
    table->IndexFiles()->Add("EXTRA.ADI");
    table->SetTableType(ttAdsCDX);

    auto* query = new TAdsQuery(&module);
    query->SetName("ClosedQuery");
    query->SetDatabaseName(folder);
    query->AdsTableOptions()->SetAdsFreshRecordCount(true);
    query->SetReadAllColumns(true);
    query->SetConstrained(true);
    query->SetDataSource(master);
    query->SQL()->SetText("SELECT * FROM EMP WHERE DEPT = :DEPT");
    // Turned off only after the SQL text is set, so that :DEPT in the text has already produced
    // its parameter. The check after reading expects exactly that one parameter.
    query->SetParamCheck(false);
    query->SetWaitCursor(-11);
    query->SetRequestLive(true);
    query->SetSourceTableType(ttAdsCDX);

    // Has to run while the connections and datasets are still open, because the Active and
    // IsConnected lines reflect the state at the moment of writing.
    text = ComponentToText(&module);
  }

  // Connected but not to be kept, events in their order, every setting without a default.
  EXPECT_EQ(ObjectBlock(text, "Quiet"),
            "  object Quiet: TAdsConnection\n"
            "    ConnectPath = '" + folder + "'\n"
            "    AdsServerTypes = [stADS_LOCAL]\n"
            "    LoginPrompt = False\n"
            "    Username = 'KOVAR'\n"
            "    Password = 'secret'\n"
            "    MiddleTierConnection = True\n"
            "    StoreConnected = False\n"
            "    StoredProcedureConnection = True\n"
            "    ReadOnly = True\n"
            "    AfterCommit = ConnectionAfterCommit\n"
            "    BeforeCommit = ConnectionBeforeCommit\n"
            "    AfterRollback = ConnectionAfterRollback\n"
            "    BeforeRollback = ConnectionBeforeRollback\n"
            "    OnConnect = ConnectionOnConnect\n"
            "    OnDisconnect = ConnectionOnDisconnect\n"
            "    AfterConnect = ConnectionAfterConnect\n"
            "    BeforeConnect = ConnectionBeforeConnect\n"
            "    AfterDisconnect = ConnectionAfterDisconnect\n"
            "    BeforeDisconnect = ConnectionBeforeDisconnect\n"
            "    OnLogin = ConnectionLogin\n"
            "  end\n");
  // SetPeltoDate was not assigned above, yet its line is expected, because this component writes
  // its settings even when they are unchanged.
  EXPECT_EQ(ObjectBlock(text, "AdsSettings1"),
            "  object AdsSettings1: TAdsSettings\n"
            "    DateFormat = 'dd.MM.ccyy'\n"
            "    NumDecimals = 4\n"
            "    SetPeltoDate = True\n"
            "    ShowDeleted = True\n"
            "    AdsServerTypes = [stADS_LOCAL, stADS_AIS]\n"
            "    NumCachedTables = 3\n"
            "    NumCachedCursors = 30\n"
            "  end\n");
  EXPECT_NE(ObjectBlock(text, "Kept").find("    IsConnected = True\n"), String::npos) << text;
  EXPECT_NE(ObjectBlock(text, "OpenTable").find("    Active = True\n"), String::npos) << text;
  // The spaces before "Active" are part of the search: without them the "StoreActive = False"
  // line, which is expected to be there, would match as well.
  EXPECT_EQ(ObjectBlock(text, "OpenQuery").find("    Active = "), String::npos) << text;
  EXPECT_NE(ObjectBlock(text, "OpenQuery").find("    StoreActive = False\n"), String::npos) << text;
  EXPECT_NE(ObjectBlock(text, "OpenTable").find("    Version = '6.11 (ACE 1.00)'\n"), String::npos) << text;
  EXPECT_NE(ObjectBlock(text, "ClosedTable")
                .find("    AdsTableOptions.AdsLockType = Compatible\n"
                      "    AdsTableOptions.AdsCharType = OEM\n"
                      "    AdsTableOptions.AdsFilterOptions = RESPECT_WHEN_COUNTING\n"
                      "    AdsTableOptions.AdsFreshRecordCount = True\n"
                      "    AdsTableOptions.AdsScopeOptions = RESPECT_SCOPES_WHEN_COUNTING\n"
                      "    AdsTableOptions.AdsAOFResolveImmediate = True\n"
                      "    AdsTableOptions.AdsRightsCheck = False\n"
                      "    AdsTableOptions.AdsOptimizedFilters = False\n"
                      "    AdsTableOptions.AdsIndexPageSize = 4096\n"),
            String::npos)
      << text;

  // What the stream gives must not be what the process already has.
  AdsSetDecimals(2);
  AdsShowDeleted(0);
  FormatSettings().ShortDateFormat = "M/d/yyyy";
  FormatSettings().DateSeparator = '/';

  TLayoutModule module;
  // The root already exists and is only filled in; the components inside it are created by the
  // reader and belong to this module, which is where Find looks for them.
  ComponentFromText(text, &module);

  auto* settings = module.Find<TAdsSettings>("AdsSettings1");
  EXPECT_EQ(settings->GetDateFormat(), "dd.MM.ccyy");
  EXPECT_EQ(settings->NumDecimals(), 4);
  EXPECT_TRUE(settings->SetPeltoDate());
  EXPECT_TRUE(settings->ShowDeleted());
  EXPECT_EQ(settings->AdsServerTypes(), (TAdsServerTypes{stADS_LOCAL, stADS_AIS}));
  EXPECT_EQ(settings->NumCachedTables(), 3);
  EXPECT_EQ(settings->NumCachedCursors(), 30);
  // They act as they are read.
  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd.MM.yyyy");
  // The separator follows the date format: 'dd.MM.ccyy' gives '.', where '/' was set before
  // reading. The century letters "cc" of the component's format appear as "yy" in the short date
  // format, hence "dd.MM.yyyy".
  EXPECT_EQ(FormatSettings().DateSeparator, '.');
  // Before reading, the engine was set to 2 decimals and a deleted flag of 0. Finding 4 and 1 here
  // shows that the reader's assignments reached the engine.
  EXPECT_EQ(EngineDecimals(), 4);
  EXPECT_EQ(EngineDeleted(), 1);

  auto* quiet = module.Find<TAdsConnection>("Quiet");
  EXPECT_FALSE(quiet->IsConnected());
  EXPECT_EQ(quiet->GetConnectPath(), folder);
  EXPECT_EQ(quiet->AdsServerTypes(), TAdsServerTypes{stADS_LOCAL});
  EXPECT_FALSE(quiet->LoginPrompt());
  EXPECT_EQ(quiet->Username(), "KOVAR");
  EXPECT_EQ(quiet->Password(), "secret");
  EXPECT_TRUE(quiet->MiddleTierConnection());
  EXPECT_FALSE(quiet->StoreConnected());
  EXPECT_TRUE(quiet->StoredProcedureConnection());
  EXPECT_TRUE(quiet->ReadOnly());
  for (const char* event : ConnectionEvents) {
    SCOPED_TRACE(event);
    // The handler is looked up in the new module, so the event has to be bound to this module and
    // not to the one that was written and freed.
    EXPECT_EQ(GetMethodProp(quiet, event), MethodByName(&module, String("Connection") + event));
    // Two empty methods would also compare equal, so the line above could pass with nothing bound.
    // This check rules that out.
    EXPECT_TRUE(GetMethodProp(quiet, event).Assigned());
  }
  EXPECT_EQ(GetMethodProp(quiet, "OnLogin"), MethodByName(&module, "ConnectionLogin"));
  EXPECT_TRUE(module.Find<TAdsConnection>("Kept")->IsConnected());

  auto* openTable = module.Find<TAdsTable>("OpenTable");
  EXPECT_TRUE(openTable->Active());
  EXPECT_EQ(openTable->IndexName(), "NAME");
  EXPECT_TRUE(openTable->Sequenced());
  EXPECT_FALSE(openTable->AutoCalcFields());
  // Reading a field value shows that the table really stands on a record, which the Active flag
  // alone would not prove.
  EXPECT_EQ(openTable->FieldByName("NAME")->AsString(), "ADAMS");
  EXPECT_FALSE(module.Find<TAdsQuery>("OpenQuery")->Active());
  EXPECT_FALSE(module.Find<TAdsQuery>("OpenQuery")->StoreActive());

  auto* table = module.Find<TAdsTable>("ClosedTable");
  EXPECT_FALSE(table->Active());
  // Compares pointers: the text holds only a component name, and it must lead to the Quiet of this
  // module. The same holds for the master source below.
  EXPECT_EQ(table->AdsConnection(), quiet);
  EXPECT_EQ(table->DatabaseName(), "Quiet");
  EXPECT_EQ(table->Filter(), "DEPT = 'D1'");
  EXPECT_TRUE(table->Filtered());
  EXPECT_EQ(table->InfoStructure(), "structure");
  EXPECT_EQ(table->IndexFieldNames(), "DEPT;EMPCODE");
  EXPECT_EQ(table->MasterFields(), "DEPT");
  EXPECT_EQ(table->MasterSource(), module.FindComponent("MasterSource1"));
  EXPECT_TRUE(table->Scoped());
  EXPECT_EQ(table->ScopeBegin(), "D1");
  EXPECT_EQ(table->ScopeEnd(), "D2");
  EXPECT_FALSE(table->StoreActive());
  EXPECT_EQ(GetMethodProp(table, "BeforeOpen"), MethodByName(&module, "TableBeforeOpen"));
  EXPECT_EQ(GetMethodProp(table, "OnFilterRecord"), MethodByName(&module, "TableFilterRecord"));
  EXPECT_EQ(GetMethodProp(table, "OnUpdateRecord"), MethodByName(&module, "TableUpdateRecord"));
  TAdsTableOptions* options = table->AdsTableOptions();
  EXPECT_EQ(options->AdsLockType(), Compatible);
  EXPECT_EQ(options->AdsCharType(), OEM);
  EXPECT_EQ(options->AdsFilterOptions(), RESPECT_WHEN_COUNTING);
  EXPECT_TRUE(options->AdsFreshRecordCount());
  EXPECT_EQ(options->AdsScopeOptions(), RESPECT_SCOPES_WHEN_COUNTING);
  EXPECT_TRUE(options->AdsAOFResolveImmediate());
  EXPECT_FALSE(options->AdsRightsCheck());
  EXPECT_FALSE(options->AdsOptimizedFilters());
  EXPECT_EQ(options->AdsIndexPageSize(), 4096);
  // Asserted, not merely expected, because the lines after it index the items and must not run
  // when the count is wrong.
  ASSERT_EQ(table->FieldDefs()->Count(), 2);
  EXPECT_EQ(table->FieldDefs()->Items(0)->Name(), "EMPCODE");
  EXPECT_EQ(table->FieldDefs()->Items(0)->DataType(), ftString);
  EXPECT_EQ(table->FieldDefs()->Items(0)->Size(), 8);
  EXPECT_EQ(table->FieldDefs()->Items(1)->Name(), "AMOUNT");
  EXPECT_EQ(table->FieldDefs()->Items(1)->DataType(), ftFloat);
  ASSERT_EQ(table->IndexDefs()->Count(), 1);
  EXPECT_EQ(table->IndexDefs()->Items(0)->Name(), "BYDEPT");
  EXPECT_EQ(table->IndexDefs()->Items(0)->Fields(), "DEPT;EMPCODE");
  EXPECT_EQ(table->IndexDefs()->Items(0)->Options(), TIndexOptions{ixUnique});
  EXPECT_TRUE(table->StoreDefs());
  EXPECT_EQ(table->IndexFiles()->CommaText(), "EXTRA.ADI");
  EXPECT_EQ(table->InfoExpression(), "expression");
  EXPECT_TRUE(table->Exclusive());
  EXPECT_TRUE(table->ReadOnly());
  EXPECT_EQ(table->TableName(), "EMP");
  EXPECT_EQ(table->TableType(), ttAdsCDX);

  auto* query = module.Find<TAdsQuery>("ClosedQuery");
  EXPECT_EQ(query->DatabaseName(), folder);
  EXPECT_TRUE(query->AdsTableOptions()->AdsFreshRecordCount());
  EXPECT_TRUE(query->ReadAllColumns());
  EXPECT_TRUE(query->Constrained());
  EXPECT_EQ(query->DataSource(), module.FindComponent("MasterSource1"));
  EXPECT_FALSE(query->ParamCheck());
  EXPECT_EQ(query->WaitCursor(), -11);
  EXPECT_TRUE(query->RequestLive());
  EXPECT_EQ(query->SQL()->Strings(0), "SELECT * FROM EMP WHERE DEPT = :DEPT");
  // ParamCheck comes before SQL in the published order, so it is already off when the SQL text is
  // read. The parameter has to be there all the same.
  EXPECT_EQ(query->Params()->Count(), 1);
  EXPECT_EQ(query->SourceTableType(), ttAdsCDX);
}

TEST_F(Published, DefinitionsAreKeptOnlyWhenTheProgramGaveThem) {
  auto table = Table("EMP");
  // Reading the cursor's definitions is not a change.
  table->Open();
  table->IndexDefs()->Update();
  EXPECT_GT(table->FieldDefs()->Count(), 0);
  EXPECT_GT(table->IndexDefs()->Count(), 0);
  EXPECT_FALSE(table->StoreDefs());
  String text = ComponentToText(table.get());
  EXPECT_EQ(text.find("FieldDefs"), String::npos) << text;
  EXPECT_EQ(text.find("IndexDefs"), String::npos) << text;
  // The definitions are the same as before; only the flag has changed. That separates the two
  // conditions: StoreDefs decides whether they are written, not where they came from.
  table->SetStoreDefs(true);
  text = ComponentToText(table.get());
  EXPECT_NE(text.find("FieldDefs = <"), String::npos) << text;
  EXPECT_NE(text.find("IndexDefs = <"), String::npos) << text;
  table->Close();

  // Kept but empty: nothing to write.
  auto empty = Table("EMP");
  // The flag is on but neither collection has an item, so no line is expected for either, not even
  // an empty "<>".
  empty->SetStoreDefs(true);
  text = ComponentToText(empty.get());
  EXPECT_EQ(text.find("FieldDefs"), String::npos) << text;
  EXPECT_EQ(text.find("IndexDefs"), String::npos) << text;

  // Definitions read from a stream are no change either; the stream says whether to keep them.
  TAdsTable read;
  ComponentFromText(
      "object AdsTable1: TAdsTable\n"
      "  IndexDefs = <\n"
      "    item\n"
      "      Name = 'BYCODE'\n"
      "      Fields = 'EMPCODE'\n"
      "    end>\n"
      "  TableName = 'EMP'\n"
      "end\n",
      &read);
  EXPECT_EQ(read.IndexDefs()->Count(), 1);
  EXPECT_FALSE(read.StoreDefs());

  // A program's change to either turns it on.
  TAdsTable assigned;
  // Covers assignment of a whole collection, while the next case covers adding a single item; both
  // must set the flag without a call to SetStoreDefs.
  assigned.SetFieldDefs(table->FieldDefs());
  EXPECT_TRUE(assigned.StoreDefs());
  TAdsTable added;
  added.IndexDefs()->Add("BYNAME", "NAME", {});
  EXPECT_TRUE(added.StoreDefs());
}

TEST_F(Published, SettingsReadFromAStreamActAndCanGiveTheDateFormatBack) {
  struct Case {
    const char* peltoDate;
    const char* shortDateFormat;
  };
  // Turning SetPeltoDate off while reading puts the short date format the stream's DateFormat
  // replaced back; the separator stays the date format's.
  const Case cases[] = {{"True", "dd-MM-yyyy"}, {"False", "M/d/yyyy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peltoDate);
    // Both rounds start from the same values, because the first one leaves "dd-MM-yyyy" and '-'
    // behind and would otherwise decide what the second one puts back.
    FormatSettings().ShortDateFormat = "M/d/yyyy";
    FormatSettings().DateSeparator = '/';
    AdsSetDecimals(2);
    TLayoutModule module;
    // The order of lines in this text matters: DateFormat replaces "M/d/yyyy" first, and only then
    // can SetPeltoDate = False bring it back.
    ComponentFromText(String("object Module1: TLayoutModule\n"
                             "  object AdsSettings1: TAdsSettings\n"
                             "    DateFormat = 'dd-MM-ccyy'\n"
                             "    NumDecimals = 3\n"
                             "    SetPeltoDate = ") +
                          c.peltoDate +
                          "\n"
                          "    ShowDeleted = False\n"
                          "    AdsServerTypes = [stADS_LOCAL]\n"
                          "    NumCachedTables = 0\n"
                          "    NumCachedCursors = 25\n"
                          "  end\n"
                          "end\n",
                      &module);
    EXPECT_EQ(FormatSettings().ShortDateFormat, c.shortDateFormat);
    EXPECT_EQ(FormatSettings().DateSeparator, '-');
    EXPECT_EQ(EngineDecimals(), 3);
    char format[32] = {};
    // Goes in as the size of the buffer and comes back as the length of the format, which is then
    // used to build the string.
    UNSIGNED16 len = sizeof format;
    ASSERT_EQ(AdsGetDateFormat(format, &len), AE_SUCCESS);
    // The same in both rounds: turning SetPeltoDate off restores the class library's short date
    // format but leaves the engine with the format from the stream.
    EXPECT_EQ(String(format, len), "dd-MM-ccyy");
  }
}

}  // namespace
