/*
 * Holds the designer's settings and handlers in the component and pushes them into a window that
 * is made on demand. ShowModal gets the window through GetDesignerWindow, and CreateDesignerWindow
 * fills it in a fixed order that ends with the report and the stored preferences. While a window
 * exists, the setters write both the field and the window, and several getters answer from the
 * window. The shared state is window_, which is null while there is no window; the window's
 * destroy handler, Notification and the destructor clear it. ReadingOrLoading holds back part of
 * the forwarding while the component is being streamed in.
 */
#include "report/designer/window/Designer.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/QtImageGraphic.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataSettings.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Clears the window's modal flag however the modal run ends, unless the window went away.
class TModalScope {
 public:
  // The window must not be null; ShowModal tests it before making the guard.
  TModalScope(TppDesigner* aDesigner, TppDesignerWindow* aWindow) : designer_(aDesigner), window_(aWindow) {
    window_->AddState(TppDesignerState::Modal);
  }
  ~TModalScope() {
    // The saved pointer may be dangling by now, so it is only compared with the designer's current
    // pointer, which is null once the window has been freed. The designer itself has to outlive
    // the guard.
    if (designer_->DesignerWindow() == window_) window_->RemoveState(TppDesignerState::Modal);
  }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

 private:
  TppDesigner* designer_;
  TppDesignerWindow* window_;
};

}  // namespace

TppShowComponents TppDesigner::AllShowComponents() {
  // (1 << 20) - 1 is 1048575, bits 0 to 19, one for each of the twenty TppShowComponent values. A
  // value added to that enumeration needs the 20 raised with it.
  return TppShowComponents::FromBits((std::uint64_t{1} << 20) - 1);
}

TppDesigner::TppDesigner(TComponent* AOwner)
    : TppCommunicator(AOwner),
      dataSettings_(std::make_unique<TppDataSettings>(this)),
      icon_(std::make_unique<TIcon>()),
      showComponents_(AllShowComponents()),
      componentClasses_(std::make_unique<TStringList>()) {
  // The starting type and name are those of the storage class in force now, so applying them
  // unchanged keeps the current choice.
  const TppIniStorageClass* storage = TppIniStoragePlugIn::GetPlugInClass();
  iniStorageType_ = storage->StorageType();
  iniStorageName_ = storage->DefaultStorageName();
  // Icon() hands out the icon itself, so a caller can change it without going through SetIcon;
  // this handler carries such a change to the window.
  icon_->OnChange = [this](TObject* Sender) { IconChanged(Sender); };
  BuildComponentClassList();
}

TppDesigner::~TppDesigner() {
  if (window_) {
    if (window_->FormStyle() == fsMDIChild) {
      // Such a window frees itself: only the links back to this component go.
      DetachWindow();
      RemoveComponent(window_);
      window_ = nullptr;
    } else {
      // The handlers are detached and window_ is nulled before the delete, so whatever the dying
      // window still calls finds a designer without a window. The local copy keeps the pointer for
      // the delete.
      TppDesignerWindow* window = window_;
      DetachWindow();
      window_ = nullptr;
      delete window;
    }
  }
  // The report and the menu belong to others and may live on; without this they would later notify
  // a freed component.
  if (report_) report_->RemoveFreeNotification(this);
  report_ = nullptr;
  if (mergeMenu_) mergeMenu_->RemoveFreeNotification(this);
  // reset() nulls the pointer before it frees the settings, so a Notify that arrives during their
  // destruction fails its dataSettings_ test.
  dataSettings_.reset();
}

// Needs a window. It clears just the four handlers bound to this component's own methods; the
// application's handlers copied by CopyEventsToWindow stay in place, so a window that lives on
// still calls them.
void TppDesigner::DetachWindow() {
  window_->OnWindowDestroyed = nullptr;
  window_->OnReportDestroyed = nullptr;
  window_->OnShow = nullptr;
  window_->OnHelp = nullptr;
}

// ---- the window ----

