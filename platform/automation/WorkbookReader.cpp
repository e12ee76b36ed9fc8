/*
 * Opens a workbook file and builds a WorkbookModel from it. ReadWorkbookFile looks at the first
 * bytes and sends a zip archive to ReadXlsx and a compound file to ReadXls, which gets its cells
 * from the legacy reader. ReadXlsx follows relationship parts to the workbook and loads shared
 * texts and styles before the sheets, whose cells refer to both by index. Charts come last within
 * a sheet, because their positions depend on its column widths and row heights. Problems found on
 * the way are thrown as ReadFailure, which ReadWorkbookFile turns into the refusal its caller
 * sees.
 */
#include "platform/automation/WorkbookReader.h"

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>

#include "platform/automation/CellInput.h"
#include "platform/automation/Formula.h"
#include "platform/automation/LegacyReader.h"
#include "platform/automation/NumberFormat.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The most bytes one inflated part may take. It applies to each part by itself, not to their sum,
// and ReadXls passes the same figure to the legacy reader.
UInt64 gPartLimit = kMaxPartBytes;

// Holds the reason as the end of a sentence, such as "it holds no workbook"; ReadWorkbookFile puts
// "Unable to open" and the file's name in front of it.
class ReadFailure {
 public:
  explicit ReadFailure(String why) : why_(std::move(why)) {}
  const String& Why() const { return why_; }

 private:
  String why_;
};

