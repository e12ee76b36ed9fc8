// The crosstab component: its definition lists and the totals that follow them, its events,
// settings and streaming, the generation step that calculates and fits page parts, and the
// registration of its classes.
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/StandardRenderer.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "report/crosstab/CrossTabEvents.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/CustomComponent.h"
#include "report/engine/CustomReport.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Field.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScriptParams.h"

// Keeps five ordered child lists (column, row and value definitions, column and row grand totals)
// and looks totals up by the index of the value definition they belong to. Children enter through
// AddChild or InsertChild and leave through RemoveChild, which also make or free the dependent
// totals unless TotalsFrozen holds. On a fresh start Generate has the engine calculate the matrix,
// then a renderer found by style name takes the columns and rows that fit. startColumn_ and
// startRow_ carry the position to the next page, and DrawCommandCreate draws the part fitted last.
// The Do methods offer each step to the assigned handler first and to event subscribers second.
TppCrossTab::TppCrossTab(TComponent* AOwner)
    : TppStretchable(AOwner),
      availableFields_(std::make_unique<TStringList>()),
      engine_(std::make_unique<TppCrossTabEngine>(this)) {
  SetParentWidth(true);
  SetSpHeight(19);
  StoreStretch(true);
  SetCacheRecordSize(CrossTabRecordSize);
  // The designer's edit box chooses the crosstab's pipeline, as it does a subreport's.
  SetDefaultProp("DataPipeline", etPipeline);
}

TppCrossTab::~TppCrossTab() { ClearDefinitions(); }

// The definitions go while the object is still whole, because each deleted child calls back into
// RemoveChild. The destructor's own call then finds the lists empty.
void TppCrossTab::BeforeDestruction() {
  ClearDefinitions();
  inherited::BeforeDestruction();
}

// Gives null when no pipeline is set or when the communicator is not a TppDataPipeline, so callers
// test the result. The const_cast is needed only because GetDataPipeline is not a const method.
TppDataPipeline* TppCrossTab::CrossTabPipeline() const {
  return dynamic_cast<TppDataPipeline*>(const_cast<TppCrossTab*>(this)->GetDataPipeline());
}

TppColumnDef* TppCrossTab::ColumnDefs(int index) const { return At<TppColumnDef>(columnDefs_, index); }
TppRowDef* TppCrossTab::RowDefs(int index) const { return At<TppRowDef>(rowDefs_, index); }
TppValueDef* TppCrossTab::ValueDefs(int index) const { return At<TppValueDef>(valueDefs_, index); }
TppGrandTotal* TppCrossTab::ColumnGrandTotals(int index) const { return At<TppGrandTotal>(columnGrandTotals_, index); }
TppGrandTotal* TppCrossTab::RowGrandTotals(int index) const { return At<TppGrandTotal>(rowGrandTotals_, index); }

// ---- children ---------------------------------------------------------------------------

TppCrossTab::List* TppCrossTab::ListOf(TppRelative* aChild) {
  if (!aChild) return nullptr;
  switch (aChild->ChildType()) {
    case ctctColumnDef: return dynamic_cast<TppColumnDef*>(aChild) ? &columnDefs_ : nullptr;
    case ctctRowDef: return dynamic_cast<TppRowDef*>(aChild) ? &rowDefs_ : nullptr;
    case ctctValueDef: return dynamic_cast<TppValueDef*>(aChild) ? &valueDefs_ : nullptr;
    case ctctColumnGrandTotal: return dynamic_cast<TppGrandTotal*>(aChild) ? &columnGrandTotals_ : nullptr;
    case ctctRowGrandTotal: return dynamic_cast<TppGrandTotal*>(aChild) ? &rowGrandTotals_ : nullptr;
    default: return nullptr;
  }
}

// True while totals arrive or leave by other means: streamed in, copied by Assign, or deleted by
// ClearDefinitions. Creating or freeing them automatically at such a time would double the totals
// or delete them twice.
bool TppCrossTab::TotalsFrozen() const {
  const TComponentStateSet state = ComponentState();
  return state.Contains(csReading) || state.Contains(csWriting) || state.Contains(csLoading) || assigning_ ||
         clearing_;
}

// Children that belong to none of the five lists go to the base class. A new dimension gets one
// subtotal for each value definition; a new value definition gets its grand totals and a subtotal
// in each dimension.
void TppCrossTab::AddChild(TppRelative* aChild) {
  List* list = ListOf(aChild);
  if (!list) {
    inherited::AddChild(aChild);
    SetModified(true);
    return;
  }
  // The child is listed before its totals are made. A new value definition is then last in its
  // list, and its totals, which are also appended, land at the same index. The totals come back
  // through this method themselves and stop at the default case, so nothing cascades.
  list->push_back(aChild);
  switch (aChild->ChildType()) {
    case ctctColumnDef:
    case ctctRowDef:
      CreateSubTotals(static_cast<TppDimension*>(aChild));
      DoStructureChanged();
      break;
    case ctctValueDef:
      CreateTotalsForValueDef(static_cast<TppValueDef*>(aChild));
      DoStructureChanged();
      break;
    default:
      break;
  }
  SetModified(true);
}

// Unlike AddChild, this ignores a child that fits none of the lists and sends no structure change.
void TppCrossTab::InsertChild(int index, TppRelative* aChild) {
  List* list = ListOf(aChild);
  if (!list) return;
  // The index is forced into 0 to Count, where Count means append: with three items, an index of 9
  // becomes 3 and -1 becomes 0.
  index = std::clamp(index, 0, Count(*list));
  list->insert(list->begin() + index, aChild);
  if (aChild->ChildType() == ctctColumnDef || aChild->ChildType() == ctctRowDef)
    CreateSubTotals(static_cast<TppDimension*>(aChild));
  else if (aChild->ChildType() == ctctValueDef)
    CreateTotalsForValueDef(static_cast<TppValueDef*>(aChild));
  SetModified(true);
}

int TppCrossTab::IndexOfChild(TppRelative* aChild) const {
  if (!aChild) return -1;
  const List* list = ListOf(aChild);
  if (!list) return inherited::IndexOfChild(aChild);
  auto found = std::find(list->begin(), list->end(), aChild);
  return found == list->end() ? -1 : static_cast<int>(found - list->begin());
}

