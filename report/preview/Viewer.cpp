/*
 * Shows a report page by having a screen device render it into a bitmap, which a paint box inside
 * a scroll box then displays. SetReport connects the device to the report's publisher, and the
 * device's job callbacks make the viewer ready and announce print-state changes. A zoom change or
 * a resize follows one order: render the page, set the scroll ranges from the new bitmap, then
 * repaint. Print borrows the report from the preview for the length of a job, and
 * RestoreAfterPrint gives it back. Most drawing work is gated by IsReady, which also builds the
 * child controls when they are still lacking.
 */
#include "report/preview/Viewer.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Screen.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Publisher.h"
#include "report/preview/PreviewRegistrations.h"

// ---- TppScrollBox -------------------------------------------------------------------------

void TppScrollBox::DoVerticalScroll(Integer aPosition, Integer aScrollCode) {
  OnVerticalScroll.CallIfAssigned(this, aPosition, aScrollCode);
}

void TppScrollBox::DoHorizontalScroll(Integer aPosition, Integer aScrollCode) {
  OnHorizontalScroll.CallIfAssigned(this, aPosition, aScrollCode);
}

namespace {

// The low word of WParam is the scroll code and the high word the signed thumb position:
// 0x00640005 gives code 5, SB_THUMBTRACK, and position 100.
Integer ViewerScrollCode(const TMessage& Message) { return static_cast<Integer>(Message.WParam & 0xFFFF); }
Integer ViewerThumbPosition(const TMessage& Message) {
  return static_cast<Integer>(static_cast<SmallInt>((Message.WParam >> 16) & 0xFFFF));
}

}  // namespace

void TppScrollBox::WMHScrollReport(TMessage& Message) {
  // The inherited handler runs first, so that the bar's Position read below is the one after the
  // scroll.
  WMHScroll(Message);
  const Integer code = ViewerScrollCode(Message);
  DoHorizontalScroll(code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? ViewerThumbPosition(Message)
                                                                       : HorzScrollBar()->Position(),
                     code);
}

void TppScrollBox::WMVScrollReport(TMessage& Message) {
  WMVScroll(Message);
  // Only the two thumb codes carry a position in the message; for the others it is read from the
  // bar.
  const Integer code = ViewerScrollCode(Message);
  DoVerticalScroll(code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? ViewerThumbPosition(Message)
                                                                     : VertScrollBar()->Position(),
                   code);
}

// ---- the viewer's own communicator --------------------------------------------------------

class TppViewer::TViewerCommunicator : public TppCommunicator {
 public:
  explicit TViewerCommunicator(TppViewer* aViewer) : TppCommunicator(nullptr), viewer_(aViewer) {
    // The finished print job is the event Print waits for. The communicator is attached to a
    // report only while that report prints.
    EventNotifies().Include(ppEvent::ProducerPrintJobFinished);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    viewer_->ReportEventNotify(aEventID);
  }

 private:
  TppViewer* viewer_;
};

// ---- TppViewer ----------------------------------------------------------------------------

TppViewer::TppViewer(TComponent* aOwner)
    : TCustomPanel(aOwner), communicator_(std::make_unique<TViewerCommunicator>(this)), pageColor_(clWindow) {
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  Font()->SetColor(clBtnShadow);
  SetColor(clBtnShadow);
  screenDevice_ = new TppScreenDevice(this);
  // DeviceStartJob is what first sets ready_, so a new viewer renders and paints nothing until a
  // job has started.
  screenDevice_->OnStartJob = TNotifyEvent(this, &TppViewer::DeviceStartJob);
  screenDevice_->OnEndJob = TNotifyEvent(this, &TppViewer::DeviceEndJob);
  screenDevice_->OnCancelJob = TNotifyEvent(this, &TppViewer::DeviceCancelJob);
  SetBounds(Left(), Top(), 320, 120);
}

TppViewer::~TppViewer() {
  // The report may outlive the viewer: it must not keep calling into it.
  if (report_) {
    report_->RemoveFreeNotification(this);
    report_->RemoveEventNotify(communicator_.get());
  }
  // The callbacks are cleared before the publisher is detached, so that a job ending because of it
  // cannot reach a viewer being destroyed.
  screenDevice_->OnStartJob = nullptr;
  screenDevice_->OnEndJob = nullptr;
  screenDevice_->OnCancelJob = nullptr;
  screenDevice_->SetPublisher(nullptr);
  report_ = nullptr;
  // The device and the controls go while the viewer is still whole.
  delete paintBox_;
  paintBox_ = nullptr;
  delete scrollBox_;
  scrollBox_ = nullptr;
  delete screenDevice_;
  screenDevice_ = nullptr;
}

