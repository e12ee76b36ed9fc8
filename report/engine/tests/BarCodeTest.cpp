// Barcode components: the settings' rules and messages, the sample data per symbology,
// auto-size, the stored forms of the bar width and ratio, and a data-aware barcode over a
// real table, its Null field included.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BarCode.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/ScriptRtti.h"

namespace barcodecomponenttest {

// Message boxes answered with OK and remembered.
struct ShownMessages {
  // Declared before the scope, whose lambda appends here through this: the vector is built first
  // and destroyed last, so it is there for as long as boxes can be answered.
  std::vector<String> texts;
  // The lambda holds the address of this struct, so an instance must stay where it was built; the
  // tests keep it as a local variable.
  TModalResponderScope scope{[this](TModalRequest& r) {
    // Only message boxes are recorded. Another kind of modal request is also answered with mrOk
    // but leaves no entry in texts.
    if (r.Kind == mkMessage) texts.push_back(r.Text);
    r.Result = mrOk;
  }};
};

class BarCodeComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    // Reading a bar code back finds its class by name, whichever test ran before.
    RegisterStandardReportComponents();
    // The fixture deletes none of these objects itself. The form is passed as their owner and the
    // members are plain pointers for the tests.
    report = NewSampleReport(&form);
    band = new TSampleBand(&form);
    // The links run from barcode to band to report. Tests set printing on the report and expect
    // the barcode to follow it, so both links are needed.
    band->SetReport(report);
    barCode = new TppBarCode(&form);
    barCode->SetBand(band);
  }

  TComponent form{nullptr};
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
  TppBarCode* barCode = nullptr;
};

// Bar width and ratio are stored as integers scaled by 25400: 254 is 0.01 inch, and 76200 is a
// ratio of 3.0.
TEST_F(BarCodeComponent, ANewBarcodeIsCode39OfItsSampleSizedToTheSymbol) {
  EXPECT_EQ(barCode->BarCodeType(), bcCode39);
  EXPECT_EQ(barCode->Data(), "BarCode");
  EXPECT_EQ(barCode->mmBarWidth(), 254);
  EXPECT_EQ(barCode->mmWideBarRatio(), 76200);
  EXPECT_EQ(barCode->Color(), clWhite);
  EXPECT_EQ(barCode->Font()->Name(), "Courier New");
  EXPECT_TRUE(barCode->AutoSize());
  // Built without owner, band or pipeline, so the text can only be the class's own sample.
  TppDBBarCode dbBarCode(nullptr);
  EXPECT_EQ(dbBarCode.SampleData(), "DBBarCode");
}

TEST_F(BarCodeComponent, SwitchingToPostnetTurnsAutoSizeOnTextOffAndTakesItsSample) {
  ShownMessages shown;
  // Turned on first, so that the later false shows the type switch turned it off and not merely
  // that it started off.
  barCode->SetPrintHumanReadable(true);
  barCode->SetBarCodeType(bcPostnet);
  EXPECT_TRUE(barCode->AutoSize());
  EXPECT_FALSE(barCode->PrintHumanReadable());
  EXPECT_EQ(barCode->Data(), "012345678");
  EXPECT_EQ(barCode->mmBarWidth(), 508);
  // The refusal is checked twice: the property stays true and exactly one message appears.
  barCode->SetAutoSize(false);
  EXPECT_TRUE(barCode->AutoSize());
  EXPECT_EQ(shown.texts, std::vector<String>{"PostNet barcodes must have AutoSize = True"});

  // The sample of every symbology passes its own check.
  for (TppBarCodeType type : {bcUPC_A, bcUPC_E, bcEAN_13, bcEAN_8, bcInt2of5, bcCode128, bcCode39, bcPostnet, bcFIM,
                              bcCodabar, bcMSI}) {
    // Each switch replaces the data with the new symbology's sample, so CheckData judges that
    // sample and not the previous type's.
    barCode->SetBarCodeType(type);
    EXPECT_TRUE(barCode->CheckData(barCode->Data())) << static_cast<int>(type);
  }
  // The list is not cleared after the AutoSize refusal. Still holding one entry means none of the
  // eleven switches and checks raised a message.
  EXPECT_EQ(shown.texts.size(), 1u);
}