// Returns the index the child had before removal, or -1 when it is not listed. The child itself is
// not deleted here; only the totals that depend on it are.
int TppCrossTab::RemoveChild(TppRelative* aChild) {
  List* list = ListOf(aChild);
  if (!list) return inherited::RemoveChild(aChild);
  const int index = IndexOfChild(aChild);
  if (index < 0) return -1;
  // The totals go first, while the definition is still in its list: FreeTotalsOfValueDef finds
  // them by the definition's index, which is lost after the erase.
  if (aChild->ChildType() == ctctColumnDef || aChild->ChildType() == ctctRowDef)
    FreeSubTotals(static_cast<TppDimension*>(aChild));
  else if (aChild->ChildType() == ctctValueDef)
    FreeTotalsOfValueDef(static_cast<TppValueDef*>(aChild));
  // Freeing totals may have changed nothing here, but look the index up again all the same.
  const int at = IndexOfChild(aChild);
  if (at >= 0) list->erase(list->begin() + at);
  SetModified(true);
  return index;
}

// aNewIndex is the position the definition has after the move. In A, B, C, moving index 0 to 2
// gives B, C, A. A definition that is not listed is ignored, while an index outside the list
// raises an error before anything has changed.
void TppCrossTab::MoveDefinition(TppRelative* aDefinition, int aNewIndex) {
  List* list = ListOf(aDefinition);
  if (!list) return;
  const int oldIndex = IndexOfChild(aDefinition);
  if (oldIndex < 0) return;
  if (aNewIndex < 0 || aNewIndex >= Count(*list)) TList::Error("List index out of bounds (%d)", aNewIndex);
  list->erase(list->begin() + oldIndex);
  // The list is one shorter here, so the largest index allowed, the old count minus one, is its
  // end and the insert appends.
  list->insert(list->begin() + aNewIndex, aDefinition);
  const Integer type = aDefinition->ChildType();
  // Totals are read by value definition index, so they have to make the same move or each would
  // show the figures of another value.
  if (type == ctctValueDef) MoveTotalsOfValueDef(oldIndex, aNewIndex);
  if (type == ctctColumnDef || type == ctctRowDef || type == ctctValueDef) DoStructureChanged();
  SetModified(true);
}

void TppCrossTab::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetSubChildren(Proc, Root);
  // Totals are handed out before definitions, the same order in which Assign copies them. Each
  // list is walked through a copy, so a Proc that adds or removes children does not upset the
  // loop.
  for (const List* list : {&columnGrandTotals_, &rowGrandTotals_, &columnDefs_, &rowDefs_, &valueDefs_})
    for (TppRelative* child : List(*list)) Proc(child);
}

// ---- automatic totals -------------------------------------------------------------------

TppGrandTotal* TppCrossTab::NewGrandTotal(TppCrossTabChildType aSide) {
  auto* total = new TppGrandTotal(this);
  // The side is set before the parent, because ListOf uses the child type to choose between the
  // column and row lists.
  total->SetChildType(aSide);
  total->SetParent(this);
  return total;
}

// Makes the subtotals in value definition order, so that SubTotals(i) belongs to ValueDefs(i):
// with three value definitions a new row definition receives three subtotals. Each starts with the
// display format of its value.
void TppCrossTab::CreateSubTotals(TppDimension* aDimension) {
  if (TotalsFrozen()) return;
  for (int i = 0; i < ValueDefCount(); ++i) {
    auto* subTotal = new TppSubTotal(aDimension);
    subTotal->SetParent(aDimension);
    subTotal->TotalDef()->SetDisplayFormat(ValueDefs(i)->DisplayFormat());
  }
}

void TppCrossTab::CreateTotalsForValueDef(TppValueDef* aValueDef) {
  if (TotalsFrozen()) return;
  (void)aValueDef;
  // The column side has one grand-total column and one subtotal column per level for all
  // value definitions, so a new one follows what is shown there; each row total is its own.
  TppGrandTotal* firstColumnTotal = ColumnGrandTotals(0);
  // Visibility is read before the new total is made. In an empty list the new one would otherwise
  // be asked about itself; with no total to follow, the answer is visible.
  const bool columnVisible = !firstColumnTotal || firstColumnTotal->CaptionDef()->Visible();
  TppGrandTotal* columnTotal = NewGrandTotal(ctctColumnGrandTotal);
  columnTotal->CaptionDef()->SetAlignment(taRightJustify);
  columnTotal->SetVisible(columnVisible);
  NewGrandTotal(ctctRowGrandTotal);
  for (int i = 0; i < ColumnDefCount(); ++i) {
    TppColumnDef* dimension = ColumnDefs(i);
    TppSubTotal* first = dimension->SubTotals(0);
    const bool visible = !first || first->CaptionDef()->Visible();
    auto* subTotal = new TppSubTotal(dimension);
    subTotal->SetParent(dimension);
    subTotal->SetVisible(visible);
  }
  for (int i = 0; i < RowDefCount(); ++i) {
    auto* subTotal = new TppSubTotal(RowDefs(i));
    subTotal->SetParent(RowDefs(i));
  }
}

void TppCrossTab::Loaded() {
  // Still loading here, so the totals made do not mark the crosstab modified.
  AddMissingTotals();
  inherited::Loaded();
}

// Totals are read by value definition index; a layout edited by hand or cut short may lack
// some. They are made as the automatic totals would have been, each list's visibility following
// its first total (shown when there is none); totals beyond the value definitions are kept.
void TppCrossTab::AddMissingTotals() {
  // Called from Loaded, while automatic totals are frozen, so it makes the totals directly instead
  // of going through CreateTotalsForValueDef. The grand totals it adds reach AddChild but cause
  // nothing further there.
  const int values = ValueDefCount();
  auto fillGrandTotals = [this, values](const List& list, TppCrossTabChildType side) {
    const bool visible = list.empty() || static_cast<TppGrandTotal*>(list.front())->CaptionDef()->Visible();
    // Starts at the present count and appends. With three value definitions and one total in the
    // list, i runs over 1 and 2, and the two new totals take the formats of value definitions 1
    // and 2. A list that is already long enough is left as it is.
    for (int i = Count(list); i < values; ++i) {
      TppGrandTotal* total = NewGrandTotal(side);
      if (side == ctctColumnGrandTotal) total->CaptionDef()->SetAlignment(taRightJustify);
      total->SetVisible(visible);
      total->TotalDef()->SetDisplayFormat(ValueDefs(i)->DisplayFormat());
    }
  };
  fillGrandTotals(columnGrandTotals_, ctctColumnGrandTotal);
  fillGrandTotals(rowGrandTotals_, ctctRowGrandTotal);
  // The same filling for one dimension. Visibility follows that dimension's own first subtotal, so
  // a level whose subtotals are hidden stays hidden while others remain shown.
  auto fillSubTotals = [this, values](TppDimension* dimension) {
    TppSubTotal* first = dimension->SubTotals(0);
    const bool visible = !first || first->CaptionDef()->Visible();
    for (int i = dimension->SubTotalCount(); i < values; ++i) {
      auto* subTotal = new TppSubTotal(dimension);
      subTotal->SetParent(dimension);
      subTotal->SetVisible(visible);
      subTotal->TotalDef()->SetDisplayFormat(ValueDefs(i)->DisplayFormat());
    }
  };
  for (TppRelative* dimension : columnDefs_) fillSubTotals(static_cast<TppDimension*>(dimension));
  for (TppRelative* dimension : rowDefs_) fillSubTotals(static_cast<TppDimension*>(dimension));
}

