// The connection: connect and disconnect with their events, the alias file, login, the
// transaction calls, table-name lists and Execute with its cache of prepared statements.
#include "adsdb/AdsConnection.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/AliasFile.h"
#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsEngineSql.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsHooks.h"
#include "adsdb/AdsParamBinding.h"
#include "platform/data/Params.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

// Lock and list are function statics, built on first use, so a connection created during static
// initialization finds them ready.
std::mutex& ConnectionListLock() {
  static std::mutex lock;
  return lock;
}
std::vector<TAdsConnection*>& ConnectionList() {
  static std::vector<TAdsConnection*> list;
  return list;
}

// Turns the table-type letter of an alias into the code kept in aliasTableType_. Other letters
// give 0, which leaves the table type open.
Byte AliasCodeOfLetter(char letter) {
  switch (letter) {
    case 'N': return 2;
    case 'C': return 1;
    case 'A': return 3;
    default: return 0;
  }
}

// The error is built from the engine's last error, not from the result passed in, so call this
// before any further engine call can replace it.
void CheckConnectionCall(UNSIGNED32 result) {
  if (result != AE_SUCCESS) throw AdsError::FromLastError();
}

const char* const NoConnection = "No connection to ADS server.";

}  // namespace

namespace detail {

// The length test comes first, so that a path shorter than four characters is not cut at a
// negative position.
bool IsDictionaryPath(const String& path) {
  return path.size() >= 4 && UpperCase(path.substr(path.size() - 4)) == ".ADD";
}

// "C:\data\shop.add" gives "C:\data" and a bare "shop.add" gives ".\". A path that names no
// dictionary comes back unchanged.
String DatabaseFolderOf(const String& path) {
  if (!IsDictionaryPath(path)) return path;
  size_t slash = path.find_last_of("\\/");
  if (slash == String::npos) return ".\\";
  return path.substr(0, slash);
}

}  // namespace detail

// The statement cache ---------------------------------------------------------------------------

UNSIGNED32 TAdsStatementCache::Hash(const String& sql) {
  UNSIGNED32 h = 0;
  // The sum wraps around at 32 bits, which does no harm to a hash. "AB" gives 65 * 37 + 66 = 2471.
  for (unsigned char c : sql) h = h * 37 + c;
  return h;
}