// Decodes up to the terminating zero and replaces what it cannot decode with U+FFFD instead of
// failing. The lead byte gives the first bits and the number of bytes to follow: E2 82 AC starts
// with 2, becomes 0x82 after the second byte and 0x20AC after the third.
WideString WideOfUtf8(const char* s) {
  WideString out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    char32_t c = *p++;
    int extra = 0;
    if (c >= 0xF0) c &= 0x07, extra = 3;
    else if (c >= 0xE0) c &= 0x0F, extra = 2;
    else if (c >= 0xC0) c &= 0x1F, extra = 1;
    else if (c >= 0x80) c = 0xFFFD;
    for (; extra > 0; --extra) {
      // The byte that breaks a sequence is not consumed, so decoding resumes with it. The
      // terminating zero fails this test too, which keeps a cut-off sequence from running past the
      // end of the text.
      if ((*p & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    // Characters beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
    // ten bits give 0xD83D and its lower ten 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// --- The archive ----------------------------------------------------------------------------

// A part's XML parsed in place: the document's strings point into the part's own text, which
// lives as long as the document.
class XmlPart : public pugi::xml_document {
 public:
  XmlPart() = default;
  XmlPart(String text, const String& name) : text_(std::move(text)) {
    if (!load_buffer_inplace(text_.data(), text_.size())) throw ReadFailure("the part " + name + " is not XML");
  }
  // A copy would have nodes pointing into another object's text, so copying is deleted, and with
  // it moving. Xml() can still return a part by value, because the object is built directly in the
  // caller's variable.
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

 private:
  String text_;
};

class Archive {
 public:
  // When opening fails, the throw leaves the constructor unfinished, so the destructor does not
  // run and unzClose is not called on a null handle.
  explicit Archive(const String& path) : zip_(unzOpen64(path.c_str())) {
    if (!zip_) throw ReadFailure("it is not a readable zip archive");
  }
  ~Archive() { unzClose(zip_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The 1 asks for a case-sensitive match. Locating also moves the archive's one current entry, so
  // an entry must be read to its end before another is looked up.
  bool Has(const String& name) { return unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK; }
  // The part inflated; refused past the limit.
  String Read(const String& name) {
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) throw ReadFailure("the part " + name + " is missing");
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      throw ReadFailure("the part " + name + " cannot be read");
    }
    // Checking the stated size first avoids inflating a part that is bound to be refused. The loop
    // below checks again, because the stated size need not match what actually comes out.
    if (info.uncompressed_size > gPartLimit) throw ReadFailure("the part " + name + " is too large");
    if (unzOpenCurrentFile(zip_) != UNZ_OK) throw ReadFailure("the part " + name + " cannot be read");
    String data;
    // The size the archive states, within the limit, saves growing the text as it comes.
    data.reserve(static_cast<size_t>(info.uncompressed_size));
    char buffer[65536];
    int n;
    while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
      data.append(buffer, static_cast<size_t>(n));
      if (data.size() > gPartLimit) {
        unzCloseCurrentFile(zip_);
        throw ReadFailure("the part " + name + " is too large");
      }
    }
    const int closed = unzCloseCurrentFile(zip_);
    // A negative n is a read error. Closing reports a checksum mismatch once the entry has been
    // read to its end, so both results are needed before the text is handed on.
    if (n < 0 || closed != UNZ_OK) throw ReadFailure("the part " + name + " is damaged");
    return data;
  }
  XmlPart Xml(const String& name) { return XmlPart(Read(name), name); }

 private:
  unzFile zip_;
};

// "xl/" + a relationship's target, or the target itself when it starts at the root.
String PartName(const String& folder, const char* target) {
  // Each leading "../" takes one folder off `base`. From "xl/worksheets/", the target
  // "../drawings/drawing1.xml" leaves "xl/" and gives "xl/drawings/drawing1.xml". The search
  // starts two characters before the end to step over the closing slash, and surplus "../" steps
  // leave `base` empty.
  String t = target;
  if (!t.empty() && t[0] == '/') return t.substr(1);
  String base = folder;
  while (t.rfind("../", 0) == 0) {
    t = t.substr(3);
    const size_t slash = base.find_last_of('/', base.size() >= 2 ? base.size() - 2 : 0);
    base = slash == String::npos ? String() : base.substr(0, slash + 1);
  }
  return base + t;
}

// Maps relationship ids to full part names; an External target, such as a web link, is kept as
// written. A missing relationship part is no error and gives an empty map, in which later lookups
// find nothing.
std::map<String, String> Relationships(Archive& zip, const String& rels, const String& folder) {
  std::map<String, String> out;
  if (!zip.Has(rels)) return out;
  auto doc = zip.Xml(rels);
  for (auto r : doc.child("Relationships").children("Relationship")) {
    out[r.attribute("Id").value()] = String(r.attribute("TargetMode").value()) == "External"
                                         ? String(r.attribute("Target").value())
                                         : PartName(folder, r.attribute("Target").value());
  }
  return out;
}

// --- Styles -------------------------------------------------------------------------------

Integer ColourOf(pugi::xml_node colour, Integer fallback) {
  // Accepts RRGGBB, or eight digits of which the first two are dropped: "FF336699" is read as
  // 0x336699 and returned as 0x996633. A colour without an `rgb` attribute, or with a character
  // that is not a hex digit, gives `fallback`.
  const String rgb = colour.attribute("rgb").value();
  if (rgb.size() != 8 && rgb.size() != 6) return fallback;
  unsigned v = 0;
  for (char c : rgb.substr(rgb.size() - 6)) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else return fallback;
  }
  // The file's 0xRRGGBB to the platform's order, red in the low byte.
  return static_cast<Integer>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// An absent element means off, while an element without `val` means on, so `<b/>` alone makes a
// font bold.
bool Flag(pugi::xml_node node) {
  if (!node) return false;
  const String v = node.attribute("val").value();
  return v.empty() || (v != "0" && v != "false");
}

// An empty or unlisted name gives -4142, which ReadStyles treats as a fill that has no colours to
// read.
Integer PatternOf(const String& name) {
  static const std::pair<const char*, Integer> kPatterns[] = {
      {"solid", 1},           {"mediumGray", -4125},    {"darkGray", -4126},      {"lightGray", -4124},
      {"darkHorizontal", -4128}, {"darkVertical", -4166}, {"darkDown", -4121},     {"darkUp", -4162},
      {"darkGrid", 9},        {"darkTrellis", 10},      {"lightHorizontal", 11},  {"lightVertical", 12},
      {"lightDown", 13},      {"lightUp", 14},          {"lightGrid", 15},        {"lightTrellis", 16},
      {"gray125", 17},        {"gray0625", 18},
  };
  for (const auto& [n, v] : kPatterns) {
    if (name == n) return v;
  }
  return -4142;
}

// One style name of the file sets both line and weight: "mediumDashed" gives -4115 and -4138. An
// empty or unlisted name leaves a default edge.
BorderEdge EdgeOf(const String& style) {
  static const std::tuple<const char*, Integer, Integer> kStyles[] = {
      {"hair", 1, 1},          {"thin", 1, 2},          {"medium", 1, -4138},          {"thick", 1, 4},
      {"dashed", -4115, 2},    {"mediumDashed", -4115, -4138}, {"dashDot", 4, 2},    {"mediumDashDot", 4, -4138},
      {"dashDotDot", 5, 2},    {"mediumDashDotDot", 5, -4138}, {"dotted", -4118, 2}, {"double", -4119, 2},
      {"slantDashDot", 13, 2},
  };
  for (const auto& [n, line, weight] : kStyles) {
    if (style == n) return {line, weight};
  }
  return {};
}

Integer HorizontalOf(const String& a) {
  if (a == "left") return -4131;
  if (a == "center") return -4108;
  if (a == "right") return -4152;
  if (a == "fill") return -4117;
  if (a == "justify") return -4130;
  if (a == "centerContinuous") return 7;
  if (a == "distributed") return -4117;
  return 1;
}

// A missing attribute arrives as empty text and falls through to the last line, as it does in
// HorizontalOf.
Integer VerticalOf(const String& a) {
  if (a == "top") return -4160;
  if (a == "center") return -4108;
  if (a == "justify") return -4130;
  if (a == "distributed") return -4117;
  return -4107;
}

// The format numbers of the file's cell formats (cellXfs) in the workbook's table.
std::vector<int> ReadStyles(Archive& zip, const String& part, FormatTable& table) {
  // The result has one entry per xf in file order, so the `s` attribute of a cell indexes it
  // directly. An xf with unusable details is therefore not skipped, which would shift those after
  // it; the details just keep their defaults. Without a styles part the list is empty, and cells
  // get no format.
  std::vector<int> ids;
  if (part.empty() || !zip.Has(part)) return ids;
  auto doc = zip.Xml(part);
  auto sheet = doc.child("styleSheet");
  std::map<int, String> custom;
  for (auto f : sheet.child("numFmts").children("numFmt")) {
    custom[f.attribute("numFmtId").as_int()] = Utf8ToAnsi(f.attribute("formatCode").value());
  }
  // Collected so that fontId, fillId and borderId can serve as indexes. The nodes are handles into
  // `doc`, which must stay alive while they are used.
  std::vector<pugi::xml_node> fonts, fills, borders;
  for (auto f : sheet.child("fonts").children("font")) fonts.push_back(f);
  for (auto f : sheet.child("fills").children("fill")) fills.push_back(f);
  for (auto b : sheet.child("borders").children("border")) borders.push_back(b);
  for (auto xf : sheet.child("cellXfs").children("xf")) {
    CellFormat f;
    const int numFmt = xf.attribute("numFmtId").as_int();
    // These two are recorded by number with an empty format text; ReadXls marks its dates the same
    // way.
    if (numFmt == 14 || numFmt == 22) {
      f.numberFormat.clear();
      f.dateBuiltin = numFmt;
    } else if (numFmt != 0) {
      auto it = custom.find(numFmt);
      String text = it != custom.end() ? it->second : BuiltinNumberFormat(numFmt, TFormatSettings());
      // A format that ReadNumberFormat does not accept is dropped, and the default number format
      // stays.
      if (!text.empty() && ReadNumberFormat(text)) f.numberFormat = text;
    }
    const size_t fontId = xf.attribute("fontId").as_uint();
    if (fontId < fonts.size()) {
      auto font = fonts[fontId];
      if (auto name = font.child("name").attribute("val")) f.fontName = Utf8ToAnsi(name.value());
      if (auto sz = font.child("sz").attribute("val")) {
        const double size = sz.as_double();
        if (size > 0 && size <= 409) f.fontSize = size;
      }
      f.bold = Flag(font.child("b"));
      f.italic = Flag(font.child("i"));
      f.strikethrough = Flag(font.child("strike"));
      if (auto u = font.child("u")) {
        const String kind = u.attribute("val").value();
        // An underline element without `val` has an empty kind and ends at 2.
        f.underline = kind == "double" || kind == "doubleAccounting" ? -4119 : kind == "none" ? -4142 : 2;
      }
      f.fontColor = ColourOf(font.child("color"), 0);
    }
    const size_t fillId = xf.attribute("fillId").as_uint();
    if (fillId < fills.size()) {
      auto pattern = fills[fillId].child("patternFill");
      f.pattern = PatternOf(pattern.attribute("patternType").value());
      // In a solid fill the colour that shows is fgColor. In other patterns fgColor draws the
      // pattern on top of bgColor, so the interior colour comes from the other element.
      if (f.pattern == 1) {
        f.interiorColor = ColourOf(pattern.child("fgColor"), 0xFFFFFF);
      } else if (f.pattern != -4142) {
        f.interiorColor = ColourOf(pattern.child("bgColor"), 0xFFFFFF);
        f.patternColor = ColourOf(pattern.child("fgColor"), 0);
      }
    }
    const size_t borderId = xf.attribute("borderId").as_uint();
    if (borderId < borders.size()) {
      const char* edges[] = {"left", "top", "bottom", "right"};
      for (int e = 0; e < kEdgeCount; ++e) f.edges[e] = EdgeOf(borders[borderId].child(edges[e]).attribute("style").value());
    }
    if (auto a = xf.child("alignment")) {
      f.horizontalAlignment = HorizontalOf(a.attribute("horizontal").value());
      f.verticalAlignment = VerticalOf(a.attribute("vertical").value());
      f.indentLevel = std::clamp(a.attribute("indent").as_int(), 0, 15);
      const int rotation = a.attribute("textRotation").as_int();
      // Values from 91 to 180 stand for turns the other way, so 135 becomes 90 - 135 = -45, while
      // 45 stays 45. The value 255 is mapped by itself, and numbers outside these ranges leave the
      // default.
      if (rotation == 255) f.orientation = -4166;
      else if (rotation > 90 && rotation <= 180) f.orientation = 90 - rotation;
      else if (rotation > 0 && rotation <= 90) f.orientation = rotation;
      f.wrapText = a.attribute("wrapText").as_bool();
      f.shrinkToFit = a.attribute("shrinkToFit").as_bool();
    }
    ids.push_back(table.Intern(f));
  }
  return ids;
}

// --- Cells --------------------------------------------------------------------------------

WideString RunsText(pugi::xml_node node) {
  // Plain text sits in a single `t`; rich text is split into `r` runs, which are joined here
  // without their formatting. When a `t` is found, the runs are not read.
  if (auto t = node.child("t")) return WideOfUtf8(t.text().get());
  WideString text;
  for (auto r : node.children("r")) text += WideOfUtf8(r.child("t").text().get());
  return text;
}

// A shared formula's text and the cell it was written in. Later cells of the group shift its
// references by their distance from that cell.
struct SharedFormula {
  WideString text;
  int row = 0;
  int column = 0;
};

// A cell reference "B12" of the file; refused when malformed.
std::pair<int, int> CellRef(const char* r) {
  // The usual form, "B12", is read directly; anything else goes through the address parser.
  int column = 0, row = 0;
  // "B12" gives column 2, then row 1 and 12, and returns {12, 2}, row first. The limits inside the
  // loops stop the numbers before an int can overflow. Text left over after them fails the test
  // below and goes to ParseAddress, whose result must be a single cell.
  const char* p = r;
  while (*p >= 'A' && *p <= 'Z' && column <= kMaxColumns) column = column * 26 + (*p++ - 'A' + 1);
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && row <= kMaxRows) row = row * 10 + (*p++ - '0');
  if (*p == 0 && digits != r && p != digits && *digits != '0' && column <= kMaxColumns && row <= kMaxRows)
    return {row, column};
  auto block = ParseAddress(r);
  if (!block || block->top != block->bottom || block->left != block->right) {
    throw ReadFailure(String("the cell reference '") + String(r).substr(0, 20) + "' is malformed");
  }
  return {block->top, block->left};
}

// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "-123.25" with at most 15 digits: the digits and the power of ten are exact doubles, so
// their one correctly rounded quotient is the number, as a full decimal parse would give it.
bool PlainDecimal(const char* text, double& value) {
  // "-123.25" gives digits 12325 and decimals 2, so 12325 / 100 = 123.25, then the sign.
  // Exponents, "5.", ".5" and more than 15 digits return false, and Number parses the text in
  // full.
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  UInt64 digits = 0;
  int count = 0, decimals = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++count) digits = digits * 10 + static_cast<UInt64>(*p - '0');
  if (count == 0) return false;
  if (*p == '.') {
    ++p;
    for (; *p >= '0' && *p <= '9'; ++p, ++count, ++decimals) digits = digits * 10 + static_cast<UInt64>(*p - '0');
    if (decimals == 0) return false;
  }
  // In a very long text `digits` may have wrapped around, but then `count` is above 15 and the
  // value is not used.
  if (*p != 0 || count > 15) return false;
  value = static_cast<double>(digits) / kExactPowersOfTen[decimals];
  if (negative) value = -value;
  return true;
}

double Number(const char* text) {
  double v = 0;
  if (PlainDecimal(text, v)) return v;
  // Infinity and NaN are refused together with malformed text, so only finite values are returned.
  if (!CTextToFloat(text, v) || !std::isfinite(v)) throw ReadFailure("a cell holds a malformed number");
  return v;
}

// A shared text's index: plain digits are read directly.
double TextIndex(const char* text) {
  // Nine digits at most are taken, which cannot overflow; longer or other text goes through
  // Number. The result is a double so that the caller can refuse a fraction or a negative value
  // instead of having it cut to an index.
  size_t index = 0;
  const char* p = text;
  while (*p >= '0' && *p <= '9' && p - text < 9) index = index * 10 + static_cast<size_t>(*p++ - '0');
  return *p == 0 && p != text ? static_cast<double>(index) : Number(text);
}

// What a cell element holds, found in one pass over its attributes and one over its children.
struct CellElement {
  pugi::xml_attribute ref, style, type;
  pugi::xml_node value, formula, inlineText;

  // The attributes wanted have one-letter names, so others are passed over after two characters.
  // When an attribute or child is repeated, the first one counts. Absent ones stay null handles,
  // which pugixml reads as empty text.
  explicit CellElement(pugi::xml_node c) {
    for (pugi::xml_attribute a : c.attributes()) {
      const char* n = a.name();
      if (n[0] == 0 || n[1] != 0) continue;
      if (n[0] == 'r' && !ref) ref = a;
      else if (n[0] == 's' && !style) style = a;
      else if (n[0] == 't' && !type) type = a;
    }
    for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
      if (k.type() != pugi::node_element) continue;
      const char* n = k.name();
      if (std::strcmp(n, "v") == 0) {
        if (!value) value = k;
      } else if (std::strcmp(n, "f") == 0) {
        if (!formula) formula = k;
      } else if (std::strcmp(n, "is") == 0) {
        if (!inlineText) inlineText = k;
      }
    }
  }
};

