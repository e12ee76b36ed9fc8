// A report through the component reader and writer: a hand-assembled binary layout, a
// code-built layout with every band kind against a golden text written from the stream
// rules, the round trip, and the stream properties of older layouts.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/SmallReportLayout.h"

namespace {

// Written from the stream rules: published values that differ from their defaults (string
// values whenever not empty), then the pseudo-properties, the lengths always; the bands in
// rank order without the group bands, which their groups stream.
const char* const kEveryKindLayout =
    "object Form1: TSampleForm\r\n"
    "  object ppReport1: TppReport\r\n"
    "    Columns = 2\r\n"
    "    Units = utMillimeters\r\n"
    "    PrinterSetup.BinName = 'Default'\r\n"
    "    PrinterSetup.DocumentName = 'Journal'\r\n"
    "    PrinterSetup.PaperName = 'A4 210 x 297 mm'\r\n"
    "    PrinterSetup.PrinterName = 'Screen'\r\n"
    "    PrinterSetup.mmMarginBottom = 10000\r\n"
    "    PrinterSetup.mmMarginLeft = 10000\r\n"
    "    PrinterSetup.mmMarginRight = 10000\r\n"
    "    PrinterSetup.mmMarginTop = 10000\r\n"
    "    PrinterSetup.mmPaperHeight = 297000\r\n"
    "    PrinterSetup.mmPaperWidth = 210000\r\n"
    "    PrinterSetup.PaperSize = 9\r\n"
    "    TextSearchSettings.DefaultString = '<FindText>'\r\n"
    "    Version = '7.04'\r\n"
    "    mmColumnWidth = 95000\r\n"
    "    object ppTitleBand1: TppTitleBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppHeaderBand1: TppHeaderBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppColumnHeaderBand1: TppColumnHeaderBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 0\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppDetailBand1: TppDetailBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppColumnFooterBand1: TppColumnFooterBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 0\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppFooterBand1: TppFooterBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppSummaryBand1: TppSummaryBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppPageStyle1: TppPageStyle\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "    end\r\n"
    "    object ppGroup1: TppGroup\r\n"
    "      UserName = 'Group1'\r\n"
    "      mmNewColumnThreshold = 0\r\n"
    "      mmNewPageThreshold = 0\r\n"
    "      DataPipelineName = ''\r\n"
    "      object ppGroupHeaderBand1: TppGroupHeaderBand\r\n"
    "        mmBottomOffset = 0\r\n"
    "        mmHeight = 0\r\n"
    "        mmPrintPosition = 0\r\n"
    "      end\r\n"
    "      object ppGroupFooterBand1: TppGroupFooterBand\r\n"
    "        mmBottomOffset = 0\r\n"
    "        mmHeight = 0\r\n"
    "        mmPrintPosition = 0\r\n"
    "      end\r\n"
    "    end\r\n"
    "    object ppGroup2: TppGroup\r\n"
    "      UserName = 'Group2'\r\n"
    "      mmNewColumnThreshold = 0\r\n"
    "      mmNewPageThreshold = 0\r\n"
    "      DataPipelineName = ''\r\n"
    "      object ppGroupHeaderBand2: TppGroupHeaderBand\r\n"
    "        mmBottomOffset = 0\r\n"
    "        mmHeight = 0\r\n"
    "        mmPrintPosition = 0\r\n"
    "      end\r\n"
    "      object ppGroupFooterBand2: TppGroupFooterBand\r\n"
    "        mmBottomOffset = 0\r\n"
    "        mmHeight = 0\r\n"
    "        mmPrintPosition = 0\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";


// The golden text opens with "object Form1: TSampleForm", so each form written or read here
// carries that name. It has no owner itself and is passed as the owner of the reports built on it.
std::unique_ptr<TSampleForm> NewLayoutForm() {
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  return form;
}

// Builds the layout behind kEveryKindLayout, so a value changed here must change there too. The
// page fixes the column width in the golden: 210000 less two margins of 10000 leaves 190000, and
// two columns of that are 95000 each.
TppReport* BuildEveryKindLayout(TComponent* form) {
  auto* report = new TppReport(form);
  report->SetName("ppReport1");
  TppPrinterSetup* setup = report->PrinterSetup();
  // The screen's papers are the same on every machine; the default printer's are not.
  setup->SetPrinterName("Screen");
  setup->SetPaperName("A4 210 x 297 mm");
  setup->SetDocumentName("Journal");
  TppPageDef* page = report->PageDef();
  page->SetmmWidth(210000);
  page->SetmmHeight(297000);
  page->SetmmMarginLeft(10000);
  page->SetmmMarginRight(10000);
  page->SetmmMarginTop(10000);
  page->SetmmMarginBottom(10000);
  report->SetUnits(utMillimeters);
  // Set before any band exists. On a report that has bands, going to two columns adds the column
  // bands by itself, and CreateBand answers nullptr for a kind already there.
  report->SetColumns(2);
  // The groups have to be in the report before the loop below asks for their bands, because
  // CreateBand gives nothing for a group number that does not exist.
  for (int i = 0; i < 2; ++i) {
    auto* group = new TppGroup(form);
    group->SetName("ppGroup" + IntToStr(i + 1));
    group->SetReport(report);
  }
  // Kinds run from 0 to 9. Eight of them give one band each and the two group kinds give one for
  // each of the two groups, which makes 8 + 2 * 2 = 12 bands.
  for (Integer kind = 0; kind <= 9; ++kind) {
    // Header and footer bands of a group need its number as well as their kind; the other kinds
    // occur once in a report.
    if (kind == ppBandKindNo::GroupHeader || kind == ppBandKindNo::GroupFooter)
      for (Integer group = 0; group < 2; ++group) report->CreateBand(kind, group);
    else
      report->CreateBand(kind);
  }
  return report;
}

// Goes through the layout twice: the built form is written and compared, then the golden is read
// into an empty form and written again. The second comparison catches a value that reading drops
// or alters although writing is right.
TEST(ReportStream, ALayoutWithEveryBandKindMatchesTheGoldenAndReadsBackUnchanged) {
  PrepareStreaming();
  auto form = NewLayoutForm();
  BuildEveryKindLayout(form.get());
  EXPECT_EQ(ComponentToText(form.get()), kEveryKindLayout);

  // A fresh form holds nothing yet, so what the checks below find on it came from the text.
  auto again = NewLayoutForm();
  ComponentFromText(kEveryKindLayout, again.get());
  auto* report = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  // An assertion and not an expectation, since the lines that follow use the pointer.
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->BandCount(), 12);
  EXPECT_EQ(report->GetGroupCount(), 2);
  EXPECT_EQ(report->Columns(), 2);
  EXPECT_EQ(report->mmColumnWidth(), 95000);
  // Group numbers count from 0, so 1 is the second group, ppGroup2 in the text.
  EXPECT_EQ(report->GetGroupFooterBand(1)->GetGroupNo(), 1);
  // The text lists the groups after all the other bands, yet reading puts their bands in rank
  // order: title 0, header 1, column header 2, then the group headers at 3 and 4.
  EXPECT_EQ(report->GetBand(4), report->GetGroupHeaderBand(1));
  EXPECT_EQ(ComponentToText(again.get()), kEveryKindLayout);
  EXPECT_FALSE(report->Modified()) << "what was read is the layout, unchanged";
}

