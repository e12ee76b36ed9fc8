// Check boxes: the symbol character per style and state in the draw command, the data-aware
// box's comparison rules over a real table (a field that cannot be read prints unchecked),
// design painting, script descriptions, registration, and a layout with both boxes printing
// the same pages after a trip through its template.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CheckBox.h"
#include "report/engine/CheckBoxDialog.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptRtti.h"

namespace checkboxtest {

// Each test gets a new sample report with one band and one check box still at its initial
// settings. The form owns the components created on it, so the raw pointers are valid until the
// fixture is destroyed.
class CheckBoxComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    RegisterSampleReportClasses();
    report = NewSampleReport(&form);
    band = new TSampleBand(&form);
    band->SetReport(report);
    box = new TmyCheckBox(&form);
    box->SetBand(band);
  }

  TComponent form{nullptr};
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
  TmyCheckBox* box = nullptr;
};

TEST_F(CheckBoxComponent, EachStyleAndStatePrintsItsSymbolCharacterAsHighAsTheBox) {
  // A quarter inch square at 96 pixels per inch: 24 pixels.
  EXPECT_EQ(box->mmWidth(), 6350);
  // Sizes are in thousandths of a millimetre, 25400 to the inch: 6350 / 25400 * 96 = 24 pixels.
  EXPECT_EQ(box->mmHeight(), 6350);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(box->Style(), csCheckInBox);
  box->SetmmHeight(12700);  // 48 pixels
  box->SetTransparent(true);
  // The two box styles share the empty box, 168, when unchecked, and the two mark styles share the
  // space, 32. The checked codes run down from 254 to 251 in style order.
  const struct {
    TmyCheckStyleType style;
    bool checked;
    unsigned char code;
  } cases[] = {
      {csCheckInBox, true, 254}, {csCheckInBox, false, 168}, {csXInBox, true, 253}, {csXInBox, false, 168},
      {csCheckMark, true, 252},  {csCheckMark, false, 32},   {csXMark, true, 251},  {csXMark, false, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " checked " << c.checked);
    box->SetStyle(c.style);
    box->SetChecked(c.checked);
    // A new command for each case keeps settings of the previous one from hiding a property that
    // was not written.
    TppDrawText command(nullptr);
    // Read before the call, so the later comparison shows that the box leaves the command's font
    // colour alone.
    const TColor defaultColor = command.Font()->Color();
    box->PropertiesToDrawCommand(&command);
    // The codes above 127 do not fit a signed char, so the cast makes a text of exactly one byte
    // with that value.
    EXPECT_EQ(command.Text(), String(1, static_cast<char>(c.code)));
    EXPECT_EQ(command.Font()->Name(), "Wingdings");
    EXPECT_EQ(command.Font()->Charset(), SYMBOL_CHARSET);
    // The font height follows the box height: 12700 / 25400 * 96 = 48 pixels.
    EXPECT_EQ(command.Font()->Height(), 48);
    EXPECT_EQ(command.Font()->Color(), defaultColor);
    EXPECT_EQ(command.Alignment(), taLeftJustify);
    EXPECT_TRUE(command.AutoSize());
    EXPECT_TRUE(command.Transparent());
    EXPECT_FALSE(command.WordWrap());
  }
}

// While the report is printing, the setters drop the new value without raising an error. The flag
// is cleared again before the values are compared with the initial ones.
TEST_F(CheckBoxComponent, SettingsAreIgnoredWhilePrinting) {
  report->SetPrinting(true);
  box->SetStyle(csXMark);
  report->SetPrinting(false);
  EXPECT_EQ(box->Style(), csCheckInBox);
  auto* data = new TmyDBCheckBox(&form);
  data->SetBand(band);
  // The data box is created and placed before the flag goes up, so only the two text setters run
  // under it.
  report->SetPrinting(true);
  data->SetBooleanTrue("Y");
  data->SetBooleanFalse("N");
  report->SetPrinting(false);
  EXPECT_EQ(data->BooleanTrue(), "True");
  EXPECT_EQ(data->BooleanFalse(), "False");
}

// Ink of a design painting on a white 48-pixel square: the count of non-white pixels.
int DesignInk(TmyCustomCheckBox& aBox) {
  TBitmap bitmap(48, 48);
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  bitmap.Canvas()->FillRect(Rect(0, 0, 48, 48));
  aBox.PaintDesignControl(bitmap.Canvas());
  const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  int ink = 0;
  // The mask removes the alpha byte, so only the colour counts. Each comparison adds 1 for a pixel
  // that is not pure white, which includes the soft edges of a smoothed glyph.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
  return ink;
}