// Must run while the value definition is still listed, since its index selects one total in each
// grand total list and one subtotal in each dimension. Deleting value definition 1 takes entry 1
// out of all of them, and the later entries move down together with the value definitions.
void TppCrossTab::FreeTotalsOfValueDef(TppValueDef* aValueDef) {
  if (TotalsFrozen() || IsDestroying()) return;
  const int index = IndexOfChild(aValueDef);
  if (index < 0) return;
  delete ColumnGrandTotals(index);
  delete RowGrandTotals(index);
  for (int i = 0; i < ColumnDefCount(); ++i) delete ColumnDefs(i)->SubTotals(index);
  for (int i = 0; i < RowDefCount(); ++i) delete RowDefs(i)->SubTotals(index);
}

// Repeats a value definition's move in both grand total lists and in the subtotals of each
// dimension. A list too short to hold both positions is left alone instead of failing.
void TppCrossTab::MoveTotalsOfValueDef(int aOldIndex, int aNewIndex) {
  auto move = [aOldIndex, aNewIndex](List& list) {
    if (aOldIndex < 0 || aOldIndex >= Count(list) || aNewIndex < 0 || aNewIndex >= Count(list)) return;
    TppRelative* item = list[static_cast<std::size_t>(aOldIndex)];
    list.erase(list.begin() + aOldIndex);
    list.insert(list.begin() + aNewIndex, item);
  };
  move(columnGrandTotals_);
  move(rowGrandTotals_);
  auto moveSubTotal = [aOldIndex, aNewIndex](TppDimension* dimension) {
    TppSubTotal* subTotal = dimension->SubTotals(aOldIndex);
    if (!subTotal || aNewIndex >= dimension->SubTotalCount()) return;
    // The subtotal is taken out and put back without being deleted, so aNewIndex means its final
    // position, just as for the grand totals above.
    dimension->RemoveChild(subTotal);
    dimension->InsertChild(aNewIndex, subTotal);
  };
  for (int i = 0; i < ColumnDefCount(); ++i) moveSubTotal(ColumnDefs(i));
  for (int i = 0; i < RowDefCount(); ++i) moveSubTotal(RowDefs(i));
}

// Frees from the end backwards, so the subtotals still waiting keep their indices. Does nothing
// while totals are frozen or the crosstab is being destroyed, when the children are disposed of by
// other code.
void TppCrossTab::FreeSubTotals(TppDimension* aDimension) {
  if (TotalsFrozen() || IsDestroying()) return;
  while (aDimension->SubTotalCount() > 0) {
    TppSubTotal* subTotal = aDimension->SubTotals(aDimension->SubTotalCount() - 1);
    delete subTotal;  // leaves the dimension's list through RemoveChild
    if (aDimension->SubTotals(aDimension->SubTotalCount() - 1) == subTotal) aDimension->RemoveChild(subTotal);
  }
}

// ---- totals queries ---------------------------------------------------------------------

bool TppCrossTab::HasColumnGrandTotal() const {
  TppGrandTotal* first = ColumnGrandTotals(0);
  return ColumnDefCount() > 0 && first && first->CaptionDef()->Visible();
}

// Row totals are counted one by one, since each value definition has its own and each can be
// hidden separately. With three values and one hidden total the result is 2.
int TppCrossTab::VisibleRowGrandTotalCount() const {
  if (RowDefCount() == 0) return 0;
  int count = 0;
  for (int i = 0; i < RowGrandTotalCount(); ++i)
    if (RowGrandTotals(i)->CaptionDef()->Visible()) ++count;
  return count;
}

// Changes grand totals only; the subtotals of the dimensions keep their visibility.
void TppCrossTab::ShowTotals(TppTotalType aType, bool aVisible) {
  if (ValueDefCount() == 0) return;
  if (aType == ctttAll || aType == ctttRow)
    for (int i = 0; i < RowGrandTotalCount(); ++i) RowGrandTotals(i)->SetVisible(aVisible);
  if (aType == ctttAll || aType == ctttColumn)
    for (int i = 0; i < ColumnGrandTotalCount(); ++i) ColumnGrandTotals(i)->SetVisible(aVisible);
}

// ---- design support ---------------------------------------------------------------------

void TppCrossTab::RefreshAvailableFields() {
  // Rebuilds the list of fields that can still become a dimension: all pipeline fields in pipeline
  // order, less those already used by column or row definitions. Value definitions take nothing
  // away, so one field can feed several values. Without a pipeline the list stays empty.
  availableFields_->Clear();
  TppDataPipeline* pipeline = CrossTabPipeline();
  if (!pipeline) return;
  for (Integer i = 0; i < pipeline->GetFieldCount(); ++i)
    if (TppField* field = pipeline->GetField(i)) availableFields_->AddObject(field->FieldAlias(), field);
  // Removes the definition's field from the list and stores the field's position in the pipeline
  // as the definition's tag. A definition whose alias is not found, because the pipeline lacks it
  // or an earlier definition has taken it, keeps its old tag.
  auto take = [this, pipeline](TppDimension* dimension) {
    const int index = availableFields_->IndexOf(dimension->FieldAlias());
    if (index < 0) return;
    auto* field = static_cast<TppField*>(availableFields_->Objects(index));
    dimension->SetTag(pipeline->IndexOfField(field));
    availableFields_->Delete(index);
  };
  for (int i = 0; i < ColumnDefCount(); ++i) take(ColumnDefs(i));
  for (int i = 0; i < RowDefCount(); ++i) take(RowDefs(i));
}

