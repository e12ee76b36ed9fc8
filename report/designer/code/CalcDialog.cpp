/*
 * Builds the dialog around a code editor and a toolbox, and tracks enough about the handler to
 * undo the session. ReportAssigned must run before the editor has anything to work on: it finds
 * the code module and the handler, records the handler's source and hands the program to the
 * editor. From then on the editor's events drive the create, delete, save and drop methods, which
 * keep Program, CreatedHere and RemovedProgram in step. Cancel reads those fields to reverse the
 * session, and the destructor frees what was not given back and stores the layout.
 */
#include "report/designer/code/CalcDialog.h"

#include "platform/gui/Screen.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/code/ToolBox.h"
#include "report/designer/code/ToolTexts.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

constexpr const char* kCalcSection = "CalcDialog";
constexpr const char* kCalcEvent = "OnCalc";

}  // namespace

TraCalcDialog::TraCalcDialog(TComponent* aOwner) : TppCustomCalcDialog(aOwner) {
  SetCaption("Calculations");
  SetBounds(0, 0, 614, 466);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetCaption(String());
  Panel1->SetHeight(32);
  Panel1->SetAlign(alBottom);
  const Integer right = ClientWidth();
  btnCancel = new TButton(this);
  btnCancel->SetParent(Panel1);
  btnCancel->SetBounds(right - 8 - 75, 4, 75, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetAnchors({akRight, akBottom});
  btnCancel->OnClick = TNotifyEvent(this, &TraCalcDialog::btnCancelClick);
  btnOK = new TButton(this);
  btnOK->SetParent(Panel1);
  // Each button takes 75 pixels plus a gap of 8. With a client width of 600, Cancel starts at 517
  // and OK at 434, which ends at 509 and leaves 8 pixels between them.
  btnOK->SetBounds(right - 2 * (8 + 75), 4, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->SetAnchors({akRight, akBottom});
  btnOK->OnClick = TNotifyEvent(this, &TraCalcDialog::btnOKClick);

  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetParent(this);
  // Both this bar and Panel1 dock at the bottom, so the bar is first placed above the panel to
  // settle the stacking order.
  StatusBar1->SetTop(Panel1->Top() - StatusBar1->Height());
  StatusBar1->SetAlign(alBottom);
  StatusBar1->SetSizeGrip(false);
  for (int i = 0; i < 2; ++i) {
    auto* panel = static_cast<TStatusPanel*>(StatusBar1->Panels()->Add());
    panel->SetWidth(50);
    if (i == 0) panel->SetAlignment(taRightJustify);
  }

  ToolboxPanel = new TPanel(this);
  ToolboxPanel->SetParent(this);
  ToolboxPanel->SetBevelOuter(bvNone);
  ToolboxPanel->SetCaption(String());
  ToolboxPanel->SetWidth(250);
  ToolboxPanel->SetAlign(alRight);
  Toolbox = std::make_unique<TraToolBox>(ToolboxPanel, true);

  ToolboxSplitter = new TSplitter(this);
  ToolboxSplitter->SetParent(this);
  ToolboxSplitter->SetAlign(alRight);
  // The toolbox panel docks right as well; moving the splitter to the far left puts it on the
  // panel's editor side, where dragging it resizes the panel.
  ToolboxSplitter->SetLeft(0);
  ToolboxSplitter->SetWidth(2);
  ToolboxSplitter->SetBeveled(false);
  ToolboxSplitter->SetMinSize(20);

  Editor = new TraCodeEditor(this);
  Editor->SetParent(this);
  Editor->SetAlign(alClient);
  Editor->SetBodyMode(true);
  // Focus also leaves the editor on the way to the Cancel button, and that must not store the
  // text.
  Editor->SetCommitOnExit(false);
  Editor->OnCaretMoved = TNotifyEvent(this, &TraCalcDialog::EditorCaretMoved);
  Editor->OnCreateProgram = TNotifyEvent(this, &TraCalcDialog::EditorCreateProgram);
  Editor->OnDeleteProgram = TraProgramEvent(this, &TraCalcDialog::EditorDeleteProgram);
  Editor->OnSaved = TNotifyEvent(this, &TraCalcDialog::EditorSaved);
  Editor->OnDragOver = TDragOverEvent(this, &TraCalcDialog::EditorDragOver);
  Editor->OnDragDrop = TDragDropEvent(this, &TraCalcDialog::EditorDragDrop);
  PopupMenu = Editor->PopupMenu();

  OnClose = TCloseEvent(this, &TraCalcDialog::FormClose);
}

TraCalcDialog::~TraCalcDialog() {
  // The editor outlives this body as a child: its events must not reach the dialog.
  Editor->OnCaretMoved = nullptr;
  Editor->OnCreateProgram = nullptr;
  Editor->OnDeleteProgram = nullptr;
  Editor->OnSaved = nullptr;
  Editor->OnDragOver = nullptr;
  Editor->OnDragDrop = nullptr;
  // Still set only when a deleted handler was not put back by Cancel. It was detached from its
  // module then, so the dialog is the one to free it.
  delete RemovedProgram;
  RemovedProgram = nullptr;
  // Comes before the toolbox is reset, because SaveSettings reads the tree panel's height through
  // it.
  if (Report()) SaveSettings();
  Toolbox.reset();
}

void TraCalcDialog::LanguageChanged() {
  SetCaption(ppLoadStr(197));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  Toolbox->LanguageChanged();
  PopupMenu->LanguageChanged();
}

void TraCalcDialog::ReportAssigned() {
  auto* report = dynamic_cast<TppCustomReport*>(Report());
  if (!report) return;
  auto* window = dynamic_cast<TppDesignerWindow*>(report->ReportDesigner());
  Toolbox->SetReport(report);
  CodeModule = GetCodeModule(report);
  if (!CodeModule) CodeModule = TraCodeModule::CreateForReport(report);
  Component = window ? window->Design().PopupComponent() : nullptr;
  // Stays null without a component or without a handler; the editor then starts empty and asks for
  // a handler through EditorCreateProgram.
  Program = CodeModule && Component ? CodeModule->FindEventHandler(Component, kCalcEvent) : nullptr;
  if (Program) {
    SavedSource = Program->GetSource();
    // These three fields keep the state at opening for Cancel, while SavedSource moves on with
    // each save.
    opened_ = Program;
    openedSource_ = SavedSource;
    openedCompiled_ = Program->Compiled();
  }
  Editor->SetProgram(Program);
  // Without a designer window there are no options to ask, and the code can be edited.
  const bool editable = !window || window->RSLOptions().Contains(roEditVariables);
  Editor->SetReadOnly(!editable);
  Toolbox->Explorer()->TreePanel()->SetHeight(ToolboxPanel->Height() / 5);
  LoadSettings();
}

// ---- editor events ----

void TraCalcDialog::EditorCaretMoved(TObject*) {
  const TPoint caret = Editor->GetCaretPos();
  static_cast<TStatusPanel*>(StatusBar1->Panels()->Items(0))
      ->SetText(IntToStr(caret.Y) + ": " + IntToStr(caret.X) + "  ");
}

void TraCalcDialog::EditorCreateProgram(TObject*) {
  if (!Component || !CodeModule) return;
  TraEventHandler* handler = CodeModule->CreateEventHandler(Component, kCalcEvent);
  if (!handler) return;
  // Set only once the handler exists, since this flag makes both deletion and Cancel destroy the
  // handler.
  CreatedHere = true;
  Program = handler;
  Editor->SetProgram(Program);
}

// The editor has already unlinked the program when it raises this. A handler made in this session
// is destroyed at once; one that was there before is only detached and kept, so that Cancel can
// hand it back.
void TraCalcDialog::EditorDeleteProgram(TObject*, TraProgram* aProgram) {
  if (!aProgram) return;
  if (CreatedHere) {
    delete aProgram;
  } else {
    aProgram->SetCodeModule(nullptr);
    RemovedProgram = aProgram;
  }
  Editor->SetProgram(nullptr);
  Program = nullptr;
  SavedSource = String();
  CreatedHere = false;
  TppReportTreeView* tree = Toolbox->Explorer()->TreeView();
  if (tree->CanFocus()) tree->SetFocus();
}

void TraCalcDialog::EditorSaved(TObject*) {
  if (!Program) return;
  SavedSource = Program->GetSource();
  if (CodeModule) CodeModule->SetModified(true);
}

void TraCalcDialog::EditorDragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState, bool& Accept) {
  // The builder made here only answers whether the source can supply text, and is dropped again.
  Accept = !Editor->GetReadOnly() && CreateDragText(Source) && Editor->CanDrop(X, Y);
}

void TraCalcDialog::EditorDragDrop(TObject*, TObject* Source, Integer X, Integer Y) {
  if (Editor->GetReadOnly()) return;
  std::unique_ptr<TraToolDragDrop> builder = CreateDragText(Source);
  if (!builder) return;
  TPoint at{X, Y};
  if (!Editor->Program()) {
    Editor->EnsureProgram();
    if (!Editor->Program()) return;
    // Making the handler filled the editor and moved the caret, so the drop point no longer fits
    // the text; the caret's place is used instead.
    at = Editor->GetCaretClientPos();
  }
  Editor->InsertText(at.X, at.Y, builder->GetText());
}

// ---- closing ----

void TraCalcDialog::btnOKClick(TObject*) { Editor->Compile(); }

void TraCalcDialog::btnCancelClick(TObject*) { Cancel(); }

// The close box and Esc end the dialog as Cancel does.
void TraCalcDialog::FormClose(TObject*, TCloseAction&) {
  if (ModalResult() != mrOk) Cancel();
}

// Can be reached twice, by the button's click and again by FormClose, so cancelled_ lets only the
// first call act. The removed handler has to return to its module before the last step, which
// restores the source only of a handler that belongs to CodeModule.
void TraCalcDialog::Cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  if (CreatedHere && Program) {
    TraProgram* created = Program;
    Program = nullptr;
    CreatedHere = false;
    delete created;
  }
  if (RemovedProgram) {
    RemovedProgram->SetCodeModule(CodeModule);
    // The module has the handler again; clearing the pointer keeps the destructor from freeing it.
    RemovedProgram = nullptr;
  }
  // A compile saves: the handler goes back to the source it had at opening, not the last save.
  if (opened_ && opened_->CodeModule() == CodeModule && opened_->GetSource() != openedSource_) {
    opened_->SetSource(openedSource_);
    if (openedCompiled_) opened_->CompileSource(false);
  }
}

