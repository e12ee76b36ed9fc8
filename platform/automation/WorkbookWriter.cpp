/*
 * Turns an in-memory workbook model into an .xlsx file through libxlsxwriter. WriteWorkbookFile
 * opens a temporary workbook, has WriteSheet and WriteCharts fill a worksheet from each model
 * sheet, closes it, and renames the result over the target. The helpers above it translate the
 * model's numeric constants into library enums, while FileFormats hands out the shared cell
 * formats. During the cell pass WriteCell notes in a flag whether some number would come out
 * longer than needed. If so, the closed package is copied once more by CopyWithShortestNumbers
 * before the rename. The model counts rows and columns from 1 and the library from 0, so indexes
 * drop by one at the library calls.
 */
#include "platform/automation/WorkbookWriter.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <unistd.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <charconv>
#include <string_view>

#include <map>

#include "platform/automation/Charts.h"
#include "platform/automation/Formula.h"
#include "platform/automation/SheetCalc.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Set by WorkbookWriterTestFailNextWrite and cleared by the write that consumes it, so one request
// fails one save.
bool gFailNextWrite = false;

String Utf8(const WideString& text) { return WideToUtf8(text); }
String Utf8(const String& ansi) { return AnsiToUtf8(ansi); }

// The platform's colours keep red in the low byte; the file's are 0xRRGGBB.
lxw_color_t FileColour(Integer colour) {
  // The mask drops whatever sits above the three colour bytes. Red and blue then swap ends and
  // green stays: 0x0000FF becomes 0xFF0000.
  const unsigned c = static_cast<unsigned>(colour) & 0xFFFFFF;
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// LXW_ALIGN_NONE is zero, so FileFormats::For makes no alignment call for a value not listed here.
uint8_t HorizontalAlign(Integer a) {
  switch (a) {
    case -4131: return LXW_ALIGN_LEFT;
    case -4108: return LXW_ALIGN_CENTER;
    case -4152: return LXW_ALIGN_RIGHT;
    case -4117: return LXW_ALIGN_FILL;
    case -4130: return LXW_ALIGN_JUSTIFY;
    case 7: return LXW_ALIGN_CENTER_ACROSS;
    default: return LXW_ALIGN_NONE;
  }
}

uint8_t VerticalAlign(Integer a) {
  switch (a) {
    case -4160: return LXW_ALIGN_VERTICAL_TOP;
    case -4108: return LXW_ALIGN_VERTICAL_CENTER;
    case -4130: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case -4117: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;  // bottom, the file's default
  }
}

// Values not listed give LXW_PATTERN_NONE, which is zero and makes FileFormats::For skip the fill
// colours as well as the pattern.
uint8_t Pattern(Integer p) {
  switch (p) {
    case 1:
    case -4105: return LXW_PATTERN_SOLID;
    case -4125: return LXW_PATTERN_MEDIUM_GRAY;
    case -4126: return LXW_PATTERN_DARK_GRAY;
    case -4124: return LXW_PATTERN_LIGHT_GRAY;
    case -4128: return LXW_PATTERN_DARK_HORIZONTAL;
    case -4166: return LXW_PATTERN_DARK_VERTICAL;
    case -4121: return LXW_PATTERN_DARK_DOWN;
    case -4162: return LXW_PATTERN_DARK_UP;
    case 9: return LXW_PATTERN_DARK_GRID;
    case 10: return LXW_PATTERN_DARK_TRELLIS;
    case 11: return LXW_PATTERN_LIGHT_HORIZONTAL;
    case 12: return LXW_PATTERN_LIGHT_VERTICAL;
    case 13: return LXW_PATTERN_LIGHT_DOWN;
    case 14: return LXW_PATTERN_LIGHT_UP;
    case 15: return LXW_PATTERN_LIGHT_GRID;
    case 16: return LXW_PATTERN_LIGHT_TRELLIS;
    case 17: return LXW_PATTERN_GRAY_125;
    case 18: return LXW_PATTERN_GRAY_0625;
    default: return LXW_PATTERN_NONE;
  }
}

// Line style and weight together make the file's border kind.
uint8_t Border(const BorderEdge& e) {
  // The dashed kinds have no thick form in the file, so weight 4 counts as medium for them: style
  // 4 at weight 4 gives the medium dash-dot line. The solid line in case 1 tells the two weights
  // apart, and the dotted, double and slanted kinds ignore weight.
  const bool medium = e.weight == -4138 || e.weight == 4;
  switch (e.lineStyle) {
    case 1:
      return e.weight == 1 ? LXW_BORDER_HAIR : e.weight == -4138 ? LXW_BORDER_MEDIUM
                           : e.weight == 4 ? LXW_BORDER_THICK : LXW_BORDER_THIN;
    case -4115: return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case 4: return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case 5: return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case -4118: return LXW_BORDER_DOTTED;
    case -4119: return LXW_BORDER_DOUBLE;
    case 13: return LXW_BORDER_SLANT_DASH_DOT;
    default: return LXW_BORDER_NONE;
  }
}

// 270 is the library's code for stacked upright letters, not an angle. Values without a case pass
// through as degrees, and a result of 0 means that no rotation is set.
int16_t Rotation(Integer o) {
  switch (o) {
    case -4171: return 90;
    case -4170: return -90;
    case -4166: return 270;
    case -4128: return 0;
    default: return static_cast<int16_t>(o);
  }
}

// Caches library formats by format number, so a number used by thousands of cells creates one
// entry in the file. The workbook owns the formats and frees them in workbook_close, so the
// pointers must not be used after that. The table is held by reference and has to outlive this
// object.
class FileFormats {
 public:
  FileFormats(lxw_workbook* book, const FormatTable& table) : book_(book), table_(table) {}
  // The file's format for a format number; null for the standard one. Equal formats share one.
  lxw_format* For(int id) {
    // Zero is the standard format and negative numbers mean none was set; both become null, which
    // the library takes as its default format.
    if (id <= 0) return nullptr;
    auto it = made_.find(id);
    if (it != made_.end()) return it->second;
    lxw_format* f = workbook_add_format(book_);
    const CellFormat& c = table_[id];
    // A built-in date index takes precedence over the format text, so the file refers to the
    // built-in format rather than a custom string. "General" needs no call because it is the
    // library's default.
    if (c.dateBuiltin) format_set_num_format_index(f, static_cast<uint8_t>(c.dateBuiltin));
    else if (c.numberFormat != "General") format_set_num_format(f, Utf8(c.numberFormat).c_str());
    format_set_font_name(f, Utf8(c.fontName).c_str());
    format_set_font_size(f, c.fontSize);
    // Colour 0 makes no call, which leaves the text in the library's default font colour.
    if (c.fontColor != 0) format_set_font_color(f, FileColour(c.fontColor));
    if (c.bold) format_set_bold(f);
    if (c.italic) format_set_italic(f);
    if (c.underline == 2) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (c.underline == -4119) format_set_underline(f, LXW_UNDERLINE_DOUBLE);
    if (c.strikethrough) format_set_font_strikeout(f);
    if (const uint8_t a = HorizontalAlign(c.horizontalAlignment)) format_set_align(f, a);
    if (const uint8_t a = VerticalAlign(c.verticalAlignment)) format_set_align(f, a);
    if (c.indentLevel) format_set_indent(f, static_cast<uint8_t>(c.indentLevel));
    if (const int16_t r = Rotation(c.orientation)) format_set_rotation(f, r);
    if (c.wrapText) format_set_text_wrap(f);
    if (c.shrinkToFit) format_set_shrink(f);
    // A solid fill gets just the interior colour, set as the background. The other patterns also
    // need a foreground colour for their lines or dots.
    if (const uint8_t p = Pattern(c.pattern)) {
      format_set_pattern(f, p);
      format_set_bg_color(f, FileColour(c.interiorColor));
      if (p != LXW_PATTERN_SOLID) format_set_fg_color(f, FileColour(c.patternColor));
    }
    // Edges: 7 left, 8 top, 9 bottom, 10 right.
    format_set_left(f, Border(c.edges[0]));
    format_set_top(f, Border(c.edges[1]));
    format_set_bottom(f, Border(c.edges[2]));
    format_set_right(f, Border(c.edges[3]));
    made_.emplace(id, f);
    return f;
  }

 private:
  lxw_workbook* book_;
  const FormatTable& table_;
  std::map<int, lxw_format*> made_;
};

// The fewest significant digits (15 to 17) that read back as `value`.
String ShortestText(double value) {
  // Tries 15 and then 16 digits; 17 needs no check because 17 significant digits identify any
  // finite double. 97.85 succeeds at 15, while the double nearest 0.30000000000000004 reads back
  // as 0.3 at 15 and 16 and so takes 17.
  for (int precision = 15; precision < 17; ++precision) {
    const String text = FloatToCText(value, precision);
    double back = 0;
    if (CTextToFloat(text, back) && back == value) return text;
  }
  return FloatToCText(value, 17);
}

// Whether the copy after the file library's save would rewrite the number it writes for `value`:
// the library writes 16 significant digits ("%.16G"), which ShortestNumbers reads back and
// writes as ShortestText. A workbook with no such number is left as the library saved it,
// sparing the package a second inflate and deflate.
bool CopyRewritesNumber(double value) {
  // ShortestNumbers copies text that is not a finite number unchanged, so such a value gives no
  // reason for a copy.
  if (!std::isfinite(value)) return false;
  // Most numbers written are already their shortest text without an exponent, which
  // ShortestText gives back unchanged: one comparison settles them.
  char sixteen[40], shortest[40];
  // to_chars ignores the locale and adds no terminating zero, so the returned end pointers give
  // the lengths.
  const auto at16 = std::to_chars(sixteen, sixteen + sizeof sixteen, value, std::chars_format::general, 16).ptr;
  const auto atShortest = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::general).ptr;
  const std::string_view plain(sixteen, static_cast<size_t>(at16 - sixteen));
  // 0.5 prints as "0.5" both ways and ends here. 97.85 gives "97.84999999999999" against "97.85"
  // and goes on to the full comparison, as does a text with an exponent, whose spelling may
  // differ.
  if (plain == std::string_view(shortest, static_cast<size_t>(atShortest - shortest)) &&
      plain.find('e') == std::string_view::npos)
    return false;
  // to_chars writes a small "e" where the library's "%.16G" writes a capital one. The texts must
  // match exactly, since the result rests on a string comparison.
  String written(plain);
  for (char& c : written)
    if (c == 'e') c = 'E';
  // The text is read back rather than reusing `value`, because the later copy sees just the digits
  // in the file, and those may stand for a slightly different double.
  double back = 0;
  if (!CTextToFloat(written, back) || !std::isfinite(back)) return false;
  return ShortestText(back) != written;
}

