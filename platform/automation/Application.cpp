/*
 * Serves the spreadsheet application and its workbook collection as automation objects whose
 * members are looked up in static tables. The application owns the workbook models, while clients
 * hold view objects made or reused on demand, so a model is freed only after its views are
 * disconnected. Opening, adding, switching and event-raising closes follow one pattern: the old
 * book's deactivate events, the change of active book, then the new book's activate events. Sinks
 * run inside these calls and may close workbooks themselves, which is why some paths hold a view
 * and test its connection before going on. Property writes are checked before they reach the
 * settings map, which also gates event firing.
 */
#include "platform/automation/Application.h"

#include <unistd.h>

#include <sys/utsname.h>

#include "platform/automation/Range.h"
#include "platform/automation/ServerTrace.h"
#include "platform/automation/Workbook.h"
#include "platform/automation/WorkbookReader.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

const IID Application::kIID = StringToGUID("{000208D5-0000-0000-C000-000000000046}");
const CLSID Application::kCLSID = StringToGUID("{00024500-0000-0000-C000-000000000046}");
const IID Application::kEventsIID = StringToGUID("{00024413-0000-0000-C000-000000000046}");
const IID Workbooks::kIID = StringToGUID("{000208DB-0000-0000-C000-000000000046}");

namespace {

int gCreated = 0;
int gAlive = 0;

// An empty USER counts as unset. getlogin gives null when there is no login session, as in a
// daemon, and the name is then empty.
String LoginName() {
  if (const char* user = getenv("USER"); user && *user) return user;
  if (const char* login = getlogin()) return login;
  return String();
}

String SystemName() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return String(u.sysname) + " " + u.release;
}

// sysconf returns -1 for a value it cannot give, so an unreadable count or page size yields 0
// rather than a negative size. The multiplication is done in 64 bits.
Int64 MemoryBytes(int what) {
  const long pages = sysconf(what);
  const long size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<Int64>(pages) * size : 0;
}

Application& App(ServerObject& self) { return static_cast<Application&>(self); }
Workbooks& Books(ServerObject& self) { return static_cast<Workbooks&>(self); }

[[noreturn]] void RefuseSet(const char* member) {
  throw EServerRefusal(String("Unable to set the ") + member + " property of the Application class");
}

// A null pointer becomes an object variant holding null, so ActiveWorkbook with no book open still
// returns an object type.
Variant Obj(const ComPtr<Workbook>& p) { return Variant::FromDispatch(static_cast<IDispatch*>(p.Get())); }
Variant Obj(const ComPtr<Window>& p) { return Variant::FromDispatch(static_cast<IDispatch*>(p.Get())); }

}  // namespace

Application::Application() {
  ++gCreated;
  ++gAlive;
  // Every member made by the setting helper in Info needs an entry here: SettingMember reads with
  // operator[], which would otherwise insert an empty value, and TestSetRaw refuses ids that are
  // absent.
  settings_ = {
      {kDispVisible, Variant(false)},         {kDispScreenUpdating, Variant(true)},
      {kDispDisplayAlerts, Variant(true)},    {kDispEnableEvents, Variant(true)},
      {kDispInteractive, Variant(true)},      {kDispWindowState, Variant(Integer{-4143})},
      {kDispLeft, Variant(0.0)},              {kDispTop, Variant(0.0)},
      {kDispWidth, Variant(480.0)},           {kDispHeight, Variant(360.0)},
      {kDispCaption, Variant("Spreadsheet")}, {kDispUserName, Variant(LoginName())},
      {kDispEnableAnimations, Variant(kWordTrue)}, {kDispEnableAutoComplete, Variant(kWordTrue)},
      {kDispLargeButtons, Variant(kWordFalse)}, {kDispEnableCancelKey, Variant(Integer{1})},
      {kDispSheetsInNewWorkbook, Variant(Integer{3})},
  };
}

// Discarding through the same path as a close disconnects the views first, since clients may hold
// them longer than the models live. No events fire.
Application::~Application() {
  --gAlive;
  while (!books_.empty()) Discard(books_.back().get());
}

ComPtr<Application> Application::Create() { return ComPtr<Application>(new Application()); }
int Application::CreatedCount() { return gCreated; }
int Application::AliveCount() { return gAlive; }

