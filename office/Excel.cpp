/*
 * Drives an Excel server through automation and keeps a local copy of each setting. While
 * connected, getters refresh the copy from the server and setters pass the value on; otherwise
 * only the copy is used. After DoConnect has filled app_, SyncServerProperties pushes or pulls the
 * settings and then connects the tree of workbooks, sheets, ranges, charts and links.
 * GetItemInterface finds or creates the server object behind an item, working from its parent's
 * object. Server events come in through HandleServerEvent, which passes them to the component's
 * event methods and drops the items of a closing workbook.
 */
#include "office/Excel.h"

#include "office/DataSetModel.h"
#include "office/InvokeByDispId.h"
#include "platform/automation/Range.h"
#include "platform/components/ClassRegistry.h"

#include "platform/gui/DeviceCaps.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// These are Excel's own window state values and are sent unchanged.
constexpr Integer kXlNormal = -4143, kXlMinimized = -4140, kXlMaximized = -4137;

// Automation's true is -1, not 1, so a bool is translated rather than cast.
WordBool Flag(bool value) { return value ? kWordTrue : kWordFalse; }

// A workbook argument asked for as the server's workbook: anything else is a bad cast.
ComPtr<Workbook> WorkbookArg(const Variant& v) {
  ComPtr<Workbook> book = ServerCast<Workbook>(v.AsUnknown());
  if (!book) throw EInvalidCast("Invalid class typecast");
  return book;
}

ComPtr<IDispatch> DispatchArg(const Variant& v) { return VarToDispatch(v); }

// The server's by-reference 16-bit boolean, or a flag of our own when it sent none.
WordBool& CancelArg(const Variant& v, WordBool& fallback) {
  // A write through the returned reference lands in the server's own variable, which is how a
  // handler cancels. The fallback has to outlive the reference.
  return v.VarType() == (varBoolean | varByRef) ? *v.BoolRef() : fallback;
}

}  // namespace

TOpExcel::TOpExcel(TComponent* AOwner) : TOpExcelBase(AOwner), workbooks_(new TOpExcelWorkbooks(this, this)) {}

TOpExcel::~TOpExcel() {
  delete workbooks_;
  // Notification tests this pointer, so it is cleared once the collection is gone.
  workbooks_ = nullptr;
}

// Takes the removed component away from each range that reads from it, so no range keeps a pointer
// to a destroyed model.
void TOpExcel::Notification(TComponent* AComponent, TOperation Operation) {
  TOpExcelBase::Notification(AComponent, Operation);
  if (Operation != opRemove || !workbooks_) return;
  // Compared by address: by now the model may be only a TComponent.
  workbooks_->ForEachItem([AComponent](TOpNestedCollectionItem* Item) {
    auto* range = dynamic_cast<TOpExcelRange*>(Item);
    if (range && range->OfficeModel() && static_cast<TComponent*>(range->OfficeModel()) == AComponent) {
      range->SetOfficeModel(nullptr);
    }
  });
}

// A point is 1/72 inch: at 96 pixels per inch, 100 pixels are 100 / 96 * 72 = 75 points. The cast
// to double keeps the division from dropping the fraction.
double TOpExcel::ScreenPixelsToPoints(Integer Pixels) { return Pixels / double(ScreenPixelsPerInch) * 72; }

Integer TOpExcel::PointsToScreenPixels(double Points) {
  // The fraction is cut off, not rounded: 10 points at 96 pixels per inch are 13.33 and give 13.
  return static_cast<Integer>(ScreenPixelsPerInch * Points / 72);
}

// --- Window and behaviour settings ---------------------------------------------------------

String TOpExcel::Caption() {
  if (Connected()) OleCheck(app_->get_Caption(&caption_));
  return caption_;
}

void TOpExcel::SetCaption(const String& Value) {
  // While connected, the stored caption is left alone and catches up at the next read through
  // Caption.
  if (Connected()) OleCheck(app_->put_Caption(Value));
  else caption_ = Value;
}

