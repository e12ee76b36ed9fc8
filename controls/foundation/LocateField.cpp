/*
 * Finds the record whose field matches a text. LocateFieldValue folds the text once, lets
 * SeekByIndex try the current index, and otherwise scans: by the Locate of an ADO dataset, by
 * walking the dataset, or by reading raw records from the engine cursor. The walk and the raw read
 * share one test for values other than memos, so both must turn a value into the same text.
 * ScanState closes the scan and gives back the starting record unless found was set.
 */
#include "controls/foundation/LocateField.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <cstring>
#include <vector>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DateScanners.h"
#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DateTimeFields.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The hook is empty until set, so the scans test it before they call it.
std::function<void()>& ScanProbe() {
  static std::function<void()> probe;
  return probe;
}

bool IsMemoField(TField* field) {
  return field->InheritsFrom(TMemoField::StaticClass()) || field->DataType() == ftMemo ||
         field->DataType() == ftFmtMemo;
}
bool IsFloatField(TField* field) {
  const TFieldType type = field->DataType();
  return type == ftFloat || type == ftCurrency || type == ftBCD;
}
bool IsStringField(TField* field) { return field->DataType() == ftString || field->DataType() == ftWideString; }

// The search text passes through here once, in LocateFieldValue, and each value again in
// MatchLocateText.
String Folded(const String& text, bool caseSensitive) { return caseSensitive ? text : AnsiUpperCase(text); }

// An exact search on a float field compares numbers: the text must be one, the value not empty.
bool FloatValueMatches(const String& valueText, Double value, const String& searchText) {
  // Comparing numbers lets 1.50 find 1.5, which their texts would not. A blank field arrives with
  // the number 0, and its empty text keeps it from matching a search for 0.
  Double wanted = 0;
  return !valueText.empty() && IsFloatText(searchText) && TryStrToFloat(searchText, wanted) && value == wanted;
}

// The index in force counts only when its definition is found by IndexName and its first field
// is a field of the table.
TIndexDef* CurrentIndexDef(TTable* table) {
  const int at = table->IndexDefs()->IndexOf(table->IndexName());
  if (at < 0) return nullptr;
  TIndexDef* def = table->IndexDefs()->Items(at);
  const String& fields = def->Fields();
  // Takes Last from "Last;First". Without a semicolon, find gives npos and the whole string is the
  // name.
  const String first = fields.substr(0, fields.find(';'));
  return table->FindField(first) ? def : nullptr;
}

// The search by the index whose first field is the field; nullopt when it does not apply.
std::optional<bool> SeekByIndex(TTable* table, TField* field, bool fromFirst, const String& searchText,
                                TwwLocateMatchType matchType, bool caseSensitive, bool& sortedScan) {
  // The definitions are refreshed before CurrentIndexDef looks one up by name.
  RefreshIndexDefs(table);
  TField* key = table->IndexFieldCount() > 0 ? table->IndexFields(0) : nullptr;
  TIndexDef* def = CurrentIndexDef(table);
  if (!key || !def || !SameText(key->FieldName(), field->FieldName())) return std::nullopt;
  const bool indexCaseSensitive = !def->Options().Contains(ixCaseInsensitive);
  if (matchType == mtExactMatch) {
    const String current = Folded(field->AsString(), caseSensitive);
    // Going on from a record that already matches must not seek, as FindKey would look for the
    // same key again instead of the next record; the scan takes that case. A string also needs an
    // index that treats case as the search does, because searchText is in upper case for a
    // case-insensitive one.
    if ((current != searchText || fromFirst) && field->DataType() != ftBoolean &&
        (!IsStringField(field) || indexCaseSensitive == caseSensitive))
      return table->FindKey({Variant(searchText)});
    return std::nullopt;
  }
  if (matchType != mtPartialMatchStart || !IsStringField(field) || indexCaseSensitive != caseSensitive)
    return std::nullopt;
  // In key order the matches lie side by side, so a scan that takes over may stop at the first
  // record that fails.
  sortedScan = true;
  // Already on a match, so the scan moves on. Searching for SM without case from Smith, a
  // following Smythe is found, while a following Snow ends the search.
  if (!fromFirst && MatchLocateText(key->AsString(), searchText, matchType, caseSensitive)) return std::nullopt;
  // With ascending keys, a text below the current key has its matches behind it: from Snow, SM
  // answers false without a move.
  if (!fromFirst && CompareStr(searchText, Folded(key->AsString(), caseSensitive)) < 0) return false;
  // A miss must not leave the table on the nearest key: the caller's record is given back.
  const TBookmark start = table->GetBookmark();
  table->FindNearest({Variant(searchText)});
  if (MatchLocateText(key->AsString(), searchText, matchType, caseSensitive)) return true;
  if (table->BookmarkValid(start)) table->GotoBookmark(start);
  return false;
}

