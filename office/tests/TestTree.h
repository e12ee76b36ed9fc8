// A two-level tree of test items under a test server component, shaped as the spreadsheet's:
// books hold sheets, sheets hold ranges. Each item keeps one setting of its own; the component
// binds books to the server's workbooks, sheets to their worksheets (naming them) and ranges
// to their block, by dispatch id.
#pragma once

#include "office/InvokeByDispId.h"
#include "office/NestedCollection.h"
#include "office/tests/TestOffice.h"
#include "platform/automation/Range.h"

// The leaf of the tree: it adds no sub-collection of its own.
class TTestRange : public TOpNestedCollectionItem {
  KOVAR_CLASS(TTestRange, TOpNestedCollectionItem)
  explicit TTestRange(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  // An item added while connected binds inside Add, before the caller can set an address, so the
  // default has to name a real cell. This is a plain field: changing it later sends nothing to the
  // server and doesn't rebind the range.
  String Address = "A1";
  static void Publish(TPublisher<TTestRange>& p) { p.Property("Address", &TTestRange::Address); }
};

class TTestRanges : public TOpNestedCollection {
  KOVAR_CLASS(TTestRanges, TOpNestedCollection)
  TTestRanges(TOpOfficeComponent* Root, TPersistent* Parent)
      : TOpNestedCollection(Root, TTestRange::StaticClass(), Parent) {}
  String GetItemName() const override { return "Range"; }
};

class TTestSheet : public TOpNestedCollectionItem {
  KOVAR_CLASS(TTestSheet, TOpNestedCollectionItem)
  explicit TTestSheet(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  // The sheet owns its ranges. Deleting is harmless when CreateSubCollections never ran, since the
  // pointer is then null.
  ~TTestSheet() override { delete ranges_; }
  String Name;
  TTestRanges* Ranges() const { return ranges_; }
  // Passes Value to Assign and keeps its own collection object, so Value stays the caller's.
  void SetRanges(TTestRanges* Value) { ranges_->Assign(Value); }
  // Has to run once, after the constructor: the initialiser of ranges_ sets it to null, and a
  // second run would leak the first collection. This item becomes the parent through which a range
  // finds its sheet.
  void CreateSubCollections() override { ranges_ = new TTestRanges(GetOwnerComponent(), this); }
  int GetSubCollectionCount() const override { return 1; }
  TOpNestedCollection* GetSubCollection(int) const override { return ranges_; }
  // The order of these calls is the order in the streamed text, which the streaming test compares
  // literally.
  static void Publish(TPublisher<TTestSheet>& p) {
    p.Property("Name", &TTestSheet::Name);
    p.Property("Ranges", &TTestSheet::Ranges, &TTestSheet::SetRanges);
  }

 private:
  TTestRanges* ranges_ = nullptr;
};

class TTestSheets : public TOpNestedCollection {
  KOVAR_CLASS(TTestSheets, TOpNestedCollection)
  TTestSheets(TOpOfficeComponent* Root, TPersistent* Parent)
      : TOpNestedCollection(Root, TTestSheet::StaticClass(), Parent) {}
};

class TTestBook : public TOpNestedCollectionItem {
  KOVAR_CLASS(TTestBook, TOpNestedCollectionItem)
  explicit TTestBook(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  ~TTestBook() override { delete sheets_; }
  String Title;
  TTestSheets* Worksheets() const { return sheets_; }
  void SetWorksheets(TTestSheets* Value) { sheets_->Assign(Value); }
  // Follows the same rule as the sheet: run once after construction, with this book as the parent
  // of its sheets.
  void CreateSubCollections() override { sheets_ = new TTestSheets(GetOwnerComponent(), this); }
  int GetSubCollectionCount() const override { return 1; }
  TOpNestedCollection* GetSubCollection(int) const override { return sheets_; }
  static void Publish(TPublisher<TTestBook>& p) {
    p.Property("Title", &TTestBook::Title);
    p.Property("Worksheets", &TTestBook::Worksheets, &TTestBook::SetWorksheets);
  }

 private:
  TTestSheets* sheets_ = nullptr;
};

class TTestBooks : public TOpNestedCollection {
  KOVAR_CLASS(TTestBooks, TOpNestedCollection)
  TTestBooks(TOpOfficeComponent* Root, TPersistent* Parent)
      : TOpNestedCollection(Root, TTestBook::StaticClass(), Parent) {}
};

class TTestTreeOffice : public TTestOffice {
  KOVAR_CLASS(TTestTreeOffice, TTestOffice)
  explicit TTestTreeOffice(TComponent* AOwner) : TTestOffice(AOwner), books_(new TTestBooks(this, this)) {}
  // Runs before the base part is destroyed, so the items go before the application pointer held
  // there.
  ~TTestTreeOffice() override { delete books_; }
  TTestBooks* Workbooks() const { return books_; }
  void SetWorkbooks(TTestBooks* Value) { books_->Assign(Value); }

