// The search applied locally: the dataset's Filter text, the index range that narrows a table
// first, and the record filter the dialog's host form answers (FilterRecordHost.h).
#include "controls/composite/FilterDialog.h"
#include "controls/composite/FilterRecordHost.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/QbeDataSet.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/components/TypInfo.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"

namespace {

// Applies the dialog's criteria to its dataset on the client side, by Filter text, by a record
// handler, or by both. ApplyLocalFilter is the entry. It has BuildFilterText turn the criteria
// into conditions and reopen the dataset, then narrows a table with an index range and installs
// the handler of filterHost_. The criteria are shared and edited in place: resolved field names
// and shortened values written while the text is built are what the later steps read. The old
// handler goes before ranges change, and the new one comes last.
String QuotedFilterText(const String& Text) { return "'" + Text + "'"; }

// The screen cursor while the Filter text goes in; the one before comes back on every exit.
class FilterTextCursorScope {
 public:
  FilterTextCursorScope() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~FilterTextCursorScope() { Restore(); }
  // May run twice: BuildFilterText calls it ahead of its warning box and the destructor calls it
  // again. Both calls set the same saved cursor.
  void Restore() { Screen->SetCursor(saved_); }
  // A copy would put the cursor back when it died, while the original was still at work.
  FilterTextCursorScope(const FilterTextCursorScope&) = delete;
  FilterTextCursorScope& operator=(const FilterTextCursorScope&) = delete;

 private:
  TCursor saved_;
};

// The lines of one criterion of the Filter text; raises EConvertError for a value of the wrong
// kind.
class FilterTextCriterionWriter {
 public:
  FilterTextCriterionWriter(TwwFilterDialog& Dialog, const TwwFieldInfo& Criterion, TField* Field)
      : dialog_(Dialog), criterion_(Criterion), field_(Field) {
    const TwwFilterPropertyOptions& options = *Dialog.FilterPropertyOptions();
    // With brackets a field named Unit Price becomes [Unit Price], otherwise the bare name goes
    // into the text.
    reference_ = options.UseBracketsAroundFields ? "[" + Field->FieldName() + "]" : Field->FieldName();
  }

  // An empty result means the criterion has nothing to say in the Filter text, which is not an
  // error.
  std::vector<String> Lines() { return criterion_.MatchType == fdMatchRange ? RangeLines() : ValueLines(); }

 private:
  std::vector<String> ValueLines() {
    const TwwFilterPropertyOptions& options = *dialog_.FilterPropertyOptions();
    const TFieldType type = field_->DataType();
    // The operator is read from the value as typed, before the value may be put into upper case
    // below.
    const String opText = dialog_.DetectValueOperator(criterion_.FilterValue);
    String value = criterion_.FilterValue;
    String reference = reference_;
    // Case is ignored by raising both sides, the field through the SQL function and the value
    // here. A value abc is then compared as ABC. Numbers and dates have no case and keep the plain
    // reference.
    if (options.DatasetFilterType != fdUseOnFilter && options.UseLikeOperator && options.LikeSupportsUpperKeyword &&
        !criterion_.CaseSensitive && !IsConditionNumberType(type) && !IsConditionDateType(type) && type != ftBCD) {
      reference = dialog_.GetSQLUpperFunction() + "(" + reference + ")";
      value = AnsiUpperCase(value);
    }
    const String line =
        JoinValueItemConditions(value, opText, [&](const String& item) { return ItemCondition(reference, item); });
    if (line.empty()) return {};
    return {line};
  }

  // The order of the steps matters. The item is cut to the field size before its quotes are
  // doubled, so the size counts real characters and a doubled quote is never split. Wildcards
  // follow the cut, or it could remove them. With size 5, a start match and % as wildcard, O'Brien
  // becomes O'Bri, then O''Bri, then O''Bri%.
  String ItemCondition(const String& reference, String item) {
    const TwwFilterPropertyOptions& options = *dialog_.FilterPropertyOptions();
    const TFieldType type = field_->DataType();
    const String& name = field_->FieldName();
    // Comes first so the null word is neither cut, quoted nor given wildcards. Ignoring case
    // matters because ValueLines may have raised the value.
    if (EqualIgnoreCase(item, dialog_.FieldOperators()->NullChar())) return reference + " is NULL";
    const Integer size = field_->Size();
    if (IsConditionStringType(type) && size > 0 && static_cast<Integer>(item.size()) > size)
      item.resize(static_cast<size_t>(size));
    item = ReplaceCharWithText(item, '\'', "''");
    // Wildcards belong to texts; a number or a date with one would be no value at all.
    const bool isText = !IsConditionNumberType(type) && !IsConditionDateType(type);
    const String wildcard = options.UseLikeOperator ? options.LikeWildcardChar : String("*");
    if (isText && criterion_.MatchType == fdMatchStart) item += wildcard;
    if (isText && criterion_.MatchType == fdMatchAny) item = wildcard + item + wildcard;
    if (dialog_.OnEncodeValue) dialog_.OnEncodeValue(type, reference, item);
    // Numbers go in without quotes and with an equals sign whatever the match type, so a start
    // match on a number field tests equality here.
    if (IsConditionNumberType(type)) return reference + "=" + SqlNumberLiteral(type, item);
    if (type == ftDate || type == ftTime || type == ftDateTime)
      return DateValueCondition(type, reference, QuotedFilterText(dialog_.EncodeSQLDateOrTime(item, type, name)));
    const bool partial = criterion_.MatchType == fdMatchStart || criterion_.MatchType == fdMatchAny;
    if (partial && options.UseLikeOperator) return reference + " like " + QuotedFilterText(item);
    // Without LIKE a Filter text cannot say "anywhere": the record filter has to.
    if (criterion_.MatchType == fdMatchAny) return {};
    // A start match without LIKE arrives here with its asterisk attached, as in Name='abc*'.
    return reference + "=" + QuotedFilterText(item);
  }

