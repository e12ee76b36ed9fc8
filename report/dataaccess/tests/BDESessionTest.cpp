// The desktop-engine session over the class library's tables: a folder of engine tables named by
// an alias, listed as the desktop engine names them, and query views whose local SQL (values in
// double quotation marks) is translated before the engine reads it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/dbtables/Database.h"
#include "platform/dbtables/Query.h"
#include "platform/engine/AliasFile.h"
#include "platform/engine/CompanyMove.h"
#include "platform/engine/tests/PrivateServer.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/BDEQueryDataView.h"
#include "report/dataaccess/BDESession.h"
#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/LocalSQL.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Table.h"
#include "report/dataaccess/tests/PrintedTexts.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/foundation/ReportErrors.h"

namespace {

using Lines = std::vector<String>;

// One folder of engine tables for the program, named "Desk" in an alias file of its own; removed
// when the program ends.
class DeskFolder {
 public:
  static DeskFolder& Instance() {
    static DeskFolder desk;
    return desk;
  }
  ~DeskFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  String root, folder, aliasFile;

 private:
  DeskFolder() {
    char pattern[] = "/tmp/dataaccess-bde-XXXXXX";
    root = mkdtemp(pattern);
    folder = root + "/desk";
    std::filesystem::create_directories(folder);
    aliasFile = root + "/ADS.INI";
    std::ofstream(aliasFile) << "[Databases]\nDesk=" << folder << "\n";
    TDatabase database(nullptr);
    database.SetDatabaseName("daBDESessionTestSetup");
    TStringList params;
    params.Add("PATH=" + folder);
    database.SetParams(&params);
    database.Open();
    TQuery query(nullptr);
    query.SetDatabaseName("daBDESessionTestSetup");
    const auto exec = [&query](const String& aSQL) {
      query.SQL()->SetText(aSQL);
      query.ExecSQL();
    };
    exec("CREATE TABLE customer (CustNo INTEGER, Company CHAR(30))");
    const char* companies[] = {"Smith", "Jones", "SMITH", "Company", "smith", "Smithers"};
    for (int i = 0; i < 6; ++i)
      exec("INSERT INTO customer VALUES (" + IntToStr(i + 1) + ", '" + companies[i] + "')");
    exec("CREATE TABLE GLCOST (DEBIT_CREDIT CHAR(1), GLCODE CHAR(10), GLDESC CHAR(40), EMPCODE CHAR(10), "
         "COST_CENTRE CHAR(10), DEPARTMENT CHAR(10), AMOUNT MONEY)");
    exec("INSERT INTO GLCOST VALUES ('D', '5000', 'Salaries', 'E01', 'CC1', '0100', 1200.5)");
    exec("INSERT INTO GLCOST VALUES ('C', '2100', 'Bank', '', '', '0000', 1200.5)");
  }
};

class BDESession : public testing::Test {
 protected:
  BDESession() {
    InitializeDataAccessLibrary();
    EnsureGuiApplication();
    previousAliasFile_ = AdsAliasFileName();
    SetAdsAliasFileName(DeskFolder::Instance().aliasFile);
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    ppSetPageSize(report->PageDef(), 100000, 200000, 10000);
    module = static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report));
  }
  ~BDESession() override {
    form.reset();
    SetAdsAliasFileName(previousAliasFile_);
    FinalizeDataAccessLibrary();
  }

  // A view over one table of the database, with the fields selected, written for the settings.
  TdaBDEQueryDataView* NewView(const String& aDatabase, const String& aTable, std::initializer_list<const char*> aFields,
                               const TppDataSettings& aSettings) {
    auto* view = new TdaBDEQueryDataView(form.get());
    view->SetParent(module);
    view->SetReport(report);
    TdaSQL* sql = view->SQL();
    sql->SetDatabaseName(aDatabase);
    sql->SetDatabaseType(aSettings.DatabaseType());
    sql->SetSQLType(aSettings.SQLType());
    for (int i = 0; i < sql->AvailableTableCount(); ++i)
      if (sql->AvailableTables(i)->TableName() == aTable) sql->AddTable(i);
    EXPECT_EQ(sql->SelectedTableCount(), 1) << aTable;
    for (const char* field : aFields)
      for (int i = 0; i < sql->AvailableSelectFieldCount(); ++i)
        if (sql->AvailableSelectFields(i)->FieldName() == field) {
          sql->AddSelectField(i);
          break;
        }
    view->CreateDefaults();
    return view;
  }
  static TdaCriteria* Where(TdaSQL& sql, const String& aField, const String& aValue, bool aCaseSensitive) {
    for (int i = 0; i < sql.AvailableCriteriaFieldCount(); ++i)
      if (sql.AvailableCriteriaFields(i)->FieldName() == aField) {
        TdaCriteria* criteria = sql.AddCriteria(i);
        criteria->SetOperator(dacoEqual);
        criteria->SetValue(aValue);
        criteria->SetCaseSensitive(aCaseSensitive);
        return criteria;
      }
    ADD_FAILURE() << aField;
    return nullptr;
  }

  // The texts the report prints, one detail band per row of the view's first pipeline.
  Lines Print(TdaQueryDataView* aView, const std::vector<String>& aFields) {
    report->SetDataPipeline(aView->GetDataPipeline(0));
    auto* detail = new TppDetailBand(form.get());
    detail->SetReport(report);
    detail->SetmmHeight(5000);
    Integer left = 0;
    for (const String& field : aFields) {
      auto* text = new TppDBText(form.get());
      text->SetBand(detail);
      text->SetDataPipeline(aView->GetDataPipeline(0));
      text->SetDataField(field);
      text->SetAutoSize(false);
      text->SetmmLeft(left);
      text->SetmmWidth(40000);
      text->SetmmHeight(5000);
      left += 40000;
    }
    Lines texts = PrintedTexts(report, form.get());
    delete detail;
    return texts;
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TppReport* report = nullptr;
  TdaDataModule* module = nullptr;

 private:
  String previousAliasFile_;
};

}  // namespace

