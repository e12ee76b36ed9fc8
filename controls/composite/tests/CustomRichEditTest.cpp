// The library's rich edit offscreen: lines as paragraphs, measures, the form stream's
// "RichEditVersion" and "Data", window re-creation, paragraph and highlight formats, pasting
// rules, links, and reading bad streams.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractScrollArea>
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/RichEditClasses.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/StringFields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RtfReader.h"

namespace {

// The text, stream and format tests share this fixture, partly through the aliases below. The rich
// edit has the form as owner and parent, and no window is asked for until a test calls Show or
// reads the handle.
class RichEditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    // The old-stream test builds its control from the text "object Old: TwwCustomRichEdit", so the
    // class has to be found by its name.
    RegisterRichEditClasses();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(10, 10, 400, 300);
  }
  // For the tests that need a real window: wrapping, re-creation and clicks. The messages are
  // processed last so that layout is done before a test measures or clicks.
  void Show() {
    form_->Show();
    edit_->HandleNeeded();
    TestKit::ProcessMessages();
  }
  // The selection's RTF as the control streams it out.
  std::string SelectionRtf() {
    TMemoryStream out;
    edit_->StreamOutSelectionRTF(out);
    // The length comes from the stream's size, so a zero byte inside would not cut the result
    // short.
    return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
  }
  // Inside the fixture this name hides the RTF reader's free function, which is why the stream
  // test writes ::LoadRtf for the other one.
  void LoadRtf(const std::string& rtf) {
    TStringStream in(rtf);
    edit_->Lines()->LoadFromStream(in);
  }
  // A left click on the text: the editor's view takes the mouse, at the control's point.
  void ClickText(Integer x, Integer y) {
    auto* area = qobject_cast<QAbstractScrollArea*>(edit_->Widget());
    ASSERT_NE(area, nullptr);
    // A scroll area takes mouse events on its viewport, so the point is converted from the area's
    // coordinates to the viewport's before sending.
    QWidget* view = area->viewport();
    const QPointF local = view->mapFrom(area, QPoint(x, y));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // Qt passes both the button that changed and the buttons still held. On release the left
      // button is no longer held, hence NoButton there.
      QMouseEvent event(type, local, view->mapToGlobal(local), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      // sendEvent delivers at once, so any link handler has run by the time ClickText returns.
      QCoreApplication::sendEvent(view, &event);
    }
  }
  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
};

using RichEditLinesTest = RichEditFixture;

