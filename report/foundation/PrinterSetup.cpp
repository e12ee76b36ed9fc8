/*
 * Keeps a report's printer choice and page measurements in step while they are edited, copied,
 * streamed or set from scripts. A new length is converted from units_ to mm thousandths, tried on
 * pageDefCandidate_, offered to the validation handler and only then written to pageDef_, after
 * which the change event fires. Papers are matched by name, code or size against the capabilities
 * of printerInfo_. What a stream delivers too early waits: the paper code until GetPaperName, the
 * paper size in Units until ConvertLoadedPaperSize. Methods that hold lock_ call others that take
 * it again, so the lock must let the same thread re-enter.
 */
#include "report/foundation/PrinterSetup.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/PaperTable.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/ReportFoundationRegistrations.h"

namespace {

const char* const kCustomPaperName = "Custom";
const char* const kSetupDefaultName = "Default";
const char* const kCurrent = "Current";

// Atomic, so registering the source and asking it may happen on different threads; null until
// something registers.
std::atomic<IppDeviceResolution* (*)()> gSharedPrinterSource{nullptr};

// Capability lists hold decimal texts. An index past the end or a text that is no number counts as
// 0 instead of failing, so lists of unequal length do no harm here.
Integer ListInteger(const TStrings& list, int index) { return index < list.Count() ? StrToIntDef(list[index], 0) : 0; }

}  // namespace

void ppSetSharedPrinterResolutionSource(IppDeviceResolution* (*source)()) { gSharedPrinterSource.store(source); }

// The page must exist before the first setter runs, and the info of "Default" is resolved at once,
// so the paper and bin lists can be asked for right after construction.
TppPrinterSetup::TppPrinterSetup(TComponent* aOwner)
    : owner_(aOwner), pageDefCandidate_(std::make_unique<TppPageDef>()), pageDef_(std::make_unique<TppPageDef>()) {
  // The system's decimal separator picks the starting page: a point gives a page 215.9 mm wide,
  // anything else one of 210 x 297 mm.
  if (FormatSettings().DecimalSeparator == '.') {
    pageDef_->SetmmWidth(215900);
    pageDef_->SetmmHeight(279401);
  } else {
    pageDef_->SetmmWidth(210000);
    pageDef_->SetmmHeight(297000);
  }
  // 6350 thousandths are 6.35 mm, a quarter of an inch, on all four sides.
  pageDef_->SetmmMarginLeft(6350);
  pageDef_->SetmmMarginRight(6350);
  pageDef_->SetmmMarginTop(6350);
  pageDef_->SetmmMarginBottom(6350);
  printerInfo_ = ppGetPrinterList()->GetPrinterInfo(printerName_);
}

TppPrinterSetup::~TppPrinterSetup() = default;

// ---- state and events -------------------------------------------------------------------

bool TppPrinterSetup::OwnerStreaming() const {
  return owner_ && (owner_->ComponentState().Contains(csLoading) || owner_->ComponentState().Contains(csReading));
}

// The stored flag is masked, not changed, while the owner streams: SetActive(true) during loading
// takes effect by itself once the owner's state clears.
bool TppPrinterSetup::GetActive() const { return !OwnerStreaming() && active_; }

void TppPrinterSetup::SetActive(bool value) {
  TppLock locked(lock_);
  active_ = value;
}

// Null in every unit but printer pixels, so the handler is not bothered for conversions that need
// no resolution. In printer pixels it can still be null, when the handler leaves the variable
// alone and no source is registered or the source has none.
IppDeviceResolution* TppPrinterSetup::GetPrinter() {
  if (units_ != utPrinterPixels) return nullptr;
  IppDeviceResolution* printer = nullptr;
  OnGetPrinter.CallIfAssigned(this, printer);
  if (!printer)
    if (IppDeviceResolution* (*source)() = gSharedPrinterSource.load()) printer = source();
  return printer;
}

