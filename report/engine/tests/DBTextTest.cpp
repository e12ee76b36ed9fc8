// Data texts: the field formatted by type and display format, blank for zero and for empty
// dates, field-read errors, repeated-value suppression record by record and across real
// pages, and the page-state record.
#include <gtest/gtest.h>

#include <map>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Engine.h"
#include "report/engine/Report.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptRtti.h"

namespace dbtexttest {

// Rows whose columns have declared data types; a column can be made to fail on reading.
class TTypedRowsPipeline : public TppRowsPipeline {
  // The data itself still lives in the base class. This class only adds answers about types and a
  // read that can fail, so each test can steer the text's two questions separately.
  KOVAR_CLASS(TTypedRowsPipeline, TppRowsPipeline)

  explicit TTypedRowsPipeline(TComponent* AOwner) : TppRowsPipeline(AOwner) {}

  // The name "Untyped" throws before Types is looked at, even if an entry exists for it. A column
  // that was never given a type counts as a string.
  TppDataType GetFieldDataType(const String& name) override {
    if (name == "Untyped") throw Exception("No such field");
    auto found = Types.find(name);
    return found == Types.end() ? dtString : found->second;
  }
  // The error comes on each read while FailingField equals the column name. Other columns, and
  // their data types, still answer normally.
  Variant GetFieldValue(const String& name) override {
    if (name == FailingField) throw EConvertError("'x' is not a valid floating point value");
    return inherited::GetFieldValue(name);
  }

  // Filled by OneColumn, which overwrites the entry when a name is used again.
  std::map<String, TppDataType> Types;
  String FailingField;
};

// Keeps the format and type it was last called with and puts brackets round the text, so a test
// can see both that the handler ran and which text it was handed.
class TFormatHandler : public TObject {
  KOVAR_CLASS(TFormatHandler, TObject)

  TFormatHandler() = default;
  // Text is both input and output: it arrives already converted to a string, and the changed
  // string is what the data text returns. "1.5" comes back as "<1.5>".
  void Format(TObject* Sender, const String& DisplayFormat, TppDataType DataType, const Variant& Value, String& Text) {
    (void)Sender;
    (void)Value;
    format = DisplayFormat;
    dataType = DataType;
    Text = "<" + Text + ">";
  }
  String format;
  TppDataType dataType = dtNotKnown;
};

// Drives a single data text by hand on a sample report, with no pages made. The report objects are
// created with the form as owner, so tests normally delete nothing themselves.
class DBTextFixture : public ::testing::Test {
 protected:
  DBTextFixture() {
    EnsureGuiApplication();
    report = NewSampleReport(&form);
    band = new TSampleBand(&form);
    band->SetReport(report);
    rows = new TTypedRowsPipeline(&form);
    rows->SetName("plRows");
  }

  // The new text stays on the band until it is deleted or the form goes, so a test that calls this
  // in a loop deletes the text each round.
  TppDBText* AddText(const String& field) {
    auto* text = new TppDBText(&form);
    text->SetBand(band);
    text->SetDataPipeline(rows);
    text->SetDataField(field);
    return text;
  }

  // One column of values, the pipeline opened on its first record.
  void OneColumn(const String& name, TppDataType type, std::vector<Variant> values) {
    // An open pipeline has to be closed by the caller before its data is replaced here. The values
    // become the rows of one column, in the order given.
    rows->SetData({name}, ppKeyRows(values));
    rows->Types[name] = type;
    rows->Open();
    rows->First();
  }

  // What a band does with the text for one record: the record notice, then one step.
  bool PrintRecord(TppDBText* text) {
    // The pipeline does not move here. The caller calls Next between records, and calling this
    // twice without it prints the same record twice.
    report->SendEventNotify(report->Engine(), ppEvent::EngineTraversal, nullptr);
    text->StartGeneration();
    text->MarkToDraw();
    text->Print();
    // This must be read before EndGeneration and before the draw flag is cleared. Both conditions
    // count: a text that is marked to draw but takes no space is not reported as printed.
    const bool drawn = text->DrawComponent() && text->SpaceUsed() > 0;
    text->EndGeneration();
    // Clears the flag so that a true left from this record cannot pass for the result of the next
    // one.
    text->SetDrawComponent(false);
    return drawn;
  }

