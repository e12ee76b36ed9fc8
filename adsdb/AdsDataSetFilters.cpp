// The dataset's filters, FindFirst/FindNext and Locate/Lookup: by seeking an index that starts
// with the key fields, else through a temporary optimised filter.
#include <cstring>

#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsParamBinding.h"
#include "platform/runtime/Strings.h"

namespace {

// Index positions beyond this one are not compared, so a key field that first appears further on
// counts as not covered.
constexpr size_t MaxLocateSegments = 100;

bool IsNameChar(char c) {
  // Bytes from 0x80 up count as name characters, so names with national letters stay whole. The
  // cast matters because plain char may be signed, and such bytes would then compare as negative.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// For `name = 'ABC*'` ending before `quoteAt`: the start of `name`, or npos when the literal
// is not compared that way.
size_t ComparedNameStart(const String& text, size_t quoteAt) {
  // Walks backwards over blanks, the "=", more blanks and then the name. For the text `A = 1 AND
  // NAME = ` it returns the position of the N.
  size_t i = quoteAt;
  while (i > 0 && text[i - 1] == ' ') --i;
  if (i == 0 || text[i - 1] != '=') return String::npos;
  --i;
  // Only a plain "=" qualifies. With `<=`, `>=`, `!=` or `==` the star is dropped without a LEFT
  // test.
  if (i > 0 && (text[i - 1] == '<' || text[i - 1] == '>' || text[i - 1] == '!' || text[i - 1] == '='))
    return String::npos;
  while (i > 0 && text[i - 1] == ' ') --i;
  size_t end = i;
  while (i > 0 && IsNameChar(text[i - 1])) --i;
  // Something other than a name stands before the "=", as in `UPPER(NAME) = 'A*'`, where the walk
  // stops at the bracket at once.
  if (i == end) return String::npos;
  return i;
}

// Turns each literal that ends in "*" after other characters into a begins-with test on that
// comparison alone. The exact switch stays on, so the filter's other "=" comparisons keep
// their exact meaning. A literal that is not the right side of `name = ` drops its star and
// turns exact matching off, the only way left to match by its beginning.
String RewriteStarLiterals(const String& text, bool& exact) {
  // `NAME = 'AB*' AND X = 'C'` becomes `LEFT(NAME,2) = 'AB' AND X = 'C'` with exact still true.
  // Text outside literals is copied as it is, and each literal is handled as one piece.
  String out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '\'' && c != '"') {
      out += c;
      ++i;
      continue;
    }
    size_t close = text.find(c, i + 1);
    // An unclosed literal is passed on unchanged to its end, which leaves the verdict on it to the
    // engine.
    if (close == String::npos) {
      out += text.substr(i);
      break;
    }
    String body = text.substr(i + 1, close - i - 1);
    // An empty literal or one made of stars alone is kept as written. Without this, '*' would turn
    // into a comparison with an empty text.
    bool onlyStars = body.find_first_not_of('*') == String::npos;
    if (body.empty() || body.back() != '*' || onlyStars) {
      out += text.substr(i, close - i + 1);
      i = close + 1;
      continue;
    }
    // One star goes, so 'AB**' looks for texts beginning with AB*, three characters long.
    body.pop_back();
    // The name is sought in the output built so far, not in the input, because earlier rewrites
    // have already shifted the positions.
    size_t nameStart = ComparedNameStart(out, out.size());
    if (nameStart != String::npos) {
      size_t nameEnd = nameStart;
      while (nameEnd < out.size() && IsNameChar(out[nameEnd])) ++nameEnd;
      String name = out.substr(nameStart, nameEnd - nameStart);
      String rest = out.substr(nameEnd);
      out.resize(nameStart);
      out += "LEFT(" + name + "," + std::to_string(body.size()) + ")" + rest;
    } else {
      exact = false;
    }
    out += c;
    out += body;
    out += c;
    i = close + 1;
  }
  return out;
}

