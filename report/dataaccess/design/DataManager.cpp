/*
 * Keeps a tool window for each data view of the report's data module and leads the module, the
 * windows, the link manager and the wizard manager through the same changes. Activate switches
 * between EnterPage and LeavePage; the first entry builds the controls, and a null scrollBox_
 * tells other methods that this has not happened yet. A new module comes in through SetDataModule,
 * while DataModuleNotify clears the pointers when the module itself goes. Edits are made on the
 * wizard manager's copy of the data settings, which LeavePage carries back to the designer.
 */
#include "report/dataaccess/design/DataManager.h"

#include <algorithm>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/Session.h"
#include "report/dataaccess/design/DataFileMenu.h"
#include "report/dataaccess/design/DataViewGeometry.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/dataaccess/design/LinkManager.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

TdaDataManager::TdaDataManager(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner)
    : TppDesignModule(aTabSheet, aDesigner),
      moduleLink_(std::make_unique<TppCommunicator>(nullptr)),
      wizardManager_(std::make_unique<TdaDataWizardManager>(nullptr)),
      linkManager_(std::make_unique<TdaLinkManager>(this)) {
  SetCaption(ppLoadStr(742));
  SetPageOrder(1);
  // SetDataModule adds this communicator to the module's notify list, so the end of the module
  // arrives in DataModuleNotify.
  moduleLink_->OnNotify = TppNotifyEvent(this, &TdaDataManager::DataModuleNotify);
  wizardManager_->DataPage = this;
}

// The order counts: SetDataModule(nullptr) still calls wizardManager_ and takes moduleLink_ off
// the module, so both are reset after it. linkManager_ is already gone by then, which is why
// SetDataModule tests it for null.
TdaDataManager::~TdaDataManager() {
  UnhookDesignerSettings();
  linkManager_.reset();
  // The windows go with the workspace; only the list forgets them here.
  windows_.Clear();
  SetDataModule(nullptr);
  wizardManager_.reset();
  moduleLink_.reset();
}

// hookedSettings_ is a plain pointer to an object owned elsewhere. Its parent is asked for a free
// notice, so that Notification can drop the pointer before it goes stale.
void TdaDataManager::HookDesignerSettings() {
  hookedSettings_ = DesignerDataSettings();
  if (!hookedSettings_) return;
  hookedSettings_->OnChange = TNotifyEvent(this, &TdaDataManager::DataSettingsChangeEvent);
  hookedSettingsOwner_ = hookedSettings_->Parent();
  if (hookedSettingsOwner_) hookedSettingsOwner_->FreeNotification(this);
}

// After Notification has cleared both pointers this does nothing, so the destructor can call it
// whether or not the settings are still there.
void TdaDataManager::UnhookDesignerSettings() {
  if (hookedSettingsOwner_) hookedSettingsOwner_->RemoveFreeNotification(this);
  if (hookedSettings_) hookedSettings_->OnChange = TNotifyEvent();
  hookedSettings_ = nullptr;
  hookedSettingsOwner_ = nullptr;
}

void TdaDataManager::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != hookedSettingsOwner_) return;
  // The settings go with their owner.
  hookedSettings_ = nullptr;
  hookedSettingsOwner_ = nullptr;
}

// designer_ is set on the first entry, so this is null before then and also for a designer of
// another class; callers test the result.
TppDesignerWindow* TdaDataManager::DesignerWindow() const { return dynamic_cast<TppDesignerWindow*>(designer_); }

TppDataSettings* TdaDataManager::DesignerDataSettings() const {
  TppDesignerWindow* window = DesignerWindow();
  return window ? dynamic_cast<TppDataSettings*>(window->DataSettings) : nullptr;
}

TppDataSettings* TdaDataManager::DataSettings() const { return wizardManager_->DataSettings(); }

// Separators are told apart by their caption because CreateMenu gives them no tag, and 0 is the
// tag of a real command.
TMenuItem* TdaDataManager::FileCommand(int aTag) const {
  if (!fileMenu_) return nullptr;
  for (int i = 0; i < fileMenu_->Count(); ++i) {
    TMenuItem* item = fileMenu_->Items(i);
    if (item->Caption() != "-" && item->Tag() == aTag) return item;
  }
  return nullptr;
}

// ---- the page module's operations ----

