#pragma once
// Pictures drawn in code are registered as the bytes of a BMP file, as stored pictures are.

#include <cstdint>
#include <vector>

#include "platform/runtime/Types.h"

// A 24-bit uncompressed BMP of `aWidth` × `aHeight` pixels given top row first as 0xRRGGBB;
// its rows are written bottom up, each padded to 4 bytes.
std::vector<Byte> ppEncodeBmp24(int aWidth, int aHeight, const std::uint32_t* aPixels);
