// Encrypted tables through the layer (rows read again once the password is given, wrong
// passwords refused, queries with table passwords) and data dictionary connections (login,
// table lists, the default index, encrypted tables opened without their password).
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/runtime/StringList.h"

namespace {

// Builds an encrypted EMP table, and on top of it a data dictionary that stores that table's
// password, then reads both through table, query and connection components. The fixtures stack:
// rows are written first, then encrypted, and then the finished files are registered in the
// dictionary, so each SetUp has to call its base first. Without a dictionary each component must
// be given the password itself; through a dictionary connection the encrypted rows open with none
// supplied by the caller.
constexpr const char* kPassword = "PLUTO7305";

class Encrypted : public EmployeeFixture {
 protected:
  void SetUp() override {
    EmployeeFixture::SetUp();
    ADSHANDLE raw = 0;
    // Encryption rewrites the whole table, so it is opened exclusively.
    ASSERT_EQ(AdsOpenTable(connection, "EMP", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &raw), AE_SUCCESS);
    // The password is set on the handle first; AdsEncryptTable then encrypts with it.
    ASSERT_EQ(AdsEnableEncryption(raw, kPassword), AE_SUCCESS);
    ASSERT_EQ(AdsEncryptTable(raw), AE_SUCCESS);
    AdsCloseTable(raw);
  }

  // Returns 0 when nothing is raised, so comparing with 0 asks whether any layer error came.
  // Exceptions of other types pass through.
  static Integer ErrorCodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EADSDatabaseError& e) {
      return e.ACEErrorCode();
    }
    return 0;
  }
};

TEST_F(Encrypted, EncryptionRereadsTheRowsOpenBuffered) {
  auto table = Table("EMP");
  // The index gives FindKey its key field and puts the rows in code order.
  table->SetIndexName("EMPCODE");
  table->Open();
  // Locked: the structure is there, the rows are not.
  EXPECT_TRUE(table->Eof());
  EXPECT_TRUE(IsTableEncrypted(table.get()));
  EXPECT_EQ(Code(table.get()), "");

  // A refused password must leave the open table as locked as before: no rows and an empty code.
  EXPECT_EQ(ErrorCodeOf([&] { EnableTableEncryption(table.get(), "WRONG"); }), static_cast<Integer>(AE_WRONG_PASSWORD));
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(Code(table.get()), "");

  // The right password on the open table brings the rows in without a reopen, with the cursor on
  // the first one.
  EnableTableEncryption(table.get(), kPassword);
  EXPECT_FALSE(table->Eof());
  EXPECT_EQ(Code(table.get()), "E01");
  EXPECT_EQ(WalkAll(table.get(), "NAME"), (Codes{"SMITH", "SMIRNOV", "JONES", "SMYTH", "O\"NEIL", "ADAMS"}));
  ASSERT_TRUE(table->FindKey({Variant("E04")}));
  EXPECT_EQ(table->FieldByName("AMOUNT")->AsFloat(), 40.0);
  EXPECT_TRUE(IsTableEncrypted(table.get()));
}

TEST_F(Encrypted, EditsWaitForThePasswordAndLandInTheEncryptedRows) {
  auto table = Table("EMP");
  table->Open();
  // Append, assignment and Post share one lambda, because the test asks only that the edit fails
  // somewhere along the way, not at which call.
  EXPECT_NE(ErrorCodeOf([&] {
              table->Append();
              table->FieldByName("EMPCODE")->SetAsString("E07");
              table->Post();
            }),
            0);
  // Depending on where the failure came, the dataset may still be inserting; the pending row is
  // dropped before the password is given.
  if (table->State() != dsBrowse) table->Cancel();
  EnableTableEncryption(table.get(), kPassword);
  // Still the six fixture rows, so the refused attempt stored nothing.
  EXPECT_EQ(table->RecordCount(), 6);
  table->Append();
  table->FieldByName("EMPCODE")->SetAsString("E07");
  table->Post();
  table->Close();

  // Another cursor with the password sees the row; the file never holds it in the clear.
  auto again = Table("EMP");
  again->Open();
  // The password given to the first component doesn't carry over to this one.
  EnableTableEncryption(again.get(), kPassword);
  again->Last();
  EXPECT_EQ(Code(again.get()), "E07");
}

