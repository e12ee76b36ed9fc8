// The design page's workspace: the bands stacked with their divider panels and rulers, the
// controls the report's objects ask for, the workspace's width and columns, the status bar.
#include <algorithm>

#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DesignerWorkspace.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Region.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/foundation/ReportPrinter.h"

// Connects the workspace's events and keeps its bands, dividers, rulers, column shading and status
// bar matched to the window's current report. WireWorkspace comes first, as it makes the selection
// rectangle and the sizing handles and needs an existing workspace. Changes of page or columns
// enter through UpdateWorkspaceWidth, which calls LayoutBands, which in turn ends in
// WorkspaceResize. The report is fetched from the window in each call and not kept, so a switch of
// report needs no update here. The controls are owned by the window, whose free notices arrive at
// ComponentFreed, while FreeMarks deletes the marks that are left.
void TppDesignerWorkspace::WireWorkspace() {
  TppWorkspace* workspace = window_.Workspace();
  workspace->OnMouseDown = TMouseEvent(this, &TppDesignerWorkspace::WorkspaceMouseDown);
  workspace->OnMouseMove = TMouseMoveEvent(this, &TppDesignerWorkspace::WorkspaceMouseMove);
  workspace->OnMouseUp = TMouseEvent(this, &TppDesignerWorkspace::WorkspaceMouseUp);
  workspace->OnResize = TNotifyEvent(this, &TppDesignerWorkspace::WorkspaceResize);
  workspace->OnDragOver = TDragOverEvent(this, &TppDesignerWorkspace::WorkspaceDragOver);
  workspace->OnDragDrop = TDragDropEvent(this, &TppDesignerWorkspace::WorkspaceDragDrop);
  workspace->OnAfterPaint = TNotifyEvent(this, &TppDesignerWorkspace::WorkspaceScrolled);
  // The background's paint runs the same handler as the workspace's, so the rulers also catch up
  // when scrolling repaints only the area around the page.
  window_.pbxBackground->OnPaint = TNotifyEvent(this, &TppDesignerWorkspace::WorkspaceScrolled);
  // The selection's combined rectangle (never shown) and the one set of sizing handles.
  selectionRect_ = new TppBoundsRect(&window_);
  sizingHandles_ = new TppSizingHandles(&window_);
  // The handles are children of the workspace, so their positions are in the same pixels as the
  // components' design controls.
  sizingHandles_->SetParent(workspace);
  sizingHandles_->SetOnMouseDown(TMouseEvent(this, &TppDesignerWorkspace::HandleMouseDown));
}

TppBandStack TppDesignerWorkspace::BandStack() const {
  TppCustomReport* const report = window_.CurrentReport();
  std::vector<Integer> heights;
  if (report) {
    heights.reserve(static_cast<std::size_t>(report->BandCount()));
    // The heights are added in report order, so position i in the stack is band i of the report.
    // The methods below rely on that match.
    for (int i = 0; i < report->BandCount(); ++i) heights.push_back(report->GetBand(i)->GetSpHeight());
  }
  return TppBandStack(std::move(heights), window_.Workspace() ? window_.Workspace()->DividerHeight() : ppDesignBandDividerHeight);
}

void TppDesignerWorkspace::LayoutBands() {
  TppWorkspace* const workspace = window_.Workspace();
  if (!window_.CurrentReport() || !workspace) return;
  const TppBandStack stack = BandStack();
  for (int i = 0; i < stack.Count(); ++i) {
    TppBand* band = window_.CurrentReport()->GetBand(i);
    // The top is written back to the band, so later readers such as CreateBandPanel and
    // UpdateStatus work from the stacked position.
    band->SetSpTop(stack.Top(i));
    if (TppRuler* ruler = BandRuler(band)) ruler->SetBounds(0, stack.Top(i) + workspace->Top(), ruler->Width(), stack.Height(i));
  }
  scrolledTo_.Y = workspace->Top();
  // Renewed with each layout, because a limit from before a band grew or shrank would stop drags
  // at the wrong height.
  bottomLimit_ = stack.BottomLimit();
  workspace->SetHeight(stack.TotalHeight());
  WorkspaceResize(workspace);
}

TppBand* TppDesignerWorkspace::BandAt(Integer y) const {
  const int index = BandStack().BandAt(y);
  return index >= 0 ? window_.CurrentReport()->GetBand(index) : nullptr;
}

// The stack chooses the band for the rectangle, and a negative index, its answer for no band,
// becomes null. Callers must be ready for that.
TppBand* TppDesignerWorkspace::BandForRect(const TRect& aRect) const {
  const int index = BandStack().BandForRect(aRect);
  return index >= 0 ? window_.CurrentReport()->GetBand(index) : nullptr;
}