// `rewrite` is set when the number written needs the copy with the shortest numbers.
void WriteCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, Cell& cell, lxw_format* format, SheetCells& data,
               UInt64 stamp, bool& rewrite) {
  if (cell.formula) {
    const String formula = Utf8(cell.formula->Text());
    const CellValue& result = CellResult(data, cell, stamp, FormatSettings());
    // A result the file cannot hold, or one the server did not compute, is left empty so that
    // programs opening the file compute it.
    if (!cell.formula->Computable() || result.kind == ValueKind::Error) {
      worksheet_write_formula_str(ws, row, col, formula.c_str(), format, "");
    } else if (result.kind == ValueKind::Text) {
      worksheet_write_formula_str(ws, row, col, formula.c_str(), format, Utf8(result.text).c_str());
    } else {
      // Results that are neither text nor error arrive here and are written from `number`. The
      // `||` below stops testing once a number has asked for the copy, so later cells skip that
      // cost.
      worksheet_write_formula_num(ws, row, col, formula.c_str(), format, result.number);
      rewrite = rewrite || CopyRewritesNumber(result.number);
    }
    return;
  }
  const CellValue& v = cell.value;
  switch (v.kind) {
    // An empty cell matters to the file just for its format; without one nothing is written.
    case ValueKind::Empty:
      if (format) worksheet_write_blank(ws, row, col, format);
      break;
    case ValueKind::Number:
      worksheet_write_number(ws, row, col, v.number, format);
      rewrite = rewrite || CopyRewritesNumber(v.number);
      break;
    case ValueKind::Text: worksheet_write_string(ws, row, col, Utf8(v.text).c_str(), format); break;
    case ValueKind::Boolean: worksheet_write_boolean(ws, row, col, v.number != 0, format); break;
    // An error constant is stored as a formula made of the error's own text with an empty result,
    // so a program opening the file evaluates it to that error.
    case ValueKind::Error:
      worksheet_write_formula_str(ws, row, col, CellErrorText(v.error), format, "");
      break;
  }
}

