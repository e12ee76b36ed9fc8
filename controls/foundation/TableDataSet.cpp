/*
 * Opens either a named table or the answer of the Query text, and adds condition-line filters,
 * index choice by field names and key ranges. A table name and Query lines displace each other
 * when set. OpenCursor settles the query language before the base opens the cursor, because
 * ExecuteTableQuery reads it, and PrepareCursor puts the filters on. The index methods refresh the
 * definitions first, then match field lists as text, with "?" standing for no match.
 */
#include "controls/foundation/TableDataSet.h"

#include <algorithm>

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "controls/foundation/FilterCompiler.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/StatementRuns.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/components/ClassRegistry.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/Database.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

String FirstItem(const String& list) { return list.substr(0, list.find(';')); }

void WarnFailToSetFilter() { MessageDlg(TableWarnings::FailToSetFilter, mtWarning, TMsgDlgButtons{mbOK}); }

// The longest table name the engine's native calls take.
constexpr size_t kMaxNativeTableName = 259;

}  // namespace

void RefreshIndexDefs(TTable* Table) {
  TIndexDefs* defs = Table->IndexDefs();
  // Definitions already read are kept, so repeated index searches do not update them each time.
  if (defs->Count() == 0 || defs->Items(0)->Name() == Table->Name() + "Index0") Table->UpdateIndexDefs();
}

void GetIndexDefFields(TTable* Table, const String& IndexName, String& Fields) {
  RefreshIndexDefs(Table);
  const String wanted = IndexName.empty() ? String("PrimaryKey") : IndexName;
  Fields.clear();
  TIndexDefs* defs = Table->IndexDefs();
  for (int i = 0; i < defs->Count(); ++i)
    if (defs->Items(i)->Name() == wanted) {
      Fields = defs->Items(i)->Fields();
      return;
    }
}

bool IsIndexedTwwTable(TDataSet* DataSet) {
  auto* table = dynamic_cast<TwwTable*>(DataSet);
  return table && table->IndexFieldCount() > 0;
}

bool TwwTableUsesQuery(TDataSet* DataSet) {
  auto* table = dynamic_cast<TwwTable*>(DataSet);
  return table && table->Query()->Count() > 0;
}

// ---- lifecycle --------------------------------------------------------------------------------

TwwTable::TwwTable(TComponent* AOwner)
    : TwwFilteredBase(AOwner, TwwDataSetCore::TFilterKind::Standard, nullptr),
      wwFilter_(std::make_unique<TStringList>()),
      query_(std::make_unique<TStringList>()),
      paradoxPictures_(std::make_unique<TStringList>()) {}

TwwTable::~TwwTable() {
  Destroying();
  // Closed here and not left to a base destructor: virtual calls made now still reach this class's
  // overrides, and the string lists those read still exist.
  CloseOnDestroy();
  core_.LookupTables().Free();
  for (bool* flag : destroyFlags_) *flag = true;
  if (onDestroy_) onDestroy_(this);
}

