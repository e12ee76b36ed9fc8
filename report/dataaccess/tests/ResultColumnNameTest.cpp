// Every column a query view selects prints, whatever its name holds: letters outside ASCII,
// blanks and quotes, in a plain, DISTINCT, grouped or joined statement alike (the engine reads
// all but the plain one into a result of its own), and under bracket quoting too; a layout that
// names the columns as the engine generated their names before prints them as well.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Streams.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/engine/Field.h"
#include "report/engine/ReportTemplate.h"

namespace resultcolumnnames {

// A folder of its own: sizes ("Größe", Qty, CustNo) and owners (CustNo, Name).
class SizesFolder {
 public:
  static SizesFolder& Instance() {
    static SizesFolder folder;
    return folder;
  }
  const std::string& Path() const { return path_; }
  std::unique_ptr<TAdsConnection> Connect() const {
    auto connection = std::make_unique<TAdsConnection>(nullptr);
    connection->SetConnectPath(path_);
    connection->SetLoginPrompt(false);
    connection->Connect();
    return connection;
  }

 private:
  SizesFolder() {
    char pattern[] = "/tmp/dataaccess-names-XXXXXX";
    root_ = mkdtemp(pattern);
    path_ = root_;
    std::unique_ptr<TAdsConnection> connection = Connect();
    for (const char* statement :
         {"CREATE TABLE sizes (\"Gr\xC3\xB6\xC3\x9F" "e\" CHAR(10), Qty INTEGER, CustNo INTEGER)",
          "CREATE TABLE owners (CustNo INTEGER, Name CHAR(10))", "INSERT INTO sizes VALUES ('S', 1, 1)",
          "INSERT INTO sizes VALUES ('M', 2, 1)", "INSERT INTO sizes VALUES ('S', 3, 2)",
          "INSERT INTO owners VALUES (1, 'Ann')", "INSERT INTO owners VALUES (2, 'Bob')"}) {
      TAdsQuery query(nullptr);
      query.SetAdsConnection(connection.get());
      query.SQL()->SetText(statement);
      query.ExecSQL();
    }
  }
  ~SizesFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_, path_;
};

const String kSize = "Gr\xC3\xB6\xC3\x9F" "e";

class ResultColumnNames : public testing::Test {
 protected:
  // The rows of a statement on the folder, each as its values joined by "|".
  static Lines Rows(const String& aText) {
    std::unique_ptr<TAdsConnection> connection = SizesFolder::Instance().Connect();
    TAdsQuery query(nullptr);
    query.SetAdsConnection(connection.get());
    query.SQL()->SetText(aText);
    query.Open();
    Lines rows;
    for (query.First(); !query.Eof(); query.Next())
      for (Integer i = 0; i < query.Fields()->Count(); ++i) rows.push_back(query.Fields()->Fields(i)->AsString());
    return rows;
  }

