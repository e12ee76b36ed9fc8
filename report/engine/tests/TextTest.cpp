// Labels: sizing to the caption, the text's last word (OnGetText, script event 53), the draw
// command with wrapped lines, the band's Saves list, break groups, streaming and the script
// description. Texts are measured by the fixed measurer: 1000 wide per character, lines 4000
// high (mm thousandths).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/Text.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptRtti.h"

namespace texttest {

// Appends a mark and keeps the sender, so a test can see that the handler ran and for which text.
// The mark is the same in upper case, so "TOTAL!" shows that handler and script both ran, not
// which came first.
class TTextHandler : public TObject {
  KOVAR_CLASS(TTextHandler, TObject)

  TTextHandler() = default;
  void AddMark(TObject* Sender, String& Text) {
    sender = Sender;
    Text += "!";
  }
  TObject* sender = nullptr;
};

// A script stand-in: upper-cases the text parameter of event 53.
class TScriptUpperCaser : public TppCommunicator {
  KOVAR_CLASS(TScriptUpperCaser, TppCommunicator)
  using OwnerType = TComponent;

  // The event must be in EventNotifies and the object attached with AddEventNotify before a text's
  // event 53 is delivered here.
  TScriptUpperCaser() : TppCommunicator(nullptr) { EventNotifies().Include(ppEvent::ComponentGetText); }
  // Changes the text in place: parameter 0 is read, upper-cased and written back to the same
  // position, which is how the caller gets the result. The event id needs no check because the
  // constructor subscribes to a single event.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aSender;
    ++heard;
    String text;
    aParams->ReadParamValue(0, &text);
    // toupper is undefined for negative values other than EOF, and char may be signed, so the
    // character goes through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    aParams->WriteParamValue(0, &text);
    (void)aEventID;
  }
  // Number of notifications received; an unchanged count proves that a call of GetText left the
  // script out.
  int heard = 0;
};

// Gives each test a form holding a report with one band. The report, the band and the labels are
// created with the form as owner, so tests do not delete them, except where the deletion itself is
// under test.
class TextFixture : public ::testing::Test {
 protected:
  TextFixture() {
    EnsureGuiApplication();
    form.SetName("Form1");
    report = NewSampleReport(&form);
    report->SetName("Report1");
    band = new TSampleBand(&form);
    band->SetName("Band1");
    band->SetReport(report);
  }

  // Adds a self-sizing label to the band. The bounds come last because naming the label and giving
  // it a band also set its caption, and with it its size; after SetBounds the label has exactly
  // the requested rectangle until the next caption change.
  TppLabel* AddLabel(const String& name, Integer left, Integer top, Integer width, Integer height) {
    auto* label = new TppLabel(&form);
    label->SetName(name);
    label->SetBand(band);
    label->SetBounds(left, top, width, height);
    return label;
  }

  // Declared before the form, so it is constructed earlier and destroyed later than the components
  // that are measured with it.
  TppDumpTextMeasurer measurer;
  TSampleForm form{nullptr};
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
};

