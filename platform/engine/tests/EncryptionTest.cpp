// Encrypted tables: structure readable and no rows before the password, the rows whole after it,
// no plaintext on disk, wrong passwords refused, encryption and decryption in place, SQL with
// table passwords.
#include "platform/engine/tests/EngineFixture.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace {

// Builds one small table, encrypts it in place, and checks what can be seen with and without the
// password from three sides: table cursors, SQL statements, and the files themselves read by
// SQLite and the crypto library. SetUp leaves the encrypted table closed, so a test starts from a
// locked table and has to give the password on its own handle or statement. One distinctive name
// marks the data: the tests search the raw bytes of the folder for it, after closing their
// handles, to tell encrypted storage from plain.
constexpr const char* kPassword = "PLUTO7305";
// A value that must never appear in the files of an encrypted table.
constexpr const char* kSecret = "ZEBRAFISH4711";

// Runs on the folder backend, since Where() is not overridden; FolderBytes and the direct opening
// of the files depend on that.
class EncryptionTest : public EngineFixture {
 protected:
  // The rows are written in plain first and encrypted afterwards, so the searches for plaintext
  // also cover what encrypting in place leaves behind in the folder.
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("EMP_NO", ADS_STRING, 8).AddField("NAME", ADS_STRING, 20).AddField("SALARY", ADS_NUMERIC, 10, 2);
    d.AddIndex("EMP_NO", "EMP_NO", true).SetDefaultIndex("EMP_NO");
    ASSERT_EQ(EngineCreateTable(connection, "EMP", d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("EMP", ADS_EXCLUSIVE);
    // Added in the order E3, E1, E2 so that record order and index order differ: a walk of the
    // table gives the secret name, Alpha, Beta, while a walk of the index gives Alpha, Beta, the
    // secret name.
    const char* rows[][3] = {{"E3", kSecret, "300"}, {"E1", "Alpha", "100"}, {"E2", "Beta", "200"}};
    for (auto& r : rows) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      SetText(t, "EMP_NO", r[0]);
      SetText(t, "NAME", r[1]);
      SetText(t, "SALARY", r[2]);
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    // The password has to come first: on a plain table this call just holds it for the handle, and
    // AdsEncryptTable without one answers AE_PASSWORD_REQUIRED.
    ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsCloseTable(t), AE_SUCCESS);
  }

  static bool Encrypted(ADSHANDLE t) {
    // Starting from 9 makes an output the call never wrote read as encrypted, so an expectation of
    // "not encrypted" cannot pass by accident.
    UNSIGNED16 encrypted = 9;
    EXPECT_EQ(AdsIsTableEncrypted(t, &encrypted), AE_SUCCESS) << LastErrorText();
    return encrypted != 0;
  }

  // The NAME values from the top in the handle's own order: record order for a table, key order
  // for an index, result order for a cursor. A locked table gives an empty list.
  std::vector<std::string> Names(ADSHANDLE h) {
    std::vector<std::string> names;
    EXPECT_EQ(AdsGotoTop(h), AE_SUCCESS) << LastErrorText();
    while (!Eof(h)) {
      std::string name = GetText(h, "NAME");
      // Drops the blanks that pad the field. For an all-blank name find_last_not_of gives npos,
      // npos + 1 wraps to 0, and the result is the empty string.
      names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
      EXPECT_EQ(AdsSkip(h, 1), AE_SUCCESS) << LastErrorText();
    }
    return names;
  }