void TppDesigner::ShowModal() {
  // Null comes back only at design time, and then nothing is shown.
  TppDesignerWindow* window = GetDesignerWindow();
  if (!window) return;
  {
    // The inner block ends the guard's life before the window is deleted below, so the modal flag
    // is removed from a window that still exists.
    TModalScope modal(this, window);
    window->ShowModal();
  }
  // A closed designer is made anew the next time, with the preferences it saved on closing.
  if (window_ == window && window->FormStyle() != fsMDIChild) delete window;
}

// A living window is returned as it is. The full set of settings is pushed once, at creation, and
// the setters keep the window current from then on.
TppDesignerWindow* TppDesigner::GetDesignerWindow() {
  if (window_) return window_;
  return CreateDesignerWindow();
}

// The order of the steps matters: the storage class is selected before LoadPreferences reads from
// it, the settings go in before the report, and the preferences come last because they override
// the component's values.
TppDesignerWindow* TppDesigner::CreateDesignerWindow() {
  if (window_) throw EDesignError("TppDesigner.CreateDesignerWindow: DesignerWindow already exists.");
  if (IsDesigning()) return nullptr;
  // 1-2.
  ApplyStorage();
  window_ = new TppDesignerWindow(this);
  window_->AfterConstruction();
  // This makes the window's freeing arrive in Notification as well, a second way for window_ to be
  // cleared beside OnWindowDestroyed.
  window_->FreeNotification(this);
  // 3.
  window_->OnWindowDestroyed = TNotifyEvent(this, &TppDesigner::WindowDestroyed);
  window_->OnReportDestroyed = TNotifyEvent(this, &TppDesigner::ReportDestroyed);
  window_->OnShow = TNotifyEvent(this, &TppDesigner::WindowShow);
  window_->OnHelp = TppHelpEvent(this, &TppDesigner::WindowHelp);
  // 4.
  if (mergeMenu_) window_->mnuMain->Merge(mergeMenu_);
  // 5.
  if (!(showComponents_ == AllShowComponents())) window_->SetComponentClasses(componentClasses_.get());
  // 6.
  window_->SetTabsVisible(tabsVisible_);
  // The fields are read directly, not through the getters: window_ is already set, so
  // WindowHeight() or ShowData() would answer with the new form's own values. A setting added here
  // also needs its setter to forward later changes.
  window_->AllowDataSettingsChange = allowDataSettingsChange_;
  window_->AllowSaveToFile = allowSaveToFile_;
  window_->SetCaption(caption_);
  window_->DataSettings = dataSettings_.get();
  window_->SetIcon(icon_.get());
  window_->SetPosition(position_);
  window_->SetShowData(showData_);
  window_->SetHeight(windowHeight_);
  window_->SetLeft(windowLeft_);
  window_->SetTop(windowTop_);
  window_->SetWidth(windowWidth_);
  window_->SetWindowState(windowState_);
  window_->SetTag(windowTag_);
  // 7.
  CopyEventsToWindow();
  // 8.
  window_->SetReport(report_);
  // 9. The stored position and size win over the ones above.
  window_->LoadPreferences();
  return window_;
}

// Runs once per window; later changes arrive through the setters made by the macro below.
// Assigning one of the public handler fields directly does not reach a living window. OnShow and
// OnHelp are left out because the window's own slots hold WindowShow and WindowHelp, which call
// the application's handlers in turn.
void TppDesigner::CopyEventsToWindow() {
  window_->OnActivate = OnActivate;
  window_->OnAssignField = OnAssignField;
  window_->OnClose = OnClose;
  window_->OnCloseQuery = OnCloseQuery;
  window_->OnCreateReport = OnCreateReport;
  window_->OnCreateComponent = OnCreateComponent;
  window_->OnCustomOpenDoc = OnCustomOpenDoc;
  window_->OnCustomSaveDoc = OnCustomSaveDoc;
  window_->OnDestroyComponent = OnDestroyComponent;
  window_->OnDeactivate = OnDeactivate;
  window_->OnDestroy = OnDestroy;
  window_->OnGetDataNames = OnGetDataNames;
  window_->OnGetDisplayFormats = OnGetDisplayFormats;
  window_->OnGetFields = OnGetFields;
  window_->OnHide = OnHide;
  window_->OnResize = OnResize;
  window_->OnReportSelected = OnReportSelected;
  window_->OnSelectionChanged = OnSelectionChanged;
  window_->OnTabChange = OnTabChange;
  window_->OnTabChanged = OnTabChanged;
  window_->OnValidateComponent = OnValidateComponent;
}

