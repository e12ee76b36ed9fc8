/*
 * Publishes the link's fields by name, so that they can be stored with a layout and edited.
 */
#include "report/engine/MasterFieldLink.h"

TppMasterFieldLink::TppMasterFieldLink(TComponent* AOwner) : TppRelative(AOwner) {}

void TppMasterFieldLink::Publish(TPublisher<TppMasterFieldLink>& p) {
  p.Property("MasterFieldName", &TppMasterFieldLink::MasterFieldName, &TppMasterFieldLink::SetMasterFieldName);
  p.Property("DetailFieldName", &TppMasterFieldLink::DetailFieldName, &TppMasterFieldLink::SetDetailFieldName);
  // Without a default the sort order has no value that counts as unset, unlike the two properties
  // below, whose defaults equal their fields' initial values.
  p.Property("DetailSortOrder", &TppMasterFieldLink::DetailSortOrder, &TppMasterFieldLink::SetDetailSortOrder)
      .NoDefault();
  p.Property("IsCaseSensitive", &TppMasterFieldLink::IsCaseSensitive, &TppMasterFieldLink::SetIsCaseSensitive)
      .Default(false);
  p.Property("CollationType", &TppMasterFieldLink::CollationType, &TppMasterFieldLink::SetCollationType)
      .Default(ctANSI);
}