TEST(LocalSQLTranslation, ValuesInDoubleQuotesBecomeLiteralsAndNamesStay) {
  struct Case {
    const char* local;
    const char* engine;
  };
  const Case cases[] = {
      {R"(SELECT c."Company" FROM "customer.db" c WHERE c."Company" = "Smith")",
       R"(SELECT c."Company" FROM "customer.db" c WHERE c."Company" = 'Smith')"},
      // Every comparison, LIKE and NOT LIKE; a value that names a column is still a value.
      {R"(WHERE a <> "x" AND b<="y" AND c >= "Company" AND d LIKE "S%" AND e NOT LIKE "%z")",
       R"(WHERE a <> 'x' AND b<='y' AND c >= 'Company' AND d LIKE 'S%' AND e NOT LIKE '%z')"},
      // BETWEEN and its own AND; the AND joining conditions leaves a name alone.
      {R"(WHERE a BETWEEN "A" AND "M" AND "b" = 1)", R"(WHERE a BETWEEN 'A' AND 'M' AND "b" = 1)"},
      // An IN list of values; an IN over a query keeps its names.
      {R"(WHERE a IN ("x", "y") OR b IN (SELECT "c" FROM "t.db"))",
       R"(WHERE a IN ('x', 'y') OR b IN (SELECT "c" FROM "t.db"))"},
      // Inner quotes undoubled, single quotes doubled; comments and spacing kept.
      {"WHERE a = \"say \"\"hi\"\"\" /* note */ AND b = \"O'Brien\"",
       "WHERE a = 'say \"hi\"' /* note */ AND b = 'O''Brien'"},
      {"WHERE UPPER(a) = \"SMITH\"", "WHERE UPPER(a) = 'SMITH'"},
  };
  for (const Case& c : cases) EXPECT_EQ(daTranslateLocalSQL(c.local), c.engine) << c.local;
  EXPECT_THROW(daTranslateLocalSQL("WHERE a = \"open"), EDataError);
}

TEST_F(BDESession, TheAliasFolderListsItsEngineTablesAsDesktopTablesWithTheDesktopDefaults) {
  TdaBDESession session(nullptr);
  EXPECT_EQ(session.GetSessionTypeName(), "BDESession");
  TStringList names;
  session.GetDatabaseNames(names);
  EXPECT_EQ(names.Text(), "Desk\r\n");
  session.GetTableNames("Desk", names);
  EXPECT_EQ(names.Text(), "customer.db\r\nGLCOST.db\r\n");
  // A folder named by its path serves as well, and no name raises for its type.
  session.GetTableNames(DeskFolder::Instance().folder, names);
  EXPECT_EQ(names.Count(), 2);
  for (const char* name : {"Desk", "NoSuchAlias", "/no/such/folder"})
    EXPECT_EQ(session.GetDatabaseType(name), dtParadox) << name;
  EXPECT_THROW(session.GetDatabaseForName("NoSuchAlias"), EDataError);
  EXPECT_EQ(session.GetValidDatabaseTypes(), ppDatabaseTypeBit(dtParadox) | ppDatabaseTypeBit(dtOther));
  EXPECT_EQ(session.GetDefaultCollationType(dtParadox), ctASCII);
  EXPECT_TRUE(session.GetDefaultIsCaseSensitive(dtParadox));
  EXPECT_EQ(session.GetDefaultSQLType(dtParadox), sqBDELocal);
  EXPECT_EQ(session.GetDefaultCollationType(dtOther), ctANSI);
  EXPECT_FALSE(session.GetDefaultIsCaseSensitive(dtOther));
  EXPECT_EQ(session.GetDefaultSQLType(dtOther), sqSQL2);
  EXPECT_EQ(GetSessionClass("BDESession"), TdaBDESession::StaticClass());
}

