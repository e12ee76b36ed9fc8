// Dimensions and value definitions: reading their field, naming themselves, and keeping
// their subtotals and caption element as children of their own.
#include "report/crosstab/Dimension.h"

#include <algorithm>

#include "platform/gui/GuiTypeInfo.h"
#include "report/crosstab/Total.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A dataset's text field reads null when it is empty: the tables keep an empty text so.
bool ReadsEmptyTextAsNull(TppDataPipeline* aPipeline, const String& aFieldName) {
  // The cast also fails for a null pipeline, so the field type is asked only of a real dataset
  // pipeline.
  if (!dynamic_cast<TppDBPipeline*>(aPipeline)) return false;
  const TppDataType type = aPipeline->GetFieldDataType(aFieldName);
  return type == dtString || type == dtChar || type == dtMemo;
}

}  // namespace

// ---- TppDimension ----------------------------------------------------------------------

TppDimension::TppDimension(TComponent* AOwner) : TppElement(AOwner) {}

// Finds an empty list when BeforeDestruction has already run.
TppDimension::~TppDimension() { FreeSubTotals(); }

void TppDimension::BeforeDestruction() {
  inherited::BeforeDestruction();
  FreeSubTotals();
}

void TppDimension::FreeSubTotals() {
  while (!subTotals_.empty()) {
    TppSubTotal* subTotal = subTotals_.back();
    delete subTotal;  // leaves the list through RemoveChild
    // Guards against a subtotal that did not take itself off the list, which would otherwise be
    // deleted again on the next pass. This can happen if RemoveChild is called from a base class's
    // destructor: the object no longer casts to TppSubTotal by then, so IsSubTotal turns it away.
    // Only the address is compared.
    if (!subTotals_.empty() && subTotals_.back() == subTotal) subTotals_.pop_back();
  }
}

// Like the two setters below, this does not compare with the old value: setting the same one again
// still counts as a change.
void TppDimension::SetNullOrder(TppNullOrderType value) {
  nullOrder_ = value;
  Changed();
}

void TppDimension::SetSortType(TppSortOrderType value) {
  sortType_ = value;
  Changed();
}

void TppDimension::SetSkipNulls(bool value) {
  skipNulls_ = value;
  Changed();
}

// The order matters: read the field, turn a blank text into an empty string, decide the skip, then
// let the report's event see both. With Skip Nulls on, a null in a dataset's text field gives a
// row an empty string and skip false, while a null in an integer field stays null and gives skip
// true.
Variant TppDimension::GetValue() {
  Variant value = Null();
  IppCrossTab* crossTab = GetCrossTab();
  TppDataPipeline* pipeline = crossTab ? crossTab->CrossTabPipeline() : nullptr;
  if (pipeline && pipeline->GetActive() && !fieldName_.empty()) {
    value = pipeline->GetFieldValue(fieldName_);
    // A row or column's blank text is a group of its own, not a null for Skip Nulls to leave out.
    if (value.IsNull() && !dynamic_cast<TppValueDef*>(this) && ReadsEmptyTextAsNull(pipeline, fieldName_))
      value = Variant(String());
  }
  // Runs without a pipeline too: the value is then null, so the record is skipped when Skip Nulls
  // is on. SkipNulls is virtual, and a value definition answers from its caption element.
  skip_ = SkipNulls() && value.IsNull();
  if (crossTab) crossTab->DoGetDimensionValue(this, value, skip_);
  return value;
}

String TppDimension::GetCaption() {
  String caption;
  IppCrossTab* crossTab = GetCrossTab();
  TppDataPipeline* pipeline = crossTab ? crossTab->CrossTabPipeline() : nullptr;
  if (pipeline && pipeline->GetActive() && !fieldName_.empty()) {
    // A value definition's caption is its field's text: its display format is for the sums.
    if (DisplayFormat().empty() || dynamic_cast<TppValueDef*>(this))
      caption = pipeline->GetFieldAsString(fieldName_);
    else
      caption = ppFormatValue(DisplayFormat(), GetDataType(), pipeline->GetFieldValue(fieldName_));
  }
  // Called even when nothing was read, so the event then starts from an empty caption.
  if (crossTab) crossTab->DoGetDimensionCaption(this, caption);
  return caption;
}