TEST_F(TextFixture, AutoSizeKeepsTheEdgeOrCentreTheAlignmentAnchors) {
  // Right-aligned texts keep the right edge: 10000 + 20000 - 5000 = 25000. Centred ones move by
  // half the difference: from 20001 to 5000 that is 15001 / 2, cut to 7500, giving 17500; from
  // 2001 to 5000 it is -2999 / 2, cut to -1499, giving 8501. Rounding down instead would give
  // 8500.
  struct Case {
    TAlignment alignment;
    Integer width;
    const char* caption;
    Integer left;  // expected
  };
  // Left 10000; the caption is 1000 per character wide. A centred text moves by half the
  // change, an odd half rounded toward zero whichever way the width changes.
  const Case cases[] = {
      {taLeftJustify, 20000, "ABCDE", 10000},  {taRightJustify, 20000, "ABCDE", 25000},
      {taRightJustify, 2000, "ABCDE", 7000},   {taCenter, 20000, "ABCDE", 17500},
      {taCenter, 20001, "ABCDE", 17500},       {taCenter, 2001, "ABCDE", 8501},
      {taCenter, 2000, "ABCDEFG", 7500},
  };
  for (const Case& c : cases) {
    // The case's index in the array makes the label's name unique within the form.
    TppLabel* label = AddLabel("Label" + std::to_string(&c - cases), 10000, 2000, c.width, 9000);
    // The alignment has to be in place before the caption, because setting the caption sizes the
    // text and picks the anchor at that moment.
    label->SetAlignment(c.alignment);
    label->SetCaption(c.caption);
    SCOPED_TRACE(String(c.caption) + " width " + std::to_string(c.width) + " alignment " +
                 std::to_string(c.alignment));
    EXPECT_EQ(label->mmLeft(), c.left);
    EXPECT_EQ(label->mmWidth(), static_cast<Integer>(std::strlen(c.caption)) * 1000);
    // The starting height of 9000 shrinks to a single line, while the top edge stays where it was.
    EXPECT_EQ(label->mmHeight(), 4000);
    EXPECT_EQ(label->mmTop(), 2000);
  }
}

TEST_F(TextFixture, WithoutAutoSizeOnlyTheHeightFollowsTheCaption) {
  TppLabel* label = AddLabel("Label1", 10000, 2000, 30000, 9000);
  label->SetAutoSize(false);
  label->SetCaption("One\r\nTwo\r\nThree");
  EXPECT_EQ(label->mmLeft(), 10000);
  EXPECT_EQ(label->mmTop(), 2000);
  EXPECT_EQ(label->mmWidth(), 30000);
  // Three lines of 4000 each.
  EXPECT_EQ(label->mmHeight(), 12000);
  label->SetCaption("One line");
  EXPECT_EQ(label->mmHeight(), 4000);

  // A wrapping text without AutoSize keeps its size.
  label->SetWordWrap(true);
  label->SetCaption("A\r\nB\r\nC");
  // The three lines would need 12000; 4000 is what the one-line caption before them left.
  EXPECT_EQ(label->mmHeight(), 4000);
  EXPECT_EQ(label->mmWidth(), 30000);
}

TEST_F(TextFixture, AnUnknownAlignmentIsADesignErrorAndFullJustificationIsIgnored) {
  TppLabel* label = AddLabel("Label1", 10000, 2000, 30000, 4000);
  label->SetTextAlignment(taRightJustified);
  // Ignored without an error, so the right alignment set just before must survive in both
  // TextAlignment and Alignment.
  label->SetTextAlignment(taFullJustified);
  EXPECT_EQ(label->TextAlignment(), taRightJustified);
  EXPECT_EQ(label->Alignment(), taRightJustify);

  // No alignment has this value. The setter takes it without complaint; the error comes when the
  // next caption makes the label size itself and an anchor is needed.
  label->SetAlignment(static_cast<TAlignment>(3));
  try {
    label->SetCaption("Grown");
    FAIL() << "no error";
  } catch (const EDesignError& e) {
    EXPECT_EQ(e.Message(), "TppCustomText.AdjustBounds: Unknown alignment type.");
  }
  // "Grown" would have made the label 5000 wide, so the old bounds show that the error is raised
  // before anything is moved or resized.
  EXPECT_EQ(label->mmLeft(), 10000);
  EXPECT_EQ(label->mmWidth(), 30000);
}

TEST_F(TextFixture, HandlersAndScriptsHaveTheLastWordOutsideTheDesigner) {
  TppLabel* label = AddLabel("Label1", 0, 0, 30000, 4000);
  label->SetCaption("total");
  TTextHandler handler;
  label->OnGetText = TppGetTextEvent(&handler, &TTextHandler::AddMark);
  TScriptUpperCaser script;
  label->AddEventNotify(&script);

  // The caption "total" passes through the script and the handler; GetText returns the result.
  EXPECT_EQ(label->GetText(), "TOTAL!");
  EXPECT_EQ(handler.sender, label);
  EXPECT_EQ(script.heard, 1);

  // The designer shows the caption as it stands.
  label->AddFlags(ppcfInDesigner);
  EXPECT_EQ(label->GetText(), "total");
  EXPECT_EQ(script.heard, 1);
  label->RemoveFlags(ppcfInDesigner);
  // The script is a local and is destroyed before the fixture's form and its label, so it is
  // detached while both still exist.
  label->RemoveEventNotify(&script);
}

