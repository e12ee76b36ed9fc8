/*
 * Drives one printer of the printer list, from its selection to the finished document. The
 * selected name leads to a list entry, the entry to a device mode, and both to a device context
 * that is made on first need and measured at once, so figures of the device are read only after
 * GetDC. A document runs as BeginDoc, then NewPage and EndPage for each page, then EndDoc, and a
 * failing step goes through Fail. TppPrinter adds a printer setup that it copies into the device
 * mode and back. At the end stands the shared printer, which a refresh of the printer list
 * discards.
 */
#include "report/foundation/ReportPrinter.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/PaperTable.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ReportUtils.h"

namespace {

const char* const kScreen = "Screen";
const char* const kDefault = "Default";

}  // namespace

// ---- printer ----------------------------------------------------------------------------

TppCustomPrinter::TppCustomPrinter() = default;

TppCustomPrinter::~TppCustomPrinter() {
  // A document still running is aborted, and a failure of that is swallowed because an exception
  // leaving a destructor would end the program.
  if (printing_ && dc_) {
    try {
      dc_->AbortDoc();
    } catch (const Exception&) {
      // nothing more can be undone while the printer goes
    }
  }
}

bool TppCustomPrinter::IsScreen() const { return printerInfo_ && printerInfo_->Name() == kScreen; }

void TppCustomPrinter::SetPrinterName(const String& aName) {
  // The lock has to be re-entrant: locked methods here call one another, as GetCapabilities calls
  // GetPrinterInfo.
  TppLock locked(lock_);
  if (printing_) return;
  TppPrinterList* list = ppGetPrinterList();
  TppPrinterInfo* info = list->GetPrinterInfo(aName);
  if (!info || !info->Valid()) info = list->GetPrinterInfo(kScreen);
  // Selecting the same entry again keeps the context and any device mode that was set; only
  // another entry drops them.
  if (info == printerInfo_) return;
  if (printerInfo_) FreeHandles();
  printerInfo_ = info;
  // The name kept is that of the entry found, so after the fallback above it reads "Screen" and
  // not the name asked for.
  printerName_ = info ? info->Name() : aName;
}

String TppCustomPrinter::PrinterName() {
  TppLock locked(lock_);
  return printerName_;
}

String TppCustomPrinter::GetPrinterName() {
  TppLock locked(lock_);
  if (printerName_ == kDefault) return ppGetPrinterList()->GetDefaultPrinterName();
  return printerName_;
}

TppPrinterInfo* TppCustomPrinter::GetPrinterInfo() {
  TppLock locked(lock_);
  // Looks the entry up by name on each call; printerInfo_ only remembers what was selected, so
  // that SetPrinterName can tell a change.
  return ppGetPrinterList()->GetPrinterInfo(printerName_);
}

TppPrinterCapabilities* TppCustomPrinter::GetCapabilities() {
  TppLock locked(lock_);
  TppPrinterInfo* info = GetPrinterInfo();
  return info ? info->GetCapabilities() : nullptr;
}

// ---- device mode --------------------------------------------------------------------------

bool TppCustomPrinter::HasDeviceMode() {
  TppLock locked(lock_);
  if (!deviceModeRead_) {
    // Set before the attempt, so a printer that fails is not asked again on each call; FreeHandles
    // clears it and allows another try.
    deviceModeRead_ = true;
    TppPrinterInfo* info = GetPrinterInfo();
    if (info && !info->QueueName().empty()) {
      try {
        deviceMode_ = DefaultDeviceMode(info->QueueName());
        // The paper source of the printer's defaults is kept apart, since SetDeviceMode may
        // replace the mode while "Default" must still lead to this source.
        defaultBin_ = static_cast<Word>(deviceMode_->dmDefaultSource);
      } catch (const EPrinter&) {
        deviceMode_.reset();  // the printer went away: contexts are made without a mode
      }
    }
  }
  return deviceMode_.has_value();
}

std::optional<TDeviceMode> TppCustomPrinter::CopyDeviceMode() {
  TppLock locked(lock_);
  if (!HasDeviceMode()) return std::nullopt;
  return deviceMode_;
}

