/*
 * Runs the designer's code page: an explorer above, the editor and an optional toolbox below, and
 * tabs for the main report and its subreports. The controls are built when the page is first
 * entered; until then only the preferences and the module's automatic compiling are looked after.
 * currentItem_ is the list item whose program the editor shows. Before the selection, the list or
 * the report changes, the editor is saved, and afterwards the selected program is loaded again.
 * listChangeEnabled_ is off while the page alters the list itself, so that its events do not load
 * half-made items. Modules made just for viewing are remembered and freed if they stay empty.
 */
#include "report/designer/code/CodeManager.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/code/CodeEditor.h"
#include "report/designer/code/CodeExplorer.h"
#include "report/designer/code/CodeManagerMenus.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/foundation/Forms.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

constexpr const char* kCodeManagerSection = "CodeManager";

// The static is made at the first call, so a factory can be set from another unit's start-up code
// whatever the order of initialisation.
TraCodeToolboxFactory& ToolboxFactory() {
  static TraCodeToolboxFactory factory;
  return factory;
}

// The first line of a text, without its line break.
String FirstLine(const String& aText) {
  // Stops at either break character, so CR LF and a lone LF give the same line.
  const std::size_t end = aText.find_first_of("\r\n");
  return end == String::npos ? aText : aText.substr(0, end);
}

// A program's first line as a caption, without the line break a handler's signature carries.
String SignatureCaption(const TraProgram* aProgram) { return FirstLine(aProgram->GetSignature()); }

// The characters of a program's first line, its line break counted as the one character the
// text control holds for it.
Integer SignatureLength(const TraProgram* aProgram) {
  // "procedure X;" followed by CR LF counts 12 + 1 = 13, not 14.
  return static_cast<Integer>(SignatureCaption(aProgram).size()) + 1;
}

bool HoldsPrograms(const TraCodeModule* aModule) {
  if (aModule->GetProcedureCount() > 0 || aModule->GetEventHandlerCount() > 0) return true;
  // Entries of the global program list can be null, so its count alone does not tell whether there
  // is a program; each one is tested.
  for (int i = aModule->GetProcedureCount(); i < aModule->GetGlobalProgramCount(); ++i)
    if (aModule->GetGlobalProgram(i)) return true;
  return false;
}

