// The RTF tokenizer: token sequences of small inputs worked out by hand, its tables, and the
// rich text it turns into HTML, read back by xmllint where nesting matters.
#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "report/export/RichTextHtml.h"
#include "report/export/RtfParser.h"
#include "report/export/tests/HtmlCheck.h"

namespace {

// Every token as kind:text, with "=n" for a control word's parameter.
std::string Tokens(const String& rtf) {
  TStringStream source(rtf);
  TRTFParser parser(&source);
  std::string out;
  // The constructor has already read the first token, so the loop looks at the current one before
  // it calls NextToken; advancing first would lose the opening "{".
  for (; parser.TokenKind != rtEnd; parser.NextToken()) {
    if (!out.empty()) out += " ";
    out += std::to_string(parser.TokenKind) + ":" + parser.TokenText;
    // HasParameter decides this, not a nonzero value: "deff0" gives "deff=0", while "ansi" gives
    // the bare word.
    if (parser.HasParameter) out += "=" + std::to_string(parser.Parameter);
  }
  return out;
}

// The outer group stays open: three braces open and two close, so an input built on this header
// has to bring the last "}" itself.
const String kHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}";

// Kind 1 is a control word, 3 is text and 4 is a group mark or an ignorable "\*" group, which
// arrives as one token with its closing brace. A font table is consumed with its brace, while a
// skipped header or info group still reports its own. In "\bin3 {}}x" the blank ends the word and
// the next three bytes are data, so the braces open and close nothing.
TEST(RtfParserTest, TokenSequences) {
  const struct {
    const char* Rtf;
    const char* Expected;
  } cases[] = {
      {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}x}",
       "4:{ 1:rtf=1 1:ansi 1:deff=0 4:{ 1:fonttbl 3:x 4:}"},
      {"\\{abc", "3:{abc"},
      {"a\\\\b\\}c", "3:a 3:\\b 3:}c"},
      {"{\\*\\foo bar}x", "4:{ 4:\\*\\foo bar} 3:x"},
      {"{\\header x}y", "4:{ 4:} 3:y"},
      {"{\\info{\\title t}}z", "4:{ 4:} 3:z"},
      {"\\bin3 {}}x", "1:bin=3 3:x"},
      {"\\b0 \\fs24  two", "1:b=0 1:fs=24 3: two"},
      {"ab\r\ncd\\par", "3:abcd 1:par"},
      {"\\li-360\\tab;", "1:li=-360 1:tab 3:;"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.Rtf), c.Expected) << c.Rtf;
}

TEST(RtfParserTest, HexEscapeIsOneByteAndABadOneFails) {
  // The escaped byte is a token of its own, so the "t" after it starts a new text token.
  EXPECT_EQ(Tokens("\\'e9t"), "3:\xE9 3:t");
  EXPECT_THROW(Tokens("x\\'zz"), EConvertError);
  // Here the input ends after one hex digit, which fails just as two wrong digits do.
  EXPECT_THROW(Tokens("x\\'e"), EConvertError);
}

TEST(RtfParserTest, TablesAndTheirEntriesByNumber) {
  TStringStream source(
      "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f3\\froman{\\*\\panose 0}Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red1\\green2\\blue3;}}");
  TRTFParser parser(&source);
  while (parser.TokenKind != rtEnd && parser.TokenText != "colortbl") parser.NextToken();
  // The list holds entries in the order declared, so fonts 0 and 3 sit at 0 and 1. FontNameOf goes
  // by the declared number instead. The nested panose group adds nothing to the name.
  ASSERT_EQ(parser.FontNames.Count(), 2);
  EXPECT_EQ(parser.FontNames[0], "Arial");
  EXPECT_EQ(parser.FontNames[1], "Times New Roman");
  EXPECT_EQ(parser.FontNameOf(3), "Times New Roman");  // declared as 3, the second entry
  EXPECT_EQ(parser.FontNameOf(1), "Arial");            // not in the table: the default font
  ASSERT_EQ(parser.ColorEntries.Count(), 3);
  // The bare ";" that opens the table is an entry too, which makes \cf1 the first colour written
  // out. Entries are stored as nine digits, three for each of red, green and blue.
  EXPECT_EQ(parser.ColorEntries[0], "000000000");
  EXPECT_EQ(parser.ColorEntries[1], "255000000");
  EXPECT_EQ(parser.ColorOf(1), 0x0000FF);
  // Red goes in the lowest byte: 1, 2, 3 becomes 0x030201.
  EXPECT_EQ(parser.ColorOf(2), 0x030201);
  EXPECT_EQ(parser.ColorOf(7), 0);  // past the table: black
  EXPECT_EQ(parser.Depth, 1);       // the tables took their own closing braces
}

TEST(RtfParserTest, PushedStatesCopyAllButTheItemAndIndent) {
  TStringStream source("");
  TRTFParser parser(&source);
  TRTFState state;
  state.Bold = state.InList = state.ItemOpen = state.FontOpen = true;
  state.Indent = 24;
  state.FontName = "Courier";
  // PushState keeps the state it is given and hands back a copy for the inner group; PopState
  // later returns the kept one, with its open item and indent.
  auto copy = parser.PushState(state);
  EXPECT_TRUE(copy->Bold && copy->InList && copy->FontOpen);
  EXPECT_FALSE(copy->ItemOpen);
  EXPECT_EQ(copy->Indent, 0);
  EXPECT_EQ(copy->FontName, "Courier");
  auto saved = parser.PopState();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->ItemOpen);
  EXPECT_EQ(saved->Indent, 24);
  // Popping an empty stack gives an empty result instead of throwing, so a surplus "}" can be
  // detected by the caller.
  EXPECT_FALSE(parser.PopState());
}