  // The ends are compared with the bare reference; the upper case function of ValueLines is not
  // applied to ranges. When RangeEndLiterals yields no ends, the criterion adds no lines.
  std::vector<String> RangeLines() {
    String start, end;
    if (!RangeEndLiterals(dialog_, criterion_, field_->DataType(), field_->Size(), field_->FieldName(), start, end))
      return {};
    return RangeConditionLines(start, end, [&](const char* op, const String& literal) {
      return "(" + reference_ + " " + op + " " + literal + ")";
    });
  }

  TwwFilterDialog& dialog_;
  // Held by reference, so a writer must not outlive the criterion it was made for.
  // BuildFilterTextLines uses it as a temporary.
  const TwwFieldInfo& criterion_;
  TField* field_;
  String reference_;
};

}  // namespace

// On false, Failure holds the message and Lines may already contain conditions of earlier
// criteria, so the caller must drop them. Besides building text it changes criteria_, filling in
// missing field names and shortening values.
bool TwwFilterDialog::BuildFilterTextLines(std::vector<String>& Lines, String& Failure) {
  Lines.clear();
  TDataSet* data = DataSet();
  int kept = 0;
  for (TwwFieldInfo& criterion : criteria_) {
    if (criterion.FieldName.empty()) FieldNameFromDisplayLabel(data, criterion.DisplayLabel, criterion.FieldName);
    TField* field = data ? data->FindField(criterion.FieldName) : nullptr;
    if (!field) {
      Failure = FilterDialogTexts::FieldNameNotFound(criterion.FieldName);
      return false;
    }
    // These fields get no condition in the text. When both filter types are in use, the record
    // filter still tests them.
    if (field->IsBlob() || field->FieldKind() == fkLookup || field->FieldKind() == fkCalculated) continue;
    // A value longer than its field cannot match; alternatives are cut one by one.
    const Integer size = field->Size();
    // The shortened value is stored in the criterion itself, so later steps see it too: with size
    // 5, abcdefg stays abcde. A value with an operator is left whole, since its total length says
    // nothing about its single items.
    if (IsConditionStringType(field->DataType()) && size > 0 &&
        static_cast<Integer>(criterion.FilterValue.size()) > size &&
        DetectValueOperator(criterion.FilterValue).empty())
      criterion.FilterValue.resize(static_cast<size_t>(size));
    std::vector<String> lines;
    try {
      lines = FilterTextCriterionWriter(*this, criterion, field).Lines();
    } catch (const EConvertError& e) {
      Failure = FilterDialogTexts::InvalidValue(field->FieldName(), e.Message());
      return false;
    }
    // A criterion the Filter text cannot state writes no connector either.
    AppendCriterionLines(Lines, criterion, lines, kept);
  }
  return true;
}