void ReadCharts(Archive& zip, const String& sheetPart, pugi::xml_node ws, SheetModel& sheet);

// Fills `sheet` from one worksheet part. `strings` and `styles` must be complete beforehand,
// because cells are resolved against them at once and no index is kept for later.
void ReadSheet(Archive& zip, const String& part, SheetModel& sheet, const std::vector<WideString>& strings,
               const std::vector<int>& styles) {
  auto doc = zip.Xml(part);
  auto ws = doc.child("worksheet");
  {
    // The relationships of "xl/worksheets/sheet1.xml" are in
    // "xl/worksheets/_rels/sheet1.xml.rels", and their targets are relative to "xl/worksheets/".
    const size_t slash = part.rfind('/');
    const String folder = part.substr(0, slash + 1);
    auto rels = Relationships(zip, folder + "_rels/" + part.substr(slash + 1) + ".rels", folder);
    for (auto h : ws.child("hyperlinks").children("hyperlink")) {
      auto block = ParseAddress(h.attribute("ref").value());
      if (!block) throw ReadFailure("a hyperlink's cell reference is malformed");
      auto link = std::make_unique<LinkModel>();
      link->anchor = *block;
      if (auto id = h.attribute("r:id")) {
        auto it = rels.find(id.value());
        if (it != rels.end()) link->address = Utf8ToAnsi(it->second);
      }
      link->subAddress = Utf8ToAnsi(h.attribute("location").value());
      link->screenTip = Utf8ToAnsi(h.attribute("tooltip").value());
      // A link whose id was not found and that names no place in the workbook leads nowhere, so it
      // is left out.
      if (link->address.empty() && link->subAddress.empty()) continue;
      sheet.links.push_back(std::move(link));
    }
  }
  SheetCells& data = sheet.data;
  auto style = [&styles](pugi::xml_node node) -> int {
    // -1 means no format of its own. A missing style, one out of range and one interned as 0 all
    // come out as -1, so the callers can test for a real format with a single comparison.
    if (!node.attribute("s")) return -1;
    const size_t s = node.attribute("s").as_uint();
    return s < styles.size() && styles[s] != 0 ? styles[s] : -1;
  };
  if (auto pr = ws.child("sheetPr").child("outlinePr")) {
    if (auto below = pr.attribute("summaryBelow")) data.summaryRow = below.as_bool() ? 1 : 0;
  }
  for (auto col : ws.child("cols").children("col")) {
    const int first = col.attribute("min").as_int(), last = col.attribute("max").as_int();
    if (first < 1 || last < first || last > kMaxColumns) throw ReadFailure("a column range is malformed");
    const int level = col.attribute("outlineLevel").as_int();
    const int format = style(col);
    const bool width = col.attribute("width") && col.attribute("customWidth").as_bool();
    if (!width && level == 0 && format < 0) continue;
    for (int c = first; c <= last; ++c) {
      LineInfo& line = data.columns[c];
      if (width) {
        // The file's width counts 5 pixels of padding at 7 pixels per character, and the model's
        // does not. A width of 9.140625 gives trunc(63.98 + 0.5) = 64 pixels, and (64 - 5) / 7
        // rounds to 8.43. columnPixels in ReadCharts reverses this.
        const double pixels = std::trunc(col.attribute("width").as_double() * 7 + 0.5);
        line.size = std::clamp(std::round((pixels - 5) / 7 * 100) / 100, 0.0, 255.0);
      }
      // The file counts outline levels from 0 and the model from 1, so level 1 becomes 2, with 8
      // as the ceiling.
      if (level > 0) line.outlineLevel = std::min(level + 1, 8);
      line.format = format;
    }
  }
  for (auto brk : ws.child("rowBreaks").children("brk")) {
    // The file names the row above the break and the model marks the row below it: id 10 marks row
    // 11. An id of 0 would mark row 1, which has nothing above it, and is skipped.
    const int row = brk.attribute("id").as_int() + 1;
    if (row > 1 && row <= kMaxRows) data.rows[row].pageBreak = true;
  }
  std::map<int, SharedFormula> shared;
  int row = 0;
  for (auto r : ws.child("sheetData").children("row")) {
    // A row without a number follows the one before it, so a row after 5 becomes 6. Cells without
    // a reference continue from `column` in the same way.
    row = r.attribute("r") ? r.attribute("r").as_int() : row + 1;
    if (row < 1 || row > kMaxRows) throw ReadFailure("a row number is malformed");
    const int level = r.attribute("outlineLevel").as_int();
    const bool height = r.attribute("ht") && r.attribute("customHeight").as_bool();
    const int rowFormat = r.attribute("customFormat").as_bool() ? style(r) : -1;
    if (height || level > 0 || rowFormat >= 0) {
      LineInfo& line = data.rows[row];
      if (height) line.size = std::clamp(r.attribute("ht").as_double(), 0.0, 409.0);
      if (level > 0) line.outlineLevel = std::min(level + 1, 8);
      line.format = rowFormat;
    }
    int column = 0;
    for (auto c : r.children("c")) {
      const CellElement e(c);
      if (e.ref) {
        const auto [cr, cc] = CellRef(e.ref.value());
        if (cr != row) throw ReadFailure("a cell lies outside its row");
        column = cc;
      } else {
        ++column;
        if (column > kMaxColumns) throw ReadFailure("a row has too many cells");
      }
      // Cells come in order, so each one goes in at the end without a search.
      Cell& cell = data.cells
                       .emplace_hint(data.cells.end(), std::piecewise_construct,
                                     std::forward_as_tuple(SheetCells::Key(row, column)), std::forward_as_tuple())
                       ->second;
      if (e.style) {
        const size_t s = e.style.as_uint();
        cell.format = s < styles.size() && styles[s] != 0 ? styles[s] : -1;
      } else {
        cell.format = -1;
      }
      const char* type = e.type.value();
      const char* stored = e.value.child_value();
      const bool hasValue = *stored != 0;
      CellValue value;
      // A cell without a stored value stays empty but keeps the format set above. A type not
      // tested here, or no type at all, is read as a number.
      if (std::strcmp(type, "s") == 0) {
        if (hasValue) {
          const double index = TextIndex(stored);
          // The range is tested while the index is still a double, because casting one that does
          // not fit into size_t is undefined.
          if (index < 0 || index >= static_cast<double>(strings.size()) || index != std::floor(index)) {
            throw ReadFailure("a shared-text index is out of range");
          }
          value = CellValue::Text(strings[static_cast<size_t>(index)]);
        }
      } else if (std::strcmp(type, "inlineStr") == 0) {
        value = CellValue::Text(RunsText(e.inlineText));
      } else if (std::strcmp(type, "str") == 0) {
        if (hasValue) value = CellValue::Text(WideOfUtf8(stored));
      } else if (std::strcmp(type, "b") == 0) {
        if (hasValue) value = CellValue::Boolean(std::strcmp(stored, "0") != 0);
      } else if (std::strcmp(type, "e") == 0) {
        // An error text the server does not know becomes NA instead of failing the whole file.
        if (hasValue) value = CellValue::Error(CellErrorOfText(stored).value_or(CellError::NA));
      } else if (hasValue) {
        value = CellValue::Number(Number(stored));
      }
      if (value.kind == ValueKind::Text && value.text.size() > kMaxCellText) throw ReadFailure("a text is too long");
      cell.value = std::move(value);
      if (auto f = e.formula) {
        WideString text = WideOfUtf8(f.text().get());
        if (String(f.attribute("t").value()) == "shared") {
          const int si = f.attribute("si").as_int();
          // One cell of a group carries the text and later ones only the number `si`. With "B2*C2"
          // in D2, a follower in D4 shifts by 2 rows and 0 columns to "B4*C4". A number not seen
          // so far leaves `text` empty, and the cell keeps its stored value.
          if (!text.empty()) {
            shared[si] = {text, row, column};
          } else if (auto it = shared.find(si); it != shared.end()) {
            text = ShiftFormulaReferences(it->second.text, row - it->second.row, column - it->second.column);
          }
        }
        // A formula the server cannot read keeps its stored value only.
        if (auto formula = text.empty() ? nullptr : Formula::Read(text)) {
          cell.formula = formula;
          // Tells whether the file brought a value along with the formula. Inline text counts by
          // its type, because it is stored in another element than `v`.
          cell.hasResult = hasValue || std::strcmp(type, "inlineStr") == 0;
        }
      }
    }
  }
  // Must follow the loops above: chart anchors are turned into positions with the column widths
  // and row heights just read.
  ReadCharts(zip, part, ws, sheet);
}

