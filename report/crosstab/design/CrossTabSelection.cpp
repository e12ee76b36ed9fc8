/*
 * Keeps the list of selected elements and everything tied to membership in it: the highlight, the
 * element's OnChange hook and the notify link. Add sets up all three, and Remove and Clear undo
 * them; each change then refreshes the flags and fires OnSelectionChange. An element being freed
 * arrives through Notify and is dropped without being touched. GetProperty reads the first
 * element, while SetProperty writes to the whole list inside one update of the control.
 */
#include "report/crosstab/design/CrossTabSelection.h"

#include <algorithm>

#include "platform/components/TypInfo.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"

namespace {

// An element belongs to a total when its parent is one; otherwise the result is null.
TppTotal* TotalOfElement(TppElement* aElement) { return dynamic_cast<TppTotal*>(aElement->Parent()); }

}  // namespace

TppCrossTabSelection::TppCrossTabSelection(TppCrossTabControl* aControl)
    : TppCommunicator(nullptr), control_(aControl) {}

TppCrossTabSelection::~TppCrossTabSelection() {
  // The events are cleared first, so nothing done during the teardown reaches a listener. The
  // highlights are left as they are.
  OnSelectionChange = nullptr;
  OnElementChange = nullptr;
  for (const Item& item : items_) Unlink(item);
  items_.clear();
}

// Null for an index out of range, so Items(0) also serves as the test for an empty selection.
TppElement* TppCrossTabSelection::Items(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].element : nullptr;
}

int TppCrossTabSelection::IndexOf(TppElement* aElement) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].element == aElement) return i;
  return -1;
}

void TppCrossTabSelection::Select(TppElement* aElement) {
  // If the element is already first, the others stay selected too.
  if (!aElement || Items(0) == aElement) return;
  // Listeners hear of this twice: once from Clear with an empty selection, then from Add with the
  // new element.
  Clear();
  Add(aElement);
}

int TppCrossTabSelection::Add(TppElement* aElement) {
  // A second entry would invert its highlight back and be toggled twice.
  if (!aElement || IndexOf(aElement) >= 0) return -1;
  control_->Highlight(aElement, true);
  aElement->OnChange = [this](TppElement* element) {
    if (OnElementChange) OnElementChange(element);
  };
  AddNotify(aElement);
  // The same object is stored under both pointer types while it is whole; Notify can then compare
  // the link without converting a half-destroyed element.
  items_.push_back({aElement, aElement});
  UpdateFlags();
  Changed();
  return Count() - 1;
}

void TppCrossTabSelection::Remove(TppElement* aElement) {
  const int index = IndexOf(aElement);
  if (index < 0) return;
  // Copied, because the entry is erased before Unlink needs it.
  const Item item = items_[static_cast<std::size_t>(index)];
  control_->Highlight(item.element, false);
  items_.erase(items_.begin() + index);
  Unlink(item);
  UpdateFlags();
  Changed();
}

void TppCrossTabSelection::Clear() {
  std::vector<Item> items;
  // The list is emptied before the loop, so whatever looks at the selection meanwhile finds it
  // empty. The flags and the event follow once for the whole list, even if it was empty already.
  items.swap(items_);
  for (const Item& item : items) {
    control_->Highlight(item.element, false);
    Unlink(item);
  }
  UpdateFlags();
  Changed();
}

void TppCrossTabSelection::Unlink(const Item& aItem) {
  aItem.element->OnChange = nullptr;
  RemoveNotify(aItem.link);
}

// Calls dynamic_cast on each listed element, so an element being freed must have left the list
// before this runs.
void TppCrossTabSelection::UpdateFlags() {
  hasDefinitions_ = std::any_of(items_.begin(), items_.end(), [](const Item& item) {
    return dynamic_cast<TppDimension*>(item.element) || dynamic_cast<TppValueCaptionDef*>(item.element);
  });
  hasTotals_ = std::any_of(items_.begin(), items_.end(), [](const Item& item) { return TotalOfElement(item.element); });
}

void TppCrossTabSelection::Changed() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TppCrossTabSelection::HighlightAll() {
  for (const Item& item : items_) control_->Highlight(item.element, true);
}

