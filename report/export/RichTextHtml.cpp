/*
 * Turns RTF into an HTML fragment in one pass over the parser's tokens. Control words change the
 * current formatting state or open and close elements, and text is escaped and written under that
 * state. An opening brace saves the state with the parser and a closing one brings it back, with a
 * stack of font serials kept in step. Bold, underline and italic are wrapped round each run on the
 * spot and never stay open.
 */
#include "report/export/RichTextHtml.h"

#include <vector>

#include "platform/runtime/CodePages.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ExportRoutines.h"
#include "report/export/ReportItems.h"
#include "report/export/RtfParser.h"

namespace {

const String kFragmentLineEnd = "\r\n";

// XML predefines no nbsp entity, so XHTML takes the numeric reference.
String NonBreakingBlank(bool XHTML) { return XHTML ? "&#160;" : "&nbsp;"; }

// The fragment being written, with the elements open in it: closing one closes those opened
// after it first, so that whatever order the RTF asks for, the elements nest.
class FragmentWriter {
 public:
  String Text;

  // Each element gets a new serial, so one kept after its element was closed matches nothing,
  // whereas its position in the stack could by then belong to another element.
  Integer Open(const String& name, const String& startTag) {
    Text += startTag;
    if (name == "ul" || name == "li") lists_.push_back(open_.size());
    open_.push_back({name, ++serial_});
    return serial_;
  }
  // Closes the element with the given serial; nothing when it is closed already.
  void CloseSerial(Integer serial) {
    for (std::size_t i = open_.size(); i-- > 0;)
      if (open_[i].Serial == serial) return CloseDownTo(i);
  }
  // Closes the innermost element of the name; nothing when none is open.
  void CloseLast(const String& name) {
    for (std::size_t i = open_.size(); i-- > 0;)
      if (open_[i].Name == name) return CloseDownTo(i);
  }
  void CloseAll() {
    if (!open_.empty()) CloseDownTo(0);
  }
  // Whether the innermost list element open is an item.
  bool ItemOpen() const { return !lists_.empty() && open_[lists_.back()].Name == "li"; }

 private:
  struct Element {
    String Name;
    Integer Serial;
  };
  // Closes the element at index and those above it, innermost first. After the pop, open_.size()
  // is the position just vacated, which is how a list element finds its entry in lists_.
  void CloseDownTo(std::size_t index) {
    while (open_.size() > index) {
      Text += "</" + open_.back().Name + ">";
      open_.pop_back();
      if (!lists_.empty() && lists_.back() == open_.size()) lists_.pop_back();
    }
  }
  std::vector<Element> open_;
  std::vector<std::size_t> lists_;  // the positions in open_ of the open ul and li elements
  Integer serial_ = 0;
};

class RtfConverter {
 public:
  RtfConverter(TStream& source, bool xhtml) : parser_(&source), xhtml_(xhtml) {}

  String Convert() {
    out_.Open("div", "<div>");
    while (parser_.TokenKind != rtEnd) {
      Token();
      // Taken after Token, which may itself move the parser on, and stored only after NextToken,
      // so the next Token call can compare the depths on either side of reading its token.
      const Integer before = parser_.Depth;
      parser_.NextToken();
      depthBefore_ = before;
    }
    CloseFont();
    out_.CloseAll();
    return out_.Text;
  }

 private:
  void Token() {
    const String& name = parser_.TokenText;
    const Integer p = parser_.Parameter;
    switch (parser_.TokenKind) {
      case rtText:
        Text(name);
        return;
      case rtGroup:
        if (name == "{") {
          state_ = parser_.PushState(*state_);
          // The enclosing group's font element stays open under the saved state; the new level
          // starts with none, so CloseFont inside it cannot close the outer one.
          state_->FontOpen = false;
          fontSerial_.push_back(0);
        } else {
          // When one token closes several groups, the depth tells how many: 3 before it and 1
          // after pops two states.
          PopGroups(name == "}" ? 1 : depthBefore_ - parser_.Depth);
        }
        return;
      default:
        break;
    }
    if (name == "deff") {
      parser_.DefaultFont = p;
    } else if (name == "fonttbl" || name == "colortbl") {
      // The table took its group's closing brace: restore the state saved at its "{".
      PopGroups(depthBefore_ - parser_.Depth);
      if (name == "fonttbl") state_->FontName = parser_.FontNameOf(parser_.DefaultFont);
    } else if (name == "tab") {
      for (int i = 0; i < 8; ++i) out_.Text += NonBreakingBlank(xhtml_);
    } else if (name == "par") {
      if (out_.ItemOpen()) {
        out_.CloseLast("li");
        out_.Text += kFragmentLineEnd;
      }
      state_->ItemOpen = false;
      out_.Text += (xhtml_ ? "<br />" : "<br>") + kFragmentLineEnd;
    } else if (name == "pard") {
      CloseFont();
      CloseList();
      Paragraph("left");
    } else if (name == "ql" || name == "qr" || name == "qc") {
      CloseFont();
      Paragraph(name == "ql" ? "left" : name == "qr" ? "right" : "center");
    } else if (name == "f" || name == "cf" || name == "fs") {
      // One element carries font, colour and size together, so changing one closes it and opens
      // another with all three. Sizes come in half-points: 24 gives 12pt, and so does 25.
      CloseFont();
      if (name == "f") state_->FontName = parser_.FontNameOf(p);
      if (name == "cf") state_->Color = parser_.ColorOf(p);
      if (name == "fs") state_->FontSize = p / 2;
      fontSerial_.back() = out_.Open("font", Tag(FontTag(state_->FontName, state_->Color, state_->FontSize)));
      state_->FontOpen = true;
    } else if (name == "pntext") {
      // The state is popped before the list is entered, since InList set on the group's own state
      // would be lost with it.
      if (auto popped = parser_.PopState()) {
        // The group's own font, if any, ends with it.
        CloseFont();
        state_ = std::move(popped);
        if (fontSerial_.size() > 1) fontSerial_.pop_back();
      }
      if (!state_->InList) {
        out_.Open("ul", "<ul>");
        state_->InList = true;
      }
      if (out_.ItemOpen()) out_.CloseLast("li");
      state_->ItemOpen = false;
      parser_.SkipGroup();
    } else if (name == "li") {
      // Twips to pixels at 96 to the inch, less half an inch: 1440 gives 48, 1000 gives 18, and
      // below 720 the margin turns negative.
      if (state_->InList) state_->Indent = static_cast<Integer>(Trunc((p - 720) / 1440.0 * 96));
    } else if (name == "b" || name == "ul" || name == "i") {
      bool& flag = name == "b" ? state_->Bold : name == "ul" ? state_->Underline : state_->Italic;
      flag = !(parser_.HasParameter && p == 0);
    } else if (name == "ulnone") {
      state_->Underline = false;
    } else if (name == "plain") {
      state_->Bold = state_->Underline = state_->Italic = false;
      CloseFont();
      CloseList();
    }
  }