// Drawings and charts come with any namespace prefix: their elements are found by local name.
String LocalName(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// Returns an empty node when nothing matches. pugixml answers calls on an empty node with empty
// results, so Path can walk on through a missing step without a test.
pugi::xml_node Kid(pugi::xml_node node, const char* local) {
  for (auto c : node.children()) {
    if (LocalName(c.name()) == local) return c;
  }
  return pugi::xml_node();
}

pugi::xml_node Path(pugi::xml_node node, std::initializer_list<const char*> locals) {
  for (const char* l : locals) node = Kid(node, l);
  return node;
}

// The relationship id of an element ("r:id" under any prefix).
String RelId(pugi::xml_node node) {
  // The colon is required so that a plain `id` attribute of the same element is not taken for the
  // relationship.
  for (auto a : node.attributes()) {
    if (std::strchr(a.name(), ':') && LocalName(a.name()) == "id") return a.value();
  }
  return String();
}

// A series reference "'Sheet 1'!$B$2:$B$5": its sheet and block.
bool SeriesBlock(const char* formula, String& sheet, CellBlock& block) {
  const String f = Utf8ToAnsi(formula);
  // The last '!' is used because a quoted sheet name may contain one itself. `sheet` may already
  // be changed when the function returns false, so callers use the outputs only on true.
  const size_t bang = f.rfind('!');
  if (bang == String::npos) return false;
  sheet = f.substr(0, bang);
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    sheet = sheet.substr(1, sheet.size() - 2);
    // A doubled apostrophe stands for one, so 'It''s' becomes It's. Stepping past the one that is
    // kept stops it from pairing with the next.
    for (size_t i = 0; (i = sheet.find("''", i)) != String::npos; ++i) sheet.erase(i, 1);
  }
  auto parsed = ParseAddress(f.substr(bang + 1));
  if (!parsed) return false;
  block = *parsed;
  return true;
}