TEST_F(RichEditLinesTest, LinesAreParagraphsWithoutATrailingEmptyOne) {
  const String long5000(5000, 'x');
  struct Case {
    const char* name;
    String content;
    int count;
    std::vector<String> lines;
  };
  // A paragraph mark ends its line and does not start another: "word\r\n" is one line, just like
  // "word", while the empty line between two marks in "a\r\n\r\nb" counts and makes three. Empty
  // text has no line at all.
  const Case cases[] = {
      {"empty", "", 0, {}},
      {"a word and a paragraph mark", "word\r\n", 1, {"word"}},
      {"a word without a mark", "word", 1, {"word"}},
      {"a 5000-character line", long5000, 1, {long5000}},
      {"an empty middle line", "a\r\n\r\nb", 3, {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    edit_->SetText(c.content);
    // Stops the test on a wrong count, because the loop below indexes both the control's lines and
    // the expected ones by it.
    ASSERT_EQ(edit_->Lines()->Count(), c.count) << c.name;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(edit_->Lines()->Strings(i), c.lines[i]) << c.name << " line " << i;
  }
}

TEST_F(RichEditLinesTest, PutAndInsertChangeOnlyLinesThatExist) {
  edit_->SetText("a\r\nb\r\nc");
  edit_->Lines()->SetStrings(7, "seven");
  edit_->Lines()->SetStrings(-1, "minus");
  EXPECT_EQ(edit_->Text(), "a\r\nb\r\nc");
  edit_->Lines()->SetStrings(1, "B");
  EXPECT_EQ(edit_->Text(), "a\r\nB\r\nc");

  edit_->Lines()->Insert(0, "first");
  EXPECT_EQ(edit_->Text(), "first\r\na\r\nB\r\nc");
  // Past the end: after the last line, which is not empty.
  edit_->Lines()->Add("last");
  // With four lines, Add goes to index 4, one past the last. The break has to be written before
  // the new text, or it would join "c".
  EXPECT_EQ(edit_->Text(), "first\r\na\r\nB\r\nc\r\nlast");
  EXPECT_EQ(edit_->Lines()->Count(), 5);
  // Two past the end: the line before does not exist either.
  edit_->Lines()->Insert(7, "far");
  // With five lines, index 5 would still append, but 7 has no line before it and the call is
  // dropped.
  EXPECT_EQ(edit_->Lines()->Count(), 5);

  // In an empty document there is no last line to break after, so Add must give one line and not
  // an empty one followed by "only". Deleting it brings the count back to 0.
  edit_->SetText("");
  edit_->Lines()->Add("only");
  EXPECT_EQ(edit_->Lines()->Count(), 1);
  EXPECT_EQ(edit_->Lines()->Strings(0), "only");
  edit_->Lines()->Delete(0);
  EXPECT_EQ(edit_->Lines()->Count(), 0);
}

// Lines count paragraphs, however the window wraps them.
TEST_F(RichEditLinesTest, ALongParagraphWrappedInANarrowControlIsOneLine) {
  edit_->SetBounds(10, 10, 60, 200);
  edit_->SetWordWrap(true);
  Show();
  String paragraph;
  // Each turn adds six characters, so the loop stops at 834 words and 5004 characters, and the
  // resize cuts the last word. The spaces give the narrow window places to wrap.
  for (int i = 0; paragraph.size() < 5000; ++i) paragraph += "word" + std::to_string(i % 10) + " ";
  paragraph.resize(5000);
  edit_->SetText(paragraph);
  TestKit::ProcessMessages();
  EXPECT_EQ(edit_->Lines()->Count(), 1);
  EXPECT_EQ(edit_->Lines()->Strings(0), paragraph);
}

TEST(RichEditMeasuresTest, TextAndTwipsInInchesAndCentimetres) {
  EnsureQtApplication();
  // The conversions need no form or window, so the control stands alone without owner or parent.
  TwwCustomRichEdit edit(nullptr);
  struct ToTwips {
    TwwMeasurementUnits units;
    const char* text;
    Integer twips;
  };
  // 1.5 cm at 2.54 cm to the inch: Trunc(1.5 × 1440 ÷ 2.54) = Trunc(850.39).
  const ToTwips toTwips[] = {
      {muCentimeters, "1.5 cm", 850}, {muCentimeters, "1.5cm ", 850}, {muCentimeters, "1.5 CM", 850},
      {muCentimeters, "2.54", 1440},  {muInches, "1''", 1440},        {muInches, "0.5''", 720},
      {muInches, "1.25", 1800},
  };
  // The unit set on the control decides the result. The unit text, its case and blanks around it
  // do not: "1.5cm " and "1.5 CM" both give 850, and a bare "1.25" in inches is 1.25 × 1440 =
  // 1800.
  for (const ToTwips& c : toTwips) {
    edit.SetMeasurementUnits(c.units);
    EXPECT_EQ(edit.MeasurementToTwips(c.text), c.twips) << c.text;
  }
  edit.SetMeasurementUnits(muCentimeters);
  // 720 twips are half an inch, and 0.5 × 2.54 = 1.27.
  EXPECT_DOUBLE_EQ(edit.TwipsToMeasurement(720), 1.27);
  EXPECT_EQ(edit.FormatMeasurement(edit.TwipsToMeasurement(720)), "1.27 cm");
  edit.SetMeasurementUnits(muInches);
  EXPECT_DOUBLE_EQ(edit.TwipsToMeasurement(720), 0.5);
  EXPECT_EQ(edit.FormatMeasurement(0.5), "0.5''");

  struct Snapped {
    TwwMeasurementUnits units;
    Integer steps;
    Double value;
    const char* text;
  };
  // With 0 steps, inches snap to the nearest eighth: 0.4 × 8 = 3.2 gives 3/8 = 0.375, and 0.45 × 8
  // = 3.6 gives 4/8 = 0.5. With 100 steps, 0.123 becomes 12/100 = 0.12. Sign and zero are kept.
  const Snapped snapped[] = {
      {muInches, 0, 0.4, "0.375''"},   {muInches, 0, 0.45, "0.5''"}, {muInches, 0, -0.5, "-0.5''"},
      {muCentimeters, 0, 1.27, "1.3 cm"}, {muInches, 100, 0.123, "0.12''"}, {muInches, 0, 0, "0''"},
  };
  for (const Snapped& c : snapped) {
    edit.SetMeasurementUnits(c.units);
    EXPECT_EQ(edit.FormatMeasurementSnapped(c.steps, c.value), c.text) << c.value;
  }
  // Text without a number raises and is not read as zero.
  EXPECT_THROW(edit.MeasurementToTwips("cm"), EConvertError);
}

// --- the form stream -------------------------------------------------------------------------

// The value bytes of a property in a binary form stream: after its name.
std::string ValueAfter(const std::string& stream, const std::string& name) {
  // Names are stored after a length byte. Including it in the key keeps "Data" from matching
  // inside a longer name, since the byte before it must be 4.
  const std::string key = std::string(1, static_cast<char>(name.size())) + name;
  const std::size_t at = stream.find(key);
  // Returns everything up to the end of the stream, not just this value. Empty means the property
  // was not written, which the bound-control test relies on.
  return at == std::string::npos ? std::string() : stream.substr(at + key.size());
}

// Reads a little-endian number; the caller makes sure that four bytes exist from at. Each char
// goes through Byte first, because a signed char such as 0xFF would otherwise extend its sign over
// the higher bytes. The bytes 04 01 00 00 give 260.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<Byte>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<Byte>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<Byte>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<Byte>(bytes[at + 3])) << 24;
}

// Writing is not neutral for an old control: its RichEditVersion is 2 afterwards.
std::string Written(TComponent* component) {
  TMemoryStream stream;
  WriteComponent(stream, component);
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

using RichEditStreamTest = RichEditFixture;

// Whether RTF holds the control word (escaped backslashes and braces are text).
bool HasControlWord(const std::string& rtf, const std::string& word) {
  // Goes from left to right so that each backslash is read together with what follows it. A plain
  // search would find "highlight5" in \\highlight5, where the first backslash escapes the second
  // and the rest is text.
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] != '\\') continue;
    // A backslash before a non-letter is an escape or a control symbol. Both characters are
    // skipped, so an escaped backslash cannot start a word.
    if (i + 1 < rtf.size() && !std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    // The whole run of letters must match. A number after the word is not part of it, so
    // \highlight2 matches "highlight".
    if (rtf.compare(i + 1, end - i - 1, word) == 0 && end - i - 1 == word.size()) return true;
    // The loop's own increment then lands on the first character after the word, which may be the
    // next backslash.
    i = end - 1;
  }
  return false;
}