// Without a handler, or while inactive, a candidate is accepted unasked. Callers hold lock_ here
// and in the two notifications below: a handler may call back into the setup on its own thread,
// but must not wait for another thread that needs this setup.
bool TppPrinterSetup::ValidatePageDef(TppPageDef* aCandidate) {
  bool accept = true;
  if (GetActive()) OnValidatePageDef.CallIfAssigned(this, aCandidate, accept);
  return accept;
}

void TppPrinterSetup::DoPageDefChange() {
  if (GetActive()) OnPageDefChange.CallIfAssigned(this);
}

void TppPrinterSetup::DoChange() {
  if (GetActive()) OnChange.CallIfAssigned(this);
}

// ---- copying and comparing ----------------------------------------------------------------

void TppPrinterSetup::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppPrinterSetup*>(Source);
  // A source of another class goes to the base class, which decides how to treat it.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  if (source == this) return;
  // Both locks are taken together without risk of deadlock, even when two threads assign a to b
  // and b to a at the same moment.
  std::scoped_lock both(lock_, source->lock_);
  collation_ = source->collation_;
  copies_ = source->copies_;
  driverCopies_ = source->driverCopies_;
  documentName_ = source->documentName_;
  outputFileName_ = source->outputFileName_;
  printerName_ = source->printerName_;
  // The info is looked up by name again, not copied, so it comes from the list's present state.
  // The same is done in AssignPrinterSettings.
  printerInfo_ = ppGetPrinterList()->GetPrinterInfo(printerName_);
  duplex_ = source->duplex_;
  orientation_ = source->orientation_;
  // The contents are copied into the existing page definition, so a pointer obtained from
  // PageDef() stays good.
  pageDef_->Assign(source->pageDef_.get());
  paperName_ = source->paperName_;
  binName_ = source->binName_;
  units_ = source->units_;
  // A code left over from an earlier stream would make the next GetPaperName replace the name just
  // copied.
  pendingPaperCode_ = 0;
}

void TppPrinterSetup::AssignSetup(TppPrinterSetup* aSource) {
  if (!aSource || aSource == this) return;
  std::scoped_lock both(lock_, aSource->lock_);
  Assign(aSource);
  // Must follow Assign, which sets the pending code to 0. Assign takes both locks a second time
  // here.
  pendingPaperCode_ = aSource->pendingPaperCode_;
}

void TppPrinterSetup::AssignPage(TppPrinterSetup* aSource) {
  if (!aSource || aSource == this) return;
  std::scoped_lock both(lock_, aSource->lock_);
  orientation_ = aSource->orientation_;
  pageDef_->Assign(aSource->pageDef_.get());
  paperName_ = aSource->paperName_;
  // As in Assign, an old pending code must not override the copied paper name.
  pendingPaperCode_ = 0;
}

// The page and paper name stay as they are; unlike SetPrinterName, no paper is matched against the
// new printer and no event fires.
void TppPrinterSetup::AssignPrinterSettings(TppPrinterSetup* aSource) {
  if (!aSource || aSource == this) return;
  std::scoped_lock both(lock_, aSource->lock_);
  printerName_ = aSource->printerName_;
  printerInfo_ = ppGetPrinterList()->GetPrinterInfo(printerName_);
  binName_ = aSource->binName_;
  collation_ = aSource->collation_;
  copies_ = aSource->copies_;
  duplex_ = aSource->duplex_;
}

// Printers are compared by resolved name, so "Default" equals a setup that names the default
// printer outright. Paper name and units are left out: the same page shown in inches and in
// millimetres is equal.
bool TppPrinterSetup::IsEqual(TppPrinterSetup* aOther) {
  if (!aOther) return false;
  if (aOther == this) return true;
  std::scoped_lock both(lock_, aOther->lock_);
  return GetPrinterDescription() == aOther->GetPrinterDescription() && binName_ == aOther->binName_ &&
         collation_ == aOther->collation_ && copies_ == aOther->copies_ && driverCopies_ == aOther->driverCopies_ &&
         documentName_ == aOther->documentName_ && outputFileName_ == aOther->outputFileName_ &&
         duplex_ == aOther->duplex_ && orientation_ == aOther->orientation_ && pageDef_->IsEqual(*aOther->pageDef_);
}

