// The tokenizer: every token's kind, value, text and position for a table of sources, the
// lexical-error list, the reserved-word and type-name tables, and tokenizing on two threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/SysUtils.h"
#include "report/script/Parser.h"

namespace {

// An expected token. The last three fields have defaults, so a row for a word or a special gives
// just four values; ExpectTokens still compares all seven, which makes a stray number or data type
// on such a token fail.
struct Tok {
  TraTokenType Kind;
  String Text;
  Integer Line;
  Integer Column;
  TraDataType DataType = daUnknown;
  Integer IntValue = 0;
  Extended FloatValue = 0;
};

// A number token has an empty text and carries its value in one of two fields: Int(5, 1, 6) wants
// IntValue 5 and FloatValue 0, and Float below wants the reverse.
Tok Int(Integer value, Integer line, Integer column) { return {ttNumber, "", line, column, daInteger, value, 0}; }
Tok Float(Extended value, Integer line, Integer column) { return {ttNumber, "", line, column, daExtended, 0, value}; }

// Error tokens are listed twice in a row: in Tokens at their place among the others, and in Errors
// by text alone.
struct Case {
  const char* Name;
  String Source;
  std::vector<Tok> Tokens;
  std::vector<String> Errors;  // texts of the lexical-error tokens
};

void ExpectTokens(const TraParser& parser, const Case& c) {
  SCOPED_TRACE(c.Name);
  // The ASSERT guards the indexing of c.Tokens below. It leaves only this function, so the caller
  // still runs the remaining cases.
  ASSERT_EQ(parser.GetTokenCount(), static_cast<int>(c.Tokens.size()));
  for (int i = 0; i < parser.GetTokenCount(); ++i) {
    SCOPED_TRACE(i);
    const TraToken* token = parser.GetToken(i);
    const Tok& want = c.Tokens[static_cast<std::size_t>(i)];
    EXPECT_EQ(token->TokenType(), want.Kind);
    EXPECT_EQ(token->GetText(), want.Text);
    EXPECT_EQ(token->LineNo(), want.Line);
    EXPECT_EQ(token->CharPos(), want.Column);
    EXPECT_EQ(token->DataType(), want.DataType);
    EXPECT_EQ(token->IntValue(), want.IntValue);
    // The comparison is exact, so 1.5E-3 has to give the same extended value as the literal
    // 0.0015L.
    EXPECT_EQ(token->FloatValue(), want.FloatValue);
  }
  ASSERT_EQ(parser.GetErrorCount(), static_cast<int>(c.Errors.size()));
  for (int i = 0; i < parser.GetErrorCount(); ++i) {
    const TraToken* error = parser.GetErrorToken(i);
    EXPECT_EQ(error->GetText(), c.Errors[static_cast<std::size_t>(i)]);
    EXPECT_EQ(error->TokenType(), ttError);
    bool listed = false;
    // The search compares addresses, not contents: an entry of the error list must be the very
    // object that the token list holds.
    for (int t = 0; t < parser.GetTokenCount(); ++t) listed = listed || parser.GetToken(t) == error;
    EXPECT_TRUE(listed) << "an error token is also a token";
  }
}

TEST(Tokenizer, TableOfSources) {
  // Several rows pin where a number ends. An exponent needs a fraction before it, so "1E5" is the
  // integer 1 and the word E5. In "1.5E;" the lone E is consumed with the number, which puts the
  // semicolon at column 4. "1.5..2" leaves both points to the range sign, while "1.2.3" ends as an
  // error after its second point and starts afresh with 3 at column 4.
  const std::vector<Case> cases = {
      {"range", "x:=1..5;",
       {{ttIdentifier, "x", 1, 0}, {ttColonEqual, ":=", 1, 1}, Int(1, 1, 3), {ttDotDot, "..", 1, 4}, Int(5, 1, 6),
        {ttSemiColon, ";", 1, 7}},
       {}},
      {"exponent", "1.5E-3", {Float(0.0015L, 1, 0)}, {}},
      {"minus after fraction", "1.5-2", {Float(1.5L, 1, 0), {ttMinus, "-", 1, 3}, Int(2, 1, 4)}, {}},
      {"no exponent without fraction", "1E5", {Int(1, 1, 0), {ttIdentifier, "E5", 1, 1}}, {}},
      {"largest integer", "2147483647", {Int(2147483647, 1, 0)}, {}},
      {"integer overflow", "2147483648", {{ttError, "2147483648", 1, 0}}, {"2147483648"}},
      {"float overflow", "1.0E99999", {{ttError, "1.0E99999", 1, 0}}, {"1.0E99999"}},
      {"second point", "1.2.3", {{ttError, "1.2.", 1, 0}, Int(3, 1, 4)}, {"1.2."}},
      {"range after fraction", "1.5..2", {Float(1.5L, 1, 0), {ttDotDot, "..", 1, 3}, Int(2, 1, 5)}, {}},
      {"exponent letter alone", "1.5E;", {Float(1.5L, 1, 0), {ttSemiColon, ";", 1, 4}}, {}},
      {"doubled apostrophe", "'it''s'", {{ttString, "it's", 1, 0, daString}}, {}},
      {"string into line break", "'abc\rx",
       {{ttError, "'abc\r", 1, 0}, {ttIdentifier, "x", 1, 5}},
       {"'abc\r"}},
      {"string to end of text", "'abc", {{ttError, "'abc", 1, 0}}, {"'abc"}},
      {"unknown characters", "# \"", {{ttUnknown, "#", 1, 0}, {ttUnknown, "\"", 1, 2}}, {}},
      {"empty", "", {}, {}},
      {"three-line comment", "{a\r\nb\r\nc} x", {{ttIdentifier, "x", 3, 10}}, {}},
      {"unclosed comment", "{abc\r\ndef", {}, {}},
      {"no other comments", "(* //",
       {{ttLParen, "(", 1, 0}, {ttStar, "*", 1, 1}, {ttSlash, "/", 1, 3}, {ttSlash, "/", 1, 4}},
       {}},
      {"up arrow is unknown", "^", {{ttUnknown, "^", 1, 0}}, {}},
      {"blanks", "a\tb\nc\rd",
       {{ttIdentifier, "a", 1, 0}, {ttIdentifier, "b", 1, 2}, {ttIdentifier, "c", 1, 3}, {ttIdentifier, "d", 2, 0}},
       {}},
      {"two-character specials", "<=<>>=< >:.", 
       {{ttLe, "<=", 1, 0}, {ttNe, "<>", 1, 2}, {ttGe, ">=", 1, 4}, {ttLt, "<", 1, 6}, {ttGt, ">", 1, 8},
        {ttColon, ":", 1, 9}, {ttPeriod, ".", 1, 10}},
       {}},
      {"keywords and types", "BEGIN begin Integer TColor integer TTime",
       {{ttBegin, "BEGIN", 1, 0}, {ttBegin, "begin", 1, 6}, {ttType, "Integer", 1, 12, daInteger},
        {ttType, "TColor", 1, 20, daInteger}, {ttType, "integer", 1, 27, daInteger},
        {ttIdentifier, "TTime", 1, 35}},
       {}},
      {"words with high codes and digits", "\xE9t\xE9_2 x9", {{ttIdentifier, "\xE9t\xE9_2", 1, 0}, {ttIdentifier, "x9", 1, 6}}, {}},
  };
  // One parser serves all cases, so Tokenize must drop the tokens and errors of the source before.
  // The "unknown characters" row, which wants no errors, follows one that leaves an error behind.
  TraParser parser;
  for (const Case& c : cases) {
    parser.Tokenize(c.Source);
    ExpectTokens(parser, c);
  }
}

TEST(Tokenizer, SourceFormKeepsQuotesAndComments) {
  TraParser parser;
  // Both switches are set before Tokenize and must still hold for the second source below.
  parser.SetStripQuotes(false);
  parser.SetDropComments(false);
  parser.Tokenize("'it''s' {note} x");
  ASSERT_EQ(parser.GetTokenCount(), 3);
  EXPECT_EQ(parser.GetToken(0)->GetText(), "'it''s'");
  EXPECT_EQ(parser.GetToken(1)->TokenType(), ttComment);
  EXPECT_EQ(parser.GetToken(1)->GetText(), "{note}");
  EXPECT_EQ(parser.GetToken(2)->CharPos(), 15);
  // Each token knows the bytes it consumed; a number's span is kept although its text is empty.
  parser.Tokenize("'it''s' {a\r\nb}\r\n 12.5 x");
  // Pairs of offset and length, counted in bytes from the start of the source and not of the line.
  // The comment covers bytes 8 to 13 with its \r\n counted in; after it come \r, \n and a blank,
  // so 12.5 starts at 17 and is 4 long.
  const std::vector<std::pair<Integer, Integer>> spans = {{0, 7}, {8, 6}, {17, 4}, {22, 1}};
  ASSERT_EQ(parser.GetTokenCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(parser.GetToken(i)->SourceOffset(), spans[i].first) << i;
    EXPECT_EQ(parser.GetToken(i)->SourceLength(), spans[i].second) << i;
  }
  EXPECT_EQ(parser.GetToken(2)->GetText(), "");
}

TEST(Tokenizer, LiteralPointIgnoresFormatSettings) {
  FormatSettingsScope scope;
  // With the comma as decimal sign and the point as thousands sign, a conversion that followed
  // these settings could not read "1.5" as one and a half.
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  TraParser parser;
  parser.Tokenize("1.5");
  ASSERT_EQ(parser.GetTokenCount(), 1);
  EXPECT_EQ(parser.GetToken(0)->FloatValue(), 1.5L);
}

// A class with no behaviour of its own, there to be registered. Both tests that register it must
// also remove it, because TypeNamesAreAskedAgainForEachSource starts by expecting its name to be
// unknown.
class TScriptTestThing : public TObject {
  KOVAR_CLASS(TScriptTestThing, TObject)
  TScriptTestThing() = default;
};

TEST(Tokenizer, TypeNamesFromRegistries) {
  RegisterClass(TScriptTestThing::StaticClass());
  TraParser parser;
  parser.Tokenize("Boolean boolean TAlignment TScriptTestThing");
  ASSERT_EQ(parser.GetTokenCount(), 4);
  // The cast is unchecked and holds because all four tokens of this source are words.
  auto word = [&](int i) { return static_cast<TraWordToken*>(parser.GetToken(i)); };
  EXPECT_EQ(word(0)->TokenType(), ttType);
  EXPECT_EQ(word(0)->DataType(), daBoolean);
  EXPECT_EQ(word(0)->TypeName(), "Boolean");
  EXPECT_EQ(word(1)->DataType(), daBoolean);
  EXPECT_EQ(word(2)->DataType(), daEnum);
  EXPECT_EQ(word(2)->TypeName(), "TAlignment");
  EXPECT_EQ(word(3)->TokenType(), ttType);
  EXPECT_EQ(word(3)->DataType(), daClass);
  // A registered class gives the kind and daClass but leaves TypeName empty, unlike the Boolean
  // and enumeration names above.
  EXPECT_EQ(word(3)->TypeName(), "");
  UnRegisterClass(TScriptTestThing::StaticClass());
}

// A word's kind is asked of the registries once per source: a class registered or removed
// between two runs of one parser changes what the word is, and a word met again keeps its kind
// and its own spelling.
TEST(Tokenizer, TypeNamesAreAskedAgainForEachSource) {
  TraParser parser;
  // Captures the parser by reference so that all runs share it; an answer remembered from an
  // earlier source would show up as a wrong kind.
  const auto kinds = [&parser](const String& source) {
    parser.Tokenize(source);
    std::vector<TraTokenType> all;
    for (int i = 0; i < parser.GetTokenCount(); ++i) all.push_back(parser.GetToken(i)->TokenType());
    return all;
  };
  using Kinds = std::vector<TraTokenType>;
  EXPECT_EQ(kinds("TScriptTestThing x TScriptTestThing"), (Kinds{ttIdentifier, ttIdentifier, ttIdentifier}));
  RegisterClass(TScriptTestThing::StaticClass());
  EXPECT_EQ(kinds("TScriptTestThing x TScriptTestThing"), (Kinds{ttType, ttIdentifier, ttType}));
  UnRegisterClass(TScriptTestThing::StaticClass());
  EXPECT_EQ(kinds("TScriptTestThing x tscripttestthing"), (Kinds{ttIdentifier, ttIdentifier, ttIdentifier}));
  EXPECT_EQ(kinds("boolean x BOOLEAN x end End"), (Kinds{ttType, ttIdentifier, ttType, ttIdentifier, ttEnd, ttEnd}));
  // Reads the tokens left by the last call of kinds. The third word was met before as "boolean",
  // yet its TypeName has to be its own "BOOLEAN".
  EXPECT_EQ(static_cast<TraWordToken*>(parser.GetToken(2))->TypeName(), "BOOLEAN");
  EXPECT_EQ(parser.GetToken(5)->GetText(), "End");
}

TEST(Tokenizer, ReservedWordTable) {
  // Starts at a valid kind, so the failed lookup below can pass only by setting ttUnknown itself.
  // The "x" in text does the same for ReservedWordText, which must clear it.
  TraTokenType kind = ttWhile;
  EXPECT_TRUE(LookupReservedWord("BEGIN", kind));
  EXPECT_EQ(kind, ttBegin);
  EXPECT_FALSE(LookupReservedWord("xor", kind));
  EXPECT_EQ(kind, ttUnknown);

  String text = "x";
  EXPECT_TRUE(ReservedWordText(ttColonEqual, text));
  EXPECT_EQ(text, ":=");
  EXPECT_FALSE(ReservedWordText(ttIdentifier, text));
  EXPECT_EQ(text, "");

  // 47 entries, every kind from ttUpArrow to ttWhile exactly once, sorted.
  ASSERT_EQ(ReservedWordCount(), 47);
  std::vector<int> seen(raTokenTypeCount, 0);
  String previous;
  for (int i = 0; i < ReservedWordCount(); ++i) {
    const String entry = ReservedWordAt(i, kind);
    // Strictly less, so a duplicate fails as well as a wrong order. The first entry is compared
    // with an empty string and therefore must not be empty.
    EXPECT_LT(previous, entry);
    previous = entry;
    ++seen[static_cast<std::size_t>(kind)];
  }
  // Kinds below ttUpArrow must not occur in the table at all.
  for (int k = 0; k < raTokenTypeCount; ++k) EXPECT_EQ(seen[static_cast<std::size_t>(k)], k >= ttUpArrow ? 1 : 0) << k;

  EXPECT_EQ(TokenKindName(ttIdentifier), "identifier");
  EXPECT_EQ(TokenKindName(ttBegin), "'begin'");
  EXPECT_EQ(TokenKindName(ttSemiColon), "';'");
  EXPECT_EQ(TokenKindName(ttUnaryMinus), "");
  EXPECT_EQ(GetEnumName(TypeInfo<TraTokenType>(), ttProcedure), "ttProcedure");
}

TEST(Tokenizer, TokenSetHoldsSixtyFourBits) {
  TraTokenSet set{ttUnknown, ttIdentifier, ttWhile};
  EXPECT_TRUE(set.Contains(ttWhile));
  EXPECT_FALSE(set.Contains(ttVar));
  // 3 is bits 0 and 1, the places of ttUnknown and ttIdentifier; ttWhile lies past 31 and so lands
  // in the high word, at its ordinal less 32.
  EXPECT_EQ(set.LowWord(), 3u);
  EXPECT_EQ(set.HighWord(), 1u << (ttWhile - 32));
  set.Exclude(ttWhile);
  EXPECT_EQ(set, (TraTokenSet{ttUnknown, ttIdentifier}));
}

// Describes the first token only, so the source must yield at least one. A source that is just a
// comment needs dropComments false, or there would be no token 0.
String Describe(const String& source, bool dropComments = true) {
  TraParser parser;
  parser.SetDropComments(dropComments);
  parser.Tokenize(source);
  TStringStream stream;
  parser.GetToken(0)->WriteDescription(stream);
  return stream.DataString();
}

TEST(Tokenizer, DescriptionsAndText) {
  EXPECT_EQ(Describe("5"), "integer: 5");
  EXPECT_EQ(Describe("1.5"), "float: 0");
  // The comment's text already has braces and the description adds another pair. A long text is
  // cut to 10 characters: "{abcdefghi", then the dots and the closing brace. The short "{abc}" is
  // kept whole.
  EXPECT_EQ(Describe("{abcdefghijklmno}", false), "comment: {{abcdefghi...}");
  EXPECT_EQ(Describe("{abc}", false), "comment: {{abc}}");
  EXPECT_EQ(Describe("x"), "identifier: x");
  EXPECT_EQ(Describe("Integer"), "reserved word: Integer");
  EXPECT_EQ(Describe("'a'"), "string: a");
  EXPECT_EQ(Describe(":="), "special: :=");
  EXPECT_EQ(Describe("1.2.3"), "error: 1.2.");

  TraParser parser;
  parser.Tokenize("abc");
  TStringStream stream;
  parser.GetToken(0)->WriteText(stream);
  EXPECT_EQ(stream.DataString(), "abc");
}

// All three tokens take the unary flag, but only plus and minus change kind; the star stays ttStar
// with IsUnary true.
TEST(Tokenizer, SetUnaryTurnsSignsOnly) {
  TraParser parser;
  parser.Tokenize("+ - *");
  for (int i = 0; i < 3; ++i) parser.GetToken(i)->SetUnary(true);
  EXPECT_EQ(parser.GetToken(0)->TokenType(), ttUnaryPlus);
  EXPECT_EQ(parser.GetToken(1)->TokenType(), ttUnaryMinus);
  EXPECT_EQ(parser.GetToken(2)->TokenType(), ttStar);
  EXPECT_TRUE(parser.GetToken(2)->IsUnary());
}

TEST(Tokenizer, TwoThreadsGetTheSameTokensAsAlone) {
  const String sources[2] = {"procedure P; var x: Integer; begin x := 1..5 + 2.5E3; end; {c}",
                             "function F: Boolean; begin Result := 'a''b' <> TAlignment(1); end;"};
  // Builds its own parser and stream on each call, so two threads share only what lies behind the
  // parser. The kind number is added so that tokens with equal descriptions but different kinds
  // still differ.
  auto signature = [](const String& source) {
    TraParser parser;
    parser.Tokenize(source);
    String all;
    for (int i = 0; i < parser.GetTokenCount(); ++i) {
      TStringStream stream;
      parser.GetToken(i)->WriteDescription(stream);
      all += stream.DataString() + "|" + IntToStr(static_cast<Integer>(parser.GetToken(i)->TokenType())) + "\n";
    }
    return all;
  };
  // Worked out before any thread starts, as the single-threaded result to compare with.
  const String expected[2] = {signature(sources[0]), signature(sources[1])};
  bool same[2] = {true, true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      // A thread stops at its first mismatch. It writes only its own element of same, and t is
      // captured by value because the loop moves on while the thread runs.
      for (int i = 0; i < 10000 && same[t]; ++i) same[t] = signature(sources[t]) == expected[t];
    });
  // The threads hold references to locals, and same may be read only once they have ended.
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

}  // namespace