void TdaDataManager::SetReport(TppCustomReport* aReport) {
  // Before the first entry AssignReport returns at once and only the inherited part takes effect;
  // EnterPage assigns the report again once the controls exist.
  inherited::SetReport(aReport);
  AssignReport(aReport);
}

// Captions are replaced in place, so the items keep their positions, tags and handlers. The tests
// for null let this run before the menu is built.
void TdaDataManager::LanguageChanged(Integer aLanguageIndex) {
  inherited::LanguageChanged(aLanguageIndex);
  SetCaption(ppLoadStr(742));
  if (fileMenu_) {
    fileMenu_->SetCaption(ppLoadStr(704));
    for (int tag = daFileDataSettings; tag <= daFileExportToFile; ++tag)
      if (TMenuItem* item = FileCommand(tag)) item->SetCaption(daFileMenuCaption(tag));
  }
  for (int i = 0; i < windows_.Count(); ++i) windows_.GetWindow(i)->LanguageChanged();
  if (linkManager_) linkManager_->LanguageChanged(aLanguageIndex);
}

void TdaDataManager::Activate(bool&) {
  if (!Designer()) return;
  if (Active())
    LeavePage();
  else
    EnterPage();
}

// The windows point at the module's views, so they go before a load can replace those views.
void TdaDataManager::BeforeTemplateLoad() {
  if (dataModule_) FreeDataViewWindows();
}

// InitializeDataViewWindows makes a window for every view without looking for one already there.
// It therefore runs only on an empty list, or a view would get two windows.
void TdaDataManager::AfterTemplateLoad() {
  if (dataModule_ && windows_.Count() == 0) InitializeDataViewWindows();
}

// The preferences go into the working copy, not into the designer's own settings. Nothing is read
// before the first entry or when no storage can be made.
void TdaDataManager::LoadPreferences() {
  if (!scrollBox_) return;
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (storage) DataSettings()->LoadFromStorage(*storage, dataModule_);
}

void TdaDataManager::SavePreferences() {
  if (!scrollBox_) return;
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (storage) DataSettings()->SaveToStorage(*storage);
}

// A window's place on screen is handed over only by StoreGeometry, so it is called for every
// window just before the layout is written.
void TdaDataManager::BeforeTemplateSave() {
  if (!dataModule_) return;
  for (int i = windows_.Count() - 1; i >= 0; --i) windows_.GetWindow(i)->StoreGeometry();
}

// ---- entering and leaving ----

void TdaDataManager::CreateControls() {
  // The link manager gets the workspace and paint box here, before any window exists, because
  // InitializeDataViewWindows asks it for the visual links.
  CreateMenu();
  scrollBox_ = new TdaScrollBox(TabSheet());
  scrollBox_->SetParent(TabSheet());
  scrollBox_->SetAlign(alClient);
  scrollBox_->SetColor(clBtnFace);
  paintBox_ = new TPaintBox(scrollBox_);
  paintBox_->SetParent(scrollBox_);
  paintBox_->SetAlign(alClient);
  paintBox_->OnMouseDown = TMouseEvent(this, &TdaDataManager::WorkspaceMouseDownEvent);
  linkManager_->SetWorkspace(scrollBox_, paintBox_);
}

void TdaDataManager::CreateMenu() {
  mainMenu_ = new TMainMenu(TabSheet());
  fileMenu_ = new TMenuItem(mainMenu_);
  fileMenu_->SetCaption(ppLoadStr(704));
  fileMenu_->SetGroupIndex(10);
  fileMenu_->OnClick = TNotifyEvent(this, &TdaDataManager::FileMenuClickEvent);
  mainMenu_->Items()->Add(fileMenu_);
  // Entries are added in layout order and later addressed by position: EnterPage uses 0 and 1,
  // FileMenuClickEvent uses 8 to 10. A change to daFileMenuLayout must be carried over to those
  // indexes.
  for (int tag : daFileMenuLayout()) {
    auto* item = new TMenuItem(mainMenu_);
    if (tag < 0) {
      item->SetCaption("-");
    } else {
      item->SetCaption(daFileMenuCaption(tag));
      item->SetTag(tag);
      item->OnClick = TNotifyEvent(this, &TdaDataManager::FileCommandClickEvent);
    }
    fileMenu_->Add(item);
  }
}