// Cuts a name at the first "." of its file-name part; a "." in a folder name stays.
String CutAtFirstDot(const String& aName) {
  const std::size_t separator = aName.find_last_of("/\\");
  // For "C:\jobs.old\Sales.v2.txt" the last separator is at 11, the search starts at 12 and finds
  // the dot at 17, which leaves "C:\jobs.old\Sales". Searching from 0 would have cut inside the
  // folder name.
  const std::size_t start = separator == String::npos ? 0 : separator + 1;
  const std::size_t dot = aName.find('.', start);
  return dot == String::npos ? aName : aName.substr(0, dot);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

TraCodeManager::TraCodeManager(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner)
    : TppDesignModule(aTabSheet, aDesigner) {
  SetCaption(ppLoadStr(913));
  SetPageOrder(2);
  if (TppDesignerWindow* window = Window())
    window->OnScriptingOptionsChanged = TNotifyEvent(this, &TraCodeManager::ScriptingOptionsChanged);
  // The dialog class is remembered here, before ApplyRSLSettings may unregister it, so that it can
  // be registered again when the option returns.
  calcDialogClass_ = GetReplaceableFormClass(TppCustomCalcDialog::StaticClass());
  if (!calcDialogClass_) calcDialogClass_ = GetClass("TraCalcDialog");
}

TraCodeManager::~TraCodeManager() {
  if (TppDesignerWindow* window = Window()) {
    window->OnScriptingOptionsChanged = nullptr;
    // The window gets its main menu back before menu_ is deleted below; otherwise it would be left
    // with a freed menu.
    if (menu_ && window->Menu() == menu_) window->SetMenu(window->mnuMain);
  }
  UnwireControls();
  // The module can outlive the page, and its callback captures this page.
  if (codeModule_) codeModule_->OnLanguageChanged = nullptr;
  // Notification sets both menu pointers to null when their owner frees the menus first, so
  // neither is deleted twice.
  delete programMenu_;
  delete menu_;
  toolbox_.reset();
  explorer_.reset();
}

TppDesignerWindow* TraCodeManager::Window() const { return dynamic_cast<TppDesignerWindow*>(Designer()); }

// BuildControls asks for the factory once, so setting it later has no effect on a page that is
// already built.
void TraCodeManager::SetToolboxFactory(TraCodeToolboxFactory aFactory) { ToolboxFactory() = std::move(aFactory); }

void TraCodeManager::BuildControls() {
  TTabSheet* sheet = TabSheet();
  menu_ = new TraCodeManagerMenu(sheet->Owner(), this);
  menu_->FreeNotification(this);

  explorerPanel_ = new TPanel(sheet);
  explorerPanel_->SetParent(sheet);
  explorerPanel_->SetBevelOuter(bvNone);
  explorerPanel_->SetCaption("");
  explorerPanel_->SetHeight(sheet->Height() / 2);
  explorerPanel_->SetAlign(alTop);
  editorSplitter_ = new TSplitter(sheet);
  editorSplitter_->SetParent(sheet);
  // Controls of one alignment are stacked by position, so the splitter is moved below the panel
  // before it is aligned to the top. The toolbox splitter further down is placed by its left edge
  // for the same reason.
  editorSplitter_->SetTop(explorerPanel_->Height());
  editorSplitter_->SetAlign(alTop);
  // Turned to the top it keeps the height it was stretched to while aligned left (the rest of
  // the sheet), which left the editor and the toolbox no room at all.
  editorSplitter_->SetHeight(3);
  editorSplitter_->SetCursor(crVSplit);
  editorSplitter_->SetBeveled(false);
  editorSplitter_->SetMinSize(20);

  reportTabs_ = new TTabSet(sheet);
  reportTabs_->SetParent(sheet);
  reportTabs_->Font()->SetName("Small Fonts");
  reportTabs_->Font()->SetSize(7);
  reportTabs_->SetHeight(18);
  reportTabs_->SetAlign(alBottom);
  reportTabs_->SetVisible(false);
  reportTabs_->OnChangeTab = TTabSet::TTabChangeEvent(this, &TraCodeManager::ReportTabChanging);

  editorPanel_ = new TPanel(sheet);
  editorPanel_->SetParent(sheet);
  editorPanel_->SetBevelOuter(bvNone);
  editorPanel_->SetCaption("");
  editorPanel_->SetAlign(alClient);

  explorer_ = std::make_unique<TraCodeExplorer>(explorerPanel_, false);
  explorer_->OnHelp = TppHelpEvent(this, &TraCodeManager::ExplorerHelp);
  explorer_->OnStatusMessage = TppStatusMessageEvent(this, &TraCodeManager::ExplorerStatusMessage);
  explorer_->OnRenaming = TNotifyEvent(this, &TraCodeManager::ExplorerRenaming);
  explorer_->OnRenamed = TNotifyEvent(this, &TraCodeManager::ExplorerRenamed);
  explorer_->OnTreeNodeChanged = TppTreeNodeChangedEvent(this, &TraCodeManager::ExplorerTreeChange);
  TraReportListView* list = explorer_->List();
  list->OnChange = TLVChangeEvent(this, &TraCodeManager::ListChange);
  list->OnBeforeRebuild = TNotifyEvent(this, &TraCodeManager::ListBeforeRebuild);
  // The explorer refreshes its list caption after a rebuild; the page follows it.
  explorerAfterRebuild_ = list->OnAfterRebuild;
  list->OnAfterRebuild = TNotifyEvent(this, &TraCodeManager::ListAfterRebuild);

  toolboxPanel_ = new TPanel(sheet);
  toolboxPanel_->SetParent(editorPanel_);
  toolboxPanel_->SetBevelOuter(bvNone);
  toolboxPanel_->SetCaption("");
  toolboxPanel_->SetWidth(250);
  toolboxPanel_->SetLeft(editorPanel_->Width() - 250);
  toolboxPanel_->SetAlign(alRight);
  toolboxSplitter_ = new TSplitter(sheet);
  toolboxSplitter_->SetParent(editorPanel_);
  toolboxSplitter_->SetLeft(toolboxPanel_->Left() - toolboxSplitter_->Width());
  toolboxSplitter_->SetAlign(alRight);
  toolboxSplitter_->SetBeveled(false);
  toolboxSplitter_->SetMinSize(20);
  // Without a factory toolbox_ stays null while its panel still exists, so code using the toolbox
  // has to test the pointer.
  if (ToolboxFactory()) toolbox_ = ToolboxFactory()(this, toolboxPanel_);

  editor_ = new TraCodeEditor(sheet);
  editor_->SetParent(editorPanel_);
  editor_->SetHeight(editorPanel_->Height() / 2);
  editor_->SetAlign(alClient);
  // The editor's removal is how Notification learns that the sheet is freeing its controls.
  editor_->FreeNotification(this);
  editor_->OnCreateProgram = TNotifyEvent(this, &TraCodeManager::EditorCreateProgram);
  editor_->OnChange = TNotifyEvent(this, &TraCodeManager::EditorChange);
  editor_->OnCompiled = TraProgramEvent(this, &TraCodeManager::EditorCompiled);
  editor_->OnDeleteProgram = TraProgramEvent(this, &TraCodeManager::EditorDeleteProgram);
  editor_->OnSaved = TNotifyEvent(this, &TraCodeManager::EditorSaved);
  editor_->OnHelp = TraHelpEvent(this, &TraCodeManager::ExplorerHelp);
  editor_->OnGoToProgram = TraProgramEvent(this, &TraCodeManager::EditorGoToProgram);
  editor_->OnCaretMoved = TNotifyEvent(this, &TraCodeManager::EditorCaretMoved);
  editor_->OnDragOver = TDragOverEvent(this, &TraCodeManager::EditorDragOver);
  editor_->OnDragDrop = TDragDropEvent(this, &TraCodeManager::EditorDragDrop);

  programMenu_ = new TraProgramPopupMenu(editor_, explorer_.get());
  programMenu_->FreeNotification(this);
  editor_->Edit()->SetPopupMenu(programMenu_);
  list->SetPopupMenu(programMenu_);

  // The explorer's options and the editor's read-only state could not be set before these controls
  // existed.
  ApplyRSLSettings();
}

void TraCodeManager::UnwireControls() {
  // Once the sheet has freed its controls the list and the editor's text control may not be
  // reached, even though explorer_ itself is still set.
  if (controlsGone_) return;
  if (reportTabs_) reportTabs_->OnChangeTab = nullptr;
  if (explorer_) {
    explorer_->OnHelp = nullptr;
    explorer_->OnStatusMessage = nullptr;
    explorer_->OnRenaming = nullptr;
    explorer_->OnRenamed = nullptr;
    explorer_->OnTreeNodeChanged = nullptr;
    TraReportListView* list = explorer_->List();
    list->OnChange = nullptr;
    list->OnBeforeRebuild = nullptr;
    list->OnAfterRebuild = explorerAfterRebuild_;
    if (programMenu_) list->SetPopupMenu(nullptr);
  }
  if (editor_) {
    editor_->OnCreateProgram = nullptr;
    editor_->OnChange = nullptr;
    editor_->OnCompiled = nullptr;
    editor_->OnDeleteProgram = nullptr;
    editor_->OnSaved = nullptr;
    editor_->OnHelp = nullptr;
    editor_->OnGoToProgram = nullptr;
    editor_->OnCaretMoved = nullptr;
    editor_->OnDragOver = nullptr;
    editor_->OnDragDrop = nullptr;
    if (programMenu_) editor_->Edit()->SetPopupMenu(nullptr);
  }
}

void TraCodeManager::Notification(TComponent* AComponent, TOperation Operation) {
  TppDesignModule::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Compares pointers alone, so it does not matter that the component is already being destroyed.
  // A module left in the vector would be a dangling pointer, and a new one at the same address
  // would pass for one made here.
  madeModules_.erase(std::remove(madeModules_.begin(), madeModules_.end(), AComponent), madeModules_.end());
  if (AComponent == codeModule_) {
    codeModule_ = nullptr;
    // With report_ null, DeactivatePage has nothing to save and the next ActivatePage does not ask
    // for the explorer's state to be restored.
    report_ = nullptr;
    currentItem_ = nullptr;
    if (explorer_) explorer_->ClearStates();
  }
  if (AComponent == menu_) menu_ = nullptr;
  if (AComponent == programMenu_) programMenu_ = nullptr;
  if (AComponent == editor_) {
    // The sheet frees its controls before the page: none of them may be reached any more.
    controlsGone_ = true;
    editor_ = nullptr;
    reportTabs_ = nullptr;
  }
}

// ---- page-module operations -----------------------------------------------------------------

void TraCodeManager::SetReport(TppCustomReport* aReport) {
  TppDesignModule::SetReport(aReport);
  // mainReport_ supplies the tabs and the language, report_ is the one shown. ShowReport changes
  // only report_, so picking a subreport's tab leaves the main report known.
  mainReport_ = aReport;
  ShowReport(aReport);
  if (aReport) LanguageChanged(aReport->LanguageIndex());
}

void TraCodeManager::LanguageChanged(Integer aLanguageIndex) {
  TppDesignModule::LanguageChanged(aLanguageIndex);
  // Before the controls exist there is nothing to translate; they take their texts when they are
  // built.
  if (!Built()) return;
  SetCaption(ppLoadStr(913));
  if (menu_) menu_->LanguageChanged();
  if (toolbox_) toolbox_->LanguageChanged(aLanguageIndex);
  explorer_->SetLanguage(aLanguageIndex);
  explorer_->RefreshAll();
  if (editor_) editor_->LanguageChanged();
  if (programMenu_) programMenu_->LanguageChanged();
}

void TraCodeManager::Activate(bool& aAllow) {
  aAllow = true;
  // Leaving may make the window select its report, which changes pages again.
  if (changingPage_) return;
  changingPage_ = true;
  try {
    // The same call enters and leaves the page; Active() tells which of the two is meant.
    if (Active())
      DeactivatePage();
    else
      ActivatePage();
  } catch (...) {
    // If the flag stayed set after an exception, every later page change would be ignored.
    changingPage_ = false;
    throw;
  }
  changingPage_ = false;
}

void TraCodeManager::ActivatePage() {
  const bool buildNow = !Built();
  if (buildNow) {
    BuildControls();
    // Holds back the tree's repainting during the first build; the matching EndUpdate is at the
    // end and runs under the same condition.
    explorer_->Tree()->BeginUpdate();
    // Needs the controls, since it sizes the panels and sets the explorer's view.
    LoadPreferences();
  }
  if (TStatusBar* bar = GetStatusBar()) {
    bar->SetSimplePanel(false);
    bar->Panels()->Clear();
    // The first panel receives the caret position from SetStatusPanel, which does nothing until
    // the panels exist.
    for (int i = 0; i < 2; ++i) static_cast<TStatusPanel*>(bar->Panels()->Add())->SetWidth(65);
    static_cast<TStatusPanel*>(bar->Panels()->Items(0))->SetAlignment(taRightJustify);
  }
  if (TppDesignerWindow* window = Window()) window->SetMenu(menu_);
  // The tabs must be rebuilt before SelectReportTab, which finds the report by its place among
  // them.
  RebuildReportTabs();
  TppCustomReport* current = Designer() ? Designer()->GetReport() : nullptr;
  // The saved tree and list states fit only the report the explorer last showed, so they are
  // restored only when the designer is still on it.
  if (report_ && current == explorer_->Report()) restoreExplorerState_ = true;
  SelectReportTab(current);
  ClearStatusPanel();
  if (buildNow) explorer_->Tree()->EndUpdate();
}

void TraCodeManager::DeactivatePage() {
  if (report_) {
    if (editor_ && codeModule_) {
      CommitEditor();
      // The text is saved and the program let go before the module may be freed below, so that the
      // editor does not keep a program of a deleted module.
      editor_->SetProgram(nullptr);
    }
    currentItem_ = nullptr;
    if (dynamic_cast<TppReport*>(report_) && codeModule_ && !HoldsPrograms(codeModule_)) FreeEmptyModule();
    // Makes the designer follow when another report was picked by its tab on this page.
    if (Designer() && report_ && Designer()->GetReport() != report_) Designer()->UpdateReport(report_);
    explorer_->SaveStates(0);
    if (toolbox_) toolbox_->SaveStates(0);
  }
  if (TppDesignerWindow* window = Window(); window && window->Menu() == menu_) window->SetMenu(window->mnuMain);
}

void TraCodeManager::FreeEmptyModule() {
  TraCodeModule* module = codeModule_;
  // Looked up before the deletion, because Notification takes the module out of madeModules_ when
  // it is freed.
  const bool madeHere = std::find(madeModules_.begin(), madeModules_.end(), module) != madeModules_.end();
  TppCustomReport* report = report_;
  const bool modified = report->Modified();
  // Detaching comes before delete. Notification would otherwise find its current module removed
  // and clear report_, which DeactivatePage still needs for the designer's update.
  AttachCodeModule(nullptr);
  delete module;
  // A module the page made for looking at the tab was never part of the layout: the layout is
  // as it was. One that came with the layout leaves it changed.
  if (madeHere)
    report->SetModified(modified);
  else if (Designer())
    Designer()->NotifyModified();
}

void TraCodeManager::CloseQuery(bool& aCanClose) {
  (void)aCanClose;
  // Closing is not refused here; the call is used only to save what was typed.
  CommitEditor();
}

void TraCodeManager::LoadPreferences() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (Built()) {
    const Integer editorTop = storage->ReadInteger(kCodeManagerSection, "EditorTop", editorSplitter_->Top());
    // The stored value is the splitter's position, so the panel's own top is taken off: 300 with a
    // panel at 20 gives a height of 280. A position above the panel gives 0 rather than a negative
    // height.
    explorerPanel_->SetHeight(std::max<Integer>(0, editorTop - explorerPanel_->Top()));
    TPanel* treePanel = explorer_->TreePanel();
    const Integer listLeft = storage->ReadInteger(kCodeManagerSection, "ListViewLeft", explorer_->Splitter()->Left());
    treePanel->SetWidth(std::max<Integer>(0, listLeft - treePanel->Left()));
    const Integer view = storage->ReadInteger(kCodeManagerSection, "ExploreView", 0);
    // Only views 0 to 2 exist here; a stored 7 falls back to 0.
    explorer_->SetView(view >= 0 && view <= 2 ? static_cast<Byte>(view) : 0);
    SetToolboxVisible(storage->ReadBool(kCodeManagerSection, "ToolBoxWindow", true));
    toolboxPanel_->SetWidth(std::max<Integer>(0, storage->ReadInteger(kCodeManagerSection, "ToolBoxWidth", 250)));
    const Integer treeHeight = storage->ReadInteger(kCodeManagerSection, "ToolboxTreeHeight", toolboxPanel_->Height() / 5);
    if (toolbox_) toolbox_->SetTreeHeight(std::max<Integer>(0, treeHeight));
  }
  // Read outside the block for built controls, because ShowReport passes it to modules before the
  // page has been opened.
  compileOnLoad_ = storage->ReadBool(kCodeManagerSection, "CompileOnLoad", true);
  if (codeModule_) codeModule_->SetAutoCompile(compileOnLoad_);
}

