// TppPrinterSetup: the printer part of a report's layout (printer, paper, bin, orientation,
// margins, copies, collation, duplex, document name). Lengths live in a page definition in
// mm thousandths and are shown in a unit of choice. Beside the paper name the paper code is
// streamed, so that a layout moved to another printer finds the same paper there under that
// printer's name.
#pragma once

#include <memory>

#include "platform/components/Component.h"
#include "platform/gui/Printer.h"
#include "platform/runtime/SyncObjects.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/ScriptRtti.h"
#include "report/foundation/Units.h"

class TppPrinterCapabilities;
class TppPrinterInfo;

using TppGetPrinterEvent = TMethodRef<void(TObject* Sender, IppDeviceResolution*& aPrinter)>;
using TppValidatePageDefEvent = TMethodRef<void(TObject* Sender, TppPageDef* aPageDef, bool& aAccept)>;

class TppPrinterSetup : public TPersistent {
  KOVAR_CLASS(TppPrinterSetup, TPersistent)
  using OwnerType = TComponent;

  explicit TppPrinterSetup(TComponent* aOwner);
  ~TppPrinterSetup() override;

  // Copies everything but the events, the owner and the own active flag; no event fires.
  void Assign(TPersistent* Source) override;
  // Assign plus the paper code read from a stream and not yet resolved.
  void AssignSetup(TppPrinterSetup* aSource);
  // Only the printer, bin, collation, copies and duplex.
  void AssignPrinterSettings(TppPrinterSetup* aSource);
  // Only the page: paper size and name, margins and orientation; no event fires.
  void AssignPage(TppPrinterSetup* aSource);
  bool IsEqual(TppPrinterSetup* aOther);
  // Same resolved printer, orientation and stored paper name (texts compared exactly).
  bool SamePaper(TppPrinterSetup* aOther);
  void DefineProperties(TFiler* Filer) override;
  TPersistent* GetOwner() const override { return owner_; }
  TComponent* Owner() const { return owner_; }

  // False while the owner is loading or reading; events fire only while active.
  bool GetActive() const;
  void SetActive(bool value);
  // The printer for printer-pixel units: the handler's, else the shared printer.
  IppDeviceResolution* GetPrinter();

  // ---- papers and bins of the selected printer ----
  Word GetPaperCode();
  String PaperNameFromCode(Word aCode);
  // The paper's size in Units, turned for landscape; false (sizes untouched) when unknown.
  bool PaperSizeOfName(const String& aName, Single& aWidth, Single& aHeight);
  // The first paper within 1 mm of the size (in Units), "Custom" when none; without a
  // printer the stored name.
  String PaperNameFromSize(Single aWidth, Single aHeight);
  TStrings* GetBinNames();
  TStrings* GetPaperNames();
  TStrings* GetPrinterNames();
  // The name of the printer the setup prints on ("Default" resolved).
  String GetPrinterDescription();
  // The page definition's size from the values read while the owner was loading.
  void ConvertLoadedPaperSize();

  // ---- properties ----
  const String& BinName() const { return binName_; }
  void SetBinName(const String& value);
  bool Collation() const { return collation_; }
  void SetCollation(bool value);
  Integer Copies() const { return copies_; }
  void SetCopies(Integer value);
  const String& DocumentName() const { return documentName_; }
  void SetDocumentName(const String& value);
  TppDuplexType Duplex() const { return duplex_; }
  void SetDuplex(TppDuplexType value);
  bool DriverCopies() const { return driverCopies_; }
  void SetDriverCopies(bool value) { driverCopies_ = value; }
  const String& OutputFileName() const { return outputFileName_; }
  void SetOutputFileName(const String& value) { outputFileName_ = value; }
  TPrinterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TPrinterOrientation value);
  String GetPaperName();
  void SetPaperName(const String& value);
  const String& PrinterName() const { return printerName_; }
  void SetPrinterName(const String& value);
  TppPrinterInfo* PrinterInfo() const { return printerInfo_; }
  TppUnitType Units() const { return units_; }
  void SetUnits(TppUnitType value);
  TppPageDef* PageDef() const { return pageDef_.get(); }
  Word PendingPaperCode() const { return pendingPaperCode_; }

  Single GetMarginBottom();
  Single GetMarginLeft();
  Single GetMarginRight();
  Single GetMarginTop();
  Single GetPaperHeight();
  Single GetPaperWidth();
  Single GetPrintableHeight();
  Single GetPrintableWidth();
  void SetMarginBottom(Single value);
  void SetMarginLeft(Single value);
  void SetMarginRight(Single value);
  void SetMarginTop(Single value);
  void SetPaperHeight(Single value);
  void SetPaperWidth(Single value);

  TppGetPrinterEvent OnGetPrinter;
  TppValidatePageDefEvent OnValidatePageDef;
  TNotifyEvent OnPageDefChange;
  TNotifyEvent OnChange;

  static void Publish(TPublisher<TppPrinterSetup>& p);

 private:
  bool OwnerStreaming() const;
  bool ValidatePageDef(TppPageDef* aCandidate);
  void DoPageDefChange();
  void DoChange();
  Single FromMM(Integer value, Integer axis);
  Integer ToMM(Single value, Integer axis);
  // Tries one length in the candidate and applies it when accepted.
  bool SetLength(Single value, Integer axis, void (TppPageDef::*setter)(Integer));
  void SetPaperLength(Single value, Integer axis, void (TppPageDef::*setter)(Integer), Single& loaded);
  TppPrinterCapabilities* Capabilities() const;

  TComponent* owner_;
  bool active_ = true;
  String binName_ = "Default";
  bool collation_ = true;
  Integer copies_ = 1;
  String documentName_;
  TppDuplexType duplex_ = dpNone;
  String outputFileName_;
  std::unique_ptr<TppPageDef> pageDefCandidate_;
  TPrinterOrientation orientation_ = poPortrait;
  std::unique_ptr<TppPageDef> pageDef_;
  String paperName_ = "Custom";
  String printerName_ = "Default";
  TppPrinterInfo* printerInfo_ = nullptr;
  TppUnitType units_ = utInches;
  bool driverCopies_ = false;
  Word pendingPaperCode_ = 0;
  Single loadedPaperHeight_ = 0;
  Single loadedPaperWidth_ = 0;
  TCriticalSection lock_;
};

// Describes TppPrinterSetup to scripts: beyond its published properties the lists of bins,
// papers and printers, the printer and page definition, the printable size and the unit.
class TraTppPrinterSetupRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTppPrinterSetupRTTI, TraTPersistentRTTI)

  TraTppPrinterSetupRTTI() = default;

  TClass RefClass() const override { return TppPrinterSetup::StaticClass(); }
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Where printer-pixel units come from when no handler answers: the shared printer, once
// the printer layer registers it.
void ppSetSharedPrinterResolutionSource(IppDeviceResolution* (*source)());
