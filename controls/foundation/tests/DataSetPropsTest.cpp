// Reading and writing settings by published property name on components of every kind: the
// tests' own dataset class, the database layer's table and query, plain and bound edits, a
// memo, the library's data source, and components whose properties of the right names are of
// another kind.
#include <gtest/gtest.h>

#include <functional>

#include "adsdb/AdsQuery.h"
#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/tests/SettingsTable.h"
#include "platform/data/Params.h"
#include "platform/runtime/SysUtils.h"


namespace {

// Connection and query settings a dataset of another family publishes.
class TConnectionProps : public TComponent {
  KOVAR_CLASS(TConnectionProps, TComponent)
 public:
  explicit TConnectionProps(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  Integer CursorLocation = 2;
  Integer MaxRecords = 0;
  // Both pointers only refer to components; whoever assigns them keeps ownership.
  TComponent* Database = nullptr;
  TComponent* Connection = nullptr;
  String ConnectionString = "Provider=X";
  String SessionName = "Default";
  // The accessors find a setting by the string given here, so the strings must match the names
  // they ask for, whatever the members are called.
  static void Publish(TPublisher<TConnectionProps>& p) {
    p.Property("CursorLocation", &TConnectionProps::CursorLocation);
    p.Property("MaxRecords", &TConnectionProps::MaxRecords);
    p.Property("Database", &TConnectionProps::Database);
    p.Property("Connection", &TConnectionProps::Connection);
    p.Property("ConnectionString", &TConnectionProps::ConnectionString);
    p.Property("SessionName", &TConnectionProps::SessionName);
  }
};

// Properties of the names the library reads, each of a kind it does not expect.
class TOtherKinds : public TComponent {
  KOVAR_CLASS(TOtherKinds, TComponent)
 public:
  explicit TOtherKinds(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // The initial values are chosen to expose a reader or writer that ignores the kind. A refused
  // write must leave them as they are, which is why the cases read Database, SessionName and
  // BorderStyle back directly.
  String PictureMasks = "CODE\t#";
  // Zero would turn into false if the integer were taken for a Boolean, while the expected answer
  // for a property of the wrong kind is the default, true.
  Integer ControlInfoInDataSet = 0;
  String OnFilterOptions = "[ofoEnabled]";
  String CursorLocation = "clUseServer";
  Integer SessionName = 3;
  String Database = "DB";
  String Params = "P";
  String BorderStyle = "bsNone";
  // The reverse of ControlInfoInDataSet: one would turn into true, while the expected answer here
  // is false.
  Integer WantReturns = 1;
  static void Publish(TPublisher<TOtherKinds>& p) {
    p.Property("PictureMasks", &TOtherKinds::PictureMasks);
    p.Property("ControlInfoInDataSet", &TOtherKinds::ControlInfoInDataSet);
    p.Property("OnFilterOptions", &TOtherKinds::OnFilterOptions);
    p.Property("CursorLocation", &TOtherKinds::CursorLocation);
    p.Property("SessionName", &TOtherKinds::SessionName);
    p.Property("Database", &TOtherKinds::Database);
    p.Property("Params", &TOtherKinds::Params);
    p.Property("BorderStyle", &TOtherKinds::BorderStyle);
    p.Property("WantReturns", &TOtherKinds::WantReturns);
  }
};

// Borrowed pointers to the fixture's objects. The cases are built as static data before any
// fixture exists, so they cannot capture the objects and receive them through this struct when
// they run.
struct Components {
  TSettingsTable* settings;
  TAdsTable* table;
  TAdsQuery* query;
  TEdit* edit;
  TMemo* memo;
  TFieldEdit* fieldEdit;
  TwwDataSource* source;
  TConnectionProps* connection;
  TOtherKinds* other;
};

// The Text overloads turn each kind of result into a string, so that one expected string can cover
// several results. A component pointer picks the TObject* overload, because a conversion to a base
// pointer ranks above one to bool; without that overload it would silently print as "true".
String Text(bool value) { return value ? "true" : "false"; }
// Null gives "nil", a named component gives its name, and an unnamed component or another object
// gives its class name. The names set in the fixture, such as "Source1", therefore appear in the
// expected strings.
String Text(TObject* object) {
  if (!object) return "nil";
  auto* component = dynamic_cast<TComponent*>(object);
  return component && !component->Name().empty() ? component->Name() : object->ClassName();
}
// Options are listed in the fixed order of the loop, not the order in which they were included, so
// a set has just one text: "[]" when empty, "[ofoEnabled,ofoShowHourGlass]" for those two.
String Text(TwwOnFilterOptions options) {
  String text;
  for (auto [option, name] : {std::pair{ofoEnabled, "ofoEnabled"}, {ofoShowHourGlass, "ofoShowHourGlass"},
                              {ofoCancelOnEscape, "ofoCancelOnEscape"}})
    if (options.Contains(option)) text += (text.empty() ? "" : ",") + String(name);
  return "[" + text + "]";
}
// Tells only whether a handler is attached, not which one, and does not call it.
String Text(const TwwInvalidValueEvent& event) { return event ? "assigned" : "unassigned"; }

// One row of the table. The call may change the components freely, since each row runs on a
// fixture of its own, and it returns everything it observed as one string to compare with
// expected.
struct AccessorCase {
  const char* what;
  std::function<String(Components&)> call;
  String expected;
};

// The test framework finds this function by argument lookup, so it must stay in the namespace of
// AccessorCase. With it, a failure shows the description instead of the raw bytes of the struct.
void PrintTo(const AccessorCase& c, std::ostream* os) { *os << c.what; }

class Accessors : public SettingsFixture, public ::testing::WithParamInterface<AccessorCase> {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that whatever it prepares is ready before the tables are
    // made.
    SettingsFixture::SetUp();
    settings_ = SettingsTable("ITEMS");
    // Gives the settings table a handler, so that reading OnInvalidValue by name yields
    // "assigned"; the plain table below gets none.
    settings_->OnInvalidValue = log_.Handler();
    table_ = Table("ABC");
    table_->SetName("Plain");
    query_ = std::make_unique<TAdsQuery>();
    query_->SetName("Query1");
    edit_ = std::make_unique<TEdit>(nullptr);
    memo_ = std::make_unique<TMemo>(nullptr);
    fieldEdit_ = std::make_unique<TFieldEdit>(nullptr);
    source_ = std::make_unique<TwwDataSource>();
    source_->SetName("Source1");
    source_->SetDataSet(settings_.get());
    // Bound from the start, so the data binding cases have known values to read before they change
    // them: "Source1" for the source and "CODE" for the field.
    fieldEdit_->SetDataSource(source_.get());
    fieldEdit_->SetDataField("CODE");
    connection_ = std::make_unique<TConnectionProps>();
    other_ = std::make_unique<TOtherKinds>();
    // A bare component is enough, because the Database property is declared as a TComponent
    // pointer. Its name is what the DataBase case expects to read.
    database_ = std::make_unique<TComponent>(nullptr);
    database_->SetName("Database1");
    connection_->Database = database_.get();
  }

