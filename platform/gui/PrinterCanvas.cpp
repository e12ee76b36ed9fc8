/*
 * Draws pages in printer pixels through Qt's PDF writer and hands the finished PDF to a print
 * queue, a file or a port. A device mode is resolved to a page, from which ApplyMode works out the
 * pixel metrics and ApplyLayout sets up the writer. Outside a document the writer feeds a memory
 * buffer, so that text can be measured; StartDoc swaps it for one on a temporary file, and EndDoc
 * or Discard swaps it back. Pages run between StartPage and EndPage, where waiting mode changes
 * and cancel requests also take effect.
 */
#include "platform/gui/PrinterCanvas.h"

#include <QtCore/QBuffer>
#include <QtCore/QMarginsF>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPdfWriter>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/PrintSpool.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::atomic<Integer> documentCounter{0};

// There are 254 tenths of a millimetre to the inch: A4's width of 2100 at 600 dpi is 4960.6,
// rounded to 4961 pixels.
Integer TenthsToPixels(Integer tenths, Integer dpi) {
  return static_cast<Integer>(std::lround(tenths * dpi / 254.0));
}

// "LPT1", "lpt1:", "PRN", "COM2" -> the device's name; empty for anything else.
String DeviceOfPort(const String& port) {
  String name = UpperCase(Trim(port));
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name == "PRN" || name == "AUX") return name;
  // One digit from 1 to 9 must follow, so "com2:" gives COM2 while "LPT10" and "COM0" are no
  // devices.
  if (name.size() == 4 && (name.rfind("LPT", 0) == 0 || name.rfind("COM", 0) == 0) && name[3] >= '1' && name[3] <= '9')
    return name;
  return "";
}

struct CanvasFileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Copies the document to its destination; append adds it to what the file holds.
void CopyDocument(const String& from, const String& toOsName, bool append, const String& printer) {
  std::unique_ptr<std::FILE, CanvasFileClose> in(std::fopen(from.c_str(), "rb"));
  std::unique_ptr<std::FILE, CanvasFileClose> out(std::fopen(toOsName.c_str(), append ? "ab" : "wb"));
  if (!in || !out) throw EPrinter("Printer \"" + printer + "\": cannot write to " + toOsName + ".");
  char buffer[64 * 1024];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
    if (std::fwrite(buffer, 1, read, out.get()) != read)
      throw EPrinter("Printer \"" + printer + "\": writing to " + toOsName + " failed.");
  if (std::ferror(in.get())) throw EPrinter("Printer \"" + printer + "\": the document could not be read back.");
  // Buffered bytes may fail to reach the disk until the close, so its answer is checked; release
  // keeps the deleter from closing the file twice.
  if (std::fclose(out.release()) != 0) throw EPrinter("Printer \"" + printer + "\": writing to " + toOsName + " failed.");
}

TPrinterCanvas& PrinterCanvasOf(HDC dc) {
  // The cast also gives null for a null dc, which is refused in the same way.
  auto* canvas = dynamic_cast<TPrinterCanvas*>(dc);
  if (!canvas) throw EPrinter("The device context is not a printer's.");
  return *canvas;
}

}  // namespace

// Device names are tried first, then URIs, then paths. Asking about a device name creates the
// devices folder as a side effect.
String PrinterPortFile(const String& port) {
  const String device = DeviceOfPort(port);
  if (!device.empty()) {
    ForceDirectories(DevicesFolder());
    return ResolvePath(DevicesFolder() + "/" + device + ".prn");
  }
  const String trimmed = Trim(port);
  // A queue's device URI ("ipp://...", "file:///..."): the queue itself writes there.
  if (trimmed.find("://") != String::npos) return "";
  // The URI test has to come first, as a URI also holds slashes and would pass for a path here. A
  // bare word without a slash is not a file.
  if (trimmed.find('/') != String::npos || trimmed.find('\\') != String::npos) return ResolvePath(trimmed);
  return "";
}

// With a name, the queue's record is kept for the life of the canvas and its spelling of the name
// replaces the caller's. Without one, queue_ stays null and modes are resolved for a file.
TPrinterCanvas::TPrinterCanvas(const String& printerName, const String& port, const TDeviceMode& mode)
    : printerName_(printerName), port_(port) {
  if (!printerName_.empty()) {
    queue_ = RequireKeptPrinterQueueInfo(printerName_);
    printerName_ = queue_->Name;
  }
  ApplyMode(mode);
  MakeInformationDevice();
}

TPrinterCanvas::~TPrinterCanvas() {
  if (printing_) Discard();
  // The base class outlives the members of this one, so it must let go of the writer before
  // writer_ is destroyed.
  SetDevice(nullptr);
}

