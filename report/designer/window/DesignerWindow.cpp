// The designer window's construction, destruction, settings and report binding. Pages and the
// preview: DesignerWindowPages.cpp; closing and preferences: DesignerWindowClosing.cpp.
#include "report/designer/window/DesignerWindow.h"

#include <set>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/Streams.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DocHistory.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/docks/ToolbarManager.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/engine/Band.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/foundation/ResourceManager.h"
#include "report/preview/Preview.h"

namespace {

// The window's base caption, until the designer component gives its own.
constexpr const char* kDefaultCaption = "DozudoDeduzuv";

// The owner and the parent are separate: the owner frees the panel, the parent shows it. The
// caption is emptied after the naming so that no text, such as the name, is left on the panel.
TPanel* NewPanel(TComponent* aOwner, TWinControl* aParent, const String& aName, TAlign aAlign) {
  auto* panel = new TPanel(aOwner);
  panel->SetName(aName);
  panel->SetParent(aParent);
  panel->SetAlign(aAlign);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption("");
  return panel;
}

// The window's toolbars through the toolbar manager.
class TManagedToolbars : public IppDesignerToolbars {
 public:
  explicit TManagedToolbars(TppDesignerWindow* aWindow) : window_(aWindow), manager_(aWindow) {}
  TppToolbarManager& Manager() { return manager_; }
  void Activate() override { manager_.DesignerActivated(true); }
  void Deactivate() override { manager_.DesignerActivated(false); }
  void ShowFloating() override { manager_.ShowFloatingBars(); }
  void HideFloating() override { manager_.HideFloatingBars(); }
  // This one goes to the window's tool windows instead of the manager, because showing the
  // selection needs the window's state. They in turn work on the bars that WireToolbars and
  // ConnectToolbarActions connected.
  void Refresh() override { window_->ToolWindows().RefreshToolbars(); }
  void SetComponentClasses(TStrings* aClasses) override {
    // The set drops duplicates and the list's order: A, B, A reaches the manager as A and B.
    std::set<String> names;
    for (int i = 0; i < aClasses->Count(); ++i) names.insert(aClasses->Strings(i));
    manager_.SetComponentClasses(std::move(names));
  }
  void SaveSettings() override { manager_.SaveSettings(); }
  String PressedComponentClass() const override {
    // The manager's last component button may have been released since, so its Down state decides.
    // A released button gives the empty name, the same answer as no button at all.
    TppToolbarButton* button = manager_.LastComponentButton();
    return button && button->Down() ? button->Name() : String();
  }
  void PressSelectButton() override {
    // Releasing the component button makes PressedComponentClass answer empty from here on, even
    // though the manager may still remember that button as the last one.
    if (TppToolbarButton* last = manager_.LastComponentButton()) last->SetDown(false);
    if (TppToolbarButton* select = manager_.SelectButton()) select->SetDown(true);
  }
  TEdit* EditBox() const override {
    auto* bar = dynamic_cast<TppEditToolbar*>(manager_.FindBar("Edit"));
    return bar ? bar->Edit() : nullptr;
  }
  void LanguageChanged(Integer aLanguageIndex) override { manager_.SetLanguage(aLanguageIndex); }

 private:
  TppDesignerWindow* window_;
  TppToolbarManager manager_;
};

TppDock97* NewDock(TComponent* aOwner, TWinControl* aParent, const char* aName, TppDockPosition aPosition) {
  auto* dock = new TppDock97(aOwner);
  dock->SetName(aName);
  dock->SetPosition(aPosition);
  dock->SetParent(aParent);
  return dock;
}

}  // namespace