// A refused setter leaves the stored value alone and shows one message. The messages pile up
// through the whole test and are compared once at the end, in call order.
TEST_F(BarCodeComponent, RefusedSettingsShowTheirMessageAndKeepTheOldValue) {
  ShownMessages shown;
  report->SetUnits(utInches);
  // Widths are given and limits are worded in the barcode's current units, so inches are set
  // before the first width.
  barCode->SetUnits(utInches);
  barCode->SetBarWidth(0.003f);
  EXPECT_EQ(barCode->mmBarWidth(), 254);
  barCode->SetBarWidth(0.2f);
  EXPECT_EQ(barCode->mmBarWidth(), 254);
  // The lower limit itself is accepted. 0.004 inch times 25400 is 101.6, which is stored rounded
  // as 102.
  barCode->SetBarWidth(0.004f);
  EXPECT_EQ(barCode->mmBarWidth(), 102);
  // The same limit is now stated in millimeters: 0.004 times 25.4 gives the 0.1016 of the third
  // message, and 0.05 falls below it.
  barCode->SetUnits(utMillimeters);
  barCode->SetBarWidth(0.05f);

  barCode->SetAddOnCode("12");  // Code 39
  barCode->SetBarCodeType(bcEAN_13);
  // Three digits fail the length rule. The next value, 1A, has a permitted length and so reaches
  // the digit rule, which has its own message.
  barCode->SetAddOnCode("123");
  barCode->SetAddOnCode("1A");
  barCode->SetAddOnCode("12345");
  EXPECT_EQ(barCode->AddOnCode(), "12345");
  // The type is still EAN-13 here, which explains this refusal as well as the AutoSizeFont one
  // after it.
  barCode->SetBearerBars(true);
  EXPECT_FALSE(barCode->BearerBars());
  barCode->SetAutoSizeFont(false);
  EXPECT_TRUE(barCode->AutoSizeFont());
  barCode->SetAutoEncode(true);  // ignored silently outside Code 128
  EXPECT_FALSE(barCode->AutoEncode());
  // Comparing the whole list also proves that the accepted calls and the ignored AutoEncode added
  // nothing.
  EXPECT_EQ(shown.texts, (std::vector<String>{"BarWidth must be at least 0.004", "BarWidth can be no more than 0.1",
                                              "BarWidth must be at least 0.1016",
                                              "Only UPC and EAN barcodes can have add-on codes.",
                                              "Add-on codes must be either 2 or 5 digits", "Add-on codes must be numeric",
                                              "Only Interleaved 2 of 5 barcodes can have bearer bars",
                                              "EAN-13 and UPC-A barcodes must have AutoSizeFont = True"}));
}