  // Declared before the form, so it is destroyed after it and is still there while the form's
  // components are torn down.
  TppDumpTextMeasurer measurer;
  TSampleForm form{nullptr};
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
  TTypedRowsPipeline* rows = nullptr;
};

TEST_F(DBTextFixture, ValuesAreFormattedByTypeAndBlankWhereTheyShouldBe) {
  // Each row is one pipeline value with the text's settings and the exact string expected. The
  // name only labels a failure.
  struct Case {
    const char* name;
    TppDataType type;
    Variant value;
    bool blankWhenZero;
    const char* format;
    const char* expected;
  };
  // Currency units are ten-thousandths: 26750 units are 2.675, which two decimals round to "2.68",
  // and -1234500 units are -123.45. Blank-when-zero looks at the type, so the string "0" still
  // prints while a zero integer, float or currency does not. Nulls are blank even with the option
  // off.
  const Case cases[] = {
      {"zero integer, blank when zero", dtInteger, Variant(0), true, "", ""},
      {"zero float, blank when zero", dtDouble, Variant(0.0), true, "", ""},
      {"zero currency, blank when zero", dtCurrency, Variant(Currency(0)), true, "", ""},
      {"the digit 0 in a string", dtString, Variant("0"), true, "", "0"},
      {"zero integer printed", dtInteger, Variant(0), false, "", "0"},
      {"null date", dtDate, Variant::NullValue(), false, "", ""},
      {"null date-time", dtDateTime, Variant::NullValue(), false, "", ""},
      {"null integer", dtInteger, Variant::NullValue(), false, "", ""},
      {"empty string", dtString, Variant(""), false, "", ""},
      {"money", dtCurrency, Variant(Currency::FromUnits(26750)), false, "#####0.00", "2.68"},
      {"negative money", dtCurrency, Variant(Currency::FromUnits(-1234500)), false, "#####0.00", "-123.45"},
      {"boolean with a format", dtBoolean, Variant(true), false, "Yes;No", "Yes"},
      {"integer without a format", dtInteger, Variant(1234), true, "", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left the pipeline open on its own data, so it is closed before OneColumn
    // loads the next value.
    rows->Close();
    OneColumn("F", c.type, {c.value});
    TppDBText* text = AddText("F");
    text->SetBlankWhenZero(c.blankWhenZero);
    text->SetDisplayFormat(c.format);
    EXPECT_EQ(text->GetText(), c.expected);
    // Takes the text off the band, so each case starts with a new text and no settings carried
    // over.
    delete text;
  }
}

// Uses a display format that would show if it were applied: 1.5 through "0.000" would read
// "1.500", so the plain "<1.5>" proves that the format was handed on and not used.
TEST_F(DBTextFixture, AnOnFormatHandlerFormatsInsteadOfTheDisplayFormat) {
  OneColumn("AMOUNT", dtDouble, {Variant(1.5)});
  TppDBText* text = AddText("AMOUNT");
  text->SetDisplayFormat("0.000");
  TFormatHandler handler;
  text->OnFormat = TppFormatEvent(&handler, &TFormatHandler::Format);
  // The value is formatted without the format, which the handler receives.
  EXPECT_EQ(text->GetText(), "<1.5>");
  EXPECT_EQ(handler.format, "0.000");
  EXPECT_EQ(handler.dataType, dtDouble);

  // A type that cannot be asked for counts as a string.
  rows->Close();
  // The dtString entry made here is never reached, because asking for the type of "Untyped" throws
  // first. The handler still holds dtDouble from the first text, so dtString below must come from
  // the second call.
  OneColumn("Untyped", dtString, {Variant("abc")});
  TppDBText* untyped = AddText("Untyped");
  untyped->OnFormat = TppFormatEvent(&handler, &TFormatHandler::Format);
  EXPECT_EQ(untyped->GetText(), "<abc>");
  EXPECT_EQ(handler.dataType, dtString);
}

// The same read error has two outcomes, chosen by whether the engine is generating. Outside a run
// it is swallowed and the text is blank. During a run it cancels the engine and reaches the caller
// as EPrintError, with the original message after a fixed heading.
TEST_F(DBTextFixture, AFailingFieldReadPrintsNothingAndStopsAGeneratingReport) {
  OneColumn("AMOUNT", dtDouble, {Variant(1.5)});
  rows->FailingField = "AMOUNT";
  TppDBText* text = AddText("AMOUNT");
  // Not a made-up 0.
  EXPECT_EQ(text->GetText(), "");
  // The value itself reads as 0 when converted to an integer, although GetText above gave a blank
  // and not that zero.
  EXPECT_EQ(text->GetFieldValue().AsInteger(), 0);

  // Generation is only switched on by flag here, with no real run behind it, so the two calls
  // below take the path of a printing report.
  report->Engine()->SetGenerating(true);
  try {
    text->GetText();
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\n'x' is not a valid floating point value");
  }
  // The cancel has to be visible on the engine as well, not only through the exception.
  EXPECT_TRUE(report->Engine()->Cancelled());
  EXPECT_THROW(text->GetFieldValue(), EPrintError);
  // Puts the flag back so that the report is not torn down as if it were still generating.
  report->Engine()->SetGenerating(false);
}

// For A, A, B, B the first A prints, the second equals the prior value and is held back, B differs
// and prints, and the last B is held back again.
TEST_F(DBTextFixture, RepeatedValuesPrintOnceUntilTheValueChanges) {
  OneColumn("CODE", dtString, {Variant("A"), Variant("A"), Variant("B"), Variant("B")});
  TppDBText* text = AddText("CODE");
  text->SetSuppressRepeatedValues(true);
  text->Init();
  std::vector<bool> printed;
  for (int i = 0; i < 4; ++i) {
    printed.push_back(PrintRecord(text));
    rows->Next();
  }
  EXPECT_EQ(printed, (std::vector<bool>{true, false, true, false}));

  // Without suppression every record prints.
  text->SetSuppressRepeatedValues(false);
  // Init drops what the first pass remembered. First is needed too, since four calls of Next have
  // run through all four rows.
  text->Init();
  rows->First();
  printed.clear();
  for (int i = 0; i < 4; ++i) {
    printed.push_back(PrintRecord(text));
    rows->Next();
  }
  EXPECT_EQ(printed, (std::vector<bool>{true, true, true, true}));
}

// After the page start the value is A and the prior value is also A, so a plain comparison would
// suppress it. It prints because the pipeline is on its first record. The third call is on that
// same record, but without a new page start the value has already been printed and is held back.
TEST_F(DBTextFixture, TheFirstRecordPrintsEvenWhenItEqualsThePriorValue) {
  OneColumn("CODE", dtString, {Variant("A"), Variant("B")});
  TppDBText* text = AddText("CODE");
  text->SetSuppressRepeatedValues(true);
  text->SetReprintOnSubsequent(true);
  text->Init();
  EXPECT_TRUE(PrintRecord(text));
  EXPECT_EQ(text->PriorValue(), "A");
  // A new page lets the value print again; the page number has not moved, so only the
  // first-record rule can print it.
  text->PageStarted();
  rows->First();
  EXPECT_TRUE(PrintRecord(text));
  // Printing did not depend on a changed value: the comparison still found the two equal.
  EXPECT_TRUE(text->PriorValueSame());
  EXPECT_FALSE(PrintRecord(text));
}

TEST_F(DBTextFixture, TheResetGroupsBreakPrintsTheNextValueAfresh) {
  // Both rows hold A, so without the break notice the second one would be suppressed. That makes
  // the second print the effect of the event alone.
  OneColumn("CODE", dtString, {Variant("A"), Variant("A")});
  TppDBText* text = AddText("CODE");
  text->SetSuppressRepeatedValues(true);
  auto* group = new TSamplePipeline(&form);  // any sender of event 27
  text->SetResetGroup(group);
  text->Init();
  EXPECT_TRUE(PrintRecord(text));
  rows->Next();
  // The notice is sent by the very object set as the reset group, which is how the text knows the
  // break concerns it.
  group->SendEventNotify(group, ppEvent::GroupAfterBreak, nullptr);
  EXPECT_TRUE(PrintRecord(text));
  // The group's removal clears the link.
  delete group;
  EXPECT_EQ(text->ResetGroup(), nullptr);
}

// Saves the state, changes it, restores it and compares, so that matching values can only have
// come from the stream. The saved record and both restores use page number 1.
TEST_F(DBTextFixture, ThePageStateRecordComesBack) {
  OneColumn("CODE", dtString, {Variant("A"), Variant("A")});
  TppDBText* text = AddText("CODE");
  text->SetSuppressRepeatedValues(true);
  EXPECT_EQ(text->CacheRecordSize(), 12);
  text->Init();
  PrintRecord(text);
  TMemoryStream stream;
  text->SetCacheStream(&stream);
  text->SetCacheCount(1);
  // PrintRecord leaves the draw flag off. It is set to true here so that the saved value differs
  // from the false set just before the restore.
  text->SetDrawComponent(true);
  text->SaveStateToCache(1);
  // These are copied before Reset, which is there to wipe the state they are later compared with.
  const bool alreadyPrinted = text->AlreadyPrinted();
  const Integer firstPage = text->FirstPage();
  const bool same = text->PriorValueSame();
  text->Reset();
  text->SetDrawComponent(false);
  text->RestoreStateFromCache(1);
  EXPECT_TRUE(text->DrawComponent());
  EXPECT_EQ(text->AlreadyPrinted(), alreadyPrinted);
  EXPECT_EQ(text->FirstPage(), firstPage);
  EXPECT_EQ(text->PriorValueSame(), same);
  EXPECT_FALSE(text->ResetOnCompute());
  // The prior value is no part of the record; with a reset group it marks the value to ignore.
  EXPECT_EQ(text->PriorValue(), "");
  // The record in the stream is unchanged and is read a second time. Only the reset group is new,
  // and it turns the restored prior value from blank into "Ignore".
  auto* group = new TSamplePipeline(&form);
  text->SetResetGroup(group);
  text->RestoreStateFromCache(1);
  EXPECT_EQ(text->PriorValue(), "Ignore");
  // The stream is a local of this test while the text lives on with the form, so the link is cut
  // before the stream goes.
  text->SetCacheStream(nullptr);
}

// The pipeline is never filled or opened here, so the answers come from the names alone: the user
// name while no field is set, then the field name. The description joins both as "CodeText: CODE".
TEST_F(DBTextFixture, TheDesignerShowsTheFieldWithoutData) {
  TppDBText* text = AddText("");
  text->SetUserName("CodeText");
  text->AddFlags(ppcfInDesigner);
  EXPECT_EQ(text->GetText(), "CodeText");
  EXPECT_EQ(text->GetDescription(), "CodeText");
  text->SetDataField("CODE");
  EXPECT_EQ(text->GetText(), "CODE");
  EXPECT_EQ(text->GetDescription(), "CodeText: CODE");
}

// Goes through the registered description by member name, as a script would. Values pass as
// untyped addresses, so the variable behind each one must have the member's type: Variant for
// FieldValue, Byte for a boolean, Integer for FirstPage.
TEST_F(DBTextFixture, TheScriptDescriptionShowsTheRunState) {
  OneColumn("CODE", dtString, {Variant("A")});
  TppDBText* text = AddText("CODE");
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppDBText::StaticClass());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->RefClass(), TppDBText::StaticClass());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppDBText::StaticClass(), "FieldValue", rec));
  EXPECT_TRUE(rec.ReadOnly);
  Variant value;
  EXPECT_TRUE(rtti->GetPropValue(text, "FieldValue", &value));
  EXPECT_EQ(value.AsString(), "A");
  const Byte on = 1;
  EXPECT_TRUE(rtti->SetPropValue(text, "SuppressRepeatedValues", &on));
  EXPECT_TRUE(text->SuppressRepeatedValues());
  // A refused write is reported by the return value and not by an exception.
  EXPECT_FALSE(rtti->SetPropValue(text, "PriorValue", &on));
  Integer firstPage = 0;
  EXPECT_TRUE(rtti->GetPropValue(text, "FirstPage", &firstPage));
  // The text has not been printed yet, and -1 is the first page it reports in that state.
  EXPECT_EQ(firstPage, -1);
}