// Entries are held by pointer, so the returned reference stays good while the list grows; CloseAll
// ends its life. A new entry has statement 0, which tells Execute to prepare it.
TAdsStatementCache::Entry& TAdsStatementCache::FindOrAdd(const String& sql) {
  UNSIGNED32 hash = Hash(sql);
  for (auto& entry : entries_)
    if (entry->hash == hash && entry->sql == sql) return *entry;
  auto entry = std::make_unique<Entry>();
  entry->hash = hash;
  entry->sql = sql;
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

void TAdsStatementCache::CloseAll() {
  UNSIGNED32 firstFailure = AE_SUCCESS;
  std::vector<std::unique_ptr<Entry>> closing;
  // The list is emptied before the first close. Even when this method raises at the end, no closed
  // handle is left behind to be used or closed again.
  closing.swap(entries_);
  for (auto& entry : closing) {
    // Such an entry was added for a text whose preparation did not succeed, so there is nothing to
    // close.
    if (entry->statement == 0) continue;
    UNSIGNED32 result = detail::SqlCloseStatement(entry->statement);
    if (result != AE_SUCCESS && firstFailure == AE_SUCCESS) firstFailure = result;
  }
  CheckAceResult(nullptr, firstFailure);
}

// Life ----------------------------------------------------------------------------------------

TAdsConnection::TAdsConnection(TComponent* AOwner) : TComponent(AOwner) {
  std::lock_guard lock(ConnectionListLock());
  ConnectionList().push_back(this);
}

TAdsConnection::~TAdsConnection() {
  // Destruction must not raise: engine failures here are dropped after the datasets let go.
  std::vector<TAdsDataSet*> attached = dataSets_;
  // Closing runs event handlers that may unregister datasets, so the loop walks a copy. A failure
  // in one dataset does not keep the others from being released.
  for (TAdsDataSet* dataSet : attached) {
    if (isConnected_) {
      try {
        dataSet->Close();
        dataSet->ReleaseConnectionHandles();
      } catch (const std::exception&) {
      }
    }
    // Done whether or not the connection was open: the dataset drops its pointer, so its own
    // destructor does not call into this freed object.
    dataSet->ConnectionGone(this);
  }
  dataSets_.clear();
  // Statements are closed while the handle is still connected; the disconnect follows them.
  if (isConnected_) {
    try {
      if (statements_) statements_->CloseAll();
    } catch (const std::exception&) {
    }
    AdsDisconnect(handle_);
    // A handler on an owner that is itself being freed would run on a half-destroyed object.
    auto* target = dynamic_cast<TComponent*>(OnDisconnect.Data());
    if (!target || !target->ComponentState().Contains(csDestroying)) {
      try {
        DoDisconnect();
      } catch (const std::exception&) {
      }
    }
    handle_ = 0;
  }
  // Taken this late because the handlers above may call LiveConnections, which takes the same
  // lock, and the mutex is not recursive.
  std::lock_guard lock(ConnectionListLock());
  auto& list = ConnectionList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TAdsConnection::Publish(TPublisher<TAdsConnection>& p) {
  p.Property("AliasName", &TAdsConnection::AliasName, &TAdsConnection::SetAliasName);
  p.Property("IsConnected", &TAdsConnection::IsConnected, &TAdsConnection::SetIsConnected)
      .Default(false)
      .Stored(&TAdsConnection::StoreConnected);
  p.Property("ConnectPath", &TAdsConnection::GetConnectPath, &TAdsConnection::SetConnectPath);
  // Having no setter, ServerName and ConnectionHandle can be read but not assigned. While
  // disconnected, reading the name raises, whereas the handle reads as 0.
  p.Property("ServerName", &TAdsConnection::GetServerName);
  p.Property("ConnectionHandle", &TAdsConnection::GetConnectionHandle);
  // Without stored defaults: a stream keeps these even at their initial values.
  p.Property("AdsServerTypes", &TAdsConnection::AdsServerTypes, &TAdsConnection::SetAdsServerTypes);
  p.Property("LoginPrompt", &TAdsConnection::LoginPrompt, &TAdsConnection::SetLoginPrompt);
  p.Property("Username", &TAdsConnection::Username, &TAdsConnection::SetUsername);
  p.Property("Password", &TAdsConnection::Password, &TAdsConnection::SetPassword);
  p.Property("MiddleTierConnection", &TAdsConnection::MiddleTierConnection, &TAdsConnection::SetMiddleTierConnection);
  p.Property("StoreConnected", &TAdsConnection::StoreConnected, &TAdsConnection::SetStoreConnected).Default(true);
  p.Property("StoredProcedureConnection", &TAdsConnection::StoredProcedureConnection,
             &TAdsConnection::SetStoredProcedureConnection);
  p.Property("ReadOnly", &TAdsConnection::ReadOnly, &TAdsConnection::SetReadOnly);
  p.Property("AfterCommit", &TAdsConnection::AfterCommit);
  p.Property("BeforeCommit", &TAdsConnection::BeforeCommit);
  p.Property("AfterRollback", &TAdsConnection::AfterRollback);
  p.Property("BeforeRollback", &TAdsConnection::BeforeRollback);
  p.Property("OnConnect", &TAdsConnection::OnConnect);
  p.Property("OnDisconnect", &TAdsConnection::OnDisconnect);
  p.Property("AfterConnect", &TAdsConnection::AfterConnect);
  p.Property("BeforeConnect", &TAdsConnection::BeforeConnect);
  p.Property("AfterDisconnect", &TAdsConnection::AfterDisconnect);
  p.Property("BeforeDisconnect", &TAdsConnection::BeforeDisconnect);
  p.Property("OnLogin", &TAdsConnection::OnLogin);
}

// Returns a copy made under the lock, so the caller can walk it without holding the lock. The copy
// does not keep the connections alive.
std::vector<TAdsConnection*> TAdsConnection::LiveConnections() {
  std::lock_guard lock(ConnectionListLock());
  return ConnectionList();
}

// Properties ----------------------------------------------------------------------------------

String TAdsConnection::GetConnectionString() const { return connectPath_.empty() ? aliasPath_ : connectPath_; }

String TAdsConnection::GetDatabaseFolder() const { return detail::DatabaseFolderOf(GetConnectionString()); }

// Path and alias exclude each other: setting a path forgets the alias together with its table
// type, and an alias that is found clears the path.
void TAdsConnection::SetConnectPath(const String& value) {
  if (isConnected_)
    throw AdsConnectionError("The TAdsConnection.ConnectPath may not be changed when IsConnected is TRUE");
  connectPath_ = value;
  dictionary_ = detail::IsDictionaryPath(value);
  aliasName_.clear();
  aliasPath_.clear();
  aliasTableType_ = 0;
}

void TAdsConnection::SetAliasName(const String& value) {
  if (isConnected_)
    throw AdsConnectionError("The TAdsConnection.AliasName may not be changed when IsConnected is TRUE");
  aliasValid_ = true;
  // An empty name counts as valid and leaves a connect path in place.
  if (value.empty()) {
    aliasName_.clear();
    aliasPath_.clear();
    aliasTableType_ = 0;
    return;
  }
  TAdsAlias alias = ReadAdsAlias(value);
  // The name is kept even when the alias file has no such entry, so that DoConnectNow can look it
  // up once more.
  aliasName_ = value;
  if (alias.path.empty()) {
    aliasValid_ = false;
    aliasPath_.clear();
    aliasTableType_ = 0;
    return;
  }
  connectPath_.clear();
  aliasPath_ = alias.path;
  aliasTableType_ = AliasCodeOfLetter(alias.letter);
  dictionary_ = detail::IsDictionaryPath(alias.path);
  if (aliasTableType_ == 0) return;
  // The alias dictates the table type of datasets that have the same owner, are attached to this
  // connection and name no other database. An alias without a known type left this method above
  // and changes none of them.
  TAdsTableTypes type = aliasTableType_ == 1 ? ttAdsCDX : aliasTableType_ == 2 ? ttAdsNTX : ttAdsADT;
  for (TAdsDataSet* dataSet : TAdsDataSet::LiveDataSets()) {
    if (dataSet->OwnerComponent() != Owner() || dataSet->AdsConnection() != this) continue;
    if (dataSet->DatabaseName().empty() || dataSet->DatabaseName() == Name()) dataSet->SetTableType(type);
  }
}

String TAdsConnection::GetServerType() const {
  // Without a connection the answer is an empty string, where GetServerName raises.
  if (!isConnected_) return String();
  UNSIGNED16 type = 0;
  CheckConnectionCall(AdsGetConnectionType(handle_, &type));
  switch (type) {
    case ADS_LOCAL_SERVER: return "Local";
    case ADS_REMOTE_SERVER: return "Remote";
    case ADS_AIS_SERVER: return "Internet";
    default: return String();
  }
}

String TAdsConnection::GetServerName() const {
  if (!isConnected_) throw AdsConnectionError("Must be connected to get ADS server name.");
  char name[256] = {};
  UNSIGNED16 len = sizeof name;
  CheckConnectionCall(AdsGetServerName(handle_, name, &len));
  return name;
}

// Setting the database name again makes a dataset search the live connections, so one that was
// given this name before the connection bore it is attached now. With owner "Main" and new name
// "Db", a dataset of "Main" with database name "db" matches "Main.Db", as letter case does not
// count.
void TAdsConnection::SetName(const String& NewName) {
  TComponent::SetName(NewName);
  if (!Owner()) return;
  String wanted = Owner()->Name() + "." + Name();
  for (TAdsDataSet* dataSet : TAdsDataSet::LiveDataSets()) {
    TComponent* owner = dataSet->OwnerComponent();
    if (owner && SameText(owner->Name() + "." + dataSet->DatabaseName(), wanted)) dataSet->SetDatabaseName(Name());
  }
}

// Connecting ----------------------------------------------------------------------------------

void TAdsConnection::SetIsConnected(bool value) {
  if (value == isConnected_) return;
  // While the component is being read from a stream, other properties may still be unset. The wish
  // to connect is noted, and Loaded carries it out.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    if (value) {
      streamedConnected_ = true;
      return;
    }
  }
  if (value) DoConnectNow();
  else DoDisconnectNow();
}

