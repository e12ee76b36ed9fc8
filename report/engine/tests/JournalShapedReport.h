// A report shaped like the payroll's general ledger journal, over a real GLCOST-shaped table
// read through the database layer: a header with the company (filled in by OnGetText), a
// "Date :" label and column titles; a detail band of data texts whose amount shows only in
// its debit or its credit column; a footer; Letter landscape. Every length is set here so
// that tests can work out each page's dump from the constants below. A grouped variant, the
// journal by GL code with sub totals, stands beside it over its own table. Tests of other
// folders include it as "report/engine/tests/JournalShapedReport.h".
#pragma once

#include <cstdio>
#include <string>

#include "platform/components/ClassRegistry.h"
#include "platform/components/tests/StreamRoot.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/PipelineTables.h"

// The form the report lives on: it owns every part and publishes the text handlers, so that
// the layout streams with its handlers named.
class TJournalForm : public TStreamRoot {
  KOVAR_CLASS(TJournalForm, TStreamRoot)
  using OwnerType = TComponent;

  explicit TJournalForm(TComponent* AOwner = nullptr) : TStreamRoot(AOwner) {}

  static constexpr const char* kCompanyName = "HARBOUR STREET TRADERS LTD";

  void CompanyGetText(TObject* Sender, String& Text) {
    (void)Sender;
    Text = kCompanyName;
  }
  // The amount belongs in the debit column only for a debit line, and the converse.
  void DebitGetText(TObject* Sender, String& Text) {
    (void)Sender;
    if (Side() != "D") Text.clear();
  }
  void CreditGetText(TObject* Sender, String& Text) {
    (void)Sender;
    if (Side() != "C") Text.clear();
  }

  static void Publish(TPublisher<TJournalForm>& p) {
    p.Method("CompanyGetText", &TJournalForm::CompanyGetText);
    p.Method("DebitGetText", &TJournalForm::DebitGetText);
    p.Method("CreditGetText", &TJournalForm::CreditGetText);
  }

 private:
  String Side() {
    auto* pipeline = dynamic_cast<TppDBPipeline*>(FindComponent("plGLCost"));
    return pipeline ? pipeline->GetFieldAsString("DEBIT_CREDIT") : String();
  }
};

// The classes a journal layout names, registered once.
inline void RegisterJournalClasses() {
  static const bool registered = [] {
    RegisterDataClasses();
    RegisterPipelineClasses();
    RegisterReportClasses();
    RegisterStandardReportComponents();
    RegisterClass(TJournalForm::StaticClass());
    return true;
  }();
  (void)registered;
}

// Lengths in mm thousandths. Letter landscape with quarter-inch margins; the header takes
// the top of every page and the footer sits on the bottom margin, so the detail rows run
// from kDetailTop down to kPageBottom, kDetailHeight each.
namespace journal {
inline constexpr Integer kPaperWidth = 279400, kPaperHeight = 215900, kMargin = 6350;
inline constexpr Integer kHeaderHeight = 24000, kDetailHeight = 5000, kFooterHeight = 10000;
inline constexpr Integer kDetailTop = kMargin + kHeaderHeight;
inline constexpr Integer kFooterTop = kPaperHeight - kMargin - kFooterHeight;
inline constexpr Integer kPageBottom = kFooterTop;
inline constexpr Integer kRowsPerPage = (kPageBottom - kDetailTop) / kDetailHeight;
// Where each data text stands in the detail band: left, width; all 500 from the band's top
// and 4000 high.
inline constexpr Integer kTextTop = 500, kTextHeight = 4000;
struct Column {
  const char* name;
  const char* field;
  Integer left, width;
  bool right;
};
inline constexpr Column kColumns[] = {{"dbCostCentre", "COST_CENTRE", 0, 25000, false},
                                      {"dbGLCode", "GLCODE", 30000, 35000, false},
                                      {"dbGLDesc", "GLDESC", 70000, 60000, false},
                                      {"dbDebitCredit", "DEBIT_CREDIT", 135000, 5000, false},
                                      {"dbDebit", "AMOUNT", 150000, 30000, true},
                                      {"dbCredit", "AMOUNT", 190000, 30000, true}};
// The header's labels: name, caption, left, top (AutoSize: as wide as the caption).
struct Caption {
  const char* name;
  const char* caption;
  Integer left, top;
};
inline constexpr Caption kHeaderLabels[] = {{"lblCompany", "Company", 0, 1000},
                                            {"lblDate", "Date :", 220000, 1000},
                                            {"lblCostCentre", "Cost Centre", 0, 14000},
                                            {"lblGLCode", "GL Code", 30000, 14000},
                                            {"lblGLDesc", "Description", 70000, 14000},
                                            {"lblDC", "D/C", 135000, 14000},
                                            {"lblDebit", "Debit", 150000, 14000},
                                            {"lblCredit", "Credit", 190000, 14000}};
inline constexpr Caption kFooterLabel = {"lblFooter", "General ledger journal", 0, 3000};
inline constexpr const char* kTitleFont = "Arial 10 bold $000000";
inline constexpr const char* kTextFont = "Arial 8 $000000";
}  // namespace journal

