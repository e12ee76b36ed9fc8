// The designer window's pages: the page-change rule over module, design and preview pages, the
// preview with its layout snapshot, and the menus a preview disables.
#include "platform/components/ClassRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Streams.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DocHistory.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/ReportErrors.h"
#include "report/preview/Preview.h"

namespace {

// The File items that have no meaning while the preview shows.
const char* const kPreviewDisabledFileItems[] = {
    "mniFileNew",          "mniFileNewReport",      "mniFileOpen",
    "mniFileSaveAs",       "mniFilePageSetup",      "mniFileLoadFromFile",
    "mniFileSaveToFile",   "mniFilePrintToFileSetup", "mniFileLoadSubreport",
    "mniFileSaveSubreport", "mniFileLoadSubreportFromFile", "mniFileSaveSubReportToFile"};

// Puts the template's storage kind back on every path.
class TFileStorageScope {
 public:
  // The initializer list reads the old storage kind before the body overwrites it. The template
  // must outlive the scope, because the destructor writes to it.
  explicit TFileStorageScope(TppTemplate* aTemplate) : template_(aTemplate), saved_(aTemplate->SaveTo()) {
    template_->SetSaveTo(stFile);
  }
  ~TFileStorageScope() { template_->SetSaveTo(saved_); }
  TFileStorageScope(const TFileStorageScope&) = delete;
  TFileStorageScope& operator=(const TFileStorageScope&) = delete;

 private:
  TppTemplate* template_;
  TppSaveToType saved_;
};

// Clears a state flag of the window on every path.
class TStateScope {
 public:
  // The destructor clears the flag without remembering whether it was set before, so scopes for
  // the same state must not be nested: the inner one would clear it for the outer.
  TStateScope(TppDesignerWindow* aWindow, TppDesignerState aState) : window_(aWindow), state_(aState) {
    window_->AddState(state_);
  }
  ~TStateScope() { window_->RemoveState(state_); }
  TStateScope(const TStateScope&) = delete;
  TStateScope& operator=(const TStateScope&) = delete;

 private:
  TppDesignerWindow* window_;
  TppDesignerState state_;
};

}  // namespace

// Without page modules there is nobody to object, so the answer is true and callers such as
// CanClose carry on.
bool TppDesignerWindow::NotifyModules(TppDesignPageMoment aMoment) { return pages_ ? pages_->Broadcast(aMoment) : true; }

void TppDesignerWindow::ActivatePage(TTabSheet* aSheet) {
  if (!aSheet || aSheet == pgcDesigner->ActivePage()) return;
  bool allow = true;
  PageChanging(pgcDesigner, allow);
  if (!allow) return;
  // The raised counter makes PageChanging and PageChange return at once if the control fires them
  // during the switch. The explicit calls before and after it therefore run the rule exactly once.
  ++layoutRestoring_;
  pgcDesigner->SetActivePage(aSheet);
  --layoutRestoring_;
  PageChange(pgcDesigner);
}

bool TppDesignerWindow::AllowLeavingActivePage() {
  bool allow = true;
  PageChanging(pgcDesigner, allow);
  return allow;
}

void TppDesignerWindow::PageChanging(TObject*, bool& AllowChange) {
  if (layoutRestoring_ > 0) return;
  // The control still shows the page being left at this point. Once it agrees to be left, it is
  // remembered as the page PageChange returns to when the new one refuses.
  AllowChange = ChangePage(pgcDesigner->ActivePage(), false);
  if (AllowChange) lastAllowedPage_ = pgcDesigner->ActivePage();
}

void TppDesignerWindow::PageChange(TObject*) {
  if (layoutRestoring_ > 0) return;
  TTabSheet* entered = pgcDesigner->ActivePage();
  UpdateViewer();
  // A refused entry is rolled back: the refused page is left again to undo what its entry had set
  // up, the last allowed page is reselected with the handlers muted, and that page is entered
  // anew. For example, when a print error stops the preview opened from Design, LeavePreviewPage
  // runs, then EnterDesignPage.
  if (ChangePage(entered, true)) return;
  ChangePage(entered, false);
  ++layoutRestoring_;
  pgcDesigner->SetActivePage(lastAllowedPage_);
  --layoutRestoring_;
  UpdateViewer();
  ChangePage(lastAllowedPage_, true);
}