Word TppCustomPrinter::DefaultBin() {
  TppLock locked(lock_);
  // Called for its side effect: the first call reads the defaults and with them defaultBin_.
  HasDeviceMode();
  return defaultBin_;
}

void TppCustomPrinter::SetDeviceMode(const TDeviceMode& aMode) {
  TppLock locked(lock_);
  // While printing, the open context stays and NewPage applies the mode; when idle, the context is
  // dropped and the next GetDC makes one with the new mode.
  if (printing_) deviceModeChanged_ = true;
  else FreeDC();
  // Marks the mode as read, or HasDeviceMode would overwrite the one set here with the printer's
  // defaults.
  deviceModeRead_ = true;
  deviceMode_ = aMode;
}

bool TppCustomPrinter::EditDeviceMode() {
  TppLock locked(lock_);
  std::optional<TDeviceMode> copy = CopyDeviceMode();
  TppPrinterInfo* info = GetPrinterInfo();
  if (!copy || !info) return false;
  // The dialog edits the copy, so cancelling leaves deviceMode_ alone. The leading :: picks the
  // platform's function; without it the name would find this method.
  if (!::EditDeviceMode(info->QueueName(), *copy)) return false;
  SetDeviceMode(*copy);
  return true;
}

void TppCustomPrinter::UpdateCustomForm(const String& aFormName, TSize aSize, TRect aImageableArea) {
  (void)aImageableArea;  // the forms of this platform know no imageable area
  TppLock locked(lock_);
  TPaperForm form;
  // A width of 210000 becomes 2100; the division drops anything below a tenth of a millimetre.
  const Integer width = aSize.cx / 100, height = aSize.cy / 100;  // mm thousandths to tenths
  // A form that already has this size is not written again.
  if (GetPaperForm(aFormName, form) && form.Width == width && form.Height == height) return;
  SetPaperForm({aFormName, width, height});
}

// ---- device context -------------------------------------------------------------------------

void TppCustomPrinter::MakeDC(bool forDocument) {
  // Runs again only after a real printer failed and the selection moved to "Screen"; that round
  // then takes the bitmap branch.
  for (;;) {
    TppPrinterInfo* info = GetPrinterInfo();
    // Leaves without a context, so callers must be ready for dc_ and screenDC_ both being null.
    if (!info || !info->Valid()) return;
    if (info->Name() == kScreen || info->QueueName().empty()) {
      if (printing_) throw EPrintError("Screen printer does not support printing.");
      // The bitmap is one pixel in size because it only has to supply a canvas to measure with.
      screenDC_ = std::make_unique<TBitmap>();
      screenDC_->SetSize(1, 1);
      break;
    }
    try {
      const TDeviceMode mode = HasDeviceMode() ? *deviceMode_ : DefaultDeviceMode(info->QueueName());
      dc_ = std::make_unique<TPrinterCanvas>(info->QueueName(), String(), mode);
      // Before anything is drawn the font is held to the printer's rules again, whatever
      // was done to it since.
      dc_->OnChanging = [this](TObject*) {
        TppLock inner(lock_);
        UpdateFont();
      };
      break;
    } catch (const EPrinter& error) {
      // Marks the entry itself, so SetPrinterName passes over this printer from now on and MakeDC
      // returns early for it.
      info->SetValid(false);
      if (forDocument) throw EPrintError(error.Message());
      // The name cannot change while printing, and "Screen" has nothing further to fall back to,
      // so both end without a context.
      if (printing_ || printerName_ == kScreen) return;
      SetPrinterName(kScreen);
    }
  }
  // Measuring comes first because UpdateFont goes by pixelsY_ and color_.
  ReadDeviceMetrics();
  UpdateFont();
}

TCanvas* TppCustomPrinter::GetDC() {
  TppLock locked(lock_);
  // One attempt is made per call; the result is null when the selected entry is missing or no
  // longer valid.
  if (!dc_ && !screenDC_) MakeDC();
  if (dc_) return dc_.get();
  return screenDC_ ? screenDC_->Canvas() : nullptr;
}

void TppCustomPrinter::FreeDC() {
  // The measured figures stay as they are until the next context is made and measured.
  dc_.reset();
  screenDC_.reset();
}