// A bold title label of the journals.
inline TppLabel* AddJournalLabel(TComponent* form, TppBand* band, const journal::Caption& c) {
  auto* l = new TppLabel(form);
  l->SetName(c.name);
  l->SetBand(band);
  l->Font()->SetName("Arial");
  l->Font()->SetSize(10);
  l->Font()->SetStyle({fsBold});
  l->Font()->SetColor(clBlack);
  l->SetCaption(c.caption);
  l->SetmmLeft(c.left);
  l->SetmmTop(c.top);
  return l;
}

// The form frmJournal with the pipeline plGLCost over the source.
inline TppDBPipeline* NewJournalPipeline(TJournalForm* form, TDataSource* source) {
  RegisterJournalClasses();
  form->SetName("frmJournal");
  auto* pipeline = new TppDBPipeline(form);
  pipeline->SetName("plGLCost");
  pipeline->SetDataSource(source);
  return pipeline;
}

// The report ppReport1, in millimetres, over the pipeline.
inline TppReport* NewJournalReport(TJournalForm* form, TppDataPipeline* pipeline) {
  auto* report = new TppReport(form);
  report->SetName("ppReport1");
  report->SetUnits(utMillimeters);
  report->SetDataPipeline(pipeline);
  return report;
}

// Builds the journal on the form over the data source: pipeline plGLCost, report ppReport1.
inline TppReport* BuildJournalShapedReport(TJournalForm* form, TDataSource* source) {
  using namespace journal;
  auto* pipeline = NewJournalPipeline(form, source);
  auto* report = NewJournalReport(form, pipeline);
  TppPrinterSetup* setup = report->PrinterSetup();
  setup->SetDocumentName("GL Journal");
  TppPageDef* page = report->PageDef();
  // Letter, turned to landscape.
  page->SetmmWidth(kPaperHeight);
  page->SetmmHeight(kPaperWidth);
  setup->SetOrientation(poLandscape);
  page->SetmmMarginLeft(kMargin);
  page->SetmmMarginRight(kMargin);
  page->SetmmMarginTop(kMargin);
  page->SetmmMarginBottom(kMargin);

  auto band = [&](TppBand* b, const char* name, Integer height) {
    b->SetName(name);
    b->SetReport(report);
    b->SetmmHeight(height);
    return b;
  };
  TppBand* header = band(new TppHeaderBand(form), "ppHeaderBand1", kHeaderHeight);
  TppBand* detail = band(new TppDetailBand(form), "ppDetailBand1", kDetailHeight);
  TppBand* footer = band(new TppFooterBand(form), "ppFooterBand1", kFooterHeight);

  for (const Caption& c : kHeaderLabels) {
    TppLabel* l = AddJournalLabel(form, header, c);
    if (std::string(c.name) == "lblCompany") l->OnGetText = TppGetTextEvent(form, &TJournalForm::CompanyGetText);
  }
  AddJournalLabel(form, footer, kFooterLabel);

  for (const Column& c : kColumns) {
    auto* t = new TppDBText(form);
    t->SetName(c.name);
    t->SetBand(detail);
    t->SetDataPipeline(pipeline);
    t->SetDataField(c.field);
    t->Font()->SetName("Arial");
    t->Font()->SetSize(8);
    t->Font()->SetColor(clBlack);
    t->SetmmLeft(c.left);
    t->SetmmTop(kTextTop);
    t->SetmmWidth(c.width);
    t->SetmmHeight(kTextHeight);
    if (c.right) {
      t->SetTextAlignment(taRightJustified);
      t->SetDisplayFormat("#####0.00");
    }
    if (std::string(c.name) == "dbDebit") t->OnGetText = TppGetTextEvent(form, &TJournalForm::DebitGetText);
    if (std::string(c.name) == "dbCredit") t->OnGetText = TppGetTextEvent(form, &TJournalForm::CreditGetText);
  }
  return report;
}

