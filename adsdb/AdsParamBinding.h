// Binding the parameters of a Params collection to an engine statement by their 1-based
// position, one rule per data type; shared by the query and the connection's Execute.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/runtime/Types.h"

class TAdsDataSet;
class TParams;

// A number's text for the engine (a parameter or an expression): "." as decimal point
// whatever the locale, so the engine reads the number intended.
String InvariantNumber(double value);

// The engine's (Julian day, milliseconds) of a date-time: whole days toward zero, since the
// class library writes days before 30 December 1899 as negative numbers with a positive time
// of day, and the time rounded to the millisecond (a day that rounds up carries over).
void DateTimeToJulianAndMilliseconds(double value, SIGNED32& julian, SIGNED32& milliseconds);

// Raises EADSDatabaseError (with the dataset's name when one is given) for a type that cannot
// be bound and for a failing engine call.
void BindAdsParams(ADSHANDLE statement, TParams* params, const TAdsDataSet* dataSet);