// Only names are compared, not dimensions, and a paper code still pending on either side is not
// resolved first.
bool TppPrinterSetup::SamePaper(TppPrinterSetup* aOther) {
  if (!aOther) return false;
  if (aOther == this) return true;
  std::scoped_lock both(lock_, aOther->lock_);
  return GetPrinterDescription() == aOther->GetPrinterDescription() && orientation_ == aOther->orientation_ &&
         paperName_ == aOther->paperName_;
}

// The info's name is the resolved one; the stored name serves only when there is no info.
String TppPrinterSetup::GetPrinterDescription() {
  TppLock locked(lock_);
  return printerInfo_ ? printerInfo_->Name() : printerName_;
}

// ---- lengths ----------------------------------------------------------------------------

Single TppPrinterSetup::FromMM(Integer value, Integer axis) { return ppFromMMThousandths(value, units_, axis, GetPrinter()); }

// Axis 0 is horizontal and 1 vertical. The difference matters for printer pixels, where the two
// resolutions may differ, so each length must pass the same axis when read and when set.
Integer TppPrinterSetup::ToMM(Single value, Integer axis) { return ppToMMThousandths(units_, axis, GetPrinter(), value); }

Single TppPrinterSetup::GetMarginBottom() { return FromMM(pageDef_->mmMarginBottom(), 1); }
Single TppPrinterSetup::GetMarginLeft() { return FromMM(pageDef_->mmMarginLeft(), 0); }
Single TppPrinterSetup::GetMarginRight() { return FromMM(pageDef_->mmMarginRight(), 0); }
Single TppPrinterSetup::GetMarginTop() { return FromMM(pageDef_->mmMarginTop(), 1); }
Single TppPrinterSetup::GetPaperHeight() { return FromMM(pageDef_->mmHeight(), 1); }
Single TppPrinterSetup::GetPaperWidth() { return FromMM(pageDef_->mmWidth(), 0); }
Single TppPrinterSetup::GetPrintableHeight() { return FromMM(pageDef_->GetPrintableHeight(), 1); }
Single TppPrinterSetup::GetPrintableWidth() { return FromMM(pageDef_->GetPrintableWidth(), 0); }

// Returns true only if the length was applied, and the callers fire the page event on that. They
// must hold lock_, since the candidate is a scratch page shared by all setters. Negative lengths
// are refused, zero is allowed.
bool TppPrinterSetup::SetLength(Single value, Integer axis, void (TppPageDef::*setter)(Integer)) {
  if (value < 0) return false;
  const Integer mm = ToMM(value, axis);
  // Starts from the whole current page, so the handler judges the new length together with all the
  // others.
  pageDefCandidate_->Assign(pageDef_.get());
  (pageDefCandidate_.get()->*setter)(mm);
  // On refusal the real page is untouched. On acceptance only the one length is set, so other
  // edits the handler made to the candidate are not taken over.
  if (!ValidatePageDef(pageDefCandidate_.get())) return false;
  (pageDef_.get()->*setter)(mm);
  return true;
}

void TppPrinterSetup::SetMarginBottom(Single value) {
  TppLock locked(lock_);
  if (SetLength(value, 1, &TppPageDef::SetmmMarginBottom)) DoPageDefChange();
}

void TppPrinterSetup::SetMarginLeft(Single value) {
  TppLock locked(lock_);
  if (SetLength(value, 0, &TppPageDef::SetmmMarginLeft)) DoPageDefChange();
}

void TppPrinterSetup::SetMarginRight(Single value) {
  TppLock locked(lock_);
  if (SetLength(value, 0, &TppPageDef::SetmmMarginRight)) DoPageDefChange();
}

void TppPrinterSetup::SetMarginTop(Single value) {
  TppLock locked(lock_);
  if (SetLength(value, 1, &TppPageDef::SetmmMarginTop)) DoPageDefChange();
}