// The choice is process-wide, so it is made again before each window and after each change while
// one exists. With an unknown type neither the class nor the name is touched, which keeps the two
// matched.
void TppDesigner::ApplyStorage() {
  const TppIniStorageClass* storage = TppIniStoragePlugIns::FindPlugInClass(iniStorageType_);
  if (!storage) return;
  TppIniStoragePlugIn::SetPlugInClass(storage);
  TppIniStoragePlugIn::SetStorageName(iniStorageName_);
}

// The window is already on its way out, so it is neither deleted nor called here.
void TppDesigner::WindowDestroyed(TObject*) { window_ = nullptr; }

// Called by the window when its report goes. Notification may have nulled report_ already, hence
// the test.
void TppDesigner::ReportDestroyed(TObject*) {
  if (report_) report_->RemoveFreeNotification(this);
  report_ = nullptr;
}

// SetRSLInterface and SetRSLOptions pass over a hidden window, so the current values are delivered
// at each showing. This happens before the application's OnShow, which receives the window, not
// this component, as sender.
void TppDesigner::WindowShow(TObject*) {
  if (window_) {
    window_->SetTabsVisible(tabsVisible_);
    window_->SetRSLInterface(rslInterface_);
    window_->SetRSLOptions(rslOptions_);
  }
  OnShow.CallIfAssigned(window_);
}

// The component's values are filled in first so that OnHelp can overrule them. OnHelp is called
// even when help is disabled, and an empty helpFile_ leaves the file name the window passed in.
void TppDesigner::WindowHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp) {
  aCallHelp = enableHelp_;
  if (!helpFile_.empty()) aHelpFile = helpFile_;
  OnHelp.CallIfAssigned(Sender, aHelpFile, aKeyphrase, aCallHelp);
}

void TppDesigner::IconChanged(TObject*) {
  if (window_) window_->SetIcon(icon_.get());
}

// OnCreate fires here and not in the constructor, because handlers read from a form's stream are
// not assigned until after construction.
void TppDesigner::Loaded() {
  TppCommunicator::Loaded();
  OnCreate.CallIfAssigned(this);
}

// The pointers are only nulled and nothing is called on the leaving component, which may be partly
// destroyed. The three tests are independent of each other.
void TppDesigner::Notification(TComponent* AComponent, TOperation Operation) {
  TppCommunicator::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == report_) report_ = nullptr;
  if (AComponent == mergeMenu_) mergeMenu_ = nullptr;
  if (AComponent == window_) window_ = nullptr;
}

// Operation 0 from the data dictionary that the settings refer to drops that reference. Both
// pointers are cast to TObject* so that the comparison is one of identity between two different
// static types.
void TppDesigner::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation == 0 && dataSettings_ && aCommunicator &&
      static_cast<TObject*>(dataSettings_->DataDictionary()) == static_cast<TObject*>(aCommunicator))
    dataSettings_->SetDataDictionary(nullptr);
}

// ---- the component class list ----

void TppDesigner::BuildComponentClassList() {
  // The list starts with every registered class and loses the hidden ones, so a registered class
  // that matches no TppShowComponent name stays on offer.
  componentClasses_->Clear();
  if (TppRegList* registered = GetComponentRegList())
    for (int i = 0; i < registered->Count(); ++i) componentClasses_->Add(registered->Strings(i));
  const std::vector<String>& names = TypeInfo<TppShowComponent>()->EnumNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (showComponents_.Contains(static_cast<TppShowComponent>(i))) continue;
    // The two-letter prefix is replaced: "scLabel" gives "Label" and then "TppLabel". The cast
    // above relies on the enumeration running from 0 without gaps, in step with its names. A class
    // that is not registered gives a negative index and is passed over.
    const String className = "Tpp" + names[i].substr(2);
    const int index = componentClasses_->IndexOf(className);
    if (index >= 0) componentClasses_->Delete(index);
  }
}

