/*
 * Converts text between Windows-1252 bytes, UTF-16 units and UTF-8 bytes. The two Windows-1252
 * functions go character by character through one shared table, searched backwards for the return
 * trip, so the two directions agree. The UTF-8 functions split and join surrogate pairs, since a
 * code point above U+FFFF takes two UTF-16 units. No state is kept between calls.
 */
#include "platform/components/WideText.h"

namespace detail {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t AnsiCharToWide(unsigned char c) {
  // The range test keeps the index within 0..31. A zero entry falls through, so byte 0x81 becomes
  // U+0081, while 0x80 becomes U+20AC.
  if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80]) return kHigh[c - 0x80];
  return c;
}

char WideCharToAnsi(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<char>(c);
  // The first test has already returned for c == 0, so the zero entries cannot match here. U+20AC
  // is found at index 0 and gives byte 0x80.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  if (c < 0xA0) return static_cast<char>(c);  // unassigned bytes map to themselves
  return '?';
}

}  // namespace

WideString AnsiToWide(const String& s) {
  WideString result;
  result.reserve(s.size());
  for (char c : s) result.push_back(AnsiCharToWide(static_cast<unsigned char>(c)));
  return result;
}

String WideToAnsi(const WideString& s) {
  String result;
  result.reserve(s.size());
  for (char16_t c : s) result.push_back(WideCharToAnsi(c));
  return result;
}

WideString Utf8ToWide(const String& s) {
  WideString result;
  // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
  result.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    int extra = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { result.push_back(0xFFFD); ++i; continue; }
    ++i;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++i) {
      // On a bad continuation byte, i stays on that byte and the outer loop reads it again as a
      // lead byte: C3 41 gives U+FFFD and then 'A'.
      if (i >= n || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    if (!ok || cp > 0x10FFFF) { result.push_back(0xFFFD); continue; }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits are 0x3D and lower ten 0x200, giving the pair
      // D83D DE00.
      cp -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(cp));
    }
  }
  return result;
}

String WideToUtf8(const WideString& s) {
  String result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // Reverses the split in Utf8ToWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of i skips the second half of the pair.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      result.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
      result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      result.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      result.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return result;
}

}  // namespace detail
