// The rich-edit control offscreen: editing, selecting, finding, undoing, pasting and the
// refusal of bitmap-only clipboard content, formats with mask semantics, streams, lines,
// protected text, page measuring through EM_FORMATRANGE.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <cstring>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RtfReader.h"

namespace {

// The fixture gives each test a fresh form with one rich edit on it. The edit is created with the
// form as its owner, so the tests hold it as a plain pointer and never delete it; it must not be
// used once the form is gone.
class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    edit = new TRichEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 300, 200);
  }
  // SetUp leaves the form hidden, so a test that needs focus, typed keys, the clipboard or
  // scrolling calls this first. The window handle is requested explicitly, and the pending
  // messages are run before the test goes on.
  void Show() {
    form->Show();
    edit->HandleNeeded();
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TForm> form;
  TRichEdit* edit = nullptr;
};

// Stream callbacks over a string.
struct Source {
  std::string data;
  // Bytes handed out so far. It only moves forward, so one Source serves one load; a second load
  // from it would find the end at once.
  std::size_t pos = 0;
  // Makes ReadFrom report an error before it touches the buffer or the count, which is how a
  // stream that fails on its first read is played.
  bool fail = false;
};
// The cookie is the address of a Source that must outlive the streaming call. Each call copies
// what is left, at most cb bytes: ten bytes read with a cb of 4 come as 4, 4, 2 and then 0. That
// zero count with a zero result marks the end of the stream, while a nonzero result marks an
// error.
Cardinal ReadFrom(std::uintptr_t cookie, Byte* buffer, std::int32_t cb, std::int32_t* pcb) {
  auto* s = reinterpret_cast<Source*>(cookie);
  if (s->fail) return 1;
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(cb), s->data.size() - s->pos);
  std::memcpy(buffer, s->data.data() + s->pos, n);
  s->pos += n;
  *pcb = static_cast<std::int32_t>(n);
  return 0;
}
// The cookie is the address of a std::string. The whole chunk is appended and reported back as
// written, so the control never sees a short write, and successive chunks join up in order.
Cardinal WriteTo(std::uintptr_t cookie, Byte* buffer, std::int32_t cb, std::int32_t* pcb) {
  reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(cb));
  *pcb = cb;
  return 0;
}

// Loads a string through EM_STREAMIN and returns the message's result. Both the source and the
// EDITSTREAM live on this stack frame, which works because the callback is used only while Perform
// runs. The format may carry SFF_SELECTION beside SF_RTF to replace just the selection. A caller
// that passes error gets the dwError the control left behind.
LRESULT StreamIn(TRichEdit* edit, const std::string& data, WPARAM format, Cardinal* error = nullptr) {
  Source source{data};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&source);
  es.pfnCallback = ReadFrom;
  const LRESULT r = edit->Perform(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
  if (error) *error = es.dwError;
  return r;
}

// The counterpart of StreamIn: it gathers what the control writes for the given format, either the
// whole document or, with SFF_SELECTION, the selected part. The message's result is not looked at,
// so a test judges by the returned text.
std::string StreamOut(TRichEdit* edit, WPARAM format) {
  std::string out;
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&out);
  es.pfnCallback = WriteTo;
  edit->Perform(EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&es));
  return out;
}

}  // namespace

TEST_F(RichEditTest, ClassNamesAndObjectsDisabled) {
  EXPECT_TRUE(IsRichEditClassName("RICHEDIT20A"));
  EXPECT_TRUE(IsRichEditClassName("RichEdit"));
  EXPECT_FALSE(IsRichEditClassName("EDIT"));
  // Starts out as a non-null value, so that the null check below proves the message cleared it and
  // did not just leave it alone.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(edit->Perform(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&object)), 1);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(edit->Perform(EM_SETOLECALLBACK, 0, 0), 1);
}