String ConvertExpression(UNSIGNED32 (*convert)(ADSHANDLE, const char*, char*, UNSIGNED16*), ADSHANDLE cursor,
                         const String& text, const TAdsDataSet* dataSet) {
  std::vector<char> buffer(text.size() + 51, '\0');
  // The length parameter has 16 bits, hence the cap. It goes in as the room available and comes
  // back as the length of the converted text.
  UNSIGNED16 len = static_cast<UNSIGNED16>(std::min<size_t>(buffer.size(), 0xFFFF));
  CheckAceResult(dataSet, convert(cursor, text.c_str(), buffer.data(), &len));
  return String(buffer.data(), len);
}

}  // namespace

// Filters ----------------------------------------------------------------------------------------

void TAdsDataSet::BuildFilterExpression(String& expression, bool& exact) {
  exact = true;
  // For an ADT cursor the star rewriting works on the short form of the expression, and the result
  // is turned back to the long form before it is installed. Other table types use the text
  // directly.
  bool adt = cursorTableType_ == ADS_ADT;
  String text = adt ? ConvertExpression(AdsExpressionLongToShort, cursor_, Filter(), this) : Filter();
  text = RewriteStarLiterals(text, exact);
  expression = adt ? ConvertExpression(AdsExpressionShortToLong, cursor_, text, this) : text;
}

void TAdsDataSet::ActivateFilter() {
  // An empty text means no filter, so whatever is installed is removed instead of handing the
  // engine an empty expression.
  if (Filter().empty()) {
    DeactivateFilter();
    return;
  }
  String expression;
  bool exact = true;
  BuildFilterExpression(expression, exact);
  bool optimized = tableOptions_->AdsOptimizedFilters();
  // A filter of the other kind would stay in force beside the new one.
  InstalledFilter kind = optimized ? InstalledFilter::Optimized : InstalledFilter::Plain;
  if (installedFilter_ != InstalledFilter::None && installedFilter_ != kind) DeactivateFilter();
  // BuildFilterExpression decides the switch together with the text, so both must reach the engine
  // as a pair.
  Check(AdsSetExact22(cursor_, exact ? 1 : 0));
  if (!optimized)
    Check(AdsSetFilter(cursor_, expression.c_str()));
  else
    Check(AdsSetAOF(cursor_, expression.c_str(),
                    tableOptions_->AdsAOFResolveImmediate() ? ADS_RESOLVE_IMMEDIATE : ADS_RESOLVE_DYNAMIC));
  // Recorded only once the engine has accepted the filter. After a refusal the field still tells
  // what DeactivateFilter has to clear.
  installedFilter_ = kind;
}

void TAdsDataSet::DeactivateFilter() {
  // Cleared in the kind that was installed; with none known, in the kind the option names.
  bool optimized = installedFilter_ == InstalledFilter::None ? tableOptions_->AdsOptimizedFilters()
                                                             : installedFilter_ == InstalledFilter::Optimized;
  UNSIGNED32 result = optimized ? AdsClearAOF(cursor_) : AdsClearFilter(cursor_);
  // Having nothing to clear is no error: callers come here with an empty filter text or when no
  // filter was ever installed.
  if (result != AE_NO_FILTER) Check(result);
  installedFilter_ = InstalledFilter::None;
}

void TAdsTableOptions::SetAdsOptimizedFilters(bool value) {
  if (value == optimizedFilters_) return;
  TAdsDataSet* dataSet = dataSet_;
  bool reinstall = dataSet && dataSet->Active() && dataSet->Filtered() &&
                   !dataSet->ComponentState().Contains(csLoading);
  // With no filter in force, storing the option is enough, since the next ActivateFilter reads it.
  if (!reinstall) {
    optimizedFilters_ = value;
    return;
  }
  bool old = optimizedFilters_;
  // This comes before the option changes, because DeactivateFilter falls back on the option when
  // no installed kind is known.
  dataSet->DeactivateFilter();
  optimizedFilters_ = value;
  try {
    dataSet->ActivateFilter();
  } catch (...) {
    // The old kind comes back with the filter it showed.
    optimizedFilters_ = old;
    dataSet->ActivateFilter();
    throw;
  }
  dataSet->First();
}