// The event works on a copy, so the stored alias stays as it was. TppValueDef::GetName relies on
// this when it compares the result with the alias.
String TppDimension::GetName() {
  String name = fieldAlias_;
  if (IppCrossTab* crossTab = GetCrossTab()) crossTab->DoGetDimensionName(this, name);
  return name;
}

TppDataType TppDimension::GetFieldDataType() const {
  if (fieldName_.empty()) return dtNotKnown;
  IppCrossTab* crossTab = GetCrossTab();
  TppDataPipeline* pipeline = crossTab ? crossTab->CrossTabPipeline() : nullptr;
  // Unlike GetValue, this does not ask for the pipeline to be active.
  return pipeline ? pipeline->GetFieldDataType(fieldName_) : dtNotKnown;
}

// Writes the fields directly, so no change notice goes out; the sort, null and skip settings and
// the subtotals stay.
void TppDimension::Clear() {
  fieldAlias_.clear();
  fieldName_.clear();
}

TppSubTotal* TppDimension::SubTotals(int index) const {
  // TppValueDef::SetDisplayFormat relies on this null when a dimension has no subtotal for a
  // value.
  if (index < 0 || index >= SubTotalCount()) return nullptr;
  return subTotals_[static_cast<std::size_t>(index)];
}

void TppDimension::ShowSubTotals(bool value) {
  for (TppSubTotal* subTotal : subTotals_) subTotal->SetVisible(value);
}

// Decides which list a child belongs to. The cast is what makes the static_casts in AddChild and
// InsertChild valid; the child type must be set before the child is added, or it lands in the
// inherited list.
bool TppDimension::IsSubTotal(const TppRelative* aChild) {
  return aChild && aChild->ChildType() == ctctSubTotal && dynamic_cast<const TppSubTotal*>(aChild);
}

void TppDimension::AddChild(TppRelative* aChild) {
  if (!IsSubTotal(aChild)) {
    inherited::AddChild(aChild);
    return;
  }
  subTotals_.push_back(static_cast<TppSubTotal*>(aChild));
}

void TppDimension::InsertChild(int index, TppRelative* aChild) {
  if (!IsSubTotal(aChild)) {
    inherited::InsertChild(index, aChild);
    return;
  }
  // An index out of range is pulled to the nearest end: with three subtotals, -1 inserts at 0 and
  // 9 appends at 3.
  index = std::clamp(index, 0, SubTotalCount());
  subTotals_.insert(subTotals_.begin() + index, static_cast<TppSubTotal*>(aChild));
}

// Subtotals are numbered apart from other children, so a subtotal and another child can both have
// index 0.
int TppDimension::IndexOfChild(TppRelative* aChild) const {
  if (!IsSubTotal(aChild)) return inherited::IndexOfChild(aChild);
  auto found = std::find(subTotals_.begin(), subTotals_.end(), aChild);
  return found == subTotals_.end() ? -1 : static_cast<int>(found - subTotals_.begin());
}

// Only unlinks the subtotal and returns its former position, or -1 if it was not listed; deleting
// it is left to the caller.
int TppDimension::RemoveChild(TppRelative* aChild) {
  if (!IsSubTotal(aChild)) return inherited::RemoveChild(aChild);
  const int index = IndexOfChild(aChild);
  if (index >= 0) subTotals_.erase(subTotals_.begin() + index);
  return index;
}

void TppDimension::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetSubChildren(Proc, Root);
  // Loops over a copy, so a Proc that adds or removes subtotals does not invalidate the iteration.
  const std::vector<TppSubTotal*> subTotals = subTotals_;
  for (TppSubTotal* subTotal : subTotals) Proc(subTotal);
}