TEST_F(RichEditTest, LinesAreParagraphs) {
  EXPECT_EQ(edit->Lines()->Count(), 0);
  edit->SetText("word\r\n");
  // A line end closes its line and does not open a further one: "word" followed by a line end
  // counts as one line, not two.
  EXPECT_EQ(edit->Lines()->Count(), 1);
  edit->Lines()->Add("second");
  edit->Lines()->Insert(0, "first");
  EXPECT_EQ(edit->Lines()->Count(), 3);
  EXPECT_EQ(edit->Lines()->Strings(0), "first");
  EXPECT_EQ(edit->Lines()->Strings(2), "second");
  edit->Lines()->SetStrings(1, "middle");
  edit->Lines()->Delete(0);
  EXPECT_EQ(edit->Text(), "middle\r\nsecond\r\n");
  EXPECT_EQ(edit->Perform(EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(edit->Perform(EM_EXLINEFROMCHAR, 0, 8), 1);
  // This message takes a character position, not a line number. Position 8 lies in "second", whose
  // length is 6 without its line end.
  EXPECT_EQ(edit->Perform(EM_LINELENGTH, 8, 0), 6);
  edit->Lines()->Clear();
  EXPECT_EQ(edit->Lines()->Count(), 0);
}

// The text is what was written: a no-break space stays one, while paragraph marks, line breaks
// and a table's cells still read as line ends.
TEST_F(RichEditTest, TextKeepsEveryCharacterAndEndsLinesAtParagraphs) {
  // All cases go in through SetText, which takes text starting as RTF does for RTF and the rest as
  // it stands. The literals are split after \xA0 where a letter such as B follows, because a hex
  // escape swallows every hex digit after it and would otherwise become a different character.
  const struct {
    const char* name;
    std::string shown;  // set as text, or RTF
    String text;
  } cases[] = {
      {"no-break space", "Net\xA0" "Pay\r\nA\xA0\xA0" "B", "Net\xA0" "Pay\r\nA\xA0\xA0" "B"},
      {"no-break space in RTF", "{\\rtf1\\ansi Net\\~Pay\\line x\\par y}", "Net\xA0" "Pay\r\nx\r\ny"},
      {"table", "{\\rtf1\\ansi a\\par\\trowd\\cellx1000\\cellx2000 b\\cell c\\cell\\row d}",
       "a\r\nb\r\n\r\n\r\nc\r\n\r\n\r\nd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit->SetText(c.shown);
    EXPECT_EQ(edit->Text(), c.text);
  }
  // Typed text too: the control's text follows each change.
  edit->SetText("ab");
  edit->SetSelStart(1);
  // Nothing is selected here, so setting the selected text inserts at the caret, between "a" and
  // "b".
  edit->SetSelText("\xA0");
  EXPECT_EQ(edit->Text(), "a\xA0" "b");
  EXPECT_EQ(edit->Lines()->Strings(0), "a\xA0" "b");
}

TEST_F(RichEditTest, EditsSelectsFindsAndUndoes) {
  Show();
  edit->SetText("Gross pay and net pay");
  // Text set by the program does not count as a change by the user; the replacement below does.
  EXPECT_FALSE(edit->Modified());
  edit->SetSelStart(6);
  edit->SetSelLength(3);
  EXPECT_EQ(edit->SelText(), "pay");
  edit->SetSelText("salary");
  EXPECT_EQ(edit->Text(), "Gross salary and net pay");
  EXPECT_TRUE(edit->Modified());
  EXPECT_TRUE(edit->CanUndo());
  // One undo takes back the whole replacement, the removal of "pay" together with the insertion of
  // "salary".
  edit->Undo();
  EXPECT_EQ(edit->Text(), "Gross pay and net pay");
  EXPECT_TRUE(edit->CanRedo());
  edit->Perform(EM_REDO);
  EXPECT_EQ(edit->Text(), "Gross salary and net pay");

  // The search runs over "Gross salary and net pay": "net" stands at 17 to 19 and the remaining
  // "pay" at 21. Without options case is ignored; "sal" occurs only inside "salary", so a
  // whole-word search misses it.
  EXPECT_EQ(edit->FindText("pay", 0, -1), 21);
  EXPECT_EQ(edit->FindText("PAY", 0, -1, {stMatchCase}), -1);
  EXPECT_EQ(edit->FindText("sal", 0, -1, {stWholeWord}), -1);
  EXPECT_EQ(edit->FindText("net", 0, 10), -1);  // beyond the range
  FINDTEXTEXA ft;
  // An end of -1 means up to the end of the document. The range is set once and serves the later
  // requests too, which change just the text.
  ft.chrg = {0, -1};
  ft.lpstrText = "net";
  EXPECT_EQ(edit->Perform(EM_FINDTEXTEX, FR_DOWN, reinterpret_cast<LPARAM>(&ft)), 17);
  // The found range ends behind its last character: 17 plus the three letters of "net" is 20.
  EXPECT_EQ(ft.chrgText.cpMax, 20);
  // The request's option bits, each alone and together.
  ft.lpstrText = "PAY";
  EXPECT_EQ(edit->Perform(EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, reinterpret_cast<LPARAM>(&ft)), -1);
  ft.lpstrText = "sal";
  EXPECT_EQ(edit->Perform(EM_FINDTEXTEX, FR_DOWN | FR_WHOLEWORD, reinterpret_cast<LPARAM>(&ft)), -1);
  ft.lpstrText = "pay";
  EXPECT_EQ(edit->Perform(EM_FINDTEXTEX, FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, reinterpret_cast<LPARAM>(&ft)), 21);

  // Typing goes through the widget and reaches the document and the Text.
  edit->SetSelStart(0);
  TestKit::Focus(edit);
  TestKit::TypeText("X");
  EXPECT_EQ(edit->Text(), "XGross salary and net pay");
  // The typed "X" has pushed everything on by one, so "Gross" now covers 1 up to, but not
  // including, 6.
  CHARRANGE r{1, 6};
  edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(edit->SelText(), "Gross");
}

TEST_F(RichEditTest, PastesTextAndRefusesABitmapAlone) {
  Show();
  edit->SetText("ab");
  edit->SetSelStart(1);
  QGuiApplication::clipboard()->setText("XY");
  EXPECT_EQ(edit->Perform(EM_CANPASTE), 1);
  edit->Perform(WM_PASTE);
  EXPECT_EQ(edit->Text(), "aXYb");

  auto* image = new QMimeData;
  QImage pixels(4, 4, QImage::Format_RGB32);
  pixels.fill(Qt::red);
  image->setImageData(pixels);
  // The clipboard takes ownership of the mime data, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(image);
  // With a bitmap and no text there is nothing to paste: the query says no, and the paste below
  // leaves the text as it was.
  EXPECT_EQ(edit->Perform(EM_CANPASTE), 0);
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "aXYb");

  // Copying puts RTF beside the text; pasting it back keeps the formats.
  edit->SetSelStart(0);
  edit->SetSelLength(2);
  // Bold goes on the first two characters, "aX", which are then copied and pasted behind the four
  // characters of "aXYb".
  edit->SelAttributes()->SetStyle({fsBold});
  edit->CopyToClipboard();
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
  edit->SetSelStart(4);
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "aXYbaX");
  // Position 5 has a pasted character on either side, so the bold found there came through the
  // clipboard and not from the neighbouring original text.
  edit->SetSelStart(5);
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
}

TEST_F(RichEditTest, CharacterFormatsChangeOnlyWhatTheMaskSays) {
  edit->SetText("mixed text");
  edit->SetSelStart(0);
  edit->SetSelLength(5);
  edit->SelAttributes()->SetColor(clRed);
  // The selection still starts at 0, so it now spans the red "mixed" and the uncoloured rest. The
  // bold set next must reach both parts without levelling their colours.
  edit->SetSelLength(10);
  CHARFORMAT2 bold;
  // Only the bits named in the mask are applied. The colour field of this structure is left out of
  // the mask and so must not reach the text.
  bold.dwMask = CFM_BOLD;
  bold.dwEffects = CFE_BOLD;
  edit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
  edit->SetSelStart(2);
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(edit->SelAttributes()->Color(), clRed);  // the colour stayed
  edit->SetSelStart(8);
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(edit->SelAttributes()->Color(), clWindowText);

  // Highlight set and removed.
  edit->SetSelStart(0);
  edit->SetSelLength(3);
  CHARFORMAT2 back;
  back.dwMask = CFM_BACKCOLOR;
  back.crBackColor = 0x00FFFF;
  edit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&back));
  CHARFORMAT2 got;
  edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.crBackColor, 0x00FFFFu);
  EXPECT_FALSE(got.dwEffects & CFE_AUTOBACKCOLOR);
  // The mask still names the background and the structure still holds the old colour; the
  // automatic bit wins over that colour and takes the highlight off.
  back.dwEffects = CFE_AUTOBACKCOLOR;
  edit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&back));
  edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
  EXPECT_TRUE(got.dwEffects & CFE_AUTOBACKCOLOR);

  edit->SelAttributes()->SetName("DejaVu Serif");
  edit->SelAttributes()->SetSize(14);
  EXPECT_EQ(edit->SelAttributes()->Name(), "DejaVu Serif");
  EXPECT_EQ(edit->SelAttributes()->Size(), 14);
  // Changing the font's name and size leaves the bold set earlier in place.
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
}