void TAdsConnection::Loaded() {
  TComponent::Loaded();
  if (!streamedConnected_) return;
  // Cleared before the attempt, so a failed connect is not tried again by another call of Loaded.
  streamedConnected_ = false;
  try {
    SetIsConnected(true);
  } catch (...) {
    // In the designer a failed connect is reported instead of raised, so loading can go on.
    if (!IsDesigning()) throw;
    HandleApplicationException(std::current_exception());
  }
}

void TAdsConnection::DoConnectNow() {
  if (!aliasValid_) {
    // The alias file may have gained the entry since the name was set. If a path has replaced the
    // alias, the name is empty here and this call simply makes the state valid again.
    SetAliasName(aliasName_);
    if (!aliasValid_) throw AdsConnectionError("TAdsConnection.AliasName is not valid");
  }
  String connectionString = GetConnectionString();
  if (connectionString.empty())
    throw AdsConnectionError("Must specify connection string before getting a server connection.");
  {
    TAdsWaitCursor wait;
    // The connection string was copied before this event, so a handler that changes the path does
    // not redirect this connect. Login data is read later, in DoServerConnect.
    FireEvent(BeforeConnect);
    DoServerConnect(connectionString);
  }
  // Set once the engine has accepted the connection and before the events, so their handlers can
  // already use it.
  isConnected_ = true;
  if (dictionary_) {
    for (TAdsDataSet* dataSet : std::vector<TAdsDataSet*>(dataSets_)) dataSet->SelectDefaultIndex();
  }
  FireEvent(AfterConnect);
  DoConnect();
}