// Reads bytes that the writer did not produce, so a mistake made alike in writer and reader cannot
// cancel itself out as it could in a round trip.
TEST(ReportStream, TheHandAssembledBinaryLayoutReads) {
  PrepareStreaming();
  TMemoryStream stream;
  // The length comes from sizeof, which holds as long as kBinaryLayout is an array; for a pointer
  // it would give the pointer's size.
  stream.WriteBuffer(kBinaryLayout, sizeof kBinaryLayout);
  // Writing leaves the position behind the last byte, and the reader starts from the current
  // position, so the stream is rewound first.
  stream.SetPosition(0);
  auto form = NewLayoutForm();
  auto* report = new TppReport(form.get());
  // Reads into a report that already exists. It was given no name here, so the name checked next
  // comes from the stream, as does AutoStop, which is true on a new report.
  ReadComponent(stream, report);
  EXPECT_EQ(report->Name(), "ppReport1");
  EXPECT_FALSE(report->AutoStop());
  EXPECT_EQ(report->Units(), utMillimeters);
  // Must hold before GetBand(0) is asked for, and also shows that reading added no band of its
  // own.
  ASSERT_EQ(report->BandCount(), 1);
  auto* detail = dynamic_cast<TppDetailBand*>(report->GetBand(0));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->mmHeight(), 5000);
  EXPECT_EQ(detail->Name(), "ppDetailBand1");
}