bool TOpExcel::Interactive() {
  if (Connected()) {
    WordBool v = 0;
    OleCheck(app_->get_Interactive(&v));
    // The server's answer replaces the copy, so the last value read is still there after a
    // disconnect.
    interactive_ = v != 0;
  }
  return interactive_;
}

void TOpExcel::SetInteractive(bool Value) {
  interactive_ = Value;
  if (Connected()) OleCheck(app_->put_Interactive(Flag(Value)));
}

bool TOpExcel::Visible() {
  if (Connected()) {
    WordBool v = 0;
    OleCheck(app_->get_Visible(&v));
    visible_ = v != 0;
  }
  return visible_;
}

void TOpExcel::SetVisible(bool Value) {
  visible_ = Value;
  if (!Connected()) return;
  OleCheck(app_->put_Visible(Flag(Value)));
  // Sent on hiding as well as on showing, so the server's screen updating is turned back on with
  // either.
  OleCheck(app_->put_ScreenUpdating(kWordTrue));
}

TOpXlWindowState TOpExcel::WindowState() {
  if (Connected()) {
    Integer v = 0;
    OleCheck(app_->get_WindowState(&v));
    // An answer other than minimized or maximized counts as normal.
    windowState_ = v == kXlMinimized ? xlwsMinimized : v == kXlMaximized ? xlwsMaximized : xlwsNormal;
  }
  return windowState_;
}

void TOpExcel::SetWindowState(TOpXlWindowState Value) {
  windowState_ = Value;
  if (!Connected()) return;
  switch (Value) {
    case xlwsNormal: OleCheck(app_->put_WindowState(kXlNormal)); break;
    case xlwsMinimized: OleCheck(app_->put_WindowState(kXlMinimized)); break;
    case xlwsMaximized: OleCheck(app_->put_WindowState(kXlMaximized)); break;
    default: break;  // a value outside the three is only kept
  }
}

namespace {

// One window bound: read in points and kept in pixels; sent only while the window is normal.
Integer ReadBound(Application& app, HRESULT (Application::*get)(Double*), Integer& stored) {
  // The getter comes in as a member pointer, so the four bounds share one way of reading. A failed
  // call throws before the stored value changes.
  Double points = 0;
  OleCheck((app.*get)(&points));
  stored = TOpExcel::PointsToScreenPixels(points);
  return stored;
}

}  // namespace

Integer TOpExcel::ServerLeft() { return Connected() ? ReadBound(*app_, &Application::get_Left, serverLeft_) : serverLeft_; }
Integer TOpExcel::ServerTop() { return Connected() ? ReadBound(*app_, &Application::get_Top, serverTop_) : serverTop_; }
Integer TOpExcel::ServerHeight() {
  return Connected() ? ReadBound(*app_, &Application::get_Height, serverHeight_) : serverHeight_;
}
Integer TOpExcel::ServerWidth() {
  return Connected() ? ReadBound(*app_, &Application::get_Width, serverWidth_) : serverWidth_;
}

void TOpExcel::SetServerLeft(Integer Value) {
  serverLeft_ = Value;
  // Excel does not accept a new position or size while its window is minimized or maximized. The
  // test uses the stored state, which is the one last set or last read, without asking the server.
  if (Connected() && windowState_ == xlwsNormal) OleCheck(app_->put_Left(ScreenPixelsToPoints(Value)));
}
void TOpExcel::SetServerTop(Integer Value) {
  serverTop_ = Value;
  if (Connected() && windowState_ == xlwsNormal) OleCheck(app_->put_Top(ScreenPixelsToPoints(Value)));
}
void TOpExcel::SetServerHeight(Integer Value) {
  serverHeight_ = Value;
  if (Connected() && windowState_ == xlwsNormal) OleCheck(app_->put_Height(ScreenPixelsToPoints(Value)));
}
void TOpExcel::SetServerWidth(Integer Value) {
  serverWidth_ = Value;
  if (Connected() && windowState_ == xlwsNormal) OleCheck(app_->put_Width(ScreenPixelsToPoints(Value)));
}

