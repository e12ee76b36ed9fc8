/*
 * Runs print jobs for the process-wide printer object: it picks a queue or a file port, keeps its
 * device mode and drives one document at a time on a canvas. SelectIndex and SetPrinter choose the
 * printer and drop the old canvas; Device then builds the next one on demand from the chosen name,
 * port and mode. BeginDoc, NewPage and EndDoc or Abort must follow in that order, and printing_ is
 * the flag that lets them through or refuses a change of printer. The private helpers expect the
 * caller to hold lock_.
 */
#include "platform/gui/Printer.h"

#include <QtGui/QFontDatabase>

#include <mutex>

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/Strings.h"

namespace {

// Leaves the section when the scope ends, by return or by exception. The section must let one
// thread enter twice: SelectIndex runs under the lock and calls Printers, which takes it again.
class TLock {
 public:
  explicit TLock(TCriticalSection& section) : section_(section) { section_.Enter(); }
  ~TLock() { section_.Leave(); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

 private:
  TCriticalSection& section_;
};

[[noreturn]] void RaiseNotPrinting() { throw EPrinter("Printer is not currently printing"); }

std::mutex globalLock;
std::unique_ptr<TPrinter>& GlobalPrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}

}  // namespace

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
  if (printing_ && canvas_) canvas_->AbortDoc();
}

// The printer owns the list; the pointer handed out ends with the next Refresh, which destroys it.
TStrings* TPrinter::Printers() {
  TLock lock(lock_);
  if (!printers_) {
    printers_ = std::make_unique<TStringList>();
    for (const String& name : EnumPrinterNames()) printers_->Add(name);
  }
  return printers_.get();
}

void TPrinter::Refresh() {
  TLock lock(lock_);
  RequireNotPrinting();
  printers_.reset();
  fonts_.reset();
  canvas_.reset();
  // The index is a position in the list just dropped, so it must go too; the next use picks the
  // default printer again.
  index_ = -1;
}

void TPrinter::RequireNotPrinting() {
  if (printing_) throw EPrinter("Printing in progress");
}

Integer TPrinter::PrinterIndex() {
  TLock lock(lock_);
  if (index_ < 0) SelectIndex(-1);
  return index_;
}

void TPrinter::SetPrinterIndex(Integer index) {
  TLock lock(lock_);
  RequireNotPrinting();
  SelectIndex(index);
}

// Looks up the queue and its default mode before touching a field, so a failure leaves the old
// selection whole. With three printers listed, 0 to 2 are valid, and -1 becomes the position of
// the default printer.
void TPrinter::SelectIndex(Integer index) {
  TStrings* list = Printers();
  if (index == -1) {
    index = list->IndexOf(DefaultPrinterName());
    if (index < 0) throw EPrinter("There is no default printer currently selected");
  }
  if (index < 0 || index >= list->Count()) throw EPrinter("Printer selected is not valid");
  const auto queue = RequirePrinterQueueInfo(list->Strings(index));
  TDeviceMode mode = DefaultDeviceMode(*queue);
  canvas_.reset();
  index_ = index;
  device_ = queue->Name;
  driver_ = queue->Driver;
  port_ = queue->Port;
  mode_ = mode;
}

TPrinterCanvas& TPrinter::Device() {
  if (!canvas_) {
    if (index_ < 0) SelectIndex(-1);
    // For a port that is a file the canvas gets an empty name, and so resolves its mode without
    // asking a queue.
    const bool queue = PrinterPortFile(port_).empty();
    canvas_ = std::make_unique<TPrinterCanvas>(queue ? device_ : String(), port_, mode_);
  }
  return *canvas_;
}

TCanvas* TPrinter::Canvas() {
  TLock lock(lock_);
  return &Device();
}

void TPrinter::BeginDoc() {
  TLock lock(lock_);
  RequireNotPrinting();
  TPrinterCanvas& dc = Device();
  aborted_ = false;
  dc.StartDoc({title_, ""});
  // The document is open on the canvas by now, so a first page that fails must discard it;
  // printing_ is set after both steps have succeeded.
  try {
    dc.StartPage();
  } catch (...) {
    dc.AbortDoc();
    throw;
  }
  printing_ = true;
  pageNumber_ = 1;
}

void TPrinter::NewPage() {
  TLock lock(lock_);
  if (!printing_) RaiseNotPrinting();
  canvas_->EndPage();
  canvas_->StartPage();
  ++pageNumber_;
}

void TPrinter::EndDoc() {
  TLock lock(lock_);
  if (!printing_) RaiseNotPrinting();
  // The document is over whatever EndDoc answers: a failure is raised, never left open.
  printing_ = false;
  pageNumber_ = 0;
  canvas_->EndPage();
  canvas_->EndDoc();
}

