/*
 * Keeps the name list in step with the index files open in the engine. While the dataset is
 * active, the engine call comes first and the list changes after it, so a file that fails to open
 * is never listed.
 */
#include "adsdb/AdsIndexFiles.h"

#include "adsdb/AdsDataSet.h"

TAdsIndexFiles::TAdsIndexFiles(TAdsDataSet* dataSet) : dataSet_(dataSet) {
  SetSorted(true);
  SetDuplicates(dupIgnore);
}

int TAdsIndexFiles::AddObject(const String& s, TObject* object) {
  // A name already listed is already open: opening it again would fail in the engine.
  int existing = IndexOf(s);
  if (existing >= 0) return existing;
  if (dataSet_->Active()) {
    dataSet_->OpenIndexFile(s);
    dataSet_->IndexDefs()->SetUpdated(false);
  }
  return TStringList::AddObject(s, object);
}

void TAdsIndexFiles::Insert(int index, const String& s) { TStringList::Insert(index, s); }

void TAdsIndexFiles::Delete(int index) {
  if (dataSet_->Active()) {
    // The name is looked up by index, so the file must be closed before the entry goes.
    dataSet_->CloseIndexFile(Strings(index));
    dataSet_->IndexDefs()->SetUpdated(false);
  }
  TStringList::Delete(index);
}

void TAdsIndexFiles::Clear() {
  if (dataSet_->Active()) {
    for (int i = 0; i < Count(); ++i) dataSet_->CloseIndexFile(Strings(i));
    dataSet_->IndexDefs()->SetUpdated(false);
  }
  TStringList::Clear();
}
