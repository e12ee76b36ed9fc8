/*
 * Turns a device mode, where a set bit in dmFields says which values count, into one concrete
 * page: paper, margins, bin, resolution and orientation. ResolveDeviceMode runs the three Resolve
 * steps against a queue's record, and what the queue does not offer is raised as EPrinter instead
 * of being replaced. The variant without a printer builds a made-up queue record and goes through
 * the same steps. DefaultDeviceMode works the other way, from a queue to a mode. Named paper forms
 * live in one table for the process and are consulted while the paper is resolved.
 */
#include "platform/gui/PrinterDeviceMode.h"

#include <map>
#include <mutex>

#include "platform/gui/PrinterPapers.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Guards the form table, which threads share. It must not be held when FindForm is called, as that
// takes it too.
std::mutex formsLock;
std::map<String, TPaperForm>& Forms() {
  static std::map<String, TPaperForm> forms;  // keyed by upper-cased name
  return forms;
}

// Does not return, so callers may use a pointer right after the check that leads here.
[[noreturn]] void Refuse(const String& printer, const String& what) {
  throw EPrinter("Printer \"" + printer + "\" " + what);
}

bool FindForm(const String& name, TPaperForm& form) {
  std::lock_guard lock(formsLock);
  auto it = Forms().find(UpperCase(name));
  if (it == Forms().end()) return false;
  // Copied out under the lock, so the result holds even if the form is deleted later.
  form = it->second;
  return true;
}

// The custom size a device mode gives: width and length fields, else a form of its name.
bool CustomSize(const TDeviceMode& mode, Integer& width, Integer& height) {
  if ((mode.dmFields & DM_PAPERWIDTH) && (mode.dmFields & DM_PAPERLENGTH) && mode.dmPaperWidth > 0 &&
      mode.dmPaperLength > 0) {
    width = mode.dmPaperWidth;
    height = mode.dmPaperLength;
    return true;
  }
  TPaperForm form;
  // The form name counts here even without its DM_FORMNAME bit.
  if (!mode.dmFormName.empty() && FindForm(mode.dmFormName, form)) {
    width = form.Width;
    height = form.Height;
    return true;
  }
  return false;
}

// Leaves the margins as they are, since a custom size brings none of its own.
void SetCustom(TResolvedPage& page, Integer width, Integer height) {
  page.Width = width;
  page.Height = height;
  page.Media = CustomMediaName(width, height);
}

void SetPaper(TResolvedPage& page, const TPrinterPaper& paper) {
  page.Width = paper.Width;
  page.Height = paper.Height;
  page.Media = paper.Media;
  page.MarginLeft = paper.MarginLeft;
  page.MarginTop = paper.MarginTop;
  page.MarginRight = paper.MarginRight;
  page.MarginBottom = paper.MarginBottom;
}

// The first that applies wins: a user-defined size, a paper code, a form name, then the queue's
// default. A mode with both a paper code and a width and length goes by the code, unless the code
// is DMPAPER_USER; a code of 0 counts as not given.
void ResolvePaper(const TPrinterQueueInfo& printer, const TDeviceMode& mode, TResolvedPage& page) {
  Integer width = 0, height = 0;
  const bool paperSize = (mode.dmFields & DM_PAPERSIZE) && mode.dmPaperSize != 0;
  if ((paperSize && mode.dmPaperSize == static_cast<SmallInt>(DMPAPER_USER)) ||
      (!paperSize && (mode.dmFields & DM_PAPERWIDTH) && (mode.dmFields & DM_PAPERLENGTH))) {
    if (!CustomSize(mode, width, height)) Refuse(printer.Name, "was given a user-defined paper without a size.");
    if (!printer.CustomSizes) Refuse(printer.Name, "does not take user-defined paper sizes.");
    // A maximum of 0 sets no upper limit on that side.
    const bool tooSmall = width < printer.CustomMin.cx || height < printer.CustomMin.cy;
    const bool tooLarge = (printer.CustomMax.cx > 0 && width > printer.CustomMax.cx) ||
                          (printer.CustomMax.cy > 0 && height > printer.CustomMax.cy);
    if (tooSmall || tooLarge)
      Refuse(printer.Name, "does not take a paper of " + IntToStr(width / 10) + " x " + IntToStr(height / 10) + " mm.");
    SetCustom(page, width, height);
    return;
  }
  if (paperSize) {
    // The field is signed, the code is not: 40000 is stored as -25536 and cast back to 40000.
    const TPrinterPaper* paper = printer.PaperOfCode(static_cast<Word>(mode.dmPaperSize));
    if (!paper) Refuse(printer.Name, "does not offer paper " + IntToStr(static_cast<Word>(mode.dmPaperSize)) + ".");
    SetPaper(page, *paper);
    return;
  }
  if ((mode.dmFields & DM_FORMNAME) && !mode.dmFormName.empty()) {
    TPaperForm form;
    // Registered forms come before the queue's own papers, so a form with a paper's name hides it.
    if (FindForm(mode.dmFormName, form)) {
      if (!printer.CustomSizes) Refuse(printer.Name, "does not take user-defined paper sizes.");
      SetCustom(page, form.Width, form.Height);
      return;
    }
    const TPrinterPaper* paper = printer.PaperOfName(mode.dmFormName);
    if (!paper || paper->Code == DMPAPER_USER) Refuse(printer.Name, "does not offer paper \"" + mode.dmFormName + "\".");
    SetPaper(page, *paper);
    return;
  }
  // A queue that names no default gets its first paper that is not user-defined. A default that
  // matches no listed paper falls through to A4 below.
  for (const TPrinterPaper& paper : printer.Papers)
    if (paper.Media == printer.DefaultMedia || (printer.DefaultMedia.empty() && paper.Code != DMPAPER_USER)) {
      SetPaper(page, paper);
      return;
    }
  // A printer that names no paper at all: A4, the size of the writer's own default.
  SetPaper(page, TPrinterPaper{"A4", DMPAPER_A4, 2100, 2970, "iso_a4_210x297mm"});
}

