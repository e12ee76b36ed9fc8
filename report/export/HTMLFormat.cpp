/*
 * Turns report pages into HTML or XHTML text, all of it passing through WriteString, which sends
 * it to the open page file or to the base's output. WriteItems writes a file's head before its
 * first items, then one positioned div per item; EndPage closes the page and, with one file per
 * page, gives the file its final name. The font lists live from BeginDocument to FreeLists and tie
 * head and body together: fonts registered before the styles are written become CSS classes, the
 * others inline styles. Active() decides which option set both writers follow.
 */
#include "report/export/HTMLFormat.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/Canvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextFiles.h"
#include "report/export/ExportRoutines.h"
#include "report/export/RichTextHtml.h"

namespace {

const String kLineEnd = "\r\n";

Integer ScreenPixels(Integer microns) { return MicronsToPixels(microns, ScreenPixelsPerInch); }

bool IsEntityLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsEntityDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the entity reference starting at s[at] ("&name", "&#123", "&#x7b"), without
// its ";", when it names one XML knows (or "nbsp"); 0 otherwise. Name is the name found.
std::size_t EntityLength(const String& s, std::size_t at, String& name) {
  std::size_t end = at + 1;
  if (end < s.size() && s[end] == '#') {
    ++end;
    const bool hex = end < s.size() && (s[end] == 'x' || s[end] == 'X');
    if (hex) ++end;
    const std::size_t digits = end;
    while (end < s.size() && (IsEntityDigit(s[end]) || (hex && std::isxdigit(static_cast<unsigned char>(s[end])))))
      ++end;
    // "&#" or "&#x" without a digit is no reference.
    if (end == digits) return 0;
  } else {
    while (end < s.size() && IsEntityLetter(s[end])) ++end;
  }
  // For "&#x7b;" the scan stops at the ";", the name is "#x7b" and the answer is 5.
  name = s.substr(at + 1, end - at - 1);
  if (name.empty()) return 0;
  // The whole run of letters must match, in lower case: "&amplifier" is not taken for "&amp", and
  // "&copy" counts as plain text.
  if (name[0] != '#' && name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos" &&
      name != "nbsp")
    return 0;
  return end - at;
}

// A text written by the report's designer, made well-formed XML: an entity reference gets its
// missing ";", "&nbsp;" becomes "&#160;" (which needs no DTD), a "&" that starts no reference
// becomes "&amp;", "<" becomes "&lt;"; in an attribute a double quote becomes "&quot;". UTF-8.
String WellFormedText(const String& s, bool attribute) {
  String out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    String name;
    if (c == '&') {
      const std::size_t length = EntityLength(s, i, name);
      if (length == 0) {
        out += "&amp;";
        continue;
      }
      out += name == "nbsp" ? "&#160;" : "&" + name + ";";
      // Skips the reference and an existing ";", so none is doubled: for "&amp;" the length is 4,
      // i moves to the "p", then over the ";", and the loop steps past it.
      i += length - 1;
      if (i + 1 < s.size() && s[i + 1] == ';') ++i;
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"' && attribute) {
      out += "&quot;";
    } else if (static_cast<Byte>(c) >= ' ' || c == '\t') {
      // The cast keeps bytes above 127, which are negative where char is signed. Control
      // characters other than tab, line breaks included, are dropped.
      out += c;
    }
  }
  // Converted last; everything inserted above is ASCII, so the escapes come through unchanged.
  return AnsiToUtf8(out);
}

// Memo lines joined as the page shows them: each line ends with CR LF.
String JoinedLines(TStringList& lines) {
  String text;
  for (int i = 0; i < lines.Count(); ++i) text += lines[i] + kLineEnd;
  return text;
}

}  // namespace

THTMLFormat::THTMLFormat() = default;
THTMLFormat::~THTMLFormat() = default;

String THTMLFormat::OptionText(const String& s, bool Attribute) const {
  return XHTML ? WellFormedText(s, Attribute) : s;
}

void THTMLFormat::WriteString(const String& Bytes) {
  if (Bytes.empty()) return;
  // Between pages no page file is open, so the text goes to the base's output even with one file
  // per page.
  if (SingleFile() || !pageFile_) {
    inherited::WriteString(Bytes);
    return;
  }
  if (pageFile_->Write(Bytes.data(), static_cast<Integer>(Bytes.size())) == static_cast<Integer>(Bytes.size())) return;
  // A short write counts as a failure even when no error code was recorded; the message then
  // reports a general I/O error.
  const int error = pageFile_->WriteErrorCode();
  throw EWriteError("Cannot write the file \"" + pageFileName_ + "\": " + InOutErrorMessage(error ? error : EIO));
}

