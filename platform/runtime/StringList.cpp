// TStrings and TStringList.
#include "platform/runtime/StringList.h"

#include <algorithm>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"

namespace {

const char* const kStringListIndexError = "List index out of bounds (%d)";
const char* const kSortedListError = "Operation not allowed on sorted list";
const char* const kDuplicateString = "String list does not allow duplicates";

// Stream transfers take an Integer count, so longer texts move in pieces.
constexpr Integer kStreamChunk = 1 << 30;

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Doubles each quote inside the text, the form ExtractQuoted undoes: a"b becomes "a""b".
String Quoted(const String& s, char quote) {
  String result(1, quote);
  for (char c : s) {
    result += c;
    if (c == quote) result += quote;
  }
  result += quote;
  return result;
}

// Reads a quoted value starting at the opening quote; doubled quotes stand for one.
// Leaves pos after the closing quote. An unclosed quote takes the rest of the text.
String ExtractQuoted(const String& text, size_t& pos, char quote) {
  // For "a""b",c the first search stops at index 2, the quote at 3 makes it a doubled one, and the
  // second search stops at 5. The result is a"b with pos at 6, on the comma.
  String result;
  ++pos;
  while (pos < text.size()) {
    const size_t close = text.find(quote, pos);
    if (close == String::npos) break;
    result.append(text, pos, close - pos);
    pos = close + 1;
    if (pos < text.size() && text[pos] == quote) {
      result += quote;
      ++pos;
      continue;
    }
    return result;
  }
  result.append(text, pos, String::npos);
  pos = text.size();
  return result;
}

}  // namespace

// ---- TStrings ----

void TStrings::Error(const String& message, int data) {
  // Only the first %d is replaced; a message without one ignores data.
  String text = message;
  const auto at = text.find("%d");
  if (at != String::npos) text.replace(at, 2, std::to_string(data));
  throw EStringListError(text);
}

