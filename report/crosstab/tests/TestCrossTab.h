// A crosstab of the tests' own: the least a crosstab does for its definitions. It files its
// children into the five lists by kind, owns and frees them, streams them in the crosstab's
// order, answers the pipeline it is given and lets a test handle the three dimension events.
// Totals are made by hand here; making them is the crosstab component's job.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/DataPipeline.h"

// AddChild, InsertChild, IndexOfChild and RemoveChild all ask ListOf where a child belongs, so a
// new kind of child needs its case there and its list in FreeDefinitions and GetSubChildren.
class TppTestCrossTab : public TppRelative, public IppCrossTab {
  KOVAR_CLASS(TppTestCrossTab, TppRelative)

  explicit TppTestCrossTab(TComponent* AOwner = nullptr) : TppRelative(AOwner) {}
  // Whichever of this and BeforeDestruction comes second finds the lists empty. The children must
  // be gone before the base destructor runs: by then the lists no longer exist and RemoveChild no
  // longer reaches this class's override.
  ~TppTestCrossTab() override { FreeDefinitions(); }

  TppDataPipeline* Pipeline = nullptr;
  // Goes up by one for each SetModified(true) outside reading and loading; nothing here sets it
  // back, so a test compares it with an earlier count or resets it.
  int ModifiedCount = 0;
  // The three handlers start empty. Without one, the matching DoGet method leaves its arguments as
  // they came, so the caller's own name, caption or value stands.
  std::function<void(TppDimension*, String&)> OnGetDimensionName;
  std::function<void(TppDimension*, String&)> OnGetDimensionCaption;
  std::function<void(TppDimension*, Variant&, bool&)> OnGetDimensionValue;

  // A definition of the class, owned and parented by the crosstab.
  template <class T>
  T* Add(const String& fieldName = String(), const String& fieldAlias = String()) {
    auto* definition = new T(this);
    // Decided at compile time, so a class that is no dimension, and may have no field name or
    // alias, can be added too.
    if constexpr (std::is_base_of_v<TppDimension, T>) {
      definition->SetFieldName(fieldName);
      // Add<T>("Q") gives the alias "Q"; Add<T>("Q", "Qty") gives "Qty".
      definition->SetFieldAlias(fieldAlias.empty() ? fieldName : fieldAlias);
    }
    definition->SetParent(this);
    return definition;
  }
  // A grand total on the column (6) or row (7) side.
  TppGrandTotal* AddGrandTotal(TppCrossTabChildType aSide) {
    auto* total = new TppGrandTotal(this);
    // Set before the parent, because ListOf files a grand total by its child type: 6 puts it in
    // columnGrandTotals_, 7 in rowGrandTotals_.
    total->SetChildType(aSide);
    total->SetParent(this);
    return total;
  }
  // Owned and parented by the dimension, so it enters none of the crosstab's five lists and needs
  // nothing of the crosstab.
  static TppSubTotal* AddSubTotal(TppDimension* aDimension) {
    auto* total = new TppSubTotal(aDimension);
    total->SetParent(aDimension);
    return total;
  }

  TppDataPipeline* CrossTabPipeline() const override { return Pipeline; }
  int ColumnDefCount() const override { return Count(columnDefs_); }
  TppColumnDef* ColumnDefs(int index) const override { return At<TppColumnDef>(columnDefs_, index); }
  int RowDefCount() const override { return Count(rowDefs_); }
  TppRowDef* RowDefs(int index) const override { return At<TppRowDef>(rowDefs_, index); }
  int ValueDefCount() const override { return Count(valueDefs_); }
  TppValueDef* ValueDefs(int index) const override { return At<TppValueDef>(valueDefs_, index); }
  int ColumnGrandTotalCount() const override { return Count(columnGrandTotals_); }
  TppGrandTotal* ColumnGrandTotals(int index) const override { return At<TppGrandTotal>(columnGrandTotals_, index); }
  int RowGrandTotalCount() const override { return Count(rowGrandTotals_); }
  TppGrandTotal* RowGrandTotals(int index) const override { return At<TppGrandTotal>(rowGrandTotals_, index); }
  void SetModified(bool value) override {
    // SetModified(false) neither counts nor resets, and the changes made while a stored crosstab
    // is streamed in are not counted as edits.
    if (value && !ComponentState().Contains(csReading) && !ComponentState().Contains(csLoading)) ++ModifiedCount;
  }
  void DoGetDimensionName(TppDimension* d, String& name) override {
    if (OnGetDimensionName) OnGetDimensionName(d, name);
  }
  void DoGetDimensionCaption(TppDimension* d, String& caption) override {
    if (OnGetDimensionCaption) OnGetDimensionCaption(d, caption);
  }
  void DoGetDimensionValue(TppDimension* d, Variant& value, bool& skip) override {
    if (OnGetDimensionValue) OnGetDimensionValue(d, value, skip);
  }
  // What only the calculation and the renderers ask: the definitions never do.
  String CrossTabName() const override { return "TestCrossTab"; }
  TppCustomReport* CrossTabReport() const override { return nullptr; }
  TppCrossTabEngine* Engine() const override { return nullptr; }
  TppMatrix* Matrix() const override { return nullptr; }
  bool GridLines() const override { return false; }
  void ShowStatus(const String&) override {}
  void DoBeforeCalc() override {}
  void DoAfterCalc() override {}
  void DoTraverseRecord(TppDataPipeline*, bool&) override {}
  void DoCalcDimensionValue(TppDimension*, Variant&) override {}
  void DoFormatCell(TppElement*, Integer, Integer) override {}
  void DoGetCaptionText(TppElement*, Integer, Integer, const String&, const Variant&, String&) override {}
  void DoGetTotalCaptionText(TppElement*, Integer, Integer, String&) override {}
  void DoGetTotalValueText(TppElement*, Integer, Integer, const String&, const Variant&, String&) override {}
  void DoGetValueText(TppElement*, Integer, Integer, const String&, const Variant&, String&) override {}

