/*
 * Runs print jobs on a printer the device owns and turns draw commands into calls on that
 * printer's canvas. Control passes from StartJob through ReceivePage, once per page, to EndJob,
 * which closes the document or starts another collated pass. The drawing methods share canvas_,
 * resolution_ and the two offsets, so a job or SetDrawingSurface must have set these before a
 * command is drawn. Images are sorted by kind in DrawImage and placed by ImageTarget, whichever
 * way they are drawn.
 */
#include "report/foundation/PrinterDevice.h"

#include <QtGui/QRegion>
#include <algorithm>
#include <cmath>

#include "platform/gui/Application.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/QtImageGraphic.h"
#include "report/foundation/DeviceCanvas.h"
#include "report/foundation/DeviceDraw.h"
#include "report/foundation/DeviceLines.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/Forms.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"

// printer_ is declared before resolution_ in the class and so is built first; swapping the
// declarations would make resolution_ read a pointer that does not exist yet.
TppPrinterDevice::TppPrinterDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner), printer_(std::make_unique<TppPrinter>()), resolution_(printer_.get()) {}

// canvas_ is only borrowed, so it is dropped, not deleted. A document still open is aborted while
// printer_ is alive.
TppPrinterDevice::~TppPrinterDevice() {
  canvas_ = nullptr;
  if (printer_->Printing()) printer_->AbortDoc();
}

// The offsets go to zero because they describe the printer's page, not the new surface. With a
// null aCanvas, canvas_ stays null until StartJob or StartPrintPage fetches the printer's canvas
// again.
void TppPrinterDevice::SetDrawingSurface(TCanvas* aCanvas, const IppDeviceResolution* aResolution) {
  canvas_ = aCanvas;
  resolution_ = aResolution ? aResolution : printer_.get();
  offsetX_ = 0;
  offsetY_ = 0;
}

// ---- the job ------------------------------------------------------------------------------

void TppPrinterDevice::AbandonJob() {
  // Borrowed pointers are reset before the abort, so nothing here goes on using a canvas of the
  // discarded document.
  canvas_ = nullptr;
  resolution_ = printer_.get();
  printer_->AbortDoc();
  inherited::CancelJob();
}

// A call while busy changes nothing, so an open document is kept. The canvas is fetched only after
// BeginDoc has succeeded.
void TppPrinterDevice::StartJob() {
  if (Busy()) return;
  inherited::StartJob();
  try {
    UpdateStatus(nullptr);
    printer_->BeginDoc();
  } catch (...) {
    AbandonJob();
    throw;
  }
  canvas_ = printer_->GetCanvas();
  resolution_ = printer_.get();
  // Makes the first page of this job, and only that one, set the collated copy count in
  // StartPrintPage.
  firstPagePending_ = true;
}

void TppPrinterDevice::ReceivePage(TppPage* aPage) {
  inherited::ReceivePage(aPage);
  if (!Busy() || Cancelled() || !PageIsRequested()) return;
  UpdateStatus(aPage);
  if (SkipPage() || SeparateJobRunning()) return;
  TppPrinterSetup* own = printer_->GetPrinterSetup();
  // The conditional applies to the whole "or": collation or driver copies give one print per page.
  // Otherwise the page's own count is used, at least 1, so Copies of 3 prints pages as 1, 1, 1, 2,
  // 2, 2.
  const Integer prints = own->Collation() || own->DriverCopies() ? 1 : std::max(1, aPage->PrinterSetup()->Copies());
  try {
    for (Integer i = 0; i < prints; ++i) {
      StartPrintPage(aPage);
      DrawPage(aPage);
      EndPrintPage(aPage);
    }
  } catch (...) {
    AbandonJob();
    throw;
  }
}

bool TppPrinterDevice::SeparateJobRunning() const {
  // A device that is itself a separate job never gives way to another, and without a publisher
  // there are no other devices to look at.
  if (separateJob_ || !Publisher()) return false;
  for (int i = 0; i < Publisher()->DeviceCount(); ++i) {
    auto* other = dynamic_cast<TppPrinterDevice*>(Publisher()->GetDevice(i));
    if (other && other != this && other->separateJob_ && other->Busy()) return true;
  }
  return false;
}