TEST_F(BarCodeComponent, InvalidDataStaysAndPrintsOnlyTheBackground) {
  ShownMessages shown;
  // calc says whether the check digit is computed. It changes the length required: the eleven
  // digits 01234567890 suit UPC-A with calc on, but with calc off a twelfth is expected.
  const struct {
    TppBarCodeType type;
    bool calc;
    String data;
    const char* message;
  } cases[] = {
      {bcUPC_A, true, "123", "UPC-A barcodes must be 11 digits (12 with check digit)"},
      {bcUPC_A, false, "01234567890", "UPC-A barcodes must be 12 digits including the check digit"},
      {bcEAN_8, true, "12345X7", "EAN-8 barcodes must be numeric"},
      {bcInt2of5, false, "123", "Interleaved 2 of 5 barcodes must have an even number of digits"},
      {bcCode39, true, "ab#", "Code 39 barcodes can only contain A-Z, 0-9, $, %, +, -, ., /, and spaces"},
      {bcFIM, true, "D", "The only valid choices for FIM codes are A, B, or C"},
      {bcCodabar, true, "0123B", "A Codabar symbol must start and end with A, B, C, or D."},
      {bcCodabar, true, "A0B3B",
       "A, B, C, and D are used only for the start and stop codes for Codabar. They cannot appear anywhere in the "
       "middle of the data."},
      {bcMSI, true, "12-3", "MSI Barcodes must be numeric"},
      {bcCodabar, true, "A", "A Codabar symbol must start and end with A, B, C, or D."},  // a start, no stop
      {bcPostnet, true, "-", "PostNet barcodes must be numeric"},
      {bcPostnet, true, "1234", "PostNet barcodes must be numeric"},
      {bcPostnet, true, "123456", "PostNet barcodes must be numeric"},
      {bcPostnet, true, "12345-67890", "PostNet barcodes must be numeric"},
      {bcPostnet, true, "123456789012", "PostNet barcodes must be numeric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The type and the check digit flag come before the data, because a type switch loads a sample
    // over the data and the flag decides which rule SetData applies.
    barCode->SetBarCodeType(c.type);
    barCode->SetCalcCheckDigit(c.calc);
    // Drops whatever the two settings above may have shown, so that the comparison below sees the
    // message of SetData alone.
    shown.texts.clear();
    barCode->SetData(c.data);
    // Unlike a refused setting, bad data is kept as given; only DataValid and the message tell
    // that it failed.
    EXPECT_EQ(barCode->Data(), c.data);
    EXPECT_FALSE(barCode->DataValid());
    EXPECT_EQ(shown.texts, std::vector<String>{c.message});
    // Puts the flag back before the next case switches type, so a case with calc off does not
    // affect the one after it.
    barCode->SetCalcCheckDigit(true);
  }
  // What the same checks let through: the three ZIP forms and the shortest framed Codabar.
  const std::pair<TppBarCodeType, String> accepted[] = {
      {bcPostnet, "12345"}, {bcPostnet, "12345-6789"}, {bcPostnet, "12345-6789-01"}, {bcCodabar, "AB"}};
  for (const auto& [type, data] : accepted) {
    SCOPED_TRACE(data);
    barCode->SetBarCodeType(type);
    shown.texts.clear();
    barCode->SetData(data);
    EXPECT_TRUE(barCode->DataValid());
    EXPECT_TRUE(shown.texts.empty());
  }
  barCode->SetBarCodeType(bcUPC_A);
  // This assignment shows a message of its own, since printing is still off; that is why the list
  // is cleared again before the command is filled.
  barCode->SetData("123");
  report->SetPrinting(true);
  shown.texts.clear();
  TppDrawBarCode command(nullptr);
  // The failed check travels to the draw command as CodeOK being false, which is how the drawing
  // side learns that there is no symbol to print.
  barCode->PropertiesToDrawCommand(&command);
  EXPECT_FALSE(command.CodeOK());
  EXPECT_TRUE(shown.texts.empty());  // never while printing
  report->SetPrinting(false);
}

TEST_F(BarCodeComponent, AutoSizeKeepsTheComponentAtTheSymbolsSize) {
  // Without the readable text the size depends on the bars alone.
  barCode->SetPrintHumanReadable(false);
  TppDrawBarCode command(nullptr);
  barCode->PropertiesToDrawCommand(&command);
  EXPECT_EQ(barCode->mmWidth(), command.Width());
  EXPECT_EQ(barCode->mmHeight(), command.Height());
  const Integer horizontalWidth = barCode->mmWidth();
  // A quarter turn exchanges the sides, so the former width must reappear as the height without a
  // call to resize.
  barCode->SetOrientation(orTopToBottom);
  EXPECT_EQ(barCode->mmHeight(), horizontalWidth);
}

TEST_F(BarCodeComponent, BarWidthAndRatioStoreAsIntegersAndReadBack) {
  barCode->SetWideBarRatio(2.5f);
  // 2.5 times 25400 is 63500, a whole number, so the ratio survives storing and reading without
  // loss.
  EXPECT_EQ(barCode->mmWideBarRatio(), 63500);
  EXPECT_FLOAT_EQ(barCode->WideBarRatio(), 2.5f);
  // A ratio of zero is refused and the stored value stays.
  barCode->SetWideBarRatio(0);
  EXPECT_EQ(barCode->mmWideBarRatio(), 63500);
  // The switch brings its own bar width, 381 or 0.015 inch, and its own sample data, but leaves
  // the ratio set above.
  barCode->SetBarCodeType(bcInt2of5);
  barCode->SetName("Code1");
  const String text = ComponentToText(barCode);
  EXPECT_NE(text.find("mmBarWidth = 381"), String::npos) << text;
  EXPECT_NE(text.find("mmWideBarRatio = 63500"), String::npos) << text;
  // The two leading spaces matter: they match a property called BarWidth at the start of its line
  // but not the end of mmBarWidth. Only the integer form may be written.
  EXPECT_EQ(text.find("  BarWidth"), String::npos) << text;
  std::unique_ptr<TComponent> back(ComponentFromText(text));
  auto* read = dynamic_cast<TppBarCode*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->BarCodeType(), bcInt2of5);
  EXPECT_EQ(read->mmBarWidth(), 381);
  EXPECT_FLOAT_EQ(read->WideBarRatio(), 2.5f);
  EXPECT_EQ(read->Data(), "0123456789");
}

