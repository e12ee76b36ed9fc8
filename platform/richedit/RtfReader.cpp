// The RTF reader's work: a group stack carrying each group's destination and character and
// paragraph state; control words dispatched by destination through tables of words; text decoded
// through the document's and the fonts' code pages; tables, nested tables, pictures (encoded,
// device-independent bitmaps and metafiles), shapes, fields and links built into the document.
#include "platform/richedit/RtfReader.h"

#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "platform/gui/MetafilePlayer.h"
#include "platform/richedit/RichText.h"
#include "platform/runtime/CodePages.h"

namespace {

using namespace richtext;

// Deeper nesting is counted but not kept: no real document comes near it.
constexpr std::size_t MaxDepth = 256;
constexpr int TwipsLimit = 31680;  // 22 inches, the largest length a paragraph word keeps

int ClampTwips(int v) { return std::clamp(v, -TwipsLimit, TwipsLimit); }

enum class Dest { Text, FontTable, ColorTable, Skip, Pict, FieldInst, Pn, Shape, ShapeName, TableProps };

struct CharState {
  int font = -1;  // -1: the default font
  int halfPoints = 24;
  bool bold = false, italic = false, underline = false, strike = false, protect = false;
  int fg = 0, bg = 0;  // colour table indices, 0: automatic
  int link = -1;       // index of the hyperlink target
  bool operator==(const CharState&) const = default;
};

struct ParaState {
  Qt::Alignment align = Qt::AlignLeft;
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
  bool slmult = false;
  std::vector<QTextOption::Tab> tabs;
  QTextOption::TabType nextTabKind = QTextOption::LeftTab;
  QTextListFormat::Style numbering = QTextListFormat::ListStyleUndefined;
  int numberingTab = -1;
  int depth = 0;  // the table nesting of the paragraph: 0 outside tables, \intbl 1, \itapN N
};

constexpr int MaxTableDepth = 8;

// A cell of a row definition: its right edge, borders (top, left, bottom, right: width in
// twips, -1 none) and merge marks.
struct CellDef {
  int right = 0;
  int border[4] = {-1, -1, -1, -1};
  bool mergeFirst = false, merged = false, vMergeFirst = false, vMerged = false;
};

// A table row's definition (\trowd ... \cellx): its cells, the row's own borders (top, left,
// bottom, right, inside horizontal, inside vertical) and the gap between text and cell edge.
struct RowDef {
  std::vector<CellDef> cells;
  CellDef pending;  // what the next \cellx closes
  int rowBorder[6] = {-1, -1, -1, -1, -1, -1};
  int gap = 108;
  int left = 0;
};

// The widths of a row's cells from their edges.
QList<QTextLength> ColumnWidths(const RowDef& def) {
  QList<QTextLength> widths;
  int left = def.left;
  for (const CellDef& cell : def.cells) {
    widths.append(QTextLength(QTextLength::FixedLength, TwipsToUnits(std::max(cell.right - left, 1))));
    left = cell.right;
  }
  return widths;
}

// A table being read: the cell the next content goes to, counted in the row's cells.
struct OpenTable {
  QTextTable* table = nullptr;
  int row = 0, cell = 0;
  bool cellEnded = false;   // \cell seen: the next content goes to the next cell
  bool rowEnded = false;    // \row seen: the next content starts a new row
  std::vector<int> vStart;  // per column, the row where a vertical merge started (-1: none)
};

struct Group {
  Dest dest = Dest::Text;
  CharState ch;
  ParaState para;
  int uc = 1;
  bool ignorable = false;  // opened with \*
  bool first = true;       // no word seen yet
  int field = -1;          // the field this group belongs to
  std::size_t open = 0;    // offset of the '{'
};

struct Font {
  QString name;
  int charset = 0;
};

enum class PictureKind { Other, Encoded, Dib, Wmf, Emf };  // Encoded: PNG or JPEG

struct Picture {
  QByteArray hex;
  QByteArray binary;
  PictureKind kind = PictureKind::Other;
  int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

// A drawing shape's frame, in twips: the size of its picture when the picture gives none.
struct ShapeFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool pictureShown = false;  // its picture was read: the fallback result is not wanted
};

bool IsMetafile(PictureKind kind) { return kind == PictureKind::Wmf || kind == PictureKind::Emf; }

// A metafile's records drawn at 300 dots per inch over the size it is shown at, at most 3000
// pixels a side; the goal size comes from its own size in hundredths of a millimetre when the
// picture gives none.
QImage MetafileImage(const QByteArray& raw, Picture& pict) {
  const auto twips = [](int hundredthsOfMm) { return std::clamp(hundredthsOfMm * 1440 / 2540, 0, TwipsLimit); };
  if (pict.goalw <= 0) pict.goalw = twips(pict.picw);
  if (pict.goalh <= 0) pict.goalh = twips(pict.pich);
  const auto pixels = [](int goal, int scale) { return std::clamp(goal * scale / 100 * 300 / 1440, 1, 3000); };
  if (pict.goalw <= 0 || pict.goalh <= 0) return {};
  return MetafileToImage(raw, QSize(pixels(pict.goalw, pict.scalex), pixels(pict.goalh, pict.scaley)),
                         QSizeF(pict.picw, pict.pich));
}

// The double-byte pages of East Asian text: the runtime's tables are single-byte, so these
// are decoded here (iconv's names; none depends on the machine's locale).
const char* DoubleBytePage(int codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "UHC";
    case 950: return "BIG5";
    default: return nullptr;
  }
}