void THTMLFormat::BeginDocument() {
  inherited::BeginDocument();
  options_->AssignFrom(GlobalOptions()->HTML());
  ItemsToExport = options_->ItemsToExport;
  HeadPending = true;
  // Both lists start empty for each document, so class numbers begin again at F1.
  fontKeys_ = std::make_unique<TStringList>();
  classRules_ = std::make_unique<TStringList>();
}

void TXHTMLFormat::BeginDocument() {
  inherited::BeginDocument();
  XHTML = true;
  xhtmlOptions_->AssignFrom(GlobalOptions()->XHTML());
  // Must follow the inherited call, which has set ItemsToExport from the HTML options.
  ItemsToExport = xhtmlOptions_->ItemsToExport;
}

String THTMLFormat::PageFileName(Integer n) const {
  // Page 2 gives "RPT0002.HTM". The links use this bare name after the base address; BeginPage
  // adds the folder for the file itself.
  return Active().UseTextFileName ? NumberedFileName(FileName, n, false) : "RPT" + FormatFloat("0000", n) + ".HTM";
}

void THTMLFormat::BeginPage() {
  inherited::BeginPage();
  if (SingleFile()) return;
  const String name = Active().UseTextFileName ? NumberedFileName(FileName, PageCount, true)
                                               : ExtractFilePath(FileName) + PageFileName(PageCount);
  // Removes a page file still open from a page that did not finish.
  DiscardPageFile();
  try {
    pageFile_ = std::make_unique<TFileStream>(PassingFileName(name, ".partial"), fmCreate);
  } catch (const Exception&) {
    throw Exception("File Error: " + name);
  }
  // Set only after the file has been opened, because DiscardPageFile and EndPage derive the
  // passing name from it.
  pageFileName_ = name;
}

void THTMLFormat::DiscardPageFile() {
  if (!pageFile_) return;
  // Closed first, then deleted; the name is still needed for the deletion.
  pageFile_.reset();
  DeleteFile(PassingFileName(pageFileName_, ".partial"));
  pageFileName_.clear();
}

String THTMLFormat::FontClass(TFont& Font, bool Register) {
  if (!fontKeys_) return String();  // outside a document
  // The padded number fields come first and the font name, whose length varies, comes last, so
  // neighbouring fields do not run into each other. Size 10 is written as 000A; the mask keeps a
  // negative size to four digits.
  const String key = IntToHex(static_cast<Integer>(Font.Charset()), 4) + IntToHex(Font.Size() & 0xFFFF, 4) +
                     IntToHex(static_cast<Integer>(Font.Style().Bits()), 2) +
                     ColorToHTML(Font.Color()).substr(1) + Font.Name();
  const auto known = fontIndex_.find(key);
  int index = known == fontIndex_.end() ? -1 : known->second;
  if (index < 0) {
    // A caller that only looks up gets an empty answer and writes the font inline instead.
    if (!Register) return String();
    index = fontKeys_->Add(key);
    fontIndex_.emplace(key, index);
    // The rule is added together with the key, so both lists share positions: index 0 is class F1
    // in the rules and in the text that uses it.
    classRules_->Add(".F" + IntToStr(index + 1) + ClassRule(Font));
  }
  return "F" + IntToStr(index + 1);
}

// Builds the part of the rule after the class name; FontClass puts the name in front.
String THTMLFormat::ClassRule(TFont& Font) const {
  const TFontStyles style = Font.Style();
  String rule = " { font-family: \"" + OptionText(Font.Name(), true) + "\";  color: " + ColorToHTML(Font.Color()) +
                ";  font-size: " + IntToStr(std::abs(Font.Size())) + "pt; ";
  if (style.Contains(fsBold)) rule += " font-weight: bold; ";
  if (style.Contains(fsItalic)) rule += " font-style: italic; ";
  // Both lines must stand in one declaration, since a second text-decoration would replace the
  // first.
  const bool under = style.Contains(fsUnderline), strike = style.Contains(fsStrikeOut);
  if (under && strike) rule += " text-decoration: underline line-through; ";
  else if (under) rule += " text-decoration: underline; ";
  else if (strike) rule += " text-decoration: line-through; ";
  return rule + "}";
}