void TwwTable::Publish(TPublisher<TwwTable>& p) {
  PublishBasics(p);
  p.Property("IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
  p.Property("IndexName", &TTable::IndexName, &TTable::SetIndexName);
  p.Property("MasterFields", &TTable::MasterFields, &TTable::SetMasterFields);
  p.Property("ReadOnly", &TTable::ReadOnly, &TTable::SetReadOnly).Default(false);
  // This class's setter, not TTable's, so that a name assigned through the property also clears
  // Query.
  p.Property("TableName", &TTable::TableName, &TwwTable::SetTableName);
  p.Property("TableType", &TTable::TableType, &TTable::SetTableType).Default(ttDefault);
  p.Property("wwFilter", &TwwTable::wwFilter, &TwwTable::SetwwFilter);
  p.Property("Query", &TwwTable::Query, &TwwTable::SetQuery);
  // Both are always written.
  p.Property("SyncSQLByRange", &TwwTable::SyncSQLByRange, &TwwTable::SetSyncSQLByRange);
  p.Property("NarrowSearch", &TwwTable::NarrowSearch, &TwwTable::SetNarrowSearch);
  p.Property("NarrowSearchUpperChar", &TwwTable::NarrowSearchUpperChar, &TwwTable::SetNarrowSearchUpperChar)
      .Default(Word{255});
  PublishFilterSettings(p, true);
}

void TwwTable::RegisterDestroyFlag(bool* Flag) {
  // The pointer itself is kept and written through in the destructor, so a caller must unregister
  // its flag before the variable goes out of scope.
  if (Flag && std::find(destroyFlags_.begin(), destroyFlags_.end(), Flag) == destroyFlags_.end())
    destroyFlags_.push_back(Flag);
}

void TwwTable::UnregisterDestroyFlag(bool* Flag) { std::erase(destroyFlags_, Flag); }

TStrings* TwwTable::wwFilter() const { return wwFilter_.get(); }
TStrings* TwwTable::Query() const { return query_.get(); }
bool TwwTable::HasQuery() const { return query_->Count() > 0; }

void TwwTable::SetQuery(TStrings* value) {
  Close();
  // An empty or null list leaves the table name, index and master settings as they are; only real
  // lines replace them.
  if (value && value->Count() > 0) {
    TTable::SetTableName(String());
    SetIndexFieldNames(String());
    SetMasterSource(nullptr);
    SetMasterFields(String());
  }
  query_->Assign(value);
}

void TwwTable::SetTableName(const String& value) {
  TTable::SetTableName(value);
  // Only a real name displaces the Query; clearing the name keeps the lines.
  if (!value.empty()) query_->Clear();
}

void TwwTable::CloseCursor() {
  core_.LookupTables().Free();
  TwwFilteredBase::CloseCursor();
  // A Query has no table name of its own, so one still present after closing is dropped, but only
  // once the dataset is inactive.
  if (HasQuery() && !TableName().empty() && State() == dsInactive) TTable::SetTableName(String());
}

ADSHANDLE TwwTable::CreateHandle() {
  if (!HasQuery()) return TTable::CreateHandle();
  // SetQuery cleared these already, but index and master settings can be assigned afterwards
  // without dropping the Query, so they are cleared again before the statement runs.
  if (!TableName().empty()) TTable::SetTableName(String());
  if (!IndexFieldNames().empty()) SetIndexFieldNames(String());
  if (MasterSource()) SetMasterSource(nullptr);
  if (!MasterFields().empty()) SetMasterFields(String());
  ADSHANDLE cursor = 0;
  // A statement that fails to prepare or execute only returns its result; the check turns that
  // into an exception, so opening does not go on with cursor 0.
  CheckEngine(ExecuteTableQuery(cursor));
  return cursor;
}

void TwwTable::OpenCursor(bool infoQuery) {
  if (HasQuery()) {
    const String first = LowerCase(query_->Strings(0));
    queryLanguage_ = first.substr(0, first.find(' ')) == "query" ? "QBE" : "SQL";
  }
  TwwFilteredBase::OpenCursor(infoQuery);
}

DBIResult TwwTable::ExecuteTableQuery(ADSHANDLE& Cursor) {
  Cursor = 0;
  const bool qbe = queryLanguage_ == "QBE";
  const String text = StringsToText(query_.get(), !qbe);
  TDatabase* database = Database();
  // RunStatement takes the database by reference, so a null pointer has to stop here.
  if (!database) DatabaseError("The table's database is not open", Name());
  std::vector<std::pair<UNSIGNED32, UNSIGNED32>> properties;
  if (qbe) properties = {{StatementProperties::AuxiliaryTables, 0}, {StatementProperties::BlanksAsZero, 1}};
  return RunStatement(*database, qbe ? qrylangQBE : qrylangSQL, properties, text, Cursor);
}

void TwwTable::PrepareCursor() {
  TwwFilteredBase::PrepareCursor();
  // Resets the flag even when installing a filter raises, so that a later ApplyWwFilter call is
  // not forced by mistake.
  struct Forcing {
    bool& flag;
    ~Forcing() { flag = false; }
  } forcing{forcing_};
  forcing_ = true;
  // A text that fails here warns as the setter does, and the table opens unfiltered.
  if ((!WwFilterText().empty() || OnFilter()) && !ApplyWwFilter()) WarnFailToSetFilter();
}

// ---- filters ----------------------------------------------------------------------------------

String TwwTable::WwFilterText() const {
  // Lines "A > 1", "" and "B = 2" give "A > 1 AND (B = 2)". Only trailing white space is trimmed.
  String text;
  for (Integer i = 0; i < wwFilter_->Count(); ++i) {
    String line = wwFilter_->Strings(i);
    TrimTrailingChars(line, WhiteSpaceChars);
    if (line.empty()) continue;
    text += text.empty() ? line : " AND (" + line + ")";
  }
  return text;
}

bool TwwTable::ApplyWwFilter() {
  // The answer concerns the text alone; the OnFilter callback is installed even when the text was
  // refused.
  const bool applied = ApplyFilterText(WwFilterText(), *this, exprFilterHandle_, forcing_);
  if (OnFilter()) InstallFilterCallback(FilterRecordCallback, *this, core_.FilterHandle());
  return applied;
}

void TwwTable::SetwwFilter(TStrings* value) {
  wwFilter_->Assign(value);
  // On a closed table the lines are only stored, and PrepareCursor installs them at the next
  // opening.
  if (Active() && !ApplyFilterText(WwFilterText(), *this, exprFilterHandle_, false)) WarnFailToSetFilter();
}

// Any line that is not blank turns this off, whether or not its text could be installed.
bool TwwTable::IsSequenced() { return TwwFilteredBase::IsSequenced() && WwFilterText().empty(); }

// ---- pictures the table defines ---------------------------------------------------------------

bool TwwTable::IsParadoxTable() const {
  if (TableType() == ttParadox) return true;
  const String name = LowerCase(TableName());
  // The last letter tells the two file kinds apart: "orders.db" passes, while "orders.dbf"
  // contains ".db" but ends in "f". Any explicit type other than Paradox overrules the name.
  return TableType() == ttDefault && name.find(".db") != String::npos && !name.empty() && name.back() == 'b';
}

bool TwwTable::IsDBaseTable() const {
  // The extension counts here whatever TableType says.
  return TableType() == ttDBase || SameText(ExtractFileExt(TableName()), ".DBF");
}

bool TwwTable::IsOpenParadoxTable() const { return Handle() != 0 && IsParadoxTable(); }

void TwwTable::LoadParadoxPictures() {
  if (!picturesToLoad_ || !IsParadoxTable()) return;
  const bool inherited = ComponentState().Contains(csInline) || ComponentState().Contains(csAncestor);
  // A closed table is not opened for this at design time or in an inherited or inline component.
  // The flag stays set, so a later call can still load the pictures.
  if (!Active() && (inherited || IsDesigning())) return;
  // Cleared before Open, so that a nested call made while the table opens returns at once.
  picturesToLoad_ = false;
  const bool openedHere = !Active();
  if (openedHere) Open();
  // Closes the table however the function is left, but only if it was opened here; a table the
  // caller had open stays open.
  struct CloseAgain {
    TwwTable& table;
    bool close;
    ~CloseAgain() {
      if (close) table.Close();
    }
  } closeAgain{*this, openedHere};
  paradoxPictures_->Clear();
  std::vector<TValidityCheck> checks;
  CheckEngine(ReadValidityChecks(TableName().substr(0, kMaxNativeTableName), "PARADOX", checks));
  for (const TValidityCheck& check : checks)
    for (Integer i = 0; i < Fields()->Count(); ++i) {
      TField* field = Fields()->Fields(i);
      // Matched by field number and not by position, because the fields can be reordered or some
      // left out. A check without a matching field adds no line.
      if (field->FieldNo() == check.fieldNo) paradoxPictures_->Add(field->FieldName() + "\t" + check.picture);
    }
}

void TwwTable::GetParadoxPicture(const String& FieldName, String& Picture) {
  Picture.clear();
  if (!IsParadoxTable()) return;
  LoadParadoxPictures();
  for (Integer i = 0; i < paradoxPictures_->Count(); ++i) {
    const String& line = paradoxPictures_->Strings(i);
    const size_t tab = line.find('\t');
    if (line.substr(0, tab) == FieldName) {
      // Without the test, npos + 1 would wrap to 0 and the whole line would come back as the
      // picture.
      Picture = tab == String::npos ? String() : line.substr(tab + 1);
      return;
    }
  }
}

// ---- index selection --------------------------------------------------------------------------

bool TwwTable::MatchIndexForFields(const String& FieldNames, bool CaseSensitive, String& FoundIndexName, bool Exact) {
  const String wanted = UpperCase(FieldNames);
  TIndexDefs* defs = IndexDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    TIndexDef* def = defs->Items(i);
    const String fields = UpperCase(def->Fields());
    // The wanted list must be the start of the index's list, compared in upper case, so the order
    // of the fields matters.
    if (fields.compare(0, wanted.size(), wanted) != 0 || fields.size() < wanted.size()) continue;
    // Skips indexes of the other kind: with CaseSensitive false, only an index that has the
    // case-insensitive option passes.
    if (def->Options().Contains(ixCaseInsensitive) == CaseSensitive) continue;
    if (Exact && fields.size() != wanted.size()) continue;
    // The match must end at a whole field name: "CITY" accepts "CITY;NAME" but not "CITYCODE".
    if (fields.size() > wanted.size() && fields[wanted.size()] != ';') continue;
    FoundIndexName = def->Name();
    return true;
  }
  return false;
}