void TppDesigner::SetShowComponents(TppShowComponents value) {
  // The list is rebuilt before it is handed on. It goes to a living window even when everything is
  // shown again, so that classes hidden earlier can return.
  showComponents_ = value;
  BuildComponentClassList();
  if (window_) window_->SetComponentClasses(componentClasses_.get());
}

// ---- the scripting options ----

void TppDesigner::SetRSLInterface(TppRSLInterfaceOptions value) {
  // Setting the same value again returns before the options are recomputed, so a choice made
  // through SetRSLOptions survives it.
  if (value == rslInterface_) return;
  const TppRSLInterfaceOptions old = rslInterface_;
  rslInterface_ = value;
  // While streaming, the options are left alone, so one property being read does not overwrite the
  // other.
  if (ReadingOrLoading()) return;
  if (window_ && window_->Visible()) window_->SetRSLInterface(value);
  // No interface clears the options, the dialog alone allows just the variables, and a newly added
  // notebook tab turns on all six. In other cases the options stay: going from {riNotebookTab} to
  // {riDialog, riNotebookTab} changes none, because the tab was there before.
  if (value.Empty())
    rslOptions_ = {};
  else if (value == TppRSLInterfaceOptions{riDialog})
    rslOptions_ = {roViewVariables, roEditVariables};
  else if (value.Contains(riNotebookTab) && !old.Contains(riNotebookTab))
    rslOptions_ = {roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals, roEditGlobals};
}

void TppDesigner::SetRSLOptions(TppRSLOptions value) {
  // Without an interface the value is ignored and the stored options stay as they were.
  if (rslInterface_.Empty()) return;
  TppRSLOptions options;
  if (rslInterface_ == TppRSLInterfaceOptions{riDialog}) {
    // The dialog deals with variables only, and viewing them cannot be turned off:
    // {roEditVariables, roEditEvents} becomes {roViewVariables, roEditVariables}.
    options = (value * TppRSLOptions{roViewVariables, roEditVariables}) + roViewVariables;
  } else {
    options = value + roViewVariables;
    // Editing implies viewing, so {roEditEvents} becomes {roViewVariables, roViewEvents,
    // roEditEvents}.
    if (value.Contains(roEditEvents)) options += TppRSLOptions{roViewEvents};
    if (value.Contains(roEditGlobals)) options += TppRSLOptions{roViewGlobals};
  }
  rslOptions_ = options;
  if (window_ && window_->Visible()) window_->SetRSLOptions(options);
}

// ---- setters that reach the window ----

void TppDesigner::SetAllowDataSettingsChange(bool value) {
  allowDataSettingsChange_ = value;
  if (window_) window_->AllowDataSettingsChange = value;
}

void TppDesigner::SetAllowSaveToFile(bool value) {
  allowSaveToFile_ = value;
  if (window_) window_->AllowSaveToFile = value;
}

void TppDesigner::SetCaption(const String& value) {
  caption_ = value;
  if (window_) window_->SetCaption(value);
}

void TppDesigner::SetDataSettings(TppDataSettings* value) {
  // Null changes nothing in the settings. The window is given the component's own object, not the
  // caller's, so the component must outlive its use there.
  if (value) dataSettings_->Assign(value);
  if (window_) window_->DataSettings = dataSettings_.get();
}

void TppDesigner::SetIcon(TIcon* value) {
  if (value) icon_->Assign(value);
  if (window_) window_->SetIcon(icon_.get());
}

void TppDesigner::SetMergeMenu(TMainMenu* value) {
  // The old menu's notification is withdrawn before the pointer changes; the new menu is
  // registered so that Notification can null the pointer when the menu is freed.
  if (mergeMenu_) mergeMenu_->RemoveFreeNotification(this);
  mergeMenu_ = value;
  if (mergeMenu_) mergeMenu_->FreeNotification(this);
  if (window_) window_->mnuMain->Merge(value);
}

void TppDesigner::SetPosition(TPosition value) {
  position_ = value;
  if (window_) window_->SetPosition(value);
}