TppDesignerWindow::TppDesignerWindow(TComponent* AOwner) : TppComponentDesigner(AOwner) {
  CreateNew();
  // An owner of the host's design window class means hosted mode.
  hosted_ = AOwner && AOwner->ClassName() == "TppDesignWindow";
  // The order matters. The menu, preview, workspace and ruler need the controls of BuildControls
  // as parents or targets, the docks need the design page, the recent layouts need the File menu,
  // and the preferences come after everything they may set. A step moved ahead of what it uses
  // would meet a null pointer.
  try {
    HookApplicationKeys();
    CreateOwnState();
    BuildControls();
    menus_.BuildMenu();
    CreatePreview();
    CreateWorkspace();
    CreateHorizontalRuler();
    CreateDefaultFont();
    TakeTabStopsOffPages();
    CreateDocksAndToolbars();
    SizeStatusPanels();
    CreateDocHistory();
    CreatePagesAndLoadPreferences();
    StartOnDesignPage();
  } catch (...) {
    // The destructor does not run for a half-made window: the hook must not outlive it.
    if (hooked_) Application->UnhookMainWindow(hookId_);
    // These parts are freed here while the window's other members still exist. Left to the
    // language, they would go after this handler, in the reverse order of their declaration.
    hooked_ = false;
    pages_.reset();
    docHistory_.reset();
    toolbars_.reset();
    throw;
  }
}

// While active, the application's menu must not act on the designer's keystrokes.
void TppDesignerWindow::HookApplicationKeys() {
  // The hook captures this window, so it must be removed before the window goes, in the destructor
  // or in the constructor's handler. The flag is set after the call returns, so a hook that failed
  // to register is not removed.
  hookId_ = Application->HookMainWindow([this](TMessage& Message) { return HookMessage(Message); });
  hooked_ = true;
}

// SetComponentClasses, SetToolbars and SetIcon use these objects without a null check, so they are
// made before any control or toolbar exists.
void TppDesignerWindow::CreateOwnState() {
  fieldNames_ = std::make_unique<TStringList>();
  componentClasses_ = std::make_unique<TStringList>();
  icon_ = std::make_unique<TIcon>();
}

// The preview on its page; while it prints, the Report shows its print dialog.
void TppDesignerWindow::CreatePreview() {
  preview_ = TppPreviewPlugIn::CreatePreviewPlugIn(tshPreview);
  preview_->BeforePreviewPrint = TNotifyEvent(this, &TppDesignerWindow::PreviewBeforePrint);
  preview_->AfterPreviewPrint = TNotifyEvent(this, &TppDesignerWindow::PreviewAfterPrint);
  preview_->SetStatusBar(stbStatusBar);
  // The viewer may be null, and each use of it in this file is guarded for that. The preview
  // itself is taken to exist.
  viewer_ = preview_->Viewer();
  if (viewer_) viewer_->SetDesignerPreview(true);
  tbsReport->SetVisible(false);
}

// The workspace and the hidden edit that takes the keyboard for it.
void TppDesignerWindow::CreateWorkspace() {
  workspace_ = new TppWorkspace(this);
  workspace_->SetParent(sbxWorkspace);
  workspace_->SetBounds(0, 0, 0, 0);
  workspace_->SetColor(clWindow);
  hiddenEdit_ = new TEdit(this);
  // The edit has no size, so it takes the focus without being seen; Activate gives it the focus.
  // Its keys go to the same handler as the form's own.
  hiddenEdit_->SetParent(workspace_);
  hiddenEdit_->SetBounds(0, 0, 0, 0);
  hiddenEdit_->OnKeyDown = TKeyEvent(this, &TppDesignerWindow::FormKeyDown);
  OnKeyDown = TKeyEvent(this, &TppDesignerWindow::FormKeyDown);
  design_.WireWorkspace();
}

void TppDesignerWindow::CreateHorizontalRuler() {
  horizontalRuler_ = new TppRuler(this);
  horizontalRuler_->SetParent(pnlHorizontalRuler);
  horizontalRuler_->SetOrientation(roHorizontal);
  // The ruler begins to the right of the vertical one, so that it starts where the workspace does.
  // With the sizes from BuildControls that is left 23, width 768 and height 23; it runs past the
  // panel's right edge, which cuts it off.
  horizontalRuler_->SetBounds(pnlVerticalRuler->Width(), 0, Width(), pnlHorizontalRuler->Height());
  design_.WireRuler(horizontalRuler_);
}