// What the scan keeps and gives back whatever happens: controls, cursor, position, reader.
struct ScanState {
  ScanState(TDataSet* dataSet, TBookmark bookmark) : dataSet(dataSet), bookmark(std::move(bookmark)) {}
  ScanState(const ScanState&) = delete;
  ScanState& operator=(const ScanState&) = delete;
  TDataSet* dataSet;
  TBookmark bookmark;
  bool disabled = false;
  bool found = false;
  std::unique_ptr<TwwPlainTextReader> reader;
  // Runs on each way out, exceptions included. A successful search has to set found before it
  // returns, or its move is undone here.
  ~ScanState() {
    if (disabled) dataSet->EnableControls();
    Screen->SetCursor(crDefault);
    if (!found && dataSet->BookmarkValid(bookmark)) dataSet->GotoBookmark(bookmark);
  }
  void DisableControls() {
    // Keeps the disabling to one call, to pair with the single EnableControls in the destructor.
    if (disabled) return;
    dataSet->DisableControls();
    disabled = true;
  }
};

// Locate searches from the first record and matches whole values or beginnings, so continued
// searches and mtPartialMatchAny stay with the scan.
bool UseAdoLocate(TDataSet* dataSet, TField* field, bool fromFirst, TwwLocateMatchType matchType) {
  return GlobalIntl->ADO()->UseLocateWhenFindingValue && fromFirst && matchType != mtPartialMatchAny &&
         InheritsFromClassName(dataSet, "TCustomADODataSet") && !IsCalcOrLookupField(field);
}

// The next record's text of the field read straight from the engine cursor, the dataset staying
// where it is; false at the end.
class RawReader {
 public:
  RawReader(TBDEDataSet& dataSet, TField* field)
      : dataSet_(dataSet), field_(field), record_(static_cast<size_t>(dataSet.RecordSize())) {
    // FieldNo counts from 1, the engine's field list from 0. The buffer has room for a terminator
    // and is at least 64 bytes: length 20 gives 64, length 100 gives 101.
    const TACEFieldDef& def = dataSet.EngineFields().GetItem(field->FieldNo() - 1);
    value_.assign(std::max<size_t>(static_cast<size_t>(def.Length) + 1, 64), 0);
    // Puts the engine cursor on the dataset's record, so that the first Next reads the one after
    // it.
    dataSet.UpdateCursorPos();
  }
  bool Next(String& text, Double& number) {
    const DBIResult result = ReadNextRecord(dataSet_, record_.data());
    if (result == DBIResults::EndOfTable) return false;
    CheckEngine(result);
    bool blank = false;
    // Cleared for each record, so that nothing of a longer previous value stays behind a shorter
    // one.
    std::fill(value_.begin(), value_.end(), 0);
    CheckEngine(ReadRecordField(dataSet_, static_cast<UNSIGNED16>(field_->FieldNo()), record_.data(), value_.data(), blank));
    text = blank ? String() : FieldBufferToText(field_, value_.data());
    number = 0;
    // The number is taken from the buffer and not from the text, which can lose digits.
    if (!blank && IsFloatField(field_)) std::memcpy(&number, value_.data(), sizeof number);
    return true;
  }

 private:
  TBDEDataSet& dataSet_;
  TField* field_;
  std::vector<Byte> record_;
  std::vector<Byte> value_;
};

}  // namespace