void TppDimension::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDimension*>(Source);
  if (!source) return;
  fieldAlias_ = source->fieldAlias_;
  fieldName_ = source->fieldName_;
  nullOrder_ = source->nullOrder_;
  skipNulls_ = source->skipNulls_;
  sortType_ = source->sortType_;
  // Without this, assigning a dimension to itself would free the very subtotals it is about to
  // copy.
  if (source == this) return;
  FreeSubTotals();
  for (TppSubTotal* subTotal : source->subTotals_) {
    // Made from the source's own class, so a derived subtotal keeps its type, and owned by this
    // dimension.
    auto* copy = static_cast<TppSubTotal*>(subTotal->ClassType()->NewInstance(this));
    copy->Assign(subTotal);
    // Must come before SetParent, because the child type decides which list the copy is filed in.
    copy->SetChildType(subTotal->ChildType());
    copy->SetParent(this);
  }
}

// ---- column and row defs ---------------------------------------------------------------

namespace {

// Column and row dimensions publish the same properties.
template <class T>
void PublishAxisDimension(TPublisher<T>& p) {
  // The defaults here match what the constructors and field initialisers set. Change them
  // together, or a property left out of a stream because it has its default would come back
  // different.
  p.Property("Alignment", &T::Alignment, [](T& d, TAlignment v) { d.SetAlignment(v); }).Default(taLeftJustify);
  p.Property("Color", &T::Color, [](T& d, TColor v) { d.SetColor(v); }).Type(TypeInfoColor());
  p.Property("DisplayFormat", &T::DisplayFormat, [](T& d, const String& v) { d.SetDisplayFormat(v); });
  p.Property("FieldAlias", &T::FieldAlias, [](T& d, const String& v) { d.SetFieldAlias(v); });
  p.Property("FieldName", &T::FieldName, [](T& d, const String& v) { d.SetFieldName(v); });
  p.Property("Font", &T::Font, [](T& d, TppFont* v) { d.SetFont(v); });
  p.Property("NullOrder", &T::NullOrder, [](T& d, TppNullOrderType v) { d.SetNullOrder(v); }).Default(ctnoLast);
  p.Property("SkipNulls", &T::SkipNulls, [](T& d, bool v) { d.SetSkipNulls(v); }).Default(true);
  p.Property("SortType", &T::SortType, [](T& d, TppSortOrderType v) { d.SetSortType(v); }).Default(soAscending);
}

}  // namespace

TppColumnDef::TppColumnDef(TComponent* AOwner) : TppDimension(AOwner) {
  SetChildType(ctctColumnDef);
  // Replaces the element's centred default without sending a change notice during construction.
  StoreAlignment(taLeftJustify);
}

void TppColumnDef::Publish(TPublisher<TppColumnDef>& p) { PublishAxisDimension(p); }

TppRowDef::TppRowDef(TComponent* AOwner) : TppDimension(AOwner) {
  SetChildType(ctctRowDef);
  StoreAlignment(taLeftJustify);
}

void TppRowDef::Publish(TPublisher<TppRowDef>& p) { PublishAxisDimension(p); }

// ---- TppValueDef -----------------------------------------------------------------------

TppValueDef::TppValueDef(TComponent* AOwner) : TppDimension(AOwner) {
  SetChildType(ctctValueDef);
  StoreAlignment(taRightJustify);
  auto* captionDef = new TppValueCaptionDef(this);
  // Ends in AddChild below, which sets captionDef_. The caption's constructor has already set the
  // child type that AddChild checks.
  captionDef->SetParent(this);
}

TppValueDef::~TppValueDef() {
  TppValueCaptionDef* captionDef = captionDef_;
  // Cleared before the delete, so that anything asking for the calc type or null choice meanwhile
  // gets the fallbacks below instead of reading a caption being destroyed.
  captionDef_ = nullptr;
  delete captionDef;
}

