// Case mapping, comparison and 1-based substring routines over Windows-1252 text.
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <array>

namespace {

// Windows-1252 case pairs outside ASCII: Š/š, Œ/œ, Ž/ž, Ÿ/ÿ and the Latin-1 letters
// À-Þ/à-þ except the multiplication and division signs.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int i = 'a'; i <= 'z'; ++i) t[i] = static_cast<unsigned char>(i - 32);
  // Subtracting 32 gives the capital: 0xE9 (é) becomes 0xC9 (É). The loop stops before 0xFF
  // because 0xFF - 32 is 0xDF (ß), so ÿ gets its own line below.
  for (int i = 0xE0; i <= 0xFE; ++i)
    if (i != 0xF7) t[i] = static_cast<unsigned char>(i - 32);
  t[0x9A] = 0x8A;
  t[0x9C] = 0x8C;
  t[0x9E] = 0x8E;
  t[0xFF] = 0x9F;
  return t;
}

// Mirrors MakeUpperTable pair by pair, so a change to one table needs the matching change in the
// other. Bytes without a case partner map to themselves.
constexpr std::array<unsigned char, 256> MakeLowerTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int i = 'A'; i <= 'Z'; ++i) t[i] = static_cast<unsigned char>(i + 32);
  for (int i = 0xC0; i <= 0xDE; ++i)
    if (i != 0xD7) t[i] = static_cast<unsigned char>(i + 32);
  t[0x8A] = 0x9A;
  t[0x8C] = 0x9C;
  t[0x8E] = 0x9E;
  t[0x9F] = 0xFF;
  return t;
}

constexpr auto kUpper = MakeUpperTable();
constexpr auto kLower = MakeLowerTable();

// Plain char may be signed, so a byte such as 0xE9 could be negative; it would then index before
// the start of the tables and sort ahead of ASCII.
unsigned char U(char c) { return static_cast<unsigned char>(c); }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Returns the difference of the first unequal pair of folded bytes. When one string is a prefix of
// the other the shorter sorts first, so "ab" against "abc" gives -1.
template <class Fold>
int CompareFolded(const String& a, const String& b, Fold fold) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = U(fold(a[i]));
    const int cb = U(fold(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <class Fold>
String Map(const String& s, Fold fold) {
  String r(s);
  for (char& c : r) c = fold(c);
  return r;
}

}  // namespace

char AnsiUpperChar(char c) { return static_cast<char>(kUpper[U(c)]); }
char AnsiLowerChar(char c) { return static_cast<char>(kLower[U(c)]); }

String UpperCase(const String& s) { return Map(s, AsciiUpper); }
String LowerCase(const String& s) { return Map(s, AsciiLower); }
String AnsiUpperCase(const String& s) { return Map(s, AnsiUpperChar); }
String AnsiLowerCase(const String& s) { return Map(s, AnsiLowerChar); }

int CompareStr(const String& a, const String& b) {
  return CompareFolded(a, b, [](char c) { return c; });
}
// Folding to upper case decides where the characters between Z and a sort: "_" (95) comes after
// "A" (65) here, but before it in AnsiCompareText, which compares it with "a" (97).
int CompareText(const String& a, const String& b) { return CompareFolded(a, b, AsciiUpper); }
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareText(const String& a, const String& b) { return CompareFolded(a, b, AnsiLowerChar); }
int AnsiCompareStr(const String& a, const String& b) {
  // Case-sensitive, but letters of either case sort together: lower case first on a tie.
  const int folded = AnsiCompareText(a, b);
  if (folded != 0) return folded;
  // Equal folded text has equal length, so the bytes alone decide: "a" against "A" gives 97 - 65 =
  // 32, negated to -32.
  return -CompareStr(a, b);
}
bool AnsiSameText(const String& a, const String& b) { return a.size() == b.size() && AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(const String& a, const String& b) { return a == b; }

String TrimLeft(const String& s) {
  size_t i = 0;
  while (i < s.size() && U(s[i]) <= ' ') ++i;
  return s.substr(i);
}

String TrimRight(const String& s) {
  size_t n = s.size();
  while (n > 0 && U(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

String Trim(const String& s) { return TrimRight(TrimLeft(s)); }

int Pos(const String& substr, const String& s) {
  // find would report an empty substring at offset 0, which would come out as position 1 instead
  // of not found.
  if (substr.empty()) return 0;
  const size_t at = s.find(substr);
  return at == String::npos ? 0 : static_cast<int>(at) + 1;
}

// A start below 1 becomes 1 with count unchanged, and count is cut to what remains: Copy("Hello",
// 4, 10) has 5 - 3 = 2 characters available and returns "lo".
String Copy(const String& s, int index, int count) {
  if (index < 1) index = 1;
  const Int64 len = static_cast<Int64>(s.size());
  if (count <= 0 || index > len) return String();
  const Int64 avail = len - (index - 1);
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min<Int64>(count, avail)));
}

void Delete(String& s, int index, int count) {
  const Int64 len = static_cast<Int64>(s.size());
  // Unlike in Copy, a start below 1 leaves the string untouched instead of being moved to 1.
  if (index < 1 || index > len || count <= 0) return;
  const Int64 avail = len - (index - 1);
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(std::min<Int64>(count, avail)));
}

void Insert(const String& source, String& s, int index) {
  if (source.empty()) return;
  if (index < 1) index = 1;
  // A position past the end appends: index 99 in "ab" gives min(98, 2) = 2.
  const size_t at = std::min(static_cast<size_t>(index - 1), s.size());
  s.insert(at, source);
}
