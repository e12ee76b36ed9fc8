/*
 * Fills a list view with rows for the children of one listed object, each row keeping a raw
 * pointer to its object as data. A builder attaches itself to the view on construction and reads
 * the listed object and the items back through it; without a view both are null. Build clears the
 * rows, checks the type of the listed object and passes each child to the virtual AddObject, so a
 * descendant can change what is walked, how a row looks, or both. The field builder also sorts,
 * with one signed number held by the view steering its header clicks, column captions and
 * comparisons together.
 */
#include "report/designer/toolwindows/ListBuilders.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/components/TypInfo.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Region.h"
#include "report/engine/Variable.h"
#include "report/foundation/ResourceManager.h"

// ---- the base ----

TppListBuilder::TppListBuilder(TppReportListView* aListView) {
  // The member listView_ is not set here; the view sets it through SetListView when it takes the
  // builder.
  if (aListView) aListView->SetBuilder(this);
}

TppListBuilder::~TppListBuilder() {
  // A builder that has already been replaced must not detach its successor, hence the check that
  // the view still points at this one.
  if (listView_ && listView_->Builder() == this) listView_->SetBuilder(nullptr);
}

TListItems* TppListBuilder::Items() const { return listView_ ? listView_->Items() : nullptr; }

TObject* TppListBuilder::ListedObject() const { return listView_ ? listView_->ListedObject() : nullptr; }

Integer TppListBuilder::ImageIndexOf(const String& aClassName) const {
  TppClassImageList* images = listView_ ? listView_->ClassImages() : nullptr;
  return images ? images->ImageIndexOf(aClassName) : -1;
}

void TppListBuilder::Build() {
  if (Items()) Items()->Clear();
}

void TppListBuilder::GetHelpFile(String& aText) { aText = ppHelpFileName; }

void TppListBuilder::AddObject(TObject* aObject) {
  if (!Items() || !aObject) return;
  TListItem* item = Items()->Add();
  item->SetData(aObject);
  item->SetImageIndex(ImageIndexOf(aObject->ClassName()));
}

void TppListBuilder::RemoveObject(TObject* aObject) {
  // An object that is not listed, or a builder without a view, is passed over silently.
  if (TListItem* item = listView_ ? listView_->FindItem(aObject) : nullptr) item->Delete();
}

// ---- objects ----

TppObjectListBuilder::TppObjectListBuilder(TppReportListView* aListView) : TppListBuilder(aListView) {
  if (!aListView) return;
  aListView->Columns()->Clear();
  auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
  column->SetWidth(300);
  aListView->SetShowColumnHeaders(false);
  aListView->SetSortType(stNone);
  aListView->SetViewStyle(vsReport);
}

void TppObjectListBuilder::Build() {
  TppListBuilder::Build();
  // The rows are already cleared, so a listed object of none of the types below leaves the list
  // empty.
  TObject* listed = ListedObject();
  if (!listed || !Items()) return;
  if (auto* report = dynamic_cast<TppCustomReport*>(listed)) {
    for (int i = 0; i < report->BandCount(); ++i) AddObject(report->GetBand(i));
  } else if (auto* region = dynamic_cast<TppCustomRegion*>(listed)) {
    for (int i = 0; i < region->GetObjectCount(); ++i) AddObject(region->GetObject(i));
  } else if (auto* band = dynamic_cast<TppBand*>(listed)) {
    for (int i = 0; i < band->GetObjectCount(); ++i) AddObject(band->GetObject(i));
  }
  ListView()->AlphaSort();
}

void TppObjectListBuilder::AddObject(TObject* aObject) {
  if (auto* component = dynamic_cast<TppComponent*>(aObject)) AddComponentItem(component);
  else if (auto* band = dynamic_cast<TppBand*>(aObject)) AddBandItem(band);
}

void TppObjectListBuilder::AddBandItem(TppBand* aBand) {
  TListItem* item = Items()->Add();
  item->SetCaption(aBand->Caption());
  item->SetData(aBand);
  item->SetImageIndex(ImageIndexOf(aBand->ClassName()));
}

// The parent index is used as the insert position only while it falls inside the rows present.
// With three rows, index 1 goes in before the second row, while 3 or -1 is appended.
void TppObjectListBuilder::AddComponentItem(TppComponent* aComponent) {
  const int index = aComponent->GetParentIndex();
  TListItem* item = index >= 0 && index < Items()->Count() ? Items()->Insert(index) : Items()->Add();
  item->SetCaption(aComponent->UserName());
  item->SetData(aComponent);
  item->SetImageIndex(ImageIndexOf(aComponent->ClassName()));
}