TppCustomRegion* TppDesignerWorkspace::RegionAt(TppBand* aBand, TPoint aPoint) const {
  if (!aBand) return nullptr;
  for (int i = aBand->GetObjectCount() - 1; i >= 0; --i) {
    auto* region = dynamic_cast<TppCustomRegion*>(aBand->GetObject(i));
    // An object that is no region, or a region without a design control yet, has no rectangle to
    // test and is passed over.
    if (!region || !region->DesignControl()) continue;
    const TRect r = region->DesignControl()->BoundsRect();
    if (aPoint.X >= r.Left && aPoint.X <= r.Right && aPoint.Y >= r.Top && aPoint.Y <= r.Bottom) return region;
  }
  return nullptr;
}

TppRuler* TppDesignerWorkspace::BandRuler(TppBand* aBand) const {
  for (const auto& entry : bandRulers_)
    if (entry.first == aBand) return entry.second;
  return nullptr;
}

void TppDesignerWorkspace::FreeBandRuler(TppBand* aBand) {
  for (auto it = bandRulers_.begin(); it != bandRulers_.end(); ++it) {
    if (it->first != aBand) continue;
    TppRuler* ruler = it->second;
    bandRulers_.erase(it);
    delete ruler;
    return;
  }
}

// Each call erases the pair it is given, so the list shrinks by one per turn and the loop ends.
// The band pointer serves only as a key and is not followed.
void TppDesignerWorkspace::FreeRulers() {
  while (!bandRulers_.empty()) FreeBandRuler(bandRulers_.back().first);
}

void TppDesignerWorkspace::CreateBandPanel(TppBand* aBand) {
  if (!aBand || !window_.Workspace()) return;
  auto* panel = new TppDesignBand(&window_);
  panel->SetName(aBand->Name());
  panel->Font()->SetName("MS SANS SERIF");
  panel->Font()->SetSize(8);
  panel->SetCaption("  ^  " + aBand->GetDescription());
  // The divider starts where the band ends: a band at 100 with a height of 50 puts it at 150. Its
  // width has the same extra pixel as the workspace.
  panel->SetBounds(0, aBand->GetSpTop() + aBand->GetSpHeight(), aBand->GetSpWidth() + 1, panel->Height());
  panel->OnMouseDown = TMouseEvent(this, &TppDesignerWorkspace::BandPanelMouseDown);
  panel->OnMouseMove = TMouseMoveEvent(this, &TppDesignerWorkspace::WorkspaceMouseMove);
  panel->SetParent(window_.Workspace());
  panel->SetVisible(true);
  aBand->SetDesignPanel(panel);
  if (!BandRuler(aBand)) {
    auto* ruler = new TppRuler(&window_);
    ruler->SetOrientation(roVertical);
    // The top of 0 is only a starting value; the next LayoutBands moves the ruler beside its band.
    // The width is taken from the horizontal ruler's panel and is kept by later layouts.
    ruler->SetBounds(0, 0, window_.pnlHorizontalRuler->Height() - 1, aBand->GetSpHeight());
    // The unit is set before the ruler is wired, so this first setting cannot come back through
    // RulerSetUnits and mark the report as modified.
    if (window_.CurrentReport()) ruler->ApplyUnits(window_.CurrentReport()->Units());
    WireRuler(ruler);
    ruler->SetParent(window_.pnlVerticalRuler);
    // The window, not this object, is the component that gets the notice, and it passes the freed
    // band on to ComponentFreed.
    aBand->FreeNotification(&window_);
    bandRulers_.emplace_back(aBand, ruler);
  }
}

void TppDesignerWorkspace::WireRuler(TppRuler* aRuler) {
  aRuler->OnGetPrinter = TppGetPrinterEvent(this, &TppDesignerWorkspace::RulerGetPrinter);
  aRuler->OnSetUnits = TNotifyEvent(this, &TppDesignerWorkspace::RulerSetUnits);
}

// The printer is asked for anew at each event, so a ruler follows a change of report or printer.
// Without a report it gets null.
void TppDesignerWorkspace::RulerGetPrinter(TObject*, IppDeviceResolution*& aPrinter) {
  aPrinter = window_.CurrentReport() ? window_.CurrentReport()->GetPrinter() : nullptr;
}

void TppDesignerWorkspace::RulerSetUnits(TObject* Sender) {
  TppCustomReport* const report = window_.CurrentReport();
  auto* changed = dynamic_cast<TppRuler*>(Sender);
  if (!changed) return;
  if (window_.HorizontalRuler() != changed) window_.HorizontalRuler()->ApplyUnits(changed->Units());
  for (const auto& entry : bandRulers_)
    if (entry.second != changed) entry.second->ApplyUnits(changed->Units());
  if (report) {
    report->SetUnits(changed->Units());
    report->SetModified(true);
  }
  UpdateStatus();
}