// ---- across real pages ---------------------------------------------------------------

// A detail band of the tests' own: one record per generation, its components printed at their
// own place below the print position; out of space when the band would pass the page bottom.
// Only final pages that are no calculation pages are compared.
class TTextDetailBand : public TppDetailBand {
 public:
  explicit TTextDetailBand(TComponent* owner) : TppDetailBand(owner) {}
  // Prints one record and advances the engine, or sets outOfSpace_ and leaves the record where it
  // is. As NextRecord is not called in that case, the same record is the first one on the next
  // page.
  void Generate() override {
    // Cleared on each call, so a refusal at the bottom of one page does not carry over to the
    // next.
    outOfSpace_ = false;
    TppEngine* engine = Report()->Engine();
    if (!engine->BandKindActive(ppBandKind::Detail)) return;
    // The record notices of the last advance go out before the band prints.
    engine->TraversalDone();
    if (!engine->HasData()) {
      engine->NextRecord();
      return;
    }
    const Integer top = engine->PrintPosition();
    // A band that ends exactly on the page bottom still fits. With 20000 high bands and a bottom
    // at 90000, the fourth record at 70000 ends at 90000 and prints, while the fifth would end at
    // 110000 and is refused.
    if (top + mmHeight() > engine->GetPageBottom()) {
      outOfSpace_ = true;
      return;
    }
    TppPage* page = engine->Page();
    for (int i = 0; i < GetObjectCount(); ++i) {
      TppComponent* component = GetObject(i);
      component->StartGeneration();
      component->MarkToDraw();
      component->Print();
      // Remembers how many commands the page had, so the loop below shifts only those this
      // component adds and not those of earlier records.
      const int before = page->DrawCommandCount();
      component->PrintToPage(page);
      for (int c = before; c < page->DrawCommandCount(); ++c) {
        TppDrawCommand* command = page->GetDrawCommand(c);
        // Commands arrive placed relative to the band and are moved to page positions. A text at
        // 2000, 1000 in a band at 30000, with the print area starting at 10000, ends at 12000,
        // 31000.
        command->SetLeft(engine->PrintLeft() + command->Left());
        command->SetTop(top + command->Top());
      }
      component->EndGeneration();
    }
    // The full band height is used up even if a text was suppressed, so a held-back value leaves a
    // gap and later records keep their places.
    engine->SetPrintPosition(top + mmHeight());
    engine->NextRecord();
  }
  bool OutOfSpace() override { return outOfSpace_; }
  // A refused band reports no space, in step with OutOfSpace.
  Integer SpaceUsed() override { return outOfSpace_ ? 0 : mmHeight(); }