// Appends through Insert, which TStringList refuses while sorted; that is why TStringList has its
// own Add and AddObject.
int TStrings::Add(const String& s) {
  const int index = GetCount();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(TStrings* strings) {
  Updating([&] {
    // The count is read once, so adding a list to itself stops after the original number of
    // entries.
    const int count = strings->GetCount();
    for (int i = 0; i < count; ++i) AddObject(strings->Get(i), strings->GetObject(i));
  });
}

void TStrings::Assign(TPersistent* source) {
  auto* strings = dynamic_cast<TStrings*>(source);
  if (!strings) {
    TPersistent::Assign(source);
    return;
  }
  // Without this check, Clear below would empty the source before it is copied.
  if (strings == this) return;
  Updating([&] {
    Clear();
    nameValueSeparator_ = strings->nameValueSeparator_;
    delimiter_ = strings->delimiter_;
    quoteChar_ = strings->quoteChar_;
    AddStrings(strings);
  });
}

// The state call comes before the increment because TStringList::Changing fires only while the
// update count is 0. EndUpdate mirrors this by decrementing first, so nested pairs give one
// changing and one changed event in total.
void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An unmatched EndUpdate is ignored, so it cannot silence the events for good.
  if (updateCount_ == 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

// Compares the strings exactly, without CompareStrings, so case matters here even where IndexOf
// ignores it. Objects are not compared.
bool TStrings::Equals(TStrings* strings) const {
  const int count = GetCount();
  if (count != strings->GetCount()) return false;
  for (int i = 0; i < count; ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

void TStrings::Exchange(int index1, int index2) {
  Updating([&] {
    // The first entry's string and object are held aside because the next two calls overwrite
    // them.
    const String string1 = Get(index1);
    TObject* const object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, string1);
    PutObject(index2, object1);
  });
}

// A linear search for the first match. It goes through the virtual CompareStrings, so a subclass's
// case rule applies.
int TStrings::IndexOf(const String& s) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const String& name) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const String s = Get(i);
    // Only the first separator splits an entry: with '=' the entry a=b=c has the name a and the
    // value b=c. Entries without a separator are passed over.
    const auto at = s.find(nameValueSeparator_);
    if (at != String::npos && CompareStrings(s.substr(0, at), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::InsertObject(int index, const String& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Both indexes are checked before the entry is taken out, so a bad one loses nothing.
  const int count = GetCount();
  if (newIndex < 0 || newIndex >= count) Error(kStringListIndexError, newIndex);
  const String s = Get(curIndex);
  TObject* const object = GetObject(curIndex);
  // newIndex is the position in the finished list. Moving index 0 to 3 in A B C D first leaves B C
  // D, then inserts at 3, giving B C D A.
  Updating([&] {
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  });
}

void TStrings::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::LoadFromStream(TStream& stream) {
  // Loads from the current position to the end, not from the start; a position beyond the end
  // gives an empty text.
  const Int64 size = std::max<Int64>(stream.Size() - stream.Position(), 0);
  String text(static_cast<size_t>(size), '\0');
  for (Int64 done = 0; done < size;) {
    const Integer chunk = static_cast<Integer>(std::min<Int64>(size - done, kStreamChunk));
    stream.ReadBuffer(text.data() + done, chunk);
    done += chunk;
  }
  // The list is touched only after the whole text has been read, so a failed read leaves the old
  // entries in place.
  SetTextStr(text);
}

void TStrings::SaveToFile(const String& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TStrings::SaveToStream(TStream& stream) {
  const String text = GetTextStr();
  for (size_t done = 0; done < text.size();) {
    const Integer chunk = static_cast<Integer>(std::min<size_t>(text.size() - done, kStreamChunk));
    stream.WriteBuffer(text.data() + done, chunk);
    done += chunk;
  }
}

String TStrings::Names(int index) const {
  const String s = Get(index);
  const auto at = s.find(nameValueSeparator_);
  return at == String::npos ? String() : s.substr(0, at);
}

String TStrings::Values(const String& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? String() : ValueFromIndex(index);
}

// An empty value removes the entry, or does nothing when the name is absent, so this method never
// stores a name with an empty value.
void TStrings::SetValues(const String& name, const String& value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  // The entry goes through ReplaceString because Put raises on a sorted TStringList, where a
  // changed value may need a new position.
  const String entry = name + nameValueSeparator_ + value;
  if (index < 0)
    Add(entry);
  else
    ReplaceString(index, entry);
}

String TStrings::ValueFromIndex(int index) const {
  const String s = Get(index);
  const auto at = s.find(nameValueSeparator_);
  return at == String::npos ? String() : s.substr(at + 1);
}

void TStrings::SetValueFromIndex(int index, const String& value) {
  if (value.empty()) {
    // Deleting shifts the later entries down by one, which matters to a caller looping over
    // indexes.
    Delete(index);
    return;
  }
  ReplaceString(index, Names(index) + nameValueSeparator_ + value);
}

String TStrings::DelimitedText() const { return JoinDelimited(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(const String& text) { SplitDelimited(text, delimiter_, quoteChar_); }

String TStrings::CommaText() const { return JoinDelimited(',', '"'); }

void TStrings::SetCommaText(const String& text) { SplitDelimited(text, ',', '"'); }

String TStrings::JoinDelimited(char delimiter, char quote) const {
  const int count = GetCount();
  // A lone empty entry is written as two quotes, because an empty text would read back as no
  // entries at all. Empty entries among others need no quotes: a,,b reads back as three.
  if (count == 1 && Get(0).empty()) return String(2, quote);
  String result;
  for (int i = 0; i < count; ++i) {
    const String s = Get(i);
    const bool needsQuotes =
        std::any_of(s.begin(), s.end(), [&](char c) { return IsBlank(c) || c == quote || c == delimiter; });
    if (i > 0) result += delimiter;
    result += needsQuotes ? Quoted(s, quote) : s;
  }
  return result;
}

// Blanks separate entries just as the delimiter does, so a b,c gives a, b and c; an entry
// containing blanks has to be quoted.
void TStrings::SplitDelimited(const String& text, char delimiter, char quote) {
  Updating([&] {
    Clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
      if (text[pos] == quote) {
        Add(ExtractQuoted(text, pos, quote));
      } else {
        // When the delimiter stands right here, start equals pos and an empty entry is added. The
        // step over the delimiter further down then ensures that the loop advances.
        const size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != delimiter) ++pos;
        Add(text.substr(start, pos - start));
      }
      skipBlanks();
      if (pos < text.size() && text[pos] == delimiter) {
        // A delimiter that ends the text stands before one last, empty entry.
        if (pos + 1 == text.size()) Add(String());
        ++pos;
        skipBlanks();
      }
    }
  });
}

// A list that stores no objects can keep this default and the empty PutObject; AddObject and
// InsertObject then keep just the string.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::Put(int index, const String& s) {
  // Fetched first, since Delete removes the object together with the string.
  TObject* const object = GetObject(index);
  Updating([&] {
    Delete(index);
    InsertObject(index, s, object);
  });
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& s1, const String& s2) const { return AnsiCompareText(s1, s2); }

// Each entry ends with a line break, the last one included. SetTextStr adds no empty entry for a
// final break, so the count survives a round trip.
String TStrings::GetTextStr() const {
  const int count = GetCount();
  String result;
  for (int i = 0; i < count; ++i) {
    result += Get(i);
    result += "\r\n";
  }
  return result;
}

void TStrings::SetTextStr(const String& text) {
  Updating([&] {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
      // Without a further break the search yields npos, which min turns into the end of the text.
      const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
      Add(text.substr(pos, end - pos));
      pos = end;
      // A CR, an LF or a CR LF pair counts as one break, so a CR LF CR LF b gives a, an empty
      // entry and b. An LF followed by CR counts as two.
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
  });
}

// ---- TStringList ----

TStringList::~TStringList() {
  // Objects are deleted directly rather than through Clear, so destruction fires no change events.
  if (!ownsObjects_) return;
  for (Item& item : items_) delete item.object;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error(kStringListIndexError, index);
}

void TStringList::FreeObject(TObject* object) {
  if (ownsObjects_) delete object;
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && onChange_) onChange_(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && onChanging_) onChanging_(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* object) {
  int index = GetCount();
  // Find sets index even when it finds nothing, so a sorted list inserts at the right place; an
  // unsorted one keeps the end position from above.
  if (sorted_ && Find(s, index)) {
    // The result is the index of the entry already present, and the passed object is not stored.
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) Error(kDuplicateString, 0);
  }
  InsertItem(index, s, object);
  return index;
}

// Does no checks of its own: callers supply an index from 0 to GetCount() and, in a sorted list,
// the one that Find gave.
void TStringList::InsertItem(int index, const String& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* object) {
  if (sorted_) Error(kSortedListError, 0);
  // An index equal to the count is valid and appends.
  if (index < 0 || index > GetCount()) Error(kStringListIndexError, index);
  InsertItem(index, s, object);
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  // The entries are swapped out first, so the list is already empty while the objects are being
  // freed.
  std::vector<Item> old;
  old.swap(items_);
  for (Item& item : old) FreeObject(item.object);
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  // The object is freed only after its entry is gone, so the list never refers to a deleted
  // object.
  TObject* const object = items_[index].object;
  items_.erase(items_.begin() + index);
  FreeObject(object);
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  // Both checks come before Changing, so a bad index fires no event and changes nothing.
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[index1], items_[index2]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Checked first: taking the entry out and failing to put it back would lose it.
  if (sorted_) Error(kSortedListError, 0);
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Changing();
  auto first = items_.begin();
  // A rotation shifts the entries between the two places by one. In A B C D, moving 0 to 2 gives B
  // C A D, and moving 3 to 1 gives A D B C.
  if (curIndex < newIndex)
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  else
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
  Changed();
}

// A binary search that needs the list ordered by CompareStrings. On a miss, index is the insertion
// point: looking for d in a, c, e returns false with index 2.
bool TStringList::Find(const String& s, int& index) const {
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int i = (low + high) >> 1;
    const int c = CompareStrings(items_[i].string, s);
    if (c < 0) {
      low = i + 1;
    } else {
      high = i - 1;
      if (c == 0) {
        found = true;
        // Setting low above high ends the search at this match. When duplicates are accepted it
        // continues to the left instead, so index becomes the first of the equal entries.
        if (duplicates_ != dupAccept) low = i;
      }
    }
  }
  index = low;
  return found;
}

int TStringList::IndexOf(const String& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::QuickSort(int left, int right, const TStringListSortCompare& compare) {
  // The library's quicksort with the pivot tracked by index, step for step, so that equal
  // entries end in the same order as there. The parts of a partition are independent, so
  // recursing into the smaller one first changes no result and keeps the stack shallow.
  // The bounds on the scans change nothing for a consistent compare; they keep an
  // inconsistent custom one inside the list.
  while (left < right) {
    int i = left;
    int j = right;
    // Adding as signed numbers and shifting as unsigned keeps the midpoint in the range from left
    // to right.
    int pivot = static_cast<int>(static_cast<unsigned>(left + right) >> 1);
    do {
      while (i < right && compare(this, i, pivot) < 0) ++i;
      while (j > left && compare(this, j, pivot) > 0) --j;
      if (i <= j) {
        std::swap(items_[i], items_[j]);
        // compare takes indexes, so when a swap moves the pivot entry its index must follow.
        // Sorting b, c, a starts with the pivot at 1; swapping 1 and 2 moves c to 2, and pivot
        // becomes 2.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - left < right - i) {
      QuickSort(left, j, compare);
      left = i;
    } else {
      QuickSort(i, right, compare);
      right = j;
    }
  }
}

// Sorts even when sorted_ is set, which Sort does not; SetCaseSensitive depends on that. Lists of
// fewer than two entries fire no events.
void TStringList::SortAll() {
  if (GetCount() < 2) return;
  Changing();
  QuickSort(0, GetCount() - 1, [](TStringList* list, int index1, int index2) {
    return list->CompareStrings(list->items_[index1].string, list->items_[index2].string);
  });
  Changed();
}

void TStringList::Sort() {
  if (!sorted_) SortAll();
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A sorted list ignores the request, because a custom order would break the binary search in
  // Find.
  if (sorted_ || GetCount() < 2) return;
  Changing();
  QuickSort(0, GetCount() - 1, compare);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // The flag is set afterwards because Sort does nothing once sorted_ is true. Equal entries
  // already in the list stay, whatever the duplicates setting.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  // Find needs the order of the new compare.
  if (sorted_) SortAll();
}

int TStringList::CompareStrings(const String& s1, const String& s2) const {
  return caseSensitive_ ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

String TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[index].string;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[index].object;
}

void TStringList::Put(int index, const String& s) {
  // A new string could break the order, so a sorted list refuses it here; ReplaceString is the way
  // that moves the entry.
  if (sorted_) Error(kSortedListError, 0);
  CheckIndex(index);
  Changing();
  items_[index].string = s;
  Changed();
}

// Allowed on sorted lists, since objects play no part in the order. An owned old object is freed
// unless the same one is being stored again.
void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  TObject* const old = items_[index].object;
  items_[index].object = object;
  if (old != object) FreeObject(old);
  Changed();
}

// Keeps the entry's object with the new string. An unsorted list changes the string in place; a
// sorted one takes the entry out and puts it where the new string belongs.
void TStringList::ReplaceString(int index, const String& s) {
  if (!sorted_) {
    Put(index, s);
    return;
  }
  CheckIndex(index);
  int at;
  // Without accepted duplicates an equal entry is unique; finding the entry itself is no clash.
  const bool clash = Find(s, at) && at != index && duplicates_ != dupAccept;
  // Raised before Changing and the erase, so a refused duplicate leaves the list as it was.
  if (clash && duplicates_ == dupError) Error(kDuplicateString, 0);
  Changing();
  TObject* const object = items_[index].object;
  items_.erase(items_.begin() + index);
  if (clash) {
    // The same entry already stands elsewhere: the replaced one goes, as adding it would.
    FreeObject(object);
  } else {
    // at was found while the old entry was still in place, so a later position moves down by one.
    // Replacing a with d in a, c, e finds 2, which becomes 1 after the erase, giving c, d, e.
    if (at > index) --at;
    items_.insert(items_.begin() + at, Item{s, object});
  }
  Changed();
}
