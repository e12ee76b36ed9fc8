/*
 * Converts between address text and blocks of cells, keeping no state. Parsing splits the text at
 * the colon, reads each side as a corner in which 0 marks an absent row or column, and combines
 * two corners of the same kind; bad text gives an empty result, not an exception. Formatting goes
 * the other way and recognises whole rows and columns by their reaching the sheet limits.
 */
#include "platform/automation/CellAddress.h"

#include <algorithm>

#include "platform/runtime/SysUtils.h"

CellBlock CellBlock::Union(const CellBlock& other) const {
  return {std::min(top, other.top), std::min(left, other.left), std::max(bottom, other.bottom),
          std::max(right, other.right)};
}

// Letters have no zero digit, hence the subtraction of 1 at each step: 28 gives B, then 27 / 26 =
// 1 gives A, so "AB". Zero or less gives an empty string.
String ColumnLetters(int column) {
  String letters;
  while (column > 0) {
    const int digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

int ColumnOfLetters(const String& letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int column = 0;
  for (char c : letters) {
    const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (up < 'A' || up > 'Z') return 0;
    column = column * 26 + (up - 'A' + 1);
  }
  // "XFD" is 24 * 676 + 6 * 26 + 4 = 16384, the last column; "XFE" is one past it and gives 0.
  return column <= kMaxColumns ? column : 0;
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One corner: a cell, a row number or column letters, each part with an optional '$'.
struct Corner {
  int row = 0;     // 0 when absent
  int column = 0;  // 0 when absent
};

std::optional<Corner> ParseCorner(const String& text, size_t begin, size_t end) {
  Corner corner;
  size_t i = begin;
  // With no letters after it, this marker belongs to the row, as in "$4".
  if (i < end && text[i] == '$') ++i;
  const size_t lettersAt = i;
  while (i < end && IsLetter(text[i])) ++i;
  if (i > lettersAt) {
    corner.column = ColumnOfLetters(text.substr(lettersAt, i - lettersAt));
    if (corner.column == 0) return std::nullopt;
    if (i < end && text[i] == '$') ++i;
  }
  const size_t digitsAt = i;
  while (i < end && IsDigit(text[i])) ++i;
  if (i != end) return std::nullopt;
  if (i > digitsAt) {
    // Seven digits hold the largest row and cannot overflow an int.
    if (i - digitsAt > 7) return std::nullopt;
    int row = 0;
    for (size_t k = digitsAt; k < i; ++k) row = row * 10 + (text[k] - '0');
    if (row < 1 || row > kMaxRows) return std::nullopt;
    corner.row = row;
  } else if (corner.column && i - 1 > lettersAt && text[i - 1] == '$') {
    return std::nullopt;  // "A$": a marker with no row after it
  }
  if (corner.row == 0 && corner.column == 0) return std::nullopt;
  return corner;
}

}  // namespace

std::optional<CellBlock> ParseAddress(const String& text) {
  // The longest valid form, "$XFD$1048576:$XFD$1048576", has 25 characters.
  if (text.empty() || text.size() > 32) return std::nullopt;
  const size_t colon = text.find(':');
  if (colon == String::npos) {
    auto corner = ParseCorner(text, 0, text.size());
    // A lone row or column is refused; column B must be written "B:B".
    if (!corner || !corner->row || !corner->column) return std::nullopt;
    return CellBlock{corner->row, corner->column, corner->row, corner->column};
  }
  auto first = ParseCorner(text, 0, colon);
  auto second = ParseCorner(text, colon + 1, text.size());
  if (!first || !second) return std::nullopt;
  const bool firstCell = first->row && first->column, secondCell = second->row && second->column;
  CellBlock block;
  if (firstCell && secondCell) {
    block = {first->row, first->column, first->row, first->column};
    // Union also sorts the corners, so "D4:B2" becomes rows 2 to 4 and columns 2 to 4.
    return block.Union({second->row, second->column, second->row, second->column});
  }
  if (!first->column && !second->column) {
    return CellBlock{std::min(first->row, second->row), 1, std::max(first->row, second->row), kMaxColumns};
  }
  if (!first->row && !second->row) {
    return CellBlock{1, std::min(first->column, second->column), kMaxRows, std::max(first->column, second->column)};
  }
  // The corners are of different kinds, as in "A1:B" or "A:3".
  return std::nullopt;
}

String FormatAddress(const CellBlock& block, bool rowAbsolute, bool columnAbsolute) {
  const String r = rowAbsolute ? "$" : "", c = columnAbsolute ? "$" : "";
  // Tested before whole columns, so the entire sheet is written as rows, "$1:$1048576".
  if (block.SpansAllColumns()) {
    return r + IntToStr(block.top) + ":" + r + IntToStr(block.bottom);
  }
  if (block.SpansAllRows()) {
    return c + ColumnLetters(block.left) + ":" + c + ColumnLetters(block.right);
  }
  const String first = c + ColumnLetters(block.left) + r + IntToStr(block.top);
  if (block.top == block.bottom && block.left == block.right) return first;
  return first + ":" + c + ColumnLetters(block.right) + r + IntToStr(block.bottom);
}
