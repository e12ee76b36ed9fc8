// The dataset pipeline: data access over a TDataSource, and the legacy names of its classes.
#include "report/engine/DBPipeline.h"

#include "platform/components/ClassRegistry.h"
#include "platform/data/BlobFields.h"
#include "platform/data/BooleanField.h"
#include "platform/data/DataSet.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/DataPipelineRtti.h"
#include "report/engine/Field.h"
#include "report/engine/MasterFieldLink.h"
#include "report/foundation/ReportErrors.h"

// Many dataset types share one report type, and a type without a case, ftUnknown included, becomes
// dtString. The grouping decides what GetFieldValue returns: ftMemo maps to dtMemo and comes back
// as text, while ftFmtMemo and ftOraClob map to dtBLOB and come back as Null.
TppDataType ppFieldTypeToDataType(TFieldType fieldType) {
  switch (fieldType) {
    case ftSmallint: case ftInteger: return dtInteger;
    case ftWord: case ftAutoInc: return dtLongint;
    case ftBoolean: return dtBoolean;
    case ftFloat: case ftBCD: return dtDouble;
    case ftCurrency: return dtCurrency;
    case ftDate: return dtDate;
    case ftTime: return dtTime;
    case ftDateTime: return dtDateTime;
    case ftBytes: case ftVarBytes: case ftBlob: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return dtBLOB;
    case ftMemo: return dtMemo;
    case ftGraphic: return dtGraphic;
    case ftLargeint: return dtLargeInt;
    default: return dtString;
  }
}

TppDBPipeline::TppDBPipeline(TComponent* AOwner)
    : TppCustomDataPipeline(AOwner),
      dataLink_(std::make_unique<TppDBDataLink>()) {
  // The callbacks hold a bare pointer to this pipeline. That holds up because the pipeline owns
  // the link and releases it in its destructor.
  dataLink_->OnActiveChanged = [this] { LinkActiveChanged(); };
  dataLink_->OnDataChanged = [this] { LinkDataChanged(); };
  dataLink_->OnLayoutChanged = [this] { ForgetFields(); };
}

// The order matters. Destroying comes first so that LinkActiveChanged, if Close sets it off,
// neither closes again nor touches the report fields. Close needs the link still in place to reach
// the dataset. Once the link is gone, DataSource() and DataSet() answer null.
TppDBPipeline::~TppDBPipeline() {
  Destroying();
  Close();
  dataLink_.reset();
  ForgetFields();
}

