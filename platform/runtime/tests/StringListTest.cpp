// String lists: sort order, sorted lists and duplicates, custom sorts and case-insensitive finds.
#include "platform/runtime/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/tests/Counted.h"
#include "platform/runtime/tests/IoTestFolder.h"

namespace {

// Strings are added to an unsorted list, so they keep the order given. A list used as a temporary,
// as in ListOf({"p", "q"}).get(), lives until the end of the full expression, which is long enough
// for the call it is passed to.
std::unique_ptr<TStringList> ListOf(std::initializer_list<String> strings) {
  auto list = std::make_unique<TStringList>();
  for (const String& s : strings) list->Add(s);
  return list;
}

std::vector<String> Entries(const TStrings& list) {
  std::vector<String> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list[i]);
  return entries;
}

// A stand-in object used only as a marker; never dereferenced.
TObject* Tag(int n) { return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(n) * 16); }
// Undoes Tag's multiplication by 16. Tag(0) is the null pointer, so an entry that lost its object
// reads as tag 0.
int TagOf(TObject* object) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(object) / 16); }

// The least a descendant of TStrings must write, as other string lists in the system do;
// it exercises the base class's own Put, Exchange and Move.
class VectorStrings : public TStrings {
 public:
  void Clear() override { items_.clear(); }
  // erase needs an index from 0 to count - 1 and does not check it, so the base class has to test
  // its indexes before it calls here.
  void Delete(int index) override { items_.erase(items_.begin() + index); }
  // An index equal to the count appends. The new entry starts without an object, so the base
  // class's Move has to put the object back itself.
  void Insert(int index, const String& s) override { items_.insert(items_.begin() + index, {s, nullptr}); }

 protected:
  // at() raises std::out_of_range, which is not the EStringListError the tests expect from the
  // base class.
  String Get(int index) const override { return items_.at(index).first; }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject* GetObject(int index) const override { return items_.at(index).second; }
  void PutObject(int index, TObject* object) override { items_.at(index).second = object; }

 private:
  // String and object share a pair, so inserting or deleting shifts both together.
  std::vector<std::pair<String, TObject*>> items_;
};

