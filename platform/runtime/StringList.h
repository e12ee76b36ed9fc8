// String lists: TStrings, the abstract list of strings with an object per entry, and its
// texts (Text, CommaText, DelimitedText, name=value pairs, files and streams); TStringList,
// the concrete list that can keep itself sorted, with the library's duplicates rules,
// binary search, quicksort order and change events.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Lists.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

class TStream;
class TStringList;

// A change handler. The runtime cannot see the object model's method references, so
// string lists take a plain callable; the object model adapts its events to it.
using TNotifyEventFn = std::function<void(TObject* sender)>;

// Negative, zero or positive as the entry at index1 sorts before, with or after index2.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStrings : public TPersistent {
  KOVAR_CLASS(TStrings, TPersistent)

  TStrings() = default;
  ~TStrings() override = default;

  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* object);
  void Append(const String& s) { Add(s); }
  virtual void AddStrings(TStrings* strings);
  // Copies the entries (strings and object references) and the separators of another list.
  void Assign(TPersistent* source) override;
  void BeginUpdate();
  void EndUpdate();
  // Runs action between BeginUpdate and EndUpdate, ending the update on an exception too.
  template <class Action>
  void Updating(Action&& action) {
    BeginUpdate();
    try {
      action();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  int UpdateCount() const { return updateCount_; }
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  // Same count and the same strings, compared exactly.
  bool Equals(TStrings* strings) const;
  virtual void Exchange(int index1, int index2);
  // The first entry equal to s by CompareStrings (ignoring case unless the list says otherwise).
  virtual int IndexOf(const String& s) const;
  int IndexOfName(const String& name) const;
  int IndexOfObject(TObject* object) const;
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, TObject* object);
  virtual void Move(int curIndex, int newIndex);
  virtual void LoadFromFile(const String& fileName);
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToFile(const String& fileName);
  virtual void SaveToStream(TStream& stream);

  int Count() const { return GetCount(); }
  String Strings(int index) const { return Get(index); }
  void SetStrings(int index, const String& s) { Put(index, s); }
  String operator[](int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }

  // Name=value entries; the separator is NameValueSeparator.
  String Names(int index) const;
  String Values(const String& name) const;
  // An empty value deletes the entry.
  void SetValues(const String& name, const String& value);
  String ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const String& value);
  char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char separator) { nameValueSeparator_ = separator; }

  // Each entry followed by CR LF. Reading splits at CR LF, LF or CR.
  String Text() const { return GetTextStr(); }
  void SetText(const String& text) { SetTextStr(text); }
  // The entries separated by Delimiter; entries holding spaces, control characters, the
  // delimiter or QuoteChar are quoted. Reading also splits at unquoted spaces.
  String DelimitedText() const;
  void SetDelimitedText(const String& text);
  // DelimitedText with ',' and '"'.
  String CommaText() const;
  void SetCommaText(const String& text);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char delimiter) { delimiter_ = delimiter; }
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char quoteChar) { quoteChar_ = quoteChar; }

 protected:
  virtual String Get(int index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int index) const;
  virtual void Put(int index, const String& s);
  virtual void PutObject(int index, TObject* object);
  // Called with true at the first BeginUpdate and with false at the last EndUpdate.
  virtual void SetUpdateState(bool updating);
  virtual int CompareStrings(const String& s1, const String& s2) const;
  virtual String GetTextStr() const;
  virtual void SetTextStr(const String& text);
  // Replaces the entry at index by s for SetValues; a sorted list moves it to its place.
  virtual void ReplaceString(int index, const String& s) { Put(index, s); }
  // Raises EStringListError with the message, "%d" replaced by the value.
  [[noreturn]] static void Error(const String& message, int data);


 private:
  String JoinDelimited(char delimiter, char quote) const;
  void SplitDelimited(const String& text, char delimiter, char quote);

  int updateCount_ = 0;
  char nameValueSeparator_ = '=';
  char delimiter_ = ',';
  char quoteChar_ = '"';
};

class TStringList : public TStrings {
  KOVAR_CLASS(TStringList, TStrings)

  TStringList() = default;
  // Frees the owned objects; no change event fires.
  ~TStringList() override;

  int Add(const String& s) override;
  // On a sorted list the entry goes to its place: an equal entry makes Duplicates decide.
  int AddObject(const String& s, TObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  // Binary search of a sorted list: true when found; index is the match (the first one
  // unless duplicates are accepted) or where s would go.
  virtual bool Find(const String& s, int& index) const;
  int IndexOf(const String& s) const override;
  // Refused on a sorted list ("Operation not allowed on sorted list").
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, TObject* object) override;
  void Move(int curIndex, int newIndex) override;
  // Sorts an unsorted list with the list's compare; a sorted list is left as it is.
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& compare);

  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return caseSensitive_; }
  // A sorted list sorts itself again under the new compare.
  void SetCaseSensitive(bool caseSensitive);
  // An owning list frees an entry's object when the entry is deleted, cleared or replaced.
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

  const TNotifyEventFn& OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEventFn handler) { onChange_ = std::move(handler); }
  const TNotifyEventFn& OnChanging() const { return onChanging_; }
  void SetOnChanging(TNotifyEventFn handler) { onChanging_ = std::move(handler); }

 protected:
  // The compare Sort, Find and IndexOf use: AnsiCompareStr when CaseSensitive, else AnsiCompareText.
  int CompareStrings(const String& s1, const String& s2) const override;
  // Fire OnChange / OnChanging unless the list is updating.
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int index, const String& s, TObject* object);
  String Get(int index) const override;
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject* GetObject(int index) const override;
  void Put(int index, const String& s) override;
  void PutObject(int index, TObject* object) override;
  void SetUpdateState(bool updating) override;
  void ReplaceString(int index, const String& s) override;

 private:
  struct Item {
    String string;
    TObject* object = nullptr;
  };

  void CheckIndex(int index) const;
  void QuickSort(int left, int right, const TStringListSortCompare& compare);
  void SortAll();
  void FreeObject(TObject* object);

  std::vector<Item> items_;
  TDuplicates duplicates_ = dupIgnore;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TNotifyEventFn onChange_;
  TNotifyEventFn onChanging_;
};