void TppDBPipeline::Publish(TPublisher<TppDBPipeline>& p) {
  p.Property("AutoCreateFields", &TppDBPipeline::GetAutoCreateFields, &TppDBPipeline::SetAutoCreateFields)
      .Default(true);
  // The defaults given for CloseDataSource, OpenDataSource and RefreshAfterPost equal the initial
  // values of their members. Change both together, or a value left out of a layout because it
  // equals the default would load as something else.
  p.Property("CloseDataSource", &TppDBPipeline::CloseDataSource, &TppDBPipeline::SetCloseDataSource).Default(false);
  p.Property("DataSource", &TppDBPipeline::DataSource, &TppDBPipeline::SetDataSource);
  p.Property("MasterDataPipeline", &TppDBPipeline::MasterDataPipeline, &TppDBPipeline::SetMasterDataPipeline)
      .Stored(false);
  p.Property("MasterFieldLinks", &TppDBPipeline::MasterFieldLinks, &TppDBPipeline::SetMasterFieldLinks)
      .Stored(false);
  p.Property("MoveBy", &TppDBPipeline::MoveBy, &TppDBPipeline::SetMoveBy).Default(1);
  p.Property("OpenDataSource", &TppDBPipeline::OpenDataSource, &TppDBPipeline::SetOpenDataSource).Default(true);
  p.Property("RangeBegin", &TppDBPipeline::RangeBegin, &TppDBPipeline::SetRangeBegin).Default(rbFirstRecord);
  p.Property("RangeEnd", &TppDBPipeline::RangeEnd, &TppDBPipeline::SetRangeEnd).Default(reLastRecord);
  p.Property("RangeEndCount", &TppDBPipeline::RangeEndCount, &TppDBPipeline::SetRangeEndCount).Default(0);
  p.Property("RefreshAfterPost", &TppDBPipeline::RefreshAfterPost, &TppDBPipeline::SetRefreshAfterPost)
      .Default(false);
  p.Property("SkipWhenNoRecords", &TppDBPipeline::SkipWhenNoRecords, &TppDBPipeline::SetSkipWhenNoRecords)
      .Default(true);
  p.Property("UserName", &TppDBPipeline::UserName, &TppDBPipeline::SetUserName);
  p.Property("Visible", &TppDBPipeline::Visible, &TppDBPipeline::SetVisible).Default(true);
  p.Property("OnClose", &TppDBPipeline::OnClose);
  p.Property("OnDataChange", &TppDBPipeline::OnDataChange);
  p.Property("OnFirst", &TppDBPipeline::OnFirst);
  p.Property("OnGotoBookmark", &TppDBPipeline::OnGotoBookmark);
  p.Property("OnLast", &TppDBPipeline::OnLast);
  p.Property("OnMasterRecordPositionChange", &TppDBPipeline::OnMasterRecordPositionChange);
  p.Property("OnNext", &TppDBPipeline::OnNext);
  p.Property("OnOpen", &TppDBPipeline::OnOpen);
  p.Property("OnPrior", &TppDBPipeline::OnPrior);
  p.Property("OnRecordPositionChange", &TppDBPipeline::OnRecordPositionChange);
  p.Property("OnTraversal", &TppDBPipeline::OnTraversal);
}

// The data source is kept out of the layout because the owning data view assigns it.
void TppChildDBPipeline::Publish(TPublisher<TppChildDBPipeline>& p) {
  p.Property("DataSource", &TppChildDBPipeline::DataSource, &TppChildDBPipeline::SetDataSource).Stored(false);
}

void TppChildBDEPipeline::Publish(TPublisher<TppChildBDEPipeline>& p) {
  p.Property("DataSource", &TppChildBDEPipeline::DataSource, &TppChildBDEPipeline::SetDataSource).Stored(false);
}

// The parent is a plain pointer, so it is cleared when that component goes; otherwise
// GetParentComponent would return a dangling one.
void TppChildDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == parent_) parent_ = nullptr;
  inherited::Notification(AComponent, Operation);
}

// One hook serves every dataset pipeline. It is returned by reference so that callers can assign
// it, and it starts empty, which is why Delete and Post test it before calling.
std::function<void(TppDBPipeline*, TDataSet*)>& TppDBPipeline::AfterWriteHook() {
  static std::function<void(TppDBPipeline*, TDataSet*)> hook;
  return hook;
}

// Read by GetFieldValue alone; GetFieldAsString returns the text with its trailing blanks whatever
// the flag says.
bool& TppDBPipeline::TrimStringValues() {
  static bool trim = false;
  return trim;
}

// ---- data source and dataset ----------------------------------------------------------------

TDataSet* TppDBPipeline::DataSet() const {
  // Asks the link rather than dataSource_, so the answer is null both when no source is set and
  // after the destructor has released the link.
  TDataSource* source = DataSource();
  return source ? source->DataSet() : nullptr;
}

void TppDBPipeline::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  if (dataSource_) RemoveFreeNotification(dataSource_);
  // Set before the link is told, so that a notification the link sends meanwhile finds the new
  // source in LinkActiveChanged.
  dataSource_ = value;
  dataLink_->SetDataSource(value);
  if (value) FreeNotification(value);
  MarkFieldsStale();
}