void TraCodeManager::SavePreferences() {
  // A page that was not opened has no positions to store, and those of a sheet being destroyed no
  // longer count; the stored values stay as they are.
  if (!Built() || !TabSheet() || TabSheet()->IsDestroying()) return;
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  storage->WriteInteger(kCodeManagerSection, "EditorTop", editorSplitter_->Top());
  storage->WriteInteger(kCodeManagerSection, "ListViewLeft", explorer_->Splitter()->Left());
  storage->WriteInteger(kCodeManagerSection, "ExploreView", explorer_->View());
  storage->WriteBool(kCodeManagerSection, "ToolBoxWindow", toolboxPanel_->Visible());
  // Without a toolbox its stored sizes are left untouched for a session that has one.
  if (toolbox_) {
    storage->WriteInteger(kCodeManagerSection, "ToolBoxWidth", toolboxPanel_->Width());
    storage->WriteInteger(kCodeManagerSection, "ToolboxTreeHeight", toolbox_->TreeHeight());
  }
  storage->WriteBool(kCodeManagerSection, "CompileOnLoad", compileOnLoad_);
}

// ---- own operations -------------------------------------------------------------------------

void TraCodeManager::ScriptingOptionsChanged(TObject*) { ApplyRSLSettings(); }

void TraCodeManager::ApplyRSLSettings() {
  TppDesignerWindow* window = Window();
  if (!window) return;
  // The options act independently: riDialog decides whether the calculation dialog is registered,
  // riNotebookTab whether this page's tab shows. Both work before the controls are built.
  const TppRSLInterfaceOptions options = window->RSLInterface();
  if (options.Contains(riDialog)) {
    if (calcDialogClass_) RegisterReplaceableForm(TppCustomCalcDialog::StaticClass(), calcDialogClass_);
  } else {
    UnregisterReplaceableForm(TppCustomCalcDialog::StaticClass());
  }
  if (TabSheet()) TabSheet()->SetTabVisible(options.Contains(riNotebookTab));
  if (Built()) {
    explorer_->SetOptions(window->RSLOptions());
    if (editor_) editor_->SetReadOnly(explorer_->IsReadOnly());
  }
}