// The fallback equals a new caption's calc type, as does the true in SkipNulls.
TppDBCalcType TppValueDef::CalcType() const { return captionDef_ ? captionDef_->CalcType() : dcSum; }

void TppValueDef::SetCalcType(TppDBCalcType value) {
  if (captionDef_) captionDef_->SetCalcType(value);
}

bool TppValueDef::SkipNulls() const { return captionDef_ ? captionDef_->SkipNulls() : true; }

void TppValueDef::SetSkipNulls(bool value) {
  if (captionDef_) captionDef_->SetSkipNulls(value);
}

// Counting a text field therefore gives dtInteger, while summing a currency field keeps
// dtCurrency.
TppDataType TppValueDef::GetDataType() { return CalcType() == dcCount ? dtInteger : GetFieldDataType(); }

String TppValueDef::GetName() {
  String name = inherited::GetName();
  if (name != FieldAlias()) return name;  // the report named it
  static const int kCalcWords[] = {1028, 1029, 1030, 1031, 1032};  // dcCount .. dcAverage
  const TppDBCalcType calcType = CalcType();
  // The calc type is the index into the table, so dcCount takes 1028 and dcAverage 1032. The table
  // must follow the enumeration's order and have an entry for each calc type.
  const String word = ppLoadStr(kCalcWords[calcType]);
  if (calcType == dcCount || calcType == dcSum) return word + " " + ppLoadStr(16) + " " + FieldAlias();
  return word + " " + FieldAlias();
}

// Uses the result's type, not the field's: a count of a text field with no format shows 1000.
String TppValueDef::GetDesignName() { return SampleText(GetDataType(), DisplayFormat()); }

void TppValueDef::SetDisplayFormat(const String& value) {
  IppCrossTab* crossTab = GetCrossTab();
  // Skipped while reading, so a format coming from a stream lands on this definition alone.
  if (crossTab && !ReadingOrLoading()) {
    // Totals are matched to values by position: index 1 reaches the second column and row grand
    // totals and the second subtotal of each dimension.
    const int index = GetIndex();
    auto setTotal = [&value](TppTotal* total) {
      if (total) total->TotalDef()->SetDisplayFormat(value);
    };
    setTotal(crossTab->ColumnGrandTotals(index));
    setTotal(crossTab->RowGrandTotals(index));
    for (int i = 0; i < crossTab->ColumnDefCount(); ++i)
      if (TppDimension* dimension = crossTab->ColumnDefs(i)) setTotal(dimension->SubTotals(index));
    for (int i = 0; i < crossTab->RowDefCount(); ++i)
      if (TppDimension* dimension = crossTab->RowDefs(i)) setTotal(dimension->SubTotals(index));
  }
  inherited::SetDisplayFormat(value);
}

void TppValueDef::AddChild(TppRelative* aChild) {
  auto* captionDef = dynamic_cast<TppValueCaptionDef*>(aChild);
  if (!captionDef || aChild->ChildType() != ctctValueCaptionDef) {
    inherited::AddChild(aChild);
    return;
  }
  // The one read from a stream replaces the one the constructor made.
  TppValueCaptionDef* old = captionDef_;
  // The new caption is in place before the old one is deleted, so RemoveChild, if called for the
  // old one, does not match and leaves the new one alone.
  captionDef_ = captionDef;
  if (old && old != captionDef) delete old;
}

int TppValueDef::RemoveChild(TppRelative* aChild) {
  // Compared by address rather than by cast, so it still matches a caption whose destructor is
  // running.
  if (aChild && aChild == captionDef_) {
    captionDef_ = nullptr;
    return 0;
  }
  return inherited::RemoveChild(aChild);
}

void TppValueDef::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetSubChildren(Proc, Root);
  if (captionDef_) Proc(captionDef_);
}