void TppCustomPrinter::FreeHandles() {
  if (printing_) return;
  FreeDC();
  deviceMode_.reset();
  deviceModeRead_ = false;
  // Forgetting the entry makes SetPrinterName do its full work even for the same name. The name
  // itself stays, so the next use reads the same printer's defaults afresh.
  printerInfo_ = nullptr;
}

void TppCustomPrinter::ReadDeviceMetrics() {
  TCanvas* dc = dc_ ? static_cast<TCanvas*>(dc_.get()) : screenDC_ ? screenDC_->Canvas() : nullptr;
  if (!dc) return;
  if (!dc_) {
    // The screen measures at its own resolution and has no page.
    pixelsX_ = pixelsY_ = ScreenPixelsPerInch;
    // Clears what an earlier real printer may have left, so the screen never reports another
    // device's margins or page.
    offsetLeft_ = offsetTop_ = offsetRight_ = offsetBottom_ = 0;
    physicalWidth_ = physicalHeight_ = printableWidth_ = printableHeight_ = 0;
    color_ = true;
    return;
  }
  offsetLeft_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
  offsetTop_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
  physicalWidth_ = GetDeviceCaps(dc, PHYSICALWIDTH);
  physicalHeight_ = GetDeviceCaps(dc, PHYSICALHEIGHT);
  printableWidth_ = GetDeviceCaps(dc, HORZRES);
  printableHeight_ = GetDeviceCaps(dc, VERTRES);
  // The device tells only the left and top offsets, so the far margins are what remains: a
  // physical width of 5000, an offset of 100 and a printable width of 4700 leave 200 on the right.
  offsetRight_ = physicalWidth_ - offsetLeft_ - printableWidth_;
  offsetBottom_ = physicalHeight_ - offsetTop_ - printableHeight_;
  pixelsX_ = GetDeviceCaps(dc, LOGPIXELSX);
  pixelsY_ = GetDeviceCaps(dc, LOGPIXELSY);
  // Counts as monochrome only when both the palette and the number of colours are 2; anything else
  // is taken as colour.
  color_ = !(GetDeviceCaps(dc, SIZEPALETTE) == 2 && GetDeviceCaps(dc, NUMCOLORS) == 2);
}

void TppCustomPrinter::UpdateFont() {
  TCanvas* dc = dc_ ? static_cast<TCanvas*>(dc_.get()) : screenDC_ ? screenDC_->Canvas() : nullptr;
  if (!dc || pixelsY_ <= 0) return;
  TFont* font = dc->Font();
  if (font->PixelsPerInch() != pixelsY_) {
    // The point size is read before the resolution changes and set again afterwards, so the font
    // keeps its size in points at the printer's resolution.
    const Integer size = font->Size();
    font->SetPixelsPerInch(pixelsY_);
    font->SetSize(size);
  }
  // On a monochrome device each colour but white turns black.
  if (!color_ && font->Color() != clBlack && font->Color() != clWhite) font->SetColor(clBlack);
}

TPoint TppCustomPrinter::GetPixelsPerInch() {
  TppLock locked(lock_);
  // GetDC has to run before pixelsX_ is looked at, since making the context is what fills it.
  if (!GetDC() || pixelsX_ <= 0) return {ScreenPixelsPerInch, ScreenPixelsPerInch};
  return {pixelsX_, pixelsY_};
}

Integer TppCustomPrinter::PixelsPerInch(Integer axis) const {
  // The interface asks for a const method, but the first reading may have to make the context,
  // hence the cast. Axis 0 is horizontal, any other value vertical.
  const TPoint ppi = const_cast<TppCustomPrinter*>(this)->GetPixelsPerInch();
  return axis == 0 ? ppi.X : ppi.Y;
}

TRect TppCustomPrinter::GetPageOffsets() {
  TppLock locked(lock_);
  GetDC();
  return {offsetLeft_, offsetTop_, offsetRight_, offsetBottom_};
}