void TppViewer::Publish(TPublisher<TppViewer>& p) {
  p.Property("PageColor", &TppViewer::GetPageColor, &TppViewer::SetPageColor).Type(TypeInfoColor()).Default(clWindow);
  p.Property("Report", &TppViewer::GetReport, &TppViewer::SetReport);
  // Read after the percentage, whose setter switches to zsPercentage, and always written, so
  // that a stored setting is the one read back.
  p.Property("ZoomPercentage", &TppViewer::GetZoomPercentage, &TppViewer::SetZoomPercentage).Default(100);
  p.Property("ZoomSetting", &TppViewer::GetZoomSetting, &TppViewer::SetZoomSetting).NoDefault();
  p.Property("OnPageChange", &TppViewer::OnPageChange);
  p.Property("OnPrintStateChange", &TppViewer::OnPrintStateChange);
  p.Property("OnStatusChange", &TppViewer::OnStatusChange);
}

void TppViewer::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == report_) {
    report_ = nullptr;
    // With the report gone there are no settings to put back; the empty pointer makes
    // RestoreAfterPrint return at once and PrintingFromPreview answer false.
    savedSetup_.reset();
  }
  if (AComponent == paintBox_) paintBox_ = nullptr;
  if (AComponent == scrollBox_) scrollBox_ = nullptr;
  if (AComponent == screenDevice_) screenDevice_ = nullptr;
  // PaintBoxClick reads this pointer after the click handler to learn whether the command still
  // exists.
  if (AComponent == clickedCommand_) clickedCommand_ = nullptr;
}

void TppViewer::SetReport(TppProducer* value) {
  if (report_ && report_ != value) {
    report_->RemoveFreeNotification(this);
    report_->RemoveEventNotify(screenDevice_);
    report_->RemoveEventNotify(communicator_.get());
    // The saved settings belong to the old report. If they were kept, RestoreAfterPrint would
    // apply them to the new one.
    savedSetup_.reset();
  }
  report_ = value;
  if (report_) {
    report_->FreeNotification(this);
    // The device needs both links: the publisher that supplies its pages and, below, the report's
    // event notifications.
    screenDevice_->SetPublisher(report_->Publisher());
    report_->AddEventNotify(screenDevice_);
  } else {
    screenDevice_->SetPublisher(nullptr);
  }
  InitPageDef();
}

void TppViewer::InitPageDef() {
  if (!report_ || !screenDevice_) return;
  TppPageDef* source = report_->PrinterSetup()->PageDef();
  TppPageDef* target = screenDevice_->GetCurrentPage()->PageDef();
  // Only the paper size is taken over; the other page settings of the device's page stay as they
  // were.
  target->SetmmHeight(source->mmHeight());
  target->SetmmWidth(source->mmWidth());
}

void TppViewer::ResetViewer() {
  InitPageDef();
  if (screenDevice_) screenDevice_->Reset();
  DoOnReset();
}

void TppViewer::DoOnReset() {
  if (OnReset) OnReset();
  communicator_->SendEventNotify(communicator_.get(), ppEvent::ViewerEvent, nullptr);
}

void TppViewer::RegenerateReport() {
  // A running job is left alone, so the call does nothing while the device is busy.
  if (IsBusy()) return;
  // While ready_ is false, a paint or a resize arriving during the reset returns early instead of
  // working on a half-reset device. The catch block sets it again so that a failed reset does not
  // leave the viewer dead.
  ready_ = false;
  try {
    if (report_ && report_->Publisher()) report_->Publisher()->Reset();
    ResetViewer();
  } catch (...) {
    ready_ = true;
    throw;
  }
  ready_ = true;
  // ResetViewer has already called OnReset while the viewer was not ready; this call finds it
  // ready, just before the pages are requested.
  if (OnReset) OnReset();
  screenDevice_->RequestPages();
}

void TppViewer::PerformAutoSearch() {
  if (IsBusy() || !report_) return;
  // When the dialog returns false, the pages already shown stay as they are.
  if (report_->DisplayAutoSearchDialog()) RegenerateReport();
}