void TraCodeManager::ShowReport(TppCustomReport* aReport) {
  // Saving comes first, while the editor's program still belongs to the module being left.
  CommitEditor();
  if (!Built()) {
    // An unopened page creates no module; it only passes the setting to one the report already
    // has.
    if (TraCodeModule* module = GetCodeModule(aReport)) module->SetAutoCompile(compileOnLoad_);
    return;
  }
  report_ = aReport;
  TraCodeModule* module = nullptr;
  if (aReport) {
    aReport->CreateDefaultBands();
    module = GetCodeModule(aReport);
    if (!module) {
      // The reports of the chain that had no module get one; none of them counts as changed.
      std::vector<std::pair<TppCustomReport*, bool>> without;
      // The modified flags are noted before CreateForReport, which may add modules to several
      // reports up the chain and touch their flags.
      for (TppCustomReport* r = aReport; r; r = r->ParentReport())
        if (!GetCodeModule(r)) without.emplace_back(r, r->Modified());
      module = TraCodeModule::CreateForReport(aReport);
      for (const auto& [report, modified] : without) {
        if (TraCodeModule* made = GetCodeModule(report)) {
          madeModules_.push_back(made);
          // Lets Notification drop the module from madeModules_ when something else frees it.
          made->FreeNotification(this);
        }
        report->SetModified(modified);
      }
    }
  }
  // The new module is attached before the explorer gets the report, because a rebuild of the list
  // calls back into this page and must find the right module.
  AttachCodeModule(module);
  explorer_->SetReport(aReport);
  if (toolbox_) toolbox_->SetReport(aReport);
  // Covers the case where setting the report has loaded no item; without it the editor would not
  // learn the pending kind or its read-only state.
  if (report_ && !currentItem_) LoadSelectedProgram();
}