// DeviceFigure takes the member by reference, so the value is read after GetDC has measured;
// passed by value it would be the figure from before the context existed.
bool TppCustomPrinter::IsColor() { return DeviceFigure(color_); }
Integer TppCustomPrinter::PhysicalWidth() { return DeviceFigure(physicalWidth_); }
Integer TppCustomPrinter::PhysicalHeight() { return DeviceFigure(physicalHeight_); }
Integer TppCustomPrinter::PrintableWidth() { return DeviceFigure(printableWidth_); }
Integer TppCustomPrinter::PrintableHeight() { return DeviceFigure(printableHeight_); }

// ---- document -------------------------------------------------------------------------------

bool TppCustomPrinter::Printing() {
  TppLock locked(lock_);
  return printing_;
}

bool TppCustomPrinter::PageStarted() {
  TppLock locked(lock_);
  return pageStarted_;
}

Integer TppCustomPrinter::PageNumber() {
  TppLock locked(lock_);
  return pageNumber_;
}

// Shared end of the document steps that fail. The state is put back to idle before the throw, so a
// caller that catches the error can begin another document at once. The device mode is kept.
void TppCustomPrinter::Fail(const Exception& error) {
  if (dc_) {
    try {
      dc_->AbortDoc();
    } catch (const Exception&) {
      // the document is gone either way
    }
  }
  FreeDC();
  printing_ = false;
  pageStarted_ = false;
  deviceModeChanged_ = false;
  pageNumber_ = 0;
  throw EPrintError(error.Message());
}

void TppCustomPrinter::BeginDoc() {
  TppLock locked(lock_);
  // A second call during a document does nothing; the running document goes on.
  if (printing_) return;
  // Printing is set only once the document runs: a refusal leaves the printer idle.
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info || info->Name() == kScreen || info->QueueName().empty())
    throw EPrintError("Screen printer does not support printing.");
  // A context left from measuring is used for the document too. With true, a failure is raised
  // here and the selection does not move to the screen.
  if (!dc_) MakeDC(true);
  // A printer found unusable before has no context either.
  if (!dc_) throw EPrintError("Printer \"" + printerName_ + "\" is not installed or cannot be reached.");
  try {
    // EndDoc and AbortDoc leave the flag alone, so a mode set after the last page of the previous
    // document had begun is still marked here.
    if (deviceModeChanged_ && deviceMode_) dc_->Reset(*deviceMode_);
    dc_->StartDoc({DocumentName, OutputFileName});
  } catch (const Exception& error) {
    Fail(error);
  }
  printing_ = true;
  pageStarted_ = false;
  deviceModeChanged_ = false;
  pageNumber_ = 0;
}

void TppCustomPrinter::ResetDeviceContext() {
  if (!printing_) return;
  // Reached only from NewPage, which returns early while a page is open, so the context is reset
  // between pages and never in the middle of one.
  deviceModeChanged_ = false;
  if (dc_ && deviceMode_) dc_->Reset(*deviceMode_);
  ReadDeviceMetrics();
  UpdateFont();
}

void TppCustomPrinter::NewPage() {
  TppLock locked(lock_);
  // Without an EndPage in between, a second call neither starts a page nor raises the page number.
  if (!printing_ || pageStarted_) return;
  try {
    if (deviceModeChanged_) ResetDeviceContext();
    dc_->StartPage();
  } catch (const Exception& error) {
    Fail(error);
  }
  pageStarted_ = true;
  ++pageNumber_;
  // Measured again for each page, since a changed mode can bring another paper size, orientation
  // or resolution.
  ReadDeviceMetrics();
  UpdateFont();
}

void TppCustomPrinter::EndPage() {
  TppLock locked(lock_);
  if (!printing_ || !pageStarted_) return;
  pageStarted_ = false;
  try {
    dc_->EndPage();
  } catch (const Exception& error) {
    Fail(error);
  }
}

void TppCustomPrinter::EndDoc() {
  TppLock locked(lock_);
  if (!printing_) return;
  // Closes a page still open and does nothing otherwise. If that fails, Fail has already reset the
  // state and its exception skips the rest.
  EndPage();
  try {
    dc_->EndDoc();
  } catch (const Exception& error) {
    Fail(error);
  }
  // The context goes with the document, so the next measurement makes a fresh one.
  FreeDC();
  printing_ = false;
  pageStarted_ = false;
  pageNumber_ = 0;
}