// The font new text components get.
void TppDesignerWindow::CreateDefaultFont() {
  defaultFont_ = std::make_unique<TFont>();
  defaultFont_->SetName("Arial");
  defaultFont_->SetSize(10);
  defaultFont_->SetColor(clBlack);
}

void TppDesignerWindow::TakeTabStopsOffPages() {
  // With tab stops the Tab key could move the focus onto the pages, away from the hidden edit that
  // takes the workspace's keys.
  pgcDesigner->SetTabStop(false);
  tshDesign->SetTabStop(false);
  tshPreview->SetTabStop(false);
}

// The four docks of the design page and the toolbars in them. The side docks flank the rulers and
// the workspace together, so a tool window docked there moves both rulers' zero with the workspace.
void TppDesignerWindow::CreateDocksAndToolbars() {
  toolWindows_.CreateSelectReportButton();
  TppDock97* top = NewDock(this, tshDesign, "dckDesignTop", ppdpTop);
  TppDock97* bottom = NewDock(this, tshDesign, "dckDesignBottom", ppdpBottom);
  TppDock97* left = NewDock(this, tshDesign, "dckDesignLeft", ppdpLeft);
  TppDock97* right = NewDock(this, tshDesign, "dckDesignRight", ppdpRight);
  // The toolbars stay in a local until their settings are loaded. Until then toolbars_ is null, so
  // the window's guarded calls skip them, and an exception frees them with the local.
  // ConnectToolbarActions follows once the window holds them.
  auto toolbars = std::make_unique<TManagedToolbars>(this);
  // SetDocks takes right before left, unlike the order in which the docks are made above.
  toolbars->Manager().SetDocks(top, bottom, right, left);
  toolWindows_.WireToolbars(toolbars->Manager());
  toolbars->Manager().LoadSettings();
  toolbars_ = std::move(toolbars);
  toolWindows_.ConnectToolbarActions();
}

// The recent layouts under File.
void TppDesignerWindow::CreateDocHistory() {
  docHistory_ = std::make_unique<TppDocHistory>(this, mniFile);
  docHistory_->SetOnMenuItemClick(TNotifyEvent(&files_, &TppDesignerFileCommands::HistoryItemClick));
}

// Loading the preferences loads the page modules' own, so the modules come first.
void TppDesignerWindow::CreatePagesAndLoadPreferences() {
  pages_ = std::make_unique<TppDesignPages>(this, pgcDesigner);
  pages_->Rebuild();
  LoadPreferences();
}

void TppDesignerWindow::StartOnDesignPage() {
  pgcDesigner->SetActivePage(tshDesign);
  lastAllowedPage_ = tshDesign;
  // The handlers are attached last, so page and tab changes made during the construction,
  // including the one to the design page just above, do not run them.
  pgcDesigner->OnChanging = TTabChangingEvent(this, &TppDesignerWindow::PageChanging);
  pgcDesigner->OnChange = TNotifyEvent(this, &TppDesignerWindow::PageChange);
  tbsReport->OnChange = TNotifyEvent(this, &TppDesignerWindow::ReportTabChange);
}

TppDesignerWindow::~TppDesignerWindow() {
  if (hooked_) Application->UnhookMainWindow(hookId_);
  hooked_ = false;
  // A window that goes without closing (freed with its designer) keeps its place all the same.
  try {
    // The preferences are saved while the controls, toolbars and pages they describe still exist,
    // and before the Destroying state is set.
    SavePreferences();
  } catch (const Exception&) {
    // An unwritable settings storage must not stop the window from going.
  }
  OnWindowDestroyed.CallIfAssigned(this);
  // From here SetReport and SetCurrentReport leave the tabs and the workspace's visibility alone,
  // and NotifyModified does nothing.
  AddState(TppDesignerState::Destroying);
  SetMenu(nullptr);
  design_.ClearSelection(false);
  delete horizontalRuler_;
  horizontalRuler_ = nullptr;
  // The report is detached before the pages and the preview are freed, because SetReport still
  // passes the null report to both the viewer and the pages. With no report bound the call changes
  // nothing.
  SetReport(nullptr);
  pages_.reset();
  if (preview_) {
    if (viewer_) viewer_->SetReport(nullptr);
    delete preview_;
    preview_ = nullptr;
    viewer_ = nullptr;
  }
  defaultFont_.reset();
  docHistory_.reset();
  snapshot_.reset();
  design_.FreeMarks();
  // The window owns both controls, so for an MDI child they are left to be freed with its other
  // components. Otherwise the edit is deleted before the workspace, its parent.
  if (FormStyle() != fsMDIChild) {
    delete hiddenEdit_;
    delete workspace_;
  }
  hiddenEdit_ = nullptr;
  workspace_ = nullptr;
  toolbars_.reset();
}

