// Subtotals and grand totals with their caption and value elements: which value definition
// each stands for, and the names they show.
#include "report/crosstab/Total.h"

#include "platform/gui/GuiTypeInfo.h"
#include "report/crosstab/Dimension.h"
#include "report/foundation/ResourceManager.h"

// ---- TppTotalDef -----------------------------------------------------------------------

TppTotalDef::TppTotalDef(TComponent* AOwner) : TppElement(AOwner) {
  // The child type has to be set before the element gets its parent: TppTotal::AddChild puts an
  // element in its own slot only when class and ChildType both match.
  SetChildType(ctctTotalDef);
  StoreAlignment(taRightJustify);
}

TppTotal* TppTotalDef::Total() const { return dynamic_cast<TppTotal*>(Parent()); }

// The type is looked up on each call through the total's position in its parent, so it follows a
// change in the order or number of value definitions.
TppDataType TppTotalDef::GetDataType() {
  TppTotal* total = Total();
  TppValueDef* valueDef = total ? total->GetValueDef() : nullptr;
  return valueDef ? valueDef->GetDataType() : dtNotKnown;
}

String TppTotalDef::GetName() { return SampleText(GetDataType(), DisplayFormat()); }

String TppTotalDef::GetDesignName() {
  TppTotal* total = Total();
  // A grand total has no dimension, so its side is read from ChildType; a subtotal's side comes
  // from the class of the dimension it sits in.
  const bool columnTotal = total && (total->ChildType() == ctctColumnGrandTotal ||
                                     dynamic_cast<TppColumnDef*>(total->Dimension()) != nullptr);
  return columnTotal ? "<newline>" + GetName() : GetName();
}

void TppTotalDef::Publish(TPublisher<TppTotalDef>& p) {
  using T = TppTotalDef;
  // The default has to equal the alignment the constructor stores, since a value left out of a
  // stream as default is not set again on loading.
  p.Property("Alignment", &T::Alignment, [](T& d, TAlignment v) { d.SetAlignment(v); }).Default(taRightJustify);
  p.Property("Color", &T::Color, [](T& d, TColor v) { d.SetColor(v); }).Type(TypeInfoColor());
  p.Property("DisplayFormat", &T::DisplayFormat, [](T& d, const String& v) { d.SetDisplayFormat(v); });
  p.Property("Font", &T::Font, [](T& d, TppFont* v) { d.SetFont(v); });
  p.Property("Visible", &T::Visible, [](T& d, bool v) { d.SetVisible(v); }).Default(true);
}

// ---- TppTotalCaptionDef ----------------------------------------------------------------

TppTotalCaptionDef::TppTotalCaptionDef(TComponent* AOwner) : TppElement(AOwner) {
  SetChildType(ctctTotalCaptionDef);
  StoreAlignment(taLeftJustify);
}

TppTotal* TppTotalCaptionDef::Total() const { return dynamic_cast<TppTotal*>(Parent()); }

void TppTotalCaptionDef::AddValueName(String& aName, TppValueDef* aValueDef) {
  if (!aValueDef) return;
  aName += " (" + aValueDef->GetName() + ")";
  StoreAlignment(taLeftJustify);
}

// With two value definitions, a row subtotal of dimension "Region" at index 1 reads as "Region",
// string 75 and the second definition's name in parentheses. Row totals of one group differ only
// in that name. With one value definition, or on the column side, the name is left out.
String TppTotalCaptionDef::GetName() {
  TppTotal* total = Total();
  if (!total) return String();
  IppCrossTab* crossTab = total->CrossTab();
  const bool severalValues = crossTab && crossTab->ValueDefCount() > 1;
  if (TppDimension* dimension = total->Dimension()) {
    String name = dimension->GetName() + " " + ppLoadStr(75);
    if (severalValues && dynamic_cast<TppRowDef*>(dimension)) AddValueName(name, total->GetValueDef());
    return name;
  }
  if (dynamic_cast<TppGrandTotal*>(total)) {
    String name = ppLoadStr(72);
    if (severalValues && total->ChildType() == ctctRowGrandTotal) AddValueName(name, total->GetValueDef());
    return name;
  }
  return String();
}

void TppTotalCaptionDef::Publish(TPublisher<TppTotalCaptionDef>& p) {
  using T = TppTotalCaptionDef;
  p.Property("Alignment", &T::Alignment, [](T& d, TAlignment v) { d.SetAlignment(v); }).Default(taLeftJustify);
  p.Property("Color", &T::Color, [](T& d, TColor v) { d.SetColor(v); }).Type(TypeInfoColor());
  p.Property("Font", &T::Font, [](T& d, TppFont* v) { d.SetFont(v); });
  p.Property("Visible", &T::Visible, [](T& d, bool v) { d.SetVisible(v); }).Default(true);
}

// ---- TppTotal --------------------------------------------------------------------------

