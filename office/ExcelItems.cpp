/*
 * Ties worksheet and workbook items to their counterparts on the spreadsheet server and carries
 * settings between the two. A workbook item either starts new with one worksheet item, or opens
 * its file and rebuilds the tree of worksheets, hyperlinks and charts from what the file holds. An
 * empty Filename is what marks a workbook as new, and that decides whether kept settings are sent
 * to the server or read from it. Destructors undo the server side too, so the order in which items
 * and interfaces are released matters.
 */
#include "office/ExcelItems.h"

#include "office/Excel.h"
#include "office/InvokeByDispId.h"
#include "platform/runtime/CodePages.h"

namespace {

// Null when the owner is some other component; the destructors test for that before they touch the
// server.
TOpExcel* ExcelOf(const TOpNestedCollectionItem* item) { return dynamic_cast<TOpExcel*>(item->GetOwnerComponent()); }

// The number of objects a sheet's collection holds (Hyperlinks, ChartObjects), read by id.
Integer CountOf(const ComPtr<IDispatch>& collection) {
  return InvokeByDispId(collection.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
}

}  // namespace

TOpExcelWorksheet* WorksheetItemOf(const TOpNestedCollectionItem* Item) {
  return dynamic_cast<TOpExcelWorksheet*>(Item->GetParentItem());
}

// Climbs two parents, item to worksheet to workbook. A missing step gives false, and so does a
// workbook whose Filename is empty.
bool InOpenedWorkbook(const TOpNestedCollectionItem* Item) {
  const TOpExcelWorksheet* sheet = WorksheetItemOf(Item);
  const auto* book = sheet ? dynamic_cast<const TOpExcelWorkbook*>(sheet->GetParentItem()) : nullptr;
  return book && !book->Filename().empty();
}

// --- Worksheets ----------------------------------------------------------------------------

TOpExcelWorksheet::~TOpExcelWorksheet() {
  TOpExcel* excel = ExcelOf(this);
  // The server refuses to delete a workbook's last sheet, so a lone worksheet item leaves its
  // sheet to go with the workbook.
  if (GetServerInterface() && excel && !excel->HandlingEvent() && GetParentCollection() &&
      GetParentCollection()->Count() > 1) {
    try {
      OleCheck(GetWorksheetInterface()->Delete());
    } catch (...) {
      // A destructor cannot report; the sheet stays in the workbook.
    }
    SetServerInterface(nullptr);
  }
  delete ranges_;
  delete hyperlinks_;
  delete charts_;
}

// The worksheet owns these three collections and frees them in its destructor.
void TOpExcelWorksheet::CreateSubCollections() {
  ranges_ = new TOpExcelRanges(GetOwnerComponent(), this);
  hyperlinks_ = new TOpExcelHyperlinks(GetOwnerComponent(), this);
  charts_ = new TOpExcelCharts(GetOwnerComponent(), this);
}

// The indexes must stay in step with GetSubCollectionCount, which promises 0 to 2.
TOpNestedCollection* TOpExcelWorksheet::GetSubCollection(int Index) const {
  switch (Index) {
    case 0: return ranges_;
    case 1: return hyperlinks_;
    case 2: return charts_;
    default: return nullptr;
  }
}

TOpExcelWorkbook* TOpExcelWorksheet::WorkbookItem() const { return dynamic_cast<TOpExcelWorkbook*>(GetParentItem()); }

ComPtr<Worksheet> TOpExcelWorksheet::GetWorksheetInterface() const {
  CheckConnected(true, true);
  return ServerCast<Worksheet>(GetServerInterface().Get());
}

void TOpExcelWorksheet::Connect() {
  TOpNestedCollectionItem::Connect();
  const TOpExcelWorkbook* book = WorkbookItem();
  // In a new workbook a kept name is sent to the sheet. With a file, or with no name kept, the
  // sheet's own name is taken: "Sales" renames a new sheet but gives way to the name found in an
  // opened file.
  if (book && book->Filename().empty() && !name_.empty()) SetName(name_);
  else name_ = GetName();
}

WideString TOpExcelWorksheet::GetName() {
  if (CheckConnected(false, true)) {
    const ComPtr<Worksheet> sheet = GetWorksheetInterface();
    if (!sheet) throw EOleSysError(E_POINTER);
    String name;
    OleCheck(sheet->get_Name(&name));
    name_ = AnsiToWide(name);
  }
  return name_;
}

void TOpExcelWorksheet::SetName(const WideString& Value) {
  if (CheckConnected(false, true)) {
    const ComPtr<Worksheet> sheet = GetWorksheetInterface();
    if (!sheet) throw EOleSysError(E_POINTER);
    OleCheck(sheet->put_Name(WideToAnsi(Value)));
  }
  name_ = Value;
}

void TOpExcelWorksheet::Activate() {
  if (!CheckConnected(false, false)) return;
  const ComPtr<Worksheet> sheet = GetWorksheetInterface();
  if (!sheet) throw EOleSysError(E_POINTER);
  OleCheck(sheet->Activate());
}

void TOpExcelWorksheet::Publish(TPublisher<TOpExcelWorksheet>& p) {
  p.Property("Name", &TOpExcelWorksheet::GetName, &TOpExcelWorksheet::SetName);
  p.Property("Ranges", &TOpExcelWorksheet::Ranges, &TOpExcelWorksheet::SetRanges);
  p.Property("Hyperlinks", &TOpExcelWorksheet::Hyperlinks, &TOpExcelWorksheet::SetHyperlinks);
  p.Property("Charts", &TOpExcelWorksheet::Charts, &TOpExcelWorksheet::SetCharts);
}

// --- Workbooks -----------------------------------------------------------------------------

TOpExcelWorkbook::~TOpExcelWorkbook() {
  // The worksheet items go first, while their workbook is still open. The null keeps
  // GetSubCollection from handing out the freed collection during the rest of the destructor.
  delete worksheets_;
  worksheets_ = nullptr;
  TOpExcel* excel = ExcelOf(this);
  if (excel && excel->Connected() && !excel->HandlingEvent() && GetServerInterface()) {
    try {
      const ComPtr<::Workbook> book = GetWorkbookInterface();
      // False closes without saving, so no question about changes can hold up the destructor.
      WithEventsOff([&] { OleCheck(book->Close(Variant(false))); });
    } catch (...) {
      // A destructor cannot report; the workbook stays open until the server quits.
    }
    SetServerInterface(nullptr);
  }
}

void TOpExcelWorkbook::CreateSubCollections() { worksheets_ = new TOpExcelWorksheets(GetOwnerComponent(), this); }

void TOpExcelWorkbook::AfterCreate() {
  // A workbook with a Filename gets its items from OpenWorkbook instead, one for each sheet in the
  // file.
  if (filename_.empty()) worksheets_->Add();
}

ComPtr<Workbook> TOpExcelWorkbook::GetWorkbookInterface() const {
  CheckConnected(true, true);
  return ServerCast<::Workbook>(GetServerInterface().Get());
}

void TOpExcelWorkbook::Connect() {
  TOpNestedCollectionItem::Connect();
  // Takes the same path as a later change of name: the workbook bound by now is closed and the
  // file takes its place.
  if (!filename_.empty()) SetFilename(filename_);
}

void TOpExcelWorkbook::SetFilename(const String& Value) {
  filename_ = Value;
  if (!CheckConnected(false, true) || filename_.empty()) return;
  // The items are bound to sheets of the workbook about to close, so they go before it does.
  worksheets_->Clear();
  if (const ComPtr<::Workbook> bound = ServerCast<::Workbook>(GetServerInterface().Get())) {
    WithEventsOff([&] { OleCheck(bound->Close()); });
  }
  OpenWorkbook();
}

void TOpExcelWorkbook::OpenWorkbook() {
  TOpExcel* excel = ExcelOf(this);
  ComPtr<::Workbooks> books;
  OleCheck(excel->App()->get_Workbooks(&books));
  ComPtr<::Workbook> book;
  try {
    OleCheck(books->Open(filename_, &book));
  } catch (...) {
    // The old workbook is closed by now: nothing may act on it through this item any more.
    SetServerInterface(nullptr);
    throw;
  }
  // Bound before the loop, because the items added there are used at once as connected children of
  // this workbook.
  SetServerInterface(ComPtr<IDispatch>(book.Get()));
  ComPtr<::Worksheets> sheets;
  OleCheck(book->get_Worksheets(&sheets));
  Integer count = 0;
  OleCheck(sheets->get_Count(&count));
  // One item per object found: three sheets, the first with two links and one chart, give three
  // worksheet items, the first holding two hyperlink items and one chart item.
  for (Integer i = 0; i < count; ++i) {
    TOpExcelWorksheet* item = worksheets_->Add();
    const ComPtr<Worksheet> sheet = item->GetWorksheetInterface();
    if (!sheet) throw EOleSysError(E_POINTER);
    ComPtr<IDispatch> links;
    OleCheck(sheet->get_Hyperlinks(&links));
    for (Integer n = CountOf(links); n > 0; --n) item->Hyperlinks()->Add();
    ComPtr<IDispatch> charts;
    // Without an index the call gives the whole collection of chart objects, not a single one.
    OleCheck(sheet->get_ChartObjects(EmptyParam(), &charts));
    for (Integer n = CountOf(charts); n > 0; --n) item->Charts()->Add();
  }
}

// Leaves events on afterwards, whatever their state before. If turning them off fails, the action
// does not run.
void TOpExcelWorkbook::WithEventsOff(const std::function<void()>& action) {
  const ComPtr<Application> app = ExcelOf(this)->App();
  OleCheck(app->put_EnableEvents(kWordFalse));
  try {
    action();
  } catch (...) {
    // The result goes unchecked here so that the action's own exception is the one that reaches
    // the caller.
    app->put_EnableEvents(kWordTrue);
    throw;
  }
  OleCheck(app->put_EnableEvents(kWordTrue));
}

void TOpExcelWorkbook::SaveAs(const String& FileName) {
  const ComPtr<::Workbook> book = GetWorkbookInterface();
  if (!book) throw EOleSysError(E_POINTER);
  OleCheck(book->SaveAs(Variant(AnsiToWide(FileName)), Variant(1)));
}

void TOpExcelWorkbook::Save() {
  const ComPtr<::Workbook> book = GetWorkbookInterface();
  if (!book) throw EOleSysError(E_POINTER);
  OleCheck(book->Save());
}

void TOpExcelWorkbook::ExecuteVerb(int Index) {
  if (Index == 0) Save();
}

void TOpExcelWorkbook::Activate() {
  if (!CheckConnected(false, false)) return;
  const ComPtr<::Workbook> book = GetWorkbookInterface();
  if (!book) throw EOleSysError(E_POINTER);
  OleCheck(book->Activate());
}

void TOpExcelWorkbook::Publish(TPublisher<TOpExcelWorkbook>& p) {
  p.Property("Filename", &TOpExcelWorkbook::Filename, &TOpExcelWorkbook::SetFilename);
  // The worksheets of an opened file are not stored, since opening the file builds them again.
  p.Property("Worksheets", &TOpExcelWorkbook::Worksheets, &TOpExcelWorkbook::SetWorksheets)
      .Stored(&TOpExcelWorkbook::WorksheetsStored);
}