 private:
  bool outOfSpace_ = false;
};

// Page 100 mm high with 10 mm margins: the body runs from 10000 to 90000, four 20 mm records
// a page. Values A A A A A B: page 1 holds records 1-4, page 2 records 5 and 6.
class DBTextPages : public ::testing::Test {
 protected:
  // Sizes are in thousandths of a millimetre, so 100000 is 100 mm. The dump device is attached
  // through the report's publisher and collects the pages of later runs.
  DBTextPages() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    rows = new TTypedRowsPipeline(&form);
    rows->SetData({"CODE"}, ppKeyRows({Variant("A"), Variant("A"), Variant("A"), Variant("A"), Variant("A"),
                                       Variant("B")}));
    report->SetDataPipeline(rows);
    detail = new TTextDetailBand(&form);
    detail->SetmmHeight(20000);
    detail->SetReport(report);
    text = new TppDBText(&form);
    text->SetBand(detail);
    text->SetDataPipeline(rows);
    text->SetDataField("CODE");
    text->SetBounds(2000, 1000, 30000, 4000);
    device = ppNewPageDumpDevice(&form, report->Publisher());
    device->Clear();
  }

  // The text's line for the record at the band top.
  static std::string Line(Integer bandTop, const char* value) {
    // The left edge is the 10000 margin plus the text's own 2000, and the top is the band top plus
    // 1000, matching the bounds set in the constructor.
    return "TppDrawText 12000 " + std::to_string(bandTop + 1000) + " 30000 4000 text=\"" + value + "\"\n";
  }
  static std::string CommandLines(const std::string& page) {
    std::string lines;
    // Header lines are dropped because they hold page data that may differ between runs. Only the
    // drawing commands are compared.
    for (const std::string& line : ppSplitDumpLines(page))
      if (line.rfind("page ", 0) != 0) lines += line + "\n";
    return lines;
  }
  // Appends to finalPages and reads all pages the device has kept, so both must be cleared before
  // a second run in one test. Calculation passes and pages not yet final are skipped.
  void Run() {
    report->Print();
    for (const std::string& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) finalPages.push_back(page);
    ASSERT_EQ(finalPages.size(), 2u) << device->Dump();
  }

  TppDumpTextMeasurer measurer;
  TSampleForm form{nullptr};
  TppReport* report = nullptr;
  TTypedRowsPipeline* rows = nullptr;
  TTextDetailBand* detail = nullptr;
  TppDBText* text = nullptr;
  TppPageDumpDevice* device = nullptr;
  std::vector<std::string> finalPages;
};

