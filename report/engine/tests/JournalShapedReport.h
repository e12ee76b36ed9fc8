// A report shaped like the payroll's general ledger journal, over a real GLCOST-shaped table
// read through the database layer: a header with the company (filled in by OnGetText), a
// "Date :" label and column titles; a detail band of data texts whose amount shows only in
// its debit or its credit column; a footer; Letter landscape. Every length is set here so
// that tests can work out each page's dump from the constants below. Tests of other folders
// include it as "report/engine/tests/JournalShapedReport.h".
#pragma once

#include <cstdio>
#include <string>

#include "platform/components/ClassRegistry.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PipelineTables.h"

// The form the report lives on: it owns every part and publishes the text handlers, so that
// the layout streams with its handlers named.
class TJournalForm : public TComponent {
  KOVAR_CLASS(TJournalForm, TComponent)
  using OwnerType = TComponent;

  explicit TJournalForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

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

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (TComponent* c = Components(i); !c->HasParent() && c->Owner() == Root) Proc(c);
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

// Builds the journal on the form over the data source: pipeline plGLCost, report ppReport1.
inline TppReport* BuildJournalShapedReport(TJournalForm* form, TDataSource* source) {
  using namespace journal;
  RegisterJournalClasses();
  form->SetName("frmJournal");
  auto* pipeline = new TppDBPipeline(form);
  pipeline->SetName("plGLCost");
  pipeline->SetDataSource(source);

  auto* report = new TppReport(form);
  report->SetName("ppReport1");
  report->SetUnits(utMillimeters);
  report->SetDataPipeline(pipeline);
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

  auto label = [&](TppBand* b, const Caption& c) {
    auto* l = new TppLabel(form);
    l->SetName(c.name);
    l->SetBand(b);
    l->Font()->SetName("Arial");
    l->Font()->SetSize(10);
    l->Font()->SetStyle({fsBold});
    l->Font()->SetColor(clBlack);
    l->SetCaption(c.caption);
    l->SetmmLeft(c.left);
    l->SetmmTop(c.top);
    return l;
  };
  for (const Caption& c : kHeaderLabels) {
    TppLabel* l = label(header, c);
    if (std::string(c.name) == "lblCompany") l->OnGetText = TppGetTextEvent(form, &TJournalForm::CompanyGetText);
  }
  label(footer, kFooterLabel);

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