TppTotal::TppTotal(TComponent* AOwner) : TppRelative(AOwner) {
  // Neither pointer is set here: SetParent has to lead to AddChild, which fills captionDef_ and
  // totalDef_.
  auto* captionDef = new TppTotalCaptionDef(this);
  captionDef->SetParent(this);
  auto* totalDef = new TppTotalDef(this);
  totalDef->SetParent(this);
}

TppTotal::~TppTotal() {
  // Both members are cleared before the deletes, so a RemoveChild or GetVisible call arriving
  // meanwhile finds null and not a half-destroyed element.
  TppTotalCaptionDef* captionDef = captionDef_;
  TppTotalDef* totalDef = totalDef_;
  captionDef_ = nullptr;
  totalDef_ = nullptr;
  delete captionDef;
  delete totalDef;
}

// The position in the parent is the only link to a value definition; moving a total among its
// siblings makes it stand for another one.
Integer TppTotal::ValueDefIndex() const {
  return Parent() ? Parent()->IndexOfChild(const_cast<TppTotal*>(this)) : -1;
}

IppCrossTab* TppTotal::CrossTab() const {
  TppRelative* parent = Parent();
  if (!parent) return nullptr;
  // A grand total sits directly in the crosstab; a subtotal sits in a dimension, so the crosstab
  // is one step further up.
  if (auto* crossTab = dynamic_cast<IppCrossTab*>(parent)) return crossTab;
  return dynamic_cast<IppCrossTab*>(parent->Parent());
}

TppDimension* TppTotal::Dimension() const { return dynamic_cast<TppDimension*>(Parent()); }

TppValueDef* TppTotal::GetValueDef() const {
  IppCrossTab* crossTab = CrossTab();
  const Integer index = ValueDefIndex();
  // With two value definitions, indexes 0 and 1 resolve; a third total at index 2, or one without
  // a parent, gets null, which callers must check.
  if (!crossTab || index < 0 || index >= crossTab->ValueDefCount()) return nullptr;
  return crossTab->ValueDefs(index);
}

// The caption alone decides; hiding only the value element leaves the total visible.
bool TppTotal::GetVisible() const { return captionDef_ && captionDef_->Visible(); }

void TppTotal::SetVisible(bool value) {
  if (captionDef_) captionDef_->SetVisible(value);
  if (totalDef_) totalDef_->SetVisible(value);
}

void TppTotal::AddChild(TppRelative* aChild) {
  if (auto* captionDef = dynamic_cast<TppTotalCaptionDef*>(aChild);
      captionDef && aChild->ChildType() == ctctTotalCaptionDef) {
    TppTotalCaptionDef* old = captionDef_;
    // The new element takes the slot before the old one is deleted: a RemoveChild for the old one
    // then no longer matches and cannot clear the new pointer. Adding the same element again
    // deletes nothing.
    captionDef_ = captionDef;
    if (old && old != captionDef) delete old;
    return;
  }
  if (auto* totalDef = dynamic_cast<TppTotalDef*>(aChild); totalDef && aChild->ChildType() == ctctTotalDef) {
    TppTotalDef* old = totalDef_;
    totalDef_ = totalDef;
    if (old && old != totalDef) delete old;
    return;
  }
  inherited::AddChild(aChild);
}

int TppTotal::RemoveChild(TppRelative* aChild) {
  // Only the reference is dropped; the element is not deleted. The null test keeps a null child
  // from matching an empty slot.
  if (aChild && aChild == captionDef_) {
    captionDef_ = nullptr;
    return 0;
  }
  if (aChild && aChild == totalDef_) {
    totalDef_ = nullptr;
    return 0;
  }
  return inherited::RemoveChild(aChild);
}

void TppTotal::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetSubChildren(Proc, Root);
  // AddChild keeps these two out of the inherited child list, so they have to be reported here,
  // caption first.
  if (captionDef_) Proc(captionDef_);
  if (totalDef_) Proc(totalDef_);
}

void TppTotal::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppTotal*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  if (source == this) return;
  // Settings are copied element to element, so each total keeps its own two objects. The value
  // definition index is not copied, as it follows from the position in the parent.
  if (captionDef_ && source->captionDef_) captionDef_->Assign(source->captionDef_);
  if (totalDef_ && source->totalDef_) totalDef_->Assign(source->totalDef_);
}

void TppTotal::Publish(TPublisher<TppTotal>& p) {
  using T = TppTotal;
  p.Property("ChildType", &T::ChildType, [](T& t, Integer v) { t.SetChildType(v); });
  // Derived from the position, so it has no setter and is not stored.
  p.Property("ValueDefIndex", &T::ValueDefIndex).Stored(false);
}

// ---- TppSubTotal -----------------------------------------------------------------------

TppSubTotal::TppSubTotal(TComponent* AOwner) : TppTotal(AOwner) { SetChildType(ctctSubTotal); }
