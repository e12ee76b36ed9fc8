// A cell's format as the spreadsheet server keeps it (number format, font, fill, borders,
// alignment), and the workbook's table of distinct formats that cells, rows and columns
// refer to by number. A cell without a format of its own shows its row's, else its column's, else
// the standard one (Calibri 11).
#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Types.h"

// Edge numbers as the Borders collection takes them: 7 left, 8 top, 9 bottom, 10 right.
constexpr int kFirstEdge = 7;
constexpr int kEdgeCount = 4;

struct BorderEdge {
  Integer lineStyle = -4142;  // none
  Integer weight = 2;         // thin
  friend bool operator==(const BorderEdge&, const BorderEdge&) = default;
};

struct CellFormat {
  // "General", a format text, or empty with `dateBuiltin` 14 (the short date) or 22 (the
  // short date and time), which follow the format settings when shown.
  String numberFormat = "General";
  Integer dateBuiltin = 0;

  String fontName = "Calibri";
  Double fontSize = 11;
  Integer fontColor = 0;
  bool bold = false;
  bool italic = false;
  Integer underline = -4142;  // 2 single, -4119 double
  bool strikethrough = false;

  Integer interiorColor = 0xFFFFFF;
  Integer pattern = -4142;
  Integer patternColor = 0;

  std::array<BorderEdge, kEdgeCount> edges{};

  Integer horizontalAlignment = 1;  // general
  Integer verticalAlignment = -4107;  // bottom
  Integer indentLevel = 0;
  Integer orientation = -4128;  // horizontal
  bool shrinkToFit = false;
  bool wrapText = false;

  friend bool operator==(const CellFormat&, const CellFormat&) = default;
  // A text that differs exactly when the formats differ.
  String Key() const;
  bool IsTextFormat() const { return dateBuiltin == 0 && numberFormat == "@"; }
};

// The workbook's formats; number 0 is the standard format.
class FormatTable {
 public:
  FormatTable();
  const CellFormat& operator[](int id) const { return formats_[static_cast<size_t>(id)]; }
  // The number of `format`, added when new.
  int Intern(const CellFormat& format);
  int Count() const { return static_cast<int>(formats_.size()); }

 private:
  std::vector<CellFormat> formats_;
  std::unordered_map<String, int> ids_;
};