TEST_F(RichEditStreamTest, AnUnboundControlWritesItsVersionAndItsRtfWithTheClosingZero) {
  TwwCustomRichEdit source(nullptr);
  source.SetName("Notes");
  TStringStream rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain {\\b bold}\\par second}");
  source.Lines()->LoadFromStream(rtf);
  const std::string bytes = Written(&source);

  const std::string version = ValueAfter(bytes, "RichEditVersion");
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(version.substr(0, 2), std::string("\x02\x02", 2));  // a one-byte integer, 2

  const std::string data = ValueAfter(bytes, "Data");
  // One type byte and two four-byte numbers come before the content, so nine bytes must be there
  // before they are read.
  ASSERT_GE(data.size(), 9u);
  ASSERT_EQ(data[0], '\x0A');  // a binary value
  const std::uint32_t blockSize = Le32(data, 1);
  const std::uint32_t count = Le32(data, 5);
  // The block size covers the four bytes of the inner count as well as the content.
  EXPECT_EQ(count + 4, blockSize);
  const std::string content = data.substr(9, count);
  // substr shortens silently when the stream ends early; this check catches that.
  ASSERT_EQ(content.size(), count);
  EXPECT_EQ(content.rfind("{\\rtf1", 0), 0u);
  // The closing brace, CR LF and the zero byte end it.
  EXPECT_EQ(content.substr(content.size() - 4), std::string("}\r\n\0", 4));

  // Our own reader finds the text and the bold run in what was stored.
  QTextDocument document;
  // The closing zero is not RTF and is left out of the view.
  ASSERT_TRUE(::LoadRtf(std::string_view(content.data(), content.size() - 1), document));
  // Qt separates paragraphs with a single LF, while the control's Text uses CR LF, as checked on
  // the copy below.
  EXPECT_EQ(document.toPlainText().toStdString(), "plain bold\nsecond");

  TMemoryStream again;
  again.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  again.SetPosition(0);
  TwwCustomRichEdit copy(nullptr);
  ReadComponent(again, &copy);
  EXPECT_EQ(copy.RichEditVersion(), 2);
  EXPECT_EQ(copy.Text(), "plain bold\r\nsecond");
  // "bold" covers characters 6 to 9, so 7 is inside the run and not at its edge.
  copy.SetSelStart(7);
  EXPECT_TRUE(copy.SelAttributes()->Style().Contains(fsBold));
}