// An unknown id gives a shared empty value instead of an error. The reference is to the stored
// value, so a later write to the same setting shows through it.
const Variant& Application::Setting(DISPID id) const {
  static const Variant kNone;
  auto it = settings_.find(id);
  return it == settings_.end() ? kNone : it->second;
}

// The count test turns away members that are not settings, such as Version. Skipping the range
// checks allows states a client cannot reach: SheetsInNewWorkbook at 0 makes AddBook build a book
// with no sheets and a null active sheet.
void Application::TestSetRaw(const String& setting, const Variant& value) {
  const Member* m = Info().FindByName(setting);
  if (!m || !settings_.count(m->id)) throw EInvalidArgument("Not an application setting: " + setting);
  settings_[m->id] = value;
}

// Reuses the view recorded in the model, so repeated requests give the same object while it lives.
// A null book gives a null view.
ComPtr<Workbook> Application::ViewOf(WorkbookModel* book) {
  if (!book) return ComPtr<Workbook>();
  if (book->view) return ComPtr<Workbook>(book->view);
  return ComPtr<Workbook>(new Workbook(this, book));
}

// The cached pointer holds no reference. Workbooks keeps a counted reference to the application,
// so counting here too would form a cycle that never frees; instead its destructor clears the
// pointer through ForgetWorkbooksView.
ComPtr<Workbooks> Application::WorkbooksView() {
  if (!workbooksView_) {
    auto* view = new Workbooks(this);
    workbooksView_ = view;
    return ComPtr<Workbooks>(view);
  }
  return ComPtr<Workbooks>(workbooksView_);
}

// Neither activates the book nor fires events; the Add member does both afterwards.
WorkbookModel* Application::AddBook() {
  auto book = std::make_unique<WorkbookModel>();
  // The counter never goes back, so after Book2 is closed the next new book is Book3.
  book->name = "Book" + IntToStr(++bookCounter_);
  const Integer sheets = Setting(kDispSheetsInNewWorkbook).AsInteger();
  for (Integer i = 1; i <= sheets; ++i) {
    auto sheet = std::make_unique<SheetModel>();
    sheet->name = "Sheet" + IntToStr(i);
    book->sheets.push_back(std::move(sheet));
  }
  book->sheetCounter = sheets;
  book->activeSheet = book->sheets.empty() ? nullptr : book->sheets.front().get();
  // The vector holds owning pointers, so its growth moves those and leaves the models in place.
  // Raw model pointers stay valid until Discard erases the book.
  books_.push_back(std::move(book));
  return books_.back().get();
}

// Changes the pointer without events; SwitchBook is the variant that announces the change.
void Application::ActivateBook(WorkbookModel* book) { activeBook_ = book; }

ComPtr<Workbook> Application::OpenBook(const String& fileName) {
  const String path = ResolvePath(fileName);
  // A file already open gives that workbook again.
  for (auto& book : books_) {
    // Both names are resolved before comparing, since fullName keeps the spelling the caller used.
    // A match returns the view without activating the book or firing anything.
    if (!book->fullName.empty() && ResolvePath(book->fullName) == path) return ViewOf(book.get());
  }
  // Reading comes before any change of state, so an exception here leaves the list and the active
  // book as they were.
  std::unique_ptr<WorkbookModel> read = ReadWorkbookFile(path, fileName);
  read->name = ExtractFileName(fileName);
  read->fullName = fileName;
  books_.push_back(std::move(read));
  WorkbookModel* book = books_.back().get();
  ComPtr<Workbook> view = ViewOf(book);
  if (WorkbookModel* old = activeBook_) {
    const Variant wb = Obj(ViewOf(old));
    Fire(kEventWorkbookDeactivate, {wb});
    Fire(kEventWindowDeactivate, {wb, Obj(WindowOf(old))});
  }
  // Set before WorkbookOpen fires, so a sink asking for ActiveWorkbook already gets the new book.
  activeBook_ = book;
  Fire(kEventWorkbookOpen, {Obj(view)});
  // A WorkbookOpen sink may have closed the book. Its model is then gone and the raw pointer must
  // not be used, which the held view can still tell.
  if (view->Connected()) {
    Fire(kEventWorkbookActivate, {Obj(view)});
    Fire(kEventWindowActivate, {Obj(view), Obj(WindowOf(book))});
  }
  return view;
}