void TwwTable::FindIndexForFields(const String& FieldNames, bool CaseSensitive, String& FoundIndexName) {
  // MatchIndexForFields writes the name only on success, so "?" survives a failure. An empty text
  // would not do as the mark, since an empty index name stands for the primary key in
  // GetIndexDefFields.
  FoundIndexName = "?";
  RefreshIndexDefs(this);
  if (!MatchIndexForFields(FieldNames, CaseSensitive, FoundIndexName, true))
    MatchIndexForFields(FieldNames, CaseSensitive, FoundIndexName, false);
}

void TwwTable::FindAnyIndexForFields(const String& FieldNames, String& FoundIndexName) {
  FoundIndexName = "?";
  RefreshIndexDefs(this);
  for (bool exact : {true, false})
    for (bool caseSensitive : {false, true})
      if (MatchIndexForFields(FieldNames, caseSensitive, FoundIndexName, exact)) return;
}

// An unknown name leaves the current index in place without an error.
void TwwTable::SelectIndexByName(const String& Name) {
  RefreshIndexDefs(this);
  TIndexDefs* defs = IndexDefs();
  for (int i = 0; i < defs->Count(); ++i)
    if (SameText(defs->Items(i)->Name(), Name)) {
      SwitchTableIndex(this, defs->Items(i));
      return;
    }
}

