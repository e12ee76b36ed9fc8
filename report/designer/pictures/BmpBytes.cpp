/*
 * Builds the whole file in memory: a 54-byte header put together field by field, low byte first,
 * followed by the pixel rows.
 */
#include "report/designer/pictures/BmpBytes.h"

std::vector<Byte> ppEncodeBmp24(int aWidth, int aHeight, const std::uint32_t* aPixels) {
  std::vector<Byte> out;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<Byte>(value >> (8 * i)));
  };
  // Rounds up to a multiple of 4: 5 pixels take 15 bytes and are stored in 16.
  const int rowBytes = (aWidth * 3 + 3) / 4 * 4;
  const auto imageSize = static_cast<std::uint32_t>(rowBytes * aHeight);
  out.reserve(54 + imageSize);
  out.push_back('B'), out.push_back('M');
  put(54 + imageSize, 4), put(0, 4), put(54, 4);
  put(40, 4), put(static_cast<std::uint32_t>(aWidth), 4), put(static_cast<std::uint32_t>(aHeight), 4);
  put(1, 2), put(24, 2), put(0, 4), put(imageSize, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  for (int y = aHeight - 1; y >= 0; --y) {
    // The low three bytes come out as blue, green, red, the order BMP expects.
    for (int x = 0; x < aWidth; ++x) put(aPixels[static_cast<size_t>(y * aWidth + x)], 3);
    for (int pad = aWidth * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}
