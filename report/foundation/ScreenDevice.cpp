/*
 * Renders one report page at a time into an off-screen bitmap at the chosen zoom, for a viewer
 * that shows it. ReceivePage stores a requested page in currentPage_, and RenderPage sizes the
 * bitmap, centres the paper on it and sets the scales and offsets before the draw commands run.
 * CalcDrawRect turns a command's position into bitmap pixels with these values, and drawing and
 * hit testing read the resulting rectangle. canvas_ is borrowed from pageBitmap_, so the two are
 * replaced together. The viewer is optional; without one the page is rendered at 100 %.
 */
#include "report/foundation/ScreenDevice.h"

#include <QtGui/QRegion>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/TextDrawing.h"
#include "report/foundation/DeviceDraw.h"
#include "report/foundation/DeviceLines.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Nearest, ties to even: the rounding of every zoomed length.
Integer ScreenDeviceRound(double value) { return static_cast<Integer>(std::nearbyint(value)); }

// A length in screen pixels at 100 %, truncated.
Integer ScreenDevicePixels(Integer mmThousandths, Integer axis) {
  return static_cast<Integer>(ppFromMMThousandths(mmThousandths, utScreenPixels, axis, nullptr));
}

}  // namespace

// The owner becomes the viewer if it implements IppPageViewer; otherwise viewer_ stays null, which
// the other methods must allow for.
TppScreenDevice::TppScreenDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner),
      currentPage_(std::make_unique<TppPage>(nullptr)),
      pageBitmap_(std::make_unique<TBitmap>()),
      viewer_(dynamic_cast<IppPageViewer*>(aOwner)) {
  if (viewer_) {
    const TSize size = viewer_->ViewerSize();
    pageBitmap_->SetSize(size.cx, size.cy);
  }
  SetPageSetting(psFirstPage);
  PageRequest()->SetPageRequested(1);
  EventNotifies().Include(ppEvent::ReportNoData);
}

TppScreenDevice::~TppScreenDevice() {
  canvas_ = nullptr;
  pageBitmap_.reset();
}

void TppScreenDevice::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  if (aOperation == ppopRemove && aCommunicator && aCommunicator == Publisher() && viewer_) {
    viewer_->ClearReport();
    viewer_->Reset();
  }
  inherited::Notify(aCommunicator, aOperation);
}

void TppScreenDevice::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (viewer_ && aEventID == ppEvent::ReportNoData && aSender && aSender == viewer_->Report()) RenderPage();
}

// Processing messages lets the new status appear during a long job, but user actions can run
// inside this call too. The navigation methods do nothing while Busy, which keeps such an action
// from starting a second request.
void TppScreenDevice::SetStatus(const String& value) {
  inherited::SetStatus(value);
  if (viewer_) viewer_->DoOnStatusChange();
  if (Application) Application->ProcessMessages();
}

void TppScreenDevice::CancelJob() {
  SetStatus(currentPage_->GetPageText());
  inherited::CancelJob();
}

void TppScreenDevice::EndJob() {
  SetStatus(PageStatusText());
  inherited::EndJob();
}

String TppScreenDevice::PageStatusText() const {
  return Publisher() && Publisher()->LastPageKnown() ? currentPage_->GetPageOfCountText() : currentPage_->GetPageText();
}

// Message 10 also takes the page count, so it is used once that is known. The arguments must keep
// the order of the placeholders in the built-in text.
String TppScreenDevice::CalculatingText(TppPage* aPage) const {
  if (Publisher() && Publisher()->LastPageKnown())
    return ppLoadStrFormat(10, {aPage->AbsolutePageNo(), aPage->AbsolutePageCount(), aPage->DocumentName()});
  return ppLoadStrFormat(4, {aPage->AbsolutePageNo(), aPage->DocumentName()});
}

void TppScreenDevice::StartJob() {
  inherited::StartJob();
  SetStatus(ppLoadStr(2));
  currentPage_->Clear();
}

void TppScreenDevice::Reset() {
  inherited::Reset();
  if (viewer_ && viewer_->ViewerEnabled()) ClearPage();
  SetPageSetting(psFirstPage);
  PageRequest()->SetPageRequested(1);
}

