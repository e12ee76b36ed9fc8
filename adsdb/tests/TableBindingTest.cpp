// Tables bound to their folder by connection name (also "Owner.Name"), by folder and by
// alias; a data module's text stream; encryption.
#include <fstream>

#include "platform/engine/AliasFile.h"
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsDynamicConnList.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataClasses.h"

namespace {

// A bare owner for connections and tables. Its name is the first part of "Owner.Name", and once
// registered it can be built from a text stream.
class TTestModule : public TComponent {
  KOVAR_CLASS(TTestModule, TComponent)
  explicit TTestModule(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // Passes on each owned component in order, whatever root is asked for.
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
};

}  // namespace

class Binding : public EmployeeFixture {};

TEST_F(Binding, ByOwnerDotNameAndByNamePreferringTheSameOwner) {
  TTestModule module(nullptr);
  module.SetName("DataModule1");
  auto* connection = new TAdsConnection(&module);
  connection->SetName("AdsConnection1");
  connection->SetConnectPath(folder);
  TTestModule other(nullptr);
  other.SetName("Other");
  auto* decoy = new TAdsConnection(&other);
  // Same name as the first connection but under another owner and on a folder that does not exist,
  // so a lookup that picked it would show up at once.
  decoy->SetName("AdsConnection1");
  decoy->SetConnectPath("/nonexistent");

  auto* table = new TAdsTable(&module);
  table->SetName("EmpTable");
  // The bare name fits two connections; the one that shares the table's owner wins.
  table->SetDatabaseName("AdsConnection1");
  EXPECT_EQ(table->AdsConnection(), connection);
  auto outside = std::make_unique<TAdsTable>();
  // This table has no owner to prefer by, so the name must say whose connection is meant.
  outside->SetDatabaseName("DataModule1.AdsConnection1");
  EXPECT_EQ(outside->AdsConnection(), connection);
  outside->SetTableName("EMP");
  outside->Open();
  EXPECT_EQ(outside->RecordCount(), 6);
  outside->Close();
  outside.reset();
  table->SetTableName("EMP");
  table->Open();
  EXPECT_EQ(Code(table), "E01");
  // The owner frees its table and connection.
}

TEST_F(Binding, FoldersShareOneConnectionAndAliasesResolve) {
  auto first = Table("EMP");
  auto second = Table("EMP");
  first->Open();
  second->Open();
  EXPECT_NE(first->ConnectionHandle(), 0u);
  // Two tables that name the same folder get one handle between them, and the shared list finds
  // that handle by the folder.
  EXPECT_EQ(first->ConnectionHandle(), second->ConnectionHandle());
  EXPECT_EQ(TDynamicConnList::Instance().FindHandle(folder), first->ConnectionHandle());

  String ini = folder + "/ADS.INI";
  // An alias line holds the folder, a semicolon and a letter for the table type; here N makes the
  // table ttAdsNTX.
  std::ofstream(ini) << "[Databases]\nPAYDATA=" << folder << ";N\n";
  // The alias file name is shared by the whole program, so it is kept here and put back at the end
  // for the tests that follow.
  String saved = AdsAliasFileName();
  SetAdsAliasFileName(ini);
  auto aliased = std::make_unique<TAdsTable>();
  aliased->SetDatabaseName("PAYDATA");
  // The type follows the alias as soon as the name is set, before anything is opened.
  EXPECT_EQ(aliased->TableType(), ttAdsNTX);
  EXPECT_EQ(ErrorOf([&] { aliased->SetTableType(ttAdsADT); }),
            "The table type must remain identical to the table type associated with the alias.");
  EXPECT_EQ(aliased->GetDatabasePath(), folder);
  aliased->SetTableName("EMP");
  aliased->Open();
  EXPECT_EQ(aliased->RecordCount(), 6);
  SetAdsAliasFileName(saved);
}

TEST_F(Binding, OpeningNeedsATableNameAndAFolder) {
  auto table = std::make_unique<TAdsTable>();
  table->SetName("T");
  // Both the table name and the folder are missing here, and the table name is checked first. The
  // folder is reported only once a name is set.
  EXPECT_EQ(ErrorOf([&] { table->Open(); }), "T: Missing TableName property");
  table->SetTableName("EMP");
  EXPECT_EQ(ErrorOf([&] { table->Open(); }),
            "T: One of the DatabaseName property or the AdsConnection property must have a value.");
  EXPECT_FALSE(table->Active());
}

TEST_F(Binding, DataModuleStreamSetsTheTablesProperties) {
  // The text names its objects by class, so the classes must be registered before it is read.
  RegisterDataClasses();
  RegisterClassesOf<TTestModule, TAdsConnection, TAdsTable>();
  String text =
      "object DataModule1: TTestModule\n"
      "  object AdsConnection1: TAdsConnection\n"
      "    ConnectPath = '" + folder + "'\n"
      "  end\n"
      "  object Employees: TAdsTable\n"
      "    DatabaseName = 'AdsConnection1'\n"
      "    IndexFieldNames = 'NAME'\n"
      "    TableName = 'EMP'\n"
      "    Active = True\n"
      "  end\n"
      "end\n";
  // The module owns the components read from the text, so the table pointer below is good only
  // while the module lives.
  std::unique_ptr<TComponent> module(ComponentFromText(text));
  auto* table = dynamic_cast<TAdsTable*>(module->FindComponent("Employees"));
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->AdsConnection(), module->FindComponent("AdsConnection1"));
  // The rows come in NAME order, where E06 is first; without the index from the text the table
  // would start at E01.
  EXPECT_EQ(Code(table), "E06");
}

TEST_F(Binding, TheConnectionOfAnOpenTableCannotChange) {
  TAdsConnection connection(nullptr);
  connection.SetName("AdsConnection1");
  connection.SetConnectPath(folder);
  auto table = Table("EMP");
  table->Open();
  // Taking a connection away is refused just like giving one, so null is tried as well.
  for (TAdsConnection* value : {&connection, static_cast<TAdsConnection*>(nullptr)}) {
    try {
      table->SetAdsConnection(value);
      ADD_FAILURE() << "an open table changed its connection";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.Message(), "AdsTable1: Table must not be Active.");
      EXPECT_EQ(e.ACEErrorCode(), 5121);
    }
  }
  // The table was opened by its folder and has no connection object. A refused call must leave
  // that as it was and must not count the table among the connection's datasets.
  EXPECT_EQ(table->AdsConnection(), nullptr);
  EXPECT_EQ(connection.GetDataSetCount(), 0);
  table->Close();
  // Once the table is closed the same call is accepted, and opening the table then connects the
  // connection and counts one dataset.
  table->SetAdsConnection(&connection);
  table->SetDatabaseName("AdsConnection1");
  table->Open();
  EXPECT_EQ(connection.GetDataSetCount(), 1);
  EXPECT_TRUE(connection.IsConnected());
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
}

// Encrypted tables are tested in EncryptionAndDictionaryTest.cpp.
TEST_F(Binding, EncryptionPasswordOnAPlainTableKeepsItsRows) {
  auto table = Table("EMP");
  table->Open();
  // A password given to an open plain table does not encrypt it: the current row stays E01, all
  // six rows still read, and the table still reports itself as not encrypted.
  EnableTableEncryption(table.get(), "PLUTO7305");
  EXPECT_EQ(Code(table.get()), "E01");
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  EXPECT_FALSE(IsTableEncrypted(table.get()));
}