// The container is a member object rather than a base class. It forwards its reference counting
// and interface queries here, so both interfaces share one lifetime and identity.
HRESULT Application::QueryInterface(const IID& iid, void** object) {
  if (object && iid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(&container_);
    AddRef();
    return S_OK;
  }
  return ServerObject::QueryInterface(iid, object);
}

HRESULT Application::Container::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (iid != kEventsIID) return CONNECT_E_NOCONNECTION;
  *point = &app_.events_;
  // The connection point is a member of the application, so the reference handed out is counted on
  // the application, keeping both alive.
  app_.AddRef();
  return S_OK;
}

ComPtr<Window> Application::WindowOf(WorkbookModel* book) {
  if (!book) return ComPtr<Window>();
  if (book->windowView) return ComPtr<Window>(book->windowView);
  // The temporary view lives until the end of this statement, so it outlasts the Window
  // constructor.
  return ComPtr<Window>(new Window(ViewOf(book).Get()));
}

void Application::Fire(DISPID id, const std::vector<Variant>& args) {
  if (quit_ || !Setting(kDispEnableEvents).AsBoolean()) return;
  events_.Fire(id, args);
}

// Tests the same quit and EnableEvents conditions as Fire, so the two must change together.
bool Application::EventsHeard() const {
  return !quit_ && (events_.HasSinks() || ServerTracing()) && Setting(kDispEnableEvents).AsBoolean();
}

// Switching to the book already active does nothing. Null is allowed and leaves no active book
// after the old one's deactivate events.
void Application::SwitchBook(WorkbookModel* book) {
  if (book == activeBook_) return;
  if (WorkbookModel* old = activeBook_) {
    const Variant wb = Obj(ViewOf(old));
    Fire(kEventWorkbookDeactivate, {wb});
    Fire(kEventWindowDeactivate, {wb, Obj(WindowOf(old))});
  }
  activeBook_ = book;
  if (book) {
    const Variant wb = Obj(ViewOf(book));
    Fire(kEventWorkbookActivate, {wb});
    Fire(kEventWindowActivate, {wb, Obj(WindowOf(book))});
  }
}

// Also returns false when a sink closed the workbook during WorkbookBeforeClose, because there is
// then nothing left to close.
bool Application::CloseWithEvents(WorkbookModel* book) {
  ComPtr<Workbook> view = ViewOf(book);  // keeps the object alive through the events
  WordBool cancel = kWordFalse;
  // The sink writes its answer through this reference. With EnableEvents False nobody is asked,
  // cancel stays False and the close goes ahead.
  Fire(kEventWorkbookBeforeClose, {Obj(view), Variant::RefTo(&cancel)});
  if (cancel != kWordFalse || !view->Connected()) return false;
  if (book == activeBook_) {
    const Variant wb = Obj(view);
    Fire(kEventWorkbookDeactivate, {wb});
    Fire(kEventWindowDeactivate, {wb, Obj(WindowOf(book))});
  }
  // Read again after the deactivate events, whose sinks may have changed the active book, and
  // before Discard replaces it.
  const bool wasActive = book == activeBook_;
  Discard(book);
  // Discard picks the successor silently, so its activation is announced here. Closing a book that
  // was not active announces nothing.
  if (wasActive && activeBook_) {
    const Variant wb = Obj(ViewOf(activeBook_));
    Fire(kEventWorkbookActivate, {wb});
    Fire(kEventWindowActivate, {wb, Obj(WindowOf(activeBook_))});
  }
  return true;
}

void Application::UserCloseWorkbook(Workbook& book) {
  if (book.Connected()) CloseWithEvents(book.Model());
}

void Application::UserSelectBlock(Worksheet& sheet, const CellBlock& block) {
  if (!sheet.Connected()) return;
  // Holds the sheet through the event, since a sink could release the last other reference to it.
  ComPtr<Worksheet> keep(&sheet);
  // Stored before the event, so a sink that reads the selection sees the new block.
  sheet.Model()->data.selection = block;
  ComPtr<Range> target = Range::Make(sheet, block);
  Fire(kEventSheetSelectionChange,
       {Variant::FromDispatch(static_cast<IDispatch*>(&sheet)), Variant::FromDispatch(target.Get())});
}