// A requested page is either skipped, with only the status showing progress, or stored, drawn and
// shown. A page that was not requested matters only during calculation, where it may bring a newer
// page count for the page already on screen.
void TppScreenDevice::ReceivePage(TppPage* aPage) {
  inherited::ReceivePage(aPage);
  if (IsDesigning() && !(viewer_ && viewer_->DesignerPreview())) return;
  if (PageIsRequested() && SkipPage()) {
    SetStatus(CalculatingText(aPage));
  } else if (PageIsRequested()) {
    currentPage_->Assign(aPage);
    RenderPage();
    if (viewer_) {
      viewer_->UpdateScrollBars();
      SetStatus(PageStatusText());
      viewer_->RepaintPage();
      viewer_->DoOnPageChange();
    }
  } else if (aPage->Calculation()) {
    SetStatus(ppLoadStrFormat(4, {aPage->AbsolutePageNo(), aPage->DocumentName()}));
    // Pages that bring an unchanged total cause no refresh of the deferred commands. The group's
    // own page count is taken over only when both pages belong to the same control group.
    if (aPage->AbsolutePageCount() != currentPage_->AbsolutePageCount()) {
      currentPage_->SetAbsolutePageCount(aPage->AbsolutePageCount());
      if (aPage->ControlGroupBreakNo() == currentPage_->ControlGroupBreakNo())
        currentPage_->SetPageCount(aPage->PageCount());
      currentPage_->UpdateDeferredDrawCommands(this);
      if (Application) Application->ProcessMessages();
    }
  }
}

// ---- navigation ---------------------------------------------------------------------------

Integer TppScreenDevice::GetAbsolutePageNo() const { return currentPage_->AbsolutePageNo(); }

// Navigation states what is wanted and starts the request; the page arrives through ReceivePage.
// The setting has to be in place before RequestPages.
void TppScreenDevice::FirstPage() {
  if (Busy() || Cancelled() || currentPage_->AbsolutePageNo() == 1) return;
  SetPageSetting(psFirstPage);
  RequestPages();
}

void TppScreenDevice::LastPage() {
  if (Busy() || Cancelled() || currentPage_->LastPage()) return;
  SetPageSetting(psLastPage);
  RequestPages();
}

void TppScreenDevice::GotoPage(Integer aPageNo) {
  if (Busy() || aPageNo == currentPage_->AbsolutePageNo()) return;
  SetPageSetting(psSinglePage);
  PageRequest()->SetPageRequested(aPageNo);
  RequestPages();
}

void TppScreenDevice::CancelProducer() {
  if (viewer_ && viewer_->Report()) viewer_->CancelReport();
}

// ---- rendering ----------------------------------------------------------------------------

Integer TppScreenDevice::PageWidth100() const { return ScreenDevicePixels(currentPage_->PageDef()->mmWidth(), 0); }
Integer TppScreenDevice::PageHeight100() const { return ScreenDevicePixels(currentPage_->PageDef()->mmHeight(), 1); }

