// The order a server table walks by its raw keys: index keys (KeyBuilder's bytes, compared by
// memcmp and then length) kept in a bytea column under a B-tree, walked through that index, come
// in the order a table file's SQLite index gives the same keys; and a seek (the least key at or
// after a given one) finds the same row. Keys are random bytes with 0x00 and 0xFF among them and
// prefixes of one another, as an index of several segments makes them, plus keys KeyBuilder made.
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/tests/PrivateServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Keys() {
  std::mt19937 rng(20261217);
  std::vector<std::string> keys;
  for (int i = 0; i < 600; ++i) {
    std::string key(std::uniform_int_distribution<int>(0, 6)(rng), '\0');
    for (char& c : key) {
      const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
      c = static_cast<char>(pick == 0 ? 0x00 : pick == 1 ? 0xFF : std::uniform_int_distribution<int>(0, 255)(rng));
    }
    keys.push_back(key);
    if (!key.empty() && i % 5 == 0) keys.push_back(key.substr(0, key.size() - 1));  // a prefix
  }
  for (std::int32_t value : {-2147483647, -1, 0, 1, 2147483647}) {
    unsigned char image[4];
    std::memcpy(image, &value, 4);
    std::string up, down;
    KeyBuilder::AppendSegment(up, ADS_INTEGER, 4, image);
    down = up;
    KeyBuilder::Invert(down);
    keys.push_back(up);
    keys.push_back(down);
  }
  return keys;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\\x";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Row numbers (1-based) in SQLite's index order of the keys, ties by row number.
std::vector<int> SqliteOrder(const std::vector<std::string>& keys) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE k (n INTEGER PRIMARY KEY, key BLOB); CREATE INDEX k_key ON k (key)", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO k VALUES (?, ?)", -1, &insert, nullptr);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
    sqlite3_bind_blob(insert, 2, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  std::vector<int> order;
  sqlite3_stmt* walk = nullptr;
  sqlite3_prepare_v2(db, "SELECT n FROM k INDEXED BY k_key ORDER BY key, n", -1, &walk, nullptr);
  while (sqlite3_step(walk) == SQLITE_ROW) order.push_back(sqlite3_column_int(walk, 0));
  sqlite3_finalize(walk);
  sqlite3_close(db);
  return order;
}

std::vector<int> Numbers(const std::string& list) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    out.push_back(std::stoi(list.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

TEST(ServerKeyOrder, AByteaIndexWalksAndSeeksInTheTableFilesOrder) {
  const std::vector<std::string> keys = Keys();
  PrivateServer server;
  std::string load = "CREATE TABLE k (n integer PRIMARY KEY, key bytea NOT NULL); CREATE INDEX k_key ON k (key, n);"
                     "INSERT INTO k VALUES ";
  for (std::size_t i = 0; i < keys.size(); ++i)
    load += (i ? ",(" : "(") + std::to_string(i + 1) + ",'" + Hex(keys[i]) + "'::bytea)";
  server.Sql("postgres", load + "; ANALYZE k");
  // The walk through the index, as a cursor's batches would read it.
  const std::string byIndex = "SET enable_seqscan = off; SET enable_sort = off;";
  const std::string plan = server.Answer("postgres", byIndex + "EXPLAIN SELECT n FROM k ORDER BY key, n");
  EXPECT_NE(plan.find("Index"), std::string::npos) << plan;
  const std::vector<int> expected = SqliteOrder(keys);
  ASSERT_EQ(expected.size(), keys.size());
  EXPECT_EQ(Numbers(server.Answer("postgres", byIndex + "SELECT n FROM k ORDER BY key, n")), expected);
  // A seek: the first row at or after each key of a sample.
  for (std::size_t i = 0; i < keys.size(); i += 37) {
    const std::string at = server.Answer(
        "postgres", byIndex + "SELECT n FROM k WHERE key >= '" + Hex(keys[i]) + "'::bytea ORDER BY key, n LIMIT 1");
    std::size_t first = 0;
    while (keys[static_cast<std::size_t>(expected[first] - 1)] < keys[i]) ++first;
    EXPECT_EQ(std::stoi(at), expected[first]) << "seek " << i;
  }
}

}  // namespace