void TppViewer::CancelGeneration() { screenDevice_->CancelProducer(); }

void TppViewer::CancelReport() {
  if (report_) report_->Cancel();
}

void TppViewer::Print() {
  if (IsBusy() || !report_) return;
  TppProducer* report = report_;
  // The preview's device is detached before the report is sent to the printer, so that the print
  // job does not feed it as well.
  screenDevice_->SetPublisher(nullptr);
  const Integer shown = GetAbsolutePageNo();
  // Before any page has been shown the number may be 0, and page 1 is used instead.
  report->SetCurrentPage(shown > 0 ? shown : 1);
  savedDeviceType_ = report->DeviceType();
  // From here on a non-null savedSetup_ marks the print as running; RestoreAfterPrint and
  // PrintingFromPreview both test it.
  savedSetup_ = std::make_unique<TppPrinterSetup>(nullptr);
  savedSetup_->Assign(report->PrinterSetup());
  savedShowAutoSearchDialog_ = report->ShowAutoSearchDialog();
  report->AddEventNotify(communicator_.get());
  // The job normally ends with event 89; an error that escapes before the job is wound up
  // sends none, so the preview is given back its report here in any case.
  try {
    // The search dialog is switched off for the job and gets its saved setting back afterwards.
    report->SetShowAutoSearchDialog(false);
    report->SetDeviceType(TppPrinterDevice::DeviceName());
    report->Print();
  } catch (...) {
    RestoreAfterPrint();
    throw;
  }
  RestoreAfterPrint();
}

void TppViewer::ReportEventNotify(Integer aEventID) {
  if (aEventID == ppEvent::ProducerPrintJobFinished) RestoreAfterPrint();
}

void TppViewer::RestoreAfterPrint() {
  if (!savedSetup_) return;
  // Taking the pointer out first makes the restore happen once: the finished event usually comes
  // first, and the direct call at the end of Print then finds nothing to do.
  std::unique_ptr<TppPrinterSetup> saved = std::move(savedSetup_);
  if (!report_) return;
  report_->RemoveEventNotify(communicator_.get());
  report_->SetDeviceType(savedDeviceType_);
  report_->SetShowAutoSearchDialog(savedShowAutoSearchDialog_);
  screenDevice_->SetPublisher(report_->Publisher());
  report_->AddEventNotify(screenDevice_);
  // The printer setup is compared, not put back. If printing changed it, for example to another
  // paper size, the new setup stays and the preview is brought into line with it; otherwise the
  // pages shown are kept.
  if (!saved->IsEqual(report_->PrinterSetup())) {
    InitPageDef();
    screenDevice_->RequestPages();
  }
}

// ---- navigation ---------------------------------------------------------------------------

void TppViewer::FirstPage() { screenDevice_->FirstPage(); }
void TppViewer::LastPage() { screenDevice_->LastPage(); }
void TppViewer::GotoPage(Integer aPageNo) { screenDevice_->GotoPage(aPageNo); }

void TppViewer::NextPage() {
  TppPage* page = GetCurrentPage();
  // The page's own flag decides, so no total page count is needed.
  if (page->LastPage()) return;
  GotoPage(page->AbsolutePageNo() + 1);
}

void TppViewer::PriorPage() {
  TppPage* page = GetCurrentPage();
  // Stops at page 1 and also covers a page number of 0.
  if (page->AbsolutePageNo() <= 1) return;
  GotoPage(page->AbsolutePageNo() - 1);
}

void TppViewer::ScrollBy(Integer aDirection) {
  if (!scrollBox_) return;
  TControlScrollBar* vert = scrollBox_->VertScrollBar();
  TControlScrollBar* horz = scrollBox_->HorzScrollBar();
  switch (aDirection) {
    // One step is the full height or width of the box: from position 100 in a box 400 high,
    // direction 1 asks for 500. Other directions are ignored.
    case 0: vert->SetPosition(vert->Position() - scrollBox_->Height()); break;
    case 1: vert->SetPosition(vert->Position() + scrollBox_->Height()); break;
    case 2: horz->SetPosition(horz->Position() - scrollBox_->Width()); break;
    case 3: horz->SetPosition(horz->Position() + scrollBox_->Width()); break;
    default: break;
  }
}

// ---- queries ------------------------------------------------------------------------------

