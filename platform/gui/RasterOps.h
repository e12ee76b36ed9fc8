// Raster operations on 32-bit pixels, done in software so that every ternary code works the
// same on every device: each result bit is bit (p<<2 | s<<1 | d) of the code's index byte,
// where p, s and d are the pattern (brush), source and destination bits.
#pragma once

#include <cstdint>

#include "platform/gui/Geometry.h"

class QImage;
class QRegion;

using DWORD = Cardinal;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Ternary codes used for masks and disabled glyphs.
constexpr DWORD DSPDxax = 0x00E20746;
constexpr DWORD PSDPxax = 0x00B8074A;
constexpr DWORD DSna = 0x00220326;

using TCopyMode = DWORD;

// The index byte of a raster operation code.
constexpr std::uint8_t RopIndex(DWORD rop) { return static_cast<std::uint8_t>(rop >> 16); }
constexpr bool RopUsesSource(DWORD rop) {
  const auto i = RopIndex(rop);
  return ((i >> 2) & 0x33) != (i & 0x33);
}
constexpr bool RopUsesDest(DWORD rop) {
  const auto i = RopIndex(rop);
  return ((i >> 1) & 0x55) != (i & 0x55);
}
constexpr bool RopUsesPattern(DWORD rop) {
  const auto i = RopIndex(rop);
  return ((i >> 4) & 0x0F) != (i & 0x0F);
}

// Applies the operation bitwise to three words.
std::uint32_t TernaryRop(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Where the pattern comes from: one colour, or a tile repeated from the destination's origin.
struct TRopPattern {
  std::uint32_t Solid = 0xFF000000;
  const QImage* Tile = nullptr;  // RGB32 when set
};

// Combines dest's pixels in destRect with source pixels (from sourceOrigin in source, same
// size; source may be null when the code does not use it) and the pattern. Only pixels inside
// dest, the source and the clip (when given) are touched. Images must be 32-bit RGB.
void ApplyRop(QImage& dest, const TRect& destRect, const QImage* source, TPoint sourceOrigin,
              const TRopPattern& pattern, DWORD rop, const QRegion* clip);