// Shared by paper width and height; `loaded` is the field that keeps the raw value while the owner
// streams, with no conversion, validation or event.
void TppPrinterSetup::SetPaperLength(Single value, Integer axis, void (TppPageDef::*setter)(Integer),
                                     Single& loaded) {
  TppLock locked(lock_);
  if (OwnerStreaming()) {
    loaded = value;  // turned into the page size once the units are known (ConvertLoadedPaperSize)
    return;
  }
  if (!SetLength(value, axis, setter)) return;
  // Comes after the page has changed, because the name is searched by the new size; a size no
  // paper fits gives "Custom".
  paperName_ = PaperNameFromSize(GetPaperWidth(), GetPaperHeight());
  DoPageDefChange();
}

void TppPrinterSetup::SetPaperHeight(Single value) { SetPaperLength(value, 1, &TppPageDef::SetmmHeight, loadedPaperHeight_); }

void TppPrinterSetup::SetPaperWidth(Single value) { SetPaperLength(value, 0, &TppPageDef::SetmmWidth, loadedPaperWidth_); }

// To be called once loading is done and only when both sizes were read: each field starts at 0,
// and whatever it holds replaces the page's length. No validation and no event.
void TppPrinterSetup::ConvertLoadedPaperSize() {
  TppLock locked(lock_);
  pageDef_->SetmmHeight(ppToMMThousandths(units_, 1, GetPrinter(), loadedPaperHeight_));
  pageDef_->SetmmWidth(ppToMMThousandths(units_, 0, GetPrinter(), loadedPaperWidth_));
}

void TppPrinterSetup::SetOrientation(TPrinterOrientation value) {
  TppLock locked(lock_);
  if (value == orientation_) return;
  pageDefCandidate_->Assign(pageDef_.get());
  // Turning the page swaps its sides: 210000 x 297000 becomes 297000 x 210000. Margins keep their
  // sides.
  pageDefCandidate_->SetmmWidth(pageDef_->mmHeight());
  pageDefCandidate_->SetmmHeight(pageDef_->mmWidth());
  if (!ValidatePageDef(pageDefCandidate_.get())) return;
  orientation_ = value;
  // The whole candidate is taken over, so here adjustments made by the handler do count. The
  // orientation changes only after acceptance, which keeps it in agreement with the sides.
  pageDef_->Assign(pageDefCandidate_.get());
  DoPageDefChange();
}

void TppPrinterSetup::SetUnits(TppUnitType value) {
  TppLock locked(lock_);
  if (value == units_) return;
  // Only the display changes: the stored size stays as it was, so that choosing another
  // unit never alters the layout.
  units_ = value;
  DoPageDefChange();
}

// ---- papers -----------------------------------------------------------------------------

TppPrinterCapabilities* TppPrinterSetup::Capabilities() const {
  return printerInfo_ ? printerInfo_->GetCapabilities() : nullptr;
}

// Codes are looked up as text, 9 as "9". Empty when there is no info or the printer does not list
// the code.
String TppPrinterSetup::PaperNameFromCode(Word aCode) {
  TppPrinterCapabilities* caps = Capabilities();
  if (!caps) return String();
  const int index = caps->Papers.IndexOf(IntToStr(aCode));
  return index >= 0 && index < caps->PaperNames.Count() ? caps->PaperNames[index] : String();
}

