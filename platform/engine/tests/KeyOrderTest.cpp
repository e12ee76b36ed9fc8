// Key order equals value order: random values of every indexable type written to a real table,
// walked through an ascending and a descending index on each field.
#include "platform/engine/tests/EngineFixture.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>

namespace {

// Each entry of kTypes gives the random test one field and two indexes on it. Random makes every
// value twice over, as the bytes stored in the field and as a plain number or text, and Compare
// orders the second form without the engine. The test then walks each index and checks
// neighbouring rows against the values remembered by record number. A second test uses four fixed
// rows for partial keys and scopes, and both run on each backend.
struct TypeCase {
  const char* field;
  UNSIGNED16 type;
  UNSIGNED32 length;
  UNSIGNED16 decimals;
};

// A new type needs its own case in Random as well. Without one each of its values comes back
// empty, counts as NULL, and the order check passes without testing anything.
const TypeCase kTypes[] = {
    {"FL", ADS_LOGICAL, 1, 0},   {"FN", ADS_NUMERIC, 9, 2},  {"FD", ADS_DATE, 4, 0},
    {"FC", ADS_STRING, 4, 0},    {"FDB", ADS_DOUBLE, 8, 0},  {"FI", ADS_INTEGER, 4, 0},
    {"FS", ADS_SHORTINT, 2, 0},  {"FT", ADS_TIME, 4, 0},     {"FTS", ADS_TIMESTAMP, 8, 0},
    {"FCU", ADS_CURDOUBLE, 8, 4}, {"FR", ADS_RAW, 2, 0},
};

// A random value as image bytes and a comparable number or text (none for NULL).
struct Value {
  // Empty means NULL, and the field is then never set.
  std::string image;
  std::optional<long double> number;
  std::optional<std::string> text;
};

Value Random(const TypeCase& t, std::mt19937& rng) {
  Value v;
  std::uniform_int_distribution<int> coin(0, 9);
  if (coin(rng) == 0) return v;  // NULL: the caller leaves the field empty
  // Copies the value's bytes in the machine's own byte order.
  auto put = [&](auto x) {
    v.image.assign(sizeof x, '\0');
    std::memcpy(v.image.data(), &x, sizeof x);
  };
  switch (t.type) {
    case ADS_LOGICAL: {
      bool b = coin(rng) < 5;
      v.image = b ? "T" : "F";
      v.number = b;
      break;
    }
    case ADS_NUMERIC: {
      // Compared as whole cents, so no rounding enters. For example, -12345 is stored as -123.45,
      // padded on the left to nine characters.
      long cents = std::uniform_int_distribution<long>(-999999, 9999999)(rng);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%9.2f", cents / 100.0);
      v.image = buf;
      v.number = cents;
      break;
    }
    case ADS_DATE: {
      std::int32_t j = std::uniform_int_distribution<std::int32_t>(2415020, 2488069)(rng);
      put(j);
      v.number = j;
      break;
    }
    case ADS_STRING: {
      std::string s;
      int n = std::uniform_int_distribution<int>(1, 4)(rng);
      // Every byte is above the space character, so padding sorts before any of them. The
      // comparable text is filled to the field's four characters: AB becomes AB and two spaces.
      for (int i = 0; i < n; ++i) s += static_cast<char>(std::uniform_int_distribution<int>(0x21, 0xFF)(rng));
      v.image = s;
      v.text = s + std::string(4 - s.size(), ' ');
      break;
    }
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: {
      // Sixteenths are exact in binary, and about one value in ten is scaled by a power of two to
      // reach very large and very small sizes.
      double d = std::uniform_int_distribution<int>(-100000, 100000)(rng) / 16.0;
      if (coin(rng) == 1) d = std::ldexp(d, std::uniform_int_distribution<int>(-200, 200)(rng));
      // Rounded before it is stored and remembered, so both forms agree. A tiny negative value can
      // become -0.0, which Compare holds equal to 0.0.
      if (t.type == ADS_CURDOUBLE) d = std::round(d * 10000) / 10000;
      put(d);
      v.number = d;
      break;
    }
    case ADS_INTEGER: {
      std::int32_t i = std::uniform_int_distribution<std::int32_t>(-2147483647, 2147483647)(rng);
      put(i);
      v.number = i;
      break;
    }
    case ADS_SHORTINT: {
      auto s = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32767, 32767)(rng));
      put(s);
      v.number = s;
      break;
    }
    case ADS_TIME: {
      std::int32_t ms = std::uniform_int_distribution<std::int32_t>(0, 86399999)(rng);
      put(ms);
      v.number = ms;
      break;
    }
    case ADS_TIMESTAMP: {
      std::int32_t j = std::uniform_int_distribution<std::int32_t>(2415020, 2488069)(rng);
      std::int32_t ms = std::uniform_int_distribution<std::int32_t>(0, 86399999)(rng);
      v.image.assign(8, '\0');
      std::memcpy(v.image.data(), &j, 4);
      std::memcpy(v.image.data() + 4, &ms, 4);
      // The milliseconds stay below 86400000, so the sum orders by day first and then by time.
      v.number = static_cast<long double>(j) * 86400000 + ms;
      break;
    }
    case ADS_RAW: {
      std::string s(2, '\0');
      s[0] = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
      s[1] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
      v.image = s;
      v.text = s;
      break;
    }
  }
  return v;
}