void THTMLFormat::WriteStyles() {
  const THTMLFormatOptions& o = Active();
  if (!o.ExternalStyleSheet.empty())
    WriteString("<" + String(XHTML ? "link" : "LINK") + " rel=\"stylesheet\" href=\"" +
                OptionText(o.ExternalStyleSheet, true) + "\" type=\"text/css\"" + (XHTML ? " />" : ">") + kLineEnd);
  // ItemHTML's left and top values take effect only because this rule makes every div absolute.
  String styles = "<style>" + kLineEnd + "div { position: absolute }" + kLineEnd;
  for (int i = 0; i < classRules_->Count(); ++i) styles += (*classRules_)[i] + kLineEnd;
  // The designer's own rules come last, so they win over equally specific ones above. Only they
  // are converted here; ClassRule has already converted the font names.
  styles += (XHTML ? AnsiToUtf8(o.InlineStyleSheet) : o.InlineStyleSheet) + kLineEnd + "</style>" + kLineEnd;
  WriteString(styles);
}

void THTMLFormat::WriteMetas() {
  const THTMLFormatOptions& o = Active();
  String metas;
  const auto meta = [&](const char* name, const String& content) {
    metas += String("<meta name=\"") + name + "\" content=\"" + content + "\"></meta>" + kLineEnd;
  };
  meta("author", HTMLEscape(o.Author, XHTML));
  meta("description", HTMLEscape(o.Description, XHTML));
  meta("keywords", HTMLEscape(o.Keywords, XHTML));
  meta("generator", "TVarnoPrinter");
  // Without a charset of the designer's, the page names the one its text is written in.
  const String charset = !o.Charset.empty() ? OptionText(o.Charset, true)
                         : XHTML            ? String("UTF-8")
                                            : "windows-" + IntToStr(AnsiCodePage());
  metas += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\"></meta>" + kLineEnd;
  WriteString(metas);
}

void THTMLFormat::WriteItems(TReportItemList& List) {
  // With one file per page each page gets a head; a single file gets one with its first page only.
  if (!SingleFile() || HeadPending) {
    HeadPending = false;
    // Fonts are registered before WriteStyles writes the rules. The lists run on through the
    // document, so a later page's head also carries the classes of earlier pages. In a single
    // file, fonts first met on later pages are written inline.
    for (int i = 0; i < List.Count(); ++i)
      if (List.Item(i)->Kind == rkText) FontClass(*static_cast<TReportTextItem*>(List.Item(i))->Font(), true);
    if (XHTML)
      WriteString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kLineEnd +
                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"xhtml1-transitional.dtd\">" +
                  kLineEnd + "<html xmlns=\"http://www.w3.org/1999/xhtml\">" + kLineEnd);
    else
      WriteString("<html>" + kLineEnd);
    WriteString("<head>" + kLineEnd + "<title>" + HTMLEscape(PageInfo().DocumentName, XHTML) + "</title>" + kLineEnd);
    WriteStyles();
    WriteMetas();
    WriteString("</head>" + kLineEnd + "<body leftmargin=\"0\" topmargin=\"0\">" + kLineEnd);
  }
  // Absolute divs take up no room in the layout, so the table cell is given the page's full size
  // to hold its space.
  WriteString("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"" +
              IntToStr(ScreenPixels(PageInfo().PageWidth)) + "\"><tr valign=\"top\">" + kLineEnd + "  <td height=\"" +
              IntToStr(ScreenPixels(PageInfo().PageHeight)) + "\">" + kLineEnd);
  // The position in the list becomes the z-index, so later items lie over earlier ones.
  for (int i = 0; i < List.Count(); ++i) WriteString(ItemHTML(*List.Item(i), i));
}

