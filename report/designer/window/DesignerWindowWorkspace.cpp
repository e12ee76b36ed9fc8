// The design page's workspace: the bands stacked with their divider panels and rulers, the
// controls the report's objects ask for, the workspace's width and columns, the status bar.
#include <algorithm>

#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerWindow.h"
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

// Keeps the design page's geometry in step with the current report. The bands' heights go into a
// TppBandStack, and from it come the band tops, the rulers' places, the workspace height and the
// shaded column area. UpdateWorkspaceWidth settles the width and the column bands, then calls
// LayoutBands, which places the bands and ends in WorkspaceResize. The stack is rebuilt from the
// report at each use, so hit tests see the heights of the moment. Panels, rulers and controls made
// here are owned by the window, and Notification clears the pointers kept to components that go.
TppBandStack TppDesignerWindow::BandStack() const {
  std::vector<Integer> heights;
  // Without a report the heights stay empty and the stack has no bands, so callers that use a
  // stack position as a band index have nothing to look up.
  if (currentReport_) {
    heights.reserve(static_cast<std::size_t>(currentReport_->BandCount()));
    for (int i = 0; i < currentReport_->BandCount(); ++i) heights.push_back(currentReport_->GetBand(i)->GetSpHeight());
  }
  return TppBandStack(std::move(heights), workspace_ ? workspace_->DividerHeight() : ppDesignBandDividerHeight);
}

void TppDesignerWindow::LayoutBands() {
  if (!currentReport_ || !workspace_) return;
  const TppBandStack stack = BandStack();
  for (int i = 0; i < stack.Count(); ++i) {
    TppBand* band = currentReport_->GetBand(i);
    band->SetSpTop(stack.Top(i));
    // The rulers sit on a panel outside the workspace, so the workspace's own Top, which scrolling
    // shifts, is added: a band at 120 in a workspace at -50 gets its ruler at 70.
    if (TppRuler* ruler = BandRuler(band)) ruler->SetBounds(0, stack.Top(i) + workspace_->Top(), ruler->Width(), stack.Height(i));
  }
  scrolledTo_.Y = workspace_->Top();
  bottomLimit_ = stack.BottomLimit();
  workspace_->SetHeight(stack.TotalHeight());
  // Called directly, because the total height can stay the same while its parts change: bands of
  // 40 and 60 turned into 60 and 40 still need a new list of heights and a new shaded area.
  WorkspaceResize(workspace_);
}

// Takes y in workspace pixels. An index of zero or more implies a current report, since the stack
// is empty without one, so the report is not checked again.
TppBand* TppDesignerWindow::BandAt(Integer y) const {
  const int index = BandStack().BandAt(y);
  return index >= 0 ? currentReport_->GetBand(index) : nullptr;
}

TppBand* TppDesignerWindow::BandForRect(const TRect& aRect) const {
  const int index = BandStack().BandForRect(aRect);
  return index >= 0 ? currentReport_->GetBand(index) : nullptr;
}

TppCustomRegion* TppDesignerWindow::RegionAt(TppBand* aBand, TPoint aPoint) const {
  if (!aBand) return nullptr;
  for (int i = aBand->GetObjectCount() - 1; i >= 0; --i) {
    auto* region = dynamic_cast<TppCustomRegion*>(aBand->GetObject(i));
    if (!region || !region->DesignControl()) continue;
    const TRect r = region->DesignControl()->BoundsRect();
    // All four edges count: a control from Left 10 to Right 30 is also hit at X 30. Where two
    // regions share an edge or overlap, the one later in the band's list is returned, as the walk
    // starts at the end.
    if (aPoint.X >= r.Left && aPoint.X <= r.Right && aPoint.Y >= r.Top && aPoint.Y <= r.Bottom) return region;
  }
  return nullptr;
}

TppRuler* TppDesignerWindow::BandRuler(TppBand* aBand) const {
  for (const auto& entry : bandRulers_)
    if (entry.first == aBand) return entry.second;
  return nullptr;
}

