/*
 * Describes one field of a data pipeline: its name, type, display settings, and its part in
 * selecting, searching, sorting and grouping. The pipeline is the field's parent, so membership
 * and position come from that link and not from members copied here. Setters keep related
 * properties consistent, while Assign and IsSameField work on the members directly. A new property
 * therefore has to be added to Publish, Assign and IsSameField alike.
 */
#include "report/engine/Field.h"

#include "platform/components/Reader.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/ReportErrors.h"

TppField::TppField(TComponent* AOwner) : TppRelative(AOwner) {}

void TppField::Publish(TPublisher<TppField>& p) {
  p.Property("Alignment", &TppField::Alignment, &TppField::SetAlignment).Default(taLeftJustify);
  p.Property("DataType", &TppField::DataType, &TppField::SetDataType).Default(dtString);
  p.Property("DisplayFormat", &TppField::DisplayFormat, &TppField::SetDisplayFormat);
  p.Property("DisplayWidth", &TppField::DisplayWidth, &TppField::SetDisplayWidth).NoDefault();
  p.Property("FieldAlias", &TppField::FieldAlias, &TppField::SetFieldAlias);
  p.Property("FieldLength", &TppField::FieldLength, &TppField::SetFieldLength).NoDefault();
  p.Property("FieldName", &TppField::FieldName, &TppField::SetFieldName);
  p.Property("GroupOrder", &TppField::GroupOrder, &TppField::SetGroupOrder).Default(-1);
  p.Property("IsDetail", &TppField::IsDetail, &TppField::SetIsDetail).Default(false);
  p.Property("Linkable", &TppField::Linkable, &TppField::SetLinkable).Default(true);
  p.Property("Mandatory", &TppField::Mandatory, &TppField::SetMandatory).Default(false);
  // Read through GetPosition and not from a plain member, which is why Assign and IsSameField
  // treat the position apart from the other properties.
  p.Property("Position", &TppField::GetPosition, &TppField::SetPosition).Default(-1);
  p.Property("Search", &TppField::Search, &TppField::SetSearch).Default(false);
  p.Property("Searchable", &TppField::Searchable, &TppField::SetSearchable).Default(true);
  p.Property("SearchExpression", &TppField::SearchExpression, &TppField::SetSearchExpression);
  p.Property("SearchOrder", &TppField::SearchOrder, &TppField::SetSearchOrder).Default(-1);
  p.Property("Selectable", &TppField::Selectable, &TppField::SetSelectable).Default(true);
  p.Property("SelectOrder", &TppField::SelectOrder, &TppField::SetSelectOrder).Default(-1);
  p.Property("ShowAllValues", &TppField::ShowAllValues, &TppField::SetShowAllValues).Default(false);
  p.Property("Sort", &TppField::Sort, &TppField::SetSort).Default(false);
  p.Property("Sortable", &TppField::Sortable, &TppField::SetSortable).Default(true);
  p.Property("SortExpression", &TppField::SortExpression, &TppField::SetSortExpression);
  p.Property("SortOrder", &TppField::SortOrder, &TppField::SetSortOrder).Default(-1);
  p.Property("SortType", &TppField::SortType, &TppField::SetSortType).Default(soAscending);
  p.Property("TableAlias", &TppField::TableAlias, &TppField::SetTableAlias);
  p.Property("TableName", &TppField::TableName, &TppField::SetTableName);
}

void TppField::SetDataType(TppDataType value) {
  // Checked before storing, so a refused type leaves the old one in place. A field without a
  // pipeline accepts any type.
  if (TppDataPipeline* pipeline = GetDataPipeline(); pipeline && !pipeline->IsDataTypeSupported(value))
    throw EInvalidPropertyError("DataType not supported by " + pipeline->ClassName());
  dataType_ = value;
}

void TppField::SetFieldName(const String& value) {
  // The alias follows the name as long as the two are equal, and must be compared before the name
  // changes. With both empty, setting City makes both City; if the alias is then Town, renaming
  // the field to Zip leaves Town alone.
  if (fieldAlias_ == fieldName_) fieldAlias_ = value;
  fieldName_ = value;
  PropertyChanged();
}