void Application::UserClearSelection(Worksheet& sheet) {
  if (sheet.Connected()) sheet.Model()->data.selection.reset();
}

void Application::TestFireEvent(DISPID id, const std::vector<Variant>& args, const ConnectionPoint::NamedArgs& named) {
  if (quit_ || !Setting(kDispEnableEvents).AsBoolean()) return;
  events_.Fire(id, args, named);
}

// Views are disconnected before the erase frees the model they point to. If the book was active,
// the last one in the list takes over: with A, B and C open and B active, removing B activates C.
// No events fire.
void Application::Discard(WorkbookModel* book) {
  for (auto& sheet : book->sheets) {
    if (sheet->view) sheet->view->Disconnect();
  }
  if (book->view) book->view->Disconnect();
  for (auto it = books_.begin(); it != books_.end(); ++it) {
    if (it->get() == book) {
      const bool wasActive = activeBook_ == book;
      books_.erase(it);
      if (wasActive) activeBook_ = books_.empty() ? nullptr : books_.back().get();
      return;
    }
  }
}

void Application::CloseBook(WorkbookModel* book) { Discard(book); }

// Books go without WorkbookBeforeClose, so no sink can cancel. Setting quit_ then makes the
// application and its Workbooks object report themselves as not connected.
void Application::DoQuit() {
  while (!books_.empty()) Discard(books_.back().get());
  quit_ = true;
  events_.Clear();
}

// One handler serves every setting, telling them apart by id. A refusal throws before the store,
// so the old value stays.
Variant Application::SettingMember(ServerObject& self, DISPID id, Word kind, const CallArgs& args) {
  Application& app = App(self);
  if (kind == DISPATCH_PROPERTYGET) return app.settings_[id];
  const Variant& v = args.Value();
  switch (id) {
    case kDispWindowState: {
      const Integer s = v.AsInteger();
      if (s != -4143 && s != -4140 && s != -4137) RefuseSet("WindowState");
      break;
    }
    case kDispEnableCancelKey: {
      const Integer k = v.AsInteger();
      if (k < 0 || k > 2) RefuseSet("EnableCancelKey");
      break;
    }
    case kDispSheetsInNewWorkbook: {
      const Integer n = v.AsInteger();
      // Keeps at least one sheet in a new workbook, which gives AddBook a first sheet to activate.
      // Both 0 and 256 are refused.
      if (n < 1 || n > 255) RefuseSet("SheetsInNewWorkbook");
      break;
    }
    default: break;
  }
  app.settings_[id] = v;
  return Variant();
}