// Sizes are listed upright in tenths of a millimetre. For landscape the sides change places: 2100
// x 2970 answers a width of 297 mm and a height of 210 mm in the current unit.
bool TppPrinterSetup::PaperSizeOfName(const String& aName, Single& aWidth, Single& aHeight) {
  TppPrinterCapabilities* caps = Capabilities();
  if (!caps) return false;
  const int index = caps->PaperNames.IndexOf(aName);
  if (index < 0 || index >= caps->PaperWidths.Count()) return false;
  const Integer width = ListInteger(caps->PaperWidths, index);
  const Integer height = ListInteger(caps->PaperHeights, index);
  IppDeviceResolution* printer = GetPrinter();
  if (orientation_ == poLandscape) {
    // The listed height now runs across the page, so it is converted with the horizontal axis.
    aWidth = ppTenthsMMToUnits(height, units_, 0, printer);
    aHeight = ppTenthsMMToUnits(width, units_, 1, printer);
  } else {
    aWidth = ppTenthsMMToUnits(width, units_, 0, printer);
    aHeight = ppTenthsMMToUnits(height, units_, 1, printer);
  }
  return true;
}

// The reverse of PaperSizeOfName: the size goes back to tenths of a millimetre, and a landscape
// page is turned upright before comparing.
String TppPrinterSetup::PaperNameFromSize(Single aWidth, Single aHeight) {
  TppPrinterCapabilities* caps = Capabilities();
  if (!caps) return paperName_;
  IppDeviceResolution* printer = GetPrinter();
  Integer width = ppUnitsToTenthsMM(units_, 0, printer, aWidth);
  Integer height = ppUnitsToTenthsMM(units_, 1, printer, aHeight);
  if (orientation_ == poLandscape) std::swap(width, height);
  for (int i = 0; i < caps->PaperNames.Count(); ++i) {
    if (i >= caps->PaperWidths.Count() || i >= caps->PaperHeights.Count()) break;
    // Both sides may differ by 10 tenths, which absorbs rounding from the unit conversion. A page
    // of 2159 x 2794 matches a listed 2150 x 2790 (off by 9 and 4) but not 2148 x 2794 (off by
    // 11). The first match in list order wins.
    if (std::abs(ListInteger(caps->PaperWidths, i) - width) <= 10 &&
        std::abs(ListInteger(caps->PaperHeights, i) - height) <= 10)
      return caps->PaperNames[i];
  }
  return kCustomPaperName;
}

// Reading the name can change it: a code from the stream is resolved here, once. If code 9 was
// saved as "A4" and this printer calls its code 9 "A4 Sheet", that becomes the name.
String TppPrinterSetup::GetPaperName() {
  TppLock locked(lock_);
  if (pendingPaperCode_ != 0) {
    const String name = PaperNameFromCode(pendingPaperCode_);
    if (!name.empty()) paperName_ = name;
    // Cleared even if the printer does not know the code; the stored name then stands.
    pendingPaperCode_ = 0;
  }
  // "Custom" is provisional: as soon as the printer lists a paper of the page's size, that paper's
  // name replaces it.
  if (paperName_ == kCustomPaperName) paperName_ = PaperNameFromSize(GetPaperWidth(), GetPaperHeight());
  return paperName_;
}

void TppPrinterSetup::SetPaperName(const String& value) {
  TppLock locked(lock_);
  // While inactive or loading, and for "Custom", only the name is stored; the page keeps its size,
  // nothing fires and a pending code stays pending.
  if (!GetActive() || value == kCustomPaperName) {
    paperName_ = value;
    return;
  }
  // Called for its effect: it uses up a pending code, which would otherwise overwrite the new name
  // at the next read.
  GetPaperName();
  // Must precede PaperSizeOfName, which turns the size according to the orientation.
  if (value.find("Envelope") != String::npos) orientation_ = poLandscape;
  // Preset with the current size, because PaperSizeOfName leaves both untouched for an unknown
  // paper; the name is then taken and the page keeps its size.
  Single width = GetPaperWidth(), height = GetPaperHeight();
  PaperSizeOfName(value, width, height);
  pageDefCandidate_->Assign(pageDef_.get());
  pageDefCandidate_->SetmmWidth(ToMM(width, 0));
  pageDefCandidate_->SetmmHeight(ToMM(height, 1));
  if (!ValidatePageDef(pageDefCandidate_.get())) return;
  paperName_ = value;
  pageDef_->SetmmWidth(pageDefCandidate_->mmWidth());
  pageDef_->SetmmHeight(pageDefCandidate_->mmHeight());
  DoPageDefChange();
}