// Resolves first and stores after, so a refused mode leaves the old page and metrics in place.
void TPrinterCanvas::ApplyMode(const TDeviceMode& mode) {
  TResolvedPage page = queue_ ? ResolveDeviceMode(*queue_, mode) : ResolveDeviceModeWithoutPrinter(mode);
  // A document keeps one resolution throughout; PDF pages have no resolution of their own.
  if (printing_) page.Resolution = page_.Resolution;
  mode_ = mode;
  if (mode_.dmDeviceName.empty()) mode_.dmDeviceName = printerName_;
  page_ = page;
  // The PDF writer has one resolution for both axes.
  const Integer dpiX = page_.Resolution.X, dpiY = page_.Resolution.X;
  // Paper sizes are kept upright and landscape swaps them: A4 at 600 dpi is 4961 x 7016 pixels
  // upright and 7016 x 4961 turned.
  const Integer width = page_.Landscape ? page_.Height : page_.Width;
  const Integer height = page_.Landscape ? page_.Width : page_.Height;
  physicalWidth_ = TenthsToPixels(width, dpiX);
  physicalHeight_ = TenthsToPixels(height, dpiY);
  // Landscape turns the portrait paper a quarter counter-clockwise: its top margin is now on the left.
  offsetX_ = TenthsToPixels(page_.Landscape ? page_.MarginTop : page_.MarginLeft, dpiX);
  offsetY_ = TenthsToPixels(page_.Landscape ? page_.MarginRight : page_.MarginTop, dpiY);
  const Integer right = TenthsToPixels(page_.Landscape ? page_.MarginBottom : page_.MarginRight, dpiX);
  const Integer bottom = TenthsToPixels(page_.Landscape ? page_.MarginLeft : page_.MarginBottom, dpiY);
  // With upright margins of 50 left, 30 top, 40 right and 60 bottom, the turned page has 30, 40,
  // 60 and 50. On landscape A4 at 600 dpi that leaves 7016 - 71 - 142 = 6803 pixels across.
  printableWidth_ = physicalWidth_ - offsetX_ - right;
  printableHeight_ = physicalHeight_ - offsetY_ - bottom;
  // Comes last, as it reads the new resolution from page_.
  UpdateFont();
}

void TPrinterCanvas::UpdateFont() {
  TFont* font = Font();
  const Integer dpi = DeviceCaps(LOGPIXELSY);
  if (font->PixelsPerInch() == dpi) return;
  // Read before the resolution changes and set again after, so that the size in points comes out
  // the same.
  const Integer size = font->Size();
  font->SetPixelsPerInch(dpi);
  font->SetSize(size);
}

// Whatever was done to the font since, it is held to the printer's resolution before
// anything is drawn.
void TPrinterCanvas::Changing() {
  UpdateFont();
  TCanvas::Changing();
}

void TPrinterCanvas::ApplyLayout(QPdfWriter& writer) const {
  // Qt takes the paper upright and turns it by the orientation, while the margins are those of the
  // turned page. Tenths become millimetres, so 2970 is 297.0.
  const QPageSize size(QSizeF(page_.Width / 10.0, page_.Height / 10.0), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  QMarginsF margins(page_.MarginLeft / 10.0, page_.MarginTop / 10.0, page_.MarginRight / 10.0,
                    page_.MarginBottom / 10.0);
  if (page_.Landscape)
    margins = QMarginsF(page_.MarginTop / 10.0, page_.MarginRight / 10.0, page_.MarginBottom / 10.0,
                        page_.MarginLeft / 10.0);
  const QPageLayout layout(size, page_.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                           QPageLayout::Millimeter);
  // ApplyMode holds one resolution through a document, so this sets it on a new writer before
  // anything is painted.
  if (writer.resolution() != page_.Resolution.X) writer.setResolution(page_.Resolution.X);
  if (!writer.setPageLayout(layout))
    throw EPrinter("Printer \"" + printerName_ + "\": the page layout cannot be set.");
}

void TPrinterCanvas::MakeInformationDevice() {
  // The canvas lets go of the writer first, and the writer goes before the buffer it writes into.
  SetDevice(nullptr);
  writer_.reset();
  infoBuffer_ = std::make_unique<QBuffer>();
  infoBuffer_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(infoBuffer_.get());
  ApplyLayout(*writer_);
  SetDevice(writer_.get());
}

// Takes effect at once unless a page is open; then EndPage applies it, and a second call on the
// same page replaces the first. Between the pages of a document the writer gets the new layout at
// the next StartPage.
void TPrinterCanvas::Reset(const TDeviceMode& mode) {
  if (printing_ && pageOpen_) {
    // Check now, so the caller hears of a mode the printer cannot take at once.
    if (queue_) ResolveDeviceMode(*queue_, mode);
    pendingMode_ = mode;
    modePending_ = true;
    return;
  }
  ApplyMode(mode);
  if (!printing_) MakeInformationDevice();
}

Integer TPrinterCanvas::DeviceCaps(Integer index) {
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX: return page_.Resolution.X;
    case LOGPIXELSY: return page_.Resolution.X;
    case PHYSICALWIDTH: return physicalWidth_;
    case PHYSICALHEIGHT: return physicalHeight_;
    case PHYSICALOFFSETX: return offsetX_;
    case PHYSICALOFFSETY: return offsetY_;
    // Worked out from the paper in tenths of a millimetre, not from the PDF's points, so
    // that the printable area and the physical page agree to the pixel.
    case HORZRES: return printableWidth_;
    case VERTRES: return printableHeight_;
    // Pixels back to whole millimetres: 4961 at 600 dpi is 4961 * 254 / 6000, or 210.
    case HORZSIZE: return MulDiv(printableWidth_, 254, page_.Resolution.X * 10);
    case VERTSIZE: return MulDiv(printableHeight_, 254, page_.Resolution.X * 10);
    // A monochrome queue answers two colours and one bit per pixel; a canvas without a queue
    // counts as colour.
    case NUMCOLORS: return queue_ && !queue_->Color ? 2 : -1;
    case SIZEPALETTE: return 0;
    case BITSPIXEL: return queue_ && !queue_->Color ? 1 : 24;
    // Raster operations are drawn through a bitmap on this device.
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return TCanvas::DeviceCaps(index);
  }
}