void TppCrossTab::GetAvailableFields(TStrings* aList) const { aList->Assign(availableFields_.get()); }

int TppCrossTab::IndexOfAvailableField(const String& aAlias) const { return availableFields_->IndexOf(aAlias); }

template <class T>
T* TppCrossTab::AddDimensionFromField(int aIndex) {
  TppDataPipeline* pipeline = CrossTabPipeline();
  if (!pipeline || aIndex < 0 || aIndex >= availableFields_->Count()) return nullptr;
  auto* field = static_cast<TppField*>(availableFields_->Objects(aIndex));
  auto* definition = new T(this);
  definition->SetFieldAlias(field->FieldAlias());
  definition->SetFieldName(field->FieldName());
  definition->SetTag(pipeline->IndexOfField(field));
  if (field->DataType() == dtBoolean) definition->SetSortType(soDescending);
  // The parent is set after the field names and sort type, so the definition is complete when it
  // joins the crosstab and observers are told.
  definition->SetParent(this);
  availableFields_->Delete(aIndex);
  DoStructureChanged();
  return definition;
}

TppColumnDef* TppCrossTab::AddColumnDefFromField(int aIndex) { return AddDimensionFromField<TppColumnDef>(aIndex); }

TppRowDef* TppCrossTab::AddRowDefFromField(int aIndex) { return AddDimensionFromField<TppRowDef>(aIndex); }

// The field stays in availableFields_, unlike one that becomes a dimension, so the same field can
// be added again, for instance once as a sum and once as a count.
TppValueDef* TppCrossTab::AddValueDefFromField(int aIndex) {
  TppDataPipeline* pipeline = CrossTabPipeline();
  if (!pipeline || aIndex < 0 || aIndex >= availableFields_->Count()) return nullptr;
  const String alias = (*availableFields_)[aIndex];
  auto* valueDef = new TppValueDef(this);
  valueDef->SetFieldAlias(alias);
  valueDef->SetFieldName(pipeline->GetFieldName(alias));
  valueDef->SetParent(this);
  // A field of a type that is not numeric is counted, since there is nothing to add up.
  if (!ppIsCrossTabNumericType(valueDef->GetFieldDataType())) valueDef->SetCalcType(dcCount);
  DoStructureChanged();
  return valueDef;
}

// Puts a field back at its place in pipeline order and returns that index. If the list holds the
// fields at pipeline positions 0, 3 and 4 and the one at 2 returns, the first larger position is
// 3, so it goes in at index 1. When no position is larger it goes to the end. Returns -1 when the
// pipeline no longer has the alias.
int TppCrossTab::ReturnFieldToAvailable(TppDimension* aDimension) {
  TppDataPipeline* pipeline = CrossTabPipeline();
  if (!pipeline || !aDimension) return -1;
  TppField* field = pipeline->GetFieldForAlias(aDimension->FieldAlias());
  if (!field) return -1;
  const Integer position = pipeline->IndexOfField(field);
  int index = availableFields_->Count();
  for (int i = 0; i < availableFields_->Count(); ++i)
    if (pipeline->IndexOfField(static_cast<TppField*>(availableFields_->Objects(i))) > position) {
      index = i;
      break;
    }
  availableFields_->InsertObject(index, field->FieldAlias(), field);
  return index;
}

int TppCrossTab::RemoveDimensionDef(TppDimension* aDefinition) {
  if (!aDefinition) return -1;
  // The field is returned first, because its alias is read from the definition that the next line
  // deletes.
  const int index = ReturnFieldToAvailable(aDefinition);
  delete aDefinition;
  DoStructureChanged();
  return index;
}

int TppCrossTab::RemoveColumnDef(int aIndex) { return RemoveDimensionDef(ColumnDefs(aIndex)); }

int TppCrossTab::RemoveRowDef(int aIndex) { return RemoveDimensionDef(RowDefs(aIndex)); }

// Nothing needs returning to the available fields, as a value definition never took its field from
// there. The result is where that field stands in the list, or -1 if a dimension has taken it or
// the definition does not exist.
int TppCrossTab::RemoveValueDef(int aIndex) {
  TppValueDef* definition = ValueDefs(aIndex);
  if (!definition) return -1;
  const int index = availableFields_->IndexOf(definition->FieldAlias());
  delete definition;
  DoStructureChanged();
  return index;
}

void TppCrossTab::DoStructureChanged() {
  if (OnControlChange) OnControlChange(this);
  if (OnDesignerChange) OnDesignerChange(this);
}

void TppCrossTab::ClearDefinitions() {
  // Freezes the totals, so that deleting a value definition or dimension does not make RemoveChild
  // delete totals that these loops delete themselves.
  clearing_ = true;
  availableFields_->Clear();
  for (List* list : {&columnGrandTotals_, &rowGrandTotals_, &columnDefs_, &rowDefs_, &valueDefs_})
    while (!list->empty()) {
      TppRelative* child = list->back();
      delete child;  // leaves the list through RemoveChild
      // Covers a child whose destructor left it in the list: without the pop the loop would delete
      // the same pointer again.
      if (!list->empty() && list->back() == child) list->pop_back();
    }
  // Calculated results refer to definitions that no longer exist, so the engine drops them as
  // well.
  engine_->Reset();
  clearing_ = false;
  // The design control keeps the elements it drew for its hit tests: every one is gone now.
  if (OnControlChange && !IsDestroying()) OnControlChange(this);
}

// ---- settings ---------------------------------------------------------------------------

void TppCrossTab::SetModified(bool value) {
  // Changes made while a layout is being read are not edits by the user, so they neither set the
  // flag nor notify. During destruction the flag is still set, but nobody is told about an object
  // that is going away.
  if (IsReadingOrLoading()) return;
  modified_ = value;
  if (IsDestroying()) return;
  PropertyChanged();
  ReportChanged();
}

void TppCrossTab::SetDraw(bool value) {
  draw_ = value;
  SetModified(true);
}

void TppCrossTab::SetGridLines(bool value) {
  gridLines_ = value;
  SetModified(true);
}

void TppCrossTab::SetPagination(TppCrossTabPaginationType value) {
  pagination_ = value;
  SetModified(true);
}

// A name with no registered renderer is ignored and the present style stays. Otherwise the
// registered spelling is stored, whatever spelling was passed in.
void TppCrossTab::SetStyle(const String& value) {
  if (value == style_) return;
  const std::optional<TppCrossTabRendererClass> found = ppFindCrossTabRenderer(value);
  if (!found) return;
  style_ = found->StyleName;
  // The old renderer belongs to the old style. Dropping it makes the next Generate create one for
  // the new style.
  renderer_.reset();
  SetModified(true);
}