TEST_F(RichEditTest, ParagraphFormats) {
  edit->SetText("one\r\ntwo\r\nthree");
  edit->SelectAll();
  // Tab stops are given in points here but read back in twips below, twenty to the point: 72
  // becomes 1440.
  edit->Paragraph()->SetTab(0, 36);
  edit->Paragraph()->SetTab(1, 72);
  PARAFORMAT2 pf;
  pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_SPACEBEFORE | PFM_LINESPACING;
  pf.dxStartIndent = 567;
  pf.dxOffset = 283;
  pf.wAlignment = PFA_CENTER;
  pf.dySpaceBefore = 120;
  // Rule 5 gives the spacing in twentieths of a line, so 30 is 30 / 20 = 1.5 lines. It reads back
  // as rule 1, the named rule for one and a half lines.
  pf.bLineSpacingRule = 5;
  pf.dyLineSpacing = 30;  // one and a half lines, in twentieths
  edit->Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  // Position 6 is the last letter of "two" (0 to 2 for "one", 3 for its end, 4 to 6 for "two"), so
  // the middle paragraph answers for a format set on the whole selection. The selection is gone
  // from here on, and the bullet below goes to this paragraph.
  edit->SetSelStart(6);
  PARAFORMAT2 got;
  edit->Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.dxStartIndent, 567);
  EXPECT_EQ(got.dxOffset, 283);
  EXPECT_EQ(got.wAlignment, PFA_CENTER);
  EXPECT_EQ(got.dySpaceBefore, 120);
  EXPECT_EQ(got.bLineSpacingRule, 1);
  EXPECT_EQ(got.cTabCount, 2);  // the tabs were not in the mask: they stayed
  EXPECT_EQ(got.rgxTabs[1], 1440);
  EXPECT_EQ(got.wNumbering, 0);
  edit->Paragraph()->SetNumbering(nsBullet);
  EXPECT_EQ(edit->Paragraph()->Numbering(), nsBullet);
  EXPECT_EQ(edit->Paragraph()->Alignment(), taCenter);
  // And all of it goes out as RTF and comes back.
  const std::string rtf = StreamOut(edit, SF_RTF);
  // A second control with no state of the first, so what it reports can have come only from the
  // RTF.
  TRichEdit other(form.get());
  StreamIn(&other, rtf, SF_RTF);
  other.SetSelStart(6);
  PARAFORMAT2 again;
  other.Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&again));
  EXPECT_EQ(again.dxStartIndent, 567);
  EXPECT_EQ(again.wNumbering, PFN_BULLET);
  EXPECT_EQ(again.cTabCount, 2);
  // The bullet comes off again, and stays off in the RTF.
  edit->Paragraph()->SetNumbering(nsNone);
  EXPECT_EQ(edit->Paragraph()->Numbering(), nsNone);
  // The search is for the common start of the bullet control words, so leftover bullet text would
  // be caught as well as a leftover numbering group.
  EXPECT_EQ(StreamOut(edit, SF_RTF).find("\\pn"), std::string::npos);
}

