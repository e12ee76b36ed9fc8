// Opening a table again takes the structure an earlier open read only while the file is still
// the same: an index added in between, a table made again under the same name, or another
// table's bytes written over the file are all seen at the next open.
#include "platform/engine/tests/EngineFixture.h"

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class KeptMetadata : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("NAME", ADS_STRING, 10).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(connection, "EMP", d), AE_SUCCESS) << LastErrorText();
    // One open and close, so the next open has the structure kept.
    EXPECT_EQ(Structure("EMP"), "CODE NAME | CODE");
  }

  // The field names, then the index names, of a fresh open.
  std::string Structure(const char* name) {
    ADSHANDLE t = Open(name);
    std::string text;
    UNSIGNED16 fields = 0;
    EXPECT_EQ(AdsGetNumFields(t, &fields), AE_SUCCESS);
    for (UNSIGNED16 n = 1; n <= fields; ++n) {
      char field[64] = {};
      UNSIGNED16 len = sizeof field;
      EXPECT_EQ(AdsGetFieldName(t, n, field, &len), AE_SUCCESS);
      text += (n > 1 ? " " : "") + std::string(field, len);
    }
    ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
    UNSIGNED16 count = ADS_MAX_INDEXES;
    EXPECT_EQ(AdsGetAllIndexes(t, indexes, &count), AE_SUCCESS);
    text += " |";
    for (UNSIGNED16 i = 0; i < count; ++i) {
      char index[64] = {};
      UNSIGNED16 len = sizeof index;
      EXPECT_EQ(AdsGetIndexName(indexes[i], index, &len), AE_SUCCESS);
      text += " " + std::string(index, len);
    }
    AdsCloseTable(t);
    return text;
  }

  void AddNameIndex() {
    IndexDefinition index;
    index.name = "NAME";
    index.segments = "NAME";
    ASSERT_EQ(EngineCreateIndex(connection, "EMP", index), AE_SUCCESS) << LastErrorText();
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(KeptMetadata, AnIndexAddedBetweenOpensIsSeen) {
  AddNameIndex();
  EXPECT_EQ(Structure("EMP"), "CODE NAME | CODE NAME");
}

TEST_F(KeptMetadata, AnIndexAddedWhileAnotherHandleHasTheFileOpenIsSeen) {
  // A handle of another program has the file open and has read it: the structure it changed
  // is told by the file's own header.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/EMP.adt").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM data", nullptr, nullptr, nullptr), SQLITE_OK);
  AddNameIndex();
  EXPECT_EQ(Structure("EMP"), "CODE NAME | CODE NAME");
  sqlite3_close(other);
}

TEST_F(KeptMetadata, ATableMadeAgainUnderTheSameNameIsReadAgain) {
  std::filesystem::remove(folder + "/EMP.adt");
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddIndex("ID", "ID");
  ASSERT_EQ(EngineCreateTable(connection, "EMP", d), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Structure("EMP"), "ID | ID");
}

TEST_F(KeptMetadata, AnotherTablesBytesWrittenOverTheFileAreReadAgain) {
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("AMOUNT", ADS_DOUBLE);
  ASSERT_EQ(EngineCreateTable(connection, "PAY", d), AE_SUCCESS) << LastErrorText();
  // Written into the same inode, and given back its time as a copy keeping times would.
  const auto written = std::filesystem::last_write_time(folder + "/EMP.adt");
  { std::ofstream(folder + "/EMP.adt", std::ios::binary | std::ios::trunc) << ReadFile(folder + "/PAY.adt"); }
  std::filesystem::last_write_time(folder + "/EMP.adt", written);
  EXPECT_EQ(Structure("EMP"), "ID AMOUNT |");
}

}  // namespace