TEST(RichTextHtmlTest, EscapesAndLeadingBlanks) {
  EXPECT_EQ(HTMLEscape("\"a&b<c>\xB7"), "&quot;a&amp;b&lt;c&gt;&#183;");
  EXPECT_EQ(HTMLEscape("   x y"), "&nbsp;&nbsp;&nbsp;x y");
  // The second argument selects XHTML, where blanks are written as numeric references; a tab and a
  // control byte each count as one leading blank.
  EXPECT_EQ(HTMLEscape("\t\x01z", true), "&#160;&#160;z");
  // XHTML output is UTF-8, so byte E9 becomes C3 A9; plain HTML keeps the single byte.
  EXPECT_EQ(HTMLEscape("caf\xE9", true), "caf\xC3\xA9");
  EXPECT_EQ(HTMLEscape("caf\xE9"), "caf\xE9");
  EXPECT_EQ(FontTag("Arial", 0x0000FF, 12), "<font style=\" font-family: Arial; color: #FF0000; font-size: 12pt;\">");
}

// Font size comes in half-points, so \fs24 is 12pt, and 8pt applies when none is given. Dropping
// the underline closes the bold, underline and italic tags and reopens the two that remain, which
// keeps the tags nested.
TEST(RichTextHtmlTest, FormattingOfRuns) {
  const String colours = "{\\colortbl;\\red255\\green0\\blue0;}";
  const String font = " font-family: Arial; color: #000000; font-size: 8pt;\">";
  const struct {
    String Rtf;
    String Expected;
  } cases[] = {
      {kHeader + "\\b x\\plain\\b0 y}", "<div><b>x</b>y</div>"},
      {kHeader + "\\b\\i\\ul x\\ulnone y}", "<div><b><u><i>x</i></u></b><b><i>y</i></b></div>"},
      {kHeader + "\\fs24 x}", "<div><font style=\" font-family: Arial; color: #000000; font-size: 12pt;\">x</font></div>"},
      {kHeader + colours + "\\cf1 x}",
       "<div><font style=\" font-family: Arial; color: #FF0000; font-size: 8pt;\">x</font></div>"},
      {kHeader + "   x}", "<div>&nbsp;&nbsp;&nbsp;x</div>"},
      {kHeader + "\\pard\\qc x\\par}",
       "<div></div><div align=\"left\" style=\"position:relative;" + font + "</div><div align=\"center\" "
       "style=\"position:relative;" + font + "x<br>\r\n</div>"},
      {kHeader + "a\\tab b}", "<div>a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b</div>"},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfToHTML(c.Rtf, false), c.Expected) << c.Rtf;
  EXPECT_EQ(RtfToHTML(kHeader + "   x\\par}", true), "<div>&#160;&#160;&#160;x<br />\r\n</div>");
}

TEST(RichTextHtmlTest, ABulletListIsOneListOfItems) {
  const String item = "{\\pntext\\f0\\'B7\\tab}";
  // The bullet's own text in the \pntext group is not output; it marks the paragraph as a list
  // item. The second item must join the open list, and \pard must end it before "after".
  const String html = RtfToHTML(kHeader + "\\pard{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt}\\li720 " + "one\\par" +
                                    item + "two\\par\\pard after}",
                                false);
  const String li = "<li style=\"margin-left: 0px; list-style-type: disc\">";
  EXPECT_NE(html.find("<ul>" + li + "one</li>\r\n<br>\r\n" + li + "two</li>\r\n<br>\r\n</ul></div>"), String::npos)
      << html;
  // The search resumes one character past the first list, so a hit would mean the second item had
  // opened its own.
  EXPECT_EQ(html.find("<ul>", html.find("<ul>") + 1), String::npos);
}

TEST(RichTextHtmlTest, FragmentsNestInEitherMode) {
  const String longFace(60, 'F');
  const String inputs[] = {
      // an ignorable group between formatted runs
      kHeader + "\\f0\\fs20 a{\\*\\generator Writer 1.0;}\\b b\\pard c}",
      // a list ended by "pard" while its item is open, and by "plain"
      kHeader + "{\\pntext\\'B7\\tab}item\\pard after{\\pntext x}more\\plain end}",
      // a long face name, quoted names and a font opened in a group that a "pard" ends
      "{\\rtf1{\\fonttbl{\\f0 " + longFace + ";}{\\f1 A\"&<;}}\\f0 x{\\f1 y\\pard z}w}",
      // unbalanced braces either way
      "}}{\\b{\\f0 x",
  };
  for (bool xhtml : {false, true})
    for (const String& rtf : inputs) {
      const String html = RtfToHTML(rtf, xhtml);
      EXPECT_EQ(htmltest::FragmentMessages(html), "") << rtf << "\n" << html;
    }
  // The index depends on the order of the inputs above. All 60 letters of the face name must
  // survive uncut.
  EXPECT_NE(RtfToHTML(inputs[2], true).find("font-family: " + longFace + "; color: #000000; font-size: 8pt;\">"),
            String::npos);
}

}  // namespace