// The first report carries properties under older names together with a low version, so both the
// renaming and the version conversion act on it. The second has a current version and names that
// lead nowhere.
TEST(ReportStream, OlderLayoutsKeepTheirMeaning) {
  PrepareStreaming();
  auto form = NewLayoutForm();
  ComponentFromText(
      "object Form1: TSampleForm\r\n"
      "  object ppReport1: TppReport\r\n"
      "    AllowPrintCancel = True\r\n"
      "    DataSource = dsJournal\r\n"
      "    NoDataPages = 3\r\n"
      "    Orientation = poLandscape\r\n"
      "    PreviewPages = 2\r\n"
      "    RowSpacing = 1.5\r\n"
      "    RulerUnits = utPixels\r\n"
      "    SuppressFormFeed = False\r\n"
      "    UserName = 'Report'\r\n"
      "    Viewer = vwScreen\r\n"
      "    OnAutoSearchDialogCreate = Band1Print\r\n"
      "    Version = '1.20'\r\n"
      "  end\r\n"
      "  object ppReport2: TppReport\r\n"
      "    OnAutoSearchDialogCreate = NoSuchMethod\r\n"
      "    Version = '7.04'\r\n"
      "    DataPipelineName = 'plMissing'\r\n"
      "  end\r\n"
      "end\r\n",
      form.get());
  auto* report = dynamic_cast<TppReport*>(form->FindComponent("ppReport1"));
  ASSERT_NE(report, nullptr);
  // NoDataPages arrives as the page limit; PreviewPages = 2 in the same text does not disturb it.
  EXPECT_EQ(report->PageLimit(), 3);
  EXPECT_EQ(report->PrinterSetup()->Orientation(), poLandscape);
  // RulerUnits is read into Units, and its value utPixels becomes utScreenPixels.
  EXPECT_EQ(report->Units(), utScreenPixels);
  // The data source is kept as the bare name from the text, and the row spacing likewise stays
  // readable through a legacy accessor.
  EXPECT_EQ(report->LegacyDataSourceName(), "dsJournal");
  EXPECT_DOUBLE_EQ(report->LegacyRowSpacing(), 1.5);
  EXPECT_FALSE(report->AutoStop());             // below 4100
  EXPECT_EQ(report->PassSetting(), psTwoPass);  // below 3000
  // The event stored as OnAutoSearchDialogCreate lands here, with its handler found on the form by
  // the name Band1Print.
  EXPECT_TRUE(report->BeforeAutoSearchDialogCreate.Assigned());
  // Firing the event proves the handler is bound to this form, which notes the sender in
  // printedBy.
  report->DoBeforeAutoSearchDialogCreate();
  EXPECT_EQ(form->printedBy, report);

  auto* other = dynamic_cast<TppReport*>(form->FindComponent("ppReport2"));
  ASSERT_NE(other, nullptr);
  // A handler name the form does not know leaves the event empty, and reading still goes on to the
  // properties after it.
  EXPECT_FALSE(other->BeforeAutoSearchDialogCreate.Assigned());
  EXPECT_EQ(other->DataPipeline(), nullptr);  // the name resolves to nothing
  // The landscape setting of ppReport1 stays with that report.
  EXPECT_EQ(other->PrinterSetup()->Orientation(), poPortrait);
}

}  // namespace

namespace {

TEST(ReportStream, StoredColumnPositionsTakeTheDecimalSeparatorOfTheFormatSettings) {
  PrepareStreaming();
  FormatSettingsScope scope;
  // Has to be in place before the text is read, because the stored strings are adapted to the
  // separator during reading.
  FormatSettings().DecimalSeparator = ',';
  auto form = NewLayoutForm();
  ComponentFromText(
      "object Form1: TSampleForm\r\n"
      "  object ppReport1: TppReport\r\n"
      "    ColumnPositions.Strings = (\r\n"
      "      '1.5'\r\n"
      "      '25400')\r\n"
      "    Version = '7.04'\r\n"
      "  end\r\n"
      "end\r\n",
      form.get());
  auto* report = dynamic_cast<TppReport*>(form->FindComponent("ppReport1"));
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->StoredColumnPositions()->Count(), 2);
  // The separator changes and nothing else: a layout of version 7.04 gets no unit conversion, so
  // "1.5" does not become a number of thousandths. "25400" has no separator and stays as it was.
  EXPECT_EQ(report->StoredColumnPositions()->Strings(0), "1,5");
  EXPECT_EQ(report->StoredColumnPositions()->Strings(1), "25400");
}

TEST(ReportStream, WithoutAutoSearchFieldsTheAutoSearchAnswerIsYes) {
  PrepareStreaming();
  auto form = NewLayoutForm();
  auto* report = new TppReport(form.get());
  report->SetShowAutoSearchDialog(true);
  report->BeforeAutoSearchDialogCreate = TNotifyEvent(form.get(), &TSampleForm::Band1Print);
  EXPECT_TRUE(report->DisplayAutoSearchDialog());  // no fields: no dialog, the answer is yes
  // The event fires with the report as sender even though no dialog follows it.
  EXPECT_EQ(form->printedBy, report);
}

}  // namespace