void TAdsConnection::DoServerConnect(const String& connectionString) {
  TAdsConnectRequest request;
  request.path = connectionString;
  // Asks for a login when connecting to a dictionary with the prompt on. An OnLogin handler
  // replaces the dialog and starts with both strings empty, while the dialog is offered the stored
  // user name. With neither handler nor dialog hook the connect is refused.
  if (loginPrompt_ && dictionary_) {
    String user, password;
    if (OnLogin) {
      OnLogin(this, user, password);
    } else {
      user = username_;
      bool confirmed = AdsUiHooks().LoginDialog && AdsUiHooks().LoginDialog(Name(), user, password);
      if (!confirmed) DatabaseError("Cannot connect to database '" + Name() + "'");
    }
    // The user name is remembered for the next prompt. The password entered goes into the request
    // alone; password_ keeps its value.
    username_ = user;
    request.userName = user;
    request.password = password;
  } else {
    request.userName = username_;
    request.password = password_;
  }
  // A folder of free tables has no users: its credentials are never sent.
  if (!dictionary_) {
    request.userName.clear();
    request.password.clear();
  }
  request.serverTypes = AdsServerTypeBits(serverTypes_);
  // Middle tier adds 1 and stored procedure adds 2, so both together give 3; the read-only flag is
  // joined in afterwards.
  request.options = (middleTier_ ? 1u : 0u) + (storedProcedure_ ? 2u : 0u);
  if (readOnly_) request.options |= ADS_READ_ONLY_CONNECTION;
  // The engine fills a local handle, so a failed connect leaves handle_ untouched.
  ADSHANDLE handle = 0;
  CheckAceResult(nullptr, ServerConnect(request, &handle));
  handle_ = handle;
}

UNSIGNED32 TAdsConnection::ServerConnect(const TAdsConnectRequest& request, ADSHANDLE* handle) {
  return AdsConnect60(request.path.c_str(), request.serverTypes, request.userName.c_str(), request.password.c_str(),
                      request.options, handle);
}

