// The report writer's catalogue of printers: one process-wide list of the installed printers
// headed by "Default" (whatever the system names its default) and "Screen" (a pseudo printer
// with a fixed set of papers, used when no printer can serve), and for each printer what it
// offers, read on first demand: papers with codes and sizes, bins, multiple copies.
//
// Names reach this layer from the printing system as UTF-8 and are kept here as the report
// writer's single-byte texts; each info remembers the queue name for the platform's calls.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/StringList.h"
#include "platform/runtime/SyncObjects.h"

// Holds a printer-layer lock for a scope.
class TppLock {
 public:
  explicit TppLock(TCriticalSection& lock) : lock_(lock) { lock_.Enter(); }
  ~TppLock() { lock_.Leave(); }
  TppLock(const TppLock&) = delete;
  TppLock& operator=(const TppLock&) = delete;

 private:
  TCriticalSection& lock_;
};

// What a driver says about one printer. The lists hold decimal texts and, after
// normalisation, run parallel: entry i of the four paper lists describes one paper (tenths
// of a millimetre), entry i of the two bin lists one bin.
class TppPrinterCapabilities : public TObject {
  KOVAR_CLASS(TppPrinterCapabilities, TObject)

  explicit TppPrinterCapabilities(const String& aPrinterName) : PrinterName(aPrinterName) {}

  // The lists made parallel; one paper is named "Custom" and comes last; papers without a
  // size go, except "Custom".
  void NormalizePapers();
  // Parallel bin lists, with "Default" (code 7) first unless a bin bears that name.
  void NormalizeBins();

  String PrinterName;
  TStringList PaperNames, Papers, PaperWidths, PaperHeights;
  TStringList BinNames, Bins;
  bool MultipleCopies = false;
};

class TppPrinterInfo : public TObject {
  KOVAR_CLASS(TppPrinterInfo, TObject)

  // Names in the report writer's texts; queueName is the printer system's own (UTF-8) name
  // of the device, empty for an entry that is no installed printer.
  TppPrinterInfo(const String& aName, const String& aDriver, const String& aDevice, const String& aPort,
                 const String& aQueueName = String());
  ~TppPrinterInfo() override;

  // Read from the driver on the first call and kept; never null.
  virtual TppPrinterCapabilities* GetCapabilities();
  // "device on port" when both are known; else empty.
  String GetDescription();

  const String& Name() const { return name_; }
  const String& DriverName() const { return driver_; }
  const String& DeviceName() const { return device_; }
  const String& PortName() const { return port_; }
  const String& QueueName() const { return queueName_; }
  // Cleared by a printer that could make no device context for it.
  bool Valid() const { return valid_.load(); }
  void SetValid(bool value) { valid_.store(value); }

 protected:
  std::unique_ptr<TppPrinterCapabilities> capabilities_;
  TCriticalSection lock_;

 private:
  void ReadCapabilityList(TppPrinterCapabilities& caps, Word index, TStrings& list, int part);

  String name_, driver_, device_, port_, queueName_;
  std::atomic<bool> valid_{true};
};

// "Screen": papers and bins of its own, no driver asked.
class TppScreenPrinterInfo : public TppPrinterInfo {
  KOVAR_CLASS(TppScreenPrinterInfo, TppPrinterInfo)

  TppScreenPrinterInfo();
  TppPrinterCapabilities* GetCapabilities() override;

 private:
  std::once_flag built_;
};

class TppPrinterList {
 public:
  TppPrinterList();
  ~TppPrinterList();
  TppPrinterList(const TppPrinterList&) = delete;
  TppPrinterList& operator=(const TppPrinterList&) = delete;

  // Names with their infos: "Default", "Screen", then the printers as the system lists them.
  // Read under Lock().
  TStringList& Printers() { return printers_; }
  int Count();
  // The info of the name; an unknown name falls back to the default printer (null only when
  // even that is gone). "Default" answers the system default printer's info.
  TppPrinterInfo* GetPrinterInfo(const String& aName);
  // Asks the system again; "Screen" when it names no default.
  String GetDefaultPrinterName();
  String DefaultPrinterName();
  // The first entry whose device name equals the text (letter case counts); empty when none.
  String PrinterNameFromDevice(const String& aDevice);
  // Reads the installed printers again. Infos handed out before stay valid until the list
  // is freed, so that setups and printers holding one never see it vanish.
  void Refresh();
  TCriticalSection& Lock() { return lock_; }

 private:
  TppPrinterInfo* Find(const String& aName) const;

  TStringList printers_;
  std::vector<std::unique_ptr<TppPrinterInfo>> infos_;
  std::vector<std::unique_ptr<TppPrinterInfo>> retired_;
  String defaultPrinterName_;
  TCriticalSection lock_;
};

// The process-wide printer list and the info "No Printer Installed"; never null.
TppPrinterList* ppGetPrinterList();
TppPrinterInfo* ppGetNoPrinterInfo();
// Called by the printer list's Refresh: the shared printer is made again on next use.
void ppSetPrinterListRefreshHook(void (*hook)());