// A control with a field but no dataset: a non-null GetBoundField is what makes it count as bound
// when it is written.
class BoundRichEdit : public TwwCustomRichEdit {
  KOVAR_CLASS(BoundRichEdit, TwwCustomRichEdit)
  using TwwCustomRichEdit::TwwCustomRichEdit;
  TField* GetBoundField() const override { return field_.get(); }

 private:
  std::unique_ptr<TStringField> field_ = std::make_unique<TStringField>(nullptr);
};

TEST_F(RichEditStreamTest, ABoundControlLeavesItsContentToTheField) {
  BoundRichEdit bound(nullptr);
  bound.SetText("from the field");
  const std::string bytes = Written(&bound);
  // The version is still written, which also shows that the stream is not just empty when "Data"
  // is missing.
  EXPECT_FALSE(ValueAfter(bytes, "RichEditVersion").empty());
  EXPECT_TRUE(ValueAfter(bytes, "Data").empty());
}

// An old stream has no version and may hold RTF as plain lines: it reads as version 1 with
// the RTF interpreted, and is written back as version 2.
TEST_F(RichEditStreamTest, AStreamWithoutAVersionReadsAsVersionOneAndIsWrittenAsTwo) {
  const String text =
      "object Old: TwwCustomRichEdit\n"
      "  Lines.Strings = (\n"
      "    '{\\rtf1\\ansi {\\b bold} text}')\n"
      "end\n";
  std::unique_ptr<TComponent> read(ComponentFromText(text));
  auto* old = dynamic_cast<TwwCustomRichEdit*>(read.get());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->RichEditVersion(), 1);
  EXPECT_FALSE(old->PlainText());
  EXPECT_EQ(old->Text(), "bold text");
  // Position 2 is inside "bold", so the style shows that the RTF was interpreted and not merely
  // stripped.
  old->SetSelStart(2);
  EXPECT_TRUE(old->SelAttributes()->Style().Contains(fsBold));

  const std::string bytes = Written(old);
  EXPECT_EQ(ValueAfter(bytes, "RichEditVersion").substr(0, 2), std::string("\x02\x02", 2));
  // The write raises the version on the control itself, not only in the stream.
  EXPECT_EQ(old->RichEditVersion(), 2);
}