// The collation settings must be read before SetPrinterSetup applies the page's setup. Later pages
// and passes skip that step, as it would restart the count that EndCopy runs down.
void TppPrinterDevice::StartPrintPage(TppPage* aPage) {
  if (firstPagePending_) {
    TppPrinterSetup* own = printer_->GetPrinterSetup();
    if (own->Collation()) collatedCopiesLeft_ = std::max(1, own->Copies());
    firstPagePending_ = false;
  }
  printer_->SetPrinterSetup(aPage->PrinterSetup());
  printer_->NewPage();
  // The canvas and offsets are taken after NewPage, when the page's setup is in force. The offsets
  // are negated so that adding them moves a position from the paper's edge to the canvas origin.
  canvas_ = printer_->GetCanvas();
  const TRect offsets = printer_->GetPageOffsets();
  offsetX_ = -offsets.Left;
  offsetY_ = -offsets.Top;
}

void TppPrinterDevice::EndPrintPage(TppPage* aPage) {
  (void)aPage;
  printer_->EndPage();
}

// Returning while copies remain leaves the document open for the next pass. In the handler, the
// Busy test keeps a job from being abandoned twice when a step inside EndCopy has already
// cancelled it.
void TppPrinterDevice::EndJob() {
  if (!Busy()) return;
  try {
    if (!EndCopy()) return;
    printer_->EndDoc();
  } catch (...) {
    if (Busy()) AbandonJob();
    throw;
  }
  canvas_ = nullptr;
  inherited::EndJob();
}

bool TppPrinterDevice::EndCopy() {
  // With three collated copies the count is 3 after the first pass and drops to 2, then to 1 after
  // the second; the third pass finds 1 and ends the job. The count is lowered before RequestPages,
  // so a pass that ends within that call sees the new value.
  if (collatedCopiesLeft_ == 1) return true;
  --collatedCopiesLeft_;
  RequestPages();
  return false;
}

void TppPrinterDevice::CancelJob() {
  printer_->AbortDoc();
  canvas_ = nullptr;
  // Back to one copy, so an EndCopy after the cancel asks for no further pass.
  collatedCopiesLeft_ = 1;
  inherited::CancelJob();
}

// A null page stands for the start of the job. The page count appears in the text only when the
// last page is known or there is no publisher to ask.
void TppPrinterDevice::UpdateStatus(TppPage* aPage) {
  String text;
  if (!aPage) {
    text = ppLoadStr(2);
  } else if (SkipPage() && Publisher() && !Publisher()->LastPageKnown()) {
    return;  // the dialog keeps what it shows
  } else if (!Publisher() || Publisher()->LastPageKnown()) {
    text = ppLoadStrFormat(28, {aPage->AbsolutePageNo(), aPage->AbsolutePageCount(), aPage->DocumentName(),
                                printer_->GetPrinterName()});
  } else {
    text = ppLoadStrFormat(27, {aPage->AbsolutePageNo(), aPage->DocumentName(), printer_->GetPrinterName()});
  }
  SetStatus(text);
  // Messages are processed only when the text has changed, which lets the dialog repaint without
  // running the message loop for nothing.
  if (CancelDialog() && CancelDialog()->StatusText() != text) {
    CancelDialog()->SetStatusText(text);
    if (Application) Application->ProcessMessages();
  }
}

// ---- drawing ------------------------------------------------------------------------------

Integer TppPrinterDevice::ToPrinterPixels(Integer mmThousandths, Integer axis) const {
  return static_cast<Integer>(ppFromMMThousandths(mmThousandths, utPrinterPixels, axis, resolution_));
}

Integer TppPrinterDevice::ScreenToPrinterPixels(Integer pixels, Integer axis) const {
  return static_cast<Integer>(ppScreenPixelsToUnits(pixels, utPrinterPixels, axis, resolution_));
}

// Both edges are converted from absolute positions, not the width on its own, so commands that
// meet in the report also meet in pixels. At 600 pixels per inch and a left page offset of 100, a
// left of 25400 (one inch) becomes 600 - 100 = 500.
void TppPrinterDevice::CalcDrawRect(TppDrawCommand* aDrawCommand) {
  const Integer left = aDrawCommand->Left(), top = aDrawCommand->Top();
  aDrawCommand->SetDrawRect(TRect{ToPrinterPixels(left, 0) + offsetX_, ToPrinterPixels(top, 1) + offsetY_,
                                  ToPrinterPixels(left + aDrawCommand->Width(), 0) + offsetX_,
                                  ToPrinterPixels(top + aDrawCommand->Height(), 1) + offsetY_});
}

bool TppPrinterDevice::Draw(TppDrawCommand* aDrawCommand) { return ppDrawByKind(*this, aDrawCommand); }