// This setting and the next two are kept as 16-bit booleans, so they go to the server and back
// without Flag.
WordBool TOpExcel::LargeButtons() {
  if (Connected()) OleCheck(app_->get_LargeButtons(&largeButtons_));
  return largeButtons_;
}
void TOpExcel::SetLargeButtons(WordBool Value) {
  largeButtons_ = Value;
  if (Connected()) OleCheck(app_->put_LargeButtons(Value));
}
WordBool TOpExcel::EnableAnimations() {
  if (Connected()) OleCheck(app_->get_EnableAnimations(&enableAnimations_));
  return enableAnimations_;
}
void TOpExcel::SetEnableAnimations(WordBool Value) {
  enableAnimations_ = Value;
  if (Connected()) OleCheck(app_->put_EnableAnimations(Value));
}
WordBool TOpExcel::EnableAutoComplete() {
  if (Connected()) OleCheck(app_->get_EnableAutoComplete(&enableAutoComplete_));
  return enableAutoComplete_;
}
void TOpExcel::SetEnableAutoComplete(WordBool Value) {
  enableAutoComplete_ = Value;
  if (Connected()) OleCheck(app_->put_EnableAutoComplete(Value));
}

TOpXlCancelKey TOpExcel::EnableCancelKey() {
  if (Connected()) {
    Integer v = 0;
    OleCheck(app_->get_EnableCancelKey(&v));
    // Values other than 1 and 2 are read as disabled, the reverse of the mapping in
    // SetEnableCancelKey.
    enableCancelKey_ = v == 1 ? xlckInterrupt : v == 2 ? xlckErrorHandler : xlckDisabled;
  }
  return enableCancelKey_;
}

void TOpExcel::SetEnableCancelKey(TOpXlCancelKey Value) {
  enableCancelKey_ = Value;
  if (!Connected()) return;
  switch (Value) {
    case xlckDisabled: OleCheck(app_->put_EnableCancelKey(0)); break;
    case xlckInterrupt: OleCheck(app_->put_EnableCancelKey(1)); break;
    case xlckErrorHandler: OleCheck(app_->put_EnableCancelKey(2)); break;
    default: break;  // a value outside the three is only kept
  }
}

WideString TOpExcel::UserName() {
  if (Connected()) {
    String name;
    OleCheck(app_->get_UserName(&name));
    // The server interface uses narrow strings while the property is wide, so both directions
    // convert.
    userName_ = AnsiToWide(name);
  }
  return userName_;
}

void TOpExcel::SetUserName(const WideString& Value) {
  userName_ = Value;
  if (!Connected()) return;
  // The leading colons pick the server's interface, because this class has a Workbooks member of
  // its own.
  ComPtr<::Workbooks> books;
  OleCheck(app_->get_Workbooks(&books));
  Integer count = 0;
  OleCheck(books->get_Count(&count));
  // With no workbook open the name is only stored and the server keeps its own.
  if (count > 0) OleCheck(app_->put_UserName(WideToAnsi(Value)));
}

// --- Connection ----------------------------------------------------------------------------

void TOpExcel::DoConnect() {
  // Lets go of an earlier server before a new one is requested.
  app_.Reset();
  ComPtr<IDispatch> instance;
  const HRESULT hr = CreateServerInstance(Application::kCLSID, Application::kIID, instance);
  if (Failed(hr)) throw EOleSysError(hr);
  app_ = ServerCast<Application>(instance.Get());
  // The instance was created but does not offer the application interface; without this test the
  // calls below would go through a null pointer.
  if (!app_) throw EOleSysError(E_NOINTERFACE);
  // A new workbook then starts with a single sheet, which the first worksheet item takes;
  // GetItemInterface adds sheets for the items after it.
  OleCheck(app_->put_SheetsInNewWorkbook(1));
  // Keeps Excel from stopping for a prompt, for instance about unsaved changes when DoDisconnect
  // quits it.
  OleCheck(app_->put_DisplayAlerts(kWordFalse));
  // The sink is in place before events are switched on.
  ConnectEvents(app_.Get(), Application::kEventsIID);
  OleCheck(app_->put_EnableEvents(kWordTrue));
}

