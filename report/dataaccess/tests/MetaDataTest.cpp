// The meta data cache over a real SQLite database: tables and fields are read once per run and
// per session class, a data dictionary narrows and names them, and what a caller was given
// stays valid while the cache changes.
#include <gtest/gtest.h>

#include <thread>

#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/MetaData.h"
#include "report/dataaccess/SQLiteSession.h"
#include "report/dataaccess/tests/ShopDatabase.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

// A second session class over the same files, for the cache's key.
class OtherSQLiteSession : public TdaSQLiteSession {
  KOVAR_CLASS(OtherSQLiteSession, TdaSQLiteSession)
  using OwnerType = TComponent;
  explicit OtherSQLiteSession(TComponent* AOwner) : TdaSQLiteSession(AOwner) {}
};

// A dictionary whose description is given in code: table (name, alias) rows and the fields
// of the tables by name.
class CodeDictionary : public TppDataDictionary {
 public:
  CodeDictionary() : TppDataDictionary(nullptr) {}

  void AddTable(const String& aName, const String& aAlias) { tables_.push_back({aName, aAlias}); }
  void AddField(const String& aTableName, const String& aFieldName, const String& aAlias) {
    auto field = std::make_unique<TppField>(nullptr);
    field->SetFieldName(aFieldName);
    field->SetFieldAlias(aAlias);
    field->SetTableName(aTableName);
    fields_.push_back(std::move(field));
  }

  void GetTables(TStrings& aNames, TStrings& aAliases) override {
    aNames.Clear();
    aAliases.Clear();
    for (const auto& [name, alias] : tables_) {
      aNames.Add(name);
      aAliases.Add(alias);
    }
  }
  int GetFieldCount() override { return static_cast<int>(Current().size()); }
  TppField* GetField(int aIndex) override { return Current()[static_cast<std::size_t>(aIndex)]; }

 private:
  std::vector<TppField*> Current() const {
    std::vector<TppField*> current;
    for (const auto& field : fields_)
      if (SameText(field->TableName(), CurrentTableName())) current.push_back(field.get());
    return current;
  }

  std::vector<std::pair<String, String>> tables_;
  std::vector<std::unique_ptr<TppField>> fields_;
};

std::vector<String> TableNames(const TdaMetaTableList& aTables) {
  std::vector<String> names;
  for (const auto& table : aTables) names.push_back(table->TableName);
  return names;
}

std::vector<String> FieldNames(const TdaMetaFieldList& aFields) {
  std::vector<String> names;
  for (const auto& field : aFields) names.push_back(field->FieldName);
  return names;
}

class MetaDataTest : public testing::Test {
 protected:
  ShopDatabase shop_{"MetaShop"};
  TdaSQLiteSession session_{nullptr};
  TdaMetaDataManager manager_;
};

TEST_F(MetaDataTest, TablesAreListedOncePerRun) {
  TdaMetaTableList first;
  manager_.GetTables(&session_, nullptr, "MetaShop", first);
  EXPECT_EQ(TableNames(first), (std::vector<String>{"big_orders", "customer", "ledger", "orders"}));
  EXPECT_EQ(first[1]->Alias, "customer");
  EXPECT_FALSE(first[1]->IsFile);
  EXPECT_EQ(first[1]->MaxFieldAliasLength, 64);

  // The database changes, but the cache is not asked to look again: a new table stays
  // unseen and a dropped one stays listed, as the same objects.
  shop_.Exec("DROP VIEW big_orders; CREATE TABLE suppliers (SupNo INTEGER);");
  TdaSQLiteSession another(nullptr);
  TdaMetaTableList second;
  manager_.GetTables(&another, nullptr, "MetaShop", second);
  EXPECT_EQ(second, first);
}