TDataSource* TppDBPipeline::GetMasterSource() const {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return nullptr;
  // The properties are looked up by name at run time, so any dataset class publishing one of them
  // will do. A DataSource that is missing, null or of another class does not end the search: with
  // DataSource null and MasterSource set, the latter is returned.
  for (const char* name : {"DataSource", "MasterSource"}) {
    const TPropInfo* prop = GetPropInfo(dataSet, name);
    if (!prop || prop->Kind() != tkClass) continue;
    if (auto* source = dynamic_cast<TDataSource*>(GetObjectProp(dataSet, prop))) return source;
  }
  return nullptr;
}

// Both pointers are unowned, so the removal of either object must clear them. Close runs while
// they are still set; CloseData itself leaves alone a dataset that is being destroyed.
void TppDBPipeline::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == dataSource_) {
    Close();
    dataSource_ = nullptr;
    dataSetSeen_ = nullptr;
  } else if (AComponent == dataSetSeen_) {
    Close();
    dataSetSeen_ = nullptr;
  }
}

void TppDBPipeline::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // Fields are created on the pipeline's own data change only, not on one passed on from another
  // communicator.
  if (aCommunicator == this && aOperation == ppopDataChange) CreateFields();
}

// Decides between closing the pipeline and reporting changed data. It closes when the source or
// the dataset seen by OpenData is being destroyed, or when that dataset has become inactive. A
// dataset opened before OpenData ever ran has not been seen yet, so it counts as a data change.
void TppDBPipeline::LinkActiveChanged() {
  const bool sourceGoing = dataSource_ && dataSource_->IsDestroying();
  const bool seenGoing = dataSetSeen_ && dataSetSeen_->IsDestroying();
  // The IsDestroying test keeps the destructor's own Close from being started again here when
  // CloseData shuts the dataset and the link reports it.
  if (sourceGoing || seenGoing || (!IsDestroying() && dataSetSeen_ && !dataSetSeen_->Active())) Close();
  else DataChanged();
  // Done before the early return, since the remembered TField pointers may not outlive the change,
  // whether or not the pipeline is being destroyed.
  ForgetFields();
  if (IsDestroying()) return;
  if (GetAutoCreateFields()) {
    if (dataLink_->Active()) MarkFieldsStale();
    else FreeFields();
  }
  DataSourceChanged();
}

// ---- cursor -----------------------------------------------------------------------------------

bool TppDBPipeline::CursorBOF() {
  TDataSet* dataSet = DataSet();
  // Without a dataset both BOF and EOF are true, as for an empty one, so a loop running until EOF
  // ends at once.
  return dataSet ? dataSet->Bof() : true;
}

bool TppDBPipeline::CursorEOF() {
  TDataSet* dataSet = DataSet();
  return dataSet ? dataSet->Eof() : true;
}

// The link is tested because it is null in the last part of the destructor.
bool TppDBPipeline::GetActive() { return dataLink_ && dataLink_->Active(); }

void TppDBPipeline::OpenData() {
  if (dataSetSeen_ && dataSetSeen_->IsDestroying()) return;
  TDataSet* dataSet = dataLink_->DataSet();
  // The dataset is tracked apart from the source, because a source can be handed another dataset.
  // The free notification moves along with it, so Notification hears when the tracked one goes.
  if (dataSet != dataSetSeen_) {
    if (dataSetSeen_) RemoveFreeNotification(dataSetSeen_);
    dataSetSeen_ = dataSet;
    if (dataSet) FreeNotification(dataSet);
  }
  // With OpenDataSource off the dataset is still tracked, but whoever owns it has to open it.
  if (!openDataSource_ || !dataSet) return;
  try {
    dataSet->Open();
  } catch (const EDataError&) {
    throw;
  } catch (const Exception& e) {
    throw EDataError(e.Message());
  }
}

void TppDBPipeline::CloseData() {
  // CloseDataSource is off by default, so closing the pipeline normally leaves the dataset open.
  if (!closeDataSource_) return;
  TDataSet* dataSet = DataSet();
  if (dataSet && !dataSet->IsDestroying()) dataSet->Close();
}

