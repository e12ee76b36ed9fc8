/*
 * Turns program text into a list of typed tokens. Tokenize walks the text once: it skips blanks,
 * picks a token class from the first character's entry in the class table, steps back onto that
 * character and lets the token's Scan consume its own characters through the shared TraScanner.
 * The scanner position is the one cursor between them, so a Scan must leave it just past the
 * characters it takes. A Scan that cannot read its characters sets ttError, and Tokenize then puts
 * an error token in its place. Tokens live in the parser's blocks until the next ClearTokens; the
 * token and error lists merely point at them.
 */
#include "report/script/Parser.h"

#include <array>
#include <cmath>
#include <string_view>

#include "platform/runtime/NumberText.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The class of a token's first character decides which token CreateToken makes. Tokenize consumes
// ccBlank before that, and ccOther leads to a one-character unreadable token.
enum CharClass : Byte { ccWord, ccDigit, ccSpecial, ccQuote, ccBlank, ccBrace, ccOther };

// One class per character code. "^" is no special, so no scan ever produces ttUpArrow.
constexpr std::array<Byte, 256> MakeCharClasses() {
  std::array<Byte, 256> classes{};
  // The array starts zeroed, and zero is ccWord, so this fill is needed: without it control
  // characters and signs such as "#" would be read as words.
  for (int c = 0; c < 256; ++c) classes[static_cast<std::size_t>(c)] = ccOther;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = ccWord;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = ccWord;
  // Bytes from 128 up count as word characters, so the bytes of accented or multi-byte letters
  // stay together in one word instead of becoming unreadable tokens.
  for (int c = 128; c < 256; ++c) classes[static_cast<std::size_t>(c)] = ccWord;
  classes['_'] = ccWord;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = ccDigit;
  for (unsigned char c : {'(', ')', '*', '+', ',', '-', '.', '/', ':', ';', '<', '=', '>', '[', ']'})
    classes[c] = ccSpecial;
  classes['\''] = ccQuote;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) classes[c] = ccBlank;
  // The closing brace gets no class of its own: inside a comment the comment's Scan looks for it,
  // and a stray one outside falls under ccOther.
  classes['{'] = ccBrace;
  return classes;
}

constexpr std::array<Byte, 256> kCharClasses = MakeCharClasses();

// The cast matters where char is signed: a byte such as 0xE9 would otherwise give a negative index
// into the table.
Byte ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits as a 32-bit signed integer; false on overflow.
bool DigitsToInteger(std::string_view digits, Integer& value) {
  // The limit is tested after each digit, so the Int64 never holds more than ten times INT32_MAX
  // plus 9 and cannot overflow itself, however long the literal is. 2147483647 passes, 2147483648
  // returns false and leaves value untouched.
  Int64 result = 0;
  for (char c : digits) {
    result = result * 10 + (c - '0');
    if (result > INT32_MAX) return false;
  }
  value = static_cast<Integer>(result);
  return !digits.empty();
}

}  // namespace

// ---- TraScanner ---------------------------------------------------------------------------

TraScanner::TWordKind TraScanner::KindOf(const String& aWord) {
  // Plain identifiers are cached too, with the default kind, so a word that is in neither registry
  // does not cause a second pair of lookups.
  if (const TWordKind* known = kinds_.Find(aWord)) return *known;
  TWordKind kind;
  TraTokenType reserved;
  TraDataType dataType;
  // Reserved words are asked first, so a word known to both lookups is a reserved word and never a
  // type.
  if (LookupReservedWord(aWord, reserved)) {
    kind.TokenType = reserved;
  } else if (LookupTypeName(aWord, dataType)) {
    kind.TokenType = ttType;
    kind.DataType = dataType;
  }
  kinds_[aWord] = kind;
  return kind;
}

// ---- TraToken -----------------------------------------------------------------------------

void TraToken::WriteString(TStream& stream, const String& text) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
}

void TraToken::WriteText(TStream& stream) const { WriteString(stream, text_); }