void TPrinter::Abort() {
  TLock lock(lock_);
  if (!printing_) RaiseNotPrinting();
  canvas_->AbortDoc();
  printing_ = false;
  aborted_ = true;
  pageNumber_ = 0;
}

// The canvas checks the mode first: if it refuses, mode_ keeps the old settings.
void TPrinter::ChangeMode(const TDeviceMode& mode) {
  if (canvas_) canvas_->Reset(mode);
  mode_ = mode;
}

TPrinterOrientation TPrinter::Orientation() {
  TLock lock(lock_);
  if (index_ < 0) SelectIndex(-1);
  return mode_.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value) {
  TLock lock(lock_);
  if (index_ < 0) SelectIndex(-1);
  TDeviceMode mode = mode_;
  mode.dmFields |= DM_ORIENTATION;
  mode.dmOrientation = value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  ChangeMode(mode);
}

Integer TPrinter::Copies() {
  TLock lock(lock_);
  if (index_ < 0) SelectIndex(-1);
  return mode_.dmCopies;
}

void TPrinter::SetCopies(Integer value) {
  TLock lock(lock_);
  if (index_ < 0) SelectIndex(-1);
  TDeviceMode mode = mode_;
  mode.dmFields |= DM_COPIES;
  // Held to 1 to 32767, the range of the 16-bit field: 0 becomes 1 and 40000 becomes 32767.
  mode.dmCopies = static_cast<SmallInt>(value < 1 ? 1 : value > 0x7FFF ? 0x7FFF : value);
  ChangeMode(mode);
}

Integer TPrinter::PageWidth() {
  TLock lock(lock_);
  return Device().DeviceCaps(HORZRES);
}

Integer TPrinter::PageHeight() {
  TLock lock(lock_);
  return Device().DeviceCaps(VERTRES);
}

TStrings* TPrinter::Fonts() {
  TLock lock(lock_);
  if (!fonts_) {
    // Under CUPS there are no fonts of the printer's own: it prints what the document embeds.
    fonts_ = std::make_unique<TStringList>();
    fonts_->SetSorted(true);
    // Two families may become the same name in code page 1252; the sorted list then keeps one.
    fonts_->SetDuplicates(dupIgnore);
    for (const QString& family : QFontDatabase::families()) fonts_->Add(detail::QStringToCp1252(family));
  }
  return fonts_.get();
}

void TPrinter::GetPrinter(String& device, String& driver, String& port, TDeviceMode& mode) {
  TLock lock(lock_);
  if (index_ < 0) SelectIndex(-1);
  device = device_;
  driver = driver_;
  port = port_;
  mode = mode_;
}

void TPrinter::SetPrinter(const String& device, const String& driver, const String& port, const TDeviceMode* mode) {
  TLock lock(lock_);
  RequireNotPrinting();
  TStrings* list = Printers();
  Integer index = list->IndexOf(device);
  if (index >= 0) {
    SelectIndex(index);
    // A file port given by the caller overrides the queue's own; SelectIndex has just dropped the
    // canvas, so the next one is made with it.
    if (!PrinterPortFile(port).empty()) port_ = port;
  } else if (!PrinterPortFile(port).empty()) {
    // A printer that is only a file or a port: listed from now on, as the class library does.
    index = list->Add(device);
    canvas_.reset();
    index_ = index;
    device_ = device;
    driver_ = driver;
    port_ = port;
    mode_ = TDeviceMode{};
    mode_.dmDeviceName = device;
  } else {
    throw EPrinter("Printer \"" + device + "\" is not installed or cannot be reached.");
  }
  if (mode) {
    TDeviceMode checked = *mode;
    checked.dmDeviceName = device_;
    canvas_.reset();
    // The canvas is made at once so that a mode the printer cannot take raises here, before mode_
    // is changed.
    canvas_ = std::make_unique<TPrinterCanvas>(PrinterPortFile(port_).empty() ? device_ : String(), port_, checked);
    mode_ = checked;
  }
}

TPrinter* Printer() {
  // Guards making and swapping the object; work on the printer itself goes by its own lock_.
  std::lock_guard lock(globalLock);
  auto& printer = GlobalPrinter();
  if (!printer) printer = std::make_unique<TPrinter>();
  return printer.get();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
  std::lock_guard lock(globalLock);
  // Ownership moves both ways. After a null is put in, the next call to Printer makes a new
  // object.
  std::swap(GlobalPrinter(), printer);
  return printer;
}