void TppCustomPrinter::AbortDoc() {
  TppLock locked(lock_);
  if (!printing_) return;
  // Unlike Fail this raises nothing, whether or not the device accepts the abort.
  try {
    dc_->AbortDoc();
  } catch (const Exception&) {
    // discarded either way
  }
  FreeDC();
  printing_ = false;
  pageStarted_ = false;
  pageNumber_ = 0;
}

// ---- printer with its setup -------------------------------------------------------------------

TppPrinter::TppPrinter() : setup_(std::make_unique<TppPrinterSetup>(nullptr)) {
  // Both events lead to UpdateDeviceMode, so a change made directly on the setup reaches the
  // device mode too.
  setup_->OnPageDefChange = TNotifyEvent(this, &TppPrinter::PrinterSetupChanged);
  setup_->OnChange = TNotifyEvent(this, &TppPrinter::PrinterSetupChanged);
  setup_->OnGetPrinter = TppGetPrinterEvent(this, &TppPrinter::AnswerPrinter);
  SetPrinterName(kDefault);
}

TppPrinter::~TppPrinter() = default;

void TppPrinter::PrinterSetupChanged(TObject* Sender) {
  (void)Sender;
  UpdateDeviceMode();
}

void TppPrinter::AnswerPrinter(TObject* Sender, IppDeviceResolution*& aPrinter) {
  (void)Sender;
  aPrinter = this;
}

// Gives the paper upright, the way the device mode wants it, while the setup holds it as it lies.
// A landscape page of 297 by 210 mm gives 2970 and 2100 and is returned as {2100, 2970}. The
// printer is passed along only for units in printer pixels, which need its resolution.
TPoint TppPrinter::GetPaperSizeTenths() {
  const TppUnitType units = setup_->Units();
  IppDeviceResolution* printer = units == utPrinterPixels ? this : nullptr;
  const Integer width = ppUnitsToTenthsMM(units, 0, printer, setup_->GetPaperWidth());
  const Integer height = ppUnitsToTenthsMM(units, 1, printer, setup_->GetPaperHeight());
  return setup_->Orientation() == poLandscape ? TPoint{height, width} : TPoint{width, height};
}

void TppPrinter::UpdateDeviceMode() {
  TppLock locked(lock_);
  TppPrinterSetup& setup = *setup_;
  const bool wasActive = setup.GetActive();
  // The setup is inactive while it is copied and gets its former state back on both ways out, the
  // normal one and the exception.
  setup.SetActive(false);
  try {
    // The printer is selected first because the mode and the capabilities used below belong to the
    // selected printer.
    SetPrinterName(setup.PrinterName());
    DocumentName = setup.DocumentName();
    OutputFileName = setup.OutputFileName();
    std::optional<TDeviceMode> mode = CopyDeviceMode();
    if (mode) {
      const String paperName = setup.GetPaperName();
      const Word code = setup.GetPaperCode();
      mode->dmFormName.clear();
      if (paperName == "Custom") {
        const TppPageDef* page = setup.PageDef();
        const TSize size = setup.Orientation() == poLandscape ? TSize{page->mmHeight(), page->mmWidth()}
                                                              : TSize{page->mmWidth(), page->mmHeight()};
        UpdateCustomForm(paperName, size, {0, 0, size.cx, size.cy});
        mode->dmFormName = paperName;
      }
      // Assigned and not added to, so marks carried over from the copied mode are dropped and only
      // fields written here count as set.
      mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX;
      // The driver is told the number only if it makes the copies and they are not collated: 3
      // copies with collation give 1 here.
      mode->dmCopies = static_cast<SmallInt>(setup.DriverCopies() && !setup.Collation() ? setup.Copies() : 1);
      // Duplex and orientation count from 0 in the setup and from 1 in the device mode;
      // GetPrinterSetup takes the 1 off duplex again.
      mode->dmDuplex = static_cast<SmallInt>(setup.Duplex() + 1);
      mode->dmOrientation = static_cast<SmallInt>(setup.Orientation() + 1);
      mode->dmPaperSize = static_cast<SmallInt>(code);
      // No paper code describes such a page, so its measures have to go along.
      if (paperName == "Custom" || code == ppCustomPaperCode) {
        mode->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        const TPoint size = GetPaperSizeTenths();
        mode->dmPaperWidth = static_cast<SmallInt>(size.X);
        mode->dmPaperLength = static_cast<SmallInt>(size.Y);
      }
      if (TppPrinterCapabilities* caps = GetCapabilities()) {
        // BinNames and Bins run in parallel: the position of the name gives the source number,
        // held as text. An unknown name leaves the source unmarked.
        const int bin = caps->BinNames.IndexOf(setup.BinName());
        if (bin >= 0 && bin < caps->Bins.Count()) {
          mode->dmDefaultSource = static_cast<SmallInt>(setup.BinName() == kDefault ? DefaultBin()
                                                                                    : StrToIntDef(caps->Bins[bin], 0));
          mode->dmFields |= DM_DEFAULTSOURCE;
        }
      }
      // Drops the context when idle, or waits for the next page while printing.
      SetDeviceMode(*mode);
    }
  } catch (...) {
    setup.SetActive(wasActive);
    throw;
  }
  setup.SetActive(wasActive);
}

