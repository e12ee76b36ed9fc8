// TAdsTable: a dataset over one table file. This holds the opening of the table on the
// dataset's connection (or on a private connection to the folder that DatabaseName names);
// database-name binding through owners, on-the-fly connection sharing and encryption come with
// the table's own code.
#pragma once

#include "adsdb/AdsDataSet.h"

// No additions: the base of the table.
class TAdsExtendedTable : public TAdsExtendedDataSet {
  KOVAR_CLASS(TAdsExtendedTable, TAdsExtendedDataSet)
 public:
  using TAdsExtendedDataSet::TAdsExtendedDataSet;
};

class TAdsTable : public TAdsExtendedTable {
  KOVAR_CLASS(TAdsTable, TAdsExtendedTable)
 public:
  explicit TAdsTable(TComponent* AOwner = nullptr);
  ~TAdsTable() override;

  Integer GetLastAutoInc() override;
  // The connection handle the table is opened on (0 when none is made yet).
  ADSHANDLE ConnectionHandle() const;

 protected:
  ADSHANDLE CreateHandle() override;
  void InternalClose() override;

 private:
  ADSHANDLE ResolveConnection();
  ADSHANDLE privateConnection_ = 0;
};