TEST_F(TextFixture, TheDrawCommandCarriesTheWrappedLinesAndTheTextFileSettings) {
  TppLabel* label = AddLabel("Label1", 0, 0, 1000, 1000);
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetCaption("alpha beta gamma");
  // The height has room for three lines of 4000 and the text needs two, so it fits in one pass.
  // "alpha beta" takes 10000 of the 12000 width; with " gamma" it would take 16000.
  label->SetBounds(5000, 1000, 12000, 12000);
  label->SetAlignment(taRightJustify);
  label->Font()->SetName("Arial");
  label->Font()->SetSize(12);
  label->Font()->SetStyle({fsBold});
  label->Font()->SetColor(clBlack);
  label->SetColor(clYellow);
  label->SetTransparent(true);
  label->SetSave(true);
  label->SetSaveLength(20);
  band->SetSave(true);

  TppPage page(nullptr);
  // The order matters: generation starts, the label is marked for drawing, Print does the layout,
  // and PrintToPage then adds the command to the page. The check in between stops the test if the
  // text did not finish.
  label->StartGeneration();
  label->SetDrawComponent(true);
  label->Print();
  ASSERT_TRUE(label->GenerationComplete());
  label->PrintToPage(&page);
  ASSERT_EQ(page.DrawCommandCount(), 1);
  // A command of another type gives a null pointer here, and the following assertion ends the test
  // before it is used.
  auto* command = dynamic_cast<TppDrawText*>(page.GetDrawCommand(0));
  ASSERT_NE(command, nullptr);
  // 12 characters fit a line: "alpha beta" and "gamma".
  EXPECT_EQ(ppDumpDrawCommand(command),
            "TppDrawText 5000 1000 12000 12000 lines=[\"alpha beta\",\"gamma\"] font=\"Arial 12 bold $000000\" "
            "align=right color=$00FFFF transparent=1");
  // The command keeps the unbroken text beside the wrapped lines.
  EXPECT_EQ(command->Text(), "alpha beta gamma");
  EXPECT_TRUE(command->WordWrap());
  // The band's Save and the label's Save are separate switches, and the command carries both.
  EXPECT_TRUE(command->BandSave());
  EXPECT_TRUE(command->ComponentSave());
  // The label is the band's sole saved text, so its number is 0.
  EXPECT_EQ(command->ComponentSaveNo(), 0);
  EXPECT_EQ(command->SaveLength(), 20);
  EXPECT_EQ(command->TextComponent, label);
}

TEST_F(TextFixture, ATextInAStaticBandIsNeverRefusedForSpace) {
  // The rest of the test means something only for a static band, so it stops here if the sample
  // band's default differs.
  ASSERT_EQ(band->PrintHeight(), phStatic);
  // Reaching past the band's bottom.
  TppLabel* label = AddLabel("Label1", 0, 0, 1000, 1000);
  label->SetAutoSize(false);
  // The top lies 1000 above the band's bottom and the text is 4000 high, so it reaches 3000 past
  // the band.
  label->SetBounds(0, band->mmHeight() - 1000, 20000, 4000);
  label->StartGeneration();
  label->MarkToDraw();
  label->Print();
  EXPECT_FALSE(label->OutOfSpace());
  EXPECT_TRUE(label->GenerationComplete());
}

