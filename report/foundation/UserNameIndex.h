// Communicators of one scope (an owner's components, a report's bands, objects and groups) by
// folded user name, so that checking a name costs the same however many objects share the
// scope. An object's name is read when it is next looked for, not when it joins or is renamed:
// a component joins its owner from inside its constructor, before its own name is known.
//
// A user name is checked in its scope through an index by folded name (TppUserNameIndex): an
// owner's, kept as the owner's owned-components index, and a report's over its bands, their objects
// and its groups. Members join and leave with the owner's inserts and removals (the report's: with
// its band, object and group lists); a renamed communicator calls UserNameChanged, which tells its
// owner's index and every parent up the chain. Each index reads a member's name at the next
// look-up, not when it joins: a component joins its owner from inside its constructor, and a band's
// fixed name answers only once the band is whole. A name held by one member, or by none, is
// answered by the index; a name held twice (only a stream or StoreUserName can make that) falls
// back to the walk, so the first holder in the scope's order still answers.
#pragma once

#include <vector>

#include "platform/components/Component.h"
#include "platform/runtime/FlatHashMap.h"
#include "report/foundation/NumberedNames.h"

class TppCommunicator;

class TppUserNameIndex {
 public:
  // How names compare: ASCII letters only (SameText) or the code page's (AnsiSameText).
  enum class TFolding { Ascii, Ansi };
  enum class TFound { None, One, Several };

  explicit TppUserNameIndex(TFolding aFolding) : folding_(aFolding) {}

  // Joins the scope, or rereads the name of a member.
  void Add(TComponent* aComponent);
  void Remove(TComponent* aComponent);
  // Rereads the name of a member; others are left out.
  void Changed(TComponent* aComponent);
  void Clear() {
    members_.Clear();
    byName_.Clear();
    pending_.clear();
    numbers_.Clear();
    numbered_ = false;
  }
  bool Contains(TComponent* aComponent) const { return members_.Contains(aComponent); }
  // The member holding the name: one, none, or several (the caller then decides by its order).
  TFound Find(const String& aUserName, TppCommunicator*& aFound);
  // The first number from aFrom up for which Find of aBase + the number may answer no member or
  // aSelf: numbers only others hold are passed over.
  Int64 FirstOpenNumber(const String& aBase, TComponent* aSelf, Int64 aFrom);
  // The first number from aFrom up that no member of aClass itself other than aSelf holds as
  // aBase + a text TryStrToInt reads as that number.
  Int64 FirstFreeNumberOfClass(const String& aBase, TClass aClass, TComponent* aSelf, Int64 aFrom);

 private:
  struct TEntry {
    String Key;
    // Kept from when the name was read: a component leaving from its destructor no longer
    // answers as a communicator.
    TppCommunicator* Object = nullptr;
    bool Pending = true;
  };
  // The members holding one name, in the order they were read. Nearly always one, kept in
  // the slot itself.
  struct THolders {
    TppCommunicator* First = nullptr;
    std::vector<TppCommunicator*> Others;

    std::size_t Count() const { return (First ? 1 : 0) + Others.size(); }
    void Add(TppCommunicator* aObject);
    void Remove(TppCommunicator* aObject);
  };
  String Fold(const String& aUserName) const;
  void Unlist(TEntry& aEntry);
  void ReadPending();
  // Reads what is pending, and the members' names into numbers_ at the first question about numbers.
  void ReadForNumbers();

  TFolding folding_;
  // Flat tables: renaming thousands of objects looks both up at random, and node-based maps
  // missed the cache at every step.
  TFlatHashMap<TComponent*, TEntry> members_;
  TFlatHashMap<String, THolders> byName_;
  std::vector<TComponent*> pending_;
  // The folded names again, by base and number: kept only from the first question about numbers
  // on, so that a scope whose names are all given (a report read, labels renamed) never walks them.
  TppNumberedNames numbers_;
  bool numbered_ = false;
};

// The user-name index of an owner's components, made on first use and freed with the owner.
TppUserNameIndex& ppOwnerUserNames(TComponent* aOwner);
// The first number from aFrom up that no component of aOwner other than aSelf, of aSelf's class
// or a descendant, holds in its component name as aBase + a text TryStrToInt64 reads as that
// number (kept with the owner's user-name index).
Int64 ppFirstFreeComponentNumber(TComponent* aOwner, const String& aBase, TComponent* aSelf, Int64 aFrom);
