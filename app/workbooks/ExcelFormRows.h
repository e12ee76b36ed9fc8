// Small readers the Excel form's generators share over their datasets.
#pragma once

#include <initializer_list>

#include "adsdb/AdsQuery.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/runtime/StringList.h"

namespace excelform {

inline String FieldText(TDataSet* rows, const char* field) { return rows->FieldByName(field)->AsString(); }

inline void OpenWhenClosed(TDataSet* dataSet) {
  if (!dataSet->Active()) dataSet->Open();
}

// Closes the query and gives it the statement, one line each.
inline void SetStatementLines(TAdsQuery* query, std::initializer_list<String> lines) {
  query->Close();
  query->SQL()->Clear();
  for (const String& line : lines) query->SQL()->Add(line);
}

}  // namespace excelform
