// Names made of a base and a number ("Label12") held by the members of one scope, so that the
// first number free under a base is found without walking the members. A base is indexed the
// first time it is asked for (one walk) and then kept up to date as members join, leave and
// are renamed.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/components/Component.h"
#include "platform/runtime/FlatHashMap.h"

// Numbers in use, each counted as often as it is held, kept as runs of consecutive numbers:
// the first free number from any start is one look-up.
class TppNumberRuns {
 public:
  void Add(Int64 aNumber);
  void Remove(Int64 aNumber);
  int Count(Int64 aNumber) const;
  // The smallest number from aFrom up that is not held.
  Int64 FirstFree(Int64 aFrom) const;

 private:
  std::unordered_map<Int64, int> counts_;
  // First number of each run -> its last.
  std::map<Int64, Int64> runs_;
};

class TppNumberedNames {
 public:
  // How the text after the base reads as a number: as TryStrToInt or TryStrToInt64 read it
  // ("7", "007", "x1F"), or only as the number's own decimal text.
  enum class TNumberForm { Integer32, Integer64, Decimal };
  // The members that count when a class is asked about: all, those of that very class, or
  // those of that class or a descendant.
  enum class TClassMatch { Any, Same, Descendant };
  struct TKey {
    String Base;
    TClass Class = nullptr;
    TClassMatch Match = TClassMatch::Any;
    TNumberForm Form = TNumberForm::Decimal;
    bool operator<(const TKey& aOther) const;
  };

  // A member's name as the scope compares it (folded, where the scope folds) and its class;
  // an empty name holds no number.
  void Set(TComponent* aMember, TClass aClass, const String& aName);
  void Remove(TComponent* aMember);
  void Clear();
  // The first number from aFrom up that no member other than aSelf holds.
  Int64 FirstFree(const TKey& aKey, TComponent* aSelf, Int64 aFrom);
  // The first number from aFrom up that no member holds, or that aSelf holds, alone or not.
  Int64 FirstFreeOrOwn(const TKey& aKey, TComponent* aSelf, Int64 aFrom);

 private:
  struct TEntry {
    TKey Key;
    TppNumberRuns Runs;
  };
  struct TMember {
    String Name;
    TClass Class = nullptr;
    std::vector<std::pair<TEntry*, Int64>> Held;
  };
  static Int64 NumberOf(const TKey& aKey, TClass aClass, const String& aName);
  TEntry& EntryOf(const TKey& aKey);
  void Unhold(TMember& aMember);
  Int64 OwnNumber(const TEntry& aEntry, TComponent* aSelf) const;

  std::map<TKey, std::unique_ptr<TEntry>> entries_;
  // Flat: every rename sets its member again, at random among thousands.
  TFlatHashMap<TComponent*, TMember> members_;
};