void TppDesigner::SetReport(TppReport* value) {
  // Setting the same report again must not detach it from the window and attach it anew.
  if (report_ == value) return;
  TppReport* old = report_;
  if (old) old->RemoveFreeNotification(this);
  report_ = value;
  if (report_) report_->FreeNotification(this);
  if (!window_) return;
  // The window lets go of the old report before it receives the new one. While the component is
  // streaming, the new report is kept in the field only.
  if (old) window_->SetReport(nullptr);
  if (!ReadingOrLoading()) window_->SetReport(value);
}

bool TppDesigner::ShowData() const { return window_ ? window_->ShowData() : showData_; }

void TppDesigner::SetShowData(bool value) {
  showData_ = value;
  if (window_) window_->SetShowData(value);
}

void TppDesigner::SetIniStorageType(const String& value) {
  // An unknown name keeps the earlier type. Without a window the new type is only remembered, and
  // CreateDesignerWindow applies it.
  const TppIniStorageClass* storage = TppIniStoragePlugIns::FindPlugInClass(value);
  if (!storage) return;
  iniStorageType_ = value;
  if (window_) ApplyStorage();
}

void TppDesigner::SetIniStorageName(const String& value) {
  iniStorageName_ = value;
  if (window_) ApplyStorage();
}

void TppDesigner::SetTabsVisible(bool value) {
  tabsVisible_ = value;
  // A value held back while loading is not lost, since WindowShow sends the field again.
  if (window_ && !ReadingOrLoading()) window_->SetTabsVisible(value);
}

bool TppDesigner::Visible() const { return window_ ? window_->Visible() : visible_; }

// Without a window this only records the value; it neither makes nor shows one.
void TppDesigner::SetVisible(bool value) {
  visible_ = value;
  if (window_) window_->SetVisible(value);
}

// After SetWindowHeight(500), a user who stretches the form to 700 makes this answer 700 while
// windowHeight_ stays 500; once the window is gone the answer is 500 again. The other window
// getters work the same way.
Integer TppDesigner::WindowHeight() const { return window_ ? window_->Height() : windowHeight_; }
void TppDesigner::SetWindowHeight(Integer value) {
  windowHeight_ = value;
  if (window_) window_->SetHeight(value);
}

Integer TppDesigner::WindowLeft() const { return window_ ? window_->Left() : windowLeft_; }
void TppDesigner::SetWindowLeft(Integer value) {
  windowLeft_ = value;
  if (window_) window_->SetLeft(value);
}

Integer TppDesigner::WindowTop() const { return window_ ? window_->Top() : windowTop_; }
void TppDesigner::SetWindowTop(Integer value) {
  windowTop_ = value;
  if (window_) window_->SetTop(value);
}

Integer TppDesigner::WindowWidth() const { return window_ ? window_->Width() : windowWidth_; }
void TppDesigner::SetWindowWidth(Integer value) {
  windowWidth_ = value;
  if (window_) window_->SetWidth(value);
}

TWindowState TppDesigner::WindowState() const { return window_ ? window_->WindowState() : windowState_; }
void TppDesigner::SetWindowState(TWindowState value) {
  windowState_ = value;
  if (window_) window_->SetWindowState(value);
}

Integer TppDesigner::WindowTag() const { return window_ ? window_->Tag() : windowTag_; }
void TppDesigner::SetWindowTag(Integer value) {
  windowTag_ = value;
  if (window_) window_->SetTag(value);
}

// ---- events ----

#define KOVAR_DESIGNER_EVENT_SETTER(Name, Type)  \
  void TppDesigner::Set##Name(Type value) {      \
    Name = value;                                \
    if (window_) window_->Name = value;          \
  }