  // Prints every column of the view on the shop's report, side by side, one band per row.
  static Lines PrintAll(ShopReport& aShop, TdaQueryDataView* aView) {
    TppDataPipeline* pipeline = aView->GetDataPipeline(0);
    aView->SetActive(true);  // brings the pipeline's fields in step with the query
    std::vector<String> names;
    for (int i = 0; i < pipeline->GetFieldCount(); ++i) names.push_back(pipeline->GetField(i)->FieldName());
    aView->SetActive(false);
    aShop.report->SetDataPipeline(pipeline);
    auto* band = new TppDetailBand(aShop.form.get());
    band->SetReport(aShop.report);
    band->SetmmHeight(5000);
    Integer left = 0;
    for (const String& name : names) {
      ShopReport::AddText(aShop.form.get(), band, pipeline, name, left);
      left += 40000;
    }
    return ShopReport::Printed(aShop.report, aShop.form.get());
  }
};

TEST_F(ResultColumnNames, EveryColumnPrintsInEveryShapeOfStatement) {
  const String folder = SizesFolder::Instance().Path();
  const String size = "\"" + kSize + "\"";
  struct Case {
    const char* name;
    std::function<TdaADSQueryDataView*(ShopReport&)> build;
    String reference;
  };
  auto sizes = [&](ShopReport& aShop, std::initializer_list<const char*> aFields) {
    TdaADSQueryDataView* view = aShop.NewView("sizes", {}, folder);
    ShopReport::Select(*view->SQL(), kSize);
    for (const char* field : aFields) ShopReport::Select(*view->SQL(), field);
    ShopReport::OrderBy(*view->SQL(), kSize);
    return view;
  };
  auto sum = [](TdaSQL& sql, const String& aField) {
    for (int i = 0; i < sql.AvailableFieldCount(); ++i)
      if (sql.AvailableFields(i)->FieldName() == aField) return sql.AddCalculation(i);
    ADD_FAILURE() << aField;
    return static_cast<TdaCalculation*>(nullptr);
  };
  const Case cases[] = {
      {"plain", [&](ShopReport& t) { return sizes(t, {"Qty"}); },
       "SELECT " + size + ", Qty FROM sizes ORDER BY 1, 2"},
      {"distinct",
       [&](ShopReport& t) {
         TdaADSQueryDataView* v = sizes(t, {});
         v->SQL()->SetDistinct(true);
         return v;
       },
       "SELECT DISTINCT " + size + " FROM sizes ORDER BY 1"},
      {"grouped",
       [&](ShopReport& t) {
         TdaADSQueryDataView* v = sizes(t, {});
         sum(*v->SQL(), "Qty");
         return v;
       },
       "SELECT " + size + ", SUM(Qty) FROM sizes GROUP BY 1 ORDER BY 1"},
      {"joined",
       [&](ShopReport& t) {
         TdaADSQueryDataView* v = sizes(t, {"Qty"});
         TdaSQL* sql = v->SQL();
         for (int i = 0; i < sql->AvailableTableCount(); ++i)
           if (sql->AvailableTables(i)->TableName() == "owners") sql->AddTable(i);
         ShopReport::Select(*sql, "Name");
         return v;
       },
       "SELECT s." + size + ", s.Qty, o.Name FROM sizes s, owners o WHERE o.CustNo = s.CustNo ORDER BY 1, 2"},
      // Column aliases set by hand, with a blank, a quote, a bracket, and one equal to the
      // summed field's name.
      {"hand-set aliases, grouped",
       [&](ShopReport& t) {
         TdaADSQueryDataView* v = sizes(t, {});
         v->SQL()->SelectFields(0)->SetSQLFieldName("The \"Size\"");
         sum(*v->SQL(), "Qty")->SetSQLFieldName("Qty");
         return v;
       },
       "SELECT " + size + ", SUM(Qty) FROM sizes GROUP BY 1 ORDER BY 1"},
      {"hand-set aliases in brackets, grouped",
       [&](ShopReport& t) {
         TdaADSQueryDataView* v = sizes(t, {});
         v->SQL()->SetDatabaseType(dtMSAccess);
         v->SQL()->SelectFields(0)->SetSQLFieldName("a\"b]c");
         sum(*v->SQL(), "Qty")->SetSQLFieldName("Total Qty");
         return v;
       },
       "SELECT " + size + ", SUM(Qty) FROM sizes GROUP BY 1 ORDER BY 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopReport shop;
    TdaADSQueryDataView* view = c.build(shop);
    view->SQL()->SetModified();
    const Lines expected = Rows(c.reference);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(PrintAll(shop, view), expected) << view->SQL()->SQLText()->Text();
  }
}

// A layout saved while the engine named every column of a result it reads whole by the text of
// the column's name (letters, digits, "_", "%", "$", "#", the rest "_"): its hand-edited query's
// pipeline fields and texts still name the columns so. Read back, each prints the column it named.
TEST_F(ResultColumnNames, ALayoutSavedWithTheEarlierGeneratedNamesPrintsThoseColumns) {
  const String folder = SizesFolder::Instance().Path();
  const String size = "\"" + kSize + "\"";
  struct Case {
    const char* name;
    String sql;
    std::vector<String> earlier;  // the names the layout holds, by hand from the earlier rule
  };
  const Case cases[] = {
      {"blanks, grouped", "SELECT " + size + " AS \"the size\", SUM(Qty) AS \"total qty\" FROM sizes GROUP BY 1 ORDER BY 1",
       {"the_size", "total_qty"}},
      {"a letter outside ASCII, distinct", "SELECT DISTINCT " + size + " FROM sizes ORDER BY 1", {"Gr__e"}},
      {"a quote and a dash, joined",
       "SELECT o.Name AS \"Owner's name\", s.Qty AS \"Qty-1\" FROM sizes s, owners o WHERE o.CustNo = s.CustNo "
       "ORDER BY 2",
       {"Owner_s_name", "Qty_1"}},
      {"one name unchanged beside a changed one, distinct",
       "SELECT DISTINCT Qty, " + size + " AS \"Size %\" FROM sizes ORDER BY 1", {"Qty", "Size_%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines expected = Rows(c.sql);
    ASSERT_FALSE(expected.empty());
    TMemoryStream saved;
    {
      ShopReport shop;
      TdaADSQueryDataView* view = shop.NewView("sizes", {}, folder);
      TdaSQL edited(nullptr);
      edited.Assign(view->SQL());
      TStringList lines;
      lines.SetText(c.sql);
      edited.SetSQLText(&lines);
      view->AssignSQL(&edited);
      TppDataPipeline* pipeline = view->GetDataPipeline(0);
      ASSERT_EQ(pipeline->GetFieldCount(), static_cast<int>(c.earlier.size()));
      shop.report->SetDataPipeline(pipeline);
      auto* band = new TppDetailBand(shop.form.get());
      band->SetReport(shop.report);
      band->SetmmHeight(5000);
      for (std::size_t i = 0; i < c.earlier.size(); ++i) {
        pipeline->GetField(static_cast<int>(i))->SetFieldName(c.earlier[i]);
        ShopReport::AddText(shop.form.get(), band, pipeline, c.earlier[i], static_cast<Integer>(i) * 40000);
      }
      for (int i = 0; i < shop.form->ComponentCount(); ++i)
        if (TComponent* part = shop.form->Components(i); part->Name().empty()) part->SetName("Part" + IntToStr(i));
      shop.report->Template()->SaveToStream(saved);
    }
    TForm form(nullptr);
    form.SetName("Form1");
    auto* report = new TppReport(&form);
    report->SetName("ppReport1");
    saved.SetPosition(0);
    report->Template()->LoadFromStream(saved);
    EXPECT_EQ(ShopReport::Printed(report, &form), expected);
  }
}

}  // namespace resultcolumnnames