// Changes the band's own order through the two objects' indexes and does not touch the rows.
// Nothing happens unless both are components and the source sits in a band.
void TppObjectListBuilder::MoveObject(TObject* aSource, TObject* aTarget) {
  auto* source = dynamic_cast<TppComponent*>(aSource);
  auto* target = dynamic_cast<TppComponent*>(aTarget);
  if (!source || !target || !source->Band()) return;
  source->Band()->MoveObject(source->GetIndex(), target->GetIndex());
}

// ---- variables in calculation order ----

void TppVariableListBuilder::Build() {
  // Calls the base's clearing directly, skipping the parent's Build, which would walk the band's
  // components instead of its variables.
  TppListBuilder::Build();
  auto* band = dynamic_cast<TppBand*>(ListedObject());
  if (!band || !Items()) return;
  for (int i = 0; i < band->GetVariableCount(); ++i) AddObject(band->GetVariable(i));
}

void TppVariableListBuilder::AddObject(TObject* aObject) {
  auto* variable = dynamic_cast<TppVariable*>(aObject);
  if (!variable || !Items()) return;
  const Integer order = variable->CalcOrder();
  TListItem* item = order >= 0 && order < Items()->Count() ? Items()->Insert(order) : Items()->Add();
  item->SetCaption(variable->UserName());
  item->SetData(variable);
  item->SetImageIndex(ImageIndexOf(variable->ClassName()));
}

void TppVariableListBuilder::MoveObject(TObject* aSource, TObject* aTarget) {
  auto* source = dynamic_cast<TppVariable*>(aSource);
  auto* target = dynamic_cast<TppVariable*>(aTarget);
  // Only the variable's order changes; the rows stay where they are until the list is built again.
  if (source && target) source->SetCalcOrder(target->CalcOrder());
}

// ---- fields ----

namespace {

String FieldColumnCaption(int aColumn) {
  // The index is not checked, so callers must stay within 0 to 2.
  static const int messages[] = {569, 445, 583};
  return ppLoadStr(messages[aColumn]);
}

Integer FieldSizeOf(TListItem* aItem) {
  // AddObject gives a row a second sub-item only when the field has a positive length, so a count
  // other than 2 means no size, which sorts as 0.
  if (aItem->SubItems()->Count() != 2) return 0;
  return StrToIntDef(aItem->SubItems()->Strings(1), 0);
}

}  // namespace

TppFieldListBuilder::TppFieldListBuilder(TppReportListView* aListView) : TppListBuilder(aListView) {
  if (!aListView) return;
  aListView->Columns()->Clear();
  const Integer widths[] = {130, 70, 35};
  for (int i = 0; i < 3; ++i) {
    auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
    column->SetCaption(FieldColumnCaption(i));
    column->SetWidth(widths[i]);
    if (i == 2) column->SetAlignment(taRightJustify);
  }
  aListView->SetShowColumnHeaders(true);
  aListView->SetViewStyle(vsReport);
  aListView->SetSortType(stText);
  // Sorted by its columns, starting in the pipeline's order.
  aListView->SetSortByColumn(true);
}

void TppFieldListBuilder::Build() {
  TppListBuilder::Build();
  // Cleared even when the listed object turns out not to be a pipeline, so no position from an
  // earlier list remains. The keys are addresses used for lookup and are not dereferenced.
  positions_.clear();
  auto* pipeline = dynamic_cast<TppDataPipeline*>(ListedObject());
  if (!pipeline || !Items()) return;
  UpdateColumnCaptions();
  for (Integer i = 0; i < pipeline->GetFieldCount(); ++i) {
    TppField* field = pipeline->GetField(i);
    // Recorded before the row is added, so a comparison made during the insertion already finds
    // the field's place.
    positions_[field] = static_cast<int>(i);
    AddObject(field);
  }
  ListView()->Sort();
}