// Types without a case fall back to a clustered column chart, so an unlisted number still yields a
// chart.
uint8_t ChartKind(Integer type) {
  switch (type) {
    case 1:
    case -4098: return LXW_CHART_AREA;
    case 76: return LXW_CHART_AREA_STACKED;
    case 58:
    case 61: return LXW_CHART_BAR_STACKED;
    case 57: return LXW_CHART_BAR;
    case 4:
    case -4101: return LXW_CHART_LINE;
    case 5:
    case -4102: return LXW_CHART_PIE;
    case -4151: return LXW_CHART_RADAR;
    case -4169: return LXW_CHART_SCATTER;
    case 74: return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    case -4120: return LXW_CHART_DOUGHNUT;
    case 52: return LXW_CHART_COLUMN_STACKED;
    default: return LXW_CHART_COLUMN;  // 51, and the flat kind of -4100
  }
}

// Builds the reference text the chart calls take: "=", the quoted sheet name, "!", then the
// block's address.
String BlockFormula(const String& sheet, const CellBlock& block) {
  String formula = "=";
  formula += Utf8(QuotedSheetName(sheet));
  formula += '!';
  formula += FormatAddress(block);
  return formula;
}

// Each chart at its place: points to pixels at 96 dpi, then the cell it starts in and the
// offset, from the sheet's column widths and row heights.
void WriteCharts(lxw_workbook* wb, lxw_worksheet* ws, SheetModel& sheet) {
  const SheetCells& data = sheet.data;
  // Widths are in characters of 7 pixels plus 5 of padding: 8.43 gives trunc(59.51) + 5 = 64, the
  // same as a column with no width set. A width of 0 takes no space, so the walk below passes over
  // that column.
  auto columnPixels = [&data](int c) -> double {
    auto it = data.columns.find(c);
    if (it == data.columns.end() || it->second.size < 0) return 64;
    return it->second.size == 0 ? 0 : std::trunc(it->second.size * 7 + 0.5) + 5;
  };
  // Heights are in points: 15 becomes 20 pixels, which is also what a row with no height set
  // counts as.
  auto rowPixels = [&data](int r) -> double {
    auto it = data.rows.find(r);
    if (it == data.rows.end() || it->second.size < 0) return 20;
    return std::round(it->second.size * 96 / 72);
  };
  for (auto& model : sheet.charts) {
    lxw_chart* chart = workbook_add_chart(wb, ChartKind(model->type));
    if (!chart) continue;
    // Works on a copy, so the placeholder series added for an empty chart never reaches the model.
    std::vector<ChartSeries> series = model->series;
    // The file format wants a series in every chart.
    if (series.empty()) series.push_back(ChartSeries{sheet.name, CellBlock{}, std::nullopt, std::nullopt});
    for (const ChartSeries& s : series) {
      const String values = BlockFormula(s.sheet, s.values);
      const String categories = s.categories ? BlockFormula(s.sheet, *s.categories) : String();
      // Null categories let the library number the points itself.
      lxw_chart_series* added = chart_add_series(chart, categories.empty() ? nullptr : categories.c_str(), values.c_str());
      if (added && s.name) chart_series_set_name(added, BlockFormula(s.sheet, *s.name).c_str());
    }
    if (!model->hasLegend) chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    // The two loops below subtract whole columns and rows until the remainder fits inside one.
    // With default widths, a left of 100 points is 133.33 pixels; two columns of 64 leave 5.33, so
    // the chart starts in column 3 at offset 5. The kMaxColumns and kMaxRows bounds stop the walk
    // at the sheet's edge.
    double x = model->left * 96 / 72, y = model->top * 96 / 72;
    int column = 1, row = 1;
    while (column < kMaxColumns && x >= columnPixels(column)) x -= columnPixels(column++);
    while (row < kMaxRows && y >= rowPixels(row)) y -= rowPixels(row++);
    lxw_chart_options options{};
    options.x_offset = static_cast<int32_t>(std::lround(x));
    options.y_offset = static_cast<int32_t>(std::lround(y));
    // The library takes a size as a scale of its default chart, 480 by 288 pixels. A chart 360
    // points wide and 216 high therefore gets a scale of 1 both ways.
    options.x_scale = model->width * 96 / 72 / 480.0;
    options.y_scale = model->height * 96 / 72 / 288.0;
    worksheet_insert_chart_opt(ws, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1), chart, &options);
  }
}

