// Table files whose own tables were changed by hand, beside the engine: each value is checked
// before use and a bad one refuses the file, naming it and what is wrong, quickly and without
// changing it. The fuzz target's seeds run here too, under the sanitizers.
#include "platform/engine/fuzz/TableFileInput.h"
#include "platform/engine/tests/EngineFixture.h"

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Each test gets its own pristine folder under the fixture's folder. The refusal test damages only
// copies in a sibling work folder, so one case's damage cannot reach the next.
class HandMadeTableFile : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    pristine = folder + "/pristine";
    // A fatal failure here keeps the test body from running, so no test works on half-made tables.
    ASSERT_TRUE(tablefileinput::MakePristine(pristine)) << LastErrorText();
  }
  std::string pristine;
};

// Reads in binary so that two calls can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HandMadeTableFile, ABadValueInItsOwnTablesRefusesTheFileNamingItAndWhatIsWrong) {
  // `code` is the result expected from the open or, if that succeeds, from the password step;
  // `says` is only a fragment of the error text.
  struct Case {
    const char* sql;
    const char* table;
    UNSIGNED32 code;
    const char* says;
  };
  // A value may pass one check and fail a later one: length 60000 for CODE is within its type's 1
  // to 65530, yet the record then exceeds 32000 bytes, so the message is about the record.
  const Case cases[] = {
      {"UPDATE ads_field SET name = NULL WHERE name = 'AMOUNT'", "PLAIN", AE_TABLE_DAMAGED, "field 2 has no name"},
      {"UPDATE ads_index SET name = NULL WHERE name = 'DAYCODE'", "PLAIN", AE_TABLE_DAMAGED, "index 2 has no name"},
      {"UPDATE ads_index SET segments = NULL WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED,
       "index 1 \"CODE\" has no segments"},
      {"UPDATE ads_index SET sql_name = NULL WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "has no SQLite name"},
      {"UPDATE ads_index SET key_expr = NULL WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "has no key"},
      {"UPDATE ads_index SET sql_name = 'ix_1' WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "not a quoted name"},
      {"UPDATE ads_index SET key_expr = 'recno' WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "key is not the engine's"},
      {"UPDATE ads_index SET segments = 'NOSUCH' WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "NOSUCH"},
      {"UPDATE ads_field SET length = 2 WHERE name = 'COUNT'", "PLAIN", AE_TABLE_DAMAGED,
       "field 6 \"COUNT\" is recorded 2 bytes long, and its type takes 4"},
      {"UPDATE ads_field SET length = 0 WHERE name = 'OK'", "PLAIN", AE_TABLE_DAMAGED, "\"OK\" is recorded 0 bytes"},
      {"UPDATE ads_field SET length = -5 WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "its type takes 1 to 65530"},
      {"UPDATE ads_field SET length = 2147483647 WHERE name = 'CODE'", "PLAIN", AE_TABLE_DAMAGED, "1 to 65530"},
      {"UPDATE ads_field SET length = 60000 WHERE name IN ('CODE', 'BYTES')", "PLAIN", AE_TABLE_DAMAGED,
       "its records are longer than 32000 bytes"},
      {"UPDATE ads_field SET type = 99 WHERE name = 'SMALL'", "PLAIN", AE_TABLE_DAMAGED, "an unknown type 99"},
      {"UPDATE ads_field SET decimals = 9 WHERE name = 'AMOUNT'", "PLAIN", AE_TABLE_DAMAGED, "9 decimals"},
      {"UPDATE sealed.ads_cipher SET iterations = 2147483647", "SEALED", AE_TABLE_DAMAGED,
       "asks for 2147483647 rounds of key derivation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string work = folder + "/work";
    fs::remove_all(work);
    fs::copy(pristine, work, fs::copy_options::recursive);
    ASSERT_TRUE(tablefileinput::ChangeBesideTheEngine(work, std::string(tablefileinput::kLooseTables) + c.sql));
    const std::string file = work + "/" + c.table + ".adt";
    // Taken after the hand-made change, so the comparison at the end shows only what the engine
    // itself wrote.
    const std::string before = FileBytes(file);
    ADSHANDLE at = 0, t = 0;
    ASSERT_EQ(AdsConnect(work.c_str(), &at), AE_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    UNSIGNED32 rc = AdsOpenTable(at, c.table, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t);
    // A file that opens must still get past its password, and `rc` then carries that step's
    // result. The error text is read after the close, so the close must leave it as it was.
    if (rc == AE_SUCCESS) {
      rc = AdsEnableEncryption(t, tablefileinput::kPassword);
      AdsCloseTable(t);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rc, c.code) << LastErrorText();
    const std::string text = LastErrorText();
    EXPECT_NE(text.find("\"" + file + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // Refused before the slow work: no key is derived for rounds past the range.
    EXPECT_LT(took, std::chrono::seconds(5));
    // Disconnecting first lets the comparison also catch anything written while the connection
    // closes.
    AdsDisconnect(at);
    EXPECT_EQ(FileBytes(file), before);
  }
}

TEST_F(HandMadeTableFile, TheFuzzTargetsSeedsRunUnderTheSanitizers) {
  // Two steps up from this source file's folder, then down into the corpus, so the source tree
  // must be there at run time; a missing folder makes the iterator throw, which fails the test.
  const fs::path seeds = fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "TableFileFuzz";
  int run = 0;
  for (const auto& entry : fs::directory_iterator(seeds)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string input = FileBytes(entry.path().string());
    tablefileinput::Run(pristine, folder + "/work", reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    ++run;
  }
  // An empty corpus would otherwise pass without running a seed.
  EXPECT_GT(run, 0) << seeds;
}

}  // namespace
