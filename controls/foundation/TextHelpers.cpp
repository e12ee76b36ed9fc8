/*
 * Edits strings in place or builds changed copies, and reads fields, words and SQL tokens out of a
 * text one at a time. The readers share a protocol: the caller starts with a 1-based Pos and
 * passes back the Pos it was given, and a Pos off the text yields an empty result. GetNextToken
 * ends by setting Pos to -1, while GetNextWord and GetNextSQLToken leave it one past the last
 * character.
 */
#include "controls/foundation/TextHelpers.h"

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

bool InSet(std::string_view Chars, char C) { return Chars.find(C) != std::string_view::npos; }

// The cast keeps characters above 127 from counting as control characters where char is signed and
// they would be negative.
bool IsControl(char C) { return static_cast<unsigned char>(C) < 32; }

// Pos as an index into Text, when it stands on a character.
bool OnText(const String& Text, Integer Pos) { return Pos >= 1 && static_cast<size_t>(Pos) <= Text.size(); }

}  // namespace

void TrimWhiteSpace(String& S) {
  TrimLeadingChars(S, WhiteSpaceChars);
  TrimTrailingChars(S, WhiteSpaceChars);
}

void TrimLeadingChars(String& S, std::string_view Chars) {
  size_t first = 0;
  while (first < S.size() && InSet(Chars, S[first])) ++first;
  S.erase(0, first);
}

void TrimTrailingChars(String& S, std::string_view Chars) {
  // end is a length, not an index: it falls to 0 when every character is in the set, and erase
  // then empties S.
  size_t end = S.size();
  while (end > 0 && InSet(Chars, S[end - 1])) --end;
  S.erase(end);
}

String RemoveChar(const String& Text, char Ch) {
  String result;
  result.reserve(Text.size());
  for (const char c : Text)
    if (c != Ch) result += c;
  return result;
}

String ReplaceChar(const String& Text, char OldCh, char NewCh) {
  String result = Text;
  for (char& c : result)
    if (c == OldCh) c = NewCh;
  return result;
}

String ReplaceCharWithText(const String& Text, char Ch, const String& Replacement) {
  String result;
  result.reserve(Text.size());
  for (const char c : Text) {
    if (c == Ch) result += Replacement;
    else result += c;
  }
  return result;
}

Integer CountChar(const String& Text, char Ch) {
  Integer count = 0;
  for (const char c : Text) count += c == Ch;
  return count;
}

bool EqualIgnoreCase(const String& A, const String& B) { return AnsiUpperCase(A) == AnsiUpperCase(B); }

String TextAfterChar(const String& Text, char Ch) {
  const size_t at = Text.find(Ch);
  return at == String::npos ? String() : Text.substr(at + 1);
}

String TextBeforeChar(const String& Text, char Ch) {
  const size_t at = Text.find(Ch);
  return at == String::npos ? String() : Text.substr(0, at);
}

// Either slash ends the folder. Without a full stop, find gives npos and substr keeps the whole
// name; "C:\data\a.b.txt" gives "a" and ".ini" gives an empty string.
String ExtractBaseFileName(const String& FileName) {
  const size_t folder = FileName.find_last_of("/\\");
  const String name = folder == String::npos ? FileName : FileName.substr(folder + 1);
  return name.substr(0, name.find('.'));
}

String BoolToTF(bool Flag) { return Flag ? "T" : "F"; }
Integer MaxInteger(Integer A, Integer B) { return A > B ? A : B; }
Integer MinInteger(Integer A, Integer B) { return A < B ? A : B; }

Integer IndexOfTextIgnoreCase(TStrings* Strings, const String& Text) {
  for (int i = 0; i < Strings->Count(); ++i)
    if (EqualIgnoreCase(Strings->Strings(i), Text)) return i;
  return -1;
}

String StringsToText(TStrings* List, bool SingleLine) {
  String result;
  for (int i = 0; i < List->Count(); ++i) {
    if (i > 0) result += SingleLine ? " " : "\r\n";
    result += List->Strings(i);
  }
  return result;
}

