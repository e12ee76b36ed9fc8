// Binary form -> text form through the reader's value decoding, and text form -> binary
// form through a small tokenizer and the writer's value encoding.
#include "platform/components/ObjectText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/components/Reader.h"
#include "platform/components/WideText.h"
#include "platform/components/Writer.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr std::size_t kLineLength = 64;
// Gives 64 hex digits a line, as wide as a line of text.
constexpr std::size_t kBytesPerLine = 32;
const char* const kLineBreak = "\r\n";

// Rewrites a C exponent: "1e+20" splits into "1" and "+20", loses the sign and becomes "1E20";
// "1e-07" loses its leading zero too and becomes "1E-7". The character after 'e' is taken to be a
// sign and is dropped unseen unless it is a minus.
String TextFormFloat(Extended v) {
  String s = FloatToCText(v, 15);
  // Exponent as 1E20 / 1E-7, the way the text form has always shown it.
  const std::size_t e = s.find('e');
  if (e != String::npos) {
    String mantissa = s.substr(0, e);
    String exponent = s.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    s = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  return s;
}

// A name the text form reads back as the same name: letters, digits, '_' and '.', not starting
// with a digit or '.'. Property names must not be the words that start or end an object.
bool IsTextName(const String& name, bool property) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  // TextToBinary tests for these words, ignoring case, before it takes a symbol as a property
  // name, so a property called End would close its object.
  return !property || !(SameText(name, "object") || SameText(name, "inherited") || SameText(name, "inline") ||
                        SameText(name, "end"));
}

// --- Binary -> text --------------------------------------------------------------------------

class BinaryToText {
  // Infinity and NaN have no text form that reads back.
  static Extended Finite(Extended v) {
    if (!std::isfinite(v)) throw EReadError("Invalid floating point value");
    return v;
  }
  // Names the text form could not read back are the binary form's error.
  static const String& Named(const String& name, bool property = false) {
    if (!IsTextName(name, property)) throw EReadError("Invalid name \"" + name.substr(0, 64) + "\" for the text form");
    return name;
  }

 public:
  BinaryToText(TStream& input, TStream& output) : reader_(input), output_(output) {}

  // Converts one component with everything nested in it. The last Flush writes what Put still
  // holds in text_.
  void Run() {
    reader_.ReadSignature();
    ConvertObject(0);
    Flush();
  }

 private:
  void Put(const String& s) {
    text_ += s;
    // Text gathers in memory and goes out in large blocks; a conversion that throws leaves the
    // current block unwritten.
    if (text_.size() >= 64 * 1024) Flush();
  }
  void Flush() {
    if (!text_.empty()) output_.WriteBuffer(text_.data(), static_cast<Integer>(text_.size()));
    text_.clear();
  }
  void Indent(int level) { Put(String(static_cast<std::size_t>(level) * 2, ' ')); }
  void NewLine(int level) {
    Put(kLineBreak);
    Indent(level);
  }