TEST_F(CheckBoxComponent, DesignPaintingDrawsTheMarkOnlyInTheDesignerAndNothingForABlank) {
  box->SetmmHeight(12700);
  box->SetmmWidth(12700);
  // With a transparent background and a black font, the mark is the only thing that can leave ink
  // on the white square.
  box->SetTransparent(true);
  box->Font()->SetColor(clBlack);
  EXPECT_EQ(DesignInk(*box), 0) << "outside the designer nothing is painted";
  box->AddFlags(ppcfInDesigner);
  EXPECT_GT(DesignInk(*box), 20);
  box->SetStyle(csCheckMark);
  EXPECT_GT(DesignInk(*box), 20);
  // An unchecked check mark is a space, and the background is still transparent, so the square
  // stays white.
  box->SetChecked(false);
  EXPECT_EQ(DesignInk(*box), 0);
  box->SetTransparent(false);
  box->SetColor(clRed);
  // With an opaque background all 2304 pixels differ from white, although the box is still
  // unchecked and has no mark.
  EXPECT_EQ(DesignInk(*box), 48 * 48) << "the background is the box's colour";
}

TEST_F(CheckBoxComponent, ScriptsReadAndWriteStyleAndChecked) {
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TmyCheckBox::StaticClass());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->RefClass(), TmyCheckBox::StaticClass());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TmyCheckBox::StaticClass(), "Style", rec));
  EXPECT_EQ(rec.DataType, daEnum);
  EXPECT_EQ(rec.EnumTypeName, "TmyCheckStyleType");
  ASSERT_TRUE(rtti->GetPropRec(TmyCheckBox::StaticClass(), "Checked", rec));
  EXPECT_EQ(rec.DataType, daBoolean);
  // Property values are passed by address as single bytes. The style ordinals run from 0 to 3, so
  // 4 is the first invalid one.
  const Byte xMark = csXMark, no = 0, outOfRange = 4;
  EXPECT_TRUE(rtti->SetPropValue(box, "Style", &xMark));
  EXPECT_FALSE(rtti->SetPropValue(box, "Style", &outOfRange));
  EXPECT_TRUE(rtti->SetPropValue(box, "Checked", &no));
  // Checked after the rejected write, so it also shows that the invalid ordinal left the style as
  // it was.
  EXPECT_EQ(box->Style(), csXMark);
  EXPECT_FALSE(box->Checked());
  // 9 is not a style, so finding csXMark afterwards proves that the read filled the byte in.
  Byte back = 9;
  EXPECT_TRUE(rtti->GetPropValue(box, "Style", &back));
  EXPECT_EQ(back, csXMark);
  // The data box has Style but no Checked: that name falls through to the component's.
  TraRTTIClass dataRtti = TraRTTIClassRegistry::GetRTTIClass(TmyDBCheckBox::StaticClass());
  ASSERT_NE(dataRtti, nullptr);
  // The data box has no description of its own; the lookup gives that of its ancestor, which knows
  // Style but not Checked.
  EXPECT_EQ(dataRtti->RefClass(), TmyCustomCheckBox::StaticClass());
  EXPECT_FALSE(dataRtti->GetPropRec(TmyDBCheckBox::StaticClass(), "Checked", rec));
  String type;
  Integer ordinal = -1;
  EXPECT_TRUE(ppLookupEnumValue("csXInBox", type, ordinal));
  EXPECT_EQ(type, "TmyCheckStyleType");
  EXPECT_EQ(ordinal, 1);
}