void TppDesignerWindow::BuildControls() {
  SetBounds(Left(), Top(), 768, 558);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  SetShowHint(true);
  // The form's own setter changes the shown text and leaves baseCaption_ alone. UpdateCaption
  // later replaces this text with one built from that field.
  TForm::SetCaption(kDefaultCaption);

  Panel3 = NewPanel(this, this, "Panel3", alTop);
  Panel3->SetHeight(2);
  Panel4 = NewPanel(this, this, "Panel4", alTop);
  Panel4->SetHeight(2);
  stbStatusBar = new TStatusBar(this);
  stbStatusBar->SetName("stbStatusBar");
  stbStatusBar->SetParent(this);
  stbStatusBar->SetAlign(alBottom);

  pgcDesigner = new TPageControl(this);
  pgcDesigner->SetName("pgcDesigner");
  pgcDesigner->SetParent(this);
  pgcDesigner->SetAlign(alClient);
  tshDesign = new TTabSheet(this);
  tshDesign->SetName("tshDesign");
  tshDesign->SetPageControl(pgcDesigner);
  tshDesign->SetCaption("Design");
  tshPreview = new TTabSheet(this);
  tshPreview->SetName("tshPreview");
  tshPreview->SetPageControl(pgcDesigner);
  tshPreview->SetCaption("Preview");

  tbsReport = new TTabSet(this);
  tbsReport->SetName("tbsReport");
  tbsReport->SetParent(tshDesign);
  tbsReport->SetAlign(alBottom);
  tbsReport->Font()->SetName("Small Fonts");
  tbsReport->Font()->SetSize(7);
  // This panel takes what the tab set and the docks leave of the design page. Inside it the rulers
  // take the top and left strips, and the scroll box gets the rest.
  pnlDesign = NewPanel(this, tshDesign, "pnlDesign", alClient);
  pnlHorizontalRuler = NewPanel(this, pnlDesign, "pnlHorizontalRuler", alTop);
  pnlHorizontalRuler->SetHeight(23);
  pnlVerticalRuler = NewPanel(this, pnlDesign, "pnlVerticalRuler", alLeft);
  pnlVerticalRuler->SetWidth(23);
  sbxWorkspace = new TScrollBox(this);
  sbxWorkspace->SetName("sbxWorkspace");
  sbxWorkspace->SetParent(pnlDesign);
  sbxWorkspace->SetAlign(alClient);
  sbxWorkspace->SetColor(clBtnShadow);
  sbxWorkspace->SetBorderStyle(bsNone);
  pbxBackground = new TPaintBox(this);
  pbxBackground->SetName("pbxBackground");
  pbxBackground->SetParent(sbxWorkspace);
}

// The item is found by its component name among the components the window owns. The result is null
// if there is none or if the name belongs to something other than a menu item, so callers check
// it.
TMenuItem* TppDesignerWindow::MenuItemNamed(const String& aName) const {
  return dynamic_cast<TMenuItem*>(FindComponent(aName));
}

void TppDesignerWindow::SizeStatusPanels() {
  stbStatusBar->Panels()->Clear();
  auto* first = static_cast<TStatusPanel*>(stbStatusBar->Panels()->Add());
  first->SetWidth(90);
  // Measured in the form's font.
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  const char* texts[] = {"Ready.", "Left", "Top", "Width"};
  for (const char* text : texts) {
    auto* panel = static_cast<TStatusPanel*>(stbStatusBar->Panels()->Add());
    // The eight X characters leave room for a value after the word: "Left" is measured as
    // "LeftXXXXXXXX". With the fixed panel of 90 the bar ends up with five panels.
    panel->SetWidth(measure.Canvas()->TextWidth(String(text) + "XXXXXXXX"));
  }
}

