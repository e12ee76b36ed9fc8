// TppPrinter: the report writer's own printer object. It selects one printer of the printer
// list, keeps that printer's device mode, writes a report's printer setup into it and reads
// it back, makes the device context (an information context while idle), runs a document
// page by page and measures the device. Every failed step of a document raises EPrintError
// and leaves the printer idle: a failed job is never reported as printed.
//
// Besides one printer per printer device the process keeps one shared printer for
// measuring (ppGetSharedPrinter), made while any real printer is installed.
#pragma once

#include <memory>
#include <optional>

#include "platform/gui/Bitmap.h"
#include "platform/gui/PrinterCanvas.h"
#include "platform/runtime/SyncObjects.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Units.h"

class TppCustomPrinter : public TObject, public IppDeviceResolution {
  KOVAR_CLASS(TppCustomPrinter, TObject)

  TppCustomPrinter();
  ~TppCustomPrinter() override;

  // Ignored while printing. A name not in the list selects the default printer; a printer
  // that cannot serve selects "Screen". "Default" is the system default as the printer list
  // last read it (its Refresh asks again), so making a printer asks the server nothing.
  void SetPrinterName(const String& aName);
  // The system default printer's name when the printer name is "Default".
  String GetPrinterName();
  String PrinterName();
  TppPrinterInfo* GetPrinterInfo();
  TppPrinterCapabilities* GetCapabilities();

  // The device context, made on demand: a printer canvas for a real printer (an information
  // context while no document runs), a screen canvas for "Screen".
  TCanvas* GetDC();
  TCanvas* GetCanvas() { return GetDC(); }
  // Horizontal and vertical resolution; the screen's without a usable printer.
  TPoint GetPixelsPerInch();
  // The unprintable margins in printer pixels.
  TRect GetPageOffsets();
  bool IsColor();
  Integer PixelsPerInch(Integer axis) const override;
  Integer PhysicalWidth();
  Integer PhysicalHeight();
  Integer PrintableWidth();
  Integer PrintableHeight();

  // The device mode: the printer's defaults on first use; none for "Screen".
  bool HasDeviceMode();
  std::optional<TDeviceMode> CopyDeviceMode();
  // While printing the change applies from the next page on.
  void SetDeviceMode(const TDeviceMode& aMode);
  // The printer's settings dialog; true when the user confirmed, the mode unchanged otherwise.
  bool EditDeviceMode();
  Word DefaultBin();

  // The document. BeginDoc on "Screen" raises "Screen printer does not support printing.".
  void BeginDoc();
  void NewPage();
  void EndPage();
  void EndDoc();
  // Discards the document: nothing comes out.
  void AbortDoc();
  bool Printing();
  bool PageStarted();
  Integer PageNumber();

  // The user-defined paper form of that name, in mm thousandths.
  void UpdateCustomForm(const String& aFormName, TSize aSize, TRect aImageableArea);
  // Drops device context and device mode when not printing.
  void FreeHandles();

  String DocumentName;
  String OutputFileName;

 protected:
  TCriticalSection lock_;

 private:
  // A figure of the device, read (with the context made first if need be) under the lock.
  template <class T>
  T DeviceFigure(const T& figure) {
    TppLock locked(lock_);
    GetDC();
    return figure;
  }
  void FreeDC();
  // For a document the printer keeps its name when no context can be made, and the failure
  // is raised; otherwise it gives way to the screen.
  void MakeDC(bool forDocument = false);
  void ReadDeviceMetrics();
  void ResetDeviceContext();
  void UpdateFont();
  bool IsScreen() const;
  // Ends the document after a failed step and raises the failure as EPrintError.
  [[noreturn]] void Fail(const Exception& error);

  String printerName_ = "Default";
  TppPrinterInfo* printerInfo_ = nullptr;
  std::optional<TDeviceMode> deviceMode_;
  bool deviceModeRead_ = false;
  Word defaultBin_ = 0;
  std::unique_ptr<TPrinterCanvas> dc_;
  std::unique_ptr<TBitmap> screenDC_;
  bool printing_ = false;
  bool pageStarted_ = false;
  bool deviceModeChanged_ = false;
  Integer pageNumber_ = 0;
  Integer offsetLeft_ = 0, offsetTop_ = 0, offsetRight_ = 0, offsetBottom_ = 0;
  Integer pixelsX_ = 0, pixelsY_ = 0;
  Integer physicalWidth_ = 0, physicalHeight_ = 0, printableWidth_ = 0, printableHeight_ = 0;
  bool color_ = true;
};

class TppPrinter : public TppCustomPrinter {
  KOVAR_CLASS(TppPrinter, TppCustomPrinter)

  TppPrinter();
  ~TppPrinter() override;

  // The printer's own setup as the device mode now says (copies and collation aside).
  TppPrinterSetup* GetPrinterSetup();
  TppPrinterSetup* PrinterSetup() { return setup_.get(); }
  // Takes a report's setup and writes it into the device mode when it differs.
  void SetPrinterSetup(TppPrinterSetup* aSetup);
  void UpdateDeviceMode();

 private:
  void PrinterSetupChanged(TObject* Sender);
  void AnswerPrinter(TObject* Sender, IppDeviceResolution*& aPrinter);
  TPoint GetPaperSizeTenths();

  std::unique_ptr<TppPrinterSetup> setup_;
};

// A font dialog offering the fonts of a printer; it asks nothing without one.
class TppPrinterFontDialog {
 public:
  TppPrinterFontDialog();
  ~TppPrinterFontDialog();
  TppPrinterFontDialog(const TppPrinterFontDialog&) = delete;
  TppPrinterFontDialog& operator=(const TppPrinterFontDialog&) = delete;

  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* aFont) { font_->Assign(aFont); }
  // True when the user chose a font, which is then in Font.
  bool Execute();

  TppCustomPrinter* Printer = nullptr;

 private:
  std::unique_ptr<TFont> font_;
};

// The process-wide printer for measuring; null while no printer is installed.
TppPrinter* ppGetSharedPrinter();

// The shared printer's resolution, where output is laid out as it will print; the screen's when
// there is no printer or it tells none.
TppFixedResolution ppSharedPrinterResolution();