TppPrinterSetup* TppPrinter::GetPrinterSetup() {
  TppLock locked(lock_);
  TppPrinterSetup& setup = *setup_;
  std::optional<TDeviceMode> mode = CopyDeviceMode();
  // Without a device mode there is nothing to read back, and the setup is returned as it stands.
  if (!mode) return &setup;
  const bool wasActive = setup.GetActive();
  setup.SetActive(false);
  if (PrinterName() != setup.PrinterName()) setup.SetPrinterName(PrinterName());
  // Takes the value back to counting from 0 and holds it in range: 2 becomes 1, and an unset 0
  // becomes 0 and not -1.
  if (mode->dmFields & DM_DUPLEX) setup.SetDuplex(static_cast<TppDuplexType>(std::clamp<int>(mode->dmDuplex - 1, 0, 2)));
  if (mode->dmFields & DM_ORIENTATION)
    setup.SetOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait);
  TppPrinterCapabilities* caps = GetCapabilities();
  const TppUnitType units = setup.Units();
  IppDeviceResolution* printer = units == utPrinterPixels ? this : nullptr;
  if ((mode->dmFields & DM_PAPERSIZE) && caps) {
    // The field is a signed 16-bit number, so a code such as 40000 is stored as -25536; the cast
    // to Word restores it before it is compared as text.
    const int index = caps->Papers.IndexOf(IntToStr(static_cast<Word>(mode->dmPaperSize)));
    if (index >= 0 && index < caps->PaperNames.Count()) {
      setup.SetPaperName(caps->PaperNames[index]);
      Single width = setup.GetPaperWidth(), height = setup.GetPaperHeight();
      if (setup.PaperSizeOfName(caps->PaperNames[index], width, height)) {
        setup.SetPaperWidth(width);
        setup.SetPaperHeight(height);
      }
    }
  }
  // For a custom page the size comes from the mode itself. In landscape the sides change places,
  // undoing the swap of GetPaperSizeTenths: a paper width of 2100 and length of 2970 give a page
  // 297 mm wide.
  if (static_cast<Word>(mode->dmPaperSize) == ppCustomPaperCode) {
    Single width = ppTenthsMMToUnits(mode->dmPaperWidth, units, 0, printer);
    Single height = ppTenthsMMToUnits(mode->dmPaperLength, units, 1, printer);
    if (setup.Orientation() == poLandscape) {
      width = ppTenthsMMToUnits(mode->dmPaperLength, units, 0, printer);
      height = ppTenthsMMToUnits(mode->dmPaperWidth, units, 1, printer);
    }
    setup.SetPaperWidth(width);
    setup.SetPaperHeight(height);
  }
  if ((mode->dmFields & DM_DEFAULTSOURCE) && caps) {
    // Tested before the list of bins, so that "Default" comes back as "Default" and not under the
    // name of the bin it stands for.
    if (static_cast<Word>(mode->dmDefaultSource) == DefaultBin()) {
      setup.SetBinName(kDefault);
    } else {
      const int index = caps->Bins.IndexOf(IntToStr(static_cast<Word>(mode->dmDefaultSource)));
      if (index >= 0 && index < caps->BinNames.Count()) setup.SetBinName(caps->BinNames[index]);
    }
  }
  setup.SetActive(wasActive);
  return &setup;
}