bool LeadByte(int codePage, unsigned char b) {
  if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

// A lead byte ends the bytes: its trail byte, which may be plain ASCII, is still to come.
bool AwaitsTrailByte(const QByteArray& bytes, int codePage) {
  if (!DoubleBytePage(codePage)) return false;
  qsizetype i = 0;
  while (i < bytes.size()) i += LeadByte(codePage, static_cast<unsigned char>(bytes[i])) ? 2 : 1;
  return i > bytes.size();
}

// Bytes of a double-byte page as UTF-16; a byte that starts no valid character becomes '?'.
QString DecodeDoubleByte(const QByteArray& bytes, int codePage) {
  iconv_t cd = iconv_open("UTF-16LE", DoubleBytePage(codePage));
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString(bytes.size(), QLatin1Char('?'));
  QString out;
  QByteArray buffer(bytes.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes.constData());
  std::size_t inLeft = static_cast<std::size_t>(bytes.size());
  while (inLeft > 0) {
    char* dst = buffer.data();
    std::size_t dstLeft = static_cast<std::size_t>(buffer.size());
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out += QString(reinterpret_cast<const QChar*>(buffer.constData()), (buffer.size() - static_cast<qsizetype>(dstLeft)) / 2);
    if (rc == static_cast<std::size_t>(-1) && inLeft > 0) {  // an invalid or cut-off pair: one '?'
      const std::size_t width = inLeft >= 2 && LeadByte(codePage, static_cast<unsigned char>(*in)) ? 2 : 1;
      out += QLatin1Char('?');
      in += width;
      inLeft -= width;
    }
  }
  iconv_close(cd);
  return out;
}

int CharsetCodePage(int charset) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return 1252;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Control characters other than the tab, and the two non-characters, have no place in text.
bool Unwanted(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class Reader {
 public:
  Reader(std::string_view data, QTextCursor& cursor, const TRtfReadOptions& options)
      : data_(data), cursor_(cursor), options_(options) {}

  void Run();

 private:
  Group& Top() { return stack_.back(); }
  void OpenGroup();
  void CloseGroup();
  void Word(std::string_view word, bool hasParam, int param);
  void SkipBinary(const Group& g, bool hasParam, int p);
  bool OpenDestination(Group& g, std::string_view w);
  bool ShapePropertyWord(Group& g, std::string_view w);
  void FontTableWord(std::string_view w, int p);
  void ColorTableWord(std::string_view w, int p);
  void ShapeWord(std::string_view w, int p);
  void PictureWord(Group& g, bool first, std::string_view w, int p);
  void NumberingWord(Group& g, std::string_view w, int p);
  void TextWord(Group& g, std::string_view w, bool hasParam, int p);
  void Symbol(char c);
  void Byte(unsigned char b);
  void Text(const QString& text);
  void TextChar(char16_t c);
  void StartContent();
  void AppendChar(char16_t c);
  void FlushBytes();
  void FlushRun();
  void Paragraph();
  void BreakPending();
  void ApplyParagraph();
  void EndPicture(const Group& g);
  bool TableWord(std::string_view w, int p);
  bool LeavesCell(std::size_t depth) const;
  void EnterCell(std::size_t depth);
  void OpenTableAt(std::size_t depth);
  void CloseTable();
  void EndCell(std::size_t depth);
  void EndRow(std::size_t depth);
  int GridColumn(const OpenTable& t, const RowDef& def, int cell, int* span) const;
  void ApplyRow(OpenTable& t, const RowDef& def);
  void KeepPicture(const Group& g);
  bool InShape() const;
  void EndFieldInst(Group& g);
  void KeepObject();
  int CodePage() const;
  QTextCharFormat Format(const CharState& s) const;
  bool ParagraphWord(std::string_view w, bool hasParam, int p, ParaState& para);
  bool CharWord(std::string_view w, bool hasParam, int p, CharState& ch);

  std::string_view data_;
  std::size_t pos_ = 0;
  QTextCursor& cursor_;
  TRtfReadOptions options_;
  std::vector<Group> stack_;
  std::size_t overflow_ = 0;  // groups opened beyond MaxDepth
  bool done_ = false;
  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, Font> fonts_;
  int fontEntry_ = -1;
  QString fontName_;
  std::vector<QColor> colors_;  // index 0 is automatic
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSeen_ = false;
  std::vector<QString> links_;
  std::vector<QString> fieldInst_;
  Picture pict_;
  QByteArray bytes_;  // \'hh bytes still to decode
  int bytesCodePage_ = 1252;
  QString run_;
  CharState runState_;
  int skip_ = 0;  // characters still to skip after \u
  bool pendingBreak_ = false;
  bool paraTouched_ = false;  // paragraph words seen since the last \par
  bool anyBlock_ = false;
  std::vector<OpenTable> tables_;             // outermost first
  std::map<int, RowDef> rowDefs_;             // by table depth
  int defDepth_ = 1;                          // the depth row-definition words go to
  int* borderTarget_ = nullptr;               // the border the \brdr words describe
  ShapeFrame shape_;
  std::string shapeProperty_;    // the name (\sn) of the shape property whose value follows
};

bool IsSkippedDestination(std::string_view w) {
  static const std::string_view names[] = {
      "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
      "footerr", "footerf", "footnote", "listtable", "listoverridetable", "revtbl", "rsidtbl",
      "pntext", "listtext", "nonshppict", "xmlnstbl", "themedata", "colorschememapping",
      "latentstyles", "datastore", "generator", "filetbl", "pgdsctbl",
      "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend", "template", "docvar",
      "userprops", "pnseclvl", "txe", "xe", "tc", "do", "shpinst", "sp", "sn", "sv", "nonesttables"};
  return std::find(std::begin(names), std::end(names), w) != std::end(names);
}

void Reader::Run() {
  stack_.push_back(Group{});
  const std::size_t end = options_.byteLimit ? std::min(options_.byteLimit, data_.size()) : data_.size();
  while (pos_ < end && !done_) {
    const char c = data_[pos_];
    if (c == '{') {
      ++pos_;
      OpenGroup();
    } else if (c == '}') {
      ++pos_;
      CloseGroup();
    } else if (c == '\\') {
      ++pos_;
      if (pos_ >= end) break;
      const char n = data_[pos_];
      if (IsLetter(n)) {
        const std::size_t start = pos_;
        while (pos_ < end && IsLetter(data_[pos_]) && pos_ - start < 32) ++pos_;
        const std::string_view word = data_.substr(start, pos_ - start);
        while (pos_ < end && IsLetter(data_[pos_])) ++pos_;  // an over-long word is cut
        bool hasParam = false, negative = false;
        long long value = 0;
        if (pos_ < end && data_[pos_] == '-' && pos_ + 1 < end && data_[pos_ + 1] >= '0' && data_[pos_ + 1] <= '9') {
          negative = true;
          ++pos_;
        }
        while (pos_ < end && data_[pos_] >= '0' && data_[pos_] <= '9') {
          hasParam = true;
          if (value < 10000000000LL) value = value * 10 + (data_[pos_] - '0');
          ++pos_;
        }
        if (pos_ < end && data_[pos_] == ' ') ++pos_;
        value = std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX);
        Word(word, hasParam, static_cast<int>(value));
      } else if (n == '\'') {
        ++pos_;
        Top().first = false;
        const int hi = pos_ < end ? HexValue(data_[pos_]) : -1;
        const int lo = pos_ + 1 < end ? HexValue(data_[pos_ + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          pos_ += 2;
          Byte(static_cast<unsigned char>(hi * 16 + lo));
        }
      } else {
        ++pos_;
        Symbol(n);
      }
    } else if (c == '\r' || c == '\n' || c == '\0') {
      ++pos_;
    } else {
      ++pos_;
      Top().first = false;  // a destination word comes first in its group, or it is none
      if (Top().dest == Dest::Pict) {
        if (HexValue(c) >= 0) pict_.hex += c;
        continue;
      }
      if (c == '\t') {
        Symbol('\t');
      } else if (static_cast<unsigned char>(c) >= 0x80 || (skip_ == 0 && AwaitsTrailByte(bytes_, bytesCodePage_))) {
        Byte(static_cast<unsigned char>(c));
      } else if (skip_ > 0) {
        --skip_;
      } else if (Top().dest == Dest::Text) {
        FlushBytes();
        TextChar(static_cast<char16_t>(c));
      } else if (Top().dest == Dest::FontTable) {
        if (c == ';') {
          if (fontEntry_ >= 0) fonts_[fontEntry_].name = fontName_.trimmed();
          fontName_.clear();
        } else {
          fontName_ += QChar(c);
        }
      } else if (Top().dest == Dest::ColorTable) {
        if (c == ';') {
          colors_.push_back(colorSeen_ ? QColor(red_, green_, blue_) : QColor());
          red_ = green_ = blue_ = 0;
          colorSeen_ = false;
        }
      } else if (Top().dest == Dest::FieldInst && Top().field >= 0) {
        fieldInst_[static_cast<std::size_t>(Top().field)] += QChar(c);
      } else if (Top().dest == Dest::ShapeName && shapeProperty_.size() < 64) {
        shapeProperty_ += c;
      }
    }
  }
  FlushBytes();
  FlushRun();
  if (paraTouched_ && !pendingBreak_) ApplyParagraph();
  if (pendingBreak_ && !options_.dropFinalParagraph) BreakPending();
}

void Reader::OpenGroup() {
  FlushBytes();
  skip_ = 0;
  if (stack_.size() >= MaxDepth) {
    ++overflow_;
    return;
  }
  Group g = Top();
  g.ignorable = false;
  g.first = true;
  g.open = pos_ - 1;
  stack_.push_back(std::move(g));
}

void Reader::CloseGroup() {
  FlushBytes();
  skip_ = 0;
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  if (stack_.size() <= 1) {  // the document's own group closed: what follows is not RTF
    done_ = true;
    return;
  }
  Group g = std::move(stack_.back());
  stack_.pop_back();
  if (g.dest == Dest::Pict && Top().dest != Dest::Pict) EndPicture(g);
  if (g.dest == Dest::FieldInst && Top().dest != Dest::FieldInst) EndFieldInst(g);
  if (g.dest == Dest::FontTable && Top().dest != Dest::FontTable && fontEntry_ >= 0 && !fontName_.isEmpty()) {
    fonts_[fontEntry_].name = fontName_.trimmed();
    fontName_.clear();
  }
}

int Reader::CodePage() const {
  const int font = stack_.back().ch.font >= 0 ? stack_.back().ch.font : defaultFont_;
  const auto it = fonts_.find(font);
  if (it != fonts_.end() && it->second.charset != 0 && it->second.charset != 1) return CharsetCodePage(it->second.charset);
  return ansiCodePage_;
}

void Reader::Byte(unsigned char b) {
  if (skip_ > 0) {
    --skip_;
    return;
  }
  const Dest d = Top().dest;
  if (d == Dest::Pict) return;
  if (d != Dest::Text && d != Dest::FontTable && d != Dest::FieldInst) return;
  const int cp = CodePage();
  if (!bytes_.isEmpty() && cp != bytesCodePage_) FlushBytes();
  bytesCodePage_ = cp;
  bytes_ += static_cast<char>(b);
}

void Reader::FlushBytes() {
  if (bytes_.isEmpty()) return;
  QString text;
  if (DoubleBytePage(bytesCodePage_)) {
    text = DecodeDoubleByte(bytes_, bytesCodePage_);
  } else {
    const String raw(bytes_.constData(), static_cast<std::size_t>(bytes_.size()));
    String utf8;
    try {
      utf8 = IsSupportedCodePage(bytesCodePage_) ? ToUtf8(raw, bytesCodePage_) : AnsiToUtf8(raw);
    } catch (...) {
      utf8 = AnsiToUtf8(raw);
    }
    text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  bytes_.clear();
  switch (Top().dest) {
    case Dest::Text: Text(text); break;
    case Dest::FontTable: fontName_ += text; break;
    case Dest::FieldInst:
      if (Top().field >= 0) fieldInst_[static_cast<std::size_t>(Top().field)] += text;
      break;
    default: break;
  }
}

QTextCharFormat Reader::Format(const CharState& s) const {
  QTextCharFormat f;
  const int font = s.font >= 0 ? s.font : defaultFont_;
  const auto it = fonts_.find(font);
  if (it != fonts_.end()) {
    if (!it->second.name.isEmpty()) f.setFontFamilies({it->second.name});
    if (it->second.charset != 0) f.setProperty(CharsetProperty, it->second.charset);
  }
  f.setFontPointSize(s.halfPoints / 2.0);
  f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(s.italic);
  f.setFontUnderline(s.underline);
  f.setFontStrikeOut(s.strike);
  if (s.fg > 0 && static_cast<std::size_t>(s.fg) < colors_.size() && colors_[s.fg].isValid())
    f.setForeground(colors_[s.fg]);
  if (s.bg > 0 && static_cast<std::size_t>(s.bg) < colors_.size() && colors_[s.bg].isValid())
    f.setBackground(colors_[s.bg]);
  if (s.protect) f.setProperty(ProtectedProperty, true);
  if (s.link >= 0) {
    f.setAnchor(true);
    f.setAnchorHref(links_[static_cast<std::size_t>(s.link)]);
  }
  return f;
}

void Reader::Text(const QString& input) {
  QString text = input;
  text.removeIf([](QChar c) { return Unwanted(c.unicode()); });
  if (text.isEmpty()) return;
  StartContent();
  if (!run_.isEmpty() && !(runState_ == Top().ch)) FlushRun();
  runState_ = Top().ch;
  run_ += text;
}

void Reader::TextChar(char16_t c) {
  if (Unwanted(c)) return;
  StartContent();
  AppendChar(c);
}

void Reader::AppendChar(char16_t c) {
  if (!run_.isEmpty() && !(runState_ == Top().ch)) FlushRun();
  runState_ = Top().ch;
  run_ += QChar(c);
}

// Anything that goes into the document first ends the paragraph and the cell before it.
void Reader::StartContent() {
  const auto depth = static_cast<std::size_t>(Top().para.depth);
  if (LeavesCell(depth)) {
    // The paragraph before ends where the table (or its cell) does: no empty paragraph follows it.
    pendingBreak_ = false;
    EnterCell(depth);
  }
  if (pendingBreak_) BreakPending();
}

void Reader::FlushRun() {
  if (run_.isEmpty()) return;
  cursor_.insertText(run_, Format(runState_));
  run_.clear();
  anyBlock_ = true;
}

void Reader::ApplyParagraph() {
  const ParaState& p = Top().para;
  QTextBlockFormat f;
  f.setAlignment(p.align);
  f.setLeftMargin(TwipsToUnits(p.li));
  f.setRightMargin(TwipsToUnits(p.ri));
  f.setTextIndent(TwipsToUnits(p.fi));
  f.setTopMargin(TwipsToUnits(p.sb));
  f.setBottomMargin(TwipsToUnits(p.sa));
  if (p.sl != 0) {
    if (p.slmult) f.setLineHeight(std::clamp(p.sl, 1, 24000) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0) f.setLineHeight(TwipsToUnits(p.sl), QTextBlockFormat::MinimumHeight);
    else f.setLineHeight(TwipsToUnits(-p.sl), QTextBlockFormat::FixedHeight);
  }
  f.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
  if (p.numberingTab >= 0) f.setProperty(NumberingTabProperty, p.numberingTab);
  cursor_.setBlockFormat(f);
  QTextBlock block = cursor_.block();
  if (p.numbering != QTextListFormat::ListStyleUndefined) {
    const QTextBlock prev = block.previous();
    QTextList* prevList = prev.isValid() ? prev.textList() : nullptr;
    if (prevList && prevList->format().style() == p.numbering) {
      if (block.textList() != prevList) prevList->add(block);
    } else if (!block.textList() || block.textList()->format().style() != p.numbering) {
      QTextListFormat lf;
      lf.setStyle(p.numbering);
      lf.setIndent(0);
      cursor_.createList(lf);
    }
  } else if (QTextList* list = block.textList()) {
    list->remove(block);
    cursor_.setBlockFormat(f);  // removal resets the indent
  }
}

// ---- tables ----

// Row-definition words: \trowd, \cellx, the gap, merges and borders of cells and rows.
bool Reader::TableWord(std::string_view w, int p) {
  RowDef& def = rowDefs_[defDepth_];
  const int width = std::clamp(p, 0, 255);
  if (w == "trowd") {
    def = RowDef{};
    borderTarget_ = nullptr;
  } else if (w == "trgaph") {
    def.gap = std::clamp(p, 0, 1440);
  } else if (w == "trleft") {
    def.left = ClampTwips(p);
  } else if (w == "cellx") {
    CellDef cell = def.pending;
    cell.right = ClampTwips(p);
    if (def.cells.size() < 64) def.cells.push_back(cell);
    def.pending = CellDef{};
    borderTarget_ = nullptr;
  } else if (w == "clmgf") def.pending.mergeFirst = true;
  else if (w == "clmrg") def.pending.merged = true;
  else if (w == "clvmgf") def.pending.vMergeFirst = true;
  else if (w == "clvmrg") def.pending.vMerged = true;
  else if (w == "clbrdrt") borderTarget_ = &def.pending.border[0];
  else if (w == "clbrdrl") borderTarget_ = &def.pending.border[1];
  else if (w == "clbrdrb") borderTarget_ = &def.pending.border[2];
  else if (w == "clbrdrr") borderTarget_ = &def.pending.border[3];
  else if (w == "trbrdrt") borderTarget_ = &def.rowBorder[0];
  else if (w == "trbrdrl") borderTarget_ = &def.rowBorder[1];
  else if (w == "trbrdrb") borderTarget_ = &def.rowBorder[2];
  else if (w == "trbrdrr") borderTarget_ = &def.rowBorder[3];
  else if (w == "trbrdrh") borderTarget_ = &def.rowBorder[4];
  else if (w == "trbrdrv") borderTarget_ = &def.rowBorder[5];
  else if (w == "brdrnone" || w == "brdrnil") {
    if (borderTarget_) *borderTarget_ = -1;
  } else if (w == "brdrw") {
    if (borderTarget_) *borderTarget_ = width;
  } else if (w.size() > 4 && w.substr(0, 4) == "brdr" && w != "brdrcf" && w != "brdrbtw") {
    if (borderTarget_ && *borderTarget_ <= 0) *borderTarget_ = 15;  // a style: a line of its default width
  } else {
    return w == "brdrcf" || w == "brdrbtw";
  }
  return true;
}

// Whether content at this table depth goes somewhere other than where the cursor is.
bool Reader::LeavesCell(std::size_t depth) const {
  if (tables_.size() != depth) return true;
  return depth > 0 && (tables_.back().cellEnded || tables_.back().rowEnded);
}

// Puts the cursor into the cell that content at this depth belongs to: closes deeper tables,
// opens missing ones, starts the next row or moves to the next cell.
void Reader::EnterCell(std::size_t depth) {
  FlushRun();
  while (tables_.size() > depth) CloseTable();
  for (std::size_t d = 1; d <= depth; ++d) {
    if (tables_.size() < d) {
      OpenTableAt(d);
      continue;
    }
    OpenTable& t = tables_[d - 1];
    if (!t.rowEnded && !t.cellEnded) continue;
    if (t.rowEnded) {
      t.table->appendRows(1);
      ++t.row;
      t.cell = 0;
    }
    t.rowEnded = t.cellEnded = false;
    int span = 1;
    const int column = GridColumn(t, rowDefs_[static_cast<int>(d)], t.cell, &span);
    if (column + span > t.table->columns()) t.table->appendColumns(column + span - t.table->columns());
    cursor_ = t.table->cellAt(t.row, column).firstCursorPosition();
  }
}

void Reader::OpenTableAt(std::size_t depth) {
  const RowDef& def = rowDefs_[static_cast<int>(depth)];
  QTextTableFormat format;
  format.setBorder(0);
  format.setCellSpacing(0);
  format.setMargin(0);
  format.setCellPadding(TwipsToUnits(def.gap));
  format.setBorderCollapse(true);
  format.setAlignment(Qt::AlignLeft);
  const bool defined = depth == 1 && !def.cells.empty();
  if (defined) {
    format.setColumnWidthConstraints(ColumnWidths(def));
    if (def.left > 0) format.setLeftMargin(TwipsToUnits(def.left));
  }
  const int columns = defined ? static_cast<int>(def.cells.size()) : 1;
  OpenTable t;
  t.table = cursor_.insertTable(1, columns, format);
  cursor_ = t.table->cellAt(0, 0).firstCursorPosition();
  tables_.push_back(t);
  anyBlock_ = true;
}

void Reader::CloseTable() {
  FlushRun();
  cursor_.setPosition(tables_.back().table->lastPosition() + 1);
  tables_.pop_back();
}

void Reader::EndCell(std::size_t depth) {
  FlushBytes();
  if (Top().dest != Dest::Text) return;
  depth = std::min<std::size_t>(depth, MaxTableDepth);
  if (LeavesCell(depth)) {
    pendingBreak_ = false;
    EnterCell(depth);  // an empty cell is entered before it ends
  }
  pendingBreak_ = false;  // a \par before \cell leaves no empty paragraph
  FlushRun();
  ApplyParagraph();
  paraTouched_ = false;
  OpenTable& t = tables_.back();
  ++t.cell;
  t.cellEnded = true;
}

void Reader::EndRow(std::size_t depth) {
  FlushBytes();
  FlushRun();
  depth = std::min<std::size_t>(depth, MaxTableDepth);
  if (tables_.size() < depth) return;  // a row mark without a row
  while (tables_.size() > depth) CloseTable();
  OpenTable& t = tables_.back();
  ApplyRow(t, rowDefs_[static_cast<int>(depth)]);
  t.rowEnded = true;
  t.cellEnded = false;
  pendingBreak_ = false;
}

// The grid column where the row's cell starts, and how many columns it spans: the cell's
// edges from the row definition, laid on the table's column edges.
int Reader::GridColumn(const OpenTable& t, const RowDef& def, int cell, int* span) const {
  *span = 1;
  const QList<QTextLength> widths = t.table->format().columnWidthConstraints();
  if (def.cells.empty() || widths.isEmpty() || cell >= static_cast<int>(def.cells.size())) return cell;
  std::vector<double> edges;  // the right edge of each column from the row's left, in twips
  double x = 0;
  for (const QTextLength& w : widths) edges.push_back(x += w.rawValue() * TwipsPerUnit);
  const int left = (cell == 0 ? def.left : def.cells[static_cast<std::size_t>(cell) - 1].right) - def.left;
  const int right = def.cells[static_cast<std::size_t>(cell)].right - def.left;
  constexpr double slack = 30;
  const auto columnsUpTo = [&](int edge) {
    return static_cast<int>(std::count_if(edges.begin(), edges.end(), [&](double e) { return e <= edge + slack; }));
  };
  const int start = columnsUpTo(left);
  // Past the table's last edge every cell is a column of its own.
  if (start >= static_cast<int>(edges.size())) {
    const auto inside = std::count_if(def.cells.begin(), def.cells.begin() + cell,
                                      [&](const CellDef& c) { return c.right - def.left <= edges.back() + slack; });
    return static_cast<int>(edges.size()) + cell - static_cast<int>(inside);
  }
  *span = std::max(1, columnsUpTo(right) - start);
  return start;
}

// At a row's end: spans, merges and borders of its cells, and the column widths of a table
// whose widths came later (nested tables define their rows at the end).
void Reader::ApplyRow(OpenTable& t, const RowDef& def) {
  QTextTable* table = t.table;
  const int cells = static_cast<int>(def.cells.size());
  if (cells == 0) return;
  QTextTableFormat format = table->format();
  if (format.columnWidthConstraints().isEmpty() && cells == table->columns()) {
    format.setColumnWidthConstraints(ColumnWidths(def));
    format.setCellPadding(TwipsToUnits(def.gap));
    table->setFormat(format);
  }
  t.vStart.resize(static_cast<std::size_t>(table->columns()), -1);
  int mergeStart = -1, mergeSpan = 0;
  const auto endMerge = [&] {
    if (mergeStart >= 0 && mergeSpan > 1) table->mergeCells(t.row, mergeStart, 1, mergeSpan);
    mergeStart = -1;
    mergeSpan = 0;
  };
  for (int i = 0; i < cells && i < 64; ++i) {
    const CellDef& c = def.cells[static_cast<std::size_t>(i)];
    int span = 1;
    const int column = GridColumn(t, def, i, &span);
    if (column + span > table->columns()) continue;
    if (c.merged && mergeStart >= 0) {
      mergeSpan = column + span - mergeStart;
    } else {
      endMerge();
      if (!c.vMerged && (c.mergeFirst || span > 1)) {
        mergeStart = column;
        mergeSpan = span;
      }
    }
    QTextTableCell cell = table->cellAt(t.row, column);
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    const int outer[4] = {def.rowBorder[0] >= 0 ? def.rowBorder[0] : def.rowBorder[4],
                          i == 0 ? def.rowBorder[1] : def.rowBorder[5],
                          def.rowBorder[2] >= 0 ? def.rowBorder[2] : def.rowBorder[4],
                          i == cells - 1 ? def.rowBorder[3] : def.rowBorder[5]};
    double widths[4];
    for (int side = 0; side < 4; ++side) {
      const int twips = c.border[side] >= 0 ? c.border[side] : outer[side];
      widths[side] = twips > 0 ? TwipsToUnits(twips) : 0;
    }
    f.setTopBorder(widths[0]);
    f.setLeftBorder(widths[1]);
    f.setBottomBorder(widths[2]);
    f.setRightBorder(widths[3]);
    const auto style = [](double w) { return w > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None; };
    f.setTopBorderStyle(style(widths[0]));
    f.setLeftBorderStyle(style(widths[1]));
    f.setBottomBorderStyle(style(widths[2]));
    f.setRightBorderStyle(style(widths[3]));
    f.setBorderBrush(Qt::black);
    cell.setFormat(f);
    auto& start = t.vStart[static_cast<std::size_t>(column)];
    if (c.vMerged && start >= 0 && start < t.row) {
      table->mergeCells(start, column, t.row - start + 1, span);
    } else {
      start = c.vMergeFirst ? t.row : -1;
    }
  }
  endMerge();
}

void Reader::Paragraph() {
  FlushBytes();
  if (Top().dest != Dest::Text) return;
  if (LeavesCell(static_cast<std::size_t>(Top().para.depth))) {
    pendingBreak_ = false;
    EnterCell(static_cast<std::size_t>(Top().para.depth));
  }
  if (pendingBreak_) BreakPending();
  FlushRun();
  ApplyParagraph();
  paraTouched_ = false;
  pendingBreak_ = true;
}

void Reader::BreakPending() {
  pendingBreak_ = false;
  FlushRun();
  cursor_.insertBlock();
  anyBlock_ = true;
  ApplyParagraph();
}

bool Reader::InShape() const {
  return std::any_of(stack_.begin(), stack_.end(), [](const Group& g) { return g.dest == Dest::Shape; });
}

void Reader::EndPicture(const Group& g) {
  const bool inShape = InShape();
  if (pict_.kind == PictureKind::Other) {
    if (!inShape) KeepPicture(g);
    return;
  }
  QByteArray raw = pict_.binary;
  if (raw.isEmpty()) raw = QByteArray::fromHex(pict_.hex);
  QImage image;
  if (pict_.kind == PictureKind::Dib) image = DibToImage(raw);
  else if (pict_.kind == PictureKind::Encoded) image.loadFromData(raw);
  else image = MetafileImage(raw, pict_);
  if (image.isNull()) {
    if (!inShape && pict_.kind != PictureKind::Dib && pict_.kind != PictureKind::Encoded) KeepPicture(g);
    return;
  }
  if (inShape) {
    shape_.pictureShown = true;
    if (pict_.goalw <= 0 && shape_.right > shape_.left) pict_.goalw = std::min(shape_.right - shape_.left, TwipsLimit);
    if (pict_.goalh <= 0 && shape_.bottom > shape_.top) pict_.goalh = std::min(shape_.bottom - shape_.top, TwipsLimit);
  }
  QTextDocument* doc = cursor_.document();
  static std::atomic<quint64> pictures{0};
  const QString name = QStringLiteral("rtfpict:%1").arg(++pictures);
  doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.setName(name);
  const double w = pict_.goalw > 0 ? pict_.goalw * pict_.scalex / 100.0 : image.width() * 15.0;
  const double h = pict_.goalh > 0 ? pict_.goalh * pict_.scaley / 100.0 : image.height() * 15.0;
  f.setWidth(TwipsToUnits(w));
  f.setHeight(TwipsToUnits(h));
  // A metafile is shown as a picture drawn from its records, and written back as it came.
  if (IsMetafile(pict_.kind) && !inShape && g.open < pos_)
    f.setProperty(OpaqueRtfProperty, QByteArray(data_.data() + g.open, static_cast<qsizetype>(pos_ - g.open)));
  StartContent();
  FlushRun();
  cursor_.insertImage(f);
  anyBlock_ = true;
}

// A picture we cannot show (a metafile, a device-dependent bitmap) is kept as it came, so that
// a re-save loses nothing.
void Reader::KeepPicture(const Group& g) {
  if (g.open >= pos_) return;
  QTextCharFormat f = Format(Top().ch);
  f.setProperty(OpaqueRtfProperty, QByteArray(data_.data() + g.open, static_cast<qsizetype>(pos_ - g.open)));
  StartContent();
  FlushRun();
  cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
  anyBlock_ = true;
}

void Reader::EndFieldInst(Group& g) {
  if (g.field < 0) return;
  QString inst = fieldInst_[static_cast<std::size_t>(g.field)].trimmed();
  if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return;
  inst = inst.mid(9).trimmed();
  QString url;
  if (inst.startsWith(QLatin1Char('"'))) {
    const qsizetype close = inst.indexOf(QLatin1Char('"'), 1);
    url = inst.mid(1, close < 0 ? -1 : close - 1);
  } else {
    url = inst.section(QLatin1Char(' '), 0, 0);
  }
  links_.push_back(url);
  // The result group that follows is a sibling inside the field's group.
  Top().ch.link = static_cast<int>(links_.size() - 1);
}

// The \object group is kept byte for byte: it is written back as it came.
void Reader::KeepObject() {
  const std::size_t open = Top().open;
  std::size_t p = pos_;
  int depth = 1;
  while (p < data_.size() && depth > 0) {
    const char c = data_[p];
    if (c == '\\') {
      p += 2;
      continue;
    }
    if (c == '{') ++depth;
    else if (c == '}') --depth;
    ++p;
  }
  p = std::min(p, data_.size());
  QTextCharFormat f = Format(Top().ch);
  QByteArray raw(data_.data() + open, static_cast<qsizetype>(p - open));
  if (depth > 0) raw.append(depth, '}');  // cut off: closed so that writing it back stays well-formed
  f.setProperty(OpaqueRtfProperty, raw);
  StartContent();
  FlushRun();
  cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
  anyBlock_ = true;
  pos_ = p;
  stack_.pop_back();
  if (depth > 0) done_ = true;  // the object ran to the end of the data
}

bool Reader::CharWord(std::string_view w, bool hasParam, int p, CharState& ch) {
  const bool on = !hasParam || p != 0;
  if (w == "plain") {
    const int link = ch.link;
    ch = CharState{};
    ch.link = link;
  } else if (w == "b") ch.bold = on;
  else if (w == "i") ch.italic = on;
  else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") ch.underline = on;
  else if (w == "ulnone") ch.underline = false;
  else if (w == "strike" || w == "striked") ch.strike = on;
  else if (w == "protect") ch.protect = on;
  else if (w == "f") ch.font = hasParam ? std::max(p, 0) : -1;
  else if (w == "fs") ch.halfPoints = hasParam && p > 0 ? std::min(p, 3276) : 24;
  else if (w == "cf") ch.fg = std::max(p, 0);
  else if (w == "cb" || w == "highlight" || w == "chcbpat") ch.bg = std::max(p, 0);
  else return false;
  return true;
}

bool Reader::ParagraphWord(std::string_view w, bool hasParam, int p, ParaState& para) {
  if (w == "pard") {
    para = ParaState{};
  } else if (w == "ql") para.align = Qt::AlignLeft;
  else if (w == "qc") para.align = Qt::AlignHCenter;
  else if (w == "qr") para.align = Qt::AlignRight;
  else if (w == "qj") para.align = Qt::AlignJustify;
  else if (w == "li") para.li = ClampTwips(p);
  else if (w == "ri") para.ri = ClampTwips(p);
  else if (w == "fi") para.fi = ClampTwips(p);
  else if (w == "sb") para.sb = std::clamp(p, 0, TwipsLimit);
  else if (w == "sa") para.sa = std::clamp(p, 0, TwipsLimit);
  else if (w == "sl") para.sl = ClampTwips(p);
  else if (w == "slmult") para.slmult = !hasParam || p != 0;
  else if (w == "tqr") para.nextTabKind = QTextOption::RightTab;
  else if (w == "tqc") para.nextTabKind = QTextOption::CenterTab;
  else if (w == "tqdec") para.nextTabKind = QTextOption::DelimiterTab;
  else if (w == "tx" || w == "tb") {
    if (para.tabs.size() < 64) {
      QTextOption::Tab tab(TwipsToUnits(std::clamp(p, 0, TwipsLimit)), para.nextTabKind);
      if (para.nextTabKind == QTextOption::DelimiterTab) tab.delimiter = QLatin1Char('.');
      para.tabs.push_back(tab);
    }
    para.nextTabKind = QTextOption::LeftTab;
  } else if (w == "intbl") {
    para.depth = std::max(para.depth, 1);
  } else if (w == "itap") {
    para.depth = std::clamp(p, 0, MaxTableDepth);
  } else if (w == "ls") {
    if (p > 0 && para.numbering == QTextListFormat::ListStyleUndefined) para.numbering = QTextListFormat::ListDisc;
  } else return false;
  return true;
}

void Reader::Word(std::string_view w, bool hasParam, int p) {
  Group& g = Top();
  const bool first = g.first;
  g.first = false;
  if (skip_ > 0 && g.dest == Dest::Text && w != "u" && w != "bin") {
    FlushBytes();
    --skip_;
    return;
  }
  if (w != "u") FlushBytes();
  if (w == "bin") return SkipBinary(g, hasParam, p);
  if (g.dest == Dest::Skip) return;
  if (first && OpenDestination(g, w)) return;

  switch (g.dest) {
    case Dest::FontTable: return FontTableWord(w, p);
    case Dest::ColorTable: return ColorTableWord(w, p);
    case Dest::Shape: return ShapeWord(w, p);
    case Dest::TableProps:
      if (w == "nestrow") EndRow(static_cast<std::size_t>(defDepth_));
      else TableWord(w, p);
      return;
    case Dest::Pict: return PictureWord(g, first, w, p);
    case Dest::Pn: return NumberingWord(g, w, p);
    case Dest::ShapeName:
    case Dest::FieldInst:
    case Dest::Skip:
      return;
    case Dest::Text:
      return TextWord(g, w, hasParam, p);
  }
}

// Raw bytes follow: a picture keeps them, everything else skips them.
void Reader::SkipBinary(const Group& g, bool hasParam, int p) {
  const std::size_t n = std::min<std::size_t>(hasParam && p > 0 ? static_cast<std::size_t>(p) : 0, data_.size() - pos_);
  if (g.dest == Dest::Pict) pict_.binary.append(data_.data() + pos_, static_cast<qsizetype>(n));
  pos_ += n;
}

// A group's first word may name its destination. False when the word does not open one and is
// read as a word of the group's destination instead.
bool Reader::OpenDestination(Group& g, std::string_view w) {
  if (g.dest == Dest::Shape && ShapePropertyWord(g, w)) return true;
  if (g.dest == Dest::Pict) return false;
  struct Opener {
    std::string_view word;
    bool (*open)(Reader&, Group&);
  };
  static constexpr Opener kOpeners[] = {
      {"fonttbl", [](Reader&, Group& g) { return g.dest = Dest::FontTable, true; }},
      {"colortbl",
       [](Reader& r, Group& g) {
         g.dest = Dest::ColorTable;
         r.colors_.clear();
         return true;
       }},
      {"pict",
       [](Reader& r, Group& g) {
         g.dest = Dest::Pict;
         r.pict_ = Picture{};
         return true;
       }},
      // Kept whole when it has a group of its own, not the document's.
      {"object",
       [](Reader& r, Group& g) {
         if (g.dest == Dest::Text && r.stack_.size() > 1 && r.overflow_ == 0) r.KeepObject();
         else g.dest = Dest::Skip;
         return true;
       }},
      {"field",
       [](Reader& r, Group& g) {
         r.fieldInst_.emplace_back();
         g.field = static_cast<int>(r.fieldInst_.size() - 1);
         return true;
       }},
      {"fldinst", [](Reader&, Group& g) { return g.dest = Dest::FieldInst, true; }},
      {"shpinst",
       [](Reader& r, Group& g) {
         if (g.dest != Dest::Text) return false;
         g.dest = Dest::Shape;
         r.shape_ = ShapeFrame{};
         return true;
       }},
      {"shp", [](Reader& r, Group&) { return r.shape_ = ShapeFrame{}, true; }},
      // What a reader without shapes shows: wanted only if the shape showed nothing.
      {"shprslt",
       [](Reader& r, Group& g) {
         if (r.shape_.pictureShown) g.dest = Dest::Skip;
         return true;
       }},
      {"fldrslt", [](Reader&, Group&) { return true; }},
      {"shppict", [](Reader&, Group&) { return true; }},
      {"pn", [](Reader&, Group& g) { return g.dest = Dest::Pn, true; }},
      {"nesttableprops",
       [](Reader& r, Group& g) {
         if (g.dest != Dest::Text) return false;
         g.dest = Dest::TableProps;
         r.defDepth_ = std::clamp(g.para.depth, 2, MaxTableDepth);
         return true;
       }},
  };
  for (const Opener& opener : kOpeners)
    if (w == opener.word && opener.open(*this, g)) return true;
  if (IsSkippedDestination(w) || g.ignorable) {
    g.dest = Dest::Skip;
    return true;
  }
  return false;
}

// A shape's properties: only its picture (pib) is read. False for \pict, which opens the
// picture as anywhere else.
bool Reader::ShapePropertyWord(Group& g, std::string_view w) {
  if (w == "pict") return false;
  if (w == "sn") {
    g.dest = Dest::ShapeName;
    shapeProperty_.clear();
  } else if (w == "sv") {
    if (shapeProperty_ != "pib") g.dest = Dest::Skip;
  } else if (w != "sp") {
    g.dest = Dest::Skip;
  }
  return true;
}

void Reader::FontTableWord(std::string_view w, int p) {
  if (w == "f") {
    if (fontEntry_ >= 0 && !fontName_.isEmpty()) fonts_[fontEntry_].name = fontName_.trimmed();
    fontName_.clear();
    fontEntry_ = std::max(p, 0);
    fonts_[fontEntry_];
  } else if (w == "fcharset" && fontEntry_ >= 0) {
    fonts_[fontEntry_].charset = p;
  }
}

void Reader::ColorTableWord(std::string_view w, int p) {
  static constexpr std::pair<std::string_view, int Reader::*> kParts[] = {
      {"red", &Reader::red_}, {"green", &Reader::green_}, {"blue", &Reader::blue_}};
  for (const auto& [word, part] : kParts)
    if (w == word) {
      this->*part = std::clamp(p, 0, 255);
      colorSeen_ = true;
    }
}

void Reader::ShapeWord(std::string_view w, int p) {
  static constexpr std::pair<std::string_view, int ShapeFrame::*> kEdges[] = {
      {"shpleft", &ShapeFrame::left}, {"shptop", &ShapeFrame::top},
      {"shpright", &ShapeFrame::right}, {"shpbottom", &ShapeFrame::bottom}};
  for (const auto& [word, edge] : kEdges)
    if (w == word) shape_.*edge = p;
}

void Reader::PictureWord(Group& g, bool first, std::string_view w, int p) {
  if (first && g.ignorable) {  // \*\blipuid and the like: their hex is not the picture's
    g.dest = Dest::Skip;
    return;
  }
  static constexpr std::pair<std::string_view, PictureKind> kKinds[] = {
      {"pngblip", PictureKind::Encoded}, {"jpegblip", PictureKind::Encoded}, {"dibitmap", PictureKind::Dib},
      {"wmetafile", PictureKind::Wmf},   {"emfblip", PictureKind::Emf}};
  for (const auto& [word, kind] : kKinds)
    if (w == word) pict_.kind = kind;
  struct Measure {
    std::string_view word;
    int Picture::*field;
    int low, high;
  };
  static constexpr Measure kMeasures[] = {
      {"picw", &Picture::picw, INT_MIN, INT_MAX},         {"pich", &Picture::pich, INT_MIN, INT_MAX},
      {"picwgoal", &Picture::goalw, 0, TwipsLimit},        {"pichgoal", &Picture::goalh, 0, TwipsLimit},
      {"picscalex", &Picture::scalex, 1, 1000},            {"picscaley", &Picture::scaley, 1, 1000}};
  for (const Measure& m : kMeasures)
    if (w == m.word) pict_.*m.field = std::clamp(p, m.low, m.high);
}

void Reader::NumberingWord(Group& g, std::string_view w, int p) {
  // The numbering belongs to the paragraph of the enclosing group.
  ParaState& para = stack_.size() >= 2 ? stack_[stack_.size() - 2].para : g.para;
  static constexpr std::pair<std::string_view, QTextListFormat::Style> kStyles[] = {
      {"pnlvlblt", QTextListFormat::ListDisc},       {"pndec", QTextListFormat::ListDecimal},
      {"pnlcltr", QTextListFormat::ListLowerAlpha},  {"pnucltr", QTextListFormat::ListUpperAlpha},
      {"pnlcrm", QTextListFormat::ListLowerRoman},   {"pnucrm", QTextListFormat::ListUpperRoman}};
  for (const auto& [word, style] : kStyles)
    if (w == word) para.numbering = style;
  if (w == "pnindent") para.numberingTab = std::clamp(p, 0, TwipsLimit);
  else if (w == "pntxtb" || w == "pntxta") g.dest = Dest::Skip;
}

void Reader::TextWord(Group& g, std::string_view w, bool hasParam, int p) {
  struct Handler {
    std::string_view word;
    void (*handle)(Reader&, Group&, bool hasParam, int p);
  };
  static constexpr Handler kDocumentWords[] = {
      {"rtf", [](Reader&, Group&, bool, int) {}},
      {"ansi", [](Reader&, Group&, bool, int) {}},
      {"ansicpg",
       [](Reader& r, Group&, bool hasParam, int p) {
         if (hasParam && (IsSupportedCodePage(p) || DoubleBytePage(p))) r.ansiCodePage_ = p;
       }},
      {"deff", [](Reader& r, Group&, bool, int p) { r.defaultFont_ = std::max(p, 0); }},
      {"uc", [](Reader&, Group& g, bool, int p) { g.uc = std::clamp(p, 0, 10); }},
      {"u",
       [](Reader& r, Group& g, bool, int p) {
         r.FlushBytes();
         if (p >= -32768 && p <= 0xFFFF) r.TextChar(static_cast<char16_t>(static_cast<unsigned>(p) & 0xFFFF));
         r.skip_ = g.uc;
       }},
      {"par", [](Reader& r, Group&, bool, int) { r.Paragraph(); }},
      {"page", [](Reader& r, Group&, bool, int) { r.Paragraph(); }},
      {"sect", [](Reader& r, Group&, bool, int) { r.Paragraph(); }},
      {"cell", [](Reader& r, Group&, bool, int) { r.EndCell(1); }},
      {"nestcell",
       [](Reader& r, Group& g, bool, int) { r.EndCell(static_cast<std::size_t>(std::max(g.para.depth, 2))); }},
      {"row", [](Reader& r, Group&, bool, int) { r.EndRow(1); }},
      {"nestrow",
       [](Reader& r, Group& g, bool, int) { r.EndRow(static_cast<std::size_t>(std::max(g.para.depth, 2))); }},
  };
  for (const Handler& h : kDocumentWords)
    if (w == h.word) return h.handle(*this, g, hasParam, p);
  if (w == "trowd") defDepth_ = 1;
  if (TableWord(w, p)) return;
  static constexpr std::pair<std::string_view, char16_t> kCharacters[] = {
      {"tab", u'\t'},         {"line", u'\x2028'},    {"bullet", u'\x2022'},    {"emdash", u'\x2014'},
      {"endash", u'\x2013'},  {"lquote", u'\x2018'},  {"rquote", u'\x2019'},    {"ldblquote", u'\x201C'},
      {"rdblquote", u'\x201D'}};
  for (const auto& [word, c] : kCharacters)
    if (w == word) return TextChar(c);
  if (CharWord(w, hasParam, p, g.ch)) return;
  if (ParagraphWord(w, hasParam, p, g.para)) paraTouched_ = true;
  // Any other word is ignored.
}

void Reader::Symbol(char c) {
  Group& g = Top();
  g.first = false;
  if (c == '*') {
    g.ignorable = true;
    g.first = true;  // the destination word follows
    return;
  }
  if (g.dest == Dest::Pict) return;
  if (skip_ > 0) {
    --skip_;
    return;
  }
  if (c == '\r' || c == '\n') {  // "\" at a line end is a paragraph mark
    Paragraph();
    return;
  }
  char16_t ch = 0;
  switch (c) {
    case '\\': case '{': case '}': ch = static_cast<char16_t>(c); break;
    case '~': ch = u'\x00A0'; break;
    case '-': ch = u'\x00AD'; break;
    case '_': ch = u'\x2011'; break;
    case '\t': ch = u'\t'; break;
    default: return;
  }
  FlushBytes();
  if (g.dest == Dest::Text) TextChar(ch);
  else if (g.dest == Dest::FontTable && ch > u' ') fontName_ += QChar(ch);
  else if (g.dest == Dest::FieldInst && g.field >= 0) fieldInst_[static_cast<std::size_t>(g.field)] += QChar(ch);
}

}  // namespace

bool IsRtf(std::string_view data) {
  std::size_t i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t')) ++i;
  return data.substr(i, 5) == "{\\rtf";
}

bool ReadRtf(std::string_view data, QTextCursor& cursor, const TRtfReadOptions& options) {
  if (!IsRtf(data)) return false;
  std::size_t i = 0;
  while (data[i] != '{') ++i;
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  Reader reader(data.substr(i + 1), cursor, options);
  reader.Run();
  cursor.endEditBlock();
  return true;
}

bool LoadRtf(std::string_view data, QTextDocument& document) {
  if (!IsRtf(data)) return false;
  document.clear();
  QTextCursor cursor(&document);
  return ReadRtf(data, cursor);
}
