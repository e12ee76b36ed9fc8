// The system constants a script may name without declaring them: the colour constants, the
// device type names and Null. Names are compared without letter case.
#pragma once

#include "report/script/Values.h"

// The colour's value; system colours carry the top bit with the platform's colour index.
bool LookupColor(const String& name, Integer& value);
// The device name the report's device property takes ("dtPrinter" gives "Printer").
bool LookupDeviceType(const String& name, String& deviceName);
// A new value for a system constant (the caller owns it), or null: an integer for a colour,
// a string for a device type, a variant holding null for "Null", an object value holding no
// object for "nil".
TraValue* LookupConstant(const String& name);
