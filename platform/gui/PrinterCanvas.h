// A printer device context: a canvas in printer pixels whose pages are drawn into a PDF
// document, which at the end of the document goes to the CUPS queue, to an output file or
// to a port that is a file. Made from a printer and a device mode; without a document it
// serves as an information context (metrics and text measuring only).
//
// One CUPS job carries one media, one media-source and one sides value for the whole
// document. Paper size and orientation may change from page to page because each PDF page
// carries its own size; a bin change after the first page cannot be expressed and the
// whole document feeds from the first page's bin.
#pragma once

#include <atomic>
#include <memory>

#include "platform/gui/Canvas.h"
#include "platform/gui/PrinterDeviceMode.h"

class QBuffer;
class QPdfWriter;

struct TDocInfo {
  String DocName;
  String Output;  // a file name, or empty for the printer
};

class TPrinterCanvas : public TCanvas {
 public:
  // printerName may be empty only when every document names an output file. The port is
  // the printer's own unless it is a file or a device name such as "LPT1", which then
  // receives the document. Raises EPrinter for a printer that is not installed or a mode
  // it cannot print. Measures by the printer's kept record; StartDoc asks the server afresh.
  TPrinterCanvas(const String& printerName, const String& port, const TDeviceMode& mode);
  ~TPrinterCanvas() override;

  const String& PrinterName() const { return printerName_; }
  const TDeviceMode& DeviceMode() const { return mode_; }
  // ResetDC: a new device mode, checked against the printer. While a page is open it
  // applies from the next page on.
  void Reset(const TDeviceMode& mode);
  Integer DeviceCaps(Integer index) override;

  // The document run. StartDoc answers a document number above zero; the job id on the
  // server is known after EndDoc (JobId). Failures raise EPrinter naming the printer.
  Integer StartDoc(const TDocInfo& info);
  void StartPage();
  void EndPage();
  void EndDoc();
  // Discards the document: nothing is printed or written, a job on the server is cancelled.
  void AbortDoc();
  // Safe from any thread: asks the thread that runs the document to abort it. Its next
  // page call, or the sending of the document, stops and raises EAbort.
  void Cancel() { cancel_.store(true); }

  bool Printing() const { return printing_; }
  bool PageOpen() const { return pageOpen_; }
  Integer PageNumber() const { return pageNumber_; }
  Integer JobId() const { return jobId_; }
  // Where the document went when it was not a queue: the file name; else empty.
  const String& OutputFile() const { return outputFile_; }

 protected:
  void Changing() override;

 private:
  void ApplyMode(const TDeviceMode& mode);
  // A font's Size is in points on every canvas: the font takes the printer's resolution
  // and keeps its size.
  void UpdateFont();
  void MakeInformationDevice();
  void ApplyLayout(QPdfWriter& writer) const;
  void Deliver();
  void Discard();
  void CheckCancel();

  String printerName_;
  String port_;
  std::shared_ptr<const TPrinterQueueInfo> queue_;
  TDeviceMode mode_;
  TResolvedPage page_;
  TDeviceMode pendingMode_;
  bool modePending_ = false;
  // Device metrics in printer pixels.
  Integer physicalWidth_ = 0, physicalHeight_ = 0, offsetX_ = 0, offsetY_ = 0, printableWidth_ = 0,
          printableHeight_ = 0;

  std::unique_ptr<QBuffer> infoBuffer_;
  std::unique_ptr<QPdfWriter> writer_;
  String documentFile_;  // the PDF being written while printing
  String firstMedia_, firstSource_;
  TDocInfo docInfo_;
  String outputFile_;
  bool printing_ = false;
  bool pageOpen_ = false;
  bool anyPage_ = false;
  Integer pageNumber_ = 0;
  Integer jobId_ = 0;
  std::atomic<bool> cancel_{false};
};

// The Windows-style calls on a device context; hdc must be a printer canvas.
Integer StartDoc(HDC dc, const TDocInfo& info);
Integer StartPage(HDC dc);
Integer EndPage(HDC dc);
Integer EndDoc(HDC dc);
Integer AbortDoc(HDC dc);
HDC ResetDC(HDC dc, const TDeviceMode& mode);

// The file a port name stands for: a device name ("LPT1", "PRN", "COM2:") is a file in
// DevicesFolder(), a path is itself; empty for a port that is not a file (a queue's URI).
String PrinterPortFile(const String& port);
