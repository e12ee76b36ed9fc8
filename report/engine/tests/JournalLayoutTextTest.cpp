// A hand-written layout text of a grouped checking report, loaded by the report's template
// through the component reader with the form as root, so that "DataPipeline = plJournal" names
// the form's pipeline: it prints the same pages as the same report built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Streams.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"

namespace journallayouttexttest {

// Prints one report twice, once loaded from this text and once built by calls, and compares the
// page dumps. Prepare gives each version its own form, query and pipeline, and has to run first,
// because the text refers to the pipeline by name. BuildCheckingReport repeats the text's settings
// in code, with Place doing the part that the text components share. Print then runs a whole job
// for either report and returns its final pages. A change to a printed setting in the text needs
// the same change in BuildCheckingReport.
const char* const kCheckingLayout = R"(object ppReport1: TppReport
  AutoStop = False
  DataPipeline = plJournal
  PassSetting = psTwoPass
  PrinterSetup.DocumentName = 'Journal'
  PrinterSetup.Orientation = poLandscape
  PrinterSetup.PaperName = 'A4'
  PrinterSetup.PrinterName = 'Default'
  PrinterSetup.mmMarginBottom = 6350
  PrinterSetup.mmMarginLeft = 6350
  PrinterSetup.mmMarginRight = 6350
  PrinterSetup.mmMarginTop = 6350
  PrinterSetup.mmPaperHeight = 210000
  PrinterSetup.mmPaperWidth = 297000
  PrinterSetup.PaperSize = 9
  Units = utMillimeters
  Version = '7.04'
  mmColumnWidth = 0
  DataPipelineName = 'plJournal'
  object ppHeaderBand1: TppHeaderBand
    mmBottomOffset = 0
    mmHeight = 12000
    mmPrintPosition = 0
    object ppLabel1: TppLabel
      UserName = 'Label1'
      Caption = 'CHECKING REPORT'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Name = 'Arial'
      Font.Size = 12
      Font.Style = [fsBold]
      Transparent = True
      mmHeight = 5000
      mmLeft = 0
      mmTop = 0
      mmWidth = 60000
      BandType = 0
    end
    object ppSystemVariable1: TppSystemVariable
      UserName = 'SystemVariable1'
      VarType = vtPageSetDesc
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Name = 'Arial'
      Font.Size = 8
      Font.Style = []
      Transparent = True
      mmHeight = 4000
      mmLeft = 200000
      mmTop = 0
      mmWidth = 40000
      BandType = 0
    end
  end
  object ppDetailBand1: TppDetailBand
    mmBottomOffset = 0
    mmHeight = 5000
    mmPrintPosition = 0
    object ppDBText1: TppDBText
      UserName = 'DBText1'
      DataField = 'GLCODE'
      DataPipeline = plJournal
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Name = 'Arial'
      Font.Size = 8
      Font.Style = []
      Transparent = True
      DataPipelineName = 'plJournal'
      mmHeight = 4000
      mmLeft = 0
      mmTop = 0
      mmWidth = 30000
      BandType = 4
    end
  end
  object ppFooterBand1: TppFooterBand
    mmBottomOffset = 0
    mmHeight = 8000
    mmPrintPosition = 0
  end
  object ppGroup1: TppGroup
    BreakName = 'GLCODE'
    DataPipeline = plJournal
    UserName = 'Group1'
    mmNewColumnThreshold = 0
    mmNewPageThreshold = 0
    DataPipelineName = 'plJournal'
    object ppGroupHeaderBand1: TppGroupHeaderBand
      mmBottomOffset = 0
      mmHeight = 0
      mmPrintPosition = 0
    end
    object ppGroupFooterBand1: TppGroupFooterBand
      mmBottomOffset = 0
      mmHeight = 5000
      mmPrintPosition = 0
      object ppDBCalc1: TppDBCalc
        UserName = 'DBCalc1'
        DataField = 'DEBIT'
        DataPipeline = plJournal
        DisplayFormat = '#####0.00'
        ResetGroup = ppGroup1
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clBlack
        Font.Name = 'Arial'
        Font.Size = 8
        Font.Style = [fsBold]
        Transparent = True
        DataPipelineName = 'plJournal'
        mmHeight = 4000
        mmLeft = 200000
        mmTop = 0
        mmWidth = 30000
        BandType = 5
        GroupNo = 0
      end
    end
  end
end
)";

// Gives a text component the fonts and the place the layout gives it.
template <typename T>
T* Place(T* text, const char* name, const char* userName, TppBand* band, Integer size, bool bold, Integer left,
         Integer width, Integer height) {
  // T stays the concrete class, so the caller can go on with setters that only that class has,
  // such as SetVarType or SetDataField.
  text->SetName(name);
  text->SetUserName(userName);
  text->SetBand(band);
  text->Font()->SetCharset(DEFAULT_CHARSET);
  text->Font()->SetColor(clBlack);
  text->Font()->SetName("Arial");
  // Must stay ahead of the width and height below, which then have the last word on the size, as
  // in the layout text.
  text->Font()->SetSize(size);
  text->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
  text->SetTransparent(true);
  text->SetmmHeight(height);
  text->SetmmLeft(left);
  // In this layout each text stands at the top of its band, so there is no parameter for it.
  text->SetmmTop(0);
  text->SetmmWidth(width);
  return text;
}