bool TppDesignerWindow::HookMessage(TMessage& Message) {
  // Returning true claims the message, so the application does not go on to offer the key to its
  // main menu. An inactive window or an MDI child claims nothing.
  if (!Active() || FormStyle() == fsMDIChild) return false;
  return Message.Msg == CM_APPKEYDOWN || Message.Msg == CM_APPSYSCOMMAND;
}

void TppDesignerWindow::SetToolbars(std::unique_ptr<IppDesignerToolbars> aToolbars) {
  toolbars_ = std::move(aToolbars);
  // Classes given before the toolbars are passed on now, so the two setters can be called in
  // either order. An empty list is not passed, which leaves the new toolbars with the classes they
  // have.
  if (toolbars_ && componentClasses_->Count() > 0) toolbars_->SetComponentClasses(componentClasses_.get());
}

// ---- settings ----

void TppDesignerWindow::SetShowData(bool value) {
  // The value is kept even with no current report; SetCurrentReport applies it to the next report
  // it binds.
  showData_ = value;
  if (!currentReport_) return;
  if (value)
    currentReport_->AddFlags(ppcfLiveData);
  else
    currentReport_->RemoveFlags(ppcfLiveData);
}

void TppDesignerWindow::SetTabsVisible(bool value) {
  tabsVisible_ = value;
  // Hiding the tabs can move the page control off its active page, so the page is remembered and
  // put back. The counter keeps SetCurrentReport from switching to the design page meanwhile. The
  // viewer is updated last because its attachment depends on whether the design tab is visible.
  TTabSheet* active = pgcDesigner->ActivePage();
  for (Integer i = 0; i < pgcDesigner->PageCount(); ++i) pgcDesigner->Pages(i)->SetTabVisible(value);
  ++layoutRestoring_;
  pgcDesigner->SetActivePage(active);
  --layoutRestoring_;
  UpdateViewer();
}

void TppDesignerWindow::SetCaption(const String& aText) {
  // The base text is stored apart from the shown caption, so each update builds the caption afresh
  // instead of appending to the previous one.
  baseCaption_ = aText;
  UpdateCaption();
}

void TppDesignerWindow::UpdateCaption() {
  if (HasState(TppDesignerState::SavingSnapshot) || HasState(TppDesignerState::RestoringSnapshot)) return;
  // While a subreport's tab is selected the caption stays as it is. A tab index below zero means
  // no tab is selected, and the caption is then built from the main report.
  if (report_ && TabReport(tbsReport->TabIndex()) != report_ && tbsReport->TabIndex() >= 0) return;
  // With the base "Designer", a report being designed named "Report1" and a file template
  // described as "Invoice", the result is "Designer - Report1: Invoice", followed by a space and
  // the resource text if the template is read-only.
  String caption = baseCaption_;
  if (report_) {
    if (report_->IsDesigning()) caption += " - " + report_->Name();
    // A layout opened from or saved to a file is named after it, whether or not the report keeps
    // its layout as a template.
    TppTemplate* tpl = report_->Template();
    if (report_->SaveAsTemplate() || (tpl->SaveTo() == stFile && !tpl->FileName().empty())) {
      caption += ": ";
      caption += tpl->GetDescription();
      if (tpl->IsReadOnly()) {
        caption += " ";
        caption += ppLoadStr(685);
      }
    }
  }
  // The form's setter is used because the window's own would store the whole text as the new base
  // and call this method again.
  if (Caption() != caption) TForm::SetCaption(caption);
}

void TppDesignerWindow::SetRSLInterface(TppRSLInterfaceOptions value) {
  rslInterface_ = value;
  OnScriptingOptionsChanged.CallIfAssigned(this);
}

void TppDesignerWindow::SetRSLOptions(TppRSLOptions value) {
  rslOptions_ = value;
  OnScriptingOptionsChanged.CallIfAssigned(this);
}

