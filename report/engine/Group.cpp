#include "report/engine/Group.h"

#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"

TppGroup::TppGroup(TComponent* aOwner) : TppCommunicator(aOwner) {}

void TppGroup::BeforeDestruction() {
  Destroying();
  // The group's bands live and die with it.
  while (headerBand_ || footerBand_) {
    TppBand* band = headerBand_ ? headerBand_ : footerBand_;
    if (band == headerBand_) headerBand_ = nullptr;
    else footerBand_ = nullptr;
    delete band;
  }
  SetReport(nullptr);
  inherited::BeforeDestruction();
}

void TppGroup::SetReport(TppCustomReport* aReport) {
  if (report_ == aReport) return;
  if (report_) {
    TppCustomReport* old = report_;
    report_ = nullptr;
    old->RemoveGroup(this);
  }
  report_ = aReport;
  if (!report_) return;
  report_->AddGroup(this);
  units_ = report_->Units();
  if (headerBand_) headerBand_->SetReport(report_);
  if (footerBand_) footerBand_->SetReport(report_);
}

Integer TppGroup::GroupNo() const { return report_ ? report_->IndexOfGroup(const_cast<TppGroup*>(this)) : -1; }

void TppGroup::SetHeaderBand(TppBand* aBand) {
  if (headerBand_ == aBand) return;
  headerBand_ = aBand;
  if (report_) report_->SortBands();
}

void TppGroup::SetFooterBand(TppBand* aBand) {
  if (footerBand_ == aBand) return;
  footerBand_ = aBand;
  if (report_) report_->SortBands();
}

void TppGroup::BandDestroyed(TppBand* aBand) {
  if (headerBand_ == aBand) headerBand_ = nullptr;
  if (footerBand_ == aBand) footerBand_ = nullptr;
}

void TppGroup::Changed() {
  if (report_) report_->Reset();
}

void TppGroup::SetBreakName(const String& value) {
  if (breakName_ == value) return;
  breakName_ = value;
  Changed();
}

void TppGroup::SetBreakType(TppBreakType value) {
  if (breakType_ == value) return;
  breakType_ = value;
  Changed();
}

void TppGroup::SetNewPage(bool value) {
  newPage_ = value;
  Changed();
}

void TppGroup::SetNewColumn(bool value) {
  newColumn_ = value;
  Changed();
}

void TppGroup::SetReprintOnSubsequentPage(bool value) {
  reprintOnSubsequentPage_ = value;
  Changed();
}

void TppGroup::SetReprintOnSubsequentColumn(bool value) {
  reprintOnSubsequentColumn_ = value;
  Changed();
}

void TppGroup::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  inherited::ChangeOwner(aNewOwner);
  if (headerBand_) headerBand_->ChangeOwner(aNewOwner);
  if (footerBand_) footerBand_->ChangeOwner(aNewOwner);
}

TComponent* TppGroup::GetParentComponent() const { return report_; }

void TppGroup::SetParentComponent(TComponent* Value) {
  if (auto* report = dynamic_cast<TppCustomReport*>(Value)) SetReport(report);
}

void TppGroup::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  if (headerBand_) Proc(headerBand_);
  if (footerBand_) Proc(footerBand_);
}

void TppGroup::Publish(TPublisher<TppGroup>& p) {
  p.Property("BreakName", &TppGroup::BreakName, &TppGroup::SetBreakName);
  p.Property("BreakType", &TppGroup::BreakType, &TppGroup::SetBreakType).Default(btDataField);
  p.Property("NewColumn", &TppGroup::NewColumn, &TppGroup::SetNewColumn).Default(false);
  p.Property("NewPage", &TppGroup::NewPage, &TppGroup::SetNewPage).Default(false);
  p.Property("ReprintOnSubsequentColumn", &TppGroup::ReprintOnSubsequentColumn,
             &TppGroup::SetReprintOnSubsequentColumn)
      .Default(false);
  p.Property("ReprintOnSubsequentPage", &TppGroup::ReprintOnSubsequentPage, &TppGroup::SetReprintOnSubsequentPage)
      .Default(false);
}
