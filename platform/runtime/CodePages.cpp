// Code-page tables built once from iconv and then used without it: one byte maps to one
// character, so conversion is a table lookup and the tables are safe to share between threads.
#include "platform/runtime/CodePages.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Converts text by going through Unicode: a source byte is looked up in its page's table, or UTF-8
// is decoded by arithmetic, and the character is then encoded for the target. FindTable builds a
// page's table through iconv on first request and keeps it for the life of the process. UTF-8 has
// no table, so the public functions handle its number before any lookup. Wide strings are
// converted against page 1252 or straight to UTF-8, with surrogate pairs handled in the loops.
constexpr int kUtf8CodePage = 65001;

// toUnicode has an entry for every byte, with U+FFFD for an undefined one. fromUnicode leaves
// those out, so U+FFFD never encodes to some arbitrary undefined byte.
struct CodePageTable {
  std::array<char32_t, 256> toUnicode{};
  std::unordered_map<char32_t, unsigned char> fromUnicode;
};

// The list of supported 8-bit pages; null makes BuildTable return no table.
const char* IconvName(int codePage) {
  switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
  }
}

// The character of one byte, or 0 when the page leaves the byte undefined.
char32_t DecodeByte(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out[4] = {};
  char* inPtr = in;
  size_t inLeft = 1;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  // Returns the converter to its initial state, so nothing held back from the previous byte leaks
  // into this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // pages with combining marks hold the last character back
  // Just one whole character counts as a result; no output or several characters give 0. Byte 0
  // also gives 0, which is why BuildTable tests b as well.
  return outLeft == sizeof out - sizeof(char32_t) ? out[0] : 0;
}

std::unique_ptr<CodePageTable> BuildTable(int codePage) {
  const char* name = IconvName(codePage);
  if (!name) return nullptr;
  // Naming the byte order keeps iconv from writing a byte order mark, which would count as an
  // extra character in DecodeByte. The output is stored directly as char32_t, so this relies on a
  // little-endian machine.
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto table = std::make_unique<CodePageTable>();
  for (int b = 0; b < 256; ++b) {
    char32_t c = DecodeByte(cd, static_cast<unsigned char>(b));
    // Bytes the page leaves undefined in 0x80-0x9F keep their value as the C1 control of the
    // same number, as the system's own conversion does, so no byte is lost on a round trip.
    if (c == 0 && b != 0 && b >= 0x80 && b <= 0x9F) c = static_cast<char32_t>(b);
    if (c == 0 && b != 0) c = U'\uFFFD';
    table->toUnicode[static_cast<size_t>(b)] = c;
    // emplace keeps the first entry, so if two bytes decode to the same character, the lower byte
    // is used for encoding.
    if (c != U'\uFFFD') table->fromUnicode.emplace(c, static_cast<unsigned char>(b));
  }
  iconv_close(cd);
  return table;
}

const CodePageTable* FindTable(int codePage) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<CodePageTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(codePage);
  // A failed build is stored as null too, so an unsupported page is tried once. Entries are never
  // removed or changed, so the returned pointer stays valid after the lock is released.
  if (it == tables.end()) it = tables.emplace(codePage, BuildTable(codePage)).first;
  return it->second.get();
}

const CodePageTable& Table(int codePage) {
  const CodePageTable* table = FindTable(codePage);
  if (!table) throw EConvertError("Code page " + IntToStr(codePage) + " is not supported");
  return *table;
}