void TppDesignerWindow::SetComponentClasses(TStrings* aClasses) {
  // The names are copied into the window's own list, which SetToolbars hands to toolbars that come
  // later.
  componentClasses_->Assign(aClasses);
  if (toolbars_) toolbars_->SetComponentClasses(componentClasses_.get());
}

void TppDesignerWindow::SetIcon(TIcon* value) {
  // Null stands for no icon and puts an empty one in place, so icon_ itself does not become null.
  if (value)
    icon_->Assign(value);
  else
    icon_ = std::make_unique<TIcon>();
}

void TppDesignerWindow::NotifyModified() {
  if (HasState(TppDesignerState::Destroying) || !currentReport_ || currentReport_->IsDestroying()) return;
  currentReport_->SetModified(true);
  TppComponentDesigner::NotifyModified();
}


void TppDesignerWindow::DesignModulesChanged() {
  // The pages do not exist until late in the construction and are gone again during destruction; a
  // change of modules then has nothing to rebuild.
  if (!pages_) return;
  pages_->Rebuild();
}

// ---- report binding ----

void TppDesignerWindow::SetReport(TppCustomReport* aReport) {
  TppComponentDesigner::SetReport(aReport);
  auto* report = dynamic_cast<TppReport*>(aReport);
  if (aReport && !report) return;
  if (report == report_) return;
  const bool destroying = HasState(TppDesignerState::Destroying);
  if (!destroying) {
    if (Visible()) workspace_->SetVisible(false);
    tbsReport->Tabs()->Clear();
    tbsReport->SetVisible(false);
  }
  TppReport* old = report_;
  report_ = report;
  // The viewer moves to the new report, or to none, before the old one is detached below.
  UpdateViewer();
  if (old) {
    // Detaching sends messages that must find the report already gone from the window.
    std::vector<TppSubReport*> subReports;
    // A report that is being destroyed is not asked for its subreports or told about the designer.
    // Otherwise the subreports are detached first, then the report itself.
    if (!old->IsDestroying()) old->GetAllSubReports(subReports);
    for (TppSubReport* subReport : subReports)
      if (subReport->Report()) subReport->Report()->SetReportDesigner(nullptr);
    if (!old->IsDestroying()) old->SetReportDesigner(nullptr);
    SetCurrentReport(nullptr);
  }
  if (report_) {
    tbsReport->Tabs()->AddObject(TabCaptionOf(report_), report_);
    AttachReports();
    RebuildReportTabs();
    // The main report is at tab 0. Setting the index may bring no change event, for example if it
    // is already 0, so the handler is called directly; if the event did come, SetCurrentReport
    // finds the report already current and returns.
    tbsReport->SetTabIndex(0);
    ReportTabChange(tbsReport);
    UpdateCaption();
  } else if (!destroying) {
    UpdateCaption();
  }
  if (pages_) pages_->SetReport(report_);
  LanguageChanged();
}

void TppDesignerWindow::AttachReports() {
  report_->SetReportDesigner(this);
  std::vector<TppSubReport*> subReports;
  report_->GetAllSubReports(subReports);
  // The subreports need the designer as well, since each has its own tab and can become the
  // current report. A subreport component without a report is skipped.
  for (TppSubReport* subReport : subReports)
    if (subReport->Report()) subReport->Report()->SetReportDesigner(this);
}

String TppDesignerWindow::TabCaptionOf(TppCustomReport* aReport) {
  String caption;
  aReport->GetDescription(caption);
  return caption;
}

TppCustomReport* TppDesignerWindow::TabReport(Integer aIndex) const {
  // No selected tab, index -1, gives null, and so does an index past the end. The cast below holds
  // because the window adds nothing but reports as the tabs' objects.
  if (aIndex < 0 || aIndex >= tbsReport->Tabs()->Count()) return nullptr;
  return static_cast<TppCustomReport*>(tbsReport->Tabs()->Objects(aIndex));
}