void TppDesignerWindow::FreeBandRuler(TppBand* aBand) {
  for (auto it = bandRulers_.begin(); it != bandRulers_.end(); ++it) {
    if (it->first != aBand) continue;
    TppRuler* ruler = it->second;
    // The pair leaves the list before the ruler is deleted, so no lookup made during the delete
    // can return it. The erase invalidates the iterator, which is why the method returns instead
    // of looping on.
    bandRulers_.erase(it);
    delete ruler;
    return;
  }
}

void TppDesignerWindow::FreeRulers() {
  while (!bandRulers_.empty()) FreeBandRuler(bandRulers_.back().first);
}

// A second call for the same band makes a new divider panel but keeps the ruler it finds, so
// bandRulers_ holds at most one pair per band.
void TppDesignerWindow::CreateBandPanel(TppBand* aBand) {
  if (!aBand || !workspace_) return;
  auto* panel = new TppDesignBand(this);
  panel->SetName(aBand->Name());
  panel->Font()->SetName("MS SANS SERIF");
  panel->Font()->SetSize(8);
  panel->SetCaption("  ^  " + aBand->GetDescription());
  panel->SetBounds(0, aBand->GetSpTop() + aBand->GetSpHeight(), aBand->GetSpWidth() + 1, panel->Height());
  panel->OnMouseDown = TMouseEvent(this, &TppDesignerWindow::BandPanelMouseDown);
  panel->OnMouseMove = TMouseMoveEvent(this, &TppDesignerWindow::WorkspaceMouseMove);
  panel->SetParent(workspace_);
  panel->SetVisible(true);
  aBand->SetDesignPanel(panel);
  if (!BandRuler(aBand)) {
    auto* ruler = new TppRuler(this);
    ruler->SetOrientation(roVertical);
    ruler->SetBounds(0, 0, pnlHorizontalRuler->Height() - 1, aBand->GetSpHeight());
    if (currentReport_) ruler->ApplyUnits(currentReport_->Units());
    ruler->OnGetPrinter = TppGetPrinterEvent(this, &TppDesignerWindow::RulerGetPrinter);
    ruler->OnSetUnits = TNotifyEvent(this, &TppDesignerWindow::RulerSetUnits);
    ruler->SetParent(pnlVerticalRuler);
    // Asks for the notice that the band is being freed. Notification then drops the pair; without
    // it bandRulers_ would keep a pointer to a band that is gone.
    aBand->FreeNotification(this);
    bandRulers_.emplace_back(aBand, ruler);
  }
}

void TppDesignerWindow::RulerGetPrinter(TObject*, IppDeviceResolution*& aPrinter) {
  aPrinter = currentReport_ ? currentReport_->GetPrinter() : nullptr;
}

// The ruler that raised the event already shows the new unit and is skipped. The report takes the
// unit over and counts as modified, then the status bar is rewritten in it.
void TppDesignerWindow::RulerSetUnits(TObject* Sender) {
  auto* changed = dynamic_cast<TppRuler*>(Sender);
  if (!changed) return;
  if (horizontalRuler_ != changed) horizontalRuler_->ApplyUnits(changed->Units());
  for (const auto& entry : bandRulers_)
    if (entry.second != changed) entry.second->ApplyUnits(changed->Units());
  if (currentReport_) {
    currentReport_->SetUnits(changed->Units());
    currentReport_->SetModified(true);
  }
  UpdateStatus();
}

void TppDesignerWindow::CreateComponentControl(TppPrintable* aComponent) {
  if (!aComponent || !workspace_) return;
  auto* control = new TppDesignControl(this);
  control->OnMouseDown = TMouseEvent(this, &TppDesignerWindow::ControlMouseDown);
  control->OnMouseMove = TMouseMoveEvent(this, &TppDesignerWindow::WorkspaceMouseMove);
  control->OnMouseUp = TMouseEvent(this, &TppDesignerWindow::ControlMouseUp);
  control->OnDragOver = TDragOverEvent(this, &TppDesignerWindow::WorkspaceDragOver);
  control->OnDragDrop = TDragDropEvent(this, &TppDesignerWindow::WorkspaceDragDrop);
  control->SetParent(workspace_);
  aComponent->SetDesignControl(control);
}

void TppDesignerWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TppComponentDesigner::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  for (auto it = bandRulers_.begin(); it != bandRulers_.end(); ++it) {
    // Only addresses are compared here and below, because the component is already on its way out
    // and must not be asked for anything.
    if (static_cast<TComponent*>(it->first) != AComponent) continue;
    TppRuler* ruler = it->second;
    bandRulers_.erase(it);
    delete ruler;
    break;
  }
  if (static_cast<TComponent*>(selectedBand_) == AComponent) selectedBand_ = nullptr;
  if (static_cast<TComponent*>(mouseBand_) == AComponent) mouseBand_ = nullptr;
  if (static_cast<TComponent*>(popupComponent_) == AComponent) popupComponent_ = nullptr;
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    if (static_cast<TComponent*>(selection_[i]) != AComponent) continue;
    // The two lists run in parallel, so the same index is dropped from both: freeing the second of
    // three selected components removes entry 1 from each.
    selection_.erase(selection_.begin() + static_cast<std::ptrdiff_t>(i));
    delete selectionObjects_[i];
    selectionObjects_.erase(selectionObjects_.begin() + static_cast<std::ptrdiff_t>(i));
    // The last component still selected takes over as primary: with A, B and C selected and A
    // primary, freeing A makes C primary. An empty selection leaves none.
    if (static_cast<TComponent*>(primary_) == AComponent) primary_ = selection_.empty() ? nullptr : selection_.back();
    break;
  }
  if (AComponent == sizingHandles_) sizingHandles_ = nullptr;
  if (AComponent == selectionRect_) selectionRect_ = nullptr;
  if (AComponent == columnIndicator_) columnIndicator_ = nullptr;
}

void TppDesignerWindow::UpdateWorkspaceWidth() {
  if (!currentReport_ || !workspace_) return;
  // The extra pixel leaves room for the closing edge: a printable width of 203200 thousandths of a
  // millimetre, 8 inches, gives 768 pixels at 96 per inch and a workspace of 769.
  const Integer width = ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, currentReport_->PrintableWidth()) + 1;
  workspace_->SetWidth(width);
  // The dividers were made at the width their band had then; a page changed since is its own.
  for (int i = 0; i < currentReport_->BandCount(); ++i)
    if (TControl* panel = currentReport_->GetBand(i)->DesignPanel()) panel->SetWidth(currentReport_->GetBand(i)->GetSpWidth() + 1);
  TppBand* header = nullptr;
  TppBand* footer = nullptr;
  for (int i = 0; i < currentReport_->BandCount(); ++i) {
    TppBand* band = currentReport_->GetBand(i);
    if (dynamic_cast<TppColumnHeaderBand*>(band)) header = band;
    if (dynamic_cast<TppColumnFooterBand*>(band)) footer = band;
  }
  if (currentReport_->Columns() <= 1) {
    if (columnIndicator_) columnIndicator_->SetVisible(false);
    workspace_->Shading = false;
    // The search loop is finished before the bands are deleted, since a delete changes the
    // report's list of bands. Deleting null does nothing, so a report without column bands passes
    // through unharmed.
    delete header;
    delete footer;
  } else {
    if (!header) {
      header = dynamic_cast<TppBand*>(ppCreateReportComponent(currentReport_, TppColumnHeaderBand::StaticClass()));
      if (header) header->SetReport(currentReport_);
    }
    if (!footer) {
      footer = dynamic_cast<TppBand*>(ppCreateReportComponent(currentReport_, TppColumnFooterBand::StaticClass()));
      if (footer) footer->SetReport(currentReport_);
    }
    if (!columnIndicator_) {
      columnIndicator_ = new TShape(this);
      columnIndicator_->SetEnabled(false);
      // It only marks the area: the workspace shades it, and a fill of its own would paint the
      // page's white over that shading and the column bands' dividers.
      columnIndicator_->Brush()->SetStyle(bsClear);
      columnIndicator_->Pen()->SetStyle(psClear);
      columnIndicator_->SetParent(workspace_);
    }
    columnIndicator_->SetVisible(true);
    workspace_->Shading = true;
    workspace_->Footer = currentReport_->FindBand(ppBandKindNo::Footer) != nullptr;
  }
  // Comes after the column bands are added or deleted and after the indicator exists, because the
  // stack and the shaded area are worked out from them.
  LayoutBands();
  workspace_->Invalidate();
}