TEST_F(RichEditStreamTest, ADataCountPastTheStreamRaisesAndLeavesTheControlEmpty) {
  TwwCustomRichEdit source(nullptr);
  source.SetText("some text");
  std::string bytes = Written(&source);
  // ValueAfter runs to the end of the stream, so the difference in sizes is the offset of the
  // value's type byte. The block size follows at 1 and the count at 5.
  const std::size_t at = bytes.size() - ValueAfter(bytes, "Data").size();
  // The stored count claims more than the block holds.
  bytes[at + 5] = '\xFF';
  // The two low bytes of the count now read 0x7FFF, or 32767, while the block size keeps its true
  // value.
  bytes[at + 6] = '\x7F';
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  stream.SetPosition(0);
  TwwCustomRichEdit target(nullptr);
  // Earlier content shows what a failed read leaves behind: the old text is gone and no partial
  // text replaces it.
  target.SetText("before");
  EXPECT_THROW(ReadComponent(stream, &target), EReadError);
  EXPECT_EQ(target.Text(), "");
}

// A reader whose source fails: the RTF read and the text retry both fail.
class FailingStream : public TStream {
 public:
  // Raises a read error, which the loader must turn into its own EOutOfResources for the test to
  // pass.
  Integer Read(void*, Integer) override { throw EReadError("disk gone"); }
  Integer Write(const void*, Integer) override { return 0; }
  // Seeking succeeds, so going back for the text retry is not what fails.
  Int64 Seek(Int64, TSeekOrigin) override { return 0; }
  // A size above zero, so the stream does not look empty.
  Int64 Size() override { return 100; }
};

TEST_F(RichEditStreamTest, ConvertedReadsFallBackToTextAndReportAStreamThatCannotBeRead) {
  TStringStream notRtf("{\\rtf1 broken {\\b unclosed");
  // A last argument of 0 reads the whole stream; the preview loads below pass a chunk count.
  edit_->LoadFromStreamConverted(notRtf, false, 0);
  EXPECT_NE(edit_->Text().find("unclosed"), String::npos);

  TStringStream rtf("{\\rtf1\\ansi first\\par second\\par}");
  edit_->LoadFromStreamConverted(rtf, false, 0);
  EXPECT_EQ(edit_->Lines()->Count(), 2);
  EXPECT_EQ(edit_->Lines()->Strings(1), "second");

  edit_->SetPlainText(true);
  // In plain text a lone LF and a lone CR each count as a line break and come out as CR LF.
  TStringStream lfText("one\ntwo\rthree");
  edit_->LoadFromStreamConverted(lfText, false, 0);
  EXPECT_EQ(edit_->Text(), "one\r\ntwo\r\nthree");
  edit_->SetPlainText(false);

  // The grid's preview: two chunks counted reads the first only; one chunk ends the text at
  // the first group after the first paragraph's start.
  std::string longRtf = "{\\rtf1\\ansi\\pard first {\\b bold}\\par";
  // Forty paragraphs of 150 letters make over 6000 bytes. The blank before the letters ends the
  // preceding \par, which would otherwise run on into them as one control word.
  for (int i = 0; i < 40; ++i) longRtf += " " + String(150, static_cast<char>('a' + i % 26)) + "\\par";
  longRtf += "}";
  TStringStream preview(longRtf);
  edit_->LoadFromStreamConverted(preview, false, 2);
  EXPECT_GT(edit_->Lines()->Count(), 2);
  // The whole text would be 41 lines, the first one and the forty added, so fewer means that the
  // rest was not read.
  EXPECT_LT(edit_->Lines()->Count(), 41);
  EXPECT_EQ(edit_->Lines()->Strings(0), "first bold");
  TStringStream firstGroup(longRtf);
  edit_->LoadFromStreamConverted(firstGroup, false, 1);
  // The blank before the bold group belongs to the text read, hence the Trim.
  EXPECT_EQ(Trim(edit_->Text()), "first");

  FailingStream failing;
  // Caught by hand because the message is checked too; the stream's own EReadError would not match
  // this type.
  try {
    edit_->LoadFromStreamConverted(failing, false, 0);
    ADD_FAILURE() << "no error";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), "Failed to Load Stream");
  }
}

