// The spreadsheet server's application object and its workbook collection.
#pragma once

#include <map>

#include "platform/automation/ConnectionPoints.h"
#include "platform/automation/ServerModel.h"
#include "platform/automation/ServerObject.h"

class Workbooks;
class Window;

class Application final : public ServerObject {
 public:
  static const IID kIID;    // _Application
  static const CLSID kCLSID;
  static const IID kEventsIID;  // AppEvents
  HRESULT QueryInterface(const IID& iid, void** object) override;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return !quit_; }

  // The typed interface (_Application), early-bound over the member table.
  HRESULT get_Workbooks(ComPtr<Workbooks>* out);
  HRESULT get_ActiveWorkbook(ComPtr<Workbook>* out);
  HRESULT get_ActiveSheet(ComPtr<IDispatch>* out);
  HRESULT get_ActiveWindow(ComPtr<Window>* out);
  HRESULT get_Visible(WordBool* out);
  HRESULT put_Visible(WordBool value);
  HRESULT get_ScreenUpdating(WordBool* out);
  HRESULT put_ScreenUpdating(WordBool value);
  HRESULT get_DisplayAlerts(WordBool* out);
  HRESULT put_DisplayAlerts(WordBool value);
  HRESULT get_EnableEvents(WordBool* out);
  HRESULT put_EnableEvents(WordBool value);
  HRESULT get_Interactive(WordBool* out);
  HRESULT put_Interactive(WordBool value);
  HRESULT get_EnableAnimations(WordBool* out);
  HRESULT put_EnableAnimations(WordBool value);
  HRESULT get_EnableAutoComplete(WordBool* out);
  HRESULT put_EnableAutoComplete(WordBool value);
  HRESULT get_LargeButtons(WordBool* out);
  HRESULT put_LargeButtons(WordBool value);
  HRESULT get_WindowState(Integer* out);
  HRESULT put_WindowState(Integer value);
  HRESULT get_EnableCancelKey(Integer* out);
  HRESULT put_EnableCancelKey(Integer value);
  HRESULT get_SheetsInNewWorkbook(Integer* out);
  HRESULT put_SheetsInNewWorkbook(Integer value);
  HRESULT get_Left(Double* out);
  HRESULT put_Left(Double value);
  HRESULT get_Top(Double* out);
  HRESULT put_Top(Double value);
  HRESULT get_Width(Double* out);
  HRESULT put_Width(Double value);
  HRESULT get_Height(Double* out);
  HRESULT put_Height(Double value);
  HRESULT get_Caption(String* out);
  HRESULT put_Caption(const String& value);
  HRESULT get_UserName(String* out);
  HRESULT put_UserName(const String& value);
  HRESULT get_Version(String* out);
  HRESULT get_Build(Integer* out);
  HRESULT get_OperatingSystem(String* out);
  HRESULT get_OrganizationName(String* out);
  HRESULT get_MemoryTotal(Int64* out);
  HRESULT get_MemoryFree(Int64* out);
  HRESULT get_MemoryUsed(Int64* out);
  HRESULT get_MathCoprocessorAvailable(WordBool* out);
  HRESULT Quit();

  // A new application with its settings at their initial values.
  static ComPtr<Application> Create();
  // Application objects created in this process, and those still alive.
  static int CreatedCount();
  static int AliveCount();

  // Stores any value into a setting (by member name) without its checks.
  void TestSetRaw(const String& setting, const Variant& value);
  // What a user at a window would do: close a workbook by its close box (as Workbook.Close
  // with nothing saved), or cause an event that changes nothing here (any id and arguments,
  // natural order). Nothing fires while EnableEvents is False.
  void UserCloseWorkbook(Workbook& book);
  // What a user does with the mouse on a sheet: select a block of it (it becomes the sheet's
  // selection, then SheetSelectionChange), or clear the selection.
  void UserSelectBlock(Worksheet& sheet, const CellBlock& block);
  void UserClearSelection(Worksheet& sheet);
  // `named`: arguments passed by their parameter's position (id, value) besides `args`.
  void TestFireEvent(DISPID id, const std::vector<Variant>& args, const ConnectionPoint::NamedArgs& named = {});

  // Fires an application event while EnableEvents is True.
  void Fire(DISPID id, const std::vector<Variant>& args);
  // Whether Fire would reach a sink or the trace: when not, an event's arguments need not be made.
  bool EventsHeard() const;
  // Makes `book` the active workbook with the deactivate and activate events.
  void SwitchBook(WorkbookModel* book);
  // Closes with WorkbookBeforeClose first; false when a sink cancelled.
  bool CloseWithEvents(WorkbookModel* book);
  ComPtr<Window> WindowOf(WorkbookModel* book);

  bool HasQuit() const { return quit_; }
  const std::vector<std::unique_ptr<WorkbookModel>>& Books() const { return books_; }
  WorkbookModel* ActiveBook() const { return activeBook_; }
  ComPtr<Workbook> ViewOf(WorkbookModel* book);
  ComPtr<Workbooks> WorkbooksView();
  const Variant& Setting(DISPID id) const;

  WorkbookModel* AddBook();
  // Opens a workbook file (or gives the open one of that name) with WorkbookOpen and the
  // activate events; refuses a file that cannot be read, changing nothing.
  ComPtr<Workbook> OpenBook(const String& fileName);
  void ActivateBook(WorkbookModel* book);
  void CloseBook(WorkbookModel* book);
  void DoQuit();
  void ForgetWorkbooksView() { workbooksView_ = nullptr; }

 private:
  Application();
  ~Application() override;
  static Variant SettingMember(ServerObject& self, DISPID id, Word kind, const CallArgs& args);
  void Discard(WorkbookModel* book);

  class Container final : public IConnectionPointContainer {
   public:
    explicit Container(Application& app) : app_(app) {}
    HRESULT QueryInterface(const IID& iid, void** object) override { return app_.QueryInterface(iid, object); }
    Cardinal AddRef() override { return app_.AddRef(); }
    Cardinal Release() override { return app_.Release(); }
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override;

   private:
    Application& app_;
  };
  ConnectionPoint events_{*this, kEventsIID, "AppEvents"};
  Container container_{*this};

  std::map<DISPID, Variant> settings_;
  std::vector<std::unique_ptr<WorkbookModel>> books_;
  WorkbookModel* activeBook_ = nullptr;
  int bookCounter_ = 0;
  bool quit_ = false;
  Workbooks* workbooksView_ = nullptr;
};