Integer TPrinterCanvas::StartDoc(const TDocInfo& info) {
  if (printing_) throw EPrinter("Printer \"" + printerName_ + "\": a document is already being printed.");
  if (info.Output.empty() && PrinterPortFile(port_).empty()) {
    if (!queue_) throw EPrinter("No printer was chosen and no output file was given.");
    // Refuse at once rather than after every page has been drawn.
    const auto now = RequirePrinterQueueInfo(printerName_);
    if (!now->AcceptingJobs) throw EPrinter("Printer \"" + printerName_ + "\": does not accept jobs.");
    if (now->Stopped) throw EPrinter("Printer \"" + printerName_ + "\": is stopped.");
  }
  // A Cancel asked before this point is forgotten; from here on it applies to the new document.
  cancel_.store(false);
  docInfo_ = info;
  documentFile_ = ResolvePath(GetTempFileName(GetTempPath(), "kovar-print-"));
  SetDevice(nullptr);
  writer_.reset();
  infoBuffer_.reset();
  writer_ = std::make_unique<QPdfWriter>(QString::fromUtf8(documentFile_.c_str()));
  writer_->setTitle(detail::Cp1252ToQString(info.DocName));
  writer_->setCreator(QStringLiteral("Kovar"));
  ApplyLayout(*writer_);
  SetDevice(writer_.get());
  printing_ = true;
  pageOpen_ = false;
  anyPage_ = false;
  pageNumber_ = 0;
  jobId_ = 0;
  outputFile_.clear();
  firstMedia_ = page_.Media;
  firstSource_ = page_.Source;
  // The counter is shared by the canvases of the process, and atomic as they may run on different
  // threads.
  return ++documentCounter;
}

void TPrinterCanvas::CheckCancel() {
  if (!cancel_.load()) return;
  // Discard runs before the raise, so the caller finds the document already closed.
  Discard();
  throw EAbort("Printing was cancelled.");
}

void TPrinterCanvas::StartPage() {
  if (!printing_) throw EPrinter("Printer \"" + printerName_ + "\": no document was started.");
  CheckCancel();
  // A second call on an open page does nothing and does not count as a page.
  if (pageOpen_) return;
  if (modePending_) {
    modePending_ = false;
    ApplyMode(pendingMode_);
  }
  // The layout must be set before newPage, as Qt applies it to the page begun next.
  if (anyPage_) {
    ApplyLayout(*writer_);
    if (!writer_->newPage()) throw EPrinter("Printer \"" + printerName_ + "\": a new page cannot be started.");
  } else {
    ApplyLayout(*writer_);
    // Taken again, as a Reset since StartDoc may have changed the paper or the bin.
    firstMedia_ = page_.Media;
    firstSource_ = page_.Source;
    // The first page comes with the painter; newPage is for the second page on.
    if (!Painter()) throw EPrinter("Printer \"" + printerName_ + "\": the document cannot be drawn.");
  }
  anyPage_ = true;
  pageOpen_ = true;
  ++pageNumber_;
}

void TPrinterCanvas::EndPage() {
  if (!printing_) throw EPrinter("Printer \"" + printerName_ + "\": no document was started.");
  CheckCancel();
  pageOpen_ = false;
  // Applied now and not at the next StartPage, so that metrics read between pages are already
  // those of the next page.
  if (modePending_) {
    modePending_ = false;
    ApplyMode(pendingMode_);
  }
}