// The barcode gets both resolutions so that it can size itself for the device instead of being
// scaled afterwards.
void TppPrinterDevice::DrawBarCode(TppDrawBarCode* aDrawBarCode) {
  aDrawBarCode->DrawOnPrinter(canvas_, aDrawBarCode->GetDrawRect(), Resolution(0), Resolution(1));
}

void TppPrinterDevice::DrawLine(TppDrawLine* aDrawLine) {
  canvas_->Pen()->Assign(aDrawLine->Pen());
  // The pen stays one pixel wide because the thickness is passed to ppDrawLineStrokes separately.
  canvas_->Pen()->SetWidth(1);
  const TppLinePositionType position = aDrawLine->LinePosition();
  // A vertical line grows sideways, so its thickness uses the horizontal resolution; a horizontal
  // line uses the vertical one.
  const Integer axis = position == lpLeft || position == lpRight ? 0 : 1;
  // The weight is in points, 72 to the inch. At 600 pixels per inch a weight of 1 gives 8.33, so 8
  // pixels; a weight of 0.05 gives 0.42, which rounds to 0 and is raised to 1 so that the line
  // still shows.
  const Integer thickness =
      std::max<Integer>(1, static_cast<Integer>(std::nearbyint(aDrawLine->Weight() * Resolution(axis) / 72.0)));
  const Integer gap = aDrawLine->Pen()->Width() != 0 ? 2 * thickness : ScreenToPrinterPixels(2, axis);
  ppDrawLineStrokes(canvas_, aDrawLine->GetDrawRect(), position, thickness, gap, aDrawLine->LineStyle() == lsDouble);
}

void TppPrinterDevice::DrawShape(TppDrawShape* aDrawShape) {
  canvas_->Pen()->Assign(aDrawShape->Pen());
  canvas_->Brush()->Assign(aDrawShape->Brush());
  const Integer penWidth = aDrawShape->Pen()->Width();
  // The pen width is in screen pixels and is scaled to keep its look on paper; zero becomes one
  // printer pixel.
  canvas_->Pen()->SetWidth(penWidth == 0 ? 1 : ScreenToPrinterPixels(penWidth, 0));
  const TRect r = aDrawShape->GetDrawRect();
  switch (aDrawShape->ShapeType()) {
    case stRectangle:
      // A clear brush has nothing to fill, so only the outline is drawn; the fifth point repeats
      // the first to close it.
      if (aDrawShape->Brush()->Style() == bsClear)
        canvas_->Polyline({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Left, r.Top}});
      else
        canvas_->Rectangle(r);
      break;
    case stRoundRect:
      canvas_->RoundRect(r.Left, r.Top, r.Right, r.Bottom, ToPrinterPixels(aDrawShape->XCornerRound(), 0),
                         ToPrinterPixels(aDrawShape->YCornerRound(), 1));
      break;
    case stEllipse: canvas_->Ellipse(r); break;
    default: break;
  }
}

// ---- images -------------------------------------------------------------------------------

namespace {

// Drawing clipped to a rectangle for the time of one draw.
class PrinterClip {
 public:
  // When off, canvas_ stays null and the destructor does nothing either, so callers need no branch
  // of their own.
  PrinterClip(TCanvas* canvas, const TRect& r, bool on) : canvas_(on ? canvas : nullptr) {
    if (!canvas_) return;
    const QRegion region(r.Left, r.Top, r.Width(), r.Height());
    canvas_->SetClipRegion(&region);
  }
  ~PrinterClip() {
    // The clip is removed, not put back to an earlier one, so two of these must not be nested on
    // one canvas.
    if (canvas_) canvas_->SetClipRegion(nullptr);
  }
  // A copy would remove the clip when it is destroyed, while the first object still needs it.
  PrinterClip(const PrinterClip&) = delete;
  PrinterClip& operator=(const PrinterClip&) = delete;

 private:
  TCanvas* canvas_;
};

}  // namespace