class Workbooks final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return !app_->HasQuit(); }
  Application& App() const { return *app_; }

  // The typed interface (Workbooks), early-bound over the member table.
  HRESULT get_Count(Integer* out);
  HRESULT get_Item(const Variant& index, ComPtr<Workbook>* out);
  HRESULT Add(const Variant& templateName, ComPtr<Workbook>* out);
  HRESULT Open(const String& fileName, ComPtr<Workbook>* out);

 private:
  friend class Application;
  explicit Workbooks(Application* app) : app_(app) {}
  ~Workbooks() override { app_->ForgetWorkbooksView(); }
  ComPtr<Application> app_;
};

// Dispatch ids of the application's members.
enum : DISPID {
  kDispCount = 0x76,
  kDispItem = 0xAA,
  kDispAdd = 0xB5,
  kDispName = 0x6E,
  kDispParent = 0x96,
  kDispDelete = 0x75,
  kDispActivate = 0x130,
  kDispClose = 0x115,
  kDispSave = 0x11B,
  kDispSaveAs = 0x11C,
  kDispOpen = 0x2AA,
  kDispFullName = 0x121,
  kDispIndex = 0x1E6,
  kDispSheets = 0x1E5,
  kDispWorksheets = 0x1EE,
  kDispWorkbooks = 0x23C,
  kDispActiveWorkbook = 0x134,
  kDispActiveSheet = 0x133,
  kDispQuit = 0x12E,
  kDispVisible = 0x22E,
  kDispScreenUpdating = 0x17E,
  kDispDisplayAlerts = 0x157,
  kDispEnableEvents = 0x4BC,
  kDispInteractive = 0x169,
  kDispWindowState = 0x18C,
  kDispLeft = 0x7F,
  kDispTop = 0x7E,
  kDispWidth = 0x7A,
  kDispHeight = 0x7B,
  kDispCaption = 0x8B,
  kDispUserName = 0x187,
  kDispEnableAnimations = 0x49C,
  kDispEnableAutoComplete = 0x49B,
  kDispLargeButtons = 0x1C5,
  kDispEnableCancelKey = 0x448,
  kDispSheetsInNewWorkbook = 0x3E1,
  kDispVersion = 0x188,
  kDispBuild = 0x13A,
  kDispOperatingSystem = 0x177,
  kDispOrganizationName = 0x178,
  kDispMathCoprocessorAvailable = 0x16B,
  kDispActiveWindow = 0x2F7,
  kDispMemoryFree = 0x171,
  kDispMemoryTotal = 0x172,
  kDispMemoryUsed = 0x173,
};

// Application event ids.
enum : DISPID {
  kEventWindowResize = 1554,
  kEventWindowActivate = 1556,
  kEventWindowDeactivate = 1557,
  kEventSheetActivate = 1561,
  kEventSheetDeactivate = 1562,
  kEventNewWorkbook = 1565,
  kEventWorkbookOpen = 1567,
  kEventWorkbookActivate = 1568,
  kEventWorkbookDeactivate = 1569,
  kEventWorkbookBeforeClose = 1570,
  kEventWorkbookBeforeSave = 1571,
  kEventWorkbookNewSheet = 1573,
  kEventSheetSelectionChange = 1558,
  kEventSheetCalculate = 1563,
  kEventSheetChange = 1564,
};