// Needs positive sizes, since it divides by h100 and by the aspect; RenderPage and ZoomOfPaper
// check that first. The margins are fractions of an inch: at 96 pixels per inch q8 is 12, q4 is 24
// and h2 is 48.
TppScreenDevice::TZoomed TppScreenDevice::Zoomed(Integer w100, Integer h100) const {
  const Integer p = ppScreenPixelsPerInch();
  const Integer q8 = ScreenDeviceRound(p * 0.125), q4 = ScreenDeviceRound(p * 0.25), h2 = ScreenDeviceRound(p * 0.5);
  const double aspect = static_cast<double>(w100) / h100;
  const TppZoomSettingType setting = viewer_ ? viewer_->ZoomSetting() : zs100Percent;
  const TSize box = viewer_ ? viewer_->ScrollBoxSize() : TSize{0, 0};
  TZoomed z;
  if (setting == zs100Percent || setting == zsPercentage) {
    const double factor = setting == zsPercentage ? viewer_->ZoomPercentage() / 100.0 : 1.0;
    z.Height = ScreenDeviceRound(h100 * factor);
    z.Width = ScreenDeviceRound(w100 * factor);
    z.Bitmap = viewer_ ? TSize{std::max(box.cx, z.Width + 2 * q4), std::max(box.cy, z.Height + 2 * q4)}
                       : TSize{w100 + 2 * q4, h100 + 2 * q4};
  } else if (setting == zsWholePage) {
    // A page of 816 by 1056 in a box of 800 by 600 gets the height 600 - 24 = 576 and the width
    // 445, a zoom of 55.
    z.Bitmap = box;
    z.Height = box.cy - q4;
    z.Width = ScreenDeviceRound(z.Height * aspect);
    // A narrow box lowers the height in quarter-inch steps until the width fits: in a box of 300
    // by 600 the same page goes from 445 by 576 down to 297 by 384. The bound on the height ends
    // the loop when no step fits.
    if (box.cx > h2 && box.cy > h2) {
      while (box.cx <= z.Width && z.Height > q4) {
        z.Height -= q4;
        z.Width = ScreenDeviceRound(z.Height * aspect);
      }
    }
  } else {
    // Fits the page to the box's width, less two margins and a further strip: 800 - 24 - 14 = 762
    // for the page above, which makes it 986 high and the zoom 93.
    z.Width = box.cx - 2 * q8 - ScreenDeviceRound(p * 0.1458);
    z.Height = ScreenDeviceRound(z.Width / aspect);
    z.Bitmap = TSize{2 * q8 + z.Width, std::max(box.cy, 2 * q8 + z.Height)};
  }
  z.Zoom = ScreenDeviceRound(static_cast<double>(z.Height) / h100 * 100);
  return z;
}

void TppScreenDevice::CalcZoom() {
  const TZoomed z = Zoomed(PageWidth100(), PageHeight100());
  pageBitmap_->SetSize(z.Bitmap.cx, z.Bitmap.cy);
  zoomedPageWidth_ = z.Width;
  zoomedPageHeight_ = z.Height;
  calculatedZoom_ = z.Zoom;
}

// Answers the zoom a paper would get under the current settings without touching the bitmap or the
// current page; 0 stands for a paper without size.
Integer TppScreenDevice::ZoomOfPaper(const TppPageDef& aPageDef) const {
  const Integer w100 = ScreenDevicePixels(aPageDef.mmWidth(), 0), h100 = ScreenDevicePixels(aPageDef.mmHeight(), 1);
  if (w100 <= 0 || h100 <= 0) return 0;
  return Zoomed(w100, h100).Zoom;
}

// The order matters: canvas_ is cleared before the bitmap that owns it is destroyed, and the fill
// waits for CalcZoom because that gives the new bitmap its final size.
void TppScreenDevice::PrepareBitmap() {
  canvas_ = nullptr;
  pageBitmap_ = std::make_unique<TBitmap>();
  canvas_ = pageBitmap_->Canvas();
  CalcZoom();
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(clBtnShadow);
  canvas_->FillRect(TRect{0, 0, pageBitmap_->Width(), pageBitmap_->Height()});
}

void TppScreenDevice::RenderPage() {
  if (PageWidth100() <= 0 || PageHeight100() <= 0) return;
  // The scroll box is shown first because its size enters the zoom that PrepareBitmap calculates.
  if (viewer_ && !viewer_->ScrollBoxVisible()) {
    viewer_->ShowScrollBox();
    PrepareBitmap();
  } else {
    PrepareBitmap();
  }
  // Centres the paper: a bitmap 864 wide with a page 816 wide leaves 24 on the left.
  pageLeft_ = (pageBitmap_->Width() - zoomedPageWidth_) / 2;
  pageTop_ = (pageBitmap_->Height() - zoomedPageHeight_) / 2;
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(viewer_ ? viewer_->PageColor() : clWhite);
  canvas_->Rectangle(pageLeft_, pageTop_, pageLeft_ + zoomedPageWidth_, pageTop_ + zoomedPageHeight_);
  // The scales lead from 100 % pixels to zoomed ones, for example 762 / 816 = 0.934. They must be
  // set before DrawPage, as CalcDrawRect and the drawing methods use them.
  scaleX_ = static_cast<double>(zoomedPageWidth_) / PageWidth100();
  scaleY_ = static_cast<double>(zoomedPageHeight_) / PageHeight100();

  SendEventNotify(this, ppEvent::ScreenDeviceBeforePageDraw, nullptr);
  DrawPage(currentPage_.get());
  SendEventNotify(this, ppEvent::ScreenDeviceAfterPageDraw, nullptr);
  canvas_->ReleasePainter();

  if (viewer_ && !viewer_->PaintBoxVisible()) viewer_->ShowPaintBox();
  OnPageDrawn.CallIfAssigned(this);
}

