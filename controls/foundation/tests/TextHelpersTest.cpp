// The text routines: readers of setting lines, free text and SQL, and the character edits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/foundation/TextHelpers.h"
#include "platform/runtime/StringList.h"

namespace {

// Every (text, Pos after) the reader gives until it stops moving or runs out.
template <typename Reader>
std::vector<std::pair<String, Integer>> ReadAll(Reader Read, Integer Pos, int Limit = 8) {
  std::vector<std::pair<String, Integer>> got;
  // Positions count from 1, so zero or a negative value ends the loop. Limit caps a reader that
  // does not report its end: the result then shows surplus pairs instead of the test hanging.
  for (int i = 0; i < Limit && Pos > 0; ++i) {
    // Read moves Pos through its reference parameter. Pos is ReadAll's own copy, so the caller's
    // start value is untouched.
    const String piece = Read(Pos);
    got.emplace_back(piece, Pos);
  }
  return got;
}

using Pieces = std::vector<std::pair<String, Integer>>;

TEST(TextHelpersTest, GetNextTokenReadsToTheNextDelimiter) {
  auto semicolon = [](const String& text) {
    return ReadAll([&](Integer& pos) { return GetNextToken(text, ";", pos); }, 1);
  };
  // A stands at 1 and the delimiter at 2, so reading goes on at 3. The last piece has no delimiter
  // after it and sets the position to -1.
  EXPECT_EQ(semicolon("A;B"), (Pieces{{"A", 3}, {"B", -1}}));
  // After the delimiter the position is 3, past the two characters but still positive, so one more
  // call gives the empty last piece. Stopping on the text's length would lose it.
  EXPECT_EQ(semicolon("A;"), (Pieces{{"A", 3}, {"", -1}}));
  EXPECT_EQ(semicolon(";B"), (Pieces{{"", 2}, {"B", -1}}));
  // A position of -1 or 0 means there is nothing to read: the result is empty and the position
  // stays as it was, so a further call after the end does no harm.
  Integer pos = -1;
  EXPECT_EQ(GetNextToken("A;B", ";", pos), "");
  EXPECT_EQ(pos, -1);
  pos = 0;
  EXPECT_EQ(GetNextToken("A;B", ";", pos), "");
  EXPECT_EQ(pos, 0);
  // A word delimiter stands between blanks, in any case; both blanks are skipped.
  auto word = [](const String& text) {
    return ReadAll([&](Integer& pos) { return GetNextToken(text, "and", pos); }, 1);
  };
  // The word fills 3 to 5 with blanks at 2 and 6, so x comes back without its blank and reading
  // resumes at 7.
  EXPECT_EQ(word("x and y"), (Pieces{{"x", 7}, {"y", -1}}));
  EXPECT_EQ(word("a AND b And c"), (Pieces{{"a", 7}, {"b", 13}, {"c", -1}}));
  // The letters inside "sand" have no blank before them and the final "and" has none after it, so
  // neither delimits and the whole text is one piece.
  EXPECT_EQ(word("sand and"), (Pieces{{"sand and", -1}}));
}

TEST(TextHelpersTest, SplitTextToListKeepsTheLastPiece) {
  TStringList list;
  // Each text gives one line more than it has delimiters: ";;" gives three empty lines, and the
  // empty text gives one.
  const std::pair<const char*, std::vector<String>> cases[] = {
      {"a;", {"a", ""}}, {"", {""}}, {"a;b;c", {"a", "b", "c"}}, {";;", {"", "", ""}}};
  for (const auto& [text, lines] : cases) {
    // One list serves all the cases, and this extra line must be gone afterwards: the split
    // replaces the list's contents rather than adding to them.
    list.Add("left over");
    SplitTextToList(text, ";", &list);
    std::vector<String> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
    EXPECT_EQ(got, lines) << text;
  }
}

TEST(TextHelpersTest, GetNextWordReadsWordsDelimitersAndQuotedStrings) {
  auto words = [](const String& text, Integer options, std::string_view delimiters) {
    return ReadAll(
        [&](Integer& pos) {
          String word;
          const Integer before = pos;
          GetNextWord(text, pos, options, word, delimiters);
          // At the end of the text GetNextWord leaves the position alone instead of setting -1.
          // Turning that into -1 ends ReadAll, which is why the full lists below close with an
          // empty word at -1.
          if (pos == before) pos = -1;  // stopped moving
          return word;
        },
        1);
  };
  // A delimiter is a word of its own: a ends before 2, the comma takes the position to 3, and b
  // takes it to 4, one past the end.
  EXPECT_EQ(words("a,b", 0, ","), (Pieces{{"a", 2}, {",", 3}, {"b", 4}, {"", -1}}));
  EXPECT_EQ(words("ab cd", 0, ""), (Pieces{{"ab", 3}, {" ", 4}, {"cd", 6}, {"", -1}}));
  // With wwBlanksInWord the blank no longer ends a word, so "ab cd" is read whole up to the comma
  // at 6.
  EXPECT_EQ(words("ab cd,e", wwBlanksInWord, ","), (Pieces{{"ab cd", 6}, {",", 7}, {"e", 8}, {"", -1}}));
  EXPECT_EQ(words("  ab", wwSkipLeadingBlanks, ""), (Pieces{{"ab", 5}, {"", -1}}));
  // The closing quote is at 5, so the position after the word is 6 whether or not the quotes are
  // stripped from it.
  EXPECT_EQ(words("\"a b\" c", wwQuotedStringIsWord | wwStripQuotes, "").front(), (std::pair<String, Integer>{"a b", 6}));
  EXPECT_EQ(words("\"a b\" c", wwQuotedStringIsWord, "").front(), (std::pair<String, Integer>{"\"a b\"", 6}));
  // Without a closing quote the word runs to the end of the text: four characters, so the position
  // becomes 5.
  EXPECT_EQ(words("\"a b", wwQuotedStringIsWord | wwStripQuotes, "").front(), (std::pair<String, Integer>{"a b", 5}));
  EXPECT_EQ(words("\tx", 0, "").front(), (std::pair<String, Integer>{"\t", 2}));
}

TEST(TextHelpersTest, GetNextSQLTokenReadsNamesStringsAndSingleCharacters) {
  auto tokens = [](const String& text) {
    return ReadAll(
        [&](Integer& pos) {
          String token;
          const Integer before = pos;
          GetNextSQLToken(text, pos, token);
          if (pos == before) pos = -1;
          return token;
        },
        1);
  };
  EXPECT_EQ(tokens("X,Y"), (Pieces{{"X", 2}, {",", 3}, {"Y", 4}, {"", -1}}));
  // A dot, a digit and an underscore stay within the name. A doubled quote is not joined into one
  // string: 'it' ends at 12 and 's' begins at 13 as a separate token.
  EXPECT_EQ(tokens("A.B_1 = 'it''s'"), (Pieces{{"A.B_1", 6}, {"=", 8}, {"'it'", 13}, {"'s'", 16}, {"", -1}}));
  // Lower-case letters do not gather into a name as the capitals above do; each comes back as a
  // single-character token.
  EXPECT_EQ(tokens("ab"), (Pieces{{"a", 2}, {"b", 3}, {"", -1}}));
  EXPECT_EQ(tokens(" \"Name\"x"), (Pieces{{"\"Name\"", 8}, {"x", 9}, {"", -1}}));
  // An unterminated string: no token, and the position stays on the quote.
  Integer pos = 1;
  String token = "old";
  // The first call reads X, the second the equals sign. The third skips the blank at 4, stops on
  // the quote at 5 and empties the token, which still held the equals sign.
  GetNextSQLToken("X = 'abc", pos, token);
  GetNextSQLToken("X = 'abc", pos, token);
  GetNextSQLToken("X = 'abc", pos, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(pos, 5);
}

TEST(TextHelpersTest, CharacterEditsAndSmallRoutines) {
  String s = " \t a b \t";
  TrimWhiteSpace(s);
  EXPECT_EQ(s, "a b");
  s = "xxaxx";
  TrimLeadingChars(s, "x");
  EXPECT_EQ(s, "axx");
  TrimTrailingChars(s, "x");
  EXPECT_EQ(s, "a");
  EXPECT_EQ(RemoveChar("a;b;;c", ';'), "abc");
  EXPECT_EQ(ReplaceChar("a;b", ';', ','), "a,b");
  EXPECT_EQ(ReplaceChar("aa", 'a', 'a'), "aa");
  // The inserted text contains the replaced character, so the replacement must not be scanned
  // again or it would go on growing.
  EXPECT_EQ(ReplaceCharWithText("a;b", ';', ";;"), "a;;b");
  EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
  // The two bytes are é and É in Latin-1, so the comparison has to fold case beyond ASCII.
  EXPECT_TRUE(EqualIgnoreCase("Caf\xE9", "CAF\xC9"));
  EXPECT_FALSE(EqualIgnoreCase("a", "ab"));
  // The cut is at the first equals sign; later ones belong to the value.
  EXPECT_EQ(TextAfterChar("key=value=x", '='), "value=x");
  EXPECT_EQ(TextBeforeChar("key=value", '='), "key");
  EXPECT_EQ(TextAfterChar("key", '='), "");
  // Without the character both halves are empty, so a line that is only a key does not come back
  // as its own key.
  EXPECT_EQ(TextBeforeChar("key", '='), "");
  // The base name ends at the first dot after the folder, so both extensions go.
  EXPECT_EQ(ExtractBaseFileName("/opt/payroll/bin/payroll.tar.gz"), "payroll");
  EXPECT_EQ(BoolToTF(true) + BoolToTF(false), "TF");
  EXPECT_EQ(MaxInteger(-1, 2), 2);
  EXPECT_EQ(MinInteger(-1, 2), -1);
  TStringList list;
  list.Add("One");
  list.Add("Two");
  EXPECT_EQ(IndexOfTextIgnoreCase(&list, "TWO"), 1);
  EXPECT_EQ(IndexOfTextIgnoreCase(&list, "three"), -1);
  EXPECT_EQ(StringsToText(&list, true), "One Two");
  // Lines are joined by CR LF with none after the last; the other form joins them with a blank.
  EXPECT_EQ(StringsToText(&list, false), "One\r\nTwo");
  list.Clear();
  EXPECT_EQ(StringsToText(&list, false), "");
}

}  // namespace