  void Text(const String& text) {
    // The item opens at its first text, not at the bullet, so an indent given in between still
    // counts.
    if (state_->InList && !out_.ItemOpen()) {
      out_.Open("li", "<li style=\"margin-left: " + IntToStr(state_->Indent) + "px; list-style-type: disc\">");
      state_->ItemOpen = true;
    }
    String run;
    if (state_->Bold) run += "<b>";
    if (state_->Underline) run += "<u>";
    if (state_->Italic) run += "<i>";
    run += HTMLEscape(text, xhtml_);
    if (state_->Italic) run += "</i>";
    if (state_->Underline) run += "</u>";
    if (state_->Bold) run += "</b>";
    out_.Text += run;
  }

  // CloseFont comes first in each round because the flag and serial it reads belong to the group
  // being left. With no saved state the loop ends, and one serial always stays for CloseFont to
  // read.
  void PopGroups(Integer count) {
    for (Integer i = 0; i < count; ++i) {
      CloseFont();
      auto popped = parser_.PopState();
      if (!popped) return;
      state_ = std::move(popped);
      if (fontSerial_.size() > 1) fontSerial_.pop_back();
    }
  }

  void CloseFont() {
    if (state_->FontOpen) out_.CloseSerial(fontSerial_.back());
    state_->FontOpen = false;
    fontSerial_.back() = 0;
  }

  // A tag holding a font name, in the fragment's encoding.
  String Tag(const String& tag) const { return xhtml_ ? AnsiToUtf8(tag) : tag; }

  void CloseList() {
    if (state_->InList) out_.CloseLast("ul");
    state_->InList = false;
    state_->ItemOpen = false;
  }

  void Paragraph(const String& align) {
    out_.CloseLast("div");
    const String tag = FontTag(state_->FontName, state_->Color, state_->FontSize);
    // The font tag's first 13 characters, through the quote that opens its style, are cut off and
    // the rest completes the div's style, so FontTag's opening must keep that length.
    out_.Open("div", Tag("<div align=\"" + align + "\" style=\"position:relative;" + tag.substr(13)));
  }

  TRTFParser parser_;
  FragmentWriter out_;
  bool xhtml_;
  std::unique_ptr<TRTFState> state_ = std::make_unique<TRTFState>();
  // The serial of the font element each group level opened (0 for none); the last is the
  // current state's.
  std::vector<Integer> fontSerial_ = {0};
  Integer depthBefore_ = 0;
};

String AttributeText(const String& s) {
  String out;
  for (char c : s) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // The cast keeps bytes above 127, which a signed char would place below the blank and
        // drop.
        if (static_cast<Byte>(c) >= ' ') out += c;
    }
  }
  return out;
}

}  // namespace

String HTMLEscape(const String& Text, bool XHTML) {
  std::size_t lead = 0;
  while (lead < Text.size() && static_cast<Byte>(Text[lead]) <= ' ') ++lead;
  String out;
  for (std::size_t i = 0; i < lead; ++i) out += NonBreakingBlank(XHTML);
  for (std::size_t i = lead; i < Text.size(); ++i) {
    const char c = Text[i];
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\xB7': out += "&#183;"; break;
      default:
        if (XHTML && static_cast<Byte>(c) < ' ' && c != '\t' && c != '\r' && c != '\n') break;
        out += c;
    }
  }
  // Converting last leaves the references intact, as they are plain ASCII.
  return XHTML ? AnsiToUtf8(out) : out;
}

String FontTag(const String& Name, TColor Color, Integer Size) {
  return "<font style=\" font-family: " + AttributeText(Name) + "; color: " + ColorToHTML(Color) +
         "; font-size: " + IntToStr(Size) + "pt;\">";
}

String RtfToHTML(const String& Rtf, bool XHTML) {
  TStringStream source(Rtf);
  // The converter's parser is given the address of source, so source is declared first and
  // outlives it.
  RtfConverter converter(source, XHTML);
  const String html = converter.Convert();
  return html;
}

String RichTextToHTML(TReportRichTextItem& Item, bool XHTML) {
  return RtfToHTML(Item.RichEdit() ? GetRichItemRTF(Item) : String(), XHTML);
}