// Deleting a command must also take it out of the page's list, as the loop deletes index 0 until
// the count is zero.
void TppScreenDevice::ClearPage() {
  while (currentPage_->DrawCommandCount() > 0) delete currentPage_->GetDrawCommand(0);
  canvas_ = nullptr;
  pageBitmap_ = std::make_unique<TBitmap>();
  if (!viewer_) return;
  if (TppPrinterSetup* setup = viewer_->ReportPrinterSetup()) currentPage_->SetPrinterSetup(setup);
  const TSize size = viewer_->ViewerSize();
  pageBitmap_->SetSize(size.cx, size.cy);
  RenderPage();
  viewer_->RepaintPage();
}

// The far edges are scaled from x + w and y + h instead of adding a rounded size, so neighbours
// meet. At scale 0.5, x 3 and w 3 give the edges 2 and 3, and a command starting at 6 also begins
// at 3.
void TppScreenDevice::CalcDrawRect(TppDrawCommand* aDrawCommand) {
  const Integer x = ScreenDevicePixels(aDrawCommand->Left(), 0), y = ScreenDevicePixels(aDrawCommand->Top(), 1);
  const Integer w = ScreenDevicePixels(aDrawCommand->Width(), 0), h = ScreenDevicePixels(aDrawCommand->Height(), 1);
  aDrawCommand->SetDrawRect(TRect{ScreenDeviceRound(x * scaleX_) + pageLeft_, ScreenDeviceRound(y * scaleY_) + pageTop_,
                                  ScreenDeviceRound((x + w) * scaleX_) + pageLeft_, ScreenDeviceRound((y + h) * scaleY_) + pageTop_});
}

// Edges count as inside, and where clickable commands overlap the first in the page's list wins.
// It compares with the stored draw rectangles, so x and y must be bitmap pixels.
bool TppScreenDevice::FindClickableDrawCommand(Integer x, Integer y, TppDrawCommand*& aDrawCommand) {
  aDrawCommand = nullptr;
  for (int i = 0; i < currentPage_->DrawCommandCount(); ++i) {
    TppDrawCommand* command = currentPage_->GetDrawCommand(i);
    const TRect r = command->GetDrawRect();
    if (command->Clickable() && r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom) {
      aDrawCommand = command;
      return true;
    }
  }
  return false;
}

bool TppScreenDevice::Draw(TppDrawCommand* aDrawCommand) { return ppDrawByKind(*this, aDrawCommand); }

void TppScreenDevice::DrawBarCode(TppDrawBarCode* aDrawBarCode) {
  aDrawBarCode->DrawOnScreen(canvas_, aDrawBarCode->GetDrawRect());
}

// Redraws one command on the finished page and copies its rectangle to the screen. Transparent
// text is made opaque for the moment, as otherwise the old text would show through the new; its
// flag is restored on an exception too.
void TppScreenDevice::RedrawDrawCommand(TppDrawCommand* aDrawCommand) {
  if (!canvas_ || !aDrawCommand) return;
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  const bool wasTransparent = text && text->Transparent();
  if (wasTransparent) text->SetTransparent(false);
  bool drawn = false;
  try {
    drawn = Draw(aDrawCommand);
  } catch (...) {
    if (wasTransparent) text->SetTransparent(true);
    throw;
  }
  if (wasTransparent) text->SetTransparent(true);
  canvas_->ReleasePainter();
  if (!drawn || !viewer_) return;
  TCanvas* paintBox = viewer_->PaintBoxCanvas();
  if (!paintBox) return;
  viewer_->SetRedrawingCommand(true);
  try {
    const TRect r = aDrawCommand->GetDrawRect();
    paintBox->SetCopyMode(SRCCOPY);
    paintBox->CopyRect(r, canvas_, r);
  } catch (...) {
    viewer_->SetRedrawingCommand(false);
    throw;
  }
  viewer_->SetRedrawingCommand(false);
}