// The text is complete before the dataset is touched, so a bad value leaves the dataset as it was.
// If the dataset refuses the filter, it is reopened unfiltered and the result is false.
bool TwwFilterDialog::BuildFilterText() {
  TDataSet* data = DataSet();
  std::vector<String> lines;
  String failure;
  if (!BuildFilterTextLines(lines, failure)) {
    MessageDlg(failure, mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  String text;
  // Every line gets a leading space, which keeps neighbouring conditions and connectors apart.
  // Without lines the Filter becomes empty.
  for (const String& line : lines) text += " " + line;
  CloseDataSetItself(data);
  FilterTextCursorScope cursor;
  try {
    // Filtered is off while the text is swapped, so the new text takes effect in one step when it
    // is switched on again.
    data->SetFiltered(false);
    data->SetFilter(text);
    data->SetFiltered(true);
    // A handler from an earlier search would otherwise judge records during Open by the new
    // criteria; ApplyLocalFilter installs a handler again afterwards.
    if (filterPropertyOptions_->DatasetFilterType == fdUseBothFilterTypes) ClearFilterEvents();
    data->Open();
  } catch (const Exception&) {
    // The user must answer the warning below with the normal cursor, not the hourglass.
    cursor.Restore();
    if (data->Active()) CloseDataSetItself(data);
    data->SetFiltered(false);
    data->SetFilter(String());
    data->Open();
    MessageDlg(FilterDialogTexts::UnableToExecuteFilter(lines), mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  return true;
}

// Removes whatever handler is set, whoever set it. ForgetFilterHandler is the narrower one that
// removes the host's handler alone.
void TwwFilterDialog::ClearFilterEvents() {
  TDataSet* data = DataSet();
  if (!data) return;
  const TPropInfo* onFilter = GetPropInfo(data, "OnFilter");
  if (onFilter && onFilter->PropType->Kind == tkMethod) SetMethodProp(data, onFilter, TMethod{});
  else data->SetOnFilterRecord(nullptr);
}

// SetMethodProp takes an untyped method, so the handler's signature is compared with the
// property's first; a mismatch would call the host with wrong arguments. If no candidate fits, or
// OnFilter is not published, the general OnFilterRecord is used.
void TwwFilterDialog::InstallFilterHandler(TDataSet* Data) {
  TwwDummyForm* host = filterHost_;
  const TPropInfo* onFilter = GetPropInfo(Data, "OnFilter");
  if (onFilter && onFilter->PropType->Kind == tkMethod && onFilter->PropType->MethodSignature) {
    // The library's datasets publish OnFilter typed by their own class.
    const TMethod handlers[] = {
        TMethodRef<void(TwwTable*, bool&)>(host, &TwwDummyForm::TableFilter).AsMethod(),
        TMethodRef<void(TwwQuery*, bool&)>(host, &TwwDummyForm::QueryFilter).AsMethod(),
        TMethodRef<void(TwwStoredProc*, bool&)>(host, &TwwDummyForm::StoredProcFilter).AsMethod(),
        TMethodRef<void(TwwQBE*, bool&)>(host, &TwwDummyForm::QbeFilter).AsMethod(),
        TFilterRecordEvent(host, &TwwDummyForm::FilterRecordHandler).AsMethod()};
    for (const TMethod& handler : handlers)
      if (*handler.Code.Signature == *onFilter->PropType->MethodSignature) {
        SetMethodProp(Data, onFilter, handler);
        return;
      }
  }
  Data->SetOnFilterRecord(TFilterRecordEvent(host, &TwwDummyForm::FilterRecordHandler));
}

// Looks at both properties, because InstallFilterHandler may have used either. Comparing the
// method's object pointer with filterHost_ leaves handlers of other objects in place.
void TwwFilterDialog::ForgetFilterHandler() {
  TDataSet* data = DataSet();
  if (!data || !filterHost_) return;
  const TPropInfo* onFilter = GetPropInfo(data, "OnFilter");
  if (onFilter && onFilter->PropType->Kind == tkMethod && GetMethodProp(data, onFilter).Data == filterHost_)
    SetMethodProp(data, onFilter, TMethod{});
  if (data->OnFilterRecord().Data() == filterHost_) data->SetOnFilterRecord(nullptr);
}

// With fdUseFilterProp the Filter text does the whole job, with fdUseOnFilter the text is skipped,
// and otherwise both apply. False means the text could not be built or executed, and then no range
// or handler is set.
bool TwwFilterDialog::ApplyLocalFilter() {
  TDataSet* data = DataSet();
  const TwwDatasetFilterType filterType = filterPropertyOptions_->DatasetFilterType;
  if (filterType != fdUseOnFilter) {
    if (!BuildFilterText()) return false;
    if (filterType == fdUseFilterProp) return true;
  }
  if (!data->Active()) data->Open();
  // Done before the ranges, so the previous handler is not called while index and range change.
  ClearFilterEvents();
  if (auto* table = dynamic_cast<TwwTable*>(data)) ApplyTableRanges(table);
  // Comes after ApplyTableRanges, so a range left by the previous search has had its chance to be
  // cleared.
  if (criteria_.empty() && onFilterPropertyOptions_.Contains(fdClearWhenNoCriteria)) {
    data->SetFiltered(false);
    return true;
  }
  InstallFilterHandler(data);
  if (!GetPropInfo(data, "OnFilter") || InheritsFromClassName(data, "TClientDataSet")) {
    // OnFilterRecord takes effect when Filtered is switched on.
    RunAsOwnClose([data] {
      data->SetFiltered(false);
      data->SetFiltered(true);
    });
  }
  return true;
}

namespace {

// Whether the index the table is ordered by finds texts whatever their case.
bool ActiveIndexIgnoresCase(TwwTable* Table) {
  TIndexDefs* defs = Table->IndexDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    TIndexDef* def = defs->Items(i);
    // A table ordered by field list has no index name, so its definition is found by comparing the
    // fields.
    const bool current = Table->IndexName().empty() ? EqualIgnoreCase(def->Fields(), Table->IndexFieldNames())
                                                    : def->Name() == Table->IndexName();
    if (current) return def->Options().Contains(ixCaseInsensitive);
  }
  // An index without a definition counts as case-sensitive, which makes SetRangeForCriterion
  // decline rather than lose records.
  return false;
}

}  // namespace

// True means a range is now set. A range works on the leading index field, so a criterion on
// another field is declined.
bool TwwFilterDialog::SetRangeForCriterion(TwwTable* Table, const TwwFieldInfo& Info) {
  TField* indexField = Table->FindField(Table->GetFirstIndexField());
  if (!indexField || indexField->FieldName() != Info.FieldName) return false;
  const bool isString = IsConditionStringType(indexField->DataType());
  // A case-sensitive index would leave out texts the record filter accepts in another case.
  if (isString && !Info.CaseSensitive && !ActiveIndexIgnoresCase(Table)) return false;
  const Integer size = indexField->Size();
  try {
    switch (Info.MatchType) {
      case fdMatchExact:
        if (Info.FilterValue.empty()) return false;
        Table->SetRange({Variant(Info.FilterValue)}, {Variant(Info.FilterValue)});
        return true;
      case fdMatchStart:
        // Numbers are declined because they are sorted by size: 1, 10 and 100 all start with 1,
        // but 2 to 9 lie between them.
        if (Info.FilterValue.empty() || !isString) return false;
        Table->SetRange({Variant(Info.FilterValue)}, {Variant(PadRangeValue(size, Info.FilterValue))});
        return true;
      case fdMatchRange: {
        // Padding the upper text end follows RangeMatches, which pads its upper end the same way.
        const String end = isString ? PadRangeValue(size, Info.MaxValue) : Info.MaxValue;
        if (!Info.MinValue.empty() && !Info.MaxValue.empty()) {
          Table->SetRange({Variant(Info.MinValue)}, {Variant(end)});
        } else if (!Info.MinValue.empty()) {
          Table->SetRangeFrom({Variant(Info.MinValue)});
        } else if (!Info.MaxValue.empty()) {
          // SetRangeStart clears the lower end and leaves it open. SetRangeEnd must follow, so
          // that the assignment to indexField lands in the upper end.
          Table->SetRangeStart();
          Table->SetRangeEnd();
          indexField->SetAsString(end);
          Table->ApplyRange();
        } else {
          return false;
        }
        return true;
      }
      default:
        return false;
    }
  } catch (const Exception&) {
    // A value the index field cannot hold narrows nothing; the record filter decides.
    Table->CancelRange();
    return false;
  }
}

void TwwFilterDialog::ApplyTableRanges(TwwTable* Table) {
  // A detail table's range belongs to its master link, and setting another would break that link.
  if (Table->MasterSource()) return;
  // Precedes the optimization check, so a range set earlier goes away even if optimization has
  // since been switched off.
  if (rangeApplied_) {
    RunAsOwnClose([Table] { Table->ClearSearchRange(); });
    rangeApplied_ = false;
  }
  if (filterOptimization_ == fdNone) return;
  for (TwwFieldInfo& info : criteria_) {
    const bool valueCriterion = info.MatchType != fdMatchRange;
    // Negated values and lists such as "a or b" do not form one unbroken run in an index.
    if (valueCriterion && (info.NonMatching || !DetectValueOperator(info.FilterValue).empty())) continue;
    if (info.FieldName.empty()) FieldNameFromDisplayLabel(Table, info.DisplayLabel, info.FieldName);
    if (filterOptimization_ == fdUseAllIndexes) {
      String found;
      // Only an index that ignores case serves a criterion that does.
      const bool caseSensitive = valueCriterion && info.CaseSensitive;
      Table->FindIndexForFields(info.FieldName, caseSensitive, found);
      // A case-sensitive criterion can also use the other kind of index, as the record filter
      // still checks case afterwards.
      if (found == "?" && info.CaseSensitive) Table->FindIndexForFields(info.FieldName, !caseSensitive, found);
      // The question mark stands for no index; an empty name is not treated as a failure and goes
      // on to SetIndexName.
      if (found == "?") continue;
      Table->SetIndexName(found);
    }
    // A table holds one range at a time, so the first criterion that sets one ends the search and
    // the rest is left to the record filter.
    if (SetRangeForCriterion(Table, info)) {
      rangeApplied_ = true;
      return;
    }
  }
}