// The first chart group of a known kind decides the type, also when the plot area holds several.
// Percent-stacked counts as stacked: a barChart with direction "col" gives 52 for both. Axes and
// other children match nothing, and 0 tells ReadCharts to skip the chart.
Integer ChartTypeOf(pugi::xml_node plotArea) {
  for (auto node : plotArea.children()) {
    const String kind = LocalName(node.name());
    const String dir = Kid(node, "barDir").attribute("val").value();
    const String grouping = Kid(node, "grouping").attribute("val").value();
    const bool stacked = grouping == "stacked" || grouping == "percentStacked";
    if (kind == "barChart") return dir == "bar" ? (stacked ? 58 : 57) : (stacked ? 52 : 51);
    if (kind == "bar3DChart") return dir == "bar" && stacked ? 61 : -4100;
    if (kind == "lineChart") return 4;
    if (kind == "line3DChart") return -4101;
    if (kind == "pieChart") return 5;
    if (kind == "pie3DChart") return -4102;
    if (kind == "areaChart") return stacked ? 76 : 1;
    if (kind == "area3DChart") return -4098;
    if (kind == "radarChart") return -4151;
    if (kind == "scatterChart") return -4169;
    if (kind == "doughnutChart") return -4120;
  }
  return 0;
}

void ReadCharts(Archive& zip, const String& sheetPart, pugi::xml_node ws, SheetModel& sheet) {
  auto drawing = ws.child("drawing");
  if (!drawing) return;
  const size_t slash = sheetPart.rfind('/');
  const String folder = sheetPart.substr(0, slash + 1);
  auto rels = Relationships(zip, folder + "_rels/" + sheetPart.substr(slash + 1) + ".rels", folder);
  auto it = rels.find(RelId(drawing));
  // The chart is found in two steps: the sheet's relationships name the drawing, and the drawing's
  // own name each chart. A link missing at either step skips the drawing or the chart, not the
  // file.
  if (it == rels.end() || !zip.Has(it->second)) return;
  const String drawingPart = it->second;
  const size_t dslash = drawingPart.rfind('/');
  const String drawingFolder = drawingPart.substr(0, dslash + 1);
  auto drawingRels =
      Relationships(zip, drawingFolder + "_rels/" + drawingPart.substr(dslash + 1) + ".rels", drawingFolder);
  auto doc = zip.Xml(drawingPart);
  const SheetCells& data = sheet.data;
  // A column that is not listed, or has a negative size, counts as 64 pixels, and one of size 0
  // takes no room. A size of 8.43 gives trunc(59.01 + 0.5) + 5 = 64.
  auto columnPixels = [&data](int c) -> double {
    auto found = data.columns.find(c);
    if (found == data.columns.end() || found->second.size < 0) return 64;
    return found->second.size == 0 ? 0 : std::trunc(found->second.size * 7 + 0.5) + 5;
  };
  auto rowPixels = [&data](int r) -> double {
    auto found = data.rows.find(r);
    if (found == data.rows.end() || found->second.size < 0) return 20;
    // Heights are in points, 72 to the inch against 96 pixels, so 15 points make 20 pixels.
    return std::round(found->second.size * 96 / 72);
  };
  // A corner (0-based column and row, offsets in EMU) in pixels from the sheet's top-left.
  auto corner = [&](pugi::xml_node at, bool horizontal) -> double {
    // One pixel is 9525 EMU. Column 2 with an offset of 19050 and default widths gives 64 + 64 + 2
    // = 130 pixels. The range test on the index also bounds the loop that adds up the sizes.
    const int index = Kid(at, horizontal ? "col" : "row").text().as_int();
    const double offset = Kid(at, horizontal ? "colOff" : "rowOff").text().as_double() / 9525;
    if (index < 0 || index >= (horizontal ? kMaxColumns : kMaxRows)) throw ReadFailure("a chart's anchor is malformed");
    double px = 0;
    for (int i = 1; i <= index; ++i) px += horizontal ? columnPixels(i) : rowPixels(i);
    return px + offset;
  };
  for (auto anchor : Kid(doc, "wsDr").children()) {
    const String kind = LocalName(anchor.name());
    if (kind != "twoCellAnchor" && kind != "oneCellAnchor") continue;
    auto chartRef = Path(anchor, {"graphicFrame", "graphic", "graphicData", "chart"});
    if (!chartRef) continue;
    auto target = drawingRels.find(RelId(chartRef));
    if (target == drawingRels.end() || !zip.Has(target->second)) continue;
    auto chartDoc = zip.Xml(target->second);
    auto chartNode = Path(chartDoc, {"chartSpace", "chart"});
    auto plotArea = Kid(chartNode, "plotArea");
    auto model = std::make_unique<ChartModel>();
    model->type = ChartTypeOf(plotArea);
    if (!model->type) continue;  // a kind the server does not know
    model->hasLegend = bool(Kid(chartNode, "legend"));
    const double left = corner(Kid(anchor, "from"), true), top = corner(Kid(anchor, "from"), false);
    double right, bottom;
    // A two-cell anchor ends at a second corner, while a one-cell anchor states its size in EMU.
    if (kind == "twoCellAnchor") {
      right = corner(Kid(anchor, "to"), true);
      bottom = corner(Kid(anchor, "to"), false);
    } else {
      right = left + Kid(anchor, "ext").attribute("cx").as_double() / 9525;
      bottom = top + Kid(anchor, "ext").attribute("cy").as_double() / 9525;
    }
    // Pixels become points here: 130 pixels are 97.5 points. If the second corner lies before the
    // first, the width or height is 0, not negative.
    model->left = left * 72 / 96;
    model->top = top * 72 / 96;
    model->width = std::max(0.0, right - left) * 72 / 96;
    model->height = std::max(0.0, bottom - top) * 72 / 96;
    for (auto group : plotArea.children()) {
      for (auto ser : group.children()) {
        if (LocalName(ser.name()) != "ser") continue;
        ChartSeries series;
        // Scatter charts use yVal and xVal where others have val and cat. A series without a
        // readable values reference is dropped, whereas categories and name may be missing.
        auto values = Kid(ser, "val") ? Kid(ser, "val") : Kid(ser, "yVal");
        if (!SeriesBlock(Path(values, {"numRef", "f"}).child_value(), series.sheet, series.values)) continue;
        auto cat = Kid(ser, "cat") ? Kid(ser, "cat") : Kid(ser, "xVal");
        String other;
        CellBlock block;
        auto catRef = Kid(cat, "numRef") ? Path(cat, {"numRef", "f"}) : Path(cat, {"strRef", "f"});
        if (cat && SeriesBlock(catRef.child_value(), other, block)) series.categories = block;
        if (SeriesBlock(Path(ser, {"tx", "strRef", "f"}).child_value(), other, block)) series.name = block;
        model->series.push_back(std::move(series));
      }
    }
    sheet.charts.push_back(std::move(model));
  }
}