TEST_F(TextFixture, SaveOrderMovesTheTextWithinTheBandsSavesList) {
  TppLabel* first = AddLabel("First", 0, 0, 1000, 1000);
  TppLabel* second = AddLabel("Second", 0, 0, 1000, 1000);
  TppLabel* third = AddLabel("Third", 0, 0, 1000, 1000);
  TppLabel* unsaved = AddLabel("Unsaved", 0, 0, 1000, 1000);
  // Saving appends to the band's list, so the three start at places 0, 1 and 2 in this order.
  for (TppLabel* label : {first, second, third}) label->SetSave(true);
  EXPECT_EQ(band->GetSaveCount(), 3);
  // A text that is not in the list reports -1.
  EXPECT_EQ(unsaved->GetSaveOrder(), -1);

  // Too large a place is brought back to the last one, here 2, and the texts behind the old place
  // move up by one.
  first->SetSaveOrder(99);
  EXPECT_EQ(first->GetSaveOrder(), 2);
  EXPECT_EQ(band->GetSave(0), second);
  EXPECT_EQ(band->GetSave(1), third);
  // A negative place is brought back to 0, and the others move down.
  first->SetSaveOrder(-5);
  EXPECT_EQ(first->GetSaveOrder(), 0);
  EXPECT_EQ(band->GetSave(1), second);
  EXPECT_EQ(band->GetSave(2), third);

  // An unsaved text has no place to move to; clearing Save leaves the list.
  unsaved->SetSaveOrder(1);
  EXPECT_EQ(unsaved->GetSaveOrder(), -1);
  second->SetSave(false);
  EXPECT_EQ(band->GetSaveCount(), 2);
  EXPECT_EQ(second->GetSaveOrder(), -1);
}

TEST_F(TextFixture, SavedTextsStreamTheirOrderAndComeBackInIt) {
  TppLabel* first = AddLabel("First", 0, 0, 1000, 1000);
  TppLabel* second = AddLabel("Second", 0, 0, 1000, 1000);
  TppLabel* third = AddLabel("Third", 0, 0, 1000, 1000);
  for (TppLabel* label : {first, second, third}) label->SetSave(true);
  // The order is now Third, First, Second. It differs from the order of creation, so the checks
  // below cannot pass on creation order alone.
  third->SetSaveOrder(0);

  // The reader creates components from the class names in the text, so both sets of classes must
  // be registered before it runs.
  RegisterSampleReportClasses();
  RegisterStandardReportComponents();
  const String text = ComponentToText(&form);
  TSampleForm copy(nullptr);
  ComponentFromText(text, &copy);
  auto* band2 = dynamic_cast<TppBand*>(copy.FindComponent("Band1"));
  ASSERT_NE(band2, nullptr);
  ASSERT_EQ(band2->GetSaveCount(), 3);
  EXPECT_EQ(band2->GetSave(0)->Name(), "Third");
  EXPECT_EQ(band2->GetSave(1)->Name(), "First");
  EXPECT_EQ(band2->GetSave(2)->Name(), "Second");
}

TEST_F(TextFixture, FreshTextsWriteOnlyWhatIsAlwaysWritten) {
  RegisterSampleReportClasses();
  RegisterStandardReportComponents();
  auto* label = new TppLabel(&form);
  label->SetName("Label1");
  label->SetBand(band);
  auto* dbText = new TppDBText(&form);
  dbText->SetName("DBText1");
  dbText->SetBand(band);
  // The two classes have opposite defaults for AutoSize, yet neither value may show up in the text
  // below: each class leaves out its own default.
  EXPECT_TRUE(label->AutoSize());
  EXPECT_FALSE(dbText->AutoSize());
  EXPECT_EQ(label->Color(), clWhite);

  // Each text writes its font, its user name (the band gave it one, and the label's caption
  // followed it), its lengths and its band's kind; no published switch.
  auto body = [](const String& name, const String& type, const TppPrintable* text, const String& caption) {
    return "  object " + name + ": " + type + "\r\n" + caption + "    Font.Color = clWindowText\r\n" +
           "    Font.Name = 'MS Sans Serif'\r\n" + "    Font.Size = 8\r\n" + "    Font.Style = []\r\n" +
           "    UserName = '" + name + "'\r\n" + "    mmHeight = 4000\r\n" + "    mmLeft = 0\r\n" +
           "    mmTop = 0\r\n" + "    mmWidth = " + std::to_string(text->mmWidth()) + "\r\n" +
           "    BandType = 4\r\n" + "  end\r\n";
  };
  // The label sized itself to its caption; the data text kept its default width.
  EXPECT_EQ(label->mmWidth(), 6000);
  // Compared with a fresh text that has no owner, so the default width need not be repeated here.
  EXPECT_EQ(dbText->mmWidth(), TppDBText(nullptr).mmWidth());
  const String text = ComponentToText(band);
  EXPECT_NE(text.find(body("Label1", "TppLabel", label, "    Caption = 'Label1'\r\n")), String::npos) << text;
  EXPECT_NE(text.find(body("DBText1", "TppDBText", dbText, "")), String::npos) << text;
}