void TppDesignerWorkspace::CreateComponentControl(TppPrintable* aComponent) {
  if (!aComponent || !window_.Workspace()) return;
  auto* control = new TppDesignControl(&window_);
  control->OnMouseDown = TMouseEvent(this, &TppDesignerWorkspace::ControlMouseDown);
  control->OnMouseMove = TMouseMoveEvent(this, &TppDesignerWorkspace::WorkspaceMouseMove);
  control->OnMouseUp = TMouseEvent(this, &TppDesignerWorkspace::ControlMouseUp);
  control->OnDragOver = TDragOverEvent(this, &TppDesignerWorkspace::WorkspaceDragOver);
  control->OnDragDrop = TDragDropEvent(this, &TppDesignerWorkspace::WorkspaceDragDrop);
  control->SetParent(window_.Workspace());
  // From here on the component can be found by its control; RegionAt, for one, skips regions that
  // have none.
  aComponent->SetDesignControl(control);
}

void TppDesignerWorkspace::ComponentFreed(TComponent* aComponent) {
  for (auto it = bandRulers_.begin(); it != bandRulers_.end(); ++it) {
    if (static_cast<TComponent*>(it->first) != aComponent) continue;
    TppRuler* ruler = it->second;
    bandRulers_.erase(it);
    delete ruler;
    break;
  }
  if (static_cast<TComponent*>(selectedBand_) == aComponent) selectedBand_ = nullptr;
  if (static_cast<TComponent*>(mouseBand_) == aComponent) mouseBand_ = nullptr;
  if (static_cast<TComponent*>(popupComponent_) == aComponent) popupComponent_ = nullptr;
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    if (static_cast<TComponent*>(selection_[i]) != aComponent) continue;
    // The component leaves selection_ before its selection object is deleted, so a notice raised
    // by that delete no longer finds it. Both lists lose the same index and stay paired.
    selection_.erase(selection_.begin() + static_cast<std::ptrdiff_t>(i));
    delete selectionObjects_[i];
    selectionObjects_.erase(selectionObjects_.begin() + static_cast<std::ptrdiff_t>(i));
    if (static_cast<TComponent*>(primary_) == aComponent) primary_ = selection_.empty() ? nullptr : selection_.back();
    break;
  }
  // The marks are the window's components and can be freed by it first. With the pointers cleared,
  // UpdateStatus skips the missing rectangle and FreeMarks deletes nothing twice.
  if (aComponent == sizingHandles_) sizingHandles_ = nullptr;
  if (aComponent == selectionRect_) selectionRect_ = nullptr;
  if (aComponent == columnIndicator_) columnIndicator_ = nullptr;
}

// Each pointer is null afterwards, so a second call does no harm.
void TppDesignerWorkspace::FreeMarks() {
  FreeRulers();
  delete sizingHandles_;
  sizingHandles_ = nullptr;
  delete selectionRect_;
  selectionRect_ = nullptr;
  delete columnIndicator_;
  columnIndicator_ = nullptr;
}

void TppDesignerWorkspace::UpdateWorkspaceWidth() {
  TppCustomReport* const report = window_.CurrentReport();
  if (!report || !window_.Workspace()) return;
  const Integer width = ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, report->PrintableWidth()) + 1;
  window_.Workspace()->SetWidth(width);
  // The dividers were made at the width their band had then; a page changed since is its own.
  for (int i = 0; i < report->BandCount(); ++i)
    if (TControl* panel = report->GetBand(i)->DesignPanel()) panel->SetWidth(report->GetBand(i)->GetSpWidth() + 1);
  TppBand* header = nullptr;
  TppBand* footer = nullptr;
  // Both column bands are looked up before one is deleted or created, because either step changes
  // the list this loop walks.
  for (int i = 0; i < report->BandCount(); ++i) {
    TppBand* band = report->GetBand(i);
    if (dynamic_cast<TppColumnHeaderBand*>(band)) header = band;
    if (dynamic_cast<TppColumnFooterBand*>(band)) footer = band;
  }
  if (report->Columns() <= 1) {
    if (columnIndicator_) columnIndicator_->SetVisible(false);
    window_.Workspace()->Shading = false;
    delete header;
    delete footer;
  } else {
    if (!header) {
      header = dynamic_cast<TppBand*>(ppCreateReportComponent(report, TppColumnHeaderBand::StaticClass()));
      // A created band joins the report only here, and must do so before LayoutBands for the stack
      // to include it. If creation gave no band, the step is skipped.
      if (header) header->SetReport(report);
    }
    if (!footer) {
      footer = dynamic_cast<TppBand*>(ppCreateReportComponent(report, TppColumnFooterBand::StaticClass()));
      if (footer) footer->SetReport(report);
    }
    if (!columnIndicator_) {
      columnIndicator_ = new TShape(&window_);
      // Disabled, so that the shape takes no mouse input and clicks over it go to the workspace
      // beneath.
      columnIndicator_->SetEnabled(false);
      // It only marks the area: the workspace shades it, and a fill of its own would paint the
      // page's white over that shading and the column bands' dividers.
      columnIndicator_->Brush()->SetStyle(bsClear);
      columnIndicator_->Pen()->SetStyle(psClear);
      columnIndicator_->SetParent(window_.Workspace());
    }
    columnIndicator_->SetVisible(true);
    window_.Workspace()->Shading = true;
    window_.Workspace()->Footer = report->FindBand(ppBandKindNo::Footer) != nullptr;
  }
  LayoutBands();
  window_.Workspace()->Invalidate();
}