void TOpExcel::SyncServerProperties() {
  if (PropDirection() == pdToServer) {
    // The window state goes first because the bounds below are sent only in the normal state.
    SetWindowState(windowState_);
    SetInteractive(interactive_);
    SetVisible(visible_);
    SetServerLeft(serverLeft_);
    SetServerTop(serverTop_);
    SetServerWidth(serverWidth_);
    SetServerHeight(serverHeight_);
    SetCaption(caption_);
    SetEnableAnimations(enableAnimations_);
    SetEnableAutoComplete(enableAutoComplete_);
    SetEnableCancelKey(enableCancelKey_);
    SetLargeButtons(largeButtons_);
    SetUserName(userName_);
  } else {
    // In this branch the getters are called for their side effect of refreshing the stored copies;
    // their results are dropped.
    WindowState();
    Interactive();
    // Pushed even when the other settings are pulled: a server started through automation is
    // hidden, and reading it would overwrite the wanted value.
    SetVisible(visible_);
    ServerLeft();
    ServerTop();
    ServerWidth();
    ServerHeight();
    Caption();
    EnableAnimations();
    EnableAutoComplete();
    EnableCancelKey();
    LargeButtons();
    UserName();
  }
  BindAll();
}

void TOpExcel::BindAll() {
  // An item's object is found through its parent's, so a parent must be connected before its
  // children.
  workbooks_->ForEachItem([](TOpNestedCollectionItem* item) { item->Connect(); });
}

void TOpExcel::DoDisconnect() {
  // The local reference keeps the server alive to the end of the method while app_ is already
  // empty.
  const ComPtr<Application> app = std::move(app_);
  // Events go before Quit, so workbooks closing during shutdown no longer reach HandleServerEvent
  // and their items are not deleted.
  FreeEventAdapter();
  // Items give up their server objects but stay in the tree, ready for BindAll at the next
  // connection.
  workbooks_->ForEachItem([](TOpNestedCollectionItem* item) { item->SetServerInterface(nullptr); });
  // The reference goes whatever Quit answers, so nothing stays connected.
  if (app) OleCheck(app->Quit());
}

// Needs a connected server, as app_ is used without a test.
String TOpExcel::GetOfficeVersionText() {
  String version;
  OleCheck(app_->get_Version(&version));
  return version;
}

// Asks the connected server if there is one; otherwise it starts a server for the length of this
// call.
void TOpExcel::GetServerInfo(TStrings* Lines) {
  ComPtr<Application> app = app_;
  const bool own = !app;
  if (own) {
    ComPtr<IDispatch> instance;
    const HRESULT hr = CreateServerInstance(Application::kCLSID, Application::kIID, instance);
    if (Failed(hr)) throw EOleSysError(hr);
    app = ServerCast<Application>(instance.Get());
    if (!app) throw EOleSysError(E_NOINTERFACE);
  }
  // A server made for this call is told to quit, so none is left running unseen.
  struct QuitOwn {
    // Declared after the outer app, this guard is destroyed first, so Quit still has a live
    // reference. It also runs when one of the reads below throws.
    ComPtr<Application>& app;
    bool own;
    ~QuitOwn() {
      if (own && app) app->Quit();
    }
  } quitOwn{app, own};
  if (!Lines) return;
  String userName, organization, system, version;
  Integer build = 0;
  Int64 total = 0, free = 0, used = 0;
  WordBool coprocessor = 0;
  OleCheck(app->get_UserName(&userName));
  OleCheck(app->get_OrganizationName(&organization));
  OleCheck(app->get_OperatingSystem(&system));
  OleCheck(app->get_Version(&version));
  OleCheck(app->get_Build(&build));
  OleCheck(app->get_MemoryTotal(&total));
  OleCheck(app->get_MemoryFree(&free));
  OleCheck(app->get_MemoryUsed(&used));
  OleCheck(app->get_MathCoprocessorAvailable(&coprocessor));
  // Cleared only after the reads have succeeded, so a failure leaves the caller's list as it was.
  Lines->Clear();
  // Name=value lines let a caller look an entry up by its name in the string list.
  Lines->Add("User Name=" + userName);
  Lines->Add("Organization Name=" + organization);
  Lines->Add("Operating System=" + system);
  Lines->Add("Version=" + version);
  Lines->Add("Build=" + IntToStr(build));
  Lines->Add("Memory Total=" + IntToStr(total));
  Lines->Add("Memory Free=" + IntToStr(free));
  Lines->Add("Memory Used=" + IntToStr(used));
  Lines->Add(String("Math CoProcessorAvailable=") + (coprocessor ? "Yes" : "No"));
}

