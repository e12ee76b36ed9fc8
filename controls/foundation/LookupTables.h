// The lookup-link engine: lookup fields filled by positioning lookup tables by the dataset's
// LookupFields and LookupLinks lines (LookupLines.h reads them). A dataset makes one read-only
// library table per distinct line and link text, owns it, and positions it at most once per record
// however many lookup fields use it, and not at all for a key it already answered while its file is
// unchanged (TwwLookupAnswers). A line whose table cannot be made or opened is remembered until the
// dataset closes, so it is not tried again for every record.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/foundation/FieldValues.h"

class TComponent;
class TDataSet;
class TField;
class TStrings;
class TTable;
class TwwTable;

// What one lookup table answered for one key: the texts the lookup fields showed from its row
// (empty when it has none), by display field name.
struct TwwLookupAnswer {
  std::vector<std::pair<String, String>> texts;
  const String* TextOf(const String& DisplayField) const;
};

// The answers of one lookup table by key, kept while the table's file is unchanged (the engine's
// write stamp) and the table keeps its cursor and index: a walk whose records repeat keys seeks
// each key once. At most kMaxAnswers keys are held; the next one starts afresh.
class TwwLookupAnswers {
 public:
  static constexpr std::size_t kMaxAnswers = 16384;
  // Once per record: drops the answers when the table changed or moved to another cursor or
  // index since they were read. False when the table cannot say whether it changed: nothing is
  // kept for it then.
  // The stamp is the engine's write stamp of the table's file (EngineGetWriteStamp, through
  // ReadWriteStamp of CursorCalls.h); where the engine gives none (the folder's lock file was made
  // again by another program, or cannot be read) nothing is kept, and an answer taken from there
  // leaves the lookup table where it was.
  bool Validate(TwwTable* Table);
  const TwwLookupAnswer* Find(const String& Key) const;
  void Keep(const String& Key, const String& DisplayField, const String& Text);

 private:
  bool usable_ = false;
  std::uint64_t stamp_ = 0;
  std::uint32_t handle_ = 0;  // the engine's handle of the table's cursor
  String indexName_, indexFieldNames_;
  std::unordered_map<String, TwwLookupAnswer> answers_;
};

// The lookup tables one dataset made (components it owns) and the lines that failed.
class TwwLookupTables {
 public:
  TwwLookupTables() = default;
  ~TwwLookupTables() { Free(); }
  TwwLookupTables(const TwwLookupTables&) = delete;
  TwwLookupTables& operator=(const TwwLookupTables&) = delete;

  const std::vector<TwwTable*>& Tables() const { return tables_; }
  void Add(TwwTable* Table) { tables_.push_back(Table); }
  // The answers kept for a table of the list.
  TwwLookupAnswers& AnswersOf(TwwTable* Table) { return answers_[Table]; }
  // A table freed by someone else leaves the list.
  void Forget(TComponent* Component);
  // Frees the tables and forgets the failures.
  void Free();
  void ForgetFailures() { failed_.clear(); }
  bool Failed(const String& Line, const String& Links) const { return failed_.count({Line, Links}) != 0; }
  void MarkFailed(const String& Line, const String& Links) { failed_.insert({Line, Links}); }

 private:
  std::vector<TwwTable*> tables_;
  std::set<std::pair<String, String>> failed_;
  std::unordered_map<TwwTable*, TwwLookupAnswers> answers_;
};

// One LookupFields line split once, with the LookupLinks line of the same index, for the
// lookup pass of every record until the lines change.
struct TwwSplitLookupLine {
  String line;
  std::vector<String> items;
  String links;
  std::vector<String> linkItems;
  String tableName;  // item 3, cut before its first full stop with the N flag
};
std::vector<TwwSplitLookupLine> SplitLookupLines(TStrings* LookupFields, TStrings* LookupLinks);

// The lookup tables of one of the library's datasets; nil for any other dataset.
TwwLookupTables* GetLookupTableList(TDataSet* DataSet);
// The table's DatabaseName is item 2 and its TableName item 3 (cut before its first full stop
// with the N flag), both case-sensitive.
bool LookupTableMatchesLine(TTable* Table, const std::vector<String>& LineItems);
// Fills the dataset's lookup fields for the current record.
void CalcLookupFields(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TwwLookupTables& LookupTables);
// The same from lines split beforehand.
void CalcLookupFields(TDataSet* DataSet, const std::vector<TwwSplitLookupLine>& Lines, TwwLookupTables& LookupTables);
// Positions Table on the record the link items give in Source's current record.
bool SyncLookupTableByLinks(TwwTable* Table, TDataSet* Source, const std::vector<String>& LinkItems);
// Positions LookupDataSet from Source's record, or from the record ValueGetter answers for.
bool PositionLookupDataSet(TDataSet* Source, TDataSet* LookupDataSet, const std::vector<String>& LinkItems,
                           const TwwGetFieldValueFunc& ValueGetter);
// The field of a positioned lookup table (or lookup dataset) behind a calculated or lookup
// field; nil when there is none or a resolution is already running.
TField* ResolveLookupField(TDataSet* DataSet, TField* Field, const TwwGetFieldValueFunc& ValueGetter);
// Gives LookupTable the index of the field's line and positions it from DataSet's record.
bool LinkLookupTable(TDataSet* DataSet, TwwTable* LookupTable, const String& FieldName, String& FirstLinkField);
// Positions the lookup table of Field's line on its key; DisplayField is the table's display
// field (Field itself when no table is found).
bool LocateLookupRecord(TField* Field, String& KeyText, TField*& DisplayField);
