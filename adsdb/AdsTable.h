// TAdsTable: a dataset over one table file, found through DatabaseName (a connection component
// by name or "Owner.Name", an alias of the alias file, or a folder) or through AdsConnection;
// tables of a folder share one on-the-fly connection. Also the table-encryption routines.
#pragma once

#include <memory>

#include "adsdb/AdsDataSet.h"

class TStringList;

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

  static void Publish(TPublisher<TAdsTable>& p);

  Integer GetLastAutoInc() override;
  // The connection handle the table is opened on (0 when none is made yet).
  ADSHANDLE ConnectionHandle() const;
  void SelectDefaultIndex() override;
  // Whether the stream keeps FieldDefs and IndexDefs; a program's or the designer's change to
  // either turns it on.
  bool StoreDefs() const { return storeDefs_; }
  void SetStoreDefs(bool value) { storeDefs_ = value; }
  void DefChanged(TObject* Sender) override;
  // The table's file: path + "\" + TableName, with the type's extension when it has none.
  String GetTableFileName() const;
  bool TableFileExists() const;
  void SetTableName(const String& value);

  // Provider support.
  String PSGetTableName() override;
  void PSSetCommandText(const String& text) override;
  void PSSetParams(TParams* params) override;
  std::unique_ptr<TIndexDefs> PSGetIndexDefs(TIndexOptions types) override;
  std::unique_ptr<TIndexDef> PSGetDefaultOrder() override;
  String PSGetKeyFields() override;
  void GetProviderAttributes(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) override;

 protected:
  ADSHANDLE CreateHandle() override;

 private:
  bool FieldDefsKept() const;
  bool IndexDefsKept() const;
  bool storeDefs_ = false;
  ADSHANDLE connectionHandle_ = 0;
};

// Gives an open table (or query cursor) its encryption password and re-reads the rows.
void EnableTableEncryption(TAdsDataSet* dataSet, const String& password);
// Whether the open table is encrypted (false when the engine has no current record to ask).
bool IsTableEncrypted(TAdsDataSet* table);
