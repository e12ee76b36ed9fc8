// TDatabase: a named place the datasets' tables live in, over one engine connection. It names
// its folder, or a company on a database server by its "postgresql://" address, by an alias
// (AliasName, or a DatabaseName that is neither: read from the alias file the database layer
// uses) or by "PATH=" in Params; a server's user and password are "USER NAME=" and "PASSWORD=" of
// Params. DriverName "STANDARD" (the default) is the local table driver; any other name makes
// IsSQLBased true, while the data still lives in our engine. A dataset whose DatabaseName names
// no TDatabase gets a temporary one, freed when its last dataset lets go.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/StringList.h"

class TDBDataSet;

class TDatabase : public TComponent {
  KOVAR_CLASS(TDatabase, TComponent)
 public:
  explicit TDatabase(TComponent* AOwner = nullptr);
  ~TDatabase() override;
  static void Publish(TPublisher<TDatabase>& p);

  const String& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const String& value);
  const String& AliasName() const { return aliasName_; }
  void SetAliasName(const String& value);
  const String& DriverName() const { return driverName_; }
  void SetDriverName(const String& value);
  TStrings* Params() const { return params_.get(); }
  void SetParams(TStrings* value);
  bool Temporary() const { return temporary_; }
  void SetTemporary(bool value) { temporary_ = value; }
  bool IsSQLBased() const;

  bool Connected() const { return handle_ != 0; }
  void SetConnected(bool value);
  void Open() { SetConnected(true); }
  // Closes the datasets that use the database first.
  void Close() { SetConnected(false); }
  // The engine connection while connected.
  ADSHANDLE Handle() const { return handle_; }
  // What the connection reaches: PATH= of Params, the alias's path, or DatabaseName itself when it
  // is a folder or a server's address. Raises for an unknown alias.
  String Place() const;
  // Whether Place names a company on a database server.
  bool OnServer() const;
  // The folder the tables are read from, Place when it is one. Raises for an unknown alias, a
  // missing folder or a company on a server, which has none.
  String Directory() const;

  // The datasets counted as using the database.
  const std::vector<TDBDataSet*>& DataSets() const { return dataSets_; }
  void AddDataSet(TDBDataSet* dataSet);
  void RemoveDataSet(TDBDataSet* dataSet);

  // The live database of the name (ignoring case), or null.
  static TDatabase* FindDatabase(const String& name);

 private:
  void CheckInactive() const;
  String databaseName_;
  String aliasName_;
  String driverName_ = "STANDARD";
  std::unique_ptr<TStringList> params_;
  std::vector<TDBDataSet*> dataSets_;
  ADSHANDLE handle_ = 0;
  bool temporary_ = false;
};