TEST_F(RichEditTest, StreamsInAndOut) {
  EXPECT_GT(StreamIn(edit, "{\\rtf1 {\\b bold} plain\\par second\\par}", SF_RTF), 0);
  // The last \par ends "second" and adds no empty line after it.
  EXPECT_EQ(edit->Text(), "bold plain\r\nsecond");
  EXPECT_FALSE(edit->Modified());
  // Not RTF after all: loaded as plain text.
  StreamIn(edit, "just text\r\nline", SF_RTF);
  EXPECT_EQ(edit->Text(), "just text\r\nline");
  // A failing stream loads nothing and says so.
  Cardinal error = 0;
  // The EDITSTREAM is filled by hand because StreamIn builds its own Source, which cannot be told
  // to fail.
  Source failing{"x", 0, true};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&failing);
  es.pfnCallback = ReadFrom;
  edit->Perform(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
  error = es.dwError;
  EXPECT_NE(error, 0u);
  EXPECT_EQ(edit->Text(), "just text\r\nline");
  // The selection in and out.
  edit->SetSelStart(5);
  edit->SetSelLength(4);
  EXPECT_EQ(StreamOut(edit, SF_TEXT | SFF_SELECTION), "text");
  // "text" at 5 to 8 is still selected and gives way to the italic "words"; the lines around it
  // stay.
  StreamIn(edit, "{\\rtf1 {\\i words}}", SF_RTF | SFF_SELECTION);
  EXPECT_EQ(edit->Text(), "just words\r\nline");
  edit->SetSelStart(6);
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsItalic));
  const std::string whole = StreamOut(edit, SF_RTF);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // output begins with the RTF header.
  EXPECT_EQ(whole.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(whole.find("\\i words"), std::string::npos);
  EXPECT_EQ(StreamOut(edit, SF_TEXT), "just words\r\nline");
  // Text set by the program that is RTF is read as RTF.
  edit->SetText("{\\rtf1 {\\b x}y}");
  EXPECT_EQ(edit->Text(), "xy");
}