void TdaDataManager::EnterPage() {
  if (!scrollBox_) {
    // DesignerWindow() and DesignerDataSettings() read designer_, so it is set before anything
    // else in the first entry.
    designer_ = Designer();
    CreateControls();
    TppDesignerWindow* window = DesignerWindow();
    AssignReport(window ? static_cast<TppCustomReport*>(window->Report()) : Designer()->GetReport());
    LoadPreferences();
    HookDesignerSettings();
  }
  // Asked before GetReportDataModule, which would make a module and hide that there was none. For
  // a report without one, hadModule is false and moduleMadeOnEntry_ becomes the new module; if it
  // still has no views on leaving, it is deleted without marking the report modified.
  const bool hadModule = Report() && TdaDataModule::FindDataModule(Report());
  SetDataModule(GetReportDataModule());
  moduleMadeOnEntry_ = hadModule ? nullptr : dataModule_;
  currentReport_ = designer_->GetReport();
  if (TppDesignerWindow* window = DesignerWindow()) window->SetMenu(mainMenu_);
  // This branch is for a report that is not in design mode, that is, the end-user designer. At
  // design time the working copy and the menu items stay as they are.
  if (Report() && !Report()->IsDesigning()) {
    if (TppDataSettings* settings = DesignerDataSettings()) {
      // Setting the type tells every view that the settings changed: only a type the session
      // tells is set.
      if (settings->DatabaseType() == dtOther)
        if (const TppDatabaseType told = GetSessionDatabaseType(); told != dtOther) settings->SetDatabaseType(told);
      // Done after the database type has been filled in, so the working copy gets it too; it takes
      // over from what LoadPreferences read.
      wizardManager_->SetDataSettings(settings);
    }
    TppDesignerWindow* window = DesignerWindow();
    // With AllowDataSettingsChange false, or no designer window, the rule gives !true || false, so
    // entries 0 and 1 are hidden.
    const bool shown = daDataSettingsShown(true, window && window->AllowDataSettingsChange);
    // The Data Settings item and the separator after it.
    fileMenu_->Items(0)->SetVisible(shown);
    fileMenu_->Items(1)->SetVisible(shown);
  }
  ShowReadyStatus();
  // SetDataModule returns early when the module is the same as on the last visit, so views added
  // to it in the meantime get their windows here.
  CreateMissingWindows();
  if (scrollBox_->CanFocus()) scrollBox_->SetFocus();
  ShowWindows();
}

void TdaDataManager::LeavePage() {
  HideWindows();
  SavePreferences();
  // Assigning only on a difference spares the views a needless settings change, since the hooked
  // change event tells each of them.
  if (TppDataSettings* settings = DesignerDataSettings(); settings && !settings->IsEqual(DataSettings()))
    settings->Assign(DataSettings());
  // A module without views is not kept. The pointer is copied first because SetDataModule(nullptr)
  // clears dataModule_, and the comparison with moduleMadeOnEntry_ is made while both addresses
  // are still valid.
  if (dataModule_ && dataModule_->DataViewCount() == 0) {
    TdaDataModule* empty = dataModule_;
    const bool stored = empty != moduleMadeOnEntry_;
    // Detaching before the delete takes the page off the module's notify list and clears its
    // handlers, so the delete does not call back into the page.
    SetDataModule(nullptr);
    delete empty;
    // Only a module the layout held is a change when it goes; one the visit made is not.
    if (stored) designer_->NotifyModified();
  }
  moduleMadeOnEntry_ = nullptr;
  // MarkModuleModified sets this flag for edits on the page; the views are brought in step once,
  // on the way out.
  if (dataModule_ && dataModule_->Modified()) RefreshChangedDataViews();
}

// The paint box is shown after the windows and hidden before them, and InitializeDataViewWindows
// repaints it only while it is visible.
void TdaDataManager::ShowWindows() {
  for (int i = 0; i < windows_.Count(); ++i) windows_.GetWindow(i)->Show();
  paintBox_->Show();
}

void TdaDataManager::HideWindows() {
  paintBox_->Hide();
  for (int i = 0; i < windows_.Count(); ++i) windows_.GetWindow(i)->Hide();
}

// Needs a module; LeavePage tests for it. If a view throws, the cursor is restored, the views
// after it are not applied and the exception goes on to the caller.
void TdaDataManager::RefreshChangedDataViews() {
  const TCursor previous = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  try {
    for (int i = 0; i < dataModule_->DataViewCount(); ++i)
      if (TdaCustomDataView* view = dataModule_->GetDataView(i)) view->ApplyDataSettings();
  } catch (...) {
    Screen->SetCursor(previous);
    throw;
  }
  Screen->SetCursor(previous);
}

