// The checks the autosearch panels make on typed values before they store them in their
// criteria. Each answers an empty text when the input is acceptable, else the message the
// panel shows; none raises.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"
#include "report/foundation/ReportTypes.h"

// A value of the data type. Empty text is acceptable; numbers may carry the thousands
// separator of the program's format settings; Booleans are whole words (true, false, yes, no,
// t, f, y, n, 1, 0) in any letter case.
String ppAutoSearchValueError(const String& text, TppDataType dataType);

// The text stored for an acceptable value: numbers lose the thousands separator, which would
// otherwise split them at the comma of the stored expression ("1,234" would read as 1 and 234).
String ppAutoSearchStoredValue(const String& text, TppDataType dataType);

// The expression of a range: "low,high" from two values, empty from none. One value alone is
// refused: stored, it would read as no criterion and show all data.
String ppAutoSearchRangeError(const String& low, const String& high, String& expression);

// Appends a non-empty value not yet in the list (compared ignoring letter case); whether it
// was added. The order of the list is kept.
bool ppAddAutoSearchListValue(std::vector<String>& list, const String& value);