void TAdsDataSet::SetFilterText(const String& value) {
  String old = Filter();
  TDataSet::SetFilterText(value);
  // On a closed or unfiltered dataset the text is only stored; DoSetFiltered installs it when
  // Filtered is switched on.
  if (!Active() || !Filtered()) return;
  try {
    ActivateFilter();
  } catch (...) {
    // A text the engine refuses leaves the previous filter in force.
    TDataSet::SetFilterText(old);
    ActivateFilter();
    throw;
  }
  First();
}

void TAdsDataSet::DoSetFiltered(bool value) {
  TDataSet::DoSetFiltered(value);
  // The test is on the cursor, not on Active. A cursor that is open before the dataset is active
  // gets its filter too, and only the move to the first row at the end waits for Active.
  if (cursor_ == AdsNoHandle) return;
  try {
    if (value) ActivateFilter();
    else DeactivateFilter();
  } catch (...) {
    // A filter that cannot be installed leaves the dataset unfiltered, with the property and the
    // engine in agreement, and the caller still gets the error.
    TDataSet::DoSetFiltered(false);
    DeactivateFilter();
    throw;
  }
  if (Active()) First();
}

bool TAdsDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  // A skip counts from where the engine cursor stands, so the cursor is first brought to the
  // active record.
  UpdateCursorPos();
  CursorPosChanged();
  // When Filtered is off, the filter is in force just for this one move. With an empty filter text
  // the move simply goes to the neighbouring or the outermost row.
  bool temporary = !Filtered();
  if (temporary) ActivateFilter();
  bool found = false;
  try {
    UNSIGNED16 atEnd = 0;
    if (goForward) {
      Check(restart ? AdsGotoTop(indexHandle_) : AdsSkip(indexHandle_, 1));
      Check(AdsAtEOF(cursor_, &atEnd));
    } else {
      Check(restart ? AdsGotoBottom(indexHandle_) : AdsSkip(indexHandle_, -1));
      Check(AdsAtBOF(cursor_, &atEnd));
    }
    found = !atEnd;
  } catch (...) {
    if (temporary) DeactivateFilter();
    throw;
  }
  // The temporary filter goes before Resync, so the rows around the found one are read without it.
  if (temporary) DeactivateFilter();
  if (found) {
    Resync(rmExact | rmCenter);
    DoAfterScroll();
  }
  return found;
}

// Locate and Lookup -----------------------------------------------------------------------------

bool TAdsDataSet::IndexUsableForLocate(ADSHANDLE index) const {
  // Rejects an index that may not hold every row, since a miss in it would not prove that the row
  // is absent. A scope at either end, a condition, a custom index or, outside ADT, a unique index
  // rules it out.
  UNSIGNED8 key[ADS_MAX_KEY_LENGTH + 1] = {};
  for (UNSIGNED16 which : {ADS_TOP, ADS_BOTTOM}) {
    UNSIGNED16 len = ADS_MAX_KEY_LENGTH;
    if (AdsGetScope(index, which, key, &len) == AE_SUCCESS && len > 0) return false;
  }
  char condition[11] = {};
  UNSIGNED16 len = 10;
  // Only whether there is a condition matters, not its text. One too long for the ten bytes is
  // reported as an insufficient buffer and counts as well.
  UNSIGNED32 result = AdsGetIndexCondition(index, condition, &len);
  if ((result == AE_SUCCESS || result == AE_INSUFFICIENT_BUFFER) && len > 0) return false;
  UNSIGNED16 flag = 0;
  if (cursorTableType_ != ADS_ADT && AdsIsIndexUnique(index, &flag) == AE_SUCCESS && flag) return false;
  if (AdsIsIndexCustom(index, &flag) == AE_SUCCESS && flag == 1) return false;
  return true;
}