void TraCodeManager::AttachCodeModule(TraCodeModule* aModule) {
  if (aModule == codeModule_) return;
  if (TraCodeModule* old = codeModule_) {
    old->OnLanguageChanged = nullptr;
    // A module made here keeps its free notification after it is detached, because madeModules_
    // still points to it.
    if (std::find(madeModules_.begin(), madeModules_.end(), old) == madeModules_.end())
      old->RemoveFreeNotification(this);
    codeModule_ = nullptr;
    currentItem_ = nullptr;
    // The program shown belongs to the old module, so the editor must let it go.
    if (editor_) editor_->SetProgram(nullptr);
  }
  codeModule_ = aModule;
  if (!aModule) return;
  aModule->OnLanguageChanged = [this](TppReportModule* aSender) { ModuleLanguageChanged(aSender); };
  aModule->SetAutoCompile(compileOnLoad_);
  aModule->FreeNotification(this);
}

void TraCodeManager::ModuleLanguageChanged(TppReportModule*) {
  LanguageChanged(mainReport_ ? mainReport_->LanguageIndex() : LanguageIndex());
}

void TraCodeManager::CommitEditor() {
  if (editor_) editor_->Save();
}

// Before the explorer exists the answer is read-only, so nothing can be created or dropped.
bool TraCodeManager::SelectionReadOnly() { return !explorer_ || explorer_->IsReadOnly(); }

void TraCodeManager::LoadSelectedProgram() {
  if (!Built() || !editor_) return;
  currentItem_ = explorer_->List()->Selected();
  TraProgram* program = explorer_->GetSelectedProgram();
  // When the selected item has no program, this tells EditorCreateProgram which kind to make once
  // the editor asks for one.
  editor_->PendingKind = explorer_->GetSelectedKind();
  // Only some of the cases below set a header length; the reset keeps the previous program's
  // length from carrying over.
  editor_->SetHeaderLength(0);
  if (dynamic_cast<TraDeclarationProgram*>(program)) {
    editor_->SetBodyMode(true);
    const auto& lines = program->SourceLines();
    // A declaration's header length is that of its second source line: 5 characters there give 5.
    // A source of a single line keeps 0.
    if (lines.size() > 1) editor_->SetHeaderLength(static_cast<Integer>(lines[1].size()));
  } else if (explorer_->View() == 0) {
    editor_->SetBodyMode(true);
  } else {
    editor_->SetBodyMode(false);
    TraCodeModule* module = program ? program->CodeModule() : nullptr;
    const bool fixedGlobal = module && (program == module->CreateProgram() || program == module->DestroyProgram());
    // Handlers and the two fixed global programs count their first line as header. Ordinary
    // procedures keep 0, and EditorChange copies their first line to the list instead.
    if (dynamic_cast<TraEventHandler*>(program) || fixedGlobal) editor_->SetHeaderLength(SignatureLength(program));
  }
  // The program goes in last, when the mode and the header length that apply to it are already
  // set.
  editor_->SetProgram(program);
  editor_->SetReadOnly(explorer_->IsReadOnly());
}