// Just plus and minus have a unary kind of their own; with any other kind the flag is set and the
// kind stays as it is.
void TraToken::SetUnary(bool unary) {
  isUnary_ = unary;
  if (!unary) return;
  if (tokenType_ == ttPlus) tokenType_ = ttUnaryPlus;
  else if (tokenType_ == ttMinus) tokenType_ = ttUnaryMinus;
}

// ---- words ----------------------------------------------------------------------------------

void TraWordToken::Scan(TraScanner& source) {
  const std::string_view text = source.Text();
  const std::size_t start = source.Position();
  // Digits continue a word but cannot start one: "a1" is one word, while "1a" gives the number 1
  // and then the word "a".
  std::size_t end = start;
  while (end < text.size() && (ClassOf(text[end]) == ccWord || ClassOf(text[end]) == ccDigit)) ++end;
  source.MoveTo(end);
  text_.assign(text.data() + start, end - start);
  const TraScanner::TWordKind kind = source.KindOf(text_);
  tokenType_ = kind.TokenType;
  dataType_ = kind.DataType;
  if (tokenType_ == ttType && (dataType_ == daBoolean || dataType_ == daEnum)) typeName_ = text_;
}

void TraWordToken::WriteDescription(TStream& stream) const {
  WriteString(stream, (tokenType_ == ttIdentifier ? "identifier: " : "reserved word: ") + text_);
}

// ---- numbers --------------------------------------------------------------------------------

