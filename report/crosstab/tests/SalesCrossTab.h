// The crosstab tests' common parts: a definition added to a crosstab by field, the sales records
// (region, city, quantity) on a rows pipeline, and a crosstab over them in a band.
#pragma once

#include <utility>
#include <vector>

#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/engine/Band.h"
#include "report/engine/tests/RowsPipeline.h"

// A definition of the class for the field (name and alias), owned and parented by the crosstab.
template <class T>
T* AddDefinition(TppCrossTab* crossTab, const String& field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

// Sales records: region, city, quantity.
inline void UseSales(TppRowsPipeline* rows, std::vector<std::vector<Variant>> records) {
  rows->SetAutoCreateFields(false);
  rows->DefineField("REGION", dtString, 10);
  rows->DefineField("CITY", dtString, 10);
  rows->DefineField("Q", dtInteger, 4);
  rows->SetData({"REGION", "CITY", "Q"}, std::move(records));
}

inline std::vector<Variant> Sale(const Variant& region, const Variant& city, Integer q) {
  return {region, city, Variant(q)};
}

// Three regions by four cities: East Boston 1, West NY 2, North Albany 3, East Chicago 4.
inline std::vector<std::vector<Variant>> FourSales() {
  return {Sale("East", "Boston", 1), Sale("West", "NY", 2), Sale("North", "Albany", 3), Sale("East", "Chicago", 4)};
}

// A crosstab in the band over the sales, aWidth wide and 5 mm high (in microns) in the style
// named: regions across, cities down, the quantities as values.
inline TppCrossTab* AddSalesCrossTab(TComponent* aOwner, TppBand* aBand, TppRowsPipeline* aSales, Integer aWidth,
                                     const String& aStyle) {
  auto* crossTab = new TppCrossTab(aOwner);
  crossTab->SetBand(aBand);
  crossTab->SetParentWidth(false);
  crossTab->SetBounds(0, 0, aWidth, 5000);
  crossTab->SetDataPipeline(aSales);
  crossTab->SetStyle(aStyle);
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  AddDefinition<TppRowDef>(crossTab, "CITY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  return crossTab;
}