// ---- events -----------------------------------------------------------------------------

bool TppCrossTab::EventHeard(Integer aEventID) const {
  for (int i = 0; i < EventNotifyCount(); ++i)
    if (TppCommunicator* subscriber = GetEventNotify(i); subscriber && subscriber->EventNotifies().Contains(aEventID))
      return true;
  return false;
}

// aValues holds the addresses of the event's arguments, in the order of the event's declared
// parameters. Subscribers work on the caller's own variables through them, which is how a changed
// text or skip flag gets back. An event without parameters is sent with a null list.
void TppCrossTab::SendEvent(Integer aEventID, std::initializer_list<void*> aValues) {
  // Most reports subscribe to none of these, and some fire once per cell: no list unheard.
  if (!EventHeard(aEventID)) return;
  const TppCrossTabEvent* event = ppFindCrossTabEvent(aEventID);
  if (!event) return;
  if (event->Params.empty()) {
    SendEventNotify(this, aEventID, nullptr);
    return;
  }
  ++eventListsBuilt_;
  TraParamList params;
  ppBindCrossTabEventParams(*event, params, aValues);
  SendEventNotify(this, aEventID, &params);
}

// The handler runs first, so subscribers see the name as it left it and have the last word. The
// other Do methods keep the same order.
void TppCrossTab::DoGetDimensionName(TppDimension* aDimension, String& aName) {
  OnGetDimensionName.CallIfAssigned(this, aDimension, aName);
  // The event needs the address of a TObject pointer. The address of aDimension would be that of a
  // pointer to another type, which must not be read as a TObject pointer, so the converted pointer
  // gets a variable of its own. The other Do methods do the same for pipelines and elements.
  TObject* dimension = aDimension;
  SendEvent(ppEvent::CrossTabGetDimensionName, {&dimension, &aName});
}

void TppCrossTab::DoGetDimensionCaption(TppDimension* aDimension, String& aCaption) {
  OnGetDimensionCaption.CallIfAssigned(this, aDimension, aCaption);
  TObject* dimension = aDimension;
  SendEvent(ppEvent::CrossTabGetDimensionCaption, {&dimension, &aCaption});
}

void TppCrossTab::DoGetDimensionValue(TppDimension* aDimension, Variant& aValue, bool& aSkip) {
  OnGetDimensionValue.CallIfAssigned(this, aDimension, aValue, aSkip);
  TObject* dimension = aDimension;
  SendEvent(ppEvent::CrossTabGetDimensionValue, {&dimension, &aValue, &aSkip});
}

void TppCrossTab::DoBeforeCalc() {
  BeforeCalc.CallIfAssigned(this);
  SendEvent(ppEvent::CrossTabBeforeCalc, {});
}

void TppCrossTab::DoAfterCalc() {
  AfterCalc.CallIfAssigned(this);
  SendEvent(ppEvent::CrossTabAfterCalc, {});
}

void TppCrossTab::DoTraverseRecord(TppDataPipeline* aPipeline, bool& aSkip) {
  OnTraverseRecord.CallIfAssigned(this, aPipeline, aSkip);
  TObject* pipeline = aPipeline;
  SendEvent(ppEvent::CrossTabTraverseRecord, {&pipeline, &aSkip});
}

void TppCrossTab::DoCalcDimensionValue(TppDimension* aDimension, Variant& aValue) {
  OnCalcDimensionValue.CallIfAssigned(this, aDimension, aValue);
  TObject* dimension = aDimension;
  SendEvent(ppEvent::CrossTabCalcDimensionValue, {&dimension, &aValue});
}

// The column and row are this method's own copies, so a subscriber that changes them does not
// affect the caller.
void TppCrossTab::DoFormatCell(TppElement* aElement, Integer aColumn, Integer aRow) {
  OnFormatCell.CallIfAssigned(this, aElement, aColumn, aRow);
  TObject* element = aElement;
  SendEvent(ppEvent::CrossTabFormatCell, {&element, &aColumn, &aRow});
}

void TppCrossTab::SendTextEvent(Integer aEventID, TppElement* aElement, Integer aColumn, Integer aRow,
                                const String& aDisplayFormat, const Variant& aValue, String& aText) {
  // Tested here as well as in SendEvent, so that the format string and the Variant are not copied
  // for each cell when nobody listens.
  if (!EventHeard(aEventID)) return;
  TObject* element = aElement;
  // Receivers get copies of the constant parameters: only aText comes back.
  String displayFormat = aDisplayFormat;
  Variant value = aValue;
  SendEvent(aEventID, {&element, &aColumn, &aRow, &displayFormat, &value, &aText});
}

void TppCrossTab::DoGetCaptionText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                                   const Variant& aValue, String& aText) {
  OnGetCaptionText.CallIfAssigned(this, aElement, aColumn, aRow, aDisplayFormat, aValue, aText);
  SendTextEvent(ppEvent::CrossTabGetCaptionText, aElement, aColumn, aRow, aDisplayFormat, aValue, aText);
}

void TppCrossTab::DoGetTotalCaptionText(TppElement* aElement, Integer aColumn, Integer aRow, String& aText) {
  OnGetTotalCaptionText.CallIfAssigned(this, aElement, aColumn, aRow, aText);
  TObject* element = aElement;
  SendEvent(ppEvent::CrossTabGetTotalCaptionText, {&element, &aColumn, &aRow, &aText});
}

void TppCrossTab::DoGetTotalValueText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                                      const Variant& aValue, String& aText) {
  OnGetTotalValueText.CallIfAssigned(this, aElement, aColumn, aRow, aDisplayFormat, aValue, aText);
  SendTextEvent(ppEvent::CrossTabGetTotalValueText, aElement, aColumn, aRow, aDisplayFormat, aValue, aText);
}

void TppCrossTab::DoGetValueText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                                 const Variant& aValue, String& aText) {
  OnGetValueText.CallIfAssigned(this, aElement, aColumn, aRow, aDisplayFormat, aValue, aText);
  SendTextEvent(ppEvent::CrossTabGetValueText, aElement, aColumn, aRow, aDisplayFormat, aValue, aText);
}

void TppCrossTab::ShowStatus(const String& aText) {
  // A worker thread (background printing) keeps the text with the engine: the report's status
  // and the message pump belong to the GUI thread.
  if (!IsMainThread()) return;
  SetStatus(aText);
  ProcessMessages();
}

