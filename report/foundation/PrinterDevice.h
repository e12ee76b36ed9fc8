// TppPrinterDevice: the device that prints a report's pages. Each page's printer setup is
// applied to the device's own printer before the page starts, copies are made page by page
// or, collated, by asking the publisher for all pages again within the same document, and
// the page's draw commands are drawn on the printer's canvas in printer pixels.
//
// A job ends either finished or as an error: a failed printer step cancels the job (nothing
// reaches the queue) and the failure goes on to the caller. Cancelling discards the
// document too, so nothing printed so far comes out.
#pragma once

#include <memory>
#include <vector>

#include "report/foundation/Device.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ReportPrinter.h"

class TppDrawBarCode;
class TppDrawImage;
class TppDrawLine;
class TppDrawShape;
class TppDrawText;

class TppPrinterDevice : public TppRasterDevice, public IppPrinterHolder {
  KOVAR_CLASS(TppPrinterDevice, TppRasterDevice)

  explicit TppPrinterDevice(TComponent* aOwner);
  ~TppPrinterDevice() override;

  static String DeviceName() { return "Printer"; }

  // Begins the printer's document; an error (the screen pseudo printer cannot print)
  // leaves the device idle and goes on to the caller.
  void StartJob() override;
  void ReceivePage(TppPage* aPage) override;
  // Ends the document once the last collated copy is through.
  void EndJob() override;
  // Discards the document.
  void CancelJob() override;
  // Draws texts, shapes, lines, images and barcodes; other classes answer false.
  bool Draw(TppDrawCommand* aDrawCommand) override;

  // Answers whether this was the last collated copy; otherwise has the publisher run all
  // page requests again into the same document.
  virtual bool EndCopy();
  virtual void DrawShape(TppDrawShape* aDrawShape);
  virtual void DrawLine(TppDrawLine* aDrawLine);
  virtual void DrawImage(TppDrawImage* aDrawImage);
  virtual void DrawText(TppDrawText* aDrawText);
  // At the printer's resolution, directly on its canvas.
  virtual void DrawBarCode(TppDrawBarCode* aDrawBarCode);
  virtual void DrawBitmap(TppDrawImage* aDrawImage);
  virtual void DrawGraphicBuffered(TppDrawImage* aDrawImage);
  virtual void DrawGraphic(TppDrawImage* aDrawImage);

  // The command's rectangle in printer pixels, relative to the printable area.
  void CalcDrawRect(TppDrawCommand* aDrawCommand);

  // Draws on another canvas at another resolution outside a job (a raster standing in for
  // the printer); null goes back to the printer's canvas while a job runs.
  void SetDrawingSurface(TCanvas* aCanvas, const IppDeviceResolution* aResolution);

  TppPrinter* Printer() const { return printer_.get(); }
  // A device printing part of a report as a job of its own: while its job runs, the other
  // printer devices of the same publisher leave the pages to it, so each page prints once.
  bool SeparateJob() const { return separateJob_; }
  void SetSeparateJob(bool value) { separateJob_ = value; }
  // The producer measures with this printer while the device is its job's.
  TppPrinter* HeldPrinter() override { return printer_.get(); }
  TCanvas* Canvas() const { return canvas_; }
  Integer CollatedCopiesLeft() const { return collatedCopiesLeft_; }
  Integer OffsetX() const { return offsetX_; }
  Integer OffsetY() const { return offsetY_; }

 private:
  void StartPrintPage(TppPage* aPage);
  bool SeparateJobRunning() const;
  void EndPrintPage(TppPage* aPage);
  void UpdateStatus(TppPage* aPage);
  // Cancels the job after a failed printer step; the caller re-raises the failure.
  void AbandonJob();
  Integer Resolution(Integer axis) const { return resolution_->PixelsPerInch(axis); }
  Integer ToPrinterPixels(Integer mmThousandths, Integer axis) const;
  Integer ScreenToPrinterPixels(Integer pixels, Integer axis) const;
  // Where an image goes: its natural size or stretched, centred or not, relative to R.
  TRect ImageTarget(TppDrawImage* aDrawImage, const TRect& R) const;
  // Selects the command's font unless the canvas has it already.
  void SelectFont(const TFont* aFont);

  TCanvas* canvas_ = nullptr;
  Integer collatedCopiesLeft_ = 1;
  bool firstPagePending_ = true;
  Integer offsetX_ = 0;
  Integer offsetY_ = 0;
  std::unique_ptr<TppPrinter> printer_;
  const IppDeviceResolution* resolution_ = nullptr;
  bool separateJob_ = false;
};
