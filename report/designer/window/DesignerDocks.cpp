// The designer window's toolbars and tool windows wired to its commands, the View menu's
// "Toolbars" submenu and, hosted, the button that selects the report.
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Menus.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerCommandBinding.h"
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

// Connects the designer's tool windows and standard toolbar to the window's commands by looking
// the bars up by name in the toolbar manager and assigning their events. A bar that is absent or
// of another class is passed over, so a partial set of bars still works. Afterwards the events
// arrive at the small handlers below, which unpack the sender's selection or hand the click on to
// the window's pages, menu and help. The ruler button is made separately, for a hosted window, and
// shares the selected band and the component selection with the rest of the window.
void TppDesignerWindow::WireToolbars(TppToolbarManager& aManager) {
  if (auto* outline = dynamic_cast<TppReportTreeWindow*>(aManager.FindBar("ReportOutline"))) {
    outline->OnObjectSelected = TNotifyEvent(this, &TppDesignerWindow::ReportOutlineObjectSelected);
    outline->OnReportSelected = TNotifyEvent(this, &TppDesignerWindow::ReportOutlineReportSelected);
    outline->OnContentEvent = TppContentEvent(this, &TppDesignerWindow::ToolWindowContent);
  }
  if (auto* dataTree = dynamic_cast<TppDataTreeWindow*>(aManager.FindBar("DataTree")))
    dataTree->OnContentEvent = TppContentEvent(this, &TppDesignerWindow::ToolWindowContent);
  if (auto* standard = dynamic_cast<TppStandardToolbar*>(aManager.FindBar("Standard"))) {
    // A row holds a binder function rather than a finished event, because the part that carries
    // the command is found through the window when the binder is called in the loop below.
    const struct {
      TppToolbarButton* button;
      TppCommandBinder handler;
    } buttons[] = {{standard->NewButton, &ppBindCommand<&TppDesignerFileCommands::FileNewClick>},
                   {standard->OpenButton, &ppBindCommand<&TppDesignerFileCommands::FileOpenClick>},
                   {standard->SaveButton, &ppBindCommand<&TppDesignerFileCommands::FileSaveClick>},
                   {standard->PrintButton, &ppBindCommand<&TppDesignerFileCommands::FilePrintClick>},
                   {standard->PrintPreviewButton, &ppBindCommand<&TppDesignerWindow::PreviewButtonClick>},
                   {standard->CutButton, &ppBindCommand<&TppDesignerWindow::EditCutClick>},
                   {standard->CopyButton, &ppBindCommand<&TppDesignerWindow::EditCopyClick>},
                   {standard->PasteButton, &ppBindCommand<&TppDesignerWindow::EditPasteClick>}};
    for (const auto& b : buttons)
      if (b.button) b.button->OnClick = b.handler(*this);
    // Page Setup runs the File menu's item, whatever that item is given to run.
    if (standard->PageSetupButton)
      standard->PageSetupButton->OnClick = TNotifyEvent(this, &TppDesignerWindow::PageSetupButtonClick);
  }
  // The manager's submenu leads the View menu.
  if (mniView && !MenuItemNamed("mniViewToolbars")) {
    // The name given here is what the check above looks for, so wiring the toolbars again does not
    // insert a second submenu.
    TMenuItem* toolbars = aManager.CreateToolbarsMenuItem(this);
    toolbars->SetName("mniViewToolbars");
    toolbars->SetCaption(ppLoadStr(499));
    mniView->Insert(0, toolbars);
  }
}

void TppDesignerWindow::CreateSelectReportButton() {
  // A second call finds the button already made and leaves it alone.
  if (!hosted_ || selectReportButton_) return;
  selectReportButton_ = new TppToolbarButton97(this);
  selectReportButton_->SetName("btnSelectReport");
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("PPSELECTREPORT")) selectReportButton_->SetGlyph(glyph.get());
  selectReportButton_->SetHint(ppLoadStr(392));
  selectReportButton_->OnClick = TNotifyEvent(this, &TppDesignerWindow::SelectReportButtonClick);
  selectReportButton_->SetParent(pnlHorizontalRuler);
  selectReportButton_->SetBounds(0, 0, 23, 23);
}

// With no component and no band selected, the report itself is the selection.
void TppDesignerWindow::SelectReportButtonClick(TObject*) {
  if (selectedBand_) {
    // The guides must go while selectedBand_ still names the band, since BandRuler finds the ruler
    // from it.
    if (TppRuler* ruler = BandRuler(selectedBand_)) ruler->HideGuides();
    selectedBand_ = nullptr;
  }
  ClearSelection(true);
}

void TppDesignerWindow::PreviewButtonClick(TObject*) {
  if (tshPreview) ActivatePage(tshPreview);
}

// Clicking the menu item instead of calling the command keeps a handler assigned to that item in
// force for the button too.
void TppDesignerWindow::PageSetupButtonClick(TObject*) {
  if (TMenuItem* item = MenuItemNamed("mniFilePageSetup")) item->Click();
}

void TppDesignerWindow::ReportOutlineObjectSelected(TObject* Sender) {
  auto* outline = dynamic_cast<TppReportTreeWindow*>(Sender);
  if (outline) ReportTreeObjectClick(outline->GetSelectedObject());
}

void TppDesignerWindow::ReportOutlineReportSelected(TObject* Sender) {
  auto* outline = dynamic_cast<TppReportTreeWindow*>(Sender);
  // A selection that is not a TppCustomReport casts to null and leaves the current report showing.
  if (auto* report = outline ? dynamic_cast<TppCustomReport*>(outline->GetSelectedReport()) : nullptr)
    UpdateReport(report);
}

// DoHelp takes the keyword before the call flag, the reverse of this event's order; the three
// references let it change the caller's values.
void TppDesignerWindow::ToolWindowContent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword) {
  DoHelp(aView, aHelpFile, aKeyword, aCallHelp);
}