// Works from the inside out: datasets, then cached statements, then the connection itself. A step
// that raises stops the rest and leaves isConnected_ true. The datasets stay registered and can be
// opened again after a new connect.
void TAdsConnection::DoDisconnectNow() {
  FireEvent(BeforeDisconnect);
  for (TAdsDataSet* dataSet : std::vector<TAdsDataSet*>(dataSets_)) {
    dataSet->Close();
    dataSet->ReleaseConnectionHandles();
  }
  CloseCachedStatements();
  if (AdsDisconnect(handle_) != AE_SUCCESS) throw AdsError::FromLastError();
  handle_ = 0;
  FireEvent(AfterDisconnect);
  DoDisconnect();
  isConnected_ = false;
}

// Datasets ------------------------------------------------------------------------------------

void TAdsConnection::RegisterDataSet(TAdsDataSet* dataSet) { dataSets_.push_back(dataSet); }

void TAdsConnection::UnregisterDataSet(TAdsDataSet* dataSet) {
  // A dataset that is not in the list is ignored, so a repeated call does no harm.
  auto it = std::find(dataSets_.begin(), dataSets_.end(), dataSet);
  if (it != dataSets_.end()) dataSets_.erase(it);
}

// Transactions ----------------------------------------------------------------------------------

void TAdsConnection::CheckConnected() const {
  if (!isConnected_) throw AdsConnectionError(NoConnection);
}

// Raises without a connection instead of answering false.
bool TAdsConnection::GetTransactionActive() const {
  CheckConnected();
  return transactionActive_;
}

void TAdsConnection::BeginTransaction() {
  CheckConnected();
  CheckConnectionCall(detail::SqlBeginTransaction(handle_));
  // Raised after the engine has accepted the call, so a failed start leaves no transaction marked
  // active.
  transactionActive_ = true;
}

void TAdsConnection::Commit() {
  CheckConnected();
  DoBeforeCommit();
  // Follows the event, so statements kept by a handler's own Execute are closed too. The next
  // Execute of each text prepares it anew.
  CloseCachedStatements();
  // A commit that fails has rolled the transaction back: none is active afterwards either way,
  // so the caller's clean-up does not roll back a transaction that is gone.
  const UNSIGNED32 result = detail::SqlCommitTransaction(handle_);
  transactionActive_ = false;
  CheckConnectionCall(result);
  DoAfterCommit();
}

void TAdsConnection::Rollback() {
  CheckConnected();
  DoBeforeRollback();
  CloseCachedStatements();
  CheckConnectionCall(detail::SqlRollbackTransaction(handle_));
  // Unlike in Commit, a failure here leaves the transaction marked as active, because the check
  // raises first.
  transactionActive_ = false;
  DoAfterRollback();
}

// Table names -----------------------------------------------------------------------------------

void TAdsConnection::GetTableNames(TStrings* list, const String& mask) {
  CheckConnected();
  if (!list) return;
  String pattern;
  // A dictionary is searched with an empty pattern. For a folder, an alias with a table type
  // overrules the caller's mask: "C:\data\" with code 3 gives "C:\data\*.adt", and codes 1 and 2
  // give "*.dbf".
  if (!dictionary_) {
    String folder = GetConnectionString();
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    String fileMask = aliasTableType_ == 0 ? mask : aliasTableType_ == 3 ? String("*.adt") : String("*.dbf");
    pattern = folder + "\\" + fileMask;
  }
  char name[261] = {};
  UNSIGNED16 len = sizeof name;
  ADSHANDLE find = 0;
  UNSIGNED32 result = detail::TableFindFirst(handle_, pattern.c_str(), name, &len, &find);
  try {
    while (result == AE_SUCCESS) {
      list->Add(String(name, len));
      // The length goes in as the buffer's capacity and comes out as the name's length. Without
      // this reset, a short name would shrink the room for the next one.
      len = sizeof name;
      result = detail::TableFindNext(handle_, find, name, &len);
    }
    // Finding no further table is the normal end of the walk, and also the result for a folder
    // without matches.
    if (result != AE_NO_TABLE_FOUND) CheckConnectionCall(result);
  } catch (...) {
    if (find) detail::TableFindClose(handle_, find);
    throw;
  }
  if (find) detail::TableFindClose(handle_, find);
}

