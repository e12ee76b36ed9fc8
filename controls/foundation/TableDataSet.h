// The library's table dataset: a TTable with the library's settings and record filter that
// also filters itself with condition lines (wwFilter, joined by AND and installed as a cursor
// filter), can open an SQL text instead of a table (Query), reads the pictures a table defines
// for its fields, switches to an index by field names and positions itself by key for lookups,
// incremental searches and, on SQL servers, by ranges (SyncSQLByRange). The key searches are in
// KeySearch.h; they take a plain TTable too.
//
// The library's table dataset takes the same template layer over the class library's table; its
// condition lines are one cursor filter beside the record callback, installed while the cursor is
// prepared, and a text that fails there warns as the setter does and opens unfiltered. Its key
// searches (KeySearch.h) take a plain table too.
#pragma once

#include <memory>
#include <vector>

#include "controls/foundation/FilterDataSets.h"
#include "platform/dbtables/Table.h"

class TwwTable;
using TwwTableFilterEvent = TMethodRef<void(TwwTable* Table, bool& Accept)>;
using TwwTableDestroyEvent = TMethodRef<void(TwwTable* Table)>;

namespace TableWarnings {
inline constexpr const char* FailToSetFilter = "Fail to set filter";
}  // namespace TableWarnings

// Updates the table's index definitions when it has none, or only the placeholder the class
// library makes before the table was read (the component's name followed by "Index0").
void RefreshIndexDefs(TTable* Table);
// The field list of the index named exactly IndexName ("PrimaryKey" for an empty name); empty
// when there is none.
void GetIndexDefFields(TTable* Table, const String& IndexName, String& Fields);

class TwwTable : public TwwFilteredBase<TTable, TwwTable, TwwTableFilterEvent> {
  KOVAR_CLASS(TwwTable, TTable)
 public:
  explicit TwwTable(TComponent* AOwner = nullptr);
  ~TwwTable() override;
  static void Publish(TPublisher<TwwTable>& p);

  TStrings* wwFilter() const;
  // On an active table the new text is installed at once; one that fails warns "Fail to set
  // filter" and leaves the table open and unfiltered.
  void SetwwFilter(TStrings* value);
  TStrings* Query() const;
  // Closes the table; lines clear TableName, IndexFieldNames, MasterSource and MasterFields.
  void SetQuery(TStrings* value);
  // A name clears Query.
  void SetTableName(const String& value);
  bool SyncSQLByRange() const { return syncSQLByRange_; }
  void SetSyncSQLByRange(bool value) { syncSQLByRange_ = value; }
  bool NarrowSearch() const { return narrowSearch_; }
  void SetNarrowSearch(bool value) { narrowSearch_ = value; }
  Word NarrowSearchUpperChar() const { return narrowSearchUpperChar_; }
  void SetNarrowSearchUpperChar(Word value) { narrowSearchUpperChar_ = value; }

  // The filter lines as one text: "x AND (y) AND (z)"; blank lines are skipped.
  String WwFilterText() const;
  // Installs the wwFilter text (forced while the cursor is prepared) and the OnFilter
  // callback; the answer of the text's installation.
  bool ApplyWwFilter();
  bool IsSequenced() override;
  // "SQL" or "QBE" (a first line whose first word is "query"), fixed when the table opens.
  const String& QueryLanguage() const { return queryLanguage_; }
  // Runs the Query text into Cursor; the engine's result (0 on success).
  DBIResult ExecuteTableQuery(ADSHANDLE& Cursor);

  // Paradox by type, or by a default type and a name like "name.db"; dBASE by type or ".DBF".
  bool IsParadoxTable() const;
  bool IsDBaseTable() const;
  bool IsOpenParadoxTable() const;
  // The pictures the table defines for its fields, read once per table object.
  void LoadParadoxPictures();
  void GetParadoxPicture(const String& FieldName, String& Picture);

  // Index selection.
  bool MatchIndexForFields(const String& FieldNames, bool CaseSensitive, String& FoundIndexName, bool Exact);
  // "?" when none.
  void FindIndexForFields(const String& FieldNames, bool CaseSensitive, String& FoundIndexName);
  // Case-insensitive exact, case-sensitive exact, case-insensitive prefix, case-sensitive
  // prefix; "?" when none.
  void FindAnyIndexForFields(const String& FieldNames, String& FoundIndexName);
  void SelectIndexByName(const String& Name);
  void SwitchIndex(TIndexDef* IndexDef);
  bool SelectIndexForField(const String& FieldName);
  bool SelectIndexForSelected(TStrings* Selected);
  String GetFirstIndexField();

  // Positioning.
  void SetRangeFrom(const std::vector<Variant>& KeyValues);
  void ResetCurrentRange() { TTable::ResetCurrentRange(); }
  void ClearSearchRange();
  bool FindNearestValue(const String& Value, Integer KeyPosition);

  // Raised while the library positions the table itself; lookup lists do not follow it then.
  Integer PositioningCount() const { return positioningCount_; }
  // Raises PositioningCount for its lifetime.
  class TPositioning {
   public:
    explicit TPositioning(TwwTable& table) : table_(table) { ++table_.positioningCount_; }
    ~TPositioning() { --table_.positioningCount_; }
    TPositioning(const TPositioning&) = delete;
    TPositioning& operator=(const TPositioning&) = delete;

   private:
    TwwTable& table_;
  };

  // The lookup engine's state.
  bool ExactKeyRange = false;
  String LookupLinkText;
  bool LookupPassDone = false;
  bool LookupPassResult = false;
  bool IgnoreMasterForIndex = false;

  // Flags the destructor sets to true (before the destroy notification), so a caller learns
  // that the table went while it was in use.
  void RegisterDestroyFlag(bool* Flag);
  void UnregisterDestroyFlag(bool* Flag);
  void SetOnDestroy(TwwTableDestroyEvent value) { onDestroy_ = value; }

 protected:
  ADSHANDLE CreateHandle() override;
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  void PrepareCursor() override;
  // The filters went on while the cursor was prepared.
  void DoAfterOpen() override { TTable::DoAfterOpen(); }

 private:
  bool HasQuery() const;
  // The picture lines, with the still-to-load flag.
  std::unique_ptr<TStringList> wwFilter_, query_, paradoxPictures_;
  bool picturesToLoad_ = true;
  bool syncSQLByRange_ = false;
  bool narrowSearch_ = false;
  Word narrowSearchUpperChar_ = 255;
  TFilterHandle exprFilterHandle_ = 0;
  bool forcing_ = false;
  String queryLanguage_;
  Integer positioningCount_ = 0;
  std::vector<bool*> destroyFlags_;
  TwwTableDestroyEvent onDestroy_;
};

// A TwwTable whose current index has at least one field.
bool IsIndexedTwwTable(TDataSet* DataSet);
// A TwwTable whose Query has lines.
bool TwwTableUsesQuery(TDataSet* DataSet);
