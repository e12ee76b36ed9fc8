// Keys for the engine's seeks and scopes, built from a key buffer: a record image in which the
// key fields were written through the fields, with per engine field how many characters of a
// text were given (or KeyFieldNotGiven). Shared by every dataset over the engine.
#pragma once

#include <vector>

#include "platform/data/IndexDefs.h"
#include "platform/dbtables/EngineFieldValues.h"

constexpr UNSIGNED16 KeyFieldNotGiven = 0xFFFF;

// The index's segments; 0 for natural order or a failed call.
UNSIGNED16 IndexSegmentCount(ADSHANDLE index);
// The field of a segment (from 0), or empty past the last one.
String IndexSegmentFieldName(ADSHANDLE index, UNSIGNED16 segment);

// The raw key of the given fields of image, in the index's segment order (partial: texts only
// as far as given, for nearest searches). Answers the first failing engine result, else 0.
UNSIGNED32 BuildRawKey(ADSHANDLE index, const TACEFieldDefs& defs, const Byte* image,
                       const std::vector<UNSIGNED16>& given, bool partial, std::vector<Byte>& key);

// The names of a ";"-separated field list, trimmed, empty names left out.
std::vector<String> SplitFieldList(const String& list);

// Reads the indexes of a cursor into defs (name, upper-cased fields, descending, unique, case-
// insensitive).
// Answers the first failing engine result, else 0.
UNSIGNED32 ReadEngineIndexDefs(ADSHANDLE cursor, TIndexDefs& defs);
