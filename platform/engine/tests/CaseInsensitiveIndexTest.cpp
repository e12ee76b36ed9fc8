// An index whose texts order without case: its order, seeks, scopes and partial keys fold case
// (Windows-1252 letters too), a case-sensitive index beside it does not, and the table keeps
// the kind when opened again.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class CaseInsensitiveIndex : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("NAME", ADS_STRING, 8)
        .AddIndex("FOLDED", "NAME", false, false, true)
        .AddIndex("EXACT", "NAME")
        .AddIndex("FOLDEDDESC", "NAME", false, true, true);
    ASSERT_EQ(EngineCreateTable(connection, "PEOPLE", d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("PEOPLE");
    // Records 1-5; "\xE9clair" is "éclair", "\xC9CLAT" is "ÉCLAT".
    for (const char* name : {"smith", "Adams", "BROWN", "\xE9" "clair", "\xC9" "CLAT"}) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      SetText(t, "NAME", name);
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    AdsCloseTable(t);
  }

  static UNSIGNED16 Seek(ADSHANDLE index, const std::string& text, UNSIGNED16 kind) {
    UNSIGNED16 found = 0;
    EXPECT_EQ(AdsInitRawKey(index), AE_SUCCESS);
    EXPECT_EQ(AdsSetField(index, "NAME", reinterpret_cast<const UNSIGNED8*>(text.data()),
                          static_cast<UNSIGNED32>(text.size())),
              AE_SUCCESS);
    UNSIGNED8 key[ADS_MAX_KEY_LENGTH + 1];
    UNSIGNED16 length = sizeof key;
    EXPECT_EQ(AdsBuildRawKey(index, key, &length), AE_SUCCESS);
    EXPECT_EQ(AdsSeek(index, key, length, ADS_RAWKEY, kind, &found), AE_SUCCESS) << LastErrorText();
    return found;
  }
};
INSTANTIATE_TEST_SUITE_P(Backends, CaseInsensitiveIndex, BothBackends(), BackendName);

TEST_P(CaseInsensitiveIndex, OrdersSeeksAndKeepsItsKind) {
  for (int round = 0; round < 2; ++round) {  // the second round reads the kind back from the file
    ADSHANDLE t = Open("PEOPLE");
    ADSHANDLE folded = Index(t, "FOLDED"), exact = Index(t, "EXACT"), foldedDesc = Index(t, "FOLDEDDESC");
    EXPECT_EQ(Walk(folded), (std::vector<UNSIGNED32>{2, 3, 1, 4, 5})) << round;
    EXPECT_EQ(Walk(exact), (std::vector<UNSIGNED32>{2, 3, 1, 5, 4})) << round;
    EXPECT_EQ(Walk(foldedDesc), (std::vector<UNSIGNED32>{5, 4, 1, 3, 2})) << round;
    UNSIGNED16 kind = 9;
    ASSERT_EQ(EngineIsIndexCaseInsensitive(folded, &kind), AE_SUCCESS);
    EXPECT_EQ(kind, 1);
    ASSERT_EQ(EngineIsIndexCaseInsensitive(exact, &kind), AE_SUCCESS);
    EXPECT_EQ(kind, 0);

    EXPECT_EQ(Seek(folded, "SMITH", ADS_HARDSEEK), 1);
    EXPECT_EQ(RecNo(t), 1u);
    EXPECT_EQ(Seek(folded, "adams", ADS_HARDSEEK), 1);
    EXPECT_EQ(RecNo(t), 2u);
    EXPECT_EQ(Seek(exact, "SMITH", ADS_HARDSEEK), 0);
    EXPECT_EQ(Seek(folded, "\xC9" "CLAIR", ADS_HARDSEEK), 1);
    EXPECT_EQ(RecNo(t), 4u);

    // A scope from "b" to "s" on the folded index holds BROWN and smith.
    const std::string low = "b", high = "s";
    ASSERT_EQ(AdsSetScope(folded, ADS_TOP, reinterpret_cast<const UNSIGNED8*>(low.data()), 1, ADS_STRINGKEY),
              AE_SUCCESS);
    ASSERT_EQ(AdsSetScope(folded, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>(high.data()), 1, ADS_STRINGKEY),
              AE_SUCCESS);
    EXPECT_EQ(Walk(folded), (std::vector<UNSIGNED32>{3, 1}));
    AdsCloseTable(t);
  }
}

}  // namespace