// The dataset moves before the inherited step, which runs even when there is no open dataset to
// move.
void TppDBPipeline::CursorFirst() {
  if (TDataSet* dataSet = DataSet(); dataSet && dataSet->Active()) dataSet->First();
  inherited::CursorFirst();
}

void TppDBPipeline::CursorLast() {
  if (TDataSet* dataSet = DataSet(); dataSet && dataSet->Active()) dataSet->Last();
  inherited::CursorLast();
}

Integer TppDBPipeline::CursorMoveBy(Integer n) {
  TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active() ? dataSet->MoveBy(n) : 0;
}

// Without an open dataset the bookmark is empty, and BookmarkValid rejects an empty one before
// asking the dataset.
TppBookmark TppDBPipeline::GetBookmark() {
  TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active() ? dataSet->GetBookmark() : TppBookmark();
}

Integer TppDBPipeline::CompareBookmarks(const TppBookmark& a, const TppBookmark& b) {
  TDataSet* dataSet = DataSet();
  return dataSet ? dataSet->CompareBookmarks(a, b) : inherited::CompareBookmarks(a, b);
}

bool TppDBPipeline::BookmarkValid(const TppBookmark& bookmark) {
  TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active() && !bookmark.empty() && dataSet->BookmarkValid(bookmark);
}

void TppDBPipeline::GotoBookmark(const TppBookmark& bookmark) {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  if (BookmarkValid(bookmark)) {
    dataSet->GotoBookmark(bookmark);
  } else if (TraversalCount() > 0) {
    // The bookmark no longer holds (the data was reopened): count the records again.
    dataSet->First();
    // With a TraversalCount of 3, First and three Next calls end on the fourth record, or at the
    // end if there are fewer. With a count of 0 this branch is not entered and the cursor stays
    // where it is.
    for (Integer i = 0; i < TraversalCount(); ++i) dataSet->Next();
  }
  inherited::GotoBookmark(bookmark);
  DoOnTraversal();
}

String TppDBPipeline::GetDataSetName() {
  TDataSet* dataSet = DataSet();
  return dataSet ? dataSet->Name() : String();
}

// ---- fields -------------------------------------------------------------------------------------

bool TppDBPipeline::ResolveField(const String& name) {
  // Cleared first so that a failed lookup cannot leave the previous field behind. There is a
  // single slot, which the next ResolveField call overwrites, so read ResolvedField() right after
  // a true answer or keep the pointer, as GetFieldValue does.
  resolved_ = nullptr;
  if (!dataSource_ || dataLink_->DataSource() != dataSource_ || !dataLink_->Active() || name.empty()) return false;
  // A data source handed another open dataset stays active and says nothing.
  if (TDataSet* dataSet = dataLink_->DataSet(); dataSet != fieldsOf_) {
    ForgetFields();
    fieldsOf_ = dataSet;
  }
  // A remembered null counts as a hit: a name already found missing answers false without asking
  // the dataset or the fallback again.
  if (const auto known = fieldsByName_.find(name); known != fieldsByName_.end()) {
    resolved_ = known->second;
    return resolved_ != nullptr;
  }
  TField* field = nullptr;
  try {
    field = FindDataSetField(fieldsOf_, name);
  } catch (const EDatabaseError&) {
    return false;  // not remembered: the next read asks again
  }
  fieldsByName_.emplace(name, field);
  resolved_ = field;
  return field != nullptr;
}

// The dataset's own field wins; the fallback is asked only for names the dataset lacks. The field
// it returns may carry another name than the one asked for.
TField* TppDBPipeline::FindDataSetField(TDataSet* aDataSet, const String& name) const {
  if (TField* field = aDataSet->FindField(name)) return field;
  return fieldFallback_ ? fieldFallback_(*aDataSet, name) : nullptr;
}

void TppDBPipeline::SetFieldFallback(TFieldFallback aFallback) {
  fieldFallback_ = std::move(aFallback);
  // Names remembered as missing under the former fallback would otherwise stay missing, though the
  // new one may know them.
  ForgetFields();
}

