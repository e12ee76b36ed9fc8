// TppMasterFieldLink: pairs a field of the master pipeline with a field of the detail
// pipeline that owns the link; with at least one link and a master, a pipeline is a detail.
// The detail's records must be ordered on its link fields in DetailSortOrder.
#pragma once

#include "report/foundation/Relative.h"
#include "report/foundation/ReportTypes.h"

// ctANSI: the collation of the format settings' locale; ctASCII: byte order.
KOVAR_ENUM_TYPE(TppCollationType, ctANSI, ctASCII)

class TppMasterFieldLink : public TppRelative {
  KOVAR_CLASS(TppMasterFieldLink, TppRelative)

  explicit TppMasterFieldLink(TComponent* AOwner);

  static void Publish(TPublisher<TppMasterFieldLink>& p);

  const String& MasterFieldName() const { return masterFieldName_; }
  void SetMasterFieldName(const String& value) { masterFieldName_ = value; }
  const String& DetailFieldName() const { return detailFieldName_; }
  void SetDetailFieldName(const String& value) { detailFieldName_ = value; }
  TppSortOrderType DetailSortOrder() const { return detailSortOrder_; }
  void SetDetailSortOrder(TppSortOrderType value) { detailSortOrder_ = value; }
  bool IsCaseSensitive() const { return isCaseSensitive_; }
  void SetIsCaseSensitive(bool value) { isCaseSensitive_ = value; }
  TppCollationType CollationType() const { return collationType_; }
  void SetCollationType(TppCollationType value) { collationType_ = value; }

 private:
  String masterFieldName_;
  String detailFieldName_;
  TppSortOrderType detailSortOrder_ = soAscending;
  bool isCaseSensitive_ = false;
  TppCollationType collationType_ = ctANSI;
};