void TraCodeManager::CreateProgram(Byte aKind) {
  if (!Built() || !codeModule_ || SelectionReadOnly()) return;
  listChangeEnabled_ = false;
  TraProgram* created = nullptr;
  bool listed = false;
  switch (aKind) {
    case rakEventHandler: {
      // An item that already holds a handler gets no second one.
      if (explorer_->GetSelectedProgram()) break;
      TppCommunicator* target = explorer_->GetTargetComponent();
      TListItem* selected = explorer_->List()->Selected();
      if (!target) break;
      // In view 1 the selected caption is the event's name; elsewhere, or with nothing selected,
      // the handler is made for "OnCalc".
      const String event = explorer_->View() == 1 && selected ? selected->Caption() : String("OnCalc");
      created = codeModule_->CreateEventHandler(target, event);
      break;
    }
    case rakVarSection:
    case rakConstSection: {
      // A section takes its name from the item it fills, so without a current item none is made.
      if (!currentItem_) break;
      TraProgram* section = aKind == rakVarSection ? static_cast<TraProgram*>(new TraVarProgram())
                                                   : static_cast<TraProgram*>(new TraConstProgram());
      section->SetProgramName(currentItem_->Caption());
      created = section;
      break;
    }
    case rakGlobalOnCreate:
    case rakGlobalOnDestroy: {
      auto* program = new TraProgram();
      const bool onCreate = aKind == rakGlobalOnCreate;
      program->SetProgramName(onCreate ? "GlobalOnCreate" : "GlobalOnDestroy");
      program->SetChildType(onCreate ? raCreateProgramChild : raDestroyProgramChild);
      program->SetProgramType(ttProcedure);
      created = program;
      break;
    }
    default: {
      const bool function = aKind == rakFunction;
      auto* program = new TraProgram();
      program->SetProgramType(function ? ttFunction : ttProcedure);
      program->SetIsFunctionType(function);
      program->SetChildType(raProcedureChild);
      program->SetProgramName(codeModule_->GetUniqueProgramName(function ? "GlobalFunction" : "GlobalProcedure"));
      created = program;
      listed = true;
      break;
    }
  }
  // A program made with new here has no module yet. Its name and type must be set by now, because
  // the default source is built from the program before it joins the module. A handler that
  // already has its module skips this.
  if (created && !created->CodeModule()) {
    created->BuildDefaultSource();
    created->SetCodeModule(codeModule_);
  }
  if (created && listed) {
    // Only procedures and functions need a new item; the other kinds fill the item already
    // standing in the list. The next line relies on the added item being the selected one.
    explorer_->AddProgramItem(SignatureCaption(created), created->ProgramType() == ttFunction ? rakFunction : rakProcedure);
    currentItem_ = explorer_->List()->Selected();
  }
  if (created) {
    codeModule_->SetModified(true);
    if (currentItem_) {
      currentItem_->SetData(created);
      // A provisional image; RefreshProgramStates below brings it up to date.
      currentItem_->SetImageIndex(1);
    }
  }
  listChangeEnabled_ = true;
  explorer_->RefreshProgramStates();
  // The list's events were ignored while the item changed, so the new program has to be loaded
  // into the editor explicitly.
  LoadSelectedProgram();
}

void TraCodeManager::DeleteProgram(TraProgram* aProgram) {
  if (!Built() || !aProgram) return;
  TraReportListView* list = explorer_->List();
  TListItem* item = list->Selected();
  const Byte kind = explorer_->GetSelectedKind();
  // The list's selection moves while the item goes: the editor is still on the program.
  listChangeEnabled_ = false;
  // Fixed entries such as events, sections and OnCreate keep their item when the program goes.
  // Procedures and functions lose theirs, and so do handlers in view 2, where an item stands for
  // the handler itself.
  if (kind != rakProcedure && kind != rakFunction && (explorer_->View() != 2 || kind != rakEventHandler)) {
    if (item) {
      auto* handler = dynamic_cast<TraEventHandler*>(aProgram);
      // The component returns as the item's data, as it was before the handler was attached, so a
      // new handler can be created for it.
      item->SetData(kind == rakEventHandler && handler ? static_cast<TObject*>(handler->GetComponent()) : nullptr);
    }
  } else if (item) {
    // The item is about to be freed, so currentItem_ must not go on pointing to it.
    if (item == currentItem_) currentItem_ = nullptr;
    list->Delete(item);
  }
  TraCodeModule* module = codeModule_;
  // Deleted only after the list has stopped referring to it.
  delete aProgram;
  listChangeEnabled_ = true;
  explorer_->RefreshProgramStates();
  if (module) module->SetModified(true);
  if (list->CanFocus()) list->SetFocus();
}

void TraCodeManager::RebuildReportTabs() {
  if (!reportTabs_) return;
  TStrings* tabs = reportTabs_->Tabs();
  tabs->BeginUpdate();
  tabs->Clear();
  if (mainReport_) {
    std::vector<TppSubReport*> subReports;
    mainReport_->GetAllSubReports(subReports);
    for (TppSubReport* subReport : subReports)
      if (subReport->Report()) tabs->AddObject(subReport->GetCaption(), subReport->Report());
    // The main report goes in at index 0, ahead of the subreports, so two subreports that have a
    // report give three tabs.
    tabs->InsertObject(0, ppLoadStr(374), mainReport_);
  }
  tabs->EndUpdate();
  // With the main report alone there is nothing to choose, and the row is hidden.
  reportTabs_->SetVisible(tabs->Count() > 1);
}