// The three members go together: resolved_ points at one of the remembered fields, and a null
// fieldsOf_ makes the next ResolveField take up the current dataset afresh.
void TppDBPipeline::ForgetFields() {
  fieldsByName_.clear();
  fieldsOf_ = nullptr;
  resolved_ = nullptr;
}

bool TppDBPipeline::GetFieldNames(TStrings* list) {
  // The dataset is asked only while the report fields are being created; at other times the
  // inherited list answers.
  if (!GetCreatingFields()) return inherited::GetFieldNames(list);
  if (!list) return false;
  list->Clear();
  TDataSet* dataSet = DataSet();
  if (!dataSet) return false;
  try {
    // A closed dataset that knows no fields yet reads its definitions (and stays closed), so
    // that a designer lists the fields before the data was ever opened.
    if (!dataSet->Active() && dataSet->FieldCount() == 0 && dataSet->FieldDefs()->Count() == 0)
      dataSet->FieldDefsUpdate();
    std::vector<String> names;
    dataSet->GetFieldNames(names);
    for (const String& name : names) list->Add(name);
  } catch (const EDatabaseError&) {
    // A database error may strike halfway, so a partly filled list is not handed back.
    list->Clear();
    return false;
  }
  return list->Count() > 0;
}

TAlignment TppDBPipeline::GetFieldAlignment(const String& name) {
  // The dataset's field comes first here, unlike type, width and size, where a value stored in the
  // report field has precedence.
  if (ResolveField(name)) return ResolvedField()->Alignment();
  return inherited::GetFieldAlignment(name);
}

namespace {

// The definition of a field a closed dataset knows; null when it knows none.
TFieldDef* KnownFieldDef(TDataSet* dataSet, const String& name) {
  if (!dataSet) return nullptr;
  for (Integer i = 0; i < dataSet->FieldDefs()->Count(); ++i)
    if (TFieldDef* def = dataSet->FieldDefs()->Items(i); SameText(def->Name(), name)) return def;
  return nullptr;
}

}  // namespace

// Tries the open dataset, then persistent fields, then definitions. On false, type is left as the
// caller set it.
bool TppDBPipeline::DataSetFieldType(const String& name, TFieldType& type) {
  if (ResolveField(name)) {
    type = ResolvedField()->DataType();
    return true;
  }
  TDataSet* dataSet = DataSet();
  if (!dataSet) return false;
  // A closed dataset still knows its persistent fields and the definitions it last read.
  if (TField* field = FindDataSetField(dataSet, name)) {
    type = field->DataType();
    return true;
  }
  if (TFieldDef* def = KnownFieldDef(dataSet, name)) {
    type = def->DataType();
    return true;
  }
  return false;
}

TppDataType TppDBPipeline::GetFieldDataType(const String& name) {
  // With automatic fields the stored type is passed over and the dataset decides. With fields
  // defined by hand the stored type wins, and dtNotKnown lets the dataset fill the gap.
  const TppDataType stored = GetAutoCreateFields() ? dtNotKnown : inherited::GetFieldDataType(name);
  if (stored != dtNotKnown) return stored;
  TFieldType type = ftUnknown;
  return DataSetFieldType(name, type) ? ppFieldTypeToDataType(type) : dtNotKnown;
}

// Follows the rule of GetFieldDataType but takes the field from the caller, which saves a second
// lookup. An unknown field type ends up as dtString here, not dtNotKnown.
TppDataType TppDBPipeline::ResolvedFieldDataType(const String& name, TField* field) {
  const TppDataType stored = GetAutoCreateFields() ? dtNotKnown : inherited::GetFieldDataType(name);
  return stored != dtNotKnown ? stored : ppFieldTypeToDataType(field->DataType());
}