// The grouped journal: the ledger lines by GL code on A4 portrait in two passes. The header
// holds the company, "Date :" with the print date, "Page n of m" and the column titles; each
// detail row its running number ("NO"), GL code, description, debit and credit; each GL code
// closes with "Sub Total " and the sums of its debits and credits; the summary with the grand
// totals. The group header is empty, so that only the footers take room between the runs.
namespace groupedjournal {
inline constexpr Integer kPaperWidth = 210000, kPaperHeight = 297000, kMargin = 6350;
inline constexpr Integer kHeaderHeight = 30000, kRowHeight = 5000, kFooterHeight = 8000;
inline constexpr Integer kBodyTop = kMargin + kHeaderHeight;
inline constexpr Integer kFooterTop = kPaperHeight - kMargin - kFooterHeight;
// Every body band (detail, group footer, summary) is one row high, its texts 500 from its top.
inline constexpr Integer kRowsPerPage = (kFooterTop - kBodyTop) / kRowHeight;
inline constexpr Integer kTextTop = 500, kTextHeight = 4000;
inline constexpr const char* kDateFormat = "dd/mm/yyyy";
inline constexpr const char* kMoneyFormat = "#####0.00";
// The columns of the body bands: left, width; the amounts stand right-justified.
inline constexpr Integer kNoLeft = 0, kNoWidth = 12000;
inline constexpr Integer kCodeLeft = 15000, kCodeWidth = 30000;
inline constexpr Integer kDescLeft = 50000, kDescWidth = 55000;
inline constexpr Integer kDebitLeft = 110000, kCreditLeft = 150000, kAmountWidth = 35000;
// The header: labels at their places (as wide as their captions), the two system variables
// with a fixed width.
inline constexpr journal::Caption kHeaderLabels[] = {{"lblCompany", "Company", 0, 1000},
                                                     {"lblDate", "Date :", 130000, 1000},
                                                     {"lblNo", "NO", kNoLeft, 20000},
                                                     {"lblGLCode", "GL Code", kCodeLeft, 20000},
                                                     {"lblGLDesc", "Description", kDescLeft, 20000},
                                                     {"lblDebit", "Debit", kDebitLeft, 20000},
                                                     {"lblCredit", "Credit", kCreditLeft, 20000}};
inline constexpr Integer kDateLeft = 140000, kPageLeft = 130000, kPageTop = 7000, kVarWidth = 60000;
inline constexpr journal::Caption kSubTotal = {"lblSubTotal", "Sub Total ", kDescLeft, kTextTop};
inline constexpr journal::Caption kGrandTotal = {"lblGrandTotal", "Grand Total", kDescLeft, kTextTop};
inline constexpr journal::Caption kFooterLabel = {"lblFooter", "General ledger journal", 0, 2000};
}  // namespace groupedjournal

// Places a text of the grouped journal's body in its band with the body font.
template <typename T>
T* PlaceGroupedJournalText(T* text, const char* name, TppBand* band, Integer left, Integer top, Integer width) {
  text->SetName(name);
  text->SetBand(band);
  text->Font()->SetName("Arial");
  text->Font()->SetSize(8);
  text->Font()->SetColor(clBlack);
  text->SetmmLeft(left);
  text->SetmmTop(top);
  text->SetmmWidth(width);
  text->SetmmHeight(groupedjournal::kTextHeight);
  return text;
}

// A data text, or a calculation over a field, of the grouped journal's body.
template <typename T>
T* AddGroupedJournalDataText(TComponent* form, TppBand* band, TppDataPipeline* pipeline, const char* name,
                             const char* field, Integer left, Integer width) {
  auto* t = PlaceGroupedJournalText(new T(form), name, band, left, groupedjournal::kTextTop, width);
  t->SetDataPipeline(pipeline);
  t->SetDataField(field);
  return t;
}