namespace {

// Whether the key fields take the first positions of the index's field list without a gap;
// the name at the last of those positions (upper-cased) is the last matched segment.
bool IndexCoversKeyFields(const String& indexFields, const std::vector<TField*>& keys, String& lastSegment) {
  std::vector<String> names;
  size_t start = 0;
  // The "<=" yields one name even for an empty list, so names is never empty. That single blank
  // name matches no field, and the index is not covered.
  while (start <= indexFields.size()) {
    size_t end = indexFields.find(';', start);
    if (end == String::npos) end = indexFields.size();
    names.push_back(Trim(indexFields.substr(start, end - start)));
    start = end + 1;
  }
  size_t highest = 0;
  // Positions count from 1, which leaves 0 to mean not found. The order of the keys is free: for
  // LAST;FIRST;CITY, the keys FIRST and LAST fill positions 2 and 1, and FIRST is the last
  // segment. LAST and CITY leave position 2 empty and fail.
  std::vector<bool> used(names.size() + 1, false);
  for (TField* key : keys) {
    size_t position = 0;
    for (size_t i = 0; i < names.size() && i < MaxLocateSegments; ++i)
      if (SameText(names[i], key->FieldName())) {
        position = i + 1;
        break;
      }
    if (position == 0) return false;
    used[position] = true;
    highest = std::max(highest, position);
  }
  for (size_t p = 1; p <= highest; ++p)
    if (!used[p]) return false;
  lastSegment = UpperCase(names[highest - 1]);
  return true;
}

String IndexSegmentList(ADSHANDLE index) {
  String list;
  for (UNSIGNED16 segment = 0;; ++segment) {
    char name[511] = {};
    UNSIGNED16 len = 510;
    // The list ends at the first segment the engine gives no field name for, whatever the cause.
    if (AdsGetSegmentFieldname(index, segment, name, &len) != AE_SUCCESS) break;
    if (!list.empty()) list += ";";
    list += String(name, len);
  }
  return list;
}

}  // namespace

ADSHANDLE TAdsDataSet::IndexForLocate(const std::vector<TField*>& fields, bool caseInsensitive, String& lastSegment) {
  // A result of 0 sends LocateRecord to the filter search, and lastSegment then has no meaning.
  // Case-insensitive searches go that way without looking at an index.
  if (caseInsensitive) return 0;
  // In natural order the index handle is the cursor handle itself.
  bool ordered = indexHandle_ != cursor_;
  if (ordered && !IndexUsableForLocate(indexHandle_)) {
    // The active index restricts or shapes the rows: no other order may find them.
    return IndexCoversKeyFields(GetIndexFieldList(), fields, lastSegment) ? indexHandle_ : 0;
  }
  ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
  UNSIGNED16 count = ADS_MAX_INDEXES;
  Check(AdsGetAllIndexes(cursor_, indexes, &count));
  for (UNSIGNED16 i = 0; i < count; ++i)
    if (IndexCoversKeyFields(IndexSegmentList(indexes[i]), fields, lastSegment) && IndexUsableForLocate(indexes[i]))
      return indexes[i];
  return 0;
}

bool TAdsDataSet::SeekLocate(const std::vector<TField*>& fields, ADSHANDLE index, const String& lastSegment,
                             bool partial) {
  Check(AdsInitRawKey(index));
  for (TField* field : fields) {
    // Field numbers start at 1, the definitions at 0. The values were stored in the locate buffer
    // by LocateRecord, which must run first.
    const TACEFieldDef& def = aceFieldDefs_.GetItem(field->FieldNo() - 1);
    const UNSIGNED8* bytes = locateBuffer_ + def.Offset;
    if (def.FieldType == ADS_STRING) {
      UNSIGNED32 len = def.Length;
      // Strings are padded with blanks in the record image. For a partial search the padding of
      // the last segment is cut off, so SMI in a field of ten goes in as three bytes and can match
      // SMITH. Earlier segments keep their full length.
      if (partial && UpperCase(field->FieldName()) == lastSegment)
        while (len > 0 && bytes[len - 1] == ' ') --len;
      Check(AdsSetField(index, def.FieldNumber, bytes, len));
    } else {
      Check(AdsSetFieldRaw(index, def.FieldNumber, bytes, def.Length));
    }
  }
  UNSIGNED8 key[ADS_MAX_KEY_LENGTH] = {};
  UNSIGNED16 len = ADS_MAX_KEY_LENGTH;
  Check(AdsBuildRawKey(index, key, &len));
  UNSIGNED16 found = 0;
  // A soft seek that misses still moves the cursor, to the next higher key. LocateRecord puts it
  // back when this returns false.
  Check(AdsSeek(index, key, len, ADS_RAWKEY, ADS_SOFTSEEK, &found));
  return found != 0;
}