// Makes a short-lived session of the class named in the settings and asks it for the type. dtOther
// also stands for "not known": no settings, no such class, a class that cannot be created or one
// that is not a TdaSession. EnterPage then leaves the type alone.
TppDatabaseType TdaDataManager::GetSessionDatabaseType() const {
  TppDataSettings* settings = DesignerDataSettings();
  TClass sessionClass = settings ? GetSessionClass(settings->SessionType()) : nullptr;
  if (!sessionClass || !sessionClass->CanCreate()) return dtOther;
  std::unique_ptr<TObject> object(sessionClass->NewInstance(nullptr));
  auto* session = dynamic_cast<TdaSession*>(object.get());
  if (!session) return dtOther;
  session->SetRootComponent(dataModule_ ? dataModule_->Owner() : nullptr);
  return session->GetDatabaseType(settings->DatabaseName());
}

void TdaDataManager::ShowReadyStatus() {
  TStatusBar* bar = GetStatusBar();
  if (!bar) return;
  bar->SetSimplePanel(true);
  bar->SetSimpleText(ppLoadStr(180));
}

// ---- the data module ----

void TdaDataManager::AssignReport(TppCustomReport* aReport) {
  // Looks for a module but does not make one; a report without it leaves the page without a module
  // until EnterPage runs.
  if (!scrollBox_) return;
  inherited::SetReport(aReport);
  SetDataModule(aReport ? TdaDataModule::FindDataModule(aReport) : nullptr);
  // Comes after SetDataModule so that the windows just made are also put into the report's
  // language.
  if (aReport) LanguageChanged(aReport->LanguageIndex());
}

void TdaDataManager::SetDataModule(TdaDataModule* aModule) {
  // Setting the same module again must do nothing, or InitializeDataViewWindows would add a second
  // window for each view.
  if (aModule == dataModule_) return;
  if (dataModule_) {
    // The old module may live on, so its notices and both handlers are taken back; otherwise its
    // later changes would still reach this page.
    dataModule_->RemoveNotify(moduleLink_.get());
    dataModule_->OnChildRemoving = nullptr;
    dataModule_->OnLanguageChanged = nullptr;
  }
  dataModule_ = aModule;
  // Both managers get the module before the windows are built, because building them calls the
  // link manager for the links.
  wizardManager_->SetDataModule(aModule);
  if (linkManager_) linkManager_->SetDataModule(aModule);
  if (!dataModule_) return;
  InitializeDataViewWindows();
  dataModule_->OnChildRemoving = [this](TppRelative* aChild) { DataViewRemovingEvent(aChild); };
  dataModule_->OnLanguageChanged = [this](TppReportModule* aModule) { ModuleLanguageEvent(aModule); };
  dataModule_->AddNotify(moduleLink_.get());
}

TdaDataModule* TdaDataManager::GetReportDataModule() {
  if (!Report()) return nullptr;
  if (TdaDataModule* module = TdaDataModule::FindDataModule(Report())) return module;
  // The cast rests on the class passed in: CreateForReport is asked for exactly TdaDataModule.
  return static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), Report()));
}

// Operation 0 from the current module means that it is going. The pointers are cleared directly
// instead of through SetDataModule, which would unhook handlers on an object already on its way
// out.
void TdaDataManager::DataModuleNotify(TObject*, TppCommunicator* aCommunicator, Byte aOperation) {
  if (aOperation != 0 || aCommunicator != dataModule_) return;
  FreeDataViewWindows();
  // The address must not outlive the module, since LeavePage compares it with whatever module is
  // set by then.
  if (moduleMadeOnEntry_ == dataModule_) moduleMadeOnEntry_ = nullptr;
  dataModule_ = nullptr;
  wizardManager_->SetDataModule(nullptr);
  if (linkManager_) linkManager_->SetDataModule(nullptr);
}

// Called for any child leaving the module; only data views have windows. This is also how the
// delete in DeleteDataViewEvent reaches the window.
void TdaDataManager::DataViewRemovingEvent(TppRelative* aChild) {
  if (auto* view = dynamic_cast<TdaDataView*>(aChild)) FreeDataViewWindow(view);
}

