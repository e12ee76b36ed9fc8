#include "report/script/Parser.h"

#include <array>
#include <cmath>

#include "platform/runtime/NumberText.h"
#include "platform/runtime/SysUtils.h"

namespace {

enum CharClass : Byte { ccWord, ccDigit, ccSpecial, ccQuote, ccBlank, ccBrace, ccOther };

// One class per character code. "^" is no special, so no scan ever produces ttUpArrow.
constexpr std::array<Byte, 256> MakeCharClasses() {
  std::array<Byte, 256> classes{};
  for (int c = 0; c < 256; ++c) classes[static_cast<std::size_t>(c)] = ccOther;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = ccWord;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = ccWord;
  for (int c = 128; c < 256; ++c) classes[static_cast<std::size_t>(c)] = ccWord;
  classes['_'] = ccWord;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = ccDigit;
  for (unsigned char c : {'(', ')', '*', '+', ',', '-', '.', '/', ':', ';', '<', '=', '>', '[', ']'})
    classes[c] = ccSpecial;
  classes['\''] = ccQuote;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) classes[c] = ccBlank;
  classes['{'] = ccBrace;
  return classes;
}

constexpr std::array<Byte, 256> kCharClasses = MakeCharClasses();

Byte ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ReadChar(TStream& stream, char& c) { return stream.Read(&c, 1) == 1; }
void PutBack(TStream& stream, int count = 1) { stream.Seek(-count, soCurrent); }

// Decimal digits as a 32-bit signed integer; false on overflow.
bool DigitsToInteger(const String& digits, Integer& value) {
  Int64 result = 0;
  for (char c : digits) {
    result = result * 10 + (c - '0');
    if (result > INT32_MAX) return false;
  }
  value = static_cast<Integer>(result);
  return !digits.empty();
}

}  // namespace

// ---- TraToken -----------------------------------------------------------------------------

void TraToken::WriteString(TStream& stream, const String& text) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
}

void TraToken::WriteText(TStream& stream) const { WriteString(stream, text_); }

void TraToken::SetUnary(bool unary) {
  isUnary_ = unary;
  if (!unary) return;
  if (tokenType_ == ttPlus) tokenType_ = ttUnaryPlus;
  else if (tokenType_ == ttMinus) tokenType_ = ttUnaryMinus;
}

// ---- words ----------------------------------------------------------------------------------

void TraWordToken::Scan(TStream& stream) {
  char c;
  while (ReadChar(stream, c)) {
    const Byte cls = ClassOf(c);
    if (cls != ccWord && cls != ccDigit) {
      PutBack(stream);
      break;
    }
    text_ += c;
  }
  TraTokenType kind;
  TraDataType dataType;
  if (LookupReservedWord(text_, kind)) {
    tokenType_ = kind;
  } else if (LookupTypeName(text_, dataType)) {
    tokenType_ = ttType;
    dataType_ = dataType;
    if (dataType == daBoolean || dataType == daEnum) typeName_ = text_;
  } else {
    tokenType_ = ttIdentifier;
  }
}

void TraWordToken::WriteDescription(TStream& stream) const {
  WriteString(stream, (tokenType_ == ttIdentifier ? "identifier: " : "reserved word: ") + text_);
}

// ---- numbers --------------------------------------------------------------------------------

// The characters that continue a number change as it is read: digits and the point in the
// integer part; digits, the point and E in the fraction; digits and a sign right after E;
// digits only after that. So an exponent needs a fraction before it: 1E5 is 1 and E5.
void TraNumberToken::Scan(TStream& stream) {
  enum Part { IntegerPart, FractionPart, ExponentStart, ExponentDigits };
  dataType_ = daInteger;
  String integerDigits, fractionDigits, exponentDigits;
  char exponentSign = 0;
  Part part = IntegerPart;
  bool failed = false;
  char c;
  while (ReadChar(stream, c)) {
    if (IsDigit(c)) {
      if (part == IntegerPart) integerDigits += c;
      else if (part == FractionPart) fractionDigits += c;
      else {
        exponentDigits += c;
        part = ExponentDigits;
      }
      continue;
    }
    if (c == '.') {
      if (part == ExponentStart || part == ExponentDigits) {
        failed = true;
        break;
      }
      // Two points end the number before them: "1..5" and "1.5..2" are ranges.
      char next;
      const bool hasNext = ReadChar(stream, next);
      if (hasNext && next == '.') {
        PutBack(stream, 2);
        break;
      }
      if (hasNext) PutBack(stream);
      if (part == FractionPart) {  // "1.2.3": the span up to this point is no number
        failed = true;
        break;
      }
      part = FractionPart;
      dataType_ = daExtended;
      continue;
    }
    if ((c == 'E' || c == 'e') && part == FractionPart) {
      part = ExponentStart;
      continue;
    }
    if ((c == '+' || c == '-') && part == ExponentStart && exponentSign == 0 && exponentDigits.empty()) {
      exponentSign = c;
      continue;
    }
    PutBack(stream);
    break;
  }

  if (!failed && dataType_ == daInteger) {
    failed = !DigitsToInteger(integerDigits, intValue_);
  } else if (!failed) {
    // A literal's point is always '.', whatever the format settings say.
    String literal = integerDigits + "." + (fractionDigits.empty() ? String("0") : fractionDigits);
    if (!exponentDigits.empty()) literal += String("E") + (exponentSign ? String(1, exponentSign) : String()) + exponentDigits;
    long double value = 0;
    // Too large for the 80-bit float would be infinity: no number either.
    failed = !CTextToFloat(literal, value) || !std::isfinite(value);
    if (!failed) floatValue_ = value;
  }
  tokenType_ = failed ? ttError : ttNumber;
}