// 0 means the printer has no capabilities to ask. Otherwise the stored name is looked up, then the
// name of a paper that fits the size; if neither is listed, the custom code is returned.
Word TppPrinterSetup::GetPaperCode() {
  TppLock locked(lock_);
  TppPrinterCapabilities* caps = Capabilities();
  if (!caps) return 0;
  int index = caps->PaperNames.IndexOf(paperName_);
  if (index < 0) index = caps->PaperNames.IndexOf(PaperNameFromSize(GetPaperWidth(), GetPaperHeight()));
  if (index < 0 || index >= caps->Papers.Count()) return ppCustomPaperCode;
  return static_cast<Word>(ListInteger(caps->Papers, index));
}

// Never null: without an info the lists of the "No Printer Installed" entry serve. The list
// belongs to the printer info, so callers must not free it; the same holds for GetPaperNames.
TStrings* TppPrinterSetup::GetBinNames() {
  TppLock locked(lock_);
  return &(printerInfo_ ? printerInfo_ : ppGetNoPrinterInfo())->GetCapabilities()->BinNames;
}

TStrings* TppPrinterSetup::GetPaperNames() {
  TppLock locked(lock_);
  return &(printerInfo_ ? printerInfo_ : ppGetNoPrinterInfo())->GetCapabilities()->PaperNames;
}

// This is the live shared list, to be read under the printer list's own lock, which is not taken
// here.
TStrings* TppPrinterSetup::GetPrinterNames() { return &ppGetPrinterList()->Printers(); }

// ---- printer and settings -------------------------------------------------------------

void TppPrinterSetup::SetPrinterName(const String& value) {
  TppLock locked(lock_);
  const String name = value == kCurrent ? String(kSetupDefaultName) : value;
  const bool active = GetActive();
  // Asked before printerInfo_ changes, as the code must come from the old printer's list.
  const Word code = active ? GetPaperCode() : 0;
  TppPrinterInfo* info = ppGetPrinterList()->GetPrinterInfo(name);
  if (!info) return;
  // "Default" is kept as such so the setup goes on following the system's default. Any other name
  // is replaced by that of the info found, which for an unknown printer is the default printer's.
  printerName_ = name == kSetupDefaultName ? name : info->Name();
  printerInfo_ = info;
  if (!active) return;
  String paper;
  // The same code may bear another name on the new printer. The custom code identifies no
  // particular paper, so it is left to the search by size; the page's size does not change either
  // way.
  if (code != 0 && code != ppCustomPaperCode) paper = PaperNameFromCode(code);
  paperName_ = paper.empty() ? PaperNameFromSize(GetPaperWidth(), GetPaperHeight()) : paper;
  DoChange();
}

// "Current" is stored as "Default". The name is not checked against the printer's bins.
void TppPrinterSetup::SetBinName(const String& value) {
  TppLock locked(lock_);
  const String name = value == kCurrent ? String(kSetupDefaultName) : value;
  if (name == binName_) return;
  binName_ = name;
  DoChange();
}

void TppPrinterSetup::SetCollation(bool value) {
  TppLock locked(lock_);
  if (value == collation_) return;
  collation_ = value;
  DoChange();
}

// Zero and negative counts are ignored without an event, so copies_ stays at least 1.
void TppPrinterSetup::SetCopies(Integer value) {
  TppLock locked(lock_);
  if (value <= 0 || value == copies_) return;
  copies_ = value;
  DoChange();
}

void TppPrinterSetup::SetDocumentName(const String& value) {
  TppLock locked(lock_);
  if (value == documentName_) return;
  documentName_ = value;
  DoChange();
}

void TppPrinterSetup::SetDuplex(TppDuplexType value) {
  TppLock locked(lock_);
  if (value == duplex_) return;
  duplex_ = value;
  DoChange();
}

// ---- streaming --------------------------------------------------------------------------