void TdaDataManager::ModuleLanguageEvent(TppReportModule*) {
  if (Report()) LanguageChanged(Report()->LanguageIndex());
}

void TdaDataManager::MarkModuleModified() {
  if (dataModule_) dataModule_->SetModified(true);
}

// ---- the windows ----

void TdaDataManager::InitializeDataViewWindows() {
  // Builds windows for all views of the module, so the list must hold none for them beforehand.
  // The exception marks a caller's mistake, not a state a user can be told about.
  if (!dataModule_)
    throw EDesignError(
        "TdaDataManager.InitializeDataViewWindows: Attempting to initialize Data Manager without data module assigned.");
  for (int i = 0; i < dataModule_->DataViewCount(); ++i) {
    TdaCustomDataView* view = dataModule_->GetDataView(i);
    if (!view) continue;
    TdaDataViewToolWin* window = CreateDataViewWindow(view);
    // A width of 0 means that the view has no stored place, as MergeDataModule sets it on purpose;
    // the window then stays where PlaceDataViewWindow put it.
    if (view->Width() <= 0) continue;
    window->ApplyGeometry();
    // The stored place may come from a workspace of another size, so it is adjusted to the present
    // client area.
    const TdaWindowPlace place = daPullBackStoredPlace(
        {window->Left(), window->Top(), window->Width(), window->Height()}, scrollBox_->ClientWidth(),
        scrollBox_->ClientHeight());
    window->SetBounds(place.Left, place.Top, place.Width, place.Height);
  }
  // Links join two windows, so they are made only after the loop has built all of them.
  linkManager_->CreateVisualLinks();
  UpdateDataViewTools();
  if (paintBox_ && paintBox_->Visible()) paintBox_->Invalidate();
}

// Only fills gaps: views that have a window are passed over, and stored geometry is not applied to
// the new ones.
void TdaDataManager::CreateMissingWindows() {
  if (!dataModule_) return;
  bool created = false;
  for (int i = 0; i < dataModule_->DataViewCount(); ++i)
    if (TdaCustomDataView* view = dataModule_->GetDataView(i); view && !windows_.FindWindow(view)) {
      CreateDataViewWindow(view);
      created = true;
    }
  if (created) UpdateDataViewTools();
}

void TdaDataManager::UpdateDataViewTools() {
  if (!dataModule_) return;
  for (int i = 0; i < windows_.Count(); ++i) {
    TdaDataViewToolWin* window = windows_.GetWindow(i);
    TdaCustomDataView* view = window->DataView();
    if (!view) continue;
    // The buttons are updated only where the set of enabled tools really changed, since this runs
    // over all windows whenever one is made or deleted.
    const TdaToolSet before = view->EnabledTools();
    view->UpdateTools();
    if (view->EnabledTools() != before) window->UpdateButtons();
  }
}

void TdaDataManager::FreeDataViewWindows() {
  // Runs backwards because each step takes an entry out: with three windows, removing index 2
  // leaves 0 and 1 where they were.
  for (int i = windows_.Count() - 1; i >= 0; --i) {
    TdaDataViewToolWin* window = windows_.GetWindow(i);
    if (window->DataView())
      FreeDataViewWindow(window->DataView());
    else {
      windows_.Delete(i);
      delete window;
    }
  }
}

// A view without a window is ignored, so a second call for the same view does no harm. Links are
// removed and the geometry stored while the window still exists, and the list forgets it before it
// is freed.
void TdaDataManager::FreeDataViewWindow(TdaDataView* aView) {
  const int index = windows_.IndexOfDataView(aView);
  if (index < 0) return;
  TdaDataViewToolWin* window = windows_.GetWindow(index);
  if (linkManager_) linkManager_->RemoveLinksOfView(aView);
  window->StoreGeometry();
  windows_.Delete(index);
  if (window == deletingWindow_) {
    // Its delete command is still on the call stack: the window goes once the command is over.
    window->Release();
    // The cleared pointer tells DeleteDataViewEvent that the window has been dealt with.
    deletingWindow_ = nullptr;
    return;
  }
  delete window;
}