void TraCodeManager::SelectReportTab(TppCustomReport* aReport) {
  if (!reportTabs_) return;
  const Integer index = aReport ? reportTabs_->Tabs()->IndexOfObject(aReport) : -1;
  const bool restore = restoreExplorerState_;
  // The request is used up at once, even if the report has no tab, so it cannot affect a later tab
  // change.
  restoreExplorerState_ = false;
  if (index < 0) return;
  if (restore) {
    explorer_->Tree()->BeginUpdate();
    explorer_->List()->BeginUpdate();
  }
  try {
    // Changing the index raises ReportTabChanging, which shows the report. With the index already
    // right no event comes, so ShowReport is called directly when the report differs or the module
    // was freed on leaving the page.
    if (reportTabs_->TabIndex() != index)
      reportTabs_->SetTabIndex(index);
    else if (report_ != aReport || !codeModule_)
      ShowReport(aReport);
    if (restore) {
      // States are restored after the report is shown, because showing it can rebuild the tree and
      // the list.
      explorer_->RestoreStates(0);
      if (toolbox_) toolbox_->RestoreStates(0);
    }
  } catch (...) {
    if (restore) {
      // Both BeginUpdate calls must be matched on this path too, or the tree and list would stay
      // frozen after a failure.
      explorer_->List()->EndUpdate();
      explorer_->Tree()->EndUpdate();
    }
    throw;
  }
  if (restore) {
    explorer_->List()->EndUpdate();
    explorer_->Tree()->EndUpdate();
  }
}

void TraCodeManager::ReportTabChanging(TObject*, Integer NewTab, bool& AllowChange) {
  if (!mainReport_ || NewTab < 0 || NewTab >= reportTabs_->Tabs()->Count()) return;
  TppCustomReport* previous = report_;
  try {
    ShowReport(static_cast<TppCustomReport*>(reportTabs_->Tabs()->Objects(NewTab)));
  } catch (...) {
    // The tab stays where it was and the previous report is shown again, so the tabs and the
    // explorer agree before the error goes on to the caller.
    AllowChange = false;
    ShowReport(previous);
    throw;
  }
}

void TraCodeManager::ImportCode() {
  if (!Built() || !codeModule_ || !report_) return;
  CommitEditor();
  currentItem_ = nullptr;
  // The editor must not hold a program that loading is about to replace.
  editor_->SetProgram(nullptr);
  TppReportModuleTemplate* codeTemplate = codeModule_->Template();
  codeTemplate->AssignSettings(report_->Template());
  if (!codeTemplate->ShowOpenDialog()) return;
  TraCodeModule* module = codeModule_;
  // The list's items point at programs the load replaces.
  listChangeEnabled_ = false;
  explorer_->List()->ClearItems();
  bool loaded = false;
  try {
    codeTemplate->Load();
    loaded = true;
  } catch (const Exception& e) {
    // A failed load is reported and does not leave the function, so list events are switched on
    // again and the tree is rebuilt in either case.
    MessageDlg(e.Message(), mtError, {mbOK});
  }
  listChangeEnabled_ = true;
  explorer_->Tree()->Rebuild();
  // The module is marked only if it is still the attached one after the load and rebuild.
  if (loaded && codeModule_ == module) module->SetModified(true);
}

void TraCodeManager::ExportCode() {
  if (!Built() || !codeModule_ || !report_) return;
  // What was typed belongs in the file.
  CommitEditor();
  TppReportModuleTemplate* codeTemplate = codeModule_->Template();
  codeTemplate->AssignSettings(report_->Template());
  codeTemplate->SetDescription(DefaultCodeDocumentName());
  if (codeTemplate->ShowSaveDialog()) codeTemplate->Save();
}

String TraCodeManager::DefaultCodeDocumentName() {
  if (!codeModule_ || !report_) return String();
  String name = codeModule_->Template()->GetDescription();
  // The module's own description comes first, then that of the report's template, then the user
  // name of the subreport showing this report. The added word applies only to a borrowed name. A
  // description "Totals.txt" ends as "Totals".
  if (name.empty()) {
    name = report_->Template()->GetDescription();
    if (name.empty() && mainReport_) {
      std::vector<TppSubReport*> subReports;
      mainReport_->GetAllSubReports(subReports);
      for (TppSubReport* subReport : subReports)
        if (subReport->Report() == report_) {
          name = subReport->UserName();
          break;
        }
    }
    name += " " + ppLoadStr(919);
  }
  return CutAtFirstDot(name);
}

void TraCodeManager::SetToolboxVisible(bool aVisible) {
  if (!toolboxPanel_) return;
  toolboxSplitter_->SetVisible(aVisible);
  toolboxPanel_->SetVisible(aVisible);
  if (aVisible) {
    TWinControl* parent = toolboxSplitter_->Parent();
    // Puts the splitter directly left of the toolbox, since showing both again does not settle
    // their order at the right edge: 800 wide with a 250 panel and a 3 splitter gives 547.
    toolboxSplitter_->SetLeft(parent->Width() - toolboxPanel_->Width() - toolboxSplitter_->Width());
  }
}

bool TraCodeManager::ToolboxVisible() const { return toolboxPanel_ && toolboxPanel_->Visible(); }

void TraCodeManager::ShowHelpContents() {
  String file = ppHelpFileName;
  const String root = ppGetIDERootDir();
  // A root of "C:\App" gives "C:\App\Help\" before the file name; with no root the bare name is
  // used.
  if (!root.empty()) file = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(root) + "Help") + file;
  String keyword;
  bool allow = true;
  // DoHelp may change the file or refuse the call, so both are tested afterwards.
  DoHelp(this, file, keyword, allow);
  if (allow && !file.empty()) ppShowHelp('A', file, nullptr);
}

void TraCodeManager::ClearStatusPanel() { SetStatusPanel(String()); }

void TraCodeManager::SetStatusPanel(const String& aText) {
  TStatusBar* bar = GetStatusBar();
  if (bar && bar->Panels()->Count() > 0) static_cast<TStatusPanel*>(bar->Panels()->Items(0))->SetText(aText);
}