TEST_F(DBTextPages, EveryRecordPrintsWithoutSuppression) {
  Run();
  EXPECT_PAGE_DUMP(Line(10000, "A") + Line(30000, "A") + Line(50000, "A") + Line(70000, "A"),
                   CommandLines(finalPages[0]));
  EXPECT_PAGE_DUMP(Line(10000, "A") + Line(30000, "B"), CommandLines(finalPages[1]));
}

// Record 5 is the first on page 2 and still equals the A before it. Nothing is drawn at 10000, but
// the band keeps its height and B stays at 30000.
TEST_F(DBTextPages, ASuppressedValueStaysSuppressedOnTheNextPage) {
  text->SetSuppressRepeatedValues(true);
  Run();
  EXPECT_PAGE_DUMP(Line(10000, "A"), CommandLines(finalPages[0]));
  EXPECT_PAGE_DUMP(Line(30000, "B"), CommandLines(finalPages[1]));
}

// The value is drawn again only for record 5, the first on the new page. Page 1 is the same as
// without the option.
TEST_F(DBTextPages, ReprintOnSubsequentPrintsTheValueOnceMoreAtTheTopOfTheNextPage) {
  text->SetSuppressRepeatedValues(true);
  text->SetReprintOnSubsequent(true);
  Run();
  EXPECT_PAGE_DUMP(Line(10000, "A"), CommandLines(finalPages[0]));
  EXPECT_PAGE_DUMP(Line(10000, "A") + Line(30000, "B"), CommandLines(finalPages[1]));
}