void TppDesignerWorkspace::WorkspaceResize(TObject*) {
  TppCustomReport* const report = window_.CurrentReport();
  TppWorkspace* const workspace = window_.Workspace();
  if (!workspace) return;
  const TppBandStack stack = BandStack();
  // The indicator is made in UpdateWorkspaceWidth, so a resize that comes before that leaves the
  // shaded rectangle alone.
  if (report && report->Columns() > 1 && columnIndicator_) {
    Integer top = 0, bottom = 0;
    for (int i = 0; i < stack.Count(); ++i) {
      TppBand* band = report->GetBand(i);
      if (dynamic_cast<TppColumnHeaderBand*>(band)) top = stack.Top(i);
      if (dynamic_cast<TppColumnFooterBand*>(band)) bottom = stack.DividerTop(i) + stack.DividerHeight() - 1;
    }
    const Integer left = ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, report->mmColumnWidth());
    // The area starts at the right edge of the first column and runs to the page's edge: a column
    // of 300 pixels in a workspace of 769 gives a width of 469. Both sizes stop at 0, since a
    // missing footer band leaves bottom at 0.
    columnIndicator_->SetBounds(left, top, std::max<Integer>(workspace->Width() - left, 0), std::max<Integer>(bottom - top, 0));
    workspace->ShadedRect = columnIndicator_->BoundsRect();
  }
  TStringList* heights = workspace->BandHeights();
  // The update bracket makes the clearing and refilling count as one change, so a listener does
  // not see a half-filled list.
  heights->BeginUpdate();
  heights->Clear();
  for (int i = 0; i < stack.Count(); ++i) heights->Add(IntToStr(stack.Height(i)));
  heights->EndUpdate();
  const Integer pixelsPerInch = ppScreenPixelsPerInch();
  // One inch of space is added in each direction, so the page can be scrolled clear of the
  // window's right and lower edges.
  const Integer horizontalRange = workspace->Width() + pixelsPerInch;
  window_.sbxWorkspace->HorzScrollBar()->SetRange(horizontalRange);
  window_.sbxWorkspace->VertScrollBar()->SetRange(workspace->Height() + pixelsPerInch);
  window_.HorizontalRuler()->SetWidth(std::max<Integer>(horizontalRange - 16, 0));
}

void TppDesignerWorkspace::UpdateStatus() {
  TppCustomReport* const report = window_.CurrentReport();
  // During a refresh the old texts stay, which spares the bar a rewrite for each step of a larger
  // change.
  if (!report || refreshCount_ > 0 || !window_.stbStatusBar) return;
  TppStatusValues values;
  values.Count = static_cast<Integer>(selection_.size());
  // A name is given for exactly one selected component; with several, only the count tells of
  // them.
  if (primary_ && selection_.size() == 1) values.UserName = primary_->UserName();
  values.Units = report->Units();
  values.Printer = report->GetPrinter();
  if (!selection_.empty() && selectionRect_) {
    values.mmLeft = selectionRect_->mmLeft();
    values.mmWidth = selectionRect_->mmWidth();
    values.mmHeight = selectionRect_->mmHeight();
    // BandAt expects pixels while the rectangle holds thousandths of a millimetre, so its top is
    // converted first, with 1 for the vertical direction where the widths above pass 0.
    const Integer pixelTop = ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, selectionRect_->mmTop());
    TppBand* band = BandAt(pixelTop);
    values.mmTop = selectionRect_->mmTop() - (band ? band->GetmmTop() : 0);
  }
  const std::array<String, 5> texts = ppStatusTexts(values);
  // Bounded by the panels as well as the five texts, so a status bar with three panels shows the
  // first three.
  for (int i = 0; i < 5 && i < window_.stbStatusBar->Panels()->Count(); ++i)
    window_.stbStatusBar->Panel(i)->SetText(texts[static_cast<std::size_t>(i)]);
}