std::unique_ptr<WorkbookModel> ReadXlsx(const String& path) {
  Archive zip(path);
  auto rootRels = Relationships(zip, "_rels/.rels", "");
  // Used when the root relationships lead to no other workbook part.
  String workbookPart = "xl/workbook.xml";
  for (auto& [id, target] : rootRels) {
    if (target.size() > 12 && target.compare(target.size() - 12, 12, "workbook.xml") == 0) workbookPart = target;
  }
  if (!zip.Has(workbookPart)) throw ReadFailure("it holds no workbook");
  const String folder = workbookPart.substr(0, workbookPart.rfind('/') + 1);
  const String relsName = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
  auto rels = Relationships(zip, relsName, folder);
  auto doc = zip.Xml(workbookPart);
  auto wbNode = doc.child("workbook");

  auto book = std::make_unique<WorkbookModel>();
  // Shared texts and styles.
  std::vector<WideString> strings;
  String stylesPart, stringsPart;
  {
    // Read again because Relationships keeps only ids and targets, and the type is needed here.
    // Comparing just the end of the type accepts it under any namespace. The empty XmlPart makes
    // the loop run zero times when the part is absent.
    auto relsDoc = zip.Has(relsName) ? zip.Xml(relsName) : XmlPart();
    for (auto r : relsDoc.child("Relationships").children("Relationship")) {
      const String type = r.attribute("Type").value();
      if (type.size() >= 13 && type.compare(type.size() - 13, 13, "sharedStrings") == 0) {
        stringsPart = PartName(folder, r.attribute("Target").value());
      } else if (type.size() >= 6 && type.compare(type.size() - 6, 6, "styles") == 0) {
        stylesPart = PartName(folder, r.attribute("Target").value());
      }
    }
  }
  if (!stringsPart.empty() && zip.Has(stringsPart)) {
    auto sst = zip.Xml(stringsPart);
    // An empty text is stored as well, because cells refer to these entries by position.
    for (auto si : sst.child("sst").children("si")) strings.push_back(RunsText(si));
  }
  const std::vector<int> styles = ReadStyles(zip, stylesPart, book->formats);

  for (auto s : wbNode.child("sheets").children("sheet")) {
    auto it = rels.find(s.attribute("r:id").value());
    if (it == rels.end() || !zip.Has(it->second)) continue;  // chart sheets and the like
    auto sheet = std::make_unique<SheetModel>();
    sheet->name = Utf8ToAnsi(s.attribute("name").value());
    if (sheet->name.empty() || sheet->name.size() > 31) throw ReadFailure("a sheet name is malformed");
    ReadSheet(zip, it->second, *sheet, strings, styles);
    book->sheets.push_back(std::move(sheet));
  }
  if (book->sheets.empty()) throw ReadFailure("it holds no worksheet");
  // The tab number counts from 0. One that lies beyond the sheets read falls back to the first
  // sheet.
  const size_t active = wbNode.child("bookViews").child("workbookView").attribute("activeTab").as_uint();
  book->activeSheet = book->sheets[active < book->sheets.size() ? active : 0].get();
  // AddSheets tries numbers from the counter plus one, so after three sheets the next new one is
  // "Sheet4" unless that name is taken.
  book->sheetCounter = static_cast<int>(book->sheets.size());
  return book;
}