Integer TppViewer::GetAbsolutePageNo() const { return screenDevice_->GetAbsolutePageNo(); }
// Before any page came (a report that brings none) the zoom is the one the report's paper would
// be shown at, so the zoom box names a number.
Integer TppViewer::GetCalculatedZoom() const {
  const Integer zoom = screenDevice_->CalculatedZoom();
  if (zoom > 0 || !report_) return zoom;
  return screenDevice_->ZoomOfPaper(*report_->PrinterSetup()->PageDef());
}
String TppViewer::GetStatus() const { return screenDevice_->Status(); }
TppPage* TppViewer::GetCurrentPage() const { return screenDevice_->GetCurrentPage(); }
// The device pointer is null once the destructor or Notification has cleared it, and the viewer
// then counts as idle.
bool TppViewer::IsBusy() const { return screenDevice_ && screenDevice_->Busy(); }

bool TppViewer::IsReady() {
  // This is more than a query: the first call outside loading creates the scroll box and the paint
  // box.
  CreateControls();
  return ready_ && !IsDesigning() && !suspended_;
}

// A counter rather than a flag, so nested resizes work: true, true, false leaves 1 and the viewer
// still resizing. It stops at 0 when there are more false calls than true ones.
void TppViewer::SetResizing(bool value) { resizing_ = std::max<Integer>(0, resizing_ + (value ? 1 : -1)); }

// ---- zoom ---------------------------------------------------------------------------------

void TppViewer::SetPageColor(TColor value) {
  pageColor_ = value;
  Invalidate();
}

void TppViewer::SetZoomPercentage(Integer value) {
  // Stored before the call below, which renders with it: 400 becomes 250 and 10 becomes 25.
  zoomPercentage_ = std::clamp<Integer>(value, 25, 250);
  SetZoomSetting(zsPercentage);
}

void TppViewer::SetZoomSetting(TppZoomSettingType value) {
  zoomSetting_ = value;
  // The setting is kept even when nothing can be rendered yet, so a value read from a form takes
  // effect at the next rendering.
  if (Reading() || !IsReady()) return;
  if (!Visible()) {
    Invalidate();
    return;
  }
  // Hidden while the bitmap is replaced and the bars move, so that no intermediate state is
  // painted; ShowPaintBox places it anew and shows it again.
  if (paintBox_) paintBox_->SetVisible(false);
  screenDevice_->RenderPage();
  // A new zoom starts at the page's top left corner. Resize does not set this flag and so keeps
  // the scroll position.
  scrollToOrigin_ = true;
  UpdateScrollBars();
  RepaintPage();
  ShowPaintBox();
}

// ---- controls and painting ----------------------------------------------------------------

void TppViewer::Loaded() {
  // The inherited call ends the loading state, without which CreateControls would return early.
  TCustomPanel::Loaded();
  CreateControls();
}

void TppViewer::CreateControls() {
  // Returning here leaves the flag unset, so a call that comes too early is made good by a later
  // one.
  if (controlsCreated_ || !screenDevice_ || Reading() || IsLoading()) return;
  // Set before any control is made, because creating and aligning them can lead back here through
  // Resize and IsReady.
  controlsCreated_ = true;
  scrollBox_ = new TppScrollBox(this);
  scrollBox_->SetParent(this);
  scrollBox_->HorzScrollBar()->SetTracking(true);
  scrollBox_->VertScrollBar()->SetTracking(true);
  // The ranges are the page bitmap's, set by UpdateScrollBars, not the children's extent.
  scrollBox_->SetAutoScroll(false);
  scrollBox_->SetBorderStyle(bsNone);
  scrollBox_->SetVisible(false);
  scrollBox_->SetAlign(alClient);
  paintBox_ = new TppPaintBox(this);
  paintBox_->SetVisible(false);
  paintBox_->SetParent(scrollBox_);
  paintBox_->SetColor(clBtnShadow);
  paintBox_->SetCursor(Cursor());
  paintBox_->ScreenDevice = screenDevice_;
  paintBox_->OnPaint = TNotifyEvent(this, &TppViewer::PaintBoxPaint);
  paintBox_->OnClick = TNotifyEvent(this, &TppViewer::PaintBoxClick);
  paintBox_->OnMouseDown = TMouseEvent(this, &TppViewer::PaintBoxMouseDown);
  paintBox_->OnMouseMove = TMouseMoveEvent(this, &TppViewer::PaintBoxMouseMove);
  // These two handlers are handed over as they are at this moment; click, mouse down and mouse
  // move pass through the viewer's own methods first.
  paintBox_->OnDblClick = OnDblClick;
  paintBox_->OnMouseUp = OnMouseUp;
  PlacePaintBox();
  // The cursor PaintBoxMouseMove returns to when the mouse leaves a clickable command.
  normalCursor_ = Cursor();
  Invalidate();
}