TEST_F(Encrypted, QueriesReadWithTheTablePassword) {
  TAdsQuery query(nullptr);
  query.SetDatabaseName(folder);
  query.SQL()->SetText("SELECT EMPCODE FROM EMP WHERE DEPT = 'D1' ORDER BY EMPCODE");
  // Tried with no password at all, then with a wrong one; both must fail before the right one is
  // set. The query is closed between the attempts.
  EXPECT_NE(ErrorCodeOf([&] { query.Open(); }), 0);
  query.Close();
  query.SetTablePassword("EMP", "WRONG");
  EXPECT_NE(ErrorCodeOf([&] { query.Open(); }), 0);
  query.Close();
  query.SetTablePassword("EMP", kPassword);
  query.Open();
  EXPECT_EQ(WalkAll(&query), (Codes{"E01", "E03", "E05"}));
}

TEST_F(Encrypted, AQueryKeepsItsTablePasswordAcrossCloseAndOpen) {
  TAdsQuery query(nullptr);
  query.SetDatabaseName(folder);
  query.SQL()->SetText("SELECT EMPCODE FROM EMP WHERE DEPT = 'D2'");
  query.SetTablePassword("EMP", kPassword);
  query.Open();
  EXPECT_EQ(WalkAll(&query), (Codes{"E02", "E04"}));
  query.Close();
  // No SetTablePassword before this second Open: the password has to survive the Close.
  query.Open();
  EXPECT_EQ(WalkAll(&query), (Codes{"E02", "E04"}));
}

class Dictionary : public Encrypted {
 protected:
  // Adds DEPT, then a dictionary listing both tables. EMP is already encrypted at this point, so
  // the password stored for it matches the file.
  void SetUp() override {
    Encrypted::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4)
        .AddField("NAME", ADS_STRING, 10)
        .AddIndex("CODE", "CODE", true)
        .AddIndex("NAME", "NAME")
        .SetDefaultIndex("NAME");
    Create("DEPT", d);
    ADSHANDLE raw = RawOpen("DEPT");
    // The rows are chosen so that the orders differ: D2, D1, D3 as written, D1, D2, D3 by CODE,
    // and D3, D2, D1 by NAME. A walk therefore shows which order is in force.
    for (auto [code, name] : {std::pair{"D2", "SALES"}, {"D1", "STORES"}, {"D3", "ACCOUNTS"}}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", code);
      Text(raw, "NAME", name);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);

    path = folder + "/PAY.add";
    ASSERT_EQ(EngineCreateDictionary(path.c_str(), "ADSSYS", "secret"), AE_SUCCESS);
    ADSHANDLE dd = 0;
    ASSERT_EQ(AdsConnect60(path.c_str(), ADS_LOCAL_SERVER, "ADSSYS", "secret", 0, &dd), AE_SUCCESS);
    // The dictionary lists the file EMP.adt under another name, Employee, and keeps its password.
    // DEPT below is added without one.
    ASSERT_EQ(EngineDictionaryAddTable(dd, "Employee", "EMP.adt", kPassword), AE_SUCCESS);
    ASSERT_EQ(EngineDictionaryAddTable(dd, "DEPT", "DEPT.adt", nullptr), AE_SUCCESS);
    AdsDisconnect(dd);
  }

  // Returns a connection that is set up but not yet connected. The login prompt is off, so the
  // given user and password are used without asking.
  std::unique_ptr<TAdsConnection> Connection(const char* user, const char* password) {
    auto c = std::make_unique<TAdsConnection>(nullptr);
    c->SetName("PayData");
    c->SetConnectPath(path);
    c->SetLoginPrompt(false);
    c->SetUsername(user);
    c->SetPassword(password);
    return c;
  }

  // Full path of the dictionary file, set in SetUp and used by Connection.
  std::string path;
};