// "2006-08-31", "2006-08-31 13:30:00" or "13:30:00" as a day number.
bool IsoDayNumber(const char* text, double& out) {
  // A date without a time matches three fields and leaves the time at zero. "13:30:00" stops the
  // first pattern at its '-' and goes to the second, which gives 48600 / 86400 = 0.5625. `out` is
  // set only when the result is true.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  TDateTime date = 0;
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
    if (!TryEncodeDate(static_cast<Word>(y), static_cast<Word>(mo), static_cast<Word>(d), date)) return false;
    out = date + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return true;
  }
  if (std::sscanf(text, "%d:%d:%d", &h, &mi, &s) == 3) {
    out = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return true;
  }
  return false;
}

std::unique_ptr<WorkbookModel> ReadXls(const String& path) {
  std::vector<LegacySheet> sheets;
  try {
    sheets = ReadLegacySheets(path, gPartLimit);
  } catch (const LegacyReadFailure& failure) {
    // Translated so that ReadWorkbookFile has a single failure type to handle for both file kinds.
    throw ReadFailure(failure.Why());
  }
  auto book = std::make_unique<WorkbookModel>();
  CellFormat dateFormats[3];
  dateFormats[0].numberFormat.clear();
  dateFormats[0].dateBuiltin = 14;
  dateFormats[1].numberFormat.clear();
  dateFormats[1].dateBuiltin = 22;
  dateFormats[2].numberFormat = BuiltinNumberFormat(21, TFormatSettings());
  // The three formats are interned once, in the order date, date with time, time; the cells below
  // pick one of these numbers by their kind.
  const int dateIds[3] = {book->formats.Intern(dateFormats[0]), book->formats.Intern(dateFormats[1]),
                          book->formats.Intern(dateFormats[2])};
  for (const LegacySheet& read : sheets) {
    auto sheet = std::make_unique<SheetModel>();
    // A sheet without a name is named by its position, so the second one becomes "Sheet2".
    sheet->name = !read.name.empty() ? Utf8ToAnsi(read.name) : "Sheet" + IntToStr(static_cast<Int64>(book->sheets.size() + 1));
    if (sheet->name.size() > 31) throw ReadFailure("a sheet name is malformed");
    for (const LegacyCell& c : read.cells) {
      CellValue value;
      int format = -1;
      switch (c.kind) {
        case LegacyKind::Number:
          if (!std::isfinite(c.number)) throw ReadFailure("a cell holds a malformed number");
          value = CellValue::Number(c.number);
          break;
        case LegacyKind::Text: value = CellValue::Text(WideOfUtf8(c.text.c_str())); break;
        case LegacyKind::Date:
        case LegacyKind::DateTime:
        case LegacyKind::Time: {
          double day = 0;
          if (!IsoDayNumber(c.text.c_str(), day)) throw ReadFailure("a date cannot be read");
          value = CellValue::Number(day);
          format = dateIds[c.kind == LegacyKind::Date ? 0 : c.kind == LegacyKind::DateTime ? 1 : 2];
          break;
        }
      }
      Cell& cell = sheet->data.Touch(c.row, c.column);
      cell.value = value;
      cell.format = format;
    }
    book->sheets.push_back(std::move(sheet));
  }
  if (book->sheets.empty()) throw ReadFailure("it holds no worksheet");
  book->activeSheet = book->sheets.front().get();
  book->sheetCounter = static_cast<int>(book->sheets.size());
  return book;
}

}  // namespace