TSize TppViewer::ScrollBoxSize() {
  // Before the controls exist, the panel's client area stands in for the box.
  if (!scrollBox_) return TSize{ClientWidth(), ClientHeight()};
  return TSize{scrollBox_->Width(), scrollBox_->Height()};
}

void TppViewer::ShowScrollBox() {
  if (!scrollBox_) return;
  scrollBox_->SetVisible(true);
  Invalidate();
}

void TppViewer::ShowPaintBox() {
  if (!paintBox_) return;
  PlacePaintBox();
  paintBox_->SetVisible(true);
}

void TppViewer::PlacePaintBox() {
  if (!paintBox_ || !scrollBox_) return;
  TBitmap* bitmap = screenDevice_->PageBitmap();
  const TRect client = scrollBox_->ClientRect();
  // The scroll position becomes a negative offset, and the size is at least that of the visible
  // area. Scrolled down by 150, with a bitmap 800 wide in a client area of 1000, the paint box
  // lies at top -150 and is 1000 wide.
  paintBox_->SetBounds(-scrollBox_->HorzScrollBar()->Position(), -scrollBox_->VertScrollBar()->Position(),
                       std::max<Integer>(bitmap->Width(), client.Width()),
                       std::max<Integer>(bitmap->Height(), client.Height()));
}

void TppViewer::UpdateScrollBars() {
  if (Reading() || IsLoading() || !IsReady() || !scrollBox_) return;
  TBitmap* bitmap = screenDevice_->PageBitmap();
  TControlScrollBar* horz = scrollBox_->HorzScrollBar();
  TControlScrollBar* vert = scrollBox_->VertScrollBar();
  PlacePaintBox();
  const bool wide = bitmap->Width() > scrollBox_->Width();
  const bool tall = bitmap->Height() > scrollBox_->Height();
  // When the page fits, the range is the panel's own width, not the bitmap's, and the bar is
  // hidden. Height is treated the same way below.
  horz->SetRange(wide ? bitmap->Width() : ClientWidth());
  horz->SetVisible(wide);
  vert->SetRange(tall ? bitmap->Height() : ClientHeight());
  vert->SetVisible(tall);
  // One-shot: the request is cleared once served, so later updates leave the position to the user.
  if (scrollToOrigin_) {
    horz->SetPosition(0);
    vert->SetPosition(0);
    scrollToOrigin_ = false;
  }
  // Placed a second time because the ranges and positions set above may have moved the offsets.
  PlacePaintBox();
}

void TppViewer::RepaintPage() {
  if (paintBox_) paintBox_->Invalidate();
}

void TppViewer::PaintBoxPaint(TObject* Sender) {
  (void)Sender;
  if (!IsReady() || !paintBox_) return;
  TBitmap* bitmap = screenDevice_->PageBitmap();
  if (!bitmap || bitmap->Empty()) return;
  TCanvas* canvas = paintBox_->PaintCanvas();
  const TRect r = canvas->ClipRect();
  canvas->SetCopyMode(SRCCOPY);
  // The bitmap is already zoomed and starts at the paint box's origin, so one rectangle serves as
  // both source and target, and only the part needing repaint is copied.
  canvas->CopyRect(r, bitmap->Canvas(), r);
}

void TppViewer::Resize() {
  TCustomPanel::Resize();
  if (IsDestroying() || Reading() || !IsReady()) return;
  // Raised for the whole re-rendering and lowered on both ways out; an exception would otherwise
  // leave GetResizing true for good.
  SetResizing(true);
  try {
    screenDevice_->RenderPage();
    UpdateScrollBars();
    if (!IsLoading()) DoOnPageChange();
    RepaintPage();
  } catch (...) {
    SetResizing(false);
    throw;
  }
  SetResizing(false);
}

// ---- events -------------------------------------------------------------------------------