TEST_F(TextFixture, SetTextsStreamOutAndBack) {
  RegisterSampleReportClasses();
  RegisterStandardReportComponents();
  // The registry outlives a single test, so the class is registered only if it is not there yet.
  if (!GetClass("TSamplePipeline")) RegisterClass(TSamplePipeline::StaticClass());
  auto* pipeline = new TSamplePipeline(&form);
  pipeline->SetName("plRows");
  TppLabel* label = AddLabel("Label1", 3000, 1000, 40000, 5000);
  label->SetAutoSize(false);
  label->SetCaption("Total:");
  label->SetTextAlignment(taCentered);
  label->SetWordWrap(true);
  label->SetCharWrap(true);
  label->SetTransparent(true);
  label->SetColor(clYellow);
  label->SetSave(true);
  label->SetSaveLength(12);
  // The caption was set while wrapping was still off, which changed the height to one line of
  // 4000. The bounds are therefore set again, and 5000 is the height that must survive streaming.
  label->SetBounds(3000, 1000, 40000, 5000);
  auto* dbText = new TppDBText(&form);
  dbText->SetName("DBText1");
  dbText->SetBand(band);
  dbText->SetDataPipeline(pipeline);
  dbText->SetDataField("AMOUNT");
  dbText->SetDisplayFormat("#####0.00");
  dbText->SetBlankWhenZero(true);
  dbText->SetSuppressRepeatedValues(true);
  dbText->SetReprintOnSubsequent(true);
  // The opposite of this class's default, as False is for the label, so both values get written.
  dbText->SetAutoSize(true);

  const String text = ComponentToText(&form);
  // Each line is searched for anywhere in the form's text, not within a particular object; the
  // checks on the copy show that the values reached the right component.
  for (const char* line : {"Caption = 'Total:'", "TextAlignment = taCentered", "WordWrap = True", "CharWrap = True",
                           "Transparent = True", "Color = clYellow", "Save = True", "SaveOrder = 0",
                           "SaveLength = 12", "AutoSize = False", "DataPipeline = plRows", "DataField = 'AMOUNT'",
                           "DisplayFormat = '#####0.00'", "BlankWhenZero = True", "SuppressRepeatedValues = True",
                           "ReprintOnSubsequent = True", "AutoSize = True"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;

  TSampleForm copy(nullptr);
  ComponentFromText(text, &copy);
  auto* label2 = dynamic_cast<TppLabel*>(copy.FindComponent("Label1"));
  auto* dbText2 = dynamic_cast<TppDBText*>(copy.FindComponent("DBText1"));
  ASSERT_TRUE(label2 && dbText2);
  EXPECT_EQ(label2->Caption(), "Total:");
  EXPECT_EQ(label2->TextAlignment(), taCentered);
  EXPECT_TRUE(label2->WordWrap() && label2->CharWrap() && label2->Transparent() && label2->Save());
  EXPECT_FALSE(label2->AutoSize());
  EXPECT_EQ(label2->Color(), clYellow);
  EXPECT_EQ(label2->SaveLength(), 12);
  EXPECT_EQ(label2->GetSaveOrder(), 0);
  // Reading does not size the text again.
  EXPECT_EQ(label2->mmWidth(), 40000);
  EXPECT_EQ(label2->mmHeight(), 5000);
  // The reference must lead to the pipeline in the copy, not to the one of the same name in the
  // original form.
  EXPECT_EQ(dbText2->DataPipeline(), copy.FindComponent("plRows"));
  EXPECT_EQ(dbText2->DataField(), "AMOUNT");
  EXPECT_EQ(dbText2->GetDisplayFormat(), "#####0.00");
  EXPECT_TRUE(dbText2->BlankWhenZero() && dbText2->SuppressRepeatedValues() && dbText2->ReprintOnSubsequent());
  EXPECT_TRUE(dbText2->AutoSize());
}

TEST_F(TextFixture, WithoutAMeasurerALabelMeasuresOnACanvas) {
  // Takes the fixed measurer away. Real font sizes differ between machines, so from here on the
  // test compares sizes instead of expecting exact numbers.
  ppSetTextMeasurer(nullptr);
  TppLabel* label = AddLabel("Label1", 10000, 0, 1000, 1000);
  label->SetCaption("Wide enough");
  const Integer width = label->mmWidth();
  const Integer height = label->mmHeight();
  EXPECT_GT(width, 1000);
  EXPECT_GT(height, 0);
  label->SetCaption("Wide enough, and wider still");
  EXPECT_GT(label->mmWidth(), width);
  // Both captions are one line in the same font, so the height must not change.
  EXPECT_EQ(label->mmHeight(), height);
}

// Without a printer texts are measured on screen canvases that are kept (the report's, and one
// for texts in no report): each text in its own font, whatever was measured there before.
TEST_F(TextFixture, TextsMeasuredOneAfterAnotherEachTakeTheirOwnFont) {
  ppSetTextMeasurer(nullptr);
  TppLabel* big = AddLabel("Big", 0, 0, 1000, 1000);
  TppLabel* small = AddLabel("Small", 0, 10000, 1000, 1000);
  // Without a band this label belongs to no report and is measured on the other kept canvas.
  auto* loose = new TppLabel(&form);
  for (TppLabel* label : {big, loose}) label->Font()->SetSize(24);
  small->Font()->SetSize(8);
  // The small label is measured right after the big one on the report's canvas; a font left over
  // from the big one would make it too large.
  for (TppLabel* label : {big, small, loose}) label->SetCaption("The same caption");
  EXPECT_LT(small->mmWidth(), big->mmWidth());
  EXPECT_LT(small->mmHeight(), big->mmHeight());
  // The same caption in the same font must come out equal on both canvases.
  EXPECT_EQ(big->mmWidth(), loose->mmWidth());
  EXPECT_EQ(big->mmHeight(), loose->mmHeight());
  const Integer smallWidth = small->mmWidth();
  // Growing and shrinking again must lead back to exactly the same width.
  small->SetCaption("The same caption, longer");
  small->SetCaption("The same caption");
  EXPECT_EQ(small->mmWidth(), smallWidth);
}

TEST_F(TextFixture, TheDesignPictureFillsAndFramesTheText) {
  TppLabel* label = AddLabel("Label1", 0, 0, 1000, 1000);
  label->SetAutoSize(false);
  // A blank caption leaves no glyph on the centre pixel that is checked below.
  label->SetCaption(" ");
  label->SetColor(clYellow);
  label->SetSpBounds(0, 0, 12, 8);
  label->AddFlags(ppcfInDesigner);
  // The size is read back rather than assumed to be 12 by 8, since the label keeps its bounds in
  // other units and converting may round.
  const Integer w = label->spWidth();
  const Integer h = label->spHeight();
  // Above 4, the centre pixel is at least two pixels away from the frame on every side.
  ASSERT_GT(w, 4);
  ASSERT_GT(h, 4);
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "filled");
    label->SetTransparent(transparent);
    TBitmap bitmap(w, h);
    // Red is neither the frame's nor the label's colour, so finding it in the centre means the
    // background was left untouched.
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(ppRect(0, 0, w, h));
    label->PaintDesignControl(bitmap.Canvas());
    bitmap.Canvas()->ReleasePainter();
    EXPECT_EQ(bitmap.Canvas()->Pixel(0, 0), clBlack);
    EXPECT_EQ(bitmap.Canvas()->Pixel(w - 1, h - 1), clBlack);
    EXPECT_EQ(bitmap.Canvas()->Pixel(w / 2, h / 2), transparent ? clRed : clYellow);
  }
  // A white font on no background would not show on the buffer.
  EXPECT_TRUE(label->PaintBuffered());
  label->Font()->SetColor(clWhite);
  EXPECT_FALSE(label->PaintBuffered());
}

