// The name map: its equality and hash agree with SameText for every byte, and its entries
// stay right through inserts, erases and growth, checked against an ordered map of
// upper-cased names.
#include "platform/runtime/TextMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/runtime/Strings.h"

TEST(TextMap, EqualityAndHashAgreeWithSameTextForEveryBytePair) {
  // Sizes on each side of the four- and eight-byte words; one byte varied at the start, the
  // middle and the end, so every kind of word load meets every byte value.
  const String base = "Pay_Code_Name_07x";
  int disagreements = 0;
  for (size_t size : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17}) {
    for (size_t at : {size_t{0}, size / 2, size - 1}) {
      for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
          String x = base.substr(0, size), y = x;
          x[at] = static_cast<char>(a);
          y[at] = static_cast<char>(b);
          const bool same = SameText(x, y);
          if (TextEqual(x, y) != same || (same && TextHash(x) != TextHash(y))) ++disagreements;
        }
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
  EXPECT_FALSE(TextEqual("AB", "AB "));
  EXPECT_TRUE(TextEqual("", ""));
}

TEST(TextMap, KeepsEveryEntryThroughInsertsErasesAndGrowth) {
  // Few enough names that they meet again and again, in any case; enough to grow the table
  // several times and make erases move entries that probed past each other.
  std::vector<String> names;
  for (int i = 0; i < 300; ++i) names.push_back("Field" + std::to_string(i * 7919 % 1000));
  std::mt19937 random(20261213);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto spelled = [&](String name) {
    for (char& c : name) c = pick(2) ? AnsiUpperChar(c) : AnsiLowerChar(c);
    return name;
  };

  TTextMap<int> map;
  std::map<String, int> expected;  // by the upper-cased name
  for (int step = 0; step < 20000; ++step) {
    const String name = spelled(names[pick(names.size())]);
    const String key = UpperCase(name);
    if (pick(3) == 0) {
      EXPECT_EQ(map.Erase(name), expected.erase(key) == 1) << name;
    } else {
      auto [value, added] = map.TryEmplace(name, step);
      auto [mirror, mirrorAdded] = expected.try_emplace(key, step);
      ASSERT_EQ(added, mirrorAdded) << name;
      EXPECT_EQ(*value, mirror->second) << name;
    }
    ASSERT_EQ(map.Size(), expected.size());
  }
  for (const String& name : names) {
    auto found = expected.find(UpperCase(name));
    const int* value = map.Find(spelled(name));
    if (found == expected.end()) {
      EXPECT_EQ(value, nullptr) << name;
      continue;
    }
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(*value, found->second) << name;
  }
  map.Clear();
  EXPECT_EQ(map.Find(names[0]), nullptr);
  EXPECT_TRUE(map.TryEmplace(names[0], 1).second);
}