// --- window, formats ----------------------------------------------------------------------------

TEST_F(RichEditFixture, ANewWindowShowsTheContentTheOldOneHad) {
  Show();
  LoadRtf("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}plain {\\b bold} {\\cf1 red}\\par\\qr right}");
  edit_->SetSelStart(3);
  const std::string before = [&] {
    edit_->SelectAll();
    return SelectionRtf();
  }();
  const String text = edit_->Text();
  const HWND old = edit_->Handle();
  // Changing the OLE options forces a new window. The handle check below proves it, without which
  // the equal text would show nothing.
  edit_->SetOleOptions(edit_->OleOptions() + reoDisableOLE);
  edit_->HandleNeeded();
  EXPECT_NE(edit_->Handle(), old);
  EXPECT_EQ(edit_->Text(), text);
  edit_->SelectAll();
  // The RTF also covers the bold, the colour and the right alignment, which equal text alone would
  // not.
  EXPECT_EQ(SelectionRtf(), before);
}

TEST_F(RichEditFixture, ParagraphRequestsMapLineRulesCapTabsAndReadAlignmentCaptions) {
  const TwwRichEditParagraphDlg* captions = GlobalIntl->RichEdit()->ParagraphDialog();
  // Forty stops, 360 twips apart, are more than the 32 that a paragraph format holds.
  std::vector<Integer> tabs(40);
  for (Integer i = 0; i < 40; ++i) tabs[i] = 360 * (i + 1);
  struct Case {
    const char* name;
    Integer rule, spacing;
    String alignment;
    Integer tabCount;
    Byte expectedRule;
    Integer expectedSpacing;
    Word expectedAlignment;
    Integer expectedTabs;
  };
  // Rules 1 and 2 become rule 5, whose spacing counts twentieths of a line: 30 is one and a half,
  // 40 is double. Rule 4 passes its 300 twips through. A caption that matches none of the three
  // gives centre.
  const Case cases[] = {
      {"one and a half", 1, 0, captions->AlignLeft, 0, 5, 30, PFA_LEFT, 0},
      {"double", 2, 0, captions->AlignRight, 3, 5, 40, PFA_RIGHT, 3},
      {"exactly", 4, 300, captions->AlignCenter, 40, 4, 300, PFA_CENTER, 32},
      {"an unknown caption", 0, 0, "Justified", 32, 0, 0, PFA_CENTER, 32},
  };
  for (const Case& c : cases) {
    // 0x1FF sets bits 0 to 8, one for each of the nine PFM flags expected in dwMask.
    const PARAFORMAT2 pf = edit_->BuildParagraphFormat(0x1FF, c.alignment, c.rule, c.spacing, 0, 0, tabs.data(),
                                                       c.tabCount, 0, 0, 0, false);
    EXPECT_EQ(pf.bLineSpacingRule, c.expectedRule) << c.name;
    EXPECT_EQ(pf.dyLineSpacing, c.expectedSpacing) << c.name;
    EXPECT_EQ(pf.wAlignment, c.expectedAlignment) << c.name;
    EXPECT_EQ(pf.cTabCount, c.expectedTabs) << c.name;
    EXPECT_EQ(pf.dwMask, PFM_ALIGNMENT | PFM_NUMBERING | PFM_OFFSET | PFM_RIGHTINDENT | PFM_STARTINDENT |
                             PFM_TABSTOPS | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING)
        << c.name;
  }
  // Bit 5 alone: tabs and nothing else reach the paragraph.
  edit_->SetText("one\r\ntwo");
  // The mask is 33, bits 5 and 0, so tabs and alignment are applied. Line rule 2 is passed as well
  // but has no bit, and must not arrive.
  edit_->SetParagraphFormat(1 << 5 | 1, captions->AlignRight, 2, 0, 0, 0, tabs.data(), 40, 0, 0, 0, false);
  const PARAFORMAT2 got = edit_->GetParagraphFormat();
  EXPECT_EQ(got.cTabCount, 32);
  // The first 32 stops are kept and the later ones dropped, so the last is 11520.
  EXPECT_EQ(got.rgxTabs[31], 360 * 32);
  EXPECT_EQ(got.wAlignment, PFA_RIGHT);
  EXPECT_EQ(got.bLineSpacingRule, 0) << "line spacing was not in the mask";
}