TEST_F(TextFixture, BreakGroupsFollowARenameAndForgetTheTextWhenItGoes) {
  auto* label = AddLabel("Label1", 0, 0, 1000, 1000);
  auto* kept = new TppGroup(&form);
  auto* freed = new TppGroup(&form);
  for (TppGroup* group : {kept, freed}) {
    group->SetReport(report);
    group->SetBreakType(btCustomField);
    // Naming the text joins its list of break groups.
    group->SetBreakName("Label1");
  }
  ASSERT_EQ(label->BreakGroups().size(), 2u);
  // The groups refer to the label by name, so a rename has to be passed on to them or they would
  // point to nothing.
  label->SetName("Label2");
  EXPECT_EQ(kept->BreakName(), "Label2");
  // A group freed first leaves the list.
  delete freed;
  ASSERT_EQ(label->BreakGroups().size(), 1u);
  // The opposite order: the text goes while a group still names it, and the group's BreakName
  // becomes empty.
  delete label;
  EXPECT_EQ(kept->BreakName(), "");
}

TEST_F(TextFixture, TheScriptDescriptionNamesTheTextMembers) {
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppLabel::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The description found for TppLabel is the one written for its base class, so the members
  // checked below are shared by other texts derived from it.
  EXPECT_EQ(rtti->RefClass(), TppCustomText::StaticClass());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppLabel::StaticClass(), "OnGetText", rec));
  EXPECT_EQ(rec.EventID, ppEvent::ComponentGetText);
  ASSERT_TRUE(rtti->GetPropRec(TppLabel::StaticClass(), "AutoSize", rec));
  EXPECT_TRUE(rec.ReadOnly);
  // The single parameter "Text" sits at position 0, the position TScriptUpperCaser reads and
  // writes.
  auto params = rtti->GetParams("OnGetText");
  ASSERT_EQ(params->Count(), 1);
  EXPECT_EQ(params->Strings(0), "Text");

  TppLabel* label = AddLabel("Label1", 0, 0, 1000, 1000);
  // Values travel through untyped pointers, so the variable must have the type the property
  // expects: an Integer for a colour, a Byte for a switch.
  const Integer red = clRed;
  EXPECT_TRUE(rtti->SetPropValue(label, "Color", &red));
  EXPECT_EQ(label->Color(), clRed);
  const Byte off = 0;
  EXPECT_TRUE(rtti->SetPropValue(label, "AutoSize", &off));
  EXPECT_FALSE(label->AutoSize());
  String description;
  label->SetCaption("Total");
  EXPECT_TRUE(rtti->GetPropValue(label, "Description", &description));
  // The description is put together from the user name and the current caption.
  EXPECT_EQ(description, label->UserName() + ": Total");

  TraPropList events;
  TraRTTIClassRegistry::GetRTTIClass(TppDBText::StaticClass())->GetEventList(TppDBText::StaticClass(), &events);
  // IndexOf gives a negative number for a missing name: the data text's list has OnGetText but not
  // OnFormat.
  EXPECT_GE(events.IndexOf("OnGetText"), 0);
  EXPECT_LT(events.IndexOf("OnFormat"), 0);
}

}  // namespace texttest
