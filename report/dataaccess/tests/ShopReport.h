// Query views over the shop folder (AdsShop.h) on a report of their own: the views made as the
// designer makes them, and the report printed through the page-dump harness.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "platform/data/DataClasses.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/ADSQueryDataView.h"
#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/tests/AdsShop.h"
#include "report/dataaccess/tests/PrintedTexts.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"

namespace shop_report {

using Lines = std::vector<String>;

// Does its work in the constructor so that a single static object can make the three calls, in
// this order, exactly when it is first built.
struct Registrations {
  Registrations() {
    RegisterDataClasses();
    RegisterPipelineClasses();
    RegisterReportClasses();
  }
};

// Fixture whose constructor leaves a form, an empty report on it and the report's data module. A
// test then makes views with NewView, narrows or sorts them through Where and OrderBy on the
// view's SQL, and prints with PrintFields, or with LayOutMasterDetail followed by Printed. The
// layout helpers add bands to the one report, so a second call on the same object adds to the
// first layout instead of replacing it.
class ShopReport {
 public:
  ShopReport() {
    // A function-local static is built once per process, so later fixtures skip the registration.
    static const Registrations registrations;
    EnsureGuiApplication();
    AdsShop::Instance();
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    ppSetPageSize(report->PageDef(), 100000, 200000, 10000);
    module = static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report));
  }

  // The table's name also becomes the pipeline's name. The form owns the returned view, so callers
  // must not delete it.
  TdaADSQueryDataView* NewView(const String& aTable, std::initializer_list<const char*> aFields,
                               const String& aDatabaseName = "Shop") {
    auto* view = new TdaADSQueryDataView(form.get());
    view->SetParent(module);
    view->SetReport(report);
    TdaSQL* sql = view->SQL();
    sql->SetDatabaseName(aDatabaseName);
    sql->SetDatabaseType(dtADS);
    sql->SetSQLType(sqSQL2);
    // Tables are added by their position in the available list, not by name. A name that matches
    // nothing adds no table and reports no failure at this point.
    for (int i = 0; i < sql->AvailableTableCount(); ++i)
      if (sql->AvailableTables(i)->TableName() == aTable) sql->AddTable(i);
    for (const char* field : aFields) Select(*sql, field);
    sql->SetDataPipelineName(aTable);
    view->CreateDefaults();
    view->NameFromSQL();
    return view;
  }
  // Takes the first available field of that exact name, so a name shared by two joined tables
  // gives whichever is listed first. A miss records a test failure but doesn't stop the test, and
  // the caller gets null.
  static TdaField* Select(TdaSQL& sql, const String& aName) {
    for (int i = 0; i < sql.AvailableSelectFieldCount(); ++i)
      if (sql.AvailableSelectFields(i)->FieldName() == aName) return sql.AddSelectField(i);
    ADD_FAILURE() << aName;
    return nullptr;
  }
  // As with Select, the result is null after a miss, so check it before changing the criteria
  // further.
  static TdaCriteria* Where(TdaSQL& sql, const String& aField, TdaCriteriaOperatorType aOperator, const String& aValue) {
    for (int i = 0; i < sql.AvailableCriteriaFieldCount(); ++i)
      if (sql.AvailableCriteriaFields(i)->FieldName() == aField) {
        TdaCriteria* criteria = sql.AddCriteria(i);
        criteria->SetOperator(aOperator);
        criteria->SetValue(aValue);
        return criteria;
      }
    ADD_FAILURE() << aField;
    return nullptr;
  }
  static void OrderBy(TdaSQL& sql, const String& aField) {
    for (int i = 0; i < sql.AvailableOrderByFieldCount(); ++i)
      if (sql.AvailableOrderByFields(i)->FieldName() == aField) {
        sql.AddOrderByField(i);
        return;
      }
    ADD_FAILURE() << aField;
  }

  // The values of a statement's first column on the shop folder, in order.
  static Lines Column(const String& aText) {
    // Declared before the query so that it is destroyed after it: the query holds only a plain
    // pointer to the connection.
    std::unique_ptr<TAdsConnection> connection = AdsShop::Instance().Connect();
    TAdsQuery query(nullptr);
    query.SetAdsConnection(connection.get());
    query.SQL()->SetText(aText);
    query.Open();
    Lines values;
    for (query.First(); !query.Eof(); query.Next()) values.push_back(query.Fields()->Fields(0)->AsString());
    return values;
  }

  static TppDBText* AddText(TComponent* aOwner, TppBand* aBand, TppDataPipeline* aPipeline, const String& aField,
                            Integer aLeft) {
    auto* text = new TppDBText(aOwner);
    text->SetBand(aBand);
    text->SetDataPipeline(aPipeline);
    text->SetDataField(aField);
    // Keeps the width at 40000 whatever the text's length, which PrintFields relies on for its
    // columns.
    text->SetAutoSize(false);
    text->SetmmLeft(aLeft);
    text->SetmmWidth(40000);
    text->SetmmHeight(5000);
    return text;
  }

  // Each master row prints its field, and a subreport under it the detail rows' field.
  void LayOutMasterDetail(TdaDataView* aMaster, const String& aMasterField, TdaDataView* aDetail,
                          const String& aDetailField) {
    TppDataPipeline* masters = aMaster->GetDataPipeline(0);
    TppDataPipeline* details = aDetail->GetDataPipeline(0);
    report->SetDataPipeline(masters);
    auto* band = new TppDetailBand(form.get());
    band->SetReport(report);
    // The band starts at 10000, the master text in the upper 5000 and the subreport below it;
    // dynamic height lets it grow with the number of detail rows.
    band->SetPrintHeight(phDynamic);
    band->SetmmHeight(10000);
    AddText(form.get(), band, masters, aMasterField, 0);
    auto* subReport = new TppSubReport(form.get());
    subReport->SetBand(band);
    subReport->SetmmTop(5000);
    // Must precede the use of the subreport's Report() below, which the child band is attached to.
    subReport->CreateReport(report);
    subReport->SetDataPipeline(details);
    auto* childBand = new TppDetailBand(form.get());
    childBand->SetReport(subReport->Report());
    childBand->SetmmHeight(5000);
    AddText(form.get(), childBand, details, aDetailField, 10000);
    // The layout is saved: every part needs a name.
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (TComponent* part = form->Components(i); part->Name().empty()) part->SetName("Part" + IntToStr(i));
  }

  // Lays the view out as one detail band printing the fields given side by side, and prints it.
  Lines PrintFields(TdaDataView* aView, std::initializer_list<const char*> aFields) {
    TppDataPipeline* pipeline = aView->GetDataPipeline(0);
    report->SetDataPipeline(pipeline);
    auto* band = new TppDetailBand(form.get());
    band->SetReport(report);
    band->SetmmHeight(5000);
    Integer left = 0;
    for (const char* field : aFields) {
      AddText(form.get(), band, pipeline, field, left);
      // The step equals the width AddText sets, so columns touch without overlapping: three fields
      // start at 0, 40000 and 80000.
      left += 40000;
    }
    return Printed(report, form.get());
  }

  // The printed texts of the report's final pages, in print order.
  static Lines Printed(TppCustomReport* aReport, TComponent* aOwner) { return PrintedTexts(aReport, aOwner); }

  // Built before the constructor's body runs, and owner of the report, views and bands, which are
  // freed with it.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  // A plain pointer into the form's components, valid only while the form lives.
  TppReport* report = nullptr;
  TdaDataModule* module = nullptr;
};

}  // namespace shop_report

using shop_report::Lines;
using shop_report::ShopReport;
