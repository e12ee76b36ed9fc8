// Look-ahead in component streams: find a property of the component being read without
// losing the reader's place.
#pragma once
#include "platform/components/Reader.h"

class TppHReaderUtils {
 public:
  // Reads property names until the list ends, skipping other values (names compared with
  // case); true, positioned at the value, when found.
  static bool FindProperty(TReader& reader, const String& propertyName);
  // The identifier value of the property without any qualifier up to its last "."; empty
  // when absent or not an identifier. The reader's position is restored in every case.
  static void GetIdentPropValue(TReader& reader, const String& propertyName, String& value);
};

// The next value as an integer; a value stored as a float is truncated.
Integer ppReadInteger(TReader& reader);