// Picks the length from the size of the code point. U+20AC falls in the three-byte range and
// becomes E2 82 AC. Surrogates are not checked here, so callers must replace them first.
void AppendUtf8(String& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at text[i], advancing i. Malformed sequences, overlong forms and
// surrogates give U+FFFD and consume one byte.
char32_t NextUtf8(const String& text, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if ((b & 0xE0) == 0xC0) {
    length = 2, c = b & 0x1F, minimum = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3, c = b & 0x0F, minimum = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4, c = b & 0x07, minimum = 0x10000;
  }
  // Covers a stray continuation byte, an invalid lead byte and a sequence cut off by the end of
  // the text. Only one byte is consumed, so a final E2 82 gives two replacement characters.
  if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
    ++i;
    return U'\uFFFD';
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    c = (c << 6) | (next & 0x3F);
  }
  // The minimum for each length rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return U'\uFFFD';
  }
  i += static_cast<size_t>(length);
  return c;
}

// ASCII skips the map because its byte equals the code point; anything else the page lacks becomes
// '?'.
char EncodeChar(const CodePageTable& table, char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  const auto it = table.fromUnicode.find(c);
  return it == table.fromUnicode.end() ? '?' : static_cast<char>(it->second);
}

}  // namespace

// Asking about a page for the first time also builds and caches its table.
bool IsSupportedCodePage(int codePage) { return codePage == kUtf8CodePage || FindTable(codePage) != nullptr; }

String ToUtf8(const String& text, int codePage) {
  // UTF-8 input is returned unchanged, without validation.
  if (codePage == kUtf8CodePage) return text;
  const CodePageTable& table = Table(codePage);
  String out;
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) AppendUtf8(out, table.toUnicode[static_cast<unsigned char>(ch)]);
  return out;
}

String FromUtf8(const String& utf8, int codePage) {
  if (codePage == kUtf8CodePage) return utf8;
  const CodePageTable& table = Table(codePage);
  String out;
  out.reserve(utf8.size());
  // NextUtf8 advances i by at least one byte, even on malformed input, so the loop always ends.
  for (size_t i = 0; i < utf8.size();) out += EncodeChar(table, NextUtf8(utf8, i));
  return out;
}

String ConvertCodePage(const String& text, int fromCodePage, int toCodePage) {
  // Equal page numbers return before any lookup, so even an unsupported number passes here without
  // raising.
  if (fromCodePage == toCodePage) return text;
  if (fromCodePage == kUtf8CodePage) return FromUtf8(text, toCodePage);
  const CodePageTable& from = Table(fromCodePage);
  if (toCodePage == kUtf8CodePage) return ToUtf8(text, fromCodePage);
  const CodePageTable& to = Table(toCodePage);
  String out;
  out.reserve(text.size());
  // A byte undefined in the source page becomes U+FFFD, which no table can encode, and so comes
  // out as '?'.
  for (char ch : text) out += EncodeChar(to, from.toUnicode[static_cast<unsigned char>(ch)]);
  return out;
}

// These two are fixed to 1252 and do not follow SetAnsiCodePage.
String AnsiToUtf8(const String& text) { return ToUtf8(text, 1252); }
String Utf8ToAnsi(const String& utf8) { return FromUtf8(utf8, 1252); }

WideString AnsiToWide(const String& text) {
  const CodePageTable& table = Table(1252);
  WideString out;
  out.reserve(text.size());
  // Every character of page 1252 fits in one UTF-16 unit, so the cast loses nothing.
  for (char ch : text) out += static_cast<char16_t>(table.toUnicode[static_cast<unsigned char>(ch)]);
  return out;
}

String WideToAnsi(const WideString& text) {
  const CodePageTable& table = Table(1252);
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Skips the low half of a valid pair. c still holds the high half, so the next line writes one
    // '?' for the whole pair.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    out += (c >= 0xD800 && c <= 0xDFFF) ? '?' : EncodeChar(table, c);
  }
  return out;
}

String WideToUtf8(const WideString& text) {
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins the two halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The increment
      // steps over the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

namespace {
// Atomic, so threads can read the setting while another changes it, without a lock.
std::atomic<int> ansiCodePage{1252};
}  // namespace

int AnsiCodePage() { return ansiCodePage.load(); }

void SetAnsiCodePage(int codePage) { ansiCodePage.store(codePage); }