void TppViewer::DoOnPageChange() {
  // The viewer's own handler runs before the communicator's listeners are told.
  OnPageChange.CallIfAssigned(this);
  communicator_->SendEventNotify(communicator_.get(), ppEvent::ViewerPageChange, nullptr);
}

void TppViewer::DoOnStatusChange() {
  OnStatusChange.CallIfAssigned(this);
  communicator_->SendEventNotify(communicator_.get(), ppEvent::ViewerStatusChange, nullptr);
}

void TppViewer::DoOnPrintStateChange() {
  RepaintPage();
  OnPrintStateChange.CallIfAssigned(this);
  communicator_->SendEventNotify(communicator_.get(), ppEvent::ViewerPrintStateChange, nullptr);
}

void TppViewer::DeviceStartJob(TObject* Sender) {
  (void)Sender;
  // Set before the state change is announced, so that the repaint and the handlers already find
  // the viewer ready.
  ready_ = true;
  DoOnPrintStateChange();
}

void TppViewer::DeviceEndJob(TObject* Sender) {
  (void)Sender;
  DoOnPrintStateChange();
}

void TppViewer::DeviceCancelJob(TObject* Sender) {
  (void)Sender;
  DoOnPrintStateChange();
}

// ---- mouse --------------------------------------------------------------------------------

void TppViewer::PaintBoxClick(TObject* Sender) {
  (void)Sender;
  // The press that made the click is where the click happened.
  const TPoint p = lastMouseDown_;
  TppDrawCommand* command = nullptr;
  if (screenDevice_->FindClickableDrawCommand(p.X, p.Y, command)) {
    // A handler that turns or remakes the page frees the command it was called for.
    clickedCommand_ = command;
    // The free notification makes Notification clear clickedCommand_ if the handler destroys the
    // command, so the local pointer is not used again until it has been reloaded from there.
    command->FreeNotification(this);
    try {
      command->DoClick();
    } catch (...) {
      if (clickedCommand_) clickedCommand_->RemoveFreeNotification(this);
      clickedCommand_ = nullptr;
      throw;
    }
    command = clickedCommand_;
    clickedCommand_ = nullptr;
    if (command) command->RemoveFreeNotification(this);
    if (command && command->RedrawPage()) {
      // Cleared before the page is requested, so that one click causes one redraw.
      command->SetRedrawPage(false);
      const Integer shown = GetAbsolutePageNo();
      // Only the page being shown is asked for again, not the whole report.
      screenDevice_->SetPageSetting(psSinglePage);
      screenDevice_->PageRequest()->SetPageRequested(shown);
      screenDevice_->RequestPages();
      RefreshCursor();
    }
  }
  // Raised for every click, after the command's own handler and whether or not a command was hit.
  OnClick.CallIfAssigned(this);
}

void TppViewer::RefreshCursor() {
  TPoint p{0, 0};
  if (!GetCursorPos(p)) return;
  // Moving the cursor one pixel away and back yields mouse moves, and PaintBoxMouseMove then picks
  // the cursor for what now lies under it. Messages are processed after each step so that the two
  // moves do not merge into one.
  SetCursorPos(p.X - 1, p.Y - 1);
  if (Application) Application->ProcessMessages();
  SetCursorPos(p.X, p.Y);
  if (Application) Application->ProcessMessages();
}

void TppViewer::PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender;
  // Recorded before any listener runs, because the click event that follows carries no
  // coordinates.
  lastMouseDown_ = TPoint{X, Y};
  communicator_->SendEventNotify(communicator_.get(), ppEvent::ViewerMouseDown, nullptr);
  OnMouseDown.CallIfAssigned(this, Button, Shift, X, Y);
}

void TppViewer::PaintBoxMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender;
  hitTesting_ = true;
  TppDrawCommand* command = nullptr;
  paintBox_->SetCursor(screenDevice_->FindClickableDrawCommand(X, Y, command) ? crHandPoint : normalCursor_);
  hitTesting_ = false;
  OnMouseMove.CallIfAssigned(this, Shift, X, Y);
}

TppCommunicator* TppViewer::Communicator() const { return communicator_.get(); }

// Forms that hold a viewer stream its scroll box by class name.
void RegisterScrollBoxClasses() {
  // Must run before such a form is loaded, since a class that is not registered cannot be found by
  // its name.
  RegisterClass(TppScrollBox::StaticClass());
}

void UnregisterScrollBoxClasses() {
  UnRegisterClass(TppScrollBox::StaticClass());
}