// ---- shapes, lines and images -------------------------------------------------------------

void TppScreenDevice::DrawShape(TppDrawShape* aDrawShape) {
  canvas_->Pen()->Assign(aDrawShape->Pen());
  canvas_->Brush()->Assign(aDrawShape->Brush());
  // Assign has copied the unscaled width, so the scaled one must be set after it.
  canvas_->Pen()->SetWidth(ScreenDeviceRound(aDrawShape->Pen()->Width() * scaleX_));
  const TRect r = aDrawShape->GetDrawRect();
  switch (aDrawShape->ShapeType()) {
    case stRectangle: canvas_->Rectangle(r); break;
    case stRoundRect:
      canvas_->RoundRect(r.Left, r.Top, r.Right, r.Bottom, ScreenDeviceRound(ScreenDevicePixels(aDrawShape->XCornerRound(), 0) * scaleX_),
                         ScreenDeviceRound(ScreenDevicePixels(aDrawShape->YCornerRound(), 1) * scaleY_));
      break;
    case stEllipse: canvas_->Ellipse(r); break;
    default: break;  // squares and circles come as the kinds above with adjusted bounds
  }
}

void TppScreenDevice::DrawLine(TppDrawLine* aDrawLine) {
  // Points become pixels: 1 point at 96 pixels per inch and scale 1 is 1.33, rounded to 1. At
  // scale 0.25 it rounds to 0, and the minimum keeps the line visible.
  Integer w = ScreenDeviceRound(ppScreenPixelsPerInch() * aDrawLine->Weight() / 72.0 * scaleX_);
  if (w == 0) w = 1;
  TRect r = aDrawLine->GetDrawRect();
  // Moves a line on a far edge one pixel inward, as the right and bottom coordinates lie just
  // outside the rectangle.
  if (aDrawLine->LinePosition() == lpBottom) --r.Bottom;
  if (aDrawLine->LinePosition() == lpRight) --r.Right;
  canvas_->Pen()->Assign(aDrawLine->Pen());
  canvas_->Pen()->SetWidth(1);
  ppDrawLineStrokes(canvas_, r, aDrawLine->LinePosition(), w, 2 * w, aDrawLine->LineStyle() == lsDouble);
}