Integer TppDBPipeline::GetFieldDisplayWidth(const String& name) {
  const Integer stored = GetAutoCreateFields() ? 0 : inherited::GetFieldDisplayWidth(name);
  // Zero means that no width was stored, so the open dataset's field supplies one.
  if (stored != 0) return stored;
  return ResolveField(name) ? ResolvedField()->DisplayWidth() : 0;
}

Integer TppDBPipeline::GetFieldSize(const String& name) {
  const Integer stored = GetAutoCreateFields() ? 0 : inherited::GetFieldSize(name);
  if (stored != 0) return stored;
  if (ResolveField(name)) return ResolvedField()->Size();
  // A closed dataset's definitions, read for the field list before the data was opened.
  TFieldDef* def = KnownFieldDef(DataSet(), name);
  return def ? def->Size() : 0;
}

bool TppDBPipeline::GetFieldIsCalculated(const String& name) {
  return ResolveField(name) && ResolvedField()->Calculated();
}

bool TppDBPipeline::GetFieldIsNull(const String& name) {
  // The record state has to be tested as well, since a field still resolves in an open dataset
  // without records. The value getters below use the same guard.
  if (!ResolveField(name) || (State() & ppdaNoRecords)) return true;
  return ResolvedField()->IsNull();
}

Double TppDBPipeline::GetFieldAsDouble(const String& name) {
  if (!ResolveField(name) || (State() & ppdaNoRecords)) return 0;
  return ResolvedField()->AsFloat();
}

String TppDBPipeline::GetFieldAsString(const String& name) {
  if (!ResolveField(name) || (State() & ppdaNoRecords)) return String();
  return ResolvedField()->AsString();
}

// Returns the blob field itself, not a picture, and null for any other kind of field. The dataset
// keeps ownership, so the caller must not free it.
TObject* TppDBPipeline::GetFieldAsPicture(const String& name) {
  if (!ResolveField(name) || (State() & ppdaNoRecords)) return nullptr;
  return dynamic_cast<TBlobField*>(ResolvedField());
}

Variant TppDBPipeline::GetFieldValue(const String& name) {
  if (!ResolveField(name) || (State() & ppdaNoRecords) || ResolvedField()->IsNull()) return Null();
  TField* field = ResolvedField();
  switch (ResolvedFieldDataType(name, field)) {
    case dtBoolean:
      // A boolean with display values yields its text: with "Yes;No", true comes back as "Yes" and
      // not as a boolean.
      if (auto* boolean = dynamic_cast<TBooleanField*>(field); boolean && !boolean->DisplayValues().empty())
        return Variant(field->AsString());
      return Variant(field->AsBoolean());
    case dtDate: case dtTime: case dtDateTime:
      return Variant::FromDate(field->AsDateTime());
    case dtInteger: case dtLongint: case dtLargeInt: {
      // The whole value: a large integer is never cut to 32 bits.
      const Int64 value = field->AsLargeInt();
      // 2147483647 still comes back as an Integer, while 2147483648 no longer fits and comes back
      // as an Int64.
      if (value >= INT32_MIN && value <= INT32_MAX) return Variant(static_cast<Integer>(value));
      return Variant(value);
    }
    case dtSingle: case dtDouble: case dtExtended:
      return Variant(field->AsFloat());
    case dtCurrency:
      return Variant(field->AsCurrency());
    case dtChar: case dtString: case dtMemo:
      // Trimming touches the right end only, so leading blanks stay.
      return Variant(TrimStringValues() ? TrimRight(field->AsString()) : field->AsString());
    // Blob and graphic fields have no plain value; GetFieldAsPicture and CopyFieldToStream give
    // access to them.
    default:
      return Null();
  }
}

// ---- write-back -------------------------------------------------------------------------------

void TppDBPipeline::Edit() {
  if (TDataSet* dataSet = DataSet()) dataSet->Edit();
}

void TppDBPipeline::Insert() {
  if (TDataSet* dataSet = DataSet()) dataSet->Insert();
}

void TppDBPipeline::Delete() {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  dataSet->Delete();
  // Runs only after the deletion went through, because an exception from Delete skips it.
  if (AfterWriteHook()) AfterWriteHook()(this, dataSet);
}