TEST_F(BarCodeComponent, ScriptsReadAndWriteTheSettings) {
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppBarCode::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The entry must be registered for this class itself, not found through an ancestor.
  EXPECT_EQ(rtti->RefClass(), TppBarCode::StaticClass());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppBarCode::StaticClass(), "BarCodeType", rec));
  EXPECT_EQ(rec.DataType, daEnum);
  EXPECT_EQ(rec.EnumTypeName, "TppBarCodeType");
  ASSERT_TRUE(rtti->GetPropRec(TppBarCode::StaticClass(), "WideBarRatio", rec));
  EXPECT_EQ(rec.DataType, daSingle);
  // Values pass by address, so the variable must have the property's storage type: a Byte for this
  // enum, a String for Data and a Single for the ratio.
  const Byte ean8 = static_cast<Byte>(bcEAN_8);
  EXPECT_TRUE(rtti->SetPropValue(barCode, "BarCodeType", &ean8));
  EXPECT_EQ(barCode->BarCodeType(), bcEAN_8);
  // Written after the type, whose switch would replace it with a sample. The last digit is the
  // EAN-8 check digit: 27+6+9+8+15+0+21 is 86, and 4 completes 90.
  const String data = "96385074";
  EXPECT_TRUE(rtti->SetPropValue(barCode, "Data", &data));
  String back;
  EXPECT_TRUE(rtti->GetPropValue(barCode, "Data", &back));
  EXPECT_EQ(back, data);
  const Single ratio = 2.5f;
  EXPECT_TRUE(rtti->SetPropValue(barCode, "WideBarRatio", &ratio));
  Single ratioBack = 0;
  EXPECT_TRUE(rtti->GetPropValue(barCode, "WideBarRatio", &ratioBack));
  EXPECT_FLOAT_EQ(ratioBack, 2.5f);
}

// ---- data-aware ----------------------------------------------------------------------------

class DBBarCodeTables : public PipelineTables {
 protected:
  void SetUp() override {
    // The base fixture goes first, because Create and Table below come from it.
    PipelineTables::SetUp();
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    report = NewSampleReport(&form);
    band = new TSampleBand(&form);
    band->SetReport(report);
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("CODE", ADS_STRING, 20);
    Create("CODES", d);
    auto writer = Table("CODES");
    writer->Open();
    for (const char* code : {"GL-100", "", "GL-300"}) {
      writer->Append();
      writer->FieldByName("ID")->SetAsInteger(static_cast<Integer>(writer->RecordCount()) + 1);
      // For the empty entry the field is never assigned, so the second record is posted with Null
      // in CODE, the case the test is about.
      if (*code) writer->FieldByName("CODE")->SetAsString(code);
      writer->Post();
    }
    writer->Close();
    // A fresh table object, separate from the writer closed above. The fixture keeps ownership and
    // hands the pipeline only the bare pointer.
    table = Table("CODES");
    pipeline = NewPipelineOver(&form, source, table.get(), "plCodes");
    pipeline->Open();
    // The test reads from the current record and then steps forward, so the pipeline has to stand
    // on the first one.
    pipeline->First();
    barCode = new TppDBBarCode(&form);
    barCode->SetBand(band);
    barCode->SetDataPipeline(pipeline);
    barCode->SetDataField("CODE");
    barCode->SetBarCodeType(bcCode128);
  }

  TComponent form{nullptr};
  TDataSource source{nullptr};
  std::unique_ptr<TAdsTable> table;
  TppDBPipeline* pipeline = nullptr;
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
  TppDBBarCode* barCode = nullptr;
};

TEST_F(DBBarCodeTables, EachRecordsValueIsEncodedAndANullFieldPrintsAnEmptySymbolArea) {
  report->SetPrinting(true);
  std::vector<String> data;
  std::vector<std::string> patterns;
  for (int record = 0; record < 3; ++record) {
    // A new command for each record, so that data or a pattern from the previous record cannot
    // pass for this one's.
    TppDrawBarCode command(nullptr);
    barCode->PropertiesToDrawCommand(&command);
    data.push_back(command.Data());
    TBitmap probe(1, 1);
    // The one-pixel bitmap is thrown away. Painting is done for the bar pattern, which is read
    // from the command right after.
    command.PaintBarCode(probe.Canvas(), 0, 0, false, 300, 300);
    patterns.push_back(command.BarPattern());
    pipeline->Next();
  }
  report->SetPrinting(false);
  // With Code 128 the command's data has one character ahead of the field's text; substr(1) skips
  // it.
  EXPECT_EQ(data[0].substr(1), "GL-100");
  // A Null gives entirely empty data, without even that leading character, and accordingly no
  // pattern.
  EXPECT_EQ(data[1], "");
  EXPECT_EQ(data[2].substr(1), "GL-300");
  EXPECT_FALSE(patterns[0].empty());
  EXPECT_TRUE(patterns[1].empty());
}

}  // namespace barcodecomponenttest