void TppDesignerWindow::RebuildReportTabs() {
  if (!report_) return;
  std::vector<TppSubReport*> subReports;
  report_->GetAllSubReports(subReports);
  TStrings* tabs = tbsReport->Tabs();
  tabs->BeginUpdate();
  // Clearing loses the selected tab, so SelectReportTab restores it at the end without binding the
  // report again. The main report goes in first because SetReport counts on it at index 0. With no
  // subreports there is one tab and the tab set is hidden; one subreport makes two, and it shows.
  tabs->Clear();
  tabs->AddObject(TabCaptionOf(report_), report_);
  for (TppSubReport* subReport : subReports)
    if (subReport->Report()) tabs->AddObject(TabCaptionOf(subReport->Report()), subReport->Report());
  tabs->EndUpdate();
  tbsReport->SetVisible(tabs->Count() > 1);
  SelectReportTab(currentReport_);
}

void TppDesignerWindow::SelectReportTab(TppCustomReport* aReport) {
  const Integer index = aReport ? tbsReport->Tabs()->IndexOfObject(aReport) : -1;
  if (index >= 0 && index != tbsReport->TabIndex()) {
    TNotifyEvent change = tbsReport->OnChange;
    // The handler is taken off while the index moves, so the tab follows the report without
    // ReportTabChange binding anything. A report without a tab, or one whose tab is already
    // selected, changes nothing.
    tbsReport->OnChange = nullptr;
    tbsReport->SetTabIndex(index);
    tbsReport->OnChange = change;
  }
}

void TppDesignerWindow::RemoveReportTab(TppCustomReport* aReport) {
  const Integer index = tbsReport->Tabs()->IndexOfObject(aReport);
  // The report is unbound before its tab goes, and also if it has no tab. No other report is made
  // current here.
  if (aReport == currentReport_) SetCurrentReport(nullptr);
  if (index < 0) return;
  tbsReport->Tabs()->Delete(index);
  if (tbsReport->Tabs()->Count() <= 1) tbsReport->SetVisible(false);
}

void TppDesignerWindow::UpdateReportTabCaption(TppCustomReport* aReport) {
  const Integer index = tbsReport->Tabs()->IndexOfObject(aReport);
  if (index >= 0) tbsReport->Tabs()->SetStrings(index, TabCaptionOf(aReport));
}

void TppDesignerWindow::UpdateReport(TppCustomReport* aReport) {
  if (!aReport) return;
  const Integer index = tbsReport->Tabs()->IndexOfObject(aReport);
  if (index < 0) return;
  tbsReport->SetTabIndex(index);
  // Setting an index that is already selected may raise no event, so the handler is called here;
  // for the report that is already current it just updates the caption.
  ReportTabChange(tbsReport);
}

void TppDesignerWindow::ReportTabChange(TObject*) {
  TppCustomReport* previous = currentReport_;
  try {
    SetCurrentReport(TabReport(tbsReport->TabIndex()));
  } catch (...) {
    // The tab stays on the report that is still current.
    SetCurrentReport(previous);
    SelectReportTab(previous);
    throw;
  }
  UpdateCaption();
}