String TAdsDataSet::BuildFilterString(const std::vector<TField*>& fields, bool caseInsensitive) {
  if (State() != dsFilter) RaiseAdsError(this, "Internal Error, << BuildFilterString >>");
  String result;
  for (TField* field : fields) {
    if (!result.empty()) result += " AND ";
    const String& name = field->FieldName();
    // A null value is sought with empty(), as there is no literal to compare with.
    if (field->IsNull()) {
      result += "(empty(" + name + "))";
      continue;
    }
    const TACEFieldDef& def = aceFieldDefs_.GetItem(field->FieldNo() - 1);
    String value;
    bool character = false;
    switch (def.FieldType) {
      case ADS_LOGICAL: value = field->AsBoolean() ? ".TRUE." : ".FALSE."; break;
      case ADS_DATE:
      case ADS_COMPACTDATE: value = "ctod(\"" + field->AsString() + "\")"; break;
      case ADS_TIME: value = "ctot(\"" + field->AsString() + "\")"; break;
      case ADS_TIMESTAMP: value = "ctots(\"" + field->AsString() + "\")"; break;
      case ADS_STRING:
      case ADS_VARCHAR:
      case ADS_MEMO: {
        character = true;
        String text = field->AsString();
        String quoted;
        for (char c : text) {
          // A quote inside the text would end the literal, so it is spliced in by code: `5" disk`
          // becomes `"5"+ Chr(34) + " disk"`.
          if (c == '"') quoted += "\"+ Chr(34) + \"";
          else quoted += c;
        }
        value = "\"" + quoted + "\"";
        break;
      }
      case ADS_NUMERIC:
      case ADS_DOUBLE:
      case ADS_CURDOUBLE: value = InvariantNumber(field->AsFloat()); break;
      default: value = field->AsString(); break;
    }
    if (character && caseInsensitive) result += "(UPPER(" + name + ")=UPPER(" + value + "))";
    else result += "(" + name + "=" + value + ")";
  }
  return result;
}

