// Keys with empty text segments before other segments: an exact search finds exactly the row.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class EmptySegmentKeys : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CO", ADS_STRING, 2)
        .AddField("CC", ADS_STRING, 4)
        .AddField("ACCT", ADS_INTEGER)
        .AddField("DEPT", ADS_STRING, 3)
        .AddIndex("GL", "CO;CC;ACCT;DEPT");
    ASSERT_EQ(EngineCreateTable(connection, "COST", d), AE_SUCCESS) << LastErrorText();
    table = Open("COST");
    // recno 1 C//2100/, 2 C//2110/, 3 C/X/2110/, 4 C//2110/Y, 5 D//2110/
    const char* rows[][4] = {{"C", "", "2100", ""}, {"C", "", "2110", ""}, {"C", "X", "2110", ""}, {"C", "", "2110", "Y"},
                             {"D", "", "2110", ""}};
    for (auto& r : rows) {
      ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
      SetText(table, "CO", r[0]);
      if (*r[1]) SetText(table, "CC", r[1]);
      SetText(table, "ACCT", r[2]);
      if (*r[3]) SetText(table, "DEPT", r[3]);
      ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    }
    gl = Index(table, "GL");
  }

  // Each text segment as a buffer of the field's full length (NUL after the text), as a record
  // image holds it; `shortText` gives the texts at their own length instead.
  std::string Key(const std::string& co, const std::string& cc, const std::string* acct, const std::string* dept,
                  bool shortText = false) {
    EXPECT_EQ(AdsInitRawKey(gl), AE_SUCCESS);
    auto set = [&](const char* field, const std::string& text, UNSIGNED32 length) {
      std::string buffer = text;
      if (!shortText) buffer.resize(length, '\0');
      EXPECT_EQ(AdsSetField(gl, field, reinterpret_cast<const UNSIGNED8*>(buffer.data()), static_cast<UNSIGNED32>(buffer.size())),
                AE_SUCCESS)
          << LastErrorText();
    };
    set("CO", co, 2);
    set("CC", cc, 4);
    if (acct) SetText(gl, "ACCT", *acct);
    if (acct && dept) set("DEPT", *dept, 3);
    UNSIGNED8 key[257];
    UNSIGNED16 len = sizeof key;
    EXPECT_EQ(AdsBuildRawKey(gl, key, &len), AE_SUCCESS) << LastErrorText();
    return std::string(reinterpret_cast<char*>(key), len);
  }

  // The record found (0 for none) by a seek.
  UNSIGNED32 Seek(const std::string& key, UNSIGNED16 type) {
    UNSIGNED16 found = 0;
    EXPECT_EQ(AdsSeek(gl, reinterpret_cast<const UNSIGNED8*>(key.data()), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY,
                      type, &found),
              AE_SUCCESS)
        << LastErrorText();
    return found ? RecNo(gl) : 0;
  }

  ADSHANDLE table = 0;
  ADSHANDLE gl = 0;
};
INSTANTIATE_TEST_SUITE_P(Backends, EmptySegmentKeys, BothBackends(), BackendName);

TEST_P(EmptySegmentKeys, AnExactSearchWithEmptyTextsFindsExactlyTheMatchingRow) {
  const std::string a2110 = "2110", a2100 = "2100", a2120 = "2120", none, y = "Y", z = "Z";
  EXPECT_EQ(Key("C", "", &a2110, &none).size(), 2u + 4 + 4 + 3);
  struct Case {
    std::string co, cc;
    const std::string *acct, *dept;
    UNSIGNED32 recno;
  } cases[] = {
      {"C", "", &a2110, &none, 2}, {"C", "", &a2100, &none, 1}, {"C", "", &a2110, &y, 4},
      {"C", "X", &a2110, &none, 3}, {"D", "", &a2110, &none, 5}, {"C", "", &a2120, &none, 0},
      {"C", "", &a2110, &z, 0},     {"E", "", &a2110, &none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.co + "/" + c.cc + "/" + *c.acct + "/" + *c.dept);
    EXPECT_EQ(Seek(Key(c.co, c.cc, c.acct, c.dept), ADS_HARDSEEK), c.recno);
  }
  // Given at their own length, texts with values after them are still whole values.
  EXPECT_EQ(Seek(Key("C", "", &a2110, &none, true), ADS_HARDSEEK), 2u);
  EXPECT_EQ(Seek(Key("C", "", &a2120, &none, true), ADS_HARDSEEK), 0u);
  // Fewer segments: every row with those leading values, the first in index order.
  EXPECT_EQ(Seek(Key("C", "", &a2110, nullptr), ADS_HARDSEEK), 2u);
  EXPECT_EQ(Seek(Key("C", "X", nullptr, nullptr), ADS_HARDSEEK), 3u);
  // A soft seek lands on the next key when none matches.
  EXPECT_EQ(Seek(Key("C", "", &a2120, &none), ADS_SOFTSEEK), 0u);
  EXPECT_EQ(RecNo(gl), 3u);
  // Only the last segment given short is a leading part.
  EXPECT_EQ(Seek(Key("C", "", nullptr, nullptr, true), ADS_HARDSEEK), 1u);
}

TEST_P(EmptySegmentKeys, ScopesWithEmptyTextsHoldExactlyTheirRows) {
  const std::string a2110 = "2110", none;
  std::string key = Key("C", "", &a2110, nullptr);
  ASSERT_EQ(AdsSetScope(gl, ADS_TOP, reinterpret_cast<const UNSIGNED8*>(key.data()), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY),
            AE_SUCCESS);
  ASSERT_EQ(AdsSetScope(gl, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>(key.data()), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY),
            AE_SUCCESS);
  EXPECT_EQ(Walk(gl), (std::vector<UNSIGNED32>{2, 4}));
  key = Key("C", "", nullptr, nullptr);
  ASSERT_EQ(AdsSetScope(gl, ADS_TOP, reinterpret_cast<const UNSIGNED8*>(key.data()), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY),
            AE_SUCCESS);
  ASSERT_EQ(AdsSetScope(gl, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>(key.data()), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY),
            AE_SUCCESS);
  EXPECT_EQ(Walk(gl), (std::vector<UNSIGNED32>{1, 2, 4}));
}

}  // namespace
