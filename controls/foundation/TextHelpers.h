// Text routines the data-aware controls share: trimming and character edits, and readers of the
// setting lines they keep in string lists (fields split by ";" or a tab), of free text and
// of SQL. Positions are 1-based; a reader's position becomes -1 once the text is used up.
//
// The library's readers of partial texts (controls/foundation/DateScanners.h) take the format
// settings record, never the machine's locale, and its picture-mask matcher
// (controls/foundation/PictureValidator.h) counts positions and repetitions full-width, so long
// pictures and texts match by the same rules as short ones.
#pragma once

#include <string_view>

#include "platform/runtime/Types.h"

class TStrings;

inline bool IsDecimalDigit(char C) { return C >= '0' && C <= '9'; }

// Blank and tab.
inline constexpr std::string_view WhiteSpaceChars = " \t";

void TrimWhiteSpace(String& S);
// The characters of Chars are the set.
void TrimLeadingChars(String& S, std::string_view Chars);
void TrimTrailingChars(String& S, std::string_view Chars);
String RemoveChar(const String& Text, char Ch);
String ReplaceChar(const String& Text, char OldCh, char NewCh);
String ReplaceCharWithText(const String& Text, char Ch, const String& Replacement);
Integer CountChar(const String& Text, char Ch);
bool EqualIgnoreCase(const String& A, const String& B);
// The text after (before) the first Ch; empty when there is none.
String TextAfterChar(const String& Text, char Ch);
String TextBeforeChar(const String& Text, char Ch);
// The file name without its folder, up to its first full stop.
String ExtractBaseFileName(const String& FileName);
String BoolToTF(bool Flag);
Integer MaxInteger(Integer A, Integer B);
Integer MinInteger(Integer A, Integer B);
// The first line equal to Text ignoring case; -1 when none.
Integer IndexOfTextIgnoreCase(TStrings* Strings, const String& Text);
// The lines joined by one blank (SingleLine) or by CR LF, with nothing after the last.
String StringsToText(TStrings* List, bool SingleLine);

// The text from Pos up to the next Delimiter; Pos moves past the delimiter, or to -1 at the end.
// A delimiter of more than one character is a word between blanks, in any case ("and" finds
// " AND ").
String GetNextToken(const String& Text, const String& Delimiter, Integer& Pos);
// Clears List and adds the pieces of Text between one-character delimiters; the piece after the
// last delimiter is always added.
void SplitTextToList(const String& Text, const String& Delimiter, TStrings* List);

// Options of GetNextWord.
inline constexpr Integer wwSkipLeadingBlanks = 1;
inline constexpr Integer wwQuotedStringIsWord = 2;
inline constexpr Integer wwStripQuotes = 4;
inline constexpr Integer wwBlanksInWord = 8;
// One word of a free text from Pos; Pos moves to the first character after it.
void GetNextWord(const String& Text, Integer& Pos, Integer Options, String& Word, std::string_view Delimiters);
// One token of an SQL text from Pos: a quoted string with its quotes, a run of $ . 0-9 A-Z _, or
// one other character. An unterminated string gives an empty token with Pos on its quote.
void GetNextSQLToken(const String& Text, Integer& Pos, String& Token);
