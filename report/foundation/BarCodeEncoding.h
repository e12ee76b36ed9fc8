// Barcode symbologies turned into bar patterns: one character per device pixel column,
// "1" a bar and "0" a space ("2" a full and "1" a half bar for POSTNET). The patterns grow
// to the symbol's size, so a long symbol at a high resolution is encoded whole.
#pragma once

#include <string>

#include "platform/runtime/Types.h"
#include "report/foundation/ReportTypes.h"

// Element widths at a target: the narrow module n in pixels (single precision) and the
// wide-to-narrow ratio; a narrow element is round(n) columns, a wide one round(n x ratio).
struct TppBarModules {
  Single n = 1;
  Single wideRatio = 3;
  Integer Narrow() const;
  Integer Wide() const;
};

struct TppEncodedBars {
  std::string pattern;
  // The data as it encodes again to the same symbol: computed check digits appended, the
  // automatic Code 128 encoding written out.
  String data;
  // The first Code 128 error; the pattern is empty then.
  String error;
};

// The symbol of Data (blank data: an empty pattern). The check digit option applies where
// the symbology has one; AutoEncode to Code 128 only.
TppEncodedBars ppEncodeBars(TppBarCodeType aType, const String& aData, bool aCalcCheckDigit, bool aAutoEncode,
                            const TppBarModules& aModules);
// The 2- or 5-digit UPC/EAN add-on symbol; empty for any other code.
std::string ppEncodeAddOn(const String& aAddOnCode, const TppBarModules& aModules);

// Data with the code-set switches of Code 128 chosen automatically, beginning with its
// start character.
String ppCode128AutoEncode(const String& aData);

// Check digits of a digit string, as characters.
char ppUpcCheckDigit(const String& aDigits);     // weights 3, 1 from the left (UPC-A, UPC-E, EAN-8)
char ppEan13CheckDigit(const String& aDigits);   // weights 1, 3 from the left
char ppInt2of5CheckDigit(const String& aDigits);
char ppMsiCheckDigit(const String& aDigits);
char ppPostnetCheckDigit(const String& aDigits);
// The 11-digit UPC-A form of a 6-digit UPC-E body (number system 0).
String ppUpcEToUpcA(const String& aSixDigits);

// Whether every character is a decimal digit (false for an empty text).
bool ppAllDigits(const String& aText);