  // The struct is filled by position, so this list must keep the order in which Components
  // declares its members.
  Components All() {
    return {settings_.get(), table_.get(), query_.get(), edit_.get(),       memo_.get(),
            fieldEdit_.get(), source_.get(), connection_.get(), other_.get()};
  }

  // Members are destroyed in reverse order of declaration, and the order here relies on that: the
  // edit goes before its data source, the source before its dataset, the connection before the
  // database it points to, and the log last, after the table whose event calls it.
  TInvalidValueLog log_;
  std::unique_ptr<TComponent> database_;
  std::unique_ptr<TSettingsTable> settings_;
  std::unique_ptr<TAdsTable> table_;
  std::unique_ptr<TAdsQuery> query_;
  std::unique_ptr<TEdit> edit_;
  std::unique_ptr<TMemo> memo_;
  std::unique_ptr<TwwDataSource> source_;
  std::unique_ptr<TFieldEdit> fieldEdit_;
  std::unique_ptr<TConnectionProps> connection_;
  std::unique_ptr<TOtherKinds> other_;
};

TEST_P(Accessors, ReadAndWriteByName) {
  // The pointers stay valid for the whole call because the fixture keeps ownership of every
  // component.
  Components c = All();
  EXPECT_EQ(GetParam().call(c), GetParam().expected);
}

// Builds a list the caller owns and must keep alive while SetStringsProp reads it. Reading a list
// back through Text() ends each line with a carriage return and line feed, so the one-line "SELECT
// * FROM ABC" is expected with "\r\n" after it.
std::unique_ptr<TStringList> Lines(const char* text) {
  auto lines = std::make_unique<TStringList>();
  lines->SetText(text);
  return lines;
}

// A property that is absent or of another kind is not an error. Reads then give a neutral value:
// nil, 0, an empty string, an empty set or an unassigned event, but true for the two switches that
// let a control use its dataset. Writes return false and change nothing. Setters mostly run in a
// statement of their own before the result is read, because the operands of + have no fixed order
// of evaluation.
INSTANTIATE_TEST_SUITE_P(
    Table, Accessors,
    ::testing::Values(
        // The setting lists: the dataset's own list, nil without it or when of another kind.
        AccessorCase{"PictureMasks of the dataset",
                     [](Components& c) { return Text(GetPictureMasksProp(c.settings) == c.settings->PictureMasks()); },
                     "true"},
        AccessorCase{"PictureMasks of a plain edit", [](Components& c) { return Text(GetPictureMasksProp(c.edit)); }, "nil"},
        AccessorCase{"PictureMasks as a string", [](Components& c) { return Text(GetPictureMasksProp(c.other)); }, "nil"},
        AccessorCase{"ControlType", [](Components& c) { return Text(GetControlTypeProp(c.settings) == c.settings->ControlType()); }, "true"},
        AccessorCase{"LookupFields", [](Components& c) { return Text(GetLookupFieldsProp(c.settings) == c.settings->LookupFields()); }, "true"},
        AccessorCase{"LookupLinks", [](Components& c) { return Text(GetLookupLinksProp(c.settings) == c.settings->LookupLinks()); }, "true"},
        AccessorCase{"ControlType of the layer's table", [](Components& c) { return Text(GetControlTypeProp(c.table)); }, "nil"},
        AccessorCase{"LookupLinks of the layer's table", [](Components& c) { return Text(GetLookupLinksProp(c.table)); }, "nil"},
        // Switches of controls: true without them.
        AccessorCase{"ControlInfoInDataSet of a plain edit", [](Components& c) { return Text(GetControlInfoInDataSetProp(c.edit)); }, "true"},
        AccessorCase{"ControlInfoInDataSet as an integer", [](Components& c) { return Text(GetControlInfoInDataSetProp(c.other)); }, "true"},
        AccessorCase{"ControlInfoInDataSet turned off",
                     [](Components& c) { c.fieldEdit->SetControlInfoInDataSet(false); return Text(GetControlInfoInDataSetProp(c.fieldEdit)); },
                     "false"},
        AccessorCase{"PictureMaskFromDataSet of a plain edit", [](Components& c) { return Text(GetPictureMaskFromDataSetProp(c.edit)); }, "true"},
        AccessorCase{"PictureMaskFromDataSet turned off",
                     [](Components& c) { c.fieldEdit->SetPictureMaskFromDataSet(false); return Text(GetPictureMaskFromDataSetProp(c.fieldEdit)); },
                     "false"},
        // Events and filter options.
        AccessorCase{"OnInvalidValue", [](Components& c) { return Text(GetOnInvalidValueProp(c.settings)); }, "assigned"},
        AccessorCase{"OnInvalidValue without it", [](Components& c) { return Text(GetOnInvalidValueProp(c.table)); }, "unassigned"},
        AccessorCase{"OnFilterOptions", [](Components& c) { return Text(GetOnFilterOptionsProp(c.settings)); }, "[ofoEnabled,ofoShowHourGlass]"},
        AccessorCase{"OnFilterOptions of an unfiltered table", [](Components& c) { return Text(GetOnFilterOptionsProp(c.table)); }, "[]"},
        AccessorCase{"OnFilterOptions of a filtered table",
                     [](Components& c) { c.table->SetFiltered(true); return Text(GetOnFilterOptionsProp(c.table)); }, "[ofoEnabled]"},
        AccessorCase{"OnFilterOptions as a string", [](Components& c) { return Text(GetOnFilterOptionsProp(c.other)); }, "[]"},
        AccessorCase{"SetOnFilterEnabled off and on",
                     [](Components& c) {
                       // Turning the filter off must take out ofoEnabled alone and leave
                       // ofoShowHourGlass in the set; turning it on again must restore the first
                       // text exactly.
                       SetOnFilterEnabled(c.settings, false);
                       // Kept as text now, because the next call changes the options it describes.
                       String off = Text(GetOnFilterOptionsProp(c.settings));
                       SetOnFilterEnabled(c.settings, true);
                       return off + " " + Text(GetOnFilterOptionsProp(c.settings));
                     },
                     "[ofoShowHourGlass] [ofoEnabled,ofoShowHourGlass]"},
        AccessorCase{"SetOnFilterEnabled without the property",
                     [](Components& c) { SetOnFilterEnabled(c.table, true); return Text(c.table->Filtered()) + " " + Text(GetOnFilterOptionsProp(c.table)); },
                     "false []"},
        // Connection settings.
        AccessorCase{"CursorLocation", [](Components& c) { return IntToStr(GetCursorLocationProp(c.connection)); }, "2"},
        AccessorCase{"CursorLocation without it", [](Components& c) { return IntToStr(GetCursorLocationProp(c.table)); }, "0"},
        AccessorCase{"CursorLocation as a string", [](Components& c) { bool done = SetCursorLocationProp(c.other, 3); return IntToStr(GetCursorLocationProp(c.other)) + " " + Text(done); }, "0 false"},
        AccessorCase{"SetCursorLocationProp",
                     [](Components& c) { bool done = SetCursorLocationProp(c.connection, 3); return Text(done) + " " + IntToStr(GetCursorLocationProp(c.connection)); }, "true 3"},
        AccessorCase{"SetMaxRecordsProp", [](Components& c) { bool done = SetMaxRecordsProp(c.connection, 50); return Text(done) + " " + IntToStr(c.connection->MaxRecords); }, "true 50"},
        AccessorCase{"SetMaxRecordsProp without it", [](Components& c) { return Text(SetMaxRecordsProp(c.table, 50)); }, "false"},
        AccessorCase{"SetDatabaseNameProp", [](Components& c) { bool done = SetDatabaseNameProp(c.table, "/data"); return Text(done) + " " + GetDatabaseNameProp(c.table); }, "true /data"},
        AccessorCase{"DatabaseName of an edit", [](Components& c) { bool done = SetDatabaseNameProp(c.edit, "/data"); return Text(done) + " [" + GetDatabaseNameProp(c.edit) + "]"; }, "false []"},
        AccessorCase{"DataBase", [](Components& c) { return Text(GetDataBaseProp(c.connection)); }, "Database1"},
        AccessorCase{"DataBase as a string", [](Components& c) { return Text(GetDataBaseProp(c.other)); }, "nil"},
        AccessorCase{"SetDatabaseProp", [](Components& c) { bool done = SetDatabaseProp(c.connection, c.source); return Text(done) + " " + Text(GetDataBaseProp(c.connection)); }, "true Source1"},
        AccessorCase{"SetDatabaseProp on a string", [](Components& c) { bool done = SetDatabaseProp(c.other, c.source); return Text(done) + " " + c.other->Database; }, "false DB"},
        AccessorCase{"SetConnectionProp", [](Components& c) { bool done = SetConnectionProp(c.connection, c.source); return Text(done) + " " + Text(GetConnectionProp(c.connection)); }, "true Source1"},
        AccessorCase{"Connection without it", [](Components& c) { bool done = SetConnectionProp(c.table, c.source); return Text(GetConnectionProp(c.table)) + " " + Text(done); }, "nil false"},
        AccessorCase{"SetConnectionStringProp",
                     [](Components& c) {
                       // Read before the write, which replaces it, so the result shows the old and
                       // the new value side by side.
                       String before = GetConnectionStringProp(c.connection);
                       // If this call were folded into the return expression, the read after it
                       // could be evaluated first and still give "Provider=X".
                       bool done = SetConnectionStringProp(c.connection, "Provider=Y");
                       return before + " " + Text(done) + " " + GetConnectionStringProp(c.connection);
                     },
                     "Provider=X true Provider=Y"},
        AccessorCase{"SetSessionNameProp", [](Components& c) { bool done = SetSessionNameProp(c.connection, "S2"); return Text(done) + " " + GetSessionNameProp(c.connection); }, "true S2"},
        AccessorCase{"SetSessionNameProp on an integer", [](Components& c) { bool done = SetSessionNameProp(c.other, "S2"); return Text(done) + " [" + GetSessionNameProp(c.other) + "] " + IntToStr(c.other->SessionName); }, "false [] 3"},
        AccessorCase{"TableName", [](Components& c) { return GetTableNameProp(c.settings) + " [" + GetTableNameProp(c.edit) + "]"; }, "ITEMS []"},
        AccessorCase{"MasterSource", [](Components& c) { c.table->SetMasterSource(c.source); String edit = Text(GetMasterSourceProp(c.edit)); return Text(GetMasterSourceProp(c.table)) + " " + edit; }, "Source1 nil"},
        // Parameters and string lists.
        AccessorCase{"Params", [](Components& c) { return Text(GetParamsProp(c.query) == c.query->Params()) + " " + Text(GetParamsProp(c.table)) + " " + Text(GetParamsProp(c.other)); }, "true nil nil"},
        AccessorCase{"SetParamsProp",
                     [](Components& c) {
                       // A list local to this case, filled with a single parameter. It outlives
                       // both the call and the reading of the result.
                       TParams given;
                       given.CreateParam(ftInteger, "YEAR", ptInput)->SetAsInteger(2001);
                       bool done = SetParamsProp(c.query, &given);
                       // Read through the query's own Params() rather than through the given list,
                       // so the case proves that name and value reached the query. The integer
                       // 2001 comes back as the text "2001".
                       return Text(done) + " " + c.query->Params()->Items(0)->Name() + "=" + c.query->Params()->Items(0)->AsString();
                     },
                     "true YEAR=2001"},
        AccessorCase{"SetParamsProp without it", [](Components& c) { TParams given; bool table = SetParamsProp(c.table, &given); return Text(table) + " " + Text(SetParamsProp(c.other, &given)); }, "false false"},
        AccessorCase{"SetStringsProp of a query's text",
                     [](Components& c) { auto sql = Lines("SELECT * FROM ABC"); bool done = SetStringsProp(c.query, sql.get(), "SQL"); return Text(done) + " " + c.query->SQL()->Text(); },
                     "true SELECT * FROM ABC\r\n"},
        AccessorCase{"SetStringsProp of picture masks",
                     [](Components& c) { auto masks = Lines("CODE\t&&&\tF\tF"); bool done = SetStringsProp(c.settings, masks.get(), "PictureMasks"); return Text(done) + " " + c.settings->PictureMasks()->Text(); },
                     "true CODE\t&&&\tF\tF\r\n"},
        AccessorCase{"SetStringsProp refused by other kinds",
                     [](Components& c) {
                       // One list is offered to three targets that must each refuse it: a
                       // PictureMasks property that is a plain string, the string property
                       // TableName on a dataset that does have list properties, and a name the
                       // table does not publish.
                       auto masks = Lines("CODE\t#");
                       bool other = SetStringsProp(c.other, masks.get(), "PictureMasks");
                       bool text = SetStringsProp(c.settings, masks.get(), "TableName");
                       return Text(other) + " " + Text(text) + " " + Text(SetStringsProp(c.table, masks.get(), "Nothing"));
                     },
                     "false false false"},
        // Data binding: window controls only.
        AccessorCase{"DataSource", [](Components& c) { return Text(GetDataSourceProp(c.fieldEdit)) + " " + Text(GetDataSourceProp(c.edit)); }, "Source1 nil"},
        AccessorCase{"SetDataSourceProp of a window control",
                     [](Components& c) { bool done = SetDataSourceProp(c.fieldEdit, nullptr); return Text(done) + " " + Text(GetDataSourceProp(c.fieldEdit)); }, "true nil"},
        AccessorCase{"SetDataSourceProp of a query", [](Components& c) { bool done = SetDataSourceProp(c.query, c.source); return Text(done) + " " + Text(c.query->DataSource()); }, "false nil"},
        AccessorCase{"DataField", [](Components& c) { String before = GetDataFieldProp(c.fieldEdit); bool done = SetDataFieldProp(c.fieldEdit, "NAME"); return before + " " + Text(done) + " " + GetDataFieldProp(c.fieldEdit); }, "CODE true NAME"},
        AccessorCase{"DataField of the library's data source",
                     [](Components& c) { bool done = SetDataFieldProp(c.source, "CODE"); return "[" + GetDataFieldProp(c.source) + "] " + Text(done); }, "[] false"},
        AccessorCase{"DataField of a plain edit", [](Components& c) { bool done = SetDataFieldProp(c.edit, "CODE"); return "[" + GetDataFieldProp(c.edit) + "] " + Text(done); }, "[] false"},
        // Look of controls.
        AccessorCase{"SetBorderStyleProp", [](Components& c) { bool done = SetBorderStyleProp(c.edit, false); return Text(done) + " " + Text(c.edit->BorderStyle() == bsNone); }, "true true"},
        AccessorCase{"SetBorderStyleProp refused", [](Components& c) { bool source = SetBorderStyleProp(c.source, true); bool other = SetBorderStyleProp(c.other, true); return Text(source) + " " + Text(other) + " " + c.other->BorderStyle; }, "false false bsNone"},
        AccessorCase{"WantReturns", [](Components& c) { return Text(GetWantReturnsProp(c.memo)) + " " + Text(GetWantReturnsProp(c.edit)) + " " + Text(GetWantReturnsProp(c.other)); }, "true false false"}));

// --- Where a control finds its masks and control types -----------------------------------

class Sources : public SettingsFixture {};

// The dataset looked at is the one passed in or, when that is null, the one behind the control's
// data source. It is chosen if it has the list and the control's switch allows it; otherwise the
// answer is the control itself.
TEST_F(Sources, TheDatasetWhenItHasTheListAndTheControlAllowsElseTheControl) {
  auto settings = SettingsTable("ITEMS");
  auto plain = Table("ABC");
  // Declared after the dataset and before the edit, so that on leaving the test the edit is
  // destroyed first, then the source, then the tables.
  TwwDataSource source;
  source.SetDataSet(settings.get());
  TFieldEdit edit(nullptr);
  edit.SetDataSource(&source);
  TEdit unbound(nullptr);

  // With no dataset passed, the search goes from the edit through its source to the settings
  // table.
  EXPECT_EQ(GetPictureMaskSource(&edit, nullptr), settings.get());
  EXPECT_EQ(GetControlTypeSource(&edit, nullptr), settings.get());
  EXPECT_EQ(GetPictureMaskSource(&unbound, nullptr), &unbound);
  // A dataset passed in is enough for a control without a data source. A plain edit has no switch
  // to forbid it, and a missing switch counts as true.
  EXPECT_EQ(GetPictureMaskSource(&unbound, settings.get()), settings.get());
  // A dataset without the lists leaves the control its own.
  EXPECT_EQ(GetPictureMaskSource(&edit, plain.get()), &edit);
  // The dataset passed in replaces the bound one instead of adding to it: the edit is still bound
  // to the settings table, which has the list, yet the answer is the edit.
  EXPECT_EQ(GetControlTypeSource(&edit, plain.get()), &edit);
  // The two switches are independent. This one sends only the masks back to the control, while the
  // control types still come from the dataset.
  edit.SetPictureMaskFromDataSet(false);
  EXPECT_EQ(GetPictureMaskSource(&edit, nullptr), &edit);
  EXPECT_EQ(GetControlTypeSource(&edit, nullptr), settings.get());
  // With the second switch off as well, the bound dataset no longer serves for control types
  // either.
  edit.SetControlInfoInDataSet(false);
  EXPECT_EQ(GetControlTypeSource(&edit, nullptr), &edit);
}

}  // namespace
