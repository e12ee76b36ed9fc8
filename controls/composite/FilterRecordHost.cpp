// The decision of the search component's record filter, criterion by criterion, on the record
// the dataset is filtering.
#include "controls/composite/FilterRecordHost.h"

#include <algorithm>
#include <cmath>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/FilterDataSetCore.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/QbeDataSet.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Decides for the record being filtered whether it meets the dialog's criteria. The typed handlers
// lead to FilterRecordHandler, which stores the dataset in dataSet_, lets the dialog's own event
// decide first and then asks RecordMatchesCriterion about one criterion after another until one
// rejects. That method fetches the value through GetFieldParam, turns it into text and compares it
// item by item, or hands it to RangeMatches. The helpers read dataSet_, so they depend on the
// handler having set it.
String RecordFilterTrimmed(String Text) {
  TrimWhiteSpace(Text);
  return Text;
}

bool IsRecordFilterStringType(TFieldType Type) {
  return Type == ftString || Type == ftFixedChar || Type == ftWideString;
}
bool IsRecordFilterIntegerType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftAutoInc;
}
bool IsRecordFilterFloatType(TFieldType Type) { return Type == ftFloat || Type == ftCurrency || Type == ftBCD; }

// The item as a typed value of the field's kind; false when it does not convert.
bool RecordFilterNumber(const String& Text, TFieldType Type, Extended& Value) {
  if (IsRecordFilterIntegerType(Type)) {
    Integer number = 0;
    if (!TryStrToInt(RecordFilterTrimmed(Text), number)) return false;
    Value = number;
    return true;
  }
  if (IsRecordFilterFloatType(Type)) return TryStrToFloat(RecordFilterTrimmed(Text), Value);
  // Date and time values are counted in days, with the time as the fraction, so noon is 0.5. Any
  // type not handled here leaves converted false.
  TDateTime moment = 0;
  bool converted = false;
  if (Type == ftDate) converted = TryStrToDate(Text, moment);
  else if (Type == ftTime) converted = TryStrToTime(Text, moment);
  else if (Type == ftDateTime) converted = TryStrToDateTime(Text, moment);
  Value = moment;
  return converted;
}

// The record's value as a number, date or time of its type; false for a null value.
bool RecordFilterFieldNumber(TParam* Param, TFieldType Type, Extended& Value) {
  if (Param->IsNull()) return false;
  if (IsRecordFilterIntegerType(Type)) Value = Param->AsInteger();
  else if (IsRecordFilterFloatType(Type)) Value = Param->AsFloat();
  else Value = Param->AsDateTime();
  // A date field drops its time and a time field its day, so 45000.75 compares as 45000 or as
  // 0.75. Otherwise a stray part would upset comparison with a typed end.
  if (Type == ftDate) Value = std::floor(Value);
  if (Type == ftTime) Value = Frac(Value);
  return true;
}

}  // namespace

// Equal text settles it at once, and string types go no further, so the caller must have evened
// out case beforehand. Other types are then compared by value: for an integer field 007 equals 7,
// although the texts differ.
bool ValuesEqualByType(const String& Item, const String& Text, TFieldType FieldType, const String& NullWord) {
  if (Item == Text) return true;
  if (IsRecordFilterStringType(FieldType)) return false;
  // An empty side equals nothing but another empty side; it is not read as zero.
  if (RecordFilterTrimmed(Item).empty() != RecordFilterTrimmed(Text).empty()) return false;
  if (EqualIgnoreCase(Item, NullWord)) return false;
  const bool typed = IsRecordFilterIntegerType(FieldType) || IsRecordFilterFloatType(FieldType) ||
                     FieldType == ftDate || FieldType == ftTime || FieldType == ftDateTime;
  // Types without a conversion match through the text comparison above or not at all.
  if (!typed) return false;
  Extended item = 0, text = 0;
  // A value of the wrong kind is no match rather than an error for every record.
  if (!RecordFilterNumber(Item, FieldType, item) || !RecordFilterNumber(Text, FieldType, text)) return false;
  return item == text;
}

// The dialog is passed as owner, so the host is freed along with it. CreateNew builds the form
// without looking for a form resource.
TwwDummyForm::TwwDummyForm(TwwFilterDialog* Dialog) : TCustomForm(Dialog), dialog_(Dialog) { CreateNew(); }

TwwDummyForm::~TwwDummyForm() = default;

// The typed variants exist so that InstallFilterHandler finds one whose signature equals that of
// the dataset's OnFilter property.
void TwwDummyForm::TableFilter(TwwTable* Table, bool& Accept) { FilterRecordHandler(Table, Accept); }
void TwwDummyForm::QueryFilter(TwwQuery* Query, bool& Accept) { FilterRecordHandler(Query, Accept); }
void TwwDummyForm::StoredProcFilter(TwwStoredProc* StoredProc, bool& Accept) {
  FilterRecordHandler(StoredProc, Accept);
}
void TwwDummyForm::QbeFilter(TwwQBE* Qbe, bool& Accept) { FilterRecordHandler(Qbe, Accept); }