// The highlight is the background of the text: set on the selection, cleared in the document
// itself, so text that reads like the control word stays.
TEST_F(RichEditFixture, HighlightSetCollapsesAndRemovalLeavesTypedControlWords) {
  edit_->SetText("some words");
  edit_->SetSelStart(0);
  edit_->SetSelLength(4);
  edit_->SetSelectionHighlight(clYellow);
  EXPECT_EQ(edit_->SelLength(), 0);
  // Setting the highlight collapsed the selection, so the word is selected again before its colour
  // is read.
  edit_->SetSelLength(4);
  EXPECT_EQ(edit_->GetSelectionHighlight(), clYellow);
  const std::string set = SelectionRtf();
  // The colour table's entries, counted from 1 after the automatic one.
  const std::size_t table = set.find("{\\colortbl");
  ASSERT_NE(table, std::string::npos);
  const std::string written = set.substr(table, set.find('}', table) - table);
  const std::string yellow = "\\red255\\green255\\blue0;";
  Integer yellowIndex = 0;
  // Each semicolon ends an entry, the first one ending the automatic colour, number 0. An entry's
  // number is therefore the count of semicolons before it: yellow after the second one is 2. It is
  // looked up because the writer chooses the order.
  for (std::size_t at = written.find(';'); at != std::string::npos; at = written.find(';', at + 1)) {
    if (written.compare(at + 1, yellow.size(), yellow) == 0) {
      yellowIndex = static_cast<Integer>(std::count(written.begin(), written.begin() + static_cast<long>(at) + 1, ';'));
      break;
    }
  }
  ASSERT_GT(yellowIndex, 0) << written;
  EXPECT_NE(set.find("\\highlight" + std::to_string(yellowIndex)), std::string::npos) << set;

  // Yellow is entry 2 here, which \highlight2 in the cases refers to. The group stays open, and
  // the second closing brace of each body ends it.
  const std::string colours = "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue0;}";
  struct Case {
    const char* name;
    std::string body;
    String text;
    bool bold;
  };
  // The third body holds an escaped backslash directly followed by a real control word, the fourth
  // an escaped backslash followed by plain letters. Removal must tell them apart, and must keep
  // the \b in the second.
  const Case cases[] = {
      {"a run", "{\\highlight2 abc}}", "abc", false},
      {"before another word", "{\\highlight2\\b abc}}", "abc", true},
      {"after an escaped backslash", "{\\highlight2 end\\\\\\highlight2 x}}", "end\\x", false},
      {"typed as text", "{\\highlight2 \\\\highlight5 x}}", "\\highlight5 x", false},
  };
  for (const Case& c : cases) {
    LoadRtf(colours + c.body);
    edit_->SelectAll();
    // -1 clears the highlight, and unlike setting a colour it leaves the selection in place.
    edit_->SetSelectionHighlight(-1);
    EXPECT_GT(edit_->SelLength(), 0) << c.name << ": the selection stays";
    const std::string after = SelectionRtf();
    EXPECT_FALSE(HasControlWord(after, "highlight")) << c.name << ": " << after;
    EXPECT_EQ(edit_->Text(), c.text) << c.name;
    EXPECT_EQ(edit_->GetSelectionHighlight(), static_cast<TColor>(0xFFFFFF)) << c.name;
    if (c.text.find("\\highlight5") != String::npos) {
      EXPECT_NE(after.find("\\\\highlight5"), std::string::npos) << c.name << ": " << after;
    }
    edit_->SetSelStart(1);
    EXPECT_EQ(edit_->SelAttributes()->Style().Contains(fsBold), c.bold) << c.name;
  }

  // Version 1 has no highlight: nothing changes and white is read.
  LoadRtf(colours + cases[0].body);
  // The highlight is loaded before the version is lowered, so there is something that the ignored
  // clear and set could have changed.
  edit_->SetRichEditVersion(1);
  edit_->SelectAll();
  const std::string v1 = SelectionRtf();
  edit_->SetSelectionHighlight(-1);
  edit_->SetSelectionHighlight(clRed);
  EXPECT_EQ(SelectionRtf(), v1);
  EXPECT_EQ(edit_->GetSelectionHighlight(), static_cast<TColor>(0xFFFFFF));
}