  // A class TButton named Ok with child position 2 comes out at level 1 as "  object Ok: TButton
  // [2]". The binary form stores the class name before the name and the text shows them the other
  // way round, so both are read before either is put.
  void ConvertObject(int level) {
    // Bounds the recursion, so that a damaged stream ends in an error and not in an exhausted
    // stack.
    if (level > 200) reader_.ReadError("Nesting too deep");
    Byte flags;
    int position;
    reader_.ReadPrefix(flags, position);
    const String className = Named(reader_.ReadStr());
    const String name = reader_.ReadStr();
    if (!name.empty()) Named(name);
    Indent(level);
    // When both flags are set, inherited wins and the inline mark does not appear in the text.
    Put((flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ");
    if (!name.empty()) Put(name + ": ");
    Put(className);
    if (flags & ffChildPos) {
      Put(" [");
      Put(IntToStr(position));
      Put("]");
    }
    Put(kLineBreak);
    while (!reader_.EndOfList()) ConvertProperty(level + 1);
    // The record holds two lists, the properties and then the child objects, each with its own end
    // marker.
    reader_.ReadListEnd();
    while (!reader_.EndOfList()) ConvertObject(level + 1);
    reader_.ReadListEnd();
    Indent(level);
    Put(String("end") + kLineBreak);
  }

  void ConvertProperty(int level) {
    Indent(level);
    Put(Named(reader_.ReadStr(), true) + " = ");
    ConvertValue(level);
    Put(kLineBreak);
  }

  // Runs of characters that `plain` lets stand go in quotes, the rest as #n codes; a text
  // longer than a line starts on a line of its own, and lines break with " +".
  template <class Text, class Plain>
  void ConvertText(const Text& s, int level, Plain plain) {
    using Code = std::make_unsigned_t<typename Text::value_type>;
    // Without the quotes nothing would stand after the equals sign, and the parser would take the
    // next token as the value.
    if (s.empty()) {
      Put("''");
      return;
    }
    if (s.size() > kLineLength) NewLine(level + 1);
    std::size_t i = 0;
    // Marks where the current line began as an index into s, so a line is measured in characters
    // of the value, not in columns. 100 plain characters give a piece of 64, a " +" and a piece of
    // 36.
    std::size_t lineStart = 0;
    while (i < s.size()) {
      bool lineBreak = false;
      // The unsigned type keeps characters above 127 positive, both for the comparison in plain
      // and for the number after '#'.
      const Code c = static_cast<Code>(s[i]);
      if (plain(c)) {
        const std::size_t j = i;
        do ++i;
        while (i < s.size() && plain(static_cast<Code>(s[i])) && i - lineStart < kLineLength);
        if (i - lineStart >= kLineLength) lineBreak = true;
        String piece;
        piece.reserve(i - j);
        for (std::size_t k = j; k < i; ++k) piece.push_back(static_cast<char>(s[k]));
        Put("'");
        Put(piece);
        Put("'");
      } else {
        Put("#");
        Put(IntToStr(static_cast<Integer>(c)));
        ++i;
        if (i - lineStart >= kLineLength) lineBreak = true;
      }
      // Nothing may follow the last piece: exactly 64 characters ask for a break but get no " +",
      // which would promise a further piece.
      if (lineBreak && i < s.size()) {
        Put(" +");
        NewLine(level + 1);
        lineStart = i;
      }
    }
  }

  // 8-bit text keeps its high characters; wide text quotes only 7-bit ones.
  void ConvertString(const String& s, int level) {
    // The quote itself is not plain, so it's becomes 'it'#39's'.
    ConvertText(s, level, [](unsigned char c) { return c >= ' ' && c != '\''; });
  }

  void ConvertWideString(const WideString& w, int level) {
    // Quoted characters of a wide text pass through AnsiToWide when read back, so the others are
    // written as codes, which are taken over unchanged.
    ConvertText(w, level, [](char16_t c) { return c >= ' ' && c < 0x7F && c != '\''; });
  }

  void ConvertValue(int level) {
    if (level > 200) reader_.ReadError("Nesting too deep");
    // This only looks at the tag. The branches below still have to consume it, through ReadValue
    // or the typed read.
    const TValueType v = reader_.NextValue();
    switch (v) {
      case vaList: {
        reader_.ReadValue();
        Put("(");
        while (!reader_.EndOfList()) {
          NewLine(level + 1);
          ConvertValue(level + 1);
        }
        reader_.ReadListEnd();
        Put(")");
        return;
      }
      case vaInt8: case vaInt16: case vaInt32: case vaInt64: Put(IntToStr(reader_.ReadInt64())); return;
      case vaExtended: case vaDouble: {
        // A whole number keeps a point, or the text would read back as an integer.
        String text = TextFormFloat(Finite(reader_.ReadFloat()));
        // A text such as "3" becomes "3.0"; "1E20" is left alone, since ReadNumber takes the
        // exponent as the mark of a float.
        if (text.find_first_of(".E") == String::npos) text += ".0";
        Put(text);
        return;
      }
      // The suffix alone makes ReadNumber treat the number as a float, so a whole value needs no
      // ".0" here or in the two cases with other suffixes.
      case vaSingle: Put(TextFormFloat(Finite(reader_.ReadFloat())) + "s"); return;
      // The text shows the amount in ten-thousandths: 12.5 is written as 125000c, and TextToBinary
      // hands that number back to Currency::FromUnits.
      case vaCurrency: Put(TextFormFloat(reader_.ReadCurrency().ToExtended() * 10000) + "c"); return;
      case vaDate: Put(TextFormFloat(Finite(reader_.ReadFloat())) + "d"); return;
      case vaString: case vaLString: ConvertString(reader_.ReadString(), level); return;
      case vaWString: case vaUTF8String: ConvertWideString(reader_.ReadWideString(), level); return;
      case vaIdent: Put(Named(reader_.ReadIdent())); return;
      case vaFalse: case vaTrue: case vaNil: case vaNull: Put(reader_.ReadIdent()); return;
      case vaBinary: {
        const std::vector<Byte> bytes = reader_.ReadBinary();
        Put("{");
        static const char hex[] = "0123456789ABCDEF";
        // A short value stays on the property's line; a long one starts every line afresh.
        const bool multiLine = bytes.size() >= kBytesPerLine;
        for (std::size_t i = 0; i < bytes.size(); i += kBytesPerLine) {
          if (multiLine) NewLine(level + 1);
          String line;
          for (std::size_t k = i; k < bytes.size() && k < i + kBytesPerLine; ++k) {
            line.push_back(hex[bytes[k] >> 4]);
            line.push_back(hex[bytes[k] & 15]);
          }
          Put(line);
        }
        Put("}");
        return;
      }
      case vaSet: {
        reader_.ReadValue();
        Put("[");
        bool first = true;
        // A set carries no count. An empty string ends it, so no member can have an empty name.
        for (;;) {
          const String name = reader_.ReadStr();
          if (name.empty()) break;
          Named(name);
          if (!first) Put(", ");
          Put(name);
          first = false;
        }
        Put("]");
        return;
      }
      case vaCollection: {
        reader_.ReadValue();
        Put("<");
        while (!reader_.EndOfList()) {
          NewLine(level + 1);
          Put("item");
          const TValueType next = reader_.NextValue();
          // An integer in front of an item's property list is its optional index, shown in
          // brackets after "item". Without one the list begins at once.
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            Put(" [");
            Put(IntToStr(reader_.ReadInt64()));
            Put("]");
          }
          Put(kLineBreak);
          reader_.ReadListBegin();
          while (!reader_.EndOfList()) ConvertProperty(level + 2);
          reader_.ReadListEnd();
          Indent(level + 1);
          Put("end");
        }
        reader_.ReadListEnd();
        Put(">");
        return;
      }
    }
  }

  TReader reader_;
  TStream& output_;
  String text_;
};

// --- Text -> binary --------------------------------------------------------------------------

enum TokenKind { tokEOF, tokSymbol, tokString, tokInteger, tokFloat, tokChar };

// Splits the text into tokens and holds one at a time: the constructor reads the first and Next
// replaces it. The value accessors belong to the current kind only, so FloatValue means something
// while Kind is tokFloat and WideValue while Wide is true for a tokString.
class Parser {
 public:
  explicit Parser(String text) : text_(std::move(text)) { Next(); }

