// The flat hash map against std::unordered_map: the same inserts, look-ups and erases give the
// same answers through growth, with keys folded to one case by the map's own hash and equality,
// and with hashes that all collide or that differ only where the slot is not chosen from.
#include "platform/runtime/FlatHashMap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ASCII letters compare in either case.
struct TCaseFreeHash {
  std::size_t operator()(const std::string& s) const { return std::hash<std::string>{}(Upper(s)); }
};
struct TCaseFreeEqual {
  bool operator()(const std::string& a, const std::string& b) const { return Upper(a) == Upper(b); }
};
// Every key in one run: each look-up and erase has to pass over the others.
struct TOneHash {
  std::size_t operator()(const std::string&) const { return 42; }
};
// Hashes that differ only in their low bits, as pointers' do.
struct TLowBitsHash {
  std::size_t operator()(const std::string& s) const { return std::hash<std::string>{}(s) & 0xF; }
};

TEST(TFlatHashMap, FindsNamesInEitherCaseAndErasesThem) {
  TFlatHashMap<std::string, int, TCaseFreeHash, TCaseFreeEqual> names;
  EXPECT_EQ(names.Find("Label1"), nullptr) << "an empty map";
  EXPECT_FALSE(names.Erase("Label1"));
  EXPECT_TRUE(names.TryEmplace("Label1").second);
  *names.Find("label1") = 7;
  EXPECT_FALSE(names.TryEmplace("LABEL1").second) << "held already, in another case";
  ASSERT_NE(names.Find("LaBeL1"), nullptr);
  EXPECT_EQ(*names.Find("LaBeL1"), 7);
  EXPECT_EQ(names.Size(), 1u);
  EXPECT_TRUE(names.Erase("LABEL1"));
  EXPECT_FALSE(names.Contains("Label1"));
  EXPECT_TRUE(names.Empty());
}

// Random inserts and erases over a small set of keys, so that both hit and miss often; the
// map grows well past its first size. Every answer is checked against the node-based map.
template <class Hash, class Equal = std::equal_to<std::string>>
void MatchesTheNodeMap(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pickKey(0, 399);
  std::uniform_int_distribution<int> pickAction(0, 9);
  TFlatHashMap<std::string, int, Hash, Equal> flat;
  std::unordered_map<std::string, int> model;
  for (int step = 0; step < 6000; ++step) {
    const std::string key = "Field" + std::to_string(pickKey(random));
    const int action = pickAction(random);
    if (action < 5) {
      auto [value, made] = flat.TryEmplace(key);
      EXPECT_EQ(made, model.count(key) == 0) << key;
      *value = step;
      model[key] = step;
    } else if (action < 8) {
      EXPECT_EQ(flat.Erase(key), model.erase(key) == 1) << key;
    } else {
      const int* found = flat.Find(key);
      const auto expected = model.find(key);
      ASSERT_EQ(found != nullptr, expected != model.end()) << key;
      if (found) EXPECT_EQ(*found, expected->second) << key;
    }
    ASSERT_EQ(flat.Size(), model.size()) << "after step " << step;
  }
  // Every key the model holds is found with its value, and nothing else is held.
  for (const auto& [key, value] : model) {
    const int* found = flat.Find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  std::size_t visited = 0;
  flat.ForEach([&](const std::string& key, int value) {
    ++visited;
    EXPECT_EQ(model.at(key), value) << key;
  });
  EXPECT_EQ(visited, model.size());
  // Emptied by erasing each key, and usable again.
  for (const auto& [key, value] : model) EXPECT_TRUE(flat.Erase(key)) << key;
  EXPECT_TRUE(flat.Empty());
  flat["Field1"] = 1;
  EXPECT_EQ(flat.Size(), 1u);
  flat.Clear();
  EXPECT_FALSE(flat.Contains("Field1"));
}

TEST(TFlatHashMap, AnswersAsTheNodeMapDoesWhateverTheHash) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    {
      SCOPED_TRACE("std::hash");
      MatchesTheNodeMap<std::hash<std::string>>(seed);
    }
    {
      SCOPED_TRACE("every hash the same");
      MatchesTheNodeMap<TOneHash>(seed);
    }
    {
      SCOPED_TRACE("hashes differing in the low bits only");
      MatchesTheNodeMap<TLowBitsHash>(seed);
    }
  }
}

TEST(TFlatHashMap, KeepsEveryEntryThroughGrowthWithPointerKeys) {
  std::vector<int> objects(5000);
  TFlatHashMap<int*, std::size_t> index;
  for (std::size_t i = 0; i < objects.size(); ++i) index[&objects[i]] = i;
  ASSERT_EQ(index.Size(), objects.size());
  // The odd ones leave; the even ones stay where they were and the odd ones are not found.
  for (std::size_t i = 1; i < objects.size(); i += 2) EXPECT_TRUE(index.Erase(&objects[i]));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::size_t* found = index.Find(&objects[i]);
    if (i % 2) {
      EXPECT_EQ(found, nullptr) << i;
    } else {
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(*found, i);
    }
  }
  EXPECT_EQ(index.Size(), objects.size() / 2);
}

}  // namespace
