// The RTF reader: RTF into a Qt text document at a cursor. It reads what it can of damaged
// input (unbalanced groups, unknown words, bad hex, huge numbers) and never fails on it;
// only input that is not RTF at all is refused, so the caller can fall back to plain text.
#pragma once

#include <cstddef>
#include <string_view>

class QTextCursor;
class QTextDocument;

struct TRtfReadOptions {
  // The closing paragraph mark of the input is the document's own end, not a new empty
  // paragraph: true when the input replaces a whole document.
  bool dropFinalParagraph = true;
  // Reads only this many bytes (0: all), for a quick preview of a long document.
  std::size_t byteLimit = 0;
};

// The data starts with "{\rtf" (after blanks).
bool IsRtf(std::string_view data);

// Replaces the cursor's selection with the RTF; the cursor ends after it. False, with the
// document untouched, when the data is not RTF.
// RTF tables become Qt text tables (cells at their edges, per-cell borders, merges across and down,
// tables nested in cells); the writer writes them back as RTF rows.
bool ReadRtf(std::string_view data, QTextCursor& cursor, const TRtfReadOptions& options = {});

// Clears the document and reads the RTF into it.
bool LoadRtf(std::string_view data, QTextDocument& document);
