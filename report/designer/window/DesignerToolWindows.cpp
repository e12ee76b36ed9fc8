// The designer window's toolbars and tool windows wired to its commands, the View menu's
// "Toolbars" submenu and, hosted, the button that selects the report.
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Menus.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerCommandBinding.h"
#include "report/designer/window/DesignerToolWindows.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/docks/ToolbarButton97.h"
#include "report/designer/docks/ToolbarManager.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

// Each bar is looked up by name and checked by class, so a bar that is missing or of another class
// is skipped and the rest are still wired. The window calls this before the manager loads its
// settings.
void TppDesignerToolWindows::WireToolbars(TppToolbarManager& aManager) {
  if (auto* outline = dynamic_cast<TppReportTreeWindow*>(aManager.FindBar("ReportOutline"))) {
    outline->OnObjectSelected = TNotifyEvent(this, &TppDesignerToolWindows::ReportOutlineObjectSelected);
    outline->OnReportSelected = TNotifyEvent(this, &TppDesignerToolWindows::ReportOutlineReportSelected);
    outline->OnContentEvent = TppContentEvent(this, &TppDesignerToolWindows::ToolWindowContent);
  }
  if (auto* dataTree = dynamic_cast<TppDataTreeWindow*>(aManager.FindBar("DataTree")))
    dataTree->OnContentEvent = TppContentEvent(this, &TppDesignerToolWindows::ToolWindowContent);
  if (auto* standard = dynamic_cast<TppStandardToolbar*>(aManager.FindBar("Standard"))) {
    // Each row pairs a button with a binder, not with a finished handler: the loop below calls the
    // binder with this window to get the event handler. A button the toolbar lacks is null and is
    // passed over.
    const struct {
      TppToolbarButton* button;
      TppCommandBinder handler;
    } buttons[] = {{standard->NewButton, &ppBindCommand<&TppDesignerFileCommands::FileNewClick>},
                   {standard->OpenButton, &ppBindCommand<&TppDesignerFileCommands::FileOpenClick>},
                   {standard->SaveButton, &ppBindCommand<&TppDesignerFileCommands::FileSaveClick>},
                   {standard->PrintButton, &ppBindCommand<&TppDesignerFileCommands::FilePrintClick>},
                   {standard->PrintPreviewButton, &ppBindCommand<&TppDesignerToolWindows::PreviewButtonClick>},
                   {standard->CutButton, &ppBindCommand<&TppDesignerEditCommands::EditCutClick>},
                   {standard->CopyButton, &ppBindCommand<&TppDesignerEditCommands::EditCopyClick>},
                   {standard->PasteButton, &ppBindCommand<&TppDesignerEditCommands::EditPasteClick>}};
    for (const auto& b : buttons)
      if (b.button) b.button->OnClick = b.handler(window_);
    // Page Setup runs the File menu's item, whatever that item is given to run.
    if (standard->PageSetupButton)
      standard->PageSetupButton->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::PageSetupButtonClick);
  }
  // The manager's submenu leads the View menu.
  if (window_.mniView && !window_.MenuItemNamed("mniViewToolbars")) {
    // The name given here is the one the check above looks for, so a second call on the same
    // window does not insert a second submenu. Index 0 puts it above the items already in the View
    // menu.
    TMenuItem* toolbars = aManager.CreateToolbarsMenuItem(&window_);
    toolbars->SetName("mniViewToolbars");
    toolbars->SetCaption(ppLoadStr(499));
    window_.mniView->Insert(0, toolbars);
  }
}

void TppDesignerToolWindows::CreateSelectReportButton() {
  // The button belongs to hosted mode, and a second call keeps the first button. The ruler panel
  // must exist by now, as it becomes the parent below.
  if (!window_.Hosted() || selectReportButton_) return;
  selectReportButton_ = new TppToolbarButton97(&window_);
  selectReportButton_->SetName("btnSelectReport");
  // The bitmap lives until the end of this statement, then its owner frees it. Without the
  // resource the button simply has no picture.
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("PPSELECTREPORT")) selectReportButton_->SetGlyph(glyph.get());
  selectReportButton_->SetHint(ppLoadStr(392));
  selectReportButton_->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::SelectReportButtonClick);
  selectReportButton_->SetParent(window_.pnlHorizontalRuler);
  // Both ruler panels are 23 thick, and the horizontal ruler starts at the vertical panel's width,
  // so a 23 by 23 button fills exactly the corner left free at 0, 0.
  selectReportButton_->SetBounds(0, 0, 23, 23);
}

// With no component and no band selected, the report itself is the selection.
void TppDesignerToolWindows::SelectReportButtonClick(TObject*) {
  window_.Design().SelectReport();
}

void TppDesignerToolWindows::PreviewButtonClick(TObject*) {
  if (window_.tshPreview) window_.ActivatePage(window_.tshPreview);
}

void TppDesignerToolWindows::PageSetupButtonClick(TObject*) {
  if (TMenuItem* item = window_.MenuItemNamed("mniFilePageSetup")) item->Click();
}

void TppDesignerToolWindows::ReportOutlineObjectSelected(TObject* Sender) {
  auto* outline = dynamic_cast<TppReportTreeWindow*>(Sender);
  // The event carries just the tree, so the chosen object is read from it at the time of the call.
  if (outline) window_.Design().ReportTreeObjectClick(outline->GetSelectedObject());
}

void TppDesignerToolWindows::ReportOutlineReportSelected(TObject* Sender) {
  auto* outline = dynamic_cast<TppReportTreeWindow*>(Sender);
  // A null outline or a report of another class ends here. UpdateReport in turn ignores a report
  // that has no tab in the window.
  if (auto* report = outline ? dynamic_cast<TppCustomReport*>(outline->GetSelectedReport()) : nullptr)
    window_.UpdateReport(report);
}

void TppDesignerToolWindows::ToolWindowContent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword) {
  // DoHelp takes the keyword before the call flag, the reverse of this event's order. All three
  // are references, so what it writes reaches the tool window that asked.
  window_.DoHelp(aView, aHelpFile, aKeyword, aCallHelp);
}