// The same tables moved onto the program's private server: the data workspace names the company
// by its address and lists its tables as it lists a folder's.
TEST_F(BDESession, AServerCompanyNamedByItsAddressListsItsTablesAsAFolderDoes) {
  PrivateServer& server = ProgramServer();
  server.Sql("postgres", "CREATE DATABASE desk");
  MoveOptions options;
  options.serverPassword = PrivateServer::kPassword;
  CopyFolderToServer(DeskFolder::Instance().folder, server.Address("desk", "desk"), options);
  TdaBDESession session(nullptr);
  TStringList names;
  session.GetTableNames(server.PasswordFileAddress("desk", "desk"), names);
  EXPECT_EQ(names.Text(), "customer.db\r\nGLCOST.db\r\n");
  EXPECT_EQ(session.GetDatabaseType(server.PasswordFileAddress("desk", "desk")), dtParadox);
}

TEST_F(BDESession, LocalSQLValuesFindTheirRowsAndAValueNamingAColumnIsNoColumn) {
  TppDataSettings settings(nullptr);
  settings.SetDatabaseType(dtParadox);
  settings.SetSQLType(sqBDELocal);

  TdaBDEQueryDataView* anyCase = NewView("Desk", "customer.db", {"CustNo", "Company"}, settings);
  Where(*anyCase->SQL(), "Company", "smith", false);
  TStringList text;
  anyCase->SQL()->GetDataSetSQL(text);
  // By hand: the table in double quotes with its alias, the criterion's column upper-cased and
  // its value upper-cased between double quotation marks.
  EXPECT_EQ(text.Text(),
            "SELECT customer.CustNo, customer.Company\r\n"
            "FROM \"customer.db\" customer\r\n"
            "WHERE ( UPPER(customer.Company) = \"SMITH\" )\r\n");
  EXPECT_EQ(Print(anyCase, {"CustNo", "Company"}), (Lines{"1", "Smith", "3", "SMITH", "5", "smith"}));
  delete anyCase;

  TdaBDEQueryDataView* named = NewView("Desk", "customer.db", {"CustNo", "Company"}, settings);
  Where(*named->SQL(), "Company", "Company", true);
  named->SQL()->GetDataSetSQL(text);
  EXPECT_EQ(text.Text(),
            "SELECT customer.CustNo, customer.Company\r\n"
            "FROM \"customer.db\" customer\r\n"
            "WHERE ( customer.Company = \"Company\" )\r\n");
  report->Reset();
  EXPECT_EQ(Print(named, {"CustNo", "Company"}), (Lines{"4", "Company"}));
}

TEST_F(BDESession, TheJournalDesignersStoredSettingsOpenAViewOverItsPostingTable) {
  // What the journal's designer stores: the defaults of the data settings.
  TppDataSettings settings(nullptr);
  EXPECT_EQ(settings.SessionType(), "BDESession");
  EXPECT_EQ(settings.DatabaseType(), dtParadox);
  EXPECT_EQ(settings.SQLType(), sqBDELocal);
  EXPECT_EQ(GetSessionClass(settings.SessionType()), TdaBDESession::StaticClass());
  // The host program names its folder by path.
  TdaBDEQueryDataView* view =
      NewView(DeskFolder::Instance().folder, "GLCOST.db", {"DEBIT_CREDIT", "GLCODE", "AMOUNT"}, settings);
  Where(*view->SQL(), "DEBIT_CREDIT", "D", true);
  view->SetActive(true);
  ASSERT_TRUE(view->DataSet()->Active());
  EXPECT_EQ(view->DataSet()->RecordCount(), 1);
  EXPECT_EQ(view->DataSet()->FieldByName("GLCODE")->AsString(), "5000");
  EXPECT_EQ(view->Pipeline()->GetFieldCount(), 3);
}
