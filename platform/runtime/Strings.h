// Text routines of the class library over 8-bit Windows-1252 strings.
// Positions are 1-based where the class library counts that way (Pos, Copy, Delete, Insert).
// Two case mappings exist on purpose: the plain ones fold only A-Z/a-z, the Ansi ones
// follow the Windows-1252 code page (so "é" upper-cases to "É" only through AnsiUpperCase).
#pragma once

#include "platform/runtime/Types.h"

String UpperCase(const String& s);
String LowerCase(const String& s);
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);

// Ordinal comparisons: negative, zero or positive.
int CompareStr(const String& a, const String& b);
int CompareText(const String& a, const String& b);  // folds A-Z only
bool SameText(const String& a, const String& b);
// Case-insensitive by the code page's case mapping, then ordinal by byte. Spaces and digits
// keep their byte order, so right-aligned numbers (" 10", "  9") sort by value.
int AnsiCompareText(const String& a, const String& b);
int AnsiCompareStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
bool AnsiSameStr(const String& a, const String& b);

// Trim removes every character up to and including the space (control characters too).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

// 1-based; 0 when not found.
int Pos(const String& substr, const String& s);
// 1-based start; out-of-range starts and counts are clamped as the class library does.
String Copy(const String& s, int index, int count);
void Delete(String& s, int index, int count);
void Insert(const String& source, String& s, int index);