void TppPrinterSetup::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Null without an ancestor or for one of another class; everything is then written. Otherwise
  // only what differs from the ancestor is.
  auto* ancestor = dynamic_cast<TppPrinterSetup*>(Filer->Ancestor());
  TppPageDef* page = pageDef_.get();
  struct Length {
    const char* Name;
    Integer (TppPageDef::*Get)() const;
    void (TppPageDef::*Set)(Integer);
  };
  static const Length lengths[] = {
      {"mmMarginBottom", &TppPageDef::mmMarginBottom, &TppPageDef::SetmmMarginBottom},
      {"mmMarginLeft", &TppPageDef::mmMarginLeft, &TppPageDef::SetmmMarginLeft},
      {"mmMarginRight", &TppPageDef::mmMarginRight, &TppPageDef::SetmmMarginRight},
      {"mmMarginTop", &TppPageDef::mmMarginTop, &TppPageDef::SetmmMarginTop},
      {"mmPaperHeight", &TppPageDef::mmHeight, &TppPageDef::SetmmHeight},
      {"mmPaperWidth", &TppPageDef::mmWidth, &TppPageDef::SetmmWidth},
  };
  for (const Length& length : lengths) {
    const bool hasData = !ancestor || (page->*length.Get)() != (ancestor->pageDef_.get()->*length.Get)();
    // The lambdas keep the raw page pointer, which holds because pageDef_ is only ever refilled,
    // never replaced.
    Filer->DefineProperty(
        length.Name, [page, length](TReader& reader) { (page->*length.Set)(reader.ReadInteger()); },
        [page, length](TWriter& writer) { writer.WriteInteger((page->*length.Get)()); }, hasData);
  }
  const bool codeHasData = !ancestor || GetPaperCode() != ancestor->GetPaperCode();
  // Reading only notes the code: its name depends on the printer finally selected, so GetPaperName
  // resolves it later.
  Filer->DefineProperty(
      "PaperSize", [this](TReader& reader) { pendingPaperCode_ = static_cast<Word>(reader.ReadInteger()); },
      [this](TWriter& writer) { writer.WriteInteger(GetPaperCode()); }, codeHasData);
}

// Each Default must equal the field's initial value, since a value left out of the stream is taken
// to be that one. Lengths in Units are not stored because DefineProperties writes the same lengths
// exactly.
void TppPrinterSetup::Publish(TPublisher<TppPrinterSetup>& p) {
  p.Property("BinName", &TppPrinterSetup::BinName, &TppPrinterSetup::SetBinName);
  p.Property("Collation", &TppPrinterSetup::Collation, &TppPrinterSetup::SetCollation).Default(true);
  p.Property("Copies", &TppPrinterSetup::Copies, &TppPrinterSetup::SetCopies).Default(1);
  p.Property("DocumentName", &TppPrinterSetup::DocumentName, &TppPrinterSetup::SetDocumentName);
  p.Property("Duplex", &TppPrinterSetup::Duplex, &TppPrinterSetup::SetDuplex).Default(dpNone);
  p.Property("MarginBottom", &TppPrinterSetup::GetMarginBottom, &TppPrinterSetup::SetMarginBottom).Stored(false);
  p.Property("MarginLeft", &TppPrinterSetup::GetMarginLeft, &TppPrinterSetup::SetMarginLeft).Stored(false);
  p.Property("MarginRight", &TppPrinterSetup::GetMarginRight, &TppPrinterSetup::SetMarginRight).Stored(false);
  p.Property("MarginTop", &TppPrinterSetup::GetMarginTop, &TppPrinterSetup::SetMarginTop).Stored(false);
  p.Property("Orientation", &TppPrinterSetup::Orientation, &TppPrinterSetup::SetOrientation).Default(poPortrait);
  p.Property("PaperHeight", &TppPrinterSetup::GetPaperHeight, &TppPrinterSetup::SetPaperHeight).Stored(false);
  p.Property("PaperName", &TppPrinterSetup::GetPaperName, &TppPrinterSetup::SetPaperName);
  p.Property("PaperWidth", &TppPrinterSetup::GetPaperWidth, &TppPrinterSetup::SetPaperWidth).Stored(false);
  p.Property("PrinterName", &TppPrinterSetup::PrinterName, &TppPrinterSetup::SetPrinterName);
}