  TokenKind Kind() const { return kind_; }
  const String& Token() const { return token_; }
  int Line() const { return tokenLine_; }
  char Char() const { return kind_ == tokChar ? token_[0] : 0; }
  bool IsChar(char c) const { return kind_ == tokChar && token_[0] == c; }
  // Keywords match in any case, but a quoted 'end' is a tokString and cannot pass for one.
  bool IsSymbol(const char* s) const { return kind_ == tokSymbol && SameText(token_, s); }
  Int64 IntValue() const { return intValue_; }
  Extended FloatValue() const { return floatValue_; }
  char FloatSuffix() const { return suffix_; }
  bool Wide() const { return wide_; }
  const WideString& WideValue() const { return wideValue_; }

  [[noreturn]] void Error(const String& what) const {
    throw EParserError("Line " + IntToStr(tokenLine_) + ": " + what);
  }
  void Expect(char c) {
    if (!IsChar(c)) Error(String(1, c) + " expected");
    Next();
  }
  String ExpectSymbol() {
    if (kind_ != tokSymbol) Error("Identifier expected");
    // Next clears token_, so the name has to be copied first.
    String s = token_;
    Next();
    return s;
  }

  void Next() {
    SkipBlanks();
    // Taken after the blanks and before the token, so an error names the line where the token
    // starts, even when a string runs on over several lines.
    tokenLine_ = line_;
    token_.clear();
    suffix_ = 0;
    if (pos_ >= text_.size()) {
      kind_ = tokEOF;
      return;
    }
    const char c = text_[pos_];
    if (IsIdentStart(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) ++pos_;
      // Dots belong to the symbol, so a property Font.Size or a reference Module.Comp is a single
      // token.
      token_ = text_.substr(start, pos_ - start);
      kind_ = tokSymbol;
      return;
    }
    if (c == '\'' || c == '#') {
      ReadStringToken();
      return;
    }
    if (c == '$') {
      ++pos_;
      const std::size_t start = pos_;
      while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ == start || pos_ - start > 16) Error("Invalid hexadecimal number");
      // All 64 bits may be given, and the top one becomes the sign: $FFFFFFFFFFFFFFFF is -1.
      intValue_ = static_cast<Int64>(std::stoull(text_.substr(start, pos_ - start), nullptr, 16));
      kind_ = tokInteger;
      return;
    }
    // A sign belongs to a number only when a digit follows directly; otherwise it becomes a
    // tokChar of its own.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        ((c == '-' || c == '+') && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      ReadNumber();
      return;
    }
    token_ = String(1, c);
    ++pos_;
    kind_ = tokChar;
  }

  // Hex digits of a binary value, up to the closing brace (which stays the next token).
  std::vector<Byte> ReadHexBlock() {
    std::vector<Byte> bytes;
    // Holds the first digit of a pair until the second arrives, or -1 when none is waiting. "4F"
    // gives 4 * 16 + 15 = 79. Blanks are skipped before each digit, so a pair may even be split
    // across lines.
    int half = -1;
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size()) Error("} expected");
      const char c = text_[pos_];
      if (c == '}') break;
      if (!std::isxdigit(static_cast<unsigned char>(c))) Error("Invalid binary value");
      const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
      if (half < 0) half = v;
      else {
        bytes.push_back(static_cast<Byte>(half * 16 + v));
        half = -1;
      }
      ++pos_;
    }
    // A digit left without its partner means an odd count, which does not make whole bytes.
    if (half >= 0) Error("Invalid binary value");
    ++pos_;  // the closing brace
    // The token after the brace is now current, so the caller must not call Next again.
    Next();
    return bytes;
  }

 private:
  static bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Counted before the test below, as a line feed is itself one of the blanks being skipped.
      if (c == '\n') ++line_;
      // Without the unsigned cast a character above 127 could compare as negative and be skipped
      // as a blank.
      if (static_cast<unsigned char>(c) > ' ') break;
      ++pos_;
    }
  }

  void ReadNumber() {
    const std::size_t start = pos_;
    if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
    bool isFloat = false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) ++pos_;
      else if (c == '.' && !isFloat) { isFloat = true; ++pos_; }
      else if ((c == 'e' || c == 'E') && pos_ + 1 < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '-' || text_[pos_ + 1] == '+')) {
        isFloat = true;
        // Takes the E together with the sign or digit after it; a sign met on its own would end
        // the number. "1.5E-7" is therefore one token.
        pos_ += 2;
      } else break;
    }
    token_ = text_.substr(start, pos_ - start);
    // A letter is a suffix only when no letter, digit or underscore follows: "12d" is one float
    // token, "12days" is the integer 12 and then a symbol. The test for 0 is there because strchr
    // also finds the terminating zero of its list.
    if (pos_ < text_.size() && std::strchr("sScCdD", text_[pos_]) && text_[pos_] != 0 &&
        !(pos_ + 1 < text_.size() && IsIdentChar(text_[pos_ + 1]))) {
      suffix_ = static_cast<char>(std::toupper(text_[pos_]));
      ++pos_;
      isFloat = true;
    }
    if (isFloat) {
      // Out of range is infinity, which the text form cannot write back.
      if (!CTextToFloat(token_, floatValue_) || !std::isfinite(floatValue_)) Error("Invalid number " + token_);
      kind_ = tokFloat;
    } else {
      if (!TryStrToInt64(token_, intValue_)) Error("Invalid number " + token_);
      kind_ = tokInteger;
    }
  }

  // 'pieces' and #n joined; a '+' between pieces continues the string, also across lines.
  void ReadStringToken() {
    struct Piece {
      char16_t code;
      bool fromText;  // an 8-bit character of the text, not a #n code
    };
    // Whether the string is wide is known only after its last code, so the characters wait here
    // with their origin. In 'a'#8364 the code makes the whole string wide, and the earlier a is
    // then widened too.
    std::vector<Piece> value;
    bool wide = false;
    for (;;) {
      if (pos_ >= text_.size()) break;
      const char c = text_[pos_];
      if (c == '\'') {
        ++pos_;
        for (;;) {
          // A quoted piece cannot cross a line end; a longer string has to close its quote and go
          // on after a '+'.
          if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') Error("Unterminated string");
          if (text_[pos_] == '\'') {
            // A doubled quote stands for one quote character, so 'it''s' reads as it's.
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              value.push_back({u'\'', true});
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          value.push_back({static_cast<char16_t>(static_cast<unsigned char>(text_[pos_])), true});
          ++pos_;
        }
      } else if (c == '#') {
        ++pos_;
        const std::size_t start = pos_;
        long n = 0;
        if (pos_ < text_.size() && text_[pos_] == '$') {
          ++pos_;
          while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
          // The count includes the '$', so one to four hex digits are allowed.
          if (pos_ - start < 2 || pos_ - start > 5) Error("Invalid character code");
          n = std::stol(text_.substr(start + 1, pos_ - start - 1), nullptr, 16);
        } else {
          while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
          if (pos_ == start || pos_ - start > 5) Error("Invalid character code");
          n = std::stol(text_.substr(start, pos_ - start));
        }
        // Five decimal digits reach 99999, so the range needs its own test.
        if (n > 0xFFFF) Error("Invalid character code");
        if (n > 255) wide = true;
        value.push_back({static_cast<char16_t>(n), false});
      } else {
        // Looks ahead without moving pos_. Only blanks, a '+', blanks and then a quote or '#'
        // continue the string; anything else ends it here and leaves the '+' for Next to read as a
        // separate token.
        std::size_t look = pos_;
        while (look < text_.size() && static_cast<unsigned char>(text_[look]) <= ' ') ++look;
        if (look >= text_.size() || text_[look] != '+') break;
        std::size_t after = look + 1;
        while (after < text_.size() && static_cast<unsigned char>(text_[after]) <= ' ') ++after;
        if (after >= text_.size() || (text_[after] != '\'' && text_[after] != '#')) break;
        // These blanks bypass SkipBlanks, so their line feeds are counted here to keep later error
        // lines right.
        for (std::size_t k = pos_; k < after; ++k)
          if (text_[k] == '\n') ++line_;
        pos_ = after;
      }
    }
    wide_ = wide;
    token_.clear();
    wideValue_.clear();
    for (const Piece& p : value) {
      // In a narrow string the codes are at most 255 and go in as single bytes, whether they came
      // from quotes or from #n.
      if (!wide) token_.push_back(static_cast<char>(p.code));
      else if (p.fromText) wideValue_ += detail::AnsiToWide(String(1, static_cast<char>(p.code)));
      else wideValue_.push_back(p.code);
    }
    kind_ = tokString;
  }

  String text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int tokenLine_ = 1;
  TokenKind kind_ = tokEOF;
  String token_;
  Int64 intValue_ = 0;
  Extended floatValue_ = 0;
  char suffix_ = 0;
  bool wide_ = false;
  WideString wideValue_;
};