void TraNumberToken::WriteDescription(TStream& stream) const {
  WriteString(stream, (dataType_ == daInteger ? "integer: " : "float: ") + IntToStr(intValue_));
}

// ---- strings --------------------------------------------------------------------------------

void TraStringToken::Scan(TStream& stream) {
  char c;
  ReadChar(stream, c);  // the opening apostrophe
  String content;
  String source(1, '\'');
  bool failed = false;
  for (;;) {
    if (!ReadChar(stream, c)) {
      failed = true;
      break;
    }
    source += c;
    if (c == '\r' || c == '\n') {
      failed = true;
      break;
    }
    if (c != '\'') {
      content += c;
      continue;
    }
    char next;
    if (!ReadChar(stream, next)) break;
    if (next != '\'') {
      PutBack(stream);
      break;
    }
    content += '\'';
    source += '\'';
  }
  if (failed) {
    tokenType_ = ttError;
    return;
  }
  tokenType_ = ttString;
  dataType_ = daString;
  text_ = stripQuotes_ ? content : source;
}

void TraStringToken::WriteDescription(TStream& stream) const { WriteString(stream, "string: " + text_); }

// ---- comments -------------------------------------------------------------------------------

void TraCommentToken::Scan(TStream& stream) {
  endLine_ = LineNo();
  char c;
  while (ReadChar(stream, c)) {
    text_ += c;
    if (c == '\r') ++endLine_;
    if (c == '}') break;
  }
  tokenType_ = ttComment;
}

void TraCommentToken::WriteDescription(TStream& stream) const {
  String text = "comment: {" + text_.substr(0, 10);
  if (text_.size() > 10) text += "...";
  WriteString(stream, text + "}");
}

// ---- specials and unknown characters ---------------------------------------------------------

void TraSpecialToken::Scan(TStream& stream) {
  char c;
  ReadChar(stream, c);
  text_ = String(1, c);
  TraTokenType kind;
  LookupReservedWord(text_, kind);
  tokenType_ = kind;
  if (kind != ttColon && kind != ttLt && kind != ttGt && kind != ttPeriod) return;
  char next;
  if (!ReadChar(stream, next)) return;
  const String pair = text_ + next;
  if (LookupReservedWord(pair, kind)) {
    text_ = pair;
    tokenType_ = kind;
  } else {
    PutBack(stream);
  }
}

void TraSpecialToken::WriteDescription(TStream& stream) const { WriteString(stream, "special: " + text_); }

void TraErrorToken::Scan(TStream& stream) {
  char c;
  if (ReadChar(stream, c)) text_ = String(1, c);
}

void TraErrorToken::WriteDescription(TStream& stream) const { WriteString(stream, "error: " + text_); }

// ---- TraParser ------------------------------------------------------------------------------

std::unique_ptr<TraToken> TraParser::CreateToken(unsigned char first) const {
  switch (kCharClasses[first]) {
    case ccWord: return std::make_unique<TraWordToken>();
    case ccDigit: return std::make_unique<TraNumberToken>();
    case ccSpecial: return std::make_unique<TraSpecialToken>();
    case ccQuote: {
      auto token = std::make_unique<TraStringToken>();
      token->SetStripQuotes(stripQuotes_);
      return token;
    }
    case ccBrace: return std::make_unique<TraCommentToken>();
    default: return std::make_unique<TraErrorToken>();
  }
}

void TraParser::ClearTokens() {
  errors_.clear();
  tokens_.clear();
}

void TraParser::Tokenize(const String& text) {
  ClearTokens();
  TStringStream stream(text);
  lineNo_ = 1;
  charPos_ = 0;
  for (;;) {
    char c;
    bool have;
    while ((have = ReadChar(stream, c)) && ClassOf(c) == ccBlank) {
      if (c == '\r') {
        charPos_ = 0;
        ++lineNo_;
      } else if (c != '\n') {
        ++charPos_;
      }
    }
    if (!have) break;

    std::unique_ptr<TraToken> token = CreateToken(static_cast<unsigned char>(c));
    PutBack(stream);
    const Int64 start = stream.Position();
    token->SetPosition(lineNo_, charPos_);
    token->Scan(stream);
    // Only a comment token has the comment kind.
    if (token->TokenType() == ttComment) lineNo_ = static_cast<TraCommentToken*>(token.get())->EndLine();
    const Int64 consumed = stream.Position() - start;

    if (token->TokenType() == ttError) {
      auto error = std::make_unique<TraErrorToken>();
      error->SetPosition(token->LineNo(), token->CharPos());
      error->SetTokenType(ttError);
      error->SetText(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(consumed)));
      token = std::move(error);
      errors_.push_back(token.get());
    }
    token->SetSpan(static_cast<Integer>(start), static_cast<Integer>(consumed));
    charPos_ += static_cast<Integer>(consumed);
    if (token->TokenType() == ttComment && dropComments_) continue;
    tokens_.push_back(std::move(token));
  }
}
