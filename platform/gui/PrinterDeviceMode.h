// The device mode: one printer's settings for a document (paper, orientation, copies,
// duplex, bin), our own record in place of a driver's, with the fields and flags callers
// read and write. Also the user-defined paper forms, which here live in the process only.
#pragma once

#include "platform/gui/PrinterPapers.h"
#include "platform/gui/PrinterQueues.h"
#include "platform/gui/RasterOps.h"

constexpr DWORD DM_ORIENTATION = 0x00000001, DM_PAPERSIZE = 0x00000002,
                DM_PAPERLENGTH = 0x00000004, DM_PAPERWIDTH = 0x00000008, DM_SCALE = 0x00000010,
                DM_COPIES = 0x00000100, DM_DEFAULTSOURCE = 0x00000200,
                DM_PRINTQUALITY = 0x00000400, DM_COLOR = 0x00000800, DM_DUPLEX = 0x00001000,
                DM_YRESOLUTION = 0x00002000, DM_COLLATE = 0x00008000, DM_FORMNAME = 0x00010000;
constexpr SmallInt DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
constexpr SmallInt DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3;
constexpr SmallInt DMCOLLATE_FALSE = 0, DMCOLLATE_TRUE = 1;
constexpr SmallInt DMRES_DRAFT = -1, DMRES_LOW = -2, DMRES_MEDIUM = -3, DMRES_HIGH = -4;

// DocumentProperties modes.
constexpr DWORD DM_OUT_BUFFER = 2, DM_IN_PROMPT = 4, DM_IN_BUFFER = 8;

struct TDeviceMode {
  String dmDeviceName;  // the printer the settings belong to
  DWORD dmFields = 0;
  SmallInt dmOrientation = DMORIENT_PORTRAIT;
  SmallInt dmPaperSize = 0;    // DMPAPER_*; 256 for the size in dmPaperWidth x dmPaperLength
  SmallInt dmPaperLength = 0;  // tenths of a millimetre
  SmallInt dmPaperWidth = 0;
  SmallInt dmCopies = 1;
  SmallInt dmDefaultSource = 0;  // DMBIN_*
  SmallInt dmPrintQuality = 0;   // dots per inch, or DMRES_*
  SmallInt dmYResolution = 0;
  SmallInt dmDuplex = DMDUP_SIMPLEX;
  SmallInt dmCollate = DMCOLLATE_FALSE;
  String dmFormName;
  friend bool operator==(const TDeviceMode&, const TDeviceMode&) = default;
};

// The printer's defaults (its default paper, bin and resolution, one copy), from its kept
// record (PrinterQueues.h). Raises EPrinter when the printer is not installed.
TDeviceMode DefaultDeviceMode(const String& printerName);
TDeviceMode DefaultDeviceMode(const TPrinterQueueInfo& printer);

// What a device mode asks of the printer, checked against it: a paper, a bin or a size it
// does not offer raises EPrinter naming the printer.
struct TResolvedPage {
  Integer Width = 0;   // tenths of a millimetre, portrait
  Integer Height = 0;
  bool Landscape = false;
  String Media;   // media keyword, or the custom size as "custom_WxHmm"
  String Source;  // media-source keyword; empty for the printer's default
  TPoint Resolution;
  Integer MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;  // tenths of a mm
};
TResolvedPage ResolveDeviceMode(const TPrinterQueueInfo& printer, const TDeviceMode& mode);
// The page of a device mode with no printer to check against (output to a file or port).
TResolvedPage ResolveDeviceModeWithoutPrinter(const TDeviceMode& mode);

// User-defined paper forms: name and size in tenths of a millimetre. A device mode whose
// dmFormName names one prints on that size. Kept per process, not system-wide.
struct TPaperForm {
  String Name;
  Integer Width = 0;
  Integer Height = 0;
};
// Adds the form, or changes its size when a form of that name exists. Raises EPrinter for
// an empty name or a size that is not positive.
void SetPaperForm(const TPaperForm& form);
bool GetPaperForm(const String& name, TPaperForm& form);
bool DeletePaperForm(const String& name);