TEST_F(RichEditFixture, PastingIsRefusedForABitmapWithoutAVectorPicture) {
  QImage pixels(4, 4, QImage::Format_RGB32);
  pixels.fill(Qt::red);
  auto* bitmapOnly = new QMimeData;
  bitmapOnly->setImageData(pixels);
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(bitmapOnly);
  EXPECT_FALSE(edit_->CanPasteClipboard());

  auto* both = new QMimeData;
  both->setImageData(pixels);
  both->setData("image/x-wmf", QByteArray("\xD7\xCD\xC6\x9A", 4));
  QGuiApplication::clipboard()->setMimeData(both);
  // The same bitmap is accepted once a metafile is offered beside it, so the bitmap alone is the
  // reason for the refusal.
  EXPECT_TRUE(edit_->CanPasteClipboard());

  QGuiApplication::clipboard()->setText("text");
  edit_->SetReadOnly(true);
  // The check answers for the clipboard's content even while the control is read-only.
  EXPECT_TRUE(edit_->CanPasteClipboard());
  EXPECT_TRUE(edit_->ReadOnly()) << "the read-only flag comes back";
}

struct UrlHandler : TObject {
  bool useDefault = true;
  std::vector<String> seen;
  // Records each address and answers for the control: false keeps the shell opener from being
  // called.
  void Open(TwwCustomRichEdit*, const String& url, bool& UseDefault) {
    seen.push_back(url);
    UseDefault = useDefault;
  }
};

TEST_F(RichEditFixture, AClickedLinkOpensOnceUnlessTheHandlerTakesIt) {
  std::vector<String> opened;
  // Replaces the shell's opener, so no browser starts and the addresses can be compared.
  const TShellOpener previous = SetShellOpener([&](const String& target) {
    opened.push_back(target);
    return true;
  });
  UrlHandler handler;
  edit_->OnURLOpen = TwwURLOpenEvent(&handler, &UrlHandler::Open);
  edit_->SetAutoURLDetect(true);
  Show();
  edit_->SetText("see http://example.org/page now");
  TestKit::ProcessMessages();
  // The link starts at character 4, so 12 is well inside it, in "example".
  const TPoint at = edit_->PosFromChar(12);
  ASSERT_GE(at.X, 0);

  handler.useDefault = false;
  ClickText(at.X + 2, at.Y + 4);
  // Comparing the whole list shows that press and release together report the link once, without
  // the words around it.
  EXPECT_EQ(handler.seen, std::vector<String>{"http://example.org/page"});
  EXPECT_TRUE(opened.empty());

  handler.useDefault = true;
  ClickText(at.X + 2, at.Y + 4);
  EXPECT_EQ(handler.seen.size(), 2u);
  EXPECT_EQ(opened, std::vector<String>{"http://example.org/page"});

  // Plain text is no link.
  const TPoint plain = edit_->PosFromChar(1);
  // Character 1 is in "see", before the link, so the count must stay at 2.
  ClickText(plain.X + 1, plain.Y + 4);
  EXPECT_EQ(handler.seen.size(), 2u);
  // The replacement refers to this test's local list, so the earlier opener is put back before
  // that list goes away.
  SetShellOpener(previous);
}

}  // namespace