void TppField::SetMandatory(bool value) {
  mandatory_ = value;
  // Mandatory and ShowAllValues exclude each other: turning one on turns the other off, and
  // turning one off leaves the other as it is. Writing the member directly keeps the two setters
  // from calling each other.
  if (value) showAllValues_ = false;
}

void TppField::SetShowAllValues(bool value) {
  showAllValues_ = value;
  if (value) mandatory_ = false;
}

void TppField::SetSearchExpression(const String& value) {
  searchExpression_ = value;
  PropertyChanged();
}

// Null when the field has no parent or its parent isn't a pipeline, so callers must test the
// result.
TppDataPipeline* TppField::GetDataPipeline() const { return dynamic_cast<TppDataPipeline*>(Parent()); }

void TppField::SetDataPipeline(TppDataPipeline* value) { SetParent(value); }

void TppField::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TppField*>(Source);
  // A source of another class is left to the inherited Assign.
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // Copying members skips the setters: the type isn't checked against this field's pipeline, the
  // alias doesn't follow the name, and PropertyChanged isn't called from here. The parent isn't
  // copied, so the field stays in its own pipeline.
  alignment_ = other->alignment_;
  dataType_ = other->dataType_;
  displayFormat_ = other->displayFormat_;
  displayWidth_ = other->displayWidth_;
  fieldAlias_ = other->fieldAlias_;
  fieldLength_ = other->fieldLength_;
  fieldName_ = other->fieldName_;
  groupOrder_ = other->groupOrder_;
  isDetail_ = other->isDetail_;
  linkable_ = other->linkable_;
  mandatory_ = other->mandatory_;
  search_ = other->search_;
  searchable_ = other->searchable_;
  searchExpression_ = other->searchExpression_;
  searchOrder_ = other->searchOrder_;
  selectable_ = other->selectable_;
  selectOrder_ = other->selectOrder_;
  showAllValues_ = other->showAllValues_;
  sort_ = other->sort_;
  sortable_ = other->sortable_;
  sortExpression_ = other->sortExpression_;
  sortOrder_ = other->sortOrder_;
  sortType_ = other->sortType_;
  tableAlias_ = other->tableAlias_;
  tableName_ = other->tableName_;
  // A negative position means the source has no place to copy, and this field then keeps its own.
  if (other->GetPosition() >= 0) MoveToPosition(other->GetPosition());
}

bool TppField::IsSameField(const TppField* other) const {
  if (!other) return false;
  // Compares the published values and the position but not the pipeline, so fields of two
  // pipelines can be the same. A copy made by Assign can still differ in position, for example
  // when the source's is -1 and the copy stands at 2.
  return alignment_ == other->alignment_ && dataType_ == other->dataType_ &&
         displayFormat_ == other->displayFormat_ && displayWidth_ == other->displayWidth_ &&
         fieldAlias_ == other->fieldAlias_ && fieldLength_ == other->fieldLength_ &&
         fieldName_ == other->fieldName_ && groupOrder_ == other->groupOrder_ && isDetail_ == other->isDetail_ &&
         linkable_ == other->linkable_ && mandatory_ == other->mandatory_ && search_ == other->search_ &&
         searchable_ == other->searchable_ && searchExpression_ == other->searchExpression_ &&
         searchOrder_ == other->searchOrder_ && selectable_ == other->selectable_ &&
         selectOrder_ == other->selectOrder_ && showAllValues_ == other->showAllValues_ && sort_ == other->sort_ &&
         sortable_ == other->sortable_ && sortExpression_ == other->sortExpression_ &&
         sortOrder_ == other->sortOrder_ && sortType_ == other->sortType_ && tableAlias_ == other->tableAlias_ &&
         tableName_ == other->tableName_ && GetPosition() == other->GetPosition();
}

// The old flag has to be consumed from the stream so that reading goes on at the next property;
// with no writer given, it isn't stored again.
void TppField::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older layouts stored a Visible flag per field: read and dropped.
  Filer->DefineProperty("Visible", [](TReader& reader) { reader.ReadBoolean(); }, nullptr, false);
}
