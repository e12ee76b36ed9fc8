// TAdsIndexFiles: the extra index files a dataset opens with its table or query cursor, a
// sorted list of file names without duplicates. While the dataset is open, adding a name opens
// the file and deleting one closes it, and the dataset's index definitions are read again.
#pragma once

#include "platform/runtime/StringList.h"

class TAdsDataSet;

class TAdsIndexFiles : public TStringList {
  KOVAR_CLASS(TAdsIndexFiles, TStringList)
 public:
  // Owned by its dataset.
  explicit TAdsIndexFiles(TAdsDataSet* dataSet);

  int Add(const String& s) override { return AddObject(s, nullptr); }
  int AddObject(const String& s, TObject* object) override;
  // Refused as on any sorted list: the place of a name follows from the sort.
  void Insert(int index, const String& s) override;
  void Delete(int index) override;
  void Clear() override;

 private:
  TAdsDataSet* dataSet_;
};