// Fills one worksheet: columns, rows and page breaks, then links, then cells. `rewrite` is only
// ever raised here, so it carries over from one sheet to the next.
void WriteSheet(lxw_worksheet* ws, SheetModel& sheet, FileFormats& formats, UInt64 stamp, bool& rewrite) {
  SheetCells& data = sheet.data;
  for (auto& [index, line] : data.columns) {
    // The model's outline levels start at 1 for a line outside any group, the file's at 0: level 3
    // is written as 2, and both 0 and 1 as 0.
    lxw_row_col_options options{0, static_cast<uint8_t>(line.outlineLevel > 0 ? line.outlineLevel - 1 : 0), 0};
    // A negative size means no width was set and gives the library's default, whereas 0 is a real
    // width and is passed on.
    worksheet_set_column_opt(ws, static_cast<lxw_col_t>(index - 1), static_cast<lxw_col_t>(index - 1),
                             line.size >= 0 ? line.size : LXW_DEF_COL_WIDTH, formats.For(line.format), &options);
  }
  std::vector<lxw_row_t> breaks;
  for (auto& [index, line] : data.rows) {
    // Collected before the skip below, because a row may carry a page break and nothing else. The
    // library's number is the row above the break, so a break on row 21 is passed as 20 and falls
    // between rows 20 and 21.
    if (line.pageBreak) breaks.push_back(static_cast<lxw_row_t>(index - 1));
    // A row with no height, format or outline group of its own needs no entry.
    if (line.size < 0 && line.format < 0 && line.outlineLevel <= 1) continue;
    lxw_row_col_options options{0, static_cast<uint8_t>(line.outlineLevel > 0 ? line.outlineLevel - 1 : 0), 0};
    worksheet_set_row_opt(ws, static_cast<lxw_row_t>(index - 1), line.size >= 0 ? line.size : LXW_DEF_ROW_HEIGHT,
                          formats.For(line.format), &options);
  }
  // Tells the file where a group's summary row sits: below its detail rows when summaryRow is 1,
  // above them otherwise.
  worksheet_outline_settings(ws, LXW_TRUE, data.summaryRow == 1, LXW_TRUE, LXW_FALSE);
  if (!breaks.empty()) {
    // The library takes no count and reads the array up to a zero.
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(ws, breaks.data());
  }
  // Links first: each writes its anchor as a text, which the cell's own value then replaces.
  for (auto& link : sheet.links) {
    String url;
    // A link without an address points inside this workbook, which the library marks with
    // "internal:".
    if (link->address.empty()) {
      url = "internal:" + link->subAddress;
    } else {
      url = link->address;
      // An address with no scheme is taken as a file path: "report.xlsx" with sub-address
      // "Sheet2!A1" becomes "external:report.xlsx#Sheet2!A1". "mailto:" is tested separately
      // because it has no "://".
      if (url.find("://") == String::npos && url.rfind("mailto:", 0) != 0) url = "external:" + url;
      if (!link->subAddress.empty()) url += "#" + link->subAddress;
    }
    const String tip = Utf8(link->screenTip);
    worksheet_write_url_opt(ws, static_cast<lxw_row_t>(link->anchor.top - 1), static_cast<lxw_col_t>(link->anchor.left - 1),
                            Utf8(url).c_str(), nullptr, nullptr, tip.empty() ? nullptr : tip.c_str());
  }
  for (auto& [key, cell] : data.cells) {
    const int row = SheetCells::RowOf(key), col = SheetCells::ColumnOf(key);
    const int id = data.EffectiveFormat(row, col, &cell);
    WriteCell(ws, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(col - 1), cell, formats.For(id), data, stamp,
              rewrite);
  }
}