TEST_F(Dictionary, ConnectsWithUserAndPasswordAndListsItsTables) {
  auto wrong = Connection("ADSSYS", "guess");
  EXPECT_EQ(ErrorCodeOf([&] { wrong->Connect(); }), static_cast<Integer>(AE_LOGIN_FAILED));
  EXPECT_FALSE(wrong->IsConnected());

  // The user name is in lower case here and must still log in, unlike the wrong password above.
  auto c = Connection("adssys", "secret");
  // Asked before connecting, so the answer has to come from the configured path.
  ASSERT_TRUE(c->IsDictionaryConnection());
  TStringList names;
  c->GetDictionaryTableNames(&names);  // connects first
  EXPECT_TRUE(c->IsConnected());
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "Employee");
  EXPECT_EQ(names.Strings(1), "DEPT");
  // A folder connection lists no dictionary tables and raises nothing.
  TAdsConnection plain(nullptr);
  plain.SetConnectPath(folder);
  TStringList none;
  plain.GetDictionaryTableNames(&none);
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(Dictionary, TablesTakeTheDefaultIndexAndOpenEncryptedTablesWithoutAPassword) {
  auto c = Connection("ADSSYS", "secret");
  // Declared after the connection and so destroyed before it, as are the other components in this
  // test.
  auto dept = std::make_unique<TAdsTable>();
  dept->SetName("Dept");
  dept->SetAdsConnection(c.get());
  // Lower case on purpose: the dictionary lists DEPT.
  dept->SetTableName("dept");
  dept->Open();
  EXPECT_EQ(dept->IndexName(), "ADS_DEFAULT");
  // Order of the default index NAME: ACCOUNTS, SALES, STORES, which are D3, D2, D1.
  EXPECT_EQ(WalkAll(dept.get(), "CODE"), (Codes{"D3", "D2", "D1"}));
  // The default index has no field list to set keys on; by its own name it has.
  EXPECT_EQ(ErrorOf([&] { dept->FindKey({Variant("STORES")}); }), "Dept: No parseable expressions in setting key fields");
  EXPECT_EQ(ErrorOf([&] { dept->SetRange({Variant("S")}, {Variant("T")}); }),
            "Dept: No parseable expressions in setting key fields");
  // The two refused calls must leave no range and no change of order behind.
  EXPECT_EQ(WalkAll(dept.get(), "CODE"), (Codes{"D3", "D2", "D1"}));
  dept->SetIndexName("NAME");
  ASSERT_TRUE(dept->FindKey({Variant("STORES")}));
  EXPECT_EQ(dept->FieldByName("CODE")->AsString(), "D1");
  dept->Close();

  // Once connected, naming a table selects its default index at once; one without a default
  // index keeps the natural order.
  auto emp = std::make_unique<TAdsTable>();
  emp->SetName("Emp");
  emp->SetAdsConnection(c.get());
  // This is the name in the dictionary, in another case, not the name of the file.
  emp->SetTableName("EMPLOYEE");
  emp->Open();
  EXPECT_TRUE(IsTableEncrypted(emp.get()));
  EXPECT_EQ(WalkAll(emp.get()), (Codes{"E01", "E02", "E03", "E04", "E05", "E06"}));
  emp->Close();

  // Cleared first, so that the ADS_DEFAULT read below can come only from setting the table name.
  // The table is closed at that point.
  dept->SetIndexName("");
  dept->SetTableName("DEPT");
  EXPECT_EQ(dept->IndexName(), "ADS_DEFAULT");

  TAdsQuery query(nullptr);
  // No table password is set on the query; the dictionary connection has to supply it for the
  // encrypted EMP.
  query.SetAdsConnection(c.get());
  // Statements name the table by its file.
  query.SQL()->SetText("SELECT NAME FROM EMP WHERE DEPT = 'D2'");
  query.Open();
  EXPECT_EQ(WalkAll(&query, "NAME"), (Codes{"SMIRNOV", "SMYTH"}));
}

TEST_F(Dictionary, ATableTheDictionaryDoesNotListOpensFromItsFolder) {
  // Created in the dictionary's folder after SetUp and never added to the dictionary.
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 4);
  Create("LOOSE", d);
  ADSHANDLE raw = RawOpen("LOOSE");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  Text(raw, "CODE", "L1");
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);

  auto c = Connection("ADSSYS", "secret");
  auto loose = std::make_unique<TAdsTable>();
  loose->SetName("Loose");
  loose->SetAdsConnection(c.get());
  loose->SetTableName("LOOSE");
  loose->Open();
  EXPECT_EQ(WalkAll(loose.get(), "CODE"), (Codes{"L1"}));
  loose->Close();
  // Neither the dictionary nor the folder has this table, so Open must raise an error and leave
  // the component closed.
  loose->SetTableName("NOSUCH");
  EXPECT_NE(ErrorOf([&] { loose->Open(); }), "");
  EXPECT_FALSE(loose->Active());
}

}  // namespace