TEST_F(MetaDataTest, FieldsAreReadOnceAndTheSecondRequestOpensNoDataset) {
  TdaMetaFieldList first;
  manager_.GetFields(&session_, nullptr, "MetaShop", "customer", "customer", first);
  EXPECT_EQ(FieldNames(first),
            (std::vector<String>{"CustNo", "Company", "Active", "Order Date", "Balance", "Notes"}));
  EXPECT_EQ(first[1]->FieldAlias, "Company");  // no alias from the database: the name
  EXPECT_EQ(first[1]->DataType, dtString);
  EXPECT_EQ(first[1]->FieldLength, 30);

  // With the table gone, any dataset opened on it would fail: the answer comes from the cache.
  shop_.Exec("DROP TABLE customer;");
  TdaMetaFieldList second;
  manager_.GetFields(&session_, nullptr, "MetaShop", "CUSTOMER", "customer", second);
  EXPECT_EQ(second, first);
}

TEST_F(MetaDataTest, EachSessionClassHasACacheOfItsOwn) {
  TdaMetaTableList viaFirst;
  manager_.GetTables(&session_, nullptr, "MetaShop", viaFirst);
  shop_.Exec("CREATE TABLE suppliers (SupNo INTEGER);");

  OtherSQLiteSession other(nullptr);
  TdaMetaTableList viaOther;
  manager_.GetTables(&other, nullptr, "MetaShop", viaOther);
  EXPECT_EQ(viaOther.size(), viaFirst.size() + 1);
  manager_.GetTables(&session_, nullptr, "MetaShop", viaFirst);
  EXPECT_EQ(viaFirst.size(), 4u);
}

TEST_F(MetaDataTest, ATableThatFailsIsAskedAgainNextTime) {
  // A view over a table that does not exist yet lists, but cannot be opened.
  shop_.Exec("CREATE VIEW pending AS SELECT Ref FROM later;");
  TdaMetaFieldList fields;
  try {
    manager_.GetFields(&session_, nullptr, "MetaShop", "pending", "pending", fields);
    ADD_FAILURE() << "no error";
  } catch (const EDataError& e) {
    // The table or view by name and the database's own reason, no class or routine name.
    EXPECT_EQ(String(e.Message()).substr(0, 62), "The fields of \"pending\" cannot be listed: it cannot be opened.");
    EXPECT_NE(String(e.Message()).find("later"), String::npos) << e.Message();
  }
  shop_.Exec("CREATE TABLE later (Ref VARCHAR(8));");
  manager_.GetFields(&session_, nullptr, "MetaShop", "pending", "pending", fields);
  EXPECT_EQ(FieldNames(fields), std::vector<String>{"Ref"});

  try {
    manager_.GetFields(&session_, nullptr, "MetaShop", "nowhere", "nowhere", fields);
    ADD_FAILURE() << "no error";
  } catch (const EDesignError& e) {
    EXPECT_EQ(e.Message(), "TdaMetaCache.GetFields: unable to find table nowhere in cache.");
  }
  // Without a session there is no cache to look in.
  TdaMetaTableList tables;
  EXPECT_THROW(manager_.GetTables(nullptr, nullptr, "MetaShop", tables), EDataError);
}

TEST_F(MetaDataTest, AliasLengthsAndAliases) {
  EXPECT_EQ(manager_.GetMaxFieldAliasLength(&session_, nullptr, "MetaShop", "orders"), 64);
  EXPECT_EQ(manager_.GetMaxFieldAliasLength(&session_, nullptr, "MetaShop", "nowhere"), 25);
  String alias = "stale";
  manager_.GetTableAlias(&session_, nullptr, "MetaShop", "orders", alias);
  EXPECT_EQ(alias, "orders");
  manager_.GetTableAlias(&session_, nullptr, "MetaShop", "nowhere", alias);
  EXPECT_EQ(alias, "");
}