  void AddChild(TppRelative* aChild) override {
    // A child that ListOf cannot place is left to the inherited list, and IndexOfChild and
    // RemoveChild look for it there as well.
    if (auto* list = ListOf(aChild)) list->push_back(aChild);
    else inherited::AddChild(aChild);
  }
  void InsertChild(int index, TppRelative* aChild) override {
    auto* list = ListOf(aChild);
    if (!list) return;
    // Keeps the insert inside the list: with three entries, 9 becomes 3 and appends, and -2
    // becomes 0.
    index = std::clamp(index, 0, Count(*list));
    list->insert(list->begin() + index, aChild);
  }
  // The position is within the child's own list, not among all children: the first row definition
  // is 0 however many columns there are. Null gives -1. The const_cast is only there to share
  // ListOf; the list is searched, not changed.
  int IndexOfChild(TppRelative* aChild) const override {
    auto* list = const_cast<TppTestCrossTab*>(this)->ListOf(aChild);
    if (!list) return aChild ? inherited::IndexOfChild(aChild) : -1;
    auto found = std::find(list->begin(), list->end(), aChild);
    return found == list->end() ? -1 : static_cast<int>(found - list->begin());
  }
  // Takes the pointer out without deleting the child, and returns the place it had, or -1. The
  // child must still have the type it was filed under and still be of its class: from a base
  // destructor the casts in ListOf would fail and the list would keep a dead pointer.
  int RemoveChild(TppRelative* aChild) override {
    auto* list = ListOf(aChild);
    if (!list) return inherited::RemoveChild(aChild);
    const int index = IndexOfChild(aChild);
    if (index >= 0) list->erase(list->begin() + index);
    return index;
  }
  void GetSubChildren(const TGetChildProc& Proc, TComponent*) override {
    // This order, grand totals before definitions, is the order in which the children are handed
    // out for streaming. Each list is copied before its loop, so Proc may move the child it is
    // given without upsetting the iteration.
    for (auto* list : {&columnGrandTotals_, &rowGrandTotals_, &columnDefs_, &rowDefs_, &valueDefs_})
      for (TppRelative* child : std::vector<TppRelative*>(*list)) Proc(child);
  }
  TComponent* GetChildOwner() override { return this; }

 protected:
  // Frees the children while the crosstab is still whole, before the inherited steps begin to take
  // it down.
  void BeforeDestruction() override {
    FreeDefinitions();
    inherited::BeforeDestruction();
  }

 private:
  using List = std::vector<TppRelative*>;

  static int Count(const List& list) { return static_cast<int>(list.size()); }
  template <class T>
  static T* At(const List& list, int index) {
    // An index out of range gives nullptr instead of failing. The static_cast is sound because
    // ListOf checked the class with dynamic_cast before the child was filed.
    return index >= 0 && index < Count(list) ? static_cast<T*>(list[static_cast<std::size_t>(index)]) : nullptr;
  }
  // Child type and class must agree: a TppColumnDef whose type says row definition gets no list.
  // Null and other types give nullptr too.
  List* ListOf(TppRelative* aChild) {
    if (!aChild) return nullptr;
    // Both sides use the same class, so only the child type tells a column grand total from a row
    // one.
    const bool grandTotal = dynamic_cast<TppGrandTotal*>(aChild) != nullptr;
    switch (aChild->ChildType()) {
      case ctctColumnDef: return dynamic_cast<TppColumnDef*>(aChild) ? &columnDefs_ : nullptr;
      case ctctRowDef: return dynamic_cast<TppRowDef*>(aChild) ? &rowDefs_ : nullptr;
      case ctctValueDef: return dynamic_cast<TppValueDef*>(aChild) ? &valueDefs_ : nullptr;
      case ctctColumnGrandTotal: return grandTotal ? &columnGrandTotals_ : nullptr;
      case ctctRowGrandTotal: return grandTotal ? &rowGrandTotals_ : nullptr;
      default: return nullptr;
    }
  }
  // Each delete must shorten the list, or the loop would delete the same child again. Working from
  // the back means the erase has no later entries to move.
  void FreeDefinitions() {
    for (auto* list : {&columnGrandTotals_, &rowGrandTotals_, &columnDefs_, &rowDefs_, &valueDefs_})
      while (!list->empty()) delete list->back();  // leaves the list through RemoveChild
  }

  // Plain pointers in the order filed; a child's place here is the index that ColumnDefs, RowDefs
  // and the other accessors take.
  List columnDefs_, rowDefs_, valueDefs_, columnGrandTotals_, rowGrandTotals_;
};