void TppDesignerWindow::WorkspaceResize(TObject*) {
  if (!workspace_) return;
  const TppBandStack stack = BandStack();
  if (currentReport_ && currentReport_->Columns() > 1 && columnIndicator_) {
    Integer top = 0, bottom = 0;
    for (int i = 0; i < stack.Count(); ++i) {
      TppBand* band = currentReport_->GetBand(i);
      if (dynamic_cast<TppColumnHeaderBand*>(band)) top = stack.Top(i);
      // The area reaches down to the last pixel of the column footer's divider: a divider at 300
      // that is 17 high gives 316.
      if (dynamic_cast<TppColumnFooterBand*>(band)) bottom = stack.DividerTop(i) + stack.DividerHeight() - 1;
    }
    const Integer left = ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, currentReport_->mmColumnWidth());
    columnIndicator_->SetBounds(left, top, std::max<Integer>(workspace_->Width() - left, 0), std::max<Integer>(bottom - top, 0));
    workspace_->ShadedRect = columnIndicator_->BoundsRect();
  }
  TStringList* heights = workspace_->BandHeights();
  heights->BeginUpdate();
  heights->Clear();
  for (int i = 0; i < stack.Count(); ++i) heights->Add(IntToStr(stack.Height(i)));
  heights->EndUpdate();
  const Integer pixelsPerInch = ppScreenPixelsPerInch();
  const Integer horizontalRange = workspace_->Width() + pixelsPerInch;
  sbxWorkspace->HorzScrollBar()->SetRange(horizontalRange);
  sbxWorkspace->VertScrollBar()->SetRange(workspace_->Height() + pixelsPerInch);
  // The ruler follows the scroll range and not the workspace: a width of 769 at 96 pixels per inch
  // gives a range of 865 and a ruler of 849.
  horizontalRuler_->SetWidth(std::max<Integer>(horizontalRange - 16, 0));
}

void TppDesignerWindow::UpdateStatus() {
  if (!currentReport_ || refreshCount_ > 0 || !stbStatusBar) return;
  TppStatusValues values;
  values.Count = static_cast<Integer>(selection_.size());
  if (primary_ && selection_.size() == 1) values.UserName = primary_->UserName();
  values.Units = currentReport_->Units();
  values.Printer = currentReport_->GetPrinter();
  if (!selection_.empty() && selectionRect_) {
    values.mmLeft = selectionRect_->mmLeft();
    values.mmWidth = selectionRect_->mmWidth();
    values.mmHeight = selectionRect_->mmHeight();
    const Integer pixelTop = ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, selectionRect_->mmTop());
    TppBand* band = BandAt(pixelTop);
    // The rectangle's top is measured from the top of the page, the status bar shows it from the
    // band's: 50000 in a band that starts at 40000 reads 10000. Outside the bands the page value
    // stays.
    values.mmTop = selectionRect_->mmTop() - (band ? band->GetmmTop() : 0);
  }
  const std::array<String, 5> texts = ppStatusTexts(values);
  for (int i = 0; i < 5 && i < stbStatusBar->Panels()->Count(); ++i)
    stbStatusBar->Panel(i)->SetText(texts[static_cast<std::size_t>(i)]);
}
