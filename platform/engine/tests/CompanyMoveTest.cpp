// Moving a company between a folder and a schema of a private server: the round trip gives every
// table back row by row (record numbers, images, memos, blobs, index orders, the next record
// number, encryption) and the dictionary byte for byte; a schema holding tables is refused unless
// replacing is asked for; a folder another program holds is refused naming it; and a copy cut off
// midway leaves the schema, or the folder, as it was.
#include "platform/engine/CompanyMove.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/tests/HoldingChild.h"
#include "platform/engine/tests/PrivateServer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace company_move_test {

namespace fs = std::filesystem;

constexpr const char* kMovedTablesPassword = "table-secret";

std::string HexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CompanyMoveTest : public EngineFixture {
 protected:
  static void SetUpTestSuite() {
    server = new PrivateServer;
    server->Sql("postgres", "CREATE DATABASE payroll");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    EngineFixture::SetUp();
    MakeCompany();
    char pattern[] = "/tmp/engine-move-XXXXXX";
    back = mkdtemp(pattern);
    fs::remove(back);  // the copy back makes it
    options.serverPassword = PrivateServer::kPassword;
    options.tablePassword = kMovedTablesPassword;
  }
  void TearDown() override {
    fs::remove_all(back);
    EngineFixture::TearDown();
  }

  // Every field type, NULLs, Windows-1252 text, memos and blobs with any byte, deleted records
  // (gaps and a last number above the last row), indexes of every kind, an encrypted table, a
  // dictionary, and a file that is no table.
  void MakeCompany() {
    TableDefinition e;
    e.AddField("ID", ADS_INTEGER)
        .AddField("NAME", ADS_STRING, 20)
        .AddField("SALARY", ADS_NUMERIC, 10, 2)
        .AddField("HIRED", ADS_DATE)
        .AddField("ACTIVE", ADS_LOGICAL)
        .AddField("NOTES", ADS_MEMO)
        .AddField("PHOTO", ADS_BINARY)
        .AddField("RATE", ADS_DOUBLE)
        .AddField("STAMP", ADS_TIMESTAMP)
        .AddField("SHORT", ADS_SHORTINT)
        .AddField("START", ADS_TIME)
        .AddField("CODE", ADS_VARCHAR, 12)
        .AddField("FEE", ADS_CURDOUBLE)
        .AddIndex("ID", "ID", true)
        .AddIndex("NAME", "NAME", false, false, true)
        .AddIndex("SALARY", "SALARY;NAME", false, true)
        .SetDefaultIndex("ID");
    ASSERT_EQ(EngineCreateTable(connection, "EMPLOYEE", e), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("EMPLOYEE");
    const std::string names[] = {"ann", "M\xfcller", "Zed", "bob", "", "last"};
    for (int i = 0; i < 6; ++i) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      AdsSetDouble(t, "ID", 10 - i);
      if (!names[i].empty()) SetText(t, "NAME", names[i]);
      if (i != 4) AdsSetDouble(t, "SALARY", 1234.56 * i + 0.01);
      // The calendar's first and last days, and no day, among others.
      const SIGNED32 hired[] = {2451545, 0, 2451619, 2451656, 5373484, 1721426};
      AdsSetJulian(t, "HIRED", hired[i]);
      if (i % 2 == 0) AdsSetLogical(t, "ACTIVE", i == 0);
      const std::string memo = "line one\r\nl\xe9ne two " + std::to_string(i);
      if (i != 1) AdsSetString(t, "NOTES", memo.c_str(), static_cast<UNSIGNED32>(memo.size()));
      const std::string photo = std::string("\0\xff\x01", 3) + std::string(static_cast<std::size_t>(i) * 50, '\x80');
      if (i != 2)
        AdsSetBinary(t, "PHOTO", ADS_BINARY, static_cast<UNSIGNED32>(photo.size()), 0,
                     reinterpret_cast<const UNSIGNED8*>(photo.data()), static_cast<UNSIGNED32>(photo.size()));
      AdsSetDouble(t, "RATE", 0.1 * i + 1e-17);
      const SIGNED32 stamp[2] = {2459000 + i, 3600000 * i + 123};
      if (i != 3) AdsSetTimeStampRaw(t, "STAMP", reinterpret_cast<const UNSIGNED8*>(stamp), sizeof stamp);
      AdsSetDouble(t, "SHORT", -300 + i);
      if (i != 5) AdsSetMilliseconds(t, "START", i == 4 ? 86399999 : 1000 * i + 7);
      const std::string code = "c\xe9" + std::string(static_cast<std::size_t>(i), 'x');
      if (i != 0) SetText(t, "CODE", code);
      AdsSetDouble(t, "FEE", -12.3456 * i);
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    for (UNSIGNED32 gone : {3u, 6u}) {
      ASSERT_EQ(AdsGotoRecord(t, gone), AE_SUCCESS);
      ASSERT_EQ(AdsDeleteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    AdsCloseTable(t);

    TableDefinition p;
    p.AddField("YEAR", ADS_STRING, 4).AddField("COMPANY", ADS_STRING, 30).AddIndex("PRIMARY", "YEAR", true);
    ASSERT_EQ(EngineCreateTable(connection, "PAYPARA", p), AE_SUCCESS) << LastErrorText();
    t = Open("PAYPARA", ADS_EXCLUSIVE);
    for (const char* year : {"2024", "2025"}) {
      AdsAppendRecord(t);
      SetText(t, "YEAR", year);
      SetText(t, "COMPANY", "Acme Payroll");
      AdsWriteRecord(t);
    }
    ASSERT_EQ(AdsEnableEncryption(t, kMovedTablesPassword), AE_SUCCESS);
    ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(t);

    ASSERT_EQ(EngineCreateDictionary((folder + "/company.add").c_str(), "adssys", "dd-pass"), AE_SUCCESS)
        << LastErrorText();
    std::ofstream(folder + "/readme.txt") << "not a table";
  }

  // What a folder's company is, as the engine shows it: per table, its rows in record number
  // order (number, image, memo and blob contents), each index's order, and the next number.
  // At an address of the server, the same through the server's cursors.
  static std::string Snapshot(const std::string& at) {
    ADSHANDLE c = 0;
    if (at.rfind("postgresql:", 0) == 0)
      EXPECT_EQ(AdsConnect60(at.c_str(), ADS_REMOTE_SERVER, nullptr, PrivateServer::kPassword, 0, &c), AE_SUCCESS)
          << LastErrorText();
    else
      EXPECT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS) << LastErrorText();
    std::string out;
    for (const char* name : {"EMPLOYEE", "PAYPARA"}) {
      ADSHANDLE t = 0;
      EXPECT_EQ(AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
      UNSIGNED16 encrypted = 0;
      AdsIsTableEncrypted(t, &encrypted);
      out += std::string(name) + (encrypted ? " encrypted\n" : "\n");
      if (encrypted) EXPECT_EQ(AdsEnableEncryption(t, kMovedTablesPassword), AE_SUCCESS);
      UNSIGNED16 fields = 0;
      AdsGetNumFields(t, &fields);
      for (AdsGotoTop(t); !Eof(t); AdsSkip(t, 1)) {
        UNSIGNED8 image[4096];
        UNSIGNED32 len = sizeof image;
        EXPECT_EQ(AdsGetRecord(t, image, &len), AE_SUCCESS);
        out += std::to_string(RecNo(t)) + " " + HexOf(std::string(reinterpret_cast<char*>(image), len));
        for (UNSIGNED16 f = 1; f <= fields; ++f) {
          UNSIGNED16 type = 0;
          AdsGetFieldType(t, f, &type);
          if (type != ADS_MEMO && type != ADS_BINARY && type != ADS_VARCHAR) continue;
          UNSIGNED8 blob[4096] = {};
          UNSIGNED32 size = sizeof blob;
          UNSIGNED16 empty = 0;
          AdsIsEmpty(t, f, &empty);
          EXPECT_EQ(AdsGetField(t, f, blob, &size, 0), AE_SUCCESS);
          out += empty ? " null" : " " + HexOf(std::string(reinterpret_cast<char*>(blob), size));
        }
        out += "\n";
      }
      for (const char* index : {"ID", "NAME", "SALARY", "PRIMARY"}) {
        ADSHANDLE order = 0;
        if (AdsGetIndexHandle(t, index, &order) != AE_SUCCESS) continue;
        out += std::string(index) + ":";
        for (AdsGotoTop(order); !Eof(order); AdsSkip(order, 1)) out += " " + std::to_string(RecNo(order));
        out += "\n";
      }
      AdsCloseTable(t);
    }
    AdsDisconnect(c);
    return out;
  }

  // The record number an append gets next, in a copy of the folder (the folder stays as it is).
  static UNSIGNED32 NextNumber(const std::string& at) {
    const std::string scratch = at + "-next";
    fs::copy(at, scratch, fs::copy_options::recursive);
    ADSHANDLE c = 0, t = 0;
    AdsConnect(scratch.c_str(), &c);
    AdsOpenTable(c, "EMPLOYEE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t);
    AdsAppendRecord(t);
    AdsSetDouble(t, "ID", 99);
    AdsWriteRecord(t);
    const UNSIGNED32 number = RecNo(t);
    AdsCloseTable(t);
    AdsDisconnect(c);
    fs::remove_all(scratch);
    return number;
  }

  std::string Schema(const std::string& name) const { return server->Address("payroll", name); }
  static std::string Tables(const std::string& schema) {
    return server->Answer("payroll", "SELECT count(*) FROM pg_tables WHERE schemaname = '" + schema + "'");
  }

  // The failure a copy throws: its code and text.
  template <class Copy>
  static std::pair<UNSIGNED32, std::string> Refusal(Copy copy) {
    try {
      copy();
    } catch (const EngineError& e) {
      return {e.Code(), e.Text()};
    }
    return {AE_SUCCESS, "no failure"};
  }

  static PrivateServer* server;
  std::string back;
  MoveOptions options;
};

PrivateServer* CompanyMoveTest::server = nullptr;

// The server's cursors read each row back in binary form: every kind of field, the calendar's
// ends, empty values and Windows-1252 text come out as the folder's record images and blobs, in
// each index's order.
TEST_F(CompanyMoveTest, TheServersCursorsReadEveryRowAsTheFolderHoldsIt) {
  AdsDisconnect(connection);
  connection = 0;
  std::string before = Snapshot(folder);
  CopyFolderToServer(folder, Schema("cursors"), options);
  // The server keeps the encrypted table's rows under its own protection.
  before.replace(before.find("PAYPARA encrypted"), 17, "PAYPARA");
  EXPECT_EQ(Snapshot(Schema("cursors")), before);
}

TEST_F(CompanyMoveTest, RoundTripGivesEveryRowIndexNumberAndDictionaryBack) {
  AdsDisconnect(connection);  // the folder is not in use while it moves
  connection = 0;
  const std::string before = Snapshot(folder);
  const UNSIGNED32 next = NextNumber(folder);
  EXPECT_GE(next, 7u);  // never one of a deleted record

  const MoveResult there = CopyFolderToServer(folder, Schema("acme"), options);
  ASSERT_EQ(there.tables.size(), 2u);
  EXPECT_EQ(there.tables[0].file, "EMPLOYEE.adt");
  EXPECT_EQ(there.tables[0].rows, 4u);
  EXPECT_EQ(there.tables[1].rows, 2u);
  EXPECT_EQ(there.dictionaries, std::vector<std::string>{"company.add"});
  EXPECT_EQ(there.leftOut, std::vector<std::string>{"readme.txt"});

  // On the server: typed columns, the record numbers kept, and each index's keys walking in the
  // folder's order.
  EXPECT_EQ(server->Answer("payroll", "SELECT string_agg(ace_recno || ':' || coalesce(name, '-'), ',' ORDER BY ace_recno)"
                                      " FROM acme.employee"),
            "1:ann,2:M\xc3\xbcller,4:bob,5:-");
  EXPECT_EQ(server->Answer("payroll", "SELECT last_value FROM acme.employee_recno"), std::to_string(next - 1));
  EXPECT_EQ(server->Answer("payroll", "SELECT file_name FROM acme.ace_catalog ORDER BY file_name"),
            "EMPLOYEE.adt,PAYPARA.adt");
  const struct {
    const char* index;
    const char* column;
  } orders[] = {{"ID", "ace_key_1"}, {"NAME", "ace_key_2"}, {"SALARY", "ace_key_3"}};
  for (const auto& o : orders) {
    SCOPED_TRACE(o.index);
    const std::string walk = server->Answer(
        "payroll", std::string("SELECT string_agg(ace_recno::text, ' ' ORDER BY ") + o.column + ", ace_recno) FROM acme.employee");
    EXPECT_NE(before.find(std::string(o.index) + ": " + walk + "\n"), std::string::npos) << before << walk;
  }
  // The encrypted table's rows are the server's to protect: its own user reads them.
  EXPECT_EQ(server->Answer("payroll", "SELECT string_agg(year, ',' ORDER BY year) FROM acme.paypara"), "2024,2025");

  const MoveResult home = CopyServerToFolder(Schema("acme"), back, options);
  ASSERT_EQ(home.tables.size(), there.tables.size());
  for (std::size_t i = 0; i < home.tables.size(); ++i) {
    EXPECT_EQ(home.tables[i].rows, there.tables[i].rows);
    EXPECT_EQ(home.tables[i].hash, there.tables[i].hash);
  }
  EXPECT_EQ(Snapshot(back), before);
  EXPECT_EQ(NextNumber(back), next);
  EXPECT_EQ(FileBytes(back + "/company.add"), FileBytes(folder + "/company.add"));
  EXPECT_FALSE(fs::exists(back + "/readme.txt"));

  // The copy back is encrypted again: without the password its rows are not shown.
  ADSHANDLE c = 0, t = 0;
  ASSERT_EQ(AdsConnect(back.c_str(), &c), AE_SUCCESS);
  ASSERT_EQ(AdsOpenTable(c, "PAYPARA", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS);
  AdsGotoTop(t);
  EXPECT_TRUE(Eof(t));
  AdsCloseTable(t);
  AdsDisconnect(c);
}

TEST_F(CompanyMoveTest, SchemaWithTablesIsRefusedUnlessReplacing) {
  // An empty schema an administrator made is filled as it stands: the same schema, its grants kept.
  server->Sql("payroll", "CREATE SCHEMA prepared");
  const std::string prepared = server->Answer("payroll", "SELECT oid FROM pg_namespace WHERE nspname = 'prepared'");
  EXPECT_EQ(CopyFolderToServer(folder, Schema("prepared"), options).tables.size(), 2u);
  EXPECT_EQ(server->Answer("payroll", "SELECT oid FROM pg_namespace WHERE nspname = 'prepared'"), prepared);

  server->Sql("payroll", "CREATE SCHEMA busy; CREATE TABLE busy.someone_elses (x int); INSERT INTO busy.someone_elses VALUES (1)");
  const auto [code, text] = Refusal([&] { CopyFolderToServer(folder, Schema("busy"), options); });
  EXPECT_EQ(code, AE_TABLE_EXISTS);
  EXPECT_NE(text.find("\"busy\""), std::string::npos) << text;
  EXPECT_NE(text.find("--replace"), std::string::npos) << text;
  EXPECT_EQ(server->Answer("payroll", "SELECT x FROM busy.someone_elses"), "1");

  options.replace = true;
  EXPECT_EQ(CopyFolderToServer(folder, Schema("busy"), options).tables.size(), 2u);
  EXPECT_EQ(Tables("busy"), "6");  // the two tables and the four of the catalogue

  // A folder that holds tables is never written over.
  const auto [again, why] = Refusal([&] { CopyServerToFolder(Schema("busy"), folder, options); });
  EXPECT_EQ(again, AE_TABLE_EXISTS);
  EXPECT_NE(why.find(folder), std::string::npos) << why;
}

TEST_F(CompanyMoveTest, FolderInUseIsRefusedNamingItsHolder) {
  HoldingChild holder([&] {
    ADSHANDLE c = 0, t = 0;
    return AdsConnect(folder.c_str(), &c) == AE_SUCCESS &&
           AdsOpenTable(c, "EMPLOYEE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) == AE_SUCCESS;
  });
  ASSERT_TRUE(holder.Held());
  const pid_t holderPid = holder.Pid();
  const passwd* me = getpwuid(geteuid());
  const auto [code, text] = Refusal([&] { CopyFolderToServer(folder, Schema("held"), options); });
  holder.Release();

  EXPECT_EQ(code, AE_TABLE_IN_USE) << text;
  EXPECT_NE(text.find("is in use"), std::string::npos) << text;
  EXPECT_NE(text.find("Held by user " + std::string(me->pw_name) + " (process " + std::to_string(holderPid) + ")."),
            std::string::npos)
      << text;
  EXPECT_EQ(server->Answer("payroll", "SELECT count(*) FROM pg_namespace WHERE nspname = 'held'"), "0");
}

// The server ends the copy's session between two tables, from a second connection.
TEST_F(CompanyMoveTest, CopyCutOffMidwayLeavesTheSchemaOrFolderAsItWas) {
  AdsDisconnect(connection);
  connection = 0;
  int tables = 0;
  options.beforeTable = [&](const std::string&) {
    if (++tables == 2)
      server->Sql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kovar-move'");
  };
  const struct {
    const char* name;
    const char* schema;
    const char* before;  // SQL that fills the schema first, or nothing
  } cases[] = {
      {"new schema", "fresh", nullptr},
      {"replaced schema", "kept", "CREATE SCHEMA kept; CREATE TABLE kept.old_rows (x int); INSERT INTO kept.old_rows VALUES (7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tables = 0;
    if (c.before) server->Sql("payroll", c.before);
    options.replace = c.before != nullptr;
    const auto [code, text] = Refusal([&] { CopyFolderToServer(folder, Schema(c.schema), options); });
    EXPECT_EQ(code, AE_STORAGE) << text;
    EXPECT_NE(text.find("nothing was changed"), std::string::npos) << text;
    EXPECT_EQ(tables, 2);
    if (c.before) {
      EXPECT_EQ(server->Answer("payroll", "SELECT x FROM kept.old_rows"), "7");
      EXPECT_EQ(Tables(c.schema), "1");
    } else {
      EXPECT_EQ(server->Answer("payroll", "SELECT count(*) FROM pg_namespace WHERE nspname = 'fresh'"), "0");
    }
  }

  // And back: a copy into a new folder cut off midway leaves no folder.
  options.beforeTable = nullptr;
  options.replace = false;
  CopyFolderToServer(folder, Schema("whole"), options);
  tables = 0;
  options.beforeTable = [&](const std::string&) {
    if (++tables == 2)
      server->Sql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kovar-move'");
  };
  const auto [code, text] = Refusal([&] { CopyServerToFolder(Schema("whole"), back, options); });
  EXPECT_NE(code, AE_SUCCESS) << text;
  EXPECT_FALSE(fs::exists(back)) << text;
}

// A table of a shape the server refuses, after the company's first tables went over: a field
// named as the server's record number column.
TEST_F(CompanyMoveTest, TableTheServerRefusesLeavesTheSchemaAsItWas) {
  TableDefinition d;
  d.AddField("ACE_RECNO", ADS_INTEGER);
  ASSERT_EQ(EngineCreateTable(connection, "ZNOTES", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("ZNOTES");
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);

  std::vector<std::string> seen;
  options.beforeTable = [&](const std::string& file) { seen.push_back(file); };
  const auto [code, text] = Refusal([&] { CopyFolderToServer(folder, Schema("refused"), options); });
  EXPECT_EQ(seen, (std::vector<std::string>{"EMPLOYEE.adt", "PAYPARA.adt", "ZNOTES.adt"}));
  EXPECT_EQ(code, AE_SQL_ERROR) << text;
  EXPECT_NE(text.find("nothing was changed"), std::string::npos) << text;
  EXPECT_NE(text.find("\"ace_recno\" specified more than once"), std::string::npos) << text;
  EXPECT_EQ(server->Answer("payroll", "SELECT count(*) FROM pg_namespace WHERE nspname = 'refused'"), "0");
}

}  // namespace company_move_test