// Entering asks OnTabChange first, and a veto there returns before the page is touched. Leaving
// does not ask it, and the Design and Preview pages do not refuse to be left, so only a module can
// hold the user on its page.
bool TppDesignerWindow::ChangePage(TTabSheet* aSheet, bool aEntering) {
  if (!aSheet) return true;
  bool allow = true;
  if (aEntering) {
    OnTabChange.CallIfAssigned(pgcDesigner, aSheet->Caption(), allow);
    if (preview_) preview_->CancelTextSearch();
  }
  if (!allow) return false;
  if (TppDesignModule* module = pages_->PageOfSheet(aSheet)) {
    // Activate is called for leaving as well as entering and may refuse either; the module's
    // active state follows aEntering only when it agreed.
    module->Activate(allow);
    if (allow) module->SetActive(aEntering);
  } else if (aSheet == tshDesign) {
    if (aEntering)
      EnterDesignPage();
    else
      LeaveDesignPage();
  } else if (aSheet == tshPreview) {
    if (aEntering) {
      allow = EnterPreviewPage();
      if (allow && preview_ && report_)
        if (auto* outline = dynamic_cast<TppOutlineReportSettings*>(report_->GetOutlineSettings()))
          preview_->SetOutlineVisible(outline->Visible());
    } else {
      LeavePreviewPage();
    }
  }
  // Fires only after a successful entry, including the return to the earlier page after a refusal.
  if (aEntering && allow) OnTabChanged.CallIfAssigned(this);
  return allow;
}

void TppDesignerWindow::EnterDesignPage() {
  SetMenu(mnuMain);
  stbStatusBar->SetSimplePanel(false);
  // The panels are laid out before UpdateStatus fills them, since a preview may have left the bar
  // in another layout.
  SizeStatusPanels();
  if (toolbars_) toolbars_->Refresh();
  design_.UpdateStatus();
  if (toolbars_) toolbars_->ShowFloating();
  // A preview or another page may have changed the report's objects and opened or closed its
  // data: the trees show them as they are now.
  if (auto* outline = dynamic_cast<TppReportTreeWindow*>(FindComponent("ReportOutline"))) outline->Refresh();
  if (auto* dataTree = dynamic_cast<TppDataTreeWindow*>(FindComponent("DataTree")); dataTree && dataTree->Docked())
    dataTree->Refresh();
  // Pending messages are handled before the page change returns, so other handlers can run inside
  // this call.
  Application->ProcessMessages();
}

void TppDesignerWindow::LeaveDesignPage() {
  if (toolbars_) toolbars_->HideFloating();
}

void TppDesignerWindow::SetPreviewMenusEnabled(bool aEnabled) {
  for (TMenuItem* menu : {mniEdit, mniView, mniReport}) menu->SetEnabled(aEnabled);
  for (const char* name : kPreviewDisabledFileItems)
    if (TMenuItem* item = MenuItemNamed(name)) item->SetEnabled(aEnabled);
  // The document history's menu items are not in the name list above, so they are switched one by
  // one.
  if (docHistory_)
    for (int i = 0; i < docHistory_->GetCount(); ++i)
      if (TMenuItem* item = docHistory_->GetMenuItem(i)) item->SetEnabled(aEnabled);
}

void TppDesignerWindow::SaveSnapshot() {
  TClass codeModule = GetClass("TraCodeModule");
  // A snapshot is taken only when the code module class is registered and the Report contains such
  // a module. Otherwise snapshot_ stays null and RestoreSnapshot does nothing.
  if (!codeModule || !report_ || !report_->FindModule(codeModule)) return;
  TStateScope saving(this, TppDesignerState::SavingSnapshot);
  snapshotModified_ = report_->Modified();
  auto stream = std::make_unique<TMemoryStream>();
  {
    TFileStorageScope storage(report_->Template());
    report_->Template()->SaveToStream(*stream);
  }
  // The Report counts as unmodified during the preview; its real state waits in snapshotModified_
  // until RestoreSnapshot puts it back. The stream is handed to snapshot_ last, so a failed save
  // leaves no partial snapshot.
  report_->SetModified(false);
  snapshot_ = std::move(stream);
}