// ---- events ---------------------------------------------------------------------------------

void TraCodeManager::ListChange(TObject*, TListItem* Item, TItemChange Change) {
  // Only state changes such as selection and focus matter here, and none while the page is
  // altering the list itself.
  if (!mainReport_ || mainReport_->IsDestroying() || Change != ctState || !listChangeEnabled_) return;
  // Further state events for the item already in the editor would only reload the same program.
  if (Item && Item == explorer_->List()->ItemFocused() && Item == currentItem_) return;
  ClearStatusPanel();
  // Must precede the load, which replaces the program the typed text belongs to.
  CommitEditor();
  LoadSelectedProgram();
}

void TraCodeManager::ListBeforeRebuild(TObject*) {
  ClearStatusPanel();
  // Saved while the old items still exist; after this currentItem_ is cleared and list events stay
  // off until ListAfterRebuild.
  CommitEditor();
  listChangeEnabled_ = false;
  currentItem_ = nullptr;
}

void TraCodeManager::ListAfterRebuild(TObject* Sender) {
  // The explorer's handler runs first, as it would without the page in between.
  explorerAfterRebuild_.CallIfAssigned(Sender);
  listChangeEnabled_ = true;
  LoadSelectedProgram();
}

void TraCodeManager::ExplorerStatusMessage(TObject*, const String& aMessage) {
  if (TStatusBar* bar = GetStatusBar()) bar->SetSimpleText(aMessage);
}

// Saves the typed text so that the rename works on the current source; ExplorerRenamed then loads
// the renamed program afresh.
void TraCodeManager::ExplorerRenaming(TObject*) { CommitEditor(); }

void TraCodeManager::ExplorerRenamed(TObject*) { LoadSelectedProgram(); }

void TraCodeManager::ExplorerTreeChange(TObject*, TTreeNode*) {
  if (editor_) editor_->SetReadOnly(explorer_->IsReadOnly());
}

void TraCodeManager::ExplorerHelp(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp) {
  DoHelp(Sender, aHelpFile, aKeyword, aCallHelp);
}

void TraCodeManager::EditorCreateProgram(TObject*) {
  // PendingKind was set by LoadSelectedProgram from the selected item, so the new program fits
  // that item.
  if (!SelectionReadOnly()) CreateProgram(editor_->PendingKind);
}

void TraCodeManager::EditorChange(TObject*) {
  // Only a program shown in full has its signature in the text; in body mode the first line would
  // be ordinary code.
  if (explorer_->View() != 2 || editor_->BodyMode()) return;
  const String text = editor_->Edit()->Text();
  if (!currentItem_ || text.empty()) return;
  const Byte kind = explorer_->GetSelectedKind();
  // Handlers and the fixed slots keep the captions they were listed with; only a procedure's or
  // function's caption follows its typed first line.
  if (kind != rakProcedure && kind != rakFunction) return;
  const String first = FirstLine(text);
  if (currentItem_->Caption() != first) currentItem_->SetCaption(first);
}

void TraCodeManager::EditorCompiled(TObject*, TraProgram*) { explorer_->RefreshProgramStates(); }

void TraCodeManager::EditorDeleteProgram(TObject*, TraProgram* aProgram) { DeleteProgram(aProgram); }

void TraCodeManager::EditorSaved(TObject*) {
  if (editor_->Program() && codeModule_) codeModule_->SetModified(true);
}

// Going to another program is no edit: what the editor saves on the way marks the module itself.
void TraCodeManager::EditorGoToProgram(TObject*, TraProgram* aProgram) {
  CommitEditor();
  explorer_->GoToProgram(aProgram);
}

void TraCodeManager::EditorCaretMoved(TObject*) {
  const TPoint caret = editor_->GetCaretPos();
  // The line comes before the column: Y 3 and X 14 show as "3: 14".
  SetStatusPanel(IntToStr(caret.Y) + ": " + IntToStr(caret.X) + "  ");
}

void TraCodeManager::EditorDragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState, bool& Accept) {
  String text;
  // The text is thrown away here; the toolbox is asked only to learn whether the dragged source
  // can give any.
  Accept = toolbox_ && toolbox_->CreateDragText(Source, text) && !SelectionReadOnly() && editor_->CanDrop(X, Y);
}

void TraCodeManager::EditorDragDrop(TObject*, TObject* Source, Integer X, Integer Y) {
  if (SelectionReadOnly()) return;
  String text;
  if (!toolbox_ || !toolbox_->CreateDragText(Source, text)) return;
  TPoint at{X, Y};
  // Without a program one is created first. The drop point was taken before that program existed,
  // so the text goes in at the caret instead.
  if (!editor_->Program()) {
    editor_->EnsureProgram();
    at = editor_->GetCaretClientPos();
  }
  editor_->InsertText(at.X, at.Y, text);
}

// ---- registration ---------------------------------------------------------------------------

void RegisterCodeManager() {
  RegisterDesignModule(ppDesignModuleClass<TraCodeManager>(), "TppDesignerWindow");
  ppGetResourceManager().AddModule("rwRSL");
}

void UnregisterCodeManager() {
  // Undoes RegisterCodeManager in reverse order, with the same names, so a change to one needs the
  // same change in the other.
  ppGetResourceManager().RemoveModule("rwRSL");
  UnregisterDesignModule(ppDesignModuleClass<TraCodeManager>(), "TppDesignerWindow");
}
