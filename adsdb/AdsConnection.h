// TAdsConnection: one engine connection to a folder of free tables or to a data dictionary
// (a path ending in NAME.ADD), named by ConnectPath or by an alias of the alias file. Datasets
// attach to it; it runs transactions and plain SQL texts and lists table names.
#pragma once

#include <memory>
#include <vector>

#include "adsdb/AdsSettings.h"
#include "platform/components/Component.h"
#include "platform/engine/Ace.h"

class TAdsDataSet;
class TParams;
class TStrings;
class TAdsConnection;

using TAdsDatabaseLoginEvent = TMethodRef<void(TAdsConnection* Connection, String& Username, String& Password)>;

// Prepared statements kept by a connection for Execute, found by their exact text.
class TAdsStatementCache {
 public:
  struct Entry {
    UNSIGNED32 hash = 0;
    ADSHANDLE statement = 0;
    String sql;
  };
  // The hash of the whole text.
  static UNSIGNED32 Hash(const String& sql);
  // The entry of exactly this text (letter case counts), appended empty when missing.
  Entry& FindOrAdd(const String& sql);
  Integer Count() const { return static_cast<Integer>(entries_.size()); }
  // Closes every prepared statement (the first failure is raised after all are tried).
  void CloseAll();

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
};

// What DoServerConnect sends to the engine.
struct TAdsConnectRequest {
  String path;
  UNSIGNED16 serverTypes = 0;
  String userName;
  String password;
  UNSIGNED32 options = 0;
};

class TAdsConnection : public TComponent {
  KOVAR_CLASS(TAdsConnection, TComponent)
 public:
  explicit TAdsConnection(TComponent* AOwner);
  ~TAdsConnection() override;

  static void Publish(TPublisher<TAdsConnection>& p);

  const String& AliasName() const { return aliasName_; }
  virtual void SetAliasName(const String& value);
  bool IsConnected() const { return isConnected_; }
  virtual void SetIsConnected(bool value);
  virtual String GetConnectPath() const { return connectPath_; }
  virtual void SetConnectPath(const String& value);
  virtual String GetServerName() const;
  virtual String GetServerType() const;
  virtual ADSHANDLE GetConnectionHandle() const { return isConnected_ ? handle_ : 0; }
  TAdsServerTypes AdsServerTypes() const { return serverTypes_; }
  void SetAdsServerTypes(TAdsServerTypes value) { serverTypes_ = value; }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool value) { loginPrompt_ = value; }
  const String& Username() const { return username_; }
  void SetUsername(const String& value) { username_ = value; }
  const String& Password() const { return password_; }
  void SetPassword(const String& value) { password_ = value; }
  bool MiddleTierConnection() const { return middleTier_; }
  void SetMiddleTierConnection(bool value) { middleTier_ = value; }
  bool StoreConnected() const { return storeConnected_; }
  void SetStoreConnected(bool value) { storeConnected_ = value; }
  bool StoredProcedureConnection() const { return storedProcedure_; }
  void SetStoredProcedureConnection(bool value) { storedProcedure_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  TNotifyEvent AfterCommit, BeforeCommit, AfterRollback, BeforeRollback;
  TNotifyEvent OnConnect, OnDisconnect, AfterConnect, BeforeConnect, AfterDisconnect, BeforeDisconnect;
  TAdsDatabaseLoginEvent OnLogin;

  void Connect() { SetIsConnected(true); }
  void Disconnect() { SetIsConnected(false); }
  virtual bool IsDictionaryConnection() const { return dictionary_; }
  // ConnectPath, else the alias path.
  virtual String GetConnectionString() const;
  // The folder of the tables: the connection string without a dictionary file name.
  virtual String GetDatabaseFolder() const;
  // The alias's table-type code: 0 unspecified, 1 CDX, 2 NTX, 3 ADT.
  virtual Byte GetTableType() const { return aliasTableType_; }

  virtual void RegisterDataSet(TAdsDataSet* dataSet);
  virtual void UnregisterDataSet(TAdsDataSet* dataSet);
  virtual TAdsDataSet* GetDataSet(Integer index) const { return dataSets_.at(static_cast<size_t>(index)); }
  virtual Integer GetDataSetCount() const { return static_cast<Integer>(dataSets_.size()); }

  virtual void BeginTransaction();
  virtual void Commit();
  virtual void Rollback();
  virtual bool GetTransactionActive() const;
  virtual void GetTableNames(TStrings* list, const String& mask);
  virtual void GetDictionaryTableNames(TStrings* list);
  // Runs an SQL text; answers the rows affected (0 when a cursor is handed out). With
  // keepStatement the prepared statement is kept for the next run of exactly this text.
  virtual Integer Execute(const String& sql, ADSHANDLE* cursorOut = nullptr, bool keepStatement = false) {
    return Execute(sql, nullptr, cursorOut, keepStatement);
  }
  // As above; parameters, when there are any, are bound by position to the prepared text.
  virtual Integer Execute(const String& sql, TParams* params, ADSHANDLE* cursorOut, bool keepStatement);
  virtual void CloseCachedStatements();
  Integer CachedStatementCount() const { return statements_ ? statements_->Count() : 0; }

  void SetName(const String& NewName) override;

  // Every live connection of the process, in creation order.
  static std::vector<TAdsConnection*> LiveConnections();

 protected:
  void Loaded() override;
  virtual void DoAfterCommit() { FireEvent(AfterCommit); }
  virtual void DoBeforeCommit() { FireEvent(BeforeCommit); }
  virtual void DoAfterRollback() { FireEvent(AfterRollback); }
  virtual void DoBeforeRollback() { FireEvent(BeforeRollback); }
  virtual void DoConnect() { FireEvent(OnConnect); }
  virtual void DoDisconnect() { FireEvent(OnDisconnect); }
  virtual void DoServerConnect(const String& connectionString);
  // The one engine call of a connect; a descendant may watch what is sent.
  virtual UNSIGNED32 ServerConnect(const TAdsConnectRequest& request, ADSHANDLE* handle);

 private:
  void FireEvent(const TNotifyEvent& event) { if (event) event(this); }
  void DoConnectNow();
  void DoDisconnectNow();
  void CheckConnected() const;

  String aliasName_;
  bool aliasValid_ = true;
  bool isConnected_ = false;
  String connectPath_;
  bool transactionActive_ = false;
  ADSHANDLE handle_ = 0;
  std::vector<TAdsDataSet*> dataSets_;
  bool streamedConnected_ = false;
  String aliasPath_;
  Byte aliasTableType_ = 0;
  bool dictionary_ = false;
  TAdsServerTypes serverTypes_;
  bool loginPrompt_ = true;
  String username_;
  String password_;
  bool middleTier_ = false;
  bool storeConnected_ = true;
  bool storedProcedure_ = false;
  bool readOnly_ = false;
  std::unique_ptr<TAdsStatementCache> statements_;
};

namespace detail {
// Whether a path names a data dictionary file (ends in ".ADD", any case).
bool IsDictionaryPath(const String& path);
// The folder of a connection string: a dictionary file name is cut off (".\" when alone).
String DatabaseFolderOf(const String& path);
}  // namespace detail