void TppDBPipeline::Post() {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  dataSet->Post();
  if (AfterWriteHook()) AfterWriteHook()(this, dataSet);
  // Refreshing comes last, so the hook sees the dataset as Post left it.
  if (refreshAfterPost_) dataSet->Refresh();
}

void TppDBPipeline::CopyFieldToStream(const String& name, TStream& stream) {
  if (!ResolveField(name)) return;
  if (auto* blob = dynamic_cast<TBlobField*>(ResolvedField())) {
    blob->SaveToStream(stream);
    return;
  }
  const String text = ResolvedField()->AsString();
  // A field that is not a blob is written as its bare text, with neither length nor terminator;
  // empty text writes nothing.
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
}

void TppDBPipeline::CopyStreamToField(const String& name, TStream& stream) {
  if (!ResolveField(name)) return;
  // Only blob fields take a stream; any other field keeps its value.
  if (auto* blob = dynamic_cast<TBlobField*>(ResolvedField())) blob->LoadFromStream(stream);
}

void TppDBPipeline::SetFieldValue(const String& name, const Variant& value) {
  if (ResolveField(name)) ResolvedField()->SetValue(value);
}

bool TppDBPipeline::Locate(const String& name, const Variant& value, unsigned options) {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return false;
  // The dataset is opened here whatever OpenDataSource says, and before ResolveField, which
  // answers false while the link is inactive.
  if (!dataSet->Active()) dataSet->Open();
  Variant key = value;
  const bool resolved = ResolveField(name);
  if (value.VarType() == varString) {
    // A text key needs the field for its size, so an unresolved name fails here. Keys of other
    // types go on to the dataset under the name as given.
    if (!resolved) return false;
    // A text stored in the field was cut to its size when written: cut the key the same way.
    const Integer size = ResolvedField()->Size();
    const String text = value.AsString();
    // With a field size of 10, a key of 14 characters is cut to its first 10; uncut, it could not
    // equal the stored text. A size of 0 sets no limit.
    if (size > 0 && static_cast<Integer>(text.size()) > size) key = Variant(text.substr(0, static_cast<std::size_t>(size)));
  }
  // The dataset knows the field by its own name, which a fallback's field need not have.
  const String fieldName = resolved ? ResolvedField()->FieldName() : name;
  // The search starts from the first record, so the old position is given up even if nothing is
  // found; a caller that needs it must take a bookmark beforehand.
  dataSet->First();
  return dataSet->Locate(fieldName, key, options & (loCaseInsensitive | loPartialKey));
}

// ---- details linked through their datasets ------------------------------------------------------

void TppDBPipeline::BuildDetailList(TppDataPipelineList* list) {
  inherited::BuildDetailList(list);
  if (!list || !DataSource()) return;
  for (int i = 0; i < list->Count(); ++i) {
    auto* pipeline = dynamic_cast<TppDBPipeline*>(list->GetPipeline(i));
    // Skips pipelines not based on a dataset, this pipeline itself, and those already its details,
    // so that none is added twice.
    if (!pipeline || pipeline == this || HasDetailPipeline(pipeline)) continue;
    // A match means that the other pipeline's dataset takes its master values from the very source
    // this pipeline reads.
    if (pipeline->GetMasterSource() != DataSource()) continue;
    pipeline->SetMasterDataPipeline(this);  // refuses a cycle
    if (pipeline->MasterDataPipeline() == this) AddDetailPipeline(pipeline);
  }
}

void RegisterPipelineClasses() {
  // Layouts name these classes as text, so a class dropped from this list could no longer be
  // created when a layout naming it is read.
  RegisterClassesOf<TppField, TppMasterFieldLink, TppDBPipeline, TppChildDBPipeline, TppChildDataSource,
                    TppBDEPipeline, TppChildBDEPipeline>();
  RegisterPipelineDescriptions();
}