// An amount column: right-justified money.
template <typename T>
T* AddGroupedJournalAmount(TComponent* form, TppBand* band, TppDataPipeline* pipeline, const char* name,
                           const char* field, Integer left) {
  auto* t = AddGroupedJournalDataText<T>(form, band, pipeline, name, field, left, groupedjournal::kAmountWidth);
  t->SetTextAlignment(taRightJustified);
  t->SetDisplayFormat(groupedjournal::kMoneyFormat);
  return t;
}

// Builds the grouped journal on the form over the data source: pipeline plGLCost, report
// ppReport1, group ppGroup1 on GLCODE.
inline TppReport* BuildGroupedJournalReport(TJournalForm* form, TDataSource* source) {
  using namespace groupedjournal;
  auto* pipeline = NewJournalPipeline(form, source);
  auto* report = NewJournalReport(form, pipeline);
  report->SetPassSetting(psTwoPass);
  report->PrinterSetup()->SetDocumentName("GL Journal by account");
  ppSetPageSize(report->PageDef(), kPaperWidth, kPaperHeight, kMargin);

  auto band = [&](TppBand* b, const char* name, Integer height) {
    b->SetName(name);
    b->SetReport(report);
    b->SetmmHeight(height);
    return b;
  };
  TppBand* header = band(new TppHeaderBand(form), "ppHeaderBand1", kHeaderHeight);
  TppBand* detail = band(new TppDetailBand(form), "ppDetailBand1", kRowHeight);
  TppBand* summary = band(new TppSummaryBand(form), "ppSummaryBand1", kRowHeight);
  TppBand* footer = band(new TppFooterBand(form), "ppFooterBand1", kFooterHeight);

  auto* group = new TppGroup(form);
  group->SetName("ppGroup1");
  group->SetReport(report);
  group->SetDataPipeline(pipeline);
  group->SetBreakName("GLCODE");
  auto* groupHeader = new TppGroupHeaderBand(form);
  groupHeader->SetName("ppGroupHeaderBand1");
  groupHeader->SetGroup(group);
  groupHeader->SetmmHeight(0);
  auto* groupFooter = new TppGroupFooterBand(form);
  groupFooter->SetName("ppGroupFooterBand1");
  groupFooter->SetGroup(group);
  groupFooter->SetmmHeight(kRowHeight);

  for (const journal::Caption& c : kHeaderLabels) {
    TppLabel* l = AddJournalLabel(form, header, c);
    if (std::string(c.name) == "lblCompany") l->OnGetText = TppGetTextEvent(form, &TJournalForm::CompanyGetText);
  }
  auto* printDate =
      PlaceGroupedJournalText(new TppSystemVariable(form), "svPrintDate", header, kDateLeft, 1000, kVarWidth);
  printDate->SetAutoSize(false);
  printDate->SetVarType(vtPrintDateTime);
  printDate->SetDisplayFormat(kDateFormat);
  auto* pageSet =
      PlaceGroupedJournalText(new TppSystemVariable(form), "svPageSet", header, kPageLeft, kPageTop, kVarWidth);
  pageSet->SetAutoSize(false);
  pageSet->SetVarType(vtPageSetDesc);

  auto* number = AddGroupedJournalDataText<TppDBCalc>(form, detail, pipeline, "calcNo", "", kNoLeft, kNoWidth);
  number->SetDBCalcType(dcCount);
  number->SetDisplayFormat("0");
  AddGroupedJournalDataText<TppDBText>(form, detail, pipeline, "dbGLCode", "GLCODE", kCodeLeft, kCodeWidth);
  AddGroupedJournalDataText<TppDBText>(form, detail, pipeline, "dbGLDesc", "GLDESC", kDescLeft, kDescWidth);
  AddGroupedJournalAmount<TppDBText>(form, detail, pipeline, "dbDebit", "DEBIT", kDebitLeft)->SetBlankWhenZero(true);
  AddGroupedJournalAmount<TppDBText>(form, detail, pipeline, "dbCredit", "CREDIT", kCreditLeft)->SetBlankWhenZero(true);

  AddJournalLabel(form, groupFooter, kSubTotal);
  // The sub totals start again with each GL code.
  auto subTotal = [&](const char* name, const char* field, Integer left) {
    AddGroupedJournalAmount<TppDBCalc>(form, groupFooter, pipeline, name, field, left)->SetResetGroup(group);
  };
  subTotal("calcSubDebit", "DEBIT", kDebitLeft);
  subTotal("calcSubCredit", "CREDIT", kCreditLeft);

  AddJournalLabel(form, summary, kGrandTotal);
  AddGroupedJournalAmount<TppDBCalc>(form, summary, pipeline, "calcTotalDebit", "DEBIT", kDebitLeft);
  AddGroupedJournalAmount<TppDBCalc>(form, summary, pipeline, "calcTotalCredit", "CREDIT", kCreditLeft);

  AddJournalLabel(form, footer, kFooterLabel);
  return report;
}

