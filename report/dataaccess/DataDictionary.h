// TppDataDictionary: a site's description of its database for end users, which tables they
// see under which alias and which fields each table offers. The data settings name one by its
// user name, and the meta data cache lists tables and fields from it instead of the database.
// This is the part the cache and the settings rely on: the dictionary's validation switches and
// its table and field lists, which a dictionary reading its description from report pipelines
// fills in by overriding the readers below.
#pragma once

#include "report/foundation/Communicator.h"

class TppField;

class TppDataDictionary : public TppCommunicator {
  KOVAR_CLASS(TppDataDictionary, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppDataDictionary(TComponent* AOwner);

  static void Publish(TPublisher<TppDataDictionary>& p);

  // Tables are looked up as owner.table instead of by the table name alone.
  bool UseTableOwnerName() const { return useTableOwnerName_; }
  void SetUseTableOwnerName(bool value) { useTableOwnerName_ = value; }
  // Fields the database lacks are dropped from a table's fields.
  bool ValidateFieldNames() const { return validateFieldNames_; }
  void SetValidateFieldNames(bool value) { validateFieldNames_ = value; }
  // Tables the database lacks are dropped from the table list.
  bool ValidateTableNames() const { return validateTableNames_; }
  void SetValidateTableNames(bool value) { validateTableNames_ = value; }

  // The described tables' names and aliases, in the same order; both lists are cleared first.
  virtual void GetTables(TStrings& aNames, TStrings& aAliases);
  // Makes the table of that name the one whose fields GetField gives.
  virtual void SetCurrentTable(const String& aTableName);
  const String& CurrentTableName() const { return currentTableName_; }
  // The current table's field descriptions; they stay the dictionary's.
  virtual int GetFieldCount();
  virtual TppField* GetField(int aIndex);

 protected:
  void StoreCurrentTableName(const String& aTableName) { currentTableName_ = aTableName; }

 private:
  bool useTableOwnerName_ = false;
  bool validateFieldNames_ = true;
  bool validateTableNames_ = true;
  String currentTableName_;
};