// The layout above, built in code on the form that holds the pipeline.
TppReport* BuildCheckingReport(TComponent* form, TppDBPipeline* pipeline) {
  auto* report = new TppReport(form);
  report->SetName("ppReport1");
  report->SetAutoStop(false);
  report->SetDataPipeline(pipeline);
  // "Page 5 of 5" needs the number of pages before the first page is final, which takes a pass of
  // its own.
  report->SetPassSetting(psTwoPass);
  TppPrinterSetup* setup = report->PrinterSetup();
  setup->SetDocumentName("Journal");
  setup->SetOrientation(poLandscape);
  setup->SetPaperName("A4");
  setup->SetPrinterName("Default");
  // The text gives margins and paper size under PrinterSetup, while the code sets them on the page
  // definition. The values are thousandths of a millimetre: 297000 is the 297 mm long side of A4,
  // given as the width because the page is landscape.
  TppPageDef* page = report->PageDef();
  page->SetmmMarginBottom(6350);
  page->SetmmMarginLeft(6350);
  page->SetmmMarginRight(6350);
  page->SetmmMarginTop(6350);
  page->SetmmHeight(210000);
  page->SetmmWidth(297000);
  report->SetUnits(utMillimeters);

  // Hands the band back so that a new one can be named, sized and attached in one expression.
  auto band = [&](TppBand* b, const char* name, Integer height) {
    b->SetName(name);
    b->SetmmHeight(height);
    return b;
  };
  TppBand* header = band(new TppHeaderBand(form), "ppHeaderBand1", 12000);
  header->SetReport(report);
  TppBand* detail = band(new TppDetailBand(form), "ppDetailBand1", 5000);
  detail->SetReport(report);
  // The footer holds nothing, but its 8000 still count: 210000 less two margins of 6350, the
  // header's 12000 and this leave 177300 for the body, which is 35 bands of 5000.
  band(new TppFooterBand(form), "ppFooterBand1", 8000)->SetReport(report);

  // The caption comes before the size, as in the layout: the size given last stands.
  auto* label = new TppLabel(form);
  label->SetCaption("CHECKING REPORT");
  Place(label, "ppLabel1", "Label1", header, 12, true, 0, 60000, 5000);
  auto* pages = Place(new TppSystemVariable(form), "ppSystemVariable1", "SystemVariable1", header, 8, false, 200000,
                      40000, 4000);
  // Prints the page number together with the count, the "Page 5 of 5" that the test looks for.
  pages->SetVarType(vtPageSetDesc);
  auto* code = Place(new TppDBText(form), "ppDBText1", "DBText1", detail, 8, false, 0, 30000, 4000);
  code->SetDataPipeline(pipeline);
  code->SetDataField("GLCODE");

  // The group joins the report before its two bands join the group, and it breaks on the same
  // field by which the query sorts.
  auto* group = new TppGroup(form);
  group->SetName("ppGroup1");
  group->SetUserName("Group1");
  group->SetReport(report);
  group->SetDataPipeline(pipeline);
  group->SetBreakName("GLCODE");
  auto* groupHeader = new TppGroupHeaderBand(form);
  groupHeader->SetName("ppGroupHeaderBand1");
  groupHeader->SetGroup(group);
  // With no height the group header takes no room, so the body consists of details and sub totals
  // only.
  groupHeader->SetmmHeight(0);
  auto* groupFooter = new TppGroupFooterBand(form);
  groupFooter->SetName("ppGroupFooterBand1");
  groupFooter->SetGroup(group);
  groupFooter->SetmmHeight(5000);
  auto* sum = Place(new TppDBCalc(form), "ppDBCalc1", "DBCalc1", groupFooter, 8, true, 200000, 30000, 4000);
  sum->SetDataPipeline(pipeline);
  sum->SetDataField("DEBIT");
  sum->SetDisplayFormat("#####0.00");
  // Starts the sum again for each GL code. Without it the footers would show a running total
  // instead of a sub total, and the pages would differ from the loaded report's.
  sum->SetResetGroup(group);
  return report;
}

// Fixture that holds what both versions share: the table, the clock, the text measurer and the
// devices. Forms and reports are left to the test, which needs two of each side by side.
class JournalLayoutText : public JournalTables {
 protected:
  // A form with the pipeline plJournal over its own query of the ledger, and a report on it.
  struct JournalForm {
    // The order of the members matters: they are destroyed from the last to the first, so the form
    // with its pipeline goes before the source and the query it reads through.
    std::unique_ptr<TAdsQuery> query;
    TDataSource source{nullptr};
    std::unique_ptr<TJournalForm> form = std::make_unique<TJournalForm>();
    // Plain pointers into what was created on the form; this struct does not delete them.
    TppDBPipeline* pipeline = nullptr;
    TppReport* report = nullptr;
  };