  // Binding is part of the settings push. ForEachItem visits parents first, which is essential
  // here: a sheet or range whose parent has no server object yet would be left unbound.
  void SyncServerProperties() override {
    TTestOffice::SyncServerProperties();
    books_->ForEachItem([](TOpNestedCollectionItem* item) { item->Connect(); });
  }
  void DoDisconnect() override {
    // Items drop their server objects before the base tells the application to quit, so none keeps
    // a reference into a server that has been shut down, even if Quit fails and throws.
    books_->ForEachItem([](TOpNestedCollectionItem* item) { item->SetServerInterface(nullptr); });
    TTestOffice::DoDisconnect();
  }
  // How often an item asked for its server object before the first connect.
  int itemsAskedBeforeConnect = 0;
  void GetItemInterface(TOpNestedCollectionItem* Item, ComPtr<IDispatch>& Intf) override {
    // Cleared first, so the early returns below leave the item unbound.
    Intf.Reset();
    // DoConnect logs the first step, so an empty log means that no connect has begun.
    if (steps.empty()) ++itemsAskedBeforeConnect;
    if (!Connected()) return;
    if (dynamic_cast<TTestBook*>(Item)) {
      Intf = ItemOrAdd(App()->WorkbooksView().Get(), Item->Index(), {});
    } else if (auto* sheet = dynamic_cast<TTestSheet*>(Item)) {
      const ComPtr<IDispatch> book = Item->GetParentItem()->GetServerInterface();
      if (!book) return;
      const ComPtr<IDispatch> sheets = Obj(InvokeByDispId(book.Get(), kDispWorksheets, DISPATCH_PROPERTYGET, varDispatch));
      const Integer count = InvokeByDispId(sheets.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
      // Item counts from 1, so Item(count) is the last sheet. It is passed as the second argument
      // of Add, the sheet to insert after, with the first left out. Sheets are thus appended: with
      // one sheet present, s2 (index 1) becomes the second, and position and index keep matching.
      const Variant last = count ? InvokeByDispId(sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, varDispatch, {count})
                                 : EmptyParam();
      Intf = ItemOrAdd(sheets.Get(), Item->Index(), {EmptyParam(), last});
      if (!sheet->Name.empty()) InvokeByDispId(Intf.Get(), kDispName, DISPATCH_PROPERTYPUT, varEmpty, {sheet->Name});
    } else if (auto* range = dynamic_cast<TTestRange*>(Item)) {
      const ComPtr<IDispatch> sheet = Item->GetParentItem()->GetServerInterface();
      if (sheet) Intf = Obj(InvokeByDispId(sheet.Get(), kDispRange, DISPATCH_PROPERTYGET, varDispatch, {range->Address}));
    }
  }

  static void Publish(TPublisher<TTestTreeOffice>& p) {
    p.Property("Workbooks", &TTestTreeOffice::Workbooks, &TTestTreeOffice::SetWorkbooks);
  }

 private:
  static ComPtr<IDispatch> Obj(const Variant& v) { return VarToDispatch(v); }
  // The collection's item at the index (0 first), or a new one added with the arguments.
  static ComPtr<IDispatch> ItemOrAdd(IDispatch* collection, int index, std::vector<Variant> addArgs) {
    const Integer count = InvokeByDispId(collection, kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
    if (index < count) return Obj(InvokeByDispId(collection, kDispItem, DISPATCH_PROPERTYGET, varDispatch, {index + 1}));
    return Obj(InvokeByDispId(collection, kDispAdd, DISPATCH_METHOD, varDispatch, addArgs));
  }
  // Owned, created in the constructor and never replaced, so it is valid for the component's whole
  // life.
  TTestBooks* books_;
};

// The collection classes are left out because their owners create them directly with new.
inline void RegisterTreeTestClasses() {
  RegisterClasses({TTestTreeOffice::StaticClass(), TTestBook::StaticClass(), TTestSheet::StaticClass(),
                   TTestRange::StaticClass()});
}