TEST_F(RichEditTest, ProtectedTextRefusesEditsUnlessAllowedOrUpdating) {
  Show();
  edit->SetText("name: value");
  edit->SetSelStart(0);
  edit->SetSelLength(5);
  // Protects "name:", the first five characters. The selection stays on them, so the replacement
  // below falls wholly on protected text.
  edit->SelAttributes()->SetProtected(true);
  EXPECT_TRUE(edit->SelAttributes()->Protected());
  edit->SetSelText("other");
  EXPECT_EQ(edit->Text(), "name: value");
  // Typing inside it through the widget is refused too.
  edit->SetSelStart(2);
  TestKit::Focus(edit);
  TestKit::TypeText("Z");
  EXPECT_EQ(edit->Text(), "name: value");
  // Outside it editing works.
  edit->SetSelStart(11);
  // Position 11 is the end of "name: value", outside the protected part, so the insertion goes
  // through.
  edit->SetSelText("!");
  EXPECT_EQ(edit->Text(), "name: value!");
  // The control's own updates pass.
  edit->Lines()->SetStrings(0, "new");
  EXPECT_EQ(edit->Text(), "new");
  // A handler may allow the change.
  struct Allow : TObject {
    int asked = 0;
    void Handler(TObject*, Integer, Integer, bool& allow) {
      ++asked;
      allow = true;
    }
  } allow;
  edit->SetText("abc");
  edit->SelectAll();
  edit->SelAttributes()->SetProtected(true);
  edit->OnProtectChange = TRichEditProtectChange(&allow, &Allow::Handler);
  edit->SetSelText("xyz");
  // The handler is asked once for the whole replacement, not separately for the removal and the
  // insertion.
  EXPECT_EQ(allow.asked, 1);
  EXPECT_EQ(edit->Text(), "xyz");
}