// ---- scripting description ---------------------------------------------------------------

bool TraTppPrinterSetupRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Names match regardless of letter case. The flag is true for what scripts may only read, so a
  // new entry must agree with GetPropValue and SetPropValue below.
  if (SameText(name, "Active")) PropToRec("Active", daBoolean, true, rec);
  else if (SameText(name, "BinNames")) ClassPropToRec("BinNames", TStrings::StaticClass(), true, rec);
  else if (SameText(name, "PaperNames")) ClassPropToRec("PaperNames", TStrings::StaticClass(), true, rec);
  else if (SameText(name, "PrinterNames")) ClassPropToRec("PrinterNames", TStrings::StaticClass(), true, rec);
  else if (SameText(name, "PrinterDescription")) PropToRec("PrinterDescription", daString, true, rec);
  else if (SameText(name, "PrinterInfo")) ClassPropToRec("PrinterInfo", TppPrinterInfo::StaticClass(), true, rec);
  else if (SameText(name, "PageDef")) ClassPropToRec("PageDef", TppPageDef::StaticClass(), true, rec);
  else if (SameText(name, "PrintableHeight")) PropToRec("PrintableHeight", daSingle, true, rec);
  else if (SameText(name, "PrintableWidth")) PropToRec("PrintableWidth", daSingle, true, rec);
  else if (SameText(name, "Units")) EnumPropToRec("Units", "TppUnitType", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// `value` must point to storage of the type GetPropRec reports: a byte for booleans and
// enumerations, a Single, a constructed String or an object pointer.
bool TraTppPrinterSetupRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* setup = dynamic_cast<TppPrinterSetup*>(object);
  if (!setup || !value) return inherited::GetPropValue(object, name, value);
  // Converts to TObject* before storing, so the caller must read the slot as TObject* too.
  auto setObject = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  if (SameText(name, "Active")) *static_cast<Byte*>(value) = setup->GetActive() ? 1 : 0;
  else if (SameText(name, "BinNames")) setObject(setup->GetBinNames());
  else if (SameText(name, "PaperNames")) setObject(setup->GetPaperNames());
  else if (SameText(name, "PrinterNames")) setObject(setup->GetPrinterNames());
  else if (SameText(name, "PrinterDescription")) *static_cast<String*>(value) = setup->GetPrinterDescription();
  else if (SameText(name, "PrinterInfo")) setObject(setup->PrinterInfo());
  else if (SameText(name, "PageDef")) setObject(setup->PageDef());
  else if (SameText(name, "PrintableHeight")) *static_cast<Single*>(value) = setup->GetPrintableHeight();
  else if (SameText(name, "PrintableWidth")) *static_cast<Single*>(value) = setup->GetPrintableWidth();
  else if (SameText(name, "Units")) *static_cast<Byte*>(value) = static_cast<Byte>(setup->Units());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppPrinterSetupRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* setup = dynamic_cast<TppPrinterSetup*>(object);
  if (!setup || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Units")) {
    const Byte unit = *static_cast<const Byte*>(value);
    // Checked before the cast, so a script's out-of-range number never becomes a unit.
    if (unit > utMMThousandths) return false;
    setup->SetUnits(static_cast<TppUnitType>(unit));
    return true;
  }
  // Read-only names are refused here and not passed on to the base class.
  for (const char* readOnly : {"Active", "BinNames", "PaperNames", "PrinterNames", "PrinterDescription", "PrinterInfo",
                               "PageDef", "PrintableHeight", "PrintableWidth"})
    if (SameText(name, readOnly)) return false;
  return inherited::SetPropValue(object, name, value);
}

void RegisterPrinterSetupRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppPrinterSetupRTTI>());
}