// Changes the limit for the whole process until it is set again, so a test that lowers it also
// affects later reads.
void WorkbookReaderTestSetPartLimit(UInt64 bytes) { gPartLimit = bytes; }

// Rewrites a formula as if it were copied `rows` down and `columns` to the right. Parts fixed with
// '$' stay: moved by 2 rows and 1 column, "A1+$B$2+A$1" becomes "B3+$B$2+B$1". Everything that is
// not a cell reference is copied unchanged.
WideString ShiftFormulaReferences(const WideString& f, int rows, int columns) {
  WideString out;
  size_t i = 0;
  auto isName = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c > 0x7F;
  };
  while (i < f.size()) {
    const char16_t c = f[i];
    if (c == u'"' || c == u'\'') {
      // Texts and quoted sheet names move nothing.
      size_t k = i + 1;
      while (k < f.size() && f[k] != c) ++k;
      // A doubled quote is taken as the end of one text and the start of the next, which copies
      // the same characters. If the closing quote is missing, substr stops at the end and the loop
      // finishes.
      out += f.substr(i, k + 1 - i);
      i = k + 1;
      continue;
    }
    // A reference cannot begin in the middle of a name or number, so the E5 in "1E5" is left
    // alone.
    const bool start = i == 0 || !isName(f[i - 1]);
    if (start && (c == u'$' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) {
      // $?letters$?digits, not followed by a name character or a bracket.
      size_t k = i;
      const bool colAbs = f[k] == u'$';
      if (colAbs) ++k;
      const size_t lettersAt = k;
      while (k < f.size() && ((f[k] >= u'A' && f[k] <= u'Z') || (f[k] >= u'a' && f[k] <= u'z')) && k - lettersAt < 3) ++k;
      const size_t lettersEnd = k;
      const bool rowAbs = k < f.size() && f[k] == u'$';
      if (rowAbs) ++k;
      const size_t digitsAt = k;
      while (k < f.size() && f[k] >= u'0' && f[k] <= u'9' && k - digitsAt < 7) ++k;
      // The next character decides: '(' marks a function such as LOG10 and '!' a sheet name such
      // as ABC1. More than three letters or seven digits also fail, because the scan stopped with
      // another name character still ahead.
      if (lettersEnd > lettersAt && k > digitsAt && (k >= f.size() || (!isName(f[k]) && f[k] != u'(' && f[k] != u'!'))) {
        String letters;
        for (size_t n = lettersAt; n < lettersEnd; ++n) letters += static_cast<char>(f[n]);
        int column = ColumnOfLetters(letters);
        long row = 0;
        for (size_t n = digitsAt; n < k; ++n) row = row * 10 + (f[n] - u'0');
        if (column > 0 && row >= 1 && row <= kMaxRows) {
          if (!colAbs) column += columns;
          if (!rowAbs) row += rows;
          // A reference pushed off the sheet turns into an error: A1 moved up by one row would be
          // row 0. The rest of the formula is still copied.
          if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows) {
            out += u"#REF!";
          } else {
            String text;
            if (colAbs) text += '$';
            text += ColumnLetters(column);
            if (rowAbs) text += '$';
            text += IntToStr(static_cast<Int64>(row));
            out += AnsiToWide(text);
          }
          i = k;
          continue;
        }
      }
      // Not a reference: copy the name whole.
      size_t e = i + (colAbs ? 1 : 0);
      while (e < f.size() && isName(f[e])) ++e;
      // The character at i is a letter or '$', so `e` is at least i + 1 and the loop moves
      // forward.
      out += f.substr(i, e - i);
      i = e;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::unique_ptr<WorkbookModel> ReadWorkbookFile(const String& path, const String& shownName) {
  // This throws and never returns; its return type only lets the callers write `return
  // refuse(...)`. The message shows `shownName`, while the file is opened by `path`.
  auto refuse = [&shownName](const String& why) -> std::unique_ptr<WorkbookModel> {
    throw EServerRefusal("Unable to open '" + shownName + "': " + why);
  };
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return refuse("the file cannot be read");
  unsigned char magic[8] = {};
  const size_t n = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  static const unsigned char kZip[] = {'P', 'K', 3, 4};
  static const unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  try {
    std::unique_ptr<WorkbookModel> book;
    // The content decides the kind, not the file's extension. The count is tested too, because a
    // short file leaves the rest of `magic` at zero.
    if (n >= 4 && std::equal(kZip, kZip + 4, magic)) book = ReadXlsx(path);
    else if (n == 8 && std::equal(kCompound, kCompound + 8, magic)) book = ReadXls(path);
    else return refuse("it is not a workbook");
    // Names must differ by more than case, since FindSheet would return the first of two and leave
    // the other out of reach by name.
    for (auto& sheet : book->sheets) {
      for (auto& other : book->sheets) {
        if (other != sheet && AnsiSameText(other->name, sheet->name)) return refuse("two sheets have one name");
      }
    }
    return book;
  } catch (const ReadFailure& failure) {
    // A refusal already thrown inside the try is not a ReadFailure, so it passes this handler with
    // its own text.
    return refuse(failure.Why());
  } catch (const std::bad_alloc&) {
    return refuse("it is too large");
  }
}