void TppDesignerWindow::RestoreSnapshot() {
  if (!snapshot_ || HasState(TppDesignerState::RestoringSnapshot)) return;
  // Taking the stream out first makes each snapshot good for one restore. When CanClose has
  // already restored it, a later LeavePreviewPage finds none and leaves the layout alone.
  std::unique_ptr<TMemoryStream> stream = std::move(snapshot_);
  if (!report_) return;
  // Nothing is drawn from a half-loaded layout.
  const bool workspaceShown = workspace_ && workspace_->Visible();
  if (workspaceShown) workspace_->SetVisible(false);
  {
    TStateScope restoring(this, TppDesignerState::RestoringSnapshot);
    TFileStorageScope storage(report_->Template());
    // Saving left the position at the end of the stream, so loading has to start from the
    // beginning again.
    stream->SetPosition(0);
    report_->Template()->LoadFromStream(*stream);
  }
  report_->SetModified(snapshotModified_);
  if (workspaceShown && workspace_) workspace_->SetVisible(true);
  UpdateCaption();
}

bool TppDesignerWindow::EnterPreviewPage() {
  if (!report_) return true;
  // The snapshot comes before anything the preview does to the Report, so that leaving brings back
  // the layout as it was designed.
  SaveSnapshot();
  SetMenu(mnuMain);
  report_->AddFlags(ppcfDesignerPreviewing);
  AddState(TppDesignerState::Previewing);
  SetPreviewMenusEnabled(false);
  NotifyModules(TppDesignPageMoment::PreviewStarting);
  stbStatusBar->SetSimplePanel(false);
  try {
    if (viewer_) viewer_->SetReport(report_);
    if (preview_) preview_->BeforePreview();
    if (viewer_) {
      // The viewer's report and its screen device are prepared before PrintToDevices, which sends
      // the output to them.
      viewer_->ScreenDevice()->SetActive(true);
      viewer_->ScreenDevice()->Reset();
    }
    report_->PrintToDevices();
  } catch (const EPrintError& e) {
    MessageDlg(e.Message(), mtError, {mbOK});
    // Flags, disabled menus and the snapshot stay in place here; PageChange answers the false by
    // leaving the page, and LeavePreviewPage takes them back.
    return false;
  } catch (const EDataError& e) {
    MessageDlg(e.Message(), mtError, {mbOK});
    return false;
  } catch (const ECodeError& e) {
    MessageDlg(e.Message(), mtError, {mbOK});
    return false;
  }
  return true;
}

void TppDesignerWindow::LeavePreviewPage() {
  // A running generation is cancelled and its messages are handled before the flags and the layout
  // it works with are taken back.
  if (viewer_ && viewer_->IsBusy()) {
    viewer_->CancelGeneration();
    Application->ProcessMessages();
  }
  RemoveState(TppDesignerState::Previewing);
  if (report_) report_->RemoveFlags(ppcfDesignerPreviewing);
  if (stbStatusBar->SimplePanel() || stbStatusBar->Panels()->Count() == 1) SizeStatusPanels();
  if (preview_) preview_->AfterPreview();
  NotifyModules(TppDesignPageMoment::PreviewEnded);
  SetPreviewMenusEnabled(true);
  // Comes after the modules have heard PreviewEnded, the same order CanClose uses, because loading
  // the template replaces the previewed layout.
  RestoreSnapshot();
}

void TppDesignerWindow::PreviewBeforePrint(TObject*) {
  // Set only for the duration of a print from the preview; PreviewAfterPrint removes it again.
  if (report_) report_->AddFlags(ppcfShowPrintDialog);
}

void TppDesignerWindow::PreviewAfterPrint(TObject*) {
  if (report_) report_->RemoveFlags(ppcfShowPrintDialog);
}