// ---- settings ----

void TraCalcDialog::LoadSettings() {
  // Defaults centre the dialog: on a screen 1920 wide, a width of 614 gives a left of 653. Stored
  // values, where present, replace them.
  Integer left = (Screen->Width() - Width()) / 2;
  Integer top = (Screen->Height() - Height()) / 2;
  Integer width = Width();
  Integer height = Height();
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (storage) {
    left = storage->ReadInteger(kCalcSection, "Left", left);
    top = storage->ReadInteger(kCalcSection, "Top", top);
    width = storage->ReadInteger(kCalcSection, "Width", width);
    height = storage->ReadInteger(kCalcSection, "Height", height);
  }
  // A centring position would override the bounds set next when the form is shown.
  SetPosition(poDesigned);
  SetBounds(left, top, width, height);
  Integer toolboxWidth = 250;
  if (storage) toolboxWidth = storage->ReadInteger(kCalcSection, "ToolboxWidth", toolboxWidth);
  ToolboxPanel->SetWidth(toolboxWidth);
  // The default follows the panel's height at the size just set.
  Integer treeHeight = ToolboxPanel->Height() / 5;
  if (storage) treeHeight = storage->ReadInteger(kCalcSection, "ToolboxTreeHeight", treeHeight);
  Toolbox->Explorer()->TreePanel()->SetHeight(treeHeight);
}

void TraCalcDialog::SaveSettings() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (!storage) return;
  storage->WriteInteger(kCalcSection, "Left", Left());
  storage->WriteInteger(kCalcSection, "Top", Top());
  storage->WriteInteger(kCalcSection, "Width", Width());
  storage->WriteInteger(kCalcSection, "Height", Height());
  storage->WriteInteger(kCalcSection, "ToolboxWidth", ToolboxPanel->Width());
  storage->WriteInteger(kCalcSection, "ToolboxTreeHeight", Toolbox->Explorer()->TreePanel()->Height());
}

void RegisterCalcDialogClasses() {
  RegisterReplaceableForm(TppCustomCalcDialog::StaticClass(), TraCalcDialog::StaticClass());
}

void UnregisterCalcDialogClasses() { UnregisterReplaceableForm(TppCustomCalcDialog::StaticClass()); }
