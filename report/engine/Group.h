// TppGroup, as far as the report uses it: its place in the report's group list (outermost
// first), its header and footer bands and the settings those bands read. Breaking,
// keeping together and page numbering are built on top of it.
#pragma once

#include "report/foundation/Communicator.h"
#include "report/foundation/ReportTypes.h"

class TppBand;
class TppCustomReport;

class TppGroup : public TppCommunicator {
  KOVAR_CLASS(TppGroup, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppGroup(TComponent* aOwner);

  TppCustomReport* Report() const { return report_; }
  // Leaves the old report's group list and joins the end of the new one's.
  void SetReport(TppCustomReport* aReport);
  // Its index in the report's group list; -1 without report.
  Integer GroupNo() const;

  TppBand* HeaderBand() const { return headerBand_; }
  TppBand* FooterBand() const { return footerBand_; }
  // Called by the group bands; a band attached to another group first leaves that one.
  void SetHeaderBand(TppBand* aBand);
  void SetFooterBand(TppBand* aBand);
  void BandDestroyed(TppBand* aBand);

  const String& BreakName() const { return breakName_; }
  void SetBreakName(const String& value);
  TppBreakType BreakType() const { return breakType_; }
  void SetBreakType(TppBreakType value);
  bool NewPage() const { return newPage_; }
  void SetNewPage(bool value);
  bool NewColumn() const { return newColumn_; }
  void SetNewColumn(bool value);
  bool ReprintOnSubsequentPage() const { return reprintOnSubsequentPage_; }
  void SetReprintOnSubsequentPage(bool value);
  bool ReprintOnSubsequentColumn() const { return reprintOnSubsequentColumn_; }
  void SetReprintOnSubsequentColumn(bool value);
  TppUnitType Units() const { return units_; }
  void SetUnits(TppUnitType value) { units_ = value; }
  void ConvertFromVersion(Integer aVersion) { (void)aVersion; }

  void ChangeOwner(TComponent* aNewOwner) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  // The header band, then the footer band.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  static void Publish(TPublisher<TppGroup>& p);

 protected:
  // Frees its two bands and leaves its report.
  void BeforeDestruction() override;

 private:
  void Changed();

  TppCustomReport* report_ = nullptr;
  TppBand* headerBand_ = nullptr;
  TppBand* footerBand_ = nullptr;
  String breakName_;
  TppBreakType breakType_ = btDataField;
  bool newPage_ = false;
  bool newColumn_ = false;
  bool reprintOnSubsequentPage_ = false;
  bool reprintOnSubsequentColumn_ = false;
  TppUnitType units_ = utInches;
};