void TppFieldListBuilder::AddObject(TObject* aObject) {
  auto* field = dynamic_cast<TppField*>(aObject);
  if (!field || !Items()) return;
  TListItem* item = Items()->Add();
  item->SetImageIndex(ImageIndexOf(field->ClassName()));
  item->SetCaption(field->FieldAlias());
  item->SetData(field);
  // Drops the first two characters of the enum value's name, so a value named xxMemo would show as
  // Memo.
  item->SubItems()->Add(GetEnumName(TypeInfo<TppDataType>(), field->DataType()).substr(2));
  if (field->FieldLength() > 0) item->SubItems()->Add(IntToStr(field->FieldLength()));
}

void TppFieldListBuilder::UpdateColumnCaptions() {
  TppReportListView* view = ListView();
  if (!view) return;
  auto* pipeline = dynamic_cast<TppDataPipeline*>(ListedObject());
  view->SetTitle(pipeline ? StringReplace(ppLoadStr(642), "<name>", pipeline->UserName(), {}) : String());
  // The plain captions go back on first, which wipes the marker left on a column sorted earlier.
  for (int i = 0; i < 3 && i < view->Columns()->Count(); ++i) view->Column(i)->SetCaption(FieldColumnCaption(i));
  if (!view->SortByColumn()) return;
  // The sort number is 0 for the pipeline's own order, otherwise the column's index plus one,
  // negative for descending. The size column has its own pair of markers, apart from the two text
  // columns.
  const Integer sort = view->SortColumn();
  int marker = 0;
  switch (sort) {
    case 1: case 2: marker = 515; break;
    case 3: marker = 519; break;
    case -1: case -2: marker = 520; break;
    case -3: marker = 516; break;
    default: break;
  }
  // Turns the sort number back into a column index: -3 gives 3 - 1 = 2, the size column. A sort of
  // 0 yields column 0 but has no marker, so nothing is appended.
  const int column = sort == 0 ? 0 : static_cast<int>(std::abs(sort)) - 1;
  if (marker && column < view->Columns()->Count())
    view->Column(column)->SetCaption(FieldColumnCaption(column) + " " + ppLoadStr(marker));
}

void TppFieldListBuilder::ColumnClick(TListColumn* aColumn) {
  TppReportListView* view = ListView();
  if (!view || !aColumn) return;
  const Integer column = aColumn->Index();
  const Integer sort = view->SortColumn();
  // Clicking the name column repeatedly runs 0, 1, -1, 0, and coming from another column it starts
  // at 0. Clicking column 2 gives 3, then -3, then 3 again, since -3 no longer equals column + 1.
  Integer next = 0;
  if (column == 0) next = sort == 0 ? 1 : sort == 1 ? -1 : 0;
  else next = sort == column + 1 ? -sort : column + 1;
  view->SetSortColumn(next);
  // Must follow SetSortColumn, because the markers are chosen from the view's current sort number.
  UpdateColumnCaptions();
}

void TppFieldListBuilder::Compare(TListItem* aItem1, TListItem* aItem2, Integer& aResult) {
  TppReportListView* view = ListView();
  const Integer sort = view ? view->SortColumn() : 0;
  // A row without the sub-item asked for compares as empty text.
  auto text = [](TListItem* item, int sub) {
    return sub < item->SubItems()->Count() ? item->SubItems()->Strings(sub) : String();
  };
  switch (sort) {
    case 0: {
      auto position = [this](TListItem* item) {
        auto it = positions_.find(item->Data());
        return it == positions_.end() ? 0 : it->second;
      };
      // Gives 1 or -1 and not 0, so the name comparison at the end plays no part in pipeline
      // order.
      aResult = position(aItem2) < position(aItem1) ? 1 : -1;
      break;
    }
    case 1: case -1: aResult = CompareText(aItem1->Caption(), aItem2->Caption()); break;
    case 2: case -2: aResult = CompareText(text(aItem1, 0), text(aItem2, 0)); break;
    case 3: case -3: {
      const Integer a = FieldSizeOf(aItem1), b = FieldSizeOf(aItem2);
      aResult = a < b ? -1 : a > b ? 1 : 0;
      break;
    }
    default: aResult = 0; break;
  }
  // The sign is turned before ties are broken, so equal rows stay in ascending name order in both
  // directions. Under sort -3, sizes 10 and 20 first give -1, then 1, which puts 20 ahead; two
  // fields of size 10 still list A before B.
  if (sort < 0) aResult = -aResult;
  if (aResult == 0) aResult = CompareText(aItem1->Caption(), aItem2->Caption());
}