void TAdsConnection::GetDictionaryTableNames(TStrings* list) {
  // Connects on demand, where GetTableNames raises. This happens even when the list is null or the
  // connection turns out not to be a dictionary.
  if (!isConnected_) Connect();
  if (!list || !dictionary_) return;
  constexpr UNSIGNED32 NoMoreObjects = 5137;
  constexpr UNSIGNED16 TableObjects = 10;
  char name[201] = {};
  UNSIGNED16 len = sizeof name;
  ADSHANDLE find = 0;
  UNSIGNED32 result = detail::DictionaryFindFirst(handle_, TableObjects, name, &len, &find);
  try {
    while (result == AE_SUCCESS) {
      list->Add(String(name, len));
      // Restores the capacity before the next call, as in GetTableNames.
      len = sizeof name;
      result = detail::DictionaryFindNext(handle_, find, name, &len);
    }
    // NoMoreObjects ends the walk normally; other failures are raised after the search handle is
    // closed.
    if (result != NoMoreObjects) CheckAceResult(nullptr, result);
  } catch (...) {
    if (find) detail::DictionaryFindClose(handle_, find);
    throw;
  }
  if (find) detail::DictionaryFindClose(handle_, find);
}

// Statements ------------------------------------------------------------------------------------

void TAdsConnection::CloseCachedStatements() {
  if (statements_) statements_->CloseAll();
}

// Creates and prepares a statement, or takes the prepared one from the cache, then runs it.
// Without keepStatement the statement lives just for this call and is closed on success and on
// failure alike.
Integer TAdsConnection::Execute(const String& sql, TParams* params, ADSHANDLE* cursorOut, bool keepStatement) {
  if (!isConnected_) Connect();
  TAdsStatementCache::Entry* entry = nullptr;
  if (keepStatement) {
    if (!statements_) statements_ = std::make_unique<TAdsStatementCache>();
    entry = &statements_->FindOrAdd(sql);
  }
  ADSHANDLE statement = entry ? entry->statement : 0;
  // Captures by reference, so it sees a handle that is created further down.
  auto closeUnkept = [&] {
    if (!keepStatement && statement != 0) detail::SqlCloseStatement(statement);
  };
  try {
    if (statement == 0) {
      CheckAceResult(nullptr, detail::SqlCreateStatement(handle_, &statement));
      // These settings come before the preparation, and a kept statement passes through here just
      // once, so they hold for its later runs.
      if (cursorOut) CheckAceResult(nullptr, detail::SqlSetTableReadOnly(statement, 1));
      if (aliasTableType_ == 2) CheckAceResult(nullptr, detail::SqlSetTableType(statement, ADS_NTX));
      if (aliasTableType_ == 1) CheckAceResult(nullptr, detail::SqlSetTableType(statement, ADS_CDX));
      CheckAceResult(nullptr, detail::SqlPrepare(statement, sql.c_str()));
      // Stored after the preparation has succeeded. A text that fails leaves its entry at 0, and
      // the next run starts over.
      if (entry) entry->statement = statement;
    }
    // Parameters need the prepared form, so they are bound and the statement is executed; without
    // any, the text is run directly.
    if (params && params->Count() > 0) {
      BindAdsParams(statement, params, nullptr);
      CheckAceResult(nullptr, detail::SqlExecute(statement, cursorOut));
    } else {
      CheckAceResult(nullptr, detail::SqlExecuteDirect(statement, sql.c_str(), cursorOut));
    }
    Integer affected = 0;
    if (!cursorOut) {
      UNSIGNED32 count = 0;
      // With the statement handle in place of a table handle, the engine's record count is the
      // number of rows affected.
      CheckAceResult(nullptr, AdsGetRecordCount(statement, ADS_IGNOREFILTERS, &count));
      affected = static_cast<Integer>(count);
    }
    closeUnkept();
    return affected;
  } catch (...) {
    // A statement that was never prepared must not stay in the cache half-made.
    if (entry && entry->statement == 0 && statement != 0) detail::SqlCloseStatement(statement);
    // Does not meet the close above: that one handles kept statements, this one the others, so no
    // handle is closed twice.
    closeUnkept();
    throw;
  }
}
