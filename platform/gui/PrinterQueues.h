// The installed printers as CUPS reports them: one record per queue with its driver, port,
// papers, bins, resolutions and copy, collation and duplex support. The plain calls read
// afresh, so a queue added, removed or stopped meanwhile is seen at once; the Kept calls,
// for measuring and laying out, ask the server once per printer and keep its answer until
// a fresh read of that printer brings another (or finds it gone), the server changes, or
// ForgetPrinterQueues.
//
// The printer list, papers, bins and capabilities come from CUPS
// (platform/gui/PrinterCapabilities.h); a device mode record stands in for the driver's
// (platform/gui/PrinterDeviceMode.h); the printer canvas draws into PDF and sends the job through
// CUPS, every step checked (platform/gui/PrinterCanvas.h, platform/gui/PrintSpool.h); TPrinter is
// in platform/gui/Printer.h. A font's Size is in points on the printer canvas as on any other: the
// canvas gives its font the printer's resolution, keeping the size, when it is made, when its mode
// changes and before it draws. Measuring and laying out ask the print server once per printer:
// KeptPrinterQueueInfo keeps each printer's record until a fresh read of it (the print dialogs, a
// document's start) brings another or finds it gone, the server changes, or ForgetPrinterQueues
// (the report writer's printer list read again). Tests start a private CUPS daemon with two PDF
// queues through scripts/cups-test-daemon (platform/gui/tests/PrintTestSupport.h) and read what was
// printed back with poppler.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Geometry.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Types.h"

// Printing failures: a printer that vanished, a paper or bin it lacks, a job it refused.
KOVAR_DECLARE_EXCEPTION(EPrinter, Exception);

struct TPrinterPaper {
  String Name;           // "A4", "Letter"; "Custom" for the user-defined size
  Word Code = 0;         // DMPAPER_*; 256 for the user-defined size
  Integer Width = 0;     // tenths of a millimetre, portrait
  Integer Height = 0;
  String Media;          // the CUPS media keyword; empty for the user-defined size
  // The printer's unprintable margins on this paper, tenths of a millimetre.
  Integer MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
};

struct TPrinterBin {
  String Name;    // "Tray 1"
  Word Code = 0;  // DMBIN_*
  String Source;  // the CUPS media-source keyword ("tray-1")
};

struct TPrinterQueueInfo {
  String Name;         // the queue name, which is also the device name
  String Driver;       // make and model
  String Port;         // the device URI
  String Description;  // the queue's own description
  String Location;
  bool IsDefault = false;
  bool AcceptingJobs = true;
  bool Stopped = false;
  std::vector<TPrinterPaper> Papers;  // the printer's papers, then "Custom" when it takes any size
  std::vector<TPrinterBin> Bins;
  std::vector<TPoint> Resolutions;  // dots per inch, x and y
  TPoint DefaultResolution{600, 600};
  Integer MaxCopies = 1;
  bool Collate = false;
  bool Duplex = false;
  bool Color = false;
  bool CustomSizes = false;
  // Limits of the user-defined size, tenths of a millimetre (zero when not known).
  TSize CustomMin, CustomMax;
  String DefaultMedia;
  String DefaultSource;

  const TPrinterPaper* PaperOfCode(Word code) const;
  const TPrinterPaper* PaperOfName(const String& name) const;
  const TPrinterBin* BinOfCode(Word code) const;
};

// The queue names in the order CUPS lists them; empty when no server answers.
std::vector<String> EnumPrinterNames();
// The system's default queue, or empty.
String DefaultPrinterName();
// The queue's record, or null when no such queue exists (letter case ignored).
std::unique_ptr<TPrinterQueueInfo> GetPrinterQueueInfo(const String& name);
// As GetPrinterQueueInfo, but raises EPrinter naming the printer when it is gone.
std::unique_ptr<TPrinterQueueInfo> RequirePrinterQueueInfo(const String& name);
// The queue's record as last read (read now when it is not kept); null when no such queue
// exists, which is not kept.
std::shared_ptr<const TPrinterQueueInfo> KeptPrinterQueueInfo(const String& name);
// As KeptPrinterQueueInfo, but raises EPrinter naming the printer when it is gone.
std::shared_ptr<const TPrinterQueueInfo> RequireKeptPrinterQueueInfo(const String& name);
// Drops every kept record: the next Kept call asks the server.
void ForgetPrinterQueues();
// How many times this process has asked the print server for its queues or a queue's details.
long PrintServerRequests();