// A GLCOST-shaped table whose amounts carry a thousandth, so that rounding to cents shows:
// row 1 holds 2.675, which prints "2.68".
class JournalTables : public PipelineTables {
 protected:
  static Int64 AmountMills(int row) { return (row * 2675LL) % 1000000; }
  static String Side(int row) { return row % 3 ? "D" : "C"; }

  // The amount as the journal prints it: rounded half up to cents, two decimals.
  static std::string AmountText(int row) {
    const Int64 cents = (AmountMills(row) + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
  }

  void CreateJournalTable(int rows) {
    TableDefinition d;
    d.AddField("DEBIT_CREDIT", ADS_STRING, 1)
        .AddField("COST_CENTRE", ADS_STRING, 8)
        .AddField("GLCODE", ADS_STRING, 30)
        .AddField("EMPCODE", ADS_STRING, 12)
        .AddField("AMOUNT", ADS_CURDOUBLE)
        .AddField("GLDESC", ADS_STRING, 40)
        .AddField("LINE", ADS_INTEGER)
        .AddIndex("LINE", "LINE");
    Create("GLCOST", d);
    ADSHANDLE raw = RawOpen("GLCOST");
    for (int row = 1; row <= rows; ++row) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "DEBIT_CREDIT", Side(row));
      Text(raw, "COST_CENTRE", CostCentre(row));
      Text(raw, "GLCODE", GlCode(row));
      Text(raw, "EMPCODE", "E" + std::to_string(row % 17));
      Raw(raw, "AMOUNT", LeDouble(static_cast<double>(AmountMills(row)) / 1000));
      Text(raw, "GLDESC", Description(row));
      Raw(raw, "LINE", Le32(row));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  // The grouped journal's table: the lines of 23 GL codes stored interleaved, each line's
  // amount in whole cents in its DEBIT or its CREDIT column (the other holding 0).
  static constexpr int kGlCodes = 23;
  static String GroupedGlCode(int row) { return "GL" + Padded(1 + (row * 7) % kGlCodes, 3); }
  static Int64 DebitCents(int row) { return Side(row) == "D" ? AmountCents(row) : 0; }
  static Int64 CreditCents(int row) { return Side(row) == "C" ? AmountCents(row) : 0; }

  void CreateGroupedJournalTable(int rows) {
    TableDefinition d = GlCostFields();
    d.AddIndex("LINE", "LINE");
    Create("GLCOST", d);
    ADSHANDLE raw = RawOpen("GLCOST");
    for (int row = 1; row <= rows; ++row) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "DEBIT_CREDIT", Side(row));
      Text(raw, "COST_CENTRE", CostCentre(row));
      Text(raw, "GLCODE", GroupedGlCode(row));
      Text(raw, "EMPCODE", "E" + std::to_string(row % 17));
      Raw(raw, "AMOUNT", LeDouble(static_cast<double>(AmountCents(row)) / 100));
      Text(raw, "GLDESC", Description(row));
      Raw(raw, "LINE", Le32(row));
      Raw(raw, "CREDIT", LeDouble(static_cast<double>(CreditCents(row)) / 100));
      Raw(raw, "DEBIT", LeDouble(static_cast<double>(DebitCents(row)) / 100));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
};

// The journal over a query of the table, owned together: the query outlives the form.
class JournalShapedFixture : public JournalTables {
 protected:
  void Build(int rows) {
    EnsureGuiApplication();
    CreateJournalTable(rows);
    query = Query("SELECT * FROM GLCOST ORDER BY LINE");
    source.SetName("dsGLCost");
    source.SetDataSet(query.get());
    form = std::make_unique<TJournalForm>();
    report = BuildJournalShapedReport(form.get(), &source);
  }

  std::unique_ptr<TAdsQuery> query;
  TDataSource source{nullptr};
  std::unique_ptr<TJournalForm> form;
  TppReport* report = nullptr;
};
