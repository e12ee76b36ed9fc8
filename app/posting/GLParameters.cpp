/*
 * Copies one company's GLPARA rows into a map in memory, on which each later lookup works through
 * Find without the table.
 */
#include "app/posting/GLParameters.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/Variant.h"

// A key set twice keeps the later text.
void TGLParameters::Set(const String& key, const String& text) { texts_[key] = text; }

std::optional<String> TGLParameters::Find(const String& key) const {
  const auto found = texts_.find(key);
  if (found == texts_.end()) return std::nullopt;
  return found->second;
}

String TGLParameters::Text(const String& key) const { return Find(key).value_or(String()); }

// A missing key gives false, since an empty optional never equals a value; so does "YES " with a
// trailing blank.
bool TGLParameters::Yes(const String& key) const { return Find(key) == String("YES"); }

TGLParameters ReadGLParameters(TAdsConnection* connection, const String& companyCode) {
  TAdsTable rows(nullptr);
  rows.SetAdsConnection(connection);
  rows.SetTableName("GLPARA.ADT");
  // CODE must lead the order, because the range below gives a value for that field alone.
  rows.SetIndexFieldNames("CODE;KEY");
  rows.Open();
  rows.SetRange({Variant(companyCode)}, {Variant(companyCode)});
  TGLParameters parameters;
  for (rows.First(); !rows.Eof(); rows.Next())
    parameters.Set(TrimRight(rows.FieldByName("KEY")->AsString()), rows.FieldByName("PARAMETER")->AsString());
  rows.Close();
  return parameters;
}