// Each line makes one setter that stores the handler and passes it to a living window. An event
// added here needs a line in CopyEventsToWindow too, or a window made later will not have it.
KOVAR_DESIGNER_EVENT_SETTER(OnActivate, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnDeactivate, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnDestroy, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnHide, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnResize, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnCustomOpenDoc, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnCustomSaveDoc, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnReportSelected, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnTabChanged, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnAssignField, TNotifyEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnClose, TCloseEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnCloseQuery, TCloseQueryEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnCreateComponent, TppComponentEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnDestroyComponent, TppComponentEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnCreateReport, TppCreateReportEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnGetDataNames, TppGetDataNamesEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnGetDisplayFormats, TppGetDisplayFormatsEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnGetFields, TppGetFieldsEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnSelectionChanged, TppSetSelectionEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnTabChange, TppTabChangeEvent)
KOVAR_DESIGNER_EVENT_SETTER(OnValidateComponent, TppValidateComponentEvent)

#undef KOVAR_DESIGNER_EVENT_SETTER

// ---- streaming ----

void TppDesigner::Publish(TPublisher<TppDesigner>& p) {
  // The defaults have to equal the field initialisers in the header: a property at its default is
  // not written, so a reader gets whatever the constructor set. WindowHeight, for example, is 400
  // in both places.
  p.Property("AllowDataSettingsChange", &TppDesigner::AllowDataSettingsChange, &TppDesigner::SetAllowDataSettingsChange)
      .Default(false);
  p.Property("AllowSaveToFile", &TppDesigner::AllowSaveToFile, &TppDesigner::SetAllowSaveToFile).Default(true);
  p.Property("Caption", &TppDesigner::Caption, &TppDesigner::SetCaption);
  p.Property("DataSettings", &TppDesigner::DataSettings, &TppDesigner::SetDataSettings);
  p.Property("EnableHelp", &TppDesigner::EnableHelp, &TppDesigner::SetEnableHelp).Default(true);
  p.Property("HelpFile", &TppDesigner::HelpFile, &TppDesigner::SetHelpFile);
  p.Property("MergeMenu", &TppDesigner::MergeMenu, &TppDesigner::SetMergeMenu);
  p.Property("Position", &TppDesigner::Position, &TppDesigner::SetPosition).Default(poScreenCenter);
  p.Property("ShowComponents", &TppDesigner::ShowComponents, &TppDesigner::SetShowComponents)
      .Default(AllShowComponents());
  // This stands before RSLOptions because SetRSLOptions judges its value by the interface already
  // set.
  p.Property("RSLInterface", &TppDesigner::RSLInterface, &TppDesigner::SetRSLInterface)
      .Default(TppRSLInterfaceOptions{riDialog, riNotebookTab});
  p.Property("RSLOptions", &TppDesigner::RSLOptions, &TppDesigner::SetRSLOptions)
      .Default(TppRSLOptions::FromBits(63));
  p.Property("Report", &TppDesigner::Report, &TppDesigner::SetReport);
  p.Property("ShowData", &TppDesigner::ShowData, &TppDesigner::SetShowData).Default(true);
  p.Property("IniStorageType", &TppDesigner::IniStorageType, &TppDesigner::SetIniStorageType);
  p.Property("IniStorageName", &TppDesigner::IniStorageName, &TppDesigner::SetIniStorageName);
  p.Property("TabsVisible", &TppDesigner::TabsVisible, &TppDesigner::SetTabsVisible).Default(true);
  p.Property("Visible", &TppDesigner::Visible, &TppDesigner::SetVisible).Default(true);
  p.Property("WindowHeight", &TppDesigner::WindowHeight, &TppDesigner::SetWindowHeight).Default(400);
  p.Property("WindowLeft", &TppDesigner::WindowLeft, &TppDesigner::SetWindowLeft).Default(100);
  p.Property("WindowTop", &TppDesigner::WindowTop, &TppDesigner::SetWindowTop).Default(50);
  p.Property("WindowWidth", &TppDesigner::WindowWidth, &TppDesigner::SetWindowWidth).Default(600);
  p.Property("WindowState", &TppDesigner::WindowState, &TppDesigner::SetWindowState).Default(wsNormal);
  p.Property("WindowTag", &TppDesigner::WindowTag, &TppDesigner::SetWindowTag).Default(0);
}

void RegisterDesignerComponentClasses() { RegisterClass(TppDesigner::StaticClass()); }

void UnregisterDesignerComponentClasses() { UnRegisterClass(TppDesigner::StaticClass()); }