  // Every file the table left in the folder, read whole.
  std::string FolderBytes() {
    std::string all;
    // The iterator's order is unspecified, which does not matter here because the callers look for
    // a short text within a file, not for a position.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
};

// Takes one cursor through three states, locked, refused and unlocked, then closes and reopens the
// table to see that the appended row was stored.
TEST_F(EncryptionTest, RowsAreHiddenUntilThePasswordAndWholeAfterIt) {
  ADSHANDLE t = Open("EMP");
  EXPECT_TRUE(Encrypted(t));
  // The structure reads before the password.
  UNSIGNED16 fields = 0;
  EXPECT_EQ(AdsGetNumFields(t, &fields), AE_SUCCESS);
  EXPECT_EQ(fields, 3);
  // Standing at both ends at once is how a cursor without rows looks, so a locked table reads as
  // an empty one and not as an error.
  EXPECT_TRUE(Bof(t));
  EXPECT_TRUE(Eof(t));
  EXPECT_TRUE(Walk(t).empty());
  // The count starts at 9 and the found flag below at 1, so the expected zeros must have been
  // written by the calls.
  UNSIGNED32 count = 9;
  EXPECT_EQ(AdsGetRecordCount(t, ADS_IGNOREFILTERS, &count), AE_SUCCESS);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(AdsGotoRecord(t, 1), AE_INVALID_RECORD_NUMBER);
  UNSIGNED16 found = 1;
  ADSHANDLE index = Index(t, "EMP_NO");
  // The key exists in the table, yet the seek succeeds as a call and finds nothing. Appending is
  // different: it is refused with an error.
  EXPECT_EQ(AdsSeek(index, reinterpret_cast<const UNSIGNED8*>("E1"), 2, ADS_STRINGKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(AdsAppendRecord(t), AE_PASSWORD_REQUIRED);

  // The same password in other letter case. It is refused, and the cursor stays locked.
  EXPECT_EQ(AdsEnableEncryption(t, "pluto7305"), AE_WRONG_PASSWORD);
  EXPECT_TRUE(Walk(t).empty());

  ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS) << LastErrorText();
  // No move is needed after the right password: the cursor already stands on the first record, E3.
  EXPECT_FALSE(Bof(t));
  EXPECT_EQ(GetText(t, "EMP_NO").substr(0, 2), "E3");
  EXPECT_EQ(Names(t), (std::vector<std::string>{kSecret, "Alpha", "Beta"}));
  // This index handle was taken while the table was still locked, and it shows the rows without
  // being fetched again.
  EXPECT_EQ(Names(index), (std::vector<std::string>{"Alpha", "Beta", kSecret}));
  ASSERT_EQ(AdsSeek(index, reinterpret_cast<const UNSIGNED8*>("E2"), 2, ADS_STRINGKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 1);
  // Ten places with two decimals, right-aligned: "200.00" takes six, so four blanks come first.
  EXPECT_EQ(GetText(t, "SALARY"), "    200.00");

  // Another cursor of the same connection needs the password of its own.
  ADSHANDLE other = Open("EMP");
  EXPECT_TRUE(Walk(other).empty());

  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "EMP_NO", "E4");
  SetText(t, "NAME", "Delta");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 recno = 0;
  EXPECT_EQ(AdsGetRecordNum(t, 2, &recno), AE_SUCCESS);
  EXPECT_EQ(recno, 4u);
  AdsCloseTable(other);
  AdsCloseTable(t);

  t = Open("EMP");
  ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS);
  EXPECT_EQ(Names(t), (std::vector<std::string>{kSecret, "Alpha", "Beta", "Delta"}));
  AdsCloseTable(t);
  // The secret name was there before the encryption and "Delta" was written after it, so the two
  // searches cover both converted and new rows.
  EXPECT_EQ(FolderBytes().find(kSecret), std::string::npos);
  EXPECT_EQ(FolderBytes().find("Delta"), std::string::npos);
}

// The stored form stays the one every earlier table was written in: the rows' file opens under
// the crypto library's own PBKDF2-HMAC-SHA256 of the password and the stored salt, at the stored
// count of 64,000 rounds, and the stored check is the keyed hash of that key. Only SQLite and the
// crypto library read the files here, so no key this process derived or kept takes part.
TEST_F(EncryptionTest, TheFilesReadUnderTheStandardDerivationOfTheStoredSalt) {
  // Runs one statement to its end, adding each column of each row to `texts` when given. Values
  // are taken with their byte length because the salt and the check are binary and may contain
  // NUL.
  auto run = [](sqlite3* db, const std::string& sql, std::vector<std::string>* texts) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      if (texts)
        for (int i = 0; i < sqlite3_column_count(s); ++i)
          texts->emplace_back(static_cast<const char*>(sqlite3_column_blob(s, i)),
                              static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(s);
  };
  sqlite3* db = nullptr;
  // Attached files inherit these flags. Without the create flag a missing file is an error instead
  // of a new, empty database.
  ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  std::vector<std::string> cipher;
  // Attached without a key: the file with the structure and the cipher settings is itself plain,
  // and the rows are in the .adx file.
  run(db, "ATTACH '" + folder + "/EMP.adt' AS t", nullptr);
  run(db, "SELECT salt, verifier, CAST(iterations AS TEXT) FROM t.ads_cipher", &cipher);
  // Three texts mean exactly one row: the salt, the check and the round count, in that order.
  ASSERT_EQ(cipher.size(), 3u);
  const std::string& salt = cipher[0];
  EXPECT_EQ(salt.size(), 16u);
  EXPECT_EQ(cipher[2], "64000");

  auto keyOf = [&](const std::string& password) {
    std::string key(32, '\0');
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                std::stoi(cipher[2]), EVP_sha256(), static_cast<int>(key.size()),
                                reinterpret_cast<unsigned char*>(key.data())),
              1);
    return key;
  };
  // The derived key is the HMAC key and the text is fixed, so the stored value can confirm a
  // password without holding the key. SHA-256 fills 32 bytes of the buffer, and `length` cuts the
  // result to that.
  auto checkOf = [](const std::string& key) {
    static const std::string text = "table key check";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), mac, &length);
    return std::string(reinterpret_cast<const char*>(mac), length);
  };
  const std::string key = keyOf(kPassword);
  EXPECT_EQ(checkOf(key), cipher[1]);
  EXPECT_NE(checkOf(keyOf("pluto7305")), cipher[1]);

  // SQLCipher takes a key written as x'...' with 64 hex digits as the raw key and skips its own
  // derivation. The quotes are doubled because the text goes inside an SQL string literal. Each
  // byte gives two digits: 63 becomes 3 (63 >> 4) and F (63 & 15).
  std::string keyText = "x''";
  for (unsigned char c : key) {
    static const char digits[] = "0123456789ABCDEF";
    keyText += digits[c >> 4];
    keyText += digits[c & 15];
  }
  keyText += "''";
  std::vector<std::string> names;
  run(db, "ATTACH '" + folder + "/EMP.adx' AS r KEY '" + keyText + "'", nullptr);
  run(db, "SELECT NAME FROM r.data ORDER BY recno", &names);
  ASSERT_EQ(names.size(), 3u);
  // Comparing the beginnings leaves aside whatever fills the rest of the 20-place field.
  EXPECT_EQ(names[0].substr(0, std::string(kSecret).size()), kSecret);
  EXPECT_EQ(names[1].substr(0, 5), "Alpha");
  sqlite3_close(db);
}