void TppPrinter::SetPrinterSetup(TppPrinterSetup* aSetup) {
  if (!aSetup) return;
  TppLock locked(lock_);
  TppPrinterInfo* info = GetPrinterInfo();
  // A missing entry counts as a difference, so the setup is then taken over in any case.
  const bool differs = !info || info->Name() != aSetup->GetPrinterDescription() || !setup_->IsEqual(aSetup);
  if (!differs) return;
  if (!Printing() && setup_->PrinterName() != aSetup->PrinterName()) setup_->SetPrinterName(aSetup->PrinterName());
  const bool wasActive = setup_->GetActive();
  setup_->SetActive(false);
  setup_->Assign(aSetup);
  setup_->SetActive(wasActive);
  // Called outright because the assignment ran with the setup inactive; the device mode is thus
  // written once, from the complete setup.
  UpdateDeviceMode();
}

// ---- font dialog -------------------------------------------------------------------------------

TppPrinterFontDialog::TppPrinterFontDialog() : font_(std::make_unique<TFont>()) {}

TppPrinterFontDialog::~TppPrinterFontDialog() = default;

bool TppPrinterFontDialog::Execute() {
  if (!Printer) return false;
  TPrinterFontDialog dialog;
  dialog.SetFont(font_.get());
  if (!dialog.Execute()) return false;
  // The chosen font is copied only after confirmation, so a cancelled dialog leaves font_ as it
  // was.
  font_->Assign(dialog.Font());
  return true;
}

// ---- the shared printer ----------------------------------------------------------------------

namespace {

// The lock and the owner are function statics, made at first use, so callers do not depend on the
// order in which files initialize their globals.
std::mutex& SharedLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<TppPrinter>& SharedPrinter() {
  static std::unique_ptr<TppPrinter> printer;
  return printer;
}

// Repeats the pointer that SharedPrinter owns, so the usual call gets it without taking the lock.
std::atomic<TppPrinter*> gShared{nullptr};

void DiscardSharedPrinter() {
  std::lock_guard guard(SharedLock());
  // Cleared before the printer is destroyed, so no new caller picks up the old pointer. A pointer
  // handed out earlier ends here, so callers should ask again instead of keeping it.
  gShared.store(nullptr);
  SharedPrinter().reset();
}

IppDeviceResolution* SharedResolution() { return ppGetSharedPrinter(); }

}  // namespace

TppPrinter* ppGetSharedPrinter() {
  if (TppPrinter* printer = gShared.load()) return printer;
  // A list of two entries or fewer counts as having no real printer.
  if (ppGetPrinterList()->Count() <= 2) return nullptr;
  std::lock_guard guard(SharedLock());
  // Looked at again under the lock, since another thread may have made the printer after the first
  // check.
  if (!SharedPrinter()) {
    SharedPrinter() = std::make_unique<TppPrinter>();
    // Stored only once the printer is fully constructed, because readers of gShared do not wait
    // for the lock.
    gShared.store(SharedPrinter().get());
  }
  return SharedPrinter().get();
}

TppFixedResolution ppSharedPrinterResolution() {
  const TppPrinter* printer = ppGetSharedPrinter();
  const Integer x = printer ? printer->PixelsPerInch(0) : 0, y = printer ? printer->PixelsPerInch(1) : 0;
  // Both axes must be positive; one missing figure sends both to the screen's resolution.
  if (x > 0 && y > 0) return TppFixedResolution(x, y);
  return TppFixedResolution(ppScreenPixelsPerInch(), ppScreenPixelsPerInch());
}

void InstallSharedPrinterHooks() {
  // Ties the shared printer to the list, whose refresh discards it, and to the unit conversions,
  // which get its resolution on request.
  ppSetPrinterListRefreshHook(&DiscardSharedPrinter);
  ppSetSharedPrinterResolutionSource(&SharedResolution);
}