// The C library's numeric conventions for the writer's own number texts, whatever locale the
// window layer switched the process to.
class CNumericLocale {
 public:
  CNumericLocale() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (c_) old_ = uselocale(c_);
  }
  ~CNumericLocale() {
    if (c_) {
      // The old locale has to be back in force before the handle is freed, since freeing a locale
      // still in use is undefined.
      uselocale(old_);
      freelocale(c_);
    }
  }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  locale_t c_;
  locale_t old_ = static_cast<locale_t>(nullptr);
};

// The number cells of a sheet's XML with their values as the shortest decimal that reads back
// as the same double: the file library writes 16 significant digits, so 97.85 would be stored
// as 97.84999999999999. Cells with a type (texts, booleans, errors, formula texts) are left.
std::string ShortestNumbers(const std::string& xml) {
  std::string out;
  out.reserve(xml.size());
  // Everything before `from` is already in `out`. The loop moves it to the closing tag, so that
  // tag goes out with the next stretch, or with the final append when no further value follows.
  size_t from = 0;
  for (size_t open = xml.find("<v>"); open != std::string::npos; open = xml.find("<v>", from)) {
    const size_t first = open + 3;
    const size_t close = xml.find("</v>", first);
    // A value without its closing tag ends the search; the rest is then copied as it stands.
    if (close == std::string::npos) break;
    out.append(xml, from, first - from);
    from = close;
    // Looks back to the nearest cell tag, since a formula element may stand between it and the
    // value. A value with no complete cell tag before it counts as typed and is kept. The t
    // attribute matters because a shared string's value is an index into the string table, not a
    // number.
    const size_t cell = xml.rfind("<c ", open);
    const size_t tagEnd = cell == std::string::npos ? std::string::npos : xml.find('>', cell);
    const bool typed = tagEnd == std::string::npos || tagEnd > open ||
                       std::string_view(xml).substr(cell, tagEnd - cell).find(" t=\"") != std::string_view::npos;
    double value = 0;
    const std::string_view number(xml.data() + first, close - first);
    // Text that does not parse to a finite number goes out exactly as it was read.
    if (!typed && CTextToFloat(number, value) && std::isfinite(value)) out.append(ShortestText(value));
    else out.append(number);
  }
  out.append(xml, from, std::string::npos);
  return out;
}

