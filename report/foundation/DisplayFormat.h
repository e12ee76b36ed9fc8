// Display formats: how a report component turns a value into printed text, and the sample
// formats the designer offers per data type.
#pragma once
#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"
#include "report/foundation/ReportTypes.h"

class TppDisplayFormat {
 public:
  virtual ~TppDisplayFormat() = default;
  // The value as text under the format; empty for a null value.
  virtual void Format(const String& displayFormat, TppDataType dataType, String& text, const Variant& value) const;
  // Sample entries: the sample text and the format joined by the character with code 1.
  virtual void GetDisplayFormats(TppDataType dataType, TStrings& list) const;
};

// The formatter in use; a program may put a descendant in its place (not owned).
void ppSetDisplayFormatClass(const TppDisplayFormat* formatter);
const TppDisplayFormat& ppDisplayFormatClass();

String ppFormatValue(const String& displayFormat, TppDataType dataType, const Variant& value);
void ppGetDisplayFormats(TppDataType dataType, TStrings& list);
bool ppIsNumericDataType(TppDataType dataType);