TEST_F(MetaDataTest, ADictionaryNamesAndNarrowsTablesAndFields) {
  struct Case {
    bool validateTables;
    bool validateFields;
    std::vector<String> tables;
    std::vector<String> fields;
  };
  // "suppliers" and "Missing" are described but not in the database; each check drops only its own.
  const Case cases[] = {
      {true, true, {"customer"}, {"CustNo", "Company"}},
      {false, false, {"customer", "suppliers"}, {"CustNo", "Company", "Missing"}},
      {true, false, {"customer"}, {"CustNo", "Company", "Missing"}},
      {false, true, {"customer", "suppliers"}, {"CustNo", "Company"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.validateTables ? "tables " : "") + (c.validateFields ? "fields" : ""));
    TdaMetaDataManager manager;
    CodeDictionary dictionary;
    dictionary.SetValidateTableNames(c.validateTables);
    dictionary.SetValidateFieldNames(c.validateFields);
    dictionary.AddTable("customer", "Customers");
    dictionary.AddTable("suppliers", "Suppliers");
    dictionary.AddField("customer", "CustNo", "Customer number");
    dictionary.AddField("customer", "Company", "Company name");
    dictionary.AddField("customer", "Missing", "Not there");

    TdaMetaTableList tables;
    manager.GetTables(&session_, &dictionary, "MetaShop", tables);
    EXPECT_EQ(TableNames(tables), c.tables);
    String alias;
    manager.GetTableAlias(&session_, &dictionary, "MetaShop", "customer", alias);
    EXPECT_EQ(alias, "Customers");

    TdaMetaFieldList fields;
    manager.GetFields(&session_, &dictionary, "MetaShop", "customer", "customer", fields);
    ASSERT_EQ(FieldNames(fields), c.fields);
    EXPECT_EQ(fields[1]->FieldAlias, "Company name");
    // The length is the database's (VARCHAR(30)), not the dictionary's.
    EXPECT_EQ(fields[1]->FieldLength, 30);
    EXPECT_EQ(fields[1]->DisplayWidth, 30);
    // A described field the table lacks has no length to take.
    if (fields.size() > 2) {
      EXPECT_EQ(fields[2]->FieldLength, 0);
    }
  }
}

TEST_F(MetaDataTest, CachedTablesComeFromTheFirstDatabaseAskedAbout) {
  TdaMetaTableList cached;
  manager_.GetCachedTables(cached);
  EXPECT_TRUE(cached.empty());

  TdaMetaTableList tables;
  manager_.GetTables(&session_, nullptr, "MetaShop", tables);
  manager_.GetCachedTables(cached);
  EXPECT_EQ(cached, tables);
}

TEST_F(MetaDataTest, TheProcessHasOneManagerThatKeepsItsCachesToTheEnd) {
  TdaMetaDataManager& manager = daGetMetaDataManager();
  EXPECT_EQ(&manager, &daGetMetaDataManager());
  TdaMetaFieldList fields;
  manager.GetFields(&session_, nullptr, "MetaShop", "orders", "orders", fields);
  // Other suites of this program fill the same manager first; the tables of this database are
  // read once and the same objects come back.
  TdaMetaTableList first, again;
  manager.GetTables(&session_, nullptr, "MetaShop", first);
  manager.GetTables(&session_, nullptr, "MetaShop", again);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first, again);
}

TEST_F(MetaDataTest, WhatACallerHoldsOutlivesTheCache) {
  TdaMetaData metaData(nullptr);
  metaData.SetDatabaseName("MetaShop");
  {
    TdaSQLiteSession session(nullptr);
    metaData.SetSession(&session);
    EXPECT_EQ(metaData.SessionClassName(), "TdaSQLiteSession");
  }
  EXPECT_EQ(metaData.Session(), nullptr);  // a freed session is forgotten

  metaData.SetSession(&session_);
  TdaMetaTableList tables;
  TdaMetaFieldList fields;
  metaData.GetTables(tables);
  metaData.GetFields("orders", "orders", fields);
  metaData.SetDatabaseName("Elsewhere");  // empties the cache
  EXPECT_FALSE(metaData.Cache().TablesLoaded());
  EXPECT_EQ(tables[3]->TableName, "orders");
  EXPECT_EQ(fields[2]->FieldName, "Amount");
  metaData.SetSession(nullptr);
}

TEST_F(MetaDataTest, ConcurrentRequestsShareOneRead) {
  TdaMetaFieldList a, b;
  std::thread first([&] {
    TdaSQLiteSession session(nullptr);
    manager_.GetFields(&session, nullptr, "MetaShop", "orders", "orders", a);
  });
  std::thread second([&] {
    TdaSQLiteSession session(nullptr);
    manager_.GetFields(&session, nullptr, "MetaShop", "orders", "orders", b);
  });
  first.join();
  second.join();
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a, b);
}

}  // namespace
