// The glyph names a PDF font's encoding puts over WinAnsiEncoding for a non-Western charset:
// each code 128-255 whose character in the charset's code page differs from Windows-1252.
#pragma once

#include <span>

#include "platform/runtime/Types.h"

struct TGlyphDifference {
  Byte Code;
  const char* Name;
};

// In ascending order of code; empty for charsets without a table.
std::span<const TGlyphDifference> EncodingDifferences(Integer Charset);