// The registrations are shared by the whole process, so this test has to put back what it removes.
TEST(CheckBoxRegistration, StartUpRegistersTheClassesAndTheStyleTypeAndShutdownRemovesThem) {
  RegisterStandardReportComponents();
  const struct {
    const char* cls;
    const char* toolbar;
  } kBoxes[] = {{"TmyCheckBox", "Standard Components"}, {"TmyDBCheckBox", "Data Components"}};
  TppRegList* list = GetComponentRegList();
  for (const auto& expected : kBoxes) {
    SCOPED_TRACE(expected.cls);
    ASSERT_NE(GetClass(expected.cls), nullptr);
    const int index = list->IndexOf(expected.cls);
    // Must stop the test on failure, because a negative index cannot be used to fetch the entry
    // below.
    ASSERT_GE(index, 0);
    auto* entry = static_cast<TppRegComponent*>(list->Objects(index));
    EXPECT_EQ(entry->ToolbarName, expected.toolbar);
    EXPECT_EQ(entry->ToolbarPosition, 10);
    // The hint is the class name without its first three letters: TmyDBCheckBox gives DBCheckBox.
    EXPECT_EQ(entry->Hint, String(expected.cls).substr(3));
    EXPECT_EQ(entry->HintId, 0);
  }
  EXPECT_GE(ppEnumTypeList().IndexOf("TmyCheckStyleType"), 0);

  UnregisterStandardReportComponents();
  EXPECT_EQ(GetClass("TmyCheckBox"), nullptr);
  EXPECT_EQ(GetClass("TmyDBCheckBox"), nullptr);
  EXPECT_LT(ppEnumTypeList().IndexOf("TmyCheckStyleType"), 0);
  // Once the class's own description is gone the lookup still finds another, so the test is which
  // class it describes, not whether it is null.
  EXPECT_NE(TraRTTIClassRegistry::GetRTTIClass(TmyCheckBox::StaticClass())->RefClass(), TmyCheckBox::StaticClass());
  // Tests that run later in the same process need the classes registered again.
  RegisterStandardReportComponents();
}

// The settings dialog shows the box's settings; the user's changes reach the box only on OK.
TEST_F(CheckBoxComponent, TheSettingsDialogAppliesOnOkAndCancelChangesNothing) {
  auto* data = new TmyDBCheckBox(&form);
  data->SetBand(band);
  data->SetStyle(csXInBox);
  data->SetBooleanTrue("Y");
  data->SetBooleanFalse("N");
  // Cancel has to come first: it leaves the settings unchanged, so the same starting values can be
  // expected when the dialog opens for the OK round.
  for (const TModalResult button : {mrCancel, mrOk}) {
    SCOPED_TRACE(button == mrOk ? "OK" : "Cancel");
    int shown = 0;
    // Answers the modal dialog in place of a user and lasts for one round of the loop. A failed
    // ASSERT inside leaves only this function, and the count of dialogs shown then stays 0 and
    // fails the check after EditSettings.
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TfrmChkDlg*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      EXPECT_EQ(r.Caption, "Checkbox Settings");
      EXPECT_EQ(dialog->ClientWidth(), 219);
      EXPECT_EQ(dialog->cbxCheckStyle->Items()->Count(), 4);
      // The list index is the style's ordinal: 1 is csXInBox here, and the 3 chosen below is
      // csXMark.
      EXPECT_EQ(dialog->cbxCheckStyle->ItemIndex(), 1);
      EXPECT_EQ(dialog->edtBooleanTrue->Text(), "Y");
      EXPECT_EQ(dialog->edtBooleanFalse->Text(), "N");
      dialog->cbxCheckStyle->SetItemIndex(3);
      dialog->edtBooleanTrue->SetText("1");
      // An empty text is a valid setting and must reach the box as it is, not be replaced by the
      // usual False.
      dialog->edtBooleanFalse->SetText("");
      (button == mrOk ? dialog->btnOK : dialog->btnCancel)->Click();
    });
    data->EditSettings();
    EXPECT_EQ(shown, 1);
    if (button == mrCancel) {
      EXPECT_EQ(data->Style(), csXInBox);
      EXPECT_EQ(data->BooleanTrue(), "Y");
      EXPECT_EQ(data->BooleanFalse(), "N");
    } else {
      EXPECT_EQ(data->Style(), csXMark);
      EXPECT_EQ(data->BooleanTrue(), "1");
      EXPECT_EQ(data->BooleanFalse(), "");
    }
  }
  // A new dialog starts at the first style with the usual texts.
  std::unique_ptr<TfrmChkDlg> fresh(NewForm<TfrmChkDlg>(nullptr));
  EXPECT_EQ(fresh->CheckStyle(), 0);
  EXPECT_EQ(fresh->BooleanTrue(), "True");
  EXPECT_EQ(fresh->BooleanFalse(), "False");
}

// ---- data-aware ----------------------------------------------------------------------------