String LocateWarnings::FieldNotFound(const String& FieldName) { return "Field " + FieldName + " not found."; }

void SetLocateScanProbeForTest(std::function<void()> Probe) { ScanProbe() = std::move(Probe); }

TwwPlainTextReader::TwwPlainTextReader(TComponent* owner, bool allValues) : Owner(owner), AllValues(allValues) {}
// RichEdit is handed to each conversion for reuse and belongs to the reader.
TwwPlainTextReader::~TwwPlainTextReader() { delete RichEdit; }

String TwwPlainTextReader::PlainText(const String& RichText) {
  // Without AllValues only a value that begins with these five characters is converted; others
  // come back unchanged, trailing line breaks included.
  if (!AllValues && RichText.compare(0, 5, "{\\rtf") != 0) return RichText;
  String text = RichTextToPlainText(Owner, RichText, Stream, RichEdit);
  // The plain text ends its paragraphs with line breaks a search never holds.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Folds Value only. For a case-insensitive search SearchText must come in upper case already:
// "Smith" is folded to SMITH, which "smith" does not match.
bool MatchLocateText(const String& Value, const String& SearchText, TwwLocateMatchType MatchType, bool CaseSensitive) {
  const String value = Folded(Value, CaseSensitive);
  switch (MatchType) {
    case mtExactMatch:
      // An empty text matches an empty value here, but nothing under the two partial types.
      return value.size() == SearchText.size() && (SearchText.empty() || value.compare(0, SearchText.size(), SearchText) == 0);
    case mtPartialMatchStart: return !SearchText.empty() && value.compare(0, SearchText.size(), SearchText) == 0;
    case mtPartialMatchAny: return !SearchText.empty() && value.find(SearchText) != String::npos;
  }
  return false;
}

// SearchText must be folded by the caller, as for MatchLocateText. Unlike there, an empty text
// finds no memo, not even an empty one.
bool MatchMemoText(TField* Field, const String& SearchText, TwwPlainTextReader* Reader, bool CaseSensitive,
                   TwwLocateMatchType MatchType) {
  if (SearchText.empty()) return false;
  const String text = Reader ? Reader->PlainText(Field->AsString()) : Field->AsString();
  return MatchLocateText(text, SearchText, MatchType, CaseSensitive);
}

// The text has to equal the field's AsString, or a raw scan and a dataset walk would find
// different records. Buffer must hold the value in the engine's native form.
String FieldBufferToText(TField* Field, const void* Buffer) {
  const auto* bytes = static_cast<const Byte*>(Buffer);
  // The argument's type sets how many bytes are read, and memcpy needs no alignment. Two bytes FF
  // FF give -1 for ftSmallint and 65535 for ftWord.
  auto read = [bytes](auto value) {
    std::memcpy(&value, bytes, sizeof value);
    return value;
  };
  switch (Field->DataType()) {
    case ftString: case ftFixedChar: case ftWideString: {
      // The engine's character set is the program's: no translation.
      const char* text = reinterpret_cast<const char*>(bytes);
      // Stops at the terminator or after Size + 1 bytes, so a value without a terminator does not
      // run on.
      return String(text, strnlen(text, static_cast<size_t>(Field->Size()) + 1));
    }
    case ftSmallint: return IntToStr(read(std::int16_t{}));
    case ftWord: return IntToStr(read(std::uint16_t{}));
    case ftInteger: case ftAutoInc: return IntToStr(read(std::int32_t{}));
    case ftBoolean: return read(std::int16_t{}) ? "True" : "False";
    case ftFloat: case ftCurrency: case ftBCD: return FloatToStr(read(Double{}));
    case ftDate: return DateToStr(TDateTimeField::NativeToDateTime(ftDate, bytes));
    case ftTime: return TimeToStr(TDateTimeField::NativeToDateTime(ftTime, bytes));
    // The whole value, as the field shows it: a date alone must not match a date-time.
    case ftDateTime: return DateTimeToStr(TDateTimeField::NativeToDateTime(ftDateTime, bytes));
    default: return String();
  }
}

bool LocateFieldValue(bool FromFirst, TDataSet* DataSet, const String& FieldName, const String& Value,
                      TwwLocateMatchType MatchType, bool CaseSensitive) {
  // A pending edit is settled before the search can leave the record.
  DataSet->CheckBrowseMode();
  TField* field = DataSet->FindField(FieldName);
  if (!field) {
    MessageDlg(LocateWarnings::FieldNotFound(FieldName), mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  const String searchText = Folded(Value, CaseSensitive);
  const bool memo = IsMemoField(field);
  bool sortedScan = false;
  auto* table = dynamic_cast<TTable*>(DataSet);
  // An answer from SeekByIndex is final, a miss included. With nullopt the scan goes on, and
  // sortedScan tells it whether the first failure ends the search.
  if (table && !TwwTableUsesQuery(table) && !memo)
    if (std::optional<bool> answer = SeekByIndex(table, field, FromFirst, searchText, MatchType, CaseSensitive, sortedScan))
      return *answer;

  // The bookmark is taken before First, so a miss leads back to the caller's record.
  ScanState scan{DataSet, DataSet->GetBookmark()};
  if (FromFirst) DataSet->First();
  // Rich text is recognised in each value, not only in the record the search starts from.
  if (memo) scan.reader = std::make_unique<TwwPlainTextReader>(Screen->ActiveForm(), IsRichTextField(field, false));
  Screen->SetCursor(crHourGlass);
  // An empty text is left to the text comparison, where it finds blank float fields.
  const bool numeric = MatchType == mtExactMatch && IsFloatField(field) && !searchText.empty();
  auto matches = [&](const String& text, Double number) {
    return numeric ? FloatValueMatches(text, number, searchText)
                   : MatchLocateText(text, searchText, MatchType, CaseSensitive);
  };
  auto recordMatches = [&] {
    return memo ? MatchMemoText(field, searchText, scan.reader.get(), CaseSensitive, MatchType)
                : matches(field->AsString(), numeric && !field->IsNull() ? field->AsFloat() : 0);
  };
  // Without FromFirst the current record is not tested, so repeated calls step from match to
  // match.
  if (FromFirst && !DataSet->IsEmpty() && recordMatches()) return scan.found = true;

  auto* bde = dynamic_cast<TBDEDataSet*>(DataSet);
  // Filters run in the dataset, not in the engine's cursor, so a filtered dataset is walked.
  const bool moving = memo || IsCalcLookupOrNonBDEField(field) || !bde || !DataSet->IsSequenced() || DataSet->Filtered();
  // A raw scan leaves the dataset in place, so the controls are disabled only when the dataset
  // itself moves.
  if (moving) scan.DisableControls();
  if (!memo && UseAdoLocate(DataSet, field, FromFirst, MatchType)) {
    // Locate handles case through its options, so it gets Value as given and not the folded text.
    TLocateOptions options = CaseSensitive ? 0u : unsigned(loCaseInsensitive);
    if (MatchType == mtPartialMatchStart) options |= loPartialKey;
    return scan.found = DataSet->Locate(FieldName, Variant(Value), options);
  }
  if (moving) {
    // Starts after the current record, which was tested above or is the one to go on from. A break
    // on a match leaves Eof false, which tells it from running out of records.
    for (DataSet->Next(); !DataSet->Eof(); DataSet->Next()) {
      if (ScanProbe()) ScanProbe()();
      if (recordMatches()) break;
      if (sortedScan) return false;
    }
    if (DataSet->Eof()) return false;
    // Resync works from the engine cursor, so the cursor must stand on the matching record first.
    DataSet->UpdateCursorPos();
  } else {
    RawReader reader(*bde, field);
    String text;
    Double number = 0;
    for (;;) {
      if (!reader.Next(text, number)) return false;
      if (ScanProbe()) ScanProbe()();
      if (matches(text, number)) break;
      if (sortedScan) return false;
    }
  }
  // After a raw scan only the cursor has reached the match; this brings the dataset to it. Should
  // it raise, found is still false and the starting record is given back.
  DataSet->Resync(rmExact | rmCenter);
  return scan.found = true;
}