String THTMLFormat::ItemHTML(TReportItem& Item, Integer Index) {
  if (Item.Kind == rkDropped || Item.Kind == rkCheckBox) return String();
  Integer T = ScreenPixels(Item.Top);
  // Moves the item below the earlier pages: on page 3 it is shifted by two page heights. The
  // heights are multiplied before the conversion to pixels, so rounding does not build up from
  // page to page.
  if (SingleFile()) T += ScreenPixels((PageCount - 1) * PageInfo().PageHeight);
  const Integer W = ScreenPixels(Item.Width), H = ScreenPixels(Item.Height);
  // The style attribute is left open here; each branch below adds its own declarations and must
  // close it and the tag.
  String html = "<div style=\"left: " + IntToStr(ScreenPixels(Item.Left)) + "px;top: " + IntToStr(T) +
                "px;width: " + IntToStr(W) + "px;height: " + IntToStr(H) + "px;z-index: " + IntToStr(Index) +
                ";line-height: 1.1;";
  switch (Item.Kind) {
    case rkRichText:
      html += "\">" + RichTextToHTML(static_cast<TReportRichTextItem&>(Item), XHTML);
      break;
    case rkText:
      html += TextItemHTML(static_cast<TReportTextItem&>(Item), W, H);
      break;
    default:
      // Every remaining kind is handled as a picture; PictureHTML treats whatever is not a line or
      // shape as an image item.
      html += PictureHTML(Item, W, H);
      break;
  }
  return html + "</div>" + kLineEnd;
}

String THTMLFormat::TextItemHTML(TReportTextItem& Item, Integer W, Integer H) {
  TFont& font = *Item.Font();
  String html;
  if (!Item.Transparent) html += "background-color: " + ColorToHTML(Item.Color) + ";";
  const bool wrapped = Item.IsMemo || Item.WordWrap;
  if (!Item.AutoSize) {
    html += "clip: rect(0," + IntToStr(W) + "," + IntToStr(H) + ",0);";
    // Comes after the general 1.1 line height in the same attribute and so replaces it, spacing
    // wrapped lines by the font's own height.
    if (wrapped) html += "line-height: " + IntToStr(std::abs(font.Height())) + "px;";
  }
  if (Item.Alignment == 2) html += "text-align: right;";
  else if (Item.Alignment == 1) html += "text-align: center;";
  // Looks up only: the head is already written, so a class added now would have no rule in it.
  const String className = FontClass(font, false);
  if (!className.empty()) {
    html += "\" class=\"" + className + "\">";
  } else {
    html += "font-size: " + IntToStr(font.Size()) + "pt;font-family: " + OptionText(font.Name(), true) +
            ";color: " + ColorToHTML(font.Color()) + ";";
    if (font.Style().Contains(fsItalic)) html += "font-style: italic;";
    if (font.Style().Contains(fsBold)) html += "font-weight: bold;";
    if (font.Style().Contains(fsUnderline)) html += "text-decoration: underline;";
    html += "\">";
  }
  String address;
  if (wrapped) {
    // Escaped before the break tags are put in, or they would be escaped too. Lines "a" and "b"
    // arrive as "a\r\nb\r\n" and end as "a<br>b<br>".
    const String text = HTMLEscape(ReplaceText(JoinedLines(*Item.WrappedText()), "$\xB6", ""), XHTML);
    html += ReplaceText(ReplaceText(text, "\r", XHTML ? "<br />" : "<br>"), "\n", "");
  } else if (ExtractHyperlink(Item.Text, address)) {
    // Both parts escaped: a value holding a quote or "&" must not end the attribute or the page.
    html += "<a href=\"" + HTMLEscape(Item.Text, XHTML) + "\">" + HTMLEscape(address, XHTML) + "</a>";
  } else {
    html += HTMLEscape(Item.Text, XHTML);
  }
  return html;
}