// A pipeline whose FLAG field cannot be read, with the error of the data layer or another.
class TUnreadableFlags : public TppDBPipeline {
 public:
  using TppDBPipeline::TppDBPipeline;
  // Chooses which error a read of FLAG raises; it can be switched between reads.
  bool dataError = true;
  String GetFieldAsString(const String& name) override {
    // Other fields are read normally. The name is compared without regard to case, as SameText
    // does.
    if (!SameText(name, "FLAG")) return TppDBPipeline::GetFieldAsString(name);
    if (dataError) throw EDataError("The field cannot be read");
    // EDataError derives from Exception, so a handler for EDataError alone does not catch this
    // one.
    throw Exception("Something else went wrong");
  }
};

// Fills a table with one record per entry of kFlags and connects it through a data source to a
// pipeline. The pipeline is named because the template test finds it again by that name.
class CheckBoxTables : public PipelineTables {
 protected:
  void SetUp() override {
    PipelineTables::SetUp();
    EnsureGuiApplication();
    RegisterReportClasses();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("FLAG", ADS_STRING, 10);
    Create("FLAGS", d);
    auto writer = Table("FLAGS");
    writer->Open();
    int id = 0;
    for (const char* flag : kFlags) {
      writer->Append();
      writer->FieldByName("ID")->SetAsInteger(++id);
      // For the empty entry the field is never assigned, so that record has no value in FLAG
      // instead of a stored text.
      if (*flag) writer->FieldByName("FLAG")->SetAsString(flag);
      writer->Post();
    }
    writer->Close();
    // The records were written through a separate table object that is closed by now; this one
    // stays with the fixture for reading.
    table = Table("FLAGS");
    source.SetDataSet(table.get());
    pipeline = new TppDBPipeline(&form);
    pipeline->SetName("plFlags");
    pipeline->SetDataSource(&source);
  }

  // The state of every record in turn.
  std::string States(TmyDBCheckBox& aBox) {
    std::string states;
    pipeline->Open();
    for (pipeline->First(); !pipeline->GetEOF(); pipeline->Next()) states += aBox.GetChecked() ? 'X' : '.';
    return states;
  }

  // The order is part of the tests: the expected state strings have one character per entry. Y and
  // y are both present to show that the comparison is case-sensitive.
  static constexpr const char* kFlags[] = {"Y", "y", "N", "", "0", "1", "word"};
  TComponent form{nullptr};
  TDataSource source{nullptr};
  std::unique_ptr<TAdsTable> table;
  TppDBPipeline* pipeline = nullptr;
};

TEST_F(CheckBoxTables, TheFieldIsComparedWithTrueElseWithFalseElseAnyTextIsChecked) {
  TmyDBCheckBox& box = *new TmyDBCheckBox(&form);
  EXPECT_FALSE(box.GetChecked()) << "no pipeline";
  box.SetDataPipeline(pipeline);
  box.SetDataField("FLAG");
  // A non-empty true text decides alone, so Y gives the same result with N or with nothing as the
  // false text. With only the false text 0, every record except 0 is checked, even the empty one.
  // With both empty, any text is checked and only the empty record is not. True matches none of
  // the records.
  const struct {
    const char* booleanTrue;
    const char* booleanFalse;
    const char* states;  // for Y, y, N, empty, 0, 1, word
  } cases[] = {
      {"Y", "N", "X......"},
      {"Y", "", "X......"},
      {"", "0", "XXXX.XX"},
      {"", "", "XXX.XXX"},
      {"True", "False", "......."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "true '" << c.booleanTrue << "' false '" << c.booleanFalse << "'");
    box.SetBooleanTrue(c.booleanTrue);
    box.SetBooleanFalse(c.booleanFalse);
    EXPECT_EQ(States(box), c.states);
  }
}

// Only the data layer's error is taken as unchecked. Swallowing other exceptions as well would
// hide unrelated failures behind an empty box.
TEST_F(CheckBoxTables, AFieldThatCannotBeReadPrintsUncheckedAndOtherErrorsPass) {
  auto* unreadable = new TUnreadableFlags(&form);
  unreadable->SetDataSource(&source);
  unreadable->Open();
  TmyDBCheckBox& box = *new TmyDBCheckBox(&form);
  box.SetDataPipeline(unreadable);
  box.SetDataField("FLAG");
  box.SetBooleanTrue("");
  box.SetBooleanFalse("0");  // the empty text of a failed read would otherwise be checked
  TppDrawText command(nullptr);
  box.PropertiesToDrawCommand(&command);
  // Hexadecimal A8 is 168, the empty box that the initial style prints when unchecked.
  EXPECT_EQ(command.Text(), "\xA8");
  // The box and its settings stay the same, so the different outcome comes only from the kind of
  // error.
  unreadable->dataError = false;
  EXPECT_THROW(box.GetChecked(), Exception);
}