void ResolveSource(const TPrinterQueueInfo& printer, const TDeviceMode& mode, TResolvedPage& page) {
  if (!(mode.dmFields & DM_DEFAULTSOURCE) || mode.dmDefaultSource == 0) return;
  const Word code = static_cast<Word>(mode.dmDefaultSource);
  // The queue's own bins are asked first, so a queue with a bin coded DMBIN_AUTO uses that one.
  if (const TPrinterBin* bin = printer.BinOfCode(code)) {
    page.Source = bin->Source;
    return;
  }
  // Automatic selection is what every printer does without a bin of its own for it.
  if (code == DMBIN_AUTO) return;
  Refuse(printer.Name, "does not offer paper bin " + IntToStr(code) + ".");
}

void ResolveResolution(const TPrinterQueueInfo& printer, const TDeviceMode& mode, TResolvedPage& page) {
  page.Resolution = printer.DefaultResolution;
  if (!(mode.dmFields & DM_PRINTQUALITY) || mode.dmPrintQuality == 0) return;
  // Above zero is dots per inch and must match a listed pair: 600 without a vertical value means
  // 600 x 600. Below zero is a quality level, handled further down.
  if (mode.dmPrintQuality > 0) {
    const Integer y = (mode.dmFields & DM_YRESOLUTION) && mode.dmYResolution > 0 ? mode.dmYResolution : mode.dmPrintQuality;
    for (const TPoint& r : printer.Resolutions)
      if (r.X == mode.dmPrintQuality && r.Y == y) {
        page.Resolution = r;
        return;
      }
    Refuse(printer.Name, "does not print at " + IntToStr(mode.dmPrintQuality) + " dots per inch.");
  }
  // Draft and low take the coarsest resolution, high the finest, medium the default.
  TPoint coarsest = printer.Resolutions.front(), finest = coarsest;
  // Compares the horizontal value alone, and on a tie the earlier entry stays. From 300, 600 and
  // 1200, draft takes 300 and high takes 1200.
  for (const TPoint& r : printer.Resolutions) {
    if (r.X < coarsest.X) coarsest = r;
    if (r.X > finest.X) finest = r;
  }
  if (mode.dmPrintQuality == DMRES_DRAFT || mode.dmPrintQuality == DMRES_LOW) page.Resolution = coarsest;
  if (mode.dmPrintQuality == DMRES_HIGH) page.Resolution = finest;
}

}  // namespace