void TOpExcel::GetFileFilters(String& Filter, String& DefaultExt) {
  // Pairs of description and pattern separated by bars; here there are three pairs.
  Filter = "Excel Workbooks *.xls|*.xls|Excel Templates *.xlt|*.xlt|All Files *.*|*.*";
  DefaultExt = "*.xls";
}

// Chooses by the item's class and leaves Intf empty when there is no connection, no parent object
// or nothing for this item to take. Item indexes start at 0 and the server's collections at 1,
// hence the + 1 in the lookups.
void TOpExcel::GetItemInterface(TOpNestedCollectionItem* Item, ComPtr<IDispatch>& Intf) {
  Intf.Reset();
  if (!Connected()) return;
  if (auto* book = dynamic_cast<TOpExcelWorkbook*>(Item)) {
    // An item that names a file gets no new workbook here; Intf stays empty.
    if (!book->Filename().empty()) return;
    ComPtr<::Workbooks> books;
    OleCheck(app_->get_Workbooks(&books));
    ComPtr<Workbook> added;
    OleCheck(books->Add(EmptyParam(), &added));
    Intf = ComPtr<IDispatch>(added.Get());
  } else if (dynamic_cast<TOpExcelWorksheet*>(Item)) {
    const ComPtr<Workbook> book = ServerCast<Workbook>(Item->GetParentItem()->GetServerInterface().Get());
    if (!book) return;
    ComPtr<Worksheets> sheets;
    OleCheck(book->get_Worksheets(&sheets));
    Integer count = 0;
    OleCheck(sheets->get_Count(&count));
    ComPtr<Worksheet> sheet;
    // With two sheets in the book, the item at index 1 takes sheet 2, and the item at index 2 has
    // a new sheet added for it.
    if (Item->Index() < count) {
      OleCheck(sheets->get_Item(Variant(Item->Index() + 1), &sheet));
    } else {
      ComPtr<Worksheets> all;
      // Sheets also counts chart sheets, which Worksheets leaves out, so the new sheet lands after
      // the very last tab.
      OleCheck(book->get_Sheets(&all));
      Integer last = 0;
      OleCheck(all->get_Count(&last));
      ComPtr<Worksheet> after;
      OleCheck(all->get_Item(Variant(last), &after));
      // The arguments are before, after, count and type: one sheet of the default type behind the
      // last one.
      OleCheck(sheets->Add(EmptyParam(), Variant::FromDispatch(after.Get()), Variant(1), EmptyParam(), &sheet));
    }
    Intf = ComPtr<IDispatch>(sheet.Get());
  } else if (dynamic_cast<TOpExcelHyperlink*>(Item)) {
    // Only an opened file's links exist before the item: a new workbook's are made by the item.
    const TOpNestedCollectionItem* sheetItem = Item->GetParentItem();
    const auto* book = dynamic_cast<const TOpExcelWorkbook*>(sheetItem->GetParentItem());
    const ComPtr<Worksheet> sheet = ServerCast<Worksheet>(sheetItem->GetServerInterface().Get());
    if (!sheet || !book || book->Filename().empty()) return;
    ComPtr<IDispatch> links;
    OleCheck(sheet->get_Hyperlinks(&links));
    const Integer count = InvokeByDispId(links.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
    // An item beyond the sheet's existing links gets no object here.
    if (Item->Index() >= count) return;
    Intf = VarToDispatch(
        InvokeByDispId(links.Get(), kDispDefault, DISPATCH_PROPERTYGET, varDispatch, {Variant(Item->Index() + 1)}));
  } else if (dynamic_cast<TOpExcelChart*>(Item)) {
    const ComPtr<Worksheet> sheet = ServerCast<Worksheet>(Item->GetParentItem()->GetServerInterface().Get());
    if (!sheet) return;
    ComPtr<IDispatch> all;
    // Without an index the call returns the whole collection; further down, the same call with an
    // index returns one chart object.
    OleCheck(sheet->get_ChartObjects(EmptyParam(), &all));
    const ComPtr<ChartObjects> objects = ServerCast<ChartObjects>(all.Get());
    if (!objects) throw EOleSysError(E_NOINTERFACE);
    const Integer count = InvokeByDispId(objects.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
    ComPtr<IDispatch> object;
    if (Item->Index() < count) {
      ComPtr<IDispatch> found;
      OleCheck(sheet->get_ChartObjects(Variant(Item->Index() + 1), &found));
      // Going through ChartObject proves the kind of object; a failed cast gives null and throws
      // below.
      object = ComPtr<IDispatch>(ServerCast<ChartObject>(found.Get()).Get());
      if (!object) throw EOleSysError(E_NOINTERFACE);
    } else {
      // A new embedded chart at the sheet's top-left corner; the item's settings place it.
      object = VarToDispatch(InvokeByDispId(all.Get(), kDispAdd, DISPATCH_METHOD, varDispatch,
                                            {Variant(0.0), Variant(0.0), Variant(300.0), Variant(300.0)}));
    }
    // The item is bound to the chart itself, not to the frame that holds it on the sheet.
    Intf = VarToDispatch(InvokeByDispId(object.Get(), kDispChart, DISPATCH_PROPERTYGET, varDispatch));
  } else if (dynamic_cast<TOpExcelRange*>(Item)) {
    const ComPtr<Worksheet> sheet = ServerCast<Worksheet>(Item->GetParentItem()->GetServerInterface().Get());
    if (!sheet) return;
    ComPtr<IDispatch> cells;
    OleCheck(sheet->get_Cells(&cells));
    // Row 1, column 1: the item starts out on cell A1, and its own address plays no part here.
    Intf = VarToDispatch(
        InvokeByDispId(cells.Get(), kDispItem, DISPATCH_PROPERTYGET, varDispatch, {Variant(1), Variant(1)}));
  }
}

// Compares names without regard to case. When several ranges share a name, the first one collected
// wins.
TOpExcelRange* TOpExcel::GetRangeByName(const String& Name) {
  const String wanted = UpperCase(Name);
  std::vector<TOpNestedCollectionItem*> found;
  workbooks_->CollectItems(&found, [&wanted](TOpNestedCollectionItem* Item) {
    const auto* range = dynamic_cast<TOpExcelRange*>(Item);
    return range && UpperCase(range->Name()) == wanted;
  });
  if (found.empty()) throw ERangeException("Range Item Not Found.");
  // The filter let only ranges through, so the static cast holds.
  return static_cast<TOpExcelRange*>(found.front());
}

// --- Events --------------------------------------------------------------------------------

void TOpExcel::HandleServerEvent(const IID& EventIID, DISPID DispId, TOpEventParams& Params) {
  // Ids have a meaning only within their interface, so calls from another one are ignored.
  if (!(EventIID == Application::kEventsIID)) return;
  TEventScope scope(*this);
  const auto arg = [&](size_t i) -> const Variant& {
    static const Variant kNone;
    // An argument the server left out reads as an empty Variant instead of running past the
    // vector. The static gives the returned reference something lasting to refer to.
    return i < Params.size() ? Params[i] : kNone;
  };
  // Takes a handler's answer when the server sent no flag to write to. The closing case still
  // reads it afterwards.
  WordBool ownCancel = kWordFalse;
  // The labels are the ids the server sends with its calls. The gaps at 1555 and 1566 fall to the
  // default and do nothing.
  switch (DispId) {
    case 1554: DoWindowResize(WorkbookArg(arg(0)), DispatchArg(arg(1))); break;
    case 1556: DoWindowActivate(WorkbookArg(arg(0)), DispatchArg(arg(1))); break;
    case 1557: DoWindowDeactivate(WorkbookArg(arg(0)), DispatchArg(arg(1))); break;
    case 1558: DoSheetSelectionChange(DispatchArg(arg(0)), DispatchArg(arg(1))); break;
    case 1559: DoBeforeSheetDoubleClick(DispatchArg(arg(0)), DispatchArg(arg(1)), CancelArg(arg(2), ownCancel)); break;
    case 1560: DoBeforeSheetRightClick(DispatchArg(arg(0)), DispatchArg(arg(1)), CancelArg(arg(2), ownCancel)); break;
    case 1561: DoSheetActivate(DispatchArg(arg(0))); break;
    case 1562: DoSheetDeactivate(DispatchArg(arg(0))); break;
    case 1563: DoSheetCalculate(DispatchArg(arg(0))); break;
    case 1564: DoSheetChange(DispatchArg(arg(0)), DispatchArg(arg(1))); break;
    case 1565: DoNewWorkbook(WorkbookArg(arg(0))); break;
    case 1567: DoWorkbookOpen(WorkbookArg(arg(0))); break;
    case 1568: DoWorkbookActivate(WorkbookArg(arg(0))); break;
    case 1569: DoWorkbookDeactivate(WorkbookArg(arg(0))); break;
    case 1570: {
      // Holding the workbook in a local keeps it alive through the handler and the clean-up after
      // it.
      const ComPtr<Workbook> book = WorkbookArg(arg(0));
      WordBool& cancel = CancelArg(arg(1), ownCancel);
      DoBeforeWorkbookClose(book, cancel);
      // The variable is a reference, so this sees what the handler wrote. A cancelled close keeps
      // the items.
      if (!cancel) ApplyClosingRule(book);
      break;
    }
    case 1571:
      // Only the low 16 bits are kept: a true of -1 becomes 0xFFFF, which is again all ones in a
      // 16-bit boolean.
      DoBeforeWorkbookSave(WorkbookArg(arg(0)), static_cast<WordBool>(arg(1).AsInteger() & 0xFFFF),
                           CancelArg(arg(2), ownCancel));
      break;
    case 1572: DoBeforeWorkbookPrint(WorkbookArg(arg(0)), CancelArg(arg(1), ownCancel)); break;
    case 1573: DoWorkbookNewSheet(WorkbookArg(arg(0)), DispatchArg(arg(1))); break;
    case 1574: DoWorkbookAddinInstall(WorkbookArg(arg(0))); break;
    case 1575: DoWorkbookAddinUninstall(WorkbookArg(arg(0))); break;
    default: break;
  }
}

// Deletes the items that stand for a workbook the server is closing, so none is left bound to a
// closed book.
void TOpExcel::ApplyClosingRule(const ComPtr<Workbook>& Wb) {
  std::vector<TOpNestedCollectionItem*> closing;
  // Both sides are compared as IDispatch pointers; addresses of different interfaces of one object
  // could differ.
  const auto* target = static_cast<IDispatch*>(Wb.Get());
  workbooks_->CollectItems(&closing, [&](TOpNestedCollectionItem* item) {
    return dynamic_cast<TOpExcelWorkbook*>(item) && item->GetServerInterface().Get() == target;
  });
  // Deleted after the walk, because removing items while the collection is being walked would
  // change it underneath.
  for (TOpNestedCollectionItem* item : closing) delete item;
  // The designer is told only when an item has really gone.
  if (!closing.empty()) NotifyFormDesigner();
}

// Settings are published through the same getters and setters that code uses, so reading one while
// connected asks the server, and a failed call throws from there too.
void TOpExcel::Publish(TPublisher<TOpExcel>& p) {
  p.Property("Caption", &TOpExcel::Caption, &TOpExcel::SetCaption);
  p.Property("Connected", &TOpExcel::Connected, &TOpExcel::SetConnected).Default(false);
  p.Property("Interactive", &TOpExcel::Interactive, &TOpExcel::SetInteractive).Default(true);
  p.Property("MachineName", &TOpExcel::MachineName, &TOpExcel::SetMachineName);
  p.Property("PropDirection", &TOpExcel::PropDirection, &TOpExcel::SetPropDirection).Default(pdToServer);
  p.Property("Visible", &TOpExcel::Visible, &TOpExcel::SetVisible);
  p.Property("WindowState", &TOpExcel::WindowState, &TOpExcel::SetWindowState);
  p.Property("ServerLeft", &TOpExcel::ServerLeft, &TOpExcel::SetServerLeft);
  p.Property("ServerTop", &TOpExcel::ServerTop, &TOpExcel::SetServerTop);
  p.Property("ServerHeight", &TOpExcel::ServerHeight, &TOpExcel::SetServerHeight);
  p.Property("ServerWidth", &TOpExcel::ServerWidth, &TOpExcel::SetServerWidth);
  p.Property("LargeButtons", &TOpExcel::LargeButtons, &TOpExcel::SetLargeButtons);
  p.Property("EnableAnimations", &TOpExcel::EnableAnimations, &TOpExcel::SetEnableAnimations);
  p.Property("UserName", &TOpExcel::UserName, &TOpExcel::SetUserName);
  p.Property("EnableAutoComplete", &TOpExcel::EnableAutoComplete, &TOpExcel::SetEnableAutoComplete);
  p.Property("EnableCancelKey", &TOpExcel::EnableCancelKey, &TOpExcel::SetEnableCancelKey);
  p.Property("Workbooks", &TOpExcel::Workbooks, &TOpExcel::SetWorkbooks);
  p.Property("OnOpConnect", &TOpExcel::OnOpConnect);
  p.Property("OnOpDisconnect", &TOpExcel::OnOpDisconnect);
  p.Property("OnGetInstance", &TOpExcel::OnGetInstance);
  p.Property("OnNewWorkbook", &TOpExcel::OnNewWorkbook);
  p.Property("OnSheetActivate", &TOpExcel::OnSheetActivate);
  p.Property("BeforeSheetDoubleClick", &TOpExcel::BeforeSheetDoubleClick);
  p.Property("BeforeSheetRightClick", &TOpExcel::BeforeSheetRightClick);
  p.Property("OnSheetCalculate", &TOpExcel::OnSheetCalculate);
  p.Property("OnSheetChange", &TOpExcel::OnSheetChange);
  p.Property("OnSheetDeactivate", &TOpExcel::OnSheetDeactivate);
  p.Property("OnSheetSelectionChange", &TOpExcel::OnSheetSelectionChange);
  p.Property("OnWindowActivate", &TOpExcel::OnWindowActivate);
  p.Property("OnWindowDeactivate", &TOpExcel::OnWindowDeactivate);
  p.Property("OnWindowResize", &TOpExcel::OnWindowResize);
  p.Property("OnWorkbookActivate", &TOpExcel::OnWorkbookActivate);
  p.Property("OnWorkbookAddinInstall", &TOpExcel::OnWorkbookAddinInstall);
  p.Property("OnWorkbookAddinUninstall", &TOpExcel::OnWorkbookAddinUninstall);
  p.Property("BeforeWorkbookClose", &TOpExcel::BeforeWorkbookClose);
  p.Property("BeforeWorkbookPrint", &TOpExcel::BeforeWorkbookPrint);
  p.Property("BeforeWorkbookSave", &TOpExcel::BeforeWorkbookSave);
  p.Property("OnWorkbookDeactivate", &TOpExcel::OnWorkbookDeactivate);
  p.Property("OnWorkbookNewSheet", &TOpExcel::OnWorkbookNewSheet);
  p.Property("OnWorkbookOpen", &TOpExcel::OnWorkbookOpen);
}

void RegisterOfficeClasses() {
  // A further component class that has to be found through the registry must be added to this
  // list.
  RegisterClasses({TOpExcel::StaticClass(), TOpDataSetModel::StaticClass()});
}