// ---- generation -------------------------------------------------------------------------

void TppCrossTab::Calculate() {
  calculating_ = true;
  const bool showsStatus = IsMainThread();
  // Declared before the guard object, which keeps only a reference to it. Locals are destroyed in
  // reverse order, so the text is still there when the guard puts it back, even after an
  // exception.
  const String savedStatus = showsStatus ? GetStatus() : String();
  // The report's status comes back however the calculation ends.
  struct Restore {
    TppCrossTab* crossTab;
    bool showsStatus;
    const String& status;
    ~Restore() {
      crossTab->calculating_ = false;
      if (showsStatus) crossTab->SetStatus(status);
    }
  } restore{this, showsStatus, savedStatus};
  engine_->Calculate();
}

// Handles one page part per call. OverFlow tells a fresh start from a continuation when the call
// begins, and whether more pages are needed when it ends. Without value definitions there is
// nothing to show, so it finishes at once using no space.
void TppCrossTab::Generate() {
  if (ValueDefCount() == 0) {
    SetOverFlow(false);
    SetSpaceUsed(0);
    return;
  }
  const TRect rect = PrintRect();
  // A crosstab that stretches may use all the height left in its print rectangle; otherwise it is
  // held to its own designed height.
  const Integer availableHeight = Stretch() && CanStretchInParent() ? rect.Bottom - rect.Top : mmHeight();
  const Integer availableWidth = mmWidth();
  // Only a fresh start counts as a new calculation and goes back to the first cell. A continuation
  // keeps both, so all pages of one printing share one matrix.
  if (!OverFlow()) {
    ++calcCount_;
    startColumn_ = 0;
    startRow_ = 0;
  }
  // The matrix in memory belongs to lastCalculatedCount_. A fresh start makes the numbers differ,
  // and so can RestoreStateFromCache when it brings back a page from an earlier calculation: with
  // 2 calculated last and 1 restored, the data is calculated again. Equal numbers mean the matrix
  // can be reused.
  if (calcCount_ != lastCalculatedCount_) {
    lastCalculatedCount_ = calcCount_;
    Calculate();
    // A new matrix makes the old column and row sizes useless, so the renderer has to lay out
    // again. With drawing off no layout is wanted.
    if (renderer_) renderer_->LayoutPending = draw_;
  }
  if (!renderer_) {
    if (std::optional<TppCrossTabRendererClass> found = ppFindCrossTabRenderer(style_); found && found->Create)
      renderer_.reset(found->Create(this));
  }
  TppMatrix* matrix = Matrix();
  if (!matrix) {
    SetOverFlow(false);
    SetSpaceUsed(0);
    return;
  }
  const Integer lastMatrixColumn = matrix->ColumnCount() - 1;
  const Integer lastMatrixRow = matrix->RowCount() - 1;
  // Starts by counting the whole matrix as taken. With drawing off this stands, so the calculation
  // and its events still happen but the crosstab ends without asking for another page.
  Integer lastColumn = lastMatrixColumn, lastRow = lastMatrixRow;
  const bool continuing = OverFlow();
  if (draw_ && renderer_) {
    // The renderer is given its starting cell before FitPage and reports the last column and row
    // that fitted through LastColumn and LastRow, both counted from 0 and included in the page.
    renderer_->StartColumn = startColumn_;
    renderer_->StartRow = startRow_;
    renderer_->TakeFirstRow = continuing;
    {
      // The layout shows its steps on the report's status: what was there comes back.
      const bool showsStatus = renderer_->LayoutPending && IsMainThread();
      const String savedStatus = showsStatus ? GetStatus() : String();
      struct Restore {
        TppCrossTab* crossTab;
        bool showsStatus;
        const String& status;
        ~Restore() {
          if (showsStatus) crossTab->SetStatus(status);
        }
      } restore{this, showsStatus, savedStatus};
      SetSpaceUsed(renderer_->FitPage(matrix, availableHeight, availableWidth, GetPrinter()));
    }
    // The layout serves all pages of this calculation; only the next calculation sets the flag
    // again.
    renderer_->LayoutPending = false;
    lastColumn = renderer_->LastColumn;
    lastRow = renderer_->LastRow;
    // A last cell before the starting cell means that nothing fitted.
    if (lastColumn < startColumn_ || lastRow < startRow_) {
      // A fresh start that fits no row goes whole to the next page, where it continues at the
      // top and takes its first row whatever its height.
      if (!continuing || SomethingPrintedAbove()) {
        SetSpaceUsed(0);
        // The start position is left as it was. With overflow set, the next call skips the reset
        // above and tries the same cell again, this time as a continuation.
        SetOverFlow(true);
        return;
      }
      // A renderer that takes nothing even there would be tried on every page: its first
      // cell counts as taken, so that the report ends.
      lastColumn = std::max(lastColumn, startColumn_);
      lastRow = std::max(lastRow, startRow_);
    }
  } else if (draw_) {
    // No renderer for the style: nothing to draw.
    SetSpaceUsed(0);
  }
  // The crosstab is finished only when the last page part reached both the last column and the
  // last row.
  if (lastColumn >= lastMatrixColumn && lastRow >= lastMatrixRow) {
    SetOverFlow(false);
    return;
  }
  SetOverFlow(true);
  // With 10 columns and 50 rows, and 6 columns by 30 rows to a page, the first part ends at column
  // 5, row 29. The next starts at column 6, row 0, and reaches column 9. The columns are then
  // done, so the third starts at column 0, row 30.
  if (pagination_ == ctptAcrossThenDown) {
    if (lastColumn >= lastMatrixColumn) {
      startColumn_ = 0;
      startRow_ = lastRow + 1;
    } else {
      startColumn_ = lastColumn + 1;
    }
  } else {
    // The same matrix going down first: after column 5, row 29 comes column 0, row 30. That part
    // reaches row 49, so the next starts at column 6, row 0.
    if (lastRow >= lastMatrixRow) {
      startRow_ = 0;
      startColumn_ = lastColumn + 1;
    } else {
      startRow_ = lastRow + 1;
    }
  }
}

// Relies on the renderer still holding the page part that FitPage chose in the last Generate. No
// space used means that nothing was fitted, so there is nothing to draw.
void TppCrossTab::DrawCommandCreate(TppPage* aPage) {
  if (SpaceUsed() == 0 || !draw_ || !Matrix() || !renderer_) return;
  renderer_->DrawPage(aPage, PrintRect().Left, PrintRect().Top);
}