bool TAdsDataSet::FilterLocate(const std::vector<TField*>& fields, bool caseInsensitive, bool partial) {
  String expression = BuildFilterString(fields, caseInsensitive);
  String previous;
  bool hadFilter = false;
  if (tableOptions_->AdsOptimizedFilters()) {
    // The tiny probe finds out whether an optimised filter exists and how long it is; the second
    // call then reads it in full. This is needed because the search puts its own optimised filter
    // in the same place.
    char probe[2] = {};
    UNSIGNED16 len = sizeof probe;
    UNSIGNED32 result = AdsGetAOF(cursor_, probe, &len);
    if (result == AE_INSUFFICIENT_BUFFER) {
      std::vector<char> text(len + 1u, '\0');
      UNSIGNED16 room = static_cast<UNSIGNED16>(text.size());
      Check(AdsGetAOF(cursor_, text.data(), &room));
      previous.assign(text.data(), room);
      hadFilter = true;
    } else if (result == AE_SUCCESS) {
      previous.assign(probe, len);
      hadFilter = !previous.empty();
    } else if (result != AE_NO_FILTER) {
      Check(result);
    }
  }
  // The exact switch belongs to the installed filter as well: it is always put back.
  UNSIGNED16 savedExact = 1;
  Check(AdsGetExact22(cursor_, &savedExact));
  // The brackets keep an OR in the user's filter together: `(X=1) AND (A=1 OR B=2)` finds only
  // rows the dataset shows.
  if (hadFilter) expression += " AND (" + previous + ")";
  bool found = false;
  auto restore = [&] {
    AdsSetExact22(cursor_, savedExact);
    if (hadFilter) return AdsSetAOF(cursor_, previous.c_str(), ADS_RESOLVE_DYNAMIC);
    return AdsClearAOF(cursor_);
  };
  try {
    // With the switch off, "=" compares by the beginning, so NAME="SM" also finds SMITH.
    Check(AdsSetExact22(cursor_, partial ? 0 : 1));
    Check(AdsSetAOF(cursor_, expression.c_str(), ADS_RESOLVE_DYNAMIC));
    Check(AdsGotoTop(indexHandle_));
    UNSIGNED16 atEnd = 0;
    Check(AdsAtEOF(cursor_, &atEnd));
    found = !atEnd;
  } catch (...) {
    // The result of the restore is ignored here so that the first error is the one raised.
    restore();
    throw;
  }
  UNSIGNED32 result = restore();
  if (result != AE_NO_FILTER) Check(result);
  return found;
}

bool TAdsDataSet::LocateRecord(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  // Taken before any search moves the cursor, as it is the way back after a miss.
  ADSHANDLE saved = 0;
  Check(AdsGetBookmark(cursor_, &saved));
  std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty()) return false;
  CursorPosChanged();
  TDataSetState savedState = SetTempState(dsFilter);
  locateBuffer_ = TempBuffer();
  bool found = false;
  try {
    InternalInitRecord(locateBuffer_);
    // A single field takes a plain value as well as an array of one; several fields take the
    // array's elements in order from its low bound.
    if (fields.size() == 1 && !keyValues.IsArray()) {
      fields[0]->SetValue(keyValues);
    } else {
      for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetValue(keyValues[VarArrayLowBound(keyValues, 1) + static_cast<int>(i)]);
    }
    bool caseInsensitive = (options & loCaseInsensitive) != 0;
    bool partial = (options & loPartialKey) != 0;
    String lastSegment;
    ADSHANDLE index = IndexForLocate(fields, caseInsensitive, lastSegment);
    found = index ? SeekLocate(fields, index, lastSegment, partial) : FilterLocate(fields, caseInsensitive, partial);
  } catch (...) {
    // The temporary buffer serves this search only, so the pointer is cleared before the state
    // goes back, on this path as on the normal one.
    locateBuffer_ = nullptr;
    RestoreState(savedState);
    throw;
  }
  locateBuffer_ = nullptr;
  RestoreState(savedState);
  // After a hit the cursor stays on the found row, which Lookup relies on when it reads the
  // current record.
  if (!found) Check(AdsGotoBookmark(cursor_, saved));
  return found;
}

Variant TAdsDataSet::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) {
  Variant result = Null();
  if (keyValues.IsNull()) return result;
  // No options: Lookup matches whole values and case. Null key values or a miss give a Null
  // result.
  if (LocateRecord(keyFields, keyValues, 0)) {
    TRecordBuffer buffer = TempBuffer();
    TDataSetState saved = SetTempState(dsFilter);
    try {
      if (GetRecord(buffer, gmCurrent, false) == grOK) {
        // Lets the fields read from the row just fetched instead of the active record, whose
        // buffer is left alone.
        locateBuffer_ = buffer;
        result = FieldValues(resultFields);
      }
    } catch (...) {
      locateBuffer_ = nullptr;
      RestoreState(saved);
      CursorPosChanged();
      throw;
    }
    locateBuffer_ = nullptr;
    RestoreState(saved);
  }
  // The search may have left the engine cursor on another row than the active record, so the
  // dataset is told to position it again before relying on it.
  CursorPosChanged();
  return result;
}