// Composes the picture at 100 % in a buffer the size of the command and stretches that to the
// zoomed rectangle. Parts that exceed the frame are cut off by the buffer's edges.
void TppScreenDevice::DrawImage(TppDrawImage* aDrawImage) {
  TGraphic* graphic = aDrawImage->Picture()->Graphic();
  if (!graphic || graphic->Empty()) return;
  if (aDrawImage->DirectDraw()) {
    DrawImageDirect(aDrawImage);
    return;
  }
  const Integer wp = ScreenDevicePixels(aDrawImage->Width(), 0), hp = ScreenDevicePixels(aDrawImage->Height(), 1);
  if (wp <= 0 || hp <= 0) return;
  const Integer gw = graphic->Width(), gh = graphic->Height();
  TRect target{0, 0, gw, gh};
  if (aDrawImage->Stretch() && aDrawImage->MaintainAspectRatio()) {
    // The smaller ratio keeps the whole picture inside: 400 by 400 in a frame of 200 by 100 gives
    // 0.25, so 100 by 100, and centring shifts it 50 across. A graphic without size gives 0
    // instead of a division by zero.
    const double s = gw > 0 && gh > 0 ? std::min(static_cast<double>(wp) / gw, static_cast<double>(hp) / gh) : 0;
    const Integer w = static_cast<Integer>(gw * s), h = static_cast<Integer>(gh * s);
    target = TRect{0, 0, w, h};
    if (aDrawImage->Center()) OffsetRect(target, (wp - w) / 2, (hp - h) / 2);
  } else if (aDrawImage->Stretch()) {
    target = TRect{0, 0, wp, hp};
  } else if (aDrawImage->Center()) {
    OffsetRect(target, (wp - gw) / 2, (hp - gh) / 2);
  }
  TBitmap buffer(wp, hp, pf32bit);
  TCanvas* bufferCanvas = buffer.Canvas();
  bufferCanvas->Brush()->SetColor(clWhite);
  bufferCanvas->FillRect(TRect{0, 0, wp, hp});
  TBitmap* asBitmap = aDrawImage->AsBitmap();
  bufferCanvas->StretchDraw(target, asBitmap ? static_cast<TGraphic*>(asBitmap) : graphic);
  bufferCanvas->ReleasePainter();
  // ANDing with white leaves the page as it is, so white parts of the buffer appear transparent.
  // The mode is set back afterwards because later drawing shares the canvas.
  canvas_->SetCopyMode(aDrawImage->Transparent() ? SRCAND : SRCCOPY);
  canvas_->StretchDraw(aDrawImage->GetDrawRect(), &buffer);
  canvas_->SetCopyMode(SRCCOPY);
}

// Scales the graphic once, straight onto the page canvas, without the intermediate 100 % buffer
// that DrawImage uses.
void TppScreenDevice::DrawImageDirect(TppDrawImage* aDrawImage) {
  TGraphic* graphic = aDrawImage->Picture()->Graphic();
  if (!graphic || graphic->Empty()) return;
  canvas_->SetCopyMode(aDrawImage->Transparent() ? SRCAND : SRCCOPY);
  const Integer gw = graphic->Width(), gh = graphic->Height();
  const TRect device = aDrawImage->GetDrawRect();
  TRect r = device;
  if (aDrawImage->Stretch()) {
    if (aDrawImage->MaintainAspectRatio()) {
      const double s = gw > 0 && gh > 0
                           ? std::min(static_cast<double>(r.Width()) / gw, static_cast<double>(r.Height()) / gh)
                           : 0;
      const Integer w = static_cast<Integer>(gw * s), h = static_cast<Integer>(gh * s);
      TRect fitted{r.Left, r.Top, r.Left + w, r.Top + h};
      if (aDrawImage->Center()) OffsetRect(fitted, (r.Width() - w) / 2, (r.Height() - h) / 2);
      r = fitted;
    }
    canvas_->StretchDraw(r, graphic);
  } else {
    // An unstretched graphic can be larger than its frame, and with no buffer to cut it off the
    // clip does so. The clip is removed afterwards, or later commands would be confined to this
    // frame.
    const QRegion clip(device.Left, device.Top, device.Width(), device.Height());
    canvas_->SetClipRegion(&clip);
    if (aDrawImage->Center()) {
      const Integer wp = ScreenDevicePixels(aDrawImage->Width(), 0), hp = ScreenDevicePixels(aDrawImage->Height(), 1);
      // The offset is worked out in 100 % pixels and then scaled: a frame of 200, a graphic of 100
      // and scale 0.5 give 50 * 0.5 = 25.
      OffsetRect(r, static_cast<Integer>(((wp - gw) / 2) * scaleX_), static_cast<Integer>(((hp - gh) / 2) * scaleY_));
    }
    r.Right = r.Left + static_cast<Integer>(gw * scaleX_);
    r.Bottom = r.Top + static_cast<Integer>(gh * scaleY_);
    canvas_->StretchDraw(r, graphic);
    canvas_->SetClipRegion(nullptr);
  }
  canvas_->SetCopyMode(SRCCOPY);
}

void RegisterScreenDeviceClasses() {
  ppRegisterDeviceClass<TppScreenDevice>();
}

void UnregisterScreenDeviceClasses() {
  ppUnregisterDeviceClass(TppScreenDevice::StaticClass());
}