  void SetUp() override {
    JournalTables::SetUp();
    EnsureGuiApplication();
    RegisterJournalClasses();
    // Comes before any call of Prepare, whose query reads this table.
    CreateGroupedJournalTable(kRows);
  }

  // Fills f in place. The pipeline is given the address of f.source, so f must not be moved or
  // copied afterwards.
  void Prepare(JournalForm& f, const char* formName) {
    f.query = Query("SELECT * FROM GLCOST ORDER BY GLCODE, LINE");
    f.source.SetDataSet(f.query.get());
    f.form->SetName(formName);
    f.pipeline = new TppDBPipeline(f.form.get());
    // This is the name the layout text uses in its DataPipeline lines, so it must be set before
    // the text is loaded. Both forms use the same name, each for its own pipeline.
    f.pipeline->SetName("plJournal");
    f.pipeline->SetDataSource(&f.source);
  }

  // The final pages of a whole print job.
  std::vector<std::string> Print(TppReport* report) {
    // Each call makes a device on the report's own publisher, so the pages of the two reports
    // never mix.
    auto* device = ppNewPageDumpDevice(&devices, report->Publisher());
    device->Clear();
    // Switched on only around the request, because the page numbers are shown properly only during
    // a print job.
    report->SetPrinting(true);
    TppPageRequest request;
    request.SetPageSetting(psAll);
    report->PageRequested(nullptr, &request);
    report->SetPrinting(false);
    std::vector<std::string> pages;
    // Keeps finished pages only; the marker matches the end of a page's first line.
    for (const auto& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    // The forms are local to the test and die before the fixture's devices, so the device is cut
    // loose from the publisher here, after its pages have been copied.
    device->SetPublisher(nullptr);
    return pages;
  }

  // Together with the sub totals this gives 143 bands: four full pages hold 140, and the fifth
  // takes the remaining 3.
  static constexpr int kRows = 120;
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 9, 0, 0, 0)};
  TppDumpTextMeasurer measurer;
  TComponent devices{nullptr};
};

TEST_F(JournalLayoutText, TheTextLayoutPrintsTheSamePagesAsTheReportBuiltInCode) {
  JournalForm built;
  Prepare(built, "frmBuilt");
  built.report = BuildCheckingReport(built.form.get(), built.pipeline);

  JournalForm loaded;
  Prepare(loaded, "frmLoaded");
  // Created on the form that already holds plJournal, so that the names in the text are looked up
  // there. The page setup, bands and group all come from the text.
  loaded.report = new TppReport(loaded.form.get());
  loaded.report->SetName("ppReport1");
  TStringStream layout(kCheckingLayout);
  loaded.report->Template()->LoadFromStream(layout);

  // Comparing pointers shows that the name led to the pipeline of this form and not to the one of
  // the same name on the other form. The checks that stop the test come first, since GetGroup(0)
  // needs a group to exist.
  ASSERT_EQ(loaded.report->DataPipeline(), loaded.pipeline);
  ASSERT_EQ(loaded.report->GetGroupCount(), 1);
  EXPECT_EQ(loaded.report->GetGroup(0)->DataPipeline(), loaded.pipeline);
  EXPECT_EQ(loaded.report->PassSetting(), psTwoPass);
  // Checked on both reports, because equal pages alone would not show that the intended paper size
  // was used.
  for (TppReport* report : {built.report, loaded.report}) {
    EXPECT_EQ(report->PageDef()->mmWidth(), 297000);
    EXPECT_EQ(report->PageDef()->mmHeight(), 210000);
  }

  const std::vector<std::string> expected = Print(built.report);
  const std::vector<std::string> pages = Print(loaded.report);
  // 120 rows and 23 sub totals, 35 bands a page between the header and the footer.
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_NE(expected[4].find("text=\"Page 5 of 5\""), std::string::npos) << expected[4];
  // Counts lines that begin with the command of a calculated field. The trailing space keeps out
  // longer command names, and the page number uses the shorter TppDrawVar, so only the sums in the
  // group footers count.
  int subTotals = 0;
  for (const std::string& page : expected)
    for (const std::string& line : ppSplitDumpLines(page)) subTotals += line.rfind("TppDrawVariable ", 0) == 0;
  EXPECT_EQ(subTotals, kGlCodes);
  // Stops on a different number of pages, so the loop below can index both lists with the same
  // number.
  ASSERT_EQ(pages.size(), expected.size());
  for (std::size_t page = 0; page < pages.size(); ++page)
    EXPECT_PAGE_DUMP(expected[page], pages[page]) << "page " << page + 1;
}

}  // namespace journallayouttexttest