void TppCrossTabSelection::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  if (aOperation == ppopRemove) {
    // The element is going: its cell is redrawn with the structure, and nothing of it is read.
    auto found = std::find_if(items_.begin(), items_.end(),
                              [aCommunicator](const Item& item) { return item.link == aCommunicator; });
    if (found != items_.end()) {
      items_.erase(found);
      UpdateFlags();
      Changed();
    }
  }
  inherited::Notify(aCommunicator, aOperation);
}

bool TppCrossTabSelection::HasProperty(const String& aName) const {
  if (items_.empty()) return false;
  return std::all_of(items_.begin(), items_.end(),
                     [&aName](const Item& item) { return IsPublishedProp(item.element->ClassType(), aName); });
}

// Writes aValue only when the name applies to the element; callers pass a fresh value and test for
// an empty variant or a null font.
void TppCrossTabSelection::GetProperty(const String& aName, TppSelectionValue& aValue) const {
  TppElement* element = Items(0);
  if (!element) return;
  auto* dimension = dynamic_cast<TppDimension*>(element);
  auto* valueDef = dynamic_cast<TppValueDef*>(element);
  auto* caption = dynamic_cast<TppValueCaptionDef*>(element);
  if (aName == "Alignment") aValue = Variant(static_cast<Integer>(element->Alignment()));
  else if (aName == "Font") aValue = TppSelectionValue(element->Font());
  else if (aName == "Color") aValue = Variant(static_cast<Integer>(element->Color()));
  else if (aName == "DisplayFormat") aValue = Variant(element->DisplayFormat());
  else if (aName == "DataType") aValue = Variant(static_cast<Integer>(element->GetDataType()));
  else if (aName == "CalcType" && (caption || valueDef))
    aValue = Variant(static_cast<Integer>(caption ? caption->CalcType() : valueDef->CalcType()));
  else if (aName == "SortType" && dimension) aValue = Variant(static_cast<Integer>(dimension->SortType()));
  else if (aName == "NullOrder" && dimension) aValue = Variant(static_cast<Integer>(dimension->NullOrder()));
  else if (aName == "SkipNulls" && (dimension || caption))
    aValue = Variant(dimension ? dimension->SkipNulls() : caption->SkipNulls());
  else if (aName == "Visible")
    if (TppTotal* total = TotalOfElement(element)) aValue = Variant(total->GetVisible());
}

void TppCrossTabSelection::SetProperty(const String& aName, const TppSelectionValue& aValue) {
  if (items_.empty()) return;
  // Holds the control in an update until the method returns, so a change to many elements counts
  // as one.
  TppCrossTabControl::UpdateScope update(control_);
  if (aName == "Visible") {
    control_->ToggleSelectedTotals();
    return;
  }
  // A setter may free nothing, but the list is copied so that a change notice cannot move it.
  const std::vector<Item> items = items_;
  for (const Item& item : items) {
    TppElement* element = item.element;
    auto* dimension = dynamic_cast<TppDimension*>(element);
    auto* valueDef = dynamic_cast<TppValueDef*>(element);
    auto* caption = dynamic_cast<TppValueCaptionDef*>(element);
    // A name that does not fit an element is passed over, so in a mixed selection "SortType"
    // reaches the dimensions alone. "Font" with a null font changes nothing.
    if (aName == "Alignment") element->SetAlignment(static_cast<TAlignment>(aValue.Value.AsInteger()));
    else if (aName == "Font" && aValue.Font) element->SetFont(aValue.Font);
    else if (aName == "Color") element->SetColor(static_cast<TColor>(aValue.Value.AsInteger()));
    else if (aName == "DisplayFormat") element->SetDisplayFormat(aValue.Value.AsString());
    else if (aName == "CalcType" && (caption || valueDef)) {
      const auto type = static_cast<TppDBCalcType>(aValue.Value.AsInteger());
      if (caption) caption->SetCalcType(type);
      else valueDef->SetCalcType(type);
    } else if (aName == "SortType" && dimension)
      dimension->SetSortType(static_cast<TppSortOrderType>(aValue.Value.AsInteger()));
    else if (aName == "NullOrder" && dimension)
      dimension->SetNullOrder(static_cast<TppNullOrderType>(aValue.Value.AsInteger()));
    else if (aName == "SkipNulls" && dimension) dimension->SetSkipNulls(aValue.Value.AsBoolean());
    else if (aName == "SkipNulls" && caption) caption->SetSkipNulls(aValue.Value.AsBoolean());
  }
}