TDeviceMode DefaultDeviceMode(const TPrinterQueueInfo& printer) {
  TDeviceMode mode;
  mode.dmDeviceName = printer.Name;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                  DM_YRESOLUTION | DM_DUPLEX | DM_COLLATE;
  TResolvedPage page;
  // Found by the same rules as when printing, so the mode and the printed page agree on the
  // default paper.
  ResolvePaper(printer, TDeviceMode{}, page);
  for (const TPrinterPaper& paper : printer.Papers)
    if (paper.Media == page.Media) {
      mode.dmPaperSize = static_cast<SmallInt>(paper.Code);
      mode.dmFormName = paper.Name;
      mode.dmFields |= DM_FORMNAME;
    }
  if (mode.dmPaperSize == 0) mode.dmPaperSize = DMPAPER_A4;
  // For the caller to read: without the DM_PAPERWIDTH and DM_PAPERLENGTH bits ResolvePaper goes by
  // the paper code.
  mode.dmPaperWidth = static_cast<SmallInt>(page.Width);
  mode.dmPaperLength = static_cast<SmallInt>(page.Height);
  // Stands when no bin carries the default source; ResolveSource takes it even from a queue
  // without such a bin.
  mode.dmDefaultSource = static_cast<SmallInt>(DMBIN_AUTO);
  for (const TPrinterBin& bin : printer.Bins)
    if (bin.Source == printer.DefaultSource) mode.dmDefaultSource = static_cast<SmallInt>(bin.Code);
  mode.dmPrintQuality = static_cast<SmallInt>(printer.DefaultResolution.X);
  mode.dmYResolution = static_cast<SmallInt>(printer.DefaultResolution.Y);
  return mode;
}

TDeviceMode DefaultDeviceMode(const String& printerName) {
  return DefaultDeviceMode(*RequireKeptPrinterQueueInfo(printerName));
}

// Fills a page of its own, so a refusal in one step raises and no half-resolved page gets out.
TResolvedPage ResolveDeviceMode(const TPrinterQueueInfo& printer, const TDeviceMode& mode) {
  TResolvedPage page;
  ResolvePaper(printer, mode, page);
  ResolveSource(printer, mode, page);
  ResolveResolution(printer, mode, page);
  // Width and Height stay upright; the turn is just this flag, and the canvas swaps the sides.
  page.Landscape = (mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE;
  return page;
}

TResolvedPage ResolveDeviceModeWithoutPrinter(const TDeviceMode& mode) {
  // Any paper the table knows, and any size: a file takes what it is given.
  TPrinterQueueInfo anything;
  anything.Name = mode.dmDeviceName;
  anything.CustomSizes = true;
  anything.DefaultResolution = {600, 600};
  anything.Resolutions = {{300, 300}, {600, 600}, {1200, 1200}};
  // A paper without a media name in the table gets one made from its size.
  for (Word code = 1; code < DMPAPER_USER; ++code)
    if (const TPaperKind* kind = PaperKindOfCode(code))
      anything.Papers.push_back(TPrinterPaper{kind->Name, kind->Code, kind->Width, kind->Height,
                                              *kind->Media ? kind->Media : CustomMediaName(kind->Width, kind->Height)});
  anything.DefaultMedia = "iso_a4_210x297mm";
  TDeviceMode withoutBin = mode;
  // Taken out so that ResolveDeviceMode cannot refuse a bin or a resolution, as a file has no list
  // to match them with.
  withoutBin.dmFields &= ~(DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION);
  TResolvedPage page = ResolveDeviceMode(anything, withoutBin);
  // A positive value is taken as given, say 720 x 720; a quality level such as draft stays at 600
  // x 600.
  if ((mode.dmFields & DM_PRINTQUALITY) && mode.dmPrintQuality > 0)
    page.Resolution = {mode.dmPrintQuality, mode.dmYResolution > 0 ? mode.dmYResolution : mode.dmPrintQuality};
  return page;
}

void SetPaperForm(const TPaperForm& form) {
  if (Trim(form.Name).empty()) throw EPrinter("A paper form needs a name.");
  if (form.Width <= 0 || form.Height <= 0)
    throw EPrinter("The paper form \"" + form.Name + "\" needs a width and a height above zero.");
  std::lock_guard lock(formsLock);
  // The key ignores case, so "Label" and "LABEL" are one form and the later replaces the earlier.
  // Trim serves the check alone: spaces around a name stay part of the key.
  Forms()[UpperCase(form.Name)] = form;
}

bool GetPaperForm(const String& name, TPaperForm& form) { return FindForm(name, form); }

// Answers false when there was no such form. Pages already resolved hold their own copy of the
// size.
bool DeletePaperForm(const String& name) {
  std::lock_guard lock(formsLock);
  return Forms().erase(UpperCase(name)) > 0;
}
