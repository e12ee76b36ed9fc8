// The spreadsheet component's object model below it: workbooks (a new workbook, or a file
// opened by name) holding worksheets, and worksheets holding ranges, hyperlinks and charts.
#pragma once

#include "office/ExcelRange.h"
#include "office/NestedCollection.h"
#include "platform/automation/Charts.h"
#include "platform/automation/Hyperlinks.h"
#include "platform/automation/Workbook.h"

class TOpExcel;

KOVAR_ENUM_TYPE(TOpXlChartType, xlctArea, xlctBar, xlctLine, xlctPie, xlctRadar, xlctXYScatter, xlct3DArea,
                xlct3DBar, xlct3DLine, xlct3DPie, xlct3DColumn, xlctDoughnut, xlctUnknown)

// A hyperlink on a worksheet. In a new workbook it exists on the server while Visible is set,
// made from AnchorCell, Address and SubAddress; in an opened file it binds to the link at its
// position and reads them.
class TOpExcelHyperlink : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelHyperlink, TOpNestedCollectionItem)
  explicit TOpExcelHyperlink(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  // Deletes its link when bound, outside an event; the server's refusal is ignored.
  ~TOpExcelHyperlink() override;

  void Connect() override;
  int GetVerbCount() const override { return 1; }
  String GetVerb(int Index) const override { return Index == 0 ? "Follow" : String(); }
  void ExecuteVerb(int Index) override;

  // "You must be connected in order to access this property." while disconnected.
  ComPtr<Hyperlink> GetHyperlinkInterface() const;
  // Connected and bound: read from the link and kept; else the kept value.
  String Address();
  String SubAddress();
  // The anchor's relative address ("C4"), or the shape's name for a link on a shape.
  String AnchorCell();
  bool NewWindow() const { return newWindow_; }
  bool Visible() const { return visible_; }
  // Connected and bound: put on the link; kept in every case.
  void SetAddress(const String& Value);
  void SetSubAddress(const String& Value);
  // Kept; a visible item makes its link again.
  void SetAnchorCell(const String& Value);
  void SetNewWindow(bool Value);
  // True makes the link, False deletes it.
  void SetVisible(bool Value);
  // Opens the target through the server, then gives its active window the focus again.
  void FollowHyperlink();

  static void Publish(TPublisher<TOpExcelHyperlink>& p);

 private:
  // Deletes the bound link and adds one from the settings. A refusal outside the connecting
  // phase shows "Error creating Hyperlink, Check Cell and Address."; the item stays unbound.
  void CreateHyperlink();
  void DeleteLink();
  String address_;
  String subAddress_;
  String anchorCell_;
  bool newWindow_ = false;
  bool visible_ = false;
};

// A chart embedded in a worksheet, bound to the server's chart; its place is kept in screen
// pixels and sent to the chart object in points.
class TOpExcelChart : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelChart, TOpNestedCollectionItem)
  explicit TOpExcelChart(TCollection* Collection) : TOpNestedCollectionItem(Collection) {}
  // Deletes its chart object when bound, outside an event; the server's refusal is ignored.
  ~TOpExcelChart() override;

  void Connect() override;
  void Activate() override;
  int GetVerbCount() const override { return 1; }
  String GetVerb(int Index) const override { return Index == 0 ? "Set Range from Selection" : String(); }
  void ExecuteVerb(int Index) override;

  // "You must be connected in order to access this property." while disconnected.
  ComPtr<Chart> GetChartInterface() const;
  // "You must be connected in order to call this method." while disconnected.
  ComPtr<IDispatch> GetChartObjectInterface() const;
  // Connected: read from the chart object and kept; else the kept value.
  Integer Top();
  Integer Left();
  Integer Width();
  Integer Height();
  // Connected: sent to the chart object and kept only when the server took it; else kept.
  void SetTop(Integer Value);
  void SetLeft(Integer Value);
  void SetWidth(Integer Value);
  void SetHeight(Integer Value);
  // Connected: the server's type by the table (xlctUnknown for any other), kept.
  TOpXlChartType ChartType();
  // Connected: sent first and kept only when the server took it; else kept.
  void SetChartType(TOpXlChartType Value);
  const String& DataRange() const { return dataRange_; }
  // Connected, the block becomes the chart's source through the chart wizard, and is kept
  // only when the server took it; else kept.
  void SetDataRange(const String& Value);
  // The block selected on the item's worksheet becomes DataRange; ERangeException "A Range
  // must be selected in the current Worksheet." when nothing is selected.
  void SetRangeFromSelection();

  static void Publish(TPublisher<TOpExcelChart>& p);

 private:
  Integer ReadPlace(DISPID Member, Integer& Stored);
  void SendPlace(DISPID Member, Integer Value, Integer& Stored);
  Integer left_ = 0;
  Integer top_ = 0;
  Integer width_ = 0;
  Integer height_ = 0;
  String dataRange_;
  TOpXlChartType chartType_ = xlctArea;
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

// The worksheet item an item of a worksheet belongs to (none for another item).
TOpExcelWorksheet* WorksheetItemOf(const TOpNestedCollectionItem* Item);
// Whether an item of a worksheet lies in a workbook opened from a file.
bool InOpenedWorkbook(const TOpNestedCollectionItem* Item);

class TOpExcelWorkbooks : public TOpTypedCollection<TOpExcelWorkbook, kWorkbookItemName> {
  KOVAR_CLASS(TOpExcelWorkbooks, TOpNestedCollection)
  using TOpTypedCollection::TOpTypedCollection;
};