TEST_F(EncryptionTest, DecryptingGivesBackAPlainTable) {
  ADSHANDLE t = Open("EMP", ADS_EXCLUSIVE);
  // The table is open exclusively, so the missing password is what stops the call.
  EXPECT_EQ(AdsDecryptTable(t), AE_PASSWORD_REQUIRED);
  ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS);
  ASSERT_EQ(AdsDecryptTable(t), AE_SUCCESS) << LastErrorText();
  EXPECT_FALSE(Encrypted(t));
  AdsCloseTable(t);
  // With the rows back in the plain table, their encrypted file must be gone.
  EXPECT_FALSE(std::filesystem::exists(folder + "/EMP.adx"));
  t = Open("EMP");
  EXPECT_FALSE(Encrypted(t));
  EXPECT_EQ(Names(t), (std::vector<std::string>{kSecret, "Alpha", "Beta"}));
  // The record counter came along: numbers are not reused.
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "EMP_NO", "E9");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS);
  EXPECT_EQ(RecNo(t), 4u);
  AdsCloseTable(t);
  // The counterpart of the searches that expect nothing: in a plain table the same search does
  // find the name.
  EXPECT_NE(FolderBytes().find(kSecret), std::string::npos);
}

TEST_F(EncryptionTest, EncryptingNeedsTheTableExclusivelyAndAPassword) {
  ADSHANDLE t = Open("EMP");
  // With the password accepted, the shared opening is the one reason left for the refusal that
  // follows.
  ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS);
  EXPECT_EQ(AdsDecryptTable(t), AE_EXCLUSIVE_REQUIRED);
  AdsCloseTable(t);
  TableDefinition d;
  d.AddField("A", ADS_STRING, 4);
  ASSERT_EQ(EngineCreateTable(connection, "PLAIN", d), AE_SUCCESS);
  t = Open("PLAIN", ADS_EXCLUSIVE);
  EXPECT_EQ(AdsEncryptTable(t), AE_PASSWORD_REQUIRED);
  // On a plain table the password is only kept.
  ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS);
  EXPECT_FALSE(Encrypted(t));
  ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
  EXPECT_TRUE(Encrypted(t));
  // The handle that encrypted the table goes on writing without being given the password again.
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "A", "x");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
}