void TwwTable::SwitchIndex(TIndexDef* IndexDef) { SwitchTableIndex(this, IndexDef); }

bool TwwTable::SelectIndexForField(const String& FieldName) {
  if (FieldName.empty() || HasQuery()) return false;
  RefreshIndexDefs(this);
  // Without a master, a current index that already starts with the field will do. With one, the
  // index must start with the linking fields, so the longer way is needed.
  if (!MasterSource() && IndexFieldCount() > 0 && SameText(IndexFields(0)->FieldName(), FieldName)) return true;
  TPositioning positioning(*this);
  String fields = FieldName;
  if (MasterSource() && !IgnoreMasterForIndex) {
    // MasterFields names fields of the master, so only their number is used, and the names come
    // from the current index. With MasterFields "CUSTNO", the index "CUSTNO;ORDERNO" and the field
    // "SALEDATE", the search is for "CUSTNO;SALEDATE".
    const size_t masterCount = MasterFields().empty() ? 0 : SplitSettingLine(MasterFields(), kListItemSeparator).size();
    fields.clear();
    for (size_t i = 0; i < masterCount && static_cast<Integer>(i) < IndexFieldCount(); ++i)
      fields += IndexFields(static_cast<Integer>(i))->FieldName() + ";";
    fields += FirstItem(FieldName);
  }
  String found;
  FindAnyIndexForFields(fields, found);
  if (found == "?") return false;
  String current = IndexName();
  // A table ordered by IndexFieldNames is resolved to an index name first, so that the index
  // already in use is recognised and not switched again.
  if (!IndexFieldNames().empty()) FindAnyIndexForFields(IndexFieldNames(), current);
  if (!SameText(found, current)) {
    // The range the master set is expressed in the old index's fields, so it is reset before the
    // switch.
    if (MasterSource()) ResetCurrentRange();
    SelectIndexByName(found);
  }
  return true;
}

