// The journal's name of a cost centre. CTRSETUP (CODE -> COSTCTR) renames cost centres for the
// ledger; the posting, the workbooks, the head-count file and the GL file's output fields all
// name a cost centre through here, so that they agree.
#pragma once

#include <optional>

#include "adsdb/AdsTable.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Variant.h"

// The name CTRSETUP's row gives the cost centre, or the code itself where the row's name is
// empty (an empty name would post rows under no cost centre). Nothing where there is no row or
// the code is empty: a key search on an empty value would find the first row.
inline std::optional<String> CtrSetupName(TAdsTable* centres, const String& code) {
  if (code.empty() || !centres) return std::nullopt;
  if (!centres->Active()) centres->Open();
  if (!centres->FindKey({Variant(code)})) return std::nullopt;
  const String mapped = centres->FieldByName("COSTCTR")->AsString();
  return mapped.empty() ? code : mapped;
}

// The cost centre as the journal names it: CtrSetupName, or the code where CTRSETUP has no row.
inline String JournalCostCentreName(TAdsTable* centres, const String& code) {
  return CtrSetupName(centres, code).value_or(code);
}