// -1 / 0 / 1 with NULL before every value.
int Compare(const Value& a, const Value& b) {
  // Both values must come from the same type, since the text or number of b is read on the
  // strength of a alone.
  bool an = !a.number && !a.text, bn = !b.number && !b.text;
  if (an || bn) return an == bn ? 0 : an ? -1 : 1;
  // std::string compares its characters as unsigned bytes, so 0xE9 comes after Z.
  if (a.text) return a.text->compare(*b.text) < 0 ? -1 : a.text->compare(*b.text) > 0;
  return *a.number < *b.number ? -1 : *a.number > *b.number;
}

}  // namespace

class KeyOrder : public OnBothBackends<> {};

// A TEST_P runs only for the parameters given here.
INSTANTIATE_TEST_SUITE_P(Backends, KeyOrder, BothBackends(), BackendName);

TEST_P(KeyOrder, IndexOrderIsValueOrderForEveryTypeBothWays) {
  TableDefinition d;
  for (const TypeCase& t : kTypes) {
    // The other types take their size from the type, so they are given length 0.
    d.AddField(t.field, t.type, t.type == ADS_STRING || t.type == ADS_NUMERIC || t.type == ADS_RAW ? t.length : 0, t.decimals);
    d.AddIndex(std::string(t.field) + "_UP", t.field);
    d.AddIndex(std::string(t.field) + "_DOWN", t.field, false, true);
  }
  ASSERT_EQ(EngineCreateTable(connection, "KEYS", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE table = Open("KEYS");
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937 rng(20240501);
  std::vector<std::vector<Value>> values(std::size(kTypes));  // [type][recno - 1]
  const int rows = 300;
  for (int r = 0; r < rows; ++r) {
    ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
    for (std::size_t k = 0; k < std::size(kTypes); ++k) {
      Value v = Random(kTypes[k], rng);
      if (!v.image.empty()) {
        ASSERT_EQ(AdsSetFieldRaw(table, kTypes[k].field, reinterpret_cast<const UNSIGNED8*>(v.image.data()),
                                 static_cast<UNSIGNED32>(v.image.size())),
                  AE_SUCCESS)
            << kTypes[k].field << " " << LastErrorText();
      }
      // NULLs are kept too, so that position recno - 1 stays right for every later row.
      values[k].push_back(v);
    }
    ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
  }
  for (std::size_t k = 0; k < std::size(kTypes); ++k) {
    for (bool down : {false, true}) {
      std::string name = std::string(kTypes[k].field) + (down ? "_DOWN" : "_UP");
      std::vector<UNSIGNED32> order = Walk(Index(table, name.c_str()));
      // Rows with NULL must be in the index as well, so each walk has all 300.
      ASSERT_EQ(order.size(), static_cast<std::size_t>(rows)) << name;
      for (std::size_t i = 1; i < order.size(); ++i) {
        const Value& a = values[k][order[i - 1] - 1];
        const Value& b = values[k][order[i] - 1];
        int c = Compare(a, b);
        // Only the value order turns round, which puts NULL last. Ties still run by rising record
        // number in both directions, and FL, with at most three distinct values in 300 rows, is
        // full of them.
        if (down) c = -c;
        ASSERT_LE(c, 0) << name << " at " << i;
        if (c == 0) {
          ASSERT_LT(order[i - 1], order[i]) << name << ": duplicates in record order";
        }
      }
    }
  }
}

TEST_P(KeyOrder, PartialCharacterKeysAndStringScopesOnAMixedIndex) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 8).AddField("HIRED", ADS_DATE).AddIndex("NAMEHIRED", "NAME;HIRED");
  d.AddIndex("HIREDONLY", "HIRED");
  ASSERT_EQ(EngineCreateTable(connection, "PEOPLE", d), AE_SUCCESS);
  ADSHANDLE t = Open("PEOPLE");
  const char* rows[][2] = {{"SMITH", "04/05/2001"}, {"SMALL", "01/01/1999"}, {"SMITH", "01/01/1990"}, {"JONES", ""}};
  for (auto& r : rows) {
    ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
    SetText(t, "NAME", r[0]);
    SetText(t, "HIRED", r[1]);
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  }
  ADSHANDLE ix = Index(t, "NAMEHIRED");
  UNSIGNED16 found = 0;
  // Three characters are less than the first segment. SMALL sorts before SMI, so the first match
  // is the earlier of the two SMITH rows.
  ASSERT_EQ(AdsSeek(ix, reinterpret_cast<const UNSIGNED8*>("SMI"), 3, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(RecNo(ix), 3u);  // SMITH 1990 before SMITH 2001
  ASSERT_EQ(AdsSetScope(ix, ADS_TOP, reinterpret_cast<const UNSIGNED8*>("SMITH"), 5, ADS_STRINGKEY), AE_SUCCESS);
  // The bottom key names only the first segment and must take in every key that begins with it.
  // With SMITH at both ends, both hire dates stay inside.
  ASSERT_EQ(AdsSetScope(ix, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>("SMITH"), 5, ADS_STRINGKEY), AE_SUCCESS);
  EXPECT_EQ(Walk(ix), (std::vector<UNSIGNED32>{3, 1}));
  ADSHANDLE hired = Index(t, "HIREDONLY");
  // The date is given as text. 1990 falls below the limit, and so does the empty date of record 4,
  // which leaves 1999 and then 2001.
  ASSERT_EQ(AdsSetScope(hired, ADS_TOP, reinterpret_cast<const UNSIGNED8*>("01/01/1995"), 10, ADS_STRINGKEY), AE_SUCCESS);
  EXPECT_EQ(Walk(hired), (std::vector<UNSIGNED32>{2, 1}));
  // The scopes belong to their index handles, so walking the table itself still gives all four
  // records.
  EXPECT_EQ(Walk(t), (std::vector<UNSIGNED32>{1, 2, 3, 4}));
}