void TppValueDef::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppValueDef*>(Source);
  if (!source || source == this) return;
  // Stored directly, because SetDisplayFormat would also rewrite the formats of this value's
  // totals.
  StoreDisplayFormat(source->DisplayFormat());
  // Copies into this definition's own caption, which carries over the calc type and null choice;
  // the pointer itself is never shared.
  if (captionDef_ && source->captionDef_) captionDef_->Assign(source->captionDef_);
}

void TppValueDef::Publish(TPublisher<TppValueDef>& p) {
  using T = TppValueDef;
  // The calc type and null choice are published by the caption definition, and sort and null order
  // are not published for values.
  p.Property("Alignment", &T::Alignment, [](T& d, TAlignment v) { d.SetAlignment(v); }).Default(taRightJustify);
  p.Property("Color", &T::Color, [](T& d, TColor v) { d.SetColor(v); }).Type(TypeInfoColor());
  p.Property("DisplayFormat", &T::DisplayFormat, [](T& d, const String& v) { d.SetDisplayFormat(v); });
  p.Property("FieldAlias", &T::FieldAlias, [](T& d, const String& v) { d.SetFieldAlias(v); });
  p.Property("FieldName", &T::FieldName, [](T& d, const String& v) { d.SetFieldName(v); });
  p.Property("Font", &T::Font, [](T& d, TppFont* v) { d.SetFont(v); });
}

// ---- TppValueCaptionDef ----------------------------------------------------------------

TppValueCaptionDef::TppValueCaptionDef(TComponent* AOwner) : TppElement(AOwner) {
  SetChildType(ctctValueCaptionDef);
  StoreAlignment(taLeftJustify);
}

void TppValueCaptionDef::SetCalcType(TppDBCalcType value) {
  if (value != dcCount && !ReadingOrLoading()) {
    // Only numbers and dates can be summed, compared or averaged.
    TppValueDef* valueDef = ValueDef();
    // Asks for the field's type, not GetDataType, which answers dtInteger for a count and would
    // let a text field pass. A sum on a dtString field becomes a count and one on dtCurrency
    // stays; with no field or pipeline the type is dtNotKnown, which also becomes a count.
    if (!valueDef || !ppIsCrossTabNumericType(valueDef->GetFieldDataType())) value = dcCount;
  }
  calcType_ = value;
  Changed();
}

void TppValueCaptionDef::SetSkipNulls(bool value) {
  skipNulls_ = value;
  Changed();
}

String TppValueCaptionDef::GetName() {
  TppValueDef* valueDef = ValueDef();
  // Goes through the value definition, so the calc word and the report's event apply to the
  // caption too.
  return valueDef ? valueDef->GetName() : inherited::GetName();
}

void TppValueCaptionDef::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppValueCaptionDef*>(Source);
  if (!source) return;
  // A plain copy: the source's calc type already passed the numeric check, and the copy may
  // not have its pipeline yet.
  calcType_ = source->calcType_;
  skipNulls_ = source->skipNulls_;
}

void TppValueCaptionDef::Publish(TPublisher<TppValueCaptionDef>& p) {
  using T = TppValueCaptionDef;
  p.Property("Alignment", &T::Alignment, [](T& d, TAlignment v) { d.SetAlignment(v); }).Default(taLeftJustify);
  // A calc type read from a stream is kept as it stands, since SetCalcType checks the field only
  // outside reading and loading.
  p.Property("CalcType", &T::CalcType, [](T& d, TppDBCalcType v) { d.SetCalcType(v); });
  p.Property("Color", &T::Color, [](T& d, TColor v) { d.SetColor(v); }).Type(TypeInfoColor());
  p.Property("Font", &T::Font, [](T& d, TppFont* v) { d.SetFont(v); });
  p.Property("SkipNulls", &T::SkipNulls, [](T& d, bool v) { d.SetSkipNulls(v); }).Default(true);
}