// Needs a graphic that is not null. Stretched without keeping the ratio, the image fills R
// exactly. An unstretched image may be larger than R: 500 pixels wide, centred in 300, it shifts
// by (300 - 500) / 2 = -100 and hangs over both sides, which is why callers clip.
TRect TppPrinterDevice::ImageTarget(TppDrawImage* aDrawImage, const TRect& R) const {
  TGraphic* graphic = aDrawImage->Picture()->Graphic();
  const Integer iw = ScreenToPrinterPixels(graphic->Width(), 0), ih = ScreenToPrinterPixels(graphic->Height(), 1);
  const Integer rw = R.Width(), rh = R.Height();
  if (aDrawImage->Stretch() && aDrawImage->MaintainAspectRatio()) {
    const Single s = ppCalcFitScale(static_cast<Single>(rh), static_cast<Single>(rw), static_cast<Single>(ih),
                                    static_cast<Single>(iw));
    const Integer w = static_cast<Integer>(iw * s), h = static_cast<Integer>(ih * s);
    TRect target{R.Left, R.Top, R.Left + w, R.Top + h};
    if (aDrawImage->Center()) OffsetRect(target, (rw - w) / 2, (rh - h) / 2);
    return target;
  }
  if (aDrawImage->Stretch()) return R;
  TRect target{R.Left, R.Top, R.Left + iw, R.Top + ih};
  if (aDrawImage->Center()) OffsetRect(target, (rw - iw) / 2, (rh - ih) / 2);
  return target;
}

// Bitmaps go to DrawBitmap, except monochrome ones marked for direct drawing. Other graphics are
// drawn directly if asked, as a bitmap if they can supply one, and through a buffer otherwise.
void TppPrinterDevice::DrawImage(TppDrawImage* aDrawImage) {
  TGraphic* graphic = aDrawImage->Picture()->Graphic();
  if (!graphic || graphic->Empty()) return;
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
    if (bitmap->Monochrome() && aDrawImage->DirectDraw()) DrawGraphic(aDrawImage);
    else DrawBitmap(aDrawImage);
  } else if (aDrawImage->DirectDraw()) {
    DrawGraphic(aDrawImage);
  } else if (aDrawImage->AsBitmap()) {
    DrawBitmap(aDrawImage);
  } else {
    DrawGraphicBuffered(aDrawImage);
  }
}

void TppPrinterDevice::DrawGraphic(TppDrawImage* aDrawImage) {
  const TRect R = aDrawImage->GetDrawRect();
  // SRCAND combines the image with what is already there, so its white parts leave the page as it
  // was. The mode is set back to SRCCOPY afterwards because later drawing shares the canvas.
  canvas_->SetCopyMode(aDrawImage->Transparent() ? SRCAND : SRCCOPY);
  {
    PrinterClip clip(canvas_, R, !aDrawImage->Stretch());
    canvas_->StretchDraw(ImageTarget(aDrawImage, R), aDrawImage->Picture()->Graphic());
  }
  canvas_->SetCopyMode(SRCCOPY);
}

void TppPrinterDevice::DrawBitmap(TppDrawImage* aDrawImage) {
  TBitmap* bitmap = aDrawImage->AsBitmap();
  if (!bitmap) return;
  const TRect R = aDrawImage->GetDrawRect();
  canvas_->SetCopyMode(aDrawImage->Transparent() ? SRCAND : SRCCOPY);
  {
    PrinterClip clip(canvas_, R, !aDrawImage->Stretch());
    const TRect target = ImageTarget(aDrawImage, R);
    if (aDrawImage->Transparent()) ppDrawTransparentBitmap(canvas_, target, bitmap, SRCCOPY);
    else ppStretchDrawDIB(canvas_, target, bitmap, SRCCOPY);
  }
  canvas_->SetCopyMode(SRCCOPY);
}

// The buffer is exactly as large as R, so whatever hangs over is cut off by its edges and no
// PrinterClip is needed.
void TppPrinterDevice::DrawGraphicBuffered(TppDrawImage* aDrawImage) {
  const TRect R = aDrawImage->GetDrawRect();
  if (R.Width() <= 0 || R.Height() <= 0) return;
  TGraphic* graphic = aDrawImage->Picture()->Graphic();
  TRect target = ImageTarget(aDrawImage, R);
  // The buffer's origin is R's corner, so the target moves by the same amount; RenderToDevice puts
  // the result back at R.
  OffsetRect(target, -R.Left, -R.Top);
  TppDeviceCompatibleCanvas buffer(canvas_, R.Width(), R.Height());
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) ppStretchDrawDIB(buffer.Canvas(), target, bitmap, SRCCOPY);
  else buffer.Canvas()->StretchDraw(target, graphic);
  // Painting on the buffer has to be finished before its contents are copied to the page.
  buffer.Canvas()->ReleasePainter();
  buffer.RenderToDevice(R, aDrawImage->Transparent() ? SRCAND : SRCCOPY);
}

void RegisterPrinterDeviceClasses() {
  ppRegisterDeviceClass<TppPrinterDevice>();
}

void UnregisterPrinterDeviceClasses() {
  ppUnregisterDeviceClass(TppPrinterDevice::StaticClass());
}
