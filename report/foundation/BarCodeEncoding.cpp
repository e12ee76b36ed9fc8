/*
 * Turns the data of a barcode into a string of bar and space columns. ppEncodeBars picks one
 * encoder by type; the encoder looks its characters up in constant tables and appends them to a
 * shared Columns object, which scales each module or element to pixel columns. Encoders that take
 * the data by reference may write the computed check digit back. Code 128 runs in stages: optional
 * automatic set choice, then symbol values with error checks, then checksum and widths. An error
 * leaves the pattern empty. Add-on symbols go through ppEncodeAddOn alone, with the same digit
 * tables.
 */
#include "report/foundation/BarCodeEncoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Halves round away from zero, so 2.5 pixels become 3 columns. Callers bound the value first, so
// the result fits an Integer.
Integer RoundColumns(double value) { return static_cast<Integer>(std::lround(value)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A position past the end or a character that is no digit counts as 0, which keeps table indexes
// within 0 to 9 and lets the check digit sums run over any text.
Integer DigitAt(const String& s, size_t i) { return i < s.size() && IsDigit(s[i]) ? s[i] - '0' : 0; }
// Plain char may be signed, so the Code 128 control characters above 127 would compare as negative
// numbers without this cast.
unsigned char Code(char c) { return static_cast<unsigned char>(c); }

constexpr Integer kMaxElement = 10000;

// Appends elements as pixel columns.
class Columns {
 public:
  // Widths a stored command may hold from anywhere are kept to what a page can show.
  explicit Columns(const TppBarModules& m)
      : narrow_(std::clamp<Integer>(m.Narrow(), 0, kMaxElement)), wide_(std::clamp<Integer>(m.Wide(), 0, kMaxElement)) {}
  // Each character one narrow module.
  void Modules(const char* modules) {
    // Each module is repeated narrow_ times: at a narrow width of 2, "101" becomes "110011". At
    // width 0 nothing is added.
    for (const char* m = modules; *m; ++m) out_.append(static_cast<size_t>(narrow_), *m);
  }
  void Modules(const std::string& modules) { Modules(modules.c_str()); }
  // Elements alternating bar and space from a bar (or from a space), "1" wide.
  void Elements(const char* widths, bool fromBar = true) {
    bool bar = fromBar;
    // The colour flips after each element, whatever its width. With narrow 1 and wide 3, "100"
    // gives three bar columns, one space column and one bar column.
    for (const char* w = widths; *w; ++w, bar = !bar) out_.append(static_cast<size_t>(*w == '1' ? wide_ : narrow_), bar ? '1' : '0');
  }
  // A negative count is raised to 0 first, as the cast to size_t would turn it into a huge length.
  void Space(Integer columns) { out_.append(static_cast<size_t>(std::max<Integer>(0, columns)), '0'); }
  // The kind is the character written for the bar, which lets POSTNET mark full and half bars with
  // "2" and "1".
  void Bar(Integer columns, char kind = '1') { out_.append(static_cast<size_t>(std::max<Integer>(0, columns)), kind); }
  Integer Narrow() const { return narrow_; }
  std::string& Out() { return out_; }

 private:
  // Both are whole columns, already clamped to 0 to kMaxElement, so the casts to size_t are sound.
  Integer narrow_, wide_;
  std::string out_;
};

// ---- UPC/EAN -------------------------------------------------------------------------------

// Number set A (odd parity), B (even parity) and C (right-hand) of each digit.
const char* const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each set C pattern is the set A pattern inverted, and each set B pattern is the set C one read
// backwards: 0 is 0001101 in A, 1110010 in C and 0100111 in B. A change to one table has to be
// carried into the others.
const char* const kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};

// The row is the first digit and each letter the set of one of the six left-hand digits. The first
// digit shows in the symbol through this choice only.
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// The row is the check digit, which is likewise not drawn as a digit of its own.
const char* const kUpcEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                     "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
// The row is the two-digit value modulo 4.
const char* const kEan2Parity[4] = {"AA", "AB", "BA", "BB"};
// The row is the weighted digit sum modulo 10, worked out in ppEncodeAddOn.
const char* const kEan5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                     "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

// A digit in the set named; characters that are no digit give no elements.
void Digit(Columns& c, char digit, char set) {
  if (!IsDigit(digit)) return;
  const int d = digit - '0';
  c.Modules(set == 'A' ? kSetA[d] : set == 'B' ? kSetB[d] : kSetC[d]);
}

// Cuts a full-length data to the body and appends the computed check digit.
String WithCheckDigit(const String& data, size_t bodyLength, char (*check)(const String&)) {
  // Anything past the body is replaced, so data that already end in the right check digit come out
  // unchanged: 123456789012 is cut to 12345678901, whose check digit is 2 again. Shorter data are
  // not padded; the check digit then follows the last character.
  String body = data.substr(0, std::min(data.size(), bodyLength));
  return body + check(body);
}

// Twelve digits give 95 modules: two guards of 3, a centre of 5, and 42 on each side. Shorter data
// draw fewer digits between the same guards, and characters past the twelfth are ignored.
void EncodeUpcA(Columns& c, String& data, bool calc) {
  if (calc) data = WithCheckDigit(data, 11, ppUpcCheckDigit);
  c.Modules("101");
  for (size_t i = 0; i < 6 && i < data.size(); ++i) Digit(c, data[i], 'A');
  c.Modules("01010");
  for (size_t i = 6; i < 12 && i < data.size(); ++i) Digit(c, data[i], 'C');
  c.Modules("101");
}

void EncodeUpcE(Columns& c, String& data, bool calc) {
  if (calc) {
    const String body = data.substr(0, std::min<size_t>(data.size(), 6));
    // The check digit belongs to the expanded number, not to the six digits. For 123456 the
    // expansion is 01234500006, the sum 36 + 9 = 45 and the check digit 5, so the data become
    // 1234565.
    data = body + ppUpcCheckDigit(ppUpcEToUpcA(body));
  }
  // The seventh character picks the parity row; if it is missing or no digit, row 0 is used. This
  // must follow the check digit step, which supplies that character.
  const char* parity = kUpcEParity[DigitAt(data, 6)];
  c.Modules("101");
  for (size_t i = 0; i < 6 && i < data.size(); ++i) Digit(c, data[i], parity[i]);
  // The closing guard has six modules, unlike the three of the other UPC/EAN symbols, and there is
  // no centre guard.
  c.Modules("010101");
}

void EncodeEan13(Columns& c, String& data, bool calc) {
  if (calc) data = WithCheckDigit(data, 12, ppEan13CheckDigit);
  // Read after the check digit step, though that step never alters the first character. For
  // 4006381333931 row 4 is ABAABB, so the second digit is drawn in set A and the third in set B.
  const char* parity = kEan13Parity[DigitAt(data, 0)];
  c.Modules("101");
  // The data index runs one ahead of the parity index, because the first digit is not drawn.
  for (size_t i = 1; i < 7 && i < data.size(); ++i) Digit(c, data[i], parity[i - 1]);
  c.Modules("01010");
  for (size_t i = 7; i < 13 && i < data.size(); ++i) Digit(c, data[i], 'C');
  c.Modules("101");
}

void EncodeEan8(Columns& c, String& data, bool calc) {
  // The weights 3, 1 from the left fit here as in UPC-A, since the body length of 7 is odd too and
  // its last digit again weighs 3.
  if (calc) data = WithCheckDigit(data, 7, ppUpcCheckDigit);
  c.Modules("101");
  for (size_t i = 0; i < 4 && i < data.size(); ++i) Digit(c, data[i], 'A');
  c.Modules("01010");
  for (size_t i = 4; i < 8 && i < data.size(); ++i) Digit(c, data[i], 'C');
  c.Modules("101");
}

// ---- Interleaved 2 of 5 --------------------------------------------------------------------

const char* const kInt2of5[10] = {"00110", "10001", "01001", "11000", "00101",
                                  "10100", "01100", "00011", "10010", "01010"};

void EncodeInt2of5(Columns& c, String& data, bool calc) {
  // Digits are drawn in pairs, so a check digit is added just where it makes the count even. 123
  // weighs 3 + 2 + 9 = 14, gets 6 and becomes 1236; even data stay as they are, so encoding the
  // result again adds nothing.
  if (calc && data.size() % 2 == 1) data += ppInt2of5CheckDigit(data);
  // Four narrow elements: the last one is a space, so the first pair begins with a bar.
  c.Elements("0000");
  // A digit without a partner (odd data without a check digit) gives no elements.
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    // A pair with a character that is no digit is left out whole, so the pairing of the later
    // characters does not move.
    if (!IsDigit(data[i]) || !IsDigit(data[i + 1])) continue;
    const char* bars = kInt2of5[data[i] - '0'];
    const char* spaces = kInt2of5[data[i + 1] - '0'];
    // The first digit sets the widths of the bars and the second those of the spaces between them.
    // For 12, 10001 and 01001 interleave to 1001000011. The terminator is needed because Elements
    // reads up to a zero character.
    const char pair[11] = {bars[0], spaces[0], bars[1], spaces[1], bars[2], spaces[2],
                           bars[3], spaces[3], bars[4], spaces[4], '\0'};
    c.Elements(pair);
  }
  // A wide bar, a narrow space and a narrow bar close the symbol.
  c.Elements("100");
}

