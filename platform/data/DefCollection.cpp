/*
 * Reports definition changes to the dataset, except during its own rebuilds or while it is
 * loading.
 */
#include "platform/data/DefCollection.h"

#include "platform/data/DataSet.h"

TDefCollection::TDefCollection(TDataSet* dataSet, TClass itemClass)
    : TOwnedCollection(dataSet, itemClass), dataSet_(dataSet) {}

void TDefCollection::Update(TCollectionItem*) {
  if (dataSet_ && internalUpdates_ == 0 && !dataSet_->IsLoading()) dataSet_->DefChanged(this);
}