TEST_F(RichEditTest, FormatRangeMeasuresAndDraws) {
  std::string rtf = "{\\rtf1 ";
  // Each paragraph is 39 characters and its end, 40 positions, so the document comes to about 80 *
  // 40 = 3200.
  for (int i = 0; i < 80; ++i) rtf += "A line of the notes that fills the page\\par ";
  StreamIn(edit, rtf + "}", SF_RTF);
  FORMATRANGE fr;
  // In twips, 4.5 by 2 inches, too low for 80 paragraphs.
  fr.rc = TRect{0, 0, 6480, 2880};
  fr.rcPage = fr.rc;
  fr.chrg = {0, -1};
  // A wParam of 0 measures without drawing, so no canvas is set. The result is the position where
  // the next page would start; one below the document's length shows that the page really broke.
  const LRESULT next = edit->Perform(EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&fr));
  EXPECT_GT(next, 0);
  EXPECT_LT(next, 80 * 40);
  // The call has replaced the rectangle's bottom with the height it used, which is why the drawing
  // pass below starts from a fresh rectangle.
  EXPECT_LE(fr.rc.Bottom, 2880);
  EXPECT_GT(fr.rc.Bottom, 0);
  TBitmap page(700, 400);
  FORMATRANGE draw;
  draw.hdc = draw.hdcTarget = page.Canvas();
  draw.rc = TRect{0, 0, 6480, 2880};
  draw.chrg = {0, -1};
  // Drawing must stop at the same character as measuring, or a caller that measures first and
  // draws afterwards would lose or repeat text between pages.
  EXPECT_EQ(edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&draw)), next);
  // By the message's convention a null lParam ends a run of formatting and lets go of what was
  // kept for it.
  edit->Perform(EM_FORMATRANGE, 0, 0);
  // An empty document is one empty page: everything fits at once.
  TRichEdit empty(form.get());
  FORMATRANGE none;
  none.rc = TRect{0, 0, 6480, 2880};
  none.chrg = {0, -1};
  EXPECT_EQ(empty.Perform(EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&none)), 0);
}

TEST_F(RichEditTest, UrlsBecomeLinks) {
  // Detection is switched on before the text is set.
  edit->Perform(EM_AUTOURLDETECT, 1);
  edit->SetText("see http://example.com/pay now");
  QTextCursor c(edit->Document());
  // A cursor reports the format of the character before it. The address starts at 4, so position 8
  // looks inside it, while position 2 looks at the plain word in front.
  c.setPosition(8);
  EXPECT_TRUE(c.charFormat().isAnchor());
  EXPECT_EQ(c.charFormat().anchorHref(), "http://example.com/pay");
  c.setPosition(2);
  EXPECT_FALSE(c.charFormat().isAnchor());
}

// Counts the right button's messages and the context-menu requests that reach the control.
class RightClickedRichEdit : public TRichEdit {
  KOVAR_CLASS(RightClickedRichEdit, TRichEdit)
  using TRichEdit::TRichEdit;
  int Downs = 0, Ups = 0, Menus = 0;

 protected:
  // Each message is counted before the base class handles it, and is then passed on, so counting
  // does not alter the path under test.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_RBUTTONDOWN) ++Downs;
    if (Message.Msg == WM_RBUTTONUP) ++Ups;
    if (Message.Msg == WM_CONTEXTMENU) ++Menus;
    TRichEdit::WndProc(Message);
  }
};