// With ";" and "ab;c" from Pos 1, the first call finds the delimiter at index 2, returns "ab" and
// sets Pos to 4; the second returns "c" and sets Pos to -1. A text ending in the delimiter yields
// one more, empty, token.
String GetNextToken(const String& Text, const String& Delimiter, Integer& Pos) {
  if (Pos <= 0) return {};
  if (static_cast<size_t>(Pos) > Text.size()) {
    Pos = -1;
    return {};
  }
  const String rest = Text.substr(static_cast<size_t>(Pos) - 1);
  size_t at = String::npos, length = 0;
  if (Delimiter.size() == 1) {
    at = rest.find(Delimiter);
    length = 1;
  } else {
    const String word = " " + AnsiUpperCase(Delimiter) + " ";
    // The index found in the upper-cased copy is applied to rest itself, so this relies on
    // upper-casing keeping the length.
    at = AnsiUpperCase(rest).find(word);
    length = word.size();
  }
  if (at == String::npos) {
    Pos = -1;
    return rest;
  }
  Pos += static_cast<Integer>(at + length);
  return rest.substr(0, at);
}

void SplitTextToList(const String& Text, const String& Delimiter, TStrings* List) {
  List->Clear();
  size_t start = 0;
  for (;;) {
    // An empty delimiter is not searched for, since find would match it at once; the whole text
    // becomes one piece.
    const size_t at = Delimiter.empty() ? String::npos : Text.find(Delimiter, start);
    if (at == String::npos) break;
    List->Add(Text.substr(start, at - start));
    start = at + 1;
  }
  // Runs for an empty text too, so at least one line is added; "a;" gives "a" and an empty line.
  List->Add(start <= Text.size() ? Text.substr(start) : String());
}

void GetNextWord(const String& Text, Integer& Pos, Integer Options, String& Word, std::string_view Delimiters) {
  Word.clear();
  if (!OnText(Text, Pos)) return;
  auto at = [&](Integer p) { return Text[static_cast<size_t>(p) - 1]; };
  const Integer length = static_cast<Integer>(Text.size());
  if (Options & wwSkipLeadingBlanks)
    while (Pos <= length && (at(Pos) == ' ' || at(Pos) == '\t')) ++Pos;
  if (Pos > length) return;
  const Integer start = Pos;
  if ((Options & wwQuotedStringIsWord) && at(Pos) == '"') {
    // The 1-based Pos, taken as a 0-based index, is the character after the opening quote. With a
    // quoted ab at Pos 1, close is 3 and Pos becomes 5; without a closing quote the word runs to
    // the end of the text.
    const size_t close = Text.find('"', static_cast<size_t>(Pos));
    Pos = close == String::npos ? length + 1 : static_cast<Integer>(close) + 2;
    Word = Text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(Pos - start));
    if (Options & wwStripQuotes) {
      auto quote = [](char c) { return c == '"' || c == '\''; };
      if (!Word.empty() && quote(Word.front())) {
        Word.erase(0, 1);
        if (!Word.empty() && quote(Word.back())) Word.pop_back();
      }
    }
    return;
  }
  auto endsWord = [&](char c) {
    return InSet(Delimiters, c) || IsControl(c) || (!(Options & wwBlanksInWord) && c == ' ');
  };
  while (Pos <= length && !endsWord(at(Pos))) ++Pos;
  if (Pos == start) ++Pos;  // a delimiter, control character or blank is a word of its own
  Word = Text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(Pos - start));
}

// "A.B = 1" from Pos 1 gives "A.B" with Pos 4, then "=" with Pos 6. Lower-case letters are outside
// the run and come out one by one, so whole words need upper-cased text. An empty token must end
// the caller's loop, because on an unterminated string Pos no longer advances.
void GetNextSQLToken(const String& Text, Integer& Pos, String& Token) {
  Token.clear();
  if (!OnText(Text, Pos)) return;
  const Integer length = static_cast<Integer>(Text.size());
  auto at = [&](Integer p) { return Text[static_cast<size_t>(p) - 1]; };
  while (Pos <= length && (at(Pos) == ' ' || at(Pos) == '\t')) ++Pos;
  if (Pos > length) return;
  const Integer start = Pos;
  const char first = at(Pos);
  if (first == '"' || first == '\'') {
    const size_t close = Text.find(first, static_cast<size_t>(Pos));
    if (close == String::npos) return;  // unterminated: Pos stays on the quote
    Pos = static_cast<Integer>(close) + 2;
  } else {
    auto inRun = [](char c) {
      return c == '$' || c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    };
    while (Pos <= length && inRun(at(Pos))) ++Pos;
    if (Pos == start) ++Pos;
  }
  Token = Text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(Pos - start));
}