// The prefix and the ending together leave out related parts: "xl/worksheets/sheet1.xml" passes,
// "xl/worksheets/_rels/sheet1.xml.rels" does not.
bool IsSheetPart(const std::string& name) {
  return name.rfind("xl/worksheets/sheet", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

// Copies the package `from` into `to`, each part in its order and with its date, the sheets'
// number cells as ShortestNumbers writes them. False when either file fails.
bool CopyWithShortestNumbers(const String& from, const String& to) {
  unzFile in = unzOpen64(from.c_str());
  if (!in) return false;
  zipFile out = zipOpen64(to.c_str(), APPEND_STATUS_CREATE);
  bool ok = out != nullptr;
  // When the output could not be opened, the walk starts at its end value, so control drops to the
  // closing calls and the input is still released.
  for (int at = ok ? unzGoToFirstFile(in) : UNZ_END_OF_LIST_OF_FILE; ok && at == UNZ_OK; at = unzGoToNextFile(in)) {
    unz_file_info64 info{};
    char name[512];
    ok = unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
         unzOpenCurrentFile(in) == UNZ_OK;
    if (!ok) break;
    std::string part;
    char buffer[65536];
    // A read returns the byte count, 0 at the end of the part and a negative number on failure.
    // The part is gathered whole because a value may straddle two buffers.
    for (int n; (n = unzReadCurrentFile(in, buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        ok = false;
        break;
      }
      part.append(buffer, static_cast<size_t>(n));
    }
    // The close comes first in the expression so that it runs even after a failed read. It also
    // reports a checksum mismatch, which fails the copy too.
    ok = unzCloseCurrentFile(in) == UNZ_OK && ok;
    if (!ok) break;
    if (IsSheetPart(name)) part = ShortestNumbers(part);
    zip_fileinfo dated{};
    dated.tmz_date.tm_sec = info.tmu_date.tm_sec;
    dated.tmz_date.tm_min = info.tmu_date.tm_min;
    dated.tmz_date.tm_hour = info.tmu_date.tm_hour;
    dated.tmz_date.tm_mday = info.tmu_date.tm_mday;
    dated.tmz_date.tm_mon = info.tmu_date.tm_mon;
    dated.tmz_date.tm_year = info.tmu_date.tm_year;
    dated.dosDate = info.dosDate;
    // The last argument asks for the zip64 form when the part's size does not fit in 32 bits; it
    // has to be known before the data is written.
    ok = zipOpenNewFileInZip64(out, name, &dated, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                               part.size() >= 0xffffffffu) == ZIP_OK &&
         zipWriteInFileInZip(out, part.data(), static_cast<unsigned>(part.size())) == ZIP_OK &&
         zipCloseFileInZip(out) == ZIP_OK;
  }
  // Closing writes the archive's central directory, without which the package cannot be opened, so
  // a failure here fails the whole copy.
  if (out && zipClose(out, nullptr) != ZIP_OK) ok = false;
  unzClose(in);
  return ok;
}

}  // namespace

void WorkbookWriterTestFailNextWrite() { gFailNextWrite = true; }

// Until the final rename the target is not touched, so a refusal leaves an older file in place.
// The steps that fail after the workbook is opened remove their temporary files before they
// refuse, because refusing throws.
void WriteWorkbookFile(WorkbookModel& book, const String& author, const String& fileName) {
  const String target = ResolvePath(fileName);
  const size_t slash = target.rfind('/');
  const String folder = slash == String::npos ? "." : target.substr(0, slash);
  const String base = slash == String::npos ? target : target.substr(slash + 1);
  // The temporary file sits in the target's own folder so that the rename stays within one file
  // system. Saving "/data/out.xlsx" from process 1234 uses "/data/.out.xlsx.1234.saving".
  const String temporary = folder + "/." + base + "." + IntToStr(static_cast<Int64>(getpid())) + ".saving";
  // Throws and so never returns; the code after each call relies on that. The message carries the
  // name the caller gave, not the resolved path.
  auto refuse = [&fileName](const String& why) {
    throw EServerRefusal("Unable to save the workbook as '" + fileName + "': " + why);
  };
  if (base.empty()) refuse("no file name");

  lxw_workbook_options options{};
  // Rows must stay in memory until the close: WriteSheet writes link anchors first and then goes
  // back over the same cells, which the row-by-row flushing of constant memory mode does not
  // allow.
  options.constant_memory = LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(temporary.c_str(), &options);
  if (!wb) refuse("the file cannot be made");
  FileFormats formats(wb, book.formats);
  // A named variable, because `properties` keeps a bare pointer to its characters until
  // workbook_set_properties has run.
  const String authorUtf8 = Utf8(author);
  lxw_doc_properties properties{};
  properties.author = const_cast<char*>(authorUtf8.c_str());
  workbook_set_properties(wb, &properties);
  bool rewriteNumbers = false;
  for (auto& sheet : book.sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, Utf8(sheet->name).c_str());
    if (!ws) {
      // Closing both frees the workbook and writes its file, so the unlink has to follow it.
      workbook_close(wb);
      unlink(temporary.c_str());
      refuse("the sheet '" + sheet->name + "' cannot be written");
    }
    WriteSheet(ws, *sheet, formats, book.stamp, rewriteNumbers);
    WriteCharts(wb, ws, *sheet);
    if (sheet.get() == book.activeSheet) worksheet_activate(ws);
  }
  lxw_error result;
  {
    // The library turns cell numbers into text while closing, so the locale is needed here and not
    // during the cell calls. The close also frees the workbook, after which `wb` and `formats`
    // must not be used.
    CNumericLocale cLocale;
    result = workbook_close(wb);
  }
  // Takes effect after a close that succeeded, so the test goes through the same removal and
  // refusal as a real failure with a complete temporary file on disk.
  if (result == LXW_NO_ERROR && gFailNextWrite) {
    gFailNextWrite = false;
    result = LXW_ERROR_CREATING_TMPFILE;
  }
  if (result != LXW_NO_ERROR) {
    unlink(temporary.c_str());
    refuse(lxw_strerror(result));
  }
  String finished = temporary;
  // The copy gets a second temporary name because the first file is its input. The input is
  // removed whether or not the copy succeeded, and a partial copy is removed before refusing.
  if (rewriteNumbers) {
    finished = temporary + ".numbers";
    const bool copied = CopyWithShortestNumbers(temporary, finished);
    unlink(temporary.c_str());
    if (!copied) {
      unlink(finished.c_str());
      refuse("the file cannot be written");
    }
  }
  // The rename replaces an existing target in one step, so a reader finds either the old file or
  // the complete new one.
  if (rename(finished.c_str(), target.c_str()) != 0) {
    unlink(finished.c_str());
    refuse("the file cannot be replaced");
  }
}