void TPrinterCanvas::EndDoc() {
  if (!printing_) throw EPrinter("Printer \"" + printerName_ + "\": no document was started.");
  CheckCancel();
  pageOpen_ = false;
  // The PDF is complete on disk only after the painter has ended and the writer is gone, so both
  // go before Deliver reads the file.
  ReleasePainter();
  SetDevice(nullptr);
  writer_.reset();
  try {
    // A document without pages is dropped quietly: nothing is sent or written.
    if (anyPage_) Deliver();
  } catch (...) {
    Discard();
    throw;
  }
  std::remove(documentFile_.c_str());
  documentFile_.clear();
  printing_ = false;
  MakeInformationDevice();
}

// Picks the destination: the document's Output file, else the file behind the port, else the
// queue. Copies, collation, sides and source go to the queue as job options; a file gets the plain
// PDF.
void TPrinterCanvas::Deliver() {
  String target = docInfo_.Output.empty() ? PrinterPortFile(port_) : ResolvePath(docInfo_.Output);
  if (!target.empty()) {
    // A port is a stream of bytes: each document sent to it is added to what it holds.
    const bool append = docInfo_.Output.empty() && !DeviceOfPort(port_).empty();
    CopyDocument(documentFile_, target, append, printerName_);
    outputFile_ = target;
    return;
  }
  TSpoolRequest request;
  request.Printer = printerName_;
  request.Title = docInfo_.DocName.empty() ? String("Document") : AnsiToUtf8(docInfo_.DocName);
  request.FileName = documentFile_;
  // The flag is shared by address, so a Cancel from another thread can be seen while the file is
  // being sent.
  request.Cancel = &cancel_;
  // Each page carries its own size and turn in the document; the job names the first.
  request.Options.emplace_back("media", firstMedia_);
  if (!firstSource_.empty()) request.Options.emplace_back("media-source", firstSource_);
  // A count of 0 or 1, or one without its DM_COPIES bit, is sent as 1.
  const Integer copies = (mode_.dmFields & DM_COPIES) && mode_.dmCopies > 1 ? mode_.dmCopies : 1;
  request.Options.emplace_back("copies", IntToStr(copies));
  if (copies > 1)
    request.Options.emplace_back("multiple-document-handling", (mode_.dmFields & DM_COLLATE) && mode_.dmCollate
                                                                   ? "separate-documents-collated-copies"
                                                                   : "separate-documents-uncollated-copies");
  if ((mode_.dmFields & DM_DUPLEX) && mode_.dmDuplex != DMDUP_SIMPLEX)
    request.Options.emplace_back("sides", mode_.dmDuplex == DMDUP_VERTICAL ? "two-sided-long-edge" : "two-sided-short-edge");
  jobId_ = SpoolPrintFile(request);
}

// The way out for a document that fails in delivery, is cancelled or aborted, or is still open in
// the destructor. It lets go of the file before deleting it and leaves no page or waiting mode
// behind.
void TPrinterCanvas::Discard() {
  ReleasePainter();
  SetDevice(nullptr);
  writer_.reset();
  if (!documentFile_.empty()) {
    std::remove(documentFile_.c_str());
    documentFile_.clear();
  }
  if (jobId_ > 0) CancelPrintJob(printerName_, jobId_);
  printing_ = false;
  pageOpen_ = false;
  modePending_ = false;
  try {
    // Errors stop here, as this also runs from the destructor and inside a handler that raises the
    // first error again.
    MakeInformationDevice();
  } catch (...) {
    // Leaves the canvas without a device; the next document makes one.
  }
}

void TPrinterCanvas::AbortDoc() {
  // Unlike the page calls, this does nothing when no document is open, so a second call has no
  // effect.
  if (!printing_) return;
  Discard();
}

Integer StartDoc(HDC dc, const TDocInfo& info) { return PrinterCanvasOf(dc).StartDoc(info); }
// These wrappers answer 1 on success and raise on failure; they do not return an error code.
Integer StartPage(HDC dc) {
  PrinterCanvasOf(dc).StartPage();
  return 1;
}
Integer EndPage(HDC dc) {
  PrinterCanvasOf(dc).EndPage();
  return 1;
}
Integer EndDoc(HDC dc) {
  PrinterCanvasOf(dc).EndDoc();
  return 1;
}
Integer AbortDoc(HDC dc) {
  PrinterCanvasOf(dc).AbortDoc();
  return 1;
}
// Answers the dc it was given, which is changed in place.
HDC ResetDC(HDC dc, const TDeviceMode& mode) {
  PrinterCanvasOf(dc).Reset(mode);
  return dc;
}