String THTMLFormat::PictureHTML(TReportItem& Item, Integer W, Integer H) {
  const THTMLFormatOptions& o = Active();
  const String baseURL = OptionText(o.BaseURL, true);
  TBitmap bitmap;
  bitmap.SetPixelFormat(o.PixelFormat);
  if (Item.Kind == rkLine || Item.Kind == rkShape) {
    // A level line can have no height at all, so the bitmap gets at least two rows to draw on.
    bitmap.SetSize(W, std::max<Integer>(2, H));
    ClearBitmap(bitmap);
    const TRect box{0, 0, W, H};
    if (Item.Kind == rkLine) DrawLineItem(bitmap.Canvas(), static_cast<TReportLineItem&>(Item), box);
    else DrawShapeItem(bitmap.Canvas(), static_cast<TReportShapeItem&>(Item), box);
    const String name = SaveImageAsJPEG(bitmap, o.UseTextFileName);
    // A line's picture is shown one pixel larger each way, so a line of zero height still takes up
    // a visible row.
    const Integer extra = Item.Kind == rkLine ? 1 : 0;
    return "\"><img src=\"" + baseURL + name + "\" width=\"" + IntToStr(W + extra) + "\" height=\"" +
           IntToStr(H + extra) + ImageEnd();
  }
  auto& image = static_cast<TReportImageItem&>(Item);
  bitmap.SetSize(W, H);
  DrawImageItem(&bitmap, bitmap.Canvas(), ScreenPixelsPerInch, o.PixelFormat, false, false, true, TRect{0, 0, W, H},
                image);
  const String name = SaveImageAsJPEG(bitmap, o.UseTextFileName);
  String html = "\">";
  TGraphic* picture = image.Picture()->Graphic();
  // Without a picture, or with an empty one, there is no full-size image to link to.
  const bool zoomable = o.ZoomableImages && picture && picture->Width() > 0 && picture->Height() > 0;
  if (zoomable) {
    // A second JPEG holds the picture at its natural size, and the image fitted to the item's box
    // links to it.
    TBitmap full;
    full.SetPixelFormat(o.PixelFormat);
    full.SetSize(picture->Width(), picture->Height());
    DrawImageItem(&full, full.Canvas(), ScreenPixelsPerInch, o.PixelFormat, false, true, true,
                  TRect{0, 0, picture->Width(), picture->Height()}, image);
    html += "<a href=\"" + baseURL + SaveImageAsJPEG(full, o.UseTextFileName) + "\">";
  }
  html += "<img src=\"" + baseURL + name + "\" width=\"" + IntToStr(bitmap.Width()) + "\" height=\"" +
          IntToStr(bitmap.Height()) + ImageEnd();
  if (zoomable) html += "</a>";
  return html;
}

void THTMLFormat::EndPage() {
  inherited::EndPage();
  WriteString("  </td></tr>" + kLineEnd + "</table>" + kLineEnd);
  // A single file keeps its body open for the next page; EndDocument closes it.
  if (SingleFile()) return;
  if (Active().ShowLinks) WriteLinks();
  WriteString("</body>" + kLineEnd + "</html>" + kLineEnd);
  if (!pageFile_) return;
  // Closed before the rename, so the final name never stands for a file still being written.
  pageFile_.reset();
  const String passing = ResolvePath(PassingFileName(pageFileName_, ".partial"));
  const String name = pageFileName_;
  // Cleared before the rename, so a later DiscardPageFile has nothing left to act on if the rename
  // fails.
  pageFileName_.clear();
  // The rename replaces an older page of the same name in one step.
  if (std::rename(passing.c_str(), ResolvePath(name).c_str()) == 0) return;
  // Saved at once, because unlink may overwrite errno.
  const int error = errno;
  ::unlink(passing.c_str());
  throw EWriteError("Cannot write the file \"" + name + "\": " + InOutErrorMessage(error));
}

void THTMLFormat::WriteLinks() {
  const THTMLFormatOptions& o = Active();
  const String baseURL = OptionText(o.BaseURL, true);
  const String open = "<h1><b><p align=\"center\"><a href=\"" + baseURL;
  const String close = "</a></p></b></h1>";
  const String back = OptionText(o.BackLink, false), forward = OptionText(o.ForwardLink, false);
  const bool last = PageInfo().LastPage;
  const Integer n = PageCount;
  // The last page links only back, the first only forward, and page 2 of 3 to pages 1 and 3. A
  // one-page report matches no branch and gets no links.
  if (n > 1 && last) {
    WriteString(open + PageFileName(n - 1) + "\">" + back + close);
  } else if (n > 1) {
    WriteString(open + PageFileName(n - 1) + "\">" + back + "</a> <a href=\"" + baseURL + PageFileName(n + 1) +
                "\">" + forward + close);
  } else if (!last) {
    WriteString(open + PageFileName(2) + "\">" + forward + close);
  }
}

void THTMLFormat::EndDocument() {
  if (SingleFile()) WriteString("</body>" + kLineEnd + "</html>" + kLineEnd);
  FreeLists();
  inherited::EndDocument();
}

void THTMLFormat::AbandonDocument() {
  // Removes only the page still being written; pages already renamed are left in place here.
  DiscardPageFile();
  FreeLists();
  inherited::AbandonDocument();
}

void THTMLFormat::FreeLists() {
  fontKeys_.reset();
  classRules_.reset();
  // The map holds positions in fontKeys_, so it has to be emptied along with the lists.
  fontIndex_.clear();
}