TEST_F(EncryptionTest, StatementsUseTheTablePassword) {
  ADSHANDLE s = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
  EXPECT_EQ(AdsExecuteSQLDirect(s, "SELECT SUM(SALARY) AS TOTAL FROM EMP", &cursor), AE_PASSWORD_REQUIRED);
  // A wrong password is accepted here and refused when the statement runs. The name matches EMP
  // despite its letter case and extension, and a later call for the same table replaces the
  // password.
  EXPECT_EQ(AdsStmtSetTablePassword(s, "emp.adt", "wrong"), AE_SUCCESS);
  EXPECT_EQ(AdsExecuteSQLDirect(s, "SELECT SUM(SALARY) AS TOTAL FROM EMP", &cursor), AE_WRONG_PASSWORD);
  EXPECT_EQ(AdsStmtSetTablePassword(s, "emp.adt", kPassword), AE_SUCCESS);
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT SUM(SALARY) AS TOTAL FROM EMP", &cursor), AE_SUCCESS) << LastErrorText();
  // 300 + 100 + 200 from the three rows.
  EXPECT_NE(GetText(cursor, "TOTAL").find("600.00"), std::string::npos) << GetText(cursor, "TOTAL");
  AdsCloseTable(cursor);
  // Raises E1 from 100 to 101, so the next query, for salaries above 100, returns all three rows,
  // and the later one for exactly 101 returns Alpha alone.
  ASSERT_EQ(AdsExecuteSQLDirect(s, "UPDATE EMP SET SALARY = SALARY + 1 WHERE EMP_NO = 'E1'", &cursor), AE_SUCCESS)
      << LastErrorText();
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT * FROM EMP WHERE SALARY > 100", &cursor), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Names(cursor), (std::vector<std::string>{kSecret, "Alpha", "Beta"}));
  AdsCloseTable(cursor);
  AdsCloseSQLStatement(s);

  ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
  // A password given to the statement without naming a table opens EMP as well.
  ASSERT_EQ(AdsStmtEnableEncryption(s, kPassword), AE_SUCCESS);
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT NAME FROM EMP WHERE SALARY = 101", &cursor), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Names(cursor), (std::vector<std::string>{"Alpha"}));
  AdsCloseTable(cursor);
  AdsCloseSQLStatement(s);
  EXPECT_EQ(FolderBytes().find(kSecret), std::string::npos);
}