// ---- Code 39 and Codabar -------------------------------------------------------------------

struct CharElements {
  char ch;
  // One character for each element, beginning with a bar: "1" wide, "0" narrow.
  const char* elements;
};

// Nine elements per character, so each begins and ends with a bar and needs a gap after it to stay
// apart from the next.
const CharElements kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};

// Seven elements per character, again with a bar at both ends.
const CharElements kCodabar[] = {
    {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"},
    {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"},
    {'-', "0001100"}, {'$', "0011000"}, {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"},
};

template <size_t N>
const char* ElementsOf(const CharElements (&table)[N], char c) {
  // The tables hold capitals only, so lower-case letters are folded before the search. A character
  // the table lacks gives null, and the callers skip it.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const CharElements& e : table)
    if (e.ch == c) return e.elements;
  return nullptr;
}

// Adds the framing asterisks to a copy, so the caller's data stay as given. AB is drawn as *AB*,
// and data framed already are not framed twice.
void EncodeCode39(Columns& c, String& data, const TppBarModules& m) {
  String framed = data;
  if (framed.empty() || framed.front() != '*') framed.insert(framed.begin(), '*');
  // The size test covers a lone "*": it would otherwise serve as start and stop at once, and
  // becomes "**" here.
  if (framed.size() < 2 || framed.back() != '*') framed += '*';
  // The gap is rounded from twice the exact module, not from the rounded narrow width: a module of
  // 1.3 gives narrow elements of 1 column and gaps of 3. The clamp comes first so that the
  // rounding gets a bounded number.
  const Integer gap = RoundColumns(std::clamp(2.0 * m.n, 0.0, 2.0 * kMaxElement));
  for (char ch : framed) {
    const char* elements = ElementsOf(kCode39, ch);
    if (!elements) continue;
    c.Elements(elements);
    // The last asterisk is followed by a gap too, so the pattern ends in space columns.
    c.Space(gap);
  }
}

// No start or stop character is added: A to D are drawn where the data contain them.
void EncodeCodabar(Columns& c, const String& data) {
  for (char ch : data) {
    const char* elements = ElementsOf(kCodabar, ch);
    if (!elements) continue;
    c.Elements(elements);
    // One narrow space keeps the closing bar of a character from merging with the next; it also
    // follows the last one.
    c.Space(c.Narrow());
  }
}

// ---- POSTNET, FIM, MSI ---------------------------------------------------------------------

const char* const kPostnet[10] = {"22111", "11122", "11212", "11221", "12112",
                                  "12121", "12211", "21112", "21121", "21211"};

// Characters that are no digits are dropped, so a hyphen in the data does no harm. The check digit
// is worked out on each call and not written to the data, so encoding the same data again gives
// the same bars.
void EncodePostnet(Columns& c, String& data, const TppBarModules&) {
  const Integer w = c.Narrow();
  // The gap is taken from the rounded bar width: a bar of 2 columns gives 2.75, rounded to 3.
  const Integer g = RoundColumns(1.375 * w);
  String digits;
  for (char ch : data)
    if (IsDigit(ch)) digits += ch;
  const String all = digits + ppPostnetCheckDigit(digits);
  // The frame bar is spaced from the first digit like any bar, so no two bars touch.
  c.Bar(w, '2');
  c.Space(g);
  for (char ch : all)
    for (const char* bar = kPostnet[ch - '0']; *bar; ++bar) {
      // The table character, 2 or 1, is itself the column character that tells a full bar from a
      // half one.
      c.Bar(w, *bar);
      c.Space(g);
    }
  c.Bar(w, '2');
}

void EncodeFim(Columns& c, const String& data) {
  // Clearing bit 0x20 makes a lower-case letter a capital. Data that are not exactly one character
  // long give no letter, and with it an empty pattern.
  const char letter = data.size() == 1 ? static_cast<char>(data[0] & ~0x20) : '\0';
  const char* pattern = letter == 'A' ? "110010011" : letter == 'B' ? "101101101" : letter == 'C' ? "110101011" : "";
  for (const char* p = pattern; *p; ++p) {
    // A space module follows each position, so neighbouring bars stay separate: nine positions
    // take 18 modules.
    const char module[3] = {*p, '0', '\0'};
    c.Modules(module);
  }
}

void EncodeMsi(Columns& c, const String& data, bool calc) {
  String digits;
  for (char ch : data)
    if (IsDigit(ch)) digits += ch;
  // The check digit goes into the local digits only; the data passed in stay without it.
  if (calc) digits += ppMsiCheckDigit(digits);
  c.Modules("110");
  // Each digit is four bits, highest first, with 110 for a set bit and 100 for a clear one: 5 is
  // 0101 and gives 100 110 100 110.
  for (char ch : digits)
    for (int bit = 3; bit >= 0; --bit) c.Modules(((ch - '0') >> bit) & 1 ? "110" : "100");
  c.Modules("100100");
}

// ---- Code 128 ------------------------------------------------------------------------------

// Bar and space widths of the values 0 to 106 (106: the stop without its final bar).
const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

enum CodeSet { kSetNone, kCodeA, kCodeB, kCodeC };

// In the data these codes are single characters above the ASCII range. Characters 211 to 242 stand
// for the control characters that only set A has.
constexpr unsigned char kFnc3 = 201, kFnc2 = 202, kShift = 203, kCodeCSwitch = 204, kCodeBSwitch = 205,
                        kCodeASwitch = 206, kFnc1 = 207, kStartA = 208, kStartB = 209, kStartC = 210;

// The symbol values of Code 128 data, or the first error.
bool Code128Values(const String& data, std::vector<int>& values, String& error) {
  const unsigned char first = data.empty() ? 0 : Code(data[0]);
  // The first character has to name the set, as the meaning of the characters after it depends on
  // that.
  if (first < kStartA || first > kStartC) {
    error = "Code 128 must begin with a start code (#208, #209 or #210)";
    return false;
  }
  CodeSet set = first == kStartA ? kCodeA : first == kStartB ? kCodeB : kCodeC;
  // The start symbol is the first value, so on success the list is never empty; EncodeCode128
  // relies on this.
  values.push_back(first == kStartA ? 103 : first == kStartB ? 104 : 105);
  bool shifted = false;
  for (size_t i = 1; i < data.size(); ++i) {
    const unsigned char ch = Code(data[i]);
    if (ch >= kStartA && ch <= kStartC) {
      error = "A start code can only be placed at the beginning of the symbol";
      return false;
    }
    // Set C is dealt with apart and leaves through the continue below. A shift is never pending
    // here, as the symbol that leads into set C uses it up.
    if (set == kCodeC) {
      if (ch >= kFnc3 && ch <= kCodeCSwitch) {
        error = "Code C does not utilize characters #201 through #204";
        return false;
      }
      if (ch == kCodeBSwitch) values.push_back(100), set = kCodeB;
      else if (ch == kCodeASwitch) values.push_back(101), set = kCodeA;
      else if (ch == kFnc1) values.push_back(102);
      else if (IsDigit(static_cast<char>(ch))) {
        // One symbol holds two digits, so the partner must stand right behind: 1234 gives the
        // values 12 and 34, while 123 fails at the 3.
        if (i + 1 >= data.size() || !IsDigit(data[i + 1])) {
          error = "The Code C portion must contain an even number of digits";
          return false;
        }
        values.push_back((ch - '0') * 10 + (data[i + 1] - '0'));
        // The partner is used up here; the loop then steps over it.
        ++i;
      } else {
        error = "The Code C portion must be numeric";
        return false;
      }
      continue;
    }
    // A shift swaps A and B for one symbol, while set keeps the set to go back to.
    const CodeSet effective = shifted ? (set == kCodeA ? kCodeB : kCodeA) : set;
    const size_t before = values.size();
    if (ch == kShift) {
      if (shifted) {
        error = "You cannot have two shift codes in a row";
        return false;
      }
      values.push_back(98);
      shifted = true;
      // Leaves before the reset at the end of the loop, which would cancel the shift at once.
      continue;
    }
    // The function and switch codes have the same values in A and B, as do characters 32 to 95:
    // "A", character 65, is 33 in both. Only the ranges after these depend on the effective set.
    if (ch == kFnc3) values.push_back(96);
    else if (ch == kFnc2) values.push_back(97);
    else if (ch == kCodeCSwitch) values.push_back(99), set = kCodeC;
    else if (ch == kCodeBSwitch) values.push_back(100), set = kCodeB;
    else if (ch == kCodeASwitch) values.push_back(101), set = kCodeA;
    else if (ch == kFnc1) values.push_back(102);
    else if (ch >= 32 && ch <= 95) values.push_back(ch - 32);
    else if (ch >= 96 && ch <= 127) {
      if (effective != kCodeB) {
        error = "Only Code B can contain the character " + String(1, static_cast<char>(ch));
        return false;
      }
      // Lower-case letters follow on from the shared range: "a", character 97, is 65.
      values.push_back(ch - 32);
    } else if (ch >= 211 && ch <= 242) {
      if (effective != kCodeA) {
        error = "Only Code A can contain characters #211 through #242";
        return false;
      }
      // Maps 211 to 242 onto the values 64 to 95, the same values set B gives to characters 96 to
      // 127, which is why the set must be checked first.
      values.push_back(ch - 147);
    }
    // A character in none of the ranges adds no value, and a pending shift then waits for the next
    // one that does.
    if (values.size() > before) shifted = false;
  }
  return true;
}

void EncodeCode128(Columns& c, TppEncodedBars& result, bool autoEncode) {
  // The chosen encoding is written back, so the returned data give the same symbol with the option
  // off.
  if (autoEncode) result.data = ppCode128AutoEncode(result.data);
  std::vector<int> values;
  // The values may be half filled after an error, so nothing is drawn from them.
  if (!Code128Values(result.data, values, result.error)) return;
  long sum = values[0];
  // The start value counts once and each later one times its position. Start B and "A" give 104 +
  // 33 x 1 = 137, and 137 modulo 103 is 34.
  for (size_t i = 1; i < values.size(); ++i) sum += static_cast<long>(values[i]) * static_cast<long>(i);
  values.push_back(static_cast<int>(sum % 103));
  // Added after the checksum, since the stop has no part in the sum.
  values.push_back(106);
  std::string modules;
  for (int v : values) {
    bool bar = true;
    // Six widths per value, bar first, make 11 modules; the even number of elements lets each
    // symbol begin with a bar.
    for (const char* w = kCode128[v]; *w; ++w, bar = !bar) modules.append(static_cast<size_t>(*w - '0'), bar ? '1' : '0');
  }
  modules += "11";  // the stop's final bar
  // The modules are built one column wide and scaled here by the narrow width; the wide width
  // plays no part in Code 128.
  c.Modules(modules);
}

// ---- automatic Code 128 --------------------------------------------------------------------

// FNC1 is a symbol of its own in every set: in set C it stands between digit pairs and
// keeps the set, so GS1 data (FNC1, then digits) stays in C without taking a digit.
struct AutoClasses {
  explicit AutoClasses(const String& s) : text(s), pairStart(s.size(), false) {
    // Pairs are taken from the left without overlap: in 12345 they begin at 0 and 2, and the 5 is
    // left alone. A digit that ends one pair cannot begin another.
    for (size_t i = 0; i + 1 < s.size(); ++i)
      pairStart[i] = IsDigit(s[i]) && IsDigit(s[i + 1]) && !(i > 0 && pairStart[i - 1]);
  }
  // Characters 32 to 95 and the function codes belong to A and B alike; 211 to 242 belong to A
  // only, and 96 to 127 to B only.
  static bool InA(unsigned char c) {
    return (c >= 32 && c <= 95) || c == kFnc3 || c == kFnc2 || c == kCodeASwitch || c == kFnc1 || (c >= 211 && c <= 242);
  }
  static bool InB(unsigned char c) {
    return (c >= 32 && c <= 127) || c == kFnc3 || c == kFnc2 || c == kCodeBSwitch || c == kFnc1;
  }
  bool InA(size_t i) const { return InA(Code(text[i])); }
  bool InB(size_t i) const { return InB(Code(text[i])); }
  // The range test lets StartsC walk over FNC1s up to the end of the text.
  bool IsFnc1(size_t i) const { return i < text.size() && Code(text[i]) == kFnc1; }
  // The set-C symbol that begins at i, in characters: 2 for a digit pair, 1 for FNC1, 0 for none.
  size_t CUnit(size_t i) const { return pairStart[i] ? 2 : IsFnc1(i) ? 1 : 0; }
  // Whether set C pays from i: a digit pair, or FNC1s leading to one.
  bool StartsC(size_t i) const {
    while (IsFnc1(i)) ++i;
    return i < text.size() && pairStart[i];
  }

  // The set to use from position i: sets are dropped as the characters from i on cannot be
  // encoded in them (set C keeps going while the characters form whole set-C symbols) until
  // one remains; C is preferred, then A, then B.
  CodeSet Choose(size_t i, bool first) const {
    // At the start of the symbol set C costs no extra switch, so even a single pair is enough:
    // 12AB begins in C.
    if (first && StartsC(i)) return kCodeC;
    bool a = true, b = true, c = true;
    size_t nextC = i;  // where the next set-C symbol must begin
    for (size_t j = i; j < text.size(); ++j) {
      a = a && InA(j);
      b = b && InB(j);
      // C is tested only where a set C symbol is due, because the second digit of a pair has no
      // unit of its own and would wrongly rule C out.
      if (c && j == nextC) {
        const size_t unit = CUnit(j);
        c = unit > 0;
        nextC = j + unit;
      }
      const int left = a + b + c;
      // For "Ab", the "A" rules out C and leaves two sets, then the "b" rules out A, so B is
      // chosen.
      if (left == 1) return c ? kCodeC : a ? kCodeA : kCodeB;
      if (left == 0) break;
    }
    // Reached when the text ends with several sets still possible, or when none fits it all. "AB"
    // fits A and B to the end and so takes A.
    if (StartsC(i)) return kCodeC;
    if (InA(i)) return kCodeA;
    return kCodeB;
  }

  // A reference, so the text must outlive this object; ppCode128AutoEncode keeps it in a local.
  const String& text;
  std::vector<bool> pairStart;
};

}  // namespace

// The comparisons are false for a NaN, which gives 0, and the upper bound keeps the rounding
// within an Integer. A module below half a pixel also becomes 0 columns.
Integer TppBarModules::Narrow() const { return n > 0 && n < 1e6f ? RoundColumns(n) : 0; }
Integer TppBarModules::Wide() const {
  // Taken from the exact module rather than the rounded narrow width: 1.4 at ratio 3 is 4.2 and
  // gives 4 columns, not 3.
  const double w = static_cast<double>(n) * wideRatio;
  return w > 0 && w < 1e6 ? RoundColumns(w) : 0;
}

bool ppAllDigits(const String& aText) {
  if (aText.empty()) return false;
  for (char c : aText)
    if (!IsDigit(c)) return false;
  return true;
}

char ppUpcCheckDigit(const String& aDigits) {
  Integer sum = 0;
  for (size_t i = 0; i < aDigits.size(); ++i) sum += DigitAt(aDigits, i) * (i % 2 == 0 ? 3 : 1);
  // The outer modulo turns 10 into 0 for sums that are multiples of 10. 03600029145 weighs 42 + 16
  // = 58 and gets 2.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

char ppEan13CheckDigit(const String& aDigits) {
  Integer sum = 0;
  // The weights start with 1 here because the body has 12 digits, which again puts 3 on the last
  // one. 400638133393 gives 20 + 69 = 89 and so 1.
  for (size_t i = 0; i < aDigits.size(); ++i) sum += DigitAt(aDigits, i) * (i % 2 == 1 ? 3 : 1);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

char ppInt2of5CheckDigit(const String& aDigits) {
  Integer sum = 0;
  // The weight 3 falls on the last digit only for an odd count, the one case in which
  // EncodeInt2of5 calls this.
  for (size_t i = 0; i < aDigits.size(); ++i) sum += DigitAt(aDigits, i) * (i % 2 == 0 ? 3 : 1);
  return static_cast<char>('0' + (sum % 10 == 0 ? 0 : 10 - sum % 10));
}

char ppMsiCheckDigit(const String& aDigits) {
  Integer sum = 0;
  const size_t n = aDigits.size();
  for (size_t k = 0; k < n; ++k) {  // k counts from the rightmost digit
    Integer d = DigitAt(aDigits, n - 1 - k);
    if (k % 2 == 0) {
      d *= 2;
      // Taking off 9 equals adding the two digits of the doubled value: 7 becomes 14 and then 5.
      // 1234567 sums to 26, and 70 - 26 = 44 gives 4.
      if (d >= 10) d -= 9;
    }
    sum += d;
  }
  // Each digit adds at most 9, so the difference is never negative.
  return static_cast<char>('0' + (10 * static_cast<Integer>(n) - sum) % 10);
}

char ppPostnetCheckDigit(const String& aDigits) {
  Integer sum = 0;
  for (size_t i = 0; i < aDigits.size(); ++i) sum += DigitAt(aDigits, i);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

String ppUpcEToUpcA(const String& aSixDigits) {
  String d = aSixDigits.substr(0, std::min<size_t>(aSixDigits.size(), 6));
  // Short input is filled with zeros, so the sixth digit read below exists.
  d.resize(6, '0');
  String expanded;
  // The sixth digit tells where the zeros were squeezed out. 123452 becomes 12200003452 before the
  // leading 0 is added.
  switch (d[5]) {
    case '0':
    case '1':
    case '2': expanded = d.substr(0, 2) + d[5] + "0000" + d.substr(2); break;
    case '3': expanded = d.substr(0, 3) + "00000" + d.substr(3); break;
    case '4': expanded = d.substr(0, 4) + "00000" + d.substr(4); break;
    default: expanded = d.substr(0, 5) + "0000" + d.substr(5); break;
  }
  // The number system 0 makes 12 characters in the first three cases, and the cut drops the sixth
  // digit, which served only as the selector: 123452 ends as 01220000345. The default case has
  // exactly 11 and keeps it.
  return ("0" + expanded).substr(0, 11);
}

String ppCode128AutoEncode(const String& aData) {
  String s;
  for (char ch : aData) {
    const unsigned char c = Code(ch);
    // Shift, switch and start codes already in the data are removed, since the function places its
    // own. Its own output therefore encodes to the same text again. FNC1 to FNC3 are data and
    // stay.
    if ((c >= kShift && c <= kCodeASwitch) || (c >= kStartA && c <= kStartC)) continue;
    s += ch;
  }
  // Nothing left to encode still gives a start code, which Code128Values demands.
  if (s.empty()) return String(1, static_cast<char>(kStartB));
  const AutoClasses k(s);
  CodeSet set = k.Choose(0, true);
  String out(1, static_cast<char>(set == kCodeC ? kStartC : set == kCodeA ? kStartA : kStartB));
  // Writes the switch and updates set in one step, so the two cannot drift apart.
  const auto switchTo = [&](CodeSet to) {
    out += static_cast<char>(to == kCodeC ? kCodeCSwitch : to == kCodeA ? kCodeASwitch : kCodeBSwitch);
    set = to;
  };
  size_t i = 0;
  while (i < s.size()) {
    if (k.pairStart[i]) {
      // Set C is entered only for a pair that ends the data or is followed by another pair. In
      // A12B the digits stay in the current set; in AB1234 the switch comes before the 1.
      if (set != kCodeC && (i + 2 == s.size() || (i + 2 < s.size() && k.pairStart[i + 2]))) switchTo(kCodeC);
      out += s.substr(i, 2);
      i += 2;
      continue;
    }
    const bool last = i + 1 == s.size();
    if (set == kCodeC && k.IsFnc1(i)) {
      // FNC1 keeps set C.
    } else if (set == kCodeC) {
      // Set C cannot go on at a character that begins no pair, so Choose returns A or B here. For
      // 12345 the last digit is reached this way and a switch to A precedes it.
      switchTo(k.Choose(i, false));
    } else if (set == kCodeA && !k.InA(i) && k.InB(i)) {
      // A switch is worth it if the next character fits B too; otherwise one shift covers this
      // character and set A goes on. Testing last first avoids looking past the end.
      if (last || k.InB(i + 1)) switchTo(kCodeB);
      else out += static_cast<char>(kShift);
    } else if (set == kCodeB && !k.InB(i) && k.InA(i)) {
      // The mirror case: in set B, with a character only A has.
      if (last || k.InA(i + 1)) switchTo(kCodeA);
      else out += static_cast<char>(kShift);
    }
    out += s[i];
    ++i;
  }
  return out;
}

TppEncodedBars ppEncodeBars(TppBarCodeType aType, const String& aData, bool aCalcCheckDigit, bool aAutoEncode,
                            const TppBarModules& aModules) {
  TppEncodedBars result;
  result.data = aData;
  // Blank data come back unchanged with an empty pattern and no error.
  if (aData.find_first_not_of(' ') == String::npos) return result;
  Columns c(aModules);
  switch (aType) {
    case bcUPC_A: EncodeUpcA(c, result.data, aCalcCheckDigit); break;
    case bcUPC_E: EncodeUpcE(c, result.data, aCalcCheckDigit); break;
    case bcEAN_13: EncodeEan13(c, result.data, aCalcCheckDigit); break;
    case bcEAN_8: EncodeEan8(c, result.data, aCalcCheckDigit); break;
    case bcInt2of5: EncodeInt2of5(c, result.data, aCalcCheckDigit); break;
    case bcCode128: EncodeCode128(c, result, aAutoEncode); break;
    case bcCode39: EncodeCode39(c, result.data, aModules); break;
    case bcPostnet: EncodePostnet(c, result.data, aModules); break;
    case bcFIM: EncodeFim(c, result.data); break;
    case bcCodabar: EncodeCodabar(c, result.data); break;
    case bcMSI: EncodeMsi(c, result.data, aCalcCheckDigit); break;
  }
  // Only Code 128 sets an error; columns are handed over just when there is none.
  if (result.error.empty()) result.pattern = std::move(c.Out());
  return result;
}

std::string ppEncodeAddOn(const String& aAddOnCode, const TppBarModules& aModules) {
  if (!ppAllDigits(aAddOnCode) || (aAddOnCode.size() != 2 && aAddOnCode.size() != 5)) return std::string();
  Columns c(aModules);
  c.Modules("1011");
  if (aAddOnCode.size() == 2) {
    // For 53, 53 modulo 4 is 1, so the row is AB: the 5 is drawn in set A and the 3 in set B.
    const char* parity = kEan2Parity[(DigitAt(aAddOnCode, 0) * 10 + DigitAt(aAddOnCode, 1)) % 4];
    Digit(c, aAddOnCode[0], parity[0]);
    c.Modules("01");
    Digit(c, aAddOnCode[1], parity[1]);
  } else {
    // For 52495 the sum is 3 x 14 + 9 x 11 = 141, so row 1, BABAA, is used. The value shows only
    // in the parities and is not drawn.
    const Integer s = 3 * (DigitAt(aAddOnCode, 0) + DigitAt(aAddOnCode, 2) + DigitAt(aAddOnCode, 4)) +
                      9 * (DigitAt(aAddOnCode, 1) + DigitAt(aAddOnCode, 3));
    const char* parity = kEan5Parity[s % 10];
    for (size_t i = 0; i < 5; ++i) {
      // The separator stands between digits only, so none follows the last.
      if (i > 0) c.Modules("01");
      Digit(c, aAddOnCode[i], parity[i]);
    }
  }
  // Out returns a reference, so without the move the whole string would be copied.
  return std::move(c.Out());
}