// The exception leaves Print and reaches the caller, and the engine must no longer count as
// generating afterwards.
TEST_F(DBTextPages, AFieldThatCannotBeReadStopsTheRun) {
  rows->FailingField = "CODE";
  try {
    report->Print();
    ADD_FAILURE() << "the run went on";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\n'x' is not a valid floating point value");
  }
  EXPECT_FALSE(report->Engine()->Generating());
}

// Any page asked for alone, from the saved page states, equals the same page of the whole run.
TEST_F(DBTextPages, PagesAskedForAloneEqualTheSequentialRun) {
  struct Setting {
    bool suppress, reprint;
  };
  // Reprinting without suppression is left out; the list covers plain, suppressed, and suppressed
  // with reprint.
  for (const Setting setting : {Setting{false, false}, Setting{true, false}, Setting{true, true}}) {
    SCOPED_TRACE(std::string(setting.suppress ? "suppressed" : "plain") + (setting.reprint ? ", reprinted" : ""));
    text->SetSuppressRepeatedValues(setting.suppress);
    text->SetReprintOnSubsequent(setting.reprint);
    // Both hold the pages of the previous setting, and Run would otherwise count them along with
    // its own two.
    device->Clear();
    finalPages.clear();
    Run();
    const std::vector<std::string> sequential = finalPages;
    // The order goes back as well as forward, so page 1 has to come out right after page 2 was
    // made, and each page is asked for twice.
    for (Integer page : {2, 1, 2, 1}) {
      // Emptied per request, so that FinalDump holds only what this request produced.
      device->Clear();
      TppPageRequest request;
      request.SetPageSetting(psSinglePage);
      request.SetPageRequested(page);
      report->PageRequested(nullptr, &request);
      // The headers differ: the count is known by now.
      EXPECT_PAGE_DUMP(CommandLines(sequential[static_cast<std::size_t>(page - 1)]), CommandLines(device->FinalDump()))
          << "page " << page;
    }
  }
}

}  // namespace dbtexttest