// ---- a layout through its template ---------------------------------------------------------

TEST_F(CheckBoxTables, ALayoutWithBothBoxesPrintsTheSamePagesAfterATripThroughItsTemplate) {
  TppDumpTextMeasurer measurer;
  TComponent devices{nullptr};
  // Each run gets its own device, cleared before printing and detached from the publisher
  // afterwards, so a later print cannot add to its dump. The devices belong to a component
  // separate from the form.
  auto printed = [&devices](TppReport* aReport) {
    auto* device = ppNewPageDumpDevice(&devices, aReport->Publisher());
    device->Clear();
    aReport->Print();
    device->SetPublisher(nullptr);
    return device->FinalDump();
  };

  auto* report = new TppReport(&form);
  report->SetName("ppReport1");
  report->SetDataPipeline(pipeline);
  // The margins leave 80 mm of height and seven records at 8 mm take 56 mm, so all rows fit on one
  // page.
  ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
  auto* detail = new TppDetailBand(&form);
  detail->SetName("ppDetailBand1");
  detail->SetReport(report);
  detail->SetmmHeight(8000);
  auto* fixed = new TmyCheckBox(&form);
  fixed->SetName("chkFixed");
  fixed->SetBand(detail);
  fixed->SetStyle(csXInBox);
  fixed->SetChecked(false);
  auto* data = new TmyDBCheckBox(&form);
  data->SetName("chkFlag");
  data->SetBand(detail);
  data->SetDataPipeline(pipeline);
  data->SetDataField("FLAG");
  // The false text keeps its initial value, which plays no part as long as the true text is not
  // empty.
  data->SetBooleanTrue("Y");
  data->SetStyle(csCheckMark);
  data->SetmmLeft(20000);
  data->SetTransparent(true);

  const std::string pages = printed(report);
  // Inside the 10 mm margins: Y prints the check mark and the other six records the blank;
  // the fixed box prints its empty box on every row.
  const std::string font = " font=\"Wingdings -18 $000008\"";
  // The left edge is the 10000 margin plus the box's 20000, and the first row starts at the top
  // margin. FC is 252, the check mark.
  EXPECT_NE(pages.find("TppDrawText 30000 10000 6350 6350 text=\"\xFC\"" + font), std::string::npos) << pages;
  // The second row starts at 10000 + 8000. The newline in the search means nothing may follow the
  // font on this line; the searches for the transparent box leave the end of the line open.
  EXPECT_NE(pages.find("TppDrawText 10000 18000 6350 6350 text=\"\xA8\"" + font + "\n"), std::string::npos) << pages;
  // The seventh row starts at 10000 + 6 * 8000 = 58000, so this also shows that the last record
  // was printed.
  EXPECT_NE(pages.find("TppDrawText 30000 58000 6350 6350 text=\" \"" + font), std::string::npos) << pages;

  report->Template()->SetFormat(ftASCII);
  TMemoryStream stream;
  report->Template()->SaveToStream(stream);
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  // The stream is rewound twice: here to copy the text out for the checks, and again after the
  // read so that the load below starts at the beginning.
  stream.SetPosition(0);
  stream.ReadBuffer(text.data(), static_cast<Integer>(text.size()));
  stream.SetPosition(0);
  for (const char* line : {"object chkFixed: TmyCheckBox", "Checked = False", "Style = csXInBox",
                           "object chkFlag: TmyDBCheckBox", "BooleanTrue = 'Y'", "Style = csCheckMark"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  TComponent fresh{nullptr};
  // The new pipeline has the stored name and must exist before the load, which connects the report
  // to it by that name. It reads the same table through the shared data source, so both prints see
  // the same records.
  auto* freshPipeline = new TppDBPipeline(&fresh);
  freshPipeline->SetName("plFlags");
  freshPipeline->SetDataSource(&source);
  auto* loaded = new TppReport(&fresh);
  loaded->SetName("ppReport1");
  loaded->Template()->LoadFromStream(stream);
  EXPECT_EQ(loaded->DataPipeline(), freshPipeline);
  // Compares the complete dumps, so a setting lost on the way shows up if it changes anything the
  // dump records.
  EXPECT_PAGE_DUMP(pages, printed(loaded));
}

}  // namespace checkboxtest
