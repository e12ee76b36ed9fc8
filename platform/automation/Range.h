// The spreadsheet server's range object and what hangs off it: a block of one sheet (or whole
// rows or columns) with its values, formulas, displayed texts and formats; its Font,
// Interior, Borders and border edges (new objects at each get, acting on the range they came
// from); and the sheet's Outline.
#pragma once

#include "platform/automation/Workbook.h"

// How a range was asked for: AutoFit fits the columns of a range seen as columns.
enum class RangeView { Cells, Columns, Rows };

class Range final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return sheet_->Connected(); }

  static ComPtr<Range> Make(Worksheet& sheet, const CellBlock& block, RangeView view = RangeView::Cells);
  Worksheet& Sheet() const { return *sheet_; }
  const CellBlock& Block() const { return block_; }
  RangeView View() const { return view_; }
  SheetCells& Data() const { return sheet_->Model()->data; }
  WorkbookModel& BookModel() const { return *sheet_->Book().Model(); }

 private:
  Range(Worksheet& sheet, const CellBlock& block, RangeView view) : sheet_(&sheet), block_(block), view_(view) {}
  ComPtr<Worksheet> sheet_;
  CellBlock block_;
  RangeView view_;
};

// Font, Interior, Borders and one border edge of a range.
class RangePart final : public ServerObject {
 public:
  enum class Kind { Font, Interior, Borders, Edge };
  static const ClassInfo& FontInfo();
  static const ClassInfo& InteriorInfo();
  static const ClassInfo& BordersInfo();
  static const ClassInfo& EdgeInfo();
  const ClassInfo& Class() const override;
  bool Connected() const override { return range_->Connected(); }
  static ComPtr<RangePart> Make(Range& range, Kind kind, int edge = 0);
  Range& Owner() const { return *range_; }
  int Edge() const { return edge_; }

 private:
  RangePart(Range& range, Kind kind, int edge) : range_(&range), kind_(kind), edge_(edge) {}
  ComPtr<Range> range_;
  Kind kind_;
  int edge_;
};

// A worksheet's outline settings.
class Outline final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return sheet_->Connected(); }
  explicit Outline(Worksheet& sheet) : sheet_(&sheet) {}
  Worksheet& Sheet() const { return *sheet_; }

 private:
  ComPtr<Worksheet> sheet_;
};

// The widths AutoFit gives: the narrowest width, in 1/256 of a character, whose pixel width
// (7 pixels a character of the standard font, plus 5 of padding around them) holds a text of
// `pixels` inside the padding.
Double ColumnWidthForPixels(Double pixels);
// The displayed width in pixels of a text in a cell format's font, size, bold and italic.
Double MeasureCellText(const WideString& text, const CellFormat& format);

constexpr Double kStandardColumnWidth = 8.43;
constexpr Double kStandardRowHeight = 15;

// Dispatch ids of the range and its parts.
enum : DISPID {
  kDispDefault = 0,
  kDispValue = 0x06,
  kDispBorders = 0x1B3,
  kDispInterior = 0x81,
  kDispFont = 0x92,
  kDispText = 0x8A,
  kDispAddress = 0xEC,
  kDispRange = 0xC5,
  kDispOffset = 0xFE,
  kDispResize = 0x100,
  kDispEntireRow = 0xF7,
  kDispEntireColumn = 0xF6,
  kDispColumns = 0xF1,
  kDispRows = 0x102,
  kDispFormula = 0x105,
  kDispNumberFormat = 0xC1,
  kDispHorizontalAlignment = 0x88,
  kDispVerticalAlignment = 0x89,
  kDispIndentLevel = 0xC9,
  kDispOrientation = 0x86,
  kDispShrinkToFit = 0xD1,
  kDispWrapText = 0x114,
  kDispColumnWidth = 0xF2,
  kDispRowHeight = 0x110,
  kDispOutlineLevel = 0x10F,
  kDispPageBreak = 0xFF,
  kDispAutoFit = 0xED,
  kDispClearRange = 0x71,
  kDispSelect = 0xEB,
  kDispCells = 0xEE,
  kDispRow = 0x101,
  kDispColumn = 0xF0,
  kDispWorksheet = 0x15C,
  kDispOutline = 0x66A,
  kDispSummaryRow = 0x386,
  kDispRangeSelection = 0x4A5,
  // Font
  kDispBold = 0x60,
  kDispColor = 0x63,
  kDispItalic = 0x65,
  kDispSize = 0x68,
  kDispStrikethrough = 0x69,
  kDispUnderline = 0x6A,
  // Interior
  kDispPattern = 0x5F,
  kDispPatternColor = 0x64,
  // Border edge
  kDispLineStyle = 0x77,
  kDispWeight = 0x78,
};
