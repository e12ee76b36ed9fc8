/*
 * Looks ahead in a component stream by passing names and values until one matches, restores the
 * place after a peek, and reads integers that may be stored as floats.
 */
#include "report/foundation/ReaderUtils.h"

#include <cmath>

bool TppHReaderUtils::FindProperty(TReader& reader, const String& propertyName) {
  while (!reader.EndOfList()) {
    if (reader.ReadStr() == propertyName) return true;
    reader.SkipValue();
  }
  return false;
}

void TppHReaderUtils::GetIdentPropValue(TReader& reader, const String& propertyName, String& value) {
  value.clear();
  const Int64 saved = reader.Position();
  try {
    if (FindProperty(reader, propertyName) && reader.NextValue() == vaIdent) {
      value = reader.ReadIdent();
      const std::size_t dot = value.rfind('.');
      // In "Form1.Query1" the last dot is at 5, so substr(6) leaves "Query1".
      if (dot != String::npos) value = value.substr(dot + 1);
    }
  } catch (...) {
    reader.SetPosition(saved);
    throw;
  }
  reader.SetPosition(saved);
}

Integer ppReadInteger(TReader& reader) {
  const TValueType type = reader.NextValue();
  // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (type == vaExtended || type == vaDouble || type == vaSingle)
    return static_cast<Integer>(std::trunc(reader.ReadFloat()));
  return reader.ReadInteger();
}
