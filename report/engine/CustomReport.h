// TppCustomReport, as far as bands and components need it: the report's bands (kept in rank
// order), its cache managers, data pipeline, units, printer setup and page, and columns. The
// report proper (production, engine, groups, designer, templates) completes this class.
#pragma once

#include <memory>
#include <vector>

#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ReportTypes.h"

class TppBand;
class TppCacheManager;

class TppCustomReport : public TppCommunicator {
  KOVAR_CLASS(TppCustomReport, TppCommunicator)

  explicit TppCustomReport(TComponent* aOwner);
  ~TppCustomReport() override;

  // ---- bands ----
  int BandCount() const { return static_cast<int>(bands_.size()); }
  TppBand* GetBand(int index) const { return bands_.at(static_cast<std::size_t>(index)); }
  int IndexOfBand(TppBand* aBand) const;
  // Inserted after every band of the same or a lower rank; a band already listed stays.
  void AddBand(TppBand* aBand);
  void RemoveBand(TppBand* aBand);

  // ---- cache managers (not owned here: each is a component of the report) ----
  void AddCacheManager(TppCacheManager* aManager);
  void RemoveCacheManager(TppCacheManager* aManager);
  int CacheManagerCount() const { return static_cast<int>(cacheManagers_.size()); }
  TppCacheManager* GetCacheManager(int index) const { return cacheManagers_.at(static_cast<std::size_t>(index)); }
  // The parent report first, then every own manager from page 0.
  void DiscardCachedPages();

  // ---- settings that bands and components read ----
  // A TppDataPipeline; linked both ways, forgotten when freed.
  TppCommunicator* DataPipeline() const { return dataPipeline_; }
  void SetDataPipeline(TppCommunicator* aPipeline);
  TppUnitType Units() const { return units_; }
  // Passes the units on to every band.
  void SetUnits(TppUnitType value);
  TppPrinterSetup* PrinterSetup() const { return printerSetup_.get(); }
  TppPageDef* PageDef() const { return printerSetup_->PageDef(); }
  // The printer whose resolution printer-pixel units take.
  IppDeviceResolution* GetPrinter() const { return printerSetup_->GetPrinter(); }
  Integer Columns() const { return columns_; }
  void SetColumns(Integer value) { columns_ = value < 1 ? 1 : value; }
  Integer mmColumnWidth() const { return mmColumnWidth_; }
  void SetmmColumnWidth(Integer value) { mmColumnWidth_ = value; }
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  // ---- production state (set by the engine) ----
  // The report that starts productions; a child report answers its parent's.
  virtual TppCustomReport* MainReport() { return this; }
  virtual TppCustomReport* ParentReport() const { return nullptr; }
  bool Printing() const { return printing_; }
  void SetPrinting(bool value) { printing_ = value; }
  bool GeneratingPage() const { return generatingPage_; }
  void SetGeneratingPage(bool value) { generatingPage_ = value; }
  // True while the page in work is generated for the first time.
  bool IsFirstUncachedPage() const { return firstUncachedPage_; }
  void SetFirstUncachedPage(bool value) { firstUncachedPage_ = value; }
  // The generated pages no longer match the layout: the cached states go.
  virtual void Reset();
  Integer ResetCount() const { return resetCount_; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // Streams its bands as children.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void BeforeDestruction() override;

 private:
  std::vector<TppBand*> bands_;
  std::vector<TppCacheManager*> cacheManagers_;
  TppCommunicator* dataPipeline_ = nullptr;
  TppUnitType units_ = utInches;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  Integer columns_ = 1;
  Integer mmColumnWidth_ = 0;
  Integer languageIndex_ = 0;
  bool modified_ = false;
  bool printing_ = false;
  bool generatingPage_ = false;
  bool firstUncachedPage_ = true;
  Integer resetCount_ = 0;
};