// The table is built once and shared by all application objects, so handlers reach their instance
// through self.
const ClassInfo& Application::Info() {
  constexpr Word kGet = DISPATCH_PROPERTYGET, kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
  auto setting = [](const char* name, DISPID id, ArgType type) {
    return Member{name, id, kGetPut, {}, type, &Application::SettingMember};
  };
  static const ClassInfo info{
      "Application",
      kIID,
      {
          setting("Visible", kDispVisible, ArgType::Boolean),
          setting("ScreenUpdating", kDispScreenUpdating, ArgType::Boolean),
          setting("DisplayAlerts", kDispDisplayAlerts, ArgType::Boolean),
          setting("EnableEvents", kDispEnableEvents, ArgType::Boolean),
          setting("Interactive", kDispInteractive, ArgType::Boolean),
          setting("WindowState", kDispWindowState, ArgType::Integer),
          setting("Left", kDispLeft, ArgType::Double),
          setting("Top", kDispTop, ArgType::Double),
          setting("Width", kDispWidth, ArgType::Double),
          setting("Height", kDispHeight, ArgType::Double),
          setting("Caption", kDispCaption, ArgType::String),
          setting("UserName", kDispUserName, ArgType::String),
          // 16-bit booleans, kept as sent.
          setting("EnableAnimations", kDispEnableAnimations, ArgType::Integer),
          setting("EnableAutoComplete", kDispEnableAutoComplete, ArgType::Integer),
          setting("LargeButtons", kDispLargeButtons, ArgType::Integer),
          setting("EnableCancelKey", kDispEnableCancelKey, ArgType::Integer),
          setting("SheetsInNewWorkbook", kDispSheetsInNewWorkbook, ArgType::Integer),
          {"Version", kDispVersion, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant("10.0"); }},
          {"Build", kDispBuild, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(Integer{2614}); }},
          {"OperatingSystem", kDispOperatingSystem, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(SystemName()); }},
          {"OrganizationName", kDispOrganizationName, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(String()); }},
          {"MemoryTotal", kDispMemoryTotal, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(MemoryBytes(_SC_PHYS_PAGES)); }},
          {"MemoryFree", kDispMemoryFree, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(MemoryBytes(_SC_AVPHYS_PAGES)); }},
          {"MemoryUsed", kDispMemoryUsed, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) {
             // If the free count cannot be read it counts as 0, and the whole total is reported as
             // used.
             return Variant(MemoryBytes(_SC_PHYS_PAGES) - MemoryBytes(_SC_AVPHYS_PAGES));
           }},
          {"MathCoprocessorAvailable", kDispMathCoprocessorAvailable, kGet, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(true); }},
          {"Workbooks", kDispWorkbooks, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Variant::FromDispatch(static_cast<IDispatch*>(App(self).WorkbooksView().Get()));
           }},
          {"ActiveWorkbook", kDispActiveWorkbook, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(App(self).ViewOf(App(self).ActiveBook()));
           }},
          {"ActiveSheet", kDispActiveSheet, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             WorkbookModel* book = App(self).ActiveBook();
             // Tested separately because the book is dereferenced below to find its active sheet.
             if (!book) return Variant::FromDispatch(nullptr);
             return Variant::FromDispatch(
                 static_cast<IDispatch*>(App(self).ViewOf(book)->ViewOf(book->activeSheet).Get()));
           }},
          {"ActiveWindow", kDispActiveWindow, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(App(self).WindowOf(App(self).ActiveBook()));
           }},
          {"Quit", kDispQuit, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             App(self).DoQuit();
             return Variant();
           }},
      }};
  return info;
}

const ClassInfo& Workbooks::Info() {
  using P = MemberParam;
  static const ClassInfo info{
      "Workbooks",
      kIID,
      {
          ServerObject::NewEnumMember(),
          ServerObject::CountMember<[](ServerObject& self) { return Books(self).App().Books().size(); }>(kDispCount),
          {"Item", kDispItem, DISPATCH_PROPERTYGET, {P{ArgType::Variant, false}}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             Application& app = Books(self).App();
             const auto& books = app.Books();
             // The name search gives a zero-based place, which is also how the result is used
             // below. Opened files are named without their folder, so two books can share a name;
             // the first in the list wins.
             const size_t place = ServerObject::ItemPlace(args[0], books.size(), [&](const String& name) {
               for (size_t i = 0; i < books.size(); ++i)
                 if (SameText(books[i]->name, name)) return std::optional<size_t>(i);
               return std::optional<size_t>();
             });
             return Obj(app.ViewOf(books[place].get()));
           }},
          {"Add", kDispAdd, DISPATCH_METHOD, {P{ArgType::Variant, true}}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             if (!args.Omitted(0)) throw EServerRefusal("Adding a workbook from a template is not supported");
             Application& app = Books(self).App();
             // The book joins the list before the events, so during the old book's deactivation
             // Count already includes it while ActiveWorkbook is still the old one.
             WorkbookModel* book = app.AddBook();
             ComPtr<Workbook> view = app.ViewOf(book);
             if (WorkbookModel* old = app.ActiveBook()) {
               const Variant wb = Obj(app.ViewOf(old));
               app.Fire(kEventWorkbookDeactivate, {wb});
               app.Fire(kEventWindowDeactivate, {wb, Obj(app.WindowOf(old))});
             }
             app.ActivateBook(book);
             app.Fire(kEventNewWorkbook, {Obj(view)});
             app.Fire(kEventWorkbookActivate, {Obj(view)});
             app.Fire(kEventWindowActivate, {Obj(view), Obj(app.WindowOf(book))});
             return Obj(view);
           }},
          {"Open", kDispOpen, DISPATCH_METHOD,
           WithOptional({P{ArgType::String, false}}, 14),
           ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             // Only the file name is used; the 14 optional arguments are accepted and have no
             // effect.
             return Obj(Books(self).App().OpenBook(args.Str(0)));
           }},
      }};
  return info;
}