bool TwwTable::SelectIndexForSelected(TStrings* Selected) {
  if (!Selected || Selected->Count() == 0) return false;
  // Only the first line counts, so the index follows the first column shown: "CITY", tab, "20",
  // tab, "Town" asks for CITY.
  const String& line = Selected->Strings(0);
  return SelectIndexForField(line.substr(0, line.find('\t')));
}

String TwwTable::GetFirstIndexField() {
  // IndexFieldNames goes before IndexName; with both empty the primary key's first field is the
  // answer, or an empty text when no such index is defined.
  String first = FirstItem(IndexFieldNames());
  if (!first.empty()) return first;
  String fields;
  GetIndexDefFields(this, IndexName(), fields);
  return FirstItem(fields);
}

// ---- positioning ------------------------------------------------------------------------------

void TwwTable::SetRangeFrom(const std::vector<Variant>& KeyValues) {
  CheckBrowseMode();
  SetRangeStart();
  // The values form the start key only, and the end key is left blank, so the range runs from them
  // to the end of the index. Values beyond the index's fields are ignored.
  for (size_t i = 0; i < KeyValues.size() && static_cast<Integer>(i) < IndexFieldCount(); ++i)
    IndexFields(static_cast<Integer>(i))->SetValue(KeyValues[i]);
  SetRangeEnd();
  ApplyRange();
}

void TwwTable::ClearSearchRange() {
  TDatabase* database = Database();
  // Reopening is kept for SQL databases with the setting on; in the other cases cancelling the
  // range is enough.
  if (!GlobalIntl->ReopenTableOnClearRange() || !database || !database->IsSQLBased()) {
    CancelRange();
    return;
  }
  // Fields the dataset creates itself are made anew on opening, which would lose their order,
  // widths, titles and visibility, so the layout is saved before closing and applied again
  // afterwards.
  TStringList layout;
  GetSelectedFromFields(this, &layout);
  Close();
  Open();
  ApplySelectedToFields(this, &layout);
}

bool TwwTable::FindNearestValue(const String& Value, Integer KeyPosition) {
  // Holds PositioningCount up for the whole search and lowers it again even when the search
  // raises.
  TPositioning positioning(*this);
  return FindNearestIndexValue(this, Value, KeyPosition);
}

void RegisterTableClasses() {
  RegisterClass(TwwTable::StaticClass());
}

void UnregisterTableClasses() {
  UnRegisterClass(TwwTable::StaticClass());
}
