// TPrinter: the class library's shared printer object. It lists the installed printers,
// selects one with its device mode, and runs a document on its canvas. Every member takes
// the printer's lock, so a worker thread may print while the main thread asks about it.
#pragma once

#include <memory>

#include "platform/components/TypInfo.h"
#include "platform/gui/PrinterCanvas.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SyncObjects.h"

KOVAR_ENUM_TYPE(TPrinterOrientation, poPortrait, poLandscape)

class TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The installed printers' names, read on first use and again after Refresh.
  TStrings* Printers();
  void Refresh();
  // -1 selects the system's default printer. Raises EPrinter ("Printer selected is not
  // valid") for an index outside the list, and when there is no default printer.
  Integer PrinterIndex();
  void SetPrinterIndex(Integer index);

  // The printer's canvas; it keeps its identity until another printer is selected.
  TCanvas* Canvas();
  HDC Handle() { return Canvas(); }
  void BeginDoc();
  void EndDoc();
  void NewPage();
  void Abort();
  bool Aborted() const { return aborted_; }
  bool Printing() const { return printing_; }
  Integer PageNumber() const { return pageNumber_; }

  const String& Title() const { return title_; }
  void SetTitle(const String& title) { title_ = title; }
  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation value);
  Integer Copies();
  void SetCopies(Integer value);
  Integer PageWidth();
  Integer PageHeight();
  TStrings* Fonts();

  void GetPrinter(String& device, String& driver, String& port, TDeviceMode& mode);
  // Selects the printer by device name with the given settings (the printer's defaults
  // when mode is null). Not while printing.
  void SetPrinter(const String& device, const String& driver, const String& port, const TDeviceMode* mode);

 private:
  void RequireNotPrinting();
  void SelectIndex(Integer index);
  TPrinterCanvas& Device();
  void ChangeMode(const TDeviceMode& mode);

  TCriticalSection lock_;
  std::unique_ptr<TStringList> printers_;
  std::unique_ptr<TStringList> fonts_;
  std::unique_ptr<TPrinterCanvas> canvas_;
  Integer index_ = -1;  // into printers_, once selected
  String device_, driver_, port_;
  TDeviceMode mode_;
  String title_;
  bool printing_ = false;
  bool aborted_ = false;
  Integer pageNumber_ = 0;
};

// The process-wide printer, made on first use.
TPrinter* Printer();
// Puts another printer in place of the process-wide one; answers the one it replaces.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);