// Walks the tokens by recursive descent and writes each part as soon as it has been read. Each
// Convert method begins on the first token of its part and leaves the parser on the token after
// it, a rule that new cases must keep.
class TextToBinary {
 public:
  TextToBinary(String text, TStream& output) : parser_(std::move(text)), writer_(output) {}

  void Run() {
    writer_.WriteSignature();
    ConvertObject(0);
    writer_.FlushBuffer();
  }

 private:
  void ConvertObject(int depth) {
    if (depth > 200) parser_.Error("Nesting too deep");
    Byte flags = 0;
    if (parser_.IsSymbol("inherited")) flags = ffInherited;
    else if (parser_.IsSymbol("inline")) flags = ffInline;
    else if (!parser_.IsSymbol("object")) parser_.Error("'object' expected");
    parser_.Next();
    String name;
    // In "object TButton" the first symbol is the class, in "object Ok: TButton" it is the name.
    // It is taken as the class until a colon shows otherwise.
    String className = parser_.ExpectSymbol();
    if (parser_.IsChar(':')) {
      parser_.Next();
      name = className;
      className = parser_.ExpectSymbol();
    }
    int position = 0;
    if (parser_.IsChar('[')) {
      parser_.Next();
      if (parser_.Kind() != tokInteger) parser_.Error("Integer expected");
      position = static_cast<int>(parser_.IntValue());
      flags |= ffChildPos;
      parser_.Next();
      parser_.Expect(']');
    }
    // WriteStr puts a single length byte in front, hence 255 for a name. A class name has to stop
    // at 239, since a first byte of 0xF0 or more is read as a prefix.
    if (name.size() > 255) parser_.Error("Name too long");
    if (className.size() > kLongestClassName) parser_.Error("Class name too long");
    writer_.WritePrefix(flags, position);
    writer_.WriteStr(className);
    writer_.WriteStr(name);
    while (!IsObjectStart() && !parser_.IsSymbol("end")) ConvertProperty(depth);
    writer_.WriteListEnd();
    while (IsObjectStart()) ConvertObject(depth + 1);
    writer_.WriteListEnd();
    // Once the first child object has begun, only another object or 'end' may follow; a property
    // placed after a child ends up here.
    if (!parser_.IsSymbol("end")) parser_.Error("'end' expected");
    parser_.Next();
  }

