// A row whose write failed stays pending in its cursor. Once its transaction is taken back, by a
// rollback or a commit that failed, the row is gone with it: the table's close writes nothing.
// And the cursor's row is the stored one again: a write through it after the rollback lands, or is
// refused when its row went with the transaction, never reported done with nothing stored.
#include "platform/engine/tests/EngineFixture.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

class RolledBackPendingRow : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("N", ADS_INTEGER).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(connection, "CODES", d), AE_SUCCESS) << LastErrorText();
  }
  static UNSIGNED32 Append(ADSHANDLE t, const std::string& code) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc == AE_SUCCESS) rc = AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 1);
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(t);
    return rc;
  }
  // Every row as another connection reads it, "CODE/N" in record order.
  std::string Stored() {
    ADSHANDLE c = 0, t = 0;
    EXPECT_EQ(ConnectAgain(&c), AE_SUCCESS);
    EXPECT_EQ(AdsOpenTable(c, "CODES", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS);
    std::string rows;
    UNSIGNED16 eof = 0;
    for (AdsGotoTop(t); AdsAtEOF(t, &eof) == AE_SUCCESS && !eof; AdsSkip(t, 1))
      rows += Trimmed(GetText(t, "CODE")) + "/" + Trimmed(GetText(t, "N")) + " ";
    AdsDisconnect(c);
    return rows;
  }
  static std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  }
  UNSIGNED32 Rows() {
    ADSHANDLE t = Open("CODES");
    UNSIGNED32 rows = 99;
    EXPECT_EQ(AdsGetRecordCount(t, ADS_IGNOREFILTERS, &rows), AE_SUCCESS);
    AdsCloseTable(t);
    return rows;
  }
};
INSTANTIATE_TEST_SUITE_P(Backends, RolledBackPendingRow, BothBackends(), BackendName);

// The transaction writes A, then A again: the second is refused as a duplicate and stays pending.
// Taken back with the first A, it would no longer be one, and a close would write it alone.
TEST_P(RolledBackPendingRow, IsNeverWrittenAtTheClose) {
  ADSHANDLE codes = Open("CODES");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(codes, "A"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Append(codes, "A"), AE_DUPLICATE_KEY);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS);
  EXPECT_EQ(AdsCloseTable(codes), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(), 0u);
}

// A change of the cursor's row taken back, an appended row taken back, a deletion taken back: the
// cursor then shows the row as stored, and the write that follows through it lands as reported.
TEST_P(RolledBackPendingRow, TheCursorsRowIsTheStoredOneAfterARollback) {
  struct Case {
    const char* what;
    std::function<void(ADSHANDLE t)> inTransaction;
    const char* shown;   // the cursor's N after the rollback ("" where it has no row)
    const char* stored;  // the rows after a write of N = 5 through the cursor, or an append of X/6 where it has no row
  };
  auto setN = [](ADSHANDLE t, const char* n) {
    return AdsSetField(t, "N", reinterpret_cast<const UNSIGNED8*>(n), static_cast<UNSIGNED32>(std::strlen(n)));
  };
  const std::vector<Case> cases{
      {"a change", [&](ADSHANDLE t) { setN(t, "1"), AdsWriteRecord(t); }, "0", "A/5 "},
      {"an append", [&](ADSHANDLE t) { Append(t, "B"); }, "", "A/0 X/6 "},
      {"a deletion", [&](ADSHANDLE t) { AdsDeleteRecord(t); }, "0", "A/5 "},
  };
  for (const Case& c : cases) {
    const ADSHANDLE emptied = Open("CODES", ADS_EXCLUSIVE);
    ASSERT_EQ(AdsZapTable(emptied), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(emptied);
    ADSHANDLE codes = Open("CODES");
    ASSERT_EQ(Append(codes, "A"), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(setN(codes, "0"), AE_SUCCESS);
    ASSERT_EQ(AdsWriteRecord(codes), AE_SUCCESS);
    ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
    c.inTransaction(codes);
    ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS);
    EXPECT_EQ(Stored(), "A/0 ") << c.what;
    if (*c.shown != '\0') {
      EXPECT_EQ(Trimmed(GetText(codes, "N")), c.shown) << c.what;
      ASSERT_EQ(setN(codes, "5"), AE_SUCCESS) << c.what << ": " << LastErrorText();
      EXPECT_EQ(AdsWriteRecord(codes), AE_SUCCESS) << c.what << ": " << LastErrorText();
    } else {
      EXPECT_NE(setN(codes, "5"), AE_SUCCESS) << c.what << ": a row that went with the transaction took a value";
      ASSERT_EQ(Append(codes, "X"), AE_SUCCESS) << c.what << ": " << LastErrorText();
      ASSERT_EQ(setN(codes, "6"), AE_SUCCESS);
      EXPECT_EQ(AdsWriteRecord(codes), AE_SUCCESS) << c.what << ": " << LastErrorText();
    }
    EXPECT_EQ(AdsCloseTable(codes), AE_SUCCESS) << LastErrorText();
    EXPECT_EQ(Stored(), c.stored) << c.what;
  }
}

}  // namespace