// Stores what a continuation needs to produce this page again: the inherited stretch state, then
// the calculation number and the starting column and row at offsets 0, 4 and 8 behind it.
// RestoreStateFromCache reads the same offsets, so both must change together, and
// CrossTabRecordSize with them. The zero fill keeps bytes that nobody writes defined.
void TppCrossTab::SaveStateToCache(Integer aPageNo) {
  Byte record[CrossTabRecordSize] = {};
  PackStretchable(record);
  std::memcpy(record + StretchableRecordSize, &calcCount_, sizeof calcCount_);
  std::memcpy(record + StretchableRecordSize + 4, &startColumn_, sizeof startColumn_);
  std::memcpy(record + StretchableRecordSize + 8, &startRow_, sizeof startRow_);
  WriteCacheRecord(aPageNo, record);
}

void TppCrossTab::RestoreStateFromCache(Integer aPageNo) {
  Byte record[CrossTabRecordSize] = {};
  // A page without a record leaves the present state untouched.
  if (!ReadCacheRecord(aPageNo, record)) return;
  UnpackStretchable(record);
  std::memcpy(&calcCount_, record + StretchableRecordSize, sizeof calcCount_);
  std::memcpy(&startColumn_, record + StretchableRecordSize + 4, sizeof startColumn_);
  std::memcpy(&startRow_, record + StretchableRecordSize + 8, sizeof startRow_);
}

// ---- copies and streams -----------------------------------------------------------------

void TppCrossTab::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppCrossTab*>(Source);
  if (!source || source == this) return;
  // Keeps automatic totals off: the source's totals are copied like other children, and a copied
  // value definition would otherwise create a second set.
  assigning_ = true;
  try {
    ClearDefinitions();
    SetDataPipeline(source->DataPipeline());
    auto copy = [this](const List& list) {
      for (TppRelative* item : list) {
        // The copy is made from the item's own class, so a descendant of a definition class stays
        // what it is. Content and child type are set before the parent, because joining the
        // crosstab chooses the list by child type.
        auto* twin = static_cast<TppRelative*>(item->ClassType()->NewInstance(this));
        twin->Assign(item);
        twin->SetChildType(item->ChildType());
        twin->SetParent(this);
      }
    };
    for (const List* list : {&source->columnGrandTotals_, &source->rowGrandTotals_, &source->columnDefs_,
                             &source->rowDefs_, &source->valueDefs_})
      copy(List(*list));
  } catch (...) {
    // Left set, the flag would stop automatic totals for good, so it is cleared before the
    // exception goes on.
    assigning_ = false;
    throw;
  }
  AfterCalc = source->AfterCalc;
  BeforeCalc = source->BeforeCalc;
  gridLines_ = source->gridLines_;
  OnCalcDimensionValue = source->OnCalcDimensionValue;
  OnGetDimensionName = source->OnGetDimensionName;
  OnGetDimensionCaption = source->OnGetDimensionCaption;
  OnGetDimensionValue = source->OnGetDimensionValue;
  OnTraverseRecord = source->OnTraverseRecord;
  assigning_ = false;
  // Comes last, since each child added above has marked the crosstab modified.
  modified_ = false;
}

void TppCrossTab::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older layouts carry a caption: read and dropped.
  Filer->DefineProperty("Caption", [](TReader& reader) { (void)reader.ReadString(); }, nullptr, false);
}

// Reacts only to its own pipeline; a field of the same name in another one is not its concern.
// Names are compared without regard to case, and value definitions are renamed along with the
// dimensions. The aliases are not touched here.
void TppCrossTab::ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName) {
  if (aPipeline != DataPipeline()) return;
  inherited::ReplaceDataField(aPipeline, aOldName, aNewName);
  auto rename = [&](TppDimension* dimension) {
    if (dimension && SameText(dimension->FieldName(), aOldName)) dimension->SetFieldName(aNewName);
  };
  for (int i = 0; i < ColumnDefCount(); ++i) rename(ColumnDefs(i));
  for (int i = 0; i < RowDefCount(); ++i) rename(RowDefs(i));
  for (int i = 0; i < ValueDefCount(); ++i) rename(ValueDefs(i));
}

String TppCrossTab::GetCaption() {
  TppDataPipeline* pipeline = CrossTabPipeline();
  return UserName() + ": " + (pipeline ? pipeline->UserName() : String("No Data Pipeline Assigned"));
}

void TppCrossTab::Publish(TPublisher<TppCrossTab>& p) {
  using T = TppCrossTab;
  p.Property("UserName", [](T& c) { return c.UserName(); }, [](T& c, const String& v) { c.SetUserName(v); });
  p.Property("AfterCalc", &T::AfterCalc);
  p.Property("BeforeCalc", &T::BeforeCalc);
  p.Property("BottomOffset", &T::BottomOffset, [](T& c, Single v) { c.SetBottomOffset(v); }).Stored(false);
  p.Property("DataPipeline", &T::DataPipeline, [](T& c, TppCommunicator* v) { c.SetDataPipeline(v); });
  p.Property("Draw", &T::Draw, &T::SetDraw).Default(true);
  p.Property("GridLines", &T::GridLines, &T::SetGridLines).Default(true);
  p.Property("Height", &T::Height, [](T& c, Single v) { c.SetHeight(v); }).Stored(false);
  p.Property("Left", &T::Left, [](T& c, Single v) { c.SetLeft(v); }).Stored(false);
  p.Property("OnCalcDimensionValue", &T::OnCalcDimensionValue);
  p.Property("OnFormatCell", &T::OnFormatCell);
  p.Property("OnGetCaptionText", &T::OnGetCaptionText);
  p.Property("OnGetDimensionCaption", &T::OnGetDimensionCaption);
  p.Property("OnGetDimensionName", &T::OnGetDimensionName);
  p.Property("OnGetDimensionValue", &T::OnGetDimensionValue);
  p.Property("OnGetTotalCaptionText", &T::OnGetTotalCaptionText);
  p.Property("OnGetTotalValueText", &T::OnGetTotalValueText);
  p.Property("OnGetValueText", &T::OnGetValueText);
  p.Property("OnPrint", &T::OnPrint);
  p.Property("OnTraverseRecord", &T::OnTraverseRecord);
  p.Property("OverFlowOffset", &T::OverFlowOffset, [](T& c, Single v) { c.SetOverFlowOffset(v); }).Stored(false);
  p.Property("Pagination", &T::Pagination, &T::SetPagination).Default(ctptDownThenAcross);
  p.Property("ParentDataPipeline", &T::ParentDataPipeline, [](T& c, bool v) { c.SetParentDataPipeline(v); })
      .Default(true);
  // This default agrees with SetParentWidth(true) in the constructor; the two should change
  // together.
  p.Property("ParentWidth", &T::ParentWidth, [](T& c, bool v) { c.SetParentWidth(v); }).Default(true);
  // The property is exchanged as a plain component. One that is not a TppStretchable becomes null
  // in the cast and so clears the link.
  p.Property("ShiftRelativeTo", [](T& c) { return static_cast<TComponent*>(c.ShiftRelativeTo()); },
             [](T& c, TComponent* v) { c.SetShiftRelativeTo(dynamic_cast<TppStretchable*>(v)); });
  p.Property("StopPosition", &T::StopPosition, [](T& c, Single v) { c.SetStopPosition(v); }).Stored(false);
  p.Property("Stretch", &T::Stretch, [](T& c, bool v) { c.SetStretch(v); }).Default(false);
  p.Property("Style", &T::Style, &T::SetStyle);
  p.Property("Top", &T::Top, [](T& c, Single v) { c.SetTop(v); }).Stored(false);
  p.Property("Visible", &T::Visible, [](T& c, bool v) { c.SetVisible(v); }).Default(true);
  p.Property("Width", &T::Width, [](T& c, Single v) { c.SetWidth(v); }).Stored(false);
}