  bool IsObjectStart() const {
    return parser_.IsSymbol("object") || parser_.IsSymbol("inherited") || parser_.IsSymbol("inline");
  }

  void ConvertProperty(int depth) {
    if (parser_.Kind() != tokSymbol) parser_.Error("Identifier expected");
    const String name = parser_.Token();
    if (name.size() > 255) parser_.Error("Name too long");
    parser_.Next();
    parser_.Expect('=');
    writer_.WriteStr(name);
    ConvertValue(depth);
  }

  void ConvertValue(int depth) {
    if (depth > 200) parser_.Error("Nesting too deep");
    switch (parser_.Kind()) {
      case tokInteger:
        writer_.WriteInteger(parser_.IntValue());
        parser_.Next();
        return;
      case tokFloat: {
        // Each suffix stores a narrower kind; a value outside it is the text's error.
        const Extended v = parser_.FloatValue();
        // The C suffix carries ten-thousandths that must fit an Int64, whose largest value is
        // about 9.22e18, so its limit lies just below that.
        const Extended limit = parser_.FloatSuffix() == 'S'   ? std::numeric_limits<Single>::max()
                               : parser_.FloatSuffix() == 'D' ? std::numeric_limits<Double>::max()
                               : parser_.FloatSuffix() == 'C' ? 9.2e18L
                                                              : std::numeric_limits<Extended>::max();
        if (!(std::fabs(v) <= limit)) parser_.Error("Invalid number " + parser_.Token());
        switch (parser_.FloatSuffix()) {
          case 'S': writer_.WriteSingle(static_cast<Single>(parser_.FloatValue())); break;
          // The number is already in units, so it is only rounded to a whole one: 125000c gives
          // 125000 units, which is 12.5.
          case 'C': writer_.WriteCurrency(Currency::FromUnits(static_cast<Int64>(std::llroundl(parser_.FloatValue())))); break;
          case 'D': writer_.WriteDate(static_cast<TDateTime>(parser_.FloatValue())); break;
          default: writer_.WriteFloat(parser_.FloatValue()); break;
        }
        parser_.Next();
        return;
      }
      case tokString:
        if (parser_.Wide()) writer_.WriteWideString(parser_.WideValue());
        else writer_.WriteString(parser_.Token());
        parser_.Next();
        return;
      case tokSymbol:
        if (parser_.Token().size() > 255) parser_.Error("Name too long");
        // True, False and nil come through here as well, because the parser sees them as ordinary
        // symbols.
        writer_.WriteIdent(parser_.Token());
        parser_.Next();
        return;
      case tokChar:
        break;
      case tokEOF:
        parser_.Error("Value expected");
    }
    // Error does not return, so only a tokChar gets this far, and Char gives its character.
    switch (parser_.Char()) {
      case '[': {
        parser_.Next();
        writer_.WriteValue(vaSet);
        // For "[]" the loop is skipped and only the terminator below is written. Inside the loop a
        // comma must be followed by another name.
        if (!parser_.IsChar(']')) {
          for (;;) {
            const String ident = parser_.ExpectSymbol();
            if (ident.size() > 255) parser_.Error("Name too long");
            writer_.WriteStr(ident);
            if (parser_.IsChar(']')) break;
            parser_.Expect(',');
          }
        }
        // The empty string is the end mark that BinaryToText looks for when it reads a set.
        writer_.WriteStr(String());
        parser_.Next();
        return;
      }
      case '(': {
        parser_.Next();
        writer_.WriteListBegin();
        while (!parser_.IsChar(')')) {
          if (parser_.Kind() == tokEOF) parser_.Error(") expected");
          // Null is written as the byte that ends a list: the list would end here.
          if (parser_.IsSymbol("Null")) parser_.Error("Null cannot be an item of a list");
          // Items have no separator: two strings in a row are two items, while a '+' between them
          // makes ReadStringToken join them into one.
          ConvertValue(depth + 1);
        }
        parser_.Next();
        writer_.WriteListEnd();
        return;
      }
      case '{': {
        // Must be called while '{' is still the current token, with pos_ just behind it; a Next
        // here would swallow the first digits as a number or symbol.
        const std::vector<Byte> bytes = parser_.ReadHexBlock();
        writer_.WriteBinary(bytes.data(), static_cast<Integer>(bytes.size()));
        return;
      }
      case '<': {
        parser_.Next();
        writer_.WriteValue(vaCollection);
        while (!parser_.IsChar('>')) {
          if (!parser_.IsSymbol("item")) parser_.Error("'item' expected");
          parser_.Next();
          if (parser_.IsChar('[')) {
            parser_.Next();
            if (parser_.Kind() != tokInteger) parser_.Error("Integer expected");
            // The index goes out before the item's list begins, the place where BinaryToText looks
            // for it.
            writer_.WriteInteger(parser_.IntValue());
            parser_.Next();
            parser_.Expect(']');
          }
          writer_.WriteListBegin();
          while (!parser_.IsSymbol("end")) {
            if (parser_.Kind() == tokEOF) parser_.Error("'end' expected");
            ConvertProperty(depth + 1);
          }
          parser_.Next();
          writer_.WriteListEnd();
        }
        parser_.Next();
        // Closes the collection itself, which was opened by its tag alone; the items have closed
        // their own lists above.
        writer_.WriteListEnd();
        return;
      }
      default:
        parser_.Error("Invalid property value");
    }
  }