// A reference quicksort with the class library's order of exchanges, pivot tracked by index.
void ReferenceSort(std::vector<std::pair<String, int>>& items, int left, int right) {
  int i;
  // Each round splits left..right, recurses into the left part and goes round again for the right
  // part.
  do {
    i = left;
    int j = right;
    // The pivot is an index, not a copied string, so the scans compare with whatever entry stands
    // there now.
    int pivot = (left + right) / 2;
    do {
      while (AnsiCompareText(items[i].first, items[pivot].first) < 0) ++i;
      while (AnsiCompareText(items[j].first, items[pivot].first) > 0) --j;
      if (i <= j) {
        // The exchange is made even when i equals j. It changes nothing then, but both indexes
        // must still step on so that they cross and the loop ends.
        std::swap(items[i], items[j]);
        // When the pivot entry itself is exchanged, its index follows it; otherwise the rest of
        // the round would compare with another entry and equal entries would end in a different
        // order.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // After the round j is below i: left..j holds entries not above the pivot and i..right entries
    // not below it.
    if (left < j) ReferenceSort(items, left, j);
    left = i;
  } while (i < right);
}

// The action has to raise EStringListError with exactly this message. An exception of another type
// passes through and fails the test. ADD_FAILURE does not stop the test, so later checks still
// run.
template <class Action>
void ExpectStringListError(Action action, const String& message) {
  try {
    action();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace

TEST(TStringList, SortOrderTable) {
  struct Case {
    const char* what;
    std::initializer_list<String> input;
    std::vector<String> sorted;
  };
  const Case cases[] = {
      {"ignoring case", {"banana", "Apple", "cherry", "apple2"}, {"Apple", "apple2", "banana", "cherry"}},
      // Accented letters fold through the code page and then sort by their byte, after z.
      {"accents", {"\xE9t\xE9", "Zoo", "\xC9" "cole", "eau"}, {"eau", "Zoo", "\xC9" "cole", "\xE9t\xE9"}},
      // Spaces sort before digits, so right-aligned numbers come out in numeric order.
      {"right-aligned numbers", {" 99", "100", " 10", "  9"}, {"  9", " 10", " 99", "100"}},
      {"punctuation by byte", {"a_b", "a-b", "a b", "aB"}, {"a b", "a-b", "a_b", "aB"}},
  };
  for (const Case& c : cases) {
    auto list = ListOf(c.input);
    list->Sort();
    EXPECT_EQ(Entries(*list), c.sorted) << c.what;
  }

  // With case minded, the small letter comes just before its capital. Plain byte order would give
  // A, B, a, b instead.
  auto caseSensitive = ListOf({"B", "a", "b", "A"});
  caseSensitive->SetCaseSensitive(true);
  caseSensitive->Sort();
  EXPECT_EQ(Entries(*caseSensitive), (std::vector<String>{"a", "A", "b", "B"}));
}

TEST(TStringList, SortLeavesEqualEntriesInTheQuicksortsOrder) {
  // b B a A b tagged 0..4. Pivot 2 (a): exchanges (0,3) and (1,2), the pivot follows to 1;
  // the left part [A a] swaps; the right part [B b b] exchanges (2,4) then (3,3).
  TStringList list;
  const String strings[] = {"b", "B", "a", "A", "b"};
  for (int i = 0; i < 5; ++i) list.AddObject(strings[i], Tag(i));
  list.Sort();
  EXPECT_EQ(Entries(list), (std::vector<String>{"a", "A", "b", "b", "B"}));
  std::vector<int> tags;
  for (int i = 0; i < list.Count(); ++i) tags.push_back(TagOf(list.Objects(i)));
  // The sort is not stable: the three entries equal to b come out as 4, 0, 1. A stable sort would
  // give 2, 3, 0, 1, 4 and fail here.
  EXPECT_EQ(tags, (std::vector<int>{2, 3, 4, 0, 1}));
}

TEST(TStringList, SortMatchesTheLibrarysQuicksortOnManyEqualEntries) {
  const String keys[] = {"a", "A", "b", "B", " 1", "c"};
  std::vector<std::pair<String, int>> expected;
  TStringList list;
  // A fixed seed gives the same 3000 entries on each run. The unsigned arithmetic wraps by
  // definition, and the key is picked from the high bits because the low bits of such a generator
  // repeat quickly.
  unsigned seed = 777;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245 + 12345;
    const String& key = keys[(seed >> 16) % 6];
    expected.emplace_back(key, i);
    list.AddObject(key, Tag(i));
  }
  // The right bound is inclusive. Both sorts start from the same order, and the tags tell equal
  // strings apart, so a single differing exchange among equals can show up below.
  ReferenceSort(expected, 0, static_cast<int>(expected.size()) - 1);
  list.Sort();
  for (int i = 0; i < list.Count(); ++i) {
    ASSERT_EQ(list[i], expected[i].first) << i;
    ASSERT_EQ(TagOf(list.Objects(i)), expected[i].second) << i;
  }
}

TEST(TStringList, CustomSortUsesTheGivenCompare) {
  auto list = ListOf({"10", "9", "100", "1"});
  // The compare gets two indexes into the list, not strings, and answers by sign. By number 9
  // comes before 10; by text it would come last.
  list->CustomSort([](TStringList* l, int a, int b) { return std::stoi(l->Strings(a)) - std::stoi(l->Strings(b)); });
  EXPECT_EQ(Entries(*list), (std::vector<String>{"1", "9", "10", "100"}));

  // A compare that is no order at all must still leave every entry in the list.
  for (int answer : {-1, 1}) {
    // With a constant answer no entry equals even itself, so the scans must be stopped by the
    // list's bounds and not by meeting the pivot. The later sort shows that all five entries
    // survived.
    auto broken = ListOf({"c", "a", "d", "b", "e"});
    broken->CustomSort([answer](TStringList*, int, int) { return answer; });
    broken->SetSorted(true);
    EXPECT_EQ(broken->Count(), 5);
    broken->SetSorted(false);
    broken->Sort();
    EXPECT_EQ(broken->CommaText(), "a,b,c,d,e");
  }
}

TEST(TStringList, SortedListsFollowTheDuplicatesRule) {
  TStringList ignore;
  ignore.SetSorted(true);
  ignore.Add("b");
  ignore.Add("a");
  // The ignored add returns the index of the equal entry already there, and that entry keeps its
  // own spelling.
  EXPECT_EQ(ignore.Add("B"), 1);
  EXPECT_EQ(Entries(ignore), (std::vector<String>{"a", "b"}));

  TStringList accept;
  accept.SetSorted(true);
  accept.SetDuplicates(dupAccept);
  accept.Add("b");
  accept.Add("a");
  EXPECT_EQ(accept.Add("B"), 1);  // before the equal entries already there
  EXPECT_EQ(Entries(accept), (std::vector<String>{"a", "B", "b"}));

  TStringList refuse;
  refuse.SetSorted(true);
  refuse.SetDuplicates(dupError);
  refuse.Add("b");
  // The equal entry is found without regard to case, and the list is unchanged after the error.
  ExpectStringListError([&] { refuse.Add("B"); }, "String list does not allow duplicates");
  EXPECT_EQ(Entries(refuse), (std::vector<String>{"b"}));

  auto sortedLater = ListOf({"c", "a", "b"});
  // Turning sorting on puts the existing entries in order at once.
  sortedLater->SetSorted(true);
  EXPECT_EQ(Entries(*sortedLater), (std::vector<String>{"a", "b", "c"}));
  // Calls that place an entry by position could break the order, so a sorted list refuses them and
  // stays as it was.
  ExpectStringListError([&] { sortedLater->Insert(0, "z"); }, "Operation not allowed on sorted list");
  ExpectStringListError([&] { sortedLater->SetStrings(0, "z"); }, "Operation not allowed on sorted list");
  ExpectStringListError([&] { sortedLater->Move(0, 2); }, "Operation not allowed on sorted list");
  EXPECT_EQ(Entries(*sortedLater), (std::vector<String>{"a", "b", "c"}));
}

TEST(TStringList, FindAndIndexOfIgnoreCase) {
  auto sorted = ListOf({"cherry", "apple", "banana"});
  sorted->SetSorted(true);
  struct Case {
    String s;
    bool found;
    int index;
  };
  // When nothing is found, the index is where the string would be inserted: "blue" falls between
  // banana at 1 and cherry at 2, so it gets 2. "zzz" gets the count, 3, and the empty string gets
  // 0.
  const Case cases[] = {{"BANANA", true, 1}, {"apple", true, 0}, {"blue", false, 2}, {"zzz", false, 3}, {"", false, 0}};
  for (const Case& c : cases) {
    // Preset to a value no case expects, so Find is seen to set the index also when it finds
    // nothing.
    int index = -1;
    EXPECT_EQ(sorted->Find(c.s, index), c.found) << c.s;
    EXPECT_EQ(index, c.index) << c.s;
  }
  EXPECT_EQ(sorted->IndexOf("CHERRY"), 2);
  // IndexOf answers -1 for a missing string, not the insertion point that Find gives.
  EXPECT_EQ(sorted->IndexOf("cherries"), -1);

  auto unsorted = ListOf({"Alpha", "\xE9t\xE9", "beta"});
  EXPECT_EQ(unsorted->IndexOf("BETA"), 2);
  // The capital and small accented letters match through the code page, not just the ASCII
  // letters.
  EXPECT_EQ(unsorted->IndexOf("\xC9T\xC9"), 1);
  EXPECT_EQ(unsorted->IndexOf("gamma"), -1);
  unsorted->SetCaseSensitive(true);
  EXPECT_EQ(unsorted->IndexOf("BETA"), -1);
}

TEST(TStringList, ChangingCaseSensitivityResortsASortedList) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  list.Add("b");
  list.Add("B");  // goes before the equal "b" under the case-blind compare
  EXPECT_EQ(Entries(list), (std::vector<String>{"B", "b"}));
  // The search in a sorted list relies on its order, so changing the compare has to sort again at
  // once. The case-minded order puts b before B.
  list.SetCaseSensitive(true);
  EXPECT_EQ(Entries(list), (std::vector<String>{"b", "B"}));
  EXPECT_EQ(list.IndexOf("b"), 0);
  EXPECT_EQ(list.IndexOf("B"), 1);
}

TEST(TStrings, NamesAndValues) {
  auto list = ListOf({"a=1", "B=two", "noequals", "c=", "d=x=y"});
  EXPECT_EQ(list->Names(0), "a");
  // A line without a separator has no name and no value, and so cannot be found by name either.
  EXPECT_EQ(list->Names(2), "");
  EXPECT_EQ(list->Values("b"), "two");
  EXPECT_EQ(list->Values("c"), "");
  // Only the first separator splits the line; later ones belong to the value.
  EXPECT_EQ(list->Values("d"), "x=y");
  EXPECT_EQ(list->Values("zz"), "");
  EXPECT_EQ(list->ValueFromIndex(2), "");
  EXPECT_EQ(list->IndexOfName("D"), 4);
  EXPECT_EQ(list->IndexOfName("noequals"), -1);

  // An existing line is replaced where it stands, with the name as spelled in the call: "B=two"
  // becomes "b=3". An unknown name is appended, and an empty value deletes the line.
  list->SetValues("b", "3");
  list->SetValues("new", "x");
  list->SetValues("a", "");
  // Deleting "a=1" moved the later lines down by one, so index 2 is now "c=". Its name is kept.
  list->SetValueFromIndex(2, "4");
  EXPECT_EQ(Entries(*list), (std::vector<String>{"b=3", "noequals", "c=4", "d=x=y", "new=x"}));

  // The separator is applied when a line is read, so the lines already there are not rewritten,
  // and "b=3" no longer has a name.
  list->SetNameValueSeparator(':');
  list->Add("key:value");
  EXPECT_EQ(list->Values("KEY"), "value");
  EXPECT_EQ(list->Values("b"), "");

  auto sorted = ListOf({"b=2", "a=1", "c=3"});
  sorted->SetSorted(true);
  // Setting a value by name works on a sorted list, though SetStrings is refused there, and a new
  // line lands at its sorted place.
  sorted->SetValues("a", "9");
  sorted->SetValues("0", "x");
  sorted->SetValues("b", "");
  EXPECT_EQ(Entries(*sorted), (std::vector<String>{"0=x", "a=9", "c=3"}));
}

TEST(TStrings, TextSplitsAtEveryLineBreakAndWritesCrLf) {
  struct Case {
    String text;
    std::vector<String> lines;
    String written;
  };
  // CR LF is one break, and a lone CR or LF is one too, so "a\r\r\nb" holds an empty line between
  // two breaks. A final break ends the last line without starting another. The last case needs
  // explicit lengths, since a plain literal would end at its zero byte.
  const Case cases[] = {
      {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
      {"a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"\r\n", {""}, "\r\n"},
      {"", {}, ""},
      {String("a\0b\nc", 5), {String("a\0b", 3), "c"}, String("a\0b\r\nc\r\n", 8)},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Entries(list), c.lines) << c.text;
    // Each line is written with CR LF after it, the last included, so text that came without a
    // final break gains one.
    EXPECT_EQ(list.Text(), c.written) << c.text;
  }
}

TEST(TStrings, CommaTextQuotesWhatNeedsItAndReadsItBack) {
  EXPECT_EQ(ListOf({})->CommaText(), "");
  // A single empty string is written as a pair of quotes, since nothing at all would read back as
  // an empty list. Among other entries an empty one needs no quotes, as its commas mark it.
  EXPECT_EQ(ListOf({""})->CommaText(), "\"\"");
  EXPECT_EQ(ListOf({"a", "b c", "d\"e", "", "f,g", "h"})->CommaText(), "a,\"b c\",\"d\"\"e\",,\"f,g\",h");

  struct Case {
    String text;
    std::vector<String> entries;
  };
  // Spaces around a comma are dropped, a trailing comma adds an empty entry, and a closing quote
  // ends its entry even when no separator follows.
  const Case cases[] = {
      {"a, b ,\"c d\",\"e\"\"f\",,g", {"a", "b", "c d", "e\"f", "", "g"}},
      {"a b", {"a", "b"}},  // unquoted spaces separate too
      {"a,", {"a", ""}},
      {"  \"\"  ", {""}},
      {"\"ab\"cd,e", {"ab", "cd", "e"}},
      {"\"abc", {"abc"}},  // an unclosed quote keeps the whole rest
      {"", {}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetCommaText(c.text);
    EXPECT_EQ(Entries(list), c.entries) << c.text;
  }

  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  list.Add("x y");
  list.Add("z;w");
  list.Add("it's");
  list.Add("plain");
  EXPECT_EQ(list.DelimitedText(), "'x y';'z;w';'it''s';plain");
  // CommaText keeps to the comma and the double quote whatever is set on the list, so the
  // semicolon and the apostrophe need no quoting here. It leaves the list's own settings in place,
  // as the DelimitedText call below relies on them.
  EXPECT_EQ(list.CommaText(), "\"x y\",z;w,it's,plain");
  TStringList back;
  // The reader has to be given the same delimiter and quote character as the writer, or the text
  // would split elsewhere.
  back.SetDelimiter(';');
  back.SetQuoteChar('\'');
  back.SetDelimitedText(list.DelimitedText());
  EXPECT_TRUE(back.Equals(&list));
  EXPECT_EQ(back.Delimiter(), ';');
}

TEST(TStringList, ChangeEventsFireOncePerChangeAndAtTheLastEndUpdate) {
  TStringList list;
  int changes = 0;
  int changings = 0;
  list.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  });
  list.SetOnChanging([&](TObject*) { ++changings; });

  // The steps share one list and run in order, each starting from what the last one left: "clear
  // empty" depends on the "clear" before it.
  struct Step {
    const char* what;
    std::function<void()> action;
    int changes;
  };
  // Setting many lines at once counts as one change, and a call that changes nothing counts as
  // none. An EndUpdate without its BeginUpdate must not upset the nesting count, so the add after
  // it still fires.
  const Step steps[] = {
      {"add", [&] { list.Add("b"); }, 1},
      {"text", [&] { list.SetText("c\r\na\r\nb"); }, 1},
      {"sort", [&] { list.Sort(); }, 1},
      {"exchange", [&] { list.Exchange(0, 2); }, 1},
      {"move", [&] { list.Move(0, 2); }, 1},
      {"move to itself", [&] { list.Move(1, 1); }, 0},
      {"comma text", [&] { list.SetCommaText("x,y"); }, 1},
      {"nested update",
       [&] {
         // Updates nest: however many changes are made inside, one changing event and one change
         // event are counted for the whole step.
         list.BeginUpdate();
         list.BeginUpdate();
         list.Add("1");
         list.Delete(0);
         list.EndUpdate();
         EXPECT_EQ(changes, 0) << "fired before the last EndUpdate";
         list.EndUpdate();
       },
       1},
      {"assign", [&] { list.Assign(ListOf({"p", "q"}).get()); }, 1},
      {"clear", [&] { list.Clear(); }, 1},
      {"clear empty", [&] { list.Clear(); }, 0},
      {"unmatched end", [&] { list.EndUpdate(); list.Add("z"); }, 1},
  };
  for (const Step& step : steps) {
    // Both counters restart for each step, so they are compared with that step's number alone.
    changes = changings = 0;
    step.action();
    EXPECT_EQ(changes, step.changes) << step.what;
    EXPECT_EQ(changings, step.changes) << step.what;
  }

  list.SetSorted(true);
  list.Add("a");
  changes = 0;
  list.Add("A");  // ignored duplicate: no change
  EXPECT_EQ(changes, 0);
}

TEST(TStringList, MoveAndExchangeCarryTheObjects) {
  TStringList list;
  for (int i = 0; i < 4; ++i) list.AddObject(String(1, static_cast<char>('a' + i)), Tag(i));
  list.Move(0, 3);  // b c d a
  list.Exchange(0, 1);  // c b d a
  list.Move(3, 1);  // c a b d
  EXPECT_EQ(list.CommaText(), "c,a,b,d");
  // Each tag was the letter's offset from a, so a match proves that the object travelled with its
  // string; for c at index 0 that is 2.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TagOf(list.Objects(i)), list[i][0] - 'a') << i;
  EXPECT_EQ(list.IndexOfObject(Tag(3)), 3);
  EXPECT_EQ(list.IndexOfObject(Tag(9)), -1);

  // The same moves on the small descendant run the base class's own code, which has to carry the
  // objects through Get, Insert and PutObject.
  VectorStrings base;
  for (int i = 0; i < 4; ++i) base.AddObject(String(1, static_cast<char>('a' + i)), Tag(i));
  base.Move(0, 3);
  base.Exchange(0, 1);
  base.Move(3, 1);
  base.SetStrings(0, "C");
  EXPECT_EQ(base.CommaText(), "C,a,b,d");
  // Index 0 is left out because its string is now a capital C, whose offset from a no longer gives
  // the tag. The next line checks that replacing the string kept its object, 2.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(TagOf(base.Objects(i)), base[i][0] - 'a') << i;
  EXPECT_EQ(TagOf(base.Objects(0)), 2);
  // The target index has to be checked before the entry is taken out; otherwise the entry would be
  // lost when the insert fails.
  ExpectStringListError([&] { base.Move(0, 4); }, "List index out of bounds (4)");
  EXPECT_EQ(base.Count(), 4);
}

TEST(TStringList, BadIndexesRaiseAndLoseNothing) {
  auto list = ListOf({"a", "b"});
  ExpectStringListError([&] { list->Strings(2); }, "List index out of bounds (2)");
  ExpectStringListError([&] { list->Objects(-1); }, "List index out of bounds (-1)");
  ExpectStringListError([&] { list->Delete(5); }, "List index out of bounds (5)");
  // Insert accepts an index equal to the count, 2, as an append, so 3 is the first bad one here.
  ExpectStringListError([&] { list->Insert(3, "x"); }, "List index out of bounds (3)");
  ExpectStringListError([&] { list->Exchange(0, 2); }, "List index out of bounds (2)");
  ExpectStringListError([&] { list->Move(0, 2); }, "List index out of bounds (2)");
  // The message names the index that is out of range, whether it is the source or the target.
  ExpectStringListError([&] { list->Move(7, 0); }, "List index out of bounds (7)");
  ExpectStringListError([&] { list->SetObjects(2, nullptr); }, "List index out of bounds (2)");
  EXPECT_EQ(list->CommaText(), "a,b");
}

TEST(TStringList, OwnedObjectsAreFreedWhenTheirEntriesGo) {
  int freed = 0;
  {
    TStringList list;
    list.SetOwnsObjects(true);
    list.AddObject("a", new Counted(freed));
    list.AddObject("b", new Counted(freed));
    list.AddObject("c", new Counted(freed));
    list.AddObject("d", new Counted(freed));
    list.Delete(0);
    EXPECT_EQ(freed, 1);
    // Index 0 is b since a was deleted. Putting a new object in its place frees the old one.
    list.SetObjects(0, new Counted(freed));  // replaces b's object
    EXPECT_EQ(freed, 2);
    list.Move(0, 2);  // moving frees nothing
    list.Exchange(0, 1);
    EXPECT_EQ(freed, 2);
    // Three objects are left: the replacement, c's and d's, which makes 2 + 3 = 5.
    list.Clear();
    EXPECT_EQ(freed, 5);
    // Left in the list on purpose: its destructor has to free the sixth object.
    list.AddObject("e", new Counted(freed));
  }
  EXPECT_EQ(freed, 6);
}

TEST(TStrings, AssignAddStringsAndEquals) {
  auto source = ListOf({"b", "a"});
  source->SetObjects(1, Tag(7));
  source->SetDelimiter(';');
  TStringList copy;
  copy.Add("old");
  // Assign replaces the old entry and takes over the strings, their objects and the delimiter.
  copy.Assign(source.get());
  EXPECT_TRUE(copy.Equals(source.get()));
  EXPECT_EQ(TagOf(copy.Objects(1)), 7);
  EXPECT_EQ(copy.Delimiter(), ';');

  copy.AddStrings(source.get());
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_FALSE(copy.Equals(source.get()));
  // Equals minds case, although searches in the same lists ignore it by default.
  EXPECT_FALSE(ListOf({"a"})->Equals(ListOf({"A"}).get()));

  TStringList sorted;
  sorted.SetSorted(true);
  // Assigning to a sorted list puts b, a in order and does not raise, though inserting by position
  // would.
  sorted.Assign(source.get());
  EXPECT_EQ(sorted.CommaText(), "a,b");
  EXPECT_THROW(copy.Assign(nullptr), EConvertError);

  // The class object makes a new instance, which the caller owns.
  std::unique_ptr<TObject> created(TStringList::StaticClass()->NewInstance());
  EXPECT_EQ(created->ClassName(), "TStringList");
  EXPECT_TRUE(created->Is<TStrings>());
}

TEST(TStrings, FilesAndStreamsHoldTheTextWithCrLf) {
  // A folder of its own, so that test runs at the same time do not share the file.
  const std::filesystem::path folder = MakeTempFolder("kovar-stringlist-");
  // With an empty folder name the path below would be "lines.txt" in the working directory.
  ASSERT_FALSE(folder.empty());
  const String path = (folder / "lines.txt").string();

  auto list = ListOf({"first", "", "caf\xE9"});
  list->SaveToFile(path);
  std::ifstream in(path, std::ios::binary);
  const String bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The accented letter stays the single byte E9 in the file; it is not converted to UTF-8.
  EXPECT_EQ(bytes, "first\r\n\r\ncaf\xE9\r\n");

  {
    // The scope closes the file, so its bytes are written out before the load reads them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "x\ny\r\nz";
  }
  TStringList loaded;
  loaded.Add("replaced");
  loaded.LoadFromFile(path);
  EXPECT_EQ(Entries(loaded), (std::vector<String>{"x", "y", "z"}));
  EXPECT_THROW(loaded.LoadFromFile((folder / "missing.txt").string()), EFOpenError);
  // The failed load left the three entries from before.
  EXPECT_EQ(loaded.Count(), 3);

  TStringStream stream("skip\r\nfrom\r\nhere");
  // "skip" and its CR LF take six bytes. Loading starts at the stream's position, so that line is
  // left out.
  stream.SetPosition(6);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(Entries(loaded), (std::vector<String>{"from", "here"}));
  TStringStream written;
  loaded.SaveToStream(written);
  EXPECT_EQ(written.DataString(), "from\r\nhere\r\n");

  std::filesystem::remove_all(folder);
}