TdaDataViewToolWin* TdaDataManager::CreateDataViewWindow(TdaCustomDataView* aView) {
  // The window lists the pipeline's fields and the links stand on them. A view read from a layout
  // is out of step, and its pipeline has the fields its query selects only once brought in step.
  aView->ApplyDataSettings();
  auto* window = new TdaDataViewToolWin(scrollBox_);
  window->SetParent(scrollBox_);
  window->SetDataView(aView);
  window->OnDeleteDataView = TdaDataViewWindowEvent(this, &TdaDataManager::DeleteDataViewEvent);
  window->OnToolClick = TdaDataViewWindowEvent(this, &TdaDataManager::ToolClickEvent);
  HookLinkEvents(window);
  // The fields listed first: the window is made tall and wide enough for them.
  window->RefreshFieldList();
  PlaceDataViewWindow(window);
  window->Show();
  window->RefreshFieldList();
  // Added last, so the list holds only finished windows. If an earlier step throws, the half-built
  // window still belongs to scrollBox_, its owner.
  windows_.Add(window);
  return window;
}

// Places the window beside those already listed. If the rule gives a width of 120 and the columns
// need 150, the window gets 150; left, top and height are taken as given.
void TdaDataManager::PlaceDataViewWindow(TdaDataViewToolWin* aWindow) {
  std::vector<TdaPlacedWindow> placed;
  for (int i = 0; i < windows_.Count(); ++i) {
    TdaDataViewToolWin* window = windows_.GetWindow(i);
    if (window != aWindow) placed.push_back({window->Left(), window->Width()});
  }
  const TdaWindowPlace place = daPlaceNewWindow(placed, aWindow->GetContentHeight(), scrollBox_->ClientWidth(),
                                                scrollBox_->ClientHeight());
  // A horizontal scroll bar would take a row's room: the window is as wide as the columns need.
  aWindow->SetBounds(place.Left, place.Top, std::max(place.Width, aWindow->GetContentWidth()), place.Height);
}

// ---- the commands ----

void TdaDataManager::FileMenuClickEvent(TObject*) {
  TppDesignerWindow* window = DesignerWindow();
  TppCustomReport* report = currentReport_ ? currentReport_ : Report();
  // Worked out at each opening of the menu, as the report's SaveTo can change between two. Without
  // a report stFile is used, which hides the items. Entries 8, 9 and 10 are the layout's last
  // separator and tags 6 and 7.
  const bool shown = daFileItemsShown(window && window->AllowSaveToFile,
                                      report ? report->Template()->SaveTo() : stFile);
  // The separator before Import From File, and the two file commands.
  fileMenu_->Items(8)->SetVisible(shown);
  fileMenu_->Items(9)->SetVisible(shown);
  fileMenu_->Items(10)->SetVisible(shown);
}

void TdaDataManager::FileCommandClickEvent(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  switch (item->Tag()) {
    case daFileDataSettings: ShowDataSettingsDialog(); break;
    case daFileNew: NewDataView(); break;
    case daFileClose:
      if (designer_) designer_->Close();
      break;
    // Tags 3 to 5 follow the report's own SaveTo, while 6 and 7 run the same import and export
    // with stFile forced.
    case daFileImport: ImportDataModule(GetSaveTo()); break;
    case daFileMerge: MergeDataModule(GetSaveTo()); break;
    case daFileExport: ExportDataModule(GetSaveTo()); break;
    case daFileImportFromFile: ImportDataModule(stFile); break;
    case daFileExportToFile: ExportDataModule(stFile); break;
    default: break;
  }
}

void TdaDataManager::NewDataView() {
  if (!dataModule_)
    throw EDesignError(
        "TdaDataManager.NewDataView: Attempting to create a new dataview without a data module assigned.");
  if (!Report())
    throw EDesignError("TdaDataManager.NewDataView: Attempting to create a new dataview without a report assigned.");
  TdaDataView* created = nullptr;
  // A wizard that is cancelled or makes nothing leaves the page and the module unmarked.
  if (!wizardManager_->NewDataView(created) || !created) return;
  auto* view = dynamic_cast<TdaCustomDataView*>(created);
  if (!view) return;
  view->SetReport(currentReport_ ? currentReport_ : Report());
  CreateDataViewWindow(view);
  // Comes after the window is made, because links stand on windows. The data dictionary is passed
  // only when the settings use it, otherwise null.
  linkManager_->NewDataViewLinks(view, DataSettings()->UseDataDictionary() ? DataSettings()->DataDictionary() : nullptr);
  UpdateDataViewTools();
  MarkModuleModified();
}