// The characters that continue a number change as it is read: digits and the point in the
// integer part; digits, the point and E in the fraction; digits and a sign right after E;
// digits only after that. So an exponent needs a fraction before it: 1E5 is 1 and E5. The
// parts are kept as spans of the source.
void TraNumberToken::Scan(TraScanner& source) {
  enum Part { IntegerPart, FractionPart, ExponentStart, ExponentDigits };
  const std::string_view text = source.Text();
  // The number counts as an integer until a decimal point is accepted, so the type chooses between
  // the two conversions after the loop.
  dataType_ = daInteger;
  std::size_t integerStart = source.Position(), integerEnd = integerStart;
  std::size_t fractionStart = 0, fractionEnd = 0, exponentStart = 0, exponentEnd = 0;
  char exponentSign = 0;
  Part part = IntegerPart;
  bool failed = false;
  char c = 0;
  while (source.Read(c)) {
    const std::size_t at = source.Position();  // just past c
    if (IsDigit(c)) {
      if (part == IntegerPart) integerEnd = at;
      else if (part == FractionPart) fractionEnd = at;
      else {
        // The exponent's span starts at its first digit, past E and any sign. In "1.5E-3" the
        // integer span is 0 to 1, the fraction 2 to 3 and the exponent 5 to 6; the sign is kept
        // apart and put back when the literal is built.
        if (part == ExponentStart) exponentStart = at - 1;
        exponentEnd = at;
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
      if (at < text.size() && text[at] == '.') {
        source.Back();
        break;
      }
      if (part == FractionPart) {  // "1.2.3": the span up to this point is no number
        failed = true;
        break;
      }
      part = FractionPart;
      // Start and end are set together so that "1." has an empty fraction; the literal then gets a
      // "0" and is read as 1.0.
      fractionStart = fractionEnd = at;
      dataType_ = daExtended;
      continue;
    }
    if ((c == 'E' || c == 'e') && part == FractionPart) {
      part = ExponentStart;
      continue;
    }
    if ((c == '+' || c == '-') && part == ExponentStart && exponentSign == 0) {
      exponentSign = c;
      continue;
    }
    // The character belongs to the next token, so it is handed back before the loop ends.
    source.Back();
    break;
  }

  const auto span = [&](std::size_t from, std::size_t to) { return text.substr(from, to - from); };
  if (!failed && dataType_ == daInteger) {
    failed = !DigitsToInteger(span(integerStart, integerEnd), intValue_);
  } else if (!failed) {
    // A literal's point is always '.', whatever the format settings say.
    String literal(span(integerStart, integerEnd));
    literal += '.';
    if (fractionEnd > fractionStart) literal += span(fractionStart, fractionEnd);
    else literal += '0';
    if (exponentEnd > exponentStart) {
      literal += 'E';
      if (exponentSign) literal += exponentSign;
      literal += span(exponentStart, exponentEnd);
    }
    long double value = 0;
    // Too large for the 80-bit float would be infinity: no number either.
    failed = !CTextToFloat(literal, value) || !std::isfinite(value);
    if (!failed) floatValue_ = value;
  }
  // The kind is set once, here, for all the ways a number can fail. Tokenize replaces a token that
  // ends up as ttError by an error token with the same span.
  tokenType_ = failed ? ttError : ttNumber;
}

void TraNumberToken::WriteDescription(TStream& stream) const {
  WriteString(stream, (dataType_ == daInteger ? "integer: " : "float: ") + IntToStr(intValue_));
}

// ---- strings --------------------------------------------------------------------------------

// The text between the apostrophes, a doubled one read as one; the span from the opening
// apostrophe on when the quotes are kept.
void TraStringToken::Scan(TraScanner& source) {
  const std::string_view text = source.Text();
  const std::size_t start = source.Position();
  char c = 0;
  source.Read(c);  // the opening apostrophe
  String content;
  for (;;) {
    // A string must close on the line where it starts, so a CR, an LF or the end of the text
    // before the closing apostrophe makes it an error.
    if (!source.Read(c) || c == '\r' || c == '\n') {
      tokenType_ = ttError;
      return;
    }
    if (c != '\'') {
      content += c;
      continue;
    }
    // One character of lookahead tells a closing apostrophe from a doubled one: 'it''s' gives
    // it's. At the end of the text there is nothing to hand back, and the string is complete.
    char next = 0;
    if (!source.Read(next)) break;
    if (next != '\'') {
      source.Back();
      break;
    }
    content += '\'';
  }
  tokenType_ = ttString;
  dataType_ = daString;
  if (stripQuotes_) text_ = std::move(content);
  else text_.assign(text.data() + start, source.Position() - start);
}

void TraStringToken::WriteDescription(TStream& stream) const { WriteString(stream, "string: " + text_); }

// ---- comments -------------------------------------------------------------------------------

void TraCommentToken::Scan(TraScanner& source) {
  const std::string_view text = source.Text();
  const std::size_t start = source.Position();
  // Relies on Tokenize having called SetPosition before Scan, since the count starts from the
  // token's own line.
  endLine_ = LineNo();
  std::size_t end = start;
  while (end < text.size()) {
    const char c = text[end++];
    // CR alone counts, as in Tokenize, so a CRLF pair moves the line by one and not by two.
    if (c == '\r') ++endLine_;
    // The first closing brace ends the comment, so braces do not nest. Reaching the end of the
    // text also ends it, and the token is still a comment, not an error.
    if (c == '}') break;
  }
  source.MoveTo(end);
  text_.assign(text.data() + start, end - start);
  tokenType_ = ttComment;
}

void TraCommentToken::WriteDescription(TStream& stream) const {
  String text = "comment: {" + text_.substr(0, 10);
  if (text_.size() > 10) text += "...";
  WriteString(stream, text + "}");
}

// ---- specials and unknown characters ---------------------------------------------------------

void TraSpecialToken::Scan(TraScanner& source) {
  char c = 0;
  source.Read(c);
  TraTokenType kind = ttUnknown;
  TraTokenType pairKind = ttUnknown;
  char second = 0;
  switch (c) {
    case '(': kind = ttLParen; break;
    case ')': kind = ttRParen; break;
    case '*': kind = ttStar; break;
    case '+': kind = ttPlus; break;
    case ',': kind = ttComma; break;
    case '-': kind = ttMinus; break;
    case '/': kind = ttSlash; break;
    case ';': kind = ttSemiColon; break;
    case '=': kind = ttEqual; break;
    case '[': kind = ttLBracket; break;
    case ']': kind = ttRBracket; break;
    case '.': kind = ttPeriod; second = '.'; pairKind = ttDotDot; break;
    case ':': kind = ttColon; second = '='; pairKind = ttColonEqual; break;
    case '>': kind = ttGt; second = '='; pairKind = ttGe; break;
    case '<': kind = ttLt; break;
    default: break;
  }
  // The one-character result is stored before looking further, so it stands when the text ends
  // here or the next character makes no pair.
  text_.assign(1, c);
  tokenType_ = kind;
  char next = 0;
  if (kind == ttUnknown || !source.Read(next)) return;
  // "<" has two partners, "<=" and "<>", and so is tested apart; the others have at most the one
  // partner set in the switch. In ">5" the "5" does not match "=", so it is handed back and ">"
  // stands alone.
  if (c == '<' && (next == '=' || next == '>')) pairKind = next == '=' ? ttLe : ttNe;
  else if (second == 0 || next != second) pairKind = ttUnknown;
  if (pairKind == ttUnknown) {
    source.Back();
    return;
  }
  text_ += next;
  tokenType_ = pairKind;
}

void TraSpecialToken::WriteDescription(TStream& stream) const { WriteString(stream, "special: " + text_); }

// The kind is left at its initial ttUnknown. These characters are in the token list but not in the
// error list, which takes ttError alone.
void TraErrorToken::Scan(TraScanner& source) {
  char c = 0;
  if (source.Read(c)) text_.assign(1, c);
}

void TraErrorToken::WriteDescription(TStream& stream) const { WriteString(stream, "error: " + text_); }

// ---- TraParser ------------------------------------------------------------------------------

TraToken* TraParser::CreateToken(unsigned char first) {
  switch (kCharClasses[first]) {
    case ccWord: return words_.Make();
    case ccDigit: return numbers_.Make();
    case ccSpecial: return specials_.Make();
    case ccQuote: {
      TraStringToken* token = strings_.Make();
      // The setting is copied into the token before its Scan runs, because Scan decides by it
      // which form of the text to keep.
      token->SetStripQuotes(stripQuotes_);
      return token;
    }
    case ccBrace: return comments_.Make();
    default: return unreadable_.Make();
  }
}

// The token and error lists hold bare pointers into the blocks, so they are emptied together with
// them. A pointer obtained earlier from GetToken or GetErrorToken is invalid after this call.
void TraParser::ClearTokens() {
  errors_.clear();
  tokens_.clear();
  words_.Clear();
  numbers_.Clear();
  strings_.Clear();
  comments_.Clear();
  specials_.Clear();
  unreadable_.Clear();
}

void TraParser::Tokenize(const String& text) {
  ClearTokens();
  TraScanner source(text);
  lineNo_ = 1;
  charPos_ = 0;
  for (;;) {
    char c = 0;
    bool have;
    while ((have = source.Read(c)) && ClassOf(c) == ccBlank) {
      // A CR starts a new line and an LF changes neither line nor column, so CRLF counts once. A
      // tab counts as one column.
      if (c == '\r') {
        charPos_ = 0;
        ++lineNo_;
      } else if (c != '\n') {
        ++charPos_;
      }
    }
    if (!have) break;

    TraToken* token = CreateToken(static_cast<unsigned char>(c));
    // The first character was read to choose the class; stepping back lets each Scan start on it
    // and makes start the true offset of the token.
    source.Back();
    const std::size_t start = source.Position();
    token->SetPosition(lineNo_, charPos_);
    token->Scan(source);
    // Only a comment token has the comment kind.
    if (token->TokenType() == ttComment) lineNo_ = static_cast<TraCommentToken*>(token)->EndLine();
    const std::size_t consumed = source.Position() - start;

    if (token->TokenType() == ttError) {
      // The failed token stays unused in its block. Its replacement carries the position and the
      // raw source text, so callers see the same token class for a bad number and a bad string.
      TraErrorToken* error = unreadable_.Make();
      error->SetPosition(token->LineNo(), token->CharPos());
      error->SetTokenType(ttError);
      error->SetText(text.substr(start, consumed));
      token = error;
      errors_.push_back(token);
    }
    // Done after a possible replacement, so that the span lands on the token that is stored.
    token->SetSpan(static_cast<Integer>(start), static_cast<Integer>(consumed));
    charPos_ += static_cast<Integer>(consumed);
    if (token->TokenType() == ttComment && dropComments_) continue;
    tokens_.push_back(token);
  }
}