// Joins naming encrypted tables, each password given through the statement: the right ones read
// every pair, a wrong one is refused as wrong, whether the other table is plain or encrypted under
// a password of its own, and whether the connection has the table open already.
TEST_F(EncryptionTest, JoinsTakeEachTablesPasswordFromTheStatement) {
  // Both tables get rows for E1 and E2 but none for E3, so a join with EMP on EMP_NO gives two
  // pairs. BONUS is then encrypted under a password different from EMP's.
  for (const char* name : {"DEPT", "BONUS"}) {
    TableDefinition d;
    d.AddField("EMP_NO", ADS_STRING, 8).AddField("AMOUNT", ADS_INTEGER);
    ASSERT_EQ(EngineCreateTable(connection, name, d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open(name, ADS_EXCLUSIVE);
    for (const char* emp : {"E1", "E2"}) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      SetText(t, "EMP_NO", emp);
      SetText(t, "AMOUNT", "7");
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    if (std::string(name) == "BONUS") {
      ASSERT_EQ(AdsEnableEncryption(t, "NEPTUNE88"), AE_SUCCESS);
      ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
    }
    AdsCloseTable(t);
  }
  struct Case {
    const char* what;
    const char* sql;
    std::vector<std::pair<const char*, const char*>> passwords;
    bool openFirst;
    UNSIGNED32 result;
  };
  const char* withPlain = "SELECT count(*) AS N FROM EMP e, DEPT d WHERE e.EMP_NO = d.EMP_NO";
  const char* withSealed = "SELECT count(*) AS N FROM EMP e JOIN BONUS b ON e.EMP_NO = b.EMP_NO";
  // The wrong password differs from the right one in its last character. The last case gives BONUS
  // the password of EMP, which must not open it.
  const std::vector<Case> cases{
      {"a plain table, by name", withPlain, {{"EMP", kPassword}}, false, AE_SUCCESS},
      {"a plain table, by file name", withPlain, {{"emp.adt", kPassword}}, false, AE_SUCCESS},
      {"a plain table, the table open", withPlain, {{"EMP", kPassword}}, true, AE_SUCCESS},
      {"two encrypted tables", withSealed, {{"EMP", kPassword}, {"BONUS", "NEPTUNE88"}}, false, AE_SUCCESS},
      {"two encrypted tables, the table open", withSealed, {{"EMP", kPassword}, {"BONUS.ADT", "NEPTUNE88"}}, true,
       AE_SUCCESS},
      {"a wrong password", withPlain, {{"EMP", "PLUTO7306"}}, false, AE_WRONG_PASSWORD},
      {"a wrong password, the table open", withPlain, {{"EMP", "PLUTO7306"}}, true, AE_WRONG_PASSWORD},
      {"the other table's password", withSealed, {{"EMP", kPassword}, {"BONUS", kPassword}}, false,
       AE_WRONG_PASSWORD},
  };
  for (const Case& c : cases) {
    ADSHANDLE open = 0, s = 0, cursor = 0;
    // This cursor is unlocked with the right password even when the statement has a wrong one, so
    // that case shows that an open, unlocked table does not stand in for the statement's password.
    if (c.openFirst) {
      open = Open("EMP");
      ASSERT_EQ(AdsEnableEncryption(open, kPassword), AE_SUCCESS) << LastErrorText();
    }
    // A new statement for each case keeps the passwords of one case from reaching the next.
    ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    for (const auto& [table, password] : c.passwords) ASSERT_EQ(AdsStmtSetTablePassword(s, table, password), AE_SUCCESS);
    EXPECT_EQ(AdsExecuteSQLDirect(s, c.sql, &cursor), c.result) << c.what << ": " << LastErrorText();
    // Skipped when a refusal is expected, as there is no count to read then.
    if (c.result == AE_SUCCESS && cursor != 0) EXPECT_EQ(GetText(cursor, "N"), "2") << c.what;
    if (cursor != 0) AdsCloseTable(cursor);
    AdsCloseSQLStatement(s);
    // Closed before the next case, so that cases with openFirst false really start without EMP
    // open.
    if (open != 0) AdsCloseTable(open);
  }
}

}  // namespace