void TdaDataManager::ToolClickEvent(TdaDataViewToolWin* aWindow) {
  TdaCustomDataView* view = aWindow->DataView();
  if (!view) return;
  // Tools 1 and 8 return here without marking the module modified; any other tool number opens the
  // wizard for the view.
  switch (view->SelectedTool()) {
    case 1: view->Preview(); return;
    case 8: linkManager_->EditLinks(view); return;
    default: break;
  }
  // The view is closed before the wizard may change its query, so this happens even when the
  // wizard then returns false.
  view->SetActive(false);
  if (!wizardManager_->EditDataView(view)) return;
  aWindow->UpdateButtons();
  aWindow->RefreshWindow();
  MarkModuleModified();
}

void TdaDataManager::DeleteDataViewEvent(TdaDataViewToolWin* aWindow) {
  TdaCustomDataView* view = aWindow->DataView();
  if (!view) return;
  // Set before the delete, so that FreeDataViewWindow releases this window instead of deleting it:
  // the window is the caller of this handler. The path is delete, DataViewRemovingEvent,
  // FreeDataViewWindow, which sets deletingWindow_ back to null.
  deletingWindow_ = aWindow;
  // The colour is given back while the view can still be asked for it.
  linkManager_->ReturnColor(view);
  // Freeing the view takes its window through the module's removing handler.
  delete view;
  if (deletingWindow_ == aWindow) {
    // The module did not hear of it (a view outside any module): the window goes all the same.
    FreeDataViewWindow(view);
    deletingWindow_ = nullptr;
  }
  MarkModuleModified();
  UpdateDataViewTools();
}

void TdaDataManager::WorkspaceMouseDownEvent(TObject*, TMouseButton, TShiftState Shift, Integer, Integer) {
  // Any mouse button will do, but only with Ctrl held; a plain click on the workspace does
  // nothing.
  if (Shift.Contains(ssCtrl)) ShowMetaDataDialog();
}

void TdaDataManager::DataSettingsChangeEvent(TObject*) {
  if (!hookedSettings_) return;
  // The working copy follows the designer's settings even while there is no module; the views are
  // told only when there is one.
  wizardManager_->SetDataSettings(hookedSettings_);
  if (!dataModule_) return;
  for (int i = 0; i < dataModule_->DataViewCount(); ++i)
    if (TdaCustomDataView* view = dataModule_->GetDataView(i)) view->DataSettingsChanged();
}

// The report's template decides first, then the module's; with neither, files are used.
TppSaveToType TdaDataManager::GetSaveTo() const {
  if (Report()) return Report()->Template()->SaveTo();
  if (dataModule_) return dataModule_->Template()->SaveTo();
  return stFile;
}

String TdaDataManager::GetDefaultExportName() const {
  if (!dataModule_ || !Report()) return String();
  String name = dataModule_->Template()->GetDescription();
  if (name.empty()) name = Report()->Template()->GetDescription() + " " + ppLoadStr(742);
  // The extension goes; a dot in a folder of the path is no extension.
  const std::size_t folderEnd = name.find_last_of("/\\");
  // The search starts after the last slash or backslash, or at 0 without one. In
  // "my.reports/Sales.v2.rtm" the slash is at 10, the search starts at 11 and finds the dot at 16,
  // which leaves "my.reports/Sales".
  const std::size_t dot = name.find('.', folderEnd == String::npos ? 0 : folderEnd + 1);
  if (dot != String::npos) name.erase(dot);
  return name;
}

// The window only reports mouse and key events; they go straight to the link manager and bypass
// the page.
void TdaDataManager::HookLinkEvents(TdaDataViewToolWin* aWindow) {
  TdaLinkManager* links = linkManager_.get();
  aWindow->OnLinkChange = TdaDataViewWindowEvent(links, &TdaLinkManager::LinkChangeEvent);
  aWindow->OnFieldMouseUp = TdaFieldMouseEvent(links, &TdaLinkManager::Drop);
  aWindow->OnListKeyDown = TdaListKeyEvent(links, &TdaLinkManager::DeleteKeyDown);
  aWindow->OnFieldMouseMove = TdaFieldMouseEvent(links, &TdaLinkManager::DragOver);
  aWindow->OnFieldMouseDown = TdaDataViewWindowEvent(links, &TdaLinkManager::FieldMouseDownEvent);
  aWindow->OnBeginLinkDrag = TdaFieldMouseEvent(links, &TdaLinkManager::BeginLinkDrag);
}