// ---- design time ------------------------------------------------------------------------

void TppCrossTab::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove && aOperation != ppopDataChange) return;
  if (InDesigner() && !IsPrinting()) InvalidateDesignControl();
}

TppPopupMenu* TppCrossTab::CreatePopupMenu() {
  TppPopupMenu* menu = inherited::CreatePopupMenu();
  menu->AddItem(25, "Configure", 443);
  menu->AddItem(26, "ConfigureLine", 0, "-");
  menu->AddItem(27, "Draw", 487);
  if (TMenuItem* pagination = menu->AddItem(28, "Pagination", 675)) {
    // The order of these two items carries meaning: UpdatePopupMenu compares an item's position
    // with the pagination value, and PaginationClick reads position 0 as across then down. A new
    // item or another order has to be matched in both places.
    for (const auto& [name, message] : {std::pair<const char*, Integer>{"AcrossThenDown", 676}, {"DownThenAcross", 677}}) {
      auto* item = new TMenuItem(menu);
      item->SetName(name);
      item->SetCaption(ppLoadStr(message));
      item->SetRadioItem(true);
      pagination->Add(item);
    }
  }
  menu->AddItem(30, "ParentWidth", 371);
  const std::vector<TppCrossTabRendererClass> styles = ppCrossTabRenderers();
  // With one renderer or none there is nothing to choose, so no style menu is made.
  // UpdatePopupMenu therefore looks the item up by name and accepts that it may be missing.
  if (styles.size() > 1)
    if (TMenuItem* style = menu->AddItem(30, "Style", 634))
      for (std::size_t i = 0; i < styles.size(); ++i) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(styles[i].Description);
        // The tag is the style's index in the renderer list, which UpdatePopupMenu and StyleClick
        // use to find the style again.
        item->SetTag(static_cast<Integer>(i));
        item->SetRadioItem(true);
        style->Add(item);
      }
  return menu;
}

void TppCrossTab::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  if (TMenuItem* configure = aMenu->ItemByName("Configure")) {
    // The Configure item and its separator line are shown only if a form class is registered for
    // the crosstab designer; without one there would be no dialog to open.
    const bool registered = GetReplaceableFormClass(TppCustomCrossTabDesignerForm::StaticClass()) != nullptr;
    configure->SetVisible(registered);
    if (TMenuItem* line = aMenu->ItemByName("ConfigureLine")) line->SetVisible(registered);
    configure->OnClick = TNotifyEvent(this, &TppCrossTab::ConfigureClick);
  }
  if (TMenuItem* pagination = aMenu->ItemByName("Pagination"))
    for (int i = 0; i < pagination->Count(); ++i) {
      TMenuItem* item = pagination->Items(i);
      item->SetChecked(i == static_cast<int>(pagination_));
      item->OnClick = TNotifyEvent(this, &TppCrossTab::PaginationClick);
    }
  if (TMenuItem* style = aMenu->ItemByName("Style")) {
    const std::vector<TppCrossTabRendererClass> styles = ppCrossTabRenderers();
    for (int i = 0; i < style->Count(); ++i) {
      TMenuItem* item = style->Items(i);
      const auto index = static_cast<std::size_t>(item->Tag());
      // The renderer list is fetched anew each time, so the stored index is checked against its
      // present length before use. StyleClick does the same.
      item->SetChecked(index < styles.size() && SameText(styles[index].StyleName, style_));
      item->OnClick = TNotifyEvent(this, &TppCrossTab::StyleClick);
    }
  }
}

void TppCrossTab::ConfigureClick(TObject*) { Configure(); }

void TppCrossTab::PaginationClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !item->Parent()) return;
  SetPagination(item->Parent()->IndexOf(item) == 0 ? ctptAcrossThenDown : ctptDownThenAcross);
}

void TppCrossTab::StyleClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  const std::vector<TppCrossTabRendererClass> styles = ppCrossTabRenderers();
  const auto index = static_cast<std::size_t>(item->Tag());
  if (index < styles.size()) SetStyle(styles[index].StyleName);
}

void TppCrossTab::Configure() {
  // The form is owned here and freed on every way out, after the modal dialog closes or when the
  // cast below fails.
  std::unique_ptr<TppForm> form(
      ppCreateReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass(), Application.Get()));
  // The form class is replaceable, so the one created may not be a crosstab designer. In that
  // case, or when no form was made, nothing is shown.
  auto* designer = dynamic_cast<TppCustomCrossTabDesignerForm*>(form.get());
  if (!designer) return;
  // The dialog receives the crosstab itself, not a copy, so it works directly on these
  // definitions. Crosstab, report and language are set before ShowModal, which returns only when
  // the dialog is closed.
  designer->CrossTab = this;
  TppCustomReport* report = GetReport();
  designer->SetReport(report);
  // A crosstab in a subreport speaks the language of the report that holds it all.
  if (report) designer->SetLanguageIndex(report->GetMainReport()->LanguageIndex());
  designer->ShowModal();
}