// The view under the frame takes the clicks: a right click there reaches the control as its
// messages and asks for the control's menu once, and the editor shows no menu of its own.
TEST_F(RichEditTest, ARightClickReachesTheControlsOwnMenuPath) {
  auto* clicked = new RightClickedRichEdit(form.get());
  clicked->SetParent(form.get());
  // Placed below the fixture's own edit, which ends at 210, so that the two do not overlap.
  clicked->SetBounds(10, 220, 300, 60);
  form->Show();
  clicked->HandleNeeded();
  TestKit::ProcessMessages();
  auto* area = qobject_cast<QAbstractScrollArea*>(clicked->Widget());
  ASSERT_NE(area, nullptr);
  QWidget* view = area->viewport();
  const QPointF at(20, 10);
  // The last button argument but one names the button that changed, the next the buttons held
  // afterwards: the right one for the press, none for the release.
  QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
  // Mouse events sent straight to a widget do not bring a context-menu request with them as the
  // window system's do, so it is sent here. A count of one then shows that the release did not ask
  // for a second menu.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), view->mapToGlobal(at.toPoint()));
  QCoreApplication::sendEvent(view, &menu);
  TestKit::ProcessMessages();
  EXPECT_EQ(clicked->Downs, 1);
  EXPECT_EQ(clicked->Ups, 1);
  EXPECT_EQ(clicked->Menus, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(RichEditTest, PositionsAndScrolling) {
  Show();
  String text;
  for (int i = 0; i < 60; ++i) text += "line\r\n";
  edit->SetText(text);
  const TPoint first = edit->PosFromChar(0);
  // "line" takes 0 to 3 and its end 4, so position 5 is the first character of the second line.
  const TPoint second = edit->PosFromChar(5);
  EXPECT_GT(second.Y, first.Y);
  // A point just inside the character's top left corner must map back to the same position.
  EXPECT_EQ(edit->CharFromPos(TPoint{second.X + 1, second.Y + 2}), 5);
  EXPECT_EQ(edit->FirstVisibleLine(), 0);
  edit->ScrollPage(true);
  TestKit::ProcessMessages();
  EXPECT_GT(edit->FirstVisibleLine(), 0);
}

// Reached as a memo, the control answers from its document: the generic edit callers (data
// controls finding an edit by class, streams, the edit messages) see the rich text's state.
TEST_F(RichEditTest, AnswersForTheMemoItDescendsFrom) {
  // Both pointers lead to the same object. Calls made through the base types must end in the
  // document, not in state that the memo or the plain edit keeps for itself.
  TCustomMemo* memo = edit;
  TCustomEdit* plain = edit;
  edit->SetText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0\\par second}");
  EXPECT_EQ(memo->Lines(), edit->Lines());
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // In "Hello bold" the second word starts at 6 and is four characters long.
  plain->SetSelStart(6);
  plain->SetSelLength(4);
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_EQ(plain->SelText(), "bold");
  plain->SetReadOnly(true);
  EXPECT_TRUE(edit->ReadOnly());
  plain->SetReadOnly(false);
  edit->Perform(EM_LIMITTEXT, 40, 0);
  EXPECT_EQ(edit->MaxLength(), 40);
  EXPECT_EQ(edit->Perform(EM_GETLIMITTEXT, 0, 0), 40);
  memo->SetWordWrap(false);
  EXPECT_FALSE(edit->WordWrap());
  EXPECT_EQ(GetOrdProp(edit, "ScrollBars"), ssBoth) << "the rich edit's own default";

  // The text is streamed once, as the lines' rich text.
  const String text = ComponentToText(edit);
  EXPECT_EQ(text.find("Text ="), String::npos) << text;
  EXPECT_NE(text.find("Lines.Strings"), String::npos) << text;
}

// Keys, focus and the window are the rich edit's: typing keeps the document's formatting,
// entering does not select all as a single-line edit does.
TEST_F(RichEditTest, TypingAndFocusGoToTheDocument) {
  edit->SetText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0}");
  Show();
  TestKit::Focus(edit);
  EXPECT_EQ(edit->SelLength(), 0);
  edit->SetSelStart(0);
  // The caret is in the plain part at the start, so the keys should only push "bold" on, from 6 to
  // 9.
  TestKit::TypeText("Oh ");
  EXPECT_EQ(edit->Text(), "Oh Hello bold");
  EXPECT_TRUE(edit->Modified());
  edit->SetSelStart(9);
  edit->SetSelLength(4);
  // Had the key made the control set its whole text again from plain characters, the bold would be
  // gone here even though the text compares equal.
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold)) << "the typed key reloaded the document";
}