void TwwDummyForm::FilterRecordHandler(TDataSet* DataSet, bool& Accept) {
  dataSet_ = DataSet;
  Accept = true;
  bool defaultFiltering = true;
  // The event may reject the record, or clear defaultFiltering to make its own answer final. In
  // both cases the criteria are not consulted.
  dialog_->DoAcceptFilterRecord(DataSet, Accept, defaultFiltering);
  if (!Accept || !defaultFiltering) return;
  std::vector<TwwFieldInfo>& criteria = dialog_->Criteria();
  // Criteria are joined by "and", so the first rejection ends the loop.
  for (size_t i = 0; i < criteria.size() && Accept; ++i) {
    TwwFieldInfo& info = criteria[i];
    if (info.FieldName.empty()) FieldNameFromDisplayLabel(DataSet, info.DisplayLabel, info.FieldName);
    Accept = RecordMatchesCriterion(static_cast<int>(i));
    // Negation turns the finished answer around: a record that matches Smith is then rejected.
    // Ranges ignore the flag, as ApplyTableRanges does.
    if (info.MatchType != fdMatchRange && info.NonMatching) Accept = !Accept;
  }
}

// Unless the dataset brings its own filter core, the result is the shared workParam_, which the
// next call overwrites. Use the value before asking for another field. An unknown field name
// raises a database error.
TParam* TwwDummyForm::GetFieldParam(const String& FieldName) {
  if (auto* filtered = dynamic_cast<TwwFilteredDataSet*>(dataSet_))
    return filtered->FilterCore().GetFilterFieldValue(FieldName);
  TField* field = dataSet_->FindField(FieldName);
  if (!field) DatabaseError(FormatMessage(DBMessages::FieldNotFound, {FieldName}));
  if (!workParam_) workParam_ = std::make_unique<TParam>(static_cast<TCollection*>(nullptr));
  TParam* param = workParam_.get();
  // A lookup field is read through the field it resolves to, except on the ADO and InterBase
  // datasets named here. If nothing is resolved, the lookup field itself is read.
  if (field->FieldKind() == fkLookup && !InheritsFromClassName(dataSet_, "TCustomADODataSet") &&
      !InheritsFromClassName(dataSet_, "TIBCustomDataSet")) {
    if (TField* resolved = ResolveLookupField(dataSet_, field, {})) field = resolved;
  }
  // Clearing first keeps the previous record's value from showing through when this field is null.
  param->Clear();
  param->SetDataType(field->DataType() == ftAutoInc ? ftInteger : field->DataType());
  if (!field->IsNull()) {
    if (field->IsBlob()) param->SetAsString(field->AsString());
    else param->SetValue(field->Value());
    // Set again because assigning a value can change the parameter's type; SetAsString makes it a
    // string. Auto-increment fields are treated as plain integers.
    param->SetDataType(field->DataType() == ftAutoInc ? ftInteger : field->DataType());
  }
  return param;
}