void TppDesignerWindow::SetCurrentReport(TppCustomReport* aReport) {
  if (aReport == currentReport_) return;
  if (aReport && aReport->Printing()) return;
  const bool destroying = HasState(TppDesignerState::Destroying);
  if (!destroying && workspace_ && workspace_->Visible()) workspace_->SetVisible(false);
  // The old report is taken apart from the outside in: the workspace is hidden, the selection's
  // side leaves the report, then its design controls and the rulers are freed. A report being
  // destroyed is not touched, as its controls go with it.
  design_.LeaveReport();
  if (currentReport_ && !currentReport_->IsDestroying()) {
    currentReport_->FreeDesignControls();
    currentReport_->SetPopupMenuHandler(nullptr);
  }
  design_.FreeRulers();
  if (!aReport) {
    currentReport_ = nullptr;
    ShowReportInToolWindows();
    return;
  }
  currentReport_ = aReport;
  {
    // The default bands come between the report's update messages; the report being bound
    // must not be unbound by them.
    ++bindingReport_;
    // The local object lowers the count again even if making the default bands throws. A count
    // left raised would make the window look as if it were still binding a report.
    struct TBound {
      Integer& count;
      ~TBound() { --count; }
    } bound{bindingReport_};
    aReport->CreateDefaultBands();
  }
  // A subreport takes the template settings of the main report, so both are saved and loaded in
  // the same way.
  if (aReport != report_ && report_) aReport->Template()->AssignSettings(report_->Template());
  // Before the controls: their menus take the handler when they are made.
  aReport->SetPopupMenuHandler(TNotifyEvent(&design_, &TppDesignerWorkspace::ComponentMenuPopup));
  aReport->CreateDesignControls();
  design_.UpdateWorkspaceWidth();
  SetShowData(showData_);
  if (pgcDesigner->ActivePage() != tshDesign && layoutRestoring_ == 0) ActivatePage(tshDesign);
  aReport->SetModified(aReport->Modified());
  // The workspace is shown once the controls are made and the width is set, so the half-built
  // state is not seen. The toolbars, tool windows and listeners follow, when the report is
  // complete.
  if (!destroying) workspace_->SetVisible(true);
  if (toolbars_) toolbars_->Refresh();
  ShowReportInToolWindows();
  OnReportSelected.CallIfAssigned(this);
}

void TppDesignerWindow::ShowReportInToolWindows() {
  // The two names must match those WireToolbars looks for. With no current report, null is passed
  // on so that the trees let go of the old one.
  if (auto* outline = dynamic_cast<TppReportTreeWindow*>(FindComponent("ReportOutline")))
    outline->SetReport(currentReport_);
  if (auto* dataTree = dynamic_cast<TppDataTreeWindow*>(FindComponent("DataTree"))) dataTree->SetReport(currentReport_);
}

void TppDesignerWindow::UpdateViewer() {
  if (!viewer_) return;
  // The viewer holds the report while the design tab can be seen or the preview page is active.
  // With the tabs hidden and the design page active it gets null; with the tabs hidden on the
  // preview page it keeps the report.
  const bool attach = report_ && (tshDesign->TabVisible() || pgcDesigner->ActivePage() == tshPreview);
  viewer_->SetReport(attach ? report_ : nullptr);
}

void TppDesignerWindow::Activate() {
  if (auto* paste = MenuItemNamed("mniEditPaste")) paste->SetEnabled(true);
  if (auto* undo = MenuItemNamed("mniEditUndo")) undo->SetEnabled(true);
  if (workspace_) workspace_->SetVisible(report_ != nullptr);
  if (hiddenEdit_ && hiddenEdit_->CanFocus()) hiddenEdit_->SetFocus();
  if (toolbars_) toolbars_->Activate();
  // The previewing flag comes back when the window is activated on its preview page. Deactivate
  // takes it off the main report, except while the report is generating.
  if (currentReport_ && pgcDesigner->ActivePage() == tshPreview) currentReport_->AddFlags(ppcfDesignerPreviewing);
  TppComponentDesigner::Activate();
}

void TppDesignerWindow::Deactivate() {
  design_.HideAllGuides();
  if (report_) {
    if (!HasState(TppDesignerState::Generating) && (report_->Flags() & ppcfDesignerPreviewing))
      report_->RemoveFlags(ppcfDesignerPreviewing);
    if (toolbars_) toolbars_->Deactivate();
  }
  TppComponentDesigner::Deactivate();
}

void TppDesignerWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TppComponentDesigner::Notification(AComponent, Operation);
  // Any component the window is told of may be one the design side still refers to, so each
  // removal is passed on, with the pointer used before the component is gone.
  if (Operation == opRemove) design_.ComponentFreed(AComponent);
}

void TppDesignerWindow::VisibleChanging() {
  TppComponentDesigner::VisibleChanging();
  if (!toolbars_) return;
  // Called before the change: the window is about to take the other state.
  if (Visible())
    toolbars_->HideFloating();
  else
    toolbars_->ShowFloating();
}

void TppDesignerWindow::BoundsChanged() {
  TppComponentDesigner::BoundsChanged();
  RefitOnceFramed();
}
