// The spreadsheet component's object model below it: workbooks (a new workbook, or a file
// opened by name) holding worksheets, and worksheets holding ranges, hyperlinks and charts.
#pragma once

#include "office/ExcelRange.h"
#include "office/NestedCollection.h"
#include "platform/automation/Workbook.h"

class TOpExcel;

class TOpExcelHyperlink : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelHyperlink, TOpNestedCollectionItem)
  explicit TOpExcelHyperlink(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
};

class TOpExcelChart : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelChart, TOpNestedCollectionItem)
  explicit TOpExcelChart(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
};

// A collection of one item class whose Add hands the item back typed.
template <class Item, const char* ItemName>
class TOpTypedCollection : public TOpNestedCollection {
 public:
  TOpTypedCollection(TOpOfficeComponent* Root, TPersistent* Parent)
      : TOpNestedCollection(Root, Item::StaticClass(), Parent) {}
  String GetItemName() const override { return ItemName; }
  // 0 first; out of range the list-index error.
  Item* GetItem(int Index) const { return static_cast<Item*>(Items(Index)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
};

inline constexpr char kRangeItemName[] = "Range";
inline constexpr char kHyperlinkItemName[] = "Hyperlink";
inline constexpr char kChartItemName[] = "Chart";
inline constexpr char kWorksheetItemName[] = "Worksheet";
inline constexpr char kWorkbookItemName[] = "Workbook";

class TOpExcelRanges : public TOpTypedCollection<TOpExcelRange, kRangeItemName> {
  KOVAR_CLASS(TOpExcelRanges, TOpNestedCollection)
  using TOpTypedCollection::TOpTypedCollection;
};
class TOpExcelHyperlinks : public TOpTypedCollection<TOpExcelHyperlink, kHyperlinkItemName> {
  KOVAR_CLASS(TOpExcelHyperlinks, TOpNestedCollection)
  using TOpTypedCollection::TOpTypedCollection;
};
class TOpExcelCharts : public TOpTypedCollection<TOpExcelChart, kChartItemName> {
  KOVAR_CLASS(TOpExcelCharts, TOpNestedCollection)
  using TOpTypedCollection::TOpTypedCollection;
};

class TOpExcelWorksheet : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelWorksheet, TOpNestedCollectionItem)
  explicit TOpExcelWorksheet(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  // Deletes its sheet when bound, outside an event, while its workbook item holds another one.
  ~TOpExcelWorksheet() override;

  // Connected: the server's name, which is kept.
  WideString GetName();
  // Connected: sent first and kept only when the server took it; else kept.
  void SetName(const WideString& Value);
  TOpExcelRanges* Ranges() const { return ranges_; }
  TOpExcelHyperlinks* Hyperlinks() const { return hyperlinks_; }
  TOpExcelCharts* Charts() const { return charts_; }
  void SetRanges(TOpExcelRanges* Value) { ranges_->Assign(Value); }
  void SetHyperlinks(TOpExcelHyperlinks* Value) { hyperlinks_->Assign(Value); }
  void SetCharts(TOpExcelCharts* Value) { charts_->Assign(Value); }
  // "You must be connected in order to access this property." while disconnected.
  ComPtr<Worksheet> GetWorksheetInterface() const;

  int GetSubCollectionCount() const override { return 3; }
  TOpNestedCollection* GetSubCollection(int Index) const override;
  void CreateSubCollections() override;
  void Connect() override;
  void Activate() override;

  static void Publish(TPublisher<TOpExcelWorksheet>& p);

 private:
  class TOpExcelWorkbook* WorkbookItem() const;
  WideString name_;
  TOpExcelRanges* ranges_ = nullptr;
  TOpExcelHyperlinks* hyperlinks_ = nullptr;
  TOpExcelCharts* charts_ = nullptr;
};

class TOpExcelWorksheets : public TOpTypedCollection<TOpExcelWorksheet, kWorksheetItemName> {
  KOVAR_CLASS(TOpExcelWorksheets, TOpNestedCollection)
  using TOpTypedCollection::TOpTypedCollection;
};

class TOpExcelWorkbook : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelWorkbook, TOpNestedCollectionItem)
  explicit TOpExcelWorkbook(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  // Frees its worksheet items, then closes a bound new workbook unsaved, with events off.
  ~TOpExcelWorkbook() override;

  const String& Filename() const { return filename_; }
  // Connected and not empty: the workbook bound now is closed and the file opened.
  void SetFilename(const String& Value);
  TOpExcelWorksheets* Worksheets() const { return worksheets_; }
  void SetWorksheets(TOpExcelWorksheets* Value) { worksheets_->Assign(Value); }
  bool WorksheetsStored() const { return filename_.empty(); }
  ComPtr<Workbook> GetWorkbookInterface() const;
  // Writes the workbook under FileName; Filename stays as it was.
  void SaveAs(const String& FileName);
  void Save();

  int GetSubCollectionCount() const override { return 1; }
  TOpNestedCollection* GetSubCollection(int Index) const override { return Index == 0 ? worksheets_ : nullptr; }
  void CreateSubCollections() override;
  int GetVerbCount() const override { return 1; }
  String GetVerb(int Index) const override { return Index == 0 ? "Save Workbook" : String(); }
  void ExecuteVerb(int Index) override;
  void Connect() override;
  void Activate() override;
  void AfterCreate() override;

  static void Publish(TPublisher<TOpExcelWorkbook>& p);

 private:
  void OpenWorkbook();
  // Runs `close` with the application's events off, and turns them on again.
  void WithEventsOff(const std::function<void()>& action);
  String filename_;
  TOpExcelWorksheets* worksheets_ = nullptr;
};

class TOpExcelWorkbooks : public TOpTypedCollection<TOpExcelWorkbook, kWorkbookItemName> {
  KOVAR_CLASS(TOpExcelWorkbooks, TOpNestedCollection)
  using TOpTypedCollection::TOpTypedCollection;
};