String TwwDummyForm::BlobText(TField* Field, TParam* Param) {
  String text = dynamic_cast<TBDEDataSet*>(dataSet_) ? Param->AsString() : Field->AsString();
  // A memo size of 100 gives 99 characters. The lower bound of 0 keeps a size of 0 from producing
  // a negative limit.
  const Integer limit = std::max<Integer>(0, GlobalIntl->FilterMemoSize() - 1);
  if (static_cast<Integer>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
  // Conversion follows the cut, so the limit counts rich text codes as well as visible characters.
  if (IsRichTextField(Field, false)) text = RichTextToPlainText(this, text, richStream_, richEdit_);
  return text;
}

// Both ends are inclusive and an empty end is open. For strings the caller has already raised Text
// when case is ignored, so just the ends are raised here.
bool TwwDummyForm::RangeMatches(const TwwFieldInfo& Info, TField* Field, TParam* Param, const String& Text) {
  TFieldType type = Field->DataType();
  if (IsRecordFilterStringType(type)) {
    String low = Info.MinValue, high = Info.MaxValue;
    if (!Info.CaseSensitive) {
      low = AnsiUpperCase(low);
      high = AnsiUpperCase(high);
    }
    if (!Info.MinValue.empty() && Text.compare(low) < 0) return false;
    if (!Info.MaxValue.empty() && Text.compare(dialog_->PadRangeValue(Field->Size(), high)) > 0) return false;
    return true;
  }
  const bool typed = IsRecordFilterIntegerType(type) || IsRecordFilterFloatType(type) || type == ftDate ||
                     type == ftTime || type == ftDateTime;
  // A type that cannot be ordered here is not restricted by a range.
  if (!typed) return true;
  if (Info.MinValue.empty() && Info.MaxValue.empty()) return true;
  Extended value = 0;
  // A record without a value lies outside any given end.
  if (!RecordFilterFieldNumber(Param, type, value)) return false;
  Extended end = 0;
  // A lower end that does not convert rejects the record, and the upper end below is treated
  // likewise.
  if (!Info.MinValue.empty() && (!RecordFilterNumber(Info.MinValue, type, end) || value < end)) return false;
  if (Info.MaxValue.empty()) return true;
  if (!RecordFilterNumber(Info.MaxValue, type, end)) return false;
  if (type == ftDateTime) {
    const TFormatSettings& settings = FormatSettings();
    // If date and time share a separator, finding it proves nothing about a time, so a zero
    // fraction decides instead. An upper end of 45000 without a time admits 45000.99 but not
    // 45001.
    const bool sameSeparators = settings.DateSeparator == settings.TimeSeparator;
    const bool noTimeText = !sameSeparators && Info.MaxValue.find(settings.TimeSeparator) == String::npos;
    // An end without a time of day takes in that whole day.
    if (noTimeText || (sameSeparators && Frac(end) == 0)) return value < end + 1;
  }
  return value <= end;
}

bool TwwDummyForm::RecordMatchesCriterion(int Index) {
  TwwFieldInfo& info = dialog_->Criteria()[static_cast<size_t>(Index)];
  // A missing or outdated name is looked up again from the display label and stored for the
  // following records. If the label gives nothing, the old name stays and GetFieldParam raises the
  // error for an unknown field.
  if (info.FieldName.empty() || !dataSet_->FindField(info.FieldName)) {
    String name;
    FieldNameFromDisplayLabel(dataSet_, info.DisplayLabel, name);
    if (!name.empty()) info.FieldName = name;
  }
  TParam* param = GetFieldParam(info.FieldName);
  TField* field = dataSet_->FieldByName(info.FieldName);
  const String& nullWord = dialog_->FieldOperators()->NullChar();
  String value = info.FilterValue;
  String opText;
  bool orList = false;
  if (info.MatchType != fdMatchRange) {
    // Detected on the value as typed, before it is put into upper case further down.
    opText = dialog_->DetectValueOperator(value);
    orList = !opText.empty() && opText == dialog_->FieldOperators()->OrChar();
  }
  // An "or" list starts false and needs one hit; anything else starts true and falls at the first
  // miss. A value without items therefore accepts the record.
  bool result = !orList;

  // Dates and times become text in the short system formats, so start and anywhere matches work on
  // what that format shows, not on the stored number. A null value becomes empty text.
  const TFieldType type = field->DataType();
  const bool blob = field->IsBlob();
  String text;
  if (blob) text = BlobText(field, param);
  else if (param->IsNull()) text.clear();
  else if (type == ftDate) text = FormatDateTime("ddddd", param->AsDateTime());
  else if (type == ftTime) text = FormatDateTime("t", param->AsDateTime());
  else if (type == ftDateTime) text = FormatDateTime("ddddd t", param->AsDateTime());
  else if (type == ftWideString) text = field->AsString();
  else text = param->AsString();
  if (!info.CaseSensitive) {
    text = AnsiUpperCase(text);
    value = AnsiUpperCase(value);
  }

  // Blob contents have no order to test, so a range lets them pass.
  if (info.MatchType == fdMatchRange) return blob ? true : RangeMatches(info, field, param, text);
  const bool valueMatch = info.MatchType == fdMatchStart || info.MatchType == fdMatchAny ||
                          info.MatchType == fdMatchExact || (!blob && info.MatchType == fdMatchEnd);
  if (!valueMatch) return result;
  // Positions count from 1. SplitValueItem moves pos past the item it returns and sets -1 after
  // the last one, so skipping an empty item below still makes progress.
  for (Integer pos = 1; pos != -1;) {
    String item;
    SplitValueItem(value, opText, pos, item);
    TrimWhiteSpace(item);
    // An empty alternative ("a or") adds nothing.
    if (item.empty()) continue;
    // An exact match on a blob requires equal length and containment, which together mean
    // equality. Exact matches on other fields go through ValuesEqualByType and can match by value.
    bool hit = false;
    // The null word tests for an empty field only, as the SQL and Filter texts do.
    if (EqualIgnoreCase(item, nullWord)) hit = text.empty();
    else if (info.MatchType == fdMatchStart) hit = text.compare(0, item.size(), item) == 0;
    else if (info.MatchType == fdMatchAny) hit = text.find(item) != String::npos;
    else if (info.MatchType == fdMatchEnd)
      hit = text.size() >= item.size() && text.find(item) == text.size() - item.size();
    else if (blob) hit = item.size() == text.size() && text.find(item) != String::npos;
    else hit = ValuesEqualByType(item, text, type, nullWord);
    // For "a or b" a hit on a is enough, while for "a and b" a miss on a already decides.
    if (orList && hit) return true;
    if (!orList && !hit) return false;
  }
  // Reached when no item settled the matter: true if every item of an "and" list hit, false if an
  // "or" list found none.
  return result;
}