  Parser parser_;
  TWriter writer_;
};

// Reads from the current position until Read returns nothing more. The parser looks ahead by
// index, so it needs the whole text in memory.
String ReadAll(TStream& input) {
  String text;
  char chunk[8192];
  for (;;) {
    const Integer n = input.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

void ObjectBinaryToText(TStream& Input, TStream& Output) {
  BinaryToText converter(Input, Output);
  converter.Run();
}

void ObjectTextToBinary(TStream& Input, TStream& Output) {
  // The input is read to its end, even when more text follows the root object's 'end'.
  TextToBinary converter(ReadAll(Input), Output);
  converter.Run();
}

// Judges by the first six bytes and then restores the position. "Inherited Form1" gives "Inheri",
// which equals the keyword cut to six characters, ignoring case. The keyword has to stand right at
// the position: a leading blank gives sofUnknown.
TStreamOriginalFormat TestStreamFormat(TStream& Stream) {
  const Int64 pos = Stream.Position();
  char head[6] = {};
  const Integer n = Stream.Read(head, 6);
  Stream.SetPosition(pos);
  if (n >= 4 && std::memcmp(head, kFilerSignature, 4) == 0) return sofBinary;
  // A failed read may return a negative count, which becomes an empty start that matches no
  // keyword.
  const String start(head, static_cast<std::size_t>(std::max<Integer>(n, 0)));
  for (const char* keyword : {"object", "inherited", "inline"}) {
    const String prefix = String(keyword).substr(0, 6);
    if (start.size() == prefix.size() && SameText(start, prefix)) return sofText;
  }
  return sofUnknown;
}

String ObjectBinaryToText(const String& Binary) {
  TStringStream input(Binary);
  TStringStream output;
  ObjectBinaryToText(input, output);
  return output.DataString();
}

// The result holds raw bytes in a String, zeros included, so its length must come from size() and
// not from a terminating zero.
String ObjectTextToBinary(const String& Text) {
  TStringStream input(Text);
  TStringStream output;
  ObjectTextToBinary(input, output);
  return output.DataString();
}
