// The common base of a dataset's field and index definitions. A change made by a program or
// the designer tells the dataset (DefChanged), so that a table can decide to stream its
// definitions; the dataset's own reading of its cursor, and a stream being read, do not.
#pragma once

#include "platform/components/Collection.h"

class TDataSet;

class TDefCollection : public TOwnedCollection {
  KOVAR_CLASS(TDefCollection, TOwnedCollection)
 public:
  TDefCollection(TDataSet* dataSet, TClass itemClass);

  TDataSet* DataSet() const { return dataSet_; }

  // While one lives, the dataset rebuilds the definitions from its cursor: it is told
  // nothing of the changes it makes itself.
  class TInternalUpdate {
   public:
    explicit TInternalUpdate(TDefCollection& defs) : defs_(defs) {
      ++defs_.internalUpdates_;
      defs_.BeginUpdate();
    }
    ~TInternalUpdate() {
      defs_.EndUpdate();
      --defs_.internalUpdates_;
    }
    TInternalUpdate(const TInternalUpdate&) = delete;
    TInternalUpdate& operator=(const TInternalUpdate&) = delete;

   private:
    TDefCollection& defs_;
  };

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TDataSet* dataSet_;
  int internalUpdates_ = 0;
};
